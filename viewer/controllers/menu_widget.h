// The menu-widget record stands with the object-controller record that
// holds its menus.
#pragma once

#include "viewer/objects/menu_widget.h"
