// RGB and RGBA images: conversions, channel splits, brightness-preserving
// enhancements and a colour ramp.
#include "image/mri_rgb.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

#include "image/mri_copy.h"
#include "image/mri_internal.h"
#include "image/mri_max.h"
#include "image/mri_sharpen.h"
#include "image/mri_to_float.h"
#include "runtime/messages.h"
#include "runtime/trace.h"

namespace {

// Takes over the seven dimensions but no auxiliary fields, so the converters call mri_copy_aux on
// the result themselves.
MRI_IMAGE *new_like(const MRI_IMAGE *im, int kind) {
  return mri_new_7D_generic(im->nx, im->ny, im->nz, im->nt, im->nu, im->nv, im->nw, kind, 1);
}

// Low 8 bits of an integer.
inline uint8_t low8(int64_t v) { return static_cast<uint8_t>(v & 0xff); }

// Low 8 bits of a float cut toward zero to 32 bits (0 when it does not fit).
inline uint8_t low8_of_float(float v) {
  // The range is tested before the cast because converting an out-of-range float to a 32-bit
  // integer is undefined, and the negated form also catches NaN. The low bits then wrap: 300.7
  // becomes 300 and gives 44, and -1.5 becomes -1 and gives 255.
  if (!(v > -2147483648.0f && v < 2147483648.0f)) return 0;
  return low8(static_cast<int32_t>(v));
}

// Truncation toward zero of a channel value, capped to 0..255.
inline uint8_t cap255(float v) {
  // Written as a negation so that NaN ends up here as well as zero and negative values.
  if (!(v > 0.0f)) return 0;
  if (v >= 255.0f) return 255;
  return static_cast<uint8_t>(v);
}

// Byte from a float channel value: clamped to 0..255, then rounded to
// nearest (ties to even); NaN -> 0.
inline uint8_t round_clamp(float v) {
  if (std::isnan(v) || v < 0.0f) return 0;
  if (v > 255.0f) return 255;
  return static_cast<uint8_t>(std::nearbyintf(v));
}

}  // namespace

// Grey input is copied into all three channels. Short and float values wrap modulo 256 instead of
// saturating, so a short of 256 turns black; a caller that wants saturation has to scale the
// pixels to 0..255 first.
MRI_IMAGE *mri_to_rgb(MRI_IMAGE *im) {
  ENTRY("mri_to_rgb");
  if (im == nullptr) RETURN(nullptr);
  MRI_IMAGE *out = new_like(im, MRI_rgb);
  auto *q = static_cast<uint8_t *>(out->data);
  const void *par = mri_data_pointer(im);
  const int64_t n = im->nvox;
  switch (im->kind) {
    case MRI_byte: case MRI_short: case MRI_float: case MRI_rgb: case MRI_rgba:
      break;
    default:
      ERROR_message("mri_to_rgb: unrecognized image conversion %d", im->kind);
      // The result was allocated before the kind was checked, so this exit has to release it.
      mri_free(out);
      RETURN(nullptr);
  }
  if (par != nullptr) {
    for (int64_t i = 0; i < n; ++i) {
      uint8_t *d = q + 3 * i;
      switch (im->kind) {
        case MRI_byte: d[0] = d[1] = d[2] = static_cast<const uint8_t *>(par)[i]; break;
        case MRI_short: d[0] = d[1] = d[2] = low8(static_cast<const int16_t *>(par)[i]); break;
        case MRI_float: d[0] = d[1] = d[2] = low8_of_float(static_cast<const float *>(par)[i]); break;
        case MRI_rgb: {
          const uint8_t *s = static_cast<const uint8_t *>(par) + 3 * i;
          d[0] = s[0]; d[1] = s[1]; d[2] = s[2];
        } break;
        case MRI_rgba: {
          const uint8_t *s = static_cast<const uint8_t *>(par) + 4 * i;
          // An alpha of 253 or more counts as opaque and copies the colour exactly. Below that the
          // colour is blended onto black, and the added 0.4 lifts values just under an integer
          // before truncation: 200 at alpha 130 gives 101.96 + 0.4, stored as 102.
          float a = s[3] / 255.0f;
          if (a > 0.99f) {
            d[0] = s[0]; d[1] = s[1]; d[2] = s[2];
          } else {
            for (int c = 0; c < 3; ++c) d[c] = cap255(s[c] * a + 0.4f);
          }
        } break;
      }
    }
  }
  mri_copy_aux(out, im);
  RETURN(out);
}

// The red image sets the size, the kind and the auxiliary fields of the result; green and blue
// only supply values.
MRI_IMAGE *mri_3to_rgb(MRI_IMAGE *rim, MRI_IMAGE *gim, MRI_IMAGE *bim) {
  ENTRY("mri_3to_rgb");
  if (rim == nullptr || gim == nullptr || bim == nullptr) RETURN(nullptr);
  // green and blue of another kind than red are refused as well: they would
  // be read as red's kind, past the end of a narrower pixel array
  if ((rim->kind != MRI_float && rim->kind != MRI_byte) || gim->kind != rim->kind ||
      bim->kind != rim->kind) {
    ERROR_message("mri_3to_rgb: unrecognized image conversion %d", rim->kind);
    RETURN(nullptr);
  }
  MRI_IMAGE *out = new_like(rim, MRI_rgb);
  auto *q = static_cast<uint8_t *>(out->data);
  // Channels shorter than the red image leave the rest of their channel 0.
  const void *ch[3] = {mri_data_pointer(rim), mri_data_pointer(gim), mri_data_pointer(bim)};
  // Each count is limited by both the channel's own size and the red size, which keeps the reads
  // inside the channel and the writes inside the result.
  const int64_t cnt[3] = {rim->nvox, gim->nvox < rim->nvox ? gim->nvox : rim->nvox,
                          bim->nvox < rim->nvox ? bim->nvox : rim->nvox};
  for (int c = 0; c < 3; ++c) {
    if (ch[c] == nullptr) continue;
    for (int64_t i = 0; i < cnt[c]; ++i) {
      // Float values are truncated here, while mri_4to_rgba rounds them: 99.9 is stored as 99 by
      // this function and as 100 by that one.
      q[3 * i + c] = (rim->kind == MRI_float) ? cap255(static_cast<const float *>(ch[c])[i])
                                              : static_cast<const uint8_t *>(ch[c])[i];
    }
  }
  mri_copy_aux(out, rim);
  RETURN(out);
}

namespace {

// Pixels are interleaved, so channel c of pixel i is byte nch*i + c; with nch=4 the alpha of pixel
// 2 is byte 11. The caller must pass an nch that matches src_kind, since the two are not checked
// against each other. A source without pixels still gives nch images.
MRI_IMARR *split_channels(MRI_IMAGE *im, int src_kind, int nch, int out_kind) {
  if (im == nullptr || im->kind != src_kind) return nullptr;
  const auto *p = static_cast<const uint8_t *>(mri_data_pointer(im));
  MRI_IMARR *arr = mri_imarr_new();
  for (int c = 0; c < nch; ++c) {
    MRI_IMAGE *ch = new_like(im, out_kind);
    if (p != nullptr) {
      if (out_kind == MRI_float) {
        auto *f = static_cast<float *>(ch->data);
        for (int64_t i = 0; i < im->nvox; ++i) f[i] = p[nch * i + c];
      } else {
        auto *b = static_cast<uint8_t *>(ch->data);
        for (int64_t i = 0; i < im->nvox; ++i) b[i] = p[nch * i + c];
      }
    }
    mri_imarr_add(arr, ch);
  }
  return arr;
}

}  // namespace

MRI_IMARR *mri_rgb_to_3float(MRI_IMAGE *im) {
  ENTRY("mri_rgb_to_3float");
  RETURN(split_channels(im, MRI_rgb, 3, MRI_float));
}

MRI_IMARR *mri_rgb_to_3byte(MRI_IMAGE *im) {
  ENTRY("mri_rgb_to_3byte");
  RETURN(split_channels(im, MRI_rgb, 3, MRI_byte));
}

MRI_IMARR *mri_rgba_to_4float(MRI_IMAGE *im) {
  ENTRY("mri_rgba_to_4float");
  RETURN(split_channels(im, MRI_rgba, 4, MRI_float));
}

MRI_IMARR *mri_rgba_to_4byte(MRI_IMAGE *im) {
  ENTRY("mri_rgba_to_4byte");
  RETURN(split_channels(im, MRI_rgba, 4, MRI_byte));
}

namespace {

// Applies per-pixel factor fac(i) to all three channels of an rgb image
// (black where fac < 0 is signalled), truncating and capping at 255.
template <typename F>
MRI_IMAGE *rescale_rgb(MRI_IMAGE *im, F &&fac) {
  MRI_IMAGE *out = new_like(im, MRI_rgb);
  auto *q = static_cast<uint8_t *>(out->data);
  const auto *p = static_cast<const uint8_t *>(mri_data_pointer(im));
  if (p != nullptr) {
    for (int64_t i = 0; i < im->nvox; ++i) {
      float f;
      // The callback answers through its return value: true means f holds the factor, false skips
      // the pixel, which then keeps the zeros of the new image.
      if (!fac(i, f)) continue;  // black
      // One factor for the three channels keeps their ratios, and so the hue, until a channel
      // reaches the cap: (200, 100, 50) times 1.5 gives (255, 150, 75).
      for (int c = 0; c < 3; ++c) q[3 * i + c] = cap255(p[3 * i + c] * f);
    }
  }
  return out;
}

}  // namespace

// Sharpens a float brightness image B into S and multiplies each rgb pixel by S/B, so that the
// filter changes brightness and not colour balance. mri_sharpen answers null for a null image,
// which is why B is tested only after that call.
MRI_IMAGE *mri_sharpen_rgb(float phi, MRI_IMAGE *im) {
  ENTRY("mri_sharpen_rgb");
  if (im == nullptr) RETURN(nullptr);
  if (im->kind != MRI_rgb) RETURN(mri_sharpen(phi, 0, im));
  MRI_IMAGE *B = mri_to_float(im);
  MRI_IMAGE *S = mri_sharpen(phi, 0, B);
  if (B == nullptr || S == nullptr) {
    mri_free(B);
    mri_free(S);
    RETURN(nullptr);
  }
  const float *b = static_cast<const float *>(mri_data_pointer(B));
  const float *s = static_cast<const float *>(mri_data_pointer(S));
  // mri_sharpen returns just nx by ny values, so an image with further slices has more pixels than
  // S. The test against ns keeps the reads inside S and leaves those later pixels black.
  const int64_t ns = S->nvox;
  MRI_IMAGE *out = rescale_rgb(im, [&](int64_t i, float &f) {
    if (i >= ns || !(b[i] > 0.0f) || !(s[i] > 0.0f)) return false;
    // Both values are positive here, so the division is defined. A brightness of 100 sharpened to
    // 120 gives 1.2, which turns (50, 100, 250) into (60, 120, 255).
    f = s[i] / b[i];
    return true;
  });
  // The lambda reads B and S through raw pointers, so they can be freed only once rescale_rgb has
  // returned.
  mri_free(B);
  mri_free(S);
  mri_copy_aux(out, im);
  RETURN(out);
}

// The complement of a byte v is 255 - v, so a second call restores the image.
void mri_invert_inplace(MRI_IMAGE *im) {
  ENTRY("mri_invert_inplace");
  if (im == nullptr || (im->kind != MRI_byte && im->kind != MRI_rgb)) EXRETURN;
  auto *p = static_cast<uint8_t *>(mri_data_pointer(im));
  if (p == nullptr) EXRETURN;
  // nvox counts pixels, and an rgb pixel holds three bytes.
  const int64_t nb = im->nvox * (im->kind == MRI_rgb ? 3 : 1);
  for (int64_t i = 0; i < nb; ++i) p[i] = static_cast<uint8_t>(~p[i]);
  EXRETURN;
}

// Multiplies each pixel by (b/M) to the power gam - 1, with b its brightness and M the largest
// brightness, so the brightest pixel keeps its colour. With M=200, b=50 and gam=2 the factor is
// 0.25 and a channel of 80 becomes 20.
void mri_gamma_rgb_inplace(MRI_IMAGE *im, float gam) {
  ENTRY("mri_gamma_rgb_inplace");
  if (im == nullptr || !(gam > 0.0f) || im->kind != MRI_rgb) EXRETURN;
  auto *p = static_cast<uint8_t *>(mri_data_pointer(im));
  if (p == nullptr) EXRETURN;
  MRI_IMAGE *B = mri_to_float(im);
  const float M = static_cast<float>(mri_max(B));
  // An image with no positive brightness is left as it is, since 1/M would not be finite.
  if (!(M > 0.0f)) {
    mri_free(B);
    EXRETURN;
  }
  const float inv = 1.0f / M, e = gam - 1.0f;
  const float *b = static_cast<const float *>(B->data);
  for (int64_t i = 0; i < im->nvox; ++i) {
    uint8_t *d = p + 3 * i;
    // Zero brightness is handled apart because a gam below 1 makes the exponent negative and the
    // power infinite.
    if (!(b[i] > 0.0f)) {
      d[0] = d[1] = d[2] = 0;
      continue;
    }
    float fac = std::pow(b[i] * inv, e);
    for (int c = 0; c < 3; ++c) d[c] = round_clamp(std::nearbyintf(d[c] * fac));
  }
  mri_free(B);
  EXRETURN;
}

MRI_IMAGE *mri_rgb_ramp(int nx, int ny, int ncol, const uint8_t *colours) {
  if (colours == nullptr || ncol < 2) return nullptr;
  if (nx < 1) nx = 8;
  // Grants at least two rows to each colour, so the result can be taller than the caller asked
  // for.
  if (ny < 2 * ncol) ny = 2 * ncol;
  MRI_IMAGE *out = mri_new(nx, ny, MRI_rgb);
  auto *q = static_cast<uint8_t *>(out->data);
  // Subtracting slightly more than 1 keeps w below ncol - 1 on the last row, so that colour k + 1
  // still exists. With ncol=3 and ny=6 the last row has w=1.999, k=1 and t=0.999, almost exactly
  // the third colour.
  const float g = ncol - 1.001f, h = static_cast<float>(ny - 1);
  for (int i = 0; i < ny; ++i) {
    float w = (i * g) / h;
    int k = static_cast<int>(w);
    float t = w - k;
    uint8_t rgb[3];
    for (int c = 0; c < 3; ++c)
      rgb[c] = cap255(colours[3 * k + c] * (1.0f - t) + colours[3 * (k + 1) + c] * t);
    for (int x = 0; x < nx; ++x)
      for (int c = 0; c < 3; ++c) q[3 * (static_cast<int64_t>(i) * nx + x) + c] = rgb[c];
  }
  return out;
}

MRI_IMAGE *mri_to_rgba(MRI_IMAGE *im) {
  ENTRY("mri_to_rgba");
  if (im == nullptr) RETURN(nullptr);
  // The kind is checked before anything is allocated, so a refusal has nothing to release.
  switch (im->kind) {
    case MRI_byte: case MRI_short: case MRI_float: case MRI_rgb: case MRI_rgba: break;
    default:
      std::fprintf(stderr, "mri_to_rgb:  unrecognized image conversion %d\n", im->kind);
      RETURN(nullptr);
  }
  MRI_IMAGE *out = new_like(im, MRI_rgba);
  auto *q = static_cast<uint8_t *>(out->data);
  const void *par = mri_data_pointer(im);
  if (par != nullptr) {
    for (int64_t i = 0; i < im->nvox; ++i) {
      uint8_t *d = q + 4 * i;
      // Opaque is the default for each pixel; the rgba case alone overwrites it with the source
      // alpha.
      d[3] = 255;
      switch (im->kind) {
        case MRI_byte: d[0] = d[1] = d[2] = static_cast<const uint8_t *>(par)[i]; break;
        case MRI_short: d[0] = d[1] = d[2] = low8(static_cast<const int16_t *>(par)[i]); break;
        case MRI_float: d[0] = d[1] = d[2] = low8_of_float(static_cast<const float *>(par)[i]); break;
        case MRI_rgb: {
          const uint8_t *s = static_cast<const uint8_t *>(par) + 3 * i;
          d[0] = s[0]; d[1] = s[1]; d[2] = s[2];
        } break;
        case MRI_rgba: {
          const uint8_t *s = static_cast<const uint8_t *>(par) + 4 * i;
          d[0] = s[0]; d[1] = s[1]; d[2] = s[2]; d[3] = s[3];
        } break;
      }
    }
  }
  mri_copy_aux(out, im);
  RETURN(out);
}

MRI_IMAGE *mri_4to_rgba(MRI_IMAGE *rim, MRI_IMAGE *gim, MRI_IMAGE *bim, MRI_IMAGE *aim) {
  ENTRY("mri_4to_rgba");
  if (rim == nullptr || gim == nullptr || bim == nullptr || aim == nullptr) RETURN(nullptr);
  // channels of another kind than red are refused, as in mri_3to_rgb
  if ((rim->kind != MRI_float && rim->kind != MRI_byte) || gim->kind != rim->kind ||
      bim->kind != rim->kind || aim->kind != rim->kind) {
    ERROR_message("mri_3to_rgb: unrecognized image conversion %d", rim->kind);
    RETURN(nullptr);
  }
  MRI_IMAGE *out = new_like(rim, MRI_rgba);
  auto *q = static_cast<uint8_t *>(out->data);
  MRI_IMAGE *chans[4] = {rim, gim, bim, aim};
  for (int c = 0; c < 4; ++c) {
    const void *p = mri_data_pointer(chans[c]);
    if (p == nullptr) continue;
    // As in mri_3to_rgb, a channel shorter than red leaves the rest of its bytes at 0, which for
    // alpha means fully transparent pixels.
    const int64_t n = chans[c]->nvox < rim->nvox ? chans[c]->nvox : rim->nvox;
    for (int64_t i = 0; i < n; ++i)
      q[4 * i + c] = (rim->kind == MRI_float) ? round_clamp(static_cast<const float *>(p)[i])
                                              : static_cast<const uint8_t *>(p)[i];
  }
  mri_copy_aux(out, rim);
  RETURN(out);
}

void memtrack_pause(void) {}
void memtrack_resume(void) {}
