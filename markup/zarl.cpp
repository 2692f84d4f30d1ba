// Checks that the umbrella header stands on its own.
#include "markup/zarl.h"
