// The pictures the savers write and the places they write them: the
// window's displayed image as colours, a rebuilt image of the sequence as
// colours, the PPM stream fed to a converter, the output check of the
// overwrite rule and a private directory for temporary frames.  Internal to
// the viewer; GUI thread only.
#pragma once

#include <string>
#include <vector>

#include "widgets/imseq/imseq.h"
#include "widgets/imseq/save_filters.h"

// The image saver's debug switch (ORNU_IMSAVE_DEBUG, read once per save
// by the Save button's chooser) and its printf-style lines on standard
// error, printed only while the switch is on.
void ISQ_set_imsave_debug(bool on);
void ISQ_imsave_debug(const char *fmt, ...) __attribute__((format(printf, 1, 2)));

// The enlargement a save uses: the larger of the zoom and the saver's
// blow-up factor (at least 1).
int ISQ_save_enlargement(const KDX_imseq *seq);

// The displayed image at image size as a new rgb image (flags as for
// XImage_to_mri: 3 forces colour output, as does a vector plot), made
// square with the shown pixel spacings when ORNU_IMAGE_SAVESQUARE is yes
// (the painting effect, when on, is already in it), enlarged by the save
// enlargement, the viewer's vector plot (with the label) drawn in, and cut
// to the visible part under the zoomed-crop rule; null when nothing is
// displayed.  The caller frees it.
MRI_IMAGE *ISQ_window_picture(KDX_imseq *seq, int flags);

// Image `index` processed as for display (no float copy), the display's
// records of the shown image kept; with_overlay merges its overlay as on
// screen; squared on request.  A new image (rgb or palette indices), or
// null when the caller has no image there.
MRI_IMAGE *ISQ_processed_picture(KDX_imseq *seq, int index, bool with_overlay);

// Image `index` of the sequence rebuilt for saving through the display
// pipeline: fetched (crop and slab projection), processed as for display
// (transforms, scaling, turns), its overlay masked and merged as on screen,
// made square on request, turned into colours and enlarged like the window
// picture; with_plot adds its vector plot and label as the display draws
// them.  A new rgb image, or null when the caller has no image there.
MRI_IMAGE *ISQ_sequence_picture(KDX_imseq *seq, int index, bool with_plot);

// The frame-duplication count of an animation: the value set with
// ISQ_set_anim_dup when 1 or more, else ORNU_ANIM_DUP, kept within 1..99.
int ISQ_frame_copies(void);

// The binary PPM stream ("P6", width, height, 255, rgb bytes) of an rgb
// image; empty for any other image.
std::string ISQ_ppm_stream(const MRI_IMAGE *rgb);

// Pipes an rgb image through the filter into the file (the save filter's
// rules: no shell, the overwrite rule, nothing partial left behind).  True
// when the file was written.
// `voice` chooses the words of a pipe failure (see ISQ_run_save_filter).
bool ISQ_write_picture(const ISQ_save_filter &filter, const std::string &file, const MRI_IMAGE *rgb,
                       ISQ_pipe_voice voice = ISQ_pipe_voice::save_one);

// True when `name` may be written: it does not exist, or the overwrite
// setting is on.  Otherwise false after an error naming the file.
bool ISQ_output_allowed(const std::string &name);

// The directory part of a path ("." when there is none).
std::string ISQ_dir_of(const std::string &path);

// A private directory (mode 0700, made by mkdtemp beside the output) for
// the temporary files of one save.  Removed with what it holds when the
// record goes, unless keep() was called.
class ISQ_frame_dir {
 public:
  explicit ISQ_frame_dir(const std::string &beside);
  ~ISQ_frame_dir();
  ISQ_frame_dir(const ISQ_frame_dir &) = delete;
  ISQ_frame_dir &operator=(const ISQ_frame_dir &) = delete;
  bool ok() const { return !path_.empty(); }
  const std::string &path() const { return path_; }
  std::string file(const std::string &name) const { return path_ + "/" + name; }
  void keep() { keep_ = true; }

 private:
  std::string path_;
  bool keep_ = false;
};
