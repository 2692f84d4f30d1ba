// A picture named where a dataset is expected opens as one centred slice
// held in memory (the converter is a script the test writes, found on the
// test's own PATH).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "dataset/dataset.h"
#include "dataset/formats/picture.h"
#include "image/image.h"
#include "tests/support/env_guard.h"
#include "tests/support/oracle.h"

namespace {

struct LookupsAfresh {
  ~LookupsAfresh() { mri_forget_converters(); }
};

TEST(PictureDatasets, OpenByNameAsOneSliceInMemory) {
  ornu_test::TempDir dir("picture_dset");
  ASSERT_TRUE(dir.ok());
  ASSERT_EQ(mkdir(dir.file("bin").c_str(), 0755), 0);
  // a 3 x 2 colour picture, pixel p = (10p, 10p+1, 10p+2)
  const std::string conv = dir.write(
      "bin/pngtopnm",
      "#!/bin/sh\nprintf 'P6\\n3 2\\n255\\n'\n"
      "printf '\\000\\001\\002\\012\\013\\014\\024\\025\\026\\036\\037\\040\\050\\051\\052\\062\\063\\064'\n");
  ASSERT_EQ(chmod(conv.c_str(), 0755), 0);
  LookupsAfresh afresh;
  EnvGuard env;
  env.set("PATH", dir.file("bin").c_str());
  mri_forget_converters();

  const std::string name = dir.write("shot.png", "not really a png");
  THD_3DIM_DATASET *ds = THD_open_dataset(name.c_str());
  ASSERT_NE(ds, nullptr);
  EXPECT_EQ(DSET_NX(ds), 3);
  EXPECT_EQ(DSET_NY(ds), 2);
  EXPECT_EQ(DSET_NZ(ds), 1);
  EXPECT_EQ(DSET_NVALS(ds), 1);
  EXPECT_EQ(DSET_BRICK_TYPE(ds, 0), MRI_rgb);
  EXPECT_FLOAT_EQ(DSET_XORG(ds), -1.0f);
  EXPECT_FLOAT_EQ(ds->daxes->yyorg, -0.5f);
  EXPECT_EQ(ds->daxes->xxorient, ORI_L2R_TYPE);
  EXPECT_EQ(ds->daxes->yyorient, ORI_A2P_TYPE);
  EXPECT_STREQ(DSET_PREFIX(ds), "shot.png");
  EXPECT_EQ(ds->type, HEAD_FUNC_TYPE);
  EXPECT_EQ(ds->dblk->diskptr->storage_mode, STORAGE_BY_IMAGE_FILE);
  // The pixels stay in memory: there is no file to read them back from.
  THD_purge_datablock(ds->dblk, DATABLOCK_MEM_ANY);
  ASSERT_NE(DSET_ARRAY(ds, 0), nullptr);
  const unsigned char *rgb = static_cast<const unsigned char *>(DSET_ARRAY(ds, 0));
  for (int p = 0; p < 6; ++p) EXPECT_EQ(rgb[3 * p + 1], 10 * p + 1) << "pixel " << p;
  THD_free_dataset(ds);

  // An unsafe file name keeps the empty dataset's prefix.
  MRI_IMAGE *im = mri_new(4, 4, MRI_byte);
  ds = THD_image_to_dset(im, "my shot.png");
  mri_free(im);
  ASSERT_NE(ds, nullptr);
  EXPECT_STRNE(DSET_PREFIX(ds), "my shot.png");
  EXPECT_NE(DSET_ARRAY(ds, 0), nullptr);
  THD_free_dataset(ds);
  EXPECT_EQ(THD_image_to_dset(nullptr, "x"), nullptr);
}

}  // namespace

// A one-slice, one-sub-brick dataset written with a picture prefix becomes a
// picture file in the directory named with the prefix (the converter here
// passes the PNM stream through).
TEST(PictureDatasets, WrittenAsAPictureWhereThePrefixSays) {
  ornu_test::TempDir dir("picture_write");
  ASSERT_TRUE(dir.ok());
  ASSERT_EQ(mkdir(dir.file("bin").c_str(), 0755), 0);
  ASSERT_EQ(mkdir(dir.file("out").c_str(), 0755), 0);
  const std::string conv = dir.write("bin/pnmtopng", "#!/bin/sh\nexec /bin/cat\n");
  ASSERT_EQ(chmod(conv.c_str(), 0755), 0);
  LookupsAfresh afresh;
  EnvGuard env;
  env.set("PATH", dir.file("bin").c_str());
  mri_forget_converters();

  THD_3DIM_DATASET *ds = EDIT_geometry_constructor("RAI:3,0,1,2,0,1,1,0,1", "x");
  ASSERT_NE(ds, nullptr);
  unsigned char *rgb = static_cast<unsigned char *>(std::calloc(18, 1));
  for (int i = 0; i < 18; ++i) rgb[i] = static_cast<unsigned char>(7 * i);
  EDIT_substitute_brick(ds, 0, MRI_rgb, rgb);
  EXPECT_TRUE(THD_write_3dim_dataset(nullptr, dir.file("out/pic.png").c_str(), ds, true));
  THD_free_dataset(ds);
  // A dataset with no values to draw is refused with the file named, not drawn from nothing.
  THD_3DIM_DATASET *empty = EDIT_geometry_constructor("RAI:3,0,1,2,0,1,1,0,1", "y");
  ASSERT_NE(empty, nullptr);
  EDIT_substitute_brick(empty, 0, MRI_float, nullptr);
  mri_clear_data(DSET_BRICK(empty, 0));
  testing::internal::CaptureStderr();
  EXPECT_FALSE(THD_write_3dim_dataset(nullptr, dir.file("out/none.png").c_str(), empty, true));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("none.png': its values are not in memory"), std::string::npos);
  THD_free_dataset(empty);
  const std::string got = ornu_test::read_file(dir.file("out/pic.png"));
  ASSERT_GE(got.size(), 18u);
  EXPECT_EQ(got.compare(0, 2, "P6"), 0);
  EXPECT_EQ(static_cast<unsigned char>(got[got.size() - 1]), 7 * 17);
}
