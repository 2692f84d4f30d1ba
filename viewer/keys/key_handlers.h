// The keyboard commands of a viewer: one handler per key.  Each has the
// form (viewer, key string, call mode) with the further arguments named
// below, follows the checks of PLIV_KeyCheck (keys/key_press.h) and
// returns 1 when the key was handled (also when there was nothing to do),
// 0 when a check failed or its key case is an error.  A handler reaches
// windows and GL only through the routines of keys/key_window.h and the
// viewer command engine.
#pragma once

#include "viewer/keys/key_press.h"
#include "viewer/surface_viewer.h"

// View states: space toggles between the focus surface's state and its
// local domain parent's; comma and period step to the previous and next
// state with something selectable.
int PLIV_space_Key(PLIV_SurfaceViewer *sv, const char *key, const char *callmode);
int PLIV_comma_Key(PLIV_SurfaceViewer *sv, const char *key, const char *callmode);
int PLIV_period_Key(PLIV_SurfaceViewer *sv, const char *key, const char *callmode);

// Home view ("/" and Home), hemispheres ("[" left, "]" right), the
// clipping-plane steps ("+" doubles, "-" halves, "=" resets) and escape
// (close the viewer; with shift, all viewers).
int PLIV_slash_Key(PLIV_SurfaceViewer *sv, const char *key, const char *callmode);
int PLIV_home_Key(PLIV_SurfaceViewer *sv, const char *key, const char *callmode);
int PLIV_bracketleft_Key(PLIV_SurfaceViewer *sv, const char *key, const char *callmode);
int PLIV_bracketright_Key(PLIV_SurfaceViewer *sv, const char *key, const char *callmode);
int PLIV_plus_Key(PLIV_SurfaceViewer *sv, const char *key, const char *callmode);
int PLIV_minus_Key(PLIV_SurfaceViewer *sv, const char *key, const char *callmode);
int PLIV_equal_Key(PLIV_SurfaceViewer *sv, const char *key, const char *callmode);
int PLIV_escape_key(PLIV_SurfaceViewer *sv, const char *key, const char *callmode, PLIV_Widget w, void *client_data,
                    void *call_data);

// Surface measures (developer mode) and the final colour-smoothing prompt.
int PLIV_parenleft_Key(PLIV_SurfaceViewer *sv, const char *key, const char *callmode, PLIV_Widget w, void *client_data,
                       void *call_data);
int PLIV_at_Key(PLIV_SurfaceViewer *sv, const char *key, const char *callmode);
int PLIV_asterisk_Key(PLIV_SurfaceViewer *sv, const char *key, const char *callmode);
// Prompt answer: one whole number of final smoothing iterations (0 or
// more) for every viewer; other text rings the bell or is refused.
void PLIV_SetNumFinalSmoothing(char *text, void *sv);

// Function keys F1 .. F13; F11 takes the drawing-order text sent with it.
int PLIV_F1_Key(PLIV_SurfaceViewer *sv, const char *key, const char *callmode);
int PLIV_F2_Key(PLIV_SurfaceViewer *sv, const char *key, const char *callmode);
int PLIV_F3_Key(PLIV_SurfaceViewer *sv, const char *key, const char *callmode);
int PLIV_F4_Key(PLIV_SurfaceViewer *sv, const char *key, const char *callmode);
int PLIV_F5_Key(PLIV_SurfaceViewer *sv, const char *key, const char *callmode);
int PLIV_F6_Key(PLIV_SurfaceViewer *sv, const char *key, const char *callmode);
int PLIV_F7_Key(PLIV_SurfaceViewer *sv, const char *key, const char *callmode);
int PLIV_F8_Key(PLIV_SurfaceViewer *sv, const char *key, const char *callmode);
int PLIV_F9_Key(PLIV_SurfaceViewer *sv, const char *key, const char *callmode);
int PLIV_F10_Key(PLIV_SurfaceViewer *sv, const char *key, const char *callmode);
int PLIV_F11_Key(PLIV_SurfaceViewer *sv, const char *key, const char *callmode, const char *order);
int PLIV_F12_Key(PLIV_SurfaceViewer *sv, const char *key, const char *callmode);
int PLIV_F13_Key(PLIV_SurfaceViewer *sv, const char *key, const char *callmode);
// Prompt answer of F11: the viewer's drawing order of object kinds.  A text
// that cannot be parsed keeps the previous order.
void PLIV_SV_SetRenderOrder(char *text, void *sv);

// Digits: the clipping planes in clipping-plane mode (0 reset, 1-6 switch
// or, with ctrl, select, 7 all off and back on); 8 outside it opens the
// foreground-smoothing prompt of the viewer given (or of the first viewer
// with a window).
int PLIV_Numeral_Key(PLIV_SurfaceViewer *sv, const char *key, const char *callmode);
void PLIV_SetNumForeSmoothing(char *text, void *sv);

// Letter keys.  J and L take the value text sent with the key.
int PLIV_A_Key(PLIV_SurfaceViewer *sv, const char *key, const char *callmode);
int PLIV_B_Key(PLIV_SurfaceViewer *sv, const char *key, const char *callmode);
int PLIV_C_Key(PLIV_SurfaceViewer *sv, const char *key, const char *callmode);
int PLIV_D_Key(PLIV_SurfaceViewer *sv, const char *key, const char *callmode);
int PLIV_F_Key(PLIV_SurfaceViewer *sv, const char *key, const char *callmode);
int PLIV_G_Key(PLIV_SurfaceViewer *sv, const char *key, const char *callmode);
int PLIV_H_Key(PLIV_SurfaceViewer *sv, const char *key, const char *callmode);
int PLIV_J_Key(PLIV_SurfaceViewer *sv, const char *key, const char *callmode, const char *value);
int PLIV_L_Key(PLIV_SurfaceViewer *sv, const char *key, const char *callmode, const char *value);
int PLIV_M_Key(PLIV_SurfaceViewer *sv, const char *key, const char *callmode);
int PLIV_N_Key(PLIV_SurfaceViewer *sv, const char *key, const char *callmode);
int PLIV_O_Key(PLIV_SurfaceViewer *sv, const char *key, const char *callmode);
int PLIV_P_Key(PLIV_SurfaceViewer *sv, const char *key, const char *callmode);
int PLIV_R_Key(PLIV_SurfaceViewer *sv, const char *key, const char *callmode);
int PLIV_S_Key(PLIV_SurfaceViewer *sv, const char *key, const char *callmode);
int PLIV_T_Key(PLIV_SurfaceViewer *sv, const char *key, const char *callmode);
int PLIV_U_Key(PLIV_SurfaceViewer *sv, const char *key, const char *callmode);
int PLIV_W_Key(PLIV_SurfaceViewer *sv, const char *key, const char *callmode);
int PLIV_Z_Key(PLIV_SurfaceViewer *sv, const char *key, const char *callmode);

// Arrow keys: rotation, translation (shift), cardinal views (ctrl), screen
// roll (ctrl+shift), node jumps (alt) and, in clipping-plane mode with alt,
// the tilt of the selected plane.
int PLIV_Up_Key(PLIV_SurfaceViewer *sv, const char *key, const char *callmode);
int PLIV_Down_Key(PLIV_SurfaceViewer *sv, const char *key, const char *callmode);
int PLIV_Left_Key(PLIV_SurfaceViewer *sv, const char *key, const char *callmode);
int PLIV_Right_Key(PLIV_SurfaceViewer *sv, const char *key, const char *callmode);

// Answers of the jump and coordinate prompts (data: the viewer).  Text that
// does not hold the numbers asked for rings the bell and changes nothing.
void PLIV_JumpIndex(char *text, void *sv);
void PLIV_JumpXYZ(char *text, void *sv);
void PLIV_JumpFocusNode(char *text, void *sv);
void PLIV_JumpFocusFace(char *text, void *sv);
void PLIV_HighlightBox(char *text, void *sv);
void PLIV_LookAtCoordinates(char *text, void *sv);
void PLIV_SetLight0(char *text, void *sv);
void PLIV_SetRotCenter(char *text, void *sv);
// Answer of ctrl+m's prompt: three numbers (mm, RAI) added to the node
// coordinates of every local domain parent surface of the viewer's group.
void PLIV_ShiftAllSurfaces(char *text, void *sv);
// Answer of the n key's box prompt: centre and size of a box (six numbers);
// the view goes to the node nearest to it.
void PLIV_NearestNodeToBox(char *text, void *sv);

// The viewer's momentum step (the timer's work): one more turn and shift
// of the last drag; true when the viewer needs a redraw.
bool PLIV_MomentumStep(PLIV_SurfaceViewer *sv);
