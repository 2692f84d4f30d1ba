/*
 * Turns a fetched image into the grey or colour image that is displayed. ISQ_process_mri first
 * reduces complex data to real values, then takes one of three paths: colour, plain grey scaling,
 * or transforms and filters followed by scaling. Each path hands a new image to finish, which
 * masks, inverts, marks zeros and flips it. On the way the viewer's shown record receives the clip
 * range and, when make_float_copy is set, the float copy; the range label and the automask are
 * replaced too. The plain path takes its ranges from per-image statistics, which ISQ_statify_one
 * also fills for outside callers.
 */
#include "widgets/imseq/image_processing.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "dataset/contrast_inversion.h"
#include "dataset/volume/automask.h"
#include "image/display_edit.h"
#include "image/histogram_square_size.h"
#include "image/mri_copy.h"
#include "image/mri_max.h"
#include "image/mri_nonfinite.h"
#include "image/mri_rgb.h"
#include "image/mri_sharpen.h"
#include "image/mri_to_float.h"
#include "image/mri_to_short.h"
#include "image/quarter_turns.h"
#include "numeric/image_entropy.h"
#include "numeric/image_quantile.h"
#include "runtime/environ.h"
#include "runtime/prefilter.h"
#include "runtime/messages.h"
#include "runtime/trace.h"
#include "widgets/button_box.h"
#include "widgets/widget_helpers.h"

namespace {

void copy_aux_and_label(MRI_IMAGE *dst, const MRI_IMAGE *src) {
  if (dst == nullptr || src == nullptr || dst == src) return;
  mri_copy_aux(dst, src);
}

int grey_levels(const KDX_imseq *seq) {
  return std::max(seq->context != nullptr ? seq->context->image_color_count : 2, 2);
}

int short_bot(const KDX_imseq *seq) { return static_cast<int>(seq->range_low); }
int short_top(const KDX_imseq *seq) {
  const int top = static_cast<int>(seq->range_high);
  // An empty or reversed range falls back to the number of grey levels: 0 and 0 with 128 levels
  // give 0 to 127.
  return top > short_bot(seq) ? top : grey_levels(seq) - 1;
}

// Lower and upper clip factors of the clipped range mode.
void clip_factors(float *b, float *t) {
  const double bb = ORNU_numenv("ORNU_IMAGE_CLIPBOT");
  const double tt = ORNU_numenv("ORNU_IMAGE_CLIPTOP");
  *b = (bb >= 0.0 && bb <= 0.5) ? static_cast<float>(bb) : 0.25f;
  *t = (tt >= 0.6 && tt <= 1.9) ? static_cast<float>(tt) : 1.0f;
}

float finite_or_zero(float v) { return std::isfinite(v) ? v : 0.0f; }

// Declared ahead for process_plain; the definition further down is in the same unnamed namespace.
void statify_entry(KDX_imseq *seq, ISQ_image_stats &st, MRI_IMAGE *im);

// The complex image as the real image that complex_mode chooses.
MRI_IMAGE *complex_to_real(const KDX_imseq *seq, MRI_IMAGE *im) {
  MRI_IMAGE *out = mri_new(im->nx, im->ny, MRI_float);
  copy_aux_and_label(out, im);
  const auto *c = static_cast<const complex *>(mri_data_pointer(im));
  float *f = mri_float_ptr(out);
  const int64_t n = static_cast<int64_t>(im->nx) * im->ny;
  for (int64_t i = 0; i < n; ++i) {
    switch (seq->options.complex_mode) {
      // The phase of a zero value is set to 0 explicitly, because atan2 can return pi when the
      // real part is a negative zero.
      case 2: f[i] = (c[i].r == 0.0f && c[i].i == 0.0f) ? 0.0f : std::atan2(c[i].i, c[i].r); break;
      case 4: f[i] = c[i].r; break;
      case 8: f[i] = c[i].i; break;
      default: f[i] = complex_abs(c[i]); break;
    }
  }
  THD_zero_nonfinite_floats(n, f);
  return out;
}

// Replaces *cur by next, freeing the old one unless it is keep.
void replace(MRI_IMAGE **cur, MRI_IMAGE *next, const MRI_IMAGE *keep) {
  // A null next means that the step failed: the current image stays and processing goes on without
  // that step. The keep image belongs to the caller and must never be freed here.
  if (next == nullptr || next == *cur) return;
  if (*cur != keep) mri_free(*cur);
  *cur = next;
}

void set_float_copy(KDX_imseq *seq, MRI_IMAGE *im) {
  mri_free(seq->shown.float_copy);
  seq->shown.float_copy = mri_to_float(im);
}

void gamma_offset_rgb(KDX_imseq *seq, MRI_IMAGE *im) {
  const double gam = seq->colour_gamma > 0 ? seq->colour_gamma : 1.0;
  const double off = std::clamp(static_cast<double>(seq->colour_shift), -0.9, 0.9);
  // Settings this close to neutral leave the bytes untouched.
  if (std::fabs(1.0 - gam) <= 0.02 && std::fabs(off) <= 0.01) return;
  uint8_t *p = mri_rgb_bytes(im);
  const int64_t n = static_cast<int64_t>(im->nx) * im->ny;
  for (int64_t i = 0; i < n; ++i, p += 3) {
    const double m = std::max({p[0], p[1], p[2]});
    // A black pixel would divide by zero below. It also has to stay black for set_zero_colour_rgb
    // to find it later.
    if (m == 0) continue;
    // The shift is shared out in proportion to the channels. With gamma 1 and a shift of 0.2,
    // (200, 100, 0) gains 51, 25.5 and 0 and becomes (251, 126, 0).
    const double a = off != 0.0 ? off * 255.0 / m : 0.0;
    double c[3];
    for (int k = 0; k < 3; ++k) c[k] = 255.0 * std::pow(p[k] / 255.0, gam) + a * p[k];
    const double big = std::max({c[0], c[1], c[2]});
    // All three channels are scaled down together, which keeps the hue: (302, 151, 0) becomes
    // (255, 128, 0), where clamping alone would shift the colour.
    if (big > 255.0)
      for (double &v : c) v *= 255.0 / big;
    for (int k = 0; k < 3; ++k) p[k] = static_cast<uint8_t>(std::lround(std::clamp(c[k], 0.0, 255.0)));
  }
}

void set_zero_colour_rgb(KDX_imseq *seq, MRI_IMAGE *im) {
  // The colour is an index into the overlay table; 0 or less means that none is chosen.
  const int zc = seq->zero_colour;
  if (zc <= 0 || seq->context == nullptr || seq->context->overlays == nullptr || zc >= seq->context->overlays->count)
    return;
  const DC_overlay_table *t = seq->context->overlays;
  uint8_t *p = mri_rgb_bytes(im);
  const int64_t n = static_cast<int64_t>(im->nx) * im->ny;
  for (int64_t i = 0; i < n; ++i, p += 3)
    if (p[0] == 0 && p[1] == 0 && p[2] == 0) {
      p[0] = t->red[zc];
      p[1] = t->green[zc];
      p[2] = t->blue[zc];
    }
}

// The colour path: transforms, filters, gamma, zero colour.  A new image.
MRI_IMAGE *process_rgb(KDX_imseq *seq, MRI_IMAGE *lim, int flags) {
  MRI_IMAGE *cur = lim;
  if (!(flags & ISQ_SKIP_TRANSFORM0D) && seq->shown.transform0d != nullptr) {
    // The transform writes into the image it is given, so it works on a copy and the caller's
    // image stays as it was.
    replace(&cur, mri_copy(cur), lim);
    mri_rgb_transform_nD(cur, 0, reinterpret_cast<void *>(seq->shown.transform0d));
  }
  if (!(flags & ISQ_SKIP_TRANSFORM2D) && seq->shown.transform2d != nullptr) {
    if (cur == lim) replace(&cur, mri_copy(cur), lim);
    mri_rgb_transform_nD(cur, 2, reinterpret_cast<void *>(seq->shown.transform2d));
  }
  if (seq->options.process_bits & 1) replace(&cur, mri_flatten_rgb(cur), lim);
  if ((seq->options.process_bits & 2) && !(flags & ISQ_SKIP_FILTERS))
    replace(&cur, mri_sharpen_rgb(seq->sharpen_factor, cur), lim);
  // The result must be an image of its own, since the steps below and finish change it in place
  // and the caller still frees lim.
  if (cur == lim) cur = mri_copy(lim);
  if (cur->kind != MRI_rgb) {  // a filter that gave grey back
    MRI_IMAGE *c = mri_to_rgb(cur);
    mri_free(cur);
    cur = c;
  }
  gamma_offset_rgb(seq, cur);
  // Taken before the zero colour is painted, so the graphs see black pixels as zeros and not as
  // the brightness of that colour.
  if (seq->shown.make_float_copy) set_float_copy(seq, cur);
  set_zero_colour_rgb(seq, cur);
  seq->range_label[0] = '\0';
  return cur;
}

void set_label(KDX_imseq *seq, const char *text) {
  std::snprintf(seq->range_label, sizeof seq->range_label, "%s", text);
}

// Clipped mode without a clip level gives way to 2%-to-98% for good.
void give_up_clipped(KDX_imseq *seq) {
  KDX_bbox *box = seq->panel_range_box;
  // With the panel open its range box must follow the option, and the clipped choice is greyed
  // out; otherwise changing the option is enough.
  if (seq->live_state >= 2 && seq->dialog != nullptr && seq->dialog_kind == 0 && box != nullptr) {
    // The box is set first: an insensitive toggle keeps its state.
    seq->options.scaling_range = 2;
    KDX_set_bbox(box, 2);
    if (box->button_count > 2 && box->buttons[2] != nullptr && XtIsSensitive(box->buttons[2])) {
      XtSetSensitive(box->buttons[2], False);
      KDX_expose_widget(box->buttons[2]);
    }
  } else {
    seq->options.scaling_range = 2;
  }
}

// The plain path: the grey scaling of the range mode.  A new short image.
MRI_IMAGE *process_plain(KDX_imseq *seq, int n, MRI_IMAGE *lim) {
  // The copy is taken before the grey scaling, so the graphs read data values and not grey levels.
  if (seq->shown.make_float_copy) set_float_copy(seq, lim);
  const int G = grey_levels(seq);
  // Images numbered past the series don't share its scaling scope and are treated as scope 1.
  const int scope = (seq->status != nullptr && n < seq->status->series_count) ? seq->options.scaling_scope : 1;
  float scale = 1.0f, level = 0.0f, lo = 0.0f, hi = 0.0f;
  // A given display range wins over the range modes, and no image statistics are computed for it.
  if (seq->display_top > seq->display_bottom || scope == 65536) {
    lo = seq->display_bottom;
    hi = seq->display_top;
    level = lo;
    scale = ISQ_range_scale(G, lo, hi);
    if (seq->shown.range_is_global) {
      const char *g = ORNU_globalrange_label();
      std::snprintf(seq->range_label, sizeof seq->range_label, "[%s]", g != nullptr ? g : "");
    } else {
      set_label(seq, "[User]");
    }
  } else {
    // An image number without an entry (none should reach here) gets
    // statistics of its own for this call.
    ISQ_image_stats local{};
    const bool has_entry =
        seq->image_stats != nullptr && seq->status != nullptr && n >= 0 && n < seq->status->image_count;
    ISQ_image_stats &st = has_entry ? seq->image_stats[n] : local;
    if (seq->clip_level <= 0 && seq->options.scaling_range == 4) give_up_clipped(seq);
    // Clearing the flag forces new statistics, as the entry may come from other contents of this
    // image number. It also keeps ISQ_statify_one out of its second stage, which only adds to the
    // group histogram.
    st.computed = 0;
    if (has_entry)
      ISQ_statify_one(seq, n, lim);
    else
      statify_entry(seq, st, lim);
    bool min_to_max = true;
    if (seq->options.scaling_range == 4) {
      float b = 0, t = 0;
      clip_factors(&b, &t);
      // With the default factors a clip level of 1000 gives the range 250 to 1000.
      lo = b * seq->clip_level;
      hi = t * seq->clip_level;
      level = lo;
      scale = ISQ_range_scale(G, lo, hi);
      set_label(seq, "[clipped]");
      seq->shown.clip_used = 1;
      min_to_max = false;
    } else if (seq->options.scaling_range == 2) {
      const double e = ORNU_numenv("ORNU_IMAGE_ENTROPY");
      // Too little entropy makes the percentile range give way to minimum and maximum. A setting
      // of 0 counts as 0.05, and a negative one switches the test off.
      const bool too_uniform = e >= 0 && (e != 0 ? e : 0.05) > st.entropy;
      if (!too_uniform) {
        scale = st.scale_per;
        level = st.level_per;
        lo = st.per02;
        hi = st.per98;
        set_label(seq, "[2%-98%]");
        min_to_max = false;
      }
    }
    if (min_to_max) {
      scale = st.scale_mm;
      level = st.level_mm;
      lo = st.min;
      hi = st.max;
      set_label(seq, "[Min2Max]");
    }
  }
  // Kept so that the display range can be read later, such as for the bar; a range end that is not
  // finite is stored as 0.
  seq->shown.short_scale = scale;
  seq->shown.short_level = level;
  seq->shown.clip_bot = finite_or_zero(lo);
  seq->shown.clip_top = finite_or_zero(hi);
  return mri_to_short_sclip(scale, level, short_bot(seq), short_top(seq), lim);
}

// The processing path: transforms and filters, then the range of the
// processed values.  A new short image, or null.
MRI_IMAGE *process_filtered(KDX_imseq *seq, MRI_IMAGE *lim, int flags) {
  MRI_IMAGE *cur = lim;
  if (!(flags & ISQ_SKIP_TRANSFORM0D) && seq->shown.transform0d != nullptr) {
    replace(&cur, mri_to_float(cur), lim);
    if (cur == lim) cur = mri_copy(lim);  // already float: never change the caller's image
    seq->shown.transform0d(static_cast<int>(cur->nvox), mri_float_ptr(cur));
  }
  if (!(flags & ISQ_SKIP_TRANSFORM2D) && seq->shown.transform2d != nullptr) {
    MRI_IMAGE *f = mri_to_float(cur);
    // The 2D transform also works in place, so an image that mri_to_float hands back unchanged is
    // copied first. Then replace frees the earlier one unless it is the caller's.
    if (f == cur) f = mri_copy(cur);
    replace(&cur, f, lim);
    seq->shown.transform2d(cur->nx, cur->ny, cur->dx, cur->dy, mri_float_ptr(cur));
  }
  if (!(flags & ISQ_SKIP_FILTERS)) {
    const int bits = seq->options.process_bits;
    if (bits & 1) {
      replace(&cur, mri_flatten(cur), lim);
      // The limits are meant for flattened values, so they apply only when the flattening produced
      // a new float image, and only in the 2% to 98% mode.
      if (cur != lim && cur->kind == MRI_float && seq->options.scaling_range == 2 &&
          seq->flatten_top > seq->flatten_bottom) {
        float *f = mri_float_ptr(cur);
        for (int64_t i = 0; i < cur->nvox; ++i) f[i] = std::clamp(f[i], seq->flatten_bottom, seq->flatten_top);
      }
    }
    if (bits & 2) replace(&cur, mri_sharpen(seq->sharpen_factor, 0, cur), lim);
    if (bits & 4) {
      // The edge filter runs on the edited image, after any flattening and sharpening. If it
      // fails, the edited image is kept.
      replace(&cur, mri_edit_image(cur, 0.1f, 1.0f), lim);
      MRI_IMAGE *edges = mri_sobel(0, 2, cur);
      // Said, where the steps are silent: the user asked for edges and would see the image without them.
      if (edges == nullptr) WARNING_message("Edge detection refused: the image is shown without it");
      replace(&cur, edges, lim);
    }
  }
  if (seq->shown.make_float_copy) set_float_copy(seq, cur);
  // The range comes from the values as they are now; statistics of the fetched image would not fit
  // after a transform or filter.
  const float bot = static_cast<float>(mri_min(cur)), top = static_cast<float>(mri_max(cur));
  const int G = grey_levels(seq);
  float lo = bot, hi = top;
  if (seq->options.scaling_range == 2) {
    static int hist[500];
    // The array is static and still holds the counts of the last call, so it is cleared first.
    std::fill(std::begin(hist), std::end(hist), 0);
    mri_histogram(cur, 0, 500, hist, bot, top);
    ISQ_perpoints(bot, top, hist, &lo, &hi);
    set_label(seq, "[2%-98%]");
  } else if (seq->options.scaling_range == 4) {
    float b = 0, t = 0;
    clip_factors(&b, &t);
    lo = b * seq->clip_level;
    hi = t * seq->clip_level;
    set_label(seq, "[clipped]");
    seq->shown.clip_used = 1;
  } else {
    set_label(seq, "[Min2Max]");
  }
  seq->shown.clip_bot = finite_or_zero(lo);
  seq->shown.clip_top = finite_or_zero(hi);
  // The scaling writes a new image, so the working image can go, unless no step replaced the
  // caller's own.
  MRI_IMAGE *out = mri_to_short_sclip(ISQ_range_scale(G, lo, hi), lo, short_bot(seq), short_top(seq), cur);
  if (cur != lim) mri_free(cur);
  return out;
}

// Automask, inversion, zero colour, orientation.
MRI_IMAGE *finish(KDX_imseq *seq, MRI_IMAGE *out, MRI_IMAGE *lim) {
  const int rot = seq->options.rotation, mirror = seq->options.flip_lr;
  uint8_t *mask = nullptr;
  // The mask is computed from the scaled image before inversion and zero colouring, which would
  // change what it sees.
  if (seq->bar_automask_box != nullptr && KDX_val_bbox(seq->bar_automask_box) > 0) mask = mri_automask_image2D(out);
  // The old mask goes even when masking is now off; otherwise ISQ_flipped_overlay would keep
  // applying it.
  mri_free(seq->automask_image);
  seq->automask_image = nullptr;
  const int64_t n = static_cast<int64_t>(out->nx) * out->ny;
  if (mask != nullptr) {
    if (out->kind == MRI_rgb) {
      uint8_t *p = mri_rgb_bytes(out);
      for (int64_t i = 0; i < n; ++i)
        if (!mask[i]) p[3 * i] = p[3 * i + 1] = p[3 * i + 2] = 0;
    } else if (out->kind == MRI_short) {
      int16_t *p = mri_short_ptr(out);
      // A negative short stands for an overlay colour: zero colour 3 is written as -3. Without a
      // zero colour, masked pixels become level 0.
      const int16_t v = static_cast<int16_t>(seq->zero_colour > 0 ? -seq->zero_colour : 0);
      for (int64_t i = 0; i < n; ++i)
        if (!mask[i]) p[i] = v;
    }
    MRI_IMAGE *m = mri_new(out->nx, out->ny, MRI_byte);
    std::memcpy(mri_data_pointer(m), mask, static_cast<size_t>(n));
    std::free(mask);
    // The mask is stored in display orientation, so later users can apply it to flipped images
    // pixel by pixel.
    MRI_IMAGE *fm = mri_flippo(rot, mirror, m);
    if (fm != m) mri_free(m);
    seq->automask_image = fm;
  }
  if (seq->bar_invert_box != nullptr && KDX_val_bbox(seq->bar_invert_box) > 0)
    mri_invertcontrast_inplace(out, 91.1f, nullptr);
  // Zeros are looked up in the source, because scaling moves them: over -50 to 50 with 128 levels
  // a zero lands near 63.8. This has to happen before the flip, while both images share one index,
  // and after the inversion, which would otherwise alter the negative marks.
  if (out->kind == MRI_short && seq->zero_colour > 0 &&
      (lim->kind == MRI_byte || lim->kind == MRI_short || lim->kind == MRI_float)) {
    int16_t *p = mri_short_ptr(out);
    const void *src = mri_data_pointer(lim);
    for (int64_t i = 0; i < n; ++i) {
      bool zero = false;
      switch (lim->kind) {
        case MRI_byte: zero = static_cast<const uint8_t *>(src)[i] == 0; break;
        case MRI_short: zero = static_cast<const int16_t *>(src)[i] == 0; break;
        default: zero = static_cast<const float *>(src)[i] == 0.0f; break;
      }
      if (zero) p[i] = static_cast<int16_t>(-seq->zero_colour);
    }
  }
  copy_aux_and_label(out, lim);
  MRI_IMAGE *flipped = mri_flippo(rot, mirror, out);
  if (flipped != nullptr && flipped != out) {
    mri_free(out);
    out = flipped;
  }
  // The float copy gets the same flip as the image, so a crosshair position in the shown image
  // finds its value there. Clearing the flag ends the request.
  if (seq->shown.make_float_copy && seq->shown.float_copy != nullptr) {
    MRI_IMAGE *fc = mri_flippo(rot, mirror, seq->shown.float_copy);
    if (fc != nullptr && fc != seq->shown.float_copy) {
      mri_free(seq->shown.float_copy);
      seq->shown.float_copy = fc;
    }
    copy_aux_and_label(seq->shown.float_copy, out);
    seq->shown.make_float_copy = 0;
  }
  return out;
}

}  // namespace

// The 0.49 puts the top of the range just past the last level: 128 levels over 0 to 100 give
// 1.2751, so 100 lands at 127.51. An empty or reversed range gives 1 and avoids a division by
// zero.
float ISQ_range_scale(int grey_levels, float lo, float hi) {
  return hi > lo ? (static_cast<float>(grey_levels) - 0.49f) / (hi - lo) : 1.0f;
}

void ISQ_perpoints(float bottom, float top, const int hist[500], float *per02, float *per98) {
  int c[500];
  int sum = 0;
  // c holds running totals, so c[i] counts the values in bins 0 to i.
  for (int i = 0; i < 500; ++i) c[i] = sum += hist[i];
  const int total = c[499];
  const int n2 = static_cast<int>(0.02 * total), n98 = static_cast<int>(0.98 * total);
  const float w = (top - bottom) / 500.0f;
  auto point = [&](int from, int target, int *at) {
    // Finds the first bin whose running total reaches the target and interpolates inside it. With
    // bins 1 wide from 0, a target of 20 and totals of 15 and 25 at bins 9 and 10, the point is 10
    // + 5/10 = 10.5.
    int i = from;
    while (i < 500 && c[i] < target) ++i;
    if (i >= 500) i = 499;
    *at = i;
    const float p = i > 0 ? static_cast<float>(c[i - 1]) : 0.0f;
    // A bin that adds nothing would make d - p zero. For an empty histogram d becomes 1, and both
    // points fall on bottom.
    const float d = c[i] > p ? static_cast<float>(c[i]) : 1.01f * p + 1.0f;
    return bottom + w * (static_cast<float>(i) + (static_cast<float>(target) - p) / (d - p));
  };
  int i = 0, j = 0;
  float lo = point(0, n2, &i);
  if (lo < bottom) lo = bottom;
  // The upper search starts at the bin of the lower point, as its target is never smaller.
  float hi = point(i, n98, &j);
  if (hi > top) hi = top;
  *per02 = lo;
  *per98 = hi;
}

void ISQ_statify_one(KDX_imseq *seq, int n, MRI_IMAGE *im) {
  if (seq == nullptr || im == nullptr || seq->status == nullptr || seq->image_stats == nullptr || n < 0 ||
      n >= seq->status->image_count || seq->live_state <= 0 || im->kind == MRI_rgb)
    return;
  ISQ_image_stats &st = seq->image_stats[n];
  if (!st.computed) {
    // The work is done in two stages: a first call fills the image's own statistics, and a later
    // one adds the image to the group histogram, once. The group minimum and maximum must be known
    // by then.
    statify_entry(seq, st, im);
  } else if (n < seq->status->series_count && !st.histogram_computed) {
    mri_histogram(im, 0, 500, seq->shown.group_histogram, seq->shown.group_min, seq->shown.group_max);
    st.histogram_computed = 1;
  }
}

namespace {
void statify_entry(KDX_imseq *seq, ISQ_image_stats &st, MRI_IMAGE *im) {
  {
    // Bounds that are not finite become 0, so that the histogram and the scales below are built on
    // usable numbers.
    st.min = finite_or_zero(static_cast<float>(mri_min(im)));
    st.max = finite_or_zero(static_cast<float>(mri_max(im)));
    const int G = grey_levels(seq);
    st.level_mm = st.min;
    st.scale_mm = ISQ_range_scale(G, st.min, st.max);
    static int hist[500];
    std::fill(std::begin(hist), std::end(hist), 0);
    mri_histogram(im, 0, 500, hist, st.min, st.max);
    ISQ_perpoints(st.min, st.max, hist, &st.per02, &st.per98);
    st.level_per = st.per02;
    st.scale_per = ISQ_range_scale(G, st.per02, st.per98);
    // The 16-bit entropy is halved to put it on the scale of the 8-bit one, so one threshold in
    // process_plain serves both.
    st.entropy = static_cast<float>((im->kind == MRI_short || im->kind == MRI_float) ? 0.5 * mri_entropy16(im)
                                                                                     : mri_entropy8(im));
    st.computed = 1;
  }
}
}  // namespace

// Applies a grey transform to a colour image: the transform runs on the brightness, then each
// pixel's channels are multiplied by the ratio of new to old brightness, which keeps the hue.
void mri_rgb_transform_nD(MRI_IMAGE *im, int ndim, void *func) {
  if (im == nullptr || func == nullptr || (im->kind != MRI_rgb && im->kind != MRI_rgba) || (ndim != 0 && ndim != 2))
    return;
  MRI_IMAGE *f = mri_to_float(im);
  if (f == nullptr) return;
  const float M = static_cast<float>(mri_max(f));
  // An image without any brightness has no ratio to work from and is left as it is.
  if (M == 0.0f) {
    mri_free(f);
    return;
  }
  // The transform overwrites its input, and the old brightness is still needed for the ratio.
  MRI_IMAGE *g = mri_copy(f);
  if (ndim == 2)
    reinterpret_cast<ISQ_transform2d>(func)(g->nx, g->ny, g->dx, g->dy, mri_float_ptr(g));
  else
    reinterpret_cast<ISQ_transform0d>(func)(static_cast<int>(g->nvox), mri_float_ptr(g));
  const float M2 = static_cast<float>(mri_max(g));
  if (M2 != 0.0f) {
    const float *o = mri_float_ptr(f), *nw = mri_float_ptr(g);
    const int step = im->kind == MRI_rgb ? 3 : 4;
    auto *p = static_cast<uint8_t *>(mri_data_pointer(im));
    // Keeps the peak brightness where it was. With a square root and a peak of 200, M2 is 14.14
    // and so is fac; brightness 50 becomes 7.07, giving a factor of 14.14 * 7.07 / 50 = 2, while
    // the peak gets 1.
    const float fac = M / M2;
    for (int64_t i = 0; i < im->nvox; ++i, p += step) {
      // Zero or negative brightness turns black, which also avoids dividing by zero. A fourth
      // byte, if there is one, is not touched.
      if (o[i] <= 0.0f || nw[i] <= 0.0f) {
        p[0] = p[1] = p[2] = 0;
        continue;
      }
      const float s = fac * nw[i] / o[i];
      for (int k = 0; k < 3; ++k)
        p[k] = static_cast<uint8_t>(std::min(static_cast<float>(static_cast<int>(s * p[k])), 255.0f));
    }
  }
  mri_free(g);
  mri_free(f);
}

MRI_IMAGE *ISQ_process_mri(int n, KDX_imseq *seq, MRI_IMAGE *im, int flags) {
  if (seq == nullptr) return nullptr;
  // Reset before the checks, so a call that yields no image leaves no old range behind.
  seq->shown.clip_bot = seq->shown.clip_top = 0;
  if (im == nullptr || seq->live_state <= 0) return nullptr;
  MRI_IMAGE *lim = im;
  if (im->kind == MRI_complex) {
    if (DBG_trace) {
      char note[48];
      std::snprintf(note, sizeof note, "complex to real code = %d", seq->options.complex_mode);
      STATUS(note);
    }
    lim = complex_to_real(seq, im);
  }
  MRI_IMAGE *out = nullptr;
  const bool transforms = seq->shown.transform0d != nullptr || seq->shown.transform2d != nullptr;
  // When the caller skips both transforms, their being set does not matter, and the plain path can
  // still be taken if no filter bit is on.
  const bool skip_both = (flags & 3) == 3;
  if (lim->kind == MRI_rgb)
    out = process_rgb(seq, lim, flags);
  else if (!(transforms && !skip_both) && seq->options.process_bits == 0)
    out = process_plain(seq, n, lim);
  else
    out = process_filtered(seq, lim, flags);
  if (out != nullptr) out = finish(seq, out, lim);
  // lim is a temporary only for complex input. It has to live until finish has read its zeros and
  // header values.
  if (lim != im) mri_free(lim);
  return out;
}
