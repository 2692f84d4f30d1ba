// Surface file type and file format codes, their names and accepted
// spellings, the guesses of a type from an option word and from a file
// name, and the names of coordinate-warp kinds.  Every text returned is a
// constant owned by the library.
#pragma once

typedef int PLIV_SurfFileType;
enum {
  PLIV_TYPE_ERROR = -1,         // "Error"
  PLIV_TYPE_NOT_SPECIFIED = 0,  // "NotSpecified"
  PLIV_FREE_SURFER = 1,         // "FreeSurfer"
  PLIV_FREE_SURFER_PATCH = 2,   // "FreeSurfer" (patch output only)
  PLIV_SUREFIT = 3,             // "SureFit": coordinate and topology files
  PLIV_GENERIC_INVENTOR = 4,    // "GenericInventor"
  PLIV_PLY = 5,                 // "Ply"
  PLIV_VEC = 6,                 // "1D": coordinate and triangle tables
  PLIV_CMAP_SURF = 7,           // colour map as a surface; no name
  PLIV_BRAIN_VOYAGER = 8,       // "BrainVoyager"
  PLIV_OPENDX_MESH = 9,         // "OpenDX"
  PLIV_BYU = 10,                // "BYU"
  PLIV_GIFTI = 11,              // "GIFTI"
  PLIV_MNI_OBJ = 12,            // "MNI"
  PLIV_PREDEFINED = 13,         // "Predefined"
  PLIV_OBJ_MESH = 14,           // "OBJ"
  PLIV_STL = 15                 // "STL"
};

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

// Name of a type code; "Error" for 7, -1 and codes outside -1..15.
const char *PLIV_SurfaceTypeString(int tp);
// Type code of an exact (case-sensitive) spelling ("FreeSurfer", "FS",
// "fs", "gii", "1D", ...); -1 for null and every other text.
int PLIV_SurfaceTypeCode(const char *cd);
// Name of a format code; "Error" for -1 and codes outside -1..8.
const char *PLIV_SurfaceFormatString(int ff);
// Format code of an exact name text; -1 for null and every other text.
int PLIV_SurfaceFormatCode(const char *cd);
// Type named by a word in an option ("-i_fs", "-o_gii", "-ipar_caret"),
// ignoring case, the first of the fixed list of tests deciding; 0 when none
// (and for null).
int PLIV_guess_surftype_argv(const char *str);
// Type told by a file name: a standard-mesh sphere name (ld60, rd4) gives
// 13, else the case-sensitive extension (".asc" 1, ".coord"/".topo" 3,
// ".1D.coord", ".1D.topo", ".1D" 6, ".gii" 11, ...); 0 when nothing fits.
// The spec-file, surface-volume and resolved-name outputs (null allowed)
// are for names of installed template surfaces, which this build does not
// resolve: they are left as they are.  A resolved-name output that does not
// start null is an error ("Bad init for pdsname", result 0).
int PLIV_GuessSurfFormatFromExtension_core(const char *Name, char **specname, char **svname, char **pdsname);
// The guess for Name (fallback when Name is null); when that gives 0, the
// guess for the fallback when one is given and differs from the name tried.
int PLIV_GuessSurfFormatFromExtension(const char *Name, const char *fallbackname);
// Name of a coordinate-warp code.
const char *PLIV_WarpTypeName(int tp);
