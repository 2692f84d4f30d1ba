/*
 * Cuts a box with a plane by testing its twelve edges in an order fixed by the front corner. Three
 * paths of three edges lead from that corner to the opposite one and give P0, P2 and P4; the three
 * edges left over join the paths and give P1, P3 and P5. PLIV_PlaneBoxIntersect does this for one
 * plane, PLIV_PlaneBoxSlice for a series moving from back to front with the front corner picked
 * once. The caller's corner numbering must fit kSequence, or its rows pair corners that share no
 * edge.
 */
#include "surface/geometry/plane_box_slices.h"

#include "surface/log/plain_report.h"

namespace {

// Row f: the corners in path order when corner f is in front.
constexpr int kSequence[8][8] = {{0, 4, 1, 3, 7, 5, 2, 6}, {1, 2, 0, 5, 6, 3, 4, 7}, {2, 6, 3, 1, 5, 7, 0, 4},
                                 {3, 0, 2, 7, 4, 1, 6, 5}, {4, 7, 5, 0, 3, 6, 1, 2}, {5, 1, 4, 6, 2, 0, 7, 3},
                                 {6, 5, 7, 2, 1, 4, 3, 0}, {7, 3, 6, 4, 0, 2, 5, 1}};

float dot3(const float *n, const float *v) { return n[0] * v[0] + n[1] * v[1] + n[2] * v[2]; }

// Cut point of edge u -> w into P when the plane cuts it.
bool cut_edge(const float *plane, const float *corners, int u, int w, float *P) {
  const float *cu = corners + 3 * u, *cw = corners + 3 * w;
  const float su = dot3(plane, cu) + plane[3], sw = dot3(plane, cw) + plane[3];
  // Differing signs also keep the divisor below from being zero. With su = -1 and sw = 3, lambda
  // is 1/4, a quarter of the way from u to w.
  if ((su < 0.0f) == (sw < 0.0f)) return false;
  const double lambda = -static_cast<double>(su) / (static_cast<double>(sw) - static_cast<double>(su));
  for (int k = 0; k < 3; ++k) {
    const float diff = cw[k] - cu[k];
    P[k] = static_cast<float>(static_cast<double>(cu[k]) + lambda * static_cast<double>(diff));
  }
  return true;
}

// First cut edge along the path a -> b -> c -> d.
bool cut_path(const float *plane, const float *corners, const int *V, int a, int b, int c, int d, float *P) {
  // a to d are positions in the row V, not corner numbers. The chain stops at the first cut, so a
  // later edge cannot overwrite P.
  return cut_edge(plane, corners, V[a], V[b], P) || cut_edge(plane, corners, V[b], V[c], P) ||
         cut_edge(plane, corners, V[c], V[d], P);
}

// Front (smallest n.c - n.r) and back (largest) corners, lowest index on ties.
void front_back(const float *eye, const float *plane, const float *corners, int *front, int *back) {
  const float ne = dot3(plane, eye);
  float lo = 0.0f, hi = 0.0f;
  for (int i = 0; i < 8; ++i) {
    const float e = dot3(plane, corners + 3 * i) - ne;
    if (i == 0 || e < lo) lo = e, *front = i;
    if (i == 0 || e > hi) hi = e, *back = i;
  }
}

int polygon(const float *plane, const float *corners, int f, float *P) {
  const int *V = kSequence[f];
  float *P0 = P, *P1 = P + 3, *P2 = P + 6, *P3 = P + 9, *P4 = P + 12, *P5 = P + 15;
  auto zero = [](float *Q) { Q[0] = Q[1] = Q[2] = 0.0f; };
  if (!cut_path(plane, corners, V, 0, 1, 4, 7, P0)) return zero(P0), 0;
  if (!cut_path(plane, corners, V, 0, 2, 5, 7, P2)) return zero(P2), 1;
  if (!cut_path(plane, corners, V, 0, 3, 6, 7, P4)) return zero(P4), 2;
  int count = 3;
  // An uncut joining edge repeats a neighbouring vertex without raising the count. On a unit cube
  // with normal (1, 1, 1), d = -0.5 cuts close to the front corner and gives 3; d = -1.5 cuts all
  // three joining edges and gives 6.
  auto side = [&](int a, int b, float *Q, const float *copy) {
    if (cut_edge(plane, corners, V[a], V[b], Q))
      ++count;
    else
      Q[0] = copy[0], Q[1] = copy[1], Q[2] = copy[2];
  };
  side(1, 5, P1, P0);
  side(2, 6, P3, P2);
  side(3, 4, P5, P4);
  return count;
}

}  // namespace

int PLIV_PlaneBoxIntersect(const float *eye, const float *plane, const float *corners, float *PlanePoints) {
  static const float kDefaultEye[3] = {1.0f, 1.0f, 1.0f};
  if (plane == nullptr || corners == nullptr || PlanePoints == nullptr) return 0;
  if (eye == nullptr) eye = kDefaultEye;
  int f = 0, b = 0;
  front_back(eye, plane, corners, &f, &b);
  return polygon(plane, corners, f, PlanePoints);
}

int PLIV_PlaneBoxSlice(const float *eye, float *plane, const float *corners, float *pv, int *hits, float *slice_d,
                       int nslc) {
  static const char FuncName[] = "PLIV_PlaneBoxSlice";
  if (eye == nullptr || plane == nullptr || corners == nullptr) return -1;
  if ((pv == nullptr) != (hits == nullptr)) {
    PLR_Err("Must have both or none of pv and hits");
    return -1;
  }
  if (pv == nullptr && slice_d == nullptr) {
    PLR_Err("Nothing to do!");
    return -1;
  }
  int f = 0, b = 0;
  front_back(eye, plane, corners, &f, &b);
  const float nb = dot3(plane, corners + 3 * b);
  // Starts on the back corner; the loops add step before using the constant. With back level 10,
  // front level 2 and 4 slices, step is 2 and the constants are -8, -6, -4, -2. The last plane
  // touches the front corner, which counts as non-negative, so no edge is cut there and its hit
  // count is 0.
  plane[3] = -nb;
  if (pv != nullptr) {
    if (nslc < 1) return -1;
    const float step = (nb - dot3(plane, corners + 3 * f)) / static_cast<float>(nslc);
    int most = 0;
    for (int k = 0; k < nslc; ++k) {
      plane[3] += step;
      if (slice_d != nullptr) slice_d[k] = plane[3];
      hits[k] = polygon(plane, corners, f, pv + 18 * static_cast<long>(k));
      if (hits[k] > most) most = hits[k];
    }
    return most;
  }
  // With nslc below 1, slice_d stays unwritten and the result is still 1.
  if (nslc >= 1) {
    const float step = (nb - dot3(plane, corners + 3 * f)) / static_cast<float>(nslc);
    for (int k = 0; k < nslc; ++k) {
      plane[3] += step;
      slice_d[k] = plane[3];
    }
  }
  return 1;
}
