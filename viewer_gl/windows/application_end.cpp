/*
 * Ends through std::exit, so atexit handlers and static destructors still run.
 */
#include "viewer_gl/windows/application_end.h"

#include <cstdio>
#include <cstdlib>

void PLIV_end_application(int status) {
  std::fflush(stdout);
  std::fflush(stderr);
  std::exit(status);
}
