// One copy of a markup object's element per surface node, with the group's
// drawing attributes carried over or defaulted, and the refusals.
#include "viewer/objects/node_object_copies.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "markup/ni_element.h"
#include "surface/datasets/object_type_names.h"
#include "surface/objects/markup_objects.h"

namespace {

// Builds a markup object by hand with one sphere element, multiplies it over a surface of three
// nodes, and reads the group attributes and the three elements of the result back. The same source
// group then gets a second element, which turns the entry that has just worked into a refused one,
// so the checks on a good result have to come first.
TEST(NodeObjectCopies, OneElementPerNodeAndRefusals) {
  PLIV_SurfaceObject SO{};
  SO.N_Node = 3;
  char id[] = "XYZ_surface";
  SO.idcode_str = id;
  PLIV_NIDO *src = PLIV_Alloc_NIDO(nullptr, "marker", nullptr);
  ASSERT_NE(src, nullptr);
  NI_set_attribute(src->ngr, "default_font", "font8");
  NI_element *sphere = NI_new_data_element("S", 0);
  NI_set_attribute(sphere, "rad", "2");
  NI_add_to_group(src->ngr, sphere);
  PLIV_DO entry{src, NIDO_type, PLIV_SCREEN};

  PLIV_DO *made = PLIV_Multiply_NodeObjects(&SO, &entry);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->ObjectType, NIDO_type);
  EXPECT_EQ(made->CoordType, PLIV_LOCAL);
  auto *nido = static_cast<PLIV_NIDO *>(made->OP);
  EXPECT_STREQ(nido->Label, "from_CommonNodeObject");
  EXPECT_STREQ(NI_get_attribute(nido->ngr, "default_font"), "font8");
  EXPECT_STREQ(NI_get_attribute(nido->ngr, "bond"), "s");
  EXPECT_STREQ(NI_get_attribute(nido->ngr, "coord_type"), "mobile");
  EXPECT_STREQ(NI_get_attribute(nido->ngr, "default_color"), NI_get_attribute(src->ngr, "default_color"));
  // The attribute must exist with empty text, because EXPECT_STREQ does not take a null pointer as
  // equal to "".
  EXPECT_STREQ(NI_get_attribute(nido->ngr, "render_mode"), "");
  ASSERT_EQ(nido->ngr->part_num, 3);
  for (int k = 0; k < 3; ++k) {
    auto *el = static_cast<NI_element *>(nido->ngr->part[k]);
    EXPECT_STREQ(el->name, "S");
    EXPECT_STREQ(NI_get_attribute(el, "rad"), "2");
    EXPECT_EQ(std::string(NI_get_attribute(el, "node")), std::to_string(k));
  }
  PLIV_free_NIDO(nido);
  // Freeing the entry does not reach the object behind OP, so the two are released one by one.
  std::free(made);

  // Two elements, another kind, or a missing argument: nothing.
  NI_add_to_group(src->ngr, NI_new_data_element("T", 0));
  // OP still points to the markup object here; the surface kind code alone leads to the refusal,
  // and the expected message is built from that code's name.
  PLIV_DO other{src, SO_type, PLIV_LOCAL};
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_Multiply_NodeObjects(&SO, &entry), nullptr);
  EXPECT_EQ(PLIV_Multiply_NodeObjects(&SO, &other), nullptr);
  EXPECT_EQ(PLIV_Multiply_NodeObjects(nullptr, &entry), nullptr);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("CommonNodeMarker has 2 elements in it.\nNot common I'd say.\n"), std::string::npos);
  EXPECT_NE(err.find(std::string("Not ready for object type ") + PLIV_ObjectTypeCode2ObjectTypeName(SO_type)),
            std::string::npos);
  PLIV_free_NIDO(src);
}

}  // namespace
