// One subject's crossnobis RDM: pattern averaging, residual demeaning and
// the noise normalisation in front of the cross-validated distance.
#include "analysis/crossnobis_subject.h"

#include <algorithm>
#include <cstring>

#include "analysis/crossnobis.h"

// Sums the bricks of each condition, then divides by the caller's cond_count, which must agree
// with brick_cond since it is not recounted here. Two bricks with values 3 and 5 and a count of 2
// give 4. Every index is checked before pat is cleared, so a bad one leaves pat as it was.
void THD_condition_patterns(int nb, int K, int V, const float *raw, const int *brick_cond,
                            const int *cond_count, float *pat) {
  if (nb < 0 || K < 1 || V < 1 || (nb > 0 && (raw == nullptr || brick_cond == nullptr)) || cond_count == nullptr ||
      pat == nullptr)
    return;
  for (int b = 0; b < nb; b++)
    if (brick_cond[b] < 0 || brick_cond[b] >= K) return;
  const size_t P = (size_t)V;
  std::fill(pat, pat + (size_t)K * P, 0.0f);
  for (int b = 0; b < nb; b++) {
    float *dst = pat + (size_t)brick_cond[b] * P;
    const float *src = raw + (size_t)b * P;
    for (size_t v = 0; v < P; v++) dst[v] += src[v];
  }
  // Repeats within a run are averaged; an absent condition stays zero.
  for (int c = 0; c < K; c++) {
    const int cnt = cond_count[c];
    if (cnt < 2) continue;
    float *dst = pat + (size_t)c * P;
    for (size_t v = 0; v < P; v++) dst[v] /= (float)cnt;
  }
}

// Removes one mean per voxel over all T rows passed, so runs with different baselines need a call
// each. The subject routine below does not do this itself.
void THD_residuals_demean(int T, int V, float *resid) {
  if (T < 1 || V < 1 || resid == nullptr) return;
  const size_t P = (size_t)V;
  for (size_t v = 0; v < P; v++) {
    double m = 0.0;
    for (int t = 0; t < T; t++) m += resid[(size_t)t * P + v];
    const float mean = (float)(m / T);
    for (int t = 0; t < T; t++) resid[(size_t)t * P + v] -= mean;
  }
}

// Normalises the patterns in place, so a second call on the same runs would scale them twice, and
// a null from the distance step can leave them already changed. Zero patterns of absent conditions
// stay zero under either normalisation.
THD_rdm *THD_rdm_crossnobis_subject(int K, int R, int V, float *const *runs, const int *const *present,
                                    int noise_mode, int N, const float *resid,
                                    const THD_crossnobis_noise_work *work) {
  if (K < 2 || R < 1 || V < 1 || runs == nullptr) return nullptr;
  for (int k = 0; k < R; k++)
    if (runs[k] == nullptr) return nullptr;
  const size_t P = (size_t)V;
  if (noise_mode == THD_NOISE_DIAG || noise_mode == THD_NOISE_SHRINK) {
    if (N < 1 || resid == nullptr) return nullptr;  // no residuals to estimate the noise from
    if (work == nullptr || work->weights == nullptr || work->scratch == nullptr) return nullptr;
    if (noise_mode == THD_NOISE_DIAG) {
      THD_noise_diag_weights(V, N, resid, work->weights);
      for (int k = 0; k < R; k++) {
        float *pat = runs[k];
        for (int c = 0; c < K; c++)
          for (size_t v = 0; v < P; v++) pat[(size_t)c * P + v] *= work->weights[v];
      }
    } else {
      if (work->whiten == nullptr || THD_noise_shrink_whiten(V, N, resid, work->whiten, nullptr, nullptr) != 0)
        return nullptr;
      const float *W = work->whiten;
      // Each output voxel reads the whole input pattern, so the product is built in scratch, which
      // needs room for V floats, and copied back afterwards.
      float *y = work->scratch;
      for (int k = 0; k < R; k++) {
        float *pat = runs[k];
        for (int c = 0; c < K; c++) {
          float *x = pat + (size_t)c * P;
          for (size_t i = 0; i < P; i++) {
            float acc = 0.0f;
            const float *wi = W + i * P;
            for (size_t j = 0; j < P; j++) acc += wi[j] * x[j];
            y[i] = acc;
          }
          std::memcpy(x, y, P * sizeof(float));
        }
      }
    }
  } else if (noise_mode != THD_NOISE_NONE) {
    // An unknown mode is refused rather than treated as no normalisation.
    return nullptr;
  }
  // Without a presence map every condition counts as measured in every run, so an absent
  // condition's zeros would enter the distances as data.
  return present != nullptr ? THD_rdm_crossnobis_mapped(K, R, V, runs, present) : THD_rdm_crossnobis(K, R, V, runs);
}
