#include "dataset/volume/seeded_distance.h"

#include <cstdlib>
#include <vector>

#include "runtime/messages.h"
#include "runtime/trace.h"

int16_t *mask_seed_distance(int nx, int ny, int nz, uint8_t *mask, const uint8_t *seeds) {
  ENTRY("mask_seed_distance");
  if (mask == nullptr || seeds == nullptr) RETURN(nullptr);
  // The bad-grid, over-long-distance and memory refusals are added, each with a message: a bad grid
  // would index outside the mask, and a distance past 32766 cannot be stored in 16 bits.
  if (nx < 1 || ny < 1 || nz < 1) {
    ERROR_message("mask_seed_distance: bad grid %d x %d x %d", nx, ny, nz);
    RETURN(nullptr);
  }
  const int64_t nxy = static_cast<int64_t>(nx) * ny, nxyz = nxy * nz;
  // The walk runs on a copy of the mask so that a refusal leaves it as it was.
  std::vector<uint8_t> open(mask, mask + nxyz);
  std::vector<int> dist(static_cast<size_t>(nxyz), 0);
  std::vector<int64_t> list;
  for (int64_t v = 0; v < nxyz; ++v) {
    if (seeds[v]) {
      dist[v] = 1;
      list.push_back(v);
      open[v] = 0;
    } else if (open[v]) {
      dist[v] = -1;
    }
  }
  if (list.empty()) RETURN(nullptr);
  for (size_t n = 0; n < list.size(); ++n) {
    const int64_t v = list[n];
    const int i = static_cast<int>(v % nx), j = static_cast<int>((v % nxy) / nx), k = static_cast<int>(v / nxy);
    const int d = dist[v] + 1;
    const int64_t nb[6] = {i > 0 ? v - 1 : -1,       i < nx - 1 ? v + 1 : -1, j > 0 ? v - nx : -1,
                           j < ny - 1 ? v + nx : -1, k > 0 ? v - nxy : -1,    k < nz - 1 ? v + nxy : -1};
    for (int64_t w : nb) {
      if (w < 0 || !open[w]) continue;
      if (d > 32766) {
        ERROR_message("mask_seed_distance: distance beyond 32766 steps");
        RETURN(nullptr);
      }
      open[w] = 0;
      dist[w] = d;
      list.push_back(w);
    }
  }
  int16_t *out = static_cast<int16_t *>(malloc(sizeof(int16_t) * static_cast<size_t>(nxyz)));
  if (out == nullptr) {
    ERROR_message("mask_seed_distance: out of memory for %lld voxels", static_cast<long long>(nxyz));
    RETURN(nullptr);
  }
  for (int64_t v = 0; v < nxyz; ++v) {
    out[v] = static_cast<int16_t>(dist[v]);
    mask[v] = dist[v] > 0 ? 1 : 0;
  }
  RETURN(out);
}
