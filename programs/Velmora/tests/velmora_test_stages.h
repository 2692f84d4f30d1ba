// Stand-in stages for the driver's tests: each simulation's largest cluster
// areas come from a function the test sets, and every block call is logged.
#pragma once

#include <functional>
#include <utility>
#include <vector>

struct velmora_test_feed {
  // Largest cluster area of simulation sim at p threshold i in mode m.
  std::function<double(int sim, int i, int m)> area;
  int fail_sim = -1;  // the measurement of this simulation fails
  std::vector<int> fail_sims;  // so do these
  int passes = 7;     // pass count of every block
  std::vector<std::pair<int, int>> blocks;  // (s0, n) of every block made
};

extern velmora_test_feed velmora_feed;
