// Recolouring a plane from its dataset: threshold tests, node lists, rows
// that do not fit the owner surface, and explicit-colour planes.
#include "surface/colour/interactive_colouring.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "surface/colour/overlay_planes.h"
#include "surface/colour/plane_contours.h"
#include "surface/colour/value_colour_mapping.h"
#include "surface/datasets/column_types.h"
#include "surface/datasets/surface_dataset.h"
#include "surface/datasets/surface_dataset_add_columns.h"
#include "surface/datasets/surface_dataset_column_types.h"
#include "surface/datasets/surface_dataset_types.h"
#include "surface/log/arrays_2d.h"
#include "surface/objects/surface_object.h"
#include "surface/tests/logged_messages.h"
#include "surface/tests/upcall_scope.h"

namespace {

PLIV_COLOR_MAP *g_map = nullptr;
PLIV_SurfaceObject *g_surface = nullptr;

const PLIV_COLOR_MAP *find_map(const char *name) { return std::strcmp(name, "grey4") == 0 ? g_map : nullptr; }
void *find_object(const char *id, int *kind) {
  if (g_surface == nullptr || std::strcmp(id, "SURF") != 0) return nullptr;
  *kind = g_surface->do_type;
  return g_surface;
}

struct Fixture {
  PLIV_UpcallScope upcalls;
  Fixture(int n_node) {
    g_map = static_cast<PLIV_COLOR_MAP *>(std::calloc(1, sizeof(PLIV_COLOR_MAP)));
    g_map->N_Col = 4;
    g_map->N_Comp = 3;
    g_map->M = static_cast<float **>(PLIV_allocate2D(4, 3, 4));
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 3; ++j) g_map->M[i][j] = 0.25f * static_cast<float>(i + 1);
    g_surface = PLIV_Alloc_SurfObject_Struct(1);
    g_surface->N_Node = n_node;
    upcalls.set(&PLIV_ColourUpcalls::find_colour_map, find_map);
    upcalls.set(&PLIV_ColourUpcalls::find_object, find_object);
  }
  ~Fixture() {
    (void)PLIV_Free_Surface_Object(g_surface);
    g_surface = nullptr;
    PLIV_Free_ColorMap(g_map);
    g_map = nullptr;
  }
};

// A plane over intensity v and threshold t, with node indices when given.
struct Plane {
  PLIV_DSET *d;
  PLIV_OVERLAYS *S;
  Plane(std::vector<float> v, std::vector<float> t, std::vector<int> idx = {}) {
    d = PLIV_CreateDsetPointer("p.dset", PLIV_NODE_BUCKET, nullptr, nullptr, static_cast<int>(v.size()));
    EXPECT_EQ(PLIV_AddDsetNelCol(d, "v", PLIV_NODE_FLOAT, v.data(), nullptr, 1), 1);
    EXPECT_EQ(PLIV_AddDsetNelCol(d, "t", PLIV_NODE_FLOAT, t.data(), nullptr, 1), 1);
    if (!idx.empty()) {
      EXPECT_EQ(PLIV_AddDsetNelIndexCol(d, "n", PLIV_NODE_INDEX, idx.data(), nullptr, 1), 1);
    }
    S = PLIV_CreateOverlayPointer("p.dset", d, "SURF", nullptr);
    std::free(S->cmapname);
    S->cmapname = strdup("grey4");
    S->OptScl->find = 0;
    S->OptScl->tind = 1;
    S->OptScl->MaskZero = false;
    S->OptScl->interpmode = PLIV_NEAREST_NEIGHBOR;
    S->OptScl->IntRange[0] = 0;
    S->OptScl->IntRange[1] = 4;
  }
  ~Plane() {
    (void)PLIV_FreeOverlayPointer(S);
    PLIV_FreeDset(d);
  }
  std::vector<int> nodes() const { return std::vector<int>(S->NodeDef, S->NodeDef + S->N_NodeDef); }
};

}  // namespace

TEST(InteractiveColouring, ThresholdModes) {
  Fixture f(10);
  const std::vector<float> t = {-1.9f, 0.0f, 1.99f, -2.0f, 2.0f, 5.0f, 0.99f, 3.01f, 1.0f, 3.0f};
  const std::vector<float> v(10, 1.5f);
  struct Row {
    int mode;
    double lo, hi;
    std::vector<int> kept;
  } rows[] = {
      {2, 2, 0, {3, 4, 5, 7, 9}},     // |t| below 2 fails
      {1, 2, 0, {4, 5, 7, 9}},        // t below 2 fails
      {3, 1, 3, {0, 1, 3, 5, 6, 7}},  // inside [1, 3] fails, bounds too
      {4, 1, 3, {2, 4, 8, 9}},        // outside [1, 3] fails
      {0, 1, 3, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
  };
  for (const Row &r : rows) {
    Plane p(v, t);
    p.S->OptScl->ThrMode = r.mode;
    p.S->OptScl->ThreshRange[0] = r.lo;
    p.S->OptScl->ThreshRange[1] = r.hi;
    ASSERT_TRUE(PLIV_ColorizePlane(p.S)) << r.mode;
    EXPECT_EQ(p.nodes(), r.kept) << "mode " << r.mode;
    EXPECT_EQ(p.S->RemixID, 1);
    EXPECT_FLOAT_EQ(p.S->ColVec[0], 0.5f);  // 1.5 of [0, 4] on 4 rows: row 1
  }
  Plane bad(v, t);
  bad.S->OptScl->ThrMode = 7;
  EXPECT_FALSE(PLIV_ColorizePlane(bad.S));
  bad.S->OptScl->ThrMode = 0;
  bad.S->OptScl->find = -1;
  EXPECT_FALSE(PLIV_ColorizePlane(bad.S));
}

TEST(InteractiveColouring, NodeIndicesAndRowsThatDoNotFit) {
  Fixture f(13);
  {
    Plane p({3.5f, 0.5f, 2.5f}, {0.0f, 5.0f, 0.0f}, {7, 9, 12});
    p.S->OptScl->ThrMode = 1;
    p.S->OptScl->ThreshRange[0] = 1;
    ASSERT_TRUE(PLIV_ColorizePlane(p.S));
    EXPECT_EQ(p.nodes(), std::vector<int>{9});
    EXPECT_FLOAT_EQ(p.S->ColVec[0], 0.25f);
  }
  {
    Plane p({1, 2, 3}, {1, 1, 1}, {7, 9, 13});  // node 13 is not on the surface
    EXPECT_FALSE(PLIV_ColorizePlane(p.S));
  }
  g_surface->N_Node = 2;  // three rows, two nodes
  Plane p({1, 2, 3}, {1, 1, 1});
  EXPECT_FALSE(PLIV_ColorizePlane(p.S));
  // Without a map of that name nothing is coloured.
  std::free(p.S->cmapname);
  p.S->cmapname = strdup("unknown");
  g_surface->N_Node = 3;
  EXPECT_FALSE(PLIV_ColorizePlane(p.S));
}

// The brightness column dims the colours when it is in use, and also when
// the plane's alpha comes from it (AlphaVal 6) with brightness off.
TEST(InteractiveColouring, BrightnessDimsForUseOrAlphaSix) {
  Fixture f(2);
  struct Case {
    bool use_brt;
    int alpha_val;
    float top;  // colour of row 1, whose brightness is the column's top
    float bottom;
  } cases[] = {{true, 1, 0.5f, 0.0f}, {false, 6, 0.5f, 0.0f}, {false, 1, 0.5f, 0.5f}};
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.use_brt << " " << c.alpha_val);
    Plane p({1.5f, 1.5f}, {0.0f, 2.0f});
    p.S->OptScl->bind = 1;
    p.S->OptScl->UseBrt = c.use_brt;
    p.S->AlphaVal = c.alpha_val;
    p.S->OptScl->BrightMap[0] = 0.0f;
    p.S->OptScl->BrightMap[1] = 1.0f;
    ASSERT_TRUE(PLIV_ColorizePlane(p.S));
    ASSERT_EQ(p.nodes(), (std::vector<int>{0, 1}));
    EXPECT_FLOAT_EQ(p.S->ColVec[0], c.bottom);
    EXPECT_FLOAT_EQ(p.S->ColVec[3], c.top);
  }
}

// The owner is looked up twice per colouring: before the rows are checked
// against it and again before the alpha bytes.
TEST(InteractiveColouring, OwnerIsLookedUpTwice) {
  Fixture f(3);
  static int lookups = 0;
  f.upcalls.set(&PLIV_ColourUpcalls::find_object, [](const char *id, int *kind) -> void * {
    ++lookups;
    return find_object(id, kind);
  });
  Plane p({1, 2, 3}, {1, 1, 1});
  lookups = 0;
  ASSERT_TRUE(PLIV_ColorizePlane(p.S));
  EXPECT_EQ(lookups, 2);
}

TEST(InteractiveColouring, ExplicitColourPlane) {
  PLIV_DSET *d = PLIV_CreateDsetPointer("rgb.dset", PLIV_NODE_RGB, nullptr, nullptr, 2);
  std::vector<int> idx = {4, 1};
  std::vector<float> r = {1.0f, 0.2f}, g = {0.5f, 0.4f}, b = {0.0f, 0.6f};
  ASSERT_EQ(PLIV_AddDsetNelIndexCol(d, "node index", PLIV_NODE_INDEX, idx.data(), nullptr, 1), 1);
  ASSERT_EQ(PLIV_AddDsetNelCol(d, "red", R_col, r.data(), nullptr, 1), 1);
  ASSERT_EQ(PLIV_AddDsetNelCol(d, "green", G_col, g.data(), nullptr, 1), 1);
  ASSERT_EQ(PLIV_AddDsetNelCol(d, "blue", B_col, b.data(), nullptr, 1), 1);
  PLIV_OVERLAYS *S = PLIV_CreateOverlayPointer("rgb", d, nullptr, nullptr);
  ASSERT_NE(S, nullptr);
  std::free(S->cmapname);
  S->cmapname = strdup("explicit");
  S->DimFact = 0.5f;
  ASSERT_TRUE(PLIV_ColorizePlane(S));
  EXPECT_EQ(S->N_NodeDef, 2);
  EXPECT_EQ(S->NodeDef[0], 4);
  EXPECT_FLOAT_EQ(S->ColVec[0], 0.5f);
  EXPECT_FLOAT_EQ(S->ColVec[5], 0.3f);
  EXPECT_TRUE(PLIV_FreeOverlayPointer(S));
  PLIV_FreeDset(d);
}

namespace {
std::vector<int> g_contour_nodes, g_contour_values;
int g_contour_calls = 0;
PLIV_DrawnROI **record_contours(int n, const int *nodes, const int *values, PLIV_COLOR_MAP *, int, const char *,
                                const char *, int *N_out) {
  ++g_contour_calls;
  g_contour_nodes.assign(nodes, nodes + n);
  g_contour_values.assign(values, values + n);
  *N_out = 0;
  return nullptr;
}
}  // namespace

// A plane with a coordinate bias takes the new amounts over at every
// recolouring (the old ones are removed first), one per coloured node; a
// plane shown with contours has them rebuilt from the map rows.
TEST(InteractiveColouring, CoordinateBiasAndContours) {
  Fixture f(4);
  f.upcalls.set(&PLIV_ColourUpcalls::columns_to_drawn_rois, record_contours);
  Plane p({1.5f, 0.0f, 3.5f, 2.5f}, {1, 0, 1, 1});
  p.S->OptScl->ThrMode = 1;
  p.S->OptScl->ThreshRange[0] = 0.5;  // row 1 fails
  p.S->OptScl->BiasMode = 4;          // along z
  p.S->ShowMode = 2;
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass);
    g_contour_calls = 0;
    ASSERT_TRUE(PLIV_ColorizePlane(p.S));
    EXPECT_EQ(p.nodes(), (std::vector<int>{0, 2, 3}));
    ASSERT_NE(p.S->OptScl->BiasVect, nullptr);
    EXPECT_EQ(p.S->OptScl->BiasMode, 4);
    // Position p = v / 4 * 4 rows; amount p * (10 - 0) / 4.
    const float want[3] = {1.5f * 2.5f, 3.5f * 2.5f, 2.5f * 2.5f};
    for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(p.S->OptScl->BiasVect[k], want[k]) << k;
    EXPECT_EQ(g_contour_calls, 1);
    EXPECT_EQ(g_contour_nodes, (std::vector<int>{0, 2, 3}));
    EXPECT_EQ(g_contour_values, (std::vector<int>{1, 3, 2}));
  }
}

// Contour rows that do not match the plane's node list are warned about,
// and outlined where both hold; the warning is printed, not logged.
TEST(PlaneContours, MismatchedContourRowsWarnWithoutLogging) {
  Fixture f(4);
  f.upcalls.set(&PLIV_ColourUpcalls::columns_to_drawn_rois, record_contours);
  Plane p({1.5f, 0.5f, 3.5f}, {1, 1, 1});
  ASSERT_TRUE(PLIV_ColorizePlane(p.S));
  ASSERT_EQ(p.S->N_NodeDef, 3);
  PLIV_COLOR_SCALED_VECT *SV = PLIV_Create_ColorScaledVect(2, 1);
  ASSERT_NE(SV, nullptr);
  SV->VCont[0] = 4;
  SV->VCont[1] = 5;
  SV->N_VCont = 2;
  InstalledLog log;
  g_contour_calls = 0;
  testing::internal::CaptureStderr();
  EXPECT_TRUE(PLIV_ContourateDsetOverlay(p.S, SV));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("I expected N_VCont and N_NodeDef to match!"), std::string::npos) << err;
  EXPECT_EQ(log.size(), 0);
  EXPECT_EQ(g_contour_calls, 1);
  EXPECT_EQ(g_contour_values, (std::vector<int>{4, 5}));
  PLIV_Free_ColorScaledVect(SV);
}
