// Window snapshots: any realized widget's window, or the root window, read
// back from the screen as an rgb image and saved to a file, either under a
// given name (the format from the suffix) or as the next free numbered PNM
// file "<prefix>NNNNNN.ppm".  The prefix is ORNU_SNAPFILE_PREFIX (its first
// 30 characters) with "_" appended, or "S_" when that is unset or not a
// safe file name.  Existing files are never replaced.  GUI thread only.
#pragma once

#include <X11/Intrinsic.h>

#include "image/mri_image.h"
#include "widgets/display_context.h"

// The widget's window (the root window of the context's screen for a null
// widget) as a new rgb image, or null when the context is null, the widget
// is not a realized, managed and visible widget with a window, or the
// read-back fails (an X error is reported on standard error).
MRI_IMAGE *SNAP_grab_image(Widget w, KDX_DC *dc);
// Saves the widget's window to the next numbered PNM file: 0, or -1 when
// the widget is unusable, the read-back or the write failed.  Silent apart
// from the writers' own messages.  When every number is taken nothing is
// written (0).
int ISQ_snapfile(Widget w);
// Saves the widget's window to the named file (".jpg", ".pnm", ".png",
// ".1D"; any other name gets ".jpg" appended to its first 58 characters,
// with a warning), or for a null name to the next numbered PNM file: 0, or
// -1 after a message when the widget is unusable, the read-back fails or
// the write fails.
int ISQ_snapfile2(Widget w, const char *file_name);
// The prefix of numbered files (for the current environment).
const char *SNAP_numbered_prefix(void);
