// Domain objects, the centre/range/information dispatch over object kinds,
// and the standard geometry of axes.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "runtime/ni_uniq.h"
#include "surface/datasets/object_kind_queries.h"
#include "surface/objects/axis_objects.h"
#include "surface/objects/cifti_domain_objects.h"
#include "surface/objects/object_centre_range.h"
#include "surface/objects/object_kind_installers.h"
#include "surface/objects/plane_objects.h"
#include "surface/objects/segment_objects.h"
#include "surface/objects/sphere_point_objects.h"
#include "surface/objects/standard_axes.h"
#include "surface/objects/surface_object.h"
#include "surface/objects/volume_objects.h"
#include "surface/tests/upcall_scope.h"

namespace {

// find_registered receives nothing but an identifier, so the table it searches sits at namespace
// scope. SetUp fills it for each test and TearDown empties it.
std::map<std::string, void *> registered;
// An unknown identifier gives null and leaves the table as it was, where operator[] would add an
// entry. The "GONE" sub-domain depends on this.
void *find_registered(const char *id) {
  auto it = registered.find(id);
  return it == registered.end() ? nullptr : it->second;
}

// Builds a surface with just the fields the range and centre queries need. Both vectors must hold
// three values. The centre is the middle of the box: for S_RIGHT, (10 + 70) / 2 = 40, (-90 + 50) /
// 2 = -20 and (-30 + 70) / 2 = 20.
PLIV_SurfaceObject *box_surface(const char *id, std::vector<float> mn, std::vector<float> mx) {
  PLIV_SurfaceObject *SO = PLIV_Alloc_SurfObject_Struct(1);
  SO->do_type = 1;
  // The identifier set by the allocation is released before a heap copy of the test's own takes
  // its place; otherwise the first string would leak.
  free(SO->idcode_str);
  SO->idcode_str = strdup(id);
  for (int k = 0; k < 3; ++k) {
    SO->MinDims[k] = mn[k];
    SO->MaxDims[k] = mx[k];
    SO->Center[k] = (mn[k] + mx[k]) / 2;
  }
  return SO;
}

// Copies the values out, so a result can be compared whole and does not change when its ring
// buffer is reused. The buffer must hold at least n floats.
std::vector<float> v(const float *p, int n) { return std::vector<float>(p, p + n); }

// googletest constructs a new fixture for each test, so both surfaces start fresh and a test may
// change them without affecting the next.
struct Objects : testing::Test {
  PLIV_UpcallScope upcalls;
  PLIV_SurfaceObject *left = box_surface("S_LEFT", {-70, -100, -40}, {-10, 60, 80});
  PLIV_SurfaceObject *right = box_surface("S_RIGHT", {10, -90, -30}, {70, 50, 70});
  // The bare int works as an object because the dispatch reads the kind from the start of the
  // record. Nothing lies behind it, so it may only go to code that stops at the header.
  int sphere_kind = 12;  // a sub-domain kind domains do not support: a record whose header says 12
  int markup_kind = 19;  // a kind without centre or range: a record whose header says 19
  void SetUp() override {
    PLIV_install_object_kind_queries();
    // "ODD" leads to the bare kind 12 header, while "GONE" is left out on purpose so that its
    // lookup fails.
    registered = {{"S_LEFT", left}, {"S_RIGHT", right}, {"ODD", &sphere_kind}};
    upcalls.edit([&](PLIV_ObjectUpcalls &u) { u.cifti.find_object = find_registered; });
  }
  void TearDown() override {
    // The table is emptied before the surfaces are released, so it does not keep pointers to freed
    // objects.
    registered.clear();
    PLIV_Free_Surface_Object(left);
    PLIV_Free_Surface_Object(right);
    // The environment belongs to the process, so a value set by StandardAxes would otherwise reach
    // later tests.
    unsetenv("PLIV_UseCrossTicks");
  }
};

TEST_F(Objects, DomainObjectExtentAndRelease) {
  PLIV_CIFTI_DO *CO = PLIV_CreateCIFTIObject(nullptr);
  ASSERT_NE(CO, nullptr);
  EXPECT_EQ(CO->do_type, 29);
  EXPECT_STREQ(CO->Label, "NoLabel");
  // Without a name the label becomes "NoLabel", and the identifier is the hash of that label.
  // UNIQ_hashcode returns a string the caller frees.
  char *h = UNIQ_hashcode("NoLabel");
  EXPECT_STREQ(CO->idcode_str, h);
  free(h);
  // A domain without sub-domains answers with the default box of -20 to 20 on each axis.
  EXPECT_EQ(v(PLIV_CIFTI_DO_XYZ_Range(CO, nullptr), 6), (std::vector<float>{-20, 20, -20, 20, -20, 20}));
  ASSERT_TRUE(PLIV_CIFTI_DO_AddSubdom(CO, "S_LEFT"));
  // The first sub-domain replaces the default box instead of being merged with it: a merge would
  // give an upper x of 20, not -10.
  EXPECT_EQ(v(PLIV_CIFTI_DO_XYZ_Range(CO, nullptr), 6), (std::vector<float>{-70, -10, -100, 60, -40, 80}));
  ASSERT_TRUE(PLIV_CIFTI_DO_AddSubdom(CO, "S_RIGHT"));
  ASSERT_TRUE(PLIV_CIFTI_DO_AddSubdom(CO, "GONE"));  // no longer registered: skipped
  // The range is the union of both surfaces: x runs from -70 (left) to 70 (right), while y and z
  // keep the wider limits of the left one, -100 to 60 and -40 to 80.
  EXPECT_EQ(v(PLIV_CIFTI_DO_XYZ_Range(CO, nullptr), 6), (std::vector<float>{-70, 70, -100, 60, -40, 80}));
  // Adding a sub-domain of an unsupported kind succeeds. The complaint comes when the range is
  // computed, and that sub-domain then adds nothing to it.
  ASSERT_TRUE(PLIV_CIFTI_DO_AddSubdom(CO, "ODD"));
  testing::internal::CaptureStderr();
  float r[6];
  PLIV_CIFTI_DO_XYZ_Range(CO, r);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Not ready for 12 in CIFTI"), std::string::npos);
  EXPECT_EQ(v(r, 6), (std::vector<float>{-70, 70, -100, 60, -40, 80}));
  PLIV_FreeCIFTIObject(CO);
  // Releasing the domain leaves its sub-domains alive. They belong to the fixture, and TearDown
  // would free them a second time if the domain had done so.
  EXPECT_EQ(left->MinDims[0], -70.0f);  // sub-domains untouched
}

TEST_F(Objects, CentresAndRangesByKind) {
  EXPECT_EQ(v(PLIV_ADO_Range(left, nullptr), 6), (std::vector<float>{-70, -10, -100, 60, -40, 80}));
  EXPECT_EQ(v(PLIV_ADO_Center(right, nullptr), 3), (std::vector<float>{40, -20, 20}));
  EXPECT_EQ(v(PLIV_ADO_Center(nullptr, nullptr), 3), (std::vector<float>{0, 0, 0}));
  // The empty range has its minima above its maxima, so the first real box merged into it by
  // minimum and maximum replaces all six values.
  EXPECT_EQ(v(PLIV_ADO_Range(nullptr, nullptr), 6), (std::vector<float>{1e24f, -1e24f, 1e24f, -1e24f, 1e24f, -1e24f}));
  testing::internal::CaptureStderr();
  EXPECT_EQ(v(PLIV_ADO_Range(&markup_kind, nullptr), 6),
            (std::vector<float>{1e24f, -1e24f, 1e24f, -1e24f, 1e24f, -1e24f}));
  EXPECT_EQ(v(PLIV_ADO_Center(&markup_kind, nullptr), 3), (std::vector<float>{0, 0, 0}));
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Not ready to return center for type NIDO"), std::string::npos);
  EXPECT_NE(err.find("range for type NIDO"), std::string::npos);

  // Domain centre: the mean over the sub-domains that give one.
  PLIV_CIFTI_DO *CO = PLIV_CreateCIFTIObject("dom");
  EXPECT_EQ(v(PLIV_ADO_Center(CO, nullptr), 3), (std::vector<float>{0, 0, 0}));  // no sub-domains
  PLIV_CIFTI_DO_AddSubdom(CO, "S_LEFT");
  PLIV_CIFTI_DO_AddSubdom(CO, "S_RIGHT");
  PLIV_CIFTI_DO_AddSubdom(CO, "ODD");
  testing::internal::CaptureStderr();
  float *c = PLIV_ADO_Center(CO, nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("No support for subtype 12"), std::string::npos);
  // The x centres -40 and 40 cancel out. The y value shows that ODD is left out of the divisor as
  // well: -40 / 2 is -20, whereas dividing by three would give about -13.3.
  EXPECT_FLOAT_EQ(c[0], 0.0f);
  EXPECT_FLOAT_EQ(c[1], (-20.0f + -20.0f) / 2);
  EXPECT_FLOAT_EQ(c[2], (20.0f + 20.0f) / 2);
  testing::internal::CaptureStderr();
  EXPECT_EQ(v(PLIV_ADO_Range(CO, nullptr), 6), (std::vector<float>{-70, 70, -100, 60, -40, 80}));
  // This call ends the capture and drops the message about kind 12. googletest allows one stderr
  // capture at a time, so the next one could not start without it.
  testing::internal::GetCapturedStderr();
  PLIV_FreeCIFTIObject(CO);

  // The ring of ten result buffers.
  float *first = PLIV_ADO_Center(left, nullptr);
  std::vector<float *> later;
  for (int i = 0; i < 9; ++i) later.push_back(PLIV_ADO_Center(right, nullptr));
  // Nine further calls have used the other nine buffers, so the first result still holds the
  // centre of the left surface.
  EXPECT_EQ(v(first, 3), (std::vector<float>{-40, -20, 20}));
  EXPECT_EQ(PLIV_ADO_Center(right, nullptr), first);  // the eleventh overwrites the first
  for (float *p : later) EXPECT_NE(p, first);
}

// Kinds without a centre or range rule (spheres, node spheres, points,
// segments, directions, planes, axes): an error naming the kind, the
// centre (0, 0, 0) and the empty range.  A sphere object (kind 12) is the
// Part's case: minima 1.0e24 and maxima -1.0e24.
TEST_F(Objects, PointObjectsHaveNoCentreOrRange) {
  PLIV_SphereDO *balls = PLIV_Alloc_SphereDO(2, "balls", nullptr, SP_type);
  const float c[6] = {-3, 5, 1, 7, -5, 9};
  // Two centres of three floats each. The object has real positions, yet the queries below still
  // answer with the origin and the empty range.
  std::memcpy(balls->cxyz, c, sizeof c);
  PLIV_SphereDO *nb = PLIV_Alloc_SphereDO(1, "nb", "S_LEFT", NBSP_type);
  PLIV_SphereDO *points = PLIV_Alloc_SphereDO(1, "pts", nullptr, PNT_type);
  PLIV_SegmentDO *seg = PLIV_Alloc_SegmentDO(1, "segs", 0, nullptr, 0, LS_type, NOT_SET_type, nullptr);
  PLIV_SegmentDO *dir = PLIV_Alloc_SegmentDO(1, "dirs", 0, nullptr, 0, DIR_type, NOT_SET_type, nullptr);
  PLIV_PlaneDO *planes = PLIV_Alloc_PlaneDO(1, "pl", PL_type);
  PLIV_Axis *ax = PLIV_Alloc_Axis("axis", AO_type);
  ASSERT_EQ(balls->do_type, 12);
  // The dispatch takes untyped pointers, so each kind is read here through its own type and stored
  // beside the object.
  const std::pair<const void *, int> objects[] = {
      {balls, balls->do_type}, {nb, nb->do_type},         {points, points->do_type}, {seg, seg->do_type},
      {dir, dir->do_type},     {planes, planes->do_type}, {ax, ax->do_type}};
  for (const auto &[o, kind] : objects) {
    const std::string name = PLIV_ObjectTypeCode2ObjectTypeName(kind);
    // One capture spans both queries, so err must contain the centre message as well as the range
    // message.
    testing::internal::CaptureStderr();
    const std::vector<float> cen = v(PLIV_ADO_Center(o, nullptr), 3);
    const std::vector<float> range = v(PLIV_ADO_Range(o, nullptr), 6);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(cen, (std::vector<float>{0, 0, 0})) << name;
    EXPECT_EQ(range, (std::vector<float>{1e24f, -1e24f, 1e24f, -1e24f, 1e24f, -1e24f})) << name;
    EXPECT_NE(err.find("Not ready to return center for type " + name), std::string::npos) << err;
    EXPECT_NE(err.find("Not ready to return range for type " + name), std::string::npos) << err;
  }
  PLIV_free_SphereDO(balls);
  PLIV_free_SphereDO(nb);
  PLIV_free_SphereDO(points);
  PLIV_free_SegmentDO(seg);
  PLIV_free_SegmentDO(dir);
  PLIV_free_PlaneDO(planes);
  PLIV_Free_Axis(ax);
}

// A kind's record installed with null members holds the defaults, which
// the dispatchers answer as for a kind without such routines.
TEST_F(Objects, AKindsRecordInstalledWithNullMembersHoldsTheDefaults) {
  PLIV_KindQueriesScope keep;
  PLIV_KindQueryTable all = PLIV_kind_query_table();
  // The empty braces make each member of the record null. The defaults are filled in by the
  // installation, not here.
  all.kind[AO_type] = PLIV_ADO_KindQueries{};
  PLIV_install_kind_query_table(all);
  const PLIV_ADO_KindQueries &d = PLIV_default_kind_queries();
  // -1 and N_DO_TYPES lie just below and just above the valid codes, so the lookup has to check
  // its bounds before it indexes the table.
  const int kinds[] = {AO_type, -1, N_DO_TYPES};  // the last two outside the codes
  for (int kind : kinds) {
    const PLIV_ADO_KindQueries &q = PLIV_kind_queries(kind);
    EXPECT_EQ(q.center, d.center) << kind;
    EXPECT_EQ(q.range, d.range) << kind;
    EXPECT_EQ(q.info, d.info) << kind;
    EXPECT_EQ(q.view_centre, d.view_centre) << kind;
  }
  int axis_kind = AO_type;
  float c[3] = {5, 5, 5};
  int wv = 1, wr = 1;
  // The default view centre rule reports a skip and leaves the caller's centre alone. Starting
  // from 5, 5, 5 makes a stray write visible, which zeros might hide.
  EXPECT_EQ(d.view_centre(&axis_kind, "PLIV_UpdateViewPoint", c, &wv, &wr), PLIV_CENTRE_SKIP);
  EXPECT_EQ(v(c, 3), (std::vector<float>{5, 5, 5}));
  testing::internal::CaptureStderr();
  EXPECT_EQ(v(PLIV_ADO_Center(&axis_kind, nullptr), 3), (std::vector<float>{0, 0, 0}));
  EXPECT_EQ(v(PLIV_ADO_Range(&axis_kind, nullptr), 6),
            (std::vector<float>{1e24f, -1e24f, 1e24f, -1e24f, 1e24f, -1e24f}));
  const std::string err = testing::internal::GetCapturedStderr();
  const std::string name = PLIV_ObjectTypeCode2ObjectTypeName(AO_type);
  EXPECT_NE(err.find("Not ready to return center for type " + name), std::string::npos) << err;
  EXPECT_NE(err.find("Not ready to return range for type " + name), std::string::npos) << err;
  char *t = PLIV_ADO_Info(&axis_kind, nullptr, 0);
  // Without an information routine the caller still gets a heap string to free, not null. It names
  // the kind and ends with a newline.
  EXPECT_EQ(std::string(t), "Not ready to give info for " + name + "\n");
  free(t);
}

TEST_F(Objects, InformationTexts) {
  char *t = PLIV_ADO_Info(nullptr, nullptr, 0);
  EXPECT_STREQ(t, "NULL input to PLIV_ADO_Info\n");
  free(t);
  int nido_kind = 19;
  t = PLIV_ADO_Info(&nido_kind, nullptr, 0);
  EXPECT_STREQ(t, "Not ready to give info for NIDO\n");
  free(t);
  PLIV_CIFTI_DO *CO = PLIV_CreateCIFTIObject("dom");
  testing::internal::CaptureStderr();
  t = PLIV_ADO_Info(CO, nullptr, 0);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Have not written PLIV_CIFTI_Info yet"), std::string::npos);
  // The same sentence goes to stderr and into the returned text, here without a closing newline.
  EXPECT_STREQ(t, "Have not written PLIV_CIFTI_Info yet");
  free(t);
  PLIV_FreeCIFTIObject(CO);
  t = PLIV_ADO_Info(left, nullptr, 0);
  // The check must stop the test on null, because building a std::string from a null pointer is
  // undefined.
  ASSERT_NE(t, nullptr);
  EXPECT_NE(std::string(t).find("S_LEFT"), std::string::npos);
  free(t);
}

TEST_F(Objects, StandardAxes) {
  PLIV_Axis *ax = PLIV_Alloc_Axis("World", 2);
  // The unsupported kind stands between the two surfaces, so the result shows that skipping it
  // does not end the loop before the right one.
  const void *objs[3] = {left, &sphere_kind, right};
  const float rc[3] = {1, 2, 3};
  setenv("PLIV_UseCrossTicks", "YES", 1);
  PLIV_WorldAxisStandard(ax, 2.0f, rc, objs, 3);
  EXPECT_EQ(ax->CrossTicks, 1);
  // The size argument 2.0 becomes the major tick size and half of it the minor one. The spacings 5
  // and 1 set the distance between ticks.
  EXPECT_EQ(ax->MajorSpacing, 5.0);
  EXPECT_EQ(ax->MajorSize, 2.0);
  EXPECT_EQ(ax->MinorSpacing, 1.0);
  EXPECT_EQ(ax->MinorSize, 1.0);
  EXPECT_EQ(ax->Stipple, 0);
  EXPECT_EQ(v(ax->Center, 3), (std::vector<float>{1, 2, 3}));
  EXPECT_EQ(v(&ax->BR[0][0], 6), (std::vector<float>{-70, 70, -100, 60, -40, 80}));
  // "YES" turned cross ticks on above, while "y" and "no" both turn them off. The axis still holds
  // 1 on the first pass, so the function has to write the 0 itself.
  for (const char *val : {"y", "no"}) {
    setenv("PLIV_UseCrossTicks", val, 1);
    PLIV_WorldAxisStandard(ax, 1.0f, rc, objs, 3);
    EXPECT_EQ(ax->CrossTicks, 0) << val;
  }
  unsetenv("PLIV_UseCrossTicks");
  testing::internal::CaptureStderr();
  PLIV_WorldAxisStandard(ax, 1.0f, rc, nullptr, 0);
  // With no objects at all the default box is taken silently. The warning further down appears
  // when objects were given but none was usable.
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(v(&ax->BR[0][0], 6), (std::vector<float>{-20, 20, -20, 20, -20, 20}));
  const void *odd_only[1] = {&sphere_kind};
  // The previous call already left the default box in place. Changing one value proves that the
  // next call writes it again.
  ax->BR[0][0] = 5;
  testing::internal::CaptureStderr();
  PLIV_WorldAxisStandard(ax, 1.0f, rc, odd_only, 1);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Nothing good for initialization, using default"),
            std::string::npos);
  EXPECT_EQ(v(&ax->BR[0][0], 6), (std::vector<float>{-20, 20, -20, 20, -20, 20}));
  testing::internal::CaptureStderr();
  PLIV_WorldAxisStandard(nullptr, 1.0f, rc, objs, 3);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("NULL Ax!"), std::string::npos);

  PLIV_MeshAxisStandard(ax, right);
  EXPECT_EQ(v(&ax->BR[0][0], 6), (std::vector<float>{10, 70, -90, 50, -30, 70}));
  EXPECT_EQ(v(ax->Center, 3), (std::vector<float>{40, -20, 20}));
  // The half length is a fixed 100 on each axis and does not follow the extent of the surface,
  // whose x range is only 60 wide.
  EXPECT_EQ(v(ax->HalfLength, 3), (std::vector<float>{100, 100, 100}));
  EXPECT_EQ(ax->MajorSpacing, 10.0);
  EXPECT_EQ(ax->MinorSize, 2.0);
  // A member-by-member copy for the comparison below. It shares any pointers with ax, so only ax
  // is released.
  PLIV_Axis before = *ax;
  int link_kind = 24;
  testing::internal::CaptureStderr();
  // Both kinds are refused with a message of their own, and neither call may change the axis.
  PLIV_MeshAxisStandard(ax, &link_kind);
  PLIV_MeshAxisStandard(ax, &sphere_kind);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Nothing done for GRAPH_LINK_type"), std::string::npos);
  EXPECT_NE(err.find("Not ready for type Sphere"), std::string::npos);
  EXPECT_EQ(memcmp(&before, ax, sizeof before), 0);

  PLIV_EyeAxisStandard(ax, rc);
  EXPECT_EQ(ax->Stipple, 1);
  EXPECT_EQ(v(ax->HalfLength, 3), (std::vector<float>{1000, 1000, 1000}));
  EXPECT_EQ(v(ax->Center, 3), (std::vector<float>{1, 2, 3}));
  PLIV_Free_Axis(ax);
}

}  // namespace
