// The usage text of Pammick.
#include <cstdio>

#include "analysis/option_table.h"
#include "programs/Pammick/pammick_opts.h"
#include "runtime/version.h"

namespace {

// Written with fputs, not printf, so a percent sign in this text would print as it stands and
// needs no doubling. Each backslash pair before a newline prints as one backslash, which lets a
// reader paste the multi-line examples into a shell. The text ends on the options heading because
// the generated option list is printed straight after it.
const char *kUsage =
    "\n"
    "Usage: Pammick [options]\n"
    "\n"
    "Voxelwise permutation t-tests over groups of single-brick datasets that lie on\n"
    "one grid, written as one bucket dataset.\n"
    "\n"
    " * Paired tests (A-B, sample by sample) and one-sample tests (against zero)\n"
    "   build their null distribution by flipping the signs of whole samples.\n"
    " * Two-sample tests of independent groups shuffle the group labels among all\n"
    "   the samples, keeping the group sizes fixed.\n"
    " * Every input is a single-brick dataset on the grid of the first input.\n"
    "   With -brickwise, each -input list is instead one multi-brick dataset whose\n"
    "   sub-bricks are the samples.\n"
    "\n"
    "Examples:\n"
    "\n"
    "  Paired, three conditions, three contrasts:\n"
    "    Pammick -conditions 3 -cond_labels base mid end \\\n"
    "            -input s1_base.nii s2_base.nii s3_base.nii \\\n"
    "            -input s1_mid.nii  s2_mid.nii  s3_mid.nii  \\\n"
    "            -input s1_end.nii  s2_end.nii  s3_end.nii  \\\n"
    "            -contrast end base -contrast mid base -contrast end mid \\\n"
    "            -prefix paired_out.nii.gz\n"
    "\n"
    "  One-sample (each condition against zero):\n"
    "    Pammick -conditions 1 -stat onesample -input s*_effect.nii.gz \\\n"
    "            -mask group_mask.nii.gz -prefix onesample_out.nii.gz\n"
    "\n"
    "  Two-sample, random label shuffles:\n"
    "    Pammick -conditions 2 -cond_labels patient control \\\n"
    "            -input p*.nii.gz -input c*.nii.gz \\\n"
    "            -stat twosample -method shuffle -contrast patient control \\\n"
    "            -mode random -niter 10000 -seed 1234567 -prefix twosample_out.nii.gz\n"
    "\n"
    "  Paired, quoted wildcards carrying a sub-brick selector:\n"
    "    Pammick -conditions 2 -cond_labels A B \\\n"
    "            -input 'stats.*+tlrc.HEAD[A#0_Coef]' \\\n"
    "            -input 'stats.*+tlrc.HEAD[B#0_Coef]' \\\n"
    "            -contrast A B -prefix AvB\n"
    "\n"
    "Options:\n";

// Unlike the text above, this is a printf format: its three %d take, in order, the -niter of the
// p-value example, the most subjects for exact sign flips, and the -niter of the switch to random
// mode. A literal percent sign here must be doubled. The limits follow from 2147483647, which is
// 2^31 - 1: 30 subjects give 2^30 = 1073741824 sign flips, while 31 give one too many. Likewise
// choose(33,16) = 1166803110 fits and choose(34,17) = 2333606220 does not.
const char *kUsageTail =
    "\n"
    "Masking:\n"
    "  Without -mask or -automask every voxel is analysed. The mask must lie on\n"
    "  the grid of the first input. -mask and -automask exclude each other.\n"
    "  With -automask, voxels that are zero in every input are excluded. A voxel\n"
    "  where any input value is not finite is never analysed (a warning counts\n"
    "  them).\n"
    "\n"
    "Output:\n"
    "  Six float sub-bricks per test: NAME_mean, NAME_t, NAME_p_unc, NAME_p_fwe,\n"
    "  NAME_z_unc, NAME_z_fwe. A two-sample contrast gives eighteen: the sign-flip\n"
    "  test of group A against zero, that of group B, then the contrast.\n"
    "    mean   condition mean, mean of A-B, or mean(A)-mean(B)\n"
    "    t      observed t (t statistic code with its degrees of freedom)\n"
    "    p_unc  uncorrected permutation p-value\n"
    "    p_fwe  family-wise (maximum statistic over the mask) corrected p-value\n"
    "    z_unc  z of p_unc, z_fwe  z of p_fwe (z score code), signed by t for\n"
    "           2sided and bisided tests\n"
    "  z_fwe is the sub-brick to threshold. Voxels outside the mask read\n"
    "  0, 0, 1, 1, 0, 0.\n"
    "\n"
    "Smallest p-values:\n"
    "  exact sign flips: 2/2^N (2sided and bisided) or 1/2^N (1sided);\n"
    "  exact two-sample: 1/choose(NA+NB,NA) (2/choose for balanced 2sided);\n"
    "  random: 1/(niter+1), so 1/10001 with -niter %d.\n"
    "\n"
    "Exact or random:\n"
    "  Without -mode the run is exact unless -niter is given. Exact enumeration\n"
    "  is limited to 2147483647 relabelings: at most %d subjects for sign flips\n"
    "  and about 33 datasets in all for a balanced two-sample contrast. When the\n"
    "  count is larger and -mode was not given the run switches to -mode random\n"
    "  -niter %d (with -mode exact it stops); above a million relabelings a\n"
    "  warning suggests random mode. With -mode random, an -niter at least the\n"
    "  number of relabelings switches the run to exact enumeration.\n"
    "\n"
    "Threads:\n"
    "  The relabelings are spread over the processor's cores; set\n"
    "  ORNU_NUM_THREADS (or OMP_NUM_THREADS) to limit them. Results do not\n"
    "  depend on the number of threads.\n";

}  // namespace

// Prints the whole help to stdout in reading order: introduction and examples, the option list,
// the notes on output and limits, then the build details. It returns normally, so ending the
// program is left to the caller.
void pammick_usage(void) {
  fputs(kUsage, stdout);
  // The list is built from the option table at each call, so an option's help is changed there and
  // not in the texts above. The returned string lives until the end of this statement, long enough
  // for fputs to read it.
  fputs(ORNU_option_usage(pammick_option_table()).c_str(), stdout);
  // The arguments must match the format's %d in number, order and type. They are plain literals,
  // so changing a default or limit elsewhere does not change what is printed here. With 10000 the
  // example reads 1/10001, as the text adds the one itself.
  printf(kUsageTail, 10000, 30, 10000);
  printf("\n"
         "=============================================================================\n"
         "* This binary version of %s is NOT compiled with OpenMP, a semi-automatic\n"
         "  parallelising toolkit that splits work across the cores of one shared-\n"
         "  memory computer; its relabeling loop runs on plain threads instead.\n"
         "* The source code is compatible with OpenMP and can be built with an\n"
         "  OpenMP-capable compiler.\n"
         "* See the README of the source tree for more.\n"
         "=============================================================================\n",
         "Pammick");
  // The build date is joined to the neighbouring literals at compile time, so its macro must
  // expand to a string literal, and it becomes part of the format. The version label is passed as
  // an argument instead, so percent signs in it would print unchanged.
  printf("\n++ Compile date = " ORNU_BUILD_DATE " {%s:%s}\n\n", ORNU_VERSION_LABEL, "");
}
