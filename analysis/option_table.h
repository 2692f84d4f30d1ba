// Declarative command-line options of the analysis programs.
//
// A program lists its options once, one row each: the name(s), how many
// values of which kind follow, the routine that stores them, the message
// for a missing value and the option's lines of the usage text.  One
// routine parses argv against the rows, one prints the option lines of the
// usage text, and one gives the option names (for words that must stop at
// the next option).
//
//   static const ORNU_option_row kRows[] = {
//     {.names = "-prefix", .kind = ORNU_OPT_STRING,
//      .missing = "need an argument after {opt}",
//      .set = [](void *c, ORNU_option_value &v) { cfg(c).prefix = v.words[0]; },
//      .head = "-prefix PREFIX", .help = "output dataset (required)"},
//   };
//   static const ORNU_option_table kTable = {kRows, std::size(kRows), ...};
//   ORNU_option_parse(kTable, &cfg, argc, argv);
//
// Message templates are plain text in which "{opt}" stands for the option
// name as typed and "{value}" for the offending word; they never pass
// through printf, so a word with '%' in it is printed as it is.  A row or
// table without a template gets "need an argument after {opt}",
// "bad value after {opt}: '{value}'", "{opt} was given twice" or
// "unknown option {opt}".
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// What follows an option on the command line.
enum ORNU_option_kind {
  ORNU_OPT_FLAG,     // nothing
  ORNU_OPT_INT,      // one whole base-10 integer in [int_lo, int_hi]
  ORNU_OPT_FLOAT,    // one whole finite number
  ORNU_OPT_STRING,   // `count` words (1 when count is 0), taken as they are
  ORNU_OPT_KEYWORD,  // one word of the '|'-separated `keywords`
  ORNU_OPT_LIST,     // the words up to the next one that begins with '-'
  ORNU_OPT_CUSTOM    // the setter takes what it needs and sets `used`
};

struct ORNU_option_row;

// What the setter of a row receives.
struct ORNU_option_value {
  const ORNU_option_row *row;
  const char *name;   // the option as typed
  char **words;       // the option's values (argv slots; CUSTOM: all words after the option)
  int nwords;         // how many words are in `words`
  long long number;   // INT: the value
  double real;        // FLOAT: the value
  int keyword;        // KEYWORD: index of the word in `keywords`
  int used;           // CUSTOM: the setter sets how many words it took
  int argc;           // the whole command line, for setters that look ahead
  char **argv;
};

// One option.  A row without a setter is listed in the usage text only
// (an option another part of the program handles); a row without `head`
// is parsed but not listed (its line is part of another row's help).
struct ORNU_option_row {
  const char *names = nullptr;  // "-sided" or several, '|'-separated: "-help|-h"
  ORNU_option_kind kind = ORNU_OPT_FLAG;
  const char *missing = nullptr;   // template when the value is missing; null: no check (LIST/CUSTOM)
  const char *bad = nullptr;       // INT, FLOAT, KEYWORD: template for a word that does not fit
  long long int_lo = 0, int_hi = 0;
  const char *keywords = nullptr;  // KEYWORD: "mean|concat"
  int count = 0;             // STRING: number of words (0 means 1)
  bool name_words = false;   // STRING: the words are labels, file names or numbers, so a
                             // word that begins with '-' (other than "-" alone or a number)
                             // is the next option and the value is missing (`missing`)
  bool once = false;             // a second use is refused with `repeated`
  const char *repeated = nullptr;  // template when a `once` option is given again
  void (*check)(void *ctx, const char *name) = nullptr;  // before the values are read (may be null)
  void (*set)(void *ctx, ORNU_option_value &value) = nullptr;  // stores the values
  const char *head = nullptr;      // usage: the option with its value words; a final '\n'
                         // puts the help on the next line
  const char *help = nullptr;      // usage: the help text, '\n' between its lines
};

// The rows and the program-wide rules.
struct ORNU_option_table {
  const ORNU_option_row *rows = nullptr;
  size_t nrows = 0;
  bool ignore_case = false;     // option names and keywords match in any case
  const char *unknown = nullptr;  // template for an unknown option
  bool suggest = false;         // after `unknown`, show the closest lines of the program's -help
  const char *stray = nullptr;    // template for a word that is not an option (null: treated as unknown)
  int help_column = 20;      // usage: column of the help text after the two-space indent
};

// Parses argv[1..argc-1] into ctx through the rows' setters, in the order
// given.  A missing value, a bad number or keyword, a repeated `once` option
// or an unknown option is reported with the row's or table's text and ends
// the program with status 1 (with a suggestion: "** ERROR: " text, the
// closest help lines, exit 1; without: a fatal error).
void ORNU_option_parse(const ORNU_option_table &table, void *ctx, int argc, char **argv);

// The option lines of the usage text from the rows' head and help, in row
// order: "  head", padded to help_column (at least one blank), the help's
// lines after the first indented to that column.
std::string ORNU_option_usage(const ORNU_option_table &table);

// Every name of every row that has a setter, in row order.
std::vector<std::string> ORNU_option_names(const ORNU_option_table &table);

// The row that `word` names, or null.
const ORNU_option_row *ORNU_option_find(const ORNU_option_table &table, const char *word);

// True when `word`, standing where a label or file name belongs, is the next
// option instead: it begins with '-' and is neither "-" alone nor a number
// (such as -0.5 or -1e3).  The rule of `name_words`, for setters that read
// their words themselves.
bool ORNU_option_word_is_option(const char *word);

// The template with "{opt}" and "{value}" replaced.
std::string ORNU_option_message(const char *templ, const char *opt, const char *value);
