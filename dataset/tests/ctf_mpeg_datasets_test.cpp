// CTF MRI and SAM files and MPEG movies opened and loaded as datasets
// through the dataset opener; the files are written by Python's struct and
// numpy, the movie decoder is a script honouring the frame-file contract.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "dataset/dataset.h"
#include "image/image.h"
#include "tests/support/env_guard.h"
#include "tests/support/oracle.h"

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wrestrict"
#endif

namespace {

using ornu_test::run_python;
using ornu_test::TempDir;

// Writes a 1028-byte header, optional padding and 256 cubed voxels. The arguments are path, byte
// order, bytes per voxel, left and right ear index, origin and padding length. Voxel i holds (i *
// 7) % 3000 as a short or i % 251 as a byte, so a misplaced read shows up in the values.
const char *kCtfMriWriter = R"PY(
import sys, struct, numpy as np
path, bo, dsize, ls, rs, orig, extra = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5]), float(sys.argv[6]), int(sys.argv[7])
h = bytearray(1028)
h[0:23] = b"CTF_MRI_FORMAT VER 2.2\0"
struct.pack_into(bo+'hh', h, 32, 256, dsize)
struct.pack_into(bo+'fff', h, 40, 1.0, 0.9, 1.2)
struct.pack_into(bo+'9h', h, 52, 128, 200, 150, ls, 120, 100, rs, 120, 100)
struct.pack_into(bo+'fff', h, 728, orig, orig * 1.1, orig * 0.9)
i = np.arange(256**3, dtype=np.int64)
vox = ((i * 7) % 3000).astype(bo+'i2') if dsize == 2 else (i % 251).astype('u1')
open(path, 'wb').write(bytes(h) + b'\0' * extra + vox.tobytes())
)PY";

TEST(CtfMri, OtherByteOrderShortsWithFiducials) {
  TempDir dir;
  const std::string path = dir.file("head.mri");
  // Big-endian shorts, left ear at 200, right ear at 50, origin 120, and 12 bytes of padding
  // before the voxels.
  ASSERT_TRUE(run_python(kCtfMriWriter, {path, ">", "2", "200", "50", "120", "12"}).ok());
  THD_3DIM_DATASET *ds = THD_open_dataset(path.c_str());
  ASSERT_NE(ds, nullptr);
  EXPECT_EQ(DSET_NX(ds), 256);
  EXPECT_EQ(DSET_BRICK_TYPE(ds, 0), MRI_short);
  EXPECT_EQ(ds->daxes->xxorient, ORI_A2P_TYPE);
  EXPECT_EQ(ds->daxes->yyorient, ORI_S2I_TYPE);
  EXPECT_EQ(ds->daxes->zzorient, ORI_R2L_TYPE);  // left ear's index above the right's
  // The header's spacings 1.0, 0.9 and 1.2 come back in the order of the dataset's axes. The
  // second is negative because that axis runs from superior to inferior, against the DICOM
  // direction.
  EXPECT_FLOAT_EQ(ds->daxes->xxdel, 0.9f);
  EXPECT_FLOAT_EQ(ds->daxes->yydel, -1.2f);
  EXPECT_FLOAT_EQ(ds->daxes->zzdel, 1.0f);
  // The writer scales the origin by 1.1 for the second coordinate, so 120 becomes 132 voxels of
  // 0.9 mm.
  EXPECT_NEAR(ds->daxes->xxorg, -0.9f * 132.0f, 1e-3);
  EXPECT_NEAR(ds->daxes->zzorg, -120.0f, 1e-3);
  EXPECT_EQ(ds->dblk->diskptr->byte_order, MSB_FIRST);
  ASSERT_NE(ds->tagset, nullptr);
  EXPECT_EQ(ds->tagset->num, 3);
  EXPECT_STREQ(ds->tagset->label, "CTF MEG Fiducials");
  EXPECT_STREQ(ds->tagset->tag[1].label, "Left Ear");
  EXPECT_EQ(ds->tagset->tag[0].set, 1);
  // The nasion at voxel (coronal 200, axial 150, sagittal 128), in DICOM
  // order (R-L, A-P, I-S axes).
  EXPECT_NEAR(ds->tagset->tag[0].x, -120.0f + 128.0f, 1e-3);
  EXPECT_NEAR(ds->tagset->tag[0].y, 0.9f * (200 - 132), 1e-3);
  // The third origin is 120 * 0.9 = 108, which puts the nasion at 1.2 * (108 - 150) = -50.4 mm.
  EXPECT_NEAR(ds->tagset->tag[0].z, 1.2f * (108 - 150), 1e-3);

  ASSERT_TRUE(DSET_load(ds));
  const int16_t *v = static_cast<const int16_t *>(DSET_ARRAY(ds, 0));
  // Index 65537 lies just past the first 256 x 256 slice and 16777215 is the last voxel, which
  // holds 2505.
  for (long long i : {0LL, 1LL, 65537LL, 16777215LL, 9999999LL}) EXPECT_EQ(v[i], (i * 7) % 3000) << i;
  THD_free_dataset(ds);
}

// With both ears at the same index there is no left-right direction to derive: no tags are made,
// and the third axis takes the L2R orientation with a negative step.
TEST(CtfMri, EqualEarsBytesAndDefaultOrigin) {
  TempDir dir;
  const std::string path = dir.file("b.mri");
  ASSERT_TRUE(run_python(kCtfMriWriter, {path, "<", "1", "90", "90", "0", "0"}).ok());
  THD_3DIM_DATASET *ds = THD_open_ctfmri(path.c_str());
  ASSERT_NE(ds, nullptr);
  EXPECT_EQ(ds->tagset, nullptr);
  EXPECT_EQ(ds->daxes->zzorient, ORI_L2R_TYPE);
  EXPECT_FLOAT_EQ(ds->daxes->zzdel, -1.0f);
  EXPECT_NEAR(ds->daxes->xxorg, -0.9f * 128.0f, 1e-3);  // origin 0 taken as 128
  EXPECT_EQ(DSET_BRICK_TYPE(ds, 0), MRI_byte);
  ASSERT_TRUE(DSET_load(ds));
  const uint8_t *v = static_cast<const uint8_t *>(DSET_ARRAY(ds, 0));
  EXPECT_EQ(v[1000], 1000 % 251);
  THD_free_dataset(ds);
}

TEST(CtfMri, RefusalsNameTheFileAndTheReason) {
  TempDir dir;
  const std::string full = dir.file("full.mri");
  ASSERT_TRUE(run_python(kCtfMriWriter, {full, "<", "2", "1", "2", "1", "0"}).ok());
  const std::string cut = dir.file("cut.mri");
  // The cut file keeps its whole header but has far fewer than the 33554432 voxel bytes, so only
  // the size check can refuse it.
  ASSERT_EQ(std::system(("head -c 5000000 '" + full + "' > '" + cut + "'").c_str()), 0);
  // At 2000 bytes the junk file is longer than the header, so its version string gets examined;
  // the 3-byte file fails earlier, at the read.
  const std::string junk = dir.write("junk.mri", std::string(2000, 'j'));
  const std::string tiny = dir.write("tiny.mri", "CTF");
  struct Case {
    std::string path, reason;
  } cases[] = {{cut, "input file too small"}, {junk, "bad version string"}, {tiny, "can't read input file"}};
  for (const Case &c : cases) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(THD_open_ctfmri(c.path.c_str()), nullptr);
    // The whole of stderr is compared, so an extra message would also fail.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "** THD_open_ctfmri(" + c.path + "): " + c.reason + "\n");
  }
}

// Writes an 8-byte tag, a 664-byte header, 40 bytes of padding and 99 doubles. Header limits and
// step are in metres, given as low and high for x, y and z. Value i is i * 0.5 - 7, and an
// optional fourth argument names the index that becomes NaN.
const char *kSamWriter = R"PY(
import sys, struct, numpy as np
path, bo, step = sys.argv[1], sys.argv[2], float(sys.argv[3])
h = bytearray(664)
struct.pack_into(bo+'i', h, 0, 2)
struct.pack_into(bo+'7d', h, 272, -0.05, 0.05, 0.0, 0.02, -0.01, 0.01, step)
v = (np.arange(3 * 3 * 11) * 0.5 - 7).astype(bo+'f8')
if len(sys.argv) > 4:
    v[int(sys.argv[4])] = np.nan
open(path, 'wb').write(b"SAMIMAGE" + bytes(h) + b'\0' * 40 + v.tobytes())
)PY";

TEST(CtfSam, GridFromTheLimitsInBothByteOrders) {
  TempDir dir;
  for (const char *bo : {"<", ">"}) {
    const std::string path = dir.file(std::string(bo[0] == '<' ? "le" : "be") + ".svl");
    ASSERT_TRUE(run_python(kSamWriter, {path, bo, "0.01"}).ok());
    THD_3DIM_DATASET *ds = THD_open_dataset(path.c_str());
    ASSERT_NE(ds, nullptr) << bo;
    // From -0.01 to 0.01 in steps of 0.01 makes 3 points.
    EXPECT_EQ(DSET_NX(ds), 3);   // along z
    EXPECT_EQ(ds->daxes->nyy, 3);
    EXPECT_EQ(ds->daxes->nzz, 11);  // x from -50 to 50 mm in steps of 10
    EXPECT_EQ(ds->daxes->xxorient, ORI_I2S_TYPE);
    // Metres become millimetres: the 0.01 step is 10 and the 0.05 limit is 50.
    EXPECT_FLOAT_EQ(ds->daxes->zzdel, -10.0f);
    EXPECT_FLOAT_EQ(ds->daxes->zzorg, 50.0f);
    EXPECT_EQ(ds->type, HEAD_FUNC_TYPE);
    ASSERT_TRUE(DSET_load(ds));
    const float *v = static_cast<const float *>(DSET_ARRAY(ds, 0));
    // The file's doubles arrive as floats; index 98 is the last of the 99 values and holds 42.
    for (int i : {0, 1, 50, 98}) EXPECT_FLOAT_EQ(v[i], i * 0.5f - 7) << bo << " " << i;
    THD_free_dataset(ds);
  }
  // A non-finite value read from the file becomes 0, with a warning naming the file.
  const std::string nan = dir.file("nan.svl");
  ASSERT_TRUE(run_python(kSamWriter, {nan, "<", "0.01", "5"}).ok());
  THD_3DIM_DATASET *nds = THD_open_dataset(nan.c_str());
  ASSERT_NE(nds, nullptr);
  // Capture starts after the open, so the warning must come from the load.
  testing::internal::CaptureStderr();
  ASSERT_TRUE(DSET_load(nds));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("fixed 1 bad floats in " + nan), std::string::npos);
  EXPECT_EQ(static_cast<const float *>(DSET_ARRAY(nds, 0))[5], 0.0f);
  // The neighbour keeps its own value, -4, so only the NaN was replaced.
  EXPECT_FLOAT_EQ(static_cast<const float *>(DSET_ARRAY(nds, 0))[6], 6 * 0.5f - 7);
  THD_free_dataset(nds);

  const std::string bad = dir.file("bad.svl");
  // A step of 0 cannot divide the limits into a grid, so the open fails.
  ASSERT_TRUE(run_python(kSamWriter, {bad, "<", "0"}).ok());
  testing::internal::CaptureStderr();
  EXPECT_EQ(THD_open_ctfsam(bad.c_str()), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "** THD_open_ctfsam(" + bad + "): bad header data\n");
}

// Here a "movie" is a text file whose first line is the frame count. Each frame is a 3 x 2 PPM
// image of 18 bytes, numbered from 0, in which byte k of frame i is 10 * i + k.
const char *kDecoder = R"PY(#!/usr/bin/python3
import sys
a = sys.argv[1:]
prefix = a[a.index('-prefix') + 1]
n = int(open(a[-1]).readline())
for i in range(n):
    open('%s%06d.ppm' % (prefix, i), 'wb').write(b'P6\n3 2\n255\n' + bytes([10 * i + k for k in range(18)]))
)PY";

// Gives each test its own folder with the scripted decoder, and points PATH and TMPDIR there.
class MovieDatasets : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.ok());
    ASSERT_EQ(mkdir(dir_.file("bin").c_str(), 0755), 0);
    const std::string dec = dir_.write("bin/mpegtoppm", kDecoder);
    ASSERT_EQ(chmod(dec.c_str(), 0755), 0);
    // PATH holds this folder alone, so an installed decoder cannot be picked up. The script still
    // runs because its first line names the interpreter by absolute path.
    env_.set("PATH", (dir_.path() + "/bin").c_str());
    env_.set("TMPDIR", dir_.path().c_str());
    env_.set("ORNU_MPEG_DATASETS", nullptr);
    // Must follow the changes to the environment, or a decoder found earlier could still be used.
    mri_forget_converters();  // this test's decoder and frame directory
  }
  // Once PATH and TMPDIR are back, later tests look the decoder up again.
  void TearDown() override { mri_forget_converters(); }
  EnvGuard env_;
  TempDir dir_;
};

TEST_F(MovieDatasets, FramesAsSlicesByDefault) {
  // Four frames; the upper-case extension has to be recognised as well.
  const std::string movie = dir_.write("clip.MPG", "4\n");
  THD_3DIM_DATASET *ds = THD_open_dataset(movie.c_str());
  ASSERT_NE(ds, nullptr);
  EXPECT_EQ(DSET_NVALS(ds), 1);
  EXPECT_EQ(ds->daxes->nzz, 4);
  EXPECT_EQ(DSET_BRICK_TYPE(ds, 0), MRI_rgb);
  EXPECT_FLOAT_EQ(DSET_DX(ds), -1.0f);
  // Three columns of 1 mm centred on 0 start at (3 - 1) / 2 = 1.
  EXPECT_FLOAT_EQ(DSET_XORG(ds), 1.0f);
  EXPECT_FLOAT_EQ(ds->daxes->yyorg, -0.5f);  // frames of 2 rows: -(ny - 1) / 2
  // Four slices centred on 0 start at -(4 - 1) / 2.
  EXPECT_FLOAT_EQ(ds->daxes->zzorg, -1.5f);
  ASSERT_TRUE(DSET_load(ds));
  const uint8_t *v = static_cast<const uint8_t *>(DSET_ARRAY(ds, 0));
  // A frame takes 3 * 2 pixels of 3 bytes, 18 in all, so this is index 59 and holds 10 * 3 + 5.
  EXPECT_EQ(v[18 * 3 + 5], 35);  // frame 3, byte 5
  // reading the same file again gives the same code
  THD_3DIM_DATASET *again = THD_open_dataset(movie.c_str());
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(std::strncmp(ds->idcode.str, "MPG", 3), 0);
  EXPECT_STREQ(again->idcode.str, ds->idcode.str);
  THD_free_dataset(again);
  THD_free_dataset(ds);
}

TEST_F(MovieDatasets, FramesAsTimePoints) {
  setenv("ORNU_MPEG_DATASETS", "TIME", 1);
  const std::string movie = dir_.write("clip.mpeg", "3\n");
  THD_3DIM_DATASET *ds = THD_open_dataset(movie.c_str());
  ASSERT_NE(ds, nullptr);
  EXPECT_EQ(DSET_NVALS(ds), 3);
  EXPECT_EQ(ds->daxes->nzz, 1);
  EXPECT_EQ(DSET_NUM_TIMES(ds), 3);
  EXPECT_FLOAT_EQ(DSET_TR(ds), 1.0f);
  ASSERT_TRUE(DSET_load(ds));
  // The first byte of frame 2 is 10 * 2 + 0.
  EXPECT_EQ(static_cast<const uint8_t *>(DSET_ARRAY(ds, 2))[0], 20);
  THD_free_dataset(ds);

  // A single frame still opens in TIME mode, as one sub-brick with one time point.
  const std::string one = dir_.write("one.mpg", "1\n");
  THD_3DIM_DATASET *d1 = THD_open_dataset(one.c_str());
  ASSERT_NE(d1, nullptr);
  EXPECT_EQ(DSET_NVALS(d1), 1);
  EXPECT_EQ(DSET_NUM_TIMES(d1), 1);
  THD_free_dataset(d1);
}

}  // namespace
