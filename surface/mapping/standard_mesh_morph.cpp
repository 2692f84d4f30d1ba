/*
 * Carries a surface onto a standard mesh by building a new node list in which standard node i is a
 * weighted sum of three source nodes, with triangles taken from the morph record. PLIV_morphToStd
 * checks its input, allocates, fills the coordinates through one shared lambda, selects triangles
 * and attaches the buffers to the new object last, so a failure before that frees them one by one.
 * The node check chooses between refusing a bad mapping outright and dropping just the affected
 * nodes and triangles. The remaining functions create, free and print a small node-list record
 * that the morphing does not use.
 */
#include "surface/mapping/standard_mesh_morph.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "runtime/ni_uniq.h"
#include "surface/log/printed_reports.h"
#include "surface/mesh/incidence.h"
#include "surface/objects/surface_object.h"

PLIV_SO_map *PLIV_Create_SO_map(void) {
  static const char FuncName[] = {"PLIV_Create_SO_map"};
  // The zeroed record has null buffers and a count of 0, so it can be shown or freed straight
  // away.
  auto *SOM = static_cast<PLIV_SO_map *>(calloc(1, sizeof(PLIV_SO_map)));
  if (!SOM) fprintf(stderr, "Error %s: Failed to allocate for SOM.\n", FuncName);
  return SOM;
}

bool PLIV_Free_SO_map(PLIV_SO_map *SOM) {
  if (!SOM) return true;
  free(SOM->NodeList);
  free(SOM->Aux1);
  free(SOM->Aux3);
  free(SOM->Aux2);
  free(SOM);
  return true;
}

bool PLIV_Show_SO_map(const PLIV_SO_map *SOM, FILE *out) {
  static const char FuncName[] = {"PLIV_Show_SO_map"};
  if (!out) out = stderr;
  fprintf(out, "\n%s: Showing contents of PLIV_SO_map structure:\n", FuncName);
  if (!SOM) {
    fprintf(out, "\tpointer is NULL.\n");
    return true;
  }
  const int n = std::min(SOM->N_Node, 5);
  fprintf(out, "NodeList, (1st %d elements):\n", n);
  // Testing NodeList in the condition lets a record with a count but no list print just the
  // heading.
  for (int i = 0; i < n && SOM->NodeList; ++i)
    fprintf(out, "\t%f, %f, %f\n", SOM->NodeList[3 * i], SOM->NodeList[3 * i + 1], SOM->NodeList[3 * i + 2]);
  return true;
}

PLIV_SurfaceObject *PLIV_morphToStd(const PLIV_SurfaceObject *SO, const MorphInfo *MI, bool nodeChk) {
  static const char FuncName[] = {"PLIV_morphToStd"};
  // ClsNodes and Weight are required only when there are nodes to map.
  if (!SO || !MI || !SO->NodeList || (MI->N_Node_1 > 0 && (!MI->ClsNodes || !MI->Weight))) {
    fprintf(stderr, "Error %s: NULL or empty input.\n", FuncName);
    return nullptr;
  }
  const int N = MI->N_Node_1;
  const int *C = MI->ClsNodes;
  const float *W = MI->Weight;
  const float *X = SO->NodeList;
  // dim is the stride between source nodes; three coordinates are read from each, and the output
  // stride is always 3.
  const int dim = SO->NodeDim > 0 ? SO->NodeDim : 3;
  if (nodeChk) {
    if (!SO->FN) {
      fprintf(stderr, "Error %s: No First Neighbor information passed.\n", FuncName);
      return nullptr;
    }
    if (!SO->EL) {
      fprintf(stderr, "Error %s: No edge list passed; the node check needs one.\n", FuncName);
      return nullptr;
    }
  } else {
    // Without the node check the nodes are still checked against the
    // surface, and a mapping that names nodes it lacks is refused rather than
    // read past the end of the coordinates.
    for (int k = 0; k < 3 * N; ++k)
      if (C[k] < 0 || C[k] >= SO->N_Node) {
        fprintf(stderr, "Error %s: node %d of the mapping names node %d, outside surface %s (%d nodes).\n", FuncName,
                k / 3, C[k], SO->Label ? SO->Label : "<noname>", SO->N_Node);
        return nullptr;
      }
  }
  PLIV_SurfaceObject *out = PLIV_Alloc_SurfObject_Struct(1);
  if (!out) {
    fprintf(stderr, "Error %s: Failed to allocate for Surface Object.", FuncName);
    return nullptr;
  }
  // The extra float keeps the request non-zero when N is 0, and the zero fill is what leaves
  // skipped nodes at the origin.
  float *xyz = static_cast<float *>(calloc(3 * static_cast<size_t>(N) + 1, sizeof(float)));
  char *id = static_cast<char *>(calloc(50, 1));
  if (!xyz || !id) {
    fprintf(stderr, "Error %s: Failed to allocate. \n", FuncName);
    free(xyz);
    free(id);
    PLIV_Free_Surface_Object(out);
    return nullptr;
  }
  // With weights 0.5, 0.25, 0.25 on nodes whose x is 4, 2 and 8, the new x is 2 + 0.5 + 2 = 4.5.
  auto morph_node = [&](int i) {
    const int n0 = C[3 * i], n1 = C[3 * i + 1], n2 = C[3 * i + 2];
    for (int a = 0; a < 3; ++a)
      xyz[3 * i + a] = W[3 * i] * X[dim * n0 + a] + W[3 * i + 1] * X[dim * n1 + a] + W[3 * i + 2] * X[dim * n2 + a];
  };
  std::vector<int> kept;
  const int nf = MI->FaceSetList ? MI->N_FaceSet_1 : 0;
  if (!nodeChk) {
    fprintf(stderr,
            "Warning %s: Assuming face sets of surface %s to contain\n all nodes indicated in morphing to standard "
            "mesh.\n\n",
            FuncName, SO->State ? SO->State : "(null)");
    for (int i = 0; i < N; ++i) morph_node(i);
    kept.assign(MI->FaceSetList, MI->FaceSetList + 3 * static_cast<size_t>(nf));
  } else {
    std::vector<unsigned char> marked(static_cast<size_t>(N), 0);
    const PLIV_NODE_FIRST_NEIGHB *FN = SO->FN;
    // The range tests must come before N_Neighb is indexed; the neighbour list may cover fewer
    // nodes than the surface.
    auto usable = [&](int n) { return n >= 0 && n < SO->N_Node && n < FN->N_Node && FN->N_Neighb[n] > 0; };
    for (int i = 0; i < N; ++i) {
      const int n0 = C[3 * i], n1 = C[3 * i + 1], n2 = C[3 * i + 2];
      if (!usable(n0) || !usable(n1) || !usable(n2)) continue;
      // Three nodes that form no triangle bring a warning only: the weighted sum needs just their
      // positions, so the node is still morphed and marked.
      if (PLIV_whichTri(SO->EL, n0, n1, n2, 0, false) < 0) {
        PLIV_report_head(MLK_Warning, FuncName, __FILE__, __LINE__);
        fprintf(stderr,
                "Node %d of the mapping structure has\n three closest nodes %d %d %d that do\n not form a triangle "
                "in %s's mesh.\n",
                i, n0, n1, n2, SO->Label ? SO->Label : "(null)");
      }
      marked[i] = 1;
      morph_node(i);
    }
    for (int t = 0; t < nf; ++t) {
      const int *f = MI->FaceSetList + 3 * t;
      bool all = true;
      // The range tests stop the chain before marked is read out of bounds. Skipped nodes keep
      // their place in the output, so surviving triangles need no renumbering.
      for (int a = 0; a < 3; ++a) all = all && f[a] >= 0 && f[a] < N && marked[f[a]];
      if (all) kept.insert(kept.end(), f, f + 3);
    }
  }
  // One spare int keeps the size above zero when no triangle is kept.
  int *faces = static_cast<int *>(malloc((kept.size() + 1) * sizeof(int)));
  if (!faces) {
    fprintf(stderr, "Error %s: Failed to allocate. \n", FuncName);
    free(xyz);
    free(id);
    PLIV_Free_Surface_Object(out);
    return nullptr;
  }
  if (!kept.empty()) memcpy(faces, kept.data(), kept.size() * sizeof(int));
  UNIQ_idcode_fill(id);
  out->NodeList = xyz;
  out->N_Node = N;
  out->NodeDim = 3;
  out->FaceSetList = faces;
  out->N_FaceSet = static_cast<int>(kept.size() / 3);
  out->FaceSetDim = 3;
  out->idcode_str = id;
  return out;
}
