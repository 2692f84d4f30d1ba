// Whole pictures of the viewer drawing under the private X server: a redraw
// of the registered surfaces of the shown sides, screen-door transparency,
// an icosahedron with node colours against numpy's rasterisation, text
// boxes in bitmap fonts, and a redraw of the eye axis and the world axis.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "surface/link/work_procedures.h"
#include "surface/objects/axis_objects.h"
#include "surface/objects/surface_object.h"
#include "surface/objects/volume_objects.h"
#include "tests/support/oracle.h"
#include "viewer/surface_viewer.h"
#include "viewer_gl/render/display_pass.h"
#include "viewer_gl/render/gl_context.h"
#include "viewer_gl/render/gl_windows.h"
#include "viewer_gl/render/render_loop.h"
#include "viewer_gl/render/screen_coords.h"
#include "viewer_gl/render/tests/gui/drawing_fixture.h"
#include "viewer_gl/render/text_box.h"
#include "viewer_gl/surfaces/mesh_drawing.h"

// The X and GL headers come after GoogleTest's.
#include <GL/freeglut.h>
#include <GL/gl.h>
#include <GL/glu.h>

using namespace drawing_test;

namespace {

// The drawing pass of a redraw: a registered surface in the viewer's view,
// drawn or left out by the side the viewer shows.
TEST_F(GLViewer, RedrawDrawsTheRegisteredSurfacesOfTheShownSides) {
  ASSERT_NE(PLIVg_DOv, nullptr);  // the object vector of the viewer's start-up
  ASSERT_EQ(PLIVg_N_DOv, 0);
  PLIV_SurfaceObject *SO = square();
  ASSERT_NE(SO, nullptr);
  ASSERT_TRUE(PLIV_AddDO(PLIVg_DOv, &PLIVg_N_DOv, SO, SO_type, PLIV_LOCAL));
  sv_->RegistDO[0].iDO = 0;
  std::snprintf(sv_->RegistDO[0].idcode_str, PLIV_DO_REF_IDCODE_LENGTH, "%s", SO->idcode_str);
  sv_->N_DO = 1;
  sv_->iState = 0;
  if (sv_->FOV == nullptr) sv_->FOV = static_cast<float *>(std::calloc(1, sizeof(float)));  // the viewer frees it
  sv_->FOV[0] = 30.0f;
  sv_->ortho = 0;
  sv_->Aspect = 1.0f;
  PLIV_GeomViewStruct &g = sv_->GVS[sv_->StdView];
  const float eye[3] = {0, 0, 30}, up[3] = {0, 1, 0}, identity[4] = {0, 0, 0, 1};
  for (int k = 0; k < 3; ++k) {
    g.ViewFrom[k] = eye[k];
    g.ViewCenter[k] = 0.0f;
    g.ViewCamUp[k] = up[k];
    g.translateVec[k] = g.RotaCenter[k] = 0.0f;
  }
  for (int k = 0; k < 4; ++k) g.currentQuat[k] = identity[k];
  for (float &c : sv_->clear_color) c = 0.0f;
  sv_->clear_color[3] = 1.0f;
  sv_->ShowCrossHair = 0;
  PLIV_context_Init(sv_);
  glDisable(GL_LIGHTING);
  const double centre[3] = {0, 0, 0}, corner[3] = {9, 9, 0};
  struct Case {
    int side;
    unsigned char show_left;
    unsigned long expected;
  } cases[] = {{PLIV_NO_SIDE, 0, 0xff00ffUL}, {PLIV_LEFT, 1, 0xff00ffUL}, {PLIV_LEFT, 0, 0UL}, {7, 1, 0UL}};
  for (const Case &c : cases) {
    SO->Side = c.side;
    sv_->ShowLeft = c.show_left;
    PLIV_GLWindow *w = PLIV_gl_window(0);
    w->double_buffered = 0;  // flushed: the back buffer keeps the picture
    PLIV_postRedisplay(reinterpret_cast<PLIV_Widget>(&area_), nullptr, nullptr);
    while (!PLIV_workproc_callback(nullptr)) {
    }
    w->double_buffered = 1;
    EXPECT_EQ(pixel_at(centre), c.expected) << "side " << c.side;
    EXPECT_EQ(pixel_at(corner), 0UL);
  }
  PLIV_Free_Displayable_Object_Vect(PLIVg_DOv, PLIVg_N_DOv);  // releases the surface
  PLIVg_DOv = nullptr;
  PLIVg_N_DOv = 0;
  sv_->N_DO = 0;
}

// Screen-door transparency: at level L a surface covering the window lets
// (17 - L) / 16 of the pixels through; level 0 on the surface follows the
// viewer's level.
TEST_F(GLViewer, StippleLevelsCoverTheirFractionOfPixels) {
  PLIV_SurfaceObject *SO = square();
  ASSERT_NE(SO, nullptr);
  glDisable(GL_LIGHTING);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(-4, 4, -4, 4, 1, 900);  // the square of side 10 covers the whole window
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  gluLookAt(0, 0, 30, 0, 0, 0, 0, 1, 0);
  struct Case {
    int so_trans, sv_trans, level;
  } cases[] = {{1, 9, 1}, {2, 1, 2}, {5, 1, 5}, {9, 1, 9}, {0, 9, 9}, {13, 1, 13}, {16, 1, 16}, {0, 17, 17}};
  std::vector<unsigned char> px(kSize * kSize * 3);
  for (const Case &c : cases) {
    SO->TransMode = c.so_trans;
    sv_->TransMode = c.sv_trans;
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    PLIV_DrawMesh(SO, sv_);
    glFinish();
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kSize, kSize, GL_RGB, GL_UNSIGNED_BYTE, px.data());
    int lit = 0;
    for (int i = 0; i < kSize * kSize; ++i) lit += px[3 * i] != 0;
    EXPECT_EQ(lit, kSize * kSize * (17 - c.level) / 16) << "level " << c.level;
  }
  PLIV_Free_Surface_Object(SO);
}

// An icosahedron of radius 8, each node with a colour of its own.
PLIV_SurfaceObject *icosahedron() {
  const double t = (1.0 + std::sqrt(5.0)) / 2.0, r = 8.0 / std::sqrt(1 + t * t);
  const double v[12][3] = {{-1, t, 0}, {1, t, 0}, {-1, -t, 0}, {1, -t, 0}, {0, -1, t}, {0, 1, t},
                           {0, -1, -t}, {0, 1, -t}, {t, 0, -1}, {t, 0, 1}, {-t, 0, -1}, {-t, 0, 1}};
  const int f[20][3] = {{0, 11, 5}, {0, 5, 1}, {0, 1, 7}, {0, 7, 10}, {0, 10, 11}, {1, 5, 9}, {5, 11, 4},
                        {11, 10, 2}, {10, 7, 6}, {7, 1, 8}, {3, 9, 4}, {3, 4, 2}, {3, 2, 6}, {3, 6, 8},
                        {3, 8, 9}, {4, 9, 5}, {2, 4, 11}, {6, 2, 10}, {8, 6, 7}, {9, 8, 1}};
  auto *nodes = static_cast<float *>(std::malloc(36 * sizeof(float)));
  auto *faces = static_cast<int *>(std::malloc(60 * sizeof(int)));
  for (int i = 0; i < 12; ++i)
    for (int c = 0; c < 3; ++c) nodes[3 * i + c] = static_cast<float>(v[i][c] * r);
  for (int i = 0; i < 20; ++i)
    for (int c = 0; c < 3; ++c) faces[3 * i + c] = f[i][c];
  PLIV_SurfaceObject *SO = PLIV_NewSO(&nodes, 12, &faces, 20, nullptr);
  if (SO == nullptr) return nullptr;
  SO->PermCol = static_cast<float *>(std::malloc(48 * sizeof(float)));
  for (int i = 0; i < 12; ++i) {
    SO->PermCol[4 * i] = static_cast<float>((i * 37) % 256) / 255.0f;
    SO->PermCol[4 * i + 1] = static_cast<float>((i * 91 + 40) % 256) / 255.0f;
    SO->PermCol[4 * i + 2] = static_cast<float>((i * 53 + 200) % 256) / 255.0f;
    SO->PermCol[4 * i + 3] = 1.0f;
  }
  return SO;
}

template <typename T>
std::string list(const T *v, int n) {
  std::ostringstream s;
  s.precision(17);
  for (int i = 0; i < n; ++i) s << (i ? "," : "") << v[i];
  return s.str();
}

// The picture of a rotated icosahedron with a colour per node, drawn with
// the viewer's transform under an orthographic view, against numpy's own
// rasterisation of the same view: the nearest triangle under each pixel
// centre, its colour interpolated from the nodes (pixels within a pixel of
// an edge are left out).
TEST_F(GLViewer, IcosahedronWithNodeColoursDrawsTheExpectedPixels) {
  PLIV_SurfaceObject *SO = icosahedron();
  ASSERT_NE(SO, nullptr);
  glDisable(GL_LIGHTING);  // colours as given, unshaded
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(-10, 10, -10, 10, 1, 900);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  gluLookAt(0, 0, 50, 0, 0, 0, 0, 1, 0);
  PLIV_GeomViewStruct &g = sv_->GVS[sv_->StdView];
  const float q[4] = {0.2f, 0.3f, 0.1f, 0.927f};  // about 44 degrees, any axis
  const float norm = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
  for (int k = 0; k < 4; ++k) g.currentQuat[k] = q[k] / norm;
  g.translateVec[0] = 1.0f;
  g.translateVec[1] = -0.5f;
  for (float &c : g.RotaCenter) c = 0.0f;
  PLIV_push_viewer_transform(sv_);
  GLdouble mv[16], pr[16];
  glGetDoublev(GL_MODELVIEW_MATRIX, mv);
  glGetDoublev(GL_PROJECTION_MATRIX, pr);
  PLIV_DrawMesh(SO, sv_);
  PLIV_pop_viewer_transform();
  glFinish();
  std::vector<unsigned char> px(kSize * kSize * 3);
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, kSize, kSize, GL_RGB, GL_UNSIGNED_BYTE, px.data());

  const std::string script =
      "import numpy as np\n"
      "M=np.array([" + list(mv, 16) + "]).reshape(4,4).T\n"
      "P=np.array([" + list(pr, 16) + "]).reshape(4,4).T\n"
      "V=np.array([" + list(SO->NodeList, 36) + "]).reshape(12,3)\n"
      "C=np.array([" + list(SO->PermCol, 48) + "]).reshape(12,4)[:,:3]\n"
      "F=np.array([" + list(SO->FaceSetList, 60) + "]).reshape(20,3)\n"
      "h=np.c_[V,np.ones(12)]@(P@M).T; n=h[:,:3]/h[:,3:]\n"
      "S=np.c_[(n[:,0]+1)/2*64,(n[:,1]+1)/2*64,(n[:,2]+1)/2]\n"
      "for y in range(64):\n"
      " for x in range(64):\n"
      "  p=np.array([x+0.5,y+0.5]); best=None\n"
      "  for f in F:\n"
      "   a,b,c=S[f]; d=(b[0]-a[0])*(c[1]-a[1])-(c[0]-a[0])*(b[1]-a[1])\n"
      "   if abs(d)<1e-12: continue\n"
      "   l1=((b[0]-p[0])*(c[1]-p[1])-(c[0]-p[0])*(b[1]-p[1]))/d\n"
      "   l2=((c[0]-p[0])*(a[1]-p[1])-(a[0]-p[0])*(c[1]-p[1]))/d\n"
      "   l=np.array([l1,l2,1-l1-l2])\n"
      "   if l.min()<0: continue\n"
      "   z=l@S[f,2]\n"
      "   if best is None or z<best[0]: best=(z,l,f)\n"
      "  if best is None: print(x,y,0,0,0); continue\n"
      "  z,l,f=best\n"
      "  a,b,c=S[f][:,:2]; A=abs((b[0]-a[0])*(c[1]-a[1])-(c[0]-a[0])*(b[1]-a[1]))\n"
      "  e=[np.linalg.norm(c-b),np.linalg.norm(a-c),np.linalg.norm(b-a)]\n"
      "  if min(l[i]*A/e[i] for i in range(3))<1.0: continue\n"
      "  r=np.rint(255*(l@C[f])); print(x,y,int(r[0]),int(r[1]),int(r[2]))\n";
  const ornu_test::RunResult run = ornu_test::run_python(script);
  ASSERT_TRUE(run.ok()) << run.err;
  std::istringstream in(run.out);
  int x, y, r, gg, b, checked = 0, inside = 0, bad = 0;
  while (in >> x >> y >> r >> gg >> b) {
    const unsigned char *p = &px[(y * kSize + x) * 3];
    ++checked;
    if (r + gg + b > 0) ++inside;
    if (std::abs(p[0] - r) > 3 || std::abs(p[1] - gg) > 3 || std::abs(p[2] - b) > 3) {
      if (++bad <= 5)
        ADD_FAILURE() << "pixel " << x << "," << y << ": " << int(p[0]) << " " << int(p[1]) << " " << int(p[2])
                      << " expected " << r << " " << gg << " " << b;
    }
  }
  EXPECT_GT(checked, 2000);
  EXPECT_GT(inside, 1000);
  EXPECT_EQ(bad, 0);
  PLIV_Free_Surface_Object(SO);
}

TEST_F(GLViewer, TextBoxesMeasureBitmapFontGlyphs) {
  // Helvetica 12 is proportional: "iii" is narrower than "WWW".
  int w = 0, h = 0, n = 0, wide = 0;
  ASSERT_TRUE(PLIV_TextBoxSize("iii", &w, &h, &n, GLUT_BITMAP_HELVETICA_12));
  EXPECT_EQ(w, 3 * glutBitmapWidth(GLUT_BITMAP_HELVETICA_12, 'i'));
  EXPECT_EQ(h, 12);
  EXPECT_EQ(n, 1);
  ASSERT_TRUE(PLIV_TextBoxSize("WWW\nii", &wide, &h, &n, GLUT_BITMAP_HELVETICA_12));
  EXPECT_EQ(wide, 3 * glutBitmapWidth(GLUT_BITMAP_HELVETICA_12, 'W'));  // the break is not measured
  EXPECT_GT(wide, w);
  EXPECT_EQ(h, 24);
  EXPECT_EQ(n, 2);
}

}  // namespace

namespace {

// The viewer looks down -z from (0, 0, 30) through an orthographic
// projection of half height 0.5 tan(30 deg) 30.
constexpr double kOrthoHalf = 0.5 * 0.57735026918962573 * 30.0;

void look_down_z_ortho(PLIV_SurfaceViewer *sv) {
  sv->iState = 0;
  if (sv->FOV == nullptr) sv->FOV = static_cast<float *>(std::calloc(1, sizeof(float)));  // the viewer frees it
  sv->FOV[0] = 30.0f;
  sv->ortho = 1;
  sv->Aspect = 1.0f;
  PLIV_GeomViewStruct &g = sv->GVS[sv->StdView];
  const float eye[3] = {0, 0, 30}, up[3] = {0, 1, 0}, identity[4] = {0, 0, 0, 1};
  for (int k = 0; k < 3; ++k) {
    g.ViewFrom[k] = eye[k];
    g.ViewCenter[k] = 0.0f;
    g.ViewCamUp[k] = up[k];
    g.translateVec[k] = g.RotaCenter[k] = 0.0f;
  }
  for (int k = 0; k < 4; ++k) g.currentQuat[k] = identity[k];
  for (float &c : sv->clear_color) c = 0.0f;
  sv->clear_color[3] = 1.0f;
  sv->ShowCrossHair = 0;
}

// The window pixel column (or row) of world x (or y) in that projection.
double window_of(double x) { return (x + kOrthoHalf) / (2 * kOrthoHalf) * kSize; }

}  // namespace

// The screen-fixed pass draws the eye axis (red x and green y lines through
// its centre) and the object pass the world axis (the edges of its box,
// which the orthographic view shows as a square outline).
TEST_F(GLViewer, RedrawDrawsTheEyeAxisAndTheWorldAxis) {
  ASSERT_NE(PLIVg_DOv, nullptr);  // the object vector of the viewer's start-up
  ASSERT_EQ(PLIVg_N_DOv, 0);
  PLIV_Axis *eye = PLIV_Alloc_Axis("Eye Axis", AO_type);
  ASSERT_NE(eye, nullptr);
  ASSERT_TRUE(PLIV_AddDO(PLIVg_DOv, &PLIVg_N_DOv, eye, AO_type, PLIV_SCREEN));
  sv_->RegistDO[0].iDO = 0;
  std::snprintf(sv_->RegistDO[0].idcode_str, PLIV_DO_REF_IDCODE_LENGTH, "%s", eye->idcode_str);
  sv_->N_DO = 1;
  look_down_z_ortho(sv_);
  PLIV_context_Init(sv_);
  ASSERT_NE(sv_->WAx, nullptr);
  PLIV_Axis *wax = sv_->WAx;
  wax->Style = 1;
  for (int a = 0; a < 3; ++a) {
    wax->BR[a][0] = -5.0f;
    wax->BR[a][1] = 5.0f;
    wax->Center[a] = 0.0f;
  }
  wax->MajorSpacing = wax->MinorSpacing = 10.0;
  wax->MajorSize = wax->MinorSize = 0.0;
  auto redraw = [&](std::vector<unsigned char> *rgb) {
    PLIV_GLWindow *w = PLIV_gl_window(0);
    w->double_buffered = 0;  // flushed: the back buffer keeps the picture
    PLIV_postRedisplay(reinterpret_cast<PLIV_Widget>(&area_), nullptr, nullptr);
    while (!PLIV_workproc_callback(nullptr)) {
    }
    w->double_buffered = 1;
    glFinish();
    rgb->assign(kSize * kSize * 3, 0);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kSize, kSize, GL_RGB, GL_UNSIGNED_BYTE, rgb->data());
  };
  auto at = [](const std::vector<unsigned char> &rgb, int x, int y) {
    const size_t i = (static_cast<size_t>(y) * kSize + x) * 3;
    return (static_cast<unsigned long>(rgb[i]) << 16) | (rgb[i + 1] << 8) | rgb[i + 2];
  };
  auto lit = [&](const std::vector<unsigned char> &rgb) {
    int n = 0;
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x) n += at(rgb, x, y) != 0;
    return n;
  };
  std::vector<unsigned char> rgb;

  // Nothing shown: an empty picture.
  sv_->ShowEyeAxis = 0;
  sv_->ShowWorldAxis = 0;
  redraw(&rgb);
  EXPECT_EQ(lit(rgb), 0);

  // The eye axis, solid, through (2.1, 2.1): a red row and a green column
  // (the first redraw fitted it to the view; one viewer does not refit it).
  eye->Center[0] = eye->Center[1] = 2.1f;
  eye->Center[2] = 0.0f;
  eye->Stipple = 0;
  sv_->ShowEyeAxis = 1;
  redraw(&rgb);
  const int row = static_cast<int>(window_of(2.1)), col = row;
  for (int x : {2, 12, 50, 61}) EXPECT_EQ(at(rgb, x, row), 0xff0000UL) << "x " << x;
  for (int y : {2, 12, 50, 61}) EXPECT_EQ(at(rgb, col, y), 0x00ff00UL) << "y " << y;
  EXPECT_EQ(at(rgb, 5, 5), 0UL);
  EXPECT_EQ(lit(rgb), 2 * kSize - 1);

  // The world axis alone: every lit pixel lies on the outline of the box's
  // square, and the outline is drawn.
  sv_->ShowEyeAxis = 0;
  sv_->ShowWorldAxis = 3;
  redraw(&rgb);
  const double lo = window_of(-5.0), hi = window_of(5.0);
  auto near_edge = [&](int k) { return std::abs(k + 0.5 - lo) <= 1.0 || std::abs(k + 0.5 - hi) <= 1.0; };
  int on_outline = 0;
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      if (at(rgb, x, y) == 0) continue;
      const bool inside_x = x + 0.5 >= lo - 1 && x + 0.5 <= hi + 1, inside_y = y + 0.5 >= lo - 1 && y + 0.5 <= hi + 1;
      EXPECT_TRUE((near_edge(x) && inside_y) || (near_edge(y) && inside_x)) << "stray pixel " << x << ", " << y;
      ++on_outline;
    }
  EXPECT_GE(on_outline, static_cast<int>(hi - lo));  // at least one whole side

  PLIV_Free_Displayable_Object_Vect(PLIVg_DOv, PLIVg_N_DOv);  // the eye axis with it (the viewer's releaser)
  PLIVg_DOv = nullptr;
  PLIVg_N_DOv = 0;
  sv_->N_DO = 0;
}

// Volumes go to the volume drawing in both passes, a hidden one not in the
// object pass; the start-ups' drawing says once that there is no volume
// rendering, and a failed drawing is reported in each pass's form.
TEST_F(GLViewer, VolumesGoToTheVolumeDrawingInBothPasses) {
  ASSERT_NE(PLIVg_DOv, nullptr);
  ASSERT_EQ(PLIVg_N_DOv, 0);
  PLIV_VolumeObject *fixed = PLIV_CreateVolumeObject("fixed"), *mobile = PLIV_CreateVolumeObject("mobile");
  ASSERT_TRUE(PLIV_AddDO(PLIVg_DOv, &PLIVg_N_DOv, fixed, VO_type, PLIV_SCREEN));
  ASSERT_TRUE(PLIV_AddDO(PLIVg_DOv, &PLIVg_N_DOv, mobile, VO_type, PLIV_LOCAL));
  for (int i = 0; i < 2; ++i) {
    sv_->RegistDO[i].iDO = i;
    std::snprintf(sv_->RegistDO[i].idcode_str, PLIV_DO_REF_IDCODE_LENGTH, "%s", i == 0 ? fixed->idcode_str
                                                                                     : mobile->idcode_str);
  }
  sv_->N_DO = 2;
  look_down_z_ortho(sv_);
  auto redraw = [&] {
    testing::internal::CaptureStderr();
    PLIV_postRedisplay(reinterpret_cast<PLIV_Widget>(&area_), nullptr, nullptr);
    while (!PLIV_workproc_callback(nullptr)) {
    }
    return testing::internal::GetCapturedStderr();
  };
  const std::string notice = "Volume objects are not drawn: this viewer has no volume rendering.";
  const std::string twice = redraw() + redraw();
  EXPECT_NE(twice.find("++     Notice PLIV_DrawVolumeDO ("), std::string::npos) << twice;
  EXPECT_EQ(twice.find(notice), twice.rfind(notice)) << twice;
  EXPECT_EQ(twice.find("Failed in PLIV_DrawVolumeDO"), std::string::npos) << twice;

  static std::vector<const PLIV_VolumeObject *> drawn;
  PLIV_ObjectDrawingScope drawing;
  drawing.set(&PLIV_ObjectDrawing::volume, [](PLIV_VolumeObject *VO, PLIV_SurfaceViewer *) {
    drawn.push_back(VO);
    return false;
  });
  const struct {
    unsigned char shown;
    std::vector<const PLIV_VolumeObject *> drawn;
  } cases[] = {{1, {fixed, mobile}}, {0, {fixed}}};
  for (const auto &c : cases) {
    mobile->Show = c.shown;
    drawn.clear();
    const std::string err = redraw();
    EXPECT_EQ(drawn, c.drawn) << err;
    EXPECT_NE(err.find("Error PLIV_display_one: Failed in PLIV_DrawVolumeDO.\n"), std::string::npos) << err;
    const bool reported = err.find("--     Error PLIV_display_one (display_pass.cpp:") != std::string::npos &&
                          err.find("):\nFailed in PLIV_DrawVolumeDO.\n") != std::string::npos;
    EXPECT_EQ(reported, c.shown != 0) << err;
  }
  PLIV_Free_Displayable_Object_Vect(PLIVg_DOv, PLIVg_N_DOv);  // the volumes with it
  PLIVg_DOv = nullptr;
  PLIVg_N_DOv = 0;
  sv_->N_DO = 0;
}
