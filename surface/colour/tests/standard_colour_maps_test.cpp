// The standard maps, the default database and the look-ups by name.
#include "surface/colour/standard_colour_maps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "surface/colour/colour_database.h"
#include "surface/colour/colour_listings.h"
#include "surface/colour/colour_text.h"
#include "surface/colour/default_colour_database.h"
#include "surface/tests/logged_messages.h"
#include "tests/support/oracle.h"

namespace {

// Runs with HOME pointing at an empty directory (no resource file).
class NoResourceFile {
 public:
  // Copies the old value before setenv, which may invalidate the pointer from getenv. had_ keeps
  // an unset HOME apart from an empty one.
  NoResourceFile() {
    const char *h = std::getenv("HOME");
    had_ = h != nullptr;
    if (had_) old_ = h;
    setenv("HOME", dir_.path().c_str(), 1);
  }
  // This body runs before dir_ is destroyed, so HOME is restored while the directory object still
  // exists.
  ~NoResourceFile() {
    if (had_)
      setenv("HOME", old_.c_str(), 1);
    else
      unsetenv("HOME");
  }
  const ornu_test::TempDir &dir() const { return dir_; }

 private:
  ornu_test::TempDir dir_;
  bool had_ = false;
  std::string old_;
};

struct Rgb {
  float r, g, b;
};

TEST(StandardColourMaps, EveryMapHasItsCountAndEnds) {
  // Row 0 is the bottom of a map and row rows - 1 its top. The probe pins one inner row where
  // colours change; the two-row and grey maps just repeat row 0.
  struct Case {
    const char *name;
    int rows;
    Rgb bottom, top;
    int probe_row;
    Rgb probe;
  } cases[] = {
      {"rgybr20", 20, {1, 0, 0}, {1, 0.2f, 0}, 10, {0, 0, 1}},
      {"bgyr19", 19, {0, 0, 1}, {1, 0, 0}, 6, {0, 1, 0}},
      {"gray02", 2, {0.4f, 0.4f, 0.4f}, {0.7f, 0.7f, 0.7f}, 0, {0.4f, 0.4f, 0.4f}},
      {"gray_i02", 2, {0.7f, 0.7f, 0.7f}, {0.4f, 0.4f, 0.4f}, 0, {0.7f, 0.7f, 0.7f}},
      {"gray20", 20, {0.3f, 0.3f, 0.3f}, {0.8f, 0.8f, 0.8f}, 0, {0.3f, 0.3f, 0.3f}},
      {"ngray20", 20, {0.3f, 0.3f, 0.3f}, {0.8f, 0.8f, 0.8f}, 0, {0.3f, 0.3f, 0.3f}},
      {"bw20", 20, {0, 0, 0}, {1, 1, 1}, 0, {0, 0, 0}},
      {"byr64", 64, {0, 0, 0.5625f}, {0.5625f, 0, 0}, 32, {0.5625f, 1, 0.5f}},
      {"matlab_default_byr64", 64, {0, 0, 0.5625f}, {0.5625f, 0, 0}, 31, {0.5f, 1, 0.5625f}},
      {"bgyr64", 64, {0, 0, 0.5625f}, {0.5625f, 0, 0}, 18, {0, 1, 1}},
      {"ygbrp256", 256, {1, 1, 0}, {1, 0, 1}, 150, {1, 0, 0}},
      {"oldroi256", 256, {1, 1, 0}, {1, 0, 1}, 200, {0, 1, 1}},
      {"ygbrp128", 128, {1, 1, 0}, {1, 0, 1}, 25, {0, 1, 0}},
      {"oldroi128", 128, {1, 1, 0}, {1, 0, 1}, 75, {1, 0, 0}},
      {"ygbrp64", 64, {1, 1, 0}, {1, 0, 1}, 33, {1, 0, 0}},
      {"oldroi64", 64, {1, 1, 0}, {1, 0, 1}, 50, {0, 1, 1}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // The caller owns the map and frees it at the end of each round.
    PLIV_COLOR_MAP *cm = PLIV_MakeStandardMap(c.name);
    ASSERT_NE(cm, nullptr);
    EXPECT_STREQ(cm->Name, c.name);
    EXPECT_EQ(cm->N_Col, c.rows);
    EXPECT_EQ(cm->Sgn, 0);
    // Colours may be off by rounding, but the fourth column must be exactly 1.
    auto check = [&](int r, Rgb v) {
      EXPECT_NEAR(cm->M[r][0], v.r, 1e-6) << r;
      EXPECT_NEAR(cm->M[r][1], v.g, 1e-6) << r;
      EXPECT_NEAR(cm->M[r][2], v.b, 1e-6) << r;
      EXPECT_EQ(cm->M[r][3], 1.0f);
    };
    check(0, c.bottom);
    check(c.rows - 1, c.top);
    check(c.probe_row, c.probe);
    PLIV_Free_ColorMap(cm);
  }
  testing::internal::CaptureStderr();
  // Close to the known name oldroi128, but part of a name is not enough.
  EXPECT_EQ(PLIV_MakeStandardMap("roi128"), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Unrecognized color map name."), std::string::npos);
}

TEST(StandardColourMaps, DefaultDatabaseContent) {
  // Keeps the user's own resource file from changing the counts below.
  NoResourceFile home;
  PLIV_ORNU_COLORS *db = PLIV_Get_ORNU_Default_Color_Maps();
  ASSERT_NE(db, nullptr);
  EXPECT_EQ(db->N_cols, 41);
  EXPECT_EQ(db->N_maps, 75);
  EXPECT_STREQ(db->CMv[0]->Name, "ornu_p2");
  EXPECT_STREQ(db->CMv[74]->Name, "RedBlueGreen");
  // Colour names resolve without a display.
  const int white = PLIV_Find_Color("white", db->Cv, db->N_cols);
  ASSERT_GE(white, 0);
  EXPECT_EQ(db->Cv[white].rgba[0], 1.0f);
  const int hot = PLIV_Find_Color("hotpink", db->Cv, db->N_cols);
  EXPECT_NEAR(db->Cv[hot].rgba[1], 105 / 255.0, 1e-6);

  // The sign separates maps that share a name, and -2 accepts any sign. A missing map gives null
  // instead of an index of -1 into the vector.
  auto map = [&](const char *n, int sgn) {
    const int i = PLIV_Find_ColorMap(n, db->CMv, db->N_maps, sgn);
    return i < 0 ? nullptr : db->CMv[i];
  };
  const PLIV_COLOR_MAP *p2 = map("ornu_p2", 1);
  ASSERT_NE(p2, nullptr);
  EXPECT_EQ(p2->M[1][0], 1.0f);
  EXPECT_EQ(p2->M[1][1], 1.0f);
  // Row 0 holds no real colour: its red is -1 and its alpha 0.
  EXPECT_EQ(p2->M[0][0], -1.0f);
  EXPECT_EQ(p2->M[0][3], 0.0f);
  // Each fraction is the upper limit of its row, so two equal rows over 0 to 1 end at 0.5 and 1.
  EXPECT_FLOAT_EQ(p2->frac[0], 0.5f);
  EXPECT_FLOAT_EQ(p2->frac[1], 1.0f);
  EXPECT_EQ(p2->top_frac, 0.0f);
  const PLIV_COLOR_MAP *n3 = map("ornu_n3", -1);
  ASSERT_NE(n3, nullptr);
  EXPECT_FLOAT_EQ(n3->frac[0], -0.05f);
  EXPECT_NEAR(n3->M[0][1], 0xcc / 255.0, 1e-6);  // blue-cyan at the bottom
  const PLIV_COLOR_MAP *n20 = map("ornu_n20", -1);
  ASSERT_NE(n20, nullptr);
  EXPECT_NEAR(n20->M[19][0], 0xcc / 255.0, 1e-6);  // rbgyr20_01 on top
  // Twenty equal rows over -1 to 1 are 0.1 high, so the lowest ends at -0.9.
  EXPECT_NEAR(n20->frac[0], -0.9f, 1e-5);
  const PLIV_COLOR_MAP *n11 = map("ornu_n11", -1);
  // Eleven rows are 2/11 high, so row 9 ends at -1 + 10 * 2/11 = 9/11.
  EXPECT_NEAR(n11->frac[9], 9.0 / 11, 1e-5);

  struct Big {
    const char *name;
    int rows;
    unsigned top, bottom;
  } bigs[] = {{"gray_scale", 257, 0xffffff, 0x010101},
              {"Viridis", 256, 0xfde724, 0x440154},
              {"cb_spiral35", 128, 0xc776ee, 0x7b0354},
              {"FreeSurfer_Seg_i255", 255, 0x8b8b8b, 0xcd3e4e},
              {"ROI_glasbey_2048", 256, 0x00008f, 0xfe83c1},
              {"inverted_gray_circle", 257, 0x010101, 0x010101},
              {"ROI_i32", 32, 0x43d344, 0xdf5146}};
  for (const Big &b : bigs) {
    SCOPED_TRACE(b.name);
    const PLIV_COLOR_MAP *cm = map(b.name, -2);
    ASSERT_NE(cm, nullptr);
    EXPECT_EQ(cm->N_Col, b.rows);
    for (int c = 0; c < 3; ++c) {
      // The shift is 16, 8 or 0 for red, green and blue: for Viridis, 0xfde724 gives 0xfd, 0xe7
      // and 0x24. The last row is compared with top and row 0 with bottom.
      EXPECT_NEAR(cm->M[b.rows - 1][c], ((b.top >> (16 - 8 * c)) & 0xff) / 255.0, 1e-6);
      EXPECT_NEAR(cm->M[0][c], ((b.bottom >> (16 - 8 * c)) & 0xff) / 255.0, 1e-6);
    }
  }
  const PLIV_COLOR_MAP *g256 = map("ROI_glasbey_256", -2), *g2048 = map("ROI_glasbey_2048", -2);
  // Compares green only. The map named for 2048 also has just 256 rows, so the loop stays inside
  // both.
  for (int r = 0; r < 256; ++r) EXPECT_EQ(g256->M[r][1], g2048->M[r][1]);
  // The two CytoArch maps differ in 99 of their 256 colours, the first
  // (top) colour shared and the last (#1a1a1a against #000000) among them.
  const PLIV_COLOR_MAP *cy = map("CytoArch_ROI_i256", -2), *cyg = map("CytoArch_ROI_i256_gap", -2);
  ASSERT_NE(cy, nullptr);
  ASSERT_NE(cyg, nullptr);
  // Both sizes are asserted first because the loop below indexes the two maps together.
  ASSERT_EQ(cy->N_Col, 256);
  ASSERT_EQ(cyg->N_Col, 256);
  int differ = 0;
  for (int r = 0; r < 256; ++r)
    if (cy->M[r][0] != cyg->M[r][0] || cy->M[r][1] != cyg->M[r][1] || cy->M[r][2] != cyg->M[r][2]) ++differ;
  EXPECT_EQ(differ, 99);
  // The first colour of the list is stored in the last row, so the shared top colour is row 255
  // and the differing last one is row 0.
  EXPECT_NEAR(cy->M[255][0], 0x84 / 255.0, 1e-6);
  EXPECT_EQ(cy->M[255][1], cyg->M[255][1]);
  EXPECT_NEAR(cy->M[0][0], 0x1a / 255.0, 1e-6);
  EXPECT_EQ(cyg->M[0][0], 0.0f);
  EXPECT_TRUE(map("gray_scale", -2)->flipped);
  // The pointers returned by map belong to this database and must not be used after this.
  PLIV_DestroyOrnuColors(db);
}

TEST(StandardColourMaps, ComputedScales) {
  PLIV_COLOR_MAP *cm = PLIV_pbardef_to_CM("init_bigmaps_6");
  ASSERT_NE(cm, nullptr);
  // The map carries a descriptive name, not the identifier it was asked for by.
  EXPECT_STREQ(cm->Name, "Color_circle_FQX");
  EXPECT_EQ(cm->N_Col, 256);
  PLIV_Free_ColorMap(cm);
  cm = PLIV_pbardef_to_CM("init_bigmaps_1");
  ASSERT_NE(cm, nullptr);
  // Counted from the top, entries 120 to 136 are rows 135 down to 119, and these 17 rows in the
  // middle are black.
  for (int i = 120; i <= 136; ++i) EXPECT_EQ(cm->M[255 - i][0] + cm->M[255 - i][1] + cm->M[255 - i][2], 0.0f);
  PLIV_Free_ColorMap(cm);
  // The last scale releases the held tables; the next identifier builds them again.
  cm = PLIV_pbardef_to_CM("init_bigmaps_8");
  ASSERT_NE(cm, nullptr);
  EXPECT_STREQ(cm->Name, "Reds_and_Blues_w_Green");
  PLIV_Free_ColorMap(cm);
  cm = PLIV_pbardef_to_CM("init_bigmaps_0");
  ASSERT_NE(cm, nullptr);
  EXPECT_STREQ(cm->Name, "Spectrum:red_to_blue");
  PLIV_Free_ColorMap(cm);
  // Installed before the failing call, so the size check at the end shows that nothing was logged.
  InstalledLog log;
  testing::internal::CaptureStderr();
  // One past init_bigmaps_8, the last scale.
  EXPECT_EQ(PLIV_pbardef_to_CM("init_bigmaps_9"), nullptr);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("--     Error PLIV_pbardef_to_CM"), std::string::npos) << err;
  EXPECT_NE(err.find("Bad deal. No bigmap constructed."), std::string::npos);
  EXPECT_EQ(log.size(), 0);  // printed only
}

TEST(StandardColourMaps, DefinitionTexts) {
  float rgb[3];
  ASSERT_TRUE(PLIV_Interpret_ORNUColor("#FF8000", rgb));
  EXPECT_FLOAT_EQ(rgb[1], 128 / 255.0f);
  // Three digits: one a component, the largest digit full intensity.
  struct {
    // The digit 8 becomes 8/15, the same intensity as 0x88 / 255, and letters may be in either
    // case.
    const char *text;
    float r, g, b;
  } short_forms[] = {{"#f00", 1, 0, 0}, {"#0F8", 0, 1, 8 / 15.0f}, {"#fff", 1, 1, 1}};
  for (const auto &c : short_forms) {
    ASSERT_TRUE(PLIV_Interpret_ORNUColor(c.text, rgb));
    EXPECT_FLOAT_EQ(rgb[0], c.r) << c.text;
    EXPECT_FLOAT_EQ(rgb[1], c.g) << c.text;
    EXPECT_FLOAT_EQ(rgb[2], c.b) << c.text;
  }
  // Explicit values 1 and 0 and a plain pair of colours must describe the same ramp of 257 rows,
  // with the first colour at the top.
  PLIV_COLOR_MAP *a = PLIV_pbardef_to_CM("two 1=#ff0000 0=#0000ff");
  PLIV_COLOR_MAP *b = PLIV_pbardef_to_CM("two #ff0000 #0000ff");
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(a->N_Col, 257);
  // Samples nine rows, 0 to 256 in steps of 32, both ends included.
  for (int r = 0; r < 257; r += 32) EXPECT_EQ(a->M[r][2], b->M[r][2]);
  EXPECT_EQ(a->M[256][0], 1.0f);
  PLIV_Free_ColorMap(a);
  PLIV_Free_ColorMap(b);
  std::string def = "many";
  // Gives 300 colours in turn, white first, more than the 256 rows the map ends up with.
  for (int i = 0; i < 300; ++i) def += (i % 2) ? " #000000" : " #ffffff";
  PLIV_COLOR_MAP *m = PLIV_pbardef_to_CM(def.c_str());
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->N_Col, 256);
  EXPECT_FALSE(m->flipped);
  PLIV_Free_ColorMap(m);
  testing::internal::CaptureStderr();
  // Two plain colours make a ramp and a long list makes a table, but four are refused with a hint
  // about the count.
  EXPECT_EQ(PLIV_pbardef_to_CM("four #ff0000 #00ff00 #0000ff #ffffff"), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Try Ncols = 256"), std::string::npos);
  EXPECT_EQ(PLIV_pbardef_to_CM("one #ff0000"), nullptr);
  // The second token has a number but neither "=" nor a colour, which spoils the whole definition.
  EXPECT_EQ(PLIV_pbardef_to_CM("bad 1=#ff0000 2"), nullptr);
  // Value tokens: a number, "=" right after it, then the colour after any blanks.
  struct ValueCase {
    const char *def;
    bool made;
  } cases[] = {{"sp 1= #ff0000 0=  #0000ff", true},
               {"eq =#ff0000 =#0000ff", false},
               {"gap 1 =#ff0000 0=#0000ff", false},
               {"end 1=#ff0000 0=", false}};
  for (const ValueCase &c : cases) {
    PLIV_COLOR_MAP *v = PLIV_pbardef_to_CM(c.def);
    EXPECT_EQ(v != nullptr, c.made) << c.def;
    if (v != nullptr) {
      EXPECT_EQ(v->N_Col, 257);
      EXPECT_EQ(v->M[256][0], 1.0f);
      EXPECT_EQ(v->M[0][2], 1.0f);
    }
    // Also runs for the refused definitions, so PLIV_Free_ColorMap has to accept null.
    PLIV_Free_ColorMap(v);
  }
  // A colour word longer than any fixed token buffer is read whole.
  const std::string longdef = "long 1=#ff0000 0=#0000ff" + std::string(400, 'f');
  PLIV_COLOR_MAP *l = PLIV_pbardef_to_CM(longdef.c_str());
  ASSERT_NE(l, nullptr);
  // The digits after the first six do not change the colour: the bottom row is still full blue.
  EXPECT_EQ(l->M[0][2], 1.0f);
  PLIV_Free_ColorMap(l);
}

TEST(StandardColourMaps, BuildAndLookups) {
  NoResourceFile home;
  unsetenv("PLIV_CmapsDir");
  // Drops any shared database left by earlier code, so that the next line really meets an empty
  // state.
  PLIV_ColorDb_Release();
  EXPECT_EQ(PLIV_FindCodedColMap(0), nullptr);  // never builds
  // Unlike the look-up by index above, a look-up by name builds the database when there is none,
  // so the order of these two calls matters.
  const PLIV_COLOR_MAP *byr = PLIV_FindNamedColMap("byr64");
  ASSERT_NE(byr, nullptr);
  EXPECT_EQ(byr->N_Col, 64);
  PLIV_ORNU_COLORS *db = PLIV_ColorDb_Get();
  ASSERT_NE(db, nullptr);
  // The 75 default maps come first, at 0 to 74, and 12 standard maps follow at 75 to 86.
  EXPECT_EQ(db->N_maps, 87);
  EXPECT_STREQ(db->CMv[75]->Name, "rgybr20");
  EXPECT_STREQ(db->CMv[86]->Name, "ygbrp64");
  EXPECT_EQ(PLIV_FindCodedColMap(-1), nullptr);
  EXPECT_EQ(PLIV_FindCodedColMap(db->N_maps), nullptr);
  EXPECT_EQ(PLIV_FindCodedColMap(75), db->CMv[75]);
  // An unknown map name and the plane name "explicit" both give null without a message; only an
  // unknown name asked for through a plane is reported.
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_FindNamedColMap("no_such_map"), nullptr);
  EXPECT_EQ(PLIV_CmapOfPlaneName("explicit"), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  // The same pointer comes back, so the look-ups hand out the database's own map, which the caller
  // must not free.
  EXPECT_EQ(PLIV_CmapOfPlaneName("byr64"), byr);
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_CmapOfPlaneName("no_such_map"), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Failed to find ColMap"), std::string::npos);

  // Colour picks come from the database, else from a private generator.
  float c[4], d[4];
  // The index wraps around the 256 rows: 300 - 256 = 44.
  ASSERT_TRUE(PLIV_a_good_col("ROI_i256", 300, c));
  const PLIV_COLOR_MAP *roi = PLIV_FindNamedColMap("ROI_i256");
  EXPECT_EQ(c[0], roi->M[44][0]);
  // A number in place of a name asks for that many colours; 40 is too many for the 32-row map, so
  // ROI_i64 serves it.
  ASSERT_TRUE(PLIV_a_good_col("40", 3, c));
  EXPECT_EQ(c[1], PLIV_FindNamedColMap("ROI_i64")->M[3][1]);
  // Notes the first draw after seeding, then seeds again. If the pick below drew from the same
  // generator, the next rand would give a different value.
  std::srand(99);
  const int before = std::rand();
  std::srand(99);
  ASSERT_TRUE(PLIV_a_good_col(nullptr, 7, c));
  EXPECT_EQ(std::rand(), before);  // the C library generator is left alone
  // The same index gives the same colour again, so random picks are repeatable.
  ASSERT_TRUE(PLIV_a_good_col(nullptr, 7, d));
  EXPECT_EQ(c[0], d[0]);
  EXPECT_EQ(c[3], 1.0f);
  InstalledLog log;
  testing::internal::CaptureStderr();
  // Too many colours for the maps is only a warning and still yields a colour, while a negative
  // index fails.
  EXPECT_TRUE(PLIV_a_good_col("300", 1, c));
  EXPECT_FALSE(PLIV_a_good_col("ROI_i32", -1, c));
  EXPECT_EQ(PLIV_LabelsKeys2Cmap(nullptr, 0, nullptr, nullptr, 0, "none"), nullptr);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("returning random colors"), std::string::npos);
  EXPECT_NE(err.find("Give me a break!"), std::string::npos);
  EXPECT_NE(err.find("NULL or empty input"), std::string::npos);
  EXPECT_EQ(log.size(), 0);  // printed only
  // Ends the life of byr, roi and db, and leaves no shared database for later tests.
  PLIV_ColorDb_Release();
}

TEST(StandardColourMaps, UserMapDirectory) {
  NoResourceFile home;
  ornu_test::TempDir maps;
  // Only the last suffix is dropped, so the map is called byr64.1D and does not replace the
  // standard byr64.
  maps.write("byr64.1D.cmap", "1 0 0\n0 0 1\n");
  maps.write("notes.cmap", "hello\n");
  setenv("PLIV_CmapsDir", maps.path().c_str(), 1);
  testing::internal::CaptureStderr();
  PLIV_ORNU_COLORS *db = PLIV_Build_Color_maps();
  const std::string err = testing::internal::GetCapturedStderr();
  unsetenv("PLIV_CmapsDir");
  ASSERT_NE(db, nullptr);
  EXPECT_NE(err.find("Format not recognized."), std::string::npos);
  // 87 built-in maps plus the one readable file; notes.cmap is reported and skipped.
  EXPECT_EQ(db->N_maps, 88);
  EXPECT_STREQ(db->CMv[87]->Name, "byr64.1D");
  const int i = PLIV_Find_ColorMap("byr64", db->CMv, db->N_maps, -2);
  // Still the 64-row standard map, not the two-row one from the file.
  EXPECT_EQ(db->CMv[i]->N_Col, 64);
  // The same directory given with a slash loads the same files.
  const std::string slash = maps.path() + "/";
  testing::internal::CaptureStderr();
  // Returns the number of maps loaded, or -1 for a refused directory name as below.
  EXPECT_EQ(PLIV_LoadUserCmapsDir(slash.c_str(), db), 1);
  (void)testing::internal::GetCapturedStderr();
  EXPECT_EQ(db->N_maps, 88);  // replaced itself in place
  EXPECT_EQ(PLIV_LoadUserCmapsDir("", db), -1);
  PLIV_DestroyOrnuColors(db);
  // An empty directory name reaches the loader, which refuses it; the
  // build warns and goes on.  The loader's and the build's messages are
  // printed, not logged.
  InstalledLog log;
  setenv("PLIV_CmapsDir", "", 1);
  testing::internal::CaptureStderr();
  db = PLIV_Build_Color_maps();
  const std::string empty = testing::internal::GetCapturedStderr();
  ASSERT_NE(db, nullptr);
  EXPECT_NE(empty.find("oo     Warning PLIV_Build_Color_maps"), std::string::npos) << empty;
  EXPECT_NE(empty.find("Failed reading user colormaps"), std::string::npos);
  EXPECT_EQ(db->N_maps, 87);
  PLIV_DestroyOrnuColors(db);
  ornu_test::TempDir bad;
  // Two numbers are too few for a colour, so the file cannot be loaded, yet the build still
  // returns a database.
  bad.write("short.1D.cmap", "1 0\n");
  setenv("PLIV_CmapsDir", bad.path().c_str(), 1);
  testing::internal::CaptureStderr();
  db = PLIV_Build_Color_maps();
  const std::string unread = testing::internal::GetCapturedStderr();
  unsetenv("PLIV_CmapsDir");
  ASSERT_NE(db, nullptr);
  EXPECT_NE(unread.find("Could not load colormap."), std::string::npos);
  PLIV_DestroyOrnuColors(db);
  // Covers both builds above, since the log was installed before them.
  EXPECT_EQ(log.size(), 0);
}

TEST(ColourDatabase, AddAndFind) {
  PLIV_NAMED_COLOR *cv = nullptr;
  int n = 0;
  // The array may move as it grows, so the returned pointer has to replace cv after each call.
  cv = PLIV_Add_Color("red", 1, 0, 0, 1, cv, &n);
  cv = PLIV_Add_Color("blue", 0, 0, 1, 1, cv, &n);
  // A known name overwrites its entry in place: the count stays 2 and red stays at index 0.
  cv = PLIV_Add_Color("red", 0.5f, 0, 0, 1, cv, &n);
  EXPECT_EQ(n, 2);
  EXPECT_EQ(PLIV_Find_Color("red", cv, n), 0);
  EXPECT_EQ(cv[0].rgba[0], 0.5f);
  EXPECT_EQ(PLIV_Find_Color("Red", cv, n), -1);
  // A name of 49 characters is the longest accepted; the one with 50 below is refused.
  cv = PLIV_Add_Color(std::string(49, 'a').c_str(), 0, 0, 0, 1, cv, &n);
  EXPECT_EQ(n, 3);
  testing::internal::CaptureStderr();
  cv = PLIV_Add_Color(std::string(50, 'a').c_str(), 0, 0, 0, 1, cv, &n);
  // The alpha of 5 is out of range, so nothing is added, but the returned array remains valid.
  cv = PLIV_Add_Color("grey", 0.5f, 0.5f, 0.5f, 5, cv, &n);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Must be between 0 and 1"), std::string::npos);
  EXPECT_EQ(n, 3);
  // With all three colour components at -1 the entry is accepted, even though its alpha is the
  // value just refused for grey.
  cv = PLIV_Add_Color("nothing", -1, -1, -1, 5, cv, &n);
  EXPECT_EQ(n, 4);
  std::free(cv);

  PLIV_COLOR_MAP **v = nullptr;
  int nm = 0;
  auto mk = [](int sgn) {
    PLIV_COLOR_MAP *cm = PLIV_MakeStandardMap("gray02");
    cm->Sgn = sgn;
    return cm;
  };
  v = PLIV_Add_ColorMap(mk(1), v, &nm);
  v = PLIV_Add_ColorMap(mk(-1), v, &nm);
  // Same name and sign as the first map, so it takes over slot 0 and the count stays 2. The map
  // with sign -1 is a separate entry.
  PLIV_COLOR_MAP *third = mk(1);
  v = PLIV_Add_ColorMap(third, v, &nm);
  EXPECT_EQ(nm, 2);
  EXPECT_EQ(v[0], third);
  EXPECT_EQ(PLIV_Find_ColorMap("gray02", v, nm, -2), 0);
  EXPECT_EQ(PLIV_Find_ColorMap("gray02", v, nm, -1), 1);
  // Sign 0 is not a wildcard, and neither map has it.
  EXPECT_EQ(PLIV_Find_ColorMap("gray02", v, nm, 0), -1);
  char *list = PLIV_ColorMapVec_Info(v, nm, 1);
  EXPECT_NE(std::string(list).find("1/2: cmap(0) gray02(+), 2 (4)cols.   Linear.   NULL idvec.   NULL chd.\n"),
            std::string::npos);
  std::free(list);
  // Zeroed memory leaves the colour list empty. The database takes over v and its maps, so
  // destroying it releases them and no separate free follows.
  auto *db = static_cast<PLIV_ORNU_COLORS *>(std::calloc(1, sizeof(PLIV_ORNU_COLORS)));
  db->CMv = v;
  db->N_maps = nm;
  PLIV_DestroyOrnuColors(db);
}

TEST(ColourListings, MapRowsByDetail) {
  PLIV_COLOR_MAP *cm = PLIV_MakeStandardMap("byr64");
  PLIV_COLOR_MAP *v[] = {cm};
  char *s = PLIV_ColorMapVec_Info(v, 1, 1);
  const std::string t = s;
  std::free(s);
  // At detail 1 only the ends of the map are listed: rows 4 down to 0, a dotted line, then rows
  // from 63. Detail 2 lists the rows without that gap.
  EXPECT_NE(t.find("rank (i):\tid\t[R    \tG    \tB    \tA    ]\n004:\t    -1\t [ 0.000"), std::string::npos);
  // The blue of 0.5625 lies exactly halfway at three decimals and prints as 0.562.
  EXPECT_NE(t.find("000:\t    -1\t [ 0.000\t 0.000\t 0.562\t 1.000]\tanonimo\n..:\t [.....\t....\t....]\n063:"),
            std::string::npos);
  s = PLIV_ColorMapVec_Info(v, 1, 2);
  EXPECT_EQ(std::string(s).find(".."), std::string::npos);
  std::free(s);
  // An unknown sign does not stop the listing; the complaint becomes part of the returned text.
  cm->Sgn = 5;
  s = PLIV_ColorMapVec_Info(v, 1, 0);
  EXPECT_NE(std::string(s).find("Sgn field of colormap is not acceptable (5)"), std::string::npos);
  std::free(s);
  PLIV_Free_ColorMap(cm);
}

}  // namespace
