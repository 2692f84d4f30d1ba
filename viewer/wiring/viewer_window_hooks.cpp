/*
 * Sets one hook in each of two viewer hook tables, starting from a copy of the current table so
 * that its other hooks are passed back unchanged.
 */
#include "viewer/wiring/viewer_window_hooks.h"

#include "runtime/port_names.h"
#include "viewer/objects/display_objects.h"
#include "viewer/objects/registered_objects.h"
#include "viewer/setup/viewer_lookups.h"
#include "viewer/setup/viewer_title.h"

namespace {

bool is_visible(PLIV_SurfaceViewer *sv, void *ado) {
  // PLIVg_DOv is read at each call, so the hook can be installed before that vector exists; until
  // then the answer is false.
  return sv != nullptr && ado != nullptr && PLIVg_DOv != nullptr && PLIV_isVisibleDO(sv, PLIVg_DOv, ado);
}

}  // namespace

void PLIV_install_viewer_window_services(void) {
  PLIV_ViewerQueryHooks queries = PLIV_viewer_query_hooks();
  queries.is_visible = is_visible;
  PLIV_install_viewer_query_hooks(queries);
  PLIV_ViewerWindowHooks window = PLIV_viewer_window_hooks();
  window.port_bloc = get_port_bloc;
  PLIV_install_viewer_window_hooks(window);
}
