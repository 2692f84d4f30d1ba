/*
 * Connects markup objects with the surface that carries them. One search walks the display objects
 * for a texture element meant for the surface, and two other functions copy the viewer's node
 * colours into the markup as text attributes. Both copies read a colour list of four floats per
 * node, fetched by the surface's id code, and return false without it, so the viewer must hold
 * colours for the surface before they are called.
 */
#include "viewer/graphs/node_objects.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "surface/datasets/object_type_names.h"
#include "surface/log/printed_reports.h"
#include "surface/log/report.h"
#include "surface/mesh/word_tests.h"
#include "surface/objects/markup_objects.h"
#include "viewer/objects/colour_lists.h"
#include "viewer/objects/surface_bound_objects.h"

namespace {

std::string colour_text(const float *c, const char *FuncName) {
  std::string t;
  char buf[64];
  for (int k = 0; k < 4; ++k) {
    // A colour of 1, 0.5, 0, 1 becomes " 1.000000 0.500000 0.000000 1.000000"; buf has room for
    // the longest finite float in this form.
    std::snprintf(buf, sizeof buf, " %f", static_cast<double>(c[k]));
    t += buf;
    if (t.size() >= 350) {
      PLIV_S_Warn("Too long a vector, might get truncated");
      break;
    }
  }
  return t;
}

}  // namespace

NI_element *PLIV_SO_NIDO_Node_Texture(const PLIV_SurfaceObject *SO, const PLIV_DO *dov, int N_do) {
  if (SO == nullptr || dov == nullptr) return nullptr;
  for (int i = 0; i < N_do; ++i) {
    if (dov[i].ObjectType != NIDO_type) continue;
    const auto *nido = static_cast<const PLIV_NIDO *>(dov[i].OP);
    if (nido == nullptr || !PLIV_isNIDO_SurfBased(nido) || !PLIV_isNIDOrelated(nido, SO)) continue;
    for (int k = 0; k < nido->ngr->part_num; ++k) {
      if (nido->ngr->part_typ[k] != NI_ELEMENT_TYPE) continue;
      auto *nel = static_cast<NI_element *>(nido->ngr->part[k]);
      if (nel->name == nullptr || std::strcmp(nel->name, "Tex") != 0) continue;
      const char *target = NI_get_attribute(nel, "target");
      // A surface without a label can match only through the first two tests.
      if (target == nullptr || std::strncmp(target, "ALL_SURF", 8) == 0 ||
          (SO->Label != nullptr && PLIV_iswordin(SO->Label, target)))
        return nel;
    }
  }
  return nullptr;
}

bool PLIV_ApplyDataToNodeObjects(PLIV_SurfaceObject *SO, PLIV_SurfaceViewer *sv) {
  static const char FuncName[] = "PLIV_ApplyDataToNodeObjects";
  const float *colours = SO && sv ? PLIV_GetColorList(sv, SO->idcode_str) : nullptr;
  if (colours == nullptr) return false;
  if (SO->NodeObjects == nullptr || SO->NodeObjects->ObjectType != NIDO_type || SO->NodeObjects->OP == nullptr)
    return false;
  NI_group *ngr = static_cast<PLIV_NIDO *>(SO->NodeObjects->OP)->ngr;
  for (int k = 0; ngr && k < ngr->part_num; ++k) {
    if (ngr->part_typ[k] == NI_ELEMENT_TYPE) {
      auto *nel = static_cast<NI_element *>(ngr->part[k]);
      const char *a = NI_get_attribute(nel, "node");
      if (a == nullptr) continue;
      const long n = std::strtol(a, nullptr, 10);
      // Node numbers come from the object's file.
      if (n < 0 || n >= SO->N_Node) continue;
      // Colours lie four to a node, so those of node 5 start at entry 20.
      NI_set_attribute(nel, "col", colour_text(colours + 4 * n, FuncName).c_str());
    } else if (ngr->part_typ[k] == NI_GROUP_TYPE) {
      // Groups are not entered, so elements nested inside them keep the colour they had.
      PLIV_SL_Err("Don't know what to do with a group element, ignoring.");
    } else {
      PLIV_SL_Err("Don't know what to make of this group element, ignoring.");
    }
  }
  return true;
}

bool PLIV_ApplyDataToNodeNIDOObjects(PLIV_SurfaceObject *SO, PLIV_SurfaceViewer *sv) {
  static const char FuncName[] = "PLIV_ApplyDataToNodeNIDOObjects";
  const float *colours = SO && sv ? PLIV_GetColorList(sv, SO->idcode_str) : nullptr;
  if (colours == nullptr || SO->NodeNIDOObjects == nullptr) return false;
  for (int n = 0; n < SO->N_Node; ++n) {
    PLIV_NIDO *nido = SO->NodeNIDOObjects[n];
    // The array has one slot per node, and a slot may be null. The colour goes on the group
    // itself, and its elements are not touched.
    if (nido != nullptr && nido->ngr != nullptr)
      NI_set_attribute(nido->ngr, "default_color", colour_text(colours + 4 * n, FuncName).c_str());
  }
  return true;
}
