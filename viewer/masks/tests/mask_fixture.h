// A headless viewer state with the global mask controller and its masks and
// expression tables as records (no widgets), the viewer's own stand-ins for
// the window: the cell texts are kept, time-outs are recorded.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "viewer/common_fields.h"
#include "viewer/controllers/table_field.h"
#include "viewer/masks/mask_delete_press.h"
#include "viewer/masks/mask_expression.h"
#include "viewer/masks/mask_list.h"
#include "viewer/masks/mask_window_hooks.h"
#include "viewer/objects/display_objects.h"
#include "viewer/objects/object_controller.h"
#include "viewer/viewer_startup.h"

namespace masks_test {

inline int slot_of(const char *name) {
  for (int i = 0; i < PLIV_N_CONT_TABLES; ++i)
    if (std::strcmp(PLIV_SurfCont_TableNames[i], name) == 0) return i;
  return -1;
}

// A text table record of rows x cols with empty cells.
inline PLIV_TABLE_FIELD *text_table(const char *name, int rows, int cols) {
  PLIV_TABLE_FIELD *TF = PLIV_AllocTableField(name);
  TF->N_Rows = rows;
  TF->N_Cols = cols;
  TF->HasRowTitles = 1;
  TF->TextValues = static_cast<char **>(std::calloc(rows * cols, sizeof(char *)));
  TF->NumValues = static_cast<float *>(std::calloc(rows * cols, sizeof(float)));
  TF->CellFlags = static_cast<unsigned char *>(std::calloc(rows * cols, 1));
  TF->Cells = static_cast<PLIV_TableWidget *>(std::calloc(rows * cols, sizeof(PLIV_TableWidget)));
  TF->RowObjectIds = static_cast<char **>(std::calloc(rows, sizeof(char *)));
  return TF;
}

struct Timer {
  unsigned long id;
  int row;
  bool live;
};
inline std::vector<Timer> g_timers;

class Masks : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(PLIV_viewer_startup());
    sc = PLIV_GlobalMaskContStruct("masks");
    ASSERT_NE(sc, nullptr);
    sc->Tables[slot_of("MaskTable")] = text_table("MaskCont->MaskTable", 1, 10);
    sc->Tables[slot_of("MaskEvalTable")] = text_table("MaskCont->MaskEvalTable", 1, 2);
    sc->Tables[slot_of("MaskLenTable")] = text_table("MaskCont->MaskLenTable", 1, 3);
    g_timers.clear();
    timeouts_.set(&PLIV_MaskWindowHooks::add_timeout, [](unsigned long, int row) {
      g_timers.push_back({g_timers.size() + 1, row, true});
      return static_cast<unsigned long>(g_timers.size());
    });
    timeouts_.set(&PLIV_MaskWindowHooks::remove_timeout, [](unsigned long id) { g_timers.at(id - 1).live = false; });
  }
  void TearDown() override {
    for (const char *t : {"MaskTable", "MaskEvalTable", "MaskLenTable"}) {
      PLIV_FreeTableField(static_cast<PLIV_TABLE_FIELD *>(sc->Tables[slot_of(t)]));
      sc->Tables[slot_of(t)] = nullptr;
    }
    PLIV_FreeSurfContStruct(sc);  // the test's link
    PLIV_FreeSurfContStruct(sc);  // the common fields' record
    PLIVg_CF->X->AllMaskCont = nullptr;
    PLIV_viewer_shutdown();
  }
  PLIV_MaskWindowHooksScope timeouts_;
  PLIV_TABLE_FIELD *table() { return static_cast<PLIV_TABLE_FIELD *>(sc->Tables[slot_of("MaskTable")]); }
  PLIV_TABLE_FIELD *eval_table() { return static_cast<PLIV_TABLE_FIELD *>(sc->Tables[slot_of("MaskEvalTable")]); }
  // The text of cell (row, col) of the masks table.
  std::string cell(int row, int col) {
    const char *t = table()->TextValues[row + col * table()->N_Rows];
    return t ? t : "";
  }
  std::vector<std::string> labels() {
    std::vector<std::string> out;
    for (PLIV_MaskDO *m : PLIV_MasksInVector(nullptr, 0, false)) out.emplace_back(m->Label ? m->Label : "");
    return out;
  }
  PLIV_X_SurfCont *sc = nullptr;
};

}  // namespace masks_test
