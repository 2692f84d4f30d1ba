// Standard views, the home view, the view point and the rotation centre of
// a viewer over a small object vector.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "surface/objects/surface_object.h"
#include "tests/support/oracle.h"
#include "viewer/surface_viewer.h"
#include "viewer/view/standard_views.h"
#include "viewer/view/trackball.h"
#include "viewer/view/view_point.h"
#include "viewer/view/visual_transform_chain.h"

namespace {

// A stand-in for the objects whose modules are not part of these tests:
// the shared head, then what the replaced view-centre routines read.
struct FakeObject {
  int do_type;
  char *idcode_str;
  char *Label;
  const char *variant;
  float centre[3];
  int view_weight, rota_weight;
  bool lost;  // a graph link whose dataset is gone
};

const char *fake_variant(const void *ado) { return static_cast<const FakeObject *>(ado)->variant; }

int fake_centre(const void *OP, const char *, float c[3], int *wv, int *wr) {
  const auto *f = static_cast<const FakeObject *>(OP);
  if (f->lost) return PLIV_CENTRE_FAILED;
  std::memcpy(c, f->centre, sizeof f->centre);
  *wv = f->view_weight;
  *wr = f->rota_weight;
  return PLIV_CENTRE_OK;
}

// An object vector of surfaces and fake objects, and one viewer over it
// with every object registered and in its current state.
struct Scene {
  std::vector<PLIV_SurfaceObject *> surfaces;
  std::vector<FakeObject> fakes;
  std::vector<PLIV_DO> dov;
  std::vector<PLIV_DO_Ref> membs;
  std::vector<PLIV_DO_Ref> regist;
  PLIV_GeomViewStruct gvs[PLIV_N_STANDARD_VIEWS] = {};
  PLIV_ViewState state = {};
  PLIV_SurfaceViewer sv = {};
  PLIV_KindQueriesScope kinds;  // the fakes' kinds weighed by fake_centre
  PLIV_ObjectVariantHooksScope variants;

  Scene() {
    fakes.reserve(16);
    variants.set(&PLIV_ObjectVariantHooks::ado_variant, fake_variant);
    for (int k : {GRAPH_LINK_type, CDOM_type, VO_type}) kinds.set(k, &PLIV_ADO_KindQueries::view_centre, fake_centre);
    for (auto &g : gvs) {
      g.DimSclFac = 1;
      g.ViewCamUp[1] = 1;
      g.currentQuat[3] = 1;
    }
    sv.StdView = PLIV_3D;
    sv.N_GVS = PLIV_N_STANDARD_VIEWS;
    sv.GVS = gvs;
    sv.VSv = &state;
    sv.N_VSv = 1;
    sv.iState = 0;
  }
  ~Scene() {
    for (auto *SO : surfaces) PLIV_Free_Surface_Object(SO);
  }
  void add(void *op, int kind) {
    dov.push_back({op, kind, PLIV_LOCAL});
    PLIV_DO_Ref r = {};
    r.iDO = static_cast<int>(dov.size()) - 1;
    std::snprintf(r.idcode_str, sizeof r.idcode_str, "obj%d", r.iDO);
    membs.push_back(r);
    regist.push_back(r);
    state.MembDO = membs.data();
    state.N_MembDO = static_cast<int>(membs.size());
    sv.RegistDO = regist.data();
    sv.N_DO = static_cast<int>(regist.size());
  }
  PLIV_SurfaceObject *surface(int embed, int side, int sphere, std::initializer_list<float> centre = {0, 0, 0},
                              int view_weight = 1, int rota_weight = 1) {
    PLIV_SurfaceObject *SO = PLIV_Alloc_SurfObject_Struct(1);
    SO->EmbedDim = embed;
    SO->Side = side;
    SO->isSphere = sphere;
    std::copy(centre.begin(), centre.end(), SO->Center);
    SO->ViewCenterWeight = view_weight;
    SO->RotationWeight = rota_weight;
    surfaces.push_back(SO);
    add(SO, SO_type);
    return SO;
  }
  FakeObject *fake(int kind, const char *variant = nullptr, std::initializer_list<float> centre = {0, 0, 0},
                   int wv = 1, int wr = 1) {
    FakeObject f = {kind, nullptr, nullptr, variant, {}, wv, wr, false};
    std::copy(centre.begin(), centre.end(), f.centre);
    fakes.push_back(f);
    add(&fakes.back(), kind);
    return &fakes.back();
  }
  // The members' kinds are read from the global vector: the scene's, for the call.
  int best() {
    PLIV_DO *saved = PLIVg_DOv;
    const int n = PLIVg_N_DOv;
    PLIVg_DOv = dov.data();
    PLIVg_N_DOv = static_cast<int>(dov.size());
    const int b = PLIV_BestStandardView(&sv, dov.data(), static_cast<int>(dov.size()));
    PLIVg_DOv = saved;
    PLIVg_N_DOv = n;
    return b;
  }
  bool view_point(int keep) { return PLIV_UpdateViewPoint(&sv, dov.data(), static_cast<int>(dov.size()), keep); }
  bool rota() { return PLIV_UpdateRotaCenter(&sv, dov.data(), static_cast<int>(dov.size())); }
  PLIV_GeomViewStruct &view() { return gvs[sv.StdView]; }
};

void expect_v3(const float *v, float x, float y, float z, const char *what) {
  EXPECT_FLOAT_EQ(v[0], x) << what;
  EXPECT_FLOAT_EQ(v[1], y) << what;
  EXPECT_FLOAT_EQ(v[2], z) << what;
}

TEST(StandardViews, BestViewFollowsTheStateMembers) {
  struct Case {
    const char *what;
    std::function<void(Scene &)> fill;
    int want;
  };
  const Case cases[] = {
      {"flat left", [](Scene &s) { s.surface(2, PLIV_LEFT, 0); }, PLIV_FLAT_LEFT_VIEW},
      {"flat left and right",
       [](Scene &s) {
         s.surface(2, PLIV_LEFT, 0);
         s.surface(2, PLIV_RIGHT, 0);
       },
       PLIV_FLAT_VIEW},
      {"flat left and a volume",
       [](Scene &s) {
         s.surface(2, PLIV_LEFT, 0);
         s.fake(VO_type);
       },
       PLIV_3D},
      {"sphere and 3-D surface",
       [](Scene &s) {
         s.surface(3, PLIV_LEFT, 1);
         s.surface(3, PLIV_RIGHT, 0);
       },
       PLIV_3D_FRONT_VIEW},
      {"3-D surfaces only",
       [](Scene &s) {
         s.surface(3, PLIV_LEFT, 0);
         s.surface(3, PLIV_RIGHT, -1);
       },
       PLIV_3D},
      {"matrix graph", [](Scene &s) { s.fake(GRAPH_LINK_type, "GMATRIX"); }, PLIV_3D_FRONT_VIEW},
      {"other graph", [](Scene &s) { s.fake(GRAPH_LINK_type, "G3D"); }, PLIV_3D},
      {"no such members", [](Scene &s) { s.fake(NIDO_type); }, PLIV_N_STANDARD_VIEWS},
      {"missing surface", [](Scene &s) { s.add(nullptr, SO_type); }, PLIV_N_STANDARD_VIEWS},
  };
  for (const Case &c : cases) {
    Scene s;
    c.fill(s);
    EXPECT_EQ(s.best(), c.want) << c.what;
  }
  Scene s;
  s.surface(3, PLIV_LEFT, 0);
  s.sv.iState = -1;
  EXPECT_EQ(s.best(), PLIV_N_STANDARD_VIEWS);
}

// The global object vector for the home view, restored afterwards.
struct GlobalVector {
  PLIV_DO *saved = PLIVg_DOv;
  int n = PLIVg_N_DOv;
  explicit GlobalVector(Scene &s) {
    PLIVg_DOv = s.dov.data();
    PLIVg_N_DOv = static_cast<int>(s.dov.size());
  }
  ~GlobalVector() {
    PLIVg_DOv = saved;
    PLIVg_N_DOv = n;
  }
};

std::vector<double> lookat_calls;
void record_lookat(const double eye[3], const double centre[3], const double up[3]) {
  lookat_calls.insert(lookat_calls.end(), eye, eye + 3);
  lookat_calls.insert(lookat_calls.end(), centre, centre + 3);
  lookat_calls.insert(lookat_calls.end(), up, up + 3);
}

TEST(StandardViews, HomeRotatesTheBestViewAndRecentresTheCurrentOne) {
  Scene s;
  s.surface(2, PLIV_LEFT, 0);  // best: the flat left view
  GlobalVector g(s);
  std::optional<PLIV_StandardViewHooksScope> look_at(std::in_place);
  look_at->set(&PLIV_StandardViewHooks::gl_look_at, record_lookat);
  // the viewer's own context is made current first; the projection mode
  // is chosen once, before the camera is sent
  static const PLIV_SurfaceViewer *made_current = nullptr;
  made_current = nullptr;
  look_at->set(&PLIV_StandardViewHooks::gl_viewer_current, [](const PLIV_SurfaceViewer *sv) {
    made_current = sv;
    lookat_calls.push_back(-2);
  });
  look_at->set(&PLIV_StandardViewHooks::gl_projection_mode, [] { lookat_calls.push_back(-1); });
  lookat_calls.clear();
  s.sv.StdView = PLIV_3D;
  const float q3d[4] = {0.1f, 0.2f, 0.3f, 0.927362f};
  std::memcpy(s.gvs[PLIV_3D].currentQuat, q3d, sizeof q3d);
  PLIV_GeomViewStruct &cur = s.gvs[PLIV_3D];
  PLIV_v3_set(cur.translateVec, 4, 5, 0);
  PLIV_v3_set(cur.ViewFrom, 9, 9, 9);
  PLIV_v3_set(cur.ViewFromOrig, 1, 2, 303);
  PLIV_v3_set(cur.ViewCenterOrig, 1, 2, 3);
  ASSERT_TRUE(PLIV_SetGLHome(&s.sv));
  look_at.reset();

  // The flat left view turned half a turn about z, checked as a matrix
  // against scipy; the drawn view keeps its rotation.
  float m[4][4];
  PLIV_build_rotmatrix(m, s.gvs[PLIV_FLAT_LEFT_VIEW].currentQuat);
  auto r = ornu_test::run_python(
      "from scipy.spatial.transform import Rotation as R\n"
      "print(*R.from_rotvec([0, 0, 3.1415927]).as_matrix().ravel())\n");
  ASSERT_TRUE(r.ok());
  const auto want = ornu_test::parse_numbers(r.out);
  ASSERT_EQ(want.size(), 9u);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(m[i][j], want[3 * i + j], 1e-6);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(cur.currentQuat[i], q3d[i]);

  expect_v3(cur.translateVec, 0, 0, 0, "translation");
  expect_v3(cur.ViewFrom, 1, 2, 303, "eye");
  expect_v3(cur.ViewCenter, 1, 2, 3, "centre");
  const std::vector<double> call = {-2, -1, 1, 2, 303, 1, 2, 3, 0, 1, 0};
  EXPECT_EQ(lookat_calls, call);
  EXPECT_EQ(made_current, &s.sv);

  EXPECT_FALSE(PLIV_SetGLHome(nullptr));
}

// Home rotation of each kind of scene against scipy: the quaternion that
// lands in the best view's record, as a rotation vector (none: the 3-D view
// keeps whatever rotation it had).
TEST(StandardViews, HomeRotationOfEachSceneAgreesWithScipy) {
  struct Case {
    const char *what;
    int embed, side, sphere;
    int best;
    const char *rotvec;  // null: kept
  };
  const Case cases[] = {
      {"flat left", 2, PLIV_LEFT, 0, PLIV_FLAT_LEFT_VIEW, "0 0 3.1415927"},
      {"flat right", 2, PLIV_RIGHT, 0, PLIV_FLAT_VIEW, "0 0 0"},
      {"sphere", 3, PLIV_LEFT, 2, PLIV_3D_FRONT_VIEW, "0 0 0"},
      {"3-D", 3, PLIV_RIGHT, 0, PLIV_3D, nullptr},
  };
  const float start[4] = {0.36f, -0.48f, 0.0f, 0.8f};
  for (const Case &c : cases) {
    Scene s;
    s.surface(c.embed, c.side, c.sphere);
    GlobalVector g(s);
    for (auto &v : s.gvs) std::memcpy(v.currentQuat, start, sizeof start);
    ASSERT_TRUE(PLIV_SetGLHome(&s.sv)) << c.what;
    const float *q = s.gvs[c.best].currentQuat;
    std::vector<double> want(start, start + 4);
    if (c.rotvec) {
      auto r = ornu_test::run_python(
          "import sys\nfrom scipy.spatial.transform import Rotation as R\n"
          "print(*R.from_rotvec([float(x) for x in sys.argv[1].split()]).as_quat())\n",
          {c.rotvec});
      ASSERT_TRUE(r.ok());
      want = ornu_test::parse_numbers(r.out);
      ASSERT_EQ(want.size(), 4u);
    }
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(q[i], want[i], 1e-7) << c.what << " component " << i;
    for (int v = 0; v < PLIV_N_STANDARD_VIEWS; ++v) {  // no other view turns
      if (v != c.best) {
        EXPECT_EQ(s.gvs[v].currentQuat[0], start[0]) << c.what << " view " << v;
      }
    }
  }
}

TEST(ViewPoint, WeightedCentresEyeAndZoom) {
  {
    Scene s;
    s.surface(3, PLIV_LEFT, 0, {10, 20, 30});
    ASSERT_TRUE(s.view_point(0));
    expect_v3(s.view().ViewCenter, 10, 20, 30, "centre");
    expect_v3(s.view().ViewFrom, 10, 20, 330, "eye");
    EXPECT_FLOAT_EQ(s.view().ViewDistance, 300);
    expect_v3(s.view().ViewCenterOrig, 10, 20, 30, "home centre");
    expect_v3(s.view().ViewFromOrig, 10, 20, 330, "home eye");

    s.view().DimSclFac = 10;  // centimetres
    ASSERT_TRUE(s.view_point(0));
    EXPECT_FLOAT_EQ(s.view().ViewFrom[2], 60);
    EXPECT_FLOAT_EQ(s.view().ViewDistance, 30);

    s.surfaces[0]->Center[2] = 50;  // the eye follows the centre
    ASSERT_TRUE(s.view_point(1));
    EXPECT_FLOAT_EQ(s.view().ViewFrom[2], 80);
    EXPECT_FLOAT_EQ(s.view().ViewDistance, 30);
  }
  {
    Scene s;
    s.surface(3, PLIV_LEFT, 0, {0, 0, 0}, 1);
    s.surface(3, PLIV_RIGHT, 0, {4, 0, 0}, 3);
    ASSERT_TRUE(s.view_point(0));
    expect_v3(s.view().ViewCenter, 3, 0, 0, "weighted");
  }
  {
    Scene s;
    s.surface(3, PLIV_LEFT, 0, {7, 7, 7}, 0, 0);
    PLIV_v3_set(s.view().ViewCenter, 1, 1, 1);
    ASSERT_TRUE(s.view_point(0));
    expect_v3(s.view().ViewCenter, 0, 0, 0, "nothing counts");
    expect_v3(s.view().ViewFrom, 0, 0, 300, "eye");
    ASSERT_TRUE(s.rota());
    expect_v3(s.view().RotaCenter, 0, 0, 0, "rotation");
  }
}

TEST(ViewPoint, SurfaceCentreChoiceAndOtherKinds) {
  Scene s;
  PLIV_SurfaceObject *SO = s.surface(3, PLIV_LEFT, 1, {1, 2, 3});
  PLIV_v3_set(SO->SphereCenter, -1, -2, -3);
  PLIV_v3_set(SO->patchCenter, 5, 5, 5);
  ASSERT_TRUE(s.view_point(0));
  expect_v3(s.view().ViewCenter, -1, -2, -3, "sphere centre");

  PLIV_VisXdatum *sh = PLIV_Fetch_VisX_Datum("Prying", SO->VisX.Xchain, 1, nullptr);
  ASSERT_NE(sh, nullptr);
  sh->XformType = PLIV_XF_TRANSLATION;
  sh->Xform[0][3] = 100;
  SO->VisX.Applied = 1;
  ASSERT_TRUE(s.view_point(0));
  expect_v3(s.view().ViewCenter, 101, 2, 3, "centre through the chain");

  s.sv.CenterOnPatch = 1;
  ASSERT_TRUE(s.view_point(0));
  expect_v3(s.view().ViewCenter, 105, 5, 5, "patch centre");
  s.sv.CenterOnPatch = 0;
  SO->VisX.Applied = 0;

  // A domain moves the rotation centre only; a shadow link counts nowhere.
  s.fake(CDOM_type, nullptr, {9, 9, 9}, 0, 2);
  s.fake(GRAPH_LINK_type, "TheShadowOf", {1000, 1000, 1000}, 5, 5);
  ASSERT_TRUE(s.view_point(0));
  expect_v3(s.view().ViewCenter, -1, -2, -3, "view point");
  ASSERT_TRUE(s.rota());
  expect_v3(s.view().RotaCenter, 17.0f / 3, 16.0f / 3, 5, "rotation centre");

  // A link that lost its dataset fails both and writes nothing.
  FakeObject *lost = s.fake(GRAPH_LINK_type, "G3D");
  lost->lost = true;
  PLIV_v3_set(s.view().ViewCenter, 8, 8, 8);
  EXPECT_FALSE(s.view_point(0));
  EXPECT_FALSE(s.rota());
  expect_v3(s.view().ViewCenter, 8, 8, 8, "unchanged");
  expect_v3(s.view().RotaCenter, 17.0f / 3, 16.0f / 3, 5, "unchanged");
}

// A surface whose applied chain cannot be run keeps its point as far as the
// chain took it, with the warning of the computation that runs.
TEST(ViewPoint, FailedChainWarnsUnderTheComputation) {
  Scene s;
  PLIV_SurfaceObject *SO = s.surface(3, PLIV_LEFT, 0, {4, 5, 6});
  SO->VisX.Applied = 1;  // but no transform to apply
  const struct {
    std::function<bool()> run;
    const char *head, *text;
  } cases[] = {
      {[&] { return s.view_point(0); }, "oo     Warning PLIV_UpdateViewPoint (", "Sir! Have you no decency left?"},
      {[&] { return s.rota(); }, "oo     Warning PLIV_UpdateRotaCenter (", "Oh please don't break my heart."},
  };
  for (const auto &c : cases) {
    testing::internal::CaptureStderr();
    EXPECT_TRUE(c.run());
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(std::string(c.head) + "view_point.cpp:"), std::string::npos) << err;
    EXPECT_NE(err.find(std::string(c.text) + "\n"), std::string::npos) << err;
  }
  expect_v3(s.view().ViewCenter, 4, 5, 6, "centre");
  expect_v3(s.view().RotaCenter, 4, 5, 6, "rotation centre");
}

TEST(ViewPoint, RegisteredObjectUpdatesItsViewers) {
  Scene s;
  PLIV_SurfaceObject *SO = s.surface(3, PLIV_LEFT, 0, {10, 0, 0});
  char id[] = "obj0";
  SO->idcode_str = strdup(id);
  GlobalVector g(s);
  Scene other;  // a viewer without the object
  other.surface(3, PLIV_LEFT, 0, {0, 0, 0});
  // The process's viewer array: copies of the two viewers, sharing their views.
  PLIV_SurfaceViewer svv[] = {s.sv, other.sv};
  PLIV_SurfaceViewer *saved = PLIVg_SVv;
  const int n_saved = PLIVg_N_SVv;
  PLIVg_SVv = svv;
  PLIVg_N_SVv = 2;
  PLIV_v3_set(other.view().ViewCenter, 4, 4, 4);
  PLIV_v3_set(other.view().ViewCenterOrig, 4, 4, 4);
  // Registration is of the very object in the process's vector: the other
  // viewer's entry names none of it.
  other.regist[0].iDO = -1;
  ASSERT_TRUE(PLIV_UpdateViewPoint_RegisteredADO(SO, 0));
  expect_v3(s.view().ViewCenter, 10, 0, 0, "registered viewer");
  expect_v3(s.view().ViewFrom, 10, 0, 300, "registered viewer's eye");
  expect_v3(other.view().ViewCenter, 4, 4, 4, "other viewer");
  EXPECT_FALSE(PLIV_UpdateViewPoint_RegisteredADO(nullptr, 0));
  PLIVg_SVv = saved;
  PLIVg_N_SVv = n_saved;
}

}  // namespace
