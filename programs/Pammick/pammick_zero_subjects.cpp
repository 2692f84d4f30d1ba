#include "programs/Pammick/pammick_zero_subjects.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "programs/Pammick/pammick_null_rates.h"
#include "runtime/formatted_text.h"
#include "runtime/messages.h"

namespace {

// Measured by bench/pammick_null/zero_subjects.sh (1,000 independent null
// voxels a study, 500 relabelings in random mode).
// kind, sided, n1, n2, group, k, base, seen base, zero, full, fwe_zero,
// fwe_full, fwe, studies
const std::vector<pammick_zero_row> kRows = {
#include "programs/Pammick/pammick_zero_rows.inc"
};

// A row stands for a run whose baseline lies within this of its own.
bool base_within_reach(double run, double row) {
  return std::fabs(std::fabs(run) - std::fabs(row)) <= 0.15 + 0.25 * std::fabs(row);
}

// How far apart two baselines lie, on a scale that treats those near 0 alike.
double base_distance(double a, double b) { return std::fabs(std::log((std::fabs(a) + 0.25) / (std::fabs(b) + 0.25))); }

std::string percent(double x) { return ORNU_format_text("%.1f%%", 100.0 * x); }

std::string span(int lo, int hi) {
  return lo == hi ? std::to_string(hi) : std::to_string(lo) + "-" + std::to_string(hi);
}

const char *sided_word(int sided) { return sided == PAMMICK_1SIDED ? "1sided" : "2sided"; }

// The run's design, as the rows hold theirs.
struct run_design {
  int kind = PAMMICK_ZEROS_SIGNFLIP, sided = PAMMICK_2SIDED;
  bool sided_measured = true;  // no rows of bisided tests
  int nA = 0, nB = 0;          // the run's sizes as given (nB 0 but for two groups)
  int n1 = 0, n2 = 0, group = 0;
  int part = 0;          // the count's part holding the zeros quoted
  int k = 0;             // the most subjects of it at 0 at one voxel
  int of = 0;            // the subjects of that part's group (or of the test)
  bool uniform = false;  // k at every such voxel, and no other part at 0
  double base = 0.0;
};

run_design design_of(const pammick_opts &opts, const pammick_test &test, const pammick_zero_count &z) {
  run_design d;
  const bool two = opts.stat == PAMMICK_TWOSAMPLE, paired = opts.stat == PAMMICK_PAIRED;
  d.sided = opts.sided == PAMMICK_1SIDED ? PAMMICK_1SIDED : PAMMICK_2SIDED;
  d.sided_measured = opts.sided != PAMMICK_BISIDED;
  d.base = z.base;
  if (two) {
    d.kind = opts.unpooled ? PAMMICK_ZEROS_UNPOOLED : PAMMICK_ZEROS_POOLED;
    d.nA = opts.counts[test.cond_a];
    d.nB = opts.counts[test.cond_b];
    d.part = z.part_voxels[1] > z.part_voxels[0] ? 1 : 0;
    const bool swap = d.nA > d.nB;
    d.n1 = swap ? d.nB : d.nA;
    d.n2 = swap ? d.nA : d.nB;
    d.group = d.n1 == d.n2 ? 1 : (d.part == 1) != swap ? 2 : 1;
    d.of = d.part == 0 ? d.nA : d.nB;
  } else if (paired && z.part_voxels[0] + z.part_voxels[1] > 0) {
    d.kind = PAMMICK_ZEROS_PAIRED;
    d.nA = d.n1 = d.of = opts.nsubj;
    d.part = z.part_voxels[1] >= z.part_voxels[0] ? 1 : 0;
    d.group = d.part + 1;
  } else {
    d.nA = d.n1 = d.of = paired ? opts.nsubj : opts.counts[test.cond_a];
    d.part = paired ? 2 : 0;
  }
  d.k = z.most[d.part];
  d.uniform = !z.mixed && z.fewest[d.part] == z.most[d.part] && z.part_voxels[d.part] == z.voxels;
  return d;
}

// Whether a row of the kind and sidedness holds the zeros where the run does.
bool same_part(const pammick_zero_row &r, const run_design &d) {
  if (d.kind == PAMMICK_ZEROS_POOLED || d.kind == PAMMICK_ZEROS_UNPOOLED) return r.group == d.group;
  // a baseline's difference has the direction of the condition holding the zeros
  if (d.kind == PAMMICK_ZEROS_PAIRED) return d.sided == PAMMICK_2SIDED || r.base == 0.0 || r.group == d.group;
  return true;
}

// The rows of a list nearest by f (all that tie).
template <typename F>
std::vector<const pammick_zero_row *> nearest_by(const std::vector<const pammick_zero_row *> &rows, F &&f) {
  double best = std::numeric_limits<double>::infinity();
  for (const pammick_zero_row *r : rows) best = std::min(best, f(*r));
  std::vector<const pammick_zero_row *> out;
  for (const pammick_zero_row *r : rows)
    if (f(*r) <= best + 1e-12) out.push_back(r);
  return out;
}

// The design's nearest row of the kind: the nearest group sizes (log
// scale), of those the designs at the baseline nearest the run's, and of
// those the nearest share of subjects at 0.
const pammick_zero_row *nearest_row(const run_design &d, int kind) {
  std::vector<const pammick_zero_row *> rows;
  for (const pammick_zero_row &r : kRows)
    if (r.kind == kind && r.sided == d.sided && r.k >= 1 && same_part(r, d)) rows.push_back(&r);
  if (rows.empty()) return nullptr;
  rows = nearest_by(rows, [&](const pammick_zero_row &r) { return pammick_size_distance(r.n1, r.n2, d.n1, d.n2); });
  const double level =
      nearest_by(rows, [&](const pammick_zero_row &r) { return base_distance(r.seen_base, d.base); }).front()->base;
  rows.erase(std::remove_if(rows.begin(), rows.end(), [&](const pammick_zero_row *r) { return r->base != level; }),
             rows.end());
  const double share = double(d.k) / double(std::max(1, d.of));
  return nearest_by(rows,
                    [&](const pammick_zero_row &r) {
                      return std::fabs(double(r.k) / double(r.group == 2 && r.n2 > 0 ? r.n2 : r.n1) - share);
                    })
      .front();
}

// The row of a row's sizes without zeros.
const pammick_zero_row *row_without_zeros(const pammick_zero_row *of) {
  if (of == nullptr) return nullptr;
  for (const pammick_zero_row &r : kRows)
    if (r.kind == of->kind && r.sided == of->sided && r.k == 0 && r.n1 == of->n1 && r.n2 == of->n2) return &r;
  return nullptr;
}

// "4 of 20 subjects", "groups of 6 and 18 with 12 of the 18", ... at 0 in
// half the voxels, and the row's baseline and sidedness.
std::string design_words(const pammick_zero_row &r) {
  const std::string k = std::to_string(r.k), n1 = std::to_string(r.n1);
  std::string w;
  if (r.kind == PAMMICK_ZEROS_SIGNFLIP) {
    w = k + " of " + n1 + " subjects at 0 in half the voxels";
  } else if (r.kind == PAMMICK_ZEROS_PAIRED) {
    w = n1 + " subjects with " + k + " at 0 in " +
        (r.sided == PAMMICK_2SIDED ? std::string("one")
         : r.group == 1            ? "the first"
                                   : "the second") +
        " condition only in half the voxels, the values centred " +
        (r.base == 0.0 ? std::string("on 0")
                       : ORNU_format_text("%.2f times the differences' spread from 0", std::fabs(r.seen_base)));
  } else {
    const std::string of = r.n1 == r.n2 ? "one group's " + n1 : "the " + std::to_string(r.group == 2 ? r.n2 : r.n1);
    w = "groups of " + n1 + " and " + std::to_string(r.n2) + " with " + k + " of " + of + " at 0 in half the voxels";
  }
  return w + ", " + sided_word(r.sided);
}

// What this run holds where it lies beyond the quoted design.
std::string run_words(const pammick_zero_count &z, const run_design &d) {
  std::string w;
  if (d.kind == PAMMICK_ZEROS_POOLED || d.kind == PAMMICK_ZEROS_UNPOOLED)
    w = z.part_voxels[0] > 0 && z.part_voxels[1] > 0
            ? " with zeros in both groups"
            : " with " + span(z.fewest[d.part], z.most[d.part]) + " of the " + std::to_string(d.of) + " at 0";
  else if (d.kind == PAMMICK_ZEROS_PAIRED)
    w = " with " + span(z.fewest[d.part], z.most[d.part]) + " at 0 in one condition only" +
        (z.mixed || z.part_voxels[2] > 0 || z.part_voxels[1 - d.part] > 0 ? " and others elsewhere" : "") +
        ORNU_format_text(", centred %.2f times the differences' spread from 0", std::fabs(d.base));
  else
    w = " with " + span(z.fewest[d.part], z.most[d.part]) + " at 0";
  if (d.kind != PAMMICK_ZEROS_SIGNFLIP && d.kind != PAMMICK_ZEROS_PAIRED && !base_within_reach(d.base, 0.0))
    w += ORNU_format_text(", the values with data centred %.2f times their spread from 0", d.base);
  if (!d.sided_measured) w += ", bisided";
  return w;
}

// The quote's rates: those voxels, family-wise among them and anywhere.
std::string rates_words(const pammick_zero_row &r) {
  return percent(r.zero) + " of those voxels had p < 0.05; a family-wise p < 0.05 came in " + percent(r.fwe_zero) +
         " of " + std::to_string(r.studies) + " studies among them and in " + percent(r.fwe) + " anywhere";
}

// The warning's line of measured rates (and -unpooled's where it holds).
std::string measured_words(const pammick_zero_quote &q, const pammick_zero_count &z, const run_design &d) {
  if (q.row == nullptr) return std::string();
  const std::string beyond = q.own ? std::string() : " (" + pammick_beyond_words(d.nA, d.nB, run_words(z, d)) + ")";
  std::string w = "\n   On null data with " + design_words(*q.row) + beyond + ", " + rates_words(*q.row);
  if (q.none != nullptr)
    w += " (" + percent(q.none->zero) + ", " + percent(q.none->fwe_zero) + " and " + percent(q.none->fwe) +
         " where every subject had data)";
  w += ".";
  // -unpooled where its row holds and the pooled test's does not, the
  // zeros making no difference of means by themselves
  if (q.unpooled != nullptr && !pammick_zero_row_holds(*q.row) && pammick_zero_row_holds(*q.unpooled) &&
      base_within_reach(d.base, q.unpooled->seen_base))
    w += "\n   -unpooled held there: " + rates_words(*q.unpooled) + ". Use -unpooled.";
  return w;
}

// What the zeros do to this kind of test.
std::string effect_words(const run_design &d) {
  if (d.kind == PAMMICK_ZEROS_POOLED || d.kind == PAMMICK_ZEROS_UNPOOLED) {
    std::string w =
        std::string("There a group's mean is pulled toward 0 by its zeros, and its spread shrinks") +
        (d.kind == PAMMICK_ZEROS_UNPOOLED ? "." : ", where the pooled test assumes both groups one spread.");
    if (!base_within_reach(d.base, 0.0))
      w += ORNU_format_text(
          " Where the values with data lie away from 0 (here %.2f times their spread), the zeros "
          "also make the groups' means differ.",
          d.base);
    return w;
  }
  if (d.kind == PAMMICK_ZEROS_PAIRED)
    return ORNU_format_text(
        "A subject with 0 in one condition only enters with the other condition's value as its "
        "difference: where the values lie away from 0 (here %.2f times the differences' spread) "
        "that difference reads as an effect.",
        std::fabs(d.base));
  return "There the mean is pulled toward 0 and the t shrinks: each voxel's sign-flip p stays that of the subjects "
         "with data (a 0 flips to itself), but those voxels reach the family-wise maximum less often.";
}

// The least p left where few subjects have data (sign flips), or nothing.
std::string floor_words(const pammick_opts &opts, const pammick_zero_count &z, const run_design &d) {
  if (d.kind != PAMMICK_ZEROS_SIGNFLIP || opts.stat == PAMMICK_PAIRED) return std::string();
  const int with_data = d.n1 - z.most_any;
  if (with_data < 1 || with_data >= 30) return std::string();
  // each sign pattern of the subjects with data comes 2^(n - with_data) times
  const double smallest = (opts.sided == PAMMICK_1SIDED ? 1.0 : 2.0) / std::ldexp(1.0, with_data);
  if (!(smallest > 0.05)) return std::string();
  return ORNU_format_text(" Where only %d subject%s data there, no p falls much below %.3g (%d/2^%d).", with_data,
                          with_data == 1 ? " has" : "s have", smallest, opts.sided == PAMMICK_1SIDED ? 1 : 2,
                          with_data);
}

// "2 of the 13 subjects", "12 of B's 18 subjects", "1-2 of A's 13 subjects
// and 3 of B's 13", "1 of the 13 subjects (in pre only)".
std::string held_words(const pammick_opts &opts, const pammick_test &test, const pammick_zero_count &z,
                       const run_design &d) {
  if (opts.stat == PAMMICK_TWOSAMPLE) {
    std::string w;
    const int sizes[2] = {d.nA, d.nB};
    const std::string names[2] = {opts.labels[size_t(test.cond_a)], opts.labels[size_t(test.cond_b)]};
    for (int p = 0; p < 2; p++) {
      if (z.part_voxels[p] == 0) continue;
      w += (w.empty() ? "" : " and ") + span(z.fewest[p], z.most[p]) + " of " + names[p] + "'s " +
           std::to_string(sizes[p]) + (w.empty() ? " subjects" : "");
    }
    return w;
  }
  std::string w = span(z.fewest_any, z.most_any) + " of the " + std::to_string(d.n1) + " subjects";
  if (opts.stat != PAMMICK_PAIRED) return w;
  const std::string where[3] = {"in " + opts.labels[size_t(test.cond_a)] + " only",
                                "in " + opts.labels[size_t(test.cond_b)] + " only", "in both conditions"};
  int parts = 0;
  for (int p = 0; p < 3; p++) parts += int(z.part_voxels[p] > 0);
  std::string list;
  for (int p = 0; p < 3; p++) {
    if (z.part_voxels[p] == 0) continue;
    list += (list.empty() ? "" : ", ") + (parts > 1 ? span(z.fewest[p], z.most[p]) + " " : "") + where[p];
  }
  return w + " (" + list + ")";
}

}  // namespace

bool pammick_zero_row_holds(const pammick_zero_row &row) {
  const double fwe_bound = std::max(0.06, 0.05 + 2.0 * std::sqrt(0.05 * 0.95 / std::max(1, row.studies)));
  return row.zero <= 0.06 && row.fwe <= fwe_bound;
}

pammick_zero_quote pammick_quote_zero_rows(const pammick_opts &opts, const pammick_test &test,
                                           const pammick_zero_count &z) {
  const run_design d = design_of(opts, test, z);
  pammick_zero_quote q;
  q.row = nearest_row(d, d.kind);
  q.none = row_without_zeros(q.row);
  if (d.kind == PAMMICK_ZEROS_POOLED) q.unpooled = nearest_row(d, PAMMICK_ZEROS_UNPOOLED);
  q.own = q.row != nullptr && d.sided_measured && d.uniform && q.row->k == d.k && q.row->n1 == d.n1 &&
          q.row->n2 == d.n2 && base_within_reach(d.base, q.row->seen_base);
  return q;
}

int pammick_warn_zero_subjects(const pammick_opts &opts, const pammick_test &test, const float *const *samples,
                               const uint8_t *mask, int64_t nvox) {
  const bool two = opts.stat == PAMMICK_TWOSAMPLE, paired = opts.stat == PAMMICK_PAIRED;
  const float *const *A = samples + opts.offsets[test.cond_a];
  const float *const *B = two || paired ? samples + opts.offsets[test.cond_b] : nullptr;
  const int na = paired ? opts.nsubj : opts.counts[test.cond_a];
  const int nb = two ? opts.counts[test.cond_b] : paired ? opts.nsubj : 0;
  const pammick_zero_count z = pammick_count_zero_subjects(A, na, B, nb, paired, mask, nvox);
  if (z.voxels < 1) return 0;
  int64_t inside = 0;
  for (int64_t v = 0; v < nvox; v++) inside += mask[v] != 0;
  const run_design d = design_of(opts, test, z);
  const pammick_zero_quote q = pammick_quote_zero_rows(opts, test, z);
  const std::string label = two ? "contrast " + test.name : test.name;
  WARNING_message(
      "%s: at %lld of the %lld voxels in the mask %s hold exactly 0 while the others have data (as outside a "
      "subject's own mask or field of view); the test takes those zeros as values.\n   %s%s%s\n   See "
      "'Subjects who hold 0' under Pammick in docs/methods.md.",
      label.c_str(), (long long)z.voxels, (long long)inside, held_words(opts, test, z, d).c_str(),
      effect_words(d).c_str(), floor_words(opts, z, d).c_str(), measured_words(q, z, d).c_str());
  return 1;
}
