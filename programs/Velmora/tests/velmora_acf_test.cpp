// The autocorrelation-matched noise: stream arithmetic (against Python's
// exact integers, near the 32-bit edge too), the half radius (against a
// scipy root), the ladder, the weight map and the curve fit, and a full
// calibration on an icosphere whose generated fields are checked with an
// independent numpy/scipy autocorrelation estimate.
#include "programs/Velmora/velmora_acf.h"
#include "programs/Velmora/velmora_fields.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "surface/mesh/first_neighbours.h"
#include "surface/tests/curvature_test_mesh.h"
#include "tests/support/oracle.h"

namespace {

using ornu_test::parse_numbers;
using ornu_test::run_python;
using ornu_test::TempDir;

// ---- streams --------------------------------------------------------------

TEST(VelmoraAcfStreams, StatesMatchExactIntegerArithmetic) {
  // Each case is one (seed, i, s) triple, and the three stream functions are evaluated on it
  // together. The component stream uses all three values, the white stream ignores i, and the
  // basis stream ignores s and takes a fixed 16 and 3 instead.
  struct stream_case {
    uint64_t seed;
    // With i = 1 and s = INT_MAX - 1000004 the sum is exactly INT_MAX and still fits. One more in
    // s gives INT_MAX + 1, which has to wrap to INT_MIN before the multiplication.
    int i, s;
  };
  // Near and across the edge where i*1000003 + s + 1 leaves 32 bits.
  const stream_case cases[] = {{0, 0, 0},
                               {12345, 3, 17},
                               {~0ULL, 1, INT_MAX - 1000004},
                               {987654321, 1, INT_MAX - 1000003},
                               {5, 2, INT_MAX},
                               {0xFFFFFFFF00000000ULL, 63, INT_MAX - 7}};
  std::string args;
  std::string mine;
  // Each case becomes one line of three decimal numbers separated by blanks, the same layout
  // Python's print gives. The two outputs can then be compared as text, without parsing 64-bit
  // values back through a double.
  for (const stream_case &c : cases) {
    char buf[128];
    snprintf(buf, sizeof buf, "%llu %d %d ", static_cast<unsigned long long>(c.seed), c.i, c.s);
    args += buf;
    snprintf(buf, sizeof buf, "%llu %llu %llu\n",
             static_cast<unsigned long long>(acf_component_state(c.seed, c.i, c.s)),
             static_cast<unsigned long long>(velmora_stream_state(c.seed, c.s)),
             static_cast<unsigned long long>(acf_basis_state(c.seed, 16, 3, c.i)));
    mine += buf;
  }
  // Python integers do not overflow, so each wrap is written out: M cuts products to 64 bits, and
  // s32 folds the component index to a signed 32-bit value. The white stream has no such fold: at
  // s = INT_MAX its s + 1 is 2^31, not a negative number. Changing either width in the C++ code
  // would change the noise for a given seed.
  const std::string py = R"(
import sys
M = (1 << 64) - 1
C = 0xD1B54A32D192ED03
G = 0x9E3779B97F4A7C15
def mix(x):
    z = (x + G) & M
    if z == 0: return G
    z ^= z >> 30; z = (z * 0xBF58476D1CE4E5B9) & M
    z ^= z >> 27; z = (z * 0x94D049BB133111EB) & M
    return z ^ (z >> 31)
def s32(v):
    v &= 0xFFFFFFFF
    return v - (1 << 32) if v >= (1 << 31) else v
a = [int(t) for t in sys.argv[1:]]
for k in range(0, len(a), 3):
    seed, i, s = a[k:k + 3]
    comp = mix(seed ^ ((s32(i * 1000003 + s + 1) * C) & M))
    white = mix(seed ^ (((s + 1) * C) & M))
    basis = mix((((16 * 3 + i + 1) * C) & M) ^ seed ^ 0x5BF03635)
    print(comp, white, basis)
)";
  // The cases go over as a flat list of decimal strings, three per case, which is why the script
  // steps through its arguments by 3.
  std::vector<std::string> argv;
  for (const stream_case &c : cases) {
    argv.push_back(std::to_string(c.seed));
    argv.push_back(std::to_string(c.i));
    argv.push_back(std::to_string(c.s));
  }
  const ornu_test::RunResult r = run_python(py, argv);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r.out, mine);
  // The state that would be 0 becomes the golden value.
  EXPECT_EQ(velmora_mix_state(0 - 0x9E3779B97F4A7C15ULL), 0x9E3779B97F4A7C15ULL);
}

// Both draws start from the same state, and one has a mask that drops every third position. If a
// masked position skipped its draw instead of discarding it, the values after index 0 would shift
// and the exact comparison would fail. This keeps a node's noise independent of the mask.
TEST(VelmoraAcfStreams, MaskedPositionsAreDrawnAndDiscarded) {
  std::vector<float> all(50), masked(50);
  std::vector<unsigned char> mask(50, 1);
  for (int i = 0; i < 50; i += 3) mask[size_t(i)] = 0;
  velmora_draw_noise(all.data(), 50, nullptr, acf_component_state(7, 1, 9));
  velmora_draw_noise(masked.data(), 50, mask.data(), acf_component_state(7, 1, 9));
  for (int i = 0; i < 50; i++) EXPECT_EQ(masked[size_t(i)], mask[size_t(i)] ? all[size_t(i)] : 0.0f) << i;
}

// ---- the requested curve, the ladder, the weights, the fit ----------------

TEST(VelmoraAcfCurve, HalfRadiusAgreesWithScipyRoot) {
  struct curve_case {
    double a, b, c, L;
  };
  // These are a pure Gaussian, a pure exponential and two mixtures, the last on a very short scale
  // with a matching small L. The first two have closed forms: 3 * sqrt(2 ln 2) = 3.532 and 5 * ln
  // 2 = 3.466.
  const curve_case cases[] = {{1.0, 3.0, 1.0, 1.0}, {0.0, 1.0, 5.0, 2.0}, {0.6, 4.0, 9.0, 1.5}, {0.3, 0.2, 0.1, 0.05}};
  for (const curve_case &k : cases) {
    const double h = acf_half_radius(k.a, k.b, k.c, k.L);
    // The bracket from 0 to 1e4 holds a sign change for each case, since the curve minus one half
    // is 0.5 at r = 0 and about -0.5 at the far end. The parameters pass through std::to_string,
    // whose six decimals represent these values without loss.
    const ornu_test::RunResult r = run_python(
        "import sys, math\nfrom scipy.optimize import brentq\na,b,c=map(float,sys.argv[1:])\n"
        "f=lambda r: a*math.exp(-0.5*r*r/(b*b))+(1-a)*math.exp(-r/c)-0.5\nprint(repr(brentq(f,0,1e4,xtol=1e-12)))\n",
        {std::to_string(k.a), std::to_string(k.b), std::to_string(k.c)});
    ASSERT_TRUE(r.ok());
    const double want = parse_numbers(r.out).at(0);
    // Linear interpolation within one step of 0.05 L.
    EXPECT_NEAR(h, want, 0.05 * k.L * 0.05) << k.a << " " << k.b << " " << k.c;
  }
  EXPECT_EQ(acf_half_radius(1.0, 1e4, 1.0, 1.0), -1.0);  // above one half beyond 500 L
  EXPECT_EQ(acf_half_radius(0.5, 2.0, 2.0, 0.0), -1.0);  // no edge length
}

TEST(VelmoraAcfCurve, LadderScalesAndPassCompletion) {
  // K comes from the first argument and U from the second. Here K = 3.33 and U = 14.70, so U
  // exceeds 1.5 K = 5.0 and becomes the top of the ladder. The middle of five scales is the
  // geometric mean, about 7.0, as expected of a ladder that grows by a constant factor.
  double s[5];
  acf_ladder_scales(4.0, 10.0, 5, s);  // U > 1.5 K: up to U
  const double K = 2.355 * 4.0 * 0.5 / std::sqrt(2.0), U = 2.0 * 10.0 * std::log(2.0) * 1.5 / std::sqrt(2.0);
  EXPECT_NEAR(s[0], K, 1e-12);
  EXPECT_NEAR(s[4], U, 1e-12);
  EXPECT_NEAR(s[2], std::sqrt(K * U), 1e-12);
  double t[2];
  // Now U = 1.47 lies below 1.5 K, so the top falls back to 4 K = 13.32. Otherwise the ladder
  // would run downwards from K.
  acf_ladder_scales(4.0, 1.0, 2, t);  // U small: K and 4 K only
  EXPECT_NEAR(t[0], K, 1e-12);
  EXPECT_NEAR(t[1], 4.0 * K, 1e-12);

  // A zero stands for a pass count still to be filled in. The expected results fit two steps in
  // this order: zeros become twice the entry before them, or 2 at the start, and then an entry not
  // above its predecessor is raised to one more than it. {3, 3, 0, 0} thus goes through {3, 3, 6,
  // 12} to {3, 4, 6, 12}; raising first would have given 8 and 16 at the end.
  struct ladder_case {
    std::vector<int> in, out;
  };
  const ladder_case cases[] = {{{0, 0}, {2, 4}},       {{0, 0, 0}, {2, 4, 8}}, {{3, 3, 0, 0}, {3, 4, 6, 12}},
                               {{5, 1, 1}, {5, 6, 7}}, {{0, 3, 0}, {2, 3, 6}}, {{1, 1, 1, 1}, {1, 2, 3, 4}}};
  for (const ladder_case &c : cases) {
    std::vector<int> p = c.in;
    // The ladder is completed in place, and the return value is the sum of the completed counts,
    // not of the input.
    const int total = acf_complete_ladder(p.data(), int(p.size()));
    EXPECT_EQ(p, c.out);
    int sum = 0;
    for (int v : c.out) sum += v;
    EXPECT_EQ(total, sum);
  }
}

TEST(VelmoraAcfCurve, WeightsFromParams) {
  // Weights are squared parameters divided by their sum: 1, 4 and 0 over 5 give 0.2, 0.8 and 0.
  // The sign of a parameter has no effect, so a search over unrestricted parameters still yields
  // weights that are not negative and add up to 1. When all parameters are zero the sum cannot be
  // divided by, and equal weights are expected instead.
  const double p[3] = {1.0, -2.0, 0.0};
  double w[3];
  weights_from_params(p, w, 3);
  EXPECT_DOUBLE_EQ(w[0], 0.2);
  EXPECT_DOUBLE_EQ(w[1], 0.8);
  EXPECT_DOUBLE_EQ(w[2], 0.0);
  const double z[4] = {0, 0, 0, 0};
  double u[4];
  weights_from_params(z, u, 4);
  for (double v : u) EXPECT_DOUBLE_EQ(v, 0.25);
  // A cost function can only answer with a number, so a request it cannot evaluate comes back as
  // 1e30, which a minimiser will move away from. The count of 65 is also one that the calibration
  // itself refuses further down.
  double big[65] = {1.0};
  EXPECT_EQ(acf_mixture_cost(65, big), 1e30);
  EXPECT_EQ(acf_mixture_cost(2, big), 1e30);  // outside a calibration
}

TEST(VelmoraAcfCurve, FitRecoversTheModelAndRefusesTooFewBins) {
  // Thirty bins of width 0.5 cover distances 0 to 14.5, well past the half radius, so the Gaussian
  // and the exponential part can be told apart. The fourth fitted value is a full width, hence
  // twice the half radius.
  const float w = 0.5f;
  std::vector<double> v(30);
  for (int i = 0; i < 30; i++) v[size_t(i)] = acf_model_value(0.6, 2.0, 3.0, i * w);
  const float_quad q = fit_acf_curve(v.data(), 30, w);
  EXPECT_NEAR(q.a, 0.6, 0.03);
  EXPECT_NEAR(q.b, 2.0, 0.1);
  EXPECT_NEAR(q.c, 3.0, 0.2);
  EXPECT_NEAR(q.d, 2.0 * acf_half_radius(0.6, 2.0, 3.0, 0.1), 0.1);
  std::vector<double> gaps = v;
  // A value of -1 marks a bin without a usable estimate. Bins 0 to 3 keep their values, which is
  // too few for three parameters to be fitted, and the refusal is signalled by a negative a.
  for (size_t i = 4; i < gaps.size(); i++) gaps[i] = -1.0;  // only 4 usable bins
  EXPECT_LT(fit_acf_curve(gaps.data(), 30, w).a, 0.0f);
  EXPECT_LT(fit_acf_curve(v.data(), 30, 0.0f).a, 0.0f);
  // A curve that never falls to 0.5 has no fit, and that is no error line:
  // the caller warns and the run goes on.
  std::vector<double> flat(30, 0.9);
  testing::internal::CaptureStderr();
  EXPECT_LT(fit_acf_curve(flat.data(), 30, w).a, 0.0f);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err.find("ERROR"), std::string::npos) << err;
}

// ---- calibration on an icosphere ------------------------------------------

// The run's heat-kernel pass and FWHM estimate on a first-neighbour mesh
// (the same formulas as the program's smoothing stage), for a test kernel.
struct test_kernel {
  const PLIV_SurfaceObject *SO;
  std::vector<std::vector<double>> w;  // per node: self, then neighbours
  const unsigned char *mask = nullptr;

  // Each row holds the node's own weight, exp(0) = 1, and then one Gaussian weight per neighbour,
  // scaled to add up to 1 so that a constant field passes through unchanged. With six neighbours
  // at distance sigma the raw weights are 1 and six times 0.607, giving 0.216 for the node and
  // 0.131 for each neighbour.
  test_kernel(const PLIV_SurfaceObject *so, double sigma) : SO(so) {
    const PLIV_NODE_FIRST_NEIGHB *fn = SO->FN;
    w.resize(size_t(SO->N_Node));
    for (int i = 0; i < SO->N_Node; i++) {
      std::vector<double> &r = w[size_t(i)];
      r.push_back(1.0);
      for (int j = 0; j < fn->N_Neighb[i]; j++) {
        const float *a = SO->NodeList + 3 * i, *b = SO->NodeList + 3 * fn->FirstNeighb[i][j];
        const double d2 = (a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]);
        r.push_back(std::exp(-d2 / (2 * sigma * sigma)));
      }
      double s = 0;
      for (double v : r) s += v;
      for (double &v : r) v /= s;
    }
  }
  // Every pass reads the previous pass from a and writes to b, and the swap follows only when all
  // nodes are done; updating in place would make the result depend on node order. Slot 0 of a row
  // is the node itself, so neighbour j uses weight j + 1. Work is done in double and narrowed once
  // at the end. Zero passes leave the field as it was, and a negative count does too but returns
  // false.
  static bool smooth(void *data, int passes, float *f) {
    auto *k = static_cast<test_kernel *>(data);
    const int n = k->SO->N_Node;
    std::vector<double> a(f, f + n), b(static_cast<size_t>(n));
    for (int p = 0; p < passes; p++) {
      for (int i = 0; i < n; i++) {
        const std::vector<double> &r = k->w[size_t(i)];
        double s = r[0] * a[size_t(i)];
        for (int j = 0; j < k->SO->FN->N_Neighb[i]; j++)
          s += r[size_t(j + 1)] * a[size_t(k->SO->FN->FirstNeighb[i][j])];
        b[size_t(i)] = s;
      }
      a.swap(b);
    }
    for (int i = 0; i < n; i++) f[i] = float(a[size_t(i)]);
    return passes >= 0;
  }
  // The smoothness is estimated from how much neighbours differ. With field variance v and
  // edge-difference variance c, q = 1 - c / (2v) estimates the correlation across one edge, and a
  // Gaussian curve through q at the mean edge length gives the width. For q = 0.9 that is sqrt(1 /
  // 0.4214) * 2.35482, about 3.63 edge lengths.
  static float fwhm(void *data, const float *f) {
    auto *k = static_cast<test_kernel *>(data);
    const int n = k->SO->N_Node;
    double s = 0, ss = 0;
    for (int i = 0; i < n; i++) s += f[i], ss += double(f[i]) * f[i];
    const double v = (ss - s * s / n) / (n - 1);
    const PLIV_EDGE_LIST *el = k->SO->EL;
    double ds = 0, dss = 0, len = 0;
    int m = 0;
    for (int e = 0; e < el->N_EL; e++) {
      if (el->ELps[e][2] <= 0) continue;  // one row per edge
      const double d = double(f[el->EL[e][1]]) - f[el->EL[e][0]];
      ds += d, dss += d * d, len += el->Le[e], m++;
    }
    const double c = (dss - ds * ds / m) / (m - 1);
    const double q = 1.0 - 0.5 * c / v;
    // The negated test also catches NaN, which a constant field produces through 0 / 0. The
    // logarithm and root below need q strictly between 0 and 1, and -1 tells the caller there is
    // no estimate.
    if (!(q > 0 && q < 1)) return -1.0f;
    return float(len / m * std::sqrt(-1.0 / (4.0 * std::log(q))) * 2.35482);
  }
};

class VelmoraAcfSphere : public testing::Test {
 protected:
  // The surface, the kernel and the calibrated mixture are built once for the whole suite and
  // shared by its tests, because a calibration is slow compared with the checks. A test that needs
  // different weights or a different smoother makes its own copy, so the result does not depend on
  // test order. The smoother holds a plain pointer to the kernel, which must therefore outlive
  // every use of it.
  static PLIV_SurfaceObject *SO;
  static test_kernel *kernel;
  static acf_smoother sm;
  static acf_mixture *mix;
  static std::string debug;
  static constexpr double kA = 0.6, kB = 6.0, kC = 8.0;

  static void SetUpTestSuite() {
    curvature_test::Mesh m;
    curvature_test::icosphere(m, 5, 50.0f);
    // The coordinates and triangles are copied out of m, which is destroyed when this function
    // returns, while the surface object stays in use until the suite is torn down.
    auto *nodes = static_cast<float *>(malloc(sizeof(float) * m.nodes.size()));
    auto *faces = static_cast<int *>(malloc(sizeof(int) * m.faces.size()));
    std::copy(m.nodes.begin(), m.nodes.end(), nodes);
    std::copy(m.faces.begin(), m.faces.end(), faces);
    SO = PLIV_NewSO(&nodes, m.n_node(), &faces, m.n_face(), nullptr);
    // A failed ASSERT returns from this function at once and leaves mix null, which is why the
    // tests that use the mixture check it first.
    ASSERT_NE(SO, nullptr);
    ASSERT_NE(SO->EL, nullptr);
    if (SO->FN == nullptr) SO->FN = PLIV_Build_FirstNeighb(SO->EL, SO->N_Node, nullptr, 0);
    ASSERT_NE(SO->FN, nullptr);
    kernel = new test_kernel(SO, SO->EL->AvgLe);
    sm = {test_kernel::smooth, test_kernel::fwhm, kernel};
    testing::internal::CaptureStderr();
    // Five basis fields are centred on 16 passes with seed 4242. The zero radius and width leave
    // the choice to the calibration, and the debug table shows what it picks: 20 and 1 mean edge
    // lengths. The messages are kept so that a later test can search them.
    mix = calibrate_acf_mixture(SO, &sm, nullptr, 5, 16, 4242, kA, kB, kC, 0.0f, 0.0f, 2, &debug);
    calibration_log() = testing::internal::GetCapturedStderr();
  }
  static void TearDownTestSuite() {
    free_acf_mixture(mix);
    delete kernel;
    PLIV_Free_Surface_Object(SO);
  }
  static std::string &calibration_log() {
    static std::string s;
    return s;
  }
};
PLIV_SurfaceObject *VelmoraAcfSphere::SO = nullptr;
test_kernel *VelmoraAcfSphere::kernel = nullptr;
acf_smoother VelmoraAcfSphere::sm;
acf_mixture *VelmoraAcfSphere::mix = nullptr;
std::string VelmoraAcfSphere::debug;

TEST_F(VelmoraAcfSphere, CalibratedMixtureIsWellFormed) {
  ASSERT_NE(mix, nullptr) << calibration_log();
  EXPECT_EQ(mix->n_basis, 5);
  double sw = 0;
  int total = 0;
  for (int k = 0; k < mix->n_basis; k++) {
    EXPECT_GE(mix->basis_weights[k], 0.0);
    sw += mix->basis_weights[k];
    total += mix->basis_passes[k];
    // Pass counts must start at 1 or more and rise strictly, since two equal rungs would give two
    // basis fields of the same smoothness and leave their weights undetermined.
    EXPECT_GE(mix->basis_passes[k], k == 0 ? 1 : mix->basis_passes[k - 1] + 1);
    EXPECT_NE(calibration_log().find("  ACF basis " + std::to_string(k) + ": " + std::to_string(mix->basis_passes[k]) +
                                     " smoothing passes"),
              std::string::npos);
  }
  EXPECT_NEAR(sw, 1.0, 1e-12);
  // The total covers the whole ladder, rungs with zero weight included.
  EXPECT_EQ(mix->total_passes, total);
  EXPECT_GE(mix->fit_rms, 0.0);
  EXPECT_LT(mix->fit_rms, 0.05);
  EXPECT_GT(mix->fit_fwhm, 0.0);
  // gen_a is fitted to a few random verification fields, so it gets a wide margin. acf_a is the
  // request itself, carried through unchanged, and is compared exactly.
  EXPECT_NEAR(mix->gen_a, kA, 0.15);
  EXPECT_EQ(mix->acf_a, kA);
}

TEST_F(VelmoraAcfSphere, DebugTableHasOneRowPerBin) {
  ASSERT_NE(mix, nullptr);
  ASSERT_EQ(debug.rfind("# generated sd = ", 0), 0u) << debug;
  EXPECT_NE(debug.find(" (want 1)\n# basis 0: passes "), std::string::npos);
  const size_t h = debug.find("# r target predicted generated usable\n");
  ASSERT_NE(h, std::string::npos);
  // The 38 characters skipped are the column header with its newline; what follows is numbers
  // alone.
  const std::vector<double> v = parse_numbers(debug.substr(h + 38));
  const double L = SO->EL->AvgLe;
  // A quotient of 20 gives 21 bins, at 0, L, ... 20 L, and so 105 numbers in five columns. The
  // division is done in float because rounding just below 20 would lose a bin.
  const int nb = int(std::floor(float(20.0 * L) / float(L))) + 1;  // radius 20 L, width L
  ASSERT_EQ(v.size(), size_t(5 * nb));
  for (int i = 0; i < nb; i++) {
    EXPECT_NEAR(v[size_t(5 * i)], i * L, 1e-3);
    EXPECT_NEAR(v[size_t(5 * i + 1)], acf_model_value(kA, kB, kC, i * float(L)), 1e-5);
  }
  EXPECT_EQ(v[2], 1.0);  // bin 0 of every table is 1
}

// The generated fields' autocorrelation, estimated by numpy over scipy's
// shortest edge paths, follows the requested curve and not a pure Gaussian
// of the same half width.
TEST_F(VelmoraAcfSphere, GeneratedFieldsFollowTheRequestedCurve) {
  ASSERT_NE(mix, nullptr);
  TempDir dir("velmora_acf");
  ASSERT_TRUE(dir.ok());
  const int n = SO->N_Node, n_fields = 24;
  std::vector<float> fields(size_t(n) * n_fields), work(static_cast<size_t>(n));
  // Field s is drawn as simulation s under seed 99, not the calibration's 4242, so the mixture is
  // judged on noise it was not fitted to. The work buffer is scratch space reused by each call.
  for (int s = 0; s < n_fields; s++)
    ASSERT_TRUE(acf_mixture_field(SO, &sm, mix, fields.data() + size_t(s) * n, nullptr, 99, s, work.data()));
  // ASSERT macros return from the function that contains them, which requires a void result;
  // inside this lambda they leave the lambda and record the failure.
  auto dump = [&](const std::string &name, const void *p, size_t bytes) {
    FILE *f = fopen(dir.file(name).c_str(), "wb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(fwrite(p, 1, bytes, f), bytes);
    fclose(f);
  };
  dump("fields.f32", fields.data(), fields.size() * sizeof(float));
  dump("nodes.f32", SO->NodeList, size_t(n) * 3 * sizeof(float));
  dump("faces.i32", SO->FaceSetList, size_t(SO->N_FaceSet) * 3 * sizeof(int));
  // Distances run along mesh edges from every 17th node, and bins are centred on multiples of the
  // mean edge L: 1.4 L falls in bin 1 and 1.5 L in bin 2. Bin 0 is left out because it holds the
  // centre paired with itself. The comparison Gaussian is exp(-ln 2 * r^2 / h^2), which equals one
  // half at r = h just as the requested curve does, so the two differ in shape and not in width.
  const std::string py = R"(
import sys, numpy as np
from scipy.sparse import coo_matrix
from scipy.sparse.csgraph import dijkstra
from scipy.optimize import brentq
d, n, nf, a, b, c = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), *map(float, sys.argv[4:7])
X = np.fromfile(d + '/nodes.f32', np.float32).reshape(-1, 3).astype(float)
F = np.fromfile(d + '/faces.i32', np.int32).reshape(-1, 3)
Z = np.fromfile(d + '/fields.f32', np.float32).reshape(nf, n).astype(float)
Z = (Z - Z.mean(1, keepdims=True)) / Z.std(1, ddof=1, keepdims=True)
e = np.vstack([F[:, [0, 1]], F[:, [1, 2]], F[:, [2, 0]]])
e = np.unique(np.sort(e, 1), axis=0)
ln = np.linalg.norm(X[e[:, 0]] - X[e[:, 1]], axis=1)
L = ln.mean()
G = coo_matrix((np.r_[ln, ln], (np.r_[e[:, 0], e[:, 1]], np.r_[e[:, 1], e[:, 0]])), shape=(n, n)).tocsr()
cent = np.arange(0, n, 17)
D = dijkstra(G, indices=cent, limit=12 * L)
nb = 12
s = np.zeros(nb); k = np.zeros(nb)
for row, p in zip(D, cent):
    q = np.nonzero(np.isfinite(row))[0]
    bins = np.floor(row[q] / L + 0.5).astype(int)
    ok = bins < nb
    prod = (Z[:, q[ok]] * Z[:, [p]]).mean(0)
    np.add.at(s, bins[ok], prod); np.add.at(k, bins[ok], 1)
r = np.arange(1, nb) * L
emp = s[1:] / k[1:]
want = a * np.exp(-0.5 * r**2 / b**2) + (1 - a) * np.exp(-r / c)
h = brentq(lambda x: a * np.exp(-0.5 * x * x / b**2) + (1 - a) * np.exp(-x / c) - 0.5, 0, 100 * L)
gauss = np.exp(-0.5 * r**2 * (np.log(2) * 2) / h**2)  # same half width, no tail
print(np.sqrt(np.mean((emp - want)**2)), np.sqrt(np.mean((emp - gauss)**2)), np.abs(emp - want).max())
)";
  const ornu_test::RunResult r = run_python(py, {dir.path(), std::to_string(n), std::to_string(n_fields),
                                                 std::to_string(kA), std::to_string(kB), std::to_string(kC)});
  ASSERT_TRUE(r.ok());
  const std::vector<double> v = parse_numbers(r.out);
  ASSERT_EQ(v.size(), 3u);
  std::printf("numpy ACF check: rms %g (pure Gaussian %g), max %g\n", v[0], v[1], v[2]);
  EXPECT_LT(v[0], 0.05) << r.out;
  EXPECT_LT(v[2], 0.08) << r.out;
  // Closeness alone would not show that the tail is reproduced, so the error must also be under
  // half of the error against the pure Gaussian.
  EXPECT_LT(v[0], 0.5 * v[1]) << r.out;
}

TEST_F(VelmoraAcfSphere, ZeroWeightComponentDrawsNothing) {
  ASSERT_NE(mix, nullptr);
  // This is a member-wise copy whose weight pointer is redirected to a local vector. The shared
  // mixture keeps its own weights, and the copy must not be passed to free_acf_mixture.
  acf_mixture one = *mix;
  std::vector<double> w(size_t(mix->n_basis), 0.0);
  w[2] = 1.0;
  one.basis_weights = w.data();
  const int n = SO->N_Node;
  std::vector<float> f(static_cast<size_t>(n)), work(static_cast<size_t>(n)), ref(static_cast<size_t>(n));
  ASSERT_TRUE(acf_mixture_field(SO, &sm, &one, f.data(), nullptr, 5, 3, work.data()));
  // Component 2 has its own stream for seed 5 and simulation 3, so the field can be rebuilt from
  // that stream alone. Dividing by the sample standard deviation is then the whole difference; the
  // mean is not removed.
  velmora_draw_noise(ref.data(), n, nullptr, acf_component_state(5, 2, 3));
  ASSERT_TRUE(test_kernel::smooth(kernel, mix->basis_passes[2], ref.data()));
  double s = 0, ss = 0;
  for (float x : ref) s += x, ss += double(x) * x;
  const double sd = std::sqrt((ss - s * s / n) / (n - 1));
  for (int i = 0; i < n; i += 97) EXPECT_NEAR(f[size_t(i)], ref[size_t(i)] / sd, 1e-5);
}

// Out-of-mask values take no part; too few values or no variance refuse and
// leave the running sums alone.
TEST_F(VelmoraAcfSphere, AccumulationHonoursTheMask) {
  const int n = SO->N_Node, nb = 8;
  const float L = SO->EL->AvgLe;
  std::vector<unsigned char> mask(static_cast<size_t>(n));
  // The mask keeps the half of the sphere with positive z.
  for (int i = 0; i < n; i++) mask[size_t(i)] = SO->NodeList[3 * i + 2] > 0.0f;
  std::vector<float> f1(static_cast<size_t>(n)), f2(static_cast<size_t>(n));
  velmora_draw_noise(f1.data(), n, nullptr, velmora_stream_state(3, 0));
  ASSERT_TRUE(test_kernel::smooth(kernel, 3, f1.data()));
  f2 = f1;
  // The two fields agree inside the mask and hold large, different values outside it. A single
  // outside value reaching the mean, the variance or a product would make the sums differ, and
  // they are compared exactly.
  for (int i = 0; i < n; i++)
    if (!mask[size_t(i)]) f1[size_t(i)] = 1e6f, f2[size_t(i)] = -5e5f * float(i % 7);
  PLIV_LAYERED_OFFSETS *off = PLIV_Initialize_getoffsets(n);
  std::vector<double> s1(nb, 0.0), s2(nb, 0.0);
  std::vector<int> c1(nb, 0), c2(nb, 0);
  ASSERT_TRUE(accumulate_acf(SO, f1.data(), mask.data(), nb, s1.data(), c1.data(), 8 * L, L, off, 4));
  // A fresh record: the offsets' distances depend on what a record held before.
  PLIV_Free_getoffsets(off);
  off = PLIV_Initialize_getoffsets(n);
  ASSERT_TRUE(accumulate_acf(SO, f2.data(), mask.data(), nb, s2.data(), c2.data(), 8 * L, L, off, 4));
  EXPECT_EQ(s1, s2);
  EXPECT_EQ(c1, c2);
  EXPECT_EQ(s1[0], 1.0);
  EXPECT_GT(s1[1], s1[3]);  // smooth noise: correlation falls with distance
  EXPECT_GT(s1[1], 0.3);

  std::vector<unsigned char> few(static_cast<size_t>(n), 0);
  // Eight nodes are too few for an estimate, and the flat field has no variance to divide by. Both
  // calls are given s1, so the comparison with s2 afterwards shows that neither added to it.
  for (int i = 0; i < 8; i++) few[size_t(i)] = 1;
  const std::vector<float> flat(static_cast<size_t>(n), 2.0f);
  EXPECT_FALSE(accumulate_acf(SO, f1.data(), few.data(), nb, s1.data(), c1.data(), 8 * L, L, off, 1));
  EXPECT_FALSE(accumulate_acf(SO, flat.data(), nullptr, nb, s1.data(), c1.data(), 8 * L, L, off, 1));
  EXPECT_EQ(s1, s2);
  PLIV_Free_getoffsets(off);
}

TEST_F(VelmoraAcfSphere, RefusedCalibrations) {
  struct refusal {
    int n_basis, centre;
    double a, b, c;
    float radius, width;
    const char *message;
  };
  // Each row breaks one requirement and names a piece of the message it must print. A radius of 2
  // with width 1 makes only floor(2 / 1) + 1 = 3 distance bins. A Gaussian with b = 1e5 reaches
  // one half near 117,741, far beyond 500 edge lengths on this sphere.
  const refusal cases[] = {
      {5, 0, 0.5, 4, 4, 0, 0, "ladder centre"},           {1, 16, 0.5, 4, 4, 0, 0, "1 basis fields"},
      {65, 16, 0.5, 4, 4, 0, 0, "65 basis fields"},       {5, 16, 1.0, 1e5, 4, 0, 0, "never falls below 0.5"},
      {5, 16, 0.5, 4, 0.1f, 2.0f, 1.0f, "distance bins"}, {5, 16, 0.5, 0, 4, 0, 0, "impossible ACF parameters"}};
  for (const refusal &k : cases) {
    testing::internal::CaptureStderr();
    // Starting from old text shows that a refused calibration empties the table, so a caller
    // cannot mistake an earlier table for this run's.
    std::string dbg = "old";
    acf_mixture *m =
        calibrate_acf_mixture(SO, &sm, nullptr, k.n_basis, k.centre, 1, k.a, k.b, k.c, k.radius, k.width, 2, &dbg);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(m, nullptr) << k.message;
    EXPECT_NE(err.find(k.message), std::string::npos) << err;
    EXPECT_EQ(dbg, "");
    free_acf_mixture(m);
  }
}

// A smoother that counts its calls and fails from call `fail_at` on.
struct failing_smoother {
  test_kernel *k;
  long calls = 0, fail_at = -1;
  static bool smooth(void *d, int passes, float *f) {
    auto *me = static_cast<failing_smoother *>(d);
    ++me->calls;
    // The count is raised before the test, so fail_at = 1 fails the very first call, and later
    // calls keep failing. The default of -1 never triggers.
    if (me->fail_at > 0 && me->calls >= me->fail_at) return false;
    return test_kernel::smooth(me->k, passes, f);
  }
  static float fwhm(void *d, const float *f) { return test_kernel::fwhm(static_cast<failing_smoother *>(d)->k, f); }
};

// A verification field that cannot be drawn ends the draws without failing
// the calibration: the fields drawn before it are fitted, and with none the
// generated curve stays unknown (-1).
TEST_F(VelmoraAcfSphere, VerificationDrawFailureKeepsTheFit) {
  ASSERT_NE(mix, nullptr);
  // A first run without failures counts the smoothings. The same seed and settings repeat the same
  // sequence of calls, so a call number found here points to the same step in the runs below.
  failing_smoother counter{kernel};
  acf_smoother csm{failing_smoother::smooth, failing_smoother::fwhm, &counter};
  testing::internal::CaptureStderr();
  acf_mixture *ref = calibrate_acf_mixture(SO, &csm, nullptr, 5, 16, 4242, kA, kB, kC, 0.0f, 0.0f, 0, nullptr);
  testing::internal::GetCapturedStderr();
  ASSERT_NE(ref, nullptr);
  int drawn = 0;  // smoothings per verification field: one per weighted component
  for (int k = 0; k < ref->n_basis; k++) drawn += ref->basis_weights[k] > 0.0;
  // Verification comes last and draws four fields, so its calls are the final 4 * drawn. With 105
  // calls and 5 weighted components it starts at call 86. Failing there leaves no finished field,
  // while failing at 86 + 10 = 96 comes after two complete ones.
  const long verify_start = counter.calls - 4L * drawn + 1;
  struct Case {
    long fail_at;
    bool generated;
  } cases[] = {{verify_start, false}, {verify_start + 2L * drawn, true}};
  for (const Case &c : cases) {
    failing_smoother f{kernel};
    f.fail_at = c.fail_at;
    acf_smoother fsm{failing_smoother::smooth, failing_smoother::fwhm, &f};
    testing::internal::CaptureStderr();
    acf_mixture *m = calibrate_acf_mixture(SO, &fsm, nullptr, 5, 16, 4242, kA, kB, kC, 0.0f, 0.0f, 0, nullptr);
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_NE(m, nullptr) << err;
    EXPECT_NE(err.find("smoothing of component"), std::string::npos) << err;
    // The weights are settled before verification begins, so they must equal the reference run's
    // exactly.
    for (int k = 0; k < m->n_basis; k++) EXPECT_EQ(m->basis_weights[k], ref->basis_weights[k]);
    if (c.generated) {
      EXPECT_GE(m->gen_a, 0.0);
      EXPECT_NE(m->gen_a, ref->gen_a);  // two fields fitted, not four
    } else {
      EXPECT_EQ(m->gen_a, -1.0);
      EXPECT_EQ(m->gen_fwhm, -1.0);
    }
    free_acf_mixture(m);
  }
  free_acf_mixture(ref);
}

// ---- the program's steps ---------------------------------------------------

struct acf_opts {
  // Construction and destruction pair velmora_default_opts with velmora_free_opts, so a test that
  // leaves early through an ASSERT still releases its options. Sigma starts at 0 and is set later,
  // by velmora_acf_kernel_chosen or by the test itself.
  velmora_opts o;
  acf_opts(double a, double b, double c) {
    velmora_default_opts(&o);
    o.acf_mode = 1;
    o.acf_a = a, o.acf_b = b, o.acf_c = c;
    o.sigma = 0.0;
  }
  ~acf_opts() { velmora_free_opts(&o); }
};

TEST_F(VelmoraAcfSphere, ProgramStepsPrintTheirLines) {
  acf_opts t(kA, kB, kC);
  const double L = SO->EL->AvgLe;
  double eff = 0, kf = 0;
  // The effective width is twice the half radius, about 13.3 for this curve. The kernel aims at
  // that divided by sqrt(2), about 9.4, but not below 2.05 mean edge lengths.
  velmora_acf_kernel_target(&t.o, L, &eff, &kf);
  EXPECT_NEAR(eff, 2.0 * acf_half_radius(kA, kB, kC, L), 1e-12);
  EXPECT_DOUBLE_EQ(kf, std::max(2.05 * L, eff / std::sqrt(2.0)));
  testing::internal::CaptureStderr();
  // A factor of 1.0 leaves sigma at one mean edge length, and a pass count of 0 ends up as 16, the
  // centre the message reports.
  velmora_acf_kernel_chosen(&t.o, L, eff, 1.0, 0);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_DOUBLE_EQ(t.o.sigma, L);
  EXPECT_EQ(t.o.n_passes, 16);
  char want[160];
  snprintf(want, sizeof want,
           "++ ACF target: effective FWHM %.4g; kernel sigma %.4g; basis ladder centred on 16 passes", eff, L);
  EXPECT_NE(err.find(want), std::string::npos) << err;

  testing::internal::CaptureStderr();
  std::string dbg = "old";
  acf_mixture *m = velmora_acf_calibrate(SO, &sm, nullptr, &t.o, &dbg);
  err = testing::internal::GetCapturedStderr();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(dbg, "");  // verbosity 1: no diagnostic table
  EXPECT_NE(err.find("++ Calibrating ACF mixture for a=0.6 b=6 c=8 (5 basis fields)\n"), std::string::npos) << err;
  snprintf(want, sizeof want, "++   basis 4: %4d passes, weight %.4f\n", m->basis_passes[4], m->basis_weights[4]);
  EXPECT_NE(err.find(want), std::string::npos) << err;
  snprintf(want, sizeof want, "++ ACF fit RMS %.5f; %d smoothing passes per simulation\n", m->fit_rms, m->total_passes);
  EXPECT_NE(err.find(want), std::string::npos) << err;
  EXPECT_NE(err.find("++ ACF verify: requested a=0.6 b=6 c=8 -> generated a="), std::string::npos) << err;
  // The shape warning follows the verification's a; the fit itself is close.
  EXPECT_EQ(err.find("Generated noise has a=") != std::string::npos, std::fabs(m->gen_a - kA) > 0.10) << err;
  EXPECT_EQ(err.find("fits the requested curve only"), std::string::npos) << err;
  free_acf_mixture(m);

  t.o.verbosity = 0;  // quiet: nothing printed
  testing::internal::CaptureStderr();
  velmora_acf_kernel_chosen(&t.o, L, eff, 1.0, 7);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// Pure Gaussian, pure exponential and the smallest basis are accepted with
// one line per component; a fit radius below one bin stops the run.
TEST_F(VelmoraAcfSphere, RequestTable) {
  struct request {
    double a, b, c;
    int n_basis;
  };
  const request accepted[] = {{1.0, 5.0, 1.0, 5}, {0.0, 1.0, 6.0, 5}, {0.5, 5.0, 7.0, 2}};
  for (const request &q : accepted) {
    acf_opts t(q.a, q.b, q.c);
    t.o.acf_nbasis = q.n_basis;
    t.o.sigma = SO->EL->AvgLe;
    testing::internal::CaptureStderr();
    acf_mixture *m = velmora_acf_calibrate(SO, &sm, nullptr, &t.o, nullptr);
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_NE(m, nullptr) << err;
    char want[96];
    snprintf(want, sizeof want, "(%d basis fields)\n", q.n_basis);
    EXPECT_NE(err.find(want), std::string::npos) << err;
    snprintf(want, sizeof want, "++   basis %d: ", q.n_basis - 1);
    EXPECT_NE(err.find(want), std::string::npos) << err;
    // The highest index is n_basis - 1, so a line for n_basis itself would mean one component too
    // many.
    snprintf(want, sizeof want, "++   basis %d: ", q.n_basis);
    EXPECT_EQ(err.find(want), std::string::npos) << err;
    for (int k = 1; k < m->n_basis; k++) EXPECT_GT(m->basis_passes[k], m->basis_passes[k - 1]);
    free_acf_mixture(m);
  }
  acf_opts tiny(0.5, 0.05, 0.005);
  tiny.o.acf_radius = 0.001f;
  // EXPECT_EXIT runs the call in a child process, so the exit with status 1 ends that process and
  // the remaining tests go on.
  EXPECT_EXIT(velmora_acf_calibrate(SO, &sm, nullptr, &tiny.o, nullptr), testing::ExitedWithCode(1),
              "Failed to calibrate the ACF mixture");
}

TEST(VelmoraAcfProgram, ImpossibleRequestsStopTheRun) {
  acf_opts flat(1.0, 1e6, 1.0);
  double e, k;
  EXPECT_EXIT(velmora_acf_kernel_target(&flat.o, 1.0, &e, &k), testing::ExitedWithCode(1),
              "Requested ACF never falls below 0.5; check -acf a b c");
  // This curve is a reasonable request; it is the zero edge length in the next call that makes the
  // half radius -1 and leads to the same message.
  acf_opts fine(0.5, 2.0, 2.0);
  EXPECT_EXIT(velmora_acf_kernel_target(&fine.o, 0.0, &e, &k), testing::ExitedWithCode(1),
              "Requested ACF never falls below 0.5");
  // The expected text is a regular expression, so the parentheses are escaped to match literally.
  EXPECT_EXIT(velmora_acf_kernel_chosen(&fine.o, 1.0, 3.5, 0.0, 4), testing::ExitedWithCode(1),
              "Could not choose a kernel for the requested ACF \\(effective FWHM 3.5\\)");
  // With neither a surface nor smoothing functions, the step must still end in its own error
  // message and status 1 rather than in a crash.
  acf_smoother none = {nullptr, nullptr, nullptr};
  EXPECT_EXIT(velmora_acf_calibrate(nullptr, &none, nullptr, &fine.o, nullptr), testing::ExitedWithCode(1),
              "Failed to calibrate the ACF mixture");
}

}  // namespace
