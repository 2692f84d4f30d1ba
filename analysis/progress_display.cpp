#include "analysis/progress_display.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <climits>
#include <cstdio>
#include <cstring>

#include "runtime/messages.h"
#include "runtime/ni_memory.h"

namespace {

constexpr int kCells = 20;

double now_s() { return double(NI_clock_time()) * 0.001; }

void copy_text(char *dst, size_t size, const char *src) {
  snprintf(dst, size, "%s", src != nullptr ? src : "");
}

void draw_bar(const THD_progress *p, double percent, double rate) {
  char bar[kCells + 1];
  const int cells = int(p->done * kCells / p->total);
  for (int k = 0; k < kCells; k++) bar[k] = k < cells ? '#' : '-';
  bar[kCells] = '\0';
  fprintf(stderr, "\r++ %s [%s] %lld/%lld (%.1f%%), %.2f %s/s%s\033[K", p->bar_label, bar, p->done, p->total, percent,
          rate, p->unit, THD_progress_left_text(double(p->total - p->done), rate).c_str());
  if (p->done == p->total) fputc('\n', stderr);
  fflush(stderr);
}

// One milestone line: `count` units complete after `elapsed` seconds.
void milestone(const THD_progress *p, long long count, double elapsed) {
  const double percent = double(count) * 100.0 / double(p->total);
  const double rate = THD_progress_rate(double(count), elapsed);
  INFO_message("%s %lld/%lld %s complete (%.1f%%, %.2f %s/s%s)", p->label, count, p->total, p->unit, percent, rate,
               p->unit, THD_progress_left_text(double(p->total - count), rate).c_str());
}

// Seconds between redraws of the bar once the first minute has passed.
constexpr double kRedraw = 5.0;

}  // namespace

double THD_progress_rate(double done, double elapsed) { return done / (elapsed > 0.001 ? elapsed : 0.001); }

bool THD_progress_due_by_time(double since_start, double since_last, bool shown_since_start) {
  return shown_since_start ? since_last >= 600.0 : since_start >= 60.0;
}

std::string THD_progress_left_text(double remaining, double rate) {
  if (!(remaining > 0.0) || !(rate > 0.0)) return "";
  const double secs = remaining / rate;
  if (secs < 1.0) return ", under 1s left";
  return ", about " + THD_progress_duration_text(secs) + " left";
}

std::string THD_progress_duration_text(double secs) {
  const long long s = std::llround(std::min(std::max(secs, 0.0), 1e9));
  char t[64];
  const long long d = s / 86400, h = s / 3600 % 24, m = s / 60 % 60, sec = s % 60;
  if (d > 0)
    snprintf(t, sizeof t, "%lldd %lldh %lldm %llds", d, h, m, sec);
  else if (h > 0)
    snprintf(t, sizeof t, "%lldh %lldm %llds", h, m, sec);
  else if (m > 0)
    snprintf(t, sizeof t, "%lldm %llds", m, sec);
  else
    snprintf(t, sizeof t, "%llds", sec);
  return t;
}

void THD_progress_start(THD_progress *p, const char *label, const char *bar_label, const char *unit,
                        long long total, int mode, int quiet) {
  memset(p, 0, sizeof *p);
  p->terminal = isatty(fileno(stderr)) != 0;
  p->enabled = mode != THD_PROGRESS_OFF && !quiet && total > 0;
  // A bar is drawn only on a terminal: in a file it would be one long line.
  p->bar = (mode == THD_PROGRESS_AUTO || mode == THD_PROGRESS_BAR) && p->terminal;
  p->total = total;
  p->start = p->last_shown = now_s();
  copy_text(p->label, sizeof p->label, label);
  copy_text(p->bar_label, sizeof p->bar_label, bar_label);
  copy_text(p->unit, sizeof p->unit, unit);
  if (!p->enabled) return;
  if (p->bar)
    draw_bar(p, 0.0, 0.0);
  else
    INFO_message("%s 0/%lld %s complete", p->label, p->total, p->unit);
}

void THD_progress_set(THD_progress *p, long long done) {
  if (!p->enabled || done <= p->done) return;
  p->done = done > p->total ? p->total : done;
  const double el = now_s() - p->start;
  const bool fin = p->done == p->total;
  const double now = p->start + el, since_last = now - p->last_shown;
  if (p->bar) {
    const int cells = int(p->done * kCells / p->total);
    if (fin || cells != p->last_cells || (el >= 60.0 && since_last >= kRedraw)) {
      draw_bar(p, double(p->done) * 100.0 / double(p->total), THD_progress_rate(double(p->done), el));
      p->last_shown = now;
    }
    p->last_cells = cells;
    return;
  }
  const int tenth = int(p->done * 10 / p->total);
  // (besides the tenths, a line when the clock says so: a long run is never silent for long)
  if (!fin && tenth <= p->last_tenth && THD_progress_due_by_time(el, since_last, p->shown_since_start != 0)) {
    milestone(p, p->done, el);
    p->last_shown = now;
    p->shown_since_start = 1;
    return;
  }
  if (fin || tenth > p->last_tenth) {
    // A step that passes several tenths at once still gives each its line:
    // the earlier ones at the first count of their tenth (tenths that share
    // a count, in work of fewer than ten units, share its line).
    long long shown = 0;
    for (int t = p->last_tenth + 1; t < tenth; t++) {
      const long long at = THD_progress_mark(p->total, t, 10);
      if (at > shown && at < p->done) milestone(p, at, el);
      shown = at;
    }
    milestone(p, p->done, el);
    p->last_tenth = tenth;
    p->last_shown = now;
    p->shown_since_start = 1;
  }
}

long long THD_progress_mark(long long total, long long t, long long m) {
  return t * (total / m) + (t * (total % m) + m - 1) / m;
}

long long THD_progress_next_line(const THD_progress *p) {
  if (!p->enabled || p->bar || p->last_tenth >= 10) return LLONG_MAX;
  return std::max(p->done + 1, THD_progress_mark(p->total, p->last_tenth + 1, 10));
}
