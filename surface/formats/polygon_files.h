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
// Pass-through: a reader keeps what it did not request (whole elements by
// ply_get_other_element, the rest of an element's properties by
// ply_get_other_properties) and a writer describes and writes them back
// (ply_describe_other_elements / ply_describe_other_properties,
// ply_put_other_elements, ply_put_element with the block pointer in place).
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
  int other_offset;      // offset of the pass-through block pointer; -1 when none
  int other_size;        // bytes of one item's pass-through block
} PLY_ELEMENT;

// The pass-through properties of an element: copies whose memory type is
// the file type and whose offsets lie inside a block of size bytes.
typedef struct {
  char *name;  // element name
  int size;    // block size in bytes
  int nprops;
  PLY_PROPERTY **props;
} PLY_OTHER_PROPS;

// One item read as pass-through data: the pointer to its block.
typedef struct {
  void *other_props;
} PLY_OTHER_DATA;

// One element read whole as pass-through data.
typedef struct {
  char *elem_name;
  int elem_count;
  PLY_OTHER_DATA **other_data;  // elem_count item records
  PLY_OTHER_PROPS *other_props;
} PLY_OTHER_ELEMENT;

typedef struct {
  int num_elems;
  PLY_OTHER_ELEMENT *other_list;
} PLY_OTHER_ELEMENTS;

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
  PLY_ELEMENT *which_elem;          // current element of item reads and writes
  PLY_OTHER_ELEMENTS *other_elems;  // pass-through elements (not owned by the handle) or null
  char *file_name;                  // the file's name, for messages
  long bytes_left;                  // bytes after the header (reading), for count checks
} PLY_HANDLE;

// Byte size of a type code (0 outside 1..11).
int ply_type_size(int type);
// Code of a type name; 0 after "Type_name %s is not supported\n".
int ply_type_code(const char *name);
// 1 when the texts are equal, 0 otherwise.
int ply_equal_strings(const char *a, const char *b);

// The element / property of that exact name (first match), or null; the
// property's index goes to *index (-1 when none; index may be null).
PLY_ELEMENT *ply_find_element(PLY_HANDLE *ply, const char *name);
PLY_PROPERTY *ply_find_property(PLY_ELEMENT *elem, const char *name, int *index);
// Copies src into dest with a new copy of the name (dest's old name is not
// freed; the caller frees the new one).
void ply_copy_property(PLY_PROPERTY *dest, const PLY_PROPERTY *src);

// Creates fname (".ply" added unless it ends in ".ply") replacing any
// file there, with one element per name; null when it cannot be opened or
// for a bad storage format.  *version gets 1.0.  Close with ply_close.
PLY_HANDLE *ply_open_for_writing(const char *fname, int nelems, const char *const *elem_names, int file_type,
                                 float *version);
// A handle that writes to the open stream fp (closed by ply_close), with one
// element per name; the storage format is checked by ply_header_complete.
// Null for no stream.
PLY_HANDLE *ply_write_to_stream(std::FILE *fp, int nelems, const char *const *elem_names, int file_type);
// Sets an element's item count / appends a copy of a property (stored from
// the caller's record).  -1 after a message for an unknown element.
int ply_element_count(PLY_HANDLE *ply, const char *elem_name, int nelems);
int ply_describe_property(PLY_HANDLE *ply, const char *elem_name, const PLY_PROPERTY *prop);
// Sets the item count and replaces the element's properties by copies of
// the nprops in prop_list (all stored from the caller's record).  -1 after
// a message for an unknown element.
int ply_describe_element(PLY_HANDLE *ply, const char *elem_name, int nelems, int nprops, const PLY_PROPERTY *prop_list);
// Appends a copy of the text to the comments / obj_info lines.
void ply_put_comment(PLY_HANDLE *ply, const char *comment);
void ply_put_obj_info(PLY_HANDLE *ply, const char *obj_info);
// Writes the header; -1 after a message for a bad type code or storage
// format.
int ply_header_complete(PLY_HANDLE *ply);
// Makes the named element current; -1 after a message when unknown.
int ply_put_element_setup(PLY_HANDLE *ply, const char *elem_name);
// Writes one item of the current element: stored properties from the
// caller's record, pass-through ones from the block whose pointer is at
// the element's pass-through offset.  -1 after a message (bad type, no
// block, failed write).
int ply_put_element(PLY_HANDLE *ply, const void *elem_ptr);

// Opens fname (".ply" added as on writing) and parses its header; null
// when the file cannot be opened or the header is not a sound polygon-file
// header (first line not "ply", a bad or missing format line, a property
// before any element, lines with too few words, a negative item count).
// *elem_names is a new array of new names the caller frees.
PLY_HANDLE *ply_open_for_reading(const char *fname, int *nelems, char ***elem_names, int *file_type, float *version);
// Parses the header of the open stream fp as ply_open_for_reading does; the
// handle then reads (and ply_close closes) fp.  Null when fp is null or the
// header is not sound; fp then stays open, to the caller.
PLY_HANDLE *ply_read_from_stream(std::FILE *fp, int *nelems, char ***elem_names);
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
// properties; a list gets a new malloc'ed array the caller frees, or null
// for count 0; with pass-through on, a new block at the element's
// pass-through offset holding the rest).  0 on success; -1 after a message naming the file.
int ply_get_element(PLY_HANDLE *ply, void *elem_ptr);
// ---------------------------------------------------------------- value conversions
// Every value is held in three forms at once: 32-bit signed, 32-bit
// unsigned and double.  Each routine returns 0 (a value) and -1 after
// "<routine>: bad type = %d" for a type code outside 1..11.

// The three forms of the value of memory type `type` at ptr.
int get_stored_item(const void *ptr, int type, int *int_val, unsigned int *uint_val, double *double_val);
// Writes the value into memory as type `type` (char and short their low
// bytes of the signed form, the unsigned types of the unsigned form, float
// the double form rounded to single precision).
int store_item(void *ptr, int type, int int_val, unsigned int uint_val, double double_val);
// The three forms of an ascii word of file type `type`; 1 (no message) when
// the word is not wholly a finite number.
int get_ascii_item(const char *word, int type, int *int_val, unsigned int *uint_val, double *double_val);
// Reads one value of file type `type` from the handle's stream in its
// storage format's byte order; 1 (no message) when the stream ends first.
int get_binary_item(PLY_HANDLE *ply, int type, int *int_val, unsigned int *uint_val, double *double_val);
// Writes the value as text ("%d ", "%u " or "%g " by the type's kind) /
// as the bytes of file type `type` in the handle's byte order.  -1 also
// when the write fails.
int write_ascii_item(std::FILE *fp, int int_val, unsigned int uint_val, double double_val, int type);
int write_binary_item(PLY_HANDLE *ply, int int_val, unsigned int uint_val, double double_val, int type);
// The value at ptr as a double (0 after the message for a bad type).
double get_item_value(const void *ptr, int type);
// Writes the value at ptr as text: "%u " for uint, "%g " for the floating
// types, "%d " for every other integer type.
int old_write_ascii_item(std::FILE *fp, const void *ptr, int type);

// ---------------------------------------------------------------- pass-through
// Lays the element's unrequested properties out in a block whose pointer
// each later ply_get_element stores at offset in the caller's record (the
// caller owns each block: ply_free_other_block), and makes the element
// current.  A new record the caller frees with ply_free_other_props
// (property count 0, and no pass-through, when every property was
// requested); null after a message for an unknown element.
PLY_OTHER_PROPS *ply_get_other_properties(PLY_HANDLE *ply, const char *elem_name, int offset);
void ply_free_other_props(PLY_OTHER_PROPS *other);
// Frees one pass-through block laid out by other, with its list arrays.
void ply_free_other_block(const PLY_OTHER_PROPS *other, void *block);
// Reads all elem_count items of the element as pass-through data, appended
// to the handle's pass-through list (created on first use), and gives that
// list; the caller owns it, also after ply_close, and releases each
// element's name, item records (their blocks by ply_free_other_block) and
// props (ply_free_other_props), then other_list and the record.
// Null after a message (unknown element, a bad item); the list then stays
// as it was before the call.
PLY_OTHER_ELEMENTS *ply_get_other_element(PLY_HANDLE *ply, const char *elem_name, int elem_count);
// Writing: appends copies of other's properties (taken from the block
// whose pointer is at offset in each record) to the element of other's
// name.  -1 after a message for an unknown element.
int ply_describe_other_properties(PLY_HANDLE *ply, const PLY_OTHER_PROPS *other, int offset);
// Writing: keeps the list (not owned) in the handle and, for each of its
// elements, sets the item count and describes its pass-through properties
// (offset 0).  Call before ply_header_complete; null does nothing.  -1
// after a message for an element the handle does not have.
int ply_describe_other_elements(PLY_HANDLE *ply, PLY_OTHER_ELEMENTS *other_elems);
// Writes every item of every element of the handle's pass-through list;
// call where those elements stand in the element order.  -1 after a message.
int ply_put_other_elements(PLY_HANDLE *ply);
// Has no effect: the list stays with its owner.
void ply_free_other_elements(PLY_OTHER_ELEMENTS *other_elems);

// The handle's comment and obj_info arrays; the caller owns them from then on.
char **ply_get_comments(PLY_HANDLE *ply, int *num_comments);
char **ply_get_obj_info(PLY_HANDLE *ply, int *num_obj_info);
void ply_get_info(PLY_HANDLE *ply, float *version, int *file_type);
// Closes the stream and releases the handle, its elements and any comment
// and obj_info arrays not fetched (never the pass-through list).  0, or -1 when closing a written file failed.
int ply_close(PLY_HANDLE *ply);
