/*
 * Builds a triangulated sphere from an icosahedron and fills in its edge list, winding, face
 * membership, normals and neighbours. PLIV_Bexalite sizes the buffers from exact counts, places 12
 * corners, and splits the 20 faces either by recursive halving or by cutting each edge into equal
 * parts. Neighbouring faces share edge nodes because new positions are first looked up in a
 * spatial hash. The hash, the tolerance and the capacities live in one file-wide state that
 * PLIV_Bexalite sets before the tessellation and clears after it, so one build can run at a time
 * and the append routines refuse everything outside a build.
 */
#include "surface/objects/icosahedron.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "runtime/ni_uniq.h"
#include "surface/mesh/edge_list.h"
#include "surface/mesh/first_neighbours.h"
#include "surface/mesh/winding.h"
#include "surface/objects/member_face_sets.h"
#include "surface/objects/surface_normals.h"

namespace {

// State of the build in progress: the duplicate-node tolerance, the array
// capacities, and a hash of tolerance-sized cells to the nodes in them, so
// that the duplicate test looks at the few nodes near a position instead of
// every node made so far.
struct IcoBuild {
  // Also the cell width. Zero turns the duplicate lookup off, as at depth 0, where no node is
  // shared by construction.
  float tol = 0.0f;
  long long node_cap = 0;  // floats
  long long tri_cap = 0;   // indices
  // Set by a refused append and not cleared during the build; PLIV_Bexalite tests it once after
  // the last face.
  bool overflow = false;
  std::unordered_map<uint64_t, std::vector<int>> cells;
};
IcoBuild g_build;

// floor rather than a plain cast keeps cells equally wide across zero: with tol 0.25, -0.1 goes to
// cell -1 and 0.1 to cell 0. Callers must have checked that tol is positive.
long long cell_of(float v) { return static_cast<long long>(std::floor(static_cast<double>(v) / g_build.tol)); }

// Two different cells may get the same key. That costs extra comparisons but gives no wrong match,
// since find_node compares the coordinates themselves.
uint64_t cell_key(long long i, long long j, long long k) {
  uint64_t h = static_cast<uint64_t>(i) * 0x9E3779B97F4A7C15ull;
  h ^= static_cast<uint64_t>(j) * 0xC2B2AE3D27D4EB4Full + (h << 6) + (h >> 2);
  h ^= static_cast<uint64_t>(k) * 0x165667B19E3779F9ull + (h << 6) + (h >> 2);
  return h;
}

void index_node(const float *xyz, int id) {
  if (g_build.tol <= 0.0f) return;
  g_build.cells[cell_key(cell_of(xyz[0]), cell_of(xyz[1]), cell_of(xyz[2]))].push_back(id);
}

// The largest-numbered node below limit whose coordinates each lie strictly
// within the tolerance of p, or -1.  Same answer as scanning nodes 0 to
// limit - 1 and keeping the last match.
int find_node(const float *NodeList, int limit, const float *p) {
  if (g_build.tol <= 0.0f) return -1;
  const long long ci = cell_of(p[0]), cj = cell_of(p[1]), ck = cell_of(p[2]);
  int best = -1;
  // A match differs by less than one cell width per axis, so it lies in the cell of p or in one of
  // the 26 around it.
  for (long long a = ci - 1; a <= ci + 1; ++a)
    for (long long b = cj - 1; b <= cj + 1; ++b)
      for (long long c = ck - 1; c <= ck + 1; ++c) {
        auto it = g_build.cells.find(cell_key(a, b, c));
        if (it == g_build.cells.end()) continue;
        for (int id : it->second) {
          // Skipping ids up to best keeps the largest match whatever order the cells are visited
          // in, and makes a bucket met twice harmless.
          if (id >= limit || id <= best) continue;
          const float *q = NodeList + 3 * static_cast<size_t>(id);
          if (std::fabs(q[0] - p[0]) < g_build.tol && std::fabs(q[1] - p[1]) < g_build.tol &&
              std::fabs(q[2] - p[2]) < g_build.tol)
            best = id;
        }
      }
  return best;
}

// The counter is the index of the last float in use, -1 when empty, not a number of nodes. After
// 12 nodes it is 35, so the last node is (35 - 2) / 3 = 11 and the count is (35 + 1) / 3 = 12.
int last_node(const int *N_Node) { return (*N_Node - 2) / 3; }
int node_count(const int *N_Node) { return (*N_Node + 1) / 3; }

// Twice the signed volume enclosed by the triangles, as seen from c.
double signed_volume(const float *NodeList, const int *FL, int N_FL, const float *c) {
  // Each term is the triple product of a triangle's corners relative to c, positive when they run
  // counter-clockwise seen from outside. PLIV_Bexalite uses just the sign of the sum.
  double v = 0.0;
  for (int t = 0; t < N_FL; ++t) {
    double p[3][3];
    for (int k = 0; k < 3; ++k)
      for (int i = 0; i < 3; ++i) p[k][i] = NodeList[3 * static_cast<size_t>(FL[3 * t + k]) + i] - c[i];
    v += p[0][0] * (p[1][1] * p[2][2] - p[1][2] * p[2][1]) - p[0][1] * (p[1][0] * p[2][2] - p[1][2] * p[2][0]) +
         p[0][2] * (p[1][0] * p[2][1] - p[1][1] * p[2][0]);
  }
  return v;
}

}  // namespace

bool PLIV_Bexalite_counts(int depth, bool binary, long long *n_node, long long *n_tri) {
  if (depth < 0) return false;
  long long T = 20;
  if (depth > 0) {
    if (binary) {
      // At depth 28 the caller's 3 * T still fits a long long; at 29 it would not. The replacement
      // value can also be tripled without overflow, so the caller's size test rejects it properly.
      if (depth > 28)
        T = LLONG_MAX / 4;  // far beyond any int count
      else
        T = 20LL << (2 * depth);
    } else {
      T = 20LL * depth * depth;
    }
  }
  if (n_tri) *n_tri = T;
  // Follows from Euler's formula for a closed triangle mesh, where edges are 3T/2. Depth 2 gives T
  // = 320 and 162 nodes in binary mode, T = 80 and 42 nodes in linear mode.
  if (n_node) *n_node = T / 2 + 2;
  return true;
}

void PLIV_addNode(float *NodeList, int *N_Node, float x, float y, float z) {
  // The last float would land at index *N_Node + 3, which must stay below the capacity. On refusal
  // the counter does not move, so last_node then returns the previous node.
  if (static_cast<long long>(*N_Node) + 3 >= g_build.node_cap) {
    g_build.overflow = true;
    return;
  }
  ++*N_Node;
  NodeList[*N_Node] = x;
  ++*N_Node;
  NodeList[*N_Node] = y;
  ++*N_Node;
  NodeList[*N_Node] = z;
  // The counter now points at z, so two back is x of the new node. Without this step later faces
  // could not find the node and would duplicate it.
  index_node(NodeList + (*N_Node - 2), last_node(N_Node));
}

void PLIV_addTri(int *FaceSetList, int *N_FaceSet, int n1, int n2, int n3) {
  if (static_cast<long long>(*N_FaceSet) + 3 >= g_build.tri_cap) {
    g_build.overflow = true;
    return;
  }
  ++*N_FaceSet;
  FaceSetList[*N_FaceSet] = n1;
  ++*N_FaceSet;
  FaceSetList[*N_FaceSet] = n2;
  ++*N_FaceSet;
  FaceSetList[*N_FaceSet] = n3;
}

// Splits a triangle at its edge midpoints into four and recurses until curr_depth reaches
// recDepth. Called with curr_depth 1, it yields 4^recDepth triangles: 16 for recDepth 2.
void PLIV_binTesselate(float *NodeList, int *FaceSetList, int *N_Node, int *N_FaceSet, int recDepth, int curr_depth,
                       int n1, int n2, int n3) {
  const int ends[3][2] = {{n1, n2}, {n2, n3}, {n1, n3}};
  float mid[3][3];
  for (int m = 0; m < 3; ++m)
    for (int i = 0; i < 3; ++i)
      mid[m][i] = static_cast<float>(
          (static_cast<double>(NodeList[3 * ends[m][0] + i]) + static_cast<double>(NodeList[3 * ends[m][1] + i])) /
          2.0);
  // Counted before any append, with all three lookups done first, so the midpoints are compared
  // with earlier nodes and not with each other.
  const int existing = node_count(N_Node);
  int id[3];
  for (int m = 0; m < 3; ++m) id[m] = find_node(NodeList, existing, mid[m]);
  for (int m = 0; m < 3; ++m)
    if (id[m] < 0) {
      PLIV_addNode(NodeList, N_Node, mid[m][0], mid[m][1], mid[m][2]);
      id[m] = last_node(N_Node);
    }
  const int m12 = id[0], m23 = id[1], m13 = id[2];
  if (curr_depth < recDepth) {
    PLIV_binTesselate(NodeList, FaceSetList, N_Node, N_FaceSet, recDepth, curr_depth + 1, n1, m12, m13);
    PLIV_binTesselate(NodeList, FaceSetList, N_Node, N_FaceSet, recDepth, curr_depth + 1, m12, n2, m23);
    PLIV_binTesselate(NodeList, FaceSetList, N_Node, N_FaceSet, recDepth, curr_depth + 1, m13, m23, n3);
    PLIV_binTesselate(NodeList, FaceSetList, N_Node, N_FaceSet, recDepth, curr_depth + 1, m13, m23, m12);
  } else {
    // The three corner triangles keep the winding of n1, n2, n3, while the middle one runs the
    // other way. PLIV_MakeConsistent evens this out once all faces are made.
    PLIV_addTri(FaceSetList, N_FaceSet, n1, m12, m13);
    PLIV_addTri(FaceSetList, N_FaceSet, m12, n2, m23);
    PLIV_addTri(FaceSetList, N_FaceSet, m13, m23, n3);
    PLIV_addTri(FaceSetList, N_FaceSet, m13, m23, m12);
  }
}

// Returns N_Div + 1 node ids running from n1 to n2, reusing inner nodes that a neighbouring face
// already made. The caller frees the array; null means N_Div < 1 or no memory.
int *PLIV_divEdge(float *NodeList, int *N_Node, int n1, int n2, int N_Div) {
  static const char FuncName[] = {"PLIV_divEdge"};
  if (N_Div < 1) return nullptr;
  int *edge = static_cast<int *>(malloc((N_Div + 1) * sizeof(int)));
  std::vector<float> pos;
  try {
    pos.resize(3 * static_cast<size_t>(N_Div));
  } catch (...) {
    free(edge);
    edge = nullptr;
  }
  if (!edge) {
    fprintf(stderr, "Error %s: Failed to allocate.\n", FuncName);
    return nullptr;
  }
  for (int k = 0; k <= N_Div; ++k) edge[k] = -1;
  edge[0] = n1;
  edge[N_Div] = n2;
  const float *p1 = NodeList + 3 * n1, *p2 = NodeList + 3 * n2;
  for (int k = 1; k < N_Div; ++k)
    for (int i = 0; i < 3; ++i) {
      // The neighbouring face may walk this edge from the other end, so the same point can come
      // out with different rounding. The lookup by tolerance, not equality, joins the two.
      const float diff = p2[i] - p1[i];
      pos[3 * k + i] = static_cast<float>(p1[i] + (static_cast<double>(k) / N_Div) * diff);
    }
  const int existing = node_count(N_Node);
  if (existing > 0)
    for (int k = 1; k < N_Div; ++k) edge[k] = find_node(NodeList, existing, &pos[3 * k]);
  for (int k = 1; k < N_Div; ++k)
    if (edge[k] < 0) {
      PLIV_addNode(NodeList, N_Node, pos[3 * k], pos[3 * k + 1], pos[3 * k + 2]);
      edge[k] = last_node(N_Node);
    }
  return edge;
}

// Fills the strip between currFloor, which holds N_Div + 2 ids, and a new row of N_Div + 1 ids
// from node1 to node2. This adds 2 * N_Div + 1 triangles, and currFloor is overwritten with the
// new row for the next call.
void PLIV_triangulateRow(float *NodeList, int *FaceSetList, int *N_Node, int *N_FaceSet, int N_Div, int *currFloor,
                         int node1, int node2) {
  static const char FuncName[] = {"PLIV_triangulateRow"};
  int *row = static_cast<int *>(malloc((N_Div + 1) * sizeof(int)));
  if (!row) {
    fprintf(stderr, "Error %s: Failed to allocate.\n", FuncName);
    return;
  }
  row[0] = node1;
  row[N_Div] = node2;
  const int *F = currFloor;
  PLIV_addTri(FaceSetList, N_FaceSet, F[1], F[0], row[0]);
  for (int i = 1; i < N_Div; ++i) {
    float p[3];
    for (int k = 0; k < 3; ++k) {
      const float a = NodeList[3 * node1 + k], b = NodeList[3 * node2 + k];
      p[k] = a + (static_cast<float>(i) / static_cast<float>(N_Div)) * (b - a);
    }
    // No lookup is needed here: these nodes lie inside the face, where no other face can have made
    // them.
    PLIV_addNode(NodeList, N_Node, p[0], p[1], p[2]);
    row[i] = last_node(N_Node);
    PLIV_addTri(FaceSetList, N_FaceSet, row[i - 1], F[i], row[i]);
    PLIV_addTri(FaceSetList, N_FaceSet, F[i + 1], row[i], F[i]);
  }
  PLIV_addTri(FaceSetList, N_FaceSet, row[N_Div - 1], F[N_Div], row[N_Div]);
  PLIV_addTri(FaceSetList, N_FaceSet, row[N_Div], F[N_Div + 1], F[N_Div]);
  // The new row is one id shorter, so the last entry of currFloor is left stale; the next call,
  // with N_Div one smaller, does not read it.
  memcpy(currFloor, row, (N_Div + 1) * sizeof(int));
  free(row);
}

// Cuts a face into N_Div * N_Div triangles, in rows parallel to the edge n1-n3 that shrink towards
// n2. For N_Div 3 the rows give 5 and 3 triangles and the tip 1, together 9.
void PLIV_tesselate(float *NodeList, int *FaceSetList, int *N_Node, int *N_FaceSet, int N_Div, int n1, int n2, int n3) {
  static const char FuncName[] = {"PLIV_tesselate"};
  // e1 and e2 both run towards n2, so e1[i] and e2[i] are the two ends of row i. Reversing one of
  // them would twist the rows.
  int *e1 = PLIV_divEdge(NodeList, N_Node, n1, n2, N_Div);
  int *e2 = PLIV_divEdge(NodeList, N_Node, n3, n2, N_Div);
  int *e3 = PLIV_divEdge(NodeList, N_Node, n1, n3, N_Div);
  if (!e1 || !e2 || !e3) {
    fprintf(stderr, "Error %s: Failed in PLIV_divEdge.\n", FuncName);
    free(e1);
    free(e2);
    free(e3);
    return;
  }
  int *row = e3;
  for (int i = 1; i < N_Div; ++i)
    PLIV_triangulateRow(NodeList, FaceSetList, N_Node, N_FaceSet, N_Div - i, row, e1[i], e2[i]);
  // After the last row two ids remain below n2 and close the tip. With N_Div 1 the loop does not
  // run and this is the whole face, in the order n3, n2, n1.
  PLIV_addTri(FaceSetList, N_FaceSet, row[1], n2, row[0]);
  free(e1);
  free(e2);
  free(e3);
}

bool PLIV_ProjectToSphere(PLIV_SurfaceObject *SO, const float *ctr, float rad) {
  if (!SO) return false;
  const float c[3] = {ctr ? ctr[0] : 0.0f, ctr ? ctr[1] : 0.0f, ctr ? ctr[2] : 0.0f};
  for (int n = 0; n < SO->N_Node; ++n) {
    float *P = SO->NodeList + 3 * static_cast<size_t>(n);
    float d[3] = {P[0] - c[0], P[1] - c[1], P[2] - c[2]};
    const float L = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    if (L == 0.0f) continue;  // no direction: the node stays on the centre
    if (L != 1.0f)
      for (float &v : d) v /= L;
    // With centre 0 and rad 2, the node (0, 3, 4) has L = 5 and moves to (0, 1.2, 1.6).
    for (int i = 0; i < 3; ++i) P[i] = c[i] + rad * d[i];
  }
  SO->isSphere = 1;
  SO->SphereRadius = rad;
  for (int i = 0; i < 3; ++i) SO->SphereCenter[i] = c[i];
  return true;
}

PLIV_SurfaceObject *PLIV_Bexalite(float r, int depth, const float *cen, const char *bin, int ToSphere) {
  static const char FuncName[] = {"PLIV_Bexalite"};
  const float c[3] = {cen ? cen[0] : 0.0f, cen ? cen[1] : 0.0f, cen ? cen[2] : 0.0f};
  // Exactly "y" selects recursive halving; null or any other text selects the linear split.
  const bool binary = bin && strcmp(bin, "y") == 0;
  long long n_node = 0, T = 0;
  // The counts are settled before anything is allocated, as they size the buffers and later check
  // the result. Binary depth 12, with 335544320 triangles, is the largest that passes the int test
  // below; 13 is refused.
  if (!PLIV_Bexalite_counts(depth, binary, &n_node, &T)) {
    fprintf(stderr, "Error %s: Bad depth %d.\n", FuncName, depth);
    return nullptr;
  }
  // The counters and the node indices are int: refuse what they cannot hold.
  if (3 * T >= INT_MAX || 3 * n_node + 3 >= INT_MAX) {
    fprintf(stderr, "Error %s: Depth %d gives %lld triangles, more than can be held.\n", FuncName, depth, T);
    return nullptr;
  }
  // A sphere is made only where its nodes stay distinct in float and the
  // duplicate-node cells of its coordinates fit a 64-bit integer.
  {
    const double reach = std::max({std::fabs(c[0]), std::fabs(c[1]), std::fabs(c[2])}) + std::fabs(r);
    // About half the final edge length. In binary mode at depth 7 with r = 1, step is 1/256: a
    // centre at the origin gives a ratio of 256, while a centre at x = 1000 gives 256256 and is
    // refused.
    const double step = depth > 0 ? std::fabs(r) / (binary ? std::pow(2.0, depth + 1) : 2.0 * depth) : std::fabs(r);
    if (!std::isfinite(r) || !std::isfinite(reach) || (r != 0.0f && reach / step > 1.0e5)) {
      fprintf(stderr, "Error %s: A sphere of radius %g about (%g, %g, %g) cannot be built at depth %d.\n", FuncName,
              static_cast<double>(r), static_cast<double>(c[0]), static_cast<double>(c[1]), static_cast<double>(c[2]),
              depth);
      return nullptr;
    }
  }
  PLIV_SurfaceObject *SO = PLIV_Alloc_SurfObject_Struct(1);
  if (!SO) {
    fprintf(stderr, "Error %s: Failed to allocate for Surface Object.", FuncName);
    return nullptr;
  }
  // The corners are the cyclic arrangements of (0, ±a, ±b), and a² + b² = r² puts them on the
  // sphere. For r = 1, a is about 0.526, b about 0.851 and the edge e about 1.051.
  const double A = 2.0 * r / 3.804226065180614, B = 3.23606797749979 * r / 3.804226065180614;
  const float a = static_cast<float>(A), b = static_cast<float>(B);
  const double e = std::sqrt((0.0 - a) * (0.0 - a) + (static_cast<double>(a) - b) * (static_cast<double>(a) - b) +
                             static_cast<double>(b) * b);
  g_build = IcoBuild();
  // Half the final edge s. Distinct nodes are at least s apart, so some coordinate differs by s /
  // sqrt(3), about 0.58 s, and they are not merged, while rounding differences stay far below s /
  // 2.
  if (depth > 0) g_build.tol = static_cast<float>(binary ? e / std::pow(2.0, depth + 1) : e / (2.0 * depth));
  g_build.tri_cap = 3 * T;
  g_build.node_cap = 3 * n_node + 3;  // the exact count and one spare node
  int *icosaTri = static_cast<int *>(calloc(static_cast<size_t>(g_build.tri_cap), sizeof(int)));
  float *icosaNode = static_cast<float *>(calloc(static_cast<size_t>(g_build.node_cap), sizeof(float)));
  if (!icosaTri || !icosaNode) {
    fprintf(stderr, "Error %s: Could not allocate for icosaNode and/or icosaTri.\n", FuncName);
    free(icosaTri);
    free(icosaNode);
    PLIV_Free_Surface_Object(SO);
    return nullptr;
  }
  const float off[12][3] = {{0, a, -b}, {0, a, b},  {0, -a, b}, {0, -a, -b}, {-a, b, 0}, {-a, -b, 0},
                            {a, b, 0},  {a, -b, 0}, {b, 0, a},  {-b, 0, -a}, {-b, 0, a}, {b, 0, -a}};
  int nodeCt = -1, triCt = -1;
  // The face tables below refer to these corners by their position in off, so the order of the two
  // must be changed together.
  for (const auto &o : off) PLIV_addNode(icosaNode, &nodeCt, c[0] + o[0], c[1] + o[1], c[2] + o[2]);
  if (depth == 0) {
    static const int faces0[20][3] = {{0, 4, 6},  {1, 6, 4},  {0, 9, 4},  {1, 8, 6},  {0, 3, 9},  {1, 2, 8}, {0, 11, 3},
                                      {1, 10, 2}, {0, 6, 11}, {1, 4, 10}, {2, 7, 8},  {3, 11, 7}, {2, 5, 7}, {3, 7, 5},
                                      {2, 10, 5}, {3, 5, 9},  {4, 9, 10}, {6, 8, 11}, {5, 10, 9}, {7, 11, 8}};
    for (const auto &f : faces0) PLIV_addTri(icosaTri, &triCt, f[0], f[1], f[2]);
  } else {
    static const int faces[20][3] = {{0, 4, 6},  {0, 9, 4},  {0, 3, 9},  {0, 11, 3}, {0, 6, 11}, {1, 6, 4},  {1, 8, 6},
                                     {1, 2, 8},  {1, 10, 2}, {1, 4, 10}, {2, 7, 8},  {2, 5, 7},  {2, 10, 5}, {4, 9, 10},
                                     {5, 10, 9}, {3, 11, 7}, {3, 7, 5},  {3, 5, 9},  {6, 8, 11}, {7, 11, 8}};
    for (const auto &f : faces) {
      if (binary)
        PLIV_binTesselate(icosaNode, icosaTri, &nodeCt, &triCt, depth, 1, f[0], f[1], f[2]);
      else
        PLIV_tesselate(icosaNode, icosaTri, &nodeCt, &triCt, depth, f[0], f[1], f[2]);
    }
  }
  // Read before the reset on the next line, which clears the flag.
  const bool overflow = g_build.overflow;
  g_build = IcoBuild();  // drop the node index
  SO->isSphere = 2;
  SO->SphereRadius = r;
  for (int i = 0; i < 3; ++i) SO->SphereCenter[i] = SO->Center[i] = c[i];
  // SO takes over both buffers here; the error paths from this point on free SO alone.
  SO->NodeList = icosaNode;
  SO->N_Node = (nodeCt + 1) / 3;
  SO->FaceSetList = icosaTri;
  SO->N_FaceSet = (triCt + 1) / 3;
  SO->NodeDim = 3;
  SO->FaceSetDim = 3;
  SO->normdir = 1;
  SO->idcode_str = static_cast<char *>(calloc(50, 1));
  if (SO->idcode_str) UNIQ_idcode_fill(SO->idcode_str);
  // A short tessellation is refused: faces skipped after a failed edge split or row, or triangles pointing at
  // the previous node after a refused node append, would be returned as a complete sphere.
  if (overflow || SO->N_FaceSet != T) {
    fprintf(stderr, "Error %s: Tessellation gave %d triangles and %d nodes, expected %lld and %lld.\n", FuncName,
            SO->N_FaceSet, SO->N_Node, T, n_node);
    PLIV_Free_Surface_Object(SO);
    return nullptr;
  }
  SO->EL = PLIV_Make_Edge_List_eng(SO->FaceSetList, SO->N_FaceSet, SO->N_Node, SO->NodeList, 0, SO->idcode_str);
  if (!SO->EL) {
    fprintf(stderr, "Error %s: Failed in PLIV_Make_Edge_List.\nNeighbor list will not be created\n", FuncName);
    PLIV_Free_Surface_Object(SO);
    return nullptr;
  }
  int trouble = 0;
  // Needed because both splits emit triangles of mixed winding; it works through the edge list,
  // which therefore has to exist first.
  if (!PLIV_MakeConsistent(SO->FaceSetList, SO->N_FaceSet, SO->EL, 0, &trouble)) {
    fprintf(stderr, "Error %s: Failed in PLIV_MakeConsistent.\n", FuncName);
    PLIV_Free_Surface_Object(SO);
    return nullptr;
  }
  // The winding pass keeps the orientation of the first triangle, which the
  // linear grid of depth 1 emits inward: turn a mesh that encloses negative
  // volume outward, as normdir says, and rebuild its edge list.
  if (signed_volume(SO->NodeList, SO->FaceSetList, SO->N_FaceSet, c) < 0.0) {
    // Exchanging the first and third corner reverses the winding: (a, b, c) becomes (c, b, a).
    for (int t = 0; t < SO->N_FaceSet; ++t) std::swap(SO->FaceSetList[3 * t], SO->FaceSetList[3 * t + 2]);
    PLIV_free_Edge_List(SO->EL);
    SO->EL = PLIV_Make_Edge_List_eng(SO->FaceSetList, SO->N_FaceSet, SO->N_Node, SO->NodeList, 0, SO->idcode_str);
    if (!SO->EL) {
      fprintf(stderr, "Error %s: Failed in PLIV_Make_Edge_List.\nNeighbor list will not be created\n", FuncName);
      PLIV_Free_Surface_Object(SO);
      return nullptr;
    }
  }
  SO->MF = PLIV_MemberFaceSets(SO->N_Node, SO->FaceSetList, SO->N_FaceSet, 3, SO->idcode_str);
  if (!SO->MF || !SO->MF->NodeMemberOfFaceSet) {
    fprintf(stderr, "Error %s: Error in PLIV_MemberFaceSets\n", FuncName);
    PLIV_Free_Surface_Object(SO);
    return nullptr;
  }
  // Done before the normals, which are computed from the final node positions. Without it the
  // nodes stay on the flat icosahedron faces and isSphere stays 2.
  if (ToSphere) PLIV_ProjectToSphere(SO, c, r);
  PLIV_SurfNormResult nr = PLIV_SurfNorm(SO->NodeList, SO->N_Node, SO->FaceSetList, SO->N_FaceSet);
  SO->NodeNormList = nr.NodeNormList;
  SO->FaceNormList = nr.FaceNormList;
  // A failure here is reported but not fatal: the surface is still returned, so a caller that
  // needs FN must test it.
  SO->FN = PLIV_Build_FirstNeighb(SO->EL, SO->N_Node, SO->idcode_str, 1);
  if (!SO->FN) fprintf(stderr, "Error %s: Failed in creating neighb list.\n", FuncName);
  return SO;
}
