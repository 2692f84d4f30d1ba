/*
 * Looks up, for each pair of successive neighbours in a node's ring, the triangle they form with
 * the node. This relies on the neighbours being stored in order round the node, since a pair
 * without a shared triangle ends the walk as an error. The count grows only after a successful
 * lookup, so on failure it still covers just the valid entries.
 */
#include "surface/objects/node_incidence.h"

#include <cstdio>

#include "surface/log/printed_reports.h"
#include "surface/mesh/incidence.h"

bool PLIV_Get_NodeIncident(int n1, const PLIV_SurfaceObject *SO, int *Incident, int *N_Incident) {
  static const char FuncName[] = "PLIV_Get_NodeIncident";
  const int room = *N_Incident;
  if (room < 1 || room > 1000) {
    PLIV_S_Err("Likely junk (< 0 or > 1000) sent in N_Incident!, Initialize properly");
    return false;
  }
  *N_Incident = 0;
  const PLIV_EDGE_LIST *EL = SO ? SO->EL : nullptr;
  const PLIV_NODE_FIRST_NEIGHB *FN = SO ? SO->FN : nullptr;
  if (EL == nullptr || FN == nullptr || Incident == nullptr || n1 < 0 || n1 >= FN->N_Node) {
    PLIV_S_Err("No edge list, no neighbour lists or node %d out of range.", n1);
    return false;
  }
  const int c = FN->N_Neighb[n1];
  if (c < 3) {
    std::fprintf(stderr, "Warning %s: Node %d has less than 3 neighbors.\n", FuncName, n1);
    return true;
  }
  const int *ring = FN->FirstNeighb[n1];
  for (int i = 1; i <= c; ++i) {
    if (*N_Incident == room) {
      PLIV_S_Err("More incident triangles than allocated for. Increase your limit.\n");
      return false;
    }
    // The modulo closes the ring: with c = 5 the last pass, i = 5, pairs ring[4] with ring[0].
    const int t = PLIV_whichTri(EL, n1, ring[i - 1], ring[i % c], 1, false);
    Incident[*N_Incident] = t;
    if (t < 0) {
      std::fprintf(stderr, "Error %s: Triangle formed by nodes %d %d %d not found.\n", FuncName, n1, ring[i - 1],
                   ring[i % c]);
      return false;
    }
    *N_Incident += 1;
  }
  return true;
}

