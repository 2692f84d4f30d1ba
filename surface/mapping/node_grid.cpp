/*
 * Sorts the nodes of a surface into cubic cells, kept as offsets into one flat node list, and
 * finds the three nodes nearest to a point by visiting cells shell by shell. PLIV_Make_NodeGrid
 * settles the cell size, counts the nodes per cell and fills the list; PLIV_GridSearch_3NN starts
 * at the point's cell and widens until no unvisited cell can hold a better node. The grid stores
 * indices and no coordinates, so a search needs the same xyz list the grid was built on.
 */
#include "surface/mapping/node_grid.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "surface/log/printed_reports.h"

namespace {

int grid_axis_cell(float coord, float origin, float size, int count) {
  float v = (coord - origin) / size;
  if (v < 0.0f) return 0;
  if (v >= static_cast<float>(count)) return count - 1;
  return static_cast<int>(v);
}

int grid_cell_of(const PLIV_NodeGrid *G, const float *p, int *ix, int *iy, int *iz) {
  *ix = grid_axis_cell(p[0], G->Origin[0], G->CellSize, G->Nx);
  *iy = grid_axis_cell(p[1], G->Origin[1], G->CellSize, G->Ny);
  *iz = grid_axis_cell(p[2], G->Origin[2], G->CellSize, G->Nz);
  return (*iz * G->Ny + *iy) * G->Nx + *ix;
}

// Computed in double because a tiny cell size can give a count beyond the int range before the
// caller enlarges the cells.
double grid_cell_product(const float side[3], float size) {
  double p = 1.0;
  for (int a = 0; a < 3; ++a) p *= std::floor(side[a] / size) + 1.0;
  return p;
}

void grid_insert(int nodes[3], float dist[3], int k, float D) {
  for (int j = 0; j < 3; ++j) {
    // On equal distance the lower index goes first, so the result does not depend on the order in
    // which cells are visited.
    if (nodes[j] < 0 || dist[j] > D || (dist[j] == D && nodes[j] > k)) {
      for (int m = 2; m > j; --m) {
        nodes[m] = nodes[m - 1];
        dist[m] = dist[m - 1];
      }
      nodes[j] = k;
      dist[j] = D;
      return;
    }
  }
}

}  // namespace

PLIV_NodeGrid *PLIV_Make_NodeGrid(const float *xyz, int N, float cell) {
  static const char FuncName[] = {"PLIV_Make_NodeGrid"};
  if (!xyz || N < 1) return nullptr;
  float lo[3] = {xyz[0], xyz[1], xyz[2]}, hi[3] = {xyz[0], xyz[1], xyz[2]};
  for (int i = 1; i < N; ++i)
    for (int a = 0; a < 3; ++a) {
      lo[a] = std::min(lo[a], xyz[3 * i + a]);
      hi[a] = std::max(hi[a], xyz[3 * i + a]);
    }
  float side[3] = {hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]};
  float size = cell;
  if (!(size > 0.0f)) size = std::max(side[0], std::max(side[1], side[2]));
  // The box has no extent when all nodes coincide; any positive size then gives a single cell.
  if (!(size > 0.0f)) size = 1.0f;
  while (grid_cell_product(side, size) > 4194304.0) size *= 1.25f;

  auto *G = static_cast<PLIV_NodeGrid *>(calloc(1, sizeof(PLIV_NodeGrid)));
  if (!G) {
    PLIV_S_Err("Failed to allocate for node grid");
    return nullptr;
  }
  G->CellSize = size;
  G->Nx = static_cast<int>(std::floor(side[0] / size)) + 1;
  G->Ny = static_cast<int>(std::floor(side[1] / size)) + 1;
  G->Nz = static_cast<int>(std::floor(side[2] / size)) + 1;
  for (int a = 0; a < 3; ++a) G->Origin[a] = lo[a];
  G->Tol = static_cast<double>(std::max(G->Nx, std::max(G->Ny, G->Nz))) * static_cast<double>(size) / 2097152.0;
  const long ncells = static_cast<long>(G->Nx) * G->Ny * G->Nz;
  G->CellStart = static_cast<int *>(calloc(static_cast<size_t>(ncells) + 1, sizeof(int)));
  G->CellNodes = static_cast<int *>(malloc(static_cast<size_t>(N) * sizeof(int)));
  if (!G->CellStart || !G->CellNodes) {
    PLIV_S_Err("Failed to allocate for node grid");
    PLIV_Free_NodeGrid(G);
    return nullptr;
  }
  std::vector<int> cell_of(static_cast<size_t>(N));
  for (int k = 0; k < N; ++k) {
    int ix, iy, iz;
    cell_of[k] = grid_cell_of(G, xyz + 3 * k, &ix, &iy, &iz);
    // Counts go one slot ahead so that the running sum below turns them into start offsets: cells
    // holding 2, 0 and 3 nodes give 0, 2, 0, 3 and then 0, 2, 2, 5.
    ++G->CellStart[cell_of[k] + 1];
  }
  for (long c = 1; c <= ncells; ++c) G->CellStart[c] += G->CellStart[c - 1];
  std::vector<int> fill(static_cast<size_t>(ncells), 0);
  for (int k = 0; k < N; ++k) {
    int c = cell_of[k];
    G->CellNodes[G->CellStart[c] + fill[c]++] = k;
  }
  return G;
}

void PLIV_Free_NodeGrid(PLIV_NodeGrid *G) {
  if (!G) return;
  free(G->CellStart);
  free(G->CellNodes);
  free(G);
}

void PLIV_GridSearch_3NN(const PLIV_NodeGrid *G, const float *xyz, const float *P, int nodes[3], float dist[3]) {
  for (int j = 0; j < 3; ++j) {
    nodes[j] = -1;
    dist[j] = 0.0f;
  }
  if (!G || !xyz || !P) return;
  int ix0, iy0, iz0;
  grid_cell_of(G, P, &ix0, &iy0, &iz0);
  for (int n = 0;; ++n) {
    const int xa = std::max(0, ix0 - n), xb = std::min(G->Nx - 1, ix0 + n);
    const int ya = std::max(0, iy0 - n), yb = std::min(G->Ny - 1, iy0 + n);
    const int za = std::max(0, iz0 - n), zb = std::min(G->Nz - 1, iz0 + n);
    for (int iz = za; iz <= zb; ++iz)
      for (int iy = ya; iy <= yb; ++iy) {
        // Only the surface of the shell is visited, as its inside was done in earlier rounds. A
        // row on a z or y face is walked in full; any other row touches the shell at its two ends,
        // so for n = 2 the step of 4 goes from ix0 - 2 to ix0 + 2.
        const bool full_row = n == 0 || std::abs(iz - iz0) >= n || std::abs(iy - iy0) >= n;
        const int step = full_row ? 1 : 2 * n;
        for (int ix = ix0 - n; ix <= ix0 + n; ix += step) {
          if (ix < xa || ix > xb) continue;
          const int c = (iz * G->Ny + iy) * G->Nx + ix;
          for (int q = G->CellStart[c]; q < G->CellStart[c + 1]; ++q) {
            const int k = G->CellNodes[q];
            const float dx = P[0] - xyz[3 * k], dy = P[1] - xyz[3 * k + 1], dz = P[2] - xyz[3 * k + 2];
            const double s = static_cast<double>(dx) * dx + static_cast<double>(dy) * dy + static_cast<double>(dz) * dz;
            grid_insert(nodes, dist, k, static_cast<float>(std::sqrt(s)));
          }
        }
      }
    double B = 0.0;
    bool any = false;
    // B becomes the distance from P to the nearest side of the visited block that still has cells
    // behind it; sides already at the grid's border do not count.
    auto face = [&](bool present, double d) {
      if (!present) return;
      if (!any || d < B) B = d;
      any = true;
    };
    const double cs = G->CellSize;
    face(ix0 - n >= 1, P[0] - (G->Origin[0] + (ix0 - n) * cs));
    face(ix0 + n < G->Nx - 1, G->Origin[0] + (ix0 + n + 1) * cs - P[0]);
    face(iy0 - n >= 1, P[1] - (G->Origin[1] + (iy0 - n) * cs));
    face(iy0 + n < G->Ny - 1, G->Origin[1] + (iy0 + n + 1) * cs - P[1]);
    face(iz0 - n >= 1, P[2] - (G->Origin[2] + (iz0 - n) * cs));
    face(iz0 + n < G->Nz - 1, G->Origin[2] + (iz0 + n + 1) * cs - P[2]);
    // The whole grid has been visited, which also ends a search over fewer than three nodes.
    if (!any) break;
    // The bound is reduced a little for rounding, and the comparison is strict because an
    // unvisited node at exactly the third distance could still win by its lower index.
    if (nodes[2] >= 0 && (B - G->Tol) * 0.99999 > dist[2]) break;
  }
}
