// A private X server for one GUI test program.
//
// Every GUI test program starts its own Xvfb (screen 0 of 24 bits with
// software GL from Mesa; screen 1 of 16 bits and screen 2 of 8 bits for
// tests of other depths), found on the server's number it reports itself (-displayfd),
// so programs run side by side under ctest never share or collide on a
// display, nor meet on the link's ports: unless the environment names the
// ports, the program gets a span of free ports below the system's ephemeral
// ports as its ORNU_PORT_OFFSET when the server starts.  The
// server accepts only clients that show a cookie written for this program
// into a private authority file; it listens on no TCP port.
// DISPLAY and XAUTHORITY point at it for the whole test program, and the
// server is stopped (and its files removed) when the program ends.
//
// Tests wait for a condition with a deadline (wait_until), never a fixed
// sleep, pumping the display's events meanwhile.
#pragma once

#include <functional>
#include <string>

// Xlib's display record (declared here as Xlib does, so that this header can
// come before the X headers, whose macros clash with GoogleTest's).
typedef struct _XDisplay Display;

namespace ornu_test {

// Starts the private server once per process (later calls return the same
// one).  Null when it cannot be started; why is in private_display_error().
// The display connection it returns is the harness's own: tests may use it
// for drawing and read-back, and must not close it.
Display *private_display();
// Why the private server could not be started ("" when it runs).
const std::string &private_display_error();
// The server's display name (":N"), "" when none runs.
const std::string &private_display_name();

// Calls pump (when given) and then cond until cond is true or timeout_ms
// have passed; true when cond became true.  Between tries it waits for X
// events on dpy (when given) or a few milliseconds, so a test never depends
// on a fixed sleep.
bool wait_until(const std::function<bool()> &cond, int timeout_ms, Display *dpy = nullptr,
                const std::function<void()> &pump = {});

// The 0xRRGGBB colour of one pixel of a drawable, read back with XGetImage
// (24- or 32-bit TrueColor visuals).
unsigned long read_pixel(Display *dpy, unsigned long drawable, int x, int y);

}  // namespace ornu_test

// In a GUI test: fail the test with the reason when no server could be
// started (the install script installs Xvfb; a GUI test never passes unseen).
#define ORNU_REQUIRE_DISPLAY()                                                       \
  do {                                                                               \
    if (ornu_test::private_display() == nullptr)                                     \
      GTEST_FAIL() << "no private X server: " << ornu_test::private_display_error(); \
  } while (0)
