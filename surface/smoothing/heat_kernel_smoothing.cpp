/*
 * Smooths values on the nodes of a mesh by repeated averaging over first neighbours, for plain
 * arrays and for dataset columns. Rule A takes a heat-weighted mean; rule B steps along weighted
 * neighbour differences and clamps the result. Neighbour lists are checked, then copied with the
 * weights into flat blocks, and the passes swap between two buffers so that a pass never reads
 * values it has just written. The array form needs an even pass count to end in its output, while
 * the dataset form picks the buffer by parity. In a dataset the first column fixes the mask for
 * the later ones, and only that column goes to the viewer.
 */
#include "surface/smoothing/heat_kernel_smoothing.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "surface/datasets/surface_dataset_column_tests.h"
#include "surface/datasets/surface_dataset_column_writes.h"
#include "surface/datasets/surface_dataset_sorted_columns.h"
#include "surface/datasets/surface_dataset_types.h"
#include "surface/log/report.h"
#include "surface/log/time_strings.h"
#include "surface/mesh/first_neighbours.h"
#include "surface/smoothing/smoothing_link.h"
#include "surface/smoothing/surface_fwhm.h"

namespace {

// A has-row mask that keeps every node is no mask at all.
bool keeps_every_node(const unsigned char *mask, int N_Node) {
  for (int i = 0; i < N_Node; ++i)
    if (!mask[i]) return false;
  return true;
}

const char *source_name() {
  const char *b = __FILE__;
  for (const char *p = __FILE__; *p; ++p)
    if (*p == '/') b = p + 1;
  return b;
}

// Head and text on standard error, not entered in the message log.
__attribute__((format(printf, 4, 5))) void say(int kind, const char *routine, int line, const char *fmt, ...) {
  // Any kind other than a notice or a warning is printed as an error, and only notices carry the
  // time.
  switch (kind) {
    case MLK_Notice:
      std::fprintf(stderr, "++     Notice %s (%s:%d @%s):\n", routine, source_name(), line, PLIV_time());
      break;
    case MLK_Warning: std::fprintf(stderr, "oo     Warning %s (%s:%d):\n", routine, source_name(), line); break;
    default: std::fprintf(stderr, "--     Error %s (%s:%d):\n", routine, source_name(), line); break;
  }
  va_list ap;
  va_start(ap, fmt);
  std::vfprintf(stderr, fmt, ap);
  va_end(ap);
}

// First neighbours in one flat block: node n's neighbours are
// nb[off[n] .. off[n+1]-1], in ring order.
struct Rings {
  // off has one entry more than there are nodes. Rings of 2 and 3 neighbours give off = 0, 2, 5,
  // so node 1 owns nb[2] to nb[4].
  std::vector<int> off, nb;
};

// Running sums of the ring sizes give the offsets, then the rings are copied behind each other.
// Nothing is checked here, so neighbours_ready must have passed first.
Rings flat_rings(const PLIV_NODE_FIRST_NEIGHB *FN, int N_Node) {
  Rings r;
  r.off.resize(static_cast<size_t>(N_Node) + 1);
  r.off[0] = 0;
  for (int n = 0; n < N_Node; ++n) r.off[n + 1] = r.off[n] + FN->N_Neighb[n];
  r.nb.resize(static_cast<size_t>(r.off[N_Node]));
  for (int n = 0; n < N_Node; ++n)
    for (int j = 0; j < FN->N_Neighb[n]; ++j) r.nb[r.off[n] + j] = FN->FirstNeighb[n][j];
  return r;
}

// A heat-kernel table copied into one block: row n starts at off[n] + n
// and holds the node's own weight and then one per neighbour.
template <typename W>
std::vector<W> flat_heat_weights(W *const *wgt, const Rings &r, int N_Node) {
  // Each node adds its own weight to its ring, hence the extra N_Node entries. With off = 0, 2, 5
  // the row of node 1 starts at 2 + 1 = 3, just after the three weights of node 0.
  std::vector<W> w(r.nb.size() + static_cast<size_t>(N_Node));
  for (int n = 0; n < N_Node; ++n) {
    const int m = r.off[n + 1] - r.off[n];
    // Copies m + 1 weights, so wgt[n] must hold the own weight followed by the whole ring in the
    // order of FirstNeighb.
    std::memcpy(w.data() + r.off[n] + n, wgt[n], sizeof(W) * static_cast<size_t>(m + 1));
  }
  return w;
}

// One pass of rule A.
template <typename T>
void pass_a(const Rings &r, const T *w, const T *in, T *out, int N_Node, const unsigned char *mask,
            unsigned char strict) {
  // in and out must be different buffers, since later nodes still need the old values of earlier
  // ones.
  for (int n = 0; n < N_Node; ++n) {
    const T *row = w + r.off[n] + n;
    const int *nb = r.nb.data() + r.off[n];
    const int m = r.off[n + 1] - r.off[n];
    // Without a mask the weights are used as given and not normalised, so a row that does not sum
    // to 1 scales the data at every pass.
    if (mask == nullptr) {
      T acc = row[0] * in[n];
      for (int j = 0; j < m; ++j) acc += row[j + 1] * in[nb[j]];
      out[n] = acc;
    } else if (!mask[n]) {
      out[n] = in[n];
    } else {
      T acc = row[0] * in[n];
      T ws = row[0];
      for (int j = 0; j < m; ++j) {
        // Only strict leaves masked-out neighbours out of the mean; otherwise their unchanged
        // values keep feeding the nodes next to them.
        if (strict && !mask[nb[j]]) continue;
        acc += row[j + 1] * in[nb[j]];
        ws += row[j + 1];
      }
      // Dividing by the weights really used makes up for skipped neighbours. Weights 0.5, 0.3 and
      // 0.2 with the last one skipped, on values 10 and 20, give (5 + 6) / 0.8 = 13.75.
      out[n] = acc / ws;
    }
  }
}

// One pass of rule B (cotangent weights at w[off[n] + j]).
void pass_b(const Rings &r, const float *w, float s, const float *in, float *out, int N_Node, const unsigned char *mask,
            unsigned char strict) {
  for (int n = 0; n < N_Node; ++n) {
    if (mask != nullptr && !mask[n]) {
      out[n] = in[n];
      continue;
    }
    const int *nb = r.nb.data() + r.off[n];
    // These rows hold no own weight, so they start at off[n] and not at off[n] + n as in rule A.
    const float *c = w + r.off[n];
    const int m = r.off[n + 1] - r.off[n];
    float sum = 0.0f, lo = 0.0f, hi = 0.0f;
    int used = 0;
    for (int j = 0; j < m; ++j) {
      if (mask != nullptr && strict && !mask[nb[j]]) continue;
      const float vj = in[nb[j]];
      sum += c[j] * (vj - in[n]);
      // The bounds come from the neighbours alone, not from the node. A node at 10 between
      // neighbours at 2 and 4 ends at 4 at most, however small the step; used == 0 seeds both
      // bounds from the first neighbour.
      if (used == 0 || vj < lo) lo = vj;
      if (used == 0 || vj > hi) hi = vj;
      ++used;
    }
    // With no usable neighbour lo and hi are still 0, and the clamp below would set the node to 0.
    if (used == 0) {
      out[n] = in[n];
      continue;
    }
    float v = in[n] + s * sum;
    if (v < lo) v = lo;
    if (v > hi) v = hi;
    out[n] = v;
  }
}

// Step factor of rule B.
float rule_b_step(float FWHM, int N_iter) {
  // The step shrinks as the pass count grows, so that the steps of a run add up to the same total.
  // FWHM 4 over 10 passes gives 16 / (160 * 0.693), about 0.144. N_iter must not be 0.
  const float f2 = FWHM * FWHM;
  const int d = 16 * N_iter;
  return static_cast<float>(static_cast<double>(f2) / (static_cast<double>(d) * 0.6931471805599453));
}

// Gate for both the array and the dataset forms: flat_rings and the passes index by these lists
// without any check of their own.
bool neighbours_ready(const PLIV_SurfaceObject *SO, const char *FuncName) {
  if (SO->FN == nullptr) {
    PLIV_SL_Err("NULL SO->FN");
    return false;
  }
  // The lists may cover more nodes than the surface has, but not fewer.
  if (SO->N_Node < 1 || SO->FN->N_Node < SO->N_Node || SO->FN->N_Neighb == nullptr || SO->FN->FirstNeighb == nullptr) {
    PLIV_SL_Err("Neighbour lists do not cover the %d nodes of the surface", SO->N_Node);
    return false;
  }
  return PLIV_FirstNeighb_rings_in_range(FuncName, SO->FN, SO->N_Node);
}

// Used to warn about the results only; values that are not finite are still handed back or stored.
int count_nonfinite(const float *v, int n) {
  int k = 0;
  for (int i = 0; i < n; ++i)
    if (!std::isfinite(v[i])) ++k;
  return k;
}

// Array forms: shared checks and ping-pong over each column.
enum class ArrayRule { A, B };

// Checks the arguments, then smooths the vpn columns one after another. The result is the caller's
// buffer when one was given, otherwise a malloc block that the caller must free; null means that
// nothing was smoothed.
float *smooth_array(const char *FuncName, ArrayRule rule, PLIV_SurfaceObject *SO, float **wgt, int N_iter, float FWHM,
                    const float *fin_orig, int vpn, int d_order, float *fout_final_user, PLIV_COMM_STRUCT *cs,
                    const unsigned char *nmask, unsigned char strict) {
  // Pass 0 writes fbuf and pass 1 the output column, so only an even count leaves the last values
  // in the output.
  if (N_iter % 2) {
    PLIV_SL_Err("N_iter must be an even number");
    return nullptr;
  }
  // Zero and negative even counts end here with null and no message.
  if (N_iter < 1) return nullptr;
  if (SO == nullptr || wgt == nullptr || fin_orig == nullptr) {
    PLIV_SL_Err("NULL SO or wgt or fin_orig");
    return nullptr;
  }
  if (!neighbours_ready(SO, FuncName)) return nullptr;
  if (vpn < 1) {
    PLIV_SL_Err("vpn < 1");
    return nullptr;
  }
  if (fout_final_user != nullptr && fout_final_user == fin_orig) {
    PLIV_SL_Err("fout_final_user == fin_orig");
    return nullptr;
  }
  // Only order 2 is accepted, where the N values of a column lie together and column c starts at c
  // * N.
  if (d_order == 1) {
    PLIV_SL_Err("Row Major not implemented");
    return nullptr;
  }
  if (d_order != 2) {
    PLIV_SL_Err("Bad Major, very bad.");
    return nullptr;
  }
  const int N = SO->N_Node;
  const size_t total = static_cast<size_t>(N) * static_cast<size_t>(vpn);
  float *fout = fout_final_user;
  if (fout == nullptr) {
    fout = static_cast<float *>(std::malloc(sizeof(float) * total));
    if (fout == nullptr) {
      PLIV_SL_Crit("Failed to allocate for fout_final");
      return nullptr;
    }
  }
  std::vector<float> fbuf;
  try {
    fbuf.resize(static_cast<size_t>(N));
  } catch (...) {
    // The output is freed only when it was allocated here; a buffer passed in stays the caller's.
    if (fout != fout_final_user) std::free(fout);
    PLIV_SL_Crit("Failed to allocate for fbuf");
    return nullptr;
  }
  const Rings r = flat_rings(SO->FN, N);
  std::vector<float> w;
  // The two rules need different row layouts: heat rows begin with the node's own weight, rule B
  // rows hold the ring only.
  if (rule == ArrayRule::A) {
    w = flat_heat_weights(wgt, r, N);
  } else {
    w.resize(r.nb.size());
    for (int n = 0; n < N; ++n)
      for (int j = r.off[n]; j < r.off[n + 1]; ++j) w[j] = wgt[n][j - r.off[n]];
  }
  const float s = rule == ArrayRule::B ? rule_b_step(FWHM, N_iter) : 0.0f;
  PLIV_smooth_send(SO, cs, fin_orig, PLIV_NODE_RGBAb, false, FuncName);
  for (int c = 0; c < vpn; ++c) {
    const float *in = fin_orig + static_cast<size_t>(c) * N;
    float *final_col = fout + static_cast<size_t>(c) * N;
    for (int i = 0; i < N_iter; ++i) {
      // Four passes run input to fbuf, fbuf to final_col, final_col to fbuf and fbuf to final_col.
      // The input is read in pass 0 only and is never written.
      const float *src = i == 0 ? in : (i % 2 ? fbuf.data() : final_col);
      float *dst = i % 2 ? final_col : fbuf.data();
      if (rule == ArrayRule::A)
        pass_a(r, w.data(), src, dst, N, nmask, strict);
      else
        pass_b(r, w.data(), s, src, dst, N, nmask, strict);
      // The first column's newest values go out, never a buffer that no
      // pass has written yet.
      if (c == 0) PLIV_smooth_send(SO, cs, dst, PLIV_NODE_RGBAb, false, FuncName);
    }
  }
  const int bad = count_nonfinite(fout, static_cast<int>(total));
  if (bad) say(MLK_Warning, FuncName, __LINE__, "%d NaN or infinite values in the smoothed data.\n", bad);
  return fout;
}

// How a dataset form treats the caller's mask.
enum class MaskMode { copy, in_place };

// What a dataset form smooths with.
struct DsetRule {
  // With double_precision set, wd is read and the rule is A; otherwise wf is read in the layout
  // that rule calls for. Both pointers borrow from vectors of the calling function, which must
  // outlive the run.
  ArrayRule rule = ArrayRule::A;
  bool double_precision = false;  // rule A in double (07)
  const double *wd = nullptr;     // flat double heat weights
  const float *wf = nullptr;      // flat float weights (heat or cotangent)
  float step = 0.0f;              // rule B step factor
};

// The dataset forms: every numeric column in turn, count mode (n_iter >= 0)
// or, for the double form, FWHM mode (n_iter < 0, target fwhm).  Returns the
// passes of the last column through last_passes.
bool smooth_dset(const char *FuncName, PLIV_SurfaceObject *SO, const Rings &r, const DsetRule &rule, int n_iter,
                 double fwhm, PLIV_DSET *dset, PLIV_COMM_STRUCT *cs, bool force_last, unsigned char *caller_mask,
                 MaskMode mode, unsigned char strict, int *last_passes) {
  int n_cols = 0;
  int *cols = PLIV_FindNumericDataDsetCols(dset, &n_cols);
  if (cols == nullptr || n_cols < 1) {
    std::free(cols);
    PLIV_SL_Err("No appropriate data columns in dset");
    return false;
  }
  // Copied into a vector so that the many early returns below have no column list to free.
  std::vector<int> col_list(cols, cols + n_cols);
  std::free(cols);
  const int N = SO->N_Node;
  // Only the double branch acts on this mode. In the float branch a negative count would run no
  // pass, which is why smooth_dset_single raises it to 0 beforehand.
  const bool fwhm_mode = n_iter < 0;
  if (fwhm_mode && n_cols > 1)
    say(MLK_Notice, FuncName, __LINE__,
        "Each column will be blurred until it reaches the desired FWHM.\nTherefore it is possible (make that "
        "likely) that different columns\nare blurred by a differing number of iterations.\n");
  std::vector<unsigned char> work_mask;
  bool have_mask = false;
  // In copy mode the mask is narrowed in work_mask and the caller's array stays as it was;
  // in_place mode writes to the caller's array.
  if (caller_mask != nullptr && mode == MaskMode::copy) {
    work_mask.assign(caller_mask, caller_mask + N);
    have_mask = true;
  }
  std::vector<double> dcol, dbuf, dfinal;
  std::vector<float> fcol, fbuf, ffinal, out(static_cast<size_t>(N));
  try {
    if (rule.double_precision) {
      dcol.resize(N);
      dbuf.resize(N);
      dfinal.resize(N);
    } else {
      fbuf.resize(N);
      ffinal.resize(N);
    }
  } catch (...) {
    PLIV_SL_Crit("Failed to allocate for fbuf and fout_final");
    return false;
  }
  if (PLIV_smooth_talks(cs) && n_cols > 1)
    say(MLK_Warning, FuncName, __LINE__, "Only 1st data column will be sent to PLIV in talk_mode.\n");
  std::vector<float> history;
  bool all_ok = true;
  int passes = 0;
  for (size_t ic = 0; ic < col_list.size(); ++ic) {
    const int col = col_list[ic];
    // Asked for with the first column only; the mask built from it then serves all the others.
    unsigned char *rows_mask = nullptr;
    float *vals = nullptr;
    if (mode == MaskMode::in_place) {
      vals = PLIV_DsetCol2Float(dset, col, 1);
      if (vals == nullptr) {
        PLIV_SL_Crit("Failed to get copy of column. Woe to thee!");
        return false;
      }
      // Takes vals by address, so it is the pointer left by this call that is used and freed
      // afterwards.
      if (!PLIV_MakeSparseColumnFullSorted(&vals, dset->dnel->vec_filled, 0.0f, ic == 0 ? &rows_mask : nullptr,
                                           dset, N)) {
        std::free(vals);
        say(MLK_Error, FuncName, __LINE__, "Failed to get full column vector\n");
        return false;
      }
    } else {
      vals = PLIV_DsetCol2FloatFullSortedColumn(dset, col, ic == 0 ? &rows_mask : nullptr, 0.0f, N, nullptr, ic == 0);
    }
    if (vals == nullptr) {
      std::free(rows_mask);
      return false;
    }
    // Dropping a full mask also changes the arithmetic: rule A then takes its unmasked branch,
    // which does not divide by the sum of the weights.
    if (rows_mask != nullptr && keeps_every_node(rows_mask, N)) {  // every node has a row: no mask
      std::free(rows_mask);
      rows_mask = nullptr;
    }
    // A node takes part only if the caller's mask keeps it and the dataset has a row for it. This
    // is settled once, before any column is smoothed.
    if (ic == 0) {
      if (rows_mask != nullptr) {
        // The caller sees its own mask lose the nodes without a row.
        if (mode == MaskMode::in_place && caller_mask != nullptr) {
          for (int i = 0; i < N; ++i)
            if (!rows_mask[i]) caller_mask[i] = 0;
        } else if (have_mask) {
          for (int i = 0; i < N; ++i)
            if (!rows_mask[i]) work_mask[i] = 0;
        } else {
          // With no mask from the caller, the nodes that have a row become the mask, in either
          // mode.
          work_mask.assign(rows_mask, rows_mask + N);
          have_mask = true;
        }
      }
      std::free(rows_mask);
      const unsigned char *m = (mode == MaskMode::in_place && caller_mask) ? caller_mask
                               : have_mask                                 ? work_mask.data()
                                                                           : nullptr;
      // An empty mask ends the run before anything is written. The in_place forms report success,
      // the copy forms failure, and last_passes is left unset.
      if (m != nullptr) {
        bool any = false;
        for (int i = 0; i < N && !any; ++i) any = m[i] != 0;
        if (!any) {
          std::free(vals);
          say(MLK_Warning, FuncName, __LINE__, "Empty mask, nothing to do\n");
          // A copied mask that leaves no node is refused: in FWHM mode no
          // estimate could ever reach the target.
          return mode == MaskMode::in_place;
        }
      }
    }
    // In place, the caller's array is itself the mask in use, so it must stay valid and unchanged
    // until the last column is done.
    const unsigned char *mask = (mode == MaskMode::in_place && caller_mask) ? caller_mask
                                : have_mask                                 ? work_mask.data()
                                                                            : nullptr;
    passes = 0;
    bool reached = true;
    // The first column goes to the viewer: as read, then after every pass
    // (the last pass of a counted run always reaches it).
    PLIV_COMM_STRUCT *talk = ic == 0 ? cs : nullptr;
    PLIV_smooth_send(SO, talk, vals, PLIV_NODE_RGBAb, false, FuncName);
    if (rule.double_precision) {
      for (int i = 0; i < N; ++i) dcol[i] = vals[i];
      if (fwhm_mode) {
        // Slot 0 holds the estimate for the data as read and slot i + 1 the one after pass i.
        history.assign(500, 0.0f);
        history[0] = PLIV_estimate_FWHM_1dif(SO, vals, mask, 1);
        // A column already above the target keeps passes at 0 and is written back with the values
        // it came with. An estimate equal to the target still gets smoothed.
        if (static_cast<double>(history[0]) > fwhm) {
          say(MLK_Notice, FuncName, __LINE__,
              "Data column %d had a FWHM of %f,which is greater than the requested FHWM of %f\nNo filtering done "
              "there.\n",
              col, history[0], static_cast<double>(static_cast<float>(fwhm)));
        } else {
          reached = false;
          // The cap ends the loop for a column whose estimate never gets above the target.
          for (int i = 0; i < PLIV_SMOOTH_MAX_FWHM_PASSES; ++i) {
            const double *src = i == 0 ? dcol.data() : (i % 2 ? dbuf.data() : dfinal.data());
            double *dst = i % 2 ? dfinal.data() : dbuf.data();
            pass_a(r, rule.wd, src, dst, N, mask, strict);
            passes = i + 1;
            // The passes stay in double; this float copy is made for the viewer and the estimate
            // and is not fed back into the next pass.
            for (int k = 0; k < N; ++k) out[k] = static_cast<float>(dst[k]);
            PLIV_smooth_send(SO, talk, out.data(), PLIV_NODE_RGBAb, false, FuncName);
            // Makes room before slot i + 1 is written: with 500 slots, pass index 499 needs slot
            // 500 and grows the history to 1000.
            if (static_cast<size_t>(i) + 1 >= history.size()) history.resize(history.size() + 500, 0.0f);
            history[i + 1] = PLIV_estimate_FWHM_1dif(SO, out.data(), mask, 1);
            std::fprintf(stderr, "   iteration %d, fwhmg = %f\n", i + 1, history[i + 1]);
            if (static_cast<double>(history[i + 1]) > fwhm) {
              reached = true;
              break;
            }
          }
          // The column is still stored as the last pass left it, but the function will return
          // false.
          if (!reached)
            say(MLK_Warning, FuncName, __LINE__,
                "Data column %d did not exceed the requested FWHM of %f within %d iterations (last estimate %f).\n",
                col, fwhm, PLIV_SMOOTH_MAX_FWHM_PASSES, history[passes]);
        }
      } else {
        // An odd count is fine here because the result is fetched by parity afterwards.
        for (int i = 0; i < n_iter; ++i) {
          const double *src = i == 0 ? dcol.data() : (i % 2 ? dbuf.data() : dfinal.data());
          double *dst = i % 2 ? dfinal.data() : dbuf.data();
          pass_a(r, rule.wd, src, dst, N, mask, strict);
          if (PLIV_smooth_talks(talk)) {
            for (int k = 0; k < N; ++k) out[k] = static_cast<float>(dst[k]);
            PLIV_smooth_send(SO, talk, out.data(), PLIV_NODE_RGBAb, force_last && i == n_iter - 1, FuncName);
          }
        }
        passes = n_iter;
      }
      // After no pass at all neither buffer holds this column, so the values read are taken over
      // as they are.
      if (passes == 0) {
        for (int k = 0; k < N; ++k) out[k] = vals[k];
      } else {
        // The last pass has index passes - 1 and even indices write dbuf: three passes end with
        // index 2, hence in dbuf.
        const std::vector<double> &res = passes % 2 ? dbuf : dfinal;
        for (int k = 0; k < N; ++k) out[k] = static_cast<float>(res[k]);
      }
    } else {
      // The same swapping in single precision, for both rules. The viewer gets dst directly, as no
      // conversion is needed.
      for (int i = 0; i < n_iter; ++i) {
        const float *src = i == 0 ? vals : (i % 2 ? fbuf.data() : ffinal.data());
        float *dst = i % 2 ? ffinal.data() : fbuf.data();
        if (rule.rule == ArrayRule::A)
          pass_a(r, rule.wf, src, dst, N, mask, strict);
        else
          pass_b(r, rule.wf, rule.step, src, dst, N, mask, strict);
        PLIV_smooth_send(SO, talk, dst, PLIV_NODE_RGBAb, force_last && i == n_iter - 1, FuncName);
      }
      passes = n_iter;
      // The same choice by parity as in the double branch, with the values read standing in when
      // no pass was run.
      const float *res = passes == 0 ? vals : (passes % 2 ? fbuf.data() : ffinal.data());
      std::memcpy(out.data(), res, sizeof(float) * static_cast<size_t>(N));
    }
    std::free(vals);
    const int bad = count_nonfinite(out.data(), N);
    if (bad)
      say(MLK_Warning, FuncName, __LINE__, "Column %d: %d NaN or infinite values in the smoothed data.\n", col, bad);
    // Each column is stored before the next one is read, so a failure at a later column leaves the
    // earlier ones already smoothed in the dataset.
    if (!PLIV_Float2DsetCol(dset, col, out.data(), 1, mask, N)) {
      say(MLK_Error, FuncName, __LINE__, "Failed to update dset's values\n");
      return false;
    }
    // A column that misses the target does not stop the others; it only turns the final result to
    // false.
    if (!reached) all_ok = false;
  }
  // Only the count of the last column is reported, although in FWHM mode the columns may differ.
  if (last_passes) *last_passes = passes;
  return all_ok;
}

// wgt comes as a plain pointer so that float and double tables share this null test.
bool dset_inputs_ready(const char *FuncName, PLIV_SurfaceObject *SO, const void *wgt, const PLIV_DSET *dset) {
  if (SO == nullptr || wgt == nullptr || dset == nullptr) {
    PLIV_SL_Err("NULL SO or wgt or dset");
    return false;
  }
  return neighbours_ready(SO, FuncName);
}

bool smooth_dset_single(const char *FuncName, ArrayRule rule_kind, PLIV_SurfaceObject *SO, float **wgt, int N_iter,
                        float FWHM, PLIV_DSET *dset, PLIV_COMM_STRUCT *cs, bool force_last, unsigned char *nmask,
                        MaskMode mode, unsigned char strict) {
  // Common body of the single-precision dataset forms: checks, flattens lists and weights, then
  // runs smooth_dset in count mode. The flat copies live until it returns.
  if (!dset_inputs_ready(FuncName, SO, wgt, dset)) return false;
  // Rule B's only count check is evenness: a negative even count does no pass.
  if (N_iter < 0 && rule_kind == ArrayRule::A) {
    PLIV_SL_Err("N_iter must not be negative");
    return false;
  }
  const Rings r = flat_rings(SO->FN, SO->N_Node);
  std::vector<float> w;
  if (rule_kind == ArrayRule::A) {
    w = flat_heat_weights(wgt, r, SO->N_Node);
  } else {
    w.resize(r.nb.size());
    for (int n = 0; n < SO->N_Node; ++n)
      for (int j = r.off[n]; j < r.off[n + 1]; ++j) w[j] = wgt[n][j - r.off[n]];
  }
  DsetRule rule;
  rule.rule = rule_kind;
  rule.wf = w.data();
  // rule_b_step divides by the count, so the step stays 0 when no pass will run.
  if (rule_kind == ArrayRule::B && N_iter > 0) rule.step = rule_b_step(FWHM, N_iter);
  // A negative count would be read as FWHM mode there.
  return smooth_dset(FuncName, SO, r, rule, std::max(N_iter, 0), 0.0, dset, cs, force_last, nmask, mode, strict,
                     nullptr);
}

}  // namespace

// Rule A in double precision, with either a fixed count or a target FWHM. A negative *N_iter
// selects the target; 0 means count mode with no pass, even when *FWHM is positive.
bool PLIV_Chung_Smooth_07_dset(PLIV_SurfaceObject *SO, double **wgt, int *N_iter, double *FWHM, PLIV_DSET *dset,
                               PLIV_COMM_STRUCT *cs, const unsigned char *nmask, unsigned char strict) {
  static const char FuncName[] = {"PLIV_Chung_Smooth_07_dset"};
  if (N_iter == nullptr || FWHM == nullptr) {
    PLIV_SL_Err("NULL N_iter or FWHM");
    return false;
  }
  if (*N_iter >= 1 && *FWHM > 0.0) {
    say(MLK_Error, FuncName, __LINE__, "Can't specify both of FWHM and N_iter\n");
    return false;
  }
  if (!dset_inputs_ready(FuncName, SO, wgt, dset)) return false;
  const Rings r = flat_rings(SO->FN, SO->N_Node);
  const std::vector<double> w = flat_heat_weights(wgt, r, SO->N_Node);
  DsetRule rule;
  rule.double_precision = true;
  rule.wd = w.data();
  // The working mask is a copy; the caller's mask is only read.
  int passes = 0;
  const bool ok = smooth_dset(FuncName, SO, r, rule, *N_iter, *FWHM, dset, cs, true,
                              const_cast<unsigned char *>(nmask), MaskMode::copy, strict, &passes);
  // After a run to a target, *N_iter holds the passes of the last column and is no longer
  // negative. It must be set negative again before another such run, since a positive count
  // together with a positive FWHM is refused. On failure it keeps its value.
  if (ok) *N_iter = passes;
  return ok;
}

// Rule A on arrays. Rule A has no step factor, so the FWHM handed on is 0 and goes unused.
float *PLIV_Chung_Smooth_05(PLIV_SurfaceObject *SO, float **wgt, int N_iter, const float *fin_orig, int vpn,
                            int d_order, float *fout_final_user, PLIV_COMM_STRUCT *cs, const unsigned char *nmask,
                            unsigned char strict) {
  static const char FuncName[] = {"PLIV_Chung_Smooth_05"};
  return smooth_array(FuncName, ArrayRule::A, SO, wgt, N_iter, 0.0f, fin_orig, vpn, d_order, fout_final_user, cs,
                      nmask, strict);
}

// Rule B on arrays; wgt[n] holds one weight per neighbour and no own weight, unlike the table for
// the 05 form.
float *PLIV_Chung_Smooth(PLIV_SurfaceObject *SO, float **wgt, int N_iter, float FWHM, const float *fin_orig, int vpn,
                         int d_order, float *fout_final_user, PLIV_COMM_STRUCT *cs, const unsigned char *nmask,
                         unsigned char strict) {
  static const char FuncName[] = {"PLIV_Chung_Smooth"};
  return smooth_array(FuncName, ArrayRule::B, SO, wgt, N_iter, FWHM, fin_orig, vpn, d_order, fout_final_user, cs,
                      nmask, strict);
}

// Rule B on a dataset. nmask is narrowed in place, so a caller that needs its mask again must keep
// a copy.
bool PLIV_Chung_Smooth_dset(PLIV_SurfaceObject *SO, float **wgt, int N_iter, float FWHM, PLIV_DSET *dset,
                            PLIV_COMM_STRUCT *cs, unsigned char *nmask, unsigned char strict) {
  static const char FuncName[] = {"PLIV_Chung_Smooth_dset"};
  // smooth_dset could finish an odd count as well; this form refuses it, as the array form does.
  if (N_iter % 2) {
    PLIV_SL_Err("N_iter must be an even number");
    return false;
  }
  return smooth_dset_single(FuncName, ArrayRule::B, SO, wgt, N_iter, FWHM, dset, cs, false, nmask, MaskMode::in_place,
                            strict);
}

bool PLIV_Chung_Smooth_05_signle_dset(PLIV_SurfaceObject *SO, float **wgt, int N_iter, PLIV_DSET *dset,
                                      PLIV_COMM_STRUCT *cs, const unsigned char *nmask, unsigned char strict) {
  static const char FuncName[] = {"PLIV_Chung_Smooth_05_signle_dset"};
  // The cast drops const only to fit the shared signature: in copy mode nothing is written through
  // this pointer.
  return smooth_dset_single(FuncName, ArrayRule::A, SO, wgt, N_iter, 0.0f, dset, cs, true,
                            const_cast<unsigned char *>(nmask), MaskMode::copy, strict);
}

// Runs the same passes as the form above but narrows the caller's mask in place, and an empty mask
// counts as success here.
bool PLIV_Chung_Smooth_05_Pre_07_dset(PLIV_SurfaceObject *SO, float **wgt, int N_iter, PLIV_DSET *dset,
                                      PLIV_COMM_STRUCT *cs, unsigned char *nmask, unsigned char strict) {
  static const char FuncName[] = {"PLIV_Chung_Smooth_05_Pre_07_dset"};
  return smooth_dset_single(FuncName, ArrayRule::A, SO, wgt, N_iter, 0.0f, dset, cs, true, nmask, MaskMode::in_place,
                            strict);
}

// Computes nothing: it logs an error and returns -1, which callers must not take for a pass count.
int PLIV_Chung_Smooth_05_N_iter(void) {
  static const char FuncName[] = {"PLIV_Chung_Smooth_05_N_iter"};
  PLIV_SL_Err("Bad news in tennis shoes. Don't use me no more.");
  return -1;
}
