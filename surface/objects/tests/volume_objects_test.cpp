// Volume objects: creation defaults, the element accessors over a dataset
// of the common dataset list, matrices against numpy, slices, centre and
// extent, adding through the conversion hook, the four-element limit and
// release.
#include "surface/objects/volume_objects.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "markup/ni_columns.h"
#include "markup/ni_element.h"
#include "markup/ni_rowtype.h"
#include "runtime/ni_uniq.h"
#include "surface/datasets/surface_dataset_list.h"
#include "surface/datasets/surface_dataset_types.h"
#include "surface/tests/upcall_scope.h"
#include "tests/support/oracle.h"

namespace {

// Checks volume objects whose elements hold only a dataset identifier, with sizes, orientation and
// names looked up in the common dataset list. The CommonVolume fixture puts a list with one
// described dataset in place, add_attr writes its attributes, and fake_convert plays the
// conversion hook that ties a new element to it. The list therefore has to be installed before an
// element is added or queried. Tests that need no dataset run without the fixture.
void add_attr(PLIV_DSET *d, const char *name, int datum, const void *vals, int n) {
  NI_element *nel = NI_new_data_element("ORNU_atr", n);
  NI_set_attribute(nel, "atr_name", name);
  // The column takes its length from the element, so vals must hold n values of the given type.
  // They are copied, as the fixture passes arrays that live only during SetUp.
  NI_add_column(nel, datum, vals);
  NI_add_to_group(d->ngr, nel);
}

// Three rows of a voxel-to-DICOM matrix: x = 2i - 63, y = -3j + 90, z = 2.5k - 30. The negative y
// step makes the tests cover an axis that runs backwards.
const float kI2X[12] = {2, 0, 0, -63, 0, -3, 0, 90, 0, 0, 2.5f, -30};

// A 64 x 64 x 30 "RAI" dataset in a fresh common dataset list.
struct CommonVolume : testing::Test {
  PLIV_UpcallScope upcalls;
  DList *list = nullptr;
  DList *saved = nullptr;
  void SetUp() override {
    // The previous list is remembered so that TearDown can put it back for tests that run later in
    // the same process.
    saved = PLIV_CommonDsetList();
    list = PLIV_NewDsetList();
    PLIV_SetCommonDsetList(list);
    PLIV_DSET *d = PLIV_CreateDsetPointer("vol.zarl.dset", PLIV_NODE_BUCKET, "VOLDSET1", nullptr, 10);
    const int dims[5] = {64, 64, 30, 0, 0};
    const int orient[3] = {0, 3, 4};  // R, A, I
    add_attr(d, "DATASET_DIMENSIONS", NI_INT, dims, 5);
    add_attr(d, "IJK_TO_DICOM_REAL", NI_FLOAT, kI2X, 12);
    add_attr(d, "ORIENT_SPECIFIC", NI_INT, orient, 3);
    // The header name is an attribute of the group itself, unlike the three above, which are
    // elements inside it.
    NI_set_attribute(d->ngr, "DSET_HEADNAME", "vol+orig.HEAD");
    dlist_ins_next(list, list->tail, d);
  }
  void TearDown() override {
    // The old list goes back first, so the common pointer never refers to a freed list.
    PLIV_SetCommonDsetList(saved);
    PLIV_FreeDsetList(list);
  }
};

// Follows the hook's ownership rule: success clears *dset to show that the dataset was taken, and
// failure leaves it with the caller. The pointer itself is never read through, so the tests can
// pass a dummy address.
bool fake_convert(PLIV_VolumeObject *VO, THD_3DIM_DATASET **dset) {
  PLIV_VolumeElement *ve = PLIV_NewVolumeElement("VOLDSET1");
  // A refused element was not taken over by the object, so it is released here. This is the path
  // of the fifth add.
  if (!PLIV_VO_AppendVE(VO, ve)) {
    PLIV_FreeVolumeElement(ve);
    return false;
  }
  int n = PLIV_VO_NumVE(VO);
  // The new element is the last one, and its matrices exist only after this call.
  if (!PLIV_VE_Set_Xforms(VO->VE, n - 1)) return false;
  *dset = nullptr;
  return true;
}

TEST(VolumeObjects, CreationDefaults) {
  PLIV_VolumeObject *VO = PLIV_CreateVolumeObject(nullptr);
  ASSERT_NE(VO, nullptr);
  EXPECT_EQ(VO->do_type, 15);
  EXPECT_STREQ(VO->Label, "NoLabel");
  // A null label is replaced before hashing, so unlabelled objects share one identifier.
  char *h = UNIQ_hashcode("NoLabel");
  EXPECT_STREQ(VO->idcode_str, h);
  free(h);
  EXPECT_EQ(PLIV_VO_NumVE(VO), 0);
  // No object gives -1, while an object without elements gives 0.
  EXPECT_EQ(PLIV_VO_NumVE(nullptr), -1);
  EXPECT_EQ(VO->Show, 1);
  EXPECT_EQ(VO->TexEnvMode, 0.0f);
  // Read as coefficients of a x + b y + c z + d = 0, each pair of planes lies at 50 and -50 on one
  // axis.
  const double planes[6][4] = {{-1, 0, 0, 50}, {1, 0, 0, 50},  {0, -1, 0, 50},
                               {0, 1, 0, 50},  {0, 0, -1, 50}, {0, 0, 1, 50}};
  for (int p = 0; p < 6; ++p) {
    EXPECT_EQ(VO->UseCutPlane[p], 1);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(VO->CutPlane[p][k], planes[p][k]);
  }
  float *r = PLIV_VO_XYZ_Range(nullptr, nullptr);
  EXPECT_EQ(std::vector<float>(r, r + 6), (std::vector<float>{-20, 20, -20, 20, -20, 20}));
  float *c = PLIV_VO_Grid_Center(nullptr, nullptr);
  EXPECT_EQ(std::vector<float>(c, c + 3), (std::vector<float>{0, 0, 0}));
  // Without an element the queries answer with placeholders instead of failing.
  EXPECT_STREQ(PLIV_VO_orcode(VO), "XXX");
  EXPECT_EQ(PLIV_VE_Ni(VO->VE, 0), -1);
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_FreeVolumeObject(VO), nullptr);  // no element: no warning
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(CommonVolume, AccessorsMatricesCentreAndExtent) {
  upcalls.edit([&](PLIV_ObjectUpcalls &u) { u.volume.adset_to_VE = fake_convert; });
  PLIV_VolumeObject *VO = PLIV_CreateVolumeObject("anat");
  // The array only lends a non-null address to compare against later; it is no real dataset.
  char token[4];
  auto *dset = reinterpret_cast<THD_3DIM_DATASET *>(token);
  ASSERT_TRUE(PLIV_AddDsetVolumeObject(VO, &dset));
  EXPECT_EQ(dset, nullptr);
  ASSERT_EQ(PLIV_VO_NumVE(VO), 1);
  // A negative index is read as element 0, but an index past the last element gives -1, as the
  // Nvox check for element 1 shows.
  EXPECT_EQ(PLIV_VE_Ni(VO->VE, -3), 64);
  EXPECT_EQ(PLIV_VE_Nk(VO->VE, 0), 30);
  EXPECT_EQ(PLIV_VE_Nij(VO->VE, 0), 64 * 64);
  EXPECT_EQ(PLIV_VE_Nvox(VO->VE, 0), 64 * 64 * 30);
  EXPECT_EQ(PLIV_VE_Nvox(VO->VE, 1), -1);
  EXPECT_STREQ(PLIV_VO_orcode(VO), "RAI");
  EXPECT_STREQ(PLIV_VE_Headname(VO->VE, 0), "vol+orig.HEAD");
  EXPECT_NE(PLIV_VO_dset(VO), nullptr);
  struct Slices {
    const char *variant;
    int n;
  };
  // Only the axial count differs, because both in-plane sizes are 64. An unknown variant and a
  // null one give -1.
  for (const Slices &s : {Slices{"Ax", 30}, Slices{"Co", 64}, Slices{"Sa", 64}, Slices{"Mx", 64}, Slices{"Qx", -1}})
    EXPECT_EQ(PLIV_VO_N_Slices(VO, s.variant), s.n) << s.variant;
  EXPECT_EQ(PLIV_VO_N_Slices(VO, nullptr), -1);

  // Matrices against numpy.
  std::string py =
      "import numpy as np\n"
      "m=np.array([[2,0,0,-63],[0,-3,0,90],[0,0,2.5,-30],[0,0,0,1]],float)\n"
      "x2i=np.linalg.inv(m)\n"
      "x2t=np.diag([1/64,1/64,1/30,1])@x2i\n"
      "t2x=np.linalg.inv(x2t)\n"
      "print(' '.join('%.9g'%v for v in np.r_[x2i.ravel(),x2t.ravel(),t2x.ravel()]))\n";
  std::vector<double> want = ornu_test::parse_numbers(ornu_test::run_python(py).out);
  ASSERT_EQ(want.size(), 48u);
  const PLIV_VolumeElement *ve = VO->VE[0];
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) {
      // The script prints three 4 x 4 matrices row by row, hence the offsets 0, 16 and 32. The
      // tolerances follow the size of the entries: X2T has steps such as 1/128, while T2X reaches
      // 192.
      EXPECT_NEAR(ve->X2I[r][c], want[4 * r + c], 1e-6);
      EXPECT_NEAR(ve->X2T[r][c], want[16 + 4 * r + c], 1e-7);
      EXPECT_NEAR(ve->T2X[r][c], want[32 + 4 * r + c], 1e-4);
    }
  float *c = PLIV_VO_Grid_Center(VO, nullptr);
  // The centre is taken at index n / 2, here (32, 32, 15), which gives (1, -6, 7.5).
  EXPECT_FLOAT_EQ(c[0], 2 * 32 - 63.0f);
  EXPECT_FLOAT_EQ(c[1], -3 * 32 + 90.0f);
  EXPECT_FLOAT_EQ(c[2], 2.5f * 15 - 30.0f);
  float *r = PLIV_VO_XYZ_Range(VO, nullptr);  // y runs in negative steps
  // The extent reaches the outer faces of the voxels, from index -0.5 to n - 0.5. For y these ends
  // are 91.5 and -100.5, so they must be swapped to put the minimum first.
  EXPECT_EQ(std::vector<float>(r, r + 6),
            (std::vector<float>{-64, 64, -3 * 63.5f + 90, 91.5f, -31.25f, 2.5f * 29.5f - 30}));
  // This is the middle of the last voxel, index 63, half a step short of the edge at 64.
  EXPECT_FLOAT_EQ(ve->CenterLast[0], 2 * 63 - 63.0f);
  EXPECT_FLOAT_EQ(ve->EdgeCorners[7][2], 2.5f * 29.5f - 30);

  // More elements: a warning each, object-level answers stay element 0's;
  // a fifth is refused and the dataset stays the caller's.
  testing::internal::CaptureStderr();
  for (int i = 0; i < 3; ++i) {
    // Each successful add sets dset to null, so it needs a new value every time round.
    dset = reinterpret_cast<THD_3DIM_DATASET *>(token);
    EXPECT_TRUE(PLIV_AddDsetVolumeObject(VO, &dset));
  }
  dset = reinterpret_cast<THD_3DIM_DATASET *>(token);
  EXPECT_FALSE(PLIV_AddDsetVolumeObject(VO, &dset));
  EXPECT_EQ(dset, reinterpret_cast<THD_3DIM_DATASET *>(token));
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("You need to decide what to do here"), std::string::npos);
  EXPECT_NE(err.find("is full"), std::string::npos);
  EXPECT_EQ(PLIV_VO_NumVE(VO), 4);
  testing::internal::CaptureStderr();
  PLIV_FreeVolumeObject(VO);
  err = testing::internal::GetCapturedStderr();
  size_t n = 0;
  // Release warns once per element, so four elements must leave four messages; the empty object
  // above left none.
  for (size_t p = err.find("Should one consider"); p != std::string::npos; p = err.find("Should one consider", p + 1))
    ++n;
  EXPECT_EQ(n, 4u);
}

TEST(VolumeObjects, AddingWithoutConversionOrDatasetFails) {
  PLIV_VolumeObject *VO = PLIV_CreateVolumeObject("v");
  char token[4];
  auto *dset = reinterpret_cast<THD_3DIM_DATASET *>(token);
  THD_3DIM_DATASET *none = nullptr;
  testing::internal::CaptureStderr();
  // The three refusals are a null dataset, a null address and a dataset with no conversion hook
  // installed. In the last case the pointer must survive, since nobody took it.
  EXPECT_FALSE(PLIV_AddDsetVolumeObject(VO, &none));
  EXPECT_FALSE(PLIV_AddDsetVolumeObject(VO, nullptr));
  EXPECT_FALSE(PLIV_AddDsetVolumeObject(VO, &dset));
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Got nothing to work with!"), std::string::npos);
  EXPECT_EQ(dset, reinterpret_cast<THD_3DIM_DATASET *>(token));
  EXPECT_EQ(PLIV_VO_NumVE(VO), 0);
  PLIV_FreeVolumeObject(VO);
}

TEST(VolumeObjects, SingularMatrixInvertsToZeros) {
  // The second row is twice the first, so the determinant is zero. The output array starts
  // uninitialised, which means the zeros are written by the call.
  float m[4][4] = {{1, 2, 3, 4}, {2, 4, 6, 8}, {0, 0, 1, 0}, {0, 0, 0, 1}}, out[4][4];
  PLIV_affine_inverse(m, out);
  for (auto &row : out)
    for (float v : row) EXPECT_EQ(v, 0.0f);
}

}  // namespace
