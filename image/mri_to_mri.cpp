// Conversion to a datum kind held in a variable.
#include "image/mri_to_mri.h"

#include <cmath>
#include <cstdio>

#include "image/mri_complex.h"
#include "image/mri_copy.h"
#include "image/mri_fvect.h"
#include "image/mri_max.h"
#include "image/mri_rgb.h"
#include "image/mri_to_byte.h"
#include "image/mri_to_float.h"
#include "image/mri_to_short.h"
#include "runtime/trace.h"

namespace {

// Picks the converter for a target kind known only at run time and returns the new image. The
// plain form looks at the value range for byte and short targets, to choose between keeping the
// values and rescaling them; the other form passes on the caller's scale. Both print this message
// for a target they do not handle.
void unsupported() { std::fprintf(stderr, "\nUnsupported mri_to_mri conversion!\a\n"); }

}  // namespace

MRI_IMAGE *mri_to_mri(int kind, MRI_IMAGE *im) {
  ENTRY("mri_to_mri");
  if (im == nullptr) RETURN(nullptr);
  if (kind == im->kind) RETURN(mri_copy(im));
  if (im->kind == MRI_fvect) {
    MRI_IMAGE *t = mri_fvect_to_subimage(im, 0);
    // For a float target the component image is itself the result. Otherwise it is a temporary
    // source, freed after the recursive call.
    if (kind == MRI_float || t == nullptr) RETURN(t);
    MRI_IMAGE *out = mri_to_mri(kind, t);
    mri_free(t);
    RETURN(out);
  }
  switch (kind) {
    case MRI_byte: {
      float lo = static_cast<float>(mri_min(im)), hi = static_cast<float>(mri_max(im));
      // Values that fit a byte keep their size; otherwise the whole range is stretched, for
      // example -10..500 onto 0..255.
      if (lo >= 0.0f && hi < 256.0f) RETURN(mri_to_byte_scl(1.0, 0.0, im));
      RETURN(mri_to_byte_scl(0.0, 255.0, im));
    }
    case MRI_short: {
      double m = mri_maxabs(im);
      // Magnitudes up to 32767 are kept. For 0..100000 the scale is 10000.99 / 100000, which
      // brings the maximum to 10000.
      if (m <= 32767.0) RETURN(mri_to_short(1.0, im));
      RETURN(mri_to_short_scl(0.0, 10000.0, im));
    }
    case MRI_float: RETURN(mri_to_float(im));
    case MRI_complex: RETURN(mri_to_complex(im));
    case MRI_rgb: RETURN(mri_to_rgb(im));
    case MRI_rgba: RETURN(mri_to_rgba(im));
    default:
      unsupported();
      RETURN(nullptr);
  }
}

MRI_IMAGE *mri_to_mri_scl(int kind, double scl, MRI_IMAGE *im) {
  ENTRY("mri_to_mri_scl");
  if (im == nullptr) RETURN(nullptr);
  switch (kind) {
    case MRI_byte: RETURN(mri_to_byte_scl(scl, 0.0, im));
    case MRI_short: RETURN(mri_to_short(scl, im));
    case MRI_float: RETURN(mri_scale_to_float(static_cast<float>(scl), im));
    case MRI_complex: {
      MRI_IMAGE *out = mri_to_complex(im);
      if (out == nullptr) RETURN(nullptr);
      auto *c = static_cast<complex *>(mri_data_pointer(out));
      if (c != nullptr)
        for (int64_t i = 0; i < out->nvox; ++i) {
          // The new image is scaled in place. A scl of 0 is applied literally here, while the
          // other targets' converters give it a special meaning.
          c[i].r = static_cast<float>(c[i].r * scl);
          c[i].i = static_cast<float>(c[i].i * scl);
        }
      RETURN(out);
    }
    default:
      unsupported();
      RETURN(nullptr);
  }
}
