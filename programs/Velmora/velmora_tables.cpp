/*
 * Turns the per-simulation largest cluster areas into cutoff tables and renders them as text or as
 * a markup element. The two table builders first make a sorted copy of each threshold's row for
 * quantile look-ups, while the caller's maxima stay in simulation order, which the joint
 * calibration needs to tell whether one simulation exceeds several cutoffs. The resulting
 * row-major tables then go to the text and element makers, which add the run's header values.
 * Nothing here writes a file or keeps state between calls, so the caller handles the output and
 * reports a failed table.
 */
#include "programs/Velmora/velmora_tables.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "markup/ni_columns.h"
#include "markup/ni_rowtype.h"
#include "runtime/ni_lists.h"
#include "runtime/formatted_text.h"
#include "runtime/messages.h"
#include "runtime/ni_memory.h"

namespace {

// The format attribute lets the compiler check the arguments against fmt; 2 and 3 are the
// positions of fmt and of the first variable argument. Text is added at the end of s, so the order
// of calls is the order in the file.
[[gnu::format(printf, 2, 3)]] void appendf(std::string &s, const char *fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  s += ORNU_vformat_text(fmt, ap);
  va_end(ap);
}

const char *smoothing_name(const velmora_header &h) { return h.compat_mode ? "compat-adaptive" : "fixed"; }
const char *domain_name(const velmora_header &h) { return h.on_surface ? "surface" : "volume-to-surface"; }

// Each row's maxima sorted ascending (one copy of the results).
std::vector<float> sorted_rows(const float *maxima, int n_sims, int n_pthr) {
  // The sizes are widened before multiplying, so a large product of simulations and thresholds
  // does not overflow int.
  std::vector<float> rows(maxima, maxima + size_t(n_sims) * size_t(n_pthr));
  for (int i = 0; i < n_pthr; i++) {
    // Only the values inside one threshold's row are reordered. Afterwards position k in a row is
    // a rank, no longer a simulation number, so sorted rows can't be used to compare thresholds
    // within one simulation.
    float *r = rows.data() + size_t(i) * size_t(n_sims);
    std::sort(r, r + n_sims);
  }
  return rows;
}

// Fraction of the simulations in which some row's maximum exceeds its cutoff.
double false_positive_rate(const float *maxima, int n_sims, int n_pthr, const std::vector<double> &cutoff) {
  // Needs the unsorted maxima, where index s means the same simulation in every row, and n_sims of
  // at least 1 for the division at the end.
  int hits = 0;
  for (int s = 0; s < n_sims; s++) {
    for (int i = 0; i < n_pthr; i++) {
      // The comparison is strict: a maximum equal to its cutoff is not a hit. With ties at the
      // largest area, a cutoff on the tied value therefore counts none of them.
      if (double(maxima[size_t(i) * size_t(n_sims) + size_t(s)]) > cutoff[size_t(i)]) {
        hits++;
        // One exceeded threshold is enough. Without the break a simulation over three cutoffs
        // would count three times and the result would no longer be a fraction of simulations.
        break;
      }
    }
  }
  return double(hits) / double(n_sims);
}

// Applies one shared tail probability q to all rows. The rows must be sorted and cutoff already
// sized to n_pthr, since the elements are assigned by index.
void row_cutoffs(const std::vector<float> &rows, int n_sims, int n_pthr, double q, std::vector<double> &cutoff) {
  for (int i = 0; i < n_pthr; i++) cutoff[size_t(i)] = velmora_quantile(rows.data() + size_t(i) * size_t(n_sims), n_sims, q);
}

// Lines 1-7 of every table.
std::string common_header(const velmora_header &h) {
  std::string s;
  appendf(s, "# %s\n", h.cmdline);
  appendf(s, "# Velmora %s\n", "0.3.0");
  appendf(s, "# Surface: %s\n", h.surface_label);
  appendf(s, "# %s\n", h.mode_description);
  appendf(s, "# Nodes: %d total, %d in mask; total area: %.9g; noise domain: %s\n", h.n_nodes, h.n_in_mask,
          h.total_area, domain_name(h));
  appendf(s, "# Smoothing: %s; sigma=%.8g; Niter range=%d..%d; simulations=%d; threads=%d\n", smoothing_name(h),
          h.sigma, h.min_passes, h.max_passes, h.n_sims, h.threads);
  // Added line, only when adaptive blocks stopped below the target FWHM: the table
  // then holds smaller clusters than that smoothness gives, and says so in the file.
  s += velmora_ceiling_header_line(h.ceiling);
  // The casts match the variadic format: %llu takes unsigned long long, which uint64_t need not be
  // on each platform.
  appendf(s, "# Connection radius rmm=%g; seed=%llu\n", double(h.rmm), (unsigned long long)h.seed);
  return s;
}

// v rounded up to two decimals: the least two-decimal value at or above v,
// as the text "%.2f" of the result reads back (v itself when not finite).
double round_up_cents(double v) {
  if (!std::isfinite(v)) return v;
  double r = v;
  // For v = 12.341 the first pass prints 12.34, which is below v, so r becomes 12.35 and the
  // second pass returns it. For v = 12.34 the text reads back as the same double and is returned
  // at once. The pass count bounds the loop.
  for (int k = 0; k < 4; k++) {
    char buf[64];
    snprintf(buf, sizeof buf, "%.2f", r);
    const double shown = strtod(buf, nullptr);
    // The test uses the value read back from the text rather than r, because the printed digits
    // are what a reader of the table compares against.
    if (shown >= v) return shown;
    r = shown + 0.01;
  }
  return r;
}

// Column heading and one row per p threshold.
void append_body(std::string &s, const double *pthr, int n_pthr, const double *athr, int n_athr,
                 const std::vector<double> &table) {
  // Heading lines start with # while the rows below do not, which separates comment from data in
  // the file.
  s += "# pthr   |";
  for (int j = 0; j < n_athr; j++) appendf(s, " %7.4f", athr[j]);
  s += "\n# ------- |";
  for (int j = 0; j < n_athr; j++) s += " --------";
  s += "\n";
  for (int i = 0; i < n_pthr; i++) {
    appendf(s, "%9.6f ", pthr[i]);
    // Entries are rounded up, not to nearest: where many simulations share one largest cluster, an entry
    // printed below its value would put more than alpha of the simulated maxima above it.
    for (int j = 0; j < n_athr; j++)
      appendf(s, " %8.2f", round_up_cents(table[size_t(i) * size_t(n_athr) + size_t(j)]));
    s += "\n";
  }
}

// The list as single-precision values joined by ","; "" when empty.
std::string float_list(const double *v, int n) {
  // Narrowing to float comes first because the encoder takes a float array. The array record only
  // points into f, so f has to outlive the encoding call.
  std::vector<float> f(v, v + n);
  NI_float_array far = {n, f.data()};
  char *t = NI_encode_float_list(&far, ",");
  std::string out = t != nullptr ? t : "";
  // The text was allocated by the encoder, so it goes back through NI_free once out holds its own
  // copy.
  NI_free(t);
  return out;
}

}  // namespace

int cmp_float_asc(const void *a, const void *b) {
  const float x = *static_cast<const float *>(a), y = *static_cast<const float *>(b);
  // Compares instead of subtracting, since a difference cast to int would turn 0.3 into 0 and
  // report unequal values as equal. A NaN on either side yields 0.
  return x < y ? -1 : (x > y ? 1 : 0);
}

double velmora_quantile(const float *x, int n, double q) {
  // With n = 1000 and q = 0.05, v = 999 * 0.95 = 949.05, so the result lies 0.05 of the way from
  // x[949] to x[950]. The sample must be ascending and hold at least one value.
  const double v = double(n - 1) * (1.0 - q);
  if (v <= 0.0) return double(x[0]);
  const double fi = std::floor(v);
  // Reached when q is 0 or less. It also keeps i at n - 2 or lower below, so x[i + 1] stays inside
  // the sample.
  if (fi >= double(n - 1)) return double(x[n - 1]);
  const int i = int(fi);
  const float d = x[i + 1] - x[i];
  return double(x[i]) + double(d) * (v - fi);
}

std::vector<double> alpha_table(const float *maxima, int n_sims, int n_pthr, const double *athr, int n_athr) {
  std::vector<double> t;
  if (n_sims < 1 || n_pthr < 1 || n_athr < 1) return t;
  std::vector<float> rows;
  try {
    rows = sorted_rows(maxima, n_sims, n_pthr);
  } catch (const std::bad_alloc &) {
    // Running out of memory here ends the run, whereas a failure to allocate the table itself only
    // returns it empty.
    ERROR_exit("Out of memory computing alpha table");
  }
  try {
    t.resize(size_t(n_pthr) * size_t(n_athr));
  } catch (const std::bad_alloc &) {
    return t;  // no table: the caller reports it
  }
  auto at = [&](int i, int j) -> double & { return t[size_t(i) * size_t(n_athr) + size_t(j)]; };
  for (int i = 0; i < n_pthr; i++)
    for (int j = 0; j < n_athr; j++) at(i, j) = velmora_quantile(rows.data() + size_t(i) * size_t(n_sims), n_sims, athr[j]);
  // Runs from the last row upwards, so each entry takes the largest value at or below it: a column
  // 10, 12, 8 becomes 12, 12, 8. Entries are only ever raised.
  for (int j = 0; j < n_athr; j++)
    for (int i = n_pthr - 2; i >= 0; i--) at(i, j) = std::max(at(i, j), at(i + 1, j));
  // The same running maximum from left to right. It can't undo the column order just made: when
  // each entry is at least the one below it, so is the maximum over the entries to its left.
  for (int i = 0; i < n_pthr; i++)
    for (int j = 1; j < n_athr; j++) at(i, j) = std::max(at(i, j), at(i, j - 1));
  return t;
}

bool multithresh_table(const float *maxima, int n_sims, int n_pthr, const double *athr, int n_athr,
                       std::vector<double> *table, std::vector<double> *achieved) {
  // Returns without a message, unlike the memory failures further down, so the caller can't count
  // on one having been printed.
  if (n_sims < 1 || n_pthr < 1 || n_athr < 1) return false;
  std::vector<float> rows;
  try {
    rows = sorted_rows(maxima, n_sims, n_pthr);
  } catch (const std::bad_alloc &) {
    ERROR_message("Out of memory sorting null areas");
    return false;
  }
  std::vector<double> cutoff;
  try {
    table->assign(size_t(n_pthr) * size_t(n_athr), 0.0);
    achieved->assign(size_t(n_athr), 0.0);
    cutoff.resize(size_t(n_pthr));
  } catch (const std::bad_alloc &) {
    ERROR_message("Out of memory building multi-threshold table");
    return false;
  }
  for (int j = 0; j < n_athr; j++) {
    const double alpha = athr[j];
    // The bracket for the shared tail probability. With alpha 0.05 and 10 thresholds it runs from
    // 0.005, where even hits in entirely separate simulations add up to about 0.05, to 0.05, which
    // a single row uses up alone.
    double lo = alpha / double(n_pthr), hi = alpha;
    for (int step = 0; step < 60; step++) {
      const double t = (lo + hi) / 2.0;
      row_cutoffs(rows, n_sims, n_pthr, t, cutoff);
      // A larger t lowers the cutoffs and so raises the rate, which makes bisection valid. The
      // rate moves in steps of 1/n_sims and may never equal alpha, so lo keeps the last midpoint
      // whose rate did not exceed it.
      if (false_positive_rate(maxima, n_sims, n_pthr, cutoff) > alpha)
        hi = t;
      else
        lo = t;
    }
    // The cutoffs left by the loop belong to the last midpoint tried, which may have been
    // rejected, so they are made again at lo. No monotone pass follows, as raising an entry would
    // detach the table from its achieved rate.
    row_cutoffs(rows, n_sims, n_pthr, lo, cutoff);
    for (int i = 0; i < n_pthr; i++) (*table)[size_t(i) * size_t(n_athr) + size_t(j)] = cutoff[size_t(i)];
    (*achieved)[size_t(j)] = false_positive_rate(maxima, n_sims, n_pthr, cutoff);
  }
  return true;
}

std::string velmora_table_text(const velmora_header &h, const double *pthr, int n_pthr, const double *athr,
                               int n_athr, const std::vector<double> &table) {
  std::string s = common_header(h);
  s += "# CLUSTER AREA THRESHOLD(pthr,alpha) in surface-coordinate units^2\n";
  append_body(s, pthr, n_pthr, athr, n_athr, table);
  return s;
}

std::string velmora_mthresh_text(const velmora_header &h, const double *pthr, int n_pthr, const double *athr,
                                 int n_athr, const std::vector<double> &table, const std::vector<double> &achieved) {
  std::string s = common_header(h);
  s += "#\n"
       "# MULTI-THRESHOLD CLUSTER AREA CUTOFFS(pthr,alpha) in surface-coordinate units^2,\n"
       "# calibrated jointly in the manner of the equitable multi-threshold method of the volume programs.\n"
       "# Each COLUMN is one equitably calibrated family, not a set of\n"
       "# alternatives.  To use the alpha column, test EVERY p-threshold in it\n"
       "# and call the result significant if a cluster survives at ANY of them;\n"
       "# the family as a whole then has the stated false positive rate.\n"
       "# Using a single row on its own is valid but conservative: that cutoff\n"
       "# is larger than the one the per-threshold table would give.\n"
       "# This table is not that method itself: it calibrates over simulated noise only,\n"
       "# scores clusters by area alone and uses one blur level, and it assumes\n"
       "# spatially stationary smoothness; the method also permutes real residuals,\n"
       "# supports richer cluster merits and several blurs, and adapts to local smoothness.\n"
       "# See this program's -help under -multithresh.\n";
  appendf(s, "# Achieved null FPR per column (Monte Carlo, %d simulations):\n", h.n_sims);
  s += "#  ";
  // One rate per alpha, in the order of the table's columns. They were measured with the unrounded
  // cutoffs.
  for (double a : achieved) appendf(s, " %7.4f", a);
  s += "\n";
  append_body(s, pthr, n_pthr, athr, n_athr, table);
  return s;
}

std::string velmora_maxarea_text(const float *row, int n_sims) {
  std::string s;
  // Twelve bytes fit a line such as 1234.567890 with its newline; longer values merely make the
  // string grow.
  s.reserve(size_t(n_sims) * 12);
  for (int k = 0; k < n_sims; k++) appendf(s, "%.6f\n", double(row[k]));
  return s;
}

NI_element *velmora_table_element(const velmora_header &h, const double *pthr, int n_pthr, const double *athr,
                                  int n_athr, const std::vector<double> &table) {
  NI_element *nel = NI_new_data_element("Velmora", n_pthr);
  if (nel == nullptr) return nullptr;
  std::vector<float> col(static_cast<size_t>(n_pthr));
  for (int j = 0; j < n_athr; j++) {
    // Gathers column j out of the row-major table. The values are narrowed to float but not
    // rounded up to two decimals, so they can be slightly below the text table's entries.
    for (int i = 0; i < n_pthr; i++) col[size_t(i)] = float(table[size_t(i) * size_t(n_athr) + size_t(j)]);
    // The same buffer is refilled for the next alpha, so the element must have taken the values by
    // the time this call returns.
    NI_add_column(nel, NI_FLOAT, col.data());
  }
  // Each value becomes a temporary std::string whose characters live only for the call. A null
  // pointer can't be turned into one, which is why the two optional masks are tested first while
  // the other header texts must be set.
  auto set = [nel](const char *name, const std::string &v) { NI_set_attribute(nel, name, v.c_str()); };
  set("commandline", h.cmdline);
  set("surface", h.surface_label);
  set("thresholding", h.mode_name);
  set("thresholding_description", h.mode_description);
  set("smoothing", smoothing_name(h));
  set("noise_domain", domain_name(h));
  if (h.surf_mask != nullptr) set("surface_mask", h.surf_mask);
  if (h.vol_mask != nullptr) set("volume_mask", h.vol_mask);
  set("surface_nnode", ORNU_format_text("%d", h.n_nodes));
  set("surface_mask_count", ORNU_format_text("%d", h.n_in_mask));
  set("surface_area", ORNU_format_text("%.12g", h.total_area));
  set("iter", ORNU_format_text("%d", h.n_sims));
  set("sigma", ORNU_format_text("%.9g", h.sigma));
  set("smoothing_niter_range", ORNU_format_text("%d,%d", h.min_passes, h.max_passes));
  set("rmm", ORNU_format_text("%g", double(h.rmm)));
  set("seed", ORNU_format_text("%llu", (unsigned long long)h.seed));
  set("threads", ORNU_format_text("%d", h.threads));
  // Added attributes, only when blocks stopped below the target FWHM (as the text header's added line).
  if (h.ceiling.n_short > 0) {
    set("fwhm_target", ORNU_format_text("%.9g", h.ceiling.target));
    set("fwhm_reached", ORNU_format_text("%.9g,%.9g", h.ceiling.lo, h.ceiling.hi));
    set("blocks_below_target", ORNU_format_text("%d,%d", h.ceiling.n_short, h.ceiling.n_blocks));
  }
  set("pthr", float_list(pthr, n_pthr));
  set("athr", float_list(athr, n_athr));
  return nel;
}
