/*
 * Steps between voxels of a 3-D grid held as 1-D indices, and grows a region from a seed until a
 * mask or the grid edge stops it. The fill runs breadth first: it takes the next index from a
 * growing queue, asks the neighbour routine for face neighbours only, and queues those off the
 * mask that it has not seen. A separate visited array, not the output mask, decides what is
 * queued, so voxels already set in a caller's output mask do not block the fill.
 */
#include "surface/geometry/voxel_flood_fill.h"

#include <cstdlib>
#include <new>
#include <vector>

#include "surface/log/report.h"

int PLIV_VoxelNeighbors(int ijk, int ni, int nj, int nk, int ntype, int *nl) {
  static const char FuncName[] = "PLIV_VoxelNeighbors";
  if (nl == nullptr || ni < 1 || nj < 1 || nk < 1) {
    PLIV_SL_Err("Bad grid or NULL neighbour list");
    return 0;
  }
  const long nij = static_cast<long>(ni) * nj;
  // On a 4 x 3 x 2 grid index 17 leaves 5 after division by nij = 12, so i = 1, j = 1, k = 1. An
  // index past the end shows up only as k too large, since the remainders keep i and j in range.
  const int i = static_cast<int>((ijk % nij) % ni);
  const int j = static_cast<int>((ijk % nij) / ni);
  const long k = ijk / nij;
  if (i < 0 || i >= ni) {
    PLIV_SL_Err("Voxel out of bounds along i direction");
    return 0;
  }
  if (j < 0 || j >= nj) {
    PLIV_SL_Err("Voxel out of bounds along j direction");
    return 0;
  }
  if (k < 0 || k >= nk) {
    PLIV_SL_Err("Voxel out of bounds along k direction");
    return 0;
  }
  static const int face[6][3] = {{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  static const int edge[12][3] = {{-1, -1, 0}, {-1, 1, 0}, {-1, 0, -1}, {-1, 0, 1}, {0, -1, -1}, {0, -1, 1},
                                  {1, -1, 0},  {1, 1, 0},  {1, 0, -1},  {1, 0, 1},  {0, 1, -1},  {0, 1, 1}};
  static const int corner[8][3] = {{-1, -1, -1}, {-1, -1, 1}, {-1, 1, -1}, {-1, 1, 1},
                                   {1, -1, -1},  {1, -1, 1},  {1, 1, -1},  {1, 1, 1}};
  int n = 0;
  auto add = [&](const int *o) {
    const int a = i + o[0], b = j + o[1];
    const long c = k + o[2];
    // Tested on coordinates, not on the 1-D index: from i = 0, index - 1 would land at the end of
    // the previous row.
    if (a < 0 || a >= ni || b < 0 || b >= nj || c < 0 || c >= nk) return;
    nl[n++] = static_cast<int>(a + static_cast<long>(ni) * b + nij * c);
  };
  for (const auto &o : face) add(o);
  if (ntype == 0) return n;
  for (const auto &o : edge) add(o);
  if (ntype == 1) return n;
  for (const auto &o : corner) add(o);
  return n;
}

unsigned char *PLIV_FillToVoxelMask(const unsigned char *mask, int ijkseed, int ni, int nj, int nk, int *N_filled,
                                    unsigned char *filledmask) {
  static const char FuncName[] = "PLIV_FillToVoxelMask";
  int dummy = 0;
  int &count = N_filled != nullptr ? *N_filled : dummy;
  count = 0;
  if (mask == nullptr) {
    PLIV_SL_Err("Nothing to do");
    return nullptr;
  }
  const long nijk = static_cast<long>(ni) * nj * nk;
  if (ni < 1 || nj < 1 || nk < 1 || ijkseed < 0 || ijkseed >= nijk) {
    PLIV_SL_Err("Seed %d is outside the %d x %d x %d grid", ijkseed, ni, nj, nk);
    return nullptr;
  }
  if (mask[ijkseed]) {
    PLIV_SL_Err("Seed is on mask. Bad business.");
    return nullptr;
  }
  std::vector<unsigned char> visited;
  std::vector<int> candlist;  // first in, first out: `head` is the next to take
  try {
    visited.assign(static_cast<size_t>(nijk), 0);
    candlist.reserve(1024);
  } catch (const std::bad_alloc &) {
    PLIV_SL_Crit("Failed to allocate for visited or candlist");
    return nullptr;
  }
  unsigned char *result = filledmask;
  if (result == nullptr) {
    result = static_cast<unsigned char *>(std::calloc(static_cast<size_t>(nijk), 1));
    if (result == nullptr) {
      PLIV_SL_Crit("Failed to allocate");
      return nullptr;
    }
  }
  result[ijkseed] = 1;
  visited[ijkseed] = 1;
  candlist.push_back(ijkseed);
  count = 1;
  int nl[26];
  try {
    // The queue grows inside the loop, so its size is read again on each pass and entries are
    // taken by position; push_back may move the storage.
    for (size_t head = 0; head < candlist.size(); ++head) {
      const int nn = PLIV_VoxelNeighbors(candlist[head], ni, nj, nk, 0, nl);
      for (int q = 0; q < nn; ++q) {
        const int v = nl[q];
        if (mask[v]) continue;
        result[v] = 1;
        // Marked when queued, not when taken, so a voxel reached from several sides is queued and
        // counted once.
        if (!visited[v]) {
          visited[v] = 1;
          ++count;
          candlist.push_back(v);
        }
      }
    }
  } catch (const std::bad_alloc &) {
    PLIV_SL_Crit("Failed to allocate for visited or candlist");
    // Frees only an array made here; a caller's array keeps the marks set so far.
    if (filledmask == nullptr) std::free(result);
    count = 0;
    return nullptr;
  }
  return result;
}
