// Registration of displayable objects with viewers: a viewer draws only
// the objects in its RegistDO list.  Registering puts the object's vector
// index and identifier code there, makes sure the viewer has a view state
// the object can be shown in, adds it to the members of the fitting
// states, gives the viewer a colour list for it and updates the title;
// unregistering undoes the list entry and the colour list.  Also the text
// reports of mask and volume objects.
#pragma once

#include <cstdio>

#include "viewer/objects/display_objects.h"
#include "viewer/objects/registered_objects.h"
#include "viewer/objects/surface_relations.h"  // PLIV_isSO
#include "viewer/surface_viewer.h"

// Registers entry dov_id of DOv with sv, or with every viewer of
// PLIVg_SVv when sv is null.  False after a message for a negative or
// unused index, a viewer not in PLIVg_SVv, a volume / tract / mask / domain
// object that is not anatomically correct, a state that can't be added or
// a colour list that can't be made (viewers already visited keep theirs).
bool PLIV_RegisterDO(int dov_id, PLIV_SurfaceViewer *sv);
// Takes entry dov_id out of sv's RegistDO (the last entry fills the gap)
// and empties its colour list, then updates the title.  True also when it
// was not registered; false for a null viewer or when the colour list
// can't be emptied (the entry is removed all the same).
bool PLIV_UnRegisterDO(int dov_id, PLIV_SurfaceViewer *sv);
// The same by identifier code, with sv or (null) every viewer; true when
// the code names no object.
bool PLIV_UnRegisterDO_idcode(const char *idcode, PLIV_SurfaceViewer *sv);
// Position of the first entry of [first, last) with index dov_id, or -1.
int PLIV_whichRegistDO(const PLIV_RegisteredDO *first, const PLIV_RegisteredDO *last, int dov_id);

// Reports of mask, volume and tract objects (new texts the caller frees;
// the report of the vector is in display_objects_info.h).  detail is
// unused.  A tract's report is "Tract %p" and the summary of its network
// (at most 2 bundles, 5 tracts each); "NULL Tract." for null.
char *PLIV_MaskDOInfo(const void *mask, int detail);
char *PLIV_VolumeObjectInfo(const void *vo, int detail);
char *PLIV_TractDOInfo(const void *tdo, int detail);
