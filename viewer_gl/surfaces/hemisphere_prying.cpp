/*
 * Places a left and a right hemisphere side by side and pries them apart by building a display
 * transform for each. A pry step finds the pair through PLIV_AllowPrying, turns the input into
 * bounded values in the current standard view's record, calls PLIV_ApplyVisXform with 0 on both
 * surfaces, and lets PLIV_ComputeVisX build the new matrices and apply them with 1. LHlol in that
 * record is shared by these steps: 0 is undecided, 1 means the left is shown on the left, -1 the
 * reverse. It is worked out once and kept until PLIV_ResetPrying clears it.
 */
#include "viewer_gl/surfaces/hemisphere_prying.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "surface/geometry/geometric_primitives.h"
#include "surface/log/printed_reports.h"
#include "viewer/common_fields.h"
#include "viewer/objects/display_objects.h"
#include "viewer/objects/object_lookups.h"
#include "viewer/objects/registered_objects.h"
#include "viewer/records/display_coordinates.h"
#include "viewer/view/standard_views.h"
#include "viewer/view/view_point.h"
#include "viewer/view/visual_transform_chain.h"
#include "viewer_gl/render/render_loop.h"
#include "viewer_gl/render/screen_coords.h"

namespace {

// Either order will do; two surfaces of the same side, or one with neither side, are no pair.
bool is_pair(const PLIV_SurfaceObject *a, const PLIV_SurfaceObject *b) {
  return (a->Side == PLIV_LEFT && b->Side == PLIV_RIGHT) || (a->Side == PLIV_RIGHT && b->Side == PLIV_LEFT);
}

// The chain of a transform record, made empty when it has none.
DList *chain_of(PLIV_VisXform &vx) {
  // The new list gets PLIV_FreeVisXdatum as destructor for its entries. Null is returned only when
  // calloc fails.
  if (vx.Xchain == nullptr) {
    vx.Xchain = static_cast<DList *>(std::calloc(1, sizeof(DList)));
    if (vx.Xchain != nullptr) dlist_init(vx.Xchain, PLIV_FreeVisXdatum);
  }
  return vx.Xchain;
}

// Shifts go in the fourth column, so callers set M[0][3] to move along x.
void identity(double M[4][4]) {
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) M[i][j] = i == j ? 1.0 : 0.0;
}

// Pry values live in the record of the current standard view, so each view has its own.
PLIV_GeomViewStruct *view_of(PLIV_SurfaceViewer *sv) { return sv->GVS != nullptr ? &sv->GVS[sv->StdView] : nullptr; }

// LHpry0 holds the start values to which a mouse step adds, so it must be zero too before a view
// counts as not pried.
bool pry_values_zero(const PLIV_GeomViewStruct *g) {
  for (int k = 0; k < 3; ++k)
    if (g->LHpry[k] != 0 || g->LHpry0[k] != 0) return false;
  return true;
}

// The world direction of the screen axis from normalised position (0, 0)
// to (x, y).
void screen_axis(PLIV_SurfaceViewer *sv, double x, double y, double axis[3]) {
  double p0[3], p1[3];
  PLIV_NormScreenToWorld(sv, 0, 0, p0, nullptr, true);
  PLIV_NormScreenToWorld(sv, x, y, p1, nullptr, true);
  double n = 0;
  for (int k = 0; k < 3; ++k) {
    axis[k] = p1[k] - p0[k];
    n += axis[k] * axis[k];
  }
  n = std::sqrt(n);
  // Coinciding points give a zero axis instead of a division by zero.
  for (int k = 0; k < 3; ++k) axis[k] = n > 0 ? axis[k] / n : 0.0;
}

PLIV_SurfaceObject *registered(const int *regso, int i) {
  return static_cast<PLIV_SurfaceObject *>(PLIVg_DOv[regso[i]].OP);
}

// Moves the first left and the first right hemisphere of the N registered
// surfaces into the first two entries; false when there is no such pair.
bool pair_first(int *regso, int N) {
  int l = -1, r = -1;
  for (int i = 0; i < N; ++i) {
    if (l < 0 && registered(regso, i)->Side == PLIV_LEFT) l = i;
    if (r < 0 && registered(regso, i)->Side == PLIV_RIGHT) r = i;
  }
  // Nothing has been swapped yet, so the order is unchanged when the pair is incomplete.
  if (l < 0 || r < 0) return false;
  std::swap(regso[0], regso[l]);
  // The first swap may have moved the right hemisphere. For right, other, left (l = 2, r = 0) it
  // gives left, other, right, so r must become 2 before the second swap gives left, right, other.
  if (r == 0) r = l;
  std::swap(regso[1], regso[r]);
  return true;
}

}  // namespace

const char *PLIV_Side_Code2Name(int code) {
  switch (code) {
    case PLIV_SIDE_ERROR: return "side_error";
    case PLIV_NO_SIDE: return "no_side";
    case PLIV_LR: return "LR";
    case PLIV_LEFT: return "L";
    case PLIV_RIGHT: return "R";
    default: return "BadNewsCandidate";
  }
}

// The match is case sensitive. Null counts as no side, and the name "side_error" reaches the last
// return, so the five named codes survive a round trip through PLIV_Side_Code2Name.
int PLIV_Side_Name2Code(const char *name) {
  if (name == nullptr || std::strcmp(name, "no_side") == 0) return PLIV_NO_SIDE;
  if (std::strcmp(name, "L") == 0) return PLIV_LEFT;
  if (std::strcmp(name, "R") == 0) return PLIV_RIGHT;
  if (std::strcmp(name, "LR") == 0) return PLIV_LR;
  return PLIV_SIDE_ERROR;
}

// Returns 1 when the left hemisphere's centre is not to the right of the other's on screen, 0 when
// it is, and -1 when that cannot be told. With use_parents, the sides and centres of the local
// domain parents decide, not those of the surfaces passed in.
int PLIV_LeftShownOnLeft(PLIV_SurfaceViewer *sv, PLIV_SurfaceObject *SO1, PLIV_SurfaceObject *SO2, int use_parents,
                         int apply_xform) {
  if (sv == nullptr || SO1 == nullptr || SO2 == nullptr) return -1;
  if (use_parents) {
    auto parent = [](PLIV_SurfaceObject *SO) -> PLIV_SurfaceObject * {
      if (SO->LocalDomainParentID == nullptr) return nullptr;
      return static_cast<PLIV_SurfaceObject *>(PLIV_findSOp_inDOv(SO->LocalDomainParentID, PLIVg_DOv, PLIVg_N_DOv));
    };
    SO1 = parent(SO1);
    SO2 = parent(SO2);
    if (SO1 == nullptr || SO2 == nullptr) return -1;
  }
  if (!is_pair(SO1, SO2)) return -1;
  const PLIV_SurfaceObject *L = SO1->Side == PLIV_LEFT ? SO1 : SO2, *R = SO1->Side == PLIV_LEFT ? SO2 : SO1;
  const double c[6] = {L->Center[0], L->Center[1], L->Center[2], R->Center[0], R->Center[1], R->Center[2]};
  double s[6];
  if (!PLIV_World2ScreenCoords(sv, 2, c, s, nullptr, apply_xform != 0, true)) return -1;
  // Each point takes three values, so s[0] and s[3] are the two screen x positions. Left at 400
  // and right at 200 gives 0; equal positions give 1.
  return s[0] > s[3] ? 0 : 1;
}

// Returns 0 when prying is not possible, otherwise 2, or -2 when the left is shown on the right.
// It also fills regso, whose first two entries are then the pair, in either order when just two
// surfaces are registered. regso must have room for every registered surface.
int PLIV_AllowPrying(PLIV_SurfaceViewer *sv, int *regso) {
  if (sv == nullptr || regso == nullptr) return 0;
  if (PLIVg_CF != nullptr && PLIVg_CF->ROI_DrawMode) return 0;
  const int N = PLIV_RegisteredSOs(sv, PLIVg_DOv, regso);
  if (N == 2) {
    if (!is_pair(registered(regso, 0), registered(regso, 1))) return 0;
  } else if (N <= 0 || !pair_first(regso, N)) {
    return 0;
  }
  // An undecided -1 counts as left on left, as only 0 gives -2.
  return PLIV_LeftShownOnLeft(sv, registered(regso, 0), registered(regso, 1), 1, 0) == 0 ? -2 : 2;
}

// Builds and applies the transforms of one chain: "VisX0" for the arrangement at load, "VisX" for
// prying. The surfaces may come in either order, and two that are no pair are left alone with
// success.
bool PLIV_ComputeVisX(PLIV_SurfaceObject *SO1, PLIV_SurfaceObject *SO2, PLIV_SurfaceViewer *sv, const char *which,
                      int recompute_norm) {
  static const char FuncName[] = "PLIV_ComputeVisX";
  if (SO1 == nullptr || SO2 == nullptr || sv == nullptr || which == nullptr) return false;
  PLIV_GeomViewStruct *g = view_of(sv);
  if (g == nullptr) return false;
  if (!is_pair(SO1, SO2)) return true;
  if (SO1->NodeList_swp != nullptr || SO2->NodeList_swp != nullptr) {
    PLIV_S_Err("Cannot operate here while NodeList is swapped");
    return false;
  }
  if (g->LHlol == 0) g->LHlol = PLIV_LeftShownOnLeft(sv, SO1, SO2, 1, 0) == 0 ? -1 : 1;
  PLIV_SurfaceObject *L = SO1->Side == PLIV_LEFT ? SO1 : SO2, *R = SO1->Side == PLIV_LEFT ? SO2 : SO1;
  if (L->MeshAxis == nullptr || R->MeshAxis == nullptr) {
    PLIV_S_Err("Hemispheres without mesh axes");
    return false;
  }
  // BR[k] holds the low and high end of the mesh's extent along axis k.
  const float(*LB)[2] = L->MeshAxis->BR, (*RB)[2] = R->MeshAxis->BR;
  auto apply = [&](PLIV_SurfaceObject *SO) {
    if (!PLIV_ApplyVisXform(SO, which, 1, recompute_norm)) {
      PLIV_S_Err("Failed to apply PLIV_ApplyVisXform");
      return false;
    }
    return true;
  };
  if (std::strcmp(which, "VisX0") == 0) {
    if (L->AnatCorrect || R->AnatCorrect) return true;
    PLIV_VisXdatum *dl = PLIV_Fetch_VisX_Datum("Arrange_At_Load", chain_of(L->VisX0), 1, nullptr);
    if (dl == nullptr) {
      PLIV_S_Err("Should not have failed to fetch VisX0 with addition!");
      return false;
    }
    PLIV_VisXdatum *dr = PLIV_Fetch_VisX_Datum("Arrange_At_Load", chain_of(R->VisX0), 1, nullptr);
    if (dr == nullptr) {
      PLIV_S_Err("Should not have failed to fetch VisX1 with addition!");
      return false;
    }
    // dot1 is negative when the left's low x end lies inside the right's range, dot2 when its high
    // end does. Left [-60, 10] and right [-20, 50] give dot1 = 4400 and dot2 = -1200, so they
    // overlap.
    const double dot1 = (static_cast<double>(LB[0][0]) - RB[0][0]) * (static_cast<double>(LB[0][0]) - RB[0][1]);
    const double dot2 = (static_cast<double>(LB[0][1]) - RB[0][1]) * (static_cast<double>(LB[0][1]) - RB[0][0]);
    const double doti = static_cast<double>(LB[0][0]) - RB[0][1];
    bool separate;
    if (dot1 < 0 || dot2 < 0) {
      if (std::isnan(dot1) || std::isnan(dot2)) {
        PLIV_S_Warn("Case not accounted for: dot1 = %f dot2 = %f doti = %f\nNo separation attempted\n", dot1, dot2,
                    doti);
        return true;
      }
      separate = true;
    } else {
      // Here neither end of the left lies inside the right's range. The pair is still placed when
      // the left lies below the right or spans it; only a left that lies wholly above is left as
      // it is.
      separate = doti < 0;
    }
    if (!separate) return true;
    // Negative for an overlap, positive for a gap. For the ranges above d = -20 - 10 = -30, so the
    // left moves by -15 and the right by +15, and they meet at x = -5.
    double d = static_cast<double>(RB[0][0]) - LB[0][1];
    if (L->EmbedDim == 2 && R->EmbedDim == 2) {
      const double centre[3] = {R->Center[0], R->Center[1], R->Center[2]}, z[3] = {0, 0, 1};
      if (!PLIV_BuildRotationMatrix(centre, z, M_PI, dr->Xform)) {
        PLIV_S_Err("Failed to build rotation for surface 1");
        return false;
      }
      dr->XformType = PLIV_XF_AFFINE;
    } else {
      identity(dr->Xform);
      dr->XformType = PLIV_XF_TRANSLATION;
    }
    // Surfaces that are not flat also get 5% of their summed widths as clearance: two widths of 70
    // turn -30 into -37.
    if (L->EmbedDim == 3 && R->EmbedDim == 3) d -= 0.05 * ((RB[0][1] - RB[0][0]) + (LB[0][1] - LB[0][0]));
    if (g->LHlol == -1) d = -d;
    identity(dl->Xform);
    dl->XformType = PLIV_XF_TRANSLATION;
    dl->Xform[0][3] = d / 2;
    dr->Xform[0][3] = -d / 2;
    if (!apply(L) || !apply(R)) return false;
    // The viewer's coordinates of these nodes (the cross hair's, the Xhair
    // Info's) are no longer the files': said once, when the pair is placed.
    auto name = [](const PLIV_SurfaceObject *S) { return S->Label ? S->Label : S->idcode_str ? S->idcode_str : ""; };
    PLIV_S_Note(
        "%s and %s are placed side by side: %s is shown moved by %+.3f along x, %s by %+.3f%s; their files "
        "are unchanged.",
        name(L), name(R), name(L), d / 2, name(R), -d / 2,
        dr->XformType == PLIV_XF_AFFINE ? " and turned half a turn in its plane" : "");
    return true;
  }
  if (std::strcmp(which, "VisX") != 0) {
    PLIV_S_Err("Bad Witch! %s\n", which);
    return false;
  }
  PLIV_VisXdatum *dl = PLIV_Fetch_VisX_Datum("Prying", chain_of(L->VisX), 1, "CoordBias");
  PLIV_VisXdatum *dr = PLIV_Fetch_VisX_Datum("Prying", chain_of(R->VisX), 1, "CoordBias");
  if (dl == nullptr || dr == nullptr) {
    PLIV_S_Err("Failed to fetch the prying transforms");
    return false;
  }
  // The first value is an angle in degrees. The second is an angle for spheres and a distance for
  // surfaces with a hinge. By default the two turn in opposite senses, each about its own centre.
  const double a = g->LHpry[0], s = g->LHpry[1];
  double sign = -1, angle = 0, axis[3] = {0, 0, 1};
  double cl[3] = {L->Center[0], L->Center[1], L->Center[2]}, cr[3] = {R->Center[0], R->Center[1], R->Center[2]};
  bool separation = false, translation = false;
  if (L->isSphere > 0 && R->isSphere > 0) {
    // One value must exceed the other by 30% to take effect, which keeps a slanted drag from
    // mixing two rotations. With a = 10, s = 20 turns both spheres 40 degrees the same way about
    // the screen's horizontal; s = 11 leaves the angle at 0.
    if (s > 1.3 * a) {
      screen_axis(sv, 1, 0, axis);
      angle = 2 * s;
      sign = 1;
    } else if (a > 1.3 * s) {
      screen_axis(sv, 0, 1, axis);
      angle = 2 * a;
    }
  } else if (L->EmbedDim == 2 && R->EmbedDim == 2) {
    angle = 2 * a;
    separation = true;
  } else {
    // The two share a hinge line, midway in x between the right's low end and the left's high end.
    // It runs along y or z as PryAx says and changes to the opposite edge of the bounding box when
    // the sign of the angle flips. With the left on the left, they thus swing apart for both signs
    // instead of into each other.
    double P1[3], P2[3];
    P1[0] = P2[0] = (static_cast<double>(RB[0][0]) + LB[0][1]) / 2;
    if (sv->PryAx == 2) {
      P1[1] = (static_cast<double>(RB[1][0]) + LB[1][0]) / 2;
      P2[1] = (static_cast<double>(RB[1][1]) + LB[1][1]) / 2;
      P1[2] = P2[2] = g->LHlol * a <= 0 ? (static_cast<double>(RB[2][0]) + LB[2][0]) / 2
                                        : (static_cast<double>(RB[2][1]) + LB[2][1]) / 2;
    } else if (sv->PryAx == 3) {
      P1[1] = P2[1] = g->LHlol * a >= 0 ? (static_cast<double>(LB[1][0]) + RB[1][0]) / 2
                                        : (static_cast<double>(LB[1][1]) + RB[1][1]) / 2;
      P1[2] = (static_cast<double>(RB[2][0]) + LB[2][0]) / 2;
      P2[2] = (static_cast<double>(RB[2][1]) + LB[2][1]) / 2;
    } else {
      PLIV_S_Err("Bad pry axis value, %d\n", sv->PryAx);
      return false;
    }
    double n = 0;
    for (int k = 0; k < 3; ++k) {
      axis[k] = P2[k] - P1[k];
      n += axis[k] * axis[k];
      cl[k] = cr[k] = (P1[k] + P2[k]) / 2;
    }
    n = std::sqrt(n);
    for (double &v : axis) v = n > 0 ? v / n : 0.0;
    angle = a;
    translation = true;
  }
  // An angle of 30 turns the left by +30 and, with sign -1, the right by -30, so a hinged pair
  // opens by 60 degrees.
  if (!PLIV_BuildRotationMatrix(cl, axis, angle * M_PI / 180.0, dl->Xform)) {
    PLIV_S_Err("Failed to build rotation for surface 0");
    return false;
  }
  if (!PLIV_BuildRotationMatrix(cr, axis, sign * angle * M_PI / 180.0, dr->Xform)) {
    PLIV_S_Err("Failed to build rotation for surface 1");
    return false;
  }
  if (separation) {
    // The extents are transformed in copies, so the overlap is measured after the rotation while
    // the meshes' own axes stay as they were. Rotated ranges [-60, 10] and [-5, 65] give u = -15
    // and w = -125; the smaller, -15, moves the left by -7.5 and the right by +7.5, and they meet
    // at 2.5. A positive v means that they are already clear of each other.
    PLIV_Axis la = *L->MeshAxis, ra = *R->MeshAxis;
    PLIV_XformAxis(L->MeshAxis, dl->Xform, 0, &la);
    PLIV_XformAxis(R->MeshAxis, dr->Xform, 0, &ra);
    const double u = static_cast<double>(ra.BR[0][0]) - la.BR[0][1], w = static_cast<double>(la.BR[0][0]) - ra.BR[0][1];
    double v = std::fabs(w) < std::fabs(u) ? w : u;
    if (v < 0) {
      if (g->LHlol == -1) v = -v;
      dl->Xform[0][3] += v / 2;
      dr->Xform[0][3] -= v / 2;
    }
  }
  if (translation && s > 0) {
    const double t = g->LHlol == -1 ? -s : s;
    // Added to the column, not assigned, because rotating about a pivot away from the origin
    // already puts a shift there. A distance of 40 moves each hemisphere by 20.
    dl->Xform[0][3] -= t / 2;
    dr->Xform[0][3] += t / 2;
  }
  dl->XformType = dr->XformType = PLIV_XF_AFFINE;
  return apply(L) && apply(R);
}

// With null units or units starting with 'm', the first two values are pixel offsets from the
// start values in LHpry0; otherwise they are taken as they stand. Having no pair to pry is a
// success that changes nothing.
bool PLIV_ApplyPrying(PLIV_SurfaceViewer *sv, const float values[3], const char *units, int recompute_norm) {
  static const char FuncName[] = "PLIV_ApplyPrying";
  if (sv == nullptr || values == nullptr || sv->X == nullptr) return false;
  PLIV_GeomViewStruct *g = view_of(sv);
  if (g == nullptr) return false;
  // Has room for every object of the viewer, and for two entries at the least, since the pair is
  // read from the first two.
  std::vector<int> regso(static_cast<size_t>(std::max(sv->N_DO, 2)) + 1, -1);
  const int allow = PLIV_AllowPrying(sv, regso.data());
  if (allow == 0) return true;
  if (g->LHlol == 0) g->LHlol = allow == 2 ? 1 : -1;
  if (units == nullptr || units[0] == 'm') {
    // Scaling by the window width makes a drag across the same share of the window turn by the
    // same angle: 100 pixels at WIDTH 899 give 100 * 225 / 900 = 25 degrees, or -25 when the left
    // is shown on the right.
    g->LHpry[0] = static_cast<float>(values[0] * 225.0 / (sv->X->WIDTH + 1) * g->LHlol + g->LHpry0[0]);
    g->LHpry[1] = values[1] * 300.0f / static_cast<float>(sv->X->WIDTH + 1) * static_cast<float>(g->LHlol) + g->LHpry0[1];
  } else {
    g->LHpry[0] = values[0];
    g->LHpry[1] = values[1];
  }
  g->LHpry[2] = values[2];
  // Limits the sum of start value and drag, so a total of 120 degrees becomes 90. The second value
  // cannot go below 0, so it never pushes the pair together.
  g->LHpry[0] = std::clamp(g->LHpry[0], -90.0f, 90.0f);
  g->LHpry[1] = std::clamp(g->LHpry[1], 0.0f, 150.0f);
  PLIV_SurfaceObject *SO1 = registered(regso.data(), 0), *SO2 = registered(regso.data(), 1);
  // Must come before PLIV_ComputeVisX, which refuses to work while a node list is swapped.
  if (!PLIV_ApplyVisXform(SO1, "VisX", 0, recompute_norm) || !PLIV_ApplyVisXform(SO2, "VisX", 0, recompute_norm)) {
    PLIV_S_Err("Failed to apply PLIV_ApplyVisXform");
    return false;
  }
  // A failure here is reported, but the view is still updated and the result stays true.
  if (!PLIV_ComputeVisX(SO1, SO2, sv, "VisX", recompute_norm)) PLIV_S_Err("Failed to compute or apply prying xform");
  // The rotation centre and view point are renewed only now that the surfaces have their new
  // places; the home view comes last.
  PLIV_UpdateRotaCenter(sv, PLIVg_DOv, PLIVg_N_DOv);
  PLIV_UpdateViewPoint(sv, PLIVg_DOv, PLIVg_N_DOv, 0);
  if (PLIVg_CF != nullptr && PLIVg_CF->HomeAfterPrying) PLIV_SetGLHome(sv);
  return true;
}

// A null viewer means all viewers. A view whose pry values are already zero is left untouched.
bool PLIV_ResetPrying(PLIV_SurfaceViewer *sv) {
  static const char FuncName[] = "PLIV_ResetPrying";
  if (sv == nullptr) {
    bool ok = true;
    // The call stands before "&& ok", so one viewer's failure does not keep the rest from being
    // reset.
    for (int i = 0; PLIVg_SVv != nullptr && i < PLIVg_N_SVv; ++i) ok = PLIV_ResetPrying(&PLIVg_SVv[i]) && ok;
    return ok;
  }
  PLIV_GeomViewStruct *g = view_of(sv);
  if (g == nullptr || pry_values_zero(g)) return true;
  std::vector<int> regso(static_cast<size_t>(std::max(sv->N_DO, 2)) + 1, -1);
  const int N = PLIV_RegisteredSOs(sv, PLIVg_DOv, regso.data());
  // Cleared before PLIV_ComputeVisX runs, so that it builds its matrices for zero angle and
  // distance and decides afresh which side the left is shown on.
  for (int k = 0; k < 3; ++k) g->LHpry[k] = g->LHpry0[k] = 0.0f;
  g->LHlol = 0;
  if (N >= 2) {
    // The pried pair comes first, as for a pry step: the first two registered could be another surface and one
    // hemisphere, and the other hemisphere would stay pried.
    pair_first(regso.data(), N);
    PLIV_SurfaceObject *SO1 = registered(regso.data(), 0), *SO2 = registered(regso.data(), 1);
    if (!PLIV_ApplyVisXform(SO1, "VisX", 0, 1) || !PLIV_ApplyVisXform(SO2, "VisX", 0, 1)) {
      PLIV_S_Err("Failed to apply PLIV_ApplyVisXform");
      return false;
    }
    if (!PLIV_ComputeVisX(SO1, SO2, sv, "VisX", 1)) PLIV_S_Err("Failed to compute or apply prying xform");
  }
  PLIV_UpdateRotaCenter(sv, PLIVg_DOv, PLIVg_N_DOv);
  PLIV_UpdateViewPoint(sv, PLIVg_DOv, PLIVg_N_DOv, 0);
  if (PLIVg_CF != nullptr && PLIVg_CF->HomeAfterPrying) PLIV_SetGLHome(sv);
  // The redraw is requested here, whereas PLIV_ApplyPrying makes no such request itself.
  if (sv->X != nullptr && sv->X->GLXAREA != nullptr) PLIV_handleRedisplay(sv->X->GLXAREA);
  return true;
}
