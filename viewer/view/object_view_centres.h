// The view centres of the kinds of objects other than surfaces: the point
// a viewer looks at for an object and how much it weighs in the view point
// and the rotation centre.  Volumes weigh with the voxels of their first
// element and centre on their grid, tracts with their tract count and
// centre on the network's grid (or their points without one), graph links
// with their graph's node count and centre on the dataset of their
// variant, masks with their datum count; CIFTI domains move only the
// rotation centre, with their datum count.
#pragma once

// Installs the view_centre routine of those kinds' records.  Called by the
// viewer's start-up.
void PLIV_install_view_centres(void);
