// Searchlight neighbourhoods built from their text: each form gives the
// list of the matching shape builder; refusals give null and the reason.
#include "analysis/searchlight_build.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "analysis/analysis.h"
#include "dataset/dataset.h"

namespace {

// Text descriptions of a searchlight are parsed into voxel neighbourhoods and compared, point by
// point, with those of the shape builders called directly. Refused texts must give null and a
// reason, and a parsed sphere is finally carried through to a searchlight domain on a small mask.
// Clusters are held in a unique_ptr with this deleter, so they are released through
// KDX_free_cluster even when an assertion leaves a test early.
struct ClFree {
  void operator()(KDX_CLUSTER *c) const { KDX_free_cluster(c); }
};
using ClPtr = std::unique_ptr<KDX_CLUSTER, ClFree>;

void expect_same(const KDX_CLUSTER *a, const KDX_CLUSTER *b) {
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  ASSERT_EQ(a->num_points, b->num_points);
  // Points are compared by position, so the order of the list must agree too, not just the set of
  // offsets.
  for (int p = 0; p < a->num_points; p++) {
    EXPECT_EQ(a->i[p], b->i[p]);
    EXPECT_EQ(a->j[p], b->j[p]);
    EXPECT_EQ(a->k[p], b->k[p]);
    EXPECT_EQ(a->mag[p], b->mag[p]);
  }
}

TEST(SearchlightBuild, FormsGiveTheirShapes) {
  const float dx = 1.5f, dy = 2.0f, dz = 2.5f;
  const struct {
    const char *text;
    std::function<KDX_CLUSTER *()> want;
  } cases[] = {
      {"6", [&] { return KDX_sorted_ball_mask(dx, dy, dz, 6); }},
      {"sphere( 6)", [&] { return KDX_sorted_ball_mask(dx, dy, dz, 6); }},
      {"RECT(3,4,5.5)", [&] { return KDX_box_mask(dx, dy, dz, 3, 4, 5.5f); }},
      {"rhdd(5)", [&] { return KDX_rhombic_dodecahedron_mask(dx, dy, dz, 5); }},
      {"TOHD(5)", [&] { return KDX_truncated_octahedron_mask(dx, dy, dz, 5); }},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.text);
    // The buffer starts with junk so that the empty-string check proves a successful parse clears
    // it.
    char msg[64] = "junk";
    ClPtr got(THD_searchlight_parse(c.text, msg, sizeof msg, dx, dy, dz));
    ClPtr want(c.want());
    expect_same(got.get(), want.get());
    EXPECT_STREQ(msg, "");
    // The centre voxel has to come first in each list, whatever the shape.
    EXPECT_EQ(got->i[0], 0);
    EXPECT_EQ(got->j[0], 0);
    EXPECT_EQ(got->k[0], 0);
  }
  // Box of half-widths 3, 4, 5.5 mm: 2*2+1, 2*2+1, 2*2+1 voxels per axis.
  ClPtr box(THD_searchlight_parse("rect(3,4,5.5)", nullptr, 0, dx, dy, dz));
  // The half-widths in voxels are 3/1.5 = 2, 4/2 = 2 and 5.5/2.5 = 2.2, cut to 2, so the box holds
  // 5 x 5 x 5 = 125 points.
  EXPECT_EQ(box->num_points, 125);
}

TEST(SearchlightBuild, RefusalsGiveNullAndReason) {
  const struct {
    const char *text;
    const char *msg;
  } cases[] = {
      {"3mm", "-searchlight radius must be one finite number > 0"},
      {"SPHERE(0)", "malformed SPHERE(r): r must be finite and > 0"},
      {"RECT(1,2)", "malformed RECT(a,b,c): dimensions must be finite and > 0"},
      {"", "empty searchlight neighborhood"},
  };
  for (const auto &c : cases) {
    char msg[128] = "junk";
    EXPECT_EQ(THD_searchlight_parse(c.text, msg, sizeof msg, 1, 1, 1), nullptr) << c.text;
    EXPECT_STREQ(msg, c.msg) << c.text;
  }
  char small[8] = "junk";
  EXPECT_EQ(THD_searchlight_parse(nullptr, small, sizeof small, 1, 1, 1), nullptr);
  // Eight bytes hold seven characters and the terminator, so the reason is cut short but still
  // ends properly.
  EXPECT_STREQ(small, "empty s");
  EXPECT_EQ(THD_searchlight_parse("+3", nullptr, 0, 1, 1, 1), nullptr);
}

TEST(SearchlightBuild, DomainFromParsedNeighbourhood) {
  // A 3x3x1 mask, all in: the corner searchlight of a radius-1 sphere keeps
  // the centre and its two in-grid face neighbours.
  THD_3DIM_DATASET *ds = EDIT_empty_copy(nullptr);
  THD_ivec3 n{{3, 3, 1}};
  ASSERT_EQ(EDIT_dset_items(ds, EKV_nxyz, n, EKV_nvals, 1, EKV_datum_all, MRI_float, EKV_none), 0);
  EDIT_substitute_brick(ds, 0, MRI_float, nullptr);
  float *v = static_cast<float *>(DSET_ARRAY(ds, 0));
  // Nonzero everywhere, so all nine voxels are in the mask and each becomes the centre of a
  // searchlight.
  for (int p = 0; p < 9; p++) v[p] = 1.0f;
  ClPtr nb(THD_searchlight_parse("1", nullptr, 0, 1, 1, 1));
  THD_roi_domain *dom = THD_roi_domain_searchlight(ds, nb.get());
  ASSERT_NE(dom, nullptr);
  EXPECT_EQ(dom->nroi, 9);
  EXPECT_EQ(dom->vlist[0].nvox, 3);
  EXPECT_EQ(dom->vlist[0].ijk[0], 0);
  // Voxel 4 is the middle of the 3 x 3 slice: itself and four in-plane neighbours, with none above
  // or below in a single slice.
  EXPECT_EQ(dom->vlist[4].nvox, 5);
  THD_roi_domain_free(dom);
  THD_free_dataset(ds);
}

}  // namespace
