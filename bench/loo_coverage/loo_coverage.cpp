// How often the leave-one-subject-out bootstrap limits hold the true
// accuracy, by simulation: a fixed stimulus pattern, new subjects each
// study, neural closeness = correlation of subject patterns whose noise
// shrinks with the score (the typicality, AnnaK, effect).  The truth is the
// mean estimate over studies.  Three forms of the limits are scored: the
// draws' percentiles with the observed predictions held fixed, with every
// draw's predictions rebuilt from its own other subjects, and the rebuilt
// draws moved onto the estimate (percentile + estimate - draws' median).
//
//   bench_loo_coverage N GAMMA STUDIES NBOOT [annak|nn] [CI] [typical|graded]
//
// With "graded" the patterns carry GAMMA x score along a fixed direction
// (subjects of close scores are close: the neighbour form's effect).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "analysis/intervals.h"
#include "analysis/loso.h"
#include "analysis/mantel.h"
#include "analysis/rdm.h"
#include "analysis/rdm_compare.h"
#include "analysis/resample_sets.h"

int main(int argc, char **argv) {
  if (argc < 5) {
    fprintf(stderr, "usage: bench_loo_coverage N GAMMA STUDIES NBOOT [annak|nn] [CI]\n");
    return 1;
  }
  const int n = atoi(argv[1]), S = atoi(argv[3]), B = atoi(argv[4]), V = 60;
  const double gamma = atof(argv[2]);
  const bool annak = argc < 6 || std::string(argv[5]) == "annak";
  const double ci = argc > 6 ? atof(argv[6]) : 95.0, alpha = 1.0 - ci / 100.0;
  const bool graded = argc > 7 && std::string(argv[7]) == "graded";
  std::mt19937 g(12345);
  std::normal_distribution<double> z;
  std::vector<double> stim(V), dir(V);
  for (double &v : stim) v = z(g);
  for (double &v : dir) v = z(g);
  THD_rdm *r = THD_rdm_new(n);
  THD_rdm_work *w = THD_rdm_work_new(n, 1);
  std::vector<float> est(S), lo[3], hi[3], med(S);
  for (auto &v : lo) v.assign(S, 0.0f);
  for (auto &v : hi) v.assign(S, 0.0f);
  std::vector<float> y(n), preds(n), ys(n), p2(n), vals;
  std::vector<int> ident(n);
  for (int i = 0; i < n; i++) ident[i] = i;
  for (int s = 0; s < S; s++) {
    std::vector<std::vector<double>> pat(n, std::vector<double>(V));
    for (int i = 0; i < n; i++) {
      y[i] = (float)z(g);
      const double sd = graded ? 1.0 : std::exp(-gamma * y[i]);
      for (int v = 0; v < V; v++) pat[i][v] = stim[v] + (graded ? gamma * y[i] * dir[v] : 0.0) + sd * z(g);
    }
    for (int i = 0; i < n; i++)
      for (int j = 0; j < n; j++) {
        double ma = 0, mb = 0, sab = 0, saa = 0, sbb = 0;
        for (int v = 0; v < V; v++) ma += pat[i][v], mb += pat[j][v];
        ma /= V, mb /= V;
        for (int v = 0; v < V; v++) {
          const double a = pat[i][v] - ma, b = pat[j][v] - mb;
          sab += a * b, saa += a * a, sbb += b * b;
        }
        r->mat[i * n + j] = (float)(sab / std::sqrt(saa * sbb));
      }
    r->is_dist = 0;
    const float *cols[1] = {y.data()};
    THD_rdm_loo_draw_predictions(r, annak, 1, cols, ident.data(), preds.data(), ys.data());
    est[s] = THD_rdm_compare(n, preds.data(), y.data(), RDM_CMP_SPEARMAN, w->vec[0], w->vec[1]);
    THD_boot_set *bs = THD_boot_set_build(n, B, 1000 + s);
    for (int form = 0; form < 2; form++) {
      vals.clear();
      for (int b = 0; b < B; b++) {
        const int *idx = bs->index + (size_t)b * n;
        if (form == 0) {
          std::vector<int> seen(n, 0);
          int d = 0;
          for (int i = 0; i < n; i++) d += !seen[idx[i]]++;
          if (d < 3) continue;
          for (int i = 0; i < n; i++) p2[i] = preds[idx[i]], ys[i] = y[idx[i]];
          vals.push_back(THD_rdm_compare(n, p2.data(), ys.data(), RDM_CMP_SPEARMAN, w->vec[0], w->vec[1]));
        } else {
          if (THD_rdm_loo_draw_predictions(r, annak, 1, cols, idx, p2.data(), ys.data()) != 0) continue;
          vals.push_back(THD_rdm_compare(n, p2.data(), ys.data(), RDM_CMP_SPEARMAN, w->vec[0], w->vec[1]));
        }
      }
      std::sort(vals.begin(), vals.end());
      const int m = (int)vals.size();
      lo[form][s] = THD_percentile_mix(m, vals.data(), alpha / 2);
      hi[form][s] = THD_percentile_mix(m, vals.data(), 1 - alpha / 2);
      if (form == 1) {
        const float sh = est[s] - THD_percentile_mix(m, vals.data(), 0.5);
        lo[2][s] = lo[1][s] + sh, hi[2][s] = hi[1][s] + sh, med[s] = sh;
      }
    }
    THD_boot_set_free(bs);
  }
  double truth = 0, sd = 0;
  for (float e : est) truth += e;
  truth /= S;
  for (float e : est) sd += (e - truth) * (e - truth);
  sd = std::sqrt(sd / (S - 1));
  double shift = 0;
  for (float m : med) shift += m;
  printf("%s n %d gamma %.2f %s studies %d nboot %d: truth %.3f sd %.3f mean(estimate - median) %.3f\n",
         graded ? "graded" : "typical", n, gamma, annak ? "annak" : "nn", S, B, truth, sd, shift / S);
  const char *name[3] = {"fixed", "rebuilt", "rebuilt+moved"};
  for (int f = 0; f < 3; f++) {
    int ht = 0, he = 0;
    double wd = 0;
    for (int s = 0; s < S; s++) {
      ht += lo[f][s] <= truth && truth <= hi[f][s];
      he += lo[f][s] <= est[s] && est[s] <= hi[f][s];
      wd += hi[f][s] - lo[f][s];
    }
    printf("  %-14s truth %.3f  estimate %.3f  width/(2*1.96 sd) %.2f\n", name[f], (double)ht / S, (double)he / S,
           wd / S / (2 * 1.96 * sd));
  }
  THD_rdm_free(r);
  THD_rdm_work_free(w);
  return 0;
}
