/*
 * Produces the pictures that get saved and hands them to the converter pipelines. One path starts
 * from the image shown in the window, the other fetches an image of the sequence and takes it
 * through the display processing again; both may square the pixels, then enlarge, draw the vector
 * plot and crop, in that order. The steps pass ownership along: a step that makes a new image
 * frees the one it was given. Processing another image overwrites the viewer's records of the
 * shown one, so these are set aside and restored around it. The result goes out as a PPM stream,
 * and a private directory holds temporary frames.
 */
#include "widgets/imseq/save_frames.h"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdarg>
#include <cstring>

#include "image/mri_cut.h"
#include "image/mri_dup2D.h"
#include "image/mri_warp2D.h"
#include "plot/memplot_rgb.h"
#include "runtime/environ.h"
#include "runtime/file_system.h"
#include "runtime/prefilter.h"
#include "widgets/imseq/image_fetch.h"
#include "widgets/imseq/image_processing.h"
#include "widgets/imseq/overlay_label.h"
#include "widgets/overlay_blending.h"
#include "widgets/x_images.h"

namespace {
bool g_imsave_debug = false;
}  // namespace

void ISQ_set_imsave_debug(bool on) { g_imsave_debug = on; }

void ISQ_imsave_debug(const char *fmt, ...) {
  if (!g_imsave_debug) return;
  va_list ap;
  va_start(ap, fmt);
  std::vfprintf(stderr, fmt, ap);
  va_end(ap);
}

int ISQ_save_enlargement(const KDX_imseq *seq) {
  // A blow-up outside 1..8 counts as 1 and is not clamped: zoom 2 with blow-up 4 gives 4, but zoom
  // 3 with blow-up 9 gives 3.
  const int blow = (seq->aux.saver_blowup >= 1 && seq->aux.saver_blowup <= 8) ? seq->aux.saver_blowup : 1;
  return std::max({seq->zoom_level, blow, 1});
}

namespace {

// Enlarges an rgb image by the save enlargement (nearest neighbour when
// ORNU_IMAGE_ZOOM_NN begins with N); the image itself when no enlargement
// is asked for or none could be made.
MRI_IMAGE *enlarge(const KDX_imseq *seq, MRI_IMAGE *im, const char *note) {
  // Takes ownership of im: the caller must go on with the returned pointer, as the old image is
  // freed once a larger one exists.
  const int u = ISQ_save_enlargement(seq);
  if (u <= 1 || im == nullptr || im->kind != MRI_rgb) return im;
  ISQ_imsave_debug("%s", note);
  const bool nn = ORNU_noenv("ORNU_IMAGE_ZOOM_NN") != 0;
  // The mode is a setting outside the call, so it is put back to 7 straight afterwards and covers
  // this one enlargement only.
  if (nn) mri_dup2D_mode(-7);
  MRI_IMAGE *big = mri_dup2D(u, im);
  if (nn) mri_dup2D_mode(7);
  if (big == nullptr) return im;
  mri_free(im);
  return big;
}

// The zoomed-crop rule: with a zoom above 1, no blow-up, a 1 x 1 montage
// and ORNU_CROP_ZOOMSAVE set to yes, only the visible part is kept.
MRI_IMAGE *zoom_crop(const KDX_imseq *seq, MRI_IMAGE *im) {
  const int z = seq->zoom_level;
  if (im == nullptr || z <= 1 || seq->aux.saver_blowup > 1 || seq->montage[0] * seq->montage[1] > 1 ||
      im->kind != MRI_rgb || !ORNU_yesenv("ORNU_CROP_ZOOMSAVE"))
    return im;
  // With no blow-up the image was enlarged by the zoom itself, so dividing by z gives the visible
  // size. For nx 512 and z 2, w is 256.
  const int w = im->nx / z, h = im->ny / z;
  if (w < 1 || h < 1) return im;
  ISQ_imsave_debug("  crop zoomed image\n");
  int x0 = static_cast<int>(seq->zoom_h * im->nx), y0 = static_cast<int>(seq->zoom_v * im->ny);
  // Keeps the window inside the image: with nx 512 and w 256, zoom_h 0.25 cuts columns 128 to 383,
  // while 0.75 would start at 384 and is moved back to 256.
  x0 = std::clamp(x0, 0, im->nx - w);
  y0 = std::clamp(y0, 0, im->ny - h);
  MRI_IMAGE *cut = mri_cut_2D(im, x0, x0 + w - 1, y0, y0 + h - 1);
  if (cut == nullptr) return im;
  mri_free(im);
  return cut;
}

}  // namespace

namespace {

// Draws a vector plot over the whole of an rgb image, as the window draws
// it over the shown image.
void draw_plot(MRI_IMAGE *im, const memplot_record *plot) {
  if (im == nullptr || im->kind != MRI_rgb || plot == nullptr) return;
  memplot_RGB_set_flag(1);
  memplot_to_RGB_sef(im, plot, 0, 0, 1);
  memplot_RGB_set_flag(0);
}

}  // namespace

MRI_IMAGE *ISQ_window_picture(KDX_imseq *seq, int flags) {
  if (seq == nullptr || seq->given_ximage == nullptr) return nullptr;
  ISQ_imsave_debug("IMSAVE: convert XImage to RGB\n");
  // A plot forces colour output because draw_plot leaves any image that isn't rgb untouched.
  MRI_IMAGE *im = XImage_to_mri(seq->context, seq->given_ximage, seq->shown.plot != nullptr ? 3 : flags);
  if (im == nullptr) return nullptr;
  if (ORNU_yesenv("ORNU_IMAGE_SAVESQUARE")) {
    ISQ_imsave_debug("  square-ize aspect\n");
    // The squaring works from the pixel spacings, so those of the shown image are set first.
    im->dx = seq->shown.pixel_dx;
    im->dy = seq->shown.pixel_dy;
    if (MRI_IMAGE *sq = mri_square_pixels(im)) {
      mri_free(im);
      im = sq;
    }
  }
  // The painting effect is not applied again: the window's picture
  // already carries it, and a second pass would save another picture.
  im = enlarge(seq, im, "  zooming\n");
  if (seq->shown.plot != nullptr && im->kind == MRI_rgb) ISQ_imsave_debug("  overlay geometry stuff\n");
  // Drawn after enlarging, so its lines have the final resolution, and before cropping, because
  // the plot is laid over the whole image.
  draw_plot(im, seq->shown.plot);
  return zoom_crop(seq, im);
}

namespace {

// Replaces *im by the result of f when f gives one.
template <class F>
void replace_with(MRI_IMAGE **im, F f) {
  // A null result or the same pointer leaves *im as it was, so a step that fails or has nothing to
  // do never loses the picture.
  MRI_IMAGE *next = f(*im);
  if (next != nullptr && next != *im) {
    mri_free(*im);
    *im = next;
  }
}

// The caller's overlay of image `index`, turned like the image and masked
// as on screen, merged in unless overlays are hidden, transparent or mixed
// with the underlay.
void merge_overlay(KDX_imseq *seq, int index, MRI_IMAGE **im) {
  if (!ISQ_overlays_shown(seq)) return;
  ISQ_imsave_debug("  fetch overlay image\n");
  MRI_IMAGE *got = ISQ_getoverlay(index, seq);
  if (got != nullptr) ISQ_imsave_debug("  flip overlay?\n");
  MRI_IMAGE *ov = ISQ_flipped_overlay(seq, got);
  if (ov == nullptr) return;
  ISQ_imsave_debug("  merge overlay and underlay images\n");
  // If the merge yields nothing, the underlay is saved without its overlay; ov is freed in either
  // case.
  replace_with(im, [&](MRI_IMAGE *u) { return ISQ_overlay(seq->context, u, ov, seq->overlay_opacity); });
  mri_free(ov);
}

// Keeps what the display pipeline records about the shown image (its
// automask, scaling and range text) while another image of the sequence
// goes through the pipeline for a save; puts it back afterwards.
class kept_display {
 public:
  explicit kept_display(KDX_imseq *seq) : seq_(seq), mask_(seq->automask_image), shown_(seq->shown) {
    // The shown image's mask is detached, not copied, so processing another image can neither free
    // nor replace it.
    seq->automask_image = nullptr;
    std::memcpy(label_, seq->range_label, sizeof label_);
  }
  ~kept_display() {
    // The mask left by the other image is freed before the kept one returns. Only the fields
    // listed below are restored; a further record changed by the pipeline would have to be added
    // here.
    mri_free(seq_->automask_image);
    seq_->automask_image = mask_;
    ISQ_display_state &st = seq_->shown;
    st.clip_bot = shown_.clip_bot;
    st.clip_top = shown_.clip_top;
    st.clip_used = shown_.clip_used;
    st.short_scale = shown_.short_scale;
    st.short_level = shown_.short_level;
    st.make_float_copy = shown_.make_float_copy;
    std::memcpy(seq_->range_label, label_, sizeof label_);
  }
  kept_display(const kept_display &) = delete;
  kept_display &operator=(const kept_display &) = delete;

 private:
  KDX_imseq *seq_;
  MRI_IMAGE *mask_;
  ISQ_display_state shown_;
  char label_[sizeof(KDX_imseq::range_label)];
};

}  // namespace

MRI_IMAGE *ISQ_processed_picture(KDX_imseq *seq, int index, bool with_overlay) {
  if (seq == nullptr || seq->getter == nullptr) return nullptr;
  ISQ_imsave_debug("IMSAVE: fetch underlay image #%d\n", index);
  MRI_IMAGE *raw = ISQ_getimage(index, seq);
  if (raw == nullptr) return nullptr;
  // Must stand before the first change to seq->shown and live until the return, so that the
  // overlay merge still sees this image's own records. The destructor covers the early return as
  // well.
  const kept_display keep(seq);
  seq->shown.make_float_copy = 0;
  ISQ_imsave_debug("  process image\n");
  MRI_IMAGE *im = ISQ_process_mri(index, seq, raw, 0);
  // The raw image is no longer needed, whether or not processing succeeded.
  mri_free(raw);
  if (im == nullptr) return nullptr;
  if (with_overlay) merge_overlay(seq, index, &im);
  if (ORNU_yesenv("ORNU_IMAGE_SAVESQUARE")) {
    ISQ_imsave_debug(with_overlay ? "  square-ize aspect ratio\n" : "  square-ate aspect ratio\n");
    replace_with(&im, [](MRI_IMAGE *r) { return mri_square_pixels(r); });
  }
  return im;
}

MRI_IMAGE *ISQ_sequence_picture(KDX_imseq *seq, int index, bool with_plot) {
  MRI_IMAGE *im = ISQ_processed_picture(seq, index, true);
  if (im == nullptr) return nullptr;
  // A short image holds palette indices, which the enlargement and the plot would pass over; it
  // has to become rgb first.
  if (im->kind == MRI_short) {
    ISQ_imsave_debug("  convert to RGB\n");
    replace_with(&im, [&](MRI_IMAGE *r) { return ISQ_short_to_rgb(seq->context, 0, r); });
  }
  // Reached with another kind, for instance when the colour conversion gave nothing; the image is
  // freed and the caller gets null.
  if (im->kind != MRI_rgb) {
    mri_free(im);
    return nullptr;
  }
  im = enlarge(seq, im, "  zoom zoom zoom\n");
  // Hiding the overlays hides the plot too, even when the caller asked for it.
  if (with_plot && ISQ_overlays_shown(seq)) {
    ISQ_imsave_debug("  get geometry overlay?\n");
    memplot_record *plot = ISQ_image_plot(index, seq);
    if (plot != nullptr) ISQ_imsave_debug("  perform geometry overlay\n");
    draw_plot(im, plot);
    memplot_delete(plot);
  }
  return zoom_crop(seq, im);
}

int ISQ_frame_copies(void) {
  int n = ISQ_anim_dup();
  if (n < 1) {
    const double e = ORNU_numenv("ORNU_ANIM_DUP");
    // Clamped as a double before the cast, since converting an out-of-range value to int is
    // undefined; infinity and NaN give 1. A setting of 250 ends as 99, and 0 as 1.
    n = std::isfinite(e) ? static_cast<int>(std::clamp(e, -1.0, 1000.0)) : 1;
  }
  return std::clamp(n, 1, 99);
}

std::string ISQ_ppm_stream(const MRI_IMAGE *rgb) {
  if (rgb == nullptr || rgb->kind != MRI_rgb) return std::string();
  std::string s = "P6\n" + std::to_string(rgb->nx) + " " + std::to_string(rgb->ny) + "\n255\n";
  // The size_t factor comes first so the product can't overflow int. A 640 x 480 image gives a
  // 15-byte header and 921600 colour bytes, 921615 in all.
  s.append(reinterpret_cast<const char *>(mri_rgb_bytes(const_cast<MRI_IMAGE *>(rgb))),
           static_cast<size_t>(3) * rgb->nx * rgb->ny);
  return s;
}

bool ISQ_write_picture(const ISQ_save_filter &filter, const std::string &file, const MRI_IMAGE *rgb,
                       ISQ_pipe_voice voice) {
  const std::string ppm = ISQ_ppm_stream(rgb);
  // An empty stream means a null or non-rgb image, as a valid one has at least its header.
  if (ppm.empty()) {
    std::fprintf(stderr, "** ERROR: image save to %s: no colour image to write\n", file.c_str());
    return false;
  }
  ISQ_imsave_debug("  piping image to '%s'\n", filter.stages.empty() ? "" : filter.stages[0][0].c_str());
  const bool ok = ISQ_run_save_filter(filter, file.c_str(), ppm.data(), ppm.size(), voice) == 0;
  ISQ_imsave_debug("  pipe done\n");
  return ok;
}

bool ISQ_output_allowed(const std::string &name) {
  if (!THD_name_exists(name.c_str()) || THD_overwrite_allowed()) return true;
  std::fprintf(stderr, "** ERROR: %s exists: not overwritten (set ORNU_DECONFLICT=OVERWRITE to replace it)\n",
               name.c_str());
  return false;
}

std::string ISQ_dir_of(const std::string &path) {
  const size_t slash = path.rfind('/');
  // "a.jpg" gives ".", "/a.jpg" gives "/" and "out/a.jpg" gives "out"; the root needs its own case
  // because the substring would be empty.
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

ISQ_frame_dir::ISQ_frame_dir(const std::string &beside) {
  std::string templ = beside + "/ornu_frames_XXXXXX";
  // mkdtemp replaces the six X's in place, so it needs a writable, null-terminated copy.
  std::vector<char> buf(templ.begin(), templ.end());
  buf.push_back('\0');
  if (mkdtemp(buf.data()) != nullptr) {
    // Set only on success; an empty path is what makes ok() false and the destructor do nothing.
    path_ = buf.data();
  } else {
    std::fprintf(stderr, "** ERROR: can't make a private directory in %s for the frames: %s\n", beside.c_str(),
                 std::strerror(errno));
  }
}

ISQ_frame_dir::~ISQ_frame_dir() {
  if (path_.empty() || keep_) return;
  if (DIR *d = opendir(path_.c_str())) {
    while (dirent *e = readdir(d)) {
      // rmdir works only on an empty directory, so the entries go first, except the two that every
      // directory has. Subdirectories aren't descended into, so only files belong here.
      if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
      unlink(file(e->d_name).c_str());
    }
    closedir(d);
  }
  rmdir(path_.c_str());
}
