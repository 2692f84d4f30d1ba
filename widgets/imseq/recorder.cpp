/*
 * Keeps copies of what a viewer displays and shows them in a second viewer. ISQ_record_addim
 * stores the copy in seq->aux.recording, then opens the second viewer through ISQ_record_open or
 * refreshes it through ISQ_record_update. That viewer pulls its pictures, plots and status through
 * ISQ_record_getim, with the recording viewer as data. Its destroy notice returns through
 * ISQ_record_send_CB, which frees the recording. The images and plots vectors must change
 * together, as one index serves both.
 */
#include "widgets/imseq/recorder.h"

#include <algorithm>

#include "image/mri_rgb.h"
#include "plot/memplot.h"
#include "widgets/imseq/aux_windows.h"
#include "widgets/imseq/pointer.h"
#include "widgets/imseq/save_button_label.h"
#include "widgets/widget_helpers.h"
#include "widgets/x_images.h"

namespace {

bool live(const KDX_imseq *seq) { return seq != nullptr && seq->live_state >= 2; }

// A missing recording counts as 0, so callers can test the count before touching the record.
int count_of(const ISQ_recording *r) { return r != nullptr ? static_cast<int>(r->images.size()) : 0; }

void free_recording(ISQ_recording *r) {
  if (r == nullptr) return;
  for (MRI_IMAGE *im : r->images) mri_free(im);
  for (memplot_record *p : r->plots) memplot_delete(p);
  delete r;
}

}  // namespace

// With five images and the recorder showing index 2, position -1 puts the copy at 3 for method 1,
// at 2 for method -1, and in place of 2 for method 0.
void ISQ_record_addim(KDX_imseq *seq, int position, int method) {
  if (!live(seq) || seq->is_recorder || seq->given_ximage == nullptr) return;
  if (seq->aux.recording == nullptr) {
    seq->aux.recording = new ISQ_recording();
    method = 1;
  }
  ISQ_recording *r = seq->aux.recording;
  MRI_IMAGE *im = XImage_to_mri(seq->context, seq->given_ximage, 3);
  // This can leave a new recording with no images; the test for n == 0 below makes the next call
  // start it at index 0.
  if (im == nullptr) return;
  const int n = count_of(r);
  int t = -1;
  // The relative positions need an open recorder viewer to ask for its index. Without one, a
  // negative position inserts at the front.
  if (position < 0 && r->viewer != nullptr) {
    int32_t cur = -1;
    drive_KDX_imseq(r->viewer, ISQ_DRIVE_GET_INDEX, &cur);
    t = cur;
    // Stepping stops at the ends: -2 on the first image stays on it, and -3 on the last image
    // stays there.
    if (position == -2 && t > 0) --t;
    if (position == -3 && t < n - 1) ++t;
    if (t >= n) t = n - 1;  // an index past the end stands for the last image
    if (t < 0) {
      t = -1;
      method = 1;
    }
  } else if (position < 0 || n == 0) {
    t = -1;
    method = 1;
  } else {
    // A huge position therefore means the last image: with n = 5, t is 4 and method 1 appends at
    // 5.
    t = std::min(position, n - 1);
  }
  int at = t;
  if (method == 0 && t >= 0) {
    mri_free(r->images[t]);
    r->images[t] = im;
    memplot_delete(r->plots[t]);
  } else {
    at = method > 0 ? t + 1 : std::max(t, 0);
    r->images.insert(r->images.begin() + at, im);
    // The null entry keeps plots as long as images and gives the assignment below a slot to fill;
    // the replace branch has already deleted its old plot.
    r->plots.insert(r->plots.begin() + at, nullptr);
  }
  // The vector plot drawn over the image goes with it.
  r->plots[at] = seq->shown.plot != nullptr ? memplot_copy(seq->shown.plot) : nullptr;
  r->status.image_count = r->status.series_count = std::max(1, count_of(r));
  if (r->viewer != nullptr)
    ISQ_record_update(seq, at);
  else
    ISQ_record_open(seq);
}

// If no viewer can be opened the recording is kept with a null viewer, so the next recorded image
// tries again.
void ISQ_record_open(KDX_imseq *seq) {
  if (!live(seq) || count_of(seq->aux.recording) < 1) return;
  ISQ_recording *r = seq->aux.recording;
  r->status.image_count = r->status.series_count = count_of(r);
  r->status.notify = ISQ_record_send_CB;
  KDX_imseq *rv = open_KDX_imseq(seq->context, ISQ_record_getim, seq);
  if (rv == nullptr) return;
  r->viewer = rv;
  // Set before the viewer is driven, because ISQ_record_send_CB finds the recording through this
  // link.
  rv->aux.parent = seq;
  drive_KDX_imseq(rv, ISQ_DRIVE_MAKE_RECORDER, nullptr);
  drive_KDX_imseq(rv, ISQ_DRIVE_REALIZE, nullptr);
  ISQ_drive_int(rv, ISQ_DRIVE_NEW_IMAGE, count_of(r) - 1);
  if (!seq->panning && !seq->is_recorder) ISQ_set_pen_mode(seq, 0);
  if (seq->colour_bar != nullptr && XtWindow(seq->colour_bar) != 0)
    KDX_alter_widget_cursor(seq->colour_bar, -132, "#ffb700", "blue");
}

// The new sequence is given seq as its data, the same pointer ISQ_record_open passed, so the
// getter goes on reading this recording.
void ISQ_record_update(KDX_imseq *seq, int index) {
  if (seq == nullptr || seq->aux.recording == nullptr || seq->aux.recording->viewer == nullptr) return;
  ISQ_recording *r = seq->aux.recording;
  const int n = count_of(r);
  if (n < 1) return;
  drive_KDX_imseq(r->viewer, ISQ_DRIVE_NEW_SEQUENCE, seq);
  ISQ_drive_int(r->viewer, ISQ_DRIVE_NEW_IMAGE, std::clamp(index, 0, n - 1));
}

// The count c is at least 1, so the clamp has a valid range even when nothing is recorded. With
// three images, index 7 reads slot 2.
void *ISQ_record_getim(int index, int request, void *data) {
  auto *seq = static_cast<KDX_imseq *>(data);
  ISQ_recording *r = seq != nullptr ? seq->aux.recording : nullptr;
  const int n = count_of(r), c = std::max(1, n);
  index = std::clamp(index, 0, c - 1);
  switch (request) {
    case ISQ_GET_IMAGE:
    case ISQ_GET_SIZING_IMAGE: return (n > 0 && r->images[index] != nullptr) ? mri_to_rgb(r->images[index]) : nullptr;
    case ISQ_GET_STATUS:
      if (r == nullptr) return nullptr;
      r->status.image_count = r->status.series_count = c;
      r->status.notify = ISQ_record_send_CB;
      // This record is part of the recording, so the pointer is good only until the recording is
      // freed.
      return &r->status;
    case ISQ_GET_LINES: return (n > 0 && r->plots[index] != nullptr) ? memplot_copy(r->plots[index]) : nullptr;
    default: return nullptr;
  }
}

void ISQ_record_send_CB(KDX_imseq *rv, void *, KDX_imseq_notice *notice) {
  if (rv == nullptr || notice == nullptr || notice->code != ISQ_NOTE_DESTROY) return;
  KDX_imseq *seq = rv->aux.parent;
  // Comparing the viewer keeps a late notice from freeing a recording that belongs to another
  // recorder viewer.
  if (seq != nullptr && seq->aux.recording != nullptr && seq->aux.recording->viewer == rv) {
    free_recording(seq->aux.recording);
    seq->aux.recording = nullptr;
    if (seq->record_when >= 2) {
      seq->record_when = 1;
      if (seq->record_when_box != nullptr) KDX_set_bbox(seq->record_when_box, 1);
      if (seq->record_button != nullptr) KDX_invert_widget(seq->record_button);
    }
  }
  // The status given out by ISQ_record_getim lay in the recording freed above, so the pointer is
  // cleared before the viewer record is deleted.
  rv->status = nullptr;
  ISQ_delete_viewer(rv);
}

void ISQ_record_CB(Widget, XtPointer s, XtPointer) {
  auto *seq = static_cast<KDX_imseq *>(s);
  if (!live(seq)) return;
  if (seq->record_when_box != nullptr) {
    const int when = static_cast<int>(KDX_val_bbox(seq->record_when_box));
    if (when != seq->record_when) {
      // The button is inverted when recording crosses between off (below 2) and on: 1 to 2 flips
      // it, 2 to 4 does not.
      if ((when >= 2) != (seq->record_when >= 2) && seq->record_button != nullptr)
        KDX_invert_widget(seq->record_button);
      seq->record_when = when;
    }
  }
  if (seq->record_where_box != nullptr) seq->record_where = static_cast<int>(KDX_val_bbox(seq->record_where_box));
}

void ISQ_record_kill_CB(Widget, XtPointer s, XtPointer) {
  auto *rv = static_cast<KDX_imseq *>(s);
  if (!live(rv) || !rv->is_recorder || rv->aux.parent == nullptr || rv->aux.parent->aux.recording == nullptr) return;
  ISQ_recording *r = rv->aux.parent->aux.recording;
  int32_t cur = -1;
  drive_KDX_imseq(rv, ISQ_DRIVE_GET_INDEX, &cur);
  if (cur < 0 || cur >= count_of(r)) return;
  mri_free(r->images[cur]);
  // The slot stays so that later images keep their numbers; the nulls are what ISQ_record_getim
  // tests for.
  r->images[cur] = nullptr;
  memplot_delete(r->plots[cur]);
  r->plots[cur] = nullptr;
  ISQ_redisplay(rv, -1, ISQ_DRIVE_REDISPLAY);
}

// A live recorder viewer is destroyed and its notice does the freeing, hence the return: the
// recording must not be freed a second time. Otherwise it is freed here.
void ISQ_record_close(KDX_imseq *seq) {
  if (seq == nullptr || seq->aux.recording == nullptr) return;
  if (KDX_imseq *rv = seq->aux.recording->viewer) {
    if (rv->live_state > 0) {
      drive_KDX_imseq(rv, ISQ_DRIVE_DESTROY, nullptr);  // frees the sequence and the record
      return;
    }
  }
  free_recording(seq->aux.recording);
  seq->aux.recording = nullptr;
}
