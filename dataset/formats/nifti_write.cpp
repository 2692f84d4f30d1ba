/*
 * Writes a loaded dataset as a NIfTI-1 or NIfTI-2 file. THD_write_nifti drives the work: it
 * settles on one datum and factor for all sub-bricks, has populate_nifti_image translate grid,
 * time axis and statistics into a nifti_image, attaches the attribute extension, writes under
 * temporary names, reads the result back and renames it into place. The nifti_image is the shared
 * state; extensions must be attached before writing, because the data offset is computed from
 * them. Writing steps report no errors of their own, so the read-back check decides whether the
 * target name is touched.
 */
#include "dataset/formats/nifti_write.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "dataset/dataset.h"
#include "dataset/editing/float_dataset.h"
#include "dataset/formats/zarl_datasets.h"
#include "dataset/notes.h"
#include "dataset/template_spaces.h"
#include "dataset/temporary_output.h"
#include "numeric/sort.h"
#include "runtime/runtime.h"

namespace {

// Owns a nifti_image and releases it with nifti_image_free, which also frees its name strings and
// extensions. The sub-brick arrays are never attached to the image, so they stay with the dataset.
struct NiftiImage {
  nifti_image *nim = nullptr;
  explicit NiftiImage(nifti_image *p) : nim(p) {}
  ~NiftiImage() {
    if (nim != nullptr) nifti_image_free(nim);
  }
  // A copy would free the same image twice.
  NiftiImage(const NiftiImage &) = delete;
  NiftiImage &operator=(const NiftiImage &) = delete;
};

// The length test comes first so that the subtraction cannot wrap around for a string shorter than
// the suffix.
bool ends_with(const std::string &s, const char *suf) {
  const size_t m = std::strlen(suf);
  return s.size() >= m && s.compare(s.size() - m, m, suf) == 0;
}

// Length in bytes of a file's content (decompressed for gzip files), or -1.
long long content_length(const std::string &name) {
  // The size on disk of a gzip file says nothing about how much data it holds, so the stream is
  // decompressed to its end in pieces of 1 MiB and counted.
  if (ends_with(name, ".gz")) {
    gzFile gz = gzopen(name.c_str(), "rb");
    if (gz == nullptr) return -1;
    std::vector<char> buf(1 << 20);
    long long total = 0;
    while (true) {
      const int got = gzread(gz, buf.data(), static_cast<unsigned>(buf.size()));
      if (got < 0) {
        gzclose(gz);
        return -1;
      }
      if (got == 0) break;
      total += got;
    }
    int err = 0;
    // A stream cut short can end without a negative return from gzread; zlib then reports it only
    // through gzerror, so the count is accepted only after this test.
    gzerror(gz, &err);
    gzclose(gz);
    return (err == Z_OK || err == Z_STREAM_END) ? total : -1;
  }
  struct stat st;
  if (stat(name.c_str(), &st) != 0) return -1;
  return static_cast<long long>(st.st_size);
}

// Reads the header written to fname back and checks its grid, type and the
// length of its voxel data.
bool verify_written(const char *fname, const nifti_image *want) {
  // The 0 asks for the header alone; voxel data are judged by length, not by value.
  NiftiImage got(nifti_image_read(fname, 0));
  if (got.nim == nullptr) return false;
  const nifti_image *g = got.nim;
  if (g->nx != want->nx || g->ny != want->ny || g->nz != want->nz || g->nt != want->nt || g->nu != want->nu ||
      g->datatype != want->datatype)
    return false;
  // Example: 64 x 64 x 30 voxels of int16 without extensions need 352 + 122880 * 2 = 246112 bytes.
  // A content_length of -1 is below any such need, so an unreadable file fails as well.
  const long long need = static_cast<long long>(g->iname_offset) + static_cast<long long>(g->nvox) * g->nbyper;
  // The length is taken from the data file the header points to, which for a pair is the .img.
  const long long have = content_length(g->iname ? g->iname : fname);
  return have >= need;
}

// Sequential output onto a descriptor, gzip-compressed (zlib's default level) or plain.
class DescriptorSink {
 public:
  // Takes over fd in every case: the stream closes it later, and when no stream can be made it is
  // closed here. The caller must not use or close it afterwards.
  DescriptorSink(int fd, bool gz) {
    if (gz) {
      gz_ = gzdopen(fd, "wb");
      if (gz_ == nullptr) ::close(fd);
    } else {
      fp_ = fdopen(fd, "wb");
      if (fp_ == nullptr) ::close(fd);
    }
  }
  ~DescriptorSink() { (void)close(); }
  DescriptorSink(const DescriptorSink &) = delete;
  DescriptorSink &operator=(const DescriptorSink &) = delete;

  bool ok() const { return good_ && (gz_ != nullptr || fp_ != nullptr); }
  // After the first failure good_ stays false and later calls do nothing, so a caller may issue a
  // run of puts and test once at the end.
  void put(const void *data, size_t n) {
    const char *p = static_cast<const char *>(data);
    while (good_ && n > 0) {
      if (gz_ != nullptr) {
        // gzwrite takes an unsigned length and returns an int, so the pieces are held to 1 GiB to
        // fit both. A brick of 2.5 GiB goes out as 1, 1 and 0.5 GiB.
        const unsigned chunk = static_cast<unsigned>(std::min<size_t>(n, 1u << 30));
        const int w = gzwrite(gz_, p, chunk);
        if (w <= 0)
          good_ = false;
        else {
          p += w;
          n -= static_cast<size_t>(w);
        }
      } else if (fp_ != nullptr) {
        if (std::fwrite(p, 1, n, fp_) != n) good_ = false;
        // Ends the loop whether or not the write succeeded; fwrite is asked for everything at
        // once.
        n = 0;
      } else {
        good_ = false;
      }
    }
  }
  // Flushes and closes; false when anything failed.
  bool close() {
    // The last buffered bytes are written during the close, so a full disk may show only here.
    // Clearing the pointer makes a second call, such as the destructor's, harmless: it just
    // returns the stored result.
    if (gz_ != nullptr) {
      if (gzclose(gz_) != Z_OK) good_ = false;
      gz_ = nullptr;
    } else if (fp_ != nullptr) {
      if (std::fclose(fp_) != 0) good_ = false;
      fp_ = nullptr;
    }
    return good_;
  }

 private:
  gzFile gz_ = nullptr;
  FILE *fp_ = nullptr;
  bool good_ = true;
};

// Writes a single-file NIfTI-1 or NIfTI-2 image onto the open descriptor
// fd (closed here): the header nifticlib makes from the image, the
// extension flag, the extensions and the sub-bricks in order.  nifticlib's
// writers open their files by name (and its NIfTI-2 writer of this version
// drops the header of such files), so the writing is done here.  Failures
// show in the check that follows.
void write_nifti_single(nifti_image *nim, const nifti_brick_list *nbl, int fd, bool gz) {
  const bool two = nim->nifti_type == NIFTI_FTYPE_NIFTI2_1;
  // The voxel data start after the header, the 4-byte extension flag and all extensions: 352 for
  // plain NIfTI-1, 544 for plain NIfTI-2, and 1376 for NIfTI-1 with one extension of 1024 bytes.
  // It must be stored in the image before the conversion below, which copies it into the header.
  int64_t off = (two ? 540 : 348) + 4;
  for (int i = 0; i < nim->num_ext; ++i) off += nim->ext_list[i].esize;
  nim->iname_offset = off;
  nifti_1_header h1;
  nifti_2_header h2;
  const bool converted = two ? nifti_convert_nim2n2hdr(nim, &h2) == 0 : nifti_convert_nim2n1hdr(nim, &h1) == 0;
  // Built before the conversion result is tested, so that fd is closed on the early return too.
  DescriptorSink out(fd, gz);
  if (!converted || !out.ok()) return;
  if (two)
    out.put(&h2, sizeof h2);
  else
    out.put(&h1, sizeof h1);
  // A nonzero first byte tells readers that extensions follow; with zero they go straight to the
  // data.
  const char extender[4] = {static_cast<char>(nim->num_ext > 0 ? 1 : 0), 0, 0, 0};
  out.put(extender, 4);
  for (int i = 0; i < nim->num_ext; ++i) {
    const nifti1_extension &e = nim->ext_list[i];
    out.put(&e.esize, 4);
    out.put(&e.ecode, 4);
    // esize counts its own 4 bytes and the 4 of ecode, which are already written, so the payload
    // is 8 bytes shorter.
    out.put(e.edata, static_cast<size_t>(e.esize - 8));
  }
  for (int64_t b = 0; b < nbl->nbricks; ++b) out.put(nbl->bricks[b], static_cast<size_t>(nbl->bsize));
  (void)out.close();
}

// The dataset axis lying along each DICOM axis (x, y, z).
void dicom_axes(const THD_DATAXES *ax, int &ax_x, int &ax_y, int &ax_z) {
  // Orientation codes come in pairs per DICOM axis, so half the code is the axis (0 x, 1 y, 2 z).
  // With halves 2 and 0 for the second and third dataset axes, a becomes {2, 0, 1}: x lies along
  // dataset axis 2, y along 0 and z along 1.
  int d1 = ax->yyorient / 2, d2 = ax->zzorient / 2;
  if (d1 < 0 || d1 > 2 || d2 < 0 || d2 > 2 || d1 == d2) {  // not a valid orientation: take x, y, z in order
    d1 = 1;
    d2 = 2;
  }
  int a[3] = {-1, -1, -1};
  a[d1] = 1;
  a[d2] = 2;
  // The slot still unset belongs to the first dataset axis, whose own orientation code is
  // therefore not consulted.
  for (int d = 0; d < 3; ++d)
    if (a[d] < 0) a[d] = 0;
  ax_x = a[0];
  ax_y = a[1];
  ax_z = a[2];
}

}  // namespace

// Transform code for the dataset's generic space, used for qform and sform alike. No space name
// counts as scanner space, as ORIG and ACPC do; any other name gets 5, which NIFTI_code_to_view
// maps to +tlrc.
int get_nifti_space_code(THD_3DIM_DATASET *dset) {
  const char *sp = THD_get_generic_space(dset);
  if (sp == nullptr || sp[0] == '\0') return NIFTI_XFORM_SCANNER_ANAT;
  if (std::strcmp(sp, "TLRC") == 0) return NIFTI_XFORM_TALAIRACH;
  if (std::strcmp(sp, "MNI") == 0) return NIFTI_XFORM_MNI_152;
  if (std::strcmp(sp, "ORIG") == 0 || std::strcmp(sp, "ACPC") == 0) return NIFTI_XFORM_SCANNER_ANAT;
  return 5;
}

// Recognises the slice order behind n acquisition times and returns its NIfTI slice code, or 0
// when there is none. The times are sorted together with their slice numbers, the steps between
// them must agree within 0.003, and the resulting slice order is compared with six patterns. Times
// {0, 1, 0.5, 1.5} sort to slices 0, 2, 1, 3 with step 0.5, giving code 3 and dur 0.5. dur may be
// null and is 0 when no pattern is found.
int get_slice_timing_pattern(const float *times, int n, float *dur) {
  if (dur != nullptr) *dur = 0.0f;
  if (times == nullptr || n <= 1) return 0;
  if (n == 2) {
    if (dur != nullptr) *dur = std::fabs(times[1] - times[0]);
    return times[1] > times[0] ? 1 : 2;
  }
  std::vector<float> t(times, times + n);
  std::vector<int> p(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) p[i] = i;
  qsort_floatint(n, t.data(), p.data());
  const float d = t[1] - t[0];
  for (int j = 1; j + 1 < n; ++j)
    if (std::fabs((t[j + 1] - t[j]) - d) >= 0.003f) return 0;

  // Walks a pattern from its first slice, with next giving the slice that should follow, and stops
  // at the first disagreement with the sorted order.
  auto matches = [&](int first, auto next) {
    int e = first;
    for (int k = 0; k < n; ++k) {
      if (p[k] != e) return false;
      e = next(e);
    }
    return true;
  };
  int code = 0;
  // For n = 5 the orders tried are 0 1 2 3 4 (code 1), 4 3 2 1 0 (2), 0 2 4 1 3 (3), 4 2 0 3 1
  // (4), 1 3 0 2 4 (5) and 3 1 4 2 0 (6). In the interleaved ones the jump to the second pass is
  // taken when a step of two would leave the range.
  if (matches(0, [](int e) { return e + 1; }))
    code = 1;
  else if (matches(n - 1, [](int e) { return e - 1; }))
    code = 2;
  else if (matches(0, [n](int e) { return e + 2 < n ? e + 2 : 1; }))
    code = 3;
  else if (matches(n - 1, [n](int g) { return g >= 2 ? g - 2 : n - 2; }))
    code = 4;
  else if (matches(1, [n](int e) { return e + 2 < n ? e + 2 : 0; }))
    code = 5;
  else if (matches(n - 2, [n](int g) { return g >= 2 ? g - 2 : n - 1; }))
    code = 6;
  if (code != 0 && dur != nullptr) *dur = d;
  return code;
}

// Builds a new nifti_image describing dset, without voxel data or file names; the caller frees it
// with nifti_image_free. Returns null after a message when the bricks differ in type or factor, or
// the datum has no NIfTI counterpart here. fname serves only for messages.
nifti_image *populate_nifti_image(THD_3DIM_DATASET *dset, int debug, const char *fname) {
  ENTRY("populate_nifti_image");
  // Zeroed memory matters: fields not set below stay 0 or null, and the early exits can free a
  // half-filled image.
  nifti_image *nim = static_cast<nifti_image *>(std::calloc(1, sizeof(nifti_image)));
  if (nim == nullptr) {
    std::fprintf(stderr, "** ERROR: failed to allocate nifti image\n");
    RETURN(nullptr);
  }
  THD_DATAXES *ax = dset->daxes;
  THD_DATABLOCK *blk = dset->dblk;
  const int nvals = DSET_NVALS(dset);

  if (nvals == 1) {
    nim->ndim = (ax->nzz > 1) ? 3 : (ax->nyy < 2 ? 1 : 2);
    if (debug > 1) std::fprintf(stderr, "-- PNI: write one brick\n");
    if (ISFUNC(dset)) {
      if (debug > 1) std::fprintf(stderr, "-- PNI: functional brick\n");
      int code =
          (blk->brick_statcode != nullptr && blk->brick_statcode[0] >= 0) ? blk->brick_statcode[0] : dset->func_type;
      // Codes outside 0 to 10 are written as 0, no statistic.
      if (code < 0 || code > 10) code = 0;
      if (debug > 1) std::fprintf(stderr, "-- PNI: stat code = %d !!!\n", code);
      nim->intent_code = code;
      const float *aux = DBLK_BRICK_STATAUX(blk, 0);
      // The brick's own parameters win; the dataset-wide ones are used only for two function
      // types, and otherwise the parameter is 0.
      auto param = [&](int k) -> double {
        if (aux != nullptr) return aux[k];
        if (dset->func_type == FUNC_FIM_TYPE || dset->func_type == FUNC_BUCK_TYPE) return dset->stat_aux[k];
        return 0.0;
      };
      // The tests follow the number of parameters: code 2 stores three, codes 4, 7, 8 and 9 two,
      // codes 3, 6 and 10 one, and code 5 none.
      if (code == 2 || code == 3 || code == 4 || code == 6 || code == 7 || code == 8 || code == 9 || code == 10)
        nim->intent_p1 = param(0);
      if (code == 2 || code == 4 || code == 7 || code == 8 || code == 9) nim->intent_p2 = param(1);
      if (code == 2) nim->intent_p3 = param(2);
    }
  } else {
    nim->ndim = (HAS_TIMEAXIS(dset) && dset->taxis->ntt > 1) ? 4 : 5;
    // One header holds a single datatype and a single scl_slope for all sub-bricks, so each brick
    // must match the first. THD_write_nifti converts mixed datasets to float beforehand; direct
    // callers get null.
    const int k0 = DSET_BRICK_TYPE(dset, 0);
    const float f0 = DSET_BRICK_FACTOR(dset, 0);
    for (int i = 1; i < nvals; ++i) {
      if (DSET_BRICK_TYPE(dset, i) != k0) {
        std::fprintf(stderr, "** ERROR: CANNOT WRITE NIfTI FILE; BRICK DATA TYPES NOT CONSISTENT\n");
        nifti_image_free(nim);
        RETURN(nullptr);
      }
      if (DSET_BRICK_FACTOR(dset, i) != f0) {
        std::fprintf(stderr,
                     "** ERROR: CANNOT WRITE NIfTI FILE; BRICK FACTORS NOT CONSISTENT\n"
                     "   Convert the dataset to float first (all sub-bricks the same datum,\n"
                     "   with no scale factors) and write that.\n");
        nifti_image_free(nim);
        RETURN(nullptr);
      }
    }
  }

  switch (DSET_BRICK_TYPE(dset, 0)) {
    case MRI_byte:
      nim->nbyper = 1;
      nim->datatype = DT_UINT8;
      break;
    case MRI_short:
      nim->nbyper = 2;
      nim->datatype = DT_INT16;
      break;
    case MRI_int:
      nim->nbyper = 4;
      nim->datatype = DT_INT32;
      break;
    case MRI_float:
      nim->nbyper = 4;
      nim->datatype = DT_FLOAT32;
      break;
    case MRI_double:
      nim->nbyper = 8;
      nim->datatype = DT_FLOAT64;
      break;
    case MRI_complex:
      nim->nbyper = 8;
      nim->datatype = DT_COMPLEX64;
      break;
    case MRI_rgb:
      nim->nbyper = 3;
      nim->datatype = DT_RGB24;
      break;
    case MRI_rgba:
      std::fprintf(stderr, "** ERROR: Can't write NIfTI file since dataset is RGBA: %s\n", fname ? fname : "");
      nifti_image_free(nim);
      RETURN(nullptr);
    default:
      std::fprintf(stderr, "** ERROR: Can't write NIfTI file since datatype is unknown: %s\n", fname ? fname : "");
      nifti_image_free(nim);
      RETURN(nullptr);
  }
  int swapsize = 0, nbyper = 0;
  nifti_datatype_sizes(nim->datatype, &nbyper, &swapsize);
  nim->swapsize = swapsize;
  // Brick 0 can speak for all bricks after the checks above. A factor of 0, meaning unscaled, is
  // also how NIfTI marks an unused slope.
  nim->scl_slope = DSET_BRICK_FACTOR(dset, 0);
  nim->scl_inter = 0.0;

  // grid
  nim->nx = ax->nxx;
  nim->ny = ax->nyy;
  nim->nz = ax->nzz;
  nim->dx = nim->pixdim[1] = std::fabs(ax->xxdel);
  nim->dy = nim->pixdim[2] = std::fabs(ax->yydel);
  nim->dz = nim->pixdim[3] = std::fabs(ax->zzdel);
  int axx, axy, axz;
  dicom_axes(ax, axx, axy, axz);
  const float del[3] = {ax->xxdel, ax->yydel, ax->zzdel};
  const float org[3] = {ax->xxorg, ax->yyorg, ax->zzorg};
  nifti_dmat44 Q;
  std::memset(&Q, 0, sizeof Q);
  // DICOM x and y grow towards left and posterior, NIfTI's towards right and anterior, so those
  // two rows change sign and z does not. With x along the first axis, a step of 3 and an origin of
  // -90 give x = 90 - 3i.
  Q.m[0][axx] = -del[axx];
  Q.m[1][axy] = -del[axy];
  Q.m[2][axz] = del[axz];
  Q.m[0][3] = -org[axx];
  Q.m[1][3] = -org[axy];
  Q.m[2][3] = org[axz];
  Q.m[3][3] = 1.0;
  // A nonzero corner element marks the dataset's real affine as filled in; it then replaces the
  // axis-aligned Q and may be oblique. Its x and y rows are negated for the same change of
  // convention.
  if (ax->ijk_to_dicom_real.m[3][3] != 0.0f) {
    mat44 real = ax->ijk_to_dicom_real;
    nifti_mat44_to_dmat44(&real, &nim->sto_xyz);
    for (int c = 0; c < 4; ++c) {
      nim->sto_xyz.m[0][c] = -nim->sto_xyz.m[0][c];
      nim->sto_xyz.m[1][c] = -nim->sto_xyz.m[1][c];
    }
    nim->qto_xyz = nim->sto_xyz;
  } else {
    nim->qto_xyz = Q;
    nim->sto_xyz = Q;
  }
  double qx, qy, qz, ddx, ddy, ddz;
  // Only the quaternion and qfac are kept from this call; the offsets and steps it returns feed
  // the debug print.
  nifti_dmat44_to_quatern(nim->qto_xyz, &nim->quatern_b, &nim->quatern_c, &nim->quatern_d, &qx, &qy, &qz, &ddx, &ddy,
                          &ddz, &nim->qfac);
  // The quaternion offsets come from the same matrix as the rotation, so
  // that the qform and the sform describe one affine.
  nim->qoffset_x = nim->qto_xyz.m[0][3];
  nim->qoffset_y = nim->qto_xyz.m[1][3];
  nim->qoffset_z = nim->qto_xyz.m[2][3];
  // NIfTI keeps the handedness sign of the qform in pixdim[0]; without it a reader could not tell
  // a mirrored grid from a rotated one.
  nim->pixdim[0] = nim->qfac;
  if (debug > 2)
    std::fprintf(stderr, "++ Quaternion check:\n%f , %f\n %f , %f\n %f , %f\n %f , %f\n %f , %f\n %f , %f\n; %f\n",
                 nim->qoffset_x, qx, nim->qoffset_y, qy, nim->qoffset_z, qz, nim->dx, ddx, nim->dy, ddy, nim->dz, ddz,
                 nim->qfac);
  nim->qto_ijk = nifti_dmat44_inverse(nim->qto_xyz);
  nim->sto_ijk = nifti_dmat44_inverse(nim->sto_xyz);

  // dimensions and time
  nim->nt = nim->nu = nim->nv = nim->nw = 1;
  nim->dt = nim->du = nim->dv = nim->dw = 0.0;
  const bool has_time = HAS_TIMEAXIS(dset);
  // Sub-bricks along time go into the 4th dimension, others into the 5th: 200 time points give nt
  // = 200, nu = 1, while a bucket of 6 gives nt = 1, nu = 6. This must agree with the choice of
  // ndim above.
  if (has_time && (dset->taxis->ntt > 1 || nvals == 1)) {
    nim->nt = dset->taxis->ntt;
    if (dset->taxis->ntt > 1) {
      double tr = dset->taxis->ttdel;
      if (dset->taxis->units == UNITS_MSEC_TYPE) tr *= 0.001;
      nim->dt = nim->pixdim[4] = tr;
    }
  } else {
    nim->nu = nvals;
  }
  nim->dim[0] = nim->ndim;
  nim->dim[1] = nim->nx;
  nim->dim[2] = nim->ny;
  nim->dim[3] = nim->nz;
  nim->dim[4] = nim->nt;
  nim->dim[5] = nim->nu;
  nim->dim[6] = nim->dim[7] = 1;
  nim->nvox = nim->nx * nim->ny * nim->nz * nim->nt * nim->nu;

  // NIfTI-1 stores dimensions as signed 16-bit integers, so 32767 is the largest that fits.
  const bool fits1 =
      nim->nu < 32768 && nim->nt < 32768 && nim->nz < 32768 && nim->ny < 32768 && nim->nx < 32768 && nim->ndim < 32768;
  const int wtype = static_cast<int>(ORNU_numenv("ORNU_NIFTI_WRITE_TYPE"));
  if (wtype == 1 && !fits1) WARNING_message("will try to write as NIFTI-1, though NIFTI-2 seems necessary");
  // nifticlib cannot put such dimensions into a NIfTI-1 header either (it
  // falls back to NIfTI-2), so NIfTI-2 is written whenever they do not fit.
  if (wtype != 2 && fits1) {
    nim->nifti_type = NIFTI_FTYPE_NIFTI1_1;
    nim->iname_offset = 348;
  } else {
    nim->nifti_type = NIFTI_FTYPE_NIFTI2_1;
    nim->iname_offset = 540;
    if (debug > 1) std::fprintf(stderr, "-- dimensions require writing as NIFTI-2\n");
  }

  if (has_time) {
    nim->slice_dim = 3;
    nim->slice_start = 0;
    nim->slice_end = nim->nz - 1;
    nim->slice_duration = 0.0;
    // The header's times are all in seconds, as its time units say; an
    // axis kept in milliseconds is converted like its step.
    const double tscale = (dset->taxis->units == UNITS_MSEC_TYPE) ? 0.001 : 1.0;
    nim->toffset = dset->taxis->ttorg * tscale;
    nim->time_units = NIFTI_UNITS_SEC;
    const int nz = static_cast<int>(nim->nz);
    const int nsl = std::min(dset->taxis->nsl, nz);
    if (nsl >= 1 && dset->taxis->toff_sl != nullptr) {
      std::vector<float> toffv(dset->taxis->toff_sl, dset->taxis->toff_sl + nsl);
      for (float &t : toffv) t = static_cast<float>(t * tscale);
      const float *toff = toffv.data();
      // Finds the first (i) and last (l) slice with a nonzero offset. Zero offsets outside that
      // range are ambiguous: one may be the slice acquired at time 0, the rest slices without
      // timing. Three ranges are therefore tried in turn: with one zero slice before, with one
      // after, and with neither.
      int i = nsl, l = -1;
      for (int s = 0; s < nsl; ++s)
        if (std::fabs(toff[s]) >= 0.003f) {
          if (i == nsl) i = s;
          l = s;
        }
      if (l < 0) l = i - 1;
      int code = 0;
      float dur = 0.0f;
      if (i > 0 && i - 1 <= l) {
        // Offsets 0, 0, 1, 2, 3, 0 give i = 2 and l = 4; slices 1 to 4 have times 0, 1, 2, 3, so
        // code 1 is found with slice_start 1 and slice_end 4.
        code = get_slice_timing_pattern(toff + (i - 1), l - i + 2, &dur);
        if (code) {
          nim->slice_start = i - 1;
          nim->slice_end = l;
        }
      }
      if (!code && l < nsl - 1 && i <= l + 1) {
        // Catches orders whose time-0 slice comes last: offsets 3, 2, 1, 0 give i = 0 and l = 2,
        // and adding slice 3 yields code 2.
        code = get_slice_timing_pattern(toff + i, l - i + 2, &dur);
        if (code) {
          nim->slice_start = i;
          nim->slice_end = l + 1;
        }
      }
      if (!code && i <= l) {
        code = get_slice_timing_pattern(toff + i, l - i + 1, &dur);
        if (code) {
          nim->slice_start = i;
          nim->slice_end = l;
        }
      }
      nim->slice_duration = dur;
      // With no pattern the range and duration are cleared as well, so that the header does not
      // describe half a timing.
      if (!code) {
        nim->slice_code = 0;
        nim->slice_start = nim->slice_end = 0;
        nim->slice_duration = 0.0;
      } else {
        nim->slice_code = code;
        if (debug > 1)
          std::fprintf(stderr, "+d timing pattern '%s', slice %d to %d, stime %f\n", nifti_slice_string(code),
                       static_cast<int>(nim->slice_start), static_cast<int>(nim->slice_end), nim->slice_duration);
        // Slice code and duration give only relative times. When the smallest offset is above 0
        // and the axis has no origin of its own, that common delay is kept in toffset instead of
        // being lost.
        if (nim->toffset == 0.0) {
          float mn = toff[0];
          for (int s = 1; s < nsl; ++s) mn = std::min(mn, toff[s]);
          if (mn > 0.0f) nim->toffset = mn;
        }
      }
    }
  } else {
    nim->slice_dim = 0;
    nim->time_units = 0;
  }

  nim->byteorder = nifti_short_order();
  // Both forms carry the same code because both hold the same matrix.
  nim->qform_code = nim->sform_code = get_nifti_space_code(dset);
  nim->xyz_units = NIFTI_UNITS_MM;
  RETURN(nim);
}

// Returns 0 once the file is in place under fname, 1 after a message otherwise. It may load the
// dataset's sub-bricks; a conversion to float is done on a private copy, leaving the caller's
// values as they are.
int THD_write_nifti(THD_3DIM_DATASET *dset, int debug, const char *fname) {
  ENTRY("THD_write_nifti");
  nifti_set_debug_level(debug);
  if (fname == nullptr || !THD_filename_is_safe(fname) || fname[0] == '-') {
    ERROR_message("Illegal filename for NIfTI output: %s\n", fname ? fname : "(null)");
    RETURN(1);
  }
  const std::string name(fname);

  // Sub-bricks of differing kinds or factors are written from a float copy.
  THD_3DIM_DATASET *copy = nullptr;
  // Validity is tested here too because this runs before the general check below, which reports an
  // invalid dataset.
  if (ISVALID_DSET(dset) && DSET_NVALS(dset) > 1) {
    const char *why = nullptr;
    for (int i = 1; i < DSET_NVALS(dset) && why == nullptr; ++i) {
      if (DSET_BRICK_TYPE(dset, i) != DSET_BRICK_TYPE(dset, 0))
        why = "varying brick types, writing NIfTI as float";
      else if (DSET_BRICK_FACTOR(dset, i) != DSET_BRICK_FACTOR(dset, 0))
        why = "varying brick factors, writing NIfTI as float";
    }
    if (why != nullptr) {
      WARNING_message("%s", why);
      copy = EDIT_full_copy(dset, nullptr);
      if (!ISVALID_DSET(copy)) {
        ERROR_message("failed to copy dset for NIfTI write\n");
        if (copy != nullptr) THD_free_dataset(copy);
        RETURN(1);
      }
      EDIT_floatize_dataset(copy);
      // From here on dset is the copy, and the attribute extension is built from it, so the
      // history has to be carried over first.
      THD_copy_history_note(dset, copy);
      dset = copy;
    }
  }
  // Frees the float copy on every return below. It is declared before the image and the brick
  // list, so it is destroyed after them and the brick pointers stay valid while in use.
  struct CopyGuard {
    THD_3DIM_DATASET *c;
    ~CopyGuard() {
      if (c != nullptr) THD_free_dataset(c);
    }
  } guard{copy};

  if (!ISVALID_DSET(dset)) {
    ERROR_message("Illegal input dataset for NIfTI output: %s\n", fname);
    RETURN(1);
  }
  THD_load_datablock(dset->dblk);
  // Loading is judged by its result: unless every sub-brick is in memory, the list below would
  // hold missing arrays.
  if (THD_count_databricks(dset->dblk) != DSET_NVALS(dset)) {
    ERROR_message("Can't write NIfTI file since dataset isn't loaded: %s\n", fname);
    RETURN(1);
  }
  NiftiImage img(populate_nifti_image(dset, debug, fname));
  nifti_image *nim = img.nim;
  if (nim == nullptr) RETURN(1);

  // The file (or the header and image of a pair) is written under new
  // temporary names in the same directory (created exclusively, removed
  // if a fatal signal ends the write) and renamed into place only after
  // it has been checked.
  const char *ext = nifti_find_file_extension(name.c_str());
  const bool pair = (ext != nullptr && std::strcmp(ext, ".hdr") == 0);
  std::string tmpname, tmpimg;
  const int fd = THD_create_temporary_output(name, ext ? ext : "", tmpname);
  if (fd < 0) {
    ERROR_message("failed to write NIfTI file %s (can't create a temporary file beside it: %s)", fname,
                  std::strerror(errno));
    RETURN(1);
  }
  const std::string target_img = pair ? name.substr(0, name.size() - 4) + ".img" : std::string();
  if (pair) {
    // nifticlib writes a pair by name: both names are made exclusively
    // first (same random part), and the descriptors are not needed.
    ::close(fd);
    // Relies on the temporary name ending in the target's extension, as does the .gz test further
    // down: the last four characters are the .hdr replaced here.
    tmpimg = tmpname.substr(0, tmpname.size() - 4) + ".img";
    const int ifd = ::open(tmpimg.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (ifd < 0) {
      ERROR_message("failed to write NIfTI file %s (can't create a temporary file beside it: %s)", fname,
                    std::strerror(errno));
      THD_discard_temporary_output(tmpname);
      RETURN(1);
    }
    ::close(ifd);
    THD_register_temporary_output(tmpimg);
    nim->nifti_type = NIFTI_FTYPE_NIFTI1_2;
  }
  // The names are allocated copies because nifti_image_free releases them.
  nim->fname = nifti_strdup(tmpname.c_str());
  nim->iname = nifti_strdup(pair ? tmpimg.c_str() : tmpname.c_str());
  if (debug > 2) nifti_image_infodump(nim);

  std::vector<void *> bricks(static_cast<size_t>(DSET_NVALS(dset)));
  // Borrowed pointers: the dataset must stay loaded until the write is finished.
  for (int i = 0; i < DSET_NVALS(dset); ++i) bricks[i] = DSET_ARRAY(dset, i);
  nifti_brick_list nbl;
  nbl.nbricks = DSET_NVALS(dset);
  // One size serves for all sub-bricks, since populate_nifti_image has refused differing types.
  nbl.bsize = DSET_BRICK_BYTES(dset, 0);
  nbl.bricks = bricks.data();

  {
    const int free_mb = THD_disk_free_mb(tmpname.c_str());
    const long long mb = DSET_TOTALBYTES(dset) / (1024 * 1024);
    // A negative figure means the free space is unknown. A shortage only warns; a write that
    // really runs out of space is caught by verify_written.
    if (free_mb >= 0 && mb >= free_mb)
      WARNING_message("Disk space: writing dataset %s (%d MB), but only %d free MB on disk", fname,
                      static_cast<int>(mb), free_mb);
  }

  // Must come before the write, which sizes the data offset and sets the extension flag from the
  // image's extension list.
  add_ornu_attributes_extension(dset, nim);
  const bool gz = ends_with(tmpname, ".gz");
  if (!pair) {
    // fd belongs to this call from here on and is closed by it, also on failure.
    write_nifti_single(nim, &nbl, fd, gz);
  } else {
    znzFile zf = nifti_image_write_hdr_img2(nim, 1, "wb", nullptr, &nbl);
    if (zf != nullptr) znzclose(zf);
  }

  if (!verify_written(tmpname.c_str(), nim)) {
    ERROR_message("failed to write NIfTI file %s (the file written is incomplete)", fname);
    THD_discard_temporary_output(tmpname);
    THD_discard_temporary_output(tmpimg);
    RETURN(1);
  }
  // A pair's image goes into place first, so that its header never
  // describes a missing or old image.
  if (pair && !THD_commit_temporary_output(tmpimg, target_img)) {
    ERROR_message("failed to write NIfTI file %s (can't rename %s: %s)", fname, tmpimg.c_str(), std::strerror(errno));
    THD_discard_temporary_output(tmpname);
    RETURN(1);
  }
  if (!THD_commit_temporary_output(tmpname, name)) {
    ERROR_message("failed to write NIfTI file %s (can't rename %s: %s)", fname, tmpname.c_str(), std::strerror(errno));
    RETURN(1);
  }
  RETURN(0);
}
