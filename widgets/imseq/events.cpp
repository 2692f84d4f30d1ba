// The X event handler of the image area and the colour bar.
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <Xm/RowColumn.h>
#include <Xm/Xm.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "runtime/environ.h"
#include "runtime/ni_memory.h"
#include "runtime/trace.h"
#include "widgets/imseq/display_options.h"
#include "widgets/imseq/graphs.h"
#include "widgets/imseq/image_saver.h"
#include "widgets/imseq/imseq.h"
#include "widgets/imseq/keyboard.h"
#include "widgets/imseq/montage_dialog.h"
#include "widgets/imseq/pointer.h"
#include "widgets/imseq/save_button_label.h"
#include "widgets/imseq/show.h"
#include "widgets/plot_window.h"
#include "widgets/widget_helpers.h"
#include "widgets/x_images.h"

// Gives the modifier bits that turn a wheel turn into its alternate action. Callers set debug to 0
// first, and a nonzero value afterwards turns on wheel_trace.
int ISQ_wheel_mask_value(int *debug);

namespace {

// These flags are shared by every viewer, not kept per KDX_imseq. g_clear_modifiers carries a
// shift+ctrl press or drag over to image_release, which strips those modifiers; a key press or a
// new button press clears it.
bool g_busy = false, g_resizing = false, g_clear_modifiers = false;
// One buffer serves each notice, so its contents last only until the next send.
KDX_imseq_notice g_notice;

// Resets the whole notice before filling it, so no field of an earlier event, such as its key,
// carries over into this one.
void send(KDX_imseq *seq, int code, XEvent *ev, int x, int y, int value, int key = 0) {
  g_notice = KDX_imseq_notice{};
  g_notice.code = code;
  g_notice.xevent = ev;
  g_notice.x_image = x;
  g_notice.y_image = y;
  g_notice.value = value;
  g_notice.keychar = key;
  ISQ_send_notice(seq, &g_notice);
}

bool has_notify(const KDX_imseq *seq) { return seq->status != nullptr && seq->status->notify != nullptr; }

void drop_bar_and_redraw(KDX_imseq *seq) { ISQ_palette_changed(seq); }

// Drops the fitted image when its size no longer matches the window and has it shown again. When
// the size already matches it returns early, so repeated configure events cost nothing.
void structure_image(KDX_imseq *seq) {
  int w = 0, h = 0;
  KDX_widget_geom(seq->image_area, &w, &h, nullptr, nullptr);
  XImage *xi = seq->sized_ximage;
  if (xi != nullptr && xi->width == w && xi->height == h) return;
  seq->press_win_width = seq->press_win_height = -1;
  // sized_ximage may be the same pointer as given_ximage, which must survive a resize. Only a
  // separate fitted copy is freed, and the pointer is cleared before ISQ_show_image can use it.
  if (xi != seq->given_ximage) KDX_kill_XImage(xi);
  seq->sized_ximage = nullptr;
  ISQ_show_image(seq);
  if (KDX_x11_redraw_mode() != 0) KDX_force_expose(seq->form, 0);
}

void structure_bar(KDX_imseq *seq) {
  int w = 0, h = 0;
  KDX_widget_geom(seq->colour_bar, &w, &h, nullptr, nullptr);
  XImage *xi = seq->sized_bar;
  if (xi != nullptr && xi->width == w && xi->height == h) return;
  if (xi != seq->given_bar) KDX_kill_XImage(xi);
  seq->sized_bar = nullptr;
  ISQ_show_bar(seq);
}

// The first letter of where selects the last line: "imag" also reports slice or threshold, while
// "wbar" prints just the button and masks.
void wheel_trace(const char *where, unsigned button, unsigned state, bool threshold) {
  std::fprintf(stderr, "Scrollwheel (%s): button=%u ; state mask=%xx\n", where, button, state);
  std::fprintf(stderr, "  (mask: shift=%xx ctrl=%xx mod1=%xx mod2=%xx mod3=%xx mod4=%xx mod5=%xx)\n", 1, 4, 8, 16, 32,
               64, 128);
  if (where[0] == 'i') std::fprintf(stderr, "%s\n", threshold ? "  change threshold" : "  change slice");
}

// Offers the key to ISQ_handle_keypress first and sends a key notice only when that returns zero.
// The timer stops on any key, even one that is then ignored because a mouse button is held.
void key_press(KDX_imseq *seq, Widget w, XEvent *ev) {
  ISQ_timer_stop(seq);
  g_clear_modifiers = false;
  if (ev->xkey.state & (Button1Mask | Button2Mask | Button3Mask)) return;
  char buf[32] = {0};
  KeySym ks = 0;
  // XLookupString does not terminate its text, so one byte of the zeroed buffer is held back.
  const int n = XLookupString(&ev->xkey, buf, sizeof buf - 1, &ks, nullptr);
  // Keys without text, and those whose keysym is 256 or more, go by keysym and modifier state.
  // Return is one of these: it yields a character, but its keysym is 0xff0d. Other keys go by
  // their character with state 0.
  if (n == 0 || ks >= 256) {
    if (!seq->is_recorder) ISQ_handle_keypress(seq, ks, ev->xkey.state);
    return;
  }
  if (ISQ_handle_keypress(seq, static_cast<unsigned char>(buf[0]), 0)) return;
  if (seq->is_recorder || seq->draw_active || seq->panning) return;
  if (w == seq->image_area && has_notify(seq))
    send(seq, ISQ_NOTE_KEY, ev, 0, 0, seq->current_index, static_cast<unsigned char>(buf[0]));
}

void bar_press(KDX_imseq *seq, Widget w, XEvent *ev) {
  g_clear_modifiers = false;
  const unsigned button = ev->xbutton.button;
  if (button == Button3) {
    if (seq->bar_menu != nullptr) {
      XmMenuPosition(seq->bar_menu, &ev->xbutton);
      XtManageChild(seq->bar_menu);
    }
  } else if (button == Button1) {
    // The free-aspect option is switched off just for this reset and then put back, so the click
    // does not change the user's setting.
    const int keep = seq->options.any_aspect;
    seq->options.any_aspect = 0;
    ISQ_reset_dimen(seq, seq->phys_width, seq->phys_height);
    seq->options.any_aspect = keep;
  } else if (button == Button4 || button == Button5) {
    int debug = 0;
    const int mask = ISQ_wheel_mask_value(&debug);
    const int step = button == Button4 ? -1 : 1;
    if (ev->xbutton.state & mask)
      DC_ramp_brightness(seq->context, step);
    else
      DC_gray_stretch(seq->context, step);
    if (debug) wheel_trace("wbar", button, ev->xbutton.state, false);
    drop_bar_and_redraw(seq);
  }
  KDX_discard_events(w, ButtonPressMask);
}

// Tests run from most to least specific: wheel, crop, drawing, modified Button3, then plain
// clicks. Each branch returns, so moving one changes which gesture wins.
void image_press(KDX_imseq *seq, Widget w, XEvent *ev) {
  g_clear_modifiers = false;
  if (seq->is_recorder || seq->panning) return;
  XButtonEvent *be = &ev->xbutton;
  // Start point of a possible stroke. image_motion measures from it and moves it along, and
  // image_release uses it to tell a click from a drag.
  seq->stroke_x = be->x;
  seq->stroke_y = be->y;
  seq->stroking = 0;
  const unsigned state = be->state;
  if (be->button == Button4 || be->button == Button5) {
    if (seq->draw_enabled) return;
    int debug = 0;
    const int mask = ISQ_wheel_mask_value(&debug);
    const bool threshold = (state & mask) != 0;
    if (threshold) {
      // With the threshold modifier the wheel is reported as a typed key, '}' for Button4 and '{'
      // for Button5, so the receiver sees no wheel event code.
      if (has_notify(seq)) send(seq, ISQ_NOTE_KEY, ev, 0, 0, seq->current_index, be->button == Button4 ? '}' : '{');
    } else {
      const bool rev = ORNU_yesenv("ORNU_INDEX_SCROLLREV") != 0;
      // The inequality acts as an exclusive or: Button4 steps -1 normally and +1 when
      // ORNU_INDEX_SCROLLREV is yes; Button5 does the opposite.
      const int step = ((be->button == Button4) != rev) ? -1 : 1;
      ISQ_timer_stop(seq);
      const int n = seq->current_index + step;
      // A step past either end is dropped, not wrapped: at index 0 a step of -1 gives n = -1 and
      // nothing is redrawn.
      if (n >= 0 && n < seq->status->image_count) ISQ_redisplay(seq, n, ISQ_DRIVE_REDISPLAY);
    }
    KDX_discard_events(w, ButtonPressMask);
    if (debug) wheel_trace("imag", be->button, state, threshold);
    return;
  }
  // Buttons 4 and 5 have already returned, so this drops extra buttons such as 6 and 7.
  if (be->button > Button3) return;
  KDX_widget_geom(w, &seq->press_win_width, &seq->press_win_height, nullptr, nullptr);
  KDX_discard_events(w, ButtonPressMask);
  if ((be->button == Button2 && (state & ShiftMask)) || seq->crop_armed) {
    ISQ_cropper(seq, be);
    return;
  }
  // The event itself is rewritten so ISQ_button2_EV sees a Button2 press. image_release and
  // image_motion apply the same pen and shift test; all three must agree, or a stroke would start
  // in one handler and end in another.
  if (be->button == Button1 && (seq->pen_on == 1 || ((state & ShiftMask) && !(state & ControlMask))))
    be->button = Button2;
  if (be->button == Button2) {
    if (seq->draw_enabled) ISQ_button2_EV(w, seq, ev, nullptr);
    return;
  }
  if (seq->draw_active) return;
  const bool shift = state & ShiftMask, ctrl = state & ControlMask, alt = state & Mod1Mask;
  if (be->button == Button3 && (shift || ctrl || alt)) {
    // Shift is tested before alt, so shift+alt opens the display controls. The return below also
    // covers choices that open nothing, so a modified Button3 never goes out as a button notice.
    if (shift && !ctrl) {
      ISQ_but_disp_CB(seq->disp_button, seq, nullptr);
    } else if (ctrl && shift) {
      if (seq->bar_menu != nullptr) {
        XmMenuPosition(seq->bar_menu, be);
        XtManageChild(seq->bar_menu);
      }
    } else if (ctrl) {
      // Montage needs at least two images; with fewer, ctrl+Button3 falls back to the bar menu.
      if (seq->status->image_count >= 2) {
        ISQ_montage_CB(seq->mont_button, seq, nullptr);
      } else if (seq->bar_menu != nullptr) {
        XmMenuPosition(seq->bar_menu, be);
        XtManageChild(seq->bar_menu);
      }
    } else if (alt) {
      if (seq->options.save_single || seq->status->image_count >= 2) ISQ_but_save_CB(seq->save_button, seq, nullptr);
    }
    return;
  }
  if (!has_notify(seq)) return;
  seq->press_win_width = -1;
  int x = 0, y = 0, nim = 0;
  ISQ_mapxy(seq, be->x, be->y, &x, &y, &nim);
  if (shift && ctrl) g_clear_modifiers = true;
  // A plain Button1 press is left out because it may begin a stroke; image_release reports it once
  // the pointer is known to have stayed close. Ctrl+Button1 is sent as Button3.
  const bool send_now =
      (be->button == Button1 && ctrl && !shift) || be->button == Button3 || (be->button == Button1 && shift && ctrl);
  if (!send_now) return;
  if (be->button == Button1 && ctrl && !shift) be->button = Button3;
  send(seq, ISQ_NOTE_BUTTON, ev, x, y, nim);
}

void image_release(KDX_imseq *seq, Widget w, XEvent *ev) {
  XButtonEvent *be = &ev->xbutton;
  if (be->button != Button1) return;
  const unsigned state = be->state;
  if (seq->pen_on == 1 || ((state & ShiftMask) && !(state & ControlMask))) {
    be->button = Button2;
    if (seq->draw_enabled) ISQ_button2_EV(w, seq, ev, nullptr);
    return;
  }
  // Read and cleared ahead of the panning and stroke returns, so the flag does not leak into the
  // next click.
  const bool was_drag = seq->shift_ctrl_drag != 0;
  seq->shift_ctrl_drag = 0;
  if (seq->panning) {
    // Panning ends with the first release unless ORNU_KEEP_PANNING is yes.
    if (!ORNU_yesenv("ORNU_KEEP_PANNING")) {
      seq->panning = 0;
      KDX_alter_widget_cursor(seq->image_area, -68, "yellow", "blue");
      if (seq->pan_button != nullptr) KDX_invert_widget(seq->pan_button);
    }
    return;
  }
  if (seq->stroking) {
    drop_bar_and_redraw(seq);
    seq->stroking = 0;
    if (seq->graymap_window != nullptr && ORNU_yesenv("ORNU_STROKE_AUTOPLOT")) {
      NI_sleep(666);
      // Closed through its plot window, whose kill callback forgets it.
      memplot_window_delete(seq->aux.graymap_window);
      seq->graymap_window = nullptr;
    }
    return;
  }
  if (!has_notify(seq)) return;
  // The distance is the sum of both axes: 4 + 3 = 7 still counts as a click, 5 + 3 = 8 does not. A
  // shift+ctrl drag is exempt, since it normally ends far from its start.
  if (!was_drag && std::abs(be->x - seq->stroke_x) + std::abs(be->y - seq->stroke_y) > 7) return;
  seq->press_win_width = -1;
  int x = 0, y = 0, nim = 0;
  ISQ_mapxy(seq, be->x, be->y, &x, &y, &nim);
  if (g_clear_modifiers) {
    be->state &= ~static_cast<unsigned>(ShiftMask | ControlMask);
    g_clear_modifiers = false;
  }
  send(seq, ISQ_NOTE_BUTTON, ev, x, y, nim);
}

// Runs only while Button1 is held, as dispatch checks. In order it tries drawing, shift+ctrl drag,
// panning and finally a contrast stroke.
void image_motion(KDX_imseq *seq, Widget w, XEvent *ev) {
  XMotionEvent *me = &ev->xmotion;
  const unsigned state = me->state;
  const bool shift = state & ShiftMask, ctrl = state & ControlMask;
  if ((shift && !ctrl) || seq->pen_on == 1) {
    me->state |= Button2Mask;
    if (seq->draw_enabled) ISQ_button2_EV(w, seq, ev, nullptr);
    return;
  }
  if (shift && ctrl) {
    if (!has_notify(seq)) return;
    int x = 0, y = 0, nim = 0;
    ISQ_mapxy(seq, me->x, me->y, &x, &y, &nim);
    send(seq, ISQ_NOTE_DRAG, ev, x, y, nim);
    g_clear_modifiers = true;
    seq->shift_ctrl_drag = 1;
    return;
  }
  if (seq->panning) {
    if (seq->zoom_level != 1 && seq->zoom_ximage != nullptr) {
      // Only the direction counts: moving left by 1 pixel or by 40 gives dx = 1, one pan step per
      // motion event.
      const int dx = me->x < seq->last_pan_x ? 1 : (me->x > seq->last_pan_x ? -1 : 0);
      const int dy = me->y < seq->last_pan_y ? 1 : (me->y > seq->last_pan_y ? -1 : 0);
      ISQ_actually_pan(seq, dx, dy);
      seq->last_pan_x = me->x;
      seq->last_pan_y = me->y;
    }
    return;
  }
  if (seq->context->use_color_ramp || (me->x == seq->stroke_x && me->y == seq->stroke_y)) return;
  double T = 32;
  if (my_getenv("ORNU_STROKE_THRESHOLD") != nullptr) {
    T = ORNU_numenv("ORNU_STROKE_THRESHOLD");
    if (!(T >= 1)) return;  // below 1, or NaN: strokes off
  }
  // T pixels make one step. With the default 32, 16 pixels round to 0 and 17 to 1. When both are 0
  // the start point stays put, so slow movement adds up until it counts.
  const int dx = static_cast<int>(std::rint((me->x - seq->stroke_x) / T));
  const int dy = static_cast<int>(std::rint((me->y - seq->stroke_y) / T));
  if (dx == 0 && dy == 0) return;
  if (seq->image_shown != nullptr && seq->image_shown->kind == MRI_rgb) {
    // RGB images use only the sign of dx and dy, one fixed change per event, whereas the gray path
    // below passes on the step count.
    if (dx > 0) seq->colour_gamma *= 0.95f;
    if (dx < 0) seq->colour_gamma /= 0.95f;
    if (dy < 0) seq->colour_shift += 0.014f;
    if (dy > 0) seq->colour_shift -= 0.014f;
    ISQ_redisplay(seq, -1, ISQ_DRIVE_NEW_IMAGE);
    seq->stroking = 1;
    seq->stroke_x = me->x;
    seq->stroke_y = me->y;
    return;
  }
  // Each axis moves its own start point only when it stepped, so a partial movement on the other
  // axis is kept.
  if (dx != 0) {
    DC_gray_stretch_offset(seq->context, dx);
    seq->stroke_x = me->x;
  }
  if (dy != 0) {
    // Window y grows downward, so the sign is turned to make an upward stroke a positive shift.
    DC_gray_shift(seq->context, -dy);
    seq->stroke_y = me->y;
  }
  seq->stroking = 1;
  // TrueColor pixels hold the colours themselves, so a changed map shows only after the bar and
  // image are built again.
  if (seq->context->visual_class == KDX_TRUE_COLOR) {
    if (seq->graymap_window == nullptr && ORNU_yesenv("ORNU_STROKE_AUTOPLOT")) ISQ_graymap_draw(seq);
    // When both pointers name the same bar, freeing each would release it twice.
    if (seq->sized_bar != seq->given_bar) KDX_kill_XImage(seq->sized_bar);
    KDX_kill_XImage(seq->given_bar);
    seq->sized_bar = seq->given_bar = nullptr;
    ISQ_redisplay(seq, -1, ISQ_DRIVE_REDISPLAY);
  } else if (seq->graymap_window != nullptr) {
    ISQ_graymap_draw(seq);
  }
}

void dispatch(KDX_imseq *seq, Widget w, XEvent *ev) {
  const bool image = w == seq->image_area, bar = w == seq->colour_bar;
  switch (ev->type) {
    case KeyPress:
      if (image) key_press(seq, w, ev);
      break;
    case ButtonPress:
      if (bar) bar_press(seq, w, ev);
      if (image) image_press(seq, w, ev);
      break;
    case ButtonRelease:
      if (image) image_release(seq, w, ev);
      break;
    case MotionNotify:
      if (image && (ev->xmotion.state & Button1Mask)) image_motion(seq, w, ev);
      break;
    case Expose:
      XSync(XtDisplay(w), False);
      // A positive count means more expose events follow, so drawing waits for the last one.
      if (ev->xexpose.count > 0) break;
      if (image) {
        int ww = 0, wh = 0;
        KDX_widget_geom(w, &ww, &wh, nullptr, nullptr);
        if (seq->sized_ximage != nullptr && (seq->sized_ximage->width != ww || seq->sized_ximage->height != wh)) {
          if (!g_resizing) {
            g_resizing = true;
            structure_image(seq);
            g_resizing = false;
          }
        }
        ISQ_show_image(seq);
      } else if (bar) {
        ISQ_show_bar(seq);
      }
      KDX_discard_events(w, ExposureMask);
      break;
    case ConfigureNotify:
      if (g_resizing) break;
      g_resizing = true;
      if (image) structure_image(seq);
      if (bar) structure_bar(seq);
      g_resizing = false;
      break;
    default: break;
  }
}

}  // namespace

// Events arriving while another is being handled are dropped, not queued, whichever viewer they
// belong to. The null and live_state tests come before g_busy is set, so an early return cannot
// leave it on.
void ISQ_drawing_EV(Widget w, XtPointer s, XEvent *ev, Boolean *) {
  if (g_busy) {
    STATUS("recursive entry!");
    return;
  }
  auto *seq = static_cast<KDX_imseq *>(s);
  if (seq == nullptr || seq->live_state < 2 || ev == nullptr) return;
  g_busy = true;
  dispatch(seq, w, ev);
  g_busy = false;
}
