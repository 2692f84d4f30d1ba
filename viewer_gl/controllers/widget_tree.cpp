/*
 * Applies one action to the children of a widget, or looks a child up by name. Every walk starts
 * from children_of, which gives an empty list for a null or childless widget, so the loops need no
 * checks of their own.
 */
#include "viewer_gl/controllers/widget_tree.h"

#include <Xm/RowColumn.h>
#include <Xm/Xm.h>

#include <cstdio>
#include <cstring>

#include "surface/log/printed_reports.h"

namespace {

struct Children {
  WidgetList list = nullptr;
  Cardinal count = 0;
  int buttons = 0;
};

// Children, their count and the button count (0 for widgets without one).
Children children_of(Widget w) {
  // The list is the toolkit's own array, not a copy: it must not be freed, and it holds only until
  // children are added to or removed from w.
  Children c;
  if (w == nullptr || !XtIsComposite(w)) return c;
  XtVaGetValues(w, XmNchildren, &c.list, XmNnumChildren, &c.count, nullptr);
  if (XtIsSubclass(w, xmRowColumnWidgetClass)) XtVaGetValues(w, XmNbuttonCount, &c.buttons, nullptr);
  return c;
}

void indent(int level) {
  for (int i = 0; i < level; ++i) std::fputs("  ", stderr);
}

}  // namespace

void PLIV_DoForTheChildren(Widget w, int action, int level, int recursive) {
  static const char FuncName[] = {"PLIV_DoForTheChildren"};
  if (w == nullptr) return;
  const Children c = children_of(w);
  for (Cardinal i = 0; i < c.count; ++i) {
    Widget child = c.list[i];
    const Children cc = children_of(child);
    // Descending comes before the action, so grandchildren are handled before their parent. The
    // level serves only to indent the listing.
    if (recursive && cc.count > 0) PLIV_DoForTheChildren(child, action, level + 1, recursive);
    switch (action) {
      case -1: XtUnmanageChild(child); break;
      case 1: XtManageChild(child); break;
      case 0:
        indent(level);
        std::fprintf(stderr, "%d.%d: %s (%d N_butts)\n", level, static_cast<int>(i), XtName(child), cc.buttons);
        break;
      // An unknown action is noticed only at a child, so a widget without children gives no
      // message.
      default: PLIV_S_Err("Action %d unknown", action); return;
    }
  }
  if (action == 0) {
    indent(level);
    std::fprintf(stderr, "%s: Widget '%s' (lvl %d) has (%d) children (%d N_butts):\n", FuncName, XtName(w), level,
                 static_cast<int>(c.count), c.buttons);
  }
}

void PLIV_UnmanageChildrenOf(Widget w) { PLIV_DoForTheChildren(w, -1, 0, 0); }
void PLIV_ManageChildrenOf(Widget w) { PLIV_DoForTheChildren(w, 1, 0, 0); }

Widget PLIV_FindChildWidgetNamed(Widget w, const char *name) {
  if (w == nullptr || name == nullptr) return nullptr;
  const Children c = children_of(w);
  for (Cardinal i = 0; i < c.count; ++i)
    if (std::strcmp(XtName(c.list[i]), name) == 0) return c.list[i];
  return nullptr;
}
