/*
 * Turns a key press into a call record (handler name, key string, call form, failure text) and
 * hands it to a replaceable runner. PLIV_DispatchKeyPress first asks PLIV_KeyDispatchChoice, which
 * only fills the record, so the key table can be queried without running anything. The runner sits
 * in one file-wide record, g_dispatch, which starts with a headless default whose address also
 * tells the dispatcher that no window layer is installed.
 */
#include "viewer/input/key_dispatch.h"

#include <cstdio>

#include "runtime/upcall_defaults.h"
#include "viewer/input/input_events.h"
#include "viewer/input/printed_errors.h"

namespace {

int no_key_handler(PLIV_SurfaceViewer *, const PLIV_KeyCall *, void *, void *, void *) { return 0; }

constexpr PLIV_KeyDispatchHooks kHeadlessDispatch = {no_key_handler};
PLIV_KeyDispatchHooks g_dispatch = kHeadlessDispatch;

constexpr const char *kKeyFunc = "Failed in key func.";
constexpr const char *kKeyFunction = "Failed in Key function.";
constexpr const char *kArrow = "Error in key func.";

// Always returns true, so a table entry can fill the record and report a match in one return. The
// record owns only key; h and failure stay pointers and must outlive it, as string literals do.
bool set(PLIV_KeyCall *c, const char *h, std::string key, PLIV_KeyCallForm f = PLIV_KEY_PLAIN,
         const char *failure = kKeyFunc) {
  c->handler = h;
  c->key = std::move(key);
  c->form = f;
  c->failure = failure;
  return true;
}

// The arrows other than Left: Shift+Control, Shift, Control, plain, Alt.
bool arrow(PLIV_KeyCall *c, const char *h, const char *name, bool S, bool C, bool A) {
  const std::string n = name;
  // The order settles mixed modifiers: Alt counts only when neither Shift nor Control is held, so
  // Shift+Alt+Up gives shift+up.
  if (S && C) return set(c, h, "ctrl+shift+" + n, PLIV_KEY_PLAIN, kArrow);
  if (S) return set(c, h, "shift+" + n, PLIV_KEY_PLAIN, kArrow);
  if (C) return set(c, h, "ctrl+" + n, PLIV_KEY_PLAIN, kArrow);
  if (!A) return set(c, h, n, PLIV_KEY_PLAIN, kArrow);
  return set(c, h, "alt+" + n, PLIV_KEY_PLAIN, kArrow);
}

}  // namespace

// Upper and lower case letters are separate keysyms, so Shift is not tested for them; S matters
// only for Escape and the arrows. On false, c is left as it was.
bool PLIV_KeyDispatchChoice(int64_t ks, unsigned state, bool dev, bool clip, PLIV_KeyCall *c) {
  const bool S = (state & PLIV_ShiftMask) != 0, C = (state & PLIV_ControlMask) != 0, A = PLIV_StateHasAlt(state);
  const auto I = PLIV_KEY_INTERACTIVE, IN = PLIV_KEY_INTERACTIVE_NULL, NT = PLIV_KEY_NULL_TEXT;
  // Digits 0 to 8 only; 9 goes on to the switch and does nothing. Control with Alt on 0x33 gives
  // Alt+Ctrl+3, and Shift is ignored.
  if (ks >= 0x30 && ks <= 0x38) {
    std::string num = std::string(A ? "Alt+" : "") + (C ? "Ctrl+" : "") + static_cast<char>(ks);
    return set(c, "PLIV_Numeral_Key", num, PLIV_KEY_NUMERAL, kKeyFunction);
  }
  if (ks >= 0xffbe && ks <= 0xffca) {
    // 0xffc8 gives n = 11, hence names[10], key F11 and the form with the null text.
    const int n = static_cast<int>(ks - 0xffbe) + 1;
    static const char *const names[] = {"PLIV_F1_Key", "PLIV_F2_Key", "PLIV_F3_Key",  "PLIV_F4_Key", "PLIV_F5_Key",
                                        "PLIV_F6_Key", "PLIV_F7_Key", "PLIV_F8_Key",  "PLIV_F9_Key", "PLIV_F10_Key",
                                        "PLIV_F11_Key", "PLIV_F12_Key", "PLIV_F13_Key"};
    const PLIV_KeyCallForm f = n <= 6 || n == 13 ? PLIV_KEY_PLAIN : n == 11 ? IN : I;
    return set(c, names[n - 1], "F" + std::to_string(n), f);
  }
  switch (ks) {
    case 0x20: return set(c, "PLIV_space_Key", "SPACE");
    case 0x28: return set(c, "PLIV_parenleft_Key", "(", PLIV_KEY_WIDGET, kKeyFunction);
    case 0x2a: return set(c, "PLIV_asterisk_Key", "*", PLIV_KEY_PLAIN, kKeyFunction);
    case 0x2b: return set(c, "PLIV_plus_Key", "+");
    case 0x2c: return set(c, "PLIV_comma_Key", "comma");
    case 0x2d: return set(c, "PLIV_minus_Key", "-");
    case 0x2e: return set(c, "PLIV_period_Key", "period");
    case 0x2f: return set(c, "PLIV_slash_Key", C ? "Ctrl+/" : "/");
    case 0x3d: return set(c, "PLIV_equal_Key", "=");
    case 0x40: return set(c, "PLIV_at_Key", "@", PLIV_KEY_PLAIN, kKeyFunction);
    case 'A': return set(c, "PLIV_A_Key", "Shift+A");
    case 'B':
      // Control+B outside developer mode is refused outright rather than treated as plain B; g and
      // m below do the same.
      if (C) return dev ? set(c, "PLIV_B_Key", "Shift+ctrl+B", I) : false;
      return set(c, "PLIV_B_Key", "Shift+B", I);
    case 'C':
      return set(c, "PLIV_C_Key", A && C ? "Shift+Ctrl+Alt+C" : A ? "Shift+Alt+C" : C ? "Shift+Ctrl+C" : "Shift+C");
    case 'D': return A ? false : set(c, "PLIV_D_Key", "D", I);
    case 'F': return set(c, "PLIV_F_Key", "Shift+F");
    case 'H': return set(c, "PLIV_H_Key", "Shift+H");
    case 'J': return set(c, "PLIV_J_Key", "J", IN);
    // Control wins over Alt here, while for O and o Alt wins; changing the test order changes the
    // string the handler gets.
    case 'L': return set(c, "PLIV_L_Key", C ? "ctrl+L" : A ? "alt+L" : "L", NT);
    case 'M': return C && A ? set(c, "PLIV_M_Key", "alt+ctrl+M", I) : false;
    case 'N': return set(c, "PLIV_N_Key", "Shift+N");
    case 'O': return set(c, "PLIV_O_Key", A ? "alt+O" : C ? "ctrl+O" : "O");
    case 'P': return set(c, "PLIV_P_Key", "P", I);
    case 'R': return set(c, "PLIV_R_Key", C ? "ctrl+R" : "R", I);
    case 'S': return set(c, "PLIV_S_Key", "Shift+S");
    case 'T': return set(c, "PLIV_T_Key", "T", I);
    case 'U': return set(c, "PLIV_U_Key", "U");
    case 'W': return set(c, "PLIV_W_Key", C ? "Shift+ctrl+W" : "Shift+W");
    case 'Z': return set(c, "PLIV_Z_Key", "Z");
    case '[': return set(c, "PLIV_bracketleft_Key", "[", I);
    case ']': return set(c, "PLIV_bracketright_Key", "]", I);
    case 'a': return set(c, "PLIV_A_Key", "a");
    case 'b': return set(c, "PLIV_B_Key", "b", I);
    case 'c': return set(c, "PLIV_C_Key", "c");
    case 'd': return !A && dev ? set(c, "PLIV_D_Key", "d", I) : false;
    case 'e':
    // The record carries a null handler and an empty key, so a runner must look at form before it
    // uses the name.
    case 0xfe51: return A && dev ? set(c, nullptr, "", PLIV_KEY_GL_ERRORS) : false;
    case 'f': return set(c, "PLIV_F_Key", C ? "Ctrl+f" : "f");
    case 'g':
      if (C) return dev ? set(c, "PLIV_G_Key", "ctrl+g", I) : false;
      return set(c, "PLIV_G_Key", "g", I);
    case 'h': return set(c, "PLIV_H_Key", C ? "ctrl+h" : "h");
    case 'j': return set(c, "PLIV_J_Key", C ? "ctrl+j" : A ? "alt+j" : "j", IN);
    case 'l': return set(c, "PLIV_L_Key", C ? "ctrl+l" : A ? "alt+l" : "l", NT);
    case 'm':
      if (C) return dev ? set(c, "PLIV_M_Key", "ctrl+m", I) : false;
      return set(c, "PLIV_M_Key", "m", I);
    case 'n':
      // The reverse of b, g and m: the Control form works in either mode and plain n needs
      // developer mode.
      if (C) return set(c, "PLIV_N_Key", "ctrl+n");
      return dev ? set(c, "PLIV_N_Key", "n") : false;
    case 'o': return set(c, "PLIV_O_Key", A ? "alt+o" : C ? "ctrl+o" : "o");
    case 'p': return set(c, "PLIV_P_Key", C ? "ctrl+p" : "p", I);
    case 'r': return set(c, "PLIV_R_Key", A ? "alt+r" : C ? "ctrl+r" : "r", I);
    // Control alone does not alter the key string: Ctrl+s is passed as plain s.
    case 's': return set(c, "PLIV_S_Key", C && A ? "Alt+Ctrl+s" : A ? "Alt+s" : "s");
    case 't': return set(c, "PLIV_T_Key", C ? "ctrl+t" : "t", I);
    case 'u': return set(c, "PLIV_U_Key", "u");
    case 'w': return set(c, "PLIV_W_Key", "w");
    case 'z': return set(c, "PLIV_Z_Key", "z");
    case 0xff1b: return set(c, "PLIV_escape_key", S ? "Shift+escape" : "escape", PLIV_KEY_WIDGET);
    case 0xff50: return set(c, "PLIV_home_Key", "home");
    case 0xff51:
      // Tested ahead of arrow() because there Alt comes last: with Control+Alt held, clipping mode
      // gives Alt+left, otherwise ctrl+left. The capital A also sets this string apart from the
      // alt+left of normal mode.
      if (A && clip) return set(c, "PLIV_Left_Key", "Alt+left", PLIV_KEY_PLAIN, kArrow);
      return arrow(c, "PLIV_Left_Key", "left", S, C, A);
    case 0xff52: return arrow(c, "PLIV_Up_Key", "up", S, C, A);
    case 0xff53: return arrow(c, "PLIV_Right_Key", "right", S, C, A);
    case 0xff54: return arrow(c, "PLIV_Down_Key", "down", S, C, A);
    default: return false;
  }
}

int PLIV_DispatchKeyPress(PLIV_SurfaceViewer *sv, int64_t keysym, unsigned state, bool dev, bool clip, void *w,
                          void *client_data, void *call_data) {
  static const char FuncName[] = "PLIV_input";
  PLIV_KeyCall call;
  // A key without an entry returns 1, so it is not taken for a failure. The fields of call other
  // than key are unset until the choice succeeds.
  if (!PLIV_KeyDispatchChoice(keysym, state, dev, clip, &call)) return 1;
  const PLIV_KeyHandlerRunner run = g_dispatch.run_key_handler;
  const int r = run(sv, &call, w, client_data, call_data);
  // Without a window layer no handler ran, so there is no failure to tell.
  if (r == 0 && call.form != PLIV_KEY_GL_ERRORS && run != kHeadlessDispatch.run_key_handler)
    PLIV_INPUT_PRINT_ERR(call.failure);
  return r;
}

const PLIV_KeyDispatchHooks &PLIV_key_dispatch_hooks(void) { return g_dispatch; }

void PLIV_install_key_dispatch(const PLIV_KeyDispatchHooks &hooks) {
  // Filling null members here is what lets PLIV_DispatchKeyPress call the runner without a null
  // check.
  g_dispatch = ORNU_with_defaults(hooks, kHeadlessDispatch);
}
