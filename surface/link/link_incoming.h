// What another program sends to the viewer over a link: one markup element
// or group at a time, dispatched on its kind and name.
//
// The link's own elements ("CloseKillStream", "StartTracking",
// "StopTracking", "AuRevoir", the group-correlation elements, the obsolete
// ones) and groups of other groups are handled here.  Elements and groups
// that change displayable objects or viewers ("PrepNewSurface",
// "Node_XYZ", "PLIV_irgba", "Node_RGBAb", "PLIV_crosshair",
// "SurfaceObject", "Segment_DO", "network", "IT.griddef") go to the
// handlers that the viewer library installs; without one they are refused
// with a message.
//
// An "EngineCommand" group from a peer drives the viewer's command engine;
// it is refused unless the environment variable PLIV_AllowEngineCommand is
// set to a yes-like value (and the viewer installed its handler).
#pragma once

#include "markup/ni_element.h"

// A handler of one incoming element or group for the viewer sv (may be
// null); true when handled.
typedef bool (*PLIV_ZarlHandler)(void *nini, void *sv);

// The handlers the viewer installs in the zarl_handlers upcalls
// (surface/link/link_upcalls.h; by default PLIV_ZarlHandlerWithoutViewer).
typedef struct {
  PLIV_ZarlHandler PrepNewSurface;
  PLIV_ZarlHandler Node_XYZ;
  PLIV_ZarlHandler Node_Colors;    // "PLIV_irgba" and "Node_RGBAb"
  PLIV_ZarlHandler CrossHair;      // group "PLIV_crosshair"
  PLIV_ZarlHandler SurfaceObject;  // group
  PLIV_ZarlHandler EngineCommand;  // group; reached only when allowed
  PLIV_ZarlHandler Segment_DO;     // group
  PLIV_ZarlHandler Network;        // group "network"
  PLIV_ZarlHandler TrackingGrid;   // group "IT.griddef"
} PLIV_ZarlViewerHandlers;

// Handles the element or group nini (owned by the caller) for the viewer
// sv (may be null).  True when handled (also for several cases that only
// warn), false with a message on failure or for an unknown element.
bool PLIV_process_ZARL_data(void *nini, void *sv);

// What an element for the viewer meets without one: "No viewer to receive
// NAME: ignored." (NAME the element's or group's name), false.
bool PLIV_ZarlHandlerWithoutViewer(void *nini, void *sv);

// True when PLIV_AllowEngineCommand lets a peer's "EngineCommand" through.
bool PLIV_engine_command_allowed(void);

// The identifier attribute of a surface element: "surface_idcode", else
// "domain_parent_idcode"; null when missing or "~".  Not to be freed.
const char *PLIV_zarl_surface_idcode(const void *nini);

// Writes nel in text form to standard output between two marker lines;
// false when standard output cannot be opened as a stream.
bool PLIV_nel_stdout(NI_element *nel);
