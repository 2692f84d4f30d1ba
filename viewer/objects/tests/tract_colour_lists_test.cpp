// A viewer that shows a tract beside a surface: the tract gets a colour
// list of one colour per point, and mixing the viewer's lists mixes the
// surface's without stopping at the tract's.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "surface/objects/icosahedron.h"
#include "surface/objects/tract_objects.h"
#include "surface/tracts/tract_records.h"
#include "viewer/colour/colour_list_mixing.h"
#include "viewer/objects/colour_lists.h"
#include "viewer/objects/display_objects.h"
#include "viewer/objects/mappable_surface.h"
#include "viewer/setup/viewer_registration.h"
#include "viewer/viewer.h"

namespace {

TEST(TractColourLists, RegisteredBesideASurfaceAndPassedOverByTheMixing) {
  ASSERT_TRUE(PLIV_viewer_startup());
  // Held until both objects are set up, so that the text can be printed if the setup check fails.
  testing::internal::CaptureStderr();
  PLIVg_SVv = PLIV_Alloc_SurfaceViewer_Struct(1);
  PLIVg_N_SVv = 1;
  PLIV_SurfaceViewer *sv = &PLIVg_SVv[0];
  PLIV_SurfaceObject *SO = PLIV_Bexalite(50.0f, 1, nullptr, "y", 1);
  // Registration takes the last slot, PLIVg_N_DOv - 1, so it has to come straight after the object
  // is added; && skips it when adding fails.
  const bool so_ok = SO && PLIV_PrepAddmappableSO(SO, PLIVg_DOv, &PLIVg_N_DOv, 0, PLIVg_CF->DsetList) &&
                     PLIV_RegisterDO(PLIVg_N_DOv - 1, sv);
  // Four x, y, z triples along the x axis: 12 floats, the length given in the tract record.
  std::vector<float> pts = {0, 0, 0, 1, 0, 0, 2, 0, 0, 3, 0, 0};
  VANDREL_TRACT tr[1] = {{0, 12, pts.data()}};
  VANDREL_BUNDLE *bun = AppCreateBundle(nullptr, 1, tr);
  PLIV_TractDO *TDO = PLIV_Net2TractDO(AppAddBundleToNetwork(nullptr, &bun, 0, -1, nullptr, "t"), "t", nullptr);
  const bool tract_ok =
      TDO && PLIV_AddDO(PLIVg_DOv, &PLIVg_N_DOv, TDO, TRACT_type, PLIV_LOCAL) && PLIV_RegisterDO(PLIVg_N_DOv - 1, sv);
  const std::string err = testing::internal::GetCapturedStderr();
  ASSERT_TRUE(so_ok && tract_ok) << err;
  PLIV_ColorListStruct *tl = PLIV_GetColorListStruct(sv, TDO->idcode_str);
  ASSERT_NE(tl, nullptr);
  // Four floats to each colour, so 4 points need 16.
  EXPECT_EQ(tl->N_glar_floats, 4 * 4);  // four points

  // Asks for a remix first, as otherwise the zero flags checked below could be left from before
  // the mixing.
  ASSERT_TRUE(PLIV_SetShownLocalRemixFlag(sv));
  testing::internal::CaptureStderr();
  EXPECT_TRUE(PLIV_MixColors(sv));
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(PLIV_GetColorListStruct(sv, SO->idcode_str)->Remix, 0);
  EXPECT_EQ(tl->Remix, 0);

  PLIV_Free_SurfaceViewer_Struct_Vect(PLIVg_SVv, PLIVg_N_SVv);
  // The array is freed by now, so the global pointer and count are cleared together to leave no
  // dangling viewer for later code.
  PLIVg_SVv = nullptr;
  PLIVg_N_SVv = 0;
  PLIV_viewer_shutdown();
}

}  // namespace
