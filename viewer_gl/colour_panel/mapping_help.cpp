// Help names, hints and help texts of the colour-mapping panel's widgets.
// The viewer records come before the X headers (their macros clash).
#include "viewer/objects/object_controller.h"
// X after the viewer records.
#include <cstdio>
#include <cstring>
#include <string>

#include "viewer_gl/colour_panel/cmap_panel.h"
#include "viewer_gl/controls/widget_help.h"

namespace {

// These are compared with the int at the start of the object an ado pointer refers to, so each
// value must equal the kind code stored there. Any other code, and the 0 used for a null ado,
// counts as a kind without texts of its own.
enum : int { kSurface = 1, kVolume = 15, kGraphLink = 24 };

// One entry; a null kind-specific text falls back to the common one.
struct HelpEntry {
  // The key callers pass, matched exactly and in full; it also ends the help name built for the
  // widget, so changing it changes both.
  const char *what;
  const char *hint;
  const char *help;  // null: the hint
  // The rows of the table are filled by position: both hints come before both helps, volume before
  // graph. A row that stops early leaves the rest null, so a row needing only a graph help must
  // write nullptr for the three members before it.
  const char *volume_hint = nullptr, *graph_hint = nullptr;
  const char *volume_help = nullptr, *graph_help = nullptr;
};

// Shared ending of the three column texts. Adjacent literals are joined with nothing between them,
// so a line break in the shown text exists only where \n is written. The text has to suit all
// three columns.
const char kSelectorTail[] =
    "The 'v' toggle on the right of the selector must be on for the column to act.\n"
    "The value of the column at the selected datum is shown in the 'Val' table of the Xhair Info section.\n"
    "A right click on the selector's title opens a list chooser, handy when there are many columns.\n"
    "When the number of columns reaches PLIV_ArrowFieldSelectorTrigger (200 by default) the selector "
    "becomes an arrow field holding the column index.";

// This string and the two after it own the characters that the table below points to through
// c_str(). They must stay above the table, since objects in one source file are initialised in
// order of definition, and must stay const, since a changed string could leave the table with a
// dangling pointer.
const std::string kIHelp = std::string(
                               "Select the intensity (I) column, aka sub-brick.\n"
                               "Values in the I column are the ones mapped to colours.\n") +
                           kSelectorTail;
const std::string kTHelp = std::string(
                               "Select the threshold (T) column, aka sub-brick.\n"
                               "A datum is not coloured when T(n) < Tscale, or |T(n)| < Tscale with '|T|' on,\n"
                               "Tscale being the value of the threshold scale.\n") +
                           kSelectorTail;
const std::string kBHelp = std::string(
                               "Select the brightness (B) column, aka sub-brick.\n"
                               "Values in the B column modulate the brightness of the colours, as set by the\n"
                               "'B' row of the clipping table.\n") +
                           kSelectorTail;

// Searched from the top, so with a repeated key the later row would never be found. Because the
// rows take pointers from strings built at start-up, lookups must not run before this file's
// static objects are initialised.
const HelpEntry kEntries[] = {
    {"I", "Select Intensity (I) column, aka sub-brick. (BHelp for more)", kIHelp.c_str()},
    {"T", "Select Threshold (T) column, aka sub-brick. (BHelp for more)", kTHelp.c_str(),
     "Select Threshold (T) column, aka sub-brick.  (BHelp for more)"},
    {"B", "Select Brightness (B) column, aka sub-brick. (BHelp for more)", kBHelp.c_str()},
    {"I->v", "View (ON)/Hide Dset node colors", nullptr, "View (ON)/Hide volume voxel colors",
     "View (ON)/Hide graph edge colors", "View (ON)/Hide Dset voxel colors", "View (ON)/Hide Dset edge colors"},
    {"T->v", "Apply (ON)/Ignore thresholding", nullptr},
    {"B->v", "View (ON)/Ignore brightness modulation", nullptr},
    {"IxT", "Set I, T selection linking modes.",
     "Set the linking of the I and T selections:\n"
     "None: nothing is linked.\n"
     "Same: T follows I; choosing an I column chooses the same column for T.\n"
     "Stat: T follows I to the statistic that goes with it, matched by the column labels.\n"
     "The environment variable PLIV_IxT_LinkMode sets the preferred mode."},
    {"SetRangeTable", "Node colorization parameters", "Set parameters for mapping node data onto color scale",
     "Voxel colorization parameters", "Edge colorization parameters",
     "Set parameters for mapping data onto color scale", "Set parameters for mapping edge data onto color scale"},
    {"Col", "Switch between color mapping modes.",
     "How values between the Min and Max of the I row map to colours:\n"
     "Int: the colour is interpolated linearly between the map's colours.\n"
     "NN: the nearest colour, icol = floor((V-Vmin)/Vrange * Ncol), clipped to 0..Ncol-1.\n"
     "Dir: the value itself is the index, icol = floor(V), clipped likewise;\n"
     "     the clipping range is of no use in this mode."},
    {"Bias", "Coordinate bias direction",
     "Coordinate bias direction:\n"
     "-: none\n"
     "x: along the X axis\n"
     "y: along the Y axis\n"
     "z: along the Z axis\n"
     "n: along the node's normal\n"
     "The amount of bias is set in the 'C' row of the clipping table."},
    {"Cmp", "Switch between available color maps. (BHelp for more)",
     "Switch between the available color maps.\n"
     "When there are too many maps for the menu button, a right click over the 'Cmp' label brings up a "
     "chooser with a slider bar.\n"
     "More help is available with ctrl+h while the pointer is over the colour map."},
    {"Cmp->New", "Load new colormap",
     "Load a new colour map from a file; a map of the same name replaces the one loaded before.\n"
     "For the file format see the section of option -cmapfile in 'Huemark -help'.\n"
     "For example, a map of three rows:\n"
     "   0 0 1\n"
     "   1 1 1\n"
     "   1 0 0\n"
     "saved as cmap_test.1D.cmap goes from blue through white to red.\n"
     "Maps can also be loaded at start-up from the directory PLIV_CmapsDir; the maps of retinotopy "
     "datasets are set with PLIV_RetinoAngle_DsetColorMap and PLIV_VFR_DsetColorMap."},
    {"abs_T", "Absolute threshold ON/OFF",
     "Off: data with T(n) < Tscale are masked.\n"
     "On: data with |T(n)| < Tscale are masked.\n"
     "Tscale is the value of the threshold scale, T(n) the datum's value in the threshold column."},
    {"sym_I", "Intensity range symmetry about 0 ",
     "On: the intensity clipping range is forced to run from -val to val.\n"
     "Off: the range is free."},
    {"shw_0", "Color masking of nodes with intensity = 0 ",
     "On: zero intensities are mapped like any other value.\n"
     "Off: data with zero intensity are masked (not coloured)."},
    {"Cmap->scale", "Set the threshold for 'T' values",
     "Set threshold value to determine which nodes/voxels/edges will get colored"
     "Voxels for which the value in the 'T' sub-brick is below that of the threshold will not get colored."},
    {"Cmap->pval", "Nominal p-value per node; FDR q-value",
     "Shows the estimated significance\n(p-value) of the threshold above,\nif possible.\n"
     "If not possible, the label shows '[N/A]' instead.\n"
     "p-values are shown in a short form: 1.2-7 means 1.2 x 10^-7.\n"
     "The p-value is per datum (node, voxel or edge), not corrected for multiple comparisons.\n"
     "When FDR curves are stored in the dataset's header, the FDR q-value is shown too."},
    {"Cmap->bar", "Colorbar for 'I' values",
     "Colorbar used for colorizing values in 'I' sub-brick.\n"
     "The values mapped are those of the intensity column, within the range set in the 'I' row of the "
     "clipping table.\n"
     "Press ctrl+h with the pointer over the colour bar for the keys it answers."},
};

// Entries whose help name is complete as written: no part of it is derived from the object, and
// the texts are the same for every kind.
struct FixedEntry {
  const char *name, *hint, *help;
};

// By the formulas in this text, T = 0.8 and O(o) = 0.4 give an opacity of 0.5 in the linear case
// and 0.25 in the quadratic one.
const FixedEntry kAlpha = {"SurfCont->AlphaOpacityFalloff_tb", "Alpha: use transparent threshold",
                           "Use transparency (alpha) threshold.\n"
                           "Off: the overlay opacity O(o) is used unchanged, from 0 to 1.\n"
                           "On: with T the threshold of the sliding bar, the opacity becomes 1 where O(o) is at "
                           "least T, and O(o)/T (linear case) or (O(o)/T)^2 (quadratic case) below it."};
const FixedEntry kBox = {"SurfCont->BoxOutlineThresh_tb", "'Boxes: outline threshold regions",
                         "Box outline thresholded regions.\n"
                         "Off: thresholded regions are told apart by colour against grey-scale, by different "
                         "colours, or not at all.\n"
                         "On: thresholded regions are outlined by black voxels."};

// Returns a pointer into the static table, valid for the rest of the program, or null for an
// unknown key. The key itself must not be null, because strcmp reads it.
const HelpEntry *find(const char *what) {
  for (const HelpEntry &e : kEntries)
    if (std::strcmp(e.what, what) == 0) return &e;
  return nullptr;
}

}  // namespace

// Joins three parts with "->": the controller name of the object's kind, the mapping section and
// the key. A null ado is accepted and treated as kind 0, but what must not be null; the
// registering function checks that before calling.
std::string PLIV_MappingHelpName(void *ado, const char *what) {
  const int kind = ado != nullptr ? *static_cast<int *>(ado) : 0;
  // The colour-map menu is named for surfaces, volumes and graphs only.
  if (std::strcmp(what, "Cmp") == 0 && kind != kSurface && kind != kVolume && kind != kGraphLink)
    return "WhatIsThisFor->Cmp";
  // May be null for a kind without a controller name; the fallback is put in when the name is
  // formatted.
  const char *W = PLIV_do_type_2_contwname(kind);
  const char *M = kind == kGraphLink ? "GDset_Mapping" : "Dset_Mapping";
  // Room for 62 characters and the terminator; snprintf cuts anything longer, so two long keys
  // could end up with the same name. With the fallback first part,
  // "WhatIsThisFor->Dset_Mapping->SetRangeTable" takes 42.
  char name[63];
  std::snprintf(name, sizeof name, "%s->%s->%s", W != nullptr ? W : "WhatIsThisFor", M, what);
  return name;
}

// False for a null widget or key and for a key in neither the table nor the two fixed entries;
// otherwise the result is that of the registration call. A null ado gets the common texts.
bool PLIV_RegisterMappingHelp(Widget w, void *ado, const char *what) {
  if (w == nullptr || what == nullptr) return false;
  const int kind = ado != nullptr ? *static_cast<int *>(ado) : 0;
  // Tested before the table search because these two keys have no row there and would be turned
  // down as unknown.
  if (std::strcmp(what, "AlphaOpacityFalloff_tb") == 0 || std::strcmp(what, "BoxOutlineThresh_tb") == 0) {
    // One letter is enough here, as the condition above lets through just two keys and they begin
    // with A and B. A third fixed key would need a full comparison.
    const FixedEntry &e = what[0] == 'A' ? kAlpha : kBox;
    return PLIV_Register_Widget_Help(w, PLIV_HELP_WIDGET, e.name, e.hint, e.help);
  }
  const HelpEntry *e = find(what);
  if (e == nullptr) return false;
  // Start from the common texts; the kind-specific ones replace them one at a time, so a row may
  // override the hint and keep the common help, as the volume hint of "T" does.
  const char *hint = e->hint, *help = e->help;
  if (kind == kVolume) {
    if (e->volume_hint) hint = e->volume_hint;
    if (e->volume_help) help = e->volume_help;
  } else if (kind == kGraphLink) {
    if (e->graph_hint) hint = e->graph_hint;
    if (e->graph_help) help = e->graph_help;
  }
  // Has to follow the choice by kind, so that a missing help takes the hint already chosen for
  // this kind. "T->v" has no help at all and shows "Apply (ON)/Ignore thresholding" as both.
  if (help == nullptr) help = hint;
  std::string name = PLIV_MappingHelpName(ado, what);
  // The range block of surfaces is entered as a section, under the name
  // the help files have always used for it.
  int entry_kind = PLIV_HELP_WIDGET;
  // Volumes keep the plain widget entry and the built name. Graph links and the remaining kinds
  // become a container but also keep the built name; the fixed one is for surfaces alone.
  if (std::strcmp(what, "SetRangeTable") == 0 && kind != kVolume) {
    entry_kind = PLIV_HELP_CONTAINER;
    if (kind == kSurface) name = "SurfContCont->Dset_Mapping->SetRangeTable";
  }
  // The characters of name last only until this function returns, whereas hint and help point to
  // text that lives as long as the program.
  return PLIV_Register_Widget_Help(w, entry_kind, name.c_str(), hint, help);
}
