// The names and ranges the savers derive from what a user types, and the
// movie encoder's arguments from the environment, as tables of cases.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/env_guard.h"
#include "widgets/imseq/image_saver.h"
#include "widgets/imseq/range_saver.h"

namespace {

TEST(ImseqSaveNames, SingleSavesAndSuffixedNames) {
  struct single {
    const char *prefix, *suffix, *file;
  };
  // The prefix ends in a dot. If the suffix is already there, in either case, it is not added
  // again and the typed spelling stays: "pic.JPG." gives "pic.JPG". A null suffix means pnm, and
  // there case does count: "shot.PNM." becomes "shot.PNM.pnm".
  const single singles[] = {
      {"pic.", "jpg", "pic.jpg"},           {"pic.jpg.", "jpg", "pic.jpg"}, {"pic.JPG.", "jpg", "pic.JPG"},
      {"pic.jpgx.", "jpg", "pic.jpgx.jpg"}, {"shot.", nullptr, "shot.pnm"}, {"shot.pnm.", nullptr, "shot.pnm"},
      {"d/x.png.", "png", "d/x.png"},     {"shot.PNM.", nullptr, "shot.PNM.pnm"},
  };
  for (const single &c : singles) EXPECT_EQ(ISQ_single_save_name(c.prefix, c.suffix), c.file) << c.prefix;
  // Here the prefix has no closing dot and the suffix may bring its own. A null or empty suffix
  // leaves the name alone, and a different one is appended, not exchanged.
  const single suffixed[] = {
      {"pic", "jpg", "pic.jpg"}, {"pic", ".jpg", "pic.jpg"}, {"pic.JPG", ".jpg", "pic.JPG"},
      {"pic", "", "pic"},        {"pic", nullptr, "pic"},    {"pic.png", ".jpg", "pic.png.jpg"},
  };
  for (const single &c : suffixed) EXPECT_EQ(ISQ_suffixed_name(c.prefix, c.suffix), c.file) << c.prefix;
}

TEST(ImseqSaveNames, AnimationRanges) {
  struct range {
    int count, first, last;
    bool animation, ok;
    int want_first, want_last;
  };
  // Negative numbers count back from the end: with 10 images -3 is 7, and -20 stops at 0. A last
  // of 50 is cut to 9, and 0 to 0 in an animation means the whole range. One image is refused as
  // an animation but accepted otherwise.
  const range cases[] = {
      {10, 0, 0, true, true, 0, 9},   {10, -3, 0, true, true, 7, 9},    {10, 4, 4, true, false, 4, 4},
      {10, 4, 4, false, true, 4, 4},  {10, -20, -2, false, true, 0, 8}, {10, 2, 50, true, true, 2, 9},
      {10, 8, 3, false, false, 8, 3}, {1, 0, 0, true, false, 0, 0},
  };
  for (const range &c : cases) {
    // The range is rewritten in place, so copies are passed and the original numbers stay for the
    // messages.
    int a = c.first, b = c.last;
    EXPECT_EQ(ISQ_anim_range(c.count, &a, &b, c.animation), c.ok) << c.first << ".." << c.last;
    EXPECT_EQ(a, c.want_first) << c.first << ".." << c.last;
    EXPECT_EQ(b, c.want_last) << c.first << ".." << c.last;
  }
}

TEST(ImseqSaveNames, MovieEncoderArgumentsAreWordsNeverShellText) {
  struct setting {
    const char *rate, *qscale, *pattern;
    int copies;
    std::vector<std::string> tail;  // after the frame pattern
  };
  // With no pattern set, "-g 1" is added for one copy but not for three; an empty pattern adds
  // nothing. A pattern with other characters is dropped whole, and a bad qscale such as "40"
  // becomes 11.
  const std::vector<setting> cases = {
      {nullptr, nullptr, nullptr, 1, {"-b", "400k", "-qscale", "11", "-g", "1", "out.mpg"}},
      {nullptr, nullptr, nullptr, 3, {"-b", "400k", "-qscale", "11", "out.mpg"}},
      {"30", "4", "-g 12 -bf 2", 1, {"-b", "400k", "-qscale", "4", "-g", "12", "-bf", "2", "out.mpg"}},
      {"29.97", "40", "", 1, {"-b", "400k", "-qscale", "11", "out.mpg"}},
      {"$(reboot)", "1;ls", "-g 1; rm -rf x", 2, {"-b", "400k", "-qscale", "11", "out.mpg"}},
  };
  for (const setting &c : cases) {
    EnvGuard env;
    env.set("ORNU_MPEG_FRAMERATE", c.rate);
    env.set("ORNU_MPEG_QSCALE", c.qscale);
    env.set("ORNU_MPEG_PATTERN", c.pattern);
    testing::internal::CaptureStderr();
    const std::vector<std::string> a = ISQ_mpeg_arguments("dir/frame.%06d.ppm", c.copies, "out.mpg");
    testing::internal::GetCapturedStderr();
    // The rate is passed on as typed, "29.97" included; the unusable one is expected to become 24,
    // as when unset.
    std::vector<std::string> want = {"-r", (c.rate && std::string(c.rate) != "$(reboot)") ? c.rate : "24",
                                     "-f", "image2",
                                     "-i", "dir/frame.%06d.ppm"};
    want.insert(want.end(), c.tail.begin(), c.tail.end());
    EXPECT_EQ(a, want) << (c.pattern ? c.pattern : "(no pattern)");
  }
}

}  // namespace
