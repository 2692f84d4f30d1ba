// The temporal nulls of a subject RDM (circular shifts, phase
// randomisation) against the numpy oracle that rebuilds every draw's series
// with np.roll and np.fft.
#include "analysis/temporal_null.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <sstream>
#include <vector>

#include <gtest/gtest.h>

#include "analysis/mrfft.h"
#include "analysis/rdm.h"
#include "analysis/rdm_vector.h"
#include "analysis/tests/numpy_fixtures.h"
#include "analysis/tests/script_oracle.h"

namespace {

const int kN = 6, kT = 16, kDraws = 60, kSeed = 9, kMinShift = 2;

// Prints, per draw, the effects of both models (r, the joint betas, or each
// model's beta beside the nuisance), the contrast r_A - r_B (r_A + r_B when B
// enters the contrasts negated), and the pivotal statistics the draws are
// counted by (each model's alone, the joint fit's or each beside the
// nuisance; the contrast's).
const char *kOracle = R"(
import quorrel_temporal_oracle as q
n, T, D, seed, mshift, joint, neg = (int(word()) for _ in range(7))
kind = "timeshift" if int(word()) else "phase"
nuis = int(word())
x = floats(n * T).reshape(n, T)
iu = np.triu_indices(n, 1)
A, B, N = (floats(n * n).reshape(n, n)[iu] for _ in range(3))
for y in q.draws(x, kind, seed, D, mshift):
    v = q.neural_rdm(y, "corr")[iu]
    r = [q.compare(v, A, "pearson"), q.compare(v, B, "pearson")]
    eff = r
    every = np.column_stack([A, B, N] if nuis else [A, B])
    cmp = [q.joint_pivots(v, m[:, None], "pearson", every)[0] for m in (A, B)]
    if joint:
        eff = list(q.joint_fit(v, np.column_stack([A, B]), "pearson"))
        cmp = list(q.joint_pivots(v, np.column_stack([A, B]), "pearson", every))
    elif nuis:
        eff = [q.joint_fit(v, np.column_stack([m, N]), "pearson")[0] for m in (A, B)]
        cmp = [q.joint_pivots(v, np.column_stack([m, N]), "pearson", every)[0] for m in (A, B)]
    sb = -1.0 if neg else 1.0
    print(*(eff + [r[0] - sb * r[1]] + cmp + [q.contrast_pivot(v, A, B, 1.0, sb, "pearson", every)]))
)";

struct Location {
  std::mt19937 g{23};
  std::vector<float> series = btest::normals(g, (size_t)kN * kT);
  THD_rdm *neural = THD_rdm_new(kN);
  THD_rdm *models[2] = {btest::random_rdm(g, kN), btest::random_rdm(g, kN)};
  THD_rdm *nuisance = btest::random_rdm(g, kN);
  THD_rdm_work *work = THD_rdm_work_new(kN, 2);
  Location() {
    std::vector<float> w1(kT), w2(kT);
    THD_rdm_fill_patterns(neural, kT, series.data(), RDM_NEURAL_CORR, w1.data(), w2.data());
  }
  ~Location() {
    THD_rdm_free(neural), THD_rdm_free(models[0]), THD_rdm_free(models[1]), THD_rdm_free(nuisance);
    THD_rdm_work_free(work);
  }
};

struct Result {
  std::vector<float> stat = std::vector<float>(2), second = stat, p = stat, z = stat, pivot = stat, mnull;
  float cdiff = 0, cp = 0, cz = 0, cpivot = 0;
  std::vector<float> cnull;
};

Result run_null(const Location &loc, const THD_shift_set *ss, const THD_phase_set *ps, int joint, int nuis,
                int neg = 0) {
  const int shift = ss != nullptr;
  std::vector<float> store(THD_temporal_buffers_size(kN, kT, shift));
  THD_temporal_buffers buf{};
  THD_temporal_buffers_layout(&buf, store.data(), kN, kT, shift);
  buf.null_rdm = THD_rdm_new(kN);
  std::vector<unsigned char> lags;
  if (shift) {
    lags.assign((size_t)kN * (kN - 1) / 2 * kT, 0);
    THD_shift_set_lags_needed(ss, lags.data());
  }
  const int ca = 0, cb = 1;
  const unsigned char negate[2] = {0, 1};
  THD_rdm *const nuisances[] = {loc.nuisance};
  const THD_temporal_input in = {loc.neural, 2, loc.models, nuis, nuis ? nuisances : nullptr, joint, 1, &ca, &cb,
                                 loc.series.data(), RDM_NEURAL_CORR, 2, ss, ps, shift ? lags.data() : nullptr,
                                 neg ? negate : nullptr, nullptr};
  Result r;
  r.mnull.assign(2 * kDraws, -1.0f);
  r.cnull.assign(kDraws, -1.0f);
  const THD_temporal_output out = {r.stat.data(), r.second.data(), r.p.data(), r.z.data(), r.mnull.data(),
                                   &r.cdiff, &r.cp, &r.cz, r.cnull.data(), r.pivot.data(), &r.cpivot};
  rsa_temporal_null_location(&in, loc.work, &buf, &out);
  THD_rdm_free(buf.null_rdm);
  return r;
}

std::string oracle_input(const Location &loc, int joint, int shift, int nuis, int neg) {
  std::ostringstream os;
  os << kN << ' ' << kT << ' ' << kDraws << ' ' << kSeed << ' ' << kMinShift << ' ' << joint << ' ' << neg << ' '
     << shift << ' ' << nuis << '\n'
     << btest::join(loc.series);
  for (const THD_rdm *m : {loc.models[0], loc.models[1], loc.nuisance})
    os << btest::join(std::vector<float>(m->mat, m->mat + kN * kN));
  return os.str();
}

// Checks the observed effects, every null row and the p of each effect
// (within the band a count at single precision can give).
void expect_matches(const Result &r, const std::vector<double> &want) {
  const int W = 6;  // values per draw
  ASSERT_EQ(want.size(), (size_t)W * kDraws);
  for (int j = 0; j < 3; j++) {
    const float obs = j < 2 ? r.stat[j] : r.cdiff;
    const float p = j < 2 ? r.p[j] : r.cp;
    const float *row = j < 2 ? r.mnull.data() + (size_t)j * kDraws : r.cnull.data();
    const int c = 3 + j;  // the column of the counted statistic
    EXPECT_NEAR(obs, want[j], 2e-5) << "effect " << j;
    const float piv = j < 2 ? r.pivot[j] : r.cpivot;
    EXPECT_NEAR(piv, want[c], 1e-4 * (1 + std::fabs(want[c]))) << "effect " << j;
    int lo = 0, hi = 0;
    for (int k = 0; k < kDraws; k++) {
      const double v = std::fabs(want[(size_t)k * W + c]);
      EXPECT_NEAR(row[k], v, 1e-4 * (1 + v)) << "effect " << j << " draw " << k;
      lo += k == 0 || v > std::fabs(want[c]) * (1 + 1e-5);
      hi += k == 0 || v >= std::fabs(want[c]) * (1 - 1e-5);
    }
    EXPECT_GE(p, (float)lo / kDraws - 1e-6) << "effect " << j;
    EXPECT_LE(p, (float)hi / kDraws + 1e-6) << "effect " << j;
  }
}

TEST(TemporalNull, ShiftAndPhaseDrawsAgreeWithNumpy) {
  struct Case {
    int shift, joint, nuis, neg;
  } cases[] = {{1, 0, 0, 0}, {1, 1, 0, 0}, {0, 0, 0, 0}, {0, 1, 0, 0},
               {1, 0, 1, 0}, {0, 0, 1, 0}, {1, 0, 0, 1}, {0, 1, 0, 1}};
  Location loc;
  ASSERT_NE(loc.work, nullptr);
  THD_shift_set *ss = THD_shift_set_build(kN, kT, kDraws, kMinShift, kSeed);
  THD_phase_set *ps = THD_phase_set_build(kN, kT, kDraws, kSeed);
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.shift ? "shift" : "phase") + (c.joint ? " joint" : c.nuis ? " nuisance" : " plain") +
                 (c.neg ? " B negated" : ""));
    const Result r = run_null(loc, c.shift ? ss : nullptr, c.shift ? nullptr : ps, c.joint, c.nuis, c.neg);
    expect_matches(r, atest::run_oracle(kOracle, oracle_input(loc, c.joint, c.shift, c.nuis, c.neg)));
  }
  THD_shift_set_free(ss);
  THD_phase_set_free(ps);
  fftnf_free();
}

// Series the null cannot use (a NaN) and a contrast naming a model that does
// not exist give the neutral result: effects 0, p 1, z 0, null rows zero.
TEST(TemporalNull, RefusedInputsGiveNeutralResult) {
  THD_shift_set *ss = THD_shift_set_build(kN, kT, kDraws, kMinShift, kSeed);
  for (int variant = 0; variant < 2; variant++) {
    Location bad;
    if (variant == 0) bad.series[5] = std::nanf("");
    std::vector<float> store(THD_temporal_buffers_size(kN, kT, 1));
    THD_temporal_buffers buf{};
    THD_temporal_buffers_layout(&buf, store.data(), kN, kT, 1);
    buf.null_rdm = THD_rdm_new(kN);
    const int ca = 0, cb = variant == 1 ? 2 : 1;
    const THD_temporal_input in = {bad.neural, 2, bad.models, 0, nullptr, 0, 1, &ca, &cb, bad.series.data(),
                                   RDM_NEURAL_CORR, 2, ss, nullptr, nullptr, nullptr, nullptr};
    Result r;
    r.mnull.assign(2 * kDraws, -1.0f);
    r.cnull.assign(kDraws, -1.0f);
    r.stat = {5, 5}, r.p = {0, 0}, r.z = {3, 3};
    const THD_temporal_output out = {r.stat.data(), r.second.data(), r.p.data(), r.z.data(), r.mnull.data(),
                                     &r.cdiff, &r.cp, &r.cz, r.cnull.data(), nullptr, nullptr};
    rsa_temporal_null_location(&in, bad.work, &buf, &out);
    THD_rdm_free(buf.null_rdm);
    for (int m = 0; m < 2; m++) {
      EXPECT_EQ(r.stat[m], 0.0f);
      EXPECT_EQ(r.p[m], 1.0f);
      EXPECT_EQ(r.z[m], 0.0f);
    }
    EXPECT_EQ(r.cp, 1.0f);
    for (float v : r.mnull) EXPECT_EQ(v, 0.0f);
    for (float v : r.cnull) EXPECT_EQ(v, 0.0f);
  }
  THD_shift_set_free(ss);
}

}  // namespace

namespace {

// The draws' ranking gives THD_rdm_rank's bits: distinct values, runs of
// ties, -0 beside +0, values below and above 64 (where the sort changes
// method), one value, and a vector holding a NaN or an infinity.
TEST(TemporalNull, DrawRankingGivesTheRankingsBits) {
  std::mt19937 rng(3);
  std::normal_distribution<float> g;
  struct Case {
    const char *what;
    int P, kind;  // kind 0 distinct, 1 ties (rounded to a tenth), 2 zeros of both signs, 3 all equal,
                  // 4 a NaN, 5 an infinity, 6 tiny values of both signs
  } cases[] = {{"one value", 1, 0},        {"3 distinct", 3, 0},      {"45 with ties", 45, 1},
               {"190 distinct", 190, 0},   {"190 with ties", 190, 1}, {"190 zeros of both signs", 190, 2},
               {"66 all equal", 66, 3},    {"190 with a NaN", 190, 4}, {"190 with an infinity", 190, 5},
               {"4950 with ties", 4950, 1}, {"190 tiny", 190, 6}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<float> v(c.P);
    for (int i = 0; i < c.P; i++) {
      const float x = g(rng);
      v[i] = c.kind == 1 ? std::round(x * 10.0f) / 10.0f
             : c.kind == 2 ? (i % 3 == 0 ? 0.0f : i % 3 == 1 ? -0.0f : x)
             : c.kind == 3 ? 0.25f
             : c.kind == 6 ? x * 1e-40f
                           : x;
    }
    if (c.kind == 4) v[c.P / 2] = std::nanf("");
    if (c.kind == 5) v[c.P - 1] = -INFINITY;
    std::vector<float> want(c.P), got = v;
    THD_rdm_rank(c.P, v.data(), want.data());
    std::vector<uint64_t> scratch(2 * (size_t)c.P);
    THD_temporal_rank(c.P, got.data(), scratch.data());
    EXPECT_EQ(0, std::memcmp(want.data(), got.data(), sizeof(float) * c.P));
  }
}

}  // namespace
