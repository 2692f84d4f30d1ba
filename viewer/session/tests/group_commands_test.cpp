// The group commands of the engine: a surface list record's group is registered and
// a return home and a redraw are queued; a surface list of several groups, or none
// at all, is refused with a message and the program goes on; the focus
// object changes only to an object that exists.
#include "viewer/session/group_commands.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "surface/loading/surface_list_file.h"
#include "viewer/common_fields.h"
#include "viewer/common_fields_lifetime.h"
#include "viewer/engine/engine.h"
#include "viewer/setup/viewer_groups.h"
#include "viewer/surface_viewer.h"

namespace {

std::vector<int> g_queued;
PLIV_EngineStep record(DList *, DListElmt *, EngineData *ED, PLIV_SurfaceViewer *, const char *) {
  g_queued.push_back(ED->CommandCode);
  return PLIV_ENGINE_NEXT;
}

// Runs "Load_Group" with the surface list record (or none) and f; returns stderr.
std::string load_group(PLIV_SurfSpecFile *spec, float f) {
  DList *list = PLIV_CreateList();
  EngineData *ED = PLIV_InitializeEngineListData(SE_Load_Group);
  DListElmt *el =
      PLIV_RegisterEngineListCommand(list, ED, SEF_cp, nullptr, SES_Pliv, nullptr, false, SEI_AtTail, nullptr);
  int n = 0;
  int iv15[15] = {};
  PLIV_RegisterEngineListCommand(list, ED, SEF_ip, spec, SES_Pliv, nullptr, false, SEI_In, el);
  PLIV_RegisterEngineListCommand(list, ED, SEF_vp, nullptr, SES_Pliv, nullptr, false, SEI_In, el);
  PLIV_RegisterEngineListCommand(list, ED, SEF_f, &f, SES_Pliv, nullptr, false, SEI_In, el);
  PLIV_RegisterEngineListCommand(list, ED, SEF_i, &n, SES_Pliv, nullptr, false, SEI_In, el);
  PLIV_RegisterEngineListCommand(list, ED, SEF_iv15, iv15, SES_Pliv, nullptr, false, SEI_In, el);
  testing::internal::CaptureStderr();
  EXPECT_TRUE(PLIV_Engine(&list));
  return testing::internal::GetCapturedStderr();
}

TEST(GroupCommands, LoadGroupRegistersOrRefusesAndReturns) {
  PLIVg_CF = PLIV_Create_CommonFields();
  PLIV_install_group_commands();
  std::optional<PLIV_EngineHandlersScope> handlers(std::in_place);
  handlers->set(&PLIV_EngineHandlers::by_code, SE_Home_AllVisible, record);
  handlers->set(&PLIV_EngineHandlers::by_code, SE_Redisplay_AllVisible, record);
  PLIV_SurfSpecFile spec{};
  ASSERT_TRUE(PLIV_AllocSpecFields(&spec));
  struct Case {
    PLIV_SurfSpecFile *spec;
    int groups;
    const char *message;  // "" for none
    std::vector<int> queued;
  } cases[] = {
      {&spec, 0, "", {SE_Home_AllVisible, SE_Redisplay_AllVisible}},
      {&spec, 1, "", {SE_Home_AllVisible, SE_Redisplay_AllVisible}},
      {&spec, 2, "One and only one group of surfaces is allowed at the moment (2 found).", {}},
      {nullptr, 0, "Nothing in ip, nothing to do !", {}},
  };
  for (const Case &c : cases) {
    spec.N_GroupCount = c.groups;
    std::snprintf(spec.Group[0], 16, "%s", c.groups == 1 ? "subject1" : "");
    g_queued.clear();
    const std::string err = load_group(c.spec, 1.0f);
    if (*c.message != '\0') {
      EXPECT_NE(err.find(c.message), std::string::npos) << err;
    }
    EXPECT_EQ(g_queued, c.queued) << c.groups;
  }
  EXPECT_GE(PLIV_WhichGroup(PLIVg_CF, "subject1"), 0);
  PLIV_FreeSpecFields(&spec);
  handlers.reset();
  PLIV_Free_CommonFields(PLIVg_CF);
  PLIVg_CF = nullptr;
}

TEST(GroupCommands, FocusGoesOnlyToAnObjectThatExists) {
  PLIV_install_group_commands();
  PLIV_SurfaceViewer *sv = PLIV_Alloc_SurfaceViewer_Struct(1);
  for (int i : {5, 0}) {
    DList *list = PLIV_CreateList();
    EngineData *ED = PLIV_InitializeEngineListData(SE_SetSOinFocus);
    PLIV_RegisterEngineListCommand(list, ED, SEF_i, &i, SES_Pliv, sv, false, SEI_AtTail, nullptr);
    testing::internal::CaptureStderr();
    EXPECT_TRUE(PLIV_Engine(&list));
    const std::string err = testing::internal::GetCapturedStderr();
    // No object vector holds an object 5 (or 0) here.
    EXPECT_NE(err.find("No object " + std::to_string(i) + " to focus on."), std::string::npos);
    EXPECT_EQ(sv->Focus_DO_ID, -1);
  }
  PLIV_Free_SurfaceViewer_Struct_Vect(sv, 1);
}

}  // namespace
