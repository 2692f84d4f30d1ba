// The viewer's savers with stand-in converters that log their argument
// vectors: the pipelines they run, names that must never reach a shell,
// the overwrite rule, failed assemblies, and (with the real netpbm tools)
// saved files read back with numpy against the displayed image.
// clang-format off
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/env_guard.h"
#include "tests/support/gui/private_display.h"
#include "tests/support/oracle.h"

#include <X11/Intrinsic.h>
#include <X11/Xutil.h>

#include "plot/memplot.h"
#include "runtime/program_lookup.h"
#include "widgets/arrow_value.h"
#include "widgets/imseq/image_saver.h"
#include "widgets/imseq/imseq.h"
#include "widgets/imseq/recorder.h"
#include "widgets/imseq/save_filters.h"
#include "widgets/imseq/tests/gui/viewer_support.h"
// clang-format on

namespace {

using namespace imseq_test;

// Each stand-in appends "CALL name" and one "ARG a" line per argument to
// the log, then does its program's part with the data.
const char *kLogger = "{ printf 'CALL %s\\n' \"${0##*/}\"; for a in \"$@\"; do printf 'ARG %s\\n' \"$a\"; done; } >> ";

// Every script made here appends its own call to one shared log, so the log holds the calls in the
// order the programs ran. dir must stay declared before log, because log's initialiser asks dir
// for its path.
struct standins {
  ornu_test::TempDir dir{"imseq_standins"};
  std::string log = dir.file("log");
  // The script is the shebang line, the logging group, then the work. kLogger ends in ">> ", so
  // the log path put right after it completes the redirection. The path goes in unquoted, so it
  // must hold no blank or other character that the shell treats specially.
  void add(const std::string &name, const std::string &work) {
    const std::string p = dir.file(name);
    ornu_test::write_file(p, "#!/bin/sh\n" + std::string(kLogger) + log + "\n" + work);
    // The scripts are started as programs through their "#!/bin/sh" line, which needs the execute
    // bit.
    chmod(p.c_str(), 0755);
  }
  standins() {
    for (const char *copy : {"cat", "cjpeg", "pnmquant", "ppmtogif", "pnmtopng"}) add(copy, "exec /bin/cat\n");
    add("gimp", "exit 0\n");
    // The assemblers fail when the test asks them to.
    add("gifsicle",
        "[ -n \"$STANDIN_FAIL\" ] && exit 3\nfor a in \"$@\"; do case $a in /*) /bin/cat \"$a\";; esac; done\n");
    add("ffmpeg", "[ -n \"$STANDIN_FAIL\" ] && exit 3\nfor a in \"$@\"; do last=$a; done\nprintf movie > \"$last\"\n");
  }
  // The logged calls: each the program name and its arguments.
  std::vector<std::vector<std::string>> calls() const {
    // A CALL line opens a new entry and ARG lines add to the newest one, so "CALL cjpeg", "ARG
    // -quality", "ARG 95" becomes {"cjpeg", "-quality", "95"}. Lines with neither prefix are
    // passed over.
    std::vector<std::vector<std::string>> out;
    const std::string text = ornu_test::read_file(log);
    size_t at = 0;
    while (at < text.size()) {
      const size_t end = text.find('\n', at);
      const std::string line = text.substr(at, end - at);
      // Without the check for npos, a last line lacking its newline would set at to npos + 1,
      // which wraps to 0, and the loop would start over for ever.
      at = end == std::string::npos ? text.size() : end + 1;
      // rfind with position 0 can match only at the start of the line, so it is a prefix test. An
      // ARG line before the first CALL is dropped, as there is no entry to add it to and back() on
      // an empty vector is undefined.
      if (line.rfind("CALL ", 0) == 0)
        out.push_back({line.substr(5)});
      else if (line.rfind("ARG ", 0) == 0 && !out.empty())
        out.back().push_back(line.substr(4));
    }
    return out;
  }
  // Removing the file is enough to start over: the ">>" in the next script creates it again. Tests
  // call this between saves so that calls() holds one save's programs.
  void clear() const { unlink(log.c_str()); }
};

// Rebuilds the process-wide save table from a directory of programs.
void use_programs(const std::string &path) {
  // The guard covers the environment for the length of this function only, while the table built
  // here is process-wide and keeps its contents until the next call. That is why the fixture has
  // to call this again when a test ends.
  EnvGuard env;
  env.set("PATH", path.c_str());
  env.set("ORNU_IMSAVE_WARNINGS", "NO");
  // Programs remembered from an earlier PATH are dropped first, so that the build looks in the
  // given directory, and dropped again afterwards so that later lookups don't reuse what was found
  // there.
  THD_forget_path_programs();
  // The table is rebuilt in place, hence the cast: code that asks ISQ_save_filters() for the table
  // afterwards gets the new filters, and a filter index found before the rebuild need not fit any
  // more.
  ISQ_build_save_filters(const_cast<ISQ_save_table *>(ISQ_save_filters()), stderr);
  THD_forget_path_programs();
}

// Names with a leading dot are left out, which drops "." and ".." but hidden temporaries too; a
// test that cares about one of those has to ask exists() for it by name. A directory that can't be
// opened gives an empty list, the same as an empty directory.
std::vector<std::string> entries(const std::string &dir) {
  std::vector<std::string> names;
  if (DIR *d = opendir(dir.c_str())) {
    while (dirent *e = readdir(d))
      if (e->d_name[0] != '.') names.push_back(e->d_name);
    closedir(d);
  }
  // readdir promises no order, and the tests compare against lists written in byte order.
  std::sort(names.begin(), names.end());
  return names;
}

// lstat doesn't follow links, so a symbolic link counts as existing even when its target is gone.
bool exists(const std::string &p) {
  struct stat st;
  return lstat(p.c_str(), &st) == 0;
}

class ImseqSavers : public testing::Test {
 protected:
  void SetUp() override {
    if (ornu_test::private_display() == nullptr) return;  // each test then fails on it
    connection();
    use_programs(tools.dir.path());
    // The settings the savers read are cleared, so the expected argument vectors don't depend on
    // the environment the tests are started from. A test that needs one sets it after this.
    env.set("ORNU_DECONFLICT", nullptr);
    env.set("ORNU_ANIM_DUP", nullptr);
    env.set("ORNU_MPEG_FRAMERATE", nullptr);
    env.set("ORNU_MPEG_QSCALE", nullptr);
    env.set("ORNU_MPEG_PATTERN", nullptr);
    env.set("STANDIN_FAIL", nullptr);
  }
  // TearDown runs before the members are destroyed, so the table stops naming programs in
  // tools.dir while that directory is still there.
  void TearDown() override { use_programs(tool_dir().path()); }
  standins tools;
  ornu_test::TempDir out{"imseq_saved"};
  EnvGuard env;
};

// The frame files one logged converter call wrote into, in a private
// directory beside the output.
std::string private_dir_of(const std::string &frame) { return frame.substr(0, frame.rfind('/')); }

// The test reads the pipeline back from the log: one converter call per frame, then one assembler
// call whose arguments reveal the private directory. That directory's name can't be known
// beforehand, so it is taken from the logged paths and then checked for its place and its removal.
TEST_F(ImseqSavers, AnimationsRunTheirPipelinesInAPrivateDirectoryAndCleanUp) {
  ORNU_REQUIRE_DISPLAY();
  caller c(3);
  KDX_imseq *seq = open_shown(c);
  ASSERT_NE(seq, nullptr);
  // Each of the three images is written twice, which makes six frames and, with the assembler,
  // seven calls.
  env.set("ORNU_ANIM_DUP", "2");
  const std::string prefix = out.file("movie");
  testing::internal::CaptureStderr();
  EXPECT_TRUE(ISQ_save_anim(seq, prefix.c_str(), 0, 0, 1));
  std::string err = testing::internal::GetCapturedStderr();
  auto calls = tools.calls();
  // Six frames: ppmtogif -map <colour map> each, then gifsicle on all six.
  ASSERT_EQ(calls.size(), 7u) << err;
  for (int i = 0; i < 6; ++i) {
    ASSERT_EQ(calls[i].size(), 3u);
    EXPECT_EQ(calls[i][0], "ppmtogif");
    EXPECT_EQ(calls[i][1], "-map");
    // The directory part is taken from the argument itself, so this line pins only the file name
    // palette.ppm. Where the frame directory lies is checked further down.
    EXPECT_EQ(calls[i][2], private_dir_of(calls[i][2]) + "/palette.ppm");
  }
  const std::vector<std::string> &gif = calls[6];
  // One program name, six options and six frame files. The options are therefore at 1 to 6 and the
  // frames at 7 to 12.
  ASSERT_EQ(gif.size(), 1u + 6u + 6u);
  EXPECT_EQ(gif[0], "gifsicle");
  EXPECT_EQ(std::vector<std::string>(gif.begin() + 1, gif.begin() + 7),
            (std::vector<std::string>{"-O2", "-d", "20", "-k", "127", "-l"}))
      << "delay and loop options";
  const std::string frames = private_dir_of(gif[7]);
  EXPECT_EQ(private_dir_of(frames), out.path()) << "frames live beside the output";
  for (int i = 0; i < 6; ++i) {
    char name[32];
    // Frames are numbered by their place in the animation and not by image, so with every image
    // doubled the names run from frame.00000.gif to frame.00005.gif.
    std::snprintf(name, sizeof name, "/frame.%05d.gif", i);
    EXPECT_EQ(gif[7 + i], frames + name);
  }
  EXPECT_FALSE(exists(frames)) << "the private directory is removed";
  EXPECT_EQ(entries(out.path()), (std::vector<std::string>{"movie.gif"}));
  EXPECT_EQ(ornu_test::read_file(prefix + ".gif").substr(0, 3), "P6\n");

  // The movie: frames through the copy filter, then the encoder's vector.
  tools.clear();
  // Back to one frame per image: three calls of the copy filter and one of the encoder make the
  // four calls expected below.
  env.set("ORNU_ANIM_DUP", "1");
  // A number with a shell command behind it. The save must go on and complain about the value, and
  // the encoder's vector must hold a plain "24" with nothing of the tail.
  env.set("ORNU_MPEG_FRAMERATE", "24; touch x");
  env.set("ORNU_MPEG_QSCALE", "5");
  testing::internal::CaptureStderr();
  EXPECT_TRUE(ISQ_save_anim(seq, prefix.c_str(), 0, 0, 2));
  err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("ORNU_MPEG_FRAMERATE '24; touch x' is not a positive number"), std::string::npos) << err;
  EXPECT_NE(err.find("to produce " + prefix + ".mpg\n"), std::string::npos) << err;
  calls = tools.calls();
  ASSERT_EQ(calls.size(), 4u);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(calls[i], (std::vector<std::string>{"cat"}));
  const std::vector<std::string> &mpg = calls[3];
  // Guards the index used next: 9 is the argument after "-i", the frame name pattern, whose
  // directory is the private one.
  ASSERT_GE(mpg.size(), 10u);
  const std::string dir = private_dir_of(mpg[9]);
  // The encoder writes a temporary beside the movie, renamed onto it after.
  const std::string temp = mpg.back();
  // The temporary has to be in the movie's own directory, because a rename can't cross file
  // systems. Its leading dot also hides it from entries(), so exists() is asked about it
  // separately below.
  EXPECT_EQ(temp.rfind(out.path() + "/.ornu.tmp", 0), 0u) << temp;
  // ffmpeg chooses the output format from the file name's ending, so the temporary must already
  // carry .mpg.
  EXPECT_EQ(temp.substr(temp.size() - 4), ".mpg") << temp;
  // The last argument is left out of the comparison because the temporary's full name isn't known
  // beforehand. The frame pattern has six digits here, where the gif frames have five.
  EXPECT_EQ(std::vector<std::string>(mpg.begin(), mpg.end() - 1),
            (std::vector<std::string>{"ffmpeg", "-loglevel", "quiet", "-y", "-r", "24", "-f", "image2", "-i",
                                      dir + "/frame.%06d.ppm", "-b", "400k", "-qscale", "5", "-g", "1"}));
  EXPECT_FALSE(exists(temp));
  EXPECT_EQ(ornu_test::read_file(prefix + ".mpg"), "movie");
  EXPECT_FALSE(exists(dir));
  EXPECT_EQ(entries(out.path()), (std::vector<std::string>{"movie.gif", "movie.mpg"}));
  close_viewer(seq);
}

// The single-file codes save the shown image and the series codes save all three. The converter's
// arguments are the same in both cases and hold no file name: the picture goes in on standard
// input and the result comes back on standard output.
TEST_F(ImseqSavers, DriveCodesRunOneConverterPerFile) {
  ORNU_REQUIRE_DISPLAY();
  caller c(3);
  KDX_imseq *seq = open_shown(c);
  ASSERT_NE(seq, nullptr);
  struct save {
    int code;
    const char *name;
    std::vector<std::string> argv;  // each call's
    std::vector<std::string> files;
  };
  // A bare name gets the format's ending, so "one" becomes one.jpg. "two.PNG" already has it,
  // matched without regard to case, and keeps its spelling. A series puts a five-digit image
  // number between the prefix and the ending.
  const std::vector<save> cases = {
      {ISQ_DRIVE_SAVE_JPEG, "one", {"cjpeg", "-quality", "95"}, {"one.jpg"}},
      {ISQ_DRIVE_SAVE_PNG, "two.PNG", {"pnmtopng", "-compression", "9"}, {"two.PNG"}},
      {ISQ_DRIVE_SAVE_JPEG_SERIES, "j", {"cjpeg", "-quality", "95"}, {"j.00000.jpg", "j.00001.jpg", "j.00002.jpg"}},
      {ISQ_DRIVE_SAVE_PNG_SERIES,
       "p",
       {"pnmtopng", "-compression", "9"},
       {"p.00000.png", "p.00001.png", "p.00002.png"}},
  };
  for (const save &s : cases) {
    // A new directory for each case, so entries() lists only the files of that case.
    ornu_test::TempDir here{"imseq_drive"};
    tools.clear();
    const std::string name = here.file(s.name);
    testing::internal::CaptureStderr();
    EXPECT_TRUE(drive_KDX_imseq(seq, s.code, const_cast<char *>(name.c_str()))) << s.name;
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(entries(here.path()), s.files) << s.name << err;
    // The expected log is the same vector once per file: three identical calls for a series, one
    // for a single save.
    EXPECT_EQ(tools.calls(), std::vector<std::vector<std::string>>(s.files.size(), s.argv)) << s.name;
    for (const std::string &f : s.files) EXPECT_EQ(ornu_test::read_file(here.file(f)).substr(0, 3), "P6\n") << f;
  }
  close_viewer(seq);
}

TEST_F(ImseqSavers, RawSavesOfTheImageAndTheMontage) {
  ORNU_REQUIRE_DISPLAY();
  caller c(20);
  // Small images keep the sizes easy to work out: one image is 6 x 4 floats, 96 bytes.
  c.nx = 6;
  c.ny = 4;
  KDX_imseq *seq = open_shown(c);
  ASSERT_NE(seq, nullptr);
  ISQ_drive_int(seq, ISQ_DRIVE_NEW_IMAGE, 10);
  pump();
  const std::string one = out.file("one.raw"), mont = out.file("mont.raw");
  testing::internal::CaptureStderr();
  EXPECT_TRUE(ISQ_save_raw(seq, one.c_str()));
  // Nine panes around the current image 10 begin four before it, at 6, and end at 14. The picture
  // is 3 * 6 = 18 wide and 3 * 4 = 12 high, so the file has 18 * 12 * 4 = 864 bytes, the count
  // expected in the message.
  seq->montage[0] = seq->montage[1] = 3;
  seq->montage[2] = 0;
  EXPECT_TRUE(ISQ_save_raw_montage(seq, mont.c_str()));
  EXPECT_FALSE(ISQ_save_raw(seq, one.c_str())) << "an existing file is kept";
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Writing one 18x12 raw image (type=float bytes=864) to file '" + mont + "'"), std::string::npos)
      << err;
  seq->montage[0] = seq->montage[1] = 1;
  // The raw image is the one the viewer fetches: cropped while a crop is on.
  seq->crop_active = 1;
  // Both ends of the crop belong to it: x from 1 to 3 and y from 0 to 1 make 3 x 2 pixels, or 24
  // bytes of floats.
  seq->crop_x1 = 1;
  seq->crop_x2 = 3;
  seq->crop_y1 = 0;
  seq->crop_y2 = 1;
  seq->crop_limit_width = seq->crop_limit_height = -1;
  const std::string cut = out.file("cut.raw");
  testing::internal::CaptureStderr();
  EXPECT_TRUE(ISQ_save_raw(seq, cut.c_str()));
  const std::string cut_err = testing::internal::GetCapturedStderr();
  EXPECT_NE(cut_err.find("Writing one 3x2 raw image (type=float bytes=24)"), std::string::npos) << cut_err;
  seq->crop_active = 0;
  // numpy: the current image, and panes 6..14 three across, top row first.
  const auto r = ornu_test::run_python(
      "import sys, numpy as np\n"
      "one = np.fromfile(sys.argv[1], dtype=np.float32).reshape(4, 6)\n"
      "mont = np.fromfile(sys.argv[2], dtype=np.float32).reshape(12, 18)\n"
      "img = lambda n: np.tile(np.arange(6, dtype=np.float32) + n, (4, 1))\n"
      "want = np.vstack([np.hstack([img(6 + 3 * r + c) for c in range(3)]) for r in range(3)])\n"
      "print(int(np.array_equal(one, img(10))), int(np.array_equal(mont, want)))\n",
      {one, mont});
  // The script fails if either file has the wrong size, as reshape then raises. Image n holds x +
  // n in each row, so image 10 reads 10 to 15 across, and pane c of row r is image 6 + 3r + c. The
  // match is exact: a raw save must hold the caller's values, unscaled.
  ASSERT_TRUE(r.ok()) << r.out;
  EXPECT_EQ(r.out, "1 1\n");
  close_viewer(seq);
}

TEST_F(ImseqSavers, ExistingOutputsNeedTheOverwriteSettingAndFailuresKeepTheFrames) {
  ORNU_REQUIRE_DISPLAY();
  caller c(3);
  KDX_imseq *seq = open_shown(c);
  ASSERT_NE(seq, nullptr);
  const std::string prefix = out.file("clip");
  // Only the middle file of the series exists beforehand. The refused series therefore returns
  // false for image 1 and yet has to write images 0 and 2, which is checked after the loop.
  const std::string series = out.write("clip.00001.png", "old");
  ornu_test::write_file(prefix + ".gif", "old gif");

  struct save {
    const char *what;
    int mode;
    bool overwrite;
    bool result;
    std::string file, content_prefix;
  };
  // The order matters: the two rows without the setting must run while the old files are still in
  // place, because the rows after them replace those files.
  const std::vector<save> cases = {
      {"series keeps an existing file", 4, false, false, series, "old"},
      {"gif refused up front", 1, false, false, prefix + ".gif", "old gif"},
      {"series with the overwrite setting", 4, true, true, series, "P6\n"},
      {"gif with the overwrite setting", 1, true, true, prefix + ".gif", "P6\n"},
  };
  for (const save &s : cases) {
    tools.clear();
    // A guard of its own for each pass, so that the overwrite setting ends with the row that asked
    // for it.
    EnvGuard local;
    local.set("ORNU_DECONFLICT", s.overwrite ? "OVERWRITE" : nullptr);
    testing::internal::CaptureStderr();
    EXPECT_EQ(ISQ_save_anim(seq, prefix.c_str(), 0, 0, s.mode), s.result) << s.what;
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(ornu_test::read_file(s.file).substr(0, s.content_prefix.size()), s.content_prefix) << s.what << err;
    if (!s.overwrite) {
      EXPECT_NE(err.find("not overwritten"), std::string::npos) << s.what << err;
    }
    if (s.mode == 1 && !s.overwrite) {
      // An animation has one output file, so the clash can be seen before any frame is made. A
      // series is different: it decides file by file and runs its converter for those that are
      // free.
      EXPECT_TRUE(tools.calls().empty()) << "nothing run for a refused animation";
    }
  }
  // The series without the setting wrote the other two images.
  EXPECT_TRUE(exists(prefix + ".00000.png") && exists(prefix + ".00002.png"));

  // A failing assembler: no output, the frames kept and named.
  unlink((prefix + ".gif").c_str());
  // The gif had to be removed first: with it in place the save would be refused up front and no
  // assembler would run to fail.
  env.set("STANDIN_FAIL", "1");
  testing::internal::CaptureStderr();
  EXPECT_FALSE(ISQ_save_anim(seq, prefix.c_str(), 0, 0, 1));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_FALSE(exists(prefix + ".gif"));
  // The log still holds the calls of the last table row, so only the newest entry is used. That is
  // the failing gifsicle, and its last argument is a frame file in the directory that was kept.
  const auto calls = tools.calls();
  ASSERT_FALSE(calls.empty());
  const std::string kept = private_dir_of(calls.back().back());
  EXPECT_NE(err.find("its 3 frames are kept in " + kept), std::string::npos) << err;
  // The colour map stays along with the three frames, so everything the assembler had to work from
  // is still there.
  EXPECT_EQ(entries(kept),
            (std::vector<std::string>{"frame.00000.gif", "frame.00001.gif", "frame.00002.gif", "palette.ppm"}));
  close_viewer(seq);
}

// A caller whose last image is missing.
struct last_missing : caller {
  // The status still promises three images, so a saver learns of the gap only when it asks for
  // image 2 itself.
  last_missing() : caller(3) {}
  static void *get(int n, int request, void *data) {
    // Only the request for the image proper fails. Every other request for image 2 is still
    // answered by caller::get.
    if (request == ISQ_GET_IMAGE && n == 2) return nullptr;
    return caller::get(n, request, data);
  }
};

// The animation routine skips a missing last image and assembles the
// frames it wrote; the Save button's range refuses the animation.
TEST_F(ImseqSavers, AMissingLastImageIsSkippedByTheRoutineAndRefusedByTheButton) {
  ORNU_REQUIRE_DISPLAY();
  last_missing c;
  KDX_imseq *seq = open_shown(c, last_missing::get);
  ASSERT_NE(seq, nullptr);
  env.set("ORNU_ANIM_DUP", "1");
  const std::string prefix = out.file("skip");
  testing::internal::CaptureStderr();
  EXPECT_TRUE(ISQ_save_anim(seq, prefix.c_str(), 0, 0, 1));
  testing::internal::GetCapturedStderr();
  auto calls = tools.calls();
  ASSERT_EQ(calls.size(), 3u) << "two frames, then the assembler";
  EXPECT_EQ(calls[2][0], "gifsicle");
  EXPECT_TRUE(exists(prefix + ".gif"));

  tools.clear();
  seq->options.save_gif_anim = 1;
  const std::string refused = out.file("button");
  // The range 0 to 2 ends on the missing image, which is what makes the button's path refuse,
  // although the routine above managed with the same caller.
  void *values[4] = {XtNewString(refused.c_str()), reinterpret_cast<void *>(1), reinterpret_cast<void *>(0),
                     reinterpret_cast<void *>(2)};
  testing::internal::CaptureStderr();
  ISQ_saver_CB(nullptr, seq, 4, values);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("** Can't save animation: last image in list is NULL!"), std::string::npos) << err;
  EXPECT_FALSE(exists(refused + ".gif"));
  // Converter calls for the images that do exist are allowed here; only the assembler must not
  // have run.
  for (const auto &call : tools.calls()) EXPECT_NE(call[0], "gifsicle") << "no animation assembled";
  seq->options.save_gif_anim = 0;
  close_viewer(seq);
}

// The Save button's animation says only what it runs: the assembler's
// "Running" line, not the save routine's start and end lines.
TEST_F(ImseqSavers, TheButtonsAnimationSaysOnlyWhatItRuns) {
  ORNU_REQUIRE_DISPLAY();
  caller c(3);
  KDX_imseq *seq = open_shown(c);
  ASSERT_NE(seq, nullptr);
  env.set("ORNU_ANIM_DUP", "1");
  char home[4096];
  ASSERT_NE(getcwd(home, sizeof home), nullptr);
  ASSERT_EQ(chdir(out.path().c_str()), 0);  // prefixes are short: the save goes to the working directory
  seq->options.save_gif_anim = 1;
  void *values[4] = {XtNewString("anim"), reinterpret_cast<void *>(1), reinterpret_cast<void *>(0),
                     reinterpret_cast<void *>(2)};
  testing::internal::CaptureStderr();
  // Standard output is captured as well, since the range saves print their progress there. It
  // isn't checked in this test.
  testing::internal::CaptureStdout();
  ISQ_saver_CB(nullptr, seq, 4, values);
  testing::internal::GetCapturedStdout();
  const std::string err = testing::internal::GetCapturedStderr();
  seq->options.save_gif_anim = 0;
  // The working directory belongs to the whole process, so it is put back before the checks and
  // before the output directory goes away.
  ASSERT_EQ(chdir(home), 0);
  EXPECT_TRUE(exists(out.file("anim.gif"))) << err;
  EXPECT_NE(err.find("Running '"), std::string::npos) << err;
  for (const char *said : {"Starting to save images", "Done saving images"})
    EXPECT_EQ(err.find(said), std::string::npos) << err;
  close_viewer(seq);
}

TEST_F(ImseqSavers, PrefixesAreOnlyEverFileNames) {
  ORNU_REQUIRE_DISPLAY();
  caller c(3);
  KDX_imseq *seq = open_shown(c);
  ASSERT_NE(seq, nullptr);
  char here[4096];
  ASSERT_NE(getcwd(here, sizeof here), nullptr);
  ASSERT_EQ(chdir(out.path().c_str()), 0);
  seq->options.save_single = 0;
  seq->options.save_format = ISQ_find_save_filter(ISQ_save_filters(), "png");
  // No shell ever reads a prefix: whatever is saved or refused, no command
  // inside one runs.
  const char *prefixes[] = {"a`touch x`", "a$(touch x)", "a;touch x", "a|touch x", "-x", "a b"};
  // Every prefix goes through each way in: the animation routine in its four modes, two drive
  // codes and the chooser's callback. The results aren't looked at, because some of these names
  // are saved and others refused; what counts is that no command inside one has run.
  for (const char *p : prefixes) {
    testing::internal::CaptureStderr();
    for (int mode = 1; mode <= 4; ++mode) ISQ_save_anim(seq, p, 0, 0, mode);
    drive_KDX_imseq(seq, ISQ_DRIVE_SAVE_AGIF, const_cast<char *>(p));
    drive_KDX_imseq(seq, ISQ_DRIVE_SAVE_PNG, const_cast<char *>(p));
    // The saver chooser's answer: prefix, blow-up, first and last image.
    void *values[4] = {XtNewString(p), reinterpret_cast<void *>(1), reinterpret_cast<void *>(0),
                       reinterpret_cast<void *>(2)};
    ISQ_saver_CB(nullptr, seq, 4, values);
    testing::internal::GetCapturedStderr();
    // The viewer must not hold on to the prefix after the callback, whether the name was saved or
    // refused.
    EXPECT_TRUE(seq->aux.saver_prefix == nullptr);
  }
  // Four of the prefixes carry "touch x", which would leave its file in the working directory,
  // here the output directory.
  EXPECT_FALSE(exists("x"));
  // What the animation routine refuses: a blank or a ";" is a bad file name;
  // an option is never a file.
  testing::internal::CaptureStderr();
  for (const char *p : {"a b", "a;b"}) EXPECT_FALSE(ISQ_save_anim(seq, p, 0, 0, 4)) << p;
  EXPECT_FALSE(drive_KDX_imseq(seq, ISQ_DRIVE_SAVE_PNG, const_cast<char *>("-y")));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Bad image save filename 'a;b'"), std::string::npos) << err;
  EXPECT_FALSE(exists("-y.png"));
  // Names a shell would treat specially but a file system takes are saved.
  EXPECT_TRUE(drive_KDX_imseq(seq, ISQ_DRIVE_SAVE_PNG, const_cast<char *>("scan#1")));
  EXPECT_TRUE(exists("scan#1.png"));
  testing::internal::CaptureStderr();
  // Two values, prefix and blow-up, with no range: this saves one image even though save_single is
  // still 0 from above.
  void *one[3] = {XtNewString("a:b"), reinterpret_cast<void *>(1), nullptr};
  ISQ_saver_CB(nullptr, seq, 2, one);
  testing::internal::GetCapturedStderr();
  const std::vector<std::string> saved = entries(out.path());
  // Only the start of the name is compared, so the test doesn't depend on which ending the save
  // adds.
  EXPECT_TRUE(std::any_of(saved.begin(), saved.end(), [](const std::string &e) { return e.rfind("a:b.", 0) == 0; }))
      << "the one-image save under a:b";
  ASSERT_EQ(chdir(here), 0);
  close_viewer(seq);
}

TEST_F(ImseqSavers, TheSaverChooserNamesFilesAndOrdersRanges) {
  ORNU_REQUIRE_DISPLAY();
  caller c(8);
  KDX_imseq *seq = open_shown(c);
  ASSERT_NE(seq, nullptr);
  const int png = ISQ_find_save_filter(ISQ_save_filters(), "png");
  ASSERT_GE(png, 0);
  // One row is one answer from the chooser. count says how many values the callback is given: 2
  // for one image, 4 when a first and last image follow. An empty files list means that the save
  // must write nothing, and an empty head or printed means that it isn't checked.
  struct answer {
    const char *prefix;
    int save_single, format;
    int count, first, last;
    std::vector<std::string> files;
    int colour = 0;
    std::string head = "";  // how the first file begins
    std::string printed = "";  // what the save prints on standard output
  };
  // The prefix's ending is neither doubled nor changed in case, and a trailing dot goes, so
  // "pic.PNG." gives pic.PNG. Format -1 uses no filter: a single save becomes .pnm, while a range
  // writes files with an "MRI" header and no ending, or .pnm files when colour is 1. "run" gives
  // its range backwards, 5 to 2, and still produces images 2 to 5, each named by its image number.
  const std::vector<answer> cases = {
      {"pic", 1, png, 2, 0, 0, {"pic.png"}},
      {"pic.png", 1, png, 2, 0, 0, {"pic.png"}},
      {"pic.PNG.", 1, png, 2, 0, 0, {"pic.PNG"}},
      {"shot", 1, -1, 2, 0, 0, {"shot.pnm"}},
      {"shot.pnm", 1, -1, 2, 0, 0, {"shot.pnm"}},
      {"run", 0, png, 4, 5, 2, {"run.0002.png", "run.0003.png", "run.0004.png", "run.0005.png"}, 0, "",
       "writing 64 x 64 .png files.. **DONE**\n"},
      {"abcdefghijklmnopqrstuvwxyz0123456", 1, png, 2, 0, 0, {}},  // 33 characters: nothing at all
      {"data", 0, -1, 4, 0, 1, {"data.0000", "data.0001"}, 0, "MRI 3 64 64\n", "writing 64 x 64 images. **DONE**\n"},
      // Saves without a filter mark no image number ending in 5.
      {"late", 0, -1, 4, 4, 5, {"late.0004", "late.0005"}, 0, "", "writing 64 x 64 images. **DONE**\n"},
      {"grey", 0, -1, 4, 1, 2, {"grey.0001.pnm", "grey.0002.pnm"}, 1, "P5\n64 64\n255\n",
       "writing 64 x 64 PNM files. **DONE**\n"},
  };
  char home[4096];
  ASSERT_NE(getcwd(home, sizeof home), nullptr);
  for (const answer &a : cases) {
    // Prefixes are at most 32 characters: the saves go to the working directory.
    ornu_test::TempDir here{"imseq_chooser"};
    ASSERT_EQ(chdir(here.path().c_str()), 0);
    seq->options.save_single = a.save_single;
    seq->options.save_format = a.format;
    seq->options.save_gif_anim = seq->options.save_movie = 0;
    seq->options.save_colour = a.colour;
    void *values[4] = {XtNewString(a.prefix), reinterpret_cast<void *>(1),
                       reinterpret_cast<void *>(static_cast<intptr_t>(a.first)),
                       reinterpret_cast<void *>(static_cast<intptr_t>(a.last))};
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    // Rows with a count of 2 also have first and last in the array, but the callback is told of
    // two values only and must not use the rest.
    ISQ_saver_CB(nullptr, seq, a.count, values);
    const std::string printed = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(entries(here.path()), a.files) << a.prefix << err;
    if (!a.printed.empty()) {
      EXPECT_EQ(printed, a.printed) << a.prefix;
    }
    if (!a.head.empty() && !a.files.empty()) {
      EXPECT_EQ(ornu_test::read_file(here.file(a.files[0])).substr(0, a.head.size()), a.head) << a.prefix;
    }
    if (a.count == 4) {
      // The viewer keeps the range in rising order whichever way it was given: 5 and 2 are stored
      // as from 2, to 5.
      EXPECT_EQ(seq->aux.saver_from, std::min(a.first, a.last)) << a.prefix;
      EXPECT_EQ(seq->aux.saver_to, std::max(a.first, a.last)) << a.prefix;
    }
    // Leave the directory before it is removed at the end of this pass; the next pass and the code
    // after the loop need a valid working directory.
    ASSERT_EQ(chdir(home), 0);
  }

  // "Open in Gimp?" answered yes: the editor gets the file as its one
  // argument, in the background.
  ornu_test::TempDir here{"imseq_editor"};
  // This directory lives until the end of the test, because the editor is started with the
  // relative name ed.png and runs on after the callback has returned.
  ASSERT_EQ(chdir(here.path().c_str()), 0);
  seq->options.save_single = 1;
  seq->options.save_format = png;
  tools.clear();
  void *values[3] = {XtNewString("ed"), reinterpret_cast<void *>(1), const_cast<char *>("Yes")};
  testing::internal::CaptureStderr();
  ISQ_saver_CB(nullptr, seq, 3, values);
  testing::internal::GetCapturedStderr();
  ASSERT_EQ(chdir(home), 0);
  // The editor is a background process, so its log entry can arrive after the callback is done,
  // and the test has to wait for the second call.
  EXPECT_TRUE(wait_for([&] { return tools.calls().size() == 2; }, 30000));
  const auto calls = tools.calls();
  ASSERT_EQ(calls.size(), 2u);
  // The converter comes first in the log: the editor may only start once there is a finished file
  // to open.
  EXPECT_EQ(calls[0], (std::vector<std::string>{"pnmtopng", "-compression", "9"}));
  EXPECT_EQ(calls[1], (std::vector<std::string>{"gimp", "ed.png"}));
  close_viewer(seq);
}

// A background save with the power-of-2 switch pads 40 x 24 images to
// 64 x 64; the debug switch tells the steps of a Save One.
TEST_F(ImseqSavers, BackgroundSavesPadToPowersOfTwoAndTheDebugSwitchTells) {
  ORNU_REQUIRE_DISPLAY();
  caller c(2);
  c.nx = 40;
  c.ny = 24;
  KDX_imseq *seq = open_shown(c);
  ASSERT_NE(seq, nullptr);
  char home[4096];
  ASSERT_NE(getcwd(home, sizeof home), nullptr);
  ASSERT_EQ(chdir(out.path().c_str()), 0);
  seq->options.save_single = 0;
  seq->options.save_format = -1;
  // save_natural at 1 is what turns the padding on. Both sides go to one common size: 40 needs 64,
  // and 24, which would fit into 32, gets 64 as well. At 0 the header shows the image's own 40 x
  // 24.
  for (const auto &[natural, head] : std::vector<std::pair<int, std::string>>{{0, "MRI 3 40 24\n"}, {1, "MRI 3 64 64\n"}}) {
    seq->options.save_natural = natural;
    const std::string prefix = natural ? "padded" : "asis";
    void *values[4] = {XtNewString(prefix.c_str()), reinterpret_cast<void *>(1), reinterpret_cast<void *>(1),
                       reinterpret_cast<void *>(1)};
    testing::internal::CaptureStdout();
    ISQ_saver_CB(nullptr, seq, 4, values);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(ornu_test::read_file(prefix + ".0001").substr(0, head.size()), head) << prefix;
  }
  seq->options.save_natural = 0;
  seq->options.save_single = 1;
  // Set only now and removed right after the one save, so neither the range saves above nor later
  // tests run with these switches.
  setenv("ORNU_IMSAVE_DEBUG", "YES", 1);
  setenv("ORNU_IMAGE_SAVESQUARE", "YES", 1);
  // A blow-up of 2 is asked for, but the picture is grey: the header checked below still says 40
  // 24, and the log must have no zooming step.
  void *one[2] = {XtNewString("told"), reinterpret_cast<void *>(2)};
  testing::internal::CaptureStderr();
  ISQ_saver_CB(nullptr, seq, 2, one);
  const std::string err = testing::internal::GetCapturedStderr();
  unsetenv("ORNU_IMSAVE_DEBUG");
  unsetenv("ORNU_IMAGE_SAVESQUARE");
  ASSERT_EQ(chdir(home), 0);
  // The three messages have to follow each other directly, so this fixes the order of the steps as
  // well as their wording.
  EXPECT_NE(err.find("IMSAVE: got prefix 'told'\nIMSAVE: convert XImage to RGB\n  square-ize aspect\n"),
            std::string::npos)
      << err;
  // Square pixels keep the shape; a grey picture is not enlarged.
  const std::string pnm = ornu_test::read_file(out.file("told.pnm"));
  EXPECT_EQ(pnm.substr(0, 12), "P5\n40 24\n255") << pnm.substr(0, 12);
  EXPECT_EQ(err.find("  zooming"), std::string::npos) << err;
  close_viewer(seq);
}

// A caller whose images carry an overlay: overlay colour 1 on a square.
struct overlaid : caller {
  overlaid() : caller(2, false) {}
  static void *get(int n, int request, void *data) {
    // Only the overlay request is answered here; the image below it is the ordinary one from
    // caller.
    if (request != ISQ_GET_OVERLAY) return caller::get(n, request, data);
    auto *c = static_cast<overlaid *>(data);
    MRI_IMAGE *ov = mri_new(c->nx, c->ny, MRI_short);
    int16_t *p = mri_short_ptr(ov);
    // The square covers 10 to 19 in both directions, 100 pixels, enough to make the picture hold
    // colour.
    for (int y = 10; y < 20; ++y)
      for (int x = 10; x < 20; ++x) p[x + y * c->nx] = 1;
    return ov;
  }
};

TEST_F(ImseqSavers, ColourPnmSavesAreGreyOrColourAsTheirPixels) {
  ORNU_REQUIRE_DISPLAY();
  overlaid c;
  KDX_imseq *seq = open_shown(c, overlaid::get);
  ASSERT_NE(seq, nullptr);
  char home[4096];
  ASSERT_NE(getcwd(home, sizeof home), nullptr);
  ASSERT_EQ(chdir(out.path().c_str()), 0);
  seq->options.save_single = 0;
  seq->options.save_format = -1;
  seq->options.save_colour = 1;
  // The same image is saved twice with save_colour on. With the overlay there are coloured pixels
  // and the file is P6; with it hidden, red, green and blue are equal everywhere and the file
  // becomes P5.
  for (const auto &[hide, head] : std::vector<std::pair<int, std::string>>{{0, "P6\n"}, {1, "P5\n"}}) {
    seq->options.hide_overlay = hide;
    const std::string prefix = hide ? "plain" : "over";
    void *values[4] = {XtNewString(prefix.c_str()), reinterpret_cast<void *>(1), reinterpret_cast<void *>(0),
                       reinterpret_cast<void *>(0)};
    testing::internal::CaptureStdout();
    ISQ_saver_CB(nullptr, seq, 4, values);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(ornu_test::read_file(prefix + ".0000.pnm").substr(0, 3), head) << prefix;
  }
  ASSERT_EQ(chdir(home), 0);
  close_viewer(seq);
}

// The displayed image at image size, read from the X image pixel by pixel
// with the visual's masks: rows of "r g b" per pixel.
std::vector<int> displayed_rgb(KDX_imseq *seq) {
  // The X image must exist, so the tests check given_ximage or have a viewer that is already shown
  // before they call this. The values come out row by row from the top, the same layout as
  // ppm_pixels, so the two can be compared directly.
  XImage *xi = seq->given_ximage;
  std::vector<int> v;
  auto channel = [](unsigned long p, unsigned long mask) {
    // A mask of 0 has no lowest set bit, and the loop below would never end.
    if (mask == 0) return 0;
    int shift = 0;
    while (((mask >> shift) & 1) == 0) ++shift;
    // top is the channel's largest value, and dividing by it stretches any depth to 0 to 255. With
    // a red mask of 0xf800 the shift is 11 and top is 31, so 31 becomes 255 and 16 becomes 16 *
    // 255 / 31 = 131.
    const unsigned long top = mask >> shift;
    return static_cast<int>(((p & mask) >> shift) * 255 / top);
  };
  for (int y = 0; y < xi->height; ++y)
    for (int x = 0; x < xi->width; ++x) {
      const unsigned long p = XGetPixel(xi, x, y);
      v.push_back(channel(p, xi->red_mask));
      v.push_back(channel(p, xi->green_mask));
      v.push_back(channel(p, xi->blue_mask));
    }
  return v;
}

TEST_F(ImseqSavers, RealConvertersWriteTheDisplayedImage) {
  ORNU_REQUIRE_DISPLAY();
  if (access("/usr/bin/pnmtopng", X_OK) != 0 || access("/usr/bin/cat", X_OK) != 0)
    GTEST_SKIP() << "netpbm's pnmtopng is not installed";
  use_programs("/usr/bin");
  caller c(3);
  KDX_imseq *seq = open_shown(c);
  ASSERT_NE(seq, nullptr);
  ASSERT_NE(seq->given_ximage, nullptr);
  const std::vector<int> want = displayed_rgb(seq);
  const int w = seq->given_ximage->width, h = seq->given_ximage->height;
  const std::string png = out.file("real.png"), ppm = out.file("real.ppm");
  testing::internal::CaptureStderr();
  EXPECT_TRUE(ISQ_save_image_png(seq, png.c_str()));
  EXPECT_TRUE(ISQ_save_image(seq, ppm.c_str(), &ISQ_save_filters()->ppm, "ppm"));
  testing::internal::GetCapturedStderr();
  std::string text;
  for (int v : want) text += std::to_string(v) + " ";
  ornu_test::write_file(out.file("want.txt"), text);
  // The header is split off at the first three newlines only, as the pixel bytes after them may
  // contain the value of a newline too. The script prints the spread of the displayed values and
  // then the largest difference for each of the two files.
  const auto r = ornu_test::run_python(
      "import sys, numpy as np\n"
      "from PIL import Image\n"
      "w, h = int(sys.argv[3]), int(sys.argv[4])\n"
      "want = np.loadtxt(sys.argv[5], dtype=np.int64).reshape(h, w, 3)\n"
      "png = np.asarray(Image.open(sys.argv[1]).convert('RGB'), dtype=np.int64)\n"
      "raw = open(sys.argv[2], 'rb').read()\n"
      "head = raw.split(b'\\n', 3)\n"
      "assert head[0] == b'P6' and head[1] == b'%d %d' % (w, h) and head[2] == b'255', head[:3]\n"
      "ppm = np.frombuffer(head[3], dtype=np.uint8).astype(np.int64).reshape(h, w, 3)\n"
      "print(int(want.max() - want.min()), int(np.abs(png - want).max()), int(np.abs(ppm - want).max()))\n",
      {png, ppm, std::to_string(w), std::to_string(h), out.file("want.txt")});
  ASSERT_TRUE(r.ok()) << r.out;
  const std::vector<double> got = ornu_test::parse_numbers(r.out);
  ASSERT_EQ(got.size(), 3u) << r.out;
  // Without this, a blank window saved as a blank file would pass the two comparisons below.
  EXPECT_GT(got[0], 100) << "the displayed gradient spans the grey scale";
  // Both formats keep pixels exactly, so no tolerance is needed.
  EXPECT_EQ(got[1], 0) << "the PNG differs from the displayed image";
  EXPECT_EQ(got[2], 0) << "the PPM differs from the displayed image";
  close_viewer(seq);
}

}  // namespace

namespace {

// The rgb bytes of a binary PPM file, empty when it is not one of w x h.
std::vector<int> ppm_pixels(const std::string &file, int w, int h) {
  const std::string raw = ornu_test::read_file(file);
  const std::string head = "P6\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n";
  // Header and length must both fit: for 64 x 64 that is 13 + 3 * 64 * 64 = 12301 bytes. The cast
  // comes first so that the product is worked out in size_t. Callers notice the empty result
  // because its size or contents differ from the pixels they expect.
  if (raw.compare(0, head.size(), head) != 0 || raw.size() != head.size() + static_cast<size_t>(3) * w * h) return {};
  std::vector<int> v;
  // char may be signed, and without the cast bytes above 127 would come out negative.
  for (size_t i = head.size(); i < raw.size(); ++i) v.push_back(static_cast<unsigned char>(raw[i]));
  return v;
}

}  // namespace

// A range save rebuilds each image through the display pipeline: with the
// caller's display range, a turn and mirror, a value transform, the overlay
// or the automask, the saved image k is the picture the window shows for k,
// and what the viewer keeps about its shown image is left alone.
TEST_F(ImseqSavers, RangeSavesWriteWhatTheWindowShows) {
  ORNU_REQUIRE_DISPLAY();
  overlaid c;
  c.info.notify = &caller::notify;  // the viewer moves through the images itself
  KDX_imseq *seq = open_shown(c, overlaid::get);
  ASSERT_NE(seq, nullptr);
  const int ppm = ISQ_find_save_filter(ISQ_save_filters(), "ppm");
  ASSERT_GE(ppm, 0);
  // One row is one display setting. Equal bottom and top, both 0, stand in the rows that don't set
  // a display range.
  struct setting {
    const char *name;
    int hide_overlay, rotation, mirror;
    float bottom, top;
    ISQ_transform0d transform;
    int automask = 0;
  };
  const setting cases[] = {
      {"plain", 1, 1, 0, 0, 0, nullptr},    {"range", 1, 1, 0, 10, 30, nullptr},
      {"turned", 1, 2, 1, 0, 0, nullptr},   {"transform", 1, 1, 0, 0, 0, squared},
      {"overlay", 0, 4, 0, 5, 50, nullptr}, {"masked", 0, 1, 0, 0, 0, nullptr, 1},
  };
  char home[4096];
  ASSERT_NE(getcwd(home, sizeof home), nullptr);
  ASSERT_EQ(chdir(out.path().c_str()), 0);
  for (const setting &s : cases) {
    // Every setting is written on each pass, including those at their plain value, so no row
    // inherits anything from the one before.
    seq->options.hide_overlay = s.hide_overlay;
    seq->options.rotation = s.rotation;
    seq->options.flip_lr = s.mirror;
    seq->display_bottom = s.bottom;
    seq->display_top = s.top;
    seq->shown.transform0d = s.transform;
    ASSERT_NE(seq->bar_automask_box, nullptr);
    KDX_set_bbox(seq->bar_automask_box, s.automask);
    // The settings take effect only with a redisplay. It shows image 0, so the pixels read below
    // are what the file numbered 0000 must hold.
    ISQ_redisplay(seq, 0, ISQ_DRIVE_REDISPLAY);
    pump();
    ASSERT_EQ(seq->current_index, 0);
    ASSERT_NE(seq->given_ximage, nullptr) << s.name;
    const std::vector<int> want = displayed_rgb(seq);
    const int w = seq->given_ximage->width, h = seq->given_ximage->height;
    seq->options.save_single = 0;
    seq->options.save_format = ppm;
    seq->options.save_gif_anim = seq->options.save_movie = 0;
    // Images 0 and 1: the shown image's scaling and mask stay as they were.
    const MRI_IMAGE *mask = seq->automask_image;
    // Taken before the save and compared exactly afterwards. The save goes on to image 1, so if it
    // worked on the viewer's own fields, they would be left with that image's values.
    const float bot = seq->shown.clip_bot, top = seq->shown.clip_top;
    void *values[4] = {XtNewString(s.name), reinterpret_cast<void *>(1), reinterpret_cast<void *>(0),
                       reinterpret_cast<void *>(1)};
    testing::internal::CaptureStderr();
    ISQ_saver_CB(nullptr, seq, 4, values);
    testing::internal::GetCapturedStderr();
    // The pointers are compared, not the contents: the viewer must still hold the very mask it
    // had, not one made anew.
    EXPECT_EQ(seq->automask_image, mask) << s.name;
    EXPECT_EQ(seq->shown.clip_bot, bot) << s.name;
    EXPECT_EQ(seq->shown.clip_top, top) << s.name;
    // Also shows that the automask switch worked: there is a mask in the "masked" row and none in
    // the others.
    EXPECT_EQ(s.automask != 0, mask != nullptr) << s.name;
    const std::vector<int> got = ppm_pixels(std::string(s.name) + ".0000.ppm", w, h);
    // Must stop the test when it fails, because the loop below reads want with got's indices.
    ASSERT_EQ(got.size(), want.size()) << s.name;
    int worst = 0;
    for (size_t i = 0; i < got.size(); ++i) worst = std::max(worst, std::abs(got[i] - want[i]));
    EXPECT_EQ(worst, 0) << s.name << ": the saved image differs from the window's";
  }
  ASSERT_EQ(chdir(home), 0);
  close_viewer(seq);
}

namespace {

// A caller whose images carry a label text.
struct labelled : caller {
  labelled() : caller(3, false) {}
  static void *get(int n, int request, void *data) {
    // strdup makes a separate heap copy for each request, so no two answers share storage.
    if (request == ISQ_GET_LABEL) return strdup("Label");
    return caller::get(n, request, data);
  }
};

}  // namespace

// The label the window draws over the image goes into Save One and range
// saves alike (one picture), in the label colour and nowhere else; the
// recorder keeps a copy of it with the recorded image.
TEST_F(ImseqSavers, SavesAndTheRecorderCarryTheLabel) {
  ORNU_REQUIRE_DISPLAY();
  labelled c;
  KDX_imseq *seq = open_shown(c, labelled::get);
  ASSERT_NE(seq, nullptr);
  AV_assign_ival(seq->label_mode_menu, 1);
  AV_assign_ival(seq->label_size_menu, 3);
  // The menus were only set, not acted on; this redisplay is what makes the plot checked next.
  ISQ_redisplay(seq, 1, ISQ_DRIVE_REDISPLAY);
  pump();
  ASSERT_NE(seq->shown.plot, nullptr);
  // The label is kept as a plot beside the X image and isn't part of its pixels. These are
  // therefore the picture without the label, and whatever differs in a saved file is the label
  // itself.
  const std::vector<int> shown_px = displayed_rgb(seq);
  const int w = seq->given_ximage->width, h = seq->given_ximage->height;
  const int ppm = ISQ_find_save_filter(ISQ_save_filters(), "ppm");
  ASSERT_GE(ppm, 0);
  char home[4096];
  ASSERT_NE(getcwd(home, sizeof home), nullptr);
  ASSERT_EQ(chdir(out.path().c_str()), 0);
  seq->options.save_format = ppm;
  seq->options.save_gif_anim = seq->options.save_movie = 0;
  testing::internal::CaptureStderr();
  seq->options.save_single = 1;
  // The third value is the answer to the editor question; "No" keeps the save to the file alone.
  void *one[3] = {XtNewString("one"), reinterpret_cast<void *>(1), const_cast<char *>("No")};
  ISQ_saver_CB(nullptr, seq, 3, one);
  seq->options.save_single = 0;
  // The range 1 to 1 is the image on show, so this file and the single save must be the same
  // picture.
  void *range[4] = {XtNewString("range"), reinterpret_cast<void *>(1), reinterpret_cast<void *>(1),
                    reinterpret_cast<void *>(1)};
  ISQ_saver_CB(nullptr, seq, 4, range);
  testing::internal::GetCapturedStderr();
  ASSERT_EQ(chdir(home), 0);
  const std::vector<int> saved_one = ppm_pixels(out.file("one.ppm"), w, h);
  const std::vector<int> saved_range = ppm_pixels(out.file("range.0001.ppm"), w, h);
  ASSERT_EQ(saved_one.size(), shown_px.size());
  EXPECT_EQ(saved_range, saved_one) << "Save One and a range save of the shown image differ";
  int changed = 0, off_colour = 0;
  // i is the index of a pixel's red value, so the loop goes pixel by pixel and skips those the
  // label didn't touch.
  for (size_t i = 0; i < shown_px.size(); i += 3) {
    if (saved_one[i] == shown_px[i] && saved_one[i + 1] == shown_px[i + 1] && saved_one[i + 2] == shown_px[i + 2])
      continue;
    ++changed;
    // i / 3 is the pixel's number in row order. With a width of 64, i = 591 is pixel 197, which
    // lies at x = 5, y = 3.
    const int x = static_cast<int>(i / 3) % w, y = static_cast<int>(i / 3) / w;
    // The label colour is 255, 255, 178, and blue may be off by one through rounding. A changed
    // pixel also counts as wrong if it lies in the right half or below the top third.
    if (saved_one[i] != 255 || saved_one[i + 1] != 255 || std::abs(saved_one[i + 2] - 178) > 1 || x > w / 2 ||
        y > h / 3)
      ++off_colour;
  }
  EXPECT_GT(changed, 5) << "the label is drawn in";
  EXPECT_EQ(off_colour, 0) << "only label pixels, upper left, in the label colour";

  ISQ_record_addim(seq, 987654321, 1);
  pump();
  ASSERT_NE(seq->aux.recording, nullptr);
  // Asking for the lines hands out a copy of the plot that belongs to the caller, which is why it
  // is deleted here while the recorder keeps its own.
  auto *copy = static_cast<memplot_record *>(ISQ_record_getim(0, ISQ_GET_LINES, seq));
  EXPECT_NE(copy, nullptr) << "the recorded image keeps its plot";
  memplot_delete(copy);
  close_viewer(seq);  // the recorder and its plot copies go with it
}

// A zoomed view shows the label magnified with the image: panned to the
// upper left, the label colour is in the window.
TEST_F(ImseqSavers, TheZoomedViewShowsTheLabel) {
  ORNU_REQUIRE_DISPLAY();
  labelled c;
  KDX_imseq *seq = open_shown(c, labelled::get);
  ASSERT_NE(seq, nullptr);
  AV_assign_ival(seq->label_mode_menu, 1);
  AV_assign_ival(seq->label_size_menu, 3);
  ISQ_redisplay(seq, 1, ISQ_DRIVE_REDISPLAY);
  pump();
  ASSERT_NE(seq->shown.plot, nullptr);
  // The zoom and pan values are passed by address, as an int and as two floats, so the variables'
  // types must match what the drive code reads.
  int z = 2;
  ASSERT_TRUE(drive_KDX_imseq(seq, ISQ_DRIVE_SET_ZOOM, &z));
  float pan[2] = {0, 0};
  ASSERT_TRUE(drive_KDX_imseq(seq, ISQ_DRIVE_SET_PAN, pan));
  pump();
  int w = 0, h = 0;
  KDX_widget_geom(seq->image_area, &w, &h, nullptr, nullptr);
  // The window itself is read this time, because the magnified picture is drawn there and
  // given_ximage is not what is being tested. XGetImage demands a window that is on view and an
  // area within it, so the size is taken from the widget just before.
  XImage *xi = XGetImage(connection().dpy, XtWindow(seq->image_area), 0, 0, w, h, AllPlanes, ZPixmap);
  ASSERT_NE(xi, nullptr);
  int label = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const unsigned long p = XGetPixel(xi, x, y);
      // The shifts are fixed, with red in bits 16 to 23 and blue lowest, so this needs a display
      // with 8 bits per channel in that order. Each match adds 1 to the count.
      label += ((p >> 16) & 0xff) == 255 && ((p >> 8) & 0xff) == 255 && std::abs(static_cast<int>(p & 0xff) - 178) <= 1;
    }
  XDestroyImage(xi);
  EXPECT_GT(label, 5) << "the label in the zoomed view";
  close_viewer(seq);
}

// The window already shows the painting effect: Save One writes that
// picture as it is, not painted a second time.
TEST_F(ImseqSavers, SaveOneWritesThePaintedWindow) {
  ORNU_REQUIRE_DISPLAY();
  caller c(3);
  KDX_imseq *seq = open_shown(c);
  ASSERT_NE(seq, nullptr);
  // Taken before the effect is switched on. If the painted picture were the same as this one, the
  // comparison at the end would prove nothing.
  const std::vector<int> plain = displayed_rgb(seq);
  // The bit is added with an or, so the other processing bits stay as they are.
  seq->options.process_bits |= 8;
  seq->vg_factor = 0.5f;
  ISQ_redisplay(seq, -1, ISQ_DRIVE_REDISPLAY);
  pump();
  const std::vector<int> painted = displayed_rgb(seq);
  ASSERT_NE(painted, plain) << "the painting effect shows";
  const int w = seq->given_ximage->width, h = seq->given_ximage->height;
  char home[4096];
  ASSERT_NE(getcwd(home, sizeof home), nullptr);
  ASSERT_EQ(chdir(out.path().c_str()), 0);
  seq->options.save_single = 1;
  seq->options.save_format = ISQ_find_save_filter(ISQ_save_filters(), "ppm");
  void *one[3] = {XtNewString("painted"), reinterpret_cast<void *>(1), const_cast<char *>("No")};
  testing::internal::CaptureStderr();
  ISQ_saver_CB(nullptr, seq, 3, one);
  testing::internal::GetCapturedStderr();
  ASSERT_EQ(chdir(home), 0);
  // Painting an already painted picture would change it again, so exact equality shows that the
  // effect was applied once only. A file of the wrong size gives an empty vector and fails here as
  // well.
  EXPECT_EQ(ppm_pixels(out.file("painted.ppm"), w, h), painted);
  close_viewer(seq);
}
