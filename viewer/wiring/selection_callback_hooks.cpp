/*
 * Connects the common callback list to the selection code in two ways. The small adapters at the
 * top become the library's upcalls, turning untyped pointers into callback records, so that the
 * library can look up callbacks and mark them pending. The run function later walks the same list
 * and executes the pending ones.
 */
#include "viewer/wiring/selection_callback_hooks.h"

#include "surface/colour/colour_upcalls.h"
#include "surface/log/printed_reports.h"
#include "surface/log/report.h"
#include "viewer/callbacks.h"
#include "viewer/common_fields.h"
#include "viewer/objects/abstract_objects.h"
#include "viewer/objects/display_objects.h"
#include "viewer/objects/object_accessors.h"

namespace {

DList *callbacks() { return PLIVg_CF != nullptr ? PLIVg_CF->CallbackList : nullptr; }

bool has_controller(void *ado) { return PLIV_ADO_Cont(ado) != nullptr; }
int selected_datum(void *ado) { return PLIV_ADO_SelectedDatum(ado, nullptr, nullptr); }
const char *idcode(void *ado) { return PLIV_ADO_idcode(ado); }

void *callback_at(int k, int *event, int *active, NI_group **input) {
  DList *list = callbacks();
  DListElmt *el = list != nullptr ? list->head : nullptr;
  // The list is walked from its head: k = 2 takes two steps, k of 0 or less stays on the head, and
  // k past the end leaves el null. In that case the outputs keep their old values.
  for (int i = 0; el != nullptr && i < k; ++i) el = el->next;
  auto *cb = el != nullptr ? static_cast<PLIV_Callback *>(el->data) : nullptr;
  if (cb == nullptr) return nullptr;
  if (event != nullptr) *event = cb->event;
  if (active != nullptr) *active = cb->active;
  if (input != nullptr) *input = cb->function_input;
  return cb;
}

bool is_parent(void *cb, const char *id) {
  return PLIV_is_CallbackParent(static_cast<PLIV_Callback *>(cb), id, nullptr);
}
bool set_pending(void *cb, int src) { return PLIV_SetCallbackPending(static_cast<PLIV_Callback *>(cb), true, src); }

}  // namespace

void PLIV_install_selection_callback_hooks(void) {
  PLIV_ColourUpcalls u = PLIV_colour_upcalls();
  // The entries are positional, so their order must follow the member order of
  // selection_callbacks.
  u.selection_callbacks = {has_controller, selected_datum, idcode, callback_at, is_parent, set_pending};
  PLIV_install_colour_upcalls(u);
}

bool PLIV_RunPendingClickCallbacks(void *ado) {
  static const char FuncName[] = {"PLIV_RunPendingClickCallbacks"};
  DList *list = callbacks();
  // A list that is not null implies that PLIVg_CF is not null, so the flag can be read here.
  if (list == nullptr || PLIVg_CF->SuspendClickCallbacks) return true;
  const bool surface = PLIV_ADO_type(ado) == SO_type;
  // The next link is read after the callback has run, so el must still be valid then.
  for (DListElmt *el = list->head; el != nullptr; el = el->next) {
    auto *cb = static_cast<PLIV_Callback *>(el->data);
    if (cb == nullptr || cb->event != 1 || cb->active <= 0 || cb->pending != 1) continue;
    if (!surface) {
      PLIV_S_Warn("Click callback %s disabled on graphs\n", cb->function_name);
      continue;
    }
    if (!PLIV_ExecuteCallback(cb, 1, ado, 0)) {
      PLIV_S_Err("Failed to execute callback");
      return false;
    }
  }
  return true;
}
