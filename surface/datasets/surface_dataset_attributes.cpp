/*
 * Finds, classifies, builds and prints "ORNU_atr" attribute elements and edits the composite text
 * that some of them hold. Lookups walk the direct parts of a group, and PLIV_ParseAttrName
 * combines the three classifiers so that an attribute element ends up with one kind. The composite
 * text sits in row 0 of column 0; an edit either appends to that buffer or splits, changes and
 * rejoins the text, keeping "alloc_max" in step with it. The quiet flag is state shared, through
 * its two accessors, with superseded routines elsewhere.
 */
#include "surface/datasets/surface_dataset_attributes.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "markup/ni_columns.h"
#include "markup/ni_stream.h"
#include "markup/ni_write.h"
#include "runtime/file_extensions.h"
#include "runtime/ni_memory.h"
#include "runtime/ni_uniq.h"
#include "runtime/string_arrays.h"
#include "runtime/sub_strings.h"
#include "runtime/trace.h"
#include "surface/datasets/surface_dataset_report.h"
#include "surface/datasets/surface_dataset_types.h"
#include "surface/log/trace_stack.h"

namespace {

// One flag serves the whole process, not one dataset or element, so a caller sets it right before
// the call it wants silenced.
bool dset_quiet = false;

// An extra reservation above this is not believed: the capacity attribute
// may come from a file.
constexpr size_t kMaxTrustedSlack = size_t(1) << 24;

bool is_atr_element(const NI_element *nel) {
  return nel != nullptr && nel->name != nullptr && std::strcmp(nel->name, "ORNU_atr") == 0;
}

// The stored composite string of an attribute element, or null.
char *stored_text(const NI_element *nel) {
  // These tests guard the reads that follow: vec_type[0] needs at least one column, and row 0 of
  // that column needs at least one row.
  if (nel->vec_num < 1 || nel->vec_len < 1 || nel->vec == nullptr || nel->vec[0] == nullptr) return nullptr;
  if (nel->vec_type[0] != NI_STRING) return nullptr;
  return static_cast<char **>(nel->vec[0])[0];
}

// Only swaps the pointer. The caller must already have freed or reallocated the old text, and must
// hand over memory from the NI allocator, because later edits pass it to NI_realloc and NI_free.
void set_stored_text(NI_element *nel, char *text) { static_cast<char **>(nel->vec[0])[0] = text; }

size_t attr_size(const NI_element *nel, const char *name) {
  const char *v = NI_get_attribute(nel, name);
  if (v == nullptr || *v == '\0') return 0;
  char *end = nullptr;
  const unsigned long long n = std::strtoull(v, &end, 10);
  // Trailing characters void the whole number, so "8201x" yields 0 just as a missing attribute
  // does; 0 means that no reservation is known.
  if (end == v || *end != '\0') return 0;
  return static_cast<size_t>(n);
}

// Appends sep (unless the text ends with it) and label to the stored text,
// growing its buffer.  The buffer is always resized to the capacity that
// the element then records, so a capacity value that came from a file is
// never relied on for room.
void append_in_place(NI_element *nel, const char *label, const char *sep) {
  char *text = stored_text(nel);
  const size_t len = std::strlen(text);
  const size_t needed = len + std::strlen(sep) + (label ? std::strlen(label) : 0);
  size_t reserved = attr_size(nel, "alloc_max");
  if (reserved > needed + kMaxTrustedSlack) reserved = 0;
  size_t capacity = reserved;
  // `needed` leaves out the terminating null, so an equal reservation is one byte short and must
  // grow too.
  if (reserved <= needed) {
    // Appending "c" to "a;b" with ";" and a recorded 3 needs 5, so the capacity becomes 3 + 5 +
    // 8193 = 8201. Appending "d" next needs 7, and 8201 is kept. The slack spares most appends a
    // larger buffer.
    capacity = reserved + needed + 8193;
    NI_set_attribute(nel, "alloc_max", std::to_string(capacity).c_str());
  }
  text = NI_realloc(text, char, capacity);
  if (!PLIV_isExtension(text, sep)) std::strcat(text, sep);
  if (label != nullptr) std::strcat(text, label);
  set_stored_text(nel, text);
}

// The identifier code of a new bare element (caller frees with free()).
char *choose_idcode(const char *idcode, const char *filename) {
  // A given code wins over one hashed from the file name, and a generated code is the last resort.
  // Whichever branch runs must return memory that free() accepts.
  if (idcode != nullptr) return strdup(idcode);
  if (filename != nullptr) return UNIQ_hashcode(filename);
  char *buf = static_cast<char *>(std::calloc(64, 1));
  if (buf != nullptr) UNIQ_idcode_fill(buf);
  return buf;
}

}  // namespace

NI_element *PLIV_FindNgrAttributeElement(const NI_group *ngr, const char *attrname) {
  ENTRY("PLIV_FindNgrAttributeElement");
  static const char FuncName[] = "PLIV_FindNgrAttributeElement";
  if (ngr == nullptr || attrname == nullptr) {
    PLIV_DSET_ERR("NUll input ");
    return nullptr;
  }
  for (int i = 0; i < ngr->part_num; ++i) {
    void *part = ngr->part[i];
    switch (NI_element_type(part)) {
      case NI_GROUP_TYPE: break;
      case NI_ELEMENT_TYPE: {
        auto *nel = static_cast<NI_element *>(part);
        if (!is_atr_element(nel)) break;
        const char *an = NI_get_attribute(nel, "atr_name");
        // The first match wins, so a second element with the same "atr_name" in the group is never
        // returned.
        if (an != nullptr && std::strcmp(an, attrname) == 0) return nel;
        break;
      }
      default: PLIV_DSET_ERR("Don't know what to make of this group element, ignoring."); break;
    }
  }
  return nullptr;
}

NI_element *PLIV_FindDsetAttributeElement(const PLIV_DSET *dset, const char *attrname) {
  ENTRY("PLIV_FindDsetAttributeElement");
  static const char FuncName[] = "PLIV_FindDsetAttributeElement";
  if (dset == nullptr || attrname == nullptr || dset->ngr == nullptr) {
    PLIV_DSET_ERR("NUll input ");
    return nullptr;
  }
  return PLIV_FindNgrAttributeElement(dset->ngr, attrname);
}

bool PLIV_isDsetNelAttr(const NI_element *nel) {
  ENTRY("PLIV_isDsetNelAttr");
  return is_atr_element(nel);
}

bool PLIV_isMultiColumnAttr(const NI_element *nel) {
  ENTRY("PLIV_isMultiColumnAttr");
  // A "COLMS_" name is not enough: when the first column is not text the element fails here and is
  // left to the single-column and dataset-wide tests.
  if (!is_atr_element(nel) || nel->vec_num < 1 || nel->vec_type[0] != NI_STRING) return false;
  const char *an = NI_get_attribute(nel, "atr_name");
  return an != nullptr && std::strncmp(an, "COLMS_", 6) == 0;
}

bool PLIV_isSingleColumnAttr(const NI_element *nel, int *icol, char *base) {
  ENTRY("PLIV_isSingleColumnAttr");
  if (icol) *icol = -1;
  if (base) base[0] = '\0';
  if (!is_atr_element(nel)) return false;
  const char *an = NI_get_attribute(nel, "atr_name");
  if (an == nullptr) return false;
  const char *us = std::strrchr(an, '_');
  if (us == nullptr) return false;
  // An empty tail, as in "LABEL_", passes this loop and counts as 0; the comparison with the
  // rebuilt name rejects it later.
  for (const char *p = us + 1; *p; ++p)
    if (!std::isdigit(static_cast<unsigned char>(*p))) return false;
  // strtoll saturates on a very long run of digits, so such a tail still lands above INT_MAX and
  // is refused instead of wrapping to a valid index.
  const long long wide = us[1] ? std::strtoll(us + 1, nullptr, 10) : 0;
  if (wide > INT_MAX) return false;  // beyond any column index
  const int n = int(wide);
  const std::string b(an, static_cast<size_t>(us - an));
  // Limits the base to 127 characters, which fits the caller's buffer and leaves `form` room for
  // the underscore, up to ten digits and the null.
  if (b.size() >= PLIV_ATTR_NAME_SIZE) return false;
  char form[PLIV_ATTR_NAME_SIZE + 16];
  // Rebuilding the name enforces the exact padding. "LABEL_000012" gives base "LABEL" and 12, is
  // rebuilt unchanged and accepted; "LABEL_12" is rebuilt as "LABEL_000012" and refused.
  std::snprintf(form, sizeof form, "%s_%06d", b.c_str(), n);
  if (std::strcmp(form, an) != 0) return false;
  // Outputs are filled only once every test has passed, so a false return leaves them at -1 and
  // "".
  if (icol) *icol = n;
  if (base) std::snprintf(base, PLIV_ATTR_NAME_SIZE, "%s", b.c_str());
  return true;
}

bool PLIV_isDsetwideColumnAttr(const NI_element *nel) {
  ENTRY("PLIV_isDsetwideColumnAttr");
  // Defined as what the other two tests reject, so an attribute element without "atr_name" also
  // counts as dataset-wide.
  return is_atr_element(nel) && !PLIV_isMultiColumnAttr(nel) && !PLIV_isSingleColumnAttr(nel, nullptr, nullptr);
}

bool PLIV_ParseAttrName(const NI_element *nel, int *kind, int *icol, char *name) {
  ENTRY("PLIV_ParseAttrName");
  if (nel == nullptr || (kind == nullptr && icol == nullptr && name == nullptr)) return false;
  int k = PLIV_ATTR_NONE, c = -1;
  std::string nm;
  char base[PLIV_ATTR_NAME_SIZE];
  const char *an = NI_get_attribute(nel, "atr_name");
  if (PLIV_isDsetwideColumnAttr(nel)) {
    k = PLIV_ATTR_DSET_WIDE;
    nm = an ? an : "";
  } else if (PLIV_isMultiColumnAttr(nel)) {
    k = PLIV_ATTR_MULTI_COLUMN;
    nm = an;
  } else if (PLIV_isSingleColumnAttr(nel, &c, base)) {
    k = PLIV_ATTR_SINGLE_COLUMN;
    nm = base;
  }
  if (kind) *kind = k;
  if (icol) *icol = (k == PLIV_ATTR_SINGLE_COLUMN) ? c : -1;
  if (name) std::snprintf(name, PLIV_ATTR_NAME_SIZE, "%s", nm.c_str());
  // True only means that the outputs were filled; an element that is no attribute also gets here,
  // with kind PLIV_ATTR_NONE.
  return true;
}

bool PLIV_FindInAttrList(char *const *list, const char *name, int icol, int *pos) {
  ENTRY("PLIV_FindInAttrList");
  if (list == nullptr || name == nullptr) return false;
  // Exact names are tried over the whole list before any numbered form. With the list "LABEL",
  // "LABEL_000003" and the name "LABEL_000003" at column 3, the position is 1, not 0.
  for (int i = 0; list[i] != nullptr; ++i)
    if (std::strcmp(list[i], name) == 0) {
      if (pos) *pos = i;
      return true;
    }
  if (icol < 0) return false;
  char form[PLIV_ATTR_NAME_SIZE + 16];
  for (int i = 0; list[i] != nullptr; ++i) {
    std::snprintf(form, sizeof form, "%s_%06d", list[i], icol);
    if (std::strcmp(form, name) == 0) {
      if (pos) *pos = i;
      return true;
    }
  }
  return false;
}

void PLIV_set_dset_quiet(int flag) { dset_quiet = (flag != 0); }
bool PLIV_dset_quiet(void) { return dset_quiet; }

NI_element *PLIV_NewNel(int tp, const char *domain_idcode, const char *geometry_idcode, int rows, const char *filename,
                        const char *idcode) {
  static const char FuncName[] = "PLIV_NewNel";
  ENTRY(FuncName);
  if (!dset_quiet) PLIV_DSET_WARN("Obsolete, perhaps. Check on caller.");
  NI_element *nel = nullptr;
  if (rows < 0) {
    PLIV_DSET_ERR("Failed to create nel");
    std::fprintf(stderr, "Had N_el = %d\n", rows);
  } else {
    nel = NI_new_data_element(PLIV_Dset_Type_Name(tp), rows);
    char *code = choose_idcode(idcode, filename);
    NI_set_attribute(nel, "self_idcode", code);
    std::free(code);
    NI_set_attribute(nel, "domain_parent_idcode", domain_idcode ? domain_idcode : "~");
    NI_set_attribute(nel, "geometry_parent_idcode", geometry_idcode ? geometry_idcode : "~");
    if (filename != nullptr) NI_set_attribute(nel, "filename", filename);
  }
  // Reached on the failure path too, so the switch is used up even when null is returned.
  dset_quiet = false;
  return nel;
}

bool PLIV_AddColAtt_CompString(NI_element *nel, int icol, const char *label, const char *sep, bool insert) {
  ENTRY("PLIV_AddColAtt_CompString");
  static const char FuncName[] = "PLIV_AddColAtt_CompString";
  if (nel == nullptr) {
    PLIV_DSET_ERR("NULL element");
    return false;
  }
  if (icol < 0) {
    PLIV_DSET_ERR("Negative column index");
    return false;
  }
  if (sep == nullptr || *sep == '\0') sep = ";";
  if (nel->vec_num < 1 || nel->vec_len < 1 || nel->vec_type[0] != NI_STRING) {
    PLIV_DSET_ERR("Element has no text column");
    return false;
  }
  char *text = stored_text(nel);
  // With no text yet, `icol` is not checked against anything: the label becomes entry 0 whatever
  // index was asked for, and a null label leaves the element as it is.
  if (text == nullptr) {
    if (label != nullptr) set_stored_text(nel, NI_strdup(label));
    return true;
  }
  // Counting first lets the common case, adding the next column's entry, skip the split and
  // rejoin.
  const int count = PLIV_NI_get_num_strings(text, sep);
  if (count >= 0 && count == icol) {
    append_in_place(nel, label, sep);
    return true;
  }
  NI_str_array *nisa = PLIV_comp_str_2_NI_str_ar(text, sep);
  if (nisa == nullptr) {
    PLIV_DSET_ERR("Failed in PLIV_comp_str_2_NI_str_ar");
    return false;
  }
  const int n = nisa->num;
  // An index past the count would leave a gap between entries, so only 0 to n are accepted.
  if (icol > n) {
    PLIV_DSET_ERR("col > nisa->num");
    PLIV_DSET_NOTE("nisa nisa");
    PLIV_print_trace_stack();
    PLIV_free_NI_str_array(nisa);
    return false;
  }
  // Catches an append that the quick count did not recognise but the actual split does.
  if (icol == n) {
    PLIV_free_NI_str_array(nisa);
    append_in_place(nel, label, sep);
    return true;
  }
  if (insert) {
    // The size is given in bytes, hence the sizeof. Entries then move up from the end, so none is
    // overwritten before it is copied: with "a;b;c", inserting "x" at 1 gives "a;x;b;c".
    nisa->str = NI_realloc(nisa->str, char *, sizeof(char *) * (n + 1));
    for (int i = n; i > icol; --i) nisa->str[i] = nisa->str[i - 1];
    nisa->str[icol] = NI_strdup(label ? label : "");
    nisa->num = n + 1;
  } else {
    // Replacing with a null label changes nothing and still succeeds, whereas inserting one adds
    // an empty entry.
    if (label == nullptr) {
      PLIV_free_NI_str_array(nisa);
      return true;
    }
    NI_free(nisa->str[icol]);
    nisa->str[icol] = NI_strdup(label);
  }
  char *joined = PLIV_NI_str_ar_2_comp_str(nisa, sep);
  PLIV_free_NI_str_array(nisa);
  // The old text has not been freed yet, so a failure here leaves the element whole.
  if (joined == nullptr) {
    PLIV_DSET_ERR("Failed to rebuild the composite string");
    return false;
  }
  NI_free(text);
  // `joined` is released with free(), so the element gets its own copy from the NI allocator,
  // which later edits expect.
  set_stored_text(nel, NI_strdup(joined));
  // Records the length without the terminating null, one less than the buffer holds, so the next
  // append finds it too small and grows it.
  NI_set_attribute(nel, "alloc_max", std::to_string(std::strlen(joined)).c_str());
  std::free(joined);
  return true;
}

char *PLIV_GetDsetColStringAttr(const PLIV_DSET *dset, int icol, const char *attrname) {
  ENTRY("PLIV_GetDsetColStringAttr");
  static const char FuncName[] = "PLIV_GetDsetColStringAttr";
  if (dset == nullptr || dset->dnel == nullptr) {
    PLIV_DSET_ERR("Null input");
    return nullptr;
  }
  const int ncol = dset->dnel->vec_num;
  if (ncol <= 0) {
    PLIV_DSET_ERR("No columns in data set!");
    return nullptr;
  }
  // The last column is taken from the data element, not from the number of entries in the
  // attribute text, which may differ.
  if (icol < 0) icol = ncol - 1;
  if (icol >= ncol) {
    PLIV_DSET_ERR("col_index >= nel->vec_num!");
    return nullptr;
  }
  const NI_element *nelb = PLIV_FindDsetAttributeElement(dset, attrname);
  if (nelb == nullptr) {
    PLIV_DSET_ERR("Failed to find  attribute");
    return nullptr;
  }
  return PLIV_Get_Sub_String(stored_text(nelb), ";", icol);
}

bool PLIV_ShowNel(const void *nel) {
  ENTRY("PLIV_ShowNel");
  static const char FuncName[] = "PLIV_ShowNel";
  NI_stream ns = NI_stream_open("fd:1", "w");
  if (ns == nullptr) {
    std::fprintf(stderr, "%s: Can't open fd:1\n", FuncName);
    return false;
  }
  if (nel == nullptr) {
    std::fprintf(stdout, "\n***********NULL nel  ************\n");
    NI_stream_close(ns);
    return false;
  }
  std::fprintf(stdout, "\n***********nel extra info ************\n");
  if (NI_element_type(nel) == NI_ELEMENT_TYPE) {
    const auto *el = static_cast<const NI_element *>(nel);
    std::fprintf(stdout, "\n    Element type.\n      vec_len   = %d\n      vec_num   = %d\n      vec_filled= %d\n",
                 el->vec_len, el->vec_num, el->vec_filled);
  } else {
    std::fprintf(stdout, "\n    Group type.\n");
  }
  std::fprintf(stdout, "\n***********nel stdout begin***********\n");
  // The banners wait in stdio's buffer while the stream writes to descriptor 1 itself; without
  // this flush the element could appear above its opening banner.
  std::fflush(stdout);
  NI_write_element(ns, const_cast<void *>(nel), NI_TEXT_MODE);
  std::fflush(stdout);
  std::fprintf(stdout, "\n***********nel stdout end  ***********\n");
  NI_stream_close(ns);
  return true;
}
