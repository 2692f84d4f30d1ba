/*
 * Estimates the smoothness of node data by comparing the differences between nearby values with
 * their overall variance. One estimator takes differences along mesh edges, the other between
 * successive crossings of slices across the three axes. Both check the surface, form the variance
 * within the mask, gather the count, sums and mean distance of the differences and pass them to
 * one shared statistic. The dataset function expands each requested column to a full node vector
 * and picks the estimator by a file-wide switch. A negative estimate means that none could be
 * formed.
 */
#include "surface/smoothing/surface_fwhm.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "dataset/statistics.h"
#include "markup/ni_rowtype.h"
#include "runtime/file_system.h"
#include "runtime/prefilter.h"
#include "surface/datasets/surface_dataset_column_tests.h"
#include "surface/datasets/surface_dataset_column_types.h"
#include "surface/datasets/surface_dataset_columns.h"
#include "surface/datasets/surface_dataset_lookups.h"
#include "surface/datasets/surface_dataset_sorted_columns.h"
#include "surface/geometry/node_areas.h"
#include "surface/log/report.h"
#include "surface/log/time_strings.h"
#include "surface/mesh/edge_list.h"
#include "surface/mesh/first_neighbours.h"
#include "surface/objects/surface_metrics.h"
#include "surface/smoothing/plane_slicing.h"

namespace {

// Both switches are shared by the whole process, so a change affects each later estimate, whoever
// asks for it.
int slicewise_switch = 0;
int debug_switch = 0;

const char module_name[] = "PLIV_GeomComp";

// A has-row mask that keeps every node is no mask at all.
bool keeps_every_node(const unsigned char *mask, int N_Node) {
  for (int i = 0; i < N_Node; ++i)
    if (!mask[i]) return false;
  return true;
}

// Head and text on standard error, not logged.
__attribute__((format(printf, 4, 5))) void geom_report(int kind, const char *routine, int line, const char *fmt, ...) {
  // A kind other than the three named is printed as an error; only a notice carries the time.
  switch (kind) {
    case MLK_Notice:
      std::fprintf(stderr, "++     Notice %s (%s:%d @%s):\n", routine, module_name, line, PLIV_time());
      break;
    case MLK_Warning: std::fprintf(stderr, "oo     Warning %s (%s:%d):\n", routine, module_name, line); break;
    case MLK_Critical: std::fprintf(stderr, "**     Critical %s (%s:%d):\n", routine, module_name, line); break;
    default: std::fprintf(stderr, "--     Error %s (%s:%d):\n", routine, module_name, line); break;
  }
  va_list ap;
  va_start(ap, fmt);
  std::vfprintf(stderr, fmt, ap);
  va_end(ap);
}

// The debug file of an estimator, opened only when the debug switch is set;
// an existing file is replaced only when overwriting is allowed.
FILE *open_debug_file(const char *routine) {
  // Null stands for no debug output, here and after the failures below, and the estimators carry
  // on without the file.
  if (!debug_switch) return nullptr;
  geom_report(MLK_Warning, routine, __LINE__, "Function in debug mode. File of same name created!\n\n");
  if (THD_name_exists(routine) && !THD_overwrite_allowed()) {
    geom_report(MLK_Error, routine, __LINE__, "Debug file %s exists; not replaced without -overwrite.\n", routine);
    return nullptr;
  }
  FILE *f = std::fopen(routine, "w");
  if (f == nullptr) {
    geom_report(MLK_Error, routine, __LINE__, "Could not open debug file %s for writing.\n", routine);
    return nullptr;
  }
  std::fprintf(f, "#--------------------\n#n1   n2  SegLen   dfds\n");
  return f;
}

// The shared statistic of the estimators: FWHM from the data variance and
// the sums of counts differences taken a mean distance ds apart.
float fwhm_statistic(const char *routine, int N_Node, double var, int counts, double s, double ss, double ds,
                     FILE *dbg) {
  // Sample variance of the differences. With fewer than 36 of them it stays 0, which makes arg 1
  // further down and the result -1.
  double varss = 0.0;
  if (counts >= 36) varss = (ss - s * s / counts) / (counts - 1);
  // Independent neighbours give varss near 2 var. The ratio is turned so that it is at least 1:
  // varss = 8 var and varss = var / 2 both give 4.
  const float ratio =
      static_cast<float>(varss / (2.0 * var) > 2.0 * var / varss ? varss / (2.0 * var) : 2.0 * var / varss);
  // The full node count, not the number of nodes in the mask, serves as both degrees of freedom.
  const float aux[3] = {static_cast<float>(N_Node), static_cast<float>(N_Node), 0.0f};
  const double p = THD_stat_to_pval(ratio, FUNC_FT_TYPE, aux);
  if (p > 0.01) {
    // F is the ratio that chance alone exceeds in 1% of cases. Putting varss = 2 var / F into the
    // formula used below gives the FWHM, in units of ds, that noise can still reach.
    const double F = THD_pval_to_stat(0.01f, FUNC_FT_TYPE, aux);
    const float fwhm0 = static_cast<float>(2.35482 * std::sqrt(-1.0 / (4.0 * std::log(1.0 - 0.5 * 2.0 / F))));
    geom_report(MLK_Notice, routine, __LINE__,
                "   Distribution of data is possibly random noise (p=%f)\n   Expect fwhm to be no different from 0 \n"
                "   FWHM values up to %.2f(segments) or %.2f(mm)\n   are likely meaningless (at p=0.01) on this "
                "mesh.\n\n",
                p, fwhm0, fwhm0 * ds);
  }
  // With varss = var, arg is 0.5, the root is sqrt(1 / (4 * 0.6931)) = 0.6006 and the FWHM is
  // 2.35482 * 0.6006 = 1.414 times ds. Smaller differences move arg towards 1 and raise the FWHM.
  const double arg = 1.0 - 0.5 * varss / var;
  double ssf;
  // The formula needs arg strictly between 0 and 1. At or below 0 the neighbours differ at least
  // as much as independent values would: that is reported as FWHM 0 when chance can explain it,
  // and as -1 otherwise.
  if (arg <= 0.0 || arg >= 1.0)
    ssf = (arg <= 0.0 && p > 0.01) ? 0.0 : -1.0;
  else
    ssf = 2.35482 * std::sqrt(-1.0 / (4.0 * std::log(arg))) * ds;
  if (dbg != nullptr)
    std::fprintf(dbg, "#counts=%d\n#var=%f\n#varss=%f\n#ds=%.3f\n#arg=%.3f\n#ss=%f\n", counts, var, varss, ds, arg,
                 ssf);
  return static_cast<float>(ssf);
}

// Edge list, neighbours, member faces and triangle areas on the surface,
// made by the surface metrics engine where missing.
bool surface_accessories(PLIV_SurfaceObject *SO, const char *FuncName) {
  bool ok = true;
  // The second request is made only when the first has succeeded.
  if (SO->FN == nullptr || SO->EL == nullptr)
    ok = PLIV_Mensoral_eng(SO, "EdgeList", nullptr, 0, PLIV_Mensoral_dset_list());
  if (ok && (SO->MF == nullptr || SO->PolyArea == nullptr))
    ok = PLIV_Mensoral_eng(SO, "MemberFace|PolyArea", nullptr, 0, PLIV_Mensoral_dset_list());
  if (!ok) {
    PLIV_report(MLK_Error, MLA_Log, FuncName, module_name, __LINE__, "Failed to create needed accessories");
    return false;
  }
  // Checked even after the engine reports success, because the estimators go on to read FN and EL
  // without further tests.
  if (SO->FN == nullptr || SO->EL == nullptr || SO->MF == nullptr || SO->PolyArea == nullptr) {
    geom_report(MLK_Error, FuncName, __LINE__,
                "J'ai besoin des voisins(%p) et des cotes (%p), cherie\nEt en plus, MF(%p) and PolyArea(%p)",
                static_cast<void *>(SO->FN), static_cast<void *>(SO->EL), static_cast<void *>(SO->MF),
                static_cast<void *>(SO->PolyArea));
    return false;
  }
  // Neighbour numbers index the data and the mask directly, so the list has to cover each node and
  // name only nodes of this surface.
  if (SO->FN->N_Node < SO->N_Node || !PLIV_FirstNeighb_rings_in_range(FuncName, SO->FN, SO->N_Node)) return false;
  return true;
}

// True when the data and the surface (with its edge list) are there; an
// error report otherwise.
bool usable_input(PLIV_SurfaceObject *SO, const float *fim, const char *FuncName) {
  if (fim == nullptr || SO == nullptr) {
    geom_report(MLK_Error, FuncName, __LINE__, "NULL input fim=%p, SO=%p\n", static_cast<const void *>(fim),
                static_cast<void *>(SO));
    return false;
  }
  return surface_accessories(SO, FuncName);
}

// The variance of the data over the mask's nodes; 0 or less when it cannot
// be formed (fewer than 9 nodes, all zero, constant, or a value that is not
// finite, which is reported).
double masked_variance(const PLIV_SurfaceObject *SO, const float *fim, const unsigned char *mask,
                       const char *FuncName) {
  int n = 0;
  double sum = 0.0, sum2 = 0.0;
  for (int k = 0; k < SO->N_Node; ++k) {
    if (mask != nullptr && !mask[k]) continue;
    ++n;
    sum += fim[k];
    // Widened before multiplying, since the square of a large float such as 1e30 would overflow in
    // single precision.
    sum2 += static_cast<double>(fim[k]) * fim[k];
  }
  if (!std::isfinite(sum2)) {  // a NaN or infinite value would make every sum meaningless
    geom_report(MLK_Error, FuncName, __LINE__, "Data hold NaN or infinite values; no FWHM estimate.\n");
    return -1.0;
  }
  if (n < 9 || sum2 <= 0.0) return -1.0;
  // The values 1 to 9 have sum 45 and sum of squares 285, which gives (285 - 2025 / 9) / 8 = 7.5.
  return (sum2 - sum * sum / n) / (n - 1);
}

// Row of the edge {a, b} in the run of rows of its smaller node: the last
// match, or -1.
int edge_row(const PLIV_EDGE_LIST *EL, int a, int b) {
  // Ordering the pair makes {a, b} and {b, a} find the same row; the marks that count an edge once
  // depend on this.
  const int lo = a < b ? a : b, hi = a < b ? b : a;
  if (lo < 0 || lo >= EL->N_ELloc) return -1;
  const int start = EL->ELloc[lo];
  if (start < 0 || start >= EL->N_EL) return -1;
  int found = -1;
  // The scan ends where the first column changes, so the rows of one smaller node must lie
  // together from ELloc on.
  for (int r = start; r < EL->N_EL && EL->EL[r][0] == lo; ++r)
    if (EL->EL[r][1] == hi) found = r;
  return found;
}

}  // namespace

// Only the dataset function consults this switch; a direct call to either estimator is not
// affected by it.
void PLIV_FWHM_set_slicewise(int v) { slicewise_switch = v; }
int PLIV_FWHM_get_slicewise(void) { return slicewise_switch; }
void PLIV_FWHM_set_debug(int v) { debug_switch = v; }
int PLIV_FWHM_get_debug(void) { return debug_switch; }

namespace {

// Every node's neighbours and the edge-list row of each pair, in flat
// arrays, for estimating several fields on one surface.
struct EdgePairs {
  // The pairs of node k occupy off[k] up to but not including off[k + 1] in nb and row. Two nodes
  // with 2 and 3 neighbours give off = 0, 2, 5.
  std::vector<int> off, nb, row;
};

EdgePairs edge_pairs(const PLIV_SurfaceObject *SO) {
  EdgePairs p;
  const PLIV_NODE_FIRST_NEIGHB *FN = SO->FN;
  p.off.assign(static_cast<size_t>(SO->N_Node) + 1, 0);
  for (int k = 0; k < SO->N_Node; ++k) {
    for (int jj = 0; jj < FN->N_Neighb[k]; ++jj) {
      const int j = FN->FirstNeighb[k][jj];
      p.nb.push_back(j);
      // A pair without an edge is stored as -1 and not reported here; it fails an estimate only if
      // both its nodes are in the mask.
      p.row.push_back(edge_row(SO->EL, k, j));
    }
    p.off[k + 1] = static_cast<int>(p.nb.size());
  }
  return p;
}

// Estimates from differences along edges. A table passed in pairs must come from the same surface,
// because its rows index that surface's edge list; with null a table is built for this call.
float estimate_1dif(PLIV_SurfaceObject *SO, const float *fim, const unsigned char *mask, int nodup,
                    const EdgePairs *pairs) {
  static const char FuncName[] = {"PLIV_estimate_FWHM_1dif"};
  FILE *dbg = open_debug_file(FuncName);
  // Refers to dbg itself and closes the file on each way out, including the early returns.
  struct Closer {
    FILE *&f;
    ~Closer() {
      if (f) std::fclose(f);
    }
  } closer{dbg};
  if (!usable_input(SO, fim, FuncName)) return -1.0f;
  const PLIV_EDGE_LIST *EL = SO->EL;

  const double var = masked_variance(SO, fim, mask, FuncName);
  if (var <= 0.0) return -1.0f;

  std::vector<unsigned char> visited;
  if (nodup) visited.assign(static_cast<size_t>(EL->N_EL), 0);

  int counts = 0;
  double len = 0.0, s = 0.0, ss = 0.0;
  const EdgePairs own = pairs != nullptr ? EdgePairs{} : edge_pairs(SO);
  const EdgePairs &P = pairs != nullptr ? *pairs : own;
  for (int k = 0; k < SO->N_Node; ++k) {
    if (mask != nullptr && !mask[k]) continue;
    for (int jj = P.off[k]; jj < P.off[k + 1]; ++jj) {
      const int j = P.nb[jj];
      // Both ends have to be in the mask, so no difference reaches across its border.
      if (mask != nullptr && !mask[j]) continue;
      const int e = P.row[jj];
      if (e < 0) {
        geom_report(MLK_Error, FuncName, __LINE__,
                    "Could not find segment between nodes %d and %d\nThis should not happen.\n", k, j);
        return -1.0f;
      }
      // An edge listed by both of its nodes is met twice with opposite signs: values 1 and 4 add 3
      // and -3, so counts grows by 2, s by 0 and ss by 18. With nodup only the first meeting
      // counts, adding 1, 3 and 9.
      if (nodup) {
        if (visited[e]) continue;
        visited[e] = 1;
      }
      const double d = static_cast<double>(fim[j]) - static_cast<double>(fim[k]);
      ++counts;
      len += EL->Le[e];
      s += d;
      ss += d * d;
      if (dbg) std::fprintf(dbg, "%5d %5d   %.3f  %.3f\n", k, j, EL->Le[e], d);
    }
  }
  // No neighbouring pair lies within the mask, and the mean distance below would divide by zero.
  if (counts == 0) return -1.0f;
  const double ds = len / counts;
  return fwhm_statistic(FuncName, SO->N_Node, var, counts, s, ss, ds, dbg);
}

}  // namespace

float PLIV_estimate_FWHM_1dif(PLIV_SurfaceObject *SO, const float *fim, const unsigned char *mask, int nodup) {
  return estimate_1dif(SO, fim, mask, nodup, nullptr);
}

// Makes one estimate per axis and returns their mean. When given, strips holds three lists, one
// per axis, which are used instead of slicing and stay with the caller; a null entry leaves its
// axis at -1 and so fails the whole estimate. The three values reach fwhm_xyz only on success.
float PLIV_estimate_slice_FWHM_1dif(PLIV_SurfaceObject *SO, const float *fim, const unsigned char *mask, int unused,
                                    float *fwhm_xyz, DList **strips) {
  static const char FuncName[] = {"PLIV_estimate_slice_FWHM_1dif"};
  (void)unused;
  FILE *dbg = open_debug_file(FuncName);
  struct Closer {
    FILE *&f;
    ~Closer() {
      if (f) std::fclose(f);
    }
  } closer{dbg};
  if (!usable_input(SO, fim, FuncName)) return -1.0f;
  const PLIV_EDGE_LIST *EL = SO->EL;
  const double var = masked_variance(SO, fim, mask, FuncName);
  if (var <= 0.0) return -1.0f;

  auto in_mask = [mask](int node) { return mask == nullptr || mask[node] != 0; };
  // Interpolates the data at a crossing: pt[3] is the fraction of the way from the edge's first
  // node to its second. Node values 2 and 6 with a fraction of 0.25 give 3.
  auto value_at = [fim, EL](intptr_t e, const float *pt) {
    return (1.0 - pt[3]) * fim[EL->EL[e][0]] + static_cast<double>(pt[3]) * fim[EL->EL[e][1]];
  };
  float est[3] = {-1.0f, -1.0f, -1.0f};
  for (int k = 0; k < 3; ++k) {
    DList *list = strips != nullptr ? strips[k] : nullptr;
    if (strips == nullptr) {
      // Coefficients of the plane through the surface centre at right angles to axis k; for k = 0
      // it is x - Center[0] = 0.
      float plane[4] = {k == 0 ? 1.0f : 0.0f, k == 1 ? 1.0f : 0.0f, k == 2 ? 1.0f : 0.0f, -SO->Center[k]};
      list = PLIV_SliceAlongPlane(SO, plane, EL->AvgLe);
      if (list == nullptr) {
        geom_report(MLK_Error, FuncName, __LINE__, "Failed to slice along plane\n");
        return -1.0f;
      }
    }
    int counts = 0;
    double len = 0.0, s = 0.0, ss = 0.0;
    for (DListElmt *se = list != nullptr ? list->head : nullptr; se != nullptr; se = se->next) {
      const PLIV_EDGE_STRIP *strip = static_cast<const PLIV_EDGE_STRIP *>(se->data);
      // A single crossing forms no pair, and the two lists must be equally long because they are
      // walked in step below.
      if (strip == nullptr || strip->Edges->size < 2 || strip->Points->size != strip->Edges->size) continue;
      // A closed strip pairs its last crossing with its first as well.
      const bool closed = PLIV_isEdgeStripClosed(strip->Edges, SO);
      DListElmt *e1 = strip->Edges->head, *p1 = strip->Points->head;
      while (e1 != nullptr) {
        DListElmt *e2 = e1->next, *p2 = p1->next;
        if (e2 == nullptr) {
          if (!closed || e1 == strip->Edges->head) break;
          e2 = strip->Edges->head;
          p2 = strip->Points->head;
        }
        // The list elements carry edge row numbers in the pointer values themselves, so they are
        // converted and not dereferenced.
        const intptr_t a = reinterpret_cast<intptr_t>(e1->data), b = reinterpret_cast<intptr_t>(e2->data);
        // Each crossing mixes the values of two nodes, so all four nodes of the pair must be in
        // the mask.
        if (a >= 0 && b >= 0 && a < EL->N_EL && b < EL->N_EL &&
            (mask == nullptr ||
             (in_mask(EL->EL[a][0]) && in_mask(EL->EL[a][1]) && in_mask(EL->EL[b][0]) && in_mask(EL->EL[b][1])))) {
          const float *P1 = static_cast<const float *>(p1->data), *P2 = static_cast<const float *>(p2->data);
          const float dx = P2[0] - P1[0], dy = P2[1] - P1[1], dz = P2[2] - P1[2];
          const float dist = std::sqrt(dx * dx + dy * dy + dz * dz);
          const double d = value_at(b, P2) - value_at(a, P1);
          ++counts;
          len += dist;
          s += d;
          ss += d * d;
          if (dbg)
            std::fprintf(dbg, "%5d %5d %5d %5d   %.3f  %.3f\n", EL->EL[a][0], EL->EL[a][1], EL->EL[b][0], EL->EL[b][1],
                         dist, d);
        }
        if (e1->next == nullptr) break;  // the closing pair was the last
        e1 = e1->next;
        p1 = p1->next;
      }
    }
    // The pairs of all strips along this axis are pooled into one statistic; an axis without pairs
    // keeps its -1.
    if (counts > 0) est[k] = fwhm_statistic(FuncName, SO->N_Node, var, counts, s, ss, len / counts, dbg);
    // Only a list sliced here is released; dlist_destroy empties it and the head is freed
    // separately.
    if (strips == nullptr && list != nullptr) {
      dlist_destroy(list);
      std::free(list);
    }
  }
  // One failed axis fails the whole estimate, so a -1 never enters the mean.
  if (est[0] < 0.0f || est[1] < 0.0f || est[2] < 0.0f) return -1.0f;
  if (fwhm_xyz != nullptr)
    for (int k = 0; k < 3; ++k) fwhm_xyz[k] = est[k];
  return (est[0] + est[1] + est[2]) / 3.0f;
}

// Returns a new array with one FWHM per entry of icols, in that order, which the caller frees;
// null means that setup, reading a column or the mask failed. A column whose estimate fails keeps
// its place with a negative value. The caller's mask may be changed on the way.
float *PLIV_estimate_dset_FWHM_1dif(PLIV_SurfaceObject *SO, PLIV_DSET *dset, const int *icols, int N_icols,
                                    unsigned char *mask, int nodup) {
  static const char FuncName[] = {"PLIV_estimate_dset_FWHM_1dif"};
  if (dset == nullptr || SO == nullptr) {
    geom_report(MLK_Error, FuncName, __LINE__, "NULL input fim=%p, SO=%p\n", static_cast<const void *>(dset),
                static_cast<void *>(SO));
    return nullptr;
  }
  // Lists made here are stored on the surface and remain for later calls. The edge list comes
  // first because the neighbours are built from it.
  if (SO->EL == nullptr) {
    if (SO->FaceSetList != nullptr && SO->N_FaceSet > 0)
      SO->EL = PLIV_Make_Edge_List_eng(SO->FaceSetList, SO->N_FaceSet, SO->N_Node, SO->NodeList, 0, SO->idcode_str);
    if (SO->EL == nullptr) {
      geom_report(MLK_Error, FuncName, __LINE__, "Failed to create Edge_List\n");
      return nullptr;
    }
  }
  if (SO->FN == nullptr) {
    SO->FN = PLIV_Build_FirstNeighb(SO->EL, SO->N_Node, SO->idcode_str, 0);
    if (SO->FN == nullptr) {
      geom_report(MLK_Error, FuncName, __LINE__, "Failed to create FirstNeighb\n");
      return nullptr;
    }
  }
  if (icols == nullptr || N_icols < 1) {
    geom_report(MLK_Error, FuncName, __LINE__, "No columns to estimate\n");
    return nullptr;
  }
  float *fwhmv = static_cast<float *>(std::calloc(static_cast<size_t>(N_icols), sizeof(float)));
  if (fwhmv == nullptr) {
    geom_report(MLK_Error, FuncName, __LINE__, "Failed to callocate\n");
    return nullptr;
  }
  unsigned char *dset_mask = nullptr;
  const unsigned char *use_mask = mask;
  EdgePairs pairs;
  // The table depends on the mesh alone, so one serves all columns. With a neighbour list that is
  // too short it stays empty, and the estimator's own surface check then returns -1.
  if (!slicewise_switch && SO->FN->N_Node >= SO->N_Node) pairs = edge_pairs(SO);
  for (int k = 0; k < N_icols; ++k) {
    float *col = PLIV_DsetCol2Float(dset, icols[k], 1);
    if (col == nullptr) {
      PLIV_report(MLK_Critical, MLA_Log, FuncName, module_name, __LINE__, "Failed to get copy of column. Woe to thee!");
      std::free(fwhmv);
      std::free(dset_mask);
      return nullptr;
    }
    // Spreads the rows over N_Node values, with 0 at nodes that have no row. The has-row mask is
    // requested with the first column only and serves the others too.
    if (!PLIV_MakeSparseColumnFullSorted(&col, dset->dnel->vec_filled, 0.0f, k == 0 ? &dset_mask : nullptr, dset,
                                         SO->N_Node)) {
      geom_report(MLK_Error, FuncName, __LINE__, "Failed to get full column vector\n");
      std::free(col);
      std::free(fwhmv);
      std::free(dset_mask);
      return nullptr;
    }
    // Dropping a full mask leaves use_mask null when the caller gave none, so the estimators skip
    // the mask tests.
    if (k == 0 && dset_mask != nullptr && keeps_every_node(dset_mask, SO->N_Node)) {
      std::free(dset_mask);
      dset_mask = nullptr;
    }
    if (k == 0) {
      if (dset_mask != nullptr && mask != nullptr) {
        // Nodes without a row are cleared in the caller's own mask, otherwise their filler zeros
        // would count as data. A mask 1 1 1 with rows for nodes 0 and 2 only becomes 1 0 1 and
        // stays so after the return.
        for (int i = 0; i < SO->N_Node; ++i)
          if (!dset_mask[i]) mask[i] = 0;
        use_mask = mask;
      } else if (dset_mask != nullptr) {
        use_mask = dset_mask;
      }
      // Tested once, after the masks are combined, since the combined mask does not change for
      // later columns.
      if (use_mask != nullptr) {
        bool any = false;
        for (int i = 0; i < SO->N_Node && !any; ++i) any = use_mask[i] != 0;
        if (!any) {
          geom_report(MLK_Warning, FuncName, __LINE__, "Empty mask, nothing to do\n");
          std::free(col);
          std::free(fwhmv);
          std::free(dset_mask);
          return nullptr;
        }
      }
    }
    fwhmv[k] = slicewise_switch ? PLIV_estimate_slice_FWHM_1dif(SO, col, use_mask, 0, nullptr, nullptr)
                                : estimate_1dif(SO, col, use_mask, nodup, pairs.off.empty() ? nullptr : &pairs);
    std::free(col);
  }
  std::free(dset_mask);
  return fwhmv;
}
