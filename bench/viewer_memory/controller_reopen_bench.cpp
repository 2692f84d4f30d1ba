// The viewer's memory over closes and reopens of the Surface Controller:
// the GUI tests' viewer of two hemispheres (real start-ups, under a private
// Xvfb), a dataset loaded, then round after round the controller closed with
// its Close button and opened again with ctrl+s (the View menu's
// accelerator), both real events (XTest).  Printed: the heap in use
// (malloc's count) and the resident size at the start and the end, and the
// growth per round as the slope of a line through checkpoints, with its
// standard error.
//
//   bench_controller_reopen [ROUNDS]      (default 100)
#include <gtest/gtest.h>

#include <malloc.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "viewer_gl/wiring/tests/gui/two_hemispheres/two_hemispheres.h"

namespace {

using namespace two_hemispheres;

double heap_kb() { return static_cast<double>(mallinfo2().uordblks) / 1024.0; }

double rss_kb() {
  std::ifstream in("/proc/self/status");
  std::string key;
  while (in >> key) {
    if (key == "VmRSS:") {
      double v = 0;
      in >> v;
      return v;
    }
    in.ignore(1 << 20, '\n');
  }
  return 0;
}

// Least-squares slope of y on x and its standard error.
void slope(const std::vector<double> &x, const std::vector<double> &y, double *b, double *se) {
  const size_t n = x.size();
  double mx = 0, my = 0;
  for (size_t i = 0; i < n; ++i) mx += x[i], my += y[i];
  mx /= n, my /= n;
  double sxx = 0, sxy = 0;
  for (size_t i = 0; i < n; ++i) sxx += (x[i] - mx) * (x[i] - mx), sxy += (x[i] - mx) * (y[i] - my);
  *b = sxy / sxx;
  double rss = 0;
  for (size_t i = 0; i < n; ++i) {
    const double e = y[i] - my - *b * (x[i] - mx);
    rss += e * e;
  }
  *se = n > 2 ? std::sqrt(rss / (n - 2) / sxx) : NAN;
}

// One round: Close clicked, then ctrl+s typed in the viewer; true once the
// controller is back on the screen.
bool round_trip(PLIV_SurfaceViewer *sv, PLIV_X_SurfCont *c, std::string *said) {
  if (!close_controller(c, said)) return false;
  return open_controller(sv, said) == c;
}

}  // namespace

int main(int argc, char **argv) {
  const int rounds = argc > 1 ? std::max(20, std::atoi(argv[1])) : 100;
  if (ornu_test::private_display() == nullptr) {
    std::printf("controller reopen benchmark skipped: %s\n", ornu_test::private_display_error().c_str());
    return 0;
  }
  Viewer &v = Viewer::get();
  std::string said;
  PLIV_X_SurfCont *c = v.sv != nullptr ? open_controller(v.sv, &said) : nullptr;
  const PLIV_SurfaceObject *SO = v.sv != nullptr ? PLIV_SV_Focus_SO(v.sv) : nullptr;
  if (c == nullptr || SO == nullptr) {
    std::fprintf(stderr, "no viewer and controller\n%s%s\n", v.errors.c_str(), said.c_str());
    return 1;
  }
  std::string rows;
  for (int i = 0; i < SO->N_Node; ++i) rows += std::to_string(i) + "\n";
  if (!load_dset(c, v.dir.write("first.1D.dset", rows), "first", &said)) {
    std::fprintf(stderr, "the dataset was not loaded\n%s\n", said.c_str());
    return 1;
  }
  for (int k = 0; k < 5; ++k)  // warm-up
    if (!round_trip(v.sv, c, &said)) {
      std::fprintf(stderr, "warm-up round %d: the controller did not close and open again\n%s\n", k, said.c_str());
      return 1;
    }
  std::vector<double> x, heap, rss;
  for (int k = 0; k <= rounds; ++k) {
    if (k % 5 == 0) {
      malloc_trim(0);
      x.push_back(k), heap.push_back(heap_kb()), rss.push_back(rss_kb());
    }
    said.clear();
    if (k < rounds && !round_trip(v.sv, c, &said)) {
      std::fprintf(stderr, "round %d: the controller did not close and open again\n%s\n", k, said.c_str());
      return 1;
    }
  }
  double bh = 0, seh = 0, br = 0, ser = 0;
  slope(x, heap, &bh, &seh);
  slope(x, rss, &br, &ser);
  std::printf("%d closes and reopens of the Surface Controller: heap in use %.0f -> %.0f kB (%+.0f kB), resident %.0f "
              "-> %.0f kB (%+.0f kB)\n",
              rounds, heap.front(), heap.back(), heap.back() - heap.front(), rss.front(), rss.back(),
              rss.back() - rss.front());
  std::printf("  per round: heap %+.3f kB (SE %.3f), resident %+.3f kB (SE %.3f), over %zu checkpoints\n", bh, seh, br,
              ser, x.size());
  std::fflush(stdout);
  _exit(0);
}
