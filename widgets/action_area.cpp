// Building the button row of a dialog.
#include "widgets/action_area.h"

#include <Xm/Form.h>
#include <Xm/PushB.h>
#include <Xm/Xm.h>

#include "widgets/context_help.h"
#include "widgets/widget_helpers.h"

// Writes into items, so a second call with the same array would pass the earlier buttons to the
// callbacks as client data.
Widget KDX_action_area(Widget parent, KDX_action_item *items, int n) {
  if (parent == nullptr || items == nullptr || n < 1) return nullptr;
  // Each button spans 24 units with one unit between neighbours: for n = 3 the base is 74 and the
  // buttons run 0 to 24, 25 to 49 and 50 to 74.
  Widget form = XtVaCreateWidget("action_area", xmFormWidgetClass, parent, XmNfractionBase, 25 * n - 1,
                                 XmNinitialResourcesPersistent, False, nullptr);
  for (int i = 0; i < n; ++i) {
    KDX_action_item &it = items[i];
    Widget b = XtVaCreateManagedWidget(
        it.label, xmPushButtonWidgetClass, form, XmNleftAttachment, i == 0 ? XmATTACH_FORM : XmATTACH_POSITION,
        XmNleftPosition, 25 * i, XmNrightAttachment, i == n - 1 ? XmATTACH_FORM : XmATTACH_POSITION,
        XmNrightPosition, 25 * i + 24, XmNtopAttachment, XmATTACH_FORM, XmNbottomAttachment, XmATTACH_FORM,
        XmNrecomputeSize, False, XmNtraversalOn, True, XmNinitialResourcesPersistent, False, nullptr);
    if (it.callback != nullptr) XtAddCallback(b, XmNactivateCallback, it.callback, it.data);
    // Overwritten only after XtAddCallback has taken the client data; done earlier, the callback
    // would receive the button instead.
    it.data = reinterpret_cast<XtPointer>(b);
    if (it.help_text != nullptr) KDX_register_help(b, it.help_text);
    if (it.hint_text != nullptr) KDX_register_hint(b, it.hint_text);
    if (it.emphasis > 0)
      KDX_set_widget_bg(b, KDX_hotcolor(b), 0);
    else if (it.emphasis < 0)
      XtSetSensitive(b, False);
  }
  XtManageChild(form);
  return form;
}
