// The displayable-object vector: adding, replacing, removing, releasing and
// the searches by identifier code, kind, label and domain parent.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "markup/ni_element.h"
#include "surface/datasets/dataset_identity.h"
#include "surface/datasets/surface_dataset.h"
#include "surface/datasets/surface_dataset_types.h"
#include "surface/objects/drawn_rois.h"
#include "surface/objects/surface_object.h"
#include "surface/objects/volume_objects.h"
#include "viewer/common_fields_lifetime.h"
#include "viewer/objects/graph_links.h"
#include "viewer/viewer.h"

namespace {

// "<prefix><number>"
std::string tag(const char *prefix, int i) {
  // The buffer limits the text to 31 characters; a longer one would be cut, not overrun.
  char buf[32];
  std::snprintf(buf, sizeof buf, "%s%d", prefix, i);
  return buf;
}

// A record of a kind whose module is not linked here, with the shared head.
struct FakeObject {
  // The three members have to stay first and in this order, because the vector's code reads the
  // kind, the code and the label through this head without knowing the real type.
  int do_type;
  char *idcode_str;
  char *Label;
};

// Shows whether the vector released a record or kept it; SetUp sets it back to 0 for each test.
int fake_released = 0;
// Has the form of a releaser and undoes exactly what fake allocates, so tests also call it
// directly for records the vector refused.
bool release_fake(void *op) {
  auto *f = static_cast<FakeObject *>(op);
  std::free(f->idcode_str);
  std::free(f->Label);
  std::free(f);
  ++fake_released;
  return true;
}

// A null id leaves the record without an identifier code, which the refusal test needs. The texts
// are copies, so the record can outlive the strings it was made from.
FakeObject *fake(int type, const char *id, const char *label = nullptr) {
  auto *f = static_cast<FakeObject *>(std::calloc(1, sizeof(FakeObject)));
  f->do_type = type;
  f->idcode_str = id ? ::strdup(id) : nullptr;
  f->Label = label ? ::strdup(label) : nullptr;
  return f;
}

// Passing the surface's own id as parent makes it its own local domain parent; leaving it out
// gives a surface without one. The texts are duplicated because they are released together with
// the surface.
PLIV_SurfaceObject *surface(const char *id, int n_node = 10, const char *parent = nullptr, int side = PLIV_NO_SIDE,
                            const char *label = nullptr) {
  PLIV_SurfaceObject *SO = PLIV_Alloc_SurfObject_Struct(1);
  SO->idcode_str = ::strdup(id);
  SO->LocalDomainParentID = parent ? ::strdup(parent) : nullptr;
  SO->Label = label ? ::strdup(label) : nullptr;
  SO->N_Node = n_node;
  SO->Side = side;
  return SO;
}

// A fresh process vector for each test, released with its objects.
class ObjectVector : public testing::Test {
 protected:
  // The viewer's hooks go in first and the fake releasers over them. In the other order the hooks
  // would put back the real releaser for volume objects, which would then be handed a FakeObject.
  void SetUp() override {
    PLIV_viewer_install_hooks();
    for (int t : kFaked) releasers_.set(&PLIV_DO_Releasers::by_kind, t, release_fake);
    fake_released = 0;
    PLIVg_DOv = PLIV_Alloc_DisplayObject_Struct(PLIV_MAX_DISPLAYABLE_OBJECTS);
    PLIVg_N_DOv = 0;
  }
  // Releases whatever a test left in the vector. A test therefore frees only the objects that were
  // refused or that it took out without release; freeing a stored one as well would release it
  // twice.
  void TearDown() override {
    PLIV_Free_Displayable_Object_Vect(PLIVg_DOv, PLIVg_N_DOv);
    PLIVg_DOv = nullptr;
    PLIVg_N_DOv = 0;
  }
  // Surfaces and datasets are missing from this list because the tests store real ones, which need
  // their real releasers.
  static constexpr int kFaked[] = {ROIdO_type, PL_type, VO_type, TRACT_type, MASK_type, NIDO_type, SP_type};
  PLIV_DO_ReleasersScope releasers_;  // the real releasers again after each test
  // After true the vector owns the record; after false it still belongs to the caller.
  bool add(void *op, int type, int coord = PLIV_LOCAL) { return PLIV_AddDO(PLIVg_DOv, &PLIVg_N_DOv, op, type, coord); }
};

// Follows what the identifier code decides when an object is added: a new code takes a new slot, a
// known one replaces the stored record, and surfaces are the exception.
TEST_F(ObjectVector, AddReplaceAndRefusals) {
  ASSERT_TRUE(add(surface("S1"), SO_type));
  ASSERT_TRUE(add(fake(VO_type, "V1", "old volume"), VO_type));
  ASSERT_TRUE(add(fake(PL_type, "P1", "plane"), PL_type, PLIV_SCREEN));
  EXPECT_EQ(PLIVg_N_DOv, 3);
  EXPECT_EQ(PLIVg_DOv[2].CoordType, PLIV_SCREEN);

  // same code, another record: replaced in its slot, old one released
  testing::internal::CaptureStderr();
  FakeObject *nv = fake(VO_type, "V1", "new volume");
  ASSERT_TRUE(add(nv, VO_type));
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(PLIVg_N_DOv, 3);
  // The new record takes over slot 1 and the count stays 3, so indices held for the other objects
  // remain valid.
  EXPECT_EQ(PLIVg_DOv[1].OP, nv);
  EXPECT_EQ(fake_released, 1);
  EXPECT_NE(err.find("Replacing volume object, might get complicated..."), std::string::npos);
  EXPECT_NE(err.find("Object new volume existed as old volume and will be replaced."), std::string::npos);

  // the stored record itself again: kept, not released
  ASSERT_TRUE(add(nv, VO_type, PLIV_SCREEN));
  // Adding the very record that is stored must not release it, or the slot would point at freed
  // memory. Only its coordinate type is updated.
  EXPECT_EQ(fake_released, 1);
  EXPECT_EQ(PLIVg_DOv[1].CoordType, PLIV_SCREEN);

  // a surface under a stored code is refused and the stored one kept
  PLIV_SurfaceObject *dup = surface("S1");
  testing::internal::CaptureStderr();
  EXPECT_FALSE(add(dup, SO_type));
  err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Surface exists, cannot be replaced this way."), std::string::npos);
  EXPECT_NE(PLIVg_DOv[0].OP, dup);
  // The refused surface was not taken over, so it is freed here.
  PLIV_Free_Surface_Object(dup);

  // bad kinds and missing codes
  FakeObject *noid = fake(PL_type, nullptr);
  testing::internal::CaptureStderr();
  // The record nv is valid and already stored; only the kind passed with it is wrong, so these
  // refusals can come only from the kind check. Its slot has to stay untouched.
  for (int bad : {0, 30, -1}) EXPECT_FALSE(add(nv, bad));
  EXPECT_FALSE(add(noid, PL_type));
  EXPECT_FALSE(add(nullptr, PL_type));
  err = testing::internal::GetCapturedStderr();
  for (const char *msg : {"DO_type 0 not valid", "DO_type 30 not valid", "DO_type -1 not valid",
                          "Need an idcode_str for do"})
    EXPECT_NE(err.find(msg), std::string::npos) << msg;
  EXPECT_EQ(PLIVg_N_DOv, 3);
  release_fake(noid);
}

// Shows that the storage limit applies to new codes and not to replacements.
TEST_F(ObjectVector, FullVectorStillReplaces) {
  // The codes follow the slots, "P0" in slot 0 and so on, which lets the test below pick slot 500
  // by its code.
  for (int i = 0; i < PLIV_MAX_DISPLAYABLE_OBJECTS; ++i)
    ASSERT_TRUE(add(fake(PL_type, tag("P", i).c_str()), PL_type));
  FakeObject *extra = fake(PL_type, "one more");
  testing::internal::CaptureStderr();
  EXPECT_FALSE(add(extra, PL_type));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Reached limit of DOv storage"), std::string::npos);
  EXPECT_EQ(PLIVg_N_DOv, PLIV_MAX_DISPLAYABLE_OBJECTS);
  release_fake(extra);
  FakeObject *repl = fake(PL_type, "P500", "AHorseWithNoName");
  testing::internal::CaptureStderr();
  // The vector is full, yet a known code needs no new slot and is accepted. The notice about the
  // replacement is expected to be absent here.
  EXPECT_TRUE(add(repl, PL_type));
  EXPECT_EQ(testing::internal::GetCapturedStderr().find("will be replaced"), std::string::npos);
  EXPECT_EQ(PLIVg_DOv[500].OP, repl);
}

// Removal fills the gap with the last entry, so indices kept elsewhere go stale. The test keeps a
// table of registrations beside the vector and checks that the refresh puts it right by identifier
// code.
TEST_F(ObjectVector, RemoveMovesLastEntryAndRefreshesRegistrations) {
  PLIV_SurfaceObject *a = surface("A"), *b = surface("B"), *c = surface("C");
  FakeObject *pl = fake(PL_type, "PL");
  for (PLIV_SurfaceObject *s : {a, b, c}) ASSERT_TRUE(add(s, SO_type));
  ASSERT_TRUE(add(pl, PL_type));
  std::vector<PLIV_DO_Ref> reg(4);
  const char *ids[] = {"A", "B", "C", "PL"};
  for (int i = 0; i < 4; ++i) {
    // Each registration holds both the index and the code; the code is what allows the index to be
    // corrected after entries have moved.
    reg[i].iDO = i;
    std::snprintf(reg[i].idcode_str, PLIV_DO_REF_IDCODE_LENGTH, "%s", ids[i]);
  }
  // The final 1 asks for the surface to be released with its entry, so a must not be used after
  // this line.
  ASSERT_TRUE(PLIV_RemoveDO(PLIVg_DOv, &PLIVg_N_DOv, a, 1));
  EXPECT_EQ(PLIVg_N_DOv, 3);
  EXPECT_EQ(PLIVg_DOv[0].OP, pl);  // the last entry filled the hole
  int n = 4;
  // The count is passed by address because registrations of vanished objects are dropped: 4 become
  // 3.
  ASSERT_TRUE(PLIV_RegistDO_Refresh(reg.data(), &n));
  ASSERT_EQ(n, 3);
  // "A" is gone, its place taken by the moved last registration; the plane
  // stays registered with its new index
  EXPECT_STREQ(reg[0].idcode_str, "PL");
  EXPECT_EQ(reg[0].iDO, 0);
  EXPECT_STREQ(reg[1].idcode_str, "B");
  EXPECT_EQ(reg[1].iDO, 1);
  EXPECT_STREQ(reg[2].idcode_str, "C");
  EXPECT_EQ(reg[2].iDO, 2);

  // not in the vector: false, nothing changes
  PLIV_SurfaceObject *stray = surface("stray");
  // The surface was not stored, so it is neither removed nor released and is still freed by the
  // test.
  EXPECT_FALSE(PLIV_RemoveDO(PLIVg_DOv, &PLIVg_N_DOv, stray, 1));
  EXPECT_EQ(PLIVg_N_DOv, 3);
  // removed without release: the caller keeps it
  ASSERT_TRUE(PLIV_RemoveDO(PLIVg_DOv, &PLIVg_N_DOv, b, 0));
  EXPECT_EQ(PLIVg_N_DOv, 2);
  // With 0 as the last argument only the entry went away, and the surface has to be freed by hand.
  PLIV_Free_Surface_Object(b);
  PLIV_Free_Surface_Object(stray);
  EXPECT_FALSE(PLIV_RegistDO_Refresh(nullptr, &n));
}

// Builds one vector of mixed kinds and runs the searches over it. They differ in which kinds they
// look at, in what they report and in how they treat a null code.
TEST_F(ObjectVector, SearchesByCodeAndKind) {
  PLIV_SurfaceObject *s4 = nullptr;
  // surfaces at 0, 3, 7; the code "dup" at 4 and 9
  for (int i = 0; i < 10; ++i) {
    if (i == 0 || i == 3 || i == 7) {
      ASSERT_TRUE(add(surface(tag("S", i).c_str()), SO_type));
    } else if (i == 4) {
      s4 = surface("dup");
      ASSERT_TRUE(add(s4, SO_type));
    } else if (i == 9) {
      // PLIV_AddDO would refuse a second surface under a stored code, so the entry is written
      // straight into the vector to get a duplicate.
      PLIVg_DOv[PLIVg_N_DOv++] = PLIV_DO{surface("dup"), SO_type, PLIV_LOCAL};  // stored directly
    } else if (i == 5) {
      ASSERT_TRUE(add(fake(TRACT_type, "T5"), TRACT_type));
    } else if (i == 6) {
      ASSERT_TRUE(add(fake(VO_type, "V6"), VO_type));
    } else {
      ASSERT_TRUE(add(fake(ROIdO_type, tag("R", i).c_str(), "roi"), ROIdO_type));
    }
  }
  const PLIV_DO *dov = PLIVg_DOv;
  const int n = PLIVg_N_DOv;
  // Of the two surfaces with this code, at 4 and 9, the first one is found.
  EXPECT_EQ(PLIV_findSO_inDOv("dup", dov, n), 4);
  EXPECT_EQ(PLIV_findSOp_inDOv("dup", dov, n), s4);
  EXPECT_EQ(PLIV_findSO_inDOv("s3", dov, n), -1);  // case counts
  EXPECT_EQ(PLIV_findSO_inDOv("S", dov, n), -1);   // prefixes do not match
  // The code exists but belongs to a volume, and the surface search passes over other kinds.
  EXPECT_EQ(PLIV_findSO_inDOv("V6", dov, n), -1);
  EXPECT_EQ(PLIV_findVO_inDOv("V6", dov, n), 6);
  EXPECT_EQ(PLIV_findSOp_inDOv(nullptr, dov, n), nullptr);
  EXPECT_TRUE(PLIV_existSO("S7", dov, n));
  EXPECT_FALSE(PLIV_existVO("S7", dov, n));

  testing::internal::CaptureStderr();
  // The tract at index 5 comes before the volume at index 6, so the search meets it on the way,
  // reports the kind as not checked and goes on.
  EXPECT_TRUE(PLIV_existDO("V6", dov, n));
  EXPECT_FALSE(PLIV_existDO("T5", dov, n));  // tracts are not looked at
  EXPECT_FALSE(PLIV_existSO(nullptr, dov, n));
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Object type 23 not checked."), std::string::npos);
  EXPECT_NE(err.find("Warning PLIV_existSO: NULL idcode."), std::string::npos);

  int id = 99;
  // The start value 99 is overwritten on success with the index and, further down, on failure with
  // -1.
  EXPECT_EQ(PLIV_findanyVOp_inDOv(dov, n, &id), dov[6].OP);
  EXPECT_EQ(id, 6);
  EXPECT_EQ(PLIV_findanyTDOp(&id), dov[5].OP);
  EXPECT_EQ(id, 5);
  EXPECT_EQ(PLIV_findanyMDOp(&id), nullptr);
  EXPECT_EQ(id, -1);
  int count = -1;
  // The list of indices is allocated for the caller, who frees it; the count comes back through
  // the pointer.
  int *idx = PLIV_GetDO_Type(dov, n, SO_type, &count);
  ASSERT_NE(idx, nullptr);
  ASSERT_EQ(count, 5);
  const int want[] = {0, 3, 4, 7, 9};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(idx[i], want[i]);
  std::free(idx);
  // No mask is stored, and the result is still an allocated array that has to be freed. The count
  // is what tells it from a list holding index 0.
  idx = PLIV_GetDO_Type(dov, n, MASK_type, &count);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(idx[0], 0);
  std::free(idx);

  // whichDO and the any-object finder
  testing::internal::CaptureStderr();
  // The text "~" is treated like a null code and gives the same warning.
  EXPECT_EQ(PLIV_whichDO("~", dov, n), -1);
  EXPECT_EQ(PLIV_whichDO("R8", dov, n), 8);
  EXPECT_EQ(PLIV_whichDO("T5", dov, n), 5);  // tracts carry their own code
  err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Warning PLIV_whichDO: NULL idcode."), std::string::npos);
  int type = 0;
  EXPECT_EQ(PLIV_find_any_object("R2", &type), dov[2].OP);
  EXPECT_EQ(type, ROIdO_type);
  EXPECT_EQ(PLIV_find_any_object("nowhere", &type), nullptr);
  // A code that is not found sets the type to -1, while the null code further down leaves the
  // variable as it was.
  EXPECT_EQ(type, -1);
  type = 5;
  EXPECT_EQ(PLIV_find_any_object(nullptr, &type), nullptr);
  EXPECT_EQ(type, 5);

  // debugging text in ten rotating buffers
  const char *first = PLIV_DO_dbg_info("R8");
  EXPECT_STREQ(first, "id R8: roi ROI_drawn");
  // The text is copied because first points into a buffer that later calls use again.
  const std::string kept = first;
  // Together with the first call these nine fill the ten buffers, so the first text must still be
  // intact afterwards.
  for (int i = 0; i < 9; ++i) EXPECT_STREQ(PLIV_DO_dbg_info(nullptr), "NULL idcode passed");
  EXPECT_STREQ(first, kept.c_str());
  PLIV_DO_dbg_info("zz");
  // The eleventh call wrote into the first buffer, so the old pointer now shows the new text. A
  // caller may hold at most ten results at a time.
  EXPECT_STREQ(first, "id zz not found in global list.");
}

// Datasets can be found through the shared list as well as through the vector. The test swaps in
// common fields of its own, so that the list holds only what it puts there.
TEST_F(ObjectVector, DatasetsFoundByTheirGroupIdentifier) {
  PLIV_CommonFields *saved = PLIVg_CF;
  PLIV_CommonFields *cf = PLIV_Create_CommonFields();
  ASSERT_NE(cf, nullptr);
  PLIVg_CF = cf;
  PLIV_DSET *dset = PLIV_CreateDsetPointer("d1.niml.dset", PLIV_NODE_BUCKET, "shared_id", nullptr, 5);
  ASSERT_NE(dset, nullptr);
  ASSERT_STREQ(PLIV_ngr_id(dset->ngr), "shared_id");
  // a second dataset with the same code sits in the object vector
  PLIV_DSET *in_vec = PLIV_CreateDsetPointer("d2.niml.dset", PLIV_NODE_BUCKET, "vec_id", nullptr, 5);
  ASSERT_TRUE(add(in_vec, ANY_DSET_type));
  // The surface has the same code as the dataset that goes into the list, so the result shows
  // which of the two places is searched first.
  ASSERT_TRUE(add(surface("shared_id"), SO_type));
  dlist_ins_next(cf->DsetList, cf->DsetList->tail, dset);

  int type = 0;
  EXPECT_EQ(PLIV_find_any_object("shared_id", &type), dset);  // the dataset list first
  EXPECT_EQ(type, ANY_DSET_type);
  // The auxiliary record has to exist before isGraph is set in it; the kind reported for the same
  // dataset then changes from ANY_DSET_type to MD_DSET_type.
  ASSERT_TRUE(PLIV_DsetEnsureAux(dset));
  dset->Aux->isGraph = 4;  // recorded as multi-domain
  EXPECT_EQ(PLIV_find_any_object("shared_id", &type), dset);
  EXPECT_EQ(type, MD_DSET_type);
  dset->Aux->isGraph = 0;
  // This search finds the dataset in the vector by its code, while PLIV_whichDO below does not
  // look at that kind and gives -1 with a message.
  EXPECT_EQ(PLIV_FindDOi_byID(PLIVg_DOv, PLIVg_N_DOv, "vec_id"), 0);
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_whichDO("vec_id", PLIVg_DOv, PLIVg_N_DOv), -1);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Object type 20 (ANY_DSET) not checked."),
            std::string::npos);
  // The global pointer goes back to the saved fields before the temporary ones are released, so it
  // does not point at freed memory.
  PLIVg_CF = saved;
  PLIV_Free_CommonFields(cf);  // releases dset through the list
}

// Surfaces of equal size on both sides, with children stored before and after their parent, bring
// out how ties, sides and missing parents are settled.
TEST_F(ObjectVector, DomainParentsAndSides) {
  // parents P (500 nodes, left), Q (500, right), R (800, right); children of P
  PLIV_SurfaceObject *p = surface("P", 500, "P", PLIV_LEFT);
  PLIV_SurfaceObject *q = surface("Q", 500, "Q", PLIV_RIGHT);
  PLIV_SurfaceObject *r = surface("R", 800, "R", PLIV_RIGHT);
  PLIV_SurfaceObject *c1 = surface("c1", 500, "P", PLIV_LEFT);
  PLIV_SurfaceObject *c2 = surface("c2", 500, "P", PLIV_LEFT);
  PLIV_SurfaceObject *orphan = surface("orphan", 300, "gone", PLIV_LEFT);
  // The slots are c1 0, p 1, c2 2, q 3 and orphan 4, which are the indices expected below. R is
  // added later, to see the biggest parent change.
  for (PLIV_SurfaceObject *s : {c1, p, c2, q, orphan}) ASSERT_TRUE(add(s, SO_type));
  const PLIV_DO *dov = PLIVg_DOv;

  EXPECT_TRUE(PLIV_isLocalDomainParent(p));
  // Only a surface that names itself as parent counts as one; c1 names P.
  EXPECT_FALSE(PLIV_isLocalDomainParent(c1));
  EXPECT_EQ(PLIV_BiggestLocalDomainParent(dov, PLIVg_N_DOv), 1);  // P before Q on a tie
  EXPECT_EQ(PLIV_BiggestLocalDomainParent_Side(dov, PLIVg_N_DOv, PLIV_RIGHT), 3);
  EXPECT_EQ(PLIV_BiggestLocalDomainParent_Side(dov, PLIVg_N_DOv, PLIV_LR), -1);
  ASSERT_TRUE(add(r, SO_type));
  // R sits in slot 5 and its 800 nodes beat the 500 of P and Q, whatever their order in the
  // vector.
  EXPECT_EQ(PLIV_BiggestLocalDomainParent(dov, PLIVg_N_DOv), 5);
  EXPECT_EQ(PLIV_BiggestLocalDomainParent_Side(dov, PLIVg_N_DOv, PLIV_LEFT), 1);

  EXPECT_TRUE(PLIV_SO_isSide(p, PLIV_LEFT));
  // Two side values, no side and side error, act as wildcards that any surface satisfies; a null
  // surface fails even these.
  EXPECT_TRUE(PLIV_SO_isSide(p, PLIV_NO_SIDE));
  EXPECT_TRUE(PLIV_SO_isSide(p, PLIV_SIDE_ERROR));
  EXPECT_FALSE(PLIV_SO_isSide(p, PLIV_RIGHT));
  EXPECT_FALSE(PLIV_SO_isSide(nullptr, PLIV_NO_SIDE));

  PLIV_SurfaceObject *found = nullptr;
  EXPECT_TRUE(PLIV_is_ID_4_SO("c2", &found));
  EXPECT_EQ(found, c2);
  // A failed search clears the output, so the earlier c2 does not linger in found.
  EXPECT_FALSE(PLIV_is_ID_4_SO("none", &found));
  EXPECT_EQ(found, nullptr);

  // a parent and its two children on the left: the parent, counted once
  testing::internal::CaptureStderr();
  // The first match is c1 in slot 0, which is exchanged for its parent P. P itself and c2 lead to
  // the same surface, so there is one candidate and no message.
  EXPECT_EQ(PLIV_FindSOp_inDOv_from_N_Node(500, PLIV_LEFT, 1, 1, dov, PLIVg_N_DOv), p);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  // any side: P and Q both have 500 nodes
  testing::internal::CaptureStderr();
  // Without a side Q qualifies too, and the first candidate is returned with a notice. The third
  // argument is -1 here and 1 in the next call, where the text also contains "Error"; the surface
  // returned is the same.
  EXPECT_EQ(PLIV_FindSOp_inDOv_from_N_Node(500, PLIV_NO_SIDE, -1, 1, dov, PLIVg_N_DOv), p);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("More than 1 SO candidate found. Returning first."),
            std::string::npos);
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_FindSOp_inDOv_from_N_Node(500, PLIV_NO_SIDE, 1, 1, dov, PLIVg_N_DOv), p);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("More than 1 SO candidate found"), std::string::npos);
  EXPECT_NE(err.find("Error"), std::string::npos);
  // without the parent flag the first child is taken as it is
  EXPECT_EQ(PLIV_FindSOp_inDOv_from_N_Node(500, PLIV_LEFT, 0, 0, dov, PLIVg_N_DOv), c1);
  // a child whose parent is not loaded is skipped with the flag
  EXPECT_EQ(PLIV_FindSOp_inDOv_from_N_Node(300, PLIV_LEFT, 1, 1, dov, PLIVg_N_DOv), nullptr);
  // With the parent flag off, the parent that is not loaded no longer matters, and the surface
  // itself is returned.
  EXPECT_EQ(PLIV_FindSOp_inDOv_from_N_Node(300, PLIV_LEFT, 1, 0, dov, PLIVg_N_DOv), orphan);
}

// The top of a chain of local domain parents: a sphere under the inflated
// surface under the pial one gives the pial one; a surface without a parent
// in the vector is its own top, and a chain that loops ends.
TEST_F(ObjectVector, RootDomainParentFollowsTheChain) {
  PLIV_SurfaceObject *pial = surface("pial", 50, "pial"), *inflated = surface("inflated", 50, "pial");
  PLIV_SurfaceObject *sphere = surface("sphere", 50, "inflated"), *orphan = surface("orphan", 50, "gone");
  // The two surfaces name each other as parent, so a walk that only stopped at a surface that is
  // its own parent would not end.
  PLIV_SurfaceObject *a = surface("a", 50, "b"), *b = surface("b", 50, "a");
  for (PLIV_SurfaceObject *s : {sphere, inflated, pial, orphan, a, b}) ASSERT_TRUE(add(s, SO_type));
  const struct {
    const PLIV_SurfaceObject *SO, *root;
  } cases[] = {{sphere, pial}, {inflated, pial}, {pial, pial}, {orphan, orphan}, {nullptr, nullptr}};
  // The orphan case stops at the last surface that can be found, and a null surface gives null.
  for (const auto &c : cases) EXPECT_EQ(PLIV_RootDomainParent(c.SO, PLIVg_DOv, PLIVg_N_DOv), c.root);
  const PLIV_SurfaceObject *loop = PLIV_RootDomainParent(a, PLIVg_DOv, PLIVg_N_DOv);
  // Which member of the loop comes back is left open; what counts is that the call returns, and
  // with one of the two.
  EXPECT_TRUE(loop == a || loop == b);
}

// The host is not put into the test's vector. Freeing it directly has to release the attached
// vector and, through the releaser of its kind, the marker in it, which makes the count 1.
TEST_F(ObjectVector, SurfaceReleasesItsAttachedObjectVector) {
  PLIV_SurfaceObject *s = surface("host");
  PLIV_DO *attached = PLIV_Alloc_DisplayObject_Struct(1);
  attached[0] = PLIV_DO{fake(SP_type, "marker"), SP_type, PLIV_LOCAL};
  s->NodeObjects = attached;
  PLIV_Free_Surface_Object(s);
  EXPECT_EQ(fake_released, 1);
}

}  // namespace

namespace {

// The report comes as allocated text that each caller frees. A missing vector and an empty one
// give different texts.
TEST_F(ObjectVector, VectorReport) {
  char *s = PLIV_DOv_Info(nullptr, 0, 0);
  EXPECT_STREQ(s, "NULL DO.");
  std::free(s);
  s = PLIV_DOv_Info(PLIVg_DOv, 0, 0);
  EXPECT_STREQ(s, "\nDOv contents (0 elements):\n");
  std::free(s);
  ASSERT_TRUE(add(surface("S", 10, nullptr, PLIV_NO_SIDE, "lh.smooth"), SO_type));
  ASSERT_TRUE(add(fake(PL_type, "P", "cut"), PL_type, PLIV_SCREEN));
  ASSERT_TRUE(add(PLIV_CreateDsetPointer("d.niml.dset", PLIV_NODE_BUCKET, "D", nullptr, 2), ANY_DSET_type));
  s = PLIV_DOv_Info(PLIVg_DOv, PLIVg_N_DOv, 0);
  // The axis attachment shows the coordinate type of the entry: 2 for the local objects and 1 for
  // the plane, which was added with PLIV_SCREEN. The dataset has no report of its own and falls
  // into the unknown branch, which still names its kind.
  EXPECT_STREQ(s,
               "\nDOv contents (3 elements):\n"
               "DOv ID: 0\n\tName: lh.smooth\n\tType: 1 (Surface), Axis Attachment 2\n"
               "DOv ID: 1\n\tPlane Object\n\tType: 14 (Plane), Axis Attachment 1\n\tLabel: cut\n\tidcode: P\n"
               "DOv ID: 2\n\tUnknown Type (20) ANY_DSET!\n");
  std::free(s);
}

// A graph link names its parent dataset by code only, so the report has to look the label up in
// the dataset list. One link has its parent there and the other does not.
TEST_F(ObjectVector, GraphLinkReportNamesVariantAndParent) {
  PLIV_CommonFields *saved = PLIVg_CF;
  PLIV_CommonFields *cf = PLIV_Create_CommonFields();
  ASSERT_NE(cf, nullptr);
  PLIVg_CF = cf;
  PLIV_DSET *dset = PLIV_CreateDsetPointer("g.niml.dset", PLIV_NODE_BUCKET, "G1", nullptr, 2);
  ASSERT_NE(dset, nullptr);
  NI_set_attribute(dset->ngr, "label", "connectome");
  dlist_ins_next(cf->DsetList, cf->DsetList->tail, dset);
  PLIV_GraphLinkDO *shadow = PLIV_Alloc_GLDO("g", "TheShadow", "G1");
  PLIV_GraphLinkDO *orphan = PLIV_Alloc_GLDO("o", "G3D", "gone");
  // This vector is a local array and is not given to the release function, so the two links are
  // freed one by one below.
  PLIV_DO dov[2] = {{shadow, GRAPH_LINK_type, PLIV_LOCAL}, {orphan, GRAPH_LINK_type, PLIV_LOCAL}};
  char *s = PLIV_DOv_Info(dov, 2, 0);
  // The identifier codes are made when the links are allocated, so the expected text is put
  // together from them. The link whose parent is not in the list shows "(null)" as the parent's
  // label.
  const std::string want = std::string("\nDOv contents (2 elements):\n") +
                           "DOv ID: 0\n\tGLDO Label: g, id: " + shadow->idcode_str +
                           "(id always same as Parent's)\n\tType: 24 (GRAPH_LINK), Axis Attachment 2, "
                           "Variant: TheShadow,\n\tParent:  connectome (id G1)\n"
                           "DOv ID: 1\n\tGLDO Label: o, id: " + orphan->idcode_str +
                           "\n\tType: 24 (GRAPH_LINK), Axis Attachment 2, Variant: G3D,\n\tParent:  (null) (id gone)\n";
  EXPECT_EQ(std::string(s), want);
  std::free(s);
  PLIV_free_GLDO(shadow);
  PLIV_free_GLDO(orphan);

  // a plain ROI is reported with its own label, not its parent's code
  int nodes[] = {1, 2};
  // The parent code "surf_id" and the label are different texts, so a mix-up of the two would show
  // in the report.
  PLIV_ROI *roi = PLIV_AllocateROI("surf_id", 1, "hippocampus", 2, nodes);
  ASSERT_NE(roi, nullptr);
  PLIV_DO entry{roi, ROIO_type, PLIV_LOCAL};
  s = PLIV_DOv_Info(&entry, 1, 0);
  EXPECT_EQ(std::string(s), std::string("\nDOv contents (1 elements):\nDOv ID: 0\n\tLine Segment Object\n\tType: 4 "
                                        "(ROI), Axis Attachment 2\n\tLabel: hippocampus\n\tidcode: ") +
                                roi->idcode_str + "\n");
  std::free(s);
  PLIV_freeROI(roi);
  PLIVg_CF = saved;
  PLIV_Free_CommonFields(cf);
}

// The viewer's start-up installs the releaser of volume objects: a volume in
// the vector goes with it (the leak check of the test run sees anything left).
TEST(ObjectVectorRelease, TheViewerStartUpReleasesVolumeObjects) {
  PLIV_viewer_install_hooks();
  // The check compares with the default table, because a releaser that was still the default would
  // mean that the start-up had installed nothing for volumes.
  ASSERT_NE(PLIV_DO_releasers().by_kind[VO_type], PLIV_default_DO_releasers().by_kind[VO_type]);
  PLIV_DO *dov = PLIV_Alloc_DisplayObject_Struct(2);
  int n = 0;
  PLIV_VolumeObject *VO = PLIV_CreateVolumeObject("anatomy");
  ASSERT_NE(VO, nullptr);
  ASSERT_NE(VO->Saux, nullptr);  // the viewer's record of the volume, released with it
  ASSERT_TRUE(PLIV_AddDO(dov, &n, VO, VO_type, PLIV_LOCAL));
  // The volume is not freed separately: releasing the vector has to release it, together with its
  // auxiliary record.
  PLIV_Free_Displayable_Object_Vect(dov, n);
}

}  // namespace
