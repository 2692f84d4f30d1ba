// The arrow keys: rotation, translation, cardinal views, screen roll, node
// jumps and the tilt of the selected clipping plane.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "surface/mesh/word_tests.h"
#include "viewer/keys/clip_planes.h"
#include "viewer/keys/key_handlers.h"
#include "viewer/keys/key_window.h"
#include "viewer/setup/viewer_lookups.h"
#include "viewer/view/trackball.h"

namespace {

// One row of constants per arrow key, so that arrow_key can serve all four with the same code. The
// rows differ only in labels, signs and axes, and keysym also picks the case inside cardinal and
// the translation branch.
struct Arrow {
  const char *FuncName;
  const char *name;
  unsigned long keysym;
  float tilt_x, tilt_y;  // clipping-plane tilt per step of tilt_inc
  bool tilt_needs_plane;
  double dir[3];          // screen direction of the node jump
  float p1[2], p2[2];     // trackball drag
  // Scaled by the window in arrow_key: the Right row's 0.1 gives spinDeltaX 30 in a window 300
  // wide, and its 0 leaves no vertical spin.
  double spin_x, spin_y;  // momentum, times the window size
};

constexpr Arrow kUp = {"PLIV_Up_Key", "Up", PLIV_KS_Up, 1, 0, true, {0, -1, 0}, {0, -0.05f}, {0, 0.05f}, 0, 0.1};
constexpr Arrow kDown = {"PLIV_Down_Key", "Down",     PLIV_KS_Down, -1, 0,   true,
                         {0, 1, 0},       {0, 0.05f}, {0, -0.05f},  0,  -0.1};
constexpr Arrow kLeft = {"PLIV_Left_Key", "Left",     PLIV_KS_Left, 0,    -1, false,
                         {-1, 0, 0},      {0.05f, 0}, {-0.05f, 0},  -0.1, 0};
constexpr Arrow kRight = {"PLIV_Right_Key", "Right",     PLIV_KS_Right, 0,   1, true,
                          {1, 0, 0},        {-0.05f, 0}, {0.05f, 0},    0.1, 0};

void quat(float x, float y, float z, float angle, float q[4]) {
  float axis[3] = {x, y, z};
  PLIV_axis_to_quat(axis, angle, q);
}

// Ctrl views. Up, Down and the unshifted Left and Right overwrite currentQuat, so the earlier
// rotation is lost; only shift with Left or Right builds on it.
void cardinal(const Arrow &a, bool shift, PLIV_SurfaceViewer *sv, PLIV_GeomViewStruct &g) {
  const float pi = 3.14159265358979f;
  float q1[4], q2[4];
  float *cur = g.currentQuat;
  if (a.keysym == PLIV_KS_Up) {
    // A turn by 0 is the identity rotation, the view with no turn at all; shift makes it a quarter
    // turn about x.
    quat(1, 0, 0, shift ? pi / 2 : 0, cur);
  } else if (a.keysym == PLIV_KS_Down) {
    if (shift) {
      quat(0, 1, 0, pi, q1);
      quat(1, 0, 0, pi / 2, q2);
      // Rotations do not commute: swapping q1 and q2 here would give a different view.
      PLIV_add_quats(q1, q2, cur);
    } else {
      quat(0, 1, 0, pi, cur);
    }
  } else {
    const float sign = a.keysym == PLIV_KS_Left ? -1.0f : 1.0f;
    if (shift) {
      // The screen roll turns about z, clockwise or not by sign, and is composed with the present
      // rotation. It also clears the spin deltas, which the other views leave as they were.
      quat(0, 0, 1, sign * sv->ArrowRotationAngle, q1);
      PLIV_add_quats(q1, cur, cur);
      g.spinDeltaX = g.spinDeltaY = 0;
    } else {
      // For Left sign is -1, so the turn about y is +90 degrees; for Right it is -90.
      quat(0, 1, 0, -sign * pi / 2, q1);
      quat(1, 0, 0, pi / 2, q2);
      PLIV_add_quats(q1, q2, cur);
    }
  }
}

// Modifiers are tried in a fixed order: plane tilt, ctrl, shift, alt or apl, then the plain key.
// Returns 0 for a failed key check, a wrong keysym or a failed neighbour search, and 1 otherwise,
// even when nothing moved.
int arrow_key(const Arrow &a, PLIV_SurfaceViewer *sv, const char *key) {
  const char *FuncName = a.FuncName;
  unsigned long ks = 0;
  if (!PLIV_KeyCheck(FuncName, sv, key, a.name, &ks)) return 0;
  // In a matrix display the shift modifier is inverted.
  std::string K(key);
  if (sv->State != nullptr && std::strncmp(sv->State, "GMATRIX", 7) == 0) {
    if (PLIV_KeyHas(key, "shift")) {
      char out[64];
      // When the swap does not report exactly one replacement, K keeps the key as it came. Without
      // shift, "Up" becomes "shiftUp", which is enough for the PLIV_KeyHas tests below.
      if (PLIV_wordswap_ci(key, "shift", nullptr, out, sizeof out) == 1) K = out;
    } else {
      K = std::string("shift") + key;
      if (K.size() > 63) K.resize(63);
    }
  }
  if (ks != a.keysym) {
    PLIV_KeyError(FuncName, __LINE__, "Il ne faut pas etre ici");
    return 0;
  }
  // The modifiers come from K, not key, or the matrix inversion would have no effect. k points
  // into K, so K must not change from here on.
  const char *k = K.c_str();
  const bool ctrl = PLIV_KeyHas(k, "ctrl"), shift = PLIV_KeyHas(k, "shift");
  const bool alt = PLIV_KeyHas(k, "alt"), apl = PLIV_KeyHas(k, "apl");
  PLIV_ClipPlaneState &cp = *PLIV_clip_planes();
  const int planes = PLIVg_CF != nullptr ? PLIVg_CF->ClipPlaneCount : 0;
  // Tested before the view is looked up, so a tilt needs no GVS. With tilt_inc 5, Up passes (5, 0)
  // and Left (0, -5).
  if (cp.clippingPlaneMode && alt && (!a.tilt_needs_plane || planes >= 1)) {
    PLIV_ClipPlane_Tilt(0, -1, 0, 0, a.tilt_x * cp.tilt_inc, a.tilt_y * cp.tilt_inc, 0);
    return 1;
  }
  if (sv->GVS == nullptr || sv->StdView < 0 || sv->StdView >= sv->N_GVS) return 1;
  PLIV_GeomViewStruct &g = sv->GVS[sv->StdView];
  const float W = sv->X != nullptr ? static_cast<float>(sv->X->WIDTH) : 300.0f;
  const float H = sv->X != nullptr ? static_cast<float>(sv->X->HEIGHT) : 300.0f;
  if (ctrl) {
    cardinal(a, shift, sv, g);
  } else if (shift) {
    // The step is a share of the window: a delta of 20 in a window 400 high moves by 0.05 times
    // TranslateGain.
    if (a.keysym == PLIV_KS_Up) g.translateVec[1] += g.ArrowtranslateDeltaY / H * g.TranslateGain;
    if (a.keysym == PLIV_KS_Down) g.translateVec[1] -= g.ArrowtranslateDeltaY / H * g.TranslateGain;
    if (a.keysym == PLIV_KS_Left) g.translateVec[0] -= g.ArrowtranslateDeltaX / W * g.TranslateGain;
    if (a.keysym == PLIV_KS_Right) g.translateVec[0] += g.ArrowtranslateDeltaX / W * g.TranslateGain;
  } else if (alt || apl) {
    PLIV_SurfaceObject *so = PLIV_SV_Focus_SO(sv);
    if (so == nullptr || so->SelectedNode < 0 || so->FN == nullptr) return 1;
    const int n = PLIV_key_window().node_neighbour(sv, so, so->SelectedNode, a.dir);
    // -1 rings the bell and still counts as handled, anything lower is an error, and the same node
    // again does nothing. A new node goes to PLIV_JumpIndex as decimal text.
    if (n == -1) {
      PLIV_Key_Bell(PLIVg_SVv != nullptr && PLIVg_N_SVv > 0 ? &PLIVg_SVv[0] : nullptr);
    } else if (n < -1) {
      PLIV_KeyError(FuncName, __LINE__, "Failed in PLIV_NodeNeighborAlongScreenDirection");
      return 0;
    } else if (n != so->SelectedNode) {
      char text[32];
      std::snprintf(text, sizeof text, "%d", n);
      PLIV_JumpIndex(text, sv);
    }
    return 1;
  } else {
    PLIV_trackball_angle(g.deltaQuat, a.p1[0], a.p1[1], a.p2[0], a.p2[1], sv->ArrowRotationAngle);
    PLIV_add_quats(g.deltaQuat, g.currentQuat, g.currentQuat);
    g.spinDeltaX = static_cast<float>(a.spin_x * W);
    g.spinDeltaY = static_cast<float>(a.spin_y * H);
  }
  // Reached by the ctrl, shift and plain cases; the tilt and node-jump branches return before it.
  PLIV_Key_PostRedisplay(sv);
  return 1;
}

}  // namespace

int PLIV_Up_Key(PLIV_SurfaceViewer *sv, const char *key, const char *) { return arrow_key(kUp, sv, key); }
int PLIV_Down_Key(PLIV_SurfaceViewer *sv, const char *key, const char *) { return arrow_key(kDown, sv, key); }
int PLIV_Left_Key(PLIV_SurfaceViewer *sv, const char *key, const char *) { return arrow_key(kLeft, sv, key); }
int PLIV_Right_Key(PLIV_SurfaceViewer *sv, const char *key, const char *) { return arrow_key(kRight, sv, key); }
