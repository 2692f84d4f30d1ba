// The options of a display transform written as a markup file that the
// transform window's "Save" button produces.
#pragma once

#include "viewer/view/transforms.h"

// Writes xf's options to fname (".zarl.xfopts" added unless fname ends so):
// for a "Dot" transform its "dotopts" element, in text form with its
// header as comment lines so the file also reads as a 1-D table (refused,
// "Element cannot be written to 1D format", when a column is not
// numeric); for any other transform its whole "XformOpts" group.  An
// existing file is replaced only when overwriting is allowed (-overwrite
// or ORNU_DECONFLICT=OVERWRITE), else "File %s exists, not overwritten".
// Returns nothing; every failure is reported ("NULL input", "No dotopts",
// "Failed to open stream", "Failed to write element").
void PLIV_SaveXformOpts(const char *fname, const PLIV_Xform *xf);
