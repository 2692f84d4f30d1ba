// The surface markup group's layout, the depth-first named search with its
// replacement rule, and numeric attributes of named elements.
#include "surface/datasets/surface_markup.h"

#include <gtest/gtest.h>

#include <string>

#include "markup/ni_rowtype.h"

namespace {

TEST(SurfaceMarkup, GroupHasTheSurfaceLayout) {
  NI_group *so = PLIV_NewOrnuSurfaceObject();
  ASSERT_NE(so, nullptr);
  EXPECT_STREQ(so->name, "SurfaceObject");
  // The order of the three groups is part of the layout; the search by name further down compares
  // its result with part[1].
  ASSERT_EQ(so->part_num, 3);
  const char *groups[] = {"Gifti_Triangle", "Gifti_Pointset", "Gifti_Normals"};
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(NI_element_type(so->part[i]), NI_GROUP_TYPE);
    EXPECT_STREQ(static_cast<NI_group *>(so->part[i])->name, groups[i]);
  }
  NI_element *xyz = PLIV_FindNgrNamedElement(so, "Node_XYZ");
  ASSERT_NE(xyz, nullptr);
  // The coordinate element exists from the start but has no columns until coordinates are added.
  EXPECT_EQ(xyz->vec_num, 0);
  NI_element *cs = PLIV_FindNgrNamedElement(so, "Coord_System");
  ASSERT_NE(cs, nullptr);
  ASSERT_EQ(cs->vec_num, 1);
  EXPECT_EQ(cs->vec_len, 16);
  // The type is checked before the loop reads the column as doubles.
  EXPECT_EQ(cs->vec_type[0], NI_DOUBLE);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(static_cast<double *>(cs->vec[0])[i], 0.0);
  // The element search goes inside groups but does not return one, so a group's name gives null.
  // PLIV_FindNgrNamedAny accepts groups too.
  EXPECT_EQ(PLIV_FindNgrNamedElement(so, "Gifti_Pointset"), nullptr);
  EXPECT_EQ(PLIV_FindNgrNamedAny(so, "Gifti_Pointset"), so->part[1]);
  EXPECT_NE(PLIV_FindNgrNamedElement(so, "Mesh_IJK"), nullptr);
  EXPECT_NE(PLIV_FindNgrNamedElement(so, "Node_Normals"), nullptr);
  EXPECT_EQ(PLIV_FindNgrNamedElement(so, "Nothing"), nullptr);
  // Release returns null, so a caller can assign the result to its own pointer and leave no stale
  // address behind.
  EXPECT_EQ(PLIV_FreeOrnuSurfaceObject(so), nullptr);
  EXPECT_EQ(PLIV_FreeOrnuSurfaceObject(nullptr), nullptr);
}

TEST(SurfaceMarkup, OuterMatchReplacesOneInsideAnEarlierSubgroup) {
  // The tree becomes top { S { X }, pi, X, Y }: one X sits inside an earlier subgroup and the
  // other directly in top.
  NI_group *top = NI_new_group_element();
  NI_group *sub = NI_new_group_element();
  NI_rename_group(sub, "S");
  NI_element *inner = NI_new_data_element("X", 1);
  NI_add_to_group(sub, inner);
  NI_add_to_group(top, sub);
  // A processing instruction is neither a group nor a data element, so a search that passes it
  // prints a notice and goes on. It stands ahead of the outer X and Y, so both searches below meet
  // it.
  NI_add_to_group(top, NI_new_processing_instruction("pi"));
  NI_element *outer = NI_new_data_element("X", 1);
  NI_add_to_group(top, outer);
  NI_element *later = NI_new_data_element("Y", 1);
  NI_add_to_group(top, later);

  testing::internal::CaptureStderr();
  // The search enters S first and finds the inner X, but goes on through top, where the outer X
  // replaces it.
  EXPECT_EQ(PLIV_FindNgrNamedElement(top, "X"), outer);
  EXPECT_EQ(PLIV_FindNgrNamedElement(top, "Y"), later);
  const std::string err = testing::internal::GetCapturedStderr();
  size_t n = 0;
  // Moving one character past each hit keeps the loop from finding the same notice again. Two
  // searches must give two notices.
  for (size_t p = 0; (p = err.find("Don't know what to make of this group element\nignoring.", p)) != std::string::npos;
       ++p)
    ++n;
  EXPECT_EQ(n, 2u) << err;
  // Freeing top releases the subgroup and elements added to it, so they are not freed separately.
  NI_free_element(top);
}

TEST(SurfaceMarkup, NumericAttributesReadLeadingNumbers) {
  NI_group *so = PLIV_NewOrnuSurfaceObject();
  NI_element *xyz = PLIV_FindNgrNamedElement(so, "Node_XYZ");
  // Reading stops at the first character that cannot belong to the number: " -12abc" gives -12,
  // and the integer form of "3.7" is 3. Text without a leading number gives 0.
  const struct {
    const char *text;
    int i;
    double d;
  } cases[] = {{"3.7", 3, 3.7}, {" -12abc", -12, -12.0}, {"", 0, 0.0}, {"abc", 0, 0.0}};
  for (const auto &c : cases) {
    NI_set_attribute(xyz, "v", c.text);
    EXPECT_EQ(PLIV_NI_intAttrOfNamedElement(so, "Node_XYZ", "v"), c.i) << c.text;
    EXPECT_DOUBLE_EQ(PLIV_NI_doubleAttrOfNamedElement(so, "Node_XYZ", "v"), c.d) << c.text;
  }
  // An absent attribute, and further down an absent element, also reads as 0, so the value does
  // not show whether anything was stored.
  EXPECT_EQ(PLIV_NI_get_int(xyz, "absent"), 0);
  EXPECT_EQ(PLIV_NI_get_double(xyz, "absent"), 0.0);
  EXPECT_EQ(PLIV_NI_intAttrOfNamedElement(so, "Nothing", "v"), 0);
  // Doubles are stored as text with six decimals, so 0.1 becomes "0.100000".
  PLIV_NI_set_double(xyz, "d", 0.1);
  EXPECT_STREQ(PLIV_NI_AttrOfNamedElement(so, "Node_XYZ", "d"), "0.100000");
  PLIV_NI_set_int(xyz, "n", -42);
  EXPECT_STREQ(NI_get_attribute(xyz, "n"), "-42");
  // A null element must be tolerated; getting past this call is the whole check.
  PLIV_NI_set_int(nullptr, "n", 1);

  // Three failing calls share this capture. The text between the parentheses is left unchecked,
  // and the space after "NULL input" in the last check tells that message from the attribute
  // getter's.
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_NI_AttrOfNamedElement(so, nullptr, "d"), nullptr);
  EXPECT_EQ(PLIV_NI_intAttrOfNamedElement(nullptr, "Node_XYZ", "v"), 0);
  EXPECT_EQ(PLIV_FindNgrNamedElement(nullptr, "X"), nullptr);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Error PLIV_NI_AttrOfNamedElement ("), std::string::npos) << err;
  EXPECT_NE(err.find("):\nNULL input\nPLIV_NI_AttrOfNamedElement: "), std::string::npos) << err;
  EXPECT_NE(err.find("):\nNULL input \n"), std::string::npos) << err;
  PLIV_FreeOrnuSurfaceObject(so);
}

}  // namespace
