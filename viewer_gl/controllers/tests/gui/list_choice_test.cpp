// The row of a chosen list item: an equal label first, else the first label
// the chosen text begins; a list without such a row reports it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "viewer/controllers/scrolled_list.h"
#include "viewer_gl/controllers/list_window.h"

#include <Xm/List.h>
#include <Xm/Xm.h>

namespace {

TEST(ListChoice, EqualLabelThenLeadingTextThenNotFound) {
  PLIV_ScrolledList *SL =
      PLIV_AllocateScrolledList("choices", 0, false, false, nullptr, 0, 0, nullptr, nullptr, nullptr, nullptr,
                                nullptr, nullptr);
  ASSERT_NE(SL, nullptr);
  SL->Entries = PLIV_CreateAssembleListStruct();
  const char *labels[] = {"beta.niml.dset", "beta", "alpha"};
  SL->Entries->N_Entries = 3;
  SL->Entries->Entries = static_cast<char **>(std::calloc(3, sizeof(char *)));
  SL->Entries->Objects = static_cast<void **>(std::calloc(3, sizeof(void *)));
  for (int i = 0; i < 3; ++i) SL->Entries->Entries[i] = strdup(labels[i]);
  const struct {
    const char *text;
    int reason, row;
    bool close;
  } cases[] = {
      {"beta", XmCR_SINGLE_SELECT, 1, false},   // the equal label, not the first that begins so
      {"alp", XmCR_BROWSE_SELECT, 2, false},    // leading text
      {"alpha", XmCR_DEFAULT_ACTION, 2, true},  // a double click closes
      {"gamma", XmCR_SINGLE_SELECT, -1, false},
  };
  for (const auto &c : cases) {
    XmListCallbackStruct cbs = {};
    cbs.reason = c.reason;
    cbs.item = XmStringCreateLocalized(const_cast<char *>(c.text));
    cbs.item_position = 1;
    bool close = !c.close;
    testing::internal::CaptureStderr();
    EXPECT_EQ(PLIV_GetListIchoice(&cbs, SL, &close), c.row) << c.text;
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(close, c.close) << c.text;
    EXPECT_EQ(err.find("Choice not found.") != std::string::npos, c.row < 0) << err;
    XmStringFree(cbs.item);
  }
  bool close = true;
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_GetListIchoice(nullptr, nullptr, &close), -1);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("NULL LW!"), std::string::npos);
  EXPECT_FALSE(close);
  PLIV_FreeScrolledList(SL);
}

// Two entries of one label: the one the chosen row shows, in a list shown
// last entry first and in a sorted one; a row whose entry holds other text
// (a list changed since it was shown) falls back to the first equal label.
TEST(ListChoice, EqualLabelsByTheRowChosen) {
  for (const bool sorted : {false, true}) {
    PLIV_ScrolledList *SL = PLIV_AllocateScrolledList("choices", 0, false, sorted, nullptr, 0, 0, nullptr, nullptr,
                                                      nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(SL, nullptr);
    SL->Entries = PLIV_CreateAssembleListStruct();
    const char *labels[] = {"fg:lh.stats", "fg:other", "fg:lh.stats"};
    SL->Entries->N_Entries = 3;
    SL->Entries->Entries = static_cast<char **>(std::calloc(3, sizeof(char *)));
    SL->Entries->Objects = static_cast<void **>(std::calloc(3, sizeof(void *)));
    for (int i = 0; i < 3; ++i) SL->Entries->Entries[i] = strdup(labels[i]);
    // Rows top first: the entries last first, or in their order when sorted.
    const struct {
      int position, row;
    } cases[] = {{1, sorted ? 0 : 2}, {3, sorted ? 2 : 0}, {2, 0}, {0, 0}, {4, 0}};
    for (const auto &c : cases) {
      XmListCallbackStruct cbs = {};
      cbs.reason = XmCR_SINGLE_SELECT;
      cbs.item = XmStringCreateLocalized(const_cast<char *>("fg:lh.stats"));
      cbs.item_position = c.position;
      bool close = false;
      EXPECT_EQ(PLIV_GetListIchoice(&cbs, SL, &close), c.row) << "row " << c.position << (sorted ? ", sorted" : "");
      XmStringFree(cbs.item);
    }
    PLIV_FreeScrolledList(SL);
  }
}

}  // namespace
