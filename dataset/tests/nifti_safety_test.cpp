// NIfTI files that must be read without loss or refused, and writes that
// must not go through planted links nor leave temporaries behind.  The
// fixtures are written by nibabel or numpy (Debian's python3), some with
// header bytes patched afterwards.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "dataset/dataset.h"
#include "dataset/extract_keeping_nonfinite.h"
#include "runtime/crash.h"
#include "tests/support/memory_growth.h"
#include "tests/support/oracle.h"

namespace {

const char kFixtures[] = R"PY(
import sys, struct
import numpy as np
import nibabel as nib

kind, path = sys.argv[1], sys.argv[2]
aff = np.diag([2.0, 2.0, 2.0, 1.0])
if kind in ('f32', 'f64'):
    d = np.array([1.5, np.nan, np.inf, -np.inf, 2.0, 3.0], dtype=np.float32 if kind == 'f32' else np.float64)
    nib.save(nib.Nifti1Image(d.reshape(6, 1, 1), aff), path)
elif kind == 'labels':
    d = np.array([0, 16777216, 16777217, 2147483647, 3, 3], dtype=np.int32)
    nib.save(nib.Nifti1Image(d.reshape(6, 1, 1), aff), path)
elif kind == 'small_labels':
    d = np.array([0, 1, 2, 16777216, 3, 3], dtype=np.int32)
    nib.save(nib.Nifti1Image(d.reshape(6, 1, 1), aff), path)
elif kind in ('offset1', 'offset2', 'offset1be', 'offset2be'):
    # vox_offset patched to sys.argv[3]: a float32 in NIfTI-1, an int64 in
    # NIfTI-2; the header in big-endian order for the 'be' kinds
    d = np.arange(24, dtype=np.float32).reshape(2, 3, 4)
    one = kind.startswith('offset1')
    order = '>' if kind.endswith('be') else '<'
    hdr = (nib.Nifti1Header if one else nib.Nifti2Header)(endianness=order)
    img = (nib.Nifti1Image if one else nib.Nifti2Image)(d.astype(order + 'f4'), aff, header=hdr)
    nib.save(img, path)
    b = bytearray(open(path, 'rb').read())
    if one:
        b[108:112] = struct.pack(order + 'f', float(sys.argv[3]))
    else:
        b[168:176] = struct.pack(order + 'q', int(sys.argv[3]))
    open(path, 'wb').write(bytes(b))
elif kind == 'pair':
    d = np.arange(24, dtype=np.float32).reshape(2, 3, 4)
    nib.save(nib.Nifti1Pair(d, aff), path)
elif kind == 'analyze':
    d = np.arange(24, dtype=np.float32).reshape(2, 3, 4)
    nib.save(nib.AnalyzeImage(d, aff), path)
elif kind == 'huge_grid':
    # a header declaring 1280^3 bytes of data, and 100 bytes of them
    import gzip
    h = nib.Nifti1Header()
    h.set_data_shape((1280, 1280, 1280))
    h.set_data_dtype(np.uint8)
    h['vox_offset'] = 352
    b = h.binaryblock + b'\0' * 104
    open(path, 'wb').write(gzip.compress(b) if path.endswith('.gz') else b)
elif kind == '7d':
    nib.save(nib.Nifti1Image(np.zeros((2, 2, 2, 2, 2, 2, 2), dtype=np.float32), aff), path)
)PY";

class NiftiSafety : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tmp_.ok());
    script_ = tmp_.write("fixtures.py", kFixtures);
  }
  void TearDown() override { THD_nifti_set_read_options({0, 0}); }

  std::string make(const std::string &kind, const std::string &name, const std::string &extra = "") {
    const std::string path = tmp_.file(name);
    std::vector<std::string> args{kind, path};
    if (!extra.empty()) args.push_back(extra);
    ornu_test::RunResult r =
        ornu_test::run_python_file(script_, args, ornu_test::error_to(ornu_test::ErrorStream::merge));
    EXPECT_EQ(r.status, 0) << r.out;
    return path;
  }

  // The files of the directory whose names contain part.
  std::vector<std::string> files_with(const std::string &part) const {
    std::vector<std::string> found;
    DIR *d = opendir(tmp_.path().c_str());
    if (d == nullptr) return found;
    while (dirent *e = readdir(d))
      if (std::strstr(e->d_name, part.c_str()) != nullptr) found.emplace_back(e->d_name);
    closedir(d);
    return found;
  }

  ornu_test::TempDir tmp_{"nifti_safety"};
  std::string script_;
};

void release(THD_3DIM_DATASET *ds) {
  if (ds != nullptr) THD_free_dataset(ds);
}

// A float dataset of n voxels on a cube grid, values k * 0.5.
THD_3DIM_DATASET *float_dataset(int side, const char *prefix) {
  THD_3DIM_DATASET *ds = EDIT_empty_copy(nullptr);
  THD_ivec3 n{{side, side, side}};
  THD_fvec3 del{{1.0f, 1.0f, 1.0f}}, org{{0.0f, 0.0f, 0.0f}};
  EDIT_dset_items(ds, EKV_prefix, prefix, EKV_nxyz, n, EKV_xyzdel, del, EKV_xyzorg, org, EKV_nvals, 1,
                  EKV_datum_all, MRI_float, EKV_type, HEAD_ANAT_TYPE, EKV_func_type, ANAT_BUCK_TYPE, EKV_none);
  EDIT_substitute_brick(ds, 0, MRI_float, nullptr);
  float *f = static_cast<float *>(DSET_ARRAY(ds, 0));
  const int64_t nv = DSET_NVOX(ds);
  // Varied values, so that a compressed write takes a while.
  uint32_t x = 12345u;
  for (int64_t k = 0; k < nv; ++k) {
    x = x * 1664525u + 1013904223u;
    f[k] = static_cast<float>(x >> 8) * 1e-3f;
  }
  return ds;
}

// Loads the first sub-brick of a NIfTI file; empty when the load fails.
std::vector<float> load_values(const std::string &path, std::string *err) {
  testing::internal::CaptureStderr();
  THD_3DIM_DATASET *ds = THD_open_nifti(path.c_str());
  std::vector<float> out;
  if (ds != nullptr && THD_load_nifti(ds->dblk) == 0) {
    float *v = THD_extract_to_float_keep_nonfinite(0, ds);
    if (v != nullptr) out.assign(v, v + DSET_NVOX(ds));
    std::free(v);
  }
  release(ds);
  *err = testing::internal::GetCapturedStderr();
  return out;
}

// By default non-finite values become 0 with the warning, also when they
// are converted from double; a reader option keeps them for the programs.
TEST_F(NiftiSafety, NonFiniteValuesZeroedWithWarningOrKept) {
  for (const std::string ext : {".nii", ".nii.gz"})
  for (const char *kind : {"f32", "f64"}) {
    SCOPED_TRACE(std::string(kind) + ext);
    const std::string path = make(kind, std::string(kind) + ext);
    std::string err;
    std::vector<float> v = load_values(path, &err);
    ASSERT_EQ(v.size(), 6u) << err;
    EXPECT_EQ(v[0], 1.5f);
    EXPECT_EQ(v[1], 0.0f);
    EXPECT_EQ(v[2], 0.0f);
    EXPECT_EQ(v[3], 0.0f);
    EXPECT_NE(err.find("corrected 3 float errors"), std::string::npos) << err;

    THD_nifti_read_options_scope keep({1, 0});
    v = load_values(path, &err);
    ASSERT_EQ(v.size(), 6u);
    EXPECT_TRUE(std::isnan(v[1]));
    EXPECT_EQ(v[2], INFINITY);
    EXPECT_EQ(v[3], -INFINITY);
    EXPECT_EQ(err.find("float errors"), std::string::npos) << err;
  }
  EXPECT_EQ(THD_nifti_get_read_options().keep_nonfinite, 0);  // the scope restored the default
}

// Integer labels above 2^24 would merge through float: under the exact
// option the load is refused naming the value; labels float holds load.
TEST_F(NiftiSafety, IntegerLabelsReadExactlyOrRefused) {
  const std::string big = make("labels", "labels.nii");
  std::string err;
  THD_nifti_read_options_scope exact({0, 1});
  EXPECT_TRUE(load_values(big, &err).empty());
  EXPECT_NE(err.find("16777217"), std::string::npos) << err;

  const std::string fine = make("small_labels", "small.nii");
  std::vector<float> v = load_values(fine, &err);
  ASSERT_EQ(v.size(), 6u);
  EXPECT_EQ(v[3], 16777216.0f);

  THD_nifti_set_read_options({0, 0});
  EXPECT_EQ(load_values(big, &err).size(), 6u);  // other callers read as before
}

// A data offset inside the header (or negative, or NaN, which nifticlib
// would take as "from the end") or past the end of the file is refused.
TEST_F(NiftiSafety, DataOffsetInsideHeaderOrPastEndIsRefused) {
  struct Case {
    const char *kind, *offset;
  } cases[] = {{"offset1", "100"},   {"offset1", "-352"},   {"offset1", "nan"},    {"offset1", "1000000"},
               {"offset2", "-1"},    {"offset2", "100"},    {"offset2", "5000000"},
               {"offset2", "400"},     // inside the 540-byte NIfTI-2 header
               {"offset1be", "100"}, {"offset2be", "400"}, {"offset1be", "1000000"},
               // past what a 32-bit integer holds, or not finite
               {"offset1", "3e9"},   {"offset1", "1e30"},   {"offset1", "inf"},    {"offset1be", "3e9"},
               {"offset2", "3000000000"}};
  int i = 0;
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.kind) + " " + c.offset);
    const std::string path = make(c.kind, "off" + std::to_string(i++) + ".nii", c.offset);
    testing::internal::CaptureStderr();
    THD_3DIM_DATASET *ds = THD_open_nifti(path.c_str());
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(ds, nullptr);
    release(ds);
    EXPECT_NE(err.find(path), std::string::npos) << err;
    EXPECT_NE(err.find("vox_offset"), std::string::npos) << err;
  }
  // The usual offsets still read.
  std::string err;
  EXPECT_EQ(load_values(make("offset1", "ok1.nii", "352"), &err).size(), 24u) << err;
  EXPECT_EQ(load_values(make("offset2", "ok2.nii", "544"), &err).size(), 24u) << err;
  EXPECT_EQ(load_values(make("offset1be", "ok1be.nii", "352"), &err).size(), 24u) << err;
  EXPECT_EQ(load_values(make("offset2be", "ok2be.nii", "544"), &err).size(), 24u) << err;
}

// A small file whose header declares a huge grid is refused by its size
// before any brick is allocated: the plain file is shorter than its data,
// the compressed one cannot inflate to them.
TEST_F(NiftiSafety, DataSizeIsCheckedAgainstTheFileBeforeAllocating) {
  for (const char *name : {"huge.nii", "huge.nii.gz"}) {
    SCOPED_TRACE(name);
    const std::string path = make("huge_grid", name);
    const int status = ornu_test::run_with_allocation_limit(256, [&path] {
      testing::internal::CaptureStderr();
      THD_3DIM_DATASET *ds = THD_open_nifti(path.c_str());
      if (ds == nullptr) _exit(2);
      const int rc = THD_load_nifti(ds->dblk);
      const std::string err = testing::internal::GetCapturedStderr();
      if (rc == 0) _exit(3);
      if (err.find(path) == std::string::npos ||
          (err.find("is shorter than its header says") == std::string::npos &&
           err.find("cannot hold the 2097152352 bytes of voxel data") == std::string::npos))
        _exit(4);
      _exit(0);
    });
    EXPECT_EQ(status, 0) << (status == ornu_test::kAllocationTooLarge ? "allocated before the size check" : "");
  }
}

// A pair with the NIfTI magic opens as NIfTI by its header's name; its
// ".img" name is no header and takes the dataset-header route, which does not
// open it; a real ANALYZE header goes to the ANALYZE reader.
TEST_F(NiftiSafety, NiftiPairsOpenAndAnalyzeGoesToItsReader) {
  const std::string hdr = make("pair", "pair.hdr");
  THD_3DIM_DATASET *pair = THD_open_one_dataset(hdr.c_str());
  ASSERT_NE(pair, nullptr);
  ASSERT_TRUE(THD_load_datablock(pair->dblk));
  EXPECT_EQ(DSET_NVOX(pair), 24);
  EXPECT_FLOAT_EQ(THD_voxel_value(pair, 23, 0), 23.0f);
  release(pair);
  testing::internal::CaptureStderr();
  THD_3DIM_DATASET *img = THD_open_one_dataset(tmp_.file("pair.img").c_str());
  const std::string img_err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(img, nullptr) << img_err;
  if (img != nullptr) release(img);
  const std::string ana = make("analyze", "plain.hdr");
  EXPECT_EQ(THD_nifti_header_has_magic(ana.c_str()), 0);
  testing::internal::CaptureStderr();
  THD_3DIM_DATASET *ds = THD_open_one_dataset(ana.c_str());
  testing::internal::GetCapturedStderr();
  ASSERT_NE(ds, nullptr);
  EXPECT_EQ(ds->dblk->diskptr->storage_mode, STORAGE_BY_ANALYZE);
  EXPECT_EQ(DSET_NVOX(ds), 24);
  release(ds);
}

TEST_F(NiftiSafety, SevenDimensionsAreReportedAsSeven) {
  const std::string path = make("7d", "seven.nii");
  testing::internal::CaptureStderr();
  THD_3DIM_DATASET *ds = THD_open_nifti(path.c_str());
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(ds, nullptr);
  release(ds);
  EXPECT_NE(err.find("can't deal with 7 dimensional NIfTI"), std::string::npos) << err;
}

// A link planted at the name the writer used for its temporary (or, for a
// pair, at the image name) is not written through; the results have the
// permissions of a new file and no temporary stays behind.
TEST_F(NiftiSafety, WriterIgnoresPlantedLinksAndLeavesNoTemporary) {
  const std::string victim = tmp_.write("victim.txt", "keep me\n");
  const mode_t old_mask = umask(027);
  THD_3DIM_DATASET *ds = float_dataset(4, "small");
  const std::string pid = std::to_string(getpid());
  struct Case {
    std::string out, planted, image;
  } cases[] = {{"out.nii", "out.tmp" + pid + ".nii", ""},
               {"out.nii.gz", "out.tmp" + pid + ".nii.gz", ""},
               {"pair.hdr", "pair.img", "pair.img"}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.out);
    const std::string out = tmp_.file(c.out), planted = tmp_.file(c.planted);
    ASSERT_EQ(symlink(victim.c_str(), planted.c_str()), 0);
    ASSERT_EQ(THD_write_nifti(ds, 0, out.c_str()), 0);
    EXPECT_EQ(ornu_test::read_file(victim), "keep me\n");
    for (const std::string &f : {c.out, c.image}) {
      if (f.empty()) continue;
      struct stat st;
      ASSERT_EQ(lstat(tmp_.file(f).c_str(), &st), 0) << f;
      EXPECT_TRUE(S_ISREG(st.st_mode)) << f;
      EXPECT_EQ(st.st_mode & 0777, 0640u) << f;
    }
    if (c.image.empty()) unlink(planted.c_str());
    EXPECT_TRUE(files_with(".tmp").empty());
    std::string err;
    EXPECT_EQ(load_values(out, &err).size(), 64u) << err;
  }
  umask(old_mask);
  release(ds);
}

// SIGTERM in the middle of a large write (NIfTI and the native format)
// leaves no temporary file: the crash handler removes them.  The writer is
// stopped as soon as its temporary appears, so that the signal lands while
// the write is in progress; a write that ended before it could be stopped
// (a loaded machine may schedule the watcher late) is tried again.
TEST_F(NiftiSafety, TerminatedWriteLeavesNoTemporary) {
  struct Case {
    const char *out, *pattern;
  } cases[] = {{"big.nii.gz", ".tmp"}, {"big", ".ornu_tmp_"}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.out);
    THD_3DIM_DATASET *ds = float_dataset(160, c.out);
    bool terminated = false;
    for (int attempt = 0; attempt < 5 && !terminated; ++attempt) {
      for (const std::string &f : files_with("big")) unlink(tmp_.file(f).c_str());
      fflush(nullptr);
      const pid_t pid = fork();
      ASSERT_GE(pid, 0);
      if (pid == 0) {
        ORNU_install_crash_handlers();
        int fd = ::open("/dev/null", O_WRONLY);
        if (fd >= 0 && std::getenv("NIFTI_SAFETY_DEBUG") == nullptr) dup2(fd, 2);  // the report is not wanted here
        if (std::strstr(c.out, ".nii") != nullptr)
          (void)THD_write_nifti(ds, 0, tmp_.file(c.out).c_str());
        else
          (void)THD_write_3dim_dataset(tmp_.path().c_str(), c.out, ds, true);
        _exit(0);
      }
      bool seen = false, ended = false;
      int status = 0;
      while (!seen && !ended) {
        seen = !files_with(c.pattern).empty();
        if (!seen) ended = waitpid(pid, &status, WNOHANG) == pid;
        if (!seen && !ended) usleep(100);
      }
      if (seen) {
        kill(pid, SIGSTOP);
        ASSERT_EQ(waitpid(pid, &status, WUNTRACED), pid);
        if (WIFSTOPPED(status)) {
          // Still writing when stopped: the termination is the case tried.
          terminated = !files_with(c.pattern).empty();
          if (terminated) kill(pid, SIGTERM);
          kill(pid, SIGCONT);
          ASSERT_EQ(waitpid(pid, &status, 0), pid);
        }
      }
      const int want = terminated ? 1 : 0;  // a finished write exits normally
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == want) << status;
      const std::vector<std::string> left = files_with(c.pattern);
      EXPECT_TRUE(left.empty()) << left[0];
    }
    EXPECT_TRUE(terminated) << "every write ended before it could be stopped";
    release(ds);
  }
}

}  // namespace
