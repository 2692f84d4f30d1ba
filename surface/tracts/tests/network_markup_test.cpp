/*
 * Sends small networks through a file and back in a temporary directory and compares bundles,
 * tags, labels and points with what went in. make_network gives points coordinates that spell out
 * their bundle, tract and place, so a value in the wrong slot shows as a wrong number. Other tests
 * build elements and groups by hand to reach the converters without a file, and capture stderr to
 * check refusals. The last test writes in a forked child.
 */
#include "surface/tracts/network_markup.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "markup/ni_columns.h"
#include "markup/ni_element.h"
#include "runtime/file_system.h"
#include "runtime/prefilter.h"
#include "tests/support/oracle.h"

namespace {

// A network of bundles with the given point counts per tract; point j of
// tract k of bundle b is (b, k, j).
VANDREL_NETWORK *make_network(const std::vector<std::vector<int>> &bundles, const std::vector<const char *> &ends) {
  VANDREL_NETWORK *net = nullptr;
  for (size_t b = 0; b < bundles.size(); ++b) {
    // Sized once for all tracts, so pts[k].data() stays valid while tt is filled. Both vectors die
    // at the end of the pass, which works because AppCreateBundle copies the points.
    std::vector<std::vector<float>> pts(bundles[b].size());
    std::vector<VANDREL_TRACT> tt;
    for (size_t k = 0; k < bundles[b].size(); ++k) {
      for (int j = 0; j < bundles[b][k]; ++j) pts[k].insert(pts[k].end(), {float(b), float(k), float(j)});
      // The length counts floats, not points: 4 points give 12.
      tt.push_back({int(10 * b + k), 3 * bundles[b][k], pts[k].data()});
    }
    VANDREL_BUNDLE *bb = AppCreateBundle(nullptr, int(tt.size()), tt.data());
    // Tags run 7, 8, 9 and so on; a bundle past the end of the ends list gets a null label. The
    // network takes the bundle over.
    net = AppAddBundleToNetwork(net, &bb, 7 + int(b), -1, nullptr, b < ends.size() ? ends[b] : nullptr);
  }
  return net;
}

// Compares ids and coordinates only; tags and labels are left to the callers. The counts are
// asserted first because the loops index both sides by a's count.
void expect_same_tracts(const VANDREL_BUNDLE *a, const VANDREL_BUNDLE *b) {
  ASSERT_EQ(a->N_tracts, b->N_tracts);
  for (int k = 0; k < a->N_tracts; ++k) {
    EXPECT_EQ(a->tracts[k].id, b->tracts[k].id);
    ASSERT_EQ(a->tracts[k].N_coords, b->tracts[k].N_coords);
    for (int c = 0; c < a->tracts[k].N_coords; ++c) EXPECT_EQ(a->tracts[k].pts[c], b->tracts[k].pts[c]);
  }
}

}  // namespace

TEST(NetworkMarkup, FastFormRoundTripsThroughFiles) {
  ornu_test::TempDir dir;
  for (const char *mode : {"NI_fast_binary", "Ni_FaSt_TeXt"}) {
    SCOPED_TRACE(mode);
    VANDREL_NETWORK *net = make_network({{4, 2}, {3}, {}}, {"left<->right", ""});
    const std::string name = dir.file(std::string("run_") + mode + ".zarl.tract");
    ASSERT_EQ(Write_Network(net, name.c_str(), mode), 1);
    EXPECT_TRUE(THD_is_file(name.c_str()));  // the extension is not doubled
    EXPECT_FALSE(THD_is_file((name + ".zarl.tract").c_str()));
    const std::string text = ornu_test::read_file(name);
    // make_network passes -1 as the alternative tag, and the attribute is written only from 0 up.
    EXPECT_EQ(text.find("Bundle_Alt_Tag") == std::string::npos, true);
    VANDREL_NETWORK *back = Read_Network(dir.file(std::string("run_") + mode).c_str());
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->N_bundles, 2);  // the empty bundle gives no part
    for (int b = 0; b < 2; ++b) expect_same_tracts(net->bundles[b], back->bundles[b]);
    EXPECT_EQ(back->bundle_tags[0], 7);
    EXPECT_EQ(back->bundle_alt_tags[0], -1);
    EXPECT_STREQ(back->bundles[0]->ends, "left<->right");
    EXPECT_STREQ(back->bundles[1]->ends, "~");
    // 4 + 2 from the first bundle and 3 from the second.
    EXPECT_EQ(Network_N_points(back, false), 9);
    Free_Network(back);
    // An existing file is not replaced.
    testing::internal::CaptureStderr();
    EXPECT_EQ(Write_Network(net, name.c_str(), mode), 0);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("exists"), std::string::npos);
    Free_Network(net);
  }
}

TEST(NetworkMarkup, SlowFormGivesOneBundlePerTract) {
  ornu_test::TempDir dir;
  VANDREL_NETWORK *net = make_network({{2, 5}}, {"a<->b"});
  // One bundle of two tracts is allowed in the slow form. Each tract becomes its own part, so the
  // file carries no bundle tag and the reader makes two bundles with default tag and label.
  ASSERT_EQ(Write_Network(net, dir.file("slow").c_str(), "NI_slow_text"), 1);
  const std::string text = ornu_test::read_file(dir.file("slow.zarl.tract"));
  EXPECT_EQ(text.find("Bundle_Tag"), std::string::npos);
  VANDREL_NETWORK *back = Read_Network(dir.file("slow").c_str());
  ASSERT_NE(back, nullptr);
  ASSERT_EQ(back->N_bundles, 2);
  EXPECT_EQ(back->bundle_tags[1], -1);
  EXPECT_STREQ(back->bundles[1]->ends, "-01<->-1");
  EXPECT_EQ(back->bundles[1]->tracts[0].id, 1);
  EXPECT_EQ(back->bundles[1]->tracts[0].N_coords, 15);
  EXPECT_EQ(back->bundles[1]->tracts[0].pts[14], 4.0f);
  Free_Network(back);
  Free_Network(net);
}

TEST(NetworkMarkup, RefusedModes) {
  ornu_test::TempDir dir;
  VANDREL_NETWORK *two = make_network({{2}, {3}}, {});
  VANDREL_NETWORK *one = make_network({{2}}, {});
  struct {
    VANDREL_NETWORK *net;
    const char *mode, *message;
  } cases[] = {{two, "NI_slow", "Cannot write more than one bundle in slow mode"},
               {one, "binary", "Stop making bad choices! binary"}};
  // Two bundles do not fit the slow form, and "binary" names neither form. Both calls use the name
  // x, so one check after the loop covers them.
  for (const auto &c : cases) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(Write_Network(c.net, dir.file("x").c_str(), c.mode), 0);
    EXPECT_NE(testing::internal::GetCapturedStderr().find(c.message), std::string::npos);
  }
  EXPECT_FALSE(THD_is_file(dir.file("x.zarl.tract").c_str()));
  // Write_Bundle leaves the bundle with its owner.
  ASSERT_EQ(Write_Bundle(one->bundles[0], dir.file("b").c_str(), nullptr), 1);
  // Free_Network(one) below still releases this bundle, so a Write_Bundle that freed it would lead
  // to a double free.
  EXPECT_EQ(one->bundles[0]->N_tracts, 1);
  testing::internal::CaptureStderr();
  EXPECT_EQ(Read_Network(dir.file("missing").c_str()), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Cannot find"), std::string::npos);
  Free_Network(two);
  Free_Network(one);
}

TEST(NetworkMarkup, ElementsAndGroups) {
  // A tract element with rows but no coordinate columns has no points.
  NI_element *bare = NI_new_data_element("tract", 4);
  NI_set_attribute(bare, "id", "3");
  int n = -1;
  VANDREL_TRACT *t = NIel_2_Tracts(bare, &n);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(n, 1);
  EXPECT_EQ(t->id, 3);
  EXPECT_EQ(t->N_coords, 0);
  Free_Tract(t, n);

  // A "tracts" element of another column type is skipped.
  NI_element *wrong = NI_new_data_element("tracts", 2);
  const float v[2] = {1, 2};
  NI_add_column(wrong, NI_FLOAT, v);
  NI_group *ngr = NI_new_group_element();
  NI_rename_group(ngr, "network");
  NI_add_to_group(ngr, wrong);
  // The group now owns its parts; freeing ngr frees them, so none is freed alone.
  NI_add_to_group(ngr, bare);
  NI_add_to_group(ngr, NI_new_data_element("other", 1));
  testing::internal::CaptureStderr();
  VANDREL_NETWORK *net = NIgr_2_Network(ngr);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Bad vec_type, have"), std::string::npos);
  EXPECT_NE(err.find("Failed to interpret nel tract, ignoring."), std::string::npos);
  EXPECT_NE(err.find("Don't know about nel other"), std::string::npos);
  ASSERT_NE(net, nullptr);
  EXPECT_EQ(net->N_bundles, 1);
  EXPECT_STREQ(net->atlas_space, "");
  Free_Network(net);
  NI_free_element(ngr);

  NI_group *empty = NI_new_group_element();
  NI_rename_group(empty, "network");
  net = NIgr_2_Network(empty);
  ASSERT_NE(net, nullptr);
  // A group without parts is still a network; null is for the wrong group name tried next.
  EXPECT_EQ(net->N_bundles, 0);
  Free_Network(net);
  NI_rename_group(empty, "surface");
  EXPECT_EQ(NIgr_2_Network(empty), nullptr);
  NI_free_element(empty);

  NI_group *link = Network_link("run1");
  EXPECT_STREQ(NI_get_attribute(link, "network_file"), "run1.zarl.tract");
  NI_free_element(link);
  link = Network_link("run1.zarl.tract");
  EXPECT_STREQ(NI_get_attribute(link, "network_file"), "run1.zarl.tract");
  NI_free_element(link);

  // A tract without its points still counts its rows.
  VANDREL_TRACT pointless{};
  pointless.id = 7;
  pointless.N_coords = 6;
  NI_element *rows = Tract_2_NIel(&pointless);
  ASSERT_NE(rows, nullptr);
  // 6 floats make 2 rows, but with no point array there are no columns to add.
  EXPECT_EQ(rows->vec_len, 2);
  EXPECT_EQ(rows->vec_num, 0);
  NI_free_element(rows);

  // "file:" names no file and gives nothing, silently; an empty name is
  // looked for as a tract file.
  testing::internal::CaptureStderr();
  EXPECT_EQ(Read_NI_Network("file:"), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  testing::internal::CaptureStderr();
  EXPECT_EQ(Read_NI_Network(""), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Cannot find"), std::string::npos);
}

// A network is written beside its final name and renamed into place: a
// write cut short (here by a file-size limit) under -overwrite leaves the
// older file whole and no temporary behind.
TEST(NetworkMarkup, FailedWriteKeepsTheOlderFile) {
  ornu_test::TempDir dir;
  VANDREL_NETWORK *small = make_network({{2}}, {"a<->b"});
  const std::string name = dir.file("net.zarl.tract");
  ASSERT_EQ(Write_Network(small, name.c_str(), "NI_fast_text"), 1);
  const std::string old = ornu_test::read_file(name);
  ASSERT_FALSE(old.empty());
  VANDREL_NETWORK *big = make_network({{5000, 5000}}, {"a<->b"});
  // The size limit, the ignored signal and the overwrite switch belong to the process, so the
  // child takes them and the test process keeps its own.
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // Ignored, the signal turns an oversized write into an error; by default it would kill the
    // child before Write_Network could clean up.
    std::signal(SIGXFSZ, SIG_IGN);
    // Room for the old file's size and 64 bytes more, far less than the text of 10000 points.
    const rlimit cap{static_cast<rlim_t>(old.size() + 64), static_cast<rlim_t>(old.size() + 64)};
    setrlimit(RLIMIT_FSIZE, &cap);
    std::freopen("/dev/null", "w", stderr);
    THD_set_overwrite(1);
    // _exit runs no destructors or exit handlers, so the child does not remove the temporary
    // directory that the parent inspects next. Status 3 means the write was reported as failed.
    _exit(Write_Network(big, name.c_str(), "NI_fast_text") == 1 ? 0 : 3);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 3) << "a cut write was reported as written";
  EXPECT_EQ(ornu_test::read_file(name), old);
  // Counts names that begin with "net": the older file alone gives 1, and a temporary named after
  // it would make 2.
  int entries = 0;
  if (DIR *d = opendir(dir.path().c_str())) {
    while (const dirent *e = readdir(d)) entries += std::strncmp(e->d_name, "net", 3) == 0;
    closedir(d);
  }
  EXPECT_EQ(entries, 1) << "a temporary was left";
  Free_Network(big);
  Free_Network(small);
}
