/*
 * Steps, clamps and shows one number that is held both as an integer and as a float. An arm event
 * goes through AV_press_CB to AV_timer_CB, which works out the next value, assigns it, runs the
 * value callback and schedules itself while the arrow is held. Typed text takes another path,
 * through AV_textact_CB, to the same float assignment. Both assignments save the previous values
 * first and remake the text last, and callers compare the saved float with the new one to decide
 * whether to report a change. Neither assignment runs the value callback itself.
 */
#include "widgets/arrow_value.h"

#include <Xm/ArrowB.h>
#include <Xm/Frame.h>
#include <Xm/Label.h>
#include <Xm/RowColumn.h>
#include <Xm/TextF.h>
#include <Xm/Xm.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "plot/value_text.h"
#include "runtime/messages.h"
#include "widgets/button_box.h"
#include "widgets/option_menu.h"
#include "widgets/widget_helpers.h"

namespace {

// Stands in for both bounds when the caller gives no usable range. A float holds every integer of
// this size exactly, so with no decimal places the bounds lose nothing on conversion.
constexpr int kWideBound = 9999999;
// Also the marker AV_timer_CB looks for: a repeat_delay equal to this value is replaced by the
// fast one once the first repeat is scheduled.
constexpr int kFirstRepeatMs = 1000;
constexpr int kFastRepeatMs = 111;

char *copy_text(const char *t) { return t != nullptr ? XtNewString(t) : nullptr; }

// Remakes text_value from the text function and shows it unless quiet.
void remake_text(KDX_arrowval *av) {
  // Without a text function both stored texts stay as they are, which is the case for a field made
  // in mode AVTEXT_NONE.
  if (av->text_function == nullptr) return;
  const char *t = av->text_function(av, av->text_function_data);
  XtFree(av->prev_text_value);
  // Ownership moves here without a copy: the older text has just been freed, and the current one
  // becomes the previous one. Freeing text_value as well would leave prev_text_value dangling.
  av->prev_text_value = av->text_value;
  av->text_value = copy_text(t);
  if (av->text != nullptr && av->quiet == 0) XmTextFieldSetString(av->text, const_cast<char *>(t != nullptr ? t : ""));
}

// The widgets are gone: forget them and any pending repeat.
void row_destroyed_CB(Widget, XtPointer data, XtPointer) {
  auto *av = static_cast<KDX_arrowval *>(data);
  if (av->repeat_timer != 0) XtRemoveTimeOut(av->repeat_timer);
  // Clearing the timer and the handles together lets later assignments run on the bare record:
  // they test text and menu for null before touching a widget.
  av->repeat_timer = 0;
  av->row_column = av->label = av->arrow_dec = av->arrow_inc = av->text = av->menu = nullptr;
}

// The read-only variant is flat, shows no cursor and ignores max_length, keeping to nine
// characters; just the editable one uses the caller's limit.
Widget make_text_field(Widget parent, int editable, int max_length) {
  if (!editable)
    return XtVaCreateManagedWidget(KDX_widget_name("dialog"), xmTextFieldWidgetClass, parent, XmNcolumns, 9,
                                   XmNeditable, False, XmNmaxLength, 9, XmNresizeWidth, False, XmNshadowThickness, 0,
                                   XmNmarginHeight, 1, XmNmarginWidth, 1, XmNcursorPositionVisible, False,
                                   XmNinitialResourcesPersistent, False, XmNtraversalOn, True, nullptr);
  return XtVaCreateManagedWidget(KDX_widget_name("dialog"), xmTextFieldWidgetClass, parent, XmNcolumns, 9,
                                 XmNeditable, True, XmNmaxLength, max_length, XmNresizeWidth, False,
                                 XmNmarginHeight, 1, XmNmarginWidth, 1, XmNcursorPositionVisible, True,
                                 XmNblinkRate, 0, XmNautoShowCursorPosition, True, XmNinitialResourcesPersistent,
                                 False, XmNtraversalOn, True, nullptr);
}

// Enter, loss of focus and the pointer leaving all end in AV_textact_CB, so one edit can reach it
// several times; its comparison with text_value absorbs the repeats.
void wire_editable(Widget text, KDX_arrowval *av) {
  XtAddCallback(text, XmNactivateCallback, AV_textact_CB, av);
  XtAddCallback(text, XmNlosingFocusCallback, AV_textact_CB, av);
  XtInsertEventHandler(text, LeaveWindowMask, False, AV_leave_EV, av, XtListTail);
}

// NaN counts as different even from itself, so a change to or from NaN is reported.
bool differs(float a, float b) { return std::isnan(a) || std::isnan(b) || a != b; }

}  // namespace

float AV_int_to_float(int n, int d) {
  float f = static_cast<float>(n);
  // Rounds to single after each step, so the result may differ in the last bit from one division
  // by a power of ten. For example, 123 with d = 2 goes through 12.3 to 1.23; a negative d
  // multiplies instead, 5 with d = -2 giving 500.
  for (int i = 0; i < d; ++i) f = static_cast<float>(static_cast<double>(f) * 0.1);
  for (int i = 0; i > d; --i) f *= 10.0f;
  return f;
}

// The result carries the float's own error: 0.7 with d = 1 comes out just below 7, and 0.3 just
// above 3. Callers that want a whole number must allow for that.
double AV_float_scaled(float x, int d) {
  double c = x;
  for (int i = 0; i < d; ++i) c *= 10.0;
  for (int i = 0; i > d; --i) c *= 0.1;
  return c;
}

KDX_arrowval *new_KDX_arrowval(Widget parent, const char *label, int layout, int min, int max, int initial,
                               int text_mode, int d, KDX_arrowval_callback value_callback, void *value_data,
                               KDX_arrowval_text_function text_function, void *text_data) {
  // Option menus are built wholly by the other creator, so nothing below applies to them.
  if (layout == AVOPT_STYLE)
    return new_KDX_optmenu(parent, label, min, max, initial, d, value_callback, value_data, text_function,
                           text_data);
  if (parent == nullptr) return nullptr;
  auto *av = reinterpret_cast<KDX_arrowval *>(XtCalloc(1, sizeof(KDX_arrowval)));

  av->row_column = XtVaCreateWidget(KDX_widget_name("dialog"), xmRowColumnWidgetClass, parent, XmNpacking,
                                    XmPACK_TIGHT, XmNorientation, XmHORIZONTAL, XmNmarginHeight, 0, XmNmarginWidth,
                                    0, XmNspacing, 0, XmNinitialResourcesPersistent, False, XmNtraversalOn, True,
                                    nullptr);
  AV_watch_destroy(av);

  // Arrows are 20 pixels square unless the label is taller: a label 24 pixels high gives arrows of
  // 24, so that the row lines up.
  int arrow_size = 20;
  if (label != nullptr && label[0] != '\0') {
    XmString s = XmStringCreateLtoR(const_cast<char *>(label), const_cast<char *>(XmFONTLIST_DEFAULT_TAG));
    av->label = XtVaCreateManagedWidget(KDX_widget_name("dialog"), xmLabelWidgetClass, av->row_column,
                                        XmNlabelString, s, XmNrecomputeSize, False, XmNmarginWidth, 0,
                                        XmNinitialResourcesPersistent, False, nullptr);
    if (const char *bg = std::getenv("ORNU_LABEL_BG")) KDX_set_widget_bg(av->label, bg, 0);
    if (const char *fg = std::getenv("ORNU_LABEL_FG")) KDX_set_widget_fg(av->label, fg);
    XmFontList fonts = nullptr;
    XtVaGetValues(av->label, XmNfontList, &fonts, nullptr);
    // Used when no font list is found; being below 21, it leaves the arrows at their default size.
    int height = 15;
    if (fonts != nullptr) {
      height = XmStringHeight(fonts, s);
    } else {
      static bool told = false;
      if (!told) ERROR_message("Can't get font list?");
      told = true;
    }
    // Freed only now because the height is measured from this string as well as the label being
    // made from it.
    XmStringFree(s);
    if (height >= 21) arrow_size = height;
  }

  // These directions affect only the drawing. AV_press_CB compares widgets, so the first arrow
  // steps down whichever way it points.
  unsigned char dec_dir = XmARROW_UP, inc_dir = XmARROW_DOWN;
  if (layout == 1) {
    dec_dir = XmARROW_DOWN;
    inc_dir = XmARROW_UP;
  } else if (layout == 2) {
    dec_dir = XmARROW_LEFT;
    inc_dir = XmARROW_RIGHT;
  }
  av->arrow_dec = XtVaCreateManagedWidget("arrow", xmArrowButtonWidgetClass, av->row_column, XmNarrowDirection,
                                          dec_dir, XmNheight, arrow_size, XmNwidth, arrow_size, XmNborderWidth, 0,
                                          XmNinitialResourcesPersistent, False, XmNtraversalOn, True, nullptr);
  av->arrow_inc = XtVaCreateManagedWidget("arrow", xmArrowButtonWidgetClass, av->row_column, XmNarrowDirection,
                                          inc_dir, XmNheight, arrow_size, XmNwidth, arrow_size, XmNborderWidth, 0,
                                          XmNinitialResourcesPersistent, False, XmNtraversalOn, True, nullptr);
  for (Widget a : {av->arrow_dec, av->arrow_inc}) {
    XtAddCallback(a, XmNarmCallback, AV_press_CB, av);
    XtAddCallback(a, XmNdisarmCallback, AV_press_CB, av);
  }

  // A caller's text function need not produce a number, while the editing path reads its text back
  // with %f, so such a field is made read-only.
  if (text_function != nullptr && text_mode != AVTEXT_NONE) text_mode = AVTEXT_SHOW;
  switch (text_mode) {
    case AVTEXT_SHOW:
      av->text = make_text_field(av->row_column, 0, 9);
      av->text_function = text_function != nullptr ? text_function : AV_default_text_CB;
      av->text_function_data = text_function != nullptr ? text_data : nullptr;
      break;
    case AVTEXT_EDITABLE:
      av->text = make_text_field(av->row_column, 1, 9);
      wire_editable(av->text, av);
      av->text_function = AV_default_text_CB;
      break;
    case AVTEXT_WIDE_EDITABLE: {
      Widget frame = XtVaCreateWidget(KDX_widget_name("dialog"), xmFrameWidgetClass, av->row_column, XmNshadowType,
                                      XmSHADOW_OUT, XmNshadowThickness, 1, XmNtraversalOn, True,
                                      XmNinitialResourcesPersistent, False, nullptr);
      // No callbacks: the wide field never reads back what is typed there.
      av->text = make_text_field(frame, 1, 120);
      XtManageChild(frame);
      av->text_function = AV_default_text_CB;
      break;
    }
    default:
      break;
  }
  XtManageChild(av->row_column);

  // Equal bounds count as no range too. The bounds and decimal_places must be set before
  // AV_assign_ival, which clamps to them; with the zeroed record every initial value would become
  // 0.
  if (min < max) {
    av->int_min = min;
    av->int_max = max;
  } else {
    av->int_min = -kWideBound;
    av->int_max = kWideBound;
  }
  av->decimal_places = d;
  av->float_min = AV_int_to_float(av->int_min, d);
  av->float_max = AV_int_to_float(av->int_max, d);
  av->fast_repeat_delay = kFastRepeatMs;
  // Set ahead of the assignment so that the previous values start from the initial value and not
  // from 0. They are not clamped: an initial 150 with a maximum of 100 leaves prev_int_value at
  // 150 and int_value at 100.
  av->int_value = initial;
  av->float_value = AV_int_to_float(initial, d);
  // This already runs the text function, before the caller has the record back, so that function
  // cannot yet rely on owner or on the value callback fields.
  AV_assign_ival(av, initial);
  av->value_callback = value_callback;
  av->value_callback_data = value_data;
  return av;
}

void AV_watch_destroy(KDX_arrowval *av) {
  if (av != nullptr && av->row_column != nullptr)
    XtAddCallback(av->row_column, XmNdestroyCallback, row_destroyed_CB, av);
}

void KDX_free_arrowval(KDX_arrowval *av) {
  if (av == nullptr) return;
  if (av->repeat_timer != 0) XtRemoveTimeOut(av->repeat_timer);
  // The widgets may live on after the record, and their destruction must not reach freed memory.
  if (av->row_column != nullptr) XtRemoveCallback(av->row_column, XmNdestroyCallback, row_destroyed_CB, av);
  XtFree(av->text_value);
  XtFree(av->prev_text_value);
  XtFree(reinterpret_cast<char *>(av));
}

void AV_assign_ival(KDX_arrowval *av, int n) {
  if (av == nullptr) return;
  // Saved even when the value turns out unchanged, so a comparison with the previous value
  // describes the latest assignment only.
  av->prev_int_value = av->int_value;
  av->prev_float_value = av->float_value;
  int v = n > av->int_max ? av->int_max : n;
  if (v < av->int_min) v = av->int_min;
  av->int_value = v;
  av->float_value = AV_int_to_float(v, av->decimal_places);
  remake_text(av);
  // Keeps an option menu's shown choice in step. Children are taken in value order from int_min,
  // so with a minimum of 5 the value 7 selects child 2. A value without a child leaves the
  // selection alone.
  if (av->menu != nullptr && av->quiet == 0) {
    WidgetList kids = nullptr;
    Cardinal count = 0;
    Widget current = nullptr;
    XtVaGetValues(av->menu, XmNchildren, &kids, XmNnumChildren, &count, nullptr);
    XtVaGetValues(av->row_column, XmNmenuHistory, &current, nullptr);
    const long i = static_cast<long>(av->int_value) - av->int_min;
    if (i >= 0 && i < static_cast<long>(count) && kids[i] != current)
      XtVaSetValues(av->row_column, XmNmenuHistory, kids[i], nullptr);
  }
}

void AV_assign_fval(KDX_arrowval *av, float x) {
  if (av == nullptr) return;
  av->prev_int_value = av->int_value;
  av->prev_float_value = av->float_value;
  // fmin and fmax return the other operand when one is NaN, so a NaN given here ends up as
  // float_max.
  float f = std::fmin(av->float_max, x);
  f = std::fmax(av->float_min, f);
  av->float_value = f;
  // Rounds towards minus infinity: with one decimal place 2.57 gives 25 and -2.57 gives -26.
  // float_value keeps the fraction, so the two fields need not stand for exactly the same number.
  av->int_value = static_cast<int>(std::floor(AV_float_scaled(f, av->decimal_places)));
  remake_text(av);
}

const char *AV_default_text_CB(KDX_arrowval *av, void *) {
  if (av == nullptr) return "";
  return AV_fval_text(av->float_value);
}

const char *AV_strlist_text_CB(KDX_arrowval *av, void *data) {
  auto **list = static_cast<const char **>(data);
  if (av == nullptr || list == nullptr || av->int_value < 0) return "";
  // The index is the value itself, not its distance from int_min, so the array needs entries up to
  // int_max; with a minimum of 2 the first text shown is entry 2.
  return list[av->int_value];
}

void AV_press_CB(Widget w, XtPointer client_data, XtPointer call_data) {
  auto *av = static_cast<KDX_arrowval *>(client_data);
  auto *cbs = static_cast<XmArrowButtonCallbackStruct *>(call_data);
  if (av == nullptr || cbs == nullptr) return;
  if (cbs->reason == XmCR_ARM) {
    if (w == av->arrow_inc) {
      av->step_sign = 1;
    } else if (w == av->arrow_dec) {
      av->step_sign = -1;
    } else {
      return;
    }
    const bool pointer = cbs->event != nullptr && cbs->event->type == ButtonPress;
    // Must be set before AV_timer_CB is called, since that schedules the repeat from it. Arming
    // from the keyboard gives 0, hence a single step.
    av->repeat_delay = pointer ? kFirstRepeatMs : 0;
    if (cbs->event != nullptr) av->press_event = *cbs->event;
    // The null id tells AV_timer_CB that this is a direct call and not a timeout that fired.
    AV_timer_CB(av, nullptr);
  } else {
    if (av->repeat_timer != 0) XtRemoveTimeOut(av->repeat_timer);
    av->repeat_timer = 0;
  }
}

void AV_timer_CB(XtPointer client_data, XtIntervalId *id) {
  auto *av = static_cast<KDX_arrowval *>(client_data);
  if (av == nullptr) return;
  // A direct call (a new press) replaces any repeat still pending; a timeout
  // that fired is no longer pending.
  if (id == nullptr && av->repeat_timer != 0) XtRemoveTimeOut(av->repeat_timer);
  av->repeat_timer = 0;
  if (av->float_step != 0.0f) {
    const float y = av->step_sign > 0 ? av->float_value + av->float_step : av->float_value - av->float_step;
    // A step that would pass a bound is refused, not shortened: at 9.5 with a step of 1 and a
    // maximum of 10 the value stays 9.5. Returning here also ends the repeat, and wrap_allowed
    // plays no part.
    if (y > av->float_max || y < av->float_min) return;
    AV_assign_fval(av, y);
  } else {
    const double c = AV_float_scaled(av->float_value, av->decimal_places);
    // The 0.99 margin absorbs the float error and moves an in-between value to the next whole one.
    // Up from 6.9999999 gives ceil(7.0099999) = 8, as from 7; from 25.7, up gives ceil(25.71) = 26
    // and down gives floor(25.69) = 25.
    const double target =
        av->step_sign >= 0 ? std::ceil(av->step_sign + c - 0.99) : std::floor(av->step_sign + c + 0.99);
    long n = static_cast<long>(target);
    // With wrapping, a step up from the maximum lands on int_min. Without it the return skips the
    // scheduling below, so holding the arrow at a bound stops the repeat.
    if (n > av->int_max) {
      if (!av->wrap_allowed) return;
      n = av->int_min;
    } else if (n < av->int_min) {
      if (!av->wrap_allowed) return;
      n = av->int_max;
    }
    AV_assign_ival(av, static_cast<int>(n));
  }
  if (av->value_callback != nullptr && differs(av->float_value, av->prev_float_value))
    av->value_callback(av, av->value_callback_data);
  // Tested after the value callback, which may have set repeat_delay to 0; a null row_column
  // leaves no widget to get the application context from.
  if (av->repeat_delay > 0 && av->row_column != nullptr) {
    av->repeat_timer =
        XtAppAddTimeOut(XtWidgetToApplicationContext(av->row_column), static_cast<unsigned long>(av->repeat_delay),
                        AV_timer_CB, av);
    if (av->repeat_delay == kFirstRepeatMs)
      av->repeat_delay = av->fast_repeat_delay > 0 ? av->fast_repeat_delay : kFastRepeatMs;
  }
}

void AV_textact_CB(Widget w, XtPointer client_data, XtPointer call_data) {
  auto *av = static_cast<KDX_arrowval *>(client_data);
  auto *cbs = static_cast<XmAnyCallbackStruct *>(call_data);
  if (av == nullptr || cbs == nullptr || (cbs->reason != XmCR_ACTIVATE && cbs->reason != XmCR_LOSING_FOCUS) ||
      w != av->text) {
    std::fputs("\n*** Illegal call to AV_textact_CB ***\n", stderr);
    return;
  }
  char *typed = XmTextFieldGetString(w);
  // Unchanged text is not parsed again. Besides stopping repeated commits of one edit, this keeps
  // float_value from being replaced by the possibly shorter number shown in the field.
  if (av->text_value != nullptr && typed != nullptr && std::strcmp(av->text_value, typed) == 0) {
    XtFree(typed);
    return;
  }
  KDX_invert_widget(w);
  float x = av->float_value;
  // Text that does not start with a number keeps the current value, and the assignment below then
  // puts the proper text back: "abc" restores the old number without a callback, while "12abc" is
  // read as 12.
  if (typed == nullptr || std::sscanf(typed, "%f", &x) != 1) x = av->float_value;
  AV_assign_fval(av, x);
  if (av->value_callback != nullptr && differs(av->float_value, av->prev_float_value))
    av->value_callback(av, av->value_callback_data);
  XtFree(typed);
  // The value callback may have led to the widgets being destroyed, which clears av->text; w must
  // not be touched then.
  if (av->text != nullptr) KDX_invert_widget(w);
}

void AV_leave_EV(Widget w, XtPointer client_data, XEvent *ev, Boolean *) {
  auto *av = static_cast<KDX_arrowval *>(client_data);
  if (av == nullptr || ev == nullptr || ev->type != LeaveNotify) return;
  XmAnyCallbackStruct cbs{};
  // AV_textact_CB rejects other reasons than activate and losing focus, so the leave event is
  // passed on as an activate.
  cbs.reason = XmCR_ACTIVATE;
  cbs.event = ev;
  AV_textact_CB(w, av, &cbs);
}

const char *KDX_event_typename(int type) {
  switch (type) {
    case ButtonPress: return "press";
    case ButtonRelease: return "release";
    case EnterNotify: return "enter";
    case LeaveNotify: return "leave";
    default: return "dunno";
  }
}
