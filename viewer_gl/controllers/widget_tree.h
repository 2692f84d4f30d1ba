// Walks over the children of a widget: manage, unmanage or list them, and
// find a direct child by name.
#pragma once

#include <X11/Intrinsic.h>

// action -1 unmanages, 1 manages, 0 lists (on standard error, two spaces of
// indentation per level, the children's lines before the widget's summary
// line) the children of w; recursive non-zero first descends into children
// that have children.  Any other action: "Action %d unknown", and stop.
void PLIV_DoForTheChildren(Widget w, int action, int level, int recursive);
// The direct children of w only.
void PLIV_UnmanageChildrenOf(Widget w);
void PLIV_ManageChildrenOf(Widget w);
// The first direct child of w named name (exact), or null; grandchildren
// are not searched.
Widget PLIV_FindChildWidgetNamed(Widget w, const char *name);
