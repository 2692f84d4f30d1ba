// Where the pictures of a recording viewer go: into the image recorder (the
// snapshot viewer of the widget kit) or to disk under the automatic
// snapshot names.
#pragma once

#include "viewer/surface_viewer.h"

// Recording modes of a viewer (its Record field).
enum { PLIV_RECORD_OFF = 0, PLIV_RECORD_TO_RECORDER = 1, PLIV_RECORD_TO_DISK = 2 };

// Records one picture of sv: frame holds width x height RGB bytes, rows
// bottom first; record_mode 1 stores it in the image recorder, 2 writes it
// as an automatically named image file; other modes do nothing.  The
// buffer stays the caller's.
void PLIV_RecordFrame(PLIV_SurfaceViewer *sv, int record_mode, const unsigned char *frame, int width, int height);
