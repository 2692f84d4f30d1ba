/*
 * Answers two questions about a voxel grid: which surface node lies nearest to each voxel, and
 * which voxels form the outer skin of a volume. The nearest node is found by comparing every
 * unmasked voxel with every node, so the time grows with the product of the two counts. The skin
 * is found by walking grid lines inward from both ends. The two functions share no state, and both
 * number voxels with x running fastest.
 */
#include "surface/link/voxel_node_utilities.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "surface/log/printed_reports.h"
#include "surface/log/report.h"
#include "surface/objects/volume_parent_coordinates.h"

bool PLIV_ClosestNodeToVoxels(const PLIV_SurfaceObject *SO, const PLIV_VOLPAR *VP, int *closest, float *dist,
                              const unsigned char *mask, int verb) {
  static const char FuncName[] = {"PLIV_ClosestNodeToVoxels"};
  // A surface with no nodes is accepted even without a node list; its voxels all get -1.
  if (SO == nullptr || VP == nullptr || closest == nullptr || (SO->N_Node > 0 && SO->NodeList == nullptr)) {
    PLIV_S_Err("NULL input");
    return false;
  }
  const long long nx = VP->nx, ny = VP->ny, nz = VP->nz;
  // The factors are already long long, so the product is not limited to the range of int.
  const long long nvox = nx * ny * nz;
  if (verb)
    std::fprintf(stderr, "%s: Have %d nodes in surface\n%dx%dx%d (%lld) voxels in volume.\n", FuncName, SO->N_Node,
                 VP->nx, VP->ny, VP->nz, nvox);
  const int nd = SO->NodeDim > 0 ? SO->NodeDim : 3;
  long long handled = 0;
  for (long long i = 0; i < nx; i++)
    for (long long j = 0; j < ny; j++)
      for (long long k = 0; k < nz; k++) {
        // With nx 10 and ny 5, voxel (2, 3, 1) has index 2 + 10 * (3 + 5 * 1) = 82.
        const long long ijk = i + nx * (j + ny * k);
        // Written before the mask is looked at, so skipped voxels also end with a defined value.
        closest[ijk] = -1;
        if (dist != nullptr) dist[ijk] = -1.0f;
        if (mask != nullptr && mask[ijk] == 0) continue;
        THD_fvec3 iv;
        iv.xyz[0] = (float)i;
        iv.xyz[1] = (float)j;
        iv.xyz[2] = (float)k;
        THD_fvec3 mm = PLIV_THD_3dfind_to_3dmm_vp(VP, iv), dc;
        // A failed conversion ends the whole call: entries filled so far stay, and later ones are
        // not written.
        if (!PLIV_THD_3dmm_to_dicomm(VP->xxorient, VP->yyorient, VP->zzorient, mm, &dc)) return false;
        float best = 1.0237346e21f;
        int ibest = -1;
        for (int n = 0; n < SO->N_Node; n++) {
          const float *p = SO->NodeList + (long long)nd * n;
          const float dx = p[0] - dc.xyz[0], dy = p[1] - dc.xyz[1], dz = p[2] - dc.xyz[2];
          const float d2 = dx * dx + dy * dy + dz * dz;
          // Squared distances order nodes as distances do, so one square root per voxel is enough.
          // The strict comparison keeps the earlier node on a tie.
          if (d2 < best) {
            best = d2;
            ibest = n;
          }
        }
        closest[ijk] = ibest;
        if (dist != nullptr && ibest >= 0) dist[ijk] = std::sqrt(best);
        ++handled;
        if (verb && handled % 1000 == 0) {
          std::fprintf(stderr, ". @ %4lld %4lld %4lld   (%3.2f%%)\n", i, j, k, 100.0 * (double)handled / (double)nvox);
          std::fflush(stderr);
        }
      }
  return true;
}

unsigned char *PLIV_isSkin(const THD_3DIM_DATASET *dset, const float *fvec, double thresh, int *N_skin) {
  static const char FuncName[] = {"PLIV_isSkin"};
  if (dset == nullptr || fvec == nullptr || dset->daxes == nullptr) {
    PLIV_SL_Err("NULL input dset or fvec");
    return nullptr;
  }
  const long long nx = DSET_NX(dset), ny = DSET_NY(dset), nz = DSET_NZ(dset);
  if (nx < 1 || ny < 1 || nz < 1) {
    PLIV_SL_Err("NULL input dset or fvec");
    return nullptr;
  }
  // Zero-filled, so a voxel that no walk reaches stays unmarked.
  unsigned char *isskin = static_cast<unsigned char *>(std::calloc((size_t)(nx * ny * nz), 1));
  if (isskin == nullptr) {
    PLIV_SL_Crit("Failed to allocate");
    return nullptr;
  }
  int count = 0;
  // One line of n voxels starting at index `start` with stride `step`,
  // walked inward from both ends.
  auto walk = [&](long long start, long long step, long long n) {
    for (long long t = 0; t < n; t++) {
      const long long v = start + t * step;
      if ((double)fvec[v] > thresh) {
        isskin[v] = 1;
        ++count;
        break;
      }
    }
    for (long long t = n - 1; t >= 0; t--) {
      const long long v = start + t * step;
      if ((double)fvec[v] > thresh) {
        isskin[v] = 1;
        ++count;
        break;
      }
    }
  };
  for (long long k = 0; k < nz; k++)
    for (long long j = 0; j < ny; j++) walk(nx * (j + ny * k), 1, nx);
  // Lines along y: neighbours are nx entries apart, and each line starts in row 0 of its slice.
  for (long long k = 0; k < nz; k++)
    for (long long i = 0; i < nx; i++) walk(i + nx * ny * k, nx, ny);
  for (long long i = 0; i < nx; i++)
    for (long long j = 0; j < ny; j++) walk(i + nx * j, nx * ny, nz);
  if (N_skin != nullptr) *N_skin = count;
  return isskin;
}

