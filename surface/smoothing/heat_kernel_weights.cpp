/*
 * Each builder turns mesh geometry into one row of weights per node, in the order of that node's
 * neighbour ring, so a row is meaningful only with the same neighbour lists. A shared check runs
 * first, because the loops index coordinates straight from those lists. The heat-kernel builders
 * then fill squared distances, kernel values and their sum for one node at a time, reusing the
 * same scratch arrays, and report nodes with negligible neighbour weight after the last row. The
 * cotangent builder uses triangle angles and areas instead. The surface is only read, and a failed
 * allocation yields null, not a partial table.
 */
#include "surface/smoothing/heat_kernel_weights.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "surface/datasets/value_types.h"
#include "surface/log/arrays_2d.h"
#include "surface/log/report.h"

namespace {

// The checks every builder starts with; false after the logged error.
bool surface_ready(const PLIV_SurfaceObject *SO, const char *FuncName) {
  if (SO == nullptr) {
    PLIV_SL_Err("Null SO");
    return false;
  }
  if (SO->FN == nullptr) {
    PLIV_SL_Err("Null SO->FN");
    return false;
  }
  // The neighbour table may cover more nodes than the surface but not fewer, since every builder
  // reads one ring for each surface node.
  if (SO->NodeList == nullptr || SO->N_Node < 1 || SO->FN->N_Node < SO->N_Node || SO->FN->N_Neighb == nullptr ||
      SO->FN->FirstNeighb == nullptr) {
    PLIV_SL_Err("Neighbour lists do not cover the %d nodes of the surface", SO->N_Node);
    return false;
  }
  // The builders use ring entries as indices into NodeList with no bounds test of their own, so
  // this has to come before them.
  return PLIV_FirstNeighb_rings_in_range(FuncName, SO->FN, SO->N_Node);
}

// Nodes whose neighbour kernels add nothing usable: the first one is shown
// in full, later ones only counted, and the count with some of the nodes
// comes at the end.  Standard error only.
class PrecisionWarnings {
 public:
  PrecisionWarnings(const char *routine, const char *file, int n_node)
      : routine_(routine), file_(file), n_node_(n_node) {}
  void add(int node, double sigma, int line) {
    if (count_ == 0) {
      std::fprintf(stderr, "oo     Warning %s (%s:%d):\n", routine_, file_, line);
      std::fprintf(stderr,
                   "   Weights sum < 1.0f+1e-8 at node %d\n   Mesh may be too coarse for kernel\n   bandwidth of %f "
                   "in float precision.\n   Consider decreasing your number of iterations. \n   Future similar "
                   "warnings are muted, but \n   a count is issued at the end.\n",
                   node, sigma);
    }
    nodes_.push_back(node);
    ++count_;
  }
  void summary(int line) const {
    if (count_ == 0) return;
    std::fprintf(stderr, "oo     Warning %s (%s:%d):\n", routine_, file_, line);
    // The ratio is formed in float and only then widened, so the last printed digits carry float
    // rounding.
    const double pct = static_cast<double>(static_cast<float>(count_) / static_cast<float>(n_node_)) * 100.0;
    std::fprintf(stderr, "    %d precision warnings out of %d nodes forming surface (%.5f %%).\n", count_, n_node_,
                 pct);
    // The returned string belongs to this function and is released with free, not delete.
    char *s = PLIV_ShowMeSome(nodes_.data(), PLIV_int, count_, 20, "Nodes with possible precision problems:\n   ");
    if (s != nullptr) {
      std::fprintf(stderr, "%s\n", s);
      std::free(s);
    }
  }

 private:
  // Both strings are kept as pointers, not copied, so they must outlive this object; the builders
  // pass static arrays and a file name literal.
  const char *routine_;
  const char *file_;
  int n_node_;
  int count_ = 0;
  std::vector<int> nodes_;
};

// Strips the directories from __FILE__; the result points into the literal and must not be freed.
const char *source_name() {
  const char *b = __FILE__;
  for (const char *p = __FILE__; *p; ++p)
    if (*p == '/') b = p + 1;
  return b;
}

// The single-precision builders share this body.
float **single_precision_weights(PLIV_SurfaceObject *SO, float sigma_in, const char *FuncName) {
  if (!surface_ready(SO, FuncName)) return nullptr;
  const PLIV_NODE_FIRST_NEIGHB *FN = SO->FN;
  float **wgt = static_cast<float **>(PLIV_allocate2D(SO->N_Node, FN->N_Neighb_max + 1, 4));
  std::vector<float> dist, kern;
  // Catching here gives a failed scratch allocation the same null return as a failed matrix;
  // otherwise the exception would leave the matrix unreleased.
  try {
    dist.assign(static_cast<size_t>(FN->N_Neighb_max) + 1, 0.0f);
    kern.assign(static_cast<size_t>(FN->N_Neighb_max) + 1, 0.0f);
  } catch (...) {
    PLIV_free2D(wgt, SO->N_Node);
    wgt = nullptr;
  }
  if (wgt == nullptr) {
    PLIV_SL_Crit("Failed to allocate for wgt &/|dist &/|kern");
    return nullptr;
  }
  double sigma = static_cast<double>(sigma_in);
  if (sigma < 1e-5) sigma = 1.0;
  const double D = (sigma + sigma) * sigma;
  PrecisionWarnings warn(FuncName, source_name(), SO->N_Node);
  const float *X = SO->NodeList;
  for (int n = 0; n < SO->N_Node; ++n) {
    const int m = FN->N_Neighb[n];
    const float *pn = X + 3 * n;
    dist[0] = 0.0f;
    for (int j = 0; j < m; ++j) {
      const float *pp = X + 3 * FN->FirstNeighb[n][j];
      const float dx = pp[0] - pn[0], dy = pp[1] - pn[1], dz = pp[2] - pn[2];
      dist[j + 1] = (dx * dx + dy * dy) + dz * dz;
    }
    float S = 0.0f;
    for (int i = 0; i <= m; ++i) {
      // The node's own distance is 0, so kern[0] is 1 and S cannot fall below 1 for finite
      // coordinates. With sigma 1, D is 2; two neighbours at squared distance 2 each give exp(-1)
      // = 0.368, S is 1.736 and the row becomes 0.576, 0.212, 0.212.
      kern[i] = static_cast<float>(std::exp(-static_cast<double>(dist[i]) / D));
      S += kern[i];
    }
    // The next float above 1 is about 1.0000001, so this holds only when the neighbours left S at
    // exactly 1. A node without neighbours is reported too.
    if (static_cast<double>(S) < 1.00000001) warn.add(n, sigma, __LINE__);
    for (int i = 0; i <= m; ++i) wgt[n][i] = kern[i] / S;
  }
  warn.summary(__LINE__);
  return wgt;
}

}  // namespace

double **PLIV_Chung_Smooth_Weights_07(PLIV_SurfaceObject *SO, double sigma) {
  static const char FuncName[] = {"PLIV_Chung_Smooth_Weights_07"};
  if (!surface_ready(SO, FuncName)) return nullptr;
  const PLIV_NODE_FIRST_NEIGHB *FN = SO->FN;
  const size_t width = static_cast<size_t>(FN->N_Neighb_max) + 1;
  // Zeroed row pointers matter when a later row fails: the release then walks all N_Node entries,
  // including those not yet built.
  double **wgt = static_cast<double **>(std::calloc(static_cast<size_t>(SO->N_Node), sizeof(double *)));
  double *dist = static_cast<double *>(std::malloc(width * sizeof(double)));
  double *kern = static_cast<double *>(std::malloc(width * sizeof(double)));
  if (wgt == nullptr || dist == nullptr || kern == nullptr) {
    std::free(wgt);
    std::free(dist);
    std::free(kern);
    PLIV_SL_Crit("Failed to allocate for wgt &/|dist &/|kern");
    return nullptr;
  }
  if (sigma < 1e-5) sigma = 1.0;
  const double D = (sigma + sigma) * sigma;
  PrecisionWarnings warn(FuncName, source_name(), SO->N_Node);
  const float *X = SO->NodeList;
  for (int n = 0; n < SO->N_Node; ++n) {
    const int m = FN->N_Neighb[n];
    const float *pn = X + 3 * n;
    dist[0] = 0.0;
    for (int j = 0; j < m; ++j) {
      const float *pp = X + 3 * FN->FirstNeighb[n][j];
      // The subtraction is in float and only the difference is widened; widening the coordinates
      // first could change the weights slightly.
      const double dx = static_cast<double>(pp[0] - pn[0]);
      const double dy = static_cast<double>(pp[1] - pn[1]);
      const double dz = static_cast<double>(pp[2] - pn[2]);
      dist[j + 1] = (dx * dx + dy * dy) + dz * dz;
    }
    double S = 0.0;
    for (int i = 0; i <= m; ++i) {
      kern[i] = std::exp(-dist[i] / D);
      S += kern[i];
    }
    if (S < 1.00000001) warn.add(n, sigma, __LINE__);
    // The row holds exactly m + 1 entries, unlike the padded single-precision rows, so a reader
    // must stop at this node's own neighbour count.
    wgt[n] = static_cast<double *>(std::malloc(sizeof(double) * static_cast<size_t>(m + 1)));
    if (wgt[n] == nullptr) {  // a row that cannot be made: nothing partial is returned
      PLIV_free2D(wgt, SO->N_Node);
      std::free(dist);
      std::free(kern);
      PLIV_SL_Crit("Failed to allocate for wgt &/|dist &/|kern");
      return nullptr;
    }
    for (int i = 0; i <= m; ++i) wgt[n][i] = kern[i] / S;
  }
  std::free(dist);
  std::free(kern);
  warn.summary(__LINE__);
  return wgt;
}

float **PLIV_Chung_Smooth_Weights_05_Pre_07(PLIV_SurfaceObject *SO, float sigma) {
  static const char FuncName[] = {"PLIV_Chung_Smooth_Weights_05_Pre_07"};
  return single_precision_weights(SO, sigma, FuncName);
}

float **PLIV_Chung_Smooth_Weights_05_single(PLIV_SurfaceObject *SO, float sigma) {
  static const char FuncName[] = {"PLIV_Chung_Smooth_Weights_05_single"};
  return single_precision_weights(SO, sigma, FuncName);
}

float **PLIV_Chung_Smooth_Weights(PLIV_SurfaceObject *SO) {
  static const char FuncName[] = {"PLIV_Chung_Smooth_Weights"};
  if (!surface_ready(SO, FuncName)) return nullptr;
  const PLIV_NODE_FIRST_NEIGHB *FN = SO->FN;
  const int mmax = FN->N_Neighb_max;
  float **wgt = static_cast<float **>(PLIV_allocate2D(SO->N_Node, mmax > 0 ? mmax : 0, 4));
  std::vector<float> ring, cotan;
  try {
    ring.assign(3 * (static_cast<size_t>(mmax) + 2), 0.0f);
    cotan.assign(static_cast<size_t>(mmax) + 1, 0.0f);
  } catch (...) {
    PLIV_free2D(wgt, SO->N_Node);
    wgt = nullptr;
  }
  if (wgt == nullptr) {
    PLIV_SL_Crit("Failed to allocate for wgt &/|coord_nbr &/|cotan");
    return nullptr;
  }
  const float *X = SO->NodeList;
  // ring slot k + 1 holds P_k, slot 0 holds P_{m-1} and slot m + 1 holds P_0
  auto P = [&ring](int k) { return ring.data() + 3 * (k + 1); };
  // Cotangent of the angle at Q in the triangle formed by the origin (node n), Q and V: dot
  // product over cross product length of Q and Q - V. For Q = (1,0,0) and V = (0,1,0), both are 1,
  // giving 1, the cotangent of 45 degrees.
  auto cot_at = [](const float *Q, const float *V) {
    const float B[3] = {Q[0] - V[0], Q[1] - V[1], Q[2] - V[2]};
    const float dot = Q[0] * B[0] + Q[1] * B[1] + Q[2] * B[2];
    const float cx = Q[1] * B[2] - Q[2] * B[1], cy = Q[2] * B[0] - Q[0] * B[2], cz = Q[0] * B[1] - Q[1] * B[0];
    return dot / std::sqrt(cx * cx + cy * cy + cz * cz);
  };
  for (int n = 0; n < SO->N_Node; ++n) {
    const int m = FN->N_Neighb[n];
    // Skipping keeps the row at zero and avoids wrapping an empty ring and dividing by a zero
    // area.
    if (m <= 0) continue;
    const float *pn = X + 3 * n;
    for (int k = 0; k < m; ++k) {
      const float *pp = X + 3 * FN->FirstNeighb[n][k];
      for (int c = 0; c < 3; ++c) P(k)[c] = pp[c] - pn[c];
    }
    // The ring is treated as closed, so the last and first neighbours must also form a triangle
    // with n. The two copies let the loop below read j - 1 and j + 1 without a modulo.
    for (int c = 0; c < 3; ++c) {
      P(-1)[c] = P(m - 1)[c];
      P(m)[c] = P(0)[c];
    }
    float area = 0.0f;
    for (int j = 0; j < m; ++j) {
      const float *V = P(j), *Qn = P(j + 1), *Qp = P(j - 1);
      cotan[j] = cot_at(Qn, V) + cot_at(Qp, V);
      const float B[3] = {Qn[0] - V[0], Qn[1] - V[1], Qn[2] - V[2]};
      const float cx = Qn[1] * B[2] - Qn[2] * B[1], cy = Qn[2] * B[0] - Qn[0] * B[2], cz = Qn[0] * B[1] - Qn[1] * B[0];
      // Only the triangle towards the next neighbour is added, so each one in the fan counts once,
      // although its angles serve two different edges.
      area += static_cast<float>(0.5 * static_cast<double>(std::sqrt(cx * cx + cy * cy + cz * cz)));
    }
    // An angle above 90 degrees has a negative cotangent, so weights can be negative. For six
    // equilateral triangles with unit edges, each entry is 1.155 / 2.598 = 0.444 and the row sums
    // to 2.667.
    for (int j = 0; j < m; ++j) wgt[n][j] = cotan[j] / area;
  }
  return wgt;
}
