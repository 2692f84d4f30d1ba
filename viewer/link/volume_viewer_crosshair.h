// The cross hair of a viewer as a link element for the volume viewer and
// other viewers, and the interactive-tracking query built around it.
//
// Element "PLIV_crosshair_xyz": 3 rows, one float column (x, y, z of the
// cross hair without the display transforms of the object under it; for a
// surface the point of the selected node on its mapping reference).
// Attributes by the kind of the object in focus:
//   surface      surface_nodeid, surface_idcode, surface_label
//   volume       voxel_id, volume_idcode, volume_label
//   tract        network_pointid, net_bundle_id, bundle_tract_id,
//                tract_point_id, net_tract_id, network_idcode, surface_label
//   graph (G3D)  edge_id, graph_idcode, graph_label
//   mask         none
// then, when the object's current plane shows a dataset with one dimension
// read from a file, current_overlay_dset_id and
// current_overlay_dset_filename.
//
// Group "VimboTract_Query": the cross hair element, then an element "ROI"
// with one int column: the voxels of the tracking grid within 20 mm of the
// cross hair's voxel (no "ROI" for a focused mask).
#pragma once

#include "markup/ni_element.h"
#include "viewer/surface_viewer.h"

// New cross hair element of viewer sv (the caller frees it), or null after
// a message on standard error: null viewer, no cross hair record, nothing
// in focus, a CIFTI domain in focus ("Implement me"); null without a
// message for kinds that cannot be linked (a graph link not drawn in 3-D).
NI_element *PLIV_makeNI_CrossHair(PLIV_SurfaceViewer *sv);

// New tracking query of viewer sv (the caller frees it), or null: after a
// message for a null viewer, no cross hair record, no tracking grid in the
// common fields or a cross hair element that cannot be made; without one
// when nothing is in focus or no grid voxel lies within 20 mm.
NI_group *PLIV_makeNI_VimboTract_Query(PLIV_SurfaceViewer *sv);
