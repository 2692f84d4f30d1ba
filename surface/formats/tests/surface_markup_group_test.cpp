// The surface as a "SurfaceObject" markup group: attribute order and
// element links of the limited and full forms, a write-read round trip
// (also through markup text), and groups a reader must refuse.
#include "surface/formats/surface_markup_group.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "markup/ni_element.h"
#include "markup/ni_read.h"
#include "markup/ni_write.h"
#include "surface/formats/surface_geometry_elements.h"
#include "surface/objects/surface_file_codes.h"
#include "surface/objects/surface_object.h"
#include "surface/objects/volume_parent.h"
#include "surface/tests/message_log_capture.h"

namespace {

// Builds a unit of four nodes and two triangles sharing the edge 0-2. The coordinates are exact in
// binary, so they can be compared for equality even after passing through text. Arrays and strings
// come from malloc and strdup because the surface's own free routine releases them. Without an id
// the idcode stays null, which the tests use to see what happens when no element code can be
// derived.
PLIV_SurfaceObject *square(bool with_id) {
  PLIV_SurfaceObject *SO = PLIV_Alloc_SurfObject_Struct(1);
  SO->NodeDim = SO->FaceSetDim = 3;
  SO->N_Node = 4;
  SO->N_FaceSet = 2;
  const float xyz[12] = {0.5f, 0, 0, 1, 0.25f, 0, 1, 1, -2, 0, 1, 3};
  const int tri[6] = {0, 1, 2, 0, 2, 3};
  SO->NodeList = static_cast<float *>(std::malloc(sizeof xyz));
  SO->FaceSetList = static_cast<int *>(std::malloc(sizeof tri));
  std::memcpy(SO->NodeList, xyz, sizeof xyz);
  std::memcpy(SO->FaceSetList, tri, sizeof tri);
  if (with_id) SO->idcode_str = strdup("XYZ_surface_code");
  SO->Label = strdup("sq");
  SO->State = strdup("pial");
  SO->Side = PLIV_LEFT;
  SO->AnatCorrect = 1;
  SO->FileType = PLIV_SUREFIT;
  SO->normdir = -1;
  return SO;
}

// Collects names in stored order, so that comparing vectors checks the order of the attributes as
// well as their presence.
std::vector<std::string> attribute_names(const NI_group *ngr) {
  std::vector<std::string> v;
  for (int i = 0; i < ngr->attr_num; ++i) v.push_back(ngr->attr_name[i]);
  return v;
}

// Does the same for the group's elements; their position matters because the tests reach them by
// index, nodes at part[0] and triangles at part[1].
std::vector<std::string> part_names(const NI_group *ngr) {
  std::vector<std::string> v;
  for (int i = 0; i < ngr->part_num; ++i) v.push_back(NI_element_name(ngr->part[i]));
  return v;
}

// The 17 attributes that open the limited form, in the order they are written. That form adds two
// element links, making 19, while the full form has 26 in all.
const std::vector<std::string> kHeader = {"Object_Type",
                                          "self_idcode",
                                          "Object_Label",
                                          "domain_parent_idcode",
                                          "Grand_domain_parent_idcode",
                                          "Subject_ID",
                                          "Subject_Label",
                                          "Instance_ID",
                                          "Instance_Label",
                                          "do_type",
                                          "Side",
                                          "Layer_Name",
                                          "Anatomically_Correct",
                                          "Embedding_Dimension",
                                          "Surface_Creation_Software",
                                          "Surface_Creation_History",
                                          "Node_Normal_Direction"};

TEST(SurfaceMarkupGroup, LimitedFormRoundTrip) {
  PLIV_SurfaceObject *SO = square(true);
  SO->VolPar = PLIV_Alloc_VolPar();
  SO->VolPar->nx = 64;
  // The final argument 1 asks for the limited form, 0 for the full one. The words in the list
  // choose which elements are built.
  NI_group *ngr = PLIV_SO2zarlSO(SO, "NodeList, FaceSetList, VolPar", 1);
  ASSERT_NE(ngr, nullptr);
  EXPECT_TRUE(PLIV_iszarlSO(ngr));
  std::vector<std::string> want = kHeader;
  want.push_back("Mesh_Element_ID");
  want.push_back("NodeList_Element_ID");
  EXPECT_EQ(attribute_names(ngr), want);
  EXPECT_EQ(part_names(ngr), (std::vector<std::string>{"NewNode_XYZ", "NewMesh_IJK", "SurfaceVolumeParent"}));
  EXPECT_STREQ(NI_get_attribute(ngr, "Side"), "left");
  EXPECT_STREQ(NI_get_attribute(ngr, "Surface_Creation_Software"), "SureFit");
  // A value the surface does not have is written as "~", so the attribute is present even when
  // there is nothing to say.
  EXPECT_STREQ(NI_get_attribute(ngr, "Grand_domain_parent_idcode"), "~");
  // Element codes are derived, stored in the surface, and link the elements.
  ASSERT_NE(SO->nodelist_idcode_str, nullptr);
  // Writing changes the surface it is given: the element codes are stored in it, and the group
  // must carry the same ones.
  EXPECT_STREQ(NI_get_attribute(ngr, "NodeList_Element_ID"), SO->nodelist_idcode_str);
  EXPECT_STREQ(NI_get_attribute(ngr->part[0], "self_idcode"), SO->nodelist_idcode_str);
  EXPECT_STREQ(NI_get_attribute(ngr->part[1], "self_idcode"), SO->facesetlist_idcode_str);
  for (int i = 0; i < 3; ++i) EXPECT_STREQ(NI_get_attribute(ngr->part[i], "domain_parent_idcode"), "XYZ_surface_code");
  // A second write of the same surface must give the same mesh code, or links held by an earlier
  // reader would no longer match.
  NI_group *again = PLIV_SO2zarlSO(SO, "NodeList, FaceSetList", 1);
  EXPECT_STREQ(NI_get_attribute(again, "Mesh_Element_ID"), NI_get_attribute(ngr, "Mesh_Element_ID"));
  NI_free_element(again);

  // The first pass reads the group directly and the second reads a copy sent through text. Both
  // need ngr, so it is freed after the loop, and just the copy, held in arrived, is released
  // within a pass.
  for (bool via_text : {false, true}) {
    SCOPED_TRACE(via_text ? "through markup text" : "in memory");
    NI_group *in = ngr;
    void *arrived = nullptr;
    if (via_text) {
      char *text = NI_write_element_tostring(ngr);
      ASSERT_NE(text, nullptr);
      arrived = NI_read_element_fromstring(text);
      std::free(text);
      ASSERT_EQ(NI_element_type(arrived), NI_GROUP_TYPE);
      in = static_cast<NI_group *>(arrived);
    }
    PLIV_SurfaceObject *B = PLIV_zarlSO2SO(in);
    ASSERT_NE(B, nullptr);
    ASSERT_EQ(B->N_Node, 4);
    ASSERT_EQ(B->N_FaceSet, 2);
    for (int i = 0; i < 12; ++i) EXPECT_EQ(B->NodeList[i], SO->NodeList[i]) << i;
    for (int i = 0; i < 6; ++i) EXPECT_EQ(B->FaceSetList[i], SO->FaceSetList[i]) << i;
    EXPECT_STREQ(B->idcode_str, SO->idcode_str);
    EXPECT_STREQ(B->Label, "sq");
    EXPECT_STREQ(B->State, "pial");
    EXPECT_EQ(B->Side, PLIV_LEFT);
    EXPECT_EQ(B->AnatCorrect, 1);
    EXPECT_EQ(B->FileType, PLIV_SUREFIT);
    EXPECT_EQ(B->normdir, -1);
    EXPECT_EQ(B->do_type, SO->do_type);
    ASSERT_NE(B->VolPar, nullptr);
    EXPECT_EQ(B->VolPar->nx, 64);
    // The attribute list checked above lacks this name, so its "~" was put there by the reader:
    // reading alters the group it is handed. The second pass therefore writes out a group that
    // already has such additions.
    EXPECT_STREQ(NI_get_attribute(in, "PLIV_Node_First_Neighb_Element_ID"), "~");
    PLIV_Free_Surface_Object(B);
    if (arrived) NI_free_element(arrived);
  }
  NI_free_element(ngr);
  PLIV_Free_Surface_Object(SO);
}

// The volume parent's number attributes are read as number lists: the
// grid sizes and orientation codes through single precision, truncated
// toward zero; a list short of three numbers leaves its fields alone.
TEST(SurfaceMarkupGroup, VolumeParentNumbersFromTheirTexts) {
  // The surface has no idcode and the element names no parent, and the numbers must still be
  // accepted.
  PLIV_SurfaceObject *SO = square(false);
  NI_element *nel = NI_new_data_element("SurfaceVolumeParent", 0);
  NI_set_attribute(nel, "nxyz", "64.9 32 -3.7");
  // Brackets and commas are passed over as separators, so this gives the same kind of list as
  // plain spaces.
  NI_set_attribute(nel, "xyzorient", "[1, 2, 4]");
  NI_set_attribute(nel, "dxyz", "0.5 0.5");
  NI_set_attribute(nel, "xyzorg", " -80.25 100.5 3e1");
  // Two numbers are given on purpose: unlike dxyz, a short CENTER_OLD is kept and its third value
  // becomes 0.
  NI_set_attribute(nel, "CENTER_OLD", " 1.5 2.5");
  // Twelve numbers form three rows of four, each ending in its shift, so index 3 holds 10 and
  // index 11 holds 30.125.
  NI_set_attribute(nel, "MATVEC", " 1 0 0 10 0 1 0 20 0 0 1 30.125");
  ASSERT_TRUE(PLIV_VolPar_nel2SOVolPar(SO, nel));
  const PLIV_VolPar *VP = SO->VolPar;
  ASSERT_NE(VP, nullptr);
  EXPECT_EQ(std::vector<int>({VP->nx, VP->ny, VP->nz}), (std::vector<int>{64, 32, -3}));
  EXPECT_EQ(std::vector<int>({VP->xxorient, VP->yyorient, VP->zzorient}), (std::vector<int>{1, 2, 4}));
  // A newly allocated record supplies the default to compare with, so the test does not depend on
  // what that default is.
  PLIV_VolPar *fresh = PLIV_Alloc_VolPar();
  EXPECT_EQ(VP->dx, fresh->dx);  // two numbers: left alone
  EXPECT_FLOAT_EQ(VP->xorg, -80.25f);
  EXPECT_FLOAT_EQ(VP->zorg, 30.0f);
  ASSERT_NE(VP->CENTER_OLD, nullptr);
  EXPECT_EQ(std::vector<double>(VP->CENTER_OLD, VP->CENTER_OLD + 3), (std::vector<double>{1.5, 2.5, 0}));
  ASSERT_NE(VP->MATVEC, nullptr);
  EXPECT_EQ(VP->MATVEC[3], 10.0);
  EXPECT_EQ(VP->MATVEC[11], 30.125);
  PLIV_Free_VolPar(fresh);
  NI_free_element(nel);
  PLIV_Free_Surface_Object(SO);
}

// A null option list names every option word: the three that are not
// built each log their warning.
TEST(SurfaceMarkupGroup, NullOptionListNamesEveryWord) {
  PLIV_SurfaceObject *SO = square(true);
  // The capture must exist before the write, since the warnings are counted from the log and not
  // from stderr.
  LoggedMessages logged;
  testing::internal::CaptureStderr();
  NI_group *ngr = PLIV_SO2zarlSO(SO, nullptr, 0);
  testing::internal::GetCapturedStderr();
  ASSERT_NE(ngr, nullptr);
  int warned = 0;
  // Each comparison adds 0 or 1, so other logged messages do not disturb the count.
  for (const std::string &t : logged.texts()) warned += t == "Option not implemented yet.";
  EXPECT_EQ(warned, 3);
  NI_free_element(ngr);
  PLIV_Free_Surface_Object(SO);
}

TEST(SurfaceMarkupGroup, FullFormAndRefusedGroups) {
  // Full form, empty list: all 26 attributes, no element; reading balks.
  PLIV_SurfaceObject *SO = square(false);
  // An empty list is not the same as a null one: it asks for no element at all. With no idcode
  // either, the object and mesh codes are both "~", and the reader refuses a group that has no
  // geometry.
  NI_group *ngr = PLIV_SO2zarlSO(SO, "", 0);
  ASSERT_NE(ngr, nullptr);
  EXPECT_EQ(ngr->attr_num, 26);
  EXPECT_EQ(ngr->part_num, 0);
  EXPECT_STREQ(NI_get_attribute(ngr, "self_idcode"), "~");
  EXPECT_STREQ(NI_get_attribute(ngr, "Mesh_Element_ID"), "~");
  EXPECT_EQ(SO->facesetlist_idcode_str, nullptr);  // nothing to derive it from
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_zarlSO2SO(ngr), nullptr);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Balking"), std::string::npos) << err;
  NI_free_element(ngr);
  PLIV_Free_Surface_Object(SO);

  // Four nodes per face set: "~" type, and the group is not read back.
  SO = square(true);
  // The writer does not fail on this dimension; it marks the type "~" and still returns a group.
  // The refusal comes at reading, so a caller cannot take a non-null group as proof that it can be
  // read back.
  SO->FaceSetDim = 4;
  testing::internal::CaptureStderr();
  ngr = PLIV_SO2zarlSO(SO, "NodeList", 0);
  ASSERT_NE(ngr, nullptr);
  EXPECT_STREQ(NI_get_attribute(ngr, "Object_Type"), "~");
  EXPECT_EQ(PLIV_zarlSO2SO(ngr), nullptr);
  err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Missing Object Type."), std::string::npos) << err;
  NI_free_element(ngr);
  // The cases below write this same surface again and need it to be a triangle mesh.
  SO->FaceSetDim = 3;

  // Groups from a peer that would index outside the nodes or lie about
  // their parent are refused; a differently named group is still read.
  const struct {
    // Each spoil function edits a good group in place. Valid node numbers are 0 to 3, so setting
    // entry 4, the second corner of the second triangle, to 4 is just one past the end, and -1 is
    // just before the start.
    const char *what;
    void (*spoil)(NI_group *);
    const char *message;  // null: read
  } cases[] = {
      {"triangle outside the nodes",
       [](NI_group *g) { static_cast<int *>(static_cast<NI_element *>(g->part[1])->vec[0])[4] = 4; }, "names node 4"},
      {"negative index", [](NI_group *g) { static_cast<int *>(static_cast<NI_element *>(g->part[1])->vec[0])[0] = -1; },
       "names node -1"},
      {"foreign parent", [](NI_group *g) { NI_set_attribute(g->part[0], "domain_parent_idcode", "other"); },
       "Failed in PLIV_NodeXYZ_nel2NodeXYZ"},
      {"rows not a multiple of 3", [](NI_group *g) { static_cast<NI_element *>(g->part[1])->vec_len = 5; },
       "not a multiple of 3"},
      {"other name", [](NI_group *g) { NI_rename_group(g, "Surface"); }, nullptr},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    // A new group for every case keeps one kind of damage from reaching the next.
    ngr = PLIV_SO2zarlSO(SO, "NodeList, FaceSetList", 1);
    ASSERT_NE(ngr, nullptr);
    c.spoil(ngr);
    testing::internal::CaptureStderr();
    PLIV_SurfaceObject *B = PLIV_zarlSO2SO(ngr);
    err = testing::internal::GetCapturedStderr();
    if (c.message) {
      EXPECT_EQ(B, nullptr);
      EXPECT_NE(err.find(c.message), std::string::npos) << err;
    } else {
      // A wrong group name is reported but does not stop the reading, so stderr text alone does
      // not mean failure.
      ASSERT_NE(B, nullptr);
      EXPECT_NE(err.find("is not (PLIV_SurfaceObject)"), std::string::npos) << err;
      EXPECT_EQ(B->N_FaceSet, 2);
    }
    PLIV_Free_Surface_Object(B);
    // The element was built with six entries and its length was lowered to 5 for the test; the
    // true length is put back before the element is released.
    if (std::string(c.what) == "rows not a multiple of 3") static_cast<NI_element *>(ngr->part[1])->vec_len = 6;
    NI_free_element(ngr);
  }
  PLIV_Free_Surface_Object(SO);
}

}  // namespace
