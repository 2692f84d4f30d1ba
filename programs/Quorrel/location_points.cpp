/*
 * Finds the values in subjects' series that hold no data and keeps them out of the pair
 * comparisons. Values judged empty become NaN in place, and the later steps recognise them only by
 * not being finite. Normalisation and detrending then work on the finite values alone. For each
 * location, rsa_choose_points settles which subjects leave and which columns the rest share, and
 * rsa_rows_at_columns copies out that gap-free block. The run's gap_* counts must be sized before
 * locations are processed, and the closing warning is built from them.
 */
#include "programs/Quorrel/location_points.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <string>

#include "analysis/no_data.h"
#include "analysis/subject_subsets.h"
#include "dataset/series/detrend.h"
#include "dataset/series/matrix.h"
#include "programs/Quorrel/repeated_runs.h"
#include "runtime/messages.h"

namespace {

const float kNaN = std::numeric_limits<float>::quiet_NaN();

// The series' detrending of order polort over its values with data (the
// others not a number): the reader's Legendre polynomials of the whole
// timeline, fitted at the time points that hold data.
void detrend_with_data(float *x, int T, int polort) {
  // Original indices of the finite points, so that each keeps its true place in time when the
  // series is compacted.
  std::vector<int> at;
  for (int t = 0; t < T; t++)
    if (std::isfinite(x[t])) at.push_back(t);
  const int m = (int)at.size();
  if (m == T) {
    THD_generic_detrend_LSQ(T, x, polort, 0, nullptr, nullptr);
    return;
  }
  // With polort at least 0, going on means m >= 3; as m < T here, T is at least 4 and mid below
  // cannot be zero.
  if (m <= polort + 2) return;  // too few to fit (the detrender leaves such a series as it is)
  std::vector<std::vector<float>> poly((size_t)polort + 1, std::vector<float>((size_t)m));
  std::vector<float *> ort;
  // Maps time 0..T-1 onto -1..1. With T = 5, mid is 2 and f is 0.5; if point 1 is missing, the
  // others sit at -1, 0, 0.5 and 1, not evenly spaced.
  const float mid = (float)((T - 1) * 0.5), f = 1.0f / mid;
  for (int k = 0; k <= polort; k++) {
    for (int j = 0; j < m; j++) poly[(size_t)k][(size_t)j] = (float)legendre_poly(k, (double)(((float)at[(size_t)j] - mid) * f));
    ort.push_back(poly[(size_t)k].data());
  }
  std::vector<float> v((size_t)m);
  for (int j = 0; j < m; j++) v[(size_t)j] = x[at[(size_t)j]];
  // The polynomials go in as regressors, with -1 in place of polort: ones made for m adjacent
  // points would close up the gaps and distort the trend.
  THD_generic_detrend_LSQ(m, v.data(), -1, polort + 1, ort.data(), nullptr);
  for (int j = 0; j < m; j++) x[at[(size_t)j]] = v[(size_t)j];
}

}  // namespace

size_t rsa_mark_values_without_data(float *x, int T, int nvox, const unsigned char *valid, int polort) {
  if (x == nullptr || T < 1 || nvox < 1) return 0;
  // Kept per thread to save allocating on every call; nothing in them carries meaning from one
  // call to the next.
  thread_local std::vector<float> one;
  thread_local std::vector<unsigned char> flags;
  one.resize((size_t)T);
  flags.resize((size_t)T);
  size_t marked = 0;
  for (int v = 0; v < nvox; v++) {
    const float *y = x + v;
    if (nvox > 1) {
      for (int t = 0; t < T; t++) one[(size_t)t] = x[(size_t)t * nvox + v];
      y = one.data();
    }
    const bool judge = THD_values_may_lack_data((size_t)T, y);  // false for almost every series of clean data
    if (!judge && valid == nullptr) continue;
    if (THD_values_flat((size_t)T, y)) continue;  // no data throughout: its subject leaves the location whole
    // flags still holds the previous voxel's marks, so it must be cleared when this series is not
    // judged and only valid decides.
    if (judge)
      (void)THD_series_no_data_kinds((size_t)T, y, flags.data());
    else
      std::fill(flags.begin(), flags.end(), 0);
    for (int t = 0; t < T; t++)
      if (flags[(size_t)t] != 0 || (valid != nullptr && !valid[t])) {
        x[(size_t)t * nvox + v] = kNaN;
        marked++;
      }
  }
  // Runs after marking, so that empty values do not bend the fit. A flat series gets here too,
  // with marked at 0, and takes the ordinary whole-series path.
  if (polort >= 0 && nvox == 1) {
    if (marked == 0)
      THD_generic_detrend_LSQ(T, x, polort, 0, nullptr, nullptr);
    else
      detrend_with_data(x, T, polort);
  }
  return marked;
}

void rsa_normalize_values_with_data(float *x, int len, int mode) {
  if (mode == RSA_RUNNORM_NONE || len <= 0) return;
  std::vector<float> v;
  for (int t = 0; t < len; t++)
    if (std::isfinite(x[t])) v.push_back(x[t]);
  if ((int)v.size() == len) {
    rsa_runs_normalize(x, len, mode);
    return;
  }
  // Normalises the finite values packed together, then puts them back in order: for 2, NaN, 4 the
  // results for 2 and 4 return to positions 0 and 2.
  rsa_runs_normalize(v.data(), (int)v.size(), mode);
  for (int t = 0, j = 0; t < len; t++)
    if (std::isfinite(x[t])) x[t] = v[(size_t)j++];
}

void rsa_choose_points(int n, int nf, const float *x, bool intact, int least, std::vector<unsigned char> &out,
                       rsa_points_choice &choice) {
  choice = rsa_points_choice();
  std::vector<int> cand;
  std::vector<int> lacks((size_t)n, 0);
  int with_data = 0;
  for (int s = 0; s < n; s++) {
    if (out[(size_t)s]) continue;
    const float *row = x + (size_t)s * nf;
    int finite = 0;
    for (int t = 0; t < nf; t++) finite += std::isfinite(row[t]) ? 1 : 0;
    // Such a subject is flagged in out but counted neither in with_gaps nor in marked.
    if (finite < 3) {  // too few values with data for a correlation: no data here
      out[(size_t)s] = 1;
      continue;
    }
    with_data++;
    if (finite == nf) continue;
    lacks[(size_t)s] = nf - finite;
    choice.marked += nf - finite;
    cand.push_back(s);
  }
  choice.with_gaps = (int)cand.size();
  // Most values without data first, then in subject order.
  std::stable_sort(cand.begin(), cand.end(), [&](int a, int b) { return lacks[(size_t)a] > lacks[(size_t)b]; });
  // An intact timeline drops every candidate, whatever least says; otherwise the search below sets
  // the number.
  int leave = intact ? (int)cand.size() : 0;
  if (!intact && !cand.empty()) {
    // count[t]: the candidates still kept that lack column t.
    std::vector<int> count((size_t)nf, 0);
    for (int s : cand)
      for (int t = 0; t < nf; t++) count[(size_t)t] += !std::isfinite(x[(size_t)s * nf + t]);
    int shared = 0;
    for (int t = 0; t < nf; t++) shared += count[(size_t)t] == 0;
    // Score to beat: subjects times shared columns with nobody dropped. Take 8 subjects and 100
    // columns, one lacking 40 and another 5 different ones: 8 x 55 = 440, dropping the first gives
    // 7 x 95 = 665, dropping both 6 x 100 = 600, so one leaves.
    long long best = (long long)with_data * shared;
    // Goes on past a step that gains nothing, because two subjects may lack the same columns: of
    // 10 subjects, two lacking the same 50 of 100 score 500, then 450 with one gone, then 800 with
    // both gone.
    for (int j = 1; j <= (int)cand.size() && with_data - j >= least; j++) {
      const float *row = x + (size_t)cand[(size_t)j - 1] * nf;
      // A column becomes shared only when the last remaining candidate lacking it goes; subjects
      // outside cand hold every column.
      for (int t = 0; t < nf; t++)
        if (!std::isfinite(row[t]) && --count[(size_t)t] == 0) shared++;
      const long long cells = (long long)(with_data - j) * shared;
      // The strict comparison makes a tie keep the larger group.
      if (cells > best) best = cells, leave = j;
    }
  }
  for (int j = 0; j < leave; j++) out[(size_t)cand[(size_t)j]] = 1;
  choice.left = leave;
  // Recomputed from the final out flags. If every subject is out, all columns count as common, so
  // callers must check the kept subjects too.
  for (int t = 0; t < nf; t++) {
    bool all = true;
    for (int s = 0; s < n && all; s++) all = out[(size_t)s] || std::isfinite(x[(size_t)s * nf + t]);
    if (all) choice.common.push_back(t);
  }
}

void rsa_rows_at_columns(const float *x, int nf, const std::vector<int> &kept, const std::vector<int> &cols,
                         std::vector<float> &out) {
  // Output is row-major with C values per subject, in the order of kept and cols; the indices are
  // not range-checked.
  const size_t C = cols.size();
  out.resize(kept.size() * C);
  for (size_t a = 0; a < kept.size(); a++) {
    const float *row = x + (size_t)kept[a] * nf;
    for (size_t c = 0; c < C; c++) out[a * C + c] = row[cols[c]];
  }
}

void rsa_points_tally_start(rsa_run &run) {
  const size_t L = run.loc.size();
  run.gap_series.assign(L, 0), run.gap_values.assign(L, 0), run.gap_left.assign(L, 0);
  // -1 means that no column choice was recorded for the location, as distinct from 0, where the
  // kept subjects share no column.
  run.gap_columns.assign(L, -1), run.gap_width.assign(L, 0);
}

void rsa_warn_values_without_data(const rsa_run &run) {
  const int L = (int)run.loc.size();
  int where = 0, left_where = 0, left_lo = 0, left_hi = 0, dropped = 0, kept_lo = 0, kept_hi = 0, series = 0;
  long long values = 0;
  // The size check makes this silent when the counts were never set up.
  for (int l = 0; l < L && (size_t)l < run.gap_series.size(); l++) {
    // series adds up over locations, so a subject with gaps at two ROIs counts twice.
    if (run.gap_series[(size_t)l] == 0) continue;
    where++, series += run.gap_series[(size_t)l], values += run.gap_values[(size_t)l];
    const int left = run.gap_left[(size_t)l];
    if (left > 0) {
      // The first location sets the minimum; starting from the initial 0 would hold it at 0.
      left_lo = left_where == 0 ? left : std::min(left_lo, left);
      left_hi = std::max(left_hi, left), left_where++;
    }
    const int kept = run.gap_columns[(size_t)l], all = run.gap_width[(size_t)l];
    // Leaves out locations without a recorded choice (-1) and those where the kept subjects still
    // share the full width.
    if (kept >= 0 && kept < all) {
      kept_lo = dropped == 0 ? kept : std::min(kept_lo, kept);
      kept_hi = std::max(kept_hi, kept), dropped++;
    }
  }
  if (where == 0) return;
  const char *what = run.searchlight ? "searchlight centres" : "ROIs";
  const auto range = [](int lo, int hi) { return std::to_string(lo) + (hi > lo ? " to " + std::to_string(hi) : ""); };
  std::string out;
  if (left_where > 0)
    out.append("\n       at ").append(std::to_string(left_where)).append(" of them ").append(range(left_lo, left_hi))
        .append(left_hi == 1 ? " such subject" : " such subjects")
        .append(" took no part, as a subject without data (where that kept more values)");
  if (dropped > 0)
    out.append("\n       at ").append(std::to_string(dropped)).append(" of them the others' pairs were formed over the ")
        .append(range(kept_lo, kept_hi)).append(" values (time points) every subject kept there holds");
  WARNING_message("Quorrel: at %d of %d %s, %d subject series held %lld values without data\n"
                  "       (zero-filled or padded volumes, a dropout: values that stand out from the\n"
                  "       subject's own series there, or under -zcensor all-zero volumes);%s\n"
                  "       (the report's nsubj column gives the subjects used; code such volumes as NaN or\n"
                  "       zero with -zcensor where they are known)\n"
                  "       (docs/methods.md, section 'Where each subject has data')",
                  where, L, what, series, values, out.c_str());
}
