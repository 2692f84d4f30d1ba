/*
 * Turns a run of a viewer's images into files. ISQ_save_range checks the range and picks a path by
 * job kind: save_numbered writes one file per image, while save_animation writes temporary frames
 * and has an external program join them. Both paths walk from first to last, rebuild an image with
 * ISQ_sequence_picture, write it through a filter, free it and move the progress meter.
 * ISQ_mpeg_arguments supplies the movie encoder's words from the environment. A missing image is
 * skipped, so a run with gaps can still succeed.
 */
#include "widgets/imseq/range_saver.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <regex>

#include "image/files/mri_write.h"
#include "numeric/image_entropy.h"
#include "runtime/environ.h"
#include "runtime/file_system.h"
#include "runtime/messages.h"
#include "widgets/imseq/save_frames.h"
#include "widgets/popup_message.h"

namespace {

// regex_match must cover the whole text, so the patterns need no anchors: "24x" fails "[0-9]+".
bool all_match(const std::string &text, const char *pattern) { return std::regex_match(text, std::regex(pattern)); }

// Folds an unset variable and a blank one into the same empty result, so both take the default
// without a warning.
std::string env_text(const char *name) {
  const char *v = my_getenv(name);
  return v != nullptr ? std::string(v) : std::string();
}

}  // namespace

// The output name must stay the last word: save_animation cuts it off and passes the name
// separately to the filter runner.
std::vector<std::string> ISQ_mpeg_arguments(const std::string &frames, int copies, const std::string &output) {
  std::string rate = env_text("ORNU_MPEG_FRAMERATE");
  if (rate.empty()) {
    rate = "24";
  } else if (!all_match(rate, "[0-9]+(\\.[0-9]+)?(/[0-9]+)?") || std::atof(rate.c_str()) <= 0) {
    WARNING_message("ORNU_MPEG_FRAMERATE '%s' is not a positive number: 24 is used", rate.c_str());
    rate = "24";
  }
  std::string q = env_text("ORNU_MPEG_QSCALE");
  if (q.empty()) {
    // The pattern test runs first, so atoi sees one or two digits and cannot overflow; a sign or a
    // fraction fails the pattern. "05" is accepted and passed on as written.
    q = "11";
  } else if (!all_match(q, "[0-9]{1,2}") || std::atoi(q.c_str()) < 1 || std::atoi(q.c_str()) > 31) {
    WARNING_message("ORNU_MPEG_QSCALE '%s' is not a whole number from 1 to 31: 11 is used", q.c_str());
    q = "11";
  }
  std::vector<std::string> words;
  const char *pattern = my_getenv("ORNU_MPEG_PATTERN");
  // Unset and blank differ here: a variable that is set but holds no words counts as good, leaves
  // the word list empty and so switches the default group words off.
  bool use_default = pattern == nullptr;
  if (pattern != nullptr) {
    std::string p = pattern, w;
    bool good = true;
    std::vector<std::string> got;
    // The index runs one step past the end so that the last word is stored too; the size test
    // comes first, so p[i] is not read there. "-g  15" gives "-g" and "15", as empty words between
    // blanks are dropped.
    for (size_t i = 0; i <= p.size(); ++i) {
      if (i == p.size() || p[i] == ' ' || p[i] == '\t') {
        if (!w.empty()) got.push_back(w);
        w.clear();
      } else {
        w += p[i];
      }
    }
    // One unusable word rejects the whole pattern, so an option is not passed on without its
    // value.
    for (const std::string &g : got)
      if (!all_match(g, "[A-Za-z0-9:._+-]+")) good = false;
    if (good) {
      words = got;
    } else {
      WARNING_message("ORNU_MPEG_PATTERN '%s' has characters other than letters, digits and -:._+ : not used", pattern);
      use_default = true;
    }
  }
  if (use_default && copies == 1) words = {"-g", "1"};
  std::vector<std::string> a = {"-r", rate, "-f", "image2", "-i", frames, "-b", "400k", "-qscale", q};
  a.insert(a.end(), words.begin(), words.end());
  a.push_back(output);
  return a;
}

namespace {

// The digit count is a minimum width: prefix "run.", 5 digits, number 42 and suffix "jpg" give
// "run.00042.jpg", and a longer number is not cut.
std::string numbered_name(const std::string &prefix, int digits, int n, const std::string &suffix) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%0*d", digits, n);
  return prefix + buf + "." + suffix;
}

// The early return also avoids dividing by zero for a single image. Truncating after the factor
// 100.9 makes the last image read 100: for images 0 to 3 the meter shows 0, 33, 67, 100. The
// widget is touched only when the percentage changes.
void set_meter(const ISQ_range_job &job, int k, int *last_percent) {
  if (job.meter == nullptr || job.last <= job.first) return;
  const int p = static_cast<int>((k - job.first) * 100.9 / (job.last - job.first));
  if (p != *last_percent) {
    ISQ_imsave_debug("  set meter to %d\n", p);
    KDX_set_meter(job.meter, p);
    *last_percent = p;
  }
}

// A failed write does not stop the run, but it makes the result false even when other files were
// written.
bool save_numbered(KDX_imseq *seq, const std::string &prefix, const ISQ_range_job &job) {
  if (job.filter == nullptr || job.filter->stages.empty()) {
    ERROR_message("no save program for this format");
    return false;
  }
  int written = 0, percent = -1;
  bool all_ok = true;
  std::string first_name, last_name;
  for (int k = job.first; k <= job.last; ++k) {
    set_meter(job, k, &percent);
    MRI_IMAGE *im = ISQ_sequence_picture(seq, k, true);
    // A gap is no failure. File names use the image number k, so the gap shows in the numbering of
    // the files.
    if (im == nullptr) continue;
    if (job.saver_lines) {
      // Both tests are needed to print the heading once: after a first write that fails, written
      // is still 0 but all_ok is false.
      if (written == 0 && all_ok) std::printf("writing %d x %d .%s files", im->nx, im->ny, job.filter->suffix.c_str());
      if (k % 10 == 5) std::printf(".");
      std::fflush(stdout);
    }
    const std::string name = numbered_name(prefix, job.digits, k, job.filter->suffix);
    if (ISQ_write_picture(*job.filter, name, im, job.voice)) {
      if (written == 0) first_name = name;
      last_name = name;
      ++written;
    } else {
      all_ok = false;
    }
    mri_free(im);
  }
  // Set on partial failure as well, so the caller can learn how many files exist when the result
  // is false.
  if (job.written != nullptr) *job.written = written;
  if (written == 0)
    ERROR_message("no image saved for %s", prefix.c_str());
  else if (written == 1 && !job.saver_lines)
    INFO_message("1 image saved in file %s", first_name.c_str());
  else if (!job.saver_lines)
    INFO_message("%d images saved in files %s .. %s", written, first_name.c_str(), last_name.c_str());
  return all_ok && written > 0;
}

// Runs in a fixed order: output name, private directory, colour map for a GIF, frames, then the
// joining program. Returning early lets dir remove the frames; keep() is called where the joining
// program fails.
bool save_animation(KDX_imseq *seq, const std::string &prefix, const ISQ_range_job &job) {
  const ISQ_save_table *t = ISQ_save_filters();
  const bool gif = job.kind == ISQ_range_kind::agif;
  const std::string output = prefix + (gif ? "gif" : "mpg");
  if (!ISQ_output_allowed(output)) return false;
  ISQ_frame_dir dir(ISQ_dir_of(prefix));
  if (!dir.ok()) return false;

  // A copy, because the GIF path appends this run's palette file to the last stage; the shared
  // filter table must not collect such names.
  ISQ_save_filter frame_filter = gif ? t->gif_map : t->ppm;
  if (gif) {
    // The colour map lives in the private frame directory under its own
    // name, not as a fixed name in the working directory.
    const std::string palette = dir.file("palette.ppm");
    MRI_IMAGE *cube = mri_colorcube_palette(76, 6, 6, 5);
    const bool made = cube != nullptr && mri_write_pnm(palette.c_str(), cube) == 1;
    mri_free(cube);
    if (!made) {
      ERROR_message("Can't write the colour map for the animated GIF %s", output.c_str());
      return false;
    }
    frame_filter.stages.back().push_back(palette);
  }

  if (!job.saver_lines) INFO_message("Starting to save images to temp files");
  const int copies = ISQ_frame_copies();
  // The frames live in a private directory; its name stands for the
  // suffix letters that would mark them among other files.
  const size_t slash = dir.path().rfind('/');
  ISQ_imsave_debug("IMSAVE: animation suffix='%s' adup=%d\n", dir.path().substr(slash + 1).c_str(), copies);
  std::vector<std::string> frames;
  int percent = -1;
  bool last_missing = false;
  for (int k = job.first; k <= job.last; ++k) {
    set_meter(job, k, &percent);
    MRI_IMAGE *im = ISQ_sequence_picture(seq, k, true);
    if (im == nullptr) {
      last_missing = k == job.last;
      continue;
    }
    // Frames are numbered by how many were written, not by k, so skipped images leave no hole in
    // the numbers. With 2 copies and no gaps, the third image becomes frames 4 and 5.
    for (int c = 0; c < copies; ++c) {
      char name[32];
      std::snprintf(name, sizeof name, gif ? "frame.%05d.gif" : "frame.%06d.ppm", static_cast<int>(frames.size()));
      const std::string file = dir.file(name);
      if (!ISQ_write_picture(frame_filter, file, im, job.voice)) {
        ERROR_message("Can't write frame %s of %s", name, output.c_str());
        break;
      }
      frames.push_back(file);
    }
    mri_free(im);
  }
  // With no frames at all this test is passed over, and the next one decides whether to say so.
  if (!frames.empty() && last_missing && job.refuse_missing_last) {
    std::fprintf(stderr, "** Can't save animation: last image in list is NULL!\n");
    return false;  // the frame directory and its files go with `dir`
  }
  if (frames.empty()) {
    if (job.say_no_frames) ERROR_message("Can't save animation: no images in list!");
    return false;
  }

  ISQ_save_filter assemble;
  assemble.suffix = gif ? "gif" : "mpg";
  std::vector<std::string> argv = gif ? t->agif : t->mpeg;
  if (gif) {
    // The GIF program gets the frames by name and its result is redirected to the output, while
    // the encoder finds frames by number pattern and takes the output as an argument.
    argv.insert(argv.end(), frames.begin(), frames.end());
  } else {
    const std::vector<std::string> more = ISQ_mpeg_arguments(dir.file("frame.%06d.ppm"), copies, output);
    argv.insert(argv.end(), more.begin(), more.end() - 1);
    assemble.output_is_argument = true;
  }
  assemble.stages.push_back(argv);
  // Joined for the message alone; the program is run from the separate words in argv, so blanks in
  // a path do not split it.
  std::string command;
  for (const std::string &a : argv) command += (command.empty() ? "" : " ") + a;
  if (gif)
    INFO_message("Running '%s'", (command + " > " + output).c_str());
  else
    INFO_message("Running '%s' to produce %s", (command + " " + output).c_str(), output.c_str());
  if (!job.saver_lines && THD_path_exists(output.c_str())) WARNING_message("Over-writing '%s'", output.c_str());
  if (ISQ_run_save_filter(assemble, output.c_str(), "", 0) != 0) {
    dir.keep();
    ERROR_message("%s was not made; its %d frames are kept in %s", output.c_str(), static_cast<int>(frames.size()),
                  dir.path().c_str());
    return false;
  }
  if (!job.saver_lines) INFO_message("Done saving images");
  return true;
}

}  // namespace

// A range with first equal to last is valid and saves one image; a reversed range returns false
// without a message.
bool ISQ_save_range(KDX_imseq *seq, const std::string &prefix, const ISQ_range_job &job) {
  if (seq == nullptr || job.first > job.last) return false;
  if (job.kind == ISQ_range_kind::numbered) {
    if (!job.saver_lines) INFO_message("Starting to save images");
    return save_numbered(seq, prefix, job);
  }
  return save_animation(seq, prefix, job);
}
