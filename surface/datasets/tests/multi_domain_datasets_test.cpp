// Multi-domain datasets: writing the domain description, reading it into
// domain records and elementary datasets, refused descriptions; and the
// orientation and FDR-curve headers of datasets made from volumes.
#include "surface/datasets/multi_domain_datasets.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "markup/ni_columns.h"
#include "markup/ni_rowtype.h"
#include "surface/datasets/column_types.h"
#include "surface/datasets/dataset_identity.h"
#include "surface/datasets/surface_dataset_add_columns.h"
#include "surface/datasets/surface_dataset_list.h"
#include "surface/datasets/surface_dataset_types.h"
#include "surface/datasets/surface_dataset_values.h"
#include "surface/datasets/volume_dataset_headers.h"
#include "surface/datasets/work_log.h"
#include "surface/log/command_lists.h"
#include "surface/log/message_log.h"

namespace {

// A missing attribute becomes the text "(null)", because building a std::string from a null
// pointer is undefined; a comparison then fails with readable output.
std::string attr(NI_element *e, const char *n) {
  const char *v = NI_get_attribute(e, n);
  return v ? v : "(null)";
}

// 300 rows in domains of 100, 150 and 50 rows; values 10 * row, nodes
// counting from 0 within each domain.
PLIV_DSET *three_domains() {
  PLIV_DSET *d = PLIV_CreateDsetPointer("/tmp/some/md.dset", PLIV_CIFTI_BUCKET, nullptr, nullptr, 300);
  std::vector<float> v(300);
  std::vector<int> nodes(300);
  // Four offsets bound three domains, so domain i covers rows off[i] up to but not including off[i
  // + 1].
  const int off[] = {0, 100, 250, 300};
  for (int r = 0; r < 300; ++r) {
    v[static_cast<size_t>(r)] = 10.0f * static_cast<float>(r);
    // Subtracting the start of the domain restarts the numbering: row 99 is node 99, row 100 is
    // node 0, row 249 is node 149 and row 250 is node 0 again.
    nodes[static_cast<size_t>(r)] = r < 100 ? r : (r < 250 ? r - 100 : r - 250);
  }
  EXPECT_EQ(PLIV_AddDsetNelCol(d, "v", Generic_Float, v.data(), nullptr, 1), 1);
  NI_set_attribute(d->ngr, "label", "md");
  // Model types 1 and 15 are the ones DescriptionRanges sees written as "Surface" and "VO".
  const int nd[] = {100, 150, 50}, mt[] = {1, 1, 15};
  const char *src[] = {"lh.gii", "rh.gii", "vol"};
  EXPECT_EQ(PLIV_CIFTI_Set_Domains(d, 3, nodes.data(), off, nd, mt, const_cast<char **>(src)), 1);
  EXPECT_TRUE(PLIV_isCIFTIDset(d));
  return d;
}

}  // namespace

// Describes one small dataset twice, then tries a bad description, and at the end reads the
// description back, so the order of the calls matters here.
TEST(MultiDomain, DescriptionRanges) {
  PLIV_DSET *d = PLIV_CreateDsetPointer("r.dset", PLIV_CIFTI_BUCKET, nullptr, nullptr, 5);
  const float v[] = {1, 2, 3, 4, 5};
  ASSERT_EQ(PLIV_AddDsetNelCol(d, "v", Generic_Float, v, nullptr, 1), 1);
  const int off[] = {0, 3, 5}, nd[] = {3, 2}, mt[] = {1, 15};
  const int unsorted[] = {5, 3, 9, 7, 8}, sorted[] = {3, 5, 9, 7, 8};
  ASSERT_EQ(PLIV_CIFTI_Set_Domains(d, 2, unsorted, off, nd, mt, nullptr), 1);
  // Each domain gives lowest node, highest node and the rows where they stand. For 5 3 9 that is 3
  // in row 1 and 9 in row 2. The second domain reports rows 3 and 4, so rows count through the
  // whole dataset and not from the start of the domain.
  EXPECT_EQ(attr(d->inel, "COLMS_RANGE"), "3 9 1 2;7 8 3 4");
  EXPECT_EQ(attr(d->inel, "sorted_node_def"), "No");
  EXPECT_EQ(attr(d->inel, "Index_Offsets"), " 0 3 5");
  EXPECT_EQ(attr(d->inel, "Model_Types"), "Surface;VO");
  EXPECT_EQ(attr(d->inel, "Domain_Sources"), ";");  // two empty sources, joined
  // Describing the same dataset again replaces the earlier attributes: with 3 and 5 swapped the
  // lowest node moves from row 1 to row 0, and the sorted flag turns to "Yes".
  ASSERT_EQ(PLIV_CIFTI_Set_Domains(d, 2, sorted, off, nd, mt, nullptr), 1);
  EXPECT_EQ(attr(d->inel, "COLMS_RANGE"), "3 9 0 2;7 8 3 4");
  EXPECT_EQ(attr(d->inel, "sorted_node_def"), "Yes");    // the border between domains does not count
  EXPECT_EQ(static_cast<int *>(d->inel->vec[0])[0], 3);  // written over the existing column
  // These offsets fall from 4 to 3 and end short of the five rows, so the call must return 0.
  const int bad[] = {0, 4, 3};
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_CIFTI_Set_Domains(d, 2, sorted, bad, nd, mt, nullptr), 0);
  testing::internal::GetCapturedStderr();
  // Many domains do not cut the description short.
  PLIV_DSET *m = PLIV_CreateDsetPointer("m.dset", PLIV_CIFTI_BUCKET, nullptr, nullptr, 40);
  std::vector<float> mv(40, 1.f);
  ASSERT_EQ(PLIV_AddDsetNelCol(m, "v", Generic_Float, mv.data(), nullptr, 1), 1);
  std::vector<int> moff(41), mnd(40, 1), mmt(40, 1), mnodes(40);
  for (int i = 0; i <= 40; ++i) moff[static_cast<size_t>(i)] = i;
  // Six-digit node numbers make each range entry 17 or 19 characters long, so the 40 entries with
  // their separators come to nearly 780 characters. The checks below look for the last entry,
  // which a cut text would lose.
  for (int i = 0; i < 40; ++i) mnodes[static_cast<size_t>(i)] = 100000 + i;
  ASSERT_EQ(PLIV_CIFTI_Set_Domains(m, 40, mnodes.data(), moff.data(), mnd.data(), mmt.data(), nullptr), 1);
  const std::string r = attr(m->inel, "COLMS_RANGE");
  EXPECT_NE(r.find(";100039 100039 39 39"), std::string::npos) << r;
  EXPECT_NE(attr(m->inel, "Index_Offsets").find(" 39 40"), std::string::npos);
  PLIV_FreeDset(m);
  // The description with its sources of separators only reads back.
  DList *list = PLIV_NewDsetList();
  testing::internal::CaptureStderr();
  // The refused call above comes between the good description and this reading, so success here
  // also shows that the refusal left the description readable.
  EXPECT_EQ(PLIV_CIFTI_DomainsFromNgr(d, list, 0, nullptr), 1);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err.find("Malformation suspected"), std::string::npos) << err;
  ASSERT_EQ(d->Aux->domain_count, 2);
  // An empty source is kept as an empty string and not as a null pointer.
  EXPECT_STREQ(d->Aux->doms[1]->Source, "");
  PLIV_FreeDsetList(list);
  PLIV_FreeDset(d);
}

TEST(MultiDomain, SplitIntoElementaryDatasets) {
  PLIV_DSET *d = three_domains();
  EXPECT_TRUE(PLIV_isMD_Dset(d));
  // The list receives the elementary datasets, which are looked up in it below by the ids stored
  // in the domain records.
  DList *list = PLIV_NewDsetList();
  ASSERT_EQ(PLIV_CIFTI_DomainsFromNgr(d, list, 0, nullptr), 1);
  ASSERT_EQ(d->Aux->domain_count, 3);
  const int offs[] = {0, 100, 250}, counts[] = {100, 150, 50}, types[] = {1, 1, 15};
  std::set<std::string> ids;
  for (int i = 0; i < 3; ++i) {
    const PLIV_DSET_DOMAIN *dom = d->Aux->doms[i];
    EXPECT_EQ(dom->IndexOffset, offs[i]);
    EXPECT_EQ(dom->IndexCount, counts[i]);
    EXPECT_EQ(dom->ModelType, types[i]);
    // Nodes count from 0 in each domain here, so the highest node is one less than the row count:
    // 99, 149 and 49.
    EXPECT_EQ(dom->Range[1], counts[i] - 1);
    ASSERT_NE(dom->edset_id, nullptr);
    // A set drops duplicates, so its size of 3 after the loop proves that the three ids differ.
    ids.insert(dom->edset_id);
    PLIV_DSET *ed = PLIV_FindDset_s(dom->edset_id, list);
    ASSERT_NE(ed, nullptr);
    EXPECT_EQ(ed->dnel->vec_len, counts[i]);
    // The values are 10 times the row in the parent, so the first rows must read 0, 1000 and 2500;
    // a split that started at the wrong row would show here.
    EXPECT_EQ(PLIV_GetDsetValInCol2(ed, 0, 0), 10.0 * offs[i]);  // first row of its domain
    char pre[32];
    // The prefix goes between directory and file name, giving "/tmp/some/ED00:md.dset" for the
    // first domain.
    std::snprintf(pre, sizeof pre, "ED%02d:", i);
    EXPECT_EQ(attr(reinterpret_cast<NI_element *>(ed->ngr), "filename"), std::string("/tmp/some/") + pre + "md.dset");
    EXPECT_EQ(attr(reinterpret_cast<NI_element *>(ed->ngr), "MD_parent_subdomain_index"), std::to_string(i));
  }
  EXPECT_EQ(ids.size(), 3u);
  EXPECT_EQ(d->dnel->vec_num, 0);  // emptied
  EXPECT_EQ(d->inel->vec_num, 0);
  // A second call on the emptied dataset gives the notice about old records.
  // Notices and errors are printed in the dataset forms, never logged.
  DList *log = PLIV_CreateMessageList();
  // The log is installed before the notice and the error are provoked, so that its size of 0 at
  // the end means something.
  PLIV_set_message_log(log);
  testing::internal::CaptureStderr();
  PLIV_CIFTI_DomainsFromNgr(d, list, 1, nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Notice PLIV_CIFTI_DomainsFromNgr:\nHave doms already"),
            std::string::npos);
  testing::internal::CaptureStderr();
  // The domains are numbered 0 to 2, so 3 is the first index out of range.
  EXPECT_EQ(PLIV_CIFTI_2_edset(d, 3, nullptr, nullptr, 0), nullptr);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Error PLIV_CIFTI_2_edset (multi_domain_datasets.cpp:"), std::string::npos) << err;
  EXPECT_NE(err.find("Bad input to  PLIV_CIFTI_2_edset"), std::string::npos);
  EXPECT_EQ(log->size, 0);
  // The log is detached before it is destroyed, so that later messages do not go to a freed list.
  PLIV_set_message_log(nullptr);
  PLIV_EmptyDestroyList(log);
  PLIV_FreeDset(d);
  PLIV_FreeDsetList(list);
  WorkErrLog_ns();
}

TEST(MultiDomain, DescriptionWrittenBackFromTheDomainRecords) {
  PLIV_DSET *d = three_domains();
  // Copies are taken before the split, since the same attributes are written again from the
  // records and must come out character for character equal.
  const std::string offsets = attr(d->inel, "Index_Offsets"), counts = attr(d->inel, "Domain_N_Data");
  DList *list = PLIV_NewDsetList();
  ASSERT_EQ(PLIV_CIFTI_DomainsFromNgr(d, list, 0, nullptr), 1);
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_CIFTI_NgrFromDomains(d), 1);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Function not ready to take elementary datasets"),
            std::string::npos);
  EXPECT_EQ(attr(d->inel, "N_Domains"), "3");
  EXPECT_EQ(attr(d->inel, "Index_Offsets"), offsets);
  EXPECT_EQ(attr(d->inel, "Domain_N_Data"), counts);
  testing::internal::CaptureStderr();
  // A null dataset gives 0 and a message.
  EXPECT_EQ(PLIV_CIFTI_NgrFromDomains(nullptr), 0);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("I'm calling my mom!"), std::string::npos);
  PLIV_FreeDsetList(list);
  PLIV_FreeDset(d);
}

TEST(MultiDomain, RefusedDescriptions) {
  struct Case {
    const char *attr, *value, *message;
  } cases[] = {
      {"N_Domains", "51", "No setup to deal with so many doms. Fix me"},
      {"COLMS_RANGE", "~", "Malformation suspected"},
      {"Index_Offsets", " 0 100 250", "Fewer values in field"},           // then refused: the last offset is 0
      {"Index_Offsets", " 0 100 250 400", "non-decreasing row offsets"},  // past the rows
  };
  // Each case spoils a single attribute of a fresh, well-formed dataset, so the expected message
  // can be traced to that attribute.
  for (const Case &c : cases) {
    PLIV_DSET *d = three_domains();
    NI_set_attribute(d->inel, c.attr, c.value);
    PLIV_DSET *ed = nullptr;
    testing::internal::CaptureStderr();
    EXPECT_EQ(PLIV_CIFTI_DomainsFromNgr(d, nullptr, 0, &ed), 0) << c.value;
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
    EXPECT_EQ(ed, nullptr);
    // After a refusal the count is -1 and not 0, and the output pointer is still null.
    EXPECT_EQ(d->Aux->domain_count, -1);
    EXPECT_EQ(d->dnel->vec_num, 1);  // nothing emptied
    PLIV_FreeDset(d);
  }
  // A range text of the wrong length sets every range to -1 and goes on;
  // without a list the caller gets the last elementary dataset.
  PLIV_DSET *d = three_domains();
  // Three domains need 3 * 4 = 12 numbers, but this text holds only 8.
  NI_set_attribute(d->inel, "COLMS_RANGE", "1 2 3 4;5 6 7 8");
  PLIV_DSET *ed = nullptr;
  testing::internal::CaptureStderr();
  ASSERT_EQ(PLIV_CIFTI_DomainsFromNgr(d, nullptr, 0, &ed), 1);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Failed to read 12 nums from range string"), std::string::npos);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(d->Aux->doms[i]->Range[0], -1);
  ASSERT_NE(ed, nullptr);
  // The last domain is the one with 50 rows.
  EXPECT_EQ(ed->dnel->vec_len, 50);
  // Without a list nothing else takes charge of this dataset, so the caller frees it.
  PLIV_FreeDset(ed);
  PLIV_FreeDset(d);
  // A further count is warned about and left unread; a missing one is
  // warned about and stays 0.
  const struct {
    const char *counts, *message;
    int last;
  } counts[] = {{" 100 150 50 7", "More values in field\nProceeding...", 50},
                {" 100 150", "Fewer values in field\nProceeding...", 0}};
  // The third domain shows the difference: with 7 left over it still gets its own 50, and with
  // only two numbers given it gets 0.
  for (const auto &c : counts) {
    d = three_domains();
    NI_set_attribute(d->inel, "Domain_N_Data", c.counts);
    ed = nullptr;
    testing::internal::CaptureStderr();
    ASSERT_EQ(PLIV_CIFTI_DomainsFromNgr(d, nullptr, 0, &ed), 1) << c.counts;
    EXPECT_NE(testing::internal::GetCapturedStderr().find(c.message), std::string::npos) << c.counts;
    EXPECT_EQ(d->Aux->doms[2]->Max_N_Data, c.last) << c.counts;
    PLIV_FreeDset(ed);
    PLIV_FreeDset(d);
  }
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_CIFTI_DomainsFromNgr(nullptr, nullptr, 0, &ed), 0);
  testing::internal::GetCapturedStderr();
  EXPECT_FALSE(PLIV_isMD_Dset(nullptr));
}

TEST(VolumeDatasetHeaders, OrientationAndFdrCurves) {
  PLIV_DSET *d = PLIV_CreateDsetPointer("v.dset", PLIV_NODE_BUCKET, nullptr, nullptr, 2);
  const float v[] = {1, 2};
  ASSERT_EQ(PLIV_AddDsetNelCol(d, "v", Generic_Float, v, nullptr, 1), 1);
  testing::internal::CaptureStderr();
  // Without the orientation attribute the result is the placeholder "XXX" along with a message,
  // not a null pointer.
  EXPECT_STREQ(PLIV_Dset_orcode(d), "XXX");
  EXPECT_NE(testing::internal::GetCapturedStderr().find("No ORIENT SPECIFIC"), std::string::npos);
  NI_element *o = NI_new_data_element("ORNU_atr", 3);
  NI_set_attribute(o, "atr_name", "ORIENT_SPECIFIC");
  const int codes[] = {1, 2, 4};
  NI_add_column(o, NI_INT, codes);
  NI_add_to_group(d->ngr, o);
  // Each of the three codes gives one letter: 1, 2, 4 become L, P, I.
  const char *first = PLIV_Dset_orcode(d);
  EXPECT_STREQ(first, "LPI");
  std::set<const char *> bufs{first};
  // The first call and these nine return ten different buffers used in turn. A caller may hold up
  // to ten results at once; one more call writes over the oldest.
  for (int i = 0; i < 9; ++i) bufs.insert(PLIV_Dset_orcode(d));
  EXPECT_EQ(bufs.size(), 10u);
  EXPECT_EQ(PLIV_Dset_orcode(d), first);  // the eleventh reuses the first

  NI_element *c = NI_new_data_element("ORNU_atr", 6);
  NI_set_attribute(c, "atr_name", "FDRCURVE_000000");
  // The curve starts with its origin 1 and step 0.5, followed by the samples 0, 1, 2, 3, which
  // therefore stand at 1, 1.5, 2 and 2.5.
  const float curve[] = {1, 0.5f, 0, 1, 2, 3};
  NI_add_column(c, NI_FLOAT, curve);
  NI_add_to_group(d->ngr, c);
  // Below the origin the first sample is returned. At 2.0 the position is (2 - 1) / 0.5 = 2, which
  // is sample 2, and 9.0 lies past the end and gives the last sample, 3.
  EXPECT_FLOAT_EQ(PLIV_fdrcurve_zval(d, 0, 0.5f), 0.f);
  EXPECT_FLOAT_EQ(PLIV_fdrcurve_zval(d, 0, 2.0f), 2.f);
  EXPECT_FLOAT_EQ(PLIV_fdrcurve_zval(d, 0, 9.0f), 3.f);
  EXPECT_EQ(PLIV_fdrcurve_zval(d, 1, 2.0f), 0.f);  // index = column count
  EXPECT_EQ(PLIV_fdrcurve_zval(d, -1, 2.0f), 0.f);
  // Curves are found by name, so the full one is renamed first; otherwise it could still answer in
  // place of the short one.
  NI_set_attribute(c, "atr_name", "unused");
  NI_element *s = NI_new_data_element("ORNU_atr", 2);  // origin and step, no samples
  NI_set_attribute(s, "atr_name", "FDRCURVE_000000");
  // The element has length 2, so just the origin and step of the curve array are taken.
  NI_add_column(s, NI_FLOAT, curve);
  NI_add_to_group(d->ngr, s);
  EXPECT_EQ(PLIV_fdrcurve_zval(d, 0, 2.0f), 0.f);
  PLIV_FreeDset(d);
}
