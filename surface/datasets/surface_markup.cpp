/*
 * Builds the nested groups that describe a surface, finds parts of a group by name, and keeps
 * numbers as attribute text. The surface builder makes its three sub-groups first and attaches
 * them only when all exist; from then on the outer group owns them and one free releases the whole
 * tree. The recursive search writes its find through a pointer, which the lookup wrappers start at
 * null so that a miss can be seen. The attribute routines for named elements chain that lookup
 * with the plain attribute readers.
 */
#include "surface/datasets/surface_markup.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "markup/ni_columns.h"
#include "markup/ni_rowtype.h"
#include "runtime/trace.h"
#include "surface/log/plain_report.h"

namespace {

// The line number is a parameter because __LINE__ must be expanded at the place that reports, not
// in here.
void markup_error(const char *routine, int line, const char *msg) {
  std::fprintf(stderr, "Error %s (%s:%d):\n%s\n", routine, PLIV_source_file_name(__FILE__), line, msg);
}

NI_group *named_group(const char *name) {
  NI_group *ngr = NI_new_group_element();
  if (ngr != nullptr) NI_rename_group(ngr, name);
  return ngr;
}

// Only a may be null, for a part without a name; b must already have been checked, as the search
// does on entry.
bool same_name(const char *a, const char *b) { return a != nullptr && std::strcmp(a, b) == 0; }

}  // namespace

NI_group *PLIV_NewOrnuSurfaceObjectTriangle(void) {
  ENTRY("PLIV_NewOrnuSurfaceObjectTriangle");
  NI_group *ngr = named_group("Gifti_Triangle");
  if (ngr == nullptr) return nullptr;
  // The group owns the element from here on, so freeing the group is enough.
  NI_add_to_group(ngr, NI_new_data_element("Mesh_IJK", PLIV_SURFACE_PLACEHOLDER_VECLEN));
  return ngr;
}

NI_group *PLIV_NewOrnuSurfaceObjectPointset(void) {
  ENTRY("PLIV_NewOrnuSurfaceObjectPointset");
  NI_group *ngr = named_group("Gifti_Pointset");
  if (ngr == nullptr) return nullptr;
  NI_add_to_group(ngr, NI_new_data_element("Node_XYZ", PLIV_SURFACE_PLACEHOLDER_VECLEN));
  NI_element *xform = NI_new_data_element("Coord_System", 16);
  // The length of 16 is final, unlike the placeholder length of the elements without columns, so
  // this column can be added at once.
  NI_add_column(xform, NI_DOUBLE, nullptr);
  NI_add_to_group(ngr, xform);
  return ngr;
}

NI_group *PLIV_NewOrnuSurfaceObjectNormals(void) {
  ENTRY("PLIV_NewOrnuSurfaceObjectNormals");
  NI_group *ngr = named_group("Gifti_Normals");
  if (ngr == nullptr) return nullptr;
  NI_add_to_group(ngr, NI_new_data_element("Node_Normals", PLIV_SURFACE_PLACEHOLDER_VECLEN));
  return ngr;
}

NI_group *PLIV_NewOrnuSurfaceObject(void) {
  ENTRY("PLIV_NewOrnuSurfaceObject");
  static const char FuncName[] = "PLIV_NewOrnuSurfaceObject";
  NI_group *ngr = named_group("SurfaceObject");
  // All three parts are made before any is tested, so after a failure some may exist while others
  // are null.
  NI_group *parts[] = {PLIV_NewOrnuSurfaceObjectTriangle(), PLIV_NewOrnuSurfaceObjectPointset(),
                       PLIV_NewOrnuSurfaceObjectNormals()};
  bool ok = ngr != nullptr;
  for (NI_group *p : parts) ok = ok && p != nullptr;
  if (!ok) {
    markup_error(FuncName, __LINE__, "Failed to create surface group");
    // Nothing has been attached yet, so freeing the outer group does not reach the parts; each is
    // released by itself.
    NI_free_element(ngr);
    for (NI_group *p : parts) NI_free_element(p);
    return nullptr;
  }
  // Ownership passes to the outer group here; the parts must not be freed separately afterwards.
  for (NI_group *p : parts) NI_add_to_group(ngr, p);
  return ngr;
}

// Returning null lets a caller write ngr = PLIV_FreeOrnuSurfaceObject(ngr) and keep no stale
// pointer.
NI_group *PLIV_FreeOrnuSurfaceObject(NI_group *ngr) {
  ENTRY("PLIV_FreeOrnuSurfaceObject");
  if (ngr != nullptr) NI_free_element(ngr);
  return nullptr;
}

void PLIV_FindNgrNamedElementRec(NI_group *ngr, const char *name, void **found) {
  ENTRY("PLIV_FindNgrNamedElementRec");
  static const char FuncName[] = "PLIV_FindNgrNamedElementRec";
  if (ngr == nullptr || name == nullptr || found == nullptr) {
    markup_error(FuncName, __LINE__, "NULL input ");
    return;
  }
  for (int i = 0; i < ngr->part_num; ++i) {
    void *part = ngr->part[i];
    switch (NI_element_type(part)) {
      case NI_ELEMENT_TYPE:
        if (same_name(static_cast<NI_element *>(part)->name, name)) {
          *found = part;
          return;
        }
        break;
      case NI_GROUP_TYPE: {
        auto *sub = static_cast<NI_group *>(part);
        // A group is tested by its own name before it is entered, so the inside of a matching
        // group is not searched.
        if (same_name(sub->name, name)) {
          *found = part;
          return;
        }
        // The scan continues whether or not the sub-group held a match. With the parts {group A
        // holding "X", element "X"}, *found is first the inner "X" and then the outer one, which
        // stays.
        PLIV_FindNgrNamedElementRec(sub, name, found);
        break;
      }
      default: markup_error(FuncName, __LINE__, "Don't know what to make of this group element\nignoring."); break;
    }
  }
}

NI_element *PLIV_FindNgrNamedElement(NI_group *ngr, const char *name) {
  ENTRY("PLIV_FindNgrNamedElement");
  static const char FuncName[] = "PLIV_FindNgrNamedElement";
  if (ngr == nullptr || name == nullptr) {
    markup_error(FuncName, __LINE__, "NULL input ");
    return nullptr;
  }
  void *found = nullptr;
  PLIV_FindNgrNamedElementRec(ngr, name, &found);
  // The search may end on a group; that gives null here, even if it replaced a data element of the
  // same name met earlier.
  if (NI_element_type(found) != NI_ELEMENT_TYPE) return nullptr;
  return static_cast<NI_element *>(found);
}

void *PLIV_FindNgrNamedAny(NI_group *ngr, const char *name) {
  ENTRY("PLIV_FindNgrNamedAny");
  static const char FuncName[] = "PLIV_FindNgrNamedAny";
  if (ngr == nullptr || name == nullptr) {
    markup_error(FuncName, __LINE__, "NULL input ");
    return nullptr;
  }
  void *found = nullptr;
  PLIV_FindNgrNamedElementRec(ngr, name, &found);
  return found;
}

const char *PLIV_NI_AttrOfNamedElement(NI_group *ngr, const char *elname, const char *attrname) {
  ENTRY("PLIV_NI_AttrOfNamedElement");
  static const char FuncName[] = "PLIV_NI_AttrOfNamedElement";
  if (ngr == nullptr || elname == nullptr || attrname == nullptr) {
    markup_error(FuncName, __LINE__, "NULL input");
    // Prints the three pointers so that the null one can be told from the message.
    std::fprintf(stderr, "%s: %p %p %p\n", FuncName, static_cast<void *>(ngr), static_cast<const void *>(elname),
                 static_cast<const void *>(attrname));
    return nullptr;
  }
  NI_element *nel = PLIV_FindNgrNamedElement(ngr, elname);
  return nel ? NI_get_attribute(nel, attrname) : nullptr;
}

int PLIV_NI_intAttrOfNamedElement(NI_group *ngr, const char *elname, const char *attrname) {
  ENTRY("PLIV_NI_intAttrOfNamedElement");
  static const char FuncName[] = "PLIV_NI_intAttrOfNamedElement";
  if (ngr == nullptr || elname == nullptr || attrname == nullptr) {
    markup_error(FuncName, __LINE__, "NULL input ");
    return 0;
  }
  NI_element *nel = PLIV_FindNgrNamedElement(ngr, elname);
  // A missing element, a missing attribute and a stored 0 all give 0; a caller that must tell them
  // apart can ask for the text with PLIV_NI_AttrOfNamedElement.
  return nel ? PLIV_NI_get_int(nel, attrname) : 0;
}

double PLIV_NI_doubleAttrOfNamedElement(NI_group *ngr, const char *elname, const char *attrname) {
  ENTRY("PLIV_NI_doubleAttrOfNamedElement");
  static const char FuncName[] = "PLIV_NI_doubleAttrOfNamedElement";
  if (ngr == nullptr || elname == nullptr || attrname == nullptr) {
    markup_error(FuncName, __LINE__, "NULL input ");
    return 0.0;
  }
  NI_element *nel = PLIV_FindNgrNamedElement(ngr, elname);
  return nel ? PLIV_NI_get_double(nel, attrname) : 0.0;
}

int PLIV_NI_get_int(void *nini, const char *attrname) {
  ENTRY("PLIV_NI_get_int");
  if (nini == nullptr || attrname == nullptr) return 0;
  const char *s = NI_get_attribute(nini, attrname);
  if (s == nullptr) return 0;
  errno = 0;
  // Reads the leading digits only: "12abc" gives 12 and "0x10" gives 0. Where long has 64 bits,
  // "3000000000" is read whole and cut to 2147483647 below; where it has 32, strtol itself stops
  // at that limit.
  long v = std::strtol(s, nullptr, 10);
  // Out-of-range texts saturate rather than wrap.
  if (v > INT_MAX) v = INT_MAX;
  if (v < INT_MIN) v = INT_MIN;
  return static_cast<int>(v);
}

double PLIV_NI_get_double(void *nini, const char *attrname) {
  ENTRY("PLIV_NI_get_double");
  if (nini == nullptr || attrname == nullptr) return 0.0;
  const char *s = NI_get_attribute(nini, attrname);
  // Exponents are accepted, so "1e3" gives 1000; text after the number is ignored.
  return s ? std::strtod(s, nullptr) : 0.0;
}

void PLIV_NI_set_int(void *nini, const char *attrname, int val) {
  ENTRY("PLIV_NI_set_int");
  if (nini == nullptr || attrname == nullptr) return;
  char buf[32];
  std::snprintf(buf, sizeof buf, "%d", val);
  NI_set_attribute(nini, attrname, buf);
}

void PLIV_NI_set_double(void *nini, const char *attrname, double val) {
  ENTRY("PLIV_NI_set_double");
  if (nini == nullptr || attrname == nullptr) return;
  // The largest double takes 309 digits, a point, six decimals and perhaps a sign, 317 characters
  // at most, so no finite value is cut.
  char buf[512];
  // Six decimals are kept, so 0.12345678 is stored as "0.123457" and reads back as that.
  std::snprintf(buf, sizeof buf, "%f", val);
  NI_set_attribute(nini, attrname, buf);
}
