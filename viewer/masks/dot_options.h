// The options of a dot-product transform ("Dot"): band-pass range,
// baseline degree and ort file, kept as attributes of its "dotopts"
// element.  A change recomputes nothing at once: it marks every parent
// pending, so that each parent's preprocessed series are made again once,
// at the next selection.  Saving the preprocessed parents writes one file
// per parent named from a prefix and the parent's label.
//
//   PLIV_DotXform_NewBandPass(xf, 0, 0.01f, 0.1f);  // the window shows it too
//   PLIV_SaveXformPreProcDsets(xf, "pp");   // pp<label>.zarl.dset per parent
#pragma once

#include "viewer/view/transforms.h"

// The "dotopts" element of a "Dot" transform, or null.
NI_element *PLIV_DotXform_Options(PLIV_Xform *xf);

// Sets the band-pass range (Hz): false after "Bad range" (low above high)
// or "Failed to find dotopts", and when the range is the one stored
// (nothing marked pending).  With keep_window 0 the LF and HF fields of
// the transform's window, when it has one, take and show the new limits;
// the fields' own callbacks pass 1, their field showing the value already.
bool PLIV_DotXform_NewBandPass(PLIV_Xform *xf, int keep_window, float low, float high);

// Sets the baseline degree (-1: none) and rebuilds the regressors: false
// after "Bad val" (below -1), "Could not find ts dset" or "Failed to make
// orts" (the degree stored before stays), and when it is the one stored.
// With keep_window 0 the window's polort field, when there is one, takes
// and shows the new degree once it is written.
bool PLIV_DotXform_NewPolort(PLIV_Xform *xf, int polort, int keep_window);

// Uses the ort file name (null: none) for the extra regressors.  The name
// is stored whether or not its regressors can be made; after "Failed to
// make orts" (a file of another row count, say) it stays stored and no
// parent is marked pending.  False on failure.
bool PLIV_DotXform_NewOrtName(PLIV_Xform *xf, const char *ortname);

// Runs the transform's callback now for the last node selected: the first
// callback the transform created is made pending, its last event becomes
// the current one and it runs (parents made again where pending).  False
// after "Don't know what to do for this %s xform" or "Failed executing
// callback", and when the transform has no callback or the callback no
// event parameters (it then stays pending).
bool PLIV_DotXform_Apply(PLIV_Xform *xf);

// Writes each parent's preprocessed series as a binary markup dataset
// named prefix + the parent's label.  The label is reduced to one safe
// file-name component (letters, digits, '_', '-' and '.'; no leading dot),
// and an existing file is not replaced (the failure is reported).
// False after "Can't do %s", "dotopt not found", "No parent" or
// "PreProcParent not found" (files saved before stay); true otherwise,
// also when a file was refused or failed (each is reported).
bool PLIV_SaveXformPreProcDsets(PLIV_Xform *xf, const char *prefix);
