// Action stacks: destroying a stack frees each record and its data block
// without the data's own release; dropping one action runs that release.
#include "surface/log/action_stack.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

int releases = 0;
void *released = nullptr;
void count_release(void *data) {
  ++releases;
  released = data;
  std::free(data);
}

PLIV_ActionStackData *action(void *data) {
  auto *a = static_cast<PLIV_ActionStackData *>(std::calloc(1, sizeof(PLIV_ActionStackData)));
  a->ActionData = data;
  a->ActionDataRelease = count_release;
  return a;
}

TEST(ActionStack, DestroyFreesRecordsAndDataWithoutTheirRelease) {
  DList *empty = PLIV_CreateActionStack();
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->size, 0);
  EXPECT_EQ(PLIV_DestroyActionStack(empty), nullptr);

  DList *stack = PLIV_CreateActionStack();
  releases = 0;
  for (int i = 0; i < 3; ++i) ASSERT_EQ(dlist_ins_next(stack, stack->tail, action(std::malloc(16))), 0);
  ASSERT_EQ(dlist_ins_next(stack, stack->tail, action(nullptr)), 0);
  EXPECT_EQ(PLIV_DestroyActionStack(stack), nullptr);  // the leak check sees every block freed
  EXPECT_EQ(releases, 0);
  EXPECT_EQ(PLIV_DestroyActionStack(nullptr), nullptr);
}

TEST(ActionStack, FreeingADroppedActionRunsItsReleaseOnce) {
  releases = 0;
  void *data = std::malloc(8);
  PLIV_FreeActionStackData(action(data));
  EXPECT_EQ(releases, 1);
  EXPECT_EQ(released, data);
  PLIV_FreeActionStackData(nullptr);
  PLIV_ReleaseActionStackData(nullptr);
  PLIV_ReleaseActionStackData(action(nullptr));
  EXPECT_EQ(releases, 1);
}

}  // namespace
