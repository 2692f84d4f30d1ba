// The settings lookup of the widget kit: X resource, then environment.
#include <X11/Xlib.h>

#include <cctype>
#include <cstring>
#include <string>

#include "runtime/environ.h"
#include "widgets/widget_helpers.h"

// The first hit wins: for "xinerama" the X resource, then ORNU_xinerama, then ORNU_XINERAMA. Null
// means unset or an unusable name.
const char *KDX_get_setting(Display *dpy, const char *name) {
  if (name == nullptr || name[0] == '\0' || std::strlen(name) > 250) return nullptr;
  if (dpy != nullptr)
    if (const char *v = XGetDefault(dpy, "ORNU", name)) return v;
  std::string var = std::string("ORNU_") + name;
  if (const char *v = my_getenv(var.c_str())) return v;
  // Starts at 5, just past "ORNU_", so only the name is changed to upper case.
  for (size_t i = 5; i < var.size(); ++i) var[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(var[i])));
  return my_getenv(var.c_str());
}
