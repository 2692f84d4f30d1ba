// The object-controller record stands with the objects that hold it.
#pragma once

#include "viewer/objects/object_controller.h"
