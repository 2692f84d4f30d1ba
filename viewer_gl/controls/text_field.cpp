/*
 * Makes a labelled one-line text field on an arrow-field record and tells its owner when the text
 * is entered. Typing sets the record's modified flag; Return commits in either case, and the
 * pointer leaving commits only while the flag is set. The owner's callback reads the text from the
 * widget, as the record does not store it.
 */
#include "viewer_gl/controls/text_field.h"

#include <Xm/Label.h>
#include <Xm/RowColumn.h>
#include <Xm/TextF.h>
#include <Xm/Xm.h>

#include "viewer_gl/controls/widget_help.h"

namespace {

// The flag is cleared before the callback, so leaving the field after Return does not report the
// same text twice.
void commit(PLIV_ARROW_FIELD *tf) {
  tf->modified = 0;
  if (tf->value_callback != nullptr) tf->value_callback(tf->value_callback_data ? tf->value_callback_data : tf);
}

}  // namespace

void PLIV_ATF_cb_label_change(Widget, XtPointer client, XtPointer) {
  if (client != nullptr) commit(static_cast<PLIV_ARROW_FIELD *>(client));
}

void PLIV_ATF_cb_label_Modify(Widget, XtPointer client, XtPointer) {
  if (client != nullptr) static_cast<PLIV_ARROW_FIELD *>(client)->modified = 1;
}

void PLIV_leave_EV(Widget, XtPointer client, XEvent *ev, Boolean *) {
  auto *tf = static_cast<PLIV_ARROW_FIELD *>(client);
  if (tf == nullptr || ev == nullptr || ev->type != LeaveNotify || !tf->modified) return;
  commit(tf);
}

void PLIV_TextField_Show(PLIV_ARROW_FIELD *tf, const char *text) {
  if (tf == nullptr || tf->text_field == nullptr) return;
  XmTextFieldSetString(tf->text_field, const_cast<char *>(text ? text : ""));
  // Setting the text runs the modify callback, so the flag is cleared afterwards; otherwise the
  // next leave would report the program's own text as typed.
  tf->modified = 0;
}

void PLIV_CreateTextField(Widget parent, const char *label, int columns, void (*new_value)(void *), const char *name,
                          const char *hint, const char *help, PLIV_ARROW_FIELD *tf) {
  // The record is then wiped, so value_callback_data must be set after this call; until then the
  // callback receives the record itself.
  if (tf == nullptr) return;
  *tf = PLIV_ARROW_FIELD{};
  tf->type = PLIV_TEXT_FIELD_TYPE;
  tf->value_callback = new_value;
  tf->columns = columns;
  const bool has_help = hint != nullptr || help != nullptr;
  tf->container = XtVaCreateManagedWidget("Container", xmRowColumnWidgetClass, parent, XmNpacking, XmPACK_TIGHT,
                                          XmNorientation, XmHORIZONTAL, nullptr);
  if (has_help) PLIV_Register_Widget_Help(tf->container, 1, name, hint, help);
  if (label != nullptr) {
    tf->label = XtVaCreateManagedWidget(label, xmLabelWidgetClass, tf->container, XmNmarginHeight, 0, XmNmarginTop, 0,
                                        XmNmarginBottom, 0, nullptr);
    if (has_help) PLIV_Register_Widget_Help(tf->label, 1, name, hint, help);
  }
  tf->text_field =
      XtVaCreateManagedWidget("label", xmTextFieldWidgetClass, tf->container, XmNuserData, tf, XmNvalue, "0",
                              XmNcolumns, columns, XmNmarginHeight, 0, XmNmarginTop, 0, XmNmarginBottom, 0, nullptr);
  if (has_help) PLIV_Register_Widget_Help(tf->text_field, 1, name, hint, help);
  // The handlers keep the pointer tf, so the record must stay in place as long as the widget
  // lives.
  XtAddCallback(tf->text_field, XmNactivateCallback, PLIV_ATF_cb_label_change, tf);
  XtAddCallback(tf->text_field, XmNmodifyVerifyCallback, PLIV_ATF_cb_label_Modify, tf);
  XtInsertEventHandler(tf->text_field, LeaveWindowMask, False, PLIV_leave_EV, tf, XtListHead);
  XtManageChild(tf->container);
}
