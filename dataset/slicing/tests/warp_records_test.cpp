// Warp records, voxel maps, brick views and brick-to-slice copies.
#include "dataset/slicing/warp_records.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "dataset/slicing/brick_slice_copy.h"
#include "dataset/slicing/brick_views.h"
#include "dataset/tests/slicing_test_util.h"

using slicing_test::DsetPtr;
using slicing_test::float_volume;
using slicing_test::Grid;

namespace {

// Pins down index arithmetic on small grids whose results can be worked out by hand. The map tests
// pass bare axes records built here, while the voxel warp and brick view tests use whole datasets
// from float_volume. Maps follow output = matrix * input - shift, so an expected shift has the
// opposite sign to the translation it stands for. Routines that return records hand over heap
// blocks, which each test frees after its checks.
THD_DATAXES axes(int n, float del, float org) {
  THD_DATAXES a{};
  a.kind = DATAXES_TYPE;
  a.nxx = a.nyy = a.nzz = n;
  a.xxdel = a.yydel = a.zzdel = del;
  a.xxorg = a.yyorg = a.zzorg = org;
  a.xxorient = ORI_R2L_TYPE, a.yyorient = ORI_A2P_TYPE, a.zzorient = ORI_I2S_TYPE;
  return a;
}

// Uses EXPECT rather than ASSERT, so one run reports every wrong element, with its row and column
// streamed into the message.
void expect_diag(const mat33 &m, float d) {
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++) EXPECT_FLOAT_EQ(m.m[i][j], i == j ? d : 0.0f) << i << "," << j;
}

}  // namespace

// With an identity warp and equal orientations the map depends only on the spacings and origins,
// so the matrix is diagonal with parent spacing over child spacing.
TEST(VoxelLmap, GridRelationsGiveTheIndexMap) {
  THD_WARP id;
  THD_fill_identity_warp(&id);
  struct Case {
    THD_DATAXES p, c;
    float scale;
    float shift0;
  } cases[] = {
      {axes(8, 1, 0), axes(8, 1, 0), 1.0f, 0.0f},  // identical grids
      {axes(8, 2, 0), axes(8, 1, 0), 2.0f, 0.0f},  // child index 2i
      {axes(8, 2, 0), axes(8, 2, 10), 1.0f, 5.0f}  // child origin 10 mm further along x
  };
  // axes() gives all three directions the same origin; clearing y and z leaves only x displaced.
  // The expected shift there is (10 - 0) / 2 = 5 child voxels.
  cases[2].c.yyorg = cases[2].c.zzorg = 0.0f;
  for (const Case &cs : cases) {
    THD_lmap *m = ORNU_voxel_lmap(&id.piece[0], &cs.p, &cs.c);
    ASSERT_NE(m, nullptr);
    expect_diag(m->fwd_mat, cs.scale);
    expect_diag(m->inv_mat, 1.0f / cs.scale);
    EXPECT_FLOAT_EQ(m->fwd_shift[0], cs.shift0);
    EXPECT_FLOAT_EQ(m->fwd_shift[1], 0.0f);
    // The bounds stay zero from the zero-filled allocation; ORNU_make_voxel_warp is the routine
    // that sets them.
    for (int a = 0; a < 3; a++) EXPECT_EQ(m->lo_ijk[a], 0.0f);
    free(m);
  }
}

TEST(VoxelLmap, SingularOrBrokenInputIsAnErrorNotACrash) {
  THD_WARP w;
  THD_fill_identity_warp(&w);
  for (int c = 0; c < 3; c++) w.piece[0].fwd_mat.m[0][c] = 0.0f;  // zero row
  THD_DATAXES a = axes(4, 1, 0);
  EXPECT_EQ(ORNU_voxel_lmap(&w.piece[0], &a, &a), nullptr);
  // Restores a good warp so that the next refusals can come only from the axes records.
  THD_fill_identity_warp(&w);
  THD_DATAXES bad = a;
  // xxorient is already code 0 and this is code 1; both halve to DICOM axis 0, so no permutation
  // exists.
  bad.yyorient = ORI_L2R_TYPE;  // two axes on the right-left pair
  EXPECT_EQ(ORNU_voxel_lmap(&w.piece[0], &a, &bad), nullptr);
  bad = a;
  // Here the parent has the bad spacing, whereas the previous case had its bad axes on the child
  // side.
  bad.zzdel = 0.0f;
  EXPECT_EQ(ORNU_voxel_lmap(&w.piece[0], &bad, &a), nullptr);

  DsetPtr ds = float_volume(Grid{{4, 4, 4}, {1, 1, 1}, {0, 0, 0}, {0, 3, 4}}, [](int, int, int) { return 0.0f; });
  // The kind is checked before the grids are read, so the two valid datasets play no part in this
  // refusal.
  w.warp_kind = 7;
  testing::internal::CaptureStderr();
  EXPECT_EQ(ORNU_make_voxel_warp(&w, ds.get(), ds.get()), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("\a\n*** ILLEGAL warp code!!! 7\n"), std::string::npos);
}

TEST(VoxelWarp, AffineCoversTheGridAndPiecesAreOrdered) {
  DsetPtr ds = float_volume(Grid{{5, 6, 7}, {2, -2, 2}, {0, 10, 0}, {0, 2, 4}}, [](int, int, int) { return 0.0f; });
  THD_WARP w;
  THD_fill_identity_warp(&w);
  THD_WARP *vw = ORNU_make_voxel_warp(&w, ds.get(), ds.get());
  ASSERT_NE(vw, nullptr);
  EXPECT_EQ(vw->warp_kind, 0);
  // The affine bounds are the last child indices, one less than each dimension: 5, 6, 7 give 4, 5,
  // 6.
  EXPECT_FLOAT_EQ(vw->piece[0].hi_ijk[0], 4.0f);
  EXPECT_FLOAT_EQ(vw->piece[0].hi_ijk[1], 5.0f);
  EXPECT_FLOAT_EQ(vw->piece[0].hi_ijk[2], 6.0f);
  free(vw);
  // twelve pieces on an axis of negative spacing (y runs P to A)
  THD_WARP t{};
  t.warp_kind = WARP_TALAIRACH_12_TYPE;
  for (int k = 0; k < 12; k++) {
    t.piece[k] = w.piece[0];
    // Replaces the wide identity box with 0..4 mm, so the converted corners fall on exact voxel
    // indices.
    for (int a = 0; a < 3; a++) t.piece[k].lo_ijk[a] = 0.0f, t.piece[k].hi_ijk[a] = 4.0f;
  }
  vw = ORNU_make_voxel_warp(&t, ds.get(), ds.get());
  ASSERT_NE(vw, nullptr);
  for (int k = 0; k < 12; k++)
    for (int a = 0; a < 3; a++) EXPECT_LE(vw->piece[k].lo_ijk[a], vw->piece[k].hi_ijk[a]);
  // Along y, index j lies at 10 - 2j mm. The low corner 0 mm becomes 5 and the high corner 4 mm
  // becomes 3, so the two must be exchanged to give 3..5.
  EXPECT_FLOAT_EQ(vw->piece[3].lo_ijk[1], 3.0f);  // y = 4 mm is index 3
  EXPECT_FLOAT_EQ(vw->piece[3].hi_ijk[1], 5.0f);  // y = 0 mm is index 5
  free(vw);
}

TEST(AffineWarps, BuildersAndComposition) {
  const float zero_row[3][3] = {{1, 0, 0}, {0, 0, 0}, {0, 0, 1}};
  EXPECT_EQ(ORNU_affine_warp_from_matrix(zero_row), nullptr);
  const float I[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  THD_WARP *a = ORNU_affine_warp_from_matrix(I);
  ASSERT_NE(a, nullptr);
  expect_diag(a->piece[0].fwd_mat, 1.0f);
  // The matrix builders leave the box at zero, unlike the identity warp, which opens it to
  // -9999..9999.
  EXPECT_EQ(a->piece[0].hi_ijk[0], 0.0f);
  free(a);
  const float v[3] = {1, 2, 3};
  a = ORNU_affine_warp_from_matvec(I, v);
  ASSERT_NE(a, nullptr);
  for (int k = 0; k < 3; k++) {
    // Adding v forward is stored as -v because shifts are subtracted. The inverse subtracts v, so
    // it is stored as +v.
    EXPECT_FLOAT_EQ(a->piece[0].fwd_shift[k], -v[k]);
    EXPECT_FLOAT_EQ(a->piece[0].inv_shift[k], v[k]);
  }
  // A: x -> 2x, B: x -> x + (1,0,0); A after B: x -> 2x + (2,0,0)
  const float S2[3][3] = {{2, 0, 0}, {0, 2, 0}, {0, 0, 2}};
  const float t[3] = {1, 0, 0};
  THD_WARP *A = ORNU_affine_warp_from_matrix(S2);
  THD_WARP *B = ORNU_affine_warp_from_matvec(I, t);
  // A marker value that shows the composed bounds come from the left-hand map.
  A->piece[0].lo_ijk[0] = -7.0f;
  THD_lmap *C = ORNU_compose_lmaps(&A->piece[0], &B->piece[0]);
  ASSERT_NE(C, nullptr);
  expect_diag(C->fwd_mat, 2.0f);
  // 2(x + 1) = 2x + 2 is stored as shift -2; its inverse y/2 - 1 is stored as shift 1.
  EXPECT_FLOAT_EQ(C->fwd_shift[0], -2.0f);
  EXPECT_FLOAT_EQ(C->inv_shift[0], 1.0f);
  EXPECT_FLOAT_EQ(C->lo_ijk[0], -7.0f);
  free(C);
  ORNU_compose_warps(A, B);
  EXPECT_EQ(A->warp_kind, 0);
  EXPECT_FLOAT_EQ(A->piece[0].fwd_shift[0], -2.0f);
  // two twelve-piece warps cannot be composed
  THD_WARP p1{}, p2{};
  p1.warp_kind = p2.warp_kind = 1;
  p1.piece[0] = A->piece[0];
  // Kinds 1 and 1 give the combined code 101, which has no branch, so only the kind changes and
  // the copied map keeps its shift of -2.
  ORNU_compose_warps(&p1, &p2);
  EXPECT_EQ(p1.warp_kind, -1);
  EXPECT_FLOAT_EQ(p1.piece[0].fwd_shift[0], -2.0f);
  // affine after twelve-piece becomes twelve-piece with the affine's bounds
  THD_WARP q{};
  q.warp_kind = 1;
  for (int k = 0; k < 12; k++) q.piece[k] = B->piece[0];
  // A still carries the -7 bound after the earlier composition. Checking piece 11 shows that the
  // last piece is filled as well.
  ORNU_compose_warps(A, &q);
  EXPECT_EQ(A->warp_kind, 1);
  EXPECT_FLOAT_EQ(A->piece[11].lo_ijk[0], -7.0f);
  free(A);
  free(B);
  free(a);
}

TEST(BrickViews, RaiAndLpiViews) {
  DsetPtr rai = float_volume(Grid{{4, 5, 6}, {1, 1, 1}, {0, 0, 0}, {0, 3, 4}}, [](int, int, int) { return 0.0f; });
  FD_brick **br = THD_setup_bricks(rai.get());
  ASSERT_NE(br, nullptr);
  const FD_brick *ax = br[0], *sg = br[1];
  EXPECT_STREQ(ax->view_name, "Axial");
  EXPECT_EQ(ax->axis_code[0], 1);
  EXPECT_EQ(ax->axis_code[2], 3);
  EXPECT_EQ(ax->first_offset, 0);
  // Steps count voxels in the stored array: a row holds 4, and a plane holds 4 * 5 = 20.
  EXPECT_EQ(ax->step2, 4);
  EXPECT_EQ(ax->step3, 20);
  EXPECT_EQ(sg->axis_code[0], 2);
  EXPECT_EQ(sg->axis_code[1], -3);
  EXPECT_EQ(sg->axis_code[2], -1);
  EXPECT_EQ(sg->len1, 5);
  EXPECT_EQ(sg->len2, 6);
  EXPECT_EQ(sg->len3, 4);
  // start_ijk is indexed by dataset axis, while the lengths follow the view's axes. x and z run
  // backwards in this view, so they start at their last indices, 3 and 5.
  EXPECT_EQ(sg->start_ijk[0], 3);
  EXPECT_EQ(sg->start_ijk[2], 5);
  EXPECT_EQ(sg->first_offset, 3 + 20 * 5);
  EXPECT_EQ(sg->unused_kind, -666);
  for (int k = 0; k < 3; k++) free(br[k]);
  free(br);

  DsetPtr lpi = float_volume(Grid{{4, 5, 6}, {-1, -1, 1}, {0, 0, 0}, {1, 2, 4}}, [](int, int, int) { return 0.0f; });
  // Lower-case letters are accepted, and the characters after the third do not stop the view from
  // being made.
  FD_brick *b = THD_oriented_brick(lpi.get(), "raiXYZ");
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->axis_code[0], -1);
  EXPECT_EQ(b->axis_code[1], -2);
  EXPECT_EQ(b->start_ijk[0], 3);
  EXPECT_EQ(b->start_ijk[1], 4);
  EXPECT_EQ(b->step1, -1);
  // The span is the signed step times the length, -1 * 4, while the voxel size stays positive even
  // though the dataset spacing is -1.
  EXPECT_EQ(b->span1, -4);
  EXPECT_FLOAT_EQ(b->vsize1, 1.0f);
  free(b);
}

TEST(BrickViews, BadCodesAndStringsGiveNull) {
  DsetPtr ds = float_volume(Grid{{3, 3, 3}, {1, 1, 1}, {0, 0, 0}, {0, 3, 4}}, [](int, int, int) { return 0.0f; });
  // In turn: an axis used twice, one axis in both directions, a zero code, and a code beyond 3.
  const int bad[][3] = {{1, 1, 3}, {2, -2, 3}, {0, 1, 2}, {4, 1, 2}};
  for (const auto &c : bad) EXPECT_EQ(THD_3dim_dataset_to_brick(ds.get(), c[0], c[1], c[2]), nullptr);
  // In turn: too short, two letters on the same axis pair, an unknown letter, and a repeated
  // letter.
  for (const char *s : {"RA", "APA", "RAX", "RRI"}) EXPECT_EQ(THD_oriented_brick(ds.get(), s), nullptr) << s;
  EXPECT_EQ(THD_oriented_brick(ds.get(), nullptr), nullptr);
  // two axes on the right-left pair: refused with a message, no exit
  ds->daxes->yyorient = ORI_L2R_TYPE;
  testing::internal::CaptureStderr();
  EXPECT_EQ(THD_setup_bricks(ds.get()), nullptr);
  EXPECT_NE(
      testing::internal::GetCapturedStderr().find("\a\n*** FATAL INTERNAL ERROR: Illegal orientation codes: 0 1 4\n"),
      std::string::npos);
  EXPECT_EQ(THD_oriented_brick(ds.get(), "RAI"), nullptr);
}

TEST(BrickSliceCopy, PlanesOfEachAxis) {
  std::vector<float> b(2 * 3 * 4);
  // Each voxel holds its own array offset, so a copied value tells exactly where it was read from.
  for (size_t q = 0; q < b.size(); q++) b[q] = float(q);
  auto vox = [](int x, int y, int z) { return float(x + 2 * y + 6 * z); };
  // Twelve floats hold the largest plane, 3 * 4; the other two planes fill only the first 8 or 6.
  std::vector<float> s(12, -1.0f);
  ORNU_br2sl_float(2, 3, 4, 2, 1, b.data(), s.data());
  // With the y axis fixed, z varies fastest in the slice: element 5 is z = 1, x = 1, and its value
  // is 1 + 2 + 6 = 9.
  EXPECT_EQ(s[5], vox(1, 1, 1));
  for (int x = 0; x < 2; x++)
    for (int z = 0; z < 4; z++) EXPECT_EQ(s[z + 4 * x], vox(x, 1, z));
  ORNU_br2sl_float(2, 3, 4, 1, 1, b.data(), s.data());
  for (int z = 0; z < 4; z++)
    for (int y = 0; y < 3; y++) EXPECT_EQ(s[y + 3 * z], vox(1, y, z));
  ORNU_br2sl_float(2, 3, 4, 3, 2, b.data(), s.data());
  // A z plane is contiguous in the brick, so plane 2 starts at offset 2 * 6 = 12.
  for (int q = 0; q < 6; q++) EXPECT_EQ(s[q], float(12 + q));
  std::vector<float> u(12, -1.0f);
  // Axis codes outside 1-3, and then a null brick, must leave the output as it was.
  for (int code : {0, 4}) ORNU_br2sl_float(2, 3, 4, code, 0, b.data(), u.data());
  ORNU_br2sl_float(2, 3, 4, 3, 0, nullptr, u.data());
  for (float v : u) EXPECT_EQ(v, -1.0f);
  const rgbyte rb[2] = {{1, 2, 3}, {4, 5, 6}};
  rgbyte rs[1] = {{0, 0, 0}};
  ORNU_br2sl_rgbyte(2, 1, 1, 1, 1, rb, rs);
  EXPECT_EQ(rs[0].r, 4);
  EXPECT_EQ(rs[0].b, 6);
}
