// The save-filter table built from stand-in converter programs on a private
// PATH, and the pipelines run without a shell.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "runtime/program_lookup.h"
#include "tests/support/env_guard.h"
#include "tests/support/oracle.h"
#include "widgets/imseq/save_filters.h"

namespace {

// A directory of executable stand-ins; each copies standard input to
// standard output (or to its last argument when asked) and records its
// arguments.
struct tools {
  // The scripts live here under their plain names, so the directory can serve as a whole PATH, and
  // dir.file(name) is the full path a filter should record for a program.
  ornu_test::TempDir dir{"imseq_tools"};
  // Writes a shell script and sets its execute bits, without which it could not be run as a
  // program. The default body names /bin/cat in full, because a script called "cat" that looked
  // its command up on a PATH holding only this directory would find itself.
  void add(const std::string &name, const std::string &body = "exec /bin/cat\n") {
    const std::string p = dir.file(name);
    ornu_test::write_file(p, "#!/bin/sh\n" + body);
    chmod(p.c_str(), 0755);
  }
};

// Fills the table with PATH cut down to the one directory given and returns the warnings as text.
// Only PATH and the warnings switch are set here, so quality, delay, debug and old-BMP settings
// made by the caller still reach the builder.
std::string build(ISQ_save_table *t, const std::string &path) {
  EnvGuard env;
  env.set("PATH", path.c_str());
  env.set("ORNU_IMSAVE_WARNINGS", nullptr);
  // Programs looked up under another PATH must not answer for this one. The same call after the
  // build keeps the programs found here from being taken up by the next test.
  THD_forget_path_programs();
  char *buf = nullptr;
  size_t len = 0;
  FILE *out = open_memstream(&buf, &len);
  ISQ_build_save_filters(t, out);
  // open_memstream makes buf and len valid only after a flush or close, so the stream is closed
  // before the text is copied, and the buffer is freed after that.
  std::fclose(out);
  std::string text(buf, len);
  std::free(buf);
  THD_forget_path_programs();
  return text;
}

// Keeps the table's order, so a comparison checks both which formats exist and where they stand;
// the tests below index the filters by those places.
std::vector<std::string> suffixes(const ISQ_save_table &t) {
  std::vector<std::string> s;
  for (const auto &f : t.filters) s.push_back(f.suffix);
  return s;
}

// With nothing missing the warning text is wholly empty, without even its heading. Both tiff and
// quantising programs have alternative names, which the next test uses.
TEST(ImseqSaveFilters, EveryProgramPresentGivesSixFormatsAndNoWarning) {
  tools t;
  for (const char *p : {"cat", "ffmpeg", "cjpeg", "ppmtogif", "ppmquant", "gifsicle", "ppm2tiff", "ppmtobmp",
                        "pnmtopng", "gimp"})
    t.add(p);
  ISQ_save_table table;
  EXPECT_EQ(build(&table, t.dir.path()), "");
  EXPECT_EQ(table.count, 6);
  EXPECT_EQ(suffixes(table), (std::vector<std::string>{"ppm", "jpg", "gif", "tif", "bmp", "png"}));
  // Bits start at 4 and double with the place in the table, not with the format: jpg is second
  // here and has 8, but in the next test, where ppm is gone, it is first and has 4.
  const int bits[] = {4, 8, 16, 32, 64, 128};
  // The flag is set for jpg, tif and png, the second, fourth and sixth places.
  const int editor[] = {0, 1, 0, 1, 0, 1};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(table.filters[i].bit_value, bits[i]);
    EXPECT_EQ(table.filters[i].editor_flag, editor[i]) << table.filters[i].suffix;
  }
  // Pipelines are argument vectors of the programs found, never command texts.
  EXPECT_EQ(table.filters[1].stages[0], (std::vector<std::string>{t.dir.file("cjpeg"), "-quality", "95"}));
  // An ASSERT, because the next line indexes the stages and would read past the end of an empty
  // vector. GIF needs two programs: the first cuts the colours to 255, the second writes the
  // format.
  ASSERT_EQ(table.filters[2].stages.size(), 2u);
  EXPECT_EQ(table.filters[2].stages[0], (std::vector<std::string>{t.dir.file("ppmquant"), "255"}));
  // Place 3 is tif, whose program is given the output file as an argument instead of writing to
  // standard output.
  EXPECT_TRUE(table.filters[3].output_is_argument);
  EXPECT_EQ(table.agif[0], t.dir.file("gifsicle"));
  // Only the program and its leading words are kept here; the frame pattern and the output name
  // are not part of the table.
  EXPECT_EQ(table.mpeg, (std::vector<std::string>{t.dir.file("ffmpeg"), "-loglevel", "quiet", "-y"}));
}

// Covers the two ways a missing program counts: pnmquant and pnmtotiff step in for ppmquant and
// ppm2tiff, while cat, pnmtopng and the animation program have no replacement here and their
// outputs drop out.
TEST(ImseqSaveFilters, MissingProgramsRemoveTheirFormats) {
  tools t;
  for (const char *p : {"ffmpeg", "cjpeg", "pnmquant", "ppmtogif", "pnmtotiff", "ppmtobmp"}) t.add(p);
  ISQ_save_table table;
  const std::string warn = build(&table, t.dir.path());
  // Without cat: no ppm filter and no movie even with ffmpeg; jpg gets 4.
  EXPECT_EQ(suffixes(table), (std::vector<std::string>{"jpg", "gif", "tif", "bmp"}));
  // The first filter left takes the first bit, so a bit value says nothing about a format unless
  // the table is at hand.
  EXPECT_EQ(table.filters[0].bit_value, 4);
  EXPECT_TRUE(table.mpeg.empty());
  EXPECT_EQ(table.filters[1].stages[0][0], t.dir.file("pnmquant"));  // pnmquant serves the GIF filter
  EXPECT_EQ(table.filters[2].stages[0][0], t.dir.file("pnmtotiff"));
  // The whole text is compared, so order and wording count. A format that accepts either of two
  // programs is reported once with both names. The lost movie has no line of its own, since ffmpeg
  // itself was found.
  EXPECT_EQ(warn,
            "\n++++++++ IMAGE SAVE SETUP WARNINGS ++++++++\n"
            "++ Can't find program cat for Save to PPM\n"
            "++ Can't find program gifsicle OR whirlgif for Save to Animated GIF\n"
            "++ Can't find program pnmtopng for Save to PNG\n"
            "++\n++ Some of the missing image Save programs are in\n++  the netpbm software package, which is "
            "freeware.\n++\n"
            "++ To disable these warnings, set environment\n++  variable ORNU_IMSAVE_WARNINGS to 'NO'.\n"
            "+++++++++++++++++++++++++++++++++++++++++++++\n");
  // The old BMP pipeline needs ppmquant itself.
  EnvGuard env;
  // This guard stays in force during the build below, which does not touch the variable. The
  // directory has pnmquant but no ppmquant, so GIF stays and only BMP is lost.
  env.set("ORNU_OLD_PPMTOBMP", "YES");
  ISQ_save_table old;
  EXPECT_NE(build(&old, t.dir.path()).find("ppmtobmp AND/OR ppmquant for Save to BMP"), std::string::npos);
  EXPECT_EQ(suffixes(old), (std::vector<std::string>{"jpg", "gif", "tif"}));
}

// Quality is accepted from 6 to 100, and 5 or 101 falls back to 95. A delay of 2 is accepted,
// while 1, a word that is no number, or no setting at all gives 20.
TEST(ImseqSaveFilters, SettingsForQualityDelayAndWarnings) {
  tools t;
  for (const char *p : {"cat", "cjpeg", "ppmtogif", "ppmquant", "gifsicle"}) t.add(p);
  struct {
    const char *quality, *delay, *want_q, *want_d;
  } cases[] = {{"5", "1", "95", "20"}, {"101", "2", "95", "2"}, {"6", nullptr, "6", "20"}, {"100", "x", "100", "20"}};
  for (const auto &c : cases) {
    // A guard for each case, so that no setting carries over into the next one.
    EnvGuard env;
    env.set("ORNU_JPEG_COMPRESS", c.quality);
    env.set("ORNU_AGIF_DELAY", c.delay);
    ISQ_save_table table;
    build(&table, t.dir.path());
    // Index 2 is the word after "-quality" in the cjpeg command.
    EXPECT_EQ(table.jpeg.stages[0][2], c.want_q) << c.quality;
    // Index 3 is the word after "-d" in "gifsicle -O2 -d 20 -k 127 -l". The delay may be null,
    // which must not be streamed as a C string.
    EXPECT_EQ(table.agif[3], c.want_d) << (c.delay ? c.delay : "(unset)");
  }
  // The rest is written out instead of calling build(), because build() unsets
  // ORNU_IMSAVE_WARNINGS and would undo the "NO" being tested.
  EnvGuard env;
  env.set("PATH", "/nonexistent");
  env.set("ORNU_IMSAVE_WARNINGS", "NO");
  THD_forget_path_programs();
  char *buf = nullptr;
  size_t len = 0;
  FILE *out = open_memstream(&buf, &len);
  ISQ_save_table none;
  ISQ_build_save_filters(&none, out);
  std::fclose(out);
  // Nothing is found on this PATH, so without the switch there would be warnings. "NO" silences
  // them but adds no filters: the count is still 0.
  EXPECT_EQ(len, 0u);
  EXPECT_EQ(none.count, 0);
  std::free(buf);
  THD_forget_path_programs();
}

// The debug switch shows every command whole, the animation ones too.
TEST(ImseqSaveFilters, TheDebugSwitchShowsTheWholeCommands) {
  tools t;
  for (const char *p : {"cat", "ffmpeg", "ppmtogif", "ppmquant", "gifsicle"}) t.add(p);
  EnvGuard env;
  env.set("ORNU_IMSAVE_DEBUG", "YES");
  // Unset so that the expected "-d 20" does not depend on the environment the tests are started
  // from.
  env.set("ORNU_AGIF_DELAY", nullptr);
  ISQ_save_table table;
  testing::internal::CaptureStderr();
  // The returned warnings are dropped on purpose: the debug lines go to standard error, not to the
  // stream handed to the builder.
  build(&table, t.dir.path());
  const std::string err = testing::internal::GetCapturedStderr();
  const std::string d = t.dir.path() + "/";
  // Stages are joined with " | " for reading only. Looking for single lines leaves room for the
  // other filters' lines, such as the one for ppm.
  for (const std::string &line :
       {"IMSAVE: filter '" + d + "ppmquant 255 | " + d + "ppmtogif' for suffix 'gif'\n",
        "IMSAVE: animation filter '" + d + "ffmpeg -loglevel quiet -y' for suffix 'mpg'\n",
        "IMSAVE: animation filter '" + d + "gifsicle -O2 -d 20 -k 127 -l' for suffix 'gif'\n"})
    EXPECT_NE(err.find(line), std::string::npos) << line << err;
}

// The first half uses the one table shared by the process. The other tests here fill tables of
// their own, so the setup below is the first in this file and its warning can be counted.
TEST(ImseqSaveFilters, ProcessTableWarnsOnceAndFindsBySuffix) {
  EnvGuard env;
  env.set("PATH", "/nonexistent");
  env.set("ORNU_IMSAVE_WARNINGS", nullptr);
  THD_forget_path_programs();
  testing::internal::CaptureStderr();
  ISQ_setup_save_filters();
  // The second call must be silent although the programs are still missing.
  ISQ_setup_save_filters();
  const std::string err = testing::internal::GetCapturedStderr();
  THD_forget_path_programs();
  size_t count = 0;
  // Starting again one character past the last match counts further headings, which a single
  // find() would not show.
  for (size_t p = err.find("IMAGE SAVE SETUP WARNINGS"); p != std::string::npos;
       p = err.find("IMAGE SAVE SETUP WARNINGS", p + 1))
    ++count;
  EXPECT_EQ(count, 1u);
  EXPECT_EQ(ISQ_save_filters()->count, 0);

  tools t;
  // These two programs give ppm at 0 and png at 1, hence the index expected below. A leading dot
  // is ignored, and an unknown or empty suffix gives -1.
  for (const char *p : {"cat", "pnmtopng"}) t.add(p);
  ISQ_save_table table;
  build(&table, t.dir.path());
  EXPECT_EQ(ISQ_find_save_filter(&table, "png"), 1);
  EXPECT_EQ(ISQ_find_save_filter(&table, ".png"), 1);
  EXPECT_EQ(ISQ_find_save_filter(&table, "xyz"), -1);
  EXPECT_EQ(ISQ_find_save_filter(&table, ""), -1);
}

// This check is stricter than the one made when a pipeline runs: it refuses spaces and "$", while
// the next test saves to a name holding both. Slashes are allowed, so a name may include
// directories.
TEST(ImseqSaveFilters, NamesAreCheckedBeforeUse) {
  for (const char *bad : {"", "-x.png", "a b.png", "$(touch x).png", "`id`.jpg", "a;b", "a|b", "a>b", "q'.png",
                          "back\\slash"})
    EXPECT_FALSE(ISQ_save_name_ok(bad)) << bad;
  // Length is limited too: 256 plain letters are refused though each letter is allowed.
  EXPECT_FALSE(ISQ_save_name_ok(std::string(256, 'a').c_str()));
  for (const char *good : {"out.png", "dir/sub/im_01.jpg", "a-b+c,d=e@f.ppm"}) EXPECT_TRUE(ISQ_save_name_ok(good));
}

TEST(ImseqSaveFilters, PipelinesRunWithoutAShellAndNeverReplaceFiles) {
  tools t;
  // The second stage upper-cases; a failing program is a failed save.
  t.add("upper", "exec /usr/bin/tr a-z A-Z\n");
  // Reads its whole input before failing, so the error comes from the exit status 3 and not from a
  // pipe closed while data is still being written.
  t.add("fail", "/bin/cat > /dev/null; exit 3\n");
  // The output name is added after the stage's own words; this stage has none, so the name arrives
  // as $1.
  t.add("toarg", "/bin/cat > \"$1\"\n");
  ornu_test::TempDir out{"imseq_out"};
  ISQ_save_filter f;
  f.stages = {{"/bin/cat"}, {t.dir.file("upper")}};
  // A name is only ever a file name: no shell sees it.
  const std::string name = out.file("x$(id) #1:a.ppm");
  // The last argument is the number of bytes to feed in. "ABC" in the file shows that the data
  // went through both stages in order.
  ASSERT_EQ(ISQ_run_save_filter(f, name.c_str(), "abc", 3), 0);
  EXPECT_EQ(ornu_test::read_file(name), "ABC");
  testing::internal::CaptureStderr();
  EXPECT_EQ(ISQ_run_save_filter(f, "-x.ppm", "abc", 3), -1);  // an option, never a file
  EXPECT_NE(testing::internal::GetCapturedStderr().find("not a usable file name"), std::string::npos);
  const std::string file = out.file("a.ppm");
  ASSERT_EQ(ISQ_run_save_filter(f, file.c_str(), "abc", 3), 0);
  EXPECT_EQ(ornu_test::read_file(file), "ABC");
  testing::internal::CaptureStderr();
  // The same call as the one that just succeeded, with other data: the name is now taken, so the
  // save is refused and the old content must stay.
  EXPECT_EQ(ISQ_run_save_filter(f, file.c_str(), "xyz", 3), -1);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("exists"), std::string::npos);
  EXPECT_EQ(ornu_test::read_file(file), "ABC");
  // a dangling symbolic link is a name in use as well
  const std::string link = out.file("d.ppm");
  // The target does not exist, so a test that follows links would take the name for a free one.
  ASSERT_EQ(symlink(out.file("nowhere").c_str(), link.c_str()), 0);
  testing::internal::CaptureStderr();
  EXPECT_EQ(ISQ_run_save_filter(f, link.c_str(), "xyz", 3), -1);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("exists"), std::string::npos);
  struct stat lst;
  // lstat looks at the link itself; it must still be a link, neither followed nor replaced by a
  // file.
  ASSERT_EQ(lstat(link.c_str(), &lst), 0);
  EXPECT_TRUE(S_ISLNK(lst.st_mode));

  ISQ_save_filter bad;
  bad.stages = {{t.dir.file("fail")}};
  const std::string failed = out.file("b.ppm");
  testing::internal::CaptureStderr();
  EXPECT_EQ(ISQ_run_save_filter(bad, failed.c_str(), "abc", 3), -1);
  const std::string failure = testing::internal::GetCapturedStderr();
  EXPECT_NE(failure.find("** Error in image output pipe"), std::string::npos) << failure;
  // The message writes the command with " > file" as a shell user would, though no shell ran it.
  EXPECT_NE(failure.find("** filter command was " + t.dir.file("fail") + " > " + failed + "\n"), std::string::npos)
      << failure;
  struct stat st;
  EXPECT_NE(stat(failed.c_str(), &st), 0);  // no partial output left
  // A save routine's single image and the frames of a range word the
  // failure their own way.
  const struct {
    // Leaving this argument out, as above, gives both the error line and the "** filter command
    // was" line; the voices below each change that.
    ISQ_pipe_voice voice;
    const char *said;
    // Text that must be absent, which tells the voices apart. "Image save filter command was"
    // contains "filter command was", so that case is told apart by the "** " in front. The routine
    // frame has the error words without the stars.
    const char *not_said;
  } voices[] = {{ISQ_pipe_voice::save_routine, "Image save filter command was ", "** filter command was"},
                {ISQ_pipe_voice::range_frame, "Error in image output pipe", "filter command was"},
                {ISQ_pipe_voice::routine_frame, "Error in image output pipe", "** Error"}};
  for (const auto &v : voices) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(ISQ_run_save_filter(bad, failed.c_str(), "abc", 3, v.voice), -1);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find(v.said), std::string::npos) << said;
    EXPECT_EQ(said.find(v.not_said), std::string::npos) << said;
    EXPECT_NE(stat(failed.c_str(), &st), 0);
  }

  ISQ_save_filter arg;
  arg.stages = {{t.dir.file("toarg")}};
  arg.output_is_argument = true;
  const std::string tif = out.file("c.tif");
  ASSERT_EQ(ISQ_run_save_filter(arg, tif.c_str(), "data", 4), 0);
  EXPECT_EQ(ornu_test::read_file(tif), "data");
}

// With overwriting allowed, a program that fails after writing part of its
// output (to standard output or to the file it is given) leaves the older
// file as it was; one that succeeds replaces it.  No temporary is left.
TEST(ImseqSaveFilters, OverwritingReplacesTheOldFileOnlyOnSuccess) {
  tools t;
  t.add("part_out", "/bin/echo -n partial; exit 1\n");
  // The loop ends with the last argument in $last. The stage below passes "-x" first, so this also
  // proves that the output name is added at the end.
  t.add("part_arg", "for a; do last=$a; done; /bin/echo -n partial > \"$last\"; exit 1\n");
  t.add("good_out", "/bin/echo -n new\n");
  t.add("good_arg", "for a; do last=$a; done; /bin/echo -n new > \"$last\"\n");
  EnvGuard env;
  // Without this setting the existing file would be refused before the program's result mattered,
  // as the test above shows.
  env.set("ORNU_DECONFLICT", "OVERWRITE");
  const struct {
    const char *tool;
    bool to_argument;
    const char *left;  // the output afterwards
  } cases[] = {
      {"part_out", false, "OLD"},
      {"part_arg", true, "OLD"},
      {"good_out", false, "new"},
      {"good_arg", true, "new"},
  };
  for (const auto &c : cases) {
    // A new directory for each case, so the listing below shows only what that case left.
    ornu_test::TempDir out{"imseq_over"};
    const std::string file = out.file("movie.gif");
    ASSERT_TRUE(ornu_test::write_file(file, "OLD"));
    ISQ_save_filter f;
    f.stages = {{t.dir.file(c.tool), "-x"}};
    f.output_is_argument = c.to_argument;
    testing::internal::CaptureStderr();
    // The input is empty because these scripts never read it.
    const int rc = ISQ_run_save_filter(f, file.c_str(), "", 0);
    testing::internal::GetCapturedStderr();
    // The expected result follows from the expected content: "new" means 0, "OLD" means -1.
    EXPECT_EQ(rc, std::string(c.left) == "new" ? 0 : -1) << c.tool;
    EXPECT_EQ(ornu_test::read_file(file), c.left) << c.tool;
    std::vector<std::string> names;
    if (DIR *d = opendir(out.path().c_str())) {
      // Skips only "." and "..": a leftover temporary with a dotted name must still be counted.
      while (const dirent *e = readdir(d))
        if (e->d_name[0] != '.' || (std::string(e->d_name) != "." && std::string(e->d_name) != ".."))
          names.emplace_back(e->d_name);
      closedir(d);
    }
    EXPECT_EQ(names, std::vector<std::string>{"movie.gif"}) << c.tool;
  }
}

// The GIF frame filter with a colour map runs with the netpbm installed
// here: every colour of the written GIF's table is one of the map's.
TEST(ImseqSaveFilters, GifFrameFilterWithAColourMapWorksWithRealNetpbm) {
  std::string bin;
  // Both programs must be in the same directory, since that one directory becomes the PATH for the
  // build.
  for (const char *d : {"/usr/bin", "/usr/local/bin", "/bin"})
    if (access((std::string(d) + "/ppmtogif").c_str(), X_OK) == 0 &&
        access((std::string(d) + "/ppmquant").c_str(), X_OK) == 0) {
      bin = d;
      break;
    }
  if (bin.empty()) GTEST_SKIP() << "netpbm is not installed";
  ISQ_save_table table;
  build(&table, bin);
  ASSERT_FALSE(table.gif_map.stages.empty());
  ornu_test::TempDir out{"imseq_gif"};
  const std::string palette = out.file("palette.ppm");
  // The map is a two-pixel image: red and green are its only colours.
  ASSERT_TRUE(ornu_test::write_file(palette, std::string("P6\n2 1\n255\n\xff\x00\x00\x00\xff\x00", 18)));
  ISQ_save_filter f = table.gif_map;
  // The table's filter is not complete until the map's path ends its last stage. The path is added
  // to a copy, so the table's own entry stays reusable.
  f.stages.back().push_back(palette);
  // The length is given because the pixels contain zero bytes, where a plain C string would end:
  // 11 header bytes and 4 pixels of 3 bytes make 23. Blue and the near-red (240,16,16) are not in
  // the map and must be changed to colours that are.
  const std::string frame("P6\n2 2\n255\n\xff\x00\x00\x00\xff\x00\x00\x00\xff\xf0\x10\x10", 23);
  const std::string gif = out.file("frame.gif");
  EnvGuard env;
  env.set("PATH", bin.c_str());  // the converters start their helpers by name
  testing::internal::CaptureStderr();
  const int rc = ISQ_run_save_filter(f, gif.c_str(), frame.data(), frame.size());
  const std::string err = testing::internal::GetCapturedStderr();
  ASSERT_EQ(rc, 0) << err;
  // Reads the GIF's global colour table: the low three bits of the packed byte give 2 << bits
  // entries of three bytes, from byte 13 on. Black is accepted besides the map's two colours,
  // which lets padding entries pass.
  const auto r = ornu_test::run_python(
      "import sys, struct\n"
      "b = open(sys.argv[1], 'rb').read()\n"
      "assert b[:6] in (b'GIF87a', b'GIF89a'), b[:6]\n"
      "w, h, packed = struct.unpack('<HHB', b[6:11])\n"
      "n = 2 << (packed & 7) if packed & 0x80 else 0\n"
      "cols = {tuple(b[13 + 3 * i:16 + 3 * i]) for i in range(n)}\n"
      "print(w, h, n, int(cols <= {(255, 0, 0), (0, 255, 0), (0, 0, 0)}))\n",
      {gif});
  ASSERT_TRUE(r.ok());
  const std::vector<double> v = ornu_test::parse_numbers(r.out);
  ASSERT_EQ(v.size(), 4u) << r.out;
  EXPECT_EQ(v[0], 2);
  EXPECT_EQ(v[1], 2);
  // Needed for the next check to mean something: with no global table the set of colours is empty,
  // and an empty set passes the subset test.
  EXPECT_GT(v[2], 0);
  EXPECT_EQ(v[3], 1) << "a colour outside the map";
}

}  // namespace
