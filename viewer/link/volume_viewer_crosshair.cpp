/*
 * Builds link elements from the state of a viewer: its cross hair record, the object in focus and,
 * for tracking, the grid in the common fields. The cross hair element is made in two passes over
 * the kind of object, the first to settle the position or refuse, the second to write the identity
 * attributes once the element exists. The tracking query calls the same maker, reads the position
 * back from the element's column and turns it into a ball of grid voxels. Nothing in the viewer is
 * changed on the way, and the results belong to the caller.
 */
#include "viewer/link/volume_viewer_crosshair.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "dataset/editing/clusters.h"
#include "dataset/neighbourhoods.h"
#include "dataset/records.h"
#include "markup/ni_columns.h"
#include "surface/datasets/dataset_identity.h"
#include "surface/datasets/object_type_names.h"
#include "surface/datasets/surface_dataset.h"
#include "surface/datasets/surface_dataset_dimensions.h"
#include "surface/log/printed_reports.h"
#include "surface/objects/surface_object.h"
#include "surface/objects/volume_parent_coordinates.h"
#include "surface/tracts/tracking_setup.h"
#include "viewer/common_fields.h"
#include "viewer/engine/mapping_reference.h"
#include "viewer/objects/abstract_objects.h"
#include "viewer/objects/display_objects.h"
#include "viewer/objects/object_accessors.h"
#include "viewer/records/crosshair_record.h"
#include "viewer/setup/viewer_lookups.h"
#include "viewer/view/standard_views.h"

namespace {

// Turns a null string into an empty one, so the attribute is still written when an object has no
// such text.
const char *text(const char *s) { return s ? s : ""; }

void set_int(NI_element *nel, const char *name, int v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%d", v);
  NI_set_attribute(nel, name, buf);
}

bool is_3d_graph(void *ado) { return std::strcmp(PLIV_ADO_variant(ado), "G3D") == 0; }

// The current-plane attributes: a dataset of one dimension that names its
// file.
void overlay_attributes(NI_element *nel, void *ado) {
  // Each missing link in the chain from plane to dataset to file name ends the function quietly,
  // as these attributes are optional. Both are written or neither is.
  const PLIV_OVERLAYS *plane = PLIV_ADO_CurColPlane(ado);
  const PLIV_DSET *dset = plane ? plane->dset_link : nullptr;
  if (dset == nullptr || dset->ngr == nullptr || PLIV_Dset_Has_2nd_Dim(dset)) return;
  const char *file = NI_get_attribute(dset->ngr, "filename");
  if (file == nullptr) return;
  NI_set_attribute(nel, "current_overlay_dset_id", text(PLIV_sdset_id(dset)));
  NI_set_attribute(nel, "current_overlay_dset_filename", file);
}

}  // namespace

NI_element *PLIV_makeNI_CrossHair(PLIV_SurfaceViewer *sv) {
  static const char FuncName[] = {"PLIV_makeNI_CrossHair"};
  if (sv == nullptr) {
    std::fprintf(stderr, "Error %s: Null sv.\n", FuncName);
    return nullptr;
  }
  const PLIV_CrossHair *Ch = sv->Ch;
  if (Ch == nullptr) {
    std::fprintf(stderr, "Error %s: NULL Ch.\n", FuncName);
    return nullptr;
  }
  // Looked up once and used for both switches, so position and identity come from the same object.
  void *ado = PLIV_SV_Focus_ADO(sv);
  if (ado == nullptr) {
    PLIV_S_Warn("No ADO in focus.");
    return nullptr;
  }
  const int kind = PLIV_ADO_type(ado);
  // The starting value for every kind; only a surface replaces it below.
  float xyz[3] = {Ch->PositionNoVisX[0], Ch->PositionNoVisX[1], Ch->PositionNoVisX[2]};
  switch (kind) {
    case SO_type: {
      auto *SO = static_cast<PLIV_SurfaceObject *>(ado);
      // A copy, because the mapping takes the node by address and the object's selection must not
      // change here.
      int node = SO->SelectedNode;
      float *mapped = PLIV_XYZ_XYZmap(Ch->PositionNoVisX, SO, PLIVg_DOv, PLIVg_N_DOv, &node, 0);
      if (mapped == nullptr) {
        // Not a refusal: the element is still made, but from Position, which includes the display
        // transforms.
        PLIV_S_Err("Linkage is not possible, using current XYZ");
        std::memcpy(xyz, Ch->Position, sizeof xyz);
      } else {
        std::memcpy(xyz, mapped, sizeof xyz);
        // The mapped point is a fresh allocation owned by this function, so it is freed once
        // copied.
        std::free(mapped);
      }
      break;
    }
    case VO_type:
    case TRACT_type:
    case MASK_type: break;
    case GRAPH_LINK_type:
      // Refused before the element is allocated, so there is nothing to release. The same holds
      // for the kinds below.
      if (!is_3d_graph(ado)) return nullptr;
      break;
    case CDOM_type: PLIV_S_Err("Implement me"); return nullptr;
    default: return nullptr;
  }
  NI_element *nel = NI_new_data_element("PLIV_crosshair_xyz", 3);
  if (nel == nullptr) {
    PLIV_S_Err("Failed to allocate for nel");
    return nullptr;
  }
  // Filled only for a tract; an entry the lookup does not set goes out as -1.
  int sel[4] = {-1, -1, -1, -1};
  switch (kind) {
    case SO_type: {
      const auto *SO = static_cast<const PLIV_SurfaceObject *>(ado);
      set_int(nel, "surface_nodeid", SO->SelectedNode);
      NI_set_attribute(nel, "surface_idcode", text(SO->idcode_str));
      NI_set_attribute(nel, "surface_label", text(SO->Label));
      break;
    }
    case VO_type:
      set_int(nel, "voxel_id", PLIV_ADO_SelectedDatum(ado, nullptr, nullptr));
      NI_set_attribute(nel, "volume_idcode", text(PLIV_ADO_idcode(ado)));
      NI_set_attribute(nel, "volume_label", PLIV_ADO_sLabel(ado));
      break;
    case TRACT_type: {
      // Must run before the four ids are written, since the same call returns the point and fills
      // sel.
      const int datum = PLIV_ADO_SelectedDatum(ado, sel, nullptr);
      set_int(nel, "network_pointid", datum);
      set_int(nel, "net_bundle_id", sel[0]);
      set_int(nel, "bundle_tract_id", sel[1]);
      set_int(nel, "tract_point_id", sel[2]);
      set_int(nel, "net_tract_id", sel[3]);
      NI_set_attribute(nel, "network_idcode", text(PLIV_ADO_idcode(ado)));
      NI_set_attribute(nel, "surface_label", PLIV_ADO_sLabel(ado));
      break;
    }
    case GRAPH_LINK_type:
      set_int(nel, "edge_id", PLIV_ADO_SelectedDatum(ado, nullptr, nullptr));
      NI_set_attribute(nel, "graph_idcode", text(PLIV_ADO_idcode(ado)));
      NI_set_attribute(nel, "graph_label", PLIV_ADO_sLabel(ado));
      break;
    default: break;  // a mask carries no identity
  }
  // The column takes a copy of the three values, so the local array may go out of scope.
  NI_add_column(nel, NI_FLOAT, xyz);
  overlay_attributes(nel, ado);
  return nel;
}

NI_group *PLIV_makeNI_VimboTract_Query(PLIV_SurfaceViewer *sv) {
  static const char FuncName[] = {"PLIV_makeNI_VimboTract_Query"};
  if (sv == nullptr) {
    PLIV_S_Err("Null sv.");
    return nullptr;
  }
  if (sv->Ch == nullptr) {
    PLIV_S_Err("NULL Ch.");
    return nullptr;
  }
  // A missing setup and a missing grid end in the same message, which prints both pointers to tell
  // them apart.
  VIMBO_TRACT_SETUP *ITset = PLIVg_CF ? PLIVg_CF->VimboTractSetup : nullptr;
  THD_3DIM_DATASET *grid = ITset ? ITset->grid_dset : nullptr;
  // daxes is checked too because the DSET_ macros below read sizes and steps through it.
  if (grid == nullptr || grid->daxes == nullptr) {
    PLIV_S_Err("NULL ITset(%p) or ITset->grid (%p)", static_cast<void *>(ITset), static_cast<void *>(grid));
    return nullptr;
  }
  void *ado = PLIV_SV_Focus_ADO(sv);
  // Checked here first so that an empty focus stays silent; the element maker would print a
  // warning.
  if (ado == nullptr) return nullptr;
  NI_element *E = PLIV_makeNI_CrossHair(sv);
  if (E == nullptr) {
    PLIV_S_Err("Failed to form cross hair nel");
    return nullptr;
  }
  // Taken from the finished element and not from sv->Ch, so that for a surface the ball surrounds
  // the mapped point.
  const float *P = static_cast<const float *>(E->vec[0]);
  float ijk[3] = {0, 0, 0};
  (void)PLIV_THD_dicomm_to_3dfind(grid, P[0], P[1], P[2], ijk);
  std::vector<int> voxels;
  if (PLIV_ADO_type(ado) != MASK_type) {
    // Voxel steps can be negative, depending on the axis direction, while the ball needs plain
    // sizes, hence fabs. With 2 mm voxels the 20 mm radius reaches 10 voxels along an axis.
    KDX_CLUSTER *ball =
        KDX_sorted_ball_mask(std::fabs(DSET_DX(grid)), std::fabs(DSET_DY(grid)), std::fabs(DSET_DZ(grid)), 20.0f);
    int n = 0;
    if (ball != nullptr) {
      // Sized for the whole ball, the most that can be filled. Neighbours outside the grid are
      // left out, so n may be smaller and the vector is cut to it below.
      voxels.resize(static_cast<size_t>(ball->num_pt));
      n = mri_load_nbhd_indices(DSET_NX(grid), DSET_NY(grid), DSET_NZ(grid), nullptr, static_cast<int>(ijk[0]),
                                static_cast<int>(ijk[1]), static_cast<int>(ijk[2]), ball, voxels.data());
      KDX_free_cluster(ball);
    }
    // Also taken when no ball could be made. E is in no group yet and must be freed here.
    if (n <= 0) {
      NI_free_element(E);
      return nullptr;
    }
    voxels.resize(static_cast<size_t>(n));
  }
  NI_group *G = NI_new_group_element();
  NI_rename_group(G, "VimboTract_Query");
  // From here the group owns E, and freeing the group frees it.
  NI_add_to_group(G, E);
  // Empty only for a focused mask, as any other kind without voxels has already returned.
  if (!voxels.empty()) {
    NI_element *roi = NI_new_data_element("ROI", static_cast<int>(voxels.size()));
    NI_add_column(roi, NI_INT, voxels.data());
    NI_add_to_group(G, roi);
  }
  return G;
}
