/*
 * Holds the ordered table that ties a keysym and the held modifiers to a key routine, and the two
 * searches over it. For a window press, PLIV_HeldKeyModifiers folds the X state and the two modes
 * into one bit set, PLIV_WindowKeyRow takes the first row that fits it, and PLIV_CallKeyRoutine
 * runs that row's routine. The driver's search uses the same rows but looks at the keysym and the
 * driver flag alone. Since the first fit wins, the order of rows with one keysym is part of their
 * meaning.
 */
#include "viewer/keys/key_table.h"

#include "viewer/input/input_events.h"
#include "viewer/keys/key_handlers.h"
#include "viewer/keys/key_window.h"

namespace {

// Alt+e with developer mode lists the OpenGL errors of the viewer's context;
// there is no key handler behind it, and nothing is redrawn.
int list_gl_errors(PLIV_SurfaceViewer *, const char *, const char *) {
  // All three arguments go unused; the signature is there so that PLIV_KeyRoutine can hold this as
  // a plain routine.
  PLIV_key_window().gl_errors("PLIV_input");
  return 1;
}

constexpr unsigned S = PLIV_KEY_SHIFT, C = PLIV_KEY_CTRL, A = PLIV_KEY_ALT, DEV = PLIV_KEY_DEV, CLIP = PLIV_KEY_CLIP;
// These fill the flags column. A row with W alone is invisible to the driver's search, one with D
// alone to a window press, and WD serves both.
constexpr unsigned W = PLIV_KEY_IN_WINDOW, D = PLIV_KEY_IN_DRIVER, WD = W | D, I = PLIV_KEY_INTERACTIVE,
                   PRE = PLIV_KEY_PREFIXED, NV = PLIV_KEY_NO_VIEWER;
constexpr const char *kKeyFunction = "Failed in Key function.";
constexpr const char *kArrow = "Error in key func.";

// The routine and the name its messages print, from one spelling.
#define ROUTINE(f) PLIV_KeyRoutine{f}, #f
// The listing is named as its messages name it ("... (via PLIV_GL_ERRS)").
#define GL_ERRORS PLIV_KeyRoutine{list_gl_errors}, "PLIV_GL_ERRS"
// In this state the key does nothing.
#define NOTHING nullptr, PLIV_KeyRoutine{}, nullptr, W

// keysym, needed, refused, key string, routine and name, flags[, failure]
const PLIV_KeyRow kKeys[] = {
    {0x20, 0, 0, "SPACE", ROUTINE(PLIV_space_Key), WD},
    {0x28, 0, 0, "(", ROUTINE(PLIV_parenleft_Key), W, kKeyFunction},
    {0x2a, 0, 0, "*", ROUTINE(PLIV_asterisk_Key), W, kKeyFunction},
    {0x2b, 0, 0, "+", ROUTINE(PLIV_plus_Key), WD},
    {0x2c, 0, 0, "comma", ROUTINE(PLIV_comma_Key), WD},
    {0x2d, 0, 0, "-", ROUTINE(PLIV_minus_Key), WD},
    {0x2e, 0, 0, "period", ROUTINE(PLIV_period_Key), WD},
    {0x2f, C, 0, "Ctrl+/", ROUTINE(PLIV_slash_Key), W},
    {0x2f, 0, 0, "/", ROUTINE(PLIV_slash_Key), WD},
    {'0', 0, 0, "0", ROUTINE(PLIV_Numeral_Key), WD | PRE | NV, kKeyFunction},
    {'1', 0, 0, "1", ROUTINE(PLIV_Numeral_Key), WD | PRE | NV, kKeyFunction},
    {'2', 0, 0, "2", ROUTINE(PLIV_Numeral_Key), WD | PRE | NV, kKeyFunction},
    {'3', 0, 0, "3", ROUTINE(PLIV_Numeral_Key), WD | PRE | NV, kKeyFunction},
    {'4', 0, 0, "4", ROUTINE(PLIV_Numeral_Key), WD | PRE | NV, kKeyFunction},
    {'5', 0, 0, "5", ROUTINE(PLIV_Numeral_Key), WD | PRE | NV, kKeyFunction},
    {'6', 0, 0, "6", ROUTINE(PLIV_Numeral_Key), WD | PRE | NV, kKeyFunction},
    {'7', 0, 0, "7", ROUTINE(PLIV_Numeral_Key), WD | PRE | NV, kKeyFunction},
    {'8', 0, 0, "8", ROUTINE(PLIV_Numeral_Key), WD | PRE | NV, kKeyFunction},
    {'9', 0, 0, "9", ROUTINE(PLIV_Numeral_Key), D},  // a window press of 9 does nothing
    {0x3d, 0, 0, "=", ROUTINE(PLIV_equal_Key), WD},
    {0x40, 0, 0, "@", ROUTINE(PLIV_at_Key), W, kKeyFunction},
    {'A', 0, 0, "Shift+A", ROUTINE(PLIV_A_Key), W},
    {'B', C | DEV, 0, "Shift+ctrl+B", ROUTINE(PLIV_B_Key), W | I},
    {'B', C, 0, NOTHING},
    {'B', 0, 0, "Shift+B", ROUTINE(PLIV_B_Key), W | I},
    {'C', A | C, 0, "Shift+Ctrl+Alt+C", ROUTINE(PLIV_C_Key), W},
    {'C', A, 0, "Shift+Alt+C", ROUTINE(PLIV_C_Key), W},
    {'C', C, 0, "Shift+Ctrl+C", ROUTINE(PLIV_C_Key), W},
    {'C', 0, 0, "Shift+C", ROUTINE(PLIV_C_Key), W},
    {'D', A, 0, NOTHING},
    {'D', 0, 0, "D", ROUTINE(PLIV_D_Key), W | I},
    {'F', 0, 0, "Shift+F", ROUTINE(PLIV_F_Key), W},
    {'H', 0, 0, "Shift+H", ROUTINE(PLIV_H_Key), W},
    {'J', 0, 0, "J", ROUTINE(PLIV_J_Key), W | I},
    {'L', C, 0, "ctrl+L", ROUTINE(PLIV_L_Key), W},
    {'L', A, 0, "alt+L", ROUTINE(PLIV_L_Key), W},
    {'L', 0, 0, "L", ROUTINE(PLIV_L_Key), W},
    {'M', C | A, 0, "alt+ctrl+M", ROUTINE(PLIV_M_Key), W | I},
    {'N', 0, 0, "Shift+N", ROUTINE(PLIV_N_Key), W},
    {'O', A, 0, "alt+O", ROUTINE(PLIV_O_Key), W},
    {'O', C, 0, "ctrl+O", ROUTINE(PLIV_O_Key), W},
    {'O', 0, 0, "O", ROUTINE(PLIV_O_Key), W},
    {'P', 0, 0, "P", ROUTINE(PLIV_P_Key), W | I},
    {'R', C, 0, "ctrl+R", ROUTINE(PLIV_R_Key), W | I},
    {'R', 0, 0, "R", ROUTINE(PLIV_R_Key), W | I},
    {'S', 0, 0, "Shift+S", ROUTINE(PLIV_S_Key), W},
    {'T', 0, 0, "T", ROUTINE(PLIV_T_Key), W | I},
    {'U', 0, 0, "U", ROUTINE(PLIV_U_Key), W},
    {'W', C, 0, "Shift+ctrl+W", ROUTINE(PLIV_W_Key), W},
    {'W', 0, 0, "Shift+W", ROUTINE(PLIV_W_Key), W},
    {'Z', 0, 0, "Z", ROUTINE(PLIV_Z_Key), W},
    {'[', 0, 0, "[", ROUTINE(PLIV_bracketleft_Key), WD | I},
    {']', 0, 0, "]", ROUTINE(PLIV_bracketright_Key), WD | I},
    {'a', 0, 0, "a", ROUTINE(PLIV_A_Key), WD},
    {'b', 0, 0, "b", ROUTINE(PLIV_B_Key), WD | I},
    {'c', 0, 0, "c", ROUTINE(PLIV_C_Key), WD},
    {'d', DEV, A, "d", ROUTINE(PLIV_D_Key), WD | I},
    {'e', A | DEV, 0, "", GL_ERRORS, W},
    {0xfe51, A | DEV, 0, "", GL_ERRORS, W},  // dead acute
    {'f', C, 0, "Ctrl+f", ROUTINE(PLIV_F_Key), W},
    {'f', 0, 0, "f", ROUTINE(PLIV_F_Key), WD},
    {'g', C | DEV, 0, "ctrl+g", ROUTINE(PLIV_G_Key), W | I},
    {'g', C, 0, NOTHING},
    {'g', 0, 0, "g", ROUTINE(PLIV_G_Key), WD | I},
    {'h', C, 0, "ctrl+h", ROUTINE(PLIV_H_Key), W},
    {'h', 0, 0, "h", ROUTINE(PLIV_H_Key), WD},
    {'j', C, 0, "ctrl+j", ROUTINE(PLIV_J_Key), W | I},
    {'j', A, 0, "alt+j", ROUTINE(PLIV_J_Key), W | I},
    {'j', 0, 0, "j", ROUTINE(PLIV_J_Key), WD | I},
    {'l', C, 0, "ctrl+l", ROUTINE(PLIV_L_Key), W},
    {'l', A, 0, "alt+l", ROUTINE(PLIV_L_Key), W},
    {'l', 0, 0, "l", ROUTINE(PLIV_L_Key), WD},
    {'m', C | DEV, 0, "ctrl+m", ROUTINE(PLIV_M_Key), W | I},
    {'m', C, 0, NOTHING},
    {'m', 0, 0, "m", ROUTINE(PLIV_M_Key), WD | I},
    {'n', C, 0, "ctrl+n", ROUTINE(PLIV_N_Key), W},
    {'n', DEV, 0, "n", ROUTINE(PLIV_N_Key), WD},
    {'o', A, 0, "alt+o", ROUTINE(PLIV_O_Key), W},
    {'o', C, 0, "ctrl+o", ROUTINE(PLIV_O_Key), W},
    {'o', 0, 0, "o", ROUTINE(PLIV_O_Key), WD},
    {'p', C, 0, "ctrl+p", ROUTINE(PLIV_P_Key), W | I},
    {'p', 0, 0, "p", ROUTINE(PLIV_P_Key), WD | I},
    {'r', A, 0, "alt+r", ROUTINE(PLIV_R_Key), W | I},
    {'r', C, 0, "ctrl+r", ROUTINE(PLIV_R_Key), W | I},
    {'r', 0, 0, "r", ROUTINE(PLIV_R_Key), WD | I},
    {'s', C | A, 0, "Alt+Ctrl+s", ROUTINE(PLIV_S_Key), W},
    {'s', A, 0, "Alt+s", ROUTINE(PLIV_S_Key), W},
    {'s', 0, 0, "s", ROUTINE(PLIV_S_Key), WD},
    {'t', C, 0, "ctrl+t", ROUTINE(PLIV_T_Key), W | I},
    {'t', 0, 0, "t", ROUTINE(PLIV_T_Key), WD | I},
    {'u', 0, 0, "u", ROUTINE(PLIV_U_Key), WD},
    {'w', 0, 0, "w", ROUTINE(PLIV_W_Key), WD},
    {'z', 0, 0, "z", ROUTINE(PLIV_Z_Key), WD},
    {0xff1b, S, 0, "Shift+escape", ROUTINE(PLIV_escape_key), W},
    {0xff1b, 0, 0, "escape", ROUTINE(PLIV_escape_key), W},
    {0xff50, 0, 0, "home", ROUTINE(PLIV_home_Key), W},
    // The arrows: shift+control before shift before control; alt only when
    // none of them is held (and before them all for Left in clipping-plane
    // mode, where it tilts the selected plane).
    {0xff51, A | CLIP, 0, "Alt+left", ROUTINE(PLIV_Left_Key), W, kArrow},
    {0xff51, S | C, 0, "ctrl+shift+left", ROUTINE(PLIV_Left_Key), W, kArrow},
    {0xff51, S, 0, "shift+left", ROUTINE(PLIV_Left_Key), W, kArrow},
    {0xff51, C, 0, "ctrl+left", ROUTINE(PLIV_Left_Key), W, kArrow},
    {0xff51, 0, A, "left", ROUTINE(PLIV_Left_Key), WD, kArrow},
    {0xff51, 0, 0, "alt+left", ROUTINE(PLIV_Left_Key), W, kArrow},
    {0xff52, S | C, 0, "ctrl+shift+up", ROUTINE(PLIV_Up_Key), W, kArrow},
    {0xff52, S, 0, "shift+up", ROUTINE(PLIV_Up_Key), W, kArrow},
    {0xff52, C, 0, "ctrl+up", ROUTINE(PLIV_Up_Key), W, kArrow},
    {0xff52, 0, A, "up", ROUTINE(PLIV_Up_Key), WD, kArrow},
    {0xff52, 0, 0, "alt+up", ROUTINE(PLIV_Up_Key), W, kArrow},
    {0xff53, S | C, 0, "ctrl+shift+right", ROUTINE(PLIV_Right_Key), W, kArrow},
    {0xff53, S, 0, "shift+right", ROUTINE(PLIV_Right_Key), W, kArrow},
    {0xff53, C, 0, "ctrl+right", ROUTINE(PLIV_Right_Key), W, kArrow},
    {0xff53, 0, A, "right", ROUTINE(PLIV_Right_Key), WD, kArrow},
    {0xff53, 0, 0, "alt+right", ROUTINE(PLIV_Right_Key), W, kArrow},
    {0xff54, S | C, 0, "ctrl+shift+down", ROUTINE(PLIV_Down_Key), W, kArrow},
    {0xff54, S, 0, "shift+down", ROUTINE(PLIV_Down_Key), W, kArrow},
    {0xff54, C, 0, "ctrl+down", ROUTINE(PLIV_Down_Key), W, kArrow},
    {0xff54, 0, A, "down", ROUTINE(PLIV_Down_Key), WD, kArrow},
    {0xff54, 0, 0, "alt+down", ROUTINE(PLIV_Down_Key), W, kArrow},
    {0xffbe, 0, 0, "F1", ROUTINE(PLIV_F1_Key), WD},
    {0xffbf, 0, 0, "F2", ROUTINE(PLIV_F2_Key), WD},
    {0xffc0, 0, 0, "F3", ROUTINE(PLIV_F3_Key), WD},
    {0xffc1, 0, 0, "F4", ROUTINE(PLIV_F4_Key), WD},
    {0xffc2, 0, 0, "F5", ROUTINE(PLIV_F5_Key), WD},
    {0xffc3, 0, 0, "F6", ROUTINE(PLIV_F6_Key), WD},
    {0xffc4, 0, 0, "F7", ROUTINE(PLIV_F7_Key), WD | I},
    {0xffc5, 0, 0, "F8", ROUTINE(PLIV_F8_Key), WD | I},
    {0xffc6, 0, 0, "F9", ROUTINE(PLIV_F9_Key), WD | I},
    {0xffc7, 0, 0, "F10", ROUTINE(PLIV_F10_Key), WD | I},
    {0xffc8, 0, 0, "F11", ROUTINE(PLIV_F11_Key), WD | I},
    {0xffc9, 0, 0, "F12", ROUTINE(PLIV_F12_Key), WD | I},
    {0xffca, 0, 0, "F13", ROUTINE(PLIV_F13_Key), W},
};

#undef ROUTINE
#undef NOTHING
#undef GL_ERRORS

}  // namespace

// The span looks straight at the constant array, so it stays valid for the whole run and shows the
// rows in search order.
std::span<const PLIV_KeyRow> PLIV_key_table(void) { return kKeys; }

// Builds the bits that the need and refuse columns are compared with. Control held in developer
// mode gives 2 | 8 = 10, which is just what the first 'g' row needs; with nothing held and both
// modes off the result is 0, which fits only rows that need nothing.
unsigned PLIV_HeldKeyModifiers(unsigned state, bool dev, bool clip) {
  unsigned held = 0;
  if ((state & PLIV_ShiftMask) != 0) held |= PLIV_KEY_SHIFT;
  if ((state & PLIV_ControlMask) != 0) held |= PLIV_KEY_CTRL;
  if (PLIV_StateHasAlt(state)) held |= PLIV_KEY_ALT;
  if (dev) held |= PLIV_KEY_DEV;
  // In this table clip changes the choice for Alt+Left alone: it lets the first Left row match
  // even when Shift or Control is held too.
  if (clip) held |= PLIV_KEY_CLIP;
  return held;
}

// Rows are tried from the top, so a row that needs more must stand above one with the same keysym
// that needs less. Take 'B' with Control held and developer mode off: held is 2, the first row
// needs 10 and 2 & 10 is 2, so it fails; the next needs 2 and is returned with a null key, which
// stops the press. Without that row the plain Shift+B row would run instead. Extra modifiers do
// not bar a row unless it refuses them: Alt with 'h' still gives the plain 'h' row.
const PLIV_KeyRow *PLIV_WindowKeyRow(int64_t keysym, unsigned held) {
  for (const PLIV_KeyRow &r : kKeys)
    if (r.keysym == keysym && (r.flags & PLIV_KEY_IN_WINDOW) != 0 && (held & r.need) == r.need &&
        (held & r.refuse) == 0)
      return &r;
  // Reached for a keysym that has no row, and also when its rows ask for something else, as for
  // 'd' outside developer mode or with Alt held.
  return nullptr;
}

// Modifiers and modes are not compared here, so the 'n' row is found outside developer mode
// although it needs DEV. Window-only rows are passed over: for 'f' the Ctrl+f row is skipped and
// the plain one returned. A second row with the driver flag for the same keysym could never be
// reached.
const PLIV_KeyRow *PLIV_DriverKeyRow(int64_t keysym) {
  // Capitals become small letters because the driver flag sits on the small-letter rows: 'J' is
  // 74, and 74 + 32 = 106 is 'j'. The row's key string is then "j", so it does not tell which case
  // was asked for.
  if (keysym >= 'A' && keysym <= 'Z') keysym += 'a' - 'A';
  for (const PLIV_KeyRow &r : kKeys)
    if (r.keysym == keysym && (r.flags & PLIV_KEY_IN_DRIVER) != 0) return &r;
  return nullptr;
}

// Passes on only what the routine's form can take: value is dropped for plain and widget routines,
// and the widget data for plain and text ones. The constructors of PLIV_KeyRoutine set one member
// at most, so the order of the tests does not change the result.
int PLIV_CallKeyRoutine(const PLIV_KeyRoutine &routine, PLIV_SurfaceViewer *sv, const char *key, const char *callmode,
                        const char *value, PLIV_Widget w, void *client_data, void *call_data) {
  if (routine.with_widget != nullptr) return routine.with_widget(sv, key, callmode, w, client_data, call_data);
  if (routine.with_text != nullptr) return routine.with_text(sv, key, callmode, value);
  if (routine.plain != nullptr) return routine.plain(sv, key, callmode);
  // A row that does nothing thus counts as success, and a caller that prints the row's failure
  // text on 0 stays silent.
  return 1;
}
