// The progress display of Quorrel.
#include "programs/Quorrel/progress.h"

#include <unistd.h>

#include <cstdio>

#include "analysis/progress_display.h"
#include "programs/Quorrel/options.h"
#include "runtime/messages.h"
#include "runtime/ni_memory.h"

namespace {
double now_s() { return double(NI_clock_time()) * 0.001; }
}  // namespace

void rsa_time_text(double t, char *buf, int size) {
  // Rounds to whole seconds before choosing the form, so 59.6 becomes "1m00s" and not "60s"; 3725
  // gives "1h02m05s". Zero and negative times give "0s".
  long s = t > 0.0 ? (long)(t + 0.5) : 0;
  if (s >= 3600)
    snprintf(buf, size, "%ldh%02ldm%02lds", s / 3600, (s % 3600) / 60, s % 60);
  else if (s < 60)
    snprintf(buf, size, "%lds", s);
  else
    snprintf(buf, size, "%ldm%02lds", s / 60, s % 60);
}

void rsa_progress_start(rsa_progress *p, int mode, int quiet, int stage, const char *label, int total,
                        const char *unit) {
  *p = rsa_progress{};
  // Requiring a positive total also protects the divisions by total in rsa_progress_step, which
  // returns at once for an inactive display.
  p->active = mode != RSA_PROGRESS_OFF && !quiet && total > 0;
  p->is_tty = isatty(2) != 0;
  // Any mode other than bar or line follows the terminal: a bar on a terminal, lines when standard
  // error goes to a file or pipe.
  p->style = mode == RSA_PROGRESS_BAR ? 1 : mode == RSA_PROGRESS_LINE ? 2 : (p->is_tty ? 1 : 2);
  p->stage = stage, p->total = total;
  snprintf(p->label, sizeof p->label, "%s", label);
  snprintf(p->unit, sizeof p->unit, "%s", unit);
  // Both clocks start together, so the first wait for a bar redraw or a timed line is measured
  // from the opening state.
  p->start_time = p->last_time = now_s();
  if (!p->active) return;
  if (p->style == 1) {
    fprintf(stderr, "++ Quorrel [%d/5] %s [--------------------] 0/%d (0.0%%)", stage, p->label, total);
    fflush(stderr);
  } else {
    INFO_message("Quorrel [%d/5] %s: 0/%d %s complete", stage, p->label, total, p->unit);
  }
}

void rsa_progress_step(rsa_progress *p) {
  if (!p->active) return;
  p->done += 1;
  // Steps beyond the total still count in done but are shown as the total, so the percentage stays
  // within 100 and the remaining work never turns negative.
  const int total = p->total, shown = p->done < total ? p->done : total;
  // Rounds down: 7 of 25 steps is tenth 2. The product is widened to long before the division.
  const int tenth = (int)((long)shown * 10 / total);
  const double t = now_s();
  // The last step bypasses both limits below, so the finished state is printed however recent the
  // previous print was.
  if (shown != total) {
    // (besides the tenths, a line when the clock says so: a long run is never silent for long)
    const bool timed = THD_progress_due_by_time(t - p->start_time, t - p->last_time, p->shown_since_start != 0);
    if (p->style == 2 && tenth <= p->last_tenth && !timed) return;
    // The bar is redrawn at most about once a second, which keeps fast loops from spending their
    // time on terminal output.
    if (p->style == 1 && t - p->last_time < 1.0) return;
  }
  const double elapsed = t - p->start_time;
  // Not 0 when the millisecond clock shows no time yet: that read as a stall.
  const double rate = THD_progress_rate(shown, elapsed);
  // Assumes the average rate so far continues: 30 of 120 steps at 2 per second leaves 45 seconds.
  const double eta = rate > 0 ? (total - shown) / rate : 0.0;
  char et[32], etat[32];
  rsa_time_text(elapsed, et, sizeof et);
  rsa_time_text(eta, etat, sizeof etat);
  const double pct = 100.0 * shown / total;
  if (p->style == 1) {
    const int cells = (int)((long)shown * 20 / total);
    fprintf(stderr, "\r++ Quorrel [%d/5] %s [", p->stage, p->label);
    for (int i = 1; i <= 20; i++) fputc(i <= cells ? '#' : '-', stderr);
    fprintf(stderr, "] %d/%d (%.1f%%) | %.2f %s/s | elapsed %s", shown, total, pct, rate, p->unit, et);
    if (shown < total) fprintf(stderr, " | ETA ~%s", etat);
    // Erases what remains of a longer previous text, for instance the ETA that the last redraw
    // omits. Sent to a terminal only, since a file would keep the escape characters.
    if (p->is_tty) fputs("\033[K", stderr);
    if (shown == total) fputc('\n', stderr);
    fflush(stderr);
  } else {
    INFO_message("Quorrel [%d/5] %s: %d/%d %s complete (%.1f%%); %.2f %s/s; elapsed %s%s%s", p->stage, p->label, shown,
                 total, p->unit, pct, rate, p->unit, et, shown < total ? "; ETA ~" : "", shown < total ? etat : "");
  }
  // Reached only after a print, so a line for a new tenth also restarts the wait for the next
  // timed line.
  p->last_time = t, p->last_tenth = tenth;
  p->shown_since_start = 1;
}
