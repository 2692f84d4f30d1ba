// Segments standing on the nodes of a surface, drawn under the private X
// server: segments between two nodes and from a node along a vector in
// their own colours, the balls on their nodes, the pick pass with one
// colour identity per segment, and the GL state as found afterwards.
#include "viewer_gl/objects/segment_drawing.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "surface/objects/segment_objects.h"
#include "surface/objects/surface_object.h"
#include "viewer/objects/display_objects.h"
#include "viewer/records/colour_ids.h"
#include "viewer_gl/objects/tests/gui/gl_viewer_fixture.h"

// The GL headers come after GoogleTest's.
#include <GL/gl.h>

namespace {

using objects_drawing_test::centre_of;
using Px = std::array<unsigned char, 4>;

using Rgb = std::array<unsigned char, 3>;
const Rgb kBlack = {0, 0, 0}, kRed = {255, 0, 0}, kGreen = {0, 255, 0};

class SegmentDrawing : public objects_drawing_test::GLViewer {
 protected:
  void SetUp() override {
    GLViewer::SetUp();
    if (HasFatalFailure()) return;
    // nodes 0, 1, 2, 3 at the centres of pixels (6, 32), (57, 32), (32, 57)
    // and (32, 6); two triangles
    float *nodes = static_cast<float *>(std::malloc(12 * sizeof(float)));
    int *faces = static_cast<int *>(std::malloc(6 * sizeof(int)));
    const float lo = centre_of(6), mid = centre_of(32), hi = centre_of(57);
    const float n[12] = {lo, mid, 0, hi, mid, 0, mid, hi, 0, mid, lo, 0};
    const int f[6] = {0, 1, 2, 0, 3, 1};
    std::memcpy(nodes, n, sizeof n);
    std::memcpy(faces, f, sizeof f);
    testing::internal::CaptureStderr();
    SO = PLIV_NewSO(&nodes, 4, &faces, 2, nullptr);
    const bool added = SO != nullptr && PLIV_AddDO(PLIVg_DOv, &PLIVg_N_DOv, SO, SO_type, PLIV_LOCAL);
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(added) << err;
    // Colours come through the materials' emission.
    glEnable(GL_LIGHTING);
    glDisable(GL_LIGHT0);
    const GLfloat none[4] = {0, 0, 0, 1};
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, none);
  }
  void TearDown() override {
    glDisable(GL_LIGHTING);
    GLViewer::TearDown();
  }
  // Segments 0 -> 1 in red and 2 -> 3 in green (NodeBased 2), or from
  // nodes 0 and 2 along (5, 0) and (0, -5), 16 pixels (NodeBased 1).
  PLIV_SegmentDO *segments(int node_based, int oriented) {
    const int from[2] = {0, 2}, to[2] = {1, 3};
    const float along[6] = {5, 0, 0, 0, -5, 0}, colv[8] = {1, 0, 0, 1, 0, 1, 0, 1};
    return PLIV_CreateSegmentDO(2, oriented, node_based, 0, "on-nodes", nullptr, 1.0f, SO->idcode_str, SO_type, "",
                                nullptr, from, to, nullptr, node_based == 1 ? along : nullptr, colv, nullptr);
  }
  // The colour of pixel (x, y); lit lines take the alpha of their diffuse
  // material, none.
  Rgb at(int x, int y) {
    const Px p = pixel(x, y);
    return {p[0], p[1], p[2]};
  }
  PLIV_SurfaceObject *SO = nullptr;
};

TEST_F(SegmentDrawing, SegmentsOnNodesShowTheirColours) {
  glLineWidth(2.0f);
  const GLboolean smooth = glIsEnabled(GL_LINE_SMOOTH);
  PLIV_SegmentDO *between = segments(2, 0);
  ASSERT_NE(between, nullptr);
  clear();
  ASSERT_TRUE(PLIV_DrawSegmentDO(between, sv_));
  EXPECT_EQ(at(44, 32), kRed);
  EXPECT_EQ(at(20, 32), kRed);
  EXPECT_EQ(at(32, 44), kGreen);
  EXPECT_EQ(at(32, 20), kGreen);
  EXPECT_EQ(at(44, 44), kBlack);
  GLfloat width = 0;
  glGetFloatv(GL_LINE_WIDTH, &width);
  EXPECT_EQ(width, 2.0f);
  EXPECT_EQ(glIsEnabled(GL_LINE_SMOOTH), smooth);
  PLIV_free_SegmentDO(between);

  PLIV_SegmentDO *along = segments(1, 0);
  ASSERT_NE(along, nullptr);
  clear();
  ASSERT_TRUE(PLIV_DrawSegmentDO(along, sv_));
  EXPECT_EQ(at(14, 32), kRed);
  EXPECT_EQ(at(26, 32), kBlack);
  EXPECT_EQ(at(32, 49), kGreen);
  EXPECT_EQ(at(32, 38), kBlack);
  // A failed preparation leaves the line width at the object's.
  along->LineWidth = 3.0f;
  along->Stipple = 5;
  glLineWidth(2.0f);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PLIV_DrawSegmentDO(along, sv_));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Unrecognized Stipple option 5"), std::string::npos);
  glGetFloatv(GL_LINE_WIDTH, &width);
  EXPECT_EQ(width, 3.0f);
  PLIV_free_SegmentDO(along);
  glLineWidth(1.0f);
}

TEST_F(SegmentDrawing, BallsSitOnTheFirstNodeOfEachSegment) {
  PLIV_SegmentDO *balls = segments(2, 1);
  ASSERT_NE(balls, nullptr);
  clear();
  ASSERT_TRUE(PLIV_DrawSegmentDO(balls, sv_));
  const float r = SO->EL != nullptr && SO->EL->AvgLe > 0 ? 0.25f * SO->EL->AvgLe : 0.25f;
  const int d = static_cast<int>(0.6f * r * objects_drawing_test::kSize / 20.0f);
  ASSERT_GT(d, 1);  // the ball is wider than the lines
  EXPECT_EQ(at(6, 32 + d), kRed);
  EXPECT_EQ(at(32 + d, 57), kGreen);
  EXPECT_EQ(at(57, 32 + d), kBlack);  // no ball at the second node
  PLIV_free_SegmentDO(balls);
}

TEST_F(SegmentDrawing, PickPassPaintsOneIdentityPerSegment) {
  PLIV_SegmentDO *between = segments(2, 0);
  ASSERT_NE(between, nullptr);
  sv_->DO_PickMode = 1;
  sv_->pick_colid_list = PLIV_New_Pick_Colid_list();
  glEnable(GL_DITHER);
  clear();
  ASSERT_TRUE(PLIV_DrawSegmentDO(between, sv_));
  EXPECT_TRUE(glIsEnabled(GL_DITHER));
  EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
  const int where[2][2] = {{44, 32}, {32, 44}};
  for (int s = 0; s < 2; ++s) {
    const Px px = pixel(where[s][0], where[s][1]);
    int64_t datum = -1;
    const PLIV_PICK_COLID_RANGE *range = PLIV_Find_Colid_Range(sv_, PLIV_colid_from_rgba(px.data()), &datum);
    ASSERT_NE(range, nullptr) << s;
    EXPECT_STREQ(range->primitive, "segments");
    EXPECT_EQ(datum, s);
  }
  glDisable(GL_DITHER);
  sv_->DO_PickMode = 0;
  PLIV_free_SegmentDO(between);
}

}  // namespace
