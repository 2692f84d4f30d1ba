/*
 * Fills a velmora_opts from the command line and builds the option help from the same rows, so
 * that parsing and help cannot name different options. velmora_parse_options drops the words
 * already taken and passes the rest to ORNU_option_parse with kTable; the set function of a
 * matched row then writes its field through cfg. Setters act as their options are met, so a later
 * option can override what an earlier one set. velmora_option_lines prints one slice of kRows, cut
 * by kSectionEnd, which makes the order of the rows part of the data. Rules that join several
 * options are mostly left to the caller, with *_given flags recording what was typed.
 */
#include "programs/Velmora/velmora_option_rows.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "analysis/option_table.h"
#include "programs/Velmora/velmora_opts.h"
#include "runtime/messages.h"

namespace {

// {opt} and {value} are placeholders that the option-table code fills in; they are not printf
// formats. Rows that must show a fixed spelling write the name out instead.
const char kNeedValue[] = "Need a value after {opt}";
const char kIllegal[] = "Illegal value '{value}' after {opt}";

// The set functions capture nothing, so the options travel as the void pointer given to
// ORNU_option_parse. The cast holds because velmora_parse_options passes a velmora_opts pointer
// there; another type would be misread without a diagnostic.
velmora_opts &cfg(void *c) { return *static_cast<velmora_opts *>(c); }

// Returns a heap copy that the caller owns and releases with free, not delete. s must not be null,
// since strdup reads it.
char *copy_text(const char *s) {
  char *c = strdup(s);
  if (c == nullptr) ERROR_exit("Out of memory copying %s", s);
  return c;
}

// The first sidedness option clears whatever modes were on by default, and later ones add to the
// set. So -1sided -bisided leaves exactly modes 0 and 2 on, and with no such option mode_on is
// untouched. mode indexes mode_on directly and must lie within it.
void select_mode(velmora_opts &o, int mode) {
  if (!o.sided_given) {
    for (int &m : o.mode_on) m = 0;
    o.sided_given = 1;
  }
  o.mode_on[mode] = 1;
}

// The probabilities after the option (up to the next word that begins with
// '-') into *list.
void take_prob_list(ORNU_option_value &v, double **list, int *count) {
  // Index in v.argv of the first word after the option, found by pointer difference, so words must
  // point into the same array as argv.
  const int first = int(v.words - v.argv);
  // parse_prob_list gets the index of the option itself and moves it to the last word it took.
  int index = first - 1;
  parse_prob_list(v.argc, v.argv, &index, list, count, v.name);
  // With the option at index 3, first is 4; if the list parser stops at index 6, three words were
  // used (4, 5 and 6). An index left at 3 gives 0.
  v.used = index - first + 1;
}

// Rows for the whole-int options (base 10, fitting 32 bits).
#define VELMORA_INT_ROW(NAMES, LO, FIELD, HEAD, HELP)                                                      \
  {.names = NAMES, .kind = ORNU_OPT_INT, .missing = kNeedValue, .bad = kIllegal, .int_lo = LO,          \
   .int_hi = INT_MAX, .set = [](void *c, ORNU_option_value &v) { cfg(c).FIELD = int(v.number); }, \
   .head = HEAD, .help = HELP}
// ACTION is pasted in as the body of the lambda and may use c. Two assignments need parentheses
// around them, as in -zarl_only, because a bare comma would split the macro's arguments.
#define VELMORA_FLAG_ROW(NAMES, ACTION, HEAD, HELP) \
  {.names = NAMES, .set = [](void *c, ORNU_option_value &) { ACTION; }, .head = HEAD, .help = HELP}

// The largest pass count -Niter and -max_Niter take: beyond it a run would
// smooth for hours (a larger -sigma needs fewer passes).
const long long kMaxPasses = VELMORA_MAX_PASSES;

// The rows in help order; kSectionEnd[s] is one past the last row of
// section s (the rows after the last section are not listed).
const ORNU_option_row kRows[] = {
    // SMOOTHING MODES
    VELMORA_FLAG_ROW("-compat", cfg(c).compat_given = 1, "-compat",
                     "Adaptive mode (the default): each block of fields is\n"
                     "smoothed pass by pass until its FWHM exceeds the target."),
    VELMORA_FLAG_ROW("-fixed", cfg(c).fixed_given = 1, "-fixed", "Fixed mode: every field gets -Niter passes of -sigma."),
    {.names = "-sigma", .kind = ORNU_OPT_FLOAT, .missing = kNeedValue, .bad = kIllegal,
     .set =
         [](void *c, ORNU_option_value &v) {
           cfg(c).sigma = v.real;
           // The word as typed is kept beside the number, which alone could not give back a
           // spelling such as 0.50.
           cfg(c).sigma_text = v.words[0];
         },
     .head = "-sigma S",
     .help = "Kernel bandwidth of one pass (default: chosen by the\n"
             "program from the target FWHM and the mesh).  When the\n"
             "notice 'Large Delta' shows without 'Low Sigma/AvgLe', as\n"
             "on a coarse mesh, the choice is FWHM/10, which may not\n"
             "reach the target in -max_Niter passes: give at least\n"
             "half the average edge length, and when blocks fall short\n"
             "of the target, sigma x target / lowest FWHM reached (the\n"
             "warnings name that value).  A target FWHM below twice\n"
             "the average edge length is refused ('FWHM desired ... is\n"
             "too small'): give -sigma, by the same rule, instead."},
    {.names = "-target_fwhm|-blur", .kind = ORNU_OPT_FLOAT, .missing = kNeedValue, .bad = kIllegal,
     .set =
         [](void *c, ORNU_option_value &v) {
           cfg(c).target_fwhm = v.real;
           // The row answers to two spellings, so the name is stored with the value for later use.
           cfg(c).target_fwhm_option = v.name;
         },
     .head = "-target_fwhm F, -blur F\n",
     .help = "Target smoothness of the adaptive mode (default 4)."},
    {.names = "-Niter", .kind = ORNU_OPT_INT, .missing = kNeedValue,
     // A negative count is left to the mode checks (the fixed mode refuses it, the ACF ladder
     // centres on 16); the ceiling keeps a mistyped count from running for days.
     .bad = "Illegal value '{value}' after {opt}: a pass count up to " VELMORA_MAX_PASSES_TEXT
            " (a larger -sigma needs fewer passes)",
     .int_lo = INT_MIN, .int_hi = kMaxPasses,
     .set =
         [](void *c, ORNU_option_value &v) {
           // The cast to int relies on the row's int_lo and int_hi having kept number within 32
           // bits.
           cfg(c).n_passes = int(v.number);
           // Separate from the value, because no pass count could mark "not given": negative
           // counts are accepted here too.
           cfg(c).n_passes_given = 1;
         },
     .head = "-Niter K",
     .help = "Passes per field in the fixed mode; given alone it\n"
             "implies -fixed (which then needs -sigma)."},
    {.names = "-max_Niter|-max_smooth_niter", .kind = ORNU_OPT_INT, .missing = kNeedValue,
     .bad = "Illegal value '{value}' after {opt}: a pass count from 1 to " VELMORA_MAX_PASSES_TEXT
            " (a larger -sigma needs fewer passes)",
     .int_lo = INT_MIN, .int_hi = kMaxPasses,
     .set = [](void *c, ORNU_option_value &v) { cfg(c).max_passes = int(v.number); },
     .head = "-max_Niter K, -max_smooth_niter K\n",
     .help = "Ceiling of the adaptive pass search (default 3000)."},
    {.names = "-acf|-ACF", .kind = ORNU_OPT_CUSTOM,
     .set =
         [](void *c, ORNU_option_value &v) {
           velmora_opts &o = cfg(c);
           // nwords counts the words left on the line, not the values, so this test must come
           // before words[0] to words[2] are read.
           if (v.nwords < 3) ERROR_exit("Need three values (a b c) after -acf");
           o.acf_a = parse_double_arg(v.words[0], "-acf a");
           o.acf_b = parse_double_arg(v.words[1], "-acf b");
           o.acf_c = parse_double_arg(v.words[2], "-acf c");
           // A custom row reports how many words it consumed; the scan goes on after them.
           v.used = 3;
           // Both ends are accepted: a = 1 leaves just the Gaussian term and a = 0 just the
           // exponential one.
           if (o.acf_a < 0.0 || o.acf_a > 1.0) ERROR_exit("-acf a must lie in [0,1]; got %g", o.acf_a);
           // b and c are divisors in the ACF formula, so zero is refused along with negative
           // values.
           if (o.acf_b <= 0.0 || o.acf_c <= 0.0) ERROR_exit("-acf b and c must be positive");
           // This switches the mode itself, whereas -compat and -fixed merely record that they
           // were given.
           o.acf_mode = 1;
           o.compat_mode = 0;
         },
     .head = "-acf a b c, -ACF a b c\n",
     .help = "Noise whose autocorrelation follows\n"
             "  ACF(r) = a*exp(-r^2/(2*b^2)) + (1-a)*exp(-r/c)\n"
             "(r: geodesic distance), made as a calibrated mixture of\n"
             "differently smoothed fields.  a in [0,1], b and c > 0.\n"
             "The 'ACF verify' line reports the curve the generated\n"
             "noise actually has; if its a differs much from the\n"
             "request, raise -acf_nbasis."},
    {.names = "-acf_file", .kind = ORNU_OPT_STRING, .missing = "Need a filename after -acf_file", .name_words = true,
     .set =
         [](void *c, ORNU_option_value &v) {
           velmora_opts &o = cfg(c);
           const char *f = v.words[0];
           if (!read_acf_file(f, &o.acf_a, &o.acf_b, &o.acf_c)) ERROR_exit("Could not read ACF parameters from %s", f);
           // Stored after the read has succeeded; a, b and c are already in the options by then.
           o.acf_file = f;
           o.acf_mode = 1;
           o.compat_mode = 0;
         },
     .head = "-acf_file FILE",
     .help = "Reads a, b and c from FILE: a comment line holding\n"
             "a=, b= and c=, or a first data row 'a b c'."},
    {.names = "-acf_nbasis", .kind = ORNU_OPT_INT, .missing = kNeedValue, .bad = kIllegal, .int_lo = INT_MIN,
     .int_hi = INT_MAX,
     .set =
         [](void *c, ORNU_option_value &v) {
           cfg(c).acf_nbasis = int(v.number);
           // The row's own bounds admit every int, so the range is enforced here, with a message
           // that names 2 and 16.
           if (v.number < 2 || v.number > 16) ERROR_exit("-acf_nbasis must be between 2 and 16");
         },
     .head = "-acf_nbasis N", .help = "Basis fields of the mixture, 2 to 16 (default 5)."},
    {.names = "-acf_radius", .kind = ORNU_OPT_FLOAT, .missing = kNeedValue, .bad = kIllegal,
     .set =
         [](void *c, ORNU_option_value &v) {
           cfg(c).acf_radius = float(v.real);  // 0 or less: the default radius
         },
     .head = "-acf_radius R",
     .help = "Largest distance used to fit and verify (default: 20\n"
             "average edge lengths)."},
    VELMORA_INT_ROW("-itersize", INT_MIN, block_size, "-itersize N",
                    "Fields per processing block (default 10); in the\n"
                    "adaptive mode the block is the unit of smoothing."),
    // NOISE DOMAIN AND MASKING
    {.names = "-on_surface", .kind = ORNU_OPT_CUSTOM,
     .set =
         [](void *c, ORNU_option_value &v) {
           velmora_opts &o = cfg(c);
           o.on_surface = 1;
           // The value is optional, so nothing is consumed unless the next word is exactly yes or
           // no. In "-on_surface -quiet" the word -quiet stays for the scan to read as an option.
           v.used = 0;
           if (v.nwords > 0 && strcmp(v.words[0], "yes") == 0) {
             v.used = 1;
           } else if (v.nwords > 0 && strcmp(v.words[0], "no") == 0) {
             v.used = 1;
             o.on_surface = 0;
           }
         },
     .head = "-on_surface [yes|no]",
     .help = "Noise on the surface nodes (the default); 'no' asks for\n"
             "volume noise."},
    {.names = "-surf_mask", .kind = ORNU_OPT_STRING, .missing = "Need a dataset after -surf_mask", .name_words = true,
     .set = [](void *c, ORNU_option_value &v) { cfg(c).surf_mask = v.words[0]; },
     .head = "-surf_mask DSET", .help = "Only nodes with a nonzero first numeric column take part."},
    {.names = "-vol_mask", .kind = ORNU_OPT_STRING, .missing = "Need a dataset after -vol_mask", .name_words = true,
     .set =
         [](void *c, ORNU_option_value &v) {
           cfg(c).vol_mask = v.words[0];
           // A volume mask implies volume noise. The last option met decides: a later -on_surface
           // sets the flag back to 1 while vol_mask stays set.
           cfg(c).on_surface = 0;
         },
     .head = "-vol_mask DSET",
     .help = "Volume noise inside this mask, mapped onto the nodes\n"
             "between -surf_A and -surf_B."},
    {.names = "-map_func", .kind = ORNU_OPT_STRING, .missing = kNeedValue, .name_words = true,
     .set =
         [](void *c, ORNU_option_value &v) {
           // The old name goes first so that a repeated option does not leak it. The field must
           // therefore hold null or a malloc'd string, the default included; a string literal
           // there would break free.
           free(cfg(c).map_func);
           cfg(c).map_func = copy_text(v.words[0]);
         },
     .head = "-map_func NAME", .help = "Volume-to-surface map function (default ave)."},
    // The messages name -f_steps whichever spelling was typed.
    {.names = "-f_steps|-nsteps", .kind = ORNU_OPT_INT, .missing = "Need a value after -f_steps",
     .bad = "Illegal value '{value}' after -f_steps", .int_lo = INT_MIN, .int_hi = INT_MAX,
     .set = [](void *c, ORNU_option_value &v) { cfg(c).f_steps = int(v.number); },
     .head = "-f_steps N, -nsteps N\n", .help = "Samples along each node's segment (default 10)."},
    // SIMULATION AND CLUSTER OPTIONS
    VELMORA_INT_ROW("-niter", INT_MIN, n_sims, "-niter N", "Number of simulated fields (default 1000)."),
    {.names = "-pthr|-pval", .kind = ORNU_OPT_CUSTOM,
     .set = [](void *c, ORNU_option_value &v) { take_prob_list(v, &cfg(c).pthr, &cfg(c).n_pthr); },
     .head = "-pthr P ..., -pval P ...\n",
     .help = "Node-wise p thresholds, each in (0,0.5] (default\n"
             ".05 .02 .01 .005 .002 .001 .0005 .0002 .0001)."},
    {.names = "-athr", .kind = ORNU_OPT_CUSTOM,
     .set = [](void *c, ORNU_option_value &v) { take_prob_list(v, &cfg(c).athr, &cfg(c).n_athr); },
     .head = "-athr A ...",
     .help = "Whole-surface alpha levels, each in (0,0.5] (default\n"
             ".10 .05 .02 .01)."},
    VELMORA_FLAG_ROW("-LOTS", velmora_use_lots_lists(&cfg(c)), "-LOTS",
                     "29 p thresholds from .1 to .00001 and 10 alpha levels\n"
                     "from .1 to .01."),
    {.names = "-rmm", .kind = ORNU_OPT_FLOAT, .missing = kNeedValue, .bad = kIllegal,
     .set = [](void *c, ORNU_option_value &v) { cfg(c).rmm = float(v.real); },
     .head = "-rmm R",
     .help = "Cluster connection: -1 (default) first neighbours, -N\n"
             "up to N edge steps, R > 0 within geodesic distance R."},
    // A negative number reaches the seed parser, which refuses it; another option is a missing value.
    {.names = "-seed", .kind = ORNU_OPT_STRING, .missing = kNeedValue, .name_words = true,
     .set = [](void *c, ORNU_option_value &v) { cfg(c).seed = parse_seed_arg(v.words[0]); },
     .head = "-seed S", .help = "Base of every random stream (default 123456789)."},
    VELMORA_INT_ROW("-nthreads", INT_MIN, n_threads, "-nthreads N",
                    "Worker threads (default: ORNU_NUM_THREADS, else every\n"
                    "processor)."),
    VELMORA_FLAG_ROW("-quiet", cfg(c).verbosity = 0, "-quiet", "No information lines."),
    VELMORA_FLAG_ROW("-verbose|-verb", cfg(c).verbosity = 2, "-verbose, -verb", "More information lines."),
    // SIDEDNESS: WHAT pthr MEANS
    VELMORA_FLAG_ROW("-1sided|-onesided", select_mode(cfg(c), 0), "-1sided, -onesided",
                     "value > z, upper-tail probability pthr."),
    VELMORA_FLAG_ROW("-2sided|-twosided", select_mode(cfg(c), 1), "-2sided, -twosided",
                     "|value| > z, each tail pthr/2; positive and negative\n"
                     "nodes cluster together."),
    VELMORA_FLAG_ROW("-bisided", select_mode(cfg(c), 2), "-bisided",
                     "value > z and value < -z, each tail pthr/2, clustered\n"
                     "separately; the larger maximum counts."),
    VELMORA_FLAG_ROW("-legacy_sided", select_mode(cfg(c), 3), "-legacy_sided",
                     "|value| > z with each tail pthr (Frostane's rule)."),
    // OUTPUT
    {.names = "-prefix", .kind = ORNU_OPT_STRING, .missing = kNeedValue, .name_words = true,
     .set =
         [](void *c, ORNU_option_value &v) {
           // The same ownership rule as for map_func: null or heap memory before, a fresh heap
           // copy after.
           free(cfg(c).prefix);
           cfg(c).prefix = copy_text(v.words[0]);
         },
     .head = "-prefix P", .help = "Output prefix (default Velmora); tables are P.MODE.1D."},
    VELMORA_FLAG_ROW("-zarl", cfg(c).write_zarl = 1, "-zarl", "Also write markup tables P.MODE.zarl."),
    VELMORA_FLAG_ROW("-zarl_only", (cfg(c).write_1d = 0, cfg(c).write_zarl = 1), "-zarl_only",
                     "Only the markup tables."),
    VELMORA_FLAG_ROW("-both", (cfg(c).write_1d = 1, cfg(c).write_zarl = 1), "-both", "Text and markup tables."),
    VELMORA_FLAG_ROW("-maxarea_1D", cfg(c).write_maxarea = 1, "-maxarea_1D",
                     "Also write the raw per-simulation maxima, one file per\n"
                     "p threshold: P.MODE.max.area.PTHR."),
    VELMORA_FLAG_ROW("-multithresh|-mthresh", cfg(c).write_mthresh = 1, "-multithresh, -mthresh\n",
                     "Also write P.MODE.mthresh.1D: each column is one jointly\n"
                     "calibrated family of cutoffs.  Test every p threshold of\n"
                     "the column and call a result significant when a cluster\n"
                     "survives at any of them; the family as a whole has the\n"
                     "stated false positive rate."),
    VELMORA_FLAG_ROW("-selfcheck", cfg(c).selfcheck = 1, "-selfcheck",
                     "Verify every cluster result by a separate flood fill."),
    // Not listed.  The help and the version end the scan where they stand:
    // what follows them is not looked at.
    {.names = "-help|-h", .kind = ORNU_OPT_CUSTOM,
     .set =
         [](void *c, ORNU_option_value &v) {
           cfg(c).show_help = 1;
           // Claiming all remaining words is what ends the scan, so an unknown option after -help
           // is not reported. Options before it have already taken effect.
           v.used = v.nwords;
         }},
    {.names = "-ver|-version", .kind = ORNU_OPT_CUSTOM,
     .set =
         [](void *c, ORNU_option_value &v) {
           cfg(c).show_version = 1;
           v.used = v.nwords;
         }},
};

// Section 2 is rows 16 to 24, from -niter to -verbose. A row added to section 1 must raise entries
// 1 to 4 by one, or the help shows rows under the wrong heading. Rows 36 and 37, -help and -ver,
// lie past the last entry: they are parsed but not listed.
const size_t kSectionEnd[VELMORA_HELP_N_SECTIONS] = {11, 16, 25, 29, 36};

// Parsing uses the full row count, so the unlisted rows are recognised too.
const ORNU_option_table kTable = {.rows = kRows,
                                  .nrows = std::size(kRows),
                                  .unknown = "Unknown option '{opt}'",
                                  .help_column = 21};

}  // namespace

// section indexes kSectionEnd unchecked and must be below VELMORA_HELP_N_SECTIONS.
std::string velmora_option_lines(velmora_help_section section) {
  const size_t first = section == 0 ? 0 : kSectionEnd[section - 1];
  // The copy is shallow: it shares kRows and keeps the help column, and narrowing it leaves kTable
  // whole for the parser.
  ORNU_option_table part = kTable;
  part.rows = kRows + first;
  // For section 2 this is 25 - 16 = 9 rows, starting at row 16.
  part.nrows = kSectionEnd[section] - first;
  return ORNU_option_usage(part);
}

// argc must be at least 1, since argv[0] is always read. taken, when not null, needs an entry for
// each index from 1 to argc - 1; null keeps every word.
void velmora_parse_options(velmora_opts *o, int argc, char **argv, const char *taken) {
  // The surface-input options and their values were taken already.
  std::vector<char *> left;
  // The program name keeps its place, so the filtered list has the usual argv layout with options
  // starting at index 1.
  left.push_back(argv[0]);
  for (int i = 1; i < argc; i++)
    if (taken == nullptr || !taken[i]) left.push_back(argv[i]);
  // Ends the list with a null pointer as argv does; it is not counted in the argc passed below.
  left.push_back(nullptr);
  // Six words with two taken leave four plus the null, so 5 - 1 = 4 is passed. The pointer array
  // dies on return but the strings belong to the caller's argv: a setter may keep words[0], never
  // words itself.
  ORNU_option_parse(kTable, o, int(left.size()) - 1, left.data());
}
