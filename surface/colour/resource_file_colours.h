// Colours and palettes that users define in the ***COLORS and ***PALETTES
// sections of a resource file (~/.ornurc or a colour-database file):
//
//   ***COLORS
//     qblue = #804cff        ! label, separator, colour text or "none"
//   ***PALETTES
//     mypal [3]              ! "[n]" signed, "[n+]" positive, n in 2..20
//       1.0 -> red           ! n panes, top first: fraction, separator,
//       0.0 -> none          ! colour label already in the database
//      -1.0 -> blue
//
// Comments start with '!' or "//" and run to the end of the line; other
// sections are skipped.
#pragma once

#include "surface/colour/colour_database.h"

// Adds the file's colours and palettes (maps named LABEL_pN or LABEL_nN) to
// the database.  The number of palettes added, or -1 after a message naming
// the file (unreadable or empty file, bad label, missing or bad "[n]");
// what was added before a failure stays.
int PLIV_ORNU_Extract_Colors(const char *fname, PLIV_ORNU_COLORS *db);
