/*
 * Collects colour frames in a process-wide list and shows them in one viewer, which pulls them
 * back through a getter. A frame arrives as a pixel buffer or as a grab of a widget's window,
 * becomes an rgb image and goes to SNAP_store_image, which takes ownership, opens the viewer when
 * needed and redisplays it at the newest frame. A display context must exist before the viewer can
 * open. The destroy notice ends the cycle by clearing the viewer pointer and freeing the frames.
 */
#include "widgets/imseq/snapshot_viewer.h"

#include <Xm/Xm.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "image/mri_copy.h"
#include "image/mri_scale.h"
#include "widgets/imseq/image_saver.h"
#include "widgets/imseq/show.h"
#include "widgets/snapshot.h"
#include "widgets/widget_helpers.h"

namespace {

// Set once by SNAP_make_dc and kept after the viewer closes, so the next viewer uses the same
// context.
KDX_DC *g_dc = nullptr;
KDX_imseq *g_viewer = nullptr;
// The frames, owned: whatever is left when the program ends (a run that
// records with R and quits with the window open) is freed then.
struct Frames : std::vector<MRI_IMAGE *> {
  Frames() = default;
  // Copying is barred because two lists holding the same pointers would free each image twice.
  Frames(const Frames &) = delete;
  Frames &operator=(const Frames &) = delete;
  ~Frames() { release(); }
  void release() {
    for (MRI_IMAGE *im : *this) mri_free(im);
    clear();
  }
};
Frames g_snaps;
bool g_accept_duplicates = false;
// The getter returns the address of this record and ISQ_setup_new keeps that pointer, so it must
// outlive the call. Each status request rewrites it in place, which also changes the counts seen
// through a pointer kept earlier.
KDX_imseq_info g_status{};

// Expects rows packed without padding, width * bytes apart. The caller owns the returned image.
MRI_IMAGE *from_buffer(int width, int height, const unsigned char *pixels, int bytes) {
  const int h = height < 0 ? -height : height;
  if (width < 2 || h < 2 || pixels == nullptr) return nullptr;
  MRI_IMAGE *im = mri_new(width, h, MRI_rgb);
  uint8_t *out = mri_rgb_bytes(im);
  for (int r = 0; r < h; ++r) {
    const unsigned char *in = pixels + static_cast<size_t>(r) * width * bytes;
    // A negative height means bottom-up rows: with height -4, input row 0 goes to output row 3.
    uint8_t *o = out + static_cast<size_t>(height > 0 ? r : h - 1 - r) * width * 3;
    for (int x = 0; x < width; ++x) std::memcpy(o + 3 * x, in + bytes * x, 3);
  }
  return im;
}

// Null entries are skipped in the last loop, but the pads and arrow fields need their own tests
// because a member is read from them. The widgets are only unmanaged, not destroyed, so the call
// can be repeated for each further frame.
void hide_controls(KDX_imseq *seq) {
  std::vector<Widget> gone = {seq->colour_bar,  seq->colr_button,       seq->swap_button,
                              seq->norm_button, seq->opacity_separator, seq->info_label};
  if (seq->arrowpad != nullptr) gone.push_back(seq->arrowpad->form);
  for (KDX_arrowval *av : {seq->arrow_c, seq->arrow_b, seq->arrow_r, seq->arrow_g, seq->opacity_field})
    if (av != nullptr) gone.push_back(av->row_column);
  if (seq->pen_box != nullptr) gone.push_back(seq->pen_box->top);
  for (Widget w : gone)
    if (w != nullptr) XtUnmanageChild(w);
}

// Beside the source window's top-level shell, or at (2, 2) with the source
// lowered when that would leave the screen.
void place_beside(KDX_imseq *seq, Widget w) {
  // Climbs to the outermost shell, since the position and width of the whole window count, not
  // those of w.
  Widget top = w;
  while (XtParent(top) != nullptr) top = XtParent(top);
  Position x0 = 0, y0 = 0;
  XtTranslateCoords(top, 0, 0, &x0, &y0);
  int width = 0;
  KDX_widget_geom(top, &width, nullptr, nullptr, nullptr);
  int x = x0 + width + 1, y = y0 + 1;
  // At least a third of the source's width must remain to its right. On a 1280-pixel screen a
  // 600-wide source at x = 100 gives 701, below the limit of 1080, and the viewer goes beside it;
  // at x = 500 it gives 1101 and the viewer goes to the corner.
  if (x >= seq->context->screen_width - width / 3) {
    if (XtWindow(top) != 0) XLowerWindow(XtDisplay(top), XtWindow(top));
    x = y = 2;
  }
  XtVaSetValues(seq->shell, XmNx, static_cast<Position>(x), XmNy, static_cast<Position>(y), nullptr);
}

}  // namespace

void SNAP_reject_duplicates(void) { g_accept_duplicates = false; }
void SNAP_accept_duplicates(void) { g_accept_duplicates = true; }

MRI_IMAGE *ISQ_snap_to_mri_image(int width, int height, const unsigned char *pixels) {
  return from_buffer(width, height, pixels, 3);
}
MRI_IMAGE *ISQ_snap4_to_mri_image(int width, int height, const unsigned char *pixels) {
  return from_buffer(width, height, pixels, 4);
}

// Without a display context nothing is stored, and the image is not even built.
void ISQ_snapsave(int width, int height, const unsigned char *pixels, Widget w) {
  SNAP_make_dc(w);
  if (g_dc == nullptr) return;
  MRI_IMAGE *im = ISQ_snap_to_mri_image(width, height, pixels);
  if (im != nullptr) SNAP_store_image(im, w);
}

void ISQ_snapshot(Widget w) {
  // The grab reads the widget's window, so an unrealized widget, which has none yet, is turned
  // away.
  if (w == nullptr || !XtIsWidget(w) || XtWindow(w) == 0 || !XtIsManaged(w)) return;
  SNAP_make_dc(w);
  if (g_dc == nullptr) return;
  if (MRI_IMAGE *im = SNAP_grab_image(w, g_dc)) SNAP_store_image(im, w);
}

// Returns nothing; callers test g_dc afterwards. An existing context of the process is preferred,
// and only the creation of a new one needs the widget.
void SNAP_make_dc(Widget w) {
  if (g_dc != nullptr) return;
  if ((g_dc = DC_first_context()) != nullptr) return;
  if (w == nullptr) {
    std::fprintf(stderr, "** Can't snapshot/save with NULL widget!\n");
    return;
  }
  XtAppSetWarningHandler(XtWidgetToApplicationContext(w), ISQ_silent_warning_handler);
  g_dc = KDX_new_DC(w, 4, 0, nullptr, nullptr, 1.0, 0);
}

void SNAP_store_image(MRI_IMAGE *im, Widget w) {
  if (im == nullptr) return;
  // Only the newest frame is compared, so an image equal to an older one is stored again. The
  // image was handed over, so a rejected one is freed here.
  if (!g_accept_duplicates && !g_snaps.empty() && mri_equal(im, g_snaps.back())) {
    std::fprintf(stderr, "++ Image recorder: reject duplicate image at #%d\n", static_cast<int>(g_snaps.size()) - 1);
    mri_free(im);
    return;
  }
  // Stored before the viewer opens, because the viewer gets its images and count from this list.
  // The frame stays stored even if no viewer can be opened.
  g_snaps.push_back(im);
  if (g_viewer == nullptr) {
    SNAP_make_dc(w);
    if (g_dc == nullptr) return;
    g_viewer = open_KDX_imseq(g_dc, SNAP_imseq_getim, nullptr);
    if (g_viewer == nullptr) return;
    drive_KDX_imseq(g_viewer, ISQ_DRIVE_MONTAGE_WRAP, nullptr);
    drive_KDX_imseq(g_viewer, ISQ_DRIVE_REALIZE, nullptr);
    drive_KDX_imseq(g_viewer, ISQ_DRIVE_TITLE, const_cast<char *>("Snapshots"));
    if (w != nullptr) place_beside(g_viewer, w);
  }
  Widget done = g_viewer->done_button;
  if (g_snaps.size() < 2) {
    ISQ_drive_int(g_viewer, ISQ_DRIVE_CONTROLS, 0);
    // Departs from the image alone: where no window manager gives a close button, nothing closed the window.
    if (done != nullptr) {
      XtVaSetValues(done, XmNleftAttachment, XmATTACH_FORM, nullptr);
      XtManageChild(done);
      // Over the picture, which fills the window (its window lies above the button's).
      if (XtIsRealized(done)) XRaiseWindow(XtDisplay(done), XtWindow(done));
    }
  } else {
    // The viewer has to learn the larger frame count before the redisplay below asks for the last
    // index.
    drive_KDX_imseq(g_viewer, ISQ_DRIVE_NEW_SEQUENCE, nullptr);
    ISQ_drive_int(g_viewer, ISQ_DRIVE_CONTROLS, 1);
    // Puts the Done button back beside the montage button, undoing the form attachment of the
    // single-frame layout.
    if (done != nullptr && g_viewer->mont_button != nullptr)
      XtVaSetValues(done, XmNleftAttachment, XmATTACH_WIDGET, XmNleftWidget, g_viewer->mont_button, nullptr);
    hide_controls(g_viewer);
  }
  ISQ_redisplay(g_viewer, static_cast<int>(g_snaps.size()) - 1, ISQ_DRIVE_REDISPLAY);
}

void *SNAP_imseq_getim(int index, int request, void *) {
  // An empty list is reported as one image, because ISQ_setup_new refuses a status without images.
  // The image request then returns null.
  const int n = static_cast<int>(g_snaps.size()), c = std::max(1, n);
  index = std::clamp(index, 0, c - 1);
  switch (request) {
    case ISQ_GET_IMAGE:
    // Hands out a copy: the list keeps its own frame, which it may free while the viewer still
    // holds the image.
    case ISQ_GET_SIZING_IMAGE: return n > 0 ? mri_copy(g_snaps[index]) : nullptr;
    case ISQ_GET_STATUS:
      g_status = KDX_imseq_info{};
      g_status.image_count = g_status.series_count = c;
      g_status.notify = SNAP_imseq_send_CB;
      return &g_status;
    default: return nullptr;
  }
}

void SNAP_imseq_send_CB(KDX_imseq *seq, void *, KDX_imseq_notice *notice) {
  if (notice == nullptr || notice->code != ISQ_NOTE_DESTROY) return;
  // Cleared so that the next snapshot opens a new viewer instead of using the deleted one. The
  // frames go last, after the viewer that reads them.
  if (seq == g_viewer) g_viewer = nullptr;
  ISQ_delete_viewer(seq);
  g_snaps.release();
}

void SNAP_release_frames(void) { g_snaps.release(); }

KDX_imseq *SNAP_viewer(void) { return g_viewer; }
int SNAP_count(void) { return static_cast<int>(g_snaps.size()); }

// The range 0, 0 stands for all frames, so a ranged call with these values does the same as this
// one.
void ISQ_snap_agif_all(const char *prefix) { ISQ_snap_agif_rng(prefix, 0, 0); }
void ISQ_snap_mpeg_all(const char *prefix) { ISQ_snap_mpeg_rng(prefix, 0, 0); }
void ISQ_snap_jpeg_all(const char *prefix) { ISQ_snap_jpeg_rng(prefix, 0, 0); }
void ISQ_snap_png_all(const char *prefix) { ISQ_snap_png_rng(prefix, 0, 0); }
void ISQ_snap_agif_rng(const char *prefix, int first, int last) {
  if (g_viewer != nullptr) ISQ_save_anim(g_viewer, prefix, first, last, 1);
}
void ISQ_snap_mpeg_rng(const char *prefix, int first, int last) {
  if (g_viewer != nullptr) ISQ_save_anim(g_viewer, prefix, first, last, 2);
}
void ISQ_snap_jpeg_rng(const char *prefix, int first, int last) {
  if (g_viewer != nullptr) ISQ_save_anim(g_viewer, prefix, first, last, 3);
}
void ISQ_snap_png_rng(const char *prefix, int first, int last) {
  if (g_viewer != nullptr) ISQ_save_anim(g_viewer, prefix, first, last, 4);
}
