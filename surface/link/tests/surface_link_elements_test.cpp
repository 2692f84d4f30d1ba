// A surface turned into the elements other programs receive (node
// coordinates, triangles, node normals, and the volume viewer's node and
// triangle tables), written to a markup file, parsed back with the markup
// library and read into a new surface; and node values as node colours.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "markup/ni_read.h"
#include "markup/ni_write.h"
#include "surface/colour/standard_colour_maps.h"
#include "surface/colour/value_colour_mapping.h"
#include "surface/datasets/surface_dataset_types.h"
#include "surface/formats/surface_geometry_elements.h"
#include "surface/link/node_colour_elements.h"
#include "surface/link/volume_viewer_elements.h"
#include "surface/objects/surface_object.h"
#include "surface/tests/grid_surface.h"
#include "tests/support/oracle.h"

namespace {

// A tetrahedron with normals and an identifier.
PLIV_SurfaceObject *tetrahedron() {
  // Four nodes, three coordinates each. All the values are exact in binary floating point, so the
  // tests can compare them, even after adding offsets, without a tolerance.
  const float xyz[12] = {0.5f, 0.25f, -1, 3.75f, 0, 0.125f, 0, 2.5f, 0, 1, 1, 2};
  // Every edge is shared by two triangles that run along it in opposite directions, so the mesh is
  // closed and its faces are wound consistently.
  const int tri[12] = {0, 2, 1, 0, 1, 3, 0, 3, 2, 1, 2, 3};
  // The surface outlives this function, so it is given heap arrays and not the tables on the
  // stack. The two pointers are not touched again after the hand-over.
  auto *nodes = static_cast<float *>(std::malloc(sizeof xyz));
  auto *faces = static_cast<int *>(std::malloc(sizeof tri));
  std::memcpy(nodes, xyz, sizeof xyz);
  std::memcpy(faces, tri, sizeof tri);
  PLIV_SurfaceObject *SO = PLIV_NewSO(&nodes, 4, &faces, 4, nullptr);
  // The label is filled in when the constructor left it empty; the normals element is later
  // expected to carry "tet".
  if (SO && !SO->Label) SO->Label = strdup("tet");
  return SO;
}

// The element as the markup library parses it back from a binary file.
NI_element *through_file(const ornu_test::TempDir &tmp, NI_element *nel) {
  // The path is built from the element's name, so this has to happen before the element is freed.
  const std::string name = tmp.file(std::string(nel->name) + ".zarl");
  EXPECT_GT(NI_write_element_tofile(name.c_str(), nel, NI_BINARY_MODE), 0);
  // The function takes over the element it is given. The caller must not use that one again and
  // owns the returned element instead.
  NI_free_element(nel);
  void *back = NI_read_element_fromfile(name.c_str());
  EXPECT_NE(back, nullptr);
  // The reader returns an untyped pointer, so the kind of object is checked before it is cast.
  EXPECT_EQ(NI_element_type(back), NI_ELEMENT_TYPE);
  return static_cast<NI_element *>(back);
}

// Copies one column of an element. The cast is unchecked, so T must agree with the type the column
// was stored with.
template <typename T>
std::vector<T> column(const NI_element *nel, int c) {
  const T *v = static_cast<const T *>(nel->vec[c]);
  return std::vector<T>(v, v + nel->vec_len);
}

// Picks component c out of an interleaved array. With dim 3 and c 1 it reads indices 1, 4, 7 and
// 10, which for the tetrahedron's nodes gives 0.25, 0, 2.5 and 1.
template <typename T>
std::vector<T> strided(const T *a, int n, int dim, int c) {
  std::vector<T> v;
  for (int i = 0; i < n; ++i) v.push_back(a[i * dim + c]);
  return v;
}

// A missing attribute becomes "(none)", because a string cannot be built from null. Tests also use
// that text to assert that an attribute is absent.
std::string attr(const NI_element *nel, const char *name) {
  const char *v = NI_get_attribute(nel, name);
  return v ? v : "(none)";
}

}  // namespace

TEST(SurfaceLinkElements, GeometryRoundTripKeepsNodesTrianglesAndNormals) {
  ornu_test::TempDir tmp;
  PLIV_SurfaceObject *SO = tetrahedron();
  ASSERT_NE(SO, nullptr);
  // The normals are compared further down and the identifier is copied into the second surface, so
  // the test stops here if either is missing.
  ASSERT_NE(SO->NodeNormList, nullptr);
  ASSERT_NE(SO->idcode_str, nullptr);
  const int N = SO->N_Node, T = SO->N_FaceSet;

  NI_element *nodes = through_file(tmp, PLIV_NodeXYZ2NodeXYZ_nel(SO, SO->NodeList, 0, PLIV_NEW_NODE_XYZ));
  NI_element *tris = through_file(tmp, PLIV_Mesh_IJK2Mesh_IJK_nel(SO, SO->FaceSetList, 0, PLIV_MESH_IJK));
  NI_element *norms = through_file(tmp, PLIV_makeNI_SurfINORM(SO));
  NI_element *ixyz = through_file(tmp, PLIV_makeNI_SurfIXYZ(SO));
  NI_element *ijk = through_file(tmp, PLIV_makeNI_SurfIJK(SO));
  ASSERT_TRUE(nodes && tris && norms && ixyz && ijk);

  // Geometry elements read into a new surface of the same identity.
  PLIV_SurfaceObject *S2 = PLIV_Alloc_SurfObject_Struct(1);
  S2->idcode_str = strdup(SO->idcode_str);
  ASSERT_TRUE(PLIV_NodeXYZ_nel2NodeXYZ(S2, nodes));
  ASSERT_TRUE(PLIV_Mesh_IJK_nel2Mesh_IJK(S2, tris));
  ASSERT_EQ(S2->N_Node, N);
  ASSERT_EQ(S2->N_FaceSet, T);
  // Equality is exact: the elements were written in binary mode, which keeps the bits of each
  // float.
  EXPECT_EQ(std::vector<float>(S2->NodeList, S2->NodeList + 3 * N),
            std::vector<float>(SO->NodeList, SO->NodeList + 3 * N));
  EXPECT_EQ(std::vector<int>(S2->FaceSetList, S2->FaceSetList + 3 * T),
            std::vector<int>(SO->FaceSetList, SO->FaceSetList + 3 * T));
  EXPECT_EQ(attr(nodes, "domain_parent_idcode"), SO->idcode_str);

  // Normals: three float columns, one row per node.
  ASSERT_EQ(norms->vec_num, 3);
  ASSERT_EQ(norms->vec_len, N);
  // The element stores a column per component while the surface stores the components of a node
  // side by side, so the surface's list is unpicked before comparing.
  for (int c = 0; c < 3; ++c)
    EXPECT_EQ(column<float>(norms, c), strided(SO->NodeNormList, N, SO->NodeDim, c)) << "normal component " << c;
  EXPECT_EQ(attr(norms, "surface_idcode"), SO->idcode_str);
  EXPECT_EQ(attr(norms, "surface_label"), "tet");

  // The volume viewer's node table, moved by an offset; its triangle table.
  ASSERT_EQ(ixyz->vec_num, 4);
  // Column 0 holds the node index, which moves the coordinates to columns 1 to 3.
  EXPECT_EQ(column<int>(ixyz, 0), (std::vector<int>{0, 1, 2, 3}));
  const float off[3] = {1, 0, -2};
  // The offset is added in place. Node 0 goes from (0.5, 0.25, -1) to (1.5, 0.25, -3), and the
  // index column takes no part.
  ASSERT_TRUE(PLIV_offset_NI_SurfIXYZ(ixyz, off));
  for (int c = 0; c < 3; ++c) {
    std::vector<float> want = strided(SO->NodeList, N, 3, c);
    for (float &w : want) w += off[c];
    EXPECT_EQ(column<float>(ixyz, c + 1), want);
  }
  EXPECT_FALSE(PLIV_offset_NI_SurfIXYZ(norms, off));  // three columns: not that layout
  // The refused call must also leave the element as it was.
  EXPECT_EQ(column<float>(norms, 0), strided(SO->NodeNormList, N, SO->NodeDim, 0));
  // A missing volume identifier means the attribute is left out, while a missing spec file name is
  // written as "Unknown".
  EXPECT_EQ(attr(ixyz, "volume_idcode"), "(none)");
  EXPECT_EQ(attr(ixyz, "surface_specfile_name"), "Unknown");
  ASSERT_EQ(ijk->vec_num, 3);
  ASSERT_EQ(ijk->vec_len, T);
  for (int c = 0; c < 3; ++c) EXPECT_EQ(column<int>(ijk, c), strided(SO->FaceSetList, T, 3, c));

  // All five came back from through_file, so the test owns them.
  for (NI_element *e : {nodes, tris, norms, ixyz, ijk}) NI_free_element(e);
  PLIV_Free_Surface_Object(S2);
  PLIV_Free_Surface_Object(SO);
}

TEST(SurfaceLinkElements, VolumeViewerMakersRefuseIncompleteSurfaces) {
  PLIV_SurfaceObject *SO = PLIV_Alloc_SurfObject_Struct(1);
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_makeNI_SurfIXYZ(nullptr), nullptr);
  EXPECT_EQ(PLIV_makeNI_SurfIXYZ(SO), nullptr);
  EXPECT_EQ(PLIV_makeNI_SurfIJK(SO), nullptr);
  // One node is claimed so that the surface no longer counts as empty and the maker gets as far as
  // the missing normals.
  SO->N_Node = 1;
  SO->NodeDim = 3;
  EXPECT_EQ(PLIV_makeNI_SurfINORM(SO), nullptr);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Error PLIV_makeNI_SurfIXYZ: Null SO."), std::string::npos);
  EXPECT_NE(err.find("Error PLIV_makeNI_SurfIXYZ: No nodes in SO."), std::string::npos);
  EXPECT_NE(err.find("Error PLIV_makeNI_SurfIJK: No FaceSets in SO."), std::string::npos);
  EXPECT_NE(err.find("Error PLIV_makeNI_SurfINORM: No normals in SO."), std::string::npos);
  // The count is set back before the release because no node data was ever attached to this
  // surface.
  SO->N_Node = 0;
  PLIV_Free_Surface_Object(SO);
  float off[3] = {0, 0, 0};
  EXPECT_FALSE(PLIV_offset_NI_SurfIXYZ(nullptr, off));
}

namespace {

// The bytes PLIV_Huemark gives for V on byr64 over [lo, hi].
std::vector<unsigned char> expected_colours(std::vector<float> V, float lo, float hi) {
  const int n = static_cast<int>(V.size());
  PLIV_HUEMARK_OPT *opt = PLIV_HuemarkOptInit();
  // Clipping and zero masking are off, so a value of 0, as in the first case, is coloured like the
  // rest. A brightness factor of 1 leaves the map's colours unscaled.
  opt->ApplyClip = false;
  opt->MaskZero = false;
  opt->BrightFact = 1.0f;
  PLIV_COLOR_SCALED_VECT *SV = PLIV_Create_ColorScaledVect(n, 0);
  EXPECT_TRUE(PLIV_Huemark(V.data(), n, lo, hi, PLIV_FindNamedColMap("byr64"), opt, SV));
  std::vector<unsigned char> rgb;
  // The conversion cuts off the fraction and does not round: 0.5 becomes 127.5 and then 127. The
  // bytes are compared exactly, so the element has to be made the same way.
  for (int i = 0; i < 3 * n; ++i) rgb.push_back(static_cast<unsigned char>(SV->cV[i] * 255.0f));
  PLIV_Free_ColorScaledVect(SV);
  PLIV_FreeHuemarkOpt(opt);
  return rgb;
}

// Puts columns 1 to 3 side by side per node, the layout expected_colours returns. The node index
// in column 0 and the fourth colour byte in column 4 are left out.
std::vector<unsigned char> element_colours(const NI_element *nel) {
  std::vector<unsigned char> rgb;
  for (int i = 0; i < nel->vec_len; ++i)
    for (int c = 1; c <= 3; ++c) rgb.push_back(static_cast<const unsigned char *>(nel->vec[c])[i]);
  return rgb;
}

}  // namespace

TEST(SurfaceLinkElements, NodeColoursShareTheFirstCallsRange) {
  // The grid has 8 nodes, and every value list below holds 8 values to match.
  grid_test::Grid g(4, 2);
  ASSERT_NE(g.SO, nullptr);
  struct Case {
    std::vector<float> v;
    float lo, hi;
  };
  // Values on both sides of zero give a range symmetric about zero, using the larger magnitude: -2
  // to 5 becomes -5 to 5. Values of one sign use their own minimum and maximum, such as 1 to 5 or
  // -3 to -1.
  const Case cases[] = {{{-2, -1, 0, 1, 2, 3, 4, 5}, -5, 5},
                        {{1, 2, 3, 4, 5, 1.5f, 2.5f, 3.5f}, 1, 5},
                        {{-3, -2, -1, -1.5f, -2.5f, -3, -1, -2}, -3, -1}};
  for (const Case &c : cases) {
    // All three cases use the same name. PLIV_IRGBA_LAST ends the colouring with this call, so the
    // next case gets a range of its own.
    NI_element *nel = PLIV_NodeVal2irgba_nel(g.SO, c.v.data(), "case", PLIV_IRGBA_LAST);
    ASSERT_NE(nel, nullptr);
    EXPECT_EQ(element_colours(nel), expected_colours(c.v, c.lo, c.hi)) << "range " << c.lo << " " << c.hi;
    NI_free_element(nel);
  }

  // Layout of the element.
  std::vector<float> v = cases[0].v;
  // PLIV_IRGBA_KEEP holds on to the range found here, -5 to 5, for later calls under the name
  // "run".
  NI_element *first = PLIV_NodeVal2irgba_nel(g.SO, v.data(), "run", PLIV_IRGBA_KEEP);
  ASSERT_NE(first, nullptr);
  EXPECT_STREQ(first->name, "Node_RGBAb");
  ASSERT_EQ(first->vec_num, 5);
  ASSERT_EQ(first->vec_len, 8);
  EXPECT_EQ(first->vec_type[0], NI_INT);
  for (int c = 1; c < 5; ++c) EXPECT_EQ(first->vec_type[c], NI_BYTE);
  EXPECT_EQ(column<int>(first, 0), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
  // The last column is fully opaque for every node.
  EXPECT_EQ(column<unsigned char>(first, 4), std::vector<unsigned char>(8, 255));
  EXPECT_EQ(attr(first, "surface_idcode"), g.SO->idcode_str);
  EXPECT_EQ(attr(first, "domain_parent_idcode"), g.SO->idcode_str);
  EXPECT_EQ(attr(first, "sorted_node_def"), "Yes");
  EXPECT_NE(attr(first, "self_idcode"), "(none)");

  // Later calls of the same colouring keep its range; a release starts anew.
  std::vector<float> twice = v;
  // Doubled, the values run from -4 to 10 and would give -10 to 10 by themselves. The second call
  // must still use -5 to 5, so values beyond 5 fall outside the range.
  for (float &x : twice) x *= 2;
  NI_element *second = PLIV_NodeVal2irgba_nel(g.SO, twice.data(), "run", PLIV_IRGBA_KEEP);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(element_colours(second), expected_colours(twice, -5, 5));
  // A release needs no surface, values or name. It returns null by design, as it makes no element.
  EXPECT_EQ(PLIV_NodeVal2irgba_nel(nullptr, nullptr, nullptr, PLIV_IRGBA_RELEASE), nullptr);
  NI_element *fresh = PLIV_NodeVal2irgba_nel(g.SO, twice.data(), "run", PLIV_IRGBA_LAST);
  ASSERT_NE(fresh, nullptr);
  // The same values under the same name now get the range -10 to 10, which shows that the release
  // dropped the kept one.
  EXPECT_EQ(element_colours(fresh), expected_colours(twice, -10, 10));
  for (NI_element *e : {first, second, fresh}) NI_free_element(e);

  testing::internal::CaptureStderr();
  // Surface and values are valid here, so the missing name alone causes the refusal.
  EXPECT_EQ(PLIV_NodeVal2irgba_nel(g.SO, v.data(), nullptr, PLIV_IRGBA_KEEP), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("This function requires instanceID to be non-null."),
            std::string::npos);
}
