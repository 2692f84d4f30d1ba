// The progress display of Quorrel.
#include "programs/Quorrel/progress.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>

#include "runtime/messages.h"

namespace {
double now_s() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}
}  // namespace

void rsa_time_text(double t, char *buf, int size) {
  long s = t > 0.0 ? (long)(t + 0.5) : 0;
  if (s >= 3600)
    snprintf(buf, size, "%ldh%02ldm%02lds", s / 3600, (s % 3600) / 60, s % 60);
  else if (s < 60)
    snprintf(buf, size, "%lds", s);
  else
    snprintf(buf, size, "%ldm%02lds", s / 60, s % 60);
}

rsa_progress::rsa_progress(const rsa_opts &o, int stage, const char *label, const char *unit, int total) {
  active_ = o.progress != RSA_PROGRESS_OFF && !o.quiet && total > 0;
  tty_ = isatty(2) != 0;
  style_ = o.progress == RSA_PROGRESS_BAR ? 1 : o.progress == RSA_PROGRESS_LINE ? 2 : (tty_ ? 1 : 2);
  stage_ = stage, label_ = label, unit_ = unit, total_ = total;
  start_ = last_ = now_s();
  if (!active_) return;
  if (style_ == 1) {
    fprintf(stderr, "++ Quorrel [%d/5] %s [--------------------] 0/%d (0.0%%)", stage, label, total);
    fflush(stderr);
  } else {
    INFO_message("Quorrel [%d/5] %s: 0/%d %s complete", stage, label, total, unit);
  }
}

void rsa_progress::step(int) {
  if (!active_) return;
  done_ += 1;
  int shown = done_ < total_ ? done_ : total_;
  int tenth = (int)((long)shown * 10 / total_);
  double t = now_s();
  if (shown != total_) {
    if (style_ == 2 && tenth <= last_tenth_) return;
    if (style_ == 1 && t - last_ < 1.0) return;
  }
  double elapsed = t - start_;
  double rate = elapsed > 0 ? shown / elapsed : 0.0;
  double eta = rate > 0 ? (total_ - shown) / rate : 0.0;
  char et[32], etat[32];
  rsa_time_text(elapsed, et, sizeof et);
  rsa_time_text(eta, etat, sizeof etat);
  double pct = 100.0 * shown / total_;
  if (style_ == 1) {
    int cells = (int)((long)shown * 20 / total_);
    fprintf(stderr, "\r++ Quorrel [%d/5] %s [", stage_, label_);
    for (int i = 1; i <= 20; i++) fputc(i <= cells ? '#' : '-', stderr);
    fprintf(stderr, "] %d/%d (%.1f%%) | %.2f %s/s | elapsed %s", shown, total_, pct, rate, unit_, et);
    if (shown < total_) fprintf(stderr, " | ETA ~%s", etat);
    if (tty_) fputs("\033[K", stderr);
    if (shown == total_) fputc('\n', stderr);
    fflush(stderr);
  } else {
    INFO_message("Quorrel [%d/5] %s: %d/%d %s complete (%.1f%%); %.2f %s/s; elapsed %s%s%s", stage_, label_, shown,
                 total_, unit_, pct, rate, unit_, et, shown < total_ ? "; ETA ~" : "", shown < total_ ? etat : "");
  }
  last_ = t, last_tenth_ = tenth;
}
