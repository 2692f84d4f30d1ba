// Velmora's settings: the run record, the sidedness table, the argument
// converters and the command-line scan with its checks.
//
// Every routine here that finds an error stops the run through ERROR_exit
// ("** FATAL ERROR: ", exit status 1) before any input is read or any output
// is written.
#pragma once

#include <cstdint>

#define VELMORA_NAME "Velmora"
#define VELMORA_VERSION "0.3.0"
#define VELMORA_DATE "20 Aug 2026"
#define VELMORA_N_MODES 4
// The largest pass count of -Niter and -max_Niter.
#define VELMORA_MAX_PASSES 100000
#define VELMORA_MAX_PASSES_TEXT "100000"

// The settings of one run, filled with defaults before the options are read.
// Owned strings and lists are malloc'd copies freed by velmora_free_opts;
// surf_mask and vol_mask point into the argument vector.
struct velmora_opts {
  int on_surface;      // 1: noise on the surface nodes; 0: volume noise mapped
  int compat_mode;     // 1: adaptive smoothing to target_fwhm
  int compat_given;    // -compat named
  int acf_mode;        // autocorrelation-matched noise
  double acf_a, acf_b, acf_c;
  int acf_nbasis;      // 2..16
  float acf_radius;    // <= 0: the calibration's default
  int fixed_given;     // -fixed named
  int n_passes_given;  // -Niter named
  int n_sims;
  int block_size;
  int n_passes;
  int max_passes;
  int n_threads;       // 0: ORNU_thread_count(), set by velmora_advise
  int write_1d;
  int write_zarl;
  int write_maxarea;
  int write_mthresh;
  int selfcheck;
  int sided_given;
  int mode_on[VELMORA_N_MODES];
  int verbosity;       // 0 quiet, 1 default, 2 verbose
  int show_help;       // -help or -h ended the scan
  int show_version;    // -ver or -version ended the scan
  float rmm;
  double target_fwhm;
  const char *target_fwhm_option;  // borrowed: -target_fwhm or -blur as typed (null: not given)
  double sigma;
  const char *sigma_text;  // borrowed: the -sigma value as typed (null: not given)
  uint64_t seed;
  char *prefix;            // owned
  const char *surf_mask;   // borrowed
  const char *vol_mask;    // borrowed
  const char *acf_file;    // borrowed: the -acf_file name (null: none)
  char *map_func;          // owned
  int f_steps;
  double *pthr;  // owned, descending
  int n_pthr;
  double *athr;  // owned, descending
  int n_athr;
};

// The sidedness table: index = mode number.  The name is the MODE part of
// every output name; the description is written into every output table.
extern const char *const velmora_mode_name[VELMORA_N_MODES];
extern const char *const velmora_mode_description[VELMORA_N_MODES];

// Fills every field with its default (new copies of the default lists).
void velmora_default_opts(velmora_opts *opts);
// Frees the owned strings and lists and clears their pointers.
void velmora_free_opts(velmora_opts *opts);

// Sort order of the threshold lists: larger values first.
int cmp_double_desc(const void *a, const void *b);
// Replaces *list (freed) by a copy of table[0..n-1] sorted descending.
void set_threshold_list(double **list, int *count, const double *table, int n);
// The -LOTS lists: 29 p thresholds and 10 alpha levels.
void velmora_use_lots_lists(velmora_opts *opts);

// The whole text as a finite double / a base-10 int that fits 32 bits;
// otherwise stops with "Illegal value '%s' after %s".
double parse_double_arg(const char *text, const char *option_name);
int parse_int_arg(const char *text, const char *option_name);
// The whole text as an unsigned 64-bit base-10 number; stops with
// "-seed cannot be negative" or "Illegal -seed value '%s'".
uint64_t parse_seed_arg(const char *text);
// Reads the probabilities after argv[*index] (up to the next argument that
// begins with '-'), each in (0, 0.5]; replaces the list, sorted descending,
// and leaves *index on the last value read.
void parse_prob_list(int argc, char **argv, int *index, double **list, int *count, const char *option_name);

// The three autocorrelation parameters from a text file: a comment line
// holding a=, b= and c= values in range, else the first data row of three
// numbers unless it is a table's first row (0 1 ...).  True when stored.
bool read_acf_file(const char *path, double *a, double *b, double *c);

// Scans argv[1..argc-1] left to right through the option table, leaving out
// the arguments whose taken flag is set (taken may be null).  -help/-h and
// -ver/-version set show_help / show_version and end the scan there; the
// caller prints and returns.  Every error stops the run (exit 1).
void velmora_parse_options(velmora_opts *opts, int argc, char **argv, const char *taken);
// Resolves the smoothing mode and the default sidedness, then runs the
// checks across options.
void velmora_check_options(velmora_opts *opts);
// The tail and thread advisories; an n_threads of 0 becomes
// ORNU_thread_count().
void velmora_advise(velmora_opts *opts);

// The help text and the build note, on standard output.
void velmora_usage(void);
