// OpenDX text files: a sequence of objects, each a header of keywords
// (object, class, type, rank, shape, items), its data (numbers after
// "data follows", or a "data file NAME,OFFSET" reference), attributes
// ("attribute NAME string VALUE"), components of field objects
// ("component NAME value REF") and, for grids, counts, origin and one
// delta vector per count.
//
// Reading is done by tokens: blanks separate tokens except inside single
// or double quotes (the quotes stay in the token), and a '#' outside
// quotes starts a comment that runs to the end of its line.  An object
// starts at every token "object"; keywords are whole tokens, and the
// header keywords of an object with inline data are looked for only before
// its "follows" token.  Texts are copied raw, so names keep their quotes.
#pragma once

#include <cstdio>

#include "surface/datasets/surface_dataset.h"

#define PLIV_MAX_OPEN_DX_OBJECTS 500
#define PLIV_MAX_OPEN_DX_FIELD_COMPONENTS 500
#define PLIV_MAX_OPEN_DX_FIELD_ATTRIBUTES 500

// One object as read; everything zero or null when created.  The record
// owns all its texts and arrays; a caller may take an array over by
// setting its field to null before freeing the record.
typedef struct {
  int rank;
  int shape;  // values per item; 0 counts as 1
  int items;
  int bad_data;     // 1 when the inline data could not be read whole
  char *type;       // value type as written ("float", "int", ...)
  char *object;     // name or number, quotes kept
  char *class_;     // "array", "field", "gridpositions", ...
  char *data;       // token after "data", or the data file name of a reference
  char *data_off;   // offset part of a data file reference, or null
  int data_format;  // 0 text, 1 binary lsb first, 2 binary msb first
  void *datap;      // (shape or 1) x items inline values of `type`
  int n_comp;
  char *comp_name[PLIV_MAX_OPEN_DX_FIELD_COMPONENTS];
  char *comp_value[PLIV_MAX_OPEN_DX_FIELD_COMPONENTS];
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

// A new zeroed record (caller frees with PLIV_Free_OpenDX_Struct), or null.
PLIV_OPENDX_STRUCT *PLIV_Alloc_OpenDX_Struct(void);
// Frees the record and all it owns; null is accepted.  Returns null.
PLIV_OPENDX_STRUCT *PLIV_Free_OpenDX_Struct(PLIV_OPENDX_STRUCT *dx);

// Reads the objects of an OpenDX file: an array of
// PLIV_MAX_OPEN_DX_OBJECTS record pointers of which the first *nobj are
// filled (the caller frees each record, then the array).  More objects
// than that are dropped after a warning; a bad object is kept with what
// could be read (bad_data set when its data failed).  Null with *nobj 0
// after "Failed to read file." for a missing, empty or unreadable file.
PLIV_OPENDX_STRUCT **PLIV_OpenDX_Read(const char *fname, int *nobj);
// True when the file's first word, after blanks and "#" remarks, is
// "object": what every OpenDX file starts with.  Reads only that far.
bool PLIV_OpenDX_starts_with_object(const char *fname);

// The parsers of one object's text (op, nchar characters: the object's
// span in the file).  Words and values are blank-separated tokens; quoted
// stretches stay inside their token with their quotes, and "#" outside
// quotes starts a remark to the end of the line.
//
// The value of a header keyword, or null when absent: a new int for
// "rank", "shape" and "items"; a new PLIV_VALUE_VEC (ints for "counts",
// floats for "origin" and "delta"; record and values freed with free) of
// the numbers after the keyword; a new text otherwise ("field" for a
// "class" keyword missing beside the bare word field).  Keywords are looked
// for before inline data only.  *opeofield (when given) is set to the end
// of the value, or to op when there is none.
void *PLIV_OpenDx_Object_Header_Field(const char *op, int nchar, const char *attr, const char **opeofield);
// The data of the object into dx: inline values ("data follows"), or a data
// file reference with its offset and byte order.  False after
// "Error PLIV_OpenDx_Object_Data: read in %d values, expected %d" when
// inline values are missing (no array is kept then).
bool PLIV_OpenDx_Object_Data(const char *op, int nchar, PLIV_OPENDX_STRUCT *dx);
// The attributes ("attribute" name ... "string" value) and the components
// ("component" name ["value"] value) of the object into dx; false after
// "Unexpectedly large field!" for a text of more than 5000 characters.
bool PLIV_OpenDx_Object_Attr(const char *op, int nchar, PLIV_OPENDX_STRUCT *dx);
bool PLIV_OpenDx_Object_Components(const char *op, int nchar, PLIV_OPENDX_STRUCT *dx);

// Prints a report of the n records to `out` (null: standard output).
void PLIV_Show_OpenDX_Struct(PLIV_OPENDX_STRUCT **dxv, int N_dxv, std::FILE *out);

// A new Node_Bucket dataset of `items` rows holding one "dx_col" column per
// value of an item (copied; short values as int columns); row r stands for
// node r.  Null after "Need a FullName", "NULL dx", a missing or short data
// array or a failed column.
PLIV_DSET *PLIV_OpenDX2dset(const char *FullName, const char *dset_id, const char *dom_id, PLIV_OPENDX_STRUCT *dx);

// Loads an OpenDX dataset file (the name, else name + ".dx.dset", else
// name + ".dx") into a new dataset the caller frees with PLIV_FreeDset,
// from its first object with complete inline data.  The id code is hashed
// from the load parent and the file name, as for 1-D datasets.  Null after
// work-log entries; _s and _ns then print and empty the log.
PLIV_DSET *PLIV_LoadDXDset_eng(const char *Name, int verb);
PLIV_DSET *PLIV_LoadDXDset_s(const char *Name, int verb);
PLIV_DSET *PLIV_LoadDXDset_ns(const char *Name, int verb);
