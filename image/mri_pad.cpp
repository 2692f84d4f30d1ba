// Padding and cutting 2-D images at their four sides.
#include "image/mri_pad.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "image/mri_copy.h"
#include "runtime/trace.h"

MRI_IMAGE *mri_valpad_2D(int nxbot, int nxtop, int nybot, int nytop, MRI_IMAGE *im, uint8_t fill) {
  ENTRY("mri_valpad_2D");
  if (im == nullptr) RETURN(nullptr);
  if (nxbot == 0 && nxtop == 0 && nybot == 0 && nytop == 0) RETURN(mri_copy(im));

  const int nx = im->nx, ny = im->ny;
  // The 64-bit sums keep large pad amounts from overflowing int before the size checks below see
  // them.
  const int64_t nxnew = static_cast<int64_t>(nx) + nxbot + nxtop;
  const int64_t nynew = static_cast<int64_t>(ny) + nybot + nytop;
  // The kept source columns are ibot to itop-1; a negative amount moves a bound inward, a positive
  // one leaves it at the image edge. With nx=10, nxbot=-2 and nxtop=3, columns 2 to 9 are kept and
  // nxnew is 11.
  const int64_t ibot = std::max<int64_t>(0, -static_cast<int64_t>(nxbot));
  const int64_t itop = std::min<int64_t>(nx, static_cast<int64_t>(nx) + nxtop);
  const int64_t jbot = std::max<int64_t>(0, -static_cast<int64_t>(nybot));
  const int64_t jtop = std::min<int64_t>(ny, static_cast<int64_t>(ny) + nytop);
  if (nxnew < 1 || nynew < 1 || ibot >= itop || jbot >= jtop) {
    std::fprintf(stderr, "*** mri_zeropad: can't cut image down to nothing!\n");
    RETURN(nullptr);
  }
  if (im->kind < MRI_byte || im->kind > MRI_rgb) {
    std::fprintf(stderr, "*** mri_zeropad: unknown input datum=%d\n", im->kind);
    RETURN(nullptr);
  }
  // a result beyond the largest image is refused here rather than ending
  // the run in the image creation
  if (nxnew > MRI_MAX_NVOX || nynew > MRI_MAX_NVOX || nxnew * nynew > MRI_MAX_NVOX) {
    std::fprintf(stderr, "*** mri_zeropad: padded image of %lld x %lld is too large\n",
                 static_cast<long long>(nxnew), static_cast<long long>(nynew));
    RETURN(nullptr);
  }
  const auto *p = static_cast<const uint8_t *>(mri_data_pointer(im));
  if (p == nullptr) RETURN(nullptr);

  MRI_IMAGE *out = mri_new(static_cast<int>(nxnew), static_cast<int>(nynew), im->kind);
  mri_copy_aux(out, im);
  auto *q = static_cast<uint8_t *>(out->data);
  const size_t ps = static_cast<size_t>(mri_kind_bytes(im->kind));
  // The whole result is filled first, so the row copies need to touch only the surviving
  // rectangle.
  std::memset(q, fill, ps * static_cast<size_t>(nxnew * nynew));
  const size_t run = ps * static_cast<size_t>(itop - ibot);
  for (int64_t j = jbot; j < jtop; ++j) {
    // Source pixel (i, j) lands at (i + nxbot, j + nybot). After cutting two columns, ibot=2 gives
    // io=0; after adding two, ibot=0 gives io=2.
    const int64_t jo = j + nybot, io = ibot + nxbot;
    std::memcpy(q + ps * static_cast<size_t>(io + nxnew * jo), p + ps * static_cast<size_t>(ibot + nx * j), run);
  }
  RETURN(out);
}

MRI_IMAGE *mri_pad_zero_2D(int nxbot, int nxtop, int nybot, int nytop, MRI_IMAGE *im) {
  return mri_valpad_2D(nxbot, nxtop, nybot, nytop, im, 0);
}
