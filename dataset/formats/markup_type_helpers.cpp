/*
 * Turns the attributes and type codes of markup elements into values that dataset code can branch
 * on. Each function reports a question it cannot answer through its return value (-1, 0 or null).
 * The functions share only a debug level kept elsewhere: the label-order query resets it from
 * ORNU_ZARL_DEBUG on every call, which also changes how much the byte-order query prints
 * afterwards.
 */
#include "dataset/formats/markup_type_helpers.h"

#include <cstdio>
#include <cstring>

#include "dataset/formats/zarl_files.h"
#include "dataset/records.h"
#include "markup/ni_base.h"
#include "markup/ni_rowtype.h"
#include "runtime/runtime.h"

int NI_get_byte_order(NI_element *nel) {
  ENTRY("NI_get_byte_order");
  if (nel == nullptr) RETURN(-1);
  const int dbg = get_ni_dset_debug();
  const char *form = NI_get_attribute(nel, "ni_form");
  if (form == nullptr) {
    if (dbg > 1) std::fprintf(stderr, "-d no ni_form for byte order\n");
    RETURN(-1);
  }
  // The form is searched as a substring, so "binary.lsbfirst" gives LSB_FIRST; a form naming
  // neither order leaves -1, which the debug line shows as NATIVE_ORDER.
  int order = -1;
  if (std::strstr(form, "msbfirst") != nullptr)
    order = MSB_FIRST;
  else if (std::strstr(form, "lsbfirst") != nullptr)
    order = LSB_FIRST;
  if (dbg > 1)
    std::fprintf(stderr, "-d found byte order string, %s\n",
                 order == MSB_FIRST   ? "MSB_FIRST"
                 : order == LSB_FIRST ? "LSB_FIRST"
                                      : "NATIVE_ORDER");
  RETURN(order);
}

NI_element *NI_find_element_by_aname(NI_group *ngr, const char *ename, const char *aname, const char *aval) {
  ENTRY("NI_find_element_by_aname");
  if (ngr == nullptr || ename == nullptr || aname == nullptr || aval == nullptr) RETURN(nullptr);
  void **parts = nullptr;
  const int n = NI_search_group_shallow(ngr, ename, &parts);
  NI_element *found = nullptr;
  for (int i = 0; i < n && found == nullptr; ++i) {
    // The search matches by name, not by kind of part, so the kind is checked before the cast to
    // NI_element.
    if (NI_element_type(parts[i]) != NI_ELEMENT_TYPE) continue;
    const char *v = NI_get_attribute(parts[i], aname);
    if (v != nullptr && std::strcmp(v, aval) == 0) found = static_cast<NI_element *>(parts[i]);
  }
  // Frees the array of pointers only; the parts, including the one returned, still belong to ngr.
  NI_free(parts);
  RETURN(found);
}

int zarl_get_major_label_order(const char *fname) {
  ENTRY("zarl_get_major_label_order");
  set_ni_dset_debug(static_cast<int>(ORNU_numenv("ORNU_ZARL_DEBUG")));
  const int dbg = get_ni_dset_debug();
  if (dbg > 3) std::fprintf(stderr, "-- get_major_label_order\n");
  if (fname == nullptr) {
    std::fprintf(stderr, "** major_label_order: fname is NULL\n");
    RETURN(0);
  }
  void *nini = read_zarl_file(fname, 0);
  if (nini == nullptr) {
    if (dbg) std::fprintf(stderr, "** MLO: failed to read %s as ZARL\n", fname);
    RETURN(0);
  }
  // The file may hold a group, which has no vec_num or vec_len to print.
  if (dbg > 2 && NI_element_type(nini) == NI_ELEMENT_TYPE) {
    const NI_element *nel = static_cast<const NI_element *>(nini);
    std::fprintf(stderr, "-- NGMLO: vec_num = %d, vec_len = %d\n", nel->vec_num, nel->vec_len);
  }
  int order = 0;
  const char *labstr = NI_get_attribute(nini, "ColumnLabels");
  if (labstr == nullptr) {
    if (dbg) std::fprintf(stderr, "** MLO: no ColumnLabels in %s\n", fname);
  } else {
    if (dbg > 3) std::fprintf(stderr, "-- NGMLO: labstr = %-.66s...\n", labstr);
    NI_str_array *sar = NI_decode_string_list(labstr, ";");
    if (sar == nullptr) {
      // The first two labels decide the order, but the debug line below reads three, so a shorter
      // list stays at 0.
      if (dbg) std::fprintf(stderr, "** MLO: bad ColumnLabels in %s\n", fname);
    } else if (sar->num < 3) {
      if (dbg) std::fprintf(stderr, "** MLO: vec_num = %d\n", sar->num);
    } else {
      if (dbg > 2) std::fprintf(stderr, "== NGMLO: l[0]=%s, l[1]=%s, l[2]=%s\n", sar->str[0], sar->str[1], sar->str[2]);
      // Only two characters are compared: "s0.a;s0.b;s1.a" gives 1, "s0.a;s1.a;s2.a" gives 2, and
      // a first label not starting with "s0" gives 0.
      const bool s0 = std::strncmp(sar->str[0], "s0", 2) == 0;
      if (s0 && std::strncmp(sar->str[1], "s0", 2) == 0) {
        order = 1;
        if (dbg >= 2) std::fprintf(stderr, "-- %s is slice-major order\n", fname);
      } else if (s0 && std::strncmp(sar->str[1], "s1", 2) == 0) {
        order = 2;
        if (dbg >= 2) std::fprintf(stderr, "-- %s is slice-minor order\n", fname);
      } else if (dbg >= 2) {
        std::fprintf(stderr, "-- %s has indeterminate order\n", fname);
      }
    }
    NI_delete_str_array(sar);
  }
  // Released last because labstr was obtained from nini.
  NI_free_element(nini);
  RETURN(order);
}

// bytes are UINT8 (2) both ways: INT8 (256) would record markup bytes 128-255 as negative values
int nifti_dtype_to_ni_type(int nifti_type) {
  switch (nifti_type) {
    case 2:
    case 256: return NI_BYTE;
    case 4: return NI_SHORT;
    case 8: return NI_INT;
    case 16: return NI_FLOAT;
    case 64: return NI_DOUBLE;
    case 32: return NI_COMPLEX;
    // NIfTI's unsigned short (512), for example, ends here, so callers must test for -1 before
    // using the result as a column type.
    default: return -1;
  }
}

int ni_type_to_nifti_dtype(int ni_type) {
  switch (ni_type) {
    case NI_BYTE: return 2;
    case NI_SHORT: return 4;
    case NI_INT: return 8;
    case NI_FLOAT: return 16;
    case NI_DOUBLE: return 64;
    case NI_COMPLEX: return 32;
    // 0 is also NIfTI's own code for an unknown datatype.
    default: return 0;
  }
}
