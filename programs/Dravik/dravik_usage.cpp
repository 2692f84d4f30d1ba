/*
 * Prints the program's help to standard output in three parts: a fixed introduction, the option
 * list generated from the option table, and a fixed text on outputs, an example, the tests'
 * assumptions and the build. All parts go through the same stream, so they appear in call order.
 */
#include <cstdio>

#include "analysis/option_table.h"
#include "programs/Dravik/dravik_config.h"
#include "runtime/version.h"

// Returns normally instead of exiting. main.cpp passes it to the start-up code as the usage member
// of its setup record, so the signature has to keep fitting that member.
void isc_usage(void) {
  // The text is itself the format string, so a literal percent sign in it must be doubled.
  printf(
      "Usage: Dravik [options]\n"
      "\n"
      "Inter-subject synchrony (ISC): the correlation of the time series of different\n"
      "subjects at the same place, voxel by voxel or per atlas ROI, from aligned\n"
      "subject time-series datasets listed in a data table.\n"
      "\n"
      "Options:\n");
  // fputs copies the text unchanged, so percent signs in option help are not read as conversions.
  // It adds no newline either; the next text begins with its own. The c_str() pointer is used
  // within the same expression, so even a temporary string is still alive.
  fputs(ORNU_option_usage(isc_option_table()).c_str(), stdout);
  // The literals join into one format whose two conversions, both in the last line, take the two
  // arguments in order. The subject counts are plain text, not read from the checks, so a changed
  // limit must be edited here too. The 6 subjects of the condition test agree with two-sided sign
  // flips, whose smallest p is 2/2^n: 0.0625 for 5 subjects, 0.03125 for 6.
  printf(
      "\n"
      "Output maps: ISC and N per condition and group; the group difference with two\n"
      "groups; bootstrap limits; group-permutation P, Z, Q, PFWE, ZFWE; ValidTR when\n"
      "time points are censored or dropped.\n"
      "\n"
      "Edge analysis: co-fluctuation series of ROI pairs are noisy; interpret edge ISC\n"
      "with its surrogate nulls only.\n"
      "\n"
      "Example:\n"
      "  Dravik -dataTable @table.txt -prefix isc -mask mask.nii -nperm 5000\n"
      "  with table.txt:\n"
      "    Subj Group InputFile\n"
      "    s01  pat   s01.nii\n"
      "    ...\n"
      "\n"
      "Scope of inference: the bootstrap resamples subjects within groups; the group\n"
      "permutation relabels whole subjects between exactly two groups; temporal nulls\n"
      "test each group's ISC against shifted or phase-randomised series.\n"
      "\n"
      "What the tests assume (docs/methods.md of the source tree gives the rates\n"
      "measured where each fails, and what to do):\n"
      "  Independent subjects (-nboot, -nperm, the condition test): no site or family\n"
      "  whose subjects share noise; the run cannot see sites.\n"
      "  -nboot: at least 6 subjects a group (pairwise), 8 or 12 (loo median or\n"
      "  fisher_mean); the run warns below.\n"
      "  -nperm: subjects exchangeable between the groups: both saw one stimulus.\n"
      "  The condition test: each subject's part symmetric about 0; 6 subjects or\n"
      "  more for a p below 0.05.\n"
      "  -temporal_null, -edges_nnull: noise stationary in time and independent\n"
      "  between subjects; the temporal nulls warn where its variance bursts at the\n"
      "  same times in every subject.\n"
      "  The region table of -atlas is descriptive: no test applies to it.\n"
      "  Data for every subject at every voxel: a series that is flat there (outside\n"
      "  the subject's own mask) takes no part there; a stretch of equal values\n"
      "  within one (zero-filled or padded volumes) leaves its time points out of\n"
      "  every series there, or the subject where that keeps more data; the run\n"
      "  warns with the counts.\n"
      "\n"
      "This build of Dravik is not parallelised with OpenMP.\n"
      "++ Compile date = Nov  1 2026 {%s:%s}\n\n",
      ORNU_VERSION_LABEL, "");
}
