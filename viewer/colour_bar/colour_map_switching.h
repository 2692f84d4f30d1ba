// Switching the colour map of an object's current colour plane: the plane
// takes the map's name and is recoloured, contouring is turned off for maps
// whose panes differ in size, the colour bar shows the whole map again, the
// map menu follows when asked, the chooser list closes, and on a surface
// the plane of the other hemisphere that shows the matching dataset gets
// the same map.
#pragma once

#include "surface/colour/colour_map_record.h"
#include "surface/colour/overlay_record.h"

// The switch on ado and its contralateral twin.  1 on success; 0, without
// a message, for a null object or map, or when the switch on ado failed.
// A failed switch on the twin prints "Failed in contralateralination" and
// still gives 1.  set_menu: bring ado's map menu in line.
int PLIV_SwitchCmap(void *ado, PLIV_COLOR_MAP *CM, int set_menu);
// The switch on one object; failures of the menu choice and of the plane
// switch are reported and the switch goes on.  0 for null arguments.
int PLIV_SwitchCmap_one(void *ado, PLIV_COLOR_MAP *CM, int set_menu);
// Gives the current plane of ado the map and recolours it; false for null
// arguments, no controller or current plane (silently) and after "Failed
// to colorize plane.\n".  Contouring is turned off (notice once per
// process) when the map needs linearising.
bool PLIV_SwitchColPlaneCmap(void *ado, PLIV_COLOR_MAP *CM);
// The same on a given plane of ado (the plane need not be the current one;
// the colour bar is reset when it is).
bool PLIV_SwitchPlaneCmap(void *ado, PLIV_OVERLAYS *plane, PLIV_COLOR_MAP *CM);
// Selects the button of ado's map menu named after the map, without its
// callback: a name longer than a button's name matches the first button
// whose name begins it, a shorter one must equal a name.  The option menu
// itself (slot 0) is never chosen.  False after "NULL input", "NULL str",
// "NULL whist!", or silently when no button matches or the menu is empty.
bool PLIV_SetCmapMenuChoice(void *ado, const char *str);
// Activation of a map menu button: the switch with set_menu 0.
void PLIV_cb_SwitchCmap_apply(void *ado, PLIV_COLOR_MAP *CM);
