/*
 * Collects the pointer samples of a drawn stroke and turns a finished stroke into a change of a
 * drawn ROI. A stroke is a list owned by the viewer: it is created, filled sample by sample,
 * processed, and then cleared before another can be created. PLIV_ProcessBrushStroke picks the
 * target ROI, maps the samples to surface nodes, builds a path or a fill from them and pushes it
 * on the ROI's action stack. Drawing, painting and the settings for new ROIs go through a table of
 * hooks, whose headless defaults let the same code run without a window.
 */
#include "viewer/input/brush_strokes.h"

#include <cstdlib>

#include "runtime/upcall_defaults.h"
#include "surface/geometry/drawn_roi_lengths.h"
#include "surface/geometry/mesh_shortest_paths.h"
#include "surface/geometry/roi_fill.h"
#include "surface/log/command_lists.h"
#include "surface/log/report.h"
#include "viewer/common_fields.h"
#include "viewer/input/node_strokes.h"
#include "viewer/objects/display_objects.h"
#include "viewer/objects/surface_bound_objects.h"
#include "viewer/rois/roi_actions.h"
#include "viewer/setup/viewer_lookups.h"

namespace {

void draw_no_line(PLIV_SurfaceViewer *, int, int, int, int, int) {}
// The null label goes to PLIV_AllocateDrawnROI as it is when a new ROI is made.
const char *automatic_label(void) { return nullptr; }
float value_zero(void) { return 0.0f; }
// Zero matches neither of the two values that trigger a length report, so no length is reported by
// default.
int no_distance_report(void) { return 0; }
// True stands for success here. False would make PLIV_ProcessBrushStroke report a failed repaint
// after each stroke.
bool nothing_to_paint(PLIV_SurfaceObject *) { return true; }
void nothing_to_refresh(PLIV_SurfaceObject *, const char *) {}

constexpr PLIV_BrushStrokeHooks kHeadlessStrokes = {draw_no_line,       automatic_label,  value_zero,
                                                    no_distance_report, nothing_to_paint, nothing_to_refresh};
// The table starts as a full copy of the defaults, so strokes can be processed before any hooks
// are installed.
PLIV_BrushStrokeHooks g_strokes = kHeadlessStrokes;

const PLIV_BrushStrokeHooks &stroke_hooks() { return g_strokes; }

// The list stores untyped pointers. The cast relies on a viewer's BS list holding samples of this
// type and nothing else.
PLIV_BS_DATUM *bs(const DListElmt *el) { return static_cast<PLIV_BS_DATUM *>(el->data); }

const PLIV_BS_DATUM *first_traced(const DList *BS) {
  // A negative node marks a sample that has no surface node, so the stroke effectively starts at
  // the first sample that has one. A null list is treated like one without such samples.
  for (DListElmt *el = BS ? BS->head : nullptr; el; el = el->next)
    if (bs(el)->SurfNode >= 0) return bs(el);
  return nullptr;
}

const PLIV_ROI_DATUM *roi_datum(const DListElmt *el) {
  return el ? static_cast<const PLIV_ROI_DATUM *>(el->data) : nullptr;
}

PLIV_DrawnROI *window_roi() { return PLIV_draw_roi_window_hooks().current_roi(); }

// Showing an ROI in the draw-ROI window cannot fail (without a window it
// only becomes the current ROI), so no "Failed to initialize DrawWindow."
void show_in_window(PLIV_DrawnROI *ROI) { PLIV_draw_roi_window_hooks().show_roi(ROI); }

// The ROI the stroke goes to: the window's when it is on this surface and
// in creation, else the first in creation on the surface, else a new one
// (not for a join).  Null after a message.
PLIV_DrawnROI *choose_roi(PLIV_SurfaceObject *SO, int action) {
  static const char FuncName[] = "PLIV_ProcessBrushStroke";
  PLIV_DrawnROI *ROI = window_roi();
  // The window's ROI is passed over when it belongs to another surface or has the finished status
  // 1, so a stroke does not change it by accident.
  if (ROI && PLIV_isdROIrelated(ROI, SO) && ROI->DrawStatus != 1) return ROI;
  ROI = PLIV_FetchROI_InCreation(SO, PLIVg_DOv, PLIVg_N_DOv);
  if (ROI) {
    show_in_window(ROI);
    return ROI;
  }
  // A join needs an existing path whose start it can reach. A newly made ROI would have none, so
  // this action stops before the allocation.
  if (action == 3) {
    PLIV_SLP_Err("NO ROI to close.");
    return nullptr;
  }
  const char *label = stroke_hooks().roi_label();
  // The hook gives a float and the cast drops the fraction, so 2.9 becomes 2.
  const int value = static_cast<int>(stroke_hooks().roi_value());
  ROI = PLIV_AllocateDrawnROI(SO->idcode_str, 0, 0, label, value);
  if (ROI == nullptr) {
    PLIV_RegisterMessage(PLIV_message_log(), "Failed to allocate for DrawnROI.", FuncName, MLK_Critical, MLA_PopUp);
    return nullptr;
  }
  if (PLIVg_DOv == nullptr || !PLIV_AddDO(PLIVg_DOv, &PLIVg_N_DOv, ROI, ROIdO_type, PLIV_LOCAL)) {
    // Unregistered, nobody would ever release or show it.
    std::fprintf(stderr, "Error %s: Failed in PLIV_AddDO.\n", FuncName);
    PLIV_freeDrawnROI(ROI);
    return nullptr;
  }
  // A new ROI is returned without being shown. PLIV_ProcessBrushStroke shows it when it is not yet
  // the window's current one.
  return ROI;
}

// The datum of an append: the traced path, joined to the ROI's tail.
// Null after a message; *dump set when the stroke adds nothing.
PLIV_ROI_DATUM *append_datum(PLIV_SurfaceViewer *sv, PLIV_DrawnROI *ROI, bool *dump) {
  static const char FuncName[] = "PLIV_ProcessBrushStroke";
  PLIV_ROI_DATUM *d = PLIV_NodeStrokeToConnectedNodes(sv);
  if (d == nullptr) {
    PLIV_SLP_Crit("Failed in PLIV_NodeStrokeToConnectedNodes.");
    return nullptr;
  }
  // The first path of an ROI has nothing to be joined to and is returned as traced.
  if (ROI->ROIstrokelist->size == 0) return d;
  const PLIV_ROI_DATUM *last = roi_datum(ROI->ROIstrokelist->tail);
  // An empty last path gives -1, which keeps the read of its final node inside the array.
  const int tail = last && last->N_n > 0 ? last->nPath[last->N_n - 1] : -1;
  const PLIV_BS_DATUM *first = first_traced(sv->BS);
  const int first_node = first ? first->SurfNode : -1;
  int traced = 0;
  // Each comparison adds 0 or 1, so this counts the samples that have a node. It tells a
  // single-node stroke from a longer one.
  for (DListElmt *el = sv->BS->head; el; el = el->next) traced += bs(el)->SurfNode >= 0;
  // A stroke that starts on the tail node already continues the path, so no link is needed. With a
  // single traced node it would add nothing new, and dump tells the caller that this is not a
  // failure.
  if (first_node == tail) {
    if (traced == 1) {
      std::fprintf(stderr, "%s: New stroke has one node that is \nidentical to tail node. Dumping element.\n",
                   FuncName);
      PLIV_FreeROIDatum(d);
      *dump = true;
      return nullptr;
    }
    return d;
  }
  // The gap is bridged by a path from the ROI's tail to the stroke. If the ROI ends at node 12 and
  // the stroke starts at 40, the link from 12 to 40 is put in front of the stroke's own path.
  PLIV_ROI_DATUM *link = PLIV_LinkTailNodeToNodeStroke(sv, ROI);
  if (link == nullptr) {
    PLIV_SL_Err("Failed to connect Tail node to Node stroke\n, try again.");
    PLIV_FreeROIDatum(d);
    return nullptr;
  }
  const bool merged = PLIV_PrependToROIdatum(link, d);
  // The link is released whether or not the merge worked, while d survives just on success and
  // then belongs to the caller.
  PLIV_FreeROIDatum(link);
  if (!merged) {
    PLIV_SLP_Crit("Failed to merge ROIs.");
    PLIV_FreeROIDatum(d);
    return nullptr;
  }
  return d;
}

}  // namespace


// The reference is to the live table, so a caller that keeps it sees hooks installed later.
const PLIV_BrushStrokeHooks &PLIV_brush_stroke_hooks(void) { return g_strokes; }

void PLIV_install_brush_strokes(const PLIV_BrushStrokeHooks &hooks) {
  g_strokes = ORNU_with_defaults(hooks, kHeadlessStrokes);
}

bool PLIV_CreateBrushStroke(PLIV_SurfaceViewer *sv) {
  static const char FuncName[] = "PLIV_CreateBrushStroke";
  if (sv == nullptr) return false;
  // Overwriting an existing list would lose its samples, so the earlier stroke has to be cleared
  // with PLIV_ClearBrushStroke first.
  if (sv->BS != nullptr) {
    PLIV_SLP_Crit("Brush Stroke not NULL.");
    return false;
  }
  auto *list = static_cast<DList *>(std::calloc(1, sizeof(DList)));
  if (list == nullptr) {
    PLIV_SLP_Crit("Failed to allocate.");
    return false;
  }
  // Registering the release function lets the list free its samples when it is destroyed.
  dlist_init(list, PLIV_FreeBSDatum);
  sv->BS = list;
  return true;
}

PLIV_BS_DATUM *PLIV_CreateBSDatum(void) {
  static const char FuncName[] = "PLIV_CreateBSDatum";
  auto *d = static_cast<PLIV_BS_DATUM *>(std::calloc(1, sizeof(PLIV_BS_DATUM)));
  if (d == nullptr) {
    PLIV_SLP_Crit("Failed to allocate.");
    return nullptr;
  }
  // Zero is a valid node and triangle index, so the zeroed memory is not enough to mean that
  // nothing was hit.
  d->SurfNode = -1;
  d->SurfTri = -1;
  return d;
}

// Takes an untyped pointer so that it can serve as the list's release function. It matches the
// calloc in PLIV_CreateBSDatum.
void PLIV_FreeBSDatum(void *datum) { std::free(datum); }

bool PLIV_AddToBrushStroke(PLIV_SurfaceViewer *sv, int x, int y, const double NP[3], const double FP[3], int show) {
  if (sv == nullptr || sv->BS == nullptr) return false;
  PLIV_BS_DATUM *d = PLIV_CreateBSDatum();
  if (d == nullptr) return false;
  d->x = static_cast<float>(x);
  d->y = static_cast<float>(y);
  for (int i = 0; i < 3; ++i) {
    d->NearPt[i] = static_cast<float>(NP[i]);
    d->FarPt[i] = static_cast<float>(FP[i]);
  }
  // Adding after the tail keeps the samples in drawing order, which first_traced and the line
  // drawing rely on.
  dlist_ins_next(sv->BS, sv->BS->tail, d);
  if (show) PLIV_DrawBrushStroke(sv, 1);
  return true;
}

void PLIV_DrawBrushStroke(PLIV_SurfaceViewer *sv, int incremental) {
  // A line needs two samples. This check also ensures that the tail has a predecessor in the
  // incremental case.
  if (sv == nullptr || sv->BS == nullptr || sv->BS->size < 2) return;
  auto line = [&](const DListElmt *a) {
    const PLIV_BS_DATUM *p = bs(a), *q = bs(a->next);
    stroke_hooks().draw_window_line(sv, static_cast<int>(p->x), static_cast<int>(p->y), static_cast<int>(q->x),
                             static_cast<int>(q->y), 1);
  };
  // Incremental drawing adds just the newest segment. With samples a, b and c it draws b to c,
  // while a full redraw draws a to b and then b to c.
  if (incremental) {
    line(sv->BS->tail->prev);
    return;
  }
  // The loop stops before the tail because each line reads the following element.
  for (const DListElmt *el = sv->BS->head; el != sv->BS->tail; el = el->next) line(el);
}

void PLIV_ClearBrushStroke(PLIV_SurfaceViewer *sv) {
  if (sv == nullptr || sv->BS == nullptr) return;
  // The result is stored back into the viewer so that it does not keep a pointer to the destroyed
  // list.
  sv->BS = PLIV_EmptyDestroyList(sv->BS);
}

void PLIV_ShowBrushStroke(const PLIV_SurfaceViewer *sv, FILE *out) {
  static const char FuncName[] = "PLIV_ShowBrushStroke";
  if (out == nullptr) out = stderr;
  if (sv == nullptr || sv->BS == nullptr) {
    std::fprintf(out, "%s: NULL sv->BS\n", FuncName);
    return;
  }
  if (sv->BS->size == 0) {
    std::fprintf(out, "%s: Empty sv->BS. (N = 0)\n", FuncName);
    return;
  }
  std::fprintf(out, "%s: Brush stroke has %d elements:\n", FuncName, sv->BS->size);
  int i = 0;
  // The counter advances in the loop header, so an element skipped by continue still keeps its
  // number.
  for (const DListElmt *el = sv->BS->head; el; el = el->next, ++i) {
    const PLIV_BS_DATUM *d = bs(el);
    if (d == nullptr) {
      std::fprintf(out, "%s: Element->data %d is NULL!\n", FuncName, i);
      continue;
    }
    std::fprintf(out, "%d: (%f %f) [%.2f, %.2f, %.2f <--> %.2f, %.2f, %.2f]\t Node  %d, Tri %d\n", i, d->x, d->y,
                 d->NearPt[0], d->NearPt[1], d->NearPt[2], d->FarPt[0], d->FarPt[1], d->FarPt[2], d->SurfNode,
                 d->SurfTri);
  }
  std::fprintf(out, "\n");
}

// A returned ROI does not prove that the stroke was added: several refusals and failures return it
// unchanged. Null means that no ROI could be used, or that the stroke could not be mapped to nodes
// or appended.
PLIV_DrawnROI *PLIV_ProcessBrushStroke(PLIV_SurfaceViewer *sv, int action) {
  static const char FuncName[] = "PLIV_ProcessBrushStroke";
  PLIV_SurfaceObject *SO = sv ? PLIV_SV_Focus_SO(sv) : nullptr;
  if (SO == nullptr) {
    std::fprintf(stderr, "%s: No surface object in focus, nothing to do.\n", FuncName);
    return nullptr;
  }
  if (sv->BS == nullptr) {
    std::fprintf(stderr, "%s: No Brushstroke (BS), nothing to do.\n", FuncName);
    return nullptr;
  }
  if (PLIVg_CF == nullptr || !PLIVg_CF->ROI_DrawMode) {
    std::fprintf(stderr, "%s: Not in ROI mode, nothing to do.\n", FuncName);
    return nullptr;
  }
  PLIV_DrawnROI *ROI = choose_roi(SO, action);
  if (ROI == nullptr) return nullptr;

  // Action 2 leaves the choice to the state of the ROI: an open path (type 0) is extended, and a
  // closed or filled one (type 1 or 2) is filled. For another type the action stays 2 and ends in
  // the default case below.
  if (action == 2) {
    if (ROI->Type == 0)
      action = 1;
    else if (ROI->Type == 1 || ROI->Type == 2)
      action = 4;
  }
  if (action != 2 && action != 4 && ROI->Type == 1) {
    PLIV_SLP_Err("You can only fill a closed path.\nYou cannot append more paths to it.");
    return ROI;
  }
  if (action != 2 && action != 4 && ROI->Type == 2) {
    PLIV_SLP_Err("You cannot add paths to a filled ROI.");
    return ROI;
  }
  if (ROI != window_roi()) show_in_window(ROI);

  // The actions below read the node of each sample, so this mapping has to come before the switch.
  if (!PLIV_BrushStrokeToNodeStroke(sv)) {
    PLIV_RegisterMessage(PLIV_message_log(), "Failed in PLIV_BrushStrokeToNodeStroke.", FuncName, MLK_Error, MLA_PopUp);
    return nullptr;
  }

  PLIV_ROI_DATUM *d = nullptr;
  PLIV_ActionRoutine routine = nullptr;
  switch (action) {
    case 1: {
      bool dump = false;
      d = append_datum(sv, ROI, &dump);
      // A dumped stroke is harmless and returns the ROI, while a real failure returns null.
      if (d == nullptr) return dump ? ROI : nullptr;
      routine = PLIV_AddToTailROIDatum;
      break;
    }
    case 3: {
      const PLIV_ROI_DATUM *first = roi_datum(ROI->ROIstrokelist->head);
      // The path has to end at the first node of the ROI's first path. An ROI without such a node
      // gives -1, and the path search is then skipped.
      const int target = first && first->N_n > 0 ? first->nPath[0] : -1;
      const PLIV_BS_DATUM *start = first_traced(sv->BS);
      d = start && target >= 0 ? PLIV_Surf_Plane_Intersect_ROI(SO, start->SurfNode, target, start->NearPt) : nullptr;
      if (d == nullptr) {
        PLIV_SL_Err("Failed to close path. Repeat new stroke.");
        return ROI;
      }
      // A path may be found that stops short of the start. If the ROI begins at node 7 and the
      // path ends at 9, the path is discarded and the ROI stays open.
      if (d->N_n < 1 || d->nPath[d->N_n - 1] != target) {
        PLIV_SL_Err("Failed to close path. Continue with stroke.");
        PLIV_FreeROIDatum(d);
        return ROI;
      }
      routine = PLIV_AddToTailJunctionROIDatum;
      break;
    }
    case 4: {
      const PLIV_BS_DATUM *start = first_traced(sv->BS);
      // The fill grows from the first sample that has a node.
      const int seed = start ? start->SurfNode : -1;
      int *mask = nullptr;
      // Mode 0 builds the boundary from the drawn ROIs in the object table for this surface, and
      // mode 1 from the chosen ROI alone.
      if (PLIVg_CF->ROIFillMode == 0) {
        mask = PLIV_Build_Mask_AllROI(PLIVg_DOv, PLIVg_N_DOv, SO, nullptr, nullptr);
      } else if (PLIVg_CF->ROIFillMode == 1) {
        // One zeroed entry per node is needed, since the mask is indexed by node.
        mask = static_cast<int *>(std::calloc(static_cast<size_t>(SO->N_Node), sizeof(int)));
        if (mask == nullptr) {
          PLIV_SLP_Crit("Failed to allocate");
          return ROI;
        }
        PLIV_Build_Mask_DrawnROI(ROI, mask, SO->N_Node);
      } else {
        PLIV_SLP_Err("No such mode.");
        return ROI;
      }
      d = seed >= 0 && mask != nullptr ? PLIV_FillToMask(SO, mask, seed) : nullptr;
      // The mask is released here for both modes, whether or not the fill succeeded.
      std::free(mask);
      if (d == nullptr) {
        PLIV_SLP_Err("Failed to fill area:\nPerhaps seed on edge\nor nothing to fill.");
        return ROI;
      }
      routine = PLIV_AddFillROIDatum;
      break;
    }
    default:
      // An ROI of a type outside 0..2: nothing to push; the ROI's planes
      // are still repainted.
      std::fprintf(stderr, "Error %s: Why are you doing this to me ?.\n", FuncName);
      break;
  }

  // A null routine means that no datum was built, so this test also protects the use of d below.
  if (routine == nullptr) {
    std::fprintf(stderr, "Error %s: Why are you doing this to me ??.\n", FuncName);
  } else {
    d->action = action;
    PLIV_ROI_ACTION_DATA *ad = PLIV_NewROIActionData(d, ROI);
    DListElmt *pos = ad ? PLIV_PushActionStack(ROI->ActionStack, ROI->StackPos, routine, ad, PLIV_DestroyROIActionData)
                        : nullptr;
    if (pos == nullptr) {
      std::fprintf(stderr, "Error %s: Failed in PLIV_PushActionStack.\n", FuncName);
      // Once the action data exists, releasing it is the way to clean up. Before that, d is still
      // held here and is freed directly.
      if (ad)
        PLIV_DestroyROIActionData(ad);
      else
        PLIV_FreeROIDatum(d);
      return ROI;
    }
    // The stack position moves after a successful push, so a failed one leaves the ROI's position
    // as it was.
    ROI->StackPos = pos;
    const int what_dist = stroke_hooks().what_dist();
    // Lengths are reported for paths, not for fills. An appended datum includes the link from the
    // old tail, so that stretch belongs to the datum being measured.
    if ((action == 1 || action == 3) && (what_dist == 2 || what_dist == 3))
      PLIV_ReportDrawnROIDatumLength(SO, d, nullptr, what_dist);
  }

  if (!stroke_hooks().paint_roi_planes(SO)) {
    PLIV_SLP_Err("Failed in PLIV_Paint_SO_ROIplanes_w.");
    return ROI;
  }
  // After a fill the ROI's own colour plane is refreshed as well, following the repaint of the
  // surface's ROI planes.
  if (action == 4) stroke_hooks().refresh_roi_plane(SO, ROI->ColPlaneName);
  return ROI;
}
