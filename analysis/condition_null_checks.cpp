// The checks of the condition-relabelling nulls: equal noise across
// conditions, the rates measured where it fails, distinct relabellings.
#include "analysis/condition_null_checks.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <limits>

#include "analysis/perm_sets.h"
#include "numeric/stat_convert.h"
#include "runtime/messages.h"

namespace {

// Measured by bench/condition_null/run.sh (null studies through each
// program; the noisier conditions the second half; rates the larger over
// the bench's two models).
// program, subjects, conditions, ratio, ratio seen, per test, family-wise,
// sign flips per test and family-wise, studies
const std::vector<THD_condition_null_row> kRows = {
#include "analysis/condition_null_rows.inc"
};

double log_distance(double a, double b) { return std::fabs(std::log(a) - std::log(b)); }

}  // namespace

THD_condition_noise_test THD_condition_noise_check(int S, int K, const float *lognoise) {
  THD_condition_noise_test t;
  if (S < 2 || K < 2 || lognoise == nullptr) return t;
  std::vector<const float *> rows;
  for (int s = 0; s < S; s++) {
    const float *y = lognoise + (size_t)s * K;
    bool ok = true;
    for (int c = 0; c < K && ok; c++) ok = std::isfinite(y[c]);
    if (ok) rows.push_back(y);
  }
  const int n = (int)rows.size();
  if (n < 2) return t;
  std::vector<double> row_mean((size_t)n, 0.0), col_mean((size_t)K, 0.0);
  double grand = 0.0;
  for (int s = 0; s < n; s++) {
    for (int c = 0; c < K; c++) row_mean[(size_t)s] += rows[(size_t)s][c], col_mean[(size_t)c] += rows[(size_t)s][c];
    grand += row_mean[(size_t)s];
    row_mean[(size_t)s] /= K;
  }
  for (double &m : col_mean) m /= n;
  grand /= (double)n * K;
  double ss_cond = 0.0, ss_res = 0.0;
  for (int c = 0; c < K; c++) ss_cond += (col_mean[(size_t)c] - grand) * (col_mean[(size_t)c] - grand);
  ss_cond *= n;
  for (int s = 0; s < n; s++)
    for (int c = 0; c < K; c++) {
      const double e = rows[(size_t)s][c] - row_mean[(size_t)s] - col_mean[(size_t)c] + grand;
      ss_res += e * e;
    }
  const double df1 = K - 1, df2 = (double)(K - 1) * (n - 1);
  // Residuals at the rounding of the sums: the table holds no noise to test against.
  const double scale = std::max(ss_cond, 1e-300);
  if (!(ss_res > 1e-24 * scale) || !std::isfinite(ss_res)) return t;
  t.nsubj = n;
  t.F = (ss_cond / df1) / (ss_res / df2);
  t.p = ftest_t2p(t.F, df1, df2);
  const auto mm = std::minmax_element(col_mean.begin(), col_mean.end());
  t.ratio = std::exp(*mm.second - *mm.first);
  for (double m : col_mean) t.level.push_back(float(m - grand));
  return t;
}

int THD_condition_noise_rejected(const THD_condition_noise_tally &tally) {
  if (tally.p.empty()) return 0;
  const double cut = THD_CONDITION_NOISE_LEVEL / (double)tally.p.size();
  int n = 0;
  for (double p : tally.p) n += p <= cut;
  return n;
}

const std::vector<THD_condition_null_row> &THD_condition_null_rows(void) { return kRows; }

bool THD_condition_null_signal_rows(int program) {
  return program == THD_CONDNULL_OSKERN_SIGNAL_CORR || program == THD_CONDNULL_OSKERN_SIGNAL_COSINE ||
         program == THD_CONDNULL_OSKERN_SIGNAL_EUCLID;
}

namespace {

// The nearest of the measured values to x on a log scale (a tie goes to the
// smaller); 0 when there are none.
int nearest_value(const std::vector<int> &values, int x) {
  int best = 0;
  double bd = std::numeric_limits<double>::infinity();
  for (int v : values) {
    const double d = log_distance(v, x);
    if (d < bd - 1e-12 || (d < bd + 1e-12 && v < best)) bd = d, best = v;
  }
  return best;
}

// Program's row of design ratio at (subjects, conditions); null where it
// was not measured.
const THD_condition_null_row *find_row(int program, int subjects, int conditions, float ratio) {
  for (const THD_condition_null_row &r : kRows)
    if (r.program == program && r.subjects == subjects && r.conditions == conditions && r.ratio == ratio) return &r;
  return nullptr;
}

// The row of program at (subjects, conditions) whose seen ratio is nearest
// to seen; with also_at a size, only among the ratios measured there too,
// so that a run between two sizes gets both sizes' figures of one design.
const THD_condition_null_row *nearest_seen(int program, int subjects, int conditions, double seen, int also_at = 0) {
  const THD_condition_null_row *best = nullptr;
  double bd = std::numeric_limits<double>::infinity();
  for (const THD_condition_null_row &r : kRows) {
    if (r.program != program || r.subjects != subjects || r.conditions != conditions || !(r.ratio > 1.0f)) continue;
    if (also_at > 0 && find_row(program, also_at, conditions, r.ratio) == nullptr) continue;
    const double d = log_distance(r.seen, seen);
    if (d < bd - 1e-12) bd = d, best = &r;
  }
  return best;
}

}  // namespace

THD_condition_null_pick THD_condition_null_choose(int program, int subjects, int conditions, double ratio) {
  THD_condition_null_pick p;
  if (subjects < 1 || conditions < 1 || !(ratio > 0.0)) return p;
  std::vector<int> ks;
  for (const THD_condition_null_row &r : kRows)
    if (r.program == program && r.ratio > 1.0f) ks.push_back(r.conditions);
  if (ks.empty()) return p;
  const int K = nearest_value(ks, conditions);
  p.min_conditions = *std::min_element(ks.begin(), ks.end());
  p.max_conditions = *std::max_element(ks.begin(), ks.end());
  p.conditions_beyond = conditions < p.min_conditions || conditions > p.max_conditions;
  std::vector<int> ss;
  for (const THD_condition_null_row &r : kRows)
    if (r.program == program && r.ratio > 1.0f && r.conditions == K) ss.push_back(r.subjects);
  std::sort(ss.begin(), ss.end());
  p.min_subjects = ss.front(), p.max_subjects = ss.back();
  p.subjects_beyond = subjects < p.min_subjects || subjects > p.max_subjects;
  // The run's size, or the two measured sizes around it.
  int near = subjects < p.min_subjects ? p.min_subjects : p.max_subjects, far = 0;
  const auto above = std::lower_bound(ss.begin(), ss.end(), subjects);
  if (above != ss.end() && *above == subjects)
    near = subjects;
  else if (above != ss.begin() && above != ss.end()) {
    const int lo = *(above - 1), hi = *above;
    near = log_distance(lo, subjects) <= log_distance(hi, subjects) ? lo : hi;
    far = near == lo ? hi : lo;
  }
  p.row = nearest_seen(program, near, K, std::max(ratio, 1.0), far);
  if (p.row == nullptr) p.row = nearest_seen(program, near, K, std::max(ratio, 1.0));
  if (p.row != nullptr && far > 0) p.other = find_row(program, far, K, p.row->ratio);
  return p;
}

namespace {

// The largest ratio seen among the designs measured at the chosen row's
// size and conditions.
float largest_seen(const THD_condition_null_pick &pick) {
  float most = 0.0f;
  for (const THD_condition_null_row &r : kRows)
    if (r.program == pick.row->program && r.subjects == pick.row->subjects && r.conditions == pick.row->conditions &&
        r.ratio > 1.0f)
      most = std::max(most, r.seen);
  return most;
}

}  // namespace

std::string THD_condition_null_rates_text(const THD_condition_null_pick &pick, const char *null, bool relabels,
                                          int subjects, int conditions, double seen_ratio) {
  const THD_condition_null_row *r = pick.row;
  if (r == nullptr) return "";
  char buf[512];
  std::string seen;
  if (seen_ratio > 0.0) {
    snprintf(buf, sizeof buf, ", seen as %.2f", (double)r->seen);
    seen = buf;
  }
  const float pt = relabels ? r->per_test : r->flip_per_test, fwe = relabels ? r->fwe : r->flip_fwe;
  snprintf(buf, sizeof buf,
           "\n       At the nearest measured design (%d subjects, %d conditions, the %s %g times"
           "\n       the rest's%s)\n       %s gave p <= 0.05 in up to %.3f of %s"
           "\n       (family-wise up to %.2f)",
           r->subjects, r->conditions,
           THD_condition_null_signal_rows(r->program) ? "clearer half's signal" : "noisier half's variance",
           (double)r->ratio, seen.c_str(), null, (double)pt,
           // a difference of signal strength is real in a Euclidean geometry: its rows are of tests, not of nulls
           THD_condition_null_signal_rows(r->program) ? "the tests" : "true-null tests", (double)fwe);
  std::string text = buf;
  if (relabels) {
    snprintf(buf, sizeof buf, ", the sign flips of subjects %.3f (family-wise %.2f)", (double)r->flip_per_test,
             (double)r->flip_fwe);
    text += buf;
  }
  text += ".";
  if (const THD_condition_null_row *o = pick.other) {
    snprintf(buf, sizeof buf, "\n       At %d subjects, the measured size on this run's other side: %.3f (family-wise %.2f)",
             o->subjects, (double)(relabels ? o->per_test : o->flip_per_test),
             (double)(relabels ? o->fwe : o->flip_fwe));
    text += buf;
    if (relabels) {
      snprintf(buf, sizeof buf, ",\n       the sign flips %.3f (%.2f)", (double)o->flip_per_test, (double)o->flip_fwe);
      text += buf;
    }
    text += ".";
  }
  if (seen_ratio > 1.5 * r->seen) {
    snprintf(buf, sizeof buf, "\n       This run's ratio (%.2f) lies beyond the measured ones (up to %.2f seen there).",
             seen_ratio, (double)largest_seen(pick));
    text += buf;
  }
  if (pick.subjects_beyond) {
    snprintf(buf, sizeof buf, "\n       This run's %d subjects lie beyond the measured sizes (%d to %d).", subjects,
             pick.min_subjects, pick.max_subjects);
    text += buf;
  }
  if (pick.conditions_beyond) {
    snprintf(buf, sizeof buf, "\n       This run's %d conditions lie beyond the measured counts (%d to %d).", conditions,
             pick.min_conditions, pick.max_conditions);
    text += buf;
  }
  return text;
}

// The ratio a warning names: the median over the locations that reject.
double THD_condition_noise_rejected_ratio(const THD_condition_noise_tally &tally) {
  std::vector<double> seen;
  const double cut = THD_CONDITION_NOISE_LEVEL / (double)tally.p.size();
  for (size_t k = 0; k < tally.p.size(); k++)
    if (tally.p[k] <= cut) seen.push_back(tally.ratio[k]);
  std::sort(seen.begin(), seen.end());
  const size_t m = seen.size();
  return m % 2 ? seen[m / 2] : 0.5 * (seen[m / 2 - 1] + seen[m / 2]);
}

// The names of the noisier conditions (an unnamed one by its index, c0 the
// first), at most 12 of them and a count of the rest.
std::string THD_condition_noise_names(const THD_condition_noise_tally &tally, const std::vector<std::string> &names) {
  const std::vector<int> noisy = THD_condition_noise_noisier(tally);
  std::string text;
  const size_t shown = std::min<size_t>(noisy.size(), 12);
  for (size_t k = 0; k < shown; k++) {
    const size_t c = (size_t)noisy[k];
    if (k > 0) text.append(", ");
    if (c < names.size() && !names[c].empty()) text.append(names[c]);
    else text.append("c").append(std::to_string(c));
  }
  if (noisy.size() > shown) text += " and " + std::to_string(noisy.size() - shown) + " more";
  return text;
}

namespace {

// The warnings' first lines: the locations that reject, the ratio seen and
// the test (counts: a clause before the parenthesis closes, or empty), then
// the noisier conditions' names (the caller ends the sentence).
std::string noise_head(const char *prog, int hit, int tested, const char *what, double ratio,
                       const std::string &noisier, const std::string &counts) {
  char buf[640];
  snprintf(buf, sizeof buf,
           "%s: the conditions' noise differs at %d of %d %s tested (the noisiest condition's variance %.2f"
           "\n       times the quietest's, the median over them; a test of equal noise over the subjects at %g"
           "\n       over the %s%s)",
           prog, hit, tested, what, ratio, THD_CONDITION_NOISE_LEVEL, what, counts.c_str());
  return std::string(buf) + ".\n       The noisier conditions there: " + noisier;
}

// The signal-to-noise warning's first lines, as noise_head's.
std::string signal_head(const char *prog, int hit, int tested, const char *what, double ratio,
                        const std::string &clearer) {
  char buf[640];
  snprintf(buf, sizeof buf,
           "%s: the conditions' signal-to-noise differs at %d of %d %s tested (the clearest condition's"
           "\n       pattern variance over its noise %.2f times the faintest's, the median over them; a test of"
           "\n       equal signal-to-noise over the subjects at %g over the %s)",
           prog, hit, tested, what, ratio, THD_CONDITION_NOISE_LEVEL, what);
  return std::string(buf) + ".\n       The clearer conditions there: " + clearer;
}

// What a warning says where the tally rejects: the locations, the ratio
// seen, the measured designs chosen for the run and their rates for null.
struct noise_finding {
  int hit = 0;
  double ratio = 1.0;
  THD_condition_null_pick pick;
  std::string rates;
};

noise_finding find_noise(int program, const THD_condition_noise_tally &tally, const char *null, bool relabels,
                         int subjects, int conditions) {
  noise_finding f;
  f.hit = THD_condition_noise_rejected(tally);
  if (f.hit == 0) return f;
  f.ratio = THD_condition_noise_rejected_ratio(tally);
  f.pick = THD_condition_null_choose(program, subjects, conditions, f.ratio);
  f.rates = THD_condition_null_rates_text(f.pick, null, relabels, subjects, conditions, f.ratio);
  return f;
}

// Where the measured sign flips held their level (at most 0.06 of the
// tests and 0.075 of the studies).
bool flips_hold(const THD_condition_null_row *r) {
  return r == nullptr || (r->flip_per_test <= 0.06f && r->flip_fwe <= 0.075f);
}

}  // namespace

std::vector<int> THD_condition_noise_noisier(const THD_condition_noise_tally &tally) {
  std::vector<int> out;
  if (tally.p.empty()) return out;
  const double cut = THD_CONDITION_NOISE_LEVEL / (double)tally.p.size();
  std::vector<double> mean;
  auto level = tally.level.begin();  // one per tested location, as p
  for (double p : tally.p) {
    if (level == tally.level.end()) break;
    const std::vector<float> &l = *level++;
    if (!(p <= cut)) continue;
    if (mean.empty()) mean.assign(l.size(), 0.0);
    if (l.size() != mean.size()) continue;
    for (size_t c = 0; c < l.size(); c++) mean[c] += l[c];
  }
  if (mean.empty()) return out;
  const auto mm = std::minmax_element(mean.begin(), mean.end());
  const double mid = 0.5 * (*mm.first + *mm.second);
  for (size_t c = 0; c < mean.size(); c++)
    if (mean[c] > mid) out.push_back((int)c);
  return out;
}

int THD_condition_noise_warn(int program, const char *prog, const char *what, const char *null, const char *flips,
                             int subjects, int conditions, const std::vector<std::string> &names,
                             const THD_condition_noise_tally &tally) {
  const noise_finding f = find_noise(program, tally, null, true, subjects, conditions);
  if (f.hit == 0) return 0;
  // Where the measured sign flips left their level too (the subjects' scores
  // lean one way when distances of unequal noise are ranked), they are no
  // remedy on their own.
  std::string advice = "\n       Use " + std::string(flips) + ".";
  if (!flips_hold(f.pick.row) || !flips_hold(f.pick.other)) {
    std::string who = flips;
    if (!who.empty()) who[0] = (char)std::toupper((unsigned char)who[0]);
    advice = "\n       " + who + " lean on equal noise there as well:"
             "\n       give the conditions equal noise (as many trials and runs of each) before reading either p.";
  }
  WARNING_message("%s.\n       %s relabels conditions, which assumes them exchangeable.%s%s",
                  noise_head(prog, f.hit, (int)tally.p.size(), what, f.ratio, THD_condition_noise_names(tally, names), "").c_str(),
                  null, f.rates.c_str(), advice.c_str());
  return 1;
}

int THD_condition_noise_distance_warn(int program, const char *prog, const char *what, const char *carries,
                                      const char *null, bool relabels, const char *remedy, const std::string &counts,
                                      int subjects, int conditions, const std::vector<std::string> &names,
                                      const THD_condition_noise_tally &tally) {
  const noise_finding f = find_noise(program, tally, null, relabels, subjects, conditions);
  if (f.hit == 0) return 0;
  WARNING_message("%s.\n       %s%s\n       Use %s.",
                  noise_head(prog, f.hit, (int)tally.p.size(), what, f.ratio, THD_condition_noise_names(tally, names), counts)
                      .c_str(),
                  carries, f.rates.c_str(), remedy);
  return 1;
}

int THD_condition_signal_distance_warn(int program, const char *prog, const char *what, const char *carries,
                                       const char *null, bool relabels, const char *remedy, int subjects,
                                       int conditions, const std::vector<std::string> &names,
                                       const THD_condition_noise_tally &tally) {
  const noise_finding f = find_noise(program, tally, null, relabels, subjects, conditions);
  if (f.hit == 0) return 0;
  WARNING_message("%s.\n       %s%s\n       Use %s.",
                  signal_head(prog, f.hit, (int)tally.p.size(), what, f.ratio, THD_condition_noise_names(tally, names)).c_str(),
                  carries, f.rates.c_str(), remedy);
  return 1;
}

THD_relabel_distinct THD_relabel_distinct_count(const THD_perm_set *set, int K, int ntri, const float *tri,
                                                bool inverse, int cap) {
  THD_relabel_distinct d;
  if (set == nullptr || K < 2 || ntri < 1 || tri == nullptr || set->n != K || cap < 1) return d;
  const size_t P = (size_t)K * (K - 1) / 2, len = P * (size_t)ntri;
  auto pos = [K](int i, int j) {
    if (i > j) std::swap(i, j);
    return (size_t)i * K - (size_t)i * (i + 1) / 2 + (size_t)(j - i - 1);
  };
  std::vector<float> seen;  // the distinct relabelled triangles, one after another
  std::vector<float> cur(len);
  std::vector<int> map((size_t)K);
  for (int r = 0; r < set->nperm; r++) {
    const int *row = set->perm + (size_t)r * K;
    for (int k = 0; k < K; k++) {
      if (inverse) map[(size_t)row[k]] = k;
      else map[(size_t)k] = row[k];
    }
    for (int t = 0; t < ntri; t++) {
      const float *src = tri + (size_t)t * P;
      float *dst = cur.data() + (size_t)t * P;
      size_t q = 0;
      for (int i = 0; i < K; i++)
        for (int j = i + 1; j < K; j++) dst[q++] = src[pos(map[(size_t)i], map[(size_t)j])];
    }
    if (std::memcmp(cur.data(), tri, len * sizeof(float)) == 0) d.same++;
    bool known = false;
    for (size_t s = 0; s < seen.size() && !known; s += len) known = std::memcmp(&seen[s], cur.data(), len * sizeof(float)) == 0;
    if (!known) {
      if (++d.distinct >= cap) {
        d.same = 0;
        return d;
      }
      seen.insert(seen.end(), cur.begin(), cur.end());
    }
  }
  return d;
}

int THD_relabel_distinct_warn(const char *prog, const std::string &who, const THD_relabel_distinct &d, int rows) {
  if (d.distinct <= 0 || d.distinct >= THD_RELABEL_DISTINCT_FLOOR || rows < 1) return 0;
  const double pmin = (double)std::max(d.same, 1) / rows;
  WARNING_message("%s: %s has %d distinct condition relabelings among the %d used: its p is never below %.3g%s",
                  prog, who.c_str(), d.distinct, rows, pmin,
                  pmin > 0.05 ? " (no test at 0.05 can reject)" : "");
  return 1;
}
