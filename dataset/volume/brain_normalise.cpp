/*
 * Turns a head image into a byte image of the brain on a species' standard grid. After the entry
 * point has checked and scaled the input to shorts, one long routine reorients it, masks the head,
 * finds the centre of mass, warps, rescales, remasks and clips, then packs bytes and optionally
 * warps the brain back. The two warp callbacks and the DICOM mapping read six file-level
 * coefficients that the routine sets just before warping. A later normalisation overwrites them,
 * so map coordinates before starting another, and do not let two runs overlap.
 */
#include "dataset/volume/brain_normalise.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "dataset/coordinates.h"
#include "dataset/editing/edit_empty_copy.h"
#include "dataset/editing/edit_items.h"
#include "dataset/editing/edit_substitute_brick.h"
#include "dataset/open_one.h"
#include "dataset/statistics.h"
#include "dataset/volume/automask.h"
#include "dataset/volume/brain_normalise_clips.h"
#include "dataset/volume/brain_normalise_head_mask.h"
#include "dataset/volume/brain_normalise_settings.h"
#include "dataset/volume/flip_scale.h"
#include "dataset/volume/seeded_distance.h"
#include "dataset/write.h"
#include "image/mri_copy.h"
#include "image/mri_max.h"
#include "image/mri_to_short.h"
#include "image/warp3d.h"
#include "runtime/environ.h"
#include "runtime/messages.h"
#include "runtime/trace.h"

namespace {

// Warp coefficients of the last normalisation.
float g_ax = 1.0f, g_bx = 0.0f, g_ay = 1.0f, g_by = 0.0f, g_az = 1.0f, g_bz = 0.0f;

// Counts NaN and infinite values so the caller can refuse the image before any of them reach the
// scale factor. A complex value counts once even if both parts are bad. Other kinds, and an image
// without data, give 0.
int64_t nonfinite_values(MRI_IMAGE *im) {
  int64_t bad = 0;
  if (im->kind == MRI_float) {
    const float *v = mri_float_ptr(im);
    for (int64_t q = 0; v != nullptr && q < im->nvox; ++q) bad += !std::isfinite(v[q]);
  } else if (im->kind == MRI_double) {
    const double *v = mri_double_ptr(im);
    for (int64_t q = 0; v != nullptr && q < im->nvox; ++q) bad += !std::isfinite(v[q]);
  } else if (im->kind == MRI_complex) {
    const complex *v = mri_complex_ptr(im);
    for (int64_t q = 0; v != nullptr && q < im->nvox; ++q) bad += !(std::isfinite(v[q].r) && std::isfinite(v[q].i));
  }
  return bad;
}

// Writes a 3-D image in R-L, A-P, I-S order as a dataset for inspection,
// under the first of base, base_1, base_2, ... that names no dataset yet.
// It takes a free numbered name rather than forcing the overwrite switch on and
// leaving it set to NO, so no dataset is replaced and the user's setting stays.
void WRITE_MRI_IMAGE_3D_RAI(const char *base, MRI_IMAGE *im) {
  if (im->nz < 2 || im->nt != 1) {
    fprintf(stderr, "-- Error WRITE_MRI_IMAGE_3D_RAI: image not 3D\n");
    return;
  }
  std::string prefix = base;
  // A result of 0 or more from THD_is_dataset means the name is taken. The names tried are base,
  // then base_1 up to base_999; when that last one is taken too, n is 1000 and the function gives
  // up without writing.
  for (int n = 1; THD_is_dataset(nullptr, prefix.c_str(), -1) >= 0; ++n) {
    if (n > 999) {
      fprintf(stderr, "-- Error WRITE_MRI_IMAGE_3D_RAI: no free name for %s\n", base);
      return;
    }
    prefix = std::string(base) + "_" + std::to_string(n);
  }
  THD_3DIM_DATASET *ds = EDIT_empty_copy(nullptr);
  THD_ivec3 n{{im->nx, im->ny, im->nz}};
  THD_fvec3 d{{im->dx, im->dy, im->dz}};
  THD_fvec3 o{{im->xo, im->yo, im->zo}};
  // The codes 0, 3, 4 are R-L, A-P and I-S, the order the caller must already have put the image
  // in; nothing is reordered here.
  THD_ivec3 orient{{0, 3, 4}};
  EDIT_dset_items(ds, EKV_prefix, prefix.c_str(), EKV_datum_all, im->kind, EKV_nxyz, n, EKV_xyzdel, d, EKV_xyzorg, o,
                  EKV_xyzorient, orient, EKV_malloc_type, 2, EKV_view_type, 0, EKV_type, 0, EKV_func_type, 11,
                  EKV_none);
  // The dataset borrows the image's own pixels instead of copying them, so im must stay alive
  // until the pointer is detached below.
  EDIT_substitute_brick(ds, 0, im->kind, mri_data_pointer(im));
  fprintf(stderr, "Notice WRITE_MRI_IMAGE_3D_RAI: Wrote %s\n", prefix.c_str());
  THD_refresh_brick_stats(ds);
  if (!THD_write_3dim_dataset(nullptr, nullptr, ds, true))
    fprintf(stderr, "-- Error WRITE_MRI_IMAGE_3D_RAI: could not write %s\n", prefix.c_str());
  // Detach the borrowed pixels before freeing the dataset; otherwise they would be freed with it
  // and the caller's image would be left with a dangling pointer.
  mri_set_data_pointer(nullptr, DSET_BRICK(ds, 0));
  THD_free_dataset(ds);
}

// Histogram of the values 0..32767 (others are not counted).
std::vector<int> level_histogram(const int16_t *v, int64_t n) {
  // One bin for each non-negative int16_t value, so v[q] can index directly once negatives are
  // skipped.
  std::vector<int> h(32768, 0);
  for (int64_t q = 0; q < n; ++q)
    if (v[q] >= 0) ++h[v[q]];
  return h;
}

// Step: keep the brain cluster of the standard image, its holes filled.
void remask_standard(MRI_IMAGE *std_im, int verb) {
  // Works in place: voxels outside the final mask become 0 and the others keep their value,
  // including dim ones inside filled holes. If fewer than two distinct positive levels exist, hi
  // stays -1 and the image is left as it was.
  const int nx = std_im->nx, ny = std_im->ny, nz = std_im->nz;
  const int64_t nxyz = std_im->nxyz;
  int16_t *v = mri_short_ptr(std_im);
  if (verb > 1) fprintf(stderr, "++mri_brainormalize: Remasking.\n++mri_brainormalize:     Build histogram\n");
  std::vector<int> hist = level_histogram(v, nxyz);
  if (verb > 1) fprintf(stderr, "++mri_brainormalize:     Find min\n");
  int lo = -1, hi = -1;
  for (int l = 1; l < 32768; ++l)
    if (hist[l]) {
      lo = l;
      break;
    }
  if (lo > 0)
    for (int l = 32767; l > lo; --l)
      if (hist[l]) {
        hi = l;
        break;
      }
  if (lo > 0 && hi > 0) {
    if (verb > 1) fprintf(stderr, "++mri_brainormalize:     Find Median\n");
    int64_t total = 0;
    for (int l = lo; l <= hi; ++l) total += hist[l];
    int m = lo;
    // The median covers positive levels only, so background zeros do not pull it down. With 3
    // voxels at level 10 and 4 at level 20, total / 2 is 3, the running count reaches it at level
    // 10, m becomes 11 and the threshold is int(4.4) = 4.
    if (total >= 2) {
      int64_t run = 0;
      int l = lo;
      for (; l <= hi; ++l) {
        run += hist[l];
        if (run >= total / 2) break;
      }
      m = l + 1;
    }
    const int thr = static_cast<int>(0.4 * m);
    if (verb > 1)
      fprintf(stderr, "++mri_brainormalize: masking standard image %d..%d\n", thr, 32767);
    else if (verb == 1)
      fprintf(stderr, "++mri_brainormalize: Eroding, clustering ...\n");
    std::vector<uint8_t> mask(static_cast<size_t>(nxyz));
    // The value 32767 is what the rescale step stores for anything too large, so saturated voxels
    // start outside the mask. They can still return when holes are filled.
    for (int64_t q = 0; q < nxyz; ++q) mask[q] = (thr < v[q] && v[q] != 32767) ? 1 : 0;
    if (verb > 1) fprintf(stderr, "++mri_brainormalize: eroding...\n");
    THD_mask_erode(nx, ny, nz, mask.data(), 1, 2);
    if (verb > 1) fprintf(stderr, "++mri_brainormalize: clustering 1...\n");
    THD_mask_clust(nx, ny, nz, mask.data());
    // Clustering the inverted mask keeps just the largest background region. Flipping back then
    // turns everything else into brain, which fills cavities that do not connect to that
    // background.
    for (uint8_t &b : mask) b = !b;
    if (verb > 1) fprintf(stderr, "++mri_brainormalize: clustering 2...\n");
    THD_mask_clust(nx, ny, nz, mask.data());
    for (uint8_t &b : mask) b = !b;
    for (int64_t q = 0; q < nxyz; ++q)
      if (!mask[q]) v[q] = 0;
  }
  if (verb > 1) fprintf(stderr, "++mri_brainormalize: Remask Done...\n");
}

// Step: clip the brightest 1% of the standard image.
void clip_top(MRI_IMAGE *std_im, int verb) {
  int16_t *v = mri_short_ptr(std_im);
  const int64_t nxyz = std_im->nxyz;
  if (verb > 1)
    fprintf(stderr, "++mri_brainormalize: clipping top...\n");
  else if (verb == 1)
    fprintf(stderr, "++mri_brainormalize: Clipping extreme values.\n");
  std::vector<int> hist = level_histogram(v, nxyz);
  int64_t all = 0;
  // Zero background is counted as well, so the 1% is a share of the grid and not of the brain.
  // With fewer than 100 counted voxels the target is 0, clip stays at 32767 and nothing changes.
  for (int l = 0; l < 32767; ++l) all += hist[l];
  const int64_t target = static_cast<int64_t>(0.01 * static_cast<double>(all));
  int clip = 32767, from = 0;
  if (target > 0) {
    clip = 0;
    int64_t run = 0;
    bool met = false;
    for (int l = 32767; l >= 2; --l) {
      if (!met && hist[l]) {
        from = l;
        met = true;
      }
      run += hist[l];
      // The level that reaches the target is itself lowered by one. With a target of 10, 6 voxels
      // at 900 and 7 at 850, the count goes 6, then 13, so clip is 849 and from is 900.
      if (run >= target) {
        clip = l - 1;
        break;
      }
    }
  }
  if (verb > 1) fprintf(stderr, " + 99%% clipping at %d (from %d)\n", clip, from);
  for (int64_t q = 0; q < nxyz; ++q)
    if (v[q] > clip) v[q] = static_cast<int16_t>(clip);
}

// Step: distance from a central box of the brain, as brightness.
void distize(MRI_IMAGE *std_im, int verb) {
  const int nx = std_im->nx, ny = std_im->ny, nz = std_im->nz;
  const int64_t nxyz = std_im->nxyz;
  int16_t *v = mri_short_ptr(std_im);
  // The seed box spans 30% to 70% of the grid in x and y and 45% to 65% in z; with nx = 100 that
  // is columns 30 to 70. Only brain voxels within it become seeds.
  const int i0 = static_cast<int>(std::rint(0.3 * nx)), i1 = static_cast<int>(std::rint(0.7 * nx));
  const int j0 = static_cast<int>(std::rint(0.3 * ny)), j1 = static_cast<int>(std::rint(0.7 * ny));
  const int k0 = static_cast<int>(std::rint(0.45 * nz)), k1 = static_cast<int>(std::rint(0.65 * nz));
  std::vector<uint8_t> inside(static_cast<size_t>(nxyz)), seeds(static_cast<size_t>(nxyz), 0);
  int64_t q = 0;
  for (int k = 0; k < nz; ++k)
    for (int j = 0; j < ny; ++j)
      for (int i = 0; i < nx; ++i, ++q) {
        inside[q] = v[q] > 0;
        seeds[q] = inside[q] && i >= i0 && i <= i1 && j >= j0 && j <= j1 && k >= k0 && k <= k1;
      }
  if (verb > 0) fprintf(stderr, " + distizing\n");
  int16_t *dist = mask_seed_distance(nx, ny, nz, inside.data(), seeds.data());
  // Without a distance map the image keeps its clipped brightness, and the pipeline carries on.
  if (dist == nullptr) return;
  q = 0;
  for (int k = 0; k < nz; ++k)
    for (int j = 0; j < ny; ++j)
      for (int i = 0; i < nx; ++i, ++q) {
        if (dist[q] <= 0) {
          v[q] = 0;
          continue;
        }
        // Count the grid steps from the voxel to the box along each axis, 0 inside it. Their sum
        // is the length of a direct walk, against which the measured distance is compared.
        const int ei = i < i0 ? i0 - i : (i > i1 ? i - i1 : 0);
        const int ej = j < j0 ? j0 - j : (j > j1 ? j - j1 : 0);
        const int ek = k < k0 ? k0 - k : (k > k1 ? k - k1 : 0);
        // The ratio brightens voxels reached by a detour. With 5 steps to the box, a distance of 6
        // gives 100 - 98.9, stored as 1, while a distance of 9 gives 150 - 98.9, stored as 51. A
        // distance of 3 gives 50 - 98.9, stored as -48, so later code must accept negatives.
        const float val = static_cast<float>(dist[q]) * 100.0f / static_cast<float>(ei + ej + ek + 1) - 98.9f;
        v[q] = static_cast<int16_t>(static_cast<int>(std::min(255.0f, val)));
      }
  free(dist);
}

// The byte image of the standard image: scaled into 0..255 when brighter,
// else the values clamped to 0..255.
MRI_IMAGE *to_bytes(MRI_IMAGE *std_im, int verb) {
  MRI_IMAGE *out = mri_new_7D_generic(std_im->nx, std_im->ny, std_im->nz, std_im->nt, std_im->nu, std_im->nv,
                                      std_im->nw, MRI_byte, 1);
  mri_copy_aux(out, std_im);
  const int16_t *v = mri_short_ptr(std_im);
  uint8_t *b = mri_byte_ptr(out);
  int top = 0;
  for (int64_t q = 0; q < std_im->nvox; ++q) top = std::max(top, static_cast<int>(v[q]));
  if (top > 255) {
    const float f = static_cast<float>(255.0 / top);
    if (verb > 0) fprintf(stderr, " + scaling by fac=%g\n", f);
    for (int64_t q = 0; q < std_im->nvox; ++q) {
      // Adding 0.49 before truncating rounds to nearest with exact halves going down. With top =
      // 510 the factor is 0.5, so 301 becomes 150.5 and is stored as 150, and 510 becomes 255.
      const int val = static_cast<int>(static_cast<double>(static_cast<float>(v[q]) * f) + 0.49);
      b[q] = static_cast<uint8_t>(std::clamp(val, 0, 255));
    }
  } else {
    // Clamped, not wrapped modulo 256: a negative value left by the distance step would become bright.
    for (int64_t q = 0; q < std_im->nvox; ++q) b[q] = static_cast<uint8_t>(std::clamp(static_cast<int>(v[q]), 0, 255));
  }
  return out;
}

// The body of mri_brainormalize after the argument checks; `sim` is the
// short copy of the input, owned here.
MRI_IMAGE *normalise(MRI_IMAGE *sim, int xcode, int ycode, int zcode, MRI_IMAGE **back, int verb) {
  // Reorient to R-L, A-P, I-S.
  int slot[3] = {0, 0, 0};
  // Each slot is an output axis and holds the 1-based input axis that feeds it, negative when that
  // axis must be reversed. Codes 3, 0, 5 give slots 2, 1, -3. If two codes name the same body
  // direction, a slot stays 0 and goes to mri_flip3D like that.
  const int codes[3] = {xcode, ycode, zcode};
  for (int a = 0; a < 3; ++a) {
    const int axis = a + 1;
    switch (codes[a]) {
      case 0: slot[0] = axis; break;
      case 1: slot[0] = -axis; break;
      case 2: slot[1] = -axis; break;
      case 3: slot[1] = axis; break;
      case 4: slot[2] = axis; break;
      default: slot[2] = -axis; break;
    }
  }
  MRI_IMAGE *rai = sim;
  if (!(slot[0] == 1 && slot[1] == 2 && slot[2] == 3)) {
    if (verb > 1) fprintf(stderr, "++mri_brainormalize: flipping to RAI orientation\n");
    rai = mri_flip3D(slot[0], slot[1], slot[2], sim);
    // From here rai is the one image to free, whether it is the flipped copy or sim itself.
    mri_free(sim);
    if (rai == nullptr) return nullptr;
  }
  int16_t *r = mri_short_ptr(rai);
  if (r == nullptr) {
    mri_free(rai);
    return nullptr;
  }
  const int nx = rai->nx, ny = rai->ny, nz = rai->nz;
  const int64_t nxy = static_cast<int64_t>(nx) * ny, nxyz = nxy * nz;
  const float rdx = rai->dx, rdy = rai->dy, rdz = rai->dz;
  // Spacings are used as positive lengths, with 1 standing in for an unset 0 so the divisions
  // below are defined. The signed originals are kept for the header of the back-projected image.
  const float dxp = rdx != 0.0f ? std::fabs(rdx) : 1.0f;
  const float dyp = rdy != 0.0f ? std::fabs(rdy) : 1.0f;
  const float dzp = rdz != 0.0f ? std::fabs(rdz) : 1.0f;

  // Head mask, filled, cut at the top of the head and one brain height below.
  if (verb > 1) fprintf(stderr, "++mri_brainormalize: making mask\n");
  uint8_t *mask = mri_short2mask(rai);
  if (mask == nullptr) {
    mri_free(rai);
    return nullptr;
  }
  // Usable only while mask is still allocated; once it has been freed below, failures must free
  // rai alone.
  auto fail_mask = [&]() -> MRI_IMAGE * {
    free(mask);
    mri_free(rai);
    return nullptr;
  };
  THD_mask_fillin_once(nx, ny, nz, mask, 2);
  THD_mask_dilate_nn(nx, ny, nz, mask, 5, 2);
  THD_mask_dilate_nn(nx, ny, nz, mask, 5, 2);
  int count = THD_mask_voxel_count(static_cast<int>(nxyz), mask);
  if (verb > 1) fprintf(stderr, "++mri_brainormalize: filled in mask now has %d voxels\n", count);
  if (count < 1000) return fail_mask();
  std::vector<int> slice(static_cast<size_t>(nz));
  for (int k = 0; k < nz; ++k) slice[k] = THD_mask_voxel_count(static_cast<int>(nxy), mask + k * nxy);
  // A slice counts as the top of the head if the mask covers 1% of it, 1.5% of the one below and
  // 2% of the next, so a stray bright patch above the head is passed over. For 256 by 256 slices
  // the limits are 655, 983 and 1310 voxels.
  const int t1 = static_cast<int>(0.01 * nxy), t2 = static_cast<int>(0.015 * nxy), t3 = static_cast<int>(0.02 * nxy);
  int ktop = -1;
  for (int k = nz - 1; k >= 3; --k)
    if (slice[k] >= t1 && slice[k - 1] >= t2 && slice[k - 2] >= t3) {
      ktop = k;
      break;
    }
  if (ktop < 0) return fail_mask();
  if (ktop < nz - 1) {
    if (verb > 0) fprintf(stderr, "++mri_brainormalize: top clip above slice %d\n", ktop);
    std::memset(mask + (ktop + 1) * nxy, 0, static_cast<size_t>((nz - 1 - ktop) * nxy));
  }
  // The brain height is converted from millimetres to slices. With ktop 150, a height of 180 and 2
  // mm slices, kbot is 60, so slices 0 to 60 are cleared and 90 remain. If the image ends well
  // before that depth, kbot is negative and nothing is cut.
  const int kbot = static_cast<int>(static_cast<float>(ktop) - brainorm_brain_height() / dzp);
  if (kbot >= 0) {
    if (verb > 0) fprintf(stderr, "++mri_brainormalize: bot clip below slice %d\n", kbot);
    std::memset(mask, 0, static_cast<size_t>((kbot + 1) * nxy));
  }
  count = THD_mask_voxel_count(static_cast<int>(nxyz), mask);
  if (count < 1000) return fail_mask();
  if (verb > 1) fprintf(stderr, "++mri_brainormalize: applying mask to image; %d voxels\n", count);
  for (int64_t q = 0; q < nxyz; ++q)
    if (!mask[q]) r[q] = 0;
  free(mask);
  if (verb > 1) WRITE_MRI_IMAGE_3D_RAI("sim", rai);

  // Centre of mass of the top slab.
  const int k0 = std::max(0, static_cast<int>(std::rint(ktop - 110.0 / dzp)));
  float s = 0.0f, si = 0.0f, sj = 0.0f, sk = 0.0f;
  for (int k = k0; k <= ktop; ++k)
    for (int j = 0; j < ny; ++j)
      for (int i = 0; i < nx; ++i) {
        const float val = r[i + nx * (j + static_cast<int64_t>(ny) * k)];
        s += val;
        si += val * static_cast<float>(i);
        sj += val * static_cast<float>(j);
        sk += val * static_cast<float>(k);
      }
  // A slab that sums to zero has no centre, and the divisions below would give NaN.
  if (s == 0.0f) {
    mri_free(rai);
    return nullptr;
  }
  // The centre is in voxel indices of the reoriented image, not millimetres. It is taken before
  // the bottom cuts, so they do not shift the alignment.
  const float ci = si / s, cj = sj / s, ck = sk / s;

  // Bottom cuts.
  if (mri_brainormalize_cuts()[0] != '\0') {
    if (mri_brainormalize_species() != BRAINORM_HUMAN) {
      WARNING_message("Bottom cuts not set for non-humans, option ignored");
      mri_brainormalize_set_cuts(nullptr);
    } else {
      const char *cuts = mri_brainormalize_cuts();
      // The slices 85 mm and 110 mm below the top, where the front and back cuts and the side cuts
      // taper out. If one is zero or negative its loops never run, so there is no division by
      // zero.
      const float zA = static_cast<float>(ktop) - 85.0f / dzp, zB = static_cast<float>(ktop) - 110.0f / dzp;
      auto zero_rows = [&](int k, int jlo, int jhi) {
        for (int j = std::max(jlo, 0); j <= std::min(jhi, ny - 1); ++j)
          std::memset(r + k * nxy + static_cast<int64_t>(j) * nx, 0, sizeof(int16_t) * nx);
      };
      auto zero_cols = [&](int k, int ilo, int ihi) {
        for (int j = 0; j < ny; ++j)
          for (int i = std::max(ilo, 0); i <= std::min(ihi, nx - 1); ++i)
            r[k * nxy + static_cast<int64_t>(j) * nx + i] = 0;
      };
      // Clears a wedge at the front, since j grows from anterior to posterior. It takes all rows
      // before the centre at slice 0 and shrinks to none at zA: with cj = 100 and zA = 80, slice
      // 40 loses rows 0 to 49.
      if (std::strchr(cuts, 'A') != nullptr) {
        if (verb > 0) INFO_message("AI cut");
        for (int k = 0; k < zA && k < nz; ++k) {
          const double jmax = (1.0 - static_cast<float>(k / zA)) * cj;
          zero_rows(k, 0, static_cast<int>(std::ceil(jmax)) - 1);
        }
      }
      // The matching wedge at the back starts at the centre row in slice 0 and retreats by 110 mm
      // of rows at zA. With 1 mm rows, cj = 100 and zA = 80, slice 40 loses row 155 onwards.
      if (std::strchr(cuts, 'P') != nullptr) {
        if (verb > 0) INFO_message("PI cut");
        const float D = (110.0f / dyp + cj) - cj;
        for (int k = 0; k < zA && k < nz; ++k)
          zero_rows(k, static_cast<int>(static_cast<float>(k) * D / zA + cj), ny - 1);
      }
      if (std::strchr(cuts, 'R') != nullptr) {
        if (verb > 0) INFO_message("RI cut");
        for (int k = 0; k < zB && k < nz; ++k) {
          const double imax = (1.0 - static_cast<float>(k / zB)) * ci;
          zero_cols(k, 0, static_cast<int>(std::ceil(imax)) - 1);
        }
      }
      // The left wedge works like the back one, but along columns, retreating 70 mm over the
      // slices up to zB.
      if (std::strchr(cuts, 'L') != nullptr) {
        if (verb > 0) INFO_message("LI cut");
        const float D = (70.0f / dxp + ci) - ci;
        for (int k = 0; k < zB && k < nz; ++k)
          zero_cols(k, static_cast<int>(static_cast<float>(k) * D / zB + ci), nx - 1);
      }
    }
  }

  // Warp onto the standard grid, the centre of mass on the target point.
  const float d = brainorm_voxel_size(), ox = brainorm_xorg(), oy = brainorm_yorg(), oz = brainorm_zorg();
  // The coefficients turn a standard-grid index into an input index so that the target point lands
  // on the centre of mass. With d = 1, dxp = 2, ox = -80 and ci = 60, g_ax is 0.5 and g_bx is 20;
  // standard column 80, at x = 0, then reads input column 60. They must be set before mri_warp3D,
  // whose callbacks read them.
  g_ax = d / dxp;
  g_bx = ci - (0.0f - ox) / dxp;
  g_ay = d / dyp;
  g_by = cj - (brainorm_target_ycm() - oy) / dyp;
  g_az = d / dzp;
  g_bz = ck - (brainorm_target_zcm() - oz) / dzp;
  // Reads the input 5 mm higher, so a monkey brain sits 5 mm lower on the standard grid.
  if (mri_brainormalize_species() == BRAINORM_MONKEY) g_bz = static_cast<float>(g_bz + 5.0 / dzp);
  const int snx = brainorm_nx(), sny = brainorm_ny(), snz = brainorm_nz();
  if (verb > 1)
    fprintf(stderr,
            "++mri_brainormalize: warping to standard grid\nold icm = [%f %f %f],\na = [%f %f %f], b = [%f %f %f]\n"
            "thd_bn_nxyz=[%d %d %d]\n",
            ci, cj, ck, g_ax, g_ay, g_az, g_bx, g_by, g_bz, snx, sny, snz);
  mri_warp3D_set_kernel(WARP3D_CUBIC);
  // The callback gives, for an output voxel, the position to read in the source image. That is why
  // the forward map fills the standard grid and the inverse map serves the back-projection.
  MRI_IMAGE *std_im = mri_warp3D(rai, snx, sny, snz, brainorm_warp_forward);
  mri_free(rai);
  if (std_im == nullptr) return nullptr;
  std_im->dx = std_im->dy = std_im->dz = d;
  std_im->xo = ox;
  std_im->yo = oy;
  std_im->zo = oz;
  int16_t *sv = mri_short_ptr(std_im);
  const int64_t sn = std_im->nvox;
  if (verb > 1) {
    fprintf(stderr, "++mri_brainormalize: sar points to %lld values.\n", static_cast<long long>(sn));
    fprintf(stderr, "++mri_brainormalize: sar[%d] = %d, sar[%lld]=%d, sar[%lld]=%d\n", 0, sv[0],
            static_cast<long long>(sn / 2), sv[sn / 2], static_cast<long long>(sn - 1), sv[sn - 1]);
    WRITE_MRI_IMAGE_3D_RAI("tim", std_im);
  }

  // Rescale so that the local clip level becomes 1000.
  if (verb > 0) fprintf(stderr, "++mri_brainormalize: Rescaling.\n");
  // The clip level varies with position, which evens out shading across the head. A voxel of 300
  // where the local level is 400 becomes 750. If the first corner's level is not positive,
  // rescaling is skipped.
  const octant_clips oc = get_octant_clips(std_im);
  if (oc.c000 > 0.0f) {
    int64_t q = 0;
    for (int k = 0; k < snz; ++k)
      for (int j = 0; j < sny; ++j)
        for (int i = 0; i < snx; ++i, ++q) {
          const float val = static_cast<float>(sv[q]) * 1000.0f / octant_clip_at(oc, i, j, k);
          int16_t out;
          // The range and NaN tests come before the conversion because casting an unrepresentable
          // float to an integer is undefined. Negative results, which cubic interpolation can
          // produce, end as 0.
          if (val < -32767.0f)
            out = 0;
          else if (val > 32767.0f)
            out = 32767;
          else if (!(val == val))
            out = 0;
          else
            out = static_cast<int16_t>(std::max(0, static_cast<int>(std::rint(val))));
          sv[q] = out;
        }
  }
  // Remasking runs unless the environment says no, whereas the distance step runs only on a yes.
  // Remasking comes first so that the 1% clip and the distances see the cleaned brain.
  if (!ORNU_noenv("REMASK")) remask_standard(std_im, verb);
  clip_top(std_im, verb);
  if (ORNU_yesenv("DISTIZE")) distize(std_im, verb);
  // The bytes must be made now, because the back-projection below overwrites std_im with a
  // two-level mask.
  MRI_IMAGE *result = to_bytes(std_im, verb);

  // Back-projection onto the reoriented input's grid.
  if (back != nullptr) {
    mri_warp3D_set_kernel(WARP3D_LINEAR);
    if (verb > 1)
      fprintf(stderr, "thd_brainormalize (FQX):\n n: %d %d %d\n d: %f %f %f\n o: %f %f %f\n ", nx, ny, nz, rdx, rdy,
              rdz, 0.0, 0.0, 0.0);
    // The back image comes from the 16-bit standard image, so it keeps the finer levels that the
    // byte result loses.
    MRI_IMAGE *bk = mri_warp3D(std_im, nx, ny, nz, brainorm_warp_inverse);
    if (bk == nullptr) {
      mri_free(std_im);
      mri_free(result);
      return nullptr;
    }
    bk->dx = rdx;
    bk->dy = rdy;
    bk->dz = rdz;
    bk->xo = bk->yo = bk->zo = 0.0f;
    mri_warp3D_set_kernel(WARP3D_LINEAR);
    if (verb > 1) fprintf(stderr, "thd_brainormalize (FQX):\n Masking \n ");
    // Brain voxels become 10000 so that, after linear interpolation, the value shows how much of a
    // voxel's weight came from brain.
    for (int64_t q = 0; q < sn; ++q)
      if (sv[q] != 0) sv[q] = 10000;
    MRI_IMAGE *mk = mri_warp3D(std_im, nx, ny, nz, brainorm_warp_inverse);
    if (mk == nullptr) {
      mri_free(bk);
      mri_free(std_im);
      mri_free(result);
      return nullptr;
    }
    const int16_t *m = mri_short_ptr(mk);
    int16_t *bv = mri_short_ptr(bk);
    int nmask = 0, vmax = 0, vmin = 300000;
    float sum = 0.0f;
    for (int64_t q = 0; q < nxyz; ++q) {
      // Keeps voxels with about half or more of their weight in the brain: 60% gives 6000 and
      // stays, 40% gives 4000 and is cleared. This trims the dim rim that interpolation spreads
      // past the edge. The counts and extremes gathered below serve the verbose message alone.
      if (m[q] > 4999) continue;
      if (bv[q] != 0) {
        ++nmask;
        sum += bv[q];
        vmax = std::max(vmax, static_cast<int>(bv[q]));
        vmin = std::min(vmin, static_cast<int>(bv[q]));
      }
      bv[q] = 0;
    }
    if (verb > 1)
      fprintf(stderr, "thd_brainormalize (FQX):\n (N, mean, max, min) of values masked: (%d, %f, %d, %d)\n", nmask,
              nmask > 0 ? sum / nmask : sum, vmax, vmin);
    mri_free(mk);
    *back = bk;
  }
  mri_free(std_im);
  return result;
}

}  // namespace

void brainorm_warp_forward(float a, float b, float c, float *x, float *y, float *z) {
  *x = g_ax * a + g_bx;
  *y = g_ay * b + g_by;
  *z = g_az * c + g_bz;
}

// Undoes the forward map. The divisors are positive, because the voxel size is checked before a
// run and spacings are made positive; before the first run they are 1.
void brainorm_warp_inverse(float a, float b, float c, float *x, float *y, float *z) {
  *x = (a - g_bx) / g_ax;
  *y = (b - g_by) / g_ay;
  *z = (c - g_bz) / g_az;
}

MRI_IMAGE *mri_brainormalize(MRI_IMAGE *im, int xcode, int ycode, int zcode, MRI_IMAGE **back, MRI_IMAGE **second) {
  ENTRY("mri_brainormalize");
  const int verb = mri_brainormalize_verbosity();
  if (verb > 0) fprintf(stderr, "++mri_brainormalize: normalizing\n");
  // Cleared ahead of the checks, so it is null on failure as well.
  if (second != nullptr) *second = nullptr;
  // The cast turns a negative code into a huge unsigned value, so one comparison rejects both ends
  // of the range.
  if (im == nullptr || static_cast<unsigned>(xcode) > 5u || static_cast<unsigned>(ycode) > 5u ||
      static_cast<unsigned>(zcode) > 5u) {
    ERROR_message("NULL input or bad orientation");
    RETURN(nullptr);
  }
  if (im->nx < 16 || im->ny < 16 || im->nz < 16) {
    ERROR_message("Too few slices (< 16) in at least one dimension.");
    RETURN(nullptr);
  }
  // Added refusals, each with a message: without initialised presets, pixel data or finite values, or
  // with a vector kind, the pipeline would size its grid from zeros or spread NaN through the image.
  if (brainorm_nx() < 1 || brainorm_ny() < 1 || brainorm_nz() < 1 || !(brainorm_voxel_size() > 0.0f)) {
    ERROR_message("mri_brainormalize: the species presets are not initialised");
    RETURN(nullptr);
  }
  if (im->kind == MRI_rgba || im->kind == MRI_fvect) {
    ERROR_message("mri_brainormalize: cannot normalise an image of kind %s", mri_kind_name(im->kind));
    RETURN(nullptr);
  }
  if (mri_data_pointer(im) == nullptr) {
    ERROR_message("mri_brainormalize: image has no pixel data");
    RETURN(nullptr);
  }
  const int64_t bad = nonfinite_values(im);
  if (bad > 0) {
    ERROR_message("mri_brainormalize: input image holds %lld non-finite values", static_cast<long long>(bad));
    RETURN(nullptr);
  }
  const float m = static_cast<float>(mri_maxabs(im));
  // An all-zero image returns null without a message; this also protects the division by m below.
  if (!(m > 0.0f)) RETURN(nullptr);
  if (verb > 1) fprintf(stderr, "++mri_brainormalize: copying input\n");
  const bool plain = im->kind == MRI_byte || im->kind == MRI_short || im->kind == MRI_rgb;
  // Byte, short and rgb images keep their values. Other kinds are stretched so the largest
  // magnitude becomes 32767, which preserves small fractional data: a float image peaking at 0.5
  // is multiplied by 65534.
  MRI_IMAGE *sim = mri_to_short(plain ? 1.0 : 32767.0 / m, im);
  if (sim == nullptr) RETURN(nullptr);
  // Ownership of sim passes to normalise, which frees it on every path, so it must not be freed
  // here.
  RETURN(normalise(sim, xcode, ycode, zcode, back, verb));
}

void brainorm_std_to_dicom(float a, float b, float c, THD_3DIM_DATASET *dset, float *i, float *j, float *k, float *x,
                           float *y, float *z) {
  if (dset == nullptr || dset->daxes == nullptr) return;
  // These are indices in the reoriented input, so dset must describe the same grid as the image
  // normalised last; nothing here checks that.
  const float X = g_ax * a + g_bx, Y = g_ay * b + g_by, Z = g_az * c + g_bz;
  // When on-demand axes are active they describe the grid in use, so they take precedence over the
  // stored ones.
  const THD_DATAXES *ax = (dset->ondemand_active && dset->ondemand_axes != nullptr) ? dset->ondemand_axes : dset->daxes;
  const int orient[3] = {ax->xxorient, ax->yyorient, ax->zzorient};
  const int n[3] = {ax->nxx, ax->nyy, ax->nzz};
  float *out[3] = {i, j, k};
  for (int a3 = 0; a3 < 3; ++a3) {
    // A reversed axis mirrors the index about the grid's centre: n - 1 - p.
    const float last = static_cast<float>(n[a3] - 1);
    // Picks for each dataset axis the coordinate that runs along it. On a 100-voxel axis with code
    // 1, X = 30 becomes 99 - 30 = 69. An unknown code leaves that output unwritten, yet it is read
    // below.
    switch (orient[a3]) {
      case 0: *out[a3] = X; break;
      case 1: *out[a3] = last - X; break;
      case 2: *out[a3] = last - Y; break;
      case 3: *out[a3] = Y; break;
      case 4: *out[a3] = Z; break;
      case 5: *out[a3] = last - Z; break;
      default: break;
    }
  }
  // Converts the index to millimetres along the dataset's own axes, then to DICOM order. It reads
  // i, j and k back, so those pointers must be valid even if the caller wants just x, y and z.
  THD_fvec3 mm{{ax->xxorg + *i * ax->xxdel, ax->yyorg + *j * ax->yydel, ax->zzorg + *k * ax->zzdel}};
  const THD_fvec3 dic = THD_3dmm_to_dicomm(dset, mm);
  *x = dic.xyz[0];
  *y = dic.xyz[1];
  *z = dic.xyz[2];
}
