// Interpolating map builders, copies and flips.
#include "surface/colour/colour_map_builders.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "surface/colour/colour_map_key_hash.h"
#include "surface/colour/colour_map_linearise.h"
#include "surface/tests/logged_messages.h"

namespace {

// Owns the fiducial colours and offers them as the array of row pointers the builders take. The
// pointers refer to this object's own rows, so a copy would still point into the original.
struct Fids {
  std::vector<std::vector<float>> rows;
  std::vector<float *> ptr;
  explicit Fids(std::vector<std::vector<float>> r) : rows(std::move(r)) {
    for (auto &x : rows) ptr.push_back(x.data());
  }
  float **p() { return ptr.data(); }
  int n() const { return static_cast<int>(rows.size()); }
};

// A failed ASSERT leaves just this helper and the calling test goes on; the range check keeps the
// reads below inside the map.
void expect_row(const PLIV_COLOR_MAP *cm, int r, float a, float b, float c) {
  ASSERT_LT(r, cm->N_Col);
  EXPECT_NEAR(cm->M[r][0], a, 1e-6) << "row " << r;
  EXPECT_NEAR(cm->M[r][1], b, 1e-6) << "row " << r;
  EXPECT_NEAR(cm->M[r][2], c, 1e-6) << "row " << r;
}

TEST(ColourMapBuilders, EqualSegmentsCountsAndEnds) {
  Fids f({{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}, {1, 0, 0}});
  // Five fiducials make four segments, and with the last colour skipped each gets 20 / 4 = 5 rows,
  // so fiducial k sits at row 5k. Row 19 is four fifths of the way from yellow to red: green 1 -
  // 0.8 = 0.2.
  PLIV_COLOR_MAP *cm = PLIV_Sorvant(f.p(), f.n(), 0, 20, 1, "five");
  ASSERT_NE(cm, nullptr);
  EXPECT_EQ(cm->N_Col, 20);
  EXPECT_EQ(cm->N_Comp, 4);
  EXPECT_STREQ(cm->Name, "five");
  expect_row(cm, 0, 1, 0, 0);
  expect_row(cm, 5, 0, 1, 0);
  expect_row(cm, 15, 1, 1, 0);
  expect_row(cm, 19, 1, 0.2f, 0);  // one step short of the last red
  EXPECT_EQ(cm->M[7][3], 1.0f);
  PLIV_Free_ColorMap(cm);

  Fids two({{0, 0, 0}, {1, 1, 1}});
  // With the last colour kept, 257 rows leave 256 steps for the one segment, which puts 0.5
  // exactly at row 128.
  cm = PLIV_Sorvant(two.p(), 2, 0, 257, 0, "ramp");
  ASSERT_NE(cm, nullptr);
  EXPECT_EQ(cm->N_Col, 257);
  expect_row(cm, 0, 0, 0, 0);
  expect_row(cm, 128, 0.5f, 0.5f, 0.5f);
  expect_row(cm, 256, 1, 1, 1);
  PLIV_Free_ColorMap(cm);
}

TEST(ColourMapBuilders, RefusedCountsSuggestAWorkingOne) {
  // The segments must divide the rows evenly. Three fiducials with the last kept need Ncols - 1
  // divisible by 2, so 8 fails and 7 works; four with the last skipped need a multiple of 3, so 10
  // fails and 9 works.
  struct Case {
    int nfid, ncols;
    unsigned char skip;
    const char *suggestion;
  } cases[] = {{3, 8, 0, "Try Ncols = 7"}, {4, 10, 1, "Try Ncols = 9"}};
  for (const Case &c : cases) {
    // All fiducials are a valid grey, which leaves the row count as the one reason for refusal.
    Fids f(std::vector<std::vector<float>>(static_cast<size_t>(c.nfid), std::vector<float>{0.5f, 0.5f, 0.5f}));
    testing::internal::CaptureStderr();
    EXPECT_EQ(PLIV_Sorvant(f.p(), f.n(), 0, c.ncols, c.skip, "x"), nullptr);
    EXPECT_NE(testing::internal::GetCapturedStderr().find(c.suggestion), std::string::npos) << c.suggestion;
  }
}

TEST(ColourMapBuilders, FiducialRangeAndAlphaFlag) {
  Fids bad({{0, 1.5f, 0}, {0, 0, 0}});
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_Sorvant(bad.p(), 2, 0, 2, 0, "x"), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("(found 1.500000)"), std::string::npos);

  // The fourth value 7 lies outside the colour range but goes unread while the alpha flag is 0;
  // each row then gets alpha 1.
  Fids alpha7({{0, 0, 0, 7}, {1, 1, 1, 7}});
  PLIV_COLOR_MAP *cm = PLIV_Sorvant(alpha7.p(), 2, 0, 5, 0, "x");
  ASSERT_NE(cm, nullptr);
  for (int r = 0; r < cm->N_Col; ++r) EXPECT_EQ(cm->M[r][3], 1.0f);
  PLIV_Free_ColorMap(cm);

  testing::internal::CaptureStderr();
  // The flag must be 0 or 1; a 2 is refused before any map is made.
  EXPECT_EQ(PLIV_Sorvant(alpha7.p(), 2, 2, 5, 0, "x"), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Not too good there 2"), std::string::npos);
}

TEST(ColourMapBuilders, PlacedFiducials) {
  Fids f({{1, 0, 0}, {0, 1, 0}, {0, 0, 1}});
  // Each index is the row its fiducial lands on, so the last index plus one gives the size: 15 + 1
  // = 16 rows.
  const int idx[] = {0, 7, 15};
  PLIV_COLOR_MAP *cm = PLIV_Sorvant_v2(f.p(), 3, 0, idx, 0, "p");
  ASSERT_NE(cm, nullptr);
  EXPECT_EQ(cm->N_Col, 16);
  expect_row(cm, 0, 1, 0, 0);
  expect_row(cm, 7, 0, 1, 0);
  expect_row(cm, 15, 0, 0, 1);
  PLIV_Free_ColorMap(cm);

  const int same[] = {0, 0, 10};
  cm = PLIV_Sorvant_v2(f.p(), 3, 0, same, 0, "p");
  ASSERT_NE(cm, nullptr);
  EXPECT_EQ(cm->N_Col, 11);
  expect_row(cm, 0, 0, 1, 0);  // the empty first segment gives no row
  PLIV_Free_ColorMap(cm);

  // The first index must be 0 and later ones may repeat but not go down: 1, 7, 15 breaks the first
  // rule and 0, 9, 5 the second.
  const int from1[] = {1, 7, 15}, down[] = {0, 9, 5};
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_Sorvant_v2(f.p(), 3, 0, from1, 0, "p"), nullptr);
  EXPECT_EQ(PLIV_Sorvant_v2(f.p(), 3, 0, down, 0, "p"), nullptr);  // would overrun its rows
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("indexing starts at 0 not 1"), std::string::npos);
  EXPECT_NE(err.find("must not decrease"), std::string::npos);
}

TEST(ColourMapBuilders, FlipTwiceRestoresAndDuplicateDropsHash) {
  Fids f({{0, 0, 0}, {1, 1, 1}});
  PLIV_COLOR_MAP *cm = PLIV_Sorvant(f.p(), 2, 0, 5, 0, "g");
  ASSERT_NE(cm, nullptr);
  cm->frac = static_cast<float *>(std::malloc(5 * sizeof(float)));
  for (int i = 0; i < 5; ++i) cm->frac[i] = 0.2f * static_cast<float>(i + 1);
  PLIV_Flip_Color_Map(cm);
  EXPECT_TRUE(cm->flipped);
  expect_row(cm, 0, 1, 1, 1);
  EXPECT_FLOAT_EQ(cm->frac[0], 0.2f);  // fractions keep their order
  PLIV_Flip_Color_Map(cm);
  EXPECT_FALSE(cm->flipped);
  expect_row(cm, 0, 0, 0, 0);
  // Five rows over one segment step by 1/4, so row 1 is back at 0.25 after the second flip.
  expect_row(cm, 1, 0.25f, 0.25f, 0.25f);

  cm->idvec = static_cast<int *>(std::malloc(5 * sizeof(int)));
  for (int i = 0; i < 5; ++i) cm->idvec[i] = 10 * i;
  // The hash is built from idvec, which must therefore be filled first. Keys are ten times the
  // row: 30 finds row 3, and the absent 31 gives -1.
  ASSERT_TRUE(PLIV_CreateCmapHash(cm));
  EXPECT_EQ(PLIV_CmapKeyRow(cm, 30), 3);
  EXPECT_EQ(PLIV_CmapKeyRow(cm, 31), -1);
  // The copy has its own name, keys and fractions but no hash; key look-ups through a hash would
  // need one built for it.
  PLIV_COLOR_MAP *dup = PLIV_DuplicateColorMap(cm, "copy");
  ASSERT_NE(dup, nullptr);
  EXPECT_STREQ(dup->Name, "copy");
  EXPECT_NE(dup->idvec, nullptr);
  EXPECT_EQ(dup->chd, nullptr);
  EXPECT_EQ(dup->idvec[4], 40);
  EXPECT_FLOAT_EQ(dup->frac[4], 1.0f);
  {
    // Refusals of both routines are printed, never logged.
    InstalledLog log;
    testing::internal::CaptureStderr();
    // This map carries keys and a hash, and a keyed map cannot be linearised, since its rows stand
    // for keys and not for a range.
    EXPECT_EQ(PLIV_Linearize_Color_Map(cm, -1), nullptr);
    EXPECT_EQ(PLIV_Linearize_Color_Map(nullptr, -1), nullptr);
    EXPECT_FALSE(PLIV_CreateCmapHash(nullptr));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("No hash, and no idvecs please."), std::string::npos);
    EXPECT_NE(err.find("NULL color map"), std::string::npos);
    EXPECT_NE(err.find("Null colormap or no id vector"), std::string::npos);
    EXPECT_EQ(log.size(), 0);
  }
  PLIV_Free_ColorMap(dup);
  PLIV_Free_ColorMap(cm);
  EXPECT_EQ(PLIV_DuplicateColorMap(nullptr, "x"), nullptr);
}

// Makes a map of panes whose upper limits are frac. The first component is i / n, different for
// each row, so a linearised row can be traced to its pane. The caller frees the map.
PLIV_COLOR_MAP *paned(std::vector<float> frac, int sgn) {
  const int n = static_cast<int>(frac.size());
  PLIV_COLOR_MAP *cm = PLIV_NewColorMap(n, 4, "p");
  cm->frac = static_cast<float *>(std::malloc(sizeof(float) * frac.size()));
  for (int i = 0; i < n; ++i) {
    cm->frac[i] = frac[static_cast<size_t>(i)];
    cm->M[i][0] = static_cast<float>(i) / static_cast<float>(n);
    cm->M[i][3] = 1;
  }
  cm->Sgn = sgn;
  return cm;
}

TEST(ColourMapLinearise, PanesToEqualRows) {
  // What counts is the gap between neighbouring fractions: 0.5 to 0.8 breaks the steps of 0.25.
  // {0.1, 1} has a single gap and so nothing to differ from.
  struct Case {
    std::vector<float> frac;
    bool needs;
  } cases[] = {{{0.25f, 0.5f, 0.75f, 1}, false}, {{0.25f, 0.5f, 0.8f, 1}, true}, {{0.1f, 1}, false}};
  for (const Case &c : cases) {
    PLIV_COLOR_MAP *cm = paned(c.frac, 1);
    EXPECT_EQ(PLIV_NeedsLinearizing(cm), c.needs);
    PLIV_Free_ColorMap(cm);
  }
  for (int sgn : {1, -1}) {
    // Over 0..1 the limit 0.5 is the middle, and over -1..1 the limit 0 is, so both maps must
    // split at the same row. The size -1 asks for the default 2048 rows.
    PLIV_COLOR_MAP *cm = sgn > 0 ? paned({0.5f, 1}, 1) : paned({0, 1}, -1);
    PLIV_COLOR_MAP *lin = PLIV_Linearize_Color_Map(cm, -1);
    ASSERT_NE(lin, nullptr);
    EXPECT_EQ(lin->N_Col, 2048);
    EXPECT_STREQ(lin->Name, "p_lin");
    EXPECT_EQ(lin->M[1022][0], cm->M[0][0]);
    EXPECT_EQ(lin->M[1023][0], cm->M[1][0]);
    EXPECT_EQ(lin->M[2047][0], cm->M[1][0]);
    EXPECT_EQ(lin->top_frac, 0.0f);
    EXPECT_EQ(lin->frac, nullptr);
    PLIV_Free_ColorMap(lin);
    PLIV_Free_ColorMap(cm);
  }
  PLIV_COLOR_MAP *cm = paned({0.2f, 0.8f}, 1);
  PLIV_COLOR_MAP *lin = PLIV_Linearize_Color_Map(cm, 100);
  ASSERT_NE(lin, nullptr);
  // The top pane ends at 0.8 and not at 1, so the linearised map records that limit; in the maps
  // above, which reach 1, top_frac stays 0.
  EXPECT_FLOAT_EQ(lin->top_frac, 0.8f);
  PLIV_Free_ColorMap(lin);
  PLIV_Free_ColorMap(cm);
}

}  // namespace
