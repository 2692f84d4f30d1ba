// The range saver shared by the Save button and ISQ_save_anim: images
// first..last rebuilt and written as numbered files through a filter, or as
// frames in a private directory assembled into an animated GIF or an
// MPEG-1 movie.  Internal to the viewer.
#pragma once

#include <X11/Intrinsic.h>

#include <string>

#include "widgets/imseq/imseq.h"
#include "widgets/imseq/save_filters.h"

enum class ISQ_range_kind { agif, mpeg, numbered };

struct ISQ_range_job {
  ISQ_range_kind kind = ISQ_range_kind::numbered;
  int first = 0, last = 0;
  // numbered files: the filter and the name pattern's digit count
  // (prefix, the image number in that many digits, ".", the suffix)
  const ISQ_save_filter *filter = nullptr;
  int digits = 5;
  Widget meter = nullptr;  // progress meter, or null
  // The Save button's progress on standard output in place of the
  // summary: "writing W x H .suffix files" at the first numbered image and
  // "." for each image whose number ends in 5; an animation then says
  // only what it runs (no start, end or overwrite lines).
  bool saver_lines = false;
  // The words of a failed frame: the Save button's, or a save routine's
  // (with the bell).
  ISQ_pipe_voice voice = ISQ_pipe_voice::routine_frame;
  // An animation whose last image is missing is refused, its frames dropped
  // (the Save button's range); otherwise a missing last image is skipped.
  bool refuse_missing_last = false;
  // An animation that made no frame says so (the Save button's range) or
  // says nothing (the save routine).
  bool say_no_frames = true;
  // Where given, gets the number of numbered files written.
  int *written = nullptr;
};

// The MPEG encoder's arguments after its program: frame rate, input frame
// pattern, bit rate, quality, group pattern and output, from
// ORNU_MPEG_FRAMERATE (a positive number, default 24), ORNU_MPEG_QSCALE
// (1..31, default 11) and ORNU_MPEG_PATTERN (words of letters, digits and
// "-:._+"; default "-g 1" with one copy per image, else none).  Unusable
// values are warned about and replaced by the defaults.
std::vector<std::string> ISQ_mpeg_arguments(const std::string &frames, int copies, const std::string &output);

// Runs the job with the prefix (ending in "."): true when every file, or
// the animation, was written.  Messages as the savers give them.
bool ISQ_save_range(KDX_imseq *seq, const std::string &prefix, const ISQ_range_job &job);
