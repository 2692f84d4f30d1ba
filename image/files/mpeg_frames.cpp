/*
 * Reads or counts the frames of a movie by running mpegtoppm and collecting the files it writes.
 * Both routines first pass usable_decoder, then create a FrameDirectory whose prefix goes to the
 * decoder, and judge the run by the files found there, not by its exit status. The base directory
 * and decoder path are settled once and shared until mri_forget_mpeg_decoder clears them.
 */
#include "image/files/mpeg_frames.h"

#include <dirent.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "image/files/converted_pictures.h"
#include "image/files/header_image_formats.h"
#include "image/mri_to_byte.h"
#include "image/program_runner.h"
#include "runtime/environ.h"
#include "runtime/file_system.h"
#include "runtime/messages.h"
#include "runtime/program_lookup.h"
#include "runtime/trace.h"

namespace {

struct DecoderSettings {
  bool fixed = false;
  std::string base;     // directory under which frame directories are made
  std::string decoder;  // full path of mpegtoppm, empty when absent
};

DecoderSettings &stored_settings() {
  static DecoderSettings s;
  return s;
}

// Settles the values on first use. A decoder that was not found is remembered as well, so
// installing one later has no effect until the settings are forgotten.
DecoderSettings &settings() {
  DecoderSettings &s = stored_settings();
  if (!s.fixed) {
    s.fixed = true;
    const char *base = std::getenv("TMPDIR");
    if (base == nullptr || *base == '\0') base = std::getenv("TEMPDIR");
    if (base == nullptr || *base == '\0') base = "/tmp";
    s.base = THD_is_directory(base) ? base : ".";
    const char *dec = THD_find_executable("mpegtoppm");
    if (dec != nullptr) s.decoder = dec;
  }
  return s;
}

// A private frame directory for one run, removed (with everything in it)
// when the object goes away.
class FrameDirectory {
 public:
  explicit FrameDirectory(const std::string &base) {
    std::string tmpl = base + "/m2pORNU" + std::to_string(static_cast<long>(getpid())) + "_XXXXXX";
    // mkdtemp overwrites the X's in place, so it needs a writable, terminated buffer. If it fails,
    // dir_ stays empty and ok() is false.
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    if (mkdtemp(buf.data()) != nullptr) dir_ = buf.data();
  }
  // rmdir removes only an empty directory, so the files inside are unlinked first. This runs on
  // each way out of the routines, including the early returns.
  ~FrameDirectory() {
    if (dir_.empty()) return;
    if (DIR *d = opendir(dir_.c_str())) {
      while (dirent *e = readdir(d)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
        unlink((dir_ + "/" + e->d_name).c_str());
      }
      closedir(d);
    }
    rmdir(dir_.c_str());
  }
  // A copy would remove the same directory a second time, perhaps while the other object still
  // uses it.
  FrameDirectory(const FrameDirectory &) = delete;
  FrameDirectory &operator=(const FrameDirectory &) = delete;
  bool ok() const { return !dir_.empty(); }
  std::string prefix() const { return dir_ + "/"; }

 private:
  std::string dir_;
};

// Checks shared by both routines; the decoder path or null.
const char *usable_decoder(const char *name, const char *caller) {
  if (name == nullptr || *name == '\0' || THD_filesize(name) <= 0) return nullptr;
  DecoderSettings &s = settings();
  if (s.decoder.empty()) {
    ERROR_message("%s: can't decode %s: program mpegtoppm not found", caller, name);
    return nullptr;
  }
  // The pointer refers to the stored settings and is valid only until mri_forget_mpeg_decoder
  // resets them.
  return s.decoder.c_str();
}

}  // namespace

void mri_forget_mpeg_decoder(void) { stored_settings() = DecoderSettings{}; }

MRI_IMARR *mri_read_mpeg(const char *name) {
  ENTRY("mri_read_mpeg");
  const char *dec = usable_decoder(name, "mri_read_mpeg");
  if (dec == nullptr) RETURN(nullptr);
  FrameDirectory dir(settings().base);
  if (!dir.ok()) RETURN(nullptr);
  const std::string prefix = dir.prefix();
  const bool noisy = THD_filesize(name) >= 6666667;
  if (noisy) std::fprintf(stderr, "++ Decoding file %s", name);
  (void)mri_program_run({dec, "-prefix", prefix, name});  // the frames it wrote are what counts
  if (noisy) std::fprintf(stderr, ".\n");

  MRI_IMARR *arr = mri_imarr_new();
  // Frames are numbered from 000000 without gaps, so the first missing number ends the movie.
  for (int i = 0;; ++i) {
    char num[32];
    std::snprintf(num, sizeof num, "%06d.ppm", i);
    const std::string frame = prefix + num;
    if (access(frame.c_str(), F_OK) != 0) break;  // the frame after the last, without the reader's message
    MRI_IMAGE *im = mri_read_ppm(frame.c_str());
    // Each frame file goes as soon as it is read, which frees its disk space early. If it proved
    // unreadable, the loop ends and the frames before it are kept.
    unlink(frame.c_str());
    if (im == nullptr) break;
    mri_imarr_add(arr, im);
  }
  if (arr->num == 0) {
    mri_imarr_destroy(arr);
    RETURN(nullptr);
  }
  if (ORNU_yesenv("ORNU_MPEG_GRAYIZE")) {
    MRI_IMARR *grey = mri_imarr_new();
    for (int i = 0; i < arr->num; ++i) {
      MRI_IMAGE *bim = mri_to_byte(arr->imarr[i]);
      if (bim != nullptr) mri_add_name(arr->imarr[i]->name, bim);
      mri_imarr_add(grey, bim);
    }
    // The colour images are freed only now, since their names were still needed for the grey ones.
    mri_imarr_destroy(arr);
    arr = grey;
  }
  RETURN(arr);
}

int mri_imcount_mpeg(const char *name) {
  ENTRY("mri_imcount_mpeg");
  const char *dec = usable_decoder(name, "mri_imcount_mpeg");
  if (dec == nullptr) RETURN(0);
  FrameDirectory dir(settings().base);
  if (!dir.ok()) RETURN(0);
  const std::string prefix = dir.prefix();
  (void)mri_program_run({dec, "-prefix", prefix, "-count", name});
  // Stays 0 when the decoder wrote no COUNT file; text that is no number, or a negative one, gives
  // 0 as well.
  int count = 0;
  const std::string cname = prefix + "COUNT";
  if (FILE *fp = std::fopen(cname.c_str(), "r")) {
    if (std::fscanf(fp, "%d", &count) != 1 || count < 0) count = 0;
    std::fclose(fp);
  }
  RETURN(count);
}
