// The drawing of the viewer's objects under the private X server: spheres
// and points, free segments, the cross hair, window lines, the neighbour
// along a screen direction, a surface mesh (its default colour, and a GL
// state left as found), planes, culling, and box masks.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "surface/log/command_lists.h"
#include "surface/log/message_log.h"
#include "surface/mesh/first_neighbours.h"
#include "surface/objects/box_ball_surfaces.h"
#include "surface/objects/surface_object.h"
#include "viewer/surface_viewer.h"
#include "viewer_gl/objects/mask_drawing.h"
#include "viewer_gl/objects/plane_drawing.h"
#include "viewer_gl/objects/segment_drawing.h"
#include "viewer_gl/objects/sphere_point_drawing.h"
#include "viewer_gl/render/display_pass.h"
#include "viewer_gl/render/gl_windows.h"
#include "viewer_gl/render/screen_coords.h"
#include "viewer_gl/render/tests/gui/drawing_fixture.h"
#include "viewer_gl/surfaces/crosshair_markers.h"
#include "viewer_gl/surfaces/mesh_drawing.h"

// The X and GL headers come after GoogleTest's.
#include <GL/gl.h>
#include <GL/glu.h>

using namespace drawing_test;

namespace {

TEST_F(GLViewer, SpheresAndPointsShowTheirColoursWhateverTheLight) {
  look_down_z();
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glLineWidth(1.0f);
  glPointSize(1.0f);
  PLIV_SphereDO *balls = PLIV_Alloc_SphereDO(2, "balls", nullptr, SP_type);
  ASSERT_NE(balls, nullptr);
  ASSERT_NE(balls->quadric, nullptr);  // made through the installed hook
  const float centres[6] = {-3, 0, 0, 3, 0, 0}, colours[8] = {1, 0, 0, 1, 0, 1, 0, 1};
  for (int k = 0; k < 6; ++k) balls->cxyz[k] = centres[k];
  balls->colv = static_cast<float *>(std::malloc(sizeof colours));
  for (int k = 0; k < 8; ++k) balls->colv[k] = colours[k];
  PLIV_SphereDO *points = PLIV_Alloc_SphereDO(1, "points", nullptr, PNT_type);
  ASSERT_NE(points, nullptr);
  points->cxyz[1] = 3.0f;
  points->DefaultRad = 5.0f;
  const float blue[4] = {0, 0, 1, 1};
  for (int k = 0; k < 4; ++k) points->DefaultCol[k] = blue[k];

  GLdouble mv_before[16], mv_after[16];
  glGetDoublev(GL_MODELVIEW_MATRIX, mv_before);
  EXPECT_TRUE(PLIV_DrawSphereDO(balls, sv_));
  EXPECT_TRUE(PLIV_DrawPointDO(points, sv_));
  glGetDoublev(GL_MODELVIEW_MATRIX, mv_after);
  for (int k = 0; k < 16; ++k) EXPECT_EQ(mv_before[k], mv_after[k]);
  GLfloat width = 0, size = 0, emission[4] = {1, 1, 1, 1};
  glGetFloatv(GL_LINE_WIDTH, &width);
  glGetFloatv(GL_POINT_SIZE, &size);
  glGetMaterialfv(GL_FRONT, GL_EMISSION, emission);
  EXPECT_EQ(width, 1.0f);
  EXPECT_EQ(size, 1.0f);
  EXPECT_EQ(emission[0] + emission[1] + emission[2], 0.0f);

  const double left[3] = {-3, 0, 0}, right[3] = {3, 0, 0}, top[3] = {0, 3, 0}, empty[3] = {0, -3, 0};
  EXPECT_EQ(pixel_at(left), 0xff0000UL);
  EXPECT_EQ(pixel_at(right), 0x00ff00UL);
  EXPECT_EQ(pixel_at(top), 0x0000ffUL);
  EXPECT_EQ(pixel_at(empty), 0UL);

  // A node-based object must name its parent; null draws nothing.
  PLIV_SphereDO *on_nodes = PLIV_Alloc_SphereDO(1, "nodes", "no-such-surface", NBSP_type);
  ASSERT_NE(on_nodes, nullptr);
  EXPECT_FALSE(PLIV_DrawSphereDO(on_nodes, sv_));  // parent not found
  EXPECT_FALSE(PLIV_DrawSphereDO(nullptr, sv_));
  PLIV_free_SphereDO(on_nodes);
  PLIV_free_SphereDO(points);
  PLIV_free_SphereDO(balls);
}

TEST_F(GLViewer, FreeSegmentsDrawInTheirColoursAndWidths) {
  look_down_z();
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glLineWidth(1.0f);
  const float n0[6] = {-5, 0, 0, 0, -5, 0}, n1[6] = {5, 0, 0, 0, 5, 0};
  const float colv[8] = {1, 0, 0, 1, 0, 1, 0, 1}, thickv[2] = {3, 5};
  PLIV_SegmentDO *SDO = PLIV_CreateSegmentDO(2, 0, 0, 1, "cross", "segments-1", 2.0f, nullptr, 0, "", nullptr,
                                             nullptr, nullptr, n0, n1, colv, thickv);
  ASSERT_NE(SDO, nullptr);
  SDO->StipPattern = 0xFFFF;
  const GLboolean stipple_before = glIsEnabled(GL_LINE_STIPPLE);
  ASSERT_TRUE(PLIV_DrawSegmentDO(SDO, sv_));
  GLfloat width = 0;
  glGetFloatv(GL_LINE_WIDTH, &width);
  EXPECT_EQ(width, 1.0f);
  EXPECT_EQ(glIsEnabled(GL_LINE_STIPPLE), stipple_before);
  const double on_red[3] = {3, 0, 0}, on_green[3] = {0, 3, 0}, off[3] = {3, 3, 0};
  EXPECT_EQ(pixel_at(on_red), 0xff0000UL);
  EXPECT_EQ(pixel_at(on_green), 0x00ff00UL);
  EXPECT_EQ(pixel_at(off), 0UL);
  SDO->Stipple = 7;
  EXPECT_FALSE(PLIV_DrawSegmentDO(SDO, sv_));
  glGetFloatv(GL_LINE_WIDTH, &width);
  EXPECT_EQ(width, 1.0f);
  PLIV_free_SegmentDO(SDO);
  EXPECT_FALSE(PLIV_DrawSegmentDO(nullptr, sv_));

  // node-based segments whose parent is neither a surface nor a graph
  const int ids[1] = {0};
  PLIV_SegmentDO *on_nodes = PLIV_CreateSegmentDO(1, 0, 2, 1, "nodes", "segments-2", 2.0f, "no-such-parent", 1, "",
                                                  nullptr, ids, ids, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(on_nodes, nullptr);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PLIV_DrawSegmentDO(on_nodes, sv_));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Object's parent surface/graph set not found."),
            std::string::npos);
  PLIV_free_SegmentDO(on_nodes);
}

TEST_F(GLViewer, CrossHairArmsShowTheAxesOutsideThePickPass) {
  look_down_z();
  glDisable(GL_DEPTH_TEST);
  glLineWidth(1.0f);
  ASSERT_NE(sv_->Ch, nullptr);  // made through the installed maker
  sv_->Ch->ShowSphere = 0;
  std::vector<unsigned char> px(kSize * kSize * 3);
  auto draw = [&] {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    EXPECT_TRUE(PLIV_DrawCrossHair(sv_));
    glFinish();
    glReadPixels(0, 0, kSize, kSize, GL_RGB, GL_UNSIGNED_BYTE, px.data());
  };
  auto count = [&](unsigned long rgb) {
    int n = 0;
    for (int i = 0; i < kSize * kSize; ++i)
      n += ((static_cast<unsigned long>(px[3 * i]) << 16) | (px[3 * i + 1] << 8) | px[3 * i + 2]) == rgb;
    return n;
  };
  draw();
  EXPECT_GT(count(0xff0000UL), 4);  // the x arms
  EXPECT_GT(count(0x00ff00UL), 4);  // the y arms
  const double centre[3] = {0, 0, 0};
  EXPECT_EQ(pixel_at(centre), 0UL);  // the gap
  GLfloat width = 0;
  glGetFloatv(GL_LINE_WIDTH, &width);
  EXPECT_EQ(width, 1.0f);
  EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
  sv_->DO_PickMode = 1;
  draw();
  EXPECT_EQ(count(0UL), kSize * kSize);
  sv_->DO_PickMode = 0;
  glEnable(GL_DEPTH_TEST);
}

TEST_F(GLViewer, WindowLinesRunBetweenTheirPixels) {
  glEnable(GL_LIGHTING);
  PLIV_GeomViewStruct &g = sv_->GVS[sv_->StdView];
  const float identity[4] = {0, 0, 0, 1};
  for (int k = 0; k < 4; ++k) g.currentQuat[k] = identity[k];
  sv_->iState = 0;
  if (sv_->FOV == nullptr) sv_->FOV = static_cast<float *>(std::calloc(1, sizeof(float)));  // the viewer frees it
  ASSERT_NE(sv_->FOV, nullptr);
  sv_->FOV[0] = 30.0f;
  sv_->Aspect = 1.0f;
  for (float &t : g.translateVec) t = 0.0f;
  look_down_z();
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  // Flushed rather than swapped, so the back buffer keeps the picture (the
  // fixture's window may not be on screen yet).
  PLIV_gl_window(0)->double_buffered = 0;
  testing::internal::CaptureStderr();
  EXPECT_TRUE(PLIV_DrawWindowLine(sv_, 10, 20, 54, 20, 0));
  EXPECT_TRUE(PLIV_DrawWindowLine(sv_, 10, 20, 54, 20, 0));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err.find("meth = 0"), err.rfind("meth = 0"));  // warned once
  EXPECT_NE(err.find("meth = 0"), std::string::npos);
  glFinish();
  glReadBuffer(GL_BACK);
  unsigned char px[3] = {};
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(32, kSize - 20 - 1, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, px);
  EXPECT_EQ(px[0], 255);  // magenta emission (the material's lighting adds to it)
  EXPECT_EQ(px[2], 255);
  glReadPixels(32, kSize - 40 - 1, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, px);
  EXPECT_EQ(px[0], 0);
  PLIV_gl_window(0)->double_buffered = 1;
}

// A flat 5 x 5 grid of nodes one unit apart in the view's plane.
PLIV_SurfaceObject *grid() {
  const int n = 5;
  auto *nodes = static_cast<float *>(std::malloc(n * n * 3 * sizeof(float)));
  auto *faces = static_cast<int *>(std::malloc((n - 1) * (n - 1) * 6 * sizeof(int)));
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      float *p = &nodes[3 * (j * n + i)];
      p[0] = static_cast<float>(i - 2);
      p[1] = static_cast<float>(j - 2);
      p[2] = 0.0f;
    }
  int f = 0;
  for (int j = 0; j + 1 < n; ++j)
    for (int i = 0; i + 1 < n; ++i) {
      const int a = j * n + i;
      const int t[6] = {a, a + 1, a + n + 1, a, a + n + 1, a + n};
      for (int k = 0; k < 6; ++k) faces[f++] = t[k];
    }
  PLIV_SurfaceObject *SO = PLIV_NewSO(&nodes, n * n, &faces, (n - 1) * (n - 1) * 2, nullptr);
  if (SO != nullptr && SO->FN == nullptr && SO->EL != nullptr)
    SO->FN = PLIV_Build_FirstNeighb(SO->EL, SO->N_Node, nullptr, 0);
  return SO;
}

TEST_F(GLViewer, NeighbourAlongAScreenDirection) {
  PLIV_SurfaceObject *SO = grid();
  ASSERT_NE(SO, nullptr);
  ASSERT_NE(SO->FN, nullptr);
  look_down_z();
  PLIV_GeomViewStruct &g = sv_->GVS[sv_->StdView];
  const float identity[4] = {0, 0, 0, 1};
  for (int k = 0; k < 4; ++k) g.currentQuat[k] = identity[k];
  for (int k = 0; k < 3; ++k) g.translateVec[k] = g.RotaCenter[k] = 0.0f;
  // Node 12 is the centre; window y runs downward, so "up" is (0, -1).
  struct Case {
    float jump;
    int node;
    double dx, dy;
    int expected;
  } cases[] = {
      {1, 12, 1, 0, 13},   // right
      {1, 12, 0, -1, 17},  // up the screen: the row above
      {2, 12, 1, 0, 14},   // two rings out
      {3, 12, 1, 0, 9},    // third ring (the diagonals run one way): (4, 1), right and a bit down
      {1, 14, 1, 0, -1},   // at the right edge nothing lies further right
      {3, 14, 1, 0, -1},   // in no ring either
  };
  for (const Case &c : cases) {
    sv_->KeyNodeJump = c.jump;
    const double dir[2] = {c.dx, c.dy};
    EXPECT_EQ(PLIV_NodeNeighborAlongScreenDirection(sv_, SO, c.node, dir), c.expected)
        << "jump " << c.jump << " node " << c.node << " dir " << c.dx << "," << c.dy;
  }
  EXPECT_EQ(PLIV_NodeNeighborAlongScreenDirection(sv_, nullptr, 0, nullptr), -2);
  PLIV_Free_Surface_Object(SO);
}

struct GLSnapshot {
  GLboolean caps[6];
  GLint poly[2];
  GLint client[3];
  bool operator==(const GLSnapshot &o) const {
    for (int k = 0; k < 6; ++k)
      if (caps[k] != o.caps[k]) return false;
    return poly[0] == o.poly[0] && poly[1] == o.poly[1] && client[0] == o.client[0] && client[1] == o.client[1] &&
           client[2] == o.client[2];
  }
};

GLSnapshot snapshot() {
  GLSnapshot s{};
  const GLenum caps[6] = {GL_LIGHTING, GL_POLYGON_STIPPLE, GL_DEPTH_TEST, GL_POLYGON_OFFSET_FILL, GL_COLOR_MATERIAL,
                          GL_CULL_FACE};
  for (int k = 0; k < 6; ++k) s.caps[k] = glIsEnabled(caps[k]);
  glGetIntegerv(GL_POLYGON_MODE, s.poly);
  s.client[0] = glIsEnabled(GL_VERTEX_ARRAY);
  s.client[1] = glIsEnabled(GL_COLOR_ARRAY);
  s.client[2] = glIsEnabled(GL_NORMAL_ARRAY);
  return s;
}

TEST_F(GLViewer, MeshWithoutColoursDrawsPinkAndLeavesTheStateAsFound) {
  PLIV_SurfaceObject *SO = square();
  ASSERT_NE(SO, nullptr);
  glDisable(GL_LIGHTING);  // the flat colour itself, not its shading
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluPerspective(30.0, 1.0, 1.0, 900.0);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  gluLookAt(0, 0, 30, 0, 0, 0, 0, 1, 0);

  struct Case {
    int so_trans, sv_trans, sv_poly;
  } cases[] = {{1, 1, 1}, {9, 1, 1}, {0, 9, 2}, {17, 1, 1}};
  for (const Case &c : cases) {
    SO->TransMode = c.so_trans;
    sv_->TransMode = c.sv_trans;
    sv_->PolyMode = c.sv_poly;
    const GLSnapshot before = snapshot();
    PLIV_DrawMesh(SO, sv_);
    EXPECT_TRUE(before == snapshot()) << c.so_trans << " " << c.sv_trans;
    EXPECT_EQ(sv_->PolyMode, c.sv_poly);
  }

  SO->TransMode = 1;
  sv_->TransMode = 1;
  sv_->PolyMode = 1;
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  // The missing colours are entered in the message log once per draw.
  DList *log = PLIV_message_log();
  ASSERT_NE(log, nullptr);
  auto pink_entries = [&] {
    int n = 0;
    for (DListElmt *e = log->head; e != nullptr; e = e->next)
      n += std::string(static_cast<PLIV_MessageData *>(e->data)->text) == "Null Color Pointer, going pink";
    return n;
  };
  const int logged = pink_entries();
  PLIV_DrawMesh(SO, sv_);
  EXPECT_EQ(pink_entries(), logged + 1);
  glFinish();
  unsigned char px[4] = {};
  glReadBuffer(GL_BACK);
  glReadPixels(kSize / 2, kSize / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
  EXPECT_EQ(px[0], 255);
  EXPECT_EQ(px[1], 0);
  EXPECT_EQ(px[2], 255);
  glReadPixels(1, 1, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
  EXPECT_EQ(px[0], 0);  // outside the square: the background

  // The selected node carries its marker sphere (emissive, so lit or not).
  SO->NodeMarker = PLIV_Alloc_SphereMarker();
  ASSERT_NE(SO->NodeMarker, nullptr);
  SO->SelectedNode = 2;
  sv_->ShowSelectedNode = 1;
  glEnable(GL_LIGHTING);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  const GLSnapshot marked = snapshot();
  PLIV_DrawMesh(SO, sv_);
  EXPECT_TRUE(marked == snapshot());
  glFinish();
  std::vector<unsigned char> all(kSize * kSize * 3);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, kSize, kSize, GL_RGB, GL_UNSIGNED_BYTE, all.data());
  int marker = 0;
  for (int i = 0; i < kSize * kSize; ++i)
    marker += std::abs(all[3 * i] - 128) <= 1 && std::abs(all[3 * i + 1] - 128) <= 1 && all[3 * i + 2] == 255;
  EXPECT_GT(marker, 3);
  // Faces of another size stop the drawing: no attached marker either.
  SO->FaceSetDim = 5;
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  testing::internal::CaptureStderr();
  PLIV_DrawMesh(SO, sv_);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Oh no you don't"), std::string::npos);
  EXPECT_TRUE(marked == snapshot());
  glFinish();
  glReadPixels(0, 0, kSize, kSize, GL_RGB, GL_UNSIGNED_BYTE, all.data());
  marker = 0;
  for (int i = 0; i < kSize * kSize; ++i)
    marker += std::abs(all[3 * i] - 128) <= 1 && std::abs(all[3 * i + 1] - 128) <= 1 && all[3 * i + 2] == 255;
  EXPECT_EQ(marker, 0);
  SO->FaceSetDim = 3;
  sv_->ShowSelectedNode = 0;
  glDisable(GL_LIGHTING);

  // Invisible: nothing drawn.
  SO->TransMode = 17;
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  PLIV_DrawMesh(SO, sv_);
  glFinish();
  glReadPixels(kSize / 2, kSize / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
  EXPECT_EQ(px[0], 0);
  PLIV_Free_Surface_Object(SO);
}

// A plane is seen from behind with back faces culled, and its own render
// mode and the viewer's culling are as found afterwards.
TEST_F(GLViewer, PlanesShowFromBothSidesAndLeaveModesAsFound) {
  look_down_z();
  glEnable(GL_LIGHTING);
  sv_->BF_Cull = 1;
  PLIV_CullOption(sv_, "Apply");
  PLIV_PlaneDO *PDO = PLIV_Alloc_PlaneDO(1, "plane", PL_type);
  ASSERT_NE(PDO, nullptr);
  const float eq[4] = {0, 0, -1, 0};  // its normal away from the eye: a back face
  for (int k = 0; k < 4; ++k) PDO->pleq[k] = eq[k];
  for (float &h : PDO->DefaultBox) h = 2.0f;
  const double centre[3] = {0, 0, 0}, outside[3] = {0, 4, 0};
  for (int poly : {1, 2}) {
    PDO->PolyMode = poly;
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    const GLSnapshot before = snapshot();
    ASSERT_TRUE(PLIV_DrawPlaneDO(PDO, sv_));
    EXPECT_TRUE(before == snapshot()) << poly;
    EXPECT_EQ(pixel_at(outside), 0UL);
    std::vector<unsigned char> px(kSize * kSize * 3);
    glReadPixels(0, 0, kSize, kSize, GL_RGB, GL_UNSIGNED_BYTE, px.data());
    int lit = 0;
    for (int i = 0; i < kSize * kSize; ++i) lit += px[3 * i] != 0;
    if (poly == 1) {
      EXPECT_NE(pixel_at(centre), 0UL);
    } else {
      EXPECT_EQ(pixel_at(centre), 0UL);  // only the outline
      EXPECT_GT(lit, 10);
    }
  }
  PDO->PolyMode = 4;
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  ASSERT_TRUE(PLIV_DrawPlaneDO(PDO, sv_));
  EXPECT_EQ(pixel_at(centre), 0UL);
  PLIV_free_PlaneDO(PDO);
  sv_->BF_Cull = 0;
  PLIV_CullOption(sv_, "Apply");
}

// "Apply" sets the viewer's culling and says so, in the log as well;
// "Hold" and "Restore" change the GL state in silence, and a plane index
// past the sixth gives the first plane with a logged error.
TEST_F(GLViewer, CullingApplyIsAnnouncedAndLogged) {
  // The log the viewer's start-up put in force: the reports reach it only
  // through that connection.
  DList *log = PLIV_message_log();
  ASSERT_NE(log, nullptr);
  auto texts = [&] {
    std::vector<std::string> out;
    for (DListElmt *e = log->head; e != nullptr; e = e->next)
      out.emplace_back(static_cast<PLIV_MessageData *>(e->data)->text);
    return out;
  };
  const struct {
    int mode;
    const char *text;
    GLboolean enabled;
    GLint face;
  } cases[] = {{1, "BackFace Culling enabled.", GL_TRUE, GL_BACK},
               {2, "FrontFace Culling enabled.", GL_TRUE, GL_FRONT},
               {0, "Culling disabled.", GL_FALSE, -1}};
  for (const auto &c : cases) {
    sv_->BF_Cull = static_cast<decltype(sv_->BF_Cull)>(c.mode);
    testing::internal::CaptureStderr();
    PLIV_CullOption(sv_, "apply");
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(c.text), std::string::npos) << err;
    EXPECT_NE(err.find("Notice PLIV_CullOption"), std::string::npos) << err;
    ASSERT_FALSE(texts().empty());
    EXPECT_EQ(texts().back(), c.text);
    EXPECT_EQ(static_cast<PLIV_MessageData *>(log->tail->data)->kind, MLK_Notice);
    EXPECT_EQ(glIsEnabled(GL_CULL_FACE), c.enabled) << c.mode;
    if (c.face >= 0) {
      GLint face = 0;
      glGetIntegerv(GL_CULL_FACE_MODE, &face);
      EXPECT_EQ(face, c.face);
    }
  }
  sv_->BF_Cull = 1;
  const std::size_t logged = texts().size();
  testing::internal::CaptureStderr();
  PLIV_CullOption(sv_, "Hold");
  EXPECT_EQ(glIsEnabled(GL_CULL_FACE), GL_FALSE);
  PLIV_CullOption(sv_, "Restore");
  EXPECT_EQ(glIsEnabled(GL_CULL_FACE), GL_TRUE);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(texts().size(), logged);
  EXPECT_EQ(sv_->BF_Cull, 1);

  EXPECT_EQ(PLIV_index_to_clip_plane(5), 12293);
  for (int bad : {6, -1}) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(PLIV_index_to_clip_plane(bad), 12288);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("You are not to have more than 6 planes!!!"),
              std::string::npos);
    EXPECT_EQ(texts().back(), "You are not to have more than 6 planes!!!");
    EXPECT_EQ(static_cast<PLIV_MessageData *>(log->tail->data)->kind, MLK_Error);
  }
  sv_->BF_Cull = 0;
  PLIV_CullOption(sv_, "Restore");
}

// A box mask is drawn filled, and as a wire box of square faces (no
// diagonal across its front) while the viewer moves it.
TEST_F(GLViewer, BoxMasksAreFilledOrWireBoxes) {
  look_down_z();
  glDisable(GL_LIGHTING);
  float hw[3] = {2, 2, 2};
  const float red[4] = {1, 0, 0, 1};
  PLIV_MaskDO mask{};
  std::snprintf(mask.mtype, sizeof mask.mtype, "box");
  char id[] = "mask-1";
  mask.idcode_str = id;
  mask.SO = PLIV_box_surface(hw, nullptr, red, 1);
  ASSERT_NE(mask.SO, nullptr);
  const double centre[3] = {0, 0, 2};
  std::vector<unsigned char> px(kSize * kSize * 3);
  auto lit_near_centre = [&] {
    glFinish();
    glReadPixels(0, 0, kSize, kSize, GL_RGB, GL_UNSIGNED_BYTE, px.data());
    int lit = 0;
    for (int y = kSize / 2 - 2; y <= kSize / 2 + 2; ++y)
      for (int x = kSize / 2 - 2; x <= kSize / 2 + 2; ++x) lit += px[3 * (y * kSize + x)] != 0;
    return lit;
  };
  for (int moving : {0, 1}) {
    char moving_id[] = "mask-1";
    sv_->MouseMode = moving ? 2 : 0;
    sv_->MouseMode_ado_idcode_str = moving ? moving_id : nullptr;
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    const GLSnapshot before = snapshot();
    ASSERT_TRUE(PLIV_DrawMaskDO(&mask, sv_));
    EXPECT_TRUE(before == snapshot());
    if (moving) {
      EXPECT_EQ(lit_near_centre(), 0);
      int lit = 0;
      for (int i = 0; i < kSize * kSize; ++i) lit += px[3 * i] != 0;
      EXPECT_GT(lit, 20);  // the edges
    } else {
      EXPECT_EQ(pixel_at(centre), 0xff0000UL);
      EXPECT_EQ(lit_near_centre(), 25);
    }
  }
  sv_->MouseMode = 0;
  sv_->MouseMode_ado_idcode_str = nullptr;
  EXPECT_EQ(mask.SO->FaceSetDim, 3);  // its triangles back in place
  EXPECT_EQ(mask.SO->N_FaceSet, 12);
  mask.SO->PolyMode = 1;
  mask.SO = (PLIV_Free_Surface_Object(mask.SO), nullptr);
  EXPECT_FALSE(PLIV_DrawMaskDO(&mask, sv_));  // no drawing surface
}

// With the hemispheres pried apart, a mask dropped at a point also shows a
// copy of its corners as points centred on that point.
TEST_F(GLViewer, PriedMaskShowsAPointCopyAtItsDropPoint) {
  look_down_z();
  glDisable(GL_LIGHTING);
  float hw[3] = {2, 2, 2}, cen[3] = {0, 0, 0};
  const float red[4] = {1, 0, 0, 1};
  PLIV_MaskDO mask{};
  std::snprintf(mask.mtype, sizeof mask.mtype, "Box");  // any case
  char id[] = "mask-2", host[] = "no-such-surface";
  mask.idcode_str = id;
  mask.cen = cen;
  mask.N_obj = 1;
  mask.SO = PLIV_box_surface(hw, nullptr, red, 1);
  ASSERT_NE(mask.SO, nullptr);
  mask.Parent_idcode_str = host;
  mask.Parent_datum_index = -1;
  const float drop[3] = {5, 5, 0};
  for (int k = 0; k < 3; ++k) mask.drop_xyz[k] = drop[k];
  mask.has_drop_xyz = 1;
  const double corner[3] = {7, 7, 2}, far_corner[3] = {3, 3, -2}, centre[3] = {0, 0, 2};
  PLIV_GeomViewStruct &g = sv_->GVS[sv_->StdView];
  for (float pry : {0.0f, 30.0f}) {
    g.LHpry[0] = pry;
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    ASSERT_TRUE(PLIV_DrawMaskDO(&mask, sv_));
    EXPECT_EQ(pixel_at(centre), 0xff0000UL);  // the box itself
    EXPECT_EQ(pixel_at(corner), pry != 0 ? 0xff0000UL : 0UL) << pry;
    EXPECT_EQ(pixel_at(far_corner), pry != 0 ? 0xff0000UL : 0UL) << pry;
  }
  g.LHpry[0] = 0;
  EXPECT_EQ(mask.SO->PolyMode, 1);  // filled again after the point copy
  EXPECT_EQ(mask.SO->N_FaceSet, 12);
  mask.SO = (PLIV_Free_Surface_Object(mask.SO), nullptr);
}
}  // namespace
