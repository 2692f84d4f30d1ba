// Mixing a surface's colour planes into node colours (against a numpy form
// of the rules), remixing a viewer's flagged colour lists, the plane list
// of the plane switch, emptying unused planes and releasing shared planes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "surface/colour/overlay_planes.h"
#include "surface/objects/surface_object.h"
#include "surface/objects/tract_objects.h"
#include "surface/tracts/tract_records.h"
#include "tests/support/oracle.h"
#include "viewer/common_fields_lifetime.h"
#include "viewer/objects/object_accessors.h"
#include "viewer/records/auxiliary_records.h"
#include "viewer/viewer.h"
#include "viewer/viewer_startup.h"

namespace {

// A plane whose arrays belong to the test.
struct Plane {
  // S points into name, opt and the vectors below, so a Plane must stay where it was built: a
  // copy's S would still refer to the source's arrays.
  PLIV_OVERLAYS S{};
  PLIV_HUEMARK_OPT opt{};
  std::string name;
  std::vector<int> def;
  std::vector<float> col, loc, thr;
  // Draws from rng in a fixed order: node indices (partial planes only), colours, then opacities.
  // Equal seeds and equal calls therefore give equal planes.
  Plane(const char *nm, bool bk, int order, float g, bool full, int n, int n_node, bool with_loc, std::mt19937 &rng)
      : name(nm), def(n), col(3 * n), loc(n) {
    std::uniform_real_distribution<float> u(0.0f, 1.0f);
    // Both ends are included: for 14 nodes the draw runs from -1 to 15, so -1, 14 and 15 lie
    // outside. A node may also be drawn twice.
    std::uniform_int_distribution<int> node(-1, n_node + 1);  // a few outside the surface
    for (int k = 0; k < n; ++k) def[k] = full ? k : node(rng);
    for (float &c : col) c = u(rng);
    for (float &l : loc) l = u(rng);
    // A negative first entry marks a plane without opacities per node; the array itself is still
    // there.
    if (!with_loc) loc[0] = -1.0f;
    S.Name = S.Label = name.data();
    S.ShowMode = 1;
    S.isBackGrnd = bk ? 1 : 0;
    S.PlaneOrder = order;
    S.FullList = full ? 1 : 0;
    S.GlobalOpacity = g;
    S.N_NodeDef = n;
    S.NodeDef = def.data();
    S.ColVec = col.data();
    S.LocalOpacity = loc.data();
    S.OptScl = &opt;
  }
  std::string json() const {
    std::ostringstream o;
    // Nine significant digits bring any float back unchanged, so the Python side works from the
    // same values as the code under test.
    o.precision(9);
    o << "{\"name\":\"" << name << "\",\"bk\":" << (S.isBackGrnd ? "true" : "false") << ",\"order\":" << S.PlaneOrder
      << ",\"show\":" << S.ShowMode << ",\"g\":" << S.GlobalOpacity << ",\"full\":" << (S.FullList ? "true" : "false")
      << ",\"def\":[";
    for (size_t i = 0; i < def.size(); ++i) o << (i ? "," : "") << def[i];
    o << "],\"col\":[";
    for (size_t i = 0; i < col.size(); ++i) o << (i ? "," : "") << col[i];
    o << "],\"loc\":[";
    for (size_t i = 0; i < loc.size(); ++i) o << (i ? "," : "") << loc[i];
    o << "]}";
    return o.str();
  }
};

// Common fields for the mixing mode and the mode hook, made for the test
// when the process has none.
struct CommonFields {
  bool made = false;
  CommonFields() {
    // Without the hooks the mixer would not ask PLIV_ColMixMode_Current, and the mode set in
    // PLIVg_CF would have no effect on the stacks.
    PLIV_viewer_install_hooks();
    if (PLIVg_CF == nullptr) {
      testing::internal::CaptureStderr();
      PLIVg_CF = PLIV_Create_CommonFields();
      testing::internal::GetCapturedStderr();
      made = true;
    }
  }
  ~CommonFields() {
    // Common fields that were there before belong to the process and must survive the test.
    if (made) {
      PLIV_Free_CommonFields(PLIVg_CF);
      PLIVg_CF = nullptr;
    }
  }
};

// A surface of n nodes holding the given planes (not freed with it) and a
// controller record.
struct Surface {
  // SO borrows the planes, while cont belongs to this struct even when it is attached. The
  // destructor handles the two apart.
  PLIV_SurfaceObject *SO;
  PLIV_X_SurfCont *cont;
  Surface(const char *id, int n, const std::vector<Plane *> &planes) {
    SO = PLIV_Alloc_SurfObject_Struct(1);
    SO->idcode_str = strdup(id);
    SO->N_Node = n;
    for (Plane *p : planes) SO->Overlays[SO->N_Overlays++] = &p->S;
    cont = PLIV_CreateSurfContStruct(id, SO_type);
    cont->ShowOneOnly = 0;
  }
  ~Surface() {
    // With the count at zero, freeing the surface does not reach the planes, which belong to the
    // test.
    SO->N_Overlays = 0;
    PLIV_FreeSurfContStruct(cont);
    PLIV_Free_Surface_Object(SO);
  }
  // Until this is called the surface has no controller, hence no current plane: no fading, no
  // outline and no narrowing of the foreground.
  void attach() { SO->SurfCont = reinterpret_cast<PLIV_SurfaceViewerController *>(cont); }
  // Needed before the destructor runs, which frees cont by itself first; the surface would
  // otherwise still point at the freed record while it is freed.
  void detach() { SO->SurfCont = nullptr; }
};

}  // namespace

// Each case mixes the same four planes under other switches and hands the same input to the Python
// script, whose result must agree on all 4 · N floats, alpha included.
TEST(SurfaceColourMixing, AgreesWithNumpy) {
  CommonFields cf;
  ornu_test::TempDir dir("surfmix");
  ASSERT_TRUE(dir.ok());
  const int N = 14;
  struct Case {
    const char *what;
    int mode;
    float modfact;
    bool swap_order, reverse_array, show_back, show_fore, one_only, fade;
  } cases[] = {
      {"orig, modulated", 0, 1.0f, false, false, true, true, false, false},
      {"orig, unmodulated, orders swapped", 0, 0.0f, true, true, true, true, false, false},
      {"mod1, modulated, orders swapped", 1, 0.8f, true, false, true, true, false, false},
      {"mod1, unmodulated, array reversed", 1, 0.0f, false, true, true, true, false, false},
      {"faded by threshold, modulated", 0, 1.0f, false, false, true, true, false, true},
      {"faded by threshold, unmodulated", 1, 0.0f, true, false, true, true, false, true},
      {"foreground only, faded", 0, 1.0f, false, false, false, true, false, true},
      {"background only", 0, 1.0f, false, false, true, false, false, false},
      {"one plane only", 0, 1.0f, false, false, true, true, true, false},
      {"nothing shown", 0, 1.0f, false, false, false, false, false, false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    // Seeded anew for each case, so that the random planes are the same and a difference between
    // cases comes from the switches alone.
    std::mt19937 rng(7);
    Plane bg("bg", true, 0, 0.5f, false, 9, N, false, rng);
    Plane hidden("hidden", true, 1, 0.5f, true, N, N, false, rng);
    hidden.S.ShowMode = 2;  // contours only: not mixed
    Plane f1("f1", false, c.swap_order ? 1 : 0, 0.4f, false, 10, N, false, rng);
    Plane f2("f2", false, c.swap_order ? 0 : 1, 0.7f, false, 8, N, true, rng);
    std::vector<Plane *> planes = {&bg, &hidden, &f1, &f2};
    // Stacking goes by PlaneOrder and the background flag; reversing the array must therefore
    // change nothing in the order of mixing.
    if (c.reverse_array) planes.assign(planes.rbegin(), planes.rend());
    Surface s("surf_mix", N, planes);
    s.attach();
    // f2 is current in all cases, but this matters only where one_only or fade is set.
    s.cont->curColPlane = &f2.S;
    s.cont->ShowOneOnly = c.one_only;
    std::vector<float> alpha;
    if (c.fade) {
      // threshold rows for part of the surface only; the rest is not faded
      f2.thr = {0.1f, -0.9f, 2.0f, 0.0f, 0.5f, -3.0f, 0.25f, 0.75f, 1.5f, 0.05f};
      f2.S.T = f2.thr.data();
      // Ten rows for 14 nodes: nodes 10 to 13 have no threshold value and keep an opacity of 1.
      f2.S.N_T = static_cast<int>(f2.thr.size());
      f2.opt.UseThr = true;
      f2.opt.ThreshRange[0] = 1.0;
      f2.S.AlphaOpacityFalloff = 1;
      // With a threshold of 1 the opacity is the absolute value capped at 1: -0.9 gives 0.9, 2.0
      // gives 1 and 0.0 gives 0. Rows are matched to nodes by index, not through f2's NodeDef.
      for (int n = 0; n < N; ++n) alpha.push_back(n < f2.S.N_T ? std::fmin(1.0f, std::fabs(f2.thr[n])) : 1.0f);
    }
    PLIV_SurfaceViewer sv{};
    sv.Back_Modfact = c.modfact;
    sv.ShowBackground = c.show_back;
    sv.ShowForeground = c.show_fore;
    PLIVg_CF->ColorMixingMode = c.mode;
    std::vector<float> K(4 * N);
    // Uneven start values make a change to an alpha entry visible, since alpha is to come out as
    // it went in.
    for (int i = 0; i < 4 * N; ++i) K[i] = 0.05f * static_cast<float>(i % 9);

    std::ostringstream in;
    in.precision(9);
    in << "{\"N\":" << N << ",\"mode\":" << c.mode << ",\"modfact\":" << c.modfact
       << ",\"show_back\":" << (c.show_back ? "true" : "false") << ",\"show_fore\":" << (c.show_fore ? "true" : "false")
       << ",\"one_only\":" << (c.one_only ? "\"f2\"" : "null") << ",\"K\":[";
    // K is written out before the call, which overwrites its colours.
    for (int i = 0; i < 4 * N; ++i) in << (i ? "," : "") << K[i];
    in << "],\"alpha\":";
    if (c.fade) {
      in << "[";
      for (int n = 0; n < N; ++n) in << (n ? "," : "") << alpha[n];
      in << "]";
    } else {
      in << "null";
    }
    in << ",\"planes\":[";
    for (size_t i = 0; i < planes.size(); ++i) in << (i ? "," : "") << planes[i]->json();
    in << "]}";
    const std::string input = dir.file("mix.json");
    ASSERT_TRUE(ornu_test::write_file(input, in.str()));

    ASSERT_TRUE(PLIV_Overlays_2_GLCOLAR4_SO(s.SO, &sv, K.data()));
    const auto r = ornu_test::run_python_file(
        std::string(ORNU_SOURCE_ROOT) + "/viewer/colour/tests/surface_mixing_oracle.py", {input});
    ASSERT_TRUE(r.ok()) << r.err;
    const auto want = ornu_test::parse_numbers(r.out);
    ASSERT_EQ(want.size(), K.size());
    int bad = 0;
    // Stops after five mismatches, enough to see the pattern without flooding the log.
    for (size_t i = 0; i < want.size() && bad < 5; ++i)
      if (std::fabs(K[i] - want[i]) > 1e-6) {
        ++bad;
        ADD_FAILURE() << "node " << i / 4 << " channel " << i % 4 << ": " << K[i] << " vs " << want[i];
      }
    s.detach();
  }
  // The common fields may outlive this test, so the mode must not leak into the next one.
  PLIVg_CF->ColorMixingMode = 0;
}

TEST(SurfaceColourMixing, SpecimenNodeAndRefusals) {
  CommonFields cf;
  // Foreground (0.8, 0.2, 0.2) over background (0.6, 0.6, 0.6): modulated by
  // 0.6 with Back_Modfact 1, unchanged with 0.
  std::mt19937 rng(1);
  // An opacity of -1 is not 0, so both planes take part, and the values expected below show that
  // their colours enter unscaled.
  Plane bg("bg", true, 0, -1.0f, true, 1, 1, false, rng);
  Plane fg("fg", false, 0, -1.0f, true, 1, 1, false, rng);
  bg.col = {0.6f, 0.6f, 0.6f};
  fg.col = {0.8f, 0.2f, 0.2f};
  // Assigning to a vector may move its storage, so ColVec is taken again.
  bg.S.ColVec = bg.col.data();
  fg.S.ColVec = fg.col.data();
  // The foreground comes first in the array on purpose: the split goes by isBackGrnd, not by
  // position. No controller is attached.
  Surface s("surf_one", 1, {&fg, &bg});
  PLIV_SurfaceViewer sv{};
  sv.ShowBackground = sv.ShowForeground = 1;
  for (float m : {1.0f, 0.0f}) {
    sv.Back_Modfact = m;
    float K[4] = {0, 0, 0, 0.25f};
    ASSERT_TRUE(PLIV_Overlays_2_GLCOLAR4_SO(s.SO, &sv, K));
    const float want[3] = {m ? 0.48f : 0.8f, m ? 0.12f : 0.2f, m ? 0.12f : 0.2f};
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(K[j], want[j], 1e-6) << "Back_Modfact " << m;
    EXPECT_EQ(K[3], 0.25f);  // alpha is the owner's
  }
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PLIV_Overlays_2_GLCOLAR4_SO(s.SO, nullptr, nullptr));
  EXPECT_FALSE(PLIV_Overlays_2_GLCOLAR4(nullptr, &sv, nullptr));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Null input to PLIV_Overlays_2_GLCOLAR4_SO!"), std::string::npos) << err;
}

namespace {

// One viewer in PLIVg_SVv showing the surfaces of a private object vector.
struct Scene {
  // Lists the surfaces without owning them; each test frees its own.
  std::vector<PLIV_DO> dov;
  PLIV_DO *saved_dov = PLIVg_DOv;
  int saved_n = PLIVg_N_DOv;
  Scene() {
    dov.reserve(8);
    testing::internal::CaptureStderr();
    PLIVg_SVv = PLIV_Alloc_SurfaceViewer_Struct(1);
    testing::internal::GetCapturedStderr();
    PLIVg_N_SVv = 1;
    PLIVg_SVv[0].ShowBackground = PLIVg_SVv[0].ShowForeground = 1;
  }
  ~Scene() {
    PLIV_Free_SurfaceViewer_Struct_Vect(PLIVg_SVv, PLIVg_N_SVv);
    PLIVg_SVv = nullptr;
    PLIVg_N_SVv = 0;
    PLIVg_DOv = saved_dov;
    PLIVg_N_DOv = saved_n;
  }
  // Enters SO in the object vector before asking for a colour list, since the mixing later looks
  // the object up by its id. The list comes back with its grey vector made and unflagged.
  PLIV_ColorListStruct *show(PLIV_SurfaceObject *SO) {
    dov.push_back({SO, SO_type, PLIV_LOCAL});
    PLIVg_DOv = dov.data();
    PLIVg_N_DOv = static_cast<int>(dov.size());
    EXPECT_TRUE(PLIV_FillColorList(&PLIVg_SVv[0], SO));
    PLIV_ColorListStruct *cl = PLIV_GetColorListStruct(&PLIVg_SVv[0], SO->idcode_str);
    EXPECT_NE(PLIV_GetColorListPtr(cl), nullptr);
    // Making the vector raises Remix; it is cleared so that a test can choose which lists are
    // flagged.
    cl->Remix = 0;
    return cl;
  }
};

}  // namespace

TEST(ColourListMixing, RemixesOnlyFlaggedLists) {
  CommonFields cf;
  Scene scene;
  std::mt19937 rng(5);
  Plane pa("pa", false, 0, -1.0f, true, 3, 3, false, rng);
  Plane pb("pb", false, 0, -1.0f, true, 3, 3, false, rng);
  Surface a("surf_a", 3, {&pa}), b("surf_b", 3, {&pb});
  PLIV_ColorListStruct *ca = scene.show(a.SO), *cb = scene.show(b.SO);
  ca->Remix = 1;
  // The counters are compared with their earlier values, because making the vectors has already
  // raised them.
  const int ida = ca->RemixID, idb = cb->RemixID;
  ASSERT_TRUE(PLIV_MixColors(&PLIVg_SVv[0]));
  EXPECT_EQ(ca->Remix, 0);
  EXPECT_EQ(ca->RemixID, ida + 1);
  EXPECT_EQ(cb->RemixID, idb);
  for (int n = 0; n < 3; ++n)
    for (int j = 0; j < 3; ++j) {
      // The list holds four floats per node and the plane three, hence the two strides.
      EXPECT_FLOAT_EQ(ca->glar_ColorList_private[4 * n + j], pa.col[3 * n + j]);
      EXPECT_FLOAT_EQ(cb->glar_ColorList_private[4 * n + j], 0.3f);  // still the grey it was made with
    }
  // Nothing flagged: nothing changes.
  pa.col.assign(9, 0.9f);
  ASSERT_TRUE(PLIV_MixColors(&PLIVg_SVv[0]));
  EXPECT_EQ(ca->RemixID, ida + 1);
  EXPECT_NE(ca->glar_ColorList_private[0], 0.9f);

  // A list whose object is gone stops the walk with an error.
  std::free(cb->idcode_str);
  // The replacement must be heap memory like the id just freed, since it now belongs to the
  // record.
  cb->idcode_str = strdup("no_such_object");
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PLIV_MixColors(&PLIVg_SVv[0]));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Zut alors, id no_such_object not found!"), std::string::npos) << err;
  EXPECT_FALSE(PLIV_MixColors(nullptr));
}

namespace {

// One bundle of tracts along x, each of the given number of points.
VANDREL_NETWORK *tract_network(const std::vector<int> &points) {
  // tracts points into these vectors, and both end with this function, so the network must not
  // keep the pointers.
  std::vector<std::vector<float>> pts;
  std::vector<VANDREL_TRACT> tracts(points.size());
  for (size_t t = 0; t < points.size(); ++t) {
    // When pts grows, the inner vectors are moved with their buffers, so the data pointers already
    // stored in tracts remain valid.
    pts.emplace_back(3 * points[t], 0.0f);
    for (int p = 0; p < points[t]; ++p) pts[t][3 * p] = static_cast<float>(p);
    // Counts floats, not points: a tract of 2 points has 6.
    tracts[t].N_coords = 3 * points[t];
    tracts[t].pts = pts[t].data();
  }
  VANDREL_BUNDLE *b = AppCreateBundle(nullptr, static_cast<int>(tracts.size()), tracts.data());
  return AppAddBundleToNetwork(nullptr, &b, 1, -1, nullptr, nullptr);
}

}  // namespace

// A tract object's coverage flags are kept between mixes; when its point
// count grows (another network in its place) they grow with it, and only
// the points a plane wrote are flagged.
TEST(ColourListMixing, TractFlagsFollowThePointCount) {
  ASSERT_TRUE(PLIV_viewer_startup());
  testing::internal::CaptureStderr();
  PLIV_TractDO *TDO = PLIV_Net2TractDO(tract_network({2}), "grow.zarl.tract", nullptr);
  testing::internal::GetCapturedStderr();
  ASSERT_NE(TDO, nullptr);
  ASSERT_TRUE(PLIV_AddDO(PLIVg_DOv, &PLIVg_N_DOv, TDO, TRACT_type, PLIV_LOCAL));  // the planes find their owner
  int ind = -1;
  PLIV_OVERLAYS *mid = PLIV_Fetch_OverlayPointer(TDO, "grow_MID", &ind);
  PLIV_X_SurfCont *cont = PLIV_ADO_Cont(TDO);
  PLIV_TRACT_AUX *T = PLIV_ADO_TSaux(TDO);
  ASSERT_TRUE(mid != nullptr && cont != nullptr && T != nullptr);
  // Limits the foreground to mid, which colours the first tract only; the flags expected below
  // rest on this.
  cont->ShowOneOnly = 1;
  cont->curColPlane = mid;  // tract 0 only
  struct Step {
    std::vector<int> points;  // of each tract; empty: the network the object was made with
    // One flag per point, so the length is also the total point count: 2, then 2 + 3 + 4 = 9, then
    // 3.
    std::vector<unsigned char> flags;
  } steps[] = {{{}, {1, 1}}, {{2, 3, 4}, {1, 1, 0, 0, 0, 0, 0, 0, 0}}, {{3}, {1, 1, 1}}};
  // The object is kept while its network goes from 2 points to 9 and down to 3. In the last step
  // the third flag must turn from 0 to 1, so old flags cannot simply be carried over.
  for (const Step &s : steps) {
    if (!s.points.empty()) {
      Free_Network(TDO->net);
      TDO->net = tract_network(s.points);
      // The stored count belonged to the freed network, so it is reset together with it.
      TDO->N_datum = -2;
    }
    const size_t n = s.flags.size();
    // 0.25 marks untouched entries: a point whose flag is 0 must still hold it after the mix.
    std::vector<float> glcolar(4 * n, 0.25f);
    ASSERT_TRUE(PLIV_Overlays_2_GLCOLAR4(TDO, &PLIVg_SVv[0], glcolar.data())) << n;
    EXPECT_EQ(std::vector<unsigned char>(T->isColored, T->isColored + n), s.flags) << n;
    // Index 4 · p is the red of point p. Flagged points share the one colour mid gives the first
    // tract, whichever network is in place.
    for (size_t p = 0; p < n; ++p)
      EXPECT_EQ(glcolar[4 * p], s.flags[p] ? mid->ColVec[0] : 0.25f) << n << " " << p;
  }
  PLIV_viewer_shutdown();  // releases the object list and the tract object
}
