// Placeholder so the engine library has a source until the link lands.
#include "engine/ZMeterLink.h"
