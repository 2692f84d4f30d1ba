// Hemisphere sides of anatomical-structure texts and the report of a
// surface-object group.
#include "surface/datasets/gifti_side_texts.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "markup/ni_columns.h"
#include "markup/ni_element.h"
#include "markup/ni_rowtype.h"

namespace {

std::string report(NI_group *g, const char *title) {
  char *s = PLIV_OrnuSurfaceObject_Info(g, title);
  std::string out = s ? s : "";
  std::free(s);
  return out;
}

NI_element *float_element(const char *name, const std::vector<float> &v, const char *dimattr, const char *dim) {
  NI_element *e = NI_new_data_element(name, static_cast<int>(v.size()));
  NI_add_column(e, NI_FLOAT, v.data());
  if (dimattr) NI_set_attribute(e, dimattr, dim);
  return e;
}

}  // namespace

TEST(GiftiSideTexts, SidesFromStructureTexts) {
  struct Case {
    const char *in;
    int side;
    const char *trimmed;
  } cases[] = {{"CortexLeft", 2, "CortexLeft"},
               {"  cortexright  ", 3, "cortexright"},
               {"LeftRight", 1, "LeftRight"},
               {"Cerebellum", 0, "Cerebellum"}};
  for (const Case &c : cases) {
    std::string buf = c.in;
    std::vector<char> b(buf.begin(), buf.end());
    b.push_back('\0');
    EXPECT_EQ(PLIV_giiStringToNumSide(b.data()), c.side) << c.in;
    EXPECT_STREQ(b.data(), c.trimmed);
  }
  EXPECT_EQ(PLIV_giiStringToNumSide(nullptr), 0);
}

TEST(GiftiSideTexts, SurfaceObjectReport) {
  EXPECT_EQ(report(nullptr, "Title line\n"), "Title line\nNULL Ornu Surface Object\n");

  NI_group *g = NI_new_group_element();
  std::vector<float> xyz(3000);
  for (size_t i = 0; i < xyz.size(); ++i) xyz[i] = static_cast<float>(i) * 0.5f;
  NI_add_to_group(g, float_element("Node_XYZ", xyz, "NodeDim", "3"));
  const int tri[] = {0, 1, 2, 2, 1, 3};
  NI_element *ijk = NI_new_data_element("Mesh_IJK", 6);
  NI_add_column(ijk, NI_INT, tri);
  NI_set_attribute(ijk, "FaceSetDim", "3");
  NI_add_to_group(g, ijk);
  const std::string r = report(g, nullptr);
  EXPECT_EQ(r.rfind("Have 1000 (3D) nodes:\n", 0), 0u) << r;
  EXPECT_NE(r.find("        0: 0.000\t0.500\t1.000\t\n"), std::string::npos) << r;
  EXPECT_NE(r.find("        4: 6.000\t6.500\t7.000\t\n"), std::string::npos);
  EXPECT_EQ(r.find("        5: "), std::string::npos);
  EXPECT_NE(r.find("Have 2 (3D) polygons:\n        0:      0\t     1\t     2\t\n        1:      2\t     1\t     3\t\n"
                   "No Node Normals\nNo xform\n"),
            std::string::npos)
      << r;
  NI_free_element(g);

  // A dimension attribute missing: the count reads -1 and no rows are listed.
  NI_group *h = NI_new_group_element();
  NI_add_to_group(h, float_element("Node_XYZ", {1, 2, 3}, nullptr, nullptr));
  NI_add_to_group(h, float_element("Node_Normals", {0, 0, 1}, nullptr, nullptr));
  const std::string r2 = report(h, nullptr);
  EXPECT_EQ(r2, "Have -1 (0D) nodes:\nNULL tr\nHave -1 (0D) node normals:\nNo xform\n");
  NI_free_element(h);
}
