/*
 * Computes the mean slope of a value around each surface node, picks ranked extrema out of dataset
 * columns, and grows a cluster outward from a start node. The two dataset routines share one job
 * object: setup gathers distances, columns and node indices, then each column is read into node
 * order, processed and appended, and release hands over the result. The first read has to come
 * before any other use of the mask, because it settles which nodes count. The extrema routine
 * takes its gradients from a supplied dataset or else computes them with the plain gradient
 * routine. The cluster builder stands apart from the job object and consumes the caller's value
 * array as it goes.
 */
#include "surface/stats/node_gradients.h"

#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string>
#include <vector>

#include "markup/ni_element.h"
#include "runtime/messages.h"
#include "runtime/prefilter.h"
#include "runtime/temporary_output_file.h"
#include "surface/datasets/dataset_identity.h"
#include "surface/datasets/surface_dataset_add_columns.h"
#include "surface/datasets/surface_dataset_column_types.h"
#include "surface/datasets/surface_dataset_column_writes.h"
#include "surface/datasets/surface_dataset_copies.h"
#include "surface/datasets/surface_dataset_labels.h"
#include "surface/datasets/surface_dataset_records.h"
#include "surface/datasets/surface_dataset_sorted_columns.h"
#include "surface/datasets/surface_dataset_types.h"
#include "surface/log/arrays_2d.h"
#include "surface/log/plain_report.h"
#include "surface/log/report.h"
#include "surface/mesh/index_sort.h"
#include "surface/objects/geodesic_offsets.h"
#include "surface/objects/surface_metrics.h"
#include "surface/smoothing/surface_fwhm.h"

// For each node, averages (own value - neighbour value) / distance over its unmasked first
// neighbours, so a node standing above its surroundings gets a positive result. dists[i][k] must
// be the distance to FirstNeighb[i][k], in the same order. The returned array has one float per
// node and is released by the caller with free; null means bad input, a failed allocation or
// inconsistent neighbour lists.
float *PLIV_AvgGradient(const PLIV_SurfaceObject *SO, float **dists, const float *values, unsigned char *mask,
                        unsigned char mask_zeros, int normalize) {
  static const char FuncName[] = {"PLIV_AvgGradient"};
  if (SO == nullptr || dists == nullptr || values == nullptr || SO->FN == nullptr) {
    PLIV_SL_Err("NULL input");
    return nullptr;
  }
  const int N = SO->N_Node;
  std::vector<unsigned char> own;
  // Zero-valued nodes are struck from the mask itself, so a caller that passes one sees it
  // narrowed afterwards. Without a caller's mask, a local all-ones mask takes the marks and
  // vanishes on return.
  if (mask_zeros) {
    if (mask == nullptr) {
      own.assign(static_cast<size_t>(N), 1);
      mask = own.data();
    }
    for (int i = 0; i < N; ++i)
      if (values[i] == 0.0f) mask[i] = 0;
  }
  // The extra element keeps the request above zero bytes when there are no nodes, since calloc may
  // answer a zero-size request with null and that would read as a failure.
  float *g = static_cast<float *>(std::calloc(static_cast<size_t>(N) + 1, sizeof(float)));
  if (g == nullptr) {
    PLIV_SL_Crit("Failed to allocate");
    return nullptr;
  }
  const PLIV_NODE_FIRST_NEIGHB *FN = SO->FN;
  double total = 0.0;
  int counted = 0;
  for (int i = 0; i < N; ++i) {
    // Only rows with neighbours are tested: a node in no triangle has NodeId 0, which would fail every such surface.
    if (i < FN->N_Node && FN->N_Neighb[i] > 0 && FN->NodeId[i] != i) {
      PLIV_SL_Err("Unexpected node index mismatch (%d,%d).Please report case to author.", FN->NodeId[i], i);
      std::free(g);
      return nullptr;
    }
    g[i] = 0.0f;
    // Masked nodes keep gradient 0 and stay out of the total that normalization 2 divides by.
    if (mask != nullptr && !mask[i]) continue;
    total += values[i];
    ++counted;
    // Nodes past the end of the neighbour table have no list to walk; their value still counts in
    // the total, but their gradient stays 0.
    if (i >= FN->N_Node) continue;
    // s sums the slopes and l sums the values, starting with the node's own so that the local mean
    // includes it.
    float s = 0.0f, l = values[i];
    int j = 0;
    for (int k = 0; k < FN->N_Neighb[i]; ++k) {
      const int m = FN->FirstNeighb[i][k];
      if (mask != nullptr && !mask[m]) continue;
      s += (values[i] - values[m]) / dists[i][k];
      l += values[m];
      ++j;
    }
    // With no usable neighbour the gradient stays 0, which also avoids dividing by j = 0.
    if (j == 0) continue;
    g[i] = s / static_cast<float>(j);
    // Option 1 expresses the gradient as a percentage of the local mean. A node of value 10 with
    // neighbours 8 and 6, both at distance 2, has s = 1 + 2 = 3 and g = 1.5; the local mean is 24
    // / 3 = 8, giving 1.5 * 100 / 8 = 18.75.
    if (normalize == 1) {
      const double local = static_cast<double>(l) / (j + 1);
      g[i] = static_cast<float>(g[i] * 100.0 / local);
    } else if (normalize != 0 && normalize != 2) {
      // An unknown option is reported for each node that gets here, and the plain gradient is
      // kept.
      ERROR_message("Bad normalization option");
    }
  }
  // Option 2 divides by one percent of the mean over all counted nodes, so it has to wait until
  // the loop has finished. Four nodes totalling 200 give M = 0.5, and a gradient of 1.5 becomes 3.
  // A zero total or an empty mask leaves the gradients as they are, as there is nothing to divide
  // by.
  if (normalize == 2 && counted > 0 && total != 0.0) {
    const double M = total / counted / 100.0;
    for (int i = 0; i < N; ++i)
      if (mask == nullptr || mask[i]) g[i] = static_cast<float>(g[i] / M);
  }
  return g;
}

namespace {

// What both dataset routines set up: distances, columns, node indices, the
// output dataset with its node-index column, and the effective mask.
struct DsetJob {
  explicit DsetJob(const char *name) : FuncName(name) {}
  const char *FuncName;
  PLIV_SurfaceObject *SO = nullptr;
  PLIV_DSET *din = nullptr;
  float **dists = nullptr;
  bool own_dists = false;
  std::vector<int> cols;
  std::vector<int> nodes;  // node of each input row
  PLIV_DSET *dout = nullptr;
  unsigned char *mask = nullptr;  // effective mask (caller's, or own_mask), null: every node
  unsigned char *own_mask = nullptr;  // the has-row mask made by the first column's read
  int dist_rows = 0;

  // Every early return in the dataset routines relies on this for cleanup. Distances are freed
  // only when setup computed them, and the output only while release has not handed it over; a
  // caller's mask is never freed here.
  ~DsetJob() {
    if (own_dists) PLIV_free2D(dists, dist_rows);
    if (dout != nullptr) PLIV_FreeDset(dout);
    std::free(own_mask);
  }

  // The surface metrics the gradients need, when the surface has no neighbour lists yet.
  static void metrics(PLIV_SurfaceObject *SO, const char *FuncName) {
    // A failure here is printed but not returned, so the caller carries on and learns of trouble
    // from later steps.
    if (SO->FN == nullptr &&
        (!PLIV_Mensoral_eng(SO, "EdgeList|PolyArea|MemberFace", nullptr, 0, PLIV_Mensoral_dset_list()) ||
         SO->FN == nullptr)) {
      std::fprintf(stderr, "Error %s: Failed in PLIV_Mensoral.\n", FuncName);
    }
  }

  // with_metrics: the surface metrics are computed here (the extrema routine computes them first).
  bool setup(PLIV_SurfaceObject *S, float **d, PLIV_DSET *in, unsigned char *m, const char *out_name,
             bool with_metrics = true) {
    SO = S;
    din = in;
    mask = m;
    if (with_metrics) metrics(SO, FuncName);
    dists = d;
    if (dists == nullptr) {
      dists = PLIV_CalcNeighbDist(SO);
      own_dists = dists != nullptr;
      // The row count is kept because the destructor needs it to free the 2D distance table.
      dist_rows = SO->FN != nullptr ? SO->FN->N_Node : 0;
      if (dists == nullptr) {
        PLR_Err("NULL dists");
        return false;
      }
    }
    int N_cols = 0;
    int *c = PLIV_FindNumericDataDsetCols(din, &N_cols);
    if (c == nullptr || N_cols <= 0) {
      std::free(c);
      PLIV_report(MLK_Error, MLA_Log, FuncName, __FILE__, __LINE__, "No appropriate data columns in dset");
      return false;
    }
    cols.assign(c, c + N_cols);
    std::free(c);
    // A dataset without node indices gets one attempt at having them filled in, and the lookup is
    // then repeated, since the first pointer was null.
    const int *ind = PLIV_GetNodeDef(din);
    if (ind == nullptr) {
      PLIV_report_nolog(MLK_Notice, FuncName, __FILE__, __LINE__, "Trying to populate the node index element");
      if (!PLIV_PopulateDsetNodeIndexNel(din, 0)) {
        PLR_Err("Failed to populate NodeIndex Nel");
        return false;
      }
      ind = PLIV_GetNodeDef(din);
      if (ind == nullptr) {
        PLR_Err("Do not have node indices in input dset!\n and could not create one.");
        return false;
      }
    }
    int rows = -1;
    int *copied = static_cast<int *>(
        PLIV_Copy_Part_Column(ind, NI_rowtype_by_code(NI_INT), din->dnel->vec_len, nullptr, 0, &rows));
    if (copied == nullptr || rows <= 0) {
      std::free(copied);
      PLIV_report(MLK_Error, MLA_Log, FuncName, __FILE__, __LINE__, "No index data got copied.");
      return false;
    }
    nodes.assign(copied, copied + rows);
    std::free(copied);
    // These indices later address arrays of N_Node elements, so a single one outside 0 .. N_Node-1
    // rejects the whole dataset.
    for (int n : nodes)
      if (n < 0 || n >= SO->N_Node) {
        PLR_Err("Node index %d of the dataset is outside the surface's %d nodes", n, SO->N_Node);
        return false;
      }
    // The output has one row per input row, and the node index column goes in before any value
    // column is appended.
    dout = PLIV_CreateDsetPointer(out_name, PLIV_NODE_BUCKET, nullptr, PLIV_sdset_idmdom(din), rows);
    if (dout == nullptr) return false;
    const char *lab = din->inel != nullptr ? NI_get_attribute(din->inel, "COLMS_LABS") : nullptr;
    if (!PLIV_AddDsetNelCol(dout, lab != nullptr ? lab : "Node Index", PLIV_NODE_INDEX, nodes.data(), nullptr, 1)) {
      PLIV_report(MLK_Critical, MLA_Log, FuncName, __FILE__, __LINE__, "Failed in PLIV_AddDsetNelCol");
      return false;
    }
    return true;
  }

  // Column k of d in node order; the first read forms the effective mask:
  // the caller's loses the nodes without a row, or the has-row mask becomes it.
  float *read(PLIV_DSET *d, int icol, bool first) {
    // The read works on a local copy of the mask pointer, so a mask made during the read can be
    // told apart from the one already held.
    unsigned char *m = mask;
    float *v = PLIV_DsetCol2FloatFullSortedColumn(d, icol, &m, 0.0f, SO->N_Node, nullptr, first);
    if (v == nullptr) {
      PLR_Err("Failed to extract");
      return nullptr;
    }
    // A changed pointer means the read supplied a new mask. The job takes ownership of it, and
    // later reads and appends use it.
    if (m != mask) {
      std::free(own_mask);
      own_mask = m;
      mask = m;
    }
    return v;
  }

  // Appends column k (no values) and writes the per-node values on the rows
  // of the nodes in the effective mask.
  bool append(int k, const std::string &label, int ctp, const void *per_node, int vtype) {
    // The column must exist before it can be written, and k is its position among the value
    // columns, not counting the node index. Calls therefore have to run k = 0, 1, 2 and so on
    // without gaps.
    if (!PLIV_AddDsetNelCol(dout, label.c_str(), ctp, nullptr, nullptr, 1)) {
      PLR_Crit("Failed to add dset column");
      return false;
    }
    if (!PLIV_Vec2DsetCol(dout, k, per_node, vtype, 0, mask, SO->N_Node)) {
      PLR_Err("Failed to store output");
      return false;
    }
    return true;
  }

  // A missing label becomes empty text, because building a std::string from a null pointer is
  // undefined.
  std::string label(int icol) const {
    char *l = PLIV_DsetColLabelCopy(din, icol, 1);
    std::string s = l != nullptr ? l : "";
    std::free(l);
    return s;
  }

  // Clearing dout is what stops the destructor from freeing the dataset that the caller now owns.
  PLIV_DSET *release() {
    PLIV_DSET *d = dout;
    dout = nullptr;
    return d;
  }
};

}  // namespace

// Appends one float column per numeric input column, labelled D[input label]. Any failing column
// discards the whole output and returns null.
PLIV_DSET *PLIV_DsetAvgGradient(PLIV_SurfaceObject *SO, float **dists, PLIV_DSET *din, unsigned char *mask,
                                unsigned char mask_zeros, int normalize) {
  static const char FuncName[] = {"PLIV_DsetAvgGradient"};
  if (SO == nullptr || din == nullptr || din->dnel == nullptr) {
    PLR_Err("Bad input");
    return nullptr;
  }
  DsetJob job(FuncName);
  if (!job.setup(SO, dists, din, mask, "AvgGradient")) return nullptr;
  for (size_t k = 0; k < job.cols.size(); ++k) {
    float *v = job.read(din, job.cols[k], k == 0);
    if (v == nullptr) return nullptr;
    // With mask_zeros, this call also strikes the column's zero nodes from job.mask when there is
    // one, so the append below and the columns after it work with the narrower mask.
    float *g = PLIV_AvgGradient(SO, job.dists, v, job.mask, mask_zeros, normalize);
    std::free(v);
    if (g == nullptr) {
      PLIV_SL_Crit("Failed to compute gradient fout!");
      return nullptr;
    }
    const bool ok = job.append(static_cast<int>(k), "D[" + job.label(job.cols[k]) + "]", PLIV_NODE_FLOAT, g, NI_FLOAT);
    std::free(g);
    if (!ok) return nullptr;
  }
  return job.release();
}

// For each numeric column, walks the nodes in sorted order, gives the next rank to each one that
// passes both thresholds, and removes its neighbours within r from the running. The output column
// holds the rank, counted from 1 in each column, or 0 for nodes that were not picked.
PLIV_DSET *PLIV_DsetExtrema(PLIV_SurfaceObject *SO, float **dists, PLIV_DSET *din, PLIV_DSET *gdset,
                            unsigned char *mask, unsigned char mask_zeros, float r, float thresh, float gthresh,
                            int dir, const char *report) {
  static const char FuncName[] = {"PLIV_DsetExtrema"};
  if (SO == nullptr || din == nullptr || din->dnel == nullptr) {
    PLR_Err("Bad input");
    return nullptr;
  }
  DsetJob::metrics(SO, FuncName);
  if (dir < -1 || dir > 1) {
    PLR_Err("Bad news for dir %d\n", dir);
    return nullptr;
  }
  const char *rank_name = dir == 1 ? "max" : dir == -1 ? "min" : "ext";
  // The report is written beside its name and moved into place when whole;
  // an unfinished one is removed.
  struct Report {
    PLIV_TemporaryOutput file;
    FILE *f = nullptr;
  } out;
  if (report != nullptr) {
    // An existing report is refused before any computation starts, unless overwriting is allowed.
    if (PLIV_TemporaryOutput::taken(report) && !THD_overwrite_allowed()) {
      PLR_Err("Output file %s exists; not replaced without -overwrite.", report);
      return nullptr;
    }
    if (out.file.open(report)) out.f = out.file.fp();
    if (out.f == nullptr) {
      PLR_Err("Could not open %s for writing\n", report);
      return nullptr;
    }
    std::fprintf(out.f,
                 "#Output of Vembolt. Columns are comma separated.\n#Col.1: Node index \n#Col.2: Hemisphere side if "
                 "applicable\n#Col.3: Rank of %s\n#Col.4: Value at node\n#Col.5: Gradient at node\n#Col.6: X Y Z "
                 "coordinates of node. \n#        Use proper -sv option to relate to volume coords.\n#Col.7: "
                 "Sub-brick index of input\n#Col.8: Sub-brick label of input\n#To select a set of columns, you can "
                 "use cut. # For example, say you want cols 1,2, and 4:\n#    \\cut -f '1,2,4' -d ',' %s\n# If you "
                 "just want nodeindex with hemisphere\n# label stuck to it (from Gavelon's batch mode):\n#    \\cut "
                 "-f '1,2' -d ',' %s | \\sed 's/ *, *//g'\n",
                 rank_name, report, report);
  }
  DsetJob job(FuncName);
  // The metrics were already computed above, hence the false.
  if (!job.setup(SO, dists, din, mask, "Extrema", false)) return nullptr;
  const int N = SO->N_Node;
  // One search structure, sized for the whole surface, serves every node of every column; the
  // guard below frees it on each way out.
  PLIV_LAYERED_OFFSETS *OffS = PLIV_Initialize_getoffsets(N);
  if (OffS == nullptr) return nullptr;
  struct OffsFree {
    PLIV_LAYERED_OFFSETS *o;
    ~OffsFree() { PLIV_Free_getoffsets(o); }
  } offs_free{OffS};
  const char side = SO->Side == PLIV_LEFT ? 'L' : SO->Side == PLIV_RIGHT ? 'R' : ' ';
  for (size_t k = 0; k < job.cols.size(); ++k) {
    float *v = job.read(din, job.cols[k], k == 0);
    if (v == nullptr) return nullptr;
    // The original signed values are kept apart from the sorted copy, because the report prints
    // them and the gradient is computed from them.
    std::vector<float> values(v, v + N);
    std::free(v);
    std::vector<float> grad;
    if (gdset != nullptr) {
      // The gradient is taken from the same column index as in din, so the two datasets must have
      // matching layouts. For k = 0 this also counts as a first read, so nodes without a row in
      // gdset leave the mask too.
      float *g = job.read(gdset, job.cols[k], k == 0);
      if (g == nullptr) return nullptr;
      grad.assign(g, g + N);
      std::free(g);
    } else {
      // Normalization 1 is fixed here, so gthresh is compared with a percentage of the local mean
      // when no gradient dataset is given.
      float *g = PLIV_AvgGradient(SO, job.dists, values.data(), job.mask, mask_zeros, 1);
      if (g == nullptr) {
        PLIV_SL_Crit("Failed to compute gradient gin!");
        return nullptr;
      }
      grad.assign(g, g + N);
      std::free(g);
    }
    // For dir 0 the sort runs on magnitudes, so that strong negative and strong positive values
    // compete on equal terms.
    std::vector<float> sorted(values);
    if (dir == 0)
      for (float &x : sorted) x = std::fabs(x);
    // Sorts in place and returns where each element came from: sorted[p] belongs to node pos[p].
    int *order = PLIV_z_qsort(sorted.data(), N);
    if (order == nullptr) return nullptr;
    std::vector<int> pos(order, order + N);
    std::free(order);
    // cand marks nodes still in the running. It starts as a copy of the mask, so striking
    // neighbours for one column does not affect the next.
    std::vector<unsigned char> cand(static_cast<size_t>(N), 1);
    if (job.mask != nullptr) cand.assign(job.mask, job.mask + N);
    std::vector<int> rank(static_cast<size_t>(N), 0);
    int counter = 0;
    const std::string lab = job.label(job.cols[k]);
    for (int p = N - 1; p >= 0; --p) {
      const int n = pos[p];
      if (!cand[n]) continue;
      const float val = sorted[p];
      const float gr = dir == 0 ? std::fabs(grad[n]) : grad[n];
      // Both tests must hold. With dir 0, thresh 2 and gthresh 0.5, a node of value -3 and
      // gradient -0.7 passes as 3 >= 2 and 0.7 >= 0.5; with dir -1 both numbers must lie at or
      // below their limits.
      const bool pass = dir == -1 ? (val <= thresh && gr <= gthresh) : (val >= thresh && gr >= gthresh);
      if (!pass) continue;
      rank[n] = ++counter;
      cand[n] = 0;
      if (out.f != nullptr) {
        const float *x = SO->NodeList + static_cast<size_t>(SO->NodeDim) * n;
        std::fprintf(out.f, "%d , %c , %d , %f , %f , %f %f %f , %d , %s\n", n, side, counter, values[n], grad[n], x[0],
                     x[1], x[2], job.cols[k], lab.c_str());
      }
      // Written as a negated comparison so that zero and NaN are refused along with negative
      // radii.
      if (!(r > 0.0f)) {
        PLR_Err("Not ready to deal with negative r");
        return nullptr;
      }
      if (!PLIV_getoffsets2(n, SO, r, OffS, nullptr, 0)) {
        PLR_Err("Failed to find the neighbourhood of node %d", n);
        return nullptr;
      }
      // Layer 0 is skipped because the node itself was struck above. Being in a layer is not
      // enough: the distance in OffVect must also be within r.
      for (int L = 1; L < OffS->N_layers; ++L)
        for (int q = 0; q < OffS->layers[L].N_Nodes; ++q) {
          const int m = OffS->layers[L].Nodes[q];
          if (OffS->OffVect[m] <= r) cand[m] = 0;
        }
      // The structure has to be reset before the next search reuses it.
      PLIV_Recycle_getoffsets(OffS);
    }
    if (!job.append(static_cast<int>(k), std::string(rank_name) + "[" + lab + "]", PLIV_NODE_INT, rank.data(), NI_INT))
      return nullptr;
  }
  // The report is put in place only after every column has succeeded. If that fails the dataset is
  // dropped too, so the caller does not get one without the other.
  if (out.f != nullptr && !out.file.commit(true)) {
    PLR_Err("Failed to write %s", report);
    return nullptr;
  }
  return job.release();
}

namespace {
// Number of unassigned nodes when progress was last marked. It outlives a single call so that dots
// stay evenly spaced over a run of clusters.
int extrema_progress_mark = -1;
}

// Grows the cluster breadth first: each node that joins is queued, and its own neighbourhood is
// searched in turn. Joined nodes are set to 0 in ToBeAssigned and *N_TobeAssigned is lowered, so
// successive calls on the same array build disjoint clusters as long as each starts from a
// non-zero node. The caller owns the result; after a failed search null is returned, but the
// entries already consumed stay zeroed.
PLIV_CLUST_DATUM *PLIV_Build_Cluster_From_Node_Extrema(int dothisnode, float *ToBeAssigned, int *N_TobeAssigned,
                                                       const float *NodeArea, const PLIV_SurfaceObject *SO,
                                                       PLIV_Brenlow_Opt *opt) {
  static const char FuncName[] = {"PLIV_Build_Cluster_From_Node_Extrema"};
  if (dothisnode < 0) {
    PLIV_SL_Err("Unexpected negative index.");
    return nullptr;
  }
  if (SO == nullptr || ToBeAssigned == nullptr || N_TobeAssigned == nullptr || NodeArea == nullptr || opt == nullptr ||
      SO->FN == nullptr || dothisnode >= SO->N_Node) {
    PLIV_SL_Err("NULL input");
    return nullptr;
  }
  // A negative Update asks for the progress mark to be restarted. The sign is flipped in the
  // caller's options, so later calls continue from the existing mark.
  if (opt->Update < 0) {
    opt->Update = -opt->Update;
    extrema_progress_mark = *N_TobeAssigned;
  }
  PLIV_LAYERED_OFFSETS *OffS = PLIV_Initialize_getoffsets(SO->N_Node);
  if (OffS == nullptr) return nullptr;
  auto *cd = static_cast<PLIV_CLUST_DATUM *>(std::calloc(1, sizeof(PLIV_CLUST_DATUM)));
  // The lists are sized once from the count and join does not check for room, so *N_TobeAssigned
  // must be at least the number of non-zero entries in ToBeAssigned.
  const size_t room = static_cast<size_t>(*N_TobeAssigned > 0 ? *N_TobeAssigned : 1) + 1;
  if (cd != nullptr) {
    cd->NodeList = static_cast<int *>(std::malloc(sizeof(int) * room));
    cd->ValueList = static_cast<float *>(std::malloc(sizeof(float) * room));
  }
  if (cd == nullptr || cd->NodeList == nullptr || cd->ValueList == nullptr) {
    PLIV_SL_Crit("Failed to allocate for NodeList or ValueList");
    PLIV_FreeClustDatum(cd);
    PLIV_Free_getoffsets(OffS);
    return nullptr;
  }
  std::vector<unsigned char> visited(static_cast<size_t>(SO->N_Node), 0);
  std::deque<int> queue;
  const float v0 = ToBeAssigned[dothisnode];
  // The extremes start from the first node's value. Left at calloc's zeros, a cluster whose values
  // are all 5 would report a minimum of 0.
  cd->MinValue = cd->MaxValue = v0;
  cd->MinAbsValue = cd->MaxAbsValue = std::fabs(v0);
  cd->MinNode = cd->MaxNode = cd->MinAbsNode = cd->MaxAbsNode = dothisnode;
  // Adds node m to the lists and running totals, marks it as taken and queues it for its own
  // search.
  auto join = [&](int m) {
    const float v = ToBeAssigned[m], a = std::fabs(v);
    cd->NodeList[cd->N_Node] = m;
    cd->ValueList[cd->N_Node] = v;
    cd->TotalArea += NodeArea[m];
    cd->TotalValue += v;
    cd->TotalAbsValue += a;
    if (v < cd->MinValue) cd->MinValue = v, cd->MinNode = m;
    if (v > cd->MaxValue) cd->MaxValue = v, cd->MaxNode = m;
    if (a < cd->MinAbsValue) cd->MinAbsValue = a, cd->MinAbsNode = m;
    if (a > cd->MaxAbsValue) cd->MaxAbsValue = a, cd->MaxAbsNode = m;
    const float *x = SO->NodeList + static_cast<size_t>(SO->NodeDim) * m;
    for (int c = 0; c < SO->NodeDim && c < 3; ++c) {
      // Running sums: coordinates weighted by value in CenterOfMass, unweighted in Centroid.
      cd->CenterOfMass[c] += v * x[c];
      cd->Centroid[c] += x[c];
    }
    ++cd->N_Node;
    // Zero is the mark for "already assigned", so this has to follow the read of v above; it keeps
    // the node from joining twice.
    ToBeAssigned[m] = 0.0f;
    --*N_TobeAssigned;
    // With Update 100 and the mark at 1000, a dot appears once 900 nodes or fewer remain, and the
    // mark moves to that count.
    if (opt->Update != 0 && static_cast<float>(extrema_progress_mark - *N_TobeAssigned) >= opt->Update) {
      std::fputc('.', stderr);
      extrema_progress_mark = *N_TobeAssigned;
    }
    if (!visited[m]) {
      visited[m] = 1;
      queue.push_back(m);
    }
  };
  join(dothisnode);
  const float lim = opt->MinDistance;
  // Stops early once nothing is left to assign, even if queued nodes have not been searched.
  while (!queue.empty() && *N_TobeAssigned > 0) {
    const int n = queue.front();
    queue.pop_front();
    if (!PLIV_getoffsets2(n, SO, lim, OffS, nullptr, 0)) {
      PLIV_SL_Err("Failed to find the neighbourhood of node %d", n);
      PLIV_FreeClustDatum(cd);
      PLIV_Free_getoffsets(OffS);
      return nullptr;
    }
    int last = OffS->N_layers - 1;
    // A negative limit counts neighbour layers instead of distance: -2.5 is cut to 2 layers,
    // capped at the layers found. Values between -1 and 0 give 0, so no neighbour joins.
    if (lim < 0) last = lim <= -1.0f ? std::min(static_cast<int>(-lim), last) : 0;
    for (int L = 1; L <= last; ++L)
      for (int q = 0; q < OffS->layers[L].N_Nodes; ++q) {
        const int m = OffS->layers[L].Nodes[q];
        if (ToBeAssigned[m] == 0.0f) continue;
        if (lim >= 0 && !(OffS->OffVect[m] <= lim)) continue;
        join(m);
      }
    PLIV_Recycle_getoffsets(OffS);
  }
  PLIV_Free_getoffsets(OffS);
  if (opt->Update != 0) std::fputc('\n', stderr);
  return cd;
}
