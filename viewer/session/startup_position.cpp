/*
 * Turns a placement text, normally an environment value, into a window position and perhaps a
 * size. A record of zeros means no placement, and the flags are set only once the text is
 * accepted.
 */
#include "viewer/session/startup_position.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "runtime/number_strings.h"
#include "runtime/pliv_env.h"

PLIV_StartupPosition PLIV_parse_startup_position(const char *value) {
  static const char FuncName[] = "PLIV_Position_Original";
  PLIV_StartupPosition p{};
  if (value == nullptr || std::strcmp(value, "TopLeft") == 0) return p;
  if (strcasecmp(value, "RightOffset") == 0) {
    p.has_position = 1;
    p.x = 437;
    p.y = 44;
    return p;
  }
  // The number reader gets a writable copy, so value stays intact for the messages below.
  std::string copy(value);
  double v[4] = {0, 0, 0, 0};
  const int n = PLIV_StringToNum(copy.data(), v, 4, 2);
  // Finiteness is tested here because a NaN fails both comparisons in within and would come out as
  // 32767.
  if ((n != 2 && n != 4) || !std::all_of(v, v + n, [](double x) { return std::isfinite(x); })) {
    std::fprintf(stderr, "oo     Warning %s (%s:%d):\n", FuncName, __FILE__, __LINE__);
    std::fprintf(stderr, "Ignored ill formatted env 'PLIV_Position_Original=%s'\n", value);
    return p;
  }
  // Window places and sizes are 16-bit in X: a value beyond is brought
  // within, and a size below 1 pixel raised to 1, with a notice.
  auto within = [&](double x, double lo, const char *what) {
    // With lo 0, 12.7 gives 12 silently, while 40000 gives 32767 with a notice.
    const double hi = PLIV_STARTUP_LIMIT;
    if (x >= lo && x <= hi) return static_cast<int>(x);
    const double kept = x < lo ? lo : hi;
    std::fprintf(stderr, "oo     Warning %s: the %s %g in 'PLIV_Position_Original=%s' is taken as %g\n", FuncName,
                 what, x, value, kept);
    return static_cast<int>(kept);
  };
  p.has_position = 1;
  // x and y below 1 are 0 as before, without a notice
  p.x = v[0] < 1 ? 0 : within(v[0], 0, "x position");
  p.y = v[1] < 1 ? 0 : within(v[1], 0, "y position");
  // Unlike a position, a size of 0.5 is raised to 1 with a notice.
  if (n == 4) {
    p.has_size = 1;
    p.width = within(v[2], 1, "width");
    p.height = within(v[3], 1, "height");
  }
  return p;
}

PLIV_StartupPosition PLIV_Position_Original(void) {
  return PLIV_parse_startup_position(PLIV_EnvVal("PLIV_Position_Original"));
}
