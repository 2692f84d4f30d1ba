// Loading: byte order on disk, memory mapping, value selections, spacing
// patches and voxel access.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "dataset/dataset.h"
#include "dataset/editing/edit_items.h"
#include "dataset/editing/edit_empty_copy.h"
#include "dataset/editing/edit_substitute_brick.h"
#include "dataset/tests/dsdisk_util.h"
#include "runtime/prefilter.h"
#include "net/io_channels.h"
#include "runtime/trace.h"

#include <unistd.h>

#include <sys/resource.h>
#include <sys/shm.h>

using dsdisk_test::exists;
using dsdisk_test::slurp;
using dsdisk_test::spit;
using dsdisk_test::TempDir;

namespace {

// Builds an in-memory dataset with one sub-brick per entry of kinds, in that order. The caller
// releases it with free_dset.
THD_3DIM_DATASET *new_dset(const std::string &dir, const std::string &prefix, int nx, int ny, int nz,
                           const std::vector<int> &kinds) {
  THD_3DIM_DATASET *ds = EDIT_empty_copy(nullptr);
  THD_ivec3 n{{nx, ny, nz}};
  EDIT_dset_items(ds, EKV_nxyz, n, EKV_nvals, static_cast<int>(kinds.size()), EKV_prefix, prefix.c_str(),
                  EKV_directory_name, dir.c_str(), EKV_none);
  // No data are passed in, yet the tests write through DSET_ARRAY straight after this, so each
  // sub-brick must own storage of its kind once the loop is done.
  for (size_t k = 0; k < kinds.size(); k++) EDIT_substitute_brick(ds, static_cast<int>(k), kinds[k], nullptr);
  return ds;
}

// Releases the contents first and then the outer struct. Files already written stay on disk:
// several tests free a dataset and then open it again by name.
void free_dset(THD_3DIM_DATASET *ds) {
  if (ds == nullptr) return;
  THD_delete_3dim_dataset(ds, false);
  free(ds);
}

std::string python(const std::string &code) { return ornu_test::run_python(code).out; }

}  // namespace

TEST(DsdiskLoad, ForeignByteOrderIsSwappedOnWriteAndRead) {
  TempDir td;
  // The order fixes the layout that the script below slices: with 12 voxels the shorts end at byte
  // 24, the ints at 72, the floats at 120 and the doubles at 216. Changing the list or the grid
  // means changing those offsets.
  const std::vector<int> kinds = {MRI_short, MRI_int, MRI_float, MRI_double, MRI_complex, MRI_byte};
  THD_3DIM_DATASET *ds = new_dset(td.path(), "be", 3, 2, 2, kinds);
  const int nvox = 12;
  for (int v = 0; v < nvox; v++) {
    static_cast<int16_t *>(DSET_ARRAY(ds, 0))[v] = static_cast<int16_t>(v * 300 - 1000);
    static_cast<int32_t *>(DSET_ARRAY(ds, 1))[v] = v * 100000 - 7;
    static_cast<float *>(DSET_ARRAY(ds, 2))[v] = v * 1.25f - 3.0f;
    static_cast<double *>(DSET_ARRAY(ds, 3))[v] = v * 1e-3 + 1e10;
    static_cast<complex *>(DSET_ARRAY(ds, 4))[v] = complex{static_cast<float>(v), -0.5f * v};
    static_cast<uint8_t *>(DSET_ARRAY(ds, 5))[v] = static_cast<uint8_t>(v * 20);
  }
  THD_set_write_byteorder(MSB_FIRST);
  THD_set_overwrite(0);
  THD_set_overwrite_ok(0);
  bool ok = THD_write_3dim_dataset(nullptr, nullptr, ds, true);
  // The order is a process-wide setting, so it goes back to -1 before the result is checked: a
  // failed assertion leaves the test at once and would pass big-endian output on to later tests.
  THD_set_write_byteorder(-1);
  ASSERT_TRUE(ok);
  // swapped data were released: nothing wrong-ordered stays in memory
  EXPECT_EQ(THD_count_databricks(ds->dblk), 0);
  free_dset(ds);
  const std::string brik = td.file("be+orig.BRIK");
  EXPECT_NE(slurp(td.file("be+orig.HEAD")).find("'MSB_FIRST~"), std::string::npos);

  // an independent reader of the big-endian file
  std::string got = python("import numpy as np; a=open('" + brik + "','rb').read();"
                           "s=np.frombuffer(a[0:24],'>i2'); i=np.frombuffer(a[24:72],'>i4');"
                           "f=np.frombuffer(a[72:120],'>f4'); d=np.frombuffer(a[120:216],'>f8');"
                           "print(s[5], i[11], f[3], repr(d[2]))");
  // By the formulas above: 5*300-1000 = 500, 11*100000-7 = 1099993, 3*1.25-3 = 0.75 and
  // 2*0.001+1e10 = 10000000000.002.
  EXPECT_EQ(got, "500 1099993 0.75 10000000000.002\n");

  THD_3DIM_DATASET *in = THD_open_one_dataset(td.file("be+orig").c_str());
  ASSERT_NE(in, nullptr);
  EXPECT_EQ(DSET_BYTEORDER(in), MSB_FIRST);
  EXPECT_EQ(in->dblk->malloc_type, DATABLOCK_MEM_MALLOC);
  ASSERT_TRUE(THD_load_datablock(in->dblk));
  for (int v = 0; v < nvox; v++) {
    EXPECT_EQ(static_cast<int16_t *>(DSET_ARRAY(in, 0))[v], v * 300 - 1000);
    EXPECT_EQ(static_cast<int32_t *>(DSET_ARRAY(in, 1))[v], v * 100000 - 7);
    EXPECT_EQ(static_cast<float *>(DSET_ARRAY(in, 2))[v], v * 1.25f - 3.0f);
    EXPECT_EQ(static_cast<double *>(DSET_ARRAY(in, 3))[v], v * 1e-3 + 1e10);
    EXPECT_EQ(static_cast<complex *>(DSET_ARRAY(in, 4))[v].i, -0.5f * v);
    EXPECT_EQ(static_cast<uint8_t *>(DSET_ARRAY(in, 5))[v], v * 20);
  }
  free_dset(in);
}

// Only byte and rgb sub-bricks let a foreign order count as the host's;
// rgba keeps the foreign order (its bytes are still never swapped).
TEST(DsdiskLoad, ForeignOrderOfColourBricks) {
  TempDir td;
  for (int kind : {MRI_rgb, MRI_rgba}) {
    SCOPED_TRACE(kind);
    const std::string prefix = kind == MRI_rgb ? "c3" : "c4";
    THD_3DIM_DATASET *ds = new_dset(td.path(), prefix, 2, 2, 1, {kind});
    uint8_t *p = static_cast<uint8_t *>(DSET_ARRAY(ds, 0));
    // Four voxels of 3 or 4 bytes make 12 or 16 bytes. The fill b*7+1 reaches 106 at most and
    // neighbouring bytes differ, so an exchange of bytes would show in the final loop.
    const int nbytes = 4 * mri_kind_bytes(kind);
    for (int b = 0; b < nbytes; b++) p[b] = static_cast<uint8_t>(b * 7 + 1);
    THD_set_write_byteorder(MSB_FIRST);
    bool ok = THD_write_3dim_dataset(nullptr, nullptr, ds, true);
    THD_set_write_byteorder(-1);
    ASSERT_TRUE(ok);
    free_dset(ds);
    THD_3DIM_DATASET *in = THD_open_one_dataset(td.file(prefix + "+orig").c_str());
    ASSERT_NE(in, nullptr);
    ASSERT_TRUE(THD_load_datablock(in->dblk));
    // On a big-endian host both expected values are the same, so this check separates rgb from
    // rgba just on a little-endian one.
    EXPECT_EQ(in->dblk->diskptr->byte_order, kind == MRI_rgb ? mri_short_order() : MSB_FIRST);
    const uint8_t *q = static_cast<const uint8_t *>(DSET_ARRAY(in, 0));
    for (int b = 0; b < nbytes; b++) EXPECT_EQ(q[b], b * 7 + 1) << b;
    free_dset(in);
  }
}

// The limit lies at 1,000,000 bytes: 1000 x 1000 is mapped, while 999 x 1001 gives 999,999 and is
// read into allocated memory. Both cases use the prefix "big", so the second writes over the first
// one's files.
TEST(DsdiskLoad, LargeBricksAreMappedSmallOnesRead) {
  TempDir td;
  struct Case { int nx, ny; int mem; };
  for (Case c : {Case{1000, 1000, DATABLOCK_MEM_MMAP}, Case{999, 1001, DATABLOCK_MEM_MALLOC}}) {
    THD_3DIM_DATASET *ds = new_dset(td.path(), "big", c.nx, c.ny, 1, {MRI_byte});
    auto *p = static_cast<uint8_t *>(DSET_ARRAY(ds, 0));
    for (int i = 0; i < c.nx * c.ny; i++) p[i] = static_cast<uint8_t>(i % 251);
    // Needed for the second case, which meets the first one's files, and for writing the loaded
    // dataset back over the file it came from.
    THD_set_overwrite(1);  // -overwrite sets both
    THD_set_overwrite_ok(1);
    ASSERT_TRUE(THD_write_3dim_dataset(nullptr, nullptr, ds, true));
    free_dset(ds);
    unsetenv("ORNU_NOMMAP");
    THD_3DIM_DATASET *in = THD_open_one_dataset(td.file("big+orig.HEAD").c_str());
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(in->dblk->malloc_type, c.mem) << c.nx * c.ny;
    ASSERT_TRUE(THD_load_datablock(in->dblk));
    p = static_cast<uint8_t *>(DSET_ARRAY(in, 0));
    EXPECT_EQ(p[c.nx * c.ny - 1], (c.nx * c.ny - 1) % 251);
    // re-writing a mapped dataset over its own file keeps its contents
    ASSERT_TRUE(THD_write_3dim_dataset(nullptr, nullptr, in, true));
    free_dset(in);
    THD_set_overwrite(0);
    THD_set_overwrite_ok(0);
    in = THD_open_one_dataset(td.file("big+orig.HEAD").c_str());
    ASSERT_TRUE(THD_load_datablock(in->dblk));
    // 777 % 251 is 24, a value that a file emptied or zero-filled by the re-write would not give.
    EXPECT_EQ(static_cast<uint8_t *>(DSET_ARRAY(in, 0))[777], 777 % 251);
    free_dset(in);
  }
  // a mapped dataset whose brick is short is read instead, and fails cleanly
  const std::string brik = td.file("big+orig.BRIK");
  // The files left behind are those of the second case, hence 999999 in the message. The header is
  // untouched, so the open still succeeds and the shortage comes out in the load.
  ASSERT_EQ(truncate(brik.c_str(), 1000), 0);
  THD_3DIM_DATASET *in = THD_open_one_dataset(td.file("big+orig.HEAD").c_str());
  ASSERT_NE(in, nullptr);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(THD_load_datablock(in->dblk));
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("desired 999999 bytes but only got 1000"), std::string::npos) << err;
  free_dset(in);
}

// Each case fills one sub-brick with in, applies the selection in memory and compares with out. A
// rejected voxel becomes 0 and a kept one stays as it was. Ranges include both ends, and limits
// and list entries are compared with the scaled value.
TEST(DsdiskLoad, ValueSelections) {
  struct Case {
    int kind;
    // Scale factor; 0 leaves the sub-brick without one.
    float fac;
    // The rows with a list set bot above top, an empty range, so that the list alone decides.
    float bot, top;
    std::vector<int> list;
    // Stored units, before scaling. Both need the same length, as out is indexed by the positions
    // of in.
    std::vector<double> in, out;
  };
  // First row: with factor 0.5, stored 199 counts as 99.5 and falls below 100, 200 counts as 100
  // and stays, 401 counts as 200.5 and goes. Fifth row: with factor 2, stored 1 and 3 match the
  // list, while 2 and 6 count as 4 and 12 and become 0.
  const Case cases[] = {
      {MRI_short, 0.5f, 100, 200, {}, {199, 200, 300, 400, 401, -5}, {0, 200, 300, 400, 0, 0}},
      {MRI_byte, 0.0f, -5, 1000, {}, {0, 7, 255, 128}, {0, 7, 255, 128}},
      {MRI_int, 0.0f, 0.5f, 2.5f, {}, {0, 1, 2, 3, -1}, {0, 1, 2, 0, 0}},
      {MRI_float, 0.0f, -1.0f, 1.0f, {}, {-1.5, -1.0, 0.25, 1.0, 2.0}, {0, -1.0, 0.25, 1.0, 0}},
      {MRI_byte, 2.0f, 1, 0, {2, 6}, {1, 2, 3, 6, 0}, {1, 0, 3, 0, 0}},
      {MRI_byte, 0.0f, 1, 0, {2, 6}, {1, 2, 3, 6, 0}, {0, 2, 0, 6, 0}},
  };
  for (const Case &c : cases) {
    const int n = static_cast<int>(c.in.size());
    THD_3DIM_DATASET *ds = new_dset("/tmp", "sel", n, 1, 1, {c.kind});
    THD_DATABLOCK *b = ds->dblk;
    if (c.fac != 0.0f) EDIT_dset_items(ds, EKV_brick_fac_one + 0, static_cast<double>(c.fac), EKV_none);
    for (int i = 0; i < n; i++) {
      void *a = DSET_ARRAY(ds, 0);
      switch (c.kind) {
        case MRI_byte: static_cast<uint8_t *>(a)[i] = static_cast<uint8_t>(c.in[i]); break;
        case MRI_short: static_cast<int16_t *>(a)[i] = static_cast<int16_t>(c.in[i]); break;
        case MRI_int: static_cast<int32_t *>(a)[i] = static_cast<int32_t>(c.in[i]); break;
        default: static_cast<float *>(a)[i] = static_cast<float>(c.in[i]); break;
      }
    }
    b->master_count = 1;
    b->master_index = static_cast<int *>(calloc(1, sizeof(int)));
    b->master_bytes = static_cast<int64_t *>(calloc(1, sizeof(int64_t)));
    b->master_bot = c.bot;
    b->master_top = c.top;
    if (!c.list.empty()) {
      b->master_value_count = static_cast<int>(c.list.size());
      b->master_values = static_cast<int *>(malloc(sizeof(int) * c.list.size()));
      memcpy(b->master_values, c.list.data(), sizeof(int) * c.list.size());
    }
    THD_apply_master_limits(b);
    // THD_voxel_value gives the scaled value, so dividing by the factor brings it back to stored
    // units: 200 is seen as 100 and compared as 200.
    for (int i = 0; i < n; i++) EXPECT_EQ(THD_voxel_value(ds, i, 0) / (c.fac > 0 ? c.fac : 1.0f),
                                          static_cast<float>(c.out[i]))
        << "kind " << c.kind << " voxel " << i;
    // The list is released here and the pointer and count cleared, so that deleting the dataset
    // finds no stale list.
    free(b->master_values);
    b->master_values = nullptr;
    b->master_value_count = 0;
    free_dset(ds);
  }
  // a double sub-brick stops the pass there
  THD_3DIM_DATASET *ds = new_dset("/tmp", "sel", 2, 1, 1, {MRI_float, MRI_double, MRI_float});
  // 5 lies outside the range 0 to 1 set below, so sub-brick 0 loses it, while sub-brick 2, behind
  // the double one, is not reached and keeps it.
  for (int k : {0, 2}) static_cast<float *>(DSET_ARRAY(ds, k))[0] = 5.0f;
  THD_DATABLOCK *b = ds->dblk;
  b->master_count = 3;
  b->master_index = static_cast<int *>(calloc(3, sizeof(int)));
  b->master_bytes = static_cast<int64_t *>(calloc(3, sizeof(int64_t)));
  b->master_bot = 0;
  b->master_top = 1;
  testing::internal::CaptureStderr();
  THD_apply_master_limits(b);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "** Can't sub-range datum type double!\n");
  EXPECT_EQ(static_cast<float *>(DSET_ARRAY(ds, 0))[0], 0.0f);
  EXPECT_EQ(static_cast<float *>(DSET_ARRAY(ds, 2))[0], 5.0f);
  free_dset(ds);
}

TEST(DsdiskLoad, PatchesZeroSpacingOncePerDataset) {
  THD_3DIM_DATASET *ds = new_dset("/tmp", "pz", 2, 2, 2, {MRI_float});
  // The two valid spacings have equal size and opposite signs, and z gets a positive 2. The test
  // does not settle how unequal sizes would be combined.
  ds->daxes->xxdel = 2.0f;
  ds->daxes->yydel = -2.0f;
  ds->daxes->zzdel = 0.0f;
  testing::internal::CaptureStderr();
  THD_patch_brickim(ds);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("patched zero grid spacing along z-axis to 2"), std::string::npos) << err;
  EXPECT_EQ(DSET_DZ(ds), 2.0f);
  EXPECT_EQ(DSET_BRICK(ds, 0)->dz, 2.0f);
  // A zero spacing once more in the same dataset: the second call prints nothing, so the first one
  // must have been remembered.
  ds->daxes->zzdel = 0.0f;
  testing::internal::CaptureStderr();
  THD_patch_brickim(ds);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  free_dset(ds);
}

// An opaque white voxel counts as about 255 and a fully transparent one as 0. A complex voxel
// counts by its magnitude (3 and 4 give 5), and a short one by its stored value times the factor,
// 7*0.5 = 3.5.
TEST(DsdiskLoad, VoxelValues) {
  THD_3DIM_DATASET *ds = new_dset("/tmp", "vv", 2, 1, 1, {MRI_rgba, MRI_complex, MRI_short});
  auto *c = static_cast<rgba *>(DSET_ARRAY(ds, 0));
  c[0] = rgba{255, 255, 255, 255};
  c[1] = rgba{255, 255, 255, 0};
  static_cast<complex *>(DSET_ARRAY(ds, 1))[1] = complex{3.0f, 4.0f};
  static_cast<int16_t *>(DSET_ARRAY(ds, 2))[1] = 7;
  EDIT_dset_items(ds, EKV_brick_fac_one + 2, 0.5, EKV_none);
  EXPECT_NEAR(THD_voxel_value(ds, 0, 0), 255.00006f, 1e-3);
  EXPECT_EQ(THD_voxel_value(ds, 1, 0), 0.0f);
  EXPECT_EQ(THD_voxel_value(ds, 1, 1), 5.0f);
  EXPECT_EQ(THD_voxel_value(ds, 1, 2), 3.5f);
  EXPECT_EQ(THD_voxel_value(ds, 2, 2), 0.0f);  // outside the grid
  EXPECT_EQ(THD_voxel_value(ds, 0, 3), 0.0f);  // no such sub-brick
  free_dset(ds);
}

TEST(DsdiskLoad, SharedMemoryDatablock) {
  TempDir td;
  THD_3DIM_DATASET *ds = new_dset(td.path(), "shm", 8, 8, 4, {MRI_float, MRI_float});
  for (int v = 0; v < 256; v++) static_cast<float *>(DSET_ARRAY(ds, 0))[v] = 0.25f * v;
  THD_set_overwrite(1);  // -overwrite sets both
  THD_set_overwrite_ok(1);
  ASSERT_TRUE(THD_write_3dim_dataset(nullptr, nullptr, ds, true));
  THD_set_overwrite(0);
  THD_set_overwrite_ok(0);
  free_dset(ds);
  THD_3DIM_DATASET *in = THD_open_one_dataset(td.file("shm+orig.HEAD").c_str());
  ASSERT_NE(in, nullptr);
  THD_set_memory_type(in->dblk, DATABLOCK_MEM_SHARED);
  EXPECT_EQ(in->dblk->malloc_type, DATABLOCK_MEM_SHARED);
  ASSERT_TRUE(THD_load_datablock(in->dblk));
  EXPECT_NE(in->dblk->shm_name[0], '\0');
  // the segment is found by its name, and only its owner may use it
  const int seg = shm_lookup(in->dblk->shm_name);
  EXPECT_EQ(seg, in->dblk->shm_id);
  struct shmid_ds info;
  ASSERT_EQ(shmctl(seg, IPC_STAT, &info), 0);
  // The mask drops the status bits above the permissions; 0600 leaves reading and writing to the
  // owner.
  EXPECT_EQ(info.shm_perm.mode & 0777, 0600);
  EXPECT_EQ(static_cast<float *>(DSET_ARRAY(in, 0))[255], 63.75f);
  // Both sub-bricks sit in one segment without a gap: 256 voxels of 4 bytes put the second 1024
  // bytes after the first.
  EXPECT_EQ(static_cast<char *>(DSET_ARRAY(in, 1)) - static_cast<char *>(DSET_ARRAY(in, 0)), 256 * 4);
  void *base = DSET_ARRAY(in, 0);
  MRI_IMARR *arr = in->dblk->brick;  // a shared datablock keeps its images after the delete
  free_dset(in);
  ASSERT_NE(arr, nullptr);
  // The images point into the segment, not to memory from malloc, so their data pointers are
  // cleared before the images are destroyed.
  for (int i = 0; i < arr->num; i++) mri_set_data_pointer(nullptr, arr->imarr[i]);
  mri_imarr_destroy(arr);
  shmdt(base);
  // A System V segment outlives the process unless it is removed; with the detach done first it
  // can go at once.
  shmctl(seg, IPC_RMID, nullptr);
}

TEST(DsdiskLoad, MemoryTypeProgressAndOverwriteWarning) {
  TempDir td;
  THD_3DIM_DATASET *ds = new_dset(td.path(), "mt", 1000, 1000, 1, {MRI_byte});
  // With overwriting off, the first write passes because the directory is new. The second meets
  // its own files and depends on the environment variable.
  THD_set_overwrite(0);
  THD_set_overwrite_ok(0);
  ASSERT_TRUE(THD_write_3dim_dataset(nullptr, nullptr, ds, true));
  // ORNU_DECONFLICT=OVERWRITE replaces with the warning
  setenv("ORNU_DECONFLICT", "OVERWRITE", 1);
  testing::internal::CaptureStderr();
  EXPECT_TRUE(THD_write_3dim_dataset(nullptr, nullptr, ds, true));
  std::string err = testing::internal::GetCapturedStderr();
  unsetenv("ORNU_DECONFLICT");
  EXPECT_NE(err.find("Over-writing dataset " + td.file("mt+orig.HEAD")), std::string::npos) << err;
  free_dset(ds);

  THD_3DIM_DATASET *in = THD_open_one_dataset(td.file("mt+orig.HEAD").c_str());
  ASSERT_NE(in, nullptr);
  THD_set_memory_type(in->dblk, DATABLOCK_MEM_ANY);
  EXPECT_EQ(in->dblk->malloc_type, DATABLOCK_MEM_MMAP);  // 1,000,000 bytes
  // Size alone would choose mapping. Forcing allocated memory makes the load read the file, and
  // the messages checked below come from that read.
  THD_set_memory_type(in->dblk, DATABLOCK_MEM_MALLOC);
  setenv("ORNU_LOAD_PRINTSIZE", "1K", 1);
  THD_set_load_verbose(1);
  testing::internal::CaptureStderr();
  EXPECT_TRUE(THD_load_datablock(in->dblk));
  err = testing::internal::GetCapturedStderr();
  THD_set_load_verbose(0);
  unsetenv("ORNU_LOAD_PRINTSIZE");
  EXPECT_EQ(err.rfind("reading mt+orig(", 0), 0u) << err;
  EXPECT_NE(err.find(" bytes)..done\n"), std::string::npos) << err;
  free_dset(in);
}

// A foreign-format load whose file has gone leaves its reason as the trace
// status, where a trace or a crash report shows it.
TEST(DsdiskLoad, FailedForeignLoadLeavesItsStatus) {
  TempDir td;
  const std::string path = td.write("t.1D", "1 2 3\n4 5 6\n");
  THD_3DIM_DATASET *ds = THD_open_dataset(path.c_str());
  ASSERT_NE(ds, nullptr);
  ASSERT_EQ(DSET_STORAGE_MODE(ds), STORAGE_BY_1D);
  ASSERT_EQ(unlink(path.c_str()), 0);
  const int saved = DBG_trace;
  // Raised for the load alone, so that the status text reaches stdout; the old level is back
  // before the checks that follow.
  DBG_trace = 2;
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  const bool loaded = THD_load_datablock(ds->dblk);
  const std::string trace = testing::internal::GetCapturedStdout();
  testing::internal::GetCapturedStderr();
  DBG_trace = saved;
  EXPECT_FALSE(loaded);
  EXPECT_NE(trace.find("can't read 1D dataset file?!"), std::string::npos) << trace;
  THD_free_dataset(ds);
}

// A mapped load whose brick file cannot be opened (no descriptor left) says
// so, records the failed open and leaves no data.
TEST(DsdiskLoad, MappedLoadWhoseOpenFails) {
  TempDir td;
  THD_3DIM_DATASET *ds = new_dset(td.path(), "mo", 1000, 1000, 1, {MRI_byte});
  ASSERT_TRUE(THD_write_3dim_dataset(nullptr, nullptr, ds, true));
  free_dset(ds);
  THD_3DIM_DATASET *in = THD_open_one_dataset(td.file("mo+orig.HEAD").c_str());
  ASSERT_NE(in, nullptr);
  THD_set_memory_type(in->dblk, DATABLOCK_MEM_ANY);
  ASSERT_EQ(in->dblk->malloc_type, DATABLOCK_MEM_MMAP);
  // dup returns the lowest free descriptor number, which becomes the limit below. Descriptors must
  // lie under the limit: if 0 to 4 are open, lowest is 5 and the next open fails, while those
  // already open go on working.
  int lowest = dup(0);
  ASSERT_GE(lowest, 0);
  close(lowest);
  rlimit old{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &old), 0);
  rlimit tight = old;
  tight.rlim_cur = static_cast<rlim_t>(lowest);
  const int hist = DBG_hist;
  DBG_hist = 1;
  DBG_setup_hist_status();
  testing::internal::CaptureStderr();
  // Capturing stderr opens a file, so it starts before the limit drops. The limit is lifted again
  // before the text is read back, which opens a file too.
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &tight), 0);
  const bool ok = THD_load_datablock(in->dblk);
  setrlimit(RLIMIT_NOFILE, &old);
  std::string err = testing::internal::GetCapturedStderr();
  DBG_hist = hist;
  std::string steps;
  for (int i = 0; i < DBG_NHIST; i++) {
    char line[DBG_STATUS_SIZE + 256];
    // Slots that give no positive length are skipped; the rest are joined into one text to search.
    if (DBG_format_hist_slot(i, line, sizeof line) > 0) steps += std::string(line) + "\n";
  }
  EXPECT_FALSE(ok);
  EXPECT_NE(err.find("*** cannot open brick file " + td.file("mo+orig.BRIK") + " for mmap"), std::string::npos) << err;
  EXPECT_NE(err.find("*** Unix error message"), std::string::npos) << err;
  EXPECT_NE(steps.find("open failed"), std::string::npos) << steps;
  EXPECT_EQ(THD_count_databricks(in->dblk), 0);
  free_dset(in);
}
