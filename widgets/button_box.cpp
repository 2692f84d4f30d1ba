/*
 * Builds rows of toggle buttons and converts between their states and a bit mask, where bit i
 * stands for button i. Outside popup menus a Motif row column holds the buttons and does the radio
 * behaviour; inside one they sit directly in the menu, and new_KDX_bbox_cbwrap enforces it before
 * passing the event on. Each button with a callback gets its own wrap record, which ties it to the
 * box and lives as long as the button. State is set without notification, so changes made by the
 * program do not run the caller's callback.
 */
#include "widgets/button_box.h"

#include <Xm/CascadeB.h>
#include <Xm/Frame.h>
#include <Xm/RowColumn.h>
#include <Xm/ToggleB.h>
#include <Xm/Xm.h>

#include <cstdio>
#include <cstring>
#include <string>

#include <X11/Shell.h>

#include "runtime/trace.h"
#include "widgets/context_help.h"

namespace {

std::string kit_widget_name;

void free_wrap_CB(Widget, XtPointer wrap, XtPointer) { XtFree(static_cast<char *>(wrap)); }

// The False keeps the toggle's value-changed callbacks from running, and the update redraws the
// button now instead of when the event loop is next idle.
void set_toggle_quietly(Widget w, Boolean on) {
  XmToggleButtonSetState(w, on, False);
  XmUpdateDisplay(w);
}

}  // namespace

void KDX_set_bbox_widget_name(const char *name) { kit_widget_name = name != nullptr ? name : ""; }

// The result may point into kit_widget_name, so it holds only until the name is next set. Changing
// the name does not affect widgets that already exist.
const char *KDX_widget_name(const char *generic) {
  return kit_widget_name.empty() ? generic : kit_widget_name.c_str();
}

KDX_bbox *new_KDX_bbox(Widget parent, int count, const char *labels[], int kind, int frame,
                       XtCallbackProc callback, XtPointer data) {
  // The argument checks all come before the first allocation, so a refused call leaves no record
  // or widget behind.
  if (count < 1 || count > KDX_BBOX_MAX_BUTTONS) {
    std::fprintf(stderr, "\n*** illegal new_KDX_bbox has %d buttons\n", count);
    DBG_traceback();
    // No exit here: the kit reports the bad count and gives no box; the program decides whether to stop.
    return nullptr;
  }
  if (parent == nullptr || labels == nullptr) {
    std::fprintf(stderr, "\n*** illegal new_KDX_bbox without %s\n", parent == nullptr ? "a parent" : "labels");
    return nullptr;
  }
  if (kind < KDX_BBOX_CHECK || kind > KDX_BBOX_RADIO_AT_MOST) {
    std::fprintf(stderr, "\n*** illegal new_KDX_bbox of kind %d\n", kind);
    return nullptr;
  }
  const int in_popup = is_daddy_popup(parent);
  auto *box = reinterpret_cast<KDX_bbox *>(XtCalloc(1, sizeof(KDX_bbox)));
  box->button_count = count;

  if (frame == 1) {
    box->frame = XtVaCreateManagedWidget("frame", xmFrameWidgetClass, parent, XmNshadowType, XmSHADOW_ETCHED_IN,
                                         XmNtraversalOn, True, XmNinitialResourcesPersistent, False, nullptr);
    box->top = box->frame;
  }
  // In a popup menu the buttons become children of the menu itself and row_column stays null,
  // which later code tests before managing it.
  if (in_popup) {
    box->top = parent;
  } else {
    Widget holder = box->frame != nullptr ? box->frame : parent;
    const Boolean radio = kind != KDX_BBOX_CHECK;
    box->row_column = XtVaCreateWidget(
        KDX_widget_name("dialog"), xmRowColumnWidgetClass, holder, XmNpacking, XmPACK_TIGHT, XmNmarginHeight, 0,
        XmNmarginWidth, 0, XmNspacing, 1, XmNtraversalOn, True, XmNinitialResourcesPersistent, False,
        XmNradioBehavior, radio, XmNradioAlwaysOne, static_cast<Boolean>(kind == KDX_BBOX_RADIO_ONE), nullptr);
    if (box->frame == nullptr) box->top = box->row_column;
  }

  // The foreground of the enclosing widget becomes the select colour of the toggles.
  Pixel fg = 0;
  XtVaGetValues(box->top, XmNforeground, &fg, nullptr);

  Widget holder = in_popup ? parent : box->row_column;
  for (int i = 0; i < count; ++i) {
    XmString label = XmStringCreateLtoR(const_cast<char *>(labels[i] != nullptr ? labels[i] : ""),
                                        const_cast<char *>(XmFONTLIST_DEFAULT_TAG));
    box->buttons[i] = XtVaCreateManagedWidget(
        KDX_widget_name("dialog"), xmToggleButtonWidgetClass, holder, XmNlabelString, label, XmNmarginHeight, 0,
        XmNmarginWidth, 0, XmNselectColor, fg, XmNrecomputeSize, False, XmNtraversalOn, True,
        XmNinitialResourcesPersistent, False, nullptr);
    XmStringFree(label);
    if (callback != nullptr) {
      // One wrap per button, freed by that button's destroy callback. A single wrap shared by all
      // buttons would be freed once for each of them.
      auto *wrap = reinterpret_cast<bbox_callback_wrap *>(XtCalloc(1, sizeof(bbox_callback_wrap)));
      wrap->box = box;
      wrap->callback = callback;
      wrap->callback_data = data;
      wrap->parent = parent;
      wrap->in_popup = in_popup;
      wrap->kind = kind;
      XtAddCallback(box->buttons[i], XmNdisarmCallback, new_KDX_bbox_cbwrap, wrap);
      XtAddCallback(box->buttons[i], XmNdestroyCallback, free_wrap_CB, wrap);
    }
  }
  // Needs all the buttons to exist. A box that must have one choice starts with button 0 on; the
  // other kinds start with everything off.
  KDX_set_bbox(box, kind == KDX_BBOX_RADIO_ONE ? 1u : 0u);
  if (box->row_column != nullptr) XtManageChild(box->row_column);
  return box;
}

// Releases the record only; widgets and wraps go when the buttons are destroyed. The wraps keep
// pointing to the box, so it must last as long as its buttons can be pressed.
void KDX_free_bbox(KDX_bbox *box) { XtFree(reinterpret_cast<char *>(box)); }

uint32_t KDX_val_bbox(KDX_bbox *box) {
  if (box == nullptr) return 0;
  uint32_t mask = 0;
  // Reads the widgets, not the stored mask: buttons 0 and 2 on give 1 + 4 = 5, which also
  // refreshes state_bits.
  for (int i = 0; i < box->button_count; ++i)
    if (XmToggleButtonGetState(box->buttons[i])) mask |= 1u << i;
  box->state_bits = mask;
  return mask;
}

void KDX_set_bbox(KDX_bbox *box, uint32_t mask) {
  if (box == nullptr) return;
  // Stores the mask as asked for, although insensitive buttons are left unchanged below;
  // KDX_val_bbox can therefore return something else afterwards.
  box->state_bits = mask;
  for (int i = 0; i < box->button_count; ++i) {
    const Boolean want = ((mask >> i) & 1u) != 0;
    Widget w = box->buttons[i];
    if ((XmToggleButtonGetState(w) != 0) != (want != 0) && XtIsSensitive(w)) set_toggle_quietly(w, want);
  }
}

void KDX_enforce_radio_bbox(KDX_bbox *box, int keep) {
  if (box == nullptr) return;
  uint32_t mask = 0;
  for (int i = 0; i < box->button_count; ++i) {
    Widget w = box->buttons[i];
    if (i != keep && XmToggleButtonGetState(w) && XtIsSensitive(w)) set_toggle_quietly(w, False);
    // Read after the possible switch-off, so an insensitive button that stayed on is still
    // counted. A keep that matches no button, such as -1, clears every sensitive one.
    if (XmToggleButtonGetState(w)) mask |= 1u << i;
  }
  box->state_bits = mask;
}

void KDX_reghint_bbox(KDX_bbox *box, int n, const char *hints[]) {
  if (box == nullptr || n <= 0 || hints == nullptr) return;
  // The shorter of the two counts applies, so surplus hints are ignored and buttons beyond the
  // hints get none.
  const int m = n < box->button_count ? n : box->button_count;
  for (int i = 0; i < m; ++i)
    if (hints[i] != nullptr) KDX_register_hint(box->buttons[i], hints[i]);
}

void new_KDX_bbox_cbwrap(Widget w, XtPointer client_data, XtPointer call_data) {
  auto *wrap = static_cast<bbox_callback_wrap *>(client_data);
  auto *cbs = static_cast<XmToggleButtonCallbackStruct *>(call_data);
  if (wrap == nullptr) return;
  KDX_bbox *box = wrap->box;
  if (wrap->in_popup && cbs != nullptr && cbs->event != nullptr && wrap->kind != KDX_BBOX_CHECK) {
    int index = -1;
    for (int i = 0; i < box->button_count; ++i)
      if (box->buttons[i] == w) index = i;
    if (index >= 0) {
      // The user has just switched off the button that was on. Where one must stay chosen it is
      // switched back on, and the caller hears nothing because the choice has not changed.
      if (!XmToggleButtonGetState(w) && wrap->kind == KDX_BBOX_RADIO_ONE) {
        XmToggleButtonSetState(w, True, False);
        return;
      }
      // Runs before the caller's callback, so that it finds the other buttons off and state_bits
      // current. In the at-most-one kind the pressed button may itself be off, leaving a mask of
      // 0.
      KDX_enforce_radio_bbox(box, index);
    }
  }
  if (wrap->callback != nullptr) wrap->callback(w, wrap->callback_data, call_data);
}

int is_daddy_popup(Widget w) {
  // Starts at the widget itself and goes by exact name, so renaming the menu widget would make its
  // boxes be built as ordinary rows.
  for (; w != nullptr; w = XtParent(w))
    if (std::strcmp(XtName(w), "popup_menu") == 0) return 1;
  return 0;
}

Widget top_parent(Widget w) {
  if (w == nullptr) return nullptr;
  Widget last = w;
  for (int level = 0; w != nullptr; w = XtParent(w), ++level) {
    const std::string dashes(static_cast<size_t>(level + 1), '-');
    const std::string blanks(static_cast<size_t>(level + 1), ' ');
    std::fprintf(stderr, "%sWidget name %s      ancestor(%d)\n", dashes.c_str(), XtName(w), level);
    if (XtIsTransientShell(w)) std::fprintf(stderr, "%sTransient (%d)!!!\n", blanks.c_str(), level);
    if (XtIsTopLevelShell(w)) std::fprintf(stderr, "%sTopLevel (%d)!!!\n", blanks.c_str(), level);
    if (XmIsCascadeButton(w)) std::fprintf(stderr, "%sCascadeButtonWidget (%d)!!!\n", blanks.c_str(), level);
    if (XtIsShell(w)) std::fprintf(stderr, "%sShell (%d)!!!\n", blanks.c_str(), level);
    // Remembers the widget before the climb goes past the root, since w is null when the loop
    // ends.
    last = w;
  }
  return last;
}
