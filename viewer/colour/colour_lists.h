// The per-viewer colour lists stand with the displayable objects whose
// points they colour; the colour code and its callers find them here too.
#pragma once

#include "viewer/objects/colour_lists.h"
