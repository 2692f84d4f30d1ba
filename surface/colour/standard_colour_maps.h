// The standard colour maps built into the code, the assembly of the
// process's colour database (defaults, standard maps, the user's map
// files) and the look-ups through which the rest of the library finds maps.
//
//   PLIV_COLOR_MAP *cm = PLIV_FindNamedColMap("byr64");   // the database's own
//   PLIV_COLOR_MAP *mine = PLIV_MakeStandardMap("bgyr19"); // caller's copy
//   PLIV_Free_ColorMap(mine);
#pragma once

#include "surface/colour/colour_database.h"

struct PLIV_OVERLAYS;

// A new map (caller frees) of one of the sixteen standard names: rgybr20,
// bgyr19, gray02, gray_i02, gray20, ngray20, bw20, byr64,
// matlab_default_byr64, bgyr64, ygbrp256, oldroi256, ygbrp128, oldroi128,
// ygbrp64, oldroi64.  Null after "Unrecognized color map name." or when the
// map cannot be built.
PLIV_COLOR_MAP *PLIV_MakeStandardMap(const char *Name);

// The names of the standard maps added to every database, in order.
extern const char *const PLIV_StandardMapBuildList[12];

// A newly built database (caller owns it): the default content, the twelve
// standard maps of the build list, then the map files of the directory in
// PLIV_CmapsDir (unless unset or "None"; the working directory's map files
// join only when it is named there).  Null after a critical
// message when the defaults or a standard map cannot be made.
PLIV_ORNU_COLORS *PLIV_Build_Color_maps(void);

// Adds the regular files DIR/*.cmap (".zarl.cmap" markup, ".1D.cmap" text)
// to the database, each renamed to its file name without the last
// extension (same name and sign replaces in place).  Returns the number
// added, 0 when there is none, -1 for a missing argument or a text map file
// that cannot be read (maps added before stay).
int PLIV_LoadUserCmapsDir(const char *dname, PLIV_ORNU_COLORS *db);

// The process database's map named `Name` (first of any sign), building the
// database on first need; null when absent (silent).  Never free it.
PLIV_COLOR_MAP *PLIV_FindNamedColMap(const char *Name);

// The map at position `i` of the process database, or null (also before the
// database is built; this look-up never builds it).
PLIV_COLOR_MAP *PLIV_FindCodedColMap(int i);

// The map an overlay plane names by its colour-map name: null for
// "explicit" (silent), and after a logged error for a null name ("NULL
// Colormap name"), a database that cannot be built or an unknown name
// ("Failed to find ColMap").  The database's own map.
PLIV_COLOR_MAP *PLIV_CmapOfPlaneName(const char *cmapname);

// The map of an overlay plane (its cmapname), as PLIV_CmapOfPlaneName; null
// also after a logged "NULL Sover" for a null plane.  The database's own.
PLIV_COLOR_MAP *PLIV_CmapOfPlane(const PLIV_OVERLAYS *Sover);
