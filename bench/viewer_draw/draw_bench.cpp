// Two hemispheres of 10 * 4^depth + 2 nodes each (163,842 at depth 7) with
// per-node colours drawn in a 1024 x 768 viewer under a private Xvfb on
// Mesa's software renderer: milliseconds per frame, and the time of mixing
// the colour planes into the viewer's colour lists after a change of the
// planes' colours.  Each surface is one glDrawElements over vertex, normal
// and colour arrays; no GL call is made per node.
//
//   bench_viewer_draw [FRAMES] [DEPTH]      (LP_NUM_THREADS picks the threads)
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "surface/objects/icosahedron.h"
#include "viewer/colour/colour_list_mixing.h"
#include "viewer/objects/colour_lists.h"
#include "viewer/objects/display_objects.h"
#include "viewer/colour/explicit_colour_planes.h"
#include "viewer/objects/mappable_surface.h"
#include "viewer/viewer.h"
#include "viewer/setup/viewer_registration.h"
#include "viewer_gl/surfaces/mesh_drawing.h"
#include "viewer_gl/viewer_gl_startup.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <GL/glx.h>

extern char **environ;

namespace {

// The virtual screen, the window, the viewport and the aspect ratio all use this size.
constexpr int kWidth = 1024, kHeight = 768;

using Clock = std::chrono::steady_clock;
double ms_since(Clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// The first Xvfb on PATH, or "".
std::string find_xvfb() {
  // An empty PATH entry means the current directory, as in a shell. The test at <= p.size() also
  // lets a trailing colon give a last empty entry, and an unset PATH is searched as one such
  // entry.
  const char *path = std::getenv("PATH");
  std::string p = path ? path : "";
  size_t at = 0;
  while (at <= p.size()) {
    const size_t end = p.find(':', at);
    const std::string dir = p.substr(at, end == std::string::npos ? std::string::npos : end - at);
    const std::string cand = (dir.empty() ? "." : dir) + "/Xvfb";
    if (access(cand.c_str(), X_OK) == 0) return cand;
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return "";
}

// Starts Xvfb with a 24-bit screen of the viewer's size; its display name
// in *name.  The server's pid, or -1.
pid_t start_xvfb(const std::string &xvfb, std::string *name) {
  // With -displayfd the server picks a free display number itself and writes it to this pipe once
  // it is ready, so no number has to be guessed and no delay is needed.
  int fds[2];
  if (pipe(fds) != 0) return -1;
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  // The child needs only the write end, which it inherits under the same descriptor number as
  // given in its arguments.
  posix_spawn_file_actions_addclose(&fa, fds[0]);
  const std::string fd = std::to_string(fds[1]);
  const std::string screen = std::to_string(kWidth) + "x" + std::to_string(kHeight) + "x24";
  std::vector<std::string> args = {xvfb, "-displayfd", fd, "-screen", "0", screen, "-nolisten", "tcp"};
  // These pointers refer to the strings in args, which must therefore stay unchanged until the
  // spawn. The list has to end with a null pointer.
  std::vector<char *> argv;
  for (std::string &a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, xvfb.c_str(), &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  // The parent must drop its copy of the write end. Otherwise a server that dies early would not
  // cause an end of file, and the read loop would wait for its whole timeout.
  close(fds[1]);
  if (rc != 0) {
    close(fds[0]);
    return -1;
  }
  std::string number;
  // The number is read byte by byte up to the newline, with up to 20 seconds of waiting for each
  // byte. For example, "99" and a newline give the name ":99".
  pollfd p{fds[0], POLLIN, 0};
  char c = 0;
  while (poll(&p, 1, 20000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  close(fds[0]);
  // No digits means a timeout, a read failure or an early exit. The child is stopped and reaped
  // here because the caller gets no pid to do it with.
  if (number.empty()) {
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    return -1;
  }
  *name = ":" + number;
  return pid;
}

// Per-node colours of SO as its plane "bench.col" (made or refreshed).
bool colour_plane(PLIV_SurfaceObject *SO, std::mt19937 &rng) {
  // The generator is passed by reference, so each call draws different colours. The surface must
  // already be among the display objects in PLIVg_DOv, and PLIVg_CF must be set up.
  const int n = SO->N_Node;
  std::vector<int> nodes(static_cast<size_t>(n));
  std::vector<float> r(nodes.size()), g(nodes.size()), b(nodes.size());
  std::uniform_real_distribution<float> u(0.0f, 1.0f);
  for (int i = 0; i < n; ++i) {
    nodes[static_cast<size_t>(i)] = i;
    r[static_cast<size_t>(i)] = u(rng), g[static_cast<size_t>(i)] = u(rng), b[static_cast<size_t>(i)] = u(rng);
  }
  PLIV_COLOR_PLANE_DATA cp = {1, 2, 0, nodes.data(), r.data(), g.data(), b.data(), nullptr, n, 1.0f, 1, 1.0f, 0};
  int ind = -1;
  return PLIV_iRGB_to_OverlayPointer(SO, "bench.col", &cp, &ind, PLIVg_DOv, PLIVg_N_DOv, PLIVg_CF->DsetList);
}

}  // namespace

int main(int argc, char **argv) {
  // At least one frame, since the drawing time is divided by this count; text that is not a number
  // becomes 0 and then 1.
  const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;
  const int depth = argc > 2 ? std::max(1, std::atoi(argv[2])) : 7;
  const std::string xvfb = find_xvfb();
  if (xvfb.empty()) {
    // A machine without Xvfb counts as skipped, not failed, so the exit code is 0.
    std::printf("viewer drawing benchmark skipped: no Xvfb on PATH\n");
    return 0;
  }
  std::string name;
  const pid_t server = start_xvfb(xvfb, &name);
  if (server < 0) {
    std::printf("viewer drawing benchmark skipped: Xvfb did not start\n");
    return 0;
  }
  // Stays 1 on every path except the one that draws all frames and finds no GL error.
  int status = 1;
  Display *dpy = XOpenDisplay(name.c_str());
  if (dpy == nullptr) {
    std::fprintf(stderr, "cannot open display %s\n", name.c_str());
  } else {
    // Code that opens its own connection from the environment must reach the private server too,
    // so this is set before the viewer starts.
    setenv("DISPLAY", name.c_str(), 1);
    // GLX_RGBA and GLX_DOUBLEBUFFER are flags without a value; the others are followed by a
    // minimum size. None ends the list.
    int attrs[] = {GLX_RGBA,         GLX_RED_SIZE,    8, GLX_GREEN_SIZE, 8, GLX_BLUE_SIZE, 8, GLX_ALPHA_SIZE, 8,
                   GLX_DEPTH_SIZE,   24,              GLX_DOUBLEBUFFER, None};
    XVisualInfo *vi = glXChooseVisual(dpy, DefaultScreen(dpy), attrs);
    // A missing visual gives a null context, so both failures end in the same branch.
    GLXContext ctx = vi ? glXCreateContext(dpy, vi, nullptr, True) : nullptr;
    if (ctx == nullptr) {
      std::fprintf(stderr, "no direct GL context on %s\n", name.c_str());
    } else {
      XSetWindowAttributes swa{};
      // The chosen visual can differ from the root window's, and X rejects a window whose colormap
      // does not match its visual, so it gets one of its own.
      swa.colormap = XCreateColormap(dpy, RootWindow(dpy, vi->screen), vi->visual, AllocNone);
      Window win = XCreateWindow(dpy, RootWindow(dpy, vi->screen), 0, 0, kWidth, kHeight, 0, vi->depth, InputOutput,
                                 vi->visual, CWColormap, &swa);
      XMapWindow(dpy, win);
      XSync(dpy, False);
      // GL calls need a current context, so this precedes the renderer query and the viewer's GL
      // startup.
      glXMakeCurrent(dpy, win, ctx);
      std::printf("renderer: %s, LP_NUM_THREADS=%s\n", reinterpret_cast<const char *>(glGetString(GL_RENDERER)),
                  std::getenv("LP_NUM_THREADS") ? std::getenv("LP_NUM_THREADS") : "(default)");

      PLIV_viewer_startup();
      PLIV_viewer_gl_startup();
      PLIVg_SVv = PLIV_Alloc_SurfaceViewer_Struct(1);
      PLIVg_N_SVv = 1;
      PLIV_SurfaceViewer *sv = &PLIVg_SVv[0];
      sv->Open = 1;
      sv->PolyMode = sv->TransMode = 1;
      std::mt19937 rng(7);
      PLIV_SurfaceObject *hemi[2] = {nullptr, nullptr};
      // The centres lie 55 units to each side of the origin along x, so the two surfaces are
      // placed side by side.
      const float centre[2][3] = {{-55, 0, 0}, {55, 0, 0}};
      const auto t_prep = Clock::now();
      bool ok = true;
      for (int h = 0; h < 2 && ok; ++h) {
        hemi[h] = PLIV_Bexalite(50.0f, depth, centre[h], "y", 1);
        // The order matters: the surface is first added to the display objects, then registered
        // with the viewer under the last index, and only then coloured. The chain stops at the
        // first step that fails.
        ok = hemi[h] && PLIV_PrepAddmappableSO(hemi[h], PLIVg_DOv, &PLIVg_N_DOv, 0, PLIVg_CF->DsetList) &&
             PLIV_RegisterDO(PLIVg_N_DOv - 1, sv) && colour_plane(hemi[h], rng);
      }
      if (ok) {
        std::printf("two hemispheres of %d nodes and %d triangles, prepared in %.0f ms\n", hemi[0]->N_Node,
                    hemi[0]->N_FaceSet, ms_since(t_prep));
        // colour mixing after a change of the planes' colours
        const int changes = 5;
        double mix_ms = 0;
        for (int k = 0; k < changes && ok; ++k) {
          // New colours are made and the remix flag is set before the clock starts, so only
          // PLIV_MixColors is timed.
          ok = colour_plane(hemi[0], rng) && colour_plane(hemi[1], rng);
          PLIV_SetShownLocalRemixFlag(sv);
          const auto t0 = Clock::now();
          ok = ok && PLIV_MixColors(sv);
          mix_ms += ms_since(t0);
        }
        std::printf("colour mixing per change of both hemispheres: %.2f ms\n", mix_ms / changes);

        glViewport(0, 0, kWidth, kHeight);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        // From 420 units away a 30 degree view shows about 420 * tan(15 degrees) = 112 units above
        // and below the origin and, at 4:3, 150 to each side, so both hemisphere centres are in
        // view.
        gluPerspective(30.0, static_cast<double>(kWidth) / kHeight, 1.0, 900.0);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        gluLookAt(0, 0, 420, 0, 0, 0, 0, 1, 0);
        // The last component 0 makes this a directional light shining along z from the camera's
        // side. GL transforms it by the current modelview matrix, so it is set after gluLookAt.
        const GLfloat light[4] = {0, 0, 1, 0};
        glLightfv(GL_LIGHT0, GL_POSITION, light);
        glEnable(GL_LIGHTING);
        glEnable(GL_LIGHT0);
        glEnable(GL_DEPTH_TEST);
        auto frame = [&] {
          glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
          PLIV_DrawMesh(hemi[0], sv);
          PLIV_DrawMesh(hemi[1], sv);
          glXSwapBuffers(dpy, win);
          // Waits until rendering is complete; without it the clock could measure only the
          // queueing of commands.
          glFinish();
        };
        frame();  // first upload and warm-up
        frame();
        const auto t0 = Clock::now();
        for (int f = 0; f < frames; ++f) frame();
        std::printf("drawing: %.2f ms per frame over %d frames (1024x768)\n", ms_since(t0) / frames, frames);
        // GL keeps an error flag until it is read, so this one check also catches an error from an
        // earlier frame or from the setup.
        status = glGetError() == GL_NO_ERROR ? 0 : 1;
      } else {
        std::fprintf(stderr, "the hemispheres could not be made, prepared or coloured\n");
      }
      // The viewer is taken down while the context is still current; the context, window and
      // colormap follow in that order, before the display closes.
      PLIV_Free_SurfaceViewer_Struct_Vect(PLIVg_SVv, PLIVg_N_SVv);
      PLIVg_SVv = nullptr;
      PLIVg_N_SVv = 0;
      PLIV_viewer_shutdown();
      glXMakeCurrent(dpy, None, nullptr);
      glXDestroyContext(dpy, ctx);
      XDestroyWindow(dpy, win);
      XFreeColormap(dpy, swa.colormap);
    }
    // Outside the context test, because a visual may have been found even when no context could be
    // made.
    if (vi) XFree(vi);
    XCloseDisplay(dpy);
  }
  // The bitmap-font library keeps a connection of its own to the server;
  // leave without the exit handlers that would use it after the server
  // has gone.
  std::fflush(stdout);
  // _exit does not flush stdio buffers, so timings still held there would be lost when the output
  // is a pipe or a file.
  std::fflush(stderr);
  kill(server, SIGTERM);
  // Reaps the server, so the benchmark ends only after it has gone.
  waitpid(server, nullptr, 0);
  _exit(status);
}
