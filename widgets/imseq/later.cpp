/*
 * Saves the viewer's image area as it stands on the screen: the pixels are grabbed, wrapped as a
 * binary PPM in memory and piped to a save filter. The format chooser turns its choice into fields
 * of seq->options, and the Save button's label is then made from those fields. The record callback
 * copies its two button boxes into seq. The other entry points have no effect on the image: they
 * return at once, beep on a live viewer, or print an error and return false.
 */
#include "widgets/imseq/later.h"

#include <Xm/Label.h>
#include <Xm/Scale.h>
#include <Xm/ToggleB.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "image/mri_to_float.h"
#include "widgets/choosers.h"
#include "widgets/imseq/geometry.h"
#include "widgets/snapshot.h"
#include "widgets/widget_helpers.h"
#include "widgets/x_images.h"

namespace {

// States 0 and 1 count as not live, just like a null viewer.
bool live(const KDX_imseq *seq) { return seq != nullptr && seq->live_state >= 2; }

}  // namespace

namespace {
void not_yet(XtPointer s) {
  auto *seq = static_cast<KDX_imseq *>(s);
  if (live(seq)) XBell(seq->context->display, 100);
}
}  // namespace

void ISQ_but_save_CB(Widget, XtPointer s, XtPointer) { not_yet(s); }

void ISQ_graymap_draw(KDX_imseq *) {}
void ISQ_rowgraph_draw(KDX_imseq *) {}
void ISQ_surfgraph_draw(KDX_imseq *) {}

void ISQ_record_CB(Widget, XtPointer s, XtPointer) {
  auto *seq = static_cast<KDX_imseq *>(s);
  if (seq == nullptr) return;
  // A box that does not exist leaves its stored setting as it was.
  if (seq->record_when_box != nullptr) seq->record_when = static_cast<int>(KDX_val_bbox(seq->record_when_box));
  if (seq->record_where_box != nullptr) seq->record_where = static_cast<int>(KDX_val_bbox(seq->record_where_box));
}
void ISQ_record_kill_CB(Widget, XtPointer s, XtPointer) { not_yet(s); }
void ISQ_record_addim(KDX_imseq *, int, int) {}

void ISQ_saveformat_CB(Widget, void *s, KDX_choose_cbs *cbs) {
  auto *seq = static_cast<KDX_imseq *>(s);
  if (!live(seq) || cbs == nullptr) return;
  const ISQ_save_table *t = ISQ_save_filters();
  const int n = std::max(t->count, 0);
  const int choice = cbs->int_value;
  seq->options.save_natural = 0;
  // Both flags are cleared first, so at most one of them is on afterwards.
  seq->options.save_gif_anim = seq->options.save_movie = 0;
  if (choice == 0) {
    seq->options.save_format = -1;
  } else if (choice <= n) {
    seq->options.save_format = choice - 1;
  } else {
    // Choices above n are numbered only over the programs that exist. With n = 3 and both present,
    // 4 is the GIF and 5 the MPEG; without the GIF program, 4 is the MPEG. save_format keeps its
    // value here.
    int next = n + 1;
    if (!t->agif.empty()) {
      if (choice == next) seq->options.save_gif_anim = 1;
      ++next;
    }
    if (!t->mpeg.empty() && choice == next) seq->options.save_movie = 1;
  }
  ISQ_relabel_save(seq);
}

bool ISQ_save_image(KDX_imseq *seq, const char *name, const ISQ_save_filter *filter, const char *suffix) {
  if (!live(seq) || filter == nullptr || filter->stages.empty()) {
    std::fprintf(stderr, "** ERROR: image save: no save program for this format\n");
    return false;
  }
  if (name == nullptr || !ISQ_save_name_ok(name)) {
    std::fprintf(stderr, "** ERROR: image save name '%s' is not a usable file name\n", name ? name : "(null)");
    return false;
  }
  std::string file = name;
  // "a" with suffix ".jpg" becomes "a.jpg", while "a.jpg" stays. The length test comes first
  // because size() minus a longer suffix would wrap around.
  if (suffix != nullptr && suffix[0] != '\0' &&
      (file.size() < std::strlen(suffix) || file.compare(file.size() - std::strlen(suffix), std::string::npos, suffix) != 0))
    file += suffix;
  MRI_IMAGE *im = SNAP_grab_image(seq->image_area, seq->context);
  if (im == nullptr) {
    std::fprintf(stderr, "** ERROR: image save to %s: the image could not be read from the screen\n", file.c_str());
    return false;
  }
  std::string ppm = "P6\n" + std::to_string(im->nx) + " " + std::to_string(im->ny) + "\n255\n";
  // A 640 x 480 grab adds 921600 bytes after the header. They are copied, so the image can be
  // freed before the filter runs.
  ppm.append(reinterpret_cast<const char *>(mri_rgb_bytes(im)), static_cast<size_t>(3) * im->nx * im->ny);
  std::fprintf(stderr, "++ Writing one %dx%d image to filter '%s'\n", im->nx, im->ny,
               filter->stages[0][0].c_str());
  mri_free(im);
  return ISQ_run_save_filter(*filter, file.c_str(), ppm.data(), ppm.size()) == 0;
}

namespace {
bool not_built_save(const char *what, const char *prefix) {
  std::fprintf(stderr, "** ERROR: %s save of '%s' is not available in this viewer\n", what,
               prefix != nullptr ? prefix : "(null)");
  return false;
}
}  // namespace

bool ISQ_save_anim(KDX_imseq *, const char *prefix, int mode) {
  static const char *what[] = {"sequence", "animated GIF", "MPEG", "JPEG series", "PNG series"};
  // A mode outside 1..4 is reported as "sequence".
  return not_built_save(what[(mode >= 1 && mode <= 4) ? mode : 0], prefix);
}
bool ISQ_save_raw(KDX_imseq *, const char *prefix) { return not_built_save("raw", prefix); }
bool ISQ_save_raw_montage(KDX_imseq *, const char *prefix) { return not_built_save("raw montage", prefix); }

void ISQ_relabel_save(KDX_imseq *seq) {
  if (seq == nullptr || seq->save_button == nullptr) return;
  KDX_set_widget_label(seq->save_button, ISQ_save_label(&seq->options));
}
