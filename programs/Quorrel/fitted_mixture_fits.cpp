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

namespace {

// One nested fit's inputs and the values it reads at a pair of positions.
struct FitView {
  bool inter = false;                             // IS-RSA: the items are subjects
  int nsubj = 0, ncond = 0, n = 0, K = 0, P = 0;  // P: pairs of the classic triangle
  const float *tri = nullptr;
  const THD_rdm *neural = nullptr;
  const rsa_fit *fit = nullptr;
  const THD_rdm *const *models = nullptr;
  const int *perm_row = nullptr, *draw_row = nullptr;
  const rsa_condfold *folds = nullptr;

  // The subject at each position: its own, or the drawn one.
  int subj(int s) const { return draw_row != nullptr ? draw_row[s] : s; }
  // Component value at the items of positions i, j (subjects in IS-RSA).
  float comp(int k, int i, int j) const {
    if (inter) i = subj(i), j = subj(j);
    const int a = perm_row != nullptr ? perm_row[i] : i, b = perm_row != nullptr ? perm_row[j] : j;
    const float v = models[fit->comp[k]]->mat[(size_t)a * n + b];
    return fit->to_neural ? 1.0f - v : v;  // in the neural sense (pairs are off the diagonal)
  }
  float nval(int a, int b) const { return neural->mat[(size_t)subj(a) * n + subj(b)]; }
};

// True when the inputs make a fit: the items of every RDM, the folds'
// conditions and the drawn subjects agree with the sizes.
bool fit_inputs_valid(const FitView &f, const rsa_fit_work &work) {
  if (!f.inter && f.folds != nullptr && f.folds->ncond != f.ncond) return false;
  if (f.K < 1 || f.K > work.ridge.K || f.nsubj < 1) return false;
  if (f.inter ? (f.neural == nullptr || f.neural->n != f.n) : (f.tri == nullptr || f.ncond < 2)) return false;
  for (int k = 0; k < f.K; k++) {
    const THD_rdm *m = f.models[f.fit->comp[k]];
    if (m == nullptr || m->n != f.n) return false;
  }
  if (f.draw_row != nullptr)
    for (int s = 0; s < f.nsubj; s++)
      if (f.draw_row[s] < 0 || f.draw_row[s] >= f.nsubj) return false;
  return true;
}

// Pair index tables of the classic triangle (row-by-row order), made once.
void make_pair_tables(rsa_fit_work &work, int ncond, int P) {
  std::vector<int> &pi = work.pi, &pj = work.pj;
  if ((int)pi.size() == P) return;
  pi.resize(P), pj.resize(P);
  int p = 0;
  for (int i = 0; i < ncond; i++)
    for (int j = i + 1; j < ncond; j++) pi[p] = i, pj[p] = j, p++;
}

// The training dyads of the fold that holds subject hm (and, with
// condition folds, fold v) out: copies of the held subject are held with
// it, never trained on.  Returns their count.
int fill_training(const FitView &f, rsa_fit_work &work, int hm, int v) {
  const int cap = work.ridge.cap;
  int N = 0;
  auto add_train = [&](float target, int i, int j) {
    if (N >= cap) return;
    work.ridge.y[N] = target;
    for (int k = 0; k < f.K; k++) work.ridge.x[(size_t)k * cap + N] = f.comp(k, i, j);
    N++;
  };
  if (f.inter) {
    for (int a = 0; a < f.n; a++)
      for (int b = a + 1; b < f.n; b++)
        if (f.subj(a) != hm && f.subj(b) != hm && f.subj(a) != f.subj(b)) add_train(f.nval(a, b), a, b);
  } else {
    const std::vector<int> &pi = work.pi, &pj = work.pj;
    for (int s = 0; s < f.nsubj; s++) {
      if (f.subj(s) == hm) continue;
      const float *t = f.tri + (size_t)f.subj(s) * f.P;
      for (int p = 0; p < f.P; p++) {
        if (f.folds != nullptr && (f.folds->fold[pi[p]] == v || f.folds->fold[pj[p]] == v)) continue;
        add_train(t[p], pi[p], pj[p]);
      }
    }
  }
  return N;
}

// The held dyads of position m (subject hm; fold v) and their predictions
// from the training scaling.  Returns their count.
int fill_held(const FitView &f, rsa_fit_work &work, int m, int hm, int v) {
  const int hcap = work.cap_held;
  int H = 0;
  auto add_held = [&](float target, int i, int j) {
    if (H >= hcap) return;
    float pred = 0.0f;
    const THD_nn_ridge_work &r = work.ridge;
    for (int k = 0; k < f.K; k++) pred += r.w[k] * ((f.comp(k, i, j) - r.mean[k]) / r.sd[k]);
    work.hy[H] = target, work.hp[H] = pred;
    H++;
  };
  if (f.inter) {
    for (int b = 0; b < f.n; b++)
      if (f.subj(b) != hm) add_held(f.nval(m, b), m, b);
  } else {
    const std::vector<int> &pi = work.pi, &pj = work.pj;
    const float *t = f.tri + (size_t)hm * f.P;
    for (int p = 0; p < f.P; p++) {
      if (f.folds != nullptr && (f.folds->fold[pi[p]] != v || f.folds->fold[pj[p]] != v)) continue;
      add_held(t[p], pi[p], pj[p]);
    }
  }
  return H;
}

// Fisher z of the correlation of the H held targets and predictions (0
// below 3 dyads or without spread).
float held_fold_z(const rsa_fit_work &work, int H) {
  if (H < 3) return 0.0f;
  double ma = 0.0, mb = 0.0;
  for (int i = 0; i < H; i++) ma += work.hy[i], mb += work.hp[i];
  ma /= H, mb /= H;
  double sxy = 0.0, sxx = 0.0, syy = 0.0;
  for (int i = 0; i < H; i++) {
    const double a = work.hy[i] - ma, b = work.hp[i] - mb;
    sxy += a * b, sxx += a * a, syy += b * b;
  }
  return sxx > 0.0 && syy > 0.0 ? rsa_fit_cz((float)(sxy / std::sqrt(sxx * syy))) : 0.0f;
}

// Adds the fold's weights, normalised to sum 1, to the running mean.
void add_fold_weights(rsa_fit_work &work, int K) {
  double W = 0.0;
  for (int k = 0; k < K; k++) W += work.ridge.w[k];
  if (W > 0.0)
    for (int k = 0; k < K; k++) work.wmean[k] += (float)(work.ridge.w[k] / W);
}

}  // namespace

float rsa_fit_model_cv(int mode, int nsubj, int ncond, const float *tri, const THD_rdm *neural, const rsa_fit *fit,
                       const THD_rdm *const *models, const int *perm_row, const rsa_condfold *folds, rsa_fit_work *work,
                       float *wmean, float *foldz, unsigned char *foldok, const int *draw_row) {
  if (fit == nullptr || work == nullptr) return 0.0f;
  FitView f;
  f.inter = mode == 1;
  f.nsubj = nsubj, f.ncond = ncond, f.K = (int)fit->comp.size();
  f.n = f.inter ? nsubj : ncond;  // the items of the RDMs
  f.P = f.inter ? 0 : ncond * (ncond - 1) / 2;
  f.tri = tri, f.neural = neural, f.fit = fit, f.models = models;
  f.perm_row = perm_row, f.draw_row = draw_row, f.folds = folds;
  const int K = f.K;
  const int F = (!f.inter && folds != nullptr) ? folds->nfold() : 1;
  if (wmean != nullptr)
    for (int k = 0; k < K; k++) wmean[k] = 0.0f;
  for (int k = 0; k < K && k < (int)work->wmean.size(); k++) work->wmean[k] = 0.0f;
  if (foldok != nullptr) memset(foldok, 0, (size_t)nsubj * F);
  if (!fit_inputs_valid(f, *work)) return 0.0f;
  if (!f.inter) make_pair_tables(*work, ncond, f.P);
  double zsum = 0.0;
  int nvalid = 0;
  for (int m = 0; m < nsubj; m++)
    for (int v = 0; v < F; v++) {
      const int hm = f.subj(m);
      const int N = fill_training(f, *work, hm, v);
      if (rsa_nn_ridge(N, K, &work->ridge, fit->ridge) == 0) continue;  // invalid fold
      const float z = held_fold_z(*work, fill_held(f, *work, m, hm, v));
      const size_t slot = f.inter ? (size_t)m : (size_t)v + (size_t)F * m;
      if (foldz != nullptr) foldz[slot] = z;
      if (foldok != nullptr) foldok[slot] = 1;
      zsum += z;
      nvalid++;
      add_fold_weights(*work, K);
    }
  if (nvalid == 0) return 0.0f;
  for (int k = 0; k < K; k++) {
    work->wmean[k] /= (float)nvalid;
    if (wmean != nullptr) wmean[k] = work->wmean[k];
  }
  return (float)std::tanh(zsum / nvalid);
}
