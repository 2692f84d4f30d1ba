// NIfTI reading and writing checked against nibabel (Debian's python3):
// files nibabel writes open with the right values and grid; files we write
// read back in nibabel with the same values, affine, codes and intents.
//
// NIfTI corner cases checked against nibabel (Debian's python3): unusual
// data types and scalings in files nibabel writes, sub-brick selectors on
// NIfTI names, grids of every orientation and bucket layouts that we
// write, and writes that must fail.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <thread>
#include <vector>

#include "dataset/dataset.h"
#include "image/mri_to_float.h"
#include "nifti2_io.h"
#include "runtime/environ.h"
#include "tests/support/oracle.h"

// GCC 12 at -O2 reports a possible overlap in the memcpy that std::string's
// insert and replace inline (GCC bugs 105329 and 105651) for the string
// building below; the copies are between distinct buffers.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wrestrict"
#endif

namespace {

// The helper script: "make" writes a NIfTI file of a named kind and dumps
// its float data (get_fdata, x fastest) and affine; "check" compares a file
// we wrote against the expectations given on the command line.
const char kScript[] = R"PY(
import sys, json
import numpy as np
import nibabel as nib

def dump(img, base):
    d = np.asarray(img.get_fdata(dtype=np.float32))
    d.reshape(-1, order='F').astype('<f4').tofile(base + '.bin')
    np.savetxt(base + '.aff', img.affine)
    with open(base + '.shape', 'w') as f:
        f.write(' '.join(str(s) for s in d.shape))

def make(kind, path, base):
    rng = np.random.default_rng(7)
    aff = np.array([[-2.0, 0, 0, 10], [0, 3.0, 0, -20], [0, 0, 4.0, 5], [0, 0, 0, 1]])
    shape = (4, 5, 6)
    if kind == 'float32':
        img = nib.Nifti1Image(rng.normal(size=shape).astype(np.float32), aff)
        img.set_qform(None, code=0); img.set_sform(aff, code=1)
    elif kind == 'int16_slope':
        img = nib.Nifti1Image(rng.integers(-300, 300, size=shape).astype(np.int16), aff)
        img.header.set_slope_inter(2.0, 0.0)
    elif kind == 'int16_slope_inter':
        img = nib.Nifti1Image(rng.integers(-300, 300, size=shape).astype(np.int16), aff)
        img.header.set_slope_inter(2.0, 1.0)
    elif kind == 'uint8':
        img = nib.Nifti1Image(rng.integers(0, 255, size=shape).astype(np.uint8), aff)
    elif kind == 'float64':
        img = nib.Nifti1Image(rng.normal(size=shape), aff)
    elif kind == 'series':
        img = nib.Nifti1Image(rng.normal(size=shape + (7,)).astype(np.float32), aff)
        img.header.set_xyzt_units('mm', 'sec'); img.header['pixdim'][4] = 2.5
    elif kind == 'qform_only':
        q = np.array([[0, 0, 2.0, -7], [-3.0, 0, 0, 8], [0, 1.5, 0, -9], [0, 0, 0, 1]])
        img = nib.Nifti1Image(rng.normal(size=shape).astype(np.float32), None)
        img.set_qform(q, code=1); img.set_sform(None, code=0)
    elif kind == 'sform_only_mni':
        img = nib.Nifti1Image(rng.normal(size=shape).astype(np.float32), aff)
        img.set_qform(None, code=0); img.set_sform(aff, code=4)
    elif kind == 'gz':
        img = nib.Nifti1Image(rng.normal(size=shape).astype(np.float32), aff)
    elif kind == 'five_d':
        img = nib.Nifti1Image(rng.normal(size=shape + (3, 2)).astype(np.float32), aff)
    elif kind == 'bucket':
        img = nib.Nifti1Image(rng.normal(size=shape + (1, 4)).astype(np.float32), aff)
    elif kind == 'tstat':
        img = nib.Nifti1Image(rng.normal(size=shape).astype(np.float32), aff)
        img.header.set_intent('t test', (20,))
    elif kind == 'tstat_bucket':
        img = nib.Nifti1Image(rng.normal(size=shape + (1, 2)).astype(np.float32), aff)
        img.header.set_intent('t test', (20,))
    elif kind == 'both_xforms':
        img = nib.Nifti1Image(rng.normal(size=shape).astype(np.float32), aff)
        q = aff.copy(); q[0, 3] += 50
        img.set_qform(q, code=1); img.set_sform(aff, code=4)
    elif kind == 'slices':
        img = nib.Nifti1Image(rng.normal(size=(4, 5, 4, 3)).astype(np.float32), aff)
        h = img.header
        h.set_xyzt_units('mm', 'sec'); h['pixdim'][4] = 2.0
        h.set_dim_info(slice=2); h['slice_code'] = 3; h['slice_start'] = 0; h['slice_end'] = 3
        h['slice_duration'] = 0.5
    elif kind.startswith('order_'):
        # order_<slice code>_<first>_<last>: nibabel's own slice times, with
        # 0 for the slices outside the timed range, go beside the file
        _, code, first, last = kind.split('_')
        img = nib.Nifti1Image(rng.normal(size=(3, 2, 6, 2)).astype(np.float32), aff)
        h = img.header
        h.set_xyzt_units('mm', 'sec'); h['pixdim'][4] = 2.0
        h.set_dim_info(slice=2); h['slice_code'] = int(code)
        h['slice_start'] = int(first); h['slice_end'] = int(last); h['slice_duration'] = 0.25
        t = np.array(h.get_slice_times(), dtype=float)
        np.savetxt(base + '.times', np.nan_to_num(t, nan=0.0))
    elif kind == 'nifti2':
        img = nib.Nifti2Image(rng.normal(size=shape).astype(np.float32), aff)
    else:
        raise SystemExit('unknown kind ' + kind)
    nib.save(img, path)
    dump(nib.load(path), base)

def check(path, base, want):
    img = nib.load(path)
    hdr = img.header
    exp = json.loads(want)
    d = np.asarray(img.get_fdata(dtype=np.float32))
    ref = np.fromfile(base + '.bin', dtype='<f4').reshape(d.shape, order='F')
    assert np.allclose(d, ref, rtol=1e-6, atol=1e-6), 'data differ: max %g' % np.max(np.abs(d - ref))
    if 'affine' in exp:
        a = np.array(exp['affine'])
        assert np.allclose(img.affine, a, atol=1e-4), 'affine %s != %s' % (img.affine, a)
        qa = hdr.get_qform(); sa = hdr.get_sform()
        assert np.allclose(qa, a, atol=1e-4), 'qform %s' % qa
        assert np.allclose(sa, a, atol=1e-4), 'sform %s' % sa
    for key in ('qform_code', 'sform_code', 'intent_code', 'datatype', 'slice_code'):
        if key in exp:
            assert int(hdr[key]) == exp[key], '%s = %s, want %s' % (key, hdr[key], exp[key])
    if 'intent_p1' in exp:
        assert abs(float(hdr['intent_p1']) - exp['intent_p1']) < 1e-5, 'intent_p1 %s' % hdr['intent_p1']
    if 'slope' in exp:
        s = float(img.dataobj.slope)  # nibabel moves the header's scaling here on loading
        assert abs(s - exp['slope']) < 1e-6, 'slope %s' % s
    if 'tr' in exp:
        assert abs(hdr.get_zooms()[3] - exp['tr']) < 1e-5, 'zooms %s' % (hdr.get_zooms(),)
    if 'ext_code' in exp:
        codes = [e.get_code() for e in hdr.extensions]
        assert exp['ext_code'] in codes, 'extension codes %s' % codes
    if 'ext_excludes' in exp:
        text = b''.join(e.get_content() for e in hdr.extensions if e.get_code() == 4).decode('latin-1')
        assert 'NIfTI_nums="%d,%d,%d,%d,%d,%d"' % (hdr['dim'][1], hdr['dim'][2], hdr['dim'][3], max(hdr['dim'][4], 1),
                                                   max(hdr['dim'][5], 1), hdr['datatype']) in text.replace('\n', ''), text[:400]
        for name in exp['ext_excludes']:
            assert '"%s"' % name not in text, name + ' is in the extension'
        assert 'BRICK_LABS' in text, 'no labels in the extension'
    if 'sizeof_hdr' in exp:
        assert int(hdr['sizeof_hdr']) == exp['sizeof_hdr'], 'sizeof_hdr %s' % hdr['sizeof_hdr']
    print('ok')

if sys.argv[1] == 'make':
    make(sys.argv[2], sys.argv[3], sys.argv[4])
else:
    check(sys.argv[2], sys.argv[3], sys.argv[4])
)PY";

// Gives a test its own temporary directory, the helper script in it and the default transform
// settings. The files of one kind share a base name: make("series") leaves series.nii beside
// series.bin, series.aff and series.shape, so a test can read the image here and later check a
// file it wrote against the dumps that nibabel made of the source.
class Nifti : public ::testing::Test {
 protected:
  void SetUp() override {
    tmp_ = std::make_unique<ornu_test::TempDir>("formats_nifti");
    // A fatal failure here ends SetUp, and gtest then skips the test body, so no test runs without
    // its directory. TearDown still runs, and resetting an empty pointer does no harm.
    ASSERT_TRUE(tmp_->ok());
    dir_ = tmp_->path();
    tmp_->write("helper.py", kScript);
    // These settings may come in from the shell that runs the tests. The tests below count on the
    // sform being chosen by default, and one of them sets the priority itself.
    unsetenv("ORNU_NIFTI_PRIORITY");
    unsetenv("ORNU_NIFTI_NOEXT");
  }
  void TearDown() override { tmp_.reset(); }

  // Runs the helper; returns its exit status and puts its output in out.
  int python(const std::vector<std::string> &args, std::string *out) {
    // Standard error is merged into the output, so the traceback of a failed assert in the helper
    // reaches the test's message. Such an assert ends Python with a non-zero status, which is what
    // the callers compare with 0.
    ornu_test::RunResult r = ornu_test::run_python_file(dir_ + "/helper.py", args, ornu_test::error_to(ornu_test::ErrorStream::merge));
    if (out != nullptr) *out = r.out;
    return r.status;
  }

  // nibabel writes a file of the kind; returns its path.
  std::string make(const std::string &kind, const std::string &ext = ".nii") {
    // The extension is passed on because nibabel chooses by it whether to compress. The dumps take
    // the bare kind as their base, so two calls with one kind and different extensions would share
    // them.
    std::string path = dir_ + "/" + kind + ext;
    std::string out;
    // ASSERT cannot be used in a function that returns a value, so a failed helper run is recorded
    // and the path is returned anyway; the caller then meets it as a file that does not open.
    EXPECT_EQ(python({"make", kind, path, dir_ + "/" + kind}, &out), 0) << out;
    return path;
  }

  // The values nibabel read for the kind, x fastest, as in a sub-brick. The bytes are taken as
  // they stand, which needs a little-endian machine, since the helper writes '<f4'. A missing file
  // gives an empty vector, which the size test in expect_values reports.
  std::vector<float> expected_data(const std::string &kind) {
    std::ifstream in(dir_ + "/" + kind + ".bin", std::ios::binary);
    std::vector<float> v;
    float f;
    while (in.read(reinterpret_cast<char *>(&f), sizeof f)) v.push_back(f);
    return v;
  }

  // savetxt writes four lines of four numbers, so reading up to the end of the file gives 16
  // entries in row order, the order ras_affine uses as well.
  std::vector<double> expected_affine(const std::string &kind) {
    std::ifstream in(dir_ + "/" + kind + ".aff");
    std::vector<double> a;
    double d;
    while (in >> d) a.push_back(d);
    return a;
  }

  // Held by pointer so that the directory can be made in SetUp, where a failure can be asserted,
  // and let go in TearDown.
  std::unique_ptr<ornu_test::TempDir> tmp_;
  std::string dir_;
};

// The values of all sub-bricks, scale factors applied, sub-brick after
// sub-brick.
std::vector<float> scaled_values(THD_3DIM_DATASET *ds) {
  // Puts a dataset in the form of the helper's dumps, so that stored type and factor drop out of
  // the comparison. The bricks must be loaded first. A 4x5x6 series of 7 gives 840 values, the
  // second volume starting at 120.
  std::vector<float> out;
  for (int i = 0; i < DSET_NVALS(ds); ++i) {
    // This image belongs to the dataset and is not freed here, unlike the converted one below.
    MRI_IMAGE *im = DSET_BRICK(ds, i);
    float fac = DSET_BRICK_FACTOR(ds, i);
    // A factor of 0 marks a sub-brick without scaling. It has to become 1 before it is used as a
    // multiplier.
    if (fac == 0.0f) fac = 1.0f;
    MRI_IMAGE *f = mri_scale_to_float(fac, im);
    const float *p = mri_float_ptr(f);
    out.insert(out.end(), p, p + f->nvox);
    // The conversion makes a new image for each sub-brick; its values have been copied to out by
    // now.
    mri_free(f);
  }
  return out;
}

// The RAS+ affine of a dataset's index-to-DICOM matrix.
std::vector<double> ras_affine(const mat44 &m) {
  // DICOM x and y grow to the left and to the back, NIfTI's to the right and to the front, so the
  // first two rows change sign, offsets included. The helper's x row (-2, 0, 0, 10) is (2, 0, 0,
  // -10) in the dataset and comes back as nibabel has it.
  std::vector<double> a;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) a.push_back((r < 2 ? -1.0 : 1.0) * m.m[r][c]);
  return a;
}

void expect_near_all(const std::vector<double> &a, const std::vector<double> &b, double tol) {
  // The sizes come first so that the loop cannot run past the shorter list. ASSERT leaves this
  // function only: the calling test goes on, with the failure recorded.
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) EXPECT_NEAR(a[i], b[i], tol) << "entry " << i;
}

void expect_values(const std::vector<float> &got, const std::vector<float> &want) {
  ASSERT_EQ(got.size(), want.size());
  // The tolerance is absolute near zero and relative for large values: 1e-5 for a wanted 0, about
  // 0.005 for a wanted 500. ASSERT stops at the first bad voxel, so a wrong brick does not print a
  // line for every voxel.
  for (size_t i = 0; i < got.size(); ++i) ASSERT_NEAR(got[i], want[i], 1e-5 * (1 + std::fabs(want[i]))) << "voxel " << i;
}

// Opening reads the header and loading brings in the voxels; a failure of either gives null, with
// the half-opened dataset freed. The caller owns what is returned and frees it with
// THD_free_dataset.
THD_3DIM_DATASET *open_loaded(const std::string &path) {
  THD_3DIM_DATASET *ds = THD_open_nifti(path.c_str());
  if (ds == nullptr) return nullptr;
  if (THD_load_nifti(ds->dblk) != 0) {
    THD_free_dataset(ds);
    return nullptr;
  }
  return ds;
}

// One source file and what the dataset made from it must look like. A factor of 0 means that no
// scaling is left to apply.
struct ReadCase {
  const char *kind;
  const char *ext;
  int datum;        // expected sub-brick kind
  int nvals;
  float factor;     // expected factor of sub-brick 0
  int view;
};

TEST_F(Nifti, OpensFilesWrittenByNibabel) {
  // The rows pin down how storage types map. A slope alone stays with the shorts as a sub-brick
  // factor of 2; a slope with an intercept does not fit in a factor, so the values are worked out
  // and kept as float. Doubles also become float. An sform with code 4 gives the Talairach view,
  // the other transforms here the original one.
  const std::vector<ReadCase> cases = {
      {"float32", ".nii", MRI_float, 1, 0.0f, VIEW_ORIGINAL_TYPE},
      {"int16_slope", ".nii", MRI_short, 1, 2.0f, VIEW_ORIGINAL_TYPE},
      {"int16_slope_inter", ".nii", MRI_float, 1, 0.0f, VIEW_ORIGINAL_TYPE},
      {"uint8", ".nii", MRI_byte, 1, 0.0f, VIEW_ORIGINAL_TYPE},
      {"float64", ".nii", MRI_float, 1, 0.0f, VIEW_ORIGINAL_TYPE},
      {"series", ".nii", MRI_float, 7, 0.0f, VIEW_ORIGINAL_TYPE},
      {"qform_only", ".nii", MRI_float, 1, 0.0f, VIEW_ORIGINAL_TYPE},
      {"sform_only_mni", ".nii", MRI_float, 1, 0.0f, VIEW_TALAIRACH_TYPE},
      {"gz", ".nii.gz", MRI_float, 1, 0.0f, VIEW_ORIGINAL_TYPE},
      {"nifti2", ".nii", MRI_float, 1, 0.0f, VIEW_ORIGINAL_TYPE},
  };
  for (const ReadCase &c : cases) {
    SCOPED_TRACE(c.kind);
    std::string path = make(c.kind, c.ext);
    THD_3DIM_DATASET *ds = open_loaded(path);
    // Stops the whole test, not just this case, because the lines below read through the pointer.
    ASSERT_NE(ds, nullptr);
    EXPECT_EQ(DSET_NVALS(ds), c.nvals);
    EXPECT_EQ(DSET_BRICK_TYPE(ds, 0), c.datum);
    // a factor of 1 is the same as none
    const float fac = DSET_BRICK_FACTOR(ds, 0);
    EXPECT_FLOAT_EQ(fac == 1.0f ? 0.0f : fac, c.factor);
    EXPECT_EQ(ds->view_type, c.view);
    // The three sizes differ from one another, so exchanged axes would show here.
    EXPECT_EQ(DSET_NX(ds), 4);
    EXPECT_EQ(DSET_NY(ds), 5);
    EXPECT_EQ(DSET_NZ(ds), 6);
    expect_values(scaled_values(ds), expected_data(c.kind));
    // the index-to-coordinate matrix is nibabel's affine ...
    expect_near_all(ras_affine(ds->daxes->ijk_to_dicom_real), expected_affine(c.kind), 1e-4);
    // ... and the grid axes (orientation, origin, spacing) say the same
    THD_daxes_set_ijk_to_dicom(ds->daxes);
    // The matrix has just been rebuilt from the axes by the call above. The qform_only case tries
    // this hardest: its first index runs backwards along y in steps of 3, its second along z in
    // steps of 1.5 and its third along x in steps of 2, so a mix-up of axes or signs cannot cancel
    // out.
    expect_near_all(ras_affine(ds->daxes->ijk_to_dicom), expected_affine(c.kind), 1e-4);
    THD_free_dataset(ds);
  }
}

// The time axis comes from the header alone, so the file is opened without loading its voxels. The
// step of 2.5 is pixdim[4], which the helper sets together with the unit of seconds.
TEST_F(Nifti, TimeSeriesAxis) {
  std::string path = make("series");
  THD_3DIM_DATASET *ds = THD_open_nifti(path.c_str());
  ASSERT_NE(ds, nullptr);
  ASSERT_TRUE(HAS_TIMEAXIS(ds));
  EXPECT_EQ(ds->taxis->ntt, 7);
  EXPECT_FLOAT_EQ(ds->taxis->ttdel, 2.5f);
  EXPECT_EQ(ds->taxis->units, UNITS_SEC_TYPE);
  THD_free_dataset(ds);
}

TEST_F(Nifti, MissingAndPlainNamesGiveNull) {
  // A null pointer and an empty name must both come back as a plain null result, not as a crash.
  EXPECT_EQ(THD_open_nifti(nullptr), nullptr);
  EXPECT_EQ(THD_open_nifti(""), nullptr);
  std::string missing = dir_ + "/none.nii";
  EXPECT_EQ(THD_open_nifti(missing.c_str()), nullptr);
  // x.nii opens x.nii.gz when only that exists
  std::string gz = make("gz", ".nii.gz");
  // Dropping the last three characters turns gz.nii.gz into gz.nii, a name for which no file
  // exists in the directory.
  std::string bare = gz.substr(0, gz.size() - 3);
  THD_3DIM_DATASET *ds = THD_open_nifti(bare.c_str());
  ASSERT_NE(ds, nullptr);
  THD_free_dataset(ds);
  // not a NIfTI file
  std::string junk = dir_ + "/junk.nii";
  // The unnamed stream is closed at the end of this statement, so the text is on disk before the
  // open below. Its 20 bytes are far fewer than the 348 of a NIfTI-1 header.
  std::ofstream(junk) << "this is not a header";
  EXPECT_EQ(THD_open_nifti(junk.c_str()), nullptr);
}

// A settings file that appears while a dataset is being opened is read by
// the open's first lookup after it appears (until a user file has been
// read, every lookup looks again).  The user file is a named pipe served
// here: empty for the first lookup, then naming the view that the open
// gives a file whose sform is "aligned" without a space.
TEST_F(Nifti, ASettingsFileThatAppearsDuringAnOpenIsReadByItsNextLookup) {
  const std::string path = dir_ + "/aligned.nii";
  // The first entry is the number of dimensions in use; the others are their sizes, with 1 for the
  // unused ones. This is a volume of 2x2x2.
  const int64_t dims[8] = {3, 2, 2, 2, 1, 1, 1, 1};
  nifti_image *nim = nifti_make_new_nim(dims, DT_FLOAT32, 1);
  ASSERT_NE(nim, nullptr);
  // With the qform marked unknown, the sform is the one transform left to decide the view.
  nim->qform_code = NIFTI_XFORM_UNKNOWN;
  nim->sform_code = NIFTI_XFORM_ALIGNED_ANAT;
  for (int r = 0; r < 4; r++)
    for (int c = 0; c < 4; c++) nim->sto_xyz.m[r][c] = r == c ? 1.0 : 0.0;
  // The 0 skips the test for an existing file, and the 1 sets the byte order of this machine.
  ASSERT_EQ(nifti_set_filenames(nim, path.c_str(), 0, 1), 0);
  nifti_image_write(nim);
  nifti_image_free(nim);
  // Each lookup that reads the file opens a pipe of its own: the name is
  // given a fresh pipe while the one a lookup holds is served.
  const std::string rc = dir_ + "/ORNU.ornurc", next = rc + ".next";
  // The pipe is made under a second name and renamed into place. The rename replaces the old name
  // in one step, so a lookup never finds the name missing, while a reader that already opened the
  // old pipe keeps it through its descriptor.
  const auto fresh = [&] { return mkfifo(next.c_str(), 0600) == 0 && rename(next.c_str(), rc.c_str()) == 0; };
  // The first pipe must be there before the open starts, or its first lookup would find no user
  // file at all.
  ASSERT_TRUE(fresh());
  const char *h = std::getenv("HOME");
  // The value is copied because setenv below may invalidate the pointer that getenv returned.
  const std::string old_home = h != nullptr ? h : "";
  setenv("HOME", dir_.c_str(), 1);
  // The view checked at the end has to come from the text served through the pipe, so a setting of
  // it from outside is removed first.
  unsetenv("ORNU_NIFTI_VIEW");
  unsetenv("ORNU_SYSTEM_ORNURC");
  std::atomic<bool> stop{false};
  // A plain int is enough: only the server thread changes it while that thread runs, and the test
  // reads it after join, which orders the two.
  int served = 0;
  std::thread server([&] {
    while (!stop.load()) {
      const int fd = open(rc.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);  // ENXIO until a lookup reads it
      if (fd < 0) {
        // No reader holds the pipe yet. The short sleep keeps the polling from taking a whole
        // processor while the open gets on with its work.
        usleep(200);
        continue;
      }
      // The new pipe goes into place before this one is served and closed, so the next lookup gets
      // a pipe of its own instead of the one being finished. A failure is recorded without leaving
      // the loop, so that the reader still gets its end of file.
      if (!fresh()) ADD_FAILURE() << "cannot make a fresh pipe";
      // The count is tested before it is raised. The first lookup finds 0, gets no text and sees
      // an empty file; the second and later ones find 1 or more and get the setting.
      if (served++ > 0) {
        const char text[] = "***ENVIRONMENT\nORNU_NIFTI_VIEW = TLRC\n";
        (void)!write(fd, text, sizeof text - 1);
      }
      // Closing the writing end gives the reader its end of file; while it stays open, a reader
      // that wants more waits.
      close(fd);
    }
  });
  // Makes lookups search for the settings file again even if an earlier test in this process has
  // settled the matter. It comes after the pipe, HOME and the server are ready.
  ORNU_unmark_environ_done();
  THD_3DIM_DATASET *ds = THD_open_nifti(path.c_str());
  stop = true;
  server.join();
  // Lookups stop searching before HOME is put back. From here on nobody serves the pipe, so a
  // reader that opened it could wait for a writer that does not come.
  ORNU_mark_environ_done();
  if (old_home.empty())
    unsetenv("HOME");
  else
    setenv("HOME", old_home.c_str(), 1);
  ASSERT_NE(ds, nullptr);
  // One visit would be the empty first lookup alone. The second shows that a lookup during the
  // same open went back to the file and could get the setting.
  EXPECT_GE(served, 2) << "no lookup of the open looked for the file again";
  EXPECT_EQ(ds->view_type, VIEW_TALAIRACH_TYPE);
  THD_free_dataset(ds);
  // Removes the variable in case reading the settings put it into the process environment, where
  // later tests would pick it up.
  unsetenv("ORNU_NIFTI_VIEW");
}

// Checks the default choice: the sform with code 4, NIfTI's code for MNI space, decides both the
// view and the name of the template space. The setting that prefers the qform is tried in the next
// test.
TEST_F(Nifti, PriorityChoosesTheTransform) {
  // nibabel keeps the qform (code 1) next to the MNI sform (code 4)
  std::string path = make("sform_only_mni");
  THD_3DIM_DATASET *ds = THD_open_nifti(path.c_str());
  ASSERT_NE(ds, nullptr);
  EXPECT_EQ(ds->view_type, VIEW_TALAIRACH_TYPE);
  EXPECT_STREQ(ds->template_space, "MNI");
  THD_free_dataset(ds);
}

TEST_F(Nifti, DimensionsIntentsAndScalingRules) {
  // five dimensions are refused
  EXPECT_EQ(THD_open_nifti(make("five_d").c_str()), nullptr);

  // nt = 1, nu = 4: a bucket of 4 sub-brick without a time axis
  THD_3DIM_DATASET *ds = THD_open_nifti(make("bucket").c_str());
  // This and the similar assertions below guard the accesses that follow; the one variable ds is
  // used again for each file and freed before the next open.
  ASSERT_NE(ds, nullptr);
  EXPECT_EQ(DSET_NVALS(ds), 4);
  EXPECT_FALSE(HAS_TIMEAXIS(ds));
  THD_free_dataset(ds);

  // a t statistic on one volume keeps its degrees of freedom; on a bucket
  // the voxel-independent parameters cannot be kept
  ds = THD_open_nifti(make("tstat").c_str());
  ASSERT_NE(ds, nullptr);
  // 3 is NIfTI's intent code for a t statistic, and its one parameter is the 20 degrees of freedom
  // set by the helper.
  EXPECT_EQ(DSET_BRICK_STATCODE(ds, 0), 3);
  ASSERT_NE(DSET_BRICK_STATAUX(ds, 0), nullptr);
  EXPECT_FLOAT_EQ(DSET_BRICK_STATAUX(ds, 0)[0], 20.0f);
  THD_free_dataset(ds);
  ds = THD_open_nifti(make("tstat_bucket").c_str());
  ASSERT_NE(ds, nullptr);
  // 0 means that no statistic is attached to the sub-brick.
  EXPECT_EQ(DSET_BRICK_STATCODE(ds, 0), 0);
  THD_free_dataset(ds);

  // the sform wins by default; ORNU_NIFTI_PRIORITY=q picks the qform
  std::string both = make("both_xforms");
  ds = THD_open_nifti(both.c_str());
  ASSERT_NE(ds, nullptr);
  EXPECT_EQ(ds->view_type, VIEW_TALAIRACH_TYPE);
  // Copied out before the dataset is freed, to compare the second opening of the same file with
  // it.
  const float sx = ds->daxes->ijk_to_dicom_real.m[0][3];
  THD_free_dataset(ds);
  setenv("ORNU_NIFTI_PRIORITY", "q", 1);
  ds = THD_open_nifti(both.c_str());
  ASSERT_NE(ds, nullptr);
  EXPECT_EQ(ds->view_type, VIEW_ORIGINAL_TYPE);
  // The helper moves the qform by 50 along RAS x, from 10 to 60. In the dataset's DICOM
  // coordinates these are -10 and -60, so the offset falls by 50 instead of rising. The view
  // changes as well, because the qform carries code 1.
  EXPECT_NEAR(ds->daxes->ijk_to_dicom_real.m[0][3], sx - 50.0f, 1e-4);
  THD_free_dataset(ds);
  unsetenv("ORNU_NIFTI_PRIORITY");

  // ORNU_NIFTI_SCALE=NO keeps scaled shorts as shorts
  setenv("ORNU_NIFTI_SCALE", "NO", 1);
  ds = THD_open_nifti(make("int16_slope_inter").c_str());
  ASSERT_NE(ds, nullptr);
  // The same file gives float by default, as the table in OpensFilesWrittenByNibabel shows. Here
  // the type alone is checked.
  EXPECT_EQ(DSET_BRICK_TYPE(ds, 0), MRI_short);
  THD_free_dataset(ds);
  unsetenv("ORNU_NIFTI_SCALE");
}

TEST_F(Nifti, SliceTimingBothWays) {
  std::string src = make("slices");
  THD_3DIM_DATASET *ds = open_loaded(src);
  ASSERT_NE(ds, nullptr);
  ASSERT_TRUE(HAS_TIMEAXIS(ds));
  ASSERT_EQ(ds->taxis->nsl, 4);
  // Code 3 is the interleaved order that starts at the first slice: slices are taken as 0, 2, 1,
  // 3, half a second apart, which puts slice 1 at 1.0 and slice 2 at 0.5.
  const std::vector<float> want = {0.0f, 1.0f, 0.5f, 1.5f};
  // Exact comparison is right here, since multiples of 0.5 have no rounding error in float.
  EXPECT_EQ(std::vector<float>(ds->taxis->toff_sl, ds->taxis->toff_sl + 4), want);
  std::string out = dir_ + "/slices_out.nii";
  ASSERT_EQ(THD_write_nifti(ds, 0, out.c_str()), 0);
  THD_free_dataset(ds);
  std::string text;
  // The dataset holds a time for each slice, so a code of 3 in the written header shows that the
  // writer found the pattern again from the times. The voxels are compared with the dump of the
  // source file.
  EXPECT_EQ(python({"check", out, dir_ + "/slices", "{\"slice_code\": 3, \"tr\": 2.0}"}, &text), 0) << text;
  float dur = 0.0f;
  // In rising order the times are 0, 0.5, 1 and 1.5. The steps are equal, so a pattern is
  // recognised and the step is returned as the duration.
  EXPECT_EQ(get_slice_timing_pattern(want.data(), 4, &dur), 3);
  EXPECT_FLOAT_EQ(dur, 0.5f);
  // Moving one slice to 0.3 makes the steps 0.3, 0.7 and 0.5. No slice code describes uneven
  // steps, and the answer is 0.
  const float uneven[4] = {0.0f, 1.0f, 0.3f, 1.5f};
  EXPECT_EQ(get_slice_timing_pattern(uneven, 4, &dur), 0);
}

// Every slice order code, over the whole stack and over a timed range that
// leaves the end slices out, against nibabel's slice times.
TEST_F(Nifti, SliceTimesOfEveryOrderCodeMatchNibabel) {
  // NIfTI defines six orders: sequential up and down, interleaved up and down, and the two
  // interleaved ones that start at the second slice.
  for (int code = 1; code <= 6; ++code) {
    for (const char *range : {"0_5", "1_4"}) {
      // The helper splits this name at its underscores. For order_3_1_4 the timed slices are taken
      // as 1, 3, 2, 4, a quarter second apart, so the six times are 0, 0, 0.5, 0.25, 0.75, 0, with
      // zeros for the untimed slices at both ends.
      const std::string kind = "order_" + std::to_string(code) + "_" + range;
      SCOPED_TRACE(kind);
      THD_3DIM_DATASET *ds = open_loaded(make(kind));
      ASSERT_NE(ds, nullptr);
      ASSERT_TRUE(HAS_TIMEAXIS(ds));
      ASSERT_EQ(ds->taxis->nsl, 6);
      std::ifstream in(dir_ + "/" + kind + ".times");
      std::vector<float> want;
      double t;
      while (in >> t) want.push_back(static_cast<float>(t));
      ASSERT_EQ(want.size(), 6u);
      // The slice duration is 0.25, so the times are exact in binary and can be compared without a
      // tolerance.
      EXPECT_EQ(std::vector<float>(ds->taxis->toff_sl, ds->taxis->toff_sl + 6), want);
      THD_free_dataset(ds);
    }
  }
}

TEST_F(Nifti, DatasetWriterChoosesNiftiByPrefix) {
  THD_3DIM_DATASET *ds = open_loaded(make("float32"));
  ASSERT_NE(ds, nullptr);
  // The copy is given the new name and its own bricks, so the dataset read from float32.nii stays
  // as it was.
  THD_3DIM_DATASET *copy = EDIT_full_copy(ds, "viaprefix.nii.gz");
  ASSERT_NE(copy, nullptr);
  // The general writer gets a directory and a name; the .nii.gz ending of the name has to lead it
  // to compressed NIfTI. The checker then proves that nibabel can read the result as float32,
  // datatype 16.
  ASSERT_TRUE(THD_write_3dim_dataset(dir_.c_str(), "viaprefix.nii.gz", copy, true));
  std::string text;
  EXPECT_EQ(python({"check", dir_ + "/viaprefix.nii.gz", dir_ + "/float32", "{\"datatype\": 16}"}, &text), 0)
      << text;
  // zlib's default level, as nifticlib writes: the gzip header's extra-flags byte is 0 (4 at level 1)
  FILE *gzf = fopen((dir_ + "/viaprefix.nii.gz").c_str(), "rb");
  ASSERT_NE(gzf, nullptr);
  // Ten bytes are the fixed part of a gzip header: the first is half of the magic number and the
  // ninth, head[8], the extra-flags byte.
  unsigned char head[10] = {0};
  EXPECT_EQ(fread(head, 1, sizeof head, gzf), sizeof head);
  fclose(gzf);
  EXPECT_EQ(head[0], 0x1f);
  EXPECT_EQ(head[8], 0);
  THD_free_dataset(copy);
  THD_free_dataset(ds);
}

// A file to read, the form in which to write it again, and a JSON object for the checker, which
// tests just the keys that are present and compares the voxels in every case.
struct WriteCase {
  const char *kind;  // nibabel file read first
  const char *ext;   // extension of what we write
  std::string want;  // expectations for the checker
};

TEST_F(Nifti, WrittenFilesReadBackInNibabel) {
  // The affine used by the helper script, spelled as JSON, so that most files must come back with
  // the grid they started with.
  const std::string aff = "[[-2,0,0,10],[0,3,0,-20],[0,0,4,5],[0,0,0,1]]";
  // The first row starts from a file whose qform was switched off and wants both codes to be 1 on
  // output. The qform_only row is the opposite case: the checker compares the qform and the sform
  // with the affine, so the writer has to fill in both. The float64 row ends in .hdr, which asks
  // for a header and image pair, and it comes out as float32.
  const std::vector<WriteCase> cases = {
      {"float32", ".nii", "{\"affine\": " + aff + ", \"sform_code\": 1, \"qform_code\": 1, \"datatype\": 16}"},
      {"int16_slope", ".nii", "{\"affine\": " + aff + ", \"datatype\": 4, \"slope\": 2.0}"},
      {"uint8", ".nii.gz", "{\"affine\": " + aff + ", \"datatype\": 2}"},
      {"series", ".nii", "{\"affine\": " + aff + ", \"tr\": 2.5, \"datatype\": 16}"},
      {"qform_only", ".nii", "{\"affine\": [[0,0,2,-7],[-3,0,0,8],[0,1.5,0,-9],[0,0,0,1]]}"},
      {"float64", ".hdr", "{\"affine\": " + aff + ", \"datatype\": 16}"},
  };
  for (const WriteCase &c : cases) {
    SCOPED_TRACE(c.kind);
    std::string src = make(c.kind);
    THD_3DIM_DATASET *ds = open_loaded(src);
    ASSERT_NE(ds, nullptr);
    // The out_ prefix keeps the source from being overwritten.
    std::string out = dir_ + "/out_" + c.kind + c.ext;
    ASSERT_EQ(THD_write_nifti(ds, 0, out.c_str()), 0);
    std::string text;
    // The reference is the dump nibabel made of the source, not the values loaded here, so an
    // error that reading and writing have in common would not hide itself.
    EXPECT_EQ(python({"check", out, dir_ + "/" + c.kind, c.want}, &text), 0) << text;
    THD_free_dataset(ds);
  }
}

TEST_F(Nifti, StatisticIntentAndLabelsTravel) {
  std::string src = make("float32");
  THD_3DIM_DATASET *ds = open_loaded(src);
  ASSERT_NE(ds, nullptr);
  // The layout is the statistic's code, the number of parameters, then the parameters: code 3, one
  // parameter, 12 degrees of freedom.
  float aux[3] = {3.0f, 1.0f, 12.0f};  // t statistic with 12 degrees of freedom
  EDIT_dset_items(ds, EKV_type, HEAD_FUNC_TYPE, EKV_func_type, FUNC_BUCK_TYPE, EKV_brick_stataux_one + 0, aux,
                  EKV_brick_label_one + 0, "tstat", EKV_none);
  std::string out = dir_ + "/stat.nii";
  ASSERT_EQ(THD_write_nifti(ds, 0, out.c_str()), 0);
  std::string text;
  // Besides the intent, this checks the text of the header extension with code 4: labels must be
  // in it, while the identifier, the grid size and the scale factors must not be.
  EXPECT_EQ(python({"check", out, dir_ + "/float32",
                    "{\"intent_code\": 3, \"intent_p1\": 12.0, \"ext_code\": 4, "
                    "\"ext_excludes\": [\"IDCODE_STRING\", \"DATASET_DIMENSIONS\", \"BRICK_FLOAT_FACS\"]}"},
                   &text),
            0)
      << text;
  THD_free_dataset(ds);

  // Opening is enough to get the statistic and the label back, since both travel in the header and
  // its extension and not with the voxels.
  THD_3DIM_DATASET *back = THD_open_nifti(out.c_str());
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(DSET_BRICK_STATCODE(back, 0), 3);
  ASSERT_NE(DSET_BRICK_STATAUX(back, 0), nullptr);
  EXPECT_FLOAT_EQ(DSET_BRICK_STATAUX(back, 0)[0], 12.0f);
  ASSERT_NE(DSET_BRICK_LAB(back, 0), nullptr);
  EXPECT_STREQ(DSET_BRICK_LAB(back, 0), "tstat");
  THD_free_dataset(back);
}

TEST_F(Nifti, VaryingFactorsAreWrittenAsFloat) {
  std::string src = make("series");
  THD_3DIM_DATASET *ds = open_loaded(src);
  ASSERT_NE(ds, nullptr);
  // sub-brick 1 as shorts with factor 0.001: values change, type varies
  const int64_t nvox = DSET_NVOX(ds);
  std::vector<float> before = scaled_values(ds);
  // The array is handed to the dataset below and is not freed here, so it has to come from malloc.
  short *sar = static_cast<short *>(std::malloc(sizeof(short) * nvox));
  // Points into the float brick that is about to be replaced; it must not be used after the
  // substitution.
  const float *f1 = static_cast<float *>(DSET_ARRAY(ds, 1));
  // Rounds to thousandths: 1.2346 is stored as 1235 and reads back as 1.235 with the factor 0.001.
  // Values drawn from a unit normal distribution stay far below the 32.767 that a short can hold
  // at this scale.
  for (int64_t i = 0; i < nvox; ++i) sar[i] = static_cast<short>(std::lrint(f1[i] * 1000.0f));
  EDIT_substitute_brick(ds, 1, MRI_short, sar);
  EDIT_dset_items(ds, EKV_brick_fac_one + 1, 0.001, EKV_none);
  // Taken after the substitution, because the rounding to thousandths has changed sub-brick 1. The
  // file must match the dataset as it is now.
  std::vector<float> want = scaled_values(ds);
  std::string out = dir_ + "/mixed.nii";
  ASSERT_EQ(THD_write_nifti(ds, 0, out.c_str()), 0);
  // the input is unchanged
  EXPECT_EQ(DSET_BRICK_TYPE(ds, 1), MRI_short);
  THD_free_dataset(ds);

  THD_3DIM_DATASET *back = open_loaded(out);
  ASSERT_NE(back, nullptr);
  // A NIfTI header has one data type and one slope for the whole file, so shorts with their own
  // factor beside floats cannot be kept and are written as scaled floats.
  EXPECT_EQ(DSET_BRICK_TYPE(back, 1), MRI_float);
  expect_values(scaled_values(back), want);
  THD_free_dataset(back);
}

TEST_F(Nifti, RefusesUnsafeNamesAndUnwritableDirectories) {
  std::string src = make("float32");
  THD_3DIM_DATASET *ds = open_loaded(src);
  ASSERT_NE(ds, nullptr);
  // A leading dash and a blank in the name are refused, and so is a directory under /proc, where
  // even root cannot create one. All three must report status 1.
  EXPECT_EQ(THD_write_nifti(ds, 0, "-out.nii"), 1);
  EXPECT_EQ(THD_write_nifti(ds, 0, "bad name.nii"), 1);
  EXPECT_EQ(THD_write_nifti(ds, 0, "/proc/no_such_dir/out.nii"), 1);
  THD_free_dataset(ds);
}

}  // namespace

namespace {

TEST_F(Nifti, LargeDimensionsNeedNifti2) {
  // The string gives size, origin and step for each axis in turn: 40000 voxels along x and 2 along
  // y and z, with origin 0 and step 1. That makes the 160000 voxels filled below.
  THD_3DIM_DATASET *ds = EDIT_geometry_constructor("RAI:40000,0,1,2,0,1,2,0,1", "wide");
  ASSERT_NE(ds, nullptr);
  EDIT_substitute_brick(ds, 0, MRI_float, nullptr);
  float *f = static_cast<float *>(DSET_ARRAY(ds, 0));
  for (int i = 0; i < 160000; ++i) f[i] = static_cast<float>(i % 97);
  {
    // The inner block closes the stream, so that the checker finds the whole reference on disk
    // when it starts.
    std::ofstream bin(dir_ + "/wide.bin", std::ios::binary);
    bin.write(reinterpret_cast<const char *>(f), 160000 * sizeof(float));
  }
  std::string out = dir_ + "/wide.nii";
  ASSERT_EQ(THD_write_nifti(ds, 0, out.c_str()), 0);
  std::string text;
  // NIfTI-1 stores a dimension as a signed 16-bit number, at most 32767, so a size of 40000 needs
  // NIfTI-2, whose header is 540 bytes long.
  EXPECT_EQ(python({"check", out, dir_ + "/wide", "{\"sizeof_hdr\": 540}"}, &text), 0) << text;
  setenv("ORNU_NIFTI_WRITE_TYPE", "1", 1);
  out = dir_ + "/wide1.nii";
  ASSERT_EQ(THD_write_nifti(ds, 0, out.c_str()), 0);
  unsetenv("ORNU_NIFTI_WRITE_TYPE");
  THD_free_dataset(ds);
  THD_3DIM_DATASET *back = open_loaded(dir_ + "/wide.nii");
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(DSET_NX(back), 40000);
  // The values repeat with period 97, so voxel 1000 must hold 30. Writing 1000 % 97 keeps the link
  // with the loop that filled the array.
  EXPECT_FLOAT_EQ(static_cast<float *>(DSET_ARRAY(back, 0))[1000], static_cast<float>(1000 % 97));
  THD_free_dataset(back);
}

}  // namespace

namespace nifti_edge_cases {

namespace {

// The helper of the edge cases. Its "make" and "check" are called as in the script above, but the
// check compares the voxels as one flat list, x fastest, and reports a wrong shape only when
// asked. A 'tr' expectation also demands that the time unit is seconds. "shift" plays another
// program: it moves the image and keeps our extension.
const char kScript[] = R"PY(
import sys, json
import numpy as np
import nibabel as nib

def make(kind, path, base):
    aff = np.array([[-2.0, 0, 0, 10], [0, 3.0, 0, -20], [0, 0, 4.0, 5], [0, 0, 0, 1]])
    shape = (3, 4, 5)
    v = np.arange(60).reshape(shape, order='F')
    if kind in ('int8', 'uint16', 'int32', 'int64', 'uint8'):
        img = nib.Nifti1Image((v - (30 if kind in ('int8', 'int32', 'int64') else 0)).astype(kind), aff, dtype=kind)
        img.header.set_slope_inter(2.0, 0.0)
    elif kind == 'int16_noscale':
        img = nib.Nifti1Image((v - 30).astype(np.int16), aff)
        img.header['scl_slope'] = 0; img.header['scl_inter'] = 0
    elif kind == 'nan_slope':
        img = nib.Nifti1Image((v - 30).astype(np.int16), aff)
        img.header['scl_slope'] = np.nan; img.header['scl_inter'] = np.nan
    elif kind == 'int16_scaled4d':
        d = np.stack([v + 100 * t for t in range(3)], axis=3).astype(np.int16)
        img = nib.Nifti1Image(d, aff)
        img.header.set_slope_inter(0.5, 0.0)
    elif kind == 'int16_si4d':
        d = np.stack([v + 100 * t for t in range(3)], axis=3).astype(np.int16)
        img = nib.Nifti1Image(d, aff)
        img.header.set_slope_inter(0.5, -3.0)
    elif kind in ('int16_negslope', 'float32_negslope'):
        img = nib.Nifti1Image((v - 30).astype(kind.split('_')[0]), aff)
        img.header.set_slope_inter(-2.0, 0.0)
    elif kind == 'vector':
        d = np.stack([v + 100 * t for t in range(3)], axis=3).astype(np.float32)[:, :, :, None, :]
        img = nib.Nifti1Image(d, aff)
        img.header.set_intent('vector')
    elif kind == 'msec_series':
        d = np.stack([v + 100 * t for t in range(3)], axis=3).astype(np.float32)
        img = nib.Nifti1Image(d, aff)
        img.header.set_xyzt_units('mm', 'msec'); img.header['pixdim'][4] = 1500.0
        img.header['toffset'] = 250.0
    elif kind == 'pair':
        img = nib.Nifti1Pair((v - 30).astype(np.float32), aff)
        nib.save(img, path[:-4] + '.hdr')
        np.asarray(img.get_fdata(dtype=np.float32)).reshape(-1, order='F').astype('<f4').tofile(base + '.bin')
        return
    else:
        raise SystemExit('unknown kind ' + kind)
    nib.save(img, path)
    d = np.asarray(nib.load(path).get_fdata(dtype=np.float32))
    d.reshape(-1, order='F').astype('<f4').tofile(base + '.bin')

def check(path, base, want):
    img = nib.load(path)
    exp = json.loads(want)
    d = np.asarray(img.get_fdata(dtype=np.float32))
    ref = np.fromfile(base + '.bin', dtype='<f4')
    assert np.allclose(d.reshape(-1, order='F'), ref, atol=1e-5), 'data differ'
    if 'shape' in exp:
        assert list(d.shape) == exp['shape'], 'shape %s' % (d.shape,)
    if 'affine' in exp:
        a = np.array(exp['affine']).reshape(4, 4)
        assert np.allclose(img.affine, a, atol=1e-4), 'affine %s != %s' % (img.affine, a)
        assert np.allclose(img.header.get_qform(), a, atol=1e-4), 'qform %s' % img.header.get_qform()
    for key in ('slice_duration', 'toffset'):
        if key in exp:
            assert abs(float(img.header[key]) - exp[key]) < 1e-5, '%s = %s' % (key, img.header[key])
    if 'tr' in exp:
        assert abs(img.header.get_zooms()[3] - exp['tr']) < 1e-5, 'zooms %s' % (img.header.get_zooms(),)
        assert img.header.get_xyzt_units()[1] == 'sec', 'units %s' % (img.header.get_xyzt_units(),)
    for key in ('intent_code', 'datatype', 'slice_code'):
        if key in exp:
            assert int(img.header[key]) == exp[key], '%s = %s' % (key, img.header[key])
    print('ok')

def shift(src, dst):
    # another tool moves the image and keeps the header extensions
    img = nib.load(src)
    aff = img.affine.copy(); aff[0, 3] += 5.0; aff[2, 3] -= 7.0
    out = nib.Nifti1Image(np.asarray(img.dataobj), aff, header=img.header)
    out.set_sform(aff, code=1); out.set_qform(aff, code=1)
    assert len(out.header.extensions) > 0, 'extension lost'
    nib.save(out, dst)

if sys.argv[1] == 'make':
    make(sys.argv[2], sys.argv[3], sys.argv[4])
elif sys.argv[1] == 'shift':
    shift(sys.argv[2], sys.argv[3])
else:
    check(sys.argv[2], sys.argv[3], sys.argv[4])
)PY";

// The same arrangement as the fixture above for the second helper script, with write_bin added for
// datasets that are built in memory and so have no dump made by nibabel.
class NiftiEdges : public ::testing::Test {
 protected:
  void SetUp() override {
    tmp_ = std::make_unique<ornu_test::TempDir>("nifti_edges");
    ASSERT_TRUE(tmp_->ok());
    dir_ = tmp_->path();
    tmp_->write("helper.py", kScript);
  }
  // The directory goes with its read-only parts.
  void TearDown() override { tmp_.reset(); }
  int python(const std::vector<std::string> &args, std::string *out) {
    ornu_test::RunResult r = ornu_test::run_python_file(dir_ + "/helper.py", args, ornu_test::error_to(ornu_test::ErrorStream::merge));
    if (out != nullptr) *out = r.out;
    return r.status;
  }
  // For the kind "pair" the helper writes pair.hdr and pair.img, so the path returned here names
  // no file and the test builds the header's name itself.
  std::string make(const std::string &kind) {
    std::string path = dir_ + "/" + kind + ".nii", out;
    EXPECT_EQ(python({"make", kind, path, dir_ + "/" + kind}, &out), 0) << out;
    return path;
  }
  std::vector<float> expected(const std::string &base) {
    std::ifstream in(dir_ + "/" + base + ".bin", std::ios::binary);
    std::vector<float> v;
    float f;
    while (in.read(reinterpret_cast<char *>(&f), sizeof f)) v.push_back(f);
    return v;
  }
  // Writes the reference that "check" reads for a dataset made here. The unnamed stream is closed
  // at the end of the statement, before Python is started.
  void write_bin(const std::string &base, const std::vector<float> &v) {
    std::ofstream(dir_ + "/" + base + ".bin", std::ios::binary)
        .write(reinterpret_cast<const char *>(v.data()), static_cast<std::streamsize>(v.size() * sizeof(float)));
  }
  std::unique_ptr<ornu_test::TempDir> tmp_;
  std::string dir_;
};

// Stands in its own named namespace, so it hides the function of the same name above instead of
// clashing with it. The datasets must be loaded, and a factor of 0 again counts as 1.
std::vector<float> scaled_values(THD_3DIM_DATASET *ds) {
  std::vector<float> out;
  for (int i = 0; i < DSET_NVALS(ds); ++i) {
    float fac = DSET_BRICK_FACTOR(ds, i);
    if (fac == 0.0f) fac = 1.0f;
    MRI_IMAGE *f = mri_scale_to_float(fac, DSET_BRICK(ds, i));
    const float *p = mri_float_ptr(f);
    out.insert(out.end(), p, p + f->nvox);
    mri_free(f);
  }
  return out;
}

// Ten times looser than the comparison in the first part: 1e-4 for a wanted 0 and about 0.01 for a
// wanted 100.
void expect_values(const std::vector<float> &got, const std::vector<float> &want) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) ASSERT_NEAR(got[i], want[i], 1e-4 * (1 + std::fabs(want[i]))) << "voxel " << i;
}

TEST_F(NiftiEdges, UnusualDatatypesAndScalings) {
  // These cover integer types beyond short and byte, a slope of 0 and one of NaN set in the
  // header, a scaled series, and vectors kept in the fifth dimension. Only the resulting values
  // are compared, so the type chosen to hold them is left open.
  for (const char *kind : {"int8", "uint16", "int32", "uint8", "int16_noscale", "nan_slope", "int16_scaled4d", "vector"}) {
    SCOPED_TRACE(kind);
    THD_3DIM_DATASET *ds = THD_open_nifti(make(kind).c_str());
    ASSERT_NE(ds, nullptr);
    ASSERT_EQ(THD_load_nifti(ds->dblk), 0);
    expect_values(scaled_values(ds), expected(kind));
    THD_free_dataset(ds);
  }
  // 64-bit integers are refused, not misread
  EXPECT_EQ(THD_open_nifti(make("int64").c_str()), nullptr);
}

TEST_F(NiftiEdges, PairsTimeUnitsAndTruncatedFiles) {
  // The returned path is not used, because a pair is opened by the name of its header.
  make("pair");
  THD_3DIM_DATASET *ds = THD_open_nifti((dir_ + "/pair.hdr").c_str());
  ASSERT_NE(ds, nullptr);
  ASSERT_EQ(THD_load_nifti(ds->dblk), 0);
  expect_values(scaled_values(ds), expected("pair"));
  THD_free_dataset(ds);

  ds = THD_open_nifti(make("msec_series").c_str());
  ASSERT_NE(ds, nullptr);
  ASSERT_TRUE(HAS_TIMEAXIS(ds));
  EXPECT_EQ(ds->taxis->units, UNITS_SEC_TYPE);
  // The header says 1500 and 250 in milliseconds; the dataset must hold 1.5 and 0.25 and call them
  // seconds.
  EXPECT_NEAR(ds->taxis->ttdel, 1.5, 1e-6);
  EXPECT_NEAR(ds->taxis->ttorg, 0.25, 1e-6);
  THD_free_dataset(ds);

  // a file cut short opens (the header is whole) but does not load
  const std::string full = make("int16_scaled4d"), cut = dir_ + "/cut.nii";
  std::ifstream in(full, std::ios::binary);
  // The extra parentheses keep the line from being read as the declaration of a function.
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Three volumes of 60 shorts take 360 bytes. Without the last 50, the third volume ends after 35
  // of its 60 voxels, while the header and the first two volumes are whole.
  std::ofstream(cut, std::ios::binary) << bytes.substr(0, bytes.size() - 50);
  ds = THD_open_dataset(cut.c_str());
  ASSERT_NE(ds, nullptr);
  // DSET_load gives no status that is used here; whether it worked is asked with DSET_LOADED on
  // the next line.
  DSET_load(ds);
  EXPECT_FALSE(DSET_LOADED(ds));
  THD_free_dataset(ds);
}

// A negative slope is a legal NIfTI scaling; the values must come out
// right wherever they are read, including the routines that take only a
// positive sub-brick factor as a scale.
TEST_F(NiftiEdges, NegativeSlopeGivesTheScaledValues) {
  for (const char *kind : {"int16_negslope", "float32_negslope"}) {
    SCOPED_TRACE(kind);
    THD_3DIM_DATASET *ds = THD_open_dataset(make(kind).c_str());
    ASSERT_NE(ds, nullptr);
    DSET_load(ds);
    ASSERT_TRUE(DSET_LOADED(ds));
    const std::vector<float> want = expected(kind);
    expect_values(scaled_values(ds), want);
    // Reads single voxels by another route than scaled_values, so a negative scale lost in just
    // one of them shows. Steps of 7 pick nine voxels from 0 to 56.
    for (int64_t i = 0; i < 60; i += 7) EXPECT_NEAR(THD_voxel_value(ds, i, 0), want[i], 1e-5) << "voxel " << i;
    THD_free_dataset(ds);
  }
}

TEST_F(NiftiEdges, SubBrickSelectorsOnNiftiNames) {
  // The first kind has a slope alone, the second also an intercept of -3. Picking sub-bricks has
  // to work with both ways of scaling.
  for (const char *kind : {"int16_scaled4d", "int16_si4d"}) {
    SCOPED_TRACE(kind);
    const std::string path = make(kind);
    const std::vector<float> all = expected(kind);
    THD_3DIM_DATASET *ds = THD_open_dataset((path + "[2,0]").c_str());
    ASSERT_NE(ds, nullptr);
    ASSERT_EQ(DSET_NVALS(ds), 2);
    DSET_load(ds);
    ASSERT_TRUE(DSET_LOADED(ds));
    // A volume has 60 voxels, so sub-brick 2 is the range from 120 to 179 and sub-brick 0 the
    // first 60. The selector [2,0] asks for them in that order, so a reader that sorted the list
    // would fail.
    std::vector<float> want(all.begin() + 120, all.begin() + 180);
    want.insert(want.end(), all.begin(), all.begin() + 60);
    expect_values(scaled_values(ds), want);
    THD_free_dataset(ds);
  }
}

// A grid along the scanner axes. A letter names the side where that axis starts, and the sign of
// its step must agree in DICOM coordinates: plus for R, A and I, minus for L, P and S.
struct GridCase {
  const char *orient;
  float del[3];
  float org[3];
};

// The RAS+ affine nibabel should see for a cardinal grid.
std::vector<double> ras_of(const GridCase &g) {
  // Works the affine out from the letters alone, independently of the dataset code it checks. For
  // PIL the first axis starts at the back, so it goes to row 1 with the sign turned: step -3
  // becomes 3 and origin 7 becomes -7. The second fills row 2 with 4 and -8, the third row 0 with
  // 2 and -9.
  std::vector<double> a(16, 0.0);
  for (int ax = 0; ax < 3; ++ax) {
    const char c = g.orient[ax];
    const int row = (c == 'R' || c == 'L') ? 0 : (c == 'A' || c == 'P') ? 1 : 2;
    const double sign = row < 2 ? -1.0 : 1.0;  // DICOM x, y point left and posterior
    a[row * 4 + ax] = sign * g.del[ax];
    a[row * 4 + 3] = sign * g.org[ax];
  }
  a[15] = 1.0;
  return a;
}

// Gives one flat list, which the checker reshapes to 4x4. to_string keeps six decimals, plenty for
// the whole numbers used in these grids.
std::string json_list(const std::vector<double> &a) {
  std::string s = "[";
  for (size_t i = 0; i < a.size(); ++i) s += (i ? "," : "") + std::to_string(a[i]);
  return s + "]";
}

// The default stands for 'S', but another letter would land there too, so GridCase strings must
// keep to the six letters.
int orient_code(char c) {
  switch (c) {
    case 'R': return ORI_R2L_TYPE;
    case 'L': return ORI_L2R_TYPE;
    case 'P': return ORI_P2A_TYPE;
    case 'A': return ORI_A2P_TYPE;
    case 'I': return ORI_I2S_TYPE;
    default: return ORI_S2I_TYPE;
  }
}

// Builds a loaded 3x4x5 dataset in memory, which the caller frees. A fac of 0 leaves the
// sub-bricks without a factor. As made here it is a bucket; a test that needs a time axis adds one
// afterwards.
THD_3DIM_DATASET *grid_dataset(const GridCase &g, int nvals, int datum, float fac) {
  THD_3DIM_DATASET *ds = EDIT_empty_copy(nullptr);
  THD_ivec3 n{{3, 4, 5}}, orient;
  THD_fvec3 del, org;
  for (int a = 0; a < 3; ++a) {
    orient.ijk[a] = orient_code(g.orient[a]);
    del.xyz[a] = g.del[a];
    org.xyz[a] = g.org[a];
  }
  EDIT_dset_items(ds, EKV_prefix, "grid", EKV_nxyz, n, EKV_xyzdel, del, EKV_xyzorg, org, EKV_xyzorient, orient,
                  EKV_nvals, nvals, EKV_datum_all, datum, EKV_type, HEAD_ANAT_TYPE, EKV_func_type, ANAT_BUCK_TYPE,
                  EKV_none);
  for (int i = 0; i < nvals; ++i) {
    // No array is passed in, so the call provides one, which the loop below fills through
    // DSET_ARRAY.
    EDIT_substitute_brick(ds, i, datum, nullptr);
    if (fac != 0.0f) EDIT_dset_items(ds, EKV_brick_fac_one + i, static_cast<double>(fac), EKV_none);
    void *p = DSET_ARRAY(ds, i);
    for (int k = 0; k < 60; ++k) {
      // The 7 * i makes the sub-bricks differ, so a wrong order shows: voxel 0 is -20, -13 and -6
      // in the first three. Floats are quarters of these numbers and exact in binary.
      const int v = k - 20 + 7 * i;
      if (datum == MRI_short) static_cast<short *>(p)[k] = static_cast<short>(v);
      else static_cast<float *>(p)[k] = static_cast<float>(v) * 0.25f;
    }
  }
  return ds;
}

TEST_F(NiftiEdges, GridsAndBucketsReadBackInNibabel) {
  const std::vector<GridCase> grids = {
      {"RAI", {2, 3, 4}, {-10, 20, 5}},
      {"LPI", {-2, -3, 4}, {10, -20, -5}},
      {"PIL", {-3, 4, -2}, {7, -8, 9}},
      {"SRA", {-4, 2, 3}, {1, 2, 3}},
  };
  int n = 0;
  for (const GridCase &g : grids) {
    // Layout 0 is one float volume without a factor, layout 1 three sub-bricks of shorts with the
    // factor 0.5.
    for (int layout = 0; layout < 2; ++layout) {
      SCOPED_TRACE(std::string(g.orient) + (layout ? " bucket of shorts" : " float volume"));
      const int nvals = layout ? 3 : 1;
      THD_3DIM_DATASET *ds = grid_dataset(g, nvals, layout ? MRI_short : MRI_float, layout ? 0.5f : 0.0f);
      // The counter runs over both loops, giving the names g0 to g7, so no case reads the files of
      // another.
      const std::string base = "g" + std::to_string(n++);
      write_bin(base, scaled_values(ds));
      const std::string out = dir_ + "/" + base + ".nii";
      ASSERT_EQ(THD_write_nifti(ds, 0, out.c_str()), 0);
      std::string want = "{\"affine\": " + json_list(ras_of(g));
      // A bucket must have its sub-bricks in the fifth dimension, with 1 in the fourth, because
      // the fourth is time in NIfTI. That is also why no time axis may appear when the file is
      // read back below.
      want += layout ? ", \"shape\": [3,4,5,1,3], \"datatype\": 4}" : ", \"shape\": [3,4,5], \"datatype\": 16}";
      std::string text;
      EXPECT_EQ(python({"check", out, dir_ + "/" + base, want}, &text), 0) << text;
      // and it reads back here with the same grid and values
      THD_3DIM_DATASET *back = THD_open_nifti(out.c_str());
      ASSERT_NE(back, nullptr);
      ASSERT_EQ(THD_load_nifti(back->dblk), 0);
      EXPECT_EQ(DSET_NVALS(back), nvals);
      EXPECT_FALSE(HAS_TIMEAXIS(back));
      EXPECT_EQ(back->daxes->xxorient, ds->daxes->xxorient);
      EXPECT_EQ(back->daxes->yyorient, ds->daxes->yyorient);
      EXPECT_EQ(back->daxes->zzorient, ds->daxes->zzorient);
      EXPECT_NEAR(back->daxes->xxorg, ds->daxes->xxorg, 1e-4);
      EXPECT_NEAR(back->daxes->yyorg, ds->daxes->yyorg, 1e-4);
      EXPECT_NEAR(back->daxes->zzorg, ds->daxes->zzorg, 1e-4);
      EXPECT_NEAR(back->daxes->xxdel, ds->daxes->xxdel, 1e-4);
      EXPECT_NEAR(back->daxes->yydel, ds->daxes->yydel, 1e-4);
      EXPECT_NEAR(back->daxes->zzdel, ds->daxes->zzdel, 1e-4);
      expect_values(scaled_values(back), scaled_values(ds));
      THD_free_dataset(back);
      THD_free_dataset(ds);
    }
  }
}

// The header's transform describes the file; a copy of the matrix kept in
// our extension must not override it once another tool has moved the image.
TEST_F(NiftiEdges, HeaderTransformWinsOverTheExtension) {
  const GridCase g{"LPI", {-2, -3, 4}, {10, -20, -5}};
  THD_3DIM_DATASET *ds = grid_dataset(g, 1, MRI_float, 0.0f);
  const std::string out = dir_ + "/ours.nii", moved = dir_ + "/moved.nii";
  ASSERT_EQ(THD_write_nifti(ds, 0, out.c_str()), 0);
  std::string text;
  // If the helper found no extension to carry along, it would fail here, and the comparison below
  // would prove nothing.
  ASSERT_EQ(python({"shift", out, moved}, &text), 0) << text;
  THD_3DIM_DATASET *back = THD_open_nifti(moved.c_str());
  ASSERT_NE(back, nullptr);
  // References into the two datasets, valid until these are freed at the end. With the numbers of
  // this grid the x offset goes from 10 to 5 and the z offset from -5 to -12.
  const mat44 &a = ds->daxes->ijk_to_dicom_real, &b = back->daxes->ijk_to_dicom_real;
  // RAS x grows by 5 (DICOM x falls by 5); z falls by 7
  EXPECT_NEAR(b.m[0][3], a.m[0][3] - 5.0f, 1e-4);
  EXPECT_NEAR(b.m[1][3], a.m[1][3], 1e-4);
  EXPECT_NEAR(b.m[2][3], a.m[2][3] - 7.0f, 1e-4);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(b.m[r][c], a.m[r][c], 1e-5);
  // and the cardinal grid agrees with it
  THD_daxes_set_ijk_to_dicom(back->daxes);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(back->daxes->ijk_to_dicom.m[r][c], b.m[r][c], 1e-4);
  THD_free_dataset(back);
  THD_free_dataset(ds);
}

// A time axis kept in milliseconds is written in seconds throughout: the
// step, the time origin and the slice timing.
TEST_F(NiftiEdges, MillisecondAxisIsWrittenInSeconds) {
  const GridCase g{"RAI", {2, 3, 4}, {0, 0, 0}};
  THD_3DIM_DATASET *ds = grid_dataset(g, 3, MRI_float, 0.0f);
  // The slices are taken in the order 0, 2, 4, 1, 3, which is slice code 3 with a step of 400.
  float toff[5] = {0.0f, 1200.0f, 400.0f, 1600.0f, 800.0f};  // interleaved, 400 ms apart
  // Turns the bucket of three sub-bricks into a series of three time points, with the step, origin
  // and slice times in milliseconds.
  EDIT_dset_items(ds, EKV_ntt, 3, EKV_ttdel, 2000.0, EKV_ttorg, 100.0, EKV_tunits, UNITS_MSEC_TYPE, EKV_nsl, 5,
                  EKV_toff_sl, toff, EKV_none);
  ASSERT_TRUE(HAS_TIMEAXIS(ds));
  write_bin("ms", scaled_values(ds));
  const std::string out = dir_ + "/ms.nii";
  ASSERT_EQ(THD_write_nifti(ds, 0, out.c_str()), 0);
  std::string text;
  // Everything is divided by 1000: step 2000 to 2.0, slice step 400 to 0.4, origin 100 to 0.1. The
  // three volumes now belong in the fourth dimension, and the checker demands seconds as the unit
  // because "tr" is given.
  EXPECT_EQ(python({"check", out, dir_ + "/ms",
                    "{\"tr\": 2.0, \"slice_code\": 3, \"slice_duration\": 0.4, "
                    "\"toffset\": 0.1, \"shape\": [3,4,5,3]}"},
                   &text),
            0)
      << text;
  THD_free_dataset(ds);
}

TEST_F(NiftiEdges, WritesThatCannotHappenFail) {
  const GridCase g{"RAI", {2, 3, 4}, {0, 0, 0}};
  THD_3DIM_DATASET *ds = grid_dataset(g, 1, MRI_float, 0.0f);
  const std::string ro = dir_ + "/readonly";
  ASSERT_EQ(mkdir(ro.c_str(), 0555), 0);
  // Permission bits do not hold root back, so the read-only cases are left out when the directory
  // turns out to be writable. The missing directories below fail for every user.
  if (access(ro.c_str(), W_OK) != 0) {  // root can write anywhere
    EXPECT_NE(THD_write_nifti(ds, 0, (ro + "/a.nii").c_str()), 0);
    EXPECT_FALSE(THD_write_3dim_dataset(ro.c_str(), "b.nii.gz", ds, true));
    EXPECT_FALSE(THD_write_3dim_dataset(ro.c_str(), "c.hdr", ds, true));
  }
  EXPECT_NE(THD_write_nifti(ds, 0, (dir_ + "/no/such/dir/a.nii").c_str()), 0);
  EXPECT_NE(THD_write_nifti(ds, 0, (dir_ + "/no/such/dir/a.hdr").c_str()), 0);
  // The general writer must report failure and not make the missing directory itself.
  EXPECT_FALSE(THD_write_3dim_dataset((dir_ + "/nodir").c_str(), "d.nii", ds, true));
  THD_free_dataset(ds);
  // the text formats too
  ds = grid_dataset(g, 1, MRI_float, 0.0f);
  EXPECT_FALSE(THD_write_3dim_dataset((dir_ + "/nodir").c_str(), "e.3D", ds, true));
  // The same call with an existing directory succeeds, which ties the failure above to the
  // directory and not to the format.
  EXPECT_TRUE(THD_write_3dim_dataset(dir_.c_str(), "e.3D", ds, true));
  EXPECT_EQ(access((dir_ + "/e.3D").c_str(), R_OK), 0);
  THD_free_dataset(ds);

  // one row of voxels goes to 1-D text
  THD_3DIM_DATASET *row = EDIT_empty_copy(nullptr);
  // Only x is longer than 1, the shape that fits a 1-D text file.
  THD_ivec3 n{{6, 1, 1}};
  EDIT_dset_items(row, EKV_prefix, "row", EKV_nxyz, n, EKV_nvals, 1, EKV_datum_all, MRI_float, EKV_none);
  EDIT_substitute_brick(row, 0, MRI_float, nullptr);
  EXPECT_FALSE(THD_write_3dim_dataset((dir_ + "/nodir").c_str(), "f.1D", row, true));
  // Here the missing directory is part of the name instead of the first argument; the write must
  // fail in the same way.
  EXPECT_FALSE(THD_write_3dim_dataset(dir_.c_str(), "nodir/f.1D", row, true));
  EXPECT_TRUE(THD_write_3dim_dataset(dir_.c_str(), "f.1D", row, true));
  EXPECT_EQ(access((dir_ + "/f.1D").c_str(), R_OK), 0);
  THD_free_dataset(row);
}

}  // namespace

}  // namespace nifti_edge_cases
