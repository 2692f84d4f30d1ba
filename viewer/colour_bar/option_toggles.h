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
// Box outline of the thresholded region on the current plane (surfaces
// only; refused without a current plane); at most one plane of a surface
// has it, and the show mode follows (colours become colours and
// contours, others contours; off: contours become nothing, others colours).
bool PLIV_BoxOutlineThreshToggled(void *ado, bool on);
