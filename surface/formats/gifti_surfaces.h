// GIFTI surfaces: reading a surface from and writing it to a GIFTI file
// (through the GIFTI surface bridge), and the coordinate-system transform.
//
// A surface read from GIFTI keeps the file's metadata and transform in its
// markup form (SO->aSO: the "SurfaceObject" group of surface_markup.h),
// whose "Node_XYZ" element says with "inxformspace" whether NodeList has
// been moved by the "Coord_System" transform.  Reading moves the nodes into
// the transformed space; writing moves them back, so a surface read and
// written keeps its coordinates, transform and metadata.  The form's
// elements never hold the surface's data.
#pragma once

#include "markup/ni_element.h"
#include "surface/objects/surface_markup_form.h"

struct PLIV_SurfaceObject;

// The markup form's group of a surface, or null (owned by the surface).
NI_group *PLIV_SO_markup_group(const PLIV_SurfaceObject *SO);

// Reads a GIFTI surface (through ornu_open_gifti_surf) into a fresh
// surface (allocated by the caller, with no markup form and no node,
// triangle or normal data): its nodes in RAI (x and y of the file negated
// unless ORNU_GIFTI_IN_RAI is yes) moved by the file's transform,
// triangles, normals when the file has them, type GIFTI (11), format
// XML_SURF (5), Path and FileName, side and state, and the markup form.
// False after a message when the file cannot be read as a surface or the
// merge fails; the caller then releases the surface.
bool PLIV_GIFTI_Read(const char *fname, PLIV_SurfaceObject *SO);
// Writes the surface to a GIFTI file through ornu_write_gifti_surf:
// coordinates in the file's data space (the inverse transform applied when
// the nodes are in the transformed space) and in the file's convention,
// triangles, and node normals when the surface has them.  The format code
// picks the encoding of the data arrays: XML_ASCII_SURF (6) text,
// XML_B64_SURF (7) base64, XML_B64GZ_SURF (8) compressed base64, any other
// the default of new arrays (base64, or text in the markup text mode).
// Refuses an existing file unless overwriting is allowed.  A surface
// without a markup form gets one (with an identity transform), which stays
// with it.  True when written.
bool PLIV_GIFTI_Write(const char *fname, PLIV_SurfaceObject *SO, int FileFormat);
// True when the surface's markup form says its nodes are in the transformed
// space (warns and gives false when it cannot tell).  When nelxyzr is given
// it receives the form's "Node_XYZ" element (null when none).
bool PLIV_isSOinXformedSpace(PLIV_SurfaceObject *SO, NI_element **nelxyzr);
// Copies the form's 4 x 4 transform (row order) into xform; false, silently,
// without a form, a "Coord_System" element or its column.
bool PLIV_GetSOCoordXform(const PLIV_SurfaceObject *SO, double xform[4][4]);
// Copies xform into the form's "Coord_System" element (adding its column
// when it has none); false, silently, without a form or such an element.
bool PLIV_PutSOCoordXform(PLIV_SurfaceObject *SO, const double xform[4][4]);
