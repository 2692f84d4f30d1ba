/*
 * Turns the command line into a filled isc_config in two passes. First isc_parse_options walks the
 * option table, whose setters store values in the config and refuse those that are wrong on their
 * own. Then isc_check_options looks at the options together, refuses combinations that cannot work
 * and derives the settings that depend on several of them, such as draw counts and the prefix of
 * side files. It has to come second, since it reads the "given" flags that the setters leave
 * behind. The same table also supplies the names at which a data table written as words ends, so a
 * new option row takes part in that too.
 */
#include "programs/Dravik/dravik_config.h"

#include <strings.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <vector>

#include "analysis/datatable.h"
#include "analysis/option_table.h"

#include "runtime/file_system.h"
#include "runtime/messages.h"
#include "runtime/trace.h"

namespace {

// The setters receive the config as a bare pointer. The cast holds only because isc_parse_options
// passes the address of an isc_config, so a parse of kTable with another context type would break
// every setter that calls this.
isc_config &run(void *ctx) { return *static_cast<isc_config *>(ctx); }

// Brings a whole number into int range by holding it at the nearest end instead of letting it
// wrap: 3000000000 becomes 2147483647. The lower end is -2147483647, one above the smallest int,
// so the result can be negated without overflow.
int clamp_int(long long v) {
  if (v > 2147483647LL) return 2147483647;
  if (v < -2147483647LL) return -2147483647;
  return int(v);
}

// A count of at least `least` from the option's whole integer.
int count_at_least(const ORNU_option_value &v, long long least) {
  // The bound is tested on the full long long, before clamping, so the user's own number decides.
  // With least 20, 19 is refused, 20 passes and 3000000000 is stored as 2147483647. The message
  // takes the option's name from the table row, so one helper serves every count option.
  if (v.number < least) ERROR_exit("Dravik: %s must be at least %lld", v.row->names, least);
  return clamp_int(v.number);
}

// The option names, null-terminated, where a data table given as words ends.
const char *const *option_names(void);

// Setter shared by -dataTable and -dataTableFile. Both fill cfg.table, so the first test refuses
// one option given twice and also the two options together. The row's own name, not the word the
// user typed, tells which of the two is being read.
void read_table(void *ctx, ORNU_option_value &v) {
  isc_config &cfg = run(ctx);
  if (cfg.table != nullptr) ERROR_exit("Dravik: the data table was given twice");
  if (strcasecmp(v.row->names, "-dataTableFile") == 0) {
    cfg.table = dravik_tbl::THD_datatable_read(v.words[0]);
  } else {
    // An option where the table's first word belongs: the table was left out.
    for (const char *const *o = option_names(); *o != nullptr; o++)
      if (strcasecmp(*o, v.words[0]) == 0) ERROR_exit("Dravik: need a table after -dataTable");
    // Place of the table's first word in argv, found by pointer difference, which is valid only
    // while v.words points into v.argv. For "Dravik -prefix out -dataTable Subj ..." it is 4. The
    // table's length is not known beforehand: the option names mark its end, and v.used is passed
    // by address to be filled in.
    const int at = int(v.words - v.argv);
    cfg.table = dravik_tbl::THD_datatable_from_argv(v.argc, v.argv, at, option_names(), &v.used);
  }
}

// kTail is indexed by the keyword's place in the -tail row's list, so the two must change
// together. Places 0 to 2 (2sided, two, two-sided) give 0, places 3 to 6 (1sided, one, upper,
// one-sided) give 1, and place 7 (bisided) gives 2; "-tail upper" is place 5, hence 1. The
// option's name is kept so that isc_check_options can name it when no group permutation was asked
// for.
void set_tail(void *ctx, ORNU_option_value &v) {
  static const int kTail[] = {0, 0, 0, 1, 1, 1, 1, 2};
  run(ctx).tail = kTail[v.keyword];
  run(ctx).tail_option = v.name;
}

// Handles -1sided, -2sided and -bisided from the character after the dash, with the same codes as
// set_tail: '1' gives 1, '2' gives 0, anything else 2. A further flag given this setter would
// count as bisided unless the test is extended. Both tail setters write the same two fields, so
// the one that runs last decides.
void set_tail_flag(void *ctx, ORNU_option_value &v) {
  run(ctx).tail = v.name[1] == '1' ? 1 : v.name[1] == '2' ? 0 : 2;
  run(ctx).tail_option = v.name;
}

// Makes a whole row whose setter can only turn its field on; there is no form that turns it off
// again. The field may be nested, as edge.edges is. The lambda captures nothing and reaches the
// config through its context argument alone.
#define DRAVIK_FLAG(opt, field, head_text, help_text) \
  {.names = opt, .kind = ORNU_OPT_FLAG, .set = [](void *c, ORNU_option_value &) { run(c).field = true; }, \
   .head = head_text, .help = help_text}
// Numbers are read whole: a word with anything after its digits, or another option, is refused rather than
// read from its leading digits, which ran "-seed -1sided" as seed -1 without the one-sided test.
#define DRAVIK_INT(opt, what)                                                                               \
  .names = opt, .kind = ORNU_OPT_INT, .missing = "Dravik: need " what " after " opt,                      \
  .bad = "Dravik: need " what " after " opt ", not '{value}'", .int_lo = LLONG_MIN, .int_hi = LLONG_MAX
// Like DRAVIK_INT, this gives only the start of a row, without braces, so that the row can add its
// own setter and help. It sets no range: a row that uses it must test the value in its setter or
// leave that to isc_check_options, as -zcensor_warn does.
#define DRAVIK_REAL(opt, what) \
  .names = opt, .kind = ORNU_OPT_FLOAT, .missing = "Dravik: need " what " after " opt, \
  .bad = "Dravik: need " what " after " opt ", not '{value}'"
// A file, prefix or column name: a word that begins with '-' is the next option.
#define DRAVIK_STRING(opt, msg, field, head_text, help_text)                                         \
  {.names = opt, .kind = ORNU_OPT_STRING, .missing = msg, .name_words = true,                        \
   .set = [](void *c, ORNU_option_value &v) { run(c).field = v.words[0]; }, .head = head_text, \
   .help = help_text}

// One row per option, with some rows holding several spellings. C++ requires designated
// initialisers in the order the struct declares its members, so a new row must keep the order seen
// here. Setters that turn v.keyword into a code depend on the order of the words in .keywords:
// adding or moving a word there means checking the comparison or lookup in the setter.
const ORNU_option_row kRows[] = {
    {.names = "-dataTable", .kind = ORNU_OPT_CUSTOM, .missing = "Dravik: need a table after -dataTable",
     .set = read_table, .head = "-dataTable @FILE | WORDS",
     .help = "data table (header row, then one row per subject or per\nSubj x Condition cell; InputFile last on the "
             "command line)"},
    {.names = "-dataTableFile", .kind = ORNU_OPT_STRING, .missing = "Dravik: need a file after -dataTableFile",
     .name_words = true, .set = read_table, .head = "-dataTableFile FILE", .help = "read the data table from FILE"},
    DRAVIK_STRING("-prefix", "Dravik: need an argument after -prefix", prefix, "-prefix PREFIX",
                  "output prefix [Dravik]"),
    DRAVIK_STRING("-mask", "Dravik: need a dataset after -mask", mask, "-mask DSET",
                  "analyse the nonzero voxels of its first sub-brick"),
    {.names = "-isc_method", .kind = ORNU_OPT_KEYWORD, .missing = "Dravik: need pairwise or loo after -isc_method",
     .bad = "Dravik: -isc_method must be pairwise or loo", .keywords = "pairwise|loo",
     .set = [](void *c, ORNU_option_value &v) { run(c).estimator = v.keyword + 1; },
     .head = "-isc_method pairwise|loo", .help = "pairwise or leave-one-out ISC [pairwise]"},
    {.names = "-summary", .kind = ORNU_OPT_KEYWORD, .missing = "Dravik: need median or fisher_mean after -summary",
     .bad = "Dravik: -summary must be median or fisher_mean", .keywords = "median|fisher_mean|mean",
     .set = [](void *c, ORNU_option_value &v) { run(c).summary = v.keyword == 0 ? 1 : 2; },
     .head = "-summary median|fisher_mean  ",
     .help = "summary over pairs or subjects; also mean for\nfisher_mean [median]"},
    {.names = "-correlation", .kind = ORNU_OPT_KEYWORD,
     .missing = "Dravik: need pearson or spearman after -correlation",
     .bad = "Dravik: -correlation must be pearson or spearman", .keywords = "pearson|corr|spearman|scorr",
     .set = [](void *c, ORNU_option_value &v) { run(c).correlation = v.keyword < 2 ? 1 : 2; },
     .head = "-correlation pearson|spearman",
     .help = "correlation of two series; also corr, scorr [pearson]"},
    DRAVIK_STRING("-censor", "Dravik: need a 1D file after -censor", censor, "-censor FILE",
                  "common 0/1 censor vector"),
    DRAVIK_FLAG("-zcensor", zcensor, "-zcensor", "drop time points where any input volume is all zero"),
    {DRAVIK_REAL("-zcensor_warn", "a percentage"),
     .set =
         [](void *c, ORNU_option_value &v) {
           // The range of 0 to 100 is checked later, in isc_check_options. The separate flag is
           // needed because a user may type the default value itself, and the option must still be
           // refused without -zcensor.
           run(c).zcensor_warn = float(v.real);
           run(c).zcensor_warn_given = true;
         },
     .head = "-zcensor_warn PCT", .help = "warn for inputs with more than PCT% all-zero volumes [20]"},
    {.names = "-missing", .kind = ORNU_OPT_KEYWORD, .missing = "Dravik: need error or common after -missing",
     .bad = "Dravik: -missing must be error or common", .keywords = "error|common",
     .set = [](void *c, ORNU_option_value &v) { run(c).missing = v.keyword; }, .head = "-missing error|common",
     .help = "non-finite retained data: fatal, or drop the time point\nfrom every series at that voxel [error]"},
    DRAVIK_STRING("-atlas", "Dravik: need a dataset after -atlas", atlas, "-atlas DSET",
                  "integer-label atlas: PREFIX.roi.1D holds the ISC of each\nregion's mean series (descriptive, no "
                  "inference)"),
    {.names = "-roi_sel", .kind = ORNU_OPT_STRING, .missing = "Dravik: need a label list after -roi_sel",
     .name_words = true,
     .set =
         [](void *c, ORNU_option_value &v) {
           // The flag records that the option was written, and it is the flag, not the text, that
           // the check for a missing -atlas reads.
           run(c).roi_sel = v.words[0];
           run(c).roi_sel_given = true;
         },
     .head = "-roi_sel LIST", .help = "restrict the atlas to a label list"},
    DRAVIK_FLAG("-roi_only", roi_only, "-roi_only", "analyse atlas-ROI mean series instead of voxels"),
    DRAVIK_FLAG("-float16", float16, "-float16", "16-bit z-scored subject store"),
    DRAVIK_STRING("-save_matrix", "Dravik: need a filename after -save_matrix", save_matrix, "-save_matrix FILE",
                  "long-form ROI subject matrices"),
    DRAVIK_FLAG("-edges", edge.edges, "-edges", "edge (co-fluctuation) ISC of every ROI pair (needs -atlas)"),
    DRAVIK_FLAG("-edges_matrix", edge.matrix, "-edges_matrix", "square matrix files of edge ISC (needs -edges)"),
    DRAVIK_FLAG("-edges_rss", edge.rss, "-edges_rss", "ISC of the co-fluctuation amplitude (needs -atlas)"),
    {.names = "-edges_events", .kind = ORNU_OPT_FLOAT, .missing = "Dravik: need a fraction after -edges_events",
     .bad = "Dravik: -edges_events FRAC must be in (0,0.5]",
     .set =
         [](void *c, ORNU_option_value &v) {
           // Written as a negated "inside the range" so that a NaN, for which both comparisons are
           // false, is refused as well. Zero is refused and 0.5 is accepted.
           if (!(v.real > 0.0 && v.real <= 0.5)) ERROR_exit("Dravik: -edges_events FRAC must be in (0,0.5]");
           run(c).edge.events = true;
           run(c).edge.event_frac = float(v.real);
         },
     .head = "-edges_events FRAC",
     .help = "event frames: the FRAC fraction of highest-amplitude\nframes, 0 < FRAC <= 0.5 [off]"},
    {DRAVIK_INT("-edges_nnull", "an integer"),
     .set = [](void *c, ORNU_option_value &v) { run(c).edge.nnull = count_at_least(v, 20); },
     .head = "-edges_nnull N", .help = "N >= 20 edge surrogate sets [0: none]"},
    {.names = "-memory_limit", .kind = ORNU_OPT_FLOAT, .missing = "Dravik: need GiB after -memory_limit",
     .bad = "Dravik: -memory_limit must be a positive finite GiB value",
     .set =
         [](void *c, ORNU_option_value &v) {
           if (v.real <= 0.0) ERROR_exit("Dravik: -memory_limit must be a positive finite GiB value");
           run(c).memory_limit = v.real;
           // Marks the limit as the user's own, as opposed to the default share of RAM named in
           // the help.
           run(c).memory_limit_given = true;
         },
     .head = "-memory_limit G", .help = "refuse an estimated peak above G GiB [80% of RAM]"},
    DRAVIK_FLAG("-memory_override", memory_override, "-memory_override", "continue above the limit with a warning"),
    DRAVIK_FLAG("-quiet", quiet, "-quiet", "suppress progress and informational messages"),
    {.names = "-progress", .kind = ORNU_OPT_KEYWORD, .missing = "Dravik: need auto, bar, line, or off after -progress",
     .bad = "Dravik: -progress must be auto, bar, line, or off", .keywords = "auto|bar|line|off",
     .set = [](void *c, ORNU_option_value &v) { run(c).progress = v.keyword; },
     .head = "-progress auto|bar|line|off  ", .help = "progress display [auto]"},
    {.names = "-group_column", .kind = ORNU_OPT_STRING, .missing = "Dravik: need a name after -group_column",
     .name_words = true,
     .set =
         [](void *c, ORNU_option_value &v) {
           run(c).group_column = v.words[0];
           run(c).group_column_given = true;
         },
     .head = "-group_column NAME", .help = "group column [Group]; absent column = one group"},
    {.names = "-condition_column", .kind = ORNU_OPT_STRING, .missing = "Dravik: need a name after -condition_column",
     .name_words = true,
     .set =
         [](void *c, ORNU_option_value &v) {
           run(c).condition_column = v.words[0];
           run(c).condition_column_given = true;
         },
     .head = "-condition_column NAME", .help = "condition column of a long table [Condition]"},
    {.names = "-condition_contrast", .kind = ORNU_OPT_STRING,
     .missing = "Dravik: need two labels after -condition_contrast", .count = 2, .name_words = true, .once = true,
     .repeated = "Dravik: give -condition_contrast only once",
     .set =
         [](void *c, ORNU_option_value &v) {
           // The order of the labels sets the sign: C1 is the condition subtracted from, so
           // swapping the words negates the contrast and, with a one-sided condition tail, tests
           // the other direction. The contrast flag is what later permits -ncondperm and
           // -condition_exact.
           run(c).contrast = true;
           run(c).c1 = v.words[0];
           run(c).c2 = v.words[1];
         },
     .head = "-condition_contrast C1 C2", .help = "ISC(C1) - ISC(C2) per group"},
    {DRAVIK_INT("-ncondperm", "an integer"),
     .set =
         [](void *c, ORNU_option_value &v) {
           // Fewer than 20 swaps are refused here. The flag lets isc_check_options tell a
           // requested count from the 10000 it fills in when only -condition_exact is given.
           run(c).ncondperm = count_at_least(v, 20);
           run(c).ncondperm_given = true;
         },
     .head = "-ncondperm P",
     .help = "P >= 20 within-subject condition swaps (needs\n-condition_contrast) [10000 with -condition_exact alone]"},
    DRAVIK_FLAG("-condition_exact", condition_exact, "-condition_exact", "enumerate all condition swaps when feasible"),
    {.names = "-condition_tail", .kind = ORNU_OPT_KEYWORD, .missing = "Dravik: need two or one after -condition_tail",
     .bad = "Dravik: -condition_tail must be two or one", .keywords = "two|two-sided|one|upper|one-sided",
     .set =
         [](void *c, ORNU_option_value &v) {
           // Places 0 and 1 (two, two-sided) give 0; places 2 to 4 (one, upper, one-sided) give 1.
           run(c).condition_tail = v.keyword < 2 ? 0 : 1;
           run(c).condition_tail_given = true;
         },
     .head = "-condition_tail two|one",
     .help = "sidedness of the condition tests; also two-sided,\nupper, one-sided [two]"},
    {.names = "-save_pairwise", .kind = ORNU_OPT_STRING, .missing = "Dravik: need a prefix after -save_pairwise",
     .name_words = true,
     .set =
         [](void *c, ORNU_option_value &v) {
           run(c).save_pairwise = v.words[0];
           run(c).save_pairwise_given = true;
         },
     .head = "-save_pairwise PREFIX", .help = "Fisher-z pair maps and group-model tables"},
    {DRAVIK_INT("-nboot", "an integer"),
     .set =
         [](void *c, ORNU_option_value &v) {
           run(c).nboot = count_at_least(v, 100);
           run(c).nboot_given = true;
         },
     .head = "-nboot B", .help = "B >= 100 subject-bootstrap draws within groups"},
    {DRAVIK_REAL("-boot_alpha", "a number"),
     .set =
         [](void *c, ORNU_option_value &v) {
           // The negated test refuses NaN along with 0 and 1 themselves. An accepted 0.05 asks for
           // the interval from 0.025 to 0.975.
           const double a = v.real;
           if (!(a > 0.0 && a < 1.0)) ERROR_exit("Dravik: -boot_alpha must be between 0 and 1");
           run(c).boot_alpha = float(a);
           run(c).boot_alpha_given = true;
         },
     .head = "-boot_alpha A", .help = "interval from A/2 to 1-A/2 [0.05]"},
    {DRAVIK_INT("-nperm", "an integer"),
     .set =
         [](void *c, ORNU_option_value &v) {
           run(c).nperm = count_at_least(v, 20);
           run(c).nperm_given = true;
         },
     .head = "-nperm P", .help = "P >= 20 group-label relabellings"},
    DRAVIK_FLAG("-exact", exact, "-exact", "exact enumeration of group assignments when feasible"),
    {DRAVIK_INT("-seed", "an integer"), .set = [](void *c, ORNU_option_value &v) { run(c).seed = v.number; },
     .head = "-seed S",
     .help = "seed of all resampling sets [1234567]"},
    {.names = "-tail", .kind = ORNU_OPT_KEYWORD, .missing = "Dravik: need 1sided, 2sided, or bisided after -tail",
     .bad = "Dravik: -tail must be 1sided, 2sided, or bisided",
     .keywords = "2sided|two|two-sided|1sided|one|upper|one-sided|bisided", .set = set_tail,
     .head = "-tail 2sided|1sided|bisided",
     .help = "group-permutation tail; also two, two-sided, one,\nupper, one-sided, or -2sided, -1sided, -bisided [2sided]"},
    {.names = "-1sided", .kind = ORNU_OPT_FLAG, .set = set_tail_flag},
    {.names = "-2sided", .kind = ORNU_OPT_FLAG, .set = set_tail_flag},
    {.names = "-bisided", .kind = ORNU_OPT_FLAG, .set = set_tail_flag},
    {.names = "-temporal_null", .kind = ORNU_OPT_KEYWORD,
     .missing = "Dravik: need timeshift or phase after -temporal_null",
     .bad = "Dravik: -temporal_null must be timeshift or phase", .keywords = "timeshift|shift|phase",
     .set = [](void *c, ORNU_option_value &v) { run(c).temporal_null = v.keyword < 2 ? 1 : 2; },
     .head = "-temporal_null timeshift|phase",
     .help = "temporal null of each group's ISC: circular shifts\n(also shift) or phase randomisation (needs -nnull) [none]"},
    {DRAVIK_INT("-nnull", "an integer"),
     .set = [](void *c, ORNU_option_value &v) { run(c).nnull = count_at_least(v, 20); },
     .head = "-nnull N", .help = "N >= 20 temporal-null sets, the identity set included [0: none]"},
    {DRAVIK_INT("-min_shift", "an integer"),
     .set =
         [](void *c, ORNU_option_value &v) {
           // The sign is tested on the full number before it is clamped to int. No upper bound
           // tied to the length of the series is applied here, as that length is not known while
           // options are read.
           const long long k = v.number;
           if (k < 1) ERROR_exit("Dravik: -min_shift must be positive");
           run(c).min_shift = clamp_int(k);
           run(c).min_shift_given = true;
         },
     .head = "-min_shift K", .help = "K >= 1: smallest circular shift (timeshift, edges) [1]"},
    {.names = "-temporal_tail", .kind = ORNU_OPT_KEYWORD, .missing = "Dravik: need one or two after -temporal_tail",
     .bad = "Dravik: -temporal_tail must be one or two", .keywords = "one|upper|one-sided|two|two-sided",
     .set =
         [](void *c, ORNU_option_value &v) {
           // The one-sided words come first in this list, unlike in -condition_tail, so the
           // comparison is reversed: places 0 to 2 give 1 and places 3 and 4 give 0. The stored
           // codes therefore mean the same in both fields, 1 for one-sided and 0 for two-sided.
           run(c).temporal_tail = v.keyword < 3 ? 1 : 0;
           run(c).temporal_tail_given = true;
         },
     .head = "-temporal_tail one|two",
     .help = "sidedness of the temporal tests; also upper, one-sided,\ntwo-sided [one]"},
    DRAVIK_FLAG("-show_table", show_table, "-show_table", "print the parsed data table"),
    // Taken off the command line by the start-up before the options are read.
    {.names = "-overwrite", .kind = ORNU_OPT_FLAG, .head = "-overwrite", .help = "replace existing outputs"},
    {.names = "-help|-h", .kind = ORNU_OPT_FLAG,
     .set =
         [](void *, ORNU_option_value &) {
           // Ends the program with a success status from inside the parse, so isc_check_options
           // never runs and help can be asked for without a data table.
           isc_usage();
           exit(0);
         },
     .head = "-help, -h", .help = "this text"},
};

// The row count is taken from kRows, so adding a row needs no other edit here. Case is ignored in
// option names, and read_table compares with strcasecmp to match.
const ORNU_option_table kTable = {.rows = kRows,
                                  .nrows = std::size(kRows),
                                  .ignore_case = true,
                                  .unknown = "Dravik: unknown option '{opt}'",
                                  .suggest = false,
                                  .stray = "Dravik: unexpected argument '{opt}'",
                                  .help_column = 26};

// Declared ahead of read_table because the two need each other: kTable holds kRows, kRows holds
// read_table, and read_table asks for the names in kTable. The list is built on the first call and
// reused afterwards.
const char *const *option_names(void) {
  // Must be static and come before list, which stores pointers into these strings. Were it an
  // ordinary local, the pointers would dangle once the first call returned.
  static const std::vector<std::string> names = ORNU_option_names(kTable);
  static const std::vector<const char *> list = [] {
    std::vector<const char *> l;
    for (const std::string &n : names) l.push_back(n.c_str());
    // The null ends the loop in read_table, which has no count to go by.
    l.push_back(nullptr);
    return l;
  }();
  return list.data();
}

}  // namespace

// kTable is private to this source file through the unnamed namespace; this is how other code
// reaches it. The reference stays good for the whole run.
const ORNU_option_table &isc_option_table(void) { return kTable; }

// Passes &cfg as the context that run() casts back. Options that are left out keep whatever cfg
// held before the call, so the caller must hand in a config with its defaults set.
void isc_parse_options(isc_config &cfg, int argc, char **argv) {
  ENTRY("isc_parse_options");
  ORNU_option_parse(kTable, &cfg, argc, argv);
  EXRETURN;
}

// Call once, after isc_parse_options. It changes cfg as well as checking it: edge settings,
// float16, side_prefix and the want and draws fields are final only when it returns.
void isc_check_options(isc_config &cfg) {
  ENTRY("isc_check_options");
  isc_edge_options &e = cfg.edge;
  const bool any_edge = e.edges || e.rss || e.events;
  const bool has_atlas = !cfg.atlas.empty();
  if (cfg.nnull > 0 && cfg.temporal_null == 0) ERROR_exit("Dravik: -nnull requires -temporal_null");
  // With the check above, this makes the two options come as a pair. The setter has already
  // refused counts below 20, so what this catches is -temporal_null with no -nnull at all.
  if (cfg.temporal_null != 0 && cfg.nnull < 20) ERROR_exit("Dravik: -temporal_null requires -nnull >= 20");
  // The shift has two users, the timeshift null (code 1) and the edge surrogates. With
  // "-temporal_null phase" alone it is refused; adding -edges_nnull makes it acceptable.
  if (cfg.min_shift_given && e.nnull == 0 && cfg.temporal_null != 1)
    ERROR_exit("Dravik: -min_shift applies only to timeshift");
  if (any_edge && !has_atlas) ERROR_exit("Dravik: -edges/-edges_rss/-edges_events require -atlas");
  if (e.matrix && !e.edges) ERROR_exit("Dravik: -edges_matrix requires -edges");
  if (e.nnull > 0 && !any_edge) ERROR_exit("Dravik: -edges_nnull requires -edges, -edges_rss, or -edges_events");
  if (e.nnull > 0 && (!cfg.censor.empty() || cfg.zcensor || cfg.missing == 1))
    ERROR_exit(
        "Dravik: -censor/-zcensor/-missing common cannot be combined with -edges_nnull; circular shifts require an "
        "intact timeline");
  // The edge options carry their own shift and seed. The shift is copied only when the user gave
  // one, so that otherwise the edge default stands; the seed is always copied, which ties the edge
  // surrogates to -seed.
  if (cfg.min_shift_given) e.min_shift = cfg.min_shift;
  e.seed = cfg.seed;
  if (cfg.temporal_tail_given && cfg.temporal_null == 0) ERROR_exit("Dravik: -temporal_tail requires -temporal_null");
  if (cfg.temporal_null != 0 && (!cfg.censor.empty() || cfg.zcensor))
    ERROR_exit(
        "Dravik: -censor/-zcensor cannot be combined with a temporal null; circular shifts/phases require an intact "
        "timeline");
  // The finite test is needed beside the range: a NaN is neither below 0 nor above 100 and would
  // pass the two comparisons. Both 0 and 100 are allowed.
  if (!std::isfinite(cfg.zcensor_warn) || cfg.zcensor_warn < 0.0f || cfg.zcensor_warn > 100.0f)
    ERROR_exit("Dravik: -zcensor_warn must be between 0 and 100");
  if (cfg.zcensor_warn_given && !cfg.zcensor) ERROR_exit("Dravik: -zcensor_warn requires -zcensor");
  // Code 1 is "common", the second keyword of -missing, which drops time points voxel by voxel and
  // so breaks the timeline just as censoring does.
  if (cfg.temporal_null != 0 && cfg.missing == 1)
    ERROR_exit("Dravik: -missing common cannot be combined with a temporal null");
  if (cfg.roi_sel_given && !has_atlas) ERROR_exit("Dravik: -roi_sel requires -atlas");
  if (!cfg.save_matrix.empty() && !has_atlas) ERROR_exit("Dravik: -save_matrix requires -atlas");
  if (cfg.roi_only && !has_atlas) ERROR_exit("Dravik: -roi_only requires -atlas");
  if (cfg.roi_only && (!cfg.save_matrix.empty() || any_edge))
    ERROR_exit("Dravik: -roi_only cannot be combined with -save_matrix or -edges*; run them without -roi_only");
  if (cfg.roi_only && cfg.float16) {
    // A harmless surplus option is switched off, not refused. The change is made even under
    // -quiet, which silences only the message.
    cfg.float16 = false;
    if (!cfg.quiet) INFO_message("Dravik: -float16 is not needed with -roi_only; storing ROI series as 32-bit");
  }
  if ((cfg.ncondperm_given || cfg.condition_exact) && !cfg.contrast)
    ERROR_exit("Dravik: -ncondperm/-condition_exact require -condition_contrast C1 C2");
  // An option that sets only a test the run does not make is refused, as the others are.
  if (!cfg.tail_option.empty() && !cfg.nperm_given && !cfg.exact)
    ERROR_exit("Dravik: %s requires -nperm or -exact", cfg.tail_option.c_str());
  if (cfg.condition_tail_given && !cfg.ncondperm_given && !cfg.condition_exact)
    ERROR_exit("Dravik: -condition_tail requires -ncondperm or -condition_exact");
  if (cfg.boot_alpha_given && !cfg.nboot_given) ERROR_exit("Dravik: -boot_alpha requires -nboot");
  if (!THD_filename_is_safe(cfg.prefix.c_str())) ERROR_exit("Dravik: illegal -prefix '%s'", cfg.prefix.c_str());
  // "isc.nii.gz" names the dataset; its tables are "isc.roi.1D", not "isc.nii.gz.roi.1D".
  cfg.side_prefix = cfg.prefix;
  // Removes a dataset ending so that side files get a plain stem. The comparison is
  // case-sensitive, so "isc.NII" is left as it is.
  for (const char *ending : {".nii.gz", ".nii"}) {
    const size_t n = strlen(ending);
    // The strict size test does two jobs: it keeps the subtraction from wrapping below zero on
    // short prefixes, and it leaves a prefix that is nothing but ".nii" whole, so the stem never
    // becomes empty.
    if (cfg.side_prefix.size() > n && cfg.side_prefix.compare(cfg.side_prefix.size() - n, n, ending) == 0) {
      cfg.side_prefix.erase(cfg.side_prefix.size() - n);
      // At most one ending goes: "a.nii.nii.gz" becomes "a.nii", not "a".
      break;
    }
  }
  if (cfg.save_pairwise_given && !THD_filename_is_safe(cfg.save_pairwise.c_str()))
    ERROR_exit("Dravik: illegal -save_pairwise prefix '%s'", cfg.save_pairwise.c_str());
  // Has to precede the lines below, which read through the pointer.
  if (cfg.table == nullptr) ERROR_exit("Dravik: -dataTable or -dataTableFile is required");
  // A negative column index means that the table has no InputFile column. This comes before
  // -show_table, so such a table is refused without being printed.
  if (cfg.table->inputfile_col < 0) ERROR_exit("%s", dravik_tbl::kNeedsInputFile);
  if (cfg.show_table) ::THD_datatable_print(cfg.table->shared, stdout);

  // Either option alone asks for the group permutation test. "-nperm 5000" gives 5000 draws, with
  // or without -exact, while -exact alone gives 10000. The draw count is filled in even when no
  // test is wanted, so later code must go by want_perm and not by a nonzero count.
  cfg.want_perm = cfg.nperm_given || cfg.exact;
  cfg.perm_draws = cfg.nperm_given ? cfg.nperm : 10000;
  // The condition swaps follow the same rule: -condition_exact alone sets 10000 draws, a given
  // -ncondperm overrides that, and want_condswap decides whether the test runs.
  cfg.want_condswap = cfg.ncondperm_given || cfg.condition_exact;
  cfg.condswap_draws = cfg.ncondperm_given ? cfg.ncondperm : 10000;
  cfg.want_boot = cfg.nboot_given;
  EXRETURN;
}
