// Dataset slicing with warp on demand (see dataset_slice.h).
#include "dataset/slicing/dataset_slice.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "dataset/file_system.h"
#include "dataset/load.h"
#include "dataset/slicing/brick_slice_copy.h"
#include "dataset/slicing/slice_interpolation.h"
#include "dataset/slicing/warp_records.h"
#include "image/mri_to_float.h"
#include "image/quarter_turns.h"
#include "runtime/messages.h"
#include "runtime/trace.h"

namespace {

// Shared by the whole process and read by both ORNU_dataset_slice and ORNU_slice_source_image, so
// that both pick the same image for a sub-brick.
int vedim_bypass = 0;

const THD_DATAXES *current_axes(const THD_3DIM_DATASET *ds) {
  return (ds->ondemand_active && ds->ondemand_axes != nullptr) ? ds->ondemand_axes : ds->daxes;
}

// Double sub-bricks pass this test but give no slice (null at the copy or the interpolation).
bool sliceable_kind(int k) {
  return k == MRI_byte || k == MRI_short || k == MRI_float || k == MRI_double || k == MRI_complex || k == MRI_rgb;
}

// A datablock with no file behind it can be sliced directly only if this holds, since an absent
// sub-brick could not be read back in.
bool all_in_memory(THD_3DIM_DATASET *ds) { return THD_count_databricks(ds->dblk) == ds->dblk->nvals; }

// Restores the element type from kind before calling the typed copy. src and dst must both hold
// that kind; a kind without a case leaves dst untouched.
void copy_plane(int kind, const THD_DATAXES *ax, int f, int n, void *src, void *dst) {
  const int nx = ax->nxx, ny = ax->nyy, nz = ax->nzz;
  switch (kind) {
    case MRI_byte: ORNU_br2sl_byte(nx, ny, nz, f, n, static_cast<uint8_t *>(src), static_cast<uint8_t *>(dst)); break;
    case MRI_short: ORNU_br2sl_short(nx, ny, nz, f, n, static_cast<int16_t *>(src), static_cast<int16_t *>(dst)); break;
    case MRI_float: ORNU_br2sl_float(nx, ny, nz, f, n, static_cast<float *>(src), static_cast<float *>(dst)); break;
    case MRI_complex:
      ORNU_br2sl_complex(nx, ny, nz, f, n, static_cast<complex *>(src), static_cast<complex *>(dst));
      break;
    case MRI_rgb: ORNU_br2sl_rgbyte(nx, ny, nz, f, n, static_cast<rgbyte *>(src), static_cast<rgbyte *>(dst)); break;
    default: break;
  }
}

// The common signature of the typed interpolating slicers: map, resampling mode, source axes and
// data, then target axes, fixed index and output plane.
template <typename T>
using Slicer = void (*)(const THD_lmap *, int, const THD_DATAXES *, const T *, const THD_DATAXES *, int, T *);

template <typename T>
void run_slicer(Slicer<T> sx, Slicer<T> sy, Slicer<T> sz, int f, const THD_lmap *m, int mode, const THD_DATAXES *pax,
                void *src, const THD_DATAXES *cax, int n, void *dst) {
  // Any f other than 1 or 2 selects the z slicer, so the caller must have checked the range first,
  // as ORNU_dataset_slice does.
  Slicer<T> s = (f == 1) ? sx : (f == 2) ? sy : sz;
  s(m, mode, pax, static_cast<const T *>(src), cax, n, static_cast<T *>(dst));
}

// The warp-on-demand counterpart of copy_plane. pax describes the grid that src is stored on, cax
// the grid the plane is cut in; the two may differ in size and must not be swapped.
void slice_map(int kind, int f, const THD_lmap *m, int mode, const THD_DATAXES *pax, void *src, const THD_DATAXES *cax,
               int n, void *dst) {
  switch (kind) {
    case MRI_byte:
      run_slicer<uint8_t>(ORNU_lmap_to_xslice_byte, ORNU_lmap_to_yslice_byte, ORNU_lmap_to_zslice_byte, f, m, mode, pax,
                          src, cax, n, dst);
      break;
    case MRI_short:
      run_slicer<int16_t>(ORNU_lmap_to_xslice_short, ORNU_lmap_to_yslice_short, ORNU_lmap_to_zslice_short, f, m, mode,
                          pax, src, cax, n, dst);
      break;
    case MRI_float:
      run_slicer<float>(ORNU_lmap_to_xslice_float, ORNU_lmap_to_yslice_float, ORNU_lmap_to_zslice_float, f, m, mode,
                        pax, src, cax, n, dst);
      break;
    case MRI_complex:
      run_slicer<complex>(ORNU_lmap_to_xslice_complex, ORNU_lmap_to_yslice_complex, ORNU_lmap_to_zslice_complex, f, m,
                          mode, pax, src, cax, n, dst);
      break;
    case MRI_rgb:
      run_slicer<rgbyte>(ORNU_lmap_to_xslice_rgbyte, ORNU_lmap_to_yslice_rgbyte, ORNU_lmap_to_zslice_rgbyte, f, m, mode,
                         pax, src, cax, n, dst);
      break;
    default: break;
  }
}

// Scales a byte, short or float plane by the brick factor (non-zero, NaN
// included); other kinds and factor 0 pass unchanged.
MRI_IMAGE *scale_plane(MRI_IMAGE *im, float fac) {
  // Takes over im: when scaling happens the input is freed and a new float image returned, so
  // callers must go on with the result and not with the pointer they passed in.
  if (im == nullptr || !(im->kind == MRI_byte || im->kind == MRI_short || im->kind == MRI_float)) return im;
  if (fac == 0.0f) return im;
  STATUS("scaling slice to floats");
  MRI_IMAGE *fim = mri_scale_to_float(fac, im);
  mri_free(im);
  return fim;
}

// A trace status with printf formatting, built only when full tracing is on.
[[gnu::format(printf, 1, 2)]] void status_fmt(const char *fmt, ...) {
  if (DBG_trace < 2) return;
  char buf[512];
  va_list ap;
  va_start(ap, fmt);
  vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  STATUS(buf);
}

const char *file_code(const THD_3DIM_DATASET *ds) {
  return (ds->dblk->diskptr != nullptr) ? ds->dblk->diskptr->filecode : "";
}

}  // namespace

void ORNU_set_vedim_bypass(int flag) { vedim_bypass = flag; }

// After the checks an empty plane of the right shape is made, then filled in one of two ways:
// copied from the dataset's own brick, or interpolated from a source dataset through the voxel
// warp. Once the plane exists, each failure exit has to free it. Both ways end in scale_plane, so
// the returned kind can be float although the brick is not.
MRI_IMAGE *ORNU_dataset_slice(THD_3DIM_DATASET *dset, int f, int n, int ival, int resam) {
  ENTRY("ORNU_dataset_slice");
  if (!ISVALID_DSET(dset) || n < 0 || ival >= dset->dblk->nvals || dset->dblk->brick == nullptr) RETURN(nullptr);
  THD_DATABLOCK *dblk = dset->dblk;
  status_fmt("Input dataset = %s", file_code(dset));
  // A negative ival passes the range test above, so the brick type must not be looked up for it;
  // short is used instead.
  const int kind = (ival < 0) ? MRI_short : DSET_BRICK_TYPE(dset, ival);
  if (!sliceable_kind(kind)) RETURN(nullptr);
  const THD_DATAXES *cax = current_axes(dset);
  if (!ISVALID_DATAXES(cax)) RETURN(nullptr);
  status_fmt("nxx=%d nyy=%d nzz=%d", cax->nxx, cax->nyy, cax->nzz);
  status_fmt("fixed_axis=%d fixed_index=%d ival=%d resam=%d", f, n, ival, resam);
  if (f < 1 || f > 3) RETURN(nullptr);
  const int nsize[3] = {cax->nxx, cax->nyy, cax->nzz};
  if (n >= nsize[f - 1]) RETURN(nullptr);
  const float adx = std::fabs(cax->xxdel), ady = std::fabs(cax->yydel), adz = std::fabs(cax->zzdel);
  int inx, iny;
  float dx, dy, dz;
  // The image axes follow the fixed axis in cyclic order (x, y, z, x), the same layout the plane
  // copies write. A 64x50x30 grid cut at f=2 gives a 30x64 image, with dz taken from the y
  // spacing.
  switch (f) {
    case 1: inx = cax->nyy, iny = cax->nzz, dx = ady, dy = adz, dz = adx; break;
    case 2: inx = cax->nzz, iny = cax->nxx, dx = adz, dy = adx, dz = ady; break;
    default: inx = cax->nxx, iny = cax->nyy, dx = adx, dy = ady, dz = adz; break;
  }
  MRI_IMAGE *im = mri_new(inx, iny, kind);
  if (im == nullptr) RETURN(nullptr);
  im->dx = dx, im->dy = dy, im->dz = dz;
  status_fmt("newim nx=%d ny=%d dx=%f dy=%f", inx, iny, double(dx), double(dy));
  // A blank plane needs only the grid, so it is returned before any warp or voxel data is looked
  // up.
  if (ival < 0) RETURN(im);
  void *out = mri_data_pointer(im);

  // The kinds must agree because the output image and the copy routine were both chosen from the
  // sub-brick's kind; a vedim of another kind would be read with the wrong element size.
  const bool use_vedim =
      vedim_bypass == 0 && ival == dblk->vedim_index && dblk->vedim != nullptr && dblk->vedim->kind == kind;
  const bool ondisk = dblk->diskptr != nullptr && dblk->diskptr->storage_mode != STORAGE_UNDEFINED;

  // Direct copying needs warp on demand off, a datablock with a defined memory type, and either a
  // file to load from or all sub-bricks already present. Anything else goes on to the warp code
  // below, even for a dataset without a warp.
  if (!dset->ondemand_active && dblk->malloc_type != DATABLOCK_MEM_UNDEFINED && (ondisk || all_in_memory(dset))) {
    STATUS("reading from memory");
    void *src = nullptr;
    if (use_vedim) {
      src = mri_data_pointer(dblk->vedim);
      if (src == nullptr) ERROR_message("vedim array is NULL?!");
    }
    if (src == nullptr) {
      src = DSET_ARRAY(dset, ival);
      // The load result is not used; the array pointer is fetched again and tested instead, since
      // a usable array is what matters here.
      if (src == nullptr) {
        (void)THD_load_datablock(dblk);
        src = DSET_ARRAY(dset, ival);
      }
      if (src == nullptr) {
        STATUS("couldn't load dataset!");
        mri_free(im);
        RETURN(nullptr);
      }
    }
    // src may have come from vedim or from the sub-brick, and the size test has to look at the
    // image that will really be read.
    const MRI_IMAGE *sim = (src == mri_data_pointer(dblk->vedim)) ? dblk->vedim : DSET_BRICK(dset, ival);
    // An added guard: a sub-brick smaller than its grid would be read past its end.
    if (sim->nvox < static_cast<int64_t>(cax->nxx) * cax->nyy * cax->nzz) {
      ERROR_message("ORNU_dataset_slice: sub-brick #%d is smaller than its grid", ival);
      mri_free(im);
      RETURN(nullptr);
    }
    // copy_plane has no case for double, so going on would return a plane that was never filled.
    if (kind == MRI_double) {
      mri_free(im);
      RETURN(nullptr);
    }
    copy_plane(kind, cax, f, n, src, out);
    RETURN(scale_plane(im, DSET_BRICK_FACTOR(dset, ival)));
  }

  // ---- warp on demand
  THD_WARP p2c;
  // This is the first choice of warp; it stands only if the warp parent is used as the source, and
  // is replaced below when the dataset has to serve as its own source.
  if (dset->warp != nullptr) {
    STATUS("setting parent_to_child_warp to stored warp");
    p2c = *dset->warp;
  } else {
    STATUS("setting parent_to_child_warp to identity");
    THD_fill_identity_warp(&p2c);
  }
  THD_3DIM_DATASET *parent = dset->warp_parent;
  if (parent != nullptr) {
    status_fmt("setting parent_dset to stored warp_parent=%p  this dset=%p", static_cast<void *>(parent),
               static_cast<void *>(dset));
    (void)THD_load_datablock(parent->dblk);
  }
  // The dataset becomes its own source when it has no usable parent, or when its own storage mode
  // is something other than undefined or by-brick. The stored warp starts from the parent's grid,
  // so it has to give way to self_warp or the identity here.
  if (parent == nullptr || !ISVALID_DSET(parent) ||
      (dblk->diskptr != nullptr && dblk->diskptr->storage_mode != STORAGE_UNDEFINED &&
       dblk->diskptr->storage_mode != STORAGE_BY_BRICK)) {
    STATUS("setting parent_dset to self");
    parent = dset;
    if (dset->self_warp != nullptr) {
      STATUS("setting parent_to_child_warp to self_warp");
      p2c = *dset->self_warp;
    } else {
      STATUS("setting parent_to_child_warp to IDENTITY_WARP");
      THD_fill_identity_warp(&p2c);
    }
  }
  status_fmt("parent_dset=%s  this=%s", file_code(parent), file_code(dset));
  // the parent's sub-brick is read with this dataset's shape: it must exist
  // and hold the same datum kind
  if (ival >= parent->dblk->nvals || parent->dblk->brick == nullptr || DSET_BRICK_TYPE(parent, ival) != kind ||
      !ISVALID_DATAXES(parent->daxes)) {
    ERROR_message("ORNU_dataset_slice: warp parent has no sub-brick #%d of the datum kind of this dataset", ival);
    mri_free(im);
    RETURN(nullptr);
  }

  // The cached voxel warp is reused only while its kind is one of the two handled below. Any other
  // kind, such as the stale mark, leads to a rebuild, so code that changes the warp, parent or
  // axes must mark the cache stale or slices will keep using the old mapping.
  THD_WARP *vw = dset->voxel_warp;
  if (vw == nullptr || (vw->warp_kind != WARP_AFFINE_TYPE && vw->warp_kind != WARP_TALAIRACH_12_TYPE)) {
    STATUS("making voxwarp");
    THD_WARP *nw = ORNU_make_voxel_warp(&p2c, parent, dset);
    if (nw == nullptr) {
      mri_free(im);
      RETURN(nullptr);
    }
    // A stale record is overwritten in place, so pointers to it stay valid and it is not entered
    // in the kill list a second time; only the temporary record is freed.
    if (vw != nullptr) {
      STATUS("copying new voxwarp into dataset");
      *vw = *nw;
      free(nw);
    } else {
      STATUS("adding new voxwarp to dataset");
      dset->voxel_warp = vw = nw;
      THD_kill_add(&dset->kill_list, nw);
    }
  }

  void *src = nullptr;
  // vedim belongs to this dataset's datablock, so it can replace the source only when the dataset
  // is its own parent.
  if (parent == dset && use_vedim) {
    STATUS("substituting vedim in dset");
    src = mri_data_pointer(dblk->vedim);
    if (src == nullptr) ERROR_message("vedim array is NULL!?");
  }
  if (src == nullptr) {
    STATUS("setting brick from which to extract data");
    src = DSET_ARRAY(parent, ival);
    if (src == nullptr) {
      // In contrast to the direct copy, a failed load ends the call at once; the pointer is still
      // tested after a successful one.
      if (!THD_load_datablock(parent->dblk)) {
        STATUS("couldn't load parent dataset!");
        mri_free(im);
        RETURN(nullptr);
      }
      src = DSET_ARRAY(parent, ival);
    }
    if (src == nullptr) {
      STATUS("failed to load parent dataset!");
      mri_free(im);
      RETURN(nullptr);
    }
  }
  // the parent's brick must hold its whole grid (an added guard: it would be read past its end)
  const MRI_IMAGE *pim =
      (src == mri_data_pointer(dblk->vedim) && parent == dset) ? dblk->vedim : DSET_BRICK(parent, ival);
  // The size is compared with the parent's own grid, not with cax, because the slicers index src
  // by the parent's axes. The cast makes the product 64-bit, so a large grid does not overflow
  // int.
  if (pim->nvox < static_cast<int64_t>(parent->daxes->nxx) * parent->daxes->nyy * parent->daxes->nzz) {
    ERROR_message("ORNU_dataset_slice: warp parent's sub-brick #%d is smaller than its grid", ival);
    mri_free(im);
    RETURN(nullptr);
  }

  STATUS("doing warp-on-demand data extraction");
  if (kind == MRI_double) {
    mri_free(im);
    RETURN(nullptr);
  }
  // An affine warp has a single map in piece[0]. The Talairach warp has several, and each is run
  // over the same output buffer, so the finished plane is the joint result of all pieces.
  if (vw->warp_kind == WARP_AFFINE_TYPE) {
    slice_map(kind, f, &vw->piece[0], resam, parent->daxes, src, cax, n, out);
  } else if (vw->warp_kind == WARP_TALAIRACH_12_TYPE) {
    for (int k = 0; k < WARP_TALAIRACH_12_MAPS; k++)
      slice_map(kind, f, &vw->piece[k], resam, parent->daxes, src, cax, n, out);
  }
  // The factor is this dataset's own, not the parent's, even when the voxels came from the parent.
  RETURN(scale_plane(im, DSET_BRICK_FACTOR(dset, ival)));
}

// Cuts the plane in its natural layout first, then turns it with one rotation and mirror pair.
// code3 picks the fixed axis and the counting direction; code1 and code2 must name the two
// remaining axes.
MRI_IMAGE *ORNU_slice_flip(int k, int ival, int resam, int code1, int code2, int code3, THD_3DIM_DATASET *dset) {
  ENTRY("ORNU_slice_flip");
  if (dset == nullptr || k < 0 || code3 == 0 || std::abs(code3) > 3) RETURN(nullptr);
  const int f = std::abs(code3);
  int index = k;
  if (code3 < 0) {
    if (!ISVALID_DSET(dset) || !ISVALID_DATAXES(current_axes(dset))) RETURN(nullptr);
    const THD_DATAXES *ax = current_axes(dset);
    const int n[3] = {ax->nxx, ax->nyy, ax->nzz};
    // Counting runs from the far end: with 30 planes, k=0 becomes 29 and k=29 becomes 0. A k of 30
    // or more gives a negative index, which ORNU_dataset_slice refuses.
    index = n[f - 1] - 1 - k;
  }
  MRI_IMAGE *im = ORNU_dataset_slice(dset, f, index, ival, resam);
  if (im == nullptr) RETURN(nullptr);
  // The image axes ORNU_dataset_slice produces for each fixed axis; this table must stay in step
  // with its size switch, or slices would be turned wrongly.
  static const int dsl[3][2] = {{2, 3}, {3, 1}, {1, 2}};
  const int d1 = dsl[f - 1][0], d2 = dsl[f - 1][1];
  int rot = 0, mirror = 0;
  if (code1 == d1 && code2 == d2) RETURN(im);
  // Two axes, each in either direction and in either order, make eight cases: the one returned
  // above and seven here. For f=3 the natural pair is (1, 2), so codes (1, -2) reverse the second
  // axis and (2, 1) swap the two. A pair that repeats an axis or names the fixed one matches none
  // and ends in the error branch.
  if (code1 == d1 && code2 == -d2)
    rot = 4, mirror = 1;
  else if (code1 == -d1 && code2 == d2)
    rot = 1, mirror = 1;
  else if (code1 == -d1 && code2 == -d2)
    rot = 4, mirror = 0;
  else if (code1 == -d2 && code2 == d1)
    rot = 8, mirror = 0;
  else if (code1 == d2 && code2 == d1)
    rot = 8, mirror = 1;
  else if (code1 == d2 && code2 == -d1)
    rot = 2, mirror = 0;
  else if (code1 == -d2 && code2 == -d1)
    rot = 2, mirror = 1;
  else {
    fprintf(stderr, "\a\n*** dsl_1=%d dsl_2=%d ax_1=%d ax_2=%d\n", d1, d2, code1, code2);
    mri_free(im);
    RETURN(nullptr);
  }
  MRI_IMAGE *fl = mri_flippo(rot, mirror, im);
  // The turned image may be the input itself, so the input is freed only when a different pointer
  // came back.
  if (fl != im) mri_free(im);
  RETURN(fl);
}

MRI_IMAGE *FD_warp_to_mri(int k, int ival, FD_brick *br) {
  ENTRY("FD_warp_to_mri");
  if (br == nullptr || k < 0 || !ISVALID_DSET(br->dset) || ival >= br->dset->dblk->nvals) RETURN(nullptr);
  THD_3DIM_DATASET *ds = br->dset;
  bool thr = false;
  // Per-sub-brick statistic codes decide when they exist. Without them the functional type does:
  // sub-brick 0 of a bucket or sub-brick 1 of the other types counts as the threshold. A negative
  // ival matches neither, so it takes the value code.
  if (ival >= 0 && ds->dblk->brick_statcode != nullptr) {
    thr = ds->dblk->brick_statcode[ival] > 0;
  } else if (ISFUNCTYPE(ds->type) && ds->func_type > 0 && ds->func_type <= LAST_FUNC_TYPE) {
    const int tb = (ds->func_type == FUNC_BUCK_TYPE) ? 0 : 1;
    thr = (ival == tb);
  }
  const int code = thr ? br->thr_resam_code : br->fim_resam_code;
  status_fmt("thr_resam_code=%d fim_resam_code=%d resam_code=%d", br->thr_resam_code, br->fim_resam_code, code);
  // Brick axis 3 is the slicing direction, so its code goes in as code3, and k counts from the
  // side where the view starts.
  RETURN(ORNU_slice_flip(k, ival, code, br->axis_code[0], br->axis_code[1], br->axis_code[2], ds));
}

// Repeats the memory and vedim tests of the direct copy in ORNU_dataset_slice; a change to either
// place has to be made in both, or the image reported here would not be the one sliced. Voxels are
// loaded only if the sub-brick has no array yet.
MRI_IMAGE *ORNU_slice_source_image(THD_3DIM_DATASET *dset, int ival) {
  ENTRY("ORNU_slice_source_image");
  if (!ISVALID_DSET(dset) || ival < 0 || ival >= dset->dblk->nvals) RETURN(nullptr);
  THD_DATABLOCK *dblk = dset->dblk;
  const bool ondisk = dblk->diskptr != nullptr && dblk->diskptr->storage_mode != STORAGE_UNDEFINED;
  if (dblk->malloc_type == DATABLOCK_MEM_UNDEFINED || !(ondisk || all_in_memory(dset))) RETURN(nullptr);
  const int kind = DSET_BRICK_TYPE(dset, ival);
  // The second test relies on the numeric order of the kind codes: any kind numbered after MRI_rgb
  // is refused.
  if (kind == MRI_int || kind > MRI_rgb) RETURN(nullptr);
  if (vedim_bypass == 0 && ival == dblk->vedim_index && dblk->vedim != nullptr && dblk->vedim->kind == kind)
    RETURN(dblk->vedim);
  if (DSET_ARRAY(dset, ival) == nullptr) (void)THD_load_datablock(dblk);
  RETURN(DSET_ARRAY(dset, ival) != nullptr ? DSET_BRICK(dset, ival) : nullptr);
}
