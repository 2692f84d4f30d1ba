// Seeded sequences of what a user and a peer do to the viewer of two
// hemispheres, over families of surface lists: four states (a subset state
// and a state without the right hemisphere), a chain of local domain
// parents in three states (sphere, inflated, pial), and unrelated surfaces
// in states of their own beside related ones.  The steps: picks on either
// hemisphere, "." and ",", a peer's cross hair on either hemisphere,
// Switch Dset choices and dataset reloads, nodes typed after "j" and into
// the Xhair Info's Node cell, and the Surface Controller closed with its
// Close button and opened again with ctrl+s (the View menu's accelerator),
// all through real events (XTest) and the link.  After every step the
// cross hair, the focus, the Surface Controller's page and its Xhair Info
// (node, triangle, coordinates, value) name one shown surface and one node
// of it, with its own value and a triangle that holds it.
//
// Sequences of 20 to 40 steps, six to a suite: each suite is a process
// (and a viewer) of its own, so that ctest runs them side by side.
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
#include "viewer_gl/wiring/tests/gui/two_hemispheres/typed_nodes.h"

namespace {

using namespace two_hemispheres;

// The two datasets of the left hemisphere: one value per node.
const char *const kDatasets[2] = {"plus.1D.dset", "twice.1D.dset"};
double dataset_value(int which, int n) { return which == 0 ? n + 0.25 : 2.0 * n + 0.5; }

// The value the left hemisphere's shown dataset holds at node n; NaN on
// the right hemisphere, which has none, and where another plane is shown.
double value_at(const PLIV_SurfaceObject *SO, int n) {
  if (SO->Label == nullptr || SO->Label[0] != 'l') return NAN;
  const PLIV_OVERLAYS *plane = PLIV_ADO_CurColPlane(const_cast<PLIV_SurfaceObject *>(SO));
  if (plane == nullptr || plane->Name == nullptr) return NAN;
  for (int which = 0; which < 2; ++which)
    if (std::strstr(plane->Name, kDatasets[which]) != nullptr) return dataset_value(which, n);
  return NAN;
}

// The families of surface lists.
enum Family { kFourStates, kChain, kUnrelated };

// Both hemispheres in three states, the sphere's parent the inflated
// surface, whose parent the pial one.
Layout chain_of_parents() {
  Layout l{{}, "Group = subj\nStateDef = pial\nStateDef = inflated\nStateDef = sphere\n"};
  for (const char *h : {"lh", "rh"}) {
    const int side = h[0] == 'l' ? -1 : 1;
    const std::string hs = h;
    l.files.push_back({hs + ".pial.asc", hemisphere(side, 0)});
    l.files.push_back({hs + ".inflated.asc", hemisphere(side, 0.6)});
    l.files.push_back({hs + ".sphere.asc", hemisphere(side, 1.0)});
  }
  for (const char *h : {"lh", "rh"}) l.spec += surface_block(std::string(h) + ".pial.asc", "pial", true, "SAME");
  for (const char *h : {"lh", "rh"})
    l.spec += surface_block(std::string(h) + ".inflated.asc", "inflated", false, std::string(h) + ".pial.asc");
  for (const char *h : {"lh", "rh"})
    l.spec += surface_block(std::string(h) + ".sphere.asc", "sphere", false, std::string(h) + ".inflated.asc");
  return l;
}

// Both hemispheres in three states: pial, inflated (its parent the pial
// surface) and white, whose surfaces are their own parents, unrelated to
// the others.
Layout unrelated_states() {
  Layout l = two_states();
  l.files.push_back({"lh.white.asc", hemisphere(-1, 0.2)});
  l.files.push_back({"rh.white.asc", hemisphere(1, 0.2)});
  l.spec = "Group = subj\nStateDef = pial\nStateDef = inflated\nStateDef = white\n";
  for (const char *h : {"lh", "rh"}) l.spec += surface_block(std::string(h) + ".pial.asc", "pial", true, "SAME");
  for (const char *h : {"lh", "rh"})
    l.spec += surface_block(std::string(h) + ".inflated.asc", "inflated", false, std::string(h) + ".pial.asc");
  for (const char *h : {"lh", "rh"}) l.spec += surface_block(std::string(h) + ".white.asc", "white", true, "SAME");
  return l;
}

Viewer &family_viewer(Family f) {
  switch (f) {
    case kChain: {
      static Viewer v{chain_of_parents()};
      return v;
    }
    case kUnrelated: {
      static Viewer v{unrelated_states()};
      return v;
    }
    default: return states_viewer();
  }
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

  // The controller of the surface in focus on the screen, opened first
  // with ctrl+s when it is closed, as a user opens it to use it; null
  // (with the reason in *why) when it does not come up.
  PLIV_X_SurfCont *open_focus_controller(const char *what, std::string *why) {
    PLIV_SurfaceObject *f = PLIV_SV_Focus_SO(v.sv);
    if (f == nullptr) {
      *why = std::string("no ") + what + ": no surface in focus";
      return nullptr;
    }
    if (!PLIV_ADO_Cont_Window(f) && open_controller(v.sv, &said) == nullptr) {
      *why = std::string("no ") + what + ": ctrl+s did not open the controller (not shown)";
      return nullptr;
    }
    return PLIV_ADO_Cont(f);
  }

  // The same for the left hemisphere's surface in focus.
  PLIV_X_SurfCont *left_controller(const char *what, std::string *why) {
    PLIV_SurfaceObject *f = PLIV_SV_Focus_SO(v.sv);
    if (f == nullptr || f->Label == nullptr || f->Label[0] != 'l') {
      *why = std::string("no ") + what + ": the right hemisphere in focus";
      return nullptr;
    }
    return open_focus_controller(what, why);
  }

  // Switch Dset on the left hemisphere's page: the other dataset.
  std::string switch_dataset() {
    std::string why;
    PLIV_X_SurfCont *c = left_controller("Switch Dset", &why);
    if (c == nullptr) return why;
    PLIV_SurfaceObject *f = PLIV_SV_Focus_SO(v.sv);
    const PLIV_OVERLAYS *plane = PLIV_ADO_CurColPlane(f);
    const char *to = plane != nullptr && plane->Name != nullptr && std::strstr(plane->Name, kDatasets[0]) ? kDatasets[1]
                                                                                                          : kDatasets[0];
    bool loaded = false;
    for (int i = 0; i < f->N_Overlays; ++i)
      loaded = loaded || (f->Overlays[i]->Name != nullptr && std::strstr(f->Overlays[i]->Name, to) != nullptr);
    if (!loaded) return std::string("no Switch Dset: ") + to + " is not loaded on " + name_of(f);
    PLIV_ScrolledList *SL = open_dataset_list(c, &said);
    const bool ok = SL != nullptr && choose_row(c, SL, to, &said);
    settle();
    return std::string("Switch Dset to ") + to + (ok ? "" : " (not shown)");
  }

  // A dataset of the left hemisphere loaded again through the dialog.
  std::string reload() {
    std::string why;
    PLIV_X_SurfCont *c = left_controller("reload", &why);
    if (c == nullptr) return why;
    const char *which = kDatasets[uniform(0, 1)];
    const bool ok = load_dset(c, v.dir.file(which), which, &said);
    settle();
    return std::string("reload of ") + which + (ok ? "" : " (not shown)");
  }

  // "j" and a random node of the surface in focus typed into its prompt.
  std::string typed_j() {
    PLIV_SurfaceObject *f = PLIV_SV_Focus_SO(v.sv);
    if (f == nullptr) return "no \"j\": no surface in focus";
    const int node = uniform(0, f->N_Node - 1);
    const bool there = jump_with_j(v.sv, node, &said);
    return "\"j\" to node " + std::to_string(node) + " of " + name_of(f) + (there ? "" : " (not reached)");
  }

  // A random node of the surface in focus typed into its controller's
  // Node cell.
  std::string typed_node_cell() {
    std::string why;
    PLIV_X_SurfCont *c = open_focus_controller("Node cell", &why);
    if (c == nullptr) return why;
    PLIV_SurfaceObject *f = PLIV_SV_Focus_SO(v.sv);
    const int node = uniform(0, f->N_Node - 1);
    const bool there = jump_in_node_cell(v.sv, c, node, &said);
    return "node " + std::to_string(node) + " of " + name_of(f) + " typed into the Node cell" +
           (there ? "" : " (not reached)");
  }

  // The controller of the surface in focus closed with its Close button
  // when it is open, else opened with ctrl+s.
  std::string close_or_open() {
    PLIV_SurfaceObject *f = PLIV_SV_Focus_SO(v.sv);
    if (f == nullptr) return "no controller: no surface in focus";
    if (PLIV_ADO_Cont_Window(f)) {
      const bool closed = close_controller(PLIV_ADO_Cont(f), &said);
      return "controller of " + name_of(f) + " closed" + (closed ? "" : " (still open)");
    }
    const bool opened = open_controller(v.sv, &said) != nullptr;
    return "controller of " + name_of(f) + " opened with ctrl+s" + (opened ? "" : " (not opened)");
  }

  std::string step() {
    switch (uniform(0, 25)) {
      case 0: case 1: case 2: case 3: case 4: case 5: case 6: return pick();
      case 7: case 8: case 9: return state_key(true);
      case 10: case 11: case 12: return state_key(false);
      case 13: case 14: return peer_crosshair('l');
      case 15: case 16: return peer_crosshair('r');
      case 17: case 18: return switch_dataset();
      case 19: return reload();
      case 20: case 21: return typed_j();
      case 22: case 23: return typed_node_cell();
      default: return close_or_open();
    }
  }

};

// The viewer of the suite's process with its controller, the left
// hemisphere's two datasets loaded, a first pick made and a peer on the
// link; null, with the reason in *said, when any does not come.
struct Scene {
  Viewer &v;
  PLIV_X_SurfCont *c = nullptr;
  Peer *peer = nullptr;
  std::string said;
  explicit Scene(Family f) : v(family_viewer(f)) {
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
    if (c == nullptr || pick_on(v.sv, lp, v.sv->Ch->DatumIndex, &said) < 0) {
      c = nullptr;
      said += "no controller, dataset or first pick\n";
      return;
    }
    peer = new Peer(v.sv);
    if (peer->s < 0) said += "no peer could connect\n" + peer->said;
  }
  static Scene &get(Family f) {
    static Scene s(f);  // one family a process
    return s;
  }
};

void run_sequence(Family family, unsigned seed) {
  Scene &scene = Scene::get(family);
  ASSERT_TRUE(scene.c != nullptr && scene.peer != nullptr && scene.peer->s >= 0) << scene.said;
  Sequence q{scene.v, *scene.peer, std::mt19937(seed), ""};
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
using ChainSequencesA = SeededSequences;
using ChainSequencesB = SeededSequences;
using UnrelatedSequencesA = SeededSequences;
using UnrelatedSequencesB = SeededSequences;

TEST_P(SeededSequencesA, OneShownSurfaceAndOneNodeAfterEveryStep) { run_sequence(kFourStates, GetParam()); }
TEST_P(SeededSequencesB, OneShownSurfaceAndOneNodeAfterEveryStep) { run_sequence(kFourStates, GetParam()); }
TEST_P(SeededSequencesC, OneShownSurfaceAndOneNodeAfterEveryStep) { run_sequence(kFourStates, GetParam()); }
TEST_P(SeededSequencesD, OneShownSurfaceAndOneNodeAfterEveryStep) { run_sequence(kFourStates, GetParam()); }
TEST_P(SeededSequencesE, OneShownSurfaceAndOneNodeAfterEveryStep) { run_sequence(kFourStates, GetParam()); }
TEST_P(ChainSequencesA, OneShownSurfaceAndOneNodeAfterEveryStep) { run_sequence(kChain, GetParam()); }
TEST_P(ChainSequencesB, OneShownSurfaceAndOneNodeAfterEveryStep) { run_sequence(kChain, GetParam()); }
TEST_P(UnrelatedSequencesA, OneShownSurfaceAndOneNodeAfterEveryStep) { run_sequence(kUnrelated, GetParam()); }
TEST_P(UnrelatedSequencesB, OneShownSurfaceAndOneNodeAfterEveryStep) { run_sequence(kUnrelated, GetParam()); }

INSTANTIATE_TEST_SUITE_P(Seeds, SeededSequencesA, testing::Range(1u, 7u));
INSTANTIATE_TEST_SUITE_P(Seeds, SeededSequencesB, testing::Range(7u, 13u));
INSTANTIATE_TEST_SUITE_P(Seeds, SeededSequencesC, testing::Range(13u, 19u));
INSTANTIATE_TEST_SUITE_P(Seeds, SeededSequencesD, testing::Range(19u, 25u));
INSTANTIATE_TEST_SUITE_P(Seeds, SeededSequencesE, testing::Range(25u, 31u));
INSTANTIATE_TEST_SUITE_P(Seeds, ChainSequencesA, testing::Range(101u, 107u));
INSTANTIATE_TEST_SUITE_P(Seeds, ChainSequencesB, testing::Range(107u, 113u));
INSTANTIATE_TEST_SUITE_P(Seeds, UnrelatedSequencesA, testing::Range(201u, 207u));
INSTANTIATE_TEST_SUITE_P(Seeds, UnrelatedSequencesB, testing::Range(207u, 213u));

}  // namespace
