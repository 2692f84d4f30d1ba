// The progress display of Quorrel's long tasks: a bar on a terminal or
// information lines every tenth of the work, on standard error.
#pragma once

#include "programs/Quorrel/options.h"

class rsa_progress {
 public:
  rsa_progress(const rsa_opts &o, int stage, const char *label, const char *unit, int total);
  void step(int shown_hint);
  void done() {}

 private:
  bool active_ = false, tty_ = false;
  int style_ = 2, stage_ = 0, total_ = 0, done_ = 0, last_tenth_ = 0;
  const char *label_ = "", *unit_ = "";
  double start_ = 0.0, last_ = 0.0;
};

// A time in seconds as "%lds", "%ldm%02lds" or "%ldh%02ldm%02lds".
void rsa_time_text(double t, char *buf, int size);
