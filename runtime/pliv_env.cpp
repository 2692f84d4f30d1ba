/*
 * Resolves named settings from the process environment, falling back on a built-in table of
 * defaults, and fills that environment from resource files. The lookup functions ask getenv first
 * and the table second, and they do not load resource files themselves, so PLIV_read_resource_file
 * has to run before its settings can be seen. The same table feeds the help listing, whose plain
 * form prints its settings as the NAME = VALUE lines the reader accepts. Values returned by
 * lookups point into the environment or the table and are not for the caller to free.
 */
#include "runtime/pliv_env.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <strings.h>
#include <utility>
#include <vector>

#include "runtime/environ.h"
#include "runtime/file_system.h"
#include "runtime/help_markup.h"
#include "runtime/messages.h"
#include "runtime/string_arrays.h"
#include "runtime/string_edit.h"
#include "runtime/text_buffer.h"
#include "runtime/text_tools.h"
#include "runtime/trace.h"

// Rows hold the help text, the name and the default, in that order, and end with a null row.
// PLIV_N_ENV has to grow or shrink with the rows: surplus rows do not compile, while missing ones
// become null rows inside the range the loops walk, where strcmp would read a null name. Line
// breaks within a help text are allowed, as PLIV_env_list_help indents the continuation lines.
const PLIV_ENV_SPEC PLIV_env_table[PLIV_N_ENV + 1] = {
    {"Incremental arrow rotation angle in degrees",
     "PLIV_ArrowRotAngle", "5"},
    {"Color pattern (ORNU, EURO, PRINT, DEFAULT)",
     "PLIV_ColorPattern", "EURO"},
    {"Swap mouse buttons 1 and 3",
     "PLIV_SwapButtons_1_3", "NO"},
    {"Background color r g b. No space between values",
     "PLIV_BackgroundColor", "0.0,0.0,0.0"},
    {"Color map used for ROI drawing",
     "PLIV_ROIColorMap", "ROI_i256"},
    {"Number of smoothing operations to run on convexity data",
     "PLIV_NumConvSmooth", "5"},
    {"Colormap for convexity (gray02, gray_i02, ngray20, bgyr64, etc.)",
     "PLIV_ConvColorMap", "gray02"},
    {"Brightness factor for convexity ",
     "PLIV_ConvBrightFactor", "0.5"},
    {"Number of foreground smoothing iterations (0: none)",
     "PLIV_NumForeSmoothing", "0"},
    {"Number of final color smoothing iterations (0: none)",
     "PLIV_NumFinalSmoothing", "0"},
    {"Setup the color mixing mode (ORIG, MOD1) ",
     "PLIV_ColorMixingMode", "ORIG"},
    {"** OBSOLETE: Port for communicating with ORNU.\n Listening ports come from the named port table.",
     "PLIV_ORNU_TCP_PORT", "0"},
    {"Warn before closing with the Escape key (YES/NO)",
     "PLIV_WarnBeforeClose", "YES"},
    {"Mask node values that are 0 (YES/NO)",
     "PLIV_MaskZero", "YES"},
    {"Threshold on the absolute value (YES/NO)",
     "PLIV_AbsThreshold", "YES"},
    {"Threshold scale precision. 2 is the minimum allowed. \n This value might be overridden in the viewer.",
     "PLIV_ThresholdScalePower", "2"},
    {"Center the view on the patch (YES/NO)",
     "PLIV_CenterOnPatch", "NO"},
    {"Put tick marks on the cross hair (YES/NO)",
     "PLIV_UseCrossTicks", "NO"},
    {"Warn if a 1D file looks like it needs a transpose (YES/NO)",
     "PLIV_1D_Transpose_Warn", "YES"},
    {"Adjust the speed of mouse motion with the zoom level (YES/NO)",
     "PLIV_AdjustMouseMotionWithZoom", "YES"},
    {"Use orthographic projection (YES/NO)",
     "PLIV_ViewOrthographicProjection", "NO"},
    {"Percent gain for zooming with the keyboard. \n Default is 5.",
     "PLIV_KeyZoomGain", "5"},
    {"Original FOV. Set between 1.0 and 100.0 \n Default is 30.0, -1 == auto",
     "PLIV_FOV_Original", "-1"},
    {"Original window position: TopLeft, or X Y in pixels",
     "PLIV_Position_Original", "TopLeft"},
    {"Light 0 color r g b. No space between values",
     "PLIV_Light0Color", "1.0,1.0,1.0"},
    {"Ambient light color r g b. No space between values",
     "PLIV_AmbientLight", "1.0,1.0,1.0"},
    {"Allow a dataset to replace an existing one with the same ID code (YES/NO)",
     "PLIV_AllowDsetReplacement", "YES"},
    {"Assign a dataset to the surface it is loaded on even when the node count differs (YES/NO)",
     "PLIV_AlwaysAssignSurface", "YES"},
    {"Share overlays with the grandchildren of a surface (YES/NO)",
     "PLIV_ShareGrandChildrenOverlays", "NO"},
    {"recorded images are made at a higher resolution by taking several shots that are stitched together; the maximum resolution is bounded by the graphics card's largest viewport.",
     "PLIV_SnapshotOverSampling", "1"},
    {"Do not keep identical consecutive images in the recorder (YES/NO)",
     "PLIV_NoDuplicatesInRecorder", "YES"},
    {"Start the ZARL interface on start-up (YES/NO)",
     "PLIV_START_ZARL", "YES"},
    {"Match datasets to surfaces by their file names (YES/NO)",
     "PLIV_AllowFilenameDsetMatch", "YES"},
    {"Keep the field of view when switching states (YES/NO)",
     "PLIV_FreezeFOVAcrossStates", "NO"},
    {"Default color map for datasets",
     "PLIV_DsetColorMap", "Spectrum:red_to_blue"},
    {"Show only the selected overlay plane at start-up (YES/NO)",
     "PLIV_ShowOneOnly", "YES"},
    {"Keep graph windows hidden when they are updated (YES/NO)",
     "PLIV_GraphHidden", "YES"},
    {"Fraction of the color map rotated with each key stroke",
     "PLIV_ColorMapRotationFraction", "0.05"},
    {"Font size of the surface controller (SMALL, BIG)",
     "PLIV_SurfContFontSize", "SMALL"},
    {"Where to position PLIV window when first opened.\n Values are POINTER (at the mouse pointer's location)\n            DEFAULT (let the window manager decide)\n",
     "PLIV_StartUpLocation", "DEFAULT"},
    {"Number of nodes to jump with the arrow keys (1 to 10)",
     "PLIV_KeyNodeJump", "1"},
    {"Seconds to wait for the viewer to answer before giving up",
     "PLIV_PelvaneMaxWait", "300.0"},
    {"File name pattern of left hemisphere datasets",
     "PLIV_LEFT_FILE_DSET_IDENTIFIER", "*lh*.dset"},
    {"File name pattern of right hemisphere datasets",
     "PLIV_RIGHT_FILE_DSET_IDENTIFIER", "*rh*.dset"},
    {"File name pattern of left hemisphere ROIs",
     "PLIV_LEFT_FILE_ROI_IDENTIFIER", "*lh*.roi"},
    {"File name pattern of right hemisphere ROIs",
     "PLIV_RIGHT_FILE_ROI_IDENTIFIER", "*rh*.roi"},
    {"File name pattern of other left hemisphere files",
     "PLIV_LEFT_FILE_OTHER_IDENTIFIER", "*lh*"},
    {"File name pattern of other right hemisphere files",
     "PLIV_RIGHT_FILE_OTHER_IDENTIFIER", "*rh*"},
    {"Opacity of the convexity dataset (0 to 1)",
     "PLIV_ConvexityDsetOpacity", "0.85"},
    {"'YES' or 'Col' shows the label dataset in colour, 'Con' only its contours, 'C&C' both, 'XXX' or 'No' does not show it.",
     "PLIV_ShowLabelDsetAtStartup", "XXX"},
    {"Show labels at the cross hair (YES/NO)",
     "PLIV_ShowLabelsAtCrossHair", "YES"},
    {"Opacity of the label dataset (0 to 1)",
     "PLIV_LabelDsetOpacity", "0.2"},
    {"Try to recover a lost connection with ORNU (Yes/No)",
     "PLIV_AttemptTalkRecover", "Yes"},
    {"Name of directory containing user's own PLIV color maps (:SPX:`*`:DEF:*:SPX:.cmap)\n",
     "PLIV_CmapsDir", "None"},
    {"Color map for retinotopic angle datasets",
     "PLIV_RetinoAngle_DsetColorMap", "rgybr20"},
    {"Color map for visual field ratio datasets",
     "PLIV_VFR_DsetColorMap", "ornu_n2"},
    {"Units of the node coordinates (mm, cm)",
     "PLIV_NodeCoordsUnits", "mm"},
    {"a comma-separated list, without spaces, of anatomically correct surface states that are not sent to the volume viewer; by default nothing is excluded.",
     "PLIV_DoNotSendStates", "N/A"},
    {"a path may be added to the prefix, and an extension chooses the output type among .jpg, .ppm and .1D, .jpg being the fallback.",
     "PLIV_AutoRecordPrefix", "./PLIV_Recordings/autorecord.jpg"},
    {"Font of the cross hair label (f8, f9, tr10, tr24, he10, he12, he18)",
     "PLIV_CrossHairLabelFont", "f9"},
    {"How the intensity and threshold selections are linked (None, Same, Stat)",
     "PLIV_IxT_LinkMode", "Stat"},
    {"Number of entries above which arrow fields replace menus",
     "PLIV_ArrowFieldSelectorTrigger", "200"},
    {"Use symmetric Intensity range at startup? Valid options are:\n YES or NO: For your preference if no decision is made by the software\n FYES or FNO: To force your preference and keep software from deciding\n",
     "PLIV_Sym_I_Range", "YES"},
    {"Set the Intensity range automatically at start-up (YES/NO)",
     "PLIV_Auto_I_Range", "NO"},
    {"Set the Brightness range automatically at start-up (YES/NO)",
     "PLIV_Auto_B_Range", "NO"},
    {"Thickness of contour lines",
     "PLIV_ContourThickness", "1.0"},
    {"Treat left and right hemispheres as one object (YES/NO)",
     "PLIV_LHunify", "YES"},
    {"Use one controller window for all surfaces (YES/NO)",
     "PLIV_SameSurfCont", "YES"},
    {"Adjust offset of Surface Viewers as they are first open\nChoose from AUTO or provide two X Y offsets.",
     "PLIV_WindowOffset", "Auto"},
    {"Lock views across viewers\nChoose from YES or NO.",
     "PLIV_LockViewers", "YES"},
    {"Color map for volume objects",
     "PLIV_VO_ColorMap", "bw20"},
    {"Reorient volume objects to RAI before display (YES/NO)",
     "PLIV_VO_Reorient", "NO"},
    {"Seconds to wait for the viewer to close",
     "PLIV_PelvaneMaxCloseWait", "5"},
    {"the order can be given for graphs, surfaces and volumes only, as type names separated by commas without spaces, for example 'graph,vol,surf'.",
     "PLIV_ObjectDisplayOrder", "vol,surf,graph"},
    {"Font of dataset labels",
     "PLIV_Dset_Font", "f9"},
    {"How node connections of graph datasets are shown (Edge, Color, Radius)",
     "PLIV_Dset_NodeConnections", "Edge"},
    {"one entry per plane, separated by commas, of the form PL:SL:MON:INC, where PL is the plane (Ax, Co, Sa, or Vr), SL the slice number or a fraction of the number of slices, MON the number of montage slices and INC the increment between montage slices (fractions allowed); a plane name prefixed with 'h' is set up but hidden; Vr takes no qualifiers; at least one plane is always shown.",
     "PLIV_VO_InitSlices", "Ax:0.5,Sa:0.5:2:0.5,hCo:0.5"},
    {"Allow selection on the volume rendering (YES/NO)",
     "PLIV_VrSelectable", "YES"},
    {"Reset the view after prying hemispheres apart (YES/NO)",
     "PLIV_HomeAfterPrying", "YES"},
    {"Scale tessellation converter output automatically (YES/NO)",
     "PLIV_PLIV_TESSCON_AutoScale", "NO"},
    {"Report the number of processors found (YES/NO)",
     "PLIV_CountProcs_Verb", "NO"},
    {"Number of transparency levels to jump with each 'o' key press\nChoose one of 1, 2, 4, or 8\n",
     "PLIV_Transparency_Step", "4"},
    {"Load datasets matching a surface's name automatically (YES/NO)",
     "PLIV_AutoLoad_Matching_Dset", "YES"},
    {"Use the classic colors for labels (YES/NO)",
     "PLIV_Classic_Label_Colors", "NO"},
    {"Multiplier applied to the range of datasets",
     "PLIV_Range_Multiplier", "1.0"},
    {"p-value at which thresholds switch (negative: off)",
     "PLIV_pval_at_switch", "-1.0"},
    {"Keep the viewer quiet (YES/NO)",
     "PLIV_PelvaneQuiet", "NO"},
    {"If YES, then show popup message windows in pliv\nChoose from YES or NO",
     "PLIV_SHOWPOPUPS", "NO"},
    {nullptr, nullptr, nullptr},
};

namespace {

// Linear search with exact, case-sensitive names. Null means the name is not in the table, which
// callers treat as having no value at all.
const char* table_default(const char* name) {
  for (int i = 0; i < PLIV_N_ENV; ++i)
    if (std::strcmp(PLIV_env_table[i].name, name) == 0) return PLIV_env_table[i].default_value;
  return nullptr;
}

// dst must have room for 256 bytes. Longer input is cut to 255 characters, so PLIV_isEnv compares
// no further than that.
void lower_copy(char* dst, const char* src) {
  std::snprintf(dst, 256, "%s", src);
  for (char* p = dst; *p; ++p)
    if (*p >= 'A' && *p <= 'Z') *p = char(*p - 'A' + 'a');
}

}  // namespace

// i is not checked and must lie in 0..PLIV_N_ENV; the last index yields the closing null row,
// which lets a caller walk the table until the name is null.
PLIV_ENV_SPEC PLIV_env_table_entry(int i) { return PLIV_env_table[i]; }

// A variable that is set but empty counts as set: the empty text is returned and the default is
// not used. The pointer may come from getenv, so a caller that needs the value beyond a later
// setenv of that name has to copy it.
const char* PLIV_EnvVal(const char* env) {
  ENTRY("PLIV_EnvVal");
  if (env == nullptr) RETURN(nullptr);
  const char* v = std::getenv(env);
  if (v != nullptr) RETURN(v);
  RETURN(table_default(env));
}

// Compares without regard to case and only over the length of the shorter text, so abbreviations
// match in both directions. With the setting "Y" and val "yes", m is 1 and the setting matches;
// "NO" against "yes" does not. A match returns the value in its original spelling, anything else
// null.
const char* PLIV_isEnv(const char* env, const char* val) {
  ENTRY("PLIV_isEnv");
  if (env == nullptr) RETURN(nullptr);
  const char* v = PLIV_EnvVal(env);
  // Without val the function is a plain lookup; a name without a value gives null here as well.
  if (val == nullptr || v == nullptr) RETURN(v);
  char a[256], b[256];
  lower_copy(a, val);
  lower_copy(b, v);
  // An empty setting is handled apart, since a comparison over zero characters would match
  // whatever val holds. It matches only an empty val.
  if (b[0] != '\0') {
    size_t m = std::strlen(a) < std::strlen(b) ? std::strlen(a) : std::strlen(b);
    RETURN(std::strncmp(a, b, m) == 0 ? v : nullptr);
  }
  RETURN(a[0] == '\0' ? v : nullptr);
}

// Without sep the result is 1 or 0 for the whole value. With sep the value is taken as a list and
// the result is the position of val counted from 1, so it still works as a truth value. With
// PLIV_ObjectDisplayOrder at its default "vol,surf,graph", looking for "surf" with "," gives 2.
// Unlike PLIV_isEnv, the texts have to match in full.
int PLIV_EnvEquals(const char* env, const char* val, char ignorecase, const char* sep) {
  ENTRY("PLIV_EnvEquals");
  if (env == nullptr) RETURN(0);
  const char* v = std::getenv(env);
  if (v == nullptr) v = table_default(env);
  // A null val asks whether the name has no value: that is true only if both the environment and
  // the table lack it.
  if (v == nullptr) RETURN(val == nullptr ? 1 : 0);
  if (val == nullptr) RETURN(0);
  if (sep == nullptr) {
    int same = ignorecase ? strcasecmp(v, val) == 0 : std::strcmp(v, val) == 0;
    RETURN(same ? 1 : 0);
  }
  NI_str_array* sar = PLIV_NI_decode_string_list(v, sep);
  if (sar == nullptr) RETURN(0);
  for (int i = 0; i < sar->num; ++i) {
    const char* e = sar->str[i];
    if (e == nullptr) continue;
    if ((ignorecase && strcasecmp(e, val) == 0) || std::strcmp(e, val) == 0) {
      // The list is released on both ways out of the search; the result is an index, so nothing
      // refers to the list afterwards.
      PLIV_free_NI_str_array(sar);
      RETURN(i + 1);
    }
  }
  PLIV_free_NI_str_array(sar);
  RETURN(0);
}

// The table default takes precedence over dflt, which is used only when there is no value or the
// value does not start with a number. With PLIV_FOV_Original unset the result is -1, whatever dflt
// says.
float PLIV_floatEnv(const char* env, float dflt) {
  ENTRY("PLIV_floatEnv");
  const char* v = PLIV_EnvVal(env);
  if (v != nullptr) {
    char* end = nullptr;
    double d = std::strtod(v, &end);
    // strtod leaves end at the start when it finds no number, as for "Auto". Text after a number
    // is ignored, so "0.5x" gives 0.5.
    if (end != v) {
      // values beyond the float range become infinities explicitly
      if (d > 3.4028234663852886e38) RETURN(__builtin_huge_valf());
      // Converting a double outside the range of float is undefined in C++, so both ends are
      // caught before the cast.
      if (d < -3.4028234663852886e38) RETURN(-__builtin_huge_valf());
      RETURN(float(d));
    }
  }
  RETURN(dflt);
}

// Builds one text with an entry per table row. Forms 3 and 4 give cross-referenced documentation
// entries that show defaults only; other forms give a commented listing that ends each entry with
// a setting line. defaults_only matters just for that setting line: when it is 0, a value from the
// environment replaces the default there. The caller frees the text; null means the string builder
// failed.
char* PLIV_env_list_help(int defaults_only, int target_form) {
  ENTRY("PLIV_env_list_help");
  PLIV_STRING* sb = PLIV_StringAppend(nullptr, nullptr);
  if (sb == nullptr) RETURN(nullptr);
  for (int i = 0; i < PLIV_N_ENV; ++i) {
    const PLIV_ENV_SPEC& row = PLIV_env_table[i];
    const char* cur = row.default_value;
    if (!defaults_only) {
      const char* e = std::getenv(row.name);
      if (e != nullptr) cur = e;
    }
    char* curc = ::strdup(cur);
    // Both branches store a heap text here, because PLIV_Sphinx_String_Edit gets the address of
    // the pointer and may put another text in its place. Whatever it holds afterwards is freed
    // below.
    char* help = nullptr;
    if (target_form == 3 || target_form == 4) {
      help = ::strdup(row.help);
      PLIV_Sphinx_String_Edit(&help, target_form, 0);
      sb = PLIV_StringAppend_va(sb, ".. _%s:\n\n:ref:`%s (env)<%s>`: %s\n\n  default value:   %s = %s\n\n", row.name,
                                row.name, row.name, help ? help : "", row.name, row.default_value);
    } else {
      // Continuation lines of the help get their own "//", otherwise they would stand as live
      // lines when the listing is used as a resource file.
      help = PLIV_ReplaceChars(row.help, "\n", "\n//      ");
      PLIV_Sphinx_String_Edit(&help, target_form, 0);
      // Row 0 starts with "// 000-PLIV_ArrowRotAngle:" and ends with "PLIV_ArrowRotAngle = 5" when
      // the variable is unset. That last line has no comment sign, so it is the one
      // PLIV_read_resource_file would take as a setting.
      sb = PLIV_StringAppend_va(sb, "// %03d-%s:\n//     %s\n//     default:   %s = %s\n   %s = %s\n", i, row.name,
                                help ? help : "", row.name, row.default_value, row.name, curc ? curc : "");
    }
    std::free(help);
    std::free(curc);
    // Checked after the two frees, so that a failed append leaves neither text behind.
    if (sb == nullptr) RETURN(nullptr);
  }
  // The closing append may still fail, so sb is checked once more before its text is taken out;
  // only the builder itself is freed.
  sb = PLIV_StringAppend(sb, nullptr);
  if (sb == nullptr) RETURN(nullptr);
  char* s = sb->s;
  std::free(sb);
  RETURN(s);
}

namespace {

// The tokens of one line up to a comment: a token that begins with "!" or
// "//", or a lone "#" ("#NAME" is a token like any other).
std::vector<std::string> line_tokens(const std::string& line) {
  // Splitting at white space means that a value can't contain blanks, and that a comment sign
  // counts only at the start of a token: "A = 1 // x" gives three tokens, while "A = 1//x" keeps
  // "1//x" as the value.
  std::vector<std::string> toks;
  std::istringstream in(line);
  std::string t;
  while (in >> t) {
    if (t[0] == '!' || t.compare(0, 2, "//") == 0 || t == "#") break;
    toks.push_back(t);
  }
  return toks;
}

}  // namespace

// Returns the number of well-formed settings, including those left out because the name was
// already set, or -1 when path is null or the file can't be opened. Both failure exits come before
// the environment mark is touched, so they leave it unchanged.
int PLIV_read_resource_file(const char* path) {
  ENTRY("PLIV_read_resource_file");
  if (path == nullptr) RETURN(-1);
  std::ifstream in(path);
  if (!in) RETURN(-1);
  // Both switches are evaluated once, before the first line is read; setting them inside this file
  // does not change how this file is treated.
  const char* reset = std::getenv("ORNU_ENVIRON_RESET");
  const bool overwrite = reset != nullptr && (reset[0] == 'Y' || reset[0] == 'y');
  const char* quiet = std::getenv("ORNU_ENVIRON_WARNINGS");
  const bool warnings_off = quiet != nullptr && (quiet[0] == 'N' || quiet[0] == 'n');
  bool in_env = false;
  int nused = 0, lineno = 0;
  std::string line;
  std::vector<std::pair<int, std::string>> bad;
  // Holds copies rather than pointers: the tokens are gone after their line, and a later setenv
  // may invalidate what getenv returned.
  struct Kept {
    std::string name, old, value;
  };
  std::vector<Kept> kept;  // values already set, for the notices
  // The name test looks up a setting, which would load the other resource
  // files ahead of this one: lookups see the environment as it stands until
  // this file's settings are in.
  const bool was_done = ORNU_environ_done() != 0;
  ORNU_mark_environ_done();
  while (std::getline(in, line)) {
    ++lineno;
    std::vector<std::string> toks = line_tokens(line);
    if (toks.empty()) continue;
    // Section headers steer the loop: ***ENVIRONMENT switches reading on, another header switches
    // it off, and ***END stops the file. Lines before the first header are therefore ignored.
    if (toks[0].compare(0, 3, "***") == 0) {
      if (toks[0] == "***END") break;
      in_env = toks[0] == "***ENVIRONMENT";
      continue;
    }
    if (!in_env) continue;
    // A line may hold several settings of three tokens each, such as "A = 1 B = 2". The test for a
    // multiple of three comes first and keeps toks[i + 1] and toks[i + 2] within range. The whole
    // line is tested before anything is set, so one bad group drops its neighbours too; "A = 1 0
    // 1" has five tokens and is refused.
    bool ok = toks.size() % 3 == 0;
    for (size_t i = 0; ok && i < toks.size(); i += 3) ok = THD_filename_pure(toks[i].c_str()) && toks[i + 1] == "=";
    if (!ok) {
      bad.emplace_back(lineno, line);
      continue;
    }
    for (size_t i = 0; i < toks.size(); i += 3) {
      const char* name = toks[i].c_str();
      const char* value = toks[i + 2].c_str();
      const char* old = std::getenv(name);
      // Without overwrite the first setting wins, also within one file: after "A = 1", a later "A
      // = 2" finds A set and is only noted. With overwrite the last one wins. An equal value is
      // passed over without a notice.
      if (overwrite || old == nullptr) {
        ::setenv(name, value, 1);
      } else if (toks[i + 2] != old && !warnings_off) {
        kept.push_back({toks[i], old, toks[i + 2]});
      }
      // Counted whether or not the value was stored.
      ++nused;
    }
  }
  // The mark goes back to its earlier state before the messages below, so that the lookups they
  // may cause can load the remaining files as usual.
  if (!was_done) ORNU_unmark_environ_done();
  // reported after the settings are in place: printing a message may load
  // the other resource files, which must not get ahead of this one
  for (const Kept& k : kept)
    INFO_message(
        "Environment variable %s already set to '%s'. Value of '%s' from %s is ignored. \n"
        "To kill such warnings Set ORNU_ENVIRON_WARNINGS to NO",
        k.name.c_str(), k.old.c_str(), k.value.c_str(), path);
  // Malformed lines are reported even when ORNU_ENVIRON_WARNINGS is set to NO, which silences just
  // the notices about values already set.
  for (const auto& [n, text] : bad)
    WARNING_message("%s line %d: not of the form NAME = VALUE; line skipped: %s", path, n, text.c_str());
  RETURN(nused);
}
