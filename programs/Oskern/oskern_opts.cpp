/*
 * Fills a trdm_options record from the command line by way of a table of rows, then checks how the
 * given options fit together. The table also feeds the usage text, so an option and its help line
 * are changed in one place. Each row's callback writes straight into the record that
 * trdm_parse_options hands over as an untyped context. trdm_check_options has to follow the parse,
 * because its rules compare options that can come in any order, and because it sets the metric
 * code and the flags derived from it.
 */
#include "programs/Oskern/oskern_opts.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "analysis/option_table.h"
#include "runtime/messages.h"
#include "runtime/trace.h"

// Any mode other than concat is named "mean", so a new reduction mode needs its own case here.
const char *trdm_reduce_name(int mode) { return mode == TRDM_REDUCE_CONCAT ? "concat" : "mean"; }
// A value outside the enum falls through to "none".
const char *trdm_centering_name(int mode) {
  return mode == TRDM_CENTER_SUBJECT ? "subject" : mode == TRDM_CENTER_PARTITION ? "partition" : "none";
}
// Takes the codes stored in the compare field, 1 for spearman and 2 for pearson; anything but 2 is
// named spearman.
const char *trdm_compare_name(int method) { return method == 2 ? "pearson" : "spearman"; }

namespace {

// The cast is unchecked and holds because trdm_parse_options passes the address of a trdm_options
// as the context. A parse with this table and another context type would write into the wrong
// object.
trdm_options &run(void *ctx) { return *static_cast<trdm_options *>(ctx); }

// Shared by the integer rows whose lower bound is 1. The seed has its own message because zero and
// negative values are valid there.
#define OSKERN_POSITIVE "Oskern: {opt} needs a positive integer"
// A file, prefix or metric name: a word that begins with '-' is the next option.
#define OSKERN_STRING(opt, msg, field, head_text, help_text)                                        \
  {.names = opt, .kind = ORNU_OPT_STRING, .missing = msg, .name_words = true,                       \
   .set = [](void *c, ORNU_option_value &v) { run(c).field = v.words[0]; }, .head = head_text, \
   .help = help_text}

// The callbacks decode a keyword by its position in the keywords text, so the order of the words
// there is part of the logic and can differ from the order shown in the head text. For
// -rdm_dynamics the list is "spearman|pearson": pearson has position 1 and is stored as 2, leaving
// 0 for an option not given. Reordering such a list without changing its callback would silently
// swap the meanings.
const ORNU_option_row kRows[] = {
    OSKERN_STRING("-dataTable", "need FILE after -dataTable", data_table, "-dataTable FILE", "observation table (required)"),
    OSKERN_STRING("-time_axis", "need FILE after -time_axis", time_axis, "-time_axis FILE", "time-axis table (required)"),
    OSKERN_STRING("-feature_axis", "need FILE after -feature_axis", feature_axis, "-feature_axis FILE",
                  "feature-axis table (required)"),
    OSKERN_STRING("-metric", "need metric after -metric", metric_name, "-metric NAME",
                  "corr, cosine, euclid or crossnobis (required)"),
    OSKERN_STRING("-prefix", "need prefix after -prefix", prefix, "-prefix OUT", "output prefix (required)"),
    {.names = "-window_width", .kind = ORNU_OPT_INT, .missing = "need N after -window_width", .bad = OSKERN_POSITIVE,
     .int_lo = 1, .int_hi = 2147483647LL,
     .set = [](void *c, ORNU_option_value &v) { run(c).window_width = int(v.number); }, .head = "-window_width N",
     .help = "samples per output window [1]"},
    {.names = "-window_step", .kind = ORNU_OPT_INT, .missing = "need N after -window_step", .bad = OSKERN_POSITIVE,
     .int_lo = 1, .int_hi = 2147483647LL,
     .set = [](void *c, ORNU_option_value &v) { run(c).window_step = int(v.number); }, .head = "-window_step N",
     .help = "samples between window starts [1]"},
    {.names = "-window_reduce", .kind = ORNU_OPT_KEYWORD, .missing = "need mean|concat after -window_reduce",
     .bad = "-window_reduce must be mean or concat", .keywords = "mean|concat",
     .set = [](void *c, ORNU_option_value &v) { run(c).reduce = v.keyword == 0 ? TRDM_REDUCE_MEAN : TRDM_REDUCE_CONCAT; },
     .head = "-window_reduce mean|concat", .help = "reduce a window's samples [mean]"},
    {.names = "-center_conditions", .kind = ORNU_OPT_KEYWORD, .missing = "need none|subject|partition",
     .bad = "-center_conditions must be none, subject, or partition", .keywords = "none|subject|partition",
     .set = [](void *c, ORNU_option_value &v) { run(c).centering = v.keyword; },
     .head = "-center_conditions none|subject|partition\n",
     .help = "remove the across-condition mean pattern [none];\nsubject: ordinary metrics, partition: crossnobis"},
    OSKERN_STRING("-feature_neighborhoods", "need FILE after -feature_neighborhoods", neighborhoods,
                  "-feature_neighborhoods FILE", "add per-neighborhood RDMs [none]"),
    {.names = "-model_series_out", .kind = ORNU_OPT_KEYWORD,
     .missing = "need independent, paired, or loo after -model_series_out",
     .bad = "-model_series_out must be independent, paired, or loo", .keywords = "independent|paired|loo",
     .set = [](void *c, ORNU_option_value &v) { run(c).model_series = v.keyword + 1; },
     .head = "-model_series_out independent|paired|loo\n", .help = "write a model series for Quorrel [none]"},
    {.names = "-rdm_dynamics", .kind = ORNU_OPT_KEYWORD, .missing = "need pearson|spearman after -rdm_dynamics",
     .bad = "-rdm_dynamics must be pearson or spearman", .keywords = "spearman|pearson",
     .set = [](void *c, ORNU_option_value &v) { run(c).dynamics = v.keyword + 1; },
     .head = "-rdm_dynamics pearson|spearman\n", .help = "correlate RDM triangles over window pairs [none]"},
    {.names = "-cross_time_crossnobis", .kind = ORNU_OPT_FLAG,
     .set = [](void *c, ORNU_option_value &) { run(c).cross_time = true; }, .head = "-cross_time_crossnobis",
     .help = "cross-time crossnobis over window pairs [off]"},
    OSKERN_STRING("-model_mat", "need FILE after -model_mat", model_mat, "-model_mat MODEL",
                  "labelled fixed model RDM [none]"),
    OSKERN_STRING("-model_conditions", "need FILE after -model_conditions", model_conditions,
                  "-model_conditions FILE", "the model's condition table [none]"),
    {.names = "-compare", .kind = ORNU_OPT_KEYWORD, .missing = "need spearman|pearson after -compare",
     .bad = "-compare must be spearman or pearson", .keywords = "spearman|pearson",
     .set =
         [](void *c, ORNU_option_value &v) {
           // Position 0 (spearman) becomes 1 and position 1 (pearson) becomes 2, the codes
           // trdm_compare_name expects.
           run(c).compare = v.keyword + 1;
           // Records that the option was typed at all. The value alone cannot show it: an explicit
           // "spearman" equals the default, yet trdm_check_options still has to refuse it when no
           // model is given.
           run(c).inference_given = true;
         },
     .head = "-compare spearman|pearson", .help = "RDM-triangle comparison [spearman]"},
    {.names = "-temporal_null", .kind = ORNU_OPT_KEYWORD, .missing = "need subjects|conditions after -temporal_null",
     .bad = "-temporal_null must be subjects or conditions", .keywords = "subjects|conditions",
     .set =
         [](void *c, ORNU_option_value &v) {
           // The shift by one turns positions 0 and 1 into TRDM_NULL_SUBJECTS and
           // TRDM_NULL_CONDITIONS, so the enum and the keyword list have to keep the same order.
           run(c).temporal_null = v.keyword + 1;
           run(c).inference_given = true;
         },
     .head = "-temporal_null subjects|conditions\n",
     .help = "subject sign flips or condition relabelling [subjects]"},
    {.names = "-nperm", .kind = ORNU_OPT_INT, .missing = "need N after -nperm", .bad = OSKERN_POSITIVE, .int_lo = 1,
     .int_hi = 2147483647LL,
     .set =
         [](void *c, ORNU_option_value &v) {
           // The row's upper bound is the largest 32-bit int, so the narrowing keeps the value.
           run(c).nperm = int(v.number);
           run(c).inference_given = true;
         },
     .head = "-nperm N", .help = "requested null draws [10000]"},
    {.names = "-seed", .kind = ORNU_OPT_INT, .missing = "need S after -seed", .bad = "Oskern: {opt} needs an integer",
     .int_lo = LLONG_MIN, .int_hi = LLONG_MAX,
     .set =
         [](void *c, ORNU_option_value &v) {
           // The row's bounds span all of long long, so the sign and all 64 bits are kept.
           run(c).seed = int64_t(v.number);
           run(c).inference_given = true;
         },
     .head = "-seed S", .help = "seed of the random relabelings [1234567]"},
    {.names = "-subject_matrices", .kind = ORNU_OPT_KEYWORD, .missing = "need yes|no after -subject_matrices",
     .bad = "-subject_matrices must be yes or no", .keywords = "yes|no",
     .set = [](void *c, ORNU_option_value &v) { run(c).subject_matrices = v.keyword == 0; },
     .head = "-subject_matrices yes|no", .help = "write each subject/window square matrix [yes]"},
    {.names = "-jobs", .kind = ORNU_OPT_INT, .missing = "need N after -jobs", .bad = OSKERN_POSITIVE, .int_lo = 1,
     .int_hi = 2147483647LL, .set = [](void *c, ORNU_option_value &v) { run(c).jobs = int(v.number); },
     .head = "-jobs N", .help = "threads building the RDMs; results do not depend on N [1]"},
    {.names = "-quiet", .kind = ORNU_OPT_FLAG, .set = [](void *c, ORNU_option_value &) { run(c).quiet = true; },
     .head = "-quiet", .help = "suppress informational messages [off]"},
    // Taken off the command line by the start-up before the options are read.
    {.names = "-overwrite", .kind = ORNU_OPT_FLAG, .head = "-overwrite", .help = "replace existing outputs"},
    {.names = "-help|-h", .kind = ORNU_OPT_FLAG,
     .set =
         [](void *, ORNU_option_value &) {
           // The program ends inside the parse, so help works without the required options, and
           // the words after it are not read.
           trdm_usage();
           exit(0);
         },
     .head = "-help, -h", .help = "print this text"},
};

// The row count comes from the array itself, so a row can be added without touching this. Option
// names are matched with their case.
const ORNU_option_table kTable = {.rows = kRows,
                                  .nrows = std::size(kRows),
                                  .ignore_case = false,
                                  .unknown = "Oskern: illegal option '{opt}'",
                                  .suggest = true,
                                  .stray = nullptr,
                                  .help_column = 29};

}  // namespace

// The reference is to a static object and stays valid for the whole run.
const ORNU_option_table &trdm_option_table(void) { return kTable; }

// Changes only the fields whose options appear; the others keep the defaults of trdm_options. The
// metric is still just a name afterwards, and its code is 0 until trdm_check_options has run.
void trdm_parse_options(trdm_options &o, int argc, char **argv) {
  ENTRY("trdm_parse_options");
  ORNU_option_parse(kTable, &o, argc, argv);
  EXRETURN;
}

// Presence is tested before meaning: the required options first, then the model pair, then the
// metric name, and last the combinations that depend on the decoded metric.
void trdm_check_options(trdm_options &o) {
  ENTRY("trdm_check_options");
  if (o.data_table.empty() || o.time_axis.empty() || o.feature_axis.empty() || o.metric_name.empty() ||
      o.prefix.empty())
    ERROR_exit("Oskern: need -dataTable, -time_axis, -feature_axis, -metric, and -prefix");
  // The two tests of emptiness differ exactly when one option is given without the other. Past
  // this point has_model(), which looks only at the matrix name, answers for both.
  if (o.model_mat.empty() != o.model_conditions.empty())
    ERROR_exit("Oskern: -model_mat and -model_conditions are required together");
  if (o.inference_given && !o.has_model())
    ERROR_exit("Oskern: -compare, -temporal_null, -nperm, and -seed require -model_mat/-model_conditions");
  // The name has to match exactly, in lower case. The resulting codes are not consecutive, so they
  // cannot serve as array indices.
  if (o.metric_name == "corr")
    o.metric = TRDM_CORR;
  else if (o.metric_name == "cosine")
    o.metric = TRDM_COSINE;
  else if (o.metric_name == "euclid")
    o.metric = TRDM_EUCLID;
  else if (o.metric_name == "crossnobis")
    o.metric = TRDM_CROSSNOBIS;
  else
    ERROR_exit("Oskern: -metric must be corr, cosine, euclid, or crossnobis");
  // Exactly one of crossnobis and ordinary is true from here on. The checks below read them, so
  // they have to be set first.
  o.crossnobis = o.metric == TRDM_CROSSNOBIS;
  o.ordinary = !o.crossnobis;
  o.subject_centering = o.centering == TRDM_CENTER_SUBJECT;
  // Leaves crossnobis with no centering or partition centering; the block below leaves the other
  // metrics with none or subject.
  if (o.crossnobis && o.subject_centering)
    ERROR_exit("Oskern: crossnobis condition centering is partition, not subject");
  if (o.ordinary) {
    if (o.centering == TRDM_CENTER_PARTITION) ERROR_exit("Oskern: partition centering applies only to crossnobis");
    if (o.cross_time) ERROR_exit("Oskern: -cross_time_crossnobis requires -metric crossnobis");
  }
  EXRETURN;
}
