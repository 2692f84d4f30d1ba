#include "programs/Dravik/dravik_progress.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "analysis/progress_display.h"
#include "runtime/messages.h"
#include "runtime/ni_memory.h"

namespace {

double now_s() { return double(NI_clock_time()) * 0.001; }

// ", about T left" for the work not yet done at the rate so far, or "" when
// done.
std::string time_left(const isc_progress &p, double rate) {
  return p.done >= p.total ? std::string() : THD_progress_left_text(double(p.total - p.done), rate);
}

void draw_bar(isc_progress &p, double percent, double rate, double now, int step) {
  const int cells = int((long long)p.done * 20 / p.total);
  char bar[21];
  for (int k = 0; k < 20; k++) bar[k] = k < cells ? '#' : '-';
  bar[20] = '\0';
  fprintf(stderr, "\r++ Dravik [%s] %d/%d (%.1f%%), %.2f voxels/s%s", bar, p.done, p.total, percent, rate,
          time_left(p, rate).c_str());
  if (p.terminal) fputs("\033[K", stderr);
  if (p.done == p.total) fputc('\n', stderr);
  fflush(stderr);
  p.last_print = now;
  p.last_step = step;
}

}  // namespace

void isc_progress_start(isc_progress &p, int mode, bool quiet, int total) {
  p = isc_progress{};
  p.terminal = isatty(fileno(stderr)) != 0;
  p.enabled = mode != 3 && !quiet && total > 0;
  p.mode = mode == 1 || mode == 2 ? mode : (p.terminal ? 1 : 2);
  p.total = total;
  p.start = p.last_print = now_s();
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
  p.done += 1;
  const double now = now_s();
  const int step = int((long long)p.done * 10 / p.total);
  const double percent = double(p.done) * 100.0 / double(p.total);
  // Not 0 when the millisecond clock shows no time yet: that read as a stall.
  const double rate = THD_progress_rate(double(p.done), now - p.start);
  const bool finished = p.done == p.total;
  if (p.mode == 2) {
    // (besides the tenths, a line when the clock says so: a long run is never silent for long)
    const bool timed = THD_progress_due_by_time(now - p.start, now - p.last_print, p.shown_since_start);
    if (finished || step > p.last_step || timed) {
      INFO_message("Dravik: inference %d/%d voxels complete (%.1f%%, %.2f voxels/s%s)", p.done, p.total, percent, rate,
                   time_left(p, rate).c_str());
      p.last_print = now;
      p.last_step = step;
      p.shown_since_start = true;
    }
    return;
  }
  if (finished || now - p.last_print >= 1.0) draw_bar(p, percent, rate, now, step);
}
