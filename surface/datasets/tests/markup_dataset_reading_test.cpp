// Reading markup surface datasets: the file found by its extension, a text
// table that is no markup, and a dataset without node indices, which is
// refused after the report and the routine stack of the debug trace.
#include "surface/datasets/markup_dataset_files.h"

#include <gtest/gtest.h>

#include <string>

#include "runtime/trace.h"
#include "surface/datasets/surface_dataset.h"
#include "tests/support/oracle.h"

namespace {

const char kGood[] =
    "<ORNU_dataset dset_type=\"Node_Bucket\" self_idcode=\"XYZ_reading\" ni_form=\"ni_group\">\n"
    "<SPARSE_DATA ni_type=\"float\" ni_dimen=\"2\" data_type=\"Node_Bucket_data\">\n1.5\n2.5\n</SPARSE_DATA>\n"
    "<INDEX_LIST ni_type=\"int\" ni_dimen=\"2\" data_type=\"Node_Bucket_node_indices\">\n4\n7\n</INDEX_LIST>\n"
    "</ORNU_dataset>\n";
const char kNoRows[] =
    "<ORNU_dataset dset_type=\"Node_Bucket\" self_idcode=\"XYZ_norows\" ni_form=\"ni_group\">\n"
    "<SPARSE_DATA ni_type=\"float\" ni_dimen=\"0\" data_type=\"Node_Bucket_data\">\n</SPARSE_DATA>\n"
    "<INDEX_LIST ni_type=\"int\" ni_dimen=\"0\" data_type=\"Node_Bucket_node_indices\">\n</INDEX_LIST>\n"
    "</ORNU_dataset>\n";

TEST(MarkupDatasetReading, ExtensionTextTablesAndMissingNodeIndices) {
  ornu_test::TempDir dir("markup_dset_reading");
  ASSERT_TRUE(dir.ok());
  dir.write("good.zarl.dset", kGood);
  PLIV_DSET *d = PLIV_LoadZarlDset(dir.file("good").c_str(), 0);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->inel->vec_filled, 2);
  PLIV_FreeDset(d);

  const std::string table = dir.write("t.1D", "1 2\n3 4\n");
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_LoadZarlDset(table.c_str(), 0), nullptr);
  std::string all = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
  EXPECT_NE(all.find("has no element and no group. \nPerhaps it is a .1D read in as a zarl dset."), std::string::npos)
      << all;

  // The stack printed holds the routine that traces itself around the read.
  const std::string norows = dir.write("norows.zarl.dset", kNoRows);
  testing::internal::CaptureStderr();
  {
    ENTRY("MarkupDatasetReadingCaller");
    EXPECT_EQ(PLIV_LoadZarlDset(norows.c_str(), 0), nullptr);
  }
  const std::string err = testing::internal::GetCapturedStderr();
  const size_t notice = err.find("Bad dset->inel, dumping trace for debug:");
  ASSERT_NE(notice, std::string::npos) << err;
  EXPECT_NE(err.find("Old zarl dset?"), std::string::npos) << err;
  const size_t caller = err.find("MarkupDatasetReadingCaller\n", notice);
  ASSERT_NE(caller, std::string::npos) << err;
  EXPECT_NE(err.find(" Bottom of Debug Stack\n", caller), std::string::npos) << err;
}

}  // namespace
