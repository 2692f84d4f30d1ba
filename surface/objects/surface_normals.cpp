/*
 * Derives normals in two passes and judges their direction by vote. PLIV_SurfNorm first gives each
 * triangle a unit cross product and adds it to the sums of its three nodes, then scales each
 * node's mean to unit length. PLIV_SurfNormDir compares the stored node normals with the
 * directions from Center, having them computed first if they are missing. The only state kept
 * between calls is the flag that silences the notice about nodes in no triangle.
 */
#include "surface/objects/surface_normals.h"

#include <cmath>
#include <cstdlib>
#include <initializer_list>

#include "surface/log/arrays_2d.h"
#include "surface/log/report.h"
#include "surface/objects/surface_object.h"

static int g_no_triangle_warned = 0;

int PLIV_SurfNorm_set_warned(int warned) {
  const int old = g_no_triangle_warned;
  g_no_triangle_warned = warned;
  return old;
}

PLIV_SurfNormResult PLIV_SurfNorm(const float *NodeList, int N_Node, const int *FaceSetList, int N_FaceSet) {
  static const char FuncName[] = {"PLIV_SurfNorm"};
  PLIV_SurfNormResult r{N_Node, N_FaceSet, nullptr, nullptr};
  const size_t nn = N_Node > 0 ? static_cast<size_t>(N_Node) : 0;
  const size_t nf = N_FaceSet > 0 ? static_cast<size_t>(N_FaceSet) : 0;
  // The extra element keeps the size above zero: calloc of size 0 may return null, which the check
  // below would take for lack of memory.
  r.FaceNormList = static_cast<float *>(calloc(3 * nf + 1, sizeof(float)));
  r.NodeNormList = static_cast<float *>(calloc(3 * nn + 1, sizeof(float)));
  int *count = static_cast<int *>(calloc(nn + 1, sizeof(int)));
  if (!r.FaceNormList || !r.NodeNormList || !count) PLIV_alloc_problem(FuncName);
  for (size_t t = 0; t < nf; ++t) {
    const int a = FaceSetList[3 * t], b = FaceSetList[3 * t + 1], c = FaceSetList[3 * t + 2];
    if (a < 0 || b < 0 || c < 0 || a >= N_Node || b >= N_Node || c >= N_Node)
      PLIV_error_message(FuncName, "FaceSetList contains indices >= N_NodeList", 1);
    const float *pa = NodeList + 3 * static_cast<size_t>(a);
    const float *pb = NodeList + 3 * static_cast<size_t>(b);
    const float *pc = NodeList + 3 * static_cast<size_t>(c);
    const float d1x = pa[0] - pb[0], d1y = pa[1] - pb[1], d1z = pa[2] - pb[2];
    const float d2x = pb[0] - pc[0], d2y = pb[1] - pc[1], d2z = pb[2] - pc[2];
    // Corner order sets the side: corners (0,0,0), (1,0,0), (0,1,0) give edges (-1,0,0) and
    // (1,-1,0) and the normal (0,0,1). Swapping two corners flips it.
    float nx = d1y * d2z - d1z * d2y, ny = d1z * d2x - d1x * d2z, nz = d1x * d2y - d1y * d2x;
    const float len = std::sqrt(nx * nx + ny * ny + nz * nz);
    if (len == 0.0f) {
      nx = ny = nz = 1.0f;
    } else {
      nx /= len;
      ny /= len;
      nz /= len;
    }
    float *fn = r.FaceNormList + 3 * t;
    fn[0] = nx;
    fn[1] = ny;
    fn[2] = nz;
    // The unit normal is added, so a large and a small triangle weigh the same in a node's mean.
    for (int k : {a, b, c}) {
      float *s = r.NodeNormList + 3 * static_cast<size_t>(k);
      s[0] += nx;
      s[1] += ny;
      s[2] += nz;
      ++count[k];
    }
  }
  int orphans = 0;
  for (size_t k = 0; k < nn; ++k) {
    float *s = r.NodeNormList + 3 * k;
    if (count[k] == 0) {
      s[0] = s[1] = s[2] = 1.0f;
      ++orphans;
      continue;
    }
    s[0] /= count[k];
    s[1] /= count[k];
    s[2] /= count[k];
    const float len = std::sqrt(s[0] * s[0] + s[1] * s[1] + s[2] * s[2]);
    // Normals that cancel, as from two triangles facing opposite ways, leave a zero sum; it stays
    // (0, 0, 0).
    if (len != 0.0f) {
      s[0] /= len;
      s[1] /= len;
      s[2] /= len;
    }
  }
  free(count);
  if (orphans && !g_no_triangle_warned) {
    PLIV_SL_Note(
        "(IGNORE for surfaces with cuts\n%d nodes (%f%% of total) are\nnot members of any FaceSets.\nTheir normals are "
        "set to the\nunit vector.\n",
        orphans, static_cast<double>(100.0f * (static_cast<float>(orphans) / static_cast<float>(N_Node))));
  }
  return r;
}

int PLIV_SurfNormDir(PLIV_SurfaceObject *SO) {
  static const char FuncName[] = {"PLIV_SurfNormDir"};
  if (!SO || SO->N_Node == 0) {
    PLIV_SL_Err("No Nodes!");
    return 0;
  }
  if (!SO->NodeNormList) PLIV_SO_recompute_normals(SO);
  int out = 0, in = 0;
  for (int k = 0; k < SO->N_Node; ++k) {
    const float *p = SO->NodeList + static_cast<size_t>(k) * SO->NodeDim;
    float v[3] = {p[0] - SO->Center[0], p[1] - SO->Center[1], p[2] - SO->Center[2]};
    const float len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (len == 0.0f) {
      v[0] = v[1] = v[2] = 0.0f;
    } else {
      v[0] /= len;
      v[1] /= len;
      v[2] /= len;
    }
    const float *nrm = SO->NodeNormList + 3 * static_cast<size_t>(k);
    // A product of exactly 0 counts as outward, as for a node that lies on Center.
    if (v[0] * nrm[0] + v[1] * nrm[1] + v[2] * nrm[2] < 0.0f)
      ++in;
    else
      ++out;
  }
  if (out > in) return 1;
  if (in > out) return -1;
  return 0;
}
