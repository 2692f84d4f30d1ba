/*
 * Builds the twelve edges of a scale box from a fixed table and the eight corners, then orders
 * them for drawing. The corner number links everything: it picks the world point, the screen point
 * and the quadrant code of an edge's ends. The resulting records feed the label choice, which
 * compares screen lengths and directions, while tick offsets are computed separately from an
 * edge's first point and length.
 */
#include "viewer/graphs/axis_segments.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "surface/log/printed_reports.h"

namespace {

// This is the square root of one half, so a label direction with two such components has unit
// length.
constexpr double kH = 0.7071067811865475;

struct EdgeDef {
  int c0, c1, axis, f0, f1;
  double d1[3], d2[3], lab[3];
};

// Each row holds two corners, the axis, two faces, two tick directions and a label direction. In
// the first row corners 0 and 1 differ only in bit 0, so the edge runs along x; with BR ascending,
// its ticks point into the box along +z and +y, and its label points away from it along -y and -z.
// Corner numbers must agree with PLIV_AxisBoxCorners.
const EdgeDef kEdges[12] = {
    {0, 1, 0, 0, 1, {0, 0, 1}, {0, 1, 0}, {0, -kH, -kH}},  {2, 3, 0, 1, 5, {0, 0, 1}, {0, -1, 0}, {0, kH, -kH}},
    {4, 5, 0, 0, 3, {0, 0, -1}, {0, 1, 0}, {0, -kH, kH}},  {6, 7, 0, 5, 3, {0, 0, -1}, {0, -1, 0}, {0, kH, kH}},
    {0, 2, 1, 1, 2, {1, 0, 0}, {0, 0, 1}, {-kH, 0, -kH}},  {1, 3, 1, 1, 4, {-1, 0, 0}, {0, 0, 1}, {kH, 0, -kH}},
    {4, 6, 1, 2, 3, {1, 0, 0}, {0, 0, -1}, {-kH, 0, kH}},  {5, 7, 1, 3, 4, {-1, 0, 0}, {0, 0, -1}, {kH, 0, kH}},
    {0, 4, 2, 0, 2, {1, 0, 0}, {0, 1, 0}, {-kH, -kH, 0}},  {1, 5, 2, 0, 4, {-1, 0, 0}, {0, 1, 0}, {kH, -kH, 0}},
    {2, 6, 2, 5, 2, {1, 0, 0}, {0, -1, 0}, {-kH, kH, 0}},  {3, 7, 2, 5, 4, {-1, 0, 0}, {0, -1, 0}, {kH, kH, 0}},
};

double dist(const double *a, const double *b) {
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

// Codes other than 1 and 2 fall through to the corner distance, so this is called just for codes 1
// to 3.
double key(const PLIV_AxisSegment &s, int code) {
  return code == 1 ? s.near_distance : code == 2 ? s.middle_distance : s.corner_distance;
}

}  // namespace

void PLIV_AxisBoxCorners(const PLIV_Axis *Ax, double corners[24]) {
  for (int c = 0; c < 8; ++c) {
    corners[3 * c] = Ax->BR[0][c & 1];
    corners[3 * c + 1] = Ax->BR[1][(c >> 1) & 1];
    corners[3 * c + 2] = Ax->BR[2][(c >> 2) & 1];
  }
}

std::vector<PLIV_AxisSegment> PLIV_AxisSegments(const PLIV_Axis *Ax, const double screen[24], const int quad[8],
                                                const double near_pt[3], int window_height, int code) {
  static const char FuncName[] = "PLIV_SortedAxisSegmentList";
  std::vector<PLIV_AxisSegment> out;
  if (Ax == nullptr || Ax->Style != 1) {
    PLIV_S_Err("Nothing to be done here.\nFor Scale Box type axis only.");
    return out;
  }
  if (code < 0 || code > 4) {
    PLIV_S_Err("Bad sorting code %d.\nNothing sorted.", code);
    return out;
  }
  double corners[24];
  PLIV_AxisBoxCorners(Ax, corners);
  std::vector<PLIV_AxisSegment> made;
  for (int e = 0; e < 12; ++e) {
    const EdgeDef &d = kEdges[e];
    PLIV_AxisSegment s{};
    for (int k = 0; k < 3; ++k) {
      s.P0[k] = corners[3 * d.c0 + k];
      s.P1[k] = corners[3 * d.c1 + k];
      s.tick_dir1[k] = d.d1[k];
      s.tick_dir2[k] = d.d2[k];
      s.label_dir[k] = d.lab[k];
    }
    s.world_length = dist(s.P0, s.P1);
    const double *s0 = screen + 3 * d.c0, *s1 = screen + 3 * d.c1;
    s.screen_delta[0] = s1[0] - s0[0];
    s.screen_delta[1] = s1[1] - s0[1];
    s.screen_depth_delta = s1[2] - s0[2];
    s.screen_length = std::hypot(s.screen_delta[0], s.screen_delta[1]);
    s.edge = e;
    s.corners[0] = d.c0, s.corners[1] = d.c1;
    s.faces[0] = d.f0, s.faces[1] = d.f1;
    s.quadrants[0] = quad ? quad[d.c0] : 0;
    s.quadrants[1] = quad ? quad[d.c1] : 0;
    s.axis = d.axis;
    const double mid[3] = {(s.P0[0] + s.P1[0]) / 2, (s.P0[1] + s.P1[1]) / 2, (s.P0[2] + s.P1[2]) / 2};
    s.near_distance = std::min(dist(s.P0, near_pt), dist(s.P1, near_pt));
    s.middle_distance = dist(mid, near_pt);
    // Screen y counts from the top, so these distances are taken from the window's bottom left
    // corner, at (0, window_height). On a tie corner_end names the second end.
    const double d0 = std::hypot(s0[0], s0[1] - window_height), d1 = std::hypot(s1[0], s1[1] - window_height);
    s.corner_distance = std::min(d0, d1);
    s.corner_end = d1 <= d0 ? 1 : 0;
    made.push_back(s);
  }
  if (code >= 1 && code <= 3) {
    for (const PLIV_AxisSegment &s : made) {
      // The record goes in before the first one with a larger key, so the list stays ascending and
      // equal keys keep their edge order.
      auto it = out.begin();
      while (it != out.end() && !(key(*it, code) > key(s, code))) ++it;
      out.insert(it, s);
    }
  } else if (code == 4) {
    // Edges with a nonzero code at both ends go last in edge order; the others come first, in
    // reverse. Without quad all codes are 0, which gives edges 11 down to 0.
    std::vector<PLIV_AxisSegment> head, tail;
    for (const PLIV_AxisSegment &s : made) {
      if (s.quadrants[0] && s.quadrants[1])
        tail.push_back(s);
      else
        head.insert(head.begin(), s);
    }
    out = head;
    out.insert(out.end(), tail.begin(), tail.end());
  } else {
    out.push_back(made[0]);
    for (int e = 11; e >= 1; --e) out.push_back(made[e]);
  }
  return out;
}

double PLIV_AxisSegmentsCosine(const PLIV_AxisSegment *a, const PLIV_AxisSegment *b) {
  if (a == nullptr || b == nullptr || a->screen_length == 0 || b->screen_length == 0) return 0;
  // The absolute value makes opposite directions count as parallel. Deltas (3, 4) and (4, 3), both
  // of length 5, give (12/5 + 12/5) / 5 = 0.96.
  return std::fabs((a->screen_delta[0] * b->screen_delta[0] / b->screen_length +
                    a->screen_delta[1] * b->screen_delta[1] / b->screen_length) /
                   a->screen_length);
}

std::vector<double> PLIV_AxisTickOffsets(const double P0[3], double L, double t, double *start_offset) {
  std::vector<double> out;
  *start_offset = 0;
  const double r = std::sqrt(P0[0] * P0[0] + P0[1] * P0[1] + P0[2] * P0[2]);
  // A spacing below a thousandth has no start (and would not show).
  if (!(t >= 0.001) || !(L >= 0) || !std::isfinite(r) || L / t > 100000 || 1000 * r > 9.0e18) return out;
  // Both values are cut to whole thousandths. The checks above keep o at 1 or more, so the
  // remainder is defined, and keep m within the range of long long.
  const long long m = static_cast<long long>(1000 * r), o = static_cast<long long>(1000 * t);
  if (m % o != 0) *start_offset = t * static_cast<double>((m / o) / 1000);
  // The end of the edge is excluded: a start of 0, L = 10 and t = 2.5 give 0, 2.5, 5 and 7.5.
  for (long long k = 0; k * t < L; ++k) out.push_back(*start_offset + k * t);
  return out;
}

void PLIV_AxisLabelFlags(const PLIV_AxisSegment *const three[3], bool flags[3]) {
  flags[0] = flags[1] = flags[2] = false;
  // The sort works on indices so that each flag lands at its edge's place in the input. All three
  // pointers must be valid.
  int idx[3] = {0, 1, 2};
  // longest first; an equal length counts as longer for the later record
  std::sort(idx, idx + 3, [&](int a, int b) {
    const double la = three[a]->screen_length, lb = three[b]->screen_length;
    return la > lb || (la == lb && a > b);
  });
  const PLIV_AxisSegment *L = three[idx[0]], *M = three[idx[1]], *S = three[idx[2]];
  flags[idx[0]] = true;
  // A cosine of 0.9 is an angle of about 26 degrees, so an edge closer than that to the longest
  // one's direction gets no label.
  flags[idx[1]] = PLIV_AxisSegmentsCosine(L, M) < 0.9;
  // The middle edge matters here only if it was labelled: when its cosine with the longest is
  // 0.95, the shortest is tested against the longest alone.
  flags[idx[2]] = PLIV_AxisSegmentsCosine(L, S) < 0.9 && (!flags[idx[1]] || PLIV_AxisSegmentsCosine(M, S) < 0.9);
}
