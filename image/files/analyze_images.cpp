/*
 * Reads a header file and its pixel file into an array of images. Both public readers go through
 * read_analyze, whose flag chooses one 2-D image per slice or one 3-D image per volume. It loads
 * the header in native byte order, derives scale factor, pixel kind and image count from it, and
 * checks the pixel file's size before creating images. Each image is then byte-reversed if needed,
 * converted to float if wanted, named, given its voxel sizes and scaled, in that order. A valid
 * origin also changes the global MRILIB_orients.
 */
#include "image/files/analyze_images.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "image/dicom/dicom_reader_settings.h"
#include "image/mri_nonfinite.h"
#include "image/mri_scale.h"
#include "image/mri_swap.h"
#include "image/mri_to_float.h"
#include "runtime/environ.h"
#include "runtime/file_system.h"
#include "runtime/messages.h"
#include "runtime/trace.h"

namespace {

void swap2(void *p) { swap_2byte_array(1, p); }
void swap4(void *p) { swap_4byte_array(1, p); }

// The originator short at byte offset `at` of the header, in the file's
// byte order (the field is not converted by swap_analyze_hdr).
int originator_value(const analyze75_header &h, int at, bool swapped) {
  const unsigned char *b = reinterpret_cast<const unsigned char *>(&h) + at;
  uint16_t v;
  // The offsets used are odd, so the short is copied out bytewise instead of being read through a
  // misaligned pointer.
  memcpy(&v, b, 2);
  if (swapped) v = static_cast<uint16_t>((v >> 8) | (v << 8));
  return static_cast<int16_t>(v);
}

// The image kind of an ANALYZE datatype code, or -1; the name for the
// message of a refused code.
int kind_of_datatype(int code, bool three_d, const char **name) {
  *name = "unknown";
  switch (code) {
    case 2: return MRI_byte;
    case 4: return MRI_short;
    case 8: return MRI_int;
    case 16: return MRI_float;
    case 32: return MRI_complex;
    case 64:
      if (three_d) {
        *name = "double";
        return -1;
      }
      return MRI_double;
    case 128: return MRI_rgb;
    case 1: *name = "binary"; return -1;
    default: return -1;
  }
}

// Reverses the values of an image read from a file of the other order.
void swap_pixels(MRI_IMAGE *im) {
  void *p = mri_data_pointer(im);
  const int n = static_cast<int>(im->nvox);
  switch (im->kind) {
    case MRI_short: swap_2byte_array(n, p); break;
    case MRI_int:
    case MRI_float: swap_4byte_array(n, p); break;
    // A complex value is two 4-byte floats, each reversed on its own; reversing all 8 bytes at
    // once would also exchange the two parts.
    case MRI_complex: swap_4byte_array(2 * n, p); break;
    case MRI_double: swap_8byte_array(n, p); break;
    // Byte and rgb pixels are single bytes with no order to reverse, yet the image is still marked
    // as swapped below.
    default: break;
  }
  im->was_swapped = 1;
}

MRI_IMARR *read_analyze(const char *hname, bool three_d) {
  const char *rname = three_d ? "mri_read3D_analyze75" : "mri_read_analyze75";
  if (hname == nullptr) return nullptr;
  const size_t len = strlen(hname);
  if (len <= 4) return nullptr;
  const char *tail = hname + len - 3;
  if (strcmp(tail, "hdr") != 0) return nullptr;
  // The stem keeps its dot, so "scan.hdr" gives "scan.img".
  std::string iname(hname, len - 3);
  iname += "img";

  analyze75_header h;
  int swapped = 0, open_failed = 0;
  if (!analyze75_read_header(hname, &h, &swapped, &open_failed)) {
    if (open_failed) ERROR_message("%s: couldn't open file %s", rname, hname);
    return nullptr;  // a header shorter than 348 bytes is refused silently, as dim[0] = 0 is
  }
  if (h.dim[0] == 0) return nullptr;

  const int nx = h.dim[1], ny = h.dim[2];

  // Orientation hint from a valid origin.
  {
    const int ox = originator_value(h, 253, swapped), oy = originator_value(h, 255, swapped);
    const int oz = originator_value(h, 257, swapped);
    // The origin counts as valid when its three values lie inside the grid, from 1 to below the
    // dimension, and the two shorts after them are 0. Otherwise the hint keeps its earlier value.
    // The 7 bytes copied include the terminating null.
    if (originator_value(h, 259, swapped) == 0 && originator_value(h, 261, swapped) == 0 && ox >= 1 && ox < nx &&
        oy >= 1 && oy < ny && oz >= 1 && oz < h.dim[3])
      memcpy(MRILIB_orients, "LRPAIS", 7);
  }

  // Scale factor and floatizing.
  float fac = 0.0f;
  if (!ORNU_noenv("ORNU_ANALYZE_SCALE")) {
    fac = h.funused1;
    THD_zero_nonfinite_floats(1, &fac);
    // From here on 0 means "no scaling"; a negative, non-finite or unit factor ends up as 0 too.
    if (fac < 0.0f || fac == 1.0f) fac = 0.0f;
  }
  if (!three_d && fac != 0.0f && (fac < 0.000001f || fac > 1000000.0f)) {
    WARNING_message("ANALYZE file %s has scale factor (funused1) set to %g", hname, static_cast<double>(fac));
    ININFO_message("to ignore this scale factor, setenv ORNU_ANALYZE_SCALE NO");
  }
  bool floatize = fac != 0.0f || ORNU_yesenv("ORNU_ANALYZE_FLOATIZE");
  // Float, complex, double and rgb data keep their kind; a nonzero factor is still applied to them
  // at the end of the read loop.
  if (h.datatype == 16 || h.datatype == 32 || h.datatype == 64 || h.datatype == 128) floatize = false;

  const char *tname = "unknown";
  const int kind = kind_of_datatype(h.datatype, three_d, &tname);
  if (kind < 0) {
    fprintf(stderr, "*** %s: Unknown ANALYZE datatype=%d (%s)\n", hname, h.datatype, tname);
    return nullptr;
  }
  // This also rejects negative dimensions, so the size products below are positive.
  if (nx < 2 || ny < 2) return nullptr;

  int64_t nz, nt = 1;
  if (three_d) {
    nz = h.dim[0] == 2 ? 1 : h.dim[3];
    if (nz < 2) nz = 1;
    nt = (h.dim[0] == 2 || h.dim[0] == 3) ? 1 : h.dim[4];
    if (nt < 2) nt = 1;
  } else {
    // A length below 1 counts as 1: as a factor, dim = {4, 64, 64, 20, 0} would keep 1 of 20 slices
    // (lost data), and two negative lengths would make a positive count.
    const int64_t d3 = h.dim[3] < 1 ? 1 : h.dim[3], d4 = h.dim[4] < 1 ? 1 : h.dim[4];
    nz = h.dim[0] == 2 ? 1 : h.dim[0] == 3 ? d3 : d3 * d4;
    if (nz < 2) nz = 1;
  }
  const int b = mri_kind_bytes(kind);
  // Example: dim = {4, 64, 64, 20, 3} with shorts. As slices, there are 60 images of 4096 voxels
  // (8192 bytes); as volumes, 3 images of 81920 voxels (163840 bytes). Either way need is 491520
  // bytes.
  const int64_t per_image = static_cast<int64_t>(nx) * ny * (three_d ? nz : 1);
  const int64_t nimages = three_d ? nt : nz;
  if (per_image > MRI_MAX_NVOX) {
    ERROR_message("%s: ANALYZE header %s gives images of %lld voxels, more than can be held", rname, hname,
                  static_cast<long long>(per_image));
    return nullptr;
  }

  const int64_t fsize = THD_filesize(iname.c_str());
  if (fsize < 1) {
    fprintf(stderr, "*** Can't find ANALYZE file %s\n", iname.c_str());
    return nullptr;
  }
  FILE *fp = fopen(iname.c_str(), "rb");
  if (fp == nullptr) {
    ERROR_message("%s: couldn't open file %s", rname, iname.c_str());
    return nullptr;
  }
  int64_t need = 0;
  // The total can exceed 64 bits for extreme headers. An overflow is treated as a file that is too
  // short, with need set to the largest value for the message. A file longer than need is
  // accepted.
  const bool huge = __builtin_mul_overflow(per_image * b, nimages, &need);
  if (huge) need = INT64_MAX;
  if (huge || fsize < need) {
    if (three_d)
      fprintf(stderr,
              "*** ANALYZE file %s is %lld bytes long but must be at least %lld bytes long\n"
              "*** for nx=%d ny=%d nz=%d nt=%d and voxel=%d bytes\n",
              iname.c_str(), static_cast<long long>(fsize), static_cast<long long>(need), nx, ny, static_cast<int>(nz),
              static_cast<int>(nt), b);
    else
      fprintf(stderr,
              "*** ANALYZE file %s is %lld bytes long but must be at least %lld bytes long\n"
              "*** for nx=%d ny=%d nz=%d and voxel=%d bytes\n",
              iname.c_str(), static_cast<long long>(fsize), static_cast<long long>(need), nx, ny, static_cast<int>(nz),
              b);
    fclose(fp);
    return nullptr;
  }

  MRI_IMARR *arr = mri_imarr_new();
  for (int64_t i = 0; i < nimages; ++i) {
    MRI_IMAGE *im = three_d ? mri_new_3D(nx, ny, static_cast<int>(nz), kind) : mri_new(nx, ny, kind);
    const size_t nbytes = static_cast<size_t>(per_image * b);
    // Images lie back to back, so image i starts at i times the image size in bytes.
    if (fseeko(fp, static_cast<off_t>(i * per_image * b), SEEK_SET) != 0 ||
        fread(mri_data_pointer(im), 1, nbytes, fp) != nbytes) {
      // The size was checked; a failure here is an I/O error.
      ERROR_message("%s: couldn't read image data from file %s", rname, iname.c_str());
      // im has not been added to arr yet, so it needs its own free.
      mri_free(im);
      mri_imarr_destroy(arr);
      fclose(fp);
      return nullptr;
    }
    // Reversal must precede the float conversion, which would otherwise convert scrambled
    // integers. The conversion makes a new image, so the swap mark is carried over by hand.
    if (swapped) swap_pixels(im);
    if (floatize) {
      MRI_IMAGE *fim = mri_to_float(im);
      fim->was_swapped = im->was_swapped;
      mri_free(im);
      im = fim;
    }
    // Numbering starts at 0 and is used only when there are several images: "scan.img#0",
    // "scan.img#1".
    if (nimages >= 2)
      mri_add_name((iname + "#" + std::to_string(i)).c_str(), im);
    else
      mri_add_name(iname.c_str(), im);
    im->dx = h.pixdim[1];
    im->dy = h.pixdim[2];
    im->dz = h.pixdim[3];
    im->dw = 1.0f;
    if (three_d) im->dt = h.pixdim[4] > 0.0f ? h.pixdim[4] : 1.0f;
    mri_imarr_add(arr, im);
    // Scaling comes after the conversion, so integer data is scaled as float and keeps its
    // fractions.
    if (fac != 0.0f) mri_scale_inplace(fac, im);
  }
  fclose(fp);
  return arr;
}

}  // namespace

// Applying this twice restores the original bytes, and it does not test the order itself; the
// caller must decide whether to swap.
void swap_analyze_hdr(analyze75_header *h) {
  if (h == nullptr) return;
  swap4(&h->sizeof_hdr);
  swap4(&h->extents);
  swap2(&h->session_error);
  for (int i = 0; i < 8; ++i) swap2(&h->dim[i]);
  swap2(&h->datatype);
  swap2(&h->bitpix);
  swap2(&h->dim_un0);
  for (int i = 0; i < 8; ++i) swap4(&h->pixdim[i]);
  swap4(&h->vox_offset);
  swap4(&h->funused1);
  swap4(&h->funused2);
  swap4(&h->cal_max);
  swap4(&h->cal_min);
  swap4(&h->compressed);
  swap4(&h->verified);
  swap4(&h->glmax);
  swap4(&h->glmin);
}

int analyze75_read_header(const char *hname, analyze75_header *h, int *swapped, int *open_failed) {
  *swapped = 0;
  *open_failed = 0;
  memset(h, 0, sizeof(*h));
  FILE *fp = fopen(hname, "rb");
  if (fp == nullptr) {
    *open_failed = 1;
    return 0;
  }
  const size_t got = fread(h, 1, sizeof(*h), fp);
  fclose(fp);
  // A short file returns 0 with open_failed still 0, which lets the caller tell it from a failed
  // open.
  if (got < sizeof(*h)) return 0;
  // dim[0] is a small count, so a large value means the other byte order: 4 reads as 1024 when
  // reversed. The unsigned cast makes negative values count as large. A 0 looks the same in both
  // orders and is left to the caller.
  if (static_cast<uint16_t>(h->dim[0]) >= 16) {
    swap_analyze_hdr(h);
    *swapped = 1;
  }
  return 1;
}

// Slices of all volumes come out in file order, one image each, and only this variant warns about
// extreme scale factors.
MRI_IMARR *mri_read_analyze75(const char *hname) {
  ENTRY("mri_read_analyze75");
  RETURN(read_analyze(hname, false));
}

MRI_IMARR *mri_read3D_analyze75(const char *hname) {
  ENTRY("mri_read3D_analyze75");
  RETURN(read_analyze(hname, true));
}
