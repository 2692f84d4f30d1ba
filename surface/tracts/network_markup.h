// The markup form of tracts, bundles and networks (tract_records.h) and
// tract network files ("<name>.zarl.tract").
//
//   element "tract"   one tract: rows = points, attribute "id", float
//                     columns x, y, z ("Column_Labels" "x;y;z;")
//   element "tracts"  one bundle: one column of VANDREL_TRACT_DATUM rows,
//                     "Column_Labels" "VandrelTract", "Bundle_Tag",
//                     "Bundle_Alt_Tag" (when >= 0), "Bundle_Ends" ("~" for
//                     an empty label)
//   group "network"   "N_tracts", "atlas_space" (with a grid), one part per
//                     bundle (fast form) or per tract (slow form), then the
//                     grid and FA dataset groups ("bundle_aux_dset" "grid" /
//                     "FA")
//   group "network_link"  "network_file": a network file name
//
// Every element or group returned belongs to the caller (NI_free_element);
// every network too (Free_Network).
#pragma once

#include "markup/ni_element.h"
#include "surface/tracts/tract_records.h"

// A new "tract" element, or null for a null tract or a negative count.
NI_element *Tract_2_NIel(const VANDREL_TRACT *tract);
// A new "tracts" element of n tracts, or null (no tracts, n <= 0, or the
// row type cannot be defined).
NI_element *Tracts_2_NIel(const VANDREL_TRACT *tracts, int n);
// A new tract array from a "tract" or "tracts" element (*N_tracts gets
// its length; release with Free_Tract), or null: a null element, another
// name (silently), a "tracts" column of another type, a "tract" element
// whose rows and columns disagree, or no memory (after a message).
VANDREL_TRACT *NIel_2_Tracts(NI_element *nel, int *N_tracts);

// A new "network" group (form 1 fast, 0 slow), or null for a null network
// or one without bundles.
NI_group *Network_2_NIgr(VANDREL_NETWORK *net, int mode);
// A new "network_link" group naming fname (".zarl.tract" appended unless
// present), or null for a null name.
NI_group *Network_link(const char *fname);
// A new network from a "network" (or "bundle") group: one bundle per
// tract element, datasets from the tagged groups; unknown parts are
// reported and skipped.  Null for a null group or another name.
VANDREL_NETWORK *NIgr_2_Network(NI_group *ngr);

// Writes the group to "<name without dataset extension>.zarl.tract" (name
// "no_name" when null), in text when mode contains "text" (any case), else
// binary (mode "NI_fast_binary" when null).  An existing file is replaced
// only when overwriting is allowed.  1 written; 0 after a message.
int Write_NI_Network(NI_group *ngr, const char *name, const char *mode);
// Writes a network in the fast form (mode containing "NI_fast", the
// default) or the slow form ("NI_slow", one bundle only).  1 or 0.
int Write_Network(VANDREL_NETWORK *net, const char *name, const char *mode);
// Writes one bundle as a network of one bundle; the caller keeps it.
int Write_Bundle(VANDREL_BUNDLE *bundle, const char *name, const char *mode);
// The first record of the network file `name` (or "<name>.zarl.tract"),
// or null after a message.
void *Read_NI_Network(const char *name);
// A new network read from a file, or null after a message.
VANDREL_NETWORK *Read_Network(const char *name);
