#include "surface/stats/neighbourhood_statistics.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "markup/ni_element.h"
#include "numeric/sort.h"
#include "runtime/file_system.h"
#include "runtime/prefilter.h"
#include "surface/datasets/dataset_identity.h"
#include "surface/datasets/surface_dataset_add_columns.h"
#include "surface/datasets/surface_dataset_column_tests.h"
#include "surface/datasets/surface_dataset_column_types.h"
#include "surface/datasets/surface_dataset_column_writes.h"
#include "surface/datasets/surface_dataset_copies.h"
#include "surface/datasets/surface_dataset_labels.h"
#include "surface/datasets/surface_dataset_records.h"
#include "surface/datasets/surface_dataset_sorted_columns.h"
#include "surface/datasets/surface_dataset_types.h"
#include "surface/geometry/node_areas.h"
#include "surface/log/plain_report.h"
#include "surface/geometry/sphere_centre_distortion.h"
#include "surface/log/report.h"
#include "surface/smoothing/plane_slicing.h"
#include "surface/smoothing/surface_fwhm.h"
#include "surface/vol2surf/vol2surf_filters.h"

namespace {

bool in_mask(const unsigned char *mask, int n) { return mask == nullptr || mask[n] != 0; }

// Neighbour j of n counts: mask rule and within the radius (NaN never).
bool counts(const PLIV_NEIGHB_OFFSET &o, int j, const unsigned char *mask, unsigned char strict, float rhood) {
  if (mask != nullptr && strict && !mask[o.Neighb[j]]) return false;
  return o.Dist[j] <= rhood;
}

// Opens a debug file under the overwrite rule; null after a message.
FILE *open_debug(const char *name, const char *FuncName) {
  if (THD_name_exists(name) && !THD_overwrite_allowed()) {
    PLR_Err("Debug file %s exists; not replaced without -overwrite.", name);
    return nullptr;
  }
  FILE *f = std::fopen(name, "w");
  if (f == nullptr) PLR_Err("Failed to open %s for writing.\n", name);
  return f;
}

// Writes the debug file of one node: its neighbours that went into the
// output, under the overwrite rule; index_name is how the mask line names
// the node.
void write_node_debug(const char *FuncName, const char *index_name, const PLIV_NEIGHB_OFFSET *OffS, int node, int count,
                      const char *label, const unsigned char *mask, unsigned char strict_mask, float rhood,
                      const float *fin, const float *fout) {
  char *name = PLIV_local_stats_debug_name(node, label);
  if (name == nullptr) return;
  FILE *f = open_debug(name, FuncName);
  if (f != nullptr) {
    const PLIV_NEIGHB_OFFSET &o = OffS[node];
    std::fprintf(f, "#Node %d in mask, total of %d neighbs of which %d went into output of (%f).\n", node, o.N_Neighb,
                 count - 1, fout[node]);
    if (mask != nullptr)
      std::fprintf(f, "#nmask in use, nmask[%s]=%d, strict_mask = %d\n", index_name, mask[node], strict_mask);
    else
      std::fprintf(f, "#No masking\n");
    std::fprintf(f,
                 "#Col. 0: Node index of neighbor (1st row is debug node itself)\n#Col. 1: Graph distance of "
                 "neighbor from debug node\n#Col. 2: Neighbor value\n");
    if (mask != nullptr) {
      std::fprintf(f, "#Col. 3: nmask value of neighbor (see strict_mask flag also)\n");
      std::fprintf(f, "%6d\t%+2.3f\t%+2.3f\t%2d\n", node, 0.0, fin[node], mask[node]);
    } else {
      std::fprintf(f, "%6d\t%+2.3f\t%+2.3f\n", node, 0.0, fin[node]);
    }
    for (int j = 0; j < o.N_Neighb; ++j) {
      if (!counts(o, j, mask, strict_mask, rhood)) continue;
      const int m = o.Neighb[j];
      if (mask != nullptr)
        std::fprintf(f, "%6d\t%+2.3f\t%+2.3f\t%2d\n", m, o.Dist[j], fin[m], mask[m]);
      else
        std::fprintf(f, "%6d\t%+2.3f\t%+2.3f\n", m, o.Dist[j], fin[m]);
    }
    std::fclose(f);
    PLR_Note("Node %d in mask, total of %d neighbs of which %d went into output of (%f).\nSee also %s\n", node,
             o.N_Neighb, count - 1, fout[node], name);
  }
  std::free(name);
}

// The FWHM statistics' own form of the debug file.
void fwhm_debug_file(const PLIV_NEIGHB_OFFSET *OffS, int n, int count, const char *label, const unsigned char *mask,
                     unsigned char strict, float rhood, const float *fin, const float *fout) {
  write_node_debug("PLIV_CalculateLocalStats", "n", OffS, n, count, label, mask, strict, rhood, fin, fout);
}

// What the counted-neighbour statistics read.
struct Counted {
  const PLIV_DSET *din, *dout;
  const PLIV_NEIGHB_OFFSET *OffS;
  int icol, nnode;
  const std::vector<float> &fin;
  const unsigned char *mask;
  unsigned char strict;
  float rhood;
  int dnode;  // -1: no debugging
  const std::string &label;
};

// The checks of the counted-neighbour statistics; false after a message.
bool counted_inputs(const char *FuncName, const Counted &in, const std::vector<float> &fout) {
  if (in.OffS == nullptr) {
    PLR_Err("Bad nstat_mean data inputs: din=%p, dout=%p, OffS_out=%p, fout=%p\n", static_cast<const void *>(in.din),
            static_cast<const void *>(in.dout), static_cast<const void *>(in.OffS),
            static_cast<const void *>(fout.data()));
    return false;
  }
  if (in.rhood < 0.0f || in.icol < 0 || in.nnode < 0) {
    PLR_Err("Bad nstat_mean val inputs: icol=%d, rhood=%f, nnode=%d\n", in.icol, in.rhood, in.nnode);
    return false;
  }
  return true;
}

// Sum (in neighbour order, single precision) and count of the node's value
// and its counted neighbours' values.
int counted_sum(const Counted &in, int n, float *sum) {
  const PLIV_NEIGHB_OFFSET &o = in.OffS[n];
  float s = in.fin[n];
  int cnt = 1;
  for (int j = 0; j < o.N_Neighb; ++j)
    if (counts(o, j, in.mask, in.strict, in.rhood)) {
      s += in.fin[o.Neighb[j]];
      ++cnt;
    }
  *sum = s;
  return cnt;
}

// The mean (or, with count, the number of values) of every node of the
// mask into fout, with the debug file of the debug node.
void counted_stat(const Counted &in, std::vector<float> &fout, bool count) {
  for (int n = 0; n < in.nnode; ++n) {
    if (!in_mask(in.mask, n)) continue;
    float sum = 0.0f;
    const int cnt = counted_sum(in, n, &sum);
    fout[n] = count ? static_cast<float>(cnt) : sum / static_cast<float>(cnt);
    if (n == in.dnode)
      PLIV_world_stats_node_dbg_f(in.OffS, n, cnt, in.label.c_str(), in.mask, in.strict, in.rhood, in.fin.data(),
                                  fout.data());
  }
}

// The neighbourhood mean (code 0) into fout for every node of the mask.
bool PLIV_nstat_mean(const Counted &in, std::vector<float> &fout) {
  static const char FuncName[] = {"PLIV_nstat_mean"};
  if (!counted_inputs(FuncName, in, fout)) return false;
  counted_stat(in, fout, false);
  return true;
}

// The number of values that enter the mean (code 18).
bool PLIV_nstat_num(const Counted &in, std::vector<float> &fout) {
  static const char FuncName[] = {"PLIV_nstat_num"};
  if (!counted_inputs(FuncName, in, fout)) return false;
  counted_stat(in, fout, true);
  return true;
}

// The most frequent of those values, the smallest on ties (code 9).
bool PLIV_nstat_mode(const Counted &in, std::vector<float> &fout) {
  static const char FuncName[] = {"PLIV_nstat_mode"};
  if (!counted_inputs(FuncName, in, fout)) return false;
  float_list list;
  if (init_float_list(&list, 256) < 0) {
    PLIV_SL_Crit("Failed to allocate");
    return false;
  }
  for (int n = 0; n < in.nnode; ++n) {
    if (!in_mask(in.mask, n)) continue;
    const PLIV_NEIGHB_OFFSET &o = in.OffS[n];
    clear_float_list(&list);
    bool added = add_to_float_list(&list, in.fin[n], 256) > 0;
    for (int j = 0; j < o.N_Neighb && added; ++j)
      if (counts(o, j, in.mask, in.strict, in.rhood)) added = add_to_float_list(&list, in.fin[o.Neighb[j]], 256) > 0;
    if (!added) {
      free_float_list(&list);
      PLIV_SL_Crit("Failed to allocate");
      return false;
    }
    const int nvals_in = list.num;
    float mode = 0.0f;
    int run = 0, index = 0;
    float_list_comp_mode(&list, &mode, &run, &index);
    fout[n] = mode;
    if (n == in.dnode) {
      PLIV_world_stats_node_dbg_f(in.OffS, n, nvals_in, in.label.c_str(), in.mask, in.strict, in.rhood, in.fin.data(),
                                  fout.data());
      std::fprintf(stderr, "++ dnode %d: mode %f, nvals %d, index %d\n", n, fout[n], run, index);
    }
  }
  free_float_list(&list);
  return true;
}

// The FWHM within a Euclidean ball on the sphere around every node of the
// mask, into fout: the ball's radius is rhood scaled by the node's segment
// distortion, taken as a chord of the sphere; fewer than 7 nodes give -1.
// fmask (N_Node zero bytes) is left cleared.  False after a message.
bool sphere_fwhm(PLIV_SurfaceObject *SO, PLIV_SurfaceObject *SOsph, std::vector<float> &fin, const unsigned char *mask,
                 unsigned char strict_mask, float rhood, const PLIV_NEIGHB_OFFSET *OffS, int dnode,
                 const std::string &label, std::vector<unsigned char> &fmask, std::vector<float> &fout) {
  static const char FuncName[] = {"PLIV_CalculateLocalStats"};
  const int N = SO->N_Node;
  // A surface not yet checked for sphericity (isSphere -1) is not taken
  // for a sphere: its radius is not known.
  PLIV_SurfaceObject *sph = SOsph != nullptr ? SOsph : (SO->isSphere > 0 ? SO : nullptr);
  float *dist = sph != nullptr ? PLIV_SegmentDistortion(SO, sph) : nullptr;
  if (dist == nullptr) {
    PLR_Crit("Failed to allocate");
    return false;
  }
  const std::vector<float> distortion(dist, dist + N);
  std::free(dist);
  std::vector<int> ball;
  ball.reserve(static_cast<size_t>(N));
  const float R = sph->SphereRadius;
  const float *X = sph->NodeList;
  for (int n = 0; n < N; ++n) {
    if (!in_mask(mask, n)) continue;
    for (int m : ball) fmask[m] = 0;
    ball.clear();
    const float arc = distortion[n] * rhood;
    const float q = arc / R;
    const float chord = static_cast<float>(2.0 * R * std::sin(q / 2.0));
    const float *p = X + 3 * static_cast<size_t>(n);
    for (int m = 0; m < N; ++m) {
      const float *r = X + 3 * static_cast<size_t>(m);
      const float dx = r[0] - p[0];
      if (std::fabs(dx) > chord) continue;
      const float dy = r[1] - p[1];
      if (std::fabs(dy) > chord) continue;
      const float dz = r[2] - p[2];
      if (std::fabs(dz) > chord) continue;
      if (dx * dx + dy * dy + dz * dz > chord * chord) continue;
      ball.push_back(m);
      fmask[m] = 1;
    }
    const bool dbg = n == dnode;
    if (ball.size() < 7) {
      fout[n] = -1.0f;
    } else {
      if (mask != nullptr && strict_mask)
        for (int m : ball)
          if (!mask[m]) fmask[m] = 0;
      if (dbg) PLIV_FWHM_set_debug(1);
      fout[n] = PLIV_estimate_FWHM_1dif(SO, fin.data(), fmask.data(), 1);
      if (dbg) PLIV_FWHM_set_debug(0);
    }
    if (!dbg) continue;
    const int nball = static_cast<int>(ball.size());
    if (OffS != nullptr) {
      fwhm_debug_file(OffS, n, nball, label.c_str(), mask, strict_mask, rhood, fin.data(), fout.data());
      continue;
    }
    PLR_Err("Ihr Idioten!\nThis debug macro is for the offset method!");
    char *name = PLIV_local_stats_debug_name(n, label.c_str());
    FILE *f = name != nullptr ? open_debug(name, FuncName) : nullptr;
    if (f != nullptr) {
      std::fprintf(f, "#Node %d in mask, total of %d neighbs in approx mask.\n", n, nball);
      for (int m = 0; m < N; ++m)
        if (fmask[m]) std::fprintf(f, "%d\n", m);
      std::fclose(f);
    }
    std::free(name);
  }
  for (int m : ball) fmask[m] = 0;
  return true;
}

}  // namespace

char *PLIV_local_stats_debug_name(int node, const char *label) {
  char head[64];
  std::snprintf(head, sizeof head, "PLIV_Ostrell_node%ddbg_Col_", node);
  std::string s = head;
  for (const char *c = label != nullptr ? label : ""; *c != '\0'; ++c)
    if (std::isalnum(static_cast<unsigned char>(*c)) || *c == '_' || *c == '-' || *c == '.') s += *c;
  s += ".1D.dset";
  char *r = static_cast<char *>(std::malloc(s.size() + 1));
  if (r != nullptr) std::memcpy(r, s.c_str(), s.size() + 1);
  return r;
}

void PLIV_world_stats_node_dbg_f(const PLIV_NEIGHB_OFFSET *OffS, int node, int count, const char *label,
                                 const unsigned char *mask, unsigned char strict_mask, float rhood, const float *fin,
                                 const float *fout) {
  static const char FuncName[] = {"PLIV_world_stats_node_dbg_f"};
  if (OffS == nullptr || fin == nullptr || fout == nullptr || node < 0) {
    PLR_Err("NULL input");
    return;
  }
  write_node_debug(FuncName, "node", OffS, node, count, label, mask, strict_mask, rhood, fin, fout);
}

namespace {

// The three strip lists of the slice-wise geodesic FWHM, cut once when
// first needed and destroyed with the run.
struct Strips {
  DList *l[3] = {nullptr, nullptr, nullptr};
  bool made = false;
  Strips() = default;
  Strips(const Strips &) = delete;
  Strips &operator=(const Strips &) = delete;
  ~Strips() {
    for (DList *x : l)
      if (x != nullptr) {
        dlist_destroy(x);
        std::free(x);
      }
  }
};

// What one statistic works with over its columns: the effective mask (set
// by the first column) and the neighbour offsets, the caller's or built
// here.
struct StatState {
  int c = 0;  // the statistic's code
  bool fwhm = false;
  const char *prefix = "mean_";
  unsigned char *mask = nullptr;
  std::vector<unsigned char> presence;
  PLIV_NEIGHB_OFFSET *built = nullptr;
  const PLIV_NEIGHB_OFFSET *OffS = nullptr;
};

// One call of PLIV_CalculateLocalStats, step by step; a step that fails
// has given its message.
struct LocalStats {
  static constexpr char FuncName[] = "PLIV_CalculateLocalStats";

  PLIV_SurfaceObject *SO;
  PLIV_DSET *din;
  unsigned char *nmask;
  unsigned char strict_mask;
  float rhood;
  PLIV_NEIGHB_OFFSET *OffS_in;
  int ncode;
  const int *code;
  PLIV_DSET *UseThisDout;
  int dnode;
  PLIV_SurfaceObject *SOsph;

  int N = 0;
  std::vector<int> cols{};
  int in_rows = 0;
  int *ind = nullptr;
  std::vector<int> out_nodes{};  // the output rows' nodes
  PLIV_DSET *dout = nullptr;
  float min_area = 0.0f;
  std::vector<float> areas{};
  Strips strips{};
  bool debug_on = false;

  bool inputs_ok() const {
    if (din == nullptr || SO == nullptr || !(rhood > 0.0f) || ncode < 1 || code == nullptr || din->dnel == nullptr) {
      PLR_Err("Bad input: SO=%p, din=%p, nmask=%p, rhood=%f, ncode=%d,code=%p, UseThisDout=%p\n",
              static_cast<void *>(SO), static_cast<void *>(din), static_cast<void *>(nmask), rhood, ncode,
              static_cast<const void *>(code), static_cast<void *>(UseThisDout));
      return false;
    }
    return true;
  }

  bool numeric_columns() {
    int N_cols = 0;
    int *cp = PLIV_FindNumericDataDsetCols(din, &N_cols);
    if (cp == nullptr || N_cols <= 0) {
      std::free(cp);
      PLIV_SL_Err("No appropriate data columns in dset");
      return false;
    }
    cols.assign(cp, cp + N_cols);
    std::free(cp);
    return true;
  }

  bool codes_known() const {
    for (int i = 0; i < ncode; ++i)
      if (code[i] != NSTAT_MEAN && code[i] != NSTAT_MODE && code[i] != NSTAT_NUM && code[i] != NSTAT_FWHM_GEODESIC &&
          code[i] != NSTAT_FWHM_SPHERE) {
        PLR_Err("Should not be here, not ready to deal with this stat (%d)\n", code[i]);
        return false;
      }
    return true;
  }

  // The dataset's node indices, made when it has none, all on the surface.
  bool node_indices() {
    in_rows = din->dnel->vec_len;
    ind = PLIV_GetNodeDef(din);
    if (ind == nullptr) {
      PLIV_report_nolog(MLK_Notice, FuncName, __FILE__, __LINE__, "Trying to populate the node index element");
      if (!PLIV_PopulateDsetNodeIndexNel(din, 0)) {
        PLR_Err("Failed to populate NodeIndex Nel");
        return false;
      }
      if ((ind = PLIV_GetNodeDef(din)) == nullptr) {
        PLR_Err("Do not have node indices in input dset!\n and could not create one.");
        return false;
      }
    }
    for (int r = 0; r < in_rows; ++r)
      if (ind[r] < 0 || ind[r] >= N) {
        PLR_Err("Node index %d of the dataset is outside the surface's %d nodes", ind[r], N);
        return false;
      }
    return true;
  }

  // A recycled dataset must hold one column per (statistic, column) and is
  // refilled in place, so a second call with it passes this check too.
  bool recycled_output() {
    dout = UseThisDout;
    const int rows = dout->dnel != nullptr ? dout->dnel->vec_len : -1;
    const int ncol = dout->dnel != nullptr ? dout->dnel->vec_num : -1;
    if (rows != in_rows) {
      PLR_Err("Mismatch in recycled dset (%d rows) and input dset (%d rows)\n", rows, in_rows);
      PLIV_FreeDset(dout);
      return false;
    }
    const int N_cols = static_cast<int>(cols.size());
    if (ncol != ncode * N_cols) {
      PLR_Err("Mismatch in recycled dset (%d cols) and input dset (%d cols)\n", ncol, ncode * N_cols);
      PLIV_FreeDset(dout);
      return false;
    }
    out_nodes.assign(ind, ind + in_rows);
    return true;
  }

  // A new dataset of the rows whose nodes are in the mask, with their
  // node index column.
  bool new_output() {
    for (int r = 0; r < in_rows; ++r)
      if (in_mask(nmask, ind[r])) out_nodes.push_back(ind[r]);
    if (out_nodes.empty()) {
      PLIV_SL_Err("No index data got copied.");
      return false;
    }
    dout = PLIV_CreateDsetPointer("LocalStat", PLIV_NODE_BUCKET, nullptr, PLIV_sdset_idmdom(din),
                                  static_cast<int>(out_nodes.size()));
    if (dout == nullptr) return false;
    const char *lab = din->inel != nullptr ? NI_get_attribute(din->inel, "COLMS_LABS") : nullptr;
    if (!PLIV_AddDsetNelCol(dout, lab != nullptr ? lab : "Node Index", PLIV_NODE_INDEX, out_nodes.data(), nullptr, 1)) {
      PLIV_SL_Crit("Failed in PLIV_AddDsetNelCol");
      PLIV_FreeDset(dout);
      dout = nullptr;
      return false;
    }
    return true;
  }

  // A recycled dataset stays the caller's on failure; one made here goes.
  PLIV_DSET *fail() {
    if (dout != UseThisDout) PLIV_FreeDset(dout);
    return nullptr;
  }

  bool node_areas() {
    min_area = static_cast<float>(PLIV_GetFWHMMinArea());
    if (min_area > 0.0f) {
      float *a = PLIV_CalculateNodeAreas(SO, nullptr);
      if (a == nullptr) return false;
      areas.assign(a, a + N);
      std::free(a);
    }
    return true;
  }

  // The first column's rows present in the dataset narrow the caller's mask
  // (or are the mask); the offsets are built over it when none were given.
  // False when the mask is empty and offsets would have to be built over it:
  // there is no neighbourhood to build.
  bool effective_mask(StatState &st, unsigned char *rows) {
    if (rows != nullptr) st.presence.assign(rows, rows + N);
    std::free(rows);
    if (nmask != nullptr && !st.presence.empty()) {
      for (int n = 0; n < N; ++n)
        if (!st.presence[n]) nmask[n] = 0;
      st.mask = nmask;
    } else if (nmask != nullptr) {
      st.mask = nmask;
    } else if (!st.presence.empty()) {
      st.mask = st.presence.data();
    }
    if (st.mask != nullptr) {
      bool any = false;
      for (int n = 0; n < N && !any; ++n) any = st.mask[n] != 0;
      if (!any) {
        PLR_Warn("Empty mask, nothing to do");
        if (st.OffS == nullptr && st.c != NSTAT_FWHM_SPHERE) return false;
      }
    }
    if (st.OffS == nullptr && st.c != NSTAT_FWHM_SPHERE) {
      st.built = PLIV_FormNeighbOffset(SO, nullptr, st.mask, rhood, -1.0f);
      st.OffS = st.built;
    }
    return true;
  }

  // Column k of the input as one value per node.
  bool column_values(StatState &st, int k, std::vector<float> &fin) {
    unsigned char *rows = nullptr;
    float *v = PLIV_DsetCol2Float(din, cols[k], 1);
    if (v == nullptr) {
      PLIV_SL_Crit("Failed to get copy of column. Woe to thee!");
      return false;
    }
    if (!PLIV_MakeSparseColumnFullSorted(&v, din->dnel->vec_filled, 0.0f, k == 0 ? &rows : nullptr, din, N)) {
      std::free(v);
      PLR_Err("Failed to get full column vector");
      return false;
    }
    fin.assign(v, v + N);
    std::free(v);
    if (k == 0 && !effective_mask(st, rows)) return false;
    if (st.OffS == nullptr && st.c == NSTAT_FWHM_GEODESIC) {
      PLR_Err("Bad nstat_mean data inputs: din=%p, dout=%p, OffS_out=%p, fout=%p\n", static_cast<void *>(din),
              static_cast<void *>(dout), nullptr, nullptr);
      return false;
    }
    return true;
  }

  bool cut_strips() {
    for (int a = 0; a < 3; ++a) {
      float plane[4] = {a == 0 ? 1.0f : 0.0f, a == 1 ? 1.0f : 0.0f, a == 2 ? 1.0f : 0.0f, -SO->Center[a]};
      strips.l[a] = SO->EL != nullptr ? PLIV_SliceAlongPlane(SO, plane, SO->EL->AvgLe) : nullptr;
      if (strips.l[a] == nullptr) {
        PLR_Err("Failed to slice along plane");
        return false;
      }
    }
    strips.made = true;
    return true;
  }

  // The geodesic FWHM of node n over itself and its counted neighbours.
  void geodesic_fwhm_node(const StatState &st, int n, std::vector<float> &fin, const std::string &label,
                          std::vector<unsigned char> &fmask, std::vector<float> &fout) {
    const PLIV_NEIGHB_OFFSET &o = st.OffS[n];
    const unsigned char *mask = st.mask;
    const bool dbg = debug_on && n == dnode;
    fmask[n] = 1;
    float area = areas.empty() ? -1.0f : areas[n];
    int marked = 1;
    for (int j = 0; j < o.N_Neighb; ++j)
      if (counts(o, j, mask, strict_mask, rhood)) {
        if (!areas.empty()) area += areas[o.Neighb[j]];
        fmask[o.Neighb[j]] = 1;
        ++marked;
      }
    const bool too_small = area > 0.0f && area < min_area;
    if (too_small) {
      fout[n] = -1.0f;
    } else {
      if (dbg) PLIV_FWHM_set_debug(1);
      fout[n] = strips.made ? PLIV_estimate_slice_FWHM_1dif(SO, fin.data(), fmask.data(), 1, nullptr, strips.l)
                            : PLIV_estimate_FWHM_1dif(SO, fin.data(), fmask.data(), 1);
      if (dbg) PLIV_FWHM_set_debug(0);
    }
    if (dbg) {
      if (too_small && mask != nullptr)
        PLR_Note("At node %d,\ndata for FWHM estimate spans %g mm2, need %g mm2 for minimum accepted\n", n, area,
                 min_area);
      else if (too_small)
        PLR_Note("At node %d,\ndata for FWHM estimate spans %g mm2, need %g mm2 for minimum. Bad for node.\n", n, area,
                 min_area);
      else
        PLR_Note("At node %d,\ndata for FWHM estimate spans %g mm2, need %g mm2 for minimum. Looks good.\n", n, area,
                 min_area);
      fwhm_debug_file(st.OffS, n, marked, label.c_str(), mask, strict_mask, rhood, fin.data(), fout.data());
    }
    fmask[n] = 0;
    for (int j = 0; j < o.N_Neighb; ++j) fmask[o.Neighb[j]] = 0;
  }

  // The statistic of one column into fout, for every node of the mask.
  bool compute(const StatState &st, int k, std::vector<float> &fin, const std::string &label,
               std::vector<unsigned char> &fmask, std::vector<float> &fout) {
    const int c = st.c;
    if (c == NSTAT_FWHM_SPHERE &&
        !sphere_fwhm(SO, SOsph, fin, st.mask, strict_mask, rhood, st.OffS, debug_on ? dnode : -1, label, fmask, fout))
      return false;
    if (c == NSTAT_MEAN || c == NSTAT_NUM || c == NSTAT_MODE) {
      const Counted in{din, dout, st.OffS, cols[k], N, fin, st.mask, strict_mask, rhood, debug_on ? dnode : -1, label};
      const bool ok = c == NSTAT_MEAN  ? PLIV_nstat_mean(in, fout)
                      : c == NSTAT_NUM ? PLIV_nstat_num(in, fout)
                                       : PLIV_nstat_mode(in, fout);
      if (!ok) return false;
    }
    for (int n = 0; n < N && c == NSTAT_FWHM_GEODESIC; ++n)
      if (in_mask(st.mask, n)) geodesic_fwhm_node(st, n, fin, label, fmask, fout);
    return true;
  }

  // A new output gets the statistic's column, all zeros, before it is
  // computed.
  bool append_column(const std::string &label) {
    const std::vector<float> zeros(out_nodes.size() + 1, 0.0f);
    if (!PLIV_AddDsetNelCol(dout, label.c_str(), PLIV_NODE_FLOAT, zeros.data(), nullptr, 1)) {
      PLR_Crit("Failed to add dset column");
      return false;
    }
    return true;
  }

  // Rows of nodes in the effective mask get their node's value, in the
  // column just appended or in the recycled dataset's column.
  bool store_column(const StatState &st, int ic, int k, std::vector<float> &fout) {
    const int oc = UseThisDout != nullptr ? ic * static_cast<int>(cols.size()) + k : dout->dnel->vec_num - 1;
    if (!PLIV_Float2DsetCol(dout, oc, fout.data(), 1, st.mask, N)) {
      PLR_Err("Failed to update dset's values");
      return false;
    }
    return true;
  }

  bool one_column(StatState &st, int ic, int k) {
    std::vector<float> fin;
    if (!column_values(st, k, fin)) return false;
    char *inlab = PLIV_DsetColLabelCopy(din, cols[k], 1);
    const std::string label = std::string(st.prefix) + (inlab != nullptr ? inlab : "");
    std::free(inlab);
    std::vector<float> fout(static_cast<size_t>(N), 0.0f);
    std::vector<unsigned char> fmask;
    if (st.fwhm) fmask.assign(static_cast<size_t>(N), 0);
    if (st.c == NSTAT_FWHM_GEODESIC && PLIV_FWHM_get_slicewise() && !strips.made && !cut_strips()) return false;
    if (st.fwhm && st.mask != nullptr && !strict_mask)
      PLR_Warn("For fwhm, masking must be STRICT!\nProceeding with foolishness.");
    if (UseThisDout == nullptr && !append_column(label)) return false;
    if (!compute(st, k, fin, label, fmask, fout)) return false;
    return store_column(st, ic, k, fout);
  }

  // Statistic ic over every column; the offsets built for it go with it.
  bool one_statistic(int ic) {
    StatState st;
    st.c = code[ic];
    st.fwhm = st.c == NSTAT_FWHM_GEODESIC || st.c == NSTAT_FWHM_SPHERE;
    st.prefix = st.fwhm ? "fwhm_" : "mean_";
    st.OffS = OffS_in;
    bool ok = true;
    for (int k = 0; k < static_cast<int>(cols.size()) && ok; ++k) ok = one_column(st, ic, k);
    PLIV_free_NeighbOffset(SO, st.built);
    return ok;
  }
};

}  // namespace

PLIV_DSET *PLIV_CalculateLocalStats(PLIV_SurfaceObject *SO, PLIV_DSET *din, unsigned char *nmask,
                                    unsigned char strict_mask, float rhood, PLIV_NEIGHB_OFFSET *OffS_in, int ncode,
                                    const int *code, PLIV_DSET *UseThisDout, int dnode, PLIV_SurfaceObject *SOsph) {
  LocalStats run{SO, din, nmask, strict_mask, rhood, OffS_in, ncode, code, UseThisDout, dnode, SOsph};
  if (!run.inputs_ok()) return nullptr;
  run.N = SO->N_Node;
  if (!run.numeric_columns() || !run.codes_known() || !run.node_indices()) return nullptr;
  if (!(UseThisDout != nullptr ? run.recycled_output() : run.new_output())) return nullptr;
  if (!run.node_areas()) return run.fail();
  run.debug_on = dnode >= 0 && dnode < run.N;
  for (int ic = 0; ic < ncode; ++ic)
    if (!run.one_statistic(ic)) return run.fail();
  return run.dout;
}
