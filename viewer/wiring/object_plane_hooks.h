// The colour planes of objects other than surfaces (volumes, tracts,
// masks, graph datasets), as the surface library's plane code reaches them.
#pragma once

// Installs PLIV_ADO_Overlays and PLIV_ADO_Append_Overlay as the plane
// array and the append of non-surface objects (the CIFTI hooks, installed
// after, answer their own kind and hand the rest on to these).
void PLIV_install_object_plane_hooks(void);
