// Snapshots of a viewer larger than its window: the scene is drawn N x N
// times, each time enlarged N times and shifted so that the window shows
// one tile; the tiles go to the image recorder one by one and are joined in
// memory into one picture.
#pragma once

#include <functional>
#include <string>

#include "viewer/surface_viewer.h"

// The joined picture of the viewer's scene oversampled n times (1 to 4):
// RGB bytes, rows bottom first, *width x *height (n times the drawing
// area; when the GL's largest viewport is smaller the window is made
// smaller by the ratio the notice gives while the tiles are drawn, and
// given back its size afterwards).  The viewer's context must be
// current.  The caller frees the result; null when a tile cannot be read.
unsigned char *PLIV_OversampledPicture(PLIV_SurfaceViewer *sv, int n, int *width, int *height);

// Writes an RGB picture (rows bottom first) as a binary PPM file, beside
// its name and then moved there.  An existing file (a link in any form
// too) is never replaced: the first free name among name, <stem>_1.ppm,
// <stem>_2.ppm, ... is taken, and chosen, when given, is told it before
// the writing.  The name written, or "" after a message when nothing
// could be written.
std::string PLIV_WritePPM_NoReplace(const std::string &name, const unsigned char *rgb, int width, int height,
                                    const std::function<void(const std::string &)> &chosen = {});

// The r key's snapshot: to_disk, the viewer's drawing area written under
// the automatic snapshot name (PLIV_SnapToDisk); else the scene oversampled
// by the common fields' factor N, its N x N tiles stored in the image
// recorder (duplicates kept) and, for N above 1, written joined as
// HighRes_Pliv_tmp.ppm (the next free numbered name when that exists).  A
// tile that cannot be read is reported ("Failed to record image.", logged
// when interactive) and skipped.  False when nothing was recorded.
bool PLIV_KeySnapshot(PLIV_SurfaceViewer *sv, int to_disk, bool interactive);
