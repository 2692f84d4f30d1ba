// Calculator masks over small NIfTI fixtures written by nibabel; expected
// masks computed with numpy.
#include "dataset/editing/calculator_masks.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/oracle.h"

namespace {

// Runs EDT_calcmask on option strings and compares each mask with one that numpy works out for the
// same voxels. Suite set-up writes four small volumes once into a shared temporary directory, and
// the fixture tests assert ok_ before they use them. run() turns a command into a string of
// digits, or "" on failure, and want() turns a numpy expression into the same form, so a check is
// one string comparison. The node list test stands apart and calls EDT_calcmask_to_nodes on plain
// arrays.
class CalcMask : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new ornu_test::TempDir();
    // In d1.nii every voxel holds its own index in the order with i fastest, so voxel (3,2,1)
    // holds 123. A shift by one along i, j or k therefore changes the value by 1, 10 or 100, which
    // the shift tests rely on. small.nii differs only in having 5 voxels a side, to provoke the
    // size check.
    auto r = ornu_test::run_python(
        "import sys, numpy as np, nibabel as nib\n"
        "d=sys.argv[1]\n"
        "i,j,k=np.meshgrid(np.arange(10),np.arange(10),np.arange(10),indexing='ij')\n"
        "v=(i+10*j+100*k).astype(np.float32)\n"
        "aff=np.diag([2.0,3.0,4.0,1.0]); aff[:3,3]=[1,2,3]\n"
        "nib.save(nib.Nifti1Image(v,aff),d+'/d1.nii')\n"
        "s=nib.Nifti1Image((i%4).astype(np.int16),aff); s.header.set_slope_inter(2.5,0)\n"
        "nib.save(s,d+'/sc.nii')\n"
        "nib.save(nib.Nifti1Image((i+1).astype(np.uint8),aff),d+'/byte.nii')\n"
        "nib.save(nib.Nifti1Image(np.zeros((5,5,5),np.float32),aff),d+'/small.nii')\n"
        "print('ok')\n",
        {dir_->path()});
    // The script prints "ok" after its last save, so finding it means that all four files were
    // written.
    ok_ = r.ok() && r.out.find("ok") != std::string::npos;
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }
  std::string path(const char* name) { return dir_->path() + "/" + name; }

  // The mask of the command, with its length checked; "" on failure.
  std::string run(const std::string& cmd, std::string* err = nullptr) {
    // No mask can have a length of -77, so the value shows whether a failing call wrote to the
    // length.
    int n = -77;
    testing::internal::CaptureStderr();
    unsigned char* m = EDT_calcmask(cmd.c_str(), &n, 0);
    std::string e = testing::internal::GetCapturedStderr();
    if (err) *err = e;
    if (m == nullptr) {
      EXPECT_EQ(n, -77) << "length untouched on failure";
      return "";
    }
    // The mask may begin with zero bytes, so the string is built from the reported length; a wrong
    // length also makes the comparison with want() fail.
    std::string s(reinterpret_cast<char*>(m), static_cast<size_t>(n));
    // Bytes 0 and 1 become the characters '0' and '1' that want() prints. A byte of 2 would show
    // as '2' and fail the comparison.
    for (char& c : s) c = static_cast<char>('0' + c);
    std::free(m);
    return s;
  }

  // Expected mask from a numpy expression over i, j, k and v (d1's values).
  static std::string want(const std::string& expr) {
    // Order 'F' flattens the array with i fastest and k slowest, the voxel order of the mask. The
    // result has 1000 digits.
    auto r = ornu_test::run_python(
        "import numpy as np\n"
        "i,j,k=np.meshgrid(np.arange(10),np.arange(10),np.arange(10),indexing='ij')\n"
        "v=(i+10*j+100*k).astype(np.float64)\n"
        "m=(" +
        expr +
        ")\n"
        "print(''.join('1' if x else '0' for x in m.reshape(-1,order='F')))\n");
    std::string s = r.out;
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    return s;
  }

  // These are static because gtest builds a new fixture object for each test, while the directory
  // must last for the whole suite.
  static ornu_test::TempDir* dir_;
  static bool ok_;
};

ornu_test::TempDir* CalcMask::dir_ = nullptr;
bool CalcMask::ok_ = false;

}  // namespace

TEST_F(CalcMask, ExpressionsShiftsAndPredefinedLetters) {
  ASSERT_TRUE(ok_) << "fixture";
  const std::string d1 = path("d1.nii");
  EXPECT_EQ(run("-a " + d1 + " -expr step(a-5)"), want("v>5"));
  EXPECT_EQ(run("-a " + d1 + " -expr i"), want("i!=0"));
  // The affine gives x = 1+2i and z = 3+4k, up to sign; abs() is used because NIfTI and DICOM
  // count x in opposite directions. The first two factors are then 1 everywhere, which leaves the
  // plane j = 2.
  EXPECT_EQ(run("-a " + d1 + " -expr equals(abs(x),1+2*i)*equals(abs(z),3+4*k)*equals(j,2)"), want("j==2"));
  // Shift by +1 along i: STOP repeats the edge value, WRAP takes i = 0, ZERO gives 0.
  EXPECT_EQ(run("-a " + d1 + " -b a+i -expr equals(b,a+1)"), want("i<9"));
  EXPECT_EQ(run("-a " + d1 + " -b a+i -expr equals(b,a)"), want("i==9"));
  EXPECT_EQ(run("-a " + d1 + " -dsWRAP -b a+i -expr equals(b,a-9)"), want("i==9"));
  EXPECT_EQ(run("-a " + d1 + " -dsZERO -b a+i -expr iszero(b)"), want("i==9"));
  // At j = 0 the shift wraps to j = 9, where b is a+90 and not a-10, so that plane drops out.
  EXPECT_EQ(run("-a " + d1 + " -dsWRAP -b a[0,-1,0,0] -expr equals(b,a-10)"), want("j>0"));
  std::string err;
  // The time shift is refused with a warning and taken as 0, so b equals a everywhere and the mask
  // is all ones.
  EXPECT_EQ(run("-a " + d1 + " -b a[0,0,0,2] -expr equals(b,a)", &err), want("v>=0"));
  EXPECT_NE(err.find("++ -cmask: Warning: differential time shifting a[0,0,0,2] not allowed\n"), std::string::npos);
  EXPECT_NE(err.find("++ -cmask: differential subscript a[0,0,0,2] is all zero\n"), std::string::npos);
  // Scale factors, byte data, NaN results, unused and undefined letters.
  EXPECT_EQ(run("-a " + path("sc.nii") + " -expr equals(a,2.5*mod(i,4))"), want("v>=0"));
  EXPECT_EQ(run("-a " + path("byte.nii") + " -expr equals(a,i+1)"), want("v>=0"));
  // 1e308*10 overflows to infinity, and infinity minus infinity is NaN. The expected mask is all
  // ones: a NaN result counts as nonzero.
  EXPECT_EQ(run("-a " + d1 + " -expr (1e308*10-1e308*10)*a"), want("v>=0"));
  // The undefined q counts as 0, so only voxel 0, whose value is 0, stays out of the mask. The
  // unused b brings a message but no failure.
  EXPECT_EQ(run("-a " + d1 + " -b " + d1 + " -expr a+q", &err), want("v>0"));
  EXPECT_NE(err.find("++ -cmask: input 'b' is not used in the expression\n"), std::string::npos);
  EXPECT_NE(err.find("++ -cmask: symbol q is used but not defined\n"), std::string::npos);
}

TEST_F(CalcMask, ErrorsLeaveNothingBehind) {
  ASSERT_TRUE(ok_) << "fixture";
  const std::string d1 = path("d1.nii");
  // Several commands also lack -expr, yet the message expected is that of the bad option. In the
  // last case the stray word comes before -expr, and the expression is then reported as not given.
  struct Case {
    std::string cmd, msg;
  } cases[] = {
      {"-a " + d1 + " -expr a -expr a", "** -cmask: cannot have 2 -expr options!\n"},
      {"-a " + d1 + " -expr", "** -cmask: need argument after -expr!\n"},
      {"-a " + d1 + " -expr a+", "** -cmask: illegal expression!\n"},
      {"-a " + d1 + " -q2 x", "** -cmask: Unknown option: -q2\n"},
      {"-a " + d1 + " -a " + d1, "** -cmask: Can't define a symbol twice\n"},
      {"-a " + d1 + " -b", "** -cmask: need argument after -b\n"},
      {"-a " + d1 + " -b c+i", "** -cmask: Must define dataset c before using it in c+i\n"},
      {"-a " + d1 + " -b a[1,0]", "** -cmask: Illegal differential subscripting a[1,0]\n"},
      {"-a " + d1 + " -b a+m", "** -cmask: Bad differential subscripting a+m\n"},
      {"-a " + path("nosuch.nii"), "** -cmask: can't open dataset " + path("nosuch.nii") + "[0]\n"},
      {"-a " + d1 + " -b " + path("small.nii"),
       "** -cmask: dataset " + path("small.nii") + " differs in size from others\n"},
      {"-expr a", "** -cmask: No actual input datasets given!\n"},
      {"-a " + d1 + " stray -expr a", "** -cmask: No expression given!\n"},
  };
  for (const Case& c : cases) {
    std::string err;
    EXPECT_EQ(run(c.cmd, &err), "") << c.cmd;
    EXPECT_NE(err.find(c.msg), std::string::npos) << c.cmd << "\n" << err;
  }
  EXPECT_EQ(EDT_calcmask(nullptr, nullptr, 0), nullptr);
  EXPECT_EQ(EDT_calcmask(" \t ", nullptr, 0), nullptr);
}

TEST(CalcMaskNodes, NodeListAndForcedLength) {
  // The value of vox[p] goes to position nodes[p], so vox[2] sets m[12]. Without a forced length
  // the mask ends at the largest node: 14 + 1 = 15.
  const unsigned char vox[5] = {1, 0, 1, 0, 1};
  const int nodes[5] = {10, 11, 12, 13, 14};
  int n = -1;
  unsigned char* m = EDT_calcmask_to_nodes(vox, 5, nodes, 5, 0, &n);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(n, 15);
  // The explicit length of 15 is needed because the literal starts with a zero byte, which would
  // otherwise end the string at once.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(m), 15), std::string("\0\0\0\0\0\0\0\0\0\0\1\0\1\0\1", 15));
  std::free(m);
  m = EDT_calcmask_to_nodes(vox, 5, nodes, 5, 20, &n);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(n, 20);
  EXPECT_EQ(m[19], 0);
  EXPECT_EQ(m[14], 1);
  std::free(m);
  testing::internal::CaptureStderr();
  // A forced length of 12 can't hold node 14, so the call gives null. It also sets the length to
  // 0, whereas a failing EDT_calcmask leaves it as it was.
  EXPECT_EQ(EDT_calcmask_to_nodes(vox, 5, nodes, 5, 12, &n), nullptr);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(n, 0);
  EXPECT_NE(err.find("** nodemax(+1) of 14(+1) is larger than the forced_mask_length of 12\n"), std::string::npos);
  // The largest node is 2, which gives a length of 3 for 5 voxels; this is refused as well.
  const int few[5] = {0, 1, 2, 1, 0};
  testing::internal::CaptureStderr();
  EXPECT_EQ(EDT_calcmask_to_nodes(vox, 5, few, 5, 0, &n), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("nodemax(+1) is 2(+1) and CALC_nvox is 5"), std::string::npos);
}
