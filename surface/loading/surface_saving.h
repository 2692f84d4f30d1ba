// Saving a surface in one of the surface file formats: the writer of the
// surface type is chosen here, the counterpart of the loading engine.
//
//   PLIV_CoordTopoNames *nm = PLIV_Save_Surface_Object_Wrap("lh.smooth", nullptr, SO, PLIV_GIFTI,
//                                                           PLIV_XML_B64_SURF, nullptr);
//   if (!nm) ... reported ...;  free(nm);   // nm->coord_name: "lh.smooth.gii"
//
// Every writer refuses to replace an existing file unless overwriting is
// allowed (-overwrite).
#pragma once

#include "surface/loading/surface_loading_engine.h"

struct PLIV_SurfaceObject;

// Writes SO with the writer of the row of `type`
// (surface/formats/surface_file_types.h): FreeSurfer (1, ASCII), FreeSurfer
// patch (2, ASCII; needs SOparent with its edge list), SureFit (3) and 1D
// (6, the coordinate and topology names), PLY (5), BYU (10, 1-based), GIFTI
// (11, format as the encoding), MNI (12), predefined (13, as GIFTI), STL
// (15).  The single-file writers use names->coord_name.  ASCII-only types
// warn when format is 2 or more and write ASCII.  The writers of OpenDX
// (9), Inventor (4), BrainVoyager (8) and OBJ (14) refuse, and type 0, 7
// and types above 15 are refused as a bad surface type.  True when the writer succeeded; false
// after a message otherwise (null names included).
bool PLIV_Save_Surface_Object(const PLIV_CoordTopoNames *names, PLIV_SurfaceObject *SO, int type, int format,
                              const PLIV_SurfaceObject *SOparent);

// Settles the type from the file name when type is 0 (GIFTI when the name
// tells nothing), forms the file name(s) of the type from f_name (and
// topo_name for the two-file types; the type's extension is added once) and
// saves.  Returns the name record used (caller frees with free()), or null
// after "NULL input", "Failed to form SO_name" or "Failed to save surface".
PLIV_CoordTopoNames *PLIV_Save_Surface_Object_Wrap(const char *f_name, const char *topo_name, PLIV_SurfaceObject *SO,
                                                   int type, int format, const PLIV_SurfaceObject *SOparent);

// Installs the saving above as the geometry utilities' surface writer
// (PLIV_geometry_upcalls().save_surface, which writes their diagnostic
// surfaces); the program and viewer start-ups call it.
void PLIV_install_surface_saving_upcall(void);
