#include "programs/Oskern/oskern_opts.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "runtime/program_options.h"
#include "runtime/messages.h"
#include "runtime/trace.h"

int trdm_parse_positive_int(const char *opt, const char *word) {
  errno = 0;
  char *end = nullptr;
  long long v = (word && *word) ? strtoll(word, &end, 10) : 0;
  if (word == nullptr || *word == '\0' || errno != 0 || end == word || *end != '\0' || v < 1 || v > 2147483647LL)
    ERROR_exit("Oskern: %s needs a positive integer", opt);
  return int(v);
}

int64_t trdm_parse_seed(const char *opt, const char *word) {
  errno = 0;
  char *end = nullptr;
  long long v = (word && *word) ? strtoll(word, &end, 10) : 0;
  if (word == nullptr || *word == '\0' || errno != 0 || end == word || *end != '\0')
    ERROR_exit("Oskern: %s needs an integer", opt);
  return int64_t(v);
}

const char *trdm_reduce_name(int mode) { return mode == TRDM_REDUCE_CONCAT ? "concat" : "mean"; }
const char *trdm_centering_name(int mode) {
  return mode == TRDM_CENTER_SUBJECT ? "subject" : mode == TRDM_CENTER_PARTITION ? "partition" : "none";
}
const char *trdm_compare_name(int method) { return method == 2 ? "pearson" : "spearman"; }

namespace {

// The argument of the option at argv[*i], advancing *i; fatal with the
// option's missing-argument message when it is the last word.
const char *need_arg(int argc, char **argv, int *i, const char *missing) {
  if (*i + 1 >= argc) ERROR_exit("%s", missing);
  ++*i;
  return argv[*i];
}

// Index of word in a null-terminated keyword list (exact, case-sensitive), or -1.
int keyword(const char *word, const char *const *list) {
  for (int k = 0; list[k] != nullptr; k++)
    if (strcmp(word, list[k]) == 0) return k;
  return -1;
}

}  // namespace

void trdm_parse_options(trdm_options &o, int argc, char **argv) {
  ENTRY("trdm_parse_options");
  bool metric_given = false;
  for (int i = 1; i < argc; i++) {
    const char *w = argv[i];
    if (strcmp(w, "-help") == 0 || strcmp(w, "-h") == 0) {
      trdm_usage();
      exit(0);
    }
    if (strcmp(w, "-dataTable") == 0) {
      o.data_table = need_arg(argc, argv, &i, "need FILE after -dataTable");
    } else if (strcmp(w, "-time_axis") == 0) {
      o.time_axis = need_arg(argc, argv, &i, "need FILE after -time_axis");
    } else if (strcmp(w, "-feature_axis") == 0) {
      o.feature_axis = need_arg(argc, argv, &i, "need FILE after -feature_axis");
    } else if (strcmp(w, "-feature_neighborhoods") == 0) {
      o.neighborhoods = need_arg(argc, argv, &i, "need FILE after -feature_neighborhoods");
    } else if (strcmp(w, "-metric") == 0) {
      o.metric_name = need_arg(argc, argv, &i, "need metric after -metric");
      metric_given = true;
    } else if (strcmp(w, "-prefix") == 0) {
      o.prefix = need_arg(argc, argv, &i, "need prefix after -prefix");
    } else if (strcmp(w, "-window_width") == 0) {
      o.window_width = trdm_parse_positive_int(w, need_arg(argc, argv, &i, "need N after -window_width"));
    } else if (strcmp(w, "-window_step") == 0) {
      o.window_step = trdm_parse_positive_int(w, need_arg(argc, argv, &i, "need N after -window_step"));
    } else if (strcmp(w, "-window_reduce") == 0) {
      static const char *const k[] = {"mean", "concat", nullptr};
      int c = keyword(need_arg(argc, argv, &i, "need mean|concat after -window_reduce"), k);
      if (c < 0) ERROR_exit("-window_reduce must be mean or concat");
      o.reduce = c == 0 ? TRDM_REDUCE_MEAN : TRDM_REDUCE_CONCAT;
    } else if (strcmp(w, "-center_conditions") == 0) {
      static const char *const k[] = {"none", "subject", "partition", nullptr};
      int c = keyword(need_arg(argc, argv, &i, "need none|subject|partition"), k);
      if (c < 0) ERROR_exit("-center_conditions must be none, subject, or partition");
      o.centering = c;
    } else if (strcmp(w, "-model_series_out") == 0) {
      static const char *const k[] = {"independent", "paired", "loo", nullptr};
      int c = keyword(need_arg(argc, argv, &i, "need independent, paired, or loo after -model_series_out"), k);
      if (c < 0) ERROR_exit("-model_series_out must be independent, paired, or loo");
      o.model_series = c + 1;
    } else if (strcmp(w, "-rdm_dynamics") == 0) {
      static const char *const k[] = {"spearman", "pearson", nullptr};
      int c = keyword(need_arg(argc, argv, &i, "need pearson|spearman after -rdm_dynamics"), k);
      if (c < 0) ERROR_exit("-rdm_dynamics must be pearson or spearman");
      o.dynamics = c + 1;
    } else if (strcmp(w, "-cross_time_crossnobis") == 0) {
      o.cross_time = true;
    } else if (strcmp(w, "-model_mat") == 0) {
      o.model_mat = need_arg(argc, argv, &i, "need FILE after -model_mat");
    } else if (strcmp(w, "-model_conditions") == 0) {
      o.model_conditions = need_arg(argc, argv, &i, "need FILE after -model_conditions");
    } else if (strcmp(w, "-compare") == 0) {
      static const char *const k[] = {"spearman", "pearson", nullptr};
      int c = keyword(need_arg(argc, argv, &i, "need spearman|pearson after -compare"), k);
      if (c < 0) ERROR_exit("-compare must be spearman or pearson");
      o.compare = c + 1;
      o.inference_given = true;
    } else if (strcmp(w, "-temporal_null") == 0) {
      static const char *const k[] = {"subjects", "conditions", nullptr};
      int c = keyword(need_arg(argc, argv, &i, "need subjects|conditions after -temporal_null"), k);
      if (c < 0) ERROR_exit("-temporal_null must be subjects or conditions");
      o.temporal_null = c + 1;
      o.inference_given = true;
    } else if (strcmp(w, "-nperm") == 0) {
      o.nperm = trdm_parse_positive_int(w, need_arg(argc, argv, &i, "need N after -nperm"));
      o.inference_given = true;
    } else if (strcmp(w, "-seed") == 0) {
      o.seed = trdm_parse_seed(w, need_arg(argc, argv, &i, "need S after -seed"));
      o.inference_given = true;
    } else if (strcmp(w, "-subject_matrices") == 0) {
      static const char *const k[] = {"yes", "no", nullptr};
      int c = keyword(need_arg(argc, argv, &i, "need yes|no after -subject_matrices"), k);
      if (c < 0) ERROR_exit("-subject_matrices must be yes or no");
      o.subject_matrices = c == 0;
    } else if (strcmp(w, "-jobs") == 0) {
      o.jobs = trdm_parse_positive_int(w, need_arg(argc, argv, &i, "need N after -jobs"));
    } else if (strcmp(w, "-quiet") == 0) {
      o.quiet = true;
    } else {
      ERROR_message("Oskern: illegal option '%s'", w);
      suggest_best_prog_option(argv[0], w);
      exit(1);
    }
  }
  if (!metric_given) o.metric_name.clear();
  EXRETURN;
}

void trdm_check_options(trdm_options &o) {
  ENTRY("trdm_check_options");
  if (o.data_table.empty() || o.time_axis.empty() || o.feature_axis.empty() || o.metric_name.empty() ||
      o.prefix.empty())
    ERROR_exit("Oskern: need -dataTable, -time_axis, -feature_axis, -metric, and -prefix");
  if (o.model_mat.empty() != o.model_conditions.empty())
    ERROR_exit("Oskern: -model_mat and -model_conditions are required together");
  if (o.inference_given && !o.has_model())
    ERROR_exit("Oskern: -compare, -temporal_null, -nperm, and -seed require -model_mat/-model_conditions");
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
  o.crossnobis = o.metric == TRDM_CROSSNOBIS;
  o.ordinary = !o.crossnobis;
  o.subject_centering = o.centering == TRDM_CENTER_SUBJECT;
  if (o.crossnobis && o.subject_centering)
    ERROR_exit("Oskern: crossnobis condition centering is partition, not subject");
  if (o.ordinary) {
    if (o.centering == TRDM_CENTER_PARTITION) ERROR_exit("Oskern: partition centering applies only to crossnobis");
    if (o.cross_time) ERROR_exit("Oskern: -cross_time_crossnobis requires -metric crossnobis");
  }
  EXRETURN;
}
