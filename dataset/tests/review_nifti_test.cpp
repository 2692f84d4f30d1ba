// NIfTI corner cases checked against nibabel (Debian's python3): unusual
// data types and scalings in files nibabel writes, sub-brick selectors on
// NIfTI names, grids of every orientation and bucket layouts that we
// write, and writes that must fail.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "dataset/dataset.h"
#include "image/mri_to_float.h"

namespace {

// Helper with three commands. "make" saves an image and, in base.bin, the values it stands for;
// apart from "pair", these are read back from the saved file, so nibabel has already applied the
// scaling. "check" compares a file written here with such a .bin and with the header fields named
// in a JSON string, and "shift" moves an image. The .bin files hold little-endian 32-bit floats
// with x running fastest, sub-brick after sub-brick. A failed assert ends the script with a
// nonzero status, which is all the tests look at.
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

// Each test gets its own directory, so file names need to be unique only within one test. An image
// and its reference values share a base name, as in int8.nii and int8.bin, and both sides of a
// comparison rely on that pairing.
class ReviewNifti : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the six X characters in place, so this has to be a writable array and not a
    // pointer to a literal.
    char tmpl[] = "/tmp/review_nifti_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    // The stream is a temporary, destroyed at the end of the statement, so the script is flushed
    // and closed before Python is started on it.
    std::ofstream(dir_ + "/helper.py") << kScript;
  }
  void TearDown() override {
    // Write permission is given back first, because files inside a read-only directory cannot be
    // deleted. The commands are joined with a semicolon, so the status checked below is that of rm
    // alone.
    std::string cmd = "chmod -R u+w '" + dir_ + "'; rm -rf '" + dir_ + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
  }
  // Runs the helper through the shell and returns its exit status, or -1 if it could not be
  // started or did not exit normally. The arguments are pasted in as they are, so callers put
  // paths and JSON in single quotes themselves. Standard error is merged into the output, which
  // lets a failing test print the Python traceback.
  int python(const std::string &args, std::string *out) {
    std::string cmd = std::string(ORNU_PYTHON) + " '" + dir_ + "/helper.py' " + args + " 2>&1";
    FILE *p = popen(cmd.c_str(), "r");
    if (p == nullptr) return -1;
    char buf[4096];
    std::string text;
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) text.append(buf, n);
    // The pipe has been read to its end by now, so the child cannot be left blocked on a full
    // pipe. pclose gives a wait status, not an exit code, hence the unpacking below.
    const int st = pclose(p);
    if (out != nullptr) *out = text;
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  }
  // Uses EXPECT because the ASSERT macros need a function returning void. The path therefore comes
  // back even if the script failed, and the caller's own check on the opened dataset has to stop
  // the test.
  std::string make(const std::string &kind) {
    std::string path = dir_ + "/" + kind + ".nii", out;
    EXPECT_EQ(python("make " + kind + " '" + path + "' '" + dir_ + "/" + kind + "'", &out), 0) << out;
    return path;
  }
  // Reads until no whole float is left. A missing file gives an empty vector, which expect_values
  // then reports as a size mismatch.
  std::vector<float> expected(const std::string &base) {
    std::ifstream in(dir_ + "/" + base + ".bin", std::ios::binary);
    std::vector<float> v;
    float f;
    while (in.read(reinterpret_cast<char *>(&f), sizeof f)) v.push_back(f);
    return v;
  }
  // The reverse of expected(): stores our own values as the reference for the helper's "check"
  // command, which looks for them under the same base name.
  void write_bin(const std::string &base, const std::vector<float> &v) {
    std::ofstream(dir_ + "/" + base + ".bin", std::ios::binary)
        .write(reinterpret_cast<const char *>(v.data()), static_cast<std::streamsize>(v.size() * sizeof(float)));
  }
  std::string dir_;
};

// Joins all sub-bricks into one vector in the order of the .bin files. The values must already be
// in memory. A factor of 0 means "not scaled", so it is replaced by 1; multiplying by it would
// turn the sub-brick into zeros.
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

// The sizes are compared first so that the loop cannot run past the end of want. The tolerance
// grows with the value: 0.0001 at 0 and about 0.01 at 100. The index counts across sub-bricks, so
// on a 60-voxel grid "voxel 130" is voxel 10 of sub-brick 2. A failed ASSERT leaves only this
// function; the calling test goes on.
void expect_values(const std::vector<float> &got, const std::vector<float> &want) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) ASSERT_NEAR(got[i], want[i], 1e-4 * (1 + std::fabs(want[i]))) << "voxel " << i;
}

TEST_F(ReviewNifti, UnusualDatatypesAndScalings) {
  // The "vector" file has shape 3 x 4 x 5 x 1 x 3, so its reference holds 180 values: the
  // components along the fifth axis have to come out as three sub-bricks of 60.
  for (const char *kind : {"int8", "uint16", "int32", "uint8", "int16_noscale", "nan_slope", "int16_scaled4d", "vector"}) {
    SCOPED_TRACE(kind);
    THD_3DIM_DATASET *ds = THD_open_nifti(make(kind).c_str());
    ASSERT_NE(ds, nullptr);
    // Opening and loading are separate steps, and scaled_values needs the second one. Zero means
    // success.
    ASSERT_EQ(THD_load_nifti(ds->dblk), 0);
    expect_values(scaled_values(ds), expected(kind));
    THD_free_dataset(ds);
  }
  // 64-bit integers are refused, not misread
  EXPECT_EQ(THD_open_nifti(make("int64").c_str()), nullptr);
}

TEST_F(ReviewNifti, PairsTimeUnitsAndTruncatedFiles) {
  // The returned .nii name is ignored: for this kind the script saves pair.hdr with its image file
  // beside it and writes no .nii.
  make("pair");
  THD_3DIM_DATASET *ds = THD_open_nifti((dir_ + "/pair.hdr").c_str());
  ASSERT_NE(ds, nullptr);
  ASSERT_EQ(THD_load_nifti(ds->dblk), 0);
  expect_values(scaled_values(ds), expected("pair"));
  THD_free_dataset(ds);

  ds = THD_open_nifti(make("msec_series").c_str());
  ASSERT_NE(ds, nullptr);
  ASSERT_TRUE(HAS_TIMEAXIS(ds));
  // The file gives a step of 1500 and an offset of 250 in milliseconds. Both must be converted
  // along with the unit code, to 1.5 and 0.25 seconds.
  EXPECT_EQ(ds->taxis->units, UNITS_SEC_TYPE);
  EXPECT_NEAR(ds->taxis->ttdel, 1.5, 1e-6);
  EXPECT_NEAR(ds->taxis->ttorg, 0.25, 1e-6);
  THD_free_dataset(ds);

  // a file cut short opens (the header is whole) but does not load
  const std::string full = make("int16_scaled4d"), cut = dir_ + "/cut.nii";
  std::ifstream in(full, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The data are 3 x 4 x 5 x 3 shorts, or 360 bytes. Dropping the last 50 leaves 310, so the cut
  // falls in the voxel values and the header stays whole.
  std::ofstream(cut, std::ios::binary) << bytes.substr(0, bytes.size() - 50);
  ds = THD_open_dataset(cut.c_str());
  ASSERT_NE(ds, nullptr);
  // The load reports nothing here, so its failure is seen only by asking afterwards whether the
  // values are present.
  DSET_load(ds);
  EXPECT_FALSE(DSET_LOADED(ds));
  THD_free_dataset(ds);
}

// A negative slope is a legal NIfTI scaling; the values must come out
// right wherever they are read, including the routines that take only a
// positive sub-brick factor as a scale.
TEST_F(ReviewNifti, NegativeSlopeGivesTheScaledValues) {
  for (const char *kind : {"int16_negslope", "float32_negslope"}) {
    SCOPED_TRACE(kind);
    THD_3DIM_DATASET *ds = THD_open_dataset(make(kind).c_str());
    ASSERT_NE(ds, nullptr);
    DSET_load(ds);
    ASSERT_TRUE(DSET_LOADED(ds));
    const std::vector<float> want = expected(kind);
    expect_values(scaled_values(ds), want);
    // Reads single voxels by a route separate from the whole-brick conversion in scaled_values.
    // The steps of 7 visit voxels 0 to 56, which have values on both sides of zero.
    for (int64_t i = 0; i < 60; i += 7) EXPECT_NEAR(THD_voxel_value(ds, i, 0), want[i], 1e-5) << "voxel " << i;
    THD_free_dataset(ds);
  }
}

TEST_F(ReviewNifti, SubBrickSelectorsOnNiftiNames) {
  // The second kind also has an intercept of -3. scaled_values multiplies by the factor and adds
  // nothing, so the offset must already be in the loaded values.
  for (const char *kind : {"int16_scaled4d", "int16_si4d"}) {
    SCOPED_TRACE(kind);
    const std::string path = make(kind);
    const std::vector<float> all = expected(kind);
    THD_3DIM_DATASET *ds = THD_open_dataset((path + "[2,0]").c_str());
    ASSERT_NE(ds, nullptr);
    ASSERT_EQ(DSET_NVALS(ds), 2);
    DSET_load(ds);
    ASSERT_TRUE(DSET_LOADED(ds));
    // The selector both skips sub-brick 1 and reverses the order. With 60 voxels each, sub-brick 2
    // is values 120 to 179 and must come first, followed by sub-brick 0, values 0 to 59.
    std::vector<float> want(all.begin() + 120, all.begin() + 180);
    want.insert(want.end(), all.begin(), all.begin() + 60);
    expect_values(scaled_values(ds), want);
    THD_free_dataset(ds);
  }
}

// One grid along the cardinal directions. Each letter of orient names the side its axis starts
// from; del is the signed step and org the first voxel centre, both in DICOM coordinates. The sign
// of del has to agree with the letter: axes starting at L, P or S step negatively. Nothing here
// checks that.
struct GridCase {
  const char *orient;
  float del[3];
  float org[3];
};

// The RAS+ affine nibabel should see for a cardinal grid.
std::vector<double> ras_of(const GridCase &g) {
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

// std::to_string keeps six decimals, finer than the 1e-4 to which the helper compares affines.
std::string json_list(const std::vector<double> &a) {
  std::string s = "[";
  for (size_t i = 0; i < a.size(); ++i) s += (i ? "," : "") + std::to_string(a[i]);
  return s + "]";
}

// Maps the starting side of an axis to its direction code. Any character not listed is taken as S,
// so a mistyped orientation gives a wrong grid and no error.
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

// Builds a 3 x 4 x 5 dataset of nvals sub-bricks, which the caller frees. Only MRI_short and
// MRI_float are handled, since any other datum would be filled as floats. A fac of 0 sets no
// factor.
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
    EDIT_substitute_brick(ds, i, datum, nullptr);
    if (fac != 0.0f) EDIT_dset_items(ds, EKV_brick_fac_one + i, static_cast<double>(fac), EKV_none);
    void *p = DSET_ARRAY(ds, i);
    for (int k = 0; k < 60; ++k) {
      // Values differ from voxel to voxel and shift by 7 per sub-brick, so swapped axes or
      // sub-bricks show up, and some are negative. Voxel 0 of sub-brick 1 gets -13, which reads as
      // -6.5 with a factor of 0.5. Floats are stored as quarters, which are exact in binary.
      const int v = k - 20 + 7 * i;
      if (datum == MRI_short) static_cast<short *>(p)[k] = static_cast<short>(v);
      else static_cast<float *>(p)[k] = static_cast<float>(v) * 0.25f;
    }
  }
  return ds;
}

TEST_F(ReviewNifti, GridsAndBucketsReadBackInNibabel) {
  // In the first two grids the axes run along x, y, z in that order, differing in direction. The
  // last two also permute them, so their affines are not diagonal.
  const std::vector<GridCase> grids = {
      {"RAI", {2, 3, 4}, {-10, 20, 5}},
      {"LPI", {-2, -3, 4}, {10, -20, -5}},
      {"PIL", {-3, 4, -2}, {7, -8, 9}},
      {"SRA", {-4, 2, 3}, {1, 2, 3}},
  };
  int n = 0;
  for (const GridCase &g : grids) {
    for (int layout = 0; layout < 2; ++layout) {
      SCOPED_TRACE(std::string(g.orient) + (layout ? " bucket of shorts" : " float volume"));
      const int nvals = layout ? 3 : 1;
      THD_3DIM_DATASET *ds = grid_dataset(g, nvals, layout ? MRI_short : MRI_float, layout ? 0.5f : 0.0f);
      const std::string base = "g" + std::to_string(n++);
      write_bin(base, scaled_values(ds));
      const std::string out = dir_ + "/" + base + ".nii";
      ASSERT_EQ(THD_write_nifti(ds, 0, out.c_str()), 0);
      std::string want = "{\"affine\": " + json_list(ras_of(g));
      // A bucket is stored with a time dimension of length 1 and its sub-bricks along the fifth
      // axis, so that they are not taken for time points. Data types 4 and 16 are the NIfTI codes
      // for 16-bit integers and 32-bit floats.
      want += layout ? ", \"shape\": [3,4,5,1,3], \"datatype\": 4}" : ", \"shape\": [3,4,5], \"datatype\": 16}";
      std::string text;
      EXPECT_EQ(python("check '" + out + "' '" + dir_ + "/" + base + "' '" + want + "'", &text), 0) << text;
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
TEST_F(ReviewNifti, HeaderTransformWinsOverTheExtension) {
  const GridCase g{"LPI", {-2, -3, 4}, {10, -20, -5}};
  THD_3DIM_DATASET *ds = grid_dataset(g, 1, MRI_float, 0.0f);
  const std::string out = dir_ + "/ours.nii", moved = dir_ + "/moved.nii";
  ASSERT_EQ(THD_write_nifti(ds, 0, out.c_str()), 0);
  std::string text;
  // The script asserts that the file still carries a header extension. Without that, the test
  // could pass merely because the extension had been lost.
  ASSERT_EQ(python("shift '" + out + "' '" + moved + "'", &text), 0) << text;
  THD_3DIM_DATASET *back = THD_open_nifti(moved.c_str());
  ASSERT_NE(back, nullptr);
  // These are references into the two datasets, so both must stay allocated until the last
  // comparison.
  const mat44 &a = ds->daxes->ijk_to_dicom_real, &b = back->daxes->ijk_to_dicom_real;
  // RAS x grows by 5 (DICOM x falls by 5); z falls by 7
  EXPECT_NEAR(b.m[0][3], a.m[0][3] - 5.0f, 1e-4);
  EXPECT_NEAR(b.m[1][3], a.m[1][3], 1e-4);
  EXPECT_NEAR(b.m[2][3], a.m[2][3] - 7.0f, 1e-4);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(b.m[r][c], a.m[r][c], 1e-5);
  // and the cardinal grid agrees with it
  THD_daxes_set_ijk_to_dicom(back->daxes);
  // The loop above left out column 3, since the shift changes it against the original. Here both
  // matrices belong to the moved image, so the offsets are compared as well.
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(back->daxes->ijk_to_dicom.m[r][c], b.m[r][c], 1e-4);
  THD_free_dataset(back);
  THD_free_dataset(ds);
}

// A time axis kept in milliseconds is written in seconds throughout: the
// step, the time origin and the slice timing.
TEST_F(ReviewNifti, MillisecondAxisIsWrittenInSeconds) {
  const GridCase g{"RAI", {2, 3, 4}, {0, 0, 0}};
  THD_3DIM_DATASET *ds = grid_dataset(g, 3, MRI_float, 0.0f);
  // Sorted by time, the slices are taken in the order 0, 2, 4, 1, 3, which is the alternating
  // increasing pattern that NIfTI gives slice code 3. The spacing of 400 ms must become a slice
  // duration of 0.4 s.
  float toff[5] = {0.0f, 1200.0f, 400.0f, 1600.0f, 800.0f};  // interleaved, 400 ms apart
  EDIT_dset_items(ds, EKV_ntt, 3, EKV_ttdel, 2000.0, EKV_ttorg, 100.0, EKV_tunits, UNITS_MSEC_TYPE, EKV_nsl, 5,
                  EKV_toff_sl, toff, EKV_none);
  ASSERT_TRUE(HAS_TIMEAXIS(ds));
  write_bin("ms", scaled_values(ds));
  const std::string out = dir_ + "/ms.nii";
  ASSERT_EQ(THD_write_nifti(ds, 0, out.c_str()), 0);
  std::string text;
  EXPECT_EQ(python("check '" + out + "' '" + dir_ + "/ms' '{\"tr\": 2.0, \"slice_code\": 3, \"slice_duration\": 0.4, "
                   "\"toffset\": 0.1, \"shape\": [3,4,5,3]}'",
                   &text),
            0)
      << text;
  THD_free_dataset(ds);
}

TEST_F(ReviewNifti, WritesThatCannotHappenFail) {
  const GridCase g{"RAI", {2, 3, 4}, {0, 0, 0}};
  THD_3DIM_DATASET *ds = grid_dataset(g, 1, MRI_float, 0.0f);
  const std::string ro = dir_ + "/readonly";
  ASSERT_EQ(mkdir(ro.c_str(), 0555), 0);
  if (access(ro.c_str(), W_OK) != 0) {  // root can write anywhere
    EXPECT_NE(THD_write_nifti(ds, 0, (ro + "/a.nii").c_str()), 0);
    EXPECT_FALSE(THD_write_3dim_dataset(ro.c_str(), "b.nii.gz", ds, true));
    EXPECT_FALSE(THD_write_3dim_dataset(ro.c_str(), "c.hdr", ds, true));
  }
  // A missing directory stops every user, root included, so these checks need no guard.
  EXPECT_NE(THD_write_nifti(ds, 0, (dir_ + "/no/such/dir/a.nii").c_str()), 0);
  EXPECT_NE(THD_write_nifti(ds, 0, (dir_ + "/no/such/dir/a.hdr").c_str()), 0);
  EXPECT_FALSE(THD_write_3dim_dataset((dir_ + "/nodir").c_str(), "d.nii", ds, true));
  THD_free_dataset(ds);
  // the text formats too
  ds = grid_dataset(g, 1, MRI_float, 0.0f);
  EXPECT_FALSE(THD_write_3dim_dataset((dir_ + "/nodir").c_str(), "e.3D", ds, true));
  // The same dataset and file name now go to a directory that exists. Success here shows that the
  // refusal above came from the directory and not from the format or the data.
  EXPECT_TRUE(THD_write_3dim_dataset(dir_.c_str(), "e.3D", ds, true));
  EXPECT_EQ(access((dir_ + "/e.3D").c_str(), R_OK), 0);
  THD_free_dataset(ds);

  // one row of voxels goes to 1-D text
  THD_3DIM_DATASET *row = EDIT_empty_copy(nullptr);
  THD_ivec3 n{{6, 1, 1}};
  EDIT_dset_items(row, EKV_prefix, "row", EKV_nxyz, n, EKV_nvals, 1, EKV_datum_all, MRI_float, EKV_none);
  EDIT_substitute_brick(row, 0, MRI_float, nullptr);
  EXPECT_FALSE(THD_write_3dim_dataset((dir_ + "/nodir").c_str(), "f.1D", row, true));
  // Here the missing directory is part of the file name, while the directory argument itself
  // exists.
  EXPECT_FALSE(THD_write_3dim_dataset(dir_.c_str(), "nodir/f.1D", row, true));
  EXPECT_TRUE(THD_write_3dim_dataset(dir_.c_str(), "f.1D", row, true));
  EXPECT_EQ(access((dir_ + "/f.1D").c_str(), R_OK), 0);
  THD_free_dataset(row);
}

}  // namespace
