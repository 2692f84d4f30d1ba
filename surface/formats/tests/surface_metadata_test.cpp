// Type words of surfaces and the move between a surface and its markup
// form: words from the surface's own fields and from a form, topology
// words, merging a form's columns (and refusing inconsistent ones), making
// a form.
#include "surface/formats/surface_metadata.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "markup/ni_columns.h"
#include "markup/ni_rowtype.h"
#include "surface/datasets/surface_markup.h"
#include "surface/formats/gifti_surfaces.h"
#include "surface/mesh/edge_list.h"
#include "surface/objects/box_ball_surfaces.h"
#include "surface/objects/surface_file_codes.h"

namespace {

// The old text is freed before the new one is copied, so value must not point into field's own
// text. A null value leaves the field null, which is how the table below leaves a name unset.
void set_text(char *&field, const char *value) {
  free(field);
  field = value ? strdup(value) : nullptr;
}

TEST(SurfaceTypeWords, FromTheSurfaceFields) {
  struct Case {
    int isSphere, side;
    const char *state, *label, *file;
    const char *geometric, *primary, *secondary;
  };
  // Of the isSphere values here, 1 gives Spherical while 2, 0 and -1 give Unknown. Side 3, 2 and 1
  // give right, left and both, and 7 falls through to Unknown. The secondary word is looked for in
  // several texts: in the second row the label's PIAL matches despite its capitals and a State of
  // inflated, and in the last row no text matches.
  const Case cases[] = {
      {1, 3, "smoothwm", nullptr, nullptr, "Spherical", "CortexRight", "GrayWhite"},
      {2, 1, "inflated", "lh.PIAL.surf", nullptr, "Unknown", "CortexRightAndLeft", "Pial"},
      {0, 2, nullptr, nullptr, "lh.white.asc", "Unknown", "CortexLeft", "GrayWhite"},
      {-1, 7, "white", nullptr, "pial.asc", "Unknown", "Unknown", "Pial"},  // pial wins over white
      {0, 2, "sphere", "x", "y", "Unknown", "CortexLeft", "Unknown"},
  };
  for (const Case &c : cases) {
    PLIV_SurfaceObject *SO = PLIV_Alloc_SurfObject_Struct(1);
    SO->isSphere = c.isSphere;
    SO->Side = c.side;
    set_text(SO->State, c.state);
    set_text(SO->Label, c.label);
    set_text(SO->Name.FileName, c.file);
    EXPECT_STREQ(PLIV_SO_GeometricType(SO), c.geometric);
    EXPECT_STREQ(PLIV_SO_AnatomicalStructurePrimary(SO), c.primary);
    EXPECT_STREQ(PLIV_SO_AnatomicalStructureSecondary(SO), c.secondary) << (c.state ? c.state : "");
    EXPECT_STREQ(PLIV_SO_TopologicalType(SO), "Unknown");  // no edge list
    PLIV_Free_Surface_Object(SO);
  }
}

// Asking for the primary structure can change the surface: with Side 0 the side is worked out,
// here from a file named lh., and written back to SO->Side.
TEST(SurfaceTypeWords, UnsetSideIsGuessedAndStored) {
  PLIV_SurfaceObject *SO = PLIV_Alloc_SurfObject_Struct(1);
  SO->FileType = PLIV_FREE_SURFER;
  set_text(SO->Name.FileName, "lh.pial.asc");
  SO->Side = 0;
  EXPECT_STREQ(PLIV_SO_AnatomicalStructurePrimary(SO), "CortexLeft");
  EXPECT_EQ(SO->Side, PLIV_LEFT);
  PLIV_Free_Surface_Object(SO);
}

// Closed boxes; open and non-manifold meshes made by editing a box's
// triangles before the edge list is built.
TEST(SurfaceTypeWords, Topology) {
  struct Case {
    const char *what;
    std::vector<int> extra;  // a triangle added (empty: none)
    int drop;                // triangles dropped from the end
    const char *want;
  };
  // In the closed box two triangles share each edge. Dropping one triangle leaves three edges with
  // a single triangle, hence Open. Adding {0, 1, 7} puts a third triangle on an edge, yet the open
  // edges still decide the word. A doubled triangle gives its edges three triangles with no edge
  // left open, and then the answer is Not_2_Manifold.
  const Case cases[] = {{"closed box", {}, 0, "Closed"},
                        {"box missing a triangle", {}, 1, "Open"},
                        {"open box with an edge of three triangles", {0, 1, 7}, 1, "Open"},
                        {"closed box with a triangle doubled", {0, 2, 1}, 0, "Not_2_Manifold"}};
  for (const Case &c : cases) {
    PLIV_SurfaceObject *SO = PLIV_cube_surface(2.0f, nullptr);
    ASSERT_NE(SO, nullptr);
    // With drop 1 this copies 33 of the 36 indices. The surface keeps its own FaceSetList and
    // N_FaceSet, so the word can only change through the rebuilt SO->EL.
    std::vector<int> tri(SO->FaceSetList, SO->FaceSetList + 3 * (SO->N_FaceSet - c.drop));
    tri.insert(tri.end(), c.extra.begin(), c.extra.end());
    PLIV_free_Edge_List(SO->EL);
    SO->EL = PLIV_Make_Edge_List(tri.data(), static_cast<int>(tri.size() / 3), SO->N_Node, SO->NodeList, nullptr);
    ASSERT_NE(SO->EL, nullptr);
    EXPECT_STREQ(PLIV_SO_TopologicalType(SO), c.want) << c.what;
    PLIV_Free_Surface_Object(SO);
  }
}

// A markup form holding a triangle (three nodes) with the counts given.
NI_group *triangle_form(int n_node, int node_dim, int n_values, const std::vector<int> &ijk) {
  NI_group *ngr = PLIV_NewOrnuSurfaceObject();
  NI_element *xyz = PLIV_FindNgrNamedElement(ngr, "Node_XYZ");
  NI_element *mesh = PLIV_FindNgrNamedElement(ngr, "Mesh_IJK");
  NI_element *nrm = PLIV_FindNgrNamedElement(ngr, "Node_Normals");
  PLIV_NI_set_int(xyz, "N_Node", n_node);
  PLIV_NI_set_int(xyz, "NodeDim", node_dim);
  PLIV_NI_set_int(xyz, "EmbedDim", 3);
  NI_set_attribute(xyz, "GeometricType", "Spherical");
  NI_set_attribute(xyz, "AnatomicalStructureSecondary", "Pial");
  // n_values is separate from n_node and node_dim so that a caller can build a column that
  // disagrees with its counts. Value k is simply k, which makes node 1 the point (3, 4, 5).
  std::vector<float> pts(static_cast<size_t>(n_values));
  for (int i = 0; i < n_values; ++i) pts[i] = static_cast<float>(i);
  // The length has to be set before the column is added, because NI_add_column copies vec_len
  // values from the given pointer. The normals and the mesh below follow the same order.
  NI_alter_veclen(xyz, n_values);
  NI_add_column(xyz, NI_FLOAT, pts.data());
  NI_alter_veclen(nrm, n_values);
  NI_add_column(nrm, NI_FLOAT, pts.data());
  PLIV_NI_set_int(mesh, "N_FaceSet", static_cast<int>(ijk.size() / 3));
  PLIV_NI_set_int(mesh, "FaceSetDim", 3);
  NI_alter_veclen(mesh, static_cast<int>(ijk.size()));
  NI_add_column(mesh, NI_INT, ijk.data());
  // The translation sits in the fourth column: x grows by 10, y and z stay. The memcpy overwrites
  // a column of 16 doubles that Coord_System must already have; it adds none.
  const double shift[4][4] = {{1, 0, 0, 10}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
  NI_element *cs = PLIV_FindNgrNamedElement(ngr, "Coord_System");
  memcpy(cs->vec[0], shift, sizeof shift);
  return ngr;
}

TEST(SurfaceMarkupForm, MergeMovesColumnsIntoTheSurface) {
  NI_group *ngr = triangle_form(3, 3, 9, {0, 1, 2});
  PLIV_SurfaceObject *SO = PLIV_Alloc_SurfObject_Struct(1);
  testing::internal::CaptureStderr();
  ASSERT_TRUE(PLIV_MergeOrnuSO_In_PlivSO(&ngr, SO));
  testing::internal::GetCapturedStderr();
  // A successful merge takes the group over and clears the caller's pointer, so the test does not
  // free the form itself.
  EXPECT_EQ(ngr, nullptr);
  ASSERT_NE(SO->aSO, nullptr);
  EXPECT_EQ(SO->N_Node, 3);
  EXPECT_EQ(SO->N_FaceSet, 1);
  ASSERT_NE(SO->NodeList, nullptr);
  // Node 0 had x = 0 and now has 0 + 10. Index 4 is the y of node 1, which the transform leaves at
  // 4.
  EXPECT_FLOAT_EQ(SO->NodeList[0], 10.0f);  // moved by the form's transform
  EXPECT_FLOAT_EQ(SO->NodeList[4], 4.0f);
  EXPECT_EQ(SO->FaceSetList[2], 2);
  ASSERT_NE(SO->NodeNormList, nullptr);
  // Both fields point at one array, so it may be freed only once.
  EXPECT_EQ(SO->glar_NodeNormList, SO->NodeNormList);
  EXPECT_STREQ(SO->State, "Spherical.Pial");
  NI_group *form = PLIV_SO_markup_group(SO);
  // The numbers now live in the surface's arrays. The form keeps its elements and attributes but
  // no columns.
  for (const char *name : {"Node_XYZ", "Mesh_IJK", "Node_Normals"})
    EXPECT_EQ(PLIV_FindNgrNamedElement(form, name)->vec_num, 0) << name;
  EXPECT_STREQ(PLIV_NI_AttrOfNamedElement(form, "Node_XYZ", "inxformspace"), "yes");
  EXPECT_STREQ(PLIV_SO_GeometricType(SO), "Spherical");  // now read from the form
  EXPECT_STREQ(PLIV_SO_AnatomicalStructureSecondary(SO), "Pial");
  // The surface now has both a form and a NodeList, and the refusal names the form. The refused
  // group stays with the caller, hence the free below.
  testing::internal::CaptureStderr();
  NI_group *again = triangle_form(3, 3, 9, {0, 1, 2});
  EXPECT_FALSE(PLIV_MergeOrnuSO_In_PlivSO(&again, SO));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Not ready to merge with pre-existing aSO"), std::string::npos);
  PLIV_FreeOrnuSurfaceObject(again);
  PLIV_Free_Surface_Object(SO);
}

TEST(SurfaceMarkupForm, MergeRefusesInconsistentForms) {
  struct Case {
    const char *what;
    int n_node, node_dim, n_values;
    std::vector<int> ijk;
    const char *message;
  };
  // 4 nodes of 3 coordinates need 12 values but 9 are given. 3 nodes of 2 do match 6 values, so
  // there only the dimension is refused. Index 3 is one past the last of 3 nodes.
  const Case cases[] = {
      {"column shorter than the node count says", 4, 3, 9, {0, 1, 2}, "Node_XYZ column"},
      {"two floats per node", 3, 2, 6, {0, 1, 2}, "Bad counts or dimensions"},
      {"triangle naming a node past the end", 3, 3, 9, {0, 1, 3}, "outside 0..2"},
      {"negative node count", -3, 3, 9, {0, 1, 2}, "Bad counts"},
  };
  for (const Case &c : cases) {
    NI_group *ngr = triangle_form(c.n_node, c.node_dim, c.n_values, c.ijk);
    PLIV_SurfaceObject *SO = PLIV_Alloc_SurfObject_Struct(1);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(PLIV_MergeOrnuSO_In_PlivSO(&ngr, SO)) << c.what;
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(c.message), std::string::npos) << c.what << ": " << err;
    EXPECT_NE(ngr, nullptr);  // still the caller's
    // A refusal leaves the surface as it was allocated, so a merge has to finish its checks before
    // it stores anything.
    EXPECT_EQ(SO->NodeList, nullptr);
    EXPECT_EQ(SO->aSO, nullptr);
    EXPECT_EQ(SO->N_Node, 0);
    PLIV_FreeOrnuSurfaceObject(ngr);
    PLIV_Free_Surface_Object(SO);
  }
  // This box has a NodeList but no form yet, which reaches the other refusal.
  PLIV_SurfaceObject *SO = PLIV_cube_surface(1.0f, nullptr);
  NI_group *ngr = triangle_form(3, 3, 9, {0, 1, 2});
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PLIV_MergeOrnuSO_In_PlivSO(&ngr, SO));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("This assumes SO->NodeList"), std::string::npos);
  // A pointer to a null group is an error, whereas a null pointer in the same place asks for a
  // form to be made from the surface, as the next test does.
  NI_group *none = nullptr;
  EXPECT_FALSE(PLIV_MergeOrnuSO_In_PlivSO(&none, SO));
  EXPECT_FALSE(PLIV_MergeOrnuSO_In_PlivSO(&ngr, nullptr));
  PLIV_FreeOrnuSurfaceObject(ngr);
  PLIV_Free_Surface_Object(SO);
}

TEST(SurfaceMarkupForm, MakeFormOnce) {
  PLIV_SurfaceObject *SO = PLIV_cube_surface(2.0f, nullptr);
  ASSERT_TRUE(PLIV_MergeOrnuSO_In_PlivSO(nullptr, SO));
  NI_group *form = PLIV_SO_markup_group(SO);
  ASSERT_NE(form, nullptr);
  // The columns are flat: 8 nodes times 3 is 24 and 12 triangles times 3 is 36.
  EXPECT_EQ(PLIV_FindNgrNamedElement(form, "Node_XYZ")->vec_len, 24);
  EXPECT_EQ(PLIV_FindNgrNamedElement(form, "Mesh_IJK")->vec_len, 36);
  EXPECT_EQ(PLIV_NI_intAttrOfNamedElement(form, "Node_XYZ", "N_Node"), 8);
  EXPECT_EQ(PLIV_NI_intAttrOfNamedElement(form, "Mesh_IJK", "N_FaceSet"), 12);
  EXPECT_STREQ(PLIV_SO_TopologicalType(SO), "Closed");
  EXPECT_STREQ(PLIV_NI_AttrOfNamedElement(form, "Node_XYZ", "inxformspace"), "no");
  // Held as a std::string so that EXPECT_NE compares characters; two char pointers could differ
  // even for equal ids.
  const std::string id1 = PLIV_NI_AttrOfNamedElement(form, "Node_XYZ", "idcode_str");
  EXPECT_NE(id1, PLIV_NI_AttrOfNamedElement(form, "Mesh_IJK", "idcode_str"));
  double xf[4][4];
  ASSERT_TRUE(PLIV_GetSOCoordXform(SO, xf));
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_EQ(xf[r][c], r == c ? 1.0 : 0.0);
  EXPECT_STREQ(PLIV_NI_AttrOfNamedElement(form, "Coord_System", "xformspace"), "NIFTI_XFORM_UNKNOWN");
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PLIV_MergeOrnuSO_In_PlivSO(nullptr, SO));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("aSO already exists."), std::string::npos);
  PLIV_Free_Surface_Object(SO);
  // With no form there is nothing to set, and that counts as success.
  EXPECT_TRUE(PLIV_OrnuSO_SetIdentityCoordSystem(nullptr));
}

}  // namespace
