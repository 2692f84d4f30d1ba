// Colour-map files in text and markup form, the label-table group and the
// resource-file colour and palette sections.
#include "surface/colour/colour_map_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "markup/ni_element.h"
#include "runtime/file_extensions.h"
#include "runtime/prefilter.h"
#include "surface/colour/colour_listings.h"
#include "surface/colour/colour_map_builders.h"
#include "surface/colour/colour_map_key_hash.h"
#include "surface/colour/colour_map_label_table.h"
#include "surface/colour/resource_file_colours.h"
#include "surface/colour/standard_colour_maps.h"
#include "surface/tests/logged_messages.h"
#include "tests/support/oracle.h"

namespace {

using ornu_test::TempDir;

// Compares the components both maps have, because a text file may bring back three where the
// original has four. A failed ASSERT leaves just this helper, so the calling test still runs on.
void expect_same_map(const PLIV_COLOR_MAP *a, const PLIV_COLOR_MAP *b, float tol) {
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  ASSERT_EQ(a->N_Col, b->N_Col);
  const int nc = a->N_Comp < b->N_Comp ? a->N_Comp : b->N_Comp;
  for (int r = 0; r < a->N_Col; ++r)
    for (int c = 0; c < nc; ++c) EXPECT_NEAR(a->M[r][c], b->M[r][c], tol) << r << "," << c;
}

// Runs f and returns what it wrote to stderr. Captures cannot be nested, so f must not start one
// itself.
std::string capture_err(const std::function<void()> &f) {
  testing::internal::CaptureStderr();
  f();
  return testing::internal::GetCapturedStderr();
}

// Writes each text to a file and checks the map read from it. The last line of the file becomes
// row 0, so row0 describes the bottom line.
TEST(ColourMapFiles, TextFormsReadAsSpecified) {
  TempDir d;
  // Colours are divided by 255 when their mean is above 1: "255 128 0" is scaled, while "0 0 3"
  // has mean 1 and is not. A fourth column holds fractions, and a negative one makes Sgn -1. With
  // five columns the colour is in columns 1 to 3, no fractions are kept and Sgn is 1.
  struct Case {
    const char *text;
    int rows, sgn;
    float row0[3];
    bool has_frac;
  } cases[] = {
      {"1 0 0\n0 0 1\n", 2, 0, {0, 0, 1}, false},
      {"255 128 0\n", 1, 0, {1, 128 / 255.0f, 0}, false},
      {"0 0 3\n", 1, 0, {0, 0, 3}, false},  // mean exactly 1: not scaled
      {"1 0 0 1\n0 1 0 0.5\n0 0 1 0.5\n1 1 1 0\n", 4, 1, {1, 1, 1}, true},
      {"1 0 0 1\n0 0 1 -1\n", 2, -1, {0, 0, 1}, true},
      {"0 255 0 0 0\n1 0 0 255 1\n", 2, 1, {0, 0, 1}, false},
      // Values are taken as they are: "no colour" rows of -1 and values past the range.
      {"1 0 0\n-1 -1 -1\n", 2, 0, {-1, -1, -1}, false},
      {"1 0 0\n0 0 2.5e4\n", 2, 0, {0, 0, 2.5e4f / 255}, false},
      {"0 0 1.5\n0 0 0.1\n", 2, 0, {0, 0, 0.1f}, false},
      // Other colours below 0 are taken as 0, also once scaled.
      {"1 0 0\n-0.5 0.25 -3e38\n", 2, 0, {0, 0.25f, 0}, false},
      {"1 0 0\n-1 -1 0\n", 2, 0, {0, 0, 0}, false},
      {"0 0 255\n255 -20 0\n", 2, 0, {1, 0, 0}, false},
  };
  int k = 0;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    char nm[32];
    // The counter gives each case a file of its own, so no case reads the text of another.
    std::snprintf(nm, sizeof nm, "m%d.1D.cmap", k++);
    const std::string p = d.write(nm, c.text);
    PLIV_COLOR_MAP *cm = nullptr;
    const std::string err = capture_err([&] { cm = PLIV_Read_Color_Map_1D(p.c_str()); });
    ASSERT_NE(cm, nullptr) << err;
    EXPECT_EQ(cm->N_Col, c.rows);
    EXPECT_EQ(cm->Sgn, c.sgn);
    EXPECT_EQ(cm->frac != nullptr, c.has_frac);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(cm->M[0][i], c.row0[i], 1e-4);
    // The reference colour M0 is taken from row 0, after scaling and the cut at 0.
    EXPECT_EQ(cm->M0[2], cm->M[0][2]);
    EXPECT_STREQ(cm->Name, p.c_str());
    PLIV_Free_ColorMap(cm);
  }
}

TEST(ColourMapFiles, BadTextFilesNameTheFile) {
  TempDir d;
  struct Case {
    const char *text, *message;
  } cases[] = {
      {"1 0\n0 1\n", "must contain 3, 4, or 5 columns only"},
      {"1 0 0 1 1 1\n", "must contain 3, 4, or 5 columns only"},
      {"0.5 0.5 0.5 1\n1 1 1 0.2\n0 0 0 0.7\n", "Fractions must be specified in monotonic"},
      {"1 0 0\n0 0 1e40\n", "bad number in data line 1"},
      {"1 0 zz\n0 0 1\n", ""},
      {"", ""},
  };
  int k = 0;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    char nm[32];
    std::snprintf(nm, sizeof nm, "bad%d.1D.cmap", k++);
    const std::string p = d.write(nm, c.text);
    PLIV_COLOR_MAP *cm = nullptr;
    const std::string err = capture_err([&] { cm = PLIV_Read_Color_Map_1D(p.c_str()); });
    EXPECT_EQ(cm, nullptr);
    EXPECT_NE(err.find(p), std::string::npos) << err;
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
  }
  {
    // The reader's errors are printed only; "Null Name" of the markup reader is logged.
    InstalledLog log;
    const std::string two = d.write("two.1D.cmap", "1 0\n");
    capture_err([&] {
      EXPECT_EQ(PLIV_Read_Color_Map_1D(two.c_str()), nullptr);
      EXPECT_EQ(PLIV_Read_Color_Map_1D(nullptr), nullptr);
      EXPECT_EQ(PLIV_Read_Color_Map_ZARL(d.file("absent").c_str()), nullptr);
    });
    EXPECT_EQ(log.size(), 0);
    capture_err([&] { EXPECT_EQ(PLIV_Read_Color_Map_ZARL(nullptr), nullptr); });
    EXPECT_EQ(log.texts(), std::vector<std::string>{"Null Name"});
  }
  // A fraction of 3 passes here, since a single pane has no neighbour to be out of order with.
  const std::string p = d.write("frac.1D.cmap", "0.5 0.5 0.5 3\n");
  PLIV_COLOR_MAP *cm = PLIV_Read_Color_Map_1D(p.c_str());  // one pane: fine
  EXPECT_NE(cm, nullptr);
  PLIV_Free_ColorMap(cm);
}

TEST(ColourMapFiles, FreeSurferLayoutWarnsOnce) {
  TempDir d;
  const std::string p = d.write("fs.1D.cmap", "0.5 10 20 30 0\n1.5 40 50 60 1\n");
  PLIV_COLOR_MAP *cm = nullptr;
  const std::string err = capture_err([&] { cm = PLIV_Read_Color_Map_1D(p.c_str()); });
  ASSERT_NE(cm, nullptr);
  EXPECT_NE(err.find("Data line 0 is:"), std::string::npos);
  EXPECT_EQ(err.find("Data line 1"), std::string::npos);
  // Rows are stored bottom line first, so row 1 is the file's first line. Its colour starts in the
  // second column: 10 / 255.
  EXPECT_NEAR(cm->M[1][0], 10 / 255.0, 1e-6);
  PLIV_Free_ColorMap(cm);
}

// Writes a standard map, reads it with numpy and with the library's own reader, then goes through
// the naming and replacing rules of the writer.
TEST(ColourMapFiles, TextFileRoundTripAndNumpyAgrees) {
  TempDir d;
  PLIV_COLOR_MAP *cm = PLIV_MakeStandardMap("rgybr20");
  const std::string base = d.file("cool");
  ASSERT_TRUE(PLIV_Write_Color_Map_1D(cm, base.c_str()));
  const std::string f = base + ".1D.cmap";
  // Another reader sees 20 rows, top colour first.
  const auto r = ornu_test::run_python(
      "import numpy,sys; a=numpy.loadtxt(sys.argv[1]); print(a.shape[0], a.shape[1], *a[0])", {f});
  // The script prints two dimensions and one row of three colours, hence five numbers. The writer
  // puts the highest row first and the reader turns the order round again, which is why the maps
  // agree row by row.
  const std::vector<double> v = ornu_test::parse_numbers(r.out);
  ASSERT_EQ(v.size(), 5u) << r.out << r.err;
  EXPECT_EQ(v[0], 20);
  EXPECT_EQ(v[1], 3);
  EXPECT_NEAR(v[2], 1, 1e-5);
  EXPECT_NEAR(v[3], 0.2, 1e-5);
  PLIV_COLOR_MAP *back = PLIV_Read_Color_Map_1D(f.c_str());
  expect_same_map(cm, back, 1e-5f);
  PLIV_Free_ColorMap(back);
  // The extension is not added twice, and an existing file is not replaced.
  std::string err = capture_err([&] { EXPECT_FALSE(PLIV_Write_Color_Map_1D(cm, f.c_str())); });
  EXPECT_NE(err.find("exists"), std::string::npos);
  EXPECT_FALSE(PLIV_filexists((f + ".1D.cmap").c_str()));
  // The overwrite setting is global to the process. It must be back at 0 before the test ends,
  // because other tests expect an existing file to be refused.
  THD_set_overwrite(1);
  EXPECT_TRUE(PLIV_Write_Color_Map_1D(cm, f.c_str()));
  // Even when replacing, a link at the name is replaced, never written through.
  const std::string target = d.file("elsewhere.txt"), link = d.file("linked.1D.cmap");
  // The link points at a file that does not exist, so writing through it would create the target;
  // its absence afterwards proves that the link itself was replaced.
  ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
  EXPECT_TRUE(PLIV_Write_Color_Map_1D(cm, link.c_str()));
  struct stat st {};
  // lstat looks at the name itself and not at what a link leads to, so a remaining link would fail
  // the regular-file check.
  EXPECT_EQ(lstat(link.c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_FALSE(PLIV_filexists(target.c_str()));
  THD_set_overwrite(0);
  // An empty name takes the extension alone, in the working directory; a
  // map without a name and no name given is refused.
  char here[4096];
  ASSERT_NE(getcwd(here, sizeof here), nullptr);
  // The working directory is saved above and restored right after the check, since it belongs to
  // the whole process and the temporary directory does not outlast the test.
  ASSERT_EQ(chdir(d.file("").c_str()), 0);
  EXPECT_TRUE(PLIV_Write_Color_Map_1D(cm, ""));
  EXPECT_TRUE(PLIV_filexists(".1D.cmap"));
  ASSERT_EQ(chdir(here), 0);
  // The map owns its name, so the string is freed before the pointer is cleared. With no file name
  // given either, the writer has nothing to build a path from.
  std::free(cm->Name);
  cm->Name = nullptr;
  err = capture_err([&] { EXPECT_FALSE(PLIV_Write_Color_Map_1D(cm, nullptr)); });
  EXPECT_NE(err.find("No file name for the colour map."), std::string::npos) << err;
  PLIV_Free_ColorMap(cm);

  // A map with unequal panes is written as its linearised copy.
  PLIV_COLOR_MAP *pm = PLIV_NewColorMap(3, 4, d.file("panes").c_str());
  pm->frac = static_cast<float *>(std::malloc(3 * sizeof(float)));
  // The gaps are 0.4 and 0.5, unequal, so the three panes cannot be written as equal rows.
  pm->frac[0] = 0.1f;
  pm->frac[1] = 0.5f;
  pm->frac[2] = 1.0f;
  pm->Sgn = 1;
  // With a null file name the map's own name is used, directory included. The linearised copy is
  // called "panes_lin", and that decides the name of the file.
  ASSERT_TRUE(PLIV_Write_Color_Map_1D(pm, nullptr));
  PLIV_COLOR_MAP *lin = PLIV_Read_Color_Map_1D(d.file("panes_lin.1D.cmap").c_str());
  ASSERT_NE(lin, nullptr);
  EXPECT_EQ(lin->N_Col, 2048);
  PLIV_Free_ColorMap(lin);
  PLIV_Free_ColorMap(pm);
}

TEST(ColourMapFiles, MarkupFileRoundTripKeepsDirectory) {
  TempDir d;
  PLIV_COLOR_MAP *cm = PLIV_MakeStandardMap("byr64");
  // The sign and the flip are set away from their starting values, so that finding them again
  // proves the file carries them.
  cm->Sgn = 1;
  PLIV_Flip_Color_Map(cm);
  const std::string base = d.file("hot");
  ASSERT_TRUE(PLIV_Write_Color_Map_ZARL(cm, base.c_str()));
  ASSERT_TRUE(PLIV_filexists((base + ".zarl.cmap").c_str()));
  // Given the extension, no second one is added; the file exists now.
  const std::string err =
      capture_err([&] { EXPECT_FALSE(PLIV_Write_Color_Map_ZARL(cm, (base + ".zarl.cmap").c_str())); });
  EXPECT_NE(err.find("exists"), std::string::npos);
  PLIV_COLOR_MAP *back = PLIV_Read_Color_Map_ZARL(base.c_str());  // the extension is tried
  expect_same_map(cm, back, 1e-5f);
  EXPECT_EQ(back->N_Comp, 4);
  EXPECT_EQ(back->Sgn, 1);
  EXPECT_TRUE(back->flipped);
  // The name comes from inside the file and not from the path: the file is "hot", the map still
  // "byr64".
  EXPECT_STREQ(back->Name, "byr64");
  EXPECT_NEAR(back->M0[2], cm->M0[2], 1e-5);
  PLIV_Free_ColorMap(back);
  PLIV_Free_ColorMap(cm);

  // Colours below 0 read as 0, as in a text map, the reference colour too;
  // "no colour" rows of -1 and values above 1 are read as they are.
  {
    // A row counts as "no colour" when all three components are -1. (-1, -1, 0) is therefore an
    // ordinary colour and both negatives become 0.
    struct Row {
      float in[3], out[3];
    } rows[] = {
        {{-0.5f, 0.25f, -3e38f}, {0, 0.25f, 0}},
        {{-1, -1, -1}, {-1, -1, -1}},
        {{-1, -1, 0}, {0, 0, 0}},
        {{1.5f, 0, 0.2f}, {1.5f, 0, 0.2f}},
    };
    const int n = int(sizeof rows / sizeof rows[0]);
    PLIV_COLOR_MAP *neg = PLIV_NewColorMap(n, 3, "neg");
    ASSERT_NE(neg, nullptr);
    for (int r = 0; r < n; ++r)
      for (int c = 0; c < 3; ++c) neg->M[r][c] = rows[r].in[c];
    // The reference colour gets the input of row 0, so it must come back cut in the same way: (0,
    // 0.25, 0).
    for (int c = 0; c < 3; ++c) neg->M0[c] = rows[0].in[c];
    const std::string f = d.file("neg");
    ASSERT_TRUE(PLIV_Write_Color_Map_ZARL(neg, f.c_str()));
    back = PLIV_Read_Color_Map_ZARL(f.c_str());
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->N_Col, n);
    for (int r = 0; r < n; ++r)
      for (int c = 0; c < 3; ++c) EXPECT_NEAR(back->M[r][c], rows[r].out[c], 1e-5) << r << "," << c;
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(back->M0[c], rows[0].out[c], 1e-5) << c;
    PLIV_Free_ColorMap(back);
    PLIV_Free_ColorMap(neg);
  }

  const std::string missing = d.file("none");
  const std::string e2 = capture_err([&] { EXPECT_EQ(PLIV_Read_Color_Map_ZARL(missing.c_str()), nullptr); });
  // The message names the path with the extension, which is the last one the reader tried.
  EXPECT_NE(e2.find(missing + ".zarl.cmap"), std::string::npos);
  const std::string junk = d.write("junk.zarl.cmap", "not markup at all\n");
  const std::string e3 = capture_err([&] { EXPECT_EQ(PLIV_Read_Color_Map_ZARL(junk.c_str()), nullptr); });
  EXPECT_NE(e3.find(junk), std::string::npos);
}

// Builds a label table, turns it into its element form and back, then edits the element or the map
// step by step to reach each refusal of the reader.
TEST(ColourMapLabelTables, RoundTripThroughElementForm) {
  char a[] = "cortex", b[] = "white matter";
  char *labels[] = {a, nullptr, b};
  const int keys[] = {4, 17, 1000};
  // The missing label, colours and name all get defaults. A label is made from its key padded to
  // three digits, 17 giving "roi017", and the name is that of the routine.
  PLIV_COLOR_MAP *cm = PLIV_LabelsKeys2Cmap(labels, 3, keys, nullptr, 0, nullptr);
  ASSERT_NE(cm, nullptr);
  EXPECT_STREQ(cm->Name, "PLIV_LabelsKeys2Cmap");
  EXPECT_STREQ(cm->cname[1], "roi017");
  EXPECT_EQ(PLIV_CmapKeyRow(cm, 1000), 2);
  // This map belongs to the process database and must not be freed. Default colours go by row and
  // not by key: row 1, with key 17, takes row 1 of ROI_i256.
  const PLIV_COLOR_MAP *roi = PLIV_FindNamedColMap("ROI_i256");
  EXPECT_EQ(cm->M[1][0], roi->M[1][0]);

  NI_group *ngr = PLIV_CmapToNICmap(cm);
  ASSERT_NE(ngr, nullptr);
  PLIV_COLOR_MAP *back = PLIV_NICmapToCmap(ngr);
  // No text conversion lies between the two maps, so the colours must agree exactly.
  expect_same_map(cm, back, 0);
  ASSERT_NE(back->idvec, nullptr);
  ASSERT_NE(back->cname, nullptr);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(back->idvec[i], keys[i]);
    EXPECT_STREQ(back->cname[i], cm->cname[i]);
  }
  EXPECT_EQ(back->Sgn, 1);
  PLIV_Free_ColorMap(back);
  // A short "M0" warns and leaves the rest zero; a group of another type is refused.
  NI_set_attribute(ngr, "M0", " 0.5 0.25");
  back = PLIV_NICmapToCmap(ngr);
  // The same element is converted a second time just to capture the warning; this map is freed at
  // once, while the one from the call above is checked below.
  std::string e0 = capture_err([&] { PLIV_Free_ColorMap(PLIV_NICmapToCmap(ngr)); });
  EXPECT_NE(e0.find("Fewer values in field"), std::string::npos);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->M0[1], 0.25f);
  EXPECT_EQ(back->M0[2], 0.0f);
  PLIV_Free_ColorMap(back);
  NI_set_attribute(ngr, "dset_type", "Node_Bucket");
  e0 = capture_err([&] { EXPECT_EQ(PLIV_NICmapToCmap(ngr), nullptr); });
  EXPECT_NE(e0.find("Not a colormap object"), std::string::npos);
  NI_free_element(ngr);

  // A "no colour" row of -1 reads through, other colours below 0 (the
  // reference colour too) read as 0, as a label table inside a dataset meets
  // them; a colour that is not a number is refused.  None of these messages
  // is logged.
  {
    InstalledLog log;
    cm->M[0][0] = cm->M[0][1] = cm->M[0][2] = -1.0f;
    // The colour of row 1 is saved because the map is used again after this block's changes.
    const float kept[3] = {cm->M[1][0], cm->M[1][1], cm->M[1][2]};
    cm->M[1][0] = -0.5f, cm->M[1][2] = -2.0f;
    ngr = PLIV_CmapToNICmap(cm);
    NI_set_attribute(ngr, "M0", " -0.25 0.5 -1 1");
    back = PLIV_NICmapToCmap(ngr);
    ASSERT_NE(back, nullptr);
    // Rows 0 and 1 of the map come first, then the reference colour. Row 1 keeps its middle
    // component, as just the two negative ones are cut to 0.
    const float want[3][3] = {{-1, -1, -1}, {0, kept[1], 0}, {0, 0.5f, 0}};
    for (int c = 0; c < 3; ++c) {
      EXPECT_EQ(back->M[0][c], want[0][c]) << c;
      EXPECT_EQ(back->M[1][c], want[1][c]) << c;
      EXPECT_EQ(back->M0[c], want[2][c]) << c;
    }
    PLIV_Free_ColorMap(back);
    for (int c = 0; c < 3; ++c) cm->M[1][c] = kept[c];
    NI_free_element(ngr);
    cm->M[2][1] = std::nanf("");
    ngr = PLIV_CmapToNICmap(cm);
    e0 = capture_err([&] { EXPECT_EQ(PLIV_NICmapToCmap(ngr), nullptr); });
    EXPECT_NE(e0.find("is not a number"), std::string::npos) << e0;
    NI_set_attribute(ngr, "dset_type", "Node_Bucket");
    // The NaN is still in the table here, so the complaint about the type shows that a wrong type
    // is reported whatever the colours hold.
    e0 = capture_err([&] { EXPECT_EQ(PLIV_NICmapToCmap(ngr), nullptr); });
    EXPECT_NE(e0.find("Not a colormap object"), std::string::npos);
    NI_free_element(ngr);
    EXPECT_EQ(log.size(), 0);
    // A proper number replaces the NaN, so that the next refusal can come from the duplicate key
    // alone.
    cm->M[2][1] = 0.5f;
  }

  // Duplicate keys are refused when a table is read back.
  cm->idvec[2] = 4;
  ngr = PLIV_CmapToNICmap(cm);
  const std::string err = capture_err([&] { EXPECT_EQ(PLIV_NICmapToCmap(ngr), nullptr); });
  EXPECT_NE(err.find("Duplicate key 4"), std::string::npos);
  NI_free_element(ngr);
  PLIV_Free_ColorMap(cm);

  const int dup[] = {3, 3};
  const std::string e2 =
      capture_err([&] { EXPECT_EQ(PLIV_LabelsKeys2Cmap(nullptr, 2, dup, nullptr, 0, "d"), nullptr); });
  EXPECT_NE(e2.find("Duplicate key 3"), std::string::npos);
  float c0[] = {0.1f, 0.2f, 0.3f}, c1[] = {0.4f, 0.5f, 0.6f};
  float *cols[] = {c0, c1};
  // Null keys are replaced by row numbers, so row 1 gets key 1, and colours of three components
  // get alpha 1.
  cm = PLIV_LabelsKeys2Cmap(nullptr, 2, nullptr, cols, 3, "mine");
  ASSERT_NE(cm, nullptr);
  EXPECT_EQ(cm->M[1][3], 1.0f);
  EXPECT_EQ(cm->idvec[1], 1);
  PLIV_Free_ColorMap(cm);
}

TEST(ColourMapLabelTables, DuplicateKeysInAFileNameTheFile) {
  TempDir d;
  const int keys[] = {5, 6};
  PLIV_COLOR_MAP *cm = PLIV_LabelsKeys2Cmap(nullptr, 2, keys, nullptr, 0, "lt");
  ASSERT_NE(cm, nullptr);
  // The duplicate is put in after the map is made, because PLIV_LabelsKeys2Cmap itself refuses
  // repeated keys. The hash built from the old keys is then dropped.
  cm->idvec[1] = 5;
  (void)PLIV_DestroyCmapHash(cm);
  const std::string base = d.file("lt");
  // The writer accepts the table as it stands, so the refusal has to come from the reader, which
  // adds the file's name to the message.
  ASSERT_TRUE(PLIV_Write_Color_Map_ZARL(cm, base.c_str()));
  const std::string err = capture_err([&] { EXPECT_EQ(PLIV_Read_Color_Map_ZARL(base.c_str()), nullptr); });
  EXPECT_NE(err.find("Duplicate key 5"), std::string::npos);
  EXPECT_NE(err.find(base + ".zarl.cmap"), std::string::npos);
  PLIV_Free_ColorMap(cm);
}

// A valid file of three rows is altered to declare 1000. The reader must compare the declared
// count with the rows present before it relies on it.
TEST(ColourMapLabelTables, TableShorterThanItsDeclaredRowsIsRefused) {
  TempDir d;
  const int keys[] = {1, 2, 3};
  PLIV_COLOR_MAP *cm = PLIV_LabelsKeys2Cmap(nullptr, 3, keys, nullptr, 0, "lt");
  ASSERT_NE(cm, nullptr);
  const std::string base = d.file("lt");
  ASSERT_TRUE(PLIV_Write_Color_Map_ZARL(cm, base.c_str()));
  PLIV_Free_ColorMap(cm);
  std::string text = d.read("lt.zarl.cmap");
  const size_t at = text.find("ni_dimen=\"3\"");
  ASSERT_NE(at, std::string::npos) << text;
  // The replaced piece, ni_dimen="3", is 12 characters long; the rows themselves stay as they were
  // written.
  text.replace(at, 12, "ni_dimen=\"1000\"");
  d.write("lt.zarl.cmap", text);
  const std::string err = capture_err([&] { EXPECT_EQ(PLIV_Read_Color_Map_ZARL(base.c_str()), nullptr); });
  EXPECT_NE(err.find("holds 3 of its 1000 declared rows"), std::string::npos) << err;
  EXPECT_NE(err.find(base + ".zarl.cmap"), std::string::npos) << err;
}

// Reads colours and palettes from one resource file into a small database built by hand, then
// checks the refused forms and the ways a text may end.
TEST(ResourceFileColours, ColoursAndPalettes) {
  TempDir d;
  // The database starts zeroed: no arrays and counts of 0. PLIV_Add_Color returns the colour
  // array, which may have moved, so the result is stored back each time.
  PLIV_ORNU_COLORS db{};
  db.Cv = PLIV_Add_Color("red", 1, 0, 0, 1, db.Cv, &db.N_cols);
  db.Cv = PLIV_Add_Color("blue", 0, 0, 1, 1, db.Cv, &db.N_cols);
  // The environment section is passed over. "[3]" makes a signed palette named mypal_n3; "[4+]"
  // has no label of its own, takes the last one and makes the positive mypal_p4.
  const std::string f = d.write("rc",
                                "***ENVIRONMENT\nPLIV_X = 1\n"
                                "***COLORS\n qblue = #804cff\n none = none\n"
                                "***PALETTES\nmypal [3]\n 1.0 -> red\n 0.0 ! a comment\n -> none\n -1.0 -> blue\n"
                                "[4+]\n 1 -> red\n 0.7 -> qblue\n 0.5 -> nosuch\n 0.1 -> blue\n");
  int n = 0;
  const std::string err = capture_err([&] { n = PLIV_ORNU_Extract_Colors(f.c_str(), &db); });
  // The result counts the palettes added. The unknown colour "nosuch" is reported but does not
  // cost its palette.
  EXPECT_EQ(n, 2) << err;
  EXPECT_NE(err.find("Color nosuch not found in dbase."), std::string::npos);
  const int q = PLIV_Find_Color("qblue", db.Cv, db.N_cols);
  ASSERT_GE(q, 0);
  EXPECT_NEAR(db.Cv[q].rgba[1], 0x4c / 255.0, 1e-6);
  EXPECT_EQ(db.Cv[PLIV_Find_Color("none", db.Cv, db.N_cols)].rgba[0], -1.0f);
  const int i3 = PLIV_Find_ColorMap("mypal_n3", db.CMv, db.N_maps, -1);
  ASSERT_GE(i3, 0);
  const PLIV_COLOR_MAP *m3 = db.CMv[i3];
  // Panes are stored lowest first, so row 0 is the file's last line, blue at -1.
  EXPECT_EQ(m3->M[0][2], 1.0f);
  EXPECT_EQ(m3->M[1][0], -1.0f);
  // A pane given the colour "none" has -1 components with alpha 1, unlike a pane whose colour was
  // not found, which gets alpha 0 below.
  EXPECT_EQ(m3->M[1][3], 1.0f);
  EXPECT_FLOAT_EQ(m3->frac[0], -1.0f);
  EXPECT_EQ(m3->top_frac, 0.0f);
  const int i4 = PLIV_Find_ColorMap("mypal_p4", db.CMv, db.N_maps, 1);
  ASSERT_GE(i4, 0);
  // Sorted from the bottom the limits are 0.1, 0.5, 0.7 and 1, so the pane of "nosuch" at 0.5 is
  // row 1.
  EXPECT_FLOAT_EQ(db.CMv[i4]->frac[0], 0.1f);
  EXPECT_EQ(db.CMv[i4]->M[1][3], 0.0f);  // the missing colour

  struct Case {
    // Each text breaks one rule of the palette heading: a count too large or too small, a count
    // that is no number, a label with a forbidden character, and a value where the bracketed count
    // belongs.
    const char *text, *message;
  } bad[] = {{"***PALETTES\nx [21]\n", "illegal palette count [21]"},
             {"***PALETTES\nx [1]\n", "illegal palette count [1]"},
             {"***PALETTES\nx [x]\n", "can't interpret palette [x]"},
             {"***PALETTES\nbad(label [2]\n", "bad palette label: bad(label"},
             {"***PALETTES\nx 1.0\n", "expected palette '[n]' here: 1.0"}};
  for (const Case &c : bad) {
    const std::string p = d.write("bad", c.text);
    const std::string e = capture_err([&] { EXPECT_EQ(PLIV_ORNU_Extract_Colors(p.c_str(), &db), -1); });
    EXPECT_NE(e.find(c.message), std::string::npos) << e;
    EXPECT_NE(e.find(p), std::string::npos) << e;
  }
  // The first token of an item that ends the text exactly gives -1; one
  // followed by blanks reads on (a pane count then drops its palette, a
  // label ends the reading).
  struct End {
    // The four endings follow one complete palette. They differ in pairs by the final line break,
    // which alone turns the result from -1 into 1.
    const char *tail;
    int result;
  } ends[] = {{"[3+]", -1}, {"[3+]\n", 1}, {"lastlabel", -1}, {"lastlabel\n", 1}};
  for (const End &c : ends) {
    const std::string p = d.write("end", std::string("***PALETTES\nx [2]\n 1 -> red\n 0 -> blue\n") + c.tail);
    // A fresh database for each ending makes N_maps count this file's palettes alone.
    PLIV_ORNU_COLORS one{};
    one.Cv = PLIV_Add_Color("red", 1, 0, 0, 1, one.Cv, &one.N_cols);
    one.Cv = PLIV_Add_Color("blue", 0, 0, 1, 1, one.Cv, &one.N_cols);
    int got = 0;
    const std::string e = capture_err([&] { got = PLIV_ORNU_Extract_Colors(p.c_str(), &one); });
    EXPECT_EQ(got, c.result) << c.tail << "\n" << e;
    // The finished palette stays in the database even when the result is -1, so a caller cannot
    // take -1 to mean that nothing was added.
    EXPECT_EQ(one.N_maps, 1) << c.tail;
    // The database was put together by hand, so it is taken apart the same way: each map first,
    // then the array of maps, then the colours.
    for (int i = 0; i < one.N_maps; ++i) PLIV_Free_ColorMap(one.CMv[i]);
    std::free(one.CMv);
    std::free(one.Cv);
  }
  const std::string empty = d.write("empty", "");
  // An empty file is treated as one that cannot be read and gives -1, not a count of 0 palettes.
  const std::string e = capture_err([&] { EXPECT_EQ(PLIV_ORNU_Extract_Colors(empty.c_str(), &db), -1); });
  EXPECT_NE(e.find("File could not be read: " + empty), std::string::npos);
  for (int i = 0; i < db.N_maps; ++i) PLIV_Free_ColorMap(db.CMv[i]);
  std::free(db.CMv);
  std::free(db.Cv);
}

}  // namespace
