// Format words of the surface programs' command lines.
#include "surface/formats/format_words.h"

#include <gtest/gtest.h>

#include "surface/datasets/surface_dataset_format_guess.h"

namespace {

TEST(FormatWords, DirectionsPrefixesAndUntouchedCodes) {
  // The codes are asked for and not written as numbers, so the test holds whatever values they
  // have; they only have to be positive.
  const int gii = PLIV_FormatFromFormString("gii");
  const int zarl = PLIV_FormatFromFormString("zarl");
  ASSERT_GT(gii, 0);
  ASSERT_GT(zarl, 0);
  struct Case {
    const char *arg;
    bool output, input, any;
    int code;
  };
  const Case cases[] = {
      {"-o_GII", true, false, true, gii}, {"-O_gii", true, false, true, gii}, {"-i_gii", false, true, true, gii},
      {"zarl", false, false, true, zarl}, {"-o_", false, false, false, 0},    {"-o_nonsense", false, false, false, 0},
  };
  for (const Case &c : cases) {
    // 77 marks an untouched variable: a refused word must leave the caller's code as it was. For
    // example "-i_gii" sets in, keeps out at 77 and sets any.
    int out = 77, in = 77, any = 77;
    EXPECT_EQ(PLIV_isOutputFormatFromArg(c.arg, &out), c.output) << c.arg;
    EXPECT_EQ(out, c.output ? c.code : 77) << c.arg;
    EXPECT_EQ(PLIV_isInputFormatFromArg(c.arg, &in), c.input) << c.arg;
    EXPECT_EQ(in, c.input ? c.code : 77) << c.arg;
    EXPECT_EQ(PLIV_isFormatFromArg(c.arg, &any), c.any) << c.arg;
    EXPECT_EQ(any, c.any ? c.code : 77) << c.arg;
  }
  // The 5 shows that the direction is really written: a word without "-o_" or "-i_" gives 0.
  int dir = 5, code = 0;
  EXPECT_TRUE(PLIV_isIOFormatFromArg("zarl", &code, &dir));
  EXPECT_EQ(dir, 0);
  EXPECT_FALSE(PLIV_isIOFormatFromArg(nullptr, &code, &dir));
  EXPECT_FALSE(PLIV_isIOFormatFromArg("gii", nullptr, &dir));
}

TEST(FormatWords, ASecondFormatWarnsAndReplacesTheFirst) {
  // A code that is already set makes the next format word a second one. It is reported but still
  // wins, and a null direction pointer is accepted.
  int code = PLIV_FormatFromFormString("zarl");
  testing::internal::CaptureStderr();
  EXPECT_TRUE(PLIV_isIOFormatFromArg("-o_gii", &code, nullptr));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("output type already specified."), std::string::npos) << err;
  EXPECT_EQ(code, PLIV_FormatFromFormString("gii"));
}

}  // namespace
