// Pammick's run configuration: the option parser, the checks of option
// combinations, the list of tests, the exact/random decision and the design
// summary printed before the work starts.
#pragma once

#include <string>
#include <vector>

enum pammick_sided { PAMMICK_2SIDED = 0, PAMMICK_1SIDED = 1, PAMMICK_BISIDED = 2 };
enum pammick_mode { PAMMICK_MODE_UNSET = 0, PAMMICK_EXACT = 1, PAMMICK_RANDOM = 2 };
enum pammick_stat { PAMMICK_PAIRED = 0, PAMMICK_ONESAMPLE = 1, PAMMICK_TWOSAMPLE = 2 };
enum pammick_method { PAMMICK_SIGNFLIP = 0, PAMMICK_SHUFFLE = 1 };

// One test: a condition against zero (cond_b -1) or a contrast A-B.
struct pammick_test {
  int cond_a = -1;
  int cond_b = -1;
  std::string text_a;  // as typed (one-sample: the condition label)
  std::string text_b;  // as typed ("0" for one-sample)
  std::string name;    // used in messages and output labels
};

// The run configuration; filled by pammick_parse_options, read by every stage.
struct pammick_opts {
  int nconds = 0;
  int ninputs = 0;
  int nsubj = 0;
  int ntests = 0;
  int automask = 0;
  int brickwise = 0;
  int unpooled = 0;
  int niter_given = 0;
  int mode_given = 0;
  int niter = 0;
  long seed = 1234567;
  std::string prefix;
  std::string mask;  // empty: none
  std::vector<std::string> labels;
  std::vector<std::vector<std::string>> lists;
  std::vector<int> counts;
  std::vector<int> offsets;
  std::vector<pammick_test> tests;
  std::vector<std::string> contrast_texts;  // pairs A, B in command-line order
  int sided = PAMMICK_2SIDED;
  int mode = PAMMICK_MODE_UNSET;
  int stat = PAMMICK_PAIRED;
  int method = PAMMICK_SIGNFLIP;
  bool have_prefix = false;
};

// Prints the usage text, the build notice and the compile-date line.
void pammick_usage(void);

// The option table: what pammick_parse_options reads and the usage text's
// option lines (static; never freed).
struct ORNU_option_table;
const ORNU_option_table &pammick_option_table(void);

// Reads the options left to right (argv[0] is the program).  Fatal errors
// exit with status 1 after their message.
void pammick_parse_options(pammick_opts &opts, int argc, char **argv);

// The checks after parsing, the labels and test names; fatal on error.
void pammick_check_options(pammick_opts &opts);

// Mode defaults (before the brickwise pre-open), then the relabeling-count
// decision of the whole run (after it).
void pammick_mode_defaults(pammick_opts &opts);
void pammick_decide_mode(pammick_opts &opts);

// Resolves a condition reference: a base-10 integer is a 1-based index,
// anything else a label.  Fatal when it matches nothing.
int pammick_condition_index(const pammick_opts &opts, const char *text);

// Relabeling counts as the run uses them: 2^n (2^31 above 62) and the
// binomial coefficient choose(n1+n2, min(n1,n2)) of two group sizes (2^31
// once it would overflow or reach 2^31).
long long pammick_pow2_count(int n);
long long pammick_choose_count(int n1, int n2);

// The design summary printed before loading.
void pammick_print_design(const pammick_opts &opts);

// The label with every character that is not an ASCII letter or digit
// replaced by '_'.
std::string pammick_sanitise(const std::string &label);
