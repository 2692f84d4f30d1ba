// Snapshots of viewers and pixel buffers to image files: under a given
// name, or under an automatic name made from the auto-record prefix, the
// viewer's letter and a time stamp ("<path><name>.<letter>.<stamp><ext>",
// ".jpg" unless the prefix ends in ".jpg", ".ppm" or ".1D").  An automatic
// name already taken gets a number before its extension; a given name that
// exists is replaced only under the overwrite rule (or when forced).
#pragma once

#include <string>

#include "viewer/surface_viewer.h"

// Writes the width x |height| buffer pixels (layout 1/1001 grey bytes,
// 3/1002 RGB bytes, 4/1003 RGBA bytes with alpha dropped, 5/1011 floats
// scaled to their maximum) as an image.  A negative height means the
// buffer's first row is the bottom row.  True when the file was written;
// false after a message otherwise (nothing written).  The buffer stays the
// caller's.
bool PLIV_PixelsToDisk(PLIV_SurfaceViewer *sv, int width, int height, const void *pixels, int layout, int verbose,
                       const char *fname, int autoname, int force_overwrite);
// Grabs sv's drawing area and writes it under an automatic name.  True
// when written or when nothing could be grabbed; false without a viewer or
// when the write failed.
bool PLIV_SnapToDisk(PLIV_SurfaceViewer *sv, int verbose, int no_swap);
// The name of the last file written by PLIV_PixelsToDisk ("" before any).
const std::string &PLIV_last_snapshot_name(void);
