// Identifier codes of datasets opened from NIfTI files: the code made from the
// file's real path, the same at every open; a header whose grid the editor
// refuses opens no dataset.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include <unistd.h>

#include "dataset/dataset.h"
#include "dataset/idcodes.h"
#include "runtime/ni_uniq.h"
#include "tests/support/oracle.h"

namespace {

const char kFixtures[] = R"PY(
import sys, struct
import numpy as np
import nibabel as nib

kind, path = sys.argv[1], sys.argv[2]
img = nib.Nifti1Image(np.arange(24, dtype=np.float32).reshape(4, 3, 2), None)
img.header.set_qform(np.diag([2.0, 2.0, 2.0, 1.0]), 1)
img.header.set_sform(None, 0)
if kind == 'tiny':
    # the smallest positive x spacing, in micrometres: zero once in mm
    img.header.set_xyzt_units('micron', 'sec')
nib.save(img, path)
if kind == 'tiny':
    b = bytearray(open(path, 'rb').read())
    b[80:84] = struct.pack('<I', 1)
    open(path, 'wb').write(bytes(b))
)PY";

class NiftiIdentifierCodes : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tmp_.ok());
    script_ = tmp_.write("fixtures.py", kFixtures);
  }
  std::string make(const std::string &kind, const std::string &name) {
    const std::string path = tmp_.file(name);
    ornu_test::RunResult r =
        ornu_test::run_python_file(script_, {kind, path}, ornu_test::error_to(ornu_test::ErrorStream::merge));
    EXPECT_EQ(r.status, 0) << r.out;
    return path;
  }
  // The identifier code and date of the dataset opened from path ("" when
  // it does not open), with what was written on stderr.
  THD_IDCODE open_code(const std::string &path, std::string *err) {
    testing::internal::CaptureStderr();
    THD_3DIM_DATASET *ds = THD_open_dataset(path.c_str());
    *err = testing::internal::GetCapturedStderr();
    THD_IDCODE id{};
    EXPECT_NE(ds, nullptr) << *err;
    if (ds != nullptr) {
      id = ds->idcode;
      THD_free_dataset(ds);
    }
    return id;
  }
  ornu_test::TempDir tmp_{"nifti_idcodes"};
  std::string script_;
};

}  // namespace

TEST_F(NiftiIdentifierCodes, MadeFromThePathAtEveryOpen) {
  const std::string plain = make("plain", "plain.nii");
  std::string err;
  const THD_IDCODE a = open_code(plain, &err), b = open_code(plain, &err);
  EXPECT_STREQ(a.str, b.str);
  EXPECT_GT(std::strlen(a.date), 0u);
  // "NII" and the hash of the real path, reached here through a link of another name.
  const std::string link = tmp_.file("link.nii");
  ASSERT_EQ(symlink(plain.c_str(), link.c_str()), 0);
  THD_3DIM_DATASET *probe = EDIT_empty_copy(nullptr);
  std::memcpy(probe->idcode.str, "NII", 3);
  KDX_hash_idcode(link.c_str(), probe);
  EXPECT_STREQ(a.str, probe->idcode.str);
  EXPECT_EQ(std::strncmp(a.str, "NII", 3), 0);
  THD_free_dataset(probe);
  const std::string other = make("plain", "other.nii");
  EXPECT_STRNE(open_code(other, &err).str, a.str);

  // A grid the editor refuses (a spacing of 0 once in millimetres) fails
  // the open with the file named: no dataset on the default grid.
  const std::string tiny = make("tiny", "tiny.nii");
  testing::internal::CaptureStderr();
  THD_3DIM_DATASET *ds = THD_open_dataset(tiny.c_str());
  err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(ds, nullptr);
  if (ds != nullptr) THD_free_dataset(ds);
  EXPECT_NE(err.find("illegal new xyzdel"), std::string::npos) << err;
  EXPECT_NE(err.find("tiny.nii: its header does not describe a dataset that can be made"), std::string::npos) << err;
}
