// EPS files of what GL has drawn: the current read buffer as an EPS file,
// and a viewer rendered off screen (into a GLX pixmap, with a direct
// context) and saved as the next free numbered EPS file of the working
// directory ("<focus surface label>_NNNN.eps" or "pliv_imgNNNN.eps").
#pragma once

#include <string>

#include "viewer/objects/display_objects.h"
#include "viewer/surface_viewer.h"

// Writes width x height pixels of the current read buffer (RGB when
// colour, else grey) to fname: 0 written, 1 when the pixels cannot be read,
// 2 when the file cannot be written (existing files are replaced only
// under the overwrite rule).
int PLIV_generateEPS(const char *fname, int colour, int width, int height);
// The first free name of the off-screen pictures for a focus surface
// label (null: none) in the working directory.  Labels keep only safe
// file-name characters.
std::string PLIV_offscreen_eps_name(const char *label);
// Renders sv off screen at its drawing-area size, writes the picture and
// makes sv's own context current again.  True when the picture was
// written and the context restored; false after a message otherwise.  The
// name written is in *written (when given).  Everything made for the
// render is released.
bool PLIV_RenderToPixMap(PLIV_SurfaceViewer *sv, PLIV_DO *dov, std::string *written = nullptr);
