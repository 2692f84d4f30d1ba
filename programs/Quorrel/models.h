// Models and model requests of a Quorrel run (IS-RSA: items are subjects).
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "programs/Quorrel/run_record.h"

// Appends the model of -model LABEL COLUMN:RULE (fatal on every defect).
void build_column_model(rsa_run &run, const char *label, const char *text);
// Appends one matrix model per -model_mat (and -model_series point), in
// option order, each read as an items x items matrix file.
void build_matrix_models(rsa_run &run, int items);
// Stops when an analysis would compare matrices of fewer than 6 items.
void rsa_check_item_count(int items);
// A -model_dset model (from the data-table column named) whose matrix has
// no variance at any of the nloc locations is refused as a constant model
// is; a -model_fit component is warned of.
void rsa_refuse_flat_dataset_model(const rsa_run &run, const rsa_model &m, const char *column, int nloc);
// Stops when a covariance-weighted comparison metric is asked of RDMs that
// are not balanced crossnobis estimates.
void rsa_refuse_covariance_metric(const rsa_opts &o);
// The rows of a model-by-model correlation table (M x M, row-major), one
// line per model on standard error.
void print_corr_rows(const rsa_run &run, const std::vector<float> &r);
// The non-empty comma-separated words of a column list.
std::vector<std::string> rsa_split_columns(const std::string &list);
// True when the neural matrices of the run hold distances: under
// -neural_metric euclid, and in classic RSA of run-wise (crossnobis) input.
bool rsa_neural_dissimilar(const rsa_opts &o);
// A matrix read from a file of dissimilarities, put into the neural sense:
// with dissimilar neural matrices it is kept and marked a distance, else
// every off-diagonal v becomes 1 - v, the diagonal 1, marked a similarity.
void rsa_dissimilarity_to_neural_sense(THD_rdm *r, bool neural_dissimilar);
// True when a positive comparison of model m means that m matches the
// neural geometry, as its "positive means ..." line reads: the model and
// the neural matrices share one sense (a model without a fixed RDM, a
// subject-indexed model and every model of the covariance-weighted metrics
// do), false for a similarity against distances or the reverse.
bool rsa_model_in_neural_sense(const rsa_run &run, const rsa_model &m);
// The "positive means ..." line of a model.
void sign_message(const rsa_run &run, const rsa_model &m);
// Correlations among the models (mean over sampled ROIs when some model
// varies by location), with warnings for strongly related pairs.
void model_correlations(const rsa_run &run);
// -model_contrast and -model_commonality requests resolved against the
// model names.
void build_contrasts(rsa_run &run);
// The negation of r, of the other sense, as a contrast enters a model of
// the other sense (caller frees; null without memory).
THD_rdm *rsa_negated_rdm(const THD_rdm *r);
// What the sign of contrast c (of two fixed models, or fitted ones) means,
// "positive means A matches the neural geometry better", with the models
// that enter it negated.  Fitted models are scored in the neural sense.
std::string rsa_contrast_sign_text(const rsa_run &run, const rsa_contrast &c, bool fitted = false);
// One "# contrast sign:" line of the text report per fixed-model contrast.
void rsa_report_contrast_signs(const rsa_run &run, FILE *fp);
void build_commonality(rsa_run &run);
