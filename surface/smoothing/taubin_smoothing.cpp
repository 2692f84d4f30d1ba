/*
 * Smooths node values over a surface with pairs of passes, one with a positive factor that shrinks
 * and one with a larger negative factor that expands again. PLIV_Taubin_Smooth_SO drives the
 * whole: it derives the two factors from the pass-band value, builds a weight matrix if the scheme
 * has one, runs PLIV_Taubin_Smooth on the coordinates and installs the result. The weight matrix
 * has a row per node and a column per first neighbour, in the order of FirstNeighb. The chosen
 * scheme is kept in a static variable, which the smoothing loop reads when it rebuilds the weights
 * from the moving coordinates.
 */
#include "surface/smoothing/taubin_smoothing.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "surface/datasets/surface_dataset_types.h"
#include "surface/log/arrays_2d.h"
#include "surface/objects/surface_metrics.h"
#include "surface/smoothing/smoothing_link.h"
#include "surface/log/plain_report.h"
#include "surface/log/report.h"
#include "surface/mesh/incidence.h"
#include "surface/objects/surface_normals.h"
#include "surface/smoothing/smoothed_coordinates.h"

namespace {
// Shared by the whole process and left set after a run. A caller that passes its own matrix to
// PLIV_Taubin_Smooth must first select the scheme that built it, since the rebuilding step goes by
// this value.
unsigned char taubin_weights = 0;

// The matrix to fill: the caller's, or a new one stored through wgtp.
float **weight_matrix(PLIV_SurfaceObject *SO, float ***wgtp) {
  // A matrix supplied by the caller is filled in place and must have room for each node's
  // neighbours. That is how the smoothing loop refreshes weights without allocating.
  if (wgtp != nullptr && *wgtp != nullptr) return *wgtp;
  float **w = static_cast<float **>(PLIV_allocate2D(SO->N_Node, std::max(SO->FN->N_Neighb_max, 1), 4));
  if (w != nullptr && wgtp != nullptr) *wgtp = w;
  return w;
}

void normalise_row(float *row, int n, float sum) {
  // A row with zero sum is left alone to avoid dividing by zero. If its weights are all zero, the
  // node simply stays where it is.
  if (sum == 0.0f) return;
  for (int j = 0; j < n; ++j) row[j] /= sum;
}

// Cotangent of the angle at o in the triangle (o, p, n).
double cotangent_at(const float *o, const float *p, const float *n) {
  // Works as dot product over cross product length of the two unit edge vectors. For o = (0,0,0),
  // p = (1,0,0), n = (1,1,0) both are about 0.707, giving 1, the cotangent of 45 degrees.
  double u[3] = {p[0] - o[0], p[1] - o[1], p[2] - o[2]};
  double v[3] = {n[0] - o[0], n[1] - o[1], n[2] - o[2]};
  const double lu = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
  const double lv = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  for (int c = 0; c < 3; ++c) {
    if (lu != 0.0) u[c] /= lu;
    if (lv != 0.0) v[c] /= lv;
  }
  const double cx = u[1] * v[2] - u[2] * v[1], cy = u[2] * v[0] - u[0] * v[2], cz = u[0] * v[1] - u[1] * v[0];
  const double cr = std::sqrt(cx * cx + cy * cy + cz * cz);
  // Collapsed or flat triangles have no usable angle and count as 0, which also covers a
  // zero-length edge.
  if (cr <= 1e-11) return 0.0;
  return (u[0] * v[0] + u[1] * v[1] + u[2] * v[2]) / cr;
}
}  // namespace

unsigned char PLIV_Get_Taubin_Weights(void) { return taubin_weights; }
void PLIV_Set_Taubin_Weights(unsigned char scheme) { taubin_weights = scheme; }

bool PLIV_Taubin_Smooth_Coef(float kpb, float *lambda, float *mu) {
  static const char FuncName[] = {"PLIV_Taubin_Smooth_Coef"};
  const float k = kpb;
  if (k < 0) {
    PLIV_SL_Err("k < 0");
    return false;
  }
  const float k2 = k * k;
  // This equals (k - 2)(k - 10), so values of k strictly between 2 and 10 have no real solution.
  const float Delta = static_cast<float>(static_cast<double>(k) * (-12.0) + k2 + 20.0);
  if (Delta < 0) {
    PLIV_SL_Err("Delta is < 0 for specified k");
    return false;
  }
  // The candidates for lambda are the roots of (5 - 3k) l^2 + k l - 1 = 0. For k = 0.1, Delta is
  // 18.81 and den 9.4, which gives about -0.472 and 0.451.
  const float den = 10.0f - 6.0f * k;
  const double sd = std::sqrt(static_cast<double>(Delta));
  const float r0 = static_cast<float>((-k - sd) / den);
  const float r1 = static_cast<float>((-k + sd) / den);
  if (r0 < 0 && r1 < 0) {
    PLIV_SL_Err("No positive solution for l");
    return false;
  }
  // Solves 1/l + 1/m = k for m, so the gain of a pass pair is exactly 1 at frequency k. With l =
  // 0.451 and k = 0.1, m is about -0.472.
  auto mu_of = [k](float l) { return static_cast<float>(l / (static_cast<double>(l * k) - 1.0)); };
  float l = r0 > r1 ? r0 : r1;
  float m = mu_of(l);
  *lambda = l;
  *mu = m;
  // The smaller root is tried only when the larger one gives no negative mu. Both outputs are
  // already written by then, so a caller must go by the return value and not by their contents.
  if (!(m < 0)) {
    l = r0 > r1 ? r1 : r0;
    m = mu_of(l);
    *lambda = l;
    *mu = m;
    if (!(m < 0)) {
      PLIV_SL_Err("No good solutions found.");
      return false;
    }
  }
  // The expanding factor has to be larger in size than the shrinking one; for k = 0.1 the test
  // reads -0.451 > -0.472.
  if (!(l > 0 && -l > m)) {
    PLIV_SL_Err("Solution did not meet m < -l < 0");
    return false;
  }
  return true;
}

// Tabulates the gain of N_iter passes at frequencies 0 to 0.99 in steps of 0.01. The count must be
// even because a lambda and a mu pass together form one factor, raised to N_iter / 2.
bool PLIV_Taubin_Smooth_TransferFunc(float lambda, float mu, int N_iter, FILE *out) {
  static const char FuncName[] = {"PLIV_Taubin_Smooth_TransferFunc"};
  if (N_iter % 2 != 0) {
    PLIV_SL_Err("N_iter must be even");
    return false;
  }
  if (out == nullptr) out = stdout;
  for (int i = 0; i < 100; ++i) {
    const float k = static_cast<float>(i) / 100.0f;
    const float prod = (1.0f - lambda * k) * (1.0f - mu * k);
    const float f = static_cast<float>(std::pow(static_cast<double>(prod), N_iter / 2));
    std::fprintf(out, "%f %f\n", k, f);
  }
  return true;
}

// Weights a neighbour by the inverse of its edge length, then scales the row to sum to 1. Edges of
// length 1 and 2 give 1 and 0.5, hence 2/3 and 1/3. Coordinates are read as packed triples.
float **PLIV_Taubin_Fujiwara_Smooth_Weights(PLIV_SurfaceObject *SO, const float *coord, float ***wgtp) {
  static const char FuncName[] = {"PLIV_Taubin_Fujiwara_Smooth_Weights"};
  if (SO == nullptr) {
    PLIV_SL_Err("Null SO");
    return nullptr;
  }
  if (SO->FN == nullptr) {
    PLIV_SL_Err("Null SO->FN");
    return nullptr;
  }
  PLIV_SL_Note("FUJIWARA!!!!");
  if (coord == nullptr) coord = SO->NodeList;
  float **w = weight_matrix(SO, wgtp);
  if (w == nullptr) {
    PLIV_SL_Crit("Failed to allocate for wgt &/|coord_nbr &/|cotan");
    return nullptr;
  }
  const PLIV_NODE_FIRST_NEIGHB *FN = SO->FN;
  const int nn = std::min(SO->N_Node, FN->N_Node);
  for (int n = 0; n < nn; ++n) {
    if (FN->N_Neighb[n] <= 0) continue;
    const float *a = coord + 3 * static_cast<size_t>(n);
    float sum = 0.0f;
    for (int j = 0; j < FN->N_Neighb[n]; ++j) {
      const float *b = coord + 3 * static_cast<size_t>(FN->FirstNeighb[n][j]);
      const float dx = b[0] - a[0], dy = b[1] - a[1], dz = b[2] - a[2];
      const double d = std::sqrt(static_cast<double>(dx * dx + dy * dy + dz * dz));
      // Nearly coincident nodes get weight 0 instead of a huge inverse that would swamp the row.
      w[n][j] = d > 1e-5 ? static_cast<float>(1.0 / d) : 0.0f;
      sum += w[n][j];
    }
    normalise_row(w[n], FN->N_Neighb[n], sum);
  }
  return w;
}

// Weights the edge from n to p by the cotangents of the angles facing it in its triangles, then
// scales the row to sum to 1. The edge list must exist already, since the triangles at an edge are
// looked up there.
float **PLIV_Taubin_Desbrun_Smooth_Weights(PLIV_SurfaceObject *SO, const float *coord, float ***wgtp) {
  static const char FuncName[] = {"PLIV_Taubin_Desbrun_Smooth_Weights"};
  if (SO == nullptr) {
    PLIV_SL_Err("Null SO");
    return nullptr;
  }
  if (SO->FN == nullptr) {
    PLIV_SL_Err("Null SO->FN");
    return nullptr;
  }
  if (SO->EL == nullptr) {
    PLIV_SL_Err("Failed to find incident triangles!\n");
    return nullptr;
  }
  if (coord == nullptr) coord = SO->NodeList;
  // Has to be decided before weight_matrix runs, because that call may store the new matrix
  // through wgtp and hide who allocated it.
  const bool owned = wgtp == nullptr || *wgtp == nullptr;
  float **w = weight_matrix(SO, wgtp);
  if (w == nullptr) {
    PLIV_SL_Crit("Failed to allocate for wgt");
    return nullptr;
  }
  auto fail = [&]() -> float ** {
    // Only a matrix made by this call is released, and the caller's pointer is cleared with it. A
    // supplied matrix survives, with the rows before the failure already rewritten.
    if (owned) {
      PLIV_free2D(w, SO->N_Node);
      if (wgtp != nullptr) *wgtp = nullptr;
    }
    return nullptr;
  };
  const PLIV_NODE_FIRST_NEIGHB *FN = SO->FN;
  const int nn = std::min(SO->N_Node, FN->N_Node);
  int inci[PLIV_MAX_EDGE_HOSTS];
  for (int n = 0; n < nn; ++n) {
    float sum = 0.0f;
    for (int j = 0; j < FN->N_Neighb[n]; ++j) {
      const int p = FN->FirstNeighb[n][j];
      int N_inci = 0;
      if (!PLIV_Get_Incident(n, p, SO->EL, inci, &N_inci, PLIV_MAX_EDGE_HOSTS, 0, true)) {
        if (n != p) {
          PLIV_SL_Crit("Bad allocation for inci.");
        } else {
          PLIV_SL_Err("Failed to find incident triangles!\n");
        }
        return fail();
      }
      if (N_inci == 0) {
        PLIV_SL_Err("Failed to find incident triangles!\n");
        return fail();
      }
      if (N_inci > 2) PLIV_SL_Warn("Non 2-manifold surface!");
      double cot = 0.0;
      // At most two triangles contribute; any further ones at the same edge are ignored after the
      // warning.
      for (int t = 0; t < std::min(N_inci, 2); ++t) {
        const int *tri = SO->FaceSetList + 3 * static_cast<size_t>(inci[t]);
        // Finds the corner that is neither n nor p, which is where the angle facing the edge lies.
        int o = tri[0];
        for (int c = 0; c < 3; ++c)
          if (tri[c] != n && tri[c] != p) {
            o = tri[c];
            break;
          }
        cot += cotangent_at(coord + 3 * static_cast<size_t>(o), coord + 3 * static_cast<size_t>(p),
                            coord + 3 * static_cast<size_t>(n));
      }
      // Obtuse angles have negative cotangents, so the sum can be zero or below: 120 and 60
      // degrees cancel out. The floor of 0.05 keeps each weight positive and the row sum away from
      // zero.
      w[n][j] = static_cast<float>(std::max(0.05, cot));
      sum += w[n][j];
    }
    normalise_row(w[n], FN->N_Neighb[n], sum);
  }
  return w;
}

float *PLIV_Taubin_Smooth(PLIV_SurfaceObject *SO, float **wgt, float lambda, float mu, const float *fin_orig,
                          int N_iter, int vpn, int d_order, float *fout_final_user, PLIV_COMM_STRUCT *cs,
                          const unsigned char *nmask, unsigned char strict) {
  static const char FuncName[] = {"PLIV_Taubin_Smooth"};
  // An even count also makes the last pass land in fout, as passes alternate between fbuf and
  // fout.
  if (N_iter % 2 != 0) {
    PLIV_SL_Err("N_iter must be an even number\n");
    return nullptr;
  }
  if (SO == nullptr || fin_orig == nullptr) {
    PLIV_SL_Err("NULL SO or fin_orig\n");
    return nullptr;
  }
  if (SO->FN == nullptr) {
    if (!PLIV_Mensoral(SO, "EdgeList|MemberFace", nullptr) || SO->FN == nullptr) {
      PLIV_SL_Err("NULL SO->FN\n");
      return nullptr;
    }
  }
  if (vpn < 1) {
    PLIV_SL_Err("vpn < 1\n");
    return nullptr;
  }
  // The passes write into fout, so sharing it with the input would overwrite the caller's original
  // values.
  if (fout_final_user != nullptr && fout_final_user == fin_orig) {
    PLIV_SL_Err("fout_final_user == fin_orig");
    return nullptr;
  }
  const size_t N = static_cast<size_t>(SO->N_Node);
  float *fout = fout_final_user;
  if (fout == nullptr) {
    fout = static_cast<float *>(std::calloc(N * vpn + 1, sizeof(float)));
    if (fout == nullptr) {
      PLIV_SL_Crit("Failed to allocate for fout_final\n");
      return nullptr;
    }
  }
  if (d_order == PLIV_COLUMN_MAJOR) PLIV_SL_Warn("PLIV_COLUMN_MAJOR has not been thoroughly tested.");
  if (PLIV_smooth_talks(cs)) {
    if (vpn != 3) {
      PLIV_SL_Warn("It does not look like you are smoothing coordinates!\nCommunication halted.");
      cs->Send = 0;
    }
    if (d_order == PLIV_COLUMN_MAJOR) PLIV_SL_Warn("Talking with PLIV_COLUMN_MAJOR has not been tested.");
  }
  // Column-major passes go to the viewer as node triples.
  std::vector<float> triples;
  auto send = [&](const float *v) {
    if (!PLIV_smooth_talks(cs)) return;
    if (d_order == PLIV_ROW_MAJOR) {
      PLIV_smooth_send(SO, cs, v, PLIV_NODE_XYZ, false, FuncName);
      return;
    }
    // The buffer is made on the first column-major send and reused by later passes. If it cannot
    // be allocated, the link is switched off and smoothing goes on.
    if (triples.empty()) {
      try {
        triples.resize(3 * N);
      } catch (...) {
        PLIV_SL_Err("Failed to allocate. Communication Off.\n");
        cs->Send = 0;
        return;
      }
    }
    for (size_t n = 0; n < N; ++n)
      for (int c = 0; c < 3; ++c) triples[3 * n + c] = v[n + c * N];
    PLIV_smooth_send(SO, cs, triples.data(), PLIV_NODE_XYZ, false, FuncName);
  };
  float *fbuf = static_cast<float *>(std::calloc(N * vpn + 1, sizeof(float)));
  if (fbuf == nullptr) {
    PLIV_SL_Crit("Failed to allocate for fbuf\n");
    if (fout != fout_final_user) std::free(fout);
    return nullptr;
  }
  send(fin_orig);
  if (d_order != PLIV_ROW_MAJOR && d_order != PLIV_COLUMN_MAJOR) {
    PLIV_SL_Err("Bad Major, very bad.\n");
    std::free(fbuf);
    if (fout != fout_final_user) std::free(fout);
    return nullptr;
  }
  // A count of zero or below yields null, not a copy of the input. The output is freed only when
  // it was allocated here.
  if (N_iter <= 0) {
    std::free(fbuf);
    if (fout != fout_final_user) std::free(fout);
    return nullptr;
  }
  const PLIV_NODE_FIRST_NEIGHB *FN = SO->FN;
  // Component c of node n sits at n * row_step + c * comp_step. For node 5, component 1, of 100
  // nodes with three values each, that is 16 in row-major and 105 in column-major order.
  const size_t row_step = d_order == PLIV_ROW_MAJOR ? static_cast<size_t>(vpn) : 1;
  const size_t comp_step = d_order == PLIV_ROW_MAJOR ? 1 : N;
  const float *in = fin_orig;
  for (int i = 0; i < N_iter; ++i) {
    float *out = i % 2 == 0 ? fbuf : fout;
    const float f = i % 2 == 0 ? lambda : mu;
    // Weights are rebuilt before each lambda pass except the first, which uses the caller's; the
    // mu pass that follows shares them. The matrix passed in is therefore modified. The current
    // values serve as coordinates here, so weighted smoothing expects row-major node triples.
    if (i % 2 == 0 && i > 0 && wgt != nullptr) {
      float **w = wgt;
      switch (taubin_weights) {
        case PLIV_DESBRUN_WEIGHTS: (void)PLIV_Taubin_Desbrun_Smooth_Weights(SO, in, &w); break;
        case PLIV_FUJIWARA_WEIGHTS: (void)PLIV_Taubin_Fujiwara_Smooth_Weights(SO, in, &w); break;
        default: PLIV_SL_Err("Weights not set"); break;
      }
    }
    for (size_t n = 0; n < N; ++n) {
      const int nnb = static_cast<int>(n) < FN->N_Node ? FN->N_Neighb[n] : 0;
      for (int c = 0; c < vpn; ++c) {
        const size_t at = n * row_step + c * comp_step;
        const float x = in[at];
        // Nodes outside the mask are still copied, because the next pass reads from this buffer.
        if (nmask != nullptr && nmask[n] == 0) {
          out[at] = x;
          continue;
        }
        float L = 0.0f;
        int count = 0;
        for (int j = 0; j < nnb; ++j) {
          const int p = FN->FirstNeighb[n][j];
          // In strict mode neighbours outside the mask exert no pull; otherwise they act as fixed
          // values. Remaining weights are not rescaled, so a weighted node near the mask's border
          // moves less.
          if (nmask != nullptr && strict && nmask[p] == 0) continue;
          const float d = in[static_cast<size_t>(p) * row_step + c * comp_step] - x;
          L += wgt != nullptr ? wgt[n][j] * d : d;
          ++count;
        }
        // Weighted rows are already normalised, while the equal-weight sum must be divided by the
        // neighbours counted. For x = 1, neighbours 2 and 4 and f = 0.45, L is 4 and the result 1
        // + 1.8 / 2 = 1.9. A node without neighbours keeps its value.
        if (wgt != nullptr)
          out[at] = x + f * L;
        else
          out[at] = count > 0 ? x + (f * L) / static_cast<float>(count) : x;
      }
    }
    send(out);
    in = out;
  }
  std::free(fbuf);
  return fout;
}

bool PLIV_Taubin_Smooth_SO(PLIV_SurfaceObject *SO, int scheme, const unsigned char *nmask, unsigned char strict,
                           int N_iter, float kpb) {
  static const char FuncName[] = {"PLIV_Taubin_Smooth_SO"};
  if (SO == nullptr || SO->NodeList == nullptr) {
    PLR_Err("NULL input");
    return false;
  }
  // Zero selects the defaults, 100 passes and a pass-band value of 0.1.
  if (N_iter == 0) N_iter = 100;
  if (kpb == 0.0f) kpb = 0.1f;
  float lambda = 0, mu = 0;
  if (!PLIV_Taubin_Smooth_Coef(kpb, &lambda, &mu)) {
    PLR_Err("Failed to find smoothing coefficients");
    return false;
  }
  float **w = nullptr;
  // Equal weighting leaves w null, which sends PLIV_Taubin_Smooth down its unweighted branch.
  if (scheme < 2) {
    PLIV_Set_Taubin_Weights(PLIV_EQUAL_WEIGHTS);
  } else if (scheme == PLIV_FUJIWARA_WEIGHTS) {
    PLIV_Set_Taubin_Weights(PLIV_FUJIWARA_WEIGHTS);
    if ((w = PLIV_Taubin_Fujiwara_Smooth_Weights(SO, nullptr, nullptr)) == nullptr) {
      PLR_Err("Failed to compute Fujiwara weights.");
      return false;
    }
  } else if (scheme == PLIV_DESBRUN_WEIGHTS) {
    PLIV_Set_Taubin_Weights(PLIV_DESBRUN_WEIGHTS);
    if ((w = PLIV_Taubin_Desbrun_Smooth_Weights(SO, nullptr, nullptr)) == nullptr) {
      PLR_Err("Failed to compute Desbrun weights.");
      return false;
    }
  } else {
    PLR_Err("Weighting method not understood.");
    return false;
  }
  // The result goes to a new array, so NodeList stays intact as input and is unchanged if
  // smoothing fails.
  float *out = PLIV_Taubin_Smooth(SO, w, lambda, mu, SO->NodeList, N_iter, SO->NodeDim, PLIV_ROW_MAJOR, nullptr,
                                  nullptr, nmask, strict);
  if (out == nullptr) {
    PLR_Err("Failed to Taubin smooth");
    PLIV_free2D(w, SO->N_Node);
    return false;
  }
  PLIV_SurfNorm_set_warned(1);
  // The smoothed array is handed over here and not freed by this function; the weights are no
  // longer needed and are released next.
  PLIV_SO_install_smoothed_coords(SO, out, FuncName);
  PLIV_free2D(w, SO->N_Node);
  return true;
}
