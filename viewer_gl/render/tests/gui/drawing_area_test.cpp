// A viewer's Motif GL drawing area on the private X server: made with the
// library's drawing-area class, it gets a direct GL context in the viewer's
// defaults when realised, follows resizes, and asks for redraws on expose.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "surface/link/work_procedures.h"
#include "tests/support/gui/private_display.h"
#include "viewer/common_fields.h"
#include "viewer/surface_viewer.h"
#include "viewer_gl/render/gl_context.h"
#include "viewer_gl/render/gl_windows.h"
#include "viewer_gl/render/render_loop.h"
#include "viewer_gl/viewer_gl_startup.h"

// The X, toolkit and GL headers come after GoogleTest's.
#include <X11/Intrinsic.h>
#include <X11/Shell.h>
#include <X11/StringDefs.h>
#include <GL/gl.h>
#include <GL/glx.h>

#include "viewer/common_fields_lifetime.h"
#include "viewer_gl/render/glw_area.h"

namespace {

int g_redraws = 0;
void counting_pass(PLIV_SurfaceViewer *, PLIV_DO *) { ++g_redraws; }

TEST(ViewerDrawingArea, RealisedAreaHasADirectContextInTheViewerDefaults) {
  ORNU_REQUIRE_DISPLAY();
  PLIV_viewer_gl_startup();
  XtToolkitInitialize();
  XtAppContext app = XtCreateApplicationContext();
  int argc = 0;
  Display *dpy =
      XtOpenDisplay(app, ornu_test::private_display_name().c_str(), "viewer", "Viewer", nullptr, 0, &argc, nullptr);
  ASSERT_NE(dpy, nullptr);
  PLIVg_SVv = PLIV_Alloc_SurfaceViewer_Struct(1);
  ASSERT_NE(PLIVg_SVv, nullptr);
  PLIVg_N_SVv = 1;
  PLIV_SurfaceViewer *sv = &PLIVg_SVv[0];
  sv->Open = 1;
  PLIV_reset_gl_windows();
  std::optional<PLIV_DrawingPassScope> pass(std::in_place);
  pass->set(&PLIV_DrawingPassHooks::pass, counting_pass);

  Widget shell = XtVaAppCreateShell("viewer", "Viewer", applicationShellWidgetClass, dpy, XtNwidth, 80, XtNheight, 60,
                                    nullptr);
  Widget area = PLIV_create_viewer_drawing_area(shell, "glxarea");
  ASSERT_NE(area, nullptr);
  sv->X->TOPLEVEL = shell;
  sv->X->GLXAREA = area;
  XtRealizeWidget(shell);
  PLIV_GLWindow *gw = PLIV_gl_window(0);
  auto pump = [&] {
    XSync(dpy, False);
    while (XtAppPending(app) != 0) XtAppProcessEvent(app, XtIMAll);
  };
  ASSERT_TRUE(ornu_test::wait_until([&] { return gw->context != nullptr && gw->redisplay_pending; }, 30000, nullptr,
                                    pump));
  EXPECT_TRUE(glXIsDirect(dpy, static_cast<GLXContext>(gw->context)));
  EXPECT_TRUE(gw->double_buffered);
  EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
  EXPECT_TRUE(glIsEnabled(GL_LIGHT0));
  EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
  GLint shade = 0;
  glGetIntegerv(GL_SHADE_MODEL, &shade);
  EXPECT_EQ(shade, GL_SMOOTH);

  // The expose's request is drawn once by the idle-time work procedure.
  g_redraws = 0;
  while (!PLIV_workproc_callback(nullptr)) {
  }
  EXPECT_EQ(g_redraws, 1);

  // A resize of the window reaches the drawing area's size, viewport and aspect.
  XtVaSetValues(shell, XtNwidth, 120, XtNheight, 40, nullptr);
  ASSERT_TRUE(ornu_test::wait_until([&] { return sv->X->WIDTH == 120 && sv->X->HEIGHT == 40; }, 30000, nullptr,
                                    pump));
  GLint vp[4];
  glGetIntegerv(GL_VIEWPORT, vp);
  EXPECT_EQ(vp[2], 120);
  EXPECT_EQ(vp[3], 40);
  EXPECT_FLOAT_EQ(sv->Aspect, 3.0f);
  // The area fills its shell: an offset of 0, measured, not a failure.
  EXPECT_EQ(sv->WindWidth, 120);
  EXPECT_EQ(sv->DrawAreaWidthOffset, 0);
  EXPECT_EQ(gw->redisplay_pending, 1);
  while (!PLIV_workproc_callback(nullptr)) {
  }

  // Iconifying a spinning viewer stops its momentum timer; showing it
  // again restarts it.
  PLIV_CommonFields *own_cf = nullptr;
  if (PLIVg_CF == nullptr) PLIVg_CF = own_cf = PLIV_Create_CommonFields();
  void *saved_app = PLIVg_CF->X->AppContext;
  PLIVg_CF->X->AppContext = app;
  sv->GVS[sv->StdView].ApplyMomentum = 1;
  XEvent ev{};
  ev.type = MapNotify;
  PLIV_mapStateChanged(area, nullptr, &ev, nullptr);
  EXPECT_EQ(gw->unmapped, 0);
  EXPECT_NE(gw->momentum_timer, 0u);
  ev.type = UnmapNotify;
  PLIV_mapStateChanged(area, nullptr, &ev, nullptr);
  EXPECT_EQ(gw->unmapped, 1);
  EXPECT_EQ(gw->momentum_timer, 0u);
  sv->GVS[sv->StdView].ApplyMomentum = 0;
  PLIVg_CF->X->AppContext = saved_app;
  if (own_cf != nullptr) {
    PLIV_Free_CommonFields(own_cf);
    PLIVg_CF = nullptr;
  }
  while (!PLIV_workproc_callback(nullptr)) {
  }

  pass.reset();
  glXMakeCurrent(dpy, None, nullptr);
  PLIV_forget_current_context();
  glXDestroyContext(dpy, static_cast<GLXContext>(gw->context));
  PLIV_reset_gl_windows();
  XtDestroyWidget(shell);
  pump();
  sv->X->TOPLEVEL = sv->X->GLXAREA = nullptr;
  PLIV_Free_SurfaceViewer_Struct_Vect(PLIVg_SVv, 1);
  PLIVg_SVv = nullptr;
  PLIVg_N_SVv = 0;
  XtCloseDisplay(dpy);
  XtDestroyApplicationContext(app);
}

}  // namespace
