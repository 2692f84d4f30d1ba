/*
 * Keeps the single record of routines through which the objects reach the viewer, together with
 * the defaults it starts from. Most defaults are small stubs that return null, true or a neutral
 * value, while the node list of an ROI and the working directory are really computed here. Callers
 * fetch the record by reference and call through its members without null tests, which holds
 * because every installation passes through ORNU_with_defaults.
 */
#include "surface/objects/object_upcalls.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "runtime/parsed_names.h"
#include "runtime/upcall_defaults.h"
#include "surface/log/mode_names.h"
#include "surface/mesh/int_vectors.h"
#include "surface/objects/drawn_rois.h"
#include "surface/objects/surface_markup_form.h"

namespace {

// What a run without a viewer does.
int no_graph_dataset(const char *) { return -1; }
PLIV_MaskDO *no_registered_mask(int) { return nullptr; }
const char *no_variant(const void *) { return nullptr; }

void *no_quadric(void) { return nullptr; }
void no_quadric_to_delete(void *) {}

int capability_disabled(int) { return 0; }
void capability_not_switched(int) {}

int all_nodes(const void *) { return SW_DrawMask_All; }
// Leaves both output integers untouched, so a caller must test the result before reading them.
bool no_crosshair(const void *, int *, int *) { return false; }
void *no_entry_object(int, int *) { return nullptr; }

bool no_volume_saux(PLIV_VolumeObject *) { return true; }
bool no_cifti_saux(PLIV_CIFTI_DO *) { return true; }
void *no_sub_domain(const char *) { return nullptr; }
bool no_tract_saux(PLIV_TractDO *) { return true; }
bool no_default_planes(PLIV_TractDO *) { return true; }

void *no_mask_controller(const char *) { return nullptr; }
void *no_pick_result(void) { return nullptr; }
// Releases both the mask controller and the pick result in the defaults. The matching makers
// return null, so the defaults alone leave nothing to free.
void part_left(void *) {}
bool update_list_left(DList *, DListElmt *) { return true; }

bool no_surface_saux(PLIV_SurfaceObject *) { return true; }

// The nodes of the ROI's data in list order, each node equal to the
// previous datum's last left out; with unique the distinct nodes
// ascending (what the viewer's PLIV_NodesInROI gives).  Null with count 0
// for an ROI without nodes, count -1 when memory runs out.
int *roi_nodes(const PLIV_DrawnROI *roi, int *N, bool unique) {
  *N = 0;
  if (roi == nullptr || roi->ROIstrokelist == nullptr) return nullptr;
  std::vector<int> nodes;
  // No node yet to compare with; -1 is not a node index, so the first datum is taken whole.
  int last = -1;
  for (const DListElmt *el = roi->ROIstrokelist->head; el; el = el->next) {
    const auto *d = static_cast<const PLIV_ROI_DATUM *>(el->data);
    if (d == nullptr || d->N_n <= 0 || d->nPath == nullptr) {
      // An empty datum breaks the chain: lists 3 5, then nothing, then 5 6 give 3 5 5 6, with the
      // shared node kept.
      last = -1;
      continue;
    }
    // The comparison is with the end of the previous datum throughout, as last changes only after
    // the loop. Lists 3 4 5 and 5 6 5 7 therefore give 3 4 5 6 7, losing both later fives, while a
    // repeat of any other node within a datum stays.
    for (int k = 0; k < d->N_n; ++k)
      if (d->nPath[k] != last) nodes.push_back(d->nPath[k]);
    last = d->nPath[d->N_n - 1];
  }
  // The count is still 0 here, which lets the caller tell an ROI without nodes from the -1 of
  // failed memory.
  if (nodes.empty()) return nullptr;
  if (unique) {
    int count = 0;
    int *u = PLIV_UniqueInt(nodes.data(), static_cast<int>(nodes.size()), &count, 0);
    *N = u != nullptr ? count : -1;
    return u;
  }
  // The caller releases the result with free, and the vector's own storage ends with this
  // function, so the nodes are copied into a malloc block.
  auto *out = static_cast<int *>(std::malloc(sizeof(int) * nodes.size()));
  if (out == nullptr) {
    *N = -1;
    return nullptr;
  }
  std::copy(nodes.begin(), nodes.end(), out);
  *N = static_cast<int>(nodes.size());
  return out;
}

const char *process_working_directory(void) {
  // Static so that the returned pointer outlives the call; the next call overwrites the text. A
  // failed lookup gives an empty string rather than null.
  static std::string dir;
  char *cwd = PLIV_getcwd();
  dir = cwd ? cwd : "";
  std::free(cwd);
  return dir.c_str();
}

// The releasers leave each part as it is.
void axis_left(PLIV_Axis *) {}
void node_marker_left(PLIV_SphereMarker *) {}
void faceset_marker_left(PLIV_FaceSetMarker *) {}
void volpar_left(PLIV_VolPar *) {}
void overlay_left(PLIV_OVERLAYS *) {}
void controller_left(PLIV_SurfaceViewerController *) {}
void object_vector_left(PLIV_DO *, int) {}
void nido_left(PLIV_NIDO *) {}
void draw_masks_left(PLIV_DrawMasks *) {}
void viewer_records_left(const PLIV_SurfaceObject *) {}

// Designated initializers must follow the order in which the members are declared, so a new member
// goes at the same place here as in its struct.
constexpr PLIV_ObjectUpcalls kDefaults = {
    .segment_graph_points = no_graph_dataset,
    .registered_mask = no_registered_mask,
    .axis_ado_variant = no_variant,
    .quadric = {.new_quadric = no_quadric, .delete_quadric = no_quadric_to_delete},
    .gl_state = {.is_enabled = capability_disabled,
                 .enable = capability_not_switched,
                 .disable = capability_not_switched},
    .draw_masks = {.draw_mask_mode = all_nodes, .crosshair = no_crosshair, .object_of_entry = no_entry_object},
    .volume = {.add_saux = no_volume_saux, .adset_to_VE = PLIV_AddDsetVolumeObjectWithoutConversion},
    .cifti = {.add_saux = no_cifti_saux, .find_object = no_sub_domain},
    .tract_network = {.add_saux = no_tract_saux, .default_overlays = no_default_planes},
    .mask_surfaces = {.box = PLIV_mask_box_builder, .ball = PLIV_mask_ball_builder},
    .mask_saux = {.new_controller = no_mask_controller,
                  .free_controller = part_left,
                  .new_pick_result = no_pick_result,
                  .free_pick_result = part_left,
                  .empty_update_list = update_list_left},
    .nodes_in_roi = roi_nodes,
    .working_directory = process_working_directory,
    .add_surface_saux = no_surface_saux,
    .surface_report = PLIV_SurfaceObject_Summary,
    .release = {.axis = axis_left,
                .node_marker = node_marker_left,
                .faceset_marker = faceset_marker_left,
                .volpar = volpar_left,
                .overlay = overlay_left,
                .surface_controller = controller_left,
                .object_vector = object_vector_left,
                .nido = nido_left,
                .draw_masks = draw_masks_left,
                .markup_surface = PLIV_FreeOrnuSurfaceForm,
                .viewer_records = viewer_records_left},
};

// Initialized at compile time, before any dynamic initializer runs, so a module that installs its
// routines during static initialization does not have them overwritten afterwards.
constinit PLIV_ObjectUpcalls record = kDefaults;

}  // namespace

const PLIV_ObjectUpcalls &PLIV_object_upcalls(void) { return record; }
const PLIV_ObjectUpcalls &PLIV_default_object_upcalls(void) { return kDefaults; }
// Replaces the whole record. To change one routine and keep the others in force, start from a copy
// of PLIV_object_upcalls(), since members left null return to the defaults and not to their
// previous values.
void PLIV_install_object_upcalls(const PLIV_ObjectUpcalls &r) { record = ORNU_with_defaults(r, kDefaults); }
