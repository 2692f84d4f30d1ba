#include "widgets/imseq/later.h"

#include <Xm/Label.h>
#include <Xm/Scale.h>
#include <Xm/ToggleB.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "image/mri_to_float.h"
#include "widgets/choosers.h"
#include "widgets/imseq/geometry.h"
#include "widgets/snapshot.h"
#include "widgets/widget_helpers.h"
#include "widgets/x_images.h"

namespace {

bool live(const KDX_imseq *seq) { return seq != nullptr && seq->live_state >= 2; }

// The current image fetched, cut to the crop rectangle, turned and
// mirrored by the options and scaled to the image ramp (rgb images keep
// their colours); null when the getter gives none.
MRI_IMAGE *make_display_image(KDX_imseq *seq) {
  auto *raw = static_cast<MRI_IMAGE *>(seq->getter(seq->current_index, ISQ_GET_IMAGE, seq->getter_data));
  if (raw == nullptr) return nullptr;
  if (seq->crop_limit_width <= 0) {
    seq->crop_limit_width = raw->nx;
    seq->crop_limit_height = raw->ny;
  }
  int x0 = 0, y0 = 0, w = raw->nx, h = raw->ny;
  if (seq->crop_active && seq->crop_x2 < raw->nx && seq->crop_y2 < raw->ny && seq->crop_x1 >= 0 &&
      seq->crop_y1 >= 0) {
    x0 = seq->crop_x1;
    y0 = seq->crop_y1;
    w = seq->crop_x2 - seq->crop_x1 + 1;
    h = seq->crop_y2 - seq->crop_y1 + 1;
  }
  const int rot = seq->options.rotation, flip = seq->options.flip_lr;
  const bool swap = rot == 2 || rot == 8;
  const int nx = swap ? h : w, ny = swap ? w : h;
  MRI_IMAGE *out = nullptr;
  if (raw->kind == MRI_rgb) {
    out = mri_new(nx, ny, MRI_rgb);
    const uint8_t *in = mri_rgb_bytes(raw);
    uint8_t *o = mri_rgb_bytes(out);
    for (int Y = 0; Y < ny; ++Y)
      for (int X = 0; X < nx; ++X) {
        int x = X, y = Y;
        ISQ_flip_point(rot, flip, nx, ny, &x, &y);
        std::memcpy(o + 3 * (X + Y * nx), in + 3 * ((x0 + x) + (y0 + y) * raw->nx), 3);
      }
  } else {
    MRI_IMAGE *f = mri_to_float(raw);
    if (f != nullptr) {
      const float *fp = mri_float_ptr(f);
      float lo = 0, hi = 0;
      bool first = true;
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          const float v = fp[(x0 + x) + (y0 + y) * raw->nx];
          if (!std::isfinite(v)) continue;
          if (first || v < lo) lo = v;
          if (first || v > hi) hi = v;
          first = false;
        }
      const int top = std::max(seq->context->image_color_count - 1, 1);
      out = mri_new(nx, ny, MRI_short);
      int16_t *o = mri_short_ptr(out);
      for (int Y = 0; Y < ny; ++Y)
        for (int X = 0; X < nx; ++X) {
          int x = X, y = Y;
          ISQ_flip_point(rot, flip, nx, ny, &x, &y);
          const float v = fp[(x0 + x) + (y0 + y) * raw->nx];
          const float s = (hi > lo && std::isfinite(v)) ? (v - lo) / (hi - lo) : 0.0f;
          o[X + Y * nx] = static_cast<int16_t>(std::lround(s * top));
        }
      mri_free(f);
    }
  }
  mri_free(raw);
  if (out != nullptr) {
    seq->first_nx = nx;
    seq->first_ny = ny;
  }
  return out;
}

void put_ximage(KDX_imseq *seq, Widget w, XImage *xi) {
  if (xi == nullptr || XtWindow(w) == 0) return;
  XPutImage(seq->context->display, XtWindow(w), seq->context->default_gc, xi, 0, 0, 0, 0, xi->width, xi->height);
}

}  // namespace

Boolean ISQ_set_image_number(KDX_imseq *seq, int n) {
  if (seq == nullptr || seq->status == nullptr || n < 0 || n >= seq->status->image_count) return False;
  if (n != seq->current_index) {
    if (seq->image_slider != nullptr) XmScaleSetValue(seq->image_slider, n);
    seq->current_index = n;
    if (seq->status->notify != nullptr) {
      KDX_imseq_notice note{};
      note.code = ISQ_NOTE_NEW_IMAGE;
      note.value = n;
      ISQ_send_notice(seq, &note);
    }
  }
  return True;
}

Boolean ISQ_setup_new(KDX_imseq *seq, void *new_data) {
  if (seq == nullptr) return False;
  auto *st = static_cast<KDX_imseq_info *>(seq->getter(0, ISQ_GET_STATUS, new_data));
  if (st == nullptr || st->image_count < 1) return False;
  seq->status = st;
  seq->current_index = st->image_count / 2;
  mri_free(seq->image_shown);
  mri_free(seq->overlay_image);
  mri_free(seq->image_second);
  seq->image_shown = seq->overlay_image = seq->image_second = nullptr;
  if (seq->sized_ximage != seq->given_ximage) KDX_kill_XImage(seq->sized_ximage);
  KDX_kill_XImage(seq->given_ximage);
  if (seq->sized_bar != seq->given_bar) KDX_kill_XImage(seq->sized_bar);
  KDX_kill_XImage(seq->given_bar);
  seq->given_ximage = seq->sized_ximage = seq->given_bar = seq->sized_bar = nullptr;
  seq->options.scaling_scope = 1;
  ISQ_disp_options(seq, 0);
  delete[] seq->image_stats;
  seq->image_stats = new ISQ_image_stats[st->image_count]();
  for (int i = 0; i < st->image_count; ++i) seq->image_stats[i].parent = seq;
  seq->global_stats = ISQ_global_stats{};
  seq->global_stats.parent = seq;
  seq->global_stats.computed = seq->global_stats.histogram_computed = st->series_count < 2;
  if (seq->image_slider != nullptr)
    XtVaSetValues(seq->image_slider, XmNmaximum, std::max(st->image_count - 1, 1), XmNvalue, seq->current_index,
                  nullptr);
  seq->getter_data = new_data;
  seq->clip_level = 0;
  if (seq->options.scaling_range == 4) {
    seq->clip_mode_remembered = 1;
    seq->options.scaling_range = 2;
  }
  return True;
}

Boolean ISQ_disp_options(KDX_imseq *seq, int) { return seq != nullptr && seq->dialog != nullptr && seq->dialog_kind == 0; }

void ISQ_show_image(KDX_imseq *seq) {
  if (!live(seq) || seq->image_area == nullptr || !KDX_widget_visible(seq->image_area)) return;
  if (seq->given_ximage == nullptr) {
    if (seq->image_shown == nullptr) seq->image_shown = make_display_image(seq);
    if (seq->image_shown == nullptr) return;
    seq->given_ximage = mri_to_XImage(seq->context, seq->image_shown);
    if (seq->given_ximage == nullptr) return;
  }
  if (seq->zoom_level > 1) {
    ISQ_show_zoom(seq);
    return;
  }
  int ww = 0, wh = 0;
  KDX_widget_geom(seq->image_area, &ww, &wh, nullptr, nullptr);
  if (seq->sized_ximage == nullptr) seq->sized_ximage = resize_XImage(seq->context, seq->given_ximage, ww, wh);
  put_ximage(seq, seq->image_area, seq->sized_ximage);
  ISQ_draw_winfo(seq);
}

void ISQ_show_bar(KDX_imseq *seq) {
  if (!live(seq) || seq->colour_bar == nullptr || !KDX_widget_visible(seq->colour_bar)) return;
  if (seq->given_bar == nullptr) ISQ_make_bar(seq);
  if (seq->given_bar == nullptr) return;
  int ww = 0, wh = 0;
  KDX_widget_geom(seq->colour_bar, &ww, &wh, nullptr, nullptr);
  if (seq->sized_bar == nullptr) seq->sized_bar = resize_XImage(seq->context, seq->given_bar, ww, wh);
  put_ximage(seq, seq->colour_bar, seq->sized_bar);
}

void ISQ_draw_winfo(KDX_imseq *seq) {
  if (seq == nullptr || seq->info_label == nullptr || seq->status == nullptr) return;
  char text[256];
  const char *what = seq->info_text[0] != '\0' ? seq->info_text : "";
  std::snprintf(text, sizeof text, "%s%s%s %d/%d %s", seq->info_prefix, seq->info_prefix[0] ? " " : "", what,
                seq->current_index, seq->status->image_count - 1, seq->range_label);
  text[sizeof seq->info_cache - 1] = '\0';
  if (std::strcmp(text, seq->info_cache) == 0) return;
  std::snprintf(seq->info_cache, sizeof seq->info_cache, "%.127s", text);
  KDX_set_widget_label(seq->info_label, text);
}

void ISQ_free_alldata(KDX_imseq *seq) {
  if (seq == nullptr || seq->live_state < 1) return;
  for (MRI_IMAGE **im : {&seq->image_shown, &seq->image_second, &seq->automask_image, &seq->overlay_image,
                         &seq->image_spare}) {
    mri_free(*im);
    *im = nullptr;
  }
  if (seq->sized_ximage != seq->given_ximage) KDX_kill_XImage(seq->sized_ximage);
  KDX_kill_XImage(seq->given_ximage);
  if (seq->sized_bar != seq->given_bar) KDX_kill_XImage(seq->sized_bar);
  KDX_kill_XImage(seq->given_bar);
  KDX_kill_XImage(seq->zoom_ximage);
  seq->given_ximage = seq->sized_ximage = seq->given_bar = seq->sized_bar = seq->zoom_ximage = nullptr;
  if (seq->zoom_pixmap != 0 && seq->context != nullptr) XFreePixmap(seq->context->display, seq->zoom_pixmap);
  seq->zoom_pixmap = 0;
  seq->zoom_pixmap_width = seq->zoom_pixmap_height = 0;
  delete[] seq->image_stats;
  seq->image_stats = nullptr;
}

void ISQ_remove_onoff(KDX_imseq *seq, Widget w) {
  if (seq == nullptr || w == nullptr || seq->live_state < 1) return;
  XtUnmanageChild(w);
  int k = 0;
  for (int i = 0; i < seq->onoff_count; ++i)
    if (seq->onoff_widgets[i] != w) seq->onoff_widgets[k++] = seq->onoff_widgets[i];
  seq->onoff_count = k;
}

void ISQ_mapxy(KDX_imseq *seq, int xwin, int ywin, int *xim, int *yim, int *nim) {
  if (seq->press_win_width < 0 || seq->press_win_height < 0)
    KDX_widget_geom(seq->image_area, &seq->press_win_width, &seq->press_win_height, nullptr, nullptr);
  const int ww = std::max(seq->press_win_width, 1), wh = std::max(seq->press_win_height, 1);
  const int nx = std::max(seq->first_nx, 1), ny = std::max(seq->first_ny, 1);
  const int z = std::max(seq->zoom_level, 1);
  const int sx = z > 1 ? ISQ_zoom_source(z * ww, ww, seq->zoom_h) : 0;
  const int sy = z > 1 ? ISQ_zoom_source(z * wh, wh, seq->zoom_v) : 0;
  int x = static_cast<int>((xwin + sx) * static_cast<double>(nx) / (z * ww));
  int y = static_cast<int>((ywin + sy) * static_cast<double>(ny) / (z * wh));
  x = std::clamp(x, 0, nx - 1);
  y = std::clamp(y, 0, ny - 1);
  ISQ_flipxy(seq, &x, &y);
  if (seq->crop_active) {
    x += seq->crop_x1;
    y += seq->crop_y1;
  }
  *xim = x;
  *yim = y;
  *nim = seq->current_index;
}

int ISQ_handle_keypress(KDX_imseq *, unsigned long, unsigned int) { return 0; }

void ISQ_button2_EV(Widget, XtPointer, XEvent *, Boolean *) {}

void ISQ_cropper(KDX_imseq *seq, XButtonEvent *) {
  if (seq != nullptr && seq->context != nullptr) XBell(seq->context->display, 100);
}

void ISQ_set_pen_mode(KDX_imseq *seq, int mode) {
  if (seq == nullptr || seq->panning || seq->is_recorder) return;
  if (mode == 1) {
    KDX_alter_widget_cursor(seq->image_area, -86, "yellow", "blue");
    seq->pen_on = 1;
  } else if (mode == 2) {
    KDX_alter_widget_cursor(seq->image_area, -34, "yellow", "blue");
    seq->pen_on = 2;
  } else {
    KDX_alter_widget_cursor(seq->image_area, -68, "yellow", "blue");
    seq->pen_on = 0;
  }
  if (seq->pen_box != nullptr) KDX_set_bbox(seq->pen_box, mode == 1 ? 1u : 0u);
}

namespace {
void not_yet(XtPointer s) {
  auto *seq = static_cast<KDX_imseq *>(s);
  if (live(seq)) XBell(seq->context->display, 100);
}
}  // namespace

void ISQ_but_disp_CB(Widget, XtPointer s, XtPointer) { not_yet(s); }
void ISQ_montage_CB(Widget, XtPointer s, XtPointer) { not_yet(s); }

void ISQ_but_color_CB(Widget, XtPointer s, XtPointer) {
  auto *seq = static_cast<KDX_imseq *>(s);
  if (!live(seq)) return;
  if (seq->context->use_color_ramp)
    DC_use_gray_ramp(seq->context);
  else
    DC_use_color_ramp(seq->context);
  ISQ_palette_changed(seq);
}

void ISQ_but_cswap_CB(Widget, XtPointer s, XtPointer) {
  auto *seq = static_cast<KDX_imseq *>(s);
  if (!live(seq)) return;
  DC_ramp_reverse(seq->context);
  ISQ_palette_changed(seq);
}

void ISQ_but_cnorm_CB(Widget, XtPointer s, XtPointer) {
  auto *seq = static_cast<KDX_imseq *>(s);
  if (!live(seq)) return;
  DC_set_gamma(seq->context, seq->context->initial_gamma);
  seq->colour_gamma = 1.0f;
  ISQ_palette_changed(seq);
}


void ISQ_set_rng_CB(Widget, void *s, KDX_choose_cbs *cbs) {
  auto *seq = static_cast<KDX_imseq *>(s);
  if (!live(seq) || cbs == nullptr) return;
  float a = 0, b = 0, c = 0;
  const char *text = static_cast<const char *>(cbs->value_ptr);
  if (text != nullptr) std::sscanf(text, "%f%f%f", &a, &b, &c);
  seq->display_bottom = a;
  seq->display_top = b;
  seq->display_third = c;
  ISQ_redisplay(seq, -1, ISQ_DRIVE_NEW_IMAGE);
}

void ISQ_set_zcol_CB(Widget, void *s, KDX_choose_cbs *cbs) {
  auto *seq = static_cast<KDX_imseq *>(s);
  if (!live(seq) || cbs == nullptr) return;
  seq->zero_colour = cbs->int_value;
  ISQ_redisplay(seq, -1, ISQ_DRIVE_NEW_IMAGE);
}

void ISQ_set_flat_CB(Widget, void *s, KDX_choose_cbs *cbs) {
  auto *seq = static_cast<KDX_imseq *>(s);
  if (!live(seq) || cbs == nullptr) return;
  float a = 0, b = 0;
  const char *text = static_cast<const char *>(cbs->value_ptr);
  if (text != nullptr) std::sscanf(text, "%f%f", &a, &b);
  if (a < 0) a = 0;
  if (b < 0) b = 0;
  if (a > 1) a /= 100;
  if (b > 1) b /= 100;
  if (a >= b || b > 1) a = b = 0;
  seq->flatten_bottom = a;
  seq->flatten_top = b;
  ISQ_redisplay(seq, -1, ISQ_DRIVE_NEW_IMAGE);
}

void ISQ_set_sharp_CB(Widget, void *s, KDX_choose_cbs *cbs) {
  auto *seq = static_cast<KDX_imseq *>(s);
  if (!live(seq) || cbs == nullptr) return;
  seq->sharpen_factor = 0.1f * cbs->int_value;
  ISQ_redisplay(seq, -1, ISQ_DRIVE_NEW_IMAGE);
}

void ISQ_set_vgize_CB(Widget, void *s, KDX_choose_cbs *cbs) {
  auto *seq = static_cast<KDX_imseq *>(s);
  if (!live(seq) || cbs == nullptr) return;
  seq->vg_factor = static_cast<float>(std::pow(1.27537, cbs->int_value - 1) * 0.01);
  ISQ_redisplay(seq, -1, ISQ_DRIVE_NEW_IMAGE);
}

void ISQ_overlay_label_CB(Widget, void *s, KDX_choose_cbs *cbs) {
  auto *seq = static_cast<KDX_imseq *>(s);
  if (!live(seq) || cbs == nullptr) return;
  const char *text = static_cast<const char *>(cbs->value_ptr);
  XtFree(seq->label_append);
  seq->label_append = nullptr;
  if (text != nullptr && text[0] != '\0' && std::strcmp(text, "NULL") != 0 && std::strcmp(text, "null") != 0)
    seq->label_append = XtNewString(text);
  ISQ_redisplay(seq, -1, ISQ_DRIVE_REDISPLAY);
}

void ISQ_place_widget(Widget main_widget, Widget dialog) {
  if (main_widget == nullptr || dialog == nullptr) return;
  int w = 0, h = 0, x = 0, y = 0;
  KDX_widget_geom(main_widget, &w, &h, &x, &y);
  XtVaSetValues(dialog, XmNx, static_cast<Position>(x + w + 8), XmNy, static_cast<Position>(std::max(y, 0)),
                nullptr);
}

void ISQ_relabel_save(KDX_imseq *seq) {
  if (seq == nullptr || seq->save_button == nullptr) return;
  KDX_set_widget_label(seq->save_button, ISQ_save_label(&seq->options));
}
