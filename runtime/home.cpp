/*
 * Tries HOME first and the password entry second, then trims trailing slashes, so "/home/u//"
 * gives "/home/u".
 */
#include "runtime/home.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

std::string ORNU_home_directory(void) {
  std::string home;
  const char* h = std::getenv("HOME");
  if (h != nullptr && h[0] != '\0') {
    home = h;
  } else {
    struct passwd* pw = ::getpwuid(::getuid());
    if (pw != nullptr && pw->pw_dir != nullptr) home = pw->pw_dir;
  }
  while (home.size() > 1 && home.back() == '/') home.pop_back();
  return home;
}
