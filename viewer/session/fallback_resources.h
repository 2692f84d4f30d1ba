// The X resource lines the viewer application falls back on when no
// resource file sets them, one set per colour scheme of the common fields
// (PLIV_ColorPatternCode: 0 DEFAULT, 1 EURO, 2 ORNU, 3 REDUDEZ, 4 PRINT).
#pragma once

// The null-terminated resource lines ("key: value") of scheme; any code
// other than 1 to 4 gives the DEFAULT lines.  Static storage, never freed;
// typed as the toolkit's fallback-resource argument.
char **PLIV_fallback_resources_of(int scheme);
// The lines of the scheme in force (PLIVg_CF's colour pattern, EURO when
// no common fields exist).
char **PLIV_get_fallbackResources(void);
