// Redisplay, window size for a new physical size, the colour-bar image and
// the small services of the viewer.
#include <X11/Shell.h>
#include <Xm/Xm.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "runtime/environ.h"
#include "runtime/trace.h"
#include "widgets/button_box.h"
#include "widgets/context_help.h"
#include "widgets/imseq/display_options.h"
#include "widgets/imseq/geometry.h"
#include "widgets/imseq/graphs.h"
#include "widgets/imseq/imseq.h"
#include "widgets/imseq/keyboard.h"
#include "widgets/imseq/pointer.h"
#include "widgets/imseq/recorder.h"
#include "widgets/imseq/save_button_label.h"
#include "widgets/imseq/show.h"
#include "widgets/widget_helpers.h"
#include "widgets/x_images.h"

namespace {
// The outermost redraw in progress, by viewer and requested index, shared by all viewers. It lets
// ISQ_redisplay notice when drawing leads back to the same request.
struct {
  bool busy = false;
  KDX_imseq *seq = nullptr;
  int n = 0;
} g_guard;

// The sized image can be the same object as the given one, so it is killed separately only when
// they differ.
void drop_image_ximages(KDX_imseq *seq) {
  if (seq->sized_ximage != seq->given_ximage) KDX_kill_XImage(seq->sized_ximage);
  KDX_kill_XImage(seq->given_ximage);
  KDX_kill_XImage(seq->zoom_ximage);
  seq->sized_ximage = seq->given_ximage = seq->zoom_ximage = nullptr;
}
}  // namespace

void ISQ_send_notice(KDX_imseq *seq, KDX_imseq_notice *notice) {
  if (seq == nullptr || seq->status == nullptr || seq->status->notify == nullptr) return;
  seq->status->notify(seq, seq->getter_data, notice);
}

// On a TrueColor visual the pixels hold the colours themselves, so finished XImages keep the old
// palette until rebuilt. An owner with a notify callback is told and left to act; without one the
// bar and image are rebuilt here.
void ISQ_palette_changed(KDX_imseq *seq) {
  if (seq == nullptr || seq->live_state < 2 || seq->context->visual_class != KDX_TRUE_COLOR) return;
  if (seq->status != nullptr && seq->status->notify != nullptr) {
    KDX_imseq_notice note{};
    note.code = ISQ_NOTE_PALETTE;
    ISQ_send_notice(seq, &note);
    return;
  }
  if (seq->sized_bar != seq->given_bar) KDX_kill_XImage(seq->sized_bar);
  KDX_kill_XImage(seq->given_bar);
  seq->sized_bar = seq->given_bar = nullptr;
  ISQ_redisplay(seq, -1, ISQ_DRIVE_REDISPLAY);
}

// A negative n keeps the current index. The kind decides which cached layers are thrown away
// before ISQ_show_image runs; the graphs and the recorder follow, since they use what was just
// drawn.
void ISQ_redisplay(KDX_imseq *seq, int n, int kind) {
  if (seq == nullptr || seq->redraw_frozen || seq->live_state <= 0) return;
  // Another kind changes nothing: moving slider, index and caller to n first and then drawing nothing would show c.
  if (kind != ISQ_DRIVE_REDISPLAY && kind != ISQ_DRIVE_NEW_OVERLAY && kind != ISQ_DRIVE_NEW_IMAGE &&
      kind != ISQ_DRIVE_SHOW_INDEX)
    return;
  // A nested call for the same viewer and same n is dropped, which stops endless recursion. One
  // for another viewer or index goes ahead, but the guard still names the outer call.
  if (g_guard.busy) {
    if (g_guard.seq == seq && g_guard.n == n) {
      if (DBG_trace >= 2) {
        char note[64];
        std::snprintf(note, sizeof note, "ABORTED FOR RECURSION at n = %d", n);
        STATUS(note);
      }
      g_guard.busy = false;
      return;
    }
  } else {
    g_guard = {true, seq, n};
  }
  // Frees the guard on every way out below, including a refused image number. A nested call with
  // another viewer or index does not match and leaves the outer guard alone.
  struct release {
    KDX_imseq *s;
    int n;
    ~release() {
      if (g_guard.seq == s && g_guard.n == n) g_guard.busy = false;
    }
  } rel{seq, n};

  // Read before ISQ_set_image_number changes it, or the test for a fresh index would always fail.
  const int c = seq->current_index;
  seq->info_cache[0] = '\0';
  if (n >= 0 && !ISQ_set_image_number(seq, n)) return;
  // Clicks still queued were aimed at the old picture and must not be applied to the new one.
  if (seq->image_area != nullptr) KDX_discard_all_events(seq->image_area, ButtonPressMask);
  const bool fresh = n >= 0 && n != c;
  bool drop_image = false, drop_overlay = false;
  switch (kind) {
    case ISQ_DRIVE_REDISPLAY: drop_image = drop_overlay = true; break;
    case ISQ_DRIVE_NEW_OVERLAY:
      drop_image = fresh;
      drop_overlay = true;
      break;
    case ISQ_DRIVE_NEW_IMAGE:
      drop_image = true;
      drop_overlay = fresh;
      break;
    // With index 4 current, asking for 4 keeps both layers and asking for 5 drops both; a negative
    // n is not fresh, so it also keeps them.
    case ISQ_DRIVE_SHOW_INDEX: drop_image = drop_overlay = fresh; break;
    default: return;
  }
  if (drop_image) {
    mri_free(seq->image_shown);
    seq->image_shown = nullptr;
  }
  if (drop_overlay) {
    mri_free(seq->overlay_image);
    seq->overlay_image = nullptr;
  }
  // The ximages go when either layer does, since they are made for the pair.
  if (drop_image || drop_overlay) drop_image_ximages(seq);
  seq->range_label[0] = '\0';
  // Must come before the steps below: the row graph reads shown.float_copy, and the recorder needs
  // given_ximage, which may just have been dropped.
  ISQ_show_image(seq);
  ISQ_rowgraph_draw(seq);
  ISQ_surfgraph_draw(seq);
  if (seq->live_state >= 2) ISQ_set_crop_hint(seq);
  if (seq->graymap_window != nullptr) ISQ_graymap_draw(seq);
  if (seq->record_when >= 2 && seq->zoom_level == 1) {
    // The huge default position is clamped by ISQ_record_addim to the last image, so with method 1
    // the copy is appended. Choice 2 inserts before index 0; the others work from the recorder's
    // current image.
    int pos = 987654321, method = 1;
    switch (seq->record_where) {
      case 2:
        pos = 0;
        method = -1;
        break;
      case 4:
        pos = -1;
        method = -1;
        break;
      case 8:
        pos = -1;
        method = 1;
        break;
      case 16:
        pos = -1;
        method = 0;
        break;
      case 32:
        pos = -2;
        method = 0;
        break;
      case 64:
        pos = -3;
        method = 0;
        break;
      default: break;
    }
    ISQ_record_addim(seq, pos, method);
    // The value 2 records one image and then turns itself off; larger values go on recording at
    // each redraw.
    if (seq->record_when == 2) {
      seq->record_when = 1;
      if (seq->record_when_box != nullptr) KDX_set_bbox(seq->record_when_box, 1);
      if (seq->record_button != nullptr) KDX_invert_widget(seq->record_button);
    }
  }
}

// Turns a new physical size into pixels using the present scale. A width of 100 over 200 pixels
// gives 0.5 per pixel, so a new width of 150 asks for 300 pixels before the screen limits apply.
void ISQ_reset_dimen(KDX_imseq *seq, float new_width, float new_height) {
  if (seq == nullptr || seq->live_state < 1) return;
  int wx = 0, hy = 0;
  KDX_widget_geom(seq->image_area, &wx, &hy, nullptr, nullptr);
  if (wx < 1 || hy < 1) return;
  float sx = seq->phys_width / wx, sy = seq->phys_height / hy;
  // With a fixed aspect both directions must share one scale, so the geometric mean is used: 0.5
  // and 0.32 give 0.4.
  if (!seq->options.any_aspect) sx = sy = std::sqrt(sx * sy);
  // Written as a negated test so that a NaN from the square root is refused too.
  if (!(sx > 0) || !(sy > 0)) return;
  double W = static_cast<int>(static_cast<double>(new_width / sx) + 0.5);
  double H = static_cast<int>(static_cast<double>(new_height / sy) + 0.5);
  const double minfrac = ISQ_fraction_setting(my_getenv("ORNU_IMAGE_MINFRAC"), 1.0, 0.02);
  const double maxfrac = ISQ_fraction_setting(my_getenv("ORNU_IMAGE_MAXFRAC"), 1.0, 0.9);
  const int SW = seq->context->screen_width, SH = seq->context->screen_height;
  ISQ_screen_fit(&W, &H, SW, SH, minfrac, maxfrac);
  int iw = static_cast<int>(W + 0.49), ih = static_cast<int>(H + 0.49);
  if (DBG_trace >= 2) {
    char note[160];
    std::snprintf(note, sizeof note, "last wid=%f hei=%f  new wid=%f hei=%f", double(seq->phys_width),
                  double(seq->phys_height), double(new_width), double(new_height));
    STATUS(note);
    std::snprintf(note, sizeof note, "new xwide=%d yhigh=%d  scale_x=%f _y=%f", iw, ih, double(sx), double(sy));
    STATUS(note);
  }
  // Stored after the scale has been worked out from the old values. The requested size is kept
  // even where the screen fit made the window smaller.
  seq->phys_width = new_width;
  seq->phys_height = new_height;
  // The image then fills only image_share of the window each way, so the window is enlarged to
  // match: 400 pixels at a share of 0.8 need 500. One factor f shrinks both sides, which keeps the
  // shape.
  if (seq->onoff_state) {
    double fw = static_cast<int>(iw / seq->image_share + 0.49), fh = static_cast<int>(ih / seq->image_share + 0.49);
    const double f = ISQ_screen_limit(fw, fh, SW, SH, maxfrac);
    iw = static_cast<int>(fw * f);
    ih = static_cast<int>(fh * f);
  }
  // The aspect hints go in before the size, so the new size is not held to the old ratio. A free
  // aspect still stays between 1:20 and 20:1.
  if (seq->options.any_aspect)
    XtVaSetValues(seq->shell, XmNminAspectX, 1, XmNminAspectY, 20, XmNmaxAspectX, 20, XmNmaxAspectY, 1, nullptr);
  else
    XtVaSetValues(seq->shell, XmNminAspectX, iw, XmNminAspectY, ih, XmNmaxAspectX, iw, XmNmaxAspectY, ih, nullptr);
  XtVaSetValues(seq->shell, XmNwidth, static_cast<Dimension>(iw), XmNheight, static_cast<Dimension>(ih), nullptr);
  int w = 0, h = 0, x = 0, y = 0;
  KDX_widget_geom(seq->shell, &w, &h, &x, &y);
  bool moved = false;
  // The test is on the window's centre: x = -300 with width 400 puts it at -100, so the window is
  // brought back to x = 10.
  if (x + w / 2 <= 0) {
    x = 10;
    moved = true;
  }
  if (y + h / 2 <= 0) {
    y = 10;
    moved = true;
  }
  if (moved) XtVaSetValues(seq->shell, XmNx, static_cast<Position>(x), XmNy, static_cast<Position>(y), nullptr);
  if (seq->dialog != nullptr && XtWindow(seq->dialog) != 0 && seq->live_state >= 2 && !seq->dialog_closing)
    ISQ_place_widget(seq->shell, seq->dialog);
}

// Builds a column one pixel wide with the highest colour index on top: for 128 colours the values
// run from 127 down to 0. The sized copy is left null.
void ISQ_make_bar(KDX_imseq *seq) {
  if (seq == nullptr || seq->live_state < 1) return;
  if (seq->sized_bar != seq->given_bar) KDX_kill_XImage(seq->sized_bar);
  KDX_kill_XImage(seq->given_bar);
  seq->sized_bar = seq->given_bar = nullptr;
  const int n = std::max(seq->context->image_color_count, 1);
  MRI_IMAGE *bar = mri_new(1, n, MRI_short);
  int16_t *p = mri_short_ptr(bar);
  for (int i = 0; i < n; ++i) p[i] = static_cast<int16_t>(n - 1 - i);
  seq->given_bar = mri_to_XImage(seq->context, bar);
  mri_free(bar);
}

// Clearing the id makes a second stop harmless, as an expired or removed timer must not be removed
// again.
void ISQ_timer_stop(KDX_imseq *seq) {
  if (seq == nullptr) return;
  if (seq->timer_id != 0) XtRemoveTimeOut(seq->timer_id);
  seq->timer_id = 0;
}

// A byte copy, so pointers inside the record are shared with the original. The block comes from
// XtMalloc and must be released with XtFree.
KDX_imseq_info *ISQ_copy_status(const KDX_imseq_info *status) {
  if (status == nullptr) return nullptr;
  auto *copy = reinterpret_cast<KDX_imseq_info *>(XtMalloc(sizeof(KDX_imseq_info)));
  std::memcpy(copy, status, sizeof(KDX_imseq_info));
  return copy;
}

// The owner answers by writing into the notice during the call. Fields it leaves alone stay at
// -666, so callers can take a negative value as no answer.
void ISQ_query_focus(KDX_imseq *seq, int out[3]) {
  out[0] = out[1] = out[2] = -666;
  if (seq == nullptr || seq->status == nullptr || seq->status->notify == nullptr) return;
  KDX_imseq_notice note{};
  note.code = ISQ_NOTE_FOCUS_QUERY;
  note.x_image = note.y_image = note.value = -666;
  ISQ_send_notice(seq, &note);
  out[0] = note.x_image;
  out[1] = note.y_image;
  out[2] = note.value;
}

void ISQ_place_dialog(KDX_imseq *seq) {
  if (seq == nullptr || seq->live_state < 2 || seq->dialog_closing || seq->dialog == nullptr) return;
  ISQ_place_widget(seq->shell, seq->dialog);
}
