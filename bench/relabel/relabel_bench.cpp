// Condition-relabelling test of classic RSA (-classic_null conditions) at
// NLOC locations of S subjects and K conditions over NPERM relabellings,
// locations spread over THREADS threads, for Spearman and Pearson:
//   prepared  rsa_cond_relabel_test (each subject prepared once, the model
//             once per relabelling);
//   plain     the same statistic with THD_rdm_compare for every relabelling,
//             subject and model (the previous form);
//   before    the loop used before the shared comparison: every vector
//             ranked and centred once in double, a comparison one double dot
//             product (its floats differ in the last bits).
// Prints seconds per form and whether prepared and plain agree in every
// null value bit for bit.
// Usage: bench_relabel [NLOC] [S] [K] [NPERM] [THREADS]
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

#include "analysis/mantel.h"
#include "analysis/perm_sets.h"
#include "analysis/rdm.h"
#include "analysis/rdm_compare.h"
#include "analysis/rdm_vector.h"
#include "programs/Quorrel/condition_rdms.h"

namespace {

struct location {
  std::vector<float> tri;  // S x P
};

template <class Fn>
double timed_parallel(int nloc, int nthread, int K, Fn fn) {
  const auto t0 = std::chrono::steady_clock::now();
  std::vector<std::thread> pool;
  for (int th = 0; th < nthread; th++)
    pool.emplace_back([=]() {
      THD_rdm_work *w = THD_rdm_work_new(K, 3);
      for (int loc = th; loc < nloc; loc += nthread) fn(loc, w);
      THD_rdm_work_free(w);
    });
  for (std::thread &t : pool) t.join();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// The statistic of every row with THD_rdm_compare per subject.
void plain_nulls(int S, int K, const float *tri, const THD_rdm *A, int metric, const THD_perm_set *set,
                 THD_rdm_work *w, float *out) {
  const int P = K * (K - 1) / 2;
  for (int r = 0; r < set->nperm; r++) {
    THD_rdm_to_vector_perm(A, set->perm + (size_t)r * set->n, w->vec[0]);
    double sum = 0.0;
    for (int s = 0; s < S; s++)
      sum += rsa_cz(THD_rdm_compare(P, tri + (size_t)s * P, w->vec[0], metric, w->vec[2], w->vec[3]));
    out[r] = std::fabs((float)(sum / S));
  }
}

// The loop before the shared comparison.
struct centred {
  std::vector<double> v;
  double ss = 0.0;
};
void centre(int P, const float *x, bool rank, float *scratch, centred &c) {
  c.v.resize((size_t)P);
  const float *y = x;
  if (rank) {
    THD_rdm_rank(P, x, scratch);
    y = scratch;
  }
  double sum = 0.0;
  for (int q = 0; q < P; q++) sum += y[q];
  const double mean = sum / P;
  c.ss = 0.0;
  for (int q = 0; q < P; q++) {
    c.v[(size_t)q] = y[q] - mean;
    c.ss += c.v[(size_t)q] * c.v[(size_t)q];
  }
}
float corr(const centred &a, const centred &b) {
  if (a.ss <= 0.0 || b.ss <= 0.0) return 0.0f;
  double xy = 0.0;
  for (size_t q = 0; q < a.v.size(); q++) xy += a.v[q] * b.v[q];
  return (float)(xy / std::sqrt(a.ss * b.ss));
}
void before_nulls(int S, int K, const float *tri, const THD_rdm *A, int metric, const THD_perm_set *set,
                  THD_rdm_work *w, float *out) {
  const int P = K * (K - 1) / 2;
  std::vector<centred> subj((size_t)S);
  for (int s = 0; s < S; s++) centre(P, tri + (size_t)s * P, metric == 1, w->vec[2], subj[(size_t)s]);
  centred cm;
  for (int r = 0; r < set->nperm; r++) {
    THD_rdm_to_vector_perm(A, set->perm + (size_t)r * set->n, w->vec[0]);
    centre(P, w->vec[0], metric == 1, w->vec[2], cm);
    double sum = 0.0;
    for (int s = 0; s < S; s++) sum += rsa_cz(corr(subj[(size_t)s], cm));
    out[r] = std::fabs((float)(sum / S));
  }
}

}  // namespace

int main(int argc, char **argv) {
  const int nloc = argc > 1 ? std::atoi(argv[1]) : 64, S = argc > 2 ? std::atoi(argv[2]) : 20,
            K = argc > 3 ? std::atoi(argv[3]) : 40, nperm = argc > 4 ? std::atoi(argv[4]) : 2000,
            nthread = argc > 5 ? std::atoi(argv[5]) : 1;
  if (nloc < 1 || S < 1 || K < 3 || nperm < 2 || nthread < 1) {
    std::fprintf(stderr, "usage: bench_relabel [NLOC] [S] [K] [NPERM] [THREADS]\n");
    return 1;
  }
  const int P = K * (K - 1) / 2;
  std::mt19937 g(2027);
  std::normal_distribution<float> nd;
  THD_rdm *model = THD_rdm_new(K);
  for (int i = 0; i < K; i++)
    for (int j = i + 1; j < K; j++) model->mat[i * K + j] = model->mat[j * K + i] = std::fabs(float(i - j));
  model->is_dist = 1;
  std::vector<location> locs((size_t)nloc);
  for (auto &l : locs) {
    l.tri.resize((size_t)S * P);
    for (float &v : l.tri) v = nd(g);
  }
  THD_perm_scheme *scheme = THD_perm_scheme_new(K);
  scheme->nperm = nperm;
  scheme->prefer_exact = 0;
  THD_perm_set *set = THD_perm_set_build(scheme);
  THD_perm_scheme_free(scheme);
  if (set == nullptr) return 1;
  const size_t R = (size_t)set->nperm;
  std::printf("relabel bench: %d locations, %d subjects, %d conditions (%d pairs), %d relabelings, %d threads\n",
              nloc, S, K, P, set->nperm, nthread);
  for (int metric : {RDM_CMP_SPEARMAN, RDM_CMP_PEARSON}) {
    std::vector<float> prep((size_t)nloc * R), plain((size_t)nloc * R), before((size_t)nloc * R);
    const double tp = timed_parallel(nloc, nthread, K, [&](int loc, THD_rdm_work *w) {
      rsa_cond_relabel_test(S, K, locs[(size_t)loc].tri.data(), nullptr, model, nullptr, metric, set, w, nullptr,
                            nullptr, prep.data() + (size_t)loc * R);
    });
    const double tq = timed_parallel(nloc, nthread, K, [&](int loc, THD_rdm_work *w) {
      plain_nulls(S, K, locs[(size_t)loc].tri.data(), model, metric, set, w, plain.data() + (size_t)loc * R);
    });
    const double tb = timed_parallel(nloc, nthread, K, [&](int loc, THD_rdm_work *w) {
      before_nulls(S, K, locs[(size_t)loc].tri.data(), model, metric, set, w, before.data() + (size_t)loc * R);
    });
    const bool same = std::memcmp(prep.data(), plain.data(), prep.size() * sizeof(float)) == 0;
    double worst = 0.0;
    for (size_t k = 0; k < prep.size(); k++) worst = std::max(worst, std::fabs(double(prep[k]) - before[k]));
    std::printf("%-8s prepared seconds=%.3f  plain seconds=%.3f  before seconds=%.3f  prepared/plain=%.2f  "
                "prepared/before=%.2f  prepared==plain bitwise: %s  |prepared-before| max %.2g\n",
                THD_rdm_compare_metric_name(metric), tp, tq, tb, tp / tq, tp / tb, same ? "yes" : "NO", worst);
  }
  THD_perm_set_free(set);
  THD_rdm_free(model);
  return 0;
}
