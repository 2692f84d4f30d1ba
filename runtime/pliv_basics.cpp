/*
 * Reads the home resource files into the environment, turns the basic command-line options into
 * process-wide flags and builds shared help texts. The flags are file-level variables: the scanner
 * and the setters write them, the getters read them, and the two wrappers around the scanner pass
 * the I/O level on to the debug trace. The help functions follow one pattern, in which a string
 * builder is created, filled and then reduced to a bare text by take_text. No locking guards the
 * flags, so changes to them have to be coordinated by the callers.
 */
#include "runtime/pliv_basics.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "runtime/environ.h"
#include "runtime/pliv_env.h"
#include "runtime/port_offset.h"
#include "runtime/prefilter.h"
#include "runtime/text_buffer.h"
#include "runtime/text_tools.h"
#include "runtime/trace.h"
#include "runtime/upcalls.h"

namespace {

// Set by PLIV_process_environ when it finds no .plivrc to read; false until that function has run.
bool no_plivrc = false;
// Starts at 0, but a scan of a non-null argv turns it to 1 before looking at the options, so
// tracing is on by default only after that scan.
int mem_trace = 0;
// Level 0 is off, 1 comes from -trace or -iodbg, and 2 from -TRACE.
int io_trace = 0;
int no_volreg = 0;

// Size of the path buffer including the terminating null, so the longest path that can be tried
// has 2500 characters.
constexpr int kPathSize = 2501;

// Fills path with HOME/name (or name alone without HOME); false when the
// home directory does not fit the path buffer, so the file is not tried.
bool resource_path(char* path, const char* name) {
  const char* home = std::getenv("HOME");
  int n = home != nullptr ? std::snprintf(path, kPathSize, "%s/%s", home, name)
                          : std::snprintf(path, kPathSize, "%s", name);
  // snprintf returns the length the full path needs, not what it wrote. A result of 2500 still
  // fits, while 2501 means the path was cut, and a cut path could name a different file.
  return n > 0 && n < kPathSize;
}

// Tells whether something has this name, not whether it can be opened; a directory counts too.
bool exists(const char* path) {
  struct stat st;
  return ::stat(path, &st) == 0;
}

// Create, append each piece, close, hand back the text.
char* take_text(PLIV_STRING* sb) {
  // A null builder is let through so that the help functions can chain their appends and leave the
  // failure check to this one place.
  if (sb == nullptr) return nullptr;
  sb = PLIV_StringAppend(sb, nullptr);
  if (sb == nullptr) return nullptr;
  // The text pointer has to be taken out before the builder is freed. Only the builder struct is
  // released here; the text passes to the caller, who frees it.
  char* s = sb->s;
  std::free(sb);
  return s;
}

}  // namespace

void PLIV_process_environ(void) {
  ENTRY("PLIV_process_environ");
  // Reset first, so that a repeated call reports the state found by that call.
  no_plivrc = false;
  char* path = static_cast<char*>(std::calloc(kPathSize, 1));
  if (path == nullptr) EXRETURN;
  // .plivrc is read line by line: a malformed line is reported and skipped
  if (resource_path(path, ".plivrc") && exists(path))
    PLIV_read_resource_file(path);
  else
    no_plivrc = true;
  // The path buffer is reused, which is fine because .plivrc has been read completely by now.
  if (resource_path(path, ".ornurc") && exists(path)) ORNU_process_environ(path);
  std::free(path);
  // Marked only after both files were handled, so that the mark does not claim settings that are
  // still to come.
  ORNU_mark_environ_done();
  EXRETURN;
}

// Walks the arguments once from left to right, and a later option overrides an earlier one of the
// same group. For "-TRACE -nomall -trace" the result is io_trace 1 and mem_trace 0. Unknown
// arguments are passed over without a message, since they may belong to the program's own parser.
int PLIV_ParseInput_basics_eng(char* argv[], int argc) {
  ENTRY("PLIV_ParseInput_basics_eng");
  static const char* self = "PLIV_ParseInput_basics_eng";
  if (argv == nullptr) RETURN(0);
  // Both trace flags go back to their defaults, dropping values from earlier scans or setters.
  // no_volreg is not reset, so once set it stays set until PLIV_set_NoVolReg clears it.
  mem_trace = 1;
  io_trace = 0;
  // Entry 0 is the program name and is skipped.
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    // A null entry is stepped over rather than ending the scan, because argc alone sets the limit.
    if (a == nullptr) continue;
    if (!std::strcmp(a, "-memdbg") || !std::strcmp(a, "-yesmall")) {
      std::fprintf(stdout, "Warning %s:  running in memory trace mode.\n", self);
      mem_trace = 1;
    } else if (!std::strcmp(a, "-nomall")) {
      std::fprintf(stdout, "Warning %s:  turning off memory trace mode.\n", self);
      mem_trace = 0;
    } else if (!std::strcmp(a, "-trace") || !std::strcmp(a, "-iodbg")) {
      std::fprintf(stderr, "Warning %s: PLIV running in I/O trace mode.\n", self);
      io_trace = 1;
    } else if (!std::strcmp(a, "-TRACE")) {
      std::fprintf(stderr, "Warning %s: PLIV running in detailed I/O trace mode.\n", self);
      io_trace = 2;
    } else if (!std::strcmp(a, "-novolreg") || !std::strcmp(a, "-noxform")) {
      no_volreg = 1;
    }
  }
  RETURN(1);
}

// At level 0 nothing is handed on, so a DBG_trace that was already on is not turned off by a scan
// without trace options.
void PLIV_ParseInput_basics(char* argv[], int argc) {
  ENTRY("PLIV_ParseInput_basics");
  if (!PLIV_ParseInput_basics_eng(argv, argc)) EXRETURN;
  if (io_trace != 0) {
    ORNU_upcalls().io_notify(1);
    DBG_trace = 1;
  }
  // Level 2 has passed through the branch above as well, so the viewer was already notified; this
  // only raises DBG_trace from 1 to 2.
  if (io_trace == 2) DBG_trace = 2;
  EXRETURN;
}

// The variant for programs that must not touch the viewer's I/O-notify flag: it leaves out the
// upcall. As in PLIV_ParseInput_basics, level 0 leaves DBG_trace as it was.
void PLIV_ParseInput_basics_trace(char* argv[], int argc) {
  ENTRY("PLIV_ParseInput_basics_trace");
  if (argv == nullptr || !PLIV_ParseInput_basics_eng(argv, argc)) EXRETURN;
  if (io_trace != 0) DBG_trace = io_trace == 2 ? 2 : 1;
  EXRETURN;
}

int PLIV_get_no_plivrc(void) { return no_plivrc ? 1 : 0; }
int PLIV_get_MemTrace(void) { return mem_trace; }
void PLIV_set_MemTrace(int v) { mem_trace = v; }
int PLIV_get_IOTrace(void) { return io_trace; }
// Changes the stored level only. DBG_trace and the viewer's notify flag keep their values, because
// they are updated solely by the two PLIV_ParseInput_basics wrappers.
void PLIV_set_IOTrace(int v) { io_trace = v; }
int PLIV_get_NoVolReg(void) { return no_volreg; }
void PLIV_set_NoVolReg(int v) { no_volreg = v; }

// The global option help is fetched at call time and fills the %s at the end, so changes to that
// text need no edit here. The list of options in the literal is separate from the scanner, so a
// new option has to be added in both places.
char* PLIV_help_basics(void) {
  ENTRY("PLIV_help_basics");
  // Appending null to a null builder is how a new, empty builder is made; the same call on an
  // existing builder closes it in take_text.
  PLIV_STRING* sb = PLIV_StringAppend(nullptr, nullptr);
  sb = PLIV_StringAppend_va(
      sb,
      "   [-novolreg]: Ignore any Rotate, Volreg, Tagalign, \n"
      "                or WarpDrive transformations present in \n"
      "                the Surface Volume.\n"
      "   [-noxform]: Same as -novolreg\n"
      "   [-setenv \"'ENVname=ENVvalue'\"]: Set environment variable ENVname\n"
      "                to be ENVvalue. Quotes are necessary.\n"
      "             Example: pliv -setenv \"'PLIV_BackgroundColor = 1 0 1'\"\n"
      "                See also options -update_env, -environment, etc\n"
      "                in the output of 'pliv -help'\n"
      "  Common Debugging Options:\n"
      "   [-trace]: Turns on In/Out debug and Memory tracing.\n"
      "             For speeding up the tracing log, I recommend \n"
      "             you redirect stdout to a file when using this option.\n"
      "             For example, if you were running pliv you would use:\n"
      "             pliv -spec lh.spec -sv ... > TraceFile\n"
      "             This option replaces the old -iodbg and -memdbg.\n"
      "   [-TRACE]: Turns on extreme tracing.\n"
      "   [-nomall]: Turn off memory tracing.\n"
      "   [-yesmall]: Turn on memory tracing (default).\n"
      "  NOTE: For programs that output results to stdout\n"
      "    (that is to your shell/screen), the debugging info\n"
      "    might get mixed up with your results.\n"
      "\n\n"
      "Global Options (available to all ORNU/PLIV programs)\n"
      "%s\n",
      PLIV_Offset_SLines(ORNU_help_options_help(), 2));
  RETURN(take_text(sb));
}

char* PLIV_help_talk(void) {
  ENTRY("PLIV_help_talk");
  PLIV_STRING* sb = PLIV_StringAppend(nullptr, nullptr);
  // The text is a format string: the port options go in through the final %s, and a literal
  // percent sign added here would have to be doubled.
  sb = PLIV_StringAppend_va(
      sb,
      "  PLIV communication options:\n"
      "      -talk_pliv: Send progress with each iteration to PLIV.\n"
      "      -refresh_rate rps: Maximum number of updates to PLIV per second.\n"
      "                         The default is the maximum speed.\n"
      "      -send_kth kth: Send the kth element to PLIV (default is 1).\n"
      "                     This allows you to cut down on the number of elements\n"
      "                     being sent to PLIV.\n"
      "      -sh <PlivHost>: Name (or IP address) of the computer running PLIV.\n"
      "                      This parameter is optional, the default is 127.0.0.1 \n"
      "      -ni_text: Use NI_TEXT_MODE for data transmission.\n"
      "      -ni_binary: Use NI_BINARY_MODE for data transmission.\n"
      "                  (default is ni_binary).\n"
      "      -feed_ornu: Send updates to ORNU via PLIV's talk.\n"
      "%s\n",
      port_options_help());
  RETURN(take_text(sb));
}

char* PLIV_help_dset(void) {
  ENTRY("PLIV_help_dset");
  PLIV_STRING* sb = PLIV_StringAppend(nullptr, nullptr);
  // Nothing has to be filled in, so the plain append is used; text with a %s would need the _va
  // form, as in PLIV_help_talk.
  sb = PLIV_StringAppend(
      sb,
      "  PLIV dataset input options:\n"
      "      -input DSET: Read DSET1 as input.\n"
      "                   In programs accepting multiple input datasets\n"
      "                   you can use -input DSET1 -input DSET2 or \n"
      "                   input DSET1 DSET2 ...\n"
      "       NOTE: Selecting subsets of a dataset:\n"
      "             Much like in ORNU, you can select subsets of a dataset\n"
      "             by adding qualifiers to DSET.\n"
      "           Append #SEL# to select certain nodes.\n"
      "           Append [SEL] to select certain columns.\n"
      "           Append {SEL} to select certain rows.\n"
      "           The format of SEL is the same as in ORNU, see section:\n"
      "           'INPUT DATASET NAMES' in trennix -help for details.\n"
      "           Append [i] to get the node index column from\n"
      "                      a zarl formatted dataset.\n"
      "           *  Here are some examples:\n"
      "                dset.zarl.dset[5]\n"
      "                dset.zarl.dset[5..10]\n"
      "                dset.zarl.dset{2..20}[5]\n"
      "                dset.zarl.dset#0..100#[5..$]\n"
      "           *  Limitations:\n"
      "              Selection order is not preserved:\n"
      "                dset[44,10..20] is the same as dset[10..20,44]\n"
      "              Duplicate selections are not supported,\n"
      "                so dset[13, 13] is the same as dset[13].\n"
      "\n");
  RETURN(take_text(sb));
}

char* PLIV_help_cmap(void) {
  // the colour-map help shares the trace name of the mask help
  ENTRY("PLIV_help_mask");
  PLIV_STRING* sb = PLIV_StringAppend(nullptr, nullptr);
  // Both sample maps list the same five colours from the highest fraction down. The positive one
  // falls by 0.2 from 1.0 to 0.2, the signed one by 0.4 from 1.0 to -0.6. Rows added to a sample
  // have to keep that falling order, because the notes about the bottom colour refer to it.
  sb = PLIV_StringAppend(
      sb,
      " Selecting Colormaps: \n"
      "    -cmap MapName:\n"
      "       choose one of the standard colormaps available with PLIV:\n"
      "       RGYBR20, BGYR19, BW20, GRAY20, MATLAB_DEF_BYR64, \n"
      "       ROI64, ROI128\n"
      "       You can get a full list of colormaps available to PLIV\n"
      "       by running the viewer's colormap chooser.\n"
      "    -cmapdb Palfile: read color maps from ORNU's palette file.\n"
      "       The file's extension must be .pal. \n"
      "       A palette is specified with -cmap by its name, its sign\n"
      "       and its number of panes. For example:\n"
      "           ***PALETTES deco [13]\n"
      "       should be accessed with -cmap deco_n13\n"
      "           ***PALETTES deco [13+]\n"
      "       should be accessed with -cmap deco_p13\n"
      "    -cmapfile Mapfile: read color map from Mapfile.\n"
      "       Mapfile:1D formatted ascii file containing colormap.\n"
      "               each row defines a color in one of two ways:\n"
      "               R  G  B        or\n"
      "               R  G  B  f     \n"
      "       where R, G, B specify the red, green and blue values, \n"
      "       between 0 and 1 and f specifies the fraction of the range\n"
      "       reached at this color. THINK values of right of ORNU colorbar.\n"
      "       The use of fractions (it is optional) would allow you to create\n"
      "       non-linear color maps where colors cover differing fractions of \n"
      "       the data range.\n"
      "       Sample colormap with positive range only (a la ORNU):\n"
      "               0  0  1  1.0\n"
      "               0  1  0  0.8\n"
      "               1  0  0  0.6\n"
      "               1  1  0  0.4\n"
      "               0  1  1  0.2\n"
      "       Note the order in which the colors and fractions are specified.\n"
      "       The bottom color of the +ve colormap should be at the bottom of the\n"
      "       file and have the lowest +ve fraction. The fractions here define a\n"
      "       a linear map so they are not necessary but they illustrate the format\n"
      "       of the colormaps.\n"
      "       Comparable colormap with negative range included:\n"
      "               0  0  1   1.0\n"
      "               0  1  0   0.6\n"
      "               1  0  0   0.2\n"
      "               1  1  0  -0.2\n"
      "               0  1  1  -0.6\n"
      "       The bottom color of the -ve colormap should have the \n"
      "       lowest -ve fraction. \n"
      "       You can use -1 -1 -1 for a color to indicate a no color\n"
      "       (like the 'none' color in ORNU). Values mapped to this\n"
      "       'no color' will be masked as with the -msk option.\n"
      "       If your 1D color file has more than three or 4 columns,\n"
      "       you can use the [] convention adopted by ORNU programs\n"
      "       to select the columns you need.\n");
  RETURN(take_text(sb));
}

char* PLIV_help_mask(void) {
  ENTRY("PLIV_help_mask");
  PLIV_STRING* sb = PLIV_StringAppend(nullptr, nullptr);
  // The closing note states how the masks combine: a node must pass each mask that was given,
  // unless a program documents something else.
  sb = PLIV_StringAppend(
      sb,
      " PLIV mask options:\n"
      "      -n_mask INDEXMASK: Apply operations to nodes listed in\n"
      "                            INDEXMASK  only. INDEXMASK is a 1D file.\n"
      "      -b_mask BINARYMASK: Similar to -n_mask, except that the BINARYMASK\n"
      "                          1D file contains 1 for nodes to filter and\n"
      "                          0 for nodes to be ignored.\n"
      "                          The number of rows in filter_binary_mask must be\n"
      "                          equal to the number of nodes forming the\n"
      "                          surface.\n"
      "      -c_mask EXPR: Masking based on the result of EXPR. \n"
      "                    Use like ornu's -cmask options. \n"
      "                    See explanation in pellaran -help \n"
      "                    and examples in output of Quennet -help\n"
      "      NOTE: Unless stated otherwise, if n_mask, b_mask and c_mask \n"
      "            are used simultaneously, the resultant mask is the intersection\n"
      "            (AND operation) of all masks.\n"
      "\n");
  RETURN(take_text(sb));
}

// Compares character ranges instead of calling tolower, so the locale has no influence and bytes
// outside A to Z stay as they are. "Ab-1Z" becomes "ab-1z". The text is written to, so a string
// literal must not be passed; null comes straight back.
char* PLIV_to_lower(char* s) {
  if (s == nullptr) return s;
  for (char* p = s; *p; ++p)
    if (*p >= 'A' && *p <= 'Z') *p = char(*p - 'A' + 'a');
  return s;
}
