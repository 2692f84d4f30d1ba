// Delayed image input: records made from "3D" specifications read their
// pixels only when first touched, and can be dropped and read again.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "image/image.h"
#include "tests/support/oracle.h"

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wrestrict"
#endif

namespace {

using ornu_test::run_python;
using ornu_test::TempDir;

// 16 bytes of header, then three 2 x 2 images of big-endian shorts i*100+k.
const char *kRawWriter = R"PY(
import sys, numpy as np
v = np.array([i*100 + k for i in range(3) for k in range(4)], dtype='>i2')
open(sys.argv[1], 'wb').write(b'H'*16 + v.tobytes())
)PY";

TEST(DelayedImages, LoadOnlyWhenTouchedAndMatchTheImmediateReader) {
  TempDir dir;
  const std::string raw = dir.file("raw.dat");
  ASSERT_TRUE(run_python(kRawWriter, {raw}).ok());
  const std::string spec = "3Ds:16:0:2:2:3:" + raw;
  MRI_IMARR *now = mri_read_3D(spec.c_str());
  MRI_IMARR *later = mri_read_3D_delay(spec.c_str());
  ASSERT_NE(now, nullptr);
  ASSERT_NE(later, nullptr);
  ASSERT_EQ(later->num, 3);
  for (int i = 0; i < 3; ++i) {
    MRI_IMAGE *im = later->imarr[i];
    EXPECT_EQ(im->data, nullptr);  // nothing read yet
    EXPECT_EQ(im->fondisk, MRI_DELAYED | MRI_SWAP_AFTER_READ);
    EXPECT_EQ(std::string(im->name), raw + "#" + std::to_string(i));
  }
  // Freeing an untouched delayed image reads nothing (the file may be gone).
  MRI_IMAGE *untouched = later->imarr[2];
  const int16_t *p = mri_short_ptr(later->imarr[1]);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(later->imarr[1]->was_swapped, 1);
  EXPECT_EQ(later->imarr[1]->fondisk & MRI_DELAYED, 0);
  EXPECT_EQ(std::memcmp(p, mri_short_ptr(now->imarr[1]), 8), 0);
  EXPECT_EQ(p[3], 103);
  EXPECT_EQ(later->imarr[0]->data, nullptr);  // touching one image loads only it
  EXPECT_EQ(untouched->data, nullptr);

  // Purged again, the next access reads the file anew.
  mri_purge_delay(later->imarr[1]);
  EXPECT_EQ(later->imarr[1]->data, nullptr);
  EXPECT_EQ(mri_short_ptr(later->imarr[1])[2], 102);

  // An image from the immediate reader has no input file: nothing happens.
  mri_purge_delay(now->imarr[0]);
  EXPECT_NE(now->imarr[0]->data, nullptr);
  mri_imarr_destroy(now);
  mri_imarr_destroy(later);

  // The swap goes through the image swapper, which leaves an image of
  // another kind as read and says so; the image still counts as swapped.
  MRI_IMAGE *fl = mri_new_vol_empty(2, 1, 1, MRI_float);
  mri_add_fname_delay(raw.c_str(), fl);
  fl->fondisk = MRI_DELAYED | MRI_SWAP_AFTER_READ;
  fl->foffset = 16;
  testing::internal::CaptureStderr();
  const uint8_t *b = static_cast<const uint8_t *>(mri_data_pointer(fl));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("mri_swapbytes called with non-short image kind"),
            std::string::npos);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b[1], 0);  // the big-endian short 0 then 1, as in the file
  EXPECT_EQ(b[3], 1);
  EXPECT_EQ(fl->was_swapped, 1);
  EXPECT_EQ(fl->fondisk & MRI_DELAYED, 0);
  mri_free(fl);
}

TEST(DelayedImages, AllZeroDoubleAndNaming) {
  MRI_IMARR *z = mri_read_3D_delay("3Df:0:0:2:2:3:ALLZERO");
  ASSERT_NE(z, nullptr);
  ASSERT_EQ(z->num, 3);
  EXPECT_STREQ(z->imarr[2]->name, "ALLZERO#2");
  for (int k = 0; k < 4; ++k) EXPECT_EQ(mri_float_ptr(z->imarr[0])[k], 0.0f);
  mri_imarr_destroy(z);
  MRI_IMARR *one = mri_read_3D_delay("3Dd:0:0:2:2:1:ALLZERO");
  ASSERT_NE(one, nullptr);
  EXPECT_STREQ(one->imarr[0]->name, "ALLZERO");
  EXPECT_EQ(one->imarr[0]->kind, MRI_double);
  ASSERT_NE(mri_double_ptr(one->imarr[0]), nullptr);
  mri_imarr_destroy(one);
}

TEST(DelayedImages, MissingShortAndVanishingFiles) {
  TempDir dir;
  const std::string raw = dir.file("raw.dat");
  ASSERT_TRUE(run_python(kRawWriter, {raw}).ok());
  testing::internal::CaptureStderr();
  EXPECT_EQ(mri_read_3D_delay(("3D:0:0:2:2:1:" + dir.file("absent")).c_str()), nullptr);
  EXPECT_EQ(mri_read_3D_delay(("3D:0:0:20:20:3:" + raw).c_str()), nullptr);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("mri_read_3D_delay: couldn't open file"), std::string::npos);
  EXPECT_NE(err.find("bytes long but must be at least"), std::string::npos);

  MRI_IMARR *arr = mri_read_3D_delay(("3D:16:0:2:2:3:" + raw).c_str());
  ASSERT_NE(arr, nullptr);
  ASSERT_EQ(unlink(raw.c_str()), 0);
  testing::internal::CaptureStderr();
  EXPECT_EQ(mri_data_pointer(arr->imarr[0]), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("mri_input_delay: couldn't open file " + raw),
            std::string::npos);
  EXPECT_NE(arr->imarr[0]->fondisk & MRI_DELAYED, 0);  // still delayed: a later access tries again

  // A file cut short after the raw-image record was made: the rest is zero.
  ASSERT_TRUE(run_python(kRawWriter, {raw}).ok());
  ASSERT_EQ(truncate(raw.c_str(), 16 + 8 * 2 + 4), 0);
  testing::internal::CaptureStderr();
  const int16_t *p = mri_short_ptr(arr->imarr[2]);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("ended early"), std::string::npos);
  ASSERT_NE(p, nullptr);
  EXPECT_NE(p[0], 0);
  EXPECT_EQ(p[2], 0);
  EXPECT_EQ(p[3], 0);
  mri_imarr_destroy(arr);
}

TEST(DelayedImages, ReadByNameUsesDelayForRawSpecifications) {
  MRI_IMARR *arr = mri_read_file_delay("3Db:0:0:4:4:2:ALLZERO");
  ASSERT_NE(arr, nullptr);
  EXPECT_EQ(arr->num, 2);
  EXPECT_NE(arr->imarr[0]->fondisk & MRI_DELAYED, 0);
  mri_imarr_destroy(arr);
}

// A name of no raw, DICOM or scanner form goes to the generic reader: a
// text table comes back as one image.
TEST(DelayedImages, ReadByNameFallsBackOnTheGenericReader) {
  TempDir dir;
  const std::string tab = dir.file("m.1D");
  FILE *fp = fopen(tab.c_str(), "w");
  ASSERT_NE(fp, nullptr);
  fputs("1 2 3\n4 5 6\n", fp);
  fclose(fp);
  setenv("ORNU_TRY_DICOM_LAST", "YES", 1);
  MRI_IMARR *arr = mri_read_file_delay(tab.c_str());
  unsetenv("ORNU_TRY_DICOM_LAST");
  ASSERT_NE(arr, nullptr);
  ASSERT_EQ(arr->num, 1);
  EXPECT_EQ(arr->imarr[0]->nx * arr->imarr[0]->ny, 6);
  mri_imarr_destroy(arr);
}

}  // namespace
