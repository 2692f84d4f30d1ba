// The dataset list: searches by id code, file name, label and graph kind;
// insertion that appends, replaces or refuses by id code and file name;
// deletion, including of an id code that is not listed.
#include "surface/datasets/surface_dataset_list.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "runtime/ni_uniq.h"
#include "surface/datasets/column_types.h"
#include "surface/datasets/dataset_identity.h"
#include "surface/datasets/surface_dataset_add_columns.h"
#include "surface/datasets/surface_dataset_types.h"
#include "surface/datasets/work_log.h"

namespace {

// Builds an unlisted dataset of three nodes with one float column filled with value, which lets a
// test tell whose data a record holds after a replacement. The caller owns it until an insertion
// takes it in.
PLIV_DSET *make(const char *fname, const char *id, int tp = PLIV_NODE_BUCKET, float value = 1.0f) {
  PLIV_DSET *d = PLIV_CreateDsetPointer(fname, tp, id, nullptr, 3);
  std::vector<float> v(3, value);
  EXPECT_EQ(PLIV_AddDsetNelCol(d, "v", Generic_Float, v.data(), nullptr, 1), 1);
  return d;
}

// Reads column 0 as float without checks, so it suits only datasets from make that still have
// their data element.
float first_value(const PLIV_DSET *d) { return static_cast<const float *>(d->dnel->vec[0])[0]; }

// Sets an environment variable for one scope. The destructor unsets it and doesn't bring back an
// earlier value. Only the name pointer is kept, so the name must outlive the object, as a literal
// does.
struct ScopedEnv {
  const char *name;
  ScopedEnv(const char *n, const char *v) : name(n) { setenv(n, v, 1); }
  ~ScopedEnv() { unsetenv(name); }
};

// Each test gets a new list, and TearDown frees it with the datasets it holds. Tests therefore
// free only what was refused or left unlisted; freeing a listed dataset as well would release it
// twice.
struct List : testing::Test {
  DList *list = PLIV_NewDsetList();
  void TearDown() override { PLIV_FreeDsetList(list); }
  PLIV_DSET *add(const char *fname, const char *id, int tp = PLIV_NODE_BUCKET) {
    PLIV_DSET *d = make(fname, id, tp);
    // Passes the address of the local pointer because insertion may repoint it to a record already
    // listed. Returning d after the call gives the caller the listed one.
    EXPECT_EQ(PLIV_InsertDsetPointer(&d, list, 0), 1);
    return d;
  }
};

TEST_F(List, SearchesAndTheirErrors) {
  testing::internal::CaptureStderr();
  // Looking in an empty list is an ordinary miss and prints nothing, unlike a null list or a null
  // id, which are reported further down.
  EXPECT_EQ(PLIV_FindDset_s("x", list), nullptr);  // empty list: silent
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

  PLIV_DSET *a = add("a.dset", "ID_A");
  PLIV_DSET *b = add(nullptr, "ID_B");
  PLIV_DSET *g = add("g.dset", "ID_G", PLIV_GRAPH_BUCKET);
  NI_set_attribute(b->ngr, "label", "Bee");

  EXPECT_EQ(PLIV_FindDset_s("ID_B", list), b);
  EXPECT_EQ(PLIV_FindDset_ns("ID_Z", list), nullptr);
  EXPECT_EQ(PLIV_FindDset2_s("a.dset", list, "filename"), a);
  EXPECT_EQ(PLIV_FindDset2_ns("(nil)", list, "filename"), b);  // first without a file name
  EXPECT_EQ(PLIV_FindDset2_s("Bee", list, "label"), b);
  // The graph search goes by dataset kind; no dataset is called "NA".
  EXPECT_EQ(PLIV_FindDset2_s("NA", list, "isGraphDset"), g);
  // An unknown criterion finds nothing, even though the value is a listed id.
  EXPECT_EQ(PLIV_FindDset2_s("ID_A", list, "no_such_criterion"), nullptr);
  // This variant returns the list element, with the dataset in its data field.
  DListElmt *el = PLIV_FindDsetEl_ns("ID_G", list);
  ASSERT_NE(el, nullptr);
  EXPECT_EQ(el->data, g);

  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_FindDset_s(nullptr, list), nullptr);
  EXPECT_EQ(PLIV_FindDset_s("ID_A", nullptr), nullptr);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("NULL idcode"), std::string::npos);
  EXPECT_NE(err.find("NULL DsetList"), std::string::npos);
}

TEST_F(List, OneIdOrderForNamingAndFinding) {
  PLIV_DSET *d = make("two.dset", "SELF");
  // Gives the dataset two differing ids. Naming and searching must both prefer the same one, SELF;
  // if they differed, the second insertion below would miss the first record and list a duplicate.
  NI_set_attribute(d->ngr, "idcode", "OLDER");
  ASSERT_EQ(PLIV_InsertDsetPointer(&d, list, 0), 1);
  EXPECT_STREQ(PLIV_sdset_id(d), "SELF");
  EXPECT_EQ(PLIV_FindDset_s("SELF", list), d);
  EXPECT_EQ(PLIV_FindDset_s("OLDER", list), nullptr);
  // A second dataset under the same name is therefore caught, not duplicated.
  PLIV_DSET *e = make("two.dset", "SELF");
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_InsertDsetPointer(&e, list, 0), 0);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Replacement option is turned off"), std::string::npos);
  EXPECT_EQ(list->size, 1);
  PLIV_FreeDset(e);
}

TEST_F(List, NullEntriesAreReportedAndSkipped) {
  PLIV_DSET *a = add("a.dset", "ID_A");
  // The null entry goes in at the head, so the search has to step over it before it reaches the
  // dataset.
  ASSERT_EQ(dlist_ins_prev(list, list->head, nullptr), 0);
  EXPECT_EQ(PLIV_FindDset_eng("ID_A", list, nullptr, nullptr), a);
  // The report goes to the work log and not to stderr, and one search adds one entry.
  ASSERT_EQ(PLIV_WorkErrLog_size(), 1);
  DListElmt *el = PLIV_WorkErrLog_next(nullptr);
  EXPECT_EQ(std::string(static_cast<PLIV_WorkErrLogEntry *>(el->data)->msg)
                .rfind("Unexpected NULL dset element in list!\nPlease report this occurrence to ", 0),
            0u);
  // Each call takes the entry just read and gives the next, until null marks the end of the log.
  while ((el = PLIV_WorkErrLog_next(el)) != nullptr) {
  }
}

// With replacement off, a shared file name is no conflict as long as the ids differ, so both
// datasets are listed.
TEST_F(List, SameFileNameNewIdAppendsWithoutReplace) {
  add("same.dset", "ID_1");
  add("same.dset", "ID_2");
  EXPECT_EQ(list->size, 2);
}

TEST_F(List, ListedIdUnderAnotherFileNameGetsItsOwnId) {
  add("a.dset", "ID_X");
  PLIV_DSET *b = make("b.dset", "ID_X");
  // The id is listed but under a.dset, so the newcomer counts as a different dataset. It is given
  // a new id, the hash of its file name, an underscore and its old id, and is then appended.
  ASSERT_EQ(PLIV_InsertDsetPointer(&b, list, 0), 1);
  EXPECT_EQ(list->size, 2);
  char *want = UNIQ_hashcode("b.dset_ID_X");
  EXPECT_STREQ(PLIV_sdset_id(b), want);
  // The hash string is allocated for the caller, who has to free it.
  std::free(want);
  // Absent file names count as "NULLITY" on both sides: no new id, a refusal.
  add(nullptr, "ID_N");
  PLIV_DSET *n = make(nullptr, "ID_N");
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_InsertDsetPointer(&n, list, 0), 0);
  testing::internal::GetCapturedStderr();
  EXPECT_STREQ(PLIV_sdset_id(n), "ID_N");
  PLIV_FreeDset(n);
}

TEST_F(List, ReplacementKeepsTheListedRecord) {
  PLIV_DSET *old = add("r.dset", "ID_R");
  old->N_links = 2;  // holders of the listed record stay valid
  PLIV_DSET *fresh = make("r.dset", "ID_R", PLIV_NODE_BUCKET, 7.0f);
  // Saved before the insertion, because afterwards fresh points to the listed record and its old
  // address must not be used.
  NI_group *fresh_group = fresh->ngr;
  testing::internal::CaptureStderr();
  ASSERT_EQ(PLIV_InsertDsetPointer(&fresh, list, 1), 1);
  const std::string note = testing::internal::GetCapturedStderr();
  EXPECT_NE(note.find("Notice PLIV_InsertDsetPointer"), std::string::npos);
  EXPECT_NE(note.find("Trying replacement."), std::string::npos);
  // Replacement moves the new contents into the listed record and drops the new shell. The address
  // and link count of the listed record survive, so holders of the old pointer now see the new
  // group and the value 7.
  EXPECT_EQ(fresh, old);
  EXPECT_EQ(old->ngr, fresh_group);
  EXPECT_EQ(old->N_links, 2);
  EXPECT_FLOAT_EQ(first_value(old), 7.0f);
  // Marks the data element so that overlays built on the former data can be reset.
  EXPECT_STREQ(NI_get_attribute(old->dnel, "ResetOverlay_Vecs"), "yes");
  EXPECT_EQ(list->size, 1);
  // No real holders exist, so the made-up count is cleared before TearDown frees the list.
  old->N_links = 0;
}

TEST_F(List, RefusalsLeaveTheCallersDataset) {
  PLIV_DSET *old = add("r.dset", "ID_R");
  PLIV_DSET *fresh = make("r.dset", "ID_R", PLIV_NODE_BUCKET, 7.0f);
  // Remembers the address to prove that a refusal neither repoints the caller's pointer nor frees
  // its dataset, which is why the test can use it again and free it itself.
  PLIV_DSET *keep = fresh;
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_InsertDsetPointer(&fresh, list, 0), 0);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Dset with similar idcode (ID_R)\nfound in list."),
            std::string::npos);
  EXPECT_EQ(fresh, keep);
  EXPECT_FLOAT_EQ(first_value(old), 1.0f);

  // A new record that others hold links to is never merged away.
  fresh->N_links = 1;
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_InsertDsetPointer(&fresh, list, 1), 0);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("links"), std::string::npos);
  EXPECT_EQ(fresh, keep);
  // The link is removed before the dataset is freed, as no holder really exists.
  fresh->N_links = 0;
  PLIV_FreeDset(fresh);

  // Replace with a new id but a listed file name: refused unless allowed.
  PLIV_DSET *byname = make("r.dset", "ID_OTHER", PLIV_NODE_BUCKET, 9.0f);
  testing::internal::CaptureStderr();
  // Asking for replacement with an unlisted id doesn't fall back to appending: the file name is
  // taken, so the call is refused and the message names the switch that would allow it.
  EXPECT_EQ(PLIV_InsertDsetPointer(&byname, list, 1), 0);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("PLIV_AllowFilenameDsetMatch = YES"), std::string::npos);
  EXPECT_EQ(list->size, 1);
  PLIV_FreeDset(byname);

  // Refusals of bad input.
  PLIV_DSET *none = nullptr;
  // A null dataset and a null list are refused with separate messages, and the listed dataset
  // passed in the second call stays listed.
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_InsertDsetPointer(&none, list, 0), 0);
  EXPECT_EQ(PLIV_InsertDsetPointer(&old, nullptr, 0), 0);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("dsetp is NULL"), std::string::npos);
  EXPECT_NE(err.find("Need Dset List"), std::string::npos);
}

TEST_F(List, FileNameMatchSwitchAllowsReplacement) {
  // Lasts for the whole test and is unset at its end, so other tests run with the switch off.
  ScopedEnv env("PLIV_AllowFilenameDsetMatch", "YES");
  PLIV_DSET *old = add("r.dset", "ID_R");
  PLIV_DSET *same_id = make("r.dset", "ID_R", PLIV_NODE_BUCKET, 5.0f);
  testing::internal::CaptureStderr();
  ASSERT_EQ(PLIV_InsertDsetPointer(&same_id, list, 0), 1);  // replace 0, switch on
  EXPECT_EQ(same_id, old);
  EXPECT_FLOAT_EQ(first_value(old), 5.0f);
  PLIV_DSET *by_name = make("r.dset", "ID_NEW", PLIV_NODE_BUCKET, 6.0f);
  // ID_NEW isn't listed, so the match comes from the file name. The record is refilled in place
  // once more, and by_name ends up equal to old with the value 6.
  ASSERT_EQ(PLIV_InsertDsetPointer(&by_name, list, 1), 1);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Dset match based on filename"), std::string::npos);
  EXPECT_EQ(by_name, old);
  EXPECT_FLOAT_EQ(first_value(old), 6.0f);
  EXPECT_EQ(list->size, 1);
}

TEST_F(List, ReinsertingAListedRecordChangesNothing) {
  PLIV_DSET *a = add("a.dset", "ID_A");
  NI_group *g = a->ngr;
  PLIV_DSET *p = a;
  // The pointer is already in the list. Merging a record into itself would destroy its own group,
  // so the call succeeds without touching anything, whichever replace value is given.
  EXPECT_EQ(PLIV_InsertDsetPointer(&p, list, 1), 1);
  EXPECT_EQ(PLIV_InsertDsetPointer(&p, list, 0), 1);
  EXPECT_EQ(p, a);
  EXPECT_EQ(a->ngr, g);
  EXPECT_EQ(list->size, 1);
}

TEST_F(List, MultiDomainWithoutDataIsNotInserted) {
  PLIV_DSET *md = make("md.dset", "ID_MD", PLIV_CIFTI_BUCKET);
  // The data element is taken off to make a multi-domain dataset without data, and put back before
  // freeing so that it is released with its dataset.
  NI_element *dnel = md->dnel;
  md->dnel = nullptr;
  testing::internal::CaptureStderr();
  // The call returns 1 although the list stays empty. Success here doesn't mean the dataset is
  // listed, and the caller still owns it.
  EXPECT_EQ(PLIV_InsertDsetPointer(&md, list, 0), 1);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("As things stand"), std::string::npos);
  EXPECT_EQ(list->size, 0);
  md->dnel = dnel;
  PLIV_FreeDset(md);
}

TEST_F(List, Deletion) {
  PLIV_DSET *a = add("a.dset", "ID_A");
  add("b.dset", "ID_B");
  PLIV_DSET *stranger = make("s.dset", "ID_S");
  PLIV_DSET *keep = stranger;
  testing::internal::CaptureStderr();
  // Deleting a dataset that isn't listed is reported but counts as success. The caller's pointer
  // and the dataset stay as they were, so the caller still has to free it.
  EXPECT_EQ(PLIV_DeleteDsetPointer(&stranger, list), 1);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("ID_S"), std::string::npos);  // reported
  EXPECT_EQ(stranger, keep);
  EXPECT_EQ(list->size, 2);

  // Another record under a listed id: refused, and the listed one stays.
  PLIV_DSET *twin = make("a.dset", "ID_A");
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_DeleteDsetPointer(&twin, list), 0);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("This is confusing..."), std::string::npos);
  EXPECT_EQ(PLIV_FindDset_s("ID_A", list), a);
  EXPECT_EQ(list->size, 2);
  PLIV_FreeDset(twin);
  PLIV_FreeDset(stranger);

  // A real deletion frees the record and sets the caller's pointer to null, so it can't be used by
  // mistake.
  EXPECT_EQ(PLIV_DeleteDsetPointer(&a, list), 1);
  EXPECT_EQ(a, nullptr);
  EXPECT_EQ(list->size, 1);
  EXPECT_EQ(PLIV_FindDset_s("ID_A", list), nullptr);
}

TEST_F(List, LooseSearch) {
  PLIV_DSET *a = add("a.dset", "ID_A");
  PLIV_DSET *b = add("b.dset", "ID_B");
  NI_set_attribute(a->ngr, "label", "L");
  NI_set_attribute(b->ngr, "label", "L");
  // The probe carries the file name of b and the id of a, so each criterion by itself leads to a
  // different dataset. It is never listed and is freed at the end.
  PLIV_DSET *probe = make("b.dset", "ID_A");
  NI_set_attribute(probe->ngr, "label", "none");
  EXPECT_EQ(PLIV_FindDsetLoose(probe, list, "filename"), b);
  EXPECT_EQ(PLIV_FindDsetLoose(probe, list, "self_idcode"), a);
  testing::internal::CaptureStderr();
  // Criteria joined by a bar are alternatives: a matches by id and b by file name. Two matches are
  // ambiguous, so the result is null with a report, not the first one found.
  EXPECT_EQ(PLIV_FindDsetLoose(probe, list, "self_idcode|filename"), nullptr);  // two datasets
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("More than one dataset found satisfyingcriteria: self_idcode|filename"), std::string::npos);
  EXPECT_NE(err.find("Dset Name"), std::string::npos);
  // Both listed datasets are labelled L, so a single criterion can be ambiguous too. The unknown
  // criterion after it fails with "Bad Aux."
  NI_set_attribute(probe->ngr, "label", "L");
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_FindDsetLoose(probe, list, "label"), nullptr);
  EXPECT_EQ(PLIV_FindDsetLoose(probe, list, "bogus"), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Bad Aux."), std::string::npos);
  PLIV_FreeDset(probe);
}

TEST(DsetListCommon, IdLookupAndReplacementSwitch) {
  DList *list = PLIV_NewDsetList();
  PLIV_DSET *d = make("c.dset", "ID_C");
  ASSERT_EQ(PLIV_InsertDsetPointer(&d, list, 0), 1);
  // Starts out non-null to show that a failed lookup clears the output pointer instead of leaving
  // the old value.
  PLIV_DSET *got = d;
  EXPECT_EQ(PLIV_is_ID_4_DSET("ID_C", &got), 0);  // no common list installed
  EXPECT_EQ(got, nullptr);
  PLIV_SetCommonDsetList(list);
  EXPECT_EQ(PLIV_is_ID_4_DSET("ID_C", &got), 1);
  EXPECT_EQ(got, d);
  EXPECT_EQ(PLIV_is_ID_4_DSET(nullptr, &got), 0);
  // Freeing the list that is installed as the common one also uninstalls it, so later lookups
  // don't reach freed memory.
  PLIV_FreeDsetList(list);
  EXPECT_EQ(PLIV_CommonDsetList(), nullptr);

  // Relies on the variable being unset in the test's environment, where replacement is allowed by
  // default.
  EXPECT_EQ(PLIV_AllowDsetReplacement_env(), 1);
  {
    // The inner block ends before the next value is set. If both objects lived together, the
    // destructor of the first would unset the value of the second.
    ScopedEnv e("PLIV_AllowDsetReplacement", "NO");
    EXPECT_EQ(PLIV_AllowDsetReplacement_env(), 0);
  }
  ScopedEnv e("PLIV_AllowDsetReplacement", "maybe");
  testing::internal::CaptureStderr();
  // A value that is neither YES nor NO is reported and treated as YES.
  EXPECT_EQ(PLIV_AllowDsetReplacement_env(), 1);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Assuming default of YES"), std::string::npos);
}

}  // namespace
