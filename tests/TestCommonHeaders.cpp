// The precompiled test headers are built with this target's flags; every
// test program reuses them.
#include "TestCommonHeaders.h"
