/*
 * Writes option files into a temporary directory, reads them into option elements and takes the
 * values out through the getters. Two forms are covered: plain numbers, whose meaning comes from
 * their order, and markup files ending in .zarl.opts. The writer returns 0 for success and 1 for
 * refusal. Several outputs are preset to odd values, to tell a written one from an untouched one.
 */
#include "surface/tracts/tracking_options.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "markup/ni_element.h"
#include "runtime/file_system.h"
#include "runtime/prefilter.h"
#include "tests/support/oracle.h"

TEST(TrackingOptions, TextFilesGiveOptionElements) {
  ornu_test::TempDir dir;
  // Six numbers in fixed order: FA 0.2, angle 60, length 20, then three seed counts. As
  // attributes, floats carry six decimals and counts stay integers.
  NI_element *nel = ReadTractAlgOpts(dir.write("det.opts", "0.2 60 20\n1 1 1\n").c_str());
  ASSERT_NE(nel, nullptr);
  EXPECT_STREQ(nel->name, "TRACK_opts");
  EXPECT_STREQ(NI_get_attribute(nel, "Thresh_FA"), "0.200000");
  EXPECT_STREQ(NI_get_attribute(nel, "Thresh_ANG"), "60.000000");
  EXPECT_STREQ(NI_get_attribute(nel, "Nseed_Z"), "1");
  float fa = 0, ang = 0, len = 0;
  int seeds[3] = {0, 0, 0};
  EXPECT_EQ(NI_getTractAlgOpts(nel, &fa, &ang, &len, seeds), 0);
  EXPECT_FLOAT_EQ(fa, 0.2f);
  EXPECT_FLOAT_EQ(len, 20.0f);
  EXPECT_EQ(seeds[1], 1);
  NI_free_element(nel);

  // Here the fourth number is the fraction 0.01, the fifth a single seed count and the sixth the
  // 1000 for Nmonte.
  nel = ReadProbTractAlgOpts(dir.write("prob.opts", "0.1 45 10 0.01 5 1000").c_str());
  ASSERT_NE(nel, nullptr);
  EXPECT_STREQ(nel->name, "PROBTRACK_opts");
  EXPECT_STREQ(NI_get_attribute(nel, "Thresh_Frac"), "0.010000");
  EXPECT_STREQ(NI_get_attribute(nel, "Nmonte"), "1000");
  NI_free_element(nel);

  // No numbers, or three of the six, give null and a message; a file that does not exist gives
  // null silently.
  for (const char *text : {"", "0.2 60 20"}) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(ReadTractAlgOpts(dir.write("short.opts", text).c_str()), nullptr);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Error reading parameter files."), std::string::npos);
  }
  testing::internal::CaptureStderr();
  EXPECT_EQ(ReadTractAlgOpts(dir.file("none.opts").c_str()), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(TrackingOptions, MarkupFilesRoundTrip) {
  ornu_test::TempDir dir;
  const float fa = 0.25f, ang = 50, len = 12.5f, fr = 0.002f;
  const int ns = 4, nm = 300;
  NI_element *nel = NI_setProbTractAlgOpts_M(nullptr, &fa, &ang, &len, &fr, &ns, &nm);
  EXPECT_EQ(WriteTractAlgOpts(dir.file("run1").c_str(), nel), 0);
  EXPECT_TRUE(THD_is_file(dir.file("run1.zarl.opts").c_str()));
  EXPECT_EQ(WriteTractAlgOpts(dir.file("run2.zarl.opts").c_str(), nel), 0);
  EXPECT_FALSE(THD_is_file(dir.file("run2.zarl.opts.zarl.opts").c_str()));
  testing::internal::CaptureStderr();
  EXPECT_EQ(WriteTractAlgOpts(dir.file("run1").c_str(), nel), 1);  // no silent replacement
  EXPECT_NE(testing::internal::GetCapturedStderr().find("exists"), std::string::npos);
  // A link at the name: a dangling one is taken too; under the overwrite
  // switch the link is replaced by the file, its target untouched.
  const std::string target = dir.file("target"), link = dir.file("run3.zarl.opts");
  // The target is never created beforehand, so a writer that opened the link itself would make it
  // appear, and the checks on target would catch that.
  ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
  testing::internal::CaptureStderr();
  EXPECT_EQ(WriteTractAlgOpts(link.c_str(), nel), 1);
  testing::internal::GetCapturedStderr();
  EXPECT_FALSE(THD_is_file(target.c_str()));
  THD_set_overwrite(1);
  EXPECT_EQ(WriteTractAlgOpts(link.c_str(), nel), 0);
  // The switch outlives the test, so it is put back before anything else writes.
  THD_set_overwrite(0);
  EXPECT_FALSE(THD_is_file(target.c_str()));
  EXPECT_NE(ornu_test::read_file(link).find("PROBTRACK_opts"), std::string::npos);
  NI_free_element(nel);

  nel = ReadProbTractAlgOpts(dir.file("run1.zarl.opts").c_str());
  ASSERT_NE(nel, nullptr);
  float g[4] = {0, 0, 0, 0};
  int s = 0, m = 0;
  EXPECT_EQ(NI_getProbTractAlgOpts(nel, g, g + 1, g + 2, g + 3, &s, &m), 0);
  EXPECT_FLOAT_EQ(g[0], 0.25f);
  EXPECT_FLOAT_EQ(g[2], 12.5f);
  EXPECT_FLOAT_EQ(g[3], 0.002f);
  EXPECT_EQ(s, 4);
  EXPECT_EQ(m, 300);
  NI_free_element(nel);
  EXPECT_EQ(WriteTractAlgOpts(nullptr, nullptr), 1);
}

TEST(TrackingOptions, AlternativeNamesAndTruncation) {
  NI_element *nel = NI_new_data_element("PROBTRACK_opts", 0);
  NI_set_attribute(nel, "MinFA", "0.3");
  NI_set_attribute(nel, "Nseed", "5.9");
  float fa = -1, ang = -1;
  int seeds = -1, monte = -7;
  // MinFA serves while Thresh_FA is absent, 5.9 is cut to 5 rather than rounded to 6, and ang and
  // monte keep their presets because the element lacks them. Null pointers skip an option.
  NI_getProbTractAlgOpts(nel, &fa, &ang, nullptr, nullptr, &seeds, &monte);
  EXPECT_FLOAT_EQ(fa, 0.3f);
  EXPECT_EQ(ang, -1);
  EXPECT_EQ(seeds, 5);
  EXPECT_EQ(monte, -7);
  NI_set_attribute(nel, "Thresh_FA", "0.4");
  NI_getProbTractAlgOpts(nel, &fa, nullptr, nullptr, nullptr, nullptr, nullptr);
  // MinFA is still 0.3 in the element, so 0.4 shows that Thresh_FA wins when both are present.
  EXPECT_FLOAT_EQ(fa, 0.4f);
  NI_free_element(nel);
}

TEST(TrackingOptions, DtiInputs) {
  ornu_test::TempDir dir;
  NI_element *nel = NI_new_data_element("DTI_inputs", 0);
  NI_set_attribute(nel, "dti_V1", "v1+orig");
  // 400 characters, more than the getter copies: 299 and the terminator come out.
  NI_set_attribute(nel, "dti_FA", std::string(400, 'f').c_str());
  NI_set_attribute(nel, "dti_MD", "md+orig");
  ASSERT_EQ(WriteTractAlgOpts(dir.file("dti").c_str(), nel), 0);
  NI_free_element(nel);
  testing::internal::CaptureStderr();
  EXPECT_EQ(ReadDTI_inputs(dir.write("dti.txt", "x").c_str()), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Failed to get DTI inputs from"), std::string::npos);
  nel = ReadDTI_inputs(dir.file("dti.zarl.opts").c_str());
  ASSERT_NE(nel, nullptr);
  char v[3][PLIV_DTI_NAME_SIZE] = {"", "", ""}, s[4][PLIV_DTI_NAME_SIZE] = {"", "", "", ""};
  // p starts with letters so that the check on p[3] can tell a cleared slot from one left alone.
  char p[4][PLIV_DTI_NAME_SIZE] = {"a", "b", "c", "d"}, xf[PLIV_DTI_NAME_SIZE] = "";
  char *vv[3] = {v[0], v[1], v[2]}, *ss[4] = {s[0], s[1], s[2], s[3]}, *pp[4] = {p[0], p[1], p[2], p[3]};
  int extra = -5, count = 0;
  testing::internal::CaptureStderr();
  EXPECT_EQ(NI_getDTI_inputs(nel, vv, xf, ss, pp, &extra, &count), 0);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("atr:(null)"), std::string::npos);
  // The names found are V1, FA and MD. Absent inputs do not count, and they do not make the call
  // fail either.
  EXPECT_EQ(count, 3);
  EXPECT_EQ(extra, -5);
  EXPECT_STREQ(v[0], "v1+orig");
  EXPECT_EQ(std::string(s[0]), std::string(299, 'f'));
  EXPECT_STREQ(s[1], "md+orig");
  EXPECT_STREQ(p[3], "");
  NI_free_element(nel);
}
