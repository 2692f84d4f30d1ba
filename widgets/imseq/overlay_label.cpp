/*
 * Draws what lies over a viewer's image and words the hint of its intensity bar. ISQ_image_plot
 * drives the vector part: it gets the plot from ISQ_getmemplot, turns it with the image, has
 * ISQ_getlabel build a text and ISQ_plot_label draw it, then merges the two. Overlay, plot and
 * label text come from the viewer's getter under separate request codes. New plots are built as
 * memplot's active plot, so creating one, drawing into it and fetching it with memplot_get_active
 * must stay in that order.
 */
#include "widgets/imseq/overlay_label.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "image/mri_cut.h"
#include "image/mri_nonfinite.h"
#include "plot/memplot_rgb.h"
#include "plot/plotpak.h"
#include "plot/value_text.h"
#include "runtime/environ.h"
#include "widgets/context_help.h"

namespace {

// Sets the drawing colour to r, g, b unless ORNU_IMAGE_LABEL_COLOR gives another. A nonzero result
// from the conversion puts back all three defaults, so a half-converted text cannot mix two
// colours.
void label_colour(KDX_imseq *seq, float r, float g, float b) {
  const char *text = std::getenv("ORNU_IMAGE_LABEL_COLOR");
  float rr = r, gg = g, bb = b;
  if (text != nullptr && DC_color_text_to_rgb(seq->context, text, &rr, &gg, &bb) != 0) {
    rr = r;
    gg = g;
    bb = b;
  }
  memplot_set_color(rr, gg, bb);
}

// A missing menu counts as 0, which turns the ticks off, picks the smallest label size and puts
// the label at the upper left.
int menu_value(const KDX_arrowval *av) { return av != nullptr ? av->int_value : 0; }

}  // namespace

MRI_IMAGE *ISQ_getoverlay(int n, KDX_imseq *seq) {
  if (seq == nullptr || seq->getter == nullptr) return nullptr;
  auto *im = static_cast<MRI_IMAGE *>(seq->getter(n, ISQ_GET_OVERLAY, seq->getter_data));
  if (im == nullptr) return nullptr;
  if (im->kind == MRI_float) THD_zero_nonfinite_floats(im->nvox, mri_float_ptr(im));
  if (im->kind == MRI_complex) THD_zero_nonfinite_complex(im->nvox, static_cast<complex *>(mri_data_pointer(im)));
  if (seq->crop_active) {
    // A failed cut keeps the whole overlay, so the old image is freed only once the new one
    // exists.
    MRI_IMAGE *c = mri_cut_2D(im, seq->crop_x1, seq->crop_x2, seq->crop_y1, seq->crop_y2);
    if (c != nullptr) {
      mri_free(im);
      im = c;
    }
  }
  return im;
}

memplot_record *ISQ_getmemplot(int n, KDX_imseq *seq) {
  if (seq == nullptr || seq->getter == nullptr) return nullptr;
  auto *p = static_cast<memplot_record *>(seq->getter(n, ISQ_GET_LINES, seq->getter_data));
  // The plot is fitted only once the crop window's reference size is known
  // (the image fetch sets it), where a size of -1 would scale it to nonsense.
  if (p != nullptr && seq->crop_active && seq->crop_limit_width > 0 && seq->crop_limit_height > 0) {
    const int Nx = seq->crop_limit_width, Ny = seq->crop_limit_height;
    const int x0 = seq->crop_x1, y1 = std::min(seq->crop_y2, Ny - 1), x1 = std::min(seq->crop_x2, Nx - 1);
    const int y0 = seq->crop_y1;
    const float w = static_cast<float>(x1 + 1 - x0), h = static_cast<float>(y1 + 1 - y0);
    if (w > 0 && h > 0) {
      // Stretches the plot so that the crop window fills the unit square. Plot y runs upward while
      // rows run downward, hence the offset taken from y1. With Nx = 100 and columns 20 to 69, w
      // is 50 and x becomes 2x - 0.4, which takes 0.2 to 0 and 0.7 to 1.
      memplot_scale(p, Nx / w, -x0 / w, Ny / h, (y1 + 1 - Ny) / h, 1.0f);
      memplot_record *c = memplot_clip_copy(p, 0, 0, 1, 1);
      memplot_delete(p);
      p = c;
    }
  }
  int n_div = menu_value(seq->tick_div_menu);
  if (n_div > 0) {
    // The menu value is a number of divisions: 4 gives steps of 0.25 and five marks along an edge,
    // both ends included.
    int count_x = n_div, count_y = n_div;
    float step_x = 1.0f / n_div, step_y = 1.0f / n_div;
    if (seq->image_shown != nullptr && ORNU_yesenv("ORNU_IMAGE_TICK_DIV_IN_MM")) {
      float ex = seq->image_shown->nx * seq->image_shown->dx, ey = seq->image_shown->ny * seq->image_shown->dy;
      if (p != nullptr && seq->crop_active) {
        ex = std::fabs(static_cast<float>(seq->crop_x2 - seq->crop_x1));
        ey = std::fabs(static_cast<float>(seq->crop_y2 - seq->crop_y1));
      }
      // Here the menu value is a spacing instead: an extent of 200 with a value of 10 gives 20
      // steps of 0.05.
      count_x = static_cast<int>(ex / n_div);
      count_y = static_cast<int>(ey / n_div);
      step_x = ex > 0 ? n_div / ex : 1.0f;
      step_y = ey > 0 ? n_div / ey : 1.0f;
    }
    memplot_create_unique("Iticplot", 1.0f);
    memplot_set_thick(0.0f);
    label_colour(seq, 0.8f, 1.0f, 0.6f);
    const float L = menu_value(seq->tick_size_menu) * 0.01f;
    for (int k = 0; k <= count_y; ++k) {
      const float y = k * step_y;
      memplot_line(0, y, L, y);
      memplot_line(1, y, 1 - L, y);
    }
    for (int k = 0; k <= count_x; ++k) {
      const float x = k * step_x;
      memplot_line(x, 0, x, L);
      memplot_line(x, 1, x, 1 - L);
    }
    memplot_record *t = memplot_get_active();
    if (p != nullptr) {
      memplot_append(p, t);
      memplot_delete(t);
    } else {
      p = t;
    }
  }
  return p;
}

char *ISQ_getlabel(int n, KDX_imseq *seq) {
  if (seq == nullptr) return nullptr;
  char *l = seq->getter != nullptr ? static_cast<char *>(seq->getter(n, ISQ_GET_LABEL, seq->getter_data)) : nullptr;
  const char *t = nullptr;
  // The viewer's own text wins over the environment string; the two are never joined.
  if (seq->label_append != nullptr && seq->label_append[0] != '\0') {
    t = seq->label_append;
  } else {
    const char *e = std::getenv("ORNU_IMAGE_LABEL_STRING");
    if (e != nullptr && e[0] != '\0') t = e;
  }
  if (t != nullptr) {
    if (l != nullptr) {
      const size_t len = std::strlen(l) + std::strlen(t) + 4;
      char *m = static_cast<char *>(std::realloc(l, len));
      // When realloc fails the old block is still valid, so the label goes back without the
      // addition.
      if (m == nullptr) return l;
      l = m;
      std::strcat(l, t);
    } else {
      l = strdup(t);
    }
  }
  return l;
}

int ISQ_label_lines(const char *text) {
  int lines = 1;
  for (const char *c = text; *c != '\0'; ++c) {
    if (*c == '\n') ++lines;
    if (std::strncmp(c, "\\newline", 8) == 0) ++lines;
  }
  return lines;
}

memplot_record *ISQ_plot_label(KDX_imseq *seq, const char *text) {
  if (seq == nullptr || text == nullptr || seq->live_state <= 1 || text[0] == '\0') return nullptr;
  static const int sizes[6] = {12, 20, 28, 40, 56, 80};
  static const float thicks[6] = {0.001f, 0.002f, 0.003f, 0.004f, 0.005f, 0.007f};
  const int lines = ISQ_label_lines(text);
  float s = 0.003f;
  if (const char *e = std::getenv("ORNU_IMAGE_LABEL_SETBACK")) {
    const double v = std::strtod(e, nullptr);
    // A setback below 0, of half the plot or more, or a NaN fails this test and keeps 0.003.
    if (v >= 0 && v < 0.5) s = static_cast<float>(v);
  }
  const int k = std::clamp(menu_value(seq->label_size_menu), 0, 5);
  int S = sizes[k];
  float T = thicks[k];
  // Longer texts are measured first: a throwaway plot at size 4 gives the width w, so size S needs
  // about S * w / 4. With S = 20 and w = 0.25 that is 1.25, too wide, so S drops to 16 and the
  // thickness from 0.002 to 0.0016. Fitting does not take the size below 8.
  if (std::strlen(text) >= 10) {
    memplot_create_unique("JunkPlot", 1.0f);
    plotpak_pwritf(0.01f, 0.5f, text, 4, 0, -1);
    memplot_record *junk = memplot_get_active();
    float xmin = 0, xmax = 0, ymin = 0, ymax = 0;
    memplot_bbox(junk, &xmin, &xmax, &ymin, &ymax);
    memplot_delete(junk);
    const float w = xmax - xmin;
    const float fit = S * w * 0.25f;
    if (w > 0 && fit > 0.97f) {
      S = std::max(8, std::min(S, static_cast<int>(4.0f / w)));
      if (fit > 1.111f) T /= fit;
    }
  }
  // The block height depends on the fitted size, so it must be computed after the fitting. One
  // line at size 20 gives about 0.016.
  const float B = (lines + 0.123f) * S * 0.0007f;
  memplot_create_unique("Ilabelplot", 1.0f);
  memplot_set_thick(T);
  memplot_set_opacity(1.0f);
  label_colour(seq, 1.0f, 1.0f, 0.7f);
  float x = s, y = 1 - B - s;
  int align = -1;
  switch (menu_value(seq->label_mode_menu)) {
    case 2:
      x = 1 - s;
      y = 1 - B - s;
      align = 1;
      break;
    case 3:
      x = s;
      y = B + s;
      align = -1;
      break;
    case 4:
      x = 1 - s;
      y = B + s;
      align = 1;
      break;
    case 5:
      x = 0.5f;
      y = 1 - B - s;
      align = 0;
      break;
    case 6:
      x = 0.5f;
      y = B + s;
      align = 0;
      break;
    default: break;
  }
  plotpak_pwritf(x, y, text, S, 0, align);
  memplot_record *p = memplot_get_active();
  return p;
}

void ISQ_set_barhint(KDX_imseq *seq, const char *prefix) {
  if (seq == nullptr || seq->live_state <= 1) return;
  ISQ_display_state &st = seq->shown;
  // Bounds that are not finite are replaced in the viewer's state itself, ahead of the test for a
  // bar, so this happens even without one.
  if (!std::isfinite(st.bar_bot)) st.bar_bot = 0;
  if (!std::isfinite(st.bar_top)) st.bar_top = 0;
  if (seq->colour_bar == nullptr) return;
  if (st.bar_bot < st.bar_top) {
    char bot[16], top[16], hint[128];
    AV_format_fval(bot, st.bar_bot);
    AV_format_fval(top, st.bar_top);
    const char *b = bot[0] == ' ' ? bot + 1 : bot, *t = top[0] == ' ' ? top + 1 : top;
    if (prefix != nullptr && std::strlen(prefix) <= 31)
      std::snprintf(hint, sizeof hint, "%s: %s .. %s", prefix, b, t);
    else
      std::snprintf(hint, sizeof hint, "%s .. %s", b, t);
    KDX_register_hint(seq->colour_bar, hint);
  } else {
    KDX_unregister_hint(seq->colour_bar);
  }
}

memplot_record *ISQ_image_plot(int n, KDX_imseq *seq) {
  if (seq == nullptr) return nullptr;
  memplot_record *plot = nullptr;
  if (seq->plots_box != nullptr && KDX_val_bbox(seq->plots_box) != 0) {
    plot = ISQ_getmemplot(n, seq);
    // The turn comes before the label is appended, which keeps the text upright.
    if (plot != nullptr) memplot_flip(seq->options.rotation, seq->options.flip_lr, plot);
  }
  if (seq->label_mode_menu != nullptr && seq->label_mode_menu->int_value != 0) {
    char *text = ISQ_getlabel(n, seq);
    memplot_record *lp = text != nullptr ? ISQ_plot_label(seq, text) : nullptr;
    std::free(text);
    if (lp != nullptr && plot != nullptr) {
      memplot_append(plot, lp);
      memplot_delete(lp);
    } else if (lp != nullptr) {
      plot = lp;
    }
  }
  return plot;
}
