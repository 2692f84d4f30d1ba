#include "viewer/session/startup_position.h"

#include <strings.h>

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
  std::string copy(value);
  double v[4] = {0, 0, 0, 0};
  const int n = PLIV_StringToNum(copy.data(), v, 4, 2);
  if (n != 2 && n != 4) {
    std::fprintf(stderr, "oo     Warning %s (%s:%d):\n", FuncName, __FILE__, __LINE__);
    std::fprintf(stderr, "Ignored ill formatted env 'PLIV_Position_Original=%s'\n", value);
    return p;
  }
  p.has_position = 1;
  p.x = static_cast<int>(v[0]);
  p.y = static_cast<int>(v[1]);
  if (p.x < 1) p.x = 0;
  if (p.y < 1) p.y = 0;
  if (n == 4) {
    p.has_size = 1;
    p.width = static_cast<int>(v[2]);
    p.height = static_cast<int>(v[3]);
  }
  return p;
}

PLIV_StartupPosition PLIV_Position_Original(void) {
  return PLIV_parse_startup_position(PLIV_EnvVal("PLIV_Position_Original"));
}
