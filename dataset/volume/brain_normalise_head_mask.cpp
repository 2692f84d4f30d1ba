/*
 * Turns a short image into a byte mask of its large bright pieces. Voxels are first compared with
 * the level interpolated from get_octant_clips; a flood fill then gathers the face-connected
 * pieces and drops the small ones.
 */
#include "dataset/volume/brain_normalise_head_mask.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "dataset/volume/brain_normalise_clips.h"
#include "dataset/volume/brain_normalise_settings.h"
#include "runtime/messages.h"
#include "runtime/trace.h"

uint8_t *mri_short2mask(MRI_IMAGE *im) {
  ENTRY("mri_short2mask");
  if (im == nullptr || im->kind != MRI_short) RETURN(nullptr);
  const int16_t *v = mri_short_ptr(im);
  if (v == nullptr) RETURN(nullptr);
  const octant_clips oc = get_octant_clips(im);
  // Computed levels are zero or more, so a negative c000 can only be the failure mark.
  if (oc.c000 < 0.0f) RETURN(nullptr);
  const int nx = im->nx, ny = im->ny, nz = im->nz;
  const int64_t nxy = static_cast<int64_t>(nx) * ny, nxyz = nxy * nz;
  uint8_t *mask = static_cast<uint8_t *>(calloc(static_cast<size_t>(nxyz), 1));
  if (mask == nullptr) {
    ERROR_message("mri_short2mask: out of memory for %lld voxels", static_cast<long long>(nxyz));
    RETURN(nullptr);
  }
  int64_t q = 0;
  for (int k = 0; k < nz; ++k)
    for (int j = 0; j < ny; ++j)
      for (int i = 0; i < nx; ++i, ++q) mask[q] = static_cast<float>(v[q]) >= octant_clip_at(oc, i, j, k) ? 1 : 0;

  // The limit is a share of the whole grid, not of the bright voxels: 1000000 voxels give 20000.
  // At 60 voxels it rounds to 1, which a single voxel meets, so the fill is skipped.
  const int64_t thr = static_cast<int64_t>(std::rint(0.02 * static_cast<double>(nxyz)));
  if (thr >= 2) {
    std::vector<int64_t> kept, walk;
    for (int64_t start = 0; start < nxyz; ++start) {
      if (!mask[start]) continue;
      walk.clear();
      // Clearing a voxel as it is queued marks it visited, so it enters walk once.
      mask[start] = 0;
      walk.push_back(start);
      // walk is both the queue and the member list of the piece. It grows during the loop, so it
      // is read by index; push_back may move its storage.
      for (size_t n = 0; n < walk.size(); ++n) {
        const int64_t w = walk[n];
        // With nx = 4 and ny = 3, w = 17 decodes to i = 1, j = 5 / 4 = 1, k = 1. The coordinates
        // stop a step from wrapping into the next row or slice.
        const int i = static_cast<int>(w % nx), j = static_cast<int>((w % nxy) / nx), k = static_cast<int>(w / nxy);
        const int64_t nb[6] = {i > 0 ? w - 1 : -1,       i < nx - 1 ? w + 1 : -1, j > 0 ? w - nx : -1,
                               j < ny - 1 ? w + nx : -1, k > 0 ? w - nxy : -1,    k < nz - 1 ? w + nxy : -1};
        for (int64_t u : nb)
          if (u >= 0 && mask[u]) {
            mask[u] = 0;
            walk.push_back(u);
          }
      }
      if (static_cast<int64_t>(walk.size()) >= thr) kept.insert(kept.end(), walk.begin(), walk.end());
    }
    // Kept voxels are set again only after the scan ends; restoring them earlier would let a later
    // start gather the same piece again.
    for (int64_t u : kept) mask[u] = 1;
  }
  if (mri_brainormalize_verbosity() > 1) {
    int64_t count = 0;
    for (int64_t u = 0; u < nxyz; ++u) count += mask[u] != 0;
    fprintf(stderr, " + mri_short2mask: %lld voxels survive\n", static_cast<long long>(count));
  }
  RETURN(mask);
}
