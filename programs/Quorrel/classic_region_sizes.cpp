/*
 * Looks up every testable location's voxel and subject counts in a compiled-in table of simulated
 * null studies and folds the rows with too high error rates into one warning. The lookup narrows
 * in a fixed order (metrics, conditions, subjects, voxels), so each choice is made among rows that
 * exist for the choices before it. The table is constant, so pointers to its rows stay valid while
 * the program runs. The warning reads the subject counts in the run record, so these must be final
 * when it is called.
 */
#include "programs/Quorrel/classic_region_sizes.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "analysis/rdm.h"
#include "analysis/rdm_compare.h"
#include "programs/Quorrel/classic_location_inputs.h"
#include "programs/Quorrel/condition_rdms.h"
#include "runtime/messages.h"

namespace {

// Measured by bench/assumptions/run.sh BINDIR WORK small_regions (pure
// noise, 30 regions of V voxels a study, 500 studies a design; the models
// the category matrix of two halves, the graded matrix of the conditions'
// order and a random matrix; -nperm 1000).
const std::vector<rsa_region_row> kRows = {
#include "programs/Quorrel/region_size_rows.inc"
};

// Distance as a ratio, so 10 to 20 is as far as 20 to 40; both arguments must be above 0.
double log_distance(double a, double b) { return std::fabs(std::log(a) - std::log(b)); }

const char *neural_name(int neural) {
  switch (neural) {
    case RDM_NEURAL_COSINE: return "cosine";
    case RDM_NEURAL_EUCLID: return "euclid";
    case RDM_NEURAL_SCORR: return "scorr";
    default: return "corr";
  }
}

// The nearest value to x among values on a log scale (a tie to the smaller).
int nearest(std::vector<int> values, int x) {
  // Ascending order gives ties to the smaller value: for 8 and 32 with x = 16 both distances are
  // log 2, and the 1e-12 margin keeps rounding from moving the choice to 32. The list must not be
  // empty, since front() is read unchecked.
  std::sort(values.begin(), values.end());
  int best = values.front();
  for (int v : values)
    if (log_distance(v, x) < log_distance(best, x) - 1e-12) best = v;
  return best;
}

}  // namespace

const std::vector<rsa_region_row> &rsa_region_rows() { return kRows; }

bool rsa_region_row_leaves(const rsa_region_row &r) {
  // The per-test share gets three standard errors of slack, the family-wise share one above 0.07:
  // with a per-test error of 0.002 the row leaves from just above 0.056.
  return r.per_test > 0.05f + 3.0f * r.per_test_se || r.fwe > 0.07f + r.fwe_se;
}

const rsa_region_row *rsa_region_row_for(int neural, int compare, int K, int subjects, int voxels, bool *other) {
  if (other != nullptr) *other = false;
  auto of = [&](int nm, int cm) {
    std::vector<const rsa_region_row *> out;
    for (const rsa_region_row &r : kRows)
      if (r.neural == nm && r.compare == cm) out.push_back(&r);
    return out;
  };
  std::vector<const rsa_region_row *> rows = of(neural, compare);
  if (rows.empty()) {
    // The fallback sets *other even if the search below ends in null, so a caller should read the
    // flag only together with a row.
    rows = of(RDM_NEURAL_CORR, 0);
    if (other != nullptr) *other = true;
  }
  if (rows.empty() || subjects < 1 || voxels < 1) return nullptr;
  std::vector<int> ks;
  for (const rsa_region_row *r : rows) ks.push_back(r->conditions);
  const int k = nearest(ks, K);
  std::vector<int> ns;
  // Subject counts are gathered only from rows with the chosen condition count, so the pair (k, n)
  // has at least one row below.
  for (const rsa_region_row *r : rows)
    if (r->conditions == k) ns.push_back(r->subjects);
  const int n = nearest(ns, subjects);
  const rsa_region_row *best = nullptr;
  int largest = 0;
  for (const rsa_region_row *r : rows) {
    if (r->conditions != k || r->subjects != n) continue;
    largest = std::max(largest, r->voxels);
    // Rounds down in voxels, not to the nearest: with rows of 3, 5 and 10 voxels, a location of 7
    // takes the row of 5. One of 2 voxels finds no row and one of 12 exceeds the largest, so both
    // give null.
    if (r->voxels <= voxels && (best == nullptr || r->voxels > best->voxels)) best = r;
  }
  if (voxels > largest) return nullptr;
  return best;
}

void rsa_classic_region_size_warn(const rsa_run &run) {
  const rsa_opts &o = *run.opts;
  // The null test of run.classic must come first, as the later conditions and the lines below
  // dereference it.
  if (run.classic == nullptr || o.classic_conditions != 0 || o.nperm <= 0 || run.classic->subj_perm == nullptr ||
      run.runwise != nullptr || o.runwise_table != nullptr)
    return;
  const int K = run.classic->K, need = rsa_classic_min_subjects(o);
  // Any other comparison becomes -1, which is neither of the table's two codes, so the lookup
  // falls back to corr and spearman and the warning says so.
  const int compare = o.metric == RDM_CMP_PEARSON ? 1 : o.metric == RDM_CMP_SPEARMAN ? 0 : -1;
  const rsa_region_row *worst = nullptr;
  bool other = false;
  int hit = 0, fewest = 0, most = 0;
  // A searchlight's centres hold few distinct sizes and counts: each is looked up once.
  std::map<std::pair<int, int>, std::pair<const rsa_region_row *, bool>> seen;
  for (size_t l = 0; l < run.loc.size(); l++) {
    const int nv = run.loc[l].nvox, ns = rsa_location_nused(run, l);
    if (nv < 2 || ns < need) continue;  // no test there
    auto at = seen.find({ns, nv});
    if (at == seen.end()) {
      bool o_here = false;
      const rsa_region_row *r = rsa_region_row_for(o.neural_metric, compare, K, ns, nv, &o_here);
      // Null results are stored too, so a size without a row is not searched again. Metrics and K
      // are fixed for the run, which is why subjects and voxels suffice as the key.
      at = seen.emplace(std::make_pair(ns, nv), std::make_pair(r, o_here)).first;
    }
    const rsa_region_row *r = at->second.first;
    const bool o_here = at->second.second;
    if (r == nullptr || !rsa_region_row_leaves(*r)) continue;
    // Must run before hit is raised: hit == 0 marks the first warned location, whose size replaces
    // the starting 0 that min would otherwise keep.
    fewest = hit == 0 ? nv : std::min(fewest, nv), most = std::max(most, nv);
    hit++;
    other = other || o_here;
    // Worst means the highest family-wise share, not the per-test one; among equals the first
    // location's row stays.
    if (worst == nullptr || r->fwe > worst->fwe) worst = r;
  }
  if (worst == nullptr) return;
  const char *what = run.searchlight ? "searchlight spheres" : "ROIs";
  char buf[1400];
  std::string range = std::to_string(fewest);
  if (most > fewest) range += " to " + std::to_string(most);
  std::string notes;
  if (other)
    notes +=
        std::string("\n       (measured with -neural_metric corr and -metric spearman; this run's -neural_metric ") +
        neural_name(o.neural_metric) + " and -metric were not)";
  int smallest = 0, largest = 0;  // the measured sizes
  for (const rsa_region_row &r : kRows)
    if (r.neural == worst->neural && r.compare == worst->compare && r.conditions == worst->conditions) {
      // 0 stands for not yet set. The worst row itself passes the filter, so both bounds are real
      // subject counts afterwards.
      smallest = smallest == 0 ? r.subjects : std::min(smallest, r.subjects);
      largest = std::max(largest, r.subjects);
    }
  // The notes compare the whole run's subject number with the table, while the row was chosen by
  // the subjects with data at a location.
  if (smallest == largest && run.nsubj != smallest)
    notes += "\n       (measured at " + std::to_string(smallest) + " subjects only; this run has " +
             std::to_string(run.nsubj) + ")";
  else if (run.nsubj < smallest || run.nsubj > largest)
    notes += "\n       (this run's " + std::to_string(run.nsubj) + " subjects lie beyond the measured sizes, " +
             std::to_string(smallest) + " to " + std::to_string(largest) + ")";
  if (worst->conditions != K)
    notes += "\n       (measured with " + std::to_string(worst->conditions) + " conditions; this run has " +
             std::to_string(K) + ")";
  // snprintf cuts the text at the buffer's size, so longer wording or notes need a larger buf.
  snprintf(buf, sizeof buf,
           "Quorrel: %d of %d %s hold so few voxels (%s) that each subject's fit with a model\n"
           "       is skewed, and the default sign flips assume the fits symmetric about 0: in simulated\n"
           "       null studies of %d subjects, %d conditions and 30 regions of %d voxels they gave p <= 0.05\n"
           "       in up to %.3f of tests and a family-wise p <= 0.05 in %.2f of studies; -classic_null\n"
           "       conditions, which relabels conditions, gave %.3f there (family-wise %.2f)%s\n"
           "       (docs/methods.md, section 'Classic RSA's default sign flips')",
           hit, (int)run.loc.size(), what, range.c_str(), worst->subjects, worst->conditions, worst->voxels,
           (double)worst->per_test, (double)worst->fwe, (double)worst->cond_per_test, (double)worst->cond_fwe,
           notes.c_str());
  WARNING_message("%s", buf);
}
