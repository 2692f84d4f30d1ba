/*
 * Paints a viewer's image and intensity bar from X images cached in the KDX_imseq record, and
 * manages its information line, image number and image sequence. Each picture has two stages: a
 * given X image built from the data, and a sized one fitted to the widget and remade when its
 * pointer is null. Installing a new sequence drops both stages, so the next drawing call builds
 * them from the new data. Drawing needs a live_state of at least 2, while changing the number or
 * the sequence and freeing need only 1.
 */
#include "widgets/imseq/show.h"

#include <Xm/Scale.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "plot/memplot.h"
#include "plot/plotpak.h"
#include "widgets/button_box.h"
#include "widgets/imseq/aux_windows.h"
#include "widgets/imseq/display_options.h"
#include "widgets/imseq/image_fetch.h"
#include "widgets/imseq/montage_dialog.h"
#include "widgets/imseq/save_button_label.h"
#include "widgets/plot_x11.h"
#include "widgets/widget_helpers.h"
#include "widgets/x_images.h"

namespace {

// Draws the placard once and hands out the same plot afterwards. The set and draw calls act on the
// active plot, so the new plot has to be fetched right after it is created.
memplot_record *empty_placard() {
  static memplot_record *placard = nullptr;
  // The kept pointer is only compared, so a plot deleted elsewhere is noticed without touching its
  // memory, and the placard is drawn again.
  if (placard != nullptr && memplot_find("EmptyImagePlot") == placard) return placard;
  memplot_create_unique("EmptyImagePlot", 1.0f);
  placard = memplot_get_active();
  memplot_set_color(1, 1, 1);
  memplot_set_thick(0.009f);
  plotpak_pwritf(0.4f, 0.83f, "EMPTY", 96, 0, 0);
  plotpak_pwritf(0.4f, 0.67f, "IMAGE", 96, 0, 0);
  memplot_set_color(0, 0, 0);
  plotpak_pwritf(0.6f, 0.33f, "EMPTY", 96, 0, 0);
  plotpak_pwritf(0.6f, 0.17f, "IMAGE", 96, 0, 0);
  memplot_set_color(1, 1, 0);
  memplot_set_thick(0.019f);
  plotpak_line(0.01f, 0.01f, 0.99f, 0.01f);
  plotpak_line(0.99f, 0.01f, 0.99f, 0.99f);
  plotpak_line(0.99f, 0.99f, 0.01f, 0.99f);
  plotpak_line(0.01f, 0.99f, 0.01f, 0.01f);
  memplot_set_thick(0.0f);
  return placard;
}

// Frees the processed images and both X image stages and nulls their pointers; the drawing
// functions take a null pointer as the order to rebuild.
void drop_cached(KDX_imseq *seq) {
  mri_free(seq->image_shown);
  mri_free(seq->overlay_image);
  mri_free(seq->shown.float_copy);
  seq->image_shown = seq->overlay_image = seq->shown.float_copy = nullptr;
  // The sized image may be the given one itself, when both fields hold one pointer. It is killed
  // separately only when it differs, or it would be freed twice.
  if (seq->sized_ximage != seq->given_ximage) KDX_kill_XImage(seq->sized_ximage);
  KDX_kill_XImage(seq->given_ximage);
  if (seq->sized_bar != seq->given_bar) KDX_kill_XImage(seq->sized_bar);
  KDX_kill_XImage(seq->given_bar);
  seq->given_ximage = seq->sized_ximage = seq->given_bar = seq->sized_bar = nullptr;
}

// Adds text at the end of a string that must already be terminated, cutting what does not fit.
// With size 8 and 5 characters in use, snprintf gets 3 bytes: two more characters and the
// terminator.
void append(char *out, int size, const char *text) {
  const size_t used = std::strlen(out);
  if (used + 1 >= static_cast<size_t>(size)) return;
  std::snprintf(out + used, static_cast<size_t>(size) - used, "%s", text);
}

}  // namespace

void ISQ_show_image(KDX_imseq *seq) {
  if (seq == nullptr || seq->redraw_frozen || seq->live_state < 2) return;
  if (seq->given_bar == nullptr) ISQ_show_bar(seq);
  if (seq->given_ximage == nullptr) ISQ_make_image(seq);
  // Tested only after the building above, so the X image is made even while the drawing area is
  // hidden.
  if (seq->image_area == nullptr || !KDX_widget_visible(seq->image_area)) return;
  KDX_DC *dc = seq->context;
  const Window win = XtWindow(seq->image_area);
  if (seq->given_ximage != nullptr) {
    // The zoomed view applies only to a single image, not to a montage of several. A positive
    // result from ISQ_show_zoom ends the drawing here, so the steps below are skipped; otherwise
    // the plain image is drawn.
    if (seq->zoom_level > 1 && seq->montage[0] == 1 && seq->montage[1] == 1) {
      if (ISQ_show_zoom(seq) > 0) return;
    }
    if (seq->given_ximage != nullptr && seq->sized_ximage == nullptr) {
      int w = 0, h = 0;
      KDX_widget_geom(seq->image_area, &w, &h, nullptr, nullptr);
      seq->sized_ximage = resize_XImage(dc, seq->given_ximage, w, h);
    }
  }
  if (seq->sized_ximage != nullptr) {
    XPutImage(dc->display, win, dc->default_gc, seq->sized_ximage, 0, 0, 0, 0, seq->sized_ximage->width,
              seq->sized_ximage->height);
  } else {
    // The placard consists of lines and text only, so the old picture has to be cleared from
    // behind it.
    XClearWindow(dc->display, win);
    memplot_to_X11(dc->display, win, empty_placard(), 0, 0, MEMPLOT_FREE_ASPECT);
  }
  // The vector plot goes over the pixels and is not part of the cached X image, so it must be
  // drawn again after each XPutImage.
  if (!seq->options.hide_overlay && seq->shown.plot != nullptr)
    memplot_to_X11(dc->display, win, seq->shown.plot, 0, 0, MEMPLOT_FREE_ASPECT);
  seq->shown.never_shown = 0;
  ISQ_draw_winfo(seq);
  // The whole area has just been painted, so exposures still waiting would only repeat the work.
  KDX_discard_events(seq->image_area, ExposureMask);
}

void ISQ_show_bar(KDX_imseq *seq) {
  if (seq == nullptr || seq->redraw_frozen || seq->live_state < 2) return;
  if (seq->colour_bar == nullptr || !KDX_widget_visible(seq->colour_bar)) return;
  if (seq->given_bar == nullptr) ISQ_make_bar(seq);
  KDX_DC *dc = seq->context;
  if (seq->sized_bar == nullptr && seq->given_bar != nullptr) {
    int w = 0, h = 0;
    KDX_widget_geom(seq->colour_bar, &w, &h, nullptr, nullptr);
    seq->sized_bar = resize_XImage(dc, seq->given_bar, w, h);
    // Ticks are on unless the variable starts with 0, N or n. It is read only when the bar is
    // resized, because the ticks are drawn into the cached image; a change shows once sized_bar
    // has been dropped.
    const char *e = std::getenv("ORNU_PBAR_TICK");
    const bool ticks = !(e != nullptr && (e[0] == '0' || e[0] == 'N' || e[0] == 'n'));
    if (ticks && seq->sized_bar != nullptr) {
      for (int i = 1; i <= 9; ++i) {
        // The nine ticks lie at tenths of the height, three pixels wide at each edge. For h = 256
        // and i = 3 the product is 76.8, so the tick is on row 77.
        const int y = static_cast<int>(std::rintf(static_cast<float>(h) * (0.1f * static_cast<float>(i))));
        rectzero_XImage(dc, seq->sized_bar, 0, y, 2, y);
        rectzero_XImage(dc, seq->sized_bar, w - 3, y, w - 1, y);
      }
    }
  }
  if (seq->sized_bar != nullptr)
    XPutImage(dc->display, XtWindow(seq->colour_bar), dc->default_gc, seq->sized_bar, 0, 0, 0, 0, seq->sized_bar->width,
              seq->sized_bar->height);
  KDX_discard_events(seq->colour_bar, ExposureMask);
}

// Builds the text piece by piece with append, so a long result is cut at size; size must be at
// least 1 for the terminator.
void ISQ_winfo_text(const KDX_imseq *seq, char *out, int size) {
  static const char *kinds[] = {"byte", "short", "int", "float", "double", "complex", "rgb", "RGBA", "fvect"};
  out[0] = '\0';
  const ISQ_display_state &st = seq->shown;
  // The kind indexes the table above, so a value outside 0 to 8 is left out of the text rather
  // than looked up.
  if (st.last_kind_known && st.last_kind >= 0 && st.last_kind <= 8) {
    append(out, size, kinds[st.last_kind]);
    if (st.last_kind == MRI_complex) {
      switch (seq->options.complex_mode) {
        case 1: append(out, size, "[mag]"); break;
        case 2: append(out, size, "[arg]"); break;
        case 4: append(out, size, "[re]"); break;
        case 8: append(out, size, "[im]"); break;
        default: break;
      }
    }
  }
  if (seq->range_label[0] != '\0') {
    append(out, size, " ");
    append(out, size, seq->range_label);
  }
  if (seq->options.process_bits & 2) {
    char s[32];
    // The factor is shown in tenths: 0.6 gives 6.01, cut to "s=6". The added 0.01 keeps a product
    // just below a whole number from dropping to the next lower one.
    std::snprintf(s, sizeof s, " s=%d", static_cast<int>(seq->sharpen_factor * 10 + 0.01f));
    append(out, size, s);
  }
  if (seq->mix_mode != 0) append(out, size, "#");
}

// Chooses one of four forms: the owner's info_text before info, a "left=" side label, info alone
// for an unturned image, or a bracketed orientation mark.
void ISQ_winfo_label(const KDX_imseq *seq, const char *info, char *out, int size) {
  out[0] = '\0';
  if (seq->info_prefix[0] != '\0') {
    append(out, size, seq->info_prefix);
    append(out, size, ": ");
  }
  if (seq->info_text[0] != '\0') {
    std::snprintf(out, static_cast<size_t>(size), "%s %s", seq->info_text, info);
    return;
  }
  const int rot = seq->options.rotation;
  const bool mirror = seq->options.flip_lr != 0;
  // Rotation codes 1, 2, 4 and 8 become quarter turns 0 to 3. Mirroring swaps left and right, and
  // the opposite side is two quarter turns away, hence the XOR with 2: rotation 2 gives k = 1, and
  // mirrored k = 3.
  int k = rot == 2 ? 1 : rot == 4 ? 2 : rot == 8 ? 3 : 0;
  if (mirror) k ^= 2;
  if (seq->side_labels[k][0] != '\0') {
    append(out, size, "left=");
    append(out, size, seq->side_labels[k]);
    append(out, size, " ");
    append(out, size, info);
    return;
  }
  if (rot == 1 && !mirror) {
    std::snprintf(out, static_cast<size_t>(size), "%s", info);
    return;
  }
  // The mark reads "[90] " for a quarter turn, "[90+l] " when it is also mirrored, and "[l] " for
  // mirroring alone.
  append(out, size, "[");
  append(out, size, rot == 2 ? "90" : rot == 4 ? "180" : rot == 8 ? "270" : "");
  append(out, size, !mirror ? "] " : rot == 1 ? "l] " : "+l] ");
  append(out, size, info);
}

void ISQ_draw_winfo(KDX_imseq *seq) {
  if (seq == nullptr || seq->live_state < 2) return;
  if (seq->current_index < 0) return;
  char info[128];
  ISQ_winfo_text(seq, info, sizeof info);
  // The comparison covers the information part only, not the owner's texts or the orientation.
  // Emptying info_cache forces the label to be set again.
  if (!(seq->info_cache[0] != '\0' && std::strcmp(seq->info_cache, info) == 0)) {
    char label[256];
    ISQ_winfo_label(seq, info, label, sizeof label);
    if (seq->info_label != nullptr) KDX_set_widget_label(seq->info_label, label);
    std::snprintf(seq->info_cache, sizeof seq->info_cache, "%s", info);
  }
  if (seq->axes_label != nullptr) KDX_set_widget_label(seq->axes_label, seq->axes_text);
}

// Returns True for any number in range, even the current one, for which neither the slider moves
// nor a notice is sent. Nothing is drawn here.
Boolean ISQ_set_image_number(KDX_imseq *seq, int n) {
  if (seq == nullptr || seq->live_state < 1 || seq->status == nullptr) return False;
  const int total = seq->status->image_count;
  if (n >= 0 && n < total) {
    if (n != seq->current_index) {
      if (seq->image_slider != nullptr) XmScaleSetValue(seq->image_slider, n);
      if (seq->status->notify != nullptr) {
        // The index is stored before the notice goes out, so the receiver already finds the new
        // number in the record.
        seq->current_index = n;
        KDX_imseq_notice note{};
        note.code = ISQ_NOTE_NEW_IMAGE;
        note.value = n;
        ISQ_send_notice(seq, &note);
      }
    }
    return True;
  }
  // With fewer than two images there is nowhere to move, so the slider goes back to 0 without the
  // bell and the message.
  if (total < 2) {
    if (seq->image_slider != nullptr) XmScaleSetValue(seq->image_slider, 0);
    return False;
  }
  if (seq->context != nullptr) XBell(seq->context->display, 100);
  std::fprintf(stderr, "\n*** ILLEGAL IMAGING:\n ISQ_set_image_number %d\n", n);
  std::fprintf(stderr, " status: num_total=%d num_series=%d\n", total, seq->status->series_count);
  return False;
}

Boolean ISQ_setup_new(KDX_imseq *seq, void *new_data) {
  if (seq == nullptr || seq->live_state < 1 || seq->getter == nullptr) return False;
  // The new status is fetched and checked before any field is touched, so a refused sequence
  // leaves the old one in place.
  auto *st = static_cast<KDX_imseq_info *>(seq->getter(0, ISQ_GET_STATUS, new_data));
  if (st == nullptr || st->image_count < 1) return False;
  // The status record stays the caller's (see the getter protocol).
  seq->status = st;
  // Starts in the middle of the sequence: 9 images give index 4.
  seq->current_index = st->image_count / 2;
  drop_cached(seq);
  seq->options.scaling_scope = 1;
  ISQ_disp_options(seq, 0);
  delete[] seq->image_stats;
  // The trailing parentheses zero every record, so no statistics of the old sequence carry over.
  // The array must have image_count entries, one for each index.
  seq->image_stats = new ISQ_image_stats[st->image_count]();
  for (int i = 0; i < st->image_count; ++i) seq->image_stats[i].parent = seq;
  seq->global_stats.parent = seq;
  std::memset(seq->global_stats.entries, 0, sizeof seq->global_stats.entries);
  seq->global_stats.sum = 0;
  // With fewer than two images in the series, the zeroed global statistics count as already
  // computed.
  seq->global_stats.computed = seq->global_stats.histogram_computed = st->series_count < 2;
  std::fill(std::begin(seq->shown.group_histogram), std::end(seq->shown.group_histogram), 0);
  // The maximum is kept at 1 or more because a Motif scale needs it above its minimum; a single
  // image would otherwise give 0.
  if (seq->image_slider != nullptr)
    XtVaSetValues(seq->image_slider, XmNmaximum, std::max(st->image_count - 1, 1), XmNvalue, seq->current_index,
                  nullptr);
  seq->getter_data = new_data;
  seq->clip_level = 0;
  if (seq->options.scaling_range == 4) seq->shown.clip_used = 1;
  KDX_bbox *box = seq->panel_range_box;
  // Range choice 4 does not survive a new sequence and falls back to 2. With the display panel
  // open its box must follow, so that the buttons and the option agree.
  if (seq->live_state >= 2 && seq->dialog != nullptr && seq->dialog_kind == 0 && box != nullptr) {
    // The box is set first: an insensitive toggle keeps its state.
    if (seq->options.scaling_range == 4) {
      seq->options.scaling_range = 2;
      KDX_set_bbox(box, 2);
    }
    if (box->button_count > 2 && XtIsSensitive(box->buttons[2])) {
      XtSetSensitive(box->buttons[2], False);
      KDX_expose_widget(box->buttons[2]);
    }
  } else if (seq->options.scaling_range == 4) {
    seq->options.scaling_range = 2;
  }
  return True;
}

// Frees what the record owns but not the record, nulling each image, statistics and plot pointer
// so that later code does not use freed memory.
void ISQ_free_alldata(KDX_imseq *seq) {
  if (seq == nullptr || seq->live_state < 1) return;
  drop_cached(seq);
  mri_free(seq->automask_image);
  mri_free(seq->image_second);
  mri_free(seq->image_spare);
  seq->automask_image = seq->image_second = seq->image_spare = nullptr;
  KDX_kill_XImage(seq->zoom_ximage);
  seq->zoom_ximage = nullptr;
  // The pixmap lives in the X server, so freeing it needs the display from the context.
  if (seq->zoom_pixmap != 0 && seq->context != nullptr) XFreePixmap(seq->context->display, seq->zoom_pixmap);
  seq->zoom_pixmap = 0;
  seq->zoom_pixmap_width = seq->zoom_pixmap_height = 0;
  delete[] seq->image_stats;
  seq->image_stats = nullptr;
  ISQ_aux_close(seq);
  memplot_delete(seq->shown.plot);
  seq->shown.plot = nullptr;
  ISQ_close_disp_panel(seq);
  ISQ_close_montage_dialog(seq);
}

// SNAP_make_dc installs this for an application context, so toolkit warnings from other widgets
// there are dropped too.
void ISQ_silent_warning_handler(char *) {}
