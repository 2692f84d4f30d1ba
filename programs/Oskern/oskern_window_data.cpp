/*
 * Sorts each subject's windows into the TRDM_WINDOW_* states, then reports the outcome.
 * trdm_window_data looks for observations that hold a single value. trdm_find_zero_cells scans the
 * recordings once so that trdm_window_may_lack can answer from stored sample ranges whether the
 * costlier trdm_window_features is needed. A window without data is passed on as NaN entries in
 * its RDM, written and read back by the two small record functions. The warning functions work
 * only from the stored states and kept counts, laid out subject first and window last. Scratch
 * vectors are thread_local, so every call resets or overwrites what it uses.
 */
#include "programs/Oskern/oskern_window_data.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "analysis/no_data.h"
#include "analysis/rdm.h"
#include "analysis/subject_subsets.h"
#include "programs/Oskern/oskern_windows.h"
#include "runtime/messages.h"

namespace {

// True when every value of one observation's window (its samples, the
// selected features) is the same.
bool observation_flat(const float *mat, int nfeat, int start, int width, const int *feat, int nsel) {
  if (feat == nullptr) return THD_values_flat((size_t)width * (size_t)nsel, mat + (size_t)start * nfeat);
  thread_local std::vector<float> row;
  row.resize((size_t)nsel);
  float first = 0.0f;
  for (int j = 0; j < width; j++) {
    const float *x = mat + (size_t)(start + j) * nfeat;
    for (int k = 0; k < nsel; k++) row[(size_t)k] = x[feat[k]];
    // Each sample must be flat by itself and then match the first sample: rows 2 2 and 3 3 are
    // both flat, yet the window is not. The comparison is written as !(a == b) so that a NaN
    // counts as a difference.
    if (!THD_values_flat((size_t)nsel, row.data())) return false;
    if (j == 0)
      first = row.front();
    else if (!(row.front() == first))
      return false;
  }
  return true;
}

}  // namespace

int trdm_window_data(const trdm_observations &ob, const std::vector<int> &list, bool by_partition, int start,
                     int width, int nfeat, const int *feat, int nsel) {
  // Also protects the list[0] read below. The subject is taken from that first entry, so a list
  // must hold one subject's observations.
  if (list.empty()) return TRDM_WINDOW_NO_DATA;
  const int subj = ob.obs[(size_t)list[0]].subject;
  // At least 1, so that a subject with no partitions still has a slot per condition.
  const int R = by_partition ? std::max(1, int(ob.partitions[(size_t)subj].size())) : 1;
  // Per condition (and partition): 0 no observation yet, 1 every one flat
  // so far, 2 one with data.
  thread_local std::vector<unsigned char> state;
  state.assign((size_t)ob.ncond() * R, 0);
  for (int i : list) {
    const trdm_observation &o = ob.obs[(size_t)i];
    // One slot per condition and partition: with R = 3, condition 2 in partition 1 is slot 7. A
    // negative partition index is counted in slot 0.
    const size_t g = (size_t)o.condition * R + (by_partition ? (size_t)std::max(0, o.partition_index) : 0);
    // One varying observation settles the group, so the rest are not scanned. A group at 1 is
    // still judged again, since a later observation may raise it to 2.
    if (state[g] == 2) continue;
    state[g] = observation_flat(o.mat.data(), nfeat, start, width, feat, nsel) ? 1 : 2;
  }
  const bool some_flat = std::find(state.begin(), state.end(), 1) != state.end();
  const bool some_data = std::find(state.begin(), state.end(), 2) != state.end();
  // No data wins over a flat condition: states 1, 1, 0 give TRDM_WINDOW_NO_DATA, while 2, 1, 0
  // give TRDM_WINDOW_CONDITION_FLAT. A group still at 0 has no observation in the list and counts
  // toward neither.
  return !some_data ? TRDM_WINDOW_NO_DATA : some_flat ? TRDM_WINDOW_CONDITION_FLAT : TRDM_WINDOW_DATA;
}

trdm_zero_cells trdm_find_zero_cells(const trdm_observations &ob, int nfeat) {
  trdm_zero_cells z;
  const int S = ob.nsubj(), C = ob.ncond(), F = nfeat;
  z.F = F;
  z.runs.resize((size_t)S);
  // Holds pointers into ob.obs, used only during this call.
  std::vector<std::vector<const trdm_observation *>> of((size_t)S * C);
  for (const trdm_observation &o : ob.obs) of[(size_t)o.subject * C + o.condition].push_back(&o);
  std::vector<unsigned char> zero;
  for (int s = 0; s < S; s++)
    for (int c = 0; c < C; c++) {
      const std::vector<const trdm_observation *> &list = of[(size_t)s * C + c];
      if (list.empty() || F < 1) continue;
      // The first observation sets the number of samples scanned for the condition; values are
      // stored sample by sample, F to a sample.
      const size_t T = list[0]->mat.size() / (size_t)F;
      // Every observation of the condition 0 at (t, f); the first one's zeros first, the others' anded in.
      zero.assign(T * F, 0);
      bool any = false;
      for (size_t k = 0; k < T * F; k++) any |= (zero[k] = list[0]->mat[k] == 0.0f) != 0;
      // any turns false once no common zero is left, which ends the scan early. Cells past the end
      // of a shorter observation keep the result of the earlier ones.
      for (size_t i = 1; i < list.size() && any; i++) {
        any = false;
        const float *x = list[i]->mat.data();
        for (size_t k = 0; k < T * F && k < list[i]->mat.size(); k++) any |= (zero[k] &= x[k] == 0.0f) != 0;
      }
      if (!any) continue;
      // Sized only when a zero is found, so an empty entry tells trdm_window_may_lack at once that
      // the subject has none.
      if (z.runs[(size_t)s].empty()) z.runs[(size_t)s].resize((size_t)C * F);
      for (int f = 0; f < F; f++)
        for (size_t t = 0; t < T;) {
          if (!zero[t * F + f]) {
            t++;
            continue;
          }
          // Extends to the end of the stretch: zeros at samples 3, 4 and 5 are stored as (3, 6).
          // As stretches are never split, a window of zeros always lies inside a single range.
          size_t e = t;
          while (e < T && zero[e * F + f]) e++;
          z.runs[(size_t)s][(size_t)c * F + f].emplace_back((int)t, (int)e);
          t = e;
        }
    }
  return z;
}

bool trdm_window_may_lack(const trdm_zero_cells &z, int s, int start, int width, const int *feat, int nsel) {
  if ((size_t)s >= z.runs.size() || z.runs[(size_t)s].empty()) return false;
  const auto &runs = z.runs[(size_t)s];
  const int C = (int)(runs.size() / (size_t)std::max(z.F, 1));
  // The window must fit wholly in a range: with (3, 6), start 3 and width 3 fits, but start 4 and
  // width 3 ends at 7 and does not.
  for (int k = 0; k < nsel; k++) {
    const int f = feat != nullptr ? feat[k] : k;
    for (int c = 0; c < C; c++)
      for (const auto &r : runs[(size_t)c * z.F + f])
        if (r.first <= start && start + width <= r.second) return true;
  }
  return false;
}

int trdm_window_features(const trdm_observations &ob, const std::vector<int> &list, int start, int width, int nfeat,
                         const int *feat, int nsel, std::vector<int> &kept) {
  const int C = ob.ncond();
  kept.clear();
  // Starts as the full selection, so the early returns below hand back every feature.
  for (int k = 0; k < nsel; k++) kept.push_back(feat != nullptr ? feat[k] : k);
  // The mean pattern of each condition that has observations here, rows in condition order.
  thread_local std::vector<double> sum;
  thread_local std::vector<float> vec, rows;
  thread_local std::vector<int> count;
  thread_local std::vector<unsigned char> flags;
  sum.assign((size_t)C * nsel, 0.0);
  count.assign((size_t)C, 0);
  vec.resize((size_t)nsel);
  for (int i : list) {
    const trdm_observation &o = ob.obs[(size_t)i];
    trdm_window_vector(o.mat.data(), nfeat, start, width, TRDM_REDUCE_MEAN, feat, nsel, vec.data());
    double *row = sum.data() + (size_t)o.condition * nsel;
    for (int k = 0; k < nsel; k++) row[k] += vec[(size_t)k];
    count[(size_t)o.condition]++;
  }
  rows.clear();
  // Conditions without observations get no row, so a row number r below is not a condition number.
  for (int c = 0; c < C; c++)
    if (count[(size_t)c] > 0)
      for (int k = 0; k < nsel; k++) rows.push_back(float(sum[(size_t)c * nsel + k] / count[(size_t)c]));
  const size_t R = rows.size() / (size_t)std::max(nsel, 1);
  // The rule is applied only with at least two conditions and two features to compare.
  if (R < 2 || nsel < 2) return TRDM_WINDOW_DATA;
  flags.resize(rows.size());
  if (THD_patterns_no_data(R, (size_t)nsel, rows.data(), flags.data()) == 0) return TRDM_WINDOW_DATA;
  // A condition mean of one value whose observations vary (trdm_window_data judged them) is data: its pattern
  // correlates at 0, and its flags take no feature out.
  std::vector<int> with;
  // A feature flagged in any one row is dropped for all conditions, unless that row is flat as a
  // whole, which is read from the row's first flag.
  for (int k = 0; k < nsel; k++) {
    bool all = true;
    for (size_t r = 0; r < R && all; r++) all = flags[r * nsel + k] == 0 || (flags[r * nsel] & THD_NODATA_FLAT) != 0;
    if (all) with.push_back(kept[(size_t)k]);
  }
  kept.swap(with);
  if ((int)kept.size() == nsel) return TRDM_WINDOW_DATA;
  // With 10 selected, keeping 3 gives TRDM_WINDOW_FEATURES and keeping 2 gives
  // TRDM_WINDOW_FEW_FEATURES. With 2 selected, losing either one is already too few.
  return (int)kept.size() < std::min(nsel, 3) ? TRDM_WINDOW_FEW_FEATURES : TRDM_WINDOW_FEATURES;
}

// A record with n below 2 has no entry off the diagonal, so marking it leaves no trace and
// trdm_rdm_has_data still returns true.
void trdm_mark_no_data(THD_rdm *r) {
  const int n = r->n;
  for (int a = 0; a < n; a++)
    for (int b = 0; b < n; b++) r->mat[(size_t)a * n + b] = a == b ? 0.0f : std::numeric_limits<float>::quiet_NaN();
}

// Entry 1 is row 0, column 1, the first one off the diagonal. Reading it alone is enough because
// marking fills all of them.
bool trdm_rdm_has_data(const THD_rdm *r) { return r->n < 2 || !std::isnan(r->mat[1]); }

namespace {

// What one store's states say: the cells (windows, or neighbourhood
// windows) where some subject is left out, the fewest and most left out
// there, and the subject cells without any data and without a condition.
struct gap_count {
  int cells = 0, where = 0, fewest = 0, most = 0, none = 0, condition = 0;
};

gap_count count_gaps(const std::vector<unsigned char> &gaps, int S, int cells) {
  gap_count g;
  g.cells = cells;
  // A store of another size, such as the empty one of a run without neighbourhoods, gives zero
  // counts but keeps cells for the message.
  if (gaps.size() != (size_t)S * (size_t)cells) return g;
  for (int c = 0; c < cells; c++) {
    int out = 0;
    for (int s = 0; s < S; s++) {
      const unsigned char v = gaps[(size_t)s * cells + c];
      out += !trdm_window_used(v);
      g.none += v == TRDM_WINDOW_NO_DATA || v == TRDM_WINDOW_FEW_FEATURES;
      g.condition += v == TRDM_WINDOW_CONDITION_FLAT;
    }
    if (out == 0) continue;
    // where is still 0 at the first cell with a gap, so it must be raised after this line.
    // Left-out counts 0, 3, 1 give where 2, fewest 1, most 3.
    g.fewest = g.where == 0 ? out : std::min(g.fewest, out);
    g.most = std::max(g.most, out);
    g.where++;
  }
  return g;
}

}  // namespace

void trdm_warn_without_data(const trdm_observations &ob, const std::string &prefix, int nwindows, int nneighborhoods,
                            const std::vector<unsigned char> &gaps, const std::vector<unsigned char> &nb_gaps,
                            bool crossnobis, int untested, int unreached) {
  const int S = ob.nsubj();
  const gap_count w = count_gaps(gaps, S, nwindows);
  const gap_count n = count_gaps(nb_gaps, S, nneighborhoods * nwindows);
  if (w.where == 0 && n.where == 0) return;
  // A store without gaps has fewest 0, which must not enter the minimum.
  const int fewest = w.where == 0 ? n.fewest : n.where == 0 ? w.fewest : std::min(w.fewest, n.fewest);
  const int most = std::max(w.most, n.most);
  std::string where = std::to_string(w.where) + " of " + std::to_string(nwindows) + " windows";
  if (nneighborhoods > 0)
    where.append(" and ").append(std::to_string(n.where)).append(" of ").append(std::to_string(n.cells))
        .append(" neighborhood windows");
  std::string range = std::to_string(fewest);
  if (most > fewest) range.append(" to ").append(std::to_string(most));
  std::string tests;
  if (untested > 0)
    tests.append(";\n       ").append(std::to_string(untested))
        .append(" of the tested cells keep too few subjects for their null and have no test there (NaN)");
  if (unreached > 0)
    tests.append(";\n       ").append(std::to_string(unreached))
        .append(" keep fewer than 6, whose sign flips cannot give p <= 0.05: they leave the family-wise\n"
                "       maximum (PFWE NaN)");
  // The string joined for the neighbourhood table is a temporary that lasts until this call ends,
  // so its c_str() has to stay inside the argument list.
  WARNING_message("Oskern: at %s some subjects have no data\n"
                  "       (every value of their observations there is the same, or of every observation of one\n"
                  "       condition%s: a recording that ended early and was padded, a condition without trials):\n"
                  "       %s of the %d subjects %s left out there (%d subject windows hold no data, %d lack a\n"
                  "       condition), and each such window's fits, statistics and group matrices are over the\n"
                  "       subjects with data, the others' matrices and fits not a number (%s.trdm.nsubj.1D%s\n"
                  "       the count)%s\n"
                  "       (docs/methods.md, section 'Where each subject has data')",
                  where.c_str(), crossnobis ? " in one partition" : "", range.c_str(), S, most == 1 ? "is" : "are",
                  w.none + n.none, w.condition + n.condition, prefix.c_str(),
                  nneighborhoods > 0 ? (" and " + prefix + ".trdm.neighborhood_nsubj.1D give").c_str() : " gives",
                  tests.c_str());
}

void trdm_warn_feature_gaps(const trdm_observations &ob, const trdm_neighborhoods *nb, int nwindows,
                            const std::vector<unsigned char> &gaps, const std::vector<unsigned char> &nb_gaps,
                            const std::vector<int> &kept, const std::vector<int> &nb_kept, int nfeatures) {
  int cells = 0, fewest = -1, of = 0, few = 0;
  const int K = nb != nullptr ? nb->n : 0;
  const auto scan = [&](const std::vector<unsigned char> &g, const std::vector<int> &k, bool hood) {
    for (size_t i = 0; i < g.size() && i < k.size(); i++) {
      few += g[i] == TRDM_WINDOW_FEW_FEATURES;
      if (g[i] != TRDM_WINDOW_FEATURES) continue;
      cells++;
      // Recovers the neighbourhood from the flat index: with 10 windows and K = 4, i = 57 is
      // subject 1, neighbourhood 1, window 7.
      const int width = hood ? int(nb->members[(i / (size_t)nwindows) % (size_t)K].size()) : nfeatures;
      // Compares kept shares by cross-multiplying, without division: after 30 of 60, a cell with 5
      // of 8 does not replace it, since 5 * 60 is not below 30 * 8. fewest is -1 until the first
      // cell is seen.
      if (fewest < 0 || k[i] * of < fewest * width) fewest = k[i], of = width;
    }
  };
  scan(gaps, kept, false);
  // K > 0 guarantees that nb is not null and that the modulo in scan does not divide by zero.
  if (K > 0) scan(nb_gaps, nb_kept, true);
  if (cells == 0 && few == 0) return;
  std::vector<std::string> parts;
  if (cells > 0)
    parts.push_back(std::to_string(cells) +
                    " subject windows' patterns were formed over the features that hold every condition (as few as " +
                    std::to_string(fewest) + " of " + std::to_string(of) + ")");
  if (few > 0)
    parts.push_back(std::to_string(few) + " subject windows kept fewer than 3 such features and took no part there");
  std::string said;
  // The first part follows a colon and later ones a semicolon, each on its own line of the
  // message.
  for (const std::string &p : parts) said.append(said.empty() ? ":\n       " : ";\n       ").append(p);
  WARNING_message("Oskern: some subjects' observations held values without data at some features (a\n"
                  "       condition's exact zeros where the subject's other conditions hold values: a dropout, a\n"
                  "       channel masked in one condition)%s\n"
                  "       (docs/methods.md, section 'Where each subject has data')",
                  said.c_str());
  (void)ob;
}
