// Velmora's help text and build note: the prose of the help, with each
// section's option lines from the option table.
#include <cstdio>
#include <string>

#include "programs/Velmora/velmora_option_rows.h"
#include "programs/Velmora/velmora_opts.h"

namespace {

// The prose before each section's option lines, then the text after the
// last one.
const char kBeforeSmoothing[] =
    "Velmora - native surface cluster simulation and alpha tables\n"
    "========================================================================\n"
    "\n"
    "PURPOSE\n"
    "  Estimates, for a triangulated cortical surface, how large a cluster of\n"
    "  supra-threshold nodes must be before it is unlikely under smooth Gaussian\n"
    "  noise.  Each simulation draws white Gaussian noise (on the surface nodes,\n"
    "  or in a volume mapped onto the nodes), smooths it with repeated HEAT_07\n"
    "  surface smoothing passes, rescales it to unit standard deviation,\n"
    "  thresholds it at every node-wise p threshold and records the largest\n"
    "  cluster area at each one.  Quantiles of those maxima over the simulations\n"
    "  form the table C(p,alpha): rows are p thresholds, columns alpha levels.\n"
    "\n"
    "SYNOPSIS\n"
    "  Surface noise:\n"
    "    Velmora -spec SPEC -surf_A SURF [-surf_mask MASK] [options]\n"
    "  Volume noise mapped between two surfaces:\n"
    "    Velmora -spec SPEC -surf_A WHITE -surf_B PIAL -sv SURFVOL\n"
    "            -vol_mask MASK [-map_func ave] [-f_steps 10] [options]\n"
    "  A surface read straight from its file, without a surface list file:\n"
    "    Velmora -i_fs lh.smoothwm.asc [-surf_mask MASK] [options]\n"
    "\n"
    "SURFACE INPUT\n"
    "  -spec SPEC with -surf_A (and -surf_B) picks surfaces of a surface list\n"
    "  file.  Instead, the input options shared by the surface programs read a\n"
    "  surface straight from its file (the first one is surface A):\n"
    "    -i SURF, -i_ SURF  the type told by the file name's extension\n"
    "    -i_fs SURF         FreeSurfer (ASCII when the name ends in .asc)\n"
    "    -i_gii SURF        GIFTI\n"
    "    -i_sf COORD TOPO   SureFit coordinate and topology files\n"
    "    -i_vec COORD TOPO  text matrices of node coordinates and triangles\n"
    "                       (also -i_1D)\n"
    "    -i_ply, -i_stl, -i_mni, -i_byu, -i_bv, -i_dx, -i_obj SURF\n"
    "                       PLY, STL, MNI .obj, BYU, BrainVoyager, OpenDX and\n"
    "                       OBJ meshes\n"
    "    -i_iv SURF         OpenInventor mesh\n"
    "    -i ldNUM, -i rdNUM standard-mesh spheres made in memory (also\n"
    "                       -i_pre ldNUM)\n"
    "  -sv SURFVOL names the surface volume.\n"
    "\n"
    "QUICK RECIPE: REPRODUCING A Frostane RUN\n"
    "  Velmora -spec SPEC -surf_A SURF -compat -blur 4 -niter 1000 -legacy_sided\n"
    "  gives the table the older Frostane script made.  Results agree\n"
    "  statistically, not digit for digit: the random stream differs and\n"
    "  cluster areas are kept continuous.\n"
    "\n"
    "SMOOTHING MODES\n";

// Each prose piece ends with the heading of the section whose option lines come next, and the
// leading blank line parts it from the option lines before. Moving a heading into another piece
// would put it over the wrong options.
const char kBeforeDomain[] =
    "\n"
    "NOISE DOMAIN AND MASKING\n";

// Holds nothing but a heading, because the option lines from the table say all there is to say in
// this section. An option added to the table needs no change here.
const char kBeforeSimulation[] =
    "\n"
    "SIMULATION AND CLUSTER OPTIONS\n";

// The heading stands alone here too; the closing remark on these options sits at the start of the
// next piece, since a section has no slot for text after its option lines.
const char kBeforeSidedness[] =
    "\n"
    "SIDEDNESS: WHAT pthr MEANS\n";

// The first two lines still belong to the sidedness section: they follow its last option line and
// tell what happens when none of those options is given. The OUTPUT heading must stay last,
// directly before its own option lines.
const char kBeforeOutput[] =
    "  Without a selector the 1sided, 2sided and bisided tables are written, and\n"
    "  the legacy one too in the adaptive mode.\n"
    "\n"
    "OUTPUT\n";

// The one piece with no option lines after it, so it can run through several headings. The
// monotone sentence describes the two maximum passes of alpha_table, which go by position and so
// rely on p and alpha being listed in falling order. The quoted rates are fixed text that nothing
// recomputes, so a change to the simulation or the rescaling calls for checking them by hand.
const char kAfterOutput[] =
    "  Table entries are cluster areas in surface-coordinate units^2.  Each table\n"
    "  is made monotone: entries never increase as p falls and never decrease as\n"
    "  alpha falls.  Existing outputs are not replaced without -overwrite.\n"
    "\n"
    "WHAT THE TABLES ASSUME (docs/methods.md of the source tree gives the rates)\n"
    "  The map is Gaussian noise of the simulated smoothness, thresholded with\n"
    "  the table's sidedness and scaled as each simulated field is: divided by\n"
    "  its own standard deviation over the noise domain, its node variance\n"
    "  varying as the fields' does.  The run warns where the fields' node\n"
    "  variance is far from even (thin mask strips, uneven meshes).  A t-to-z\n"
    "  map has unit variance at every node and a spread over the domain that\n"
    "  varies from map to map: on even spheres such null maps exceeded the\n"
    "  alpha 0.05 entries in up to 0.09 of maps 1sided and 0.11 2sided (fewer\n"
    "  where the smoothing is far beyond the edge length), the 2sided entries\n"
    "  of alpha 0.01 in up to 0.025 and of 0.001 in up to 0.0065 (-mthresh\n"
    "  alike; 1sided up to 0.020 and 0.0054).  Without a mask, divide the map by\n"
    "  its own standard deviation over the domain first (this holds at every\n"
    "  alpha), or read the alpha 0.02 column for a test at 0.05 and the 0.002\n"
    "  column for one at 0.01.  With a mask, so divided, maps still exceeded\n"
    "  the entries of 0.01 in up to 0.017 and of 0.001 in up to 0.0022.\n"
    "  Enough simulations for the smallest p thresholds (-niter 10000).\n"
    "\n"
    "REPRODUCIBILITY AND PERFORMANCE\n"
    "  Every field's random stream is indexed by its global simulation number, so\n"
    "  results do not depend on the thread count, and fixed-mode results do not\n"
    "  depend on -itersize.\n"
    "\n"
    "EXAMPLES\n"
    "  Historical compatibility:\n"
    "    Velmora -spec lh.spec -surf_A lh.smoothwm -blur 4 -legacy_sided\n"
    "  Adaptive, with the three modern sidedness tables:\n"
    "    Velmora -spec lh.spec -surf_A lh.smoothwm -blur 6 -1sided -2sided -bisided\n"
    "  Calibrated fixed smoothing:\n"
    "    Velmora -spec lh.spec -surf_A lh.smoothwm -fixed -sigma 1.2 -Niter 40\n"
    "  Volume noise between two surfaces:\n"
    "    Velmora -spec lh.spec -surf_A lh.smoothwm -surf_B lh.pial -sv anat+orig\n"
    "            -vol_mask mask+orig -map_func ave -f_steps 10\n"
    "  An explicit ACF:\n"
    "    Velmora -spec lh.spec -surf_A lh.smoothwm -acf 0.6 3 8\n"
    "  ACF parameters read from a file:\n"
    "    Velmora -spec lh.spec -surf_A lh.smoothwm -acf_file acf_params.1D\n"
    "\n"
    "See also: Frostane, the volume cluster-simulation programs.\n"
    "\n";

// Entry k is printed before the option lines of section k, so the order here has to follow that of
// velmora_help_section. The extra last entry is the closing text. If the section count grows
// without a new piece, the array ends in a null pointer, which velmora_usage would then turn into
// a std::string; if it shrinks, the surplus entry fails to compile.
const char *const kProse[VELMORA_HELP_N_SECTIONS + 1] = {kBeforeSmoothing,  kBeforeDomain, kBeforeSimulation,
                                                          kBeforeSidedness, kBeforeOutput, kAfterOutput};

// Kept apart from the prose array because it is printed after the date and version lines. Its
// promise holds only while each field's random stream is indexed by simulation number and results
// are gathered in that order, so a change to how work is shared between threads has to preserve
// both.
const char kBuildNote[] =
    "========================================================================\n"
    "This build of Velmora runs blocks of simulations on several threads.\n"
    "Results for a seed are the same whatever -nthreads says: each field keeps\n"
    "its own random stream and the results are gathered in simulation order.\n";

}  // namespace

// Prints to standard output and returns; ending the run is left to the caller.
void velmora_usage(void) {
  std::string help;
  // Alternates prose and option lines: k = 0 gives the introduction up to the SMOOTHING MODES
  // heading, then that section's options. Wrapping the prose in std::string makes the plus sign
  // join text, which two bare character pointers could not do.
  for (int k = 0; k < VELMORA_HELP_N_SECTIONS; k++)
    help += std::string(kProse[k]) + velmora_option_lines(velmora_help_section(k));
  // The loop stops one short of the array's end, so the closing text is added here without looking
  // up a section for it.
  help += kProse[VELMORA_HELP_N_SECTIONS];
  // The text is written as it stands, so a percent sign in the prose or in an option line is not
  // read as a format. No newline is added either, which is why the pieces carry their own.
  fputs(help.c_str(), stdout);
  printf("Date:    %s\nVersion: %s\n", VELMORA_DATE, VELMORA_VERSION);
  fputs(kBuildNote, stdout);
}
