// A plain text field in the arrow-field record (no arrows, value type
// text): its new-value callback runs when the user presses Return in the
// field or leaves it after editing.
#pragma once

#include <X11/Intrinsic.h>

#include "viewer_gl/controls/menu_builder.h"

// The value type of a plain text field.
enum { PLIV_TEXT_FIELD_TYPE = 8 };

// Fills tf as a text field under parent: a row-column "Container" holding
// the label text (none when null) and the text field "label" of columns
// columns showing "0".  new_value receives tf.  The help (name, hint and
// help, any may be null) goes on the container, label and field.
void PLIV_CreateTextField(Widget parent, const char *label, int columns, void (*new_value)(void *), const char *name,
                          const char *hint, const char *help, PLIV_ARROW_FIELD *tf);

// The field's standard behaviour (client data the record): Return commits,
// an edit marks the record modified, and leaving a modified field commits.
void PLIV_ATF_cb_label_change(Widget w, XtPointer client, XtPointer call);
void PLIV_ATF_cb_label_Modify(Widget w, XtPointer client, XtPointer call);
void PLIV_leave_EV(Widget w, XtPointer client, XEvent *ev, Boolean *go_on);

// Shows text in the field without counting it as the user's edit.
void PLIV_TextField_Show(PLIV_ARROW_FIELD *tf, const char *text);
