#include "viewer/wiring/viewer_window_hooks.h"

#include "runtime/port_names.h"
#include "viewer/objects/display_objects.h"
#include "viewer/objects/registered_objects.h"
#include "viewer/upcalls.h"

namespace {

bool is_visible(PLIV_SurfaceViewer *sv, void *ado) {
  return sv != nullptr && ado != nullptr && PLIVg_DOv != nullptr && PLIV_isVisibleDO(sv, PLIVg_DOv, ado);
}

}  // namespace

void PLIV_install_viewer_window_hooks(void) {
  PLIV_ViewerUpcalls vu = PLIV_viewer_upcalls();
  vu.queries.is_visible = is_visible;
  vu.window.port_bloc = get_port_bloc;
  PLIV_install_viewer_upcalls(vu);
}
