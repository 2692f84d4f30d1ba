// Polygon (PLY) files, version 1.0, in the ascii, binary big-endian and
// binary little-endian storage formats: the type table, the element and
// property descriptions, the handle, the header and the reading and writing
// of items.  The library knows nothing of surfaces: the caller describes its
// own record by property descriptions (types and byte offsets) and each value
// is converted between the file type and the memory type.
//
// Writing:  h = ply_open_for_writing(name, 2, names, PLY_BINARY_LE, &v);
//           ply_element_count / ply_describe_property / ply_put_comment ...
//           ply_header_complete(h);  ply_put_element_setup(h, "vertex");
//           ply_put_element(h, &rec) per item ...;  ply_close(h);
// Reading:  h = ply_open_for_reading(name, &n, &names, &ftype, &v);
//           ply_get_element_description(...); ply_get_property(...);
//           ply_get_element(h, &rec) per item, elements in header order;
//           ply_close(h).
//
// Unlike the historical library these routines never end the process: a
// bad element name, a bad type code, a truncated binary body, a short ascii
// line, a negative list count or a list longer than the rest of the file
// print a message (naming the file) and return -1 or null.
#pragma once

#include <cstdio>

// Type codes; 0 marks a type name that is not in the table.
#define PLY_INVALID 0
#define PLY_CHAR 1
#define PLY_UINT8 2
#define PLY_SHORT 3
#define PLY_INT 4
#define PLY_INT32 5
#define PLY_UCHAR 6
#define PLY_USHORT 7
#define PLY_UINT 8
#define PLY_FLOAT 9
#define PLY_FLOAT32 10
#define PLY_DOUBLE 11

// Storage formats.
#define PLY_ASCII 1
#define PLY_BINARY_BE 2
#define PLY_BINARY_LE 3

typedef struct {
  char *name;          // property name in the header
  int external_type;   // type code in the file (of each item, for a list)
  int internal_type;   // type code in the caller's record
  int offset;          // byte offset of the value (a list: of the item-array pointer)
  int is_list;         // nonzero for a list
  int count_external;  // list count type code in the file
  int count_internal;  // list count type code in the caller's record
  int count_offset;    // byte offset of the count in the caller's record
} PLY_PROPERTY;

typedef struct {
  char *name;
  int num;               // item count
  int nprops;            // property count
  PLY_PROPERTY **props;  // owned copies, header order
  char *store_prop;      // per property: 1 stored into / taken from the caller's record
  int other_offset;      // pass-through pointer offset; -1 when none (always here)
  int other_size;
} PLY_ELEMENT;

typedef struct {
  FILE *fp;
  int file_type;  // PLY_ASCII, PLY_BINARY_BE or PLY_BINARY_LE
  float version;
  int nelems;
  PLY_ELEMENT **elems;
  int num_comments;
  char **comments;
  int num_obj_info;
  char **obj_info;
  PLY_ELEMENT *which_elem;  // current element of item reads and writes
  void *other_elems;        // pass-through elements: not supported, always null
  char *file_name;          // the file's name, for messages
  long bytes_left;          // bytes after the header (reading), for count checks
} PLY_HANDLE;

// Byte size of a type code (0 outside 1..11).
int ply_type_size(int type);
// Code of a type name; 0 after "Type_name %s is not supported\n".
int ply_type_code(const char *name);
// 1 when the texts are equal, 0 otherwise.
int ply_equal_strings(const char *a, const char *b);

// Creates fname (".ply" added unless it ends in ".ply") replacing any
// file there, with one element per name; null when it cannot be opened or
// for a bad storage format.  *version gets 1.0.  Close with ply_close.
PLY_HANDLE *ply_open_for_writing(const char *fname, int nelems, const char *const *elem_names, int file_type,
                                 float *version);
// Sets an element's item count / appends a copy of a property (stored from
// the caller's record).  -1 after a message for an unknown element.
int ply_element_count(PLY_HANDLE *ply, const char *elem_name, int nelems);
int ply_describe_property(PLY_HANDLE *ply, const char *elem_name, const PLY_PROPERTY *prop);
// Appends a copy of the text to the comments / obj_info lines.
void ply_put_comment(PLY_HANDLE *ply, const char *comment);
void ply_put_obj_info(PLY_HANDLE *ply, const char *obj_info);
// Writes the header; -1 after a message for a bad type code.
int ply_header_complete(PLY_HANDLE *ply);
// Makes the named element current; -1 after a message when unknown.
int ply_put_element_setup(PLY_HANDLE *ply, const char *elem_name);
// Writes one item of the current element from the caller's record; -1
// after a message (bad type, failed write).
int ply_put_element(PLY_HANDLE *ply, const void *elem_ptr);

// Opens fname (".ply" added as on writing) and parses its header; null
// when the file cannot be opened or the header is not a sound polygon-file
// header (first line not "ply", a bad or missing format line, a property
// before any element, lines with too few words, a negative item count).
// *elem_names is a new array of new names the caller frees.
PLY_HANDLE *ply_open_for_reading(const char *fname, int *nelems, char ***elem_names, int *file_type,
                                 float *version);
// A new array of copies of the element's properties (free with
// ply_free_properties), its item count and property count; null when no
// element has that name.
PLY_PROPERTY **ply_get_element_description(PLY_HANDLE *ply, const char *elem_name, int *nelems, int *nprops);
void ply_free_properties(PLY_PROPERTY **props, int nprops);
// Makes the element current and requests the property of prop's name with
// prop's memory side; -1 after a warning when the element has no such
// property (or no such element).
int ply_get_property(PLY_HANDLE *ply, const char *elem_name, const PLY_PROPERTY *prop);
// Makes the named element current without requesting anything; -1 when
// unknown.
int ply_get_element_setup(PLY_HANDLE *ply, const char *elem_name, int nprops, const PLY_PROPERTY *prop_list);
// Reads the next item of the current element into the record (requested
// properties only; a list gets a new malloc'ed array the caller frees, or
// null for count 0).  0 on success; -1 after a message naming the file.
int ply_get_element(PLY_HANDLE *ply, void *elem_ptr);
// The handle's comment and obj_info arrays; the caller owns them from then on.
char **ply_get_comments(PLY_HANDLE *ply, int *num_comments);
char **ply_get_obj_info(PLY_HANDLE *ply, int *num_obj_info);
void ply_get_info(PLY_HANDLE *ply, float *version, int *file_type);
// Closes the stream and releases the handle, its elements and any comment
// and obj_info arrays not fetched.  0, or -1 when closing a written file failed.
int ply_close(PLY_HANDLE *ply);
