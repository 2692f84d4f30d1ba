// The viewer's pick buffer: its scene drawn once more in pick mode (every
// pickable primitive in the colour of its id) and read back whole, kept
// while the view is unchanged and flushed when what is drawn changes.
#pragma once

#include "viewer/objects/display_objects.h"
#include "viewer/surface_viewer.h"

enum PLIV_PickBufferAction {
  PLIV_PICKBUF_FLUSH = 0,      // release the buffer
  PLIV_PICKBUF_RENDER = 1,     // draw and read back anew
  PLIV_PICKBUF_IF_NEEDED = 2,  // draw only when the view or field of view changed, in mask
                               // manipulation mode, or without buffer
};

// Performs the action on sv's PickRenderBuffer (X->WIDTH x X->HEIGHT
// pixels, 4 bytes each, rows bottom up) with the objects of dov.  The
// viewer's GL context must be current for a drawing.  True; false after a
// message for a null viewer or an unknown action.  A failed read-back
// ("Failed to grab pixels") leaves the buffer null and is still true.
bool PLIV_PickBuffer(PLIV_SurfaceViewer *sv, int action, PLIV_DO *dov);

// Flushes the buffer of sv, or of every open viewer when sv is null, in
// which the object is registered.  False for a null object.
bool PLIV_ADO_Flush_Pick_Buffer(void *ado, PLIV_SurfaceViewer *sv);
// Releases the buffer of every shown viewer (not shaded, window made) in
// which ado is registered, so that its next pick draws anew; a graph
// dataset does so for each of the links that show it.  The number of
// buffers released, 0 for a null object.
int PLIV_FlushPickBufferForDO(void *ado);

// Shows the buffer with a white cross around the pick pixel (PickPix): to
// the snapshot viewer (to_recorder) and, with fname, as an image file named
// from fname, the viewer's letter and a time stamp ("Failed to write pix to
// disk" when it cannot be written).  The buffer is left as it was.  False
// after "Nothing to do here" or "Empty buffer array".
bool PLIV_MarkPickInBuffer4(PLIV_SurfaceViewer *sv, int to_recorder, const char *fname);
