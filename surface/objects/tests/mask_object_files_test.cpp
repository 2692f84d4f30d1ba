// Masks from symmetric-mask texts and from mask files: types, defaults,
// geometry and colours, and the refusals of bad files.
#include "surface/objects/mask_object_files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "surface/objects/object_file_kinds.h"
#include "surface/objects/object_upcalls.h"
#include "surface/tests/mask_test_support.h"
#include "tests/support/oracle.h"

namespace {

// Builds masks from short shape texts and from column files, and checks the type, geometry,
// colours and messages that come out. Texts are parsed without a file; for files the type is
// guessed first, from the name or a keyword near the top, and the column count then decides how a
// row is read. Both ways fill current and initial geometry alike, but file masks store halved
// sizes with a scale of 0.5, while text masks keep their numbers with a scale of 1.
TEST(MaskTexts, TypesCentresAndSizes) {
  struct Case {
    const char *text;
    const char *mtype;
    float cen[3], hdim[3];
  } cases[] = {
      {"sphere(0, 0, 0; 20, 20, 20)", "ball", {0, 0, 0}, {20, 20, 20}},
      {"SPHERE(1,2,3;4,5,6)", "ball", {1, 2, 3}, {4, 5, 6}},
      {"box(10, 0, 5; 4)", "cube", {10, 0, 5}, {4, 4, 4}},
      {"Box 7", "cube", {0, 0, 0}, {7, 7, 7}},
      {"box 1 2 3", "cube", {0, 0, 0}, {1, 2, 3}},
      {"sphere", "ball", {0, 0, 0}, {20, 20, 20}},
      {"box(1, 2, 3, 4, 5)", "cube", {0, 0, 0}, {20, 20, 20}},  // five numbers: the default
      // An exponent letter separates: 1e2 is two numbers, no count of the
      // table, so the default size.
      {"box 1e2", "cube", {0, 0, 0}, {20, 20, 20}},
      {"sphere in a box", "cube", {0, 0, 0}, {20, 20, 20}},
      {"sph(-1.5, +2, 3; 0.5)", "ball", {-1.5f, 2, 3}, {0.5f, 0.5f, 0.5f}},
  };
  // The count of numbers selects the reading: 1 is a size for all axes, 3 are sizes per axis, 4
  // are a centre and one size, 6 are a centre and three sizes. Any other count gives size 20 at
  // the origin. When both shape words occur, as in "sphere in a box", box wins.
  for (const Case &c : cases) {
    // Filled beforehand so that a call that does not write the type is noticed.
    char mtype[8] = "junk";
    PLIV_MaskDO *m = PLIV_SymMaskDO(c.text, mtype, "lab", 0);
    ASSERT_NE(m, nullptr) << c.text;
    EXPECT_STREQ(mtype, c.mtype) << c.text;
    EXPECT_STREQ(m->mtype, c.mtype) << c.text;
    for (int k = 0; k < 3; ++k) {
      EXPECT_FLOAT_EQ(m->cen[k], c.cen[k]) << c.text;
      EXPECT_FLOAT_EQ(m->hdim[k], c.hdim[k]) << c.text;
      EXPECT_FLOAT_EQ(m->init_cen[k], c.cen[k]) << c.text;
      EXPECT_FLOAT_EQ(m->init_hdim[k], c.hdim[k]) << c.text;
    }
    EXPECT_FLOAT_EQ(m->dim, 1.0f);
    for (int k = 0; k < 4; ++k) {
      // A text carries no colour, so the mask is opaque white, and the scale of 1 leaves the drawn
      // colour equal to the initial one.
      EXPECT_EQ(m->init_col[k], 1.0f);
      EXPECT_EQ(m->dcolv[k], 1.0f);
    }
    EXPECT_NE(m->Saux, nullptr);
    EXPECT_STREQ(m->varname, "a");  // nothing registered
    EXPECT_EQ(m->SO, nullptr);
    PLIV_free_MaskDO(m);
  }
}

TEST(MaskTexts, TestModeAndRefusals) {
  char mtype[8] = "junk";
  // With the last argument 1 the text is only tested: no object comes back even for a good text,
  // but the type is still written.
  EXPECT_EQ(PLIV_SymMaskDO("box(1)", mtype, "x", 1), nullptr);
  EXPECT_STREQ(mtype, "cube");
  EXPECT_EQ(PLIV_SymMaskDO("cylinder(1)", mtype, "x", 0), nullptr);
  // An unknown shape clears the type left by the call before, so a stale "cube" cannot be taken
  // for a match.
  EXPECT_STREQ(mtype, "");
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_SymMaskDO(nullptr, mtype, "x", 0), nullptr);
  EXPECT_EQ(PLIV_SymMaskDO("box(0, 0, 0; -4)", mtype, "x", 0), nullptr);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Query with null file name"), std::string::npos);
  EXPECT_NE(err.find("Negative or bad size"), std::string::npos);
  // The type buffer is optional, and the shape word may stand anywhere in the text, in any case.
  EXPECT_TRUE(PLIV_isSymMaskDO("a Sphere", nullptr));
  EXPECT_TRUE(PLIV_isSymMaskDO("the box", mtype));
  EXPECT_STREQ(mtype, "cube");
  EXPECT_FALSE(PLIV_isSymMaskDO("cone", mtype));
  EXPECT_FALSE(PLIV_isSymMaskDO(nullptr, mtype));
}

// Each test gets its own folder, so files of one test cannot be picked up by another.
class MaskFiles : public ::testing::Test {
 protected:
  ornu_test::TempDir dir{"mask_files"};
};

TEST_F(MaskFiles, TypeGuess) {
  ASSERT_TRUE(dir.ok());
  struct Case {
    std::string name, text;
    bool ok;
    const char *mtype;
  } cases[] = {
      {"a.box.1D", "#mask-sphere\n1 2 3 4\n", true, "cube"},  // the name speaks first
      {"b.1D", "# masks\n#mask-sphere\n1 2 3 4\n", true, "ball"},
      {"c.1D", "#mask-box\n1 2 3 4\n", true, "cube"},
      {"d.1D", std::string(120, '#') + "\n#mask-box\n1 2 3 4\n", false, ""},  // keyword too late
      {"e.1D", "1 2 3 4\n", false, ""},
  };
  for (const Case &c : cases) {
    const std::string path = dir.write(c.name, c.text);
    char mtype[PLIV_MASK_TYPE_LENGTH] = "junk";
    testing::internal::CaptureStderr();
    // The buffer is cleared on failure too, as the empty type expected in the refused rows shows.
    EXPECT_EQ(PLIV_Guess_Str_MaskDO_Type(path.c_str(), mtype), c.ok) << c.name;
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_STREQ(mtype, c.mtype) << c.name;
    if (!c.ok) {
      EXPECT_NE(err.find("Don't know of"), std::string::npos) << c.name;
    }
  }
  // A directory name does not decide the type: only the file's own name.
  ASSERT_EQ(system(("mkdir -p " + dir.file("Sphinx")).c_str()), 0);
  // The folder name starts with "Sph", which a match over the whole path could take for a ball,
  // while the keyword inside the file says box.
  const std::string boxes = dir.write("Sphinx/shapes.1D", "#mask-box\n1 2 3 4\n");
  char mtype[PLIV_MASK_TYPE_LENGTH];
  ASSERT_TRUE(PLIV_Guess_Str_MaskDO_Type(boxes.c_str(), mtype));
  EXPECT_STREQ(mtype, "cube");

  // The working directory named is the one the common fields keep.
  PLIV_ObjectUpcallScope upcalls;
  // Fixes the directory text, so the message can be compared in full wherever the test runs. The
  // lambda captures nothing, so it can serve as a plain function pointer.
  upcalls.set(&PLIV_ObjectUpcalls::working_directory, [] { return "/kept/by/the/record"; });
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PLIV_Guess_Str_MaskDO_Type(dir.file("missing.1D").c_str(), mtype));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Could not open file " + dir.file("missing.1D") +
                                                        " for reading.\ncwd is set to: /kept/by/the/record\n"),
            std::string::npos);
  testing::internal::CaptureStderr();
  // An unreadable file gives type 0, and this second guesser reports the same hooked directory.
  EXPECT_EQ(PLIV_Guess_DO_Type("/no/such/dir/x.1D.do"), 0);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("cwd is set to: /kept/by/the/record\n"), std::string::npos);
}

TEST_F(MaskFiles, LayoutsByColumnCount) {
  struct Case {
    std::string rows;
    int n_obj;
    bool coloured;
    // The colour lists stay empty for rows without colour columns, so the colour loop below does
    // not run for them.
    std::vector<float> cen, hdim, init_col, dcolv;
    const char *layout;
  } cases[] = {
      {"10 20 30 8\n", 1, false, {10, 20, 30}, {4, 4, 4}, {}, {}, "xc yc zc sz"},
      {"1 2 3 2 4 6\n-1 -2 -3 1 1 1\n",
       2,
       false,
       {1, 2, 3, -1, -2, -3},
       {1, 2, 3, 0.5f, 0.5f, 0.5f},
       {},
       {},
       "Xc Yc Zc Xsz Ysz Zsz"},
      {"0 0 0 2 1 0 0\n", 1, true, {0, 0, 0}, {1, 1, 1}, {1, 0, 0, 1}, {0.5f, 0, 0, 1}, "xc yc zc sz R G B"},
      {"5 6 7 2 4 8 0 1 0.5\n",
       1,
       true,
       {5, 6, 7},
       {1, 2, 4},
       {0, 1, 0.5f, 1},
       {0, 0.5f, 0.25f, 1},
       "Xc Yc Zc Xsz Ysz Zsz R G B"},
  };
  int i = 0;
  // With 4 or 7 columns one size serves all three axes; with 6 or 9 each axis has its own. The 7
  // and 9 column forms end in R G B. Sizes in the file are full extents and are stored halved: 8
  // becomes 4, and 2 4 6 becomes 1 2 3.
  for (const Case &c : cases) {
    const std::string path = dir.write("layout" + std::to_string(i++) + ".1D", "#mask-box\n" + c.rows);
    testing::internal::CaptureStderr();
    PLIV_MaskDO *m = PLIV_ReadMaskDO(path.c_str(), nullptr);
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_NE(m, nullptr) << c.rows << err;
    EXPECT_NE(err.find("PLIV_ReadMaskDO: cube file " + path + "'s format:\n" + c.layout + "\n"), std::string::npos)
        << err;
    EXPECT_STREQ(m->mtype, "cube");
    EXPECT_STREQ(m->Label, path.c_str());
    EXPECT_EQ(m->N_obj, c.n_obj);
    EXPECT_FLOAT_EQ(m->dim, 0.5f);
    // Centres and sizes are flat arrays with three floats per object, so two objects fill indices
    // 0 to 5.
    for (int k = 0; k < 3 * c.n_obj; ++k) {
      EXPECT_FLOAT_EQ(m->cen[k], c.cen[k]) << c.rows;
      EXPECT_FLOAT_EQ(m->hdim[k], c.hdim[k]) << c.rows;
      EXPECT_FLOAT_EQ(m->init_cen[k], c.cen[k]);
      EXPECT_FLOAT_EQ(m->init_hdim[k], c.hdim[k]);
    }
    // Without colour columns both arrays stay null. These are asserts because the loop below reads
    // through the pointers.
    ASSERT_EQ(m->init_col != nullptr, c.coloured);
    ASSERT_EQ(m->dcolv != nullptr, c.coloured);
    for (size_t k = 0; k < c.init_col.size(); ++k) {
      EXPECT_FLOAT_EQ(m->init_col[k], c.init_col[k]);
      // The drawn colour is the initial one times the scale of 0.5, so 0 1 0.5 becomes 0 0.5 0.25.
      // Alpha is left at 1.
      EXPECT_FLOAT_EQ(m->dcolv[k], c.dcolv[k]);
    }
    EXPECT_STREQ(m->varname, "a");
    EXPECT_NE(m->Saux, nullptr);
    PLIV_free_MaskDO(m);
  }
}

TEST_F(MaskFiles, BadFilesAreRefusedWithTheirMessage) {
  struct Case {
    std::string name, text, message;
  } cases[] = {
      {"five.1D", "#mask-box\n1 2 3 4 5\n", "File must have\n4,6,7 or 9 columns."},
      {"eight.1D", "#mask-box\n1 2 3 4 5 6 7 8\n", "File must have\n4,6,7 or 9 columns."},
      {"three.1D", "#mask-box\n1 2 3\n", "File must have\n4,6,7 or 9 columns."},
      {"negative.1D", "#mask-box\n1 2 3 4\n1 2 3 -4\n", "Negative size -4.000000 in row 1 of "},
      {"negative6.1D", "#mask-box\n1 2 3 4 -1 1\n", "Negative size"},
      {"nan.1D", "#mask-box\n1 nan 3 4\n", ""},
      {"empty.1D", "#mask-box\n", ""},
      {"nokind.1D", "1 2 3 4\n", "Failed to guess MDO type"},
  };
  // One bad row is enough to refuse a whole file, and one negative size out of three is enough to
  // refuse a row. Rows are counted from 0 in the message, so the second row is reported as row 1.
  // An empty message asks only for the refusal and the general error line.
  for (const Case &c : cases) {
    const std::string path = dir.write(c.name, c.text);
    testing::internal::CaptureStderr();
    PLIV_MaskDO *m = PLIV_ReadMaskDO(path.c_str(), nullptr);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(m, nullptr) << c.name;
    // Releases the mask if one was wrongly returned, since EXPECT_EQ does not stop the test. In
    // the expected case it is called with null.
    PLIV_free_MaskDO(m);
    EXPECT_NE(err.find(c.message), std::string::npos) << c.name << ": " << err;
    EXPECT_NE(err.find("--     Error PLIV_"), std::string::npos) << c.name << ": " << err;
  }
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_ReadMaskDO(nullptr, nullptr), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("NULL s"), std::string::npos);
  // Colours are taken as they stand, in range or not.
  const std::string bright = dir.write("bright.1D", "#mask-box\n1 2 3 4 1 2 -0.5\n");
  testing::internal::CaptureStderr();
  PLIV_MaskDO *m = PLIV_ReadMaskDO(bright.c_str(), nullptr);
  testing::internal::GetCapturedStderr();
  ASSERT_NE(m, nullptr);
  EXPECT_FLOAT_EQ(m->init_col[1], 2.0f);
  EXPECT_FLOAT_EQ(m->init_col[2], -0.5f);
  // 2.0 times 0.5 gives 1.0; clamping the colour to 1 beforehand would have given 0.5.
  EXPECT_FLOAT_EQ(m->dcolv[1], 1.0f);
  PLIV_free_MaskDO(m);
}

TEST_F(MaskFiles, ParentCodeAndVariableNames) {
  mask_test::Registry reg;
  // Takes the name "a" before any mask is read, so the first mask has to move on to "b".
  reg.add_named("first", "a");
  const std::string path = dir.write("p.1D", "#mask-sphere\n0 0 0 2\n");
  PLIV_MaskDO *with = PLIV_ReadMaskDO(path.c_str(), "SURF");
  PLIV_MaskDO *without = PLIV_ReadMaskDO(path.c_str(), nullptr);
  ASSERT_NE(with, nullptr);
  ASSERT_NE(without, nullptr);
  EXPECT_STREQ(with->Parent_idcode_str, "SURF");
  // Reading the same path twice gives two distinct ids, so an id identifies the mask object and
  // not its file.
  EXPECT_STRNE(with->idcode_str, without->idcode_str);
  EXPECT_STREQ(with->varname, "b");
  PLIV_free_MaskDO(with);
  PLIV_free_MaskDO(without);
}

}  // namespace
