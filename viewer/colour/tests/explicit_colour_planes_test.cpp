// Explicit-colour planes from entry lists and from node-colour files: the
// colours a plane ends with, compaction of entries outside the surface,
// refreshing a plane in place, refused inputs.
#include "viewer/colour/explicit_colour_planes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "surface/colour/colour_upcalls.h"
#include "surface/colour/overlay_planes.h"
#include "surface/colour/plane_contour_rois.h"
#include "surface/colour/plane_contours.h"
#include "surface/datasets/object_type_names.h"
#include "surface/objects/icosahedron.h"
#include "surface/objects/tract_objects.h"
#include "surface/objects/volume_objects.h"
#include "tests/support/oracle.h"
#include "viewer/viewer.h"

namespace {

// A prepared, registered icosahedron (42 nodes).
PLIV_SurfaceObject *registered_surface() {
  // Has to run after PLIV_viewer_startup, since PLIVg_CF is dereferenced for its dataset list.
  // Returns null when either the making or the registering fails, so callers assert on it before
  // use.
  PLIV_SurfaceObject *SO = PLIV_Bexalite(50.0f, 1, nullptr, "y", 1);
  testing::internal::CaptureStderr();
  // The object count goes in by address because registering adds the surface to the viewer's list.
  // A null SO stops at the && and never reaches the call.
  const bool ok = SO && PLIV_PrepAddmappableSO(SO, PLIVg_DOv, &PLIVg_N_DOv, 0, PLIVg_CF->DsetList);
  // The text is dropped, but the capture must be ended on both outcomes: googletest allows one
  // stderr capture at a time, and the tests start their own next.
  testing::internal::GetCapturedStderr();
  return ok ? SO : nullptr;
}

// Copies three floats per defined row, so the result does not change when the plane is refreshed
// later.
std::vector<float> plane_colours(const PLIV_OVERLAYS *ov) {
  return std::vector<float>(ov->ColVec, ov->ColVec + 3 * ov->N_NodeDef);
}

// Of the six rows, those of nodes 45 and 42 go, and 3, 10, 0 and 41 stay in file order. Each
// colour is halved, so node 10 with 0 0.5 1 ends as 0 0.25 0.5.
TEST(ExplicitColourPlanes, FileColoursMatchTheSameRuleInNumpy) {
  ornu_test::TempDir tmp;
  // rows: node, r, g, b; nodes 45 and 42 lie outside the 42-node surface
  const std::string file = tmp.write("spots.1D.col",
                                     "3 1 0 0\n45 0.2 0.2 0.2\n10 0 0.5 1\n42 1 1 1\n0 0.25 0.75 0.125\n41 0.9 0.1 0.3\n");
  ASSERT_TRUE(PLIV_viewer_startup());
  PLIV_SurfaceObject *SO = registered_surface();
  ASSERT_NE(SO, nullptr);
  testing::internal::CaptureStderr();
  PLIV_LoadColorPlaneFile(file.c_str(), SO);
  const std::string err = testing::internal::GetCapturedStderr();
  int ind = -1;
  // The plane is looked up by the full file path, which is the name the loader gave it.
  PLIV_OVERLAYS *ov = PLIV_Fetch_OverlayPointer(SO, file.c_str(), &ind);
  ASSERT_NE(ov, nullptr) << err;
  EXPECT_EQ(PLIV_SO_SurfCont(SO)->curColPlane, ov);
  EXPECT_STREQ(ov->cmapname, "explicit");
  EXPECT_FLOAT_EQ(ov->GlobalOpacity, 0.3f);
  EXPECT_EQ(ov->ShowMode, 1);
  EXPECT_EQ(ov->isBackGrnd, 0);
  EXPECT_EQ(err.find("Color plane includes node indices\nthat are >= number of nodes in surface.") != std::string::npos,
            true) << err;
  // The script gets the file and the node count and prints two lines: the kept nodes, then their
  // colours in one run. It multiplies in float32, so its rounding is that of single-precision
  // arithmetic.
  const auto r = ornu_test::run_python(
      "import sys, numpy as np\n"
      "a = np.loadtxt(sys.argv[1], dtype=np.float32, ndmin=2)\n"
      "n = a[:, 0].astype(int); keep = (n >= 0) & (n < int(sys.argv[2]))\n"
      "c = a[keep, 1:4] * np.float32(0.5)\n"
      "print(' '.join(str(v) for v in n[keep]))\n"
      "print(' '.join(repr(float(v)) for v in c.ravel()))\n",
      {file, std::to_string(SO->N_Node)});
  ASSERT_TRUE(r.ok()) << r.err;
  // The first newline parts the node line from the colour line.
  const auto nl = r.out.find('\n');
  const std::vector<double> nodes = ornu_test::parse_numbers(r.out.substr(0, nl));
  const std::vector<double> cols = ornu_test::parse_numbers(r.out.substr(nl + 1));
  // An assertion rather than an expectation, because the loop below indexes nodes by the plane's
  // count.
  ASSERT_EQ(ov->N_NodeDef, static_cast<int>(nodes.size()));
  for (int i = 0; i < ov->N_NodeDef; ++i) EXPECT_EQ(ov->NodeDef[i], static_cast<int>(nodes[i])) << i;
  const std::vector<float> got = plane_colours(ov);
  ASSERT_EQ(got.size(), cols.size());
  for (size_t k = 0; k < got.size(); ++k) EXPECT_FLOAT_EQ(got[k], static_cast<float>(cols[k])) << k;
  PLIV_viewer_shutdown();
}

// Five byte entries shrink to three, then a shorter float list under the same name reuses the
// plane, its index and its dataset.
TEST(ExplicitColourPlanes, ByteListsAreCompactedAndRefreshedInPlace) {
  ASSERT_TRUE(PLIV_viewer_startup());
  PLIV_SurfaceObject *SO = registered_surface();
  ASSERT_NE(SO, nullptr);
  // With 42 nodes, 100 and -1 are out of range, one too high and one negative, so entries 0, 2 and
  // 4 remain.
  int nodes[] = {3, 100, 5, -1, 7};
  unsigned char red[] = {255, 1, 128, 2, 0}, green[] = {0, 1, 255, 2, 128}, blue[] = {128, 1, 0, 2, 255};
  // After the five entries come a colour factor of 1, shown, opacity 0.7 and background; the
  // checks below read the last two back from the plane.
  PLIV_COLOR_PLANE_DATA cpd = {0, 2, 0, nodes, red, green, blue, nullptr, 5, 1.0f, 1, 0.7f, 1};
  int ind = -1;
  testing::internal::CaptureStderr();
  ASSERT_TRUE(PLIV_iRGB_to_OverlayPointer(SO, "painted", &cpd, &ind, PLIVg_DOv, PLIVg_N_DOv, PLIVg_CF->DsetList));
  std::string err = testing::internal::GetCapturedStderr();
  ASSERT_GE(ind, 0);
  PLIV_OVERLAYS *ov = SO->Overlays[ind];
  EXPECT_STREQ(ov->Name, "painted");
  // one warning for the two entries outside the surface
  size_t n_warn = 0;
  // Searching again from p + 1 steps past the match just counted, so the loop moves on and ends.
  for (size_t p = err.find("Color plane includes node indices"); p != std::string::npos;
       p = err.find("Color plane includes node indices", p + 1))
    ++n_warn;
  EXPECT_EQ(n_warn, 1u) << err;
  // The warning gives the first offending node and its position in the list.
  EXPECT_NE(err.find("(100 at 1)"), std::string::npos) << err;
  ASSERT_EQ(ov->N_NodeDef, 3);
  EXPECT_EQ(std::vector<int>(ov->NodeDef, ov->NodeDef + 3), (std::vector<int>{3, 5, 7}));
  // Bytes are divided by 255, and each colour moves along with its node: node 5 was entry 2, with
  // bytes 128, 255, 0.
  const std::vector<float> want = {1.0f, 0.0f, 128 / 255.0f, 128 / 255.0f, 1.0f, 0.0f, 0.0f, 128 / 255.0f, 1.0f};
  const std::vector<float> got = plane_colours(ov);
  for (size_t k = 0; k < want.size(); ++k) EXPECT_FLOAT_EQ(got[k], want[k]) << k;
  // The dataset element has to shrink with the plane, or its row count would no longer agree with
  // N_NodeDef.
  EXPECT_EQ(ov->dset_link->dnel->vec_len, 3);
  EXPECT_EQ(ov->isBackGrnd, 1);
  EXPECT_FLOAT_EQ(ov->GlobalOpacity, 0.7f);
  // Kept to show that the second call fills this same dataset instead of making another.
  PLIV_DSET *D = ov->dset_link;

  // the same name again: fewer entries, dimmed, hidden request ignored
  int nodes2[] = {9, 2};
  float r2[] = {1.0f, 0.5f}, g2[] = {0.5f, 0.0f}, b2[] = {0.0f, 1.0f};
  // This time the colours are floats, with a factor of 0.5, a hide request and opacity 0.1.
  PLIV_COLOR_PLANE_DATA again = {1, 2, 0, nodes2, r2, g2, b2, nullptr, 2, 0.5f, 0, 0.1f, 0};
  int ind2 = -1;
  testing::internal::CaptureStderr();
  ASSERT_TRUE(PLIV_iRGB_to_OverlayPointer(SO, "painted", &again, &ind2, PLIVg_DOv, PLIVg_N_DOv, PLIVg_CF->DsetList));
  err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(ind2, ind);
  EXPECT_EQ(SO->Overlays[ind2], ov);
  EXPECT_EQ(ov->dset_link, D);
  EXPECT_EQ(ov->ShowMode, 1);
  // Opacity stays at the 0.7 of the first call; a refresh replaces the rows, not the display
  // settings.
  EXPECT_FLOAT_EQ(ov->GlobalOpacity, 0.7f);
  ASSERT_EQ(ov->N_NodeDef, 2);  // no rows left over from the first list
  EXPECT_EQ(std::vector<int>(ov->NodeDef, ov->NodeDef + 2), (std::vector<int>{9, 2}));
  // Half of (1, 0.5, 0) and of (0.5, 0, 1). These values are exact in binary, so plain equality
  // holds.
  EXPECT_EQ(plane_colours(ov), (std::vector<float>{0.5f, 0.25f, 0.0f, 0.25f, 0.0f, 0.5f}));
  PLIV_viewer_shutdown();
}

// The contour hook of the planes makes its outlines through the table
// columns to drawn-ROI routine.
TEST(PlaneContourRois, OneOutlinePerValueOnTheRegisteredSurface) {
  ASSERT_TRUE(PLIV_viewer_startup());
  PLIV_SurfaceObject *SO = registered_surface();
  ASSERT_NE(SO, nullptr);
  // The calls below go through this hook, so it is first checked to be the routine under test.
  EXPECT_EQ(PLIV_colour_upcalls().columns_to_drawn_rois, &PLIV_ColumnsToContourROIs);
  // Nodes 0, 1 and 2 carry value 1 and nodes 5 and 6 value 2, which gives two outlines in that
  // order.
  const int nodes[] = {0, 1, 2, 5, 6}, values[] = {1, 1, 1, 2, 2};
  int N = -1;
  testing::internal::CaptureStderr();
  PLIV_DrawnROI **rois =
      PLIV_colour_upcalls().columns_to_drawn_rois(5, nodes, values, nullptr, 1, "spots", SO->idcode_str, &N);
  // Without node and value columns the rows form a single outline. N is reused here, so the later
  // check for 1 is about this call.
  PLIV_DrawnROI **one =
      PLIV_colour_upcalls().columns_to_drawn_rois(4, nullptr, nullptr, nullptr, 1, "box", SO->idcode_str, &N);
  const int bad[] = {-3};
  int Nbad = -1;
  // A negative node refuses the whole request: the result is null and the count is set to 0 over
  // the initial -1.
  PLIV_DrawnROI **none =
      PLIV_colour_upcalls().columns_to_drawn_rois(1, bad, nullptr, nullptr, 1, "bad", SO->idcode_str, &Nbad);
  const std::string err = testing::internal::GetCapturedStderr();
  ASSERT_NE(rois, nullptr) << err;
  EXPECT_EQ(rois[0]->iLabel, 1);
  EXPECT_EQ(rois[1]->iLabel, 2);
  EXPECT_STREQ(rois[0]->Parent_idcode_str, SO->idcode_str);
  EXPECT_EQ(rois[0]->ROIstrokelist, nullptr);  // outlines keep no strokes
  ASSERT_NE(one, nullptr) << err;
  EXPECT_EQ(N, 1);
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(Nbad, 0);
  // The ROIs and the array holding them are separate allocations, so the ROIs go first and the
  // array after.
  for (int i = 0; i < 2; ++i) PLIV_freeDrawnROI(rois[i]);
  std::free(rois);
  PLIV_freeDrawnROI(one[0]);
  std::free(one);
  PLIV_viewer_shutdown();
}

TEST(ExplicitColourPlanes, RefusedInputs) {
  ornu_test::TempDir tmp;
  // Three columns, one short of the node, r, g, b that a row needs.
  const std::string three = tmp.write("three.1D.col", "1 0.5 0.5\n2 0.1 0.2\n");
  ASSERT_TRUE(PLIV_viewer_startup());
  PLIV_SurfaceObject *SO = registered_surface();
  ASSERT_NE(SO, nullptr);
  const int planes = SO->N_Overlays;
  int nodes[] = {1};
  float c[] = {0.5f};
  PLIV_COLOR_PLANE_DATA cpd = {1, 1, 0, nodes, c, c, c, nullptr, 1, 1.0f, 1, 1.0f, 0};
  // Never registered with the viewer, so it is no local domain parent and can take no plane.
  PLIV_SurfaceObject *child = PLIV_Bexalite(20.0f, 0, nullptr, "y", 1);
  PLIV_VolumeObject *VO = PLIV_CreateVolumeObject("vol");
  // Copies of a valid request with one field changed each, so a refusal can only come from that
  // field.
  PLIV_COLOR_PLANE_DATA bad_type = cpd, bad_level = cpd;
  bad_type.Type = 7;
  bad_level.dtlvl = 1;
  int ind = -1;
  testing::internal::CaptureStderr();
  PLIV_LoadColorPlaneFile(three.c_str(), SO);
  PLIV_LoadColorPlaneFile((tmp.path() + "/none.1D.col").c_str(), SO);
  PLIV_LoadColorPlaneFile(three.c_str(), nullptr);
  EXPECT_FALSE(PLIV_iRGB_to_OverlayPointer(child, "x", &cpd, &ind, PLIVg_DOv, PLIVg_N_DOv, PLIVg_CF->DsetList));
  EXPECT_FALSE(PLIV_iRGB_to_OverlayPointer(VO, "x", &cpd, &ind, PLIVg_DOv, PLIVg_N_DOv, PLIVg_CF->DsetList));
  EXPECT_FALSE(PLIV_iRGB_to_OverlayPointer(SO, "lvl", &bad_level, &ind, PLIVg_DOv, PLIVg_N_DOv, PLIVg_CF->DsetList));
  EXPECT_FALSE(PLIV_iRGB_to_OverlayPointer(SO, "typ", &bad_type, &ind, PLIVg_DOv, PLIVg_N_DOv, PLIVg_CF->DsetList));
  EXPECT_FALSE(PLIV_iRGB_to_OverlayPointer(nullptr, "x", &cpd, &ind, PLIVg_DOv, PLIVg_N_DOv, PLIVg_CF->DsetList));
  const std::string err = testing::internal::GetCapturedStderr();
  // All refusals share one capture; each message must appear somewhere in it, in whatever order.
  for (const char *m : {"File must have\n4 columns.", "Failed to read file.", "File not found", "Null data",
                        "is not a local domain parent.", "Not ready to deal with type VO",
                        "Not ready for datum level 1 for surfaces", "Unknown color plane type"})
    EXPECT_NE(err.find(m), std::string::npos) << m << "\n" << err;
  EXPECT_EQ(SO->N_Overlays, planes + 1);  // only the plane of the bad colour type was made before its refusal
  // A refused call leaves the caller's index alone, even where a plane had already been made.
  EXPECT_EQ(ind, -1);
  // The volume and the child were not put in the viewer's list, so they are freed here.
  PLIV_FreeVolumeObject(VO);
  PLIV_Free_Surface_Object(child);
  // A tract object refuses a level past bundles under the error header.
  PLIV_TractDO *TDO = PLIV_Alloc_TractDO("tracts", nullptr);
  ASSERT_NE(TDO, nullptr);
  PLIV_COLOR_PLANE_DATA crazy = cpd;
  crazy.dtlvl = 3;
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PLIV_iRGB_to_OverlayPointer(TDO, "t", &crazy, &ind, PLIVg_DOv, PLIVg_N_DOv, PLIVg_CF->DsetList));
  const std::string terr = testing::internal::GetCapturedStderr();
  // The match stops at the colon before the line number, so moving code in that source file does
  // not break the test.
  EXPECT_NE(terr.find("--     Error PLIV_iRGB_to_TDO_OverlayPointer (explicit_colour_planes.cpp:"), std::string::npos)
      << terr;
  EXPECT_NE(terr.find("Not ready for this crazy level 3\n"), std::string::npos) << terr;
  PLIV_free_TractDO(TDO);
  PLIV_viewer_shutdown();
}

}  // namespace
