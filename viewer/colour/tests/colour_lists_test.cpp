// Per-viewer colour lists: adding, sharing volumes across viewers, making
// the grey vector on first use, removing and the remix flags.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "surface/objects/surface_object.h"
#include "viewer/viewer.h"

namespace {

// A volume stand-in: the shared head and its voxel count.
struct FakeVolume {
  // The first three members must stay in the order of PLIV_DO_Header, because the object is handed
  // over as a void pointer and recognised by its head.
  int do_type;
  char *idcode_str;
  char *Label;
  int N_vox;
};

// Scene installs this for VO_type, so a volume's colour list is sized from N_vox. The id is lent:
// it points at the string the volume holds, which Scene frees.
bool volume_params(const void *ado, int *N, const char **id) {
  const auto *v = static_cast<const FakeVolume *>(ado);
  *N = v->N_vox;
  *id = v->idcode_str;
  return true;
}

// Two viewers in PLIVg_SVv over a private object vector in PLIVg_DOv.
struct Scene {
  std::vector<PLIV_SurfaceObject *> surfaces;
  std::vector<FakeVolume> volumes;
  std::vector<PLIV_DO> dov;
  PLIV_DO *saved_dov = PLIVg_DOv;
  int saved_n = PLIVg_N_DOv;
  PLIV_ColorListParamsSourcesScope sources;
  Scene() {
    testing::internal::CaptureStderr();
    PLIVg_SVv = PLIV_Alloc_SurfaceViewer_Struct(2);
    testing::internal::GetCapturedStderr();
    PLIVg_N_SVv = 2;
    // dov keeps pointers to the elements of volumes, so that vector must not reallocate: a ninth
    // volume in one scene would leave the earlier entries dangling.
    volumes.reserve(8);
    dov.reserve(1100);
    sources.set(&PLIV_ColorListParamsSources::by_kind, VO_type, volume_params);
  }
  ~Scene() {
    // The viewers go while the objects their lists were made for still exist. The saved object
    // vector is put back because dov ends with the scene.
    PLIV_Free_SurfaceViewer_Struct_Vect(PLIVg_SVv, PLIVg_N_SVv);
    PLIVg_SVv = nullptr;
    PLIVg_N_SVv = 0;
    for (auto *SO : surfaces) PLIV_Free_Surface_Object(SO);
    for (auto &v : volumes) std::free(v.idcode_str);
    PLIVg_DOv = saved_dov;
    PLIVg_N_DOv = saved_n;
  }
  // Has to follow each addition to dov: the count changes, and growth beyond the reserve would
  // move the storage PLIVg_DOv points at.
  void publish() {
    PLIVg_DOv = dov.data();
    PLIVg_N_DOv = static_cast<int>(dov.size());
  }
  PLIV_SurfaceObject *surface(const char *id, int nodes) {
    PLIV_SurfaceObject *SO = PLIV_Alloc_SurfObject_Struct(1);
    SO->idcode_str = strdup(id);
    SO->N_Node = nodes;
    surfaces.push_back(SO);
    dov.push_back({SO, SO_type, PLIV_LOCAL});
    publish();
    return SO;
  }
  FakeVolume *volume(const char *id, int voxels) {
    volumes.push_back({VO_type, strdup(id), nullptr, voxels});
    dov.push_back({&volumes.back(), VO_type, PLIV_LOCAL});
    publish();
    return &volumes.back();
  }
  PLIV_SurfaceViewer &sv(int i) { return PLIVg_SVv[i]; }
};

// Runs f and returns what it wrote to stderr. Captures cannot be nested in googletest, so f must
// not capture stderr itself, nor build a Scene, whose constructor does.
std::string quietly(const std::function<void()> &f) {
  testing::internal::CaptureStderr();
  f();
  return testing::internal::GetCapturedStderr();
}

// Adding a surface twice is refused, while adding a volume twice succeeds without a second record.
// A volume's record is also one and the same in both viewers.
TEST(ColourLists, SurfacesOnceVolumesSharedAcrossViewers) {
  Scene s;
  PLIV_SurfaceObject *SO = s.surface("surfA", 5);
  ASSERT_TRUE(PLIV_FillColorList(&s.sv(0), SO));
  EXPECT_EQ(s.sv(0).N_ColList, 1);
  // Starts as true so that the expected false can only come from the call.
  bool again = true;
  const std::string err = quietly([&] { again = PLIV_FillColorList(&s.sv(0), SO); });
  EXPECT_FALSE(again);
  EXPECT_NE(err.find("idcode is already in sv->ColList"), std::string::npos) << err;
  EXPECT_EQ(s.sv(0).N_ColList, 1);

  FakeVolume *vo = s.volume("volA", 3);
  ASSERT_TRUE(PLIV_FillColorList(&s.sv(0), vo));
  ASSERT_TRUE(PLIV_FillColorList(&s.sv(0), vo));  // a volume again: kept as it is
  EXPECT_EQ(s.sv(0).N_ColList, 2);
  ASSERT_TRUE(PLIV_FillColorList(&s.sv(1), vo));
  PLIV_ColorListStruct *shared = s.sv(1).ColList[0];
  EXPECT_EQ(shared, s.sv(0).ColList[1]);
  // N_links counts the holders beyond the first: two viewers hold the record, so it is 1.
  EXPECT_EQ(shared->N_links, 1);
  // Emptying viewer 1 only drops its link; the record itself lives on in viewer 0, as the last
  // check on its id shows.
  ASSERT_TRUE(PLIV_EmptyColorList(&s.sv(1), "volA"));
  EXPECT_EQ(shared->N_links, 0);
  EXPECT_EQ(s.sv(1).N_ColList, 0);
  EXPECT_STREQ(s.sv(0).ColList[1]->idcode_str, "volA");

  // a kind nobody can count the points of
  PLIV_DO_Header nido = {NIDO_type, nullptr, nullptr};
  const std::string err2 = quietly([&] { EXPECT_FALSE(PLIV_FillColorList(&s.sv(0), &nido)); });
  EXPECT_NE(err2.find("Not ready for type"), std::string::npos) << err2;
  EXPECT_FALSE(PLIV_FillColorList(nullptr, SO));
}

TEST(ColourLists, VectorMadeGreyOnFirstUseAndCheckedAgainstTheObject) {
  Scene s;
  PLIV_SurfaceObject *SO = s.surface("surfA", 4);
  ASSERT_EQ(s.sv(0).Open, 0);
  ASSERT_TRUE(PLIV_FillColorList(&s.sv(0), SO));
  PLIV_ColorListStruct *cl = s.sv(0).ColList[0];
  EXPECT_EQ(cl->glar_ColorList_private, nullptr);  // closed viewer: not yet
  // Four floats for each of the 4 nodes; the size is known before the vector exists.
  EXPECT_EQ(cl->N_glar_floats, 16);
  float *c = PLIV_GetColorList(&s.sv(0), "surfA");
  ASSERT_NE(c, nullptr);
  for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(c[i], i % 4 == 3 ? 1.0f : 0.3f);
  // The grey is only a start, so making the vector flags the list for mixing and raises RemixID.
  // The second request below must do neither.
  EXPECT_EQ(cl->Remix, 1);
  EXPECT_EQ(cl->RemixID, 1);
  EXPECT_EQ(PLIV_GetColorList(&s.sv(0), "surfA"), c);  // made once
  EXPECT_EQ(cl->RemixID, 1);

  // an open viewer makes it at once; a point count that changed since is refused
  s.sv(1).Open = 1;
  PLIV_SurfaceObject *SO2 = s.surface("surfB", 2);
  ASSERT_TRUE(PLIV_FillColorList(&s.sv(1), SO2));
  EXPECT_NE(s.sv(1).ColList[0]->glar_ColorList_private, nullptr);
  ASSERT_TRUE(PLIV_FillColorList(&s.sv(0), SO2));
  // The record was sized at 2 · 4 = 8 floats when it was added; 3 nodes would need 12, so the
  // request yields null instead of a vector that is too short.
  SO2->N_Node = 3;
  const std::string err = quietly([&] { EXPECT_EQ(PLIV_GetColorList(&s.sv(0), "surfB"), nullptr); });
  EXPECT_NE(err.find("This should not happen: 3 clashes with 8"), std::string::npos) << err;
  const std::string err2 = quietly([&] { EXPECT_EQ(PLIV_GetColorListStruct(&s.sv(0), "nobody"), nullptr); });
  EXPECT_NE(err2.find("DO_idstr nobody was not found."), std::string::npos) << err2;
}

// Removal fills the gap with the last record: taking a out of a, b, c leaves c, b and a null in
// the third slot. An index into ColList therefore does not survive a removal.
TEST(ColourLists, RemovingMovesTheLastRecordAndEmptyingClearsAll) {
  Scene s;
  const char *ids[] = {"a", "b", "c"};
  for (const char *id : ids) ASSERT_TRUE(PLIV_FillColorList(&s.sv(0), s.surface(id, 1)));
  ASSERT_TRUE(PLIV_EmptyColorList(&s.sv(0), "a"));
  EXPECT_EQ(s.sv(0).N_ColList, 2);
  EXPECT_STREQ(s.sv(0).ColList[0]->idcode_str, "c");
  EXPECT_STREQ(s.sv(0).ColList[1]->idcode_str, "b");
  EXPECT_EQ(s.sv(0).ColList[2], nullptr);
  const std::string err = quietly([&] { EXPECT_FALSE(PLIV_EmptyColorList(&s.sv(0), "a")); });
  EXPECT_NE(err.find("item a ("), std::string::npos) << err;
  EXPECT_NE(err.find("Whence the unfound"), std::string::npos) << err;

  EXPECT_TRUE(PLIV_SetAllRemixFlag(PLIVg_SVv, 2));
  EXPECT_EQ(s.sv(0).ColList[0]->Remix, 1);
  quietly([&] { EXPECT_FALSE(PLIV_SetAllRemixFlag(nullptr, 2)); });

  // A null id stands for the whole list, and the slots must be nulled as well as the count reset.
  ASSERT_TRUE(PLIV_EmptyColorList(&s.sv(0), nullptr));
  EXPECT_EQ(s.sv(0).N_ColList, 0);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(s.sv(0).ColList[i], nullptr);
}

TEST(ColourLists, AThousandRecordsFitTheNextIsRefused) {
  Scene s;
  char id[32];
  // The id buffer is reused on each round, which works because surface() duplicates the string.
  for (int i = 0; i < PLIV_MAX_REGISTERED_DO; ++i) {
    std::snprintf(id, sizeof id, "s%d", i);
    ASSERT_TRUE(PLIV_FillColorList(&s.sv(0), s.surface(id, 1))) << i;
  }
  PLIV_SurfaceObject *extra = s.surface("one too many", 1);
  const std::string err = quietly([&] { EXPECT_FALSE(PLIV_FillColorList(&s.sv(0), extra)); });
  EXPECT_NE(err.find("**     Critical PLIV_FillColorList"), std::string::npos) << err;
  EXPECT_NE(err.find("sv->N_ColList >= PLIV_MAX_DISPLAYABLE_OBJECTS"), std::string::npos);
  // A refused addition must leave the count alone. The object vector did take the extra surface;
  // it is the viewer's list that is full.
  EXPECT_EQ(s.sv(0).N_ColList, PLIV_MAX_REGISTERED_DO);
}

// Registers op (entry i of the scene's vector) in viewer v with its record.
void register_in(Scene &s, int v, int i) {
  // A failed ASSERT in here returns from this helper only and the calling test goes on, so a
  // missing record would show up later as a wrong flag list.
  PLIV_SurfaceViewer &sv = s.sv(v);
  sv.RegistDO[sv.N_DO].iDO = i;
  std::snprintf(sv.RegistDO[sv.N_DO].idcode_str, PLIV_DO_REF_IDCODE_LENGTH, "%s", PLIV_ADO_idcode(PLIVg_DOv[i].OP));
  ++sv.N_DO;
  ASSERT_TRUE(PLIV_FillColorList(&sv, PLIVg_DOv[i].OP));
}

// The flags come in ColList order; in the test below that is the order of registration: A, B, C,
// V, W.
std::vector<int> remix_flags(Scene &s, int v) {
  std::vector<int> f;
  for (int i = 0; i < s.sv(v).N_ColList; ++i) f.push_back(s.sv(v).ColList[i]->Remix);
  return f;
}

// Called before each remix call so that a 1 seen afterwards was set by that call.
void clear_flags(Scene &s) {
  for (int v = 0; v < 2; ++v)
    for (int i = 0; i < s.sv(v).N_ColList; ++i) s.sv(v).ColList[i]->Remix = 0;
}

TEST(ColourLists, RemixFlagsReachRelatedObjectsOnly) {
  Scene s;
  PLIV_SurfaceObject *A = s.surface("A", 4), *B = s.surface("B", 5), *C = s.surface("C", 6);
  A->LocalDomainParentID = strdup("A");
  B->LocalDomainParentID = strdup("A");  // A's child
  C->LocalDomainParentID = strdup("C");
  // All three are on the same side, so it is the domain parent alone that keeps C apart from A and
  // B.
  for (PLIV_SurfaceObject *SO : {A, B, C}) SO->Side = PLIV_LEFT;
  s.volume("V", 8);
  s.volume("W", 8);
  for (int v = 0; v < 2; ++v)
    for (int i = 0; i < 5; ++i) register_in(s, v, i);

  clear_flags(s);
  // Surfaces have a record of their own in each viewer, so flagging through viewer 1 leaves viewer
  // 0 clear. B also reaches its parent A.
  ASSERT_TRUE(PLIV_SetLocalRemixFlag("B", &s.sv(1)));
  EXPECT_EQ(remix_flags(s, 0), (std::vector<int>{0, 0, 0, 0, 0}));
  EXPECT_EQ(remix_flags(s, 1), (std::vector<int>{1, 1, 0, 0, 0}));

  clear_flags(s);
  ASSERT_TRUE(PLIV_SetRemixFlag("A", PLIVg_SVv, 2));
  for (int v = 0; v < 2; ++v) EXPECT_EQ(remix_flags(s, v), (std::vector<int>{1, 1, 0, 0, 0}));
  clear_flags(s);
  ASSERT_TRUE(PLIV_SetRemixFlag("V", PLIVg_SVv, 2));  // a volume: only itself here
  for (int v = 0; v < 2; ++v) EXPECT_EQ(remix_flags(s, v), (std::vector<int>{0, 0, 0, 1, 0}));
  // With a count of zero there is nothing to flag, which is a success.
  EXPECT_TRUE(PLIV_SetRemixFlag("A", PLIVg_SVv, 0));

  // failures: unknown code, null arguments, a kind with no rule, a related
  // object without record (the earlier flags stay)
  std::string err = quietly([&] {
    EXPECT_FALSE(PLIV_SetRemixFlag("nope", PLIVg_SVv, 2));
    EXPECT_FALSE(PLIV_SetLocalRemixFlag("nope", &s.sv(0)));
    EXPECT_FALSE(PLIV_SetRemixFlag(nullptr, PLIVg_SVv, 2));
    EXPECT_FALSE(PLIV_SetLocalRemixFlag("A", nullptr));
    // The local form has no rule for volumes, although PLIV_SetRemixFlag accepted V above.
    EXPECT_FALSE(PLIV_SetLocalRemixFlag("V", &s.sv(0)));
  });
  for (const char *m : {"Bad id nope", "NULL SVv or DO_idcode_str. BAD", "NULL sv or DO_idcode_str. BAD",
                        "Type 15 is not welcome here"})
    EXPECT_NE(err.find(m), std::string::npos) << m;
  clear_flags(s);
  // A keeps its record and B, still related to it, loses its own. The walk flags A first and then
  // stops at B, so A's flag remains set after the failure.
  ASSERT_TRUE(PLIV_EmptyColorList(&s.sv(0), "B"));
  err = quietly([&] { EXPECT_FALSE(PLIV_SetLocalRemixFlag("A", &s.sv(0))); });
  EXPECT_NE(err.find("Failed to find surface in ColList structs. BAD."), std::string::npos);
  EXPECT_EQ(remix_flags(s, 0)[0], 1);
}

}  // namespace
