/*
 * Reads a drawn-ROI file, hands its ROIs to the common object registry, then brings the draw-ROI
 * window, the colour planes and the viewers up to date. The suffix of the name picks the reader,
 * and the registry takes ownership of each ROI it accepts. The reader calls back into this code
 * for duplicates, deletion, adoption and action replay, so PLIV_install_drawn_roi_open_hooks has
 * to run before those services are available to it. The viewer of the current read is passed to
 * the adoption callback through a file-level pointer, which makes reading neither reentrant nor
 * fit for several threads.
 */
#include "viewer/rois/drawn_roi_opening.h"

#include <cstdio>
#include <cstdlib>

#include "runtime/file_extensions.h"
#include "runtime/upcall_defaults.h"
#include "surface/colour/overlay_planes.h"
#include "surface/datasets/object_type_names.h"
#include "surface/formats/drawn_roi_files.h"
#include "surface/formats/format_upcalls.h"
#include "surface/log/command_lists.h"
#include "surface/log/engine_command_codes.h"
#include "surface/log/plain_report.h"
#include "surface/log/report.h"
#include "viewer/colour/colour_plane_controls.h"
#include "viewer/common_fields.h"
#include "viewer/engine/engine.h"
#include "viewer/objects/display_objects.h"
#include "viewer/objects/domain_parents.h"
#include "viewer/objects/object_lookups.h"
#include "viewer/objects/surface_bound_objects.h"
#include "viewer/rois/roi_actions.h"
#include "viewer/setup/viewer_lookups.h"

namespace {

// Returns true because false would make PLIV_OpenDrawnROI report an error and stop before its
// redraw request.
bool no_planes_painted(PLIV_SurfaceObject *, PLIV_DO *, int) { return true; }
constexpr PLIV_DrawnROIOpeningHooks kHeadless = {.paint_roi_planes = no_planes_painted};
PLIV_DrawnROIOpeningHooks g_hooks = kHeadless;

// The viewer a display read is made for (adoption looks at its focus).
PLIV_SurfaceViewer *g_reading_viewer = nullptr;

// The result is still null when no viewer exists, so callers must test it.
PLIV_SurfaceViewer *viewer_or_first(PLIV_SurfaceViewer *sv) {
  if (sv != nullptr) return sv;
  return PLIVg_SVv != nullptr && PLIVg_N_SVv > 0 ? &PLIVg_SVv[0] : nullptr;
}

bool is_registered(const char *idcode) {
  return idcode != nullptr && PLIV_whichDO(idcode, PLIVg_DOv, PLIVg_N_DOv) >= 0;
}

bool delete_registered_roi(const char *idcode) {
  const int at = idcode ? PLIV_whichDO(idcode, PLIVg_DOv, PLIVg_N_DOv) : -1;
  // The type is checked before the cast: an identifier that belongs to a surface or another object
  // is refused, not deleted.
  if (at < 0 || PLIVg_DOv[at].ObjectType != ROIdO_type) return false;
  return PLIV_DeleteROI(static_cast<PLIV_DrawnROI *>(PLIVg_DOv[at].OP));
}

// The surface library's reader takes no viewer: the one a read is made for
// reaches it through this hook.  A read made for no viewer adopts in the
// viewer where the pointer was last seen when there are two or more, else
// in the first.
PLIV_SurfaceViewer *reading_viewer() {
  if (g_reading_viewer != nullptr) return g_reading_viewer;
  const int last = PLIVg_CF != nullptr ? PLIVg_CF->PointerLastInViewer : -1;
  // With two viewers and the pointer last seen in viewer 1, the second viewer is chosen. An index
  // of -1, or one past the viewers now present, falls through to the first.
  if (PLIVg_SVv != nullptr && PLIVg_N_SVv >= 2 && last >= 0 && last < PLIVg_N_SVv) return &PLIVg_SVv[last];
  return viewer_or_first(nullptr);
}

const char *adoptive_parent_for_reading(int side) { return PLIV_ROI_AdoptiveParent(reading_viewer(), side); }

// Turns a negative "not found" index into null, so a lookup result can be passed in directly. The
// entry at i must be a surface, as its type is not checked.
const char *idcode_at(int i) {
  return i >= 0 ? static_cast<const PLIV_SurfaceObject *>(PLIVg_DOv[i].OP)->idcode_str : nullptr;
}

// The local domain parent of SO, looked up in the registry.
const char *local_domain_parent_of(const PLIV_SurfaceObject *SO) {
  if (SO == nullptr || SO->LocalDomainParentID == nullptr) return nullptr;
  const int at = PLIV_findSO_inDOv(SO->LocalDomainParentID, PLIVg_DOv, PLIVg_N_DOv);
  return idcode_at(at);
}

PLIV_DrawnROI *first_registered_roi() {
  for (int k = 0; PLIVg_DOv != nullptr && k < PLIVg_N_DOv; ++k)
    if (PLIVg_DOv[k].ObjectType == ROIdO_type) return static_cast<PLIV_DrawnROI *>(PLIVg_DOv[k].OP);
  return nullptr;
}

// Reads the file's ROIs for display; null (after a message) on failure.
PLIV_DrawnROI **read_rois(const char *filename, PLIV_SurfaceViewer *sv, int *N_ROI) {
  static const char FuncName[] = {"PLIV_OpenDrawnROI"};
  *N_ROI = 0;
  if (PLIV_isExtension(filename, ".zarl.roi")) {
    // Set only for the duration of the call. If it were left in place, a later read made for no
    // viewer would adopt by this viewer's focus.
    g_reading_viewer = sv;
    PLIV_DrawnROI **rois = PLIV_OpenDrawnROI_ZARL(filename, N_ROI, true, PLIVg_DOv, PLIVg_N_DOv);
    g_reading_viewer = nullptr;
    if (rois == nullptr) PLIV_SLP_Err("Failed to read ZARL ROI.");
    return rois;
  }
  if (!PLIV_isExtension(filename, ".1D.roi")) {
    PLIV_SLP_Err("Failed to recognize\nROI type from filename.");
    return nullptr;
  }
  PLIV_SLP_Warn("Assuming parent surface.");
  // A 1D read takes its parent from the focus surface, so without a viewer or a focus nothing can
  // be loaded.
  const PLIV_SurfaceObject *parent = sv ? PLIV_SV_Focus_SO(sv) : nullptr;
  if (parent == nullptr) {
    PLIV_SLP_Err("Have no surface in focus. Can't load ROI\nSelect a surface and try again.");
    return nullptr;
  }
  // A surface counts as a patch when it uses fewer nodes than it holds, say 800 of 1000, or when
  // it has a node mask. Its ROIs then go to the domain parent; if that parent is not registered,
  // the patch itself is kept.
  if (parent->N_patchNode < parent->N_Node || parent->patchNodeMask != nullptr) {
    PLR_Note("Assigning ROI to domain parent");
    const int at =
        parent->LocalDomainParentID ? PLIV_findSO_inDOv(parent->LocalDomainParentID, PLIVg_DOv, PLIVg_N_DOv) : -1;
    if (at >= 0)
      parent = static_cast<const PLIV_SurfaceObject *>(PLIVg_DOv[at].OP);
    else
      PLR_Note("Failed to find LDP, sticking with initial surf");
  }
  PLIV_DrawnROI **rois = PLIV_OpenDrawnROI_1D(filename, parent->idcode_str, N_ROI, true, PLIVg_DOv, PLIVg_N_DOv);
  if (rois == nullptr) PLIV_SLP_Err("Failed to read 1D ROI file %s.", filename);
  return rois;
}

}  // namespace

// Each step returns at the first identifier found. For side 0 or -1 the search by side is skipped.
// A focus surface on the wrong side is passed over at first but is tried again before the largest
// parent of any side, so a side that has no surface still finds a parent.
const char *PLIV_ROI_AdoptiveParent(PLIV_SurfaceViewer *sv, int side) {
  sv = viewer_or_first(sv);
  const PLIV_SurfaceObject *focus = sv ? PLIV_SV_Focus_SO(sv) : nullptr;
  if (focus != nullptr && PLIV_SO_isSide(focus, side))
    if (const char *id = local_domain_parent_of(focus)) return id;
  if (side >= PLIV_LR && side <= PLIV_RIGHT)
    if (const char *id = idcode_at(PLIV_BiggestLocalDomainParent_Side(PLIVg_DOv, PLIVg_N_DOv, side))) return id;
  if (const char *id = local_domain_parent_of(focus)) return id;
  return idcode_at(PLIV_BiggestLocalDomainParent(PLIVg_DOv, PLIVg_N_DOv));
}

void PLIV_install_drawn_roi_opening_hooks(const PLIV_DrawnROIOpeningHooks &hooks) {
  g_hooks = ORNU_with_defaults(hooks, kHeadless);
}
const PLIV_DrawnROIOpeningHooks &PLIV_drawn_roi_opening_hooks(void) { return g_hooks; }

void PLIV_OpenDrawnROI(const char *filename, PLIV_SurfaceViewer *sv) {
  static const char FuncName[] = {"PLIV_OpenDrawnROI"};
  if (filename == nullptr) {
    PLIV_SLP_Err("No file name.");
    return;
  }
  sv = viewer_or_first(sv);
  int N_ROI = 0;
  PLIV_DrawnROI **rois = read_rois(filename, sv, &N_ROI);
  if (rois == nullptr) return;
  for (int i = 0; i < N_ROI; ++i) {
    // A failed registration affects only that ROI, which is freed here because nothing else owns
    // it; the loop goes on with the rest.
    if (!PLIV_AddDO(PLIVg_DOv, &PLIVg_N_DOv, rois[i], ROIdO_type, PLIV_LOCAL)) {
      std::fprintf(stderr, "Error %s: Failed in PLIV_AddDO.\n", FuncName);
      (void)PLIV_freeDrawnROI(rois[i]);  // the registry did not take it
    }
  }
  // Only the array goes; the ROIs in it now belong to the registry.
  std::free(rois);

  const PLIV_DrawROIWindowHooks &win = PLIV_draw_roi_window_hooks();
  PLIV_DrawnROI *current = win.current_roi();
  // This must come after registration, so that a window without a current ROI can get one that was
  // just loaded. A current ROI that already exists stays selected, and its parent is the one
  // repainted, even if the file's ROIs lie on another surface.
  if (current == nullptr) current = first_registered_roi();
  win.show_roi(current);
  if (current != nullptr && current->Parent_idcode_str != nullptr) {
    const int at = PLIV_findSO_inDOv(current->Parent_idcode_str, PLIVg_DOv, PLIVg_N_DOv);
    auto *SO = at >= 0 ? static_cast<PLIV_SurfaceObject *>(PLIVg_DOv[at].OP) : nullptr;
    if (SO != nullptr) {
      if (!g_hooks.paint_roi_planes(SO, PLIVg_DOv, PLIVg_N_DOv)) {
        PLIV_SLP_Err("Failed in PLIV_Paint_SO_ROIplanes_w.");
        return;
      }
      int ind = -1;
      // The plane is looked up after painting, and the colour plane window is set up only when the
      // ROI names a plane that the surface has.
      PLIV_OVERLAYS *plane =
          current->ColPlaneName ? PLIV_Fetch_OverlayPointer(SO, current->ColPlaneName, &ind) : nullptr;
      if (plane) PLIV_colour_plane_controls().init_colour_plane_window(SO, plane);
    }
  }

  DList *list = PLIV_CreateList();
  EngineData *ed = list ? PLIV_InitializeEngineListData(SE_Redisplay_AllVisible) : nullptr;
  // The command data passes to the list only when registration succeeds, so it is freed here
  // otherwise.
  if (ed == nullptr || PLIV_RegisterEngineListCommand(list, ed, SEF_Empty, nullptr, SES_Pliv, sv, false, SEI_AtTail,
                                                      nullptr) == nullptr) {
    std::fprintf(stderr, "Error %s: Failed to register command.\n", FuncName);
    if (ed) PLIV_FreeEngineListData(ed);
  }
  if (!PLIV_Engine(&list)) PLIV_SLP_Err("Failed to redisplay.");
}

namespace {

// A stroke of a loaded ROI pushed on its action stack by its drawing action.
int replay_roi_action(PLIV_DrawnROI *roi, PLIV_ROI_DATUM *datum, PLIV_DO *, int) {
  // A null datum stands for the end of the drawing and is pushed as the finishing action, with no
  // stroke attached.
  PLIV_ActionRoutine routine = PLIV_FinishedROI;
  if (datum != nullptr) {
    // Codes 0 and 1 append to the tail, 3 appends a junction and 4 a fill. Any other code, 2
    // included, is refused before anything is allocated or pushed.
    const int a = datum->action;
    // Action 0 replays as appended: node-list ROIs (every 1-D ROI file) store it; dropping it loses their nodes.
    if (a != 0 && a != 1 && a != 3 && a != 4) return PLIV_ROI_REPLAY_UNKNOWN_ACTION;
    routine = a <= 1 ? PLIV_AddToTailROIDatum : a == 3 ? PLIV_AddToTailJunctionROIDatum : PLIV_AddFillROIDatum;
  }
  PLIV_ROI_ACTION_DATA *ad = PLIV_NewROIActionData(datum, roi);
  if (ad == nullptr) return PLIV_ROI_REPLAY_PUSH_FAILED;
  DListElmt *pos = PLIV_PushActionStack(roi->ActionStack, roi->StackPos, routine, ad, PLIV_DestroyROIActionData);
  if (pos == nullptr) {
    ad->ROId = nullptr;  // the datum stays the caller's
    PLIV_DestroyROIActionData(ad);
    return PLIV_ROI_REPLAY_PUSH_FAILED;
  }
  // The position has to advance with each push, because the next replayed stroke is pushed
  // relative to it.
  roi->StackPos = pos;
  return PLIV_ROI_REPLAY_DONE;
}

}  // namespace

void PLIV_install_drawn_roi_open_hooks(void) {
  // Starts from the record in force and changes four entries, so upcalls installed by others
  // survive.
  PLIV_FormatUpcalls u = PLIV_format_upcalls();
  u.drawn_roi_display.is_registered = is_registered;
  u.drawn_roi_display.delete_roi = delete_registered_roi;
  u.drawn_roi_display.adoptive_parent = adoptive_parent_for_reading;
  u.drawn_roi_display.replay_action = replay_roi_action;
  PLIV_install_format_upcalls(u);
}
