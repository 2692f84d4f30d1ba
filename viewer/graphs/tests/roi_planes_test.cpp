// The nodes of drawn ROIs and the colour planes painted from them, on a
// two-triangle surface and on an icosphere.

#include "viewer/graphs/roi_planes.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "markup/ni_element.h"
#include "markup/ni_stream.h"
#include "surface/colour/colour_map_record.h"
#include "surface/colour/overlay_planes.h"
#include "surface/colour/overlay_record.h"
#include "surface/datasets/object_type_names.h"
#include "surface/link/link_streams.h"
#include "surface/objects/box_ball_surfaces.h"
#include "surface/objects/drawn_rois.h"
#include "surface/objects/object_upcalls.h"
#include "surface/objects/surface_object.h"
#include "surface/tests/link_test_support.h"
#include "tests/support/deadline.h"
#include "tests/support/env_guard.h"
#include "viewer/common_fields.h"
#include "viewer/graphs/roi_nodes.h"
#include "viewer/objects/display_objects.h"
#include "viewer/viewer_startup.h"

namespace {

// A drawn ROI of the given strokes (the caller frees it, or the object
// vector does once it is added).
PLIV_DrawnROI *make_roi(const char *parent, const std::vector<std::vector<int>> &strokes, int iLabel = 1) {
  PLIV_DrawnROI *roi = PLIV_AllocateDrawnROI(parent, 1, 1, nullptr, iLabel);
  for (const auto &s : strokes) {
    PLIV_ROI_DATUM *d = PLIV_AllocROIDatum();
    d->Type = 4;
    d->N_n = static_cast<int>(s.size());
    d->nPath = static_cast<int *>(std::malloc(sizeof(int) * (s.empty() ? 1 : s.size())));
    if (!s.empty()) std::memcpy(d->nPath, s.data(), sizeof(int) * s.size());
    dlist_ins_next(roi->ROIstrokelist, roi->ROIstrokelist->tail, d);
  }
  return roi;
}

TEST(RoiNodes, StrokesJoinAtSharedEnds) {
  const struct {
    std::vector<std::vector<int>> strokes;
    std::vector<int> path, unique;
    int lo, hi;
  } cases[] = {
      {{{5, 6, 7}, {7, 8, 9}}, {5, 6, 7, 8, 9}, {5, 6, 7, 8, 9}, 5, 9},
      {{{5, 6, 7}, {7, 5, 8}}, {5, 6, 7, 5, 8}, {5, 6, 7, 8}, 5, 8},
      // every visit of the previous stroke's last node is left out
      {{{5, 6, 7}, {7, 8, 7, 9}}, {5, 6, 7, 8, 9}, {5, 6, 7, 8, 9}, 5, 9},
      {{{9, 4}, {4, 12}}, {9, 4, 12}, {4, 9, 12}, 4, 12},
      {{{1, 2, 3}, {}, {3, 4}}, {1, 2, 3, 3, 4}, {1, 2, 3, 4}, 1, 4},  // an empty stroke breaks the join
  };
  for (const auto &c : cases) {
    PLIV_DrawnROI *roi = make_roi("S", c.strokes);
    int N = -5;
    int *p = PLIV_NodesInROI(roi, &N, false);
    EXPECT_EQ(std::vector<int>(p, p + N), c.path);
    std::free(p);
    p = PLIV_NodesInROI(roi, &N, true);
    EXPECT_EQ(std::vector<int>(p, p + N), c.unique);
    std::free(p);
    // The surface library's default for runs without the viewer agrees.
    for (const bool unique : {false, true}) {
      p = PLIV_default_object_upcalls().nodes_in_roi(roi, &N, unique);
      EXPECT_EQ(std::vector<int>(p, p + N), unique ? c.unique : c.path);
      std::free(p);
    }
    int mm[2];
    EXPECT_TRUE(PLIV_MinMaxNodesInROI(roi, mm));
    EXPECT_EQ(mm[0], c.lo);
    EXPECT_EQ(mm[1], c.hi);
    PLIV_freeDrawnROI(roi);
  }
  PLIV_DrawnROI *empty = make_roi("S", {});
  int N = -5, mm[2] = {0, 0};
  EXPECT_EQ(PLIV_NodesInROI(empty, &N, true), nullptr);
  EXPECT_EQ(N, 0);
  N = -5;
  EXPECT_EQ(PLIV_default_object_upcalls().nodes_in_roi(empty, &N, true), nullptr);
  EXPECT_EQ(N, 0);
  EXPECT_FALSE(PLIV_MinMaxNodesInROI(empty, mm));
  EXPECT_EQ(mm[0], -1);
  PLIV_freeDrawnROI(empty);
}

class RoiPlanes : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(PLIV_viewer_startup()); }
  void TearDown() override { PLIV_viewer_shutdown(); }

  PLIV_SurfaceObject *two_triangles() {
    float *nodes = static_cast<float *>(std::malloc(12 * sizeof(float)));
    int *faces = static_cast<int *>(std::malloc(6 * sizeof(int)));
    const float n[12] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0};
    const int f[6] = {0, 1, 2, 1, 3, 2};
    std::memcpy(nodes, n, sizeof n);
    std::memcpy(faces, f, sizeof f);
    return PLIV_NewSO(&nodes, 4, &faces, 2, nullptr);
  }
  void add(void *op, int kind) { ASSERT_TRUE(PLIV_AddDO(PLIVg_DOv, &PLIVg_N_DOv, op, kind, PLIV_LOCAL)); }

  // node -> (r, g, b) of the plane, before the plane's dimming (0.5 for
  // ROI planes)
  static std::map<int, std::vector<float>> plane_colours(PLIV_SurfaceObject *SO, const char *name) {
    std::map<int, std::vector<float>> m;
    int ind = -1;
    PLIV_OVERLAYS *ov = PLIV_Fetch_OverlayPointer(SO, name, &ind);
    if (ov == nullptr) return m;
    EXPECT_EQ(ov->DimFact, 0.5f);
    for (int k = 0; k < ov->N_NodeDef; ++k)
      m[ov->NodeDef[k]] = {ov->ColVec[3 * k] * 2, ov->ColVec[3 * k + 1] * 2, ov->ColVec[3 * k + 2] * 2};
    return m;
  }
};

TEST_F(RoiPlanes, PlanesColourExactlyTheNodesOfTheirRois) {
  const float hw[3] = {50, 50, 50};
  PLIV_SurfaceObject *ball = PLIV_ball_surface(hw, nullptr, nullptr, 1);
  PLIV_SurfaceObject *flat = two_triangles();
  ASSERT_NE(ball, nullptr);
  ASSERT_NE(flat, nullptr);
  add(ball, SO_type);
  add(flat, SO_type);
  struct Roi {
    PLIV_SurfaceObject *SO;
    const char *plane;
    std::vector<std::vector<int>> strokes;
    float fill[4];
  };
  const Roi rois[] = {
      {ball, "A", {{3, 17, 40}, {40, 41, 100}}, {1, 0, 0, 1}},
      {ball, "A", {{100, 251}}, {0, 1, 0, 0.5f}},  // shares node 100 with the first
      {ball, "B", {{7, 8}}, {0, 0, 1, 1}},
      {flat, "A", {{0, 1}, {1, 3}}, {1, 1, 0, 1}},
  };
  for (const Roi &r : rois) {
    PLIV_DrawnROI *roi = make_roi(r.SO->idcode_str, r.strokes);
    std::free(roi->ColPlaneName);
    roi->ColPlaneName = strdup(r.plane);
    roi->ColorByLabel = 0;
    std::memcpy(roi->FillColor, r.fill, sizeof r.fill);
    add(roi, ROIdO_type);
  }
  for (PLIV_SurfaceObject *SO : {ball, flat}) ASSERT_TRUE(PLIV_Paint_SO_ROIplanes_w(SO, PLIVg_DOv, PLIVg_N_DOv));

  // expected: alpha-weighted fill colours summed per node
  for (PLIV_SurfaceObject *SO : {ball, flat})
    for (const char *plane : {"A", "B"}) {
      std::map<int, std::vector<float>> want;
      for (const Roi &r : rois) {
        if (r.SO != SO || std::strcmp(r.plane, plane) != 0) continue;
        std::map<int, bool> seen;
        for (const auto &s : r.strokes)
          for (int n : s) {
            if (seen[n]) continue;
            seen[n] = true;
            auto &c = want[n];
            c.resize(3, 0.0f);
            for (int k = 0; k < 3; ++k) c[k] += r.fill[k] * r.fill[3];
          }
      }
      EXPECT_EQ(plane_colours(SO, plane), want) << plane << " on " << SO->N_Node << " nodes";
    }
}

TEST_F(RoiPlanes, NodesBeyondTheSurfaceAndLabelsBeyondTheMapAreRefused) {
  PLIV_SurfaceObject *flat = two_triangles();
  add(flat, SO_type);
  PLIV_DrawnROI *bad = make_roi(flat->idcode_str, {{1, 2, 9}});
  add(bad, ROIdO_type);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PLIV_Paint_SO_ROIplanes_w(flat, PLIVg_DOv, PLIVg_N_DOv));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Have node 9, SO->N_Node = 4"), std::string::npos) << err;

  // a label past the ROI colour map falls back to the fill colour
  PLIV_freeDrawnROI(bad);
  auto *roi = make_roi(flat->idcode_str, {{2}}, 100000);
  PLIVg_DOv[PLIVg_N_DOv - 1].OP = roi;
  const float fill[4] = {0, 1, 1, 1};
  std::memcpy(roi->FillColor, fill, sizeof fill);
  testing::internal::CaptureStderr();
  EXPECT_TRUE(PLIV_Paint_SO_ROIplanes_w(flat, PLIVg_DOv, PLIVg_N_DOv));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("higher than the number"), std::string::npos);
  EXPECT_FALSE(roi->ColorByLabel);
  const auto m = plane_colours(flat, roi->ColPlaneName);
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(m.at(2), (std::vector<float>{0, 1, 1}));
}

// The elements for the volume viewer name the ROI colour map that painted
// the ROIs, also after the variable that chose it has changed; before any
// map is known, the chosen name.
TEST_F(RoiPlanes, ElementsNameTheKeptColourMap) {
  EnvGuard env;
  env.set("PLIV_ROIColorMap", nullptr);
  PLIV_SurfaceObject *flat = two_triangles();
  add(flat, SO_type);
  PLIV_DrawnROI *roi = make_roi(flat->idcode_str, {{0, 1}});
  roi->ColorByLabel = 0;
  add(roi, ROIdO_type);
  PLIV_LinkFields *lf = PLIV_link_fields();
  NI_stream peer = NI_stream_open("str:", "w");
  ASSERT_NE(peer, nullptr);
  lf->Connected[0] = 1;
  lf->OpenStream[0] = peer;
  struct Paint {
    const char *variable;
    bool by_label;
    const char *color_map;
  } const paints[] = {
      {nullptr, false, "ROI_i64"},  // no map known yet
      {"roi128", true, "ROI_i128"},
      {nullptr, true, "ROI_i128"},  // the kept map, not the chosen "ROI_i64"
  };
  for (const Paint &p : paints) {
    SCOPED_TRACE(p.variable ? p.variable : "unset");
    env.set("PLIV_ROIColorMap", p.variable);
    roi->ColorByLabel = p.by_label;
    unsigned char link = 1;
    NI_element **nelv = nullptr;
    int N = 0;
    testing::internal::CaptureStderr();
    const bool ok = PLIV_Paint_SO_ROIplanes(flat, PLIVg_DOv, PLIVg_N_DOv, &link, &nelv, &N);
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(ok) << err;
    ASSERT_EQ(link, 1);
    ASSERT_EQ(N, 1);
    const char *cm = NI_get_attribute(nelv[0], "color_map");
    EXPECT_STREQ(cm, p.color_map);
    for (int k = 0; k < N; ++k) NI_free_element(nelv[k]);
    std::free(nelv);
  }
  ASSERT_NE(PLIVg_CF->ROI_ColorMap, nullptr);
  const PLIV_COLOR_MAP *cm = PLIVg_CF->ROI_ColorMap;
  for (int k = 0; k < 3; ++k) EXPECT_EQ(roi->FillColor[k], cm->M[1][k]);  // row iLabel of the kept map
  lf->Connected[0] = 0;
  lf->OpenStream[0] = nullptr;
  NI_stream_close(peer);
}

// The planes of a large surface sent to a volume viewer that keeps reading,
// slower than the write wait allows for all of them (about 16 MB in ten
// planes): the writes end at one wait (the painting itself takes a few
// seconds in a sanitizer build), link 0 is closed with a message that says the peer was too slow,
// the surfaces count as not sent, and the next painting goes on without
// the link.
TEST_F(RoiPlanes, AVolumeViewerThatReadsTooSlowlyHoldsThePaintingForOneWait) {
  EnvGuard env;
  env.set("ORNU_ZARL_WRITE_WAIT", "2");
  // A strip of 2 x 100,000 nodes, every one in each of ten planes.
  const int half = 100000, n = 2 * half;
  float *nodes = static_cast<float *>(std::malloc(3 * sizeof(float) * n));
  int *faces = static_cast<int *>(std::malloc(6 * sizeof(int) * (half - 1)));
  for (int i = 0; i < n; ++i) {
    nodes[3 * i] = static_cast<float>(i % half);
    nodes[3 * i + 1] = static_cast<float>(i / half);
    nodes[3 * i + 2] = 0;
  }
  for (int i = 0; i + 1 < half; ++i) {
    const int f[6] = {i, i + 1, half + i, i + 1, half + i + 1, half + i};
    std::memcpy(faces + 6 * i, f, sizeof f);
  }
  PLIV_SurfaceObject *strip = PLIV_NewSO(&nodes, n, &faces, 2 * (half - 1), nullptr);
  ASSERT_NE(strip, nullptr);
  add(strip, SO_type);
  std::vector<int> all(n);
  for (int i = 0; i < n; ++i) all[i] = i;
  for (int p = 0; p < 10; ++p) {
    PLIV_DrawnROI *roi = make_roi(strip->idcode_str, {all});
    std::free(roi->ColPlaneName);
    roi->ColPlaneName = strdup(("plane" + std::to_string(p)).c_str());
    add(roi, ROIdO_type);
  }

  int port = -1;
  const pid_t pid = link_test::child_peer(&port, link_test::reads_slowly);
  ASSERT_GE(pid, 0);
  ornu_test::ChildProcess child(pid);
  const std::string name = "tcp:127.0.0.1:" + std::to_string(port);
  NI_stream ns = NI_stream_open(name.c_str(), "w");
  ASSERT_NE(ns, nullptr);
  ASSERT_EQ(NI_stream_goodcheck(ns, ornu_test::kWaitMs), 1);
  PLIV_LinkFields *lf = PLIV_link_fields();
  lf->OpenStream[0] = ns;
  lf->Connected[0] = 1;
  PLIVg_CF->ROI_LinkToOrnu = 1;
  strip->SentToOrnu = 1;

  testing::internal::CaptureStderr();
  const auto start = std::chrono::steady_clock::now();
  const bool ok = PLIV_Paint_SO_ROIplanes_w(strip, PLIVg_DOv, PLIVg_N_DOv);
  const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(ok) << err;
  // Sent whole, the planes take the peer some 100 s or more.
  EXPECT_LT(took, 20.0) << err;
  EXPECT_NE(err.find("Stream 0 (" + name + ") closed: its peer took the data sent too slowly (not all of it within 2.0 s)."),
            std::string::npos)
      << err;
  EXPECT_EQ(lf->OpenStream[0], nullptr);
  EXPECT_EQ(lf->Connected[0], 0);
  EXPECT_EQ(strip->SentToOrnu, 0);
  EXPECT_GE(child.wait(), 0);  // its end of the link was closed

  // The next painting: no link, the link toggle turned off.
  testing::internal::CaptureStderr();
  EXPECT_TRUE(PLIV_Paint_SO_ROIplanes_w(strip, PLIVg_DOv, PLIVg_N_DOv));
  err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("You are not connected"), std::string::npos) << err;
  EXPECT_EQ(PLIVg_CF->ROI_LinkToOrnu, 0);
}

}  // namespace
