// The fields of a model-series manifest (Oskern writes them, Quorrel reads
// them): white-space separated words, a "#" starting a comment, and a word
// that begins with a double quote running to its closing quote, so that a
// file name with blanks or a "#" reads back whole.  A comment line of the
// form "# condition_order: L1 L2 ..." names the conditions of every matrix
// row in order; a manifest without one is read by position.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// The field as a manifest writes it: unchanged unless it holds white space
// or a "#", begins with a double quote or is empty; then in double quotes,
// with a backslash before every double quote and backslash inside.
std::string THD_manifest_field(const std::string &text);

// Splits one manifest line (after any leading white space) into its words.
// Unquoted text ends at the first "#"; a quoted word loses its quotes and
// escapes, and a "#" inside it is kept.  Word k keeps at most widths[k]
// characters (the last width for the later words); the rest of a longer
// word becomes the next word.  Returns false, with the words read so far,
// when a quote is not closed on the line.
bool THD_manifest_words(const char *line, const std::vector<size_t> &widths, std::vector<std::string> &words);

// The keyword of a manifest's condition line, after its "# ".
extern const char THD_manifest_condition_key[];

// Recognises the condition line: 1 and its labels in order when line (with
// any leading white space) is "#", optional blanks, "condition_order:" and
// the labels; 0 for any other line; -1 when its quote is not closed.
int THD_manifest_condition_line(const char *line, std::vector<std::string> &labels);
