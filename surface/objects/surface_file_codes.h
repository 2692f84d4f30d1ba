// Surface file type and file format codes: the name of each format code
// and the code of a format name; and the file name a loaded surface is
// known by.  What each type is (its names, files, reader and writer) is
// its row in surface/formats/surface_file_types.h; the few facts of its
// files that the surface objects need stand here.  Every text returned is
// a constant owned by the library, but that file name.
#pragma once

#include "surface/objects/surface_object.h"

// Surface file types (the FileType field of a surface).
typedef int PLIV_SurfFileType;
enum {
  PLIV_TYPE_ERROR = -1,
  PLIV_TYPE_NOT_SPECIFIED = 0,
  PLIV_FREE_SURFER = 1,
  PLIV_FREE_SURFER_PATCH = 2,
  PLIV_SUREFIT = 3,
  PLIV_GENERIC_INVENTOR = 4,
  PLIV_PLY = 5,
  PLIV_VEC = 6,
  PLIV_CMAP_SURF = 7,
  PLIV_BRAIN_VOYAGER = 8,
  PLIV_OPENDX_MESH = 9,
  PLIV_BYU = 10,
  PLIV_GIFTI = 11,
  PLIV_MNI_OBJ = 12,
  PLIV_PREDEFINED = 13,
  PLIV_OBJ_MESH = 14,
  PLIV_STL = 15,
  PLIV_N_SO_FILE_TYPE = 16  // one past the last type; never a type
};

// Surface file formats (the FileFormat field: the encoding inside a type).
typedef int PLIV_SurfFileFormat;
enum {
  PLIV_FORMAT_ERROR = -1,
  PLIV_FORMAT_NOT_SPECIFIED = 0,
  PLIV_ASCII = 1,
  PLIV_BINARY = 2,
  PLIV_BINARY_BE = 3,
  PLIV_BINARY_LE = 4,
  PLIV_XML_SURF = 5,
  PLIV_XML_ASCII_SURF = 6,
  PLIV_XML_B64_SURF = 7,
  PLIV_XML_B64GZ_SURF = 8
};

// What the surface objects need to know of the files of a type: the
// facts of a code, kept beside the codes so that this part reads them
// without the file type table above it, which reads them from here too.  A
// code no fact is given for has none.
struct PLIV_SurfaceFileFacts {
  // Its surfaces are read from coordinate and topology files, and a loaded
  // surface is known by both names (SureFit, 1D).
  bool two_files{};
  // A surface of the type is known by no file name (colour-map surfaces,
  // which are never loaded).
  bool nameless{};
  // Normals the files leave unstated point in, so the convexity is turned
  // over (SureFit).
  bool convexity_turned{};
};
// The facts of code: none for codes below 0; a code past the last names no
// type, so a surface of it is known by no name.
const PLIV_SurfaceFileFacts &PLIV_surface_file_facts(PLIV_SurfFileType code);

// Name text of a format code; "Error" for -1 and codes outside -1..8.
const char *PLIV_SurfaceFormatString(PLIV_SurfFileFormat ff);
// Format code of an exact name text; -1 for null and any other text.
PLIV_SurfFileFormat PLIV_SurfaceFormatCode(const char *cd);
// The file name a loaded surface is known by (new text, caller frees):
// path and file name (with_path) or the file name alone; for two-file
// types coordinate and topology names joined by "__".  Null when a needed
// part is missing, and after "SO_FileType not supported" for a nameless type
// (7) or a type above 15.
char *PLIV_SurfaceFileName(const PLIV_SurfaceObject *SO, bool with_path);
