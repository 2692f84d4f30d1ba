// OpenDX native files as object records: each "object" of the file with
// its header keywords (name, class, type, rank, shape, items), its inline
// values or data-file reference, grid counts, origin and deltas, attributes
// and components.  Texts are kept as written, quotes included, so callers
// match names by substring.
//
//   int n = 0;
//   PLIV_OPENDX_STRUCT **dxv = PLIV_OpenDX_Read("lh.dx", &n);
//   ... PLIV_Find_OpenDX_Object_Class(dxv, n, "field", &count) ...
//   dxv = PLIV_Free_OpenDX_StructVec(dxv, n);
#pragma once

// Objects read from one file at most.
#define PLIV_MAX_OPEN_DX_OBJECTS 500
// Components and attributes kept per object at most.
#define PLIV_MAX_OPEN_DX_FIELD_ATTRIBUTES 500

typedef struct {
  int rank;
  int shape;     // values per item (0 counts as 1)
  int items;
  int bad_data;  // 1 when the inline values could not be read
  char *type;    // value type as written ("float", "int", ...)
  char *object;  // name as written
  char *class_;  // "array", "field", "gridpositions", ...
  char *data;    // "follows", or the data file name of a reference
  char *data_off;     // offset part of a data-file reference, or null
  int data_format;    // 0 text, 1 binary least significant byte first, 2 most significant first
  void *datap;        // (shape or 1) x items inline values of `type`; callers may take it over
  int n_comp;
  char *comp_name[PLIV_MAX_OPEN_DX_FIELD_ATTRIBUTES];
  char *comp_value[PLIV_MAX_OPEN_DX_FIELD_ATTRIBUTES];
  int n_attr;
  char *attr_name[PLIV_MAX_OPEN_DX_FIELD_ATTRIBUTES];
  char *attr_string[PLIV_MAX_OPEN_DX_FIELD_ATTRIBUTES];
  int *counts;
  int n_counts;
  float *delta;  // n_counts x n_counts, row i the i-th delta vector
  int n_delta;
  float *origin;
  int n_origin;
} PLIV_OPENDX_STRUCT;

// Parses the file into a new array of PLIV_MAX_OPEN_DX_OBJECTS slots of
// which the first *n_obj are filled (free with PLIV_Free_OpenDX_StructVec).
// Objects whose inline values fall short are kept with bad_data 1.  Null,
// *n_obj 0, after a message when the file cannot be read.
PLIV_OPENDX_STRUCT **PLIV_OpenDX_Read(const char *fname, int *n_obj);
// Releases one record and all it still owns; returns null.
PLIV_OPENDX_STRUCT *PLIV_Free_OpenDX_Struct(PLIV_OPENDX_STRUCT *dx);
// Releases the first n records and the array; returns null.
PLIV_OPENDX_STRUCT **PLIV_Free_OpenDX_StructVec(PLIV_OPENDX_STRUCT **dxv, int n);

// The first of the n objects whose name (object) / class contains `text`
// (case-sensitive), or null; *count receives how many do (0 for n <= 0).
// Objects without that text never match.
PLIV_OPENDX_STRUCT *PLIV_Find_OpenDX_Object_Name(PLIV_OPENDX_STRUCT **dxv, int n, const char *text, int *count);
PLIV_OPENDX_STRUCT *PLIV_Find_OpenDX_Object_Class(PLIV_OPENDX_STRUCT **dxv, int n, const char *text, int *count);
