/*
 * Builds a new single-volume dataset in memory from a list of points or from one value per voxel.
 * PLIV_FormOrnudset works in fixed stages: it checks the options, opens the named datasets, makes
 * an empty output, settles the mask, fills the volume with the background value and then writes
 * the entries in order. FormingInputs carries what was opened from stage to stage, so that a
 * failing stage can release it. Values are converted to their stored form before they reach
 * BrickValues, which lets the overwrite check compare like with like.
 */
#include "surface/geometry/volume_from_node_values.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "dataset/coordinates.h"
#include "dataset/editing/edit_empty_copy.h"
#include "dataset/editing/edit_items.h"
#include "dataset/editing/edit_substitute_brick.h"
#include "dataset/open_one.h"
#include "dataset/orientation.h"
#include "dataset/series/mask.h"
#include "runtime/file_system.h"
#include "surface/log/report.h"

namespace {

// Truncation toward zero, saturated to the int range (NaN gives 0).
long long trunc_ll(double v) {
  // NaN is the one value that differs from itself. It and values beyond long long are handled
  // first because casting them is undefined. The limits used are plus and minus 9e18; narrowing to
  // a datum is left to stored_fill.
  if (!(v == v)) return 0;
  if (v >= 9.0e18) return 9000000000000000000LL;
  if (v <= -9.0e18) return -9000000000000000000LL;
  return static_cast<long long>(v);
}

// What the fill value stores in each datum.
double stored_fill(int datum, float fval) {
  switch (datum) {
    // A byte fill is truncated and wraps modulo 256: 300 is stored as 44 and -1 as 255. A short
    // fill saturates instead, so 40000 becomes 32767.
    case 0: return static_cast<double>(static_cast<uint8_t>(trunc_ll(fval) & 0xFF));
    case 1: {
      const long long t = trunc_ll(fval);
      return static_cast<double>(t < -32768 ? -32768 : (t > 32767 ? 32767 : t));
    }
    case 3: return fval;
    default: return 0;
  }
}

// What an entry's value stores in each datum.
double stored_value(int datum, float v) {
  switch (datum) {
    // Entries are clamped and rounded, unlike the fill value, which is truncated: for a byte, 300
    // gives 255 and 2.7 gives 3, while a fill of 2.7 gives 2. Shorts stop at -32767 here, one
    // above the lowest fill.
    case 0: return v < 0 ? 0 : (v > 255 ? 255 : std::nearbyint(v));
    case 1: return v < -32767 ? -32767 : (v > 32767 ? 32767 : std::nearbyint(v));
    default: return v;
  }
}

// A value rounded to the nearest integer (halves to even) when finite
// and in the int range; false otherwise.
bool nearest_index(float v, int *out) {
  // The range is tested before the cast, which would be undefined outside int. On failure *out is
  // left as it was. -0.4 gives index 0, while -0.6 gives -1, which the caller then rejects.
  if (!std::isfinite(v)) return false;
  const double r = std::nearbyint(static_cast<double>(v));
  if (r < -2147483648.0 || r > 2147483647.0) return false;
  *out = static_cast<int>(r);
  return true;
}

int orient_code_of(char c) {
  const char *p = strchr(ORIENT_first, c);
  // strchr also finds the terminating zero of the table, so a zero character must be refused
  // separately.
  return (p && c) ? static_cast<int>(p - ORIENT_first) : -1;
}

}  // namespace

PLIV_FormOrnuDset_Opt *PLIV_New_FormOrnuDset_Opt(void) {
  // Zeroed memory leaves the owned pointers null, so a record that was never filled in can go
  // straight to PLIV_Free_FormOrnuDset_Opt.
  auto *o = static_cast<PLIV_FormOrnuDset_Opt *>(calloc(1, sizeof(PLIV_FormOrnuDset_Opt)));
  if (o == nullptr) return nullptr;
  o->index_coords = 1;
  o->datum = 1;
  o->dval = 1.0f;
  o->fval = 0.0f;
  // -1 means not yet looked up; PLIV_FormOrnudset turns it into 0 or 1.
  o->header_exists = -1;
  o->reorder_coords = 1;
  return o;
}

PLIV_FormOrnuDset_Opt *PLIV_Free_FormOrnuDset_Opt(PLIV_FormOrnuDset_Opt *Opt) {
  static const char FuncName[] = {"PLIV_Free_FormOrnuDset_Opt"};
  if (Opt == nullptr) return nullptr;
  // The owned members are released with free, so they must come from malloc or a relative such as
  // strdup. Unset ones are null, which free ignores.
  free(Opt->master);
  free(Opt->mask);
  free(Opt->prefix);
  free(Opt->prefix_path);
  free(Opt->mmask);
  free(Opt->orcode);
  if (Opt->mset)
    PLIV_SL_Warn(
        "mset is not freed in this function.\nMake sure it is not a lost pointer.\nSet mset to NULL to avoid seeing "
        "this message");
  free(Opt);
  return nullptr;
}

namespace {

// What forming the volume holds open, and frees on every way out.
struct FormingInputs {
  THD_3DIM_DATASET *opened = nullptr;     // the master, opened here
  THD_3DIM_DATASET *tmpl = nullptr;       // the grid's template: the master or the caller's
  THD_3DIM_DATASET *mask_dset = nullptr;  // the mask dataset, opened here
  uint8_t *made_mask = nullptr;           // the mask made from it
  // Points either to made_mask or to the caller's mmask, so it must not be freed itself; only
  // made_mask is.
  const unsigned char *mask = nullptr;    // the mask in force, if any
  // Frees only a master opened here, so it does nothing to a caller's mset. Clearing the pointer
  // makes a second call harmless, but tmpl is not cleared and must not be used afterwards.
  void release_template() {
    if (opened) THD_free_dataset(opened);
    opened = nullptr;
  }
  void release_mask_dset() {
    if (mask_dset) THD_free_dataset(mask_dset);
    mask_dset = nullptr;
  }
};

// One datum of the new sub-brick, read and written as a double.
struct BrickValues {
  void *brick;
  int datum;
  // A double holds every byte, short and float exactly, so values read back can be compared with
  // == against the stored forms.
  double get(int64_t v) const {
    switch (datum) {
      case 0: return static_cast<uint8_t *>(brick)[v];
      case 1: return static_cast<int16_t *>(brick)[v];
      default: return static_cast<float *>(brick)[v];
    }
  }
  // Expects x to be in the range of the datum already, as stored_fill and stored_value arrange for
  // numbers. Any code other than 0 or 1 is treated as float.
  void put(int64_t v, double x) const {
    switch (datum) {
      case 0: static_cast<uint8_t *>(brick)[v] = static_cast<uint8_t>(x); break;
      case 1: static_cast<int16_t *>(brick)[v] = static_cast<int16_t>(x); break;
      default: static_cast<float *>(brick)[v] = static_cast<float>(x); break;
    }
  }
};

// The options agree with each other and with the inputs given.
bool form_options_ok(const float *NodeList, const float *vals, const PLIV_FormOrnuDset_Opt *Opt) {
  static const char FuncName[] = {"PLIV_FormOrnudset"};
  if (Opt->master && Opt->mset) {
    PLIV_SL_Err("Cannot use Opt->master and Opt->mset");
    return false;
  }
  if (!Opt->index_coords && !Opt->master && !Opt->mset) {
    PLIV_SL_Err("Can't use mm coords without master.");
    return false;
  }
  // Without a template, a first size of 1 or less counts as no grid given.
  if (!Opt->master && !Opt->mset && Opt->dimen[0] <= 1) {
    PLIV_SL_Err("Must use exactly one of Opt->master or Opt->dimen options");
    return false;
  }
  // The comparison uses the stored forms: as shorts, 1.2 and 1.7 both become 1 and bring the
  // warning. It does not stop the run.
  if (stored_fill(Opt->datum, Opt->dval) == stored_fill(Opt->datum, Opt->fval) &&
      (Opt->datum == 0 || Opt->datum == 1 || Opt->datum == 3))
    PLIV_SL_Warn("dval and fval are the same!");
  // A full list takes each voxel from the position of its value, so coordinates would name a
  // second, competing place.
  if (Opt->full_list && NodeList) {
    PLIV_SL_Err("Opt->full_list && NodeList");
    return false;
  }
  if (!Opt->full_list && !NodeList && !Opt->mmask) {
    PLIV_SL_Err("!Opt->full_list && !NodeList && !Opt->mmask");
    return false;
  }
  if (!Opt->prefix || !Opt->prefix_path) {
    PLIV_SL_Err("Need a prefix and a prefix_path");
    return false;
  }
  if (!NodeList && !vals && !Opt->mmask)
    PLIV_SL_Warn("Creating a dataset of constants. (!NodeList && !vals && !Opt->mmask)");
  return true;
}

// The master and the mask dataset named in the options; false after a
// message, with nothing left open.
bool open_form_inputs(FormingInputs &F, const PLIV_FormOrnuDset_Opt *Opt) {
  static const char FuncName[] = {"PLIV_FormOrnudset"};
  if (Opt->master) {
    F.opened = THD_open_one_dataset(Opt->master);
    if (F.opened == nullptr) {
      PLIV_SL_Err("-master: can't open dataset %s", Opt->master);
      return false;
    }
  }
  // form_options_ok has ruled out having both, so later stages need not know where the template
  // came from.
  F.tmpl = F.opened ? F.opened : Opt->mset;
  // A template brings its own orientation, so a separate code would conflict with it.
  if (F.tmpl && Opt->orcode) {
    PLIV_SL_Err("Cannot have bothpt->master && Opt->orcode");
    F.release_template();
    return false;
  }
  if (Opt->mask) {
    if (Opt->mmask) {
      PLIV_SL_Err("Cannot have both Opt->mask && Opt->mmask");
      F.release_template();
      return false;
    }
    // Opened last, so a failure here leaves only the template to release.
    F.mask_dset = THD_open_one_dataset(Opt->mask);
    if (F.mask_dset == nullptr) {
      PLIV_SL_Err("-mask: can't open dataset %s", Opt->mask);
      F.release_template();
      return false;
    }
  }
  return true;
}

// The empty output (*out) on the template's grid, or on a grid of the
// options' dimensions and orientation; orcode takes the grid's
// orientation. False after a message.
bool empty_output(FormingInputs &F, const PLIV_FormOrnuDset_Opt *Opt, char orcode[4], THD_3DIM_DATASET **out) {
  static const char FuncName[] = {"PLIV_FormOrnudset"};
  const int datum = Opt->datum;
  THD_3DIM_DATASET *tmpl = F.tmpl;
  THD_3DIM_DATASET *&dset = *out;
  if (tmpl) {
    dset = EDIT_empty_copy(tmpl);
    const int ftype = ISANATTYPE(tmpl->type) ? tmpl->func_type : 0;
    // The output is to be one volume whatever the template holds, hence one sub-brick and no time
    // axis.
    EDIT_dset_items(dset, EKV_prefix, Opt->prefix, EKV_datum_all, datum, EKV_nvals, 1, EKV_ntt, 0, EKV_directory_name,
                    Opt->prefix_path, EKV_func_type, ftype, EKV_none);
    const int ori[3] = {tmpl->daxes->xxorient, tmpl->daxes->yyorient, tmpl->daxes->zzorient};
    // An orientation outside 0 to 5 becomes 'R' rather than an index beyond the letter table.
    for (int a = 0; a < 3; ++a) orcode[a] = (ori[a] >= 0 && ori[a] < 6) ? ORIENT_first[ori[a]] : 'R';
  } else {
    if (!Opt->orcode) {
      PLIV_SL_Err("Huh?");
      // This branch runs only without a template, so the mask dataset is the one input that can be
      // open.
      F.release_mask_dset();
      return false;
    }
    THD_COORDER cord;
    THD_coorder_fill(Opt->orcode, &cord);
    for (int a = 0; a < 3; ++a) orcode[a] = cord.orcode[a];
    THD_ivec3 nxyz, orient;
    THD_fvec3 del, org;
    for (int a = 0; a < 3; ++a) {
      int oc = orient_code_of(orcode[a]);
      // A letter that is not in the table falls back to a code fixed for its axis: 0, 3 or 4. All
      // three count as increasing axes below.
      if (oc < 0) oc = a == 0 ? 0 : (a == 1 ? 3 : 4);
      const bool plus = oc == 0 || oc == 3 || oc == 4;
      nxyz.ijk[a] = Opt->dimen[a];
      orient.ijk[a] = oc;
      del.xyz[a] = plus ? 1.0f : -1.0f;
      // Voxels are 1 mm and the origin is half the extent from zero. With 64 voxels, an increasing
      // axis starts at -32 and its last centre is 31; a decreasing one runs from 32 down to -31.
      org.xyz[a] = plus ? -0.5f * Opt->dimen[a] : 0.5f * Opt->dimen[a];
    }
    dset = EDIT_empty_copy(nullptr);
    if (EDIT_dset_items(dset, EKV_nxyz, nxyz, EKV_xyzdel, del, EKV_xyzorg, org, EKV_xyzorient, orient, EKV_prefix,
                        Opt->prefix, EKV_datum_all, datum, EKV_nvals, 1, EKV_ntt, 0, EKV_type, HEAD_FUNC_TYPE,
                        EKV_func_type, 0, EKV_directory_name, Opt->prefix_path, EKV_none) != 0) {
      PLIV_SL_Err("Cannot make a grid of %d x %d x %d", Opt->dimen[0], Opt->dimen[1], Opt->dimen[2]);
      THD_free_dataset(dset);
      F.release_mask_dset();
      return false;
    }
  }
  return true;
}

// The mask in force: made from the mask dataset (which is then freed), or
// the caller's; a mask of no voxels is dropped. False when the mask dataset
// does not match the output's grid.
bool choose_mask(FormingInputs &F, const PLIV_FormOrnuDset_Opt *Opt, const THD_3DIM_DATASET *dset) {
  static const char FuncName[] = {"PLIV_FormOrnudset"};
  if (F.mask_dset) {
    if (DSET_NX(F.mask_dset) != DSET_NX(dset) || DSET_NY(F.mask_dset) != DSET_NY(dset) ||
        DSET_NZ(F.mask_dset) != DSET_NZ(dset)) {
      PLIV_SL_Err("mask dataset doesn't match dimension of output dataset");
      return false;
    }
    // The lower bound lies above the upper one on purpose: AFNI then takes all nonzero voxels of
    // the sub-brick instead of a value range.
    F.made_mask = THD_makemask(F.mask_dset, 0, 1.0f, 0.0f);
    // Without a mask the run goes on unrestricted after the warning.
    if (F.made_mask == nullptr) PLIV_SL_Warn("can't create mask for some reason!");
    F.release_mask_dset();
    F.mask = F.made_mask;
  } else {
    F.mask = Opt->mmask;
  }
  if (F.mask) {
    const int cnt = THD_count_mask_voxels(static_cast<int>(DSET_NVOX(dset)), F.mask);
    if (cnt > 0) {
      fprintf(stderr, "%s:++ %d voxels found in mask\n", FuncName, cnt);
    } else {
      // Kept in force, an empty mask would block all entries. When the mask is the caller's,
      // made_mask is null and nothing of theirs is freed.
      PLIV_SL_Warn("0 voxels in mask -- ignoring it!");
      free(F.made_mask);
      F.made_mask = nullptr;
      F.mask = nullptr;
    }
  }
  return true;
}

// Accepted millimetre intervals: outermost centres -/+ 0.501 voxel.
void millimetre_limits(const THD_3DIM_DATASET *dset, float lo[3], float hi[3]) {
  const THD_DATAXES *ax = dset->daxes;
  const float mins[3] = {ax->xxmin, ax->yymin, ax->zzmin}, maxs[3] = {ax->xxmax, ax->yymax, ax->zzmax};
  const float dels[3] = {ax->xxdel, ax->yydel, ax->zzdel};
  for (int a = 0; a < 3; ++a) {
    // A zero voxel size is taken as 1 so that the interval keeps some width. For centres 0 to 63
    // at 1 mm the limits are -0.501 and 63.501; the extra 0.001 lets a point on the outer face
    // pass despite float rounding.
    const float d = dels[a] == 0.0f ? 1.0f : std::fabs(dels[a]);
    lo[a] = mins[a] - 0.501f * d;
    hi[a] = maxs[a] + 0.501f * d;
  }
}

// The voxel indices of entry e at coordinates t (voxel indices, or
// millimetres within lo .. hi); false, after a warning, for an entry
// outside the grid.
bool entry_voxel(THD_3DIM_DATASET *dset, const PLIV_FormOrnuDset_Opt *Opt, const THD_COORDER *cord, const float lo[3],
                 const float hi[3], int e, const float *t, int ijk[3]) {
  static const char FuncName[] = {"PLIV_FormOrnudset"};
  static const char *const axis_word[3] = {"x", "y", "z"};
  static const char *const index_word[3] = {"i", "j", "k"};
  bool skip = false;
  if (Opt->index_coords) {
    const int lim[3] = {DSET_NX(dset), DSET_NY(dset), DSET_NZ(dset)};
    for (int a = 0; a < 3 && !skip; ++a) {
      // Stays -1 when the coordinate is not a usable number, and the warning then shows -1. The
      // loop stops at the first bad axis, so ijk may be half filled when the result is false.
      int q = -1;
      const bool ok = nearest_index(t[a], &q);
      if (!ok || q < 0 || q >= lim[a]) {
        if (a < 2)
          fprintf(stderr, "Warning %s: entry %d: %s index=%d is invalid, ignoring...\n", FuncName, e, index_word[a], q);
        else
          fprintf(stderr, "Warning %s: entry %d: k index=%d is invalid\n", FuncName, e, q);
        skip = true;
      }
      ijk[a] = q;
    }
  } else {
    float x = t[0], y = t[1], z = t[2];
    // The letters in cord are those of the output grid. Triples in that order are turned to DICOM
    // order first, because the next conversion starts from DICOM.
    if (Opt->reorder_coords) THD_coorder_to_dicom(cord, &x, &y, &z);
    THD_fvec3 dic;
    dic.xyz[0] = x, dic.xyz[1] = y, dic.xyz[2] = z;
    const THD_fvec3 mm = THD_dicomm_to_3dmm(dset, dic);
    for (int a = 0; a < 3 && !skip; ++a) {
      const float c = mm.xyz[a];
      // Written as negated comparisons so that NaN, which fails both, is rejected as well.
      if (!(c >= lo[a]) || !(c <= hi[a])) {
        fprintf(stderr, "+++ Warning %s: line %d: %s coord=%g is outside %g .. %g\n", FuncName, e, axis_word[a], c,
                lo[a], hi[a]);
        skip = true;
      }
    }
    if (!skip) {
      const THD_ivec3 ind = THD_3dmm_to_3dind(dset, mm);
      for (int a = 0; a < 3; ++a) ijk[a] = ind.ijk[a];
    }
  }
  return !skip;
}

}  // namespace

THD_3DIM_DATASET *PLIV_FormOrnudset(const float *NodeList, const float *vals, int N, PLIV_FormOrnuDset_Opt *Opt) {
  static const char FuncName[] = {"PLIV_FormOrnudset"};
  if (Opt == nullptr) {
    PLIV_SL_Err("NULL options");
    return nullptr;
  }
  if (!form_options_ok(NodeList, vals, Opt)) return nullptr;
  FormingInputs F;
  if (!open_form_inputs(F, Opt)) return nullptr;
  const int datum = Opt->datum;
  char orcode[4] = {0, 0, 0, 0};
  THD_3DIM_DATASET *dset = nullptr;
  // On failure empty_output has already released the inputs, so there is nothing to clean up here.
  if (!empty_output(F, Opt, orcode, &dset)) return nullptr;
  THD_COORDER cord;
  THD_coorder_fill(orcode, &cord);
  // Must wait until the output has its prefix and directory, which form the header name. The
  // result is only reported; an existing header does not stop the run.
  Opt->header_exists = THD_is_file(DSET_HEADNAME(dset)) ? 1 : 0;
  // No array is passed, so the library allocates one; the null test on brick.brick below catches a
  // failure.
  EDIT_substitute_brick(dset, 0, datum, nullptr);

  const int nx = DSET_NX(dset), ny = DSET_NY(dset);
  const int64_t nvox = DSET_NVOX(dset);
  // Covers the datasets but not made_mask, so a failure after choose_mask has succeeded must free
  // that first.
  auto fail = [&]() -> THD_3DIM_DATASET * {
    F.release_template();
    F.release_mask_dset();
    THD_free_dataset(dset);
    return nullptr;
  };
  if (Opt->full_list && N != nvox) {
    PLIV_SL_Err("Opt->full_list && N_vals != nx*ny*nz");
    return fail();
  }
  if (!choose_mask(F, Opt, dset)) return fail();
  const unsigned char *mask = F.mask;
  const BrickValues brick{DSET_BRICK_ARRAY(dset, 0), datum};
  if (brick.brick == nullptr) {
    PLIV_SL_Err("Failed to allocate the new sub-brick");
    free(F.made_mask);
    return fail();
  }
  // For other codes the brick is neither filled nor written, since BrickValues would treat it as
  // float.
  const bool known_datum = datum == 0 || datum == 1 || datum == 3;
  const double fill = stored_fill(datum, Opt->fval);
  if (known_datum)
    for (int64_t v = 0; v < nvox; ++v) brick.put(v, fill);

  float lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
  if (!Opt->index_coords) millimetre_limits(dset, lo, hi);
  for (int e = 0; known_datum && e < N; ++e) {
    int64_t vox = 0;
    int ijk[3] = {0, 0, 0};
    if (Opt->full_list) {
      vox = e;
      // The indices serve only the overwrite message here. With nx = 4 and ny = 3, entry 17 is i =
      // 1, j = 4 % 3 = 1, k = 17 / 12 = 1, and the formula below leads back to (1 * 3 + 1) * 4 + 1
      // = 17.
      ijk[0] = static_cast<int>(e % nx);
      ijk[1] = static_cast<int>((e / nx) % ny);
      ijk[2] = static_cast<int>(e / (static_cast<int64_t>(nx) * ny));
    } else if (NodeList == nullptr) {
      break;  // a mask alone gives no places to write
    } else {
      if (!entry_voxel(dset, Opt, &cord, lo, hi, e, NodeList + 3 * static_cast<int64_t>(e), ijk)) continue;
      vox = (static_cast<int64_t>(ijk[2]) * ny + ijk[1]) * nx + ijk[0];
    }
    // Tested once the voxel is known, so points off the grid are still reported when a mask is in
    // use.
    if (mask && !mask[vox]) continue;
    const double value = stored_value(datum, vals ? vals[e] : Opt->dval);
    const double old = brick.get(vox);
    // With fill 0, entries 3 and then 5 on one voxel print the message, while 3 and then 3 do not.
    // An earlier entry that stored the fill value itself goes unnoticed.
    if (old != fill && old != value) fprintf(stderr, "Overwrite voxel %d %d %d\n", ijk[0], ijk[1], ijk[2]);
    brick.put(vox, value);
  }
  // The mask dataset was already closed in choose_mask, so only the template and the made mask
  // remain.
  F.release_template();
  free(F.made_mask);
  return dset;
}
