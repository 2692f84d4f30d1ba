// The surface list record: the surfaces of one subject as a surface list
// file lists them (files, type, format, state, group, relations), or as the
// command-line surface options give them.  The record is a flat C record of
// fixed-capacity arrays, slot i belonging to surface i; only slots 0 to
// N_Surfs-1 mean anything.
//
//   PLIV_SurfSpecFile spec;
//   if (PLIV_AllocSpecFields(&spec) && PLIV_Read_SpecFile("subj/lh.spec", &spec)) { ... }
//   PLIV_FreeSpecFields(&spec);
//
// Reading, checking: surface/loading/surface_list_reader.h; writing:
// surface/loading/surface_list_writer.h; merge and state removal:
// surface/loading/surface_list_merge.h; text reports: surface/loading/surface_list_report.h.
#pragma once

enum {
  PLIV_SPEC_MAX_SURFS = 1000,          // surfaces per record
  PLIV_SPEC_TEXT_SIZE = 300,           // bytes of a short text slot (type, state, ...)
  PLIV_SPEC_NAME_SIZE = 2500,          // bytes of a file-name slot
  PLIV_SPEC_MAX_EXTRA_DOS = 100,       // further displayable objects
  PLIV_SPEC_STATE_LIST_SIZE = 100000,  // initial bytes of StateDefList
  PLIV_SPEC_PATH_SIZE = 2000,          // bytes of SpecFilePath
  PLIV_SPEC_FILENAME_SIZE = 500        // bytes of SpecFileName
};

typedef struct {
  char **Type;             // surface type name ("FreeSurfer", "SureFit", ...)
  char **Format;           // file format name, "ASCII" by default
  char **TopoFile;         // topology file of a two-file surface
  char **CoordFile;        // coordinate file of a two-file surface
  char **MappingRef;       // old-style mapping reference
  char **SureFitVolParam;  // volume-parameter file of a SureFit surface
  char **SurfFileName;     // file of a one-file surface
  char **VolParName;       // surface volume
  char **IDcode;           // identifier of the loaded surface; not owned, null until set
  char **State;            // state name
  char **LabelDset;        // label dataset file
  char **Group;            // group name
  char **SurfaceLabel;     // display label
  int *EmbedDim;           // embedding dimension, 2 or 3
  char **AnatCorrect;      // "Y" or "N"
  char **Hemisphere;       // "L", "R" or "B"
  char **DomainGrandParentID;
  char **OriginatorID;
  char **LocalCurvatureParent;
  char **LocalDomainParent;  // a value holding "SAME" names the surface itself
  char **NodeMarker;
  int N_Surfs;          // -1 fresh from allocation, -2 after release
  int N_DefinedStates;  // number of StateDef lines
  int N_GroupCount;     // 0 no group known, 1 one group, 2 several
  int N_ExtraDOs;       // further displayable objects (command line only)
  int *ExtraDOKind;     // their kind codes (100 slots)
  char **ExtraDOName;   // their file names (100 slots of 2,500 bytes)
  char *StateDefList;   // every defined state followed by "|"
  char *SpecFilePath;   // directory of the .spec file with its final "/"
  char *SpecFileName;   // surface list file name without its directory
} PLIV_SurfSpecFile;

// Gives the record its arrays, zero-filled, and sets N_Surfs to -1 (fresh)
// and the other counts to 0.  False for a null record (no message) or
// after "Failed to allocate"; whatever was allocated stays for
// PLIV_FreeSpecFields.
bool PLIV_AllocSpecFields(PLIV_SurfSpecFile *spec);
// Releases every array and text of the record (not the IDcode texts, not
// the record itself), sets N_Surfs to -2 and the other counts to 0.  True
// for null; false, releasing nothing, when N_Surfs lies outside -1..1000
// (a record released twice, or never allocated).
bool PLIV_FreeSpecFields(PLIV_SurfSpecFile *spec);
// Copies every per-surface field of slot `from_slot` of `from` into slot
// `to_slot` of `to` (the records may be the same one), texts cut to their
// slot size; the IDcode pointer is shared, not copied.  False for null
// records or slots outside 0..999.
bool PLIV_CopySpecSurface(const PLIV_SurfSpecFile *from, int from_slot, PLIV_SurfSpecFile *to, int to_slot);
