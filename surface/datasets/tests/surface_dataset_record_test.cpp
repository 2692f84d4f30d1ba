// The dataset record and its group: layout and attribute order of a new
// dataset, identifier codes, graph datasets, element finders and release of
// linked records.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "markup/ni_element.h"
#include "runtime/trace.h"
#include "surface/datasets/linked_records.h"
#include "surface/datasets/surface_dataset.h"
#include "surface/datasets/surface_dataset_types.h"
#include "surface/log/command_lists.h"
#include "surface/log/message_log.h"
#include "tests/support/trace_ring.h"

namespace {

// Builds dataset records, reads back their markup group, attributes and auxiliary record, and
// releases them with PLIV_FreeDset. The two helpers turn the group's C strings into std::string,
// so that attribute order and absence can be compared directly. Messages are checked by capturing
// standard error around a call, and one capture has to be read before the next one starts. One
// test installs a message log for the whole process and puts it back to null before destroying the
// list.
std::vector<std::string> attr_names(const NI_group *g) {
  return std::vector<std::string>(g->attr_name, g->attr_name + g->attr_num);
}

// Keeps a missing attribute apart from an empty one: a parent code without a value reads as "",
// while a file name that was not given reads as "(absent)". It also avoids building a std::string
// from a null pointer.
std::string attr(const void *nini, const char *name) {
  const char *v = NI_get_attribute(nini, name);
  return v ? v : "(absent)";
}

TEST(DsetRecord, NodeBucketLayout) {
  testing::internal::CaptureStderr();
  // The third argument is the record's own identifier, null here so that one is generated. The
  // fourth fills both parent attributes, which is why DOMAIN_ID is expected twice below.
  PLIV_DSET *d = PLIV_CreateDsetPointer("lh.thickness.niml.dset", PLIV_NODE_BUCKET, nullptr, "DOMAIN_ID", 1000);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->do_type, 20);
  EXPECT_EQ(d->LinkedPtrType, 1);
  EXPECT_EQ(d->N_links, 0);
  EXPECT_STREQ(d->ngr->name, "ORNU_dataset");
  // The whole vector is compared, so an attribute that is added, dropped or moved fails here, not
  // only one with a wrong value.
  EXPECT_EQ(attr_names(d->ngr), (std::vector<std::string>{"dset_type", "self_idcode", "domain_parent_idcode",
                                                          "geometry_parent_idcode", "filename", "label"}));
  EXPECT_EQ(attr(d->ngr, "dset_type"), "Node_Bucket");
  EXPECT_EQ(attr(d->ngr, "domain_parent_idcode"), "DOMAIN_ID");
  EXPECT_EQ(attr(d->ngr, "geometry_parent_idcode"), "DOMAIN_ID");
  EXPECT_EQ(attr(d->ngr, "filename"), "lh.thickness.niml.dset");
  // The 22-character file name is cut to its first 17 characters plus three dots, 20 in all. A
  // short name such as same.dset becomes the label unchanged.
  EXPECT_EQ(attr(d->ngr, "label"), "lh.thickness.niml...");
  ASSERT_EQ(d->ngr->part_num, 2);
  // dnel and inel are shortcuts to the group's own parts, not copies. Code that replaces a part of
  // the group has to move the matching shortcut too.
  EXPECT_EQ(d->ngr->part[0], d->dnel);
  EXPECT_EQ(d->ngr->part[1], d->inel);
  EXPECT_STREQ(d->dnel->name, "SPARSE_DATA");
  EXPECT_EQ(attr(d->dnel, "data_type"), "Node_Bucket_data");
  EXPECT_STREQ(d->inel->name, "INDEX_LIST");
  EXPECT_EQ(attr(d->inel, "data_type"), "Node_Bucket_node_indices");
  // The row count is fixed when the record is made, before any column exists: vec_len is already
  // 1000 while vec_num is still 0.
  EXPECT_EQ(d->dnel->vec_len, 1000);
  EXPECT_EQ(d->inel->vec_len, 1000);
  EXPECT_EQ(d->dnel->vec_num, 0);
  EXPECT_EQ(d->inel->vec_num, 0);
  ASSERT_NE(d->Aux, nullptr);
  EXPECT_EQ(d->Aux->isGraph, 0);
  EXPECT_EQ(PLIV_FindDsetDataElement(d), d->dnel);
  EXPECT_EQ(PLIV_FindDsetDatumIndexElement(d), d->inel);
  // For a node dataset the general index finder and the node finder agree and the edge finder
  // gives null. The graph test below expects the reverse.
  EXPECT_EQ(PLIV_FindSDsetNodeIndexElement(d), d->inel);
  EXPECT_EQ(PLIV_FindGDsetEdgeIndexElement(d), nullptr);
  PLIV_FreeDset(d);
}

TEST(DsetRecord, IdentifierCodes) {
  PLIV_DSET *a = PLIV_CreateDsetPointer(nullptr, PLIV_NODE_BUCKET, nullptr, nullptr, 3);
  PLIV_DSET *b = PLIV_CreateDsetPointer(nullptr, PLIV_NODE_BUCKET, nullptr, nullptr, 3);
  PLIV_DSET *c = PLIV_CreateDsetPointer("same.dset", PLIV_NODE_BUCKET, nullptr, nullptr, 3);
  PLIV_DSET *e = PLIV_CreateDsetPointer("same.dset", PLIV_NODE_BUCKET, nullptr, nullptr, 3);
  PLIV_DSET *f = PLIV_CreateDsetPointer("same.dset", PLIV_NODE_BUCKET, "GIVEN_ID", nullptr, 3);
  ASSERT_TRUE(a && b && c && e && f);
  // With neither an identifier nor a file name, two otherwise equal calls must still give
  // different codes.
  EXPECT_NE(attr(a->ngr, "self_idcode"), attr(b->ngr, "self_idcode"));
  EXPECT_FALSE(attr(a->ngr, "self_idcode").empty());
  // With a file name the code is repeatable: two records made from same.dset share it. An explicit
  // identifier takes precedence over the name, as f shows.
  EXPECT_EQ(attr(c->ngr, "self_idcode"), attr(e->ngr, "self_idcode"));
  EXPECT_EQ(attr(f->ngr, "self_idcode"), "GIVEN_ID");
  // Parents present without a value, no file name, default label.
  EXPECT_EQ(attr(a->ngr, "domain_parent_idcode"), "");
  EXPECT_EQ(attr(a->ngr, "geometry_parent_idcode"), "");
  EXPECT_EQ(attr(a->ngr, "filename"), "(absent)");
  EXPECT_EQ(attr(a->ngr, "label"), "No label");
  EXPECT_EQ(attr(c->ngr, "label"), "same.dset");
  for (PLIV_DSET *d : {a, b, c, e, f}) PLIV_FreeDset(d);
}

TEST(DsetRecord, GraphAndOtherKinds) {
  testing::internal::CaptureStderr();
  // A graph record draws a warning but is still created, so the output is captured to check the
  // text and the pointer is tested separately.
  PLIV_DSET *g = PLIV_CreateDsetPointer(nullptr, PLIV_GRAPH_BUCKET, nullptr, nullptr, 4);
  const std::string err = testing::internal::GetCapturedStderr();
  ASSERT_NE(g, nullptr);
  EXPECT_NE(err.find("Warning PLIV_NewDsetGrp:\n Not bothering with point data yet."), std::string::npos);
  EXPECT_EQ(attr(g->inel, "data_type"), "Graph_Bucket_edge_indices");
  EXPECT_TRUE(PLIV_isGraphDset(g));
  EXPECT_EQ(PLIV_FindDsetDatumIndexElement(g), g->inel);
  EXPECT_EQ(PLIV_FindGDsetEdgeIndexElement(g), g->inel);
  EXPECT_EQ(PLIV_FindSDsetNodeIndexElement(g), nullptr);
  PLIV_FreeDset(g);

  PLIV_DSET *t = PLIV_CreateDsetPointer(nullptr, PLIV_TRACT_BUCKET, nullptr, nullptr, 2);
  EXPECT_FALSE(PLIV_isGraphDset(t));
  EXPECT_FALSE(PLIV_isCIFTIDset(t));
  // isGraph is not a yes/no flag: a tract dataset holds 2 here and PLIV_isGraphDset still answers
  // false. Testing the field for non-zero would take tracts for graphs.
  EXPECT_EQ(t->Aux->isGraph, 2);
  EXPECT_EQ(t->Aux->matrix_shape, -1);
  PLIV_FreeDset(t);

  PLIV_DSET *m = PLIV_CreateDsetPointer(nullptr, PLIV_CIFTI_BUCKET, nullptr, nullptr, 2);
  EXPECT_FALSE(PLIV_isGraphDset(m));
  EXPECT_TRUE(PLIV_isCIFTIDset(m));
  testing::internal::CaptureStderr();
  PLIV_FreeDset(m);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("objects defining domain"), std::string::npos);

  PLIV_DSET *n = PLIV_CreateDsetPointer(nullptr, PLIV_NODE_BUCKET, nullptr, nullptr, 2);
  EXPECT_FALSE(PLIV_isCIFTIDset(n));
  n->Aux->domain_count = 2;  // counted domains make it multi-domain
  EXPECT_TRUE(PLIV_isCIFTIDset(n));
  // The count was raised by hand with no domain records behind it, so it goes back to 0 before the
  // release.
  n->Aux->domain_count = 0;
  testing::internal::CaptureStderr();
  PLIV_FreeDset(n);
  testing::internal::GetCapturedStderr();

  EXPECT_FALSE(PLIV_isGraphDset(nullptr));
  EXPECT_FALSE(PLIV_isCIFTIDset(nullptr));
}

TEST(DsetRecord, FindNgrDataElement) {
  NI_group *g = NI_new_group_element();
  NI_add_to_group(g, NI_new_group_element());
  NI_element *other = NI_new_data_element("SPARSE_DATA", 2);
  NI_set_attribute(other, "data_type", "Node_ROI_data");
  NI_add_to_group(g, other);
  NI_element *bare = NI_new_data_element("SPARSE_DATA", 2);  // older files: no data_type
  NI_add_to_group(g, bare);
  // A part that is neither a group nor a data element must not stop the searches.
  NI_add_to_group(g, NI_new_processing_instruction("odd"));
  testing::internal::CaptureStderr();
  // The element named SPARSE_DATA that comes first is passed over because its data_type differs.
  // The one without a data_type is accepted on its name alone.
  EXPECT_EQ(PLIV_FindNgrDataElement(g, "SPARSE_DATA", "Node_Bucket_data"), bare);
  // Both data elements could answer this search, one by its type and one by having none; the typed
  // one, which was also added first, must be returned.
  EXPECT_EQ(PLIV_FindNgrDataElement(g, "SPARSE_DATA", "Node_ROI_data"), other);
  EXPECT_EQ(PLIV_FindNgrDataElement(g, "INDEX_LIST", "Node_ROI_node_indices"), nullptr);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Don't know what to make of this group element, ignoring."), std::string::npos);
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_FindNgrDataElement(nullptr, "SPARSE_DATA", "x"), nullptr);
  EXPECT_EQ(PLIV_FindNgrDataElement(g, nullptr, "x"), nullptr);
  EXPECT_EQ(PLIV_FindDsetDataElement(nullptr), nullptr);
  err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("NUll input \n"), std::string::npos);
  // Freeing the group frees the parts added to it, so they are not released one by one.
  NI_free_element(g);
}

TEST(DsetRecord, LinkedRecordIsNotFreed) {
  PLIV_DSET *d = PLIV_CreateDsetPointer("x.dset", PLIV_NODE_BUCKET, nullptr, nullptr, 5);
  ASSERT_NE(d, nullptr);
  PLIV_LinkToPointer(d);
  testing::internal::CaptureStderr();
  // With one link held, the release is refused and the record stays whole, so d may still be read
  // afterwards.
  PLIV_FreeDset(d);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("dset structure has links to it.\nstructure not freed."), std::string::npos);
  EXPECT_NE(err.find("x.dset"), std::string::npos) << err;  // the dataset's report follows
  EXPECT_NE(d->ngr, nullptr);                               // still usable
  testing::internal::CaptureStderr();
  // A linked record must not be given a new group either, since the holder of the link may still
  // be using the present one.
  EXPECT_FALSE(PLIV_NewDsetGrp(d, PLIV_NODE_BUCKET, nullptr, nullptr, 5, nullptr, nullptr));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Not expected here, N_links != 0"), std::string::npos);
  // Dropping the link brings the count back to 0; without this step the next release would be
  // refused as well and the record would leak.
  PLIV_UnlinkFromPointer(d);
  PLIV_FreeDset(d);
  PLIV_FreeDset(nullptr);
}

// The link counters print their errors and leave the message log alone.
TEST(DsetRecord, LinkCounterErrorsArePrintedOnly) {
  DList *log = PLIV_CreateMessageList();
  PLIV_set_message_log(log);
  // Value-initialised, so its link count is 0 and unlinking it would take the count below zero;
  // the call must return null instead.
  PLIV_LinkedPtr rec{};
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_LinkToPointer(nullptr), nullptr);
  EXPECT_EQ(PLIV_UnlinkFromPointer(nullptr), nullptr);
  EXPECT_EQ(PLIV_UnlinkFromPointer(&rec), nullptr);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Error PLIV_LinkToPointer (linked_records.cpp:"), std::string::npos) << err;
  EXPECT_NE(err.find("Error PLIV_UnlinkFromPointer (linked_records.cpp:"), std::string::npos) << err;
  EXPECT_NE(err.find("N_links ==0\nThis should not happen here."), std::string::npos) << err;
  EXPECT_EQ(err.find("--     "), std::string::npos) << err;
  EXPECT_EQ(log->size, 0);
  // The log is detached first, so that no later message is written to a destroyed list.
  PLIV_set_message_log(nullptr);
  PLIV_EmptyDestroyList(log);
}

TEST(DsetRecord, BadRowCountFails) {
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_CreateDsetPointer(nullptr, PLIV_NODE_BUCKET, nullptr, nullptr, -1), nullptr);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Critical error PLIV_CreateDsetPointer"), std::string::npos);
  EXPECT_NE(err.find("Failed to create dset.\n"), std::string::npos);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PLIV_NewDsetGrp(nullptr, PLIV_NODE_BUCKET, nullptr, nullptr, 1, nullptr, nullptr));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("NULL dset"), std::string::npos);
}

// The dataset routines enter the routine stack: with the history ring on,
// making a dataset leaves the trace lines of the maker and the group maker.
TEST(DsetRecord, RoutinesAreTraced) {
  const int depth = DBG_num;
  PLIV_DSET *d = nullptr;
  const std::string ring =
      ornu_test::traced_lines([&] { d = PLIV_CreateDsetPointer("t.dset", PLIV_NODE_BUCKET, nullptr, nullptr, 2); });
  ASSERT_NE(d, nullptr);
  // Each routine that enters the stack has to leave it again on its way out; a return that skipped
  // this would leave the depth higher than before.
  EXPECT_EQ(DBG_num, depth);
  EXPECT_NE(ring.find("PLIV_CreateDsetPointer"), std::string::npos) << ring;
  EXPECT_NE(ring.find("PLIV_NewDsetGrp"), std::string::npos) << ring;
  PLIV_FreeDset(d);
}

}  // namespace
