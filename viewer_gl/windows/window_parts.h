// Widget services of the viewer state's records: setting a menu toggle and
// destroying a menu with its entries.
#pragma once

#include "viewer/objects/menu_widget.h"

// Sets toggle button w to value, calling its callbacks when notify is set.
void PLIV_set_toggle_widget(PLIV_Widget w, unsigned char value, unsigned char notify);
// Destroys widget w and its children (null accepted).
void PLIV_destroy_widget(PLIV_Widget w);
