// Axis and markup displayable objects: start values, identifier codes, the
// name limit, and their release through a surface that holds them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "markup/ni_element.h"
#include "runtime/ni_uniq.h"
#include "surface/objects/axis_objects.h"
#include "surface/objects/icosahedron.h"
#include "surface/objects/markup_objects.h"
#include "surface/objects/object_upcalls.h"

namespace {

// Builds two axes with the same arguments: the first is checked field by field, the second shows
// that the identifier does not follow from the name.
TEST(AxisObject, StartValues) {
  PLIV_Axis *ax = PLIV_Alloc_Axis("Surface Mesh Axis", 2);
  ASSERT_NE(ax, nullptr);
  EXPECT_EQ(ax->do_type, 2);
  EXPECT_STREQ(ax->Name, "Surface Mesh Axis");
  EXPECT_EQ(ax->Style, 0);
  EXPECT_EQ(ax->Stipple, 0);
  EXPECT_EQ(ax->CrossTicks, 0);
  EXPECT_FLOAT_EQ(ax->LineWidth, 1.0f);
  const float *colours[3] = {ax->XColor, ax->YColor, ax->ZColor};
  for (int a = 0; a < 3; ++a) {
    // Each axis gets its own primary colour: X is (1, 0, 0), Y (0, 1, 0) and Z (0, 0, 1), with a
    // fourth component of 1.
    for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(colours[a][k], a == k ? 1.0f : 0.0f);
    EXPECT_FLOAT_EQ(colours[a][3], 1.0f);
    EXPECT_FLOAT_EQ(ax->HalfLength[a], 800.0f);
    EXPECT_FLOAT_EQ(ax->Center[a], 0.0f);
    EXPECT_FLOAT_EQ(ax->BR[a][0], 0.0f);
    EXPECT_FLOAT_EQ(ax->BR[a][1], 0.0f);
  }
  for (double t : {ax->MajorSpacing, ax->MajorSize, ax->MinorSpacing, ax->MinorSize}) EXPECT_EQ(t, 0.0);
  PLIV_Axis *twin = PLIV_Alloc_Axis("Surface Mesh Axis", 2);
  ASSERT_NE(ax->idcode_str, nullptr);
  ASSERT_NE(twin->idcode_str, nullptr);
  EXPECT_GT(strlen(ax->idcode_str), 0u);
  EXPECT_STRNE(ax->idcode_str, twin->idcode_str);
  PLIV_Free_Axis(twin);
  PLIV_Free_Axis(ax);
  PLIV_Free_Axis(nullptr);
}

TEST(AxisObject, NameLimit) {
  struct Case {
    size_t length;
    bool kept;
  };
  // The cases sit on both sides of the limit: 299 characters are kept, 300 are refused, and 5000
  // goes far beyond.
  for (const Case &c : {Case{299, true}, Case{300, false}, Case{5000, false}}) {
    const std::string name(c.length, 'a');
    // Capture has to start before the allocation, which is where the message is written.
    testing::internal::CaptureStderr();
    PLIV_Axis *ax = PLIV_Alloc_Axis(name.c_str(), 2);
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_NE(ax, nullptr);
    // A refused name is not fatal: the record comes back with its start values but with neither
    // name nor identifier, and PLIV_Free_Axis must still accept it.
    EXPECT_EQ(ax->Name != nullptr, c.kept) << c.length;
    EXPECT_EQ(ax->idcode_str != nullptr, c.kept) << c.length;
    EXPECT_EQ(err.find("Name too long (> 300)") != std::string::npos, !c.kept) << err;
    EXPECT_FLOAT_EQ(ax->HalfLength[0], 800.0f);
    PLIV_Free_Axis(ax);
  }
  // A null name leads to the same nameless record without an identifier.
  PLIV_Axis *unnamed = PLIV_Alloc_Axis(nullptr, 2);
  ASSERT_NE(unnamed, nullptr);
  EXPECT_EQ(unnamed->Name, nullptr);
  EXPECT_EQ(unnamed->idcode_str, nullptr);
  PLIV_Free_Axis(unnamed);
}

TEST(MarkupObject, StartValues) {
  PLIV_NIDO *nido = PLIV_Alloc_NIDO(nullptr, nullptr, nullptr);
  ASSERT_NE(nido, nullptr);
  EXPECT_EQ(nido->do_type, 19);
  EXPECT_STREQ(nido->Label, "nuda");
  // Without a given identifier the code is the hash of the label, so it is repeatable, unlike the
  // axis identifier above. The hash text is new and freed here.
  char *hash = UNIQ_hashcode("nuda");
  EXPECT_STREQ(nido->idcode_str, hash);
  free(hash);
  ASSERT_NE(nido->ngr, nullptr);
  EXPECT_STREQ(nido->ngr->name, "nido_head");
  EXPECT_STREQ(NI_get_attribute(nido->ngr, "Parent_idcode_str"), "");
  EXPECT_STREQ(NI_get_attribute(nido->ngr, "default_font"), "helvetica_18");
  EXPECT_STREQ(NI_get_attribute(nido->ngr, "default_color"), " 1.000000 0.300000 1.000000 1.000000");
  PLIV_free_NIDO(nido);

  // A given identifier is used as it stands, not hashed.
  nido = PLIV_Alloc_NIDO("my_code", "labels", "parent_code");
  ASSERT_NE(nido, nullptr);
  EXPECT_STREQ(nido->idcode_str, "my_code");
  EXPECT_STREQ(nido->Label, "labels");
  EXPECT_STREQ(NI_get_attribute(nido->ngr, "Parent_idcode_str"), "parent_code");
  PLIV_free_NIDO(nido);
  PLIV_free_NIDO(nullptr);
}

// A surface holding a mesh axis and per-node markup objects releases them
// with itself (checked for leaks by the sanitizer builds), many times over.
TEST(AxisAndMarkupObjects, ReleasedWithTheirSurface) {
  for (int round = 0; round < 20; ++round) {
    PLIV_SurfaceObject *SO = PLIV_Bexalite(10.0f, 1, nullptr, "y", 1);
    ASSERT_NE(SO, nullptr);
    // From here the surface owns the axis, so the test does not free it itself.
    SO->MeshAxis = PLIV_Alloc_Axis("Surface Mesh Axis", 2);
    // PLIV_Free_Surface_Object walks N_Node slots and skips null ones, so the array needs one
    // zeroed slot per node.
    SO->NodeNIDOObjects = static_cast<PLIV_NIDO **>(calloc(static_cast<size_t>(SO->N_Node), sizeof(PLIV_NIDO *)));
    // Filling every third slot exercises both filled and null slots in the release loop.
    for (int n = 0; n < SO->N_Node; n += 3) SO->NodeNIDOObjects[n] = PLIV_Alloc_NIDO(nullptr, "node", SO->idcode_str);
    // The release goes through these two entries, so the test makes sure that the modules' own
    // routines are installed in them.
    EXPECT_EQ(PLIV_object_upcalls().release.axis, &PLIV_Free_Axis);
    EXPECT_EQ(PLIV_object_upcalls().release.nido, &PLIV_free_NIDO);
    EXPECT_TRUE(PLIV_Free_Surface_Object(SO));
  }
}

}  // namespace
