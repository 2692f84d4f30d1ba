// Nested nonnegative ridge fits of component mixtures.
#include "programs/Quorrel/fitted_mixture_fits.h"

#include <cmath>
#include <cstring>
#include <new>

float rsa_fit_cz(float r) {
  if (!std::isfinite(r)) return 0.0f;
  if (r < -0.99932897f) return -4.0f;
  if (r > 0.99932897f) return 4.0f;
  return (float)atanh((double)r);
}

bool rsa_fit_work_init(rsa_fit_work &work, int K, int cap_train, int cap_held) {
  if (K < 1 || cap_train < 0 || cap_held < 0) return false;
  if (!THD_nn_ridge_work_init(work.ridge, K, cap_train)) return false;
  try {
    work.cap_held = cap_held;
    work.wmean.assign(K, 0.0f);
    work.hy.assign((size_t)cap_held, 0.0f);
    work.hp.assign((size_t)cap_held, 0.0f);
  } catch (const std::bad_alloc &) {
    return false;
  }
  return true;
}

float rsa_fit_model_cv(int mode, int nsubj, int ncond, const float *tri, const THD_rdm *neural, const rsa_fit *fit,
                       const THD_rdm *const *models, const int *perm_row, const rsa_condfold *folds,
                       rsa_fit_work *work, float *wmean, float *foldz, unsigned char *foldok, const int *draw_row) {
  if (fit == nullptr || work == nullptr) return 0.0f;
  const int K = (int)fit->comp.size();
  const bool inter = mode == 1;
  const int F = (!inter && folds != nullptr) ? folds->nfold() : 1;
  if (wmean != nullptr)
    for (int k = 0; k < K; k++) wmean[k] = 0.0f;
  for (int k = 0; k < K && k < (int)work->wmean.size(); k++) work->wmean[k] = 0.0f;
  if (foldok != nullptr) memset(foldok, 0, (size_t)nsubj * F);
  if (!inter && folds != nullptr && folds->ncond != ncond) return 0.0f;
  if (K < 1 || K > work->ridge.K || nsubj < 1) return 0.0f;
  // The items of the RDMs and the relabelled component value at a pair.
  const int n = inter ? nsubj : ncond;
  if (inter ? (neural == nullptr || neural->n != n) : (tri == nullptr || ncond < 2)) return 0.0f;
  for (int k = 0; k < K; k++) {
    const THD_rdm *m = models[fit->comp[k]];
    if (m == nullptr || m->n != n) return 0.0f;
  }
  if (draw_row != nullptr)
    for (int s = 0; s < nsubj; s++)
      if (draw_row[s] < 0 || draw_row[s] >= nsubj) return 0.0f;
  // The subject at each position: its own, or the drawn one.
  auto subj = [&](int s) { return draw_row != nullptr ? draw_row[s] : s; };
  // Component value at the items of positions i, j (subjects in IS-RSA).
  auto comp = [&](int k, int i, int j) -> float {
    if (inter) i = subj(i), j = subj(j);
    const int a = perm_row != nullptr ? perm_row[i] : i, b = perm_row != nullptr ? perm_row[j] : j;
    const float v = models[fit->comp[k]]->mat[(size_t)a * n + b];
    return fit->to_neural ? 1.0f - v : v;  // in the neural sense (pairs are off the diagonal)
  };
  auto nval = [&](int a, int b) { return neural->mat[(size_t)subj(a) * n + subj(b)]; };
  const int P = inter ? 0 : ncond * (ncond - 1) / 2;
  // Pair index tables of the classic triangle (row-by-row order), made once.
  std::vector<int> &pi = work->pi, &pj = work->pj;
  if (!inter && (int)pi.size() != P) {
    pi.resize(P), pj.resize(P);
    int p = 0;
    for (int i = 0; i < ncond; i++)
      for (int j = i + 1; j < ncond; j++) pi[p] = i, pj[p] = j, p++;
  }
  const int cap = work->ridge.cap, hcap = work->cap_held;
  double zsum = 0.0;
  int nvalid = 0;
  for (int m = 0; m < nsubj; m++)
    for (int v = 0; v < F; v++) {
      // Copies of the held subject are held with it: never trained on.
      const int hm = subj(m);
      // Training dyads.
      int N = 0;
      auto add_train = [&](float target, int i, int j) {
        if (N >= cap) return;
        work->ridge.y[N] = target;
        for (int k = 0; k < K; k++) work->ridge.x[(size_t)k * cap + N] = comp(k, i, j);
        N++;
      };
      if (inter) {
        for (int a = 0; a < n; a++)
          for (int b = a + 1; b < n; b++)
            if (subj(a) != hm && subj(b) != hm && subj(a) != subj(b)) add_train(nval(a, b), a, b);
      } else {
        for (int s = 0; s < nsubj; s++) {
          if (subj(s) == hm) continue;
          const float *t = tri + (size_t)subj(s) * P;
          for (int p = 0; p < P; p++) {
            if (folds != nullptr && (folds->fold[pi[p]] == v || folds->fold[pj[p]] == v)) continue;
            add_train(t[p], pi[p], pj[p]);
          }
        }
      }
      if (rsa_nn_ridge(N, K, &work->ridge, fit->ridge) == 0) continue;  // invalid fold
      // Held dyads and their predictions from the training scaling.
      int H = 0;
      auto add_held = [&](float target, int i, int j) {
        if (H >= hcap) return;
        float pred = 0.0f;
        const THD_nn_ridge_work &r = work->ridge;
        for (int k = 0; k < K; k++) pred += r.w[k] * ((comp(k, i, j) - r.mean[k]) / r.sd[k]);
        work->hy[H] = target, work->hp[H] = pred;
        H++;
      };
      if (inter) {
        for (int b = 0; b < n; b++)
          if (subj(b) != hm) add_held(nval(m, b), m, b);
      } else {
        const float *t = tri + (size_t)hm * P;
        for (int p = 0; p < P; p++) {
          if (folds != nullptr && (folds->fold[pi[p]] != v || folds->fold[pj[p]] != v)) continue;
          add_held(t[p], pi[p], pj[p]);
        }
      }
      float z = 0.0f;
      if (H >= 3) {
        double ma = 0.0, mb = 0.0;
        for (int i = 0; i < H; i++) ma += work->hy[i], mb += work->hp[i];
        ma /= H, mb /= H;
        double sxy = 0.0, sxx = 0.0, syy = 0.0;
        for (int i = 0; i < H; i++) {
          const double a = work->hy[i] - ma, b = work->hp[i] - mb;
          sxy += a * b, sxx += a * a, syy += b * b;
        }
        if (sxx > 0.0 && syy > 0.0) z = rsa_fit_cz((float)(sxy / std::sqrt(sxx * syy)));
      }
      const size_t slot = inter ? (size_t)m : (size_t)v + (size_t)F * m;
      if (foldz != nullptr) foldz[slot] = z;
      if (foldok != nullptr) foldok[slot] = 1;
      zsum += z;
      nvalid++;
      double W = 0.0;
      for (int k = 0; k < K; k++) W += work->ridge.w[k];
      if (W > 0.0)
        for (int k = 0; k < K; k++) work->wmean[k] += (float)(work->ridge.w[k] / W);
    }
  if (nvalid == 0) return 0.0f;
  for (int k = 0; k < K; k++) {
    work->wmean[k] /= (float)nvalid;
    if (wmean != nullptr) wmean[k] = work->wmean[k];
  }
  return (float)std::tanh(zsum / nvalid);
}
