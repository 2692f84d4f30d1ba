// Creation of the common fields from the environment, and the group list.

#include "viewer/common_fields.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "surface/colour/colour_database.h"
#include "surface/colour/standard_colour_maps.h"
#include "surface/link/link_streams.h"
#include "tests/support/env_guard.h"
#include "viewer/common_fields_info.h"
#include "viewer/common_fields_lifetime.h"
#include "viewer/setup/viewer_groups.h"

namespace {

// "<prefix><number>"
std::string tag(const char *prefix, int i) {
  // Holds the prefix and number with room to spare: the callers' longest text is "g99". A longer
  // one would be cut by snprintf, not overflow.
  char buf[32];
  std::snprintf(buf, sizeof buf, "%s%d", prefix, i);
  return buf;
}

// Every variable creation reads.
const char *const kCreationVars[] = {
    "PLIV_LockViewers",      "PLIV_SwapButtons_1_3",      "PLIV_ColorPattern",
    "PLIV_WindowOffset",     "PLIV_SameSurfCont",         "PLIV_HomeAfterPrying",
    "PLIV_WarnBeforeClose",  "PLIV_NumForeSmoothing",     "PLIV_NumFinalSmoothing",
    "PLIV_ThresholdScalePower", "PLIV_SnapshotOverSampling", "PLIV_ColorMixingMode",
    "PLIV_AllowDsetReplacement", "PLIV_NoDuplicatesInRecorder", "PLIV_ColorMapRotationFraction",
    "PLIV_Transparency_Step", "PLIV_AutoRecordPrefix"};

// Gives a test the same start whatever the caller's shell has set. Declare it before the record:
// locals are destroyed in reverse order, so the fields are released while the guard still stands.
struct CleanEnv {
  EnvGuard env;
  CleanEnv() {
    // A null value stands for "not set". A variable that creation starts to read must be added to
    // the list above, or the defaults checked below depend on the machine.
    for (const char *v : kCreationVars) env.set(v, nullptr);
  }
};

// Lets a unique_ptr release the record through its own routine, so a failed ASSERT, which returns
// from the test early, still frees it. The routine's bool result is dropped here;
// ReleaseTakesTheColourDatabase checks it.
struct CfDeleter {
  void operator()(PLIV_CommonFields *cf) const { PLIV_Free_CommonFields(cf); }
};
using CfPtr = std::unique_ptr<PLIV_CommonFields, CfDeleter>;

// Pins the value creation gives when no variable says otherwise. The fallback rows of the next
// test lead back to many of these same defaults.
TEST(CommonFields, DefaultsWithNothingSet) {
  CleanEnv clean;
  testing::internal::CaptureStderr();
  CfPtr cf(PLIV_Create_CommonFields());
  // The capture ends before the first ASSERT. An early return with it still open would make the
  // next CaptureStderr abort, since gtest allows one at a time.
  std::string err = testing::internal::GetCapturedStderr();
  ASSERT_NE(cf, nullptr);
  EXPECT_EQ(err, "");
  EXPECT_EQ(cf->PointerSize, 8);
  for (int i = 0; i < PLIV_MAX_SURF_VIEWERS; ++i) {
    EXPECT_EQ(cf->ViewerLock[i], PLIV_I_Lock);
    EXPECT_TRUE(cf->ViewPointLocked[i]);
  }
  EXPECT_FALSE(cf->SwapButtons_1_3);
  // ASSERT and not EXPECT for pointers that are followed next: a null must end the test here, not
  // crash the whole run.
  ASSERT_NE(cf->X, nullptr);
  EXPECT_EQ(cf->X->ColorPattern, PLIV_CP_EURO);
  EXPECT_EQ(cf->X->WinOffsets[0], -1);
  EXPECT_EQ(cf->X->WinOffsets[1], -1);
  EXPECT_TRUE(cf->X->UseSameSurfCont);
  EXPECT_TRUE(cf->X->WarnClose);
  EXPECT_EQ(cf->X->NumForeSmoothing, 0);
  EXPECT_EQ(cf->X->NumFinalSmoothing, 0);
  EXPECT_EQ(cf->X->AppContext, nullptr);
  EXPECT_EQ(cf->X->AllMaskCont, nullptr);
  ASSERT_NE(cf->X->PlivCont, nullptr);
  EXPECT_TRUE(cf->X->PlivCont->QuitAsksFirst);
  ASSERT_NE(cf->X->PlivCont->Lock_rbg, nullptr);
  EXPECT_EQ(cf->X->PlivCont->Lock_rbg->N_Groups, 10);
  EXPECT_EQ(cf->X->PlivCont->Lock_rbg->N_Buttons, 3);
  ASSERT_NE(cf->X->DrawROI, nullptr);
  EXPECT_TRUE(cf->X->DrawROI->DeleteAsksFirst);
  EXPECT_EQ(cf->X->DrawROI->SaveMode, 2);
  EXPECT_EQ(cf->X->DrawROI->SaveWhat, 2);
  EXPECT_EQ(cf->X->DrawROI->WhatDist, 1);
  ASSERT_NE(cf->X->GLX_Current, nullptr);
  EXPECT_EQ(cf->X->GLX_Current->drawable, -1);
  EXPECT_STREQ(cf->X->GLX_Current->label, "");
  EXPECT_TRUE(cf->HomeAfterPrying);
  EXPECT_EQ(cf->ThresholdScalePower, 2);
  EXPECT_EQ(cf->SnapshotOverSampling, 1);
  EXPECT_NE(cf->MessageList, nullptr);
  EXPECT_FALSE(cf->ROI_DrawMode);
  EXPECT_TRUE(cf->ROI_ContourMode);
  EXPECT_FALSE(cf->ROI_PenMode);
  EXPECT_GE(cf->ROI_DatumType, 0);
  EXPECT_EQ(cf->BrushStrokeMode, 1);
  EXPECT_EQ(cf->ColorMixingMode, PLIV_ORIG_MIX_MODE);
  // A new record already has one group, so "ANY" is index 0 and the first registered name gets
  // index 1. The group tests below count on this.
  EXPECT_EQ(cf->N_Group, 1);
  EXPECT_STREQ(cf->GroupList[0], "ANY");
  ASSERT_NE(cf->DsetList, nullptr);
  EXPECT_EQ(cf->DsetList->size, 0);
  EXPECT_TRUE(cf->AllowDsetReplacement);
  EXPECT_TRUE(cf->NoDuplicatesInRecorder);
  EXPECT_EQ(cf->ClipPlaneCount, 0);
  EXPECT_EQ(cf->TimerCount, 0);
  // No timer is in use, yet slots 0 and 49 already hold -1: the mark is written at creation, not
  // when a timer is first used.
  EXPECT_EQ(cf->Timer[0].lastcall, -1.0);
  EXPECT_EQ(cf->Timer[49].lastcall, -1.0);
  ASSERT_NE(cf->cwd, nullptr);
  // 0.05 has no exact binary form, so the comparison is made in float against a float literal.
  EXPECT_FLOAT_EQ(cf->ColorMapRotationFraction, 0.05f);
  EXPECT_EQ(cf->TransparencyStep, 4);
  ASSERT_NE(cf->XformList, nullptr);
  ASSERT_NE(cf->CallbackList, nullptr);
  // the lists own their records from the start
  EXPECT_NE(cf->XformList->destroy, nullptr);
  EXPECT_NE(cf->CallbackList->destroy, nullptr);
  // -1 means no viewer, because 0 is a valid index (viewer 'A').
  EXPECT_EQ(cf->PointerLastInViewer, -1);
  ASSERT_NE(cf->autorecord, nullptr);
  EXPECT_STREQ(cf->autorecord->FileName, "autorecord");
  // A null list is a normal state here: the report test below expects it to be printed as
  // "SaveList: 0 elements".
  EXPECT_EQ(cf->SaveList, nullptr);
  EXPECT_EQ(cf->LastEvent, nullptr);
  EXPECT_EQ(cf->N_DriverCommands, 0);
}

// One variable, the field it sets, the value expected and a piece of the
// warning (empty: no output at all).
struct EnvCase {
  // The one variable set for the row; the other creation variables are unset.
  const char *name;
  const char *value;
  // A reader function instead of a member pointer, so that one table can reach nested records,
  // array elements and fields of different types, all widened to double.
  std::function<double(const PLIV_CommonFields &)> field;
  double expected;
  // Matched as a substring of what creation prints, so the rest of the message may change freely.
  // An empty text is a stricter check: nothing at all may be printed.
  const char *warning;
};

// Each row makes a new record with a single variable set, so no row can influence another.
TEST(CommonFields, EnvironmentValuesAndTheirFallbacks) {
  auto pattern = [](const PLIV_CommonFields &c) { return double(c.X->ColorPattern); };
  // Text that cannot be read as two numbers gives 0, not the default -1: "15" and "AUTO" both end
  // at 0 with a warning, while "Auto" gives -1 silently.
  auto offx = [](const PLIV_CommonFields &c) { return double(c.X->WinOffsets[0]); };
  auto offy = [](const PLIV_CommonFields &c) { return double(c.X->WinOffsets[1]); };
  // Upper case counts here: "NO" turns the flag off, but "no" warns and leaves it at 1.
  auto same = [](const PLIV_CommonFields &c) { return double(c.X->UseSameSurfCont); };
  // This variable and PLIV_LockViewers take lower-case words and ignore others without a warning:
  // "y" leaves the swap at 0 and the locks at 1.
  auto swap = [](const PLIV_CommonFields &c) { return double(c.SwapButtons_1_3); };
  auto locked = [](const PLIV_CommonFields &c) { return double(c.ViewPointLocked[9]); };
  auto power = [](const PLIV_CommonFields &c) { return double(c.ThresholdScalePower); };
  // Both ends of the range are tried: 10 is kept, while 0 and 11 warn and fall back to 1.
  auto over = [](const PLIV_CommonFields &c) { return double(c.SnapshotOverSampling); };
  auto transp = [](const PLIV_CommonFields &c) { return double(c.TransparencyStep); };
  // The upper limit is inclusive: 0.99 is kept, and 0.995 returns to 0.05 with a warning.
  auto rot = [](const PLIV_CommonFields &c) { return double(c.ColorMapRotationFraction); };
  // A fraction is cut, not rounded or refused: "3.7" gives 3 silently. A negative count warns and
  // gives 0.
  auto fore = [](const PLIV_CommonFields &c) { return double(c.X->NumForeSmoothing); };
  auto mix = [](const PLIV_CommonFields &c) { return double(c.ColorMixingMode); };
  auto repl = [](const PLIV_CommonFields &c) { return double(c.AllowDsetReplacement); };
  auto dups = [](const PLIV_CommonFields &c) { return double(c.NoDuplicatesInRecorder); };
  const EnvCase cases[] = {
      {"PLIV_ColorPattern", "ORNU", pattern, PLIV_CP_ORNU, ""},
      {"PLIV_ColorPattern", "REDUDEZ", pattern, PLIV_CP_REDUDEZ, ""},
      {"PLIV_ColorPattern", "euro", pattern, PLIV_CP_EURO, "Unrecognized option euro for PLIV_ColorPattern."},
      {"PLIV_WindowOffset", "10 20", offx, 10, ""},
      {"PLIV_WindowOffset", "10 20", offy, 20, ""},
      {"PLIV_WindowOffset", "Auto", offx, -1, ""},
      {"PLIV_WindowOffset", "15", offx, 0, "variable PLIV_WindowOffset of (15). Setting offset to 0"},
      {"PLIV_WindowOffset", "AUTO", offy, 0, "Syntax error in environment"},
      {"PLIV_SameSurfCont", "NO", same, 0, ""},
      {"PLIV_SameSurfCont", "no", same, 1, "Bad value for environment variable UseSameSurfCont"},
      {"PLIV_SwapButtons_1_3", "yes", swap, 1, ""},
      {"PLIV_SwapButtons_1_3", "y", swap, 0, ""},
      {"PLIV_LockViewers", "no", locked, 0, ""},
      {"PLIV_LockViewers", "y", locked, 1, ""},
      {"PLIV_ThresholdScalePower", "1", power, 2, "PLIV_ThresholdScalePower.\nAssuming default of 2"},
      {"PLIV_ThresholdScalePower", "3", power, 3, ""},
      {"PLIV_SnapshotOverSampling", "11", over, 1, "PLIV_SnapshotOverSampling.\nAssuming default of 1"},
      {"PLIV_SnapshotOverSampling", "0", over, 1, "Assuming default of 1"},
      {"PLIV_SnapshotOverSampling", "10", over, 10, ""},
      {"PLIV_Transparency_Step", "3", transp, 3, ""},
      {"PLIV_Transparency_Step", "9", transp, 4, "are outside valid range of [1 .. 8]."},
      {"PLIV_ColorMapRotationFraction", "0.995", rot, 0.05f, "outside valid range of [0.01 .. 0.99]"},
      {"PLIV_ColorMapRotationFraction", "0.99", rot, 0.99f, ""},
      {"PLIV_NumForeSmoothing", "-2", fore, 0, "PLIV_NumForeSmoothing\nAssuming default of 0"},
      {"PLIV_NumForeSmoothing", "3.7", fore, 3, ""},
      {"PLIV_ColorMixingMode", "MOD1", mix, PLIV_MOD1_MIX_MODE, ""},
      {"PLIV_ColorMixingMode", "mod1", mix, PLIV_ORIG_MIX_MODE, "Unrecognized option mod1 for PLIV_ColorMixingMode"},
      {"PLIV_AllowDsetReplacement", "NO", repl, 0, ""},
      {"PLIV_AllowDsetReplacement", "maybe", repl, 1, "PLIV_AllowDsetReplacement\nAssuming default of YES"},
      {"PLIV_NoDuplicatesInRecorder", "x", dups, 1, "  PLIV_NoDuplicatesInRecorder\nAssuming default of YES"},
  };
  for (const EnvCase &c : cases) {
    // All rows fail at the same source lines, so the traces are what tells which variable and
    // value was being tried.
    SCOPED_TRACE(c.name);
    SCOPED_TRACE(c.value);
    // Made inside the loop, so the variable set for one row is cleared again before the next.
    CleanEnv clean;
    clean.env.set(c.name, c.value);
    testing::internal::CaptureStderr();
    CfPtr cf(PLIV_Create_CommonFields());
    std::string err = testing::internal::GetCapturedStderr();
    ASSERT_NE(cf, nullptr);
    // Float fields compare equal because the expected value is widened from the same float: 0.05f
    // on both sides, not the double 0.05.
    EXPECT_DOUBLE_EQ(c.field(*cf), c.expected);
    if (c.warning[0] == '\0')
      EXPECT_EQ(err, "");
    else
      EXPECT_NE(err.find(c.warning), std::string::npos) << err;
  }
}

// Releasing the fields takes the colour database with them and empties its
// slot, so the next look-up builds a new one instead of reading freed maps.
TEST(CommonFields, ReleaseTakesTheColourDatabase) {
  CleanEnv clean;
  // PLIV_CmapsDir is not among the variables CleanEnv clears, so it is unset separately; the maps
  // found then do not depend on the caller's setting.
  EnvGuard env;
  env.set("PLIV_CmapsDir", nullptr);
  // A plain pointer, because the test releases the record itself and checks the result; a CfPtr
  // would free it a second time.
  PLIV_CommonFields *cf = PLIV_Create_CommonFields();
  ASSERT_NE(cf, nullptr);
  // This look-up is what fills the database slot; the next line confirms it, so the null after the
  // release means something.
  ASSERT_NE(PLIV_FindNamedColMap("byr64"), nullptr);
  ASSERT_NE(PLIV_ColorDb_Get(), nullptr);
  EXPECT_TRUE(PLIV_Free_CommonFields(cf));
  EXPECT_EQ(PLIV_ColorDb_Get(), nullptr);
  // No common fields exist at this point, so the look-up must be able to build the database
  // without them.
  PLIV_COLOR_MAP *again = PLIV_FindNamedColMap("byr64");
  ASSERT_NE(again, nullptr);
  // Reading a member proves that the map is usable, not merely a non-null pointer.
  EXPECT_EQ(again->N_Col, 64);
  // No record is left to take this second database with it, so it is released by hand. The report
  // test below expects "No Colormaps." and would fail if a database stayed loaded.
  PLIV_ColorDb_Release();
}

// The prefix is split after the last slash: "/tmp/rec/shot.jpg" gives the path "/tmp/rec/", slash
// kept, and the name "shot.jpg", extension kept.
TEST(CommonFields, AutoRecordPrefixIsParsed) {
  CleanEnv clean;
  clean.env.set("PLIV_AutoRecordPrefix", "/tmp/rec/shot.jpg");
  CfPtr cf(PLIV_Create_CommonFields());
  ASSERT_NE(cf, nullptr);
  ASSERT_NE(cf->autorecord, nullptr);
  EXPECT_STREQ(cf->autorecord->FileName, "shot.jpg");
  EXPECT_STREQ(cf->autorecord->Path, "/tmp/rec/");
  // A null prefix gives the same "autorecord" name as an unset variable. The result belongs to the
  // caller, unlike cf->autorecord, which goes with the record.
  PLIV_PARSED_NAME *pn = PLIV_SetAutoRecord(nullptr);
  ASSERT_NE(pn, nullptr);
  EXPECT_STREQ(pn->FileName, "autorecord");
  PLIV_Free_Parsed_Name(pn);
}

// The valid types are 0 to 2; the values just outside on both sides, -1 and 3, must give the
// fallback text and not read past the names.
TEST(CommonFields, ClipTypeNamesAndLockGroups) {
  EXPECT_STREQ(PLIV_ClipTypeName(0), "No_type");
  EXPECT_STREQ(PLIV_ClipTypeName(1), "Screen_Clip");
  EXPECT_STREQ(PLIV_ClipTypeName(2), "All_Objects_Clip");
  EXPECT_STREQ(PLIV_ClipTypeName(3), "Bad value");
  EXPECT_STREQ(PLIV_ClipTypeName(-1), "Bad value");
  testing::internal::CaptureStderr();
  // Zero groups is treated as a failure with a message, not as an empty set of buttons.
  EXPECT_EQ(PLIV_CreateLock_rbg(0, 3), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Error PLIV_CreateLock_rbg: Failed to allocate."),
            std::string::npos);
  PLIV_LockRadioGroup *rb = PLIV_CreateLock_rbg(2, 3);
  ASSERT_NE(rb, nullptr);
  // The buttons are one flat array of groups times buttons per group, here 2 * 3 = 6, all null
  // until widgets exist.
  for (int i = 0; i < 6; ++i) EXPECT_EQ(rb->ToggleButtons[i], nullptr);
  PLIV_FreeLock_rbg(rb);
}

TEST(Groups, RegisterLookupAndLimit) {
  CleanEnv clean;
  CfPtr cf(PLIV_Create_CommonFields());
  ASSERT_NE(cf, nullptr);
  // A null name means "ANY" in a look-up, whereas registering a null name is refused further down.
  EXPECT_EQ(PLIV_WhichGroup(cf.get(), nullptr), 0);  // "ANY"
  // Names are matched with their case, and -1 means absent.
  EXPECT_EQ(PLIV_WhichGroup(cf.get(), "any"), -1);
  // Starts at 1 because "ANY" holds slot 0: g1 to g99 take indexes 1 to 99 and fill the list to
  // its limit of 100.
  for (int i = 1; i < PLIV_MAX_N_GROUPS; ++i)
    ASSERT_TRUE(PLIV_RegisterGroup(cf.get(), tag("g", i).c_str()));
  EXPECT_EQ(cf->N_Group, 100);
  // A known name succeeds even with the list full, so the look-up has to come before the limit
  // check. The count below stays at 100, which shows that no duplicate was added.
  EXPECT_TRUE(PLIV_RegisterGroup(cf.get(), "g7"));  // already there
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PLIV_RegisterGroup(cf.get(), "one_too_many"));
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Exceeding maximum number of groups allowed."), std::string::npos);
  EXPECT_EQ(cf->N_Group, 100);
  EXPECT_EQ(PLIV_WhichGroup(cf.get(), "g99"), 99);
  EXPECT_EQ(PLIV_WhichGroup(cf.get(), "one_too_many"), -1);
  // One capture covers three bad calls; the two texts checked afterwards come from different
  // routines.
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PLIV_RegisterGroup(cf.get(), nullptr));
  EXPECT_FALSE(PLIV_RegisterGroup(nullptr, "x"));
  EXPECT_EQ(PLIV_WhichGroup(nullptr, "ANY"), -1);
  err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("NULL gname or !cf"), std::string::npos);
  EXPECT_NE(err.find("Null nm"), std::string::npos);
}

// A surface list registers its group only when it has exactly one.
TEST(Groups, SurfaceListRegistersItsOneGroup) {
  CleanEnv clean;
  CfPtr cf(PLIV_Create_CommonFields());
  ASSERT_NE(cf, nullptr);
  PLIV_SurfSpecFile spec;
  ASSERT_TRUE(PLIV_AllocSpecFields(&spec));
  // The name is in place before the counts are tried, so only N_GroupCount decides whether the
  // group is accepted.
  std::snprintf(spec.Group[0], PLIV_SPEC_TEXT_SIZE, "subj7");
  for (int count : {0, 2}) {
    spec.N_GroupCount = count;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(PLIV_RegisterSpecGroup(cf.get(), &spec)) << count;
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("--     Error PLIV_RegisterSpecGroup ("), std::string::npos) << err;
    EXPECT_NE(err.find("!Spec || Spec->N_Groups != 1. This is unacceptable."), std::string::npos) << err;
  }
  // The two refused calls must leave the list untouched; the same name then gets index 1, next
  // after "ANY".
  EXPECT_EQ(PLIV_WhichGroup(cf.get(), "subj7"), -1);
  spec.N_GroupCount = 1;
  EXPECT_TRUE(PLIV_RegisterSpecGroup(cf.get(), &spec));
  EXPECT_EQ(PLIV_WhichGroup(cf.get(), "subj7"), 1);
  // The message is captured only to keep it out of the test output; its text is dropped.
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PLIV_RegisterSpecGroup(cf.get(), nullptr));
  testing::internal::GetCapturedStderr();
  // The spec record is a local, but its fields were allocated above and need their own release.
  EXPECT_TRUE(PLIV_FreeSpecFields(&spec));
}

TEST(Groups, AssembledListIsSorted) {
  CleanEnv clean;
  PLIV_CommonFields *saved = PLIVg_CF;
  CfPtr cf(PLIV_Create_CommonFields());
  ASSERT_NE(cf, nullptr);
  // PLIV_AssembleGroupList takes no argument and reads the global record, so the test's own record
  // is put there for the call.
  PLIVg_CF = cf.get();
  for (const char *g : {"b", "a", "c", "B"}) ASSERT_TRUE(PLIV_RegisterGroup(cf.get(), g));
  PLIV_ASSEMBLE_LIST_STRUCT *str = PLIV_AssembleGroupList();
  // The old pointer returns before the result is checked, so a failed ASSERT below cannot leave
  // the global pointing at a record that cf has freed.
  PLIVg_CF = saved;
  ASSERT_NE(str, nullptr);
  ASSERT_EQ(str->N_Entries, 5);
  // The order is by character code, so capitals precede small letters: "B" comes before "a"
  // although it was registered last.
  const char *expected[] = {"ANY", "B", "a", "b", "c"};
  for (int i = 0; i < 5; ++i) {
    EXPECT_STREQ(str->Entries[i], expected[i]);
    // Groups are bare names, so no object stands behind an entry.
    EXPECT_EQ(str->Objects[i], nullptr);
  }
  EXPECT_EQ(PLIV_FreeAssembleListStruct(str), nullptr);
  // Without common fields the result is still a list, with no entries, not a null pointer. It must
  // be freed like any other.
  PLIVg_CF = nullptr;
  str = PLIV_AssembleGroupList();
  PLIVg_CF = saved;
  ASSERT_NE(str, nullptr);
  EXPECT_EQ(str->N_Entries, 0);
  EXPECT_EQ(str->Entries, nullptr);
  PLIV_FreeAssembleListStruct(str);
}

}  // namespace

namespace {

TEST(CommonFieldsReport, SectionsAndMissingParts) {
  char *s = PLIV_CommonFieldsInfo(nullptr, 0);
  EXPECT_STREQ(s, " NULL cf structure.\n");
  // The report is always new text that the caller frees, even for a null record.
  std::free(s);

  CleanEnv clean;
  clean.env.set("PLIV_DsetColorMap", "bgyr64");
  CfPtr cf(PLIV_Create_CommonFields());
  ASSERT_NE(cf, nullptr);
  ASSERT_TRUE(PLIV_RegisterGroup(cf.get(), "subj1"));
  // The link table is shared by the whole process, so it is copied first and written back once the
  // report is made; otherwise link 5 would stay changed for later tests.
  PLIV_LinkFields *links = PLIV_link_fields();
  const PLIV_LinkFields saved = *links;
  ASSERT_TRUE(PLIV_Assign_HostName(links, nullptr, 5));
  // The port is read from the table, not written as a number, so the check holds whatever port the
  // link has. A null host name is expected to become 127.0.0.1.
  const std::string link5 = "   ZarlStream: tcp:127.0.0.1:" + std::to_string(links->Port[5]) + "\n";
  std::unique_ptr<char, decltype(&std::free)> full(PLIV_CommonFieldsInfo(cf.get(), 1), &std::free);
  *links = saved;
  ASSERT_NE(full, nullptr);
  const std::string text(full.get());
  EXPECT_NE(text.find(link5), std::string::npos) << link5;
  for (const char *piece :
       {"   X struct\n   NumForeSmoothing 0, NumFinalSmmothing 0\n   WarnClose 1, UseSameSurfCont 1, \n"
        "   SameSurfContOpen 0 ButtonDown 0, WinOffsets -1 -1\n",
        "   Available Groups: 2\n      Group[0]: ANY\n      Group[1]: subj1\n", "   PointerSize = 8\n",
        "DsetList (Allow Replacement = 1):\n", "PLIV's list of environment variables:\n",
        "   PLIV_DsetColorMap = bgyr64\n", "   No Colormaps.\n", "Pointer last seen in viewer: -1\n",
        "autorecord: ", "/autorecord\n", "SaveList: 0 elements\n", "0 Overlay Xforms in list.\n",
        "0 Callbacks in list.\n", "   GAVCORR-setup: NULL\n"})
    EXPECT_NE(text.find(piece), std::string::npos) << piece;
  // the ten links of the shared link table
  size_t n = 0;
  // Each search resumes one character after the last hit, which keeps the loop from finding the
  // same place forever.
  for (size_t at = text.find("   HostName: "); at != std::string::npos; at = text.find("   HostName: ", at + 1)) ++n;
  EXPECT_EQ(n, 10u);

  // a record without its shared part and dataset list
  PLIV_X_Shared *X = cf->X;
  DList *dsets = cf->DsetList;
  // The two parts are detached, not freed, to see how the report copes without them.
  cf->X = nullptr;
  cf->DsetList = nullptr;
  std::unique_ptr<char, decltype(&std::free)> bare(PLIV_CommonFieldsInfo(cf.get(), 0), &std::free);
  // Put back before any check, so the release of cf finds them again and they are not leaked.
  cf->X = X;
  cf->DsetList = dsets;
  const std::string btext(bare.get());
  EXPECT_NE(btext.find("   NULL X struct\n"), std::string::npos);
  EXPECT_NE(btext.find("NULL DsetList\n"), std::string::npos);

  // the loaded colour maps are listed, and go with the record
  PLIV_ColorDb_Set(PLIV_Build_Color_maps());
  ASSERT_NE(PLIV_ColorDb_Get(), nullptr);
  std::unique_ptr<char, decltype(&std::free)> maps(PLIV_CommonFieldsInfo(cf.get(), 0), &std::free);
  EXPECT_NE(std::string(maps.get()).find("   Colormaps:\n"), std::string::npos);
  EXPECT_EQ(std::string(maps.get()).find("No Colormaps."), std::string::npos);
  // Released here and not at the end of the scope, so that the next line can see the slot emptied.
  cf.reset();
  EXPECT_EQ(PLIV_ColorDb_Get(), nullptr);
}

}  // namespace
