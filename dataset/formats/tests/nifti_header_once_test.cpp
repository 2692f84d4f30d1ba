// The one-open header read gives the image nifticlib's own header read
// gives (every field and every extension), for files nibabel writes in
// each form: NIfTI-1 and NIfTI-2, compressed, big-endian, a .hdr/.img pair,
// and a CIFTI-style file (left to nifticlib).
#include "dataset/formats/nifti_header_once.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "tests/support/oracle.h"

namespace {

// Run by both tests below with the output directory as its argument; the fixed seed gives each run
// the same voxel values. The script's own assert checks that big.nii really starts with the header
// size 348 (0x15c) in big-endian order, so the byte-swapped case can't quietly turn into a native
// one.
const char kMake[] = R"PY(
import sys, numpy as np, nibabel as nib
d = sys.argv[1]
rng = np.random.default_rng(3)
aff = np.array([[-2.0, 0, 0, 10], [0, 3.0, 0, -20], [0, 0, 4.0, 5], [0, 0, 0, 1]])
def ext(img, code, text):
    img.header.extensions.append(nib.nifti1.Nifti1Extension(code, text.encode()))
a = nib.Nifti1Image(rng.normal(size=(4, 5, 3, 2)).astype(np.float32), aff)
ext(a, 4, "<?xml version='1.0' ?>\n<ORNU_attributes self_idcode=\"XYZ_abc\" />")
ext(a, 6, "a comment")
nib.save(a, d + '/one.nii')
b = nib.Nifti1Image((rng.normal(size=(4, 5, 3)) * 100).astype(np.int16), aff)
ext(b, 6, "compressed")
nib.save(b, d + '/two.nii.gz')
hb = nib.Nifti1Header(endianness='>')
c = nib.Nifti1Image(rng.normal(size=(4, 5, 3)).astype('>f4'), aff, header=hb)
ext(c, 6, "big-endian")
nib.save(c, d + '/big.nii')
assert open(d + '/big.nii', 'rb').read(4) == b'\x00\x00\x01\x5c'

e = nib.Nifti2Image(rng.normal(size=(4, 5, 3)).astype(np.float32), aff)
ext(e, 6, "version two")
nib.save(e, d + '/v2.nii')
f = nib.Nifti1Pair(rng.normal(size=(4, 5, 3)).astype(np.float32), aff)
ext(f, 6, "pair")
nib.save(f, d + '/pair.hdr')
g = nib.Nifti1Image(rng.normal(size=(1, 1, 1, 1, 6)).astype(np.float32), aff)
nib.save(g, d + '/cifti.nii')
)PY";

// Every field nifticlib prints, and every extension's size, code and bytes.
std::string describe(const nifti_image *nim) {
  // nifticlib allocates this text and the caller must free it; a null result becomes an empty
  // string.
  char *text = nifti_image_to_ascii(nim);
  std::string out = text != nullptr ? text : "";
  std::free(text);
  for (int i = 0; i < nim->num_ext; ++i) {
    const nifti1_extension &x = nim->ext_list[i];
    out += "\next " + std::to_string(x.esize) + " " + std::to_string(x.ecode) + " ";
    // esize counts the 8 bytes of the size and code fields as well as the padding. The 9 bytes of
    // "a comment" are stored with esize 32, so 24 bytes are compared; the explicit length keeps
    // the zero padding in the comparison.
    out += std::string(x.edata, static_cast<size_t>(x.esize - 8));
  }
  out += "\nextensions " + std::to_string(nim->num_ext) + " offset " + std::to_string(nim->iname_offset);
  return out;
}

TEST(NiftiHeaderOnce, SameImageAsNifticlibInEveryForm) {
  ornu_test::TempDir dir("nifti_once");
  ASSERT_TRUE(dir.ok());
  ASSERT_EQ(ornu_test::run_python(kMake, {dir.path()}).status, 0);
  // A process-wide nifticlib option, set before either reader runs so that both treat cifti.nii,
  // whose first four dimensions are 1, under the same rule.
  nifti_set_alter_cifti(1);
  for (const char *name : {"one.nii", "two.nii.gz", "big.nii", "v2.nii", "pair.hdr", "cifti.nii"}) {
    SCOPED_TRACE(name);
    const std::string path = dir.file(name);
    // The 0 asks for the header and extensions without loading voxel data.
    nifti_image *want = nifti_image_read(path.c_str(), 0);
    ASSERT_NE(want, nullptr);
    THD_nifti_header got;
    ASSERT_TRUE(THD_nifti_read_header(path.c_str(), true, &got));
    ASSERT_NE(got.nim, nullptr);
    EXPECT_EQ(describe(got.nim), describe(want));
    EXPECT_EQ(got.version, std::strcmp(name, "v2.nii") == 0 ? 2 : 1);
    if (std::strcmp(name, "cifti.nii") == 0) {
      EXPECT_EQ(got.fp, nullptr);  // read through nifticlib, which may reshape it
    } else {
      ASSERT_NE(got.fp, nullptr);
      EXPECT_EQ(got.vox_offset, static_cast<double>(want->iname_offset));
    }
    nifti_image_free(want);
  }
}

// Reads the voxels through the file handle left open by the header read and compares them with
// those nifticlib loads itself, for a plain and a compressed file.
TEST(NiftiHeaderOnce, KeptFileGivesTheVoxelData) {
  ornu_test::TempDir dir("nifti_once_data");
  ASSERT_TRUE(dir.ok());
  ASSERT_EQ(ornu_test::run_python(kMake, {dir.path()}).status, 0);
  for (const char *name : {"one.nii", "two.nii.gz"}) {
    SCOPED_TRACE(name);
    const std::string path = dir.file(name);
    nifti_image *want = nifti_image_read(path.c_str(), 1);
    ASSERT_NE(want, nullptr);
    THD_nifti_header got;
    ASSERT_TRUE(THD_nifti_read_header(path.c_str(), true, &got));
    ASSERT_NE(got.fp, nullptr);
    // For one.nii this is 120 voxels of 4 bytes, 480 in all; for two.nii.gz it is 60 of 2 bytes,
    // 120 in all.
    const size_t bytes = static_cast<size_t>(want->nvox) * static_cast<size_t>(want->nbyper);
    std::string data(bytes, '\0');
    // In a compressed file the offset counts uncompressed bytes. A successful seek gives 0 for a
    // plain file but the new position for a gzip one, hence the test for not negative.
    ASSERT_GE(znzseek(got.fp, static_cast<znz_off_t>(got.nim->iname_offset), SEEK_SET), 0);
    ASSERT_EQ(znzread(data.data(), 1, bytes, got.fp), bytes);
    // Raw bytes can be compared because both files are in the host's byte order; nifticlib swaps
    // data stored in the other order as it loads.
    EXPECT_EQ(std::memcmp(data.data(), want->data, bytes), 0);
    nifti_image_free(want);
  }
  // Without keep_open the file is closed at once.
  THD_nifti_header closed;
  ASSERT_TRUE(THD_nifti_read_header(dir.file("one.nii").c_str(), false, &closed));
  EXPECT_EQ(closed.fp, nullptr);
  // The extensions, codes 4 and 6 in one.nii, stay available after the file is closed.
  EXPECT_EQ(closed.nim->num_ext, 2);
  // A file that is not a header is refused.
  const std::string junk = dir.write("junk.nii", "not a header");
  THD_nifti_header none;
  EXPECT_FALSE(THD_nifti_read_header(junk.c_str(), true, &none));
  EXPECT_EQ(none.nim, nullptr);
}

}  // namespace
