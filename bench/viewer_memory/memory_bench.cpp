// The viewer's memory over Switch Dset choices and "Load Dset" dialog
// loads: the GUI tests' viewer of two hemispheres (real start-ups, under a
// private Xvfb), its Surface Controller opened with ctrl+s, two datasets
// loaded through the dialog.  Each choice presses "Switch Dset" (its list
// refreshed) and double-clicks a row, through the widgets' own callbacks;
// each load answers the dialog with real clicks (XTest) and reloads one
// dataset.  Printed: the heap in use (malloc's count) and the resident
// size at the start and the end, and the growth per choice and per load
// as the slope of a line through checkpoints, with its standard error.
//
//   bench_viewer_memory [CHOICES] [LOADS]      (default 1000 and 100)
#include <gtest/gtest.h>

#include <malloc.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "surface/colour/overlay_record.h"
#include "viewer/controllers/scrolled_list.h"

#include "viewer_gl/wiring/tests/gui/two_hemispheres/two_hemispheres.h"

#include "viewer_gl/wiring/tests/gui/two_hemispheres/dataset_list.h"

#include <Xm/List.h>
#include <Xm/PushB.h>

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

// One Switch Dset choice of the row that names `stem`: the button's
// callback (the list refreshed and shown), then the list's double click.
bool choose(PLIV_X_SurfCont *c, Widget button, const char *stem) {
  XtCallCallbacks(button, XmNactivateCallback, nullptr);
  auto *SL = static_cast<PLIV_ScrolledList *>(c->ChooserList);
  if (SL == nullptr || SL->ListWidget == nullptr) return false;
  Widget list = static_cast<Widget>(SL->ListWidget);
  const int row = row_of(list, stem);
  XmStringTable items = nullptr;
  XtVaGetValues(list, XmNitems, &items, nullptr);
  if (row > 0) {
    const int i = row - 1;
    XmListCallbackStruct cbs{};
    cbs.reason = XmCR_DEFAULT_ACTION;
    cbs.item = items[i];
    cbs.item_position = i + 1;
    XtCallCallbacks(list, XmNdefaultActionCallback, &cbs);
    settle();
    auto *plane = static_cast<PLIV_OVERLAYS *>(c->curColPlane);
    return plane != nullptr && plane->Name != nullptr && std::strstr(plane->Name, stem) != nullptr;
  }
  return false;
}

}  // namespace

int main(int argc, char **argv) {
  const int choices = argc > 1 ? std::max(100, std::atoi(argv[1])) : 1000;
  const int loads = argc > 2 ? std::max(10, std::atoi(argv[2])) : 100;
  if (ornu_test::private_display() == nullptr) {
    std::printf("viewer memory benchmark skipped: %s\n", ornu_test::private_display_error().c_str());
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
  std::string a, b, ab;
  for (int i = 0; i < SO->N_Node; ++i) {
    a += std::to_string(i) + "\n", b += std::to_string(SO->N_Node - i) + "\n";
    ab += std::to_string(i) + " " + std::to_string(2 * i) + "\n";
  }
  const std::string first = v.dir.write("first.1D.dset", a), second = v.dir.write("second.1D.dset", b);
  const std::string pair = v.dir.write("pair.1D.dset", ab);
  Widget button = XtNameToWidget(static_cast<Widget>(c->TLS), "*Switch Dset");
  if (!load_dset(c, first, "first", &said) || !load_dset(c, second, "second", &said) ||
      !load_dset(c, pair, "pair", &said) || button == nullptr) {
    std::fprintf(stderr, "the datasets were not loaded\n%s\n", said.c_str());
    return 1;
  }
  // Choices between two datasets: their heap and resident sizes at every
  // 50th, and the slopes.
  struct Run {
    double heap0, heap1, rss0, rss1, bh, seh, br, ser;
    size_t points;
  };
  auto run_choices = [&](const char *one, const char *other, Run *r) {
    Printed quiet;  // the choices' notices (a load keeps its own)
    for (int k = 0; k < 20; ++k) choose(c, button, k % 2 ? one : other);  // warm-up
    std::vector<double> x, heap, rss;
    for (int k = 0; k <= choices; ++k) {
      if (k % 50 == 0) {
        malloc_trim(0);
        x.push_back(k), heap.push_back(heap_kb()), rss.push_back(rss_kb());
      }
      if (k < choices && !choose(c, button, k % 2 ? one : other)) {
        const std::string why = quiet.take();
        std::fprintf(stderr, "choice %d did not switch the dataset\n%s\n", k, why.c_str());
        return false;
      }
    }
    slope(x, heap, &r->bh, &r->seh);
    slope(x, rss, &r->br, &r->ser);
    r->heap0 = heap.front(), r->heap1 = heap.back(), r->rss0 = rss.front(), r->rss1 = rss.back();
    r->points = x.size();
    return true;
  };
  Run same{}, differ{};
  if (!run_choices("first", "second", &same) || !run_choices("first", "pair", &differ)) return 1;
  std::vector<double> lx, lheap, lrss;
  for (int k = 0; k <= loads; ++k) {
    if (k % 10 == 0) {
      malloc_trim(0);
      lx.push_back(k), lheap.push_back(heap_kb()), lrss.push_back(rss_kb());
    }
    std::string why;
    if (k < loads && !load_dset(c, k % 2 ? first : second, k % 2 ? "first" : "second", &why)) {
      std::fprintf(stderr, "load %d failed\n%s\n", k, why.c_str());
      return 1;
    }
  }
  double lh = 0, selh = 0, lr = 0, selr = 0;
  slope(lx, lheap, &lh, &selh);
  slope(lx, lrss, &lr, &selr);
  for (const auto &[what, r] : {std::pair<const char *, const Run &>{"of one column each", same},
                                 std::pair<const char *, const Run &>{"of one and of two columns", differ}}) {
    std::printf("%d Switch Dset choices between datasets %s: heap in use %.0f -> %.0f kB (%+.0f kB), resident %.0f -> "
                "%.0f kB (%+.0f kB)\n",
                choices, what, r.heap0, r.heap1, r.heap1 - r.heap0, r.rss0, r.rss1, r.rss1 - r.rss0);
    std::printf("  per choice: heap %+.3f kB (SE %.3f), resident %+.3f kB (SE %.3f), over %zu checkpoints\n", r.bh,
                r.seh, r.br, r.ser, r.points);
  }
  std::printf("%d dialog loads: heap in use %.0f -> %.0f kB (%+.0f kB), resident %.0f -> %.0f kB (%+.0f kB)\n", loads,
              lheap.front(), lheap.back(), lheap.back() - lheap.front(), lrss.front(), lrss.back(),
              lrss.back() - lrss.front());
  std::printf("  per load: heap %+.3f kB (SE %.3f), resident %+.3f kB (SE %.3f), over %zu checkpoints\n", lh, selh, lr,
              selr, lx.size());
  std::fflush(stdout);
  _exit(0);
}
