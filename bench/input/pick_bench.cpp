// One pick on two hemispheres of 163,842 nodes (327,680 triangles) each:
//  - the selection line against both meshes (the per-surface intersection
//    records are kept between picks; the first pick makes them), median and
//    worst of PICKS lines aimed at random points of the scene;
//  - with a display: the pick buffer of a WIDTH x HEIGHT window, drawn in
//    pick mode and read back whole, and its reuse on an unchanged view.
//   bench_input_pick [PICKS] [WIDTH HEIGHT]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "surface/objects/icosahedron.h"
#include "viewer/records/pick_result.h"
#include "viewer/input/line_surface_intersection.h"
#include "viewer/records/pick_result_lists.h"
#include "viewer/surface_viewer.h"
#include "viewer_gl/render/gl_context.h"
#include "viewer_gl/render/gl_windows.h"
#include "viewer_gl/render/pick_buffer.h"
#include "viewer_gl/render/render_loop.h"
#include "viewer_gl/viewer_gl_startup.h"
#include "viewer/viewer_startup.h"

#include <GL/gl.h>
#include <GL/glx.h>

namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

void report(const char *what, std::vector<double> v) {
  std::sort(v.begin(), v.end());
  std::printf("%-44s median %8.3f ms  worst %8.3f ms  (%zu runs)\n", what, v[v.size() / 2], v.back(), v.size());
}

// Draws the pick buffer of sv in a window of the default display; false
// when there is no display.
bool pick_buffer_bench(PLIV_SurfaceViewer *sv, int W, int H, int runs) {
  Display *dpy = XOpenDisplay(nullptr);
  if (dpy == nullptr) return false;
  int attrs[] = {GLX_RGBA, GLX_RED_SIZE, 8, GLX_GREEN_SIZE, 8, GLX_BLUE_SIZE, 8, GLX_ALPHA_SIZE, 8, GLX_DEPTH_SIZE, 16,
                 GLX_DOUBLEBUFFER, None};
  XVisualInfo *vi = glXChooseVisual(dpy, DefaultScreen(dpy), attrs);
  if (vi == nullptr) return false;
  GLXContext ctx = glXCreateContext(dpy, vi, nullptr, True);
  XSetWindowAttributes swa{};
  swa.colormap = XCreateColormap(dpy, RootWindow(dpy, vi->screen), vi->visual, AllocNone);
  Window win = XCreateWindow(dpy, RootWindow(dpy, vi->screen), 0, 0, W, H, 0, vi->depth, InputOutput, vi->visual,
                             CWColormap, &swa);
  XMapWindow(dpy, win);
  XSync(dpy, False);
  static int area = 0;
  sv->X->GLXAREA = reinterpret_cast<PLIV_Widget>(&area);  // a key for the window record, never used as a widget
  sv->Open = 1;
  PLIV_reset_gl_windows();
  PLIV_GLWindow *w = PLIV_gl_window(0);
  w->display = dpy;
  w->drawable = win;
  w->context = ctx;
  w->double_buffered = 1;
  PLIV_glXMakeCurrent(dpy, win, ctx, "bench", "bench", 1);
  std::printf("renderer: %s, LP_NUM_THREADS=%s\n", reinterpret_cast<const char *>(glGetString(GL_RENDERER)),
              std::getenv("LP_NUM_THREADS") ? std::getenv("LP_NUM_THREADS") : "(default)");
  // The window is the drawing area itself: no frame around it.
  sv->DrawAreaWidthOffset = sv->DrawAreaHeightOffset = 0;
  PLIV_context_Init(sv);
  PLIV_resize_viewer(0, W, H);
  sv->X->WIDTH = W;
  sv->X->HEIGHT = H;
  std::vector<double> render, reuse;
  for (int i = 0; i < runs; ++i) {
    auto t0 = Clock::now();
    PLIV_PickBuffer(sv, PLIV_PICKBUF_RENDER, PLIVg_DOv);
    render.push_back(ms_since(t0));
    t0 = Clock::now();
    PLIV_PickBuffer(sv, PLIV_PICKBUF_IF_NEEDED, PLIVg_DOv);
    reuse.push_back(ms_since(t0));
  }
  char title[96];
  std::snprintf(title, sizeof title, "pick buffer %dx%d, drawn and read back", W, H);
  report(title, render);
  report("pick buffer reused (view unchanged)", reuse);
  PLIV_PickBuffer(sv, PLIV_PICKBUF_FLUSH, nullptr);
  glXMakeCurrent(dpy, None, nullptr);
  PLIV_forget_current_context();
  PLIV_reset_gl_windows();
  sv->X->GLXAREA = nullptr;
  glXDestroyContext(dpy, ctx);
  XDestroyWindow(dpy, win);
  XFree(vi);
  XCloseDisplay(dpy);
  return true;
}

}  // namespace

int main(int argc, char **argv) {
  const int picks = argc > 1 ? std::atoi(argv[1]) : 200;
  const int W = argc > 3 ? std::atoi(argv[2]) : 1200, H = argc > 3 ? std::atoi(argv[3]) : 1000;
  if (!PLIV_viewer_startup()) return 1;
  PLIV_viewer_gl_startup();
  PLIV_DO *dov = PLIVg_DOv;
  PLIVg_SVv = PLIV_Alloc_SurfaceViewer_Struct(1);
  PLIVg_N_SVv = 1;
  PLIV_SurfaceViewer *sv = &PLIVg_SVv[0];
  std::free(sv->CurGroupName);
  sv->CurGroupName = strdup("bench");
  PLIV_SurfaceObject *hemi[2];
  for (int h = 0; h < 2; ++h) {
    const float cen[3] = {h == 0 ? -55.0f : 55.0f, 0.0f, 0.0f};
    hemi[h] = PLIV_Bexalite(50.0f, 7, cen, "y", 1);
    if (hemi[h] == nullptr) return 1;
    std::free(hemi[h]->Group);
    hemi[h]->Group = strdup("bench");
    dov[PLIVg_N_DOv] = {hemi[h], SO_type, PLIV_LOCAL};
    sv->RegistDO[sv->N_DO].iDO = PLIVg_N_DOv++;
    std::strncpy(sv->RegistDO[sv->N_DO].idcode_str, hemi[h]->idcode_str, PLIV_DO_REF_IDCODE_LENGTH - 1);
    ++sv->N_DO;
  }
  std::printf("two hemispheres of %d nodes, %d triangles each\n", hemi[0]->N_Node, hemi[0]->N_FaceSet);

  std::mt19937 gen(59);
  std::uniform_real_distribution<double> U(-1.0, 1.0);
  std::vector<double> first, later;
  int hits = 0;
  for (int i = 0; i < picks; ++i) {
    // The eye in front of the scene, looking at a random point of it.
    const double eye[3] = {0.0, 0.0, 400.0}, at[3] = {110.0 * U(gen), 55.0 * U(gen), 0.0};
    for (int k = 0; k < 3; ++k) {
      sv->Pick0[k] = eye[k];
      sv->Pick1[k] = eye[k] + 2.0 * (at[k] - eye[k]);
    }
    const auto t0 = Clock::now();
    const int r = PLIV_ComputeLineSurfaceIntersect(sv, PLIVg_DOv, 0, nullptr);
    (i == 0 ? first : later).push_back(ms_since(t0));
    if (r > 0) {
      ++hits;
      PLIV_Add_To_PickResult_List(sv, nullptr, "TERSUM", nullptr);
    }
  }
  report("line against both hemispheres, first pick", first);
  report("line against both hemispheres, later picks", later);
  std::printf("(%d of %d lines hit)\n", hits, picks);
  if (!pick_buffer_bench(sv, W, H, 20)) std::printf("pick buffer: no display, not measured\n");
  PLIV_ReleaseLineIntersectRecords();
  PLIV_Free_SurfaceViewer_Struct_Vect(PLIVg_SVv, 1);
  PLIVg_SVv = nullptr;
  PLIVg_N_SVv = 0;
  PLIV_viewer_shutdown();  // frees the hemispheres with the object vector
  return 0;
}
