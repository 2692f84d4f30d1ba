// The control entry of the image-sequence viewer: the drive codes.
#include <X11/Shell.h>
#include <Xm/MwmUtil.h>
#include <Xm/Xm.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "runtime/environ.h"
#include "widgets/context_help.h"
#include "widgets/imseq/display_options.h"
#include "widgets/imseq/geometry.h"
#include "widgets/imseq/image_saver.h"
#include "widgets/imseq/imseq.h"
#include "widgets/imseq/keyboard.h"
#include "widgets/imseq/montage.h"
#include "widgets/imseq/palette_adjust.h"
#include "widgets/imseq/pointer.h"
#include "widgets/imseq/recorder.h"
#include "widgets/imseq/save_button_label.h"
#include "widgets/imseq/save_filters.h"
#include "widgets/imseq/show.h"
#include "widgets/widget_helpers.h"
#include "widgets/x_images.h"

namespace {

// Undoes the packing done by ISQ_drive_int, where the number is the pointer value itself and
// nothing is dereferenced. Going through 32 bits keeps the sign: -1 travels as an all-ones pointer
// and comes back as -1, which the handlers that take a negative value as "toggle" depend on. A
// null argument reads as 0.
int as_int(void *arg) { return static_cast<int>(static_cast<int32_t>(reinterpret_cast<intptr_t>(arg))); }

// Null becomes an empty string, and text longer than the field is cut so that the terminator still
// fits. Handlers can therefore pass a missing argument straight through to clear a field.
void copy_text(char *dst, size_t size, const char *src) {
  if (src == nullptr) src = "";
  std::snprintf(dst, size, "%s", src);
}

// In the Motif window manager hints, MWM_DECOR_ALL combined with another bit means all decorations
// except that one, so this asks for a full frame without the maximize button. It is applied again
// after each title change made here.
void redecorate(KDX_imseq *seq) {
  if (!ORNU_noenv("ORNU_X11_REDECORATE"))
    XtVaSetValues(seq->shell, XmNmwmDecorations, MWM_DECOR_ALL | MWM_DECOR_MAXIMIZE, nullptr);
}

// Moves the edge shared by the image and its controls. v is in thousandths of the form, so 800
// leaves the last fifth for controls. The slider and info label follow the image's right edge and
// the colour bar its bottom edge, so all four must move together.
void set_positions(KDX_imseq *seq, int v) {
  XtVaSetValues(seq->image_area, XmNrightPosition, v, XmNbottomPosition, v, nullptr);
  XtVaSetValues(seq->image_slider, XmNrightPosition, v, nullptr);
  XtVaSetValues(seq->colour_bar, XmNbottomPosition, v, nullptr);
  XtVaSetValues(seq->info_label, XmNrightPosition, v, nullptr);
}

// The clipped range mode follows the clip level; the panel's toggle for it is
// touched only when asked (not while the viewer is not yet in service).
void range_mode_step(KDX_imseq *seq, bool panel_sensitivity) {
  // A clip level of zero or below counts as no clip level, which makes the clipped range mode
  // unavailable.
  const bool c = seq->clip_level > 0;
  // The toggle exists only while the display options panel is the open dialog, hence the chain of
  // checks. It is redrawn only when its sensitivity really changes.
  if (panel_sensitivity && seq->dialog != nullptr && seq->dialog_kind == 0 && seq->panel_range_box != nullptr &&
      seq->panel_range_box->button_count > 2) {
    Widget t = seq->panel_range_box->buttons[2];
    if ((XtIsSensitive(t) != 0) != c) {
      XtSetSensitive(t, c);
      KDX_expose_widget(t);
    }
  }
  // Range mode 4 needs a clip level, so losing the level falls back to mode 2. The option and the
  // panel's box are changed together, otherwise a later read of the panel would bring the old mode
  // back.
  if (seq->options.scaling_range == 4 && !c) {
    seq->options.scaling_range = 2;
    if (seq->dialog != nullptr && seq->panel_range_box != nullptr) KDX_set_bbox(seq->panel_range_box, 2);
  } else if (c && seq->clip_mode_remembered) {
    // With a usable level and clip_mode_remembered set, mode 4 is selected again, whatever range
    // mode was in force before.
    seq->options.scaling_range = 4;
    if (seq->dialog != nullptr && seq->panel_range_box != nullptr) KDX_set_bbox(seq->panel_range_box, 4);
  }
}

// Shows or hides the controls around the image while the image area keeps its size; the shell
// grows or shrinks instead. want is 0 to hide, 1 to show, and 2 or more to switch to the other
// state. Asking for the present state succeeds without touching any widget.
Boolean set_controls(KDX_imseq *seq, int want) {
  const int state = want >= 2 ? !seq->onoff_state : (want != 0);
  if (state == seq->onoff_state) return True;
  // The image area is measured before anything is managed or moved, because both shell sizes below
  // are worked out from its old size.
  int w = 0, h = 0;
  KDX_widget_geom(seq->image_area, &w, &h, nullptr, nullptr);
  if (state) {
    KDX_manage_widgets(seq->onoff_widgets, seq->onoff_count);
    set_positions(seq, static_cast<int>(seq->image_share * 1000 + 0.49));
    XtVaSetValues(seq->image_area, XmNrightPosition, static_cast<int>(seq->image_share * 1000 + 0.49), nullptr);
    // The shell is enlarged so that the image's share of it equals the old image size. With
    // image_share 0.8 and an image 400 wide, the edge goes to position 800 and the shell becomes
    // 500 wide.
    XtVaSetValues(seq->shell, XmNwidth, static_cast<Dimension>(w / seq->image_share + 0.49), XmNheight,
                  static_cast<Dimension>(h / seq->image_share + 0.49), nullptr);
    // Managing the whole on/off list can bring up the pen box too, so it is hidden again unless
    // drawing is enabled.
    if (!seq->draw_enabled && seq->pen_box != nullptr) XtUnmanageChild(seq->pen_box->top);
  } else {
    KDX_unmanage_widgets(seq->onoff_widgets, seq->onoff_count);
    // With the controls gone the image fills the form, and the shell takes exactly the image's
    // former size.
    XtVaSetValues(seq->image_area, XmNrightPosition, 1000, XmNbottomPosition, 1000, nullptr);
    XtVaSetValues(seq->shell, XmNwidth, static_cast<Dimension>(w), XmNheight, static_cast<Dimension>(h), nullptr);
  }
  seq->onoff_state = state;
  return True;
}

// Tells the caller the montage layout: images before the centre one, images after it, and the
// stored spacing. A layout of 4 columns by 2 rows has its centre at 2 + 4 * 1 = 6, leaving 8 - 1 -
// 6 = 1 after it. The array lives on this stack frame, so the receiver may use it only during the
// call.
void montage_notice(KDX_imseq *seq) {
  const int cols = seq->montage[0], rows = seq->montage[1];
  int extra[3];
  extra[0] = cols / 2 + cols * (rows / 2);
  extra[1] = cols * rows - 1 - extra[0];
  extra[2] = seq->montage[2];
  KDX_imseq_notice note{};
  note.code = ISQ_NOTE_MONTAGE;
  note.extra = extra;
  ISQ_send_notice(seq, &note);
}

// Both the status record and its notify function are needed before a notice can go out. The
// drawing codes and the montage resend refuse to work without them.
bool has_notify(const KDX_imseq *seq) { return seq->status != nullptr && seq->status->notify != nullptr; }

// The save codes return the save's own result: True whatever happened
// would report a save that failed as a success to the driving program.
Boolean save_with(KDX_imseq *seq, const char *name, const ISQ_save_filter &f, const char *suffix) {
  return ISQ_save_image(seq, name, &f, suffix) ? True : False;
}

// Turns an ordinary viewer into the image recorder: cropping goes off, most controls are removed,
// "Save" writes in the background and "Disp" becomes "Kill". No handler here turns a recorder
// back, and drive_make_recorder lets this run once per viewer.
void make_recorder(KDX_imseq *seq) {
  seq->is_recorder = 1;
  seq->crop_allowed = 0;
  seq->crop_active = 0;
  KDX_DC *dc = seq->context;
  // One background tile is shared by all recorders and kept for the life of the program. Its two
  // colours come from the overlay table, so without that table no tile is made, and a later
  // recorder may still create it.
  static Pixmap tile = 0;
  if (tile == 0 && dc->overlays != nullptr) {
    // 64 x 32, one bit per pixel: a line along the top and left edges and the word.
    static unsigned char bits[8 * 32];
    // Eight bytes make one row of 64 pixels. Filling the first row and setting the lowest bit of
    // each row draws only two edges, but the repeated tile turns them into a grid.
    std::memset(bits, 0, sizeof bits);
    for (int x = 0; x < 8; ++x) bits[x] = 0xff;
    for (int y = 0; y < 32; ++y) bits[8 * y] |= 1;
    static const char *word[5] = {"xxx  xxx  xx  xx  xxx  xx ", "x x  x   x   x  x x x  x x",
                                  "xx   xx  x   x  x xx   x x", "x x  x   x   x  x x x  x x",
                                  "x x  xxx  xx  xx  x x  xx "};
    for (int r = 0; r < 5; ++r)
      for (int c = 0; word[r][c] != '\0'; ++c)
        if (word[r][c] == 'x') {
          // Each mark becomes a 2 by 2 block with the word's corner at (6, 12). The lowest bit of
          // a byte is its leftmost pixel in X bitmap data: column 25 gives x = 56, which is byte
          // 7, bits 0 and 1. The word ends at x = 57 and y = 21, inside the 64 by 32 tile.
          const int x = 6 + 2 * c, y = 12 + 2 * r;
          for (int dy = 0; dy < 2; ++dy)
            for (int dx = 0; dx < 2; ++dx) bits[8 * (y + dy) + (x + dx) / 8] |= 1 << ((x + dx) % 8);
        }
    tile = XCreatePixmapFromBitmapData(dc->display, RootWindowOfScreen(dc->screen), reinterpret_cast<char *>(bits), 64,
                                       32, dc->overlays->brightest_pixel, dc->overlays->darkest_pixel,
                                       DefaultDepthOfScreen(dc->screen));
  }
  // X demands that a background pixmap has the depth of its window. The tile is made at the
  // screen's default depth, so a viewer of another depth goes without it.
  if (tile != 0 && dc->depth == DefaultDepthOfScreen(dc->screen))
    XtVaSetValues(seq->form, XmNbackgroundPixmap, tile, nullptr);
  // The grouped controls are taken by their container widget, and those that may not have been
  // built are tested first so that no null record is followed.
  Widget gone[] = {seq->mont_button,
                   seq->record_row,
                   seq->colr_button,
                   seq->swap_button,
                   seq->norm_button,
                   seq->arrow_c ? seq->arrow_c->row_column : nullptr,
                   seq->arrow_b ? seq->arrow_b->row_column : nullptr,
                   seq->arrow_r ? seq->arrow_r->row_column : nullptr,
                   seq->arrow_g ? seq->arrow_g->row_column : nullptr,
                   seq->opacity_separator,
                   seq->opacity_field ? seq->opacity_field->row_column : nullptr,
                   seq->zoom_separator,
                   seq->zoom_field ? seq->zoom_field->row_column : nullptr,
                   seq->pan_button,
                   seq->crop_button,
                   seq->pen_box ? seq->pen_box->top : nullptr,
                   seq->arrowpad ? seq->arrowpad->form : nullptr,
                   seq->colour_bar,
                   seq->info_label,
                   seq->axes_label};
  for (Widget w : gone) ISQ_remove_onoff(seq, w);
  KDX_imseq_options &o = seq->options;
  o.save_movie = o.save_colour = o.save_single = o.save_gif_anim = 0;
  // The format starts as none chosen. The drive call below replaces -1 only if the environment
  // variable names a known filter; an unset or unknown name leaves it.
  o.save_format = -1;
  KDX_set_widget_label(seq->save_button, "Save:bkg");
  // Goes back through the public drive entry, so the name gets the same lookup and relabelling as
  // a caller's request.
  drive_KDX_imseq(seq, ISQ_DRIVE_SAVE_FORMAT, const_cast<char *>(my_getenv("ORNU_DEFAULT_IMSAVE")));
  // The old help texts describe what the buttons did before, so they are dropped before new ones
  // are registered.
  KDX_unregister_help(seq->disp_button);
  KDX_unregister_help(seq->save_button);
  if (ISQ_save_filters()->count > 0) {
    KDX_register_help(seq->save_button,
                      "Save controls:\n Press with Button 1 (left) to save images\n Press with Button 3 (right) to "
                      "change the\n   format of the saved images");
    KDX_register_hint(seq->save_button, "Button 3 => change save format");
  } else {
    KDX_register_help(seq->save_button,
                      "Save controls:\n Press with Button 1 (left) to\n in the PNM format save images");
    KDX_register_hint(seq->save_button, "Save images as PNM");
  }
  // Xt removes a callback only when both the function and the client data match the registration,
  // so seq must be the same pointer here. Leaving the old callback in place would make "Kill" open
  // the options panel as well.
  XtRemoveCallback(seq->disp_button, XmNactivateCallback, ISQ_but_disp_CB, seq);
  XtAddCallback(seq->disp_button, XmNactivateCallback, ISQ_record_kill_CB, seq);
  KDX_set_widget_label(seq->disp_button, "Kill");
  KDX_register_help(seq->disp_button,
                    "Erase the current image in the recorded sequence.\nIf not later overwritten, this image will "
                    "NOT\nbe saved when you use Save:bkg to write the image\nsequence to disk.\n");
  KDX_register_hint(seq->disp_button, "Erase current image");
  XtVaSetValues(seq->done_button, XmNleftAttachment, XmATTACH_WIDGET, XmNleftWidget, seq->save_button, nullptr);
  XtVaSetValues(seq->shell, XmNtitle, "Image Recorder", nullptr);
  redecorate(seq);
}

}  // namespace

// The ranges are written out by number, apart from the handler table that drive_KDX_imseq
// searches. A new drive code has to be added in both places.
bool ISQ_drive_code_legal(int c) {
  return (c >= 101 && c <= 122 && c != 103) || (c >= 130 && c <= 134) || (c >= 201 && c <= 205) || c == 211 ||
         (c >= 501 && c <= 505) || c == 521 || c == 522 || (c >= 533 && c <= 535) || (c >= 602 && c <= 616) ||
         c == 666 || (c >= 701 && c <= 711);
}

// The filtered save reads its argument as an ISQ_filtered_save record holding a filter pointer,
// which a line of text cannot supply.
bool ISQ_drive_code_from_text_ok(int code) { return ISQ_drive_code_legal(code) && code != ISQ_DRIVE_SAVE_FILTERED; }

// Packs the number into the pointer argument, from which as_int recovers it. A value of 0 arrives
// as a null pointer, so handlers that test only for null see it as "off" or "no argument".
Boolean ISQ_drive_int(KDX_imseq *seq, int code, int value) {
  return drive_KDX_imseq(seq, code, reinterpret_cast<void *>(static_cast<intptr_t>(value)));
}

// One handler per drive code.  Each gets the code it was called with (some
// serve several), the argument, the argument read as text, and the save
// filters in force.
namespace {

typedef Boolean (*DriveHandler)(KDX_imseq *seq, int code, void *arg, const char *text, const ISQ_save_table *table);

// The text is copied into the viewer first and registered from there, so the help does not refer
// to the caller's string. An empty text is refused and leaves the old help in place.
Boolean drive_image_help(KDX_imseq *seq, int code, void *arg, const char *text, const ISQ_save_table *table) {
  if (text == nullptr || text[0] == '\0') return False;
  copy_text(seq->image_help, sizeof seq->image_help, text);
  KDX_unregister_help(seq->image_area);
  KDX_register_help(seq->image_area, seq->image_help);
  return True;
}

// Replaces the whole options record and brings the widgets into line with it. A null argument
// keeps the present options and just does the refresh.
Boolean drive_set_options(KDX_imseq *seq, int code, void *arg, const char *text, const ISQ_save_table *table) {
  const int keep = seq->options.save_format;
  if (arg != nullptr) seq->options = *static_cast<KDX_imseq_options *>(arg);
  // When save filters exist, the user's chosen format outlives the copy; an options record from
  // the caller cannot change it. drive_save_format is the way to do that.
  if (table->count > 0) seq->options.save_format = keep;
  // The copy has just overwritten the owner field with whatever the caller's record held, so it is
  // pointed back at this viewer.
  seq->options.owner = seq;
  ISQ_relabel_save(seq);
  if (seq->opacity_field != nullptr) {
    const bool on = seq->options.hide_overlay == 0;
    KDX_arrowval *av = seq->opacity_field;
    // The old sensitivity is read before the loop changes it, so that the field is redrawn only on
    // a real change.
    const bool changed = (XtIsSensitive(av->row_column) != 0) != on;
    for (Widget w : {av->row_column, av->label, av->arrow_dec, av->arrow_inc, av->text})
      if (w != nullptr) XtSetSensitive(w, on);
    if (changed) KDX_expose_widget(av->row_column);
  }
  if (seq->live_state >= 2) ISQ_redisplay(seq, -1, ISQ_DRIVE_REDISPLAY);
  return True;
}

Boolean drive_cursor(KDX_imseq *seq, int code, void *arg, const char *text, const ISQ_save_table *table) {
  KDX_alter_widget_cursor(seq->image_area, as_int(arg), "yellow", "blue");
  return True;
}

// The animation timer is stopped first, so that it cannot fire for a window that is going away.
// live_state 1 marks a viewer that exists but is off screen, which drive_realize can bring back.
Boolean drive_unrealize(KDX_imseq *seq, int code, void *arg, const char *text, const ISQ_save_table *table) {
  ISQ_timer_stop(seq);
  if (seq->live_state >= 2) {
    XtUnrealizeWidget(seq->shell);
    XVQ_sleep(1);
  }
  seq->live_state = 1;
  return True;
}

// Puts the viewer on screen and into service. On a viewer already in service nothing is realized
// again; only the range mode is brought into line with the clip level.
Boolean drive_realize(KDX_imseq *seq, int code, void *arg, const char *text, const ISQ_save_table *table) {
  const bool was_in_service = seq->live_state >= 2;
  if (seq->live_state == 1) {
    XtRealizeWidget(seq->shell);
    XVQ_sleep(1);
    XSync(seq->context->display, False);
    XSync(seq->context->display, False);
    XVQ_sleep(3);
    // Cursors belong to X windows, which exist only once the shell is realized. This is why they
    // are set here, with a window check for each part.
    KDX_alter_widget_cursor(seq->shell, -KDX_CURSOR_TOP_LEFT_ARROW, "#ffb700", "blue");
    for (Widget w : {seq->image_area, seq->colour_bar, seq->save_button, seq->crop_button})
      if (w != nullptr && XtWindow(w) != 0) KDX_alter_widget_cursor(w, -68, "yellow", "blue");
    XmUpdateDisplay(seq->shell);
  }
  // Uses the state from before this call, so the step is left out when the viewer is first brought
  // up.
  if (was_in_service) range_mode_step(seq, true);
  seq->live_state = 2;
  return True;
}

// Serves the codes for redisplay, new overlay, new image and show index, passing the code on so
// that ISQ_redisplay can tell them apart. While redraws are frozen the request is dropped, not
// queued, and still reports True.
Boolean drive_redisplay(KDX_imseq *seq, int code, void *arg, const char *text, const ISQ_save_table *table) {
  if (!seq->redraw_frozen) ISQ_redisplay(seq, as_int(arg), code);
  return True;
}

// Mapping is switched instead of managing, so the pad keeps its place in the form's layout while
// invisible.
Boolean drive_arrowpad_on(KDX_imseq *seq, int code, void *arg, const char *text, const ISQ_save_table *table) {
  XtVaSetValues(seq->arrowpad->form, XmNmappedWhenManaged, True, nullptr);
  if (text != nullptr && text[0] != '\0') KDX_reghelp_children(seq->arrowpad->form, text);
  return True;
}

// The timer must not step through the old series while it is being replaced. The result is that of
// ISQ_setup_new.
Boolean drive_new_sequence(KDX_imseq *seq, int code, void *arg, const char *text, const ISQ_save_table *table) {
  ISQ_timer_stop(seq);
  return ISQ_setup_new(seq, arg);
}

Boolean drive_arrowpad_off(KDX_imseq *seq, int code, void *arg, const char *text, const ISQ_save_table *table) {
  XtVaSetValues(seq->arrowpad->form, XmNmappedWhenManaged, False, nullptr);
  return True;
}

Boolean drive_title(KDX_imseq *seq, int code, void *arg, const char *text, const ISQ_save_table *table) {
  XtVaSetValues(seq->shell, XmNtitle, (text != nullptr && text[0] != '\0') ? text : "ORNU", nullptr);
  redecorate(seq);
  return True;
}

Boolean drive_reset_stats(KDX_imseq *seq, int code, void *arg, const char *text, const ISQ_save_table *table) {
  // The scope is set before the panel is loaded from the options, so an open panel shows the new
  // value.
  seq->options.scaling_scope = 1;
  ISQ_disp_options(seq, 0);
  if (seq->image_stats != nullptr)
    for (int i = 0; i < seq->status->image_count; ++i)
      seq->image_stats[i].computed = seq->image_stats[i].histogram_computed = 0;
  std::memset(seq->global_stats.entries, 0, sizeof seq->global_stats.entries);
  std::fill(std::begin(seq->shown.group_histogram), std::end(seq->shown.group_histogram), 0);
  // With fewer than two images in the series the global statistics count as already computed.
  // Otherwise they are cleared, like those of each image, and have to be gathered again.
  seq->global_stats.computed = seq->global_stats.histogram_computed = seq->status->series_count < 2;
  seq->global_stats.sum = 0;
  return False;
}

Boolean drive_controls(KDX_imseq *seq, int code, void *arg, const char *text, const ISQ_save_table *table) {
  return set_controls(seq, as_int(arg));
}

Boolean drive_get_index(KDX_imseq *seq, int code, void *arg, const char *text, const ISQ_save_table *table) {
  if (arg != nullptr) *static_cast<int32_t *>(arg) = seq->current_index;
  return True;
}

Boolean drive_icon(KDX_imseq *seq, int code, void *arg, const char *text, const ISQ_save_table *table) {
  XtVaSetValues(seq->shell, XmNiconPixmap, static_cast<Pixmap>(reinterpret_cast<uintptr_t>(arg)), nullptr);
  return True;
}

Boolean drive_resend_montage(KDX_imseq *seq, int code, void *arg, const char *text, const ISQ_save_table *table) {
  if (!has_notify(seq)) return False;
  montage_notice(seq);
  return True;
}

// One handler serves two flags: element 10 for the wrap code and element 11 for the offsets code.
// Only null or non-null matters in the argument. An unchanged flag causes no redraw, and a viewer
// in state 1 just stores it.
Boolean drive_montage_wrap(KDX_imseq *seq, int code, void *arg, const char *text, const ISQ_save_table *table) {
  int &flag = seq->montage[code == ISQ_DRIVE_MONTAGE_WRAP ? 10 : 11];
  const int v = arg != nullptr;
  if (v != flag) {
    flag = v;
    if (seq->live_state != 1) ISQ_redisplay(seq, -1, ISQ_DRIVE_REDISPLAY);
  }
  return True;
}

// The argument is five integers: columns, rows, spacing, gap and gap colour. Bad columns or rows,
// or a layout that does not fit, reject the request before anything changes; a bad value among the
// other three just leaves that setting as it was.
Boolean drive_montage(KDX_imseq *seq, int code, void *arg, const char *text, const ISQ_save_table *table) {
  if (arg == nullptr) return False;
  const int32_t *m = static_cast<const int32_t *>(arg);
  if (m[0] < 1 || m[0] > 199 || m[1] < 1 || m[1] > 199) return False;
  // The fit is tested with the gap that will really be used: the new one if it is within 0 to 13,
  // otherwise the present one.
  if (!ISQ_montage_fits(seq, m[0], m[1], (m[3] >= 0 && m[3] <= 13) ? m[3] : seq->montage[3])) return False;
  // The present five settings are kept in elements 5 to 9 as the previous layout. This must come
  // before the first assignment below.
  std::copy(seq->montage, seq->montage + 5, seq->montage + 5);
  seq->montage[0] = m[0];
  seq->montage[1] = m[1];
  // Spacing is given from 1 but stored as the number of images skipped, so 1 is stored as 0 and 3
  // as 2. montage_notice reports the stored form.
  if (m[2] >= 1 && m[2] <= 199) seq->montage[2] = m[2] - 1;
  if (m[3] >= 0 && m[3] <= 13) seq->montage[3] = m[3];
  if (m[4] >= 0 && seq->context->overlays != nullptr && m[4] < seq->context->overlays->count) seq->montage[4] = m[4];
  // A montage of more than one image turns single-image saving on and the two animation kinds off,
  // then the save button is relabelled to match.
  if (m[0] * m[1] > 1 && seq->options.save_single == 0) {
    seq->options.save_single = 1;
    seq->options.save_gif_anim = seq->options.save_movie = 0;
    ISQ_relabel_save(seq);
  }
  ISQ_redisplay(seq, -1, ISQ_DRIVE_REDISPLAY);
  if (has_notify(seq)) {
    // The receiver may answer the notice with redisplay codes of its own. The freeze makes
    // drive_redisplay drop them, so the image just drawn is not built again.
    seq->redraw_frozen = 1;
    montage_notice(seq);
    seq->redraw_frozen = 0;
  }
  return True;
}

Boolean drive_image_share(KDX_imseq *seq, int code, void *arg, const char *text, const ISQ_save_table *table) {
  if (arg == nullptr) return False;
  const float f = *static_cast<const float *>(arg);
  // Written as a negated range test so that a NaN is refused too, since every comparison with NaN
  // is false.
  if (!(f >= 0.25f && f <= 1.0f)) return False;
  // Up to 0.95 the share is stored and the controls are shown; 0.8 puts the edge at 800. Above
  // that too little room is left, so the controls are hidden. image_share then keeps its old value
  // for the next time they are shown.
  if (f <= 0.95f) {
    seq->image_share = f;
    if (!seq->onoff_state) set_controls(seq, 1);
    set_positions(seq, static_cast<int>(f * 1000 + 0.49));
  } else if (seq->onoff_state) {
    set_controls(seq, 0);
  }
  return True;
}

// Takes three floats: bottom, top and a flag. The third is not stored; a nonzero value there means
// the new range is set without a redraw, for a caller that will redraw later. A null argument
// clears the range and redraws at once.
Boolean drive_range(KDX_imseq *seq, int code, void *arg, const char *text, const ISQ_save_table *table) {
  if (arg != nullptr) {
    const float *r = static_cast<const float *>(arg);
    seq->display_bottom = r[0];
    seq->display_top = r[1];
    seq->display_third = 0;
    seq->range_set_by_caller = 1;
    if (r[2] == 0.0f) ISQ_redisplay(seq, -1, ISQ_DRIVE_REDISPLAY);
  } else {
    seq->display_bottom = seq->display_top = seq->display_third = 0;
    ISQ_redisplay(seq, -1, ISQ_DRIVE_REDISPLAY);
  }
  return True;
}

Boolean drive_background(KDX_imseq *seq, int code, void *arg, const char *text, const ISQ_save_table *table) {
  XtVaSetValues(seq->form, XmNbackgroundPixmap, static_cast<Pixmap>(reinterpret_cast<uintptr_t>(arg)), nullptr);
  return True;
}

// A pointer sets the level without a redraw. Null clears both the level and the remembered clipped
// mode, then redraws, as the image may have been scaled with them.
Boolean drive_clip_level(KDX_imseq *seq, int code, void *arg, const char *text, const ISQ_save_table *table) {
  if (arg != nullptr) {
    seq->clip_level = *static_cast<const float *>(arg);
  } else {
    seq->clip_level = 0;
    seq->clip_mode_remembered = 0;
  }
  // In state 1 the viewer is not on screen, so the panel's toggle is left alone and just the range
  // mode is adjusted.
  range_mode_step(seq, seq->live_state != 1);
  if (arg == nullptr) ISQ_redisplay(seq, -1, ISQ_DRIVE_REDISPLAY);
  return True;
}

Boolean drive_allow_mix(KDX_imseq *seq, int code, void *arg, const char *text, const ISQ_save_table *table) {
  seq->mix_allowed = 1;
  return True;
}

// Expects five hint pointers, one per arrowpad button in the pad's own order. A null entry leaves
// that button's hint unchanged.
Boolean drive_arrowpad_hints(KDX_imseq *seq, int code, void *arg, const char *text, const ISQ_save_table *table) {
  if (arg == nullptr) return False;
  const char *const *hints = static_cast<const char *const *>(arg);
  for (int i = 0; i < 5; ++i)
    if (hints[i] != nullptr) KDX_register_hint(seq->arrowpad->buttons[i], hints[i]);
  return True;
}

Boolean drive_info_text(KDX_imseq *seq, int code, void *arg, const char *text, const ISQ_save_table *table) {
  copy_text(seq->info_text, sizeof seq->info_text, text);
  // Every handler here that changes a part of the info line (text, side labels or prefix) empties
  // info_cache before calling ISQ_draw_winfo. A new handler of this kind needs the same order.
  seq->info_cache[0] = '\0';
  ISQ_draw_winfo(seq);
  return True;
}

Boolean drive_get_options(KDX_imseq *seq, int code, void *arg, const char *text, const ISQ_save_table *table) {
  if (arg == nullptr) return False;
  *static_cast<KDX_imseq_options *>(arg) = seq->options;
  return True;
}

// Expects four string pointers. A null array clears all four labels and removes the hint, while a
// null entry clears just its own label.
Boolean drive_side_labels(KDX_imseq *seq, int code, void *arg, const char *text, const ISQ_save_table *table) {
  const char *const *labels = static_cast<const char *const *>(arg);
  for (int i = 0; i < 4; ++i) copy_text(seq->side_labels[i], sizeof seq->side_labels[i], labels ? labels[i] : nullptr);
  seq->info_cache[0] = '\0';
  ISQ_draw_winfo(seq);
  if (labels != nullptr)
    KDX_register_hint(seq->info_label, "setenv ORNU_LEFT_IS_LEFT YES disables 'radiology mode'");
  else
    KDX_unregister_hint(seq->info_label);
  return True;
}

Boolean drive_info_prefix(KDX_imseq *seq, int code, void *arg, const char *text, const ISQ_save_table *table) {
  copy_text(seq->info_prefix, sizeof seq->info_prefix, text);
  char c[2] = {' ', '\0'};
  // The middle arrowpad button shows the first character of the prefix, or a blank if that is not
  // a visible character. The cast is needed because isgraph is undefined for negative char values.
  if (text != nullptr && std::isgraph(static_cast<unsigned char>(text[0]))) c[0] = text[0];
  KDX_set_widget_label(seq->arrowpad->buttons[AP_MID], c);
  seq->info_cache[0] = '\0';
  ISQ_draw_winfo(seq);
  return True;
}

Boolean drive_axes_text(KDX_imseq *seq, int code, void *arg, const char *text, const ISQ_save_table *table) {
  // The limit of 7 counts the terminator, so at most six characters are shown. A missing or empty
  // text becomes "OK".
  copy_text(seq->axes_text, 7, (text != nullptr && text[0] != '\0') ? text : "OK");
  KDX_set_widget_label(seq->axes_label, seq->axes_text);
  return True;
}

// Drawing is reported to the caller through notices, so it is refused when there is no one to
// notify. Repeating the request while drawing is on changes nothing except that the animation is
// stopped.
Boolean drive_draw_on(KDX_imseq *seq, int code, void *arg, const char *text, const ISQ_save_table *table) {
  if (!has_notify(seq)) return False;
  ISQ_timer_stop(seq);
  if (!seq->draw_enabled) {
    // XtListTail puts this handler after those already on the image area. drive_draw_off has to
    // name the same mask, function and client data to take it off again.
    XtInsertEventHandler(seq->image_area, Button2MotionMask | ButtonReleaseMask, False, ISQ_button2_EV, seq,
                         XtListTail);
    seq->draw_enabled = 1;
    seq->draw_active = 0;
    if (seq->pen_box != nullptr) XtManageChild(seq->pen_box->top);
  }
  return True;
}

Boolean drive_draw_off(KDX_imseq *seq, int code, void *arg, const char *text, const ISQ_save_table *table) {
  if (!has_notify(seq)) return False;
  if (seq->draw_enabled) {
    XtRemoveEventHandler(seq->image_area, Button2MotionMask | ButtonReleaseMask, False, ISQ_button2_EV, seq);
    seq->draw_enabled = seq->draw_active = 0;
    ISQ_set_pen_mode(seq, 0);
    if (seq->pen_box != nullptr) XtUnmanageChild(seq->pen_box->top);
  }
  return True;
}

// The pixel is read at the full width of the argument, not through as_int, because X pixel values
// are unsigned long and would be cut to 32 bits.
Boolean drive_draw_pixel(KDX_imseq *seq, int code, void *arg, const char *text, const ISQ_save_table *table) {
  seq->draw_pixel = static_cast<unsigned long>(reinterpret_cast<uintptr_t>(arg));
  return True;
}

Boolean drive_draw_mode(KDX_imseq *seq, int code, void *arg, const char *text, const ISQ_save_table *table) {
  seq->draw_mode = as_int(arg);
  return True;
}

Boolean drive_draw_width(KDX_imseq *seq, int code, void *arg, const char *text, const ISQ_save_table *table) {
  seq->draw_width = as_int(arg);
  return True;
}

Boolean drive_freeze(KDX_imseq *seq, int code, void *arg, const char *text, const ISQ_save_table *table) {
  seq->redraw_frozen = as_int(arg);
  return True;
}

// Just the low byte of the argument is used, so this code can send character keys only.
Boolean drive_key(KDX_imseq *seq, int code, void *arg, const char *text, const ISQ_save_table *table) {
  ISQ_handle_keypress(seq, static_cast<unsigned char>(as_int(arg)), 0);
  return True;
}

// The three colour codes run the button callbacks directly with a null widget, so those callbacks
// must not rely on their widget argument. The result is False even though the change was made.
Boolean drive_color_toggle(KDX_imseq *seq, int code, void *arg, const char *text, const ISQ_save_table *table) {
  ISQ_but_color_CB(nullptr, seq, nullptr);
  return False;
}

Boolean drive_color_swap(KDX_imseq *seq, int code, void *arg, const char *text, const ISQ_save_table *table) {
  ISQ_but_cswap_CB(nullptr, seq, nullptr);
  return False;
}

Boolean drive_color_normal(KDX_imseq *seq, int code, void *arg, const char *text, const ISQ_save_table *table) {
  ISQ_but_cnorm_CB(nullptr, seq, nullptr);
  return False;
}

Boolean drive_new_bar(KDX_imseq *seq, int code, void *arg, const char *text, const ISQ_save_table *table) {
  // The sized bar may be the very same image as the given one. Comparing first avoids freeing it
  // twice, and both pointers are cleared so that nothing refers to the freed images.
  if (seq->sized_bar != seq->given_bar) KDX_kill_XImage(seq->sized_bar);
  KDX_kill_XImage(seq->given_bar);
  seq->sized_bar = seq->given_bar = nullptr;
  if (seq->onoff_state) ISQ_show_bar(seq);
  return True;
}

Boolean drive_opacity_field(KDX_imseq *seq, int code, void *arg, const char *text, const ISQ_save_table *table) {
  if (seq->opacity_field == nullptr) return False;
  if (arg != nullptr) {
    XtManageChild(seq->opacity_field->row_column);
    XtManageChild(seq->opacity_separator);
  } else {
    XtUnmanageChild(seq->opacity_field->row_column);
    XtUnmanageChild(seq->opacity_separator);
  }
  return True;
}

Boolean drive_make_recorder(KDX_imseq *seq, int code, void *arg, const char *text, const ISQ_save_table *table) {
  if (seq->is_recorder) return False;
  make_recorder(seq);
  return True;
}

// Removes the recording controls from the on/off list, so that showing the controls later does not
// bring them back, and fixes record_when at 1.
Boolean drive_no_record(KDX_imseq *seq, int code, void *arg, const char *text, const ISQ_save_table *table) {
  ISQ_remove_onoff(seq, seq->record_row);
  seq->record_when = 1;
  return True;
}

Boolean drive_zoom_controls(KDX_imseq *seq, int code, void *arg, const char *text, const ISQ_save_table *table) {
  for (Widget w : {seq->zoom_separator, seq->zoom_field->row_column, seq->pan_button, seq->crop_button}) {
    if (arg != nullptr)
      XtManageChild(w);
    else
      XtUnmanageChild(w);
  }
  return True;
}

Boolean drive_get_opacity(KDX_imseq *seq, int code, void *arg, const char *text, const ISQ_save_table *table) {
  if (arg == nullptr || seq->opacity_field == nullptr) return False;
  *static_cast<int32_t *>(arg) = seq->opacity_field->int_value;
  return True;
}

// The level travels in the argument itself, from 1 to 9, while drive_get_opacity writes through a
// pointer. Setting the present level succeeds without a redraw.
Boolean drive_set_opacity(KDX_imseq *seq, int code, void *arg, const char *text, const ISQ_save_table *table) {
  const int level = as_int(arg);
  if (seq->opacity_field == nullptr || level < 1 || level > 9) return False;
  if (level != seq->opacity_field->int_value) {
    // The field gets its value first, then its callback is run by hand so that the change takes
    // effect just as if the user had pressed an arrow.
    AV_assign_ival(seq->opacity_field, level);
    ISQ_opacity_arrow_CB(seq->opacity_field, seq);
  }
  return True;
}

// The format is chosen by name. An empty or unknown name, or an empty filter table, gives False
// and leaves the present format as it was.
Boolean drive_save_format(KDX_imseq *seq, int code, void *arg, const char *text, const ISQ_save_table *table) {
  if (text == nullptr || text[0] == '\0' || table->count <= 0) return False;
  const int j = ISQ_find_save_filter(table, text);
  if (j < 0) return False;
  seq->options.save_format = j;
  ISQ_relabel_save(seq);
  // The option stores the filter's index, but the panel's box works in bits, so the filter's
  // bit_value is used here.
  if (seq->panel_box_count > 0 && seq->panel_save_box != nullptr)
    KDX_set_bbox(seq->panel_save_box, static_cast<uint32_t>(table->filters[j].bit_value));
  return True;
}

Boolean drive_pen_box(KDX_imseq *seq, int code, void *arg, const char *text, const ISQ_save_table *table) {
  if (seq->pen_box != nullptr) {
    if (arg != nullptr)
      XtManageChild(seq->pen_box->top);
    else
      XtUnmanageChild(seq->pen_box->top);
  }
  return True;
}

// Fills four integers in the order left, right, top, bottom, the same order drive_set_crop takes.
// With no crop in force all four are -1, which drive_set_crop in turn reads as "crop off".
Boolean drive_get_crop(KDX_imseq *seq, int code, void *arg, const char *text, const ISQ_save_table *table) {
  if (arg != nullptr) {
    int32_t *r = static_cast<int32_t *>(arg);
    if (seq->crop_active) {
      r[0] = seq->crop_x1;
      r[1] = seq->crop_x2;
      r[2] = seq->crop_y1;
      r[3] = seq->crop_y2;
    } else {
      r[0] = r[1] = r[2] = r[3] = -1;
    }
  }
  return True;
}

Boolean drive_set_crop(KDX_imseq *seq, int code, void *arg, const char *text, const ISQ_save_table *table) {
  const int32_t *r = static_cast<const int32_t *>(arg);
  // Each far edge must lie at least 10 beyond the near one: 0 and 10 pass, 0 and 9 do not. A null
  // or unsuitable request is not an error; it switches cropping off and redraws.
  if (r != nullptr && r[0] >= 0 && r[2] >= 0 && r[0] + 9 < r[1] && r[2] + 9 < r[3]) {
    seq->crop_active = 1;
    seq->crop_x1 = r[0];
    seq->crop_x2 = r[1];
    seq->crop_y1 = r[2];
    seq->crop_y2 = r[3];
    // The far edges are inclusive, so with a limit of 256 a value of 300 becomes 255. A limit of
    // zero means no clamping.
    if (seq->crop_limit_width > 0 && seq->crop_x2 >= seq->crop_limit_width) seq->crop_x2 = seq->crop_limit_width - 1;
    if (seq->crop_limit_height > 0 && seq->crop_y2 >= seq->crop_limit_height) seq->crop_y2 = seq->crop_limit_height - 1;
  } else {
    seq->crop_active = 0;
  }
  ISQ_redisplay(seq, -1, ISQ_DRIVE_REDISPLAY);
  return True;
}

Boolean drive_get_zoom(KDX_imseq *seq, int code, void *arg, const char *text, const ISQ_save_table *table) {
  if (arg != nullptr) *static_cast<int32_t *>(arg) = seq->zoom_level;
  return True;
}

// Unlike the opacity code, the argument is a pointer to the level. Levels outside 1 to 4 and the
// present level are ignored, yet the result is True, so a caller that must know should read the
// level back.
Boolean drive_set_zoom(KDX_imseq *seq, int code, void *arg, const char *text, const ISQ_save_table *table) {
  if (arg == nullptr) return True;
  const int z = *static_cast<const int32_t *>(arg);
  if (z >= 1 && z <= 4 && z != seq->zoom_level) {
    AV_assign_ival(seq->zoom_field, z);
    ISQ_zoom_av_CB(seq->zoom_field, seq);
  }
  return True;
}

// Below zoom 2 the whole image is visible, so the pan is reported as zero whatever offsets are
// still stored.
Boolean drive_get_pan(KDX_imseq *seq, int code, void *arg, const char *text, const ISQ_save_table *table) {
  if (arg != nullptr) {
    float *p = static_cast<float *>(arg);
    p[0] = seq->zoom_level < 2 ? 0.0f : seq->zoom_h;
    p[1] = seq->zoom_level < 2 ? 0.0f : seq->zoom_v;
  }
  return True;
}

// Panning has a meaning only when zoomed in; otherwise the request is ignored with True.
// ISQ_pan_set works on the stored offsets, and the redraw and the notice follow only when it
// returns true. The notice also needs a viewer in service.
Boolean drive_set_pan(KDX_imseq *seq, int code, void *arg, const char *text, const ISQ_save_table *table) {
  if (seq->zoom_level > 1 && arg != nullptr) {
    const float *p = static_cast<const float *>(arg);
    if (ISQ_pan_set(seq->zoom_level, p[0], p[1], &seq->zoom_h, &seq->zoom_v)) {
      ISQ_show_zoom(seq);
      if (seq->live_state >= 2) {
        KDX_imseq_notice note{};
        note.code = ISQ_NOTE_ZOOM_PAN;
        ISQ_send_notice(seq, &note);
      }
    }
  }
  return True;
}

// The timer goes first so that it cannot fire during the shutdown. Neither this handler nor the
// dispatcher touches seq after ISQ_but_done_CB, and changes here should keep it that way.
Boolean drive_destroy(KDX_imseq *seq, int code, void *arg, const char *text, const ISQ_save_table *table) {
  ISQ_timer_stop(seq);
  XVQ_sleep(1);
  ISQ_but_done_CB(nullptr, seq, nullptr);
  XVQ_sleep(1);
  return True;
}

Boolean drive_label_mode(KDX_imseq *seq, int code, void *arg, const char *text, const ISQ_save_table *table) {
  const int v = as_int(arg);
  KDX_arrowval *mode = seq->label_mode_menu, *size = seq->label_size_menu;
  // A negative value toggles the visibility of the mode and size menus, each from its own present
  // state. Values 0 to 5 choose a label mode, and larger ones are ignored with True.
  if (v < 0) {
    for (KDX_arrowval *av : {mode, size}) {
      if (av == nullptr) continue;
      if (XtIsManaged(av->row_column))
        XtUnmanageChild(av->row_column);
      else
        XtManageChild(av->row_column);
    }
  } else if (v <= 5 && mode != nullptr && v != mode->int_value) {
    AV_assign_ival(mode, v);
    ISQ_redisplay(seq, -1, ISQ_DRIVE_REDISPLAY);
  }
  return True;
}

Boolean drive_plot_overlays(KDX_imseq *seq, int code, void *arg, const char *text, const ISQ_save_table *table) {
  const int v = as_int(arg);
  if (seq->plots_box == nullptr) return True;
  if (v < 0) {
    Widget t = seq->plots_box->top;
    if (XtIsManaged(t))
      XtUnmanageChild(t);
    else
      XtManageChild(t);
  } else if ((KDX_val_bbox(seq->plots_box) != 0) != (v != 0)) {
    // Both sides of the test above are reduced to yes or no, so any positive value means "on" and
    // asking for the present state does not redraw.
    KDX_set_bbox(seq->plots_box, v != 0 ? 1u : 0u);
    ISQ_redisplay(seq, -1, ISQ_DRIVE_REDISPLAY);
  }
  return True;
}

Boolean drive_save_jpeg(KDX_imseq *seq, int code, void *arg, const char *text, const ISQ_save_table *table) {
  return save_with(seq, text, table->jpeg, ".jpg");
}

Boolean drive_save_png(KDX_imseq *seq, int code, void *arg, const char *text, const ISQ_save_table *table) {
  return save_with(seq, text, table->png, ".png");
}

// The caller supplies its own filter in the request record, so the table of known filters is not
// used and no suffix is passed.
Boolean drive_save_filtered(KDX_imseq *seq, int code, void *arg, const char *text, const ISQ_save_table *table) {
  const auto *req = static_cast<const ISQ_filtered_save *>(arg);
  if (req == nullptr || req->filter == nullptr) return False;
  return ISQ_save_image(seq, req->file_name, req->filter, nullptr) ? True : False;
}

// The last argument of ISQ_save_anim picks the kind of output: 1 here, 2 for MPEG, 3 for the JPEG
// series and 4 for the PNG series. Like the single saves, these handlers return the save's own
// result.
Boolean drive_save_agif(KDX_imseq *seq, int code, void *arg, const char *text, const ISQ_save_table *table) {
  return ISQ_save_anim(seq, text, 0, 0, 1) ? True : False;
}

Boolean drive_save_mpeg(KDX_imseq *seq, int code, void *arg, const char *text, const ISQ_save_table *table) {
  return ISQ_save_anim(seq, text, 0, 0, 2) ? True : False;
}

Boolean drive_save_jpeg_series(KDX_imseq *seq, int code, void *arg, const char *text, const ISQ_save_table *table) {
  return ISQ_save_anim(seq, text, 0, 0, 3) ? True : False;
}

Boolean drive_save_png_series(KDX_imseq *seq, int code, void *arg, const char *text, const ISQ_save_table *table) {
  return ISQ_save_anim(seq, text, 0, 0, 4) ? True : False;
}

Boolean drive_save_raw(KDX_imseq *seq, int code, void *arg, const char *text, const ISQ_save_table *table) {
  return ISQ_save_raw(seq, text) ? True : False;
}

Boolean drive_save_raw_montage(KDX_imseq *seq, int code, void *arg, const char *text, const ISQ_save_table *table) {
  return ISQ_save_raw_montage(seq, text) ? True : False;
}

struct DriveEntry {
  int code;
  DriveHandler run;
};

// Pairs each code with its handler. The search stops at the first match, so a code listed twice
// would reach only its first entry. Several codes may share a handler, which then looks at the
// code it is given.
const DriveEntry kDriveHandlers[] = {
    {ISQ_DRIVE_IMAGE_HELP, drive_image_help},
    {ISQ_DRIVE_SET_OPTIONS, drive_set_options},
    {ISQ_DRIVE_CURSOR, drive_cursor},
    {ISQ_DRIVE_UNREALIZE, drive_unrealize},
    {ISQ_DRIVE_REALIZE, drive_realize},
    {ISQ_DRIVE_REDISPLAY, drive_redisplay},
    {ISQ_DRIVE_NEW_OVERLAY, drive_redisplay},
    {ISQ_DRIVE_NEW_IMAGE, drive_redisplay},
    {ISQ_DRIVE_SHOW_INDEX, drive_redisplay},
    {ISQ_DRIVE_ARROWPAD_ON, drive_arrowpad_on},
    {ISQ_DRIVE_NEW_SEQUENCE, drive_new_sequence},
    {ISQ_DRIVE_ARROWPAD_OFF, drive_arrowpad_off},
    {ISQ_DRIVE_TITLE, drive_title},
    {ISQ_DRIVE_RESET_STATS, drive_reset_stats},
    {ISQ_DRIVE_CONTROLS, drive_controls},
    {ISQ_DRIVE_GET_INDEX, drive_get_index},
    {ISQ_DRIVE_ICON, drive_icon},
    {ISQ_DRIVE_RESEND_MONTAGE, drive_resend_montage},
    {ISQ_DRIVE_MONTAGE_WRAP, drive_montage_wrap},
    {ISQ_DRIVE_MONTAGE_OFFSETS, drive_montage_wrap},
    {ISQ_DRIVE_MONTAGE, drive_montage},
    {ISQ_DRIVE_IMAGE_SHARE, drive_image_share},
    {ISQ_DRIVE_RANGE, drive_range},
    {ISQ_DRIVE_BACKGROUND, drive_background},
    {ISQ_DRIVE_CLIP_LEVEL, drive_clip_level},
    {ISQ_DRIVE_ALLOW_MIX, drive_allow_mix},
    {ISQ_DRIVE_ARROWPAD_HINTS, drive_arrowpad_hints},
    {ISQ_DRIVE_INFO_TEXT, drive_info_text},
    {ISQ_DRIVE_GET_OPTIONS, drive_get_options},
    {ISQ_DRIVE_SIDE_LABELS, drive_side_labels},
    {ISQ_DRIVE_INFO_PREFIX, drive_info_prefix},
    {ISQ_DRIVE_AXES_TEXT, drive_axes_text},
    {ISQ_DRIVE_DRAW_ON, drive_draw_on},
    {ISQ_DRIVE_DRAW_OFF, drive_draw_off},
    {ISQ_DRIVE_DRAW_PIXEL, drive_draw_pixel},
    {ISQ_DRIVE_DRAW_MODE, drive_draw_mode},
    {ISQ_DRIVE_DRAW_WIDTH, drive_draw_width},
    {ISQ_DRIVE_FREEZE, drive_freeze},
    {ISQ_DRIVE_KEY, drive_key},
    {ISQ_DRIVE_COLOR_TOGGLE, drive_color_toggle},
    {ISQ_DRIVE_COLOR_SWAP, drive_color_swap},
    {ISQ_DRIVE_COLOR_NORMAL, drive_color_normal},
    {ISQ_DRIVE_NEW_BAR, drive_new_bar},
    {ISQ_DRIVE_OPACITY_FIELD, drive_opacity_field},
    {ISQ_DRIVE_MAKE_RECORDER, drive_make_recorder},
    {ISQ_DRIVE_NO_RECORD, drive_no_record},
    {ISQ_DRIVE_ZOOM_CONTROLS, drive_zoom_controls},
    {ISQ_DRIVE_GET_OPACITY, drive_get_opacity},
    {ISQ_DRIVE_SET_OPACITY, drive_set_opacity},
    {ISQ_DRIVE_SAVE_FORMAT, drive_save_format},
    {ISQ_DRIVE_PEN_BOX, drive_pen_box},
    {ISQ_DRIVE_GET_CROP, drive_get_crop},
    {ISQ_DRIVE_SET_CROP, drive_set_crop},
    {ISQ_DRIVE_GET_ZOOM, drive_get_zoom},
    {ISQ_DRIVE_SET_ZOOM, drive_set_zoom},
    {ISQ_DRIVE_GET_PAN, drive_get_pan},
    {ISQ_DRIVE_SET_PAN, drive_set_pan},
    {ISQ_DRIVE_DESTROY, drive_destroy},
    {ISQ_DRIVE_LABEL_MODE, drive_label_mode},
    {ISQ_DRIVE_PLOT_OVERLAYS, drive_plot_overlays},
    {ISQ_DRIVE_SAVE_JPEG, drive_save_jpeg},
    {ISQ_DRIVE_SAVE_PNG, drive_save_png},
    {ISQ_DRIVE_SAVE_FILTERED, drive_save_filtered},
    {ISQ_DRIVE_SAVE_AGIF, drive_save_agif},
    {ISQ_DRIVE_SAVE_MPEG, drive_save_mpeg},
    {ISQ_DRIVE_SAVE_JPEG_SERIES, drive_save_jpeg_series},
    {ISQ_DRIVE_SAVE_PNG_SERIES, drive_save_png_series},
    {ISQ_DRIVE_SAVE_RAW, drive_save_raw},
    {ISQ_DRIVE_SAVE_RAW_MONTAGE, drive_save_raw_montage},
};

}  // namespace

// The single way in for all control codes. What arg means depends on the code: a number packed in
// the pointer, a string, a pointer to values to read, or a place to write a result. Nothing checks
// that it fits the code.
Boolean drive_KDX_imseq(KDX_imseq *seq, int code, void *arg) {
  // A live_state of zero or below marks a viewer that can no longer be driven, so handlers may
  // count on a state of at least 1.
  if (seq == nullptr || seq->live_state <= 0) return False;
  // The argument is passed both raw and as text for every code. The cast itself reads nothing, so
  // it does no harm when arg is a number; only handlers that expect a string may look through it.
  for (const DriveEntry &e : kDriveHandlers)
    if (e.code == code) return e.run(seq, code, arg, static_cast<const char *>(arg), ISQ_save_filters());
  // An unknown code is reported on stderr with a terminal bell. The False alone would not show it,
  // since several handlers also return False.
  std::fprintf(stderr, "\a\n*** drive_KDX_imseq: code=%d illegal!\n", code);
  return False;
}
