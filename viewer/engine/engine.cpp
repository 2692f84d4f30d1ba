#include "viewer/engine/engine.h"

#include <cstdio>

#include "runtime/environ.h"
#include "runtime/slot_owners.h"
#include "runtime/upcall_defaults.h"
#include "surface/log/engine_command_codes.h"
#include "surface/log/printed_reports.h"
#include "viewer/engine/text_window_commands.h"

namespace {

constexpr int kLastCode = SE_BadCode;  // 92

// The handler of a code nothing answers: the command is refused with a
// message naming it, never dropped in silence (the user asked for
// something), and the engine goes on.
PLIV_EngineStep refuse_command(DList *, DListElmt *, EngineData *ED, PLIV_SurfaceViewer *, const char *name) {
  static const char FuncName[] = "PLIV_Engine";
  const int code = ED->CommandCode;
  std::fprintf(stderr, "Error %s: Command ->%s<- (%d) refused: %s.\n", FuncName, name, code,
               PLIV_EngineRefusalReason(code));
  return PLIV_ENGINE_NEXT;
}

constexpr PLIV_EngineHandlers kRefusals = ORNU_record_filled_with(&PLIV_EngineHandlers::by_code, &refuse_command);
constinit PLIV_EngineHandlers handlers = kRefusals;
bool builtins_installed = false;
int talk_mode = -1;  // unset

void install_builtins() {
  if (builtins_installed) return;
  builtins_installed = true;
  PLIV_install_text_window_commands();
}

// Releases whatever is left of the list and the list itself.
void discard_list(DList **list) {
  *list = PLIV_EmptyDestroyList(*list);
}

}  // namespace

const PLIV_EngineHandlers &PLIV_engine_handlers(void) {
  install_builtins();
  return handlers;
}

void PLIV_install_engine_handlers(const PLIV_EngineHandlers &record) {
  install_builtins();
  PLIV_EngineHandlers r = ORNU_with_defaults(record, kRefusals);
  ORNU_check_slot_owners("PLIV_install_engine_handlers", "command code", &PLIV_EngineHandlers::by_code, handlers, r,
                         kRefusals);
  r.by_code[0] = refuse_command;  // no command has code 0 or BadCode
  r.by_code[kLastCode] = refuse_command;
  handlers = r;
}

PLIV_EngineHandler PLIV_DefaultEngineHandler(void) { return refuse_command; }

const char *PLIV_EngineRefusalReason(int code) {
  (void)code;
  return "no handler is installed for it (the viewer's windows are not started in this program)";
}

int PLIV_Engine_TalkMode(void) {
  static const char FuncName[] = "PLIV_Engine";
  if (talk_mode < 0) {
    if (ORNU_yesenv("PLIV_NI_TEXT_TALK_MODE")) {
      PLIV_report_head(MLK_Notice, FuncName, "PLIV_Engine", __LINE__);
      std::fprintf(stderr, "Talking in text mode\n");
      talk_mode = 0;
    } else {
      talk_mode = 1;
    }
  }
  return talk_mode;
}

PLIV_SurfaceViewer *PLIV_Engine_CommandViewer(const EngineData *ED) {
  if (ED == nullptr) return nullptr;
  if (ED->Src >= SES_Pliv && ED->Src <= SES_PlivFromAny) return static_cast<PLIV_SurfaceViewer *>(ED->Srcp);
  return nullptr;
}

bool PLIV_Engine_Destined(const EngineData *ED, int dest, const char *name) {
  if (ED != nullptr && dest == ED->CommandCode) return true;
  std::fprintf(stderr, "Error %s: Data not destined correctly for %s (%d).\n", "PLIV_Engine", name ? name : "",
               ED ? ED->CommandCode : -1);
  return false;
}

bool PLIV_Engine(DList **list) {
  static const char FuncName[] = "PLIV_Engine";
  install_builtins();
  (void)PLIV_Engine_TalkMode();
  if (list == nullptr || *list == nullptr) {
    std::fprintf(stderr, "Error %s: Nothing to do.\n", FuncName);
    return false;
  }
  DList *l = *list;
  while (l->size > 0) {
    DListElmt *el = l->head;
    auto *ED = static_cast<EngineData *>(el->data);
    if (ED == nullptr || ED->CommandCode == SE_Empty) {
      // Released here: callers only report a failed run and never free the list, which would leak with its commands.
      std::fprintf(stderr, "%s Error: Bad next element code\n", FuncName);
      discard_list(list);
      return false;
    }
    const int code = ED->CommandCode;
    const char *name = PLIV_CommandString(code);
    if (code < 0 || code > kLastCode) {
      // No handler: the element is released silently.
    } else if (code == SE_BadCode) {
      std::fprintf(stderr,
                   "Error PLIV_Engine: Command ->%s<- Not understood. Perhaps Code is not defined in "
                   "PLIV_CommandCode\n",
                   name);
    } else if (handlers.by_code[code](l, el, ED, PLIV_Engine_CommandViewer(ED), name) == PLIV_ENGINE_STOP) {
      // Released here, not left to the caller: callers only report a failed
      // run and never free its list, which would leak with the unrun commands.
      discard_list(list);
      return false;
    }
    if (!PLIV_ReleaseEngineListElement(l, el)) {
      std::fprintf(stderr, "Error PLIV_Engine: Failed to Release element \n");
      // An element that cannot be released would be taken again forever.
      if (l->head == el) {
        discard_list(list);
        return false;
      }
    }
  }
  discard_list(list);
  return true;
}
