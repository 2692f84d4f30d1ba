/*
 * Fills, edits, checks and frees the settings record of a run, and turns argument text into
 * numbers. velmora_default_opts comes first; the converters and list routines then store what the
 * options give. velmora_check_options must follow the last option, because it settles the
 * smoothing mode from the flags that record which options were named. velmora_advise comes after
 * it, as it needs the final lists and counts. Both threshold lists stay malloc'd and descending
 * however they are replaced, and later code relies on that order.
 */
#include "programs/Velmora/velmora_opts.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "dataset/formats/dataset_fetch.h"
#include "runtime/file_system.h"
#include "runtime/messages.h"
#include "runtime/worker_threads.h"

// The order is fixed by mode_on: velmora_check_options turns on entries 0 to 2 by default and
// entry 3 only with adaptive smoothing.
const char *const velmora_mode_name[VELMORA_N_MODES] = {"1sided", "2sided", "bisided", "legacy"};
const char *const velmora_mode_description[VELMORA_N_MODES] = {
    "positive values; upper-tail probability is pthr",
    "positive and negative values clustered together; each tail is pthr/2",
    "positive and negative values clustered separately; each tail is pthr/2",
    "Frostane compatibility: absolute threshold with each tail pthr"};

namespace {

// set_threshold_list sorts its copy, so the order in these tables is free. No table may be empty,
// since velmora_advise reads the last alpha level.
const double kDefaultPthr[] = {.05, .02, .01, .005, .002, .001, .0005, .0002, .0001};
const double kDefaultAthr[] = {.10, .05, .02, .01};
const double kLotsPthr[] = {.1,    .09,   .08,    .07,    .06,    .05,     .04,    .03,    .02,     .015,
                            .01,   .007,  .005,   .003,   .002,   .0015,   .001,   .0007,  .0005,   .0003,
                            .0002, .00015, .0001, .00007, .00005, .00003, .00002, .000015, .00001};
const double kLotsAthr[] = {.1, .09, .08, .07, .06, .05, .04, .03, .02, .01};

// Takes the length from the array type, so a table can gain or lose entries without a separate
// count to update.
template <size_t N>
constexpr int count_of(const double (&)[N]) {
  return int(N);
}

char *copy_text(const char *s) {
  char *c = strdup(s);
  if (c == nullptr) ERROR_exit("Out of memory copying %s", s);
  return c;
}

// One whole line of the file, however long; false at the end of the file.
// Read whole, not in 1,023-character pieces: the rest of a longer line would be taken as a line of its own,
// and a long comment's tail beginning with three numbers would be read as a, b, c.
bool read_line(FILE *fp, char **buf, size_t *cap) {
  // getline enlarges *buf and updates *cap as needed, so one buffer serves every line and the
  // caller frees it once. A read error returns -1 as well and ends the loop like the end of the
  // file.
  ssize_t n = getline(buf, cap, fp);
  return n >= 0;
}

// A file's "inf" or "1e400" reads as infinity: refused, as on the command line.
bool acf_in_range(double a, double b, double c) {
  // NaN fails every comparison here, and the upper bound already keeps infinity out of a, so only
  // b and c need isfinite.
  return a >= 0.0 && a <= 1.0 && b > 0.0 && c > 0.0 && std::isfinite(b) && std::isfinite(c);
}

}  // namespace

// Overwrites the record without freeing it, so a record already in use must go through
// velmora_free_opts first. The cleared list pointers matter: set_threshold_list frees whatever
// they hold.
void velmora_default_opts(velmora_opts *o) {
  *o = velmora_opts{};
  o->on_surface = 1;
  o->compat_mode = 1;
  o->acf_nbasis = 5;
  o->n_sims = 1000;
  o->block_size = 10;
  // Here and in sigma, -1 stands for a value not given; the fixed mode refuses both, while zero
  // passes is accepted.
  o->n_passes = -1;
  o->max_passes = 3000;
  o->write_1d = 1;
  o->verbosity = 1;
  // A negative radius is a count of edges, so this is one edge.
  o->rmm = -1.0f;
  o->target_fwhm = 4.0;
  o->sigma = -1.0;
  o->seed = 123456789ULL;
  o->prefix = copy_text(VELMORA_NAME);
  o->map_func = copy_text("ave");
  o->f_steps = 10;
  set_threshold_list(&o->pthr, &o->n_pthr, kDefaultPthr, count_of(kDefaultPthr));
  set_threshold_list(&o->athr, &o->n_athr, kDefaultAthr, count_of(kDefaultAthr));
}

void velmora_use_lots_lists(velmora_opts *o) {
  set_threshold_list(&o->pthr, &o->n_pthr, kLotsPthr, count_of(kLotsPthr));
  set_threshold_list(&o->athr, &o->n_athr, kLotsAthr, count_of(kLotsAthr));
}

void velmora_free_opts(velmora_opts *o) {
  free(o->prefix);
  free(o->map_func);
  free(o->pthr);
  free(o->athr);
  // With the pointers cleared, a second call frees only nulls and does no harm.
  o->prefix = o->map_func = nullptr;
  o->pthr = o->athr = nullptr;
  o->n_pthr = o->n_athr = 0;
}

// Compares instead of subtracting: .0002 - .0001 cast to int would be 0 and make the two equal.
int cmp_double_desc(const void *a, const void *b) {
  const double x = *static_cast<const double *>(a), y = *static_cast<const double *>(b);
  return x < y ? 1 : (x > y ? -1 : 0);
}

void set_threshold_list(double **list, int *count, const double *table, int n) {
  // malloc(0) may return null, which would pass for lack of memory, so an empty list still asks
  // for one element.
  double *c = static_cast<double *>(malloc(sizeof(double) * size_t(n > 0 ? n : 1)));
  if (c == nullptr) ERROR_exit("Out of memory copying threshold list");
  memcpy(c, table, sizeof(double) * size_t(n));
  qsort(c, size_t(n), sizeof(double), cmp_double_desc);
  // Freed only after the copy is made, so table may be the old list itself.
  free(*list);
  *list = c;
  *count = n;
}

double parse_double_arg(const char *text, const char *option_name) {
  char *end = nullptr;
  errno = 0;
  const double v = strtod(text, &end);
  // strtod never clears errno, hence the reset above. An empty text leaves end at text, "5mm"
  // leaves it at the m, and "inf" or "nan" parses without an error, so each needs its own test.
  if (errno == ERANGE || end == text || *end != '\0' || !std::isfinite(v))
    ERROR_exit("Illegal value '%s' after %s", text, option_name);
  return v;
}

int parse_int_arg(const char *text, const char *option_name) {
  char *end = nullptr;
  errno = 0;
  const long v = strtol(text, &end, 10);
  // Where long has 64 bits, 3000000000 parses without ERANGE, so the int limits are tested too.
  if (errno == ERANGE || end == text || *end != '\0' || v < INT_MIN || v > INT_MAX)
    ERROR_exit("Illegal value '%s' after %s", text, option_name);
  return int(v);
}

uint64_t parse_seed_arg(const char *text) {
  if (text[0] == '-') ERROR_exit("-seed cannot be negative");
  // strtoull would wrap a sign after leading blanks into a huge seed.
  if (strchr(text, '-') != nullptr) ERROR_exit("Illegal -seed value '%s'", text);
  char *end = nullptr;
  errno = 0;
  const unsigned long long v = strtoull(text, &end, 10);
  // 18446744073709551616, one past the largest seed, sets ERANGE and is refused instead of being
  // clamped.
  if (errno != 0 || end == text || *end != '\0') ERROR_exit("Illegal -seed value '%s'", text);
  return uint64_t(v);
}

void parse_prob_list(int argc, char **argv, int *index, double **list, int *count, const char *option_name) {
  // With *index 2 and arguments 3 and 4 holding .01 and .05 before an option, first is 3, last
  // stops at 5, n is 2 and *index ends at 4. A negative number also ends the list.
  int first = *index + 1, last = first;
  while (last < argc && argv[last][0] != '-') last++;
  const int n = last - first;
  if (n == 0) ERROR_exit("No values after %s", option_name);
  double *vals = static_cast<double *>(malloc(sizeof(double) * size_t(n)));
  if (vals == nullptr) ERROR_exit("Out of memory parsing %s", option_name);
  for (int k = 0; k < n; k++) {
    const char *t = argv[first + k];
    char *end = nullptr;
    errno = 0;
    const double v = strtod(t, &end);
    // Written as a negated range so that NaN is refused as well.
    if (errno == ERANGE || end == t || *end != '\0' || !(v > 0.0 && v <= 0.5)) {
      free(vals);
      ERROR_exit("Illegal value '%s' after %s", t, option_name);
    }
    vals[k] = v;
  }
  qsort(vals, size_t(n), sizeof(double), cmp_double_desc);
  free(*list);
  *list = vals;
  *count = n;
  *index = last - 1;
}

// Leaves *a, *b and *c untouched unless it returns true.
bool read_acf_file(const char *path, double *a, double *b, double *c) {
  FILE *fp = THD_open_text_input(path);  // a local regular file or a fetched URL
  if (fp == nullptr) return false;
  char *line = nullptr;
  size_t cap = 0;
  bool found = false;
  // First pass: a comment line naming the three parameters.
  while (!found && read_line(fp, &line, &cap)) {
    if (line[0] != '#') continue;
    const char *pa = strstr(line, "a="), *pb = strstr(line, "b="), *pc = strstr(line, "c=");
    if (pa == nullptr || pb == nullptr || pc == nullptr) continue;
    double x, y, z;
    // A comment line that fails here is passed over and a later one may still serve, whereas the
    // first data row of three numbers is final.
    if (sscanf(pa + 2, "%lf", &x) == 1 && sscanf(pb + 2, "%lf", &y) == 1 && sscanf(pc + 2, "%lf", &z) == 1 &&
        acf_in_range(x, y, z)) {
      *a = x, *b = y, *c = z;
      found = true;
    }
  }
  // Second pass: the first data row of three numbers decides.
  bool decided = found;
  // Also clears the end-of-file mark left by the first pass.
  if (!found) rewind(fp);
  while (!decided && read_line(fp, &line, &cap)) {
    const char *p = line;
    while (*p == ' ' || *p == '\t') p++;
    if (*p == '\n' || *p == '\0' || *p == '#') continue;
    double x, y, z;
    // Column titles and shorter rows are skipped without deciding; columns past the third are
    // ignored.
    if (sscanf(p, "%lf %lf %lf", &x, &y, &z) != 3) continue;
    decided = true;
    // A triple starting 0 1 is therefore accepted only from a comment line.
    if (x == 0.0 && y == 1.0) break;  // the first row of an autocorrelation table
    if (acf_in_range(x, y, z)) {
      *a = x, *b = y, *c = z;
      found = true;
    }
  }
  free(line);
  fclose(fp);
  return found;
}

// The mode is settled first because the default sidedness and the later checks read compat_mode.
void velmora_check_options(velmora_opts *o) {
  if (o->compat_given && o->fixed_given) ERROR_exit("-compat and -fixed are mutually exclusive");
  if (o->fixed_given) {
    o->compat_mode = 0;
  } else if (o->compat_given) {
    o->compat_mode = 1;
    if (o->n_passes_given) ERROR_exit("-Niter applies to -fixed; omit it with -compat");
  } else if (o->acf_mode) {
    o->compat_mode = 0;
  } else {
    // -Niter alone selects fixed smoothing, which then demands -sigma below.
    o->compat_mode = o->n_passes_given ? 0 : 1;
  }
  // The adaptive mode's target, like its -Niter, is refused where no adaptive smoothing runs.
  if (o->target_fwhm_option != nullptr && !o->compat_mode)
    ERROR_exit("%s applies to -compat; omit it with %s", o->target_fwhm_option, o->acf_mode ? "-acf" : "-fixed");
  if (!o->sided_given) {
    o->mode_on[0] = o->mode_on[1] = o->mode_on[2] = 1;
    o->mode_on[3] = o->compat_mode ? 1 : 0;
  }

  if (o->n_sims < 1 || o->block_size < 1 || o->max_passes < 1)
    ERROR_exit("-niter, -itersize, and -max_Niter must be positive");
  // -2 passes as two edges; -2.5 has floor -3 and is refused.
  if (o->rmm == 0.0f || (o->rmm < 0.0f && std::floor(o->rmm) != o->rmm))
    ERROR_exit("-rmm must be positive or a negative integer edge count");
  // An edge count is an int; -2147483648 and beyond do not fit.
  if (o->rmm <= -2147483648.0f)
    ERROR_exit("-rmm %g: an edge count must be at most 2147483647 edges", double(o->rmm));
  if (o->f_steps < 1) ERROR_exit("-f_steps must be positive");
  if (o->n_threads < 0) ERROR_exit("-nthreads cannot be negative");
  if (!o->acf_mode && !o->compat_mode && (o->sigma <= 0.0 || o->n_passes < 0))
    ERROR_exit("-fixed requires both -sigma S and -Niter K");
  if (!o->acf_mode && o->compat_mode && o->target_fwhm <= 0.0) ERROR_exit("-compat requires -target_fwhm > 0");
  if (o->acf_mode && (o->compat_given || o->fixed_given))
    ERROR_exit("-acf is its own smoothing mode; do not combine it with -compat or -fixed");
  if (!o->on_surface && o->vol_mask == nullptr) ERROR_exit("Volume mode requires -vol_mask");
  if (!THD_filename_is_safe(o->prefix)) ERROR_exit("Illegal output prefix");
}

void velmora_advise(velmora_opts *o) {
  // The list is descending, so its last entry is the smallest level. At .01, 500 simulations
  // expect 5 in the tail and the advice is at least 1000.
  const double amin = o->athr[o->n_athr - 1];
  const double expected = double(o->n_sims) * amin;
  if (expected < 10.0)
    WARNING_message("Only %.1f expected simulations in the smallest alpha tail (%g); consider at least %d simulations",
                    expected, amin, int(std::ceil(10.0 / amin)));
  if (o->n_threads == 0) o->n_threads = ORNU_thread_count();
  if (o->verbosity != 0)
    INFO_message("Threads: up to %d worker%s; results do not depend on the number", o->n_threads,
                 o->n_threads == 1 ? "" : "s");
}
