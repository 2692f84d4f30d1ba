// Seeded sequences of what a user and a peer do to the viewer of the two
// hemispheres in four states (a subset state and a state without the right
// hemisphere): picks on either hemisphere, "." and ",", a peer's cross hair
// on either hemisphere, Switch Dset choices and dataset reloads, all
// through real events (XTest) and the link.  After every step the cross
// hair, the focus, the Surface Controller's page and its Xhair Info (node,
// triangle, coordinates, value) name one shown surface and one node of it,
// with its own value and a triangle that holds it.
//
// Thirty sequences of 20 to 40 steps, six to a suite: each suite is a
// process (and a viewer) of its own, so that ctest runs them side by side.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>

#include "surface/log/message_log.h"
#include "viewer/setup/state_choice.h"

#include "viewer_gl/wiring/tests/gui/two_hemispheres/two_hemispheres.h"

#include "viewer_gl/wiring/tests/gui/two_hemispheres/crosshair_checks.h"
#include "viewer_gl/wiring/tests/gui/two_hemispheres/four_states.h"

#include "viewer_gl/wiring/tests/gui/two_hemispheres/dataset_list.h"

namespace {

using namespace two_hemispheres;

// The two datasets of the left hemisphere: one value per node.
const char *const kDatasets[2] = {"plus.1D.dset", "twice.1D.dset"};
double dataset_value(int which, int n) { return which == 0 ? n + 0.25 : 2.0 * n + 0.5; }

// The value the left hemisphere's shown dataset holds at node n; NaN on
// the right hemisphere, which has none.
double value_at(const PLIV_SurfaceObject *SO, int n) {
  if (SO->Label == nullptr || SO->Label[0] != 'l') return NAN;
  const PLIV_OVERLAYS *plane = PLIV_ADO_CurColPlane(const_cast<PLIV_SurfaceObject *>(SO));
  if (plane == nullptr || plane->Name == nullptr) return NAN;
  return dataset_value(std::strstr(plane->Name, kDatasets[1]) != nullptr ? 1 : 0, n);
}

// The shown surface of hemisphere 'l' or 'r'; null when the state shows none.
PLIV_SurfaceObject *shown(PLIV_SurfaceViewer *sv, char hemi) {
  for (int i = 0; i < PLIVg_N_DOv; ++i) {
    if (PLIVg_DOv[i].ObjectType != SO_type) continue;
    auto *SO = static_cast<PLIV_SurfaceObject *>(PLIVg_DOv[i].OP);
    if (SO->Label != nullptr && SO->Label[0] == hemi && PLIV_isRegisteredADO(sv, SO)) return SO;
  }
  return nullptr;
}

struct Sequence {
  Viewer &v;
  PLIV_X_SurfCont *c;  // the left hemisphere's controller
  Peer &peer;
  std::mt19937 rng;
  std::string said;

  int uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }

  // A pick with button 3 at a random point of the drawing area (on either
  // hemisphere, or beside them); done once the server has delivered it and
  // the viewer has handled every event.
  std::string pick() {
    const double fx = uniform(15, 85) / 100.0, fy = uniform(15, 85) / 100.0;
    Printed printed;
    pick_at(v.sv, fx, fy);
    Display *dpy = XtDisplay(static_cast<Widget>(v.sv->X->GLXAREA));
    XSync(dpy, False);
    const bool handled = ornu_test::wait_until(
        [&] {
          settle();
          XSync(dpy, False);
          return XtAppPending(static_cast<XtAppContext>(PLIV_viewer_app_context())) == 0;
        },
        10000);
    settle();
    said += printed.take();
    const PLIV_SurfaceObject *f = PLIV_SV_Focus_SO(v.sv);
    char at[64];
    std::snprintf(at, sizeof at, "pick at %.2f, %.2f: ", fx, fy);
    return at + name_of(f) + " node " + std::to_string(v.sv->Ch->DatumIndex) + (handled ? "" : " (events pending)");
  }

  // "." or ",": done once the viewer shows the state the key leads to.
  std::string state_key(bool next) {
    const int s = next ? PLIV_NextState(v.sv) : PLIV_PrevState(v.sv);
    if (s < 0) return "no state to go to";
    const std::string to = v.sv->VSv[s].Name;
    Printed printed;
    type_key(v.sv, next ? XK_period : XK_comma);
    const bool there = ornu_test::wait_until(
        [&] {
          PLIV_SurfaceObject *f = PLIV_SV_Focus_SO(v.sv);
          return v.sv->State != nullptr && to == v.sv->State && f != nullptr &&
                 (!PLIV_ADO_Cont_Window(f) || PLIV_SurfCont_GetcurDOp(PLIV_ADO_Cont(f)) == f);
        },
        10000, nullptr, settle);
    settle();
    said += printed.take();
    return std::string(next ? "\".\"" : "\",\"") + " to " + to + (there ? "" : " (not reached)");
  }

  // The peer's cross hair on a random node of hemisphere `hemi`'s shown
  // surface, at that node's coordinates as its surface lies in the
  // volume's space (its local domain parent's for a surface that is not
  // anatomically correct); done once the cross hair is there.
  std::string peer_crosshair(char hemi) {
    PLIV_SurfaceObject *S = shown(v.sv, hemi);
    if (S == nullptr) return peer_crosshair_unshown(hemi);
    const PLIV_SurfaceObject *space = S->AnatCorrect ? S : Viewer::surface(hemi == 'l' ? "lh" : "rh", "pial");
    const int node = uniform(0, S->N_Node - 1);
    Printed printed;
    const bool sent = peer.send(crosshair_group(S, node, space->NodeList + 3 * node));
    const bool there = sent && ornu_test::wait_until(
                                   [&] { return PLIV_SV_Focus_SO(v.sv) == S && v.sv->Ch->DatumIndex == node; }, 10000,
                                   nullptr, settle);
    settle();
    said += printed.take();
    return "peer's cross hair on node " + std::to_string(node) + " of " + name_of(S) + (there ? "" : " (not reached)");
  }

  // The peer's cross hair on a node of hemisphere `hemi`'s pial surface,
  // which the state does not show, then one on a node beyond the other
  // hemisphere's shown surface, which is refused with a message in the log:
  // done once that message is there.
  std::string peer_crosshair_unshown(char hemi) {
    const PLIV_SurfaceObject *P = Viewer::surface(hemi == 'l' ? "lh" : "rh", "pial");
    const PLIV_SurfaceObject *other = shown(v.sv, hemi == 'l' ? 'r' : 'l');
    if (other == nullptr) return "no peer cross hair: neither hemisphere shown";
    const int node = uniform(0, P->N_Node - 1);
    const int logged = PLIVg_CF->MessageList->size;
    Printed printed;
    const float far[3] = {0, 0, 0};
    const bool sent =
        peer.send(crosshair_group(P, node, P->NodeList + 3 * node)) && peer.send(crosshair_group(other, 999999, far));
    const bool handled = sent && ornu_test::wait_until([&] { return PLIVg_CF->MessageList->size > logged; }, 10000,
                                                       nullptr, settle);
    settle();
    said += printed.take();
    return "peer's cross hair on node " + std::to_string(node) + " of " + name_of(P) + ", not shown" +
           (handled ? "" : " (not handled)");
  }

  // Switch Dset on the left hemisphere's page: the other dataset.
  std::string switch_dataset() {
    PLIV_SurfaceObject *f = PLIV_SV_Focus_SO(v.sv);
    if (f == nullptr || f->Label == nullptr || f->Label[0] != 'l') return "no Switch Dset: the right hemisphere in focus";
    const PLIV_OVERLAYS *plane = PLIV_ADO_CurColPlane(f);
    const char *to = plane != nullptr && plane->Name != nullptr && std::strstr(plane->Name, kDatasets[0]) ? kDatasets[1]
                                                                                                          : kDatasets[0];
    PLIV_ScrolledList *SL = open_dataset_list(c, &said);
    const bool ok = SL != nullptr && choose_row(c, SL, to, &said);
    settle();
    return std::string("Switch Dset to ") + to + (ok ? "" : " (not shown)");
  }

  // A dataset of the left hemisphere loaded again through the dialog.
  std::string reload() {
    PLIV_SurfaceObject *f = PLIV_SV_Focus_SO(v.sv);
    if (f == nullptr || f->Label == nullptr || f->Label[0] != 'l') return "no reload: the right hemisphere in focus";
    const char *which = kDatasets[uniform(0, 1)];
    const bool ok = load_dset(c, v.dir.file(which), which, &said);
    settle();
    return std::string("reload of ") + which + (ok ? "" : " (not shown)");
  }

  std::string step() {
    switch (uniform(0, 19)) {
      case 0: case 1: case 2: case 3: case 4: case 5: case 6: return pick();
      case 7: case 8: case 9: return state_key(true);
      case 10: case 11: case 12: return state_key(false);
      case 13: case 14: return peer_crosshair('l');
      case 15: case 16: return peer_crosshair('r');
      case 17: case 18: return switch_dataset();
      default: return reload();
    }
  }

};

// The viewer of the suite's process with its controller, the left
// hemisphere's two datasets loaded, a first pick made and a peer on the
// link; null, with the reason in *said, when any does not come.
struct Scene {
  Viewer &v = states_viewer();
  PLIV_X_SurfCont *c = nullptr;
  Peer *peer = nullptr;
  std::string said;
  Scene() {
    if (v.sv == nullptr) {
      said = "no viewer\n" + v.errors;
      return;
    }
    c = open_controller(v.sv, &said);
    PLIV_SurfaceObject *lp = Viewer::surface("lh", "pial");
    for (int which = 0; c != nullptr && which < 2; ++which) {
      std::string rows;
      for (int i = 0; i < lp->N_Node; ++i) rows += std::to_string(dataset_value(which, i)) + "\n";
      if (!load_dset(c, v.dir.write(kDatasets[which], rows), kDatasets[which], &said)) c = nullptr;
    }
    if (c == nullptr || pick_on(v.sv, lp, -1, &said) < 0) {
      c = nullptr;
      said += "no controller, dataset or first pick\n";
      return;
    }
    peer = new Peer(v.sv);
    if (peer->s < 0) said += "no peer could connect\n" + peer->said;
  }
  static Scene &get() {
    static Scene s;
    return s;
  }
};

void run_sequence(unsigned seed) {
  Scene &scene = Scene::get();
  ASSERT_TRUE(scene.c != nullptr && scene.peer != nullptr && scene.peer->s >= 0) << scene.said;
  Sequence q{scene.v, scene.c, *scene.peer, std::mt19937(seed), ""};
  const int steps = q.uniform(20, 40);
  for (int k = 0; k < steps; ++k) {
    const std::string did = q.step();
    SCOPED_TRACE("seed " + std::to_string(seed) + ", step " + std::to_string(k) + ": " + did);
    const std::string wrong = one_surface_one_node(scene.v.sv, value_at);
    ASSERT_EQ(wrong, "") << q.said;
    q.said.clear();
  }
}

class SeededSequences : public testing::TestWithParam<unsigned> {};
using SeededSequencesA = SeededSequences;
using SeededSequencesB = SeededSequences;
using SeededSequencesC = SeededSequences;
using SeededSequencesD = SeededSequences;
using SeededSequencesE = SeededSequences;

TEST_P(SeededSequencesA, OneShownSurfaceAndOneNodeAfterEveryStep) { run_sequence(GetParam()); }
TEST_P(SeededSequencesB, OneShownSurfaceAndOneNodeAfterEveryStep) { run_sequence(GetParam()); }
TEST_P(SeededSequencesC, OneShownSurfaceAndOneNodeAfterEveryStep) { run_sequence(GetParam()); }
TEST_P(SeededSequencesD, OneShownSurfaceAndOneNodeAfterEveryStep) { run_sequence(GetParam()); }
TEST_P(SeededSequencesE, OneShownSurfaceAndOneNodeAfterEveryStep) { run_sequence(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Seeds, SeededSequencesA, testing::Range(1u, 7u));
INSTANTIATE_TEST_SUITE_P(Seeds, SeededSequencesB, testing::Range(7u, 13u));
INSTANTIATE_TEST_SUITE_P(Seeds, SeededSequencesC, testing::Range(13u, 19u));
INSTANTIATE_TEST_SUITE_P(Seeds, SeededSequencesD, testing::Range(19u, 25u));
INSTANTIATE_TEST_SUITE_P(Seeds, SeededSequencesE, testing::Range(25u, 31u));

}  // namespace
