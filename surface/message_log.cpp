/*
 * Keeps a bounded list of messages and tells the interface about them through two optional hooks.
 * A registered message is copied into an entry, appended at the tail and, once the list is too
 * long, paid for by dropping entries from the head. The list owns its entries and releases them
 * through the one destructor it was given at creation. The shared log is just a pointer handed in
 * from outside.
 */
#include "surface/message_log.h"

#include <cstdio>
#include <cstdlib>

#include "runtime/parsed_names.h"
#include "runtime/pliv_env.h"
#include "runtime/trace.h"

bool (*PLIV_update_log_hook)(void) = nullptr;
void (*PLIV_popup_message_hook)(PLIV_MessageData *entry) = nullptr;

namespace {
DList *common_log = nullptr;
}

DList *PLIV_message_log(void) { return common_log; }
void PLIV_set_message_log(DList *list) { common_log = list; }

void PLIV_FreeMessageListData(void *entry) {
  static const char FuncName[] = "PLIV_FreeMessageListData";
  auto *m = static_cast<PLIV_MessageData *>(entry);
  if (m == nullptr) {
    std::fprintf(stderr, "Warning %s: H is null, nothing to do!\n", FuncName);
    return;
  }
  std::free(m->text);
  std::free(m->source);
  std::free(m);
}

DList *PLIV_CreateMessageList(void) {
  static const char FuncName[] = "PLIV_CreateMessageList";
  auto *list = static_cast<DList *>(std::calloc(1, sizeof(DList)));
  if (list == nullptr) {
    std::fprintf(stderr, "Error %s: Failed to allocate for list.\n", FuncName);
    return nullptr;
  }
  dlist_init(list, PLIV_FreeMessageListData);
  return list;
}

// dlist_remove detaches the element and hands its data back without running the list's destructor,
// so the entry has to be freed here.
bool PLIV_ReleaseMessageListElement(DList *list, DListElmt *element) {
  static const char FuncName[] = "PLIV_ReleaseMessageListElement";
  void *data = nullptr;
  if (dlist_remove(list, element, &data) < 0) {
    std::fprintf(stderr, "Error %s: Failed to remove element from list.\n", FuncName);
    return false;
  }
  if (data != nullptr) PLIV_FreeMessageListData(data);
  return true;
}

// A null list counts as success after a warning, so messages raised before the log exists do not
// fail their callers.
bool PLIV_RegisterMessage(DList *list, const char *text, const char *source, int kind, int action) {
  static const char FuncName[] = "PLIV_RegisterMessage";
  if (list == nullptr) {
    std::fprintf(stderr, "Warning %s: list has not been initialized.\nNothing done.\n", FuncName);
    return true;
  }
  auto *m = static_cast<PLIV_MessageData *>(std::calloc(1, sizeof(PLIV_MessageData)));
  if (m == nullptr) {
    std::fprintf(stderr, "Error %s: Failed to allocate.\n", FuncName);
    return false;
  }
  m->text = PLIV_copy_string(text);
  m->source = PLIV_copy_string(source);
  m->kind = kind;
  m->action = action;
  if (dlist_ins_next(list, list->tail, m) < 0) {
    std::fprintf(stderr, "Error %s: Failed to insert message:\n%s from %s in list.\n", FuncName, text, source);
    PLIV_FreeMessageListData(m);
    return false;
  }
  while (list->size > PLIV_MAX_LOGGED_MESSAGES) {
    if (!PLIV_ReleaseMessageListElement(list, list->head)) {
      std::fprintf(stderr, "Error %s: Failed in PLIV_ReleaseMessageListElement.\n", FuncName);
      return false;
    }
  }
  // The hook receives the entry itself, which still belongs to the list: it must not free it, nor
  // keep it past later registrations that may trim it.
  if (action == MLA_PopUp && PLIV_isEnv("PLIV_SHOWPOPUPS", "y") != nullptr && PLIV_popup_message_hook != nullptr)
    PLIV_popup_message_hook(m);
  // The hook's result becomes the return value, so false can also mean that the display failed
  // while the message was stored.
  if ((action == MLA_Log || action == MLA_PopUp) && PLIV_update_log_hook != nullptr) return PLIV_update_log_hook();
  return true;
}
