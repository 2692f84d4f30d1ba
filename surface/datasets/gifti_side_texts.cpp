/*
 * Reduces a side description to a number and summarises a surface group as text. The summary finds
 * the coordinate, mesh, normal and coordinate-system elements by name and appends a section for
 * each, with a short notice where one is absent. Listings stop after five rows. The text is built
 * in one string and returned as a heap copy that the caller frees, as the printing routine does.
 */
#include "surface/datasets/gifti_side_texts.h"

#include <algorithm>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <string>

#include "markup/ni_columns.h"
#include "markup/ni_rowtype.h"
#include "runtime/number_text.h"
#include "runtime/text_helpers.h"
#include "surface/datasets/surface_markup.h"

namespace {

// Each call adds at most 511 characters; longer output is cut. The title is therefore appended
// directly instead.
__attribute__((format(printf, 2, 3))) void add(std::string &s, const char *fmt, ...) {
  char buf[512];
  va_list ap;
  va_start(ap, fmt);
  std::vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  s += buf;
}

// Gives 0 for a missing or non-numeric attribute; callers treat a dimension below 1 as unknown and
// show a count of -1.
int dim_of(NI_element *nel, const char *attr) {
  const char *v = NI_get_attribute(nel, attr);
  return v ? static_cast<int>(std::strtol(v, nullptr, 10)) : 0;
}

bool has_column(const NI_element *nel) { return nel->vec_num > 0 && nel->vec && nel->vec[0]; }

// Rows of d values of one column, at most `rows` and never past its length.
void list_rows(std::string &s, NI_element *nel, int d, int rows, bool ints) {
  // The type must match before the values are cast; otherwise no rows are listed.
  if (d < 1 || !nel->vec_type || nel->vec_type[0] != (ints ? NI_INT : NI_FLOAT)) return;
  // Counts complete rows only: 10 values with d = 3 give 3 rows, and the last value is left out.
  const long long have = nel->vec_len / d;
  const int n = static_cast<int>(std::min<long long>({have, static_cast<long long>(rows), 5LL}));
  for (int k = 0; k < n; ++k) {
    add(s, "   %6d: ", k);
    for (int j = 0; j < d; ++j) {
      const long long at = static_cast<long long>(k) * d + j;
      if (ints)
        add(s, "%6d\t", static_cast<int *>(nel->vec[0])[at]);
      else
        add(s, "%4.3f\t", static_cast<double>(static_cast<float *>(nel->vec[0])[at]));
    }
    s += "\n";
  }
}

}  // namespace

// The text is edited in place, so cc must be writable.
int PLIV_giiStringToNumSide(char *cc) {
  if (!cc) return 0;
  deblank_str(cc);
  const bool l = ORNU_strcasestr(cc, "Left") != nullptr;
  const bool r = ORNU_strcasestr(cc, "Right") != nullptr;
  // Tested before the single sides, or "LeftRight" would give 2 instead of 1.
  if (l && r) return 1;
  if (l) return 2;
  if (r) return 3;
  return 0;
}

char *PLIV_OrnuSurfaceObject_Info(NI_group *aSO, const char *title) {
  std::string s;
  if (title) s += title;
  if (!aSO) {
    s += "NULL Ornu Surface Object\n";
    return ::strdup(s.c_str());
  }
  NI_element *xyz = PLIV_FindNgrNamedElement(aSO, "Node_XYZ");
  int nnode = 0;
  if (xyz) {
    const int d = dim_of(xyz, "NodeDim");
    // Kept for the normals section, where it also limits the rows listed.
    nnode = d < 1 ? -1 : xyz->vec_len / d;
    add(s, "Have %d (%dD) nodes:\n", nnode, d);
    if (!has_column(xyz))
      s += "   NULL NodeList\n";
    else
      list_rows(s, xyz, d, nnode, false);
  } else {
    s += "NULL ps\n";
  }
  NI_element *ijk = PLIV_FindNgrNamedElement(aSO, "Mesh_IJK");
  if (ijk) {
    const int d = dim_of(ijk, "FaceSetDim");
    const int m = d < 1 ? -1 : ijk->vec_len / d;
    add(s, "Have %d (%dD) polygons:\n", m, d);
    if (!has_column(ijk))
      s += "   NULL FaceSetList\n";
    else
      list_rows(s, ijk, d, m, true);
  } else {
    s += "NULL tr\n";
  }
  NI_element *nrm = PLIV_FindNgrNamedElement(aSO, "Node_Normals");
  if (!nrm) {
    s += "No Node Normals\n";
  } else if (!xyz) {
    s += "Freakish structure, no pointset to go with nornals\n";
  } else {
    // The normals are split by the dimension of the node element, which is why they cannot be
    // described without it.
    const int d = dim_of(xyz, "NodeDim");
    add(s, "Have %d (%dD) node normals:\n", d < 1 ? -1 : nrm->vec_len / d, d);
    if (!has_column(nrm))
      s += "NULL Node Normals Vector\n";
    else
      list_rows(s, nrm, d, nnode, false);
  }
  NI_element *cs = PLIV_FindNgrNamedElement(aSO, "Coord_System");
  if (cs) {
    const char *ds = NI_get_attribute(cs, "dataspace");
    const char *xs = NI_get_attribute(cs, "xformspace");
    add(s, "dataspace: %s\nxformspace: %s\n", ds ? ds : "(NULL)", xs ? xs : "(NULL)");
    // The matrix is shown only when it is stored as at least 16 doubles, read row by row: row 1
    // starts at x[4]. Otherwise just the two space names appear.
    if (has_column(cs) && cs->vec_len >= 16 && cs->vec_type && cs->vec_type[0] == NI_DOUBLE) {
      const double *x = static_cast<double *>(cs->vec[0]);
      for (int r = 0; r < 4; ++r)
        add(s, "  %.4f   %.4f   %.4f   %.4f\n", x[4 * r], x[4 * r + 1], x[4 * r + 2], x[4 * r + 3]);
    }
  } else {
    s += "No xform\n";
  }
  return ::strdup(s.c_str());
}

void PLIV_ShowOrnuSurfaceObject(NI_group *aSO, std::FILE *out, const char *title) {
  char *s = PLIV_OrnuSurfaceObject_Info(aSO, title);
  if (!out) out = stdout;
  // s is null if the copy could not be allocated; nothing is printed then, and free accepts null.
  if (s) std::fputs(s, out);
  std::free(s);
}
