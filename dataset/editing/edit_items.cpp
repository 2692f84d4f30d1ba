// Item-code editing of a dataset header.
#include "dataset/editing/edit_items.h"

#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "dataset/auxiliary_data.h"
#include "dataset/disk.h"
#include "dataset/idcodes.h"
#include "dataset/orientation.h"
#include "dataset/template_spaces.h"
#include "runtime/messages.h"
#include "runtime/trace.h"

namespace {

int ncall = 0;

void report(const char *msg) { ERROR_message("EDIT_dset_items[%d]: %s\n", ncall, msg); }
void report_index(const char *msg, int k) { ERROR_message("EDIT_dset_items[%d]: %s : %d\n", ncall, msg, k); }

bool ends_with(const std::string &s, const char *suf) {
  size_t n = strlen(suf);
  return s.size() >= n && s.compare(s.size() - n, n, suf) == 0;
}

// Removes a trailing "+view.BRIK" or "+view.BRIK.gz".
void cut_view_suffix(char *name, size_t size) {
  std::string s(name);
  static const char *const sufs[] = {"+orig.BRIK",    "+acpc.BRIK",    "+tlrc.BRIK",
                                     "+orig.BRIK.gz", "+acpc.BRIK.gz", "+tlrc.BRIK.gz"};
  for (const char *suf : sufs) {
    if (ends_with(s, suf)) {
      s.resize(s.size() - strlen(suf));
      break;
    }
  }
  THD_strlcpy(name, s.c_str(), size);
}

void append_unless(char *name, size_t size, const char *suf, const char *alt = nullptr) {
  std::string s(name);
  if (ends_with(s, suf) || (alt != nullptr && ends_with(s, alt))) return;
  s += suf;
  THD_strlcpy(name, s.c_str(), size);
}

void free_timeaxis(THD_3DIM_DATASET *dset) {
  if (dset->taxis == nullptr) return;
  free(dset->taxis->toff_sl);
  free(dset->taxis);
  dset->taxis = nullptr;
}

}  // namespace

int EDIT_dset_items(THD_3DIM_DATASET *dset, ...) {
  ENTRY("EDIT_dset_items");
  ncall++;
  if (!ISVALID_DSET(dset)) {
    report("invalid input dataset");
    RETURN(1);
  }
  THD_DATABLOCK *dblk = dset->dblk;
  THD_DISKPTR *dkptr = dblk->diskptr;
  THD_DATAXES *daxes = dset->daxes;

  int nerr = 0;

  // Items remembered for the "later" stage.
  const char *new_prefix = nullptr;
  bool have_prefix = false;
  const char *new_dirname = nullptr;
  bool have_dirname = false;
  float *new_brick_fac = nullptr;
  bool have_brick_fac = false;
  int new_datum_all = 0;
  bool have_datum_all = false;
  int *new_datum_array = nullptr;
  bool have_datum_array = false;
  int new_nvals = 0;
  bool have_nvals = false;
  THD_ivec3 new_nxyz{};
  bool have_nxyz = false;
  THD_fvec3 new_xyzdel{}, new_xyzorg{};
  bool have_xyzdel = false, have_xyzorg = false;
  THD_ivec3 new_xyzorient{};
  bool have_xyzorient = false;
  mat44 new_ijk{};
  bool have_ijk = false;
  int new_ntt = 0, new_nsl = 0, new_tunits = 0;
  bool have_ntt = false, have_nsl = false, have_tunits = false;
  float new_ttorg = 0, new_ttdel = 0, new_ttdur = 0, new_zorg_sl = 0, new_dz_sl = 0;
  bool have_ttorg = false, have_ttdel = false, have_ttdur = false, have_zorg_sl = false, have_dz_sl = false;
  float *new_toff_sl = nullptr;
  bool have_toff_sl = false;
  int new_type = 0, new_view = 0, new_func = 0;
  bool have_type = false, have_view = false, have_func = false;

  int label_k = -1;
  const char *label_val = nullptr;
  bool label_any = false;
  int fac_k = -1;
  float fac_val = 0;
  bool have_fac_one = false;
  int stat_k = -1;
  float *stat_val = nullptr;
  bool stat_any = false;
  int kwr_k = -1;
  const char *kwr_val = nullptr;
  bool have_kwr = false;
  int kwa_k = -1;
  const char *kwa_val = nullptr;
  bool have_kwa = false;

  va_list ap;
  va_start(ap, dset);
  int iarg = 1;  // the dataset is argument 1
  while (true) {
    int flag = va_arg(ap, int);
    iarg++;
    if (flag == EKV_none) break;

    if (flag >= EKV_brick_label_one && flag < EKV_brick_label_one + EKV_ONE_RANGE) {
      label_k = flag - EKV_brick_label_one;
      label_val = va_arg(ap, char *);
      if (label_val != nullptr) label_any = true;
      iarg++;
      continue;
    }
    if (flag >= EKV_brick_fac_one && flag < EKV_brick_fac_one + EKV_ONE_RANGE) {
      fac_k = flag - EKV_brick_fac_one;
      fac_val = (float)va_arg(ap, double);
      have_fac_one = true;
      iarg++;
      continue;
    }
    if (flag >= EKV_brick_stataux_one && flag < EKV_brick_stataux_one + EKV_ONE_RANGE) {
      stat_k = flag - EKV_brick_stataux_one;
      stat_val = va_arg(ap, float *);
      if (stat_val != nullptr) stat_any = true;
      iarg++;
      continue;
    }
    if (flag >= EKV_brick_keywords_replace_one && flag < EKV_brick_keywords_replace_one + EKV_ONE_RANGE) {
      kwr_k = flag - EKV_brick_keywords_replace_one;
      kwr_val = va_arg(ap, char *);
      have_kwr = true;
      iarg++;
      continue;
    }
    if (flag >= EKV_brick_keywords_append_one && flag < EKV_brick_keywords_append_one + EKV_ONE_RANGE) {
      kwa_k = flag - EKV_brick_keywords_append_one;
      kwa_val = va_arg(ap, char *);
      have_kwa = true;
      iarg++;
      continue;
    }

    switch (flag) {
      case EKV_prefix: {
        const char *p = va_arg(ap, char *);
        if (p == nullptr) {
          report("illegal new prefix");
          nerr++;
          break;
        }
        new_prefix = p;
        have_prefix = true;
        int sm = storage_mode_from_prefix(p);
        if (sm != STORAGE_UNDEFINED)
          dkptr->storage_mode = sm;
        else if (!is_surface_storage_mode(dkptr->storage_mode))
          dkptr->storage_mode = STORAGE_BY_BRICK;
      } break;
      case EKV_directory_name: {
        const char *p = va_arg(ap, char *);
        if (p == nullptr) {
          report("illegal new directory_name");
          nerr++;
          break;
        }
        new_dirname = p;
        have_dirname = true;
      } break;
      case EKV_brick_fac:
        new_brick_fac = va_arg(ap, float *);
        have_brick_fac = true;
        break;
      case EKV_malloc_type: {
        int mt = va_arg(ap, int);
        if (mt == DATABLOCK_MEM_MALLOC || mt == DATABLOCK_MEM_MMAP || mt == DATABLOCK_MEM_ANY ||
            mt == DATABLOCK_MEM_SHARED) {
          THD_set_memory_type(dblk, mt);
        } else {
          report("illegal new malloc_type");
          nerr++;
        }
      } break;
      case EKV_datum_all: {
        int d = va_arg(ap, int);
        if (d < 0 || d > MRI_rgb || d == MRI_int) {
          report("illegal new datum_all");
          nerr++;
          break;
        }
        new_datum_all = d;
        have_datum_all = true;
      } break;
      case EKV_datum_array: {
        int *d = va_arg(ap, int *);
        if (d == nullptr) {
          report("illegal new datum_array");
          nerr++;
          break;
        }
        new_datum_array = d;
        have_datum_array = true;
      } break;
      case EKV_nvals: {
        int n = va_arg(ap, int);
        if (n < 1) {
          report("illegal new nvals");
          nerr++;
          break;
        }
        new_nvals = n;
        have_nvals = true;
      } break;
      case EKV_nxyz: {
        THD_ivec3 v = va_arg(ap, THD_ivec3);
        if (v.ijk[0] < 1 || v.ijk[1] < 1 || v.ijk[2] < 1) {
          report("illegal new nxyz");
          nerr++;
          break;
        }
        new_nxyz = v;
        have_nxyz = true;
      } break;
      case EKV_xyzdel: {
        THD_fvec3 v = va_arg(ap, THD_fvec3);
        if (v.xyz[0] == 0.0f || v.xyz[1] == 0.0f || v.xyz[2] == 0.0f) {
          report("illegal new xyzdel");
          nerr++;
          break;
        }
        // A spacing that is not a number is said as such (it would
        // otherwise surface later as grids that do not match).
        if (!std::isfinite(v.xyz[0]) || !std::isfinite(v.xyz[1]) || !std::isfinite(v.xyz[2])) {
          report("illegal new xyzdel: a voxel spacing is not a finite number");
          nerr++;
          break;
        }
        new_xyzdel = v;
        have_xyzdel = true;
      } break;
      case EKV_xyzorg:
        new_xyzorg = va_arg(ap, THD_fvec3);
        have_xyzorg = true;
        break;
      case EKV_xyzorient: {
        THD_ivec3 v = va_arg(ap, THD_ivec3);
        if (!THD_orient_codes_distinct(v)) {
          report("illegal new xyzorient");
          nerr++;
          break;
        }
        new_xyzorient = v;
        have_xyzorient = true;
      } break;
      case EKV_to_dicomm:
        (void)va_arg(ap, void *);
        report("to_dicomm not implemented");
        nerr++;
        break;
      case EKV_ijk_to_dicom: {
        mat44 m = va_arg(ap, mat44);
        if (m.m[3][3] == 0.0f) {
          report("illegal new ijk_to_dicom");
          nerr++;
          break;
        }
        new_ijk = m;
        have_ijk = true;
      } break;
      case EKV_ntt: {
        int n = va_arg(ap, int);
        if (n < 0) {
          report("illegal new taxis ntt");
          nerr++;
          break;
        }
        new_ntt = n;
        have_ntt = true;
      } break;
      case EKV_ttorg:
        new_ttorg = (float)va_arg(ap, double);
        have_ttorg = true;
        break;
      case EKV_ttdel:
        new_ttdel = (float)va_arg(ap, double);
        have_ttdel = true;
        break;
      case EKV_ttdur:
        new_ttdur = (float)va_arg(ap, double);
        have_ttdur = true;
        break;
      case EKV_nsl: {
        int n = va_arg(ap, int);
        if (n < 0) {
          report("illegal new taxis nsl");
          nerr++;
          break;
        }
        new_nsl = n;
        have_nsl = true;
      } break;
      case EKV_zorg_sl:
        new_zorg_sl = (float)va_arg(ap, double);
        have_zorg_sl = true;
        break;
      case EKV_dz_sl: {
        float v = (float)va_arg(ap, double);
        if (v == 0.0f) {
          report("illegal new taxis dz_sl");
          nerr++;
          break;
        }
        new_dz_sl = v;
        have_dz_sl = true;
      } break;
      case EKV_toff_sl:
        new_toff_sl = va_arg(ap, float *);
        have_toff_sl = true;
        break;
      case EKV_tunits: {
        int u = va_arg(ap, int);
        if (u < 0) {
          report("illegal new taxis tunits");
          nerr++;
          break;
        }
        new_tunits = u;
        have_tunits = true;
      } break;
      case EKV_type: {
        int t = va_arg(ap, int);
        if (t < 0 || t > LAST_3DIM_TYPE) {
          report("illegal new type");
          nerr++;
          break;
        }
        new_type = t;
        have_type = true;
      } break;
      case EKV_view_type: {
        int v = va_arg(ap, int);
        if (v < 0 || v >= get_nspaces()) {
          report("illegal new view_type");
          nerr++;
          break;
        }
        new_view = v;
        have_view = true;
        dkptr->storage_mode = STORAGE_BY_BRICK;
      } break;
      case EKV_func_type: {
        int f = va_arg(ap, int);
        if (f < 0) {
          report("illegal new func_type");
          nerr++;
          break;
        }
        new_func = f;
        have_func = true;
      } break;
      case EKV_label1: {
        const char *s = va_arg(ap, char *);
        if (s == nullptr) {
          report("illegal new label1");
          nerr++;
          break;
        }
        THD_STRCPY(dset->label1, s);
      } break;
      case EKV_label2: {
        const char *s = va_arg(ap, char *);
        if (s == nullptr) {
          report("illegal new label2");
          nerr++;
          break;
        }
        THD_STRCPY(dset->label2, s);
      } break;
      case EKV_self_name: {
        const char *s = va_arg(ap, char *);
        if (s == nullptr) {
          report("illegal new self_name");
          nerr++;
          break;
        }
        THD_STRCPY(dset->self_name, s);
      } break;
      case EKV_keywords_replace: THD_store_dset_keywords(dset, va_arg(ap, char *)); break;
      case EKV_keywords_append: THD_append_dset_keywords(dset, va_arg(ap, char *)); break;
      case EKV_warp_parent: {
        THD_3DIM_DATASET *wp = va_arg(ap, THD_3DIM_DATASET *);
        if (!ISVALID_DSET(wp)) {
          report("illegal new warp_parent");
          nerr++;
          break;
        }
        dset->warp_parent = wp;
        THD_STRCPY(dset->warp_parent_name, wp->self_name);
        dset->warp_parent_idcode = wp->idcode;
      } break;
      case EKV_anat_parent: {
        THD_3DIM_DATASET *ap2 = va_arg(ap, THD_3DIM_DATASET *);
        if (!ISVALID_DSET(ap2)) {
          report("illegal new anat_parent");
          nerr++;
          break;
        }
        dset->anat_parent = ap2;
        THD_STRCPY(dset->anat_parent_name, ap2->self_name);
        dset->anat_parent_idcode = ap2->idcode;
      } break;
      case EKV_stat_aux: {
        float *sa = va_arg(ap, float *);
        if (sa == nullptr) {
          report("illegal new stat_aux");
          nerr++;
          break;
        }
        memcpy(dset->stat_aux, sa, sizeof(float) * MAX_STAT_AUX);
      } break;
      case EKV_warp: {
        THD_WARP *w = va_arg(ap, THD_WARP *);
        if (w == nullptr || (w->type != WARP_AFFINE_TYPE && w->type != WARP_TALAIRACH_12_TYPE)) {
          report("illegal new warp");
          nerr++;
          break;
        }
        if (dset->warp == nullptr) {
          dset->warp = static_cast<THD_WARP *>(calloc(1, sizeof(THD_WARP)));
          if (dset->warp == nullptr) ORNU_fatal_stop(__func__, "out of memory for a warp record");
          THD_kill_add(&dset->kill_list, dset->warp);
        }
        *dset->warp = *w;
      } break;
      case EKV_anatpar_idcode: {
        THD_IDCODE *id = va_arg(ap, THD_IDCODE *);
        if (id == nullptr) {
          report("illegal new anatpar_idcode");
          nerr++;
          break;
        }
        dset->anat_parent_idcode = *id;
      } break;
      default: {
        ERROR_message("EDIT_dset_items[%d]: illegal opcode = %d at arg #%d\n", ncall, flag, iarg);
        nerr++;
        if (nerr > 9) {
          va_end(ap);
          RETURN(nerr);
        }
        (void)va_arg(ap, void *);
      } break;
    }
    iarg++;
  }
  va_end(ap);

  if (nerr > 0) RETURN(nerr);

  // ---- renaming
  if (have_prefix || have_dirname || have_view) {
    char *nprefix = EDIT_strip_view_suffix(new_prefix);
    THD_init_diskptr_names(dkptr, have_dirname ? new_dirname : nullptr, nullptr, nprefix, have_view ? new_view : -666,
                           1);
    if (new_prefix != nullptr) {
      int sm = storage_mode_from_filename(new_prefix);
      if (sm != STORAGE_UNDEFINED) dkptr->storage_mode = sm;
    }
    dset->idcode = KDX_new_idcode();

    const size_t bsz = sizeof(dkptr->brick_name), psz = sizeof(dkptr->prefix);
    switch (dkptr->storage_mode) {
      case STORAGE_BY_3D:
        if (daxes->nyy != 1 || daxes->nzz != 1) {
          cut_view_suffix(dkptr->brick_name, bsz);
          std::string b = std::string(dkptr->brick_name) + ".3D";
          THD_strlcpy(dkptr->brick_name, b.c_str(), bsz);
          break;
        }
        [[fallthrough]];
      case STORAGE_BY_1D:
        cut_view_suffix(dkptr->brick_name, bsz);
        append_unless(dkptr->brick_name, bsz, ".1D", ".1D.dset");
        append_unless(dkptr->prefix, psz, ".1D", ".1D.dset");
        break;
      case STORAGE_BY_ZARL:
        cut_view_suffix(dkptr->brick_name, bsz);
        append_unless(dkptr->brick_name, bsz, ".zarl");
        append_unless(dkptr->prefix, psz, ".zarl");
        break;
      case STORAGE_BY_NI_SURF_DSET:
        cut_view_suffix(dkptr->brick_name, bsz);
        append_unless(dkptr->brick_name, bsz, ".zarl.dset");
        append_unless(dkptr->prefix, psz, ".zarl.dset");
        break;
      case STORAGE_BY_GIFTI:
        cut_view_suffix(dkptr->brick_name, bsz);
        append_unless(dkptr->brick_name, bsz, ".gii", ".gii.dset");
        append_unless(dkptr->prefix, psz, ".gii", ".gii.dset");
        break;
      default: break;
    }
    std::string sp = (nprefix != nullptr) ? nprefix : "";
    if (ends_with(sp, ".nii") || ends_with(sp, ".nii.gz")) {
      cut_view_suffix(dkptr->brick_name, bsz);
      append_unless(dkptr->brick_name, bsz, ends_with(sp, ".nii.gz") ? ".nii.gz" : ".nii");
      THD_strlcpy(dkptr->header_name, dkptr->brick_name, sizeof(dkptr->header_name));
    } else if (ends_with(sp, ".hdr")) {
      cut_view_suffix(dkptr->brick_name, bsz);
      std::string b(dkptr->brick_name);
      if (ends_with(b, ".hdr")) b.resize(b.size() - 4);
      std::string h = b + ".hdr";
      THD_strlcpy(dkptr->header_name, h.c_str(), sizeof(dkptr->header_name));
      if (!ends_with(b, ".img")) b += ".img";
      THD_strlcpy(dkptr->brick_name, b.c_str(), bsz);
      dkptr->storage_mode = STORAGE_BY_NIFTI;
    }
    free(nprefix);
  }

  // ---- geometry conflicts
  if (have_ijk && have_xyzorg) {
    report("can't set ijk_to_dicom and xyzorg at same time");
    nerr++;
  }
  if (have_ijk && have_xyzdel) {
    report("can't set ijk_to_dicom and xyzdel at same time");
    nerr++;
  }
  if (have_ijk && have_xyzorient) {
    report("can't set ijk_to_dicom and xyzorient at same time");
    nerr++;
  }

  const bool redo_bricks = have_datum_all || have_datum_array || have_nvals || have_nxyz;
  if (redo_bricks && THD_count_databricks(dblk) > 0) {
    report("cannot reconfigure bricks that already are full");
    nerr++;
  }
  if (nerr > 0) RETURN(nerr);

  // ---- grid
  if (have_nxyz) {
    dkptr->dimsizes[0] = daxes->nxx = new_nxyz.ijk[0];
    dkptr->dimsizes[1] = daxes->nyy = new_nxyz.ijk[1];
    dkptr->dimsizes[2] = daxes->nzz = new_nxyz.ijk[2];
    if (!have_xyzorg && !have_xyzdel && !have_xyzorient && !have_ijk) {
      THD_daxes_fill_bounds(daxes);
      THD_daxes_set_ijk_to_dicom(daxes);
      daxes->ijk_to_dicom_real = daxes->ijk_to_dicom;
      THD_daxes_dicom_bbox(daxes);
    }
  }
  if (have_ijk) {
    daxes->ijk_to_dicom = new_ijk;
    daxes->dicom_to_ijk = nifti_mat44_inverse(new_ijk);
    THD_daxes_dicom_bbox(daxes);
    THD_daxes_from_ijk_mat44(daxes);
  }
  if (have_xyzorg || have_xyzdel || have_xyzorient) {
    if (have_xyzorg) {
      daxes->xxorg = new_xyzorg.xyz[0];
      daxes->yyorg = new_xyzorg.xyz[1];
      daxes->zzorg = new_xyzorg.xyz[2];
    }
    if (have_xyzdel) {
      daxes->xxdel = new_xyzdel.xyz[0];
      daxes->yydel = new_xyzdel.xyz[1];
      daxes->zzdel = new_xyzdel.xyz[2];
    }
    if (have_xyzorient) {
      daxes->xxorient = new_xyzorient.ijk[0];
      daxes->yyorient = new_xyzorient.ijk[1];
      daxes->zzorient = new_xyzorient.ijk[2];
    }
    THD_daxes_fill_bounds(daxes);
    THD_daxes_set_ijk_to_dicom(daxes);
    daxes->ijk_to_dicom_real = daxes->ijk_to_dicom;
    THD_daxes_dicom_bbox(daxes);
    THD_daxes_fill_to_dicomm(daxes);
  }

  if (have_datum_all && have_datum_array) {
    report("datum_all and datum_array can't be used together");
    RETURN(nerr + 1);
  }

  // ---- sub-brick layout
  if (redo_bricks) {
    const int old_nv = dblk->nvals;
    const int nv = have_nvals ? new_nvals : old_nv;
    std::vector<int> kinds((size_t)nv);
    for (int i = 0; i < nv; i++) {
      if (have_datum_array)
        kinds[(size_t)i] = new_datum_array[i];
      else if (have_datum_all)
        kinds[(size_t)i] = new_datum_all;
      else {
        int src = (i < old_nv) ? i : 0;
        MRI_IMAGE *im = (dblk->brick != nullptr && src < dblk->brick->num) ? DBLK_BRICK(dblk, src) : nullptr;
        kinds[(size_t)i] = (im != nullptr) ? im->kind : MRI_short;
      }
    }
    if (have_nvals) {
      if (nv != old_nv) THD_copy_datablock_auxdata(nullptr, dblk);
      free(dblk->brick_bytes);
      dblk->brick_bytes = nullptr;
      free(dblk->brick_fac);
      dblk->brick_fac = nullptr;
      dblk->nvals = dkptr->nvals = nv;
    }
    THD_init_datablock_brick(dblk, nv, kinds.data());
  }

  if (have_brick_fac) {
    if (dblk->brick_fac == nullptr) {
      dblk->brick_fac = static_cast<float *>(calloc((size_t)dblk->nvals, sizeof(float)));
      if (dblk->brick_fac == nullptr) ORNU_fatal_stop(__func__, "out of memory for scale factors");
    }
    for (int i = 0; i < dblk->nvals; i++) dblk->brick_fac[i] = (new_brick_fac != nullptr) ? new_brick_fac[i] : 0.0f;
  }

  if (have_fac_one) {
    if (fac_k < 0 || fac_k >= dblk->nvals) {
      report_index("illegal index for EKV_brick_fac_one", fac_k);
      RETURN(nerr + 1);
    }
    if (dblk->brick_fac == nullptr) {
      dblk->brick_fac = static_cast<float *>(calloc((size_t)dblk->nvals, sizeof(float)));
      if (dblk->brick_fac == nullptr) ORNU_fatal_stop(__func__, "out of memory for scale factors");
    }
    dblk->brick_fac[fac_k] = fac_val;
  }

  if (label_any) {
    if (label_k < 0 || label_k >= dblk->nvals) {
      report_index("illegal index for EKV_brick_label_one", label_k);
      RETURN(nerr + 1);
    }
    THD_store_brick_label(dblk, label_k, label_val);
  }

  if (have_kwr) {
    if (kwr_k < 0 || kwr_k >= dblk->nvals) {
      report_index("illegal index for EKV_brick_keywords_one", kwr_k);
      RETURN(nerr + 1);
    }
    THD_store_brick_keywords(dblk, kwr_k, kwr_val);
  }
  if (have_kwa) {
    if (kwa_k < 0 || kwa_k >= dblk->nvals) {
      report_index("illegal index for EKV_brick_keywords_one", kwa_k);
      RETURN(nerr + 1);
    }
    THD_append_brick_keywords(dblk, kwa_k, kwa_val);
  }

  if (stat_any) {
    if (stat_k < 0 || stat_k >= dblk->nvals) {
      report_index("illegal index for EKV_brick_stataux_one", stat_k);
      RETURN(nerr + 1);
    }
  }
  // The last item's array is used; a null one (an earlier item carried the
  // values) leaves the sub-brick's statistics as they are.
  if (stat_any && stat_val != nullptr) {
    auto to_int = [](float f) { return (f > -1.0e9f && f < 1.0e9f) ? (int)f : -1; };
    int code = to_int(stat_val[0]);
    int npar = to_int(stat_val[1]);
    if (npar < 0) {
      report("illegal npar for EKV_brick_stataux_one");
      RETURN(nerr + 1);
    }
    int need = FUNC_need_stat_param(code);
    THD_store_brick_stataux(dblk, stat_k, code, (npar < need) ? npar : need, stat_val + 2);
  }

  // ---- time axis
  {
    int ntt = have_ntt ? new_ntt : (have_nvals && new_nvals == 1) ? 0 : (dset->taxis != nullptr) ? dset->taxis->ntt : 0;
    const bool any_t =
        have_ntt || have_ttorg || have_ttdel || have_ttdur || have_nsl || have_toff_sl || have_zorg_sl || have_dz_sl;
    if (ntt == 0) {
      free_timeaxis(dset);
    } else if (have_nsl && new_nsl > 0 && new_toff_sl == nullptr) {
      report("have new_nsl but not new_toff_sl");
      RETURN(nerr + 1);
    } else if (ntt > 0 && any_t) {
      if (dset->taxis == nullptr) {
        dset->taxis = static_cast<THD_TIMEAXIS *>(calloc(1, sizeof(THD_TIMEAXIS)));
        if (dset->taxis == nullptr) ORNU_fatal_stop(__func__, "out of memory for a time axis");
        dset->taxis->kind = TIMEAXIS_TYPE;
        dset->taxis->ntt = ntt;
      }
      THD_TIMEAXIS *ta = dset->taxis;
      if (have_nsl) {
        ta->nsl = new_nsl;
        free(ta->toff_sl);
        ta->toff_sl = nullptr;
        if (new_nsl > 0) {
          ta->toff_sl = static_cast<float *>(calloc((size_t)new_nsl, sizeof(float)));
          if (ta->toff_sl == nullptr) ORNU_fatal_stop(__func__, "out of memory for slice offsets");
        }
      }
      if (have_toff_sl && new_toff_sl != nullptr && ta->nsl > 0 && ta->toff_sl != nullptr) {
        memcpy(ta->toff_sl, new_toff_sl, sizeof(float) * (size_t)ta->nsl);
        if (have_nsl && new_nsl > 0 && ta->dz_sl == 0.0f) {
          ta->zorg_sl = daxes->zzorg;
          ta->dz_sl = daxes->zzdel;
        }
      }
      ta->ntt = ntt;
      if (have_ttorg) ta->ttorg = new_ttorg;
      if (have_ttdel) ta->ttdel = new_ttdel;
      if (have_ttdur) ta->ttdur = new_ttdur;
      if (have_zorg_sl) ta->zorg_sl = new_zorg_sl;
      if (have_dz_sl) ta->dz_sl = new_dz_sl;
    }
    if (have_tunits) {
      if (dset->taxis != nullptr) {
        dset->taxis->units = new_tunits;
      } else if (dblk->nvals > 1) {
        report("have new_tunits but have no time axis");
        RETURN(nerr + 1);
      }
    }
  }

  if (have_type) dset->type = new_type;
  if (have_view) dset->view_type = new_view;
  if (have_func) {
    if (new_func > LAST_FUNC_TYPE) {
      report("illegal new_func type combination");
      RETURN(nerr + 1);
    }
    dset->func_type = new_func;
  }
  RETURN(nerr);
}

// ---------------------------------------------------------------- voxel scaling
int THD_volDXYZscale(THD_DATAXES *daxes, float xyzscale, int reuse_shift) {
  static float shift[3] = {0.0f, 0.0f, 0.0f};  // by DICOM direction: RL, AP, IS
  if (daxes == nullptr) return 0;
  if (!(xyzscale > 0.0f)) return 1;
  int rl = std::abs(THD_get_axis_direction(daxes, ORI_R2L_TYPE));
  int ap = std::abs(THD_get_axis_direction(daxes, ORI_A2P_TYPE));
  int is = std::abs(THD_get_axis_direction(daxes, ORI_I2S_TYPE));
  if (rl == 0 || ap == 0 || is == 0) {
    // Reported and returned as a failure for the caller to decide, not a program stop: libraries do not exit.
    ERROR_message("THD_volDXYZscale: -xyzscale: Indeterminate axis directions!");
    return 0;
  }
  int *n[3] = {&daxes->nxx, &daxes->nyy, &daxes->nzz};
  float *org[3] = {&daxes->xxorg, &daxes->yyorg, &daxes->zzorg};
  float *del[3] = {&daxes->xxdel, &daxes->yydel, &daxes->zzdel};
  // dicom_of[a] = DICOM direction of dataset axis a
  int dicom_of[3] = {0, 0, 0};
  dicom_of[rl - 1] = 0;
  dicom_of[ap - 1] = 1;
  dicom_of[is - 1] = 2;
  for (int a = 0; a < 3; a++) {
    float od = *del[a], nd = xyzscale * od;
    float oo = *org[a];
    float no;
    if (!reuse_shift) {
      no = oo + (float)(*n[a] - 1) * (od - nd) / 2.0f;
      shift[dicom_of[a]] = no - xyzscale * oo;
    } else {
      no = xyzscale * oo + shift[dicom_of[a]];
    }
    *del[a] = nd;
    *org[a] = no;
  }
  return 1;
}
