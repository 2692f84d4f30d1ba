/*
 * Keeps the orientation, offset and on/off flag of six planes in the single state that
 * PLIV_clip_planes() returns, together with the corners and colours of their squares.
 * PLIV_ClipPlane_Tilt edits that state, and hand_on then sends the selected plane on as a text and
 * moves its square. PLIV_ClipPlane_Mode builds planes and squares on the first entry; later
 * entries and exits mostly save, restore or hide what is there. Angles are in degrees, and a tilt
 * recomputes the coefficients from them, so code that changes coefficients directly must refresh
 * the angles too.
 */
#include "viewer/keys/clip_planes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "runtime/number_strings.h"
#include "surface/datasets/object_type_names.h"
#include "surface/log/printed_reports.h"
#include "viewer/keys/clip_plane_file.h"
#include "viewer/keys/clip_plane_squares.h"
#include "viewer/keys/key_press.h"
#include "viewer/keys/key_window.h"
#include "viewer/objects/display_objects.h"
#include "viewer/setup/viewer_title.h"

namespace {

constexpr double kDegPerRad = 57.295780181884766;
constexpr float kRadPerDeg = 0.017453292f;
// The offset of the planes that are out of the way before the first reset.
constexpr float kFarOffset = 9.9e9f;

// The clamp matters because the result bounds loops over state arrays with one slot per plane.
// Without a configuration the count is 0, so those loops do nothing.
int plane_count() {
  if (PLIVg_CF == nullptr) return 0;
  return std::clamp(PLIVg_CF->ClipPlaneCount, 0, PLIV_N_CLIP_PLANES);
}

const char *plane_label(int k) {
  if (PLIVg_CF == nullptr || k < 0 || k >= PLIV_MAX_CLIP_PLANES) return "";
  return PLIVg_CF->ClipPlaneName[k];
}

// The viewer the planes are handed on with: the first viewer that has a
// drawing area, else the first viewer.
PLIV_SurfaceViewer *clip_viewer() {
  if (PLIVg_SVv == nullptr) return nullptr;
  // Not the first record without a drawing area: lighting a square makes it that record's focus, kept once it opens.
  for (int i = 0; i < PLIVg_N_SVv; ++i)
    if (PLIVg_SVv[i].X != nullptr && PLIVg_SVv[i].X->GLXAREA != nullptr) return &PLIVg_SVv[i];
  return PLIVg_N_SVv > 0 ? &PLIVg_SVv[0] : nullptr;
}

// Sends the selected plane on and brings everything derived from it up to date. Tilt calls it
// last, even when the plane is off and no angle changed.
void hand_on() {
  PLIV_ClipPlaneState &s = *PLIV_clip_planes();
  const int p = s.selectedPlane;
  // Copied before the square is updated, because PLIV_ClipPlane_UpdateSquare reads this equation
  // and not the per-plane arrays.
  s.selectedPlaneEquation[0] = s.planeA[p];
  s.selectedPlaneEquation[1] = s.planeB[p];
  s.selectedPlaneEquation[2] = s.planeC[p];
  s.selectedPlaneEquation[3] = s.planeD[p];
  if (s.squaresShown) {
    // A selection equal to the plane count is a plane that is only now being added. Its square may
    // not be made yet, and updating it would print an error.
    if (p != plane_count()) PLIV_ClipPlane_UpdateSquare(p);
    PLIV_Key_PostRedisplay(nullptr);
  }
  s.x_axis_rotations[p] = s.xRotation[p];
  s.y_axis_rotations[p] = s.yRotation[p];
  char text[128];
  // A plane that is off keeps its stored offset but is sent with a huge one, so switching it on
  // again brings back its old position. The text must be a writable local array, since
  // PLIV_SetObjectClip changes it in place.
  std::snprintf(text, sizeof text, "%s: %.4f,%.4f,%.4f,%.4f", plane_label(p), s.planeA[p], s.planeB[p], s.planeC[p],
                s.planeActive[p] ? s.planeD[p] : 100000000.0f);
  s.sel_plane_num = p;
  PLIV_SetObjectClip(text, clip_viewer());
}

// A whole number of degrees: the value plus 0.5, truncated toward zero.
float whole_degrees(double radians) { return static_cast<float>(static_cast<int>(radians * kDegPerRad + 0.5)); }

// Negates the whole equation, which leaves the plane where it is and swaps its two sides. The
// angles are then worked out again, since the next tilt rebuilds the coefficients from them.
void flip_selected(PLIV_ClipPlaneState &s) {
  const int p = s.selectedPlane;
  const float b_old = s.planeB[p];
  s.planeA[p] = -s.planeA[p];
  s.planeB[p] = -s.planeB[p];
  s.planeC[p] = -s.planeC[p];
  s.planeD[p] = -s.planeD[p];
  // Tilting sets b = -sin(x), so the flipped plane's angle is the arcsine of the old b. With x =
  // -30 and y = 0, b_old is 0.5 and x becomes 30; c goes from 0.866 to -0.866, and y becomes
  // acos(-1) = 180. The clamp keeps rounding errors out of asin's undefined range.
  s.xRotation[p] = whole_degrees(std::asin(std::clamp(static_cast<double>(b_old), -1.0, 1.0)));
  const double cx = std::cos(static_cast<double>(s.xRotation[p] * kRadPerDeg));
  // At a tilt of +-90 degrees about x the y angle is free; keep it.
  if (std::fabs(cx) > 1e-6) {
    const double r = std::clamp(static_cast<double>(s.planeC[p]) / cx, -1.0, 1.0);
    s.yRotation[p] = whole_degrees(std::acos(r));
  }
}

// Adds to the stored angles and offset of the selected plane and leaves a plane that is off
// untouched. The normal keeps length one, since b is -sin(x) and both a and c carry the factor
// cos(x).
void tilt_selected(PLIV_ClipPlaneState &s, float dX, float dY, float dOffset) {
  const int p = s.selectedPlane;
  if (!s.planeActive[p]) return;
  s.xRotation[p] += dX;
  s.yRotation[p] += dY;
  s.planeD[p] += dOffset;
  const float x = s.xRotation[p] * kRadPerDeg;
  const float y = s.yRotation[p] * kRadPerDeg;
  s.planeB[p] = static_cast<float>(-std::sin(static_cast<double>(x)));
  const float cx = static_cast<float>(std::cos(static_cast<double>(x)));
  const float t = static_cast<float>(std::sin(static_cast<double>(y)) * cx);
  s.planeA[p] = static_cast<double>(s.planeA[p]) * t < 0.1 ? -t : t;
  s.planeC[p] = static_cast<float>(std::cos(static_cast<double>(y)) * cx);
}

}  // namespace

void PLIV_ClipPlane_ObjectBox(float box[6]) {
  // The limits start inverted, so an axis that no surface contributes to still has lo above hi
  // after the loop.
  float lo[3] = {10000, 10000, 10000}, hi[3] = {-10000, -10000, -10000};
  for (int i = 0; PLIVg_DOv != nullptr && i < PLIVg_N_DOv; ++i) {
    if (PLIVg_DOv[i].ObjectType != SO_type || PLIVg_DOv[i].OP == nullptr) continue;
    const auto *so = static_cast<const PLIV_SurfaceObject *>(PLIVg_DOv[i].OP);
    if (so->Show != 1) continue;
    for (int a = 0; a < 3; ++a) {
      // Each bound is judged on its own: a surface reaching from -80 to 620 along x still gives
      // -80 as a lower bound, while its 620 is ignored.
      if (so->MaxDims[a] <= 500 && so->MaxDims[a] > hi[a]) hi[a] = so->MaxDims[a];
      if (so->MinDims[a] >= -500 && so->MinDims[a] < lo[a]) lo[a] = so->MinDims[a];
    }
  }
  for (int a = 0; a < 3; ++a) {
    // Also true for an axis on which everything shown is flat (lo equals hi), which gets -100..100
    // too, so the box has an extent on each axis.
    if (!(lo[a] < hi[a])) {
      lo[a] = -100;
      hi[a] = 100;
    }
    box[2 * a] = lo[a];
    box[2 * a + 1] = hi[a];
  }
}

// Leaves the offsets alone; PLIV_ClipPlane_Tilt sets them before it calls this. Plane 0 is not
// handed on here either, because Tilt does that at its end.
void PLIV_ClipPlane_Reset(void) {
  PLIV_ClipPlaneState &s = *PLIV_clip_planes();
  for (int k = 0; k < PLIV_N_CLIP_PLANES; ++k) {
    s.planeActive[k] = s.previousPlaneActive[k] = 0;
    s.planeA[k] = s.planeB[k] = 0;
    s.xRotation[k] = s.yRotation[k] = 0;
    s.planeC[k] = 1;
    PLIV_ClipPlane_ShowSquare(k, 0);
  }
  for (int k = 0; k < PLIV_N_CLIP_PLANES; ++k) {
    s.xRotation[k] = PLIV_ClipPlaneStartX[k];
    s.yRotation[k] = PLIV_ClipPlaneStartY[k];
  }
  s.planeA[2] = 1;
  s.planeB[1] = -1;
  for (int k = 1; k < plane_count(); ++k) {
    s.planeActive[k] = 0;
    char text[128];
    std::snprintf(text, sizeof text, "%s: %f,%f,%f,%d", plane_label(k), s.planeA[k], s.planeB[k], s.planeC[k],
                  99999999);
    PLIV_SetObjectClip(text, clip_viewer());
  }
  // PLIV_ClipPlane_Mode copies this into squaresShown on a later entry, so after a reset the
  // squares can come back.
  s.previousSquaresShown = 1;
}

void PLIV_ClipPlane_Tilt(int flip, int planeIndex, int toggle, int reset, float dXRotation, float dYRotation,
                         float dOffset) {
  PLIV_ClipPlaneState &s = *PLIV_clip_planes();
  if (reset) {
    s.selectedPlane = 0;
    const float *b = s.objectBox;
    // The box is ordered xmin, xmax, ymin, ymax, zmin, zmax. Plane 0 has the normal (0, 0, 1)
    // after a reset, so with zmin = -60 its offset is 60 and it lies at z = -60, the low end of
    // the box.
    s.planeD[0] = -b[4];
    s.planeD[1] = b[3];
    s.planeD[2] = -b[0];
    s.planeD[3] = b[5];
    s.planeD[4] = -b[2];
    s.planeD[5] = b[1];
    PLIV_ClipPlane_Reset();
    // Must follow PLIV_ClipPlane_Reset, which switches all planes off.
    s.planeActive[0] = 1;
    planeIndex = 0;
  }
  // A negative index keeps the selection. The index may reach the plane count, which stands for
  // the next plane to add: with two planes, asking for 4 selects slot 2.
  if (!toggle && planeIndex >= 0) s.selectedPlane = std::min({planeIndex, plane_count(), PLIV_N_CLIP_PLANES - 1});
  // Runs once, before the tilt below, so that a move in the first call starts from the measured
  // offset. It replaces all six offsets, including those a reset in the same call has just set.
  if (!s.clipBoxReady) {
    PLIV_ClipPlane_ObjectBox(s.objectBox);
    s.planeD[0] = -s.objectBox[4];
    std::memcpy(s.squareBox, s.objectBox, sizeof s.squareBox);
    s.clipBoxReady = 1;
    float extent = 0;
    for (int a = 0; a < 3; ++a) extent = std::max(extent, s.objectBox[2 * a + 1] - s.objectBox[2 * a]);
    // A box whose longest side is 160 gives a step of 4.
    s.scroll_inc = extent / 40;
    for (int k = 1; k < PLIV_N_CLIP_PLANES; ++k) s.planeD[k] = kFarOffset;
  }
  // A toggle leaves the selection as it was. The square follows its plane only while squares are
  // shown at all.
  if (toggle && planeIndex >= 0 && planeIndex < PLIV_N_CLIP_PLANES) {
    s.planeActive[planeIndex] = !s.planeActive[planeIndex];
    PLIV_ClipPlane_ShowSquare(planeIndex, s.planeActive[planeIndex] && s.squaresShown);
  }
  // A flip takes precedence over the angles and offset passed with it, and a reset ignores them.
  if (flip)
    flip_selected(s);
  else if (!reset)
    tilt_selected(s, dXRotation, dYRotation, dOffset);
  hand_on();
}

bool PLIV_ClipPlane_Traces(int level) {
  return PLIVg_CF != nullptr && PLIVg_CF->ClipPlaneVerbose && PLIVg_CF->ClipPlaneVerbosity >= level;
}

int PLIV_ClipPlane_Activate(void) {
  if (PLIV_ClipPlane_Traces(2)) std::fprintf(stderr, "### Activate clipping planes\n");
  const PLIV_ClipPlaneState &s = *PLIV_clip_planes();
  for (int k = 0; k < plane_count(); ++k)
    if (s.planeActive[k]) return 1;
  return 0;
}

int PLIV_ClipPlane_Mode(PLIV_SurfaceViewer *sv, int *active) {
  PLIV_ClipPlaneState &s = *PLIV_clip_planes();
  s.clippingPlaneMode = !s.clippingPlaneMode;
  const bool verbose = PLIVg_CF != nullptr && PLIVg_CF->ClipPlaneVerbose;
  if (verbose) std::fprintf(stderr, "### Clipping plane mode %s\n", s.clippingPlaneMode ? "on" : "off");
  if (sv != nullptr && sv->GVS != nullptr && sv->StdView >= 0 && sv->StdView < sv->N_GVS) {
    PLIV_GeomViewStruct &g = sv->GVS[sv->StdView];
    g.ClippingPlaneMode = !g.ClippingPlaneMode;
    if (g.ClippingPlaneMode) sv->ClipPlaneInc = s.scroll_inc;
  }
  if (sv != nullptr) PLIV_UpdateViewerTitle(sv);
  int lit = active != nullptr ? *active : 0;
  if (s.clippingPlaneMode) {
    s.clipPlanesWereReset = 0;
    // Six planes exist only after an earlier entry has built them, so this branch restores or
    // switches and makes nothing.
    if (plane_count() > 5) {
      if (s.clipPlanesActive) {
        s.squaresShown = s.previousSquaresShown;
      } else {
        PLIV_ClipPlane_Tilt(0, 0, 1, 0, 0, 0, 0);
        s.previousPlaneActive[0] = s.planeActive[0];
      }
    } else if (PLIVg_CF != nullptr) {
      s.squaresShown = 1;
      PLIV_SurfaceViewer *owner = sv != nullptr ? sv : clip_viewer();
      // Making a square makes it the focus object; the user's surface stays
      // the focus (its controller, states and picks go on with it).
      const int focus = owner != nullptr ? owner->Focus_DO_ID : -1;
      // For k = 5 down to 0 a plane is added and then the square of plane
      // k is made.  Planes are added only until there are six, so the label
      // written is always that of a slot below six.
      for (int k = PLIV_N_CLIP_PLANES - 1; k >= 0; --k) {
        // Starting from no planes, the pass for k = 5 adds slot 0 with label "1" and makes square
        // 5. The label has to be written before the Tilt call, because hand_on puts it into the
        // text it sends.
        if (const int n = plane_count(); n >= 0 && n < PLIV_N_CLIP_PLANES) {
          // The label is the plane's number, one digit ("1" to "6").
          PLIVg_CF->ClipPlaneName[n][0] = static_cast<char>('1' + n);
          PLIVg_CF->ClipPlaneName[n][1] = '\0';
          PLIV_ClipPlane_Tilt(0, n, 0, 0, 0, 0, 0);
        }
        const int made = makeClipIdentificationPlane(
            k, owner != nullptr && owner->X != nullptr ? owner->X->GLXAREA : nullptr, owner);
        if (owner != nullptr) owner->Focus_DO_ID = focus;
        if (made) continue;
        // Without its square the mode cannot show its planes: leave it.
        std::fprintf(stderr, "Error PLIV_input: Failed to make clip plane identification square.\n");
        // The squares made so far are kept but hidden. *active is not written on this path, and
        // the result is 0.
        s.clippingPlaneMode = 0;
        s.squaresShown = 0;
        for (int j = 0; j < PLIV_N_CLIP_PLANES; ++j) PLIV_ClipPlane_ShowSquare(j, 0);
        if (sv != nullptr) PLIV_UpdateViewerTitle(sv);
        return 0;
      }
      s.planeActive[0] = s.previousPlaneActive[0] = 1;
      lit = 0;
    }
    // Comes after the planes exist, and may change which plane is lit below.
    if (s.clippingPlaneFile != nullptr) {
      PLIV_ClipPlane_Read(s.clippingPlaneFile, &lit);
      if (sv != nullptr) sv->ClipPlaneInc = s.scroll_inc;
    }
    if (sv == nullptr || sv->X == nullptr || sv->X->GLXAREA == nullptr)
      std::fprintf(stderr, "*** Error: Color map widget, GLXAREA, is NULL\n");
    else
      PLIV_Key_RedisplayNow(sv);
    for (int k = 0; k < plane_count(); ++k)
      if (s.squareMade[k]) s.squareShow[k] = s.planeActive[k];
    PLIV_ClipPlane_Darken(lit);
    PLIV_ClipPlane_Lighten(lit);
  } else {
    // Saved before squaresShown is cleared, so that the next entry can restore it. The planes'
    // on/off flags are not changed by leaving; only their squares are hidden.
    s.previousSquaresShown = s.squaresShown;
    std::memcpy(s.previousPlaneActive, s.planeActive, sizeof s.planeActive);
    s.squaresShown = 0;
    for (int k = 0; k < PLIV_N_CLIP_PLANES; ++k) PLIV_ClipPlane_ShowSquare(k, 0);
  }
  if (sv != nullptr) PLIV_UpdateViewerTitle(sv);
  PLIV_Key_PostRedisplay(sv);
  // Cleared only after the dimming and lighting above, so those calls still see the earlier value.
  s.justEnteredClippingPlaneMode = 0;
  for (int k = 0; k < plane_count(); ++k)
    if (!s.planeActive[k]) PLIV_ClipPlane_ShowSquare(k, 0);
  if (active != nullptr) *active = lit;
  return 1;
}

bool PLIV_ClipPlane_SquareCorners(const float eq[4], float corners[12]) {
  float m = 1000, M = -1000;
  bool any = false;
  for (int i = 0; PLIVg_DOv != nullptr && i < PLIVg_N_DOv; ++i) {
    if (PLIVg_DOv[i].ObjectType != SO_type || PLIVg_DOv[i].OP == nullptr) continue;
    const auto *so = static_cast<const PLIV_SurfaceObject *>(PLIVg_DOv[i].OP);
    if (so->N_Node < 1 || so->NodeDim != 3) continue;
    any = true;
    m = std::min(m, so->aMinDims);
    M = std::max(M, so->aMaxDims);
  }
  if (!any || m > M) {
    m = -100;
    M = 100;
  }
  const float S = std::max(std::fabs(m), std::fabs(M));
  const float n[3] = {eq[0], eq[1], eq[2]};
  const float h = n[0] * n[0] + n[1] * n[1] + n[2] * n[2];
  // Written as a negated comparison so that a NaN normal is refused along with a zero one, before
  // any corner is written.
  if (!(h > 0)) return false;
  // The point of n.x = eq[3] nearest the origin. The offset stands on the right-hand side here, so
  // its sign is opposite to that in a x + b y + c z + d = 0.
  const float P[3] = {eq[3] / h * n[0], eq[3] / h * n[1], eq[3] / h * n[2]};
  // A direction in the plane from the projection of a helper point; a
  // normal along the helper point's direction takes another one.
  const float helpers[2][3] = {{10, 10, 10}, {10, -10, 0}};
  float u[3] = {0, 0, 0};
  for (const auto &q : helpers) {
    const float k = (q[0] * n[0] + q[1] * n[1] + q[2] * n[2]) / h;
    float o[3] = {q[0] - k * n[0], q[1] - k * n[1], q[2] - k * n[2]};
    const float len = std::sqrt(o[0] * o[0] + o[1] * o[1] + o[2] * o[2]);
    if (len > 1e-4f) {
      for (int a = 0; a < 3; ++a) u[a] = o[a] / len;
      break;
    }
  }
  const float nl = std::sqrt(h);
  const float nn[3] = {n[0] / nl, n[1] / nl, n[2] / nl};
  // u and v are perpendicular unit vectors in the plane, so each side is 2S long. For the normal
  // (0, 0, 1), P at the origin and S = 100, the corners are about (0, 141), (141, 0), (0, -141)
  // and (-141, 0) in x and y: they run around the square, an order the triangles depend on.
  const float v[3] = {u[1] * nn[2] - u[2] * nn[1], u[2] * nn[0] - u[0] * nn[2], u[0] * nn[1] - u[1] * nn[0]};
  for (int a = 0; a < 3; ++a) {
    corners[0 + a] = P[a] + S * (u[a] - v[a]);
    corners[3 + a] = P[a] + S * (u[a] + v[a]);
    corners[6 + a] = P[a] + S * (-u[a] + v[a]);
    corners[9 + a] = P[a] - S * (u[a] + v[a]);
  }
  return true;
}

int PLIV_ClipPlane_UpdateSquare(int k) {
  PLIV_ClipPlaneState &s = *PLIV_clip_planes();
  if (k < 0 || k >= PLIV_N_CLIP_PLANES || !s.squareMade[k]) {
    std::fprintf(stderr, "ERROR: Index %d exceeds number of clip planes\n", k);
    return 0;
  }
  // Turns the offset to the right-hand side and adds one unit along the normal. For the plane z +
  // 60 = 0 this passes -59, so the square's centre is at z = -59, just in front of the plane at z
  // = -60.
  const float eq[4] = {s.selectedPlaneEquation[0], s.selectedPlaneEquation[1], s.selectedPlaneEquation[2],
                       1 - s.selectedPlaneEquation[3]};
  PLIV_ClipPlane_SquareCorners(eq, s.squareCorners[k]);
  PLIV_ClipPlane_SyncSquare(k);
  return 0;
}

namespace {
// Own colour channels of each plane's square: red, green, blue, cyan,
// magenta, yellow.
constexpr int kOwn[PLIV_N_CLIP_PLANES][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 1, 1}, {1, 0, 1}, {1, 1, 0}};

void colour_square(int k, float own, float other) {
  if (k < 0 || k >= PLIV_N_CLIP_PLANES) return;
  float *c = PLIV_clip_planes()->squareColours[k];
  // Three values per node fill the first 12 places; the last four keep the other value. Dimmed
  // cyan (k = 3) gives each node 0.1, 0.4, 0.4.
  for (int i = 0; i < 16; ++i) c[i] = other;
  for (int node = 0; node < 4; ++node)
    for (int ch = 0; ch < 3; ++ch)
      if (kOwn[k][ch]) c[3 * node + ch] = own;
  PLIV_ClipPlane_SyncSquare(k);
}
}  // namespace

void PLIV_ClipPlane_ColourSquare(int k, int lit) {
  if (lit)
    colour_square(k, 1.0f, 0.0f);
  else
    colour_square(k, 0.4f, 0.1f);
}

PLIV_SurfaceViewer *PLIV_ClipPlane_Viewer(void) { return clip_viewer(); }

void PLIV_ClipPlane_Darken(int active) {
  if (PLIV_ClipPlane_Traces(2)) std::fprintf(stderr, "### Darken inactive clipping plane squares\n");
  for (int k = 0; k < plane_count(); ++k)
    if (k != active) PLIV_ClipPlane_DarkenSquare(k);
}

void PLIV_ClipPlane_ShowSquare(int k, int show) {
  PLIV_ClipPlaneState &s = *PLIV_clip_planes();
  if (k >= 0 && k < PLIV_N_CLIP_PLANES && s.squareMade[k]) {
    s.squareShow[k] = show ? 1 : 0;
    PLIV_ClipPlane_SyncSquare(k);
  }
}

int PLIV_ClipPlane_Axis(PLIV_SurfaceViewer *sv) {
  if (sv == nullptr) sv = clip_viewer();
  if (sv == nullptr) return 0;
  // Making the axis object can move the viewer's focus to it, so the focus is put back, whether or
  // not the making succeeded.
  const int focus = sv->Focus_DO_ID;
  const int made = makeAxisObject(sv->X != nullptr ? sv->X->GLXAREA : nullptr, sv);
  sv->Focus_DO_ID = focus;
  if (made) PLIV_UpdateViewerTitle(sv);
  return made;
}
