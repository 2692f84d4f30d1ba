#include "programs/Dravik/dravik_config.h"

#include <strings.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "runtime/file_system.h"
#include "runtime/messages.h"
#include "runtime/trace.h"

namespace {

const char *const kOptionNames[] = {
    "-dataTable", "-dataTableFile", "-prefix", "-mask", "-isc_method", "-summary", "-correlation", "-censor",
    "-zcensor", "-zcensor_warn", "-missing", "-atlas", "-roi_sel", "-roi_only", "-float16", "-save_matrix",
    "-edges", "-edges_matrix", "-edges_rss", "-edges_events", "-edges_nnull", "-memory_limit",
    "-memory_override", "-quiet", "-progress", "-group_column", "-condition_column", "-condition_contrast",
    "-ncondperm", "-condition_exact", "-condition_tail", "-save_pairwise", "-nboot", "-boot_alpha", "-nperm",
    "-exact", "-seed", "-tail", "-1sided", "-2sided", "-bisided", "-temporal_null", "-nnull", "-min_shift",
    "-temporal_tail", "-show_table", "-help", "-h", nullptr};

bool is(const char *a, const char *b) { return strcasecmp(a, b) == 0; }

// Base-10 integer from the leading digits; a word without digits is 0.
long long lead_int(const char *s) { return strtoll(s, nullptr, 10); }
double lead_num(const char *s) { return strtod(s, nullptr); }
bool whole_num(const char *s, double *out) {
  char *end = nullptr;
  errno = 0;
  double v = strtod(s, &end);
  if (end == s || *end != '\0' || errno == ERANGE) return false;
  *out = v;
  return true;
}

int clamp_int(long long v) {
  if (v > 2147483647LL) return 2147483647;
  if (v < -2147483647LL) return -2147483647;
  return int(v);
}

}  // namespace

void isc_parse_options(isc_config &cfg, int argc, char **argv) {
  ENTRY("isc_parse_options");
  int i = 1;
  auto need = [&](const char *msg) -> const char * {
    if (i + 1 >= argc) ERROR_exit("%s", msg);
    return argv[++i];
  };
  for (; i < argc; i++) {
    const char *a = argv[i];
    if (a[0] != '-') ERROR_exit("Dravik: unexpected argument '%s'", a);
    if (is(a, "-help") || is(a, "-h")) {
      isc_usage();
      exit(0);
    } else if (is(a, "-dataTable") || is(a, "-dataTableFile")) {
      const bool file = is(a, "-dataTableFile");
      if (i + 1 >= argc)
        ERROR_exit(file ? "Dravik: need a file after -dataTableFile" : "Dravik: need a table after -dataTable");
      if (cfg.table != nullptr) ERROR_exit("Dravik: the data table was given twice");
      if (file) {
        cfg.table = dravik_tbl::THD_datatable_read(argv[++i]);
      } else {
        int used = 0;
        cfg.table = dravik_tbl::THD_datatable_from_argv(argc, argv, i + 1, kOptionNames, &used);
        i += used;
      }
    } else if (is(a, "-prefix")) {
      cfg.prefix = need("Dravik: need an argument after -prefix");
    } else if (is(a, "-mask")) {
      cfg.mask = need("Dravik: need a dataset after -mask");
    } else if (is(a, "-isc_method")) {
      const char *v = need("Dravik: need pairwise or loo after -isc_method");
      if (is(v, "pairwise")) cfg.estimator = 1;
      else if (is(v, "loo")) cfg.estimator = 2;
      else ERROR_exit("Dravik: -isc_method must be pairwise or loo");
    } else if (is(a, "-summary")) {
      const char *v = need("Dravik: need median or fisher_mean after -summary");
      if (is(v, "median")) cfg.summary = 1;
      else if (is(v, "fisher_mean") || is(v, "mean")) cfg.summary = 2;
      else ERROR_exit("Dravik: -summary must be median or fisher_mean");
    } else if (is(a, "-correlation")) {
      const char *v = need("Dravik: need pearson or spearman after -correlation");
      if (is(v, "pearson") || is(v, "corr")) cfg.correlation = 1;
      else if (is(v, "spearman") || is(v, "scorr")) cfg.correlation = 2;
      else ERROR_exit("Dravik: -correlation must be pearson or spearman");
    } else if (is(a, "-censor")) {
      cfg.censor = need("Dravik: need a 1D file after -censor");
    } else if (is(a, "-zcensor")) {
      cfg.zcensor = true;
    } else if (is(a, "-zcensor_warn")) {
      cfg.zcensor_warn = float(lead_num(need("Dravik: need a percentage after -zcensor_warn")));
      cfg.zcensor_warn_given = true;
    } else if (is(a, "-missing")) {
      const char *v = need("Dravik: need error or common after -missing");
      if (is(v, "error")) cfg.missing = 0;
      else if (is(v, "common")) cfg.missing = 1;
      else ERROR_exit("Dravik: -missing must be error or common");
    } else if (is(a, "-atlas")) {
      cfg.atlas = need("Dravik: need a dataset after -atlas");
    } else if (is(a, "-roi_sel")) {
      cfg.roi_sel = need("Dravik: need a label list after -roi_sel");
      cfg.roi_sel_given = true;
    } else if (is(a, "-roi_only")) {
      cfg.roi_only = true;
    } else if (is(a, "-float16")) {
      cfg.float16 = true;
    } else if (is(a, "-save_matrix")) {
      cfg.save_matrix = need("Dravik: need a filename after -save_matrix");
    } else if (is(a, "-edges")) {
      cfg.edge.edges = true;
    } else if (is(a, "-edges_matrix")) {
      cfg.edge.matrix = true;
    } else if (is(a, "-edges_rss")) {
      cfg.edge.rss = true;
    } else if (is(a, "-edges_events")) {
      const char *v = need("Dravik: need a fraction after -edges_events");
      double f = 0.0;
      if (!whole_num(v, &f) || !(f > 0.0 && f <= 0.5)) ERROR_exit("Dravik: -edges_events FRAC must be in (0,0.5]");
      cfg.edge.events = true;
      cfg.edge.event_frac = float(f);
    } else if (is(a, "-edges_nnull")) {
      long long v = lead_int(need("Dravik: need an integer after -edges_nnull"));
      if (v < 20) ERROR_exit("Dravik: -edges_nnull must be at least 20");
      cfg.edge.nnull = clamp_int(v);
    } else if (is(a, "-memory_limit")) {
      const char *v = need("Dravik: need GiB after -memory_limit");
      double g = 0.0;
      if (!whole_num(v, &g) || !std::isfinite(g) || g <= 0.0)
        ERROR_exit("Dravik: -memory_limit must be a positive finite GiB value");
      cfg.memory_limit = g;
      cfg.memory_limit_given = true;
    } else if (is(a, "-memory_override")) {
      cfg.memory_override = true;
    } else if (is(a, "-quiet")) {
      cfg.quiet = true;
    } else if (is(a, "-progress")) {
      const char *v = need("Dravik: need auto, bar, line, or off after -progress");
      if (is(v, "auto")) cfg.progress = 0;
      else if (is(v, "bar")) cfg.progress = 1;
      else if (is(v, "line")) cfg.progress = 2;
      else if (is(v, "off")) cfg.progress = 3;
      else ERROR_exit("Dravik: -progress must be auto, bar, line, or off");
    } else if (is(a, "-group_column")) {
      cfg.group_column = need("Dravik: need a name after -group_column");
    } else if (is(a, "-condition_column")) {
      cfg.condition_column = need("Dravik: need a name after -condition_column");
      cfg.condition_column_given = true;
    } else if (is(a, "-condition_contrast")) {
      if (i + 2 >= argc) ERROR_exit("Dravik: need two labels after -condition_contrast");
      if (cfg.contrast) ERROR_exit("Dravik: give -condition_contrast only once");
      cfg.contrast = true;
      cfg.c1 = argv[++i];
      cfg.c2 = argv[++i];
    } else if (is(a, "-ncondperm")) {
      long long v = lead_int(need("Dravik: need an integer after -ncondperm"));
      if (v < 20) ERROR_exit("Dravik: -ncondperm must be at least 20");
      cfg.ncondperm = clamp_int(v);
      cfg.ncondperm_given = true;
    } else if (is(a, "-condition_exact")) {
      cfg.condition_exact = true;
    } else if (is(a, "-condition_tail")) {
      const char *v = need("Dravik: need two or one after -condition_tail");
      if (is(v, "two") || is(v, "two-sided")) cfg.condition_tail = 0;
      else if (is(v, "one") || is(v, "upper") || is(v, "one-sided")) cfg.condition_tail = 1;
      else ERROR_exit("Dravik: -condition_tail must be two or one");
    } else if (is(a, "-save_pairwise")) {
      cfg.save_pairwise = need("Dravik: need a prefix after -save_pairwise");
      cfg.save_pairwise_given = true;
    } else if (is(a, "-nboot")) {
      long long v = lead_int(need("Dravik: need an integer after -nboot"));
      if (v < 100) ERROR_exit("Dravik: -nboot must be at least 100");
      cfg.nboot = clamp_int(v);
      cfg.nboot_given = true;
    } else if (is(a, "-boot_alpha")) {
      double v = lead_num(need("Dravik: need a number after -boot_alpha"));
      if (!(v > 0.0 && v < 1.0)) ERROR_exit("Dravik: -boot_alpha must be between 0 and 1");
      cfg.boot_alpha = float(v);
    } else if (is(a, "-nperm")) {
      long long v = lead_int(need("Dravik: need an integer after -nperm"));
      if (v < 20) ERROR_exit("Dravik: -nperm must be at least 20");
      cfg.nperm = clamp_int(v);
      cfg.nperm_given = true;
    } else if (is(a, "-exact")) {
      cfg.exact = true;
    } else if (is(a, "-seed")) {
      cfg.seed = lead_int(need("Dravik: need an integer after -seed"));
    } else if (is(a, "-tail")) {
      const char *v = need("Dravik: need 1sided, 2sided, or bisided after -tail");
      if (is(v, "2sided") || is(v, "two") || is(v, "two-sided")) cfg.tail = 0;
      else if (is(v, "1sided") || is(v, "one") || is(v, "upper") || is(v, "one-sided")) cfg.tail = 1;
      else if (is(v, "bisided")) cfg.tail = 2;
      else ERROR_exit("Dravik: -tail must be 1sided, 2sided, or bisided");
    } else if (is(a, "-1sided")) {
      cfg.tail = 1;
    } else if (is(a, "-2sided")) {
      cfg.tail = 0;
    } else if (is(a, "-bisided")) {
      cfg.tail = 2;
    } else if (is(a, "-temporal_null")) {
      const char *v = need("Dravik: need timeshift or phase after -temporal_null");
      if (is(v, "timeshift") || is(v, "shift")) cfg.temporal_null = 1;
      else if (is(v, "phase")) cfg.temporal_null = 2;
      else ERROR_exit("Dravik: -temporal_null must be timeshift or phase");
    } else if (is(a, "-nnull")) {
      long long v = lead_int(need("Dravik: need an integer after -nnull"));
      if (v < 20) ERROR_exit("Dravik: -nnull must be at least 20");
      cfg.nnull = clamp_int(v);
    } else if (is(a, "-min_shift")) {
      long long v = lead_int(need("Dravik: need an integer after -min_shift"));
      if (v < 1) ERROR_exit("Dravik: -min_shift must be positive");
      cfg.min_shift = clamp_int(v);
      cfg.min_shift_given = true;
    } else if (is(a, "-temporal_tail")) {
      const char *v = need("Dravik: need one or two after -temporal_tail");
      if (is(v, "one") || is(v, "upper") || is(v, "one-sided")) cfg.temporal_tail = 1;
      else if (is(v, "two") || is(v, "two-sided")) cfg.temporal_tail = 0;
      else ERROR_exit("Dravik: -temporal_tail must be one or two");
      cfg.temporal_tail_given = true;
    } else if (is(a, "-show_table")) {
      cfg.show_table = true;
    } else {
      ERROR_exit("Dravik: unknown option '%s'", a);
    }
  }
  EXRETURN;
}

void isc_check_options(isc_config &cfg) {
  ENTRY("isc_check_options");
  isc_edge_options &e = cfg.edge;
  const bool any_edge = e.edges || e.rss || e.events;
  const bool has_atlas = !cfg.atlas.empty();
  if (cfg.nnull > 0 && cfg.temporal_null == 0) ERROR_exit("Dravik: -nnull requires -temporal_null");
  if (cfg.temporal_null != 0 && cfg.nnull < 20) ERROR_exit("Dravik: -temporal_null requires -nnull >= 20");
  if (cfg.min_shift_given && e.nnull == 0 && cfg.temporal_null != 1)
    ERROR_exit("Dravik: -min_shift applies only to timeshift");
  if (any_edge && !has_atlas) ERROR_exit("Dravik: -edges/-edges_rss/-edges_events require -atlas");
  if (e.matrix && !e.edges) ERROR_exit("Dravik: -edges_matrix requires -edges");
  if (e.nnull > 0 && !any_edge) ERROR_exit("Dravik: -edges_nnull requires -edges, -edges_rss, or -edges_events");
  if (e.nnull > 0 && (!cfg.censor.empty() || cfg.zcensor || cfg.missing == 1))
    ERROR_exit(
        "Dravik: -censor/-zcensor/-missing common cannot be combined with -edges_nnull; circular shifts require an "
        "intact timeline");
  if (cfg.min_shift_given) e.min_shift = cfg.min_shift;
  e.seed = cfg.seed;
  if (cfg.temporal_tail_given && cfg.temporal_null == 0) ERROR_exit("Dravik: -temporal_tail requires -temporal_null");
  if (cfg.temporal_null != 0 && (!cfg.censor.empty() || cfg.zcensor))
    ERROR_exit(
        "Dravik: -censor/-zcensor cannot be combined with a temporal null; circular shifts/phases require an intact "
        "timeline");
  if (!std::isfinite(cfg.zcensor_warn) || cfg.zcensor_warn < 0.0f || cfg.zcensor_warn > 100.0f)
    ERROR_exit("Dravik: -zcensor_warn must be between 0 and 100");
  if (cfg.zcensor_warn_given && !cfg.zcensor) ERROR_exit("Dravik: -zcensor_warn requires -zcensor");
  if (cfg.temporal_null != 0 && cfg.missing == 1)
    ERROR_exit("Dravik: -missing common cannot be combined with a temporal null");
  if (cfg.roi_sel_given && !has_atlas) ERROR_exit("Dravik: -roi_sel requires -atlas");
  if (!cfg.save_matrix.empty() && !has_atlas) ERROR_exit("Dravik: -save_matrix requires -atlas");
  if (cfg.roi_only && !has_atlas) ERROR_exit("Dravik: -roi_only requires -atlas");
  if (cfg.roi_only && (!cfg.save_matrix.empty() || any_edge))
    ERROR_exit("Dravik: -roi_only cannot be combined with -save_matrix or -edges*; run them without -roi_only");
  if (cfg.roi_only && cfg.float16) {
    cfg.float16 = false;
    if (!cfg.quiet) INFO_message("Dravik: -float16 is not needed with -roi_only; storing ROI series as 32-bit");
  }
  if ((cfg.ncondperm_given || cfg.condition_exact) && !cfg.contrast)
    ERROR_exit("Dravik: -ncondperm/-condition_exact require -condition_contrast C1 C2");
  if (!THD_filename_is_safe(cfg.prefix.c_str())) ERROR_exit("Dravik: illegal -prefix '%s'", cfg.prefix.c_str());
  if (cfg.save_pairwise_given && !THD_filename_is_safe(cfg.save_pairwise.c_str()))
    ERROR_exit("Dravik: illegal -save_pairwise prefix '%s'", cfg.save_pairwise.c_str());
  if (cfg.table == nullptr) ERROR_exit("Dravik: -dataTable or -dataTableFile is required");
  if (cfg.table->inputfile_col < 0) ERROR_exit("Dravik: data table requires InputFile");
  if (cfg.show_table) dravik_tbl::THD_datatable_print(cfg.table, stdout);

  cfg.want_perm = cfg.nperm_given || cfg.exact;
  cfg.perm_draws = cfg.nperm_given ? cfg.nperm : 10000;
  cfg.want_condswap = cfg.ncondperm_given || cfg.condition_exact;
  cfg.condswap_draws = cfg.ncondperm_given ? cfg.ncondperm : 10000;
  cfg.want_boot = cfg.nboot_given;
  EXRETURN;
}
