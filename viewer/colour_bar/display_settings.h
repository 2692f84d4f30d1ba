// The setters of the display settings of an object's current colour plane
// behind its controller's option menus: each queues the matching engine
// command with the object and the menu item, runs it at once, and (when
// update_menu is set) makes the menu show the stored state, the hide item
// for a hidden (negative) value.  One road for menus, the driver and
// linked objects.
#pragma once

#include "surface/log/lists.h"

// The road every setter takes, open to the other option menus of the
// controllers: puts the command `code` with item in its i and the object in
// its vp at the head of list (a new list when null; released on failure)
// and runs the engine on it.  1 on success; 0 after "Error %s: Failed in
// PLIV_RegisterEngineListCommand.\n" or "Error %s: Failed in
// PLIV_Engine.\n" under FuncName.
int PLIV_RunObjectCommand(const char *FuncName, DList *list, int code, int item, void *ado);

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
