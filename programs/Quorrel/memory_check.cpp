// The searchlight memory check: every term counts bytes the run will hold
// at its peak (resident inputs, neighbourhoods, shared sets and result
// arrays, the output dataset and the scratch of every worker).
#include "programs/Quorrel/memory_check.h"

#include <algorithm>
#include <set>
#include <string>

#include "analysis/memory_estimate.h"
#include "dataset/dataset.h"
#include "programs/Quorrel/crossnobis_rdm.h"
#include "programs/Quorrel/fitted_models.h"
#include "programs/Quorrel/leave_one_subject_out.h"
#include "programs/Quorrel/repeated_runs.h"
#include "runtime/messages.h"
#include "runtime/startup.h"
#include "runtime/worker_threads.h"

namespace {

// The sizes every memory term is made of.
struct memory_terms {
  // Items of every matrix: subjects, or conditions in classic RSA.
  double S, n, t, n2, L, V, K;
  double pmax = 0, sumvox = 0;
  bool classic, rdmfeat, pattern;
  double M, X = 0, F, Kp, M0, D, Q, R, W = 0, q, P, B, Bc, bi;
  bool h, mantel, covmetric, dual_only;
  // Feature length per subject: the series, the condition triangle of
  // second-order IS-RSA, the voxels x sub-bricks of IS-RSA patterns, or the
  // location's voxels in classic RSA.
  double feat_len(double k) const { return classic ? pmax : rdmfeat ? k * (k - 1) / 2 : pattern ? pmax * k : k; }
};

memory_terms count_terms(const rsa_run &run, const std::vector<THD_3DIM_DATASET *> &inputs, int nvals,
                         double held_bytes, double &input_bytes) {
  const rsa_opts &o = *run.opts;
  memory_terms m;
  m.S = run.nsubj;
  m.n = run.nitems > 0 ? run.nitems : run.nsubj;
  m.t = m.n * (m.n - 1) / 2;
  m.n2 = m.n * m.n;
  m.L = (double)run.loc.size();
  m.V = DSET_NVOX(run.tmpl);
  m.K = nvals;
  for (const auto &l : run.loc) m.pmax = std::max(m.pmax, (double)l.nvox), m.sumvox += l.nvox;
  m.classic = o.mode == RSA_MODE_CLASSIC;
  m.rdmfeat = !m.classic && o.featuretype == RSA_FEAT_RDM;
  m.pattern = !m.classic && o.featuretype == RSA_FEAT_PATTERN;
  // The seed model (when there is one) is added after this check; it is the
  // run's only model.
  m.M = (double)run.models.size() + (run.have_seed ? 1 : 0);
  m.F = m.feat_len(m.K);
  m.Kp = m.K;
  // The inputs stay resident whole unless the run says what it holds of them.
  const bool whole = held_bytes < 0;
  input_bytes = whole ? (double)DSET_TOTALBYTES(run.tmpl) : held_bytes;
  if (whole)
    for (THD_3DIM_DATASET *d : inputs) input_bytes += (double)DSET_TOTALBYTES(d);
  for (const auto &md : run.models) {
    if (md.kind != RSA_MODEL_DSET) continue;
    m.X++;
    const double km = md.dsets.empty() ? 0 : DSET_NVALS(md.dsets[0]);
    m.F = std::max(m.F, m.feat_len(km));
    m.Kp = std::max(m.Kp, km);
    if (whole)
      for (THD_3DIM_DATASET *d : md.dsets) input_bytes += (double)DSET_TOTALBYTES(d);
  }
  m.M0 = m.M - m.X;
  m.D = 2.0 * o.ortvec.size();
  m.Q = (double)run.contrasts.size();
  m.R = (double)run.fitted.contrasts.size();
  for (const auto &c : run.comm) m.W += (double)c.names.size();
  m.q = o.model_joint ? m.M + m.D : (m.D > 0 ? m.D + 1 : 1);
  if (m.W > 0 && m.q < 4) m.q = std::max(m.q, 3.0);
  m.P = o.nperm > 0 ? o.nperm : 0;
  m.B = o.bootstrap > 0 ? o.bootstrap : 0;
  m.Bc = o.cond_bootstrap > 0 ? o.cond_bootstrap : 0;
  m.bi = m.B > 0 ? 2 : 0;  // interval maps of a family item
  m.h = o.mode == RSA_MODE_ISRSA && o.null_kind == RSA_NULL_LABELS && m.P > 0;
  m.mantel = o.metric == RDM_CMP_SPEARMAN || o.metric == RDM_CMP_PEARSON || o.metric == RDM_CMP_RHOA;
  m.covmetric = o.metric == RDM_CMP_CORR_COV || o.metric == RDM_CMP_COSINE_COV;
  // Without a subject bootstrap the condition bootstrap keeps interval
  // maps of its own for every model.
  m.dual_only = m.Bc > 0 && m.B == 0;
  return m;
}

// Model matrices, resampling sets and the result arrays every worker shares.
double shared_bytes(const rsa_run &run, const memory_terms &m) {
  const rsa_opts &o = *run.opts;
  const double S = m.S, n = m.n, t = m.t, n2 = m.n2, P = m.P;
  double sh = (m.M0 + m.D) * n2 * 4;
  // A subject-indexed time-point model keeps one matrix per subject and
  // its triangles.
  for (const auto &md : run.models)
    if (md.kind == RSA_MODEL_SUBJECT) sh += (S - 1) * n2 * 4 + t * S * 4;
  // A relabelling set holds a map and a sign per subject; a shift set one
  // shift, plus the relative-lag index of every pair; a phase set nothing.
  if (P > 0 && o.null_kind != RSA_NULL_PHASE) sh += S * P * (o.null_kind == RSA_NULL_TIMESHIFT ? 4 : 5);
  if (P > 0 && o.null_kind == RSA_NULL_TIMESHIFT) sh += S * (S - 1) / 2 * m.K;
  if (m.classic && P > 0 && m.W > 0)
    sh += P * n * 4;  // the condition relabellings of the commonality null
  else if (m.h && m.mantel && (m.Q > 0 || (m.D == 0 && !o.model_joint)))
    sh += (t + 1) * m.M0 * P * 4 + 12 * m.M + 128;
  if (m.B > 0) sh += S * m.B * 4;
  if (P > 0 && m.Q > 0 && m.h) sh += S * P * 4;
  if (m.Bc > 0) sh += m.Bc * n * 4 * 1.5;
  const double per = P > 0 ? 2 : 0;
  double narr = m.M * (5 + per + m.bi + (m.dual_only ? 2 : 0)) + m.Q * (5 + per + m.bi) + m.W * (4 + per + m.bi) +
                (o.noise_ceiling ? 2 : 0);
  sh += 4 * m.L * narr;
  if (P > 0) sh += 4 * P * (m.W + m.R + m.M + m.Q);
  sh += rsa_loo_memory(run, 0, m.V);
  sh += rsa_runs_memory(run, 0);
  return sh;
}

// The output dataset's maps.
double output_bytes(const rsa_run &run, const memory_terms &m) {
  const rsa_opts &o = *run.opts;
  const double E = (o.noise_ceiling ? 2 - (m.h ? 1 : 0) : 0) + 2 * m.W + (m.dual_only ? 4 : 2) * m.M +
                   (m.P > 0 ? m.Q + m.W + m.M : 0) + m.Q * (m.classic ? 3 : 2) + (m.B > 0 ? 2 * (m.Q + m.W + m.M) : 0);
  return E * m.V * 4 + rsa_loo_memory(run, 1, m.V);
}

// One worker's scratch, before the fitted models and repeated runs.
double worker_bytes(const rsa_run &run, const memory_terms &m) {
  const rsa_opts &o = *run.opts;
  const double S = m.S, n = m.n, t = m.t, n2 = m.n2, M = m.M, q = m.q, B = m.B, Bc = m.Bc, P = m.P, K = m.K;
  double wk = ((2 * q + 9) * t + q + 1 + n2) * 4 + ((m.X + 1) * n2 + m.F * n) * 4;
  if (m.rdmfeat) wk += m.pmax * m.Kp * 4;  // one location's condition patterns
  if (m.classic) {                         // the subjects' condition triangles and the fits over them
    wk += S * t * 4;
    if (m.covmetric) wk += (S + M) * n2 * 4 + 8 * M;
    if (o.model_joint) wk += 4 * M * t + 8 * M;
    if (m.W > 0) wk += (6 * t + 10 * S * (B > 0 ? 1 : 0)) * 4;
  }
  if (B > 0) {  // bootstrap draw stores and pair buffers
    wk += 4 * B + 4 * S;
    if ((m.D > 0 || o.model_joint) && m.h) wk += ((q + 1) * t + M * B + q) * 4 + 8 * q;
    if (m.W > 0) wk += (4 * t + 10 * B) * 4;
    if (Bc > 0) wk += ((2 * M + 10) * t + M + 1 + 4 * Bc + (o.model_joint ? M : 1) * S * Bc) * 4;
  } else if (Bc > 0) {
    wk += ((2 * M + 10) * t + M + 1 + M * Bc + Bc) * 4;
  }
  if (P > 0) {
    wk += 2 * (m.Q + M) * 4 * P;
    if (m.Q > 0 && m.h) wk += 4 * P + 4 * S;
    if (m.W > 0) wk += (m.W + 10) * 4 * P;
    if (o.null_kind != RSA_NULL_LABELS) {  // the temporal worker's tables and buffers
      const double v = m.D + M;
      const double w = o.model_joint ? t * v : (m.D > 0 ? (m.D + 1) * M * t : 0);
      const double c = o.null_kind == RSA_NULL_PHASE ? 4 * K + 4 * S * K : 2 * S * K + S + S * (S - 1) / 2 * K;
      wk += (M + v) * 8 + (3 * m.Q + 2 * M + (1 + v) * t + w + v) * 4 + (M + m.Q) * 4 + (c + n2) * 4;
      // Added to the listed sum: the worker's pivotal designs and profile (analysis/temporal_null.cpp:291, :299; pinv, cols, free_cols: three pair vectors a column).
      wk += 3 * (M * (m.D + 2) + m.D + 2 * m.Q) * 4 * t;
    }
  }
  if (o.noise_ceiling) wk += (2 * t + m.F * n) * 4;
  wk += rsa_crossnobis_worker_bytes(run, m.pmax);
  wk += rsa_loo_memory(run, 2, m.V);
  return wk;
}

// The estimate line, then the refusal above the limit (unless overridden)
// or the warning above the warning level.
void judge_estimate(const rsa_opts &o, const THD_memest &me, double warn) {
  const double gib = 1073741824.0;
  const double fixed = me.fixed_bytes[0] + me.fixed_bytes[1] + me.fixed_bytes[2];
  if (!o.quiet) {
    if (me.limit_bytes > 0)
      INFO_message(
          "Quorrel: searchlight memory preflight: estimated peak %.3f GiB\n"
          "       = %.3f input + %.3f neighborhoods/shared/output + %d x %.3f thread scratch; limit %.3f GiB (%s)",
          me.peak_bytes / gib, me.input_bytes / gib, fixed / gib, me.nworker, me.worker_bytes / gib,
          me.limit_bytes / gib, o.memory_limit_given ? "-memory_limit" : "80% of detected RAM");
    else
      INFO_message(
          "Quorrel: searchlight memory preflight: estimated peak %.3f GiB\n"
          "       = %.3f input + %.3f neighborhoods/shared/output + %d x %.3f thread scratch; system RAM is "
          "unavailable",
          me.peak_bytes / gib, me.input_bytes / gib, fixed / gib, me.nworker, me.worker_bytes / gib);
  }
  if (me.limit_bytes > 0 && me.peak_bytes > me.limit_bytes) {
    if (o.memory_override) {
      WARNING_message(
          "Quorrel: estimated peak %.3f GiB exceeds the %.3f GiB limit;\n"
          "       continuing because -memory_override was given",
          me.peak_bytes / gib, me.limit_bytes / gib);
      return;
    }
    ERROR_exit(
        "Quorrel: estimated searchlight peak memory %.3f GiB exceeds the\n"
        "       %.3f GiB %s limit. Reduce OMP_NUM_THREADS, use a smaller\n"
        "       mask/input, add -no_dset, or set a suitable -memory_limit.\n"
        "       If this allocation is intentional, rerun with\n"
        "       -memory_override to acknowledge the risk.",
        me.peak_bytes / gib, me.limit_bytes / gib, o.memory_limit_given ? "-memory_limit" : "system-RAM");
  }
  if (warn > 0 && me.peak_bytes > warn)
    WARNING_message(
        "Quorrel: estimated searchlight peak memory is %.3f GiB\n"
        "       (more than %s of the applicable limit/system RAM).\n"
        "       Consider fewer OMP_NUM_THREADS or a smaller mask.",
        me.peak_bytes / gib, o.memory_limit_given ? "75%" : "50%");
}

}  // namespace

void rsa_memory_preflight(const rsa_run &run, const std::vector<THD_3DIM_DATASET *> &inputs, int nvals,
                          double held_bytes) {
  if (!run.searchlight) return;
  const rsa_opts &o = *run.opts;
  THD_memest me{};
  const memory_terms m = count_terms(run, inputs, nvals, held_bytes, me.input_bytes);
  me.fixed_bytes[0] = 32 * m.L + 40 + 4 * m.sumvox;
  me.fixed_bytes[1] = shared_bytes(run, m);
  if (!o.no_dset) me.fixed_bytes[2] = output_bytes(run, m);
  double wk = worker_bytes(run, m);
  {
    double fb = 0;  // fitted component models
    rsa_fitted_memory(run, m.S, m.t, m.P, m.h, m.Q, m.L, me.fixed_bytes[1], fb, wk);
    if (!o.no_dset) me.fixed_bytes[2] += fb * m.V * 4;
  }
  // A run-resolved analysis writes only its own layout.
  if (run.runs.resolved && !o.no_dset) me.fixed_bytes[2] = rsa_runs_memory(run, 1);
  wk += rsa_runs_memory(run, 2);
  me.worker_bytes = wk;
  // The location stage runs on several workers, each with its own scratch,
  // unless a feature or an option keeps shared state per location.
  const bool serial = o.mode != RSA_MODE_ISRSA || o.loo ||
                      run.runs.resolved || !run.fitted.fits.empty() || o.zcensor || o.save_rdm != nullptr ||
                      run.runwise != nullptr || (!run.contrasts.empty() && o.contrast_hyp == RSA_CONTRAST_SUPERIORITY);
  me.nworker = serial ? 1 : std::max(1, std::min(ORNU_thread_count(), int(m.L)));
  me.ram_bytes = (double)ORNU_get_memsize();
  double warn = 0;
  if (o.memory_limit_given) {
    me.limit_bytes = o.memory_limit * 1073741824.0;
    warn = 0.75 * me.limit_bytes;
  } else if (me.ram_bytes > 0) {
    me.limit_bytes = 0.8 * me.ram_bytes;
    warn = 0.5 * me.ram_bytes;
  }
  THD_memest_total(&me);
  judge_estimate(o, me, warn);
}

void rsa_draws_preflight(const rsa_opts &o) {
  // A searchlight run weighs its draws in its full memory check.
  if (o.table == nullptr || o.table->nrow <= 0 || o.searchlight != nullptr) return;
  // Superiority contrasts draw -nperm pairs of subject-bootstrap samples.
  const bool paired = o.mode == RSA_MODE_ISRSA && !o.contrasts.empty() && o.contrast_hyp == RSA_CONTRAST_SUPERIORITY;
  if (paired && o.nperm > 1073741823)
    ERROR_exit("Quorrel: cannot build %d valid paired subject-bootstrap null draws", o.nperm);
  const double gib = 1073741824.0, ram = (double)ORNU_get_memsize();
  const double limit = ram > 0 ? 0.8 * ram : 0.0;  // -memory_limit is for searchlight runs only
  if (limit <= 0) return;
  // Subjects: the distinct Subj labels (a subject may have several rows).
  std::set<std::string> subjects;
  for (int r = 0; r < o.table->nrow; r++) subjects.insert(o.table->rowlabel[r] != nullptr ? o.table->rowlabel[r] : "");
  const double S = (double)subjects.size();
  struct {
    const char *option;
    double count, bytes_each;
  } sets[] = {{"-nperm", o.nperm > 0 ? (double)o.nperm : 0.0,
               paired                              ? 8.0
               : o.null_kind == RSA_NULL_TIMESHIFT ? 4.0
                                                   : 5.0},
              {"-bootstrap", o.bootstrap > 0 ? (double)o.bootstrap : 0.0, 4.0}};
  for (const auto &d : sets) {
    const double bytes = d.count * S * d.bytes_each;
    if (bytes <= limit) continue;
    ERROR_exit(
        "Quorrel: %s %.0f with %.0f subjects needs %.3f GiB for its draws alone, above the %.3f GiB\n"
        "       memory limit (80%% of the machine's memory); use fewer draws",
        d.option, d.count, S, bytes / gib, limit / gib);
  }
}
