/*
 * Decides which objects hang on a surface, builds lists and node masks of the drawn ROIs, and
 * deletes them. Every tie rests on id code strings: segment and sphere objects and NIDOs must name
 * the surface's own code, while an ROI's parent is first looked up in PLIVg_DOv and must then be
 * level 1 kin of the surface asked about. The mask builder and the search for an ROI still being
 * drawn filter the vector with that ROI test. Deletion uses the sorted ROI list to choose a
 * successor and reaches the draw-ROI window through one global table of hooks, which starts out
 * headless.
 */
#include "viewer/objects/surface_bound_objects.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "markup/ni_element.h"
#include "runtime/pliv_env.h"
#include "runtime/upcall_defaults.h"
#include "surface/datasets/object_type_names.h"
#include "surface/formats/surface_file_types.h"
#include "surface/log/plain_report.h"
#include "surface/log/report.h"
#include "surface/mesh/word_tests.h"
#include "surface/objects/segment_objects.h"
#include "surface/objects/sphere_point_objects.h"
#include "surface/objects/surface_file_codes.h"
#include "viewer/objects/abstract_objects.h"
#include "viewer/objects/object_lookups.h"
#include "viewer/objects/surface_relations.h"

// Compares codes for equality, so kin of the parent surface don't count, unlike in the ROI tests.
// The type has to be read first because segment and sphere kinds keep the parent code in different
// structs, and the cast follows from it.
bool PLIV_isNBDOrelated(const void *ado, const PLIV_SurfaceObject *SO) {
  if (ado == nullptr || SO == nullptr || SO->idcode_str == nullptr) return false;
  const char *parent = nullptr;
  switch (PLIV_ADO_type(ado)) {
    case LS_type:
    case NBLS_type:
    case OLS_type:
    case NBOLS_type:
    case NBV_type:
    case ONBV_type:
    case DIR_type:
    case ONDIR_type:
      parent = static_cast<const PLIV_SegmentDO *>(ado)->Parent_idcode_str;
      break;
    case SP_type:
    case NBSP_type:
    case PNT_type:
      parent = static_cast<const PLIV_SphereDO *>(ado)->Parent_idcode_str;
      break;
    default:
      return false;
  }
  return parent != nullptr && std::strcmp(parent, SO->idcode_str) == 0;
}

// Looks at the first letter alone and is case-sensitive: "surface" and "s" pass, "Surface" and an
// empty attribute don't.
bool PLIV_isNIDO_SurfBased(const PLIV_NIDO *nido) {
  if (nido == nullptr || nido->ngr == nullptr) return false;
  const char *bond = NI_get_attribute(nido->ngr, "bond");
  return bond != nullptr && bond[0] == 's';
}

bool PLIV_isNIDOrelated(const PLIV_NIDO *nido, const PLIV_SurfaceObject *SO) {
  if (nido == nullptr || nido->ngr == nullptr || SO == nullptr || SO->idcode_str == nullptr) return false;
  const char *p = NI_get_attribute(nido->ngr, "Parent_idcode_str");
  return p != nullptr && std::strcmp(p, SO->idcode_str) == 0;
}

// Judges by file name, not by label. The inner test runs first, so a name containing both words
// gives -1. For a supported type, "lh.smoothwm.asc" gives -1, "lh.pial.asc" 1 and
// "lh.inflated.asc" 0.
int PLIV_isTypicalSOforVolSurf(const PLIV_SurfaceObject *SO) {
  if (SO == nullptr) return 0;
  const PLIV_SurfaceFileType *t = PLIV_surface_file_type(SO->FileType);
  if (t == nullptr || !t->typical_for_vol_surf) return 0;
  const char *fn = SO->Name.FileName;
  if (fn == nullptr) return 0;
  if (PLIV_iswordin(fn, "smoothwm")) return -1;
  if (PLIV_iswordin(fn, "pial")) return 1;
  return 0;
}

bool PLIV_ExcludeFromSendToOrnu(const PLIV_SurfaceObject *SO) {
  if (SO == nullptr || SO->State == nullptr) return false;
  return PLIV_EnvEquals("PLIV_DoNotSendStates", SO->State, 1, " ,;") != 0;
}

namespace {

// Returns one of its arguments without copying, so the result lives no longer than the string
// passed in.
const char *text_or(const char *s, const char *dflt) { return s != nullptr ? s : dflt; }

}  // namespace

// Sorts by insertion in a local vector and then copies into C arrays. The texts are new copies,
// but Objects holds the vector's own ROI pointers, which become stale once an ROI is deleted. An
// ROI "V1" on a surface "lh.pial" reads "V1:lh.pial" when sorted by label and "lh.pial:V1"
// otherwise.
PLIV_ASSEMBLE_LIST_STRUCT *PLIV_AssembleAllROIList(const PLIV_DO *dov, int N_dov, int sort_by_label) {
  struct Item {
    std::string text;
    void *roi;
  };
  std::vector<Item> items;
  for (int i = 0; dov != nullptr && i < N_dov; ++i) {
    if (dov[i].ObjectType != ROIdO_type || dov[i].OP == nullptr) continue;
    auto *roi = static_cast<PLIV_DrawnROI *>(dov[i].OP);
    const std::string name = text_or(roi->Label, "NULL");
    std::string parent = "NULL";
    if (roi->Parent_idcode_str != nullptr) {
      const auto *SO = static_cast<const PLIV_SurfaceObject *>(PLIV_findSOp_inDOv(roi->Parent_idcode_str, dov, N_dov));
      parent = SO == nullptr ? "Unknown" : text_or(SO->Label, "Empty");
    }
    Item it{sort_by_label ? name + ":" + parent : parent + ":" + name, roi};
    // before the first entry it is less than or equal to: equal texts keep
    // the newest first
    auto at = items.begin();
    while (at != items.end() && std::strcmp(it.text.c_str(), at->text.c_str()) > 0) ++at;
    items.insert(at, std::move(it));
  }
  PLIV_ASSEMBLE_LIST_STRUCT *str = PLIV_CreateAssembleListStruct();
  if (str == nullptr) return nullptr;
  str->N_Entries = 0;
  // No arrays are allocated for an empty list, so callers must go by N_Entries before they touch
  // Entries or Objects.
  if (items.empty()) return str;
  str->Entries = static_cast<char **>(std::calloc(items.size(), sizeof(char *)));
  str->Objects = static_cast<void **>(std::calloc(items.size(), sizeof(void *)));
  if (str->Entries == nullptr || str->Objects == nullptr) return PLIV_FreeAssembleListStruct(str);
  for (size_t i = 0; i < items.size(); ++i) {
    str->Entries[i] = ::strdup(items[i].text.c_str());
    str->Objects[i] = items[i].roi;
    // The count grows along with the slots, so a failed strdup hands over a list that counts the
    // texts already copied, plus a last slot that is null.
    str->N_Entries = int(i + 1);
    if (str->Entries[i] == nullptr) return PLIV_FreeAssembleListStruct(str);
  }
  return str;
}

// DrawStatus is tested before kinship so that finished ROIs don't trigger the errors the relation
// test logs. The scan runs over dov, yet the parent is looked up in PLIVg_DOv, so an ROI whose
// surface is only in dov is not found.
PLIV_DrawnROI *PLIV_FetchROI_InCreation(const PLIV_SurfaceObject *SO, const PLIV_DO *dov, int N_dov) {
  for (int i = 0; dov != nullptr && i < N_dov; ++i) {
    if (dov[i].ObjectType != ROIdO_type || dov[i].OP == nullptr) continue;
    auto *roi = static_cast<PLIV_DrawnROI *>(dov[i].OP);
    if (roi->DrawStatus == 0 && PLIV_isdROIrelated(roi, SO)) return roi;
  }
  return nullptr;
}

namespace {

// The surface of PLIVg_DOv with the ROI's parent code, or null after the
// logged error of the calling routine.
const PLIV_SurfaceObject *roi_parent(const char *parent_idcode, const char *FuncName) {
  const void *SO = parent_idcode != nullptr ? PLIV_findSOp_inDOv(parent_idcode, PLIVg_DOv, PLIVg_N_DOv) : nullptr;
  if (SO == nullptr) PLIV_SL_Err("Could not find surface of ROI->Parent_idcode_str");
  return static_cast<const PLIV_SurfaceObject *>(SO);
}

}  // namespace

// The object's type is checked before the cast to a surface. Level 1 also demands equal sides, so
// an ROI drawn on a left surface is not related to a right one even when both share a domain
// parent.
bool PLIV_isdROIrelated(const PLIV_DrawnROI *ROI, const void *ado) {
  static const char FuncName[] = {"PLIV_isdROIrelated"};
  if (ROI == nullptr || ado == nullptr) {
    PLR_Err("NULL input");
    return false;
  }
  const int kind = PLIV_ADO_type(ado);
  if (kind != SO_type) {
    PLR_Err("Not ready for %s\n", PLIV_ObjectTypeCode2ObjectTypeName(kind));
    return false;
  }
  const PLIV_SurfaceObject *parent = roi_parent(ROI->Parent_idcode_str, FuncName);
  if (parent == nullptr) return false;
  return PLIV_isRelated_SO(static_cast<const PLIV_SurfaceObject *>(ado), parent, 1);
}

// Missing arguments give a silent false here, whereas the drawn ROI test logs them; a parent that
// can't be found is logged by both.
bool PLIV_isROIrelated(const PLIV_ROI *ROI, const PLIV_SurfaceObject *SO) {
  static const char FuncName[] = {"PLIV_isROIrelated"};
  if (ROI == nullptr || SO == nullptr) return false;
  const PLIV_SurfaceObject *parent = roi_parent(ROI->Parent_idcode_str, FuncName);
  if (parent == nullptr) return false;
  return PLIV_isRelated_SO(SO, parent, 1);
}

// Counts visits, not distinct nodes. One stroke with path 4, 5, 4 on a zeroed mask of 6 leaves
// mask[4] at 2 and mask[5] at 1 and returns 3; with N_Node 5, node 5 is skipped, a warning names
// the range 0..4, and the result is 2.
int PLIV_Build_Mask_DrawnROI(const PLIV_DrawnROI *D_ROI, int *mask, int N_Node) {
  static const char FuncName[] = {"PLIV_Build_Mask_DrawnROI"};
  // Checked ahead of the ROI, so a null mask gives -1 even without an ROI. This is the one
  // negative result, which PLIV_Build_Mask_AllROI takes as failure; an ROI without strokes gives
  // 0.
  if (mask == nullptr) {
    PLR_Err("Mask is NULL");
    return -1;
  }
  if (D_ROI == nullptr || D_ROI->ROIstrokelist == nullptr) return 0;
  int added = 0, skipped = 0;
  for (DListElmt *el = D_ROI->ROIstrokelist->head; el != nullptr; el = el->next) {
    const auto *d = static_cast<const PLIV_ROI_DATUM *>(el->data);
    if (d == nullptr || d->nPath == nullptr) continue;
    for (int k = 0; k < d->N_n; ++k) {
      const int n = d->nPath[k];
      // node indices come from drawing or from ROI files: never write
      // outside the mask
      if (n < 0 || n >= N_Node) {
        ++skipped;
        continue;
      }
      ++mask[n];
      ++added;
    }
  }
  if (skipped > 0)
    PLR_Warn("ROI %s has %d node index(es) outside 0..%d; they were skipped", text_or(D_ROI->Label, "NULL"), skipped,
             N_Node - 1);
  return added;
}

int *PLIV_Build_Mask_AllROI(const PLIV_DO *dov, int N_dov, const PLIV_SurfaceObject *SO, int *mask, int *N_added) {
  static const char FuncName[] = {"PLIV_Build_Mask_AllROI"};
  // Set before any check, so each early return leaves the failure value; the true total is written
  // only at the end.
  if (N_added != nullptr) *N_added = -1;
  if (SO == nullptr) {
    PLR_Err("NULL input");
    return nullptr;
  }
  // Stays null when the caller supplied the mask, and so records whether this routine owns the
  // array.
  int *made = nullptr;
  if (mask == nullptr) {
    // A surface with no nodes takes the same path as a failed allocation.
    made = mask = SO->N_Node > 0 ? static_cast<int *>(std::calloc(SO->N_Node, sizeof(int))) : nullptr;
    if (mask == nullptr) {
      PLR_Err("Failed to allocate for Mask.");
      return nullptr;
    }
  }
  int total = 0;
  for (int i = 0; dov != nullptr && i < N_dov; ++i) {
    if (dov[i].OP == nullptr) continue;
    if (dov[i].ObjectType == ROIO_type) {
      if (PLIV_isROIrelated(static_cast<const PLIV_ROI *>(dov[i].OP), SO)) PLR_Err("Not dealing with regular ROIs yet");
    } else if (dov[i].ObjectType == ROIdO_type) {
      const auto *roi = static_cast<const PLIV_DrawnROI *>(dov[i].OP);
      if (!PLIV_isdROIrelated(roi, SO)) continue;
      // SO->N_Node serves as the mask length, so a mask passed in must have at least that many
      // entries. An ROI drawn on a related surface with more nodes loses those beyond the end.
      const int n = PLIV_Build_Mask_DrawnROI(roi, mask, SO->N_Node);
      if (n < 0) {
        PLR_Err("Badness in PLIV_Build_Mask_DrawnROI");
        // Freeing null does nothing, so a mask from the caller is left alone, with whatever was
        // already added to it.
        std::free(made);
        return nullptr;
      }
      total += n;
    }
  }
  if (N_added != nullptr) *N_added = total;
  return mask;
}

namespace {

// Headless: no window, no current ROI.
PLIV_DrawnROI *no_current_roi(void) { return nullptr; }
void no_switch_list(void) {}
void no_roi_shown(PLIV_DrawnROI *) {}
void no_link_toggle(int) {}
constexpr PLIV_DrawROIWindowHooks kHeadlessROIWindow = {.current_roi = no_current_roi,
                                                         .close_switch_list = no_switch_list,
                                                         .show_roi = no_roi_shown,
                                                         .show_link_toggle = no_link_toggle};
PLIV_DrawROIWindowHooks g_roi_window = kHeadlessROIWindow;

}  // namespace

void PLIV_install_draw_roi_window_hooks(const PLIV_DrawROIWindowHooks &hooks) {
  // Null members are filled from the headless record, which is why the hooks can be called without
  // null checks.
  g_roi_window = ORNU_with_defaults(hooks, kHeadlessROIWindow);
}
const PLIV_DrawROIWindowHooks &PLIV_draw_roi_window_hooks(void) { return g_roi_window; }
// Judged by current_roi alone: a record that supplies other hooks but leaves this one null still
// counts as headless.
bool PLIV_draw_roi_window_headless(void) { return g_roi_window.current_roi == kHeadlessROIWindow.current_roi; }

// The order matters: the successor and the window's current ROI are settled while the ROI is still
// alive, and the window is updated only after the removal has succeeded.
bool PLIV_DeleteROI(PLIV_DrawnROI *ROI) {
  static const char FuncName[] = {"PLIV_DeleteROI"};
  if (ROI == nullptr) return true;
  PLIV_DrawnROI *next = nullptr;
  if (PLIV_ASSEMBLE_LIST_STRUCT *all = PLIV_AssembleAllROIList(PLIVg_DOv, PLIVg_N_DOv, 1)) {
    // Takes the first entry in label order that isn't the doomed ROI, not its neighbour. With A, B
    // and C, deleting A leads to B, and deleting C leads to A.
    for (int i = 0; i < all->N_Entries && next == nullptr; ++i)
      if (all->Objects[i] != nullptr && all->Objects[i] != ROI) next = static_cast<PLIV_DrawnROI *>(all->Objects[i]);
    PLIV_FreeAssembleListStruct(all);
  }
  // Asked before the removal, because afterwards ROI points to freed memory.
  const bool was_current = g_roi_window.current_roi() == ROI;
  g_roi_window.close_switch_list();
  bool removed = false;
  const bool ok = PLIV_RemoveDO(PLIVg_DOv, &PLIVg_N_DOv, ROI, 1, &removed);
  // Tests removed rather than ok, since ok can also be false after the ROI has gone. In this
  // branch the ROI still exists, so the window may keep it as current.
  if (!removed) {
    PLIV_SLP_Err("Failed to remove DO from list.");
    return false;
  }
  // the ROI is freed now, even when a viewer refresh failed: the window
  // must not keep it
  if (was_current) g_roi_window.show_roi(next);
  return ok;
}
