// Graph edges that stand for tract bundles: the tract network a graph
// dataset carries or links to, the table from bundle tags to the network's
// "tracts" elements, and the geometry of one such element for drawing and
// picking.
#pragma once

#include <vector>

#include "markup/ni_element.h"
#include "surface/datasets/surface_dataset.h"
#include "surface/tracts/tract_records.h"
#include "viewer/records/auxiliary_records.h"

// Sets the graph record's network and fills its tag table.  The network is
// the dataset's own group part named "network"; else, when the dataset has
// a "network_link" part, the group read from the file its "network_file"
// attribute names (a plain file name, no directory part, looked up in the
// dataset's own directory; the record owns that group); else the dataset's
// own group.  A link without the attribute, naming no file found, or whose
// file cannot be read as a network group is reported and the dataset's own
// group is used.  Every "tracts" element of tract rows among the container's
// parts adds its "Bundle_Tag" ("Loose tracts element in dataset" without
// one), and its "Bundle_Alt_Tag" when present, pointing at its part index;
// an element of another row type is reported and skipped.  Any earlier
// network and table are dropped first.  False for null input and after an
// allocation failure (no table then); true otherwise, also with no bundles.
bool PLIV_GDSET_SetBundles(PLIV_DSET *dset, PLIV_GRAPH_AUX *G);

// A borrowed view of a "tracts" element as a bundle (N_tracts, tracts; the
// element keeps the tracts).  False, with *view emptied, for anything that
// is not a "tracts" element of tract rows.
bool PLIV_GSeg_BundleView(const NI_element *tracts, VANDREL_BUNDLE *view);

// Appends the lines of the bundle's tracts to xyz, two points (6 floats)
// per pair of consecutive points; tracts of fewer than two points add
// nothing.  The number of lines added (0 for a null or empty bundle).
size_t PLIV_GSeg_BundleLines(const VANDREL_BUNDLE *bundle, std::vector<float> &xyz);
