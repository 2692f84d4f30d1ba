// The contents of the data-range table (minimum, maximum and the nodes
// where they lie for the I, T and B columns of a colour plane) and the
// automatic intensity and brightness ranges of the plane.  Needs no
// display; viewer_gl/colour_panel writes the results into the tables.
#pragma once

#include <string>

#include "surface/colour/overlay_record.h"
#include "surface/datasets/surface_dataset.h"

// One row of the data-range table.
struct PLIV_DataRangeRow {
  bool ok = false;  // range read
  double range[2] = {0, 0};
  std::string min, min_node, max, max_node;  // the four cell texts
};

// The row for column col of dset: the range and rows from the column's
// range attribute, values in at most 7 characters and the node indices of
// the two rows on the dataset's domain (its node count when the domain
// surface is loaded, else -1).  A negative col means the dataset's last
// column.  A range that cannot be read gives "???" in all four texts.
PLIV_DataRangeRow PLIV_DsetColumnRangeRow(PLIV_DSET *dset, int col);

// Makes the intensity range symmetric about 0 ([-m, m], m the larger
// magnitude of its ends); true when it changed.
bool PLIV_SymmetriseIntRange(PLIV_HUEMARK_OPT *opt);

// The automatic intensity range of plane for the intensity column's data
// range drange (null when it could not be read: the range is then kept).
// While AutoIntRange is not 0 the range follows ForceIntRange when that is
// not (0, 0), else drange, and is made symmetric when SymIrange is set; an
// undecided AutoIntRange (negative) is then decided from
// PLIV_Auto_I_Range ("YES" in any short form: automatic, else manual).
// While manual only the symmetric rule applies.  True when IntRange
// changed.
bool PLIV_ApplyAutoIntRange(PLIV_OVERLAYS *plane, const double *drange);
// The same for the brightness range and the brightness column's drange
// (PLIV_Auto_B_Range); there is no forced or symmetric brightness range.
bool PLIV_ApplyAutoBrtRange(PLIV_OVERLAYS *plane, const double *drange);
