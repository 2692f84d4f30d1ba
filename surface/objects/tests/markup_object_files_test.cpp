// Markup displayable objects: the name tables, the blank object, the reader
// of files and markup text, and the per-node copies.
#include "surface/objects/markup_object_files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "markup/ni_element.h"
#include "runtime/ni_uniq.h"
#include "surface/datasets/object_type_names.h"
#include "tests/support/oracle.h"

namespace {

// Checks markup objects mostly through the attributes kept on their group, which this helper
// reads, turning a missing attribute into a visible word so that no null reaches std::string. The
// reader is given the same body first as text and then as a file, followed by files it has to
// refuse. The last test copies one object onto the nodes of a ten-node surface and then releases
// the copies, the arrays that hold them, the original and the surface.
std::string attr(const PLIV_NIDO *n, const char *name) {
  const char *v = NI_get_attribute(n->ngr, name);
  return v ? v : "<absent>";
}

TEST(MarkupObjectNames, CoordinateTypesAndFonts) {
  // Null means the default, the same code as "world". A name not matched exactly, case included,
  // gives 0, which has its own text; codes outside the table give a different one.
  EXPECT_EQ(PLIV_CoordType_Name2Code(nullptr), 2);
  EXPECT_EQ(PLIV_CoordType_Name2Code("world"), 2);
  EXPECT_EQ(PLIV_CoordType_Name2Code("screen"), 1);
  EXPECT_EQ(PLIV_CoordType_Name2Code("Screen"), 0);
  EXPECT_STREQ(PLIV_CoordType_Code2Name(0), "Bad coordinate type");
  EXPECT_STREQ(PLIV_CoordType_Code2Name(3), "What is this?");
  EXPECT_STREQ(PLIV_CoordType_Code2Name(-1), "What is this?");
  EXPECT_EQ(PLIV_glut_font_by_name("f8"), PLIV_glut_font_by_name("font8"));
  // Needed beside the line above, since two failed lookups would also compare equal.
  EXPECT_NE(PLIV_glut_font_by_name("f8"), nullptr);
  EXPECT_EQ(PLIV_glut_font_by_name("helvetica_18"), nullptr);
  EXPECT_EQ(PLIV_glut_font_by_name("Font8"), nullptr);
  // A null name picks the default font, whereas an unknown name gives null and no default.
  EXPECT_STREQ(PLIV_glut_font_name(PLIV_glut_font_by_name(nullptr)), "font9");
  EXPECT_STREQ(PLIV_glut_font_name(PLIV_glut_font_by_name("tr24")), "times_roman24");
  EXPECT_STREQ(PLIV_glut_font_name(nullptr), "NULL font");
  // Any address that is not one of the known fonts will do here.
  int other = 0;
  EXPECT_STREQ(PLIV_glut_font_name(&other), "bad font pointer");
}

TEST(MarkupObjects, BlankObjects) {
  struct Case {
    const char *ct, *font, *want_ct, *want_font;
  };
  // The rows cover defaults, valid names and unknown names. Unknown names do not stop the object
  // from being made: the error texts of the name tables end up as its attribute values.
  for (const Case &c : {Case{nullptr, nullptr, "mobile", "font9"}, Case{"screen", "he12", "fixed", "helvetica12"},
                        Case{"local", "Arial", "Bad coordinate type", "NULL font"}}) {
    // The parent is passed only when a coordinate type is given, which is why the bond check below
    // can depend on c.ct: with a parent the bond is "surface", without one the attribute is
    // absent.
    PLIV_NIDO *n = PLIV_BlankNIDO(nullptr, "lab", c.ct ? "PAR" : nullptr, c.ct, c.font);
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(attr(n, "coord_type"), c.want_ct);
    EXPECT_EQ(attr(n, "default_font"), c.want_font);
    EXPECT_EQ(attr(n, "default_color"), "1.0 1.0 1.0 1.0");
    EXPECT_EQ(attr(n, "bond"), c.ct ? "surface" : "<absent>");
    PLIV_free_NIDO(n);
  }
}

TEST(MarkupObjects, ReaderFromTextAndFiles) {
  const std::string body =
      "<nido_head coord_type='local' default_color='red' bond='surface' render_mode='Fill' />\n"
      "<T text='one' />\n<S rad='2' />\n";
  testing::internal::CaptureStderr();
  // The argument may be markup text instead of a file name, and whatever precedes the first
  // element is skipped.
  PLIV_NIDO *n = PLIV_ReadNIDO(("junk before " + body).c_str(), "PAR");
  std::string err = testing::internal::GetCapturedStderr();
  ASSERT_NE(n, nullptr);
  EXPECT_NE(err.find("coord_type attribute (local) must be one of\nlocal or screen, using default mobile"),
            std::string::npos);
  // The refused coordinate type falls back to the default, the font missing from the header takes
  // its default, and the other header values are kept as written.
  EXPECT_EQ(attr(n, "coord_type"), "mobile");
  EXPECT_EQ(attr(n, "default_color"), "red");
  EXPECT_EQ(attr(n, "default_font"), "font9");
  EXPECT_EQ(attr(n, "render_mode"), "Fill");
  EXPECT_EQ(attr(n, "bond"), "surface");
  // The header is absorbed into the object's attributes and is not counted as a part, so only T
  // and S remain, in file order.
  ASSERT_EQ(n->ngr->part_num, 2);
  EXPECT_STREQ(NI_element_name(n->ngr->part[0]), "T");
  EXPECT_STREQ(NI_element_name(n->ngr->part[1]), "S");
  PLIV_free_NIDO(n);

  ornu_test::TempDir tmp;
  std::string file = tmp.write("marks.zarl.do", body);
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_ReadNIDO(file.c_str(), nullptr), nullptr);  // bound to a surface: needs a parent
  err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("No surface available to which\nthe NIDO can bond"), std::string::npos);
  testing::internal::CaptureStderr();
  n = PLIV_ReadNIDO(file.c_str(), "PAR");
  // Ends the capture and drops the coordinate type warning, which was checked above.
  testing::internal::GetCapturedStderr();
  ASSERT_NE(n, nullptr);
  EXPECT_STREQ(n->Label, file.c_str());
  // The id is derived from the path, not generated afresh. The string belongs to the caller and is
  // freed below.
  char *h = UNIQ_hashcode(file.c_str());
  EXPECT_STREQ(n->idcode_str, h);
  free(h);
  PLIV_free_NIDO(n);

  struct Bad {
    std::string name, text, message;
  };
  // The first row has a good body, so only its file name can be the reason for refusal. The font
  // row carries a second header because an unknown font only leads to a default; the extra header
  // is what makes the result null.
  for (const Bad &b : {Bad{"m.txt", body, "Only .zarl.do format accepted"},
                       Bad{"e.zarl.do", "<T text='x' />\n<nido_head />\n", "Found element before header!"},
                       Bad{"h.zarl.do", "<nido_head />\n<nido_head />\n", "Not ready for a second header!"},
                       Bad{"f.zarl.do", "<nido_head default_font='Arial' />\n<nido_head />\n",
                           "default_font Arial not found.\nDefaulting to font9"},
                       Bad{"none.zarl.do", "<T text='x' />\n", "Found element before header!"}}) {
    std::string path = tmp.write(b.name, b.text);
    testing::internal::CaptureStderr();
    EXPECT_EQ(PLIV_ReadNIDO(path.c_str(), "PAR"), nullptr) << b.name;
    EXPECT_NE(testing::internal::GetCapturedStderr().find(b.message), std::string::npos) << b.name;
  }
  EXPECT_EQ(PLIV_ReadNIDO(tmp.write("empty.zarl.do", "").c_str(), "PAR"), nullptr);
  EXPECT_EQ(PLIV_ReadNIDO(nullptr, "PAR"), nullptr);
}

TEST(MarkupObjects, PerNodeCopies) {
  PLIV_SurfaceObject *SO = PLIV_Alloc_SurfObject_Struct(1);
  SO->N_Node = 10;
  // The allocated surface already owns an id, so it is freed before being replaced, and the new
  // one is put on the heap as well.
  free(SO->idcode_str);
  SO->idcode_str = strdup("SURF10");
  PLIV_NIDO *n = PLIV_BlankNIDO(nullptr, "marker", "SURF10", nullptr, nullptr);
  // Gives the original one part, so that the copy can be checked for it.
  NI_add_to_group(n->ngr, NI_new_data_element("T", 0));
  // Node 5 appears twice and must fill one slot; -1 and 12 lie outside the valid 0 to 9.
  const int idx[4] = {5, -1, 5, 12};
  testing::internal::CaptureStderr();
  PLIV_NIDO **slots = PLIV_Multiply_NodeNIDOObjects(SO, n, NIDO_type, idx, 4);
  // Repeats the call to show that the range warning does not come back: four bad indices over both
  // calls leave one message.
  PLIV_NIDO **again = PLIV_Multiply_NodeNIDOObjects(SO, n, NIDO_type, idx, 4);
  std::string err = testing::internal::GetCapturedStderr();
  ASSERT_NE(slots, nullptr);
  size_t first = err.find("is outside range for surface");
  EXPECT_NE(err.find("Node -1 is outside range for surface\nThis node and others like it will be ignored"),
            std::string::npos);
  EXPECT_EQ(err.find("is outside range", first + 1), std::string::npos);  // only the first of the run
  // The result has one slot for each node of the surface, indexed by node, not one for each index
  // passed. Slots without a copy are null.
  for (int i = 0; i < 10; ++i) {
    if (i == 5) continue;
    EXPECT_EQ(slots[i], nullptr) << i;
  }
  ASSERT_NE(slots[5], nullptr);
  EXPECT_EQ(attr(slots[5], "default_node"), "5");
  EXPECT_STREQ(slots[5]->Label, "from_CommonNodeObject");
  EXPECT_EQ(slots[5]->ngr->part_num, 1);
  EXPECT_EQ(attr(slots[5], "Parent_idcode_str"), "SURF10");
  // A null index list asks for a copy on every node.
  PLIV_NIDO **all = PLIV_Multiply_NodeNIDOObjects(SO, n, NIDO_type, nullptr, 0);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(attr(all[i], "default_node"), std::to_string(i));
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_Multiply_NodeNIDOObjects(SO, n, PL_type, nullptr, 0), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Plane"), std::string::npos);
  for (PLIV_NIDO **arr : {slots, again, all}) {
    // Most slots of the first two arrays are empty, so PLIV_free_NIDO has to accept null.
    for (int i = 0; i < 10; ++i) PLIV_free_NIDO(arr[i]);
    free(arr);
  }
  PLIV_free_NIDO(n);
  PLIV_Free_Surface_Object(SO);
}

}  // namespace
