// Defaults of a surface's "Convexity" plane, with percentiles from numpy.
#include "surface/colour/convexity_plane_defaults.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "markup/ni_element.h"
#include "surface/colour/colour_database.h"
#include "surface/colour/overlay_planes.h"
#include "surface/datasets/surface_dataset.h"
#include "surface/datasets/surface_dataset_add_columns.h"
#include "surface/datasets/surface_dataset_column_types.h"
#include "surface/datasets/surface_dataset_list.h"
#include "surface/datasets/surface_dataset_types.h"
#include "surface/objects/surface_object.h"
#include "tests/support/oracle.h"

// Runs the defaults on a plane with values of both signs and on an all-positive one, and compares
// the intensity range with the 5th and 95th percentiles worked out independently in Python.
TEST(ConvexityPlaneDefaults, RangeFromPercentilesAndEnvironment) {
  struct Case {
    std::vector<float> cx;
    const char *bright;
    bool symmetric;  // both signs present
  };
  std::vector<float> mixed, positive;
  // 17 and 13 share no factor with 41, so each formula visits 0 to 40 once in shuffled order.
  // Mixed runs from -0.5 to 0.3 and positive from 0.05 to 1.05, both unsorted. With 41 values the
  // two percentiles fall exactly on sorted positions 2 and 38.
  for (int i = 0; i < 41; ++i) {
    mixed.push_back(static_cast<float>(i * 17 % 41 - 25) / 50.0f);
    positive.push_back(0.05f + static_cast<float>(i * 13 % 41) / 40.0f);
  }
  const std::vector<Case> cases = {{mixed, "0.7", true}, {positive, "-1", false}};
  for (const auto &c : cases) {
    PLIV_install_overlay_releaser();
    DList *list = PLIV_NewDsetList();
    const int n = static_cast<int>(c.cx.size());
    PLIV_SurfaceObject *SO = PLIV_Alloc_SurfObject_Struct(1);
    SO->N_Node = n;
    SO->idcode_str = strdup("CX_SURF");
    // The dataset and the plane name the surface by the same identifier code that the surface
    // itself carries.
    PLIV_DSET *d = PLIV_CreateDsetPointer("cx.dset", PLIV_NODE_CONVEXITY, nullptr, "CX_SURF", n);
    ASSERT_EQ(PLIV_AddDsetNelCol(d, "Convexity", PLIV_NODE_CX, c.cx.data(), nullptr, 1), 1);
    ASSERT_TRUE(PLIV_InsertDsetPointer(&d, list, 0));
    PLIV_OVERLAYS *ov = PLIV_CreateOverlayPointer("Convexity", d, "CX_SURF", nullptr);
    ASSERT_NE(ov, nullptr);
    SO->Overlays[0] = ov;
    SO->N_Overlays = 1;
    // Starts without the symmetric flag, so the test itself doesn't ask for the symmetric range
    // expected of the mixed values.
    ov->SymIrange = 0;
    // With no map named in the environment, the default "ngray20" is expected below.
    unsetenv("PLIV_ConvColorMap");
    setenv("PLIV_ConvBrightFactor", c.bright, 1);
    testing::internal::CaptureStderr();
    ASSERT_TRUE(PLIV_SetConvexityPlaneDefaults(SO, list));
    (void)testing::internal::GetCapturedStderr();
    unsetenv("PLIV_ConvBrightFactor");

    std::ostringstream txt;
    // Nine significant digits carry a float through text unchanged, so Python sorts the same
    // values.
    txt.precision(9);
    for (float v : c.cx) txt << v << " ";
    const auto r = ornu_test::run_python(
        "import sys, numpy as np\n"
        "v = np.sort(np.array(sys.argv[1].split(), dtype=np.float32))\n"
        "n = len(v)\n"
        "p = [v[int(np.rint(q / 100.0 * (n - 1)))] for q in (5, 95)]\n"
        "print(repr(float(p[0])), repr(float(p[1])))\n",
        {txt.str()});
    ASSERT_TRUE(r.ok());
    const auto p = ornu_test::parse_numbers(r.out);
    ASSERT_EQ(p.size(), 2u);
    double lo = p[0], hi = p[1];
    // With both signs present the range is centred on zero and takes the larger magnitude. Mixed
    // has percentiles -0.46 and 0.26, giving -0.46 to 0.46; positive keeps its own, 0.1 to 1.0.
    if (c.symmetric) {
      hi = std::fabs(p[0]) > p[1] ? std::fabs(p[0]) : p[1];
      lo = -hi;
    }
    EXPECT_NEAR(ov->OptScl->IntRange[0], lo, 1e-6);
    EXPECT_NEAR(ov->OptScl->IntRange[1], hi, 1e-6);
    EXPECT_NEAR(ov->ForceIntRange[0], lo, 1e-6);
    EXPECT_STREQ(ov->cmapname, "ngray20");
    // The negative setting "-1" isn't taken as a factor; the plane gets 0.5 instead.
    EXPECT_FLOAT_EQ(ov->OptScl->BrightFact, c.bright[0] == '-' ? 0.5f : 0.7f);
    EXPECT_EQ(ov->isBackGrnd, 1);
    EXPECT_EQ(ov->ShowMode, 1);
    EXPECT_EQ(ov->OptScl->interpmode, PLIV_NEAREST_NEIGHBOR);
    (void)PLIV_Free_Surface_Object(SO);
    (void)PLIV_FreeDsetList(list);
  }
}

// A surface of the "DeDe" group takes the map that rand() modulo the map
// count picks, from the C library's generator as it stands.
TEST(ConvexityPlaneDefaults, DeDeGroupPicksAMapWithRand) {
  PLIV_install_overlay_releaser();
  DList *list = PLIV_NewDsetList();
  std::vector<float> cx = {-0.5f, 0.25f, 0.75f};
  PLIV_SurfaceObject *SO = PLIV_Alloc_SurfObject_Struct(1);
  SO->N_Node = 3;
  SO->idcode_str = strdup("DEDE_SURF");
  // The group name is what switches the map choice from the fixed default to a random pick.
  SO->Group = strdup("DeDe");
  PLIV_DSET *d = PLIV_CreateDsetPointer("cx.dset", PLIV_NODE_CONVEXITY, nullptr, "DEDE_SURF", 3);
  ASSERT_EQ(PLIV_AddDsetNelCol(d, "Convexity", PLIV_NODE_CX, cx.data(), nullptr, 1), 1);
  ASSERT_TRUE(PLIV_InsertDsetPointer(&d, list, 0));
  PLIV_OVERLAYS *ov = PLIV_CreateOverlayPointer("Convexity", d, "DEDE_SURF", nullptr);
  ASSERT_NE(ov, nullptr);
  SO->Overlays[0] = ov;
  SO->N_Overlays = 1;
  const PLIV_ORNU_COLORS *db = PLIV_ColorDb_Get();
  ASSERT_NE(db, nullptr);
  // The same plane serves both seeds, so the second pass also shows that a map name set earlier is
  // replaced.
  for (unsigned seed : {7u, 12345u}) {
    std::srand(seed);
    const int pick = std::rand() % db->N_maps;
    // Working out pick used up the first number, so the generator is seeded again to let the call
    // draw that same number. Any other rand() call in between would shift the sequence and break
    // the match.
    std::srand(seed);
    testing::internal::CaptureStderr();
    ASSERT_TRUE(PLIV_SetConvexityPlaneDefaults(SO, list));
    (void)testing::internal::GetCapturedStderr();
    // Checked first because the next line reads the name through this pointer.
    ASSERT_NE(db->CMv[pick], nullptr);
    EXPECT_STREQ(ov->cmapname, db->CMv[pick]->Name) << seed;
  }
  (void)PLIV_Free_Surface_Object(SO);
  (void)PLIV_FreeDsetList(list);
}
