/*
 * Answers what the colour, format and surface preparation code asks about the viewer's objects:
 * finding the i-th surface or mask, visiting colour planes, sharing a plane among related surfaces
 * and flagging viewers whose geometry changed. The work rests on the global object vector and
 * viewer array. The installer hands the routines over by copying each shared table, changing its
 * own entries and putting it back, so entries set elsewhere survive.
 */
#include "viewer/wiring/object_vector_services.h"

#include <cstring>
#include <set>

#include "runtime/environ.h"
#include "surface/colour/colour_upcalls.h"
#include "surface/colour/plane_order.h"
#include "surface/datasets/dataset_identity.h"
#include "surface/datasets/graph_edge_indices.h"
#include "surface/datasets/linked_records.h"
#include "surface/datasets/object_type_names.h"
#include "surface/datasets/surface_dataset_types.h"
#include "surface/formats/format_upcalls.h"
#include "surface/loading/loading_upcalls.h"
#include "surface/log/plain_report.h"
#include "surface/log/report.h"
#include "viewer/controllers/menu_mappings.h"
#include "viewer/objects/colour_lists.h"
#include "viewer/objects/abstract_objects.h"
#include "viewer/objects/display_objects.h"
#include "viewer/objects/graph_links.h"
#include "viewer/objects/object_accessors.h"
#include "viewer/objects/object_lookups.h"
#include "viewer/objects/surface_relations.h"
#include "viewer/setup/viewer_lookups.h"
#include "viewer/setup/viewer_registration.h"
#include "viewer/surface_viewer.h"
#include "surface/objects/surface_preparation_hooks.h"

namespace {

// Empty slots and unnamed planes are passed over, and a null name matches nothing.
bool holds_plane_named(const PLIV_SurfaceObject *SO, const char *name) {
  for (int k = 0; k < SO->N_Overlays; ++k)
    if (SO->Overlays[k] && SO->Overlays[k]->Name && name && std::strcmp(SO->Overlays[k]->Name, name) == 0) return true;
  return false;
}

// The colour list of a volume, tract, mask or CIFTI domain: one colour per
// datum of the object.
bool datum_colour_params(const void *ado, int *N_points, const char **idcode) {
  *N_points = PLIV_ADO_N_Datum(const_cast<void *>(ado));
  *idcode = PLIV_ADO_idcode(ado);
  // Zero is a valid count and gives an empty list; only a negative count is a failure.
  return *N_points >= 0;
}

// The colour list of a graph dataset: one colour per edge index up to the
// largest one the dataset names.
bool graph_dataset_colour_params(const void *ado, int *N_points, const char **idcode) {
  static const char FuncName[] = {"PLIV_ADO_FillColorList_Params"};
  auto *dset = static_cast<PLIV_DSET *>(const_cast<void *>(ado));
  if (!PLIV_isGraphDset(dset)) {
    PLR_Err("Dataset should be graph type");
    return false;
  }
  *N_points = PLIV_GetDsetNodeIndexColMax(dset) + 1;
  *idcode = PLIV_sdset_id(dset);
  // The count is one more than the largest index because index 0 needs a colour too: a largest
  // index of 9 gives 10 points.
  return true;
}

// A graph link takes the colour list of the graph it draws; a link without
// its graph has no points and no identifier.
bool graph_link_colour_params(const void *ado, int *N_points, const char **idcode) {
  PLIV_DSET *dset = PLIV_find_GLDO_Dset(static_cast<const PLIV_GraphLinkDO *>(ado));
  // Succeeds without writing the outputs, so the caller must have set them to "none" beforehand.
  if (dset == nullptr) return true;
  return graph_dataset_colour_params(dset, N_points, idcode);
}

}  // namespace

// Counts surfaces only. With a surface, a mask and a surface in the vector, i = 1 gives the third
// entry. The counter advances only on a type match, because the && stops before it otherwise. An
// index past the last surface gives null.
PLIV_SurfaceObject *PLIV_RegisteredSurface(int i) {
  if (i < 0) return nullptr;
  for (int k = 0, seen = 0; PLIVg_DOv != nullptr && k < PLIVg_N_DOv; ++k)
    if (PLIVg_DOv[k].ObjectType == SO_type && seen++ == i) return static_cast<PLIV_SurfaceObject *>(PLIVg_DOv[k].OP);
  return nullptr;
}

// Counts in the same way among masks, so i is not a position in the vector.
PLIV_MaskDO *PLIV_RegisteredMask(int i) {
  for (int k = 0, seen = 0; PLIVg_DOv != nullptr && k < PLIVg_N_DOv && i >= 0; ++k)
    if (PLIVg_DOv[k].ObjectType == MASK_type && seen++ == i) return static_cast<PLIV_MaskDO *>(PLIVg_DOv[k].OP);
  return nullptr;
}

void PLIV_VisitAllOverlays(void (*visit)(PLIV_OVERLAYS *, void *), void *data) {
  if (visit == nullptr || PLIVg_DOv == nullptr) return;
  // One plane can hang on several related surfaces; remembering the addresses makes each plane
  // visited once per call.
  std::set<const PLIV_OVERLAYS *> seen;
  const auto each = [&](PLIV_OVERLAYS *ov) {
    if (ov != nullptr && seen.insert(ov).second) visit(ov, data);
  };
  for (int k = 0; k < PLIVg_N_DOv; ++k) {
    void *ado = PLIVg_DOv[k].OP;
    if (ado == nullptr) continue;
    if (PLIVg_DOv[k].ObjectType == SO_type) {
      auto *SO = static_cast<PLIV_SurfaceObject *>(ado);
      for (int i = 0; SO->Overlays != nullptr && i < SO->N_Overlays; ++i) each(SO->Overlays[i]);
    } else {
      int N = 0;
      // Asked through the installed hook and not the accessor directly, so hooks layered on top of
      // it answer for their own kinds.
      PLIV_OVERLAYS **planes = PLIV_colour_upcalls().object_overlays(ado, &N);
      for (int i = 0; planes != nullptr && i < N; ++i) each(planes[i]);
    }
  }
}

void PLIV_ShareOverlayWithRelated(void *ado, PLIV_OVERLAYS *Sover, void *vdov, int N_dov) {
  static const char FuncName[] = {"PLIV_ShareOverlayWithRelated"};
  auto *SO = static_cast<PLIV_SurfaceObject *>(ado);
  auto *dov = static_cast<PLIV_DO *>(vdov);
  if (SO == nullptr || Sover == nullptr || dov == nullptr || N_dov <= 0) return;
  // Level 1 limits sharing to the closer relation; the environment setting widens it to 2.
  int level = 1;
  if (ORNU_yesenv("PLIV_ShareGrandChildrenOverlays")) {
    PLR_Warn(
        "Option needs polishing before\npublic usage. Nothing is done\nto reflect changes to overlay coloring\n"
        "from one group of LocalDom. to another\nthat share the same DomainGrandParentID\n");
    level = 2;
  }
  for (int k = 0; k < N_dov; ++k) {
    // The surface that already owns the plane is skipped, as are objects that are not surfaces.
    if (!PLIV_isSO(dov[k]) || dov[k].OP == ado) continue;
    auto *other = static_cast<PLIV_SurfaceObject *>(dov[k].OP);
    if (other->Overlays == nullptr || !PLIV_isRelated_SO(SO, other, level)) continue;
    // A plane of the same name is not added twice, so repeated calls do not pile up links. A full
    // array is left alone, since the append below would write past its limit.
    if (holds_plane_named(other, Sover->Name) || other->N_Overlays >= PLIV_MAX_PLANES_PER_OBJECT) continue;
    // The plane is linked, not duplicated, so the related surfaces show the same one.
    other->Overlays[other->N_Overlays++] = static_cast<PLIV_OVERLAYS *>(PLIV_LinkToPointer(Sover));
  }
}

void PLIV_MarkNewGeometry(PLIV_SurfaceObject *SO) {
  if (SO == nullptr || SO->idcode_str == nullptr || PLIVg_SVv == nullptr) return;
  const int at = PLIV_findSO_inDOv(SO->idcode_str, PLIVg_DOv, PLIVg_N_DOv);
  if (at < 0) return;
  for (int v = 0; v < PLIVg_N_SVv; ++v) {
    PLIV_SurfaceViewer *sv = &PLIVg_SVv[v];
    // Viewers that are closed, shaded or without registered objects or a current group are not
    // flagged.
    if (!sv->Open || sv->isShaded || sv->N_DO <= 0 || sv->RegistDO == nullptr || sv->CurGroupName == nullptr) continue;
    for (int r = 0; r < sv->N_DO; ++r) {
      const int id = sv->RegistDO[r].iDO;
      // The viewer must both list this surface and be showing a group it belongs to.
      if (id == at && SO->Group != nullptr && PLIV_isSO_G(PLIVg_DOv[id], sv->CurGroupName)) {
        sv->NewGeom = 1;
        // One match settles this viewer; the outer loop goes on to the next.
        break;
      }
    }
  }
}

bool PLIV_ShowSelectionForSmallSurface(PLIV_SurfaceObject *SO) {
  // Without a viewer for the surface nothing is switched on, and the caller learns this from the
  // false.
  PLIV_SurfaceViewer *sv = PLIV_BestViewerForADO(SO);
  if (sv == nullptr) return false;
  (void)PLIV_SV_ShowSelectedNode_Set(sv, 1, 0);
  (void)PLIV_SV_ShowSelectedFaceSet_Set(sv, 1, 0);
  return true;
}

// The viewer comes as void * so that the format code can call this without knowing the viewer
// type.
const float *PLIV_ViewerColourList(void *sv, const char *idcode) {
  if (sv == nullptr || idcode == nullptr) return nullptr;
  return PLIV_GetColorList(static_cast<PLIV_SurfaceViewer *>(sv), idcode);
}

void PLIV_install_object_vector_services(void) {
  {
    PLIV_ColourUpcalls u = PLIV_colour_upcalls();
    u.registered_surface = PLIV_RegisteredSurface;
    u.overlay_visit = PLIV_VisitAllOverlays;
    u.share_surface_overlay = PLIV_ShareOverlayWithRelated;
    u.new_geometry = PLIV_MarkNewGeometry;
    u.font_menu_item = PLIV_FontStr2FontMenuItem;
    u.through_menu_item = PLIV_ThroughStr2ThroughMenuItem;
    u.max_datum_index_lev = PLIV_ADO_Max_Datum_Index_Lev;
    u.object_label = PLIV_ADO_sLabel;
    PLIV_install_colour_upcalls(u);
  }
  {
    PLIV_FormatUpcalls u = PLIV_format_upcalls();
    u.viewer_colour_list = PLIV_ViewerColourList;
    PLIV_install_format_upcalls(u);
  }
  {
    PLIV_SurfacePreparationHooks u = PLIV_surface_preparation_hooks();
    u.show_selection_for_small_surface = PLIV_ShowSelectionForSmallSurface;
    PLIV_install_surface_preparation_hooks(u);
  }
  {
    PLIV_ColorListParamsSources s = PLIV_color_list_params_sources();
    // These kinds share one routine because each has one colour per datum. Kinds not set here keep
    // their present source.
    for (int kind : {VO_type, TRACT_type, MASK_type, CDOM_type}) s.by_kind[kind] = datum_colour_params;
    s.by_kind[ANY_DSET_type] = graph_dataset_colour_params;
    s.by_kind[GDSET_type] = graph_dataset_colour_params;
    s.by_kind[GRAPH_LINK_type] = graph_link_colour_params;
    PLIV_install_color_list_params_sources(s);
  }
}
