// The two hemispheres in four states: pial, inflated, a "patch" state
// whose surfaces hold only the first 720 of the 4,880 nodes (a subset of
// the pial ones, node for node) and a "left" state with the left
// hemisphere alone (a sphere).  One viewer on them per process.
//
// Include it after two_hemispheres.h.
#pragma once

#include <string>

namespace two_hemispheres {

constexpr int kPatchNodes = 9 * 80;

inline std::string surface_block(const std::string &name, const char *state, bool anatomical, const std::string &parent) {
  return "\nNewSurface\nSurfaceFormat = ASCII\nSurfaceType = FreeSurfer\nSurfaceName = " + name +
         "\nSurfaceState = " + state + "\nEmbedDimension = 3\nAnatomical = " + (anatomical ? "Y" : "N") +
         "\nLocalDomainParent = " + parent + "\n";
}

inline Layout four_states() {
  Layout l = two_states();
  l.files.push_back({"lh.patch.asc", hemisphere(-1, 0.3, kPatchNodes / 80)});
  l.files.push_back({"rh.patch.asc", hemisphere(1, 0.3, kPatchNodes / 80)});
  l.files.push_back({"lh.sphere.asc", hemisphere(-1, 1.0)});
  l.spec = "Group = subj\nStateDef = pial\nStateDef = inflated\nStateDef = patch\nStateDef = left\n";
  for (const char *h : {"lh", "rh"}) l.spec += surface_block(std::string(h) + ".pial.asc", "pial", true, "SAME");
  for (const char *h : {"lh", "rh"})
    l.spec += surface_block(std::string(h) + ".inflated.asc", "inflated", false, std::string(h) + ".pial.asc");
  for (const char *h : {"lh", "rh"})
    l.spec += surface_block(std::string(h) + ".patch.asc", "patch", false, std::string(h) + ".pial.asc");
  l.spec += surface_block("lh.sphere.asc", "left", false, "lh.pial.asc");
  return l;
}

inline Viewer &states_viewer() {
  static Viewer v{four_states()};
  return v;
}

}  // namespace two_hemispheres
