/*
 * Adapts each format's own write routine to one common signature, so that the saving code can call
 * any type in the same way. A writer picks the names and options its format needs and returns true
 * on success; otherwise the right side of the || prints the message and supplies the false.
 * Warnings about the requested format never stop a write. Types without a writer report that and
 * return false without touching the surface.
 */
#include "surface/formats/surface_type_writes.h"

#include <cstdio>

#include "surface/formats/byu_surfaces.h"
#include "surface/formats/freesurfer_surfaces.h"
#include "surface/formats/gifti_surfaces.h"
#include "surface/formats/mni_obj_surfaces.h"
#include "surface/formats/opendx_surfaces.h"
#include "surface/formats/ply_surfaces.h"
#include "surface/formats/stl_surfaces.h"
#include "surface/formats/surefit_surfaces.h"
#include "surface/formats/vec_surfaces.h"
#include "surface/log/printed_reports.h"
#include "surface/objects/surface_file_codes.h"
#include "surface/objects/surface_object.h"

namespace {

// The writers speak as the saving routine that calls them.
const char FuncName[] = "PLIV_Save_Surface_Object";

// Relies on the order of the format codes: PLIV_BINARY and everything above it counts as binary.
// The caller carries on and writes ASCII after the warning.
void ascii_only(int format, const char *what) {
  if (format >= PLIV_BINARY) std::fprintf(stderr, "Warning %s: Only ASCII supported for %s.\n", FuncName, what);
}

// Returns false in every case so that it can stand after ||, where it runs only if the write
// itself returned false.
bool failed(const char *what) {
  std::fprintf(stderr, "Error %s: Failed to write %s surface.\n", FuncName, what);
  return false;
}

// The text is passed without a final full stop, since the format string adds one.
bool refused(const char *text) {
  std::fprintf(stderr, "Error %s: %s.\n", FuncName, text);
  return false;
}

}  // namespace

// The parent parameter is left unnamed because a whole surface is written without reference to
// another one.
bool PLIV_write_freesurfer_surface(const PLIV_SurfFileNames *names, PLIV_SurfaceObject *SO, int format,
                                   const PLIV_SurfaceObject *) {
  ascii_only(format, "Free Surfer surfaces");
  return PLIV_FS_Write(names->coord_name, SO, "!ascii version in FreeSurfer format (PLIV)") || failed("FreeSurfer");
}

// The one writer here that uses SOparent, which it passes on unchecked. Its failure message has
// the same "FreeSurfer" word as the whole-surface writer, so the message alone does not tell the
// two apart.
bool PLIV_write_freesurfer_patch(const PLIV_SurfFileNames *names, PLIV_SurfaceObject *SO, int format,
                                 const PLIV_SurfaceObject *SOparent) {
  ascii_only(format, "Free Surfer surface patches");
  return PLIV_FreeSurfer_WritePatch(names->coord_name, SO, nullptr, SOparent) || failed("FreeSurfer");
}

// Passes the whole set of names rather than coord_name alone, because coordinates and topology go
// to separate files.
bool PLIV_write_surefit_surface(const PLIV_SurfFileNames *names, PLIV_SurfaceObject *SO, int format,
                                const PLIV_SurfaceObject *) {
  ascii_only(format, "SureFit surfaces");
  return PLIV_SureFit_Write(names, SO) || failed("SureFit");
}

bool PLIV_write_inventor_surface(const PLIV_SurfFileNames *, PLIV_SurfaceObject *, int, const PLIV_SurfaceObject *) {
  return refused("Not ready to deal with inventor surface writing");
}

// The format parameter is unnamed, so a request for binary or ASCII has no effect here and brings
// no warning.
bool PLIV_write_ply_surface(const PLIV_SurfFileNames *names, PLIV_SurfaceObject *SO, int,
                            const PLIV_SurfaceObject *) {
  return PLIV_Ply_Write(names->coord_name, SO) || failed("PLY");
}

bool PLIV_write_vec_surface(const PLIV_SurfFileNames *names, PLIV_SurfaceObject *SO, int format,
                            const PLIV_SurfaceObject *) {
  ascii_only(format, "vec surfaces");
  return PLIV_VEC_Write(names, SO) || failed("vec");
}

bool PLIV_write_brainvoyager_surface(const PLIV_SurfFileNames *, PLIV_SurfaceObject *, int,
                                     const PLIV_SurfaceObject *) {
  return refused("Not ready to deal with brain voyager surface writing");
}

bool PLIV_write_opendx_surface(const PLIV_SurfFileNames *names, PLIV_SurfaceObject *SO, int,
                               const PLIV_SurfaceObject *) {
  return PLIV_OpenDX_Write(names->coord_name, SO) || failed("PLIV_OPENDX_MESH");
}

bool PLIV_write_byu_surface(const PLIV_SurfFileNames *names, PLIV_SurfaceObject *SO, int format,
                            const PLIV_SurfaceObject *) {
  ascii_only(format, "BYU surfaces");
  return PLIV_BYU_Write(names->coord_name, SO, 1) || failed("BYU");
}

// The only writer here that hands the requested format on, which is why it gives no ASCII warning.
bool PLIV_write_gifti_surface(const PLIV_SurfFileNames *names, PLIV_SurfaceObject *SO, int format,
                              const PLIV_SurfaceObject *) {
  return PLIV_GIFTI_Write(names->coord_name, SO, format) || failed("GIFTI");
}

bool PLIV_write_mni_obj_surface(const PLIV_SurfFileNames *names, PLIV_SurfaceObject *SO, int,
                                const PLIV_SurfaceObject *) {
  return PLIV_MNI_OBJ_Write(names->coord_name, SO, nullptr, 0) || failed("MNI_OBJ");
}

// Uses the same routine as the GIFTI writer but always passes PLIV_ASCII, so a binary request is
// dropped without a warning. The words "predefined GIFTI" keep its failures distinct.
bool PLIV_write_predefined_surface(const PLIV_SurfFileNames *names, PLIV_SurfaceObject *SO, int,
                                   const PLIV_SurfaceObject *) {
  return PLIV_GIFTI_Write(names->coord_name, SO, PLIV_ASCII) || failed("predefined GIFTI");
}

// Reports through PLIV_S_Err instead of refused, but the caller sees the same false.
bool PLIV_write_obj_surface(const PLIV_SurfFileNames *, PLIV_SurfaceObject *, int, const PLIV_SurfaceObject *) {
  PLIV_S_Err("Nothing for OBJ_MESH yet");
  return false;
}

bool PLIV_write_stl_surface(const PLIV_SurfFileNames *names, PLIV_SurfaceObject *SO, int,
                            const PLIV_SurfaceObject *) {
  return PLIV_STL_Write(names->coord_name, SO) || failed("STL");
}
