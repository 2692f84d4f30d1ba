// Command records and lists: each field is filled once, by-value copies
// belong to the record, records go where the position says, and lists are
// released and destroyed as the engine consumes them.
#include <gtest/gtest.h>

#include <string>

#include "surface/log/command_lists.h"
#include "surface/log/engine_hook.h"
#include "surface/log/message_log.h"

namespace {

// Gives each test a fresh list and destroys it afterwards with the records still in it. A record
// that was refused, or taken by no list, is not covered by this and has to be freed by the test.
// The list may be null by the time of TearDown, as after an engine run, and destroying null is
// accepted.
struct CommandList : testing::Test {
  DList *list = nullptr;
  void SetUp() override {
    list = PLIV_CreateList();
    ASSERT_NE(list, nullptr);
  }
  void TearDown() override { PLIV_EmptyDestroyList(list); }

  // Places a record without filling a field: SEF_Empty goes with a null value. The result is the
  // record's list element, or null when the placement is refused.
  DListElmt *place(EngineData *ed, int where, DListElmt *at = nullptr, int Src = SES_Pliv, void *Srcp = nullptr) {
    return PLIV_RegisterEngineListCommand(list, ed, SEF_Empty, nullptr, Src, Srcp, false, where, at);
  }
  std::string shown() {
    char *buf = nullptr;
    size_t size = 0;
    FILE *f = open_memstream(&buf, &size);
    PLIV_ShowList(list, f);
    // The stream sets buf and size when it is flushed or closed, so they are read only after this
    // call. The buffer then belongs to the caller and is released with free.
    std::fclose(f);
    std::string out(buf, size);
    std::free(buf);
    return out;
  }
};

TEST(CommandRecord, OnlyRealCommandsGetARecord) {
  testing::internal::CaptureStderr();
  // 92 lies just past the last real command, 91; the loop below takes both ends of the accepted
  // range, 1 and 91.
  for (int bad : {0, 92, -1}) EXPECT_EQ(PLIV_InitializeEngineListData(bad), nullptr) << bad;
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Error PLIV_InitializeEngineListData: Bad command code.\n"
            "Error PLIV_InitializeEngineListData: Bad command code.\n"
            "Error PLIV_InitializeEngineListData: Bad command code.\n");
  for (int code : {1, 91}) {
    EngineData *ed = PLIV_InitializeEngineListData(code);
    ASSERT_NE(ed, nullptr);
    EXPECT_EQ(ed->CommandCode, code);
    // A new record's text is "NOTHING" rather than empty, and a destination of 0 marks a field as
    // not yet filled.
    EXPECT_STREQ(ed->s, "NOTHING");
    EXPECT_EQ(ed->i_destination, 0);
    EXPECT_EQ(ed->fm, nullptr);
    PLIV_FreeEngineListData(ed);
  }
}

TEST_F(CommandList, PositionsPlaceRecordsInOrder) {
  EngineData *a = PLIV_InitializeEngineListData(SE_Redisplay);
  DListElmt *ea = place(a, SEI_AtHead);
  ASSERT_NE(ea, nullptr);
  EXPECT_EQ(ea, list->head);
  EXPECT_EQ(ea->data, a);
  EXPECT_EQ(PLIV_GetListNextCommand(list), SE_Redisplay);
  EXPECT_EQ(list->size, 1);

  // The order grows from Redisplay to Home, Redisplay; then UpdateLog goes to the tail, SetClip
  // after it, and Help just before Redisplay. That gives Home, Help, Redisplay, UpdateLog,
  // SetClip, as the listing below shows.
  DListElmt *eb = place(PLIV_InitializeEngineListData(SE_Home), SEI_AtHead);
  EXPECT_EQ(eb, list->head);
  DListElmt *ec = place(PLIV_InitializeEngineListData(SE_UpdateLog), SEI_AtTail);
  EXPECT_EQ(ec, list->tail);
  DListElmt *ed = place(PLIV_InitializeEngineListData(SE_SetClip), SEI_AfterElement, ec);
  EXPECT_EQ(ed, list->tail);
  DListElmt *ee = place(PLIV_InitializeEngineListData(SE_Help), SEI_BeforeElement, ea);
  EXPECT_EQ(ee->next, ea);
  EXPECT_EQ(shown(), "PLIV_ShowList: List of 5 elements.\n\tHome | Help | Redisplay | UpdateLog | SetClip | \n");
  // Asking for the next command only looks at the head; the size is still 5 afterwards.
  EXPECT_EQ(PLIV_GetListNextCommand(list), SE_Home);
  EXPECT_EQ(list->size, 5);

  EngineData *f = PLIV_InitializeEngineListData(SE_Log);
  testing::internal::CaptureStderr();
  // 7 is not an insertion position. This call prints one line, while the null element below prints
  // two: the cause and then the failed insertion.
  EXPECT_EQ(place(f, 7), nullptr);
  EXPECT_EQ(place(f, SEI_AfterElement, nullptr), nullptr);  // a null element in a non-empty list
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Error PLIV_RegisterEngineListCommand: Bad insertion location!\n"
            "Error PLIV_RegisterEngineListCommand: NULL Element!\n"
            "Error PLIV_RegisterEngineListCommand: Failed to insert element in list.\n");
  // Neither call put the record in the list, so TearDown would not free it.
  PLIV_FreeEngineListData(f);
}

TEST_F(CommandList, EachFieldIsFilledOnceAndAddedWithSEI_In) {
  EngineData *ed = PLIV_InitializeEngineListData(SE_SetCrossHair);
  int i = 12;
  // One call can both fill a field and place the record. The filled field then remembers the
  // command it was meant for and the source that set it.
  DListElmt *el =
      PLIV_RegisterEngineListCommand(list, ed, SEF_i, &i, SES_PlivWidget, nullptr, false, SEI_AtTail, nullptr);
  ASSERT_NE(el, nullptr);
  EXPECT_EQ(ed->i, 12);
  EXPECT_EQ(ed->i_destination, SE_SetCrossHair);
  EXPECT_EQ(ed->i_source, SES_PlivWidget);

  int again = 13;
  testing::internal::CaptureStderr();
  // The nonzero destination left by the first call is what refuses a second value. In the message
  // 7 is the field code of i and 11 is the code of SE_SetCrossHair, the destination already
  // stored.
  EXPECT_EQ(PLIV_RegisterEngineListCommand(list, ed, SEF_i, &again, SES_PlivWidget, nullptr, false, SEI_In, el),
            nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Error PLIV_RegisterEngineListCommand: field 7 has a preset destination (11).\n");
  EXPECT_EQ(ed->i, 12);

  float fv3[3] = {1, 2, 3};
  EXPECT_EQ(PLIV_RegisterEngineListCommand(list, ed, SEF_fv3, fv3, SES_PlivWidget, nullptr, false, SEI_In, el), el);
  // Changing the caller's array after the call must not reach the record, which holds its own
  // three floats.
  fv3[0] = 9;
  EXPECT_EQ(ed->fv3[0], 1.0f);
  // 999 characters is the longest text accepted; the next test shows 1000 refused.
  const std::string text(999, 't');
  EXPECT_EQ(PLIV_RegisterEngineListCommand(list, ed, SEF_s, const_cast<char *>(text.c_str()), SES_PlivWidget, nullptr,
                                           false, SEI_In, el),
            el);
  EXPECT_EQ(std::string(ed->s), text);
  int x = 0;
  // For ip the record keeps the address itself and not the value, so the caller's variable has to
  // outlive the record's use of it.
  EXPECT_EQ(PLIV_RegisterEngineListCommand(list, ed, SEF_ip, &x, SES_PlivWidget, nullptr, false, SEI_In, el), el);
  EXPECT_EQ(ed->ip, &x);
  // Adding fields with SEI_In reuses the record's element, so three more fields leave the list at
  // one entry.
  EXPECT_EQ(list->size, 1);

  // SEI_In must name this record, with its own source.
  EngineData *other = PLIV_InitializeEngineListData(SE_Home);
  // This second element holds a different record, which gives the first call below a valid element
  // that does not match ed.
  DListElmt *oel = place(other, SEI_AtTail);
  float f = 1.5f;
  testing::internal::CaptureStderr();
  // The four calls each spoil one thing: the element, the source, the source object, and the field
  // code. 20 is one past the last field, nel at 19.
  EXPECT_EQ(PLIV_RegisterEngineListCommand(list, ed, SEF_f, &f, SES_PlivWidget, nullptr, false, SEI_In, oel), nullptr);
  EXPECT_EQ(PLIV_RegisterEngineListCommand(list, ed, SEF_f, &f, SES_Pliv, nullptr, false, SEI_In, el), nullptr);
  EXPECT_EQ(PLIV_RegisterEngineListCommand(list, ed, SEF_f, &f, SES_PlivWidget, &x, false, SEI_In, el), nullptr);
  EXPECT_EQ(PLIV_RegisterEngineListCommand(list, ed, 20, &f, SES_PlivWidget, nullptr, false, SEI_In, el), nullptr);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("EngineData is different from initializing call for Element."), std::string::npos);
  EXPECT_NE(err.find("Src is different from initializing call for Element."), std::string::npos);
  EXPECT_NE(err.find("Srcp is different from initializing call for Element."), std::string::npos);
  EXPECT_NE(err.find("Error PLIV_RegisterEngineListCommand: Not setup for field 20 yet.\n"), std::string::npos);
  // A refused call leaves the field unmarked, so f could still be filled by a correct call later.
  EXPECT_EQ(ed->f_destination, 0);
  EXPECT_EQ(list->size, 2);
}

TEST_F(CommandList, TextsAndSourcesAreChecked) {
  EngineData *ed = PLIV_InitializeEngineListData(SE_Help);
  const std::string too_long(1000, 'x');
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_RegisterEngineListCommand(list, ed, SEF_s, const_cast<char *>(too_long.c_str()), SES_Pliv, nullptr,
                                           false, SEI_AtHead, nullptr),
            nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Error PLIV_RegisterEngineListCommand: string in FldValp is longer than PLIV_MAX_STRING_LENGTH.\n");
  // The overlong text stops the call before placement. The field stays open as well, since the
  // same record takes a text in the next call.
  EXPECT_EQ(list->size, 0);
  DListElmt *el =
      PLIV_RegisterEngineListCommand(list, ed, SEF_s, nullptr, SES_Pliv, nullptr, false, SEI_AtHead, nullptr);
  ASSERT_NE(el, nullptr);
  // A null text is stored as an empty string and replaces the initial "NOTHING".
  EXPECT_STREQ(ed->s, "");

  // A record keeps the first source object it is placed with.
  int viewer1 = 0, viewer2 = 0;
  EngineData *r = PLIV_InitializeEngineListData(SE_Redisplay);
  // The source objects are told apart by address alone here, so two plain ints are enough.
  ASSERT_NE(place(r, SEI_AtTail, nullptr, SES_Pliv, &viewer1), nullptr);
  testing::internal::CaptureStderr();
  // The different source object is refused first. The next call repeats the matching one, and so
  // gets as far as the check for a record that is already in the list.
  EXPECT_EQ(place(r, SEI_AtTail, nullptr, SES_Pliv, &viewer2), nullptr);
  EXPECT_EQ(place(r, SEI_AtTail, nullptr, SES_Pliv, &viewer1), nullptr);  // already in the list
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Attempting to assign a Srcp to a structure that has a different Srcp."), std::string::npos);
  EXPECT_NE(err.find("EngineData is already in the list"), std::string::npos);
  // Help and Redisplay are in the list once each; neither refused call added an element.
  EXPECT_EQ(list->size, 2);
}

TEST_F(CommandList, MatricesAndVectorsByValueBelongToTheRecord) {
  EngineData *ed = PLIV_InitializeEngineListData(SE_SetNodeColor);
  float r0[3] = {1, 2, 3}, r1[3] = {4, 5, 6};
  float *rows[2] = {r0, r1};
  testing::internal::CaptureStderr();
  // A matrix given as row pointers carries no dimensions, so N_rows and N_cols must be set on the
  // record before the call. The refusal leaves the record unplaced and fm unfilled, which lets the
  // same record be used again below.
  EXPECT_EQ(PLIV_RegisterEngineListCommand(list, ed, SEF_fm, rows, SES_Pliv, nullptr, false, SEI_AtTail, nullptr),
            nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Error PLIV_RegisterEngineListCommand: EngineData->N_rows or EngineData->N_cols is 0.\n");
  ed->N_rows = 2;
  ed->N_cols = 3;
  DListElmt *el = PLIV_RegisterEngineListCommand(list, ed, SEF_fm, rows, SES_Pliv, nullptr, false, SEI_AtTail, nullptr);
  ASSERT_NE(el, nullptr);
  // The flag tells the freeing code that the matrix is the record's own copy.
  EXPECT_EQ(ed->fm_owned, 1);
  // The element is 6 when copied. Setting the caller's row to 60 afterwards must leave fm[1][2] at
  // 6, which holds only if the rows themselves were copied and not just their pointers.
  r1[2] = 60;
  EXPECT_EQ(ed->fm[0][0], 1.0f);
  EXPECT_EQ(ed->fm[1][2], 6.0f);

  int v[2] = {7, 8};
  PLIV_IntVector iv{2, v};
  // The vector's struct and its numbers are both copied, so clearing v[0] below leaves 7 in the
  // record.
  EXPECT_EQ(PLIV_RegisterEngineListCommand(list, ed, SEF_ivec, &iv, SES_Pliv, nullptr, false, SEI_In, el), el);
  v[0] = 0;
  EXPECT_EQ(ed->ivec_owned, 1);
  EXPECT_EQ(ed->ivec->n, 2);
  EXPECT_EQ(ed->ivec->v[0], 7);
  // A count of 0 with null data is a valid empty vector: the record gets a struct of its own with
  // nothing in it. A count of 0 with non-null data is refused, as a later test shows.
  PLIV_FloatVector empty{0, nullptr};
  EXPECT_EQ(PLIV_RegisterEngineListCommand(list, ed, SEF_fvec, &empty, SES_Pliv, nullptr, false, SEI_In, el), el);
  EXPECT_EQ(ed->fvec->n, 0);
  EXPECT_EQ(ed->fvec->v, nullptr);

  // Dimensions cleared after the copy: reported, and the copy is still freed.
  ed->N_rows = 0;
  testing::internal::CaptureStderr();
  EXPECT_TRUE(PLIV_ReleaseEngineListElement(list, el));
  // The message ends with the terminal's bell character, which is part of the compared text.
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error PLIV_FreeEngineListData: N_rows or N_cols are 0.\n\a");
  EXPECT_EQ(list->size, 0);
}

// A record whose code was cleared or spoiled is still placed, after the
// message; a by-value vector or matrix over a preset one fails (silently
// for ivec).
TEST_F(CommandList, EmptyCodesArePlacedAndPresetVectorsRefused) {
  // The initializer gives no record for codes that are not real commands, so a good record is made
  // first and its code is overwritten.
  for (int code : {SE_Empty, SE_BadCode}) {
    EngineData *ed = PLIV_InitializeEngineListData(SE_Redisplay);
    ed->CommandCode = code;
    testing::internal::CaptureStderr();
    EXPECT_NE(place(ed, SEI_AtTail), nullptr) << code;
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              code == SE_Empty ? "Error in PLIV_RegisterEngineListCommand: Empty code string.\n"
                               : "Error in PLIV_RegisterEngineListCommand: Bad code string.\n");
  }
  EXPECT_EQ(list->size, 2);

  EngineData *ed = PLIV_InitializeEngineListData(SE_HighlightNodes);
  int v[2] = {1, 2};
  float fv[2] = {1, 2};
  // The held and given vectors share the same numbers, so a refusal can only come from the
  // record's pointer being set, not from differing contents.
  PLIV_IntVector held{2, v}, given{2, v};
  PLIV_FloatVector fheld{2, fv}, fgiven{2, fv};
  // The pointers are set directly and not through a registering call, so the ownership flags stay
  // clear.
  ed->ivec = &held;
  ed->fvec = &fheld;
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_RegisterEngineListCommand(list, ed, SEF_ivec, &given, SES_Pliv, nullptr, false, SEI_AtTail, nullptr),
            nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_RegisterEngineListCommand(list, ed, SEF_fvec, &fgiven, SES_Pliv, nullptr, false, SEI_AtTail, nullptr),
            nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Error PLIV_RegisterEngineListCommand: Passing by value and EngineData->fvec is not NULL. Clean up your "
            "act.\n");
  EXPECT_EQ(ed->ivec, &held);
  // A preset matrix fails with its message.
  float frow[1] = {1}, *fm[1] = {frow};
  int irow[1] = {1}, *im[1] = {irow};
  // Dimensions of 1 by 1 get the calls past the zero-dimension check, so that the preset pointers
  // are what stops them.
  ed->N_rows = ed->N_cols = 1;
  ed->fm = fm;
  ed->im = im;
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_RegisterEngineListCommand(list, ed, SEF_fm, fm, SES_Pliv, nullptr, false, SEI_AtTail, nullptr),
            nullptr);
  EXPECT_EQ(PLIV_RegisterEngineListCommand(list, ed, SEF_im, im, SES_Pliv, nullptr, false, SEI_AtTail, nullptr),
            nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Error PLIV_RegisterEngineListCommand: Passing by value and EngineData->fm is not NULL. Clean up your "
            "act.\nError PLIV_RegisterEngineListCommand: Passing by value and EngineData->im is not NULL. Clean up "
            "your act.\n");
  EXPECT_EQ(ed->fm, fm);
  // The four pointers lead to arrays and structs on this function's stack. They are cleared first
  // so that freeing the record has nothing of the test's to deal with.
  ed->fm = nullptr;
  ed->im = nullptr;
  ed->ivec = nullptr;
  ed->fvec = nullptr;
  PLIV_FreeEngineListData(ed);
}

TEST_F(CommandList, PassByPointerOnlyForMatricesAndVectors) {
  // A common log is installed because this refusal is a logged report, unlike the plain lines of
  // the other checks; the test looks for it both on standard error and in the log.
  DList *log = PLIV_CreateMessageList();
  PLIV_set_message_log(log);
  EngineData *ed = PLIV_InitializeEngineListData(SE_HighlightNodes);
  int i = 1;
  testing::internal::CaptureStderr();
  // A plain int cannot be passed by pointer, and the refusal leaves ed unplaced and ready for the
  // ivec call below.
  EXPECT_EQ(PLIV_RegisterEngineListCommand(list, ed, SEF_i, &i, SES_Pliv, nullptr, true, SEI_AtTail, nullptr), nullptr);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("--     Error PLIV_RegisterEngineListCommand ("), std::string::npos) << err;
  ASSERT_EQ(log->size, 1);  // logged
  EXPECT_STREQ(static_cast<PLIV_MessageData *>(log->head->data)->text,
               "Cannot use PassByPointer except with SEF_im || SEF_fm || SEF_ivec || SEF_fvec");

  int v[3] = {1, 2, 3};
  PLIV_IntVector mine{3, v};
  DListElmt *el =
      PLIV_RegisterEngineListCommand(list, ed, SEF_ivec, &mine, SES_Pliv, nullptr, true, SEI_AtTail, nullptr);
  ASSERT_NE(el, nullptr);
  // Passing by pointer stores the caller's address without a copy. The ownership flag stays 0, so
  // the caller keeps the vector and must keep it alive as long as the record uses it.
  EXPECT_EQ(ed->ivec, &mine);
  EXPECT_EQ(ed->ivec_owned, 0);
  // A count of 0 contradicts the non-null data, so the vector is refused instead of being taken as
  // empty.
  PLIV_IntVector bad{0, v};
  testing::internal::CaptureStderr();
  EngineData *ed2 = PLIV_InitializeEngineListData(SE_HighlightNodes);
  EXPECT_EQ(PLIV_RegisterEngineListCommand(list, ed2, SEF_ivec, &bad, SES_Pliv, nullptr, false, SEI_AtTail, nullptr),
            nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Error PLIV_RegisterEngineListCommand: ivec->n <= 0 while ivec->v is not NULL. Clean up your act.\n");
  // This record never entered the list, so the test still owns it.
  PLIV_FreeEngineListData(ed2);
  EXPECT_TRUE(PLIV_ReleaseEngineListElement(list, el));  // leaves the caller's vector alone
  EXPECT_EQ(mine.v, v);
  // The log is uninstalled before it is destroyed; otherwise the next report would write into a
  // freed list.
  PLIV_set_message_log(nullptr);
  PLIV_EmptyDestroyList(log);
}

TEST_F(CommandList, DestroyingAndRunningLists) {
  EngineData *ed = PLIV_InitializeEngineListData(SE_Redisplay);
  DListElmt *el = place(ed, SEI_AtHead);
  testing::internal::CaptureStderr();
  // A list that still has elements is not destroyed, and the same pointer comes back so that the
  // caller can empty it and go on using it.
  EXPECT_EQ(PLIV_DestroyList(list), list);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error PLIV_DestroyList: list still contains elements.\n");
  EXPECT_TRUE(PLIV_ReleaseEngineListElement(list, el));
  // An empty list answers 0, which is no real command's code.
  EXPECT_EQ(PLIV_GetListNextCommand(list), 0);
  EXPECT_EQ(shown(), "PLIV_ShowList: Empty List.\n");

  place(PLIV_InitializeEngineListData(SE_Home), SEI_AtTail);
  place(PLIV_InitializeEngineListData(SE_Help), SEI_AtTail);
  // The engine takes the address of the list pointer because it destroys the list when the
  // commands are used up and sets the caller's pointer to null. TearDown then receives that null.
  EXPECT_TRUE(PLIV_run_engine(&list));  // no viewer: the list is consumed
  EXPECT_EQ(list, nullptr);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PLIV_run_engine(&list));
  // Destroying a null list is silent: the three expected messages come from the engine, the
  // listing and the freeing of a null record.
  EXPECT_EQ(PLIV_EmptyDestroyList(nullptr), nullptr);
  PLIV_ShowList(nullptr, stderr);
  PLIV_FreeEngineListData(nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Error PLIV_Engine: Nothing to do.\nPLIV_ShowList: NULL List.\n"
            "Warning PLIV_FreeEngineListData: ED is null, nothing to do!\n");
}

TEST(CommandListChecks, NullListsAndRetiredEntryPoints) {
  EngineData *ed = PLIV_InitializeEngineListData(SE_Redisplay);
  testing::internal::CaptureStderr();
  // With no list to enter, the record stays with the caller, who frees it at the end of the test.
  EXPECT_EQ(
      PLIV_RegisterEngineListCommand(nullptr, ed, SEF_Empty, nullptr, SES_Pliv, nullptr, false, SEI_AtHead, nullptr),
      nullptr);
  // The retired entry points return false, and each one's message names the function that takes
  // its place.
  EXPECT_FALSE(PLIV_RegisterEngineData());
  EXPECT_FALSE(PLIV_FreeEngineData());
  EXPECT_FALSE(PLIV_ReleaseEngineData());
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("list has not been initialized.\n"), std::string::npos) << err;
  EXPECT_NE(err.find("Must use PLIV_RegisterEngineListCommand instead.\n"), std::string::npos);
  EXPECT_NE(err.find("Must use PLIV_FreeEngineListData instead.\n"), std::string::npos);
  EXPECT_NE(err.find("Must use PLIV_ReleaseEngineListElement instead.\n"), std::string::npos);
  PLIV_FreeEngineListData(ed);
}

}  // namespace
