/*
 * Smooths values on a mesh by replacing each node's value with the plain or weighted mean of
 * itself and its first neighbours. A node carries nr values side by side, value j of node n at
 * nr*n + j, and each of the nr is smoothed separately. The repeated form chains the plain pass
 * through temporary arrays, each pass reading the one before. Input and output of a pass must be
 * different arrays, since neighbours are read while results are written.
 */
#include "surface/mesh/neighbour_smoothing.h"

#include <cstdio>
#include <cstdlib>

#include "surface/log/printed_reports.h"
#include "surface/log/report.h"

namespace {

bool sizes_agree(const char *routine, int N_attr, int nr, const PLIV_NODE_FIRST_NEIGHB *fn, bool located) {
  // Widened before multiplying: 3 values on 1000000000 nodes give 3000000000, which does not fit
  // an int.
  const long long want = static_cast<long long>(nr) * fn->N_Node;
  if (want == N_attr) return true;
  if (located)
    PLIV_report_printed(MLK_Error, routine, __FILE__, __LINE__,
                        "N_attr (%d) must be equal to nr * fn->N_Node (%d * %d = %lld).\n", N_attr, nr, fn->N_Node,
                        want);
  else
    std::fprintf(stderr, "Error %s: N_attr (%d) must be equal to nr * fn->N_Node (%d * %d = %lld).\n", routine, N_attr,
                 nr, fn->N_Node, want);
  return false;
}

float *result_array(const char *routine, float *attr_sm, int N_attr) {
  if (attr_sm != nullptr) return attr_sm;
  // At least one element is requested, so an empty input does not depend on what calloc(0)
  // returns. The zero fill matters for nodes that the smoothing loops skip. The caller releases
  // the array with free.
  attr_sm = static_cast<float *>(std::calloc(N_attr > 0 ? N_attr : 1, sizeof(float)));
  if (attr_sm == nullptr) std::fprintf(stderr, "Error %s: Failed to allocate for returning variable.\n", routine);
  return attr_sm;
}

}  // namespace

float *PLIV_SmoothAttr_Neighb(const float *attr, int N_attr, float *attr_sm, const PLIV_NODE_FIRST_NEIGHB *fn, int nr,
                              const unsigned char *nmask, unsigned char strict_mask) {
  static const char FuncName[] = "PLIV_SmoothAttr_Neighb";
  if (attr_sm != nullptr && attr_sm == attr) {
    std::fprintf(stderr, "Error %s: attr and attr_sm point to the same location. BAD!\n", FuncName);
    return nullptr;
  }
  if (fn == nullptr) {
    std::fprintf(stderr, "Error %s: fn is null, nothing to do.\n", FuncName);
    return nullptr;
  }
  if (attr == nullptr || !sizes_agree(FuncName, N_attr, nr, fn, false)) {
    if (attr == nullptr) std::fprintf(stderr, "Error %s: attr is null, nothing to do.\n", FuncName);
    return nullptr;
  }
  attr_sm = result_array(FuncName, attr_sm, N_attr);
  if (attr_sm == nullptr) return nullptr;
  for (int n = 0; n < fn->N_Node; ++n) {
    // Entries whose NodeId differs from their position are skipped without a write: they stay 0 in
    // a new array and keep their old contents in one supplied by the caller.
    if (fn->NodeId[n] != n) continue;
    const int *nb = fn->FirstNeighb[n];
    const int c = fn->N_Neighb[n];
    for (int j = 0; j < nr; ++j) {
      const int i = nr * n + j;
      if (nmask == nullptr) {
        // The node counts as one member of its own mean: value 1 with neighbours 2 and 6 gives 9 /
        // 3 = 3.
        float s = attr[i];
        for (int q = 0; q < c; ++q) s += attr[nr * nb[q] + j];
        attr_sm[i] = s / static_cast<float>(c + 1);
      } else if (nmask[n]) {
        // Under strict_mask, neighbours outside the mask are left out of both sum and count: value
        // 1 with neighbours 2 (inside) and 6 (outside) gives 3 / 2 = 1.5. Without it both count
        // and the result is 3.
        float s = attr[i];
        int taken = 0;
        for (int q = 0; q < c; ++q)
          if (nmask[nb[q]] || !strict_mask) {
            s += attr[nr * nb[q] + j];
            ++taken;
          }
        attr_sm[i] = static_cast<float>(static_cast<double>(s) / (taken + 1.0));
      } else {
        attr_sm[i] = attr[i];
      }
    }
  }
  return attr_sm;
}

float *PLIV_SmoothAttr_Neighb_wght(const float *attr, int N_attr, const float *wgt, float *attr_sm,
                                   const PLIV_NODE_FIRST_NEIGHB *fn, int nr, const unsigned char *nmask,
                                   unsigned char strict_mask) {
  static const char FuncName[] = "PLIV_SmoothAttr_Neighb_wght";
  if (attr_sm != nullptr && attr_sm == attr) {
    PLIV_S_Err("attr and attr_sm point to the same location. BAD!\n");
    return nullptr;
  }
  // Without weights this is the plain mean, so the unweighted routine does the work and its own
  // checks.
  if (wgt == nullptr) return PLIV_SmoothAttr_Neighb(attr, N_attr, attr_sm, fn, nr, nmask, strict_mask);
  if (fn == nullptr) {
    std::fprintf(stderr, "Error %s: fn is null, nothing to do.\n", FuncName);
    return nullptr;
  }
  if (attr == nullptr || !sizes_agree(FuncName, N_attr, nr, fn, true)) {
    if (attr == nullptr) std::fprintf(stderr, "Error %s: attr is null, nothing to do.\n", FuncName);
    return nullptr;
  }
  attr_sm = result_array(FuncName, attr_sm, N_attr);
  if (attr_sm == nullptr) return nullptr;
  for (int n = 0; n < fn->N_Node; ++n) {
    if (fn->NodeId[n] != n) continue;
    const int *nb = fn->FirstNeighb[n];
    const int c = fn->N_Neighb[n];
    for (int j = 0; j < nr; ++j) {
      const int i = nr * n + j;
      if (nmask != nullptr && !nmask[n]) {
        attr_sm[i] = attr[i];
        continue;
      }
      // The sum is divided by the weights actually used: value 2 of weight 1 and a neighbour 6 of
      // weight 3 give 20 / 4 = 5. Leaving out a masked neighbour must therefore skip both
      // additions.
      float s = wgt[n] * attr[i];
      float w = wgt[n];
      for (int q = 0; q < c; ++q) {
        const int m = nb[q];
        if (nmask != nullptr && strict_mask && !nmask[m]) continue;
        s += wgt[m] * attr[nr * m + j];
        w += wgt[m];
      }
      attr_sm[i] = w != 0.0f ? s / w : attr[i];  // weights adding up to 0: the node keeps its value
    }
  }
  return attr_sm;
}

float *PLIV_SmoothAttr_Neighb_Rec(const float *attr, int N_attr, float *attr_sm_orig, const PLIV_NODE_FIRST_NEIGHB *fn,
                                  int nr, int N_rep, const unsigned char *nmask, unsigned char strict_mask) {
  static const char FuncName[] = "PLIV_SmoothAttr_Neighb_Rec";
  if (N_rep < 1) {
    PLIV_SL_Err("N_rep < 1");
    return nullptr;
  }
  // In-place output is refused only for a single pass. With two or more, the first pass writes to
  // a new array and the last reads from a temporary, so attr may be overwritten by then.
  if (N_rep == 1 && attr_sm_orig == attr) {
    PLIV_SL_Err("attr = attr_sm_orig && N_rep == 1. BAD.\n");
    return nullptr;
  }
  if (N_rep == 1) return PLIV_SmoothAttr_Neighb(attr, N_attr, attr_sm_orig, fn, nr, nmask, strict_mask);
  float *prev = PLIV_SmoothAttr_Neighb(attr, N_attr, nullptr, fn, nr, nmask, strict_mask);
  if (prev == nullptr) return nullptr;
  // The first and last passes lie outside the loop: N_rep = 4 runs it for rep 2 and 3, N_rep = 2
  // not at all.
  for (int rep = 2; rep < N_rep; ++rep) {
    float *next = PLIV_SmoothAttr_Neighb(prev, N_attr, nullptr, fn, nr, nmask, strict_mask);
    // The older temporary is released before the result is tested, so a failed pass leaves nothing
    // allocated.
    std::free(prev);
    if (next == nullptr) return nullptr;
    prev = next;
  }
  // Only the final pass writes to the caller's array; if that is null, the pass allocates one,
  // which then belongs to the caller.
  float *last = PLIV_SmoothAttr_Neighb(prev, N_attr, attr_sm_orig, fn, nr, nmask, strict_mask);
  std::free(prev);
  return last;
}
