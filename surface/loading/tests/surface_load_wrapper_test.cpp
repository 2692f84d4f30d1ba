// The surface loader wrapper hands its surface-volume name to the loader as
// the surface's volume parent.
#include <gtest/gtest.h>

#include <string>

#include "surface/loading/surface_load.h"
#include "surface/objects/surface_file_codes.h"
#include "surface/objects/surface_object.h"
#include "tests/support/oracle.h"

namespace {

// A closed mesh of 4 nodes and 4 triangles; each row ends in an extra 0 after its three values.
const char *kTetrahedron =
    "#!ascii test\n4 4\n"
    "0 0 0 0\n10 0 0 0\n0 10 0 0\n0 0 10 0\n"
    "0 1 2 0\n0 1 3 0\n0 2 3 0\n1 2 3 0\n";

// The same surface is loaded twice, first without and then with a volume name. Since VolPar is
// null the first time, a parent found the second time can have come from that argument alone.
TEST(SurfaceLoadWrapper, SurfaceVolumeBecomesTheVolumeParent) {
  ornu_test::TempDir dir;
  ASSERT_TRUE(dir.ok());
  const std::string surf = dir.write("lh.test.asc", kTetrahedron);
  const std::string vol = dir.file("sv.nii");
  // The volume has to be a real dataset on disk, because its header is what the parent is built
  // from.
  ASSERT_TRUE(ornu_test::run_python(R"PY(
import sys, numpy as np, nibabel as nib
nib.save(nib.Nifti1Image(np.zeros((4, 5, 6), np.float32), np.diag([2.0, 2.0, 2.0, 1.0])), sys.argv[1])
)PY",
                                    {vol})
                  .ok());
  PLIV_SurfaceObject *plain =
      PLIV_Load_Surface_Object_Wrapper(surf.c_str(), nullptr, nullptr, PLIV_FREE_SURFER, 0, nullptr, 0);
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->VolPar, nullptr);
  PLIV_Free_Surface_Object(plain);

  PLIV_SurfaceObject *SO =
      PLIV_Load_Surface_Object_Wrapper(surf.c_str(), nullptr, nullptr, PLIV_FREE_SURFER, 0, vol.c_str(), 0);
  ASSERT_NE(SO, nullptr);
  EXPECT_NE(SO->VolPar, nullptr);
  EXPECT_EQ(SO->N_Node, 4);
  PLIV_Free_Surface_Object(SO);
}

}  // namespace
