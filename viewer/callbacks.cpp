/*
 * Takes registered callbacks through their life: a record is created inactive, switched on through
 * the transform that created it, marked pending by a source, run, and reset. PLIV_ExecuteCallback
 * drives the run and relies on PLIV_SetCallbackPending and PLIV_FlushCallbackEventParameters for
 * the reset before it asks the installed hook to refresh a target surface for a dataset parent.
 * Records are matched by text, comparing function name, parent code or creator code, and the
 * finders walk the one list held by the common fields. A record joins that list as the last step
 * of its creation, so a half-built one is never found there.
 */
#include "viewer/callbacks.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "runtime/text_buffer.h"
#include "runtime/upcall_defaults.h"
#include "surface/datasets/dataset_identity.h"
#include "surface/datasets/surface_dataset_element_text.h"
#include "surface/datasets/surface_dataset_list.h"
#include "surface/datasets/surface_markup.h"
#include "surface/log/plain_report.h"
#include "surface/log/report.h"
#include "viewer/common_fields.h"
#include "viewer/objects/abstract_objects.h"
#include "viewer/objects/display_objects.h"
#include "viewer/objects/domain_parents.h"
#include "viewer/objects/object_lookups.h"
#include "viewer/objects/parent_report_lines.h"
#include "viewer/view/transforms.h"

namespace {

// Null before the common fields exist, so the callers test the result instead of PLIVg_CF.
DList *callback_list() { return PLIVg_CF != nullptr ? PLIVg_CF->CallbackList : nullptr; }

// Only the first N_parents slots are compared, because the slots beyond them hold no parent.
// Returns the lowest matching slot, or -1.
int find_slot(const PLIV_Callback *cb, const char *idcode) {
  for (int i = 0; i < cb->N_parents; ++i)
    if (std::strcmp(cb->parents[i], idcode) == 0) return i;
  return -1;
}

const char *or_empty(const char *s) { return s != nullptr ? s : ""; }

// Returns true because PLIV_ExecuteCallback takes false as a failed refresh and stops there; doing
// nothing has to count as success.
bool no_refresh(PLIV_SurfaceObject *, PLIV_DSET *, void *, int) { return true; }

constexpr PLIV_CallbackHooks kHeadlessCallbacks = {no_refresh};
PLIV_CallbackHooks g_callback_hooks = kHeadlessCallbacks;

}  // namespace

const PLIV_CallbackHooks &PLIV_callback_hooks(void) { return g_callback_hooks; }

void PLIV_install_callback_hooks(const PLIV_CallbackHooks &hooks) {
  // Filling null members from the defaults is what lets PLIV_ExecuteCallback call the hook without
  // a null test.
  g_callback_hooks = ORNU_with_defaults(hooks, kHeadlessCallbacks);
}

PLIV_Callback *PLIV_NewCallback(const char *FunctionName, int event, PLIV_CallbackRoutine FunctionPtr,
                                const char *parent_idcode, const char *parent_domain, const char *CreatorXformID) {
  static const char FuncName[] = "PLIV_NewCallback";
  DList *cbl = callback_list();
  // The null tests come before strlen, which needs a real string. A name of at most 125 characters
  // also fits function_name whole, so later comparisons against the full name still match.
  if (parent_idcode == nullptr || FunctionName == nullptr || std::strlen(FunctionName) >= 126 || cbl == nullptr)
    return nullptr;
  // The parent has to be loaded before a callback can be registered on it.
  if (!PLIV_is_ID_4_SO(parent_idcode, nullptr) && !PLIV_is_ID_4_DSET(parent_idcode, nullptr)) {
    PLR_Err("Invalid parent_idcode");
    return nullptr;
  }
  // The pair of function name and parent is the key of a callback. A second record with the same
  // pair would be hidden, since the finder returns the first match; the same name on another
  // parent is accepted.
  if (PLIV_Find_CallbackByParent(FunctionName, parent_idcode, nullptr) != nullptr) {
    PLR_Err("A callback exists already");
    return nullptr;
  }
  // Zeroed memory gives the starting state: no parents, not active, not pending, empty codes. It
  // also lets the failure paths below hand a partly filled record to PLIV_FreeCallback.
  auto *cb = static_cast<PLIV_Callback *>(std::calloc(1, sizeof(PLIV_Callback)));
  if (cb == nullptr) {
    PLR_Crit("Failed to allocate");
    return nullptr;
  }
  cb->event = event;
  std::snprintf(cb->function_name, sizeof cb->function_name, "%s", FunctionName);
  cb->function = FunctionPtr;
  cb->function_input = NI_new_group_element();
  // The group name is cut to 63 characters: "input." takes 6, so 57 characters of the function
  // name remain. Names that differ only after that share a group name, while function_name keeps
  // them apart.
  const std::string gname = ("input." + std::string(FunctionName)).substr(0, 63);
  NI_rename_group(cb->function_input, gname.c_str());
  NI_element *nel = NI_new_data_element("event_parameters", 0);
  NI_add_to_group(cb->function_input, nel);
  NI_set_attribute(nel, "event.new_node", "-1");
  NI_set_attribute(nel, "event.DO_idcode", "");
  NI_set_attribute(nel, "event.overlay_name", "");
  if (!PLIV_AddCallbackParent(cb, parent_idcode, parent_domain)) {
    PLR_Err("Failed to add parent");
    PLIV_FreeCallback(cb);
    return nullptr;
  }
  if (CreatorXformID != nullptr) {
    if (PLIV_Find_XformByID(CreatorXformID) == nullptr) {
      PLR_Err("Failed to find xform");
      PLIV_FreeCallback(cb);
      return nullptr;
    }
    std::snprintf(cb->creator_xform_id, sizeof cb->creator_xform_id, "%s", CreatorXformID);
  }
  // Appending comes last, so the earlier failure paths can free the record without unlinking it.
  // From here on the list holds the pointer that is also returned to the caller.
  if (dlist_ins_next(cbl, cbl->tail, cb) != 0) {
    PLR_Err("Failed to add callback to list");
    PLIV_FreeCallback(cb);
    return nullptr;
  }
  return cb;
}

// The caller must make sure the list no longer points to the record, since it is not removed here.
void PLIV_FreeCallback(PLIV_Callback *cb) {
  if (cb == nullptr) return;
  if (cb->function_input != nullptr) NI_free_element(cb->function_input);
  std::free(cb);
}

// Matches on both name and parent. The slot is written through iloc on a match only, so a caller's
// value survives a miss.
PLIV_Callback *PLIV_Find_CallbackByParent(const char *FunctionName, const char *idcode, int *iloc) {
  DList *cbl = callback_list();
  if (FunctionName == nullptr || idcode == nullptr || cbl == nullptr) return nullptr;
  for (DListElmt *el = cbl->head; el != nullptr; el = el->next) {
    auto *cb = static_cast<PLIV_Callback *>(el->data);
    if (cb == nullptr || std::strcmp(cb->function_name, FunctionName) != 0 || cb->N_parents < 1) continue;
    const int i = find_slot(cb, idcode);
    if (i >= 0) {
      if (iloc != nullptr) *iloc = i;
      return cb;
    }
  }
  return nullptr;
}

PLIV_Callback *PLIV_Find_CallbackByCreatorXformID(const char *CreatorXformID) {
  DList *cbl = callback_list();
  if (CreatorXformID == nullptr || cbl == nullptr) return nullptr;
  for (DListElmt *el = cbl->head; el != nullptr; el = el->next) {
    auto *cb = static_cast<PLIV_Callback *>(el->data);
    if (cb != nullptr && std::strcmp(cb->creator_xform_id, CreatorXformID) == 0) return cb;
  }
  return nullptr;
}

bool PLIV_is_CallbackParent(const PLIV_Callback *cb, const char *idcode, int *iloc) {
  if (cb == nullptr || idcode == nullptr) return false;
  const int i = find_slot(cb, idcode);
  if (i < 0) return false;
  if (iloc != nullptr) *iloc = i;
  return true;
}

// All checks come before the first write, so a refused parent leaves the record as it was. With
// two parents present, the new one goes to slot 2 and N_parents becomes 3.
bool PLIV_AddCallbackParent(PLIV_Callback *cb, const char *idcode, const char *domain) {
  static const char FuncName[] = "PLIV_AddCallbackParent";
  if (cb == nullptr || idcode == nullptr) {
    PLR_Err("NULL input");
    return false;
  }
  if (PLIV_is_CallbackParent(cb, idcode, nullptr)) {
    PLR_Err("Parent exists");
    return false;
  }
  if (cb->N_parents >= PLIV_CALLBACK_MAX_PARENTS) {
    PLR_Err("No room for more than %d parents", PLIV_CALLBACK_MAX_PARENTS);
    return false;
  }
  const char *dom = domain;
  PLIV_DSET *dset = nullptr;
  // A null domain is looked up from the dataset itself; PLIV_ExecuteCallback later uses the stored
  // domain to find the surface to refresh. A surface parent given without a domain gets an empty
  // one.
  if (dom == nullptr && PLIV_is_ID_4_DSET(idcode, &dset)) dom = PLIV_sdset_idmdom(dset);
  // Codes are refused rather than cut, because a shortened code would no longer match in strcmp.
  // The longest that fits is 49 characters plus the terminator.
  if (std::strlen(idcode) >= PLIV_CALLBACK_CODE_LENGTH ||
      (dom != nullptr && std::strlen(dom) >= PLIV_CALLBACK_CODE_LENGTH)) {
    PLR_Err("Identifier code too long (at most %d characters)", PLIV_CALLBACK_CODE_LENGTH - 1);
    return false;
  }
  std::snprintf(cb->parents[cb->N_parents], PLIV_CALLBACK_CODE_LENGTH, "%s", idcode);
  std::snprintf(cb->parent_domains[cb->N_parents], PLIV_CALLBACK_CODE_LENGTH, "%s", or_empty(dom));
  ++cb->N_parents;
  return true;
}

bool PLIV_SetCallbackPending(PLIV_Callback *cb, bool pending, int src) {
  static const char FuncName[] = "PLIV_SetCallbackPending";
  if (cb == nullptr) return false;
  // Clearing is handled before the other tests, so it also works on an inactive callback and
  // ignores src.
  if (!pending) {
    cb->pending = 0;
    cb->trigger_source = 0;
    return true;
  }
  // Tested before the source, so an inactive callback returns true even with source 0. A new
  // record has active 0 and takes no requests until active is set above 0.
  if (cb->active < 1) {
    PLR_Note("Callback %s inactive. Pending flag not set\n", cb->function_name);
    return true;
  }
  if (src == 0) {
    PLR_Err("Source %d is not appropriate.\n", src);
    return false;
  }
  // A second request is refused, so the source of the first one stays recorded until the pending
  // state is cleared.
  if (cb->pending != 0) {
    PLR_Err("Callback %s is already pending. \n", cb->function_name);
    return false;
  }
  cb->pending = 1;
  cb->trigger_source = src;
  return true;
}

bool PLIV_FlushCallbackEventParameters(PLIV_Callback *cb) {
  static const char FuncName[] = "PLIV_FlushCallbackEventParameters";
  NI_element *nel =
      cb != nullptr && cb->function_input != nullptr ? PLIV_FindNgrNamedElement(cb->function_input, "event_parameters")
                                                     : nullptr;
  if (nel == nullptr) {
    PLR_Err("NULL cb or Bad callback content");
    return false;
  }
  switch (cb->event) {
    case -1:
    case 0:
    case 2:
      PLR_Warn("This should not come up");
      return true;
    case 1:
      break;
    default:
      PLR_Err("Seriously off folks");
      return false;
  }
  // Copies first: setting an attribute may replace the text it points to.
  static const char *const names[3][2] = {{"event.new_node", "last_event.new_node"},
                                          {"event.SO_idcode", "last_event.SO_idcode"},
                                          {"event.overlay_name", "last_event.overlay_name"}};
  // The last_event copies have to be made before the resets below. For example, event.new_node
  // "512" ends as last_event.new_node "512" and event.new_node "-1".
  for (const auto &nm : names) {
    const char *v = NI_get_attribute(nel, nm[0]);
    const std::string keep = or_empty(v);
    NI_set_attribute(nel, nm[1], v != nullptr ? keep.c_str() : nullptr);
  }
  NI_set_attribute(nel, "event.new_node", "-1");
  NI_set_attribute(nel, "event.SO_idcode", "");
  NI_set_attribute(nel, "event.overlay_name", "");
  return true;
}

bool PLIV_ExecuteCallback(PLIV_Callback *cb, int refresh, void *ado, int doall) {
  static const char FuncName[] = "PLIV_ExecuteCallback";
  if (cb == nullptr) return false;
  // The routine runs while the record is still pending and its event parameters are still set, so
  // it can read the node and the trigger source. Flushing earlier would show it "-1". Both resets
  // are done before any refresh, so a failed refresh does not leave the callback pending.
  if (cb->function != nullptr) cb->function(cb);
  (void)PLIV_SetCallbackPending(cb, false, 0);
  (void)PLIV_FlushCallbackEventParameters(cb);
  if (refresh == 0) return true;
  for (int i = 0; i < cb->N_parents; ++i) {
    PLIV_DSET *dset = nullptr;
    if (PLIV_is_ID_4_DSET(cb->parents[i], &dset)) {
      // The refresh goes to the surface named by the parent's stored domain, not directly to ado,
      // which is only the fallback when that lookup fails.
      auto *target =
          static_cast<PLIV_SurfaceObject *>(PLIV_findSOp_inDOv(cb->parent_domains[i], PLIVg_DOv, PLIVg_N_DOv));
      if (target == nullptr) {
        if (PLIV_ADO_type(ado) == 1) {
          PLR_Warn("Could not find targetSO, using SO instead");
          target = static_cast<PLIV_SurfaceObject *>(ado);
        } else {
          PLR_Err("Don't know what do do here");
          // Leaves the remaining parents without a refresh, though the routine has already run.
          return false;
        }
      }
      if (!g_callback_hooks.callback_refresh(target, dset, ado, doall)) {
        PLIV_SLP_Err("Failed in PLIV_SetRemixFlag.\n");
        return false;
      }
    } else if (PLIV_is_ID_4_SO(cb->parents[i], nullptr)) {
      PLR_Note("Got surface, don't know \nwhat to do in case like this yet\n");
    } else {
      PLR_Err("Dunno what to do with such an object...");
    }
  }
  return true;
}

// Each append may give back null, so the loops test SS before going on.
char *PLIV_Callbacks_Info(DList *cbl, int detail) {
  static const char FuncName[] = "PLIV_Callbacks_Info";
  PLIV_STRING *SS = PLIV_StringAppend(nullptr, nullptr);
  if (SS == nullptr) return nullptr;
  if (cbl == nullptr) {
    SS = PLIV_StringAppend(SS, "NULL Callbacks List\n");
  } else {
    SS = PLIV_StringAppend_va(SS, "%d Callbacks in list.\n", cbl->size);
    for (DListElmt *el = cbl->head; el != nullptr && SS != nullptr; el = el->next) {
      auto *cb = static_cast<PLIV_Callback *>(el->data);
      if (cb == nullptr) continue;
      SS = PLIV_StringAppend_va(SS,
                                "CB trigger event: %d \n           active (1=Y, -1=N): %d\n"
                                "           pending (1=Y, 0=N): %d\n           trigger source %d\n",
                                cb->event, cb->active, cb->pending, cb->trigger_source);
      if (const PLIV_Xform *xf = PLIV_Find_XformByID(cb->creator_xform_id))
        SS = PLIV_StringAppend_va(SS, "   Creator Xform: %s\n", xf->name);
      else
        SS = PLIV_StringAppend(SS, "   No creator xform found.\n");
      for (int i = 0; i < cb->N_parents && SS != nullptr; ++i) {
        SS = PLIV_StringAppend_va(SS, "  parent %d:  %s\n", i, cb->parents[i]);
        SS = PLIV_append_kind_line(SS, cb->parents[i]);
        SS = PLIV_append_domain_line(SS, cb->parent_domains[i]);
      }
      SS = PLIV_StringAppend_va(SS, "  Function Name %s (%p)\n", cb->function_name,
                                reinterpret_cast<void *>(cb->function));
      char *t = PLIV_NI_nel_Info(cb->function_input, detail);
      SS = PLIV_StringAppend_va(SS, "  Function Params:\n%s\n-----\n", t != nullptr ? t : "");
      std::free(t);
      SS = PLIV_StringAppend(SS, "\n");
      if (detail >= 2) PLR_Note("Detailed nel view\n");
    }
  }
  SS = PLIV_StringAppend(SS, nullptr);
  if (SS == nullptr) return nullptr;
  // Only the wrapper is freed; its text passes to the caller, who releases it with free.
  char *s = SS->s;
  std::free(SS);
  return s;
}

void PLIV_Show_Callbacks(DList *cbl, FILE *out, int detail) {
  static const char FuncName[] = "PLIV_Show_Callbacks";
  char *s = PLIV_Callbacks_Info(cbl, detail);
  if (s == nullptr) {
    PLIV_SL_Err("Failed in PLIV_Callbacks_Info");
    return;
  }
  std::fputs(s, out != nullptr ? out : stdout);
  std::free(s);
}

bool PLIV_SetXformActive(PLIV_Xform *xf, int active, int fromgui) {
  if (xf == nullptr) return false;
  xf->active = active;
  PLIV_ShowXformWindow(xf, fromgui, false);
  DList *cbl = PLIVg_CF != nullptr ? PLIVg_CF->CallbackList : nullptr;
  if (cbl != nullptr) {
    for (DListElmt *el = cbl->head; el != nullptr; el = el->next) {
      auto *cb = static_cast<PLIV_Callback *>(el->data);
      if (cb == nullptr || std::strcmp(cb->creator_xform_id, xf->idcode_str) != 0) continue;
      // A value of 1 lets the callback accept requests, while 0 or -1 makes
      // PLIV_SetCallbackPending turn them down.
      cb->active = active;
      // Any nonzero value, -1 included, drops a waiting request; with 0 the pending state is left
      // as it was.
      if (active != 0) (void)PLIV_SetCallbackPending(cb, false, 0);
    }
  }
  return true;
}
