// The value-to-colour mapping against an independent numpy form of its
// rules, on random values and maps, plus the cases where it must refuse.
#include "surface/colour/value_colour_mapping.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "surface/colour/colour_map_linearise.h"
#include "surface/log/arrays_2d.h"
#include "tests/support/env_guard.h"
#include "tests/support/oracle.h"

namespace {

// Owns one heap-built colour map for the length of a test: the constructor fills n rows of ncomp
// random components, and the destructor gives the whole map to PLIV_Free_ColorMap. Tests that need
// further fields, such as Sgn or frac, set them on cm afterwards.
struct MapHolder {
  PLIV_COLOR_MAP *cm = nullptr;
  MapHolder(int n, int ncomp, std::mt19937 &rng, bool with_keys, int empty_row = -1) {
    cm = static_cast<PLIV_COLOR_MAP *>(std::calloc(1, sizeof(PLIV_COLOR_MAP)));
    cm->N_Col = n;
    cm->N_Comp = ncomp;
    cm->M = static_cast<float **>(PLIV_allocate2D(n, ncomp, 4));
    std::uniform_real_distribution<float> u(0.0f, 1.0f);
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < ncomp; ++j) cm->M[i][j] = u(rng);
    // Only the first component turns negative; the others keep their random values, so a -1 in
    // column 0 is what marks the row.
    if (empty_row >= 0) cm->M[empty_row][0] = -1.0f;
    if (with_keys) {
      cm->idvec = static_cast<int *>(std::calloc(n, sizeof(int)));
      // Keys run 1, 4, 7 and so on, so whole numbers such as 2 or 3 match no row and the key case
      // meets both hits and misses.
      for (int i = 0; i < n; ++i) cm->idvec[i] = 3 * i + 1;
    }
  }
  ~MapHolder() { PLIV_Free_ColorMap(cm); }
};

// One row of settings for the numpy comparison. mr0 and mr1 become MaskRange, ir0 and ir1 become
// IntRange; both pairs are written to the options even when applymask or applyclip is off.
struct Case {
  const char *name;
  int mode;
  float vmin, vmax;
  bool maskzero, applymask;
  float mr0, mr1;
  bool applyclip;
  double ir0, ir1;
  float bright;
  bool keys;
  // -1 leaves the map without an empty row; any other value must stay below 7, the smallest map
  // the test builds.
  int empty_row;
  float lo, hi;   // range of the random values
  bool integers;  // round the values (direct and key modes)
};

// The random values reach past the colour range in several rows: "interpolate" draws from -3 to 3
// against a range of -1.5 to 2, so values fall below, inside and above it.
const Case kCases[] = {
    {"interpolate", 3, -1.5f, 2.0f, true, false, 0, 0, false, 0, 0, 1.0f, false, -1, -3, 3, false},
    {"nearest", 2, 0.0f, 1.0f, false, false, 0, 0, false, 0, 0, 1.0f, false, -1, -0.5f, 1.5f, false},
    {"symmetric", 3, -2.0f, 2.0f, true, false, 0, 0, false, 0, 0, 1.0f, false, -1, -3, 3, false},
    {"mask range + clip", 3, 0.0f, 9.0f, true, true, -0.5f, 0.5f, true, -1.0, 1.5, 1.0f, false, -1, -2, 2, false},
    {"bright + empty row", 2, -1.0f, 1.0f, false, false, 0, 0, false, 0, 0, 0.6f, false, 3, -1, 1, false},
    {"empty range", 3, 0.5f, 0.5f, true, false, 0, 0, false, 0, 0, 1.0f, false, -1, -1, 1, false},
    {"direct index", 1, 0.0f, 1.0f, false, false, 0, 0, false, 0, 0, 1.0f, false, 2, -3, 12, false},
    {"direct keys", 1, -1.0f, -1.0f, false, false, 0, 0, false, 0, 0, 1.0f, true, 1, -2, 32, true},
};

// Nine significant digits bring a float back unchanged from text, so the script starts from the
// same numbers as the C++ side.
std::string fmt(double v) {
  std::ostringstream o;
  o.precision(9);
  o << v;
  return o.str();
}

}  // namespace

// Runs each case with 3 and 4 components per map row, writes the inputs to a text file, and
// compares the mapping's mask flags and colours with what the script prints for that file.
TEST(ValueColourMapping, AgreesWithNumpyOnRandomData) {
  ornu_test::TempDir dir("huemark");
  ASSERT_TRUE(dir.ok());
  // One fixed-seed generator feeds map sizes, map rows and values in turn, so a new draw or a case
  // inserted early changes the data of the cases after it.
  std::mt19937 rng(20261228);
  const std::string script = std::string(ORNU_SOURCE_ROOT) + "/surface/tests/colour_mapping_oracle.py";
  for (const Case &c : kCases) {
    SCOPED_TRACE(c.name);
    for (int ncomp : {3, 4}) {
      // Gives 7 to 26 rows.
      const int ncol = 7 + static_cast<int>(rng() % 20);
      MapHolder map(ncol, ncomp, rng, c.keys, c.empty_row);
      const int nv = 300;
      std::vector<float> v(nv);
      std::uniform_real_distribution<float> u(c.lo, c.hi);
      for (float &x : v) x = c.integers ? std::round(u(rng)) : u(rng);
      // Random draws would hardly hit these exactly, so the zero and both ends of the range are
      // put in by hand, after any rounding.
      v[0] = 0.0f;
      v[1] = c.vmin;
      v[2] = c.vmax;
      std::vector<unsigned char> pre(nv, 0);
      pre[5] = 1;  // a flag set by the caller stays set

      PLIV_HUEMARK_OPT *opt = PLIV_HuemarkOptInit();
      ASSERT_NE(opt, nullptr);
      opt->interpmode = c.mode;
      opt->MaskZero = c.maskzero;
      opt->ApplyMask = c.applymask;
      opt->MaskRange[0] = c.mr0;
      opt->MaskRange[1] = c.mr1;
      opt->ApplyClip = c.applyclip;
      opt->IntRange[0] = c.ir0;
      opt->IntRange[1] = c.ir1;
      opt->BrightFact = c.bright;
      // The same three numbers stand as text in the input written below; change both together.
      opt->MaskColor[0] = 0.9f;
      opt->MaskColor[1] = 0.5f;
      opt->MaskColor[2] = 0.25f;

      // The input has to be written before PLIV_Huemark runs, since that call may clip v in place
      // and scale the mask colour held in opt.
      std::ostringstream in;
      in << ncol << " " << ncomp << "\n";
      for (int i = 0; i < ncol; ++i)
        for (int j = 0; j < ncomp; ++j) in << fmt(map.cm->M[i][j]) << " ";
      in << "\n" << (c.keys ? 1 : 0) << "\n";
      if (c.keys)
        for (int i = 0; i < ncol; ++i) in << map.cm->idvec[i] << " ";
      in << "\n"
         << c.mode << " " << fmt(c.vmin) << " " << fmt(c.vmax) << " " << c.maskzero << " " << c.applymask << " "
         << fmt(c.mr0) << " " << fmt(c.mr1) << " " << c.applyclip << " " << fmt(c.ir0) << " " << fmt(c.ir1) << " "
         << fmt(c.bright) << " 0.9 0.5 0.25\n"
         << nv << "\n";
      for (float x : v) in << fmt(x) << " ";
      in << "\n";
      // Without the cast an unsigned char would go out as a raw character instead of 0 or 1.
      for (unsigned char m : pre) in << int(m) << " ";
      in << "\n";
      const std::string input = dir.file("case.txt");
      ASSERT_TRUE(ornu_test::write_file(input, in.str()));

      std::vector<float> before(map.cm->M[0], map.cm->M[0] + ncomp);
      PLIV_COLOR_SCALED_VECT *SV = PLIV_Create_ColorScaledVect(nv, 0);
      ASSERT_NE(SV, nullptr);
      for (int i = 0; i < nv; ++i) SV->isMasked[i] = pre[i];
      ASSERT_TRUE(PLIV_Huemark(v.data(), nv, c.vmin, c.vmax, map.cm, opt, SV));

      const auto r = ornu_test::run_python_file(script, {input});
      ASSERT_TRUE(r.ok());
      const std::vector<double> want = ornu_test::parse_numbers(r.out);
      // The script answers with four numbers per value: the mask flag, then three colour
      // components, so value i starts at want[4 * i].
      ASSERT_EQ(want.size(), static_cast<size_t>(4 * nv));
      int mismatches = 0;
      // Stops after five bad values, which keeps a broken rule from flooding the log.
      for (int i = 0; i < nv && mismatches < 5; ++i) {
        bool bad = (SV->isMasked[i] != 0) != (want[4 * i] != 0);
        for (int j = 0; j < 3; ++j) bad |= std::fabs(SV->cV[3 * i + j] - want[4 * i + 1 + j]) > 1e-6;
        if (bad) {
          ++mismatches;
          // This failure doesn't end the test, so SV and opt are still freed. v has been through
          // the mapping by now: with clipping on, the number shown is the clipped one.
          ADD_FAILURE() << "value " << i << " (" << v[i] << "): got masked " << int(SV->isMasked[i]) << " "
                        << SV->cV[3 * i] << " " << SV->cV[3 * i + 1] << " " << SV->cV[3 * i + 2] << "; numpy "
                        << want[4 * i] << " " << want[4 * i + 1] << " " << want[4 * i + 2] << " " << want[4 * i + 3];
        }
      }
      // The map itself is never changed by a mapping.
      for (int j = 0; j < ncomp; ++j) EXPECT_EQ(map.cm->M[0][j], before[j]);
      PLIV_Free_ColorScaledVect(SV);
      PLIV_FreeHuemarkOpt(opt);
    }
  }
}

// Bad switch values warn and take YES; the threshold mode's warning names
// the variable as its text always has.
TEST(ValueColourMapping, OptionSwitchesFromTheEnvironment) {
  const struct {
    const char *mask, *thr, *warning;
    bool mask_zero;
    int thr_mode;
  } cases[] = {
      {nullptr, "NO", "", true, PLIV_LESS_THAN},
      {"NO", nullptr, "", false, PLIV_ABS_LESS_THAN},
      {"maybe", nullptr, "Bad value for environment variable PLIV_MaskZero\nAssuming default of YES", true,
       PLIV_ABS_LESS_THAN},
      {nullptr, "maybe", "Bad value for environment variable PLIV_AbsThresh_tbold\nAssuming default of YES", true,
       PLIV_ABS_LESS_THAN},
  };
  for (const auto &c : cases) {
    EnvGuard env;
    env.set("PLIV_MaskZero", c.mask);
    env.set("PLIV_AbsThreshold", c.thr);
    // The capture spans the init call alone, so a row with no expected warning can demand that
    // nothing at all was written.
    testing::internal::CaptureStderr();
    PLIV_HUEMARK_OPT *opt = PLIV_HuemarkOptInit();
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_NE(opt, nullptr);
    EXPECT_EQ(opt->MaskZero, c.mask_zero) << c.warning;
    EXPECT_EQ(opt->ThrMode, c.thr_mode) << c.warning;
    if (c.warning[0] == '\0') {
      EXPECT_EQ(err, "");
    } else {
      EXPECT_NE(err.find(std::string("Warning PLIV_HuemarkOptInit:\n") + c.warning), std::string::npos) << err;
    }
    PLIV_FreeHuemarkOpt(opt);
  }
}

// With a clip range of 2 to 5, 1 becomes 2 and 7 becomes 5 in the caller's own array. MaskZero
// isn't set here, so the check on the zero value relies on the init default.
TEST(ValueColourMapping, ClipsInPlaceAndKeepsScaledMaskColour) {
  std::mt19937 rng(7);
  MapHolder map(4, 3, rng, false);
  PLIV_HUEMARK_OPT *opt = PLIV_HuemarkOptInit();
  opt->ApplyClip = true;
  opt->IntRange[0] = 2;
  opt->IntRange[1] = 5;
  opt->BrightFact = 0.5f;
  opt->MaskColor[0] = 1.0f;
  float v[4] = {1.0f, 7.0f, 0.0f, 3.0f};
  PLIV_COLOR_SCALED_VECT *SV = PLIV_Create_ColorScaledVect(4, 0);
  ASSERT_TRUE(PLIV_Huemark(v, 4, -100.0f, 100.0f, map.cm, opt, SV));
  EXPECT_EQ(v[0], 2.0f);
  EXPECT_EQ(v[1], 5.0f);
  EXPECT_EQ(v[2], 0.0f);  // masked zero left untouched
  // The scaled colour, 1.0 * 0.5, is written back into the options, so a mapping call does not
  // leave opt as it was.
  EXPECT_FLOAT_EQ(opt->MaskColor[0], 0.5f);
  // Index 6 is the first component of value 2, the masked zero.
  EXPECT_FLOAT_EQ(SV->cV[6], 0.5f);
  PLIV_Free_ColorScaledVect(SV);
  PLIV_FreeHuemarkOpt(opt);
}

TEST(ValueColourMapping, BiasAmountsAndRefusals) {
  std::mt19937 rng(9);
  MapHolder map(10, 3, rng, false);
  PLIV_HUEMARK_OPT *opt = PLIV_HuemarkOptInit();
  opt->interpmode = PLIV_NEAREST_NEIGHBOR;
  opt->BiasMode = 5;
  float v[2] = {0.35f, 0.0f};
  PLIV_COLOR_SCALED_VECT *SV = PLIV_Create_ColorScaledVect(2, 0);
  ASSERT_TRUE(PLIV_Huemark(v, 2, 0.0f, 1.0f, map.cm, opt, SV));
  ASSERT_NE(SV->BiasCoordVec, nullptr);
  // 0.35 has no exact float form, hence the tolerance; the amount for the zero value is compared
  // exactly.
  EXPECT_NEAR(SV->BiasCoordVec[0], 3.5f, 1e-5);
  EXPECT_EQ(SV->BiasCoordVec[1], 0.0f);
  // A vector that already carries bias amounts is refused either way.
  EXPECT_FALSE(PLIV_Huemark(v, 2, 0.0f, 1.0f, map.cm, opt, SV));
  opt->BiasMode = 1;
  EXPECT_FALSE(PLIV_Huemark(v, 2, 0.0f, 1.0f, map.cm, opt, SV));
  PLIV_Free_ColorScaledVect(SV);

  // A new vector is needed, because the old one carries bias amounts and would be refused whatever
  // the other arguments were.
  SV = PLIV_Create_ColorScaledVect(2, 0);
  EXPECT_FALSE(PLIV_Huemark(v, 2, 1.0f, 0.0f, map.cm, opt, SV));  // Vmax < Vmin
  opt->interpmode = 0;
  EXPECT_FALSE(PLIV_Huemark(v, 2, 0.0f, 1.0f, map.cm, opt, SV));
  // Puts back a valid mode, so that the count of 3 is the only cause left for the next refusal.
  opt->interpmode = 3;
  EXPECT_FALSE(PLIV_Huemark(v, 3, 0.0f, 1.0f, map.cm, opt, SV));  // more values than the vector holds
  // A brightness of 2.5 is no ground for refusal: the call succeeds and resets it to 1. It also
  // shows that SV is still usable after three refused calls.
  opt->BrightFact = 2.5f;
  EXPECT_TRUE(PLIV_Huemark(v, 2, 0.0f, 1.0f, map.cm, opt, SV));
  EXPECT_EQ(opt->BrightFact, 1.0f);
  PLIV_Free_ColorScaledVect(SV);
  PLIV_FreeHuemarkOpt(opt);
}

// A range with an infinite end makes the colour position of every value
// NaN: it must never become a row index (the sanitizer build stops on the
// conversion; the optimised build read far outside the map).
TEST(ValueColourMapping, InfiniteRangeEndsGiveMapRowsOnly) {
  std::mt19937 rng(13);
  MapHolder map(6, 3, rng, false);
  for (int mode : {PLIV_NEAREST_NEIGHBOR, PLIV_INTERPOLATE}) {
    // Both ends infinite, then the lower alone, then the upper alone.
    const float ranges[][2] = {{-INFINITY, INFINITY}, {-INFINITY, 1.0f}, {0.0f, INFINITY}};
    for (const auto &r : ranges) {
      PLIV_HUEMARK_OPT *opt = PLIV_HuemarkOptInit();
      opt->interpmode = mode;
      opt->MaskZero = false;
      float v[3] = {-2.0f, 0.5f, 7.0f};
      PLIV_COLOR_SCALED_VECT *SV = PLIV_Create_ColorScaledVect(3, 0);
      ASSERT_TRUE(PLIV_Huemark(v, 3, r[0], r[1], map.cm, opt, SV)) << mode << " " << r[0] << " " << r[1];
      // Three values with three components each. The bounds 0 and 1 hold because MapHolder draws
      // its rows from that interval.
      for (int i = 0; i < 9; ++i) {
        EXPECT_TRUE(std::isfinite(SV->cV[i])) << mode << " " << r[0] << " " << r[1] << " " << i;
        EXPECT_GE(SV->cV[i], 0.0f);
        EXPECT_LE(SV->cV[i], 1.0f);
      }
      PLIV_Free_ColorScaledVect(SV);
      PLIV_FreeHuemarkOpt(opt);
    }
  }
  // The same through the intensity clipping range of the options.
  PLIV_HUEMARK_OPT *opt = PLIV_HuemarkOptInit();
  // The range passed to the call stays finite here, 0 to 1, so the infinite ends come in through
  // IntRange alone.
  opt->ApplyClip = true;
  opt->IntRange[0] = -INFINITY;
  opt->IntRange[1] = INFINITY;
  float v[2] = {1.0f, -3.0f};
  PLIV_COLOR_SCALED_VECT *SV = PLIV_Create_ColorScaledVect(2, 0);
  ASSERT_TRUE(PLIV_Huemark(v, 2, 0.0f, 1.0f, map.cm, opt, SV));
  for (int i = 0; i < 6; ++i) EXPECT_TRUE(std::isfinite(SV->cV[i])) << i;
  PLIV_Free_ColorScaledVect(SV);
  PLIV_FreeHuemarkOpt(opt);
}

// With Sgn at -1 the single range value 3 works as -3 to 3: -5 is clipped to -3 and 4 to 3, in
// place. The clipped 4 sits at the top and must take the last of the 8 rows, row 7.
TEST(ValueColourMapping, VolumeViewerRange) {
  std::mt19937 rng(11);
  MapHolder map(8, 3, rng, false);
  PLIV_HUEMARK_OPT *opt = PLIV_HuemarkOptInit();
  map.cm->Sgn = -1;
  float v[3] = {-5.0f, 1.0f, 4.0f};
  PLIV_COLOR_SCALED_VECT *SV = PLIV_Create_ColorScaledVect(3, 0);
  ASSERT_TRUE(PLIV_Huemark_alaORNU(v, 3, 3.0f, map.cm, opt, SV));
  EXPECT_EQ(v[0], -3.0f);
  EXPECT_EQ(v[2], 3.0f);
  for (int j = 0; j < 3; ++j) EXPECT_FLOAT_EQ(SV->cV[6 + j], map.cm->M[7][j]);
  PLIV_Free_ColorScaledVect(SV);
  PLIV_FreeHuemarkOpt(opt);
}

TEST(ValueColourMapping, UnequalPanesMapThroughTheirEqualPaneCopy) {
  std::mt19937 rng(5);
  MapHolder map(4, 3, rng, false);
  map.cm->frac = static_cast<float *>(std::calloc(4, sizeof(float)));
  // The gaps between these are 0.1, 0.3 and 0.5, which makes the panes unequal.
  const float frac[4] = {0.1f, 0.2f, 0.5f, 1.0f};
  for (int i = 0; i < 4; ++i) map.cm->frac[i] = frac[i];
  map.cm->top_frac = 0.0f;
  map.cm->Sgn = 1;
  map.cm->Name = strdup("panes");
  PLIV_COLOR_MAP *lin = PLIV_Linearize_Color_Map(map.cm, -1);
  if (lin == nullptr) GTEST_SKIP() << "no equal-pane copy for this map";
  PLIV_HUEMARK_OPT *opt = PLIV_HuemarkOptInit();
  opt->ColsContMode = 1;
  opt->MaskZero = false;
  // Two equal arrays, since a mapping may write to its values and both runs must start from the
  // same ones.
  float v[3] = {0.05f, 0.3f, 0.95f}, w[3] = {0.05f, 0.3f, 0.95f};
  PLIV_COLOR_SCALED_VECT *SV = PLIV_Create_ColorScaledVect(3, 1);
  PLIV_COLOR_SCALED_VECT *ref = PLIV_Create_ColorScaledVect(3, 0);
  ASSERT_TRUE(PLIV_Huemark(v, 3, 0.0f, 1.0f, map.cm, opt, SV));
  EXPECT_EQ(SV->N_VCont, 0);  // no contour rows through the copy
  // The reference run maps through lin directly and wants no contours.
  opt->ColsContMode = 0;
  ASSERT_TRUE(PLIV_Huemark(w, 3, 0.0f, 1.0f, lin, opt, ref));
  // Exact equality is meant: both runs should do the same arithmetic on the same equal-pane rows.
  for (int i = 0; i < 9; ++i) EXPECT_EQ(SV->cV[i], ref->cV[i]);
  PLIV_Free_ColorScaledVect(SV);
  PLIV_Free_ColorScaledVect(ref);
  PLIV_Free_ColorMap(lin);
  PLIV_FreeHuemarkOpt(opt);
}
