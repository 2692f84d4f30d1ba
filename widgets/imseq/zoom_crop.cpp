// Zoomed drawing, panning, the crop rectangle and the display flips.
#include <X11/Xlib.h>
#include <Xm/Xm.h>

#include <cstdio>

#include "image/mri_dup2D.h"
#include "runtime/trace.h"
#include "widgets/choosers.h"
#include "widgets/context_help.h"
#include "widgets/imseq/geometry.h"
#include "widgets/imseq/imseq.h"
#include "widgets/imseq/keyboard.h"
#include "widgets/imseq/pointer.h"
#include "widgets/imseq/save_button_label.h"
#include "widgets/imseq/show.h"
#include "widgets/plot_x11.h"
#include "widgets/widget_helpers.h"
#include "widgets/x_images.h"

// Rewrites the point in place, using the viewer's current rotation and left-right flip and the
// first_nx by first_ny size. Its partner below takes the same settings, so a change to one must be
// matched in the other.
void ISQ_flipxy(KDX_imseq *seq, int *x, int *y) {
  ISQ_flip_point(seq->options.rotation, seq->options.flip_lr, seq->first_nx, seq->first_ny, x, y);
}

void ISQ_unflipxy(KDX_imseq *seq, int *x, int *y) {
  ISQ_unflip_point(seq->options.rotation, seq->options.flip_lr, seq->first_nx, seq->first_ny, x, y);
}

namespace {
// Set while ISQ_show_zoom is drawing, so that a nested call returns -1 at once. A return added
// after the flag is set must clear it, or zoomed drawing stops for good.
bool g_zoom_busy = false;
bool g_pixmap_error = false;
// Xlib's default handler ends the program on a protocol error. This one only notes it, so a pixmap
// that is too large can be reported and the zoom given up.
int ISQ_zoom_xerror_handler(Display *, XErrorEvent *) {
  g_pixmap_error = true;
  return 0;
}

void send_zoom_pan(KDX_imseq *seq) {
  if (seq->live_state < 2) return;
  KDX_imseq_notice note{};
  note.code = ISQ_NOTE_ZOOM_PAN;
  note.value = 0;
  ISQ_send_notice(seq, &note);
}

// Inverting is a toggle, so this may be called only while panning is on; a second call would leave
// the button looking pressed.
void leave_pan_mode(KDX_imseq *seq) {
  seq->panning = 0;
  KDX_alter_widget_cursor(seq->image_area, -68, "yellow", "blue");
  if (seq->pan_button != nullptr) KDX_invert_widget(seq->pan_button);
}
}  // namespace

// Keeps the whole magnified picture in a pixmap and copies a window-sized part of it to the
// screen. The costly steps run only when the pixmap or the image is missing or has the wrong size;
// a pan needs just the final copy. Returns 1 when drawn and -1 otherwise.
int ISQ_show_zoom(KDX_imseq *seq) {
  if (g_zoom_busy) {
    STATUS(" recursive entry!");
    return -1;
  }
  if (seq == nullptr || seq->image_area == nullptr || XtWindow(seq->image_area) == 0) return -1;
  g_zoom_busy = true;
  KDX_DC *dc = seq->context;
  int wx = 0, hy = 0;
  KDX_widget_geom(seq->image_area, &wx, &hy, nullptr, nullptr);
  // The pixmap covers the window magnified: a 300 by 200 window at level 3 needs 900 by 600.
  const int pw = seq->zoom_level * wx, ph = seq->zoom_level * hy;
  bool label_inverted = false;
  bool redraw_pixmap = false;
  if (seq->zoom_pixmap != 0 && (seq->zoom_pixmap_width != pw || seq->zoom_pixmap_height != ph)) {
    XFreePixmap(dc->display, seq->zoom_pixmap);
    seq->zoom_pixmap = 0;
  }
  if (seq->zoom_pixmap == 0) {
    // X errors arrive later than the call: synchronise inside the handler's window.
    g_pixmap_error = false;
    // Lets errors from earlier requests reach the usual handler first, so they are not mistaken
    // for a failed pixmap.
    XSync(dc->display, False);
    XErrorHandler old = XSetErrorHandler(ISQ_zoom_xerror_handler);
    Pixmap pm = XCreatePixmap(dc->display, XtWindow(seq->image_area), pw, ph, dc->depth);
    XSync(dc->display, False);
    XSetErrorHandler(old);
    if (g_pixmap_error) {
      std::fprintf(stderr, "** Can't zoom - out of memory! **\n\a");
      // Cleared before the callback below, which redisplays the viewer and may come back into this
      // function. The field is set to 1 first because the callback reads the new level from it.
      g_zoom_busy = false;
      if (seq->zoom_field != nullptr) {
        AV_assign_ival(seq->zoom_field, 1);
        ISQ_zoom_av_CB(seq->zoom_field, seq);
      }
      return -1;
    }
    seq->zoom_pixmap = pm;
    seq->zoom_pixmap_width = pw;
    seq->zoom_pixmap_height = ph;
    // The old image has to go with the old pixmap: painting happens only after the image is
    // rebuilt or resized, so a kept image of the right size would leave the new pixmap blank.
    KDX_kill_XImage(seq->zoom_ximage);
    seq->zoom_ximage = nullptr;
  }
  if (seq->zoom_ximage == nullptr && seq->given_ximage != nullptr) {
    // The inverted label shows that magnifying is under way; the flag makes sure it is turned back
    // exactly once, after the copy.
    if (seq->zoom_field != nullptr) {
      KDX_invert_widget(seq->zoom_field->label);
      label_inverted = true;
    }
    MRI_IMAGE *rgb = XImage_to_mri(dc, seq->given_ximage, 3);
    if (rgb != nullptr) {
      MRI_IMAGE *big = mri_dup2D(seq->zoom_level, rgb);
      mri_free(rgb);
      if (big != nullptr) {
        seq->zoom_ximage = mri_to_XImage(dc, big);
        mri_free(big);
      }
    }
    redraw_pixmap = true;
  }
  // The magnified image follows the given image's size, the pixmap the window's. A 256-wide image
  // at level 2 is 512 wide, but a 300-wide window needs 600.
  if (seq->zoom_ximage != nullptr && (seq->zoom_ximage->width != pw || seq->zoom_ximage->height != ph)) {
    XImage *sized = resize_XImage(dc, seq->zoom_ximage, pw, ph);
    // The old image is destroyed only if a different one came back; otherwise the viewer would
    // keep a pointer to a freed image.
    if (sized != nullptr && sized != seq->zoom_ximage) {
      KDX_kill_XImage(seq->zoom_ximage);
      seq->zoom_ximage = sized;
    }
    redraw_pixmap = true;
  }
  if (redraw_pixmap && seq->zoom_ximage != nullptr) {
    XPutImage(dc->display, seq->zoom_pixmap, dc->default_gc, seq->zoom_ximage, 0, 0, 0, 0, pw, ph);
    // The overlay is drawn magnified with the image, over the whole pixmap.
    if (!seq->options.hide_overlay && seq->shown.plot != nullptr)
      memplot_to_X11(dc->display, seq->zoom_pixmap, seq->shown.plot, 0, 0, MEMPLOT_FREE_ASPECT);
  }
  const int sx = ISQ_zoom_source(pw, wx, seq->zoom_h), sy = ISQ_zoom_source(ph, hy, seq->zoom_v);
  XCopyArea(dc->display, seq->zoom_pixmap, XtWindow(seq->image_area), dc->default_gc, sx, sy, wx, hy, 0, 0);
  if (label_inverted) KDX_invert_widget(seq->zoom_field->label);
  // The window has just been painted in full, so exposures still waiting would only repeat the
  // work.
  KDX_discard_events(seq->image_area, ExposureMask);
  g_zoom_busy = false;
  return 1;
}

// At level 1 the whole picture is visible and there is nothing to pan. When the step returns false
// there is neither a redraw nor a notice.
void ISQ_actually_pan(KDX_imseq *seq, int dx, int dy) {
  if (seq == nullptr || seq->live_state < 2 || seq->zoom_level == 1 || seq->zoom_ximage == nullptr) return;
  if (!ISQ_pan_step(seq->zoom_level, dx, dy, &seq->zoom_h, &seq->zoom_v)) return;
  ISQ_show_zoom(seq);
  send_zoom_pan(seq);
}

// Works on a copy of the rectangle, in the order x1, x2, y1, y2, and stores it only if the new one
// is accepted. Passing 0 for redraw leaves the display to the caller.
void ISQ_adjust_crop(KDX_imseq *seq, int dx1, int dx2, int dy1, int dy2, int redraw) {
  if (seq == nullptr || seq->live_state < 2 || !seq->crop_active) return;
  int r[4] = {seq->crop_x1, seq->crop_x2, seq->crop_y1, seq->crop_y2};
  bool ok;
  // Four zero steps are not "do nothing": they ask for the rectangle to be centred on the current
  // focus.
  if (dx1 == 0 && dx2 == 0 && dy1 == 0 && dy2 == 0) {
    int focus[3];
    ISQ_query_focus(seq, focus);
    ok = ISQ_crop_recentred(focus[0], focus[1], seq->crop_limit_width, seq->crop_limit_height, r);
  } else {
    ok = ISQ_crop_moved(seq->options.rotation, seq->options.flip_lr, seq->first_nx, seq->first_ny, dx1, dx2, dy1, dy2,
                        seq->crop_limit_width, seq->crop_limit_height, r);
  }
  if (!ok) return;
  seq->crop_x1 = r[0];
  seq->crop_x2 = r[1];
  seq->crop_y1 = r[2];
  seq->crop_y2 = r[3];
  if (redraw) ISQ_redisplay(seq, -1, ISQ_DRIVE_REDISPLAY);
}

void ISQ_cropsize_CB(Widget, void *s, KDX_choose_cbs *cbs) {
  auto *seq = static_cast<KDX_imseq *>(s);
  if (seq == nullptr || seq->live_state < 2 || cbs == nullptr || cbs->value_ptr == nullptr) return;
  const float *v = static_cast<const float *>(cbs->value_ptr);
  const int w = static_cast<int>(v[0]), h = static_cast<int>(v[1]);
  int W = seq->first_nx, H = seq->first_ny;
  // While a crop is active the bounds come from the stored limits instead of first_nx and
  // first_ny.
  if (seq->crop_active && seq->crop_limit_width > 0) {
    W = seq->crop_limit_width;
    H = seq->crop_limit_height;
  }
  int r[4];
  if (!ISQ_crop_centred(w, h, W, H, r)) return;
  seq->crop_x1 = r[0];
  seq->crop_x2 = r[1];
  seq->crop_y1 = r[2];
  seq->crop_y2 = r[3];
  seq->crop_active = 1;
  ISQ_redisplay(seq, -1, ISQ_DRIVE_REDISPLAY);
}

void ISQ_set_crop_hint(KDX_imseq *seq) {
  if (seq == nullptr || seq->live_state < 2 || seq->crop_button == nullptr) return;
  static char hint[128];
  // Both ends belong to the crop, hence the + 1: 10..19 is shown as w=10. The text buffer is
  // static and is rewritten by the next call, whichever viewer makes it.
  if (seq->crop_active)
    std::snprintf(hint, sizeof hint, "Crop image: %d..%d[w=%d] X %d..%d[h=%d]", seq->crop_x1, seq->crop_x2,
                  seq->crop_x2 - seq->crop_x1 + 1, seq->crop_y1, seq->crop_y2, seq->crop_y2 - seq->crop_y1 + 1);
  else
    std::snprintf(hint, sizeof hint, "Crop image");
  KDX_register_hint(seq->crop_button, hint);
}

// Takes the new level from the arrow field, adjusts the controls, then drops the cached picture
// and redraws. ISQ_show_zoom also calls it directly to fall back to level 1.
void ISQ_zoom_av_CB(KDX_arrowval *av, void *s) {
  auto *seq = static_cast<KDX_imseq *>(s);
  if (seq == nullptr || av != seq->zoom_field || seq->live_state < 2) return;
  // Zoom is not available with a montage or this kind of dialog: the field and level go back to 1
  // with a bell, and nothing is redrawn.
  if (seq->montage[0] > 1 || seq->montage[1] > 1 || seq->dialog_kind == 2) {
    AV_assign_ival(av, 1);
    seq->zoom_level = 1;
    XBell(seq->context->display, 100);
    return;
  }
  // The old level is kept because the offsets are converted from it to the new one.
  const int a = seq->zoom_level, z = av->int_value;
  if (av->label != nullptr) KDX_set_widget_label(av->label, z == 1 ? "z" : "Z");
  seq->zoom_level = z;
  ISQ_zoom_offsets(a, z, &seq->zoom_h, &seq->zoom_v);
  if (seq->pan_button != nullptr && (XtIsSensitive(seq->pan_button) != 0) != (z >= 2)) {
    XtSetSensitive(seq->pan_button, z >= 2);
    KDX_expose_widget(seq->pan_button);
  }
  // The arrows stop at the ends of the range: down works from 2, up only below 4.
  if (av->arrow_dec != nullptr) XtSetSensitive(av->arrow_dec, z >= 2);
  if (av->arrow_inc != nullptr) XtSetSensitive(av->arrow_inc, z < 4);
  if (z == 1 && seq->panning) leave_pan_mode(seq);
  // Both cached forms belong to the old level and must go before the redisplay, so that the next
  // zoomed drawing builds them anew.
  if (seq->zoom_pixmap != 0) {
    XFreePixmap(seq->context->display, seq->zoom_pixmap);
    seq->zoom_pixmap = 0;
    seq->zoom_pixmap_width = seq->zoom_pixmap_height = 0;
  }
  KDX_kill_XImage(seq->zoom_ximage);
  seq->zoom_ximage = nullptr;
  ISQ_redisplay(seq, -1, ISQ_DRIVE_REDISPLAY);
  send_zoom_pan(seq);
}
