/*
 * Answers questions about which surface in an object vector stands for a shared mesh, and on which
 * side it lies. A surface is a parent when its parent code equals its own code, and the searches
 * by size, by node count and up the parent chain all rest on that test. Pointers handed out belong
 * to the vector and last only as long as its objects.
 */
#include "viewer/objects/domain_parents.h"

#include <cstring>

#include "surface/log/report.h"
#include "viewer/objects/object_lookups.h"

bool PLIV_isLocalDomainParent(const PLIV_SurfaceObject *SO) {
  return SO != nullptr && SO->LocalDomainParentID != nullptr && SO->idcode_str != nullptr &&
         std::strcmp(SO->LocalDomainParentID, SO->idcode_str) == 0;
}

const PLIV_SurfaceObject *PLIV_RootDomainParent(const PLIV_SurfaceObject *SO, const PLIV_DO *dov, int N_dov) {
  // A chain without a loop cannot climb more often than there are entries, so the bound stops a
  // circular chain without cutting a proper one short. A sphere under an inflated surface under a
  // pial one takes two steps in a vector of three.
  for (int step = 0; SO != nullptr && dov != nullptr && step < N_dov; ++step) {
    if (SO->LocalDomainParentID == nullptr || PLIV_isLocalDomainParent(SO)) break;
    const auto *parent = static_cast<const PLIV_SurfaceObject *>(PLIV_findSOp_inDOv(SO->LocalDomainParentID, dov, N_dov));
    if (parent == nullptr) break;
    SO = parent;
  }
  return SO;
}

bool PLIV_is_ID_4_SO(const char *idcode, PLIV_SurfaceObject **SOp) {
  if (SOp != nullptr) *SOp = nullptr;
  if (idcode == nullptr) return false;
  auto *SO = static_cast<PLIV_SurfaceObject *>(PLIV_findSOp_inDOv(idcode, PLIVg_DOv, PLIVg_N_DOv));
  if (SO == nullptr) return false;
  if (SOp != nullptr) *SOp = SO;
  return true;
}

bool PLIV_SO_isSide(const PLIV_SurfaceObject *SO, int side) {
  if (SO == nullptr) return false;
  return side == PLIV_SIDE_ERROR || side == PLIV_NO_SIDE || SO->Side == side;
}

int PLIV_BiggestLocalDomainParent_Side(const PLIV_DO *dov, int N_dov, int side) {
  int best = -1, best_nodes = -1;
  if (dov == nullptr) return -1;
  for (int i = 0; i < N_dov; ++i) {
    if (dov[i].ObjectType != SO_type) continue;
    const auto *SO = static_cast<const PLIV_SurfaceObject *>(dov[i].OP);
    if (!PLIV_isLocalDomainParent(SO) || !PLIV_SO_isSide(SO, side)) continue;
    // The strict comparison keeps the earlier entry on a tie, and starting from -1 lets even a
    // parent with zero nodes be chosen.
    if (SO->N_Node > best_nodes) {
      best = i;
      best_nodes = SO->N_Node;
    }
  }
  return best;
}

int PLIV_BiggestLocalDomainParent(const PLIV_DO *dov, int N_dov) {
  return PLIV_BiggestLocalDomainParent_Side(dov, N_dov, PLIV_NO_SIDE);
}

PLIV_SurfaceObject *PLIV_FindSOp_inDOv_from_N_Node(int N_Node, int side, int check_unique, int return_parent,
                                                   const PLIV_DO *dov, int N_dov) {
  static const char FuncName[] = "PLIV_FindSOp_inDOv_from_N_Node";
  PLIV_SurfaceObject *first = nullptr;
  int found = 0;
  if (dov == nullptr) return nullptr;
  for (int i = 0; i < N_dov; ++i) {
    if (check_unique == 0 && first != nullptr) break;
    if (dov[i].ObjectType != SO_type || dov[i].OP == nullptr) continue;
    auto *SO = static_cast<PLIV_SurfaceObject *>(dov[i].OP);
    if (return_parent && !PLIV_isLocalDomainParent(SO)) {
      SO = static_cast<PLIV_SurfaceObject *>(PLIV_findSOp_inDOv(SO->LocalDomainParentID, dov, N_dov));
      if (SO == nullptr) continue;
    }
    // Several children can lead to the same parent, and comparing with first keeps that parent
    // from counting as a second candidate. A different parent may be counted repeatedly, which
    // does no harm since only "more than one" matters.
    if (SO == first || SO->N_Node != N_Node) continue;
    if (side >= PLIV_LR && side <= PLIV_RIGHT && SO->Side != side) continue;
    if (first == nullptr) first = SO;
    ++found;
  }
  if (check_unique != 0 && found > 1) {
    if (check_unique < 0)
      PLIV_SLP_Warn("More than 1 SO candidate found. Returning first.");
    else
      PLIV_SLP_Err("More than 1 SO candidate found");
  }
  return first;
}
