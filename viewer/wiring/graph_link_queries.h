// What the surface library and the controllers ask of graph links: their
// centre and range as drawn in their variant, their variant name, and the
// link that shows a graph dataset in a variant.
#pragma once

// Installs the answers above.
void PLIV_install_graph_link_queries(void);

// The centre of graph link ado as drawn in its variant into cen (three
// floats): (0, 0, 0) without a dataset (after "No graph dataset for link
// %s"), without a variant, for a "TheShadow" variant, for a dataset that
// is not a graph, and after "Not ready for variant %s" for variants other
// than G3D and GMATRIX.
float *PLIV_GLDO_Center(const void *ado, float *cen);
// The range (min x, max x, ...) of graph link ado likewise into mM; the
// empty range (minima 1e24, maxima -1e24) in the cases above.
float *PLIV_GLDO_Range(const void *ado, float *mM);
