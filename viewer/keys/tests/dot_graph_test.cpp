// The keys that work on the focus surface's current colour plane: D (the
// seed-correlation transform, against numpy's correlation of detrended,
// band-passed series, and its selection callback), G (the node's graph),
// F13 (the contour cut), ctrl+o/O and ctrl+p (the object's own
// transparency and render mode).

#include <cmath>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "markup/ni_columns.h"
#include "surface/colour/overlay_planes.h"
#include "surface/colour/plane_order.h"
#include "surface/datasets/column_types.h"
#include "surface/datasets/dataset_identity.h"
#include "surface/datasets/surface_dataset_add_columns.h"
#include "surface/datasets/surface_dataset_list.h"
#include "surface/datasets/surface_dataset_series_attributes.h"
#include "surface/datasets/surface_dataset_types.h"
#include "surface/datasets/surface_markup.h"
#include "surface/datasets/surface_dataset_values.h"
#include "surface/datasets/value_types.h"
#include "surface/datasets/work_log.h"
#include "surface/log/message_log.h"
#include "surface/stats/seed_correlation.h"
#include "surface/tests/message_log_capture.h"
#include "tests/support/oracle.h"
#include "viewer/callbacks.h"
#include "viewer/colour_bar/tests/hemispheres.h"
#include "viewer/colour_bar/widget_ops.h"
#include "viewer/keys/dot_transform.h"
#include "viewer/keys/node_graph.h"
#include "viewer/keys/tests/key_fixture.h"
#include "viewer/masks/tests/dot_correlation_oracle.h"
#include "viewer/objects/mappable_surface.h"
#include "viewer/objects/menu_widget.h"
#include "viewer/objects/object_accessors.h"
#include "viewer/objects/registered_objects.h"
#include "viewer/records/save_list.h"
#include "viewer/setup/viewer_registration.h"
#include "viewer/view/transforms.h"

namespace keys_test {
namespace {

constexpr int kSamples = 64;
constexpr float kTR = 2.0f;

// A left and a right sphere of one group and state, each with a
// time-series dataset "<l|r>h.bold_run.zarl.dset" as its current plane;
// the viewer's focus is the left one.
class PlaneKeys : public Keys {
 protected:
  void SetUp() override {
    Keys::SetUp();
    L = sphere(PLIV_LEFT);
    R = sphere(PLIV_RIGHT);
    ASSERT_NE(L, nullptr);
    ASSERT_NE(R, nullptr);
    std::mt19937 gen(5);
    std::normal_distribution<float> g(0.0f, 1.0f);
    for (PLIV_SurfaceObject *s : {L, R}) {
      std::vector<std::vector<float>> cols(kSamples, std::vector<float>(static_cast<size_t>(s->N_Node)));
      for (int t = 0; t < kSamples; ++t) {
        const float wave = std::sin(2.0f * 3.14159265f * 0.04f * kTR * t);
        for (int n = 0; n < s->N_Node; ++n)
          cols[t][n] = 0.05f * t * (n % 5) + (n % 3 == 0 ? 2.0f * wave : 0.0f) + g(gen);
      }
      series[s] = cols;
      planes[s] = plane(s, s == L ? "lh.bold_run.zarl.dset" : "rh.bold_run.zarl.dset", cols);
      ASSERT_NE(planes[s], nullptr);
    }
    show_left_in(sv);
  }

  // Viewer v shows the left sphere, in focus.
  void show_left_in(PLIV_SurfaceViewer *v) {
    for (int i = 0; i < PLIVg_N_DOv; ++i)
      if (PLIVg_DOv[i].OP == L) {
        v->Focus_DO_ID = i;
        ASSERT_TRUE(PLIV_RegisterDO(i, v));
      }
    std::free(v->CurGroupName);
    v->CurGroupName = ::strdup("grp");
  }

  static PLIV_SurfaceObject *sphere(int side) {
    PLIV_SurfaceObject *SO = colour_bar_test::Hemispheres::surface(side, "smoothwm.keys");
    if (SO == nullptr) return nullptr;
    std::free(SO->Label);
    SO->Label = ::strdup(side == PLIV_LEFT ? "lh.sphere" : "rh.sphere");
    return SO;
  }

  // A dataset of the given columns (cols[t][node]) with time step kTR, made
  // the current plane of SO.
  static PLIV_OVERLAYS *plane(PLIV_SurfaceObject *SO, const char *name, const std::vector<std::vector<float>> &cols,
                              bool node_index = true) {
    PLIV_DSET *D = PLIV_CreateDsetPointer(name, PLIV_NODE_BUCKET, nullptr, SO->idcode_str, SO->N_Node);
    if (D == nullptr) return nullptr;
    NI_set_attribute(D->ngr, "filename", name);
    for (const auto &c : cols)
      if (PLIV_AddDsetNelCol(D, "t", Generic_Float, c.data(), nullptr, 1) != 1) return nullptr;
    std::vector<int> nodes(static_cast<size_t>(SO->N_Node));
    for (int n = 0; n < SO->N_Node; ++n) nodes[static_cast<size_t>(n)] = n;
    if (node_index && PLIV_AddDsetNelIndexCol(D, "n", PLIV_NODE_INDEX, nodes.data(), nullptr, 1) != 1) return nullptr;
    if (!PLIV_SetDsetTR(D, kTR) || PLIV_InsertDsetPointer(&D, PLIVg_CF->DsetList, 0) != 1) return nullptr;
    PLIV_OVERLAYS *ov = PLIV_CreateOverlayPointer(name, D, SO->idcode_str, nullptr);
    if (ov == nullptr || !PLIV_AddNewPlane(SO, ov, PLIVg_DOv, PLIVg_N_DOv, 0)) return nullptr;
    PLIV_SO_SurfCont(SO)->curColPlane = ov;
    return ov;
  }

  // numpy's correlation of every node of L and then of R with node seed of L.
  std::vector<double> oracle(int seed) {
    std::string text;
    char buf[32];
    for (PLIV_SurfaceObject *s : {L, R})
      for (int n = 0; n < s->N_Node; ++n)
        for (int t = 0; t < kSamples; ++t) {
          std::snprintf(buf, sizeof buf, "%.9g ", series[s][t][n]);
          text += buf;
        }
    const auto r =
        ornu_test::run_python(dot_test::kOracle, {std::to_string(L->N_Node + R->N_Node), std::to_string(kSamples),
                                                  std::to_string(seed), std::to_string(kTR), "0.01", "0.1", text});
    EXPECT_TRUE(r.ok()) << r.err;
    return ornu_test::parse_numbers(r.out);
  }

  static const float *values_of(PLIV_SurfaceObject *s) {
    auto *ov = static_cast<PLIV_OVERLAYS *>(PLIV_SO_SurfCont(s)->curColPlane);
    return static_cast<const float *>(ov->dset_link->dnel->vec[0]);
  }

  PLIV_SurfaceObject *L = nullptr, *R = nullptr;
  std::map<PLIV_SurfaceObject *, std::vector<std::vector<float>>> series;
  std::map<PLIV_SurfaceObject *, PLIV_OVERLAYS *> planes;
};

TEST_F(PlaneKeys, DotKeyCorrelatesBothHemispheresWithTheSelectedNodeAndFollowsSelections) {
  L->SelectedNode = 7;
  testing::internal::CaptureStderr();
  ASSERT_EQ(PLIV_D_Key(sv, "D", "interactive"), 1) << testing::internal::GetCapturedStderr();
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Dot product callback active"), std::string::npos) << err;
  // Each output's surface is recoloured and redrawn through the engine.
  EXPECT_EQ(ran(), std::vector<std::string>(2, "RedisplayNow_AllVisible"));

  PLIV_Xform *xf = PLIV_Find_XformByParent("Dot", PLIV_sdset_id(planes[L]->dset_link), nullptr);
  ASSERT_NE(xf, nullptr);
  EXPECT_EQ(xf->N_parents, 2);  // the right twin joined as second parent
  EXPECT_EQ(xf->N_children, 2);
  EXPECT_GT(xf->active, 0);
  for (PLIV_SurfaceObject *s : {L, R}) {
    auto *ov = static_cast<PLIV_OVERLAYS *>(PLIV_SO_SurfCont(s)->curColPlane);
    EXPECT_NE(ov, planes[s]);  // the output became the current plane
    EXPECT_EQ(ov->OptScl->IntRange[0], -0.5);
    EXPECT_EQ(ov->OptScl->IntRange[1], 0.5);
    EXPECT_EQ(ov->SymIrange, 1);
  }
  auto check = [&](int seed) {
    const auto want = oracle(seed);
    ASSERT_EQ(static_cast<int>(want.size()), L->N_Node + R->N_Node);
    for (int n = 0; n < L->N_Node; ++n) EXPECT_NEAR(values_of(L)[n], want[n], 1e-4) << "left node " << n;
    for (int n = 0; n < R->N_Node; ++n) EXPECT_NEAR(values_of(R)[n], want[L->N_Node + n], 1e-4) << "right node " << n;
    EXPECT_NEAR(values_of(L)[seed], 1.0, 1e-5);
  };
  check(7);
  // The seed is node 7's row of the preprocessed dataset.  The node's raw
  // series preprocessed on its own is filtered otherwise: dotted with that
  // row it falls far below 1, and so would the seed node's own value.
  {
    ASSERT_GT(xf->XformOpts->part_num, 0);
    auto *opts = static_cast<NI_element *>(xf->XformOpts->part[0]);
    int n_raw = 0, n_row = 0;
    auto *raw = static_cast<float *>(
        PLIV_GetDsetAllNodeValsInCols2(planes[L]->dset_link, nullptr, 0, 7, L->N_Node - 1, &n_raw, PLIV_float));
    ASSERT_NE(raw, nullptr);
    testing::internal::CaptureStderr();
    double *own = PLIV_DotPreProcessTimeSeries(raw, n_raw, opts, kTR);
    double *row = PLIV_DotSeedSeries(planes[L]->dset_link, 7, opts, &n_row);
    testing::internal::GetCapturedStderr();
    ASSERT_NE(own, nullptr);
    ASSERT_NE(row, nullptr);
    ASSERT_EQ(n_raw, n_row);
    double dot = 0;
    for (int t = 0; t < n_row; ++t) dot += own[t] * row[t];
    EXPECT_LT(dot, 0.9);
    std::free(raw);
    std::free(own);
    std::free(row);
  }

  // A new selection on the left output recomputes both outputs for the new
  // seed and lists them for saving.
  PLIV_Callback *cb = PLIV_Find_CallbackByCreatorXformID(xf->idcode_str);
  ASSERT_NE(cb, nullptr);
  EXPECT_EQ(cb->active, 1);
  NI_element *ep = PLIV_FindNgrNamedElement(cb->function_input, "event_parameters");
  ASSERT_NE(ep, nullptr);
  NI_set_attribute(ep, "event.new_node", "12");
  NI_set_attribute(ep, "event.DO_idcode", L->idcode_str);
  NI_set_attribute(ep, "event.overlay_name", static_cast<PLIV_OVERLAYS *>(PLIV_SO_SurfCont(L)->curColPlane)->Name);
  cb->pending = 1;
  testing::internal::CaptureStderr();
  PLIV_dot_product_CB(cb);
  err = testing::internal::GetCapturedStderr();
  check(12);
  ASSERT_NE(PLIVg_CF->SaveList, nullptr) << err;
  EXPECT_EQ(PLIVg_CF->SaveList->size, 2);
  auto *entry = static_cast<PLIV_SaveListElement *>(PLIVg_CF->SaveList->head->data);
  EXPECT_STREQ(entry->prefix, "seed_12L.DOT.lh.bold_run");

  // A series handed over with the selection is the seed itself: one of the
  // wrong length is refused and changes nothing; node 20's own series
  // correlates with node 20; either is used once.
  auto hand_over = [&](int n) {
    NI_element *data = NI_new_data_element("callback.data", n);
    NI_set_attribute(data, "atr_name", "ts_vec");
    std::vector<float> v(static_cast<size_t>(n));
    for (int t = 0; t < n; ++t) v[static_cast<size_t>(t)] = series[L][static_cast<size_t>(t)][20];
    NI_add_column(data, NI_FLOAT, v.data());
    NI_add_to_group(cb->function_input, data);
    cb->pending = 1;
    testing::internal::CaptureStderr();
    PLIV_dot_product_CB(cb);
    return testing::internal::GetCapturedStderr();
  };
  const std::vector<float> before(values_of(L), values_of(L) + L->N_Node);
  {
    LoggedMessages logged;  // the callback's errors are printed only
    err = hand_over(5);
    EXPECT_TRUE(logged.texts().empty());
  }
  EXPECT_NE(err.find("ts_vec exists, but is of different length (5)"), std::string::npos) << err;
  EXPECT_EQ(std::vector<float>(values_of(L), values_of(L) + L->N_Node), before);
  hand_over(kSamples);
  // (The handed-over series is band-passed on its own, not as the dataset's
  // rows are, so its match with its own node is close to 1, not exact.)
  EXPECT_GT(values_of(L)[20], 0.9);
  EXPECT_LT(values_of(L)[12], before[12]);
  const int parts = cb->function_input->part_num;
  hand_over(kSamples);
  EXPECT_EQ(cb->function_input->part_num, parts) << "the handed-over series is consumed";

  // A press on the output plane, now current, finds no transform of its
  // own and too few values per node; later presses on the dataset's plane
  // switch the transform off and on, building nothing more.
  const int datasets = PLIVg_CF->DsetList->size;
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_D_Key(sv, "D", "interactive"), 1);
  err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Need more than 3 values per node.\nNothing to dot."), std::string::npos) << err;
  PLIV_SO_SurfCont(L)->curColPlane = planes[L];
  for (const char *want : {"Dot product callback inactive", "Dot product callback active"}) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(PLIV_D_Key(sv, "Shift+D", "pelvane"), 1);
    err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(want), std::string::npos) << err;
  }
  EXPECT_GT(xf->active, 0);
  EXPECT_EQ(cb->active, 1);
  EXPECT_EQ(PLIVg_CF->DsetList->size, datasets);
}

TEST_F(PlaneKeys, DotKeyWithoutWorkToDoWarnsOrRefuses) {
  struct Case {
    const char *key;
    const char *mode;
    int selected;
    int columns;  // of the current plane's dataset; 0: no plane
    int result;
    const char *message;  // "" for none
    int logged;           // messages added to the log
  };
  const Case cases[] = {
      {"D", "pelvane", -1, kSamples, 1, "No selected node.\nNothing to dot.", 0},
      {"D", "interactive", -1, kSamples, 1, "No selected node.\nNothing to dot.", 1},
      {"D", "pelvane", 3, 2, 1, "Need more than 3 values per node.\nNothing to dot.", 0},
      {"D", "pelvane", 3, 0, 0, "Nothing to dot", 1},  // always logged
      {"ctrl+D", "interactive", 3, kSamples, 1, "", 0},
      {"d", "interactive", 3, kSamples, 1, "", 0},  // outside developer mode
  };
  int made = 0;
  for (const Case &c : cases) {
    L->SelectedNode = c.selected;
    if (c.columns == 0) {
      PLIV_SO_SurfCont(L)->curColPlane = nullptr;
    } else {
      std::vector<std::vector<float>> cols(series[L].begin(), series[L].begin() + c.columns);
      PLIV_SO_SurfCont(L)->curColPlane = plane(L, ("lh.case" + std::to_string(++made) + ".zarl.dset").c_str(), cols);
      ASSERT_NE(PLIV_SO_SurfCont(L)->curColPlane, nullptr);
    }
    const int datasets = PLIVg_CF->DsetList->size;
    const int messages = PLIV_message_log()->size;
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    EXPECT_EQ(PLIV_D_Key(sv, c.key, c.mode), c.result) << c.key;
    EXPECT_EQ(PLIV_message_log()->size, messages + c.logged) << c.key << " " << c.mode;
    testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    if (c.message[0] == '\0')
      EXPECT_EQ(err, "") << c.key;
    else
      EXPECT_NE(err.find(c.message), std::string::npos) << c.key << ": " << err;
    EXPECT_EQ(PLIVg_CF->DsetList->size, datasets) << c.key;
    EXPECT_EQ(PLIVg_CF->XformList->size, 0) << c.key;
  }
}

// A build that stopped part way (here: series without node indices can't
// be preprocessed) is reported, and a later press says so instead of
// switching on a transform without callback.
TEST_F(PlaneKeys, DotKeyReportsAnIncompleteTransform) {
  L->SelectedNode = 3;
  PLIV_SO_SurfCont(L)->curColPlane = plane(L, "lh.noindex.zarl.dset", series[L], false);
  ASSERT_NE(PLIV_SO_SurfCont(L)->curColPlane, nullptr);
  for (const char *want : {"Failed to preprocess time series.", "incomplete.\nCannot dot."}) {
    LoggedMessages logged;
    testing::internal::CaptureStderr();
    EXPECT_EQ(PLIV_D_Key(sv, "D", "interactive"), 0);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(want), std::string::npos) << err;
    for (const std::string &t : logged.texts()) EXPECT_EQ(t.find("Failed to preprocess time series."), std::string::npos);
  }
  EXPECT_EQ(PLIVg_CF->CallbackList->size, 0);
}

inline int g_graphs = 0;
inline PLIV_NodeGraph g_graph;

TEST_F(PlaneKeys, GraphKeyShowsTheSelectedNodesValues) {
  PLIV_KeyWindowHooksScope scope;
  scope.edit([](PLIV_KeyWindowHooks &u) {
    u.graph_node = [](PLIV_OVERLAYS *, void *, const PLIV_NodeGraph *g) {
      g_graph = *g;
      ++g_graphs;
      return true;
    };
  });
  struct Case {
    const char *key;
    int selected;
    int columns;
    int graphs;  // graphs drawn
    const char *message;
  };
  const Case cases[] = {
      {"g", 5, kSamples, 1, ""},
      {"Shift+G", 6, kSamples, 1, ""},
      {"ctrl+g", 5, kSamples, 0, ""},
      {"g", -1, kSamples, 0, "No selected node.\nNothing to graph."},
      {"g", 5, 1, 0, "One or no value per node.\nNothing to graph."},
  };
  for (const Case &c : cases) {
    L->SelectedNode = c.selected;
    std::vector<std::vector<float>> cols(series[L].begin(), series[L].begin() + c.columns);
    PLIV_SO_SurfCont(L)->curColPlane = c.columns == kSamples ? planes[L] : plane(L, "lh.one_col.zarl.dset", cols);
    g_graphs = 0;
    testing::internal::CaptureStderr();
    EXPECT_EQ(PLIV_G_Key(sv, c.key, "interactive"), 1) << c.key;
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(g_graphs, c.graphs) << c.key;
    if (c.message[0] != '\0') {
      EXPECT_NE(err.find(c.message), std::string::npos) << c.key << ": " << err;
    }
    if (c.graphs == 0) continue;
    ASSERT_EQ(g_graph.values.size(), static_cast<size_t>(kSamples)) << c.key;
    for (int t = 0; t < kSamples; ++t) EXPECT_EQ(g_graph.values[t], series[L][t][c.selected]) << c.key;
    EXPECT_EQ(g_graph.title, "lh.bold\\_run.zarl.dset, node " + std::to_string(c.selected) + " on " + L->Label);
    EXPECT_EQ(g_graph.xlabel, "TR (2.00s) step");
    EXPECT_EQ(g_graph.file_name, "lh.bold_run.0000" + std::to_string(c.selected) + ".1D");
  }
  // The graph's file holds its values one per line and is never replaced.
  ornu_test::TempDir dir("graph");
  ASSERT_TRUE(dir.ok());
  PLIV_NodeGraph small;
  small.values = {1.5f, -2.0f, 0.25f};
  small.file_name = "lh.bold_run.00005.1D";
  testing::internal::CaptureStderr();
  EXPECT_TRUE(PLIV_WriteNodeGraph(&small, dir.path().c_str()));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Wrote timeseries"), std::string::npos);
  const std::string written =
      "# Output from PLIV_write_plotmem_ts, 3 values (1 per line).\n1.500000   \n-2.000000   \n0.250000   ";
  EXPECT_EQ(dir.read(small.file_name), written);
  small.values = {9.0f};
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PLIV_WriteNodeGraph(&small, dir.path().c_str()));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("file exists, it is not replaced"), std::string::npos);
  EXPECT_EQ(dir.read(small.file_name), written);
  // Replaced whole when the user allows overwriting.
  ASSERT_EQ(setenv("ORNU_DECONFLICT", "OVERWRITE", 1), 0);
  testing::internal::CaptureStderr();
  EXPECT_TRUE(PLIV_WriteNodeGraph(&small, dir.path().c_str()));
  testing::internal::GetCapturedStderr();
  unsetenv("ORNU_DECONFLICT");
  EXPECT_EQ(dir.read(small.file_name), "# Output from PLIV_write_plotmem_ts, 1 values (1 per line).\n9.000000   ");

  // A plane label is file content: the graph's file name keeps only a plain
  // name of it, in the working directory.
  PLIV_NodeGraph named;
  std::vector<std::vector<float>> two(series[L].begin(), series[L].begin() + 2);
  PLIV_OVERLAYS *odd = plane(L, "lh.odd.zarl.dset", two);
  ASSERT_NE(odd, nullptr);
  std::free(odd->Label);
  odd->Label = strdup("../../tmp/x y;z.zarl.dset");
  // It is stripped by the printing stripper, which prints and empties the work log.
  PLIV_PushWorkErrLog("SL_Warn", "left over from an earlier read", "earlier_read");
  testing::internal::CaptureStderr();
  ASSERT_TRUE(PLIV_NodeGraphValues(odd, L, 7, &named));
  const std::string flushed = testing::internal::GetCapturedStderr();
  EXPECT_EQ(named.file_name, "_._.._tmp_x_y_z.00007.1D");
  EXPECT_NE(flushed.find("left over from an earlier read"), std::string::npos) << flushed;  // the work log printed
  EXPECT_EQ(PLIV_WorkErrLog_size(), 0);
  // A long label is shortened, never the node and extension: the graphs of
  // two nodes keep two names of at most 89 characters.
  std::free(odd->Label);
  odd->Label = strdup((std::string(120, 'b') + ".zarl.dset").c_str());
  PLIV_NodeGraph seven, eight;
  ASSERT_TRUE(PLIV_NodeGraphValues(odd, L, 7, &seven));
  ASSERT_TRUE(PLIV_NodeGraphValues(odd, L, 8, &eight));
  EXPECT_EQ(seven.file_name, std::string(89 - 9, 'b') + ".00007.1D");
  EXPECT_EQ(eight.file_name, std::string(89 - 9, 'b') + ".00008.1D");

  // A node the dataset has no row for is graphed as zeros.
  PLIV_NodeGraph g;
  ASSERT_TRUE(PLIV_NodeGraphValues(planes[L], L, L->N_Node + 5, &g));
  EXPECT_EQ(g.values, std::vector<float>(kSamples, 0.0f));
  EXPECT_EQ(g.title.rfind("No Data: ", 0), 0u) << g.title;
}

TEST_F(PlaneKeys, ContourCutShowsStripsInTheFirstViewerInDeveloperModeOnly) {
  // Two viewers show the sphere; the key is pressed in the second.
  PLIV_Free_SurfaceViewer_Struct_Vect(PLIVg_SVv, PLIVg_N_SVv);
  PLIVg_SVv = PLIV_Alloc_SurfaceViewer_Struct(2);
  ASSERT_NE(PLIVg_SVv, nullptr);
  PLIVg_N_SVv = 2;
  show_left_in(&PLIVg_SVv[0]);
  show_left_in(&PLIVg_SVv[1]);
  sv = &PLIVg_SVv[1];
  for (const bool developer : {false, true}) {
    PLIVg_CF->DeveloperMode = developer;
    const int objects = PLIVg_N_DOv;
    testing::internal::CaptureStderr();
    EXPECT_EQ(PLIV_F13_Key(sv, "F13", "interactive"), 1);
    const std::string err = testing::internal::GetCapturedStderr();
    if (!developer) {
      EXPECT_EQ(PLIVg_N_DOv, objects);
      EXPECT_EQ(err, "");
      continue;
    }
    EXPECT_NE(err.find("Eq:[0.000000 0.000000 1.000000"), std::string::npos) << err;
    ASSERT_EQ(PLIVg_N_DOv, objects + 1) << err;
    EXPECT_EQ(PLIVg_DOv[objects].ObjectType, OLS_type);
    EXPECT_TRUE(PLIV_isRegisteredDO(&PLIVg_SVv[0], PLIVg_DOv, PLIVg_DOv[objects].OP))
        << "shown in the first viewer of the array";
    EXPECT_FALSE(PLIV_isRegisteredDO(sv, PLIVg_DOv, PLIVg_DOv[objects].OP));
  }
}

TEST_F(PlaneKeys, CtrlTransparencyAndRenderKeysStepTheFocusObjectOnly) {
  struct Case {
    const char *key;
    int trans_mode;  // the surface's after the press
    int poly_mode;
  };
  // From the viewer's transparency 1 and step 4, and its fill mode.
  const Case cases[] = {
      {"ctrl+o", 5, 0}, {"ctrl+o", 9, 0}, {"ctrl+Shift+O", 5, 0}, {"ctrl+p", 5, 2}, {"ctrl+p", 5, 3},
  };
  sv->TransMode = 1;
  sv->PolyMode = 1;
  PLIVg_CF->TransparencyStep = 4;
  for (const Case &c : cases) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(c.key[5] == 'p' ? PLIV_P_Key(sv, c.key, "interactive") : PLIV_O_Key(sv, c.key, "interactive"), 1);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(L->TransMode, c.trans_mode) << c.key;
    EXPECT_EQ(L->PolyMode, c.poly_mode) << c.key;
    EXPECT_EQ(sv->TransMode, 1) << c.key;
    EXPECT_EQ(sv->PolyMode, 1) << c.key;
  }
  EXPECT_GE(g_redraws, 5);
}

// Plain p steps the viewer's render mode, and the focus surface's
// controller shows the viewer's new mode in its render-mode menu.
TEST_F(PlaneKeys, PlainPShowsTheNewModeInTheFocusSurfacesMenu) {
  PLIV_X_SurfCont *c = PLIV_ADO_Cont(L);
  ASSERT_NE(c, nullptr);
  PLIV_MENU_WIDGET *menu = PLIV_Alloc_MenuWidget(6);
  PLIV_MENU_WIDGET *kept = c->ModeMenus[PLIV_CONT_MODE_RENDER];
  c->ModeMenus[PLIV_CONT_MODE_RENDER] = menu;
  static std::vector<std::pair<PLIV_MENU_WIDGET *, int>> shown;
  shown.clear();
  const PLIV_ColourBarWidgetOps saved = PLIV_colour_bar_widget_ops();
  PLIV_ColourBarWidgetOps ops = saved;
  ops.set_menu = [](PLIV_MENU_WIDGET *m, int i) { shown.emplace_back(m, i); };
  PLIV_install_colour_bar_widget_ops(ops);
  sv->PolyMode = 4;
  for (int item : {2, 3, 4, 5, 2}) {  // Fill, Line, Points, Hide, Fill
    EXPECT_EQ(PLIV_P_Key(sv, "p", "interactive"), 1);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back().first, menu);
    EXPECT_EQ(shown.back().second, item);
    EXPECT_EQ(sv->PolyMode, item - 1);
  }
  PLIV_install_colour_bar_widget_ops(saved);
  c->ModeMenus[PLIV_CONT_MODE_RENDER] = kept;
  PLIV_Free_MenuWidget(menu);
}

}  // namespace
}  // namespace keys_test
