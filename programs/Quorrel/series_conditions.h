// The lines of a model-series manifest that both forms share (quoted
// fields, the "# condition_order:" line) and the order of the series'
// matrix rows: taken in this run's condition order by label when both the
// manifest and the run name their conditions.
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
// o.series_conditions.  Fatal on an unclosed quote, a second condition line
// or a repeated label.
void rsa_series_comment_line(rsa_opts &o, const char *opt, const char *name, int line, const char *text);

// For each of this run's K items, the manifest's matrix row that holds it;
// empty when the matrices are used in the order they are in: a manifest
// that names no conditions, or a run whose items carry no condition labels
// (then, unless -quiet, the run says which order the series assumes).
// Fatal, naming both orders, when a label is missing on either side.
std::vector<int> rsa_series_condition_map(const rsa_run &run, int K);

// Reorders r (K x K) so that its row and column k is the manifest's row
// map[k]; nothing for an empty map.
void rsa_series_reorder(THD_rdm *r, const std::vector<int> &map);
