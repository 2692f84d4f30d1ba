/*
 * Sums, for each node, how far its neighbours sink below the tangent plane relative to their
 * distance from the node. PLIV_Convexity is the engine without a detail file. The engine has the
 * inputs checked first, because its loop then indexes nodes through the neighbour rings without
 * further tests. Failure to open or write the detail file is reported but does not change the
 * returned values.
 */
#include "surface/mesh/convexity.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "runtime/file_system.h"
#include "runtime/messages.h"
#include "runtime/prefilter.h"
#include "runtime/temporary_output_file.h"

namespace {

// The null tests must precede the counts, and the ring check comes last because it needs the
// record's arrays. A record may cover more nodes than N_Node, but not fewer.
bool inputs_usable(const char *routine, const float *NodeList, int N_Node, const float *NodeNormList,
                   const PLIV_NODE_FIRST_NEIGHB *FN) {
  if (NodeList == nullptr || NodeNormList == nullptr || FN == nullptr || FN->N_Neighb == nullptr ||
      FN->FirstNeighb == nullptr) {
    std::fprintf(stderr, "Error %s: One of your inputs is NULL.\n", routine);
    return false;
  }
  if (N_Node < 1 || FN->N_Node < N_Node) {
    std::fprintf(stderr, "Error %s: %d nodes, first-neighbour record for %d.\n", routine, N_Node, FN->N_Node);
    return false;
  }
  return PLIV_FirstNeighb_rings_in_range(routine, FN, N_Node);
}

// Returns true only when out holds an open file. An existing name is refused or announced before
// anything is opened.
bool open_text_output(const char *routine, const char *name, PLIV_TemporaryOutput &out) {
  if (PLIV_TemporaryOutput::taken(name)) {
    if (!THD_overwrite_allowed()) {
      ERROR_message("%s: (FAILED) attempt to over-write file %s", routine, name);
      return false;
    }
    WARNING_message("%s: over-writing file %s", routine, name);
  }
  if (out.open(name)) return true;
  ERROR_message("%s: Failed to open %s for writing", routine, name);
  return false;
}

}  // namespace

float *PLIV_Convexity(const float *NodeList, int N_Node, const float *NodeNormList, const PLIV_NODE_FIRST_NEIGHB *FN,
                      float *usethis) {
  return PLIV_Convexity_Engine(NodeList, N_Node, NodeNormList, FN, nullptr, usethis);
}

float *PLIV_Convexity_Engine(const float *NodeList, int N_Node, const float *NodeNormList,
                             const PLIV_NODE_FIRST_NEIGHB *FN, const char *DetailFile, float *usethis) {
  static const char FuncName[] = "PLIV_Convexity_Engine";
  if (!inputs_usable(FuncName, NodeList, N_Node, NodeNormList, FN)) return nullptr;
  float *C = usethis;
  if (C == nullptr) {
    C = static_cast<float *>(std::calloc(N_Node, sizeof(float)));
    if (C == nullptr) {
      std::fprintf(stderr, "Error %s: Could not allocate for C.\n", FuncName);
      return nullptr;
    }
  }
  // The detail file is written beside its name and moved into place when whole.
  PLIV_TemporaryOutput detail;
  FILE *fid = nullptr;
  if (DetailFile != nullptr) {
    std::fprintf(stderr, "%s:\nSaving convexity Info to %s.\n", FuncName, DetailFile);
    if (open_text_output(FuncName, DetailFile, detail)) fid = detail.fp();
  }

  for (int i = 0; i < N_Node; ++i) {
    const float *vi = NodeList + 3 * i;
    const float *N = NodeNormList + 3 * i;
    // D is the offset of the plane N.x + D = 0 through the node, so h below is a signed height as
    // long as N has unit length.
    const float D = -(N[0] * vi[0] + N[1] * vi[1] + N[2] * vi[2]);
    const int c = FN->N_Neighb[i];
    if (fid != nullptr) std::fprintf(fid, "%d   %d   ", i, c);
    float cv = C[i];  // a supplied array keeps its contents: the terms are taken away from them
    for (int j = 0; j < c; ++j) {
      const float *vj = NodeList + 3 * FN->FirstNeighb[i][j];
      // With N = (0,0,1), vi = (0,0,1) and vj = (3,0,-3), D is -1, h is -4 and d is 5. The term
      // h/d is -0.8, which raises cv by 0.8: a neighbour below the plane counts as convex.
      const float h = N[0] * vj[0] + N[1] * vj[1] + N[2] * vj[2] + D;
      const float dx = vj[0] - vi[0], dy = vj[1] - vi[1], dz = vj[2] - vi[2];
      const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
      // A neighbour on top of the node has no direction: it adds nothing.
      if (d > 1e-6f) cv -= h / d;
      if (fid != nullptr) std::fprintf(fid, "%f\t%f\t%f\t", h, d, h / d);
    }
    C[i] = cv;
    if (fid != nullptr) {
      // Padding gives all rows 2 + 3 * N_Neighb_max columns. With 5 neighbours and a maximum of 7,
      // two triples of -1 are added.
      for (int j = c; j < FN->N_Neighb_max; ++j) std::fprintf(fid, "-1\t-1\t-1\t");
      std::fprintf(fid, "\n");
    }
  }
  if (fid != nullptr && !detail.commit(true)) ERROR_message("%s: Failed to write %s", FuncName, DetailFile);
  return C;
}
