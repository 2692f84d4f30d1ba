/*
 * Runs a popup whose controls start from seq->montage and are written back to it only by "Draw" or
 * "Set", both through apply(), which redraws and notifies the owner. The control records sit in an
 * ISQ_montage_panel owned by seq->shown.montage_panel from ISQ_montage_CB until
 * ISQ_close_montage_dialog. The open dialog takes the viewer's single dialog slot, seq->dialog
 * with dialog_kind 2. One action callback serves every button and tells them apart by widget name.
 */
#include "widgets/imseq/montage_dialog.h"

#include <Xm/DialogS.h>
#include <Xm/Label.h>
#include <Xm/MwmUtil.h>
#include <Xm/Protocols.h>
#include <Xm/RowColumn.h>
#include <Xm/Separator.h>
#include <Xm/Xm.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "runtime/environ.h"
#include "runtime/ni_memory.h"
#include "widgets/action_area.h"
#include "widgets/arrow_value.h"
#include "widgets/context_help.h"
#include "widgets/imseq/display_options.h"
#include "widgets/imseq/image_fetch.h"
#include "widgets/imseq/montage.h"
#include "widgets/imseq/save_button_label.h"
#include "widgets/option_menu.h"
#include "widgets/widget_helpers.h"

// The array index is the number that ISQ_montage_control takes. controls[5] stays null unless the
// type menu was asked for, and prev_type is the montage type in force when the dialog was built.
struct ISQ_montage_panel {
  KDX_arrowval *controls[6] = {};  // across, down, spacing, border, colour, type
  int prev_type = 0;
};

namespace {

void set_sensitive(Widget w, bool on) {
  if (w == nullptr) return;
  if ((XtIsSensitive(w) != 0) != on) {
    XtSetSensitive(w, on);
    KDX_expose_widget(w);
  }
}

// A control that could not be made reads as 0; for columns or rows that is a layout
// ISQ_montage_fits refuses.
int value(const ISQ_montage_panel *p, int i) { return p->controls[i] != nullptr ? p->controls[i]->int_value : 0; }

KDX_arrowval *number_menu(Widget parent, const char *label, int lo, int hi, int initial, const char *help,
                          const char *hint) {
  KDX_arrowval *av = new_KDX_arrowval(parent, label, AVOPT_STYLE, lo, hi, initial, AVTEXT_EDITABLE, 0, nullptr, nullptr,
                                      nullptr, nullptr);
  if (av == nullptr) return nullptr;
  const int entries = hi - lo + 1, col = AV_colsize();
  // Splits a long menu into enough columns, rounding up: 199 entries at 20 to a column give 198 /
  // 20 + 1 = 10.
  if (av->menu != nullptr && entries > col)
    XtVaSetValues(av->menu, XmNpacking, XmPACK_COLUMN, XmNnumColumns, (entries - 1) / col + 1, nullptr);
  KDX_reghelp_children(av->row_column, help);
  KDX_reghint_children(av->row_column, hint);
  return av;
}

// Stores the layout now in force as the previous one, against which the next apply() looks for
// changes.
void remember(KDX_imseq *seq) {
  for (int k = 0; k < 5; ++k) seq->montage[ISQ_MONT_PREV + k] = seq->montage[k];
}

// The order must match the montage type values 0 to 4, which index this table.
const char *const kTypes[] = {"Space (xyz)", "Time: ULay", "Time: OLay", "Time: UOLay", "Time: U1OT2"};
const char *type_label(KDX_arrowval *av, void *) {
  const int k = av != nullptr ? av->int_value : 0;
  return (k >= 0 && k <= 4) ? kTypes[k] : "?";
}

// Applies the controls; true when applied (false when the layout does not
// fit in memory).
bool apply(KDX_imseq *seq, Widget w, bool drawing) {
  ISQ_montage_panel *p = seq->shown.montage_panel;
  const int cols = value(p, 0), rows = value(p, 1), spacing = value(p, 2), gap = value(p, 3), colour = value(p, 4);
  // A layout too large for the free memory is refused with a bell, where it
  // would otherwise be taken and fail while the montage is built.
  if (!ISQ_montage_fits(seq, cols, rows, gap)) {
    XBell(seq->context->display, 100);
    return false;
  }
  int *m = seq->montage;
  m[ISQ_MONT_COLS] = cols;
  m[ISQ_MONT_ROWS] = rows;
  // The control counts steps and the slot counts images left out: spacing 4 is stored as 3.
  m[ISQ_MONT_SKIP] = spacing - 1;
  m[ISQ_MONT_GAP] = gap;
  m[ISQ_MONT_GAP_COLOUR] = colour;
  // Worked out before the redraw, because the redraw can itself bring the previous slots up to
  // date and hide the change. The + 1 turns the stored skip back into a spacing.
  bool new_panes = cols != m[ISQ_MONT_PREV] || rows != m[ISQ_MONT_PREV + 1] || spacing != m[ISQ_MONT_PREV + 2] + 1;
  if (p->controls[5] != nullptr) {
    m[ISQ_MONT_TYPE] = value(p, 5);
    new_panes = new_panes || m[ISQ_MONT_TYPE] != p->prev_type;
  }
  // The button stays inverted during the redraw and the notice, and the second call restores it.
  // "Set" passes drawing as false, its dialog being already popped down.
  if (drawing && w != nullptr) KDX_invert_widget(w);
  ISQ_redisplay(seq, -1, ISQ_DRIVE_REDISPLAY);
  if (new_panes && seq->status != nullptr && seq->status->notify != nullptr) {
    int extra[3];
    // Sends the number of tiles before the centre, the number after it, and the skip. For 4 across
    // and 3 down that is 2 + 4 * 1 = 6 before and 12 - 1 - 6 = 5 after.
    extra[0] = cols / 2 + cols * (rows / 2);
    extra[1] = cols * rows - 1 - extra[0];
    extra[2] = m[ISQ_MONT_SKIP];
    KDX_imseq_notice note{};
    note.code = ISQ_NOTE_MONTAGE;
    // Points into this function's stack, so the receiver has to read the values before it returns.
    note.extra = extra;
    seq->redraw_frozen = 1;
    ISQ_send_notice(seq, &note);
    seq->redraw_frozen = 0;
  }
  if (drawing && w != nullptr) KDX_invert_widget(w);
  remember(seq);
  // A layout of more than one tile switches save_single on if it was off and drops the GIF and
  // movie choices, so the Save button needs a new label.
  if (cols * rows > 1 && seq->options.save_single == 0) {
    seq->options.save_single = 1;
    seq->options.save_gif_anim = seq->options.save_movie = 0;
    ISQ_relabel_save(seq);
  }
  return true;
}

}  // namespace

KDX_arrowval *ISQ_montage_control(KDX_imseq *seq, int which) {
  if (seq == nullptr || seq->shown.montage_panel == nullptr || which < 0 || which > 5) return nullptr;
  return seq->shown.montage_panel->controls[which];
}

void ISQ_montage_CB(Widget, XtPointer s, XtPointer) {
  auto *seq = static_cast<KDX_imseq *>(s);
  if (seq == nullptr || seq->live_state <= 1 || seq->dialog != nullptr) return;
  if (seq->zoom_level != 1) return;
  // Both buttons stay insensitive until ISQ_close_montage_dialog turns them on again.
  set_sensitive(seq->disp_button, false);
  set_sensitive(seq->mont_button, false);
  Widget shell = XtVaCreatePopupShell("menu", xmDialogShellWidgetClass, seq->shell, XmNtitle, "Montage",
                                      XmNdeleteResponse, XmDO_NOTHING, nullptr);
  DC_apply_visual_to_widget(shell, seq->context);
  seq->dialog = shell;
  seq->dialog_kind = 2;
  if (!ORNU_noenv("ORNU_X11_REDECORATE"))
    XtVaSetValues(shell, XmNmwmDecorations, MWM_DECOR_BORDER, XmNmwmFunctions, MWM_FUNC_MOVE | MWM_FUNC_CLOSE, nullptr);
  // Motif is told to do nothing by itself on a window manager close. The request comes to the
  // action callback instead and, being none of the named buttons, takes the same path as "Quit",
  // which also releases the panel.
  Atom del = XmInternAtom(XtDisplay(shell), const_cast<char *>("WM_DELETE_WINDOW"), False);
  XmAddWMProtocolCallback(shell, del, ISQ_montage_action_CB, seq);
  Widget rc = XtVaCreateWidget("menu", xmRowColumnWidgetClass, shell, XmNpacking, XmPACK_TIGHT, XmNorientation,
                               XmVERTICAL, nullptr);
  // The 23 is the length of the title text with its closing null, and has to follow any change of
  // the text.
  Widget title = XtVaCreateManagedWidget("menu", xmLabelWidgetClass, rc, XtVaTypedArg, XmNlabelString, XmRString,
                                         "-- Montage Controls --", 23, nullptr);
  if (const char *bg = std::getenv("ORNU_LABEL_BG"))
    XtVaSetValues(title, XtVaTypedArg, XmNbackground, XmRString, bg, static_cast<int>(std::strlen(bg) + 1), nullptr);
  if (const char *fg = std::getenv("ORNU_LABEL_FG"))
    XtVaSetValues(title, XtVaTypedArg, XmNforeground, XmRString, fg, static_cast<int>(std::strlen(fg) + 1), nullptr);
  XtVaCreateManagedWidget("menu", xmSeparatorWidgetClass, rc, XmNseparatorType, XmSINGLE_LINE, nullptr);
  auto *p = new ISQ_montage_panel;
  seq->shown.montage_panel = p;
  const int *m = seq->montage;
  p->controls[0] = number_menu(rc, "Across:", 1, ISQ_MONTAGE_MAX, m[ISQ_MONT_COLS],
                               "This controls the number\nof images displayed across\n(horizontally) the window.",
                               "Number of images horizontal");
  p->controls[1] = number_menu(rc, "Down:  ", 1, ISQ_MONTAGE_MAX, m[ISQ_MONT_ROWS],
                               "This controls the number\nof images displayed down\n(vertically) the window.",
                               "Number of images vertical");
  // Shown as a spacing, one more than the stored skip, so neighbouring images read as 1.
  p->controls[2] = number_menu(rc, "Spacing", 1, ISQ_MONTAGE_MAX, m[ISQ_MONT_SKIP] + 1,
                               "This controls the spacing between\nslice images displayed in the\nmontage.  For "
                               "example, if Spacing\nis 4, every fourth slice will be\ndisplayed (from left to "
                               "right, then\ntop to bottom).",
                               "Spacing between images");
  p->controls[3] = number_menu(rc, "Border:", 0, 13, m[ISQ_MONT_GAP],
                               "This controls the number\nof pixels left as borders\nbetween the sub-images",
                               "Borders between images");
  // Without an overlay colour table the menu offers colour 0 only.
  const int colours = seq->context->overlays != nullptr ? seq->context->overlays->count : 1;
  p->controls[4] =
      new_KDX_colormenu(rc, "Color: ", seq->context, 0, colours - 1, m[ISQ_MONT_GAP_COLOUR], nullptr, nullptr);
  if (p->controls[4] != nullptr) {
    KDX_reghelp_children(p->controls[4]->row_column,
                         "This controls the color\nput in the borders between\nthe sub-images");
    KDX_reghint_children(p->controls[4]->row_column, "Border color");
  }
  if (ORNU_yesenv("TMONT")) {
    p->controls[5] = new_KDX_optmenu(rc, "Type:  ", 0, 4, m[ISQ_MONT_TYPE], 0, nullptr, nullptr, type_label, nullptr);
    if (p->controls[5] != nullptr) KDX_reghint_children(p->controls[5]->row_column, "Spatial or Temporal montage?");
  }
  KDX_action_item actions[4] = {
      {"Quit", ISQ_montage_action_CB, seq, "Press to close\nthis control box", "Close window", 0},
      {"1x1", ISQ_montage_action_CB, seq, "Press to set the controls\nto Across=1 and Down=1", "Set Across=Down=1", 0},
      {"Draw", ISQ_montage_action_CB, seq, "Press to apply this choice\nand keep this control box",
       "Apply choice and keep window", 0},
      {"Set", ISQ_montage_action_CB, seq, "Press to apply this choice\nand close this control box",
       "Apply choice and close window", 1}};
  KDX_action_area(rc, actions, 4);
  // From here on, changes are measured against the layout that the dialog opened with.
  remember(seq);
  p->prev_type = m[ISQ_MONT_TYPE];
  XtManageChild(rc);
  if (seq->live_state > 1 && !seq->dialog_closing) ISQ_place_widget(seq->shell, shell);
  XtPopup(shell, XtGrabNone);
  NI_sleep(1);
  // The cursor can be changed only once the shell has an X window.
  if (XtWindow(shell) != 0) KDX_alter_widget_cursor(shell, -132, "#ffb700", "blue");
}

// The dialog and the panel are tested separately, so calling this with either or both absent is
// harmless. dialog_closing is cleared in every case.
void ISQ_close_montage_dialog(KDX_imseq *seq) {
  if (seq == nullptr) return;
  if (seq->dialog != nullptr && seq->dialog_kind == 2) {
    // Called from one of the dialog's own buttons, Xt puts off the actual destruction until the
    // event has been dispatched.
    XtDestroyWidget(seq->dialog);
    NI_sleep(1);
    seq->dialog = nullptr;
    seq->dialog_kind = -1;
    set_sensitive(seq->disp_button, true);
    set_sensitive(seq->mont_button, true);
  }
  ISQ_montage_panel *p = seq->shown.montage_panel;
  if (p != nullptr) {
    // Taken by reference, so that the null is written into the panel's array.
    for (KDX_arrowval *&av : p->controls) {
      KDX_free_arrowval(av);
      av = nullptr;
    }
    delete p;
    seq->shown.montage_panel = nullptr;
  }
  seq->dialog_closing = 0;
}

void ISQ_montage_action_CB(Widget w, XtPointer s, XtPointer) {
  auto *seq = static_cast<KDX_imseq *>(s);
  if (seq == nullptr || seq->live_state <= 1 || seq->dialog == nullptr || seq->dialog_kind != 2 ||
      seq->shown.montage_panel == nullptr)
    return;
  const char *name = w != nullptr ? XtName(w) : "";
  ISQ_montage_panel *p = seq->shown.montage_panel;
  // Changes the two controls only; the montage itself stays until "Draw" or "Set".
  if (std::strcmp(name, "1x1") == 0) {
    KDX_invert_widget(w);
    AV_assign_ival(p->controls[0], 1);
    AV_assign_ival(p->controls[1], 1);
    KDX_invert_widget(w);
    return;
  }
  if (std::strcmp(name, "Draw") == 0) {
    apply(seq, w, true);
    return;
  }
  // Any name other than "Set" closes without applying.
  const bool set = std::strcmp(name, "Set") == 0;
  XVQ_XtPopdown(seq->dialog);
  // The popdown is flushed to the server before the possibly long redraw, so the dialog does not
  // linger on the screen.
  XSync(seq->context->display, False);
  if (w != nullptr) XmUpdateDisplay(w);
  seq->dialog_closing = 1;
  // The result is not looked at: the dialog closes even when the layout was refused.
  if (set) apply(seq, w, false);
  ISQ_close_montage_dialog(seq);
}
