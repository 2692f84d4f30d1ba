// Loading float32, float64 and complex64 NIfTI files: the values of every
// sub-brick equal nibabel's bit for bit (NaN payloads, signalling NaNs,
// infinities and negative zeros included) under the keep option, and with
// the non-finite values set to 0 and counted otherwise; in both byte
// orders, compressed, as .hdr/.img pairs, scaled on loading, through
// sub-brick selectors that repeat and reorder bricks, and with bricks
// larger than one read.  Files cut short, compressed streams that end
// early and files gone since opening fail with a message naming the file.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "dataset/dataset.h"
#include "tests/support/oracle.h"

namespace {

// Writes every case NAME into the directory argv[1]: the data file, and the
// bytes expected from the dataset (sub-bricks one after the other, x
// fastest, little-endian float32 or float pairs) in NAME.keep (non-finite
// values kept) and NAME.zero (set to 0), with their count in NAME.count.
// The expected values come from the file as nibabel reads it back.
const char kWrite[] = R"PY(
import sys, os, gzip, struct, numpy as np, nibabel as nib
out = sys.argv[1]
rng = np.random.default_rng(7)
bits = lambda u: np.array([u], dtype='<u4').view('<f4')[0]
SPECIAL = [np.nan, np.inf, -np.inf, -0.0, 0.0, bits(0x7fc12345), bits(0xffc00000), bits(0x7f800001), bits(1)]

def volume(shape, dtype):
    n = int(np.prod(shape))
    d = (rng.standard_normal(n) * 100).astype(np.float64)
    if np.dtype(dtype).kind == 'c':
        d = d + 1j * (rng.standard_normal(n) * 10)
    d = d.astype(dtype)  # the specials go in afterwards, so a signalling NaN stays one in float32
    per = n // shape[3]
    for t in range(shape[3]):  # specials at the start, middle and end of every brick but the first
        if t == 0:
            continue
        for j, v in enumerate(SPECIAL):
            k = t * per + (j * 7919 + t) % per
            if np.dtype(dtype).kind == 'c':
                d[k] = complex(v, 1.0) if j % 2 == 0 else complex(2.0, v)
            else:
                d[k] = v
        d[t * per] = np.nan
        d[(t + 1) * per - 1] = -np.inf
    if np.dtype(dtype) == np.float64:
        d[per + 1], d[per + 2], d[per + 3], d[per + 4] = 1e39, 1e-50, 16777217.0, 0.1
    return d.reshape(shape, order='F')

def expected(name, path, sel, kind):
    img = nib.load(path)
    raw = np.asarray(img.dataobj.get_unscaled())
    bricks = [raw[..., t].ravel(order='F') for t in sel]
    v = np.concatenate(bricks)
    with np.errstate(over='ignore', invalid='ignore'):
        keep = v.astype('<c8').view('<f4') if kind == 'c' else v.astype('<f4')
        fin = np.isfinite(keep)
        zero = np.where(fin, keep, np.float32(0)).astype('<f4')
        count = int((~fin).sum())
        slope, inter = img.dataobj.slope, img.dataobj.inter
        # Applied on loading, in double, after the zeroing: an intercept, and
        # any slope of data converted to float (nifticlib's slope of a file
        # without scaling is 1, so -0 becomes +0 there).  A value the scaling
        # makes non-finite is set to 0 but not counted: the count is the read's.
        if slope != 0.0 and (inter != 0.0 or slope < 0.0 or img.get_data_dtype().newbyteorder('=') == np.float64):
            keep = (keep.astype(np.float64) * slope + inter).astype('<f4')
            z = (zero.astype(np.float64) * slope + inter).astype('<f4')
            fz = np.isfinite(z)
            zero = np.where(fz, z, np.float32(0)).astype('<f4')
    keep.tofile(os.path.join(out, name + '.keep'))
    zero.tofile(os.path.join(out, name + '.zero'))
    open(os.path.join(out, name + '.count'), 'w').write('%d\n' % count)

small, big = (4, 3, 2, 4), (100, 100, 8, 2)
cases = [  # name, file, dtype, byte order, shape, selected bricks
    ('f32_le', 'f32_le.nii', 'float32', '<', small, None),
    ('f32_be', 'f32_be.nii', 'float32', '>', small, None),
    ('f32_gz', 'f32_gz.nii.gz', 'float32', '<', small, None),
    ('f32_pair', 'f32_pair.img', 'float32', '>', small, None),
    ('f32_scaled', 'f32_scaled.nii', 'float32', '<', small, None),
    ('f32_sel_gz', 'f32_sel_gz.nii.gz', 'float32', '>', small, [3, 1, 1, 0]),
    ('f64_le', 'f64_le.nii', 'float64', '<', small, None),
    ('f64_be_gz', 'f64_be_gz.nii.gz', 'float64', '>', small, None),
    ('f64_sel', 'f64_sel.nii', 'float64', '>', small, [2, 0, 2]),
    ('c64_le', 'c64_le.nii', 'complex64', '<', small, None),
    ('c64_be_gz', 'c64_be_gz.nii.gz', 'complex64', '>', small, [1, 3]),
    ('big_f32_be_gz', 'big_f32_be_gz.nii.gz', 'float32', '>', big, [1, 0]),
    ('big_f64', 'big_f64.nii', 'float64', '<', big, None),
]
for name, fname, dtype, order, shape, sel in cases:
    path = os.path.join(out, fname)
    hdr = (nib.nifti1.Nifti1PairHeader if fname.endswith('.img') else nib.Nifti1Header)(endianness=order)
    hdr.set_data_dtype(dtype)
    cls = nib.Nifti1Pair if fname.endswith('.img') else nib.Nifti1Image
    vol = volume(shape, dtype)
    if name == 'f32_scaled':  # finite in the file, beyond float once scaled
        vol[1, 0, 0, 0] = 3e38
    nib.save(cls(vol, np.eye(4), hdr), path)
    if name == 'f32_scaled':  # slope 2 and intercept 1.5 patched into the header
        b = bytearray(open(path, 'rb').read())
        b[112:120] = struct.pack('<ff', 2.0, 1.5)
        open(path, 'wb').write(bytes(b))
    if fname.endswith('.img'):
        path = path[:-4] + '.hdr'
    expected(name, path, sel if sel is not None else range(shape[3]), np.dtype(dtype).kind)

# Broken files: a float and a short .nii and a pair's .img cut short, a compressed stream
# that ends early, and a float64 label too large for float.
whole = open(os.path.join(out, 'f32_le.nii'), 'rb').read()
open(os.path.join(out, 'cut.nii'), 'wb').write(whole[:-10])
nib.save(nib.Nifti1Image((rng.standard_normal(small) * 100).astype(np.int16), np.eye(4)), os.path.join(out, 'cut16.nii'))
w16 = open(os.path.join(out, 'cut16.nii'), 'rb').read()
open(os.path.join(out, 'cut16.nii'), 'wb').write(w16[:-10])
nib.save(nib.Nifti1Pair(volume(small, 'float32'), np.eye(4)), os.path.join(out, 'cutpair.img'))
img = open(os.path.join(out, 'cutpair.img'), 'rb').read()
open(os.path.join(out, 'cutpair.img'), 'wb').write(img[:len(img) // 2])
packed = gzip.compress(open(os.path.join(out, 'big_f64.nii'), 'rb').read())
open(os.path.join(out, 'cut.nii.gz'), 'wb').write(packed[:len(packed) * 2 // 3])
lab = np.zeros((2, 2, 1, 1), np.float64)
lab[1, 1, 0, 0] = 16777217.0
nib.save(nib.Nifti1Image(lab, np.eye(4)), os.path.join(out, 'label64.nii'))
)PY";

// Outcome of one open-and-load. ok stays false both when the dataset cannot be opened and when its
// data cannot be loaded, so err has to tell the two apart. bytes stays empty unless the load
// succeeded.
struct Loaded {
  bool ok = false;
  std::string bytes;  // every sub-brick's values, one brick after another
  std::string err;
};

// Opens and loads name (a selector allowed); on failure checks that no
// sub-brick keeps data.
Loaded load(const std::string &name) {
  Loaded r;
  // Capturing starts before the open, so err holds messages from reading the header as well as the
  // data. GoogleTest allows one stderr capture at a time, so the function has no early return: the
  // capture is always ended below before a caller can start another.
  testing::internal::CaptureStderr();
  THD_3DIM_DATASET *ds = THD_open_dataset(name.c_str());
  if (ds != nullptr) {
    r.ok = THD_load_datablock(ds->dblk);
    for (int b = 0; b < DSET_NVALS(ds); b++) {
      const char *p = static_cast<const char *>(DSET_ARRAY(ds, b));
      // A brick that is null after a successful load adds nothing here. The string then comes out
      // short, and the callers' size comparison reports it.
      if (r.ok && p != nullptr) r.bytes.append(p, static_cast<size_t>(DSET_BRICK_BYTES(ds, b)));
      if (!r.ok) {
        EXPECT_EQ(p, nullptr) << "sub-brick " << b << " kept after a failed load";
      }
    }
    // The values were copied into r.bytes above, so the result does not depend on the dataset once
    // it is freed. Capturing is still on, so anything printed while freeing lands in err too.
    THD_free_dataset(ds);
  }
  r.err = testing::internal::GetCapturedStderr();
  return r;
}

// Index of the first 32-bit word in which got and want differ (reported
// with both words), or -1.
long first_difference(const std::string &got, const std::string &want) {
  // The scan covers just the common length, so a short or empty got is never read past its end. A
  // difference in length is dealt with after the loop.
  const size_t n = std::min(got.size(), want.size());
  for (size_t k = 0; k + 4 <= n; k += 4) {
    // Compared as raw bytes because float comparison would give wrong answers both ways: a NaN
    // never equals itself, and -0 equals +0 although their bits differ.
    if (std::memcmp(got.data() + k, want.data() + k, 4) == 0) continue;
    // Copied out with memcpy, since a char buffer may not be read through a uint32_t pointer
    // without breaking the aliasing rules.
    uint32_t x, y;
    std::memcpy(&x, got.data() + k, 4);
    std::memcpy(&y, want.data() + k, 4);
    // A non-fatal failure, so the function can still return the index and the caller goes on with
    // its other checks.
    ADD_FAILURE() << std::hex << "got 0x" << x << ", nibabel 0x" << y;
    // Byte offset to word index: a mismatch at byte 12 gives 3. For complex data, even indices are
    // real parts and odd ones imaginary parts.
    return static_cast<long>(k / 4);
  }
  // When one string is a prefix of the other, the result is the first word the shorter one lacks,
  // with no failure added here. For example, three of the four 24-value bricks of a small float32
  // file are 288 bytes against 384, which gives 72.
  return got.size() == want.size() ? -1 : static_cast<long>(n / 4);
}

// The script runs once for the suite and both tests read the files it leaves in the shared
// directory. A test must therefore not alter those files; the one that needs to delete a file
// makes its own copy first.
class NiftiFloatLoad : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new ornu_test::TempDir("nifti_float_load");
    ASSERT_TRUE(dir_->ok());
    // The script's error stream is merged into its output, so a Python traceback shows up in the
    // assertion message below.
    ornu_test::RunResult r =
        ornu_test::run_python(kWrite, {dir_->path()}, ornu_test::error_to(ornu_test::ErrorStream::merge));
    ASSERT_TRUE(r.ok()) << r.out;
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }
  static ornu_test::TempDir *dir_;
};
ornu_test::TempDir *NiftiFloatLoad::dir_ = nullptr;

TEST_F(NiftiFloatLoad, ValuesAreNibabelsBitForBit) {
  // name is the stem of the expected-value files and file is what gets opened. They are separate
  // because the pair is opened through its .hdr although the script saves it as .img. The selector
  // has to list the same bricks, in the same order, as the script's entry of that name, or the
  // comparison is against other data.
  struct Case {
    const char *name, *file, *selector;
  } cases[] = {
      {"f32_le", "f32_le.nii", ""},           {"f32_be", "f32_be.nii", ""},
      {"f32_gz", "f32_gz.nii.gz", ""},        {"f32_pair", "f32_pair.hdr", ""},
      {"f32_scaled", "f32_scaled.nii", ""},   {"f32_sel_gz", "f32_sel_gz.nii.gz", "[3,1,1,0]"},
      {"f64_le", "f64_le.nii", ""},           {"f64_be_gz", "f64_be_gz.nii.gz", ""},
      {"f64_sel", "f64_sel.nii", "[2,0,2]"},  {"c64_le", "c64_le.nii", ""},
      {"c64_be_gz", "c64_be_gz.nii.gz", "[1,3]"}, {"big_f32_be_gz", "big_f32_be_gz.nii.gz", "[1,0]"},
      {"big_f64", "big_f64.nii", ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir_->file(c.file) + c.selector, base = dir_->file(c.name);
    const std::string count = ornu_test::read_file(base + ".count");
    // Without this check a missing count file would be parsed as 0, and the test would then demand
    // that no correction message appears.
    ASSERT_FALSE(count.empty());
    const long nbad = std::strtol(count.c_str(), nullptr, 10);

    Loaded got = load(path);
    // Being fatal, this ends the whole test and not just the current case; the EXPECT checks below
    // let the remaining cases run.
    ASSERT_TRUE(got.ok) << got.err;
    const std::string zero = ornu_test::read_file(base + ".zero");
    EXPECT_EQ(got.bytes.size(), zero.size());
    EXPECT_EQ(first_difference(got.bytes, zero), -1);
    if (nbad > 0) {
      // A brick selected twice counts twice. For f32_sel_gz, bricks 3, 1 and 0 hold 8, 6 and 0
      // non-finite values, so the selector [3,1,1,0] gives 8 + 6 + 6 + 0 = 20.
      EXPECT_NE(got.err.find("corrected " + std::to_string(nbad) + " float errors"), std::string::npos) << got.err;
    } else {
      EXPECT_EQ(got.err.find("float errors"), std::string::npos) << got.err;
    }

    // Declared after the first load, which has to run with the default options. The object is
    // destroyed at the end of the loop body, before the next case makes its own default load.
    THD_nifti_read_options_scope keep({1, 0});
    got = load(path);
    ASSERT_TRUE(got.ok) << got.err;
    const std::string kept = ornu_test::read_file(base + ".keep");
    EXPECT_EQ(got.bytes.size(), kept.size());
    EXPECT_EQ(first_difference(got.bytes, kept), -1);
    // With the values kept nothing is replaced, so the correction message must be absent even
    // where nbad is above 0.
    EXPECT_EQ(got.err.find("float errors"), std::string::npos) << got.err;
  }
}

TEST_F(NiftiFloatLoad, BrokenFilesFailNamingTheFile) {
  // file is opened, while named is the file the message has to mention. They differ for the pair:
  // its header is intact and the .img holding the voxels is the one cut. exact goes in as the
  // second read option. The label 16777217 is 2^24 + 1, which float32 would round to 16777216; the
  // other test loads that same value rounded, with this option at 0.
  struct Case {
    const char *file, *named, *problem;
    int exact;
  } cases[] = {
      {"cut.nii", "cut.nii", "is shorter than its header says", 0},
      {"cut16.nii", "cut16.nii", "is shorter than its header says", 0},
      {"cutpair.hdr", "cutpair.img", "is shorter than its header says", 0},
      {"cut.nii.gz", "cut.nii.gz", "compressed voxel data", 0},
      {"label64.nii", "label64.nii", "integer value 16777217 cannot be held exactly", 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.file);
    THD_nifti_read_options_scope opts({0, c.exact});
    // Besides returning ok as false, load itself checks that no sub-brick kept data after the
    // failure.
    Loaded got = load(dir_->file(c.file));
    EXPECT_FALSE(got.ok);
    // The searches below start at the error marker, so a file name in an earlier warning cannot
    // satisfy them. The assertion also keeps npos from being used as their start position.
    const size_t at = got.err.find("** ERROR:");
    ASSERT_NE(at, std::string::npos) << got.err;
    EXPECT_NE(got.err.find(c.named, at), std::string::npos) << got.err;
    EXPECT_NE(got.err.find(c.problem, at), std::string::npos) << got.err;
  }

  // A file removed between opening and loading.
  const std::string gone = dir_->file("gone.nii");
  // The copy is of a file the other test loads successfully, so its removal is the sole reason for
  // the load to fail.
  ASSERT_TRUE(ornu_test::write_file(gone, ornu_test::read_file(dir_->file("f32_le.nii"))));
  // load() cannot be used here, because the file has to disappear between its two steps.
  testing::internal::CaptureStderr();
  THD_3DIM_DATASET *ds = THD_open_dataset(gone.c_str());
  ASSERT_NE(ds, nullptr);
  // An unlinked file stays readable through a descriptor that is already open, so the failure
  // expected next depends on the loader opening the file again by name.
  ASSERT_EQ(unlink(gone.c_str()), 0);
  EXPECT_FALSE(THD_load_datablock(ds->dblk));
  for (int b = 0; b < DSET_NVALS(ds); b++) EXPECT_EQ(DSET_ARRAY(ds, b), nullptr);
  // Freed before the capture ends, and after the loop above has finished looking at its bricks.
  THD_free_dataset(ds);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("** ERROR:"), std::string::npos) << err;
  EXPECT_NE(err.find("file " + gone + ": can't read its NIfTI header"), std::string::npos) << err;
}

}  // namespace
