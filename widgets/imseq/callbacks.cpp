// Callbacks of the controls around the image.
#include <Xm/CascadeB.h>
#include <Xm/Form.h>
#include <Xm/Label.h>
#include <Xm/RowColumn.h>
#include <Xm/Scale.h>
#include <Xm/Separator.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/environ.h"
#include "runtime/ni_memory.h"
#include "widgets/choosers.h"
#include "widgets/context_help.h"
#include "widgets/imseq/display_options.h"
#include "widgets/imseq/geometry.h"
#include "widgets/imseq/image_saver.h"
#include "widgets/imseq/imseq.h"
#include "widgets/imseq/keyboard.h"
#include "widgets/imseq/pointer.h"
#include "widgets/imseq/recorder.h"
#include "widgets/imseq/save_button_label.h"
#include "widgets/imseq/save_filters.h"
#include "widgets/imseq/show.h"
#include "widgets/popup_message.h"
#include "widgets/screen_placement.h"
#include "widgets/widget_helpers.h"
#include "widgets/x_images.h"

namespace {
KDX_imseq *as_seq(XtPointer p) { return static_cast<KDX_imseq *>(p); }
// Stricter than the tests in the done and mix callbacks, which accept any state above 0.
bool live(const KDX_imseq *seq) { return seq != nullptr && seq->live_state >= 2; }

void bell(KDX_imseq *seq) { XBell(seq->context->display, 100); }

void pan_cursor_normal(KDX_imseq *seq) { KDX_alter_widget_cursor(seq->image_area, -68, "yellow", "blue"); }
}  // namespace

// Takes the viewer down in a fixed order: timer, dialog, data and side windows, shell, then the
// notice to the owner. The record itself must outlive ISQ_free_alldata, because shell, status and
// getter_data are read after it.
void ISQ_but_done_CB(Widget, XtPointer s, XtPointer) {
  KDX_imseq *seq = as_seq(s);
  if (seq == nullptr || seq->live_state <= 0) return;
  // Stopped first, so that no timed step runs on a viewer that is being dismantled.
  ISQ_timer_stop(seq);
  if (seq->dialog != nullptr) {
    XtDestroyWidget(seq->dialog);
    seq->dialog = nullptr;
    seq->dialog_kind = -1;
    NI_sleep(1);
  }
  ISQ_free_alldata(seq);  // the graph windows and the recorder viewer too
  if (seq->shell != nullptr) XtDestroyWidget(seq->shell);
  NI_sleep(3);
  // Set before the notice, so that callbacks arriving from here on return at once.
  seq->live_state = 0;
  if (seq->status != nullptr && seq->status->notify != nullptr) {
    KDX_imseq_notice note{};
    // The owner is called directly with the destroy notice, and nothing touches seq after that
    // call.
    note.code = ISQ_NOTE_DESTROY;
    seq->status->notify(seq, seq->getter_data, &note);
  }
}

void ISQ_mix_scale_CB(Widget w, XtPointer s, XtPointer call_data) {
  KDX_imseq *seq = as_seq(s);
  if (seq == nullptr || seq->live_state <= 0) return;
  int value = 0;
  // Without callback data the slider itself is asked, so the function can also be called directly
  // with just the widget.
  if (call_data != nullptr)
    value = static_cast<XmScaleCallbackStruct *>(call_data)->value;
  else
    XmScaleGetValue(w, &value);
  // The slider counts in hundredths: 25 becomes 0.25.
  seq->mix_fraction = value * 0.01f;
  ISQ_redisplay(seq, -1, ISQ_DRIVE_REDISPLAY);
  ISQ_draw_winfo(seq);
}

// Button 3 opens the format chooser, button 2 only answers with a message, and other buttons do
// nothing beyond stopping the timer.
void ISQ_save_button_EV(Widget w, XtPointer s, XEvent *ev, Boolean *) {
  KDX_imseq *seq = as_seq(s);
  if (!live(seq) || ev == nullptr || ev->type != ButtonPress) return;
  ISQ_timer_stop(seq);
  const unsigned button = ev->xbutton.button;
  if (button == Button2) {
    bell(seq);
    KDX_popup_message(w, " \n Ouch! \n ", KDX_POPUP_CLICK_CLOSES | KDX_POPUP_TIMER_SHORT);
    return;
  }
  if (button != Button3) return;
  // While a dialog of kind 0 is open the format cannot be changed; the bell is the only response.
  if (seq->dialog != nullptr && seq->dialog_kind == 0) {
    bell(seq);
    return;
  }
  const ISQ_save_table *t = ISQ_save_filters();
  // Entry 0 is the background save and filter f stands at f + 1. That is why a save_format of 2
  // preselects entry 3, and a negative one entry 0.
  std::vector<std::string> texts{"Save:bkg"};
  for (const ISQ_save_filter &f : t->filters) texts.push_back("Save." + f.suffix.substr(0, 3));
  // Stays -1 when the format is not offered. The positions depend on what precedes them: after
  // five filters aGif is entry 6 and mpeg 7, but without aGif mpeg is 6.
  int agif = -1, mpeg = -1;
  if (!t->agif.empty()) {
    agif = static_cast<int>(texts.size());
    texts.push_back("Sav:aGif");
  }
  if (!t->mpeg.empty()) {
    mpeg = static_cast<int>(texts.size());
    texts.push_back("Sav:mpeg");
  }
  int initial = seq->options.save_format < 0 ? 0 : seq->options.save_format + 1;
  // The animation settings override the plain format, but only if their entry is in the list. The
  // animated GIF wins when both are set.
  if (seq->options.save_gif_anim && agif >= 0)
    initial = agif;
  else if (seq->options.save_movie && mpeg >= 0)
    initial = mpeg;
  std::vector<const char *> ptrs;
  // The pointers are taken only after texts is complete, because a growing vector moves its
  // strings and would leave them dangling.
  for (const std::string &x : texts) ptrs.push_back(x.c_str());
  KDX_choose_strlist(w, "Image Save format", static_cast<int>(ptrs.size()), initial, ptrs.data(), ISQ_saveformat_CB,
                     seq);
}

void ISQ_disp_button_EV(Widget w, XtPointer s, XEvent *ev, Boolean *) {
  KDX_imseq *seq = as_seq(s);
  if (!live(seq) || ev == nullptr || ev->type != ButtonPress) return;
  ISQ_timer_stop(seq);
  switch (ev->xbutton.button) {
    case Button3: {
      KDX_imseq_notice note{};
      note.code = ISQ_NOTE_DISP_BUTTON3;
      // The owner gets the button event itself, which Xt keeps valid only during this call.
      note.xevent = ev;
      ISQ_send_notice(seq, &note);
      break;
    }
    case Button2:
      bell(seq);
      KDX_popup_message(w, " \n Don't! \n ", KDX_POPUP_CLICK_CLOSES | KDX_POPUP_TIMER_SHORT);
      break;
    case Button4: KDX_popup_message(w, " \n That tickles! \n ", KDX_POPUP_CLICK_CLOSES | KDX_POPUP_TIMER_SHORT); break;
    case Button5: KDX_popup_message(w, " \n Please stop \n ", KDX_POPUP_CLICK_CLOSES | KDX_POPUP_TIMER_SHORT); break;
    default: break;
  }
}

static const char *record_help =
    "During image recording, each new image displayed is\n"
    "copied (as an RGB image) into a separate buffer, to\n"
    "build a sequence that can be written out later (for\n"
    "example as an animation).\n\n"
    "Record 'when' choices:\n"
    "  Off      = don't record\n"
    "  Next One = record the next image, then turn off\n"
    "  Stay On  = record all images\n\n"
    "Record 'where' choices:\n"
    "  After End    = at the tail of the sequence\n"
    "  Before Start = at the head\n"
    "  Insert --    = before the current position\n"
    "  Insert ++    = after the current position\n"
    "  OverWrite    = replace the current image\n"
    "  -- OverWrite = replace the image before it\n"
    "  ++ OverWrite = replace the image after it\n\n"
    "Hints: turn the crosshairs off on the main control panel;\n"
    "the recording window is a reduced viewer whose slider moves\n"
    "over the recorded images; its 'Kill' button erases one\n"
    "recorded image; 'Save:bkg' in the recording window saves the\n"
    "recorded colour images as PPM; non-cubical display voxels\n"
    "give non-square saved pixels.";

// Builds the recording menu beside the done button, which must therefore exist already. The row
// and the menu bar are managed only at the end, so that the layout is worked out with their
// contents in place.
void ISQ_record_button(KDX_imseq *seq) {
  seq->record_row = XtVaCreateWidget("imseq", xmRowColumnWidgetClass, seq->form, XmNorientation, XmHORIZONTAL,
                                     XmNpacking, XmPACK_TIGHT, XmNleftAttachment, XmATTACH_WIDGET, XmNleftWidget,
                                     seq->done_button, XmNbottomAttachment, XmATTACH_FORM, XmNmarginWidth, 1,
                                     XmNmarginHeight, 0, XmNspacing, 0, XmNtraversalOn, False, nullptr);
  const DC_overlay_table *ov = seq->context->overlays;
  Widget bar = XmCreateMenuBar(seq->record_row, const_cast<char *>("imseq"), nullptr, 0);
  // Entry 0 of the overlay table is "none", so the last colour serves as background only when the
  // table holds more than that entry.
  if (ov != nullptr && ov->count > 1) XtVaSetValues(bar, XmNbackground, ov->pixels[ov->count - 1], nullptr);
  XtVaSetValues(bar, XmNmarginWidth, 0, XmNmarginHeight, 0, XmNspacing, 0, XmNtraversalOn, False, nullptr);
  Widget menu = XmCreatePulldownMenu(bar, const_cast<char *>("menu"), nullptr, 0);
  XtAddCallback(menu, XmNmapCallback, XVQ_visibilize_CB, nullptr);
  // The size in a typed argument counts the closing null: 4 for "Rec" and 13 for the twelve
  // characters of the cancel label.
  seq->record_button = XtVaCreateManagedWidget("imseq", xmCascadeButtonWidgetClass, bar, XmNsubMenuId, menu,
                                               XmNmarginWidth, 1, XmNmarginHeight, 0, XmNtraversalOn, False,
                                               XtVaTypedArg, XmNlabelString, XmRString, "Rec", 4, nullptr);
  KDX_register_hint(seq->record_button, "Turn image recording on/off");
  KDX_register_help(seq->record_button, record_help);
  Widget cancel = XtVaCreateManagedWidget("menu", xmLabelWidgetClass, menu, XtVaTypedArg, XmNlabelString, XmRString,
                                          "-- Cancel --", 13, nullptr);
  if (const char *bg = my_getenv("ORNU_LABEL_BG")) KDX_set_widget_bg(cancel, bg, 0);
  if (const char *fg = my_getenv("ORNU_LABEL_FG")) KDX_set_widget_fg(cancel, fg);
  XtVaCreateManagedWidget("menu", xmSeparatorWidgetClass, menu, XmNseparatorType, XmSINGLE_LINE, nullptr);
  static const char *when[] = {"Off", "Next One", "Stay On"};
  seq->record_when_box = new_KDX_bbox(menu, 3, when, KDX_BBOX_RADIO_ONE, 0, ISQ_record_CB, seq);
  XtVaCreateManagedWidget("menu", xmSeparatorWidgetClass, menu, XmNseparatorType, XmSINGLE_LINE, nullptr);
  static const char *where[] = {"After End", "Before Start", "Insert --",   "Insert ++",
                                "OverWrite", "-- OverWrite", "++ OverWrite"};
  // Both boxes report to the same callback, so a change in either one is handled in one place.
  seq->record_where_box = new_KDX_bbox(menu, 7, where, KDX_BBOX_RADIO_ONE, 0, ISQ_record_CB, seq);
  seq->record_when = seq->record_where = 1;
  seq->is_recorder = 0;
  XtManageChild(bar);
  ISQ_add_onoff(seq, seq->record_row);
  XtManageChild(seq->record_row);
}

// Takes only the direction from the arrow's old and new values, not the amount. Branches that
// change the context's ramps fall through to the palette update at the end; the others return
// before it.
void ISQ_arrow_CB(KDX_arrowval *av, void *s) {
  KDX_imseq *seq = static_cast<KDX_imseq *>(s);
  if (!live(seq) || av == nullptr) return;
  const bool up = av->float_value > av->prev_float_value;
  KDX_DC *dc = seq->context;
  if (av == seq->arrow_c) {
    // Up passes -1, which DC_gray_stretch turns into a positive slope, so contrast rises. It has
    // no effect while the colour ramp is loaded.
    DC_gray_stretch(dc, up ? -1 : 1);
  } else if (av == seq->arrow_b) {
    // The sign is turned round because positive k darkens in DC_ramp_brightness.
    DC_ramp_brightness(dc, up ? -1 : 1);
  } else if (av == seq->arrow_r) {
    DC_ramp_rotate(dc, up ? 1 : -1);
  } else if (av == seq->arrow_g) {
    // For an RGB image the viewer's own colour_gamma changes and the image is processed as new.
    // The context's gamma and ramps stay as they are, hence the early return.
    if (seq->image_shown != nullptr && seq->image_shown->kind == MRI_rgb) {
      seq->colour_gamma = up ? seq->colour_gamma / 0.95f : seq->colour_gamma * 0.95f;
      ISQ_redisplay(seq, -1, ISQ_DRIVE_NEW_IMAGE);
      return;
    }
    // Dividing and multiplying by the same 0.95 makes one step down undo one step up: 1.0 goes to
    // about 1.053 and back.
    DC_set_gamma(dc, up ? dc->gamma / 0.95 : dc->gamma * 0.95);
  } else if (av == seq->arrow_i) {
    const float f = seq->image_share + (up ? 0.01f : -0.01f);
    // The bounds allow for the rounding of repeated 0.01 steps.
    if (f < 0.25f - 1e-4f || f > 0.95f + 1e-4f) return;
    seq->image_share = f;
    // The share in thousandths: 0.8 gives 800. Adding 0.49 before truncation keeps a product such
    // as 799.99 from becoming 799.
    const int p = static_cast<int>(f * 1000 + 0.49);
    // The slider, colour bar and information label below take the same position, so they stay
    // lined up with the edges of the image.
    XtVaSetValues(seq->image_area, XmNrightPosition, p, XmNbottomPosition, p, nullptr);
    XtVaSetValues(seq->image_slider, XmNrightPosition, p, nullptr);
    XtVaSetValues(seq->colour_bar, XmNbottomPosition, p, nullptr);
    XtVaSetValues(seq->info_label, XmNrightPosition, p, nullptr);
    return;
  } else {
    return;
  }
  ISQ_palette_changed(seq);
}

void ISQ_opacity_arrow_CB(KDX_arrowval *av, void *s) {
  KDX_imseq *seq = static_cast<KDX_imseq *>(s);
  if (seq == nullptr || av == nullptr) return;
  // The label has room for one digit, so only the last digit of the value is shown.
  char digit[2] = {static_cast<char>('0' + (av->int_value % 10)), '\0'};
  if (av->label != nullptr) KDX_set_widget_label(av->label, digit);
  // Maps 0 to 9 onto 0 to just under 1: 9 gives 0.99999.
  seq->overlay_opacity = av->int_value * 0.11111f;
  ISQ_redisplay(seq, -1, ISQ_DRIVE_REDISPLAY);
  // With the lock on, the new value goes to the owner as a notice, which carries the arrow's
  // integer and not the fraction. A viewer without a notify function reports a palette change
  // instead.
  if (ORNU_yesenv("ORNU_OPACITY_LOCK") && seq->live_state >= 2 && seq->context->visual_class == KDX_TRUE_COLOR) {
    if (seq->status != nullptr && seq->status->notify != nullptr) {
      KDX_imseq_notice note{};
      note.code = ISQ_NOTE_OPACITY;
      note.value = av->int_value;
      ISQ_send_notice(seq, &note);
    } else {
      ISQ_palette_changed(seq);
    }
  }
}

// Toggles panning. At zoom level 1 the press is ignored, and while the pen is on it is refused
// with the bell, because both modes use the pointer on the image.
void ISQ_zoom_pb_CB(Widget w, XtPointer s, XtPointer) {
  KDX_imseq *seq = as_seq(s);
  if (!live(seq) || w != seq->pan_button || seq->zoom_level == 1) return;
  if (seq->pen_on) {
    bell(seq);
    return;
  }
  seq->panning = !seq->panning;
  if (seq->panning)
    KDX_alter_widget_cursor(seq->image_area, -KDX_CURSOR_HAND, "yellow", "blue");
  else
    pan_cursor_normal(seq);
  // Inverting flips the button's present look, so it must happen exactly once for each change of
  // the mode, or the button shows the wrong state.
  KDX_invert_widget(seq->pan_button);
  // Panning and an armed crop exclude each other; ISQ_crop_pb_CB does the same in the other
  // direction.
  if (seq->crop_armed) {
    KDX_invert_widget(seq->crop_button);
    seq->crop_armed = 0;
  }
}

void ISQ_crop_pb_CB(Widget w, XtPointer s, XtPointer) {
  KDX_imseq *seq = as_seq(s);
  if (!live(seq) || w != seq->crop_button || !seq->crop_allowed) return;
  KDX_invert_widget(seq->crop_button);
  const bool was_armed = seq->crop_armed != 0;
  seq->crop_armed = !seq->crop_armed;
  // The first press only arms the crop. A press while armed disarms it and also drops a crop in
  // force, with limits of -1 standing for none, and redraws the image.
  if (was_armed && seq->crop_active) {
    seq->crop_active = 0;
    seq->crop_limit_width = seq->crop_limit_height = -1;
    ISQ_redisplay(seq, -1, ISQ_DRIVE_REDISPLAY);
  }
  // Pressing the crop button ends panning in either case, restoring the cursor and the button's
  // look along with the flag.
  if (seq->panning) {
    pan_cursor_normal(seq);
    if (seq->pan_button != nullptr) KDX_invert_widget(seq->pan_button);
    seq->panning = 0;
  }
}

// Button 3 asks for the size of a crop window, button 2 only answers with one of two messages, and
// other buttons are ignored.
void ISQ_crop_button_EV(Widget w, XtPointer s, XEvent *ev, Boolean *) {
  KDX_imseq *seq = as_seq(s);
  if (!live(seq) || ev == nullptr || ev->type != ButtonPress) return;
  ISQ_timer_stop(seq);
  if (ev->xbutton.button == Button2) {
    bell(seq);
    KDX_popup_message(w, (std::rand() & 1) == 0 ? " \n Ooch! \n " : "Don't\n DO\nthat!",
                      KDX_POPUP_CLICK_CLOSES | KDX_POPUP_TIMER_SHORT);
    return;
  }
  if (ev->xbutton.button != Button3) return;
  // Suggests half the image in each direction unless a crop is in force.
  int iw = seq->first_nx / 2, ih = seq->first_ny / 2;
  if (seq->crop_active) {
    // Both corners belong to the crop, hence the + 1: from 10 to 29 is 20 pixels. A side of 8 or
    // less is passed over and the half size stands.
    const int cw = seq->crop_x2 - seq->crop_x1 + 1, ch = seq->crop_y2 - seq->crop_y1 + 1;
    if (cw > 8) iw = cw;
    if (ch > 8) ih = ch;
  }
  // Raises small suggestions to the minimum of 9: an image 12 pixels wide gives 6, which becomes
  // 9.
  if (iw < 10) iw = 9;
  if (ih < 10) ih = 9;
  static const char *labels[] = {"Width ", "Height"};
  const float initial[2] = {static_cast<float>(iw), static_cast<float>(ih)};
  KDX_choose_vector(w,
                    "--------------------------------------------\n"
                    "Choose width and height of image crop window\n"
                    "     (minimum allowed size is 9 pixels)\n"
                    "   Crop window will be centered on image:\n"
                    "    Adjust with Shift+Keypad_Arrow_Keys.\n"
                    "--------------------------------------------",
                    2, labels, initial, ISQ_cropsize_CB, seq);
}

void ISQ_pen_bbox_CB(Widget, XtPointer s, XtPointer) {
  KDX_imseq *seq = as_seq(s);
  if (!live(seq)) return;
  // With drawing allowed the box simply sets the pen mode. Otherwise the box is emptied, the pen
  // is put down and the box is hidden.
  if (seq->draw_enabled) {
    ISQ_set_pen_mode(seq, KDX_val_bbox(seq->pen_box) != 0 ? 1 : 0);
    return;
  }
  KDX_set_bbox(seq->pen_box, 0);
  // While panning, the hand cursor has to stay, so the cursor and the pen flag are left alone; the
  // same holds in a recorder viewer.
  if (!seq->panning && !seq->is_recorder) {
    pan_cursor_normal(seq);
    seq->pen_on = 0;
    KDX_set_bbox(seq->pen_box, 0);
  }
  if (seq->pen_box != nullptr && seq->pen_box->top != nullptr) XtUnmanageChild(seq->pen_box->top);
}

void ISQ_scale_CB(Widget w, XtPointer s, XtPointer call_data) {
  KDX_imseq *seq = as_seq(s);
  if (!live(seq)) return;
  // Relies on status being set in a live viewer. With a single image there is nothing to choose,
  // so the slider is put back to 0.
  if (seq->status->image_count > 1) {
    int value = 0;
    if (call_data != nullptr)
      value = static_cast<XmScaleCallbackStruct *>(call_data)->value;
    else
      XmScaleGetValue(w, &value);
    // The slider value is the index of the image to show.
    ISQ_redisplay(seq, value, ISQ_DRIVE_REDISPLAY);
  } else {
    XmScaleSetValue(w, 0);
  }
}

// Finds what an arrow means in image coordinates by mapping two points, a centre and one 64 away
// in the arrow's direction, and comparing the results. Left starts as bx = 64 against 128, which
// is minus x; a left-right mirror makes it 192 against 128, which is plus x.
int ISQ_arrowpad_notice_code(KDX_imseq *seq, int pressed) {
  int ax = 128, ay = 128, bx = 128, by = 128;
  switch (pressed) {
    case AP_DOWN: by = 192; break;
    case AP_UP: by = 64; break;
    case AP_LEFT: bx = 64; break;
    case AP_RIGHT: bx = 192; break;
    default: return 0;
  }
  // Both points go through the same mapping, so only their difference counts. If the mapping swaps
  // the axes, the step appears in y, and the y comparisons below catch it.
  ISQ_flipxy(seq, &ax, &ay);
  ISQ_flipxy(seq, &bx, &by);
  if (bx > ax) return ISQ_NOTE_ARROW_PLUS_X;
  if (bx < ax) return ISQ_NOTE_ARROW_MINUS_X;
  if (by > ay) return ISQ_NOTE_ARROW_PLUS_Y;
  if (by < ay) return ISQ_NOTE_ARROW_MINUS_Y;
  return 0;
}

void ISQ_arrowpad_CB(KDX_arrowpad *pad, void *s) {
  KDX_imseq *seq = static_cast<KDX_imseq *>(s);
  if (!live(seq) || pad == nullptr || seq->status->notify == nullptr) return;
  KDX_imseq_notice note{};
  // Points into the pad's own record, so the event stays available for as long as the pad exists.
  note.xevent = &pad->press_event;
  // Handled before the table below, which has rows only for the four directions and must not be
  // indexed with the middle button.
  if (pad->pressed_index == AP_MID) {
    note.code = ISQ_NOTE_ARROW_CENTRE;
    ISQ_send_notice(seq, &note);
    return;
  }
  // While a zoomed image is being panned the arrows move the view and the owner hears nothing.
  // Without a zoomed image the press goes on as a normal arrow notice.
  if (seq->panning && seq->zoom_level >= 2 && seq->zoom_ximage != nullptr) {
    // One x and y step per direction, indexed by the pressed arrow, so the rows must keep the
    // numeric order of the AP_ direction values.
    static const int d[4][2] = {{0, -1}, {0, 1}, {1, 0}, {-1, 0}};
    ISQ_actually_pan(seq, d[pad->pressed_index][0], d[pad->pressed_index][1]);
    return;
  }
  note.code = ISQ_arrowpad_notice_code(seq, pad->pressed_index);
  // A code of 0 means that the button is no direction, and no notice is sent.
  if (note.code != 0) ISQ_send_notice(seq, &note);
}
