// The image writers write beside the final name and rename onto it: a
// dangling link counts as an existing name and is never written through, a
// converter that fails leaves an existing picture whole, and no temporary
// stays behind.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "image/files/mri_write.h"
#include "image/image.h"
#include "runtime/prefilter.h"
#include "runtime/program_lookup.h"
#include "tests/support/oracle.h"

namespace {

int entries(const std::string &dir) {
  DIR *d = opendir(dir.c_str());
  int n = 0;
  while (dirent *e = readdir(d)) n += e->d_name[0] != '.';
  closedir(d);
  return n;
}

MRI_IMAGE *grey() {
  MRI_IMAGE *im = mri_new(4, 3, MRI_byte);
  for (int q = 0; q < 12; q++) mri_byte_ptr(im)[q] = static_cast<uint8_t>(q * 20);
  return im;
}

}  // namespace

TEST(ImageWriters, DanglingLinkIsAnExistingNameAndIsReplacedNotFollowed) {
  ornu_test::TempDir dir("image_writers");
  ASSERT_TRUE(dir.ok());
  MRI_IMAGE *im = grey();
  const std::string link = dir.file("pic.pgm"), target = dir.file("target.pgm");
  ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
  THD_set_overwrite(0);
  testing::internal::CaptureStderr();
  EXPECT_EQ(mri_write_pnm(link.c_str(), im), 0);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("(FAILED) attempt to over-write file"), std::string::npos);
  THD_set_overwrite(1);
  testing::internal::CaptureStderr();
  EXPECT_EQ(mri_write_pnm(link.c_str(), im), 1);
  testing::internal::GetCapturedStderr();
  THD_set_overwrite(0);
  struct stat st;
  ASSERT_EQ(lstat(link.c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));            // the link itself was replaced
  EXPECT_NE(access(target.c_str(), F_OK), 0);  // nothing written through it
  EXPECT_EQ(dir.read("pic.pgm").substr(0, 2), "P5");
  EXPECT_EQ(entries(dir.path()), 1);  // no temporary left
  mri_free(im);
}

// A converter that fails after it started is a failed write, reported; one
// that cannot be started gives 0 silently.  Either way an existing picture
// stays whole and no temporary is left.
TEST(ImageWriters, FailedConverterLeavesTheExistingPictureWhole) {
  struct Case {
    const char *script;
    bool reported;
  };
  const Case cases[] = {
      {"#!/bin/sh\ncat > /dev/null\necho partial\nexit 1\n", true},
      {"#!/bin/sh\ncat > /dev/null\nexit 127\n", true},  // its own status 127 is no failed start
      {"#!/no/such/interpreter\n", false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.script);
    ornu_test::TempDir dir("image_writers_conv");
    ASSERT_TRUE(dir.ok());
    const std::string fake = dir.write("pnmtopng", c.script);
    ASSERT_EQ(chmod(fake.c_str(), 0755), 0);
    const char *old = getenv("PATH");
    const std::string saved = old != nullptr ? old : "";
    setenv("PATH", (dir.path() + ":" + saved).c_str(), 1);
    THD_forget_path_programs();
    const std::string out = dir.write("old.png", "the old picture");
    MRI_IMAGE *im = grey();
    THD_set_overwrite(1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(mri_write_png(out.c_str(), im), 0);
    const std::string err = testing::internal::GetCapturedStderr();
    THD_set_overwrite(0);
    setenv("PATH", saved.c_str(), 1);
    THD_forget_path_programs();
    EXPECT_EQ(err.find("pnmtopng failed, cannot write " + out) != std::string::npos, c.reported) << err;
    if (!c.reported) {
      EXPECT_EQ(err.find("ERROR"), std::string::npos) << err;
    }
    EXPECT_EQ(dir.read("old.png"), "the old picture");
    EXPECT_EQ(entries(dir.path()), 2);  // the fake converter and the picture
    mri_free(im);
  }
}
