// Switching the intensity (I), threshold (T) and brightness (B) columns of
// a colour plane, and the three "v" toggles that show the plane's colours,
// apply thresholding and apply brightness modulation.  A switch sets the
// column index in the plane's options, keeps the selectors and panel
// fields in step, links T to I by the current plane's link mode, recolours
// and redisplays; on a surface it repeats the switch on the matching plane
// of the contralateral surface.
#pragma once

#include "surface/colour/overlay_record.h"

// Special columns of the intensity switch.
#define PLIV_NEXT_COLUMN (-444)
#define PLIV_PREVIOUS_COLUMN (-555)

// Link modes of a plane's threshold column to its intensity column.
enum { PLIV_LINK_NONE = 1, PLIV_LINK_PLUS1 = 2, PLIV_LINK_SAME = 3, PLIV_LINK_STAT = 4 };

// The one-object switches: 1 on success, 0 on failure.  Intensity: c is a
// column, PLIV_NEXT_COLUMN or PLIV_PREVIOUS_COLUMN (at an end the bell
// rings and the result is 1 with nothing changed); node-RGB datasets are
// refused.  Threshold and brightness: -1 switches their use off.  A column
// not below the dataset's count is refused with "Col. Index of %d exceeds
// maximum of %d for this dset.\n".  set_menu: bring the selector in line
// (threshold and brightness: also switch their use on).
int PLIV_SwitchColPlaneIntensity_one(void *ado, PLIV_OVERLAYS *plane, int c, int set_menu);
int PLIV_SwitchColPlaneThreshold_one(void *ado, PLIV_OVERLAYS *plane, int c, int set_menu);
int PLIV_SwitchColPlaneBrightness_one(void *ado, PLIV_OVERLAYS *plane, int c, int set_menu);
// The switches on ado and, for a surface, on the matching plane of its
// twin (a failure there warns "Failed in contralateral").  The brightness
// switch returns 0 at once for the column already set.
int PLIV_SwitchColPlaneIntensity(void *ado, PLIV_OVERLAYS *plane, int c, int set_menu);
int PLIV_SwitchColPlaneThreshold(void *ado, PLIV_OVERLAYS *plane, int c, int set_menu);
int PLIV_SwitchColPlaneBrightness(void *ado, PLIV_OVERLAYS *plane, int c, int set_menu);
// Choosing item `item` (column item - 1) of a selector of ado's
// controller: nothing when the column is set already, else the switch on
// the current plane (the threshold selector also switches thresholding on).
void PLIV_SelectIntensityItem(void *ado, int item);
void PLIV_SelectThresholdItem(void *ado, int item);
void PLIV_SelectBrightnessItem(void *ado, int item);
// The "v" toggles set to on: I shows or hides the current plane's colours,
// T and B apply or ignore their column (without a column: bell, the
// notice "no threshold column set" / "no brightness column set", toggle
// back off).  Repeated on the twin's matching plane.
void PLIV_SwitchIntToggled(void *ado, bool on);
void PLIV_SwitchThrToggled(void *ado, bool on);
void PLIV_SwitchBrtToggled(void *ado, bool on);
// The number of columns of the plane's dataset, 0 without one.
int PLIV_PlaneColumnCount(const PLIV_OVERLAYS *plane);
