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
  if (!(v == v)) return 0;
  if (v >= 9.0e18) return 9000000000000000000LL;
  if (v <= -9.0e18) return -9000000000000000000LL;
  return static_cast<long long>(v);
}

// What the fill value stores in each datum.
double stored_fill(int datum, float fval) {
  switch (datum) {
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
    case 0: return v < 0 ? 0 : (v > 255 ? 255 : std::nearbyint(v));
    case 1: return v < -32767 ? -32767 : (v > 32767 ? 32767 : std::nearbyint(v));
    default: return v;
  }
}

// A value rounded to the nearest integer (halves to even) when finite
// and in the int range; false otherwise.
bool nearest_index(float v, int *out) {
  if (!std::isfinite(v)) return false;
  const double r = std::nearbyint(static_cast<double>(v));
  if (r < -2147483648.0 || r > 2147483647.0) return false;
  *out = static_cast<int>(r);
  return true;
}

int orient_code_of(char c) {
  const char *p = strchr(ORIENT_first, c);
  return (p && c) ? static_cast<int>(p - ORIENT_first) : -1;
}

}  // namespace

PLIV_FormOrnuDset_Opt *PLIV_New_FormOrnuDset_Opt(void) {
  auto *o = static_cast<PLIV_FormOrnuDset_Opt *>(calloc(1, sizeof(PLIV_FormOrnuDset_Opt)));
  if (o == nullptr) return nullptr;
  o->index_coords = 1;
  o->datum = 1;
  o->dval = 1.0f;
  o->fval = 0.0f;
  o->header_exists = -1;
  o->reorder_coords = 1;
  return o;
}

PLIV_FormOrnuDset_Opt *PLIV_Free_FormOrnuDset_Opt(PLIV_FormOrnuDset_Opt *Opt) {
  static const char FuncName[] = {"PLIV_Free_FormOrnuDset_Opt"};
  if (Opt == nullptr) return nullptr;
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

THD_3DIM_DATASET *PLIV_FormOrnudset(const float *NodeList, const float *vals, int N, PLIV_FormOrnuDset_Opt *Opt) {
  static const char FuncName[] = {"PLIV_FormOrnudset"};
  if (Opt == nullptr) {
    PLIV_SL_Err("NULL options");
    return nullptr;
  }
  if (Opt->master && Opt->mset) {
    PLIV_SL_Err("Cannot use Opt->master and Opt->mset");
    return nullptr;
  }
  if (!Opt->index_coords && !Opt->master && !Opt->mset) {
    PLIV_SL_Err("Can't use mm coords without master.");
    return nullptr;
  }
  if (!Opt->master && !Opt->mset && Opt->dimen[0] <= 1) {
    PLIV_SL_Err("Must use exactly one of Opt->master or Opt->dimen options");
    return nullptr;
  }
  if (stored_fill(Opt->datum, Opt->dval) == stored_fill(Opt->datum, Opt->fval) &&
      (Opt->datum == 0 || Opt->datum == 1 || Opt->datum == 3))
    PLIV_SL_Warn("dval and fval are the same!");
  if (Opt->full_list && NodeList) {
    PLIV_SL_Err("Opt->full_list && NodeList");
    return nullptr;
  }
  if (!Opt->full_list && !NodeList && !Opt->mmask) {
    PLIV_SL_Err("!Opt->full_list && !NodeList && !Opt->mmask");
    return nullptr;
  }
  if (!Opt->prefix || !Opt->prefix_path) {
    PLIV_SL_Err("Need a prefix and a prefix_path");
    return nullptr;
  }
  if (!NodeList && !vals && !Opt->mmask)
    PLIV_SL_Warn("Creating a dataset of constants. (!NodeList && !vals && !Opt->mmask)");

  THD_3DIM_DATASET *opened = nullptr;
  if (Opt->master) {
    opened = THD_open_one_dataset(Opt->master);
    if (opened == nullptr) {
      PLIV_SL_Err("-master: can't open dataset %s", Opt->master);
      return nullptr;
    }
  }
  THD_3DIM_DATASET *tmpl = opened ? opened : Opt->mset;
  auto release_template = [&]() {
    if (opened) THD_free_dataset(opened);
    opened = nullptr;
  };
  if (tmpl && Opt->orcode) {
    PLIV_SL_Err("Cannot have bothpt->master && Opt->orcode");
    release_template();
    return nullptr;
  }
  THD_3DIM_DATASET *mask_dset = nullptr;
  if (Opt->mask) {
    if (Opt->mmask) {
      PLIV_SL_Err("Cannot have both Opt->mask && Opt->mmask");
      release_template();
      return nullptr;
    }
    mask_dset = THD_open_one_dataset(Opt->mask);
    if (mask_dset == nullptr) {
      PLIV_SL_Err("-mask: can't open dataset %s", Opt->mask);
      release_template();
      return nullptr;
    }
  }
  auto release_mask_dset = [&]() {
    if (mask_dset) THD_free_dataset(mask_dset);
    mask_dset = nullptr;
  };
  const int datum = Opt->datum;
  THD_3DIM_DATASET *dset = nullptr;
  char orcode[4] = {0, 0, 0, 0};
  if (tmpl) {
    dset = EDIT_empty_copy(tmpl);
    const int ftype = ISANATTYPE(tmpl->type) ? tmpl->func_type : 0;
    EDIT_dset_items(dset, EKV_prefix, Opt->prefix, EKV_datum_all, datum, EKV_nvals, 1, EKV_ntt, 0, EKV_directory_name,
                    Opt->prefix_path, EKV_func_type, ftype, EKV_none);
    const int ori[3] = {tmpl->daxes->xxorient, tmpl->daxes->yyorient, tmpl->daxes->zzorient};
    for (int a = 0; a < 3; ++a) orcode[a] = (ori[a] >= 0 && ori[a] < 6) ? ORIENT_first[ori[a]] : 'R';
  } else {
    if (!Opt->orcode) {
      PLIV_SL_Err("Huh?");
      release_mask_dset();
      return nullptr;
    }
    THD_COORDER cord;
    THD_coorder_fill(Opt->orcode, &cord);
    for (int a = 0; a < 3; ++a) orcode[a] = cord.orcode[a];
    THD_ivec3 nxyz, orient;
    THD_fvec3 del, org;
    for (int a = 0; a < 3; ++a) {
      int oc = orient_code_of(orcode[a]);
      if (oc < 0) oc = a == 0 ? 0 : (a == 1 ? 3 : 4);
      const bool plus = oc == 0 || oc == 3 || oc == 4;
      nxyz.ijk[a] = Opt->dimen[a];
      orient.ijk[a] = oc;
      del.xyz[a] = plus ? 1.0f : -1.0f;
      org.xyz[a] = plus ? -0.5f * Opt->dimen[a] : 0.5f * Opt->dimen[a];
    }
    dset = EDIT_empty_copy(nullptr);
    if (EDIT_dset_items(dset, EKV_nxyz, nxyz, EKV_xyzdel, del, EKV_xyzorg, org, EKV_xyzorient, orient, EKV_prefix,
                        Opt->prefix, EKV_datum_all, datum, EKV_nvals, 1, EKV_ntt, 0, EKV_type, HEAD_FUNC_TYPE,
                        EKV_func_type, 0, EKV_directory_name, Opt->prefix_path, EKV_none) != 0) {
      PLIV_SL_Err("Cannot make a grid of %d x %d x %d", Opt->dimen[0], Opt->dimen[1], Opt->dimen[2]);
      THD_free_dataset(dset);
      release_mask_dset();
      return nullptr;
    }
  }
  THD_COORDER cord;
  THD_coorder_fill(orcode, &cord);
  Opt->header_exists = THD_is_file(DSET_HEADNAME(dset)) ? 1 : 0;
  EDIT_substitute_brick(dset, 0, datum, nullptr);

  const int nx = DSET_NX(dset), ny = DSET_NY(dset), nz = DSET_NZ(dset);
  const int64_t nvox = DSET_NVOX(dset);
  auto fail = [&]() -> THD_3DIM_DATASET * {
    release_template();
    release_mask_dset();
    THD_free_dataset(dset);
    return nullptr;
  };
  if (Opt->full_list && N != nvox) {
    PLIV_SL_Err("Opt->full_list && N_vals != nx*ny*nz");
    return fail();
  }
  uint8_t *made_mask = nullptr;
  const unsigned char *mask = nullptr;
  if (mask_dset) {
    if (DSET_NX(mask_dset) != nx || DSET_NY(mask_dset) != ny || DSET_NZ(mask_dset) != nz) {
      PLIV_SL_Err("mask dataset doesn't match dimension of output dataset");
      return fail();
    }
    made_mask = THD_makemask(mask_dset, 0, 1.0f, 0.0f);
    if (made_mask == nullptr) PLIV_SL_Warn("can't create mask for some reason!");
    release_mask_dset();
    mask = made_mask;
  } else {
    mask = Opt->mmask;
  }
  if (mask) {
    const int cnt = THD_count_mask_voxels(static_cast<int>(nvox), mask);
    if (cnt > 0) {
      fprintf(stderr, "%s:++ %d voxels found in mask\n", FuncName, cnt);
    } else {
      PLIV_SL_Warn("0 voxels in mask -- ignoring it!");
      free(made_mask);
      made_mask = nullptr;
      mask = nullptr;
    }
  }
  void *brick = DSET_BRICK_ARRAY(dset, 0);
  if (brick == nullptr) {
    PLIV_SL_Err("Failed to allocate the new sub-brick");
    free(made_mask);
    return fail();
  }
  const bool known_datum = datum == 0 || datum == 1 || datum == 3;
  const double fill = stored_fill(datum, Opt->fval);
  auto get = [&](int64_t v) -> double {
    switch (datum) {
      case 0: return static_cast<uint8_t *>(brick)[v];
      case 1: return static_cast<int16_t *>(brick)[v];
      default: return static_cast<float *>(brick)[v];
    }
  };
  auto put = [&](int64_t v, double x) {
    switch (datum) {
      case 0: static_cast<uint8_t *>(brick)[v] = static_cast<uint8_t>(x); break;
      case 1: static_cast<int16_t *>(brick)[v] = static_cast<int16_t>(x); break;
      default: static_cast<float *>(brick)[v] = static_cast<float>(x); break;
    }
  };
  if (known_datum)
    for (int64_t v = 0; v < nvox; ++v) put(v, fill);

  // Accepted millimetre intervals: outermost centres -/+ 0.501 voxel.
  float lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
  if (!Opt->index_coords) {
    const THD_DATAXES *ax = dset->daxes;
    const float mins[3] = {ax->xxmin, ax->yymin, ax->zzmin}, maxs[3] = {ax->xxmax, ax->yymax, ax->zzmax};
    const float dels[3] = {ax->xxdel, ax->yydel, ax->zzdel};
    for (int a = 0; a < 3; ++a) {
      const float d = dels[a] == 0.0f ? 1.0f : std::fabs(dels[a]);
      lo[a] = mins[a] - 0.501f * d;
      hi[a] = maxs[a] + 0.501f * d;
    }
  }
  static const char *const axis_word[3] = {"x", "y", "z"};
  static const char *const index_word[3] = {"i", "j", "k"};
  for (int e = 0; known_datum && e < N; ++e) {
    int64_t vox = 0;
    int ijk[3] = {0, 0, 0};
    if (Opt->full_list) {
      vox = e;
      ijk[0] = static_cast<int>(e % nx);
      ijk[1] = static_cast<int>((e / nx) % ny);
      ijk[2] = static_cast<int>(e / (static_cast<int64_t>(nx) * ny));
    } else if (NodeList == nullptr) {
      break;  // a mask alone gives no places to write
    } else {
      const float *t = NodeList + 3 * static_cast<int64_t>(e);
      bool skip = false;
      if (Opt->index_coords) {
        const int lim[3] = {nx, ny, nz};
        for (int a = 0; a < 3 && !skip; ++a) {
          int q = -1;
          const bool ok = nearest_index(t[a], &q);
          if (!ok || q < 0 || q >= lim[a]) {
            if (a < 2)
              fprintf(stderr, "Warning %s: entry %d: %s index=%d is invalid, ignoring...\n", FuncName, e, index_word[a],
                      q);
            else
              fprintf(stderr, "Warning %s: entry %d: k index=%d is invalid\n", FuncName, e, q);
            skip = true;
          }
          ijk[a] = q;
        }
      } else {
        float x = t[0], y = t[1], z = t[2];
        if (Opt->reorder_coords) THD_coorder_to_dicom(&cord, &x, &y, &z);
        THD_fvec3 dic;
        dic.xyz[0] = x, dic.xyz[1] = y, dic.xyz[2] = z;
        const THD_fvec3 mm = THD_dicomm_to_3dmm(dset, dic);
        for (int a = 0; a < 3 && !skip; ++a) {
          const float c = mm.xyz[a];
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
      if (skip) continue;
      vox = (static_cast<int64_t>(ijk[2]) * ny + ijk[1]) * nx + ijk[0];
    }
    if (mask && !mask[vox]) continue;
    const double value = stored_value(datum, vals ? vals[e] : Opt->dval);
    const double old = get(vox);
    if (old != fill && old != value) fprintf(stderr, "Overwrite voxel %d %d %d\n", ijk[0], ijk[1], ijk[2]);
    put(vox, value);
  }
  release_template();
  free(made_mask);
  return dset;
}
