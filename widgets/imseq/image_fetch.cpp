/*
 * Fetches images through the viewer's getter and turns the current one into an X image. A fetched
 * image is cut to the crop window and, except for the overlay, projected over its neighbours;
 * ISQ_getchecked blends an underlay and an overlay into one. ISQ_make_image caches the processed
 * image and the overlay in the viewer and refetches them when they were dropped or an option that
 * shapes them changed. ISQ_finish_ximage then works from those caches. Functions that return a
 * replacement image free the one they replace, so a caller holds a single image at each step.
 */
#include "widgets/imseq/image_fetch.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "image/image_mixes.h"
#include "image/mri_cut.h"
#include "image/mri_nonfinite.h"
#include "image/mri_rgb.h"
#include "image/mri_to_float.h"
#include "image/mri_to_mri.h"
#include "image/quarter_turns.h"
#include "plot/memplot.h"
#include "widgets/button_box.h"
#include "widgets/imseq/image_processing.h"
#include "widgets/imseq/montage.h"
#include "widgets/imseq/overlay_label.h"
#include "widgets/imseq/painting.h"
#include "widgets/overlay_blending.h"
#include "widgets/widget_helpers.h"
#include "widgets/x_images.h"

namespace {

MRI_IMAGE *ask(KDX_imseq *seq, int n, int request) {
  if (seq->getter == nullptr) return nullptr;
  return static_cast<MRI_IMAGE *>(seq->getter(n, request, seq->getter_data));
}

void turn_crop_off(KDX_imseq *seq) {
  seq->crop_active = 0;
  // Negative limits mean "not set yet": the next image that ISQ_apply_crop cuts supplies the size.
  seq->crop_limit_width = seq->crop_limit_height = -1;
  // Inverting works as a toggle, so the button is turned back only while it is marked as armed.
  if (seq->crop_armed) {
    if (seq->crop_button != nullptr) KDX_invert_widget(seq->crop_button);
    seq->crop_armed = 0;
  }
}

// The slab projection of image n around im (which this routine frees when
// it returns a projection); crop applies the crop window to neighbours.
MRI_IMAGE *project(KDX_imseq *seq, int n, int request, MRI_IMAGE *im, bool check_crop) {
  const int ns = seq->status != nullptr ? seq->status->series_count : 0;
  ISQ_display_state &st = seq->shown;
  if (st.slab_half <= 0 || st.slab_func == nullptr || ns == -1 || ns == 0 || ns == 1 || st.slab_func_index == 0 ||
      im->kind == MRI_complex || im->kind == MRI_rgb)
    return im;
  // At most half the series is taken on each side: a half-width of 5 in a series of 7 becomes 3,
  // which makes a slab of 7 images.
  const int h = std::min(st.slab_half, ns / 2);
  if (h <= 0) return im;
  std::vector<MRI_IMAGE *> slab;
  for (int j = -h; j <= h; ++j) {
    if (j == 0) {
      slab.push_back(mri_to_float(im));
      continue;
    }
    // Numbers past the ends repeat the end image. For n = 0 and h = 2 the slab is made of images
    // 0, 0, 0, 1 and 2.
    MRI_IMAGE *q = ask(seq, std::clamp(n + j, 0, ns - 1), request);
    if (q != nullptr && seq->crop_active) {
      // With check_crop the neighbour goes through ISQ_apply_crop, which may turn cropping off for
      // the whole viewer; without it the window is cut as it stands.
      MRI_IMAGE *c =
          check_crop ? ISQ_apply_crop(q, seq) : mri_cut_2D(q, seq->crop_x1, seq->crop_x2, seq->crop_y1, seq->crop_y2);
      if (c != nullptr) {
        mri_free(q);
        q = c;
      }
    }
    MRI_IMAGE *f = nullptr;
    // The projection reads all slab images with one index, so a neighbour that is absent or of
    // another size is replaced by the centre image.
    if (q != nullptr && q->nx == im->nx && q->ny == im->ny) f = mri_to_float(q);
    mri_free(q);
    slab.push_back(f != nullptr ? f : mri_to_float(im));
  }
  MRI_IMAGE *out = mri_new(im->nx, im->ny, MRI_float);
  mri_copy_aux(out, im);
  // The kind is saved because im is freed before the result is converted back to it.
  const int kind = im->kind;
  mri_free(im);
  const int m = 2 * h + 1;
  std::vector<float> v(static_cast<size_t>(m));
  float *o = mri_float_ptr(out);
  for (int64_t i = 0; i < out->nvox; ++i) {
    for (int k = 0; k < m; ++k) v[static_cast<size_t>(k)] = mri_float_ptr(slab[static_cast<size_t>(k)])[i];
    o[i] = st.slab_func(m, v.data());
  }
  for (MRI_IMAGE *s : slab) mri_free(s);
  if (kind != MRI_float) {
    MRI_IMAGE *back = mri_to_mri(kind, out);
    // If the conversion fails, the float projection is returned instead.
    if (back != nullptr) {
      mri_free(out);
      out = back;
    }
  }
  return out;
}

void clear_nonfinite(MRI_IMAGE *im) {
  if (im->kind == MRI_float) THD_zero_nonfinite_floats(im->nvox, mri_float_ptr(im));
  if (im->kind == MRI_complex) THD_zero_nonfinite_complex(im->nvox, static_cast<complex *>(mri_data_pointer(im)));
}

}  // namespace

void ISQ_drop_ximages(KDX_imseq *seq) {
  // Both pointers may name the same X image, so the sized one is killed only when it differs;
  // otherwise it would be freed twice.
  if (seq->sized_ximage != seq->given_ximage) KDX_kill_XImage(seq->sized_ximage);
  KDX_kill_XImage(seq->given_ximage);
  seq->sized_ximage = seq->given_ximage = nullptr;
  memplot_delete(seq->shown.plot);
  seq->shown.plot = nullptr;
}

MRI_IMAGE *ISQ_apply_crop(MRI_IMAGE *im, KDX_imseq *seq) {
  if (im == nullptr || seq == nullptr || !seq->crop_active) return nullptr;
  // The first image after cropping is set up fixes the size that the window belongs to. If that
  // was 256 x 256, a later 128 x 128 image turns cropping off.
  if (seq->crop_limit_width < 0 || seq->crop_limit_height < 0) {
    seq->crop_limit_width = im->nx;
    seq->crop_limit_height = im->ny;
  }
  if (im->nx != seq->crop_limit_width || im->ny != seq->crop_limit_height) {
    turn_crop_off(seq);
    return nullptr;
  }
  if (seq->crop_x2 > im->nx - 1) seq->crop_x2 = im->nx - 1;
  if (seq->crop_y2 > im->ny - 1) seq->crop_y2 = im->ny - 1;
  return mri_cut_2D(im, seq->crop_x1, seq->crop_x2, seq->crop_y1, seq->crop_y2);
}

MRI_IMAGE *ISQ_getimage(int n, KDX_imseq *seq) {
  if (seq == nullptr) return nullptr;
  MRI_IMAGE *im = ask(seq, n, ISQ_GET_IMAGE);
  if (im == nullptr) return nullptr;
  // Done before the cut and the projection, so that the slab function gets no NaN or infinity from
  // this image.
  clear_nonfinite(im);
  MRI_IMAGE *c = ISQ_apply_crop(im, seq);
  if (c != nullptr) {
    mri_free(im);
    im = c;
  }
  return project(seq, n, ISQ_GET_IMAGE, im, false);
}

MRI_IMAGE *ISQ_get_improj(int n, KDX_imseq *seq, int request) {
  if (seq == nullptr) return nullptr;
  MRI_IMAGE *im = ask(seq, n, request);
  if (im == nullptr) return nullptr;
  MRI_IMAGE *c = ISQ_apply_crop(im, seq);
  if (c != nullptr) {
    mri_free(im);
    im = c;
  }
  return project(seq, n, request, im, true);
}

MRI_IMAGE *ISQ_getulay(int n, KDX_imseq *seq) { return ISQ_get_improj(n, seq, ISQ_GET_UNDERLAY_MIX); }

MRI_IMAGE *ISQ_getolay(int n, KDX_imseq *seq) {
  if (seq == nullptr) return nullptr;
  MRI_IMAGE *im = ask(seq, n, ISQ_GET_OVERLAY_MIX);
  // A null image needs no test here, since ISQ_apply_crop answers null for it and null is then
  // returned.
  MRI_IMAGE *c = ISQ_apply_crop(im, seq);
  if (c != nullptr) {
    mri_free(im);
    im = c;
  }
  return im;
}

MRI_IMAGE *ISQ_getchecked(int n, KDX_imseq *seq) {
  MRI_IMAGE *u = ISQ_getulay(n, seq);
  if (u == nullptr) return nullptr;
  // The pixel sizes are kept aside because u is freed before the blended image exists.
  const float dx = u->dx, dy = u->dy;
  MRI_IMAGE *U = ISQ_process_mri(n, seq, u, 0);
  mri_free(u);
  if (U == nullptr) return nullptr;
  MRI_IMAGE *o = ISQ_getolay(n, seq);
  if (o == nullptr) return U;
  // 65535 sets the low 16 flag bits, among them the two that make ISQ_process_mri pass over the
  // transforms; the underlay above is processed with no flags.
  MRI_IMAGE *O = ISQ_process_mri(n, seq, o, 65535);
  mri_free(o);
  if (O == nullptr) return U;
  // The blend needs both images of one kind, so when one is grey and the other colour, the grey
  // one is converted through the viewer's colours.
  if (U->kind == MRI_short && O->kind == MRI_rgb) {
    MRI_IMAGE *r = ISQ_short_to_rgb(seq->context, 0, U);
    if (r != nullptr) {
      mri_free(U);
      U = r;
    }
  } else if (U->kind == MRI_rgb && O->kind == MRI_short) {
    MRI_IMAGE *r = ISQ_short_to_rgb(seq->context, 0, O);
    if (r != nullptr) {
      mri_free(O);
      O = r;
    }
  }
  const int s = seq->checker_menu != nullptr ? seq->checker_menu->int_value : 8;
  const float f = seq->mix_fraction;
  MRI_IMAGE *r = nullptr;
  // The pairs 1 and 2, 3 and 6, and 4 and 7 do the same blend with the two images exchanged; 5
  // mixes them by the fraction.
  switch (seq->mix_mode) {
    case 1: r = mri_check_2D(s, U, O); break;
    case 2: r = mri_check_2D(s, O, U); break;
    case 3: r = mri_wiper_2D(1, O, U, f); break;
    case 4: r = mri_wiper_2D(2, O, U, f); break;
    case 5: r = mri_mix_2D(f, U, O); break;
    case 6: r = mri_wiper_2D(1, U, O, f); break;
    case 7: r = mri_wiper_2D(2, U, O, f); break;
    default: break;
  }
  mri_free(O);
  // Without a blend the processed underlay is shown alone.
  if (r == nullptr) return U;
  mri_free(U);
  r->dx = dx;
  r->dy = dy;
  return r;
}

bool ISQ_overlays_shown(const KDX_imseq *seq) {
  return !seq->options.hide_overlay && seq->overlay_opacity != 0.0f && seq->mix_mode < 1;
}

MRI_IMAGE *ISQ_flipped_overlay(KDX_imseq *seq, MRI_IMAGE *v) {
  if (v == nullptr) return nullptr;
  if (v->kind != MRI_short && v->kind != MRI_rgb && v->kind != MRI_rgba) {
    std::fprintf(stderr, "\a\n*** Illegal overlay image kind=%d! ***\n", v->kind);
    mri_free(v);
    return nullptr;
  }
  MRI_IMAGE *f = mri_flippo(seq->options.rotation, seq->options.flip_lr, v);
  if (f != nullptr && f != v) mri_free(v);
  if (f == nullptr) f = v;
  // The automask was already flipped when it was made, so it matches the overlay only after the
  // flip above. A mask with another number of pixels is ignored.
  if (seq->automask_image != nullptr && seq->automask_image->nvox == f->nvox)
    ISQ_apply_automask(seq->automask_image, f);
  return f;
}

void ISQ_make_image(KDX_imseq *seq) {
  if (seq == nullptr || seq->live_state < 1) return;
  if (seq->montage[ISQ_MONT_COLS] > 1 || seq->montage[ISQ_MONT_ROWS] > 1) {
    ISQ_make_montage(seq);
    return;
  }
  ISQ_drop_ximages(seq);
  const KDX_imseq_options &o = seq->options, &p = seq->previous_options;
  // The cached images already contain these options, so a change makes them useless. A previous
  // tile count other than 1 means that the cache holds a montage.
  if (o.flip_lr != p.flip_lr || o.rotation != p.rotation || o.scaling_scope != p.scaling_scope ||
      o.scaling_range != p.scaling_range || seq->montage[ISQ_MONT_PREV] != 1 || seq->montage[ISQ_MONT_PREV + 1] != 1) {
    mri_free(seq->image_shown);
    mri_free(seq->overlay_image);
    seq->image_shown = seq->overlay_image = nullptr;
  }
  ISQ_display_state &st = seq->shown;
  if (seq->image_shown == nullptr) {
    if (seq->mix_mode < 1 || seq->mix_mode > 7) {
      MRI_IMAGE *t = ISQ_getimage(seq->current_index, seq);
      if (t == nullptr) return;
      st.last_kind_known = 1;
      st.last_kind = t->kind;
      // The flag is raised for this one call only; processing for other purposes must not replace
      // the copy that the graphs read.
      st.make_float_copy = st.need_float_copy;
      seq->image_shown = ISQ_process_mri(seq->current_index, seq, t, 0);
      mri_free(t);
      st.make_float_copy = 0;
      st.bar_bot = st.clip_bot;
      st.bar_top = st.clip_top;
    } else {
      st.make_float_copy = 0;
      seq->image_shown = ISQ_getchecked(seq->current_index, seq);
      if (seq->image_shown != nullptr) {
        st.last_kind_known = 1;
        st.last_kind = seq->image_shown->kind;
      }
      // Two images with ranges of their own went into the blend, so no single data range can label
      // the bar.
      st.bar_bot = st.bar_top = 0;
    }
    if (seq->image_shown == nullptr) return;
    MRI_IMAGE *im = seq->image_shown;
    ISQ_set_barhint(seq, nullptr);
    seq->first_nx = im->nx;
    seq->first_ny = im->ny;
    st.pixel_dx = std::fabs(im->dx);
    st.pixel_dy = std::fabs(im->dy);
    // Physical size, with 1 standing in for a pixel size that is not positive: 256 pixels of 0.5
    // give 128. The dimensions are reset only when this size or the aspect option changes.
    const float w = static_cast<float>(im->nx) * (im->dx > 0 ? im->dx : 1.0f);
    const float h = static_cast<float>(im->ny) * (im->dy > 0 ? im->dy : 1.0f);
    if (w != seq->phys_width || h != seq->phys_height)
      ISQ_reset_dimen(seq, w, h);
    else if (o.any_aspect != p.any_aspect)
      ISQ_reset_dimen(seq, seq->phys_width, seq->phys_height);
  } else if (o.any_aspect != p.any_aspect) {
    ISQ_reset_dimen(seq, seq->phys_width, seq->phys_height);
  }
  if (ISQ_overlays_shown(seq)) {
    if (seq->overlay_image == nullptr)
      seq->overlay_image = ISQ_flipped_overlay(seq, ISQ_getoverlay(seq->current_index, seq));
    // The plot was freed with the X images, so it is made anew each time, unlike the cached
    // overlay.
    st.plot = ISQ_image_plot(seq->current_index, seq);
  } else {
    mri_free(seq->overlay_image);
    seq->overlay_image = nullptr;
  }
  // Set only after a successful build. The returns above leave the old options in place, so the
  // next call still sees the change.
  seq->previous_options = seq->options;
  seq->montage[ISQ_MONT_PREV] = seq->montage[ISQ_MONT_PREV + 1] = 1;
  ISQ_finish_ximage(seq);
}

void ISQ_finish_ximage(KDX_imseq *seq) {
  if (seq->image_shown == nullptr) return;
  const float vg = (seq->options.process_bits & 8) ? seq->vg_factor : 0.0f;
  // im may be the cached image or a temporary one. Only temporaries are freed below, since the
  // cache must survive for the next rebuild.
  MRI_IMAGE *im = seq->image_shown;
  if (seq->overlay_image != nullptr && ISQ_overlays_shown(seq)) {
    MRI_IMAGE *b = ISQ_overlay(seq->context, seq->image_shown, seq->overlay_image, seq->overlay_opacity);
    if (b != nullptr) im = b;
  }
  if (vg > 0.0f) {
    // The button is inverted before the painting and again after it, so it looks different while
    // the painting runs and ends as it was.
    if (seq->disp_button != nullptr) KDX_invert_widget(seq->disp_button);
    ISQ_set_vg_strength(vg);
    MRI_IMAGE *painted = ISQ_vg_paint(seq, im);
    if (seq->disp_button != nullptr) KDX_invert_widget(seq->disp_button);
    if (painted != nullptr && painted != im) {
      if (im != seq->image_shown) mri_free(im);
      im = painted;
    }
  }
  // The old pointer is overwritten without being freed; ISQ_make_image calls ISQ_drop_ximages
  // beforehand for this reason.
  seq->given_ximage = mri_to_XImage(seq->context, im);
  if (im != seq->image_shown) mri_free(im);
}
