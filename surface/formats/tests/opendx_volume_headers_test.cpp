// OpenDX volume headers: a grid with big-endian float data in a file beside
// it gives the dataset header and the creation command line, the values of
// the loaded sub-brick, and the refusals for text data and a bad grid.
#include "surface/formats/opendx_volume_headers.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "dataset/editing/edit_empty_copy.h"
#include "tests/support/oracle.h"

namespace {

std::string volume_dx(const std::string &data_line, const std::string &deltas, const char *counts = "2 3 4") {
  return std::string("object 1 class gridpositions counts ") + counts + "\norigin 10 20 30\n" + deltas +
         "object 2 class gridconnections counts 2 3 4\n"
         "object 3 class array type float rank 0 items 24 " +
         data_line +
         "\nobject \"vol\" class field\ncomponent \"positions\" value 1\ncomponent \"connections\" value 2\n"
         "component \"data\" value 3\n";
}

const char kDeltas[] = "delta 0 0 3\ndelta 0 2 0\ndelta 1 0 0\n";

TEST(OpenDXVolumeHeaders, GridCommandLineAndValues) {
  ornu_test::TempDir dir("dx_volume");
  ASSERT_TRUE(dir.ok());
  // 24 floats k + 0.5, big-endian, after an 8-byte preamble.
  std::string bytes(8, '\0');
  for (int k = 0; k < 24; ++k) {
    const float v = k + 0.5f;
    uint32_t u;
    std::memcpy(&u, &v, 4);
    for (int b = 3; b >= 0; --b) bytes += static_cast<char>((u >> (8 * b)) & 0xff);
  }
  const std::string data = dir.write("vol.bin", bytes);
  const std::string dx = dir.write("vol.dx", volume_dx("data file " + data + ",8 binary msb", kDeltas));
  char here[4096];
  ASSERT_NE(getcwd(here, sizeof here), nullptr);
  ASSERT_EQ(chdir(dir.path().c_str()), 0);  // the output prefix is looked for here
  THD_3DIM_DATASET *dset = EDIT_empty_copy(nullptr);
  testing::internal::CaptureStderr();
  char *cmd = PLIV_OpenDX_Read_CruiseVolHead("vol.dx", dset, 1);
  const std::string err = testing::internal::GetCapturedStderr();
  ASSERT_EQ(chdir(here), 0);
  ASSERT_NE(cmd, nullptr) << err;
  const std::string c = cmd;
  std::free(cmd);
  EXPECT_EQ(c.rfind("mekra -4swap ", 0), 0u) << c;
  EXPECT_NE(c.find("3Df:8:0:4:3:2:" + data + " "), std::string::npos) << c;
  EXPECT_NE(c.find(" -xFOV 30.50"), std::string::npos) << c;  // x from the last delta: origin 30, size 1
  EXPECT_NE(c.find(" -zFOV 11.50"), std::string::npos) << c;  // z from the first: origin 10, size 3
  EXPECT_EQ(DSET_NX(dset), 4);
  EXPECT_EQ(DSET_NY(dset), 3);
  EXPECT_EQ(DSET_NZ(dset), 2);
  const auto *vals = static_cast<const float *>(DSET_ARRAY(dset, 0));
  ASSERT_NE(vals, nullptr);
  EXPECT_EQ(vals[0], 0.5f);
  EXPECT_EQ(vals[23], 23.5f);
  THD_free_dataset(dset);

  // Text data and a grid of two axes are refused; a component naming no
  // object stops the walk and fails the read, after the missing positions
  // or data object is reported.
  const std::string good = volume_dx("data file " + data + ",8 binary msb", kDeltas);
  auto replaced = [&](const std::string &from, const std::string &to) {
    std::string t = good;
    const size_t at = t.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? t : t.replace(at, from.size(), to);
  };
  const std::string conn_data = "component \"connections\" value 2\ncomponent \"data\" value 3\n";
  const struct {
    std::string text;
    const char *msg;
    const char *msg2;
  } bad[] = {
      {volume_dx("data follows " + std::string(48, ' '), kDeltas), "Not a binary data file!", ""},
      {volume_dx("data file " + data + " binary", "delta 0 1\ndelta 1 0\n", "3 4"), "counts field must have 3 values",
       ""},
      {replaced("component \"positions\" value 1", "component \"positions\" value 9"),
       "Failed to find one and only one positions object", "Failed to find necessary objects"},
      {replaced(conn_data, "component \"data\" value 3\ncomponent \"connections\" value 9\n"),
       "Failed to find one and only one connections object", ""},
  };
  for (const auto &b : bad) {
    const std::string f = dir.write("bad.dx", b.text);
    THD_3DIM_DATASET *d = EDIT_empty_copy(nullptr);
    testing::internal::CaptureStderr();
    EXPECT_EQ(PLIV_OpenDX_Read_CruiseVolHead(f.c_str(), d, 0), nullptr);
    const std::string e = testing::internal::GetCapturedStderr();
    EXPECT_NE(e.find(b.msg), std::string::npos) << e;
    EXPECT_NE(e.find(b.msg2), std::string::npos) << e;
    THD_free_dataset(d);
  }
}

}  // namespace
