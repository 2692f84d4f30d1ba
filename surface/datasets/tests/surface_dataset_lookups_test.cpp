// Node index to row and row to node index of surface datasets: full,
// indexed, sorted and sparse datasets, and the messages of bad requests.
#include "surface/datasets/surface_dataset_lookups.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "markup/ni_element.h"
#include "surface/datasets/column_types.h"
#include "surface/datasets/surface_dataset.h"
#include "surface/datasets/surface_dataset_add_columns.h"
#include "surface/datasets/surface_dataset_types.h"
#include "surface/datasets/work_log.h"

namespace {

// A node bucket of `rows` rows with one float column and, when given, a
// node-index column.
PLIV_DSET *make_dset(int rows, const std::vector<int> &nodes = {}) {
  // The caller owns the result and releases it with PLIV_FreeDset. A non-empty `nodes` needs at
  // least `rows` entries, because the add call gets only a pointer and no length.
  PLIV_DSET *d = PLIV_CreateDsetPointer("look.dset", PLIV_NODE_BUCKET, nullptr, nullptr, rows);
  std::vector<float> v(size_t(rows), 1.0f);
  EXPECT_EQ(PLIV_AddDsetNelCol(d, "v", PLIV_NODE_FLOAT, v.data(), nullptr, 1), 1);
  if (!nodes.empty()) {
    EXPECT_EQ(PLIV_AddDsetNelIndexCol(d, "n", PLIV_NODE_INDEX, nodes.data(), nullptr, 1), 1);
  }
  return d;
}

// The pending work-log messages, emptying the log.
std::vector<std::string> drain_log() {
  // Each message is copied into a string before its element goes back to PLIV_WorkErrLog_next, so
  // the result does not depend on the element staying alive. Tests that expect failures call this
  // before the next log check, since the log is not tied to a dataset.
  std::vector<std::string> out;
  for (DListElmt *el = PLIV_WorkErrLog_next(nullptr); el != nullptr; el = PLIV_WorkErrLog_next(el))
    out.emplace_back(static_cast<PLIV_WorkErrLogEntry *>(el->data)->msg);
  return out;
}

// With no index column a lookup can only answer node == row, and only when the row count shows
// that the dataset covers the whole surface: 10 rows with a highest node of 9 is full.
TEST(DsetLookups, FullDatasetWithoutIndexColumn) {
  PLIV_DSET *d = make_dset(10);
  EXPECT_EQ(PLIV_GetNodeRow_FromNodeIndex_eng(d, 7, 9), 7);
  // Without a highest node index there is nothing to compare the 10 rows with, so the node is not
  // assumed to sit in its own row.
  EXPECT_EQ(PLIV_GetNodeRow_FromNodeIndex_eng(d, 7, -1), -1);
  EXPECT_EQ(PLIV_GetNodeRow_FromNodeIndex_eng(d, 10, 9), -1);
  // The opposite direction does accept -1 for the node count and then returns the row itself.
  EXPECT_EQ(PLIV_GetNodeIndex_FromNodeRow_eng(d, 7, -1), 7);
  EXPECT_EQ(PLIV_GetNodeIndex_FromNodeRow_eng(d, 7, 10), 7);
  // A node beyond the limit or an undecidable request is an ordinary -1 and leaves no log entry.
  EXPECT_TRUE(drain_log().empty());
  testing::internal::CaptureStderr();
  // Ten filled rows cannot be a full dataset of 12 nodes, so row 7 has no known node. This failure
  // is reported twice: details go to stderr and a short message to the log.
  EXPECT_EQ(PLIV_GetNodeIndex_FromNodeRow_eng(d, 7, 12), -1);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("row 7 vec_len 10 vec_filled 10 N_Node 12\n"), std::string::npos) << err;
  EXPECT_NE(err.find("???"), std::string::npos);
  EXPECT_EQ(drain_log(), std::vector<std::string>{"No way to get column index."});
  PLIV_FreeDset(d);
}

TEST(DsetLookups, IndexedDatasets) {
  // `max` is the highest node index allowed, with -1 for no limit, and `row` is the expected
  // answer. In {3, 1, 2, 0}, node 0 is not in row 0, which holds node 3, so a search has to find
  // it in row 3.
  struct Case {
    std::vector<int> nodes;
    bool sorted_yes;
    int node, max, row;
  } cases[] = {
      {{7, 3, 9}, false, 3, -1, 1},  {{7, 3, 9}, false, 4, -1, -1},   {{7, 3, 9}, false, 9, 9, 2},
      {{7, 3, 9}, false, 10, 9, -1}, {{3, 1, 2, 0}, false, 0, -1, 3}, {{2, 5, 9}, true, 5, -1, 1},
      {{2, 5, 9}, true, 6, -1, -1},
  };
  for (const Case &c : cases) {
    PLIV_DSET *d = make_dset(int(c.nodes.size()), c.nodes);
    // Only the ascending lists promise the sorted mark; for the others the attribute is left
    // unchecked.
    if (c.sorted_yes) {
      EXPECT_STREQ(NI_get_attribute(d->inel, "sorted_node_def"), "Yes");
    }
    EXPECT_EQ(PLIV_GetNodeRow_FromNodeIndex_eng(d, c.node, c.max), c.row) << "node " << c.node;
    EXPECT_TRUE(drain_log().empty());
    PLIV_FreeDset(d);
  }
}

TEST(DsetLookups, DirectHitWinsOverEarlierRow) {
  // The node-index column refuses repeats, so set one up in place.
  PLIV_DSET *d = make_dset(4, {0, 1, 2, 3});
  static_cast<int *>(d->inel->vec[0])[0] = 3;
  // The column now reads 3, 1, 2, 3 and is no longer ascending, so the sorted mark has to change
  // with it. Node 3 sits in rows 0 and 3, and the answer is 3 because row 3 itself holds node 3.
  NI_set_attribute(d->inel, "sorted_node_def", "No");
  EXPECT_EQ(PLIV_GetNodeRow_FromNodeIndex_eng(d, 3, -1), 3);
  PLIV_FreeDset(d);
}

TEST(DsetLookups, AbsentNodeOfIndexedDatasetHasNoRow) {
  // Rows 0..9 hold nodes 0..3, 5..10: node 4 is absent and row 4 belongs
  // to node 5, so node 4 must not be answered with row 4.
  std::vector<int> nodes{0, 1, 2, 3, 5, 6, 7, 8, 9, 10};
  PLIV_DSET *d = make_dset(10, nodes);
  EXPECT_EQ(PLIV_GetNodeRow_FromNodeIndex_eng(d, 4, 10), -1);
  // Row 5 holds node 6, so trying the node's own row misses and the search has to come back with
  // row 4.
  EXPECT_EQ(PLIV_GetNodeRow_FromNodeIndex_eng(d, 5, 10), 4);
  PLIV_FreeDset(d);
}

TEST(DsetLookups, LoggedFailures) {
  std::vector<int> nodes(12);
  // Row i holds node 11 - i, so row 1 holds node 10 and no row holds its own number.
  for (int i = 0; i < 12; ++i) nodes[size_t(i)] = 11 - i;
  PLIV_DSET *d = make_dset(12, nodes);
  // Node 11 exceeds the limit of 9 and is turned down quietly. Node 4 is within it, but 12 filled
  // rows cannot fit nodes 0 to 9, and that contradiction is logged.
  EXPECT_EQ(PLIV_GetNodeRow_FromNodeIndex_eng(d, 11, 9), -1);
  EXPECT_TRUE(drain_log().empty());
  EXPECT_EQ(PLIV_GetNodeRow_FromNodeIndex_eng(d, 4, 9), -1);
  EXPECT_EQ(drain_log(), std::vector<std::string>{"Unexpected error nel->vec_filled > Max_Node_Index+1"});
  EXPECT_EQ(PLIV_GetNodeIndex_FromNodeRow_eng(d, 3, 3), -1);
  EXPECT_EQ(PLIV_GetNodeIndex_FromNodeRow_eng(d, 12, -1), -1);
  // A negative row also gives -1 but adds no message, which is why the log below holds three
  // entries for four failures.
  EXPECT_EQ(PLIV_GetNodeIndex_FromNodeRow_eng(d, -1, -1), -1);
  // Row 3 is now inside the allocated length of 12 but past the two filled rows, so it is refused,
  // while row 1 still answers.
  d->dnel->vec_filled = 2;
  EXPECT_EQ(PLIV_GetNodeIndex_FromNodeRow_eng(d, 3, -1), -1);
  EXPECT_EQ(PLIV_GetNodeIndex_FromNodeRow_eng(d, 1, -1), 10);
  EXPECT_EQ(drain_log(),
            (std::vector<std::string>{"row index >= N_Node\nWill somebody please think of the children!",
                                      "row index >= nel->vec_len\nBad logic!", "row >= nel->vec_filled.\n"}));
  // The data element is put back before the dataset is freed, so PLIV_FreeDset gets the complete
  // dataset.
  NI_element *saved = d->dnel;
  d->dnel = nullptr;
  EXPECT_EQ(PLIV_GetNodeRow_FromNodeIndex_eng(d, 1, -1), -1);
  EXPECT_EQ(PLIV_GetNodeIndex_FromNodeRow_eng(d, 1, -1), -1);
  EXPECT_EQ(drain_log(), (std::vector<std::string>{"Nasty dset", "NULL input"}));
  d->dnel = saved;
  EXPECT_EQ(PLIV_GetNodeRow_FromNodeIndex_eng(nullptr, 1, -1), -1);
  EXPECT_TRUE(drain_log().empty());
  PLIV_FreeDset(d);
}

TEST(DsetLookups, ShortIndexColumnIsNotReadPastItsEnd) {
  PLIV_DSET *d = make_dset(3, {4, 5, 6});
  d->dnel->vec_filled = d->dnel->vec_len = 8;  // data claims more rows than the index holds
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_GetNodeRow_FromNodeIndex_eng(d, 6, -1), 2);
  EXPECT_EQ(PLIV_GetNodeRow_FromNodeIndex_eng(d, 7, -1), -1);
  // Row 5 passes the check against the claimed 8 rows, but the index column has only 3 entries, so
  // the answer is -1.
  EXPECT_EQ(PLIV_GetNodeIndex_FromNodeRow_eng(d, 5, -1), -1);
  // The index column comes through the node-definition routine, which
  // reports the short column each time.
  const std::string err = testing::internal::GetCapturedStderr();
  size_t n = 0;
  // Counts the reports in the captured text; three lookups must give three, one for each call.
  for (size_t at = err.find("Discrepancy in veclen"); at != std::string::npos;
       at = err.find("Discrepancy in veclen", at + 1))
    ++n;
  EXPECT_EQ(n, 3u) << err;
  // The true length is restored before freeing, and the log is emptied so that leftovers cannot
  // reach a later test.
  d->dnel->vec_filled = d->dnel->vec_len = 3;
  drain_log();
  PLIV_FreeDset(d);
}

TEST(DsetLookups, WrappersPrintAndEmptyTheLog) {
  PLIV_DSET *d = make_dset(4, {0, 1, 2, 3});
  testing::internal::CaptureStderr();
  // Row 3 is not below the node count of 3, so the engine logs an error that the wrapper must
  // print under the engine's name. The log is not drained by hand here, so the final size of 0
  // shows that the wrappers did it.
  EXPECT_EQ(PLIV_GetNodeIndex_FromNodeRow_ns(d, 3, 3), -1);
  EXPECT_EQ(PLIV_GetNodeIndex_FromNodeRow_s(d, 2, -1), 2);
  EXPECT_EQ(PLIV_GetNodeRow_FromNodeIndex_s(d, 2, -1), 2);
  EXPECT_EQ(PLIV_GetNodeRow_FromNodeIndex_ns(d, 9, -1), -1);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("PLIV_GetNodeIndex_FromNodeRow_eng"), std::string::npos) << err;
  EXPECT_NE(err.find("Will somebody please think of the children!"), std::string::npos) << err;
  EXPECT_EQ(PLIV_WorkErrLog_size(), 0);
  PLIV_FreeDset(d);
}

}  // namespace
