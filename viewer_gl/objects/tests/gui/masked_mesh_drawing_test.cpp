// A surface drawn through its draw patches under the private X server: the
// faces of the masked nodes fully drawn, the context patch stippled, the
// pick pass and an unmasked surface drawing nothing extra, the GL state as
// found.
#include "viewer_gl/objects/masked_mesh_drawing.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "markup/ni_element.h"
#include "surface/objects/icosahedron.h"
#include "surface/objects/markup_object_files.h"
#include "surface/objects/markup_objects.h"
#include "tests/support/oracle.h"
#include "viewer/objects/display_objects.h"
#include "viewer/records/draw_patches.h"
#include "viewer/objects/mappable_surface.h"
#include "viewer_gl/surfaces/mesh_drawing.h"
#include "viewer_gl/objects/tests/gui/gl_viewer_fixture.h"

// The GL headers come after GoogleTest's.
#include <GL/gl.h>

namespace {

using MaskedMesh = objects_drawing_test::GLViewer;
using objects_drawing_test::kSize;

// Fractions of pink pixels in a band of columns x0..x1 over rows 28..36.
double pink_fraction(int x0, int x1) {
  glFinish();
  std::vector<unsigned char> px(static_cast<size_t>(kSize * kSize * 4));
  glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
  int pink = 0, all = 0;
  for (int y = 28; y <= 36; ++y)
    for (int x = x0; x <= x1; ++x, ++all) {
      const unsigned char *p = &px[static_cast<size_t>(4 * (y * kSize + x))];
      pink += p[0] == 255 && p[1] == 0 && p[2] == 255;
    }
  return static_cast<double>(pink) / all;
}

TEST_F(MaskedMesh, MaskedNodesDrawnFullyAndTheRestAsStippledContext) {
  testing::internal::CaptureStderr();
  PLIV_SurfaceObject *SO = PLIV_Bexalite(8.0f, 3, nullptr, "y", 1);
  const bool ok = SO && PLIV_PrepAddmappableSO(SO, PLIVg_DOv, &PLIVg_N_DOv, 0, PLIVg_CF->DsetList);
  testing::internal::GetCapturedStderr();
  ASSERT_TRUE(ok);
  ASSERT_NE(SO->DW, nullptr);
  sv_->TransMode = sv_->PolyMode = 1;

  // without a mask: one patch, the whole surface, as the plain drawing
  clear();
  testing::internal::CaptureStderr();
  PLIV_DrawMesh_mask(SO, sv_);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(pink_fraction(10, 24), 1.0);
  EXPECT_EQ(pink_fraction(40, 54), 1.0);

  // the nodes right of x = 0
  auto *mask = static_cast<unsigned char *>(std::calloc(static_cast<size_t>(SO->N_Node), 1));
  int n = 0;
  for (int i = 0; i < SO->N_Node; ++i) n += mask[i] = SO->NodeList[3 * i] > 0;
  SO->DW->nodemask = mask;
  SO->DW->N_nodemask = n;
  ++SO->DW->regenID;
  const GLboolean stipple = glIsEnabled(GL_POLYGON_STIPPLE);
  GLint modes[2] = {0, 0};
  glGetIntegerv(GL_POLYGON_MODE, modes);
  clear();
  testing::internal::CaptureStderr();
  PLIV_DrawMesh_mask(SO, sv_);
  const std::string err = testing::internal::GetCapturedStderr();
  const double left = pink_fraction(10, 24), right = pink_fraction(40, 54);
  EXPECT_EQ(right, 1.0) << err;
  EXPECT_GT(left, 0.2) << err;
  EXPECT_LT(left, 0.9) << err;
  EXPECT_EQ(glIsEnabled(GL_POLYGON_STIPPLE), stipple);
  GLint after[2] = {0, 0};
  glGetIntegerv(GL_POLYGON_MODE, after);
  EXPECT_EQ(after[0], modes[0]);
  GLint arrays = 0;
  glGetIntegerv(GL_VERTEX_ARRAY, &arrays);
  EXPECT_EQ(arrays, 0);

  // the pick pass draws no surface
  sv_->DO_PickMode = 1;
  clear();
  PLIV_DrawMesh_mask(SO, sv_);
  EXPECT_EQ(pink_fraction(10, 54), 0.0);
  sv_->DO_PickMode = 0;
}

}  // namespace

namespace {

// The share of pixels of colour (r, g, b) over rows 28..36, columns 10..54.
double colour_fraction(unsigned char r, unsigned char g, unsigned char b) {
  glFinish();
  std::vector<unsigned char> px(static_cast<size_t>(kSize * kSize * 4));
  glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
  int hit = 0, all = 0;
  for (int y = 28; y <= 36; ++y)
    for (int x = 10; x <= 54; ++x, ++all) {
      const unsigned char *p = &px[static_cast<size_t>(4 * (y * kSize + x))];
      hit += p[0] == r && p[1] == g && p[2] == b;
    }
  return static_cast<double>(hit) / all;
}

}  // namespace

// A texture of a markup object bound to the surface replaces the node
// colours, in the plain and in the patched drawing; a texture whose image
// could not be read keeps the surface from being drawn and leaves the GL
// state as it was.
TEST_F(MaskedMesh, BoundTextureCoversTheMesh) {
  ornu_test::TempDir tmp;
  const std::string ppm = tmp.write("green.ppm", std::string("P6\n2 2\n255\n") + std::string("\x00\xff\x00", 3) +
                                                     std::string("\x00\xff\x00", 3) + std::string("\x00\xff\x00", 3) +
                                                     std::string("\x00\xff\x00", 3));
  testing::internal::CaptureStderr();
  PLIV_SurfaceObject *SO = PLIV_Bexalite(8.0f, 3, nullptr, "y", 1);
  const bool ok = SO && PLIV_PrepAddmappableSO(SO, PLIVg_DOv, &PLIVg_N_DOv, 0, PLIVg_CF->DsetList);
  testing::internal::GetCapturedStderr();
  ASSERT_TRUE(ok);
  sv_->TransMode = sv_->PolyMode = 1;
  clear();
  testing::internal::CaptureStderr();
  PLIV_DrawMesh(SO, sv_);
  (void)testing::internal::GetCapturedStderr();
  EXPECT_EQ(colour_fraction(255, 0, 255), 1.0);  // no colours: pink

  PLIV_NIDO *nido = PLIV_BlankNIDO(nullptr, "skin", SO->idcode_str, "mobile", nullptr);
  ASSERT_NE(nido, nullptr);
  NI_element *tex = NI_new_data_element("Tex", 0);
  NI_set_attribute(tex, "filename", ppm.c_str());
  NI_set_attribute(tex, "mix_mode", "replace");
  NI_set_attribute(tex, "coord_gen", "object");
  NI_add_to_group(nido->ngr, tex);
  ASSERT_TRUE(PLIV_AddDO(PLIVg_DOv, &PLIVg_N_DOv, nido, NIDO_type, PLIV_LOCAL));
  for (auto draw : {PLIV_DrawMesh, PLIV_DrawMesh_mask}) {
    clear();
    testing::internal::CaptureStderr();
    draw(SO, sv_);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(colour_fraction(0, 255, 0), 1.0) << err;
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_S));
  }
  EXPECT_STREQ(NI_get_attribute(tex, "read_status"), "read");
  EXPECT_NE(NI_get_attribute(tex, "texName"), nullptr);

  NI_set_attribute(tex, "read_status", "fail");
  const GLboolean stipple = glIsEnabled(GL_POLYGON_STIPPLE);
  clear();
  testing::internal::CaptureStderr();
  PLIV_DrawMesh(SO, sv_);
  (void)testing::internal::GetCapturedStderr();
  EXPECT_EQ(colour_fraction(0, 0, 0), 1.0);
  EXPECT_EQ(glIsEnabled(GL_POLYGON_STIPPLE), stipple);
  GLint arrays = 0;
  glGetIntegerv(GL_VERTEX_ARRAY, &arrays);
  EXPECT_EQ(arrays, 0);
  EXPECT_EQ(SO->glar_NodeList, SO->NodeList);  // the display coordinates swapped back
}
