#include "widgets/imseq/save_frames.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "image/mri_cut.h"
#include "image/mri_dup2D.h"
#include "image/mri_warp2D.h"
#include "plot/memplot_rgb.h"
#include "runtime/environ.h"
#include "runtime/prefilter.h"
#include "widgets/imseq/image_fetch.h"
#include "widgets/imseq/image_processing.h"
#include "widgets/imseq/overlay_label.h"
#include "widgets/overlay_blending.h"
#include "widgets/x_images.h"

int ISQ_save_enlargement(const KDX_imseq *seq) {
  const int blow = (seq->aux.saver_blowup >= 1 && seq->aux.saver_blowup <= 8) ? seq->aux.saver_blowup : 1;
  return std::max({seq->zoom_level, blow, 1});
}

namespace {

// Enlarges an rgb image by the save enlargement (nearest neighbour when
// ORNU_IMAGE_ZOOM_NN begins with N); the image itself when no enlargement
// is asked for or none could be made.
MRI_IMAGE *enlarge(const KDX_imseq *seq, MRI_IMAGE *im) {
  const int u = ISQ_save_enlargement(seq);
  if (u <= 1 || im == nullptr || im->kind != MRI_rgb) return im;
  const bool nn = ORNU_noenv("ORNU_IMAGE_ZOOM_NN") != 0;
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
  const int w = im->nx / z, h = im->ny / z;
  if (w < 1 || h < 1) return im;
  int x0 = static_cast<int>(seq->zoom_h * im->nx), y0 = static_cast<int>(seq->zoom_v * im->ny);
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
  MRI_IMAGE *im = XImage_to_mri(seq->context, seq->given_ximage, seq->shown.plot != nullptr ? 3 : flags);
  if (im == nullptr) return nullptr;
  im = enlarge(seq, im);
  draw_plot(im, seq->shown.plot);
  return zoom_crop(seq, im);
}

namespace {

// Replaces *im by the result of f when f gives one.
template <class F>
void replace_with(MRI_IMAGE **im, F f) {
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
  MRI_IMAGE *ov = ISQ_flipped_overlay(seq, ISQ_getoverlay(index, seq));
  if (ov == nullptr) return;
  replace_with(im, [&](MRI_IMAGE *u) { return ISQ_overlay(seq->context, u, ov, seq->overlay_opacity); });
  mri_free(ov);
}

// Keeps what the display pipeline records about the shown image (its
// automask, scaling and range text) while another image of the sequence
// goes through the pipeline for a save; puts it back afterwards.
class kept_display {
 public:
  explicit kept_display(KDX_imseq *seq) : seq_(seq), mask_(seq->automask_image), shown_(seq->shown) {
    seq->automask_image = nullptr;
    std::memcpy(label_, seq->range_label, sizeof label_);
  }
  ~kept_display() {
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

MRI_IMAGE *ISQ_sequence_picture(KDX_imseq *seq, int index, bool with_plot) {
  if (seq == nullptr || seq->getter == nullptr) return nullptr;
  MRI_IMAGE *raw = ISQ_getimage(index, seq);
  if (raw == nullptr) return nullptr;
  const kept_display keep(seq);
  seq->shown.make_float_copy = 0;
  MRI_IMAGE *im = ISQ_process_mri(index, seq, raw, 0);
  mri_free(raw);
  if (im == nullptr) return nullptr;
  if (im->kind != MRI_rgb && im->kind != MRI_short) {
    mri_free(im);
    return nullptr;
  }
  merge_overlay(seq, index, &im);
  if (ORNU_yesenv("ORNU_IMAGE_SAVESQUARE")) replace_with(&im, [](MRI_IMAGE *r) { return mri_square_pixels(r); });
  if (im->kind == MRI_short) replace_with(&im, [&](MRI_IMAGE *r) { return ISQ_short_to_rgb(seq->context, 0, r); });
  if (im->kind != MRI_rgb) {
    mri_free(im);
    return nullptr;
  }
  im = enlarge(seq, im);
  if (with_plot && ISQ_overlays_shown(seq)) {
    memplot_record *plot = ISQ_image_plot(index, seq);
    draw_plot(im, plot);
    memplot_delete(plot);
  }
  return zoom_crop(seq, im);
}

int ISQ_frame_copies(void) {
  int n = ISQ_anim_dup();
  if (n < 1) {
    const double e = ORNU_numenv("ORNU_ANIM_DUP");
    n = std::isfinite(e) ? static_cast<int>(std::clamp(e, -1.0, 1000.0)) : 1;
  }
  return std::clamp(n, 1, 99);
}

std::string ISQ_ppm_stream(const MRI_IMAGE *rgb) {
  if (rgb == nullptr || rgb->kind != MRI_rgb) return std::string();
  std::string s = "P6\n" + std::to_string(rgb->nx) + " " + std::to_string(rgb->ny) + "\n255\n";
  s.append(reinterpret_cast<const char *>(mri_rgb_bytes(const_cast<MRI_IMAGE *>(rgb))),
           static_cast<size_t>(3) * rgb->nx * rgb->ny);
  return s;
}

bool ISQ_write_picture(const ISQ_save_filter &filter, const std::string &file, const MRI_IMAGE *rgb) {
  const std::string ppm = ISQ_ppm_stream(rgb);
  if (ppm.empty()) {
    std::fprintf(stderr, "** ERROR: image save to %s: no colour image to write\n", file.c_str());
    return false;
  }
  return ISQ_run_save_filter(filter, file.c_str(), ppm.data(), ppm.size()) == 0;
}

bool ISQ_output_allowed(const std::string &name) {
  struct stat st;
  if (lstat(name.c_str(), &st) != 0 || THD_overwrite_allowed()) return true;
  std::fprintf(stderr, "** ERROR: %s exists: not overwritten (set ORNU_DECONFLICT=OVERWRITE to replace it)\n",
               name.c_str());
  return false;
}

std::string ISQ_dir_of(const std::string &path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

ISQ_frame_dir::ISQ_frame_dir(const std::string &beside) {
  std::string templ = beside + "/ornu_frames_XXXXXX";
  std::vector<char> buf(templ.begin(), templ.end());
  buf.push_back('\0');
  if (mkdtemp(buf.data()) != nullptr) {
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
      if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
      unlink(file(e->d_name).c_str());
    }
    closedir(d);
  }
  rmdir(path_.c_str());
}
