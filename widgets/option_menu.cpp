/*
 * Builds and maintains Motif option menus that act as KDX_arrowval value choosers, with one push
 * button per integer of a range. Each button carries its value in XmNuserData; a press reaches
 * AVOPT_press_CB, which assigns that value and then notifies the owner. Button texts come from the
 * chooser's own text function, so building a menu steps the chooser through the whole range with
 * its quiet flag set, and the wanted value has to be assigned last. A refit reuses existing
 * buttons, hiding surplus ones rather than destroying them. The colour functions address buttons
 * by position in the menu's child list.
 */
#include "widgets/option_menu.h"

#include <Xm/Label.h>
#include <Xm/PushB.h>
#include <Xm/RowColumn.h>
#include <Xm/TextF.h>
#include <Xm/Xm.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "runtime/environ.h"
#include "runtime/messages.h"
#include "widgets/button_box.h"
#include "widgets/choosers.h"
#include "widgets/display_context.h"
#include "widgets/screen_placement.h"
#include "widgets/widget_helpers.h"

namespace {

// Counts the refits that had to shorten their range. It also gates the warning, which is issued
// only while this is still zero.
int refit_cuts = 0;

// A format with two integer conversions, both given the same limit by refit_KDX_optmenu; keep
// their number and type in step with that call.
const char *const kRefitWarning =
    "\n++++++++++++++++++++++++++++++++++++++++++++++++++++++++++++++\n"
    "The number of sub-bricks in one of your datasets exceeds \n"
    "   the current maximum of %d. Some menus like Ulay/Olay/Thr \n"
    "   will not allow you to select sub-bricks beyond #%d.\n"
    "To access all sub-bricks from such menus, increase the value of \n"
    "   environment variable 'ORNU_MAX_OPTMENU'. You can do so for this \n"
    "   ORNU session via the 'Edit Environment' plugin. For a more lasting \n"
    "   fix, add the line:\n"
    "        ORNU_MAX_OPTMENU = XXX \n"
    "   under the '***ENVIRONMENT' section of your .ornurc file with XXX \n"
    "   being a suitably large number. \n"
    "   For details, search for 'ORNU_MAX_OPTMENU' in ORNU's README.environment.\n"
    "You can still use the 'Index' widget in the main ORNU controller\n"
    "   to access all sub-bricks in such large datasets.\n"
    "\n"
    "This message is shown intermittently.  This message is only\n"
    "a WARNING and does not mean that anything is seriously wrong!\n"
    "++++++++++++++++++++++++++++++++++++++++++++++++++++++++++++++\n";

// All six are needed: Motif adds the four side margins to the general width and height ones.
void zero_margins(Widget w) {
  XtVaSetValues(w, XmNmarginWidth, 0, XmNmarginHeight, 0, XmNmarginBottom, 0, XmNmarginTop, 0, XmNmarginRight, 0,
                XmNmarginLeft, 0, nullptr);
}

// The compound string of item value v (the field is quiet, so only its
// texts change).
XmString item_string(KDX_arrowval *av, int v, int min) {
  // Leaves the chooser at v, so callers must assign the real value once their loop is done.
  AV_assign_ival(av, v);
  char *copy = XtNewString(av->text_value != nullptr ? av->text_value : "");
  const char *t = copy;
  // Default texts lose one leading blank when no value in the range is negative, so " 7" becomes
  // "7". In a range starting at -5 the blank is kept, as is any blank from a custom text function.
  if (av->text_function == AV_default_text_CB && min >= 0 && t[0] == ' ') ++t;
  XmString s = XmStringCreateLtoR(const_cast<char *>(t), const_cast<char *>(XmFONTLIST_DEFAULT_TAG));
  // The compound string holds its own copy of the characters. The caller frees the returned
  // string.
  XtFree(copy);
  return s;
}

// Stores v itself in the user data pointer, widened through intptr_t so that negative values
// survive the trip back in AVOPT_press_CB. The button copies the label, so s still belongs to the
// caller.
Widget make_item(KDX_arrowval *av, XmString s, int v) {
  Widget b = XtVaCreateManagedWidget(KDX_widget_name("dialog"), xmPushButtonWidgetClass, av->menu, XmNlabelString, s,
                                     XmNmarginWidth, 0, XmNmarginHeight, 0, XmNmarginBottom, 0, XmNmarginTop, 0,
                                     XmNmarginRight, 0, XmNmarginLeft, 0, XmNuserData,
                                     reinterpret_cast<XtPointer>(static_cast<intptr_t>(v)), XmNtraversalOn, True,
                                     XmNinitialResourcesPersistent, False, nullptr);
  XtAddCallback(b, XmNactivateCallback, AVOPT_press_CB, av);
  return b;
}

// Must run before any item text is made, because item_string works with the text function set
// here. The current value is not touched.
void set_range(KDX_arrowval *av, int min, int max, int d, KDX_arrowval_text_function tf, void *td) {
  av->text_function = tf != nullptr ? tf : AV_default_text_CB;
  av->text_function_data = td;
  av->decimal_places = d;
  av->int_min = min;
  av->int_max = max;
  av->float_min = AV_int_to_float(min, d);
  av->float_max = AV_int_to_float(max, d);
}

// Creation shared by both forms: the pane under pane_parent, the option
// menu under menu_parent, the items and the initial selection.
KDX_arrowval *make_optmenu(Widget pane_parent, Widget menu_parent, const char *menu_label, int min, int max,
                           int initial, int d, KDX_arrowval_callback vcb, void *vdata, KDX_arrowval_text_function tf,
                           void *td) {
  // Zeroed memory matters here: the text pointers and the value callback start as null.
  auto *av = reinterpret_cast<KDX_arrowval *>(XtCalloc(1, sizeof(KDX_arrowval)));
  av->menu = XmCreatePulldownMenu(pane_parent, const_cast<char *>(KDX_widget_name("menu")), nullptr, 0);
  XtAddCallback(av->menu, XmNmapCallback, XVQ_visibilize_CB, nullptr);
  XmString s = XmStringCreateLtoR(const_cast<char *>(menu_label), const_cast<char *>(XmFONTLIST_DEFAULT_TAG));
  Arg args[3];
  // The option menu takes its pane as a creation argument, which is why the pulldown is made
  // first.
  XtSetArg(args[0], XmNsubMenuId, av->menu);
  XtSetArg(args[1], XmNtraversalOn, True);
  XtSetArg(args[2], XmNlabelString, s);
  av->row_column = XmCreateOptionMenu(menu_parent, const_cast<char *>(KDX_widget_name("dialog")), args, 3);
  XmStringFree(s);
  XtVaSetValues(av->row_column, XmNmarginWidth, 0, XmNmarginHeight, 0, XmNspacing, 2, XmNtraversalOn, True,
                nullptr);
  AV_watch_destroy(av);
  av->label = XmOptionLabelGadget(av->row_column);
  av->arrow_dec = XmOptionButtonGadget(av->row_column);
  zero_margins(av->label);
  zero_margins(av->arrow_dec);
  XtVaSetValues(av->arrow_dec, XmNtraversalOn, True, XmNhighlightThickness, 0, nullptr);

  set_range(av, min, max, d, tf, td);
  av->quiet = 1;
  for (int v = min; v <= max; ++v) {
    XmString item = item_string(av, v, min);
    Widget b = make_item(av, item, v);
    XmStringFree(item);
    // An initial value outside the range matches no button, and no menu history is set.
    if (v == initial) XtVaSetValues(av->row_column, XmNmenuHistory, b, nullptr);
  }
  XtManageChild(av->row_column);
  av->quiet = 0;
  // Returns the chooser from the last item's value to the initial one, now with quiet off so the
  // change is displayed.
  AV_assign_ival(av, initial);
  // Attached last, so building the menu and setting the initial value cannot reach the owner's
  // callback.
  av->value_callback = vcb;
  av->value_callback_data = vdata;
  return av;
}

}  // namespace

KDX_arrowval *new_KDX_optmenu(Widget parent, const char *label, int min, int max, int initial, int d,
                              KDX_arrowval_callback vcb, void *vdata, KDX_arrowval_text_function tf, void *td) {
  return new_KDX_optmenu_orig(parent, label, min, max, initial, d, vcb, vdata, tf, td);
}

KDX_arrowval *new_KDX_optmenu_orig(Widget parent, const char *label, int min, int max, int initial, int d,
                                   KDX_arrowval_callback vcb, void *vdata, KDX_arrowval_text_function tf,
                                   void *td) {
  if (parent == nullptr) return nullptr;
  // A null label is shown as one blank, while an empty label takes the branch below and is
  // squeezed to zero width.
  KDX_arrowval *av = make_optmenu(parent, parent, label != nullptr ? label : " ", min, max, initial, d, vcb, vdata,
                                  tf, td);
  if (label != nullptr && label[0] == '\0') {
    XtVaSetValues(av->label, XmNwidth, 0, nullptr);
    XtVaSetValues(av->row_column, XmNspacing, 2, nullptr);
  }
  if (optmenu_EV_allowed()) XtInsertEventHandler(av->row_column, ButtonPressMask, False, optmenu_EV, av, XtListTail);
  return av;
}

// Same chooser, but with a separate label widget beside an option menu whose own label is empty.
// The row_column field is still the option menu itself, two levels below the outer container, so
// hiding the whole assembly means going up to that container.
KDX_arrowval *new_KDX_optmenu_64fix(Widget parent, const char *label, int min, int max, int initial, int d,
                                    KDX_arrowval_callback vcb, void *vdata, KDX_arrowval_text_function tf,
                                    void *td) {
  if (parent == nullptr) return nullptr;
  Widget outer = XtVaCreateWidget("rowcolumn", xmRowColumnWidgetClass, parent, XmNpacking, XmPACK_TIGHT,
                                  XmNorientation, XmHORIZONTAL, XmNmarginHeight, 0, XmNmarginWidth, 0, nullptr);
  Widget inner = XtVaCreateWidget("rowcolumn", xmRowColumnWidgetClass, outer, XmNpacking, XmPACK_TIGHT,
                                  XmNorientation, XmHORIZONTAL, XmNspacing, 0, nullptr);
  zero_margins(inner);
  const char *shown = label != nullptr ? label : " ";
  // The label text is passed as the widget name, which a Motif label displays when no label string
  // is set.
  Widget lab = XtVaCreateManagedWidget(shown, xmLabelWidgetClass, inner, nullptr);
  zero_margins(lab);
  if (const char *bg = std::getenv("ORNU_LABEL_BG")) KDX_set_widget_bg(lab, bg, 0);
  if (const char *fg = std::getenv("ORNU_LABEL_FG")) KDX_set_widget_fg(lab, fg);
  KDX_arrowval *av = make_optmenu(outer, inner, "", min, max, initial, d, vcb, vdata, tf, td);
  // Replaces the option menu's own empty label, so code that works on av->label reaches the
  // visible one.
  av->label = lab;
  if (label != nullptr && label[0] == '\0') {
    XtVaSetValues(lab, XmNwidth, 0, nullptr);
    XtVaSetValues(av->row_column, XmNspacing, 2, nullptr);
  }
  // The handler goes on the separate label here, not on the option menu as in
  // new_KDX_optmenu_orig.
  if (optmenu_EV_allowed()) XtInsertEventHandler(lab, ButtonPressMask, False, optmenu_EV, av, XtListTail);
  XtManageChild(inner);
  XtManageChild(outer);
  return av;
}

// Items per menu column: 20 when the variable is unset, and 10 for anything below 9. Text that is
// not a number reads as 0 and so gives 10 too, which keeps it from becoming a zero divisor in the
// column sums.
int AV_colsize(void) {
  const char *e = std::getenv("ORNU_MENU_COLSIZE");
  if (e == nullptr) return 20;
  const long n = std::strtol(e, nullptr, 10);
  return n < 9 ? 10 : static_cast<int>(n);
}

// Limit on the span of a refitted menu: unset, zero or negative gives 1024, 1 to 99 gives 99,
// larger values are used as they are.
int AV_max_optmenu(void) {
  const int n = static_cast<int>(ORNU_numenv("ORNU_MAX_OPTMENU"));
  if (n <= 0) return 1024;
  return n < 100 ? 99 : n;
}

int AV_refit_cut_count(void) { return refit_cuts; }

void refit_KDX_optmenu(KDX_arrowval *av, int min, int max, int initial, int d, KDX_arrowval_text_function tf,
                       void *td) {
  if (av == nullptr || av->menu == nullptr) return;
  WidgetList kids = nullptr;
  Cardinal count = 0;
  XtVaGetValues(av->menu, XmNchildren, &kids, XmNnumChildren, &count, nullptr);
  // The child list changes as items are added: keep a copy of the old one.
  std::vector<Widget> old(kids, kids + count);

  const int limit = AV_max_optmenu();
  // Compared as long so that a large min does not overflow int where long is wider. The limit
  // bounds max - min, not the item count: with 1024, a range of 0 to 3000 is cut to 0 to 1024,
  // which is 1025 items.
  if (static_cast<long>(min) + limit < max) {
    max = min + limit;
    if (refit_cuts == 0) INFO_message(kRefitWarning, limit, limit);
    ++refit_cuts;
  }
  set_range(av, min, max, d, tf, td);
  // Both texts belong to the previous range and text function. Nulling the pointers keeps the
  // freed memory from being read or freed again by the assignments that follow.
  XtFree(av->text_value);
  XtFree(av->prev_text_value);
  av->text_value = av->prev_text_value = nullptr;
  av->quiet = 1;

  // A max below min yields no items, and then every old button is hidden.
  const long items = max >= min ? static_cast<long>(max) - min + 1 : 0;
  for (long i = 0; i < items; ++i) {
    const int v = static_cast<int>(min + i);
    XmString s = item_string(av, v, min);
    Widget b = nullptr;
    if (i < static_cast<long>(old.size())) {
      b = old[static_cast<size_t>(i)];
      XmString was = nullptr;
      XtPointer user = nullptr;
      XtVaGetValues(b, XmNlabelString, &was, XmNuserData, &user, nullptr);
      // Unchanged buttons are skipped, which spares a relabel and its geometry work when ranges
      // overlap.
      if (reinterpret_cast<intptr_t>(user) != v || !XmStringCompare(was, s))
        XtVaSetValues(b, XmNlabelString, s, XmNuserData, reinterpret_cast<XtPointer>(static_cast<intptr_t>(v)),
                      nullptr);
      // Motif hands out a copy of the label string, so it must be freed here.
      XmStringFree(was);
      // The button may have been hidden by an earlier, shorter refit; for one already managed this
      // does nothing.
      XtManageChild(b);
    } else {
      b = make_item(av, s, v);
    }
    if (v == initial) XtVaSetValues(av->row_column, XmNmenuHistory, b, nullptr);
    XmStringFree(s);
  }
  // The surplus stays in the child list for a later, longer refit. With 10 old buttons and 4
  // items, positions 4 to 9 are hidden.
  if (static_cast<long>(old.size()) > items)
    XtUnmanageChildren(old.data() + items, static_cast<Cardinal>(static_cast<long>(old.size()) - items));

  // As max - min is one less than the item count, dividing and then adding one rounds up: at 20
  // per column, 0 to 19 gives 1 column, 0 to 20 gives 2, and 0 to 45 gives 3.
  const long columns = (static_cast<long>(max) - min) / AV_colsize();
  if (columns >= 0)
    XtVaSetValues(av->menu, XmNpacking, XmPACK_COLUMN, XmNnumColumns, static_cast<short>(columns + 1), nullptr);
  av->quiet = 0;
  // The loop left the chooser at its last item, so the wanted value is put back.
  AV_assign_ival(av, initial);
}

// The display context is kept as the text function's data and read whenever a text is made, so it
// must outlive the chooser.
KDX_arrowval *new_KDX_colormenu(Widget parent, const char *label, KDX_DC *dc, int lowest, int highest, int initial,
                                KDX_arrowval_callback vcb, void *vdata) {
  if (parent == nullptr || dc == nullptr || dc->overlays == nullptr) return nullptr;
  KDX_arrowval *av = new_KDX_optmenu(parent, label, lowest, highest, initial, 0, vcb, vdata, AV_colormenu_text_CB, dc);
  WidgetList kids = nullptr;
  Cardinal count = 0;
  XtVaGetValues(av->menu, XmNchildren, &kids, XmNnumChildren, &count, nullptr);
  for (Cardinal i = 0; i < count; ++i) {
    // Buttons were created in ascending order from lowest, so position plus lowest is the value.
    // Values below 1 or past the table have no overlay colour and turn gray.
    const int k = static_cast<int>(i) + lowest;
    if (k < 1 || k >= dc->overlays->count)
      KDX_set_widget_bg(kids[i], "gray40", 0);
    else
      KDX_set_widget_bg(kids[i], nullptr, dc->overlays->pixels[k]);
  }
  // Only highest enters this sum: 45 at 20 per column gives 44 / 20 + 1 = 3 columns.
  if (AV_colsize() < highest && av->menu != nullptr)
    XtVaSetValues(av->menu, XmNpacking, XmPACK_COLUMN, XmNnumColumns,
                  static_cast<short>((highest - 1) / AV_colsize() + 1), nullptr);
  return av;
}

// Besides returning the label, this paints the chooser's text field, if it has one, in the
// matching colour. The returned string belongs to the overlay table and must not be freed. A table
// without entries is refused first, because the clamp below would give index -1.
const char *AV_colormenu_text_CB(KDX_arrowval *av, void *data) {
  auto *dc = static_cast<KDX_DC *>(data);
  if (av == nullptr || dc == nullptr || dc->overlays == nullptr || dc->overlays->count < 1) return "";
  const DC_overlay_table *t = dc->overlays;
  const int v = av->int_value;
  int index = 0;
  // Out of range values are clamped: with 10 entries, 12 uses entry 9 and a negative value uses
  // entry 0.
  if (v >= 0) index = v < t->count ? v : t->count - 1;
  if (av->text != nullptr) {
    if (index < 1)
      KDX_set_widget_bg(av->text, "gray40", 0);
    else
      KDX_set_widget_bg(av->text, nullptr, t->pixels[index]);
  }
  return t->labels[index] != nullptr ? t->labels[index] : "";
}

// The index is a position, not a value: in a menu starting at 1, index 0 is the button for 1. A
// negative index colours every button, including those hidden by a refit, and one past the end
// does nothing.
void colorize_KDX_optmenu(KDX_arrowval *av, const char *color_name, int index) {
  if (av == nullptr || av->menu == nullptr) return;
  if (color_name == nullptr || color_name[0] == '\0') color_name = "gray40";
  WidgetList kids = nullptr;
  Cardinal count = 0;
  XtVaGetValues(av->menu, XmNchildren, &kids, XmNnumChildren, &count, nullptr);
  if (count == 0 || index >= static_cast<int>(count)) return;
  if (index < 0) {
    for (Cardinal i = 0; i < count; ++i) KDX_set_widget_bg(kids[i], color_name, 0);
  } else {
    KDX_set_widget_bg(kids[index], color_name, 0);
  }
}

void AVOPT_press_CB(Widget w, XtPointer client_data, XtPointer) {
  auto *av = static_cast<KDX_arrowval *>(client_data);
  if (av == nullptr) return;
  XtPointer user = nullptr;
  XtVaGetValues(w, XmNuserData, &user, nullptr);
  // Assigned before the callback so that the owner sees the new value, and before the test below,
  // which compares it with the previous one.
  AV_assign_ival(av, static_cast<int>(reinterpret_cast<intptr_t>(user)));
  // Picking the item already selected stays silent unless notify_on_reselect is set.
  if (av->value_callback != nullptr &&
      (av->notify_on_reselect != 0 || av->float_value != av->prev_float_value))
    av->value_callback(av, av->value_callback_data);
}
