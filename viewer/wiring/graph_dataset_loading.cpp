#include "viewer/wiring/graph_dataset_loading.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "markup/ni_element.h"
#include "markup/ni_read.h"
#include "markup/ni_stream.h"
#include "runtime/parsed_names.h"
#include "runtime/program_lookup.h"
#include "surface/colour/dataset_loading.h"
#include "surface/colour/interactive_colouring.h"
#include "surface/colour/overlay_planes.h"
#include "surface/datasets/dataset_identity.h"
#include "surface/datasets/surface_dataset_index_attributes.h"
#include "surface/datasets/surface_markup.h"
#include "surface/log/printed_reports.h"
#include "surface/log/report.h"
#include "surface/tracts/tract_records.h"
#include "surface/upcalls.h"
#include "viewer/controllers/remix.h"
#include "viewer/draw_records/auxiliary_records.h"
#include "viewer/graph_drawing/graph_link_objects.h"
#include "viewer/surface_viewer.h"

namespace {

const char kFuncName[] = "PLIV_LoadGraphDsetDisplay";

// The network group a linked file holds, or null after a message.
NI_group *linked_network(PLIV_DSET *dset, NI_element *link) {
  static const char FuncName[] = {"PLIV_LoadGraphDsetDisplay"};
  const char *file = NI_get_attribute(link, "network_file");
  if (file == nullptr) {
    PLIV_S_Err("Could not find network_file attribute in network_link");
    return nullptr;
  }
  const char *dset_file = NI_get_attribute(dset->ngr, "filename");
  const std::string dir = dset_file != nullptr ? PLIV_FnameGet(dset_file, "pa", nullptr) : "";
  const char *found = find_ornu_file(file, 1, dir.c_str());
  if (found == nullptr || found[0] == '\0') {
    PLIV_S_Err("Could not find network_file \"%s\" on disk for dset %s\n", file, dset_file ? dset_file : "(no name)");
    return nullptr;
  }
  NI_stream ns = NI_stream_open(found, "r");
  if (ns == nullptr) {
    PLIV_SL_Err("Failed to open stream");
    return nullptr;
  }
  void *read = NI_read_element(ns, 1);
  NI_stream_close(ns);
  if (read == nullptr) {
    PLIV_SL_Err("Failed to read element");
    return nullptr;
  }
  if (NI_element_type(read) == NI_GROUP_TYPE && std::strcmp(static_cast<NI_group *>(read)->name, "network") == 0)
    return static_cast<NI_group *>(read);
  PLIV_S_Err("Network link file does not contain networkgroup. Got me %s instead.\n", NI_element_name(read));
  NI_free_element(read);
  return nullptr;
}

// The bundle tags of the "tracts" elements of the container; false when
// memory runs out.
bool fill_bundle_table(PLIV_GRAPH_AUX *G, NI_group *container) {
  static const char FuncName[] = {"PLIV_LoadGraphDsetDisplay"};
  for (int i = 0; container != nullptr && i < container->part_num; ++i) {
    if (container->part_typ[i] != NI_ELEMENT_TYPE) continue;
    auto *nel = static_cast<NI_element *>(container->part[i]);
    if (nel->name == nullptr || std::strcmp(nel->name, "tracts") != 0) continue;
    if (nel->vec_num < 1 || nel->vec_type[0] != NI_tract_type()) {
      PLIV_S_Err("Bad vec_type, have %d, expected %d\n", nel->vec_num > 0 ? nel->vec_type[0] : -1, NI_tract_type());
      continue;
    }
    const char *tag = NI_get_attribute(nel, "Bundle_Tag");
    if (tag == nullptr) {
      PLIV_S_Warn("Loose tracts element in dataset");
    } else if (!PLIV_AddNgrHashDatum(&G->thd, std::atoi(tag), i)) {
      PLIV_S_Err("Failed to allocate for the bundle table");
      return false;
    }
    const char *alt = NI_get_attribute(nel, "Bundle_Alt_Tag");
    if (alt != nullptr && !PLIV_AddNgrHashDatum(&G->thd, std::atoi(alt), i)) {
      PLIV_S_Err("Failed to allocate for the bundle table");
      return false;
    }
  }
  return true;
}

bool setup_plane(const char *fname, PLIV_DSET *dset) {
  static const char FuncName[] = {"PLIV_LoadGraphDsetDisplay"};
  const bool reload = dset->Aux != nullptr && dset->Aux->Saux != nullptr;
  if (!reload && !PLIV_AddDsetSaux(dset)) {
    PLIV_S_Err("Failed to create Saux struct");
    return false;
  }
  auto *G = static_cast<PLIV_GRAPH_AUX *>(dset->Aux->Saux);
  PLIV_OVERLAYS *old = G->Overlay;
  G->Overlay = PLIV_CreateOverlayPointer(fname, dset, PLIV_sdset_id(dset), old);
  if (G->Overlay == nullptr) {
    std::fprintf(stderr, "Error %s: Failed in PLIV_CreateOverlayPointer.\n", kFuncName);
    return false;
  }
  NI_group *net = static_cast<NI_group *>(PLIV_FindNgrNamedAny(dset->ngr, "network"));
  if (net == nullptr)
    if (auto *link = static_cast<NI_element *>(PLIV_FindNgrNamedAny(dset->ngr, "network_link")))
      net = linked_network(dset, link);
  G->net = net;
  if (!fill_bundle_table(G, net != nullptr ? net : dset->ngr)) return false;
  if (G->Overlay != old) PLIV_SettleNewPlaneDisplay(G->Overlay, nullptr, dset);
  if (G->Overlay->OptScl != nullptr && G->Overlay->OptScl->Clusterize) G->Overlay->OptScl->RecomputeClust = 1;
  (void)PLIV_ColorizePlane(G->Overlay);
  return true;
}

}  // namespace

bool PLIV_LoadGraphDsetDisplay(const char *fname, PLIV_DSET *dset, int SetupOverlay, int LaunchDisplay) {
  static const char FuncName[] = {"PLIV_LoadGraphDsetDisplay"};
  if (dset == nullptr || dset->Aux == nullptr) {
    PLIV_S_Err("NULL input");
    return false;
  }
  if (SetupOverlay != 0 && !setup_plane(fname, dset)) return false;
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
  return true;
}

void PLIV_install_graph_dataset_loading(void) {
  PLIV_Upcalls u = PLIV_upcalls();
  u.dset_load.load_graph_dset = PLIV_LoadGraphDsetDisplay;
  PLIV_install_upcalls(u);
}
