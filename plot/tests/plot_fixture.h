// Shared set-up of the plot tests: every test starts with no plots and the
// initial settings, and leaves none behind.
#pragma once

#include <gtest/gtest.h>

#include "plot/memplot.h"
#include "plot/tsplot.h"

class PlotTest : public ::testing::Test {
 protected:
  void SetUp() override {
    memplot_delete_all();
    plot_ts_reset_settings();
  }
  void TearDown() override {
    memplot_delete_all();
    plot_ts_reset_settings();
  }
};
