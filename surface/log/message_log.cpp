/*
 * Stores reports in a bounded list and tells the viewer about them. A report is copied into a new
 * entry, appended at the tail and trimmed against the limit, then optionally shown as a pop-up,
 * and finally announced by running a one-command list through the engine hook. The log can also be
 * joined into one text. The shared pointer to the log in use is set separately; recording works on
 * whichever list it is given.
 */
#include "surface/log/message_log.h"

#include <cstdio>
#include <cstdlib>

#include "runtime/parsed_names.h"
#include "runtime/pliv_env.h"
#include "runtime/text_buffer.h"
#include "surface/log/command_lists.h"
#include "surface/log/engine_hook.h"
#include "surface/log/log_upcalls.h"
#include "surface/log/message_format.h"

namespace {

DList *common_log = nullptr;

// PLIV_SHOWPOPUPS beginning with y, in either case (default "NO").
bool popups_allowed() { return PLIV_isEnv("PLIV_SHOWPOPUPS", "y") != nullptr; }

}  // namespace

DList *PLIV_message_log(void) { return common_log; }
// Replaces the pointer only: the list held before is not freed, and its owner must still release
// it.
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
  // The destructor registered here lets the list free whole entries, so entries and their texts
  // must come from the malloc family.
  dlist_init(list, PLIV_FreeMessageListData);
  return list;
}

bool PLIV_ReleaseMessageListElement(DList *list, DListElmt *element) {
  static const char FuncName[] = "PLIV_ReleaseMessageListElement";
  void *data = nullptr;
  // Removal hands the entry back through data, and this function then frees it.
  if (dlist_remove(list, element, &data) < 0) {
    std::fprintf(stderr, "Error %s: Failed to remove element from list.\n", FuncName);
    return false;
  }
  if (data != nullptr) PLIV_FreeMessageListData(data);
  return true;
}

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
  m->text = PLIV_copy_string(text != nullptr ? text : "");
  m->source = PLIV_copy_string(source != nullptr ? source : "");
  m->kind = kind;
  m->action = action;
  // Appending after the tail keeps the oldest entry at the head, where trimming takes from. Until
  // this succeeds the entry belongs to this function, hence the free on failure.
  if (dlist_ins_next(list, list->tail, m) < 0) {
    std::fprintf(stderr, "Error %s: Failed to insert message:\n%s from %s in list.\n", FuncName, text, source);
    PLIV_FreeMessageListData(m);
    return false;
  }
  // The 101st message pushes out the first. The new entry sits at the tail, so it survives
  // trimming and m stays valid for the pop-up below.
  while (list->size > PLIV_MAX_LOGGED_MESSAGES) {
    if (!PLIV_ReleaseMessageListElement(list, list->head)) {
      std::fprintf(stderr, "Error %s: Failed in PLIV_ReleaseMessageListElement.\n", FuncName);
      return false;
    }
  }
  if (action == MLA_PopUp && popups_allowed()) PLIV_log_upcalls().popup_message(m);
  // A pop-up that the environment suppresses still refreshes the log window; other action values
  // stop here with the entry stored.
  if (action != MLA_Log && action != MLA_PopUp) return true;

  // Ask the viewer to refresh its log window.  The registration below
  // passes every check of PLIV_RegisterEngineListCommand, so it never logs
  // and recording never recurses.
  DList *cmds = PLIV_CreateList();
  EngineData *ed = PLIV_InitializeEngineListData(SE_UpdateLog);
  if (cmds == nullptr || ed == nullptr ||
      PLIV_RegisterEngineListCommand(cmds, ed, SEF_Empty, nullptr, SES_Pliv, nullptr, false, SEI_AtHead, nullptr) ==
          nullptr) {
    std::fprintf(stderr, "Error %s: Failed to register command.\n", FuncName);
    // Once inserted, ed belongs to cmds; it is freed here only if no list took it, or it would be
    // released twice.
    if (ed != nullptr && (cmds == nullptr || cmds->size == 0)) PLIV_FreeEngineListData(ed);
  }
  // A successful engine run consumes the list. After a failure the leftovers are released here,
  // and false is returned although the message stays in the log.
  if (!PLIV_run_engine(&cmds)) {
    std::fprintf(stderr, "Error %s: PLIV_Engine call failed.\n", FuncName);
    PLIV_EmptyDestroyList(cmds);
    return false;
  }
  return true;
}

char *PLIV_BuildMessageLog(DList *list) {
  if (list == nullptr || list->size == 0) return nullptr;
  PLIV_STRING *sb = PLIV_StringAppend(nullptr, nullptr);
  if (sb == nullptr) return nullptr;
  // A failed append frees the text and answers null; the record stays ours.
  auto append = [&sb](const char *more) {
    if (PLIV_StringAppend(sb, more) != nullptr) return true;
    std::free(sb->s);
    std::free(sb);
    sb = nullptr;
    return false;
  };
  for (DListElmt *e = list->head; e != nullptr; e = e->next) {
    const auto *m = static_cast<const PLIV_MessageData *>(e->data);
    if (m == nullptr) continue;
    char *block = PLIV_FormatMessage(m);
    if (block != nullptr) {
      const bool ok = append(block);
      std::free(block);
      if (!ok) return nullptr;
    }
    // Plain text entries get no separator, so consecutive ones run together exactly as they were
    // logged.
    if (m->kind != MLK_Text && !append("---------------------\n")) return nullptr;
  }
  if (!append(nullptr)) return nullptr;
  // The text passes to the caller; only the record around it is freed.
  char *text = sb->s;
  std::free(sb);
  return text;
}
