// Markup and the objects drawn on surfaces under the private X server: ROI
// paths and outlines, markup object files (hostile ones give messages),
// markup elements, text lines and word boxes, texture frames loaded only
// after a repaint, axes, and contours of the current plane.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "markup/ni_element.h"
#include "surface/colour/overlay_planes.h"
#include "surface/colour/overlay_record.h"
#include "surface/colour/plane_order.h"
#include "surface/datasets/column_types.h"
#include "surface/datasets/object_type_names.h"
#include "surface/datasets/surface_dataset_add_columns.h"
#include "surface/datasets/surface_dataset_list.h"
#include "surface/datasets/surface_dataset_types.h"
#include "surface/datasets/surface_markup.h"
#include "surface/objects/axis_objects.h"
#include "surface/objects/contour_edges.h"
#include "surface/objects/drawn_rois.h"
#include "surface/objects/markup_object_files.h"
#include "surface/objects/markup_objects.h"
#include "surface/objects/surface_object.h"
#include "tests/support/gui/private_display.h"
#include "tests/support/gui/real_startups.h"
#include "tests/support/oracle.h"
#include "viewer/graphs/tests/graph_fixture.h"
#include "viewer/objects/display_objects.h"
#include "viewer/objects/mappable_surface.h"
#include "viewer/objects/object_controller.h"
#include "viewer_gl/graphs/axis_drawing.h"
#include "viewer_gl/graphs/graph_matrix_drawing.h"
#include "viewer_gl/graphs/markup_drawing.h"
#include "viewer_gl/graphs/surface_attachments.h"
#include "viewer_gl/graphs/tests/gui/graph_drawing_fixture.h"

// The X and GL headers come after GoogleTest's.
#include <GL/freeglut.h>
#include <GL/gl.h>
#include <GL/glx.h>

using namespace graph_drawing_test;

namespace {

bool face_list_colour(unsigned long px) {
  const long r = (px >> 16) & 0xff, g = (px >> 8) & 0xff, b = px & 0xff;
  return std::labs(r - 204) <= 1 && std::labs(g - 77) <= 1 && b == 255;
}

// Two triangles over the square -8..8; nodes 0 (-8,-8), 1 (8,-8), 2 (-8,8), 3 (8,8).
PLIV_SurfaceObject *two_triangles() {
  float *nodes = static_cast<float *>(std::malloc(12 * sizeof(float)));
  int *faces = static_cast<int *>(std::malloc(6 * sizeof(int)));
  const float n[12] = {-8, -8, 0, 8, -8, 0, -8, 8, 0, 8, 8, 0};
  const int f[6] = {0, 1, 2, 1, 3, 2};
  std::memcpy(nodes, n, sizeof n);
  std::memcpy(faces, f, sizeof f);
  return PLIV_NewSO(&nodes, 4, &faces, 2, nullptr);
}

PLIV_DrawnROI *stroke_roi(const char *parent, std::vector<int> path, int status, int type) {
  PLIV_DrawnROI *roi = PLIV_AllocateDrawnROI(parent, status, type, nullptr, 1);
  PLIV_ROI_DATUM *d = PLIV_AllocROIDatum();
  d->Type = 4;
  d->N_n = static_cast<int>(path.size());
  d->nPath = static_cast<int *>(std::malloc(sizeof(int) * path.size()));
  std::memcpy(d->nPath, path.data(), sizeof(int) * path.size());
  dlist_ins_next(roi->ROIstrokelist, roi->ROIstrokelist->tail, d);
  return roi;
}

TEST_F(GraphDrawing, RoisShowTheirPathsAndOutlines) {
  PLIV_SurfaceObject *SO = two_triangles();
  ASSERT_NE(SO, nullptr);
  ASSERT_TRUE(PLIV_AddDO(PLIVg_DOv, &PLIVg_N_DOv, SO, SO_type, PLIV_LOCAL));
  // an open path being drawn along the bottom and right sides
  PLIV_DrawnROI *open = stroke_roi(SO->idcode_str, {0, 1, 3}, 0, 0);
  ASSERT_TRUE(PLIV_AddDO(PLIVg_DOv, &PLIVg_N_DOv, open, ROIdO_type, PLIV_LOCAL));
  // a finished ROI outlined along the left and top sides, with an edge
  // naming a node the surface lacks
  PLIV_DrawnROI *done = stroke_roi(SO->idcode_str, {0, 2, 3}, 1, 1);
  const PLIV_CONTOUR_EDGES ce[3] = {{0, 2}, {2, 3}, {3, 77}};
  done->CE = std::malloc(sizeof ce);
  std::memcpy(done->CE, ce, sizeof ce);
  done->N_CE = 3;
  const float magenta[4] = {1, 0, 1, 1};
  std::memcpy(done->FillColor, magenta, sizeof magenta);
  ASSERT_TRUE(PLIV_AddDO(PLIVg_DOv, &PLIVg_N_DOv, done, ROIdO_type, PLIV_LOCAL));
  // plain ROIs whose indices lie outside the surface draw what is inside
  const int faces[2] = {1, 900}, edges[2] = {-3, 100000};
  PLIV_ROI *pf = PLIV_AllocateROI(SO->idcode_str, 3, "faces", 2, faces);
  PLIV_ROI *pe = PLIV_AllocateROI(SO->idcode_str, 2, "edges", 2, edges);
  ASSERT_TRUE(PLIV_AddDO(PLIVg_DOv, &PLIVg_N_DOv, pf, ROIO_type, PLIV_LOCAL));
  ASSERT_TRUE(PLIV_AddDO(PLIVg_DOv, &PLIVg_N_DOv, pe, ROIO_type, PLIV_LOCAL));

  for (int contour_mode : {1, 0}) {
    PLIVg_CF->ROI_ContourMode = static_cast<unsigned char>(contour_mode);
    look_down_z();
    ASSERT_TRUE(PLIV_Draw_SO_ROI(SO, PLIVg_DOv, PLIVg_N_DOv, sv_));
    EXPECT_EQ(world_pixel(0, -8), 0x00ff00UL);               // path 0-1 of the open ROI
    EXPECT_EQ(world_pixel(-8, 0), contour_mode ? 0xff00ffUL : 0UL);  // outline 0-2 in the fill colour
    // face 1 (1, 3, 2), drawn later in the face-list colour, covers the path
    // 1-3 and the outline 2-3; its diagonal shows it alone
    const double on_face[3][2] = {{8, 2}, {0, 8}, {0, 0}};
    for (const auto &p : on_face) EXPECT_TRUE(face_list_colour(world_pixel(p[0], p[1]))) << p[0] << "," << p[1];
  }
  // a drawn ROI without stroke list stops the drawing
  dlist_destroy(open->ROIstrokelist);
  std::free(open->ROIstrokelist);
  open->ROIstrokelist = nullptr;
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PLIV_Draw_SO_ROI(SO, PLIVg_DOv, PLIVg_N_DOv, sv_));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("NULL ROIstrokeList."), std::string::npos);
}

// Markup object files a user (or anyone) may hand the viewer: hostile
// sizes, missing fields and non-finite numbers give their messages and
// draw the rest; nothing reads past a buffer (the sanitizer build).
TEST_F(GraphDrawing, HostileMarkupObjectFilesGiveMessagesAndDrawTheRest) {
  PLIV_SurfaceObject *SO = two_triangles();
  ASSERT_TRUE(PLIV_AddDO(PLIVg_DOv, &PLIVg_N_DOv, SO, SO_type, PLIV_LOCAL));
  ornu_test::TempDir tmp;
  const std::string ppm = tmp.write("two.ppm", std::string("P6\n2 2\n255\n") + std::string(12, '\x7f'));
  const struct {
    const char *what, *element, *message;
  } cases[] = {
      {"box beyond the image", "<I filename='%s' box_size='4000 4000' coord='0 0 0' />",
       "box_size 4000 x 4000 of I is beyond its 16 bytes of pixels"},
      {"texture box beyond the image", "<Tex filename='%s' target='FRAME' box_size='64 64' />", "is beyond its"},
      {"negative box", "<I filename='%s' box_size='-4 2' />", ""},  // GL refuses the size and reads nothing
      {"image without file", "<I coord='0 0 0' />", "Failed to draw I"},
      {"unreadable image", "<I filename='/nonexistent/none.ppm' />", "Failed to draw I"},
      {"non-finite coordinates", "<S coord='nan 0 0' rad='1' />", "Non-finite value in coord"},
      {"infinite radius", "<S coord='0 0 0' rad='inf' />", "Non-finite value in rad"},
      {"non-finite frame", "<Tex filename='%s' target='FRAME' frame_coords='0 0 0 1 1e999 0' />",
       "Non-finite value in frame_coords"},
      {"node beyond the surface", "<S node='99' rad='1' />", "Node 99 of S is not a node"},
      {"text box of no lines", "<T text='a\nb' box_size='10 20 0' v_align='t' coord='0 0 0' />", ""},
      {"text box of two numbers", "<T text='a' box_size='10 20' coord='0 0 0' />",
       "Fewer values in field\nProceeding..."},
      {"text without text", "<T coord='0 0 0' />", ""},
      {"unknown element", "<Q coord='0 0 0' />", "Not ready for nel->name Q"},
  };
  for (const auto &c : cases) {
    char element[512];
    std::snprintf(element, sizeof element, c.element, ppm.c_str());
    const std::string file = tmp.write("o.zarl.do", std::string("<nido_head coord_type='mobile' />\n") + element + "\n");
    testing::internal::CaptureStderr();
    PLIV_NIDO *nido = PLIV_ReadNIDO(file.c_str(), nullptr);
    ASSERT_NE(nido, nullptr) << c.what << ": " << testing::internal::GetCapturedStderr();
    look_down_z();
    GLint mode_before = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode_before);
    EXPECT_TRUE(PLIV_DrawNIDO(nido, sv_)) << c.what;
    GLint mode_after = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode_after);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(mode_after, mode_before) << c.what;
    if (*c.message) {
      EXPECT_NE(err.find(c.message), std::string::npos) << c.what << ": " << err;
    }
    PLIV_free_NIDO(nido);
  }
}

// A volume texture: outside developer mode a note each time; in it, the
// start-up's volume drawing, which draws nothing and says so once.
TEST_F(GraphDrawing, AVolumeTextureIsHandedToVolumeRendering) {
  ornu_test::TempDir tmp;
  const std::string file = tmp.write("v.zarl.do", "<nido_head coord_type='mobile' />\n<3DTex filename='v.nii' />\n");
  PLIV_NIDO *nido = PLIV_ReadNIDO(file.c_str(), nullptr);
  ASSERT_NE(nido, nullptr);
  look_down_z();
  const int developer = PLIVg_CF->DeveloperMode;
  for (int mode : {0, 1}) {
    PLIVg_CF->DeveloperMode = mode;
    for (int pass = 0; pass < 2; ++pass) {
      testing::internal::CaptureStderr();
      EXPECT_TRUE(PLIV_DrawNIDO(nido, sv_));
      const std::string err = testing::internal::GetCapturedStderr();
      EXPECT_EQ(err.find("3DTex available in developer mode") != std::string::npos, mode == 0) << err;
      EXPECT_EQ(err.find("Volume textures (3DTex) are not drawn") != std::string::npos, mode == 1 && pass == 0)
          << err;
      EXPECT_EQ(err.find("Failed to draw 3DTex"), std::string::npos) << err;
    }
  }
  PLIVg_CF->DeveloperMode = developer;
  PLIV_free_NIDO(nido);
}

TEST_F(GraphDrawing, MarkupElementsShowAtTheirPlaces) {
  PLIV_SurfaceObject *SO = two_triangles();
  ASSERT_TRUE(PLIV_AddDO(PLIVg_DOv, &PLIVg_N_DOv, SO, SO_type, PLIV_LOCAL));
  ornu_test::TempDir tmp;
  const std::string file = tmp.write(
      "o.zarl.do",
      "<nido_head coord_type='mobile' default_color='0 0 1 1' />\n"
      "<S coord='-5 5 0' rad='1.5' col='1 0 0 1' />\n"  // red ball
      "<S node='1' rad='1.5' />\n"                      // default colour at node 1 (8, -8)
      "<S coord='5 5 0' rad='1.5' col='0 1 0' />\n");  // alpha 0 from three numbers, still green
  PLIV_NIDO *nido = PLIV_ReadNIDO(file.c_str(), nullptr);
  ASSERT_NE(nido, nullptr);
  look_down_z();
  // A sphere keeps only the line width: its colour stays set and its
  // ambient-and-diffuse and emission are left at zero.
  const GLfloat grey[4] = {0.5f, 0.5f, 0.5f, 1.0f};
  glColor4fv(grey);
  glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, grey);
  glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, grey);
  glLineWidth(1.0f);
  ASSERT_TRUE(PLIV_DrawNIDO(nido, sv_));
  GLfloat colour[4], emission[4], diffuse[4], width = 0;
  glGetFloatv(GL_CURRENT_COLOR, colour);
  glGetMaterialfv(GL_FRONT, GL_EMISSION, emission);
  glGetMaterialfv(GL_FRONT, GL_DIFFUSE, diffuse);
  glGetFloatv(GL_LINE_WIDTH, &width);
  EXPECT_EQ(std::vector<GLfloat>(colour, colour + 3), (std::vector<GLfloat>{0, 1, 0}));  // the last ball's
  EXPECT_EQ(std::vector<GLfloat>(emission, emission + 4), std::vector<GLfloat>(4, 0.0f));
  EXPECT_EQ(std::vector<GLfloat>(diffuse, diffuse + 4), std::vector<GLfloat>(4, 0.0f));
  EXPECT_EQ(width, 1.0f);
  EXPECT_EQ(world_pixel(-5, 5), 0xff0000UL);
  EXPECT_EQ(world_pixel(8, -8), 0x0000ffUL);
  EXPECT_EQ(world_pixel(5, 5), 0x00ff00UL);
  EXPECT_EQ(world_pixel(0, 0), 0UL);
  glColor4f(1, 1, 1, 1);
  // hidden: nothing drawn, the polygon mode untouched
  NI_set_attribute(nido->ngr, "render_mode", "Hide");
  glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
  look_down_z();
  ASSERT_TRUE(PLIV_DrawNIDO(nido, sv_));
  EXPECT_EQ(world_pixel(-5, 5), 0UL);
  GLint pm[2] = {0, 0};
  glGetIntegerv(GL_POLYGON_MODE, pm);
  EXPECT_EQ(pm[0], GL_LINE);
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  PLIV_free_NIDO(nido);

  // bound to a surface while none is loaded
  PLIV_NIDO *bound = PLIV_ReadNIDO("<nido_head bond='surface' />\n<S rad='1' />\n", "no_such_surface");
  ASSERT_NE(bound, nullptr);
  NI_set_attribute(bound->ngr, "default_SO_label", "no_such_label");
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PLIV_DrawNIDO(bound, sv_));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Object's parent surface not found."), std::string::npos);
  PLIV_free_NIDO(bound);
}

// The ink of the drawing in the back buffer: every pixel not black, by
// colour, in window coordinates (y up).
struct Ink {
  int x, y;
  unsigned long rgb;
};
std::vector<Ink> ink() {
  std::vector<unsigned char> px(3 * kSize * kSize);
  glFinish();
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, kSize, kSize, GL_RGB, GL_UNSIGNED_BYTE, px.data());
  std::vector<Ink> out;
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      const unsigned char *p = &px[3 * (static_cast<size_t>(y) * kSize + x)];
      const unsigned long rgb = (static_cast<unsigned long>(p[0]) << 16) | (p[1] << 8) | p[2];
      if (rgb != 0) out.push_back({x, y, rgb});
    }
  return out;
}

// Lines of a text placed at x = 0.5 stay centred on one another: each next
// line steps back by the mean of its width and the one before, so a line
// two characters longer than the first starts one character to its left.
// A shadow is drawn first in the inverse colour, the text one pixel left of
// and below it, over anything nearer (the depth test passes always), and
// the caller's depth state comes back.
TEST_F(GraphDrawing, TextLinesStayCentredAndTheShadowLiesUnderTheText) {
  ornu_test::TempDir tmp;
  PLIV_NIDO *nido = PLIV_ReadNIDO(
      tmp.write("t.zarl.do", "<nido_head coord_type='mobile' />\n<T text='WW\nW\nWWWW' coord='0.5 0 0' col='1 0 0' />\n")
          .c_str(),
      nullptr);
  ASSERT_NE(nido, nullptr);
  look_down_z();
  ASSERT_TRUE(PLIV_DrawNIDO(nido, sv_));
  // the lines' bands of rows, top first, and the first inked column of each
  std::vector<int> row_minx(kSize, kSize);
  for (const Ink &i : ink()) row_minx[i.y] = std::min(row_minx[i.y], i.x);
  std::vector<int> first_x;
  for (int y = kSize - 1, last = kSize; y >= 0; --y) {
    if (row_minx[y] == kSize) continue;
    if (first_x.empty() || last - y > 1)
      first_x.push_back(row_minx[y]);  // a blank row before: the next line
    else
      first_x.back() = std::min(first_x.back(), row_minx[y]);
    last = y;
  }
  PLIV_free_NIDO(nido);
  ASSERT_EQ(first_x.size(), 3u);
  EXPECT_NEAR(first_x[1], first_x[0] + 4.5, 0.5);  // "W" under "WW"
  EXPECT_EQ(first_x[2], first_x[0] - 9);           // "WWWW" under "WW"

  nido = PLIV_ReadNIDO(
      tmp.write("s.zarl.do", "<nido_head coord_type='mobile' />\n<T text='W' coord='0 0 0' col='1 0 0' shadow='yes' />\n")
          .c_str(),
      nullptr);
  ASSERT_NE(nido, nullptr);
  look_down_z();
  // a nearer green square over the text's place, drawn with the depth test
  glEnable(GL_DEPTH_TEST);
  glDisable(GL_LIGHTING);
  glColor3f(0, 1, 0);
  glRectf(-5, -5, 5, 5);
  glEnable(GL_LIGHTING);
  ASSERT_TRUE(PLIV_DrawNIDO(nido, sv_));
  EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
  GLint func = 0;
  glGetIntegerv(GL_DEPTH_FUNC, &func);
  EXPECT_EQ(func, GL_LESS);
  glDisable(GL_DEPTH_TEST);
  int red[2] = {-1, -1}, cyan[2] = {-1, -1};  // the largest x and y of each colour
  for (const Ink &i : ink()) {
    int *m = i.rgb == 0xff0000UL ? red : i.rgb == 0x00ffffUL ? cyan : nullptr;
    if (m == nullptr) continue;
    m[0] = std::max(m[0], i.x);
    m[1] = std::max(m[1], i.y);
  }
  PLIV_free_NIDO(nido);
  ASSERT_GE(cyan[0], 0);
  ASSERT_GE(red[0], 0);
  EXPECT_EQ(red[0], cyan[0] - 1);
  EXPECT_EQ(red[1], cyan[1] - 1);
}

TEST_F(GraphDrawing, WordBoxesAreMeasuredInTheFontsPixels) {
  void *font = GLUT_BITMAP_9_BY_15;
  char ab[] = "ab", none[] = "";
  char *words[3] = {ab, none, nullptr};
  int w[3] = {-1, -1, -1};
  EXPECT_EQ(PLIV_WordBoxSize(words, 3, w, font), 15);
  EXPECT_EQ(std::vector<int>(w, w + 3), (std::vector<int>{18, 0, 0}));
  EXPECT_EQ(PLIV_WordBoxSize(words, 3, w, nullptr), 0);  // no font: characters plus one
  EXPECT_EQ(std::vector<int>(w, w + 3), (std::vector<int>{3, 0, 0}));
  EXPECT_EQ(PLIV_WordBoxSize(words, 0, w, font), -1);
  int N = -1;
  int *lw = PLIV_text_line_widths("ab\nc", font, &N);
  ASSERT_NE(lw, nullptr);
  EXPECT_EQ(N, 2);
  EXPECT_EQ(std::vector<int>(lw, lw + 2), (std::vector<int>{18, 9}));
  std::free(lw);
  EXPECT_EQ(PLIV_text_line_widths("", font, &N), nullptr);
  EXPECT_EQ(N, 0);
  // a word 36 pixels wide half covered by a later one of 18
  char four[] = "aaaa", two[] = "aa";
  char *labels[2] = {four, two};
  const float pos[6] = {0, 0, 0, 18, 0, 0};
  const struct {
    void *font;
    float keep;
    std::vector<unsigned char> want;
  } cases[] = {{font, -1, {127, 255}}, {font, 0, {0, 255}}, {nullptr, -1, {0, 0}}};
  for (const auto &c : cases) {
    unsigned char *m = PLIV_WordOverlapMask(100, 50, 2, labels, c.font, pos, c.keep, nullptr);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(std::vector<unsigned char>(m, m + 2), c.want) << c.keep;
    std::free(m);
  }
}

// A texture on its frame shows the element's pixels as they are at each
// drawing; an image drawn in an unknown rendering mode says so.
TEST_F(GraphDrawing, TextureFramesShowTheirPixelsAsTheyAreNow) {
  ornu_test::TempDir tmp;
  const std::string ppm = tmp.write("red.ppm", std::string("P6\n2 2\n255\n") + std::string("\xff\x00\x00", 3) +
                                                   std::string("\xff\x00\x00", 3) + std::string("\xff\x00\x00", 3) +
                                                   std::string("\xff\x00\x00", 3));
  const std::string file =
      tmp.write("x.zarl.do", "<nido_head coord_type='mobile' />\n<Tex filename='" + ppm +
                                 "' target='FRAME' frame_coords='-5 -5 0 -5 5 0 5 5 0 5 -5 0' />\n");
  PLIV_NIDO *nido = PLIV_ReadNIDO(file.c_str(), nullptr);
  ASSERT_NE(nido, nullptr);
  look_down_z();
  ASSERT_TRUE(PLIV_DrawNIDO(nido, sv_));
  EXPECT_EQ(world_pixel(0, 0), 0xff0000UL);
  NI_element *tex = PLIV_FindNgrNamedElement(nido->ngr, "Tex");
  ASSERT_NE(tex, nullptr);
  auto *bytes = static_cast<unsigned char *>(tex->vec[0]);
  for (int k = 0; k < 4; ++k) bytes[4 * k] = 0, bytes[4 * k + 2] = 255;
  look_down_z();
  ASSERT_TRUE(PLIV_DrawNIDO(nido, sv_));
  EXPECT_EQ(world_pixel(0, 0), 0x0000ffUL);
  PLIV_free_NIDO(nido);

  nido = PLIV_ReadNIDO(
      tmp.write("i.zarl.do", "<nido_head coord_type='mobile' />\n<I filename='" + ppm + "' coord='0 0 0' />\n").c_str(),
      nullptr);
  ASSERT_NE(nido, nullptr);
  sv_->PolyMode = 7;
  look_down_z();
  testing::internal::CaptureStderr();
  EXPECT_TRUE(PLIV_DrawNIDO(nido, sv_));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Error PLIV_DrawImageNIDOnel: Wrong Rendering Mode.\n"),
            std::string::npos);
  sv_->PolyMode = 1;
  PLIV_free_NIDO(nido);
}

TEST_F(GraphDrawing, AxesShowTheirLinesAndBoxEdges) {
  PLIV_Axis *ax = PLIV_Alloc_Axis("test axis", 2);
  ASSERT_NE(ax, nullptr);
  for (int k = 0; k < 3; ++k) ax->HalfLength[k] = 6, ax->Center[k] = 0;
  ax->LineWidth = 3;
  GLfloat width = 0;
  glLineWidth(1.0f);
  look_down_z();
  ASSERT_TRUE(PLIV_DrawAxis(ax, sv_));
  EXPECT_EQ(world_pixel(4, 0), 0xff0000UL);  // x in red
  EXPECT_EQ(world_pixel(0, -4), 0x00ff00UL);  // y in green
  glGetFloatv(GL_LINE_WIDTH, &width);
  EXPECT_EQ(width, 3.0f);  // left at the axis's width
  // Stipple 0 leaves the stippling as it was; 1 switches it off at the end.
  for (const int stipple : {0, 1}) {
    ax->Stipple = stipple;
    glEnable(GL_LINE_STIPPLE);
    look_down_z();
    ASSERT_TRUE(PLIV_DrawAxis(ax, sv_));
    EXPECT_EQ(glIsEnabled(GL_LINE_STIPPLE) != GL_FALSE, stipple == 0) << stipple;
  }
  glDisable(GL_LINE_STIPPLE);
  ax->Stipple = 0;

  // a box from -8 to 8 (x, y) and -1 to 1 (z), ticks every 2 and 5
  ax->Style = 1;
  const float br[3][2] = {{-8, 8}, {-8, 8}, {-1, 1}};
  for (int a = 0; a < 3; ++a) ax->BR[a][0] = br[a][0], ax->BR[a][1] = br[a][1];
  ax->MinorSpacing = 2, ax->MinorSize = 0.5, ax->MajorSpacing = 5, ax->MajorSize = 1;
  sv_->ShowWorldAxis = 3;
  sv_->WindHeight = kSize;
  look_down_z();
  ASSERT_TRUE(PLIV_DrawAxis(ax, sv_));
  EXPECT_EQ(world_pixel(0, 8), 0xff0000UL);   // an x edge of the box
  EXPECT_EQ(world_pixel(-8, 3), 0x00ff00UL);  // a y edge
  EXPECT_EQ(world_pixel(0, 0), 0UL);
  // The edges nearest the viewer's line of sight through the window's
  // middle come first, whatever the last pick's line was: the three edges
  // at corner 0.
  const double corner0[3] = {-8, -8, -1}, corner7[3] = {8, 8, 1};
  for (int k = 0; k < 3; ++k) sv_->ScrCenterNear[k] = corner0[k], sv_->Pick0[k] = corner7[k];
  const std::vector<PLIV_AxisSegment> by_near = PLIV_SortedAxisSegmentList(sv_, ax, 1);
  ASSERT_EQ(by_near.size(), 12u);
  for (int e = 0; e < 3; ++e) {
    EXPECT_TRUE(by_near[static_cast<size_t>(e)].corners[0] == 0 || by_near[static_cast<size_t>(e)].corners[1] == 0)
        << "edge " << by_near[static_cast<size_t>(e)].edge;
    EXPECT_EQ(by_near[static_cast<size_t>(e)].near_distance, 0.0);
  }
  ax->MinorSpacing = 0.0001;  // no ticks, no fault
  look_down_z();
  EXPECT_TRUE(PLIV_DrawAxis(ax, sv_));
  sv_->DO_PickMode = 1;
  look_down_z();
  EXPECT_TRUE(PLIV_DrawAxis(ax, sv_));
  EXPECT_EQ(world_pixel(0, 8), 0UL);
  sv_->DO_PickMode = 0;
  ax->Stipple = 3;
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PLIV_DrawAxis(ax, sv_));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Unrecognized Stipple option"), std::string::npos);
  EXPECT_FALSE(PLIV_DrawAxis(nullptr, sv_));
  PLIV_Free_Axis(ax);
}

// The contours of a surface's current colour plane: lit lines in the
// contour's colour, in the modes that show contours or with the threshold
// outline on.
TEST_F(GraphDrawing, ContoursOfTheCurrentPlaneShowInTheirColour) {
  PLIV_SurfaceObject *SO = two_triangles();
  testing::internal::CaptureStderr();
  ASSERT_TRUE(PLIV_PrepAddmappableSO(SO, PLIVg_DOv, &PLIVg_N_DOv, 0, PLIVg_CF->DsetList));
  (void)testing::internal::GetCapturedStderr();
  const float v[4] = {1, 2, 3, 4};
  PLIV_DSET *D = PLIV_CreateDsetPointer("c.dset", PLIV_NODE_BUCKET, nullptr, SO->idcode_str, 4);
  ASSERT_EQ(PLIV_AddDsetNelCol(D, "v", Generic_Float, v, nullptr, 1), 1);
  ASSERT_EQ(PLIV_InsertDsetPointer(&D, PLIVg_CF->DsetList, 0), 1);
  PLIV_OVERLAYS *ov = PLIV_CreateOverlayPointer("c.dset", D, SO->idcode_str, nullptr);
  ASSERT_NE(ov, nullptr);
  ASSERT_TRUE(PLIV_AddNewPlane(SO, ov, PLIVg_DOv, PLIVg_N_DOv, 0));
  ASSERT_NE(SO->SurfCont, nullptr);
  reinterpret_cast<PLIV_X_SurfCont *>(SO->SurfCont)->curColPlane = ov;
  // one contour along the bottom and right sides, with an edge off the surface
  PLIV_DrawnROI *c = PLIV_AllocateDrawnROI(SO->idcode_str, 1, 1, "contour", 1);
  const PLIV_CONTOUR_EDGES ce[3] = {{0, 1}, {1, 3}, {3, 40}};
  c->CE = std::malloc(sizeof ce);
  std::memcpy(c->CE, ce, sizeof ce);
  c->N_CE = 3;
  const float yellow[4] = {1, 1, 0, 1};
  std::memcpy(c->FillColor, yellow, sizeof yellow);
  ov->Contours = static_cast<PLIV_DrawnROI **>(std::malloc(sizeof(PLIV_DrawnROI *)));
  ov->Contours[0] = c;
  ov->N_Contours = 1;
  sv_->ContThick = 3.7f;
  const struct {
    int show_mode, outline;
    bool drawn;
  } cases[] = {{2, 0, true}, {3, 0, true}, {1, 0, false}, {1, 1, true}, {4, 0, false}};
  for (const auto &k : cases) {
    ov->ShowMode = k.show_mode;
    ov->BoxOutlineThresh = k.outline;
    look_down_z();
    ASSERT_TRUE(PLIV_Draw_SO_Dset_Contours(SO, sv_));
    EXPECT_EQ(world_pixel(0, -8), k.drawn ? 0xffff00UL : 0UL) << k.show_mode << " " << k.outline;
    EXPECT_EQ(world_pixel(8, 0), k.drawn ? 0xffff00UL : 0UL) << k.show_mode << " " << k.outline;
    EXPECT_EQ(world_pixel(-8, 0), 0UL);
  }
  GLfloat width = 0;
  glGetFloatv(GL_LINE_WIDTH, &width);
  EXPECT_EQ(width, 3.0f);  // the whole part of the thickness
}

}  // namespace
