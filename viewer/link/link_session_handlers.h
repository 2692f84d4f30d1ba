// The viewer's handlers of the link elements that prepare a received
// surface, colour nodes and set the interactive-tracking grid, and the one
// installer of everything the viewer answers on its links.
//
// Incoming layouts:
//   element "PrepNewSurface": no rows; attributes "surface_idcode" (else
//     "domain_parent_idcode") of a surface received before as a
//     "SurfaceObject" group, and "Send2Ornu" (any value: pass the surface
//     on to the volume viewer);
//   elements "PLIV_irgba" (from the volume viewer) and "Node_RGBAb": five
//     columns int, byte, byte, byte, byte (node, red, green, blue, alpha
//     not read), attribute "surface_idcode" of a surface or tract object;
//   group "IT.griddef": holds the dataset "ORNU_dataset" whose grid the
//     interactive tracking uses.
#pragma once

// Installs every link handler of the viewer (these, the crosshair,
// surface, coordinate, segment and network handlers) and the services of
// the group-correlation link.  Called by the viewer start-up; repeated
// calls are harmless.  "EngineCommand" stays without a handler until the
// command engine exists; the surface library refuses such groups unless
// PLIV_AllowEngineCommand allows them.
void PLIV_install_link_services(void);

// The handlers themselves (nini the received record, sv the viewer or
// null for the first); true when handled.
//
// Prepares the received surface like a loaded one (geometry, mappable
// surface extras, a one-surface list whose group and state every
// viewer in use registers), makes the surface's group and state current in
// the viewer and asks for a redraw.  False after "surface_idcode missing"
// or "nel idcode was not found in DOv" and at a failing step.
bool PLIV_zarl_prep_new_surface(void *nini, void *sv);
// Makes or refreshes the plane PLIV_OrnuOverlayLabel(object, 0) of the
// surface or tract object from the colours, and marks the object for
// remixing in every viewer.  A new plane gets its colour-plane controls
// (the related controllers refreshed), and when the object's controller is
// on the screen the object is remixed and drawn at once.  An element
// without rows gives an empty plane.
// False for a bad layout ("PLIV_irgba Bad format"), a missing or unknown
// identifier, another kind of object ("Not ready to receive stuff for %s,
// only surfs and tracts") and a plane that cannot be made.
bool PLIV_zarl_node_colours(void *nini, void *sv);
// Resets the interactive-tracking set-up of the common fields and gives it
// the grid of the group's "ORNU_dataset".  False after "Failed to get grid
// element" or "Failed to get grid".
bool PLIV_zarl_tracking_grid(void *nini, void *sv);
