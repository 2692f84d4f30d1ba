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
// kind, n1, n2, k, zero, full, fwe_zero, fwe_full, fwe, studies
const std::vector<pammick_zero_row> kRows = {
#include "programs/Pammick/pammick_zero_rows.inc"
};

std::string percent(double x) { return ORNU_format_text("%.1f%%", 100.0 * x); }

std::string design_words(const pammick_zero_row &r) {
  const std::string held = std::to_string(r.k) + " of ";
  if (r.kind == 0) return held + std::to_string(r.n1) + " subjects at 0 in half the voxels";
  return held + "the first group's " + std::to_string(r.n1) + " subjects at 0 in half the voxels (groups of " +
         std::to_string(r.n1) + " and " + std::to_string(r.n2) + (r.kind == 2 ? ", -unpooled)" : ")");
}

}  // namespace

pammick_zero_count pammick_count_zero_subjects(const float *const *A, const float *const *B, int n, const uint8_t *mask,
                                               int64_t nvox) {
  pammick_zero_count z;
  std::vector<int> held(size_t(nvox), 0);
  // Sample by sample, so that each array is read straight through.
  for (int i = 0; i < n; i++) {
    const float *a = A[i], *b = B != nullptr ? B[i] : nullptr;
    for (int64_t v = 0; v < nvox; v++) held[size_t(v)] += int(a[v] == 0.0f || (b != nullptr && b[v] == 0.0f));
  }
  for (int64_t v = 0; v < nvox; v++) {
    const int h = held[size_t(v)];
    if (!mask[v] || h == 0 || h == n) continue;
    if (z.voxels++ == 0) z.fewest = z.most = h;
    z.fewest = std::min(z.fewest, h);
    z.most = std::max(z.most, h);
  }
  return z;
}

const pammick_zero_row *pammick_nearest_zero_row(int kind, int n1, int n2, int most, const pammick_zero_row **none) {
  const pammick_zero_row *best = nullptr;
  double bd = std::numeric_limits<double>::infinity(), bs = bd;
  const double share = double(most) / double(n1 + n2);
  for (const pammick_zero_row &r : kRows) {
    if (r.kind != kind || r.k < 1) continue;
    const double d = pammick_size_distance(r.n1, r.n2, n1, n2),
                 s = std::fabs(double(r.k) / double(r.n1 + r.n2) - share);
    if (d < bd - 1e-12 || (d <= bd + 1e-12 && s < bs)) {
      best = &r;
      bd = d;
      bs = s;
    }
  }
  if (none != nullptr) {
    *none = nullptr;
    for (const pammick_zero_row &r : kRows)
      if (best != nullptr && r.kind == kind && r.k == 0 && r.n1 == best->n1 && r.n2 == best->n2) *none = &r;
  }
  return best;
}

int pammick_warn_zero_subjects(const pammick_opts &opts, const pammick_test &test, const float *const *samples,
                               const uint8_t *mask, int64_t nvox) {
  const bool two = opts.stat == PAMMICK_TWOSAMPLE, paired = opts.stat == PAMMICK_PAIRED;
  const int na = opts.counts[test.cond_a], nb = two ? opts.counts[test.cond_b] : 0;
  const int n = two ? na + nb : paired ? opts.nsubj : na;
  // the sizes of the table's designs: the groups, or the subjects
  const int n1 = two ? na : n, n2 = two ? nb : 0;
  pammick_zero_count z;
  if (two) {
    // both groups as one list of subjects
    std::vector<const float *> all(samples + opts.offsets[test.cond_a], samples + opts.offsets[test.cond_a] + na);
    all.insert(all.end(), samples + opts.offsets[test.cond_b], samples + opts.offsets[test.cond_b] + nb);
    z = pammick_count_zero_subjects(all.data(), nullptr, n, mask, nvox);
  } else {
    z = pammick_count_zero_subjects(samples + opts.offsets[test.cond_a],
                                    paired ? samples + opts.offsets[test.cond_b] : nullptr, n, mask, nvox);
  }
  if (z.voxels < 1) return 0;
  int64_t inside = 0;
  for (int64_t v = 0; v < nvox; v++) inside += mask[v] != 0;
  const std::string held =
      z.fewest == z.most ? std::to_string(z.most) : std::to_string(z.fewest) + "-" + std::to_string(z.most);
  const std::string label = two ? "contrast " + test.name : test.name;
  const int kind = two ? (opts.unpooled ? 2 : 1) : 0;
  const std::string what =
      two ? std::string("There a group's mean is pulled toward 0 by its zeros, and its spread shrinks") +
                (opts.unpooled ? "." : ", where the pooled test assumes both groups one spread.")
          : std::string(
                "There the mean is pulled toward 0 and the t shrinks: each voxel's sign-flip p stays that of "
                "the subjects with data (a 0 flips to itself), but those voxels reach the family-wise maximum "
                "less often.") +
                (paired ? " A subject with 0 in one condition only enters with the other condition's value." : "");
  std::string floor;
  const int with_data = n - z.most;
  if (!two && !paired && with_data >= 1 && with_data < 30) {
    // each sign pattern of the subjects with data comes 2^(n - with_data) times
    const double smallest = (opts.sided == PAMMICK_1SIDED ? 1.0 : 2.0) / std::ldexp(1.0, with_data);
    if (smallest > 0.05)
      floor = ORNU_format_text(" Where only %d subject%s data there, no p falls much below %.3g (%d/2^%d).", with_data,
                               with_data == 1 ? " has" : "s have", smallest, opts.sided == PAMMICK_1SIDED ? 1 : 2,
                               with_data);
  }
  const pammick_zero_row *none = nullptr;
  const pammick_zero_row *row = pammick_nearest_zero_row(kind, n1, n2, z.most, &none);
  std::string measured;
  if (row != nullptr) {
    // A row of another size or zero count is quoted as such, never as this run's own.
    const bool own = row->n1 == n1 && row->n2 == n2 && row->k == z.most;
    const std::string beyond =
        own ? std::string()
            : " (" + pammick_beyond_words(n1, n2, " with up to " + std::to_string(z.most) + " at 0") + ")";
    measured = "\n   On null data with " + design_words(*row) + beyond + ", " + percent(row->zero) +
               " of those voxels had p < 0.05; a family-wise p < 0.05 came in " + percent(row->fwe_zero) + " of " +
               std::to_string(row->studies) + " studies among them and in " + percent(row->fwe) + " anywhere";
    if (none != nullptr)
      measured += " (" + percent(none->zero) + ", " + percent(none->fwe_zero) + " and " + percent(none->fwe) +
                  " where every subject had data)";
    measured += ".";
  }
  WARNING_message(
      "%s: at %lld of the %lld voxels in the mask %s of the %d subjects hold exactly 0 while the others "
      "have data (as outside a subject's own mask or field of view); the test takes those zeros as "
      "values.\n   %s%s%s\n   See 'Subjects who hold 0' under Pammick in docs/methods.md.",
      label.c_str(), (long long)z.voxels, (long long)inside, held.c_str(), n, what.c_str(), floor.c_str(),
      measured.c_str());
  return 1;
}
