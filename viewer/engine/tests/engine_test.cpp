// The command loop: order of commands (also those queued by a handler),
// the null list, bad and unknown codes, early stops, and the text-window
// commands with and without a display.

#include "viewer/engine/engine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "surface/log/command_lists.h"
#include "surface/log/message_log.h"
#include "viewer/common_fields.h"
#include "viewer/engine/text_window_commands.h"
#include "viewer/viewer_startup.h"

namespace {

std::vector<int> ran;

PLIV_EngineStep record(DList *, DListElmt *, EngineData *ED, PLIV_SurfaceViewer *, const char *) {
  ran.push_back(ED->CommandCode);
  return PLIV_ENGINE_NEXT;
}

// Queues Home (4) at the head and FOVreset (27) at the tail.
PLIV_EngineStep queue_more(DList *list, DListElmt *, EngineData *ED, PLIV_SurfaceViewer *sv, const char *) {
  ran.push_back(ED->CommandCode);
  PLIV_RegisterEngineListCommand(list, PLIV_InitializeEngineListData(SE_Home), SEF_Empty, nullptr, SES_Pliv, sv,
                                 false, SEI_AtHead, nullptr);
  PLIV_RegisterEngineListCommand(list, PLIV_InitializeEngineListData(SE_FOVreset), SEF_Empty, nullptr, SES_Pliv, sv,
                                 false, SEI_AtTail, nullptr);
  return PLIV_ENGINE_NEXT;
}

PLIV_EngineStep stop(DList *, DListElmt *, EngineData *ED, PLIV_SurfaceViewer *, const char *) {
  ran.push_back(ED->CommandCode);
  return PLIV_ENGINE_STOP;
}

// Releases every element of the list, its own among them.
PLIV_EngineStep empty_the_list(DList *list, DListElmt *, EngineData *ED, PLIV_SurfaceViewer *, const char *) {
  ran.push_back(ED->CommandCode);
  while (list->size > 0) PLIV_ReleaseEngineListElement(list, list->head);
  return PLIV_ENGINE_NEXT;
}

void add(DList *list, int code) {
  EngineData *ED = PLIV_InitializeEngineListData(code == 0 || code >= SE_BadCode ? 1 : code);
  ASSERT_NE(ED, nullptr);
  ASSERT_NE(PLIV_RegisterEngineListCommand(list, ED, SEF_Empty, nullptr, SES_Ornu, nullptr, false, SEI_AtTail, nullptr),
            nullptr);
  ED->CommandCode = code;  // 0, 92 and beyond cannot be registered: set afterwards
}

struct Handlers {
  Handlers(std::initializer_list<std::pair<int, PLIV_EngineHandler>> hs) {
    for (auto [code, h] : hs) scope.set(&PLIV_EngineHandlers::by_code, code, h);
    ran.clear();
  }
  PLIV_EngineHandlersScope scope;
};

TEST(Engine, RunsCommandsInOrderIncludingThoseAHandlerQueues) {
  Handlers h{{SE_Redisplay, queue_more}, {SE_Home, record}, {SE_FOVreset, record}, {SE_SetLookAt, record}};
  DList *list = PLIV_CreateList();
  add(list, SE_Redisplay);
  add(list, SE_SetLookAt);
  EXPECT_TRUE(PLIV_Engine(&list));
  EXPECT_EQ(list, nullptr);
  EXPECT_EQ(ran, (std::vector<int>{SE_Redisplay, SE_Home, SE_SetLookAt, SE_FOVreset}));
}

TEST(Engine, NullEmptyBadAndUnknownCodes) {
  Handlers h{{SE_Home, record}};
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PLIV_Engine(nullptr));
  DList *none = nullptr;
  EXPECT_FALSE(PLIV_Engine(&none));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error PLIV_Engine: Nothing to do.\nError PLIV_Engine: Nothing to do.\n");

  DList *list = PLIV_CreateList();
  EXPECT_TRUE(PLIV_Engine(&list));  // empty
  EXPECT_EQ(list, nullptr);

  // 92 is not understood, codes above it are released silently, a code
  // without a handler is refused by name; the commands behind them still
  // run.
  list = PLIV_CreateList();
  add(list, SE_BadCode);
  add(list, 93);
  add(list, 1000);
  add(list, SE_SetLookAt);
  add(list, SE_Home);
  testing::internal::CaptureStderr();
  EXPECT_TRUE(PLIV_Engine(&list));
  const std::string notUnderstood =
      "Error PLIV_Engine: Command ->BadCode<- Not understood. Perhaps Code is not defined in PLIV_CommandCode\n";
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            notUnderstood + "Error PLIV_Engine: Command ->SetLookAt<- (1) refused: " + PLIV_EngineRefusalReason(SE_SetLookAt) +
                ".\n");
  EXPECT_EQ(ran, std::vector<int>{SE_Home});
  EXPECT_EQ(list, nullptr);

  // Code 0: reported, nothing after it runs, and the list is not leaked.
  ran.clear();
  list = PLIV_CreateList();
  add(list, 0);
  add(list, SE_Home);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PLIV_Engine(&list));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "PLIV_Engine Error: Bad next element code\n");
  EXPECT_EQ(list, nullptr);
  EXPECT_TRUE(ran.empty());
}

TEST(Engine, AStoppingHandlerEndsTheRunAndTheListIsReleased) {
  Handlers h{{SE_OpenDrawROI, stop}, {SE_Home, record}};
  DList *list = PLIV_CreateList();
  add(list, SE_Home);
  add(list, SE_OpenDrawROI);
  add(list, SE_Home);
  EXPECT_FALSE(PLIV_Engine(&list));
  EXPECT_EQ(list, nullptr);
  EXPECT_EQ(ran, (std::vector<int>{SE_Home, SE_OpenDrawROI}));
}

// A release that fails after the element has left the head is reported and
// the run goes on; the emptied list ends it with success.
TEST(Engine, AFailedReleaseIsReportedAndTheRunGoesOn) {
  Handlers h{{SE_Redisplay, empty_the_list}, {SE_Home, record}};
  DList *list = PLIV_CreateList();
  add(list, SE_Redisplay);
  add(list, SE_Home);
  testing::internal::CaptureStderr();
  EXPECT_TRUE(PLIV_Engine(&list));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Error PLIV_Engine: Failed to Release element \n"), std::string::npos) << err;
  EXPECT_EQ(list, nullptr);
  EXPECT_EQ(ran, std::vector<int>{SE_Redisplay});
}

TEST(Engine, ViewerIsTheSourceObjectOnlyForViewerSources) {
  int dummy = 0;
  EngineData ED{};
  ED.Srcp = &dummy;
  for (int src = SES_Empty; src <= SES_Unknown; ++src) {
    ED.Src = src;
    const bool viewer = src >= SES_Pliv && src <= SES_PlivFromAny;
    EXPECT_EQ(PLIV_Engine_CommandViewer(&ED) != nullptr, viewer) << src;
  }
}

// A stand-in display: windows are numbered records of what they showed.
struct FakeWindow {
  std::string text, title;
  int scroll = -1, raised = 0;
};
std::vector<FakeWindow *> windows;
void *fake_create(int, const char *) {
  windows.push_back(new FakeWindow);
  return windows.back();
}
void fake_show(void *w, const char *text, const char *title, int scroll) {
  auto *f = static_cast<FakeWindow *>(w);
  f->text = text;
  f->title = title;
  f->scroll = scroll;
}
void fake_raise(void *w) { static_cast<FakeWindow *>(w)->raised++; }
char *fake_dot() { return strdup("dot help"); }
char *fake_usage() { return strdup("usage"); }

void run_one(int code, void *vp = nullptr, bool with_vp = false) {
  DList *list = PLIV_CreateList();
  EngineData *ED = PLIV_InitializeEngineListData(code);
  DListElmt *el = PLIV_RegisterEngineListCommand(list, ED, with_vp ? SEF_vp : SEF_Empty, vp, SES_Pliv, nullptr, false,
                                                 SEI_AtTail, nullptr);
  ASSERT_NE(el, nullptr);
  EXPECT_TRUE(PLIV_Engine(&list));
}

TEST(TextWindowCommands, HeadlessLogPathAndWindowsThroughTheDisplaySlot) {
  ASSERT_TRUE(PLIV_viewer_startup());
  // Headless: every logged message runs "UpdateLog", which shows nothing.
  testing::internal::CaptureStderr();
  EXPECT_TRUE(PLIV_RegisterMessage(PLIV_message_log(), "first", "test", MLK_Notice, MLA_Log));
  run_one(SE_Log);
  run_one(SE_UpdateLog);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(PLIVg_CF->X->LogWindow, nullptr);

  // Stand-ins for the windows: this tests the commands, not the windows.
  PLIV_TextWindowOpsScope scope;
  scope.set({fake_create, fake_show, fake_raise, fake_usage, nullptr, nullptr, fake_dot});
  run_one(SE_UpdateLog);  // no log window yet: nothing made
  EXPECT_TRUE(windows.empty());
  run_one(SE_Log);
  ASSERT_EQ(windows.size(), 1u);
  EXPECT_EQ(windows[0]->title, "PLIV log");
  EXPECT_NE(windows[0]->text.find("first"), std::string::npos);
  EXPECT_TRUE(PLIV_RegisterMessage(PLIV_message_log(), "second", "test", MLK_Notice, MLA_Log));  // runs UpdateLog
  EXPECT_EQ(windows[0]->title, "Message Log");
  EXPECT_EQ(windows[0]->scroll, 1);
  EXPECT_NE(windows[0]->text.find("second"), std::string::npos);
  EXPECT_EQ(windows[0]->raised, 1);

  run_one(SE_Help);
  char dot[] = "Dot";
  run_one(SE_Help_Xform, dot, true);  // the same general help window
  ASSERT_EQ(windows.size(), 2u);
  EXPECT_EQ(windows[1]->title, "PLIV Xform help");
  EXPECT_EQ(windows[1]->text, "dot help");
  run_one(SE_Whereami, nullptr, true);  // null vp: nothing
  EXPECT_EQ(windows.size(), 2u);

  for (FakeWindow *w : windows) delete w;
  windows.clear();
  PLIVg_CF->X->LogWindow = PLIVg_CF->X->HelpWindow = nullptr;
  PLIV_viewer_shutdown();
}

}  // namespace
