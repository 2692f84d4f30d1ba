/*
 * Looks up a key handler by its spelled name in a constant table and calls it with the arguments
 * its signature takes. The three macros each fill one function pointer of an entry, and
 * PLIV_RunKeyHandler calls whichever one is set, so the table row alone decides whether a handler
 * sees a value text or the widget data. Nothing is changed at run time, and a failed lookup prints
 * to stderr and gives 0.
 */
#include "viewer/keys/key_runner.h"

#include <cstdio>
#include <cstring>

#include "viewer/keys/key_handlers.h"

namespace {

using Plain = int (*)(PLIV_SurfaceViewer *, const char *, const char *);
using WithText = int (*)(PLIV_SurfaceViewer *, const char *, const char *, const char *);
using WithWidget = int (*)(PLIV_SurfaceViewer *, const char *, const char *, PLIV_Widget, void *, void *);

struct Entry {
  const char *name;
  Plain plain;
  WithText with_text;
  WithWidget with_widget;
};

#define PLAIN(f) \
  { #f, f, nullptr, nullptr }
#define TEXT(f) \
  { #f, nullptr, f, nullptr }
#define WIDGET(f) \
  { #f, nullptr, nullptr, f }

// Every handler that the key dispatch can name.
const Entry kHandlers[] = {
    PLAIN(PLIV_space_Key),
    PLAIN(PLIV_comma_Key),
    PLAIN(PLIV_period_Key),
    PLAIN(PLIV_slash_Key),
    PLAIN(PLIV_home_Key),
    PLAIN(PLIV_bracketleft_Key),
    PLAIN(PLIV_bracketright_Key),
    PLAIN(PLIV_plus_Key),
    PLAIN(PLIV_minus_Key),
    PLAIN(PLIV_equal_Key),
    WIDGET(PLIV_escape_key),
    WIDGET(PLIV_parenleft_Key),
    PLAIN(PLIV_at_Key),
    PLAIN(PLIV_asterisk_Key),
    PLAIN(PLIV_F1_Key),
    PLAIN(PLIV_F2_Key),
    PLAIN(PLIV_F3_Key),
    PLAIN(PLIV_F4_Key),
    PLAIN(PLIV_F5_Key),
    PLAIN(PLIV_F6_Key),
    PLAIN(PLIV_F7_Key),
    PLAIN(PLIV_F8_Key),
    PLAIN(PLIV_F9_Key),
    PLAIN(PLIV_F10_Key),
    TEXT(PLIV_F11_Key),
    PLAIN(PLIV_F12_Key),
    PLAIN(PLIV_F13_Key),
    PLAIN(PLIV_Numeral_Key),
    PLAIN(PLIV_A_Key),
    PLAIN(PLIV_B_Key),
    PLAIN(PLIV_C_Key),
    PLAIN(PLIV_D_Key),
    PLAIN(PLIV_F_Key),
    PLAIN(PLIV_G_Key),
    PLAIN(PLIV_H_Key),
    TEXT(PLIV_J_Key),
    TEXT(PLIV_L_Key),
    PLAIN(PLIV_M_Key),
    PLAIN(PLIV_N_Key),
    PLAIN(PLIV_O_Key),
    PLAIN(PLIV_P_Key),
    PLAIN(PLIV_R_Key),
    PLAIN(PLIV_S_Key),
    PLAIN(PLIV_T_Key),
    PLAIN(PLIV_U_Key),
    PLAIN(PLIV_W_Key),
    PLAIN(PLIV_Z_Key),
    PLAIN(PLIV_Up_Key),
    PLAIN(PLIV_Down_Key),
    PLAIN(PLIV_Left_Key),
    PLAIN(PLIV_Right_Key),
};

#undef PLAIN
#undef TEXT
#undef WIDGET

// Compares whole names with case, so "PLIV_escape_key" is found and "PLIV_escape_Key" is not; the
// null test keeps strcmp from reading a null name.
const Entry *find(const char *name) {
  if (name == nullptr) return nullptr;
  for (const Entry &e : kHandlers)
    if (std::strcmp(e.name, name) == 0) return &e;
  return nullptr;
}

}  // namespace

int PLIV_RunKeyHandler(PLIV_SurfaceViewer *sv, const PLIV_KeyCall *call, PLIV_Widget w, void *client_data,
                       void *call_data) {
  static const char FuncName[] = "PLIV_RunKeyHandler";
  if (call == nullptr) {
    std::fprintf(stderr, "Error %s: No key call.\n", FuncName);
    return 0;
  }
  // Tested before the lookup so that this form gives 1 whatever handler name it carries; after it,
  // a name outside the table would end as an error.
  if (call->form == PLIV_KEY_GL_ERRORS) return 1;
  const Entry *e = find(call->handler);
  if (e == nullptr) {
    std::fprintf(stderr, "Error %s: No key handler named '%s'.\n", FuncName,
                 call->handler != nullptr ? call->handler : "(null)");
    return 0;
  }
  const bool interactive = call->form == PLIV_KEY_INTERACTIVE || call->form == PLIV_KEY_INTERACTIVE_NULL;
  const char *mode = interactive ? "interactive" : nullptr;
  // Points into call->key, so the text lasts only as long as the call record leaves that string
  // alone.
  const char *key = call->key.c_str();
  if (e->with_widget != nullptr) return e->with_widget(sv, key, mode, w, client_data, call_data);
  // With a null text PLIV_J_Key opens its prompt instead of jumping at once.
  if (e->with_text != nullptr) return e->with_text(sv, key, mode, nullptr);
  return e->plain(sv, key, mode);
}
