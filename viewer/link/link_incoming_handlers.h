// The viewer's handlers of what other programs send over the links: the
// crosshair from the volume viewer, whole surfaces, new node coordinates,
// segment objects and tract networks.  PLIV_install_link_handlers hands
// them to the surface library's element processor (PLIV_process_ZARL_data).
//
// Incoming layouts:
//   group "PLIV_crosshair" holding element "PLIV_crosshair_xyz": one float
//     column of 3 rows (x, y, z), attributes "surface_idcode" (else
//     "domain_parent_idcode") and "surface_nodeid";
//   group "SurfaceObject": a surface as the markup surface group;
//   element "Node_XYZ": one float column of 3 x N_Node rows, attributes
//     "surface_idcode" and "Target_Object_Label".
#pragma once

// Installs the handlers below (once is enough; repeated calls are harmless).
void PLIV_install_link_handlers(void);

// The handlers themselves (nini the received record, sv the viewer or
// null); true when handled.
bool PLIV_zarl_crosshair(void *nini, void *sv);
bool PLIV_zarl_surface_object(void *nini, void *sv);
bool PLIV_zarl_node_xyz(void *nini, void *sv);
bool PLIV_zarl_segment_object(void *nini, void *sv);
bool PLIV_zarl_network(void *nini, void *sv);
