// The block loop and the output set, over stand-in stages that feed known
// largest-cluster areas; the written table is re-computed with numpy from
// the raw maxima files.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <dirent.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

#include "programs/Velmora/tests/velmora_test_stages.h"
#include "programs/Velmora/velmora_ceiling.h"
#include "programs/Velmora/velmora_driver.h"
#include "runtime/crash.h"
#include "runtime/prefilter.h"
#include "tests/support/oracle.h"

namespace {

using ornu_test::read_file;
using ornu_test::run_python;
using ornu_test::TempDir;

// Options with the given modes on and everything else at its default.
struct test_opts {
  velmora_opts o;
  // The defaults are loaded first, or they would overwrite the fields set below. The list holds
  // indices into mode_on: {0, 2} switches on entries 0 and 2.
  test_opts(int n_sims, int block_size, std::initializer_list<int> modes) {
    velmora_default_opts(&o);
    o.n_sims = n_sims;
    o.block_size = block_size;
    o.sided_given = 1;
    for (int m : modes) o.mode_on[m] = 1;
    o.n_threads = 1;
  }
  ~test_opts() { velmora_free_opts(&o); }
  void set_prefix(const std::string &p) {
    // The options own their prefix as a malloc'd string, so the old one is freed and the new one
    // copied; the caller's std::string may then be a temporary.
    free(o.prefix);
    o.prefix = strdup(p.c_str());
  }
};

// Areas on a 0.5 grid that differ by simulation, threshold and mode.
double grid_area(int sim, int i, int m) {
  // Depends on the arguments alone, so neither the thread that asks nor the order matters, and
  // unsigned arithmetic wraps by definition. Simulation 0, threshold 1, mode 0 gives h = 40503, h
  // >> 7 = 316, 316 % 97 = 25 and so 0.5 x 25 / 2 = 6.25.
  const unsigned h = unsigned(sim) * 2654435761u + unsigned(i) * 40503u + unsigned(m) * 977u;
  return 0.5 * double((h >> 7) % 97u) / double(i + 1);
}

// These values come back in the text the tests look for: 4 nodes with 3 in the mask, total area
// 12.5, sigma 1.25.
velmora_domain_info test_info() { return velmora_domain_info{4, 3, 12.5, 10, 1.25, "test_surface", 1.0, nullptr}; }

// Dot names are dropped, "." and ".." among them, except those with the two temporary-file
// prefixes, so a leftover temporary shows in the result. A directory that cannot be opened gives
// an empty list. The names are sorted because readdir promises no order.
std::vector<std::string> directory_names(const std::string &dir) {
  std::vector<std::string> names;
  DIR *d = opendir(dir.c_str());
  for (dirent *e; d != nullptr && (e = readdir(d)) != nullptr;)
    if (e->d_name[0] != '.' || strncmp(e->d_name, ".velmora", 8) == 0 || strncmp(e->d_name, ".ornutmp", 8) == 0)
      names.push_back(e->d_name);
  if (d != nullptr) closedir(d);
  std::sort(names.begin(), names.end());
  return names;
}

// The -sigma the warnings name: sigma x target / reached, at least half the
// average edge length, rounded up to two digits.
TEST(VelmoraCeiling, SuggestedSigmaFollowsOneRule) {
  struct Case {
    double sigma, target, reached, avg_edge, want;
  } cases[] = {
      {0.569034, 4, 2.939, 1.138068, 0.78},  // scaled by target / reached
      {0.6, 6, 5.9, 2.57, 1.3},              // half the edge length is more
      {1.0, 4, 0.0, 2.0, 1.0},               // nothing reached: the floor or sigma
      {0.3, 4, 2.0, 0.0, 0.6},               // no edge length known: no floor
      {12.0, 20, 10.0, 1.0, 24.0},
  };
  // First row: 0.569034 x 4 / 2.939 = 0.7745 is above the floor of 0.569 and rounds up to 0.78.
  // Second row: 0.6 x 6 / 5.9 = 0.61 loses to 2.57 / 2 = 1.285, which gives 1.3. A result already
  // at two digits, such as 0.6 or 24, must not move up a step.
  for (const Case &c : cases)
    EXPECT_NEAR(velmora_suggested_sigma(c.sigma, c.target, c.reached, c.avg_edge), c.want, 1e-9)
        << c.sigma << " " << c.target << " " << c.reached << " " << c.avg_edge;
}

TEST(VelmoraBlockLoop, BlocksCoverEverySimulationOnce) {
  test_opts t(25, 10, {0, 1});
  // The feed is global and outlives a test, so each run starts from a fresh one; blocks and
  // failures left by an earlier run would otherwise enter the checks.
  velmora_feed = velmora_test_feed{};
  // Gives each cell its own whole number, exact as a float, so a value stored in the wrong place
  // shows: simulation 3, threshold 2, mode 1 is 30 + 2 + 1000 = 1032.
  velmora_feed.area = [](int sim, int i, int m) { return sim * 10.0 + i + m * 1000.0; };
  velmora_results res;
  testing::internal::CaptureStderr();
  velmora_run_blocks(nullptr, &t.o, test_info(), &res);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(velmora_feed.blocks, (std::vector<std::pair<int, int>>{{0, 10}, {10, 10}, {20, 5}}));
  ASSERT_EQ(res.maxima[0].size(), 25u * 9u);
  EXPECT_TRUE(res.maxima[2].empty());
  // The maxima lie threshold by threshold, with the simulations of one threshold side by side:
  // threshold 2, simulation 3 is at 2 x 25 + 3 = 53.
  for (int m : {0, 1})
    for (int i = 0; i < 9; i++)
      for (int s = 0; s < 25; s++) ASSERT_EQ(res.maxima[m][size_t(i) * 25 + size_t(s)], float(s * 10 + i + m * 1000));
  EXPECT_EQ(res.passes, std::vector<int>(25, 7));
  EXPECT_NE(err.find("Progress: 3/3 blocks (100.0%), 25 simulations"), std::string::npos) << err;
  EXPECT_EQ(err.find("Progress: 1/3"), std::string::npos) << err;
  EXPECT_NE(err.find("Running 25 simulations in compat-adaptive mode (sigma=1.25, threads=1)"), std::string::npos);
}

// One simulation per block makes 23 blocks, so lines are due at block 10 and at the last one, and
// none at 11. 10 / 23 is 43.5%, padded to the width of 100.0. Verbosity 0 and 2 must both leave
// these lines out.
TEST(VelmoraBlockLoop, ProgressEveryTenthBlockOnlyAtDefaultVerbosity) {
  for (int verb : {0, 1, 2}) {
    test_opts t(23, 1, {0});
    t.o.verbosity = verb;
    velmora_feed = velmora_test_feed{};
    velmora_feed.area = [](int, int, int) { return 0.0; };
    velmora_results res;
    testing::internal::CaptureStderr();
    velmora_run_blocks(nullptr, &t.o, test_info(), &res);
    const std::string err = testing::internal::GetCapturedStderr();
    const bool at_default = verb == 1;
    EXPECT_EQ(err.find("Progress: 10/23 blocks ( 43.5%), 10 simulations") != std::string::npos, at_default) << err;
    EXPECT_EQ(err.find("Progress: 23/23 blocks (100.0%), 23 simulations") != std::string::npos, at_default);
    EXPECT_EQ(err.find("Progress: 11/23"), std::string::npos);
  }
}

// The adaptive mode makes its blocks of -itersize fields; the fixed mode
// smooths sixteen fields at a time whatever -itersize says, and its
// progress lines still count blocks.  Either way four threads give the
// one-thread results and messages.
TEST(VelmoraBlockLoop, ThreadsGiveTheOneThreadResults) {
  struct mode_case {
    int compat;
    size_t units, unit;
    const char *running;
  };
  for (const mode_case &c : {mode_case{1, 68, 3, "compat-adaptive"}, mode_case{0, 13, 16, "fixed"}}) {
    velmora_results one, four;
    std::string err_of[2];
    for (int threads : {1, 4}) {
      test_opts t(203, 3, {0, 2});
      t.o.compat_mode = c.compat;
      t.o.n_threads = threads;
      velmora_feed = velmora_test_feed{};
      velmora_feed.area = grid_area;
      testing::internal::CaptureStderr();
      velmora_run_blocks(nullptr, &t.o, test_info(), threads == 1 ? &one : &four);
      const std::string err = testing::internal::GetCapturedStderr();
      err_of[threads == 4] = err;
      std::vector<std::pair<int, int>> made = velmora_feed.blocks;
      // Workers may record their blocks in any order; once sorted, gaps and overlaps show. In the
      // adaptive mode 203 = 67 x 3 + 2, so block 68 holds 2 fields; in the fixed mode 203 = 12 x
      // 16 + 11, so unit 13 holds 11.
      std::sort(made.begin(), made.end());
      ASSERT_EQ(made.size(), c.units) << c.running;
      for (size_t u = 0; u < made.size(); u++)
        EXPECT_EQ(made[u], std::make_pair(int(u * c.unit), int(std::min(c.unit, 203 - u * c.unit)))) << c.running;
      EXPECT_NE(err.find(std::string("in ") + c.running + " mode (sigma=1.25, threads=" + std::to_string(threads)),
                std::string::npos)
          << err;
      // each line before the last with the time left
      EXPECT_NE(err.find("Progress: 60/68 blocks ( 88.2%), 180 simulations, "), std::string::npos) << err;
      EXPECT_NE(err.find(" left\n++ Progress: 68/68 blocks (100.0%), 203 simulations\n"), std::string::npos) << err;
    }
    EXPECT_EQ(one.maxima[0], four.maxima[0]);
    EXPECT_EQ(one.maxima[2], four.maxima[2]);
    EXPECT_EQ(one.passes, four.passes);
    // The comparison starts at the first progress line because the running message before it names
    // the thread count, which differs.
    EXPECT_EQ(err_of[0].substr(err_of[0].find("Progress")), err_of[1].substr(err_of[1].find("Progress")));
  }
}

TEST(VelmoraBlockLoop, WorkersAreBoundByBlocksAndMemory) {
  test_opts t(25, 10, {0});
  t.o.n_threads = 8;
  EXPECT_EQ(velmora_worker_count(&t.o, 1000), 3);  // three blocks
  t.o.n_sims = 1000;
  // 1000 simulations make 100 blocks, so the eight requested threads are now the limit.
  EXPECT_EQ(velmora_worker_count(&t.o, 1000), 8);
  // Blocks of a million fields on a 163,842-node mesh: one at a time.
  t.o.block_size = 1000000;
  // This is still 100 blocks, so neither the block count nor the thread option can bring the
  // answer down to one; only the memory bound can.
  t.o.n_sims = 100000000;
  EXPECT_EQ(velmora_worker_count(&t.o, 163842), 1);
}

// Simulation 150 is in the unit of sixteen that covers 144 to 159. The 50/68 line stands for 150
// finished simulations, and it is this unit that carries the count from 144 past 150, so its
// message comes before that line.
TEST(VelmoraBlockLoopDeathTest, FixedModeMessagesComeInSimulationOrder) {
  test_opts t(203, 3, {0});
  t.o.compat_mode = 0;
  t.o.n_threads = 4;
  velmora_feed = velmora_test_feed{};
  velmora_feed.area = grid_area;
  velmora_feed.fail_sims = {7, 100, 150};
  // The statement runs in a child process, so the feed has to be filled beforehand. A failure does
  // not cut the loop short: the later blocks and the 68/68 line are still expected before the
  // closing error.
  EXPECT_EXIT(
      {
        velmora_results r;
        velmora_run_blocks(nullptr, &t.o, test_info(), &r);
      },
      testing::ExitedWithCode(1),
      "simulation 7\n.*Progress: 30/68.*simulation 100\n.*Progress: 40/68.*simulation 150\n.*Progress: 50/68"
      ".*Progress: 68/68.*A simulation worker failed");
}

// With blocks of three, simulation 150 opens block 51, so its message follows the 50/68 line,
// unlike in the fixed mode. Simulation 100 is in block 34, between the 30/68 and 40/68 lines, and
// 202 is in the short block 68, just before the final line.
TEST(VelmoraBlockLoopDeathTest, MessagesOfFailedBlocksComeInBlockOrderAtAnyThreadCount) {
  for (int threads : {1, 4}) {
    test_opts t(203, 3, {0});
    t.o.n_threads = threads;
    velmora_feed = velmora_test_feed{};
    velmora_feed.area = grid_area;
    velmora_feed.fail_sims = {7, 100, 150, 202};
    EXPECT_EXIT(
        {
          velmora_results r;
          velmora_run_blocks(nullptr, &t.o, test_info(), &r);
        },
        testing::ExitedWithCode(1),
        "simulation 7\n.*Progress: 30/68.*simulation 100\n.*Progress: 40/68.*Progress: 50/68.*simulation 150\n"
        ".*Progress: 60/68.*simulation 202\n.*Progress: 68/68.*A simulation worker failed")
        << threads;
  }
}

TEST(VelmoraBlockLoopDeathTest, AFailedBlockStopsTheRunAfterTheLoop) {
  test_opts t(25, 10, {0});
  velmora_feed = velmora_test_feed{};
  velmora_feed.area = [](int, int, int) { return 1.0; };
  velmora_feed.fail_sim = 12;
  velmora_results res;
  // The exit(0) is reached only if velmora_run_blocks returns, so a run that swallowed the failure
  // would end with code 0 and miss the expected code 1.
  EXPECT_EXIT(
      {
        velmora_run_blocks(nullptr, &t.o, test_info(), &res);
        exit(0);
      },
      testing::ExitedWithCode(1), "A simulation worker failed");
}

TEST(VelmoraOutputs, TableOfTheWrittenSetAgreesWithNumpyOnTheRawMaxima) {
  TempDir dir("velmora_out");
  ASSERT_TRUE(dir.ok());
  // Pins the permissions checked below: a file created with 0666 under this mask gets 0644,
  // whatever umask the test was started with.
  umask(022);
  // 101 simulations put the quantiles on whole ranks: 100 x (1 - alpha) is 90, 95, 98 and 99 for
  // the four alphas. Blocks of 7 leave a last block of 3, so a short block feeds the table too.
  test_opts t(101, 7, {0, 3});
  t.set_prefix(dir.file("run"));
  t.o.write_zarl = t.o.write_maxarea = t.o.write_mthresh = 1;
  velmora_feed = velmora_test_feed{};
  velmora_feed.area = grid_area;
  velmora_results res;
  testing::internal::CaptureStderr();
  velmora_run_blocks(nullptr, &t.o, test_info(), &res);
  velmora_check_outputs(&t.o);
  const int status = velmora_write_outputs(&t.o, test_info(), res, "Velmora -niter 101", "");
  const std::string err = testing::internal::GetCapturedStderr();
  ASSERT_EQ(status, 0) << err;
  EXPECT_NE(err.find("Wrote 9 raw max-area files (" + dir.file("run") + ".1sided.max.area.*)"), std::string::npos);

  // Nine raw files and three others for each of the two modes make 24 names. They are compared
  // with the whole directory, so an extra file fails the test as well as a missing one.
  std::vector<std::string> want;
  for (const char *mode : {"1sided", "legacy"}) {
    for (const char *p : {"0.0001", "0.0002", "0.0005", "0.001", "0.002", "0.005", "0.01", "0.02", "0.05"})
      want.push_back(std::string("run.") + mode + ".max.area." + p);
    want.push_back(std::string("run.") + mode + ".1D");
    want.push_back(std::string("run.") + mode + ".mthresh.1D");
    want.push_back(std::string("run.") + mode + ".zarl");
  }
  std::sort(want.begin(), want.end());
  EXPECT_EQ(directory_names(dir.path()), want);  // no temporary file left
  struct stat st;
  ASSERT_EQ(stat(dir.file("run.1sided.1D").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);

  const std::string table = read_file(dir.file("run.1sided.1D"));
  EXPECT_EQ(table.substr(0, table.find('\n')), "# Velmora -niter 101");
  EXPECT_NE(table.find("# Nodes: 4 total, 3 in mask; total area: 12.5; noise domain: surface\n"), std::string::npos);
  EXPECT_NE(table.find("Niter range=7..7; simulations=101; threads=1\n"), std::string::npos);
  const std::string zarl = read_file(dir.file("run.legacy.zarl"));
  for (const char *attr : {"<Velmora", "ni_type=\"4*float\"", "ni_dimen=\"9\"", "thresholding=\"legacy\"",
                           "smoothing=\"compat-adaptive\"", "iter=\"101\"", "smoothing_niter_range=\"7,7\""})
    EXPECT_NE(zarl.find(attr), std::string::npos) << attr;

  // numpy: quantiles of each raw file (the single-precision maxima) at 1 - alpha, then the running
  // maxima, printed rounded up.
  auto r = run_python(R"(
import sys, numpy as np
pre, athr = sys.argv[1], [.1, .05, .02, .01]
pthr = ['0.05', '0.02', '0.01', '0.005', '0.002', '0.001', '0.0005', '0.0002', '0.0001']
x = np.array([np.loadtxt(pre + '.1sided.max.area.' + p).astype(np.float32).astype(np.float64) for p in pthr])
t = np.array([[np.quantile(r, 1 - a, method='linear') for a in athr] for r in x])
t = np.maximum.accumulate(t[::-1], axis=0)[::-1]
t = np.maximum.accumulate(t, axis=1)
def up(v):  # rounded up to two decimals
    s = '%.2f' % v
    return float(s) if float(s) >= v else float('%.2f' % (float(s) + 0.01))
for p, row in zip(pthr, t):
    print('%9.6f ' % float(p) + ''.join(' %8.2f' % up(v) for v in row))
)",
                      {dir.file("run")});
  ASSERT_TRUE(r.ok()) << r.out;
  // The rows after the rule line are compared character for character, padding included; without
  // that line substr throws and the test fails. Cells are rounded up, not to nearest: 3.141 first
  // prints as 3.14, which is below it, and so becomes 3.15.
  const std::string rows = table.substr(table.find("# ------- |"));
  EXPECT_EQ(rows.substr(rows.find('\n') + 1), r.out);
}

TEST(VelmoraOutputsDeathTest, ExistingOutputOrMissingDirectoryStopsBeforeWork) {
  TempDir dir("velmora_exist");
  ASSERT_TRUE(dir.ok());
  test_opts t(10, 10, {0, 2});
  t.set_prefix(dir.file("run"));
  // This name belongs to mode 2, the second of the modes switched on, so a check of the first
  // mode's names alone would miss it.
  ASSERT_TRUE(ornu_test::write_file(dir.file("run.bisided.1D"), "keep\n"));
  EXPECT_EXIT(velmora_check_outputs(&t.o), testing::ExitedWithCode(1),
              "Output file exists: " + dir.file("run.bisided.1D") + "\n");
  // The overwrite switch is global, so it goes back to 0 right after the one call that needs it.
  THD_set_overwrite(1);
  velmora_check_outputs(&t.o);  // allowed now
  THD_set_overwrite(0);
  t.set_prefix(dir.file("no_such_dir/run"));
  EXPECT_EXIT(velmora_check_outputs(&t.o), testing::ExitedWithCode(1), "Output directory .*no_such_dir does not exist");
  EXPECT_EQ(read_file(dir.file("run.bisided.1D")), "keep\n");
}

// A termination, interrupt or hang-up while the output set is being written
// leaves no temporary file and the older set whole: the child writes a large
// set over an old one while a watcher thread signals the process as soon as
// the first temporary appears (the watcher blocks the signal itself, so the
// writing thread takes it).
TEST(VelmoraOutputs, ASignalWhileWritingLeavesTheOldSetAndNoTemporary) {
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
    TempDir dir("velmora_signal");
    ASSERT_TRUE(dir.ok());
    test_opts t(20000, 1000, {0, 1, 2, 3});
    t.set_prefix(dir.file("run"));
    t.o.write_zarl = t.o.write_maxarea = t.o.write_mthresh = 1;
    // Called before the names and the maxima are made, since both follow the options: the maxima
    // need n_pthr values per simulation.
    velmora_use_lots_lists(&t.o);
    const std::vector<std::string> names = velmora_output_names(&t.o);
    for (const std::string &n : names) ASSERT_TRUE(ornu_test::write_file(n, "old\n"));
    velmora_results res;
    for (int m = 0; m < VELMORA_N_MODES; m++) res.maxima[m].assign(size_t(20000) * size_t(t.o.n_pthr), 1.5f);
    res.passes.assign(20000, 3);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      mkdir(dir.file("home").c_str(), 0700);  // a crash log, if any, goes there
      setenv("HOME", dir.file("home").c_str(), 1);
      // The handlers go in before the watcher starts; a signal that met its default action would
      // end the child with no clean-up.
      ORNU_install_crash_handlers();
      velmora_end_on_hangup();
      THD_set_overwrite(1);
      const std::string where = dir.path();
      std::thread watcher([where, sig] {
        sigset_t all;
        sigfillset(&all);
        pthread_sigmask(SIG_BLOCK, &all, nullptr);
        for (;;) {
          DIR *d = opendir(where.c_str());
          bool seen = false;
          for (dirent *e; d != nullptr && (e = readdir(d)) != nullptr;)
            if (strncmp(e->d_name, ".ornutmp", 8) == 0 || strncmp(e->d_name, ".velmora", 8) == 0) seen = true;
          if (d != nullptr) closedir(d);
          if (seen) {
            kill(getpid(), sig);
            return;
          }
        }
      });
      // Detached because the watcher returns only after seeing a temporary, so joining it could
      // hang, and destroying a joinable std::thread calls std::terminate.
      watcher.detach();
      const int status = velmora_write_outputs(&t.o, test_info(), res, "Velmora", "");
      // _exit skips the exit handlers and buffered output the child inherited from the test
      // program. Code 3 marks a write that itself reported failure, which the parent rejects
      // below.
      _exit(status == 0 ? 0 : 3);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // The signal may come only after the renames (the set is then new).
    bool all_old = true, all_new = true;
    // Each file clears one flag: an old body clears all_new, and any other body clears all_old. A
    // mixed set clears both and fails.
    for (const std::string &n : names) {
      const std::string body = read_file(n);
      (body == "old\n" ? all_new : all_old) = false;
    }
    EXPECT_TRUE(all_old || all_new) << "signal " << sig << ": a mixed set";
    for (const std::string &n : directory_names(dir.path()))
      EXPECT_NE(n[0], '.') << "signal " << sig << ": temporary " << n << " left";
    // The child has to end by exiting, not by being killed by the signal; code 0 is accepted,
    // since the write may finish first.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 3) << status;
  }
}

}  // namespace
