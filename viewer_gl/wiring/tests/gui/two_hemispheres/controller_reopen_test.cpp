// The Surface Controller closed with its Close button and opened again
// with ctrl+s (the View menu's accelerator), round after round, as a user
// does: the GL contexts the program holds stay as many as after the first
// opening (each opening realises the colour bar again, whose context is
// made anew), and the controller shows the surface in focus each time.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <string>

#include "viewer_gl/wiring/tests/gui/two_hemispheres/two_hemispheres.h"

#include "viewer_gl/wiring/tests/gui/two_hemispheres/crosshair_checks.h"

#include <GL/glx.h>

namespace {

// The contexts this program's GL library made and destroyed, counted on
// their way to the library's own routines.
long g_made = 0, g_destroyed = 0;

}  // namespace

extern "C" GLXContext glXCreateContext(Display *dpy, XVisualInfo *vis, GLXContext share, Bool direct) {
  using Create = GLXContext (*)(Display *, XVisualInfo *, GLXContext, Bool);
  static const auto create = reinterpret_cast<Create>(dlsym(RTLD_NEXT, "glXCreateContext"));
  GLXContext made = create(dpy, vis, share, direct);
  if (made != nullptr) ++g_made;
  return made;
}

extern "C" void glXDestroyContext(Display *dpy, GLXContext ctx) {
  using Destroy = void (*)(Display *, GLXContext);
  static const auto destroy = reinterpret_cast<Destroy>(dlsym(RTLD_NEXT, "glXDestroyContext"));
  if (ctx != nullptr) ++g_destroyed;
  destroy(dpy, ctx);
}

namespace {

using namespace two_hemispheres;

TEST(ControllerReopen, ClosingAndReopeningKeepsNoContextOfAnEarlierOpening) {
  ORNU_REQUIRE_DISPLAY();
  std::string said;
  PLIV_X_SurfCont *c = viewer_and_controller(&said);
  ASSERT_NE(c, nullptr) << said;
  Viewer &v = Viewer::get();
  ASSERT_GE(pick_on(v.sv, PLIV_SV_Focus_SO(v.sv), v.sv->Ch->DatumIndex, &said), 0) << "no pick landed\n" << said;
  const long live = g_made - g_destroyed;
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    ASSERT_TRUE(close_controller(c, &said)) << "the Close button left the controller open\n" << said;
    ASSERT_EQ(open_controller(v.sv, &said), c) << "ctrl+s did not open the controller again\n" << said;
    EXPECT_EQ(g_made - g_destroyed, live) << g_made << " contexts made, " << g_destroyed << " destroyed";
    EXPECT_EQ(one_surface_one_node(v.sv), "") << said;
  }
  EXPECT_GT(g_made, 1) << "the reopened controller's colour bar made no context";
}

}  // namespace
