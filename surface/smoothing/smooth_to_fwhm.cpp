/*
 * Smooths dataset columns with heat-kernel weights until an estimated FWHM passes a target or a
 * pass count is used up, writes the history to a text file, and separately breaks up runs of equal
 * neighbouring values. The dataset itself carries the state: each pass reads a column from it and
 * writes the result back, and the next estimate sees those values.
 * PLIV_Chung_Smooth_07_toFWHM_dset yields the pass count and history that
 * PLIV_WriteSmoothingRecord can print. PLIV_FixNN_Oversampling works on its own, choosing a kernel
 * width from the mean edge length.
 */
#include "surface/smoothing/smooth_to_fwhm.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/prefilter.h"
#include "runtime/temporary_output_file.h"
#include "surface/datasets/surface_dataset_column_writes.h"
#include "surface/datasets/surface_dataset_sorted_columns.h"
#include "surface/log/arrays_2d.h"
#include "surface/log/plain_report.h"
#include "surface/log/report.h"
#include "surface/objects/surface_metrics.h"
#include "surface/smoothing/fwhm_kernel_width.h"
#include "surface/smoothing/heat_kernel_smoothing.h"
#include "surface/smoothing/heat_kernel_weights.h"
#include "surface/smoothing/surface_fwhm.h"

namespace {

// Lower-case copy of s.
std::string lower(const char *s) {
  std::string r = s;
  // tolower is undefined for negative values other than EOF, which a signed char could produce,
  // hence the cast.
  for (char &c : r) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return r;
}

// Restricts the working mask to the nodes that have a row (row_mask null:
// every node has one).  A missing working mask becomes a copy of row_mask.
void restrict_mask(std::vector<unsigned char> &work, bool &have, const unsigned char *row_mask, int N_Node) {
  if (row_mask == nullptr) return;
  if (!have) {
    work.assign(row_mask, row_mask + N_Node);
    have = true;
    return;
  }
  // Entries are only cleared, never set, so repeated calls can shrink the mask but not widen it.
  for (int n = 0; n < N_Node; ++n)
    if (!row_mask[n]) work[n] = 0;
}

// One heat-kernel pass of values (rule A, double sums) into out.
void heat_pass(const PLIV_SurfaceObject *SO, double **wgt, const float *in, float *out, const unsigned char *mask,
               unsigned char strict) {
  const PLIV_NODE_FIRST_NEIGHB *FN = SO->FN;
  for (int n = 0; n < SO->N_Node; ++n) {
    // A node beyond the neighbour lists gets no neighbours, so only its own weight counts.
    const int m = n < FN->N_Node ? FN->N_Neighb[n] : 0;
    const double *row = wgt[n];
    if (mask != nullptr && !mask[n]) {
      out[n] = in[n];
      continue;
    }
    // Column 0 of a weight row belongs to the node itself and column j + 1 to its neighbour j,
    // which is why the loop below shifts the index.
    double acc = row[0] * static_cast<double>(in[n]);
    double ws = row[0];
    for (int j = 0; j < m; ++j) {
      const int p = FN->FirstNeighb[n][j];
      // Without strict, neighbours outside the mask still contribute to nodes inside it.
      if (mask != nullptr && strict && !mask[p]) continue;
      acc += row[j + 1] * static_cast<double>(in[p]);
      ws += row[j + 1];
    }
    // Under a mask, neighbours may have been left out, so the sum is divided by the weights
    // actually used. Weights 0.5 and 0.25 on values 4 and 8 give 4 / 0.75, about 5.33. Without a
    // mask the sum stands as it is, so a row has to sum to one to preserve a constant field.
    out[n] = static_cast<float>(mask != nullptr ? acc / ws : acc);
  }
}

}  // namespace

// A negative *N_iter selects the run towards *FWHM; zero or more runs exactly that many passes. On
// success *N_iter holds the number of passes done.
bool PLIV_Chung_Smooth_07_toFWHM_dset(PLIV_SurfaceObject *SO, double **wgt, int *N_iter, double *FWHM, PLIV_DSET *dset,
                                      const unsigned char *nmask, unsigned char strict, const char *FWHM_mixmode,
                                      float **hist) {
  static const char FuncName[] = {"PLIV_Chung_Smooth_07_toFWHM_dset"};
  if (N_iter == nullptr || FWHM == nullptr) {
    PLIV_SL_Err("NULL SO or wgt or dset\n");
    return false;
  }
  if (*N_iter > 0 && *FWHM > 0) {
    PLR_Err("Too much information. One or the other please");
    return false;
  }
  if (SO == nullptr || wgt == nullptr || dset == nullptr) {
    PLIV_SL_Err("NULL SO or wgt or dset\n");
    return false;
  }
  if (SO->FN == nullptr) {
    PLIV_SL_Err("NULL SO->FN\n");
    return false;
  }
  int N_cols = 0;
  // The returned column list is copied into a vector and freed at once, so later exits need not
  // release it.
  int *cols = PLIV_FindNumericDataDsetCols(dset, &N_cols);
  if (cols == nullptr || N_cols <= 0) {
    std::free(cols);
    PLIV_SL_Err("No appropriate data columns in dset");
    return false;
  }
  const std::vector<int> icols(cols, cols + N_cols);
  std::free(cols);
  const int N = SO->N_Node;
  std::vector<unsigned char> work;
  bool have_mask = nmask != nullptr;
  if (have_mask) work.assign(nmask, nmask + N);
  {
    // Nodes without a row never take part.
    unsigned char *rows = nullptr;
    // The values of this first read are discarded; it serves to learn which nodes have a row and
    // to find out early that the column can be read.
    float *probe = PLIV_DsetCol2FloatFullSortedColumn(dset, icols[0], &rows, 0.0f, N, nullptr, 1);
    if (probe == nullptr) {
      PLR_Err("Failed to read column %d", icols[0]);
      return false;
    }
    std::free(probe);
    restrict_mask(work, have_mask, rows, N);
    std::free(rows);
  }
  // Checked after the rows have narrowed the mask, so a caller's mask that covers only nodes
  // without data is refused too.
  if (have_mask) {
    bool any = false;
    for (unsigned char b : work) any = any || b != 0;
    if (!any) {
      PLR_Err("Empty mask, nothing to do");
      return false;
    }
  }
  const unsigned char *mask = have_mask ? work.data() : nullptr;
  // The zeroed entries matter in pass-count mode, where nothing is written to the history and the
  // caller receives 500 zeros.
  float *history = static_cast<float *>(std::calloc(500, sizeof(float)));
  float *fout = static_cast<float *>(std::calloc(static_cast<size_t>(N) + 1, sizeof(float)));
  if (history == nullptr || fout == nullptr) {
    std::free(history);
    std::free(fout);
    PLIV_SL_Crit("Failed to allocate for fbuf and fout_final\n");
    return false;
  }
  size_t hist_size = 500;
  // Releases the buffers only. Passes already written to dset stay there, so a failure can leave
  // the dataset partly smoothed.
  auto fail = [&]() {
    std::free(history);
    std::free(fout);
    return false;
  };
  if (!strict) PLR_Warn("Strict mask is always applied for FWHM estimation.");
  const bool fwhm_mode = *N_iter < 0;
  int i = 0;
  // The estimate comes before the smoothing, so history[i] describes the data after i passes and
  // history[0] the input.
  for (;; ++i) {
    if (!fwhm_mode && i >= *N_iter) break;
    if (fwhm_mode) {
      // The history grows in blocks of 500 before entry i is written. The old pointer is replaced
      // only once realloc has succeeded, so fail can still free it, and the new block is zeroed
      // because realloc leaves it undefined.
      if (static_cast<size_t>(i) >= hist_size) {
        float *grown = static_cast<float *>(std::realloc(history, sizeof(float) * (hist_size + 500)));
        if (grown == nullptr) {
          PLR_Crit("Failed to allocate for fbuf and fout_final\n");
          return fail();
        }
        history = grown;
        std::memset(history + hist_size, 0, sizeof(float) * 500);
        hist_size += 500;
      }
      // A copy: the estimator clears its mask at nodes without rows and would change the caller's mask, which
      // stays unchanged; the estimate is the same either way.
      std::vector<unsigned char> emask(work);
      float *est = PLIV_estimate_dset_FWHM_1dif(SO, dset, icols.data(), N_cols, have_mask ? emask.data() : nullptr, 1);
      if (est == nullptr) {
        PLR_Err("Rien ne va plus");
        return fail();
      }
      // The mode is matched as a substring regardless of case, so "Geometric" is accepted; if both
      // words occur, geom wins.
      const bool geom = FWHM_mixmode != nullptr && lower(FWHM_mixmode).find("geom") != std::string::npos;
      const bool arit = FWHM_mixmode != nullptr && lower(FWHM_mixmode).find("arit") != std::string::npos;
      if (!geom && !arit) {
        std::free(est);
        PLR_Err("Bad or NULL FWHM_mixmode");
        PLR_Err("Failed to get mean fwhm");
        return fail();
      }
      float sum = 0.0f;
      int used = 0;
      for (int c = 0; c < N_cols; ++c) {
        // Negative estimates and those that are not numbers are left out of both the sum and the
        // count.
        if (!(est[c] >= 0.0f)) continue;
        sum += geom ? static_cast<float>(std::log(static_cast<double>(est[c]))) : est[c];
        ++used;
      }
      std::free(est);
      if (used == 0) {
        history[i] = 0.0f;
        PLR_Err("Failed to get mean fwhm");
        return fail();
      }
      // Estimates of 4 and 9 give 6 as the geometric mean and 6.5 as the arithmetic one.
      history[i] =
          geom ? static_cast<float>(std::exp(static_cast<double>(sum) / used)) : sum / static_cast<float>(used);
      // Data already wider than the target leaves here at i = 0 with no pass done; a value equal
      // to the target still gets another pass.
      if (history[i] > *FWHM) break;
      // Bounds the loop when the estimate never passes the target. This still counts as success,
      // so callers see the shortfall only in the warning and the history.
      if (i >= PLIV_TO_FWHM_MAX_PASSES) {
        PLR_Warn(
            "More than %d iterations failed to reach target of %f.\nStopping at fwhm of %f.\nConsider "
            "increasing kernel bandwidth\n",
            i - 1, *FWHM, history[i]);
        break;
      }
    }
    if (i % 10 == 0)
      std::fprintf(stderr, "Iteration %d, fwhm = %f; target %f\n", i, fwhm_mode ? history[i] : 0.0f, *FWHM);
    for (int c = 0; c < N_cols; ++c) {
      // Columns are read again in each pass because the dataset holds the previous pass's result.
      float *v = PLIV_DsetCol2FloatFullSortedColumn(dset, icols[c], nullptr, 0.0f, N, nullptr, 0);
      if (v == nullptr) {
        PLR_Err("Failed to read column %d", icols[c]);
        return fail();
      }
      heat_pass(SO, wgt, v, fout, mask, strict);
      std::free(v);
      // fout is shared by the columns, so it has to be written back before the next column is
      // smoothed.
      if (!PLIV_Float2DsetCol(dset, icols[c], fout, 1, mask, N)) {
        PLR_Err("Failed to update dset's values");
        return fail();
      }
    }
  }
  *N_iter = i;
  std::free(fout);
  // Ownership of the history passes to the caller, who must free it; on failure *hist is left as
  // it was.
  if (hist != nullptr)
    *hist = history;
  else
    std::free(history);
  return true;
}

// hist has to hold Niter + 1 entries, since both the starting value and the value after the last
// pass are written.
bool PLIV_WriteSmoothingRecord(PLIV_SurfaceObject *SO, const float *hist, int Niter, const double *sigma,
                               int constant_sigma, const char *prefix) {
  static const char FuncName[] = {"PLIV_WriteSmoothingRecord"};
  // sigma may be null only for a negative Niter, when the row loop does not run; hist[0] is read
  // for the header in any case.
  if (SO == nullptr || hist == nullptr || SO->EL == nullptr || (Niter >= 0 && sigma == nullptr)) {
    PLR_Err("NULL input");
    return false;
  }
  // A null prefix gives "anonyme.1D.smrec".
  const std::string name = std::string(prefix != nullptr ? prefix : "anonyme") + ".1D.smrec";
  if (name.size() > 449) {
    PLR_Err("File name %s is too long", name.c_str());
    return false;
  }
  // A name taken in any form (a dangling link too) is replaced only under
  // the overwrite switch; the record is written beside it and moved into
  // place once whole.
  if (PLIV_TemporaryOutput::taken(name) && !THD_overwrite_allowed()) {
    PLR_Err("Output file %s exists; not replaced without -overwrite.", name.c_str());
    return false;
  }
  PLR_Note("Writing FWHM progression history to %s ...\n", name.c_str());
  PLIV_TemporaryOutput out;
  if (!out.open(name)) {
    PLR_Err("Failed to open %s for writing", name.c_str());
    return false;
  }
  FILE *f = out.fp();
  std::fprintf(f,
               "#History of FWHM versus iteration number.\n#Surface %s had average segment length of %f \n#Initial "
               "FWHM of %f\n#Col.0 : iteration number\n#Col.1 : estimated fwhm\n#Col.2 : kernel bandwidth "
               "(sigma)\n",
               SO->Label != nullptr ? SO->Label : "NULL", SO->EL->AvgLe, hist[0]);
  // Niter = 2 writes rows 0, 1 and 2. With constant_sigma the single sigma[0] is repeated;
  // otherwise sigma needs one entry per row.
  for (int i = 0; i <= Niter; ++i) std::fprintf(f, "%d   %f   %f\n", i, hist[i], constant_sigma ? sigma[0] : sigma[i]);
  if (!out.commit(THD_overwrite_allowed() != 0)) {
    PLR_Err("Failed to write %s", name.c_str());
    return false;
  }
  return true;
}

// Repeats rounds of finding equal neighbours and smoothing them together with their surroundings,
// until ties are at most one percent of the nodes in the mask.
bool PLIV_FixNN_Oversampling(PLIV_SurfaceObject *SO, PLIV_DSET *dset, const unsigned char *mask, int icol,
                             unsigned char skip_zeros) {
  static const char FuncName[] = {"PLIV_FixNN_Oversampling"};
  if (SO == nullptr || dset == nullptr) {
    PLR_Err("NULL input");
    return false;
  }
  if (SO->EL == nullptr || SO->FN == nullptr) {
    // Both pointers are tested again after the call, because a successful return alone does not
    // show that they are set.
    if (!PLIV_Mensoral(SO, "EdgeList", nullptr) || SO->EL == nullptr || SO->FN == nullptr) {
      PLR_Err("This elevator has not been inspected in 3 months!\nThis makes me SICK!\n");
      return false;
    }
  }
  const int N = SO->N_Node;
  std::vector<unsigned char> work;
  bool have_mask = mask != nullptr;
  if (have_mask) work.assign(mask, mask + N);
  // The heat-kernel width for a FWHM of two edge lengths, the smallest
  // target the kernel-width fit accepts.
  const float AvgLe = SO->EL->AvgLe;
  const double ratio = PLIV_SigForFWHM(AvgLe, 2.0 * AvgLe, nullptr, nullptr);
  if (!(ratio > 0.0)) {
    PLR_Err("Failed to select sigma\n");
    return false;
  }
  // The fit returns the width as a multiple of the mean edge length, so it is scaled back here.
  const double sigma = ratio * AvgLe;
  // Neither array is cleared between rounds: a node once marked keeps being smoothed, and the
  // region can grow by a ring per round.
  std::vector<unsigned char> tie(static_cast<size_t>(N), 0), ring(static_cast<size_t>(N), 0);
  double **wgt = nullptr;
  const PLIV_NODE_FIRST_NEIGHB *FN = SO->FN;
  bool ok = true;
  for (int round = 0;; ++round) {
    unsigned char *rows = nullptr;
    float *v = PLIV_DsetCol2FloatFullSortedColumn(dset, icol, &rows, 0.0f, N, nullptr, 1);
    if (v == nullptr) {
      PLR_Err("Failed to read column %d", icol);
      ok = false;
      break;
    }
    restrict_mask(work, have_mask, rows, N);
    std::free(rows);
    int N_in = N;
    if (have_mask) {
      N_in = 0;
      for (unsigned char b : work) N_in += b != 0;
    }
    auto in_mask = [&](int n) { return !have_mask || work[n] != 0; };
    int N_ties = 0;
    for (int k = 0; k < N && k < FN->N_Node; ++k) {
      // With skip_zeros, a node at exactly 0 does not start a tie, so areas filled with zeros are
      // left alone.
      if (!in_mask(k) || (skip_zeros && v[k] == 0.0f)) continue;
      for (int j = 0; j < FN->N_Neighb[k]; ++j) {
        const int p = FN->FirstNeighb[k][j];
        // The comparison is exact. When both nodes are in the mask and list each other, the pair
        // is found from both sides and adds 2 to N_ties.
        if (v[p] == v[k]) {
          tie[k] = tie[p] = 1;
          ++N_ties;
        }
      }
    }
    for (int k = 0; k < N && k < FN->N_Node; ++k) {
      if (!tie[k]) continue;
      for (int j = 0; j < FN->N_Neighb[k]; ++j) {
        const int p = FN->FirstNeighb[k][j];
        // New nodes go into ring rather than tie. Marking them in tie during this scan would let
        // later nodes spread the region further than one ring.
        if (in_mask(p) && !tie[p] && !(skip_zeros && v[p] == 0.0f)) ring[p] = 1;
      }
    }
    for (int k = 0; k < N; ++k)
      if (ring[k]) tie[k] = 1;
    std::free(v);
    if (N_ties > 0) {
      // The weights depend only on the surface and sigma, so they are computed in the first round
      // that finds ties and reused afterwards.
      if (wgt == nullptr && (wgt = PLIV_Chung_Smooth_Weights_07(SO, sigma)) == nullptr) {
        PLIV_SL_Err("Failed to compute weights.\n");
        ok = false;
        break;
      }
      // Set afresh in each round because the values are passed by pointer. A positive count with a
      // negative FWHM asks for one pass.
      int one = 1;
      double no_fwhm = -1.0;
      if (!PLIV_Chung_Smooth_07_dset(SO, wgt, &one, &no_fwhm, dset, nullptr, tie.data(), 1)) {
        PLR_Err("Failed in  PLIV_Chung_Smooth_07_dset");
        ok = false;
        break;
      }
    }
    // N_ties was counted before this round's smoothing, so the last few ties still get their pass.
    // With 10000 nodes in the mask, 100 ties end the loop and 101 start another round.
    if (!(N_ties > 0.01 * N_in)) break;
    // Smoothing may keep leaving ties, so the number of rounds is capped and reaching the cap is
    // reported as a failure.
    if (round + 1 >= PLIV_TO_FWHM_MAX_PASSES) {
      PLR_Err("Stopping after %d rounds with %d ties left (more than 1%% of %d nodes).", round + 1, N_ties, N_in);
      ok = false;
      break;
    }
  }
  // The loop is left only by break, so the weights are released here after success and failure
  // alike.
  PLIV_free2D(wgt, N);
  return ok;
}
