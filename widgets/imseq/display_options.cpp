/*
 * Builds the Display Options dialog of an image viewer and keeps its toggles in step with
 * seq->options. ISQ_but_disp_CB creates the popup and an ISQ_options_panel; ISQ_disp_options then
 * copies options to the toggles, or reads them back when asked to set. Toggles, Reset, Done and
 * the window manager's close all arrive at ISQ_disp_act_CB, which applies, restores or closes and
 * redraws if needed. The function menus bypass seq->options: their callbacks store the choice in
 * seq->shown and redisplay at once. The panel lives from opening until ISQ_close_disp_panel, so
 * the lookup functions return null outside that span.
 */
#include "widgets/imseq/display_options.h"

#include <Xm/DialogS.h>
#include <Xm/MwmUtil.h>
#include <Xm/Protocols.h>
#include <Xm/RowColumn.h>
#include <Xm/ScrolledW.h>
#include <Xm/Separator.h>
#include <Xm/ToggleB.h>
#include <Xm/Xm.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "runtime/ni_memory.h"
#include "runtime/trace.h"
#include "widgets/action_area.h"
#include "widgets/arrow_value.h"
#include "widgets/button_box.h"
#include "widgets/context_help.h"
#include "widgets/imseq/graphs.h"
#include "widgets/imseq/save_button_label.h"
#include "widgets/imseq/save_filters.h"
#include "widgets/imseq/show.h"
#include "widgets/option_menu.h"
#include "widgets/screen_placement.h"
#include "widgets/widget_helpers.h"

// Holds the widgets of one open dialog. ISQ_but_disp_CB allocates it, seq->shown.panel owns it,
// and ISQ_close_disp_panel frees its contents and then the object. A menu pointer stays null when
// the viewer has no matching function list.
struct ISQ_options_panel {
  // The index is fixed meaning shared by the whole file: 0 rotation, 1 mirror, 2 overlay off, 3
  // intensity range, 4 scaling scope, 5 aspect, 6 save format, 7 filters, 8 complex display. The
  // values array in ISQ_disp_options follows the same order.
  KDX_bbox *boxes[9] = {};
  KDX_bbox *save_one_box = nullptr, *save_anim_box = nullptr;
  KDX_arrowval *slab_func_menu = nullptr, *slab_half_menu = nullptr;
  KDX_arrowval *transform0d_menu = nullptr, *transform2d_menu = nullptr;
  KDX_arrowval *rowgraph_menu = nullptr, *surfgraph_menu = nullptr;
  // Copy of seq->options taken at the end of opening, which Reset puts back. Choices made in the
  // function menus are kept in seq->shown and so are not part of it.
  KDX_imseq_options saved{};
  bool anim_gif = false, anim_mpeg = false;  // which animation toggles exist
};

namespace {

// Text for one toggle button. Rows with null help or hint must go through make_box with texts
// false, as the save format rows do.
struct toggle_text {
  const char *label, *help, *hint;
};

// Row order sets the stored value, because button i stands for 1 << i: No Rotation is 1, CCW 90 is
// 2, Rot 180 is 4 and CW 90 is 8. Reordering rows would change the meaning of options.rotation.
const toggle_text kRotation[] = {
    {"No Rotation", "Sets orientation to the\noriginal in the data set", "No extra rotation of image"},
    {"CCW 90", "Rotate 90 degrees\ncounterclockwise\nfrom original", "90 degrees counterclockwise"},
    {"Rot 180", "Rotate 180 degrees\nfrom original", "Rotate 180 degrees"},
    {"CW 90", "Rotate 90 degrees\nclockwise\nfrom original", "90 degrees clockwise"}};
const toggle_text kMirror[] = {
    {"+ LR Mirror", "pressed IN means\nleft-right mirror AFTER rotation", "IN: mirror image AFTER rotation"}};
const toggle_text kOverlay[] = {
    {"No Overlay", "pressed IN means\nturn color overlays off", "IN: turn color overlays off"}};
// The values are 1, 2 and 4 in row order. clipped_fallback depends on Clipped being the third row,
// since it tests for 4, selects 2 and disables buttons[2].
const toggle_text kRange[] = {{"Min-to-Max", "Intensities mapped\nover full range of data\n(min->lowest,max->highest)",
                               "Background intensity = min to max pixel values"},
                              {"2%-to-98%", "Intensities mapped\nover partial range of data\n(%ages in data histogram)",
                               "Background intensity = 2% to 98% pixel values"},
                              {"Clipped", "Intensities mapped\nover auto-clipped range\nof data in all images",
                               "Background intensity = auto-clipped from volume"}};
const toggle_text kScope[] = {
    {"Autoscale", "Intensities mapped\nfor each image separately", "Intensities computed for each slice"},
    {"Groupscale", "Intensities mapped\nfor all images in common", "Intensities computed for all slices at once"}};
const toggle_text kAspect[] = {
    {"Free Aspect",
     "pressed IN means allow arbitrary resizing of window\npressed OUT means restrict window aspect ratio",
     "IN: Allow arbitrary resizing of window"}};
// These two rows always come first in box 6. Bit 0 is read into save_natural and bit 1 into
// save_colour, and the output formats take the buttons after them.
const toggle_text kSave[] = {
    {"Nsize Save",
     "Nsize: IN = 'normal' (power of 2)  saved images sizes\n       OUT= 'natural' (data given) saved images sizes",
     "IN: Save background images in power-of-2 sizes"},
    {"PNM Save", "PNM:   IN = saved images are color (PNM format)\n       OUT= saved images are background data only\n",
     "IN: Save background images in PNM format"}};
// A check box, so the bits add up in process_bits: Flatten with Edge Detect gives 1 + 4 = 5.
const toggle_text kFilters[] = {
    {"Flatten", "Flatten: IN = Flatten histogram of background\n         OUT= Don't flatten histogram\n",
     "Flatten histogram of background"},
    {"Sharpen", "Sharpen: IN = Apply sharpening filter to background\n         OUT= Don't apply sharpening filter",
     "Apply sharpening filter to background"},
    {"Edge Detect",
     "Edge: IN = Use Sobel edge detection filter on background\n      OUT= Don't use Sobel edge detector",
     "Apply Sobel edge detector to background"},
    {"VG paint", "VG: IN = Apply a painting effect to the image.\n    OUT= Don't do this (which is just for fun).",
     "Apply painting effect (for fun)"}};
const char *const kComplexHelp =
    "Complex-> options control how complex-\nvalued images are displayed:\n  ->Mag  == Display magnitude\n  ->Arg  == "
    "Display argument (phase)\n  ->Real == Display real part\n  ->Imag == Display imaginary part";
const toggle_text kComplex[] = {{"Complex->Mag", kComplexHelp, "Display magnitude"},
                                {"Complex->Arg", kComplexHelp, "Display argument (phase)"},
                                {"Complex->Real", kComplexHelp, "Display real part"},
                                {"Complex->Imag", kComplexHelp, "Display imaginary part"}};

const char *const kSaveOneHelp =
    " \nWhen pressed IN, then the 'Save' button\nwill only save a snapshot of the current\ndisplay.  This is the ONLY "
    "way to save\na montage.\n\nWhen pressed OUT, then the 'Save' button\nasks for the first and last image "
    "indexes\nto save, and then saves each individual\nimage (no montage) to a file.\n";
const char *const kAnimHelp =
    " \nControls if image sequence is saved to\nan animation file, rather than a bunch\nof separate image files.\n* "
    "This takes precedence over 'Save One',\n    if it is also turned on.\n* GIF animations require gifsicle.\n* "
    "MPEG-1 animations require ffmpeg.\n";
const char *const kRowGraphHelp =
    "Rowgraphs are plots of the underlay\n(grayscale) image intensity as\nx vs. y graphs.  Each graph is from\n"
    "one displayed horizontal row of the\nimage.  The bottom rowgraph is from\nthe image row under the crosshairs.\n"
    "Upper rowgraphs are from higher image\nrows.  Note that image transformations\nfunctions and image "
    "rotations/flips\nwill affect the rowgraphs as well as\nthe image display.\n\nN.B.: The color 'UK Flag' "
    "marker indicates\n      the crosshair focus point. It can be\n      turned off via the 'No Overlay' button.";
const char *const kSurfGraphHelp =
    "The SurfGraph is a wiremesh plot of the\nunderlay (grayscale) image intensity vs.\nx and y.  Use the arrows "
    "in the SurfGraph\nwindow to rotate the viewpoint; use the\nmiddle button between the arrows to reset\nthe "
    "viewpoint to the default orientation.\n\nN.B.: The plotting routine may produce some\n        erroneous "
    "vertical lines on occasion.\n      The color 'UK Flag' marker indicates\n        crosshair focus point.  It "
    "is drawn\n        on top of the surface at the end, and\n        so is always visible, even if it should\n "
    "       be hidden behind the surface; that is,\n        it shines through, no matter what.\n      The color "
    "marker can be turned off with\n        the 'No Overlay' button.";
const char *const kProjectHelp =
    "Choose a projection function\nto apply to plus-or-minus\n'Slab' images from each pixel.\nBuilt-in "
    "projections:\n Minimum = smallest value in slab\n Maximum = largest value in slab\n Mean    = average value in "
    "slab\n Median  = median value in slab\n Extreme = value farthest from median";
const char *const kSlabHelp =
    "Choose thickness of Project slice\npackage (in each direction from\ncentral slice).  For example:\n 2 ==> slab "
    "is 5 images thick\n       (2 before, 2 after, central)";

ISQ_options_panel *panel_of(KDX_imseq *seq) { return seq != nullptr ? seq->shown.panel : nullptr; }

// True only when the dialog in seq->dialog is this one, marked by dialog_kind 0, and its panel
// exists. ISQ_disp_options and ISQ_disp_act_CB test it before they touch a box.
bool panel_open(const KDX_imseq *seq) {
  return seq != nullptr && seq->live_state >= 1 && seq->dialog != nullptr && seq->dialog_kind == 0 &&
         seq->shown.panel != nullptr;
}

// Creates a toggle box whose buttons report to ISQ_disp_act_CB and attaches help and hint to each
// button. n must not exceed KDX_BBOX_MAX_BUTTONS, the size of the local label array. The result
// can be null, which is why users of boxes[] test their entries.
KDX_bbox *make_box(KDX_imseq *seq, Widget parent, const toggle_text *t, int n, int kind, bool texts = true) {
  const char *labels[KDX_BBOX_MAX_BUTTONS];
  for (int i = 0; i < n; ++i) labels[i] = t[i].label;
  KDX_bbox *b = new_KDX_bbox(parent, n, labels, kind, 0, ISQ_disp_act_CB, seq);
  if (b == nullptr) return nullptr;
  b->owner = seq;
  if (texts)
    for (int i = 0; i < n; ++i) {
      KDX_register_help(b->buttons[i], t[i].help);
      KDX_register_hint(b->buttons[i], t[i].hint);
    }
  return b;
}

void separator(Widget parent) {
  XtVaCreateManagedWidget("menu", xmSeparatorWidgetClass, parent, XmNseparatorType, XmSINGLE_LINE, nullptr);
}

void set_sensitive(Widget w, bool on) {
  if (w == nullptr) return;
  // Acts only on a real change, so repeated calls do not cause needless expose events.
  // XtIsSensitive also counts the ancestors, so a widget under an insensitive parent reads as off.
  if ((XtIsSensitive(w) != 0) != on) {
    XtSetSensitive(w, on);
    KDX_expose_widget(w);
  }
}

// Clipped without a clip level gives way to 2%-to-98%.
void clipped_fallback(KDX_imseq *seq) {
  // This is null when no panel is open; the option itself is still corrected in that case.
  KDX_bbox *box = ISQ_disp_box(seq, 3);
  if (seq->clip_level > 0) return;
  // The box is set first: an insensitive toggle keeps its state.
  if (seq->options.scaling_range == 4) {
    seq->options.scaling_range = 2;
    if (box != nullptr) KDX_set_bbox(box, 2);
  }
  if (box != nullptr && box->button_count > 2) set_sensitive(box->buttons[2], false);
}

// The opacity control is usable only while overlays are drawn. Each part of the arrow field is
// switched by itself, and parts that are null are skipped by set_sensitive.
void opacity_follows(KDX_imseq *seq) {
  KDX_arrowval *av = seq->opacity_field;
  if (av == nullptr) return;
  const bool on = seq->options.hide_overlay == 0;
  for (Widget w : {av->row_column, av->label, av->arrow_dec, av->arrow_inc, av->text}) set_sensitive(w, on);
}

// Turns the save options into the value for box 6. Without a chosen format, save_natural alone
// gives 1, save_colour alone gives 2 and neither gives 0. A save_format that is a valid index into
// the filter table replaces that sum with the filter's bit_value; -1 or an index past the end does
// not.
int box_value_of_save(const KDX_imseq *seq) {
  const ISQ_save_table *t = ISQ_save_filters();
  int v = (seq->options.save_natural ? 1 : 0) + 2 * (seq->options.save_colour ? 1 : 0);
  if (seq->options.save_format >= 0 && t->count > 0 && seq->options.save_format < t->count)
    v = t->filters[static_cast<size_t>(seq->options.save_format)].bit_value;
  return v;
}

void redraw(KDX_imseq *seq) {
  ISQ_redisplay(seq, -1, ISQ_DRIVE_NEW_IMAGE);
  // One label on any side is enough to refresh the info line, and the break keeps it to a single
  // redraw. The cached text is emptied before ISQ_draw_winfo runs.
  for (const auto &side : seq->side_labels)
    if (side[0] != '\0') {
      seq->info_cache[0] = '\0';
      ISQ_draw_winfo(seq);
      break;
    }
}

// Makes an option menu whose entry 0 means no function and whose entries 1 to count name the
// functions in the list. The initial choice is clamped to that range, so a stale index cannot
// select a missing entry. The list pointer goes along as data for ISQ_funclist_label, so the list
// has to remain valid while the menu uses it.
KDX_arrowval *function_menu(Widget parent, const char *label, KDX_imseq_funcs *list, int initial,
                            KDX_arrowval_callback cb, KDX_imseq *seq, const char *help, const char *hint) {
  KDX_arrowval *av = new_KDX_optmenu(parent, label, 0, list->count, std::clamp(initial, 0, list->count), 0, cb, seq,
                                     ISQ_funclist_label, list);
  if (av == nullptr) return nullptr;
  const int col = AV_colsize();
  // The menu has count + 1 entries because of the leading "-none-", hence the >= test and the + 1.
  // With 20 functions and a column size of 20, the 21 entries get 20 / 20 + 1 = 2 columns.
  if (av->menu != nullptr && list->count >= col)
    XtVaSetValues(av->menu, XmNpacking, XmPACK_COLUMN, XmNnumColumns, list->count / col + 1, nullptr);
  KDX_reghelp_children(av->row_column, help);
  KDX_reghint_children(av->row_column, hint);
  return av;
}

// Requires a function array as well as a positive count, because the menu callbacks index funcs
// directly with the chosen entry.
bool has_list(const KDX_imseq_funcs *l) { return l != nullptr && l->count > 0 && l->funcs != nullptr; }

}  // namespace

// Gives null for a closed panel or an index outside 0 to 8, so a caller can ask without first
// testing whether the dialog is open.
KDX_bbox *ISQ_disp_box(KDX_imseq *seq, int i) {
  ISQ_options_panel *p = panel_of(seq);
  return (p != nullptr && i >= 0 && i < 9) ? p->boxes[i] : nullptr;
}

// dims is 0 for the pointwise menu and 2 for the whole-image menu; other values give null, as does
// a menu that was not built.
KDX_arrowval *ISQ_disp_transform_menu(KDX_imseq *seq, int dims) {
  ISQ_options_panel *p = panel_of(seq);
  if (p == nullptr) return nullptr;
  return dims == 0 ? p->transform0d_menu : dims == 2 ? p->transform2d_menu : nullptr;
}

KDX_arrowval *ISQ_disp_graph_menu(KDX_imseq *seq, int which) {
  ISQ_options_panel *p = panel_of(seq);
  if (p == nullptr) return nullptr;
  return which == 0 ? p->rowgraph_menu : which == 1 ? p->surfgraph_menu : nullptr;
}

// Maps a menu value to its text. Values are one above the array index, so 3 shows labels[2], while
// 0, values past count and a list without labels show "-none-".
const char *ISQ_funclist_label(KDX_arrowval *av, void *data) {
  const auto *list = static_cast<const KDX_imseq_funcs *>(data);
  if (av == nullptr || list == nullptr) return "-none-";
  const int k = av->int_value;
  if (k <= 0 || k > list->count || list->labels == nullptr) return "-none-";
  return list->labels[k - 1];
}

const char *ISQ_surfgraph_label(KDX_arrowval *av, void *) {
  switch (av != nullptr ? av->int_value : -1) {
    case 0: return "No";
    case 1: return "Yes";
    case 2: return "Inv";
    default: return "?*?";
  }
}

// Opens the dialog. It does nothing unless the viewer is at live_state 2 or more and seq->dialog
// is free. The widgets are built first, then sized and placed, then popped up, and last filled
// from seq->options.
void ISQ_but_disp_CB(Widget, XtPointer s, XtPointer) {
  auto *seq = static_cast<KDX_imseq *>(s);
  if (seq == nullptr || seq->live_state < 2 || seq->dialog != nullptr) return;
  // Both buttons stay disabled while this dialog occupies seq->dialog; ISQ_close_disp_panel
  // enables them again.
  set_sensitive(seq->disp_button, false);
  set_sensitive(seq->mont_button, false);
  // XmDO_NOTHING stops Motif from acting on a window manager close by itself. The protocol
  // callback added below sends that event to ISQ_disp_act_CB, which applies the settings and frees
  // the panel along with the shell.
  Widget shell = XtVaCreatePopupShell("font8", xmDialogShellWidgetClass, seq->shell, XmNtitle, "Display Options",
                                      XmNdeleteResponse, XmDO_NOTHING, nullptr);
  DC_apply_visual_to_widget(shell, seq->context);
  seq->dialog = shell;
  seq->dialog_kind = 0;
  const char *redecorate = std::getenv("ORNU_X11_REDECORATE");
  // The reduced border and the move and close functions apply by default, also when the variable
  // is unset. A value starting with N or n, such as "NO", leaves the window manager's normal
  // decorations.
  if (redecorate == nullptr || (redecorate[0] != 'N' && redecorate[0] != 'n'))
    XtVaSetValues(shell, XmNmwmDecorations, MWM_DECOR_BORDER, XmNmwmFunctions, MWM_FUNC_MOVE | MWM_FUNC_CLOSE, nullptr);
  Atom del = XmInternAtom(XtDisplay(shell), const_cast<char *>("WM_DELETE_WINDOW"), False);
  XmAddWMProtocolCallback(shell, del, ISQ_disp_act_CB, seq);

  const char *sb = std::getenv("ORNU_DISP_SCROLLBARS");
  // Scrollbars appear on screens less than 1024 pixels high, or on any screen when the variable
  // starts with Y or y. A 900 pixel screen therefore gets them without any setting.
  const bool scrolled = seq->context->screen_height < 1024 || (sb != nullptr && (sb[0] == 'Y' || sb[0] == 'y'));
  Widget scroller = nullptr, parent = shell;
  if (scrolled) {
    scroller = XtVaCreateManagedWidget("menu", xmScrolledWindowWidgetClass, shell, XmNscrollingPolicy, XmAUTOMATIC,
                                       XmNwidth, 300, XmNheight, 300, nullptr);
    parent = scroller;
  }
  // Both containers are created unmanaged and managed only once they are filled, so their layout
  // is not recomputed for each child.
  Widget outer = XtVaCreateWidget("menu", xmRowColumnWidgetClass, parent, XmNpacking, XmPACK_TIGHT, XmNorientation,
                                  XmVERTICAL, nullptr);
  Widget inner = XtVaCreateWidget("menu", xmRowColumnWidgetClass, outer, XmNpacking, XmPACK_TIGHT, XmNorientation,
                                  XmVERTICAL, nullptr);
  auto *p = new ISQ_options_panel;
  // clipped_fallback and ISQ_disp_options reach the boxes through this pointer, so it has to be
  // set before they are called at the end of opening.
  seq->shown.panel = p;
  p->boxes[0] = make_box(seq, inner, kRotation, 4, KDX_BBOX_RADIO_ONE);
  p->boxes[1] = make_box(seq, inner, kMirror, 1, KDX_BBOX_CHECK);
  p->boxes[2] = make_box(seq, inner, kOverlay, 1, KDX_BBOX_CHECK);
  p->boxes[3] = make_box(seq, inner, kRange, 3, KDX_BBOX_RADIO_ONE);
  p->boxes[4] = make_box(seq, inner, kScope, 2, KDX_BBOX_RADIO_ONE);
  p->boxes[5] = make_box(seq, inner, kAspect, 1, KDX_BBOX_CHECK);
  {
    const ISQ_save_table *t = ISQ_save_filters();
    const int nf = std::max(t->count, 0);
    // Two fixed toggles plus one for each output filter, cut off at the size of the arrays;
    // filters beyond that get no button. With 5 filters there are 7 buttons, and filters[0] sits
    // on button 2.
    const int n = std::min(2 + nf, KDX_BBOX_MAX_BUTTONS);
    // Static storage keeps the label strings valid after this function returns. They are written
    // anew at each opening.
    static char labels[KDX_BBOX_MAX_BUTTONS][32];
    toggle_text items[KDX_BBOX_MAX_BUTTONS];
    items[0] = kSave[0];
    items[1] = kSave[1];
    for (int i = 2; i < n; ++i) {
      // At most three characters of the suffix are shown, so "tiff" would read "Save to .tif(s)".
      std::snprintf(labels[i], sizeof labels[i], "Save to .%.3s(s)",
                    t->filters[static_cast<size_t>(i - 2)].suffix.c_str());
      items[i] = {labels[i], nullptr, nullptr};
    }
    // The format rows have no help or hint, so make_box is told to attach none, and the two fixed
    // toggles receive theirs in the loop below.
    p->boxes[6] = make_box(seq, inner, items, n, KDX_BBOX_RADIO_AT_MOST, false);
    if (p->boxes[6] != nullptr) {
      for (int i = 0; i < 2; ++i) {
        KDX_register_help(p->boxes[6]->buttons[i], kSave[i].help);
        KDX_register_hint(p->boxes[6]->buttons[i], kSave[i].hint);
      }
    }
    const char *one[] = {"Save One"};
    p->save_one_box = new_KDX_bbox(inner, 1, one, KDX_BBOX_CHECK, 0, ISQ_disp_act_CB, seq);
    if (p->save_one_box != nullptr) {
      KDX_reghelp_children(p->save_one_box->row_column, kSaveOneHelp);
      KDX_reghint_children(p->save_one_box->row_column, "Save just 1 (including montage)");
    }
    const char *anim[2];
    int na = 0;
    p->anim_gif = !t->agif.empty();
    p->anim_mpeg = !t->mpeg.empty();
    // The GIF toggle comes first when it exists, so the MPG toggle is the second button beside it
    // but the first button when alone. ISQ_disp_options uses anim_gif and anim_mpeg to tell these
    // cases apart.
    if (p->anim_gif) anim[na++] = "Save Anim GIF";
    if (p->anim_mpeg) anim[na++] = "Save Anim MPG";
    if (na > 0) {
      p->save_anim_box = new_KDX_bbox(inner, na, anim, KDX_BBOX_RADIO_AT_MOST, 0, ISQ_disp_act_CB, seq);
      if (p->save_anim_box != nullptr) {
        KDX_reghelp_children(p->save_anim_box->row_column, kAnimHelp);
        KDX_reghint_children(p->save_anim_box->row_column, "Save image sequence to animation");
      }
    }
  }
  KDX_imseq_info *st = seq->status;
  bool any_menu = false;
  if (st != nullptr && has_list(st->slab_funcs)) {
    separator(inner);
    p->slab_func_menu = function_menu(inner, "Project", st->slab_funcs, seq->shown.slab_func_index, ISQ_slice_proj_CB,
                                      seq, kProjectHelp, "Image projection function");
    // A half-thickness of h covers 2h + 1 images, so the range of 0 to 19 runs from a single image
    // to 39.
    p->slab_half_menu =
        new_KDX_optmenu(inner, "Slab +-", 0, 19, seq->shown.slab_half, 0, ISQ_slice_proj_CB, seq, nullptr, nullptr);
    if (p->slab_half_menu != nullptr) {
      KDX_reghelp_children(p->slab_half_menu->row_column, kSlabHelp);
      KDX_reghint_children(p->slab_half_menu->row_column, "Slab half-thickness");
    }
    any_menu = true;
  }
  if (st != nullptr && has_list(st->pointwise_funcs)) {
    separator(inner);
    p->transform0d_menu =
        function_menu(inner, "Tran 0D", st->pointwise_funcs, seq->shown.transform0d_index, ISQ_transform_CB, seq,
                      "Choose a function to apply to\neach point in the image.", "Pointwise transformations");
    any_menu = true;
  }
  if (st != nullptr && has_list(st->global_funcs)) {
    separator(inner);
    p->transform2d_menu =
        function_menu(inner, "Tran 2D", st->global_funcs, seq->shown.transform2d_index, ISQ_transform_CB, seq,
                      "Choose a function to apply to\nthe underlay image as a whole.", "Global transformations");
    any_menu = true;
  }
  // any_menu can be true only if st was non-null above, which makes reading st->notify valid here.
  // The graph menus thus need at least one function list as well as a notify routine.
  if (any_menu && st->notify != nullptr) {
    separator(inner);
    p->rowgraph_menu = new_KDX_optmenu(inner, "RowGraphs", 0, 9, std::clamp(seq->aux.rowgraph_count, 0, 9), 0,
                                       ISQ_rowgraph_CB, seq, ISQ_rowgraph_label, nullptr);
    if (p->rowgraph_menu != nullptr) {
      if (p->rowgraph_menu->menu != nullptr)
        XtVaSetValues(p->rowgraph_menu->menu, XmNpacking, XmPACK_COLUMN, XmNnumColumns, 2, nullptr);
      KDX_reghelp_children(p->rowgraph_menu->row_column, kRowGraphHelp);
      KDX_reghint_children(p->rowgraph_menu->row_column, "Number of image rows to graph");
    }
    separator(inner);
    p->surfgraph_menu = new_KDX_optmenu(inner, "SurfGraph", 0, 2, std::clamp(seq->aux.surfgraph_mode, 0, 2), 0,
                                        ISQ_surfgraph_CB, seq, ISQ_surfgraph_label, nullptr);
    if (p->surfgraph_menu != nullptr) {
      KDX_reghelp_children(p->surfgraph_menu->row_column, kSurfGraphHelp);
      KDX_reghint_children(p->surfgraph_menu->row_column, "Plot wiremesh surface?");
    }
  }
  if (any_menu) separator(inner);
  p->boxes[7] = make_box(seq, inner, kFilters, 4, KDX_BBOX_CHECK);
  p->boxes[8] = make_box(seq, inner, kComplex, 4, KDX_BBOX_RADIO_ONE);
  // These are borrowed copies of pointers the panel owns, so ISQ_close_disp_panel has to clear
  // them when it frees the boxes.
  seq->panel_box_count = 9;
  seq->panel_range_box = p->boxes[3];
  seq->panel_save_box = p->boxes[6];
  // The scope box is hidden, not left out: ISQ_disp_options still writes and reads boxes[4], so
  // scaling_scope keeps its value through a round trip.
  if (p->boxes[4] != nullptr) XtUnmanageChild(p->boxes[4]->top);
  // The complex choices are shown only if the last image is known to be complex. The box exists
  // either way and carries complex_mode unchanged while hidden.
  if (p->boxes[8] != nullptr && !(seq->shown.last_kind_known && seq->shown.last_kind == MRI_complex))
    XtUnmanageChild(p->boxes[8]->top);
  XtManageChild(inner);
  KDX_action_item actions[2] = {
      {"Reset", ISQ_disp_act_CB, seq, "Sets all options back\nto earlier values", "Undo changes", 0},
      {"Done", ISQ_disp_act_CB, seq, "Closes this window", "Close window", 1}};
  KDX_action_area(outer, actions, 2);
  XtManageChild(outer);
  if (scrolled) {
    Dimension w = 0, h = 0;
    XtVaGetValues(outer, XmNwidth, &w, XmNheight, &h, nullptr);
    // The height follows the content but is limited by the screen, with a floor of 50. Content
    // 1000 high on a 900 pixel screen gives min(1000, 772) + 19 = 791.
    const int hh = std::min(static_cast<int>(h), seq->context->screen_height - 128) + 19;
    XtVaSetValues(shell, XmNwidth, static_cast<Dimension>(w + 33), XmNheight, static_cast<Dimension>(std::max(hh, 50)),
                  nullptr);
  }
  // Placement comes before the popup so that the dialog first appears at its final position.
  if (seq->live_state >= 2 && !seq->dialog_closing) ISQ_place_widget(seq->shell, shell);
  XtPopup(shell, XtGrabNone);
  NI_sleep(1);
  clipped_fallback(seq);
  ISQ_disp_options(seq, False);
  // Taken after clipped_fallback has run, so Reset cannot bring back a clipped range that has no
  // clip level.
  p->saved = seq->options;
  if (XtWindow(shell) != 0) KDX_alter_widget_cursor(shell, -132, "#ffb700", "blue");
}

// With set false, copies seq->options into the toggles and returns False. With set true, reads the
// toggles into seq->options and returns whether an option that affects the displayed image
// changed. Changes to the save options alone do not count, so they cause no redraw. It returns
// False without any effect when the panel is not open.
Boolean ISQ_disp_options(KDX_imseq *seq, int set) {
  if (!panel_open(seq)) return False;
  ISQ_options_panel *p = seq->shown.panel;
  KDX_imseq_options &o = seq->options;
  auto val = [&](int i) { return static_cast<int>(KDX_val_bbox(p->boxes[i])); };
  if (!set) {
    clipped_fallback(seq);
    const int values[9] = {o.rotation,        o.flip_lr != 0,         o.hide_overlay, o.scaling_range, o.scaling_scope,
                           o.any_aspect != 0, box_value_of_save(seq), o.process_bits, o.complex_mode};
    for (int i = 0; i < 9; ++i)
      if (p->boxes[i] != nullptr) KDX_set_bbox(p->boxes[i], static_cast<uint32_t>(values[i]));
    if (p->save_one_box != nullptr) KDX_set_bbox(p->save_one_box, o.save_single != 0);
    if (p->save_anim_box != nullptr) {
      int v = 0;
      // With both toggles present GIF is 1 and MPG is 2, hence the doubled save_movie. When only
      // MPG exists it is the first button and its value is 1.
      if (p->anim_gif)
        v = 2 * o.save_movie + o.save_gif_anim;
      else if (p->anim_mpeg)
        v = o.save_movie;
      KDX_set_bbox(p->save_anim_box, static_cast<uint32_t>(v));
    }
    return False;
  }
  // Serves two purposes: it supplies the fallback for radio values that are not valid, and the
  // base for the change test at the end.
  const KDX_imseq_options old = o;
  o.flip_lr = val(1) & 1;
  o.rotation = val(0);
  o.hide_overlay = val(2) & 1;
  opacity_follows(seq);
  o.scaling_scope = val(4);
  o.scaling_range = val(3);
  o.any_aspect = val(5) & 1;
  // Box 6 allows at most one button in. A value of 1 sets save_natural, 2 sets save_colour, and 4
  // leaves both at 0 and selects the filter whose bit_value is 4, if there is one.
  const int m6 = val(6);
  o.save_natural = m6 & 1;
  o.save_colour = (m6 >> 1) & 1;
  o.save_single = p->save_one_box != nullptr && KDX_val_bbox(p->save_one_box) != 0;
  // Both flags are cleared first and at most one is set below, so GIF and MPG output are never on
  // together.
  o.save_gif_anim = o.save_movie = 0;
  if (p->save_anim_box != nullptr) {
    const int a = static_cast<int>(KDX_val_bbox(p->save_anim_box));
    if (a == 2 && p->anim_mpeg) o.save_movie = 1;
    if (a == 1) {
      if (p->anim_gif)
        o.save_gif_anim = 1;
      else if (p->anim_mpeg)
        o.save_movie = 1;
    }
  }
  // -1 means no particular format and remains when no filter's bit_value matches.
  o.save_format = -1;
  const ISQ_save_table *t = ISQ_save_filters();
  if (m6 >= 3 && t->count > 0)
    for (int i = 0; i < t->count; ++i)
      if (t->filters[static_cast<size_t>(i)].bit_value == m6) {
        o.save_format = i;
        break;
      }
  // Has to follow the update of the save fields, because the button text depends on them.
  ISQ_relabel_save(seq);
  o.process_bits = val(7);
  o.complex_mode = val(8);
  // A radio box must yield exactly one of its button bits. Anything else, such as 0, keeps the
  // earlier setting; scope and range get the same treatment below.
  if (o.rotation != 1 && o.rotation != 2 && o.rotation != 4 && o.rotation != 8) o.rotation = old.rotation;
  if (o.scaling_scope != 1 && o.scaling_scope != 2) o.scaling_scope = old.scaling_scope;
  if (o.scaling_range != 4) seq->shown.clip_used = 0;
  if (DBG_trace) {
    char note[48];
    std::snprintf(note, sizeof note, "set scale_range = %d", o.scaling_range);
    STATUS(note);
  }
  if (o.scaling_range != 1 && o.scaling_range != 2 && o.scaling_range != 4) o.scaling_range = old.scaling_range;
  // Tested after an invalid value has been replaced, because the old value put back may itself be
  // 4 and clip_used was cleared above. Without a clip level the range drops to 2 here, and so the
  // comparison below sees the final value.
  if (o.scaling_range == 4) {
    if (seq->clip_level > 0)
      seq->shown.clip_used = 1;
    else
      clipped_fallback(seq);
  }
  return o.flip_lr != old.flip_lr || o.rotation != old.rotation || o.hide_overlay != old.hide_overlay ||
         o.scaling_scope != old.scaling_scope || o.scaling_range != old.scaling_range ||
         o.any_aspect != old.any_aspect || o.process_bits != old.process_bits || o.complex_mode != old.complex_mode;
}

// Takes down the dialog and frees the panel. The two parts are tested separately: the shell is
// destroyed only if seq->dialog is of this kind, while a remaining panel is freed regardless.
// Everything is nulled on the way, so a second call finds nothing to do.
void ISQ_close_disp_panel(KDX_imseq *seq) {
  if (seq == nullptr) return;
  ISQ_options_panel *p = seq->shown.panel;
  if (seq->dialog != nullptr && seq->dialog_kind == 0) {
    XtDestroyWidget(seq->dialog);
    NI_sleep(1);
    seq->dialog = nullptr;
    seq->dialog_kind = -1;
    set_sensitive(seq->disp_button, true);
    set_sensitive(seq->mont_button, true);
  }
  if (p == nullptr) return;
  for (KDX_bbox *&b : p->boxes) {
    KDX_free_bbox(b);
    b = nullptr;
  }
  KDX_free_bbox(p->save_one_box);
  KDX_free_bbox(p->save_anim_box);
  for (KDX_arrowval *av : {p->slab_func_menu, p->slab_half_menu, p->transform0d_menu, p->transform2d_menu,
                           p->rowgraph_menu, p->surfgraph_menu})
    KDX_free_arrowval(av);
  delete p;
  seq->shown.panel = nullptr;
  seq->panel_box_count = 0;
  seq->panel_range_box = seq->panel_save_box = nullptr;
}

// Common callback for the toggles, both action buttons and the window manager's close, told apart
// by widget name. A toggle applies its change and leaves the dialog open, whereas Done always
// closes it.
void ISQ_disp_act_CB(Widget w, XtPointer s, XtPointer call_data) {
  auto *seq = static_cast<KDX_imseq *>(s);
  if (seq == nullptr || seq->live_state <= 1 || !panel_open(seq)) return;
  const int reason = call_data != nullptr ? static_cast<XmAnyCallbackStruct *>(call_data)->reason : 0;
  // Only button activation and toggle disarm keep the dialog open. A window manager close has the
  // reason XmCR_PROTOCOLS and a null call_data counts as 0, so both lead to closing, with the
  // current settings applied unless the widget is Reset.
  const bool stay = reason == XmCR_ACTIVATE || reason == XmCR_DISARM;
  const char *name = w != nullptr ? XtName(w) : "";
  bool changed = false, close = false;
  if (std::strcmp(name, "Reset") == 0) {
    seq->options = seq->shown.panel->saved;
    ISQ_disp_options(seq, False);
    // Needed here because ISQ_disp_options adjusts the opacity control only when it reads the
    // toggles, not when it fills them.
    opacity_follows(seq);
    // Reset restores the save fields too: without this the Save button would name the replaced format.
    ISQ_relabel_save(seq);
    changed = true;
    close = !stay;
  } else if (std::strcmp(name, "Done") == 0) {
    // The toggles are read before the panel is closed below, since closing frees the boxes.
    changed = ISQ_disp_options(seq, True);
    close = true;
  } else {
    changed = ISQ_disp_options(seq, True);
    close = !stay;
  }
  if (close) ISQ_close_disp_panel(seq);
  if (changed) redraw(seq);
}

// Serves both the projection menu and the thickness menu. The function changes only when av is the
// projection menu, while the thickness is read from its own menu on each call. Both kinds of
// change end in a redisplay.
void ISQ_slice_proj_CB(KDX_arrowval *av, void *s) {
  auto *seq = static_cast<KDX_imseq *>(s);
  if (seq == nullptr || seq->live_state < 1) return;
  ISQ_options_panel *p = seq->shown.panel;
  const KDX_imseq_funcs *list = seq->status != nullptr ? seq->status->slab_funcs : nullptr;
  if (p != nullptr && av == p->slab_func_menu) {
    const int k = av->int_value;
    if (list != nullptr && k >= 1 && k <= list->count) {
      // The list stores untyped function pointers, so each slab_funcs entry must really have the
      // ISQ_slab_func signature; nothing checks it. Menu value 3 picks funcs[2].
      seq->shown.slab_func = reinterpret_cast<ISQ_slab_func>(list->funcs[k - 1]);
      seq->shown.slab_func_index = k;
    } else {
      // Entry 0 is "-none-" and lands here, as does any value outside the list, which switches
      // projection off.
      seq->shown.slab_func = nullptr;
      seq->shown.slab_func_index = 0;
    }
  }
  if (p != nullptr && p->slab_half_menu != nullptr) seq->shown.slab_half = p->slab_half_menu->int_value;
  ISQ_redisplay(seq, -1, ISQ_DRIVE_NEW_IMAGE);
}

namespace {

// The chosen function's set-up routine, when the list has one.
void run_setup(const KDX_imseq_funcs *list, int k) {
  // k is the one-based menu value, which the caller has already checked against list->count, so 2
  // runs setup[1]. Single entries may be null too.
  if (list->setup != nullptr && list->setup[k - 1] != nullptr) list->setup[k - 1]();
}

}  // namespace

// Stores the function picked in either transform menu, then redisplays. The pointwise and
// whole-image choices are kept apart, so setting one leaves the other in force.
void ISQ_transform_CB(KDX_arrowval *av, void *s) {
  auto *seq = static_cast<KDX_imseq *>(s);
  if (seq == nullptr || seq->live_state < 1) return;
  ISQ_options_panel *p = seq->shown.panel;
  KDX_imseq_info *st = seq->status;
  if (p != nullptr && av == p->transform0d_menu) {
    const KDX_imseq_funcs *list = st != nullptr ? st->pointwise_funcs : nullptr;
    const int k = av->int_value;
    if (list != nullptr && k >= 1 && k <= list->count) {
      seq->shown.transform0d = reinterpret_cast<ISQ_transform0d>(list->funcs[k - 1]);
      seq->shown.transform0d_index = k;
      // Runs after the choice is stored and before the redisplay below, so whatever the set-up
      // prepares is ready when the image is drawn.
      run_setup(list, k);
    } else {
      seq->shown.transform0d = nullptr;
      seq->shown.transform0d_index = 0;
    }
  } else if (p != nullptr && av == p->transform2d_menu) {
    const KDX_imseq_funcs *list = st != nullptr ? st->global_funcs : nullptr;
    const int k = av->int_value;
    if (list != nullptr && k >= 1 && k <= list->count) {
      seq->shown.transform2d = reinterpret_cast<ISQ_transform2d>(list->funcs[k - 1]);
      seq->shown.transform2d_index = k;
      run_setup(list, k);
    } else {
      seq->shown.transform2d = nullptr;
      seq->shown.transform2d_index = 0;
    }
  }
  ISQ_redisplay(seq, -1, ISQ_DRIVE_NEW_IMAGE);
}

// Puts the dialog 8 pixels to the right of the main window, or to its left if it would pass the
// screen edge. With mw 500, dw 300 and sw 1280, a main window at 100 gives x = 608; at 800 the
// right side would need 1608, so x = 800 - 300 - 8 = 492.
void ISQ_dialog_position(int mx, int my, int mw, int mh, int dw, int dh, int sw, int sh, int *x, int *y) {
  (void)mh;
  int xx = mx + mw + 8;
  if (sw < mx + mw + dw + 8) xx = mx - dw - 8;
  if (xx < 0) xx = 0;
  int yy = my - 4;
  // A dialog that would run off the bottom is lifted: my 700, dh 400 and sh 1024 give 624. The
  // clamp to 0 comes last, so a dialog taller than the screen keeps its top in view.
  if (sh < my + dh - 4) yy = sh - dh;
  if (yy < 0) yy = 0;
  *x = xx;
  *y = yy;
}

void ISQ_place_widget(Widget main_widget, Widget dialog) {
  // A dialog without a window yet is placed as well: the position holds for
  // when it is mapped.
  if (main_widget == nullptr || dialog == nullptr || XtWindow(main_widget) == 0) return;
  int mw = 0, mh = 0, mx = 0, my = 0, dw = 0, dh = 0, dx = 0, dy = 0;
  KDX_widget_geom(main_widget, &mw, &mh, &mx, &my);
  KDX_widget_geom(dialog, &dw, &dh, &dx, &dy);
  Screen *scr = XtScreen(main_widget);
  int x = 0, y = 0;
  ISQ_dialog_position(mx, my, mw, mh, dw, dh, WidthOfScreen(scr), HeightOfScreen(scr), &x, &y);
  // Starting from x and y keeps the computed position if XVQ_xineramize leaves its outputs alone.
  int xn = x, yn = y;
  XVQ_xineramize(XtDisplay(main_widget), x, y, dw, dh, &xn, &yn);
  XtVaSetValues(dialog, XmNx, static_cast<Position>(xn), XmNy, static_cast<Position>(yn), nullptr);
}
