// Dataset records made from markup groups (good groups, and groups with
// missing, extra or malformed parts that must be refused), full datasets,
// node-index elements, release; and the information report's golden texts.
#include "surface/datasets/surface_dataset_records.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "markup/ni_columns.h"
#include "markup/ni_rowtype.h"
#include "surface/datasets/column_types.h"
#include "surface/datasets/label_datasets.h"
#include "surface/datasets/surface_dataset_add_columns.h"
#include "surface/datasets/surface_dataset_columns.h"
#include "surface/datasets/surface_dataset_info.h"
#include "surface/datasets/surface_dataset_types.h"

namespace {

// A dataset group as a file would give it: a data element of `rows` rows
// with one int column, and (unless `nodes` is empty) an index element.
NI_group *dataset_group(const char *type, int rows, const std::vector<int> &vals, const std::vector<int> &nodes) {
  NI_group *g = NI_new_group_element();
  NI_rename_group(g, "ORNU_dataset");
  NI_set_attribute(g, "dset_type", type);
  NI_set_attribute(g, "self_idcode", "GID");
  NI_element *d = NI_new_data_element("SPARSE_DATA", rows);
  // The element's type is the dataset type plus a suffix, for example Node_Bucket_data; the
  // element finders compare against this text.
  NI_set_attribute(d, "data_type", (std::string(type) + "_data").c_str());
  NI_add_column(d, NI_INT, vals.data());
  NI_set_attribute(d, "ni_type", "int");
  NI_add_to_group(g, d);
  if (!nodes.empty()) {
    // The length comes from the node list and not from rows, so a caller can make an index that
    // disagrees with the data, such as 2 nodes for 3 rows.
    NI_element *i = NI_new_data_element("INDEX_LIST", int(nodes.size()));
    NI_set_attribute(i, "data_type", (std::string(type) + "_node_indices").c_str());
    NI_add_column(i, NI_INT, nodes.data());
    NI_add_to_group(g, i);
  }
  return g;
}

// A label-table sub-group with one float colour column of the given values.
NI_group *label_table(const std::vector<float> &red) {
  NI_group *t = NI_new_group_element();
  NI_rename_group(t, "ORNU_labeltable");
  NI_set_attribute(t, "dset_type", "LabelTableObject");
  NI_element *d = NI_new_data_element("SPARSE_DATA", int(red.size()));
  NI_set_attribute(d, "data_type", "LabelTableObject_data");
  NI_add_column(d, NI_FLOAT, red.data());
  NI_add_to_group(t, d);
  // Column types are not kept on the data element but in a separate attribute element, whose
  // single string gives the type of the one column.
  NI_element *a = NI_new_data_element("ORNU_atr", 1);
  NI_set_attribute(a, "atr_name", "COLMS_TYPE");
  const char *tp[] = {"R_col"};
  NI_add_column(a, NI_STRING, tp);
  NI_add_to_group(t, a);
  return t;
}

std::string capture_info(PLIV_DSET *d) {
  // The report is a heap string owned by the caller, so it is copied and then freed. A null result
  // would read as an empty string.
  char *s = PLIV_DsetInfo(d, 0);
  std::string out = s ? s : "";
  std::free(s);
  return out;
}

// The report with the record's address line replaced by "<head>".
std::string info_tail(PLIV_DSET *d) {
  // The first line holds an address that changes from run to run. The cut starts at the first
  // newline and keeps it; a report without any newline would make substr throw, so this is not for
  // the null-record text.
  const std::string s = capture_info(d);
  return "<head>" + s.substr(s.find('\n'));
}

TEST(DsetRecords, GroupWithoutIndexElementGetsAnEmptyOne) {
  for (const char *type : {"Node_Bucket", "Graph_Bucket"}) {
    NI_group *g = dataset_group(type, 3, {1, 2, 3}, {});
    testing::internal::CaptureStderr();
    PLIV_DSET *d = PLIV_ngr_2_dset(g, 1);
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_NE(d, nullptr) << type;
    ASSERT_NE(d->inel, nullptr);
    const bool graph = std::string(type) == "Graph_Bucket";
    // The holder made for the missing element follows the dataset kind: edge indices for a graph,
    // node indices otherwise.
    EXPECT_EQ(std::string(NI_get_attribute(d->inel, "data_type")),
              std::string(type) + (graph ? "_edge_indices" : "_node_indices"));
    EXPECT_EQ(d->inel->vec_len, 3);
    // Only the node dataset is expected to warn. For the graph both searches must fail, although
    // it gets an empty holder too.
    EXPECT_EQ(err.find("ZARL dset with no valid node index element") != std::string::npos, !graph) << err;
    EXPECT_EQ(err.find("Adding empty holder") != std::string::npos, !graph);
    ASSERT_NE(d->Aux, nullptr);
    EXPECT_EQ(d->Aux->isGraph, graph ? 1 : 0);
    PLIV_FreeDset(d);
  }
  testing::internal::CaptureStderr();
  // The same gap with 0 as the second argument is filled without a word. The record now owns the
  // group, so PLIV_FreeDset is the only release needed.
  PLIV_DSET *quiet = PLIV_ngr_2_dset(dataset_group("Node_Bucket", 2, {1, 2}, {}), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  PLIV_FreeDset(quiet);
}

TEST(DsetRecords, ColumnlessIndexElementIsReplacedAndShortIndexIsReported) {
  NI_group *g = dataset_group("Node_Bucket", 2, {1, 2}, {});
  NI_element *empty = NI_new_data_element("INDEX_LIST", 2);
  NI_set_attribute(empty, "data_type", "Node_Bucket_node_indices");
  NI_set_attribute(empty, "test_mark", "the column-less one");
  NI_add_to_group(g, empty);
  PLIV_DSET *d = PLIV_ngr_2_dset(g, 0);
  ASSERT_NE(d, nullptr);
  ASSERT_NE(d->inel, nullptr);
  // The column-less element was freed and replaced; its address may be
  // reused, so the new element is told by the mark the old one carried.
  EXPECT_EQ(NI_get_attribute(d->inel, "test_mark"), nullptr);
  EXPECT_EQ(d->inel->vec_len, 2);
  PLIV_FreeDset(d);

  // A record whose index element falls behind its data later on.
  PLIV_DSET *s = PLIV_CreateFullDsetPointer("s.dset", PLIV_NODE_BUCKET, nullptr, nullptr, 3);
  // One filled index row against three data rows: PLIV_GetNodeDef reports the mismatch but still
  // returns the column, so a non-null result does not prove that the lengths agree.
  s->inel->vec_filled = 1;
  testing::internal::CaptureStderr();
  EXPECT_NE(PLIV_GetNodeDef(s), nullptr);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Veclen and/or vecfilled for\nnode indices is less \nthan that of dset data!"), std::string::npos);
  EXPECT_NE(err.find("Discrepancy in veclen, dumping trace:"), std::string::npos);
  s->inel->vec_filled = 3;
  PLIV_FreeDset(s);
}

TEST(DsetRecords, BadGroupsAreRefusedWithAMessage) {
  struct Case {
    const char *name;
    NI_group *group;
    const char *message;
  };
  NI_group *two_data = dataset_group("Node_Bucket", 2, {1, 2}, {0, 1});
  {
    // It has the same name and data_type as the first data element, so nothing tells which of them
    // holds the data.
    NI_element *d = NI_new_data_element("SPARSE_DATA", 2);
    NI_set_attribute(d, "data_type", "Node_Bucket_data");
    NI_add_to_group(two_data, d);
  }
  NI_group *no_data = NI_new_group_element();
  NI_set_attribute(no_data, "dset_type", "Node_Bucket");
  NI_group *short_index = dataset_group("Node_Bucket", 3, {1, 2, 3}, {0, 1});
  NI_group *float_index = dataset_group("Node_Bucket", 2, {1, 2}, {});
  {
    // No data_type is set here, yet the expected message is about the storage type, so the element
    // is still recognised as the index by its name.
    NI_element *i = NI_new_data_element("INDEX_LIST", 2);
    const float f[] = {0, 1};
    NI_add_column(i, NI_FLOAT, f);
    NI_add_to_group(float_index, i);
  }
  NI_group *overfilled = dataset_group("Node_Bucket", 2, {1, 2}, {0, 1});
  // Claims 9 filled rows in a column of 2; a loop trusting this count would read past the end of
  // the column.
  static_cast<NI_element *>(overfilled->part[0])->vec_filled = 9;
  NI_group *bad_colour = dataset_group("Node_Bucket", 2, {1, 2}, {0, 1});
  // The first colour value, 0.5, is acceptable and the second is not, so the check has to go
  // through the rows and name the value 3.
  NI_add_to_group(bad_colour, label_table({0.5f, 3.0f}));
  const Case cases[] = {
      {"two data elements", two_data, "more than one data element"},
      {"no data element", no_data, "Failed to find dset data element"},
      {"index shorter than data", short_index, "Node index element has 2 rows"},
      {"index not int", float_index, "not stored as int"},
      {"negative node", dataset_group("Node_Bucket", 2, {1, 2}, {0, -4}), "Negative node index -4"},
      {"repeated node", dataset_group("Node_Bucket", 3, {1, 2, 3}, {5, 2, 5}), "Node index 5 repeated"},
      {"filled past rows", overfilled, "9 filled"},
      {"bad colour", bad_colour, "bad colour value 3"},
      {"null group", nullptr, "NULL or non-group input"},
  };
  for (const Case &c : cases) {
    testing::internal::CaptureStderr();
    // The second argument is 0, which silences the empty-holder warning in the test above; a
    // refusal must print its reason all the same.
    EXPECT_EQ(PLIV_ngr_2_dset(c.group, 0), nullptr) << c.name;
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(c.message), std::string::npos) << c.name << ": " << err;
    if (c.group) NI_free_element(c.group);  // a refused group stays the caller's
  }
}

TEST(DsetRecords, ColourMapMakesALabelDataset) {
  NI_group *g = dataset_group("Node_Bucket", 2, {4, 7}, {0, 1});
  NI_add_to_group(g, label_table({0.0f, 1.0f}));
  PLIV_DSET *d = PLIV_ngr_2_dset(g, 0);
  ASSERT_NE(d, nullptr);
  // The group came in as Node_Bucket. Finding a label table inside changes the dataset type, and
  // the plain int column becomes a label column.
  EXPECT_STREQ(NI_get_attribute(d->ngr, "dset_type"), "Node_Label");
  EXPECT_EQ(PLIV_TypeOfDsetColNumb(d, 0), Node_Index_Label);
  NI_group *cmap = nullptr;
  EXPECT_EQ(PLIV_is_Label_dset(d, &cmap), 1);
  ASSERT_NE(cmap, nullptr);
  // rfind with position 0 tests for a prefix. label_table sets no Name, so the name must have been
  // added after the table was built.
  EXPECT_EQ(std::string(NI_get_attribute(cmap, "Name")).rfind("LT_", 0), 0u);
  PLIV_FreeDset(d);
}

TEST(DsetRecords, FullDatasetsIndexElementsAndRelease) {
  PLIV_DSET *d = PLIV_CreateFullDsetPointer("f.dset", PLIV_NODE_BUCKET, nullptr, nullptr, 5);
  ASSERT_NE(d, nullptr);
  const int *nd = PLIV_GetNodeDef(d);
  ASSERT_NE(nd, nullptr);
  // A full dataset comes with its index column already filled, with row i standing for node i.
  EXPECT_EQ(std::vector<int>(nd, nd + 5), (std::vector<int>{0, 1, 2, 3, 4}));
  PLIV_FreeDset(d);
  PLIV_DSET *empty = PLIV_CreateFullDsetPointer("e.dset", PLIV_NODE_BUCKET, nullptr, nullptr, 0);
  // With zero rows there is no node list to hand out, so null is a normal answer here and not only
  // a sign of failure.
  EXPECT_EQ(PLIV_GetNodeDef(empty), nullptr);
  PLIV_FreeDset(empty);

  PLIV_DSET *g = PLIV_CreateDsetPointer("g.dset", PLIV_GRAPH_BUCKET, nullptr, nullptr, 2);
  // A graph's index element needs 3 columns and this one has 1, the two numbers quoted in the
  // expected message.
  NI_element *one = NI_new_data_element("INDEX_LIST", 2);
  const int v[] = {0, 1};
  NI_add_column(one, NI_INT, v);
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_Reset_NodeIndex_Element(g, &one), 0);
  EXPECT_NE(one, nullptr);  // refused: still the caller's
  NI_free_element(one);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("You failed the basic test of 3, bad inel with 1 cols"),
            std::string::npos);

  // Set by hand to show that releasing the content goes ahead despite a link, and that the record
  // itself and its count survive.
  g->N_links = 1;
  ASSERT_EQ(PLIV_Add_Dset_Aux(g), 1);
  EXPECT_EQ(PLIV_FreeDsetContent(g), 1);
  EXPECT_EQ(g->ngr, nullptr);
  EXPECT_EQ(g->dnel, nullptr);
  EXPECT_EQ(g->Aux, nullptr);
  EXPECT_EQ(g->N_links, 1);
  // Needed before the final release, since PLIV_FreeDset refuses a record whose link count is not
  // 0.
  g->N_links = 0;
  PLIV_FreeDset(g);

  PLIV_DSET *t = PLIV_CreateDsetPointer("t.dset", PLIV_TRACT_BUCKET, nullptr, nullptr, 1);
  // PLIV_CreateDsetPointer has already attached the auxiliary record to a tract dataset, so this
  // also checks that asking again succeeds and leaves the tract values in place.
  ASSERT_EQ(PLIV_Add_Dset_Aux(t), 1);
  EXPECT_EQ(t->Aux->isGraph, 2);
  EXPECT_EQ(t->Aux->matrix_shape, -1);
  NI_set_attribute(t->ngr, "Datum_Level", "2");
  EXPECT_EQ(PLIV_Datum_Level_attr(t), 2);
  // This call takes no dataset, so its answer concerns the lookup just made; it has to follow
  // PLIV_Datum_Level_attr directly.
  EXPECT_EQ(PLIV_Datum_Level_found(), 1);
  EXPECT_EQ(PLIV_isTractBucketDset(t->ngr), 1);
  EXPECT_EQ(PLIV_isGraphBucketDset(t->ngr), 0);
  EXPECT_EQ(PLIV_isCIFTIBucketDset(nullptr), 0);
  PLIV_FreeDset(t);
}

TEST(DsetInfo, GoldenTexts) {
  EXPECT_EQ(capture_info(nullptr), "NULL dset.");

  PLIV_DSET *bare = PLIV_NewDsetPointer();
  char head[64];
  // The address is printed through the same %p as in the report, so the text matches on any
  // platform. An 18-character address gives 55 characters, which fits the buffer with its
  // terminator.
  std::snprintf(head, sizeof head, "Dset %p, datum level 0 (0..3 possible)\n", static_cast<void *>(bare));
  EXPECT_EQ(capture_info(bare), std::string(head) + "Number of Links: 0\nNULL dset->dnel.No internal colormap.");
  PLIV_FreeDset(bare);

  PLIV_DSET *d = PLIV_CreateDsetPointer("info.dset", PLIV_NODE_BUCKET, "ID_I", "ID_S", 2);
  const float v[] = {1.5f, -2.0f};
  ASSERT_EQ(PLIV_AddDsetNelCol(d, "val", Generic_Float, v, nullptr, 1), 1);
  // The nodes 3 and 8 are in rising order, which is why the report below says Yes for
  // sorted_node_def.
  const int n[] = {3, 8};
  ASSERT_EQ(PLIV_AddDsetNelIndexCol(d, "nodes", Node_Index, n, nullptr, 1), 1);
  // The auxiliary record is removed by hand to reach the report's branch for a missing one. The
  // pointer must be cleared as well, or the report and the later release would use freed memory.
  std::free(d->Aux);
  d->Aux = nullptr;
  const std::string tail = info_tail(d);
  EXPECT_EQ(d->Aux, nullptr);  // the report does not add it
  // An exact comparison, so tabs, padding and the places where two messages share a line are all
  // part of the expected text. Floats are printed with six decimals: 1.5 appears as 1.500000.
  EXPECT_EQ(tail,
            "<head>\n"
            "Number of Links: 0\n"
            "Dset Name: SPARSE_DATA (-1), isGraph 0, isCIFTI (MultiDomain)0\n"
            "filename: info.dset\n"
            "label: info.dset\n"
            "self_idcode (idcode): ID_I\n"
            "geometry_parent_idcode: ID_S\n"
            "domain_parent_idcode (MeshParent_idcode): ID_S\n"
            "Node Index (NodeDef) Element:\n"
            "\tinel->vec_len = 2\n\tinel->vec_num = 1\n\tinel->vec_filled = 2\n"
            "\tNode Index Column found.\n"
            "\tsorted_node_def: Yes\n"
            "         3, 8\n"
            "Aux struct is NULLData Element:\n"
            "dnel->vec_num (N_subsets): 1\n"
            "dnel->vec_filled (N_NodeDef): 2\n"
            "dnel->vec_len (N_Alloc): 2\n"
            "vec[0]:\n"
            "\tColumn 0's type: Generic_Float\n"
            "\tColumn 0's attribute does not exist.\n"
            "\tColumn 0's label: val\n"
            "         1.500000, -2.000000\n"
            "No internal colormap.");
  // With the auxiliary record and the full group.
  ASSERT_EQ(PLIV_Add_Dset_Aux(d), 1);
  // The second argument asks for the whole group as text after the usual report. Only fragments
  // are searched for in this longer form, and its string is freed once copied.
  char *full = PLIV_DsetInfo(d, 1);
  const std::string f = full;
  std::free(full);
  EXPECT_NE(f.find("matrix_shape: -1matrix_max_index: 0"), std::string::npos);
  EXPECT_NE(f.find("0 domains:\ndset->Aux->doms is NULLData Element:"), std::string::npos);
  EXPECT_NE(f.find("\n Full NI group in text mode:\n<ORNU_dataset"), std::string::npos);
  PLIV_FreeDset(d);
}

}  // namespace
