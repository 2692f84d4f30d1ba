#include "programs/Dravik/dravik_progress.h"

#include <unistd.h>

#include <cstdio>

#include "runtime/ni_memory.h"
#include "runtime/messages.h"

namespace {

double now_s() { return double(NI_clock_time()) * 0.001; }

void draw(isc_progress &p, double now, double percent, double rate) {
  const int cells = int((long long)p.done * 20 / p.total);
  fprintf(stderr, "\r++ Dravik [");
  for (int k = 0; k < 20; k++) fputc(k < cells ? '#' : '-', stderr);
  fprintf(stderr, "] %d/%d (%.1f%%), %.2f voxels/s", p.done, p.total, percent, rate);
  if (p.terminal) fputs("\033[K", stderr);
  if (p.done == p.total) fputc('\n', stderr);
  fflush(stderr);
  p.last = now;
}

}  // namespace

void isc_progress_start(isc_progress &p, int mode, bool quiet, int total) {
  p.terminal = isatty(fileno(stderr)) != 0;
  p.enabled = mode != 3 && !quiet && total > 0;
  p.mode = mode == 0 ? (p.terminal ? 1 : 2) : mode;
  p.total = total;
  p.done = 0;
  p.last_step = 0;
  p.start = p.last = now_s();
  if (!p.enabled) return;
  if (p.mode == 1) {
    fprintf(stderr, "++ Dravik [--------------------] 0/%d", total);
    fflush(stderr);
  } else {
    INFO_message("Dravik: inference 0/%d voxels complete", total);
  }
}

void isc_progress_step(isc_progress &p) {
  if (!p.enabled) return;
  p.done++;
  const double now = now_s();
  const int step = int((long long)p.done * 10 / p.total);
  const double percent = double(p.done) * 100.0 / p.total;
  const double rate = now - p.start > 0 ? p.done / (now - p.start) : 0.0;
  const bool fin = p.done == p.total;
  if (p.mode == 2) {
    if (fin || step > p.last_step) {
      INFO_message("Dravik: inference %d/%d voxels complete (%.1f%%, %.2f voxels/s)", p.done, p.total, percent, rate);
      p.last = now;
      p.last_step = step;
    }
    return;
  }
  if (fin || now - p.last >= 1.0) {
    draw(p, now, percent, rate);
    p.last_step = step;
  }
}
