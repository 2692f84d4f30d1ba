// Creation of an image-sequence viewer and its window layout.
#include <X11/Shell.h>
#include <Xm/DrawingA.h>
#include <Xm/Form.h>
#include <Xm/Label.h>
#include <Xm/MwmUtil.h>
#include <Xm/Protocols.h>
#include <Xm/PushB.h>
#include <Xm/RowColumn.h>
#include <Xm/Scale.h>
#include <Xm/Separator.h>
#include <Xm/Xm.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "runtime/environ.h"
#include "runtime/number_text.h"
#include "runtime/prefilter.h"
#include "widgets/context_help.h"
#include "widgets/plot_window.h"
#include "widgets/imseq/display_options.h"
#include "widgets/imseq/geometry.h"
#include "widgets/imseq/image_saver.h"
#include "widgets/imseq/imseq.h"
#include "widgets/imseq/keyboard.h"
#include "widgets/imseq/montage_dialog.h"
#include "widgets/imseq/palette_adjust.h"
#include "widgets/imseq/pointer.h"
#include "widgets/imseq/save_button_label.h"
#include "widgets/imseq/save_filters.h"
#include "widgets/imseq/show.h"
#include "widgets/option_menu.h"
#include "widgets/screen_placement.h"
#include "widgets/widget_helpers.h"

namespace {
// Shared by all viewers in the process. It is stored as given and brought into 0 to 19 just when a
// colour-bar menu is built.
int g_anim_dup = 0;
// Starts at the value ISQ_parse_wheel_mask falls back on: Mod1Mask | Mod2Mask is 8 | 16 = 24.
// open_KDX_imseq sets it again from the environment, so the latest viewer opened decides it for
// all of them.
int g_wheel_mask = 24;
int g_wheel_debug = 0;

const char *form_help =
    "ORNU image viewer: one image of a sequence at a time,\n"
    "with palette controls, zoom, pan and crop.\n"
    "Click Button 3 on the colour bar for more display settings.";
const char *save_help =
    "Saves images.  ':bkg' saves the background data only;\n"
    "':pnm' saves the displayed colour image in PNM format.\n"
    "Saved images are not stretched to the window size.\n"
    "Button 3 here chooses the save format.";
const char *zoom_help =
    "Zooms the image by 2, 3 or 4.\n"
    "The 'Z' arrows change the factor; pan over the\n"
    "zoomed image with the 'pan' button and Button 1.";
const char *pan_help =
    "To pan a zoomed image:\n"
    " 1. click 'pan';\n"
    " 2. drag the image with Button 1;\n"
    " 3. panning ends at the release, unless\n"
    "    ORNU_KEEP_PANNING is YES.";
const char *crop_help =
    "To crop the image: click 'crop', then drag a\n"
    "rectangle with Button 1.  To uncrop: click 'crop'\n"
    "twice.  Shift+Button 2 drags and clicks a crop too.\n"
    "Button 3 on 'crop' sets exact sizes.  Shift+arrow keys\n"
    "move the crop region, Ctrl+arrow keys resize it.";
const char *axes_help =
    "Dataset axes:\n"
    " Card  = the axes are parallel to L-R, A-P, I-S;\n"
    " Obliq = they are not (oblique data).";

// The caller owns the result and must release it with XmStringFree. The const_cast is there
// because Motif declares the text parameter as plain char *.
XmString xstr(const char *s) { return XmStringCreateLtoR(const_cast<char *>(s), XmFONTLIST_DEFAULT_TAG); }

// With a null cb the button is inert. XmNtraversalOn is False so that buttons do not take the
// keyboard focus.
Widget push(Widget parent, const char *name, const char *label, XtCallbackProc cb, KDX_imseq *seq) {
  XmString s = xstr(label);
  Widget b =
      XtVaCreateManagedWidget(name, xmPushButtonWidgetClass, parent, XmNlabelString, s, XmNtraversalOn, False, nullptr);
  // The button keeps its own copy of the compound string, so this one can go as soon as the widget
  // exists.
  XmStringFree(s);
  if (cb != nullptr) XtAddCallback(b, XmNactivateCallback, cb, seq);
  return b;
}

// Makes one arrow field of the right-hand column, hung under the widget given as above. Callers
// pass the row_column of the field made before, so the order of calls is the order down the
// window. All these fields share ISQ_arrow_CB, which has to tell them apart by the field it is
// called for.
KDX_arrowval *palette_field(KDX_imseq *seq, const char *label, const char *help, const char *hint, Widget above,
                            bool fast) {
  KDX_arrowval *av =
      new_KDX_arrowval(seq->form, label, 0, 0, 0, 0, AVTEXT_NONE, 0, ISQ_arrow_CB, seq, nullptr, nullptr);
  XtVaSetValues(av->row_column, XmNrightAttachment, XmATTACH_FORM, XmNtopAttachment, XmATTACH_WIDGET, XmNtopWidget,
                above, nullptr);
  if (fast) av->fast_repeat_delay = 10;
  av->owner = seq;
  KDX_reghelp_children(av->row_column, help);
  KDX_register_help(av->row_column, help);
  KDX_reghint_children(av->row_column, hint);
  KDX_register_hint(av->row_column, hint);
  ISQ_add_onoff(seq, av->row_column);
  return av;
}

// Draws a line across the right column under the widget given as above. A left_offset of 0 or more
// starts the line that many units to the right of that widget's own left edge; a negative one
// leaves the left side unattached.
Widget right_separator(KDX_imseq *seq, Widget above, int left_offset) {
  Widget sep = XtVaCreateManagedWidget("imseq", xmSeparatorWidgetClass, seq->form, XmNseparatorType, XmSINGLE_LINE,
                                       XmNrightAttachment, XmATTACH_FORM, XmNtopAttachment, XmATTACH_WIDGET,
                                       XmNtopWidget, above, nullptr);
  if (left_offset >= 0)
    XtVaSetValues(sep, XmNleftAttachment, XmATTACH_OPPOSITE_WIDGET, XmNleftWidget, above, XmNleftOffset, left_offset,
                  nullptr);
  ISQ_add_onoff(seq, sep);
  return sep;
}

// Releases what the record owns while the shell is being destroyed, but not the record itself,
// which delete_viewer_CB or ISQ_delete_viewer deletes. Pointers are set to null as they are freed,
// so later code can see that they are gone. A new arrow field or toggle box kept in the record
// must be added to one of the two lists here, or it leaks.
void free_records_CB(Widget, XtPointer s, XtPointer) {
  auto *seq = static_cast<KDX_imseq *>(s);
  for (KDX_arrowval **av :
       {&seq->arrow_c, &seq->arrow_b, &seq->arrow_r, &seq->arrow_g, &seq->arrow_i, &seq->opacity_field,
        &seq->zoom_field, &seq->label_mode_menu, &seq->label_size_menu, &seq->global_range_menu, &seq->tick_div_menu,
        &seq->tick_size_menu, &seq->checker_menu, &seq->anim_dup_menu}) {
    KDX_free_arrowval(*av);
    *av = nullptr;
  }
  for (KDX_bbox **b : {&seq->bar_automask_box, &seq->bar_invert_box, &seq->plots_box, &seq->crop_centre_box,
                       &seq->pen_box, &seq->record_when_box, &seq->record_where_box}) {
    KDX_free_bbox(*b);
    *b = nullptr;
  }
  KDX_free_arrowpad(seq->arrowpad);
  seq->arrowpad = nullptr;
  // Pairs with the new[] in open_KDX_imseq, so the array form of delete is required.
  delete[] seq->image_stats;
  seq->image_stats = nullptr;
  // XtFree accepts null, so a viewer that never had an append string needs no test. A string
  // stored in label_append must come from the Xt allocator.
  XtFree(seq->label_append);
  seq->label_append = nullptr;
  // The null shell is the signal ISQ_delete_viewer reads to learn that the widgets are going or
  // gone.
  seq->shell = seq->form = seq->image_area = seq->colour_bar = nullptr;
}

// Added by ISQ_delete_viewer behind free_records_CB on the same callback list, so the record is
// still there while its parts are being freed.
void delete_viewer_CB(Widget, XtPointer s, XtPointer) { delete static_cast<KDX_imseq *>(s); }

Widget menu_push(Widget menu, const char *label, const char *hint, KDX_imseq *seq) {
  Widget b = push(menu, "menu", label, ISQ_wbar_menu_CB, seq);
  if (hint != nullptr) KDX_register_hint(b, hint);
  return b;
}

// Wraps one check button in a toggle box, and so passes arrays of length one for the label and the
// hint. The result may be null; callers test it before setting a state.
KDX_bbox *menu_toggle(Widget menu, const char *label, const char *hint, XtCallbackProc cb, KDX_imseq *seq) {
  const char *labels[] = {label};
  KDX_bbox *b = new_KDX_bbox(menu, 1, labels, KDX_BBOX_CHECK, 0, cb, seq);
  if (b != nullptr && hint != nullptr) KDX_reghint_bbox(b, 1, &hint);
  return b;
}

void menu_separator(Widget menu) {
  XtVaCreateManagedWidget("menu", xmSeparatorWidgetClass, menu, XmNseparatorType, XmSINGLE_LINE, nullptr);
}

// With null texts no text callback is installed and the choices have no words of their own.
// Otherwise texts needs an entry for each value from lo to hi; the callers here all start such
// menus at 0. Those tables are static, so the pointer handed over stays valid after the menu is
// built.
KDX_arrowval *menu_options(Widget menu, const char *label, int lo, int hi, int initial, KDX_arrowval_callback cb,
                           KDX_imseq *seq, const char *hint, const char *const *texts) {
  KDX_arrowval *av = new_KDX_optmenu(menu, label, lo, hi, initial, 0, cb, seq,
                                     texts != nullptr ? AV_strlist_text_CB : nullptr, const_cast<char **>(texts));
  if (av != nullptr && hint != nullptr) KDX_reghint_children(av->row_column, hint);
  return av;
}

// Motif warns when an option menu goes into a pop-up menu, yet inserts and
// shows it; the colour-bar menu holds several by design.  This filter is
// installed only while that menu is built and passes every other warning on.
XtErrorMsgHandler g_previous_warning = nullptr;
// Matches on the message text, so just this one complaint is swallowed. If there was no earlier
// handler, other warnings are dropped as well.
void menu_warning_filter(String name, String type, String cls, String text, String *params, Cardinal *count) {
  if (text != nullptr && std::strstr(text, "wrong child type to a menu") != nullptr) return;
  if (g_previous_warning != nullptr) g_previous_warning(name, type, cls, text, params, count);
}

void build_bar_menu_items(KDX_imseq *seq);

// Brackets the building of the menu with the warning filter. The old handler is held in a single
// static slot, so builds must not nest, and build_bar_menu_items must return normally for the
// handler to be put back.
void build_bar_menu(KDX_imseq *seq) {
  XtAppContext app = XtWidgetToApplicationContext(seq->form);
  g_previous_warning = XtAppSetWarningMsgHandler(app, menu_warning_filter);
  build_bar_menu_items(seq);
  XtAppSetWarningMsgHandler(app, g_previous_warning);
}

// Fills the pop-up menu from top to bottom in the order of creation. It needs colour_bar to exist,
// as the menu's parent, and crop_centring to be set, as one toggle shows it.
void build_bar_menu_items(KDX_imseq *seq) {
  Arg args[1];
  // Asks the X server to keep the pixels under the menu, which can spare the windows below a
  // redraw when it closes.
  XtSetArg(args[0], XmNsaveUnder, True);
  Widget menu = XmCreatePopupMenu(seq->colour_bar, const_cast<char *>("popup_menu"), args, 1);
  seq->bar_menu = menu;
  // The popup callback belongs to the menu shell, which is the parent of the RowColumn that
  // XmCreatePopupMenu returns.
  XtAddCallback(XtParent(menu), XmNpopupCallback, XVQ_visibilize_CB, nullptr);
  // Has no callback: choosing it closes the menu and does nothing else.
  push(menu, "menu", "--- Cancel ---", nullptr, seq);
  seq->bar_range_button = menu_push(menu, "Choose Display Range", "Fix bot,top values for underlay", seq);
  seq->bar_zero_button = menu_push(menu, "Choose Zero Color", "Color for zero value in underlay", seq);
  seq->bar_automask_box =
      menu_toggle(menu, "Automask?", "Automatically zero out image exterior", ISQ_wbar_amask_CB, seq);
  seq->bar_invert_box = menu_toggle(menu, "Invert?", "Invert contrast?", ISQ_wbar_invrt_CB, seq);
  seq->bar_flat_button = menu_push(menu, "Choose Flatten Range", nullptr, seq);
  seq->bar_sharp_button = menu_push(menu, "Choose Sharpen factor", nullptr, seq);
  seq->bar_vg_button = menu_push(menu, "Choose VG factor", nullptr, seq);
  seq->crop_centre_box =
      menu_toggle(menu, "Crop Autocenter?", "Automatically center crop window on crosshairs", ISQ_wbar_crop_CB, seq);
  // Shows the setting that open_KDX_imseq has already read from ORNU_CROP_AUTOCENTER.
  if (seq->crop_centre_box != nullptr) KDX_set_bbox(seq->crop_centre_box, seq->crop_centring ? 1u : 0u);
  menu_separator(menu);
  static const char *ranges[] = {"Slice", "Volume", "Dataset"};
  // Modes outside 0 to 3 count as 0, and 3 is shown as the last of the three choices. So 3 selects
  // 2, \"Dataset\", while 5 or -1 selects 0, \"Slice\".
  int gr = ORNU_globalrange_mode();
  if (gr >= 4 || gr < 0) gr = 0;
  seq->global_range_menu = menu_options(menu, "Image Global Range", 0, 2, std::min(gr, 2), ISQ_wbar_globrange_CB, seq,
                                        "Set how images are scaled in display - sets ORNU_IMAGE_GLOBALRANGE", ranges);
  seq->plots_box = menu_toggle(menu, "Plot Overlay Plots", "Allow line drawing overlay stuff", ISQ_wbar_plots_CB, seq);
  if (seq->plots_box != nullptr) KDX_set_bbox(seq->plots_box, 1);
  seq->graymap_button = menu_push(menu, "Display Graymap Plot", "Graph intensity vs underlay image value", seq);
  menu_separator(menu);
  static const char *modes[] = {"Off", "UpperLeft", "UpperRight", "LowerLeft", "LowerRight", "UpperMid", "LowerMid"};
  static const char *sizes[] = {"Tiny", "Small", "Medium", "Large", "Huge", "Enormous"};
  // An unset variable means 0, \"Off\". A value that is set but is no number, or lies outside 0 to
  // 6, gives 1: \"3\" selects \"LowerLeft\", while \"9\" and \"yes\" both select \"UpperLeft\".
  int mode = 0;
  if (const char *v = my_getenv("ORNU_IMAGE_LABEL_MODE")) {
    char *end = nullptr;
    const long m = std::strtol(v, &end, 10);
    mode = (end != v && m >= 0 && m <= 6) ? static_cast<int>(m) : 1;
  }
  // Unlike the mode above, a bad size is ignored: \"4\" gives \"Huge\", but \"7\" leaves 2,
  // \"Medium\".
  int size = 2;
  if (const char *v = my_getenv("ORNU_IMAGE_LABEL_SIZE")) {
    char *end = nullptr;
    const long m = std::strtol(v, &end, 10);
    if (end != v && m >= 0 && m <= 5) size = static_cast<int>(m);
  }
  // The upper limits 6 and 5 of these two menus are the last indexes of modes and sizes. Adding a
  // name means raising the limit here and the range test on the environment value above.
  seq->label_mode_menu =
      menu_options(menu, "Label", 0, 6, mode, ISQ_wbar_label_CB, seq, "Show coordinate label", modes);
  seq->label_size_menu =
      menu_options(menu, "Size ", 0, 5, size, ISQ_wbar_label_CB, seq, "Set coordinate label size", sizes);
  seq->label_append_button = menu_push(menu, "Label Append String", "Set string to append to overlay label", seq);
  menu_separator(menu);
  seq->tick_div_menu = menu_options(menu, "Tick Div.", 0, 21, 0, ISQ_wbar_label_CB, seq,
                                    "Number of tick marks on image edges [cf. ORNU_IMAGE_TICK_DIV_IN_MM]", nullptr);
  seq->tick_size_menu = menu_options(menu, "Tick Size", 1, 10, 1, ISQ_wbar_label_CB, seq,
                                     "Size of tick marks around image edges", nullptr);
  menu_separator(menu);
  seq->checker_menu = menu_options(menu, "CheckBrd#", 0, 43, 0, ISQ_wbar_label_CB, seq,
                                   "Size of checks in the checkerboard display [# key]", nullptr);
  // ISQ_set_anim_dup takes any number, so the value is clamped to the menu's own range: 25 starts
  // the menu at 19.
  seq->anim_dup_menu = menu_options(menu, "Anim_Dup ", 0, 19, std::clamp(g_anim_dup, 0, 19), ISQ_wbar_label_CB, seq,
                                    "Duplicate images for Save:aGif and Save:mpeg", nullptr);
  // Long menus are folded so that they fit the screen: the 22 tick divisions become two columns of
  // 11, the 20 duplicate counts two columns of 10.
  for (KDX_arrowval *av : {seq->tick_div_menu, seq->tick_size_menu, seq->anim_dup_menu})
    if (av != nullptr && av->menu != nullptr)
      XtVaSetValues(av->menu, XmNpacking, XmPACK_COLUMN, XmNnumColumns, 2, nullptr);
  // The values 0 to 43 make 44 entries, laid out as four columns of 11.
  if (seq->checker_menu != nullptr && seq->checker_menu->menu != nullptr)
    XtVaSetValues(seq->checker_menu->menu, XmNpacking, XmPACK_COLUMN, XmNnumColumns, 4, nullptr);
}

}  // namespace

// Menus that are already built are not updated; a viewer opened later starts from the new value.
void ISQ_set_anim_dup(int n) { g_anim_dup = n; }
int ISQ_anim_dup(void) { return g_anim_dup; }

// Looks for key names anywhere in the text, so separators and order do not matter: \"shift+ctrl\"
// gives ShiftMask | ControlMask, 1 | 4 = 5. Text that names no key, or a null value, gives
// Mod1Mask | Mod2Mask. Thus \"debug\" alone sets *debug to 1 and still returns 24. The result is
// never 0. The debug pointer may be null.
int ISQ_parse_wheel_mask(const char *value, int *debug) {
  int mask = 0;
  if (debug != nullptr) *debug = 0;
  if (value != nullptr) {
    auto has = [&](const char *w) { return ORNU_strcasestr(value, w) != nullptr; };
    if (has("shift") || has("shft")) mask |= ShiftMask;
    if (has("ctrl") || has("control")) mask |= ControlMask;
    if (has("mod1")) mask |= Mod1Mask;
    if (has("mod2")) mask |= Mod2Mask;
    if (has("mod3")) mask |= Mod3Mask;
    if (has("mod4")) mask |= Mod4Mask;
    if (has("mod5")) mask |= Mod5Mask;
    if (has("debug") && debug != nullptr) *debug = 1;
  }
  return mask == 0 ? (Mod1Mask | Mod2Mask) : mask;
}

// Hands out what the latest open_KDX_imseq parsed; the environment is not read again here. The
// debug pointer may be null.
int ISQ_wheel_mask_value(int *debug) {
  if (debug != nullptr) *debug = g_wheel_debug;
  return g_wheel_mask;
}

// Builds the Save button's text in a static buffer, so the next call overwrites the result and
// callers should use it at once. A valid save_format gives \"Save.\" and up to three characters of
// the suffix; otherwise save_colour picks between the two built-in names. The animation modes
// replace the whole text, GIF ahead of movie, and single saving changes one letter.
const char *ISQ_save_label(const KDX_imseq_options *opt) {
  static char label[32];
  const ISQ_save_table *t = ISQ_save_filters();
  // A save_format of -1, which open_KDX_imseq sets when the filter table is empty, fails this test
  // and leads to the built-in names.
  if (opt->save_format >= 0 && t->count > 0 && opt->save_format < t->count)
    std::snprintf(label, sizeof label, "Save.%.3s", t->filters[opt->save_format].suffix.c_str());
  else
    std::snprintf(label, sizeof label, "%s", opt->save_colour ? "Save:pnm" : "Save:bkg");
  // Index 3 is the \"e\" of \"Save\", so \"Save:bkg\" becomes \"Sav1:bkg\". This works because
  // both texts written above begin with \"Save\"; a new form of label must keep that.
  if (opt->save_gif_anim)
    std::snprintf(label, sizeof label, "Sav:aGif");
  else if (opt->save_movie)
    std::snprintf(label, sizeof label, "Sav:mpeg");
  else if (opt->save_single)
    label[3] = '1';
  return label;
}

// Keeps onoff_count within ISQ_ONOFF_MAX. Once the list is full, a further widget is skipped
// without a message, so adding controls may call for a larger limit.
void ISQ_add_onoff(KDX_imseq *seq, Widget w) {
  if (seq == nullptr || w == nullptr || seq->onoff_count >= ISQ_ONOFF_MAX) return;
  seq->onoff_widgets[seq->onoff_count++] = w;
}

// Does not destroy the shell itself. The caller must not use seq afterwards, since the record may
// already be gone or may go at any later destruction of the shell.
void ISQ_delete_viewer(KDX_imseq *seq) {
  if (seq == nullptr) return;
  // free_records_CB, the shell's first destroy callback, clears the shell
  // when it has run: still set, the destruction is yet to come, and the
  // record must outlive it.
  if (seq->shell != nullptr) {
    XtAddCallback(seq->shell, XmNdestroyCallback, delete_viewer_CB, seq);
    return;
  }
  delete seq;
}

// Builds the record first and the widgets after it, because widget creation reads the record.
// Failures return null before the record is allocated, so there is nothing to undo. The shell is
// created but not realized by the code here. The caller gets the record and ends it with
// ISQ_delete_viewer.
KDX_imseq *open_KDX_imseq(KDX_DC *dc, KDX_imseq_getter getter, void *getter_data) {
  if (dc == nullptr || getter == nullptr) return nullptr;
  // Runs once per process, ahead of the first use of the filter table below, which decides the
  // starting save format and whether the Save button gets its chooser.
  static bool first = true;
  if (first) {
    ISQ_setup_save_filters();
    memplot_register_image_savers();
    first = false;
  }
  // The pointer is kept in the record and not freed here, so the getter must return storage that
  // outlives this call.
  auto *status = static_cast<KDX_imseq_info *>(getter(0, ISQ_GET_STATUS, getter_data));
  if (status == nullptr || status->image_count < 1) {
    XBell(dc->display, 100);
    return nullptr;
  }
  // This image belongs to the viewer from here on. It is needed just for its dimensions and is
  // freed as soon as they have been read.
  auto *sizing = static_cast<MRI_IMAGE *>(getter(0, ISQ_GET_SIZING_IMAGE, getter_data));
  if (sizing == nullptr) {
    std::fprintf(stderr, "** ERROR: image viewer: the caller gave no image to size the window\n");
    XBell(dc->display, 100);
    return nullptr;
  }
  auto *seq = new KDX_imseq{};
  seq->context = dc;
  seq->getter = getter;
  seq->getter_data = getter_data;
  seq->status = status;
  const int nx = sizing->nx, ny = sizing->ny;
  // A zero or negative pixel size counts as 1, which keeps the physical size positive. For
  // example, 256 columns of 0.9375 give a width of 240, and with a dx of 0 they give 256.
  const float dx = sizing->dx > 0 ? sizing->dx : 1.0f, dy = sizing->dy > 0 ? sizing->dy : 1.0f;
  seq->phys_width = nx * dx;
  seq->phys_height = ny * dy;
  mri_free(sizing);
  int W = 0, H = 0;
  ISQ_aspect_size(nx, ny, seq->phys_width, seq->phys_height, &W, &H);
  const double minfrac = ISQ_fraction_setting(my_getenv("ORNU_IMAGE_MINFRAC"), 0.9, 0.02);
  const double maxfrac = ISQ_fraction_setting(my_getenv("ORNU_IMAGE_MAXFRAC"), 1.0, 0.9);
  int fw = 0, fh = 0;
  ISQ_form_size(W, H, dc->screen_width, dc->screen_height, minfrac, maxfrac, &fw, &fh);
  // W and H describe the image, while fw and fh size the form that also holds the controls. The
  // shell below takes W:H as both its minimum and maximum aspect, asking the window manager to
  // hold that ratio.
  seq->window_width = seq->last_width = seq->image_width = W;
  seq->window_height = seq->last_height = seq->image_height = H;
  seq->first_nx = nx;
  seq->first_ny = ny;

  // Initial values of the record.
  seq->range_low = 0;
  // The range is inclusive, hence the minus one: 128 image colours give 0 to 127.
  seq->range_high = static_cast<float>(dc->image_color_count - 1);
  seq->bar_low = 0;
  seq->bar_high = dc->image_color_count - 1;
  KDX_imseq_options &o = seq->options;
  o = KDX_imseq_options{};
  o.rotation = 1;
  o.scaling_scope = 1;
  o.scaling_range = 2;
  o.save_single = 1;
  o.complex_mode = 1;
  o.owner = seq;
  // Format 0 is the first entry of the filter table; -1 means there is none, and ISQ_save_label
  // then uses its built-in names.
  o.save_format = ISQ_save_filters()->count > 0 ? 0 : -1;
  // Copied after the defaults are in place, so both sets start out equal.
  seq->previous_options = o;
  seq->sharpen_factor = 0.6f;
  seq->vg_factor = 0.012753699906f;
  seq->dialog_kind = -1;
  // Starts in the middle of the sequence: 124 images start at index 62, and a single image at 0.
  // The index is valid because image_count is at least 1 by now.
  seq->current_index = status->image_count / 2;
  std::snprintf(seq->info_cache, sizeof seq->info_cache, "%s", "(not yet drawn)");
  std::snprintf(seq->image_help, sizeof seq->image_help, "%s", "This is the image!");
  seq->onoff_state = 1;
  seq->montage_marker = -1;
  static const int montage_start[12] = {1, 1, 0, 0, 0, 1, 1, 0, 0, 0, 1, 0};
  std::copy(montage_start, montage_start + 12, seq->montage);
  // Must agree with the position 800 out of a fraction base of 1000 used for the image area and
  // the widgets lined up with it below.
  seq->image_share = 0.8f;
  // Index 1 exists only if the table holds more than one colour; otherwise draw_pixel keeps the
  // zero it got when the record was created.
  if (dc->overlays != nullptr && dc->overlays->count > 1) seq->draw_pixel = dc->overlays->pixels[1];
  seq->press_win_width = seq->press_win_height = -1;
  // One entry per image, zeroed by the trailing parentheses. The length is fixed by the
  // image_count seen here. Each entry points back to the viewer, so it must not outlive the
  // record.
  seq->image_stats = new ISQ_image_stats[status->image_count]();
  for (int i = 0; i < status->image_count; ++i) seq->image_stats[i].parent = seq;
  seq->global_stats.parent = seq;
  // With fewer than two images in the series the global statistics are marked as done from the
  // start, so code that tests these flags finds nothing left to compute.
  seq->global_stats.computed = seq->global_stats.histogram_computed = status->series_count < 2;
  std::snprintf(seq->axes_text, sizeof seq->axes_text, "OK");
  seq->overlay_opacity = 1.0f;
  seq->zoom_level = 1;
  seq->crop_limit_width = seq->crop_limit_height = -1;
  seq->crop_allowed = 1;
  // Has to be read before build_bar_menu, which copies it into the \"Crop Autocenter?\" toggle.
  seq->crop_centring = ORNU_yesenv("ORNU_CROP_AUTOCENTER");
  seq->pixel_scale_x = seq->pixel_scale_y = 1.0f;
  seq->colour_gamma = 1.0f;

  // Shell.
  seq->shell = XtVaAppCreateShell("ORNU", "ORNU", topLevelShellWidgetClass, dc->display, XmNminAspectX, W,
                                  XmNminAspectY, H, XmNmaxAspectX, W, XmNmaxAspectY, H, XmNmaxWidth, dc->screen_width,
                                  XmNmaxHeight, dc->screen_height, XmNdeleteResponse, XmDO_NOTHING, XmNallowShellResize,
                                  False, XmNinitialResourcesPersistent, False, nullptr);
  DC_apply_visual_to_widget(seq->shell, dc);
  // With MWM_DECOR_ALL set, the other bits name decorations to leave out, so this asks for the
  // full frame without the maximize button.
  if (!ORNU_noenv("ORNU_X11_REDECORATE"))
    XtVaSetValues(seq->shell, XmNmwmDecorations, MWM_DECOR_ALL | MWM_DECOR_MAXIMIZE, nullptr);
  // The shell was created with XmDO_NOTHING as its delete response, so closing the window from its
  // frame does no more than call ISQ_but_done_CB, the same path as the \"Done\" button.
  Atom del = XmInternAtom(dc->display, const_cast<char *>("WM_DELETE_WINDOW"), False);
  XmAddWMProtocolCallback(seq->shell, del, ISQ_but_done_CB, seq);
  seq->close_connected = 1;
  // Must be the first destroy callback on the shell: ISQ_delete_viewer relies on it running before
  // the delete_viewer_CB it may add later.
  XtAddCallback(seq->shell, XmNdestroyCallback, free_records_CB, seq);

  // Form and image area.
  seq->form = XtVaCreateWidget("imseq", xmFormWidgetClass, seq->shell, XmNwidth, fw, XmNheight, fh, XmNborderWidth, 0,
                               XmNfractionBase, 1000, XmNhorizontalSpacing, 0, XmNverticalSpacing, 0, XmNtraversalOn,
                               False, nullptr);
  KDX_register_help(seq->form, form_help);
  // The form is still unmanaged at this point, which lets all its children be created and attached
  // before the layout is worked out. This slider shares the top edge with the image area and is
  // unmanaged again at the end.
  seq->mix_slider = XtVaCreateManagedWidget(
      "imseq", xmScaleWidgetClass, seq->form, XmNorientation, XmHORIZONTAL, XmNminimum, 0, XmNmaximum, 100, XmNvalue,
      50, XmNshowValue, True, XmNscaleHeight, 10, XmNborderWidth, 0, XmNhighlightThickness, 0, XmNshadowThickness, 0,
      XmNtraversalOn, True, XmNtopAttachment, XmATTACH_FORM, XmNleftAttachment, XmATTACH_FORM, XmNrightAttachment,
      XmATTACH_FORM, nullptr);
  // Connected to both callbacks so that the mix follows the slider during a drag as well as at its
  // release.
  XtAddCallback(seq->mix_slider, XmNvalueChangedCallback, ISQ_mix_scale_CB, seq);
  XtAddCallback(seq->mix_slider, XmNdragCallback, ISQ_mix_scale_CB, seq);
  // Position 800 of the form's 1000 gives the image 80 percent of the width and height; the rest
  // is for the controls.
  seq->image_area = XtVaCreateManagedWidget("imseq", xmDrawingAreaWidgetClass, seq->form, XmNtopAttachment,
                                            XmATTACH_FORM, XmNleftAttachment, XmATTACH_FORM, XmNrightAttachment,
                                            XmATTACH_POSITION, XmNrightPosition, 800, XmNbottomAttachment,
                                            XmATTACH_POSITION, XmNbottomPosition, 800, XmNtraversalOn, False, nullptr);
  // Button1MotionMask reports motion only while Button 1 is held. The colour bar registers the
  // same handler with the same seq, so ISQ_drawing_EV must look at the widget to know which one an
  // event is for.
  XtAddEventHandler(
      seq->image_area,
      KeyPressMask | ButtonPressMask | ButtonReleaseMask | Button1MotionMask | ExposureMask | StructureNotifyMask,
      False, ISQ_drawing_EV, seq);
  KDX_register_help(seq->image_area, seq->image_help);

  // Bottom row.
  struct bottom {
    const char *label;
    XtCallbackProc cb;
    const char *hint, *help;
    // Address of the record's field for this button, filled by the loop below.
    Widget *out;
  } row[] = {
      {"Disp", ISQ_but_disp_CB, "Extra image controls",
       "Pops up a window with options\nto control the image display\nand how the Save button works", &seq->disp_button},
      {"Save:bkg", ISQ_but_save_CB, "Save images controls", save_help, &seq->save_button},
      {"Mont", ISQ_montage_CB, "Image montage controls",
       "Will popup a control box to let you\ndisplay a montage of images, instead\nof just one image at a "
       "time.\n\nWARNING: this can be quite slow!",
       &seq->mont_button},
      {"Done", ISQ_but_done_CB, "Close window", "Closes this\nviewing window", &seq->done_button},
  };
  // Chains the buttons: the first is attached to the form's left edge, the others to the button
  // before them, so the table's order is the order from left to right.
  Widget prev = nullptr;
  for (const bottom &b : row) {
    Widget w = push(seq->form, "imseq", b.label, b.cb, seq);
    XtVaSetValues(w, XmNbottomAttachment, XmATTACH_FORM, XmNmarginWidth, 1, XmNmarginHeight, 0, XmNmarginBottom, 0,
                  XmNmarginTop, 0, XmNmarginLeft, 0, XmNmarginRight, 0, nullptr);
    if (prev == nullptr)
      XtVaSetValues(w, XmNleftAttachment, XmATTACH_FORM, nullptr);
    else
      XtVaSetValues(w, XmNleftAttachment, XmATTACH_WIDGET, XmNleftWidget, prev, nullptr);
    KDX_register_hint(w, b.hint);
    KDX_register_help(w, b.help);
    ISQ_add_onoff(seq, w);
    *b.out = w;
    prev = w;
  }
  // The \"Save:bkg\" in the table is just a first text. This call needs both the button and the
  // options to be set.
  ISQ_relabel_save(seq);
  KDX_set_widget_bg(seq->done_button, KDX_hotcolor(seq->done_button), 0);
  // The format chooser is connected only if the table has formats to offer.
  if (ISQ_save_filters()->count > 0)
    XtAddEventHandler(seq->save_button, ButtonPressMask, False, ISQ_save_button_EV, seq);
  XtAddEventHandler(seq->disp_button, ButtonPressMask, False, ISQ_disp_button_EV, seq);
  ISQ_record_button(seq);

  // Right column.
  struct side {
    const char *label;
    XtCallbackProc cb;
    const char *help, *hint;
    Widget *out;
  } sides[] = {
      {"Colr", ISQ_but_color_CB, "Switches the colormap\nbetween False Color\nand Grayscale",
       "Switch between color and gray", &seq->colr_button},
      {"Swap", ISQ_but_cswap_CB, "Swaps the colormap\nend for end", "Invert color/gray levels", &seq->swap_button},
      {"Norm", ISQ_but_cnorm_CB, "Restores the colormap\nto its `normal' state", "Return color/gray scale to normal",
       &seq->norm_button},
  };
  // Starts a new chain, this time downwards from the top right corner of the form.
  prev = nullptr;
  for (const side &s : sides) {
    Widget w = push(seq->form, "imseq", s.label, s.cb, seq);
    XtVaSetValues(w, XmNrightAttachment, XmATTACH_FORM, nullptr);
    if (prev == nullptr)
      XtVaSetValues(w, XmNtopAttachment, XmATTACH_FORM, nullptr);
    else
      XtVaSetValues(w, XmNtopAttachment, XmATTACH_WIDGET, XmNtopWidget, prev, nullptr);
    KDX_register_help(w, s.help);
    KDX_register_hint(w, s.hint);
    ISQ_add_onoff(seq, w);
    *s.out = w;
    prev = w;
  }
  // Each field hangs from the row_column of the one before, so these calls must keep their order.
  // The \"i\" field alone keeps the default repeat delay.
  seq->arrow_c = palette_field(seq, "c", "Change contrast\nin colormap", "Contrast", prev, true);
  seq->arrow_b =
      palette_field(seq, "b", "Change brightness\nin colormap", "Brightness", seq->arrow_c->row_column, true);
  seq->arrow_r = palette_field(seq, "r", "Rotate\ncolormap", "Rotate", seq->arrow_b->row_column, true);
  seq->arrow_g = palette_field(seq, "g", "Alter\ndisplay\ngamma", "Gamma", seq->arrow_r->row_column, true);
  seq->arrow_i =
      palette_field(seq, "i", "Alter\nimage\nfraction\nin window", "Image fraction", seq->arrow_g->row_column, false);
  prev = seq->arrow_i->row_column;
  // The opacity field exists only on a TrueColor display; elsewhere opacity_field stays null.
  // Moving prev on lets the zoom separator attach to whichever field came last.
  if (dc->visual_class == KDX_TRUE_COLOR) {
    seq->opacity_separator = right_separator(seq, prev, 7);
    // Runs from 1 to 9 and starts at 9, the fully opaque setting that matches the overlay_opacity
    // of 1.0 in the record.
    seq->opacity_field =
        new_KDX_arrowval(seq->form, "9", 0, 1, 9, 9, AVTEXT_NONE, 0, ISQ_opacity_arrow_CB, seq, nullptr, nullptr);
    XtVaSetValues(seq->opacity_field->row_column, XmNrightAttachment, XmATTACH_FORM, XmNtopAttachment, XmATTACH_WIDGET,
                  XmNtopWidget, seq->opacity_separator, nullptr);
    const char *help = "Controls the opacity\nof the color overlay:\n  1 = barely visible  \n  9 = totally opaque";
    KDX_reghelp_children(seq->opacity_field->row_column, help);
    KDX_reghint_children(seq->opacity_field->row_column, "Color overlay opacity");
    ISQ_add_onoff(seq, seq->opacity_field->row_column);
    prev = seq->opacity_field->row_column;
  }
  seq->zoom_separator = right_separator(seq, prev, -1);
  // Runs from 1 to 4 and starts at 1, in step with the record's zoom_level.
  seq->zoom_field = new_KDX_arrowval(seq->form, "z", 0, 1, 4, 1, AVTEXT_NONE, 0, ISQ_zoom_av_CB, seq, nullptr, nullptr);
  XtVaSetValues(seq->zoom_field->row_column, XmNrightAttachment, XmATTACH_FORM, XmNtopAttachment, XmATTACH_WIDGET,
                XmNtopWidget, seq->zoom_separator, nullptr);
  KDX_reghint_children(seq->zoom_field->row_column, "Image zoom factor");
  KDX_reghelp_children(seq->zoom_field->row_column, zoom_help);
  // The zoom is already at its lowest value, so the down arrow starts disabled, as does the pan
  // button below. Whatever raises the zoom has to enable both.
  XtSetSensitive(seq->zoom_field->arrow_dec, False);
  ISQ_add_onoff(seq, seq->zoom_field->row_column);
  seq->pan_button = push(seq->form, "imseq", "pan", ISQ_zoom_pb_CB, seq);
  XtVaSetValues(seq->pan_button, XmNrightAttachment, XmATTACH_FORM, XmNtopAttachment, XmATTACH_WIDGET, XmNtopWidget,
                seq->zoom_field->row_column, nullptr);
  KDX_register_hint(seq->pan_button, "Pan zoomed image");
  KDX_register_help(seq->pan_button, pan_help);
  XtSetSensitive(seq->pan_button, False);
  ISQ_add_onoff(seq, seq->pan_button);
  seq->crop_button = push(seq->form, "imseq", "crop", ISQ_crop_pb_CB, seq);
  XtVaSetValues(seq->crop_button, XmNrightAttachment, XmATTACH_FORM, XmNtopAttachment, XmATTACH_WIDGET, XmNtopWidget,
                seq->pan_button, nullptr);
  KDX_register_hint(seq->crop_button, "Crop image");
  KDX_register_help(seq->crop_button, crop_help);
  // The activate callback does not report Button 3, so the exact-size entry needs a separate press
  // handler.
  XtAddEventHandler(seq->crop_button, ButtonPressMask, False, ISQ_crop_button_EV, seq);
  ISQ_add_onoff(seq, seq->crop_button);
  Widget sep = right_separator(seq, seq->crop_button, -1);
  XmString axes = xstr(seq->axes_text);
  seq->axes_label =
      XtVaCreateManagedWidget("font7", xmLabelWidgetClass, seq->form, XmNlabelString, axes, XmNrightAttachment,
                              XmATTACH_FORM, XmNtopAttachment, XmATTACH_WIDGET, XmNtopWidget, sep, nullptr);
  XmStringFree(axes);
  KDX_set_widget_bg(seq->axes_label, "black", 0);
  KDX_set_widget_fg(seq->axes_label, "#ffddbb");
  KDX_register_hint(seq->axes_label, "Dataset axes: Card=parallel to LR-AP-IS; Obliq=not parallel");
  KDX_register_help(seq->axes_label, axes_help);
  ISQ_add_onoff(seq, seq->axes_label);
  static const char *pen_labels[] = {"pen"};
  seq->pen_box = new_KDX_bbox(seq->form, 1, pen_labels, KDX_BBOX_CHECK, 0, ISQ_pen_bbox_CB, seq);
  // The box keeps its place under the axes label but starts unmanaged, so it is hidden until
  // something manages it.
  if (seq->pen_box != nullptr) {
    XtVaSetValues(seq->pen_box->top, XmNrightAttachment, XmATTACH_FORM, XmNtopAttachment, XmATTACH_WIDGET, XmNtopWidget,
                  seq->axes_label, nullptr);
    KDX_register_help(seq->pen_box->buttons[0],
                      "In ROI drawing mode, toggles\nthe cursor to a pen shape,\nand turn on drawing with\nmouse "
                      "Button-1.");
    KDX_register_hint(seq->pen_box->buttons[0], "Toggle pen drawing");
    XtUnmanageChild(seq->pen_box->top);
    ISQ_add_onoff(seq, seq->pen_box->top);
  }
  seq->arrowpad = new_KDX_arrowpad(seq->form, ISQ_arrowpad_CB, seq);
  // The pad is managed and attached but not mapped, so it has its place in the layout while
  // staying invisible.
  XtVaSetValues(seq->arrowpad->form, XmNbottomAttachment, XmATTACH_FORM, XmNrightAttachment, XmATTACH_FORM,
                XmNmappedWhenManaged, False, nullptr);
  ISQ_add_onoff(seq, seq->arrowpad->form);

  // Slider, colour bar, information label.
  const int count = status->image_count;
  // A Motif scale needs a maximum above its minimum, so a single image still gets 0 to 1; 124
  // images give 0 to 123. The slider starts at current_index, which was set with the record.
  seq->image_slider = XtVaCreateManagedWidget(
      "imseq", xmScaleWidgetClass, seq->form, XmNorientation, XmHORIZONTAL, XmNminimum, 0, XmNmaximum,
      std::max(count - 1, 1), XmNvalue, seq->current_index, XmNshowValue, True, XmNtopAttachment, XmATTACH_WIDGET,
      XmNtopWidget, seq->image_area, XmNleftAttachment, XmATTACH_FORM, XmNrightAttachment, XmATTACH_POSITION,
      XmNrightPosition, 800, XmNtraversalOn, False, nullptr);
  // No drag callback is added, so the image changes when the slider is released and not at every
  // step of a drag.
  XtAddCallback(seq->image_slider, XmNvalueChangedCallback, ISQ_scale_CB, seq);
  KDX_register_help(seq->image_slider, "Moves between images:\nDrag bar, or click in trough");
  ISQ_add_onoff(seq, seq->image_slider);
  // Sits 4 units to the right of the image area and ends at the same position, 800, so the two
  // have equal heights.
  seq->colour_bar = XtVaCreateManagedWidget("imseq", xmDrawingAreaWidgetClass, seq->form, XmNwidth, 16,
                                            XmNtopAttachment, XmATTACH_FORM, XmNleftAttachment, XmATTACH_WIDGET,
                                            XmNleftWidget, seq->image_area, XmNleftOffset, 4, XmNbottomAttachment,
                                            XmATTACH_POSITION, XmNbottomPosition, 800, XmNtraversalOn, False, nullptr);
  XtAddEventHandler(seq->colour_bar, ButtonPressMask | ExposureMask | StructureNotifyMask, False, ISQ_drawing_EV, seq);
  KDX_register_help(seq->colour_bar,
                    "Use Button 3 to popup\na display control menu\n\nUse Button 1 to enforce\nimage aspect ratio");
  ISQ_add_onoff(seq, seq->colour_bar);
  // Has to follow the creation of colour_bar, which is the menu's parent.
  build_bar_menu(seq);
  XmString empty = xstr(" ");
  seq->info_label = XtVaCreateManagedWidget("font7", xmLabelWidgetClass, seq->form, XmNlabelString, empty,
                                            XmNtopAttachment, XmATTACH_WIDGET, XmNtopWidget, seq->image_slider,
                                            XmNleftAttachment, XmATTACH_FORM, XmNrightAttachment, XmATTACH_POSITION,
                                            XmNrightPosition, 800, XmNalignment, XmALIGNMENT_END, nullptr);
  XmStringFree(empty);
  if (const char *bg = my_getenv("ORNU_LABEL_BG")) KDX_set_widget_bg(seq->info_label, bg, 0);
  if (const char *fg = my_getenv("ORNU_LABEL_FG")) KDX_set_widget_fg(seq->info_label, fg);
  ISQ_add_onoff(seq, seq->info_label);

  // Remaining state.
  XtManageChild(seq->form);
  // Set once the widgets are all in place and before the drive calls below, which act on a
  // complete viewer.
  seq->live_state = 1;
  // Only an index above 0 is taken over; otherwise zero_colour keeps its initial 0.
  if (const char *z = my_getenv("ORNU_IMAGE_ZEROCOLOR")) {
    const int k = DC_overlay_index_for_text(dc, z);
    if (k > 0) seq->zero_colour = k;
  }
  // The pointer is null when the variable is unset, so the handling of ISQ_DRIVE_SAVE_FORMAT has
  // to accept null.
  drive_KDX_imseq(seq, ISQ_DRIVE_SAVE_FORMAT, const_cast<char *>(my_getenv("ORNU_DEFAULT_IMSAVE")));
  // The cast drops any fraction, and levels outside 1 to 9 are ignored: 12 leaves the overlay at
  // its starting opacity.
  if (my_getenv("ORNU_DEFAULT_OPACITY") != nullptr) {
    const int level = static_cast<int>(ORNU_numenv("ORNU_DEFAULT_OPACITY"));
    if (level >= 1 && level <= 9) ISQ_drive_int(seq, ISQ_DRIVE_SET_OPACITY, level);
  }
  g_wheel_mask = ISQ_parse_wheel_mask(my_getenv("ORNU_IMAGE_SCROLLWHEEL_TMASK"), &g_wheel_debug);
  // Hides the mix slider, which would otherwise take space at the top of the image. It stays a
  // child of the form and can be shown by managing it again.
  XtUnmanageChild(seq->mix_slider);
  return seq;
}
