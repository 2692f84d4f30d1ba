// Selector grammar: sub-brick and row selectors ([...], {...}) parsed into
// count-first integer lists (entry 0 = count n, entries 1..n the values;
// malloc'ed, freed by the caller with free), the "count" and "lorvet"
// generator forms, and sub-brick label matching.  The dataset forms (a
// dataset's own labels, the angle-bracket value selectors) are in
// dataset/dataset_selectors.h.  The list parsers write their messages
// straight to standard error.
#pragma once

#include <vector>

int *THD_intlist_parse_labels(char **labels, int nvals, const char *str);
int *THD_intlist_parse(int nvals, const char *str);
void THD_set_intlist_negative_ok(int flag);

// One run of a selector: bot, bot + step, ... up to its last value top
// (step is never 0, and top is bot or lies beyond it in the step's
// direction).
struct THD_intlist_run {
  int bot, top, step;
};
// The values of THD_intlist_parse_labels(labels, nvals, str) as runs in
// their order, a range kept as one run: its list takes one int per value,
// so a wide range takes memory in proportion to its width.  The generator
// forms come as one run per value.  False (with the same messages) where
// that routine returns null.
bool THD_intlist_parse_runs(char **labels, int nvals, const char *str, std::vector<THD_intlist_run> *runs);

int *THD_count_selector_list(const char *str, int *nret, int top_allowed, int negative_ok);
int *THD_count_selector(const char *str, int *nret, int top_allowed);
int *THD_lorvet_selector_list(const char *str, int *nret, int top_allowed, int negative_ok);
int *THD_lorvet_selector(const char *str, int *nret, int top_allowed);

// Length of the longest label matching the start of str (0: none); the
// label's index goes to *index (-1 first).
int THD_match_brick_label(const char *str, char **labels, int nvals, int *index);
