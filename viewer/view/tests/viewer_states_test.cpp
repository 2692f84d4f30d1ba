// View states and their members, selection lists of pick results, viewer
// lookups and focus finders, the cursor and the window title.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "markup/ni_element.h"
#include "surface/objects/surface_file_codes.h"
#include "surface/objects/surface_object.h"
#include "viewer/viewer.h"

// The pick result of the pointer code is opaque here: a test stand-in.
struct PLIV_PICK_RESULT {
  // The point hook hands out all three values, while the depth hook reads only z, so the z given
  // to a new result also decides its place in the sorted pick list.
  float xyz[3];
  int applied;
};

namespace {

bool has(const std::string &s, const char *what) { return s.find(what) != std::string::npos; }

// The strings are heap copies made with strdup, so a test can swap one with std::free and another
// strdup. The defaults give an anatomically correct left surface of state pial and group subj1,
// which the state and registration tests rely on.
PLIV_SurfaceObject *surface(const char *id, const char *label, int side = PLIV_LEFT, const char *state = "pial",
                            const char *group = "subj1") {
  PLIV_SurfaceObject *SO = PLIV_Alloc_SurfObject_Struct(1);
  SO->idcode_str = ::strdup(id);
  SO->Label = ::strdup(label);
  SO->Side = side;
  SO->State = ::strdup(state);
  SO->Group = ::strdup(group);
  SO->AnatCorrect = 1;
  SO->N_Node = 10;
  return SO;
}

// Holds just the leading fields that generic code reads through a void pointer. Anything specific
// to a kind has to come from a hook such as vo_params, because there is nothing behind these three
// fields.
struct Fake {
  int do_type;
  char *idcode_str;
  char *Label;
};
// Uses std::free throughout because fake() allocates with calloc and strdup. SetUp installs it for
// the five kinds that the tests build as fakes, so the object vector can release them.
bool release_fake(void *op) {
  auto *f = static_cast<Fake *>(op);
  std::free(f->idcode_str);
  std::free(f->Label);
  std::free(f);
  return true;
}

// Pairs with the plain new in the pick list test. An allocation made with malloc must not reach
// this hook.
void free_pr(PLIV_PICK_RESULT *PR) { delete PR; }
PLIV_PICK_RESULT *last_applied = nullptr;
// Notes which result was applied without owning it. The pointer dangles once the list frees that
// result, so tests read it while the entry is still listed.
bool apply_pr(PLIV_PICK_RESULT *PR, PLIV_SurfaceViewer *) {
  last_applied = PR;
  ++PR->applied;
  return true;
}
bool point_of(const PLIV_PICK_RESULT *PR, float xyz[3]) {
  std::memcpy(xyz, PR->xyz, sizeof PR->xyz);
  return true;
}
// The depth is the point's z here.
bool depth_of(PLIV_SurfaceViewer *, const float xyz[3], float *d) {
  *d = xyz[2];
  return true;
}

// Gives each test a started viewer module, two viewers in the global array and hooks for pick
// results. Objects added through add() or fake() belong to the global vector and are released at
// shutdown, so tests free only what they never added.
class Viewers : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(PLIV_viewer_startup());
    for (int t : {VO_type, TRACT_type, GRAPH_LINK_type, PL_type, CDOM_type}) releasers_.set(&PLIV_DO_Releasers::by_kind, t, release_fake);
    PLIVg_SVv = PLIV_Alloc_SurfaceViewer_Struct(2);
    ASSERT_NE(PLIVg_SVv, nullptr);
    PLIVg_N_SVv = 2;
    parts_.emplace();
    picks_.emplace();
    // Value initialisation leaves the other parts null, so free_pick_result is the only one this
    // fixture supplies.
    PLIV_ViewerParts parts{};
    parts.free_pick_result = free_pr;
    parts_->set(parts);
    const PLIV_PickResultHooks picks = {apply_pr, point_of, depth_of};
    picks_->set(picks);
    last_applied = nullptr;
  }
  // The order matters: the viewers go first, while free_pr is still installed for results left in
  // their pick lists, then the hooks, and last the shutdown that releases the objects.
  void TearDown() override {
    PLIV_Free_SurfaceViewer_Struct_Vect(PLIVg_SVv, PLIVg_N_SVv);
    PLIVg_SVv = nullptr;
    PLIVg_N_SVv = 0;
    parts_.reset();
    picks_.reset();
    PLIV_viewer_shutdown();
  }
  // The fakes' releasers stay until the shut-down has released the vector.
  PLIV_DO_ReleasersScope releasers_;
  // Held in optionals so that SetUp can open the scopes after startup and TearDown can close them
  // between freeing the viewers and shutting down, which plain members could not do.
  std::optional<PLIV_ViewerPartsScope> parts_;
  std::optional<PLIV_PickResultHooksScope> picks_;
  // Appends at the end and returns the new slot. The check is an EXPECT because an ASSERT cannot
  // be used in a function that returns a value.
  int add(void *op, int type) {
    EXPECT_TRUE(PLIV_AddDO(PLIVg_DOv, &PLIVg_N_DOv, op, type, PLIV_LOCAL));
    return PLIVg_N_DOv - 1;
  }
  // The vector owns the object after add(), so callers must not free it. The slot is not returned;
  // tests count it from the order of adding, or take the last index straight afterwards.
  Fake *fake(int type, const char *id, const char *label) {
    auto *f = static_cast<Fake *>(std::calloc(1, sizeof(Fake)));
    f->do_type = type;
    f->idcode_str = ::strdup(id);
    f->Label = ::strdup(label);
    add(f, type);
    return f;
  }
  // Meant for a freshly made state: the old Name and Group are overwritten without being freed.
  static void name_state(PLIV_ViewState &vs, const char *name, const char *group, int anat) {
    vs.Name = ::strdup(name);
    vs.Group = group ? ::strdup(group) : nullptr;
    vs.AnatCorrect = anat;
  }
};

TEST_F(Viewers, NewStatesGrowTheFieldsOfView) {
  PLIV_SurfaceViewer *sv = &PLIVg_SVv[0];
  sv->FOV_original = 30;
  ASSERT_TRUE(PLIV_New_ViewState(sv));
  ASSERT_EQ(sv->N_VSv, 1);
  EXPECT_EQ(sv->FOV[0], 30.f);
  EXPECT_EQ(sv->auto_FOV_val[0], -1.f);
  EXPECT_NE(sv->VSv[0].Hist, nullptr);
  // Moving the first field away from the original 30 shows where the second state gets its value:
  // it takes 20 from FOV[0], not 30 from FOV_original.
  sv->FOV[0] = 20;
  ASSERT_TRUE(PLIV_New_ViewState(sv));
  EXPECT_EQ(sv->FOV[1], 20.f);
  EXPECT_EQ(sv->auto_FOV_val[1], -1.f);
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_Alloc_ViewState(0), nullptr);
  EXPECT_TRUE(has(testing::internal::GetCapturedStderr(), "Should not be using this anymore."));
}

TEST_F(Viewers, StateLookupsByNameAndGroup) {
  PLIV_SurfaceViewer *sv = &PLIVg_SVv[0];
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(PLIV_New_ViewState(sv));
  name_state(sv->VSv[0], "inflated", "subj1", 0);
  name_state(sv->VSv[1], "pial", "subj1", 1);
  name_state(sv->VSv[2], "sphere", "ANY", 0);
  EXPECT_EQ(PLIV_WhichState("pial", sv, nullptr), 1);
  EXPECT_EQ(PLIV_WhichState("ANY_ANATOMICAL", sv, nullptr), 1);
  // State 1 is anatomically correct and belongs to subj1, yet this is no match: the ANY_ANATOMICAL
  // name found it only when no group was given.
  EXPECT_EQ(PLIV_WhichState("ANY_ANATOMICAL", sv, "subj1"), -1);
  EXPECT_EQ(PLIV_WhichState("sphere", sv, "other"), 2);  // a state of group ANY
  EXPECT_EQ(PLIV_WhichState("pial", sv, "other"), -1);
  EXPECT_EQ(PLIV_WhichState("nope", sv, nullptr), -1);  // state 3 has no name: the end
  // Without a current group even an exact match of name and group fails. The pointer is saved and
  // put back so the later lookups work again and the string is not lost.
  char *keep = sv->CurGroupName;
  sv->CurGroupName = nullptr;
  EXPECT_EQ(PLIV_WhichState("pial", sv, "subj1"), -1);
  sv->CurGroupName = keep;
  // a nameless state hides those after it
  std::free(sv->VSv[1].Name);
  // Cleared after the free so that teardown does not free the same string again.
  sv->VSv[1].Name = nullptr;
  EXPECT_EQ(PLIV_WhichState("sphere", sv, nullptr), -1);
}

TEST_F(Viewers, StateOfObjectMembersAndRefresh) {
  EXPECT_EQ(PLIV_Which_iDO_State(0, nullptr, 1), -1);  // no such object: no state
  // With the viewer count at zero the answer is -2, distinct from the -1 for a missing object. The
  // count must be restored, since TearDown frees as many viewers as it says.
  PLIVg_N_SVv = 0;
  EXPECT_EQ(PLIV_Which_iDO_State(0, nullptr, 1), -2);
  PLIVg_N_SVv = 2;

  // The slots follow the order of adding: S0 is 0, the tract 1 and S1 2. The literal indices
  // further down depend on this.
  const int s0 = add(surface("S0", "lh.pial"), SO_type);
  Fake *tract = fake(TRACT_type, "T0", "tract");
  const int s1 = add(surface("S1", "rh.pial", PLIV_RIGHT), SO_type);
  (void)tract;
  // A null viewer stands for all viewers. Both lacked a pial state, so each gets one at index 0
  // with the surface as its first member.
  EXPECT_EQ(PLIV_Which_iDO_State(s0, nullptr, 1), 0);
  for (int v = 0; v < 2; ++v) {
    PLIV_SurfaceViewer *sv = &PLIVg_SVv[v];
    ASSERT_EQ(sv->N_VSv, 1);
    EXPECT_STREQ(sv->VSv[0].Name, "pial");
    EXPECT_STREQ(sv->VSv[0].Group, "subj1");
    EXPECT_EQ(sv->VSv[0].AnatCorrect, 1);
    ASSERT_EQ(sv->VSv[0].N_MembDO, 1);
    EXPECT_STREQ(sv->VSv[0].MembDO[0].idcode_str, "S0");
    // Compares pointers, not text: State borrows the name held by the current view state and must
    // not be freed on its own.
    EXPECT_EQ(sv->State, sv->VSv[0].Name);
    EXPECT_EQ(PLIV_SV_State_isAnatCorrect(sv), 1);
  }
  // an existing state gets no member here
  EXPECT_EQ(PLIV_Which_iDO_State(s1, &PLIVg_SVv[0], 1), 0);
  EXPECT_EQ(PLIVg_SVv[0].VSv[0].N_MembDO, 1);

  // members by kind, and a refresh after objects leave
  PLIV_ViewState &vs = PLIVg_SVv[0].VSv[0];
  // Grown with realloc from one member to three. The references are then filled by hand, each with
  // a vector slot and the matching id code.
  vs.MembDO = static_cast<PLIV_DO_Ref *>(std::realloc(vs.MembDO, 3 * sizeof(PLIV_DO_Ref)));
  vs.MembDO[1] = PLIV_DO_Ref{1, "T0"};
  vs.MembDO[2] = PLIV_DO_Ref{s1, "S1"};
  vs.N_MembDO = 3;
  int n = -1;
  const int so_only[] = {SO_type, -1};
  // The kinds wanted are a list ended by -1, and so is the result, whose count leaves the
  // terminator out. The caller frees the array.
  int *m = PLIV_ViewState_Membs(&vs, so_only, &n);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(n, 2);
  EXPECT_EQ(m[0], s0);
  EXPECT_EQ(m[1], s1);
  EXPECT_EQ(m[2], -1);
  std::free(m);
  const int tract_first[] = {TRACT_type, SO_type, -1};
  m = PLIV_ViewState_Membs(&vs, tract_first, &n);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(n, 3);
  // The result follows the order of the kinds asked for, not that of the members: the tract in
  // slot 1 now precedes S0 in slot 0.
  EXPECT_EQ(m[0], 1);
  std::free(m);
  const int planes[] = {PL_type, -1};
  fake(PL_type, "P0", "plane");
  // The plane was added fourth, so it sits in slot 3. It takes over the tract's member entry,
  // leaving S0, P0 and S1 as members.
  vs.MembDO[1] = PLIV_DO_Ref{3, "P0"};
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_ViewState_Membs(&vs, planes, &n), nullptr);
  EXPECT_TRUE(has(testing::internal::GetCapturedStderr(), "Not ready for type 14 (Plane)"));
  // The count is reset from 3 to 0 along with the null result, so a caller looping over n does
  // nothing.
  EXPECT_EQ(n, 0);

  char *rep = PLIV_ViewStateInfo(&vs);
  ASSERT_NE(rep, nullptr);
  EXPECT_TRUE(has(rep, "   Name: pial, Anatomically Correct: YES\n   Group: subj1\n    3 MembDOs in VS->MembDO "));
  EXPECT_TRUE(has(rep, "id S1 DOv[2] rh.pial (Surface) -- id check: OK\n"));
  std::free(rep);

  // first and third gone: the third moves to slot 0 and goes as well
  ASSERT_TRUE(PLIV_RemoveDO(PLIVg_DOv, &PLIVg_N_DOv, PLIVg_DOv[s1].OP, 1));
  // Slot by slot: S0, T0, S1, P0 becomes S0, T0, P0 after the first removal, then P0, T0 after
  // this one. Taking the higher slot first keeps s0 valid. P0 ends in slot 0, so its member index
  // has to change from 3.
  ASSERT_TRUE(PLIV_RemoveDO(PLIVg_DOv, &PLIVg_N_DOv, PLIVg_DOv[s0].OP, 1));
  EXPECT_TRUE(PLIV_ViewState_MembsRefresh(&vs));
  ASSERT_EQ(vs.N_MembDO, 1);
  EXPECT_STREQ(vs.MembDO[0].idcode_str, "P0");
  EXPECT_EQ(vs.MembDO[0].iDO, PLIV_FindDOi_byID(PLIVg_DOv, PLIVg_N_DOv, "P0"));
  char *nul = PLIV_ViewStateInfo(nullptr);
  EXPECT_STREQ(nul, "NULL VS.\n");
  std::free(nul);
}

TEST_F(Viewers, PickListsOrderByDepthAndApplyTheFirst) {
  PLIV_SurfaceViewer *sv = &PLIVg_SVv[0];
  PLIV_SurfaceObject *a = surface("A", "a");
  PLIV_SurfaceObject *b = surface("B", "b");
  PLIV_SurfaceObject *c = surface("C", "c");
  for (auto *s : {a, b, c}) add(s, SO_type);
  auto pr = [](float z) { return new PLIV_PICK_RESULT{{0.f, 0.f, z}, 0}; };

  PLIV_PICK_RESULT *p = pr(0.1f);
  // Adding takes the result over and clears the caller's pointer, so a second pointer is needed to
  // recognise it later.
  PLIV_PICK_RESULT *keep = p;
  ASSERT_TRUE(PLIV_Add_To_PickResult_List(sv, a, nullptr, &p));
  EXPECT_EQ(p, nullptr);
  // The variant is part of the match: an entry stored without one is not found under "voxel".
  EXPECT_EQ(PLIV_Get_From_PickResult_List(sv, a, "voxel"), nullptr);
  EXPECT_EQ(PLIV_Get_From_PickResult_List(sv, a, nullptr), keep);
  // Fetching a result hands it back to the caller, who must then delete it.
  delete keep;

  std::vector<PLIV_PICK_RESULT *> prs = {pr(0.7f), pr(0.2f), pr(0.5f)};
  PLIV_SurfaceObject *objs[] = {a, b, c};
  for (int deepest = 0; deepest < 2; ++deepest) {
    // The TERSUM variant empties the list, so each round sorts exactly three entries. New results
    // are made each time because the list owns the earlier ones.
    ASSERT_TRUE(PLIV_Add_To_PickResult_List(sv, nullptr, "TERSUM", nullptr));
    std::vector<PLIV_PICK_RESULT *> mine = {pr(0.7f), pr(0.2f), pr(0.5f)};
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(PLIV_Add_To_PickResult_List(sv, objs[i], nullptr, &mine[i]));
    ASSERT_TRUE(PLIV_Process_Selected_ADO(sv, deepest));
    std::vector<float> order;
    for (DListElmt *el = sv->SelAdoList->head; el; el = el->next)
      order.push_back(static_cast<PLIV_SEL_ADO_DATUM *>(el->data)->PR->xyz[2]);
    // The depths go in as 0.7, 0.2, 0.5, which is neither rising nor falling, so both expected
    // orders require a real sort.
    const std::vector<float> want = deepest ? std::vector<float>{0.7f, 0.5f, 0.2f} : std::vector<float>{0.2f, 0.5f, 0.7f};
    EXPECT_EQ(order, want);
    ASSERT_NE(last_applied, nullptr);
    EXPECT_EQ(last_applied->xyz[2], want[0]);
  }
  for (auto *q : prs) delete q;

  char *rep = PLIV_Show_PickList_Info(sv->SelAdoList);
  // Surface a leads because it carried depth 0.7 and the last round sorted the deepest first.
  EXPECT_TRUE(has(rep, "SelAdo list of 3 entries\n0: ADO a, variant none\n"));
  std::free(rep);

  // one stale entry among three disappears; a single one is applied even
  // when its object has gone (the result holds only id codes and values)
  ASSERT_TRUE(PLIV_RemoveDO(PLIVg_DOv, &PLIVg_N_DOv, a, 1));
  ASSERT_TRUE(PLIV_Process_Selected_ADO(sv, 0));
  EXPECT_EQ(sv->SelAdoList->size, 2);
  ASSERT_TRUE(PLIV_Add_To_PickResult_List(sv, nullptr, "TERSUM", nullptr));
  ASSERT_TRUE(PLIV_Add_To_PickResult_List(sv, nullptr, "TERSUM", nullptr));  // empty: fine
  EXPECT_EQ(sv->SelAdoList->size, 0);
  // Never added to the vector, so a lookup by its id code finds nothing. For the same reason the
  // test has to free it itself.
  PLIV_SurfaceObject *gone = surface("G", "gone");
  PLIV_PICK_RESULT *g = pr(0.3f);
  const PLIV_PICK_RESULT *taken = g;
  ASSERT_TRUE(PLIV_Add_To_PickResult_List(sv, gone, nullptr, &g));
  last_applied = nullptr;
  ASSERT_TRUE(PLIV_Process_Selected_ADO(sv, 0));
  ASSERT_EQ(last_applied, taken);
  EXPECT_EQ(last_applied->xyz[2], 0.3f);
  rep = PLIV_Show_PickList_Info(sv->SelAdoList);
  EXPECT_TRUE(has(rep, "0: ADO NULL!!!\n"));
  std::free(rep);
  PLIV_Free_Surface_Object(gone);

  testing::internal::CaptureStderr();
  // An unknown variant with no object is reported on stderr but still counts as success, whereas a
  // null viewer fails.
  EXPECT_TRUE(PLIV_Add_To_PickResult_List(sv, nullptr, "other", nullptr));
  EXPECT_TRUE(has(testing::internal::GetCapturedStderr(), "Whodunnit?"));
  EXPECT_FALSE(PLIV_Add_To_PickResult_List(nullptr, a, nullptr, nullptr));
}

bool visible_everywhere(PLIV_SurfaceViewer *, void *) { return true; }
std::vector<void *> open_conts;  // the objects whose controller is up
bool cont_open(void *ado) { return std::find(open_conts.begin(), open_conts.end(), ado) != open_conts.end(); }

TEST_F(Viewers, LookupsAndBestViewer) {
  PLIV_SurfaceViewer *A = &PLIVg_SVv[0], *B = &PLIVg_SVv[1];
  // Equal in content but at another address. Viewers are identified by their place in the array,
  // so the copy has no index and no letter.
  PLIV_SurfaceViewer copy = *A;
  EXPECT_EQ(PLIV_WhichSV(&copy, PLIVg_SVv, PLIVg_N_SVv), -1);
  EXPECT_EQ(PLIV_WhichSVc(B, PLIVg_SVv, PLIVg_N_SVv), 'B');
  EXPECT_EQ(PLIV_WhichSVc(&copy, PLIVg_SVv, PLIVg_N_SVv), 0);
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_WhichSV(nullptr, PLIVg_SVv, 2), -1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error PLIV_WhichSV: NULL SVv or sv.\n");

  PLIV_SurfaceObject *s = surface("S", "s");
  const int is = add(s, SO_type);
  Fake *vol = fake(VO_type, "V", "vol");
  Fake *link = fake(GRAPH_LINK_type, "GL", "link");
  // Only its address is used, as a widget pointer that is not null. It lives on the stack, so the
  // viewers must drop it before TearDown.
  int fake_shell = 0;
  for (PLIV_SurfaceViewer *sv : {A, B}) sv->X->TOPLEVEL = reinterpret_cast<PLIV_Widget>(&fake_shell);
  EXPECT_EQ(PLIV_BestViewerForADO(s), A);  // registered nowhere, nothing visible
  PLIV_ViewerQueryHooksScope queries;
  queries.set(PLIV_ViewerQueryHooks{visible_everywhere, cont_open});
  // Both viewers now show the object, and the focus tips the choice to B. Shading B afterwards
  // hands the choice back to A, although B keeps its focus.
  B->Focus_DO_ID = is;
  EXPECT_EQ(PLIV_BestViewerForADO(s), B);
  B->isShaded = 1;
  EXPECT_EQ(PLIV_BestViewerForADO(s), A);
  EXPECT_EQ(PLIV_SV_Focus_SO(B), s);
  A->Focus_DO_ID = -1;
  EXPECT_EQ(PLIV_SV_Focus_ADO(A), nullptr);
  // Starts at a value that is no valid slot here, so the check below proves that the call wrote
  // the index.
  int id = 5;
  EXPECT_EQ(PLIV_any_ADO(&id), s);
  EXPECT_EQ(id, is);

  // open controllers: a graph link comes before a volume of any position
  open_conts = {vol};
  EXPECT_EQ(PLIV_any_ADO_with_open_Cont(&id, -1), vol);
  open_conts = {link};
  EXPECT_EQ(PLIV_any_ADO_with_open_Cont(&id, VO_type), nullptr);
  EXPECT_EQ(id, -1);
  EXPECT_EQ(PLIV_any_ADO_with_open_Cont(&id, -1), link);
  // The surface is 0, the volume 1 and the link 2. The next call asks for surfaces but still
  // returns the link, so an open controller on the focused object comes before the requested kind.
  B->Focus_DO_ID = 2;  // the link
  EXPECT_EQ(PLIV_SV_ADO_with_open_Cont(B, &id, SO_type), link);
  EXPECT_EQ(id, 2);

  // A CIFTI domain comes last of the kinds of -1, whatever its position;
  // with no other controller open it is the one found.
  Fake *cdom = fake(CDOM_type, "CD", "cdom");
  const int icd = PLIVg_N_DOv - 1;
  Fake *tract = fake(TRACT_type, "T", "tract");
  // Without a focus the viewer search falls back to the order of kinds, which is what the
  // following checks are about.
  B->Focus_DO_ID = -1;
  open_conts = {cdom};
  EXPECT_EQ(PLIV_any_ADO_with_open_Cont(&id, -1), cdom);
  EXPECT_EQ(id, icd);
  EXPECT_EQ(PLIV_SV_ADO_with_open_Cont(B, &id, -1), cdom);
  EXPECT_EQ(PLIV_any_ADO_with_open_Cont(&id, CDOM_type), cdom);
  EXPECT_EQ(PLIV_any_ADO_with_open_Cont(&id, TRACT_type), nullptr);
  open_conts = {cdom, tract};
  // The tract sits one slot after the domain and still wins, so the kind decides and not the
  // position.
  EXPECT_EQ(PLIV_any_ADO_with_open_Cont(&id, -1), tract);
  open_conts = {cdom, s};
  EXPECT_EQ(PLIV_any_ADO_with_open_Cont(&id, -1), s);
  EXPECT_EQ(id, is);
  open_conts.clear();
  for (PLIV_SurfaceViewer *sv : {A, B}) sv->X->TOPLEVEL = nullptr;
}

std::string shown_title;
void take_title(PLIV_Widget, const char *t) { shown_title = t; }
int shown_cursor = 0;
void take_cursor(PLIV_Widget, int c) { shown_cursor = c; }
int bloc_two() { return 2; }

TEST_F(Viewers, CursorAndTitle) {
  PLIV_SurfaceViewer *A = &PLIVg_SVv[0], *B = &PLIVg_SVv[1];
  int fake_widget = 0;
  // The port bloc hook is null at first, which gives the plain [A]. Once bloc_two is installed,
  // the second viewer's letter is followed by its number, as in [B2].
  PLIV_ViewerWindowHooks h{take_cursor, take_title, nullptr};
  PLIV_ViewerWindowHooksScope window;
  window.set(h);
  A->X->GLXAREA = reinterpret_cast<PLIV_Widget>(&fake_widget);
  struct Mode { unsigned char draw, pen; int glyph; };
  // Drawing has one glyph without the pen and another with it. The last case leaves the pen flag
  // set with drawing off and gets neither of the two.
  for (const Mode &m : {Mode{1, 0, -128}, Mode{1, 1, -86}, Mode{0, 1, -132}}) {
    PLIVg_CF->ROI_DrawMode = m.draw;
    PLIVg_CF->ROI_PenMode = m.pen;
    PLIV_UpdateViewerCursor(A);
    EXPECT_EQ(shown_cursor, m.glyph);
  }
  A->X->GLXAREA = nullptr;

  const int l = add(surface("L", "left1", PLIV_LEFT), SO_type);
  const int r = add(surface("R", "right1", PLIV_RIGHT), SO_type);
  A->X->TOPLEVEL = reinterpret_cast<PLIV_Widget>(&fake_widget);
  free(A->CurGroupName);
  A->CurGroupName = ::strdup("subj1");
  A->ShowLeft = A->ShowRight = 1;
  // Momentum accounts for the M in the titles. LR means that both sides are shown, and brackets
  // mark the surface in focus.
  A->GVS[A->StdView].ApplyMomentum = 1;
  A->RegistDO[0] = PLIV_DO_Ref{l, "L"};
  A->RegistDO[1] = PLIV_DO_Ref{r, "R"};
  A->N_DO = 2;
  A->Focus_DO_ID = l;
  PLIV_UpdateViewerTitle(A);
  EXPECT_EQ(shown_title, "[A] PLIV:M:LR: subj1: [left1] & right1");
  EXPECT_STREQ(A->X->Title, "[A] PLIV:M:LR: subj1: [left1] & right1");
  A->Focus_DO_ID = r;
  A->ShowLeft = 0;
  A->Record = 2;
  PLIV_UpdateViewerTitle(A);
  // Each change shows up in its own place: recording adds REC, hiding the left side turns LR into
  // hR, and the brackets move to right1. The doubled and trailing spaces belong to the expected
  // text.
  EXPECT_EQ(shown_title, "[A] PLIV:REC:M:hR: subj1: left1 &  [right1] ");

  // the second viewer with a port bloc, no group, nothing registered
  h.port_bloc = bloc_two;
  window.set(h);
  B->X->TOPLEVEL = reinterpret_cast<PLIV_Widget>(&fake_widget);
  free(B->CurGroupName);
  B->CurGroupName = nullptr;
  PLIV_UpdateViewerTitle(B);
  // With nothing registered and no group name, xx fills the places of the sides and the group.
  EXPECT_EQ(shown_title, "[B2] PLIV:xx: xx:");
  PLIV_SurfaceViewer stray = *B;  // not an element of the array
  // The copy shares B's pointers, so it gets its own window record; otherwise its title would land
  // in B's. Afterwards only this record and its title are freed, the rest being B's.
  stray.X = static_cast<PLIV_X *>(std::calloc(1, sizeof(PLIV_X)));
  stray.X->TOPLEVEL = reinterpret_cast<PLIV_Widget>(&fake_widget);
  PLIV_UpdateViewerTitle(&stray);
  EXPECT_EQ(shown_title.rfind("[DOH] PLIV", 0), 0u);
  std::free(stray.X->Title);
  std::free(stray.X);
  A->X->TOPLEVEL = B->X->TOPLEVEL = nullptr;
}

}  // namespace

namespace {

TEST(SurfaceBoundObjects, BoundaryKindsSendExclusionAndNidos) {
  PLIV_SurfaceObject *SO = PLIV_Alloc_SurfObject_Struct(1);
  SO->idcode_str = ::strdup("SURF");
  struct Case { int type; const char *name; int want; };
  // The three answers are -1 for a smoothwm name, 1 for a pial name and 0 otherwise. The name
  // counts only for some file types: the FreeSurfer patch and the SureFit file give 0 in spite of
  // their names.
  const Case cases[] = {{PLIV_FREE_SURFER, "lh.smoothwm.asc", -1}, {PLIV_FREE_SURFER, "lh.pial.asc", 1},
                        {PLIV_STL, "pial.stl", 1},                  {PLIV_FREE_SURFER, "lh.inflated", 0},
                        {PLIV_FREE_SURFER_PATCH, "lh.pial", 0},     {PLIV_SUREFIT, "smoothwm.coord", 0}};
  for (const Case &c : cases) {
    SO->FileType = c.type;
    std::free(SO->Name.FileName);
    SO->Name.FileName = ::strdup(c.name);
    EXPECT_EQ(PLIV_isTypicalSOforVolSurf(SO), c.want) << c.name;
  }
  SO->State = ::strdup("SMOOTHWM");
  ::unsetenv("PLIV_DoNotSendStates");
  EXPECT_FALSE(PLIV_ExcludeFromSendToOrnu(SO));
  ::setenv("PLIV_DoNotSendStates", "white,smoothwm", 1);
  // The state is SMOOTHWM and the list says smoothwm, so the comparison ignores case and looks at
  // each name between the commas. With the variable unset nothing is excluded.
  EXPECT_TRUE(PLIV_ExcludeFromSendToOrnu(SO));
  std::free(SO->State);
  SO->State = ::strdup("pial");
  EXPECT_FALSE(PLIV_ExcludeFromSendToOrnu(SO));
  ::unsetenv("PLIV_DoNotSendStates");

  PLIV_NIDO *nido = PLIV_Alloc_NIDO(nullptr, "labels", "SURF");
  EXPECT_TRUE(PLIV_isNIDOrelated(nido, SO));
  // Carrying the surface's id code makes the object related to it, but not surface based; that
  // takes the bond attribute set next.
  EXPECT_FALSE(PLIV_isNIDO_SurfBased(nido));
  NI_set_attribute(nido->ngr, "bond", "surface");
  EXPECT_TRUE(PLIV_isNIDO_SurfBased(nido));
  PLIV_free_NIDO(nido);
  PLIV_Free_Surface_Object(SO);
}

}  // namespace

namespace {

// Reports eight points and lends the object's own id code, so that a colour list can be made for a
// volume that has no nodes of its own.
bool vo_params(const void *ado, int *N_points, const char **idcode) {
  *N_points = 8;
  *idcode = static_cast<const Fake *>(ado)->idcode_str;
  return true;
}
bool vo_anat(int) { return true; }
// Surfaces give their own state, and everything else "vol", the name expected below for the state
// that B gains for the volume.
const char *state_of(int iDO) {
  return PLIVg_DOv[iDO].ObjectType == SO_type ? static_cast<PLIV_SurfaceObject *>(PLIVg_DOv[iDO].OP)->State : "vol";
}
const char *group_of(int) { return "subj1"; }

TEST_F(Viewers, RegistrationListsStatesColourListsAndTitles) {
  PLIV_SurfaceViewer *A = &PLIVg_SVv[0], *B = &PLIVg_SVv[1];
  int shell = 0;
  for (PLIV_SurfaceViewer *sv : {A, B}) {
    sv->X->TOPLEVEL = reinterpret_cast<PLIV_Widget>(&shell);
    std::free(sv->CurGroupName);
    sv->CurGroupName = ::strdup("subj1");
  }
  const int s = add(surface("S", "lh.white"), SO_type);
  // A null viewer registers the object with both. A surface also brings a colour list and, since
  // the windows look open, a new title.
  ASSERT_TRUE(PLIV_RegisterDO(s, nullptr));
  for (PLIV_SurfaceViewer *sv : {A, B}) {
    EXPECT_EQ(sv->N_DO, 1);
    EXPECT_EQ(sv->N_ColList, 1);
    EXPECT_TRUE(has(sv->X->Title, "lh.white"));
  }
  ASSERT_TRUE(PLIV_RegisterDO(s, nullptr));  // again: nothing changes
  EXPECT_EQ(A->N_DO, 1);
  EXPECT_EQ(A->N_ColList, 1);

  // a plane is only appended; a volume joins the anatomically correct states
  fake(PL_type, "P", "plane");
  ASSERT_TRUE(PLIV_RegisterDO(1, A));
  EXPECT_EQ(A->N_DO, 2);
  EXPECT_EQ(A->N_ColList, 1);
  std::optional<PLIV_ColorListParamsSourcesScope> sources(std::in_place);
  sources->set(&PLIV_ColorListParamsSources::by_kind, VO_type, vo_params);
  std::optional<PLIV_ObjectStateHooksScope> states(std::in_place);
  states->set({state_of, group_of, vo_anat});
  ASSERT_TRUE(PLIV_New_ViewState(A));
  A->VSv[0].Name = ::strdup("inflated");
  A->VSv[0].Group = ::strdup("subj1");
  A->VSv[0].AnatCorrect = 0;
  // Borrows the string, not the state record, so it stays valid even if adding the next state
  // moves the array of states.
  A->State = A->VSv[0].Name;
  A->iState = 0;
  ASSERT_TRUE(PLIV_New_ViewState(A));
  A->VSv[1].Name = ::strdup("white");
  A->VSv[1].Group = ::strdup("subj1");
  A->VSv[1].AnatCorrect = 1;
  fake(VO_type, "V", "volume");
  ASSERT_TRUE(PLIV_RegisterDO(2, A));
  EXPECT_EQ(A->N_DO, 2);  // the current state is not anatomically correct
  ASSERT_EQ(A->VSv[1].N_MembDO, 1);
  EXPECT_STREQ(A->VSv[1].MembDO[0].idcode_str, "V");
  EXPECT_EQ(A->VSv[0].N_MembDO, 0);
  A->State = A->VSv[1].Name;
  ASSERT_TRUE(PLIV_RegisterDO(2, A));
  EXPECT_EQ(A->N_DO, 3);
  // The volume was already a member from the first call, so registering it again adds it to the
  // viewer's list without a second member entry.
  EXPECT_EQ(A->VSv[1].N_MembDO, 1);
  // a shadow state does not count as a place to show the volume: its own state is added
  ASSERT_TRUE(PLIV_New_ViewState(B));
  name_state(B->VSv[0], "TheShadow", "subj1", 1);
  ASSERT_TRUE(PLIV_RegisterDO(2, B));
  ASSERT_EQ(B->N_VSv, 2);
  EXPECT_STREQ(B->VSv[1].Name, "vol");
  // Takes the volume off B again, so that unregistering S by id code below leaves B with no
  // objects at all.
  ASSERT_TRUE(PLIV_UnRegisterDO(2, B));

  testing::internal::CaptureStderr();
  EXPECT_FALSE(PLIV_RegisterDO(-1, A));
  EXPECT_FALSE(PLIV_RegisterDO(99, A));
  PLIV_SurfaceViewer stray{};
  EXPECT_FALSE(PLIV_RegisterDO(s, &stray));
  const std::string err = testing::internal::GetCapturedStderr();
  for (const char *m : {"A negative dov_id!", "Negative dov_id bro? What gives?", "No SV???", "Could not find sv!"})
    EXPECT_TRUE(has(err, m)) << m;

  // unregistering the first of three: the third takes its place
  ASSERT_TRUE(PLIV_UnRegisterDO(s, A));
  EXPECT_EQ(A->N_DO, 2);
  // The list was S, P, V. V fills the gap at 0, P stays at 1, and the freed slot 2 is reset to -1
  // with an empty id code.
  EXPECT_EQ(A->RegistDO[0].iDO, 2);
  EXPECT_STREQ(A->RegistDO[0].idcode_str, "V");
  EXPECT_EQ(A->RegistDO[2].iDO, -1);
  EXPECT_STREQ(A->RegistDO[2].idcode_str, "");
  EXPECT_TRUE(PLIV_UnRegisterDO(s, A));  // not registered: fine
  EXPECT_TRUE(PLIV_UnRegisterDO_idcode("S", nullptr));
  EXPECT_EQ(B->N_DO, 0);
  EXPECT_EQ(B->N_ColList, 0);
  EXPECT_EQ(PLIV_whichRegistDO(A->RegistDO, A->RegistDO + A->N_DO, 1), 1);
  states.reset();
  sources.reset();
  for (PLIV_SurfaceViewer *sv : {A, B}) sv->X->TOPLEVEL = nullptr;
}

// Removing an object from the vector moves the last entry into its slot;
// no viewer may keep an index that now names another object, whatever the
// kind of the registered objects.
TEST_F(Viewers, RemovalLeavesNoStaleRegisteredIndex) {
  int shell = 0;
  for (int v = 0; v < 2; ++v) {
    PLIVg_SVv[v].X->TOPLEVEL = reinterpret_cast<PLIV_Widget>(&shell);
    std::free(PLIVg_SVv[v].CurGroupName);
    PLIVg_SVv[v].CurGroupName = ::strdup("subj1");
  }
  const int s = add(surface("S", "lh.white"), SO_type);
  fake(PL_type, "P", "plane");
  const int t = add(surface("T", "lh.pial"), SO_type);
  // Both viewers now hold slots 0, 1 and 2 for S, P and T.
  for (int i : {s, 1, t}) ASSERT_TRUE(PLIV_RegisterDO(i, nullptr));
  ASSERT_TRUE(PLIV_New_ViewState(&PLIVg_SVv[0]));
  name_state(PLIVg_SVv[0].VSv[0], "pial", "subj1", 1);
  PLIV_ViewState &vs = PLIVg_SVv[0].VSv[0];
  vs.MembDO = static_cast<PLIV_DO_Ref *>(std::calloc(2, sizeof(PLIV_DO_Ref)));
  vs.N_MembDO = 2;
  vs.MembDO[0].iDO = s;
  std::snprintf(vs.MembDO[0].idcode_str, PLIV_DO_REF_IDCODE_LENGTH, "S");
  vs.MembDO[1].iDO = t;
  std::snprintf(vs.MembDO[1].idcode_str, PLIV_DO_REF_IDCODE_LENGTH, "T");

  // T moves from slot 2 to 0 and the vector shrinks to two, so an index of 2 left in a viewer
  // would point past the end, and a 0 kept for S would name T.
  ASSERT_TRUE(PLIV_RemoveDO(PLIVg_DOv, &PLIVg_N_DOv, PLIVg_DOv[s].OP, 1));
  ASSERT_EQ(PLIVg_N_DOv, 2);
  for (int v = 0; v < 2; ++v) {
    const PLIV_SurfaceViewer &sv = PLIVg_SVv[v];
    ASSERT_EQ(sv.N_DO, 2) << v;
    for (int k = 0; k < sv.N_DO; ++k) {
      ASSERT_GE(sv.RegistDO[k].iDO, 0);
      ASSERT_LT(sv.RegistDO[k].iDO, PLIVg_N_DOv);
      // Being in range is not enough: the id code stored with the index must match that of the
      // object now in the slot.
      EXPECT_STREQ(PLIV_ADO_idcode(PLIVg_DOv[sv.RegistDO[k].iDO].OP), sv.RegistDO[k].idcode_str);
      EXPECT_STRNE(sv.RegistDO[k].idcode_str, "S");
    }
  }
  // the view state's members follow too
  ASSERT_EQ(vs.N_MembDO, 1);
  EXPECT_STREQ(vs.MembDO[0].idcode_str, "T");
  EXPECT_STREQ(PLIV_ADO_idcode(PLIVg_DOv[vs.MembDO[0].iDO].OP), "T");

  // removal without release of an object not in the vector: told apart
  bool removed = true;
  PLIV_SurfaceObject *stray = surface("X", "stray");
  EXPECT_FALSE(PLIV_RemoveDO(PLIVg_DOv, &PLIVg_N_DOv, stray, 0, &removed));
  EXPECT_FALSE(removed);
  // The failed removal took nothing over, so the test still owns the surface.
  PLIV_Free_Surface_Object(stray);
}

}  // namespace
