// The text report of one viewer record, for users and developers.
#pragma once

#include <cstdio>

#include "viewer/surface_viewer.h"

// A new multi-line text describing sv ("NULL SV.\n" for null): visibility,
// projection, the view in use, kernel, lights, window sizes, axes,
// rotation and drag state, rendering order, group, state, registered
// objects, colour lists, view states and the GL enabling state.  detail is
// accepted and not used.  The caller frees the text; null only when memory
// runs out.
char *PLIV_SurfaceViewer_StructInfo(const PLIV_SurfaceViewer *sv, int detail);
// Writes the report to out (stdout when null); false after an error
// report when it could not be made.
bool PLIV_Show_SurfaceViewer_Struct(const PLIV_SurfaceViewer *sv, FILE *out);
// The enabling flags of a viewer's GL state record, one per line; a new
// text the caller frees (null when memory runs out).
char *PLIV_EnablingState_Info(const PLIV_EnablingRecord *ser);
