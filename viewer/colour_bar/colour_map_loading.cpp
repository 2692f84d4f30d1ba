/*
 * Reads a colour-map file, registers the map in the process's colour database and, when an object
 * is given, shows the map on it. PLIV_LoadCmapFile_eng only picks a reader by extension and
 * returns a new map; PLIV_LoadCmapFile adds the database and the widgets around it. The order
 * matters: the map is named and added first, then the menu is rebuilt, and only then is the choice
 * made, because the choice searches the menu's buttons by name.
 */
#include "viewer/colour_bar/colour_map_loading.h"

#include <cstdlib>
#include <cstring>

#include "runtime/file_extensions.h"
#include "runtime/parsed_names.h"
#include "surface/colour/colour_database.h"
#include "surface/colour/colour_map_files.h"
#include "surface/colour/standard_colour_maps.h"
#include "surface/datasets/file_format_codes.h"
#include "surface/datasets/object_type_names.h"
#include "surface/datasets/surface_dataset_format_guess.h"
#include "surface/log/printed_reports.h"
#include "surface/log/report.h"
#include "surface/objects/surface_object.h"
#include "viewer/colour_bar/colour_map_switching.h"
#include "viewer/colour_bar/widget_ops.h"
#include "viewer/objects/abstract_objects.h"
#include "viewer/objects/contralateral_objects.h"
#include "viewer/objects/object_accessors.h"

namespace {

// Builds the standard maps on first use, so the first load may come before anything else has
// needed the database. Null after a failed build, which the caller must check.
PLIV_ORNU_COLORS *database(const char *FuncName) {
  if (PLIV_ColorDb_Get() == nullptr) PLIV_ColorDb_Set(PLIV_Build_Color_maps());
  if (PLIV_ColorDb_Get() == nullptr) PLIV_SL_Err("Failed to build color maps.\n");
  return PLIV_ColorDb_Get();
}

// Renames the map after the file-name part of its name without directory
// and last extension ("x.1D.cmap" names "x.1D") and adds it; a map read
// without a name of its own takes the file's.
void add_named(PLIV_ORNU_COLORS *db, PLIV_COLOR_MAP *CM, const char *fname) {
  if (CM->Name == nullptr) CM->Name = strdup(fname);
  const char *base = CM->Name != nullptr ? PLIV_FnameGet(CM->Name, "fne", nullptr) : nullptr;
  // An empty file part leaves the map under the name it has. Otherwise the copy is made before the
  // free, because base was derived from CM->Name.
  if (base != nullptr && *base != '\0') {
    char *copy = strdup(base);
    std::free(CM->Name);
    CM->Name = copy;
  }
  db->CMv = PLIV_Add_ColorMap(CM, db->CMv, &db->N_maps);
}

}  // namespace

PLIV_COLOR_MAP *PLIV_LoadCmapFile_eng(const char *fname) {
  static const char FuncName[] = {"PLIV_LoadCmapFile_eng"};
  if (fname == nullptr || !PLIV_filexists(fname)) {
    PLIV_S_Err("File not found");
    return nullptr;
  }
  const int form = PLIV_GuessFormatFromExtension(fname, nullptr);
  // A null from this reader is passed on without a message here; PLIV_LoadCmapFile reports it.
  if (form == PLIV_ASCII_ZARL || form == PLIV_BINARY_ZARL || form == PLIV_ZARL) return PLIV_Read_Color_Map_ZARL(fname);
  if (form == PLIV_1D) {
    PLIV_COLOR_MAP *CM = PLIV_Read_Color_Map_1D(fname);
    if (CM == nullptr) PLIV_S_Err("Could not load colormap.");
    return CM;
  }
  PLIV_S_Err("Format not recognized.\nI won't try to guess.\nDo use the proper extension.");
  return nullptr;
}

void PLIV_LoadCmapFile(const char *fname, void *ado) {
  static const char FuncName[] = {"PLIV_LoadCmapFile"};
  PLIV_ORNU_COLORS *db = database(FuncName);
  if (db == nullptr) return;
  // Checked here as well as in the reader, so that a missing file ends with its own message and
  // not with the advice about extensions below.
  if (fname == nullptr || !PLIV_filexists(fname)) {
    PLIV_SLP_Err("File not found");
    return;
  }
  PLIV_COLOR_MAP *CM = PLIV_LoadCmapFile_eng(fname);
  if (CM == nullptr) {
    PLIV_SLP_Err(
        "Failed to load cmap. File format may not have been\nrecognized from filename extension.\nUse either "
        ".1D.cmap or .zarl.cmap for name extension.\n");
    return;
  }
  add_named(db, CM, fname);
  const PLIV_ColourBarWidgetOps &ops = PLIV_colour_bar_widget_ops();
  // A chooser on the screen is closed and, with an object, refilled and
  // shown again.
  const bool was_shown = ops.cmap_chooser_shown();
  if (was_shown) ops.close_cmap_chooser();
  // Without an object the map is only in the database, and a chooser that was open stays closed.
  if (ado == nullptr) return;
  ops.refresh_cmap_chooser(ado, was_shown);
  ops.rebuild_cmap_menu(ado);
  // CM->Name is by now the shortened name given by add_named, "x.1D" for "x.1D.cmap", not the path
  // that was read.
  if (!PLIV_SetCmapMenuChoice(ado, CM->Name)) PLIV_SL_Err("Failed in PLIV_SetCmapMenuChoice");
  if (!PLIV_SwitchColPlaneCmap(ado, CM)) PLIV_SL_Err("Failed in PLIV_SwitchColPlaneCmap");
  PLIV_CB_UpdateLabelField(ado);
}
