// Group sizes at which the resampling intervals reach 0.90 coverage.
#include "analysis/interval_sizes.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "runtime/messages.h"

namespace {

// The least share of simulated studies whose limits held the truth at one
// group size, over the designs and effect sizes measured there.
struct interval_rate {
  int n;
  float least;
  float wide = 0.0f;  // > 0: the largest width over what is needed at n (limits that held, but wide)
};

struct interval_size {
  const char *interval;
  int from;                // smallest measured size whose studies, and every larger size's, held the truth in >= 0.90
  interval_rate below[8];  // the sizes below from, ascending (n 0 ends the list)
};

// Measured by bench/coverage/run.sh (each cell about 1,000 studies; the
// Dravik and classic RSA rows the least share over every variant of their
// designs and effect sizes, read by bench/coverage/summary.py and rounded
// down; the tied row over the regions of the ceiling design where a quarter
// of the subjects share the largest or smallest r).  Dravik refuses
// pairwise limits for a group of 3 and classic RSA -bootstrap with 2
// subjects.
const interval_size kSizes[] = {
    {"-loo -bootstrap limits (neighbour rule)", 16, {}},
    {"-loo -bootstrap limits (AnnaK rule)", 6, {}},  // from the smallest group IS-RSA takes
    {"-nboot limits of a pairwise median ISC", 6, {{4, 0.71f}, {5, 0.82f}}},
    {"-nboot limits of a pairwise fisher_mean ISC", 6, {{4, 0.69f}, {5, 0.82f}}},
    {"-nboot limits of a leave-one-out median ISC", 8, {{3, 0.36f}, {4, 0.75f}, {5, 0.85f}, {6, 0.88f}}},
    {"-nboot limits of a leave-one-out fisher_mean ISC",
     12,
     {{3, 0.40f}, {4, 0.75f}, {5, 0.83f}, {6, 0.86f}, {8, 0.89f}}},
    {"classic -bootstrap limits of a model's r", 8, {{3, 0.71f}, {4, 0.83f}, {5, 0.88f}, {6, 0.89f}}},
    {"classic -bootstrap limits of a -model_joint b", 6, {{3, 0.68f}, {4, 0.82f}, {5, 0.88f}}},
    {"classic -bootstrap limits of a contrast's zDiff", 5, {{3, 0.71f}, {4, 0.85f}}},
    {"classic -bootstrap limits of -model_commonality parts",
     12,
     {{3, 0.61f}, {4, 0.72f}, {5, 0.82f}, {6, 0.86f}, {8, 0.87f}}},
    {"classic -bootstrap limits of a model's r with subjects tied at their largest or smallest r",
     12,
     {{4, 0.65f}, {5, 0.78f}, {6, 0.86f}, {8, 0.86f}}},
    // IS-RSA's rows were measured from 8 subjects; at 6 and 7 (bench/coverage/isrsa_small.sh: coverage.py's
    // absdiff designs against the population value and isrsa_subjects.py's rank models in every variant against
    // the value of a group of that size, 500 studies a cell) the limits held the truth but were wide: the least
    // share rounded down, the largest width rounded up.
    {"IS-RSA -bootstrap limits of a model's r", 8, {{6, 0.95f, 2.1f}, {7, 0.95f, 2.6f}}},
    {"IS-RSA -bootstrap limits of a -model_contrast difference", 8, {{6, 0.94f, 2.2f}, {7, 0.96f, 2.2f}}},
    {"IS-RSA -bootstrap limits of a -model_joint b", 8, {{6, 0.96f, 6.7f}, {7, 0.99f, 5.8f}}},
    {"IS-RSA -bootstrap limits of -model_commonality unique parts and partial R2",
     8,
     {{6, 0.96f, 7.8f}, {7, 0.97f, 4.8f}}},
    {"IS-RSA -bootstrap limits of a -model_commonality common part", 8, {{6, 0.97f, 11.6f}, {7, 0.99f, 13.0f}}},
};

const interval_size *find(const char *interval) {
  if (interval == nullptr) return nullptr;
  for (const interval_size &s : kSizes)
    if (strcmp(s.interval, interval) == 0) return &s;
  return nullptr;
}

}  // namespace

int THD_interval_size_from(const char *interval) {
  const interval_size *s = find(interval);
  return s != nullptr ? s->from : 0;
}

float THD_interval_size_rate(const char *interval, int n, int *at) {
  const interval_size *s = find(interval);
  float least = -1.0f;
  if (at != nullptr) *at = 0;
  for (int k = 0; s != nullptr && k < 8 && s->below[k].n > 0 && s->below[k].n <= n; k++) {
    least = s->below[k].least;
    if (at != nullptr) *at = s->below[k].n;
  }
  return least;
}

namespace {

// The measured share at or below n as the warnings quote it (empty when no
// row lies at or below n); *wide: the row's limits held but were wide.
std::string rate_clause(const char *interval, int n, bool *wide) {
  int at = 0;
  const float least = THD_interval_size_rate(interval, n, &at);
  *wide = false;
  if (least < 0.0f) return std::string();
  const interval_size *s = find(interval);
  float w = 0.0f;
  for (int k = 0; k < 8 && s->below[k].n > 0; k++)
    if (s->below[k].n == at) w = s->below[k].wide;
  char buf[200];
  *wide = w > 0.0f;
  if (*wide)
    snprintf(buf, sizeof buf,
             "at %d subjects as few as %.2f held the truth, and the limits were up to %.1f times wider than needed", at,
             (double)least, (double)w);
  else
    snprintf(buf, sizeof buf, "at %d subjects as few as %.2f held it", at, (double)least);
  return buf;
}

}  // namespace

int THD_interval_size_warn(const char *program, const char *interval, int n) {
  const int from = THD_interval_size_from(interval);
  if (from <= 0 || n >= from) return 0;
  bool wide = false;
  const std::string rate = rate_clause(interval, n, &wide);
  const char *prog = program != nullptr ? program : "";
  if (wide)
    WARNING_message("%s: %s were measured in simulated studies from %d subjects; this group has %d (%s)", prog,
                    interval, from, n, rate.c_str());
  else if (!rate.empty())
    WARNING_message("%s: %s held the truth in 90%% of simulated studies only from %d subjects; this group has %d (%s)",
                    prog, interval, from, n, rate.c_str());
  else
    WARNING_message("%s: %s held the truth in 90%% of simulated studies only from %d subjects; this group has %d",
                    prog, interval, from, n);
  return 1;
}

int THD_interval_size_warn_data(const char *program, const char *interval, int n, long long nbelow, long long ntotal,
                                const char *unit) {
  const int from = THD_interval_size_from(interval);
  if (from <= 0 || n >= from) return 0;
  bool wide = false;
  const std::string rate = rate_clause(interval, n, &wide);
  // The rate of the count itself, or said to lie beyond the measured sizes.
  const std::string tail = !rate.empty() ? "; " + rate : "; no size this small was measured";
  WARNING_message(
      "%s: %s held the truth in 90%% of simulated studies only from %d subjects; where subjects without data\n"
      "       took no part, a group kept as few as %d subjects with data (at %lld of %lld %s, fewer than %d%s)",
      program != nullptr ? program : "", interval, from, n, nbelow, ntotal, unit != nullptr ? unit : "units", from,
      tail.c_str());
  return 1;
}
