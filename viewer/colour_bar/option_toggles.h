// The option toggles of the mapping panel on the current colour plane:
// absolute threshold (|T|), symmetric intensity range, showing zeros,
// variable opacity and the threshold box outline, each repeated on the
// matching plane of a surface's twin.  The routines take the state the
// toggle now shows; a state already in force is a success that changes
// nothing.
#pragma once

// True for a surface.
bool PLIV_ADO_isSO(const void *ado);
// |T|: the threshold test switches between its signed and absolute forms
// (1 <-> 2, 3 <-> 4).  The plane is recoloured only while thresholding is
// on; without it the switch is still a success.
bool PLIV_AbsThreshToggled(void *ado, bool on);
// Symmetric range: on makes the intensity range (-m, m), m the larger end.
bool PLIV_SymIrangeToggled(void *ado, bool on);
// Show zero: off masks the values equal to 0.
bool PLIV_ShowZeroToggled(void *ado, bool on);
// Variable opacity (surfaces only): at most one plane of a surface has it.
bool PLIV_AlphaOpacityFalloffToggled(void *ado, bool on);

// The workers on the object's current plane alone (no twin): each takes the
// state the toggle is to show and, when set_widget is not 0, first brings
// the toggle to it (without calling its callbacks).  False after a warning
// when the object, its controller or its current plane is missing, or when
// recolouring fails.  The falloff worker needs a surface and always sets
// its toggle.
bool PLIV_cb_AbsThresh_tb_toggledForSurfaceObject(void *ado, int value, int set_widget);
bool PLIV_cb_SymIrange_tb_toggledForSurfaceObject(void *ado, int value, int set_widget);
bool PLIV_cb_ShowZero_tb_toggledForSurfaceObject(void *ado, int value, int set_widget);
bool PLIV_cb_AlphaOpacityFalloff_tb_toggledForSurfaceObject(void *ado, int value, int set_widget);
// Box outline of the thresholded region on the current plane (surfaces
// only; refused without a current plane); at most one plane of a surface
// has it, and the show mode follows (colours become colours and
// contours, others contours; off: contours become nothing, others colours).
bool PLIV_BoxOutlineThreshToggled(void *ado, bool on);
