// The writers of the surface file types, as their rows in
// surface/formats/surface_file_types.h call them: each writes a surface to
// the names given (the file in coord_name for one-file types), warns when
// the type takes ASCII only and a binary format was asked for, and reports
// a failure as "Failed to write ... surface" of PLIV_Save_Surface_Object.
// The types that cannot be written refuse with a message.
#pragma once

#include "surface/formats/surface_file_names.h"

struct PLIV_SurfaceObject;

bool PLIV_write_freesurfer_surface(const PLIV_SurfFileNames *names, PLIV_SurfaceObject *SO, int format,
                                   const PLIV_SurfaceObject *SOparent);
// A patch of SOparent; refused without it.
bool PLIV_write_freesurfer_patch(const PLIV_SurfFileNames *names, PLIV_SurfaceObject *SO, int format,
                                 const PLIV_SurfaceObject *SOparent);
bool PLIV_write_surefit_surface(const PLIV_SurfFileNames *names, PLIV_SurfaceObject *SO, int format,
                                const PLIV_SurfaceObject *SOparent);
bool PLIV_write_inventor_surface(const PLIV_SurfFileNames *names, PLIV_SurfaceObject *SO, int format,
                                 const PLIV_SurfaceObject *SOparent);
bool PLIV_write_ply_surface(const PLIV_SurfFileNames *names, PLIV_SurfaceObject *SO, int format,
                            const PLIV_SurfaceObject *SOparent);
bool PLIV_write_vec_surface(const PLIV_SurfFileNames *names, PLIV_SurfaceObject *SO, int format,
                            const PLIV_SurfaceObject *SOparent);
bool PLIV_write_brainvoyager_surface(const PLIV_SurfFileNames *names, PLIV_SurfaceObject *SO, int format,
                                     const PLIV_SurfaceObject *SOparent);
bool PLIV_write_opendx_surface(const PLIV_SurfFileNames *names, PLIV_SurfaceObject *SO, int format,
                               const PLIV_SurfaceObject *SOparent);
bool PLIV_write_byu_surface(const PLIV_SurfFileNames *names, PLIV_SurfaceObject *SO, int format,
                            const PLIV_SurfaceObject *SOparent);
// In format (one of the XML formats, or ASCII).
bool PLIV_write_gifti_surface(const PLIV_SurfFileNames *names, PLIV_SurfaceObject *SO, int format,
                              const PLIV_SurfaceObject *SOparent);
bool PLIV_write_mni_obj_surface(const PLIV_SurfFileNames *names, PLIV_SurfaceObject *SO, int format,
                                const PLIV_SurfaceObject *SOparent);
// A predefined surface is written as an ASCII GIFTI file.
bool PLIV_write_predefined_surface(const PLIV_SurfFileNames *names, PLIV_SurfaceObject *SO, int format,
                                   const PLIV_SurfaceObject *SOparent);
bool PLIV_write_obj_surface(const PLIV_SurfFileNames *names, PLIV_SurfaceObject *SO, int format,
                            const PLIV_SurfaceObject *SOparent);
bool PLIV_write_stl_surface(const PLIV_SurfFileNames *names, PLIV_SurfaceObject *SO, int format,
                            const PLIV_SurfaceObject *SOparent);
