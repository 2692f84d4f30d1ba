// Transposes of 2-D images and interleaving of row blocks.
#include "image/mri_transpose.h"

#include <cstdio>
#include <cstring>

#include "image/mri_copy.h"
#include "runtime/trace.h"

namespace {

// The transpose of the first plane of an image of the given kind, moving
// pixel_size bytes per element.
MRI_IMAGE *transpose_kind(MRI_IMAGE *im, int kind) {
  // The copy below trusts kind and pixel_size to describe the same element, so an image of another
  // kind is turned away before anything is allocated.
  if (im == nullptr || im->kind != kind) return nullptr;
  const int nx = im->nx, ny = im->ny;
  // Width and height trade places here, so the output's row stride is ny, not nx.
  MRI_IMAGE *out = mri_new(ny, nx, kind);
  const auto *p = static_cast<const uint8_t *>(mri_data_pointer(im));
  auto *q = static_cast<uint8_t *>(out->data);
  const size_t ps = static_cast<size_t>(im->pixel_size);
  if (p != nullptr) {
    // Pixel (i, j) lands in column j of row i. With nx = 3 and ny = 2, the pixel at i = 2, j = 0
    // moves from index 2 to index 0 + 2*2 = 4.
    for (int j = 0; j < ny; ++j)
      for (int i = 0; i < nx; ++i)
        std::memcpy(q + ps * (static_cast<size_t>(j) + static_cast<size_t>(ny) * i),
                    p + ps * (static_cast<size_t>(i) + static_cast<size_t>(nx) * j), ps);
  }
  mri_copy_aux(out, im);
  return out;
}

}  // namespace

MRI_IMAGE *mri_transpose_byte(MRI_IMAGE *im) { ENTRY("mri_transpose_byte"); RETURN(transpose_kind(im, MRI_byte)); }
MRI_IMAGE *mri_transpose_short(MRI_IMAGE *im) { ENTRY("mri_transpose_short"); RETURN(transpose_kind(im, MRI_short)); }
MRI_IMAGE *mri_transpose_int(MRI_IMAGE *im) { ENTRY("mri_transpose_int"); RETURN(transpose_kind(im, MRI_int)); }
MRI_IMAGE *mri_transpose_float(MRI_IMAGE *im) { ENTRY("mri_transpose_float"); RETURN(transpose_kind(im, MRI_float)); }
MRI_IMAGE *mri_transpose_double(MRI_IMAGE *im) { ENTRY("mri_transpose_double"); RETURN(transpose_kind(im, MRI_double)); }
MRI_IMAGE *mri_transpose_complex(MRI_IMAGE *im) { ENTRY("mri_transpose_complex"); RETURN(transpose_kind(im, MRI_complex)); }
MRI_IMAGE *mri_transpose_rgbyte(MRI_IMAGE *im) { ENTRY("mri_transpose_rgbyte"); RETURN(transpose_kind(im, MRI_rgb)); }

// Picks the wrapper from the image's own kind, so the kind test in transpose_kind passes for the
// listed cases.
MRI_IMAGE *mri_transpose(MRI_IMAGE *im) {
  if (im == nullptr) return nullptr;
  switch (im->kind) {
    case MRI_byte: return mri_transpose_byte(im);
    case MRI_short: return mri_transpose_short(im);
    case MRI_int: return mri_transpose_int(im);
    case MRI_float: return mri_transpose_float(im);
    case MRI_double: return mri_transpose_double(im);
    case MRI_complex: return mri_transpose_complex(im);
    case MRI_rgb: return mri_transpose_rgbyte(im);
    default:
      std::fprintf(stderr, "Cannot transpose type %d.\n", im->kind);
      return nullptr;
  }
}

MRI_IMAGE *mri_interleave_columns(MRI_IMAGE *im, int nint) {
  ENTRY("mri_interleave_columns");
  if (im == nullptr) RETURN(nullptr);
  const int ny = im->ny;
  // Each block needs at least one row. Both extremes are accepted and leave the row order as it
  // was: nint = 1 is one block, nint = ny is blocks of one row.
  if (nint < 1 || ny < nint) {
    std::fprintf(stderr, "** interleave_cols: invalid nint=%d (ny=%d)\n", nint, ny);
    RETURN(nullptr);
  }
  if (im->pixel_size < 1 || im->pixel_size > 8) {
    std::fprintf(stderr, "** interleave_cols: invalid pixel_size %d\n", im->pixel_size);
    RETURN(nullptr);
  }
  const int nfirst = ny / nint;
  // The integer division drops a remainder, which this product exposes: ny = 7 with nint = 2 gives
  // nfirst = 3, and 6 is not 7.
  if (nint * nfirst != ny) {
    std::fprintf(stderr, "** interleave_cols: nint * nfirst != ny (%d,%d,%d)\n", nint, nfirst, ny);
    RETURN(nullptr);
  }
  // Only a single plane passes, since the loop below moves nx*ny pixels. The product is formed in
  // 64 bits so that large sides do not overflow.
  if (static_cast<int64_t>(im->nx) * ny != im->nvox) {
    std::fprintf(stderr, "** interleave_cols: nx*ny != nvox (%d,%d,%ld)\n", im->nx, ny,
                 static_cast<long>(im->nvox));
    RETURN(nullptr);
  }
  // The copy supplies a result of the same shape and kind. Its rows are all overwritten below from
  // the untouched source, so no row is read after being replaced.
  MRI_IMAGE *out = mri_copy(im);
  const auto *p = static_cast<const uint8_t *>(mri_data_pointer(im));
  auto *q = (out != nullptr) ? static_cast<uint8_t *>(out->data) : nullptr;
  if (out == nullptr || p == nullptr || q == nullptr) {
    std::fprintf(stderr, "** mri_interleave_columns: failed to copy old image\n");
    mri_free(out);
    RETURN(nullptr);
  }
  const size_t rowbytes = static_cast<size_t>(im->nx) * static_cast<size_t>(im->pixel_size);
  // Takes row i of each block in turn. With ny = 6 and nint = 2, nfirst is 3 and the result holds
  // input rows 0, 3, 1, 4, 2, 5.
  for (int i = 0; i < nfirst; ++i)
    for (int j = 0; j < nint; ++j)
      std::memcpy(q + rowbytes * (static_cast<size_t>(i) * nint + j),
                  p + rowbytes * (static_cast<size_t>(j) * nfirst + i), rowbytes);
  RETURN(out);
}
