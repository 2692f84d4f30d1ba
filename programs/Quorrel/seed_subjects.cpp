/*
 * Finds the subjects whose seed rows carry no variation and keeps them out of the group mean. The
 * marks live in run.seed_flat: rsa_seed_mark_flat sets them and the other functions only read
 * them, so marking has to come before averaging and reporting. Marks are added and not cleared
 * here, which lets several sets of rows be checked in turn.
 */
#include "programs/Quorrel/seed_subjects.h"

#include <algorithm>
#include <string>

#include "analysis/subject_subsets.h"
#include "runtime/messages.h"

void rsa_seed_mark_flat(rsa_run &run, size_t width, const float *rows) {
  const int n = run.nsubj;
  if (rows == nullptr || width == 0 || n < 1) return;
  // resize fills only the elements it adds, so marks from an earlier call survive.
  run.seed_flat.resize((size_t)n, 0);
  for (int s = 0; s < n; s++)
    if (THD_values_flat(width, rows + (size_t)s * width)) run.seed_flat[(size_t)s] = 1;
}

bool rsa_seed_left_out(const rsa_run &run, int s) {
  // The size test makes a run that was never marked leave nobody out.
  return s >= 0 && (size_t)s < run.seed_flat.size() && run.seed_flat[(size_t)s] != 0;
}

int rsa_seed_left_out_count(const rsa_run &run) {
  return (int)std::count_if(run.seed_flat.begin(), run.seed_flat.end(), [](unsigned char f) { return f != 0; });
}

void rsa_seed_mean_triangle(const rsa_run &run, int P, const float *tri, float *mean) {
  const int n = run.nsubj;
  int used = 0;
  std::fill(mean, mean + P, 0.0f);
  for (int s = 0; s < n; s++) {
    if (rsa_seed_left_out(run, s)) continue;
    used++;
    for (int q = 0; q < P; q++) mean[q] += tri[(size_t)s * P + q];
  }
  // With every subject left out the mean stays all zero instead of dividing by 0;
  // rsa_seed_report_flat ends such a run.
  if (used > 0)
    for (int q = 0; q < P; q++) mean[q] /= (float)used;
}

void rsa_seed_report_flat(const rsa_run &run, int need) {
  const int n = run.nsubj, out = rsa_seed_left_out_count(run);
  if (out == 0) return;
  if (out == n)
    ERROR_exit("Quorrel: no subject has data in the seed ROI %d of -seed_mask '%s'\n"
               "       (every value of each subject's seed series or patterns is the same)",
               run.seed.label, run.opts->seed_mask);
  std::string none;
  // With 20 subjects, 4 of them flat, and need 18, 16 are left and this clause is added.
  if (n - out < need)
    none.append(";\n       the ").append(std::to_string(n - out)).append(" left are fewer than ")
        .append(std::to_string(need)).append(", so no location has a test (NaN)");
  WARNING_message("Quorrel: %d of the %d subjects %s no data in the seed ROI %d (every value of\n"
                  "       %s seed series or patterns is the same): %s no part in any location's\n"
                  "       statistics, which are over the subjects with seed data (the report's\n"
                  "       nsubj column gives their count)%s\n"
                  "       (docs/methods.md, section 'Where each subject has data')",
                  out, n, out == 1 ? "has" : "have", run.seed.label, out == 1 ? "its" : "their",
                  out == 1 ? "it takes" : "they take", none.c_str());
}
