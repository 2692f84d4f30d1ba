// Mask objects: default masks and the shadow, the list in vector order,
// the table refill, deletion by code and of all masks, the auxiliary record
// made again, and the two-press delete of a table row with its time-out
// called directly.
#include "viewer/masks/mask_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "surface/log/engine_command_codes.h"
#include "viewer/engine/engine.h"
#include "viewer/masks/mask_switches.h"
#include "viewer/masks/tests/mask_fixture.h"
#include "viewer/records/update_lists.h"

namespace {

using masks_test::g_timers;
using masks_test::Masks;

TEST_F(Masks, DefaultMasksTheShadowAndTheTable) {
  EXPECT_TRUE(PLIV_MasksInVector(nullptr, 0, true).empty());
  ASSERT_GE(PLIV_ShadowMaskDO(nullptr), 0);
  PLIV_MaskDO *shadow = nullptr;
  const int s = PLIV_ShadowMaskDO(&shadow);
  EXPECT_EQ(PLIVg_N_DOv, s + 1);  // made once
  ASSERT_NE(shadow, nullptr);
  EXPECT_TRUE(PLIV_MasksInVector(nullptr, 0, false).empty());
  const std::string base = labels().empty() ? "" : labels()[0];
  std::vector<int> made;
  for (int i = 0; i < 3; ++i) made.push_back(PLIV_NewSymMaskDO(nullptr));
  for (int i : made) ASSERT_GE(i, 0);
  const std::vector<std::string> names = labels();
  ASSERT_EQ(names.size(), 3u);
  // Names come from a count that never goes back.
  const int n0 = std::stoi(names[0].substr(3));
  EXPECT_EQ(names[1], "msk" + std::to_string(n0 + 1));
  auto *second = static_cast<PLIV_MaskDO *>(PLIVg_DOv[made[1]].OP);
  EXPECT_STREQ(second->mtype, "ball");
  const std::vector<PLIV_MaskDO *> with = PLIV_MasksInVector(nullptr, 0, true);
  ASSERT_EQ(with.size(), 4u);
  EXPECT_EQ(with[0], shadow);

  ASSERT_TRUE(PLIV_InitMasksTable(sc));
  ASSERT_EQ(table()->N_Rows, 4);
  EXPECT_STREQ(table()->RowObjectIds[0], shadow->idcode_str);
  EXPECT_STREQ(table()->RowObjectIds[2], second->idcode_str);
  EXPECT_EQ(cell(2, 0), "x");
  EXPECT_EQ(cell(2, 2), names[1]);
  EXPECT_EQ(cell(2, 3), "sphere");

  const std::string gone = names[1];
  EXPECT_TRUE(PLIV_DeleteMask(second->idcode_str));
  EXPECT_EQ(labels(), (std::vector<std::string>{names[0], names[2]}));
  EXPECT_EQ(table()->N_Rows, 3);
  EXPECT_TRUE(PLIV_DeleteMask("no-such-object"));
  EXPECT_TRUE(PLIV_DeleteMask(nullptr));
  ASSERT_GE(PLIV_NewSymMaskDO(nullptr), 0);
  EXPECT_EQ(labels().back(), "msk" + std::to_string(n0 + 3));  // not the deleted name
  EXPECT_TRUE(PLIV_DeleteAllMask(nullptr, nullptr, 0));
  EXPECT_TRUE(PLIV_MasksInVector(nullptr, 0, false).empty());
  EXPECT_EQ(PLIV_MasksInVector(nullptr, 0, true).size(), 1u);  // the shadow stays
}

// With no mask the table keeps only its title row and no shadow mask is made.
TEST_F(Masks, TableWithoutMasksHasOnlyItsTitleRow) {
  ASSERT_TRUE(PLIV_InitMasksTable(sc));
  EXPECT_EQ(table()->N_Rows, 1);
  EXPECT_TRUE(PLIV_MasksInVector(nullptr, 0, true).empty());
}

std::vector<int> g_redisplay_sources;
PLIV_EngineStep note_redisplay(DList *, DListElmt *, EngineData *ED, PLIV_SurfaceViewer *, const char *) {
  g_redisplay_sources.push_back(ED->Src);
  return PLIV_ENGINE_NEXT;
}

// Switching mask evaluation on counts a mask change and redraws the visible
// viewers with a command of the viewer's own source, without a viewer.
TEST_F(Masks, SwitchRedrawsThroughAViewerCommand) {
  PLIV_EngineHandlersScope engine;
  engine.edit([](PLIV_EngineHandlers &h) { h.by_code[SE_Redisplay_AllVisible] = note_redisplay; });
  g_redisplay_sources.clear();
  const int changes = PLIVg_CF->X->MaskChangeCount;
  PLIV_Set_UseMaskEval(1, 1, 0);
  EXPECT_EQ(sc->UseMaskEval, 1);
  EXPECT_EQ(PLIVg_CF->X->MaskChangeCount, changes + 1);
  EXPECT_EQ(g_redisplay_sources, std::vector<int>{SES_Pliv});
}

// A row outside the table is refused with its index named.
TEST_F(Masks, RowFillRefusesARowOutsideTheTable) {
  ASSERT_GE(PLIV_NewSymMaskDO(nullptr), 0);
  ASSERT_TRUE(PLIV_InitMasksTable(sc));
  auto *mdo = PLIV_MasksInVector(nullptr, 0, false).at(0);
  for (int row : {-1, table()->N_Rows}) {
    testing::internal::CaptureStderr();
    EXPECT_FALSE(PLIV_InitMasksTable_row(sc, mdo, row));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Bad row index of " + std::to_string(row)),
              std::string::npos);
  }
  EXPECT_TRUE(PLIV_InitMasksTable_row(sc, mdo, 1));
}

// Giving a mask its auxiliary record again empties its display-update list
// through the viewer's routine, which the start-up installs.
TEST_F(Masks, AuxiliaryRecordMadeAgainEmptiesTheUpdateList) {
  PLIV_MaskDO *m = PLIV_Alloc_MaskDO(1, "m", "m", nullptr, 1);
  ASSERT_TRUE(PLIV_AddMaskSaux(m));
  auto *saux = static_cast<PLIV_MASK_SAUX *>(m->Saux);
  ASSERT_TRUE(PLIV_DrawDO_UL_Add(saux->DisplayUpdates, "SDO_MapColors", 0));
  ASSERT_TRUE(PLIV_DrawDO_UL_Add(saux->DisplayUpdates, "SDO_NodeList", 0));
  testing::internal::CaptureStderr();
  ASSERT_TRUE(PLIV_AddMaskSaux(m));
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(saux->DisplayUpdates->size, 0);
  PLIV_free_MaskDO(m);
}

TEST_F(Masks, TwoPressDelete) {
  for (int i = 0; i < 3; ++i) ASSERT_GE(PLIV_NewSymMaskDO(nullptr), 0);
  ASSERT_TRUE(PLIV_InitMasksTable(sc));
  std::vector<std::string> ids;
  for (int r = 0; r < table()->N_Rows; ++r) ids.emplace_back(table()->RowObjectIds[r]);
  const std::vector<std::string> names = labels();

  // Arm row 2, let the time-out fire: the title comes back, nothing deleted.
  ASSERT_TRUE(PLIV_MaskDeletePress(ids[2].c_str()));
  EXPECT_EQ(cell(2, 0), "X");
  ASSERT_EQ(g_timers.size(), 1u);
  EXPECT_EQ(g_timers[0].row, 2);
  PLIV_MaskDeleteTimeout(2);
  EXPECT_EQ(cell(2, 0), "x");
  EXPECT_EQ(sc->DeleteMask_first, 1);
  // A press after that arms again instead of deleting.
  ASSERT_TRUE(PLIV_MaskDeletePress(ids[2].c_str()));
  EXPECT_EQ(labels().size(), 3u);
  EXPECT_EQ(cell(2, 0), "X");
  // A press on another row cancels and removes the pending time-out.
  ASSERT_TRUE(PLIV_MaskDeletePress(ids[3].c_str()));
  EXPECT_EQ(labels().size(), 3u);
  for (int r = 1; r < 4; ++r) EXPECT_EQ(cell(r, 0), "x") << r;
  EXPECT_FALSE(g_timers[1].live);
  // Two presses on one row delete its mask; the pending time-out goes too.
  ASSERT_TRUE(PLIV_MaskDeletePress(ids[1].c_str()));
  ASSERT_TRUE(PLIV_MaskDeletePress(ids[1].c_str()));
  EXPECT_EQ(labels(), (std::vector<std::string>{names[1], names[2]}));
  EXPECT_EQ(table()->N_Rows, 3);
  EXPECT_FALSE(g_timers[2].live);
  EXPECT_EQ(sc->DeleteMask_first, 1);
  EXPECT_EQ(sc->DeleteMask_row, -1);
  // A stale time-out of a row that is no longer armed changes nothing.
  ASSERT_TRUE(PLIV_MaskDeletePress(table()->RowObjectIds[2]));
  PLIV_MaskDeleteTimeout(1);
  EXPECT_EQ(cell(2, 0), "X");
  // The title row is no mask; an unknown code is refused.
  testing::internal::CaptureStderr();
  ASSERT_TRUE(PLIV_MaskDeletePress(table()->RowObjectIds[1]));  // cancels
  EXPECT_FALSE(PLIV_MaskDeletePress(table()->RowObjectIds[0]));
  EXPECT_FALSE(PLIV_MaskDeletePress("nobody"));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Failed to find object"), std::string::npos);
  EXPECT_EQ(labels().size(), 2u);
  // A confirmed deletion that fails leaves the deletion armed.
  const std::string code = table()->RowObjectIds[1];
  PLIV_MaskDO *m = PLIV_MasksInVector(nullptr, 0, false)[0];
  ASSERT_EQ(code, m->idcode_str);
  ASSERT_TRUE(PLIV_MaskDeletePress(code.c_str()));
  m->do_type = SO_type;  // no longer a mask: the deletion is refused
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PLIV_MaskDeletePress(code.c_str()));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("ADOid not for mask type"), std::string::npos);
  m->do_type = MASK_type;
  EXPECT_EQ(sc->DeleteMask_first, 0);
  EXPECT_EQ(sc->DeleteMask_row, 1);
  EXPECT_EQ(labels().size(), 2u);
}

}  // namespace
