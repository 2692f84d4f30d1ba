// The surface file types, one row each: the names and option words a type
// is given by, the file-name endings it is guessed from and named with, its
// reader and writer, the convention of its coordinates and what the viewer
// and the surface notes need to know of its files.  Every routine that acts
// on a type code reads the type's row; the surface objects part, which lies
// below this one, reads the few facts it needs (two files, no name, the
// sign of the convexity) from the facts of the code, which the rows read
// too.  Adding a file type is adding its code and any facts of its files
// (surface/objects/surface_file_codes.h), its row in
// surface_file_types.cpp and its reading and writing routines (beside the
// others in surface_type_reads.h and surface_type_writes.h).
//
//   const PLIV_SurfaceFileType *t = PLIV_surface_file_type(SO->FileType);
//   if (t && t->write) ok = t->write(names, SO, format, nullptr);
#pragma once

#include <span>

#include "surface/formats/surface_file_names.h"
#include "surface/objects/surface_file_codes.h"

// What the reader of a type gets from the loading engine: the file or
// files, the format asked for, the volume parent and the engine's own
// steps that lie above the formats (the volume-parent alignment and the
// building of predefined surfaces).
struct PLIV_SurfaceReadCall {
  const char *file;                   // the file; the coordinate file of a two-file type
  const PLIV_SurfFileNames *names;   // two-file types: coordinate, topology and parameter files
  int type;                           // the code asked for (1 or 2 for FreeSurfer)
  int format;                         // the format asked for (PLIV_FORMAT_NOT_SPECIFIED: the reader's)
  const char *vp_name;                // the volume parent, or null
  int debug;
  // Attaches the volume parent vp_name (none when null or empty) and aligns
  // the surface to it.  A parent that fails to load is reported under the
  // error header when headed is set, else in the engine's one-line form.
  void (*attach_volume_parent)(PLIV_SurfaceObject *SO, const char *vp_name, bool headed);
  // The same for a SureFit surface, with its anterior-commissure positions
  // and caret version.
  void (*attach_surefit_volume_parent)(PLIV_SurfaceObject *SO, const float AC_WholeVolume[3], const float AC[3],
                                       float caret_version, const char *vp_name);
  // Builds the predefined surface name into *SO (a sphere replaces the
  // surface given); false after a message.
  bool (*build_predefined)(PLIV_SurfaceObject **SO, const char *name);
};

// Reads the surface of call into *SO (which a reader may replace by a new
// surface, freeing the one given); false after a message.
typedef bool (*PLIV_SurfaceReader)(PLIV_SurfaceObject **SO, const PLIV_SurfaceReadCall &call);
// Writes SO to names (the file in coord_name for one-file types) in format;
// SOparent is the surface a patch was cut from.  False after a message.
typedef bool (*PLIV_SurfaceWriter)(const PLIV_SurfFileNames *names, PLIV_SurfaceObject *SO, int format,
                                   const PLIV_SurfaceObject *SOparent);

// The format of a type that is told by the file name: ASCII for names
// ending in ".asc", else big-endian binary (FreeSurfer).
enum { PLIV_FORMAT_BY_NAME = -2 };
// The format of a type told by the format text of a surface list entry.
enum { PLIV_FORMAT_BY_WORD = -3 };

// The convention of the coordinates in a type's files, undone by the
// alignment to a volume parent (each convention's steps are its row in
// surface/loading/volume_parent_alignment.cpp).
enum PLIV_SurfaceCoords {
  PLIV_COORDS_UNSTATED = 0,   // not stated: taken as DICOM with a warning
  PLIV_COORDS_DICOM,          // DICOM (RAI) already
  PLIV_COORDS_LPI,            // FreeSurfer's LPI order
  PLIV_COORDS_SUREFIT,        // SureFit's cropped voxel-index or caret coordinates
  PLIV_COORDS_VOXEL_INDEX     // voxel indices of the volume parent (BrainVoyager)
};

// How the side (hemisphere) of a surface is told from its file names.
enum PLIV_SurfaceSideRule {
  PLIV_SIDE_UNTOLD = 0,       // not told: no side
  PLIV_SIDE_FREESURFER,       // "lh"/"rh" in the file name, then "_lh", ".lh" ...
  PLIV_SIDE_SUREFIT,          // "left"/".L." or "right"/".R." in the coordinate file name
  PLIV_SIDE_VEC,              // "lh"/"left" or "rh"/"right" in the coordinate file name
  PLIV_SIDE_BRAIN_VOYAGER,    // "_LH" or "_RH" in the file name
  PLIV_SIDE_GIFTI,            // the anatomical structure of the file, then the names
  PLIV_SIDE_FILE_NAME         // "lh"/"left" or "rh"/"right" in the file name
};

// How anatomical correctness is told from a surface's files.
enum PLIV_SurfaceAnatRule {
  PLIV_ANAT_UNTOLD = 0,       // not told (0)
  PLIV_ANAT_FILE_NAME,        // ".white", ".pial" ..., "_WM", "_GM", "_RECO" in the file name
  PLIV_ANAT_COORD_NAME,       // ".white", ".Fiducial" ... in the coordinate file name
  PLIV_ANAT_GIFTI             // the geometric type of the file
};

// How a surface's file tells it is a sphere.
enum PLIV_SurfaceSphereRule {
  PLIV_SPHERE_UNTOLD = 0,     // it does not
  PLIV_SPHERE_FILE_NAME,      // "sphere" in the file name
  PLIV_SPHERE_COORD_NAME,     // "sphere" in the coordinate file name
  PLIV_SPHERE_GIFTI,          // the geometric type of the file, else the file name
  PLIV_SPHERE_PREDEFINED      // a name beginning "ld"
};

// The row of one surface file type; a member a row leaves out is empty
// (null, 0, false).
struct PLIV_SurfaceFileType {
  PLIV_SurfFileType code{};
  // The name of the code (PLIV_SurfaceTypeString); null: "Error".
  const char *name{};
  // The code its files are read and given on the command line as (the
  // FreeSurfer patch is read as a FreeSurfer surface).
  PLIV_SurfFileType reads_as{};
  // The exact spellings that give the code (PLIV_SurfaceTypeCode).
  const char *spellings[5]{};
  // Words that name the type inside an option such as "-i_fs", ignoring
  // case; the rows are tried by rank, lowest first (0: never).
  int option_rank{};
  const char *option_words[3]{};
  // Endings of the file names the type is guessed from; the longest ending
  // that fits a name decides.
  const char *guessed_endings[4]{};
  // Naming: the endings removed from a name to make its prefix, in order;
  // the ending put after a prefix (null: none for one-file types);
  // two-file types (the facts of the code) take coord_ending and
  // topo_ending, and a loaded surface of such a type is known by its
  // coordinate and topology names.
  const char *stripped_endings[2]{};
  const char *added_ending{};
  bool two_files() const { return PLIV_surface_file_facts(code).two_files; }
  const char *coord_ending{};
  const char *topo_ending{};
  // Whether a volume-parameter file goes with the coordinates (SureFit),
  // and whether its surfaces are built from their name, with no file
  // (predefined spheres).
  bool takes_param_file{};
  bool built_from_name{};
  // Reading and writing; null where the type has none.
  PLIV_SurfaceReader read{};
  PLIV_SurfaceWriter write{};
  // The load wrapper (surface/loading/surface_load.h): the format it reads
  // the type in (PLIV_FORMAT_NOT_SPECIFIED leaves it to the reader;
  // PLIV_FORMAT_BY_NAME: ASCII for names ending in ".asc", else BINARY_BE);
  // and its progress line before the reading ("Reading" or "Creating";
  // null: the wrapper does not read the type).
  int wrapper_format{};
  const char *wrapper_progress{};
  // The format that goes with the type named with -tn and -tsn.
  int typed_format{};
  // A surface list file entry: the rows are tried by spec_rank, lowest
  // first (0: never), for a type text that holds the row's name; the format
  // the entry is read in (PLIV_FORMAT_BY_WORD: ASCII for a format text
  // holding "ASCII", big-endian binary for one holding "BINARY", refused
  // otherwise); the refusal when the format text does not hold "ASCII"
  // (null: any format) and the refusal of a volume parent (null: taken).
  int spec_rank{};
  int spec_format{};
  const char *spec_ascii_only{};
  const char *spec_volume_parent_refusal{};
  // Command-line options: the words after "-i_", "-ipar_" and "-o_" that
  // name the type; which of the three options the type has; the format of
  // input and parent surfaces (PLIV_FORMAT_BY_NAME: by ".asc") and of
  // output ones; the text when the name (or names) is missing after an
  // input option (the parent option says the same of "-ipar_") and after
  // an output option; the refusal of a template surface name given to an
  // input option (null: taken, but for SureFit surfaces, whose names are
  // never template names).  Where the output option differs, its own words
  // after "-o_" (null: the same), and whether the option is any word that
  // begins with one of them, the rest telling the encoding ("asc", "gz",
  // "b64"; GIFTI).
  const char *option_words_after[4]{};
  bool input_option{};
  bool parent_option{};
  bool output_option{};
  const char *output_words_after[4]{};
  bool output_encoding_in_word{};
  int input_format{};
  int output_format{};
  const char *input_missing{};
  const char *output_missing{};
  const char *template_refusal{};
  // Coordinates: the convention of the files; on the way back to the
  // files, whether the convention goes unstated all the same.
  PLIV_SurfaceCoords coords{};
  bool coords_unstated_back{};
  // The surface notes: side, anatomical correctness and sphere.
  PLIV_SurfaceSideRule side_rule{};
  PLIV_SurfaceAnatRule anat_rule{};
  PLIV_SurfaceSphereRule sphere_rule{};
  // The viewer: the files keep their normals pointing in when they say
  // nothing of them, so the light is put on the other side; and a surface
  // of the type is of the kinds (white matter, pial) the volume-to-surface
  // steps typically take.
  bool normals_inward{};
  bool typical_for_vol_surf{};
  // The viewer's surface report: the line that says the type (null:
  // "Unknown surface type."), and for two-file types the words its
  // coordinate and topology file lines begin with.
  const char *report_line{};
  const char *report_file_words[2]{};
};

// Every row, in the order of the codes (code 0, not specified, first).
std::span<const PLIV_SurfaceFileType> PLIV_surface_file_types(void);
// The row of code; null for -1 and codes outside the table.
const PLIV_SurfaceFileType *PLIV_surface_file_type(int code);
// True for the types of two files (coordinates and topology).
bool PLIV_surface_type_has_two_files(int code);

// Name text of a type code ("FreeSurfer" for 1 and 2); "Error" for -1, 7
// and every code outside -1..15.
const char *PLIV_SurfaceTypeString(PLIV_SurfFileType tp);
// Type code of an exact (case-sensitive) spelling; -1 for null, "Error" and
// every unlisted text.
PLIV_SurfFileType PLIV_SurfaceTypeCode(const char *cd);
// Type named by a word found (ignoring case) anywhere in an option such as
// "-i_fs"; the first of a fixed order of tests decides; 0 when none matches
// or the option is null.
PLIV_SurfFileType PLIV_guess_surftype_argv(const char *str);
// The type a file name's ending tells (the longest listed ending that
// fits); 0 when none fits or name is null.
PLIV_SurfFileType PLIV_surface_type_of_ending(const char *name);
