/*
 * Builds new datasets by padding or cutting the grid of an existing one, or by wrapping images as
 * bricks. THD_zeropad turns six face counts into planes before and after each axis, makes an empty
 * copy with the new grid and copies the kept rows brick by brick. THD_volume_to_dataset borrows
 * its header-only form to get a grid for one image, while THD_image_to_dataset goes through
 * THD_imarr_to_dataset. Arrays are handed over with EDIT_substitute_brick, and a pointer
 * comparison afterwards shows whether the dataset took them or they must still be freed here.
 */
#include "dataset/zero_pad.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "dataset/editing/edit_items.h"
#include "dataset/editing/edit_empty_copy.h"
#include "dataset/editing/edit_substitute_brick.h"
#include "dataset/file_system.h"
#include "dataset/load.h"
#include "dataset/purge.h"
#include "image/mri_copy.h"
#include "image/mri_to_mri.h"
#include "runtime/messages.h"
#include "runtime/trace.h"

namespace {

const char *safe_prefix(const char *prefix, const char *fallback) {
  return (prefix != nullptr && THD_filename_is_safe(prefix)) ? prefix : fallback;
}

// Pad count of the face named by the first letter of an orientation code:
// R, L, P, A, I, S for codes 0..5.  Returns false for a code outside 0-5.
bool face_count(int code, const int face[6], int *before, int *after) {
  // face[] is ordered I, S, A, P, L, R.
  static const int first[6] = {5, 4, 3, 2, 0, 1};  // index into face[] of R, L, P, A, I, S
  if (code < 0 || code > 5) return false;
  // Opposite directions differ only in the lowest bit. Code 2 takes add_P before and add_A after;
  // code 3 takes them the other way round.
  const int opposite = code ^ 1;  // 0<->1, 2<->3, 4<->5
  *before = face[first[code]];
  *after = face[first[opposite]];
  return true;
}

// Millimetres to planes, rounded away from zero unless within 0.001 of a
// whole number of voxels.
int mm_to_planes(int p, float d) {
  float ad = std::fabs(d);
  // A zero or NaN voxel size is taken as 1 mm, so the division is defined; the negated test is
  // what catches NaN.
  if (!(ad > 0.0f)) ad = 1.0f;
  // With 2 mm voxels, 7 mm gives 3.5 + 0.999, cut to 4 planes, and 6 mm gives 3.999, cut to 3.
  // Negative amounts mirror this: -7 mm gives -4.
  if (p >= 1) return static_cast<int>(static_cast<float>(p) / ad + 0.999f);
  if (p < 0) return static_cast<int>(static_cast<float>(p) / ad - 0.999f);
  return 0;
}

}  // namespace

THD_3DIM_DATASET *THD_zeropad(THD_3DIM_DATASET *dset, int add_I, int add_S, int add_A, int add_P, int add_L,
                              int add_R, const char *prefix, int flags) {
  ENTRY("THD_zeropad");
  if (!ISVALID_DSET(dset)) RETURN(nullptr);
  prefix = safe_prefix(prefix, "zeropad");

  if (add_I == 0 && add_S == 0 && add_A == 0 && add_P == 0 && add_L == 0 && add_R == 0) {
    INFO_message("THD_zeropad: all pad values are zero - just copying dataset");
    if (flags & ZEROPAD_HEADER_ONLY) {
      THD_3DIM_DATASET *out = EDIT_empty_copy(dset);
      EDIT_dset_items(out, EKV_prefix, prefix, EKV_none);
      RETURN(out);
    }
    RETURN(EDIT_full_copy(dset, prefix));
  }

  const THD_DATAXES *ax = dset->daxes;
  const int n[3] = {ax->nxx, ax->nyy, ax->nzz};
  const float del[3] = {ax->xxdel, ax->yydel, ax->zzdel};
  const float org[3] = {ax->xxorg, ax->yyorg, ax->zzorg};
  int b[3], a[3];
  // The six counts are then read as before and after along x, y and z, whatever their names say.
  // Orientation is not consulted, and the millimetre flag has no effect.
  if (flags & ZEROPAD_INDEX_AXES) {
    b[0] = add_I, a[0] = add_S;
    b[1] = add_A, a[1] = add_P;
    b[2] = add_L, a[2] = add_R;
  } else {
    const int face[6] = {add_I, add_S, add_A, add_P, add_L, add_R};
    const int code[3] = {ax->xxorient, ax->yyorient, ax->zzorient};
    for (int q = 0; q < 3; q++) {
      if (!face_count(code[q], face, &b[q], &a[q])) {
        fprintf(stderr, "*** THD_zeropad: Unknown orientation codes!\n");
        RETURN(nullptr);
      }
    }
    if (flags & ZEROPAD_MM) {
      for (int q = 0; q < 3; q++) {
        b[q] = mm_to_planes(b[q], del[q]);
        a[q] = mm_to_planes(a[q], del[q]);
      }
    }
  }

  // New sizes and the kept range of old indices; 64-bit so that huge
  // counts cannot wrap around.
  int64_t nn[3], lo[3], hi[3];
  bool bad = false;
  for (int q = 0; q < 3; q++) {
    // With 64 planes, -4 before and -10 after, the new size is 50 and old planes 4 up to but not
    // including 54 are kept.
    nn[q] = int64_t(n[q]) + b[q] + a[q];
    lo[q] = std::max<int64_t>(0, -int64_t(b[q]));
    hi[q] = std::min<int64_t>(n[q], int64_t(n[q]) + a[q]);
    // An empty kept range is allowed: 10 planes with -10 before and 5 after give 5 planes of
    // zeros.
    if (nn[q] < 1 || lo[q] > hi[q]) bad = true;
  }
  if (bad) {
    ERROR_message(
        "*** THD_zeropad: Can't cut dataset down too much!\n"
        "            new: %d %d %d\n"
        "             ii: %d..%d\n"
        "             jj: %d..%d\n"
        "             kk: %d..%d\n",
        int(nn[0]), int(nn[1]), int(nn[2]), int(lo[0]), int(hi[0]), int(lo[1]), int(hi[1]), int(lo[2]), int(hi[2]));
    RETURN(nullptr);
  }
  // The size tests come first, so the product of two values up to INT_MAX fits in 64 bits, and the
  // division tests the third factor without overflowing.
  if (nn[0] > INT_MAX || nn[1] > INT_MAX || nn[2] > INT_MAX || nn[0] * nn[1] > INT64_MAX / nn[2]) {
    ERROR_message("THD_zeropad: padded grid %lld x %lld x %lld is too large", static_cast<long long>(nn[0]),
                  static_cast<long long>(nn[1]), static_cast<long long>(nn[2]));
    RETURN(nullptr);
  }

  THD_3DIM_DATASET *out = EDIT_empty_copy(dset);
  THD_ivec3 nxyz{{int(nn[0]), int(nn[1]), int(nn[2])}};
  // The first voxel moves back by the planes put before it: origin 10, step 2 and 3 planes give 4.
  // Cutting moves it the other way.
  THD_fvec3 xyzorg{{org[0] - b[0] * del[0], org[1] - b[1] * del[1], org[2] - b[2] * del[2]}};
  if (EDIT_dset_items(out, EKV_prefix, prefix, EKV_nxyz, nxyz, EKV_xyzorg, xyzorg, EKV_none) != 0) {
    ERROR_message("THD_zeropad: can't set the padded grid of dataset '%s'", prefix);
    THD_free_dataset(out);
    RETURN(nullptr);
  }

  // The padded grid no longer matches an anatomical parent.
  out->anat_parent = nullptr;
  out->anat_parent_idcode.str[0] = '\0';
  out->anat_parent_idcode.date[0] = '\0';
  out->anat_parent_name[0] = '\0';

  // Slice time offsets follow their slices along z.
  if ((b[2] != 0 || a[2] != 0) && HAS_TIMEAXIS(out) && out->taxis->nsl > 0 && out->taxis->toff_sl != nullptr) {
    const int nsl = out->taxis->nsl;
    const int nz_new = int(nn[2]);
    std::vector<float> old(out->taxis->toff_sl, out->taxis->toff_sl + nsl);
    std::vector<float> fresh(static_cast<size_t>(nz_new), 0.0f);
    for (int s = 0; s < nsl; s++) {
      // With 2 planes added before, the offset of slice 0 moves to slice 2. Added slices keep 0,
      // and offsets of slices cut away are dropped.
      const int64_t t = int64_t(s) + b[2];
      if (t >= 0 && t < nz_new) fresh[static_cast<size_t>(t)] = old[static_cast<size_t>(s)];
    }
    EDIT_dset_items(out, EKV_nsl, nz_new, EKV_toff_sl, fresh.data(), EKV_zorg_sl, double(out->daxes->zzorg),
                    EKV_none);
  }

  if (flags & ZEROPAD_HEADER_ONLY) RETURN(out);

  THD_load_datablock(dset->dblk);
  const int nvals = DSET_NVALS(dset);
  if (THD_count_databricks(dset->dblk) != nvals) {
    fprintf(stderr, "*** THD_zeropad: Can't load input dataset BRIK!\n");
    THD_free_dataset(out);
    RETURN(nullptr);
  }

  const size_t nvox_new = size_t(nn[0]) * size_t(nn[1]) * size_t(nn[2]);
  const int64_t row = hi[0] - lo[0];
  for (int e = 0; e < nvals; e++) {
    MRI_IMAGE *src = DSET_BRICK(dset, e);
    const int kind = DSET_BRICK_TYPE(dset, e);
    const size_t ps = size_t(src->pixel_size);
    // calloc supplies the zeros of the padding, so only rows from the old grid need copying.
    char *arr = static_cast<char *>(calloc(nvox_new, ps));
    if (arr == nullptr) {
      fprintf(stderr, "*** THD_zeropad: Can't malloc space for new sub-brick %d\n", e);
      THD_free_dataset(out);
      RETURN(nullptr);
    }
    const char *old = static_cast<const char *>(DSET_ARRAY(dset, e));
    if (row > 0 && old != nullptr) {
      for (int64_t k = lo[2]; k < hi[2]; k++) {
        for (int64_t j = lo[1]; j < hi[1]; j++) {
          // Both are voxel indices with x running fastest. For a width of 4 padded to 6 by one
          // plane on each side in x only, row 2 of the first slice goes from index 8 to 13.
          const int64_t from = lo[0] + n[0] * (j + n[1] * k);
          const int64_t to = (lo[0] + b[0]) + nn[0] * ((j + b[1]) + nn[1] * (k + b[2]));
          memcpy(arr + size_t(to) * ps, old + size_t(from) * ps, size_t(row) * ps);
        }
      }
    }
    // Frees each input brick as soon as it has been copied, which lowers peak memory; the old
    // pointer must not be used after this.
    if (flags & ZEROPAD_PURGE_INPUT) THD_purge_one_brick(dset->dblk, e);
    EDIT_substitute_brick(out, e, kind, arr);
    if (DSET_ARRAY(out, e) != arr) {  // refused: the array stays ours
      free(arr);
      ERROR_message("THD_zeropad: can't store sub-brick %d of kind %d", e, kind);
      THD_free_dataset(out);
      RETURN(nullptr);
    }
  }
  RETURN(out);
}

THD_3DIM_DATASET *THD_volume_to_dataset(THD_3DIM_DATASET *tmpl, MRI_IMAGE *im, const char *prefix, int xb, int xa,
                                        int yb, int ya, int zb, int za) {
  ENTRY("THD_volume_to_dataset");
  if (tmpl == nullptr || im == nullptr || !ISVALID_DSET(tmpl)) RETURN(nullptr);
  const int nx = DSET_NX(tmpl), ny = DSET_NY(tmpl), nz = DSET_NZ(tmpl);
  // Summed in 64 bits so that large pads cannot wrap round: 64 voxels with pads 2 and 3 need an
  // image of 69.
  if (int64_t(im->nx) != int64_t(nx) + xb + xa || int64_t(im->ny) != int64_t(ny) + yb + ya ||
      int64_t(im->nz) != int64_t(nz) + zb + za) {
    WARNING_message(
        "THD_volume_to_dataset mismatch:\n"
        "        Dataset = %3d %3d %3d\n"
        "        x-pad   = %3d %3d\n"
        "        y-pad   = %3d %3d\n"
        "        z-pad   = %3d %3d\n"
        "        Image   = %3d %3d %3d",
        nx, ny, nz, xb, xa, yb, ya, zb, za, im->nx, im->ny, im->nz);
    RETURN(nullptr);
  }
  prefix = safe_prefix(prefix, "volumized");
  // The header-only flag leaves the brick for the image below, and the index flag makes the counts
  // follow x, y and z.
  THD_3DIM_DATASET *out =
      THD_zeropad(tmpl, xb, xa, yb, ya, zb, za, prefix, ZEROPAD_HEADER_ONLY | ZEROPAD_INDEX_AXES);
  if (out == nullptr) RETURN(nullptr);
  if (EDIT_dset_items(out, EKV_nvals, 1, EKV_ntt, 0, EKV_datum_all, im->kind, EKV_none) != 0) {
    THD_free_dataset(out);
    RETURN(nullptr);
  }
  // A copy is stored, so the caller's image stays its own.
  MRI_IMAGE *cp = mri_copy(im);
  void *arr = mri_data_pointer(cp);
  EDIT_substitute_brick(out, 0, im->kind, arr);
  if (DSET_ARRAY(out, 0) != arr) {  // refused: nothing handed over
    mri_free(cp);
    THD_free_dataset(out);
    RETURN(nullptr);
  }
  // The dataset owns the array now, so it is detached first; otherwise mri_free would release the
  // dataset's data.
  mri_set_data_pointer(nullptr, cp);
  mri_free(cp);
  RETURN(out);
}

THD_3DIM_DATASET *THD_imarr_to_dataset(MRI_IMARR *imar, const char *prefix) {
  ENTRY("THD_imarr_to_dataset");
  if (imar == nullptr || IMARR_COUNT(imar) < 1) RETURN(nullptr);
  MRI_IMAGE *first = IMARR_SUBIM(imar, 0);
  if (first == nullptr || (first->nx == 1 && first->ny == 1 && first->nz == 1)) RETURN(nullptr);
  const int nim = IMARR_COUNT(imar);
  for (int j = 1; j < nim; j++) {
    const MRI_IMAGE *im = IMARR_SUBIM(imar, j);
    if (im == nullptr || im->nx != first->nx || im->ny != first->ny || im->nz != first->nz) RETURN(nullptr);
  }
  const int kind = first->kind;
  THD_3DIM_DATASET *out = EDIT_empty_copy(nullptr);
  THD_ivec3 nxyz{{first->nx, first->ny, first->nz}};
  THD_fvec3 del{{1.0f, 1.0f, 1.0f}};
  if (EDIT_dset_items(out, EKV_datum_all, kind, EKV_nvals, nim, EKV_nxyz, nxyz, EKV_xyzdel, del, EKV_prefix,
                      safe_prefix(prefix, "fromIMARR"), EKV_none) != 0) {
    THD_free_dataset(out);
    RETURN(nullptr);
  }
  for (int j = 0; j < nim; j++) {
    // The first image sets the kind: if it holds shorts, a later float image is converted to
    // shorts.
    MRI_IMAGE *cv = mri_to_mri(kind, IMARR_SUBIM(imar, j));
    void *arr = (cv != nullptr) ? mri_data_pointer(cv) : nullptr;
    if (arr != nullptr) EDIT_substitute_brick(out, j, kind, arr);
    // Covers a failed conversion as well as a refused array, which still belongs to cv and is
    // freed with it.
    if (arr == nullptr || DSET_ARRAY(out, j) != arr) {
      if (cv != nullptr) mri_free(cv);
      THD_free_dataset(out);
      RETURN(nullptr);
    }
    mri_set_data_pointer(nullptr, cv);
    mri_free(cv);
  }
  RETURN(out);
}

THD_3DIM_DATASET *THD_image_to_dataset(MRI_IMAGE *im, const char *prefix) {
  ENTRY("THD_image_to_dataset");
  if (im == nullptr) RETURN(nullptr);
  MRI_IMARR *arr = mri_imarr_new();
  mri_imarr_add(arr, im);
  THD_3DIM_DATASET *out = THD_imarr_to_dataset(arr, prefix);
  // Only the container goes; the image still belongs to the caller.
  mri_imarr_free_container(arr);
  RETURN(out);
}
