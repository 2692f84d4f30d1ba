// Cluster reports: the option echo, the text table of three planted blobs
// against numpy's statistics of each cluster, the markup element, and the
// rank and masked datasets (full and short forms).
#include "surface/colour/cluster_reports.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "markup/ni_element.h"
#include "surface/datasets/surface_dataset_add_columns.h"
#include "surface/datasets/surface_dataset_column_types.h"
#include "surface/datasets/surface_dataset_labels.h"
#include "surface/datasets/surface_dataset_records.h"
#include "surface/datasets/surface_dataset_types.h"
#include "surface/geometry/node_areas.h"
#include "surface/tests/grid_surface.h"
#include "tests/support/oracle.h"

namespace {

using grid_test::Grid;

// A list of hand-made clusters of the given nodes (value 1 each).
DList *hand_list(const std::vector<std::vector<int>> &clusters) {
  // The header comes from malloc, so free_list must release it. PLIV_FreeClustDatum is registered
  // as the list's destroy function, which hands each datum to it when the list is destroyed.
  auto *list = static_cast<DList *>(std::malloc(sizeof(DList)));
  dlist_init(list, PLIV_FreeClustDatum);
  for (const auto &c : clusters) {
    // calloc leaves at zero every field not set below, so tests on these lists can rely on nodes,
    // values and the three totals alone.
    auto *cd = static_cast<PLIV_CLUST_DATUM *>(std::calloc(1, sizeof(PLIV_CLUST_DATUM)));
    cd->N_Node = static_cast<int>(c.size());
    cd->NodeList = static_cast<int *>(std::malloc(sizeof(int) * c.size()));
    cd->ValueList = static_cast<float *>(std::malloc(sizeof(float) * c.size()));
    for (size_t k = 0; k < c.size(); ++k) {
      cd->NodeList[k] = c[k];
      cd->ValueList[k] = 1.0f;
    }
    // With value 1 and area 1 at each node the three totals equal the node count: cluster {2, 3}
    // gets 2.0 in all of them.
    cd->TotalValue = cd->TotalAbsValue = cd->TotalArea = static_cast<float>(c.size());
    // Inserting after the tail keeps the given order, and the reports take a cluster's rank from
    // its place in the list: in {{2, 3}, {7}} node 7 has rank 2.
    dlist_ins_next(list, list->tail, cd);
  }
  return list;
}

// dlist_destroy releases the elements and their data but not the header itself, hence the separate
// free. The list must not be used afterwards.
void free_list(DList *list) {
  dlist_destroy(list);
  std::free(list);
}

// The column is read as int without a check of its type, so c must name an int column of vec_len
// rows. The result is a copy and outlives the dataset.
std::vector<int> int_column(const PLIV_DSET *d, int c) {
  const int *v = static_cast<const int *>(d->dnel->vec[c]);
  return std::vector<int>(v, v + d->dnel->vec_len);
}

// Builds the echo from options set by hand. Each returned string belongs to the caller and is
// freed before the next call overwrites s.
TEST(ClusterReports, CommandLineEcho) {
  Grid g(4, 4);
  PLIV_Brenlow_Opt *opt = PLIV_create_Brenlow_Opt("InteractiveClust");
  char name[] = "data.1D.dset";
  opt->InputName = name;
  opt->DataColumn = 0;
  opt->ThresholdColumn = 1;
  // Mode 0 means no threshold: the echo expected below has no threshold option although
  // ThresholdColumn is 1.
  opt->ThresholdMode = 0;
  char *s = PLIV_ClustCommandLineFromOpt("Brenlow", g.SO, opt, nullptr);
  ASSERT_NE(s, nullptr);
  EXPECT_STREQ(s, "Brenlow -i Qui_Etes_Vous.gii -input data.1D.dset 0 -rmm -1.000000 -n 1 -sort_area -no_cent ");
  std::free(s);
  const struct {
    int col, mode;
    float lo, hi;
    const char *piece;
  } cases[] = {{3, 4, 1, 2, "-input data.1D.dset 0 -rmm -1.000000 -thresh_col 3 -in_range 1.000000 2.000000 -n 1 "},
               {3, 3, 1, 2, "-thresh_col 3 -ex_range 1.000000 2.000000 -n 1 "},
               {2, 1, 0.5f, 0, "-thresh_col 2 -thresh 0.500000 -n"},
               {2, 2, 0.5f, 0, "-thresh_col 2 -athresh 0.500000 -n"},
               {0, 9, 0, 0, "-rmm -1.000000 NO_COMPARABLE_THRESHOLD -n 1 "},
               {-1, 9, 0, 0, "-rmm -1.000000 -n 1 "}};
  // Modes 1 to 4 give -thresh, -athresh, -ex_range and -in_range, and the first two write just the
  // lower bound. The unknown mode 9 leaves a NO_COMPARABLE_THRESHOLD mark when a column is set (0)
  // and nothing when the column is -1.
  for (const auto &c : cases) {
    opt->ThresholdColumn = c.col;
    opt->ThresholdMode = c.mode;
    opt->ThresholdRange[0] = c.lo;
    opt->ThresholdRange[1] = c.hi;
    // A null program name falls back to "Brenlow" and a null surface to "SOunknown", which the
    // prefix check below relies on.
    s = PLIV_ClustCommandLineFromOpt(nullptr, nullptr, opt, "-extra");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(std::string(s).rfind("Brenlow -i SOunknown ", 0), 0u) << s;
    EXPECT_NE(std::strstr(s, c.piece), nullptr) << s;
    // "-extra" is six characters long, so this demands that the added text ends the string, with
    // no blank after it.
    EXPECT_STREQ(s + std::strlen(s) - 6, "-extra");
    std::free(s);
  }
  // a node count beyond an int is written whole
  opt->MinArea = -1e30f;
  s = PLIV_ClustCommandLineFromOpt(nullptr, nullptr, opt, nullptr);
  ASSERT_NE(s, nullptr);
  // A negative MinArea is echoed as a node count without its sign. These digits are the exact
  // value of the float nearest to 1e30, which an int conversion could not hold.
  EXPECT_NE(std::strstr(s, "-n 1000000015047466219876688855040 "), nullptr) << s;
  std::free(s);
  // The count is cut, not rounded: -7.9 becomes 7.
  opt->MinArea = -7.9f;
  s = PLIV_ClustCommandLineFromOpt(nullptr, nullptr, opt, nullptr);
  EXPECT_NE(std::strstr(s, "-n 7 "), nullptr) << s;
  std::free(s);
  EXPECT_EQ(PLIV_ClustCommandLineFromOpt("x", nullptr, nullptr, nullptr), nullptr);
  // InputName points at the local array, which did not come from malloc, so it is detached before
  // the options are released.
  opt->InputName = nullptr;
  PLIV_free_Brenlow_Opt(opt);
}

// Finds three clusters on a 30 by 30 grid, prints their table, and lets numpy work out the same
// statistics from the raw nodes. The sorted list then serves for the rank dataset and the stream
// form as well.
TEST(ClusterReports, TableOfPlantedBlobsAgreesWithNumpy) {
  constexpr int kN = 30;
  Grid g(kN, kN);
  ASSERT_TRUE(g.ok());
  std::vector<int> nodes;
  std::vector<float> values;
  // The centres lie at least 14 grid steps apart while the two largest radii add up to 7.6, so no
  // node is pushed twice and the blobs cannot join into one cluster.
  const struct {
    int i, j;
    double r;
  } blobs[] = {{6, 6, 4.2}, {20, 8, 2.5}, {12, 22, 3.4}};
  for (int j = 0; j < kN; ++j)
    for (int i = 0; i < kN; ++i)
      for (const auto &b : blobs) {
        const double d = std::hypot(i - b.i, j - b.j);
        if (d <= b.r) {
          nodes.push_back(g.node(i, j));
          // At a centre i + j is even and d is 0, giving -4.5; its four direct neighbours get 4 -
          // 1 = 3. Mixed signs keep the mean apart from the mean of absolute values, and the
          // minimum apart from the smallest absolute value.
          values.push_back(static_cast<float>((i + j) % 2 ? 4.0 - d : d - 4.5));  // mixed signs
        }
      }
  float *areas = PLIV_CalculateNodeAreas(g.SO, nullptr);
  ASSERT_NE(areas, nullptr);
  PLIV_Brenlow_Opt *opt = PLIV_create_Brenlow_Opt("Brenlow");
  DList *list = PLIV_FindClusters(g.SO, nodes.data(), values.data(), static_cast<int>(nodes.size()), -1, opt, areas);
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->size, 3);
  // The sort must come before the reports, because ranks are list positions and the loops below
  // count them in the same order.
  ASSERT_TRUE(PLIV_Sort_ClustersList(list, 3));
  char *text = PLIV_Show_Brenlow_list_Info(list, 1, "the command", nullptr);
  ASSERT_NE(text, nullptr);
  const std::string t = text;
  std::free(text);
  EXPECT_EQ(t.rfind("#Col. 0  = Rank \n#Col. 1  = Number of nodes\n", 0), 0u);
  EXPECT_NE(t.find("#Col. 22 = Centroid z\n#Command history:\n#the command\n"), std::string::npos);
  EXPECT_NE(t.find("#Other columns: list of 5 first nodes in ROI.\n#A total of 3 clusters were found.\n"),
            std::string::npos);
  const size_t h = t.find("# Rank");
  ASSERT_NE(h, std::string::npos);
  // Steps back to the start of the heading line, so that its full width of 256 characters can be
  // measured up to the next line break.
  const size_t h0 = t.rfind('\n', h) + 1;
  EXPECT_EQ(t.find('\n', h0) - h0, 256u);
  EXPECT_EQ(t.substr(h0, 18), "# Rank   num Nd   ");
  // Rows, and for each cluster its nodes, values and coordinates for numpy.
  std::vector<std::vector<double>> rows;
  std::ostringstream in;
  // Nine significant digits restore a float exactly. Ties therefore stay ties in numpy: the
  // maximum 3 is shared by four nodes, and argmax takes the first in list order, as the table must
  // too.
  in.precision(9);
  int r = 0;
  for (DListElmt *e = list->head; e; e = e->next) {
    ++r;
    const auto *cd = static_cast<const PLIV_CLUST_DATUM *>(e->data);
    char head_c[32];
    // The suffix choice covers ranks 1 to 3, which is enough since the list was checked to hold
    // three clusters.
    std::snprintf(head_c, sizeof head_c, "#%d%s cluster\n", r, r == 1 ? "st" : r == 2 ? "nd" : "rd");
    const std::string head = head_c;
    const size_t at = t.find(head);
    ASSERT_NE(at, std::string::npos) << head;
    const size_t line = at + head.size(), tab = t.find('\t', line), end = t.find('\n', line);
    // The numbers end at the first tab and the node list follows it. A tab beyond the line's end
    // would mean that this row has no node list.
    ASSERT_LT(tab, end);
    rows.push_back(ornu_test::parse_numbers(t.substr(line, tab - line)));
    ASSERT_EQ(rows.back().size(), 23u);
    std::string first5;
    // Reading five nodes needs clusters of at least that size; the smallest blob, radius 2.5,
    // covers 21.
    for (int k = 0; k < 5; ++k) first5 += std::to_string(cd->NodeList[k]) + "\t";
    EXPECT_EQ(t.substr(tab + 1, end - tab - 1), first5);
    for (int k = 0; k < cd->N_Node; ++k) {
      // Values are indexed by position in the cluster, but areas and coordinates by node number.
      const int n = cd->NodeList[k];
      in << r << ' ' << n << ' ' << cd->ValueList[k] << ' ' << areas[n] << ' ' << g.SO->NodeList[3 * n] << ' '
         << g.SO->NodeList[3 * n + 1] << ' ' << g.SO->NodeList[3 * n + 2] << '\n';
    }
  }
  ornu_test::TempDir dir("clusterreport");
  const auto res = ornu_test::run_python(R"(
import sys
import numpy as np
d = np.loadtxt(sys.argv[1])
for r in range(1, 4):
    c = d[d[:, 0] == r]; v = c[:, 2]; n = c[:, 1].astype(int); a = np.abs(v); x = c[:, 4:7]
    row = [r, len(v), c[:, 3].sum(), v.mean(), a.mean(), v.min(), n[v.argmin()], v.max(), n[v.argmax()],
           v.var(ddof=1), np.sqrt(v.var(ddof=1) / len(v)), a.min(), n[a.argmin()], a.max(), n[a.argmax()]]
    row += list((v[:, None] * x).sum(0) / v.sum()) + list(x.mean(0))
    print(' '.join('%.9g' % z for z in row))
)",
                                         {dir.write("clusters", in.str())});
  ASSERT_TRUE(res.ok());
  const auto ref = ornu_test::parse_numbers(res.out);
  ASSERT_EQ(ref.size(), 3u * 21u);
  // Table columns compared (central nodes, 5 and 6, are not recomputed).
  const int cols[21] = {0, 1, 2, 3, 4, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22};
  // The allowance is 0.002 plus a ten-thousandth of the reference: 0.012 at 100. For node numbers,
  // all below 900, it stays under 0.1, so a wrong node fails.
  for (int c = 0; c < 3; ++c)
    for (int k = 0; k < 21; ++k)
      EXPECT_NEAR(rows[c][cols[k]], ref[21 * c + k], 2e-3 + 1e-4 * std::fabs(ref[21 * c + k]))
          << "cluster " << c + 1 << " column " << cols[k];
  // Detail 0 without the column block: no headings, no node lists.
  text = PLIV_Show_Brenlow_list_Info(list, 0, "cmd", "No1DColHead");
  EXPECT_EQ(std::string(text).rfind("#Command history:\n#cmd\n", 0), 0u);
  EXPECT_EQ(std::strstr(text, "cluster"), nullptr);
  EXPECT_EQ(std::strchr(text, '\t'), nullptr);
  std::free(text);
  // The rank dataset, full form: every node, the rank of its cluster.
  PLIV_DSET *full = PLIV_Brenlow_list_2_DsetMask(g.SO, list, 1, "ranks");
  ASSERT_NE(full, nullptr);
  ASSERT_EQ(full->dnel->vec_len, g.SO->N_Node);
  const auto rk = int_column(full, 0);
  // Nodes outside the clusters keep rank 0 in the full form; the loop below fills in the others
  // from the list itself.
  std::vector<int> expect(g.SO->N_Node, 0);
  r = 0;
  for (DListElmt *e = list->head; e; e = e->next) {
    ++r;
    const auto *cd = static_cast<const PLIV_CLUST_DATUM *>(e->data);
    for (int k = 0; k < cd->N_Node; ++k) expect[cd->NodeList[k]] = r;
  }
  EXPECT_EQ(rk, expect);
  PLIV_FreeDset(full);
  char *buf = nullptr;
  size_t len = 0;
  FILE *f = open_memstream(&buf, &len);
  EXPECT_TRUE(PLIV_Show_Brenlow_list(list, f, 0, "cmd", "No1DColHead"));
  // open_memstream settles buf and len at the close, so they are read after it. The buffer is then
  // the caller's to free.
  std::fclose(f);
  EXPECT_EQ(std::string(buf, len).rfind("#Command history:\n#cmd\n", 0), 0u);
  std::free(buf);
  free_list(list);
  PLIV_free_Brenlow_Opt(opt);
  std::free(areas);
}

TEST(ClusterReports, RankDatasetFullAndShort) {
  Grid g(5, 2);  // 10 nodes
  ASSERT_TRUE(g.ok());
  DList *list = hand_list({{2, 3}, {7}});
  PLIV_DSET *full = PLIV_Brenlow_list_2_DsetMask(g.SO, list, 1, "full");
  PLIV_DSET *part = PLIV_Brenlow_list_2_DsetMask(g.SO, list, 0, "short");
  ASSERT_NE(full, nullptr);
  ASSERT_NE(part, nullptr);
  EXPECT_STREQ(NI_get_attribute(full->ngr, "dset_type"), "Node_ROI");
  char *lab = PLIV_DsetColLabelCopy(full, 0, 0);
  EXPECT_STREQ(lab, "Cluster Rank");
  std::free(lab);
  EXPECT_EQ(int_column(full, 0), (std::vector<int>{0, 0, 1, 1, 0, 0, 0, 2, 0, 0}));
  EXPECT_EQ(std::vector<int>(PLIV_GetNodeDef(full), PLIV_GetNodeDef(full) + 10),
            (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
  EXPECT_EQ(int_column(part, 0), (std::vector<int>{1, 1, 2}));
  // The short form has one row for each clustered node, and its node column tells which: rows 0 to
  // 2 stand for nodes 2, 3 and 7.
  EXPECT_EQ(std::vector<int>(PLIV_GetNodeDef(part), PLIV_GetNodeDef(part) + 3), (std::vector<int>{2, 3, 7}));
  PLIV_FreeDset(full);
  PLIV_FreeDset(part);
  // The markup element: one row per cluster, 17 columns.
  NI_element *nel = PLIV_Brenlow_list_2_nel(list, nullptr, "cmd line");
  ASSERT_NE(nel, nullptr);
  EXPECT_EQ(nel->vec_len, 2);
  EXPECT_EQ(nel->vec_num, 17);
  // Column 1 holds the node count, 2 for cluster {2, 3}; column 0 holds the rank, 2 for the second
  // row.
  EXPECT_EQ(static_cast<int *>(nel->vec[0])[1], 2);
  EXPECT_EQ(static_cast<int *>(nel->vec[1])[0], 2);
  EXPECT_FLOAT_EQ(static_cast<float *>(nel->vec[3])[0], 1.0f);
  NI_free_element(nel);
  EXPECT_EQ(PLIV_Brenlow_list_2_nel(nullptr, nullptr, "x"), nullptr);
  // The masked copy of a dataset over these nodes.
  std::vector<int> idx(10);
  std::vector<float> v(10);
  // Each value is 10 plus its node number, so a kept row shows where it came from: nodes 2, 3 and
  // 7 must give 12, 13 and 17.
  for (int i = 0; i < 10; ++i) idx[i] = i, v[i] = 10.0f + i;
  PLIV_DSET *d = PLIV_CreateDsetPointer(nullptr, PLIV_NODE_BUCKET, nullptr, nullptr, 10);
  ASSERT_EQ(PLIV_AddDsetNelCol(d, "v", PLIV_NODE_FLOAT, v.data(), nullptr, 1), 1);
  ASSERT_EQ(PLIV_AddDsetNelIndexCol(d, "n", PLIV_NODE_INDEX, idx.data(), nullptr, 1), 1);
  PLIV_DSET *m = PLIV_MaskDsetByClustList(d, g.SO, list, 0);
  ASSERT_NE(m, nullptr);
  ASSERT_EQ(m->dnel->vec_len, 3);
  const float *mv = static_cast<const float *>(m->dnel->vec[0]);
  EXPECT_EQ(std::vector<float>(mv, mv + 3), (std::vector<float>{12, 13, 17}));
  PLIV_FreeDset(m);
  PLIV_FreeDset(d);
  // Empty and null lists.
  DList *empty = hand_list({});
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_Brenlow_list_2_DsetMask(g.SO, empty, 1, "x"), nullptr);
  EXPECT_EQ(PLIV_MaskDsetByClustList(nullptr, g.SO, nullptr, 1), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("NULL or empty list"), std::string::npos);
  // For an empty or null list the text form returns a message instead of null, and the caller
  // still has to free it.
  char *s = PLIV_Show_Brenlow_list_Info(empty, 1, "c", nullptr);
  EXPECT_STREQ(s, "Empty cluster list.\n");
  std::free(s);
  s = PLIV_Show_Brenlow_list_Info(nullptr, 1, "c", nullptr);
  EXPECT_STREQ(s, "NULL cluster list.\n");
  std::free(s);
  // One cluster: "cluster" without the plural.
  DList *one = hand_list({{4}});
  // Detail 2 announces all nodes of a cluster, where detail 1 announces the first five.
  s = PLIV_Show_Brenlow_list_Info(one, 2, "c", nullptr);
  EXPECT_NE(std::strstr(s, "#A total of 1 cluster were found.\n"), nullptr);
  EXPECT_NE(std::strstr(s, "#Other columns: list all  nodes in ROI.\n"), nullptr);
  std::free(s);
  free_list(one);
  free_list(empty);
  free_list(list);
}

}  // namespace
