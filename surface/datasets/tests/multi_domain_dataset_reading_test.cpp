// Reading multi-domain datasets back: each domain numbers its nodes anew,
// so an index may repeat across domains but not within one.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "surface/datasets/column_types.h"
#include "surface/datasets/multi_domain_datasets.h"
#include "surface/datasets/surface_dataset_add_columns.h"
#include "surface/datasets/surface_dataset_types.h"
#include "surface/gifti/surface_dataset_files.h"
#include "tests/support/oracle.h"

namespace {

// Writes a two-domain dataset of six rows with these node indices.
std::string write_md(const ornu_test::TempDir &tmp, const char *name, const int nodes[6]) {
  // The path joins the temporary directory and the name, and the dataset is sized for the six rows
  // that nodes must supply.
  PLIV_DSET *d = PLIV_CreateDsetPointer((tmp.path() + "/" + name).c_str(), PLIV_CIFTI_BUCKET, nullptr, nullptr, 6);
  const float v[] = {1, 2, 3, 4, 5, 6};
  EXPECT_EQ(PLIV_AddDsetNelCol(d, "v", Generic_Float, v, nullptr, 1), 1);
  // Offsets hold one entry more than there are domains: domain 0 owns rows 0 to 2, domain 1 rows 3
  // to 5, and the closing 6 is the row count.
  const int off[] = {0, 3, 6}, nd[] = {3, 3}, mt[] = {1, 1};
  EXPECT_EQ(PLIV_CIFTI_Set_Domains(d, 2, nodes, off, nd, mt, nullptr), 1);
  char *out = PLIV_WriteDset_s(nullptr, d, PLIV_ASCII_ZARL, 1, 0);
  // A null name from the writer becomes an empty string, which the test checks before it loads
  // anything.
  std::string file = out ? out : "";
  std::free(out);
  PLIV_FreeDset(d);
  return file;
}

TEST(MultiDomainReading, IndicesRepeatAcrossDomainsOnly) {
  ornu_test::TempDir tmp;
  // In across, both halves hold 0, 1 and 2 once each. In within, rows 1 and 2 of the first domain
  // both hold node 1.
  const int across[] = {0, 1, 2, 2, 1, 0}, within[] = {0, 1, 1, 0, 1, 2};
  const std::string good = write_md(tmp, "good.zarl.dset", across), bad = write_md(tmp, "bad.zarl.dset", within);
  ASSERT_FALSE(good.empty());
  ASSERT_FALSE(bad.empty());
  PLIV_DSET_FORMAT form = PLIV_ZARL;
  testing::internal::CaptureStderr();
  PLIV_DSET *g = PLIV_LoadDset_eng(good.c_str(), &form, 0);
  PLIV_DSET *b = PLIV_LoadDset_eng(bad.c_str(), &form, 0);
  const std::string err = testing::internal::GetCapturedStderr();
  ASSERT_NE(g, nullptr) << err;
  EXPECT_TRUE(PLIV_isCIFTIDset(g));
  EXPECT_EQ(b, nullptr);
  // The row in the message counts from 0: it names the second of the two equal entries, within[2].
  EXPECT_NE(err.find("Node index 1 repeated in row 2"), std::string::npos) << err;
  PLIV_FreeDset(g);
}

}  // namespace
