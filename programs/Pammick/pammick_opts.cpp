/*
 * Turns the command line into a filled pammick_opts and settles what the run will do before any
 * data are processed. The option table maps option names to small handlers, which receive the
 * configuration as an untyped context pointer and write into it. Parsing comes first, then
 * pammick_check_options, which rejects bad combinations and builds the test list, then
 * pammick_mode_defaults and pammick_decide_mode, which choose between exact and random relabeling.
 * The summary printer reads the result and changes nothing. Counts per condition link the stages:
 * with -brickwise they are not set by the checks, so they must be in place before the mode
 * decision and the summary.
 */
#include "programs/Pammick/pammick_opts.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "analysis/option_table.h"
#include "programs/Pammick/pammick_inputs.h"
#include "runtime/messages.h"
#include "runtime/trace.h"
#include "runtime/version.h"

namespace {

// One more than the largest 32-bit int. The count helpers return it to mean "too many", and
// pammick_decide_mode accepts nothing above 2147483647, so this value always fails that test.
constexpr long long kIndexCap = 2147483648LL;  // 2^31: more than the program can index
constexpr int kDefaultIter = 10000;

// Any value other than the 1sided and bisided constants is shown as 2sided, which is also the
// default setting.
const char *sided_name(int s) { return s == PAMMICK_1SIDED ? "1sided" : s == PAMMICK_BISIDED ? "bisided" : "2sided"; }

}  // namespace

std::string pammick_sanitise(const std::string &label) {
  std::string out = label;
  for (char &c : out) {
    // The explicit ASCII ranges keep the result independent of the locale. The test works on
    // bytes, so a two-byte UTF-8 letter becomes two underscores and the length in bytes does not
    // change.
    unsigned char u = (unsigned char)c;
    bool ok = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9');
    if (!ok) c = '_';
  }
  return out;
}

// Counts sign-flip relabelings: each of n values keeps or changes its sign, so 3 values give 8.
// From n = 31 up the result no longer fits an int index.
long long pammick_pow2_count(int n) {
  if (n < 0) return 0;
  // Shifting a signed 64-bit 1 by 63 or more places would not give a usable positive count, so
  // larger n get the cap instead.
  if (n > 62) return kIndexCap;
  return 1LL << n;
}

// Counts the ways to split n1 + n2 datasets into groups of those sizes. The product runs over the
// smaller group, which keeps the loop short, and the order of the arguments does not matter.
long long pammick_choose_count(int n1, int n2) {
  int k = n1 < n2 ? n1 : n2;
  int mx = n1 < n2 ? n2 : n1;
  if (k < 0) return 0;
  long long c = 1;
  for (int i = 1; i <= k; i++) {
    long long f = mx + i;
    // Tests by division before multiplying, because a signed overflow could not be detected
    // reliably afterwards.
    if (c > LLONG_MAX / f) return kIndexCap;
    // Multiply first, then divide: after step i, c is choose(mx + i, i), so the division leaves no
    // remainder. For sizes 3 and 2, mx is 3 and c goes 1, 4, then 4 * 5 / 2 = 10, which is
    // choose(5, 2).
    c = c * f / i;
    // The partial values only grow with i, so once the cap is reached the final count would be at
    // or above it too. Leaving here also bounds the loop for huge groups.
    if (c >= kIndexCap) return kIndexCap;
  }
  return c;
}

int pammick_condition_index(const pammick_opts &opts, const char *text) {
  ENTRY("pammick_condition_index");
  long v = 0;
  // strtol reports overflow through errno but does not clear it on success, so a stale value from
  // an earlier call would look like a failure.
  errno = 0;
  char *end = nullptr;
  if (text != nullptr && *text != '\0') {
    v = strtol(text, &end, 10);
    // The whole text has to be a number to count as an index; "2nd" stops at 'n' and is looked up
    // as a label. A number out of range is fatal and is not tried as a label, so a condition
    // labelled "7" cannot be reached by that label.
    if (end != text && *end == '\0') {
      if (errno != 0 || v < 1 || v > opts.nconds)
        ERROR_exit("condition index '%s' is outside 1..%d", text, opts.nconds);
      // Users count conditions from 1, the vectors from 0: "2" returns 1.
      RETURN(int(v - 1));
    }
  }
  // With duplicate labels the first condition wins. A null text matches nothing and falls through
  // to the error.
  for (int c = 0; c < opts.nconds; c++)
    if (text != nullptr && opts.labels[c] == text) RETURN(c);
  ERROR_exit("unknown condition label/index '%s'", text ? text : "");
}

namespace {

// Recovers the configuration from the context pointer. The cast is unchecked, so it relies on
// pammick_parse_options passing the address of a pammick_opts.
pammick_opts &run(void *ctx) { return *static_cast<pammick_opts *>(ctx); }

// Sizes the per-condition vectors that the -cond_labels and -input handlers index, which is why
// -conditions has to come before both.
void set_conditions(void *ctx, ORNU_option_value &v) {
  pammick_opts &opts = run(ctx);
  // The table row limits the number to 1..2147483647, so the conversion to int loses nothing.
  opts.nconds = int(v.number);
  // Each condition has its own -input list: a count the command line
  // cannot hold is refused before anything is allocated for it (smaller
  // shortfalls are reported with the lists themselves).
  int nlists = 0;
  // Counts over the whole command line rather than the part read so far, since the lists normally
  // follow this option.
  for (int j = 1; j < v.argc; j++) nlists += strcmp(v.argv[j], "-input") == 0;
  if (opts.nconds > nlists && opts.nconds > v.argc)
    ERROR_exit("-conditions %d, but the command line has %d -input list%s (one per condition)", opts.nconds, nlists,
               nlists == 1 ? "" : "s");
  opts.labels.assign(opts.nconds, std::string());
  opts.lists.assign(opts.nconds, std::vector<std::string>());
  opts.counts.assign(opts.nconds, 0);
  opts.offsets.assign(opts.nconds, 0);
}

// Takes exactly nconds words, so the labels need no terminator.
void set_labels(void *ctx, ORNU_option_value &v) {
  pammick_opts &opts = run(ctx);
  if (opts.nconds < 1) ERROR_exit("-conditions must precede -cond_labels");
  if (opts.nconds > v.nwords) ERROR_exit("need %d labels after -cond_labels", opts.nconds);
  for (int c = 0; c < opts.nconds; c++) {
    const char *l = v.words[c];
    // Catches a list that is too short: with -conditions 3, "-cond_labels a b -input" must not
    // take "-input" as the third label.
    if (l[0] == '-') ERROR_exit("need %d labels after -cond_labels", opts.nconds);
    opts.labels[c] = l;
  }
  // Reports how many words were taken as labels; words beyond them are not part of this option.
  v.used = opts.nconds;
}

// Guards set_input, which uses ninputs as an index into lists without a check of its own. It has
// to hold that ninputs is below nconds before a list is stored.
void check_input(void *ctx, const char *) {
  const pammick_opts &opts = run(ctx);
  if (opts.nconds < 1) ERROR_exit("-conditions must precede -input");
  if (opts.ninputs >= opts.nconds) ERROR_exit("too many -input lists for -conditions %d", opts.nconds);
}

void set_input(void *ctx, ORNU_option_value &v) {
  pammick_opts &opts = run(ctx);
  // Lists are matched to conditions purely by position: the first -input fills condition 0, the
  // second condition 1. The counter moves on only after the names are stored.
  std::vector<std::string> &list = opts.lists[opts.ninputs];
  for (int k = 0; k < v.nwords; k++) pammick_expand_input_name(v.words[k], list);
  opts.ninputs++;
}

void set_sided(void *ctx, ORNU_option_value &v) {
  // Indexed by the position of the word in PAMMICK_SIDED_WORDS, so both must keep the same order:
  // "one" is word 3 and gives PAMMICK_1SIDED. Words 5 and 6, upper and lower, have no entry here
  // and are stopped by the check below, before the lookup.
  static const int kSided[] = {PAMMICK_2SIDED, PAMMICK_2SIDED, PAMMICK_1SIDED, PAMMICK_1SIDED, PAMMICK_BISIDED};
  if (v.keyword >= 5)
    ERROR_exit("%s upper/lower has been replaced by %s 1sided. Use contrast order to set direction: "
               "-contrast A B tests A>B with %s 1sided.",
               v.name, v.name, v.name);
  run(ctx).sided = kSided[v.keyword];
}

#define PAMMICK_NEED "need an argument after {opt}"
#define PAMMICK_COUNT "bad integer after {opt}: {value}"
#define PAMMICK_SIDED_WORDS "2sided|two|1sided|one|bisided|upper|lower"

// One row per option, holding the accepted values, the messages, the handler and the help text
// together. For keyword rows the handler sees the position in the '|' list, so reordering the
// words changes their meaning unless the handler changes too.
const ORNU_option_row kRows[] = {
    {.names = "-conditions", .kind = ORNU_OPT_INT, .missing = PAMMICK_NEED, .bad = PAMMICK_COUNT, .int_lo = 1,
     .int_hi = 2147483647LL, .set = set_conditions, .head = "-conditions N",
     .help = "number of conditions (required); one -input list each"},
    {.names = "-cond_labels", .kind = ORNU_OPT_CUSTOM, .set = set_labels, .head = "-cond_labels L1 ..",
     .help = "exactly N condition labels (default cond1, cond2, ...);\nno label may begin with '-'"},
    {.names = "-input", .kind = ORNU_OPT_LIST, .missing = "need datasets after -input", .check = check_input,
     .set = set_input, .head = "-input D1 D2 ...",
     .help = "one input list per condition, in condition order; the\nlist runs to the next option; names with '*' or "
             "'?'\nare expanded (selectors such as [..] are kept)"},
    {.names = "-brickwise", .kind = ORNU_OPT_FLAG, .set = [](void *c, ORNU_option_value &) { run(c).brickwise = 1; },
     .head = "-brickwise", .help = "each -input list is one multi-brick dataset"},
    {.names = "-contrast", .kind = ORNU_OPT_STRING, .missing = "need 2 arguments after -contrast", .count = 2,
     .name_words = true,
     .set =
         [](void *c, ORNU_option_value &v) {
           // The two words are kept as typed and resolved in pammick_check_options, so -contrast
           // may come before -cond_labels. Pushing both at once keeps the vector an even-length
           // run of A, B pairs.
           run(c).contrast_texts.push_back(v.words[0]);
           run(c).contrast_texts.push_back(v.words[1]);
         },
     .head = "-contrast A B",
     .help = "test A-B; A and B are labels or 1-based indices\n(repeat for more contrasts)"},
    {.names = "-method", .kind = ORNU_OPT_KEYWORD, .missing = PAMMICK_NEED,
     .bad = "-method must be one of: signflip shuffle", .keywords = "signflip|shuffle",
     .set = [](void *c, ORNU_option_value &v) { run(c).method = v.keyword == 0 ? PAMMICK_SIGNFLIP : PAMMICK_SHUFFLE; },
     .head = "-method M", .help = "signflip (default) or shuffle"},
    {.names = "-stat", .kind = ORNU_OPT_KEYWORD, .missing = PAMMICK_NEED,
     .bad = "-stat must be one of: paired_ttest onesample twosample", .keywords = "paired_ttest|onesample|twosample",
     .set =
         [](void *c, ORNU_option_value &v) {
           // Same order as the keyword list of this row: paired_ttest, onesample, twosample.
           static const int kStat[] = {PAMMICK_PAIRED, PAMMICK_ONESAMPLE, PAMMICK_TWOSAMPLE};
           run(c).stat = kStat[v.keyword];
         },
     .head = "-stat S",
     .help = "paired_ttest (default), onesample or twosample;\ntwosample needs -method shuffle, the others signflip"},
    {.names = "-unpooled", .kind = ORNU_OPT_FLAG, .set = [](void *c, ORNU_option_value &) { run(c).unpooled = 1; },
     .head = "-unpooled",
     .help = "Welch t (unequal variances) for two-sample contrasts,\nwith sign flips of the residuals"},
    {.names = "-sided", .kind = ORNU_OPT_KEYWORD, .missing = PAMMICK_NEED,
     .bad = "{opt} must be one of: 1sided 2sided bisided", .keywords = PAMMICK_SIDED_WORDS, .set = set_sided,
     .head = "-sided S", .help = "2sided (or two; default), 1sided (or one), bisided;"},
    {.names = "-tails", .kind = ORNU_OPT_KEYWORD, .missing = PAMMICK_NEED,
     .bad = "{opt} must be one of: 1sided 2sided bisided", .keywords = PAMMICK_SIDED_WORDS, .set = set_sided,
     .head = "-tails S", .help = "the same option under another name"},
    {.names = "-mode", .kind = ORNU_OPT_KEYWORD, .missing = PAMMICK_NEED, .bad = "-mode must be exact or random",
     .keywords = "exact|random",
     .set =
         [](void *c, ORNU_option_value &v) {
           run(c).mode = v.keyword == 0 ? PAMMICK_EXACT : PAMMICK_RANDOM;
           // Records that the user chose the mode. pammick_decide_mode stops with an error when a
           // requested exact run is impossible, but switches a defaulted one to random.
           run(c).mode_given = 1;
         },
     .head = "-mode M", .help = "exact or random (default: chosen, see below)"},
    {.names = "-niter", .kind = ORNU_OPT_INT, .missing = PAMMICK_NEED, .bad = PAMMICK_COUNT, .int_lo = 1,
     .int_hi = 2147483647LL,
     .set =
         [](void *c, ORNU_option_value &v) {
           run(c).niter = int(v.number);
           // Needed besides the number itself: it makes random the default mode when -mode is
           // absent, and tells the summary whether the count was a default.
           run(c).niter_given = 1;
         },
     .head = "-niter N", .help = "random relabelings (default 10000 with -mode random)"},
    {.names = "-seed", .kind = ORNU_OPT_INT, .missing = PAMMICK_NEED, .bad = "bad integer after -seed",
     .int_lo = LONG_MIN, .int_hi = LONG_MAX, .set = [](void *c, ORNU_option_value &v) { run(c).seed = long(v.number); },
     .head = "-seed S", .help = "seed of the random relabelings (default 1234567)"},
    {.names = "-mask", .kind = ORNU_OPT_STRING, .missing = PAMMICK_NEED, .name_words = true,
     .set = [](void *c, ORNU_option_value &v) { run(c).mask = v.words[0]; }, .head = "-mask DSET",
     .help = "analyse only the nonzero voxels of DSET"},
    {.names = "-automask", .kind = ORNU_OPT_FLAG, .set = [](void *c, ORNU_option_value &) { run(c).automask = 1; },
     .head = "-automask",
     .help = "analyse only an automatic mask of the mean absolute\ninput (a real group mask via -mask is better)"},
    {.names = "-prefix", .kind = ORNU_OPT_STRING, .missing = PAMMICK_NEED, .name_words = true,
     .set =
         [](void *c, ORNU_option_value &v) {
           run(c).prefix = v.words[0];
           run(c).have_prefix = true;
         },
     .head = "-prefix PREFIX", .help = "output dataset (required); never replaced unless\n-overwrite is given"},
};

const ORNU_option_table kTable = {.rows = kRows,
                                  .nrows = std::size(kRows),
                                  .ignore_case = false,
                                  .unknown = "unknown option {opt}",
                                  .suggest = true,
                                  .stray = nullptr,
                                  .help_column = 19};

}  // namespace

const ORNU_option_table &pammick_option_table(void) { return kTable; }

void pammick_parse_options(pammick_opts &opts, int argc, char **argv) {
  ENTRY("pammick_parse_options");
  // The address passed here is the context that every handler casts back through run().
  ORNU_option_parse(kTable, &opts, argc, argv);
  EXRETURN;
}

// The order of the steps matters: the number of lists is verified before they are indexed, and the
// labels are completed before contrasts are resolved against them.
void pammick_check_options(pammick_opts &opts) {
  ENTRY("pammick_check_options");
  const bool onesample = opts.stat == PAMMICK_ONESAMPLE;
  const bool twosample = opts.stat == PAMMICK_TWOSAMPLE;
  if (opts.nconds < 1) ERROR_exit("need -conditions N, with N > 0");
  if (!onesample && opts.nconds < 2) ERROR_exit("need -conditions N, with N > 1 for a contrast test");
  if (opts.ninputs != opts.nconds) ERROR_exit("need exactly %d -input lists, found %d", opts.nconds, opts.ninputs);
  if (onesample) {
    if (!opts.contrast_texts.empty()) ERROR_exit("-contrast is not used with -stat onesample");
  } else {
    if (opts.contrast_texts.empty()) ERROR_exit("need at least one -contrast A B for this statistic");
    if (twosample && opts.method != PAMMICK_SHUFFLE) ERROR_exit("-stat twosample requires -method shuffle");
  }
  if (!twosample && opts.method == PAMMICK_SHUFFLE) ERROR_exit("paired and one-sample tests require -method signflip");
  if (!twosample && opts.unpooled) ERROR_exit("-unpooled is only valid with -stat twosample");
  if (opts.automask && !opts.mask.empty()) ERROR_exit("-automask and -mask cannot be used together");
  if (!opts.have_prefix) ERROR_exit("need -prefix");
  // Running total that gives each condition its start when all the lists are laid end to end:
  // lists of 3, 4 and 2 datasets get offsets 0, 3 and 7. With -brickwise only the single name is
  // checked here and counts and offsets keep their zeros.
  int running = 0;
  for (int c = 0; c < opts.nconds; c++) {
    int n = int(opts.lists[c].size());
    if (!opts.brickwise) {
      if (n < 2) ERROR_exit("-input list %d has %d datasets; need at least 2", c + 1, n);
      opts.counts[c] = n;
      opts.offsets[c] = running;
      running += n;
    } else if (n != 1) {
      ERROR_exit("-brickwise requires exactly one dataset after -input list %d; found %d", c + 1, n);
    }
  }
  // Paired and one-sample runs share one subject count, and the summary reads entry i of every
  // list for i below nsubj, so unequal lengths cannot be allowed. Two-sample groups may differ in
  // size, and nsubj is then left alone.
  if (!opts.brickwise && !twosample) {
    for (int c = 1; c < opts.nconds; c++)
      if (opts.counts[c] != opts.counts[0])
        ERROR_exit("-input list %d has %d datasets, but expected %d", c + 1, opts.counts[c], opts.counts[0]);
    opts.nsubj = opts.counts[0];
  }

  // Fills only the gaps, before the contrasts are resolved, so that "-contrast cond1 cond2" works
  // without -cond_labels.
  for (int c = 0; c < opts.nconds; c++)
    if (opts.labels[c].empty()) opts.labels[c] = "cond" + std::to_string(c + 1);
  // Starting from an empty list keeps a second call from adding the same tests again.
  opts.tests.clear();
  if (onesample) {
    for (int c = 0; c < opts.nconds; c++) {
      pammick_test t;
      t.cond_a = c;
      // Marks a test against zero. Code that looks up the second condition must branch on the
      // statistic first, since -1 is no valid index.
      t.cond_b = -1;
      t.text_a = opts.labels[c];
      t.text_b.assign(1, '0');
      t.name = pammick_sanitise(opts.labels[c]);
      opts.tests.push_back(t);
    }
  } else {
    for (size_t j = 0; j + 1 < opts.contrast_texts.size(); j += 2) {
      pammick_test t;
      t.text_a = opts.contrast_texts[j];
      t.text_b = opts.contrast_texts[j + 1];
      t.cond_a = pammick_condition_index(opts, t.text_a.c_str());
      t.cond_b = pammick_condition_index(opts, t.text_b.c_str());
      // Compares the resolved indices rather than the texts, so "-contrast 1 cond1" is caught as
      // well.
      if (t.cond_a == t.cond_b)
        ERROR_exit("contrast %s %s uses the same condition twice", t.text_a.c_str(), t.text_b.c_str());
      // Built from the labels, not from what was typed: "-contrast 1 2" with labels pre-op and
      // post gives pre_op_vs_post.
      t.name = pammick_sanitise(opts.labels[t.cond_a]) + "_vs_" + pammick_sanitise(opts.labels[t.cond_b]);
      opts.tests.push_back(t);
    }
  }
  opts.ntests = int(opts.tests.size());
  EXRETURN;
}

// Leaves mode set to exact or random, and gives random mode an iteration count in every case. An
// explicit -niter without -mode is taken as a request for random sampling.
void pammick_mode_defaults(pammick_opts &opts) {
  if (opts.mode == PAMMICK_RANDOM && !opts.niter_given) opts.niter = kDefaultIter;
  if (opts.mode == PAMMICK_EXACT && opts.niter_given)
    WARNING_message("-niter %d is ignored with -mode exact, which enumerates every relabeling", opts.niter);
  if (opts.mode == PAMMICK_MODE_UNSET) opts.mode = opts.niter_given ? PAMMICK_RANDOM : PAMMICK_EXACT;
}

// Makes one decision for the whole run from the test with the most relabelings, so that a mode
// which can be indexed for that one can be indexed for the others. It needs final counts and the
// result of pammick_mode_defaults.
void pammick_decide_mode(pammick_opts &opts) {
  ENTRY("pammick_decide_mode");
  long long best_r = -1;
  int best_n = 0;
  std::string best_name;
  // Keeps the largest count with the size and name to quote in messages. The start value of -1
  // lets the first candidate win, and a tie keeps the earlier one.
  auto compete = [&](long long r, int n, const std::string &name) {
    if (r > best_r) {
      best_r = r;
      best_n = n;
      best_name = name;
    }
  };
  for (const pammick_test &t : opts.tests) {
    int na = opts.counts[t.cond_a];
    if (opts.stat == PAMMICK_ONESAMPLE) {
      compete(pammick_pow2_count(na), na, t.name);
    } else if (opts.stat == PAMMICK_PAIRED) {
      // The pair is flipped as a unit, so the exponent is the number of subjects, while the quoted
      // N counts both conditions: 12 subjects give 4096 relabelings with N=24.
      compete(pammick_pow2_count(na), na + opts.counts[t.cond_b], t.name);
    } else {
      int nb = opts.counts[t.cond_b];
      // -unpooled flips the signs of all na + nb residuals (see the engine)
      compete(opts.unpooled ? pammick_pow2_count(na + nb) : pammick_choose_count(na, nb), na + nb, t.name);
      // Each group is also tested alone by sign flips, and such a test can be the largest: groups
      // of 2 and 10 have 66 splits, but the second group has 1024 sign patterns.
      compete(pammick_pow2_count(na), na, opts.labels[t.cond_a]);
      compete(pammick_pow2_count(nb), nb, opts.labels[t.cond_b]);
    }
  }
  // The relabeling number must fit an int. Thirty sign flips give 1073741824 and pass; 31 give
  // 2147483648, one too many.
  const bool representable = best_r >= 1 && best_r <= 2147483647LL;
  if (opts.mode == PAMMICK_EXACT) {
    if (!representable) {
      if (opts.mode_given)
        ERROR_exit("-mode exact needs more than %d relabelings for %s (N=%d), which is more than this program can "
                   "index.\n   Exact enumeration tops out at %d subjects for sign-flip tests, and near 33 datasets in "
                   "total for a balanced two-sample contrast. It stops being practical well before that, around "
                   "N=18.\n   Use:  -mode random -niter %d",
                   2147483647, best_name.c_str(), best_n, 30, kDefaultIter);
      // Reached only when neither -mode nor -niter was given, because -niter alone would already
      // have selected random mode. Setting the default count below therefore overrides nothing the
      // user typed.
      WARNING_message("exact enumeration for %s (N=%d) needs more than %d relabelings and cannot be represented, so "
                      "this run switches to -mode random -niter %d.\n   Random sampling is statistically sound at "
                      "every N. Pass -mode exact if you would rather this were an error.",
                      best_name.c_str(), best_n, 2147483647, kDefaultIter);
      opts.mode = PAMMICK_RANDOM;
      opts.niter = kDefaultIter;
    } else if (best_r > 1000000) {
      // Advice only; the run stays exact. For sign flips it starts at 20 values, with 1048576
      // relabelings, and the integer division then reports about 104 times the work.
      WARNING_message("exact enumeration needs %lld relabelings for %s (N=%d).\n   That is roughly %lld times the "
                      "work of -mode random -niter %d, and it buys nothing you can use: both resolve p-values far "
                      "below any threshold you would report.\n   Exact mode earns its cost at SMALL N, where so few "
                      "relabelings exist that the p-value floor is coarse. Consider -mode random -niter %d.",
                      best_r, best_name.c_str(), best_n, best_r / 10000, kDefaultIter, kDefaultIter);
    }
  } else if (representable && opts.niter >= best_r) {
    // Applies even when -mode random was typed. With 12 paired subjects there are 4096
    // relabelings, so 10000 iterations switch to exact; 14 subjects have 16384 and stay random.
    // Since best_r is the largest count, the iterations requested cover every other test's count
    // too.
    WARNING_message("-niter %d is at least the %lld relabelings that %s (N=%d) has in total, so this run switches to "
                    "-mode exact.\n   Enumerating the whole group costs less than sampling it with replacement and "
                    "carries no sampling error.",
                    opts.niter, best_r, best_name.c_str(), best_n);
    opts.mode = PAMMICK_EXACT;
  }
  EXRETURN;
}

// Meant to run once the mode is settled, since the mode and the relabeling counts are printed as
// they stand.
void pammick_print_design(const pammick_opts &opts) {
  // This table and the next are indexed directly by opts.stat, so their order must follow the
  // values of pammick_stat.
  static const char *designs[] = {"paired/repeated-measures", "one-sample", "independent groups"};
  static const char *stats[] = {"paired_ttest", "onesample", "twosample"};
  const bool random = opts.mode == PAMMICK_RANDOM;
  const bool twosample = opts.stat == PAMMICK_TWOSAMPLE;
  INFO_message("Design:       %s", designs[opts.stat]);
  INFO_message("Conditions:   %d", opts.nconds);
  INFO_message("Method:       %s", opts.method == PAMMICK_SHUFFLE ? "shuffle" : "signflip");
  INFO_message("Statistic:    %s", stats[opts.stat]);
  if (twosample) {
    INFO_message("Variance:     %s", opts.unpooled ? "unequal (Welch; -unpooled)" : "equal (pooled; default)");
    if (opts.unpooled)  // the contrast's relabelings are no longer label shuffles
      INFO_message("Contrast null: sign flips of the residuals about the common mean (-unpooled)");
  } else {
    INFO_message("Subjects:     %d per input list", opts.nsubj);
  }
  INFO_message("Sidedness:    %s", sided_name(opts.sided));
  if (opts.sided == PAMMICK_1SIDED)
    INFO_message("1sided direction: %s",
                 opts.stat == PAMMICK_ONESAMPLE ? "positive condition mean" : "positive for each contrast A-B");
  INFO_message("Mode:         %s", random ? "random" : "exact");
  if (random) {
    INFO_message("Iterations:   %d%s", opts.niter, opts.niter_given ? "" : " (default; set with -niter)");
    INFO_message("Seed:         %ld", opts.seed);
  }
  INFO_message("Grid check:   every input and mask must match the first input");
  INFO_message("Input mode:   %s", opts.brickwise ? "brickwise (-input has one multi-brick dataset)" : "dataset lists");
  INFO_message("Mask mode:    %s", !opts.mask.empty() ? opts.mask.c_str()
                                   : opts.automask     ? "ORNU automask of mean-absolute inputs"
                                                       : "none");
  if (twosample) {
    INFO_message("Independent input groups:");
    for (int c = 0; c < opts.nconds; c++) {
      fprintf(stderr, "++   %s: N=%d\n", opts.labels[c].c_str(), opts.counts[c]);
      if (opts.brickwise)
        fprintf(stderr, "++      %s[0..%d]\n", opts.lists[c][0].c_str(), opts.counts[c] - 1);
      else
        for (const std::string &name : opts.lists[c]) fprintf(stderr, "++      %s\n", name.c_str());
    }
  } else {
    INFO_message("Input pairing/order:");
    // Prints one line per subject across all conditions, so that a wrong pairing shows up by eye.
    // Subjects are numbered from 1 but sub-bricks from 0: subj1 reads brick [0].
    for (int i = 0; i < opts.nsubj; i++) {
      fprintf(stderr, "++   subj%d:", i + 1);
      for (int c = 0; c < opts.nconds; c++) {
        if (opts.brickwise)
          fprintf(stderr, " %s=%s[%d]", opts.labels[c].c_str(), opts.lists[c][0].c_str(), i);
        else
          fprintf(stderr, " %s=%s", opts.labels[c].c_str(), opts.lists[c][i].c_str());
      }
      fputc('\n', stderr);
    }
  }
  INFO_message("%s:", opts.stat == PAMMICK_ONESAMPLE ? "One-sample tests" : "Contrasts");
  for (const pammick_test &t : opts.tests) {
    int na = opts.counts[t.cond_a];
    if (opts.stat == PAMMICK_ONESAMPLE) {
      fprintf(stderr, "++   %s = %s vs 0\n", t.name.c_str(), opts.labels[t.cond_a].c_str());
      fprintf(stderr, "++      N=%d; sign-flip permutations=%lld\n", na,
              random ? (long long)opts.niter : pammick_pow2_count(na));
      // Skips the two-condition lines below, which would index counts with the -1 in cond_b.
      continue;
    }
    int nb = opts.counts[t.cond_b];
    fprintf(stderr, "++   %s = %s - %s\n", t.name.c_str(), opts.labels[t.cond_a].c_str(),
            opts.labels[t.cond_b].c_str());
    // In exact mode this repeats the choice of formula made in pammick_decide_mode, and the two
    // have to agree or the printed count would not be the one the decision was based on. In random
    // mode every test gets the same iteration count.
    long long r = random                          ? (long long)opts.niter
                  : twosample && opts.unpooled ? pammick_pow2_count(na + nb)
                  : twosample                  ? pammick_choose_count(na, nb)
                                               : pammick_pow2_count(na);
    fprintf(stderr, "++      N=%d versus N=%d; contrast permutations=%lld\n", na, nb, r);
    if (twosample) {
      fprintf(stderr, "++      group sign-flips: %s=%lld, %s=%lld\n", opts.labels[t.cond_a].c_str(),
              random ? (long long)opts.niter : pammick_pow2_count(na), opts.labels[t.cond_b].c_str(),
              random ? (long long)opts.niter : pammick_pow2_count(nb));
      // Six sub-bricks for each of the two groups and then six for the contrast. This order must
      // match the one in which pammick_allocate_families appends its families.
      fprintf(stderr, "++      output order: %s[6], %s[6], %s[6]\n", opts.labels[t.cond_a].c_str(),
              opts.labels[t.cond_b].c_str(), t.name.c_str());
    }
  }
}
