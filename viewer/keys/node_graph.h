// The graph of one node's values across the columns of a colour plane's
// dataset (its time series), as the G key shows it: the values, the title
// and the x-axis label.  The window that draws it belongs to the drawing
// library (the graph_node routine of keys/key_window.h).
//
//   PLIV_NodeGraph g;
//   if (PLIV_NodeGraphValues(plane, so, so->SelectedNode, &g)) ...   // g.values[k]: column k
#pragma once

#include <string>
#include <vector>

#include "surface/colour/overlay_record.h"

// Also the graph record of a graph window: the window keeps the graph it
// shows.  plane is the plane graphed; it is compared with the live planes,
// never followed, since a plane may be released before its windows close.
typedef struct {
  std::vector<float> values;       // one per column of the dataset
  std::string title;               // "_" escaped with a backslash, at most 99 characters before escaping
  std::string xlabel;              // "TR (%.2fs) step" for a time series, else "column index"
  std::string file_name;           // "<plane label without dataset extension>.<node, 5 digits>.1D", at most 89
                                   // characters (a long label is shortened, never the node or extension)
  int node = -1;                   // -1 when cleared
  PLIV_OVERLAYS *plane = nullptr;  // the plane graphed (null until shown in a window)
} PLIV_NodeGraph;

// Empties g (no values, node -1, no plane or names) and returns it; for
// null, returns a new empty record (the caller deletes it).
PLIV_NodeGraph *PLIV_clear_mpud_contents(PLIV_NodeGraph *g);

// Fills g for node of the plane's dataset shown on object ado: the node's
// values as floats with the title "<plane label>, node <n> on <object
// label>"; a node without values gives as many zeros as the dataset has
// columns and the title "No Data: ...".  False after "Nothing to graph"
// (also logged) for a missing plane, object or dataset.
bool PLIV_NodeGraphValues(PLIV_OVERLAYS *plane, void *ado, int node, PLIV_NodeGraph *g);

// Writes the graph's values into file_name under dir (null: the working
// directory): the line "# Output from PLIV_write_plotmem_ts, <n> values (1
// per line)." and then, for each value, a line end and the value as "%f"
// followed by three blanks (no line end at the end).  An existing file is
// replaced only when the overwrite rule allows it (ORNU_DECONFLICT=
// OVERWRITE); the text goes to a temporary renamed into place when
// complete.  True after the notice "Wrote timeseries <name>", and silently
// for a graph without values; false after a message ("Nothing to write"
// without graph or file name; naming the file when it exists or the write
// failed).
bool PLIV_WriteNodeGraph(const PLIV_NodeGraph *g, const char *dir);

// The node-selection update: redraws every plane of object ado that has a
// live graph window at the object's selected datum (only the controller's
// current plane when the controller shows one plane only and graphs are
// not hidden).  Planes without a window are left alone.
void PLIV_RedrawNodeGraphs(void *ado);

// Shows the graph of node in the plane's graph window (made on first use,
// then redrawn).  True when shown, and when no window can be had (a run
// without windows); false when the values can't be had or the window
// routine fails.
bool PLIV_OverlayGraphAtNode(PLIV_OVERLAYS *plane, void *ado, int node);
