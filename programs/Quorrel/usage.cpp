// The usage text of Quorrel: an introduction, then the option lines of the
// option table under their section titles.
#include <cstdio>
#include <cstring>
#include <string>

#include "programs/Quorrel/options.h"

namespace {

// The headings carry no "~1~"/"~2~" markers: no help tool here reads them,
// so a user would only see them as stray markup.
const char intro_text[] =
    "\n"
    "Usage: Quorrel [options]\n"
    "\n"
    "Representational-similarity analysis of a group of subjects.  In\n"
    "inter-subject RSA (IS-RSA, the default) each ROI of an atlas (or each\n"
    "searchlight) gives one subject-by-subject neural matrix, which is\n"
    "compared with model matrices built from subject variables; subject\n"
    "labels are relabelled to give permutation p-values, with FWE and FDR\n"
    "corrections across ROIs.  In classic RSA (-mode RSA) each subject's\n"
    "condition-by-condition matrix is compared with condition models.\n"
    "A matrix needs at least 6 items: 6 subjects in IS-RSA, 6 conditions in\n"
    "classic RSA (fewer stop the run).\n"
    "\n"
    "The p-values are two-sided: p compares the observed |statistic| with\n"
    "its values under the null draws, the FWE p with each draw's largest\n"
    "|statistic| over all ROIs (or searchlights).  The statistic of a model:\n"
    "  IS-RSA       r (b, the standardised coefficient, with -model_joint\n"
    "               or -ortvec), under subject relabellings, or time shifts\n"
    "               or phase draws with -null timeshift or phase;\n"
    "  classic RSA  the group t over the subjects' Fisher z values (their\n"
    "               coefficients with -model_joint) under sign flips of\n"
    "               whole subjects, so p and FWE follow |t|, not the\n"
    "               table's effect (tanh of the mean Fisher z, or the mean\n"
    "               coefficient); with -classic_null conditions, the mean\n"
    "               subject Fisher z under condition relabellings; with\n"
    "               -nperm 0, Student t and no FWE p.\n"
    "A model series is one family over time points and ROIs; the runs and\n"
    "run contrasts of a model (-run_analysis separate or mean) share one\n"
    "largest value.  Contrasts, commonality parts, fitted models and -loo\n"
    "outputs are families of their own, each with its own statistic.\n"
    "The -loo p is one-sided: the share of relabellings whose accuracy\n"
    "reaches the observed one from above (and the FWE p over their\n"
    "largest accuracies), since a leave-one-out accuracy's null lies well\n"
    "below 0; its z (_looZ) is the z of that p, so an accuracy a little\n"
    "below 0 may still get a positive z.  -loo does not use -ortvec: its\n"
    "predictions come from the neural matrices as they are.\n"
    "\n"
    "The neural matrices hold similarities (the correlation or cosine of\n"
    "the patterns) unless -neural_metric is euclid or classic RSA reads\n"
    "-runwiseTable (crossnobis) input: then they hold distances.\n"
    "-model_mat files are read as similarities (give 1 - D for a distance\n"
    "matrix D; -metric corr_cov and cosine_cov read them as\n"
    "dissimilarities).  -model_series files and the per-subject files of\n"
    "-model_series_subjects hold dissimilarities, as Oskern writes them,\n"
    "and are read as 1 - D against similarities.  -model_fit fits its\n"
    "components in the neural matrices' sense (1 - v for the other sense),\n"
    "and -model_contrast compares both models in that sense (one of the\n"
    "other sense enters as -r), so a positive contrast means that A\n"
    "matches the neural geometry better; a -run_contrast N=F:P-Q of a\n"
    "model likewise means that it matches better in the P runs.\n"
    "Unless -quiet, a run starts by saying how each model's sign reads.\n"
    "A model-series manifest may name the conditions of its matrices in a\n"
    "line '# condition_order: L1 L2 ...' (Oskern writes one, in label\n"
    "order).  Classic RSA then takes every matrix in its own condition\n"
    "order by label (-condition_order, or the sub-brick labels of each\n"
    "subject's dataset or run-wise row, each in its own order) and stops,\n"
    "naming the input and the label, when a label is missing, repeated or\n"
    "not in the manifest; when its conditions carry no labels it says which\n"
    "order the series assumes, and the sub-bricks must be in that order.\n"
    "IS-RSA refuses a manifest that names conditions.  A manifest field may\n"
    "be written in double quotes (a file name with blanks or '#').\n"
    "Relative InputFile names are taken from the working folder (a refusal\n"
    "of one names the folder).\n"
    "\n"
    "What the tests assume (docs/methods.md of the source tree gives the\n"
    "rates measured where each fails, and what to do):\n"
    "  Independent subjects, for every null and interval: the run cannot see\n"
    "  sites or families (analyse site means).\n"
    "  IS-RSA relabellings and -loo: subjects exchangeable under the null\n"
    "  (with sites, -block SITE held the relabellings' level; not the\n"
    "  bootstrap limits).\n"
    "  -null timeshift and phase: noise stationary in time (the run warns\n"
    "  with the rates measured on stationary series); a drift or global\n"
    "  signal every subject shares leaves the family-wise p far above its\n"
    "  level: remove it first.\n"
    "  Classic RSA's sign flips: each subject's value symmetric about 0, which\n"
    "  regions of few voxels break (the run warns with the measured rates and\n"
    "  names -classic_null conditions).\n"
    "  Classic RSA on one estimate a condition, where a model is read as one\n"
    "  of the patterns' shape: every condition as strong as the others (the\n"
    "  run tests the conditions' pattern variance and warns where it differs).\n"
    "  -classic_null conditions: every condition as noisy as the others (the\n"
    "  run warns where run-wise input shows otherwise), and at least 20\n"
    "  distinct relabellings (the run names the smallest p of fewer).\n"
    "  Classic RSA with -neural_metric euclid (and corr and cosine where the\n"
    "  conditions' patterns share a component), under either null: every\n"
    "  condition as noisy as the others, which one estimate a condition cannot\n"
    "  show (a euclid run says so, with the rates measured where the noise\n"
    "  differs; the crossnobis distances of -runwiseTable do not grow with it).\n"
    "  Classic RSA, under either null, where a model is read as one of the\n"
    "  patterns' shape: every condition as clear as the others (equal\n"
    "  signal-to-noise), which the run cannot see.\n"
    "  Classic fitted superiority contrasts: a group large enough for their\n"
    "  bootstrap (where both models match the data equally they rejected more\n"
    "  often than their level at 12-40 subjects; the run warns with the rates).\n"
    "  -bootstrap: a group at least the size its limits were measured from\n"
    "  (the run warns below, and where subjects without data leave a\n"
    "  location fewer); -cond_bootstrap: enough conditions.\n"
    "  Data for every subject at every location: a subject whose series or\n"
    "  patterns hold one value there, or one condition's pattern does\n"
    "  (classic RSA, -featuretype rdm), or in the -seed_mask seed, or in a\n"
    "  -model_dset model there, is left out there; one whose series holds\n"
    "  one value in a run is left out of that run (-run_analysis separate\n"
    "  and mean); the nsubj column counts the others and the run warns; a\n"
    "  location whose sign flips cannot then reach p 0.05 leaves the\n"
    "  family-wise maxima, and the others are read against the maxima of\n"
    "  their own count.  Values without data inside a series (zero-filled\n"
    "  or padded volumes, a dropout, a run cut short; judged value by value)\n"
    "  leave every subject's pairs there (IS-RSA), which are formed over the\n"
    "  time points every kept subject holds, or their subject where that keeps\n"
    "  more values (under -null timeshift and phase, their subject); a\n"
    "  condition's values without data at some voxels take those voxels out\n"
    "  of that subject's patterns (fewer than 3 left: no data); the run says\n"
    "  so once.\n";

// A section of the usage text begins at the row of its first option and
// runs to the next section.
struct usage_section {
  const char *title;
  // Compared with the row's whole names string, so when a row's names text changes in the option
  // table, this entry has to change with it.
  const char *first;  // names of its first row
};

// The entries must stand in the order of their rows in the option table, because each section ends
// where the next one begins. Rows ahead of the first entry's row belong to no section and are not
// printed. A new section needs only a new entry here, placed according to its first row; the loop
// takes the count from the array.
const usage_section kSections[] = {
    {"Domain", "-mask"}, {"Inputs", "-dataTable"}, {"Models", "-model"},
    {"Inference", "-neural_metric"}, {"Output", "-prefix"},
};

// Finds the row by a linear search for an exact match of the names text; a prefix does not count,
// so "-model" does not stop at a row named "-model_mat". The first match wins. Rows without names
// are passed over, which also keeps a null pointer away from strcmp.
size_t row_index(const ORNU_option_table &t, const char *names) {
  for (size_t r = 0; r < t.nrows; r++)
    if (t.rows[r].names != nullptr && strcmp(t.rows[r].names, names) == 0) return r;
  // The row count stands for "not found". It is one past the last row, so the caller can use it as
  // a begin or an end without reading outside the table: as a begin it gives an empty section, as
  // an end it lets the section run to the end of the table.
  return t.nrows;
}

}  // namespace

// Builds the introduction and all option sections in one string, writes it to standard output,
// then prints the worker notice and the build line. It returns normally, so ending the program is
// left to the caller. The option lines come from the same table that rsa_option_table() gives, so
// an option added inside a section's range appears here without a change to this function.
void rsa_usage(void) {
  const ORNU_option_table &all = rsa_option_table();
  std::string text = intro_text;
  // The element count follows from the array's size, five at present. It works only while
  // kSections is a true array in scope; for a pointer the division would give a wrong count.
  const size_t nsec = sizeof kSections / sizeof kSections[0];
  for (size_t k = 0; k < nsec; k++) {
    const size_t begin = row_index(all, kSections[k].first);
    // A section's end is the next section's first row, itself excluded. If "-mask" were row 0,
    // "-dataTable" row 4 and "-model" row 11, Domain would take rows 0 to 3 and Inputs rows 4 to
    // 10. The last section has no successor and runs to the end of the table, so options appended
    // to the table fall under Output.
    const size_t end = k + 1 < nsec ? row_index(all, kSections[k + 1].first) : all.nrows;
    // A shallow copy: part keeps every other setting of the full table, and only its row pointer
    // and row count are narrowed below. The rows themselves are shared, not copied, and the full
    // table stays unchanged for the next section.
    ORNU_option_table part = all;
    part.rows = all.rows + begin;
    // The counts are unsigned, so the comparison has to come before the subtraction: with begin 12
    // and end 9 the difference would wrap to a huge number and the formatter would run far past
    // the rows. Sections out of order, or a first row that was not found, give 0 rows instead, and
    // the title is printed with nothing under it.
    part.nrows = end > begin ? end - begin : 0;
    text += "\n";
    text += kSections[k].title;
    text += "\n";
    // The shared formatter lays out the rows of this part only, which is why the title and its
    // blank line are added by hand before it.
    text += ORNU_option_usage(part);
  }
  // The text goes out through fputs and not as a printf format, so a percent sign in the
  // introduction or in an option's help is printed as it stands. Both calls write to stdout, which
  // keeps the notice below after the options.
  fputs(text.c_str(), stdout);
  // The locations run on worker threads here, so the notice tells how to
  // limit them in place of saying that the build has one worker.
  printf("\n=============================================================\n"
         "* %s spreads the locations of an IS-RSA run, and the reading of\n"
         "  the subjects' datasets, over the processor's cores; set\n"
         "  ORNU_NUM_THREADS (or OMP_NUM_THREADS) to limit them. Results do\n"
         "  not depend on the number of threads. Classic RSA, and IS-RSA runs\n"
         "  with -bootstrap, superiority contrasts, -loo, fitted models,\n"
         "  repeated runs, -zcensor, -save_rdm or run-wise inputs, visit\n"
         "  their locations on one thread.\n",
         "Quorrel");
  printf("\n++ Compile date = Nov  1 2026 {%s:%s}\n\n", "ORNU_26.3.04", "");
}
