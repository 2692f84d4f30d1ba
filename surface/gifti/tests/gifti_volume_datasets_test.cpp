// GIFTI files written by nibabel open through the dataset layer's opener
// once the surface library's readers are installed, and load their values.
#include "surface/gifti/gifti_volume_datasets.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "dataset/editing/edit_empty_copy.h"
#include "dataset/load.h"
#include "dataset/open_one.h"
#include "dataset/upcalls.h"
#include "dataset/write.h"
#include "image/mri_image.h"
#include "surface/gifti/gifti_globs.h"
#include "tests/support/env_guard.h"
#include "tests/support/oracle.h"

namespace {

const char *kWrite = R"(
import sys, numpy as np, nibabel as nib
from nibabel.gifti import GiftiImage, GiftiDataArray
a = np.array([0.5, -1.25, 3.0, 1e-3, 7.75], dtype=np.float32)
b = np.array([4, -2, 0, 9, 100000], dtype=np.int32)
das = [GiftiDataArray(a, datatype='NIFTI_TYPE_FLOAT32', encoding=sys.argv[2]),
       GiftiDataArray(b, datatype='NIFTI_TYPE_INT32', encoding=sys.argv[2])]
nib.save(GiftiImage(darrays=das), sys.argv[1])
print(' '.join('%.9g' % v for v in np.concatenate([a, b.astype(np.float32)])))
)";

// Files of 6 rows whose values are 10 * node + 0.5, stored in the row
// order their node-index array gives (argv[2]: the nodes; argv[3]: its
// datatype; argv[4]: where the array stands, "first" or "last").
const char *kWriteNodes = R"(
import sys, numpy as np, nibabel as nib
from nibabel.gifti import GiftiImage, GiftiDataArray
nodes = np.array([int(x) for x in sys.argv[2].split()])
dt = sys.argv[3]
vals = np.array([10 * abs(n) + 0.5 for n in nodes[:6]] + [0.5] * max(0, 6 - len(nodes)), dtype=np.float32)
idx = GiftiDataArray(nodes.astype(np.dtype(dt.replace('NIFTI_TYPE_', '').lower())),
                     intent='NIFTI_INTENT_NODE_INDEX', datatype=dt, encoding='GZipBase64Binary')
val = GiftiDataArray(vals, datatype='NIFTI_TYPE_FLOAT32', encoding='GZipBase64Binary')
nib.save(GiftiImage(darrays=[idx, val] if sys.argv[4] == 'first' else [val, idx]), sys.argv[1])
)";

}  // namespace

// An INT32 node-index array becomes the datablock's node list, whatever
// place it has; the rows keep the file's order, so each value stays with
// its node.
TEST(GiftiVolumeDatasets, NodeIndexArrayGivesTheNodeList) {
  ornu_test::TempDir dir;
  PLIV_install_gifti_volume_readers();
  struct Case {
    const char *nodes, *datatype, *place;
  } cases[] = {
      {"5 4 3 2 1 0", "NIFTI_TYPE_INT32", "first"},
      {"40 2 7 11 0 3", "NIFTI_TYPE_INT32", "last"},
  };
  for (const Case &c : cases) {
    const std::string f = dir.file("nodes.gii");
    auto r = ornu_test::run_python(kWriteNodes, {f, c.nodes, c.datatype, c.place});
    ASSERT_TRUE(r.ok()) << r.err;
    const std::vector<double> want = ornu_test::parse_numbers(c.nodes);
    THD_3DIM_DATASET *ds = THD_open_one_dataset(f.c_str());
    ASSERT_NE(ds, nullptr) << c.nodes;
    EXPECT_EQ(ds->dblk->nvals, 1) << c.nodes;
    ASSERT_EQ(ds->dblk->nnodes, 6) << c.nodes;
    ASSERT_NE(ds->dblk->node_list, nullptr);
    ASSERT_TRUE(THD_load_datablock(ds->dblk)) << c.nodes;
    const float *v = mri_float_ptr(DBLK_BRICK(ds->dblk, 0));
    for (int i = 0; i < 6; ++i) {
      EXPECT_EQ(ds->dblk->node_list[i], static_cast<int>(want[static_cast<size_t>(i)])) << c.nodes << " row " << i;
      EXPECT_EQ(v[i], 10.0f * static_cast<float>(ds->dblk->node_list[i]) + 0.5f) << c.nodes << " row " << i;
    }
    THD_free_dataset(ds);
  }
}

// A node-index array that cannot place the rows is refused at opening,
// naming the file and the problem.
TEST(GiftiVolumeDatasets, BrokenNodeIndexArrayIsRefused) {
  ornu_test::TempDir dir;
  PLIV_install_gifti_volume_readers();
  struct Case {
    const char *name, *nodes, *datatype, *message;
  } cases[] = {
      {"dup.gii", "0 1 2 3 1 5", "NIFTI_TYPE_INT32", "node 1 is listed at rows 1 and 4"},
      {"all_zero.gii", "0 0 0 0 0 0", "NIFTI_TYPE_INT32", "node 0 is listed at rows 0 and 1"},
      {"negative.gii", "0 1 -3 2 4 5", "NIFTI_TYPE_INT32", "negative node index -3 at row 2"},
      {"float.gii", "0 1 2 3 4 5", "NIFTI_TYPE_FLOAT32", "** NODE_INDEX datatype is not INT32\n"},
      {"uint16.gii", "0 1 2 3 4 5", "NIFTI_TYPE_UINT16", "** NODE_INDEX datatype is not INT32\n"},
      {"short.gii", "0 1 2 3 4", "NIFTI_TYPE_INT32", "holds 5 indices for 6 rows of data"},
  };
  for (const Case &c : cases) {
    const std::string f = dir.file(c.name);
    auto r = ornu_test::run_python(kWriteNodes, {f, c.nodes, c.datatype, "first"});
    ASSERT_TRUE(r.ok()) << r.err;
    testing::internal::CaptureStderr();
    THD_3DIM_DATASET *ds = THD_open_one_dataset(f.c_str());
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(ds, nullptr) << c.name;
    if (ds) THD_free_dataset(ds);
    EXPECT_NE(err.find("'" + f + "'"), std::string::npos) << c.name << ": " << err;
    EXPECT_NE(err.find(c.message), std::string::npos) << c.name << ": " << err;
  }
}

TEST(GiftiVolumeDatasets, OpenerReadsNibabelFilesOnceInstalled) {
  ornu_test::TempDir dir;
  const std::string f = dir.file("vals.gii");
  auto r = ornu_test::run_python(kWrite, {f, "B64GZ"});
  ASSERT_TRUE(r.ok()) << r.err;
  const std::vector<double> want = ornu_test::parse_numbers(r.out);
  ASSERT_EQ(want.size(), 10u);

  THD_UpcallScope upcalls;
  upcalls.edit([](THD_Upcalls &u) {
    u.gifti_open = nullptr;
    u.gifti_load = nullptr;
  });
  testing::internal::CaptureStderr();
  EXPECT_EQ(THD_open_one_dataset(f.c_str()), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("GIFTI"), std::string::npos);

  PLIV_install_gifti_volume_readers();
  THD_3DIM_DATASET *ds = THD_open_one_dataset(f.c_str());
  ASSERT_NE(ds, nullptr);
  EXPECT_EQ(ds->dblk->nvals, 2);
  EXPECT_EQ(ds->dblk->diskptr->dimsizes[0], 5);
  ASSERT_TRUE(THD_load_datablock(ds->dblk));
  for (int k = 0; k < 2; ++k) {
    const float *v = mri_float_ptr(DBLK_BRICK(ds->dblk, k));
    ASSERT_NE(v, nullptr);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(v[i], static_cast<float>(want[5 * k + i])) << k << " " << i;
  }
  THD_free_dataset(ds);

  // A file that is not GIFTI fails to open, naming nothing it did not read.
  ASSERT_TRUE(ornu_test::write_file(dir.file("junk.gii"), "not xml at all"));
  testing::internal::CaptureStderr();
  EXPECT_EQ(THD_open_one_dataset(dir.file("junk.gii").c_str()), nullptr);
  testing::internal::GetCapturedStderr();
}

// The dataset writer writes a ".gii" output through the GIFTI writer once
// it is installed: nibabel reads back the values loaded from a nibabel
// file, and an existing output is not replaced.
TEST(GiftiVolumeDatasets, WriterWritesGiftiOutputsNibabelReads) {
  ornu_test::TempDir dir;
  const std::string in = dir.file("vals.gii"), out = dir.file("copy.gii");
  auto r = ornu_test::run_python(kWrite, {in, "B64GZ"});
  ASSERT_TRUE(r.ok()) << r.err;
  const std::string want = r.out;

  THD_UpcallScope upcalls;
  upcalls.edit([](THD_Upcalls &u) { u.gifti_write = nullptr; });
  PLIV_install_gifti_volume_readers();
  THD_3DIM_DATASET *ds = THD_open_one_dataset(in.c_str());
  ASSERT_NE(ds, nullptr);
  ASSERT_TRUE(THD_load_datablock(ds->dblk));
  ASSERT_TRUE(THD_write_3dim_dataset(nullptr, out.c_str(), ds, true));
  THD_free_dataset(ds);

  const char *kRead = R"(
import sys, numpy as np, nibabel as nib
img = nib.load(sys.argv[1])
print(' '.join('%.9g' % v for v in np.concatenate([d.data.astype(np.float32) for d in img.darrays])))
)";
  auto back = ornu_test::run_python(kRead, {out});
  ASSERT_TRUE(back.ok()) << back.err;
  EXPECT_EQ(ornu_test::parse_numbers(back.out), ornu_test::parse_numbers(want));

  // A second write to the same name is refused and leaves the file.
  ds = THD_open_one_dataset(in.c_str());
  ASSERT_NE(ds, nullptr);
  ASSERT_TRUE(THD_load_datablock(ds->dblk));
  ASSERT_TRUE(ornu_test::write_file(out, "keep"));
  testing::internal::CaptureStderr();
  EXPECT_FALSE(THD_write_3dim_dataset(nullptr, out.c_str(), ds, true));
  testing::internal::GetCapturedStderr();
  THD_free_dataset(ds);
  EXPECT_EQ(ornu_test::read_file(out), "keep");
}

// At debug level 3 a read dumps its group to "NRG.test.zarl.dset" in the
// current directory and the open and the load tell their steps.
TEST(GiftiVolumeDatasets, DebugLevelDumpsTheGroupAndTellsTheLoad) {
  ornu_test::TempDir dir;
  const std::string f = dir.file("vals.gii");
  auto r = ornu_test::run_python(kWrite, {f, "ASCII"});
  ASSERT_TRUE(r.ok()) << r.err;
  PLIV_install_gifti_volume_readers();
  char here[4096];
  ASSERT_NE(getcwd(here, sizeof here), nullptr);
  ASSERT_EQ(chdir(dir.path().c_str()), 0);
  std::string err;
  {
    EnvGuard env;
    env.set("ORNU_ZARL_DEBUG", "3");
    testing::internal::CaptureStderr();
    THD_3DIM_DATASET *ds = THD_open_one_dataset(f.c_str());
    const bool loaded = ds && THD_load_datablock(ds->dblk);
    err = testing::internal::GetCapturedStderr();
    if (ds) THD_free_dataset(ds);
    EXPECT_TRUE(loaded);
  }
  gifti_globs.verb = 1;  // an unset variable leaves the level as it was
  const std::string dump = ornu_test::read_file(dir.file("NRG.test.zarl.dset"));
  ASSERT_EQ(chdir(here), 0);
  for (const std::string &line :
       std::vector<std::string>{"-- NI_read_gifti from '" + f + "'\n", "++ writing NRG.test.zarl.dset for test...\n",
                                "++ NI_read_gifti from " + f + " (with data) succeeded\n",
                                std::string("-- have NI_group NSD, adding sparse data...\n"),
                                std::string("++ THD_load_gifti succeeded, adding 2 columns\n"),
                                std::string("-- add_index_list: did not find N_INTENT_NODE_INDEX\n"),
                                std::string("++ NSD: adding SPARSE_DATA element\n")})
    EXPECT_NE(err.find(line), std::string::npos) << line << " in\n" << err;
  EXPECT_NE(dump.find("SPARSE_DATA"), std::string::npos);
}
