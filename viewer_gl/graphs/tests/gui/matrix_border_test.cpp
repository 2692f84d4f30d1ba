// A new matrix border through the engine command "SetDsetGmatBord": the
// matrix image is made again at its new size and the next drawing shows
// the new border (pixels read back).
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "markup/ni_element.h"
#include "surface/colour/overlay_record.h"
#include "surface/datasets/graph_datasets.h"
#include "surface/datasets/surface_markup.h"
#include "tests/support/gui/private_display.h"
#include "tests/support/gui/real_startups.h"
#include "viewer/colour_bar/display_settings.h"
#include "viewer/objects/colour_lists.h"
#include "viewer/graphs/graph_link_dispatch.h"
#include "viewer/graphs/graph_link_objects.h"
#include "viewer/graphs/tests/graph_fixture.h"
#include "viewer/objects/object_controller.h"
#include "viewer/objects/object_accessors.h"
#include "viewer/records/graph_matrix.h"
#include "viewer/surface_viewer.h"
#include "viewer/viewer_startup.h"
#include "viewer_gl/viewer_gl_startup.h"

// The X and GL headers come after GoogleTest's.
#include <GL/gl.h>
#include <GL/glx.h>

namespace {

constexpr int kSize = 190;  // the window; the image fills it whatever its pixel count

struct Window {
  Display *dpy = nullptr;
  XVisualInfo *vi = nullptr;
  GLXContext ctx = nullptr;
  Colormap cmap = 0;
  ::Window win = 0;
  Window() {
    dpy = ornu_test::private_display();
    int attrs[] = {GLX_RGBA, GLX_RED_SIZE,   8,  GLX_GREEN_SIZE,   8,   GLX_BLUE_SIZE, 8, GLX_ALPHA_SIZE,
                   8,        GLX_DEPTH_SIZE, 16, GLX_DOUBLEBUFFER, None};
    vi = glXChooseVisual(dpy, DefaultScreen(dpy), attrs);
    if (vi == nullptr) return;
    ctx = glXCreateContext(dpy, vi, nullptr, True);
    XSetWindowAttributes swa{};
    swa.colormap = cmap = XCreateColormap(dpy, RootWindow(dpy, vi->screen), vi->visual, AllocNone);
    win = XCreateWindow(dpy, RootWindow(dpy, vi->screen), 0, 0, kSize, kSize, 0, vi->depth, InputOutput, vi->visual,
                        CWColormap, &swa);
    XMapWindow(dpy, win);
    XSync(dpy, False);
    glXMakeCurrent(dpy, win, ctx);
    glViewport(0, 0, kSize, kSize);
  }
  ~Window() {
    glXMakeCurrent(dpy, None, nullptr);
    if (ctx != nullptr) glXDestroyContext(dpy, ctx);
    if (win != 0) XDestroyWindow(dpy, win);
    if (cmap != 0) XFreeColormap(dpy, cmap);
    if (vi != nullptr) XFree(vi);
    XSync(dpy, False);
  }
  // The image of side 240 world units (columns along +x, rows along -y)
  // filling the window.
  static void look_at_image() {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    const double h = 240.0 / 19 / 2;  // half an image pixel of the 19-pixel image
    glOrtho(-h, 240 - h, -(240 - h), h, -10, 10);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
  // 0xRRGGBB at window pixel (x, y from the top).
  static unsigned long pixel(int x, int y) {
    unsigned char px[3] = {};
    glFinish();
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, kSize - 1 - y, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, px);
    return (static_cast<unsigned long>(px[0]) << 16) | (px[1] << 8) | px[2];
  }
};

int pix_count(PLIV_GRAPH_AUX *G) {
  const char *pc = G->nido != nullptr ? NI_get_attribute(G->nido->ngr, "PixCount") : nullptr;
  return pc != nullptr ? std::atoi(pc) : -1;
}

TEST(MatrixBorder, NewBorderRedrawsTheMatrixAtItsNewSize) {
  ORNU_REQUIRE_DISPLAY();
  ASSERT_TRUE(ornu_test::run_real_startups());
  {
    Window w;
    ASSERT_NE(w.ctx, nullptr);
    testing::internal::CaptureStderr();
    PLIVg_SVv = PLIV_Alloc_SurfaceViewer_Struct(1);
    testing::internal::GetCapturedStderr();
    PLIVg_N_SVv = 1;
    PLIV_SurfaceViewer *sv = &PLIVg_SVv[0];
    PLIV_DSET *d = graph_fixture::make_graph(3, 2);  // cells of 5 pixels, borders of 1: 19 pixels a side
    ASSERT_NE(d, nullptr);
    ASSERT_TRUE(PLIV_CreateGraphDOs(d));
    PLIV_GRAPH_AUX *G = PLIV_ADO_GSaux(d);
    G->Overlay->Font = -1;  // no labels
    G->isColored = static_cast<unsigned char *>(std::calloc(9, 1));
    ASSERT_TRUE(PLIV_FillColorList(sv, d));
    PLIV_ColorListStruct *cl = PLIV_GetColorListStruct(sv, PLIV_sdset_id(d));
    ASSERT_NE(cl, nullptr);
    float *colv = PLIV_GetColorListPtr(cl);
    G->isColored[0] = 1;  // cell (0, 0) blue
    colv[0] = colv[1] = 0;
    colv[2] = colv[3] = 1;
    cl->RemixID = 11;
    PLIV_GraphLinkDO *gm = PLIV_find_Dset_GLDO(d, "GMATRIX", nullptr);
    ASSERT_NE(gm, nullptr);
    const bool own_controller = G->DOCont == nullptr;
    if (own_controller) G->DOCont = PLIV_CreateSurfContStruct(PLIV_sdset_id(d), GDSET_type);

    // Window pixel (95, 65): border row 6 of the 19-pixel image, inside
    // cell (1, 1) of the borderless 3-pixel one.
    Window::look_at_image();
    ASSERT_TRUE(PLIV_DrawGraphLinkDO(gm, sv));
    EXPECT_EQ(Window::pixel(95, 65), 0x808080UL);
    EXPECT_EQ(Window::pixel(25, 25), 0x0000ffUL);
    EXPECT_EQ(pix_count(G), 19);

    const struct {
      int item;
      int side;
      unsigned long at_95_65;
    } borders[] = {{1, 3, 0x000000UL}, {2, 19, 0x808080UL}};
    for (const auto &b : borders) {
      testing::internal::CaptureStderr();                 // no viewer shows the graph: the redraw says so
      EXPECT_EQ(PLIV_SetDsetGmatBord(gm, b.item, 0), 1);  // as the graph controller asks
      testing::internal::GetCapturedStderr();
      EXPECT_EQ(G->Overlay->GmatBord, b.item);
      EXPECT_EQ(pix_count(G), b.side) << b.item;
      ASSERT_NE(G->FrameSO, nullptr);
      cl->RemixID += 1;
      Window::look_at_image();
      ASSERT_TRUE(PLIV_DrawGraphLinkDO(gm, sv));
      EXPECT_EQ(Window::pixel(95, 65), b.at_95_65) << b.item;
      EXPECT_EQ(Window::pixel(25, 25), 0x0000ffUL) << b.item;
    }
    if (own_controller) G->DOCont = PLIV_FreeSurfContStruct(G->DOCont);
    PLIV_Free_SurfaceViewer_Struct_Vect(PLIVg_SVv, PLIVg_N_SVv);
    PLIVg_SVv = nullptr;
    PLIVg_N_SVv = 0;
    graph_fixture::release_planes();
  }
  PLIV_viewer_shutdown();
}

}  // namespace
