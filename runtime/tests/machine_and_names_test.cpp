// Routines no program calls: the processor count, the machine quirk test
// and the test for a dataset name in a foreign format.
#include <gtest/gtest.h>
#include <unistd.h>

#include "runtime/dataset_names.h"
#include "runtime/startup.h"

namespace {

TEST(MachineAndNames, ProcessorCountQuirkAndForeignNames) {
  const long n = sysconf(_SC_NPROCESSORS_CONF);
  EXPECT_EQ(ORNU_get_ncpu(), n < 2 ? 1 : static_cast<int>(n));
  EXPECT_EQ(machine_is_mac_quirk(), 0);
  EXPECT_EQ(has_known_non_ornu_extension("brain.nii"), 1);
  EXPECT_EQ(has_known_non_ornu_extension("brain.nii.gz"), 1);
  EXPECT_EQ(has_known_non_ornu_extension("table.1D"), 1);
  EXPECT_EQ(has_known_non_ornu_extension("brain+orig.HEAD"), 0);
  EXPECT_EQ(has_known_non_ornu_extension("brain"), 0);
}

}  // namespace
