/*
 * Checks the inputs and parameter datasets first, then appends the point count and one record per
 * point, stopping at the first bad voxel or failed write. The checks come first so that a missing
 * dataset is found before the file is touched.
 */
#include "surface/tracts/binary_tract_records.h"

#include <cstdint>

#include "dataset/load.h"
#include "runtime/messages.h"

int SimpleWriteDetNetTr(int N_single, FILE *fout, int ***ind, THD_3DIM_DATASET **PARAMS, int pars, float **flTi,
                        int **flTi_vox, int len, const int *TV_switch, const int *Dim, const float *Ledge) {
  if (fout == nullptr || ind == nullptr || PARAMS == nullptr || TV_switch == nullptr || Dim == nullptr ||
      Ledge == nullptr || len < 0 || (len > 0 && (flTi == nullptr || flTi_vox == nullptr))) {
    ERROR_message("SimpleWriteDetNetTr: missing input");
    return 0;
  }
  const int first = N_single ? pars : 1, count = N_single ? 1 : 3;
  if (first < 0) {
    ERROR_message("SimpleWriteDetNetTr: bad parameter dataset index %d", pars);
    return 0;
  }
  for (int k = 0; k < count; ++k)
    if (PARAMS[first + k] == nullptr) {
      ERROR_message("SimpleWriteDetNetTr: parameter dataset %d is missing", first + k);
      return 0;
    }
  bool ok = std::fwrite(&len, sizeof(int), 1, fout) == 1;
  for (int p = 0; p < len && ok; ++p) {
    const int *v = flTi_vox[p];
    // Must come before the ind lookup below, which would otherwise read outside the table.
    if (v[0] < 0 || v[0] >= Dim[0] || v[1] < 0 || v[1] >= Dim[1] || v[2] < 0 || v[2] >= Dim[2]) {
      ERROR_message("SimpleWriteDetNetTr: point %d lies outside the grid (voxel %d %d %d)", p, v[0], v[1], v[2]);
      return 0;
    }
    float rec[6];
    // With Dim 64, Ledge 2 and TV_switch 0, a coordinate of 10 is written as 64 * 2 - 10 = 118.
    for (int c = 0; c < 3; ++c) rec[c] = TV_switch[c] ? flTi[p][c] : float(Dim[c]) * Ledge[c] - flTi[p][c];
    const int64_t vox = ind[v[0]][v[1]][v[2]];
    for (int k = 0; k < count; ++k) rec[3 + k] = THD_voxel_value(PARAMS[first + k], vox, 0);
    // Four floats per point with a single parameter, six with three.
    ok = std::fwrite(rec, sizeof(float), size_t(3 + count), fout) == size_t(3 + count);
  }
  if (!ok) {
    ERROR_message("SimpleWriteDetNetTr: failed to write the tract");
    return 0;
  }
  return 1;
}
