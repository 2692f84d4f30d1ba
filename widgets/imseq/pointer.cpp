/*
 * Turns pointer actions in the image window into image coordinates, drawing strokes, crop windows
 * and zoom offsets. ISQ_mapxy is the common path: it measures the window if needed, lets
 * ISQ_map_window_point find the tile and pixel, then undoes the flip and adds the crop origin.
 * ISQ_button2_EV gathers window points from press to release, maps them only at the end and sends
 * them as one notice. ISQ_cropper maps two drag corners and stores the crop window, which later
 * mappings then use.
 */
#include "widgets/imseq/pointer.h"

#include <X11/cursorfont.h>

#include <algorithm>
#include <cstdio>

#include "numeric/log_gamma.h"
#include "widgets/button_box.h"
#include "widgets/imseq/image_fetch.h"
#include "widgets/imseq/montage.h"
#include "widgets/imseq/save_button_label.h"
#include "widgets/popup_message.h"
#include "widgets/rubber_band.h"
#include "widgets/widget_helpers.h"

namespace {

// One stroke buffer serves all viewers, so only one stroke can be in progress at a time.
// store_point stops at 4095 points, which is as many as g_pairs has room for.
constexpr int kMaxStroke = 4096;
int g_stroke_x[kMaxStroke], g_stroke_y[kMaxStroke], g_stroke_count = 0;
int g_pairs[2 * (kMaxStroke - 1)];
int g_border_messages = 0;

// Largest offset of a view that spans 1/z of the picture, held slightly under 1 - 1/z: 0.4995 at
// zoom 2. Callers must pass at least 2, as 1 would give std::clamp a negative upper bound.
float zoom_limit(int z) { return (static_cast<float>(z) - 1.001f) / static_cast<float>(z); }

// A width of 0 or less means unknown; ISQ_button2_EV stores -1 to have the window measured again.
void refresh_size(KDX_imseq *seq) {
  if (seq->press_win_width <= 0)
    KDX_widget_geom(seq->image_area, &seq->press_win_width, &seq->press_win_height, nullptr, nullptr);
}

// Mode 3 leaves no ink and mode 2 only the end point; other modes draw a line. The width returns
// to 0 afterwards so that later drawing with the same gc is not thickened.
void ink_segment(KDX_imseq *seq, int x1, int y1, int x2, int y2) {
  KDX_DC *dc = seq->context;
  const Window win = XtWindow(seq->image_area);
  if (seq->draw_mode == 3 || win == 0) return;
  if (seq->draw_mode == 2) {
    XDrawPoint(dc->display, win, dc->gc, x2, y2);
    return;
  }
  if (seq->draw_width > 0) DC_set_line_width(dc, seq->draw_width);
  XDrawLine(dc->display, win, dc->gc, x1, y1, x2, y2);
  if (seq->draw_width > 0) DC_set_line_width(dc, 0);
}

void store_point(int x, int y) {
  if (g_stroke_count >= kMaxStroke - 1) return;
  g_stroke_x[g_stroke_count] = x;
  g_stroke_y[g_stroke_count] = y;
  ++g_stroke_count;
}

void bell(KDX_imseq *seq) { XBell(seq->context->display, 100); }

}  // namespace

void ISQ_map_window_point(int x, int y, int W, int H, int nx, int ny, const int montage[12], int zoom, float hoff,
                          float voff, int pw, int ph, int current, int total, int *col, int *row, int *num) {
  const int cols = std::max(montage[ISQ_MONT_COLS], 1), rows = std::max(montage[ISQ_MONT_ROWS], 1);
  const int g = montage[ISQ_MONT_GAP];
  W = std::max(W, 1);
  H = std::max(H, 1);
  float fx = 0, fy = 0;
  // A montage ignores the zoom. With nx = 64, two columns and a gap of 2 the strip is 130 wide, so
  // x = 300 in a window 512 wide falls on 76, which is column 10 of the second tile. A point in
  // the gap gives column 64 or 65, past the tile's own pixels.
  if (cols > 1 || rows > 1 || zoom <= 1) {
    fx = (static_cast<float>(x) / static_cast<float>(W)) * static_cast<float>(nx * cols + g * (cols - 1));
    fy = (static_cast<float>(y) / static_cast<float>(H)) * static_cast<float>(ny * rows + g * (rows - 1));
  } else {
    pw = std::max(pw, 1);
    ph = std::max(ph, 1);
    // The cap keeps the window from running past the pixmap's end. With hoff = 0.25, pw = 1024, W
    // = 512 and nx = 64, x = 100 becomes (100 + 256) * 64 / 1024, which is column 22.
    const float sx = std::min(hoff * static_cast<float>(pw), static_cast<float>(pw - W));
    const float sy = std::min(voff * static_cast<float>(ph), static_cast<float>(ph - H));
    fx = (static_cast<float>(x) + sx) * static_cast<float>(nx) / static_cast<float>(pw);
    fy = (static_cast<float>(y) + sy) * static_cast<float>(ny) / static_cast<float>(ph);
  }
  const int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
  const int px = std::max(nx + g, 1), py = std::max(ny + g, 1);
  *col = ix % px;
  *row = iy % py;
  const int p = ix / px, q = iy / py;
  int n = ISQ_montage_offset(p + cols * q, cols, rows, montage[ISQ_MONT_SKIP]) + current;
  if (montage[ISQ_MONT_WRAP] && total > 0) {
    // The remainder keeps its sign, so -2 with 10 images needs the addition to become 8. Without
    // wrapping the number can lie outside the series, and callers have to check it.
    n %= total;
    if (n < 0) n += total;
  }
  *num = n;
}

// The outputs stay untouched for a viewer that is not live, so callers preset them.
void ISQ_mapxy(KDX_imseq *seq, int xwin, int ywin, int *xim, int *yim, int *nim) {
  if (seq == nullptr || seq->live_state < 2) return;
  refresh_size(seq);
  const int z = std::max(seq->zoom_level, 1);
  const int pw = seq->zoom_pixmap_width > 0 ? seq->zoom_pixmap_width : z * seq->press_win_width;
  const int ph = seq->zoom_pixmap_height > 0 ? seq->zoom_pixmap_height : z * seq->press_win_height;
  int x = 0, y = 0, n = 0;
  ISQ_map_window_point(xwin, ywin, seq->press_win_width, seq->press_win_height, seq->first_nx, seq->first_ny,
                       seq->montage, z, seq->zoom_h, seq->zoom_v, pw, ph, seq->current_index,
                       seq->status != nullptr ? seq->status->image_count : 0, &x, &y, &n);
  // The flip is undone first because the crop origin is given in the image's own columns and rows.
  ISQ_flipxy(seq, &x, &y);
  if (seq->crop_active) {
    x += seq->crop_x1;
    y += seq->crop_y1;
  }
  *xim = x;
  *yim = y;
  *nim = n;
}

void ISQ_center_zoom(KDX_imseq *seq) {
  if (seq == nullptr || seq->live_state < 2 || seq->image_shown == nullptr || seq->zoom_level <= 1) return;
  int focus[3];
  ISQ_query_focus(seq, focus);
  int x = focus[0], y = focus[1];
  if (x < 0 || y < 0) return;
  ISQ_unflipxy(seq, &x, &y);
  if (x < 0 || y < 0) return;
  const float fx = static_cast<float>(x) / static_cast<float>(seq->image_shown->nx);
  const float fy = static_cast<float>(y) / static_cast<float>(seq->image_shown->ny);
  if (fx >= 1.0f || fy >= 1.0f) return;
  const float z = static_cast<float>(seq->zoom_level), lim = zoom_limit(seq->zoom_level);
  // Puts the focus in the middle of the view: at zoom 4 a focus at 0.5 gives 0.375, while one near
  // an edge is clamped and sits off centre.
  seq->zoom_h = std::clamp(fx - 0.5f / z, 0.0f, lim);
  seq->zoom_v = std::clamp(fy - 0.5f / z, 0.0f, lim);
  ISQ_redisplay(seq, -1, ISQ_DRIVE_REDISPLAY);
}

void ISQ_set_cursor_state(KDX_imseq *seq, int state) {
  if (seq == nullptr || seq->panning || seq->is_recorder) return;
  if (state == 1) {
    if (seq->image_area != nullptr && XtWindow(seq->image_area) != 0)
      KDX_set_widget_cursor(seq->image_area, -XC_pencil);
  } else if (state == 2) {
    if (seq->image_area != nullptr && XtWindow(seq->image_area) != 0)
      KDX_set_widget_cursor(seq->image_area, -XC_crosshair);
  } else {
    KDX_alter_widget_cursor(seq->image_area, -XC_left_ptr, "yellow", "blue");
    state = 0;
  }
  seq->pen_on = state;
  if (seq->pen_box != nullptr) KDX_set_bbox(seq->pen_box, state == 1 ? 1u : 0u);
}

void ISQ_set_pen_mode(KDX_imseq *seq, int mode) { ISQ_set_cursor_state(seq, mode); }

void ISQ_button2_EV(Widget w, XtPointer s, XEvent *ev, Boolean *) {
  auto *seq = static_cast<KDX_imseq *>(s);
  if (seq == nullptr || ev == nullptr || seq->live_state < 2 || !seq->draw_enabled || w != seq->image_area) return;
  ISQ_timer_stop(seq);
  const int total = seq->status != nullptr ? seq->status->image_count : 0;
  if (ev->type == ButtonPress && ev->xbutton.button == Button2) {
    seq->stroking = 1;
    g_stroke_count = 0;
    store_point(ev->xbutton.x, ev->xbutton.y);
    seq->press_win_width = -1;
    int x = -1, y = -1, n = -1;
    ISQ_mapxy(seq, ev->xbutton.x, ev->xbutton.y, &x, &y, &n);
    if (x >= 0 && y >= 0 && n >= 0 && n < total) {
      if (seq->draw_mode != 3 && XtWindow(w) != 0) {
        DC_set_fg_pixel(seq->context, seq->draw_pixel);
        XDrawPoint(seq->context->display, XtWindow(w), seq->context->gc, ev->xbutton.x, ev->xbutton.y);
      }
    } else {
      // A press outside the images ends the stroke at once, so the motion and release that follow
      // are ignored.
      seq->stroking = 0;
      bell(seq);
    }
    return;
  }
  const bool motion = ev->type == MotionNotify && (ev->xmotion.state & Button2Mask);
  const bool release = ev->type == ButtonRelease && ev->xbutton.button == Button2;
  if (!seq->stroking || (!motion && !release)) return;
  const int px = motion ? ev->xmotion.x : ev->xbutton.x, py = motion ? ev->xmotion.y : ev->xbutton.y;
  const int last = g_stroke_count - 1;
  if (px != g_stroke_x[last] || py != g_stroke_y[last]) {
    ink_segment(seq, g_stroke_x[last], g_stroke_y[last], px, py);
    store_point(px, py);
  }
  if (!release) return;
  // Mode 1 closes the outline by returning to the first point, which needs at least three points
  // to enclose anything.
  if (seq->draw_mode == 1 && g_stroke_count >= 3) {
    ink_segment(seq, g_stroke_x[g_stroke_count - 1], g_stroke_y[g_stroke_count - 1], g_stroke_x[0], g_stroke_y[0]);
    store_point(g_stroke_x[0], g_stroke_y[0]);
  }
  seq->press_win_width = -1;
  int x = 0, y = 0, image = 0;
  ISQ_mapxy(seq, g_stroke_x[0], g_stroke_y[0], &x, &y, &image);
  int kept = 0;
  g_pairs[0] = x;
  g_pairs[1] = y;
  kept = 1;
  for (int i = 1; i < g_stroke_count && kept < kMaxStroke - 1; ++i) {
    int n = 0;
    ISQ_mapxy(seq, g_stroke_x[i], g_stroke_y[i], &x, &y, &n);
    // The first point fixes the image; points that land on another montage tile are dropped.
    if (n == image && x >= 0 && y >= 0) {
      g_pairs[2 * kept] = x;
      g_pairs[2 * kept + 1] = y;
      ++kept;
    }
  }
  KDX_imseq_notice note{};
  note.code = ISQ_NOTE_STROKE;
  note.xevent = ev;
  note.keychar = kept;
  note.value = image;
  // The pair count travels in keychar. The pairs lie in a static buffer that the next stroke
  // overwrites, so a receiver that keeps them must copy them.
  note.extra = g_pairs;
  ISQ_send_notice(seq, &note);
  seq->stroking = 0;
}

void ISQ_cropper(KDX_imseq *seq, XButtonEvent *event) {
  if (seq == nullptr || event == nullptr || seq->live_state < 2) return;
  if (!seq->crop_allowed) {
    bell(seq);
    return;
  }
  int x2 = event->x, y2 = event->y;
  XVQ_drag_rectangle(seq->image_area, event->x, event->y, &x2, &y2);
  int ca = 0, ra = 0, na = 0, cb = 0, rb = 0, nb = 0;
  ISQ_mapxy(seq, event->x, event->y, &ca, &ra, &na);
  ISQ_mapxy(seq, x2, y2, &cb, &rb, &nb);
  int xlo = std::min(ca, cb), xhi = std::max(ca, cb), ylo = std::min(ra, rb), yhi = std::max(ra, rb);
  const int dx = xhi - xlo, dy = yhi - ylo;
  if (na == nb && xlo >= 0 && ylo >= 0) {
    // An extent of 0 or 1 in either direction, as from a plain click, cancels the crop. Otherwise
    // anything under 9 is refused and the old window stays.
    if (dx <= 1 || dy <= 1) {
      seq->crop_active = 0;
    } else if (dx < 9 || dy < 9) {
      bell(seq);
      return;
    } else {
      if (seq->zoom_level >= 2) {
        const int z = seq->zoom_level;
        const int cx = (ca + cb) / 2, cy = (ra + rb) / 2;
        const int N = seq->crop_limit_width >= 1 ? seq->crop_limit_width : seq->first_nx;
        const int M = seq->crop_limit_height >= 1 ? seq->crop_limit_height : seq->first_ny;
        // The window is made z times the dragged size, so that the zoomed view shows just the
        // dragged part. At zoom 2, columns 40 to 60 have centre 50 and hx = 20, giving a window of
        // 30 to 70; an offset of 10 in 40 then sets zoom_h to 0.25.
        const int hx = z * (dx / 2), hy = z * (dy / 2);
        xlo = cx - hx;
        xhi = cx + hx;
        // Near an edge the window is shifted and not shrunk: centre 10 with hx = 20 gives 0 to 40.
        if (xlo < 0) {
          xlo = 0;
          xhi = 2 * hx;
        } else if (xhi >= N - 1) {
          xhi = N - 1;
          xlo = N - 1 - 2 * hx;
        }
        ylo = cy - hy;
        yhi = cy + hy;
        if (ylo < 0) {
          ylo = 0;
          yhi = 2 * hy;
        } else if (yhi >= M - 1) {
          yhi = M - 1;
          ylo = M - 1 - 2 * hy;
        }
        // A window wider than the image is kept inside it, where the shift
        // alone would start it at a negative column.
        xlo = std::max(xlo, 0);
        ylo = std::max(ylo, 0);
        const float lim = zoom_limit(z);
        const float wx = static_cast<float>(std::max(xhi - xlo, 1)), wy = static_cast<float>(std::max(yhi - ylo, 1));
        // On a mirrored display the offset counts from the other side, so the distance is taken
        // from xhi.
        const float ox = static_cast<float>(seq->options.flip_lr ? xhi - cx : cx - xlo) - static_cast<float>(dx / 2);
        seq->zoom_h = std::clamp(ox / wx, 0.0f, lim);
        seq->zoom_v = std::clamp(static_cast<float>(cy - dy / 2 - ylo) / wy, 0.0f, lim);
      }
      seq->crop_x1 = xlo;
      seq->crop_x2 = xhi;
      seq->crop_y1 = ylo;
      seq->crop_y2 = yhi;
      seq->crop_active = 1;
    }
    // Marks the reference size as unknown; ISQ_getmemplot leaves the plot unfitted until it is
    // positive again.
    seq->crop_limit_width = seq->crop_limit_height = -1;
  } else {
    // The popup appears at most five times in the process; after that only the bell sounds.
    if (g_border_messages < 5) {
      ++g_border_messages;
      char text[160];
      std::snprintf(text, sizeof text, " \n  %s \n  crop\n  rectangle! \n\n[Crosses montage border]\n",
                    random_insult_word());
      KDX_popup_message(seq->image_area, text, 1026);
    }
    bell(seq);
    return;
  }
  // Refused drags have returned by now, which leaves the crop button armed for another try.
  if (seq->crop_armed) {
    if (seq->crop_button != nullptr) KDX_invert_widget(seq->crop_button);
    seq->crop_armed = 0;
  }
  ISQ_redisplay(seq, -1, ISQ_DRIVE_REDISPLAY);
}
