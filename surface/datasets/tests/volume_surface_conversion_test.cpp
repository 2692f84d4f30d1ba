// Volume datasets to surface datasets and back: values, dataset types,
// orientation, refusals and the temporary to-float setting.
#include "surface/datasets/volume_surface_conversion.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "dataset/editing/edit_empty_copy.h"
#include "dataset/editing/edit_items.h"
#include "dataset/editing/edit_substitute_brick.h"
#include "dataset/formats/zarl_files.h"
#include "image/mri_image.h"
#include "surface/datasets/column_types.h"
#include "surface/datasets/surface_dataset_add_columns.h"
#include "surface/datasets/surface_dataset_types.h"
#include "surface/datasets/surface_dataset_values.h"
#include "surface/datasets/volume_dataset_headers.h"

namespace {

// nx x ny x nz grid, orientation L P I, two float sub-bricks: v and 2v + 1.
THD_3DIM_DATASET *volume(int nx, int ny, int nz) {
  // Starts from no template, so the properties the tests rely on are set here. The caller frees
  // the dataset unless a conversion clears it.
  THD_3DIM_DATASET *ds = EDIT_empty_copy(nullptr);
  THD_ivec3 nxyz{{nx, ny, nz}}, orient{{1, 2, 4}};
  THD_fvec3 del{{1, 1, 1}}, org{{0, 0, 0}};
  // This is a variable argument list of keys and values, which the compiler cannot check: each
  // value must have the type its key expects, and EKV_none must end the list.
  EDIT_dset_items(ds, EKV_prefix, "vol", EKV_datum_all, MRI_float, EKV_nxyz, nxyz, EKV_xyzdel, del, EKV_xyzorg, org,
                  EKV_xyzorient, orient, EKV_malloc_type, DATABLOCK_MEM_MALLOC, EKV_nvals, 2, EKV_none);
  const int n = nx * ny * nz;
  for (int k = 0; k < 2; ++k) {
    // Each sub-brick needs its own malloc block, because EDIT_substitute_brick attaches it to the
    // dataset and it is not freed here. Voxel 23 holds 11.5 in the first and voxel 7 holds 8 in
    // the second; the tests look up these values.
    auto *v = static_cast<float *>(std::malloc(sizeof(float) * static_cast<size_t>(n)));
    for (int i = 0; i < n; ++i) v[i] = k == 0 ? 0.5f * static_cast<float>(i) : static_cast<float>(i) + 1.f;
    EDIT_substitute_brick(ds, k, MRI_float, v);
  }
  return ds;
}

}  // namespace

TEST(VolumeSurfaceConversion, VolumeToSurfaceAndBack) {
  THD_3DIM_DATASET *ds = volume(4, 3, 2);
  testing::internal::CaptureStderr();
  // Clearing the source while passing 0 as the second argument is refused. The refusal must leave
  // the volume in place, since the next conversion uses it.
  EXPECT_EQ(PLIV_ornudset2plivdset(&ds, 0, 1, -1), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("That's a combo I can refuse."), std::string::npos);
  ASSERT_NE(ds, nullptr);
  // Set to a known value first, so the check after the conversion can show that the setting was
  // put back.
  set_ni_dset_to_float(0);
  PLIV_DSET *d = PLIV_ornudset2plivdset(&ds, 1, 1, 1);
  EXPECT_EQ(get_ni_dset_to_float(), 0);  // restored
  ASSERT_NE(d, nullptr);
  // With clear_dset set, the conversion disposes of the volume and nulls the caller's pointer, so
  // there is nothing left to free.
  EXPECT_EQ(ds, nullptr);
  EXPECT_STREQ(NI_get_attribute(d->ngr, "dset_type"), "Voxel_Bucket");
  EXPECT_STREQ(PLIV_Dset_orcode(d), "LPI");
  // Each voxel becomes a row and each sub-brick a column: 4 * 3 * 2 = 24 rows and 2 columns.
  ASSERT_EQ(d->dnel->vec_len, 24);
  ASSERT_EQ(d->dnel->vec_num, 2);
  EXPECT_EQ(PLIV_GetDsetValInCol2(d, 0, 23), 11.5);
  EXPECT_EQ(PLIV_GetDsetValInCol2(d, 1, 7), 8.0);

  // The way back takes a handle too, and with its last argument 1 it clears the surface dataset
  // and nulls d.
  THD_3DIM_DATASET *back = PLIV_plivdset2ornudset(&d, 1, 1);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(d, nullptr);
  EXPECT_EQ(back->dblk->nvals, 2);
  // Values survive the round trip but the grid shape does not: the 24 rows come back along the
  // first dimension, not as 4 x 3 x 2.
  EXPECT_EQ(back->dblk->diskptr->dimsizes[0], 24);
  EXPECT_EQ(mri_float_ptr(DBLK_BRICK(back->dblk, 1))[7], 8.0f);
  THD_free_dataset(back);

  // A long grid with a single row and slice, converted with -1 as the last argument, becomes a
  // node dataset, where the volume above was converted with 1 and became a voxel dataset.
  THD_3DIM_DATASET *line = volume(1000, 1, 1);
  PLIV_DSET *n = PLIV_ornudset2plivdset(&line, 1, 0, -1);
  ASSERT_NE(n, nullptr);
  EXPECT_NE(line, nullptr);  // kept without clear_dset
  EXPECT_STREQ(NI_get_attribute(n->ngr, "dset_type"), "Node_Bucket");
  testing::internal::CaptureStderr();
  // A node dataset has no orientation, so the code is the placeholder "XXX" along with a message.
  EXPECT_STREQ(PLIV_Dset_orcode(n), "XXX");
  EXPECT_NE(testing::internal::GetCapturedStderr().find("No ORIENT SPECIFIC"), std::string::npos);
  PLIV_FreeDset(n);
  THD_free_dataset(line);
}

TEST(VolumeSurfaceConversion, SparseNodesAndRefusals) {
  PLIV_DSET *d = PLIV_CreateDsetPointer("s.dset", PLIV_NODE_BUCKET, nullptr, nullptr, 3);
  // The nodes are out of order and have gaps on purpose, so sorting the rows or filling in missing
  // nodes would be noticed.
  const int nodes[] = {5, 0, 2};
  const float v[] = {1.5f, 2.5f, 3.5f};
  ASSERT_EQ(PLIV_AddDsetNelIndexCol(d, "n", Node_Index, nodes, nullptr, 1), 1);
  ASSERT_EQ(PLIV_AddDsetNelCol(d, "v", Generic_Float, v, nullptr, 1), 1);
  // The last argument is 0, so d stays valid and is used again below.
  THD_3DIM_DATASET *ds = PLIV_plivdset2ornudset(&d, 1, 0);
  ASSERT_NE(ds, nullptr);
  ASSERT_NE(d, nullptr);
  // The record keeps its rows in order with their node list.
  EXPECT_EQ(ds->dblk->diskptr->dimsizes[0], 3);
  const float *b = mri_float_ptr(DBLK_BRICK(ds->dblk, 0));
  EXPECT_EQ(std::vector<float>(b, b + 3), (std::vector<float>{1.5f, 2.5f, 3.5f}));
  ASSERT_EQ(ds->dblk->nnodes, 3);
  EXPECT_EQ(std::vector<int>(ds->dblk->node_list, ds->dblk->node_list + 3), (std::vector<int>{5, 0, 2}));
  THD_free_dataset(ds);
  const char *txt[] = {"a", "b", "c"};
  // One string column is enough to make the whole dataset unfit for conversion, though its first
  // column is still numeric.
  ASSERT_EQ(PLIV_AddDsetNelCol(d, "t", Generic_String, txt, nullptr, 1), 1);
  testing::internal::CaptureStderr();
  // Clearing was asked for, but a refused conversion must not take the dataset away: d stays and
  // is freed by the test.
  EXPECT_EQ(PLIV_plivdset2ornudset(&d, 1, 1), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("*dsetp is not all numeric"), std::string::npos);
  EXPECT_NE(d, nullptr);
  PLIV_FreeDset(d);
  testing::internal::CaptureStderr();
  // A null handle and a handle that holds null are separate cases, and each must return null.
  EXPECT_EQ(PLIV_plivdset2ornudset(nullptr, 1, 0), nullptr);
  THD_3DIM_DATASET *none = nullptr;
  EXPECT_EQ(PLIV_ornudset2plivdset(&none, 1, 0, -1), nullptr);
  testing::internal::GetCapturedStderr();

  // A record without values is converted as it stands: the conversion
  // refuses it, and only that failure is reported.
  THD_3DIM_DATASET *empty = EDIT_empty_copy(nullptr);
  THD_ivec3 nxyz{{2, 2, 1}};
  EDIT_dset_items(empty, EKV_prefix, "empty", EKV_datum_all, MRI_float, EKV_nxyz, nxyz, EKV_nvals, 1, EKV_none);
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_ornudset2plivdset(&empty, 1, 0, -1), nullptr);
  const std::string err = testing::internal::GetCapturedStderr();
  // The first message must appear and the other two must not, which shows that the call stops at
  // the first failure.
  EXPECT_NE(err.find("Failed in THD_dset_to_ni_surf_dset"), std::string::npos) << err;
  EXPECT_EQ(err.find("Failed to go from ngr to dset"), std::string::npos) << err;
  EXPECT_EQ(err.find("Failed to load"), std::string::npos) << err;
  // The failed call was not asked to clear its source, so the test still owns the dataset.
  THD_free_dataset(empty);
}
