#include "viewer/graphs/contour_strips.h"

#include <deque>
#include <unordered_map>

namespace {

bool on_surface(const PLIV_SurfaceObject *SO, int n) { return n >= 0 && n < SO->N_Node; }

void lift(const PLIV_SurfaceObject *SO, int node, float offset[3]) {
  if (SO->EmbedDim != 2 || SO->NodeNormList == nullptr || !on_surface(SO, node)) return;
  for (int k = 0; k < 3; ++k) offset[k] = 3 * SO->NodeNormList[3 * node + k];
}

}  // namespace

PLIV_ContourStrips PLIV_ContourToStrips(const PLIV_SurfaceObject *SO, const PLIV_CONTOUR_EDGES *CE, int N_CE) {
  PLIV_ContourStrips out;
  if (SO == nullptr || CE == nullptr || N_CE <= 0) return out;
  const unsigned char *mask = SO->patchNodeMask;
  auto valid = [&](const PLIV_CONTOUR_EDGES &e) { return on_surface(SO, e.n1) && on_surface(SO, e.n2); };
  int start = 0;
  if (mask != nullptr) {
    start = -1;
    for (int k = 0; k < N_CE && start < 0; ++k)
      if (valid(CE[k]) && (mask[CE[k].n1] || mask[CE[k].n2])) start = k;
    if (start < 0) return out;
    lift(SO, CE[start].n2, out.offset);
  }
  // The edges shown, then chained where they meet, whatever their order
  // and direction: every edge is drawn once.
  std::vector<PLIV_CONTOUR_EDGES> shown;
  for (int k = start; k < N_CE; ++k) {
    const PLIV_CONTOUR_EDGES &e = CE[k];
    if (valid(e) && (mask == nullptr || (mask[e.n1] && mask[e.n2]))) shown.push_back(e);
  }
  std::unordered_map<int, std::vector<size_t>> at;  // the edges of each node, in order
  for (size_t k = 0; k < shown.size(); ++k) {
    at[shown[k].n1].push_back(k);
    if (shown[k].n2 != shown[k].n1) at[shown[k].n2].push_back(k);
  }
  std::vector<bool> used(shown.size(), false);
  // The unused edge at `node` leading away from it (one starting there
  // first), with its other node; false when none is left.
  auto next_from = [&](int node, int &other) {
    for (int pass = 0; pass < 2; ++pass)
      for (size_t k : at[node]) {
        if (used[k]) continue;
        const bool starts = shown[k].n1 == node;
        if (pass == 0 && !starts) continue;
        used[k] = true;
        other = starts ? shown[k].n2 : shown[k].n1;
        return true;
      }
    return false;
  };
  for (size_t k = 0; k < shown.size(); ++k) {
    if (used[k]) continue;
    used[k] = true;
    std::deque<int> strip = {shown[k].n1, shown[k].n2};
    int other = 0;
    while (strip.back() != strip.front() && next_from(strip.back(), other)) strip.push_back(other);
    while (strip.back() != strip.front() && next_from(strip.front(), other)) strip.push_front(other);
    out.strips.emplace_back(strip.begin(), strip.end());
  }
  return out;
}

PLIV_ContourStrips PLIV_ROIOutlineSegments(const PLIV_SurfaceObject *SO, const PLIV_CONTOUR_EDGES *CE, int N_CE) {
  PLIV_ContourStrips out;
  if (SO == nullptr || CE == nullptr || N_CE <= 0) return out;
  const unsigned char *mask = SO->patchNodeMask;
  if (mask != nullptr) lift(SO, CE[0].n2, out.offset);
  for (int k = 0; k < N_CE; ++k) {
    const PLIV_CONTOUR_EDGES &e = CE[k];
    if (!on_surface(SO, e.n1) || !on_surface(SO, e.n2)) continue;
    if (mask != nullptr && !(mask[e.n1] && mask[e.n2])) continue;
    out.strips.push_back({e.n1, e.n2});
  }
  return out;
}
