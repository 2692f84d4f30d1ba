// ANALYZE 7.5 pairs written by nibabel open as datasets with the values,
// sizes and grid nibabel reports; the environment choices, and the
// refusals of broken pairs with their messages.
#include "dataset/formats/analyze_datasets.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include "dataset/coordinates.h"
#include "dataset/disk_delete.h"
#include "dataset/load.h"
#include "dataset/open_one.h"
#include "dataset/records.h"
#include "tests/support/oracle.h"

namespace {

const char *const kSettings[] = {"ORNU_ANALYZE_SCALE", "ORNU_ANALYZE_ORIENT", "ORNU_ANALYZE_AUTOCENTER",
                                 "ORNU_ANALYZE_VIEW", "ORNU_ANALYZE_ORIGINATOR"};

struct Report {
  std::string name;
  int n[4];
  double zoom[4];
  double affine[16];
};

class AnalyzeDatasets : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new ornu_test::TempDir("analyze_dsets");
    made_ = dir_->ok() &&
            ornu_test::run_python_file(
                std::string(ORNU_SOURCE_ROOT) + "/dataset/formats/tests/analyze_dataset_fixtures.py", {dir_->path()})
                .ok();
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }
  void SetUp() override {
    ASSERT_TRUE(made_);
    for (const char *v : kSettings) unsetenv(v);
  }
  void TearDown() override {
    for (const char *v : kSettings) unsetenv(v);
  }
  static std::string path(const std::string &name) { return dir_->file(name); }

  static std::vector<Report> reports() {
    std::vector<Report> out;
    std::istringstream in(ornu_test::read_file(path("report.txt")));
    Report r;
    while (in >> r.name) {
      for (int &v : r.n) in >> v;
      for (double &v : r.zoom) in >> v;
      for (double &v : r.affine) in >> v;
      out.push_back(r);
    }
    return out;
  }
  static std::vector<double> raw_values(const std::string &name) {
    const std::string s = ornu_test::read_file(path(name + ".raw"));
    std::vector<double> v(s.size() / sizeof(double));
    std::memcpy(v.data(), s.data(), v.size() * sizeof(double));
    return v;
  }
  // Opens and loads through the general opener, with standard error kept.
  static THD_3DIM_DATASET *open(const std::string &file, std::string *err = nullptr) {
    testing::internal::CaptureStderr();
    THD_3DIM_DATASET *ds = THD_open_one_dataset(path(file).c_str());
    if (ds != nullptr && !THD_load_datablock(ds->dblk)) {
      release(ds);
      ds = nullptr;
    }
    const std::string e = testing::internal::GetCapturedStderr();
    if (err != nullptr) *err = e;
    return ds;
  }
  // Opens a copy of a fixture pair with header bytes changed.
  static THD_3DIM_DATASET *open_patched(const std::string &from, const std::string &to,
                                        const std::vector<std::pair<int, std::string>> &edits, std::string *err,
                                        size_t img_keep = std::string::npos) {
    std::string h = ornu_test::read_file(path(from + ".hdr"));
    for (const auto &[at, bytes] : edits) h.replace(static_cast<size_t>(at), bytes.size(), bytes);
    dir_->write(to + ".hdr", h);
    const std::string img = ornu_test::read_file(path(from + ".img"));
    if (img_keep != 0) dir_->write(to + ".img", img.substr(0, img_keep));
    return open(to + ".hdr", err);
  }
  template <typename T>
  static std::string bytes(T v) {
    return std::string(reinterpret_cast<const char *>(&v), sizeof v);
  }
  // The right-anterior-superior coordinates of voxel (i, j, k).
  static THD_fvec3 ras(THD_3DIM_DATASET *ds, int i, int j, int k) {
    THD_fvec3 d = THD_3dmm_to_dicomm(ds, THD_3dind_to_3dmm(ds, THD_ivec3{{i, j, k}}));
    return THD_fvec3{{-d.xyz[0], -d.xyz[1], d.xyz[2]}};
  }
  static void release(THD_3DIM_DATASET *ds) {
    if (ds == nullptr) return;
    THD_delete_3dim_dataset(ds, false);
    free(ds);
  }

  static ornu_test::TempDir *dir_;
  static bool made_;
};

ornu_test::TempDir *AnalyzeDatasets::dir_ = nullptr;
bool AnalyzeDatasets::made_ = false;

// Every pair (byte, short and float; both byte orders; 3-D and 4-D) has
// nibabel's values, grid sizes, spacings and time step.  With nibabel's
// own conventions (right to left on x, the grid centred on 0) every voxel
// lies where nibabel's affine puts it.
TEST_F(AnalyzeDatasets, PairsMatchNibabel) {
  setenv("ORNU_ANALYZE_ORIENT", "RPI", 1);
  setenv("ORNU_ANALYZE_AUTOCENTER", "YES", 1);
  setenv("ORNU_ANALYZE_VIEW", "orig", 1);
  const std::vector<Report> all = reports();
  ASSERT_EQ(all.size(), 12u);
  for (const Report &r : all) {
    SCOPED_TRACE(r.name);
    std::string err;
    THD_3DIM_DATASET *ds = open(r.name + ".hdr", &err);
    ASSERT_NE(ds, nullptr) << err;
    EXPECT_EQ(ds->dblk->diskptr->storage_mode, STORAGE_BY_ANALYZE);
    EXPECT_EQ(std::string(ds->idcode.str, 3), "ANZ");
    EXPECT_EQ(DSET_NX(ds), r.n[0]);
    EXPECT_EQ(DSET_NY(ds), r.n[1]);
    EXPECT_EQ(DSET_NZ(ds), r.n[2]);
    ASSERT_EQ(DSET_NVALS(ds), r.n[3]);
    EXPECT_FLOAT_EQ(std::fabs(DSET_DX(ds)), static_cast<float>(r.zoom[0]));
    EXPECT_FLOAT_EQ(std::fabs(DSET_DY(ds)), static_cast<float>(r.zoom[1]));
    EXPECT_FLOAT_EQ(std::fabs(DSET_DZ(ds)), static_cast<float>(r.zoom[2]));
    if (r.n[3] > 1) {
      ASSERT_TRUE(HAS_TIMEAXIS(ds));
      EXPECT_FLOAT_EQ(DSET_TR(ds), static_cast<float>(r.zoom[3]));
    } else {
      EXPECT_FALSE(HAS_TIMEAXIS(ds));
    }
    const std::vector<double> want = raw_values(r.name);
    const int64_t nvox = DSET_NVOX(ds);
    ASSERT_EQ(static_cast<int64_t>(want.size()), nvox * r.n[3]);
    int bad = 0;
    for (int t = 0; t < r.n[3]; ++t)
      for (int64_t v = 0; v < nvox; ++v)
        if (THD_voxel_value(ds, v, t) != static_cast<float>(want[static_cast<size_t>(t * nvox + v)])) ++bad;
    EXPECT_EQ(bad, 0);
    for (int c = 0; c < 8; ++c) {
      const int i = (c & 1) ? r.n[0] - 1 : 0, j = (c & 2) ? r.n[1] - 1 : 0, k = (c & 4) ? r.n[2] - 1 : 0;
      const THD_fvec3 p = ras(ds, i, j, k);
      for (int a = 0; a < 3; ++a) {
        const double* row = r.affine + 4 * a;
        EXPECT_NEAR(p.xyz[a], row[0] * i + row[1] * j + row[2] * k + row[3], 1e-5) << "corner " << c << " axis " << a;
      }
    }
    release(ds);
  }
}

// The default orientation is LPI (left to right, posterior to anterior,
// inferior to superior) with the origin half a voxel in; the orientation
// setting takes any case, and a triple that fails the axis test falls back
// to LPI; a view setting chooses the view, an unknown one gives orig.
TEST_F(AnalyzeDatasets, OrientationAndViewSettings) {
  struct Case {
    const char *orient, *view;
    int codes[3];
    float del[3];
    int view_type;
  };
  const Case cases[] = {
      {nullptr, nullptr, {ORI_L2R_TYPE, ORI_P2A_TYPE, ORI_I2S_TYPE}, {-2, -3, 4}, VIEW_ORIGINAL_TYPE},
      {"rai", "tlrc", {ORI_R2L_TYPE, ORI_A2P_TYPE, ORI_I2S_TYPE}, {2, 3, 4}, VIEW_TALAIRACH_TYPE},
      {"XXX", "acpc", {ORI_L2R_TYPE, ORI_P2A_TYPE, ORI_I2S_TYPE}, {-2, -3, 4}, VIEW_ACPCALIGNED_TYPE},
      {"LP", "TLRC", {ORI_L2R_TYPE, ORI_P2A_TYPE, ORI_I2S_TYPE}, {-2, -3, 4}, VIEW_ORIGINAL_TYPE},
      {"ASL", nullptr, {ORI_A2P_TYPE, ORI_S2I_TYPE, ORI_L2R_TYPE}, {2, -3, -4}, VIEW_ORIGINAL_TYPE},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.orient ? c.orient : "(unset)") + " " + (c.view ? c.view : "(unset)"));
    if (c.orient) setenv("ORNU_ANALYZE_ORIENT", c.orient, 1); else unsetenv("ORNU_ANALYZE_ORIENT");
    if (c.view) setenv("ORNU_ANALYZE_VIEW", c.view, 1); else unsetenv("ORNU_ANALYZE_VIEW");
    std::string err;
    THD_3DIM_DATASET *ds = open("f4le3d.hdr", &err);
    ASSERT_NE(ds, nullptr) << err;
    const auto *ax = ds->daxes;
    EXPECT_EQ(ax->xxorient, c.codes[0]);
    EXPECT_EQ(ax->yyorient, c.codes[1]);
    EXPECT_EQ(ax->zzorient, c.codes[2]);
    EXPECT_FLOAT_EQ(ax->xxdel, c.del[0]);
    EXPECT_FLOAT_EQ(ax->yydel, c.del[1]);
    EXPECT_FLOAT_EQ(ax->zzdel, c.del[2]);
    EXPECT_FLOAT_EQ(ax->xxorg, c.del[0] / 2);  // half a voxel in, signed with the axis
    EXPECT_EQ(ds->view_type, c.view_type);
    release(ds);
  }
}

// An originator inside the grid is the origin voxel (counted from 1) when
// asked for, and then the view is +tlrc; otherwise it is ignored with a
// notice.  funused1 = 1 (as written here) is no factor.
TEST_F(AnalyzeDatasets, OriginatorRules) {
  std::string err;
  THD_3DIM_DATASET *ds = open("origin.hdr", &err);
  ASSERT_NE(ds, nullptr) << err;
  EXPECT_FLOAT_EQ(ds->daxes->xxorg, -1.0f);
  EXPECT_EQ(ds->view_type, VIEW_ORIGINAL_TYPE);
  EXPECT_EQ(DSET_BRICK_FACTOR(ds, 0), 0.0f);
  release(ds);

  setenv("ORNU_ANALYZE_ORIGINATOR", "YES", 1);
  ds = open("origin.hdr", &err);
  ASSERT_NE(ds, nullptr) << err;
  const THD_fvec3 mm = THD_3dind_to_3dmm(ds, THD_ivec3{{2, 2, 1}});
  for (float v : mm.xyz) EXPECT_FLOAT_EQ(v, 0.0f);
  EXPECT_EQ(ds->view_type, VIEW_TALAIRACH_TYPE);
  release(ds);
  setenv("ORNU_ANALYZE_VIEW", "orig", 1);
  ds = open("origin.hdr", &err);
  ASSERT_NE(ds, nullptr) << err;
  EXPECT_EQ(ds->view_type, VIEW_ORIGINAL_TYPE);
  release(ds);

  // An originator on the grid's edge does not count.
  ds = open_patched("origin", "edge", {{253, bytes<int16_t>(5)}}, &err);
  ASSERT_NE(ds, nullptr) << err;
  EXPECT_FLOAT_EQ(ds->daxes->xxorg, -1.0f);
  release(ds);
}

// funused1 is a factor on every sub-brick unless negative, 1, or turned
// off; a prefix with "stat" gives a functional dataset.
TEST_F(AnalyzeDatasets, ScaleFactorAndStatPrefix) {
  struct Case {
    float funused1;
    const char *setting;
    float factor;
  };
  const Case cases[] = {{0.5f, nullptr, 0.5f}, {1.0f, nullptr, 0.0f}, {-2.0f, nullptr, 0.0f}, {0.5f, "NO", 0.0f},
                        {NAN, nullptr, 0.0f}};
  int i = 0;
  for (const Case &c : cases) {
    SCOPED_TRACE(i);
    if (c.setting) setenv("ORNU_ANALYZE_SCALE", c.setting, 1); else unsetenv("ORNU_ANALYZE_SCALE");
    std::string err;
    THD_3DIM_DATASET *ds =
        open_patched("i2le4d", "scaled" + std::to_string(i++), {{112, bytes<float>(c.funused1)}}, &err);
    ASSERT_NE(ds, nullptr) << err;
    for (int t = 0; t < DSET_NVALS(ds); ++t) EXPECT_EQ(DSET_BRICK_FACTOR(ds, t), c.factor);
    EXPECT_EQ(ds->type, HEAD_ANAT_TYPE);
    release(ds);
  }
  unsetenv("ORNU_ANALYZE_SCALE");
  std::string err;
  THD_3DIM_DATASET *ds = open_patched("u1le3d", "my_stat", {}, &err);
  ASSERT_NE(ds, nullptr) << err;
  EXPECT_EQ(ds->type, HEAD_FUNC_TYPE);
  EXPECT_EQ(ds->func_type, FUNC_FIM_TYPE);
  release(ds);
}

// Refused types and broken headers give their messages naming the file;
// the silent refusals say nothing; a NIfTI-1 pair goes to the NIfTI reader.
TEST_F(AnalyzeDatasets, RefusalsAndNiftiPairs) {
  struct Case {
    const char *from, *to;
    std::vector<std::pair<int, std::string>> edits;
    size_t img_keep;
    const char *message;  // "" for a silent refusal
  };
  const Case cases[] = {
      {"i4", "i4", {}, std::string::npos, "Unsupported ANALYZE datatype=8 (int)"},
      {"f8", "f8", {}, std::string::npos, "Unsupported ANALYZE datatype=64 (double)"},
      {"u1le3d", "binary", {{70, bytes<int16_t>(1)}}, std::string::npos, "Unsupported ANALYZE datatype=1 (binary)"},
      {"u1le3d", "odd", {{70, bytes<int16_t>(256)}}, std::string::npos, "Unsupported ANALYZE datatype=256 (unknown)"},
      {"u1le3d", "dim0", {{40, bytes<int16_t>(0)}}, std::string::npos, "has dim[0]=0!"},
      {"u1le3d", "dim5", {{40, bytes<int16_t>(5)}}, std::string::npos, "has 5 dimensions!"},
      {"u1le3d", "noimg", {}, 0, "Can't find ANALYZE file"},
      {"i2be4d", "short", {}, 70,
       "is 70 bytes long but must be 144 bytes long\n**      for nx=4 ny=3 nz=2 nt=3 and 2 bytes/voxel"},
      {"u1le3d", "narrow", {{42, bytes<int16_t>(1)}}, std::string::npos, ""},
      {"u1le3d", "cut", {}, std::string::npos, "shorter than 348 bytes"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.to);
    std::string err;
    THD_3DIM_DATASET *ds;
    if (std::strcmp(c.to, "cut") == 0) {
      dir_->write("cut.hdr", ornu_test::read_file(path("u1le3d.hdr")).substr(0, 200));
      dir_->write("cut.img", ornu_test::read_file(path("u1le3d.img")));
      ds = open("cut.hdr", &err);
    } else if (std::strcmp(c.from, c.to) == 0) {
      ds = open(std::string(c.to) + ".hdr", &err);
    } else {
      ds = open_patched(c.from, c.to, c.edits, &err, c.img_keep);
    }
    EXPECT_EQ(ds, nullptr);
    release(ds);
    if (*c.message == '\0') {
      EXPECT_EQ(err, "");
    } else {
      EXPECT_NE(err.find(c.message), std::string::npos) << err;
      EXPECT_NE(err.find(std::string(c.to) + (std::strcmp(c.to, "noimg") == 0 || std::strcmp(c.to, "short") == 0
                                                   ? ".img"
                                                   : ".hdr")),
                std::string::npos)
          << err;
    }
  }
  // Only a name ending in ".hdr" is an ANALYZE header for this reader.
  dir_->write("upper.HDR", ornu_test::read_file(path("u1le3d.hdr")));
  testing::internal::CaptureStderr();
  EXPECT_EQ(THD_open_analyze(path("upper.HDR").c_str()), nullptr);
  EXPECT_EQ(THD_open_analyze(path("u1le3d.img").c_str()), nullptr);
  EXPECT_EQ(THD_open_analyze(nullptr), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

  // The NIfTI-1 pair keeps its transform.
  std::string err;
  THD_3DIM_DATASET *ds = open("pair.hdr", &err);
  ASSERT_NE(ds, nullptr) << err;
  EXPECT_EQ(ds->dblk->diskptr->storage_mode, STORAGE_BY_NIFTI);
  const THD_fvec3 p = ras(ds, 1, 1, 1);
  EXPECT_NEAR(p.xyz[0], -8.0f, 1e-5);
  EXPECT_NEAR(p.xyz[1], 7.0f, 1e-5);
  EXPECT_NEAR(p.xyz[2], 10.0f, 1e-5);
  EXPECT_FLOAT_EQ(THD_voxel_value(ds, 23, 0), 23.0f);
  release(ds);
}

// An orientation that passes the letter test without naming three
// different axes is refused with the file named, never given as a dataset
// on the item editor's default grid.
TEST_F(AnalyzeDatasets, OrientationsWithoutThreeAxesAreRefused) {
  for (const char *orient : {"PPP", "PAP", "XRL"}) {
    SCOPED_TRACE(orient);
    setenv("ORNU_ANALYZE_ORIENT", orient, 1);
    std::string err;
    THD_3DIM_DATASET *ds = open("f4le3d.hdr", &err);
    EXPECT_EQ(ds, nullptr);
    release(ds);
    EXPECT_NE(
        err.find("f4le3d.hdr: ORNU_ANALYZE_ORIENT=" + std::string(orient) + " does not name three different axes"),
        std::string::npos)
        << err;
  }
}

// The data file must be a regular file, read whole: a directory is refused
// at the open, and a file cut after the open fails the load, leaving no
// data (never zeroed buffers kept as data).
TEST_F(AnalyzeDatasets, DataFileIsARegularFileReadWhole) {
  dir_->write("isdir.hdr", ornu_test::read_file(path("u1le3d.hdr")));
  ASSERT_EQ(mkdir(path("isdir.img").c_str(), 0755), 0);
  std::string err;
  THD_3DIM_DATASET *ds = open("isdir.hdr", &err);
  EXPECT_EQ(ds, nullptr);
  release(ds);
  EXPECT_NE(err.find("isdir.img is not a regular file"), std::string::npos) << err;

  dir_->write("cutlater.hdr", ornu_test::read_file(path("i2be4d.hdr")));
  dir_->write("cutlater.img", ornu_test::read_file(path("i2be4d.img")));
  testing::internal::CaptureStderr();
  ds = THD_open_analyze(path("cutlater.hdr").c_str());
  ASSERT_NE(ds, nullptr);
  ASSERT_EQ(truncate(path("cutlater.img").c_str(), 60), 0);
  EXPECT_FALSE(THD_load_datablock(ds->dblk));
  err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("cutlater.img: cannot read sub-brick 1 of 3 (file too short)"), std::string::npos) << err;
  for (int k = 0; k < DSET_NVALS(ds); ++k) EXPECT_EQ(DSET_ARRAY(ds, k), nullptr);
  release(ds);
}

// A dimension count of -1 and a voxel size that is not a number are named
// as what they are (not as a datatype, nor later as a grid mismatch).
TEST_F(AnalyzeDatasets, DimensionCountAndSpacingAreNamed) {
  const float nan = NAN;
  struct Case {
    const char *to;
    std::vector<std::pair<int, std::string>> edits;
    const char *message;
  };
  const Case cases[] = {
      {"negdim", {{40, bytes<int16_t>(-1)}}, "negdim.hdr has dim[0]=-1!"},
      {"nanvox", {{80, bytes<float>(nan)}}, "nanvox.hdr has a voxel size that is not a finite number (pixdim[1]=nan)"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.to);
    std::string err;
    THD_3DIM_DATASET *ds = open_patched("u1le3d", c.to, c.edits, &err);
    EXPECT_EQ(ds, nullptr);
    release(ds);
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
    EXPECT_EQ(err.find("datatype"), std::string::npos) << err;
  }
}

// The byte swaps of the loader count values in 64 bits, so a sub-brick of
// more than 2^31 voxels is swapped whole (checked on the count's type: a
// fixture that large is not made here).
static_assert(std::is_same_v<decltype(&mri_swap2), void (*)(int64_t, short *)>);
static_assert(std::is_same_v<decltype(&mri_swap4), void (*)(int64_t, int *)>);

// Non-finite floats become 0 on loading, with a count.
TEST_F(AnalyzeDatasets, NonfiniteFloatsAreZeroed) {
  std::string h = ornu_test::read_file(path("f4be3d.hdr"));
  std::string img = ornu_test::read_file(path("f4be3d.img"));
  const float nan = NAN, inf = INFINITY;
  unsigned char b[4];
  for (int k = 0; k < 2; ++k) {
    std::memcpy(b, k == 0 ? &nan : &inf, 4);
    for (int i = 0; i < 4; ++i) img[static_cast<size_t>(4 * (7 + k) + i)] = static_cast<char>(b[3 - i]);  // big-endian
  }
  dir_->write("nonfinite.hdr", h);
  dir_->write("nonfinite.img", img);
  std::string err;
  THD_3DIM_DATASET *ds = open("nonfinite.hdr", &err);
  ASSERT_NE(ds, nullptr) << err;
  EXPECT_NE(err.find("nonfinite.img: found 2 float errors"), std::string::npos) << err;
  EXPECT_EQ(THD_voxel_value(ds, 7, 0), 0.0f);
  EXPECT_EQ(THD_voxel_value(ds, 8, 0), 0.0f);
  const std::vector<double> want = raw_values("f4be3d");
  EXPECT_EQ(THD_voxel_value(ds, 9, 0), static_cast<float>(want[9]));
  release(ds);
}

}  // namespace
