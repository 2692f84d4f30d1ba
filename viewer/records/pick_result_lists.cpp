/*
 * Keeps the pick results of a click as a list in the viewer, each entry owning its texts and,
 * while filed, at most one pick result. Filing appends an entry and takes the result from the
 * caller; taking back removes the entry and returns the result. Processing several entries orders
 * those with a living object and a known depth, then applies the first. Points, depths and the
 * applying itself go through the installed hooks, whose defaults answer false.
 */
#include "viewer/records/pick_result_lists.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "runtime/parsed_names.h"
#include "runtime/text_buffer.h"
#include "runtime/trace.h"
#include "runtime/upcall_defaults.h"
#include "surface/log/plain_report.h"
#include "surface/mesh/index_sort.h"
#include "viewer/objects/abstract_objects.h"
#include "viewer/objects/display_objects.h"
#include "viewer/objects/object_lookups.h"

namespace {

void free_pick_result(PLIV_PICK_RESULT *PR) {
  if (PR != nullptr) PLIV_viewer_parts().free_pick_result(PR);
}

// Frees an entry's texts and the entry; the pick result is the caller's.
void free_entry_keep_result(PLIV_SEL_ADO_DATUM *e) {
  std::free(e->ado_idcode_str);
  std::free(e->primitive);
  std::free(e);
}

// Looks the object up by identifier on each call and keeps no pointer to it, so an entry can
// outlive its object.
bool object_alive(const PLIV_SEL_ADO_DATUM *e) {
  return e->ado_idcode_str != nullptr && PLIV_whichADOg(e->ado_idcode_str, PLIVg_DOv, PLIVg_N_DOv) != nullptr;
}

// Headless: nothing is applied and no result has a point.
bool no_apply(PLIV_PICK_RESULT *, PLIV_SurfaceViewer *) { return false; }
bool no_point(const PLIV_PICK_RESULT *, float *) { return false; }
bool no_depth(PLIV_SurfaceViewer *, const float *, float *) { return false; }
constexpr PLIV_PickResultHooks kHeadless = {.apply = no_apply, .picked_point = no_point, .window_depth = no_depth};
PLIV_PickResultHooks g_hooks = kHeadless;

void apply(PLIV_PICK_RESULT *PR, PLIV_SurfaceViewer *sv) {
  // An entry may have been filed without a result, so null is skipped here rather than passed to
  // the hook.
  if (PR != nullptr) (void)g_hooks.apply(PR, sv);
}

}  // namespace

void PLIV_install_pick_result_hooks(const PLIV_PickResultHooks &h) { g_hooks = ORNU_with_defaults(h, kHeadless); }
const PLIV_PickResultHooks &PLIV_pick_result_hooks(void) { return g_hooks; }

bool PLIV_Add_To_PickResult_List(PLIV_SurfaceViewer *sv, void *ado, const char *variant, PLIV_PICK_RESULT **PRp) {
  static const char FuncName[] = "PLIV_Add_To_PickResult_List";
  if (sv == nullptr || sv->SelAdoList == nullptr) return false;
  DList *list = sv->SelAdoList;
  if (variant == nullptr) variant = "none";
  if (ado != nullptr) {
    auto *e = static_cast<PLIV_SEL_ADO_DATUM *>(std::calloc(1, sizeof(PLIV_SEL_ADO_DATUM)));
    // Here the caller still owns the result, since *PRp is cleared only further down.
    if (e == nullptr) return false;
    e->ado_idcode_str = PLIV_copy_string(PLIV_ADO_idcode(ado));
    e->primitive = PLIV_copy_string(variant);
    if (PRp != nullptr) {
      e->PR = *PRp;
      *PRp = nullptr;
    }
    if (dlist_ins_next(list, list->tail, e) != 0) {
      // The result has already left the caller, whose pointer is null by now, so it is released
      // here along with the entry.
      free_pick_result(e->PR);
      free_entry_keep_result(e);
      return false;
    }
    return true;
  }
  if (std::strcmp(variant, "TERSUM") == 0) {
    void *data = nullptr;
    while (list->size > 0 && dlist_remove(list, list->head, &data) == 0) {
      auto *e = static_cast<PLIV_SEL_ADO_DATUM *>(data);
      if (e == nullptr) continue;
      free_pick_result(e->PR);
      free_entry_keep_result(e);
    }
    return true;
  }
  PLR_Note("Whodunnit?");
  DBG_print_stack(stderr);
  return true;
}

PLIV_PICK_RESULT *PLIV_Get_From_PickResult_List(PLIV_SurfaceViewer *sv, void *ado, const char *variant) {
  if (sv == nullptr || sv->SelAdoList == nullptr || ado == nullptr) return nullptr;
  if (variant == nullptr) variant = "none";
  const char *id = PLIV_ADO_idcode(ado);
  if (id == nullptr) return nullptr;
  for (DListElmt *el = sv->SelAdoList->head; el != nullptr; el = el->next) {
    auto *e = static_cast<PLIV_SEL_ADO_DATUM *>(el->data);
    if (e == nullptr || e->ado_idcode_str == nullptr || e->primitive == nullptr) continue;
    // Object and variant must both match; a result filed with a null variant is found again with
    // null, since both calls turn it into "none".
    if (std::strcmp(e->ado_idcode_str, id) != 0 || std::strcmp(e->primitive, variant) != 0) continue;
    void *data = nullptr;
    if (dlist_remove(sv->SelAdoList, el, &data) != 0) return nullptr;
    PLIV_PICK_RESULT *PR = e->PR;
    free_entry_keep_result(e);
    return PR;
  }
  return nullptr;
}

bool PLIV_Process_Selected_ADO(PLIV_SurfaceViewer *sv, int deepest) {
  static const char FuncName[] = "PLIV_Process_Selected_ADO";
  if (sv == nullptr || sv->SelAdoList == nullptr) return false;
  DList *list = sv->SelAdoList;
  if (list->size == 0) return true;
  // One entry needs no order, so neither the point nor the depth hook is asked.
  if (list->size == 1) {
    auto *e = static_cast<PLIV_SEL_ADO_DATUM *>(list->head->data);
    if (e == nullptr) {
      PLR_Err("NULL data!!!");
      return false;
    }
    apply(e->PR, sv);
    return true;
  }
  struct Kept {
    PLIV_SEL_ADO_DATUM *e;
    float depth;
  };
  std::vector<Kept> kept;
  // A full pass for null data comes before any change, so a failure leaves the list as it was and
  // the loops below can use each entry without a test.
  for (DListElmt *el = list->head; el != nullptr; el = el->next) {
    if (el->data == nullptr) {
      PLR_Err("NULL data!!!");
      return false;
    }
  }
  for (DListElmt *el = list->head; el != nullptr; el = el->next) {
    auto *e = static_cast<PLIV_SEL_ADO_DATUM *>(el->data);
    float xyz[3] = {0.f, 0.f, 0.f};
    float depth = 0.f;
    // Skipped entries are not released yet; they stay in the list until the emptying loop further
    // down finds them absent from kept.
    if (e->PR == nullptr || !object_alive(e)) continue;
    if (!g_hooks.picked_point(e->PR, xyz) || !g_hooks.window_depth(sv, xyz, &depth)) continue;
    kept.push_back({e, depth});
  }
  // With nothing to order, as under the headless hooks, the list stays unchanged; past this point
  // kept.front() exists.
  if (kept.empty()) return true;
  {
    // Nearest first by the library's index sort of the depths.
    std::vector<float> depths(kept.size());
    for (size_t k = 0; k < kept.size(); ++k) depths[k] = kept[k].depth;
    // order[k] is the position in kept of the k-th nearest: depths 0.7, 0.2, 0.5 give 1, 2, 0.
    // With deepest set, the reversal below makes the sequence 0.7, 0.5, 0.2. A null result returns
    // before the list is touched.
    int *order = PLIV_z_qsort(depths.data(), static_cast<int>(depths.size()));
    if (order == nullptr) return false;
    std::vector<Kept> sorted;
    sorted.reserve(kept.size());
    for (size_t k = 0; k < kept.size(); ++k) sorted.push_back(kept[static_cast<size_t>(order[k])]);
    std::free(order);
    kept.swap(sorted);
  }
  if (deepest != 0) std::reverse(kept.begin(), kept.end());
  // Empty the list, releasing the stale entries, and refill it in order.
  void *data = nullptr;
  while (list->size > 0 && dlist_remove(list, list->head, &data) == 0) {
    auto *e = static_cast<PLIV_SEL_ADO_DATUM *>(data);
    // Entries are compared by address: a kept one has only left the list and goes back in below,
    // so it must not be freed here.
    const bool keep = std::any_of(kept.begin(), kept.end(), [e](const Kept &k) { return k.e == e; });
    if (!keep) {
      free_pick_result(e->PR);
      free_entry_keep_result(e);
    }
  }
  for (const Kept &k : kept) (void)dlist_ins_next(list, list->tail, k.e);
  apply(kept.front().e->PR, sv);
  return true;
}

char *PLIV_Show_PickList_Info(DList *list) {
  PLIV_STRING *SS = PLIV_StringAppend(nullptr, nullptr);
  if (SS == nullptr) return nullptr;
  if (list == nullptr) {
    SS = PLIV_StringAppend(SS, "NULL SelAdo");
  } else {
    SS = PLIV_StringAppend_va(SS, "SelAdo list of %d entries\n", list->size);
    int i = 0;
    for (DListElmt *el = list->head; el != nullptr && SS != nullptr; el = el->next, ++i) {
      auto *e = static_cast<PLIV_SEL_ADO_DATUM *>(el->data);
      if (e == nullptr) {
        SS = PLIV_StringAppend_va(SS, "%d: NULL data!!!\n", i);
        continue;
      }
      void *ado = e->ado_idcode_str != nullptr ? PLIV_whichADOg(e->ado_idcode_str, PLIVg_DOv, PLIVg_N_DOv) : nullptr;
      if (ado == nullptr)
        SS = PLIV_StringAppend_va(SS, "%d: ADO NULL!!!\n", i);
      else
        SS = PLIV_StringAppend_va(SS, "%d: ADO %s, variant %s\n", i, PLIV_ADO_sLabel(ado),
                                  e->primitive != nullptr ? e->primitive : "NULL");
    }
  }
  SS = PLIV_StringAppend(SS, nullptr);
  if (SS == nullptr) return nullptr;
  char *s = SS->s;
  std::free(SS);
  return s;
}

void PLIV_Show_PickList(DList *list, int detail, const char *headstring, FILE *out) {
  (void)detail;
  FILE *fp = out != nullptr ? out : stderr;
  if (headstring != nullptr) std::fputs(headstring, fp);
  char *s = PLIV_Show_PickList_Info(list);
  if (s != nullptr) std::fputs(s, fp);
  // free accepts null, so a report that could not be made needs no branch.
  std::free(s);
}
