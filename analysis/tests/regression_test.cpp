// Joint regression and commonality against numpy least squares, and the
// relabelling rules of their tests.
#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "analysis/commonality.h"
#include "analysis/joint_regression.h"
#include "analysis/perm_results.h"
#include "analysis/perm_sets.h"
#include "analysis/rdm_compare.h"
#include "analysis/rdm_vector.h"
#include "numpy_fixtures.h"

namespace {

THD_perm_set *random_set(int n, int nperm, uint64_t seed = 1234567) {
  THD_perm_scheme *s = THD_perm_scheme_new(n);
  s->prefer_exact = 0;
  s->seed = seed;
  s->nperm = nperm;
  THD_perm_set *set = THD_perm_set_build(s);
  THD_perm_scheme_free(s);
  return set;
}

std::vector<float> tri(const THD_rdm *r) {
  std::vector<float> v(r->n * (r->n - 1) / 2);
  THD_rdm_to_vector(r, v.data());
  return v;
}

struct Fixture {
  std::mt19937 g{31};
  static constexpr int n = 8, P = 28;
  THD_rdm *y, *m[3];
  Fixture() {
    y = btest::random_rdm(g, n);
    for (THD_rdm *&r : m) r = btest::random_rdm(g, n);
    for (int k = 0; k < n * n; k++) {
      y->mat[k] += 0.8f * m[0]->mat[k] - 0.5f * m[1]->mat[k];
      m[2]->mat[k] += 0.7f * m[0]->mat[k];
    }
  }
  ~Fixture() {
    THD_rdm_free(y);
    for (THD_rdm *r : m) THD_rdm_free(r);
  }
  std::string text() const {
    std::string s = btest::join(tri(y));
    for (THD_rdm *r : m) s += btest::join(tri(r));
    return s;
  }
};

const char *kStandardise = R"(
import sys, numpy as np
from scipy.stats import rankdata
d = np.loadtxt(sys.argv[1])
def st(v): v = v - v.mean(); s = np.sqrt((v * v).mean()); return v / s if s > 0 else 0 * v
def r2(y, X):
    if X.shape[1] == 0: return 0.0
    b = np.linalg.lstsq(X, y, rcond=None)[0]; f = X @ b
    return (f @ f) / (y @ y)
)";

TEST(JointRegression, WeightsAndPartialsAgreeWithNumpy) {
  Fixture f;
  THD_rdm_work *w = THD_rdm_work_new(f.n, 3);
  std::vector<float> yv = tri(f.y), a = tri(f.m[0]), b = tri(f.m[1]), c = tri(f.m[2]);
  const float *cols[] = {a.data(), b.data(), c.data()};
  std::string py = std::string(kStandardise) + R"(
out = []
for mode in (1, 2):
    v = [rankdata(r) if mode == 1 else r for r in d]
    v = [st(r) for r in v]; y, X = v[0], np.array(v[1:]).T
    beta = np.linalg.lstsq(X, y, rcond=None)[0]
    out += list(beta)
    for k in range(3):
        Xo = np.delete(X, k, axis=1)
        ry = y - Xo @ np.linalg.lstsq(Xo, y, rcond=None)[0]
        rx = X[:, k] - Xo @ np.linalg.lstsq(Xo, X[:, k], rcond=None)[0]
        out.append(np.corrcoef(ry, rx)[0, 1])
print(' '.join('%.9g' % x for x in out))
)";
  std::vector<double> want = btest::run_python(py, f.text());
  ASSERT_EQ(want.size(), 12u);
  for (int mode = 1; mode <= 2; mode++) {
    const double *wm = want.data() + (mode - 1) * 6;
    float wt[3], pc[3], pv[3];
    ASSERT_EQ(THD_rdm_joint_regress(f.P, yv.data(), 3, cols, mode, w, wt), 1);
    for (int k = 0; k < 3; k++) EXPECT_NEAR(wt[k], wm[k], 1e-4) << mode;
    THD_rdm_design *d = THD_rdm_design_new(f.P, 3, cols, mode, w);
    ASSERT_NE(d, nullptr);
    float wd[3];
    ASSERT_EQ(THD_rdm_design_fit(d, yv.data(), w, wd), 1);
    for (int k = 0; k < 3; k++) EXPECT_EQ(wd[k], wt[k]);
    THD_rdm_design_free(d);
    ASSERT_EQ(THD_rdm_joint_permtest(f.y, 3, f.m, 0, nullptr, mode, nullptr, w, wt, pc, pv, nullptr), 0);
    for (int k = 0; k < 3; k++) {
      EXPECT_NEAR(wt[k], wm[k], 1e-4);
      EXPECT_NEAR(pc[k], wm[3 + k], 1e-4);
    }
  }
  // One model: the weight is the correlation, and so is the partial.
  float w1, p1;
  ASSERT_EQ(THD_rdm_joint_permtest(f.y, 1, f.m, 0, nullptr, 2, nullptr, w, &w1, &p1, nullptr, nullptr), 0);
  EXPECT_NEAR(w1, THD_rdm_compare(f.P, yv.data(), a.data(), 2, nullptr, nullptr), 1e-5);
  EXPECT_EQ(p1, w1);
  // Refusals.
  float o[3];
  EXPECT_EQ(THD_rdm_joint_regress(f.P, yv.data(), 3, cols, 3, w, o), 0);
  EXPECT_EQ(THD_rdm_design_new(f.P, 3, cols, 0, w), nullptr);
  THD_rdm_work *small = THD_rdm_work_new(f.n, 1);
  EXPECT_EQ(THD_rdm_joint_permtest(f.y, 2, f.m, 0, nullptr, 2, nullptr, small, o, o, nullptr, nullptr), 1);
  THD_rdm_work_free(small);
  THD_rdm_work_free(w);
}

TEST(JointRegression, DegenerateInputs) {
  Fixture f;
  THD_rdm_work *w = THD_rdm_work_new(f.n, 3);
  // Constant neural matrix: weights 0, partials 0, p 1, result 0.
  THD_rdm *flat = THD_rdm_new(f.n);
  THD_perm_set *set = random_set(f.n, 50);
  float wt[3] = {9, 9, 9}, pc[3] = {9, 9, 9}, pv[3] = {9, 9, 9};
  EXPECT_EQ(THD_rdm_joint_permtest(flat, 3, f.m, 0, nullptr, 1, set, w, wt, pc, pv, nullptr), 0);
  for (int k = 0; k < 3; k++) {
    EXPECT_EQ(wt[k], 0.0f);
    EXPECT_EQ(pc[k], 0.0f);
    EXPECT_EQ(pv[k], 1.0f);
  }
  // A constant model among others: its weight is 0, the others unchanged.
  THD_rdm *withflat[] = {f.m[0], flat, f.m[1]}, *without[] = {f.m[0], f.m[1]};
  float a3[3], a2[2], scratch[3];
  THD_rdm_joint_permtest(f.y, 3, withflat, 0, nullptr, 2, nullptr, w, a3, scratch, nullptr, nullptr);
  THD_rdm_joint_permtest(f.y, 2, without, 0, nullptr, 2, nullptr, w, a2, scratch, nullptr, nullptr);
  EXPECT_NEAR(a3[1], 0.0f, 1e-5);
  EXPECT_NEAR(a3[0], a2[0], 1e-4);
  EXPECT_NEAR(a3[2], a2[1], 1e-4);
  // Two identical models share the effect equally.
  THD_rdm *twice[] = {f.m[0], f.m[0]};
  EXPECT_EQ(THD_rdm_joint_permtest(f.y, 2, twice, 0, nullptr, 2, nullptr, w, a2, scratch, nullptr, nullptr), 0);
  EXPECT_NEAR(a2[0], a2[1], 1e-4);
  THD_rdm_free(flat);
  THD_perm_set_free(set);
  THD_rdm_work_free(w);
}

TEST(JointRegression, FreedmanLaneSignedAndMagnitudeStores) {
  Fixture f;
  const int nperm = 200;
  THD_perm_set *set = random_set(f.n, nperm);
  THD_rdm_work *w = THD_rdm_work_new(f.n, 3);
  THD_rdm *nuis[] = {f.m[2]};
  float wt[2], pc[2], pm[2], ps[2], pt[2];
  std::vector<float> sm(2 * nperm), ss(2 * nperm), st(2 * nperm);
  ASSERT_EQ(THD_rdm_joint_permtest(f.y, 2, f.m, 1, nuis, 1, set, w, wt, pc, pm, sm.data()), 0);
  ASSERT_EQ(THD_rdm_joint_permtest_signed(f.y, 2, f.m, 1, nuis, 1, set, w, wt, pc, ps, ss.data()), 0);
  ASSERT_EQ(THD_rdm_joint_permtest_pivots(f.y, 2, f.m, 1, nuis, 1, set, w, wt, pc, pt, st.data()), 0);
  for (int k = 0; k < 2; k++) {
    EXPECT_EQ(pm[k], ps[k]);
    EXPECT_EQ(pm[k], pt[k]);
    EXPECT_GE(pm[k], 1.0f / nperm);
    EXPECT_EQ(ss[k * nperm], wt[k]);
    for (int r = 0; r < nperm; r++) EXPECT_EQ(sm[k * nperm + r], std::fabs(st[k * nperm + r]));
    EXPECT_EQ(st[k * nperm] < 0, wt[k] < 0);  // the statistic's sign is the weight's
  }
  // The planted effect of model 0 is found.
  EXPECT_LT(pm[0], 0.05f);

  // Against numpy, raw values (rank mode 2): the signed store holds the
  // relabelled weights and the magnitude store the pivotal statistics of
  // the relabelled vectors (the reduced fit's residual with its row part
  // widened, over the standard error of the full fit's row and rest
  // variances), slot 0 the observed one; the p-value counts the
  // relabellings whose statistic reaches the observed one (ties either way).
  ASSERT_EQ(THD_rdm_joint_permtest_signed(f.y, 2, f.m, 1, nuis, 2, set, w, wt, pc, ps, ss.data()), 0);
  ASSERT_EQ(THD_rdm_joint_permtest(f.y, 2, f.m, 1, nuis, 2, set, w, wt, pc, pm, sm.data()), 0);
  std::string text = f.text();
  for (int r = 0; r < nperm; r++) {
    std::vector<float> row(set->perm + r * f.n, set->perm + (r + 1) * f.n);
    text += btest::join(row);
  }
  std::string py = R"(
import sys, numpy as np
def st(v): v = v - v.mean(); s = np.sqrt((v * v).mean()); return v / s if s > 0 else 0 * v
lines = open(sys.argv[1]).read().split('\n')
d = np.array([[float(x) for x in l.split()] for l in lines[:4]])
perms = [[int(float(x)) for x in l.split()] for l in lines[4:204]]
v = [st(r) for r in d]; y = v[0]; X = np.array(v[1:]).T; n = 8; P = 28
iu = np.triu_indices(n, 1); pinv = np.linalg.pinv(X)
S = np.zeros((P, n)); S[np.arange(P), iu[0]] = 1; S[np.arange(P), iu[1]] = 1
H = lambda A: A @ np.linalg.pinv(A)
H1, Hf = H(S - S.mean(0)), H(X)
q1f, qf = np.trace(Hf @ H1), np.trace(Hf)
d1, d2 = max(n - 1 - q1f, 1), max(P - n - (qf - q1f), 1)
out = []
for k in range(2):
    Xo = np.delete(X, k, axis=1); Ho = H(Xo)
    kappa = np.sqrt((n - 1) / max(n - 1 - np.trace(Ho @ H1), 1))
    e = y - Ho @ y; f = y - e; e = e + (kappa - 1) * (H1 @ e)
    E = np.zeros((n, n)); E[iu] = e; E = E + E.T
    xr = X[:, k] - Ho @ X[:, k]; a1 = xr @ H1 @ xr; a2 = xr @ xr - a1
    def t(v):
        r = v - Hf @ v; rr = H1 @ r
        return xr @ v / np.sqrt(rr @ rr / d1 * a1 + (r @ r - rr @ rr) / d2 * a2)
    for p in perms[:20]:
        p = np.array(p); out.append((pinv @ (f + E[np.ix_(p, p)][iu]))[k])
    out.append(abs(t(y)))
    for p in perms[1:20]:
        p = np.array(p); out.append(abs(t(f + E[np.ix_(p, p)][iu])))
    obs = abs(t(y))
    null = np.array([abs(t(f + E[np.ix_(p, p)][iu])) for p in map(np.array, perms[1:])])
    out += [1 + np.sum(null > obs * (1 + 1e-5)), 1 + np.sum(null >= obs * (1 - 1e-5))]
print(' '.join('%.9g' % x for x in out))
)";
  std::vector<double> want = btest::run_python(py, text);
  ASSERT_EQ(want.size(), 84u);
  for (int k = 0; k < 2; k++) {
    const double *wk = want.data() + k * 42;
    for (int r = 0; r < 20; r++) {
      if (r > 0) {
        EXPECT_NEAR(ss[k * nperm + r], wk[r], 2e-4) << k << " " << r;
      }
      EXPECT_NEAR(sm[k * nperm + r], wk[20 + r], 2e-4 * (1 + wk[20 + r])) << k << " " << r;
    }
    EXPECT_EQ(pm[k], ps[k]);
    EXPECT_GE(ps[k] * nperm, wk[40] - 0.5) << k;
    EXPECT_LE(ps[k] * nperm, wk[41] + 0.5) << k;
  }
  THD_rdm_work_free(w);
  THD_perm_set_free(set);
}

TEST(JointRegression, ModelIntercorrelations) {
  Fixture f;
  THD_rdm_work *w = THD_rdm_work_new(f.n, 3);
  float out[9];
  THD_rdm_model_intercorr(3, f.m, 2, w, out);
  std::vector<float> a = tri(f.m[0]), c = tri(f.m[2]);
  EXPECT_EQ(out[0], 1.0f);
  EXPECT_EQ(out[4], 1.0f);
  EXPECT_FLOAT_EQ(out[2], THD_rdm_compare(f.P, a.data(), c.data(), 2, nullptr, nullptr));
  EXPECT_EQ(out[2], out[6]);
  THD_rdm_work_free(w);
}

TEST(Commonality, PartitionsAgreeWithNumpy) {
  Fixture f;
  THD_rdm_work *w = THD_rdm_work_new(f.n, 3);
  std::vector<float> yv = tri(f.y), a = tri(f.m[0]), b = tri(f.m[1]), c = tri(f.m[2]);
  std::string py = std::string(kStandardise) + R"(
v = [st(r) for r in d]; y = v[0]; A, B, C = v[1], v[2], v[3]
def R(*m): return r2(y, np.array(m).T)
ra, rb, rc, rab, rac, rbc, rabc = R(A), R(B), R(C), R(A, B), R(A, C), R(B, C), R(A, B, C)
two = [rab - rb, rab - ra, ra + rb - rab, (rab - rb) / (1 - rb), (rab - ra) / (1 - ra)]
three = [rabc - rbc, rabc - rac, rabc - rab, rac + rbc - rc - rabc, rab + rbc - rb - rabc,
         rab + rac - ra - rabc, ra + rb + rc - rab - rac - rbc + rabc,
         (rabc - rbc) / (1 - rbc), (rabc - rac) / (1 - rac), (rabc - rab) / (1 - rab)]
print(' '.join('%.9g' % x for x in two + three))
)";
  std::vector<double> want = btest::run_python(py, f.text());
  ASSERT_EQ(want.size(), 15u);
  float c2[5], c3[10];
  ASSERT_EQ(THD_commonality2(f.P, yv.data(), a.data(), b.data(), 2, w, c2), 0);
  for (int k = 0; k < 5; k++) EXPECT_NEAR(c2[k], want[k], 1e-5) << k;
  ASSERT_EQ(THD_commonality3(f.P, yv.data(), a.data(), b.data(), c.data(), 2, w, c3), 0);
  for (int k = 0; k < 10; k++) EXPECT_NEAR(c3[k], want[5 + k], 1e-5) << k;
  // Identical models: no unique parts, common = R2(A).
  ASSERT_EQ(THD_commonality2(f.P, yv.data(), a.data(), a.data(), 2, w, c2), 0);
  EXPECT_NEAR(c2[0], 0.0f, 1e-6);
  EXPECT_NEAR(c2[1], 0.0f, 1e-6);
  EXPECT_NEAR(c2[3], 0.0f, 1e-6);
  // C identical to B: uniq_C and its partial R2 vanish.
  ASSERT_EQ(THD_commonality3(f.P, yv.data(), a.data(), b.data(), b.data(), 2, w, c3), 0);
  EXPECT_NEAR(c3[2], 0.0f, 1e-6);
  EXPECT_NEAR(c3[9], 0.0f, 1e-6);
  EXPECT_EQ(THD_commonality2(f.P, yv.data(), a.data(), b.data(), 3, w, c2), 1);
  THD_rdm_work_free(w);
}

TEST(Commonality, RelabellingTests) {
  Fixture f;
  const int nperm = 100;
  THD_perm_set *set = random_set(f.n, nperm);
  THD_rdm_work *w = THD_rdm_work_new(f.n, 3);
  float v2[5], p2[5], z2[5], v3[10], p3[10], z3[10];
  std::vector<float> store(10 * nperm);
  // Without a set: p -1, z 0, values written.
  ASSERT_EQ(THD_commonality2_permtest(f.y, f.m[0], f.m[1], 1, nullptr, w, v2, p2, z2, nullptr), 0);
  for (int k = 0; k < 5; k++) {
    EXPECT_EQ(p2[k], -1.0f);
    EXPECT_EQ(z2[k], 0.0f);
  }
  EXPECT_GT(v2[0], 0.0f);
  ASSERT_EQ(THD_commonality2_permtest(f.y, f.m[0], f.m[1], 1, set, w, v2, p2, z2, store.data()), 0);
  for (int k = 0; k < 5; k++) {
    EXPECT_GE(p2[k], 0.0f);
    EXPECT_LE(p2[k], 1.0f);
  }
  EXPECT_LT(p2[0], 0.1f);  // model A's planted unique effect
  {
    // Blocks 0 (|uniq_A*|, Freedman-Lane on B's fit) and 2 (|common*|, whole
    // matrix relabelled) against numpy, raw values.
    ASSERT_EQ(THD_commonality2_permtest(f.y, f.m[0], f.m[1], 2, set, w, v2, p2, z2, store.data()), 0);
    std::string text = f.text();
    for (int r = 0; r < 10; r++) {
      std::vector<float> row(set->perm + r * f.n, set->perm + (r + 1) * f.n);
      text += btest::join(row);
    }
    std::string py = R"(
import sys, numpy as np
def st(v): v = v - v.mean(); s = np.sqrt((v * v).mean()); return v / s if s > 0 else 0 * v
lines = open(sys.argv[1]).read().split('\n')
d = np.array([[float(x) for x in l.split()] for l in lines[:4]])
perms = [np.array([int(float(x)) for x in l.split()]) for l in lines[4:14]]
n = 8; iu = np.triu_indices(n, 1)
def r2(y, X):
    b = np.linalg.lstsq(X, y, rcond=None)[0]; g = X @ b; return (g @ g) / (y @ y)
def parts(y, a, b):
    ra, rb, rab = r2(y, a[:, None]), r2(y, b[:, None]), r2(y, np.array([a, b]).T)
    return [rab - rb, rab - ra, ra + rb - rab]
y, a, b = st(d[0]), st(d[1]), st(d[2])
beta = (b @ y) / (b @ b); fit = b * beta; e = y - fit
E = np.zeros((n, n)); E[iu] = e; E = E + E.T
Y = np.zeros((n, n)); Y[iu] = d[0]; Y = Y + Y.T
out = []
for p in perms: out.append(abs(parts(fit + E[np.ix_(p, p)][iu], a, b)[0]))
for p in perms: out.append(abs(parts(st(Y[np.ix_(p, p)][iu]), a, b)[2]))
print(' '.join('%.9g' % x for x in out))
)";
    std::vector<double> want = btest::run_python(py, text);
    ASSERT_EQ(want.size(), 20u);
    for (int r = 0; r < 10; r++) {
      EXPECT_NEAR(store[0 * nperm + r], want[r], 1e-5) << r;
      EXPECT_NEAR(store[2 * nperm + r], want[10 + r], 1e-5) << r;
    }
  }
  {
    // C identical to B: the reduced fit of the A test falls back to B alone, so
    // its relabelled uniq_A values are those of the two-model test.
    std::vector<float> s2(5 * nperm), s3(10 * nperm);
    ASSERT_EQ(THD_commonality2_permtest(f.y, f.m[0], f.m[1], 2, set, w, v2, p2, z2, s2.data()), 0);
    ASSERT_EQ(THD_commonality3_permtest(f.y, f.m[0], f.m[1], f.m[1], 2, set, w, v3, p3, z3, s3.data()), 0);
    EXPECT_NEAR(v3[0], v2[0], 1e-6);
    for (int r = 1; r < nperm; r++) EXPECT_NEAR(s3[r], s2[r], 1e-5) << r;
  }
  ASSERT_EQ(THD_commonality3_permtest(f.y, f.m[0], f.m[1], f.m[2], 1, set, w, v3, p3, z3, nullptr), 0);
  for (int k = 0; k < 10; k++) EXPECT_GE(p3[k], 1.0f / nperm);  // identity always counts
  // Over subjects: the group value is the mean of the per-subject values.
  const int S = 3;
  std::vector<float> subj;
  for (int s = 0; s < S; s++) {
    std::vector<float> t = tri(f.y);
    for (size_t k = 0; k < t.size(); k++) t[k] += 0.3f * s * (float)((k * 7) % 5);
    subj.insert(subj.end(), t.begin(), t.end());
  }
  std::vector<float> per(5 * S), per3(10 * S);
  float g2[5], gp[5], gz[5], g3[10], gp3[10];
  ASSERT_EQ(THD_commonality2_multi(S, f.n, subj.data(), f.m[0], f.m[1], 1, set, w, g2, gp, gz,
                                   nullptr, per.data()),
            0);
  ASSERT_EQ(THD_commonality3_multi(S, f.n, subj.data(), f.m[0], f.m[1], f.m[2], 1, set, w, g3,
                                   gp3, nullptr, nullptr, per3.data()),
            0);
  for (int k = 0; k < 5; k++) {
    EXPECT_NEAR(g2[k], (per[k * S] + per[k * S + 1] + per[k * S + 2]) / 3.0f, 1e-6);
    EXPECT_GE(gp[k], 1.0f / nperm);
  }
  for (int s = 0; s < S; s++) {
    double sum = 0.0;
    for (int k = 0; k < 7; k++) sum += per3[k * S + s];
    float one[10];
    THD_commonality3(f.P, subj.data() + s * f.P, tri(f.m[0]).data(), tri(f.m[1]).data(),
                     tri(f.m[2]).data(), 1, w, one);
    EXPECT_NEAR(one[0], per3[s], 1e-6);
    EXPECT_GT(sum, 0.0);
  }
  THD_rdm_work_free(w);
  THD_perm_set_free(set);
}

}  // namespace

// The identity relabelling reproduces the observed data, so it always
// counts: no p of the single-matrix test falls below 1/nperm, whatever the
// rounding of the rebuilt reduced-model data.
TEST(Commonality, IdentityRowAlwaysCounts) {
  const int n = 9, nperm = 20;
  THD_perm_set *set = random_set(n, nperm);
  THD_rdm_work *w = THD_rdm_work_new(n, 3);
  std::mt19937 g(7);
  int below = 0;
  for (int trial = 0; trial < 200; trial++) {
    THD_rdm *y = btest::random_rdm(g, n), *a = btest::random_rdm(g, n), *b = btest::random_rdm(g, n);
    for (int k = 0; k < n * n; k++) y->mat[k] += 3.0f * a->mat[k] + 2.0f * b->mat[k];
    float v[5], p[5], z[5];
    for (int rank_mode = 1; rank_mode <= 2; rank_mode++) {
      ASSERT_EQ(THD_commonality2_permtest(y, a, b, rank_mode, set, w, v, p, z, nullptr), 0);
      for (int k = 0; k < 5; k++)
        if (p[k] < 1.0f / nperm) below++;
    }
    THD_rdm_free(y), THD_rdm_free(a), THD_rdm_free(b);
  }
  EXPECT_EQ(below, 0);
  THD_rdm_work_free(w);
  THD_perm_set_free(set);
}

// The Freedman-Lane loop of one unique component on its own gives the counts
// and null blocks of the whole single-matrix test.
TEST(Commonality, UniqueNullMatchesTheWholeTest) {
  Fixture f;
  const int nperm = 50;
  THD_perm_set *set = random_set(f.n, nperm);
  THD_rdm_work *w = THD_rdm_work_new(f.n, 3);
  float v[5], p[5], z[5];
  std::vector<float> whole(5 * nperm);
  ASSERT_EQ(THD_commonality2_permtest(f.y, f.m[0], f.m[1], 2, set, w, v, p, z, whole.data()), 0);
  std::vector<float> y = tri(f.y), a = tri(f.m[0]), b = tri(f.m[1]);
  for (auto *vec : {&y, &a, &b}) ASSERT_EQ(THD_vec_standardize(f.P, vec->data()), 1);
  double obs[5];
  THD_commonality2_parts(f.P, y.data(), a.data(), b.data(), obs);
  for (int tested = 0; tested < 2; tested++) {
    int counts[5] = {0};
    std::vector<float> store(5 * nperm, -1.0f);
    THD_commonality2_unique_null(f.P, f.n, tested, y.data(), a.data(), b.data(), obs, set, w, counts,
                                 store.data());
    const int ui = tested, gi = 3 + tested;  // the unique part and its partial R2
    for (int k : {ui, gi}) {
      EXPECT_EQ(counts[k], (int)std::lround(p[k] * nperm)) << k;
      for (int r = 0; r < nperm; r++) EXPECT_FLOAT_EQ(store[(size_t)k * nperm + r], whole[(size_t)k * nperm + r]);
    }
    EXPECT_GE(counts[ui], 1);  // the identity row counts
  }
  THD_rdm_work_free(w);
  THD_perm_set_free(set);
}

// A null study of n subjects beside cols nuisance columns: each subject's
// covariates c_q are correlated rho with the model's score a, the model is
// the row effect a_i + a_j (as AnnaK and every -ortvec sum are), and the
// neural pairs follow c_1 and a subject effect no column holds, plus noise.
struct NullStudy {
  int n, cols;
  std::vector<THD_rdm *> nuis;
  THD_rdm *y, *model;
  NullStudy(int n_, int cols_) : n(n_), cols(cols_), y(THD_rdm_new(n_)), model(THD_rdm_new(n_)) {
    for (int q = 0; q < 2 * cols; q++) nuis.push_back(THD_rdm_new(n));
  }
  ~NullStudy() {
    for (THD_rdm *r : nuis) THD_rdm_free(r);
    THD_rdm_free(y), THD_rdm_free(model);
  }
  static void put(THD_rdm *r, int i, int j, float v) { r->mat[i * r->n + j] = r->mat[j * r->n + i] = v; }
  // New covariates and model.
  void subjects(std::mt19937 &g, float rho) {
    std::normal_distribution<float> z;
    a.resize(n), c.assign((size_t)cols * n, 0.0f);
    for (float &v : a) v = z(g);
    for (int q = 0; q < cols; q++)
      for (int i = 0; i < n; i++) c[(size_t)q * n + i] = rho * a[i] + std::sqrt(1 - rho * rho) * z(g);
    for (int i = 0; i < n; i++)
      for (int j = i; j < n; j++) {
        put(model, i, j, a[i] + a[j]);
        for (int q = 0; q < cols; q++) {
          const float ci = c[(size_t)q * n + i], cj = c[(size_t)q * n + j];
          put(nuis[2 * q], i, j, std::fabs(ci - cj)), put(nuis[2 * q + 1], i, j, ci + cj);
        }
      }
  }
  // New neural pairs for the same subjects.
  void neural(std::mt19937 &g, float subject_effect, float nuisance_effect) {
    std::normal_distribution<float> z;
    std::vector<float> u(n);
    for (float &v : u) v = z(g);
    for (int i = 0; i < n; i++)
      for (int j = i; j < n; j++) put(y, i, j, nuisance_effect * (c[i] + c[j]) + subject_effect * (u[i] + u[j]) + z(g));
  }
  std::vector<float> a, c;
};

// Over 2000 null studies, each with its own relabellings, the joint test
// rejects at 0.05 within two standard errors of the level beside the
// difference and sum of one covariate collinear with the model (10
// subjects, strong subject effects), and in 0.035-0.065 at 8 subjects
// beside three collinear columns (six nuisance RDMs), where relabelling the
// reduced fit's residual as it stands and judging it by the partial
// correlation rejected in 0.13-0.19; the reported weight is the one-shot
// fit's.
TEST(JointRegression, RelabellingHoldsItsLevelBesideRowEffectNuisances) {
  struct Case {
    int n, cols, rank_mode;
    float rho, subject_effect, nuisance_effect;
    bool two_se;  // within two standard errors of 0.05, else within 0.035-0.065
  } cases[] = {{10, 1, 2, 0.95f, 3.0f, 1.0f, true}, {8, 3, 1, 0.9f, 1.0f, 0.3f, false},
               {8, 3, 2, 0.9f, 1.0f, 0.3f, false}};
  const int nperm = 200, studies = 2000;
  std::mt19937 g(2027);
  for (const Case &cs : cases) {
    NullStudy st(cs.n, cs.cols);
    THD_rdm_work *w = THD_rdm_work_new(cs.n, 1 + 2 * cs.cols);
    THD_perm_set *set = nullptr;
    int rejected = 0, same = 0;
    for (int s = 0; s < studies; s++) {
      THD_perm_set_free(set);
      set = random_set(cs.n, nperm, 1000 + s);
      st.subjects(g, cs.rho);
      st.neural(g, cs.subject_effect, cs.nuisance_effect);
      float wt, pc, pv, one[7];
      ASSERT_EQ(THD_rdm_joint_permtest(st.y, 1, &st.model, 2 * cs.cols, st.nuis.data(), cs.rank_mode, set, w, &wt, &pc,
                                       &pv, nullptr),
                0);
      rejected += cs.two_se ? pv < 0.05f : pv <= 0.05f;
      std::vector<std::vector<float>> tv{tri(st.y), tri(st.model)};
      for (THD_rdm *r : st.nuis) tv.push_back(tri(r));
      std::vector<const float *> cols;
      for (size_t k = 1; k < tv.size(); k++) cols.push_back(tv[k].data());
      ASSERT_EQ(THD_rdm_joint_regress(cs.n * (cs.n - 1) / 2, tv[0].data(), (int)cols.size(), cols.data(), cs.rank_mode,
                                      w, one),
                1);
      same += wt == one[0];
    }
    const double rate = (double)rejected / studies, se = std::sqrt(0.05 * 0.95 / studies);
    const bool held = cs.two_se ? std::fabs(rate - 0.05) <= 2 * se : rate >= 0.035 && rate <= 0.065;
    EXPECT_TRUE(held) << "n " << cs.n << " cols " << cs.cols << " rank mode " << cs.rank_mode << ": rejection rate "
                      << rate;
    EXPECT_EQ(same, studies);
    THD_rdm_work_free(w);
    THD_perm_set_free(set);
  }
}

// Family-wise, as Quorrel's maps do it: studies of L locations (new neural
// pairs each, one set of relabellings) whose maxima over the locations of
// the magnitude stores (the pivotal statistics) judge each location's own.
// At 30 locations and 200 relabellings the study rejects within two
// standard errors of 0.05; the per-location p-values' smallest over the
// locations (min-p) could not go below about 30 / 200 there.
TEST(JointRegression, FamilyWiseMaximumOfThePivotalStatisticHoldsItsLevel) {
  const int n = 8, cols = 1, L = 30, nperm = 200, families = 600;
  NullStudy st(n, cols);
  THD_rdm_work *w = THD_rdm_work_new(n, 3);
  THD_perm_set *set = nullptr;
  std::mt19937 g(4049);
  std::vector<float> mag(nperm), top(nperm), own((size_t)L);
  int fwe = 0, small = 0;
  for (int s = 0; s < families; s++) {
    THD_perm_set_free(set);
    set = random_set(n, nperm, 90000 + s);
    st.subjects(g, 0.9f);
    std::fill(top.begin(), top.end(), 0.0f);
    for (int l = 0; l < L; l++) {
      st.neural(g, 0.5f + 0.1f * (l % 6), 0.3f);  // locations whose subject effects differ
      float wt, pc, pv;
      ASSERT_EQ(THD_rdm_joint_permtest(st.y, 1, &st.model, 2, st.nuis.data(), 1, set, w, &wt, &pc, &pv, mag.data()), 0);
      own[l] = mag[0];
      for (int r = 0; r < nperm; r++) top[r] = std::max(top[r], mag[r]);
    }
    std::sort(top.begin(), top.end());
    float best = 1.0f;
    for (int l = 0; l < L; l++)
      best = std::min(best, THD_perm_tail_fraction(top.data(), nperm, own[l]));
    fwe += best <= 0.05f;
    small += best < 0.05f * 0.5f;
  }
  const double rate = (double)fwe / families, se = std::sqrt(0.05 * 0.95 / families);
  EXPECT_LE(std::fabs(rate - 0.05), 2 * se) << "family-wise rate " << rate;
  EXPECT_GT(small, 0) << "no family-wise p below 0.025";
  THD_rdm_work_free(w);
  THD_perm_set_free(set);
}
