// The graph in 3-D without a display: the segment object of the graph
// record (one segment per edge between its two points), brought up to date
// from the record's update list, and the choice of the edges and points to
// draw under the current threshold and pick.
#pragma once

#include <vector>

#include "surface/datasets/surface_dataset.h"
#include "surface/objects/segment_objects.h"
#include "viewer/objects/graph_links.h"
#include "viewer/records/auxiliary_records.h"

// The record's segment object, made when missing (label
// "Edges_<label>_G3D", oriented, node based on both ends, parent the link),
// with its style reset (solid, width 3, colour 0.4 0.8 0.1 1).  Then the
// update list is worked: "SDO_NodeList" refills the point coordinates,
// "SDO_MapColors" refills the point pairs (arrays sized anew when the row
// count changed), the colour vector (colv, borrowed) and the point counts;
// "SDO_SetStippling" needs nothing; those three are removed, others stay.
// Null after a message when the object cannot be made or sized.
PLIV_SegmentDO *PLIV_GDSET_UpdateSegments(PLIV_DSET *dset, PLIV_GraphLinkDO *GLDO, float *colv);

// The edges and points that show.  Point positions are rows of the view of
// the link's point coordinates (NodeIndex of N_Node entries, null when row
// i is point i).
struct PLIV_GSegSelection {
  std::vector<int> rows;            // data rows whose edge is drawn, in order
  std::vector<int> p0, p1;          // view positions of their two points
  std::vector<unsigned char> mask;  // one per view point: drawn when non-zero (empty: all drawn)
  int selected_point = -1;          // the picked point that restricts the drawing, or -1
  bool connections_only = false;    // points only: no edges drawn
};
// Applies the rules: with a picked point (and Through not off, node
// selection on, no picked edge) only the edges leaving it pass, and with
// Through other than 1 no edges are drawn, only the points they join;
// an edge passes when both points have positions and its isColored byte
// (when the record has the array) is set; a passing edge marks its two
// points unless it joins a point to itself.  With the edges hidden
// (ShowMode negative) nothing passes and every point is marked.
// n_colored is the length of isColored.
PLIV_GSegSelection PLIV_GSeg_Select(PLIV_DSET *dset, const PLIV_SegmentDO *SDO, const PLIV_GRAPH_AUX *G,
                                     const PLIV_OVERLAYS *cp, const int *NodeIndex, int N_Node, size_t n_colored);

// The point count of the graph whose link has that id code (the rows of
// its point-index column): -1 when no link or dataset has it, -2 when the
// dataset has no point-index column.  Installed as the segment objects'
// graph point source.
int PLIV_GSeg_GraphPoints(const char *link_idcode);
