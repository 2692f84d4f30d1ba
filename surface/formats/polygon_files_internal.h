// What the polygon-file modules share among themselves (not for callers):
// the type table, the three forms of a value, and the element, property and
// text records' housekeeping.
#pragma once

#include <string>

#include "surface/formats/polygon_files.h"

namespace polygon_files_internal {

inline constexpr const char *kTypeNames[] = {"invalid", "char",   "uint8", "short", "int",     "int32",
                                             "uchar",   "ushort", "uint",  "float", "float32", "double"};
inline constexpr int kTypeSizes[] = {0, 1, 1, 2, 4, 4, 1, 2, 4, 4, 4, 8};

// The three forms of one value.
struct Value {
  int i = 0;
  unsigned int u = 0;
  double d = 0;
};

inline bool type_ok(int t) { return t >= PLY_CHAR && t <= PLY_DOUBLE; }

// The three forms of the value of memory type t at p (t already checked).
inline Value decode(const unsigned char *p, int t) {
  Value v;
  (void)get_stored_item(p, t, &v.i, &v.u, &v.d);
  return v;
}

// Value v as memory type t at p (t already checked).
inline void encode(unsigned char *p, int t, const Value &v) { (void)store_item(p, t, v.i, v.u, v.d); }

// A malloc'ed copy of the text (null when memory runs out).
char *copy_text(const char *s);
// A malloc'ed copy of the property with its own name; null when memory runs out.
PLY_PROPERTY *copy_property(const PLY_PROPERTY *src);
// Frees the properties, their names and the array.
void free_property_list(PLY_PROPERTY **props, int nprops);
// A new element of that name with no properties and no pass-through.
PLY_ELEMENT *new_element(const char *name);
// Appends a copy of the property, stored into / taken from the caller's
// record when store is 1; false when memory runs out.
bool append_property(PLY_ELEMENT *e, const PLY_PROPERTY *prop, char store);
// Appends a copy of the text to the list; false when memory runs out.
bool append_text(char **&list, int &count, const char *text);
PLY_ELEMENT *find_element(PLY_HANDLE *ply, const char *name);
// The file name with ".ply" added unless it ends in ".ply".
std::string with_extension(const char *fname);

}  // namespace polygon_files_internal
