// The option table of Quorrel, its number parsers and the option loop.
#include "programs/Quorrel/options.h"

#include <strings.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "runtime/file_system.h"
#include "runtime/messages.h"

// Turns the command line into a filled rsa_opts. A constant table pairs the option names with a
// value kind, error texts, help and, for options acted on here, a setter; rsa_parse_options hands
// that table and the rsa_opts to the option loop, and each setter gets the struct back through an
// untyped pointer. Setters check their own words, convert them and write the fields, stopping the
// program through ERROR_exit on bad input. A few checks look at what earlier options left behind:
// the data table may come from only one source, and model labels must differ across three options.
// The inline table reader also uses the option table to find where its words end.
const char rsa_needs_inputfile[] =
    "Quorrel: the data table has no 'InputFile' column, so there are\n"
    "       no datasets to analyze";

// Falls back to "legacy" for any value other than the two named constants, so an out-of-range
// number is worded as legacy instead of failing.
const char *rsa_contrast_hyp_word(int h) {
  return h == RSA_CONTRAST_SUPERIORITY ? "superiority" : h == RSA_CONTRAST_ALIGNMENT ? "alignment" : "legacy";
}

// Converts the whole of `text` with strtod and returns it only if it is finite and within the
// closed range [low,high]; both ends are accepted, so a caller that needs an open end must test
// again, as set_boot_ci does. Every failure ends in ERROR_exit, and the code relies on that call
// not returning. `opt` is used only to name the option in the message.
double rsa_parse_number(const char *opt, const char *text, double low, double high) {
  // Null must be caught before strtod reads the text. The empty string gets this message too,
  // which is clearer than a range error about ''.
  if (text == nullptr || text[0] == '\0') ERROR_exit("Quorrel: %s needs a number", opt);
  // strtod sets errno on a range error but never clears it, so a leftover ERANGE from an earlier
  // call would otherwise refuse a good number.
  errno = 0;
  char *end = nullptr;
  double v = strtod(text, &end);
  // `end == text` means no number was found, and `*end` catches trailing text: "5mm" stops at the
  // 'm' and is refused rather than read as 5. The isfinite test is needed because strtod accepts
  // "nan" and "inf" without an error, and a NaN would pass both range comparisons, since each of
  // them is false for it.
  if (errno == ERANGE || end == text || *end != '\0' || !std::isfinite(v) || v < low || v > high)
    ERROR_exit("Quorrel: %s value '%s' is not a finite number in [%.7g,%.7g]", opt, text, low, high);
  return v;
}

// Integer counterpart of rsa_parse_number, with the same closed range and the same exit on
// failure. The base is fixed at 10, so "010" is ten, while "0x10", "1e3" and "5.0" are refused
// because conversion stops before the end of the text. Callers that cast the result to int pass
// bounds that fit in an int, which keeps the cast lossless.
int64_t rsa_parse_int(const char *opt, const char *text, int64_t low, int64_t high) {
  if (text == nullptr || text[0] == '\0') ERROR_exit("Quorrel: %s needs an integer", opt);
  errno = 0;
  char *end = nullptr;
  long long v = strtoll(text, &end, 10);
  // The ERANGE test cannot be left to the range check: strtoll clamps an overflowing number to the
  // nearest limit, and -seed allows the full 64-bit range, so the clamped value would look valid
  // there.
  if (errno == ERANGE || end == text || *end != '\0' || v < low || v > high)
    ERROR_exit("Quorrel: %s value '%s' is not an integer in [%ld,%ld]", opt, text, (long)low, (long)high);
  return (int64_t)v;
}

namespace {

// The cast is unchecked, so the context has to be the rsa_opts pointer that rsa_parse_options
// passes in. Running kTable with a pointer to another type would make the setters write into the
// wrong object.
rsa_opts &opt(void *ctx) { return *static_cast<rsa_opts *>(ctx); }

// The one word of a STRING row.
const char *word(const ORNU_option_value &v) { return v.words[0]; }

// The lower bound is a tiny positive number rather than 0, so the closed-range check of
// rsa_parse_number refuses both zero and negative limits without a second test.
void set_memory_limit(void *c, ORNU_option_value &v) {
  opt(c).memory_limit = rsa_parse_number("-memory_limit", word(v), 2.2250738585072014e-308, 1.7976931348623157e308);
  // Kept apart from the value so that a limit the user typed can be told from the default, even
  // when the two numbers are equal.
  opt(c).memory_limit_given = true;
}

// Depends on the order of the keywords in the -mode row: positions 0 to 2 are the spellings of
// IS-RSA, 3 and 4 those of classic RSA. "-mode classic" is position 4 and gives RSA_MODE_CLASSIC.
// A new IS-RSA spelling must go before "RSA", and the 3 must then grow with it.
void set_mode(void *c, ORNU_option_value &v) { opt(c).mode = v.keyword < 3 ? RSA_MODE_ISRSA : RSA_MODE_CLASSIC; }

// The first six keywords map to their position plus one: spearman gives 1, ktaub (position 2)
// gives 3 and cosine_cov gives 6. Positions 6 to 8 are three spellings of one metric and share
// RDM_CMP_RHOA. Reordering the keyword list of -metric would silently select other metrics.
void set_metric(void *c, ORNU_option_value &v) { opt(c).metric = v.keyword < 6 ? v.keyword + 1 : RDM_CMP_RHOA; }

// Folds synonyms by position in the -null row: 0 and 1 (labels, relabel) are one null, 2 is
// timeshift, and 3 to 5 are the spellings of phase.
void set_null(void *c, ORNU_option_value &v) {
  opt(c).null_kind = v.keyword < 2 ? RSA_NULL_LABELS : v.keyword == 2 ? RSA_NULL_TIMESHIFT : RSA_NULL_PHASE;
}

// -bootstrap and -cond_bootstrap: 0 turns the bootstrap off; otherwise at
// least 20 draws.
int bootstrap_count(const char *name, const char *text) {
  // The upper bound is the largest 32-bit int, so the cast cannot change the number. A negative
  // count is already refused here, which leaves only 1 to 19 for the next test.
  const int n = (int)rsa_parse_int(name, text, 0, 2147483647);
  if (n >= 1 && n <= 19) ERROR_exit("Quorrel: %s needs at least 20 samples (or use 0 to disable)", name);
  return n;
}

// rsa_parse_number accepts 0 and 100 themselves, so the open interval is tested separately. That
// test runs on the value after narrowing to float: 99.9999999 rounds to 100.0f and is refused, and
// 1e-60 becomes 0.0f and is refused as well, so boot_ci never holds either end.
void set_boot_ci(void *c, ORNU_option_value &v) {
  const float level = (float)rsa_parse_number("-boot_ci", word(v), 0.0, 100.0);
  if (!(level > 0.0f && level < 100.0f)) ERROR_exit("Quorrel: -boot_ci must be greater than 0 and less than 100");
  opt(c).boot_ci = level, opt(c).boot_ci_given = true;
}

// The name is tested before it is stored, so an unusable prefix stops the run while options are
// still being read, not when results are due to be written.
void set_prefix(void *c, ORNU_option_value &v) {
  if (!THD_filename_is_safe(word(v))) ERROR_exit("Quorrel: illegal value '%s' after -prefix", word(v));
  opt(c).prefix = word(v);
}

// Takes two words, mode and file, which the `.count = 2` of its row asks for. The mode is matched
// without regard to case and stored as 1 for paired or 2 for loo: "LOO" gives k = 1 and mss_mode =
// 2. Neither mode is stored as 0, so the + 1 has to stay in step with the code that reads
// mss_mode.
void set_series_subjects(void *c, ORNU_option_value &v) {
  const char *mode = v.words[0];
  const int k = strcasecmp(mode, "paired") == 0 ? 0 : strcasecmp(mode, "loo") == 0 ? 1 : -1;
  if (k < 0) ERROR_exit("Quorrel: -model_series_subjects mode must be paired or loo");
  opt(c).mss_mode = k + 1, opt(c).mss_file = v.words[1];
}

// Reads the table at once, while options are still being handled, so a bad file is reported before
// later options are looked at. The resulting table is left in o.table, the same field that
// set_datatable fills.
void set_datatable_file(void *c, ORNU_option_value &v) {
  rsa_opts &o = opt(c);
  // have_table is shared with set_datatable, so this refuses a second file and also a mix of
  // -dataTable and -dataTableFile. Without it the second table would replace the pointer to the
  // first.
  if (o.have_table) ERROR_exit("Quorrel: the data table was given twice");
  o.datatable_file = word(v), o.have_table = true;
  // (a header without InputFile is refused before the rows are read)
  o.table = THD_datatable_read_needing(word(v), "dataTable file", "InputFile", rsa_needs_inputfile);
  // A null result is the reader's only failure signal here; the reason has to be fetched from
  // THD_datatable_error.
  if (o.table == nullptr) ERROR_exit("%s", THD_datatable_error());
}

// Declared ahead to break a circle: kRows needs this function's address, its body needs kTable,
// and kTable needs kRows.
void set_datatable(void *c, ORNU_option_value &v);

// A model's label names its result columns and sub-bricks (by its first
// 127 characters): a label given twice would give two sets of one name.
// Fatal, naming both options, when `label` of option `option` is taken.
void take_model_label(const rsa_opts &o, const char *option, const char *label) {
  // Both sides of the comparison are cut to 127 characters, so two long labels that differ only
  // from character 128 on count as the same. The comparison is case-sensitive: "Face" and "face"
  // may stand together.
  const std::string name = std::string(label).substr(0, 127);
  // The entries refer to the live label lists and do not copy them. The check must therefore run
  // before the new label is appended; run afterwards, the label would match itself and every model
  // would be refused.
  const struct {
    const char *option;
    const std::vector<const char *> &labels;
  } given[] = {{"-model", o.model_label}, {"-model_mat", o.mat_label}, {"-model_dset", o.dset_label}};
  // All three lists are searched whichever option is calling, so "-model A ..." followed by
  // "-model_mat A ..." is refused just like two -model options with label A.
  for (const auto &g : given)
    for (const char *l : g.labels)
      if (std::string(l).substr(0, 127) == name)
        ERROR_exit("Quorrel: model label '%s' was given twice (%s %s and %s %s)", label, g.option, l, option, label);
}

// Positions 0 and 1 are two spellings of concatenate, 2 is separate and 3 is mean, so the tests
// depend on the keyword order in the -run_analysis row.
void set_run_analysis(void *c, ORNU_option_value &v) {
  opt(c).run_analysis = v.keyword < 2 ? RSA_RUNAN_CONCAT : v.keyword == 2 ? RSA_RUNAN_SEPARATE : RSA_RUNAN_MEAN;
  opt(c).run_analysis_given = true;
}

// Handles a CUSTOM row: the setter inspects the words itself and reports through v.used how many
// it took. The option may be repeated, and each use adds one column to the list.
void set_run_center(void *c, ORNU_option_value &v) {
  // An option where the column belongs: the column was left out.
  if (ORNU_option_word_is_option(v.words[0])) ERROR_exit("Quorrel: need COLUMN subject after -run_center");
  // The word count is tested first so that words[1] is not read when the command line ends after
  // the column name. The second word is matched without regard to case.
  if (v.nwords < 2 || strcasecmp(v.words[1], "subject") != 0)
    ERROR_exit("Quorrel: -run_center currently supports exactly 'COLUMN subject'");
  // Only the column is kept. The word "subject" is the single value accepted, so storing it would
  // add nothing.
  opt(c).run_center.push_back(v.words[0]);
  v.used = 2;
}

// Ends the program with a success status, so nothing after -help on the command line is handled.
[[noreturn]] void show_help(void *, ORNU_option_value &) {
  rsa_usage();
  exit(0);
}

// Builds the message by joining adjacent string literals at compile time, so both arguments must
// be literals, not variables. NEED("GiB", "-memory_limit") becomes "Quorrel: need GiB after
// -memory_limit".
#define NEED(what, name) "Quorrel: need " what " after " name
#define TWICE(name) "Quorrel: " name " was given twice"

// One row per option, in the order of the usage text.
const ORNU_option_row kRows[] = {
    // Domain
    {.names = "-mask", .kind = ORNU_OPT_STRING, .missing = NEED("an argument", "-mask"), .name_words = true,
     .set = [](void *c, ORNU_option_value &v) { opt(c).mask = word(v); }, .head = "-mask DSET",
     .help = "integer atlas (each positive value is one ROI)"},
    {.names = "-roi_sel", .kind = ORNU_OPT_STRING, .missing = NEED("an argument", "-roi_sel"), .name_words = true,
     .set = [](void *c, ORNU_option_value &v) { opt(c).roi_sel = word(v); }, .head = "-roi_sel LIST",
     .help = "integer list of the ROI values to analyze"},
    {.names = "-seed_mask", .kind = ORNU_OPT_STRING, .missing = NEED("a dataset", "-seed_mask"),
     .name_words = true, .once = true,
     .repeated = TWICE("-seed_mask"), .set = [](void *c, ORNU_option_value &v) { opt(c).seed_mask = word(v); },
     .head = "-seed_mask DSET", .help = "seed ROI for representational connectivity"},
    {.names = "-seed_roi", .kind = ORNU_OPT_STRING, .missing = NEED("an ORNU integer selector", "-seed_roi"),
     .name_words = true, .once = true, .repeated = TWICE("-seed_roi"),
     .set = [](void *c, ORNU_option_value &v) { opt(c).seed_roi = word(v); }, .head = "-seed_roi SEL",
     .help = "the one value of -seed_mask used as the seed"},
    {.names = "-searchlight", .kind = ORNU_OPT_STRING, .missing = NEED("a radius or SHAPE()", "-searchlight"),
     .name_words = true, .set = [](void *c, ORNU_option_value &v) { opt(c).searchlight = word(v); }, .head = "-searchlight SPEC",
     .help = "searchlight radius in mm, or SPHERE(r),\nRECT(a,b,c), RHDD(r) or TOHD(r), all in mm"},
    {.names = "-surf", .kind = ORNU_OPT_STRING, .missing = NEED("a surface file", "-surf"), .name_words = true,
     .set = [](void *c, ORNU_option_value &v) { opt(c).surf = word(v); }, .head = "-surf FILE",
     .help = "surface for a surface searchlight"},
    {.names = "-memory_limit", .kind = ORNU_OPT_STRING, .missing = NEED("GiB", "-memory_limit"),
     .set = set_memory_limit, .head = "-memory_limit G", .help = "memory limit in GiB (searchlight)"},
    {.names = "-memory_override", .set = [](void *c, ORNU_option_value &) { opt(c).memory_override = 1; },
     .head = "-memory_override", .help = "run even when the estimate exceeds the limit"},

    // Inputs
    {.names = "-dataTable", .kind = ORNU_OPT_CUSTOM, .missing = NEED("a table", "-dataTable"),
     .set = set_datatable, .head = "-dataTable ...", .help = "table of Subj, InputFile and subject columns"},
    {.names = "-dataTableFile", .kind = ORNU_OPT_STRING, .missing = NEED("a file name", "-dataTableFile"),
     .name_words = true,
     .set = set_datatable_file, .head = "-dataTableFile FILE", .help = "the same table read from a file"},
    {.names = "-condition_column", .kind = ORNU_OPT_STRING, .missing = NEED("a column name", "-condition_column"),
     .name_words = true,
     .once = true, .repeated = TWICE("-condition_column"),
     .set = [](void *c, ORNU_option_value &v) { opt(c).condition_column = word(v); },
     .head = "-condition_column C", .help = "long table: condition-label column"},
    {.names = "-condition_order", .kind = ORNU_OPT_STRING,
     .missing = NEED("comma-separated labels", "-condition_order"), .name_words = true, .once = true,
     .repeated = TWICE("-condition_order"),
     .set = [](void *c, ORNU_option_value &v) { opt(c).condition_order = word(v); },
     .head = "-condition_order L1,..", .help = "order of the condition labels"},
    {.names = "-run_column", .kind = ORNU_OPT_STRING, .missing = NEED("a column name", "-run_column"),
     .name_words = true, .once = true,
     .repeated = TWICE("-run_column"), .set = [](void *c, ORNU_option_value &v) { opt(c).run_column = word(v); },
     .head = "-run_column C", .help = "run-label column"},
    {.names = "-run_normalize", .kind = ORNU_OPT_KEYWORD, .missing = NEED("none/demean/zscore", "-run_normalize"),
     .bad = "Quorrel: -run_normalize must be none, demean, or zscore", .keywords = "zscore|none|demean",
     .set =
         [](void *c, ORNU_option_value &v) {
           // The raw keyword position is stored, and the list puts zscore first: zscore is 0, none
           // is 1 and demean is 2. This differs from the order in the messages, so code reading
           // run_normalize must follow the keyword list.
           opt(c).run_normalize = v.keyword;
           opt(c).run_normalize_given = true;
         },
     .head = "-run_normalize N", .help = "none, demean or zscore (default) within runs"},
    {.names = "-run_analysis", .kind = ORNU_OPT_KEYWORD,
     .missing = NEED("concatenate/separate/mean", "-run_analysis"),
     .bad = "Quorrel: -run_analysis must be concatenate, separate, or mean",
     .keywords = "concatenate|concat|separate|mean", .set = set_run_analysis, .head = "-run_analysis A",
     .help = "concatenate (default), separate or mean"},
    {.names = "-run_model", .kind = ORNU_OPT_STRING, .missing = NEED("COLUMN:NN or COLUMN:AnnaK", "-run_model"),
     .name_words = true,
     .set = [](void *c, ORNU_option_value &v) { opt(c).run_model.push_back(word(v)); }, .head = "-run_model C:RULE",
     .help = "run-varying behavioural model"},
    {.names = "-run_center", .kind = ORNU_OPT_CUSTOM, .missing = NEED("COLUMN subject", "-run_center"),
     .set = set_run_center, .head = "-run_center C subject", .help = "centre a run model within each subject"},
    {.names = "-run_factor", .kind = ORNU_OPT_STRING, .missing = NEED("a data-table column", "-run_factor"),
     .name_words = true,
     .set = [](void *c, ORNU_option_value &v) { opt(c).run_factor.push_back(word(v)); }, .head = "-run_factor C",
     .help = "run factor column"},
    {.names = "-run_contrast", .kind = ORNU_OPT_STRING,
     .missing = NEED("NAME=FACTOR:POSITIVE-NEGATIVE", "-run_contrast"), .name_words = true,
     .set = [](void *c, ORNU_option_value &v) { opt(c).run_contrast.push_back(word(v)); },
     .head = "-run_contrast N=F:P-Q", .help = "planned run contrast"},
    {.names = "-runwiseTable", .kind = ORNU_OPT_STRING, .missing = NEED("a file name", "-runwiseTable"),
     .name_words = true,
     .set = [](void *c, ORNU_option_value &v) { opt(c).runwise_table = word(v); }, .head = "-runwiseTable FILE",
     .help = "run-wise table for cross-validated RDMs"},
    {.names = "-noise_norm", .kind = ORNU_OPT_KEYWORD, .missing = NEED("none/diag/shrinkage", "-noise_norm"),
     .bad = "Quorrel: -noise_norm must be none, diag or shrinkage", .keywords = "none|diag|shrinkage|shrink",
     .set = [](void *c, ORNU_option_value &v) { opt(c).noise_norm = v.keyword < 2 ? v.keyword : RSA_NOISE_SHRINK; },
     .head = "-noise_norm N", .help = "none, diag or shrinkage"},
    {.names = "-mode", .kind = ORNU_OPT_KEYWORD, .missing = NEED("an argument", "-mode"),
     .bad = "Quorrel: -mode must be 'IS-RSA' or 'RSA', not '{value}'", .keywords = "IS-RSA|ISRSA|intersubject|RSA|classic",
     .set = set_mode, .head = "-mode M", .help = "IS-RSA (default) or RSA (classic)"},
    {.names = "-featuretype", .kind = ORNU_OPT_KEYWORD, .missing = NEED("an argument", "-featuretype"),
     .bad = "Quorrel: -featuretype must be mean, pattern, or rdm, not '{value}'", .keywords = "mean|pattern|rdm",
     .set = [](void *c, ORNU_option_value &v) { opt(c).featuretype = RSA_FEAT_MEAN + v.keyword; },
     .head = "-featuretype T", .help = "mean (default), pattern or rdm"},
    {.names = "-polort", .kind = ORNU_OPT_STRING, .missing = NEED("an argument", "-polort"),
     .set = [](void *c, ORNU_option_value &v) { opt(c).polort = (int)rsa_parse_int("-polort", word(v), -1, 9); },
     .head = "-polort M", .help = "detrending order, -1 (default) for none"},
    {.names = "-zcensor",
     .set =
         [](void *c, ORNU_option_value &) {
           // This row writes two fields. Besides setting the flag it puts polort back to -1, the
           // value for no detrending; -polort writes the same field, so whichever of the two
           // setters runs last decides it.
           opt(c).zcensor = 1;
           opt(c).polort = -1;
         },
     .head = "-zcensor", .help = "treat all-zero frames as missing"},
    {.names = "-center_conditions", .kind = ORNU_OPT_KEYWORD,
     .missing = NEED("'none' or 'subject'", "-center_conditions"),
     .bad = "Quorrel: -center_conditions must be 'none' or 'subject', not '{value}'", .keywords = "none|subject",
     .set = [](void *c, ORNU_option_value &v) { opt(c).center_subject = v.keyword; },
     .head = "-center_conditions C", .help = "none (default) or subject"},

    // Models
    {.names = "-model", .kind = ORNU_OPT_STRING, .missing = NEED("LABEL and COLUMN:RULE", "-model"), .count = 2,
     .name_words = true,
     .set =
         [](void *c, ORNU_option_value &v) {
           // Must come before the push_back below, which would put the label into the very list
           // that is searched.
           take_model_label(opt(c), "-model", v.words[0]);
           // model_label and model_rule run in parallel: entry i of one belongs to entry i of the
           // other, so both must grow together. The label list holds plain pointers, so the words
           // they point to must outlive the options.
           opt(c).model_label.push_back(v.words[0]);
           opt(c).model_rule.push_back(v.words[1]);
         },
     .head = "-model LABEL COL:RULE",
     .help = "model from a subject column; the rule is\nannak, nn, euclid, absdiff or match; a\n"
             "profile COL1,COL2,...:RULE uses euclid or mahal"},
    {.names = "-model_mat", .kind = ORNU_OPT_STRING, .missing = NEED("LABEL and matrix file", "-model_mat"),
     .count = 2, .name_words = true,
     .set =
         [](void *c, ORNU_option_value &v) {
           take_model_label(opt(c), "-model_mat", v.words[0]);
           // mat_label and mat_file are paired by index in the same way, separately from the
           // -model lists. An index is therefore meaningful only within its own pair of lists.
           opt(c).mat_label.push_back(v.words[0]);
           opt(c).mat_file.push_back(v.words[1]);
         },
     .head = "-model_mat LABEL FILE",
     .help = "model matrix from a file, read as a SIMILARITY\n(larger = more alike): for a dissimilarity\n"
             "matrix D give 1 - D (-metric corr_cov and\ncosine_cov read it as a dissimilarity)"},
    {.names = "-model_series", .kind = ORNU_OPT_STRING, .missing = NEED("a list file", "-model_series"),
     .name_words = true,
     .once = true, .repeated = TWICE("-model_series"),
     .set = [](void *c, ORNU_option_value &v) { opt(c).model_series = word(v); }, .head = "-model_series FILE",
     .help = "time-indexed model matrices, read as\ndissimilarities (as Oskern writes them)"},
    {.names = "-model_series_subjects", .kind = ORNU_OPT_STRING,
     .missing = NEED("paired|loo and a list file", "-model_series_subjects"), .count = 2,
     .name_words = true, .once = true,
     .repeated = TWICE("-model_series_subjects"), .set = set_series_subjects,
     .head = "-model_series_subjects MODE FILE  ", .help = "paired or loo subject manifest"},
    {.names = "-model_dset", .kind = ORNU_OPT_STRING,
     .missing = NEED("LABEL and data-table column", "-model_dset"), .count = 2, .name_words = true,
     .set =
         [](void *c, ORNU_option_value &v) {
           take_model_label(opt(c), "-model_dset", v.words[0]);
           // The second word is a data-table column, not a file. It is stored without being looked
           // up, since the table may come later on the command line than this option.
           opt(c).dset_label.push_back(v.words[0]);
           opt(c).dset_column.push_back(v.words[1]);
         },
     .head = "-model_dset LABEL COL", .help = "model from another modality's datasets"},
    {.names = "-model_joint", .set = [](void *c, ORNU_option_value &) { opt(c).model_joint = 1; },
     .head = "-model_joint", .help = "joint regression of all models"},
    {.names = "-ortvec", .kind = ORNU_OPT_STRING, .missing = NEED("a column name", "-ortvec"), .name_words = true,
     .set = [](void *c, ORNU_option_value &v) { opt(c).ortvec.push_back(word(v)); }, .head = "-ortvec COL",
     .help = "nuisance subject column"},
    {.names = "-model_fit", .kind = ORNU_OPT_STRING, .missing = NEED("'NAME=A,B,...'", "-model_fit"),
     .name_words = true,
     .set = [](void *c, ORNU_option_value &v) { opt(c).fits.push_back(word(v)); }, .head = "-model_fit N=A,B,...",
     .help = "fitted component model (needs -metric pearson)"},
    {.names = "-fit_ridge", .kind = ORNU_OPT_STRING, .missing = NEED("a nonnegative number", "-fit_ridge"),
     .set =
         [](void *c, ORNU_option_value &v) {
           // The upper bound lies within the range of float, so narrowing cannot overflow to
           // infinity. Zero is allowed and means no penalty value at all is added to the field; a
           // positive number too small for a float also becomes 0.
           opt(c).fit_ridge = (float)rsa_parse_number("-fit_ridge", word(v), 0.0, 3.4028234663852886e38);
           opt(c).fit_ridge_given = true;
         },
     .head = "-fit_ridge R", .help = "ridge penalty of fitted models (0.01)"},
    {.names = "-fit_condfold", .kind = ORNU_OPT_STRING, .missing = NEED("a fold file", "-fit_condfold"),
     .name_words = true,
     .set = [](void *c, ORNU_option_value &v) { opt(c).fit_condfold = word(v); }, .head = "-fit_condfold FILE",
     .help = "condition folds of fitted models"},
    {.names = "-model_contrast", .kind = ORNU_OPT_STRING, .missing = NEED("'A-B'", "-model_contrast"),
     .name_words = true,
     .set = [](void *c, ORNU_option_value &v) { opt(c).contrasts.push_back(word(v)); },
     .head = "-model_contrast A-B",
     .help = "difference of two models in the neural sense\n(one of the other sense enters as -r); positive\n"
             "means A matches the neural geometry better"},
    {.names = "-contrast_hypothesis", .kind = ORNU_OPT_KEYWORD,
     .missing = NEED("superiority, alignment, or legacy", "-contrast_hypothesis"),
     .bad = "Quorrel: -contrast_hypothesis must be superiority, alignment, or legacy",
     .keywords = "legacy|superiority|alignment",
     .set =
         [](void *c, ORNU_option_value &v) {
           // The keyword position is stored directly, while rsa_contrast_hyp_word compares the
           // field with the RSA_CONTRAST_ constants. The list order (legacy 0, superiority 1,
           // alignment 2) and those constants must agree, or the reported word would not be the
           // one typed.
           opt(c).contrast_hyp = v.keyword;
           opt(c).contrast_hyp_given = true;
         },
     .head = "-contrast_hypothesis H", .help = "superiority, alignment or legacy"},
    {.names = "-model_commonality", .kind = ORNU_OPT_STRING,
     .missing = NEED("'A,B' or 'A,B,C'", "-model_commonality"), .name_words = true,
     .set = [](void *c, ORNU_option_value &v) { opt(c).commonality.push_back(word(v)); },
     .head = "-model_commonality A,B", .help = "unique and common parts of 2 or 3 models"},

    // Inference
    {.names = "-neural_metric", .kind = ORNU_OPT_KEYWORD, .missing = NEED("an argument", "-neural_metric"),
     .bad = "Quorrel: unknown -neural_metric '{value}'", .keywords = "corr|scorr|cosine|euclid",
     .set = [](void *c, ORNU_option_value &v) { opt(c).neural_metric = v.keyword + 1; },
     .head = "-neural_metric M",
     .help = "corr (default), scorr, cosine or euclid;\nin classic RSA euclid distances grow with\n"
             "each condition's noise (corr and cosine ones\nwhere the conditions share a pattern), so a\n"
             "model that parts noisy conditions from quiet\nones fits the noise (crossnobis from\n"
             "-runwiseTable, cross-validated, does not);\nwhere the signal differs at equal noise (one\n"
             "pattern shape, half of the conditions at 0.3\nof the others' strength) a model that parts\n"
             "them was found in 0.95-1.00 of the tests at\n12-60 subjects with corr, cosine, euclid and\n"
             "run-wise crossnobis alike: corr and cosine\nfollow the signal-to-noise, the distances\n"
             "the strength itself (docs/methods.md)"},
    {.names = "-condition_metric", .kind = ORNU_OPT_KEYWORD, .missing = NEED("an argument", "-condition_metric"),
     .bad = "Quorrel: unknown -condition_metric '{value}'", .keywords = "corr|scorr|cosine|euclid",
     .set =
         [](void *c, ORNU_option_value &v) {
           // Uses the same keywords and the same + 1 as -neural_metric, so the two fields share
           // one coding: corr 1, scorr 2, cosine 3, euclid 4. Change both rows together.
           opt(c).condition_metric = v.keyword + 1;
           opt(c).condition_metric_given = true;
         },
     .head = "-condition_metric M", .help = "inner condition metric with -featuretype rdm"},
    {.names = "-metric", .kind = ORNU_OPT_KEYWORD, .missing = NEED("an argument", "-metric"),
     .bad = "Quorrel: unknown -metric '{value}'",
     .keywords = "spearman|pearson|ktaub|ktaua|corr_cov|cosine_cov|rhoa|rho-a|rho_a", .set = set_metric,
     .head = "-metric M", .help = "spearman (default), pearson, ktaub, ktaua,\ncorr_cov, cosine_cov or rhoa; corr_cov and\n"
                 "cosine_cov take -model_mat as a dissimilarity"},
    {.names = "-nperm", .kind = ORNU_OPT_STRING, .missing = NEED("an argument", "-nperm"),
     .set = [](void *c, ORNU_option_value &v) { opt(c).nperm = (int)rsa_parse_int("-nperm", word(v), 0, 2147483647); },
     .head = "-nperm N", .help = "number of relabellings (5000; 0 = none)"},
    {.names = "-null", .kind = ORNU_OPT_KEYWORD, .missing = NEED("labels, timeshift, or phase", "-null"),
     .bad = "Quorrel: -null must be labels, timeshift, or phase, not '{value}'",
     .keywords = "labels|relabel|timeshift|phase|phaserandom|phase_randomize", .set = set_null, .head = "-null N",
     .help = "labels (default), timeshift or phase"},
    {.names = "-min_shift", .kind = ORNU_OPT_STRING, .missing = NEED("a number of TRs", "-min_shift"),
     .set =
         [](void *c, ORNU_option_value &v) {
           // The lower bound of 1 rules out a shift of zero, which would leave a series where it
           // was.
           opt(c).min_shift = (int)rsa_parse_int("-min_shift", word(v), 1, 2147483647);
           opt(c).min_shift_given = true;
         },
     .head = "-min_shift K", .help = "smallest circular shift in TRs"},
    {.names = "-block", .kind = ORNU_OPT_STRING, .missing = NEED("a column name", "-block"), .name_words = true,
     .set = [](void *c, ORNU_option_value &v) { opt(c).block = word(v); }, .head = "-block COL",
     .help = "exchangeability blocks of subjects"},
    {.names = "-loo", .set = [](void *c, ORNU_option_value &) { opt(c).loo = 1; }, .head = "-loo",
     .help = "leave-one-subject-out prediction"},
    {.names = "-group_test", .kind = ORNU_OPT_KEYWORD,
     .missing = NEED("'signflip' or 'signedrank'", "-group_test"),
     .bad = "Quorrel: -group_test must be 'signflip' or 'signedrank'", .keywords = "signflip|signedrank",
     .set = [](void *c, ORNU_option_value &v) { opt(c).group_signedrank = v.keyword; }, .head = "-group_test T",
     .help = "signflip or signedrank (classic RSA)"},
    {.names = "-classic_null", .kind = ORNU_OPT_KEYWORD,
     .missing = NEED("'subjects' or 'conditions'", "-classic_null"),
     .bad = "Quorrel: -classic_null must be 'subjects' or 'conditions'", .keywords = "subjects|conditions",
     .set =
         [](void *c, ORNU_option_value &v) {
           // The position doubles as a yes/no value: subjects gives 0 and conditions gives 1. A
           // third keyword would break any reader that treats the field as a flag.
           opt(c).classic_conditions = v.keyword;
           opt(c).classic_null_given = true;
         },
     .head = "-classic_null N", .help = "subjects or conditions (classic RSA)"},
    {.names = "-noise_ceiling", .set = [](void *c, ORNU_option_value &) { opt(c).noise_ceiling = 1; },
     .head = "-noise_ceiling", .help = "noise ceiling; -nc_split half or interleave"},
    {.names = "-nc_split", .kind = ORNU_OPT_KEYWORD, .missing = NEED("an argument", "-nc_split"),
     .bad = "Quorrel: -nc_split must be 'half' or 'interleave'", .keywords = "half|interleave",
     .set =
         [](void *c, ORNU_option_value &v) {
           // half is 0 and interleave is 1. This row has no help text of its own; the
           // -noise_ceiling row mentions the option instead.
           opt(c).nc_interleave = v.keyword;
           opt(c).nc_split_given = true;
         }},
    {.names = "-bootstrap", .kind = ORNU_OPT_STRING, .missing = NEED("an argument", "-bootstrap"),
     .set = [](void *c, ORNU_option_value &v) { opt(c).bootstrap = bootstrap_count("-bootstrap", word(v)); },
     .head = "-bootstrap N", .help = "subject bootstrap draws (0 = off)"},
    {.names = "-cond_bootstrap", .kind = ORNU_OPT_STRING, .missing = NEED("an argument", "-cond_bootstrap"),
     .set = [](void *c, ORNU_option_value &v) { opt(c).cond_bootstrap = bootstrap_count("-cond_bootstrap", word(v)); },
     .head = "-cond_bootstrap N", .help = "condition bootstrap draws (0 = off)"},
    {.names = "-cond_group", .kind = ORNU_OPT_STRING, .missing = NEED("a file", "-cond_group"), .name_words = true,
     .set = [](void *c, ORNU_option_value &v) { opt(c).cond_group = word(v); }, .head = "-cond_group FILE",
     .help = "condition groups of the condition bootstrap"},
    {.names = "-boot_ci", .kind = ORNU_OPT_STRING, .missing = NEED("an argument", "-boot_ci"), .set = set_boot_ci,
     .head = "-boot_ci P", .help = "interval level in % (95)"},
    {.names = "-seed", .kind = ORNU_OPT_STRING, .missing = NEED("an argument", "-seed"),
     .set = [](void *c, ORNU_option_value &v) { opt(c).seed = rsa_parse_int("-seed", word(v), INT64_MIN, INT64_MAX); },
     .head = "-seed S", .help = "random seed (0 = drawn from the clock and\nreported; -seed N repeats a run)"},

    // Output
    {.names = "-prefix", .kind = ORNU_OPT_STRING, .missing = NEED("an argument", "-prefix"),
     .name_words = true, .set = set_prefix,
     .head = "-prefix P",
     .help = "output prefix: the table P.rsa.1D and the\ndataset P (P+orig or P+tlrc as the mask's, or\n"
             "a P.nii or P.nii.gz file)"},
    {.names = "-no_dset", .set = [](void *c, ORNU_option_value &) { opt(c).no_dset = 1; }, .head = "-no_dset",
     .help = "write no result dataset"},
    {.names = "-save_rdm", .kind = ORNU_OPT_STRING, .missing = NEED("an argument", "-save_rdm"), .name_words = true,
     .set = [](void *c, ORNU_option_value &v) { opt(c).save_rdm = word(v); }, .head = "-save_rdm P",
     .help = "write the matrices as P_*.1D files"},
    {.names = "-quiet", .set = [](void *c, ORNU_option_value &) { opt(c).quiet = 1; }, .head = "-quiet",
     .help = "fewer messages"},
    {.names = "-progress", .kind = ORNU_OPT_KEYWORD, .missing = NEED("auto, bar, line, or off", "-progress"),
     .bad = "Quorrel: -progress must be auto, bar, line, or off", .keywords = "auto|bar|line|off",
     .set = [](void *c, ORNU_option_value &v) { opt(c).progress = v.keyword; }, .head = "-progress M",
     .help = "auto, bar, line or off"},
    // handled by the program start-up; listed here for the usage text only
    {.names = "-overwrite", .head = "-overwrite", .help = "replace existing outputs"},
    {.names = "-help|-h", .set = show_help},
};

#undef NEED
#undef TWICE

// The row count comes from std::size, so a row added to kRows is picked up without another edit.
// The table must stay below kRows, and its designated initializers have to keep the order in which
// the fields are declared.
const ORNU_option_table kTable = {.rows = kRows,
                                  .nrows = std::size(kRows),
                                  .ignore_case = true,
                                  .unknown = "Quorrel: illegal option '{opt}'",
                                  .suggest = true,
                                  // a stray word is refused rather than silently ending the options
                                  .stray = "Quorrel: unexpected argument '{value}' (every option begins with '-')",
                                  .help_column = 23};

// The option names, null-terminated: the words that end a table written on
// the command line.
const char **stop_list() {
  // Kept static because the list below holds pointers into these strings; a local vector would
  // leave them dangling once the function returned. Being const, it cannot be resized, which would
  // also move the strings.
  static const std::vector<std::string> names = ORNU_option_names(kTable);
  // Built once, on the first call, and reused afterwards. The vector itself is not const because
  // the function returns a pointer to non-const elements.
  static std::vector<const char *> list = [] {
    std::vector<const char *> out;
    // The loop variable has to be a reference: c_str() of a by-value copy would point into a
    // string that dies at the end of each pass.
    for (const std::string &n : names) out.push_back(n.c_str());
    out.push_back(nullptr);
    return out;
  }();
  // The array belongs to this function and lasts until the program ends, so callers must not free
  // it.
  return list.data();
}

// Reads a table typed directly on the command line, where its length is not known in advance: the
// reader takes words until it meets one from stop_list() or runs out, and reports how many it
// used.
void set_datatable(void *c, ORNU_option_value &v) {
  rsa_opts &o = opt(c);
  if (o.have_table) ERROR_exit("Quorrel: the data table was given twice");
  // An option where the table's first word belongs: the table was left out.
  if (ORNU_option_find(kTable, v.words[0]) != nullptr) ERROR_exit("Quorrel: need a table after -dataTable");
  int nused = 0;
  // The reader wants an index into argv, which the pointer difference gives because v.words points
  // into that same array. In "Quorrel -mode RSA -dataTable Subj ..." the option is argv[3],
  // v.words is argv + 4 and the start index is 4.
  o.table = THD_datatable_from_argv(v.argc, v.argv, int(v.words - v.argv), stop_list(), &nused);
  if (o.table == nullptr) ERROR_exit("%s", THD_datatable_error());
  // Covers a reader that returns a table yet consumed no words. The table was handed over to this
  // code, so it is freed here before the exit.
  if (nused < 1) {
    THD_datatable_free(o.table);
    ERROR_exit("Quorrel: need a table after -dataTable");
  }
  // have_table is set only after a successful read. v.used passes the word count back so that
  // option handling resumes at the word that ended the table instead of taking table cells for
  // options.
  o.have_table = true, v.used = nused;
}

}  // namespace

// Gives code outside this file read access to kTable, which has internal linkage. The reference
// stays valid for the whole run.
const ORNU_option_table &rsa_option_table(void) { return kTable; }

// Passes &o as the untyped context that opt() casts back, so the argument must remain a pointer to
// rsa_opts. Setters write only the fields of options that were given, so `o` must already hold its
// defaults.
void rsa_parse_options(rsa_opts &o, int argc, char **argv) { ORNU_option_parse(kTable, &o, argc, argv); }
