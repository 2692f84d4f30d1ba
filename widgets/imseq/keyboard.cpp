/*
 * Turns key presses in the viewer into the actions of its buttons, arrows and menus, and runs the
 * timed animation that some keys start. ISQ_handle_keypress stops a running animation, then sends
 * codes below 256 to character and larger X keysyms to keysym. Many keys call the same callback as
 * the matching widget, so key and mouse share one path; others change the record and redisplay.
 * The animation state lives in the viewer record: a tick of ISQ_timer_CB asks ISQ_animation_next
 * for an index, shows it and arms the next tick.
 */
#include "widgets/imseq/keyboard.h"

#include <X11/keysym.h>
#include <Xm/Scale.h>
#include <Xm/Xm.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "runtime/environ.h"
#include "runtime/ni_memory.h"
#include "widgets/arrow_pad.h"
#include "widgets/arrow_value.h"
#include "widgets/imseq/display_options.h"
#include "widgets/imseq/image_saver.h"
#include "widgets/imseq/montage_dialog.h"
#include "widgets/imseq/pointer.h"
#include "widgets/imseq/save_button_label.h"
#include "widgets/imseq/show.h"
#include "widgets/popup_message.h"

namespace {

// Set while a key is being handled, for the whole process rather than per viewer. It stays outside
// the record because Q can lead to the record's deletion before ISQ_handle_keypress clears the
// flag.
bool g_busy = false;

// The size must match the modulus 30 in ISQ_show_blend_scale, which picks an entry at random.
const char *const slider_colours[30] = {
    "#0000ff", "#3300ff", "#6600ff", "#9900ff", "#cc00ff", "#ff00ff", "#ff00cc", "#ff0099", "#ff0066", "#ff0033",
    "#ff0000", "#ff3300", "#ff6600", "#ff9900", "#ffcc00", "#ffff00", "#ccff00", "#99ff00", "#66ff00", "#33ff00",
    "#00ff00", "#00ff33", "#00ff66", "#00ff99", "#00ffcc", "#00ffff", "#00ccff", "#0099ff", "#0066ff", "#0033ff"};

void bell(KDX_imseq *seq) {
  if (seq->context != nullptr && seq->context->display != nullptr) XBell(seq->context->display, 100);
}

void redisplay(KDX_imseq *seq, int n = -1) { ISQ_redisplay(seq, n, ISQ_DRIVE_REDISPLAY); }

int total(const KDX_imseq *seq) { return seq->status != nullptr ? seq->status->image_count : 0; }

void step_image(KDX_imseq *seq, int by) {
  const int nt = total(seq);
  if (nt <= 1) return;
  // Adding nt keeps the operand from going negative: with 10 images, index 0 and by -1 give (0 - 1
  // + 10) % 10 = 9.
  redisplay(seq, (seq->current_index + by + nt) % nt);
}

void notice(KDX_imseq *seq, int code, int key) {
  if (seq->status == nullptr || seq->status->notify == nullptr) return;
  // Zeroed, so xevent is null: the receiver gets a code and a key but no X event.
  KDX_imseq_notice n{};
  n.code = code;
  n.keychar = key;
  ISQ_send_notice(seq, &n);
}

// Pixels per shifted arrow key. A setting the cast cuts to 0, such as 0.5, becomes 1, and 25
// becomes 9; a negative setting is kept and reverses the direction.
int crop_step() {
  int L = static_cast<int>(ORNU_numenv("ORNU_IMAGE_CROPSTEP"));
  if (L == 0) L = 1;
  return std::clamp(L, -9, 9);
}

void arrowpad_press(KDX_imseq *seq, int which) {
  if (seq->arrowpad == nullptr) return;
  seq->arrowpad->pressed_index = which;
  // No X event has type 0, so an event left from an earlier mouse press is not mistaken for this
  // one.
  seq->arrowpad->press_event.type = 0;
  ISQ_arrowpad_CB(seq->arrowpad, seq);
}

// Relies on ISQ_handle_keypress having stopped the previous timer; otherwise two chains of ticks
// would run and timer_id would know only the later one. The sign of step is the starting
// direction.
void start_animation(KDX_imseq *seq, int func, int step) {
  if (seq->draw_enabled) {
    if (seq->image_area != nullptr) KDX_popup_message(seq->image_area, " \n Not when \n Drawing! \n ", 1026);
    bell(seq);
    return;
  }
  if (total(seq) <= 1) return;
  ISQ_display_state &st = seq->shown;
  st.timer_func = func;
  const int delay = static_cast<int>(ORNU_numenv("ORNU_VIDEO_DELAY"));
  st.timer_delay = delay < 2 ? 1 : delay;
  st.timer_step = step;
  seq->timer_id = XtAppAddTimeOut(XtWidgetToApplicationContext(seq->form), static_cast<unsigned long>(st.timer_delay),
                                  ISQ_timer_CB, seq);
}

// Any of the mixing keys switches mixing off when a mode is on, even a different one: 4 then 5
// ends with mixing off, and a further 5 starts mode 4. The slider's 50 and the fraction 0.5 must
// agree.
void set_blend(KDX_imseq *seq, int mode) {
  if (!seq->mix_allowed) return;
  if (seq->mix_mode != 0) {
    ISQ_hide_blend_scale(seq);
    seq->mix_mode = 0;
    seq->mix_fraction = 0;
  } else {
    ISQ_show_blend_scale(seq);
    seq->mix_mode = mode;
    ISQ_set_blend_scale(seq->mix_slider, 50);
    seq->mix_fraction = 0.5f;
  }
  redisplay(seq);
  ISQ_draw_winfo(seq);
}

void zoom_to(KDX_imseq *seq, int z) {
  if (seq->zoom_field == nullptr) return;
  AV_assign_ival(seq->zoom_field, z);
  ISQ_zoom_av_CB(seq->zoom_field, seq);
}

int character(KDX_imseq *seq, unsigned long key) {
  const bool panel_open = seq->dialog != nullptr && seq->dialog_kind == 0;
  switch (key) {
    case 13: notice(seq, ISQ_NOTE_ENTER, 13); return 1;
    case '#':
      if (seq->mix_allowed) {
        ISQ_hide_blend_scale(seq);
        // Modes 1 and 2 alternate, and any other mode, 0 included, goes to 2.
        seq->mix_mode = seq->mix_mode == 2 ? 1 : 2;
        redisplay(seq);
        ISQ_draw_winfo(seq);
      }
      return 1;
    case '3':
      if (seq->mix_allowed) {
        ISQ_hide_blend_scale(seq);
        seq->mix_mode = 0;
        redisplay(seq);
        ISQ_draw_winfo(seq);
      }
      return 1;
    case '4': set_blend(seq, 3); return 1;
    case '5': set_blend(seq, 4); return 1;
    case '6': set_blend(seq, 5); return 1;
    case '$': set_blend(seq, 6); return 1;
    case '%': set_blend(seq, 7); return 1;
    case ',':
    case '<': step_image(seq, -1); return 1;
    case '.':
    case '>': step_image(seq, +1); return 1;
    case 'a':
    case 'A': {
      const int keep = seq->options.any_aspect;
      // Cleared only for this resize, then the user's setting is put back.
      seq->options.any_aspect = 0;
      ISQ_reset_dimen(seq, seq->phys_width, seq->phys_height);
      seq->options.any_aspect = keep;
      return 1;
    }
    case 'c':
    case 'C': ISQ_crop_pb_CB(seq->crop_button, seq, nullptr); return 1;
    case 'D': ISQ_but_disp_CB(seq->disp_button, seq, nullptr); return 1;
    case 'i':
    case 'I':
      if (seq->arrow_i != nullptr) {
        AV_assign_ival(seq->arrow_i, seq->arrow_i->int_value + (key == 'i' ? -1 : 1));
        ISQ_arrow_CB(seq->arrow_i, seq);
      }
      return 1;
    case 'M':
      if (total(seq) > 1) ISQ_montage_CB(seq->mont_button, seq, nullptr);
      return 1;
    case 'p':
    case 'P':
      if (seq->zoom_level < 2)
        bell(seq);
      else
        ISQ_zoom_pb_CB(seq->pan_button, seq, nullptr);
      return 1;
    case 'q':
    case 'Q':
      // The viewer may be gone after this call, so nothing below, here or in ISQ_handle_keypress,
      // may use seq.
      ISQ_but_done_CB(seq->done_button, seq, nullptr);
      NI_sleep(1);
      return 1;
    case 'v':
    case 'V': start_animation(seq, ISQ_TIMER_CYCLE, key == 'v' ? 1 : -1); return 1;
    case 'r':
    case 'R': start_animation(seq, ISQ_TIMER_BOUNCE, key == 'r' ? 1 : -1); return 1;
    case 'S':
      if (seq->options.save_single || total(seq) > 1) ISQ_but_save_CB(seq->save_button, seq, nullptr);
      return 1;
    case 'z':
      if (seq->zoom_level > 1)
        zoom_to(seq, seq->zoom_level - 1);
      else
        bell(seq);
      return 1;
    case 'Z':
      if (seq->zoom_level < 4)
        zoom_to(seq, seq->zoom_level + 1);
      else
        bell(seq);
      return 1;
    case '[':
    case ']': notice(seq, ISQ_NOTE_STEP, key == '[' ? -1 : 1); return 0;
    case 'e':
    case 'l':
    case 'm':
    case 's':
      // These four keys edit options that the open display-options panel also holds, so they are
      // refused meanwhile. An open montage dialog does not block them.
      if (panel_open) {
        bell(seq);
        return 0;
      }
      if (key == 'e') {
        // Switching off clears the other three low bits too, so 6 becomes 0, while switching on
        // adds only bit 4.
        if (seq->options.process_bits & 4)
          seq->options.process_bits &= ~(1 | 2 | 4 | 8);
        else
          seq->options.process_bits |= 4;
      } else if (key == 'l') {
        seq->options.flip_lr = !seq->options.flip_lr;
      } else if (key == 'm') {
        const int r = seq->options.scaling_range;
        // Toggles between 1 and 2; range 4 can be left with this key but not reached.
        seq->options.scaling_range = (r == 2 || r == 4) ? 1 : 2;
      } else {
        if (!(seq->options.process_bits & 2)) {
          seq->options.process_bits |= 2;
        } else {
          // The first press only turns sharpening on; later ones raise the factor by 0.1, and 0.9
          // wraps to 0.1. The extra 0.01 guards against float rounding: 0.3 gives 3.003, so k is 3
          // and the factor 0.4.
          const int k = static_cast<int>(seq->sharpen_factor * 10.01f);
          seq->sharpen_factor = k >= 9 ? 0.1f : 0.1f * static_cast<float>(k + 1);
        }
      }
      redisplay(seq);
      return 1;
    default: return 0;
  }
}

int drawing_only(KDX_imseq *seq) {
  if (seq->image_area != nullptr) KDX_popup_message(seq->image_area, " \n Only when \n Drawing!! \n ", 1026);
  bell(seq);
  return 0;
}

int keysym(KDX_imseq *seq, unsigned long key, unsigned int state) {
  const int L = crop_step();
  const bool shift = state & ShiftMask, control = state & ControlMask;
  // Equal deltas for a pair of edges shift the crop, opposite ones resize it. Shift is tested
  // before Control, so it wins when both are held, and only shifting uses L.
  auto crop = [&](int a, int b, int c, int d) { ISQ_adjust_crop(seq, a, b, c, d, 1); };
  switch (key) {
    case XK_Home:
      if (shift)
        crop(0, 0, 0, 0);
      else if (!control)
        ISQ_center_zoom(seq);
      return 1;
    case XK_Left:
    case XK_KP_Left:
      if (shift)
        crop(L, L, 0, 0);
      else if (control)
        crop(1, -1, 0, 0);
      else
        arrowpad_press(seq, AP_LEFT);
      return 1;
    case XK_Right:
    case XK_KP_Right:
      if (shift)
        crop(-L, -L, 0, 0);
      else if (control)
        crop(-1, 1, 0, 0);
      else
        arrowpad_press(seq, AP_RIGHT);
      return 1;
    case XK_Up:
    case XK_KP_Up:
      if (shift)
        crop(0, 0, L, L);
      else if (control)
        crop(0, 0, 1, -1);
      else
        arrowpad_press(seq, AP_UP);
      return 1;
    case XK_Down:
    case XK_KP_Down:
      if (shift)
        crop(0, 0, -L, -L);
      else if (control)
        crop(0, 0, -1, 1);
      else
        arrowpad_press(seq, AP_DOWN);
      return 1;
    case XK_Prior:
    case XK_KP_Prior: step_image(seq, +1); return 1;
    case XK_Next:
    case XK_KP_Next: step_image(seq, -1); return 1;
    case XK_Delete:
    case XK_KP_Delete:
      // Both Delete keys report 0xffff, so the receiver need not tell the keypad apart.
      if (seq->draw_enabled) notice(seq, ISQ_NOTE_DRAW_KEY, 0xffff);
      return 1;
    case XK_F2:
      if (!seq->draw_enabled) return drawing_only(seq);
      ISQ_set_cursor_state(seq, seq->pen_on != 1 ? 1 : 0);
      return 1;
    case XK_F3:
    case XK_F4:
      if (!seq->draw_enabled) return drawing_only(seq);
      notice(seq, ISQ_NOTE_DRAW_KEY, static_cast<int>(key));
      return 1;
    default: return 1;
  }
}

}  // namespace

int ISQ_handle_keypress(KDX_imseq *seq, unsigned long key, unsigned int state) {
  if (seq == nullptr) return 1;
  // Comes before the busy test, so even a key that is then dropped ends the animation.
  ISQ_timer_stop(seq);
  if (key == 0 || g_busy) return 1;
  g_busy = true;
  const int r = key < 256 ? character(seq, key) : keysym(seq, key, state);
  g_busy = false;
  return r;
}

// Gives the next index, or -1 to stop. Bounce reflects at the ends and reverses *step: with 5
// images, index 4 and step 1 give m = 5, then 10 - 5 - 2 = 3, so the end image is not shown twice.
// Cycle wraps instead, from 4 to 0.
int ISQ_animation_next(int func, int *step, int n, int total) {
  if (func == ISQ_TIMER_BOUNCE && total >= 2) {
    if (*step == 0) return -1;
    int m = n + *step;
    if (m < 0) {
      *step = -*step;
      m = -m;
    } else if (m >= total) {
      *step = -*step;
      m = 2 * total - m - 2;
    }
    return m;
  }
  if (func == ISQ_TIMER_CYCLE && total > 1 && *step != 0) return ((total + n + *step) % total + total) % total;
  return -1;
}

void ISQ_timer_CB(XtPointer s, XtIntervalId *) {
  auto *seq = static_cast<KDX_imseq *>(s);
  if (seq == nullptr || seq->live_state < 2 || seq->timer_id == 0) return;
  ISQ_display_state &st = seq->shown;
  const int next = ISQ_animation_next(st.timer_func, &st.timer_step, seq->current_index, total(seq));
  if (next < 0) {
    seq->timer_id = 0;
    return;
  }
  redisplay(seq, next);
  // Xt timeouts fire once, so each tick arms the next. Doing it after the redisplay keeps slow
  // drawing from piling up ticks.
  seq->timer_id = XtAppAddTimeOut(XtWidgetToApplicationContext(seq->form), static_cast<unsigned long>(st.timer_delay),
                                  ISQ_timer_CB, seq);
}

void ISQ_show_blend_scale(KDX_imseq *seq) {
  if (seq == nullptr || seq->mix_slider == nullptr) return;
  XtManageChild(seq->mix_slider);
  Widget bar = XtNameToWidget(seq->mix_slider, "Scrollbar");
  if (bar != nullptr) {
    const char *colour = slider_colours[lrand48() % 30];
    // The typed argument lets Xt convert the colour name; its size must count the final null
    // character.
    XtVaSetValues(bar, XtVaTypedArg, XmNtroughColor, XmRString, colour, static_cast<int>(std::strlen(colour) + 1),
                  nullptr);
    Dimension w = 0;
    XtVaGetValues(seq->form, XmNwidth, &w, nullptr);
    // Puts the pointer at the middle of the slider, matching the 50 set by set_blend. An
    // unrealized bar has no window to warp into.
    if (XtWindow(bar) != 0) XWarpPointer(XtDisplay(bar), None, XtWindow(bar), 0, 0, 0, 0, w / 2 + 1, 2);
    XtVaSetValues(seq->mix_slider, XmNwidth, w, nullptr);
  }
  XmUpdateDisplay(seq->mix_slider);
}

void ISQ_set_blend_scale(Widget slider, int value) {
  if (value > 100 || slider == nullptr) return;
  int old = 0;
  XmScaleGetValue(slider, &old);
  if (old != value) {
    XmScaleSetValue(slider, value);
    XmUpdateDisplay(slider);
  }
}

void ISQ_hide_blend_scale(KDX_imseq *seq) {
  if (seq != nullptr && seq->mix_slider != nullptr) XtUnmanageChild(seq->mix_slider);
}
