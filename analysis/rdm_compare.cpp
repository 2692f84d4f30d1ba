#include "analysis/rdm_compare.h"

#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "analysis/rdm.h"
#include "analysis/rdm_vector.h"
#include "dataset/series/correlation.h"

namespace {

float ktaua(int P, const float *x, const float *y) {
  double nc = 0.0, nd = 0.0;
  for (int a = 0; a < P; a++)
    for (int b = a + 1; b < P; b++) {
      const float prod = (y[a] - y[b]) * (x[a] - x[b]);
      if (prod > 0.0f)
        nc += 1.0;
      else if (prod < 0.0f)
        nd += 1.0;
    }
  return (float)((nc - nd) / ((0.5 * P) * (P - 1)));
}

float second_moment_cosine(int P, const float *x, const float *y, int remove_mean) {
  const int m = (int)((std::sqrt(8.0 * P + 1.0) + 1.0) * 0.5 + 0.5);
  if ((long long)m * (m - 1) / 2 != P) return 0.0f;
  std::vector<float> gx, gy;
  try {
    gx.resize((size_t)m * m);
    gy.resize((size_t)m * m);
  } catch (const std::bad_alloc &) {
    return NAN;
  }
  THD_rdm_to_second_moment(m, x, remove_mean, gx.data());
  THD_rdm_to_second_moment(m, y, remove_mean, gy.data());
  return THD_matrix_cosine(m, gx.data(), gy.data());
}

float rhoa(int P, const float *rx, const float *ry) {
  const double c = (P + 1) / 2.0;
  double s = 0.0;
  for (int k = 0; k < P; k++) s += (rx[k] - c) * (ry[k] - c);
  float v = (float)(12.0 * s / (((double)P * P - 1.0) * P));
  if (v > 1.0f) v = 1.0f;
  if (v < -1.0f) v = -1.0f;
  return v;
}

}  // namespace

float THD_rdm_compare(int P, const float *x, const float *y, int metric, float *scratch1,
                      float *scratch2) {
  if (P < 2 || x == nullptr || y == nullptr || metric < 1 || metric > 7) return NAN;
  for (int k = 0; k < P; k++)
    if (!std::isfinite(x[k]) || !std::isfinite(y[k])) return NAN;
  if ((metric == 1 || metric == 3 || metric == 7) && (scratch1 == nullptr || scratch2 == nullptr))
    return NAN;
  switch (metric) {
    case 1:
      THD_rdm_rank(P, x, scratch1);
      THD_rdm_rank(P, y, scratch2);
      return THD_pearson_corr_float(P, scratch1, scratch2);
    case 2: return THD_pearson_corr_float(P, x, y);
    case 3:
      std::memcpy(scratch1, x, sizeof(float) * (size_t)P);
      std::memcpy(scratch2, y, sizeof(float) * (size_t)P);
      return THD_ktaub_corr(P, scratch1, scratch2);
    case 4: return ktaua(P, x, y);
    case 5: return second_moment_cosine(P, x, y, 1);
    case 6: return second_moment_cosine(P, x, y, 0);
    default:
      THD_rdm_rank(P, x, scratch1);
      THD_rdm_rank(P, y, scratch2);
      return rhoa(P, scratch1, scratch2);
  }
}

float THD_rdm_compare_ranked(int P, const float *x, const float *y, const float *rx, const float *ry, int metric,
                             float *scratch1) {
  if (P < 2 || x == nullptr || y == nullptr || ry == nullptr || (metric != 1 && metric != 7)) return NAN;
  for (int k = 0; k < P; k++)
    if (!std::isfinite(x[k]) || !std::isfinite(y[k])) return NAN;
  if (rx == nullptr) {
    if (scratch1 == nullptr) return NAN;
    THD_rdm_rank(P, x, scratch1);
    rx = scratch1;
  }
  return metric == 1 ? THD_pearson_corr_float(P, rx, ry) : rhoa(P, rx, ry);
}

const char *THD_rdm_neural_metric_name(int code) {
  static const char *names[] = {"corr", "scorr", "cosine", "euclid"};
  return (code >= 1 && code <= 4) ? names[code - 1] : "?";
}

const char *THD_rdm_model_rule_name(int code) {
  static const char *names[] = {"annak", "nn", "euclid", "absdiff"};
  return (code >= 1 && code <= 4) ? names[code - 1] : "?";
}

const char *THD_rdm_compare_metric_name(int code) {
  static const char *names[] = {"spearman", "pearson", "ktaub", "ktaua",
                                "corr_cov", "cosine_cov", "rhoa"};
  return (code >= 1 && code <= 7) ? names[code - 1] : "?";
}
