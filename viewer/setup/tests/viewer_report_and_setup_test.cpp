// The viewer report, the light for inward surfaces, the pointer modes and
// the clipping-plane report.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "surface/objects/surface_file_codes.h"
#include "surface/objects/surface_object.h"
#include "viewer/viewer.h"

namespace {

// The report text is heap memory that the caller frees. A null report becomes an empty string, so
// the searches in it fail instead of reading through a null pointer.
std::string report_of(const PLIV_SurfaceViewer *sv) {
  char *s = PLIV_SurfaceViewer_StructInfo(sv, 0);
  std::string out = s ? s : "";
  std::free(s);
  return out;
}

// Whatever the allocation writes to stderr is captured and dropped. The test that calls this
// releases the viewer.
PLIV_SurfaceViewer *one_viewer() {
  testing::internal::CaptureStderr();
  PLIV_SurfaceViewer *svv = PLIV_Alloc_SurfaceViewer_Struct(1);
  testing::internal::GetCapturedStderr();
  return svv;
}

TEST(ViewerReport, FreshViewer) {
  EXPECT_EQ(report_of(nullptr), "NULL SV.\n");
  PLIV_SurfaceViewer *svv = one_viewer();
  ASSERT_NE(svv, nullptr);
  const std::string r = report_of(svv);
  // Each piece is searched for from the start of the report, so the order of the pieces is not
  // checked; the lines inside one piece must follow each other exactly. The angle is 15 degrees,
  // pi / 12 = 0.261799 rad.
  for (const char *piece : {"SV contents:\n   verbose = 1\n   Show Left = YES\n   Show Right = YES\n",
                            "   Convolution Filter = 0\n      [ 1.000  ]\n",
                            "   WindWidth/WIDTH/Offset = 350/300/-1\n", "   DO in focus -1\n",
                            "\nView States (0 total):\n", "   X struct defined.\n",
                            "Object rendering sequence:\n   VO, Surface, GRAPH_LINK\n",
                            // no group list, no state: printed as NULL
                            "   Group Name NULL, indexed -1\n", "   Current State NULL, indexed -1, Anatomical NO\n",
                            "   ArrowRotationAngle=0.261799 rad (15.000000 deg)\n", "Enabling state in sv->SER\n"}) {
    EXPECT_NE(r.find(piece), std::string::npos) << piece << "\n----\n" << r;
  }
  // Either projection passes, so the test does not fix which one a fresh viewer has.
  EXPECT_TRUE(r.find("Projection: Perspective") != std::string::npos || r.find("Orthographic") != std::string::npos);
  PLIV_Free_SurfaceViewer_Struct_Vect(svv, 1);
}

TEST(ViewerReport, OrderGroupObjectsAndColourLists) {
  PLIV_SurfaceViewer *svv = one_viewer();
  PLIV_SurfaceViewer &sv = svv[0];
  // An empty sequence gives "No object ordering sequence" with no line break after it, which is
  // why the first piece below runs straight on into the group name.
  sv.N_otseq = 0;
  sv.CurGroupName = strdup("grp");
  sv.iCurGroup = 2;
  // one surface in the object vector, one registered entry out of range
  PLIV_SurfaceObject *SO = PLIV_Alloc_SurfObject_Struct(1);
  SO->idcode_str = strdup("s1");
  SO->Label = strdup("lh.white");
  SO->N_Node = 2;
  PLIV_DO dov[1] = {{SO, SO_type, PLIV_LOCAL}};
  // The labels in the report come from the global object vector, so it is pointed at the local
  // array. The old values must be put back before the test returns, as dov ends with it.
  PLIV_DO *saved = PLIVg_DOv;
  const int n_saved = PLIVg_N_DOv;
  PLIVg_DOv = dov;
  PLIVg_N_DOv = 1;
  sv.RegistDO[0].iDO = 0;
  // The vector has one entry, so index 7 is out of range and is expected as "NO OBJECT!" in the
  // report.
  sv.RegistDO[1].iDO = 7;
  sv.N_DO = 2;
  // Makes the first of the two colour lists. The surface's 2 nodes show up in the report as 8
  // colors, four for each node.
  ASSERT_TRUE(PLIV_FillColorList(&sv, SO));
  // A second list whose id belongs to no surface in the vector. Its other fields are zero from
  // calloc, hence the "Remix 0" and "0 colors" expected for it.
  auto *lost = static_cast<PLIV_ColorListStruct *>(std::calloc(1, sizeof(PLIV_ColorListStruct)));
  lost->idcode_str = strdup("gone");
  sv.ColList[sv.N_ColList++] = lost;
  // This state is made by hand, with only a name and the anatomical flag set; the report is
  // expected to hold an error line in place of its details.
  sv.VSv = static_cast<PLIV_ViewState *>(std::calloc(1, sizeof(PLIV_ViewState)));
  sv.N_VSv = 1;
  sv.VSv[0].Name = strdup("3D");
  sv.VSv[0].AnatCorrect = 1;
  sv.State = sv.VSv[0].Name;
  sv.iState = 0;
  const std::string r = report_of(&sv);
  for (const char *piece : {"   Blend_Mode 0\nNo object ordering sequence   Group Name grp, indexed 2\n",
                            "   Current State 3D, indexed 0, Anatomical YES\n",
                            "   RegistDO = [id 0] lh.white \n               [id 7] NO OBJECT! \n   N_ColList = 2\n",
                            "   ColList = [0] for DO lh.white, id s1, Remix 0, RemixID 0, 8 colors, N_links = 0\n"
                            "             [1] for DO NO OBJECT!, id gone, Remix 0, RemixID 0, 0 colors, N_links = "
                            "0\n   X struct defined.\n",
                            "\nView State 0/0 (FOV = 0.000000) (autoFOVval = 0.000000):\n"
                            "*** Error in PLIV_Show_ViewState ***\n"}) {
    EXPECT_NE(r.find(piece), std::string::npos) << piece << "\n----\n" << r;
  }
  PLIV_Free_SurfaceViewer_Struct_Vect(svv, 1);
  PLIVg_DOv = saved;
  PLIVg_N_DOv = n_saved;
  // Released last, when neither the viewer nor the global vector refers to it any longer.
  PLIV_Free_Surface_Object(SO);
}

TEST(ViewerSetup, LightTurnsForInwardSurfaces) {
  PLIV_SurfaceViewer *svv = one_viewer();
  PLIV_SurfaceViewer &sv = svv[0];
  PLIV_SurfaceObject *SO = PLIV_Alloc_SurfObject_Struct(1);
  SO->normdir = -1;
  // A non-zero x lets the turn be seen on a second axis: 2 must become -2, while z ends at -1.
  sv.light0_position[0] = 2;
  ASSERT_TRUE(PLIV_SetViewerLightsForSO(&sv, SO));  // lit_for 1 against inward normals
  EXPECT_EQ(sv.lit_for, -1);
  EXPECT_EQ(sv.light0_position[0], -2.0f);
  EXPECT_EQ(sv.light0_position[2], -1.0f);
  // The first call left lit_for at -1, equal to normdir, so this one must not turn the light back.
  ASSERT_TRUE(PLIV_SetViewerLightsForSO(&sv, SO));  // now agrees: unchanged
  EXPECT_EQ(sv.light0_position[2], -1.0f);
  // With 0 the call never records the side it lit for, so repeated calls for the same surface
  // swing z from -1 to 1 and back to -1.
  sv.lit_for = 0;  // not remembered: each call turns it
  ASSERT_TRUE(PLIV_SetViewerLightsForSO(&sv, SO));
  EXPECT_EQ(sv.light0_position[2], 1.0f);
  ASSERT_TRUE(PLIV_SetViewerLightsForSO(&sv, SO));
  EXPECT_EQ(sv.light0_position[2], -1.0f);
  // Without a normal direction the file type decides: the PLIV_OBJ_MESH surface turns z from -1 to
  // 1, and the PLIV_FREE_SURFER one leaves it at 1.
  SO->normdir = 0;
  SO->FileType = PLIV_OBJ_MESH;
  ASSERT_TRUE(PLIV_SetViewerLightsForSO(&sv, SO));
  EXPECT_EQ(sv.light0_position[2], 1.0f);
  SO->FileType = PLIV_FREE_SURFER;
  ASSERT_TRUE(PLIV_SetViewerLightsForSO(&sv, SO));
  EXPECT_EQ(sv.light0_position[2], 1.0f);
  EXPECT_EQ(sv.lit_for, 0);
  EXPECT_FALSE(PLIV_SetViewerLightsForSO(nullptr, SO));
  PLIV_Free_Surface_Object(SO);
  PLIV_Free_SurfaceViewer_Struct_Vect(svv, 1);
}

TEST(ViewerSetup, PointerModes) {
  // The drawing switch is a field of PLIVg_CF, not of the viewer, so the common record has to
  // exist before the modes are set.
  ASSERT_TRUE(PLIV_viewer_startup());
  PLIV_SurfaceViewer *svv = one_viewer();
  PLIV_SurfaceViewer &sv = svv[0];
  // The third argument's meaning depends on the mode: mode 1 takes a pointer to an int switch,
  // mode 2 an object's id string.
  const int on = 1, off = 0;
  sv.MouseMode = 2;
  ASSERT_TRUE(PLIV_SetMouseMode(&sv, 1, &on));
  EXPECT_EQ(PLIVg_CF->ROI_DrawMode, 1);
  EXPECT_EQ(sv.MouseMode, 0);
  // The 2 is a marker: switching drawing on from off resets it to 0, but asking again while
  // drawing is on must leave it alone.
  sv.MouseMode = 2;
  ASSERT_TRUE(PLIV_SetMouseMode(&sv, 1, &on));  // already drawing: unchanged
  EXPECT_EQ(sv.MouseMode, 2);
  ASSERT_TRUE(PLIV_SetMouseMode(&sv, 1, &off));
  EXPECT_EQ(PLIVg_CF->ROI_DrawMode, 0);
  // Drawing and mode 2 exclude each other, so entering mode 2 must switch drawing off.
  PLIVg_CF->ROI_DrawMode = 1;
  ASSERT_TRUE(PLIV_SetMouseMode(&sv, 2, "mask1"));
  EXPECT_EQ(PLIVg_CF->ROI_DrawMode, 0);
  EXPECT_EQ(sv.MouseMode, 2);
  EXPECT_STREQ(sv.MouseMode_ado_idcode_str, "mask1");
  ASSERT_TRUE(PLIV_SetMouseMode(&sv, 2, "mask2"));
  EXPECT_STREQ(sv.MouseMode_ado_idcode_str, "mask2");
  // A null id in mode 2 leaves the mode: MouseMode falls back to 0 and the stored id is cleared.
  ASSERT_TRUE(PLIV_SetMouseMode(&sv, 2, nullptr));
  EXPECT_EQ(sv.MouseMode, 0);
  EXPECT_EQ(sv.MouseMode_ado_idcode_str, nullptr);
  sv.MouseMode = 2;
  ASSERT_TRUE(PLIV_SetMouseMode(&sv, 0, nullptr));
  EXPECT_EQ(sv.MouseMode, 0);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PLIV_SetMouseMode(&sv, 3, nullptr));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Not ready for 3"), std::string::npos) << err;
  EXPECT_FALSE(PLIV_SetMouseMode(nullptr, 0, nullptr));
  PLIV_Free_SurfaceViewer_Struct_Vect(svv, 1);
  PLIV_viewer_shutdown();
}

TEST(ViewerSetup, ClipPlaneReport) {
  auto info = [](const PLIV_CommonFields *cf) {
    char *s = PLIV_Show_Clip_Planes_Info(cf);
    std::string out = s;
    std::free(s);
    return out;
  };
  EXPECT_EQ(info(nullptr), " NULL cf structure.\n");
  PLIV_CommonFields cf = {};
  EXPECT_EQ(info(&cf), " Number of Clip Planes: 0\n");
  cf.ClipPlaneCount = 1;
  std::strcpy(cf.ClipPlaneName[0], "A");
  cf.ClipPlaneKind[0] = PLIV_SCREEN_CLIP;
  // The report rounds to four decimals, so 12.34567 is expected as 12.3457.
  const double eq[4] = {0.1, 0.2, -1.0, 12.34567};
  std::memcpy(cf.ClipPlaneEq[0], eq, sizeof eq);
  EXPECT_EQ(info(&cf), " Number of Clip Planes: 1\n 0: Clip plane >>A<< of type Screen_Clip. Eq: 0.1000X + 0.2000Y + "
                       "-1.0000Z + 12.3457 = 0\n");
}

}  // namespace
