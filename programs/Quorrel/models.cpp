// Models of a Quorrel run: matrices from data-table columns (scalar rules,
// categorical matches and multivariate profiles), their sign messages and
// the correlations among the models.
#include "programs/Quorrel/dataset_checks.h"
#include "programs/Quorrel/models.h"

#include <strings.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "analysis/joint_regression.h"
#include "analysis/mantel.h"
#include "analysis/matfile.h"
#include "analysis/model_rdm.h"
#include "analysis/rdm_compare.h"
#include "programs/Quorrel/repeated_runs.h"
#include "programs/Quorrel/condition_rdms.h"
#include "programs/Quorrel/series_conditions.h"
#include "runtime/messages.h"

namespace {

// Similarity matrix of a categorical column: 1 for equal labels, 0 otherwise. Labels a, b, a give
// the rows 1 0 1, 0 1 0 and 1 0 1. The cells are compared as text, so the column need not be
// numeric, and "1" and "1.0" are different labels. The caller owns the result.
THD_rdm *match_rdm(const THD_datatable *dt, int col) {
  const int n = dt->nrow;
  THD_rdm *r = THD_rdm_new(n);
  if (r == nullptr) return nullptr;
  bool differ = false;
  for (int i = 0; i < n; i++)
    for (int j = 0; j < n; j++) {
      const bool same = i == j || strcmp(dt->cell[i * dt->ncol + col], dt->cell[j * dt->ncol + col]) == 0;
      r->mat[i * n + j] = same ? 1.0f : 0.0f;
      if (!same) differ = true;
    }
  r->is_dist = 0;
  // A single shared label would give a matrix of ones, which cannot correlate with anything, so it
  // is reported as null.
  if (!differ) {
    THD_rdm_free(r);
    return nullptr;
  }
  return r;
}

[[noreturn]] void refuse_table_value(const THD_datatable *dt, int r, int c) { rsa_refuse_table_value(dt, r, c, "model"); }

}  // namespace

namespace {

// True when the model named is a component of a -model_fit.
bool fit_component(const rsa_run &run, const std::string &name) {
  // Only the text after "=" is searched: "mix=A,B" matches A and B but not mix. A fit without "="
  // yields an empty list and matches nothing.
  for (const char *fit : run.opts->fits) {
    const char *eq = strchr(fit, '=');
    for (const std::string &c : rsa_split_columns(eq != nullptr ? eq + 1 : ""))
      if (c == name) return true;
  }
  return false;
}

// A model whose dissimilarities are all equal correlates with nothing
// (r = 0, p = 1 at every location): refused rather than reported.  A
// component of -model_fit keeps its defined outcome (invalid folds), with a
// warning; run-resolved designs build their own per-run models.
void refuse_constant_model(const rsa_run &run, const rsa_model &m, const char *from) {
  // The size test also protects the read of mat[1] below.
  const THD_rdm *r = m.rdm;
  if (r == nullptr || r->n < 2 || run.runs.design != nullptr) return;
  // Cell (0,1), the first one off the diagonal. Only the upper triangle is compared with it, since
  // the diagonal may differ in a constant model. The comparison is exact, and a NaN is unequal
  // even to itself, so a matrix holding one does not count as constant.
  const float first = r->mat[1];
  for (int i = 0; i < r->n; i++)
    for (int j = i + 1; j < r->n; j++)
      if (r->mat[(size_t)i * r->n + j] != first) return;
  if (fit_component(run, m.name)) {
    WARNING_message("Quorrel: model '%s' (%s) is constant: every dissimilarity is %g", m.name.c_str(), from,
                    (double)first);
    return;
  }
  ERROR_exit("Quorrel: model '%s' (%s) is constant: every dissimilarity is %g,\n"
             "       so it cannot be compared with the neural matrices",
             m.name.c_str(), from, (double)first);
}

}  // namespace

// The caller has already found the model flat; this only decides the outcome and returns just for
// a component of a -model_fit. nloc serves the message alone.
void rsa_refuse_flat_dataset_model(const rsa_run &run, const rsa_model &m, const char *column, int nloc) {
  const char *where = run.searchlight ? "searchlight centre" : "ROI";
  if (fit_component(run, m.name)) {
    WARNING_message("Quorrel: model '%s' (-model_dset %s) is constant at every %s: its dissimilarities are all\n"
                    "       equal in each of the %d",
                    m.name.c_str(), column, where, nloc);
    return;
  }
  ERROR_exit("Quorrel: model '%s' (-model_dset %s) is constant at every %s: its dissimilarities are all\n"
             "       equal in each of the %d, so it cannot be compared with the neural matrices",
             m.name.c_str(), column, where, nloc);
}

// Adds exactly one model to run.models or ends the run. A comma in the column part selects a
// multivariate profile, otherwise a single column is compared by one of five rules.
void build_column_model(rsa_run &run, const char *label, const char *text) {
  const THD_datatable *dt = run.opts->table;
  // The last colon separates the rule, so a column name may itself contain colons: "a:b:nn" is
  // column "a:b" with rule "nn".
  const char *colon = strrchr(text, ':');
  if (colon == nullptr)
    ERROR_exit("Quorrel: -model '%s' has no rule.  Write it as COLUMN:RULE,\n       e.g. -model my_model %s:annak", text,
               text);
  std::string column(text, colon - text);
  const char *rule = colon + 1;
  if (column.find(',') != std::string::npos) {
    // A profile: several numeric columns compared by a (whitened) distance.
    const bool mahal = strcasecmp(rule, "mahal") == 0;
    if (!mahal && strcasecmp(rule, "euclid") != 0)
      ERROR_exit("Quorrel: a multivariate -model '%s:%s' must use rule 'euclid'\n"
                 "       or 'mahal'.  The rank rules (annak, nn) are only\n"
                 "       defined for a single scalar column.",
                 column.c_str(), rule);
    std::vector<const float *> cols;
    std::string joined;
    // Empty pieces are dropped by the split, so "x," arrives here as one column and is refused by
    // the count below.
    for (const std::string &piece : rsa_split_columns(column)) {
      const int c = THD_datatable_colindex(dt, piece.c_str());
      if (c < 0) ERROR_exit("Quorrel: -model profile column '%s' is not in the data table", piece.c_str());
      if (!dt->is_numeric[c] || dt->numcol[c] == nullptr)
        ERROR_exit("Quorrel: -model profile column '%s' is not numeric", piece.c_str());
      // Checked here, ahead of the distance routines, so that the message can point to the row and
      // column at fault.
      for (int r = 0; r < dt->nrow; r++)
        if (!std::isfinite(dt->numcol[c][r]))
          refuse_table_value(dt, r, c);
      // Pointers into the table's own columns, not copies; they are needed only until the matrix
      // is built.
      cols.push_back(dt->numcol[c]);
      joined += (joined.empty() ? "" : "+") + piece;
    }
    if (joined.size() > 127) joined.resize(127);
    if (cols.size() < 2) ERROR_exit("Quorrel: multivariate -model needs at least two columns");
    rsa_model m;
    m.name = std::string(label).substr(0, 127);
    m.kind = RSA_MODEL_COLUMN;
    // Rule 0 keeps a profile out of the rule-specific lines of sign_message, which then describes
    // it by the sense of its matrix.
    m.rule = 0;
    if (!mahal) {
      m.rdm = THD_rdm_from_columns_euclid(dt->nrow, (int)cols.size(), cols.data());
      if (m.rdm == nullptr) ERROR_exit("Quorrel: -model '%s:euclid' contains a non-finite value", joined.c_str());
    } else {
      // Both are filled by the call below and serve only the message. A rank below the number of
      // columns, say 2 for three measures, adds the note on collinearity.
      float shrink = 0.0f;
      int rank = 0;
      m.rdm = THD_rdm_from_columns_mahal(dt->nrow, (int)cols.size(), cols.data(), &shrink, &rank);
      if (m.rdm == nullptr)
        ERROR_exit("Quorrel: -model '%s:mahal' has a constant or non-finite\n"
                   "       column, so the profile covariance is singular.  Drop\n"
                   "       the offending measure or use ':euclid'.",
                   joined.c_str());
      if (!run.opts->quiet)
        INFO_message("Quorrel: -model '%s:mahal' -- %d measures, effective rank %d, Ledoit-Wolf shrinkage %.3f%s",
                     joined.c_str(), (int)cols.size(), rank, shrink,
                     rank < (int)cols.size() ? "  (measures are collinear; whitening down-weights the shared direction)"
                                             : "");
    }
    refuse_constant_model(run, m, text);
    run.models.push_back(std::move(m));
    return;
  }
  int code = 0;
  // The position in this list is the rule's code minus one: annak 1, nn 2, euclid 3, absdiff 4,
  // match 5. sign_message switches on the same numbers and THD_rdm_from_column receives them, so a
  // new rule goes at the end and an existing one must not move.
  const char *rules[] = {"annak", "nn", "euclid", "absdiff", "match"};
  for (int k = 0; k < 5; k++)
    if (strcasecmp(rule, rules[k]) == 0) code = k + 1;
  if (code == 0)
    ERROR_exit("Quorrel: unknown model rule '%s'.  Use annak, nn, euclid\n       absdiff, or match.", rule);
  const int col = THD_datatable_colindex(dt, column.c_str());
  if (col < 0) ERROR_exit("Quorrel: -model refers to column '%s', not in the data table", column.c_str());
  rsa_model m;
  m.name = std::string(label).substr(0, 127);
  m.kind = RSA_MODEL_COLUMN;
  m.rule = code;
  // Taken before the numeric test, because match works on labels as text.
  if (code == 5) {
    m.rdm = match_rdm(dt, col);
    if (m.rdm == nullptr)
      ERROR_exit("Quorrel: -model column '%s' could not form a model RDM%s", column.c_str(),
                 " (match needs at least two distinct labels)");
  } else {
    if (!dt->is_numeric[col] || dt->numcol[col] == nullptr)
      ERROR_exit("Quorrel: data table column '%s' is not numeric, so a model\n       matrix cannot be built from it",
                 column.c_str());
    for (int r = 0; r < dt->nrow; r++)
      if (!std::isfinite(dt->numcol[col][r])) refuse_table_value(dt, r, col);
    m.rdm = THD_rdm_from_column(dt->nrow, dt->numcol[col], code);
    if (m.rdm == nullptr) ERROR_exit("Quorrel: -model column '%s' could not form a model RDM%s", column.c_str(), "");
    // The rank rules also keep a copy of the raw column, one value per table row, owned by the
    // model.
    if (code == RDM_RULE_ANNAK || code == RDM_RULE_NN) m.rank_values.assign(dt->numcol[col], dt->numcol[col] + dt->nrow);
  }
  refuse_constant_model(run, m, text);
  run.models.push_back(std::move(m));
}

bool rsa_neural_dissimilar(const rsa_opts &o) {
  // Run-wise crossnobis estimates are distances too, though the sign lines'
  // rule names only euclid: counting them as similarities printed the
  // opposite reading of every classic run-wise model.  In second-order IS-RSA
  // the subjects' matrix comes from the neural metric across subjects.
  return o.neural_metric == RDM_NEURAL_EUCLID || (o.mode == RSA_MODE_CLASSIC && o.runwise_table != nullptr);
}

// Rewrites r in place and expects dissimilarities. Against neural distances only the flag is set.
// Against similarities each cell d becomes 1 - d with 1 on the diagonal, so 0.3 turns into 0.7,
// and 1.4, from a correlation of -0.4, into -0.4. Call it once per matrix: a second pass would
// undo the values but leave them marked as similarities.
void rsa_dissimilarity_to_neural_sense(THD_rdm *r, bool neural_dissimilar) {
  if (neural_dissimilar) {
    r->is_dist = 1;
    return;
  }
  const int n = r->n;
  for (int i = 0; i < n; i++)
    for (int j = 0; j < n; j++) {
      float &v = r->mat[(size_t)i * n + j];
      v = i == j ? 1.0f : 1.0f - v;
    }
  r->is_dist = 0;
}

// True means that the model can be compared as it stands. Subject-indexed models, the
// covariance-weighted metrics and models without a matrix to inspect count as matching, so
// contrasts do not negate them.
bool rsa_model_in_neural_sense(const rsa_run &run, const rsa_model &m) {
  const rsa_opts &o = *run.opts;
  // A run model's sense is that of its run RDMs (all of one rule).
  const THD_rdm *r = m.rdm != nullptr ? m.rdm : m.run_rdms.empty() ? nullptr : m.run_rdms[0];
  if (m.kind == RSA_MODEL_SUBJECT || o.metric == RDM_CMP_CORR_COV || o.metric == RDM_CMP_COSINE_COV || r == nullptr)
    return true;
  return (r->is_dist != 0) == rsa_neural_dissimilar(o);
}

// Prints without looking at -quiet, so that choice lies with the caller. The order of the tests
// matters: subject-indexed models and the covariance-weighted metrics have a fixed reading that
// must win over the wording of a column rule.
void sign_message(const rsa_run &run, const rsa_model &m) {
  const bool ndist = rsa_neural_dissimilar(*run.opts);
  const char *nm = m.name.c_str();
  if (m.kind == RSA_MODEL_SUBJECT) {
    INFO_message("Quorrel: model '%s' is a subject-indexed dissimilarity RDM;\n"
                 "       positive means matching representational geometry",
                 nm);
    return;
  }
  if (run.opts->metric == RDM_CMP_CORR_COV || run.opts->metric == RDM_CMP_COSINE_COV) {
    INFO_message("Quorrel: model '%s' is interpreted as a dissimilarity RDM;\n"
                 "       positive means matching representational geometry",
                 nm);
    return;
  }
  if ((m.kind == RSA_MODEL_COLUMN || m.kind == RSA_MODEL_RUN) && m.rule >= 1 && m.rule <= 5) {
    // The cases are the rule codes set in build_column_model. In each of them ndist swaps only the
    // half of the sentence about the brain.
    switch (m.rule) {
      case 1:
        INFO_message("Quorrel: model '%s' (AnnaK) -> positive means higher mean behavioral rank across a pair goes with %s",
                     nm, ndist ? "greater brain dissimilarity" : "greater brain similarity");
        return;
      case 4:
        INFO_message("Quorrel: model '%s' (absdiff) -> positive means greater raw behavioral difference goes with %s", nm,
                     ndist ? "greater brain dissimilarity" : "greater brain similarity");
        return;
      case 2:
        INFO_message("Quorrel: model '%s' (NN) -> positive means subjects closer in behavioral rank have %s", nm,
                     ndist ? "more dissimilar brains" : "more similar brains");
        return;
      case 3:
        INFO_message("Quorrel: model '%s' (euclid) -> positive means subjects closer in raw behavioral value have %s", nm,
                     ndist ? "more dissimilar brains" : "more similar brains");
        return;
      default:
        // Under dissimilar neural matrices the line takes the dissimilar
        // form, as the nn and euclid lines do.
        INFO_message("Quorrel: model '%s' (match) -> positive means subjects in the same categorical group have %s", nm,
                     ndist ? "more dissimilar brains" : "more similar brains");
        return;
    }
  }
  // Reached by matrix models and by profiles, whose rule is 0. A euclid or mahal profile marked as
  // a distance, set against neural similarities, gets the DISsimilar wording.
  const bool same = rsa_model_in_neural_sense(run, m);
  INFO_message("Quorrel: model '%s' -> positive means %s", nm,
               same ? "similar behavior goes with similar brains"
                    : "similar behavior goes with DISsimilar brains (a similarity mixed with a distance)");
}

// Splits at commas and drops empty pieces, so "a,,b" gives a and b, and an empty list gives no
// words. Blanks around a name are kept and would make it differ from the column or model meant.
std::vector<std::string> rsa_split_columns(const std::string &list) {
  std::vector<std::string> words;
  size_t a = 0;
  while (a <= list.size()) {
    size_t b = list.find(',', a);
    if (b == std::string::npos) b = list.size();
    if (b > a) words.push_back(list.substr(a, b - a));
    a = b + 1;
  }
  return words;
}

// r holds the M x M values row by row, in the order of run.models.
void print_corr_rows(const rsa_run &run, const std::vector<float> &r) {
  const int M = (int)run.models.size();
  for (int i = 0; i < M; i++) {
    std::string vals;
    char b[32];
    for (int j = 0; j < M; j++) {
      snprintf(b, sizeof b, " %7.3f", r[(size_t)i * M + j]);
      vals += b;
    }
    fprintf(stderr, "         %-24.24s%s\n", run.models[i].name.c_str(), vals.c_str());
  }
}

// Advisory only: it changes nothing in the run, and returns silently when the work space cannot be
// allocated. If every model has a fixed matrix, one comparison is enough; if even one lacks it,
// the matrices are built at sample locations and compared there.
void model_correlations(const rsa_run &run) {
  const int M = (int)run.models.size();
  if (run.opts->quiet || run.opts->series_flag || M < 2) return;
  bool varies = false;
  for (const auto &m : run.models) varies = varies || m.rdm == nullptr;
  THD_rdm_work *work = THD_rdm_work_new(run.nitems > 0 ? run.nitems : run.nsubj, M);
  if (work == nullptr) return;
  std::vector<float> r((size_t)M * M, 0.0f);
  std::vector<THD_rdm *> rdms(M, nullptr);
  if (!varies) {
    for (int m = 0; m < M; m++) rdms[m] = run.models[m].rdm;
    THD_rdm_model_intercorr(M, rdms.data(), run.opts->metric, work, r.data());
    THD_rdm_work_free(work);
    INFO_message("Quorrel: correlations among the models --");
    print_corr_rows(run, r);
    // Each pair is tested once and by absolute value, so -0.8 also warns. Here every such pair is
    // reported, while the sampled branch below names only the strongest one.
    for (int i = 0; i < M; i++)
      for (int j = i + 1; j < M; j++)
        if (std::fabs(r[(size_t)i * M + j]) > 0.7f)
          WARNING_message("Quorrel: '%s' and '%s' correlate at %.3f -- they will\n"
                          "       split their shared effect unpredictably",
                          run.models[i].name.c_str(), run.models[j].name.c_str(), r[(size_t)i * M + j]);
    return;
  }
  // Some models vary by location: the mean over a sample of locations.
  const int L = (int)run.loc.size(), n = run.nsubj;
  // At most 15 locations, spread evenly by a whole-number step. With 100 locations the step is 6
  // and the sample is 0, 6, up to 84; with fewer than 15 the step is 1 and each is used.
  const int k = L < 15 ? L : 15;
  std::vector<float> one((size_t)M * M);
  for (int i = 0; i < k; i++) {
    const int l = i * (L / k);
    for (int m = 0; m < M; m++) {
      const auto &mod = run.models[m];
      // nf is the number of values per subject at this location. For RDM features nf / p is the
      // number of patterns: 300 values over 100 voxels make 3.
      const int nf = mod.rdm != nullptr ? 0 : (int)(mod.loc_series[l].size() / (size_t)n), p = run.loc[l].nvox;
      std::vector<float> tri;
      rdms[m] = mod.rdm != nullptr ? mod.rdm
                : run.opts->featuretype == RSA_FEAT_RDM
                    ? rsa_second_order_from_patterns(n, p > 0 ? nf / p : 0, p, mod.loc_series[l].data(),
                                                     run.opts->condition_metric, run.opts->neural_metric,
                                                     run.opts->center_subject, tri)
                    : THD_rdm_from_patterns(n, nf, mod.loc_series[l].data(), run.opts->neural_metric);
    }
    bool ok = true;
    for (int m = 0; m < M; m++) ok = ok && rdms[m] != nullptr;
    if (ok) {
      THD_rdm_model_intercorr(M, rdms.data(), run.opts->metric, work, one.data());
      // The sums keep their sign, so correlations of 0.8 and -0.8 at two locations cancel.
      for (size_t q = 0; q < one.size(); q++) r[q] += one[q];
    }
    // Frees only the matrices built for this location. A fixed model's matrix belongs to
    // run.models and is merely borrowed here.
    for (int m = 0; m < M; m++)
      if (run.models[m].rdm == nullptr) THD_rdm_free(rdms[m]);
  }
  THD_rdm_work_free(work);
  for (float &v : r) v /= (float)k;
  INFO_message("Quorrel: mean model correlations over %d ROIs (vary per ROI) --", k);
  print_corr_rows(run, r);
  // bi stays -1 when no correlation compares greater than the start value, as with NaN throughout,
  // and the test below then keeps it from being used as an index.
  int bi = -1, bj = -1;
  float best = -1.0f;
  for (int i = 0; i < M; i++)
    for (int j = i + 1; j < M; j++)
      if (std::fabs(r[(size_t)i * M + j]) > best) best = std::fabs(r[(size_t)i * M + j]), bi = i, bj = j;
  if (bi >= 0 && best > 0.7f)
    WARNING_message("Quorrel: '%s' and '%s' correlate at %.3f on average -- they\n"
                    "       will split their shared effect unpredictably",
                    run.models[bi].name.c_str(), run.models[bj].name.c_str(), r[(size_t)bi * M + bj]);
}


// items is the size each matrix file is read for. The lists mat_label and mat_file run in
// parallel, and the models are appended in their order, which for a series is the order of time.
void build_matrix_models(rsa_run &run, int items) {
  const rsa_opts &o = *run.opts;
  // A series whose manifest names its conditions is taken in this run's order.
  const std::vector<int> order = o.series_flag && !o.mat_label.empty() ? rsa_series_condition_map(run, items)
                                                                        : std::vector<int>();
  for (size_t k = 0; k < o.mat_label.size(); k++) {
    rsa_model m;
    m.name = std::string(o.mat_label[k]).substr(0, 127);
    m.kind = RSA_MODEL_MATRIX;
    m.rdm = THD_rdm_read_1D(o.mat_file[k], items);
    if (m.rdm == nullptr) ERROR_exit("%s", THD_rdm_read_error());
    rsa_series_reorder(m.rdm, order);
    // Series files hold dissimilarities (Oskern writes 1 - r with a zero
    // diagonal): read by the rule of the subject-indexed series.  The
    // covariance-weighted metrics compare -model_mat as a dissimilarity.
    if (o.series_flag)
      rsa_dissimilarity_to_neural_sense(m.rdm, rsa_neural_dissimilar(o));
    else if (o.metric == RDM_CMP_CORR_COV || o.metric == RDM_CMP_COSINE_COV)
      m.rdm->is_dist = 1;
    // Runs while m still holds the matrix, since the move on the next line hands it to run.models.
    refuse_constant_model(run, m, o.mat_file[k]);
    run.models.push_back(std::move(m));
  }
}

// Five items are refused and six pass: five give 10 distinct pairs and 120 relabellings, six give
// 15 pairs and 720.
void rsa_check_item_count(int items) {
  if (items <= 5)
    ERROR_exit("Quorrel: the matrices would be only %d x %d.  With so few items\n"
               "       the permutation test has almost no resolution and the\n"
               "       correlation is not interpretable.  Need at least 6.",
               items, items);
}

// Returns only for the other metrics, so call it just on routes that cannot use a
// covariance-weighted one. The subject-series case is tested first because the second condition
// covers it too and would hide its more specific message.
void rsa_refuse_covariance_metric(const rsa_opts &o) {
  if ((o.metric == RDM_CMP_CORR_COV || o.metric == RDM_CMP_COSINE_COV) && o.mss_mode != 0)
    ERROR_exit("Quorrel: -metric %s does not yet support subject-indexed model\n"
               "       series; use pearson/spearman/ktaub/ktaua/rhoa.",
               THD_rdm_compare_metric_name(o.metric));
  if (o.metric == RDM_CMP_CORR_COV || o.metric == RDM_CMP_COSINE_COV)
    ERROR_exit("Quorrel: -metric %s currently requires classic '-mode RSA' with\n"
               "       balanced -runwiseTable crossnobis input.  An ordinary RDM or\n"
               "       an IS-RSA outer matrix does not carry this distance estimator.",
               THD_rdm_compare_metric_name(o.metric));
}
