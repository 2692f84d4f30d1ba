// The lines of a model-series manifest that both forms share (quoted
// fields, the "# condition_order:" line) and the order of the series'
// matrix rows: taken in this run's condition order by label when both the
// manifest and the run name their conditions, each input (a subject's
// dataset, a run-wise table row) by its own sub-brick labels.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "programs/Quorrel/options.h"

struct rsa_run;
struct THD_rdm;

// The words of a manifest line (opt: "-model_series" or
// "-model_series_subjects"; name, line: the manifest and the line number),
// each cut to its width; fatal when a quote is not closed.
std::vector<std::string> rsa_series_words(const char *opt, const char *name, int line, const char *text,
                                          const std::vector<size_t> &widths);

// A manifest comment line: when it is the condition line, its labels go to
// o.series_conditions; any other is kept in o.series_comments (judged
// once the run's labels are known).  Fatal on an unclosed quote, a second
// condition line or a repeated label.
void rsa_series_comment_line(rsa_opts &o, const char *opt, const char *name, int line, const char *text);

// For each of this run's K conditions, the manifest's matrix row that holds
// it; empty when the matrices are used in the order they are in: a
// manifest that names no conditions, or a run whose conditions carry no
// labels (then, unless -quiet, the run says which order the series
// assumes).  Fatal, naming the line, when a manifest without a condition
// line has a comment that holds every one of this run's condition labels
// (in any order, beside any other words: a condition line written
// otherwise); fatal, naming both orders, when a label is missing on either
// side.
std::vector<int> rsa_series_condition_map(const rsa_run &run, int K);

// Reorders r (K x K) so that its row and column k is its former row
// map[k]; nothing for an empty map.
void rsa_series_reorder(THD_rdm *r, const std::vector<int> &map);

// The conditions of a run whose inputs hold them as sub-bricks (one
// dataset per subject, or one per run-wise table row).
struct rsa_input_conditions {
  std::vector<std::string> labels;      // this run's condition order; empty: no labels
  std::vector<std::vector<int>> brick;  // per input, the sub-brick of each condition; empty: in that order
};

// Each input's sub-brick labels (labels[i], K each; empty or "#k" where a
// sub-brick has none) against the manifest's condition line; who[i] names
// the input in messages ("Subj s01", "Subj s01, Run r2"), file[i] its
// dataset.  Without a condition line the run's labels are the first
// input's; inputs whose labels differ from them are taken into that order
// by their own labels when reorder is set and each labels every one of the
// first input's conditions once (said unless -quiet), and are refused,
// naming the first such input, both orders and the fault, otherwise (never
// taken by position).  With one: no labels when no input has any;
// otherwise every input must label each manifest condition once, and the
// run's order is the first input's, the others taken into it by their own
// labels (said unless -quiet).  Fatal, naming the input, the manifest's
// order and the label, when a sub-brick has no label, a label is repeated,
// one is not in the manifest or a manifest condition is missing.
rsa_input_conditions rsa_input_condition_orders(const rsa_opts &o, const std::vector<std::string> &who,
                                                const std::vector<std::string> &file,
                                                const std::vector<std::vector<std::string>> &labels, bool reorder);
