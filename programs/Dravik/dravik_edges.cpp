#include "programs/Dravik/dravik_output.h"
#include "programs/Dravik/dravik_edges.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "dataset/editing/edit_empty_copy.h"
#include "dataset/file_system.h"
#include "programs/Dravik/dravik_estimators.h"
#include "programs/Dravik/dravik_resample.h"
#include "programs/Dravik/dravik_roi.h"
#include "runtime/messages.h"
#include "runtime/prefilter.h"
#include "runtime/trace.h"

namespace {

const float kLowest = -3.4028235e38f;

FILE *open_out(const std::string &name) {
  if (!THD_overwrite_allowed() && THD_is_file(name.c_str())) ERROR_exit("Dravik: output '%s' already exists", name.c_str());
  return isc_output_open(name);
}

void close_out(FILE *f, const std::string &name) { isc_output_close(f, name); }

// One-sided upper-tail family: P, Z, PFWE, ZFWE and Q over the valid cells.
struct upper_family {
  std::vector<float> stat, p, z, pf, zf, q;
  std::vector<int> exceed;
  std::vector<unsigned char> valid;
  std::vector<float> rowmax;
  void init(size_t ncell, int nrow) {
    stat.assign(ncell, 0.0f);
    exceed.assign(ncell, 0);
    valid.assign(ncell, 0);
    rowmax.assign(size_t(nrow), kLowest);
  }
  void finish() {
    const size_t n = stat.size();
    for (float &m : rowmax)
      if (m == kLowest) m = 0.0f;
    std::vector<float> s(rowmax);
    std::sort(s.begin(), s.end());
    p.assign(n, 1.0f);
    pf.assign(n, 1.0f);
    z.assign(n, 0.0f);
    zf.assign(n, 0.0f);
    q.assign(n, 1.0f);
    for (size_t k = 0; k < n; k++) {
      if (!valid[k]) continue;
      p[k] = float(double(exceed[k]) / double(rowmax.size()));
      const auto it = std::lower_bound(s.begin(), s.end(), stat[k]);
      pf[k] = float(double(s.end() - it) / double(s.size()));
      z[k] = isc_perm_p2z(p[k], stat[k], 0);
      zf[k] = isc_perm_p2z(pf[k], stat[k], 0);
    }
    isc_fdr_qvalues_mask(int(n), p.data(), valid.data(), q.data());
  }
};

}  // namespace

void isc_edge_analysis(const isc_config &cfg, const isc_design &d, const isc_inputs &in) {
  ENTRY("isc_edge_analysis");
  const isc_edge_options &eo = cfg.edge;
  const int ns = d.n, nc = d.nc, G = d.ng, T = in.T;
  if (G > 64) ERROR_exit("Dravik: cannot allocate edge workers (or more than 64 groups)");
  THD_3DIM_DATASET *atlas = nullptr;
  isc_roi_domain dom;
  isc_open_atlas(cfg.atlas, cfg.roi_sel_given ? cfg.roi_sel.c_str() : nullptr, in.ref, &atlas, dom);
  std::vector<int> lab;
  std::vector<std::string> name;
  std::vector<std::vector<int>> units;
  for (int r = 0; r < dom.nroi(); r++) {
    std::vector<int> u;
    for (int64_t v : dom.vox[r])
      if (in.grid_to_unit[v] >= 0) u.push_back(in.grid_to_unit[v]);
    if (u.empty()) continue;
    lab.push_back(dom.label[r]);
    name.push_back(isc_roi_display_name(dom, r));
    units.push_back(std::move(u));
  }
  THD_free_dataset(atlas);
  const int n = int(lab.size());
  if (n < 2) ERROR_exit("Dravik: edge analysis needs at least 2 ROIs; found %d", n);
  const unsigned long E = (unsigned long)n * (n - 1) / 2;
  if (eo.nnull > 0 && double(G) * nc * double(E) > 2147483647.0)
    ERROR_exit("Dravik: too many edges (%lu) for a null family", E);
  const int Tr = int(in.retained.size());
  const double gib = double(nc) * ns * n * Tr * 4.0 / 1073741824.0;
  if (!cfg.quiet) INFO_message("Dravik: edge analysis: %d ROIs, %lu edges, %.2f GiB of ROI series", n, E, gib);
  std::vector<float> R;
  try {
    R.assign(size_t(nc) * ns * n * Tr, 0.0f);
  } catch (...) {
    ERROR_exit("Dravik: cannot allocate %.2f GiB for ROI series; restrict with -roi_sel", gib);
  }
  auto ser = [&](int roi, int c, int s) { return R.data() + ((size_t(roi) + size_t(n) * c) * ns + s) * Tr; };
  // ROI mean series.
  std::vector<float> full(static_cast<size_t>(T));
  int bad_roi = -1, bad_s = 0, bad_c = 0, bad_t = 0;
  for (int roi = 0; roi < n; roi++)
    for (int c = 0; c < nc; c++)
      for (int s = 0; s < ns; s++) {
        std::vector<double> sum(static_cast<size_t>(Tr), 0.0);
        std::vector<char> ok(static_cast<size_t>(Tr), 1);
        for (int u : units[roi]) {
          in.series(s * nc + c, u, full.data());
          for (int k = 0; k < Tr; k++) {
            const float x = full[in.retained[k]];
            if (!std::isfinite(x)) ok[k] = 0;
            else sum[k] += x;
          }
        }
        float *dst = ser(roi, c, s);
        for (int k = 0; k < Tr; k++) {
          dst[k] = ok[k] ? float(sum[k] / double(units[roi].size())) : std::numeric_limits<float>::quiet_NaN();
          if (!ok[k] && cfg.missing == 0 && bad_roi < 0) {
            bad_roi = roi;
            bad_c = c;
            bad_s = s;
            bad_t = in.retained[k];
          }
        }
      }
  if (bad_roi >= 0)
    ERROR_exit("Dravik: nonfinite atlas input for ROI %d, Subj %s, condition %s, time %d", lab[bad_roi],
               d.subj[bad_s].c_str(), d.cond[bad_c].c_str(), bad_t + 1);
  // Common timeline.
  std::vector<int> keep;
  const size_t nser = size_t(nc) * ns * n;
  for (int k = 0; k < Tr; k++) {
    bool ok = true;
    for (size_t q = 0; q < nser && ok; q++) ok = std::isfinite(R[q * Tr + k]);
    if (ok) keep.push_back(k);
  }
  const int Tp = int(keep.size());
  if (Tp <= 2) ERROR_exit("Dravik: edge analysis retains %d common time points; need at least 3", Tp);
  if (Tp < Tr) {
    for (size_t q = 0; q < nser; q++)
      for (int k = 0; k < Tp; k++) R[q * Tp + k] = R[q * Tr + keep[k]];
    if (!cfg.quiet) INFO_message("Dravik: edge analysis keeps %d of %d time points common to all ROIs", Tp, Tr);
  }
  auto zs = [&](int roi, int c, int s) { return R.data() + ((size_t(roi) + size_t(n) * c) * ns + s) * Tp; };
  // Z-scoring with the sample SD.
  for (size_t q = 0; q < nser; q++) {
    float *x = R.data() + q * Tp;
    double m = 0.0;
    for (int t = 0; t < Tp; t++) m += x[t];
    m /= Tp;
    double ss = 0.0;
    for (int t = 0; t < Tp; t++) ss += (x[t] - m) * (x[t] - m);
    const double sd = std::sqrt(ss / (Tp - 1));
    for (int t = 0; t < Tp; t++) x[t] = sd > 0 ? float((x[t] - m) / sd) : 0.0f;
  }
  // Shift sets.
  std::vector<int> eshift, sshift;
  if (eo.nnull > 0) {
    if (!isc_build_shifts(2, Tp, eo.nnull, eo.min_shift, eo.seed, eshift) ||
        !isc_build_shifts(ns, Tp, eo.nnull, eo.min_shift, eo.seed + 7919, sshift))
      ERROR_exit("Dravik: cannot build edge null shifts; -min_shift %d is too large for %d time points", eo.min_shift,
                 Tp);
  }
  std::vector<float> mat, buf, block(size_t(ns) * Tp);
  isc_corr_work cw;
  std::vector<float> giv(static_cast<size_t>(G));
  std::vector<int> gn(static_cast<size_t>(G));
  auto groups_of = [&](const float *b, int len) {
    isc_series_groups(b, ns, len, cfg.correlation, cfg.estimator, cfg.summary, G, d.members, mat, cw, buf, giv.data(),
                      gn.data());
  };
  const int N = eo.nnull;
  if (eo.edges) {
    std::vector<float> node(size_t(nc) * G * n, 0.0f);
    for (int c = 0; c < nc; c++)
      for (int roi = 0; roi < n; roi++) {
        for (int s = 0; s < ns; s++) std::copy(zs(roi, c, s), zs(roi, c, s) + Tp, block.begin() + long(s) * Tp);
        groups_of(block.data(), Tp);
        for (int g = 0; g < G; g++) node[(size_t(c) * G + g) * n + roi] = std::isfinite(giv[g]) ? giv[g] : 0.0f;
      }
    const size_t ncell = size_t(nc) * G * E;
    std::vector<float> eisc(ncell, 0.0f), en(ncell, 0.0f), nullmean(ncell, 0.0f);
    upper_family fam;
    if (N > 0) fam.init(ncell, N);
    long long invalid = 0;
    std::vector<float> drawv(size_t(G) * std::max(N, 1));
    std::vector<char> gvalid(static_cast<size_t>(G));
    for (int c = 0; c < nc; c++) {
      unsigned long e = 0;
      for (int i = 0; i < n; i++)
        for (int j = i + 1; j < n; j++, e++) {
          std::fill(gvalid.begin(), gvalid.end(), 1);
          const int ndraw = N > 0 ? N : 1;
          for (int dr = 0; dr < ndraw; dr++) {
            const int sh = dr == 0 ? 0 : eshift[size_t(dr) * 2];
            for (int s = 0; s < ns; s++) {
              const float *zi = zs(i, c, s), *zj = zs(j, c, s);
              float *b = block.data() + size_t(s) * Tp;
              for (int t = 0; t < Tp; t++) b[t] = zi[t] * zj[(t + sh) % Tp];
            }
            groups_of(block.data(), Tp);
            bool any = false;
            for (int g = 0; g < G; g++) {
              const size_t cell = (size_t(c) * G + g) * E + e;
              if (dr == 0) {
                if (std::isfinite(giv[g])) {
                  eisc[cell] = giv[g];
                  en[cell] = float(gn[g]);
                } else {
                  invalid++;
                  gvalid[g] = 0;
                }
              } else if (!std::isfinite(giv[g])) {
                gvalid[g] = 0;
              }
              drawv[size_t(g) * ndraw + dr] = giv[g];
              any = any || gvalid[g];
            }
            if (N == 0) break;
            if (!any) break;
          }
          if (N == 0) continue;
          for (int g = 0; g < G; g++) {
            if (!gvalid[g]) continue;
            const size_t cell = (size_t(c) * G + g) * E + e;
            const float obs = eisc[cell];
            fam.valid[cell] = 1;
            fam.stat[cell] = obs;
            int ex = 0;
            double sum = 0.0;
            for (int dr = 0; dr < N; dr++) {
              const float v = drawv[size_t(g) * N + dr];
              ex += v >= obs;
              if (dr > 0) sum += v;
              fam.rowmax[dr] = std::max(fam.rowmax[dr], v);
            }
            fam.exceed[cell] = ex;
            nullmean[cell] = float(sum / (N - 1));
          }
        }
    }
    if (N > 0) {
      unsigned long nvalid = 0;
      for (unsigned char v : fam.valid) nvalid += v;
      if (nvalid == 0) ERROR_exit("Dravik: no valid edge-null cells");
      fam.finish();
      if (!cfg.quiet) INFO_message("Dravik: edge-null family contains %lu valid condition-by-group-by-edge cells", nvalid);
    }
    const std::string ename = cfg.prefix + ".edge.1D";
    FILE *f = open_out(ename);
    fprintf(f, "Condition Group ROI1 ROI2 ROI1_Label ROI2_Label ISC N Node1ISC Node2ISC");
    if (N > 0) fprintf(f, " NullMean Excess P Z Q PFWE ZFWE");
    fprintf(f, "\n");
    for (int c = 0; c < nc; c++)
      for (int g = 0; g < G; g++) {
        unsigned long e = 0;
        for (int i = 0; i < n; i++)
          for (int j = i + 1; j < n; j++, e++) {
            const size_t cell = (size_t(c) * G + g) * E + e;
            fprintf(f, "%s %s %d %d %s %s %.9g %d %.9g %.9g", d.cond[c].c_str(), d.group[g].c_str(), lab[i], lab[j],
                    name[i].c_str(), name[j].c_str(), double(eisc[cell]), int(en[cell]),
                    double(node[(size_t(c) * G + g) * n + i]), double(node[(size_t(c) * G + g) * n + j]));
            if (N > 0) {
              if (fam.valid[cell])
                fprintf(f, " %.9g %.9g %.9g %.9g %.9g %.9g %.9g", double(nullmean[cell]),
                        double(eisc[cell] - nullmean[cell]), double(fam.p[cell]), double(fam.z[cell]),
                        double(fam.q[cell]), double(fam.pf[cell]), double(fam.zf[cell]));
              else
                fprintf(f, " 0 0 1 0 1 1 0");
            }
            fprintf(f, "\n");
          }
      }
    close_out(f, ename);
    if (eo.matrix) {
      for (int c = 0; c < nc; c++)
        for (int g = 0; g < G; g++) {
          const std::string mname =
              nc > 1 ? cfg.prefix + "_edge_" + isc_sanitize(d.cond[c], 127) + "_" + isc_sanitize(d.group[g], 127) +
                           ".netcc"
                     : cfg.prefix + "_edge_" + isc_sanitize(d.group[g], 127) + ".netcc";
          std::vector<float> M(size_t(n) * n);
          FILE *m = open_out(mname);
          fprintf(m, "# %d  # Number of network ROIs\n", n);
          fprintf(m, "# %d  # Number of netcc matrices\n", N > 0 ? 5 : 2);
          fprintf(m, "# WITH_ROI_LABELS\n");
          for (int i = 0; i < n; i++) fprintf(m, i < n - 1 ? " %10s \t" : "  %10s\n", name[i].c_str());
          for (int i = 0; i < n; i++) fprintf(m, i < n - 1 ? " %10d \t" : "  %10d\n", lab[i]);
          auto emit = [&](const char *title, auto value) {
            fprintf(m, "# %s\n", title);
            for (int i = 0; i < n; i++)
              for (int j = 0; j < n; j++) fprintf(m, j < n - 1 ? "%12.4f\t" : "%12.4f\n", double(value(i, j)));
          };
          auto cell_of = [&](int i, int j) {
            if (i > j) std::swap(i, j);
            const size_t e = size_t(i) * (2 * n - i - 1) / 2 + (j - i - 1);
            return (size_t(c) * G + g) * E + e;
          };
          auto cc = [&](int i, int j) {
            return i == j ? node[(size_t(c) * G + g) * n + i] : eisc[cell_of(i, j)];
          };
          emit("CC", cc);
          emit("FZ", [&](int i, int j) { return isc_fisher_z(cc(i, j)); });
          if (N > 0) {
            emit("EX", [&](int i, int j) {
              if (i == j || !fam.valid[cell_of(i, j)]) return 0.0f;
              return eisc[cell_of(i, j)] - nullmean[cell_of(i, j)];
            });
            emit("P", [&](int i, int j) { return (i == j || !fam.valid[cell_of(i, j)]) ? 1.0f : fam.p[cell_of(i, j)]; });
            emit("PFWE",
                 [&](int i, int j) { return (i == j || !fam.valid[cell_of(i, j)]) ? 1.0f : fam.pf[cell_of(i, j)]; });
          }
          close_out(m, mname);
        }
      if (!cfg.quiet)
        INFO_message("Dravik: wrote edge ISC for %lu edges to %s.edge.1D and %d .netcc matri%s", E, cfg.prefix.c_str(),
                     nc * G, nc * G == 1 ? "x" : "ces");
    } else if (!cfg.quiet) {
      INFO_message("Dravik: wrote edge ISC for %lu edges to %s.edge.1D", E, cfg.prefix.c_str());
    }
    if (invalid > 0) WARNING_message("Dravik: %lld edge group estimates were invalid and stored as zero", invalid);
  }
  if (eo.rss || eo.events) {
    // Amplitude RSS(c, s, t).
    std::vector<float> rss(size_t(nc) * ns * Tp);
    for (int c = 0; c < nc; c++)
      for (int s = 0; s < ns; s++)
        for (int t = 0; t < Tp; t++) {
          double s1 = 0.0, s2 = 0.0;
          for (int roi = 0; roi < n; roi++) {
            const double z = zs(roi, c, s)[t];
            s1 += z * z;
            s2 += z * z * z * z;
          }
          rss[(size_t(c) * ns + s) * Tp + t] = float(std::sqrt(std::max(0.0, (s1 * s1 - s2) / 2.0)));
        }
    std::vector<float> risc(size_t(nc) * G, 0.0f), rnull(size_t(nc) * G, 0.0f), rp(size_t(nc) * G, 1.0f);
    std::vector<int> rn(size_t(nc) * G, 0);
    if (eo.rss) {
      for (int c = 0; c < nc; c++) {
        const float *b = rss.data() + size_t(c) * ns * Tp;
        groups_of(b, Tp);
        for (int g = 0; g < G; g++)
          if (std::isfinite(giv[g])) {
            risc[size_t(c) * G + g] = giv[g];
            rn[size_t(c) * G + g] = gn[g];
          }
        if (N > 0) {
          std::vector<float> obs(giv);
          std::vector<int> cnt(static_cast<size_t>(G), 1);
          for (int dr = 1; dr < N; dr++) {
            for (int s = 0; s < ns; s++) {
              const int sh = sshift[size_t(dr) * ns + s];
              for (int t = 0; t < Tp; t++) block[size_t(s) * Tp + t] = b[size_t(s) * Tp + (t + sh) % Tp];
            }
            groups_of(block.data(), Tp);
            for (int g = 0; g < G; g++)
              if (std::isfinite(giv[g])) {
                rnull[size_t(c) * G + g] += giv[g] / float(N - 1);
                if (giv[g] >= obs[g]) cnt[g]++;
              }
          }
          for (int g = 0; g < G; g++) rp[size_t(c) * G + g] = float(double(cnt[g]) / N);
        }
      }
    }
    int k = 0;
    std::vector<unsigned char> ev;
    std::vector<int> nhigh;
    upper_family efam;
    std::vector<float> evnull;
    if (eo.events) {
      k = int(std::ceil(double(eo.event_frac) * Tp - 1e-9));
      if (k < 2) k = 1;
      k = std::min(k, Tp - 1);
      ev.assign(size_t(nc) * ns * Tp, 0);
      std::vector<int> order(static_cast<size_t>(Tp));
      for (int c = 0; c < nc; c++)
        for (int s = 0; s < ns; s++) {
          const float *r = rss.data() + (size_t(c) * ns + s) * Tp;
          for (int t = 0; t < Tp; t++) order[t] = t;
          std::sort(order.begin(), order.end(), [&](int a, int b) {
            if (r[a] > r[b]) return true;
            if (r[a] < r[b]) return false;
            return a < b;
          });
          for (int q = 0; q < k; q++) ev[(size_t(c) * ns + s) * Tp + order[q]] = 1;
        }
      const size_t ncell = size_t(nc) * G * Tp;
      nhigh.assign(ncell, 0);
      for (int c = 0; c < nc; c++)
        for (int g = 0; g < G; g++)
          for (int t = 0; t < Tp; t++) {
            int cnt = 0;
            for (int m : d.members[g]) cnt += ev[(size_t(c) * ns + m) * Tp + t];
            nhigh[(size_t(c) * G + g) * Tp + t] = cnt;
          }
      if (N > 0) {
        efam.init(ncell, N);
        evnull.assign(ncell, 0.0f);
        for (size_t q = 0; q < ncell; q++) {
          efam.valid[q] = 1;
          efam.stat[q] = float(nhigh[q]);
        }
        for (int dr = 0; dr < N; dr++)
          for (int c = 0; c < nc; c++)
            for (int g = 0; g < G; g++)
              for (int t = 0; t < Tp; t++) {
                int cnt = 0;
                for (int m : d.members[g]) {
                  const int sh = dr == 0 ? 0 : sshift[size_t(dr) * ns + m];
                  cnt += ev[(size_t(c) * ns + m) * Tp + (t + sh) % Tp];
                }
                const size_t q = (size_t(c) * G + g) * Tp + t;
                if (cnt >= nhigh[q]) efam.exceed[q]++;
                if (dr > 0) evnull[q] += float(cnt) / float(N - 1);
                efam.rowmax[dr] = std::max(efam.rowmax[dr], float(cnt));
              }
        efam.finish();
      }
    }
    const std::string fname = cfg.prefix + ".frames.1D";
    FILE *f = open_out(fname);
    fprintf(f, "Condition Group TR OrigTR MeanRSS");
    if (eo.rss) fprintf(f, " RSS_ISC RSS_N%s", N > 0 ? " RSS_NullMean RSS_P" : "");
    if (eo.events) fprintf(f, " NHigh NSubj Frac%s", N > 0 ? " EvNullMean EvP EvZ EvQ EvPFWE EvZFWE" : "");
    fprintf(f, "\n");
    for (int c = 0; c < nc; c++)
      for (int g = 0; g < G; g++)
        for (int t = 0; t < Tp; t++) {
          double mr = 0.0;
          for (int m : d.members[g]) mr += rss[(size_t(c) * ns + m) * Tp + t];
          mr /= double(d.members[g].size());
          fprintf(f, "%s %s %d %d %.9g", d.cond[c].c_str(), d.group[g].c_str(), t, in.retained[keep[t]], mr);
          const size_t cg = size_t(c) * G + g;
          if (eo.rss) {
            fprintf(f, " %.9g %d", double(risc[cg]), rn[cg]);
            if (N > 0) fprintf(f, " %.9g %.9g", double(rnull[cg]), double(rp[cg]));
          }
          if (eo.events) {
            const size_t q = cg * Tp + t;
            const int nsub = int(d.members[g].size());
            fprintf(f, " %d %d %.6g", nhigh[q], nsub, double(float(nhigh[q]) / float(nsub)));
            if (N > 0)
              fprintf(f, " %.9g %.9g %.9g %.9g %.9g %.9g", double(evnull[q]), double(efam.p[q]), double(efam.z[q]),
                      double(efam.q[q]), double(efam.pf[q]), double(efam.zf[q]));
          }
          fprintf(f, "\n");
        }
    close_out(f, fname);
    if (!cfg.quiet) {
      INFO_message("Dravik: wrote per-frame table to %s", fname.c_str());
      if (eo.events) INFO_message("Dravik: events are the top %d of %d frames in each subject", k, Tp);
    }
  }
  EXRETURN;
}
