/*
 * Finds the nodes inside a sphere or box with one linear scan per query, in two independent
 * families. The record queries run gather with their own inside test, then let exact_copy trim its
 * scratch arrays to the number found. The caller-array queries allocate nothing and drop a node at
 * the first axis that is too far out. Their mask forms go through mark, which lends them a scratch
 * index list, while the record sphere query has a mask form of its own. No state is kept between
 * calls.
 */
#include "surface/mesh/regions.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "surface/log/arrays_2d.h"

namespace {

// No memory for the nodes found: the count is 0 and the program stops.
void out_of_memory(const char *FuncName) { PLIV_alloc_problem(FuncName); }

// Copies the first n entries of the scratch arrays into exact-size arrays;
// false when memory runs out (nothing is then left allocated).
bool exact_copy(const int *idx, const float *d, int n, int **nodes, float **dist) {
  // At least one byte is requested because malloc(0) may return null, which the check below would
  // take for a failure. A count of 0 therefore still yields two non-null arrays.
  const size_t cnt = static_cast<size_t>(n);
  *nodes = static_cast<int *>(std::malloc(cnt > 0 ? cnt * sizeof(int) : 1));
  *dist = static_cast<float *>(std::malloc(cnt > 0 ? cnt * sizeof(float) : 1));
  // free accepts null, so this branch serves whether one or both allocations failed.
  if (*nodes == nullptr || *dist == nullptr) {
    std::free(*nodes);
    std::free(*dist);
    *nodes = nullptr;
    *dist = nullptr;
    return false;
  }
  for (int k = 0; k < n; ++k) {
    (*nodes)[k] = idx[k];
    (*dist)[k] = d[k];
  }
  return true;
}

// Runs the test over every node, gathering index and distance of the nodes
// inside; the count, or -1 when the scratch arrays cannot be made.
template <typename Inside>
int gather(const float *NodeList, int nr, const float *c, int **idx, float **dst, Inside inside) {
  // Sized for the worst case of every node inside, and for one entry when nr is 0, so that null
  // can only mean failure.
  const size_t cnt = nr > 0 ? static_cast<size_t>(nr) : 1;
  *idx = static_cast<int *>(std::malloc(cnt * sizeof(int)));
  *dst = static_cast<float *>(std::malloc(cnt * sizeof(float)));
  if (*idx == nullptr || *dst == nullptr) {
    // The pointers are not cleared here, so after -1 a caller must neither read nor free them.
    std::free(*idx);
    std::free(*dst);
    return -1;
  }
  int n = 0;
  for (int k = 0; k < nr; ++k) {
    // 3L makes the index arithmetic long, so 3 * k is not limited to the int range where long is
    // wider.
    const float dx = NodeList[3L * k] - c[0], dy = NodeList[3L * k + 1] - c[1], dz = NodeList[3L * k + 2] - c[2];
    if (!inside(dx, dy, dz)) continue;
    (*idx)[n] = k;
    (*dst)[n] = std::sqrt((dx * dx + dy * dy) + dz * dz);
    ++n;
  }
  return n;
}

}  // namespace

PLIV_IsInSphere PLIV_isinsphere(const float *NodeList, int nr, const float *S_cent, float S_rad, int BoundIn) {
  static const char FuncName[] = "PLIV_isinsphere";
  PLIV_IsInSphere IS{nullptr, 0, nullptr};
  // A negative count is treated as 0. The call still passes through gather and exact_copy, which
  // is how an empty result comes to own arrays; S_cent is not read then, since the loop does not
  // run.
  if (nr < 1) nr = 0;
  if (nr > 0 && (NodeList == nullptr || S_cent == nullptr)) {
    std::fprintf(stderr, "Error %s: NULL input.\n", FuncName);
    return IS;
  }
  int *idx = nullptr;
  float *dst = nullptr;
  // The test uses the same expression as the distance gather stores, so the dist entries agree
  // with the decision. With S_rad 5, an offset of (3, 4, 0) gives d = 5 and is kept only when
  // BoundIn is set.
  const int n = gather(NodeList, nr, S_cent, &idx, &dst, [&](float dx, float dy, float dz) {
    const float d = std::sqrt((dx * dx + dy * dy) + dz * dz);
    return BoundIn ? d <= S_rad : d < S_rad;
  });
  if (n < 0) {
    out_of_memory(FuncName);
    return IS;
  }
  if (exact_copy(idx, dst, n, &IS.nodes, &IS.dist))
    IS.N_nodes = n;
  else
    out_of_memory(FuncName);
  std::free(idx);
  std::free(dst);
  return IS;
}

unsigned char *PLIV_isinsphere_bm(const float *NodeList, int nr, const float *S_cent, float S_rad, int BoundIn) {
  if (NodeList == nullptr || nr < 1 || S_cent == nullptr) return nullptr;
  PLIV_IsInSphere IS = PLIV_isinsphere(NodeList, nr, S_cent, S_rad, BoundIn);
  // Null nodes means the query failed. A sphere that holds no node has a non-null array, and so
  // gives an all-zero mask instead of null.
  if (IS.nodes == nullptr) return nullptr;
  auto *mask = static_cast<unsigned char *>(std::calloc(static_cast<size_t>(nr), 1));
  if (mask != nullptr)
    for (int k = 0; k < IS.N_nodes; ++k) mask[IS.nodes[k]] = 1;
  PLIV_Free_IsInSphere(&IS);
  return mask;
}

// Clearing the pointers and the count makes a second call on the same record harmless.
int PLIV_Free_IsInSphere(PLIV_IsInSphere *IB) {
  if (IB == nullptr) {
    std::fprintf(stderr, "Error PLIV_Free_IsInSphere: pointer to null cannot be freed\n");
    return 0;
  }
  std::free(IB->nodes);
  std::free(IB->dist);
  IB->nodes = nullptr;
  IB->dist = nullptr;
  IB->N_nodes = 0;
  return 1;
}

PLIV_IsInBox PLIV_isinbox(const float *NodeList, int nr, const float *S_cent, const float *S_dim, int BoundIn) {
  static const char FuncName[] = "PLIV_isinbox";
  PLIV_IsInBox IB{nullptr, 0, nullptr};
  // This comes before the pointer checks, so an empty list returns quietly even with null
  // arguments.
  if (nr < 1) return IB;
  if (NodeList == nullptr || S_cent == nullptr || S_dim == nullptr) {
    std::fprintf(stderr, "Error %s: NULL input.\n", FuncName);
    return IB;
  }
  const float hx = 0.5f * S_dim[0], hy = 0.5f * S_dim[1], hz = 0.5f * S_dim[2];
  int *idx = nullptr;
  float *dst = nullptr;
  const int n = gather(NodeList, nr, S_cent, &idx, &dst, [&](float dx, float dy, float dz) {
    // Each margin is the distance left to the nearer face on that axis: positive inside, 0 on the
    // face, negative outside. With S_dim[0] = 4, dx = -2 gives mx = 0, which passes only when
    // BoundIn is set.
    const float mx = hx - std::fabs(dx), my = hy - std::fabs(dy), mz = hz - std::fabs(dz);
    return BoundIn ? (mx >= 0.0f && my >= 0.0f && mz >= 0.0f) : (mx > 0.0f && my > 0.0f && mz > 0.0f);
  });
  if (n < 0) {
    out_of_memory(FuncName);
    return IB;
  }
  // Skipping the copy for n == 0 leaves both arrays null, unlike the sphere query.
  if (n > 0) {
    if (exact_copy(idx, dst, n, &IB.nodes, &IB.dist))
      IB.N_nodes = n;
    else
      out_of_memory(FuncName);
  }
  std::free(idx);
  std::free(dst);
  return IB;
}

int PLIV_Free_IsInBox(PLIV_IsInBox *IB) {
  if (IB == nullptr) {
    std::fprintf(stderr, "Error PLIV_Free_IsInBox: pointer to null cannot be freed\n");
    return 0;
  }
  std::free(IB->nodes);
  std::free(IB->dist);
  IB->nodes = nullptr;
  IB->dist = nullptr;
  IB->N_nodes = 0;
  return 1;
}

// Compares squared distances, so no square root is taken. The per-axis checks are only a quick
// rejection: with S_rad 5, an offset of (4, 4, 0) passes all three, but d2 = 32 exceeds 25 and the
// node is dropped.
int PLIV_nodesinsphere2(const float *XYZ, int nr, const float *S_cent, float S_rad, int *nodesin, float *dinsq) {
  if (XYZ == nullptr || S_cent == nullptr || nodesin == nullptr) return 0;
  const float r2 = S_rad * S_rad;
  int n = 0;
  for (int k = 0; k < nr; ++k) {
    const float dx = XYZ[3L * k] - S_cent[0];
    if (std::fabs(dx) > S_rad) continue;
    const float dy = XYZ[3L * k + 1] - S_cent[1];
    if (std::fabs(dy) > S_rad) continue;
    const float dz = XYZ[3L * k + 2] - S_cent[2];
    if (std::fabs(dz) > S_rad) continue;
    const float d2 = (dx * dx + dy * dy) + dz * dz;
    if (d2 > r2) continue;
    // n never exceeds k, so nr entries are enough, and the indices come out in increasing order.
    nodesin[n] = k;
    if (dinsq) dinsq[n] = d2;
    ++n;
  }
  return n;
}

int PLIV_nodesinbox2(const float *XYZ, int nr, const float *S_cent, const float *S_dim, int *nodesin, float *dinsq) {
  if (XYZ == nullptr || S_cent == nullptr || S_dim == nullptr || nodesin == nullptr) return 0;
  const float hx = 0.5f * S_dim[0], hy = 0.5f * S_dim[1], hz = 0.5f * S_dim[2];
  int n = 0;
  for (int k = 0; k < nr; ++k) {
    const float dx = XYZ[3L * k] - S_cent[0];
    // The same margin form as in PLIV_isinbox with BoundIn set: a margin of exactly 0 stays
    // inside.
    if (hx - std::fabs(dx) < 0.0f) continue;
    const float dy = XYZ[3L * k + 1] - S_cent[1];
    if (hy - std::fabs(dy) < 0.0f) continue;
    const float dz = XYZ[3L * k + 2] - S_cent[2];
    if (hz - std::fabs(dz) < 0.0f) continue;
    nodesin[n] = k;
    if (dinsq) dinsq[n] = (dx * dx + dy * dy) + dz * dz;
    ++n;
  }
  return n;
}

namespace {

// Runs query on a scratch list of nr indices and sets the mask byte of each node it reports. Bytes
// are only ever set, so a mask passed in keeps its earlier marks. nr must be at least 1, which
// both callers check first.
template <typename Query>
unsigned char *mark(int nr, unsigned char *nodemask, Query query) {
  auto *idx = static_cast<int *>(std::malloc(static_cast<size_t>(nr) * sizeof(int)));
  // A null return here does not release nodemask; it still belongs to the caller.
  if (idx == nullptr) return nullptr;
  unsigned char *mask = nodemask;
  if (mask == nullptr) mask = static_cast<unsigned char *>(std::calloc(static_cast<size_t>(nr), 1));
  if (mask != nullptr) {
    const int n = query(idx);
    for (int k = 0; k < n; ++k) mask[idx[k]] = 1;
  }
  std::free(idx);
  return mask;
}

}  // namespace

unsigned char *PLIV_nodesinsphere2_bm(const float *XYZ, int nr, const float *S_cent, float S_rad,
                                      unsigned char *nodemask) {
  if (XYZ == nullptr || nr < 1 || S_cent == nullptr) return nullptr;
  // The squared distances are not needed for a mask, so null is passed for them.
  return mark(nr, nodemask, [&](int *idx) { return PLIV_nodesinsphere2(XYZ, nr, S_cent, S_rad, idx, nullptr); });
}

unsigned char *PLIV_nodesinbox2_bm(const float *XYZ, int nr, const float *S_cent, const float *S_dim,
                                   unsigned char *nodemask) {
  if (XYZ == nullptr || nr < 1 || S_cent == nullptr || S_dim == nullptr) return nullptr;
  return mark(nr, nodemask, [&](int *idx) { return PLIV_nodesinbox2(XYZ, nr, S_cent, S_dim, idx, nullptr); });
}
