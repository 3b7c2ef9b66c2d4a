#pragma once
// The GUI tests run the simulated instrument and the worker on a clock that
// runs faster than real time.
#include "common/Clock.h"

using zm::ScaledClock;
