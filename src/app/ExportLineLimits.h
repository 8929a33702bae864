#pragma once
// The bytes per line the record exporters take, as their classes report
// them: what the settings load and the options dialog accepts.
#include "app/MainSettings.h"

TLineLengthLimits SRecordLineLimits();
TLineLengthLimits IntelHexLineLimits();
