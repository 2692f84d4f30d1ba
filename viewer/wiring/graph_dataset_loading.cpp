#include "viewer/wiring/graph_dataset_loading.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "markup/ni_element.h"
#include "surface/colour/colour_upcalls.h"
#include "surface/colour/dataset_loading.h"
#include "surface/colour/interactive_colouring.h"
#include "surface/colour/overlay_planes.h"
#include "surface/datasets/dataset_identity.h"
#include "surface/datasets/surface_dataset_index_attributes.h"
#include "surface/datasets/surface_dataset_types.h"
#include "surface/datasets/surface_markup.h"
#include "surface/log/printed_reports.h"
#include "surface/log/report.h"
#include "viewer/colour/colour_plane_controls.h"
#include "viewer/controllers/remix.h"
#include "viewer/objects/object_accessors.h"
#include "viewer/graphs/graph_link_objects.h"
#include "viewer/records/auxiliary_records.h"
#include "viewer/records/graph_bundles.h"
#include "viewer/surface_viewer.h"

namespace {

bool setup_plane(const char *fname, PLIV_DSET *dset, bool reload) {
  static const char FuncName[] = {"PLIV_LoadGraphDsetDisplay"};
  if (dset->Aux->Saux == nullptr) {
    if (reload) PLIV_S_Warn("That is weird, should this happen?");
    if (!PLIV_AddDsetSaux(dset)) {
      PLIV_S_Err("Failed to create Saux struct");
      return false;
    }
  }
  auto *G = static_cast<PLIV_GRAPH_AUX *>(dset->Aux->Saux);
  PLIV_OVERLAYS *old = G->Overlay;
  G->Overlay = PLIV_CreateOverlayPointer(fname, dset, PLIV_sdset_id(dset), old);
  if (G->Overlay == nullptr) {
    std::fprintf(stderr, "Error %s: Failed in PLIV_CreateOverlayPointer.\n", FuncName);
    return false;
  }
  if (G->Overlay != old) PLIV_SettleNewPlaneDisplay(G->Overlay, nullptr, dset);
  if (G->Overlay->OptScl != nullptr && G->Overlay->OptScl->Clusterize) G->Overlay->OptScl->RecomputeClust = 1;
  (void)PLIV_ColorizePlane(G->Overlay);
  return true;
}

}  // namespace

bool PLIV_LoadGraphDsetDisplay(const char *fname, PLIV_DSET *dset, int SetupOverlay, int LaunchDisplay, bool reload) {
  static const char FuncName[] = {"PLIV_LoadGraphDsetDisplay"};
  if (dset == nullptr || dset->Aux == nullptr) {
    PLIV_S_Err("NULL input");
    return false;
  }
  // A reload put new content in the dataset (group, values, edge indices)
  // and freed the old, with the network the record pointed into: a record
  // made before takes the matrix shape and index ranges, the network and the
  // bundle tags of the new content, whether or not the plane is set up again
  // (a new record takes them as it is made).  Stale ranges would reach past
  // the new content; without bundles the edges are drawn straight.  So the
  // bundles are set here also when no plane is set up, not only with the plane.
  if (dset->Aux->Saux != nullptr && PLIV_isGraphDset(dset)) {
    (void)PLIV_GDSET_Set_Aux_matrix_shape(dset);
    (void)PLIV_GDSET_SetBundles(dset, static_cast<PLIV_GRAPH_AUX *>(dset->Aux->Saux));
  }
  if (SetupOverlay != 0 && !setup_plane(fname, dset, reload)) return false;
  if (dset->Aux->matrix_shape == 0) (void)PLIV_GDSET_Set_Aux_matrix_shape(dset);
  if (!PLIV_CreateGraphDOs(dset)) {
    PLIV_S_Err("Failed to create DOs for graph dset");
    return false;
  }
  if (!PLIV_RegisterGraphDOs(dset, nullptr)) {
    PLIV_S_Err("Failed to register graph DO with all viewers ");
    return false;
  }
  if (!LaunchDisplay) return true;
  if (dset->Aux->Saux == nullptr) {
    PLIV_S_Err("Come on now, should have GSaux by now!");
    return false;
  }
  // Without a viewer there is nothing to remix.
  if (PLIVg_SVv != nullptr && PLIVg_N_SVv > 0 && !PLIV_Remixedisplay(dset)) return false;
  const PLIV_ColourPlaneControls &controls = PLIV_colour_plane_controls();
  if (controls.refresh_column_lists(dset)) (void)controls.init_colour_plane_shell(dset, PLIV_ADO_Overlay0(dset));
  return true;
}

void PLIV_install_graph_dataset_loading(void) {
  PLIV_ColourUpcalls u = PLIV_colour_upcalls();
  u.dset_load.load_graph_dset = PLIV_LoadGraphDsetDisplay;
  PLIV_install_colour_upcalls(u);
}
