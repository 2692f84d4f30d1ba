// The options file of a display transform: a "Dot" transform's regressors
// read back as a 1-D table by numpy, other transforms' whole option group,
// and no silent replacement of an existing file.
#include "viewer/view/transform_options_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "markup/ni_element.h"
#include "runtime/prefilter.h"
#include "surface/stats/seed_correlation.h"
#include "tests/support/oracle.h"

namespace {

TEST(TransformOptionsFile, WritesTheOptionsAndKeepsAnExistingFile) {
  ornu_test::TempDir dir;
  PLIV_Xform xf;
  std::memset(&xf, 0, sizeof xf);
  std::strcpy(xf.name, "Dot");
  xf.XformOpts = NI_new_group_element();
  NI_rename_group(xf.XformOpts, "XformOpts");
  // Dot options with a linear baseline: two regressor columns of 6 samples.
  NI_element *dot = PLIV_set_dotopts(nullptr, 6, 1, 1, 1, nullptr, 0.1f, 0.01f);
  ASSERT_NE(dot, nullptr);
  NI_add_to_group(xf.XformOpts, dot);

  const std::string base = dir.file("lh");
  testing::internal::CaptureStderr();
  PLIV_SaveXformOpts(base.c_str(), &xf);
  testing::internal::GetCapturedStderr();
  const auto py = ornu_test::run_python(
      "import numpy as np,sys\nm=np.loadtxt(sys.argv[1],comments='#')\nprint(m.shape[0],m.shape[1])\n",
      {base + ".zarl.xfopts"});
  EXPECT_EQ(ornu_test::parse_numbers(py.out), (std::vector<double>{6, 2})) << py.out;

  // The name with its extension again: not replaced without permission.
  const std::string before = dir.read("lh.zarl.xfopts");
  std::strcpy(xf.name, "Other");
  testing::internal::CaptureStderr();
  PLIV_SaveXformOpts((base + ".zarl.xfopts").c_str(), &xf);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("exists, not overwritten"), std::string::npos);
  EXPECT_EQ(dir.read("lh.zarl.xfopts"), before);

  // Another transform writes its whole group; a Dot without options is refused.
  PLIV_SaveXformOpts(dir.file("other").c_str(), &xf);
  EXPECT_NE(dir.read("other.zarl.xfopts").find("XformOpts"), std::string::npos);
  // Under the overwrite switch a link at the name is replaced, never written through.
  dir.write("target", "keep");
  ASSERT_EQ(symlink(dir.file("target").c_str(), dir.file("lk.zarl.xfopts").c_str()), 0);
  THD_set_overwrite(1);
  PLIV_SaveXformOpts(dir.file("lk").c_str(), &xf);
  THD_set_overwrite(0);
  EXPECT_EQ(dir.read("target"), "keep");
  EXPECT_NE(dir.read("lk.zarl.xfopts").find("XformOpts"), std::string::npos);
  std::strcpy(xf.name, "Dot");
  NI_free_element(xf.XformOpts);
  xf.XformOpts = NI_new_group_element();
  testing::internal::CaptureStderr();
  PLIV_SaveXformOpts(dir.file("empty").c_str(), &xf);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("No dotopts"), std::string::npos);
  NI_free_element(xf.XformOpts);
}

}  // namespace
