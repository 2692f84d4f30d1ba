// Accessors of any displayable object: labels cut to length, colour planes
// appended up to the limit, selections of volumes, and graph links whose
// dataset is missing.

#include "viewer/objects/object_accessors.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "markup/ni_columns.h"
#include "markup/ni_element.h"
#include "surface/colour/overlay_record.h"
#include "surface/datasets/dataset_identity.h"
#include "surface/datasets/object_type_names.h"
#include "surface/datasets/surface_dataset.h"
#include "surface/datasets/surface_dataset_types.h"
#include "surface/datasets/surface_dataset_list.h"
#include "surface/objects/surface_object.h"
#include "surface/objects/volume_objects.h"
#include "viewer/common_fields.h"
#include "viewer/objects/abstract_objects.h"
#include "viewer/objects/graph_links.h"
#include "viewer/objects/tests/grid_volume.h"
#include "viewer/records/pick_result.h"
#include "viewer/viewer_startup.h"

namespace {

// Calls the common accessors on surfaces, a volume, graph links and a dataset, handing over a bare
// pointer with no kind beside it. The kind therefore has to be found in the object itself, which
// is why the surface on the stack gets its do_type by hand. The objects are small enough for the
// expected numbers to be worked out on paper. Messages are checked by capturing stderr around the
// calls that should print them.
TEST(ObjectAccessors, CroppedLabelsInRotatingBuffers) {
  PLIV_SurfaceObject so{};
  so.do_type = SO_type;
  char label[] = "abcdefghijklmnopqrstu";  // 21 characters
  so.Label = label;
  // A crop to 10 keeps 7 characters and spends 3 on the dots, and a crop to 5 keeps 2. Length 21
  // equals the label's own length and leaves it whole.
  const struct {
    int length;
    const char *want;
  } cases[] = {{10, "abcdefg..."}, {21, "abcdefghijklmnopqrstu"}, {3, ""}, {5, "ab..."}};
  for (const auto &c : cases) {
    testing::internal::CaptureStderr();
    EXPECT_STREQ(PLIV_ADO_CropLabel(&so, c.length), c.want) << c.length;
    const std::string err = testing::internal::GetCapturedStderr();
    // Comparing two booleans also checks that the lengths from 5 up do not give this message.
    EXPECT_EQ(err.find("Not worth the effort. N < 5.") != std::string::npos, c.length < 5) << err;
  }
  const char *first = PLIV_ADO_CropLabel(&so, 10);
  // The first call and these nine make ten, so the eleventh gets the first pointer back, as a ring
  // of ten buffers does. A caller that keeps a label has to copy it before the ring comes round.
  for (int k = 0; k < 9; ++k) PLIV_ADO_CropLabel(&so, 10);
  EXPECT_EQ(PLIV_ADO_CropLabel(&so, 10), first);
  testing::internal::CaptureStderr();
  PLIV_ADO_CropLabel(&so, 200);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Label max length is 128, will truncate"), std::string::npos);
}

TEST(ObjectAccessors, ColourPlanesUpToFortyNine) {
  PLIV_SurfaceObject *SO = PLIV_Alloc_SurfObject_Struct(1);
  static PLIV_OVERLAYS planes[50];
  SO->N_Overlays = 48;
  PLIV_OVERLAYS *p = &planes[48];
  testing::internal::CaptureStderr();
  // A successful append nulls the caller's pointer to show that the plane was handed over. With 48
  // planes counted, it lands in slot 48 and brings the count to 49.
  ASSERT_TRUE(PLIV_ADO_Append_Overlay(SO, &p));
  EXPECT_EQ(p, nullptr);
  EXPECT_EQ(PLIV_ADO_N_Overlays(SO), 49);
  EXPECT_EQ(PLIV_ADO_Overlay(SO, 48), &planes[48]);
  EXPECT_EQ(PLIV_ADO_Overlay(SO, 49), nullptr);
  p = &planes[49];
  EXPECT_FALSE(PLIV_ADO_Append_Overlay(SO, &p));
  EXPECT_EQ(p, &planes[49]);  // still the caller's
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Too many color overlays."), std::string::npos);
  // The planes lie in static storage, so the surface must hold no pointer to them when it is
  // released.
  for (int i = 0; i < 50; ++i) SO->Overlays[i] = nullptr;  // not real planes
  SO->N_Overlays = 0;
  PLIV_Free_Surface_Object(SO);
}

TEST(ObjectAccessors, VolumeSelectionAndLinksWithoutDataset) {
  ASSERT_TRUE(PLIV_viewer_startup());
  PLIV_VolumeObject *VO = grid_volume("sel_dset", 10, 20, 30, nullptr);
  ASSERT_NE(VO, nullptr);
  PLIV_ADO_Set_SelectedDatum(VO, 1234, nullptr, nullptr);
  int iv[4];
  float fv[4];
  EXPECT_EQ(PLIV_ADO_SelectedDatum(VO, iv, fv), 1234);
  // In a grid of 10 x 20 x 30, datum 1234 is 6 slices of 200, then 3 rows of 10, then 4, so the
  // triple is (4, 3, 6).
  EXPECT_EQ(iv[0], 4);
  EXPECT_EQ(iv[1], 3);
  EXPECT_EQ(iv[2], 6);
  EXPECT_EQ(iv[3], 1234);
  EXPECT_EQ(fv[0], 0);
  EXPECT_EQ(PLIV_ADO_N_Datum(VO), 6000);
  PLIV_FreeVolumeObject(VO);

  PLIV_GraphLinkDO *g = PLIV_Alloc_GLDO("lonely", "G3D", "no_such_dset");
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_ADO_Cont(g), nullptr);
  EXPECT_EQ(PLIV_ADO_Saux(g), nullptr);
  EXPECT_EQ(PLIV_ADO_Dset(g), nullptr);
  EXPECT_EQ(PLIV_ADO_N_Overlays(g), -1);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("No graph dset for GLDO???"), std::string::npos);
  EXPECT_NE(err.find("Failed to find dset for gldo lonely!!!"), std::string::npos);
  // The parent's id is answered even though no dataset carries it, unlike the calls above, which
  // need the dataset and give null or -1.
  EXPECT_STREQ(PLIV_ADO_Parent_idcode(g), "no_such_dset");
  PLIV_free_GLDO(g);
  PLIV_viewer_shutdown();
}

// A segment pick is a datum primitive of graph datasets and links only; a
// plain dataset is a kind outside that table and gets the error.
TEST(ObjectAccessors, SegmentPicksArePrimitivesOfGraphsOnly) {
  PLIV_PICK_RESULT PR{};
  PR.primitive = const_cast<char *>("segments");
  PLIV_GraphLinkDO *g = PLIV_Alloc_GLDO("link", "G3D", "no_such_dset");
  EXPECT_TRUE(PLIV_is_ADO_Datum_Primitive(g, &PR));
  PLIV_free_GLDO(g);
  PLIV_DSET *d = PLIV_CreateDsetPointer("plain.dset", PLIV_NODE_BUCKET, nullptr, nullptr, 3);
  ASSERT_NE(d, nullptr);
  // Pins the kind first, so that the refusal below is known to be about a plain dataset.
  ASSERT_EQ(PLIV_ADO_type(d), ANY_DSET_type);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PLIV_is_ADO_Datum_Primitive(d, &PR));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Not ready to deal with type"), std::string::npos) << err;
  EXPECT_STREQ(PLIV_ADO_idcode(d), PLIV_sdset_id(d));
  PLIV_FreeDset(d);
}

}  // namespace
