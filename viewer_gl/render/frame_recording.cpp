#include "viewer_gl/render/frame_recording.h"

#include "viewer_gl/render/snapshots.h"
#include "widgets/imseq/snapshot_viewer.h"

void PLIV_RecordFrame(PLIV_SurfaceViewer *sv, int record_mode, const unsigned char *frame, int width, int height) {
  if (sv == nullptr || frame == nullptr || width < 1 || height < 1) return;
  if (record_mode == PLIV_RECORD_TO_RECORDER) {
    // A negative height tells the recorder that rows run bottom up; the
    // recorder opens beside the viewer's window.
    ISQ_snapsave(width, -height, frame, sv->X != nullptr ? static_cast<Widget>(sv->X->GLXAREA) : nullptr);
  } else if (record_mode == PLIV_RECORD_TO_DISK) {
    PLIV_PixelsToDisk(sv, width, -height, frame, 3, 0, nullptr, 1, 0);
  }
}
