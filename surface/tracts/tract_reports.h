// Text summaries of tracts, bundles and networks (tract_records.h), as the
// object reports show them.  Each shows a limited number of items and ends
// with a line on the items not shown ("... 2 points remain in tract.").
// The text is new and belongs to the caller (free).
#pragma once

#include "surface/tracts/tract_records.h"

// Detail < 0: every point; 0: five points of a tract of five or more
// (else all); > 0: that many.  "NULL tract pointer" for a null tract.
char *PLIV_Vandrel_Tract_Info(const VANDREL_TRACT *tract, int detail);
// Detail < 0 or above the tract count: every tract; 0: at most five;
// otherwise that many, each shown with the same detail.
char *PLIV_Vandrel_Bundle_Info(const VANDREL_BUNDLE *bundle, int detail);
// Recounts the network's totals first (caches refreshed); bundle limit
// < 0: every bundle, 0: at most five, > 0: that many.
char *PLIV_Vandrel_Network_Info(VANDREL_NETWORK *net, int N_bundles_max, int detail);
