#include "viewer_gl/dialogs/viewer_dialogs.h"

#include <cstdlib>

#include "surface/formats/format_upcalls.h"
#include "viewer/common_fields.h"
#include "viewer/keys/key_window.h"
#include "viewer/objects/object_controller.h"

// The X headers come after the viewer's (X defines names its records use).
#include <X11/Intrinsic.h>

#include "widgets/dialogs/modal_question.h"
#include "widgets/dialogs/prompt_dialog.h"

namespace {

Widget shown(PLIV_Widget w) {
  auto *widget = static_cast<Widget>(w);
  return widget != nullptr && XtIsRealized(widget) ? widget : nullptr;
}

// The top-level window of sv, else of the first viewer that has one on
// screen.
Widget viewer_shell(const PLIV_SurfaceViewer *sv) {
  if (sv != nullptr && sv->X != nullptr)
    if (Widget w = shown(sv->X->TOPLEVEL)) return w;
  for (int i = 0; PLIVg_SVv != nullptr && i < PLIVg_N_SVv; ++i)
    if (PLIVg_SVv[i].X != nullptr)
      if (Widget w = shown(PLIVg_SVv[i].X->TOPLEVEL)) return w;
  return nullptr;
}

// Questions that concern no viewer go over the first viewer, else over the
// mask controller (whose file dialogs ask them when no viewer is open).
Widget question_parent() {
  if (Widget w = viewer_shell(nullptr)) return w;
  if (PLIVg_CF != nullptr && PLIVg_CF->X != nullptr && PLIVg_CF->X->AllMaskCont != nullptr)
    return shown(PLIVg_CF->X->AllMaskCont->TLS);
  return nullptr;
}

int surface_ask(const char *question, int default_yes) {
  Widget parent = question_parent();
  return parent != nullptr ? PLIV_ForceUser_YesNo(parent, question, default_yes, 0) : 0;
}

// The ROI reader's replace question: yes keeps the file's ROI (1), no skips
// it (2).  Each duplicate is asked about on its own.
int ask_replace(const char *question) { return surface_ask(question, 0) == 1 ? 1 : 2; }

int key_ask(PLIV_SurfaceViewer *sv, const char *question) {
  Widget parent = viewer_shell(sv);
  return parent != nullptr ? PLIV_ForceUser_YesNo(parent, question, 1, 0) : 0;
}

// The keys' check routine and its count, held by the prompt record.
struct KeyCheck {
  int (*check)(char *text, int count);
  int count;
};

int key_check(char *text, void *data) {
  const auto *k = static_cast<const KeyCheck *>(data);
  return k->check(text, k->count) != 0 ? 1 : 0;
}

void free_key_check(void *data) { delete static_cast<KeyCheck *>(data); }

PLIV_KeyPromptResult key_prompt(PLIV_SurfaceViewer *sv, const PLIV_KeyPrompt *p) {
  Widget parent = viewer_shell(sv);
  if (parent == nullptr) return PLIV_KEY_PROMPT_NO_SHELL;
  if (p == nullptr) return PLIV_KEY_PROMPT_NO_RECORD;
  auto *previous = p->kept != nullptr ? static_cast<PLIV_PromptDialog *>(*p->kept) : nullptr;
  KeyCheck *check = previous != nullptr && previous->ReleaseCallback == free_key_check
                        ? static_cast<KeyCheck *>(previous->ReleaseData)
                        : new KeyCheck{};
  PLIV_PromptDialog *rec = PLIV_CreatePromptDialogStruct(
      PLIV_PROMPT_FOUR_BUTTONS, p->label, p->default_text, parent, p->kept != nullptr ? 1 : 0, 1, p->answer, p->data,
      nullptr, nullptr, nullptr, nullptr, p->check != nullptr ? key_check : nullptr, check, previous);
  if (rec == nullptr) {
    if (previous == nullptr || check != previous->ReleaseData) delete check;
    return PLIV_KEY_PROMPT_NO_RECORD;
  }
  check->check = p->check;
  check->count = p->check_count;
  rec->ReleaseCallback = free_key_check;
  rec->ReleaseData = check;
  if (p->kept != nullptr) *p->kept = rec;
  (void)PLIV_CreatePromptDialog(p->title != nullptr ? p->title : p->label, rec);
  return PLIV_KEY_PROMPT_MADE;
}

}  // namespace

bool PLIV_viewer_pause_for_user(PLIV_SurfaceViewer *sv, const char *text) {
  Widget parent = viewer_shell(sv);
  return parent == nullptr || PLIV_PauseForUser(parent, text, 6, nullptr, 0, -1) == 1;
}

namespace {

// The surface library's pause, in a dialog over the first viewer shown.
bool surface_pause(const char *text) {
  if (PLIVg_SVv == nullptr || PLIVg_N_SVv < 1 || viewer_shell(&PLIVg_SVv[0]) == nullptr) return false;
  (void)PLIV_viewer_pause_for_user(&PLIVg_SVv[0], text);
  return true;
}

}  // namespace

void PLIV_install_viewer_dialogs(void) {
  PLIV_FormatUpcalls u = PLIV_format_upcalls();
  u.ask_yes_no = surface_ask;
  u.pause_for_user = surface_pause;
  u.drawn_roi_display.ask_replace = ask_replace;
  PLIV_install_format_upcalls(u);
  PLIV_KeyWindowHooks keys = PLIV_key_window();
  keys.ask_yes_no = key_ask;
  keys.prompt = key_prompt;
  PLIV_install_key_window(keys);
  PLIV_ViewerParts parts = PLIV_viewer_parts();
  parts.free_prompt_dialog = PLIV_FreePromptDialogStruct;
  PLIV_install_viewer_parts(parts);
}
