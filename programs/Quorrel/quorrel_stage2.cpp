// Stage 2 of Quorrel (atlas IS-RSA): the mask and its ROIs, the models from
// table columns and matrix files, the model contrasts, and the subject
// inputs with their checks and their ROI-mean series.
#include "programs/Quorrel/quorrel_stage2.h"

#include <strings.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "analysis/joint_regression.h"
#include "analysis/mantel.h"
#include "analysis/matfile.h"
#include "analysis/model_rdm.h"
#include "analysis/roi_series.h"
#include "dataset/dataset.h"
#include "programs/Quorrel/quorrel_checks.h"
#include "programs/Quorrel/quorrel_domain.h"
#include "programs/Quorrel/quorrel_progress.h"
#include "runtime/messages.h"

namespace {

// Turns the parsed options and data table into checked input for the analysis: the ROI domain, one
// representational matrix per model, the nuisance matrices and the brain features of every
// subject. rsa_stage2 drives the other functions and fills the shared rsa_run, whose subjects,
// matrices and features all follow table row order. Its steps depend on each other: the mask
// defines the voxels, the subject count sizes the matrices, and contrasts store positions in
// run.models, so models may only be appended after them. A seed model comes last because it needs
// loaded data. Bad input ends the program through ERROR_exit, and the later code relies on that.
THD_rdm *match_rdm(const THD_datatable *dt, int col) {
  const int n = dt->nrow;
  THD_rdm *r = THD_rdm_new(n);
  if (r == nullptr) return nullptr;
  bool differ = false;
  for (int i = 0; i < n; i++)
    for (int j = 0; j < n; j++) {
      // Labels are compared as raw cell text, so case and spelling count: "F" and "f", or "1" and
      // "1.0", are different groups.
      const bool same = i == j || strcmp(dt->cell[i * dt->ncol + col], dt->cell[j * dt->ncol + col]) == 0;
      r->mat[i * n + j] = same ? 1.0f : 0.0f;
      if (!same) differ = true;
    }
  // The matrix holds similarities: labels A, A, B give rows 1 1 0, 1 1 0 and 0 0 1.
  r->is_dist = 0;
  // With one label everywhere each entry is 1, and a matrix without variation cannot correlate
  // with anything. The caller gets null and reports it.
  if (!differ) {
    THD_rdm_free(r);
    return nullptr;
  }
  return r;
}

// Adds one model for a COLUMN:RULE argument. The models keep the order of the calls, and
// build_contrasts later refers to them by that position.
void build_column_model(rsa_run &run, const char *label, const char *spec) {
  const THD_datatable *dt = run.opts->table;
  // Splitting at the last colon lets a column name contain colons itself: "age:z:nn" means column
  // "age:z" with rule "nn".
  const char *colon = strrchr(spec, ':');
  if (colon == nullptr)
    ERROR_exit("Quorrel: -model '%s' has no rule.  Write it as COLUMN:RULE,\n       e.g. -model my_model %s:annak", spec,
               spec);
  std::string column(spec, colon - spec);
  const char *rule = colon + 1;
  if (column.find(',') != std::string::npos)
    ERROR_exit("Quorrel: multivariate (profile) -model '%s' is not available in this build of Quorrel", spec);
  // A rule's code is its place in the list plus one, so "euclid" is 3 and 0 means not found. The
  // order of the list is fixed: THD_rdm_from_column receives the code, and the switch in
  // sign_message uses the same numbers.
  int code = 0;
  const char *rules[] = {"annak", "nn", "euclid", "absdiff", "match"};
  for (int k = 0; k < 5; k++)
    if (strcasecmp(rule, rules[k]) == 0) code = k + 1;
  if (code == 0)
    ERROR_exit("Quorrel: unknown model rule '%s'.  Use annak, nn, euclid\n       absdiff, or match.", rule);
  const int col = THD_datatable_colindex(dt, column.c_str());
  if (col < 0) ERROR_exit("Quorrel: -model refers to column '%s', not in the data table", column.c_str());
  rsa_model m;
  // Contrast requests are matched against this shortened name, not against the full label.
  m.name = std::string(label).substr(0, 127);
  m.kind = RSA_MODEL_COLUMN;
  m.rule = code;
  // Rule 5 (match) works on the cell text and therefore accepts columns that are not numeric. The
  // other four need parsed numbers.
  if (code == 5) {
    m.rdm = match_rdm(dt, col);
    if (m.rdm == nullptr)
      ERROR_exit("Quorrel: -model column '%s' could not form a model RDM%s", column.c_str(),
                 " (match needs at least two distinct labels)");
  } else {
    if (!dt->is_numeric[col] || dt->numcol[col] == nullptr)
      ERROR_exit("Quorrel: data table column '%s' is not numeric, so a model\n       matrix cannot be built from it",
                 column.c_str());
    // One NaN or infinity would spread to every pair of that subject, so the values are checked
    // before the matrix is formed. The message counts rows from 1.
    for (int r = 0; r < dt->nrow; r++)
      if (!std::isfinite(dt->numcol[col][r]))
        ERROR_exit("Quorrel: non-finite %s value '%s' in column '%s', row %d, Subj %s", "model",
                   dt->cell[r * dt->ncol + col], column.c_str(), r + 1, dt->rowlabel[r]);
    m.rdm = THD_rdm_from_column(dt->nrow, dt->numcol[col], code);
    if (m.rdm == nullptr) ERROR_exit("Quorrel: -model column '%s' could not form a model RDM%s", column.c_str(), "");
  }
  run.models.push_back(std::move(m));
}

// Tells the user how to read a positive result. The wording depends on whether the model and the
// brain matrix each hold distances or similarities, since mixing the two reverses the sign.
void sign_message(const rsa_run &run, const rsa_model &m) {
  const bool ndist = run.opts->neural_metric == RSA_NM_EUCLID;
  const char *nm = m.name.c_str();
  if (m.kind == RSA_MODEL_COLUMN && m.rule >= 1 && m.rule <= 5) {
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
        INFO_message("Quorrel: model '%s' (match) -> positive means subjects in the same categorical group have more "
                     "similar brains",
                     nm);
        return;
    }
  }
  // Matrix-file and seed models have no rule to go by, so the matrix's own is_dist flag decides. A
  // similarity matrix (is_dist 0) against a Euclidean brain metric is a mix, and a positive value
  // then links similar behavior to dissimilar brains. A null matrix counts as the unmixed case.
  const bool same = m.rdm == nullptr || (m.rdm->is_dist != 0) == ndist;
  INFO_message("Quorrel: model '%s' -> positive means %s", nm,
               same ? "similar behavior goes with similar brains"
                    : "similar behavior goes with DISsimilar brains (a similarity mixed with a distance)");
}

// Resolves each 'A-B' request to two positions in run.models. Model names may contain '-'
// themselves, so the text cannot simply be cut at the first dash; each model name is tried as the
// A part instead.
void build_contrasts(rsa_run &run) {
  const rsa_opts &o = *run.opts;
  for (const char *req : o.contrasts) {
    int best_a = -1, best_b = -1;
    size_t best_len = 0;
    const size_t rl = strlen(req);
    for (size_t a = 0; a < run.models.size(); a++) {
      const std::string &an = run.models[a].name;
      // Only a name longer than the best so far can replace it, so the longest fitting A wins.
      // With models "x", "x-y", "y-z" and "z", the request "x-y-z" could be read two ways and
      // resolves to "x-y" minus "z".
      if (an.size() >= rl || an.size() <= best_len || strncmp(req, an.c_str(), an.size()) != 0 || req[an.size()] != '-')
        continue;
      const char *rest = req + an.size() + 1;
      for (size_t b = 0; b < run.models.size(); b++)
        if (b != a && run.models[b].name == rest) {
          best_a = (int)a, best_b = (int)b, best_len = an.size();
          break;
        }
    }
    if (best_a < 0) {
      std::string known;
      for (const auto &m : run.models) known += (known.empty() ? "" : ", ") + m.name;
      if (known.size() > 1023) known.resize(1023);
      ERROR_exit("Quorrel: -model_contrast '%s' must be 'A-B' where A and B are\n"
                 "       two fixed models or two fitted models.  Known models: %s",
                 req, known.c_str());
    }
    rsa_contrast c;
    c.name = std::string(req).substr(0, 159);
    c.a = best_a, c.b = best_b;
    run.contrasts.push_back(c);
  }
  // The hypothesis option is judged only when contrasts were requested; without any it has no
  // effect here.
  if (!run.contrasts.empty()) {
    if (o.contrast_hyp == RSA_CONTRAST_SUPERIORITY)
      ERROR_exit("Quorrel: '-contrast_hypothesis superiority' is not available in this build of Quorrel");
    if (!o.contrast_hyp_given && !o.quiet)
      WARNING_message("Quorrel: -model_contrast is using -contrast_hypothesis legacy;\n"
                      "       specify superiority or alignment to make the scientific null explicit");
    if (!o.quiet)
      for (const auto &c : run.contrasts)
        INFO_message("Quorrel: contrast '%s' = %s - %s%s", c.name.c_str(), run.models[c.a].name.c_str(),
                     run.models[c.b].name.c_str(), " (shared-relabeling alignment)");
  }
}

// The correlations among the models, with a warning for pairs that would
// split a shared effect.
void model_correlations(const rsa_run &run) {
  const int M = (int)run.models.size();
  if (run.opts->quiet || M < 2) return;
  std::vector<THD_rdm *> rdms;
  for (const auto &m : run.models) rdms.push_back(m.rdm);
  THD_rdm_work *work = THD_rdm_work_new(run.nsubj, M);
  // This table is for information only, so failing to get work space skips it and the analysis
  // goes on.
  if (work == nullptr) return;
  std::vector<float> r((size_t)M * M, 0.0f);
  THD_rdm_model_intercorr(M, rdms.data(), run.opts->metric, work, r.data());
  THD_rdm_work_free(work);
  INFO_message("Quorrel: correlations among the models --");
  for (int i = 0; i < M; i++) {
    std::string vals;
    char b[32];
    for (int j = 0; j < M; j++) {
      snprintf(b, sizeof b, " %7.3f", r[(size_t)i * M + j]);
      vals += b;
    }
    fprintf(stderr, "         %-24.24s%s\n", run.models[i].name.c_str(), vals.c_str());
  }
  // The correlation of i with j is that of j with i, so j starts at i + 1 and each pair is tested
  // once: three models give 0-1, 0-2 and 1-2.
  for (int i = 0; i < M; i++)
    for (int j = i + 1; j < M; j++)
      if (std::fabs(r[(size_t)i * M + j]) > 0.7f)
        WARNING_message("Quorrel: '%s' and '%s' correlate at %.3f -- they will\n"
                        "       split their shared effect unpredictably",
                        run.models[i].name.c_str(), run.models[j].name.c_str(), r[(size_t)i * M + j]);
}

}  // namespace

// Runs the whole stage and must be called once on a run whose opts, including the table, are
// already set. It appends to the vectors in run without clearing them.
void rsa_stage2(rsa_run &run) {
  const rsa_opts &o = *run.opts;
  const THD_datatable *dt = o.table;

  // The mask and its ROIs.
  THD_3DIM_DATASET *mask = THD_open_dataset(o.mask);
  if (mask == nullptr) ERROR_exit("Quorrel: can't open -mask dataset '%s'", o.mask);
  THD_load_datablock(mask->dblk);
  // A file cut short can still open, so the sub-bricks really loaded are counted against the
  // number the header promises.
  if (ISVALID_DSET(mask) && THD_count_databricks(mask->dblk) != DSET_NVALS(mask))
    ERROR_exit("Can't load dataset '%s': is it complete?", DSET_BRIKNAME(mask));
  rsa_check_mask_values(mask, 1, "-mask");
  // The mask is not deleted here because run keeps the pointer beyond this function.
  run.tmpl = mask;
  rsa_check_dataset_output(run);
  const int64_t nvox = DSET_NVOX(mask);
  rsa_build_domain(run, mask);
  if (o.seed_mask != nullptr) rsa_build_seed(run, mask);
  if (!o.quiet)
    INFO_message("Quorrel: %d %s in '%s', %d rows in the data table", (int)run.loc.size(), "ROIs", o.mask, dt->nrow);

  // The subjects and their inputs.
  run.nsubj = dt->nrow;
  for (int r = 0; r < dt->nrow; r++) run.subj.emplace_back(dt->rowlabel[r]);
  std::vector<THD_3DIM_DATASET *> in(dt->nrow, nullptr);
  int nvals0 = 0;
  // The counts of all inputs are compared before their voxel values are read, so a mismatched file
  // is reported early.
  for (int r = 0; r < dt->nrow; r++) {
    const char *file = dt->inputfile[r];
    in[r] = THD_open_dataset(file);
    if (in[r] == nullptr) {
      if (dt->from_cmdline)
        ERROR_exit("Quorrel: can't open InputFile '%s' (row %d, Subj %s).\n"
                   "       The table came from the command line, where\n"
                   "       'InputFile' must be the LAST column.",
                   file, r + 1, dt->rowlabel[r]);
      ERROR_exit("Quorrel: can't open InputFile '%s' (row %d, Subj %s%s%s%s%s)", file, r + 1, dt->rowlabel[r], "", "",
                 "", "");
    }
    if (DSET_NVOX(in[r]) != nvox)
      ERROR_exit("Quorrel: '%s' has %d voxels but the -mask has %d", file, (int)DSET_NVOX(in[r]), (int)nvox);
    // The first row sets the sub-brick count that all others must match, because one feature
    // length is used for every subject.
    if (r == 0)
      nvals0 = DSET_NVALS(in[r]);
    else if (DSET_NVALS(in[r]) != nvals0)
      ERROR_exit("Quorrel: '%s' has %d sub-bricks but '%s' has %d.\n       All inputs must have the same number.", file,
                 DSET_NVALS(in[r]), dt->inputfile[0], nvals0);
  }
  // A mean series of one or two points cannot give a meaningful correlation between subjects.
  // Pattern features use the voxels as well and pass with fewer sub-bricks.
  if (run.opts->featuretype != RSA_FEAT_PATTERN && nvals0 <= 2)
    ERROR_exit("Quorrel: IS-RSA mean features need a time series, but the inputs\n       have only %d sub-brick%s", nvals0,
               nvals0 == 1 ? "" : "s");
  const int n = run.nsubj;
  // Six subjects, the smallest accepted number, give 15 pairs and 720 possible relabelings.
  if (n <= 5)
    ERROR_exit("Quorrel: the matrices would be only %d x %d.  With so few items\n"
               "       the permutation test has almost no resolution and the\n"
               "       correlation is not interpretable.  Need at least 6.",
               n, n);

  // Models: columns first, then matrix files, in option order.
  for (size_t k = 0; k < o.model_label.size(); k++) build_column_model(run, o.model_label[k], o.model_rule[k]);
  for (size_t k = 0; k < o.mat_label.size(); k++) {
    rsa_model m;
    m.name = std::string(o.mat_label[k]).substr(0, 127);
    m.kind = RSA_MODEL_MATRIX;
    m.rdm = THD_rdm_read_1D(o.mat_file[k], n);
    run.models.push_back(std::move(m));
  }
  // Nuisance RDMs of -ortvec: each column removed as |diff| and as sum.
  for (const char *colname : o.ortvec) {
    const int col = THD_datatable_colindex(dt, colname);
    if (col < 0) ERROR_exit("Quorrel: -ortvec refers to column '%s', not in the data table", colname);
    if (!dt->is_numeric[col] || dt->numcol[col] == nullptr) ERROR_exit("Quorrel: -ortvec column '%s' is not numeric", colname);
    const float *x = dt->numcol[col];
    for (int r = 0; r < n; r++)
      if (!std::isfinite(x[r]))
        ERROR_exit("Quorrel: non-finite %s value '%s' in column '%s', row %d, Subj %s", "nuisance",
                   dt->cell[r * dt->ncol + col], colname, r + 1, dt->rowlabel[r]);
    THD_rdm *d = THD_rdm_from_column(n, x, RDM_RULE_ABSDIFF);
    if (d == nullptr) ERROR_exit("Quorrel: -ortvec '%s' could not form a finite RDM", colname);
    THD_rdm *sum = THD_rdm_new(n);
    if (sum == nullptr) ERROR_exit("Quorrel: -ortvec '%s' could not form a finite RDM", colname);
    // The difference alone misses the pair's overall level, so the sum is removed too. For x = 2
    // and 5 the entries are 3 and 7; together they also determine the larger value, (7 + 3) / 2 =
    // 5, and the smaller, (7 - 3) / 2 = 2.
    for (int i = 0; i < n; i++)
      for (int j = 0; j < n; j++) sum->mat[i * n + j] = x[i] + x[j];
    run.nuisance.push_back(d);
    run.nuisance.push_back(sum);
  }
  if (!o.ortvec.empty() && !o.quiet)
    INFO_message("Quorrel: %d -ortvec nuisance%s -> %d columns projected out (each removed as |diff| and sum)",
                 (int)o.ortvec.size(), o.ortvec.size() == 1 ? "" : "s", 2 * (int)o.ortvec.size());
  // The column and matrix models must all be present by now, as names are looked up here. The seed
  // model is appended later, so it cannot be named in a contrast and does not shift the stored
  // positions.
  build_contrasts(run);
  if (!o.quiet)
    for (const auto &m : run.models) sign_message(run, m);

  // Every analysed value must be finite.
  {
    rsa_progress prog(o, 3, "Data validation", "scans", n * (run.have_seed ? 2 : 1));
    for (int r = 0; r < n; r++) {
      rsa_load_check_finite(in[r], run.vox, "neural", dt->rowlabel[r]);
      prog.step(r + 1);
      if (run.have_seed) {
        rsa_load_check_finite(in[r], {run.seed_vox}, "seed neural", dt->rowlabel[r]);
        prog.step(r + 1);
      }
    }
  }
  if (o.save_rdm != nullptr)
    for (const auto &m : run.models) {
      char name[4200];
      // A prefix "out" and a model "age" give out_model_age.1D.
      snprintf(name, sizeof name, "%s_model_%s.1D", o.save_rdm, m.name.c_str());
      (void)THD_rdm_write_1D(name, m.rdm);
    }

  // Per ROI and subject the ROI-mean series (mean features) or the ROI's
  // voxel values at every sub-brick (pattern features).
  const bool pattern = o.featuretype == RSA_FEAT_PATTERN;
  const int L = (int)run.loc.size();
  run.series.assign(L, {});
  std::vector<int> feat(L);
  for (int l = 0; l < L; l++) {
    // Pattern features take one value per voxel and sub-brick: 40 voxels and 3 sub-bricks give 120
    // values per subject, where mean features give 3.
    feat[l] = pattern ? run.loc[l].nvox * nvals0 : nvals0;
    // Subjects lie one after another, so subject r starts at r * feat[l].
    run.series[l].assign((size_t)n * feat[l], 0.0f);
  }
  run.T = nvals0;
  const int seed_nf = pattern ? (int)run.seed_vox.size() * nvals0 : nvals0;
  std::vector<float> seed_feat(run.have_seed ? (size_t)n * seed_nf : 0);
  {
    rsa_progress prog(o, 3, pattern ? "Loading pattern data" : "Atlas ROI reduction", "datasets", n);
    // Each dataset is deleted as soon as its features are copied, so the voxel data need not stay
    // in memory for all subjects until the end.
    for (int r = 0; r < n; r++) {
      THD_load_datablock(in[r]->dblk);
      if (ISVALID_DSET(in[r]) && THD_count_databricks(in[r]->dblk) != DSET_NVALS(in[r]))
        ERROR_exit("Can't load dataset '%s': is it complete?", DSET_BRIKNAME(in[r]));
      for (int l = 0; l < L; l++)
        rsa_location_features(run, in[r], l, pattern, run.series[l].data() + (size_t)r * feat[l]);
      if (run.have_seed) {
        // The list only borrows the array of run.seed_vox, which must not change or be freed while
        // vl is in use.
        THD_roi_vlist vl;
        vl.nvox = (int)run.seed_vox.size();
        vl.ijk = run.seed_vox.data();
        if (pattern)
          (void)THD_roi_patterns(in[r], &vl, seed_feat.data() + (size_t)r * seed_nf);
        else
          THD_roi_mean_series(in[r], &vl, o.polort, seed_feat.data() + (size_t)r * seed_nf);
      }
      THD_delete_3dim_dataset(in[r], false);
      in[r] = nullptr;
      prog.step(r + 1);
    }
  }
  // Locations now differ in length and no single T fits; a location's own length is
  // run.series[l].size() / n.
  if (pattern) run.T = -1;
  // The seed's matrix is computed from brain data with the neural metric, so its sign message and
  // its saved file have to follow here instead of in the loops above.
  if (run.have_seed) {
    rsa_model m;
    m.name = "seedROI" + std::to_string(run.seed.label);
    m.kind = RSA_MODEL_SEED;
    m.rdm = THD_rdm_from_patterns(n, seed_nf, seed_feat.data(), o.neural_metric);
    if (m.rdm == nullptr) ERROR_exit("Quorrel: could not construct the seed representational geometry");
    if (!o.quiet) sign_message(run, m);
    if (o.save_rdm != nullptr) {
      char name[4200];
      snprintf(name, sizeof name, "%s_model_%s.1D", o.save_rdm, m.name.c_str());
      (void)THD_rdm_write_1D(name, m.rdm);
    }
    run.models.push_back(std::move(m));
  }
  // Called last so that the seed model takes part in the table.
  model_correlations(run);  // features differ per location: see run.series sizes
}
