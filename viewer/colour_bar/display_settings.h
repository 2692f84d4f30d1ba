// The setters of the display settings of an object's current colour plane
// behind its controller's option menus: each queues the matching engine
// command with the object and the menu item, runs it at once, and (when
// update_menu is set) makes the menu show the stored state, the hide item
// for a hidden (negative) value.  One road for menus, the driver and
// linked objects.
#pragma once

// (object, menu item, update_menu) -> 1 after the engine ran (also when it
// found nothing to change); 0 after "Error %s: Failed in
// PLIV_RegisterEngineListCommand.\n" or "Error %s: Failed in
// PLIV_Engine.\n".
int PLIV_SetDsetViewMode(void *ado, int item, int update_menu);
int PLIV_SetDsetFont(void *ado, int item, int update_menu);
int PLIV_SetDsetNodeRad(void *ado, int item, int update_menu);
int PLIV_SetDsetThrough(void *ado, int item, int update_menu);
int PLIV_SetDsetNodeCol(void *ado, int item, int update_menu);
int PLIV_SetDsetEdgeThick(void *ado, int item, int update_menu);
int PLIV_SetDsetEdgeStip(void *ado, int item, int update_menu);
int PLIV_SetDsetGmatBord(void *ado, int item, int update_menu);
int PLIV_SetDsetTxtShad(void *ado, int item, int update_menu);
int PLIV_SetTractMask(void *ado, int item, int update_menu);
int PLIV_SetDsetAlphaVal(void *ado, int item, int update_menu);
int PLIV_SetTractStyle(void *ado, int item, int update_menu);
