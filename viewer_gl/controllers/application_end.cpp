/*
 * Ends the program in a fixed order: recorded frames released, both output streams flushed, the
 * cleanup hook run, then std::exit. Quitting first closes the controllers' display if there is
 * one.
 */
#include "viewer_gl/controllers/application_end.h"

#include <cstdio>
#include <cstdlib>

#include "runtime/port_offset.h"
#include "viewer/common_fields.h"
#include "widgets/imseq/snapshot_viewer.h"

// X after the viewer records.
#include <X11/Intrinsic.h>

void PLIV_end_application(int status) {
  SNAP_release_frames();  // the frames recorded with R
  std::fflush(stdout);
  std::fflush(stderr);
  exit_cleanup_hook();
  std::exit(status);
}

void PLIV_quit_application(void) {
  if (PLIVg_CF != nullptr && PLIVg_CF->X != nullptr && PLIVg_CF->X->ControllerDisplay != nullptr)
    XtCloseDisplay(static_cast<Display *>(PLIVg_CF->X->ControllerDisplay));
  PLIV_end_application(0);
}
