// Dataset resampling to a new grid (see resample_dataset.h).
#include "dataset/slicing/resample_dataset.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "dataset/coordinates.h"
#include "dataset/disk_delete.h"
#include "dataset/editing/edit_empty_copy.h"
#include "dataset/editing/edit_items.h"
#include "dataset/editing/edit_substitute_brick.h"
#include "dataset/file_names.h"
#include "dataset/file_system.h"
#include "dataset/load.h"
#include "dataset/mastery.h"
#include "dataset/orientation.h"
#include "dataset/slicing/dataset_slice.h"
#include "dataset/slicing/warp_records.h"
#include "dataset/statistics.h"
#include "runtime/messages.h"
#include "runtime/trace.h"

namespace {

// Puts a dataset onto another grid in two stages. r_new_resam_dset_bound checks its arguments,
// makes an empty copy, reorients it, refits or replaces its axes, and ties it to the source
// through an identity warp. r_fill_resampled_data_brick then pulls slices through that tie and
// stores them as whole sub-bricks. Reorienting has to come before regridding, because the new
// voxel sizes belong to the new axes, and the tie has to exist before the fill. The small parsers
// turn names and orientation letters into the codes these steps work with.
const char kModule[] = "r_new_resam_dset";

// The largest grid a resampled dataset may have (voxels per sub-brick).
constexpr int64_t kMaxVoxels = INT32_MAX;

int letter_code(char ch) {
  switch (std::toupper(static_cast<unsigned char>(ch))) {
    case 'R': return 0;
    case 'L': return 1;
    case 'P': return 2;
    case 'A': return 3;
    case 'I': return 4;
    case 'S': return 5;
    default: return -1;
  }
}

// Codes of the first three letters, all three stored even when invalid; true when each pair is
// named once. Stricter than pair numbers adding up to 3, which would pass "APA" or "PPP" as valid.
bool parse_orient(const char *s, int codes[3]) {
  bool pair[3] = {false, false, false};
  bool ok = true, ended = false;
  for (int j = 0; j < 3; j++) {
    // Once the terminator has been seen, s is not read again, so a string shorter than three
    // letters is handled: "RA" gives codes 0, 3, -1 and false.
    ended = ended || s[j] == '\0';
    codes[j] = ended ? -1 : letter_code(s[j]);
    if (codes[j] < 0) {
      ok = false;
      continue;
    }
    // A repeated pair makes the result false but the loop goes on, so the remaining codes are
    // still stored. "RLI" gives 0, 1, 4 and false, because R and L are both pair 0.
    if (pair[codes[j] / 2]) ok = false;
    pair[codes[j] / 2] = true;
  }
  return ok;
}

}  // namespace

// The table holds a long and a short name for each mode in turn, so k / 2 is the mode code:
// "Cubic" matches entry 4 and gives 2. A new mode needs both of its names, added in code order.
int r_mode_from_str(const char *name) {
  if (name == nullptr) return -1;
  static const char *const names[8] = {"Nearest Neighbor",    "NN", "Linear Interpolation", "Li",
                                       "Cubic Interpolation", "Cu", "Blocky Interpolation", "Bk"};
  for (int k = 0; k < 8; k++)
    if (strncmp(name, names[k], 2) == 0) return k / 2;
  return -1;
}

// The position in the table is the returned code, so the order has to follow the RESAM_BOUND_
// values. Whole names are compared, which keeps "CENT" and "CENT_ORIG" apart although one begins
// the other.
int r_bound_type_from_str(const char *name) {
  static const char *const names[4] = {"FOV", "SLAB", "CENT_ORIG", "CENT"};
  if (name != nullptr)
    for (int k = 0; k < 4; k++)
      if (strcasecmp(name, names[k]) == 0) return k;
  fprintf(stderr, "** illegal bound_type string '%s'\n", name ? name : "(null)");
  return -1;
}

bool r_orient_str_valid(const char *ostr) {
  if (ostr == nullptr) return false;
  int c[3];
  return parse_orient(ostr, c);
}

int r_orient_str2vec(const char *ostr, int codes[3]) {
  if (ostr == nullptr || codes == nullptr) {
    fprintf(stderr, "%s: r_orient_str2vec - invalid parameter pair (%p,%p)\n", kModule, static_cast<const void *>(ostr),
                  static_cast<void *>(codes));
    return -1;
  }
  if (!parse_orient(ostr, codes)) {
    fprintf(stderr, "%s: r_orient_str2vec - bad ostr <%.4s>\n", kModule, ostr);
    return -2;
  }
  return 0;
}

// Works on one axis in units of its spacing. new_n and offset are written only on success, and
// offset is relative to the old origin, so the caller adds it. Example for a coarser grid: n = 12,
// spacing 1 to 4 gives 3 voxels and offset 1, with new centres at 1, 5 and 9.
int daxis_resam_preserve(int n, int *new_n, double *offset, int bound_type, double delta, double new_delta) {
  if (delta == 0.0 || new_delta == 0.0 || new_n == nullptr || offset == nullptr || delta * new_delta < 0.0 ||
      !std::isfinite(delta) || !std::isfinite(new_delta) || n < 1) {
    fprintf(stderr, "** daxis_resam_preserve: invalid args\n");
    return 1;
  }
  if (bound_type != RESAM_BOUND_CENT_ORIG && bound_type != RESAM_BOUND_CENT) {
    fprintf(stderr, "** daxis_resam_preserve: invalid btype %d\n", bound_type);
    return 1;
  }
  // The sizes decide between a finer and a coarser grid, as both spacings may be negative. Their
  // ratio is positive either way, because arguments of opposite sign were refused above.
  const double ad = std::fabs(delta), an = std::fabs(new_delta);
  double nn, off;
  if (ad >= an) {
    // Counts the new centres that fit inside half an old voxel beyond its centre. Taking off
    // 0.0001 leaves out a centre exactly on the voxel's edge: spacing 2 to 1 gives floor(0.9999) =
    // 0, while 3 to 1 gives floor(1.4999) = 1.
    const double p = std::max(0.0, std::trunc(std::floor(0.5 * delta / new_delta - 0.0001)));
    // Counts the whole new steps between the first and last old centres. The added 0.0001 keeps a
    // ratio that rounding left just below a whole number from losing a step: 10 voxels from 3 to 1
    // give h = 27.
    const double h = std::floor((n - 1) * delta / new_delta + 0.0001);
    nn = 2.0 * p + h + 1.0;
    off = -2.0 * p * new_delta;
  } else {
    const double h = std::floor((n - 1) * delta / new_delta + 0.0001);
    nn = std::trunc(h) + 1.0;
    // Coarser steps seldom reach the last old centre exactly. Half of the leftover, in whole old
    // voxels, is moved to the front so that the new first centre still falls on an old one. For 12
    // voxels from 1 to 4 the leftover is 11 - 8 = 3, so q = 1.
    const double q = std::floor(0.5 * ((n - 1) * ad - std::trunc(h) * an) / ad + 0.0001);
    off = std::trunc(q) * delta;
  }
  // An added refusal: a size past the voxel limit would overflow the int count or size a huge brick.
  if (!(nn >= 1.0 && nn <= double(kMaxVoxels))) {
    ERROR_message("daxis_resam_preserve: new axis size %.0f is out of range", nn);
    return 1;
  }
  // Mirrors the fit, so the last new centre lies as far from the last old centre as the first ones
  // were apart. With n = 10, spacing -1 to -4 and 3 new voxels, an offset of 0 becomes -9 - 0 + 8
  // = -1, and the last new centre, -1 - 8 = -9, meets the old one.
  if (bound_type == RESAM_BOUND_CENT && new_delta < 0.0) off = (n - 1) * delta - off - (nn - 1.0) * new_delta;
  *new_n = static_cast<int>(nn);
  *offset = off;
  return 0;
}

int r_regrid_axes(const THD_DATAXES *A, THD_DATAXES *B, int bound_type, double dx, double dy, double dz) {
  if (!ISVALID_DATAXES(A) || B == nullptr) return -1;
  *B = *A;
  // Written as a negated test so that a NaN size is refused along with zero and negative ones.
  if (!(dx > 0.0 && dy > 0.0 && dz > 0.0)) return -1;
  const int n[3] = {A->nxx, A->nyy, A->nzz};
  const float org[3] = {A->xxorg, A->yyorg, A->zzorg};
  const float del[3] = {A->xxdel, A->yydel, A->zzdel};
  const double d[3] = {dx, dy, dz};
  int nn[3];
  float oo[3], dd[3];
  for (int a = 0; a < 3; a++) {
    // The sizes arrive positive, and the old spacing supplies the direction. Matching signs also
    // keep span / dn and fov / dn positive below and meet the sign rule of daxis_resam_preserve.
    const double dn = (del[a] > 0.0f) ? d[a] : -d[a];
    double o = org[a], nsize;
    if (bound_type == RESAM_BOUND_SLAB) {
      // The span runs from first to last voxel centre. Ten voxels from 3 to 2 give 27 / 2 + 1.499
      // = 14.999, hence 14 voxels, and the origin moves by 13.5 - 13 = 0.5 to keep the middle in
      // place. Using 0.499 makes an exact half round down.
      const float span = float(n[a] - 1) * del[a];
      nsize = std::trunc(span / dn + 0.499 + 1.0);
      o = org[a] + 0.5 * span - 0.5 * (nsize - 1.0) * dn;
    } else if (bound_type == RESAM_BOUND_CENT_ORIG || bound_type == RESAM_BOUND_CENT) {
      int ni = 0;
      double off = 0.0;
      if (daxis_resam_preserve(n[a], &ni, &off, bound_type, del[a], dn) != 0) return -1;
      nsize = ni;
      o = org[a] + off;
    } else {
      // Reached for every bound type not named above. The field of view counts whole voxels, edge
      // to edge: ten voxels from 3 to 2 give 30 / 2 = 15, and the origin moves by 13.5 - 14 =
      // -0.5, so both outer edges stay where they were.
      const float fov = float(n[a]) * del[a];
      nsize = std::trunc(fov / dn + 0.499);
      o = org[a] + 0.5 * (double(fov) - del[a]) - 0.5 * (nsize - 1.0) * dn;
    }
    // a voxel size of about twice the field of view or more leaves no voxel; refused with a message
    // (not silently) so that the caller's null result says why
    if (!(nsize >= 1.0 && nsize <= double(kMaxVoxels))) {
      ERROR_message("r_regrid_axes: new voxel size %g on axis %c gives %.0f voxels", d[a], "xyz"[a], nsize);
      return -1;
    }
    nn[a] = static_cast<int>(nsize);
    oo[a] = static_cast<float>(o);
    dd[a] = static_cast<float>(dn);
  }
  // An added refusal: a grid past the voxel limit would size bricks beyond what an int index reaches.
  if (static_cast<int64_t>(nn[0]) * nn[1] * nn[2] > kMaxVoxels) {
    ERROR_message("r_regrid_axes: new grid %d x %d x %d is too large", nn[0], nn[1], nn[2]);
    return -1;
  }
  // Sizes, origins and spacings are written only after all three axes have passed. The bounds are
  // filled last because B began as a copy of A and they have to follow the new values.
  B->nxx = nn[0], B->nyy = nn[1], B->nzz = nn[2];
  B->xxorg = oo[0], B->yyorg = oo[1], B->zzorg = oo[2];
  B->xxdel = dd[0], B->yydel = dd[1], B->zzdel = dd[2];
  THD_daxes_fill_bounds(B);
  return 0;
}

int r_apply_brick_orientation(THD_3DIM_DATASET *dset, const FD_brick *br, const char *orient) {
  int codes[3];
  const int rc = r_orient_str2vec(orient, codes);
  if (rc != 0) return rc;
  if (!ISVALID_DSET(dset) || br == nullptr) return -1;
  const THD_DATAXES *ax = dset->daxes;
  const int len[3] = {br->len1, br->len2, br->len3};
  const float vs[3] = {br->vsize1, br->vsize2, br->vsize3};
  const float org[3] = {ax->xxorg, ax->yyorg, ax->zzorg};
  const float del[3] = {ax->xxdel, ax->yydel, ax->zzdel};
  THD_ivec3 n, ori;
  THD_fvec3 d, o;
  for (int j = 0; j < 3; j++) {
    // The view names a dataset axis by a signed number from 1, so abs(c) - 1 is the index and a
    // negative sign means the axis is walked backwards. A code of 0 would index before the arrays.
    const int c = br->axis_code[j], a = std::abs(c) - 1;
    n.ijk[j] = len[j];
    ori.ijk[j] = codes[j];
    d.xyz[j] = (codes[j] == 0 || codes[j] == 3 || codes[j] == 4) ? vs[j] : -vs[j];
    // A reversed axis starts at its old last voxel. With 64 voxels, origin -94.5 and spacing 3,
    // the new origin is -94.5 + 63 * 3 = 94.5.
    o.xyz[j] = org[a] + ((c < 0) ? float(len[j] - 1) * del[a] : 0.0f);
  }
  if (EDIT_dset_items(dset, EKV_nxyz, n, EKV_xyzdel, d, EKV_xyzorg, o, EKV_xyzorient, ori, EKV_none) != 0) return -1;
  return 0;
}

// The final assignments copy the whole axes record, including its parent pointer. A caller that
// passes another dataset's axes has to set the parent again, as r_new_resam_dset_bound does.
void r_set_new_grid(THD_3DIM_DATASET *dset, const THD_DATAXES *axes) {
  if (!ISVALID_DSET(dset) || axes == nullptr) return;
  THD_ivec3 n{{axes->nxx, axes->nyy, axes->nzz}};
  THD_fvec3 d{{axes->xxdel, axes->yydel, axes->zzdel}};
  THD_fvec3 o{{axes->xxorg, axes->yyorg, axes->zzorg}};
  (void)EDIT_dset_items(dset, EKV_nxyz, n, EKV_xyzdel, d, EKV_xyzorg, o, EKV_none);
  if (dset->ondemand_axes != nullptr) *dset->ondemand_axes = *axes;
  if (dset->daxes != nullptr) *dset->daxes = *axes;
}

THD_3DIM_DATASET *r_new_resam_dset(THD_3DIM_DATASET *dset, THD_3DIM_DATASET *master, double dx, double dy, double dz,
                                   const char *orient, int resam, const int *sublist, int fill, int orphan) {
  return r_new_resam_dset_bound(dset, master, dx, dy, dz, orient, resam, sublist, fill, orphan, RESAM_BOUND_FOV);
}

THD_3DIM_DATASET *r_new_resam_dset_bound(THD_3DIM_DATASET *din, THD_3DIM_DATASET *min, double dx, double dy, double dz,
                                         const char *orient_in, int resam, const int *sublist, int fill, int orphan,
                                         int bound_type) {
  ENTRY("r_new_resam_dset");
  if (!ISVALID_DSET(din) || !ISVALID_DATAXES(din->daxes)) {
    fprintf(stderr, "ERROR: <%s> - invalid input dataset\n", kModule);
    RETURN(nullptr);
  }
  if (resam < RESAM_NN_TYPE || resam > RESAM_BLOCK_TYPE) {
    fprintf(stderr, "ERROR: <%s> - invalid resample mode of %d\n", kModule, resam);
    RETURN(nullptr);
  }
  bool reorient = false, regrid = false;
  char orient[4] = {0, 0, 0, 0};
  const char *ostr = orient_in;
  if (min != nullptr) {
    if (!ISVALID_DSET(min) || !ISVALID_DATAXES(min->daxes)) {
      fprintf(stderr, "ERROR: <%s> - invalid master dataset\n", kModule);
      RETURN(nullptr);
    }
    // The codes index ORIENT_typestr, so they are checked first. The first letter of each entry
    // builds the orientation string, and the fourth element of orient stays 0 as its terminator.
    const int oc[3] = {min->daxes->xxorient, min->daxes->yyorient, min->daxes->zzorient};
    for (int j = 0; j < 3; j++) {
      if (oc[j] < 0 || oc[j] > 5) {
        fprintf(stderr, "ERROR: <%s> - invalid master dataset\n", kModule);
        RETURN(nullptr);
      }
      orient[j] = ORIENT_typestr[oc[j]][0];
    }
    ostr = orient;
    reorient = regrid = true;
    // With a master, dx == 0 alone selects the master's own grid, and dy and dz are then not
    // looked at.
    if (dx != 0.0 && !(dx > 0.0 && dy > 0.0 && dz > 0.0)) {
      fprintf(stderr, "ERROR: <%s> - invalid (dx,dy,dz) = (%f,%f,%f)\n", kModule, dx, dy, dz);
      RETURN(nullptr);
    }
  } else {
    // Without a master the sizes are all zero, which keeps the grid, or all positive. A mix such
    // as (2, 0, 2) is refused.
    if (!(dx == 0.0 && dy == 0.0 && dz == 0.0)) {
      if (!(dx > 0.0 && dy > 0.0 && dz > 0.0)) {
        fprintf(stderr, "ERROR: <%s> - invalid (dx,dy,dz) = (%f,%f,%f)\n", kModule, dx, dy, dz);
        RETURN(nullptr);
      }
      regrid = true;
    }
    if (ostr != nullptr) {
      if (!r_orient_str_valid(ostr)) {
        fprintf(stderr, "ERROR: <%s> - invalid orientation string <%.6s>\n", kModule, ostr);
        RETURN(nullptr);
      }
      reorient = true;
    }
  }
  // without fill the result reads its slices from the source on demand, so
  // a private copy of listed sub-bricks would have to outlive it
  if (sublist != nullptr && !fill) {
    fprintf(stderr, "ERROR: <%s> - a sub-brick list needs the result to be filled\n", kModule);
    RETURN(nullptr);
  }

  THD_3DIM_DATASET *src = din;
  if (sublist != nullptr) {
    src = THD_copy_dset_subs(din, sublist);
    if (src == nullptr) {
      fprintf(stderr, "ERROR: <%s> - failed to copy the listed sub-bricks\n", kModule);
      RETURN(nullptr);
    }
  }
  // Frees the private copy made for a sub-brick list and leaves the caller's dataset alone. Each
  // return after this point has to go through it or through fail.
  auto drop_source = [&]() {
    if (src != din) THD_free_dataset(src);
  };

  THD_3DIM_DATASET *dout = EDIT_empty_copy(src);
  if (!ISVALID_DSET(dout) || !ISVALID_DATAXES(dout->daxes)) {
    fprintf(stderr, "ERROR: <%s> - failed to duplicate dataset at %p\n", kModule, static_cast<void *>(din));
    THD_free_dataset(dout);
    drop_source();
    RETURN(nullptr);
  }
  (void)EDIT_dset_items(dout, EKV_prefix, "junk_resample", EKV_none);
  // The result will lie on the master's grid, so it takes the master's view type too. The disk
  // names are set up again with the same type to keep the two in step.
  if (min != nullptr && min->view_type != dout->view_type && dout->dblk->diskptr != nullptr) {
    (void)EDIT_dset_items(dout, EKV_view_type, min->view_type, EKV_none);
    THD_init_diskptr_names(dout->dblk->diskptr, nullptr, nullptr, nullptr, min->view_type, 1);
  }
  // Shared exit for errors once dout exists. The result goes first, because it may already point
  // to the copy through warp_parent.
  auto fail = [&]() -> THD_3DIM_DATASET * {
    THD_free_dataset(dout);
    drop_source();
    return nullptr;
  };

  if (reorient) {
    FD_brick *br = THD_oriented_brick(dout, ostr);
    if (br == nullptr) {
      fprintf(stderr, "<%s>: failed to create THD_brick with orient string <%.6s>\n", kModule, ostr);
      RETURN(fail());
    }
    // The view is released before the code is tested, so success and failure both free it.
    const int rc = r_apply_brick_orientation(dout, br, ostr);
    free(br);
    if (rc != 0) RETURN(fail());
  }

  THD_DATAXES nax = *dout->daxes;
  if (regrid) {
    nax.kind = DATAXES_TYPE;
    if (min != nullptr && dx == 0.0) {
      nax = *min->daxes;
    } else {
      // Refitting starts from the master's axes, so they replace those of dout first. The new axes
      // go to nax, a separate record, and r_set_new_grid then copies them back.
      if (min != nullptr) *dout->daxes = *min->daxes;
      if (r_regrid_axes(dout->daxes, &nax, bound_type, dx, dy, dz) != 0) RETURN(fail());
    }
    r_set_new_grid(dout, &nax);
  }

  // a warp-on-demand view of the source through the identity warp
  dout->warp_parent = src;
  dout->warp_parent_idcode = src->idcode;
  THD_STRCPY(dout->warp_parent_name, src->self_name);
  // Has to be on before the fill below, which asks for slices of this dataset while it has no
  // bricks of its own. The fill turns it off again.
  dout->ondemand_active = 1;
  if (dout->voxel_warp != nullptr) dout->voxel_warp->warp_kind = WARP_UNSET_TYPE;
  // Regridding may have copied the master's axes whole, parent pointer included, so the axes are
  // tied to the new dataset here.
  dout->daxes->parent = dout;
  THD_WARP *w = THD_new_identity_warp();
  if (w == nullptr) {
    fprintf(stderr, "ERROR: <%s> - out of memory\n", kModule);
    RETURN(fail());
  }
  // The kill list owns the warp from here on, so freeing dout on a later failure also releases it.
  THD_kill_add(&dout->kill_list, w);
  dout->warp = w;
  if (dout->dblk->diskptr != nullptr) {
    dout->dblk->diskptr->byte_order = mri_short_order();
    dout->dblk->diskptr->storage_mode = STORAGE_BY_BRICK;
  }
  (void)THD_daxes_set_ijk_to_dicom(dout->daxes);
  if (dout->ondemand_axes != nullptr) {
    *dout->ondemand_axes = *dout->daxes;
    dout->ondemand_axes->parent = dout;
  }
  THD_reset_ijk_to_dicom_real(dout);

  if (fill && r_fill_resampled_data_brick(dout, resam) != 0) RETURN(fail());
  // A copy exists only for a sub-brick list, and a list was refused without fill, so the data are
  // in memory by the time the copy goes.
  if (src != din) {
    drop_source();
    dout->warp_parent = nullptr;  // the copy is gone; the filled result holds its own data
  }
  if (orphan) {
    dout->warp_parent_name[0] = '\0';
    dout->warp_parent_idcode = THD_IDCODE{};
    dout->warp = nullptr;  // the record stays on the kill list
  }
  RETURN(dout);
}

// Builds one sub-brick at a time in a new array and attaches it once its slices are all in. A
// failure part way leaves earlier sub-bricks attached and ondemand_active unchanged;
// r_new_resam_dset_bound answers that by freeing the whole dataset.
int r_fill_resampled_data_brick(THD_3DIM_DATASET *dset, int resam) {
  ENTRY("r_fill_resampled_data_brick");
  // An added guard: a dataset without axes or bricks would be read through null pointers.
  if (!ISVALID_DSET(dset) || !ISVALID_DATAXES(dset->daxes) || dset->dblk->brick == nullptr) {
    ERROR_message("r_fill_resampled_data_brick: invalid dataset");
    RETURN(-1);
  }
  THD_DATABLOCK *dblk = dset->dblk;
  if (THD_count_databricks(dblk) == dblk->nvals) {
    fprintf(stderr, "error <%s>: trying to fill pre-loaded dataset\n", kModule);
    RETURN(-1);
  }
  DBLK_lock(dblk);
  dblk->malloc_type = DATABLOCK_MEM_MALLOC;
  const int nx = dset->daxes->nxx, ny = dset->daxes->nyy, nz = dset->daxes->nzz;
  const int64_t nxy = static_cast<int64_t>(nx) * ny;
  for (int i = 0; i < dblk->nvals; i++) {
    const int kind = DSET_BRICK_TYPE(dset, i);
    const int64_t vbytes = mri_kind_bytes(kind);
    const int64_t bytes = nxy * nz * vbytes;
    // An added guard: a sub-brick of another size would be filled past its end.
    if (DSET_BRICK(dset, i) == nullptr || DSET_BRICK(dset, i)->nvox != nxy * nz) {
      ERROR_message("r_fill_resampled_data_brick: sub-brick #%d does not match the grid", i);
      RETURN(-1);
    }
    // Limits bytes, where the grid check limits voxels. A 1024 x 1024 x 512 grid of 4-byte floats
    // needs 2147483648 bytes, one more than allowed, while the same grid of shorts passes.
    if (bytes > INT32_MAX) {
      fprintf(stderr, "** r frdb: volume alloc exceeds max signed int, want %lld bytes\n", static_cast<long long>(bytes));
      RETURN(-1);
    }
    // At least one byte is requested, since malloc(0) may return null and would then be taken for
    // a failure.
    char *arr = static_cast<char *>(malloc(static_cast<size_t>(bytes > 0 ? bytes : 1)));
    if (arr == nullptr) {
      fprintf(stderr, "** r frdb: alloc failure: %lld bytes\n", static_cast<long long>(bytes));
      RETURN(-1);
    }
    const float fac = DBLK_BRICK_FACTOR(dblk, i);
    // The factor is put aside as 0, meaning no scaling, while slices are computed, so the array
    // receives stored values in the sub-brick's own kind. It is put back after the loop and on the
    // failing path, otherwise the scaling would be lost.
    if (dblk->brick_fac != nullptr) dblk->brick_fac[i] = 0.0f;
    for (int z = 0; z < nz; z++) {
      MRI_IMAGE *im = ORNU_dataset_slice(dset, 3, z, i, resam);
      if (im == nullptr || im->kind != kind) {
        fprintf(stderr, "r_fill_resampled_data_brick: failure to compute dataset slice %d\n", z);
        mri_free(im);
        free(arr);
        if (dblk->brick_fac != nullptr) dblk->brick_fac[i] = fac;
        RETURN(-1);
      }
      // Slices follow one another without gaps. For 64 x 64 shorts, slice 5 begins at byte 5 *
      // 4096 * 2 = 40960. The kind test above ensures that the voxel width matches.
      memcpy(arr + z * nxy * vbytes, mri_data_pointer(im), static_cast<size_t>(nxy * vbytes));
      mri_free(im);
    }
    if (dblk->brick_fac != nullptr) dblk->brick_fac[i] = fac;
    EDIT_substitute_brick(dset, i, kind, arr);
    // An added check: a refused substitution would otherwise be reported as a filled dataset.
    if (DSET_ARRAY(dset, i) != arr) {
      ERROR_message("r_fill_resampled_data_brick: could not attach sub-brick #%d", i);
      free(arr);
      RETURN(-1);
    }
  }
  // Switched off only after the last sub-brick, because slices are computed on demand until then.
  // The statistics follow, as they need the finished data.
  dset->ondemand_active = 0;
  THD_refresh_brick_stats(dset);
  RETURN(0);
}
