/*
 * Builds the standard colour maps from a table of key colours, collects them with the user's own
 * map files in one database, and looks maps up there. The database is created by the first lookup
 * by name that finds none, and is then stored for later calls. Standard maps are added before user
 * maps. A standard map that cannot be made destroys the new database, whereas trouble with user
 * maps only gives a warning.
 */
#include "surface/colour/standard_colour_maps.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/file_name_lists.h"
#include "runtime/parsed_names.h"
#include "runtime/pliv_env.h"
#include "surface/colour/colour_map_builders.h"
#include "surface/colour/colour_map_files.h"
#include "surface/colour/default_colour_database.h"
#include "surface/colour/overlay_record.h"
#include "surface/datasets/file_format_codes.h"
#include "surface/datasets/surface_dataset_format_guess.h"
#include "surface/log/printed_reports.h"
#include "surface/log/report.h"

// Maps join the database in this order. The table below also knows matlab_default_byr64 and the
// three oldroi names, which can be made by name but are not put into the database from here.
const char *const PLIV_StandardMapBuildList[12] = {"rgybr20", "bgyr19", "gray02", "gray_i02", "gray20",   "ngray20",
                                                   "bw20",    "byr64",  "bgyr64", "ygbrp256", "ygbrp128", "ygbrp64"};

namespace {

struct Rgb {
  float r, g, b;
};

// Recipe for one map: key colours and, optionally, the row at which each one sits.
struct StandardMap {
  const char *name;
  std::vector<Rgb> fid;
  // When filled it needs one entry for each key colour, because only the number of colours is
  // passed on with it. In the table the rows run from 0 to ncols - 1, such as 0 to 63 for 64
  // colours.
  std::vector<int> rows;  // empty: equal segments
  // Used with skip_last only for maps of equal segments; a map with explicit rows is built without
  // either.
  int ncols;
  // Set only for rgybr20, whose first and last key colours are both red.
  bool skip_last;
};

// The table is built on the first call and lives until the program ends, so pointers to its
// entries stay valid.
const std::vector<StandardMap> &standard_maps() {
  static const Rgb red{1, 0, 0}, green{0, 1, 0}, blue{0, 0, 1}, yellow{1, 1, 0}, cyan{0, 1, 1}, purple{1, 0, 1},
      black{0, 0, 0}, white{1, 1, 1};
  static const std::vector<Rgb> byr = {{0, 0, 0.5625f},    {0, 0, 1}, {0, 0.5f, 1}, {0, 1, 1}, {0.5f, 1, 0.5625f},
                                       {0.5625f, 1, 0.5f}, {1, 1, 0}, {1, 0.5f, 0}, {1, 0, 0}, {0.5625f, 0, 0}};
  static const std::vector<Rgb> bgyr = {{0, 0, 0.5625f}, {0, 0, 1}, {0, 0.5f, 1}, {0, 1, 1}, {0, 0.5f, 0},
                                        {0, 1, 0},       {1, 1, 0}, {1, 0.5f, 0}, {1, 0, 0}, {0.5625f, 0, 0}};
  static const std::vector<Rgb> ygbrp = {yellow, green, blue, red, cyan, purple};
  static const std::vector<int> byr_rows = {0, 7, 15, 23, 31, 32, 40, 48, 56, 63};
  static const std::vector<int> bgyr_rows = {0, 7, 15, 18, 24, 32, 43, 48, 56, 63};
  static const std::vector<int> r256 = {0, 50, 100, 150, 200, 255};
  static const std::vector<int> r128 = {0, 25, 50, 75, 100, 127};
  static const std::vector<int> r64 = {0, 12, 25, 33, 50, 63};
  static const std::vector<StandardMap> table = {
      {"rgybr20", {red, green, blue, yellow, red}, {}, 20, true},
      {"bgyr19", {blue, green, yellow, red}, {}, 19, false},
      {"gray02", {{0.4f, 0.4f, 0.4f}, {0.7f, 0.7f, 0.7f}}, {}, 2, false},
      {"gray_i02", {{0.7f, 0.7f, 0.7f}, {0.4f, 0.4f, 0.4f}}, {}, 2, false},
      {"gray20", {{0.3f, 0.3f, 0.3f}, {0.8f, 0.8f, 0.8f}}, {}, 20, false},
      {"ngray20", {{0.3f, 0.3f, 0.3f}, {0.8f, 0.8f, 0.8f}}, {}, 20, false},
      {"bw20", {black, white}, {}, 20, false},
      {"byr64", byr, byr_rows, 64, false},
      {"matlab_default_byr64", byr, byr_rows, 64, false},
      {"bgyr64", bgyr, bgyr_rows, 64, false},
      {"ygbrp256", ygbrp, r256, 256, false},
      {"oldroi256", ygbrp, r256, 256, false},
      {"ygbrp128", ygbrp, r128, 128, false},
      {"oldroi128", ygbrp, r128, 128, false},
      {"ygbrp64", ygbrp, r64, 64, false},
      {"oldroi64", ygbrp, r64, 64, false},
  };
  return table;
}

}  // namespace

PLIV_COLOR_MAP *PLIV_MakeStandardMap(const char *Name) {
  static const char FuncName[] = "PLIV_MakeStandardMap";
  const StandardMap *sm = nullptr;
  // A null name skips the search and ends in the same message as an unknown one.
  if (Name != nullptr)
    for (const StandardMap &m : standard_maps())
      if (std::strcmp(m.name, Name) == 0) sm = &m;
  if (sm == nullptr) {
    std::fprintf(stderr, "Error %s: Unrecognized color map name.\n", FuncName);
    return nullptr;
  }
  // The builders take an array of pointers to colours, so the components are laid out flat, colour
  // 2 at positions 6 to 8, and fid points into that storage. It gets its full size first, since
  // growing it later would leave those pointers dangling.
  std::vector<float> store(sm->fid.size() * 3);
  std::vector<float *> fid(sm->fid.size());
  for (size_t i = 0; i < sm->fid.size(); ++i) {
    store[3 * i] = sm->fid[i].r;
    store[3 * i + 1] = sm->fid[i].g;
    store[3 * i + 2] = sm->fid[i].b;
    fid[i] = &store[3 * i];
  }
  const int n = static_cast<int>(fid.size());
  // Explicit rows select the second builder; otherwise the colours are spread over ncols in equal
  // segments.
  PLIV_COLOR_MAP *cm = sm->rows.empty() ? PLIV_Sorvant(fid.data(), n, 0, sm->ncols, sm->skip_last ? 1 : 0, Name)
                                        : PLIV_Sorvant_v2(fid.data(), n, 0, sm->rows.data(), 0, Name);
  if (cm == nullptr) std::fprintf(stderr, "Error %s: Failed to create CM.\n", FuncName);
  return cm;
}

// Returns a new database without storing it as the shared one; database_on_need does that.
PLIV_ORNU_COLORS *PLIV_Build_Color_maps(void) {
  static const char FuncName[] = "PLIV_Build_Color_maps";
  PLIV_ORNU_COLORS *db = PLIV_Get_ORNU_Default_Color_Maps();
  if (db == nullptr) return nullptr;
  for (const char *name : PLIV_StandardMapBuildList) {
    PLIV_COLOR_MAP *cm = PLIV_MakeStandardMap(name);
    if (cm == nullptr) {
      PLIV_SL_Crit("Failed to create standard maps");
      PLIV_DestroyOrnuColors(db);
      return nullptr;
    }
    db->CMv = PLIV_Add_ColorMap(cm, db->CMv, &db->N_maps);
    if (db->CMv == nullptr) {
      PLIV_SL_Crit("Failed in PLIV_Add_ColorMap");
      PLIV_DestroyOrnuColors(db);
      return nullptr;
    }
  }
  // User map files join only from the directory PLIV_CmapsDir names (the
  // working directory too only when it is named there).
  const char *dir = PLIV_EnvVal("PLIV_CmapsDir");
  // The value "None" turns user maps off, just as an unset variable does.
  if (dir != nullptr && std::strcmp(dir, "None") != 0) {
    // After a failure the database is still returned, including the user maps that were added
    // before it.
    if (PLIV_LoadUserCmapsDir(dir, db) < 0)
      PLIV_report_printed(MLK_Warning, FuncName, __FILE__, __LINE__, "Failed reading user colormaps\n");
  }
  return db;
}

// Returns the number of maps taken from the directory, 0 if no regular file matches, or -1 for bad
// arguments or a 1D map that cannot be read.
int PLIV_LoadUserCmapsDir(const char *dname, PLIV_ORNU_COLORS *db) {
  static const char FuncName[] = "PLIV_LoadUserCmapsDir";
  if (dname == nullptr || dname[0] == '\0' || db == nullptr) return -1;
  std::string pattern = dname;
  if (pattern.back() != '/') pattern += '/';
  pattern += "*.cmap";
  THD_STRING_LIST *all = THD_get_wildcard_filenames(pattern.c_str());
  THD_STRING_LIST *files = all ? THD_extract_regular_files(all) : nullptr;
  // The wildcard list is no longer needed once the regular files are extracted; from here each
  // exit has only the second list to destroy.
  if (all != nullptr) THD_destroy_string_list(all);
  if (files == nullptr) return 0;
  int count = 0;
  for (int i = 0; i < files->num; ++i) {
    const char *name = files->ar[i];
    if (name == nullptr) continue;
    // The format decides how a failure is treated: an unreadable file of formats 1 to 3 is
    // skipped, one of format 4 ends the whole loading, and any other format is reported and
    // skipped.
    const int form = PLIV_GuessFormatFromExtension(name, nullptr);
    PLIV_COLOR_MAP *cm = nullptr;
    if (form >= 1 && form <= 3) {
      cm = PLIV_Read_Color_Map_ZARL(name);
      if (cm == nullptr) continue;
    } else if (form == 4) {
      cm = PLIV_Read_Color_Map_1D(name);
      if (cm == nullptr) {
        PLIV_report_printed(MLK_Error, FuncName, __FILE__, __LINE__, "Could not load colormap.");
        THD_destroy_string_list(files);
        return -1;
      }
    } else {
      PLIV_report_printed(MLK_Error, FuncName, __FILE__, __LINE__,
                          "Format not recognized.\nI won't try to guess.\nDo use the proper extension.");
      continue;
    }
    if (cm->Name == nullptr) {  // a markup map without a stored name takes its file's
      cm->Name = strdup(name);
      if (cm->Name == nullptr) {
        PLIV_Free_ColorMap(cm);
        continue;
      }
    }
    PLIV_PARSED_NAME *pn = PLIV_ParseFname(cm->Name, nullptr);
    if (pn != nullptr && pn->FileName_NoExt != nullptr) {
      // The copy is made before the old name is freed, so if parsing or copying fails the map
      // keeps the name it had. It also has to be separate from pn, which is released just below.
      char *nn = strdup(pn->FileName_NoExt);
      if (nn != nullptr) {
        std::free(cm->Name);
        cm->Name = nn;
      }
    }
    PLIV_Free_Parsed_Name(pn);
    db->CMv = PLIV_Add_ColorMap(cm, db->CMv, &db->N_maps);
    ++count;
  }
  THD_destroy_string_list(files);
  return count;
}

namespace {
// Stores a database only when the build succeeded, so a failed build can be tried again by the
// next lookup.
PLIV_ORNU_COLORS *database_on_need() {
  PLIV_ORNU_COLORS *db = PLIV_ColorDb_Get();
  if (db == nullptr) {
    db = PLIV_Build_Color_maps();
    if (db != nullptr) PLIV_ColorDb_Set(db);
  }
  return db;
}
}  // namespace

// Gives null without a message of its own when the name is unknown. The map returned is the
// database's own entry, not a copy, so the caller must not free it.
PLIV_COLOR_MAP *PLIV_FindNamedColMap(const char *Name) {
  PLIV_ORNU_COLORS *db = database_on_need();
  if (db == nullptr || db->CMv == nullptr || Name == nullptr) return nullptr;
  const int i = PLIV_Find_ColorMap(Name, db->CMv, db->N_maps, -2);
  return i < 0 ? nullptr : db->CMv[i];
}

// Unlike the lookups by name, this does not build a database: until one has been stored, every
// index gives null. Valid indices run from 0 to N_maps - 1.
PLIV_COLOR_MAP *PLIV_FindCodedColMap(int i) {
  PLIV_ORNU_COLORS *db = PLIV_ColorDb_Get();
  if (db == nullptr || db->CMv == nullptr) return nullptr;
  if (i < 0 || i >= db->N_maps) return nullptr;
  return db->CMv[i];
}

PLIV_COLOR_MAP *PLIV_CmapOfPlaneName(const char *cmapname) {
  static const char FuncName[] = "PLIV_CmapOfPlane";
  if (cmapname == nullptr) {
    PLIV_SL_Err("NULL Colormap name");
    return nullptr;
  }
  // A plane marked "explicit" has no map, so null comes back without a message here; the other
  // null results are reported.
  if (std::strcmp(cmapname, "explicit") == 0) return nullptr;
  PLIV_ORNU_COLORS *db = database_on_need();
  if (db == nullptr) {
    PLIV_SL_Err("Can't build color maps");
    return nullptr;
  }
  // A database without a map list counts as a failed search and gets the same message.
  const int i = db->CMv ? PLIV_Find_ColorMap(cmapname, db->CMv, db->N_maps, -2) : -1;
  if (i < 0) {
    PLIV_SL_Err("Failed to find ColMap");
    return nullptr;
  }
  return db->CMv[i];
}

// Only the plane pointer is checked here; a plane whose map name is null is reported by the
// function it calls.
PLIV_COLOR_MAP *PLIV_CmapOfPlane(const PLIV_OVERLAYS *Sover) {
  static const char FuncName[] = "PLIV_CmapOfPlane";
  if (Sover == nullptr) {
    PLIV_SL_Err("NULL Sover");
    return nullptr;
  }
  return PLIV_CmapOfPlaneName(Sover->cmapname);
}
