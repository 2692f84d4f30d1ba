/*
 * Converts a segment object to a markup group and back. Scalars travel as text attributes and
 * arrays as one-column child elements named after their fields; a null array gets no element and
 * comes back null. Reading collects the attributes and elements, checks them against the segment
 * count and the arrays the mode requires, and only then allocates, so a refused group leaves no
 * object to undo. The allocator's arrays are finally replaced by copies of the group's columns.
 */
#include "surface/objects/segment_object_markup.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>

#include "markup/ni_columns.h"
#include "markup/ni_rowtype.h"
#include "surface/datasets/surface_dataset_copies.h"
#include "surface/datasets/surface_markup.h"
#include "surface/log/plain_report.h"

namespace {

// An empty string is written as "~" too, so it reads back as null, not as empty text.
const char *text_or_tilde(const char *s) { return (s && s[0]) ? s : "~"; }

void set_int(NI_group *ngr, const char *name, int v) {
  char buf[32];
  snprintf(buf, sizeof buf, "%d", v);
  NI_set_attribute(ngr, name, buf);
}

void add_array(NI_group *ngr, const char *name, int type, const void *arr, int rows) {
  if (!arr || rows <= 0) return;
  NI_element *nel = NI_new_data_element(name, rows);
  NI_add_column(nel, type, arr);
  NI_add_to_group(ngr, nel);
}

// An attribute text, or null when absent or exactly "~".
const char *text_attr(NI_group *ngr, const char *name) {
  const char *v = NI_get_attribute(ngr, name);
  return (v && strcmp(v, "~") != 0) ? v : nullptr;
}

// dflt covers only an absent attribute; text without a number, or a number outside int, gives 0.
// The explicit bounds matter where long has 64 bits; where it has 32, errno reports the overflow.
int int_attr(NI_group *ngr, const char *name, int dflt) {
  const char *v = NI_get_attribute(ngr, name);
  if (!v) return dflt;
  errno = 0;
  const long k = strtol(v, nullptr, 10);
  if (errno || k > 2147483647L || k < -2147483647L - 1) return 0;
  return static_cast<int>(k);
}

// One array element of the group, checked: the first column of the
// expected type with at least `need` values.  *ok turns false after an error.
NI_element *array_element(const char *FuncName, NI_group *ngr, const char *name, int type, long long need, bool *ok) {
  NI_element *nel = PLIV_FindNgrNamedElement(ngr, name);
  // An absent element is no error at this stage: *ok is left alone, and the caller decides later
  // whether the array was required.
  if (!nel) return nullptr;
  if (nel->vec_num < 1 || !nel->vec || !nel->vec[0] || nel->vec_type[0] != type) {
    PLR_Err("Element %s of group Segment_DO must hold one %s column.", name, type == NI_INT ? "int" : "float");
    *ok = false;
    return nullptr;
  }
  // need is a long long because 4 * N can exceed int. Surplus values are accepted.
  if (nel->vec_len < need) {
    PLR_Err("Element %s of group Segment_DO holds %d values, fewer than the %lld that its segments need.", name,
                nel->vec_len, need);
    *ok = false;
    return nullptr;
  }
  return nel;
}

// The element's column, copied whole; an empty column gives no array, with
// the copier's message.
template <typename T>
T *column_copy(const NI_element *nel) {
  // T must match the column's type, which array_element has already enforced. An absent element
  // arrives as null and yields a null array.
  if (!nel || nel->vec_num < 1) return nullptr;
  int n = 0;
  return static_cast<T *>(
      PLIV_Copy_Part_Column(nel->vec[0], NI_rowtype_by_code(nel->vec_type[0]), nel->vec_len, nullptr, 0, &n));
}

}  // namespace

NI_group *PLIV_SDO2niSDO(const PLIV_SegmentDO *SDO) {
  static const char FuncName[] = {"PLIV_SDO2niSDO"};
  if (!SDO) return nullptr;
  NI_group *ngr = NI_new_group_element();
  NI_rename_group(ngr, "Segment_DO");
  NI_set_attribute(ngr, "idcode_str", text_or_tilde(SDO->idcode_str));
  NI_set_attribute(ngr, "Label", text_or_tilde(SDO->Label));
  set_int(ngr, "NodeBased", SDO->NodeBased);
  NI_set_attribute(ngr, "Parent_idcode_str", text_or_tilde(SDO->Parent_idcode_str));
  set_int(ngr, "N_n", SDO->N_n);
  char buf[400];
  // %f keeps six decimals, so a width of 0.1234567 is read back as 0.123457; the colours below are
  // rounded the same way.
  snprintf(buf, sizeof buf, "%f", SDO->LineWidth);
  NI_set_attribute(ngr, "LineWidth", buf);
  std::string col;
  for (float c : SDO->LineCol) {
    snprintf(buf, sizeof buf, " %f", c);
    col += buf;
  }
  if (col.size() >= 350) PLR_Warn("Too long a vector, might get truncated");
  NI_set_attribute(ngr, "LineCol", col.c_str());
  set_int(ngr, "do_type", SDO->do_type);
  set_int(ngr, "Parent_do_type", SDO->Parent_do_type);
  NI_set_attribute(ngr, "DrawnDO_variant", text_or_tilde(SDO->DrawnDO_variant));
  set_int(ngr, "oriented", PLIV_SDO_is_oriented(SDO) ? 1 : 0);
  const int N = SDO->N_n;
  // Lengths count values, not segments: 10 segments give 30 values each in n0 and n1, 40 in colv
  // and 10 in thickv. The reader demands the same multiples, so both sides must change together.
  add_array(ngr, "NodeID", NI_INT, SDO->NodeID, N);
  add_array(ngr, "NodeID1", NI_INT, SDO->NodeID1, N);
  add_array(ngr, "n0", NI_FLOAT, SDO->n0, 3 * N);
  add_array(ngr, "n1", NI_FLOAT, SDO->n1, 3 * N);
  add_array(ngr, "colv", NI_FLOAT, SDO->colv, 4 * N);
  add_array(ngr, "thickv", NI_FLOAT, SDO->thickv, N);
  set_int(ngr, "Stipple", SDO->Stipple);
  return ngr;
}

PLIV_SegmentDO *PLIV_niSDO2SDO(NI_group *ngr) {
  static const char FuncName[] = {"PLIV_niSDO2SDO"};
  if (!ngr) return nullptr;
  if (!ngr->name || strcmp(ngr->name, "Segment_DO") != 0) {
    PLR_Err("ZARL object not SDO");
    return nullptr;
  }
  const char *parent = text_attr(ngr, "Parent_idcode_str");
  const char *label = text_attr(ngr, "Label");
  const char *variant = text_attr(ngr, "DrawnDO_variant");
  const int oriented = int_attr(ngr, "oriented", 0);
  const int N_n = int_attr(ngr, "N_n", 0);
  const int do_type = int_attr(ngr, "do_type", 0);
  // -1 marks an absent NodeBased, which lets the mode be worked out from the parent below.
  const int NodeBased = int_attr(ngr, "NodeBased", -1);
  const int Parent_do_type = int_attr(ngr, "Parent_do_type", -1);

  // Arrays are checked against the segment count before anything is built:
  // a group from another program must not make the drawing code read past
  // an array.
  const long long N = N_n > 0 ? N_n : 0;
  // One flag serves all six lookups and is only ever lowered, so each faulty element is reported
  // before the group is refused.
  bool ok = true;
  NI_element *eNodeID = array_element(FuncName, ngr, "NodeID", NI_INT, N, &ok);
  NI_element *eNodeID1 = array_element(FuncName, ngr, "NodeID1", NI_INT, N, &ok);
  NI_element *en0 = array_element(FuncName, ngr, "n0", NI_FLOAT, 3 * N, &ok);
  NI_element *en1 = array_element(FuncName, ngr, "n1", NI_FLOAT, 3 * N, &ok);
  NI_element *ecolv = array_element(FuncName, ngr, "colv", NI_FLOAT, 4 * N, &ok);
  NI_element *ethickv = array_element(FuncName, ngr, "thickv", NI_FLOAT, N, &ok);
  if (!ok) return nullptr;
  for (NI_element *e : {eNodeID, eNodeID1}) {
    if (!e) continue;
    const int *v = static_cast<const int *>(e->vec[0]);
    // The whole column is tested, not just its first N values, because column_copy takes it whole.
    for (int i = 0; i < e->vec_len; ++i)
      if (v[i] < 0) {
        PLR_Err("Element %s of group Segment_DO holds the negative node index %d.", e->name, v[i]);
        return nullptr;
      }
  }
  if (N > 0) {
    // A parent without NodeBased counts as mode 1. With a parent, mode 2 needs both node arrays
    // and mode 1 needs NodeID and the vectors in n1. Every other case, including modes 1 and 2
    // without a parent, needs both point arrays.
    const int mode = NodeBased == -1 ? (parent ? 1 : 0) : NodeBased;
    const char *missing = nullptr;
    if (parent && mode == 2) {
      missing = !eNodeID ? "NodeID" : (!eNodeID1 ? "NodeID1" : nullptr);
    } else if (parent && mode == 1) {
      missing = !eNodeID ? "NodeID" : (!en1 ? "n1" : nullptr);
    } else {
      missing = !en0 ? "n0" : (!en1 ? "n1" : nullptr);
    }
    if (missing) {
      PLR_Err("Group Segment_DO of %lld segments lacks its element %s.", N, missing);
      return nullptr;
    }
  }

  // The allocator gets NodeBased as read, -1 included, not the mode worked out above.
  PLIV_SegmentDO *SDO = PLIV_Alloc_SegmentDO(N_n, label, oriented, parent, NodeBased, do_type, Parent_do_type, variant);
  if (!SDO) return nullptr;
  const char *id = text_attr(ngr, "idcode_str");
  // The group's identifier replaces the one set at allocation, so the object keeps its identity
  // across the round trip; without one in the group, the allocator's stays.
  if (id) {
    free(SDO->idcode_str);
    const size_t n = strlen(id) + 1;
    SDO->idcode_str = static_cast<char *>(malloc(n));
    if (SDO->idcode_str) memcpy(SDO->idcode_str, id, n);
  }
  const char *lw = NI_get_attribute(ngr, "LineWidth");
  SDO->LineWidth = lw ? strtof(lw, nullptr) : 0.0f;
  // Clearing first means a short list leaves the rest at zero: "1 0.5" gives 1 0.5 0 0. When
  // strtof does not advance, there are no more numbers and the loop stops.
  for (float &c : SDO->LineCol) c = 0.0f;
  if (const char *lc = NI_get_attribute(ngr, "LineCol")) {
    const char *p = lc;
    for (int k = 0; k < 4; ++k) {
      char *end = nullptr;
      const float v = strtof(p, &end);
      if (end == p) break;
      SDO->LineCol[k] = v;
      p = end;
    }
  }
  // These four are freed before being overwritten, or arrays made by the allocator would leak.
  // colv and thickv are assigned directly, which relies on the allocator leaving them null.
  free(SDO->NodeID);
  free(SDO->NodeID1);
  free(SDO->n0);
  free(SDO->n1);
  SDO->NodeID = column_copy<int>(eNodeID);
  SDO->NodeID1 = column_copy<int>(eNodeID1);
  SDO->n0 = column_copy<float>(en0);
  SDO->n1 = column_copy<float>(en1);
  SDO->colv = column_copy<float>(ecolv);
  SDO->thickv = column_copy<float>(ethickv);
  SDO->Stipple = int_attr(ngr, "Stipple", 0);
  return SDO;
}
