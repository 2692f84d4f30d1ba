// The label forms of the estimators, the Pearson forms and the reusable
// workspace.
#include "programs/Dravik/dravik_estimators.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <vector>

#include "analysis/pearson_dsum.h"
#include "analysis/rdm.h"

namespace {

const float kNaN = std::numeric_limits<float>::quiet_NaN();

// The subjects carrying label, in block order.
std::vector<int> labelled(int nsubj, const int *labels, int label) {
  // Indices come out ascending, so callers that pair i < j over this list read only the upper
  // triangle of a matrix.
  std::vector<int> m;
  for (int s = 0; s < nsubj; s++)
    if (labels[s] == label) m.push_back(s);
  return m;
}

}  // namespace

float isc_pearson(int n, const float *x, const float *y) { return THD_pearson_corr_dsum(n, x, y); }

// Returns 0 when every requested buffer was allocated, else 1. After a failed allocation the
// buffers that did succeed stay in ws, so isc_workspace_free is still needed. The struct is
// cleared without freeing, so ws must not hold live buffers on entry.
int isc_workspace_init(isc_workspace *ws, int nsubj, int T, int spearman) {
  if (ws == nullptr) return 1;
  *ws = isc_workspace{};
  if (nsubj < 1 || T < 1) return 1;
  const size_t n = size_t(nsubj);
  // At least one slot per subject: 5 subjects need 10 pairs, but 2 have one pair and get 2 slots,
  // and 1 has none and gets 1.
  const size_t npair = std::max(n, n * (n - 1) / 2);
  ws->mat = THD_rdm_new(nsubj);
  ws->pairbuf = static_cast<float *>(calloc(npair, sizeof(float)));
  ws->meanbuf = static_cast<float *>(calloc(size_t(T), sizeof(float)));
  ws->membuf = static_cast<float *>(calloc(n, sizeof(float)));
  bool ok = ws->mat != nullptr && ws->pairbuf != nullptr && ws->meanbuf != nullptr && ws->membuf != nullptr;
  // Without spearman the rank buffers stay null from the reset above, which suits the Pearson
  // forms, as they pass null for both.
  if (spearman) {
    ws->rank1 = static_cast<float *>(calloc(size_t(T), sizeof(float)));
    ws->rank2 = static_cast<float *>(calloc(size_t(T), sizeof(float)));
    ok = ok && ws->rank1 != nullptr && ws->rank2 != nullptr;
  }
  return ok ? 0 : 1;
}

void isc_workspace_free(isc_workspace *ws) {
  if (ws == nullptr) return;
  THD_rdm_free(ws->mat);
  // free ignores null, so a partly filled workspace is accepted; the reset afterwards keeps a
  // second call from freeing these buffers again.
  for (float *p : {ws->pairbuf, ws->meanbuf, ws->membuf, ws->rank1, ws->rank2}) free(p);
  *ws = isc_workspace{};
}

// mat is nsubj x nsubj by rows, and buf needs room for every pair of the labelled subjects. Fewer
// than two of them gives NaN with *N at 0.
float isc_pairwise_label(int nsubj, const float *mat, const int *labels, int label, int kind, float *buf, int *N) {
  if (N) *N = 0;
  if (mat == nullptr || labels == nullptr || buf == nullptr || nsubj < 2) return kNaN;
  const std::vector<int> m = labelled(nsubj, labels, label);
  if (m.size() < 2) return kNaN;
  int k = 0;
  // For labels {1, 2, 1, 1} and label 1, m is {0, 2, 3}, so entries 2, 3 and 11 of the 4 x 4
  // matrix are gathered and k ends at 3.
  for (size_t i = 0; i < m.size(); i++)
    for (size_t j = i + 1; j < m.size(); j++) buf[k++] = mat[size_t(m[i]) * size_t(nsubj) + size_t(m[j])];
  // buf is passed both as the values and as a work array, so callers should not count on the
  // gathered pairs afterwards.
  return isc_summary(k, buf, kind, buf, N);
}

// Turns the label into a member list for isc_loo; block and the scratch buffers are passed on
// unchecked.
float isc_loo_label(int nsubj, int T, const float *block, const int *labels, int label, int kind, int corr,
                    float *meanbuf, float *membuf, float *rank1, float *rank2, int *N) {
  if (N) *N = 0;
  if (labels == nullptr || nsubj < 2 || T < 2) return kNaN;
  const std::vector<int> m = labelled(nsubj, labels, label);
  if (m.size() < 2) return kNaN;
  return isc_loo(nsubj, T, block, int(m.size()), m.data(), kind, corr, meanbuf, membuf, rank1, rank2, N);
}

// Fixes corr at 1 and passes no rank buffers, so a workspace set up without spearman is enough.
float isc_loo_pearson(int nsubj, int T, const float *block, int nmem, const int *members, int kind, float *meanbuf,
                      float *membuf, int *N) {
  return isc_loo(nsubj, T, block, nmem, members, kind, 1, meanbuf, membuf, nullptr, nullptr, N);
}

float isc_loo_label_pearson(int nsubj, int T, const float *block, const int *labels, int label, int kind,
                            float *meanbuf, float *membuf, int *N) {
  return isc_loo_label(nsubj, T, block, labels, label, kind, 1, meanbuf, membuf, nullptr, nullptr, N);
}
