/*
 * Turns a face list, which names the nodes of each face, into the reverse table, which names the
 * faces of each node. Memberships are gathered first in a work array of fixed row width, because
 * the longest row is known only at the end, and are then copied into a table just wide enough. The
 * record starts zeroed and gets its table last, so a build that stops early still hands back a
 * record the release routine can take.
 */
#include "surface/objects/member_face_sets.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "runtime/ni_uniq.h"
#include "surface/log/arrays_2d.h"
#include "surface/log/report.h"

PLIV_MemberFaceSetsRecord *PLIV_MemberFaceSets(int Nind, const int *FaceSetList, int N_FaceSet, int FaceSetDim,
                                               const char *owner) {
  static const char FuncName[] = {"PLIV_MemberFaceSets"};
  auto *MF = static_cast<PLIV_MemberFaceSetsRecord *>(calloc(1, sizeof(PLIV_MemberFaceSetsRecord)));
  if (!MF) return nullptr;
  MF->do_type = 0;
  MF->LinkedPtrType = PLIV_LINKED_MEMBER_FACE_SETS;
  if (owner) snprintf(MF->OwnerID, sizeof MF->OwnerID, "%s", owner);
  MF->idcode_str = static_cast<char *>(calloc(50, 1));
  if (MF->idcode_str) UNIQ_idcode_fill(MF->idcode_str);
  if (Nind < 1 || N_FaceSet < 0 || FaceSetDim < 1 || (N_FaceSet > 0 && !FaceSetList)) {
    PLIV_SL_Err("Bad mesh: %d nodes, %d face sets of %d nodes", Nind, N_FaceSet, FaceSetDim);
    return MF;
  }
  std::vector<int> work;
  std::vector<int> memb;
  try {
    work.assign(static_cast<size_t>(Nind) * PLIV_MAX_MEMBER_FACE_SETS, 0);
    memb.assign(static_cast<size_t>(Nind), 0);
  } catch (const std::bad_alloc &) {
    PLIV_SL_Err("Failed to allocate for tmpMember or RetStrct->N_Memb");
    return MF;
  }
  std::vector<char> warned(static_cast<size_t>(Nind), 0);
  int maxc = 0;
  for (int i = 0; i < N_FaceSet; ++i) {
    for (int j = 0; j < FaceSetDim; ++j) {
      const int k = FaceSetList[static_cast<size_t>(i) * FaceSetDim + j];
      if (k < 0 || k >= Nind) {
        PLIV_SL_Err("FaceSetList contains node indices >= Nind");
        return MF;
      }
      if (memb[k] < PLIV_MAX_MEMBER_FACE_SETS) {
        // Faces are visited in increasing order, so each row comes out sorted. For faces {0, 1, 2}
        // and {0, 2, 3}, node 0 gets 0, 1 and node 1 gets 0; maxc ends at 2.
        work[static_cast<size_t>(k) * PLIV_MAX_MEMBER_FACE_SETS + memb[k]] = i;
        ++memb[k];
      } else if (!warned[k]) {
        warned[k] = 1;
        PLIV_SL_Err(
            "Node %d is member of (%d FaceSets) more than PLIV_MAX_MEMBER_FACE_SETS (%d)\nSkipping remaining facets\n",
            k, memb[k], PLIV_MAX_MEMBER_FACE_SETS);
      }
      if (memb[k] > maxc) maxc = memb[k];
    }
  }
  MF->N_Memb = static_cast<int *>(calloc(static_cast<size_t>(Nind), sizeof(int)));
  int **table = static_cast<int **>(PLIV_allocate2D(Nind, maxc, 4));
  if (!MF->N_Memb || !table) {
    PLIV_SL_Err("Failed to allocate for RetStrct->NodeMemberOfFaceSet\n");
    free(MF->N_Memb);
    MF->N_Memb = nullptr;
    if (table) PLIV_free2D(table, Nind);
    return MF;
  }
  for (int k = 0; k < Nind; ++k) {
    memcpy(table[k], &work[static_cast<size_t>(k) * PLIV_MAX_MEMBER_FACE_SETS], sizeof(int) * memb[k]);
    // A row that fills the whole width has no -1 after it, so readers must also stop at N_Memb.
    if (memb[k] < maxc) table[k][memb[k]] = -1;
    MF->N_Memb[k] = memb[k];
  }
  MF->MaxMembCount = maxc;
  MF->NodeCount = Nind;
  MF->NodeMemberOfFaceSet = table;
  return MF;
}

bool PLIV_Free_MemberFaceSets(PLIV_MemberFaceSetsRecord *MF) {
  if (!MF) return true;
  // While links remain, one is given back and the memory stays for the other holders.
  if (MF->N_links) {
    PLIV_UnlinkFromPointer(MF);
    return true;
  }
  free(MF->idcode_str);
  if (MF->NodeMemberOfFaceSet) PLIV_free2D(MF->NodeMemberOfFaceSet, MF->NodeCount);
  free(MF->N_Memb);
  free(MF);
  return true;
}
