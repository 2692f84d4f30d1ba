// The widget-help registry in its least form: every control of the
// controller windows is registered under a help name ("SurfCont->Dset
// Mapping->T", "Table.r02", ...), with a short hint (shown as a tooltip)
// and a long help text (shown by the widget kit's help key).  The registry
// keeps the name, the kind and copies of the two texts so that help can
// later be looked up by name.
#pragma once

#include <X11/Intrinsic.h>

#include <string>

// Entry kinds: 1 a widget, 2 a container (named group without a widget).
enum { PLIV_HELP_WIDGET = 1, PLIV_HELP_CONTAINER = 2 };

// Registers (or replaces) the entry `name`; w may be null for containers.
// A non-null hint becomes w's tooltip and a non-null help its help text.
// False for a null name.
bool PLIV_Register_Widget_Help(Widget w, int kind, const char *name, const char *hint, const char *help);

// Registers the parts of an arrow field named name: "<name>->label" (on
// label; a container entry when label is null), "->up" and "->down" with
// the help (the hint without one), and "->val" on the text field with the
// help followed, for numeric fields (type 2 or 3), by the note that the
// wheel steps the value.  Nothing when name is null or both texts are.
void PLIV_Register_ArrowField_Help(const char *name, Widget label, Widget up, Widget down, Widget text, int type,
                                   const char *hint, const char *help);

// The entry registered under name: true and its kind, hint and help (either
// may be null; both belong to the registry and stay valid until the entry
// is registered again) when found.
bool PLIV_Widget_Help_Entry(const char *name, int *kind, const char **hint, const char **help);
// The help name registered on w or on its nearest ancestor that has one;
// null when none.
const char *PLIV_Widget_Help_Name(Widget w);

// The help of every entry whose name begins with prefix, in name order:
// for each, the name, then the hint and the help text when present, one
// block per entry (format 3 and 4: reStructuredText headings; others plain
// text).  This is the help file of one kind of controller.
std::string PLIV_Widget_Help_Text(const char *prefix, int format);

// The address of the online help page of a help name ("ViewerCont->WHelp"):
// the help server (PLIV_WebHelpServer, else https://localhost), the
// viewer's controller page, and an anchor made of the name's letters,
// digits and '_' ("->" and other characters become '_').
std::string PLIV_WebHelpAddress(const char *name);
// The "WHelp" buttons' callback is in viewer_gl/controllers/web_help.h.
