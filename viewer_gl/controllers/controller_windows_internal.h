// What the controller-window modules share among themselves (not for
// callers): the module name of their messages, the shared window, the words
// of each kind of controller and the steps every builder takes.
#pragma once

#include <string>
#include <utility>
#include <vector>

// The viewer records come before the X headers, whose macros (CursorShape)
// clash with their field names.
#include "surface/colour/overlay_record.h"
#include "viewer/objects/menu_widget.h"
#include "viewer/objects/object_controller.h"
#include "viewer/surface_viewer.h"
#include "viewer_gl/controllers/controller_parts.h"
// X after the viewer records.
#include <X11/Intrinsic.h>

namespace controller_windows_internal {

inline constexpr const char *kModule = "PLIV_display";

// The shared controller window's state; null before the common fields.
inline PLIV_X_Shared *shared() { return PLIVg_CF != nullptr ? PLIVg_CF->X : nullptr; }
// One shared window holds every controller as a notebook page.
inline bool same_window() { return shared() != nullptr && shared()->UseSameSurfCont; }

// The controller's help prefix and the words of its window.
struct Kind {
  const char *cont;        // help-name prefix
  const char *what;        // "Surface", ...
  const char *properties;  // properties frame title
  const char *props_key;   // its help-name part
  const char *summary_widget;
  const char *dset_frame;  // dataset frame title
  const char *dset_key;
  const char *mapping;  // mapping frame title
  const char *mapping_key;
  const char *close_hint;    // hint of "Close"
  const char *cont_hint;     // hint of the controller's own help entry
  const char *props_hint;    // hint of the properties frame
  const char *xhair_hint;    // hint of the cross-hair frame
  const char *mapping_hint;  // hint of the mapping frame
  const char *switch_label;  // name of the object label of the shared controls
  const char *more_hint;     // hint of the "more" button
};

// The help name of a part: "<cont>->a" or "<cont>->a->b".
std::string key(const Kind &k, const char *a, const char *b = nullptr);
// ado's label in exactly n characters (cut with "...", or filled with
// spaces); "???" without a label.
std::string padded_label(void *ado, int n);
// The menu record in slot, allocated with n items on first use.
PLIV_MENU_WIDGET *menu_slot(PLIV_MENU_WIDGET *&slot, int n);
// A managed toggle in parent, state set without its callback, showing its
// selection in its foreground colour, with its help registered.
Widget make_toggle(Widget parent, const char *label, bool state, XtCallbackProc cb, void *ado, const char *help_name,
                   const char *hint, const char *help);
// A push button in parent (its help registered when help_name is given),
// managed unless managed is false.
Widget make_button(Widget parent, const char *label, XtCallbackProc cb, void *data, const char *help_name,
                   const char *hint, const char *help, bool managed = true);
// The pages of notebook but skip, by their page numbers.
std::vector<std::pair<int, Widget>> notebook_pages(Widget notebook, Widget skip);

// ---- the steps of building a controller ----

// The window (or page), the skeleton of frames, and the summary row.  Null
// when the controller cannot be built; the columns in *left and *right.
Widget build_skeleton(Widget w, void *ado, PLIV_X_SurfCont *c, const Kind &k, const std::string &title,
                      const std::string &summary, Widget *left, Widget *right, Widget *props_rc);
// The settings of an arrow field.
PLIV_ArrowFieldSettings settings(int columns, int type, bool wraps, float min, float max, float step, void *ado,
                                 PLIV_ArrowFieldCallback cb);
// The dataset label table and the rows common to every kind.
void label_table(Widget rc, PLIV_X_SurfCont *c, const Kind &k, bool with_parent, const char *hint);
// Ends the properties frame and starts the dataset frame in left; its
// content row-column is returned.
Widget dataset_frame(PLIV_X_SurfCont *c, Widget props_rc, Widget left, const Kind &k, const char *hint);
// Manages the dataset controls dset_rc and the tree, adds the shared-mode
// parts, pops the window up and marks the controller open.
void finish(PLIV_X_SurfCont *c, void *ado, const Kind &k, Widget dset_rc, Widget left, Widget right, Widget columns);
// Steps shared by every builder before any widget: the controller, its
// current object and plane, and no window yet.
// The surface controller's message of a refused current object names no
// object; the other kinds' messages name it.
PLIV_X_SurfCont *start_build(const char *FuncName, void *ado, PLIV_OVERLAYS **plane, bool name_in_curdop = true);
// The window title "[label] kind".
std::string title_of(void *ado, const char *fmt_kind);
// Ord, Opa and Dim rows of the colour-plane controls.
void order_opacity_row(Widget rc, PLIV_X_SurfCont *c, void *ado, const Kind &k);
// The "Dim" field of the colour-plane controls.
void dim_field(Widget row, PLIV_X_SurfCont *c, void *ado, const Kind &k);
// The "1" toggle: show only the selected dataset.
Widget one_fore_toggle(Widget row, PLIV_X_SurfCont *c, void *ado, const Kind &k);

}  // namespace controller_windows_internal
