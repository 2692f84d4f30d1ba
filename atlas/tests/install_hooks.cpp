// The atlas tests run with the hooks a program installs at start-up.
#include <gtest/gtest.h>

#include "atlas/atlas_hooks.h"

namespace {

class AtlasHooks : public ::testing::Environment {
 public:
  void SetUp() override { THD_install_atlas_hooks(); }
};

const ::testing::Environment* const atlas_hooks = ::testing::AddGlobalTestEnvironment(new AtlasHooks);

}  // namespace
