/*
 * Holds the record of routines through which the colour planes reach the viewer, together with the
 * defaults used when there is none. The small functions below fill kDefaults, and the record in
 * force starts as a copy of it. Callers read the record through PLIV_colour_upcalls at the time of
 * the call, and PLIV_install_colour_upcalls replaces it as a whole. The defaults report "nothing
 * there" or do nothing, so colour code can call any member without testing for a viewer.
 */
#include "surface/colour/colour_upcalls.h"

#include "runtime/upcall_defaults.h"
#include "surface/colour/interactive_colouring.h"
#include "surface/colour/plane_contour_rois.h"
#include "surface/datasets/object_type_names.h"
#include "surface/objects/tract_objects.h"
#include "surface/tracts/tract_records.h"

namespace {

// What a run without a viewer does.
bool takes_no_planes(void *, PLIV_OVERLAYS *) { return false; }
void plane_not_shared(void *, PLIV_OVERLAYS *, void *, int) {}
void no_plane_visited(void (*)(PLIV_OVERLAYS *, void *), void *) {}
int original_mixing(void) { return 0; }
void *no_owner(const char *, int *) { return nullptr; }
PLIV_OVERLAYS **no_object_planes(void *, int *N_Overlays) {
  // The count is cleared along with the null result, so a caller looping up to it does no work.
  if (N_Overlays != nullptr) *N_Overlays = 0;
  return nullptr;
}
PLIV_SurfaceObject *no_registered_surface(int) { return nullptr; }
bool chain_not_applied(PLIV_SurfaceObject *, const char *, int, int) { return false; }
void no_view_to_tell(PLIV_SurfaceObject *) {}

int font_9(const char *) { return 2; }
int edge_through(const char *) { return 1; }
int network_max_point(void *ado, int) {
  // Reads the kind through the object's first int, so ado must point to a displayable object whose
  // structure begins with its type code. The cast to a tract object is made only after this test.
  if (ado == nullptr || *static_cast<const int *>(ado) != TRACT_type) return -1;
  VANDREL_NETWORK *net = static_cast<PLIV_TractDO *>(ado)->net;
  // Indices start at 0, so a network of 100 points gives 99. An empty network gives -1, the same
  // answer as no network.
  return net != nullptr ? Network_N_points(net, false) - 1 : -1;
}

const char *label_or_kind(const void *ado) {
  if (ado == nullptr) return "";
  const int kind = *static_cast<const int *>(ado);
  const auto *SO = static_cast<const PLIV_SurfaceObject *>(ado);
  // SO->Label is read only once the kind is known to be a surface, since other kinds do not have
  // that layout. A surface without a label falls back to the name of its kind.
  return kind == SO_type && SO->Label ? SO->Label : PLIV_ObjectTypeCode2ObjectTypeName(kind);
}

float unit_thickness(const void *) { return 1.0f; }
// The two end points are left unwritten, so a caller must check the result before using them.
bool no_selection_segment(const void *, double[3], double[3]) { return false; }
void no_line_strip(const float[4], float, const float *, int) {}
void no_threshold_scale(PLIV_SurfaceObject *, float) {}

PLIV_OVERLAYS *no_current_plane(PLIV_SurfaceObject *) { return nullptr; }
void no_controller_plane(PLIV_SurfaceObject *, PLIV_OVERLAYS *) {}
// True here means success with nothing to do, so loading a dataset does not fail for want of a
// display. no_controller_to_open follows the same rule.
bool nothing_to_redisplay(void *, PLIV_OVERLAYS *) { return true; }
PLIV_SurfaceObject *no_contralateral_surface(PLIV_SurfaceObject *) { return nullptr; }
char *no_contralateral_file(const char *) { return nullptr; }
bool no_controller_to_open(PLIV_SurfaceObject *) { return true; }
void no_outline_toggles(PLIV_SurfaceObject *) {}
void no_drawing_context_to_switch() {}

bool no_controller(void *) { return false; }
int no_selected_datum(void *) { return -1; }
const char *no_idcode(void *) { return nullptr; }
void *no_callback(int, int *, int *, NI_group **) { return nullptr; }
bool not_parent(void *, const char *) { return false; }
bool not_pending(void *, int) { return false; }

// Designated initialisers must follow the declaration order of PLIV_ColourUpcalls and its nested
// hook structures. A new member needs an entry here too, as this table supplies the replacement
// for null members.
constexpr PLIV_ColourUpcalls kDefaults = {
    .append_object_overlay = takes_no_planes,
    .share_surface_overlay = plane_not_shared,
    .overlay_visit = no_plane_visited,
    .colour_mix_mode = original_mixing,
    .find_colour_map = PLIV_find_colour_map_in_database,
    .find_object = no_owner,
    .object_overlays = no_object_planes,
    .registered_surface = no_registered_surface,
    .apply_visx = chain_not_applied,
    .new_geometry = no_view_to_tell,
    .columns_to_drawn_rois = PLIV_ColumnsToContourROIs,
    .font_menu_item = font_9,
    .through_menu_item = edge_through,
    .max_datum_index_lev = network_max_point,
    .object_label = label_or_kind,
    .outline = {.contour_thickness = unit_thickness,
                .selection_segment = no_selection_segment,
                .line_strip = no_line_strip,
                .set_threshold_scale = no_threshold_scale},
    .dset_load = {.current_plane = no_current_plane,
                  .set_current_plane = no_controller_plane,
                  .redisplay = nothing_to_redisplay,
                  .contralateral_surface = no_contralateral_surface,
                  .contralateral_file = no_contralateral_file,
                  .open_controller = no_controller_to_open,
                  .set_redisplay_flag = no_drawing_context_to_switch,
                  .reset_outline_toggles = no_outline_toggles,
                  .load_graph_dset = PLIV_LoadGraphDsetWithoutViewer},
    .selection_callbacks = {.has_controller = no_controller,
                            .selected_datum = no_selected_datum,
                            .idcode = no_idcode,
                            .callback = no_callback,
                            .is_parent = not_parent,
                            .set_pending = not_pending},
};

// constinit makes this a compile-time initialisation, so code running in another file's static
// initialisers already finds the defaults in place.
constinit PLIV_ColourUpcalls record = kDefaults;

}  // namespace

// The reference is to the live record, so a caller wanting to restore it later has to keep a copy
// rather than the reference.
const PLIV_ColourUpcalls &PLIV_colour_upcalls(void) { return record; }
const PLIV_ColourUpcalls &PLIV_default_colour_upcalls(void) { return kDefaults; }
// The whole record is overwritten, so a member left null returns to its default even if a routine
// had been installed there. To change one member, start from a copy of PLIV_colour_upcalls().
void PLIV_install_colour_upcalls(const PLIV_ColourUpcalls &r) { record = ORNU_with_defaults(r, kDefaults); }
