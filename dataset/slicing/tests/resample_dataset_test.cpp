// Dataset slicing with warp on demand, and resampling to new grids.
#include "dataset/slicing/resample_dataset.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "dataset/formats/nifti_write.h"
#include "dataset/slicing/brick_slice_copy.h"
#include "dataset/slicing/brick_views.h"
#include "dataset/slicing/dataset_slice.h"
#include "dataset/slicing/warp_records.h"
#include "dataset/tests/slicing_test_util.h"
#include "runtime/messages.h"
#include "runtime/trace.h"
#include "tests/support/oracle.h"

using slicing_test::DsetPtr;
using slicing_test::float_volume;
using slicing_test::Grid;

namespace {

// Each term changes with its own index over the small grids used here, so a swapped or reversed
// axis shows up as wrong values and not only as wrong sizes.
float smooth(int i, int j, int k) { return std::sin(0.3f * i) + 0.5f * std::cos(0.2f * j) + 0.03f * k * i; }

// The voxel centres are symmetric about zero: x runs -9 to 9, y -8 to 8 and z -7 to 7 mm. The
// brick holds 10 * 9 * 8 = 720 values, the count hard-coded in the loops below.
const Grid kRai{{10, 9, 8}, {2, 2, 2}, {-9, -8, -7}, {ORI_R2L_TYPE, ORI_A2P_TYPE, ORI_I2S_TYPE}};

// Images must go back through mri_free, not delete. unique_ptr skips the deleter for null, so a
// refused slice can be wrapped without a check.
struct ImFree {
  void operator()(MRI_IMAGE *im) const { mri_free(im); }
};
using ImPtr = std::unique_ptr<MRI_IMAGE, ImFree>;

}  // namespace

TEST(DatasetSlice, DirectPlanesBlankAndScaling) {
  // With i below 10 and j below 9, the decimal digits of a value spell its voxel: 234 is x = 4, y
  // = 3, z = 2. A single pixel therefore proves which voxel was read.
  DsetPtr ds = float_volume(kRai, [](int i, int j, int k) { return float(i + 10 * j + 100 * k); });
  // Sub-brick -1 asks for a blank image: it takes the size and spacing of the x plane, 9 by 8, but
  // is of kind short even though the dataset holds floats.
  ImPtr blank(ORNU_dataset_slice(ds.get(), 1, 0, -1, 0));
  ASSERT_TRUE(blank);
  EXPECT_EQ(blank->kind, MRI_short);
  EXPECT_EQ(blank->nx, 9);
  EXPECT_EQ(blank->ny, 8);
  EXPECT_FLOAT_EQ(blank->dx, 2.0f);
  for (int q = 0; q < 72; q++) EXPECT_EQ(mri_short_ptr(blank.get())[q], 0);
  ImPtr y(ORNU_dataset_slice(ds.get(), 2, 3, 0, 0));
  ASSERT_TRUE(y);
  EXPECT_EQ(y->nx, 8);  // z runs along the image's first axis
  // Rows are 8 pixels long, so this is z = 2, x = 4 in the plane y = 3, and the expected value is
  // 234.
  EXPECT_EQ(mri_float_ptr(y.get())[2 + 8 * 4], float(4 + 30 + 200));
  // The refusals are in turn a plane one past the last z index, axis codes on either side of 1 to
  // 3, and a sub-brick the dataset does not have.
  EXPECT_EQ(ORNU_dataset_slice(ds.get(), 3, 8, 0, 0), nullptr);
  EXPECT_EQ(ORNU_dataset_slice(ds.get(), 0, 0, 0, 0), nullptr);
  EXPECT_EQ(ORNU_dataset_slice(ds.get(), 4, 0, 0, 0), nullptr);
  EXPECT_EQ(ORNU_dataset_slice(ds.get(), 3, 0, 1, 0), nullptr);

  // a byte sub-brick with factor 0.5 comes back as halved floats
  uint8_t *b = static_cast<uint8_t *>(malloc(720));
  for (int q = 0; q < 720; q++) b[q] = uint8_t(q % 200);
  EDIT_substitute_brick(ds.get(), 0, MRI_byte, b);
  ASSERT_EQ(EDIT_dset_items(ds.get(), EKV_brick_fac_one + 0, 0.5, EKV_none), 0);
  ImPtr z(ORNU_dataset_slice(ds.get(), 3, 1, 0, 0));
  ASSERT_EQ(z->kind, MRI_float);
  // Plane z = 1 starts at value 10 * 9 = 90, so pixel 7 holds byte 97, still below the wrap at
  // 200, and comes out as 48.5.
  EXPECT_FLOAT_EQ(mri_float_ptr(z.get())[7], 0.5f * (90 + 7));
  // A factor of 0 means no scaling, not multiplication by zero: the slice then keeps the stored
  // byte kind.
  ASSERT_EQ(EDIT_dset_items(ds.get(), EKV_brick_fac_one + 0, 0.0, EKV_none), 0);
  ImPtr zb(ORNU_dataset_slice(ds.get(), 3, 1, 0, 0));
  EXPECT_EQ(zb->kind, MRI_byte);

  // a double sub-brick gives no slice, read directly or warped on demand
  double *d = static_cast<double *>(malloc(720 * sizeof(double)));
  for (int q = 0; q < 720; q++) d[q] = q;
  EDIT_substitute_brick(ds.get(), 0, MRI_double, d);
  EXPECT_EQ(ORNU_dataset_slice(ds.get(), 3, 1, 0, 0), nullptr);
  // Building the view succeeds even with a double parent, because passing 0 for the fill flag
  // computes no voxel. The kind is refused only when a slice is asked for.
  DsetPtr view(r_new_resam_dset(ds.get(), nullptr, 2, 2, 2, "LPI", 0, nullptr, 0, 0));
  ASSERT_TRUE(view && view->ondemand_active);
  EXPECT_EQ(ORNU_dataset_slice(view.get(), 3, 1, 0, 0), nullptr);
  ImPtr blankd(ORNU_dataset_slice(ds.get(), 3, 1, -1, 0));
  EXPECT_TRUE(blankd);
}

TEST(DatasetSlice, FlipsAndBrickViews) {
  DsetPtr ds = float_volume(kRai, [](int i, int j, int k) { return float(i + 10 * j + 100 * k); });
  const int nx = 10, ny = 9, nz = 8;
  // The sign of the third axis reverses the plane count: index 0 along -3 is the top plane z = 7,
  // whose first pixel is 700.
  ImPtr top(ORNU_slice_flip(0, 0, 0, 1, 2, -3, ds.get()));
  ASSERT_TRUE(top);
  EXPECT_EQ(mri_float_ptr(top.get())[0], float(100 * (nz - 1)));
  // A negative first axis mirrors the rows: pixel 0 of row 3 reads x = 9, giving 9 + 30 + 200 =
  // 239.
  ImPtr mir(ORNU_slice_flip(2, 0, 0, -1, 2, 3, ds.get()));
  ASSERT_TRUE(mir);
  EXPECT_EQ(mri_float_ptr(mir.get())[0 + nx * 3], float((nx - 1) + 30 + 200));
  EXPECT_EQ(ORNU_slice_flip(2, 0, 0, 3, 2, 3, ds.get()), nullptr);  // axis pair not in the plane

  FD_brick **br = THD_setup_bricks(ds.get());
  ASSERT_NE(br, nullptr);
  ImPtr ax(FD_warp_to_mri(4, 0, br[0]));
  ASSERT_TRUE(ax);
  EXPECT_EQ(mri_float_ptr(ax.get())[3 + nx * 2], float(3 + 20 + 400));
  // sagittal (2, -3, -1): plane x = nx-1-k, first axis y, second axis z from the top down
  ImPtr sg(FD_warp_to_mri(1, 0, br[1]));
  ASSERT_TRUE(sg);
  ASSERT_EQ(sg->nx, ny);
  ASSERT_EQ(sg->ny, nz);
  // For j = 4 and q = 3 the plane index 1 counts from the far side, so x = 8 and z = 7 - 3 = 4,
  // and the pixel must be 8 + 40 + 400 = 448.
  for (int j = 0; j < ny; j += 4)
    for (int q = 0; q < nz; q += 3)
      EXPECT_EQ(mri_float_ptr(sg.get())[j + ny * q], float((nx - 2) + 10 * j + 100 * (nz - 1 - q)));
  // The three views are separate allocations, so each is freed before the array that points to
  // them.
  for (int k = 0; k < 3; k++) free(br[k]);
  free(br);
}

// Warp-on-demand slices along every axis equal the planes of the brick that
// filling the same resampled view computes.
TEST(Resample, OnDemandSlicesEqualFilledPlanes) {
  // odd sizes: the centre voxel, which keeps its place, is not a tie for
  // the nearest neighbour
  DsetPtr in = float_volume(Grid{{11, 9, 7}, {2, 2, 2}, {-9, -8, -7}, {0, 3, 4}}, smooth);
  for (int mode : {0, 1, 2, 3}) {
    // The two requests differ only in the fill flag, so any difference comes from the route taken.
    // Steps that do not divide the 2 mm spacing put most samples between parent voxels, where the
    // modes really interpolate.
    DsetPtr view(r_new_resam_dset(in.get(), nullptr, 1.37, 1.73, 1.19, "LPI", mode, nullptr, 0, 0));
    DsetPtr full(r_new_resam_dset(in.get(), nullptr, 1.37, 1.73, 1.19, "LPI", mode, nullptr, 1, 0));
    ASSERT_TRUE(view && full) << mode;
    ASSERT_TRUE(view->ondemand_active);
    ASSERT_FALSE(full->ondemand_active);
    const THD_DATAXES *g = full->daxes;
    ASSERT_EQ(g->xxorient, ORI_L2R_TYPE);
    ASSERT_EQ(g->nxx, view->daxes->nxx);
    const float *brick = static_cast<const float *>(DSET_ARRAY(full.get(), 0));
    ASSERT_NE(brick, nullptr);
    const int n[3] = {g->nxx, g->nyy, g->nzz};
    // The first and last planes are included because interpolation near the edge of the parent
    // needs neighbours that do not exist.
    for (int axis = 1; axis <= 3; axis++)
      for (int idx : {0, n[axis - 1] / 2, n[axis - 1] - 1}) {
        ImPtr s(ORNU_dataset_slice(view.get(), axis, idx, 0, mode));
        ASSERT_TRUE(s);
        std::vector<float> plane(size_t(s->nvox));
        // The plane is cut from the filled brick with the same axis and index, so both buffers
        // have the same pixel order and can be compared value by value.
        ORNU_br2sl_float(n[0], n[1], n[2], axis, idx, brick, plane.data());
        const float *a = mri_float_ptr(s.get());
        for (int64_t q = 0; q < s->nvox; q++)
          ASSERT_NEAR(a[q], plane[size_t(q)], 1e-5f) << "mode " << mode << " axis " << axis << " index " << idx;
      }
  }
}

// Resampling keeps the world position of planted features: both datasets
// are written as NIfTI and nibabel's affines place each feature.
TEST(Resample, KeepsWorldCoordinatesOfFeatures) {
  const Grid g{{20, 18, 16}, {2, 2, 2.5f}, {-19, -17, -18}, {ORI_R2L_TYPE, ORI_A2P_TYPE, ORI_I2S_TYPE}};
  // The Python script repeats these voxel triples to find the reference centres, so the two lists
  // must be changed together.
  const int feat[3][3] = {{5, 6, 4}, {14, 4, 10}, {9, 13, 7}};
  auto blobs = [&](int i, int j, int k) {
    float v = 0.0f;
    for (const auto &f : feat) {
      const float r2 = float((i - f[0]) * (i - f[0]) + (j - f[1]) * (j - f[1]) + (k - f[2]) * (k - f[2]));
      // Distance is counted in voxels: the peak is 100, two voxels away about 7 is left and three
      // voxels away about 0.25. The script's cut at 1.0 and its 6 mm radius therefore keep nearly
      // the whole blob and leave out its neighbours.
      v += 100.0f * std::exp(-r2 / 1.5f);
    }
    return v;
  };
  DsetPtr in = float_volume(g, blobs);
  ornu_test::TempDir tmp("resample_world");
  ASSERT_TRUE(tmp.ok());
  ASSERT_EQ(THD_write_nifti(in.get(), 0, tmp.file("in.nii").c_str()), 0);
  // A null orient keeps the axes of the input. The cases cover finer grids with flipped or
  // permuted axes and one coarser grid.
  struct Case {
    const char *orient;
    double d[3];
    int mode;
    const char *file;
  } cases[] = {{"LPI", {1.0, 1.25, 1.5}, 1, "lpi.nii"},
               {"ASR", {1.5, 1.5, 1.5}, 2, "asr.nii"},
               {nullptr, {3.0, 3.0, 3.0}, 1, "coarse.nii"}};
  // The input goes first because the script takes argument 1 as the reference. The outputs follow
  // in the order of cases, which lets err[q] be matched with cases[q].
  std::vector<std::string> args = {tmp.file("in.nii")};
  for (const Case &c : cases) {
    DsetPtr out(r_new_resam_dset(in.get(), nullptr, c.d[0], c.d[1], c.d[2], c.orient, c.mode, nullptr, 1, 1));
    ASSERT_TRUE(out) << c.file;
    ASSERT_EQ(THD_write_nifti(out.get(), 0, tmp.file(c.file).c_str()), 0);
    args.push_back(tmp.file(c.file));
  }
  // world centre of mass of each feature's neighbourhood (6 mm)
  const std::string py = R"PY(
import sys, numpy as np, nibabel as nib
def feats(path, centres=None):
    im = nib.load(path); a = np.asarray(im.dataobj, dtype=np.float64).squeeze(); A = im.affine
    idx = np.indices(a.shape).reshape(3, -1)
    w = (A[:3, :3] @ idx + A[:3, 3:4])
    v = a.reshape(-1)
    out = []
    for c in centres:
        sel = (np.linalg.norm(w - c[:, None], axis=0) < 6.0) & (v > 1.0)
        out.append((w[:, sel] * v[sel]).sum(1) / v[sel].sum())
    return out
im = nib.load(sys.argv[1]); A = im.affine
cs = [A[:3, :3] @ np.array(f, float) + A[:3, 3] for f in ((5, 6, 4), (14, 4, 10), (9, 13, 7))]
ref = feats(sys.argv[1], cs)
for p in sys.argv[2:]:
    got = feats(p, ref)
    print(max(np.abs(g - r).max() for g, r in zip(got, ref)))
)PY";
  ornu_test::RunResult r = ornu_test::run_python(py, args);
  ASSERT_TRUE(r.ok()) << r.out;
  const std::vector<double> err = ornu_test::parse_numbers(r.out);
  // One number is expected per output file; the count is asserted first because the loop below
  // indexes cases with it.
  ASSERT_EQ(err.size(), 3u) << r.out;
  // The limit is in mm and applies to the worst coordinate of the worst feature. Even half a voxel
  // of the finest step, 0.5 mm, would exceed it.
  for (size_t q = 0; q < err.size(); q++) EXPECT_LT(err[q], 0.35) << cases[q].file;
}

TEST(Resample, MasterGridIdentityAndSubBrickList) {
  DsetPtr in = float_volume(kRai, smooth);
  DsetPtr same(r_new_resam_dset(in.get(), nullptr, 0, 0, 0, nullptr, 0, nullptr, 1, 0));
  ASSERT_TRUE(same);
  EXPECT_EQ(same->daxes->nxx, 10);
  const float *a = static_cast<const float *>(DSET_ARRAY(in.get(), 0));
  const float *b = static_cast<const float *>(DSET_ARRAY(same.get(), 0));
  // Exact equality is right here: on an unchanged grid, nearest neighbour copies values without
  // arithmetic.
  for (int q = 0; q < 720; q++) ASSERT_EQ(a[q], b[q]);
  EXPECT_STREQ(DSET_PREFIX(same.get()), "junk_resample");

  const Grid mg{{7, 6, 5}, {-3, 3, -3}, {20, -5, 10}, {ORI_L2R_TYPE, ORI_A2P_TYPE, ORI_S2I_TYPE}};
  DsetPtr master = float_volume(mg, [](int, int, int) { return 0.0f; });
  // The view type is set to something the input does not have, so the check below can tell that it
  // came from the master.
  master->view_type = VIEW_TALAIRACH_TYPE;
  // The master grid overrides the orientation string: "AIR" would give other axes, yet the result
  // keeps the master's sizes, signed steps and origin.
  DsetPtr onm(r_new_resam_dset(in.get(), master.get(), 0, 0, 0, "AIR", 1, nullptr, 0, 0));
  ASSERT_TRUE(onm);
  const THD_DATAXES *o = onm->daxes, *m = master->daxes;
  EXPECT_EQ(o->nxx, 7);
  EXPECT_EQ(o->nzz, 5);
  EXPECT_EQ(o->zzorient, ORI_S2I_TYPE);
  EXPECT_FLOAT_EQ(o->xxdel, -3.0f);
  EXPECT_FLOAT_EQ(o->xxorg, m->xxorg);
  EXPECT_FLOAT_EQ(o->zzorg, m->zzorg);
  EXPECT_EQ(onm->view_type, VIEW_TALAIRACH_TYPE);

  // listed sub-bricks need a filled result; then the copy is released
  const int list[2] = {1, 0};
  // The list starts with its count: {1, 0} asks for one sub-brick, number 0.
  EXPECT_EQ(r_new_resam_dset(in.get(), nullptr, 0, 0, 0, "LPI", 0, list, 0, 0), nullptr);
  DsetPtr sub(r_new_resam_dset(in.get(), nullptr, 0, 0, 0, "LPI", 0, list, 1, 0));
  ASSERT_TRUE(sub);
  EXPECT_EQ(sub->warp_parent, nullptr);
  EXPECT_EQ(static_cast<const float *>(DSET_ARRAY(sub.get(), 0))[0],
            a[9 + 10 * 8]);  // left-, posterior-, inferior-most voxel first
}

TEST(Resample, BadRequestsFailWithAMessage) {
  DsetPtr in = float_volume(kRai, smooth);
  // The requests fail for different reasons: a zero size mixed with non-zero ones, a negative
  // size, an axis pair named twice, a letter that is no direction, and modes on either side of 0
  // to 3. All sizes zero is itself valid and means keep the grid.
  struct Case {
    double d[3];
    const char *orient;
    int mode;
  } bad[] = {
      {{2, 2, 0}, nullptr, 0}, {{-1, 1, 1}, nullptr, 0}, {{0, 0, 0}, "APA", 0},     {{0, 0, 0}, "RAX", 0},
      {{0, 0, 0}, nullptr, 4}, {{0, 0, 0}, nullptr, -1}, {{40, 40, 40}, nullptr, 0}};  // a voxel bigger than twice the
                                                                                       // field of view: no voxel left
  for (const Case &c : bad)
    EXPECT_EQ(r_new_resam_dset(in.get(), nullptr, c.d[0], c.d[1], c.d[2], c.orient, c.mode, nullptr, 1, 0), nullptr);
  EXPECT_EQ(r_new_resam_dset(nullptr, nullptr, 0, 0, 0, nullptr, 0, nullptr, 0, 0), nullptr);
  // any other bound type is the field of view
  DsetPtr b7(r_new_resam_dset_bound(in.get(), nullptr, 1, 1, 1, nullptr, 0, nullptr, 0, 0, 7));
  DsetPtr b0(r_new_resam_dset_bound(in.get(), nullptr, 1, 1, 1, nullptr, 0, nullptr, 0, 0, RESAM_BOUND_FOV));
  ASSERT_TRUE(b7 && b0);
  EXPECT_EQ(b7->daxes->nxx, b0->daxes->nxx);
  EXPECT_EQ(b7->daxes->xxorg, b0->daxes->xxorg);
  EXPECT_EQ(r_fill_resampled_data_brick(in.get(), 0), -1);  // already in memory

  // a warp parent whose sub-brick has another datum kind is refused
  DsetPtr view(r_new_resam_dset(in.get(), nullptr, 3, 3, 3, nullptr, 0, nullptr, 0, 0));
  ASSERT_TRUE(view);
  // The parent changes kind after the view was built, so the mismatch can be noticed only when the
  // slice is extracted.
  EDIT_substitute_brick(in.get(), 0, MRI_short, nullptr);
  EXPECT_EQ(ORNU_dataset_slice(view.get(), 3, 0, 0, 0), nullptr);
  // a singular warp is an error, not a crash
  DsetPtr in2 = float_volume(kRai, smooth);
  DsetPtr v2(r_new_resam_dset(in2.get(), nullptr, 3, 3, 3, nullptr, 0, nullptr, 0, 0));
  ASSERT_TRUE(v2);
  // A zero row makes the matrix singular, so no inverse map to the parent exists. No slice has
  // been taken from this view yet, so no cached voxel warp can hide the change.
  for (int c = 0; c < 3; c++) v2->warp->piece[0].fwd_mat.m[1][c] = 0.0f;
  EXPECT_EQ(ORNU_dataset_slice(v2.get(), 3, 0, 0, 0), nullptr);
}

TEST(Resample, VoxelWarpIsCachedUntilMarkedStale) {
  DsetPtr in = float_volume(kRai, [](int i, int, int) { return float(i); });
  DsetPtr view(r_new_resam_dset(in.get(), nullptr, 0, 0, 0, nullptr, 0, nullptr, 0, 0));
  ASSERT_TRUE(view);
  // This first slice fills the cache that the rest of the test relies on.
  ImPtr a(ORNU_dataset_slice(view.get(), 3, 2, 0, 0));
  const float m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, shift[3] = {-4, 0, 0};
  THD_WARP *w = ORNU_affine_warp_from_matvec(m, shift);  // child = parent - 4 mm along x
  *view->warp = *w;
  // The structure was copied into the view's own warp, so the temporary can go.
  free(w);
  ImPtr b(ORNU_dataset_slice(view.get(), 3, 2, 0, 0));
  // The new warp is in place but the slice still shows the old one: replacing view->warp alone
  // does not refresh the voxel warp derived from it.
  EXPECT_EQ(mri_float_ptr(b.get())[3], mri_float_ptr(a.get())[3]);
  // Unsetting the kind marks the cached voxel warp as stale, so the next slice derives it again.
  // Code that edits a view's warp after slicing has to do this.
  view->voxel_warp->warp_kind = WARP_UNSET_TYPE;
  ImPtr c(ORNU_dataset_slice(view.get(), 3, 2, 0, 0));
  EXPECT_EQ(mri_float_ptr(c.get())[3], 5.0f);  // voxel 3 of the child is 2 voxels further on
}

TEST(ResampleGrid, BoundTypesFitTheOldExtent) {
  auto axis = [](int n, float del, float org) {
    THD_DATAXES a{};
    a.kind = DATAXES_TYPE;
    a.nxx = a.nyy = a.nzz = n;
    a.xxdel = a.yydel = a.zzdel = del;
    a.xxorg = a.yyorg = a.zzorg = org;
    a.xxorient = ORI_R2L_TYPE, a.yyorient = ORI_A2P_TYPE, a.zzorient = ORI_I2S_TYPE;
    return a;
  };
  // For 64 voxels of 3 mm the field of view is 192 mm, or 96 voxels of 2 mm, the first centre
  // moving by -1.5 + 1 = -0.5. The slab spans centres only: 189 mm takes 95 voxels spanning 188,
  // and the spare 1 mm is split into a shift of 0.5. With CENT_ORIG old and new centres coincide:
  // 12 voxels of 1 mm become 4 of 3 mm, centred on old voxels 1, 4, 7 and 10.
  struct Case {
    int n;
    float del;
    int bound;
    double d;
    int want_n;
    float want_del, want_shift;
  } cases[] = {{64, 3, RESAM_BOUND_FOV, 2, 96, 2, -0.5f},
               {64, 3, RESAM_BOUND_SLAB, 2, 95, 2, 0.5f},
               {64, -3, RESAM_BOUND_FOV, 2, 96, -2, 0.5f},
               {10, 4, RESAM_BOUND_CENT_ORIG, 1, 39, 1, -2.0f},
               {12, 1, RESAM_BOUND_CENT_ORIG, 3, 4, 3, 1.0f}};
  for (const Case &c : cases) {
    const THD_DATAXES a = axis(c.n, c.del, 10.0f);
    THD_DATAXES b{};
    ASSERT_EQ(r_regrid_axes(&a, &b, c.bound, c.d, c.d, c.d), 0) << c.n << " " << c.bound;
    EXPECT_EQ(b.nxx, c.want_n);
    // The requested size is positive, but the step keeps the sign of the old axis, so -3 becomes
    // -2 and the shift changes sign with it.
    EXPECT_FLOAT_EQ(b.xxdel, c.want_del);
    EXPECT_NEAR(b.xxorg - 10.0f, c.want_shift, 1e-4);
  }
  const THD_DATAXES a = axis(4, 1, 0);
  THD_DATAXES b{};
  EXPECT_EQ(r_regrid_axes(&a, &b, RESAM_BOUND_FOV, 10, 10, 10), -1);  // no voxel left
  EXPECT_EQ(r_regrid_axes(&a, &b, RESAM_BOUND_FOV, 1, 0, 1), -1);
  int nn = 0;
  double off = 0;
  testing::internal::CaptureStderr();
  // Failure is reported as 1 here, whereas r_regrid_axes returns -1.
  EXPECT_EQ(daxis_resam_preserve(10, &nn, &off, 1, 4, 1), 1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "** daxis_resam_preserve: invalid btype 1\n");
  EXPECT_EQ(daxis_resam_preserve(10, &nn, &off, 2, 4, -1), 1);
}

TEST(ResampleNames, ModesBoundsAndOrientations) {
  // Two leading letters decide the mode and the rest is ignored, as "NNx" shows, but case matters:
  // "lin" and "nn" are refused.
  const struct {
    const char *s;
    int mode;
  } modes[] = {{"Linear", 1}, {"NNx", 0}, {"Bl", 3}, {"Cu", 2}, {"lin", -1}, {"nn", -1}};
  for (const auto &m : modes) EXPECT_EQ(r_mode_from_str(m.s), m.mode) << m.s;
  // Unlike the mode names, bound names are also accepted in lower case.
  EXPECT_EQ(r_bound_type_from_str("fov"), 0);
  EXPECT_EQ(r_bound_type_from_str("Cent"), 3);
  EXPECT_EQ(r_bound_type_from_str("slab"), 1);
  testing::internal::CaptureStderr();
  EXPECT_EQ(r_bound_type_from_str("CENTER"), -1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "** illegal bound_type string 'CENTER'\n");
  int c[3];
  EXPECT_EQ(r_orient_str2vec("lpi", c), 0);
  EXPECT_EQ(c[0], ORI_L2R_TYPE);
  EXPECT_EQ(c[1], ORI_P2A_TYPE);
  testing::internal::CaptureStderr();
  EXPECT_EQ(r_orient_str2vec("APA", c), -2);  // one pair named twice
  EXPECT_EQ(c[0], ORI_A2P_TYPE);              // every code is stored, also after a bad one
  EXPECT_EQ(c[1], ORI_P2A_TYPE);
  EXPECT_EQ(c[2], ORI_A2P_TYPE);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "r_new_resam_dset: r_orient_str2vec - bad ostr <APA>\n");
  testing::internal::CaptureStderr();
  // A null string gives -1, distinct from the -2 of a string that was read but is not a valid
  // orientation.
  EXPECT_EQ(r_orient_str2vec(nullptr, c), -1);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("r_orient_str2vec - invalid parameter pair"),
            std::string::npos);
  EXPECT_TRUE(r_orient_str_valid("SAR"));
  EXPECT_FALSE(r_orient_str_valid("SA"));
}

TEST(Resample, TwelvePieceWarpLeavesUncoveredPixelsZero) {
  // Values start at 1, so a zero pixel can only mean that no piece covered it.
  DsetPtr in = float_volume(kRai, [](int i, int, int) { return float(1 + i); });
  DsetPtr view(r_new_resam_dset(in.get(), nullptr, 0, 0, 0, nullptr, 0, nullptr, 0, 0));
  ASSERT_TRUE(view);
  THD_WARP t{};
  THD_fill_identity_warp(&t);
  t.warp_kind = WARP_TALAIRACH_12_TYPE;
  for (int k = 1; k < 12; k++) t.piece[k] = t.piece[0];
  for (int k = 0; k < 12; k++) t.piece[k].hi_ijk[0] = 0.0f;  // every piece stops at x = 0 mm
  *view->warp = t;
  view->voxel_warp->warp_kind = WARP_UNSET_TYPE;
  for (int mode : {0, 1}) {
    ImPtr s(ORNU_dataset_slice(view.get(), 3, 2, 0, mode));
    ASSERT_TRUE(s);
    // Voxel x lies at -9 + 2x mm: voxel 4 at -1 mm is inside the pieces and voxel 5 at +1 mm is
    // beyond their end, so pixels 0 to 4 give 1 to 5 and the rest stay 0.
    for (int x = 0; x < 10; x++) EXPECT_EQ(mri_float_ptr(s.get())[x + 10 * 3], x <= 4 ? float(1 + x) : 0.0f) << x;
  }
}

TEST(Resample, FullTraceRecordsTheSliceGeometryAndParent) {
  DsetPtr in = float_volume(kRai, [](int i, int, int) { return float(i); });
  DsetPtr view(r_new_resam_dset(in.get(), nullptr, 0, 0, 0, nullptr, 0, nullptr, 0, 0));
  ASSERT_TRUE(view);
  FILE *out = std::tmpfile();
  ASSERT_NE(out, nullptr);
  // The trace stream and level are globals shared with other tests. They are restored before the
  // next assertion, since a failing ASSERT returns at once and would leave them changed.
  FILE *old_fp = DBG_fp;
  const int old_trace = DBG_trace;
  DBG_fp = out;
  DBG_trace = 2;
  ImPtr a(ORNU_dataset_slice(view.get(), 3, 2, 0, 1));
  DBG_trace = old_trace;
  DBG_fp = old_fp;
  ASSERT_TRUE(a);
  std::string text;
  // The stream was last written to, so it must be repositioned before it may be read.
  std::rewind(out);
  for (int c; (c = std::fgetc(out)) != EOF;) text += char(c);
  std::fclose(out);
  for (const char *line : {"Input dataset = ", "nxx=10 nyy=9 nzz=8", "fixed_axis=3 fixed_index=2 ival=0 resam=1",
                           "newim nx=10 ny=9 dx=2.000000 dy=2.000000", "setting parent_dset to stored warp_parent=",
                           "parent_dset=", "doing warp-on-demand data extraction"})
    EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
}

TEST(DatasetSlice, StandInImageAndItsBypass) {
  DsetPtr ds = float_volume(kRai, [](int i, int, int) { return float(i); });
  MRI_IMAGE *stand_in = mri_new_3D(10, 9, 8, MRI_float);
  for (int64_t q = 0; q < stand_in->nvox; q++) mri_float_ptr(stand_in)[q] = -1.0f;
  ds->dblk->vedim = stand_in;
  ds->dblk->vedim_index = 0;
  ImPtr a(ORNU_dataset_slice(ds.get(), 3, 2, 0, 0));
  ORNU_set_vedim_bypass(1);
  ImPtr b(ORNU_dataset_slice(ds.get(), 3, 2, 0, 0));
  // The bypass is a global switch and would otherwise stay on for later slices.
  ORNU_set_vedim_bypass(0);
  ds->dblk->vedim = nullptr;
  mri_free(stand_in);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(mri_float_ptr(a.get())[3], -1.0f);  // the stand-in is shown
  EXPECT_EQ(mri_float_ptr(b.get())[3], 3.0f);   // bypassed: the sub-brick itself
}
