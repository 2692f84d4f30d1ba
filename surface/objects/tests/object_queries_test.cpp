// Domain objects, the centre/range/information dispatch over object kinds,
// and the standard geometry of axes.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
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

std::map<std::string, void *> registered;
void *find_registered(const char *id) {
  auto it = registered.find(id);
  return it == registered.end() ? nullptr : it->second;
}

PLIV_SurfaceObject *box_surface(const char *id, std::vector<float> mn, std::vector<float> mx) {
  PLIV_SurfaceObject *SO = PLIV_Alloc_SurfObject_Struct(1);
  SO->do_type = 1;
  free(SO->idcode_str);
  SO->idcode_str = strdup(id);
  for (int k = 0; k < 3; ++k) {
    SO->MinDims[k] = mn[k];
    SO->MaxDims[k] = mx[k];
    SO->Center[k] = (mn[k] + mx[k]) / 2;
  }
  return SO;
}

std::vector<float> v(const float *p, int n) { return std::vector<float>(p, p + n); }

struct Objects : testing::Test {
  PLIV_UpcallScope upcalls;
  PLIV_SurfaceObject *left = box_surface("S_LEFT", {-70, -100, -40}, {-10, 60, 80});
  PLIV_SurfaceObject *right = box_surface("S_RIGHT", {10, -90, -30}, {70, 50, 70});
  int sphere_kind = 12;  // a sub-domain kind domains do not support: a record whose header says 12
  int markup_kind = 19;  // a kind without centre or range: a record whose header says 19
  void SetUp() override {
    PLIV_install_object_kind_queries();
    registered = {{"S_LEFT", left}, {"S_RIGHT", right}, {"ODD", &sphere_kind}};
    upcalls.edit([&](PLIV_ObjectUpcalls &u) { u.cifti.find_object = find_registered; });
  }
  void TearDown() override {
    registered.clear();
    PLIV_Free_Surface_Object(left);
    PLIV_Free_Surface_Object(right);
    unsetenv("PLIV_UseCrossTicks");
  }
};

TEST_F(Objects, DomainObjectExtentAndRelease) {
  PLIV_CIFTI_DO *CO = PLIV_CreateCIFTIObject(nullptr);
  ASSERT_NE(CO, nullptr);
  EXPECT_EQ(CO->do_type, 29);
  EXPECT_STREQ(CO->Label, "NoLabel");
  char *h = UNIQ_hashcode("NoLabel");
  EXPECT_STREQ(CO->idcode_str, h);
  free(h);
  EXPECT_EQ(v(PLIV_CIFTI_DO_XYZ_Range(CO, nullptr), 6), (std::vector<float>{-20, 20, -20, 20, -20, 20}));
  ASSERT_TRUE(PLIV_CIFTI_DO_AddSubdom(CO, "S_LEFT"));
  EXPECT_EQ(v(PLIV_CIFTI_DO_XYZ_Range(CO, nullptr), 6), (std::vector<float>{-70, -10, -100, 60, -40, 80}));
  ASSERT_TRUE(PLIV_CIFTI_DO_AddSubdom(CO, "S_RIGHT"));
  ASSERT_TRUE(PLIV_CIFTI_DO_AddSubdom(CO, "GONE"));  // no longer registered: skipped
  EXPECT_EQ(v(PLIV_CIFTI_DO_XYZ_Range(CO, nullptr), 6), (std::vector<float>{-70, 70, -100, 60, -40, 80}));
  ASSERT_TRUE(PLIV_CIFTI_DO_AddSubdom(CO, "ODD"));
  testing::internal::CaptureStderr();
  float r[6];
  PLIV_CIFTI_DO_XYZ_Range(CO, r);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Not ready for 12 in CIFTI"), std::string::npos);
  EXPECT_EQ(v(r, 6), (std::vector<float>{-70, 70, -100, 60, -40, 80}));
  PLIV_FreeCIFTIObject(CO);
  EXPECT_EQ(left->MinDims[0], -70.0f);  // sub-domains untouched
}

TEST_F(Objects, CentresAndRangesByKind) {
  EXPECT_EQ(v(PLIV_ADO_Range(left, nullptr), 6), (std::vector<float>{-70, -10, -100, 60, -40, 80}));
  EXPECT_EQ(v(PLIV_ADO_Center(right, nullptr), 3), (std::vector<float>{40, -20, 20}));
  EXPECT_EQ(v(PLIV_ADO_Center(nullptr, nullptr), 3), (std::vector<float>{0, 0, 0}));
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
  EXPECT_FLOAT_EQ(c[0], 0.0f);
  EXPECT_FLOAT_EQ(c[1], (-20.0f + -20.0f) / 2);
  EXPECT_FLOAT_EQ(c[2], (20.0f + 20.0f) / 2);
  testing::internal::CaptureStderr();
  EXPECT_EQ(v(PLIV_ADO_Range(CO, nullptr), 6), (std::vector<float>{-70, 70, -100, 60, -40, 80}));
  testing::internal::GetCapturedStderr();
  PLIV_FreeCIFTIObject(CO);

  // The ring of ten result buffers.
  float *first = PLIV_ADO_Center(left, nullptr);
  std::vector<float *> later;
  for (int i = 0; i < 9; ++i) later.push_back(PLIV_ADO_Center(right, nullptr));
  EXPECT_EQ(v(first, 3), (std::vector<float>{-40, -20, 20}));
  EXPECT_EQ(PLIV_ADO_Center(right, nullptr), first);  // the eleventh overwrites the first
  for (float *p : later) EXPECT_NE(p, first);
}

// Objects drawn at points answer the mean and box of their points: the
// free ends of segments, sphere and point centres, plane centres, nodes of
// a registered parent surface, and an axis its centre and its lines.
TEST_F(Objects, PointObjectsAnswerTheirPointsCentreAndBox) {
  upcalls.edit([](PLIV_ObjectRegistry &u) {
    u.common = [](int **N) {
      static int n = 0;
      *N = &n;
      // an empty vector: its record type belongs to the viewer layer
      alignas(std::max_align_t) static unsigned char none[1];
      return reinterpret_cast<PLIV_DO *>(none);
    };
    u.find_surface = [](PLIV_DO *, int, const char *id) {
      auto it = registered.find(id ? id : "");
      return it == registered.end() ? nullptr : static_cast<PLIV_SurfaceObject *>(it->second);
    };
  });
  PLIV_SegmentDO *seg = PLIV_Alloc_SegmentDO(2, "segs", 0, nullptr, 0, LS_type, NOT_SET_type, nullptr);
  const float n0[6] = {0, 0, 0, 4, 8, -2}, n1[6] = {2, 2, 2, 10, -4, 8};
  std::memcpy(seg->n0, n0, sizeof n0);
  std::memcpy(seg->n1, n1, sizeof n1);
  EXPECT_EQ(v(PLIV_ADO_Center(seg, nullptr), 3), (std::vector<float>{4, 1.5f, 2}));
  EXPECT_EQ(v(PLIV_ADO_Range(seg, nullptr), 6), (std::vector<float>{0, 10, -4, 8, -2, 8}));
  PLIV_free_SegmentDO(seg);

  PLIV_SphereDO *balls = PLIV_Alloc_SphereDO(2, "balls", nullptr, SP_type);
  const float c[6] = {-3, 5, 1, 7, -5, 9};
  std::memcpy(balls->cxyz, c, sizeof c);
  EXPECT_EQ(v(PLIV_ADO_Center(balls, nullptr), 3), (std::vector<float>{2, 0, 5}));
  EXPECT_EQ(v(PLIV_ADO_Range(balls, nullptr), 6), (std::vector<float>{-3, 7, -5, 5, 1, 9}));
  PLIV_free_SphereDO(balls);

  // node-based spheres on the left box surface (its nodes 0 and 1)
  PLIV_SphereDO *nb = PLIV_Alloc_SphereDO(2, "nb", "S_LEFT", NBSP_type);
  const float nodes[9] = {-70, 0, 10, -30, 60, 80, -10, -100, -40};
  left->NodeList = static_cast<float *>(malloc(sizeof nodes));
  std::memcpy(left->NodeList, nodes, sizeof nodes);
  left->N_Node = 3;
  left->NodeDim = 3;
  nb->NodeID[0] = 0;
  nb->NodeID[1] = 2;
  EXPECT_EQ(v(PLIV_ADO_Center(nb, nullptr), 3), (std::vector<float>{-40, -50, -15}));
  nb->NodeID[1] = 3;  // past the surface: not counted
  EXPECT_EQ(v(PLIV_ADO_Range(nb, nullptr), 6), (std::vector<float>{-70, -70, 0, 0, 10, 10}));
  PLIV_free_SphereDO(nb);

  PLIV_PlaneDO *planes = PLIV_Alloc_PlaneDO(1, "pl", PL_type);
  ASSERT_NE(planes, nullptr);
  const float pc[3] = {1, 2, 3};
  std::memcpy(planes->cxyz, pc, sizeof pc);
  EXPECT_EQ(v(PLIV_ADO_Center(planes, nullptr), 3), (std::vector<float>{1, 2, 3}));
  EXPECT_EQ(v(PLIV_ADO_Range(planes, nullptr), 6), (std::vector<float>{1, 1, 2, 2, 3, 3}));
  PLIV_free_PlaneDO(planes);

  PLIV_Axis *ax = PLIV_Alloc_Axis("axis", AO_type);
  ax->Style = 0;
  for (int k = 0; k < 3; ++k) {
    ax->Center[k] = static_cast<float>(k);
    ax->HalfLength[k] = 10;
  }
  EXPECT_EQ(v(PLIV_ADO_Center(ax, nullptr), 3), (std::vector<float>{0, 1, 2}));
  EXPECT_EQ(v(PLIV_ADO_Range(ax, nullptr), 6), (std::vector<float>{-10, 10, -9, 11, -8, 12}));
  PLIV_Free_Axis(ax);
}

// A kind's record installed with null members holds the defaults, which
// the dispatchers answer as for a kind without such routines.
TEST_F(Objects, AKindsRecordInstalledWithNullMembersHoldsTheDefaults) {
  PLIV_KindQueriesScope keep;
  PLIV_KindQueryTable all = PLIV_kind_query_table();
  all.kind[AO_type] = PLIV_ADO_KindQueries{};
  PLIV_install_kind_query_table(all);
  const PLIV_ADO_KindQueries &d = PLIV_default_kind_queries();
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
  EXPECT_EQ(d.view_centre(&axis_kind, c, &wv, &wr), PLIV_CENTRE_SKIP);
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
  EXPECT_STREQ(t, "Have not written PLIV_CIFTI_Info yet");
  free(t);
  PLIV_FreeCIFTIObject(CO);
  t = PLIV_ADO_Info(left, nullptr, 0);
  ASSERT_NE(t, nullptr);
  EXPECT_NE(std::string(t).find("S_LEFT"), std::string::npos);
  free(t);
}

TEST_F(Objects, StandardAxes) {
  PLIV_Axis *ax = PLIV_Alloc_Axis("World", 2);
  const void *objs[3] = {left, &sphere_kind, right};
  const float rc[3] = {1, 2, 3};
  setenv("PLIV_UseCrossTicks", "YES", 1);
  PLIV_WorldAxisStandard(ax, 2.0f, rc, objs, 3);
  EXPECT_EQ(ax->CrossTicks, 1);
  EXPECT_EQ(ax->MajorSpacing, 5.0);
  EXPECT_EQ(ax->MajorSize, 2.0);
  EXPECT_EQ(ax->MinorSpacing, 1.0);
  EXPECT_EQ(ax->MinorSize, 1.0);
  EXPECT_EQ(ax->Stipple, 0);
  EXPECT_EQ(v(ax->Center, 3), (std::vector<float>{1, 2, 3}));
  EXPECT_EQ(v(&ax->BR[0][0], 6), (std::vector<float>{-70, 70, -100, 60, -40, 80}));
  for (const char *val : {"y", "no"}) {
    setenv("PLIV_UseCrossTicks", val, 1);
    PLIV_WorldAxisStandard(ax, 1.0f, rc, objs, 3);
    EXPECT_EQ(ax->CrossTicks, 0) << val;
  }
  unsetenv("PLIV_UseCrossTicks");
  testing::internal::CaptureStderr();
  PLIV_WorldAxisStandard(ax, 1.0f, rc, nullptr, 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(v(&ax->BR[0][0], 6), (std::vector<float>{-20, 20, -20, 20, -20, 20}));
  const void *odd_only[1] = {&sphere_kind};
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
  EXPECT_EQ(v(ax->HalfLength, 3), (std::vector<float>{100, 100, 100}));
  EXPECT_EQ(ax->MajorSpacing, 10.0);
  EXPECT_EQ(ax->MinorSize, 2.0);
  PLIV_Axis before = *ax;
  int link_kind = 24;
  testing::internal::CaptureStderr();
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
