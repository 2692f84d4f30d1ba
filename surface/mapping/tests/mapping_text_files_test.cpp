// Small text files of the mapping tools and the colour gradients: colour
// files round trip and stop at the node count, surface list files define each state
// once, 1-D tables read chosen columns up to a "#" line, the writer selects
// rows by index, and the wheel gradients and bins.
#include "surface/mapping/mapping_text_files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "surface/mapping/colour_gradients.h"
#include "tests/support/oracle.h"

namespace {

// EXPECT_EXIT runs its statement in a child process, so a reader or writer that ends the program
// with status 1 does not end the test run.
TEST(MappingTextFiles, ColourFilesRoundTripAndStopAtTheNodeCount) {
  ornu_test::TempDir dir;
  const float c[6] = {0.1f, 0.25f, 1.0f, 0.5f, 0.0f, 0.75f};
  const int idx[2] = {4, 9};
  const std::string f = dir.file("c.col");
  PLIV_writeColorFile(c, 2, idx, f.c_str());
  EXPECT_EQ(ornu_test::read_file(f), "4\t0.100000\t0.250000\t1.000000\n9\t0.500000\t0.000000\t0.750000\n");
  float *r = PLIV_readColor(2, f.c_str());
  for (int k = 0; k < 6; ++k) EXPECT_FLOAT_EQ(r[k], c[k]);
  free(r);
  // More lines than nodes: only the first is stored; two blanks shift values.
  dir.write("d.col", "0 1 2 3\n1  5 6\n7 7 7 7");
  r = PLIV_readColor(1, dir.file("d.col").c_str());
  EXPECT_EQ(r[0], 1.0f);
  free(r);
  // Node 1 starts at r[3]. The double blank in its line counts as an empty field read as 0, which
  // pushes 5 to r[4].
  r = PLIV_readColor(3, dir.file("d.col").c_str());
  EXPECT_EQ(r[3], 0.0f);
  EXPECT_EQ(r[4], 5.0f);
  EXPECT_EQ(r[8], 7.0f);  // last line without a line end
  free(r);
  EXPECT_EXIT(PLIV_readColor(1, dir.file("missing").c_str()), testing::ExitedWithCode(1), "Failed in opening");
  // An existing file is not replaced while overwriting is not allowed.
  EXPECT_EXIT(PLIV_writeColorFile(c, 1, nullptr, dir.file("d.col").c_str()), testing::ExitedWithCode(1),
              "Could not open file .*d.col.\n.*exists and overwriting is not allowed");
  EXPECT_EQ(ornu_test::read_file(dir.file("d.col")), "0 1 2 3\n1  5 6\n7 7 7 7");
}

TEST(MappingTextFiles, SpecAndOneDimensionalTables) {
  ornu_test::TempDir dir;
  PLIV_SpecSurfEntry e[3];
  // Zeroing first leaves the fields not filled in below as empty strings.
  memset(e, 0, sizeof e);
  // Three entries share two states, so the header must hold two StateDef lines, not three.
  const char *states[3] = {"pial", "pial", "inflated"};
  for (int i = 0; i < 3; ++i) {
    strcpy(e[i].SurfaceFormat, "ASCII");
    strcpy(e[i].SurfaceType, "FreeSurfer");
    snprintf(e[i].FreeSurferSurface, 500, "s%d.asc", i);
    strcpy(e[i].LocalDomainParent, "SAME");
    strcpy(e[i].SurfaceState, states[i]);
    strcpy(e[i].EmbedDimension, "3");
  }
  PLIV_writeSpecFile(e, 3, "prog", "grp", dir.file("a.spec").c_str(), nullptr);
  const std::string s = ornu_test::read_file(dir.file("a.spec"));
  // A find result of 0 means the file begins with this text; what follows the first NewSurface
  // line is not compared.
  EXPECT_EQ(
      s.find("# prog spec file for grp\n\n#define the group\n\tGroup = grp\n\n#define various States\n\tStateDef = "
             "pial\n\tStateDef = inflated\n\nNewSurface\n"),
      0u);

  dir.write("t.1D", "# head\n#more\n0 10 1.5 2.5\n1 11 3.5 4.5\n2 12 5.5 6.5\n# stop\n3 13 7 8\n");
  PLIV_1dData *d = PLIV_Create_1dData();
  // The first number is how many columns follow: 3, 1 and 2, counted from 0. Column 1 becomes the
  // node index and the others are stored in ascending order, not in the order asked for.
  const int cols[4] = {3, 3, 1, 2};
  const int info[6] = {1, -1, -1, -1, -1, -1};
  PLIV_read1D(dir.file("t.1D").c_str(), cols, info, d);
  // The two leading comment lines are skipped, but the one after data ends the table, so the row
  // starting with 3 is not read.
  ASSERT_EQ(d->N_Row, 3);
  EXPECT_EQ(d->NodeIndex[2], 12);
  EXPECT_EQ(d->Values[0], 1.5f);      // column 2, row 0
  // Values lie column after column, N_Row apart, so the second stored column starts at 3.
  EXPECT_EQ(d->Values[3 + 2], 6.5f);  // column 3, row 2
  const int cols2[2] = {1, 2};
  PLIV_read1D(dir.file("t.1D").c_str(), cols2, info, d);  // no index column: rows numbered
  EXPECT_EQ(d->NodeIndex[1], 1);
  PLIV_Free_1dData(d);
  const int bad[2] = {1, 9};
  d = PLIV_Create_1dData();
  // The exit happens in the child process, so d is still owned here and must be freed.
  EXPECT_EXIT(PLIV_read1D(dir.file("t.1D").c_str(), bad, info, d), testing::ExitedWithCode(1),
              "Indicated column for file not found");
  PLIV_Free_1dData(d);

  const float v[6] = {1, 2, 3, 4, 5, 6};
  // The values are rows of two: index 2 picks 5, 6 and index 0 picks 1, 2, each written after its
  // index.
  const int size[2] = {2, 2}, index[2] = {2, 0};
  PLIV_write1D(size, v, index, "#first", dir.file("w.1D").c_str());
  // Skipping 7 characters drops the six of the header and its line end.
  const std::vector<double> w = ornu_test::parse_numbers(ornu_test::read_file(dir.file("w.1D")).substr(7));
  ASSERT_EQ(w.size(), 6u);
  EXPECT_EQ(w[0], 2);
  EXPECT_EQ(w[1], 5);  // row 2 of values
  EXPECT_EQ(w[3], 0);
  EXPECT_EQ(w[4], 1);
}

TEST(ColourGradients, WheelGradientsSnappingAndBins) {
  // Eight colours without given values fall exactly on the wheel's corners 0 to 7, whose first and
  // last colours are equal.
  float *g = PLIV_createColGradient(nullptr, 8, false);
  ASSERT_NE(g, nullptr);
  const float wheel[8][3] = {{0.75f, 0, 0},     {1, 0.5f, 0},  {1, 1, 0},        {0, 0.75f, 0},
                             {0, 0.75f, 0.75f}, {0, 0, 0.75f}, {0.5f, 0, 0.75f}, {0.75f, 0, 0}};
  for (int i = 0; i < 8; ++i)
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(g[3 * i + c], wheel[i][c], 1e-5f) << i;
  free(g);
  const float down[2] = {2.3f, 0.5f};
  // The step is (0.5 - 2.3) / 2 = -0.9. Each colour blends the two corners around its position:
  // 1.4 takes 0.6 of corner 1 and 0.4 of corner 2.
  g = PLIV_createColGradient(down, 3, false);  // colours at 2.3, 1.4, 0.5
  EXPECT_NEAR(g[0], 0.7f * 1 + 0.3f * 0, 1e-5f);
  EXPECT_NEAR(g[4], 0.6f * 0.5f + 0.4f * 1.0f, 1e-5f);
  EXPECT_NEAR(g[6], 0.5f * 0.75f + 0.5f * 1.0f, 1e-5f);
  free(g);
  const float given[3] = {2.27f, 2.96f, 3.0f};
  g = PLIV_createColGradient(given, 3, true);
  // Unsnapped, 2.27 would give 0.9325 instead of 0.925, well outside the tolerance.
  EXPECT_NEAR(g[1], 0.7f * 1 + 0.3f * 0.75f, 1e-5f);  // 2.27 snaps to 2.3
  for (int c = 0; c < 3; ++c) {
    EXPECT_FLOAT_EQ(g[3 + c], wheel[3][c]);  // 2.96 snaps to 3.0
    EXPECT_FLOAT_EQ(g[6 + c], wheel[3][c]);
  }
  free(g);
  g = PLIV_createColGradient(nullptr, -1, false);
  EXPECT_NEAR(g[3 * 699], 0.75f, 1e-4f);
  free(g);
  const float out_of_wheel[2] = {-1.0f, 3.0f};
  EXPECT_EXIT(PLIV_createColGradient(out_of_wheel, 4, false), testing::ExitedWithCode(1), "not within 0->7");

  const float vals[5] = {-1, 0, 5, 12, 25};
  // All three channels of colour k equal k, so one channel reveals the chosen bin.
  const float cols[12] = {0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3};
  const float range[2] = {0, 10};
  float *a = PLIV_assignColors(vals, cols, 5, 4, range);  // bounds 0, 5, 10, 25
  // The results fit the first bound not below the value: 12 exceeds 10 and so takes bin 3.
  const float want[5] = {0, 0, 1, 3, 3};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(a[3 * i], want[i]) << i;
  free(a);
}

}  // namespace
