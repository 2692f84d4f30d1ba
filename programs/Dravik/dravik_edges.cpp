#include "programs/Dravik/dravik_edges.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "analysis/edge_statistics.h"
#include "analysis/null_ties.h"
#include "analysis/resample_sets.h"
#include "analysis/subject_subsets.h"
#include "dataset/editing/edit_empty_copy.h"
#include "dataset/file_system.h"
#include "programs/Dravik/dravik_data_subjects.h"
#include "programs/Dravik/dravik_estimators.h"
#include "programs/Dravik/dravik_output.h"
#include "programs/Dravik/dravik_resample.h"
#include "programs/Dravik/dravik_roi.h"
#include "runtime/messages.h"
#include "runtime/prefilter.h"
#include "runtime/trace.h"

namespace {

const float kNaN = std::numeric_limits<float>::quiet_NaN();

FILE *open_out(const std::string &name) {
  if (!THD_overwrite_allowed() && THD_is_file(name.c_str()))
    ERROR_exit("Dravik: output '%s' already exists; use -overwrite to replace it", name.c_str());
  return isc_output_open(name);
}

// What the edge analysis shares between its steps: the atlas regions with
// their analysis units, their z-scored series on the common timeline, the
// null shifts and the group-estimation scratch.
struct edge_run {
  const isc_config &cfg;
  const isc_design &d;
  const isc_inputs &in;
  int ns = 0, nc = 0, G = 0, n = 0, Tr = 0, Tp = 0, N = 0;
  int Ne = 0;               // draws of the edge null: N, or every alignment when N reaches their number
  bool edge_exact = false;  // the edge null enumerates its alignments
  unsigned long E = 0;
  std::vector<int> lab;
  std::vector<std::string> name;
  std::vector<std::vector<int>> units;
  std::vector<float> R;   // per condition, region and subject its series (Tr, then Tp frames)
  std::vector<int> keep;  // retained frames common to every series
  std::vector<int> eshift, sshift;
  std::vector<float> block, giv;
  std::vector<int> gn;
  // The groups' sizes and member lists, and the estimators' workspace for
  // subjects x Tp blocks.
  std::vector<int> gsize;
  std::vector<const int *> glist;
  isc_workspace ws{};

  edge_run(const isc_config &c, const isc_design &dd, const isc_inputs &ii) : cfg(c), d(dd), in(ii) {}
  ~edge_run() { isc_workspace_free(&ws); }
  edge_run(const edge_run &) = delete;
  edge_run &operator=(const edge_run &) = delete;
  float *series(int roi, int c, int s, int len) { return R.data() + ((size_t(roi) + size_t(n) * c) * ns + s) * len; }
  const float *zs(int roi, int c, int s) { return series(roi, c, s, Tp); }
  // Pairwise: the groups' members whose series in the block vary, where
  // some do not (a region without data in a subject).
  std::vector<unsigned char> flat;
  isc_gap_tally gaps;  // regions and region series with a stretch without data
  std::vector<std::vector<int>> kept;
  std::vector<int> ksize;
  std::vector<const int *> klist;
  // The group estimates of one subjects x Tp block into giv and gn; under
  // the pairwise estimator a subject whose series is flat there takes no
  // part (its pairs would count at r 0; a leave-one-out correlation leaves
  // it out by itself).
  void groups_of(const float *b) {
    const int *sizes = gsize.data();
    const int *const *lists = glist.data();
    if (cfg.estimator == 1) {
      flat.resize(size_t(ns));
      if (isc_flag_flat(b, ns, Tp, flat.data()) > 0) {
        isc_groups_with_data(d.members, flat.data(), kept);
        ksize.resize(size_t(G));
        klist.resize(size_t(G));
        for (int g = 0; g < G; g++) {
          ksize[size_t(g)] = int(kept[size_t(g)].size());
          klist[size_t(g)] = kept[size_t(g)].data();
        }
        sizes = ksize.data();
        lists = klist.data();
      }
    }
    isc_series_groups(b, ns, Tp, cfg.correlation, cfg.estimator, cfg.summary, G, sizes, lists, &ws, giv.data(),
                      gn.data());
  }
};

// The atlas regions that hold analysis units, in atlas order.
void find_regions(edge_run &x) {
  THD_3DIM_DATASET *atlas = nullptr;
  isc_roi_domain dom;
  isc_open_atlas(x.cfg.atlas, x.cfg.roi_sel_given ? x.cfg.roi_sel.c_str() : nullptr, x.in.ref, &atlas, dom);
  for (int r = 0; r < dom.nroi(); r++) {
    std::vector<int> u;
    for (int64_t v : dom.vox[r])
      if (x.in.grid_to_unit[v] >= 0) u.push_back(x.in.grid_to_unit[v]);
    if (u.empty()) continue;
    x.lab.push_back(dom.label[r]);
    x.name.push_back(isc_roi_display_name(dom, r));
    x.units.push_back(std::move(u));
  }
  THD_free_dataset(atlas);
  x.n = int(x.lab.size());
  if (x.n < 2) ERROR_exit("Dravik: edge analysis needs at least 2 ROIs; found %d", x.n);
  x.E = (unsigned long)x.n * (x.n - 1) / 2;
  if (x.N > 0 && double(x.G) * x.nc * double(x.E) > 2147483647.0)
    ERROR_exit("Dravik: too many edges (%lu) for a null family", x.E);
}

// The region-mean series of every condition and subject at the retained
// frames; a frame with a non-finite unit value is NaN (fatal unless
// missing values are allowed).
void region_series(edge_run &x) {
  const int n = x.n, nc = x.nc, ns = x.ns, Tr = x.Tr;
  const double gib = double(nc) * ns * n * Tr * 4.0 / 1073741824.0;
  if (!x.cfg.quiet) INFO_message("Dravik: edge analysis: %d ROIs, %lu edges, %.2f GiB of ROI series", n, x.E, gib);
  try {
    x.R.assign(size_t(nc) * ns * n * Tr, 0.0f);
  } catch (...) {
    ERROR_exit("Dravik: cannot allocate %.2f GiB for ROI series; restrict with -roi_sel", gib);
  }
  std::vector<unsigned char> ok(static_cast<size_t>(Tr)), gap(static_cast<size_t>(Tr)), flags(static_cast<size_t>(Tr));
  int bad_roi = -1, bad_s = 0, bad_c = 0, bad_t = 0;
  for (int roi = 0; roi < n; roi++) {
    bool region_counted = false;
    for (int c = 0; c < nc; c++)
      for (int s = 0; s < ns; s++) {
        float *ser = x.series(roi, c, s, Tr);
        const std::vector<unsigned char> &zv = x.in.zero_volumes[size_t(s * nc + c)];
        isc_region_means(x.in.store, s * nc + c, x.units[roi], x.in.retained, zv.empty() ? nullptr : zv.data(), ser,
                         ok.data(), gap.data());
        // Values without data leave the subject out of the region (0 throughout, as without data there): every
        // edge series is formed over one timeline, which a circular shift needs whole.
        const bool finite = std::find(ok.begin(), ok.end(), 0) == ok.end();
        size_t none = 0;
        if (finite || x.cfg.missing == 1) {
          THD_series_no_data(size_t(Tr), ser, flags.data());
          for (int k = 0; k < Tr; k++) none += flags[size_t(k)] || gap[size_t(k)];
        }
        if (none > 0 && none < size_t(Tr)) {
          std::fill_n(ser, Tr, 0.0f);
          x.gaps.series++;
          x.gaps.left_out++;
          if (!region_counted) x.gaps.units++;
          region_counted = true;
        }
        for (int k = 0; k < Tr; k++) {
          if (!ok[k] && x.cfg.missing == 0 && bad_roi < 0) {
            bad_roi = roi;
            bad_c = c;
            bad_s = s;
            bad_t = x.in.retained[k];
          }
        }
      }
  }
  if (bad_roi >= 0)
    // The time is said to count from 1 (the message did not say so).
    ERROR_exit("Dravik: nonfinite atlas input for ROI %d, Subj %s, condition %s, time %d (counted from 1)",
               x.lab[bad_roi], x.d.subj[bad_s].c_str(), x.d.cond[bad_c].c_str(), bad_t + 1);
}

// Keeps the frames finite in every series, z-scores each series there and
// draws the null shifts of that timeline.
void common_timeline(edge_run &x) {
  const size_t nser = size_t(x.nc) * x.ns * x.n;
  const int Tr = x.Tr;
  for (int k = 0; k < Tr; k++) {
    bool ok = true;
    for (size_t q = 0; q < nser && ok; q++) ok = std::isfinite(x.R[q * Tr + k]);
    if (ok) x.keep.push_back(k);
  }
  const int Tp = x.Tp = int(x.keep.size());
  if (Tp <= 2) ERROR_exit("Dravik: edge analysis retains %d common time points; need at least 3", Tp);
  if (Tp < Tr) {
    for (size_t q = 0; q < nser; q++)
      for (int k = 0; k < Tp; k++) x.R[q * Tp + k] = x.R[q * Tr + x.keep[k]];
    if (!x.cfg.quiet) INFO_message("Dravik: edge analysis keeps %d of %d time points common to all ROIs", Tp, Tr);
  }
  for (size_t q = 0; q < nser; q++) THD_zscore_sample(x.R.data() + q * Tp, Tp);
  const isc_edge_options &eo = x.cfg.edge;
  // The edge null draws from every alignment, the identity among them, not from the shifts alone (with the identity
  // left out, 20 draws of 30 alignments gave P <= 0.05 in 7% of null edges): P = (1 + reaching) / (1 + draws).
  if (eo.nnull > 0 && (!isc_draw_alignments(2, Tp, eo.nnull, eo.min_shift, eo.seed, x.eshift) ||
                       !isc_build_shifts(x.ns, Tp, eo.nnull, eo.min_shift, eo.seed + 7919, x.sshift)))
    ERROR_exit("Dravik: cannot build edge null shifts; -min_shift %d is too large for %d time points", eo.min_shift,
               Tp);
  x.Ne = x.N;
  // One shift per draw moves region j for every subject, so the edge null has only the identity and the
  // shifts K..T'-K: when the draws asked for reach their number, each alignment is taken once instead.
  const int A = THD_shift_alignments(Tp, eo.min_shift);
  if (eo.edges && eo.nnull > 0 && eo.nnull >= A && isc_enumerate_shifts(2, Tp, eo.min_shift, x.eshift)) {
    x.Ne = A;
    x.edge_exact = true;
    WARNING_message("Dravik: -edges_nnull %d is at least the %d alignments that %d time points allow with -min_shift "
                    "%d, so the edge null enumerates them.\n   Enumerating every alignment costs less than sampling "
                    "them with replacement and carries no sampling error; the smallest edge P is 1/%d.",
                    eo.nnull, A, Tp, eo.min_shift, A);
  }
  x.block.assign(size_t(x.ns) * Tp, 0.0f);
}

// Node and edge synchrony per condition and group, with the edge null.
struct edge_results {
  std::vector<float> node;                // (c, g, roi)
  std::vector<float> eisc, en, nullmean;  // (c, g, edge)
  THD_upper_family fam;
  long long invalid = 0;
};

void node_synchrony(edge_run &x, edge_results &er) {
  const int n = x.n, G = x.G;
  er.node.assign(size_t(x.nc) * G * n, 0.0f);
  for (int c = 0; c < x.nc; c++)
    for (int roi = 0; roi < n; roi++) {
      for (int s = 0; s < x.ns; s++)
        std::copy(x.zs(roi, c, s), x.zs(roi, c, s) + x.Tp, x.block.begin() + long(s) * x.Tp);
      x.groups_of(x.block.data());
      // NaN where it cannot be formed (too few subjects with data in the region): 0 would read as no synchrony.
      for (int g = 0; g < G; g++) er.node[(size_t(c) * G + g) * n + roi] = std::isfinite(x.giv[g]) ? x.giv[g] : kNaN;
    }
}

// Edge (i, j) of condition c: the observed group estimates (draw 0) and,
// with a null, the shifted draws until no group is valid.
void one_edge(edge_run &x, edge_results &er, int c, int i, int j, unsigned long e, std::vector<float> &drawv,
              std::vector<char> &gvalid) {
  const int G = x.G, N = x.Ne, Tp = x.Tp;
  const unsigned long E = x.E;
  std::fill(gvalid.begin(), gvalid.end(), 1);
  const int ndraw = N > 0 ? N : 1;
  for (int dr = 0; dr < ndraw; dr++) {
    const int sh = dr == 0 ? 0 : x.eshift[size_t(dr) * 2];
    for (int s = 0; s < x.ns; s++) {
      const float *zi = x.zs(i, c, s), *zj = x.zs(j, c, s);
      float *b = x.block.data() + size_t(s) * Tp;
      for (int t = 0; t < Tp; t++) b[t] = zi[t] * zj[(t + sh) % Tp];
    }
    x.groups_of(x.block.data());
    bool any = false;
    for (int g = 0; g < G; g++) {
      const size_t cell = (size_t(c) * G + g) * E + e;
      if (dr == 0) {
        if (std::isfinite(x.giv[g])) {
          er.eisc[cell] = x.giv[g];
          er.en[cell] = float(x.gn[g]);
        } else {
          er.invalid++;
          gvalid[g] = 0;
        }
      } else if (!std::isfinite(x.giv[g])) {
        gvalid[g] = 0;
      }
      drawv[size_t(g) * ndraw + dr] = x.giv[g];
      any = any || gvalid[g];
    }
    if (N == 0 || !any) break;
  }
  if (N == 0) return;
  for (int g = 0; g < G; g++) {
    if (!gvalid[g]) continue;
    const size_t cell = (size_t(c) * G + g) * E + e;
    const float obs = er.eisc[cell];
    er.fam.valid[cell] = 1;
    er.fam.stat[cell] = obs;
    int ex = 0;
    double sum = 0.0;
    for (int dr = 0; dr < N; dr++) {
      const float v = drawv[size_t(g) * N + dr];
      ex += v >= THD_null_reach_floor(obs);
      if (dr > 0) sum += v;
      er.fam.rowmax[dr] = std::max(er.fam.rowmax[dr], v);
    }
    er.fam.exceed[cell] = ex;
    er.nullmean[cell] = float(sum / (N - 1));
  }
}

void edge_synchrony(edge_run &x, edge_results &er) {
  const int N = x.Ne, n = x.n;
  node_synchrony(x, er);
  const size_t ncell = size_t(x.nc) * x.G * x.E;
  er.eisc.assign(ncell, kNaN);  // an edge whose estimate cannot be formed stays NaN, its N 0
  er.en.assign(ncell, 0.0f);
  er.nullmean.assign(ncell, 0.0f);
  if (N > 0) er.fam.init(ncell, N);
  std::vector<float> drawv(size_t(x.G) * std::max(N, 1));
  std::vector<char> gvalid(static_cast<size_t>(x.G));
  for (int c = 0; c < x.nc; c++) {
    unsigned long e = 0;
    for (int i = 0; i < n; i++)
      for (int j = i + 1; j < n; j++, e++) one_edge(x, er, c, i, j, e, drawv, gvalid);
  }
  if (N > 0) {
    unsigned long nvalid = 0;
    for (unsigned char v : er.fam.valid) nvalid += v;
    if (nvalid == 0) ERROR_exit("Dravik: no valid edge-null cells");
    er.fam.finish();
    if (!x.cfg.quiet)
      INFO_message("Dravik: edge-null family contains %lu valid condition-by-group-by-edge cells", nvalid);
  }
}

// PREFIX.edge.1D: one line per condition, group and edge.
void write_edge_table(const edge_run &x, const edge_results &er) {
  const int n = x.n, G = x.G, N = x.N;
  const std::string ename = x.cfg.side_prefix + ".edge.1D";
  FILE *f = open_out(ename);
  if (x.edge_exact)
    fprintf(f, "# edge null: exact, every one of the %d alignments of %d time points (-edges_nnull %d asked); "
               "smallest P 1/%d\n", x.Ne, x.Tp, x.N, x.Ne);
  fprintf(f, "Condition Group ROI1 ROI2 ROI1_Label ROI2_Label ISC N Node1ISC Node2ISC");
  if (N > 0) fprintf(f, " NullMean Excess P Z Q PFWE ZFWE");
  fprintf(f, "\n");
  for (int c = 0; c < x.nc; c++)
    for (int g = 0; g < G; g++) {
      unsigned long e = 0;
      const size_t cg = size_t(c) * G + g;
      for (int i = 0; i < n; i++)
        for (int j = i + 1; j < n; j++, e++) {
          const size_t cell = cg * x.E + e;
          fprintf(f, "%s %s %d %d %s %s %.9g %d %.9g %.9g", x.d.cond[c].c_str(), x.d.group[g].c_str(), x.lab[i],
                  x.lab[j], x.name[i].c_str(), x.name[j].c_str(), double(er.eisc[cell]), int(er.en[cell]),
                  double(er.node[cg * n + i]), double(er.node[cg * n + j]));
          if (N > 0) {
            if (er.fam.valid[cell])
              fprintf(f, " %.9g %.9g %.9g %.9g %.9g %.9g %.9g", double(er.nullmean[cell]),
                      double(er.eisc[cell] - er.nullmean[cell]), double(er.fam.p[cell]), double(er.fam.z[cell]),
                      double(er.fam.q[cell]), double(er.fam.pf[cell]), double(er.fam.zf[cell]));
            else if (!std::isfinite(er.eisc[cell]))
              fprintf(f, " nan nan nan nan nan nan nan");  // no estimate, no test (p 1 would read as one)
            else
              fprintf(f, " 0 0 1 0 1 1 0");
          }
          fprintf(f, "\n");
        }
    }
  isc_output_close(f, ename);
}

// One .netcc file per condition and group: CC, FZ and with a null EX, P
// and PFWE matrices.
void write_edge_matrix(const edge_run &x, const edge_results &er, int c, int g) {
  const int n = x.n, N = x.N;
  const std::string &prefix = x.cfg.side_prefix;
  const std::string mname =
      x.nc > 1 ? prefix + "_edge_" + isc_sanitize(x.d.cond[c], 127) + "_" + isc_sanitize(x.d.group[g], 127) + ".netcc"
               : prefix + "_edge_" + isc_sanitize(x.d.group[g], 127) + ".netcc";
  FILE *m = open_out(mname);
  fprintf(m, "# %d  # Number of network ROIs\n", n);
  fprintf(m, "# %d  # Number of netcc matrices\n", N > 0 ? 5 : 2);
  fprintf(m, "# WITH_ROI_LABELS\n");
  for (int i = 0; i < n; i++) fprintf(m, i < n - 1 ? " %10s \t" : "  %10s\n", x.name[i].c_str());
  for (int i = 0; i < n; i++) fprintf(m, i < n - 1 ? " %10d \t" : "  %10d\n", x.lab[i]);
  auto emit = [&](const char *title, auto value) {
    fprintf(m, "# %s\n", title);
    for (int i = 0; i < n; i++)
      for (int j = 0; j < n; j++) fprintf(m, j < n - 1 ? "%12.4f\t" : "%12.4f\n", double(value(i, j)));
  };
  const size_t cg = size_t(c) * x.G + g;
  auto cell_of = [&](int i, int j) { return cg * x.E + THD_edge_index(n, i, j); };
  auto cc = [&](int i, int j) { return i == j ? er.node[cg * n + i] : er.eisc[cell_of(i, j)]; };
  auto valid = [&](int i, int j) { return i != j && er.fam.valid[cell_of(i, j)]; };
  // An edge without an estimate has no test: NaN, not the 0 and 1 of a test that found nothing.
  auto none = [&](int i, int j) { return i != j && !std::isfinite(er.eisc[cell_of(i, j)]); };
  emit("CC", cc);
  // A CC that cannot be formed keeps NaN (the transform's 0 would read as r 0).
  emit("FZ", [&](int i, int j) { return std::isfinite(cc(i, j)) ? isc_fisher_z(cc(i, j)) : kNaN; });
  if (N > 0) {
    emit("EX", [&](int i, int j) {
      return valid(i, j) ? er.eisc[cell_of(i, j)] - er.nullmean[cell_of(i, j)] : none(i, j) ? kNaN : 0.0f;
    });
    emit("P", [&](int i, int j) { return valid(i, j) ? er.fam.p[cell_of(i, j)] : none(i, j) ? kNaN : 1.0f; });
    emit("PFWE", [&](int i, int j) { return valid(i, j) ? er.fam.pf[cell_of(i, j)] : none(i, j) ? kNaN : 1.0f; });
  }
  isc_output_close(m, mname);
}

void edge_outputs(edge_run &x) {
  edge_results er;
  edge_synchrony(x, er);
  write_edge_table(x, er);
  const bool quiet = x.cfg.quiet;
  if (x.cfg.edge.matrix) {
    for (int c = 0; c < x.nc; c++)
      for (int g = 0; g < x.G; g++) write_edge_matrix(x, er, c, g);
    if (!quiet)
      INFO_message("Dravik: wrote edge ISC for %lu edges to %s.edge.1D and %d .netcc matri%s", x.E,
                   x.cfg.side_prefix.c_str(), x.nc * x.G, x.nc * x.G == 1 ? "x" : "ces");
  } else if (!quiet) {
    INFO_message("Dravik: wrote edge ISC for %lu edges to %s.edge.1D", x.E, x.cfg.side_prefix.c_str());
  }
  // Stored as NaN, not zero (0 read as an estimate of no synchrony, with a test's P 1).
  if (er.invalid > 0)
    WARNING_message("Dravik: %lld edge group estimates were invalid and stored as NaN%s", er.invalid,
                    x.N > 0 ? ", their tests too" : "");
}

// Frame statistics per condition, group and frame: the amplitude, its
// synchrony with a shift null, and the event frames with their null family.
struct frame_results {
  std::vector<float> rss;              // (c, s, t)
  std::vector<float> risc, rnull, rp;  // (c, g)
  std::vector<int> rn;
  int k = 0;               // event frames per subject
  std::vector<int> nhigh;  // (c, g, t)
  std::vector<float> evnull;
  THD_upper_family efam;
};

void frame_amplitudes(edge_run &x, frame_results &fr) {
  const int Tp = x.Tp;
  fr.rss.assign(size_t(x.nc) * x.ns * Tp, 0.0f);
  std::vector<const float *> z(static_cast<size_t>(x.n));
  for (int c = 0; c < x.nc; c++)
    for (int s = 0; s < x.ns; s++) {
      for (int roi = 0; roi < x.n; roi++) z[roi] = x.zs(roi, c, s);
      THD_cofluctuation_rss(x.n, Tp, z.data(), fr.rss.data() + (size_t(c) * x.ns + s) * Tp);
    }
}

void amplitude_synchrony(edge_run &x, frame_results &fr) {
  const int G = x.G, N = x.N, Tp = x.Tp, ns = x.ns;
  for (int c = 0; c < x.nc; c++) {
    const float *b = fr.rss.data() + size_t(c) * ns * Tp;
    x.groups_of(b);
    for (int g = 0; g < G; g++)
      if (std::isfinite(x.giv[g])) {
        fr.risc[size_t(c) * G + g] = x.giv[g];
        fr.rn[size_t(c) * G + g] = x.gn[g];
      }
    if (N == 0) continue;
    // A group without an estimate has no null either (its P would count the observed draw alone).
    for (int g = 0; g < G; g++)
      if (!std::isfinite(x.giv[g])) fr.rnull[size_t(c) * G + g] = fr.rp[size_t(c) * G + g] = kNaN;
    std::vector<float> obs(x.giv);
    std::vector<int> cnt(static_cast<size_t>(G), 1);
    for (int dr = 1; dr < N; dr++) {
      for (int s = 0; s < ns; s++) {
        const int sh = x.sshift[size_t(dr) * ns + s];
        for (int t = 0; t < Tp; t++) x.block[size_t(s) * Tp + t] = b[size_t(s) * Tp + (t + sh) % Tp];
      }
      x.groups_of(x.block.data());
      for (int g = 0; g < G; g++)
        if (std::isfinite(x.giv[g])) {
          fr.rnull[size_t(c) * G + g] += x.giv[g] / float(N - 1);
          if (x.giv[g] >= THD_null_reach_floor(obs[g])) cnt[g]++;
        }
    }
    for (int g = 0; g < G; g++)
      if (std::isfinite(obs[size_t(g)])) fr.rp[size_t(c) * G + g] = float(double(cnt[g]) / N);
  }
}

// Per subject its top amplitude frames; per group and frame how many of its
// subjects have an event there, with the shifted-subjects null family.
void event_frames(edge_run &x, frame_results &fr) {
  const int G = x.G, N = x.N, Tp = x.Tp, ns = x.ns, nc = x.nc;
  fr.k = THD_event_frame_count(x.cfg.edge.event_frac, Tp);
  std::vector<unsigned char> ev(size_t(nc) * ns * Tp, 0);
  for (int c = 0; c < nc; c++)
    for (int s = 0; s < ns; s++) {
      const size_t at = (size_t(c) * ns + s) * Tp;
      THD_top_frames(fr.rss.data() + at, Tp, fr.k, ev.data() + at);
    }
  const size_t ncell = size_t(nc) * G * Tp;
  fr.nhigh.assign(ncell, 0);
  auto count = [&](int c, int g, int t, int dr) {
    int cnt = 0;
    for (int m : x.d.members[g]) {
      const int sh = dr == 0 ? 0 : x.sshift[size_t(dr) * ns + m];
      cnt += ev[(size_t(c) * ns + m) * Tp + (t + sh) % Tp];
    }
    return cnt;
  };
  for (int c = 0; c < nc; c++)
    for (int g = 0; g < G; g++)
      for (int t = 0; t < Tp; t++) fr.nhigh[(size_t(c) * G + g) * Tp + t] = count(c, g, t, 0);
  if (N == 0) return;
  fr.efam.init(ncell, N);
  fr.evnull.assign(ncell, 0.0f);
  for (size_t q = 0; q < ncell; q++) {
    fr.efam.valid[q] = 1;
    fr.efam.stat[q] = float(fr.nhigh[q]);
  }
  for (int dr = 0; dr < N; dr++)
    for (int c = 0; c < nc; c++)
      for (int g = 0; g < G; g++)
        for (int t = 0; t < Tp; t++) {
          const int cnt = count(c, g, t, dr);
          const size_t q = (size_t(c) * G + g) * Tp + t;
          if (cnt >= fr.nhigh[q]) fr.efam.exceed[q]++;
          if (dr > 0) fr.evnull[q] += float(cnt) / float(N - 1);
          fr.efam.rowmax[dr] = std::max(fr.efam.rowmax[dr], float(cnt));
        }
  fr.efam.finish();
}

// PREFIX.frames.1D: one line per condition, group and common frame.
void write_frames(const edge_run &x, const frame_results &fr) {
  const isc_edge_options &eo = x.cfg.edge;
  const int G = x.G, N = x.N, Tp = x.Tp, ns = x.ns;
  const std::string fname = x.cfg.side_prefix + ".frames.1D";
  FILE *f = open_out(fname);
  fprintf(f, "Condition Group TR OrigTR MeanRSS");
  if (eo.rss) fprintf(f, " RSS_ISC RSS_N%s", N > 0 ? " RSS_NullMean RSS_P" : "");
  if (eo.events) fprintf(f, " NHigh NSubj Frac%s", N > 0 ? " EvNullMean EvP EvZ EvQ EvPFWE EvZFWE" : "");
  fprintf(f, "\n");
  for (int c = 0; c < x.nc; c++)
    for (int g = 0; g < G; g++)
      for (int t = 0; t < Tp; t++) {
        double mr = 0.0;
        for (int m : x.d.members[g]) mr += fr.rss[(size_t(c) * ns + m) * Tp + t];
        mr /= double(x.d.members[g].size());
        fprintf(f, "%s %s %d %d %.9g", x.d.cond[c].c_str(), x.d.group[g].c_str(), t, x.in.retained[x.keep[t]], mr);
        const size_t cg = size_t(c) * G + g;
        if (eo.rss) {
          fprintf(f, " %.9g %d", double(fr.risc[cg]), fr.rn[cg]);
          if (N > 0) fprintf(f, " %.9g %.9g", double(fr.rnull[cg]), double(fr.rp[cg]));
        }
        if (eo.events) {
          const size_t q = cg * Tp + t;
          const int nsub = int(x.d.members[g].size());
          fprintf(f, " %d %d %.6g", fr.nhigh[q], nsub, double(float(fr.nhigh[q]) / float(nsub)));
          if (N > 0)
            fprintf(f, " %.9g %.9g %.9g %.9g %.9g %.9g", double(fr.evnull[q]), double(fr.efam.p[q]),
                    double(fr.efam.z[q]), double(fr.efam.q[q]), double(fr.efam.pf[q]), double(fr.efam.zf[q]));
        }
        fprintf(f, "\n");
      }
  isc_output_close(f, fname);
  if (!x.cfg.quiet) {
    INFO_message("Dravik: wrote per-frame table to %s", fname.c_str());
    if (eo.events) INFO_message("Dravik: events are the top %d of %d frames in each subject", fr.k, Tp);
  }
}

void frame_outputs(edge_run &x) {
  if (x.G > 64) ERROR_exit("Dravik: cannot allocate amplitude arrays");
  frame_results fr;
  const size_t ncg = size_t(x.nc) * x.G;
  fr.risc.assign(ncg, kNaN);  // NaN with N 0 where the amplitudes' ISC cannot be formed
  fr.rnull.assign(ncg, 0.0f);
  fr.rp.assign(ncg, 1.0f);
  fr.rn.assign(ncg, 0);
  frame_amplitudes(x, fr);
  if (x.cfg.edge.rss) amplitude_synchrony(x, fr);
  if (x.cfg.edge.events) event_frames(x, fr);
  write_frames(x, fr);
}

}  // namespace

void isc_edge_analysis(const isc_config &cfg, const isc_design &d, const isc_inputs &in, isc_gap_tally &gaps) {
  ENTRY("isc_edge_analysis");
  const isc_edge_options &eo = cfg.edge;
  edge_run x(cfg, d, in);
  x.ns = d.n;
  x.nc = d.nc;
  x.G = d.ng;
  x.N = eo.nnull;
  x.Tr = int(in.retained.size());
  x.giv.assign(static_cast<size_t>(x.G), 0.0f);
  x.gn.assign(static_cast<size_t>(x.G), 0);
  find_regions(x);
  region_series(x);
  common_timeline(x);
  for (int g = 0; g < x.G; g++) {
    x.gsize.push_back(int(d.members[g].size()));
    x.glist.push_back(d.members[g].data());
  }
  if ((eo.edges && x.G > 64) || isc_workspace_init(&x.ws, x.ns, std::max(x.Tp, 1), cfg.correlation == 2) != 0)
    ERROR_exit("Dravik: cannot allocate edge workers (or more than 64 groups)");
  if (eo.edges) edge_outputs(x);
  if (eo.rss || eo.events) frame_outputs(x);
  gaps = x.gaps;
  gaps.judged = x.n;
  EXRETURN;
}
