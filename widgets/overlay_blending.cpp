/*
 * Turns display images into colours and merges a colour overlay into an underlay pixel by pixel.
 * Both blends bring a short overlay into colour with ISQ_short_to_rgb first, and an overlay pixel
 * whose three colour bytes are 0 leaves the underlay as it was. ISQ_overlay hands rgba underlays
 * on to ISQ_overlay_rgba, which also works out a new alpha. Images are matched by pixel count, not
 * by shape.
 */
#include "widgets/overlay_blending.h"

#include <strings.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "image/mri_copy.h"
#include "image/mri_rgb.h"
#include "runtime/messages.h"

namespace {

// Reads the environment at every call, so tracing can be switched while the program runs; "yes"
// and "Y1" both turn it on.
bool tracing() {
  const char *t = std::getenv("ORNU_TESK_TRAVESTY");
  return t != nullptr && (t[0] == 'Y' || t[0] == 'y');
}

// Palette and overlay colours of short values; values beyond the ramp or
// the overlay table are clamped to their last entry.
void palette_rgb(const KDX_DC *dc, int v, uint8_t *p) {
  // Just the upper end is limited, 300 becoming 255, so callers must not pass a negative v.
  const int i = std::min(v, 255);
  p[0] = dc->image_red[i];
  p[1] = dc->image_green[i];
  p[2] = dc->image_blue[i];
}

void overlay_rgb(const KDX_DC *dc, int k, uint8_t *p) {
  const DC_overlay_table *t = dc->overlays;
  if (t == nullptr || t->count == 0) {
    p[0] = p[1] = p[2] = 0;
    return;
  }
  // Needs a non-empty table, hence the test above: with 12 entries colour 40 becomes 11, while a
  // count of 0 would give index -1.
  k = std::min(k, t->count - 1);
  p[0] = t->red[k];
  p[1] = t->green[k];
  p[2] = t->blue[k];
}

// One non-zero component is enough: (0,0,1) covers the underlay, (0,0,0) does not.
bool covered(const uint8_t *o) { return o[0] != 0 || o[1] != 0 || o[2] != 0; }

}  // namespace

MRI_IMAGE *ISQ_short_to_rgb(KDX_DC *dc, int all_overlay, MRI_IMAGE *im) {
  if (dc == nullptr || im == nullptr || im->kind != MRI_short) return nullptr;
  MRI_IMAGE *out = mri_new_7D_generic(im->nx, im->ny, im->nz, im->nt, im->nu, im->nv, im->nw, MRI_rgb, 1);
  const int16_t *s = mri_short_ptr(im);
  uint8_t *p = mri_rgb_bytes(out);
  for (int64_t i = 0; i < im->nvox; ++i, p += 3) {
    const int v = s[i];
    // Here 0 and negative values mean no overlay. They come out black, which covered() later reads
    // as nothing to draw.
    if (all_overlay) {
      if (v >= 1)
        overlay_rgb(dc, v, p);
      else
        p[0] = p[1] = p[2] = 0;
    } else if (v >= 0) {
      palette_rgb(dc, v, p);
    } else {
      // -3 selects overlay colour 3. Since 0 belongs to the palette, overlay colour 0 cannot be
      // written in this form.
      overlay_rgb(dc, -v, p);
    }
  }
  return out;
}

MRI_IMAGE *ISQ_overlay(KDX_DC *dc, MRI_IMAGE *ul, MRI_IMAGE *ov, float opacity) {
  // Written as a negated comparison so that a NaN opacity is refused along with 0 and below.
  if (dc == nullptr || ul == nullptr || ov == nullptr || !(opacity > 0.0f) || ul->nvox != ov->nvox) return nullptr;
  const float a = std::min(opacity, 1.0f);
  const bool opaque = a > 0.99f;
  MRI_IMAGE *T = nullptr;
  switch (ul->kind) {
    case MRI_rgba: return ISQ_overlay_rgba(dc, ul, ov, a);
    case MRI_rgb: T = mri_copy(ul); break;
    case MRI_short:
      // Two short images at full opacity need no colours: the result stays short and holds overlay
      // 5 over grey 120 as -5, which ISQ_short_to_rgb decodes later.
      if (opaque && ov->kind == MRI_short) {
        MRI_IMAGE *out = mri_copy(ul);
        int16_t *o = mri_short_ptr(out);
        const int16_t *v = mri_short_ptr(ov);
        for (int64_t i = 0; i < ul->nvox; ++i)
          if (v[i] > 0) o[i] = static_cast<int16_t>(-v[i]);
        return out;
      }
      T = ISQ_short_to_rgb(dc, 0, ul);
      break;
    default: return nullptr;
  }
  MRI_IMAGE *O = nullptr;
  // Tells a converted overlay, freed at the end, from an rgb overlay that still belongs to the
  // caller.
  bool own_O = false;
  switch (ov->kind) {
    case MRI_short:
      O = ISQ_short_to_rgb(dc, 1, ov);
      own_O = true;
      break;
    case MRI_rgb: O = ov; break;
    case MRI_rgba: {
      uint8_t *t = mri_rgb_bytes(T);
      const uint8_t *o = static_cast<const uint8_t *>(mri_data_pointer(ov));
      for (int64_t i = 0; i < ul->nvox; ++i, t += 3, o += 4) {
        if (o[3] == 0 || !covered(o)) continue;
        // Pixel alpha and overall opacity multiply: alpha 128 at opacity 0.5 gives f = 0.251, so
        // overlay 200 over underlay 100 becomes 125.
        const float f = o[3] * a / 255.0f;
        for (int c = 0; c < 3; ++c) t[c] = static_cast<uint8_t>(static_cast<int>(o[c] * f + t[c] * (1.0f - f)));
      }
      return T;
    }
    // T already exists at this point and would leak without the free.
    default: mri_free(T); return nullptr;
  }
  uint8_t *t = mri_rgb_bytes(T);
  const uint8_t *o = mri_rgb_bytes(O);
  const int64_t n = ul->nvox;
  if (opaque) {
    for (int64_t i = 0; i < n; ++i)
      if (covered(o + 3 * i)) std::memcpy(t + 3 * i, o + 3 * i, 3);
  } else if (std::getenv("ORNU_MIX_BY_BRIGHT") == nullptr) {
    // Plain mix, cut to an integer: overlay 200 over underlay 100 at opacity 0.25 gives 50 + 75 =
    // 125.
    for (int64_t i = 0; i < n; ++i) {
      if (!covered(o + 3 * i)) continue;
      for (int c = 0; c < 3; ++c)
        t[3 * i + c] = static_cast<uint8_t>(static_cast<int>(o[3 * i + c] * a + t[3 * i + c] * (1.0f - a)));
    }
  } else {
    // This mix keeps the overlay's hue and lets the underlay show as brightness. A first pass
    // finds the range of r+g+b under the overlay, a second scales the overlay colour by where the
    // pixel lies in that range.
    std::vector<float> br(static_cast<size_t>(n), 0.0f);
    float bot = 0.0f, top = 0.0f;
    bool any = false;
    for (int64_t i = 0; i < n; ++i) {
      if (!covered(o + 3 * i)) continue;
      br[i] = static_cast<float>(t[3 * i] + t[3 * i + 1] + t[3 * i + 2]);
      if (!any || br[i] < bot) bot = br[i];
      if (!any || br[i] > top) top = br[i];
      any = true;
    }
    // Every covered pixel equally bright: they all take the middle factor 1.
    const float a2 = a * a;
    // Factors run from a2 at the darkest covered pixel to 2 - a2 at the brightest. With a = 0.5
    // and sums from 100 to 400, s is 0.005, and a sum of 250 gets 150 * 0.005 + 0.25 = 1.
    const float s = top > bot ? (2.0f - 2.0f * a2) / (top - bot) : 0.0f;
    for (int64_t i = 0; i < n; ++i) {
      if (br[i] == 0.0f) continue;
      const float b = top > bot ? (br[i] - bot) * s + a2 : 1.0f;
      for (int c = 0; c < 3; ++c)
        t[3 * i + c] = static_cast<uint8_t>(std::min(255, static_cast<int>(o[3 * i + c] * b)));
    }
  }
  if (own_O) mri_free(O);
  return T;
}

MRI_IMAGE *ISQ_overlay_rgba(KDX_DC *dc, MRI_IMAGE *ul, MRI_IMAGE *ov, float opacity) {
  const bool trace = tracing();
  if (trace) ININFO_message(" - underlay = RGBA");
  if (dc == nullptr || ul == nullptr || ov == nullptr || !(opacity > 0.0f) || ul->nvox != ov->nvox) return nullptr;
  // Blending happens in this copy; from here on a failing return has to free it.
  MRI_IMAGE *R = mri_copy(ul);
  MRI_IMAGE *rgba = nullptr;
  bool own = true;
  if (ov->kind == MRI_short) {
    if (trace) ININFO_message(" - overlay = SHORT to RGBA");
    MRI_IMAGE *rgb = ISQ_short_to_rgb(dc, 1, ov);
    rgba = mri_to_rgba(rgb);
    mri_free(rgb);
  } else if (ov->kind == MRI_rgb) {
    if (trace) ININFO_message(" - overlay = RGB to RGBA");
    rgba = mri_to_rgba(ov);
  } else if (ov->kind == MRI_rgba) {
    if (trace) ININFO_message(" - overlay = RGBA");
    rgba = ov;
    own = false;
  } else {
    if (trace) ININFO_message(" - overlay = ILLEGAL type");
    mri_free(R);
    return nullptr;
  }
  if (trace) ININFO_message(" - begin alpha blending");
  // Limited again because this function can be called directly, not just through ISQ_overlay.
  const float a = std::min(opacity, 1.0f);
  uint8_t *r = static_cast<uint8_t *>(mri_data_pointer(R));
  const uint8_t *o = static_cast<const uint8_t *>(mri_data_pointer(rgba));
  int n1 = 0, n2 = 0, n3 = 0;
  auto clamp = [](int v) { return static_cast<uint8_t>(std::clamp(v, 0, 255)); };
  for (int64_t i = 0; i < ul->nvox; ++i, r += 4, o += 4) {
    if (o[3] == 0 || !covered(o)) continue;
    const float f = o[3] * a / 255.0f;
    const int U = r[3];
    // Nearly full cover replaces the pixel and makes it opaque, whatever the underlay alpha was.
    if (f > 0.99f) {
      r[0] = o[0], r[1] = o[1], r[2] = o[2], r[3] = 255;
      ++n1;
    } else if (U < 253) {
      // A is the combined alpha and w the overlay's share of the colour. Over a fully transparent
      // underlay (U = 0) with f = 0.5, A is 0.5 and w is 1, so the hidden underlay colour adds
      // nothing and the new alpha is 127.
      const float A = (1.0f - f) * (U / 255.0f) + f, w = f / A;
      for (int c = 0; c < 3; ++c) r[c] = clamp(static_cast<int>(o[c] * w + r[c] * (1.0f - w) + 0.4f));
      r[3] = clamp(static_cast<int>(A * 255.0f + 0.4f));
      ++n3;
    } else {
      // An underlay alpha of 253 or more is taken as opaque: A would be about 1 and w about f, so
      // the division is saved.
      for (int c = 0; c < 3; ++c) r[c] = clamp(static_cast<int>(o[c] * f + r[c] * (1.0f - f) + 0.4f));
      r[3] = 255;
      ++n2;
    }
  }
  if (own) mri_free(rgba);
  if (trace) ININFO_message(" - images merged: n1=%d n2=%d n3=%d npix=%d", n1, n2, n3, static_cast<int>(ul->nvox));
  return R;
}

// For rgba the pixel must be fully opaque as well as not black: alpha 254 gives 0, although the
// blends would draw that pixel.
MRI_IMAGE *ISQ_binarize_overlay(MRI_IMAGE *ov) {
  if (ov == nullptr || (ov->kind != MRI_short && ov->kind != MRI_rgb && ov->kind != MRI_rgba)) return nullptr;
  MRI_IMAGE *m = mri_new_7D_generic(ov->nx, ov->ny, ov->nz, ov->nt, ov->nu, ov->nv, ov->nw, MRI_byte, 1);
  uint8_t *b = mri_byte_ptr(m);
  const uint8_t *p = static_cast<const uint8_t *>(mri_data_pointer(ov));
  for (int64_t i = 0; i < ov->nvox; ++i) {
    if (ov->kind == MRI_short)
      b[i] = mri_short_ptr(ov)[i] > 0;
    else if (ov->kind == MRI_rgb)
      b[i] = covered(p + 3 * i);
    else
      b[i] = p[4 * i + 3] == 255 && covered(p + 4 * i);
  }
  return m;
}

void ISQ_apply_automask(MRI_IMAGE *mask, MRI_IMAGE *im) {
  if (mask == nullptr || im == nullptr || mask->kind != MRI_byte || mask->nvox != im->nvox) return;
  int size;
  // Kinds outside this list leave the image untouched; for those listed, all-zero bytes mean the
  // value 0, and in rgba the alpha is cleared too.
  switch (im->kind) {
    case MRI_byte:
    case MRI_short:
    case MRI_float:
    case MRI_complex:
    case MRI_rgb:
    case MRI_rgba: size = im->pixel_size; break;
    default: return;
  }
  const uint8_t *m = mri_byte_ptr(mask);
  uint8_t *p = static_cast<uint8_t *>(mri_data_pointer(im));
  for (int64_t i = 0; i < im->nvox; ++i)
    if (m[i] == 0) std::memset(p + i * size, 0, static_cast<size_t>(size));
}
