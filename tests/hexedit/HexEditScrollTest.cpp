#include "hexedit/HexEditTestFixture.h"

using namespace hexedittest;
