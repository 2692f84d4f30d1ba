/*
 * Edits, copies and reads the columns of a data element, whose types, storage and labels sit in
 * parallel arrays indexed by column. Cells are addressed through row types, which give each
 * value's size and the parts that point to separately owned memory. Adding a column appends it,
 * inserting appends and then moves it, and removing moves it to the end before releasing it. Most
 * editing calls return nothing and ignore bad arguments, so callers detect a refused column by
 * comparing vec_num before and after. Cell writes pass through NI_insert_value, which deep-copies
 * the new value and releases the old one.
 */
#include "markup/ni_columns.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <string>
#include <vector>

#include "markup/ni_rowtype.h"

namespace {
bool is_element(const NI_element *nel) { return NI_element_type(nel) == NI_ELEMENT_TYPE; }

// Refreshes the type attribute only where one already exists; elements without it do not gain one.
void rebuild_type_attr(NI_element *nel) {
  if (NI_get_attribute(nel, "ni_type") != nullptr) NI_set_ni_type_attribute(nel);
}

// Deep-copy the String texts and variable-length arrays of one value held
// at dst (whose bytes were copied from the caller's value).
void deepen_value(const NI_rowtype *rt, char *dst) {
  if (!ROWTYPE_is_varsize(rt)) return;
  for (int p = 0; p < rt->part_num; p++) {
    char **pp = (char **)(dst + rt->part_off[p]);
    char *s;
    // Pointers are moved with memcpy because a part's offset inside a packed value need not be
    // aligned for a pointer.
    memcpy(&s, pp, sizeof s);
    if (rt->part_typ[p] == NI_STRING) {
      s = NI_strdup(s);
    } else if (rt->part_dim[p] >= 0) {
      // The array length is read from the value itself, so the bytes of the whole value must
      // already be at dst.
      int n = NI_rowtype_vdim(rt, dst, p);
      if (s != nullptr && n > 0) {
        size_t nb = (size_t)n * rt->part_rowtype[p]->size;
        char *na = NI_malloc(char, nb);
        memcpy(na, s, nb);
        s = na;
      } else {
        // An array without entries is stored as null. Keeping the caller's pointer would make
        // release_value free memory the element does not own.
        s = nullptr;
      }
    } else {
      continue;
    }
    memcpy(pp, &s, sizeof s);
  }
}

// Release what one stored value owns (before it is overwritten).
void release_value(const NI_rowtype *rt, char *dst) {
  if (!ROWTYPE_is_varsize(rt)) return;
  for (int p = 0; p < rt->part_num; p++) {
    if (rt->part_typ[p] == NI_STRING || rt->part_dim[p] >= 0) {
      char **pp = (char **)(dst + rt->part_off[p]);
      char *s;
      memcpy(&s, pp, sizeof s);
      NI_free(s);
      // The pointer is cleared after the free, so releasing the same cell twice does no harm.
      s = nullptr;
      memcpy(pp, &s, sizeof s);
    }
  }
}
}  // namespace

int NI_type_size(int code) {
  int s = NI_rowtype_code_to_size(code);
  return s < 0 ? 0 : s;
}

// Appends a column of vec_len values. A non-element, an element without rows or an unknown type
// code leaves everything unchanged, and vec_num then shows that nothing was added.
void NI_add_column(NI_element *nel, int typ, const void *arr) {
  if (!is_element(nel) || nel->vec_len <= 0) return;
  NI_rowtype *rt = NI_rowtype_by_code(typ);
  if (rt == nullptr) return;
  int nn = nel->vec_num;
  nel->vec_type = NI_realloc(nel->vec_type, int, sizeof(int) * (nn + 1));
  nel->vec = NI_realloc(nel->vec, void *, sizeof(void *) * (nn + 1));
  nel->vec_type[nn] = typ;
  if (arr != nullptr)
    nel->vec[nn] = copy_column(rt, nel->vec_len, arr);
  else
    nel->vec[nn] = NI_malloc(char, (size_t)rt->size * nel->vec_len);
  // Labels exist for every column or for none, so an existing label array grows by an empty text.
  if (nel->vec_label != nullptr) {
    nel->vec_label = NI_realloc(nel->vec_label, char *, sizeof(char *) * (nn + 1));
    nel->vec_label[nn] = NI_strdup("");
  }
  // The count must be raised before the attribute is rebuilt, because the type list is written
  // from vec_num entries.
  nel->vec_num = nn + 1;
  rebuild_type_attr(nel);
}

// Appends, then moves into place. With 3 columns and icol 1, the new column arrives at index 3 and
// moves to 1, while the old columns 1 and 2 become 2 and 3. An icol outside 0 to the old count
// leaves it at the end.
void NI_insert_column(NI_element *nel, int typ, const void *arr, int icol) {
  if (!is_element(nel)) return;
  int nold = nel->vec_num;
  NI_add_column(nel, typ, arr);
  if (nel->vec_num == nold) return;
  if (icol < 0 || icol > nold) return;
  NI_move_column(nel, nel->vec_num - 1, icol);
}

// stride counts values, not bytes. With 4-byte floats and stride 3, row 2 is read from byte offset
// 2 * 3 * 4 = 24.
void NI_add_column_stride(NI_element *nel, int typ, const void *arr, int stride) {
  if (!is_element(nel) || nel->vec_len <= 0) return;
  NI_rowtype *rt = NI_rowtype_by_code(typ);
  if (rt == nullptr) return;
  int nold = nel->vec_num;
  NI_add_column(nel, typ, nullptr);
  if (nel->vec_num == nold || arr == nullptr) return;
  const char *src = (const char *)arr;
  for (int r = 0; r < nel->vec_len; r++)
    NI_insert_value(nel, r, nel->vec_num - 1, src + (size_t)r * stride * rt->size);
}

void NI_insert_column_stride(NI_element *nel, int typ, const void *arr, int stride, int icol) {
  if (!is_element(nel)) return;
  int nold = nel->vec_num;
  NI_add_column_stride(nel, typ, arr, stride);
  if (nel->vec_num == nold) return;
  if (icol < 0 || icol > nold) return;
  NI_move_column(nel, nel->vec_num - 1, icol);
}

// Overwrites an existing column whose type code must equal typ; no conversion takes place. arr has
// to supply one value per stride for each row written.
void NI_fill_column_stride(NI_element *nel, int typ, const void *arr, int nn, int stride) {
  if (!is_element(nel) || nel->vec_len <= 0 || arr == nullptr) return;
  if (nn < 0 || nn >= nel->vec_num || nel->vec == nullptr || nel->vec[nn] == nullptr) return;
  if (nel->vec_type[nn] != typ) return;
  NI_rowtype *rt = NI_rowtype_by_code(typ);
  if (rt == nullptr) return;
  // Writes only the filled rows when vec_filled is plausible, and otherwise the full column
  // length.
  int n = (nel->vec_filled > 0 && nel->vec_filled <= nel->vec_len) ? nel->vec_filled : nel->vec_len;
  const char *src = (const char *)arr;
  for (int r = 0; r < n; r++) NI_insert_value(nel, r, nn, src + (size_t)r * stride * rt->size);
}

// Takes one column out and shifts those between the two positions by one. Moving 0 to 2 turns A B
// C D into B C A D. An index out of range means the last column.
void NI_move_column(NI_element *nel, int ibefore, int iafter) {
  if (!is_element(nel) || nel->vec_num <= 0) return;
  int last = nel->vec_num - 1;
  if (ibefore < 0 || ibefore > last) ibefore = last;
  if (iafter < 0 || iafter > last) iafter = last;
  if (ibefore == iafter) return;
  int typ = nel->vec_type[ibefore];
  void *col = nel->vec ? nel->vec[ibefore] : nullptr;
  char *lab = nel->vec_label ? nel->vec_label[ibefore] : nullptr;
  int step = (ibefore < iafter) ? 1 : -1;
  // Types, storage pointers and labels shift together; leaving one array out would pair a column
  // with the wrong type or label. The data itself is not copied.
  for (int i = ibefore; i != iafter; i += step) {
    nel->vec_type[i] = nel->vec_type[i + step];
    if (nel->vec) nel->vec[i] = nel->vec[i + step];
    if (nel->vec_label) nel->vec_label[i] = nel->vec_label[i + step];
  }
  nel->vec_type[iafter] = typ;
  if (nel->vec) nel->vec[iafter] = col;
  if (nel->vec_label) nel->vec_label[iafter] = lab;
  rebuild_type_attr(nel);
}

// An index out of range, such as -1, removes the last column.
void NI_remove_column(NI_element *nel, int irm) {
  if (!is_element(nel) || nel->vec_num <= 0) return;
  int last = nel->vec_num - 1;
  if (irm < 0 || irm > last) irm = last;
  // Once the column is last, removal is just a matter of releasing it and shortening the arrays,
  // with no gap to close.
  NI_move_column(nel, irm, last);
  if (nel->vec) release_column(NI_rowtype_by_code(nel->vec_type[last]), nel->vec_len, nel->vec[last]);
  if (nel->vec_label) NI_free(nel->vec_label[last]);
  nel->vec_num = last;
  // With no columns left the arrays are freed and nulled, rather than reallocated to zero size.
  if (last == 0) {
    NI_FREE(nel->vec_type);
    NI_FREE(nel->vec);
    NI_FREE(nel->vec_label);
  } else {
    nel->vec_type = NI_realloc(nel->vec_type, int, sizeof(int) * last);
    if (nel->vec) nel->vec = NI_realloc(nel->vec, void *, sizeof(void *) * last);
    if (nel->vec_label) nel->vec_label = NI_realloc(nel->vec_label, char *, sizeof(char *) * last);
    rebuild_type_attr(nel);
  }
}

// Changes the row count of the element and of every stored column. All rows count as filled
// afterwards, including new ones that hold zeros.
void NI_alter_veclen(NI_element *nel, int newlen) {
  if (!is_element(nel) || newlen <= 0) return;
  // Without columns there is no storage to resize; columns added later take the new length.
  if (nel->vec_num == 0) {
    nel->vec_len = nel->vec_filled = newlen;
    return;
  }
  if (nel->vec_len <= 0) {
    // Columns declared without rows: give them zero-filled room for the
    // rows they now claim, so that reads and writes stay inside storage.
    if (nel->vec == nullptr) nel->vec = NI_malloc(void *, sizeof(void *) * nel->vec_num);
    for (int i = 0; i < nel->vec_num; i++) {
      NI_rowtype *rt = NI_rowtype_by_code(nel->vec_type[i]);
      if (nel->vec[i] == nullptr && rt != nullptr) nel->vec[i] = NI_malloc(char, (size_t)rt->size * newlen);
    }
    nel->vec_len = nel->vec_filled = newlen;
    // Any former axis description is replaced by a single axis covering the new rows.
    NI_free(nel->vec_axis_len);
    nel->vec_rank = 1;
    nel->vec_axis_len = NI_malloc(int, sizeof(int));
    nel->vec_axis_len[0] = newlen;
    return;
  }
  if (newlen == nel->vec_len) return;
  for (int i = 0; i < nel->vec_num; i++) {
    NI_rowtype *rt = NI_rowtype_by_code(nel->vec_type[i]);
    if (rt == nullptr || nel->vec == nullptr || nel->vec[i] == nullptr) continue;
    char *col = (char *)nel->vec[i];
    if (newlen < nel->vec_len)  // rows dropped must not leak their texts
      for (int r = newlen; r < nel->vec_len; r++) release_value(rt, col + (size_t)r * rt->size);
    col = NI_realloc(col, char, (size_t)rt->size * newlen);
    // New rows are zeroed so that their text and array pointers are null; release_value would
    // otherwise free garbage when such a cell is first written.
    if (newlen > nel->vec_len)
      memset(col + (size_t)rt->size * nel->vec_len, 0, (size_t)rt->size * (newlen - nel->vec_len));
    nel->vec[i] = col;
  }
  nel->vec_len = nel->vec_filled = newlen;
}

void NI_set_ni_type_attribute(NI_element *nel) {
  if (!is_element(nel) || nel->vec_num <= 0) return;
  NI_set_attribute(nel, "ni_type", NI_type_list_text(nel->vec_num, nel->vec_type).c_str());
}

// The first label set creates empty texts for all columns, so the array can be indexed by any
// column afterwards.
void NI_set_column_label(NI_element *nel, int cc, const char *lab) {
  if (!is_element(nel) || cc < 0 || cc >= nel->vec_num || lab == nullptr) return;
  if (nel->vec_label == nullptr) {
    nel->vec_label = NI_malloc(char *, sizeof(char *) * nel->vec_num);
    for (int i = 0; i < nel->vec_num; i++) nel->vec_label[i] = NI_strdup("");
  }
  NI_free(nel->vec_label[cc]);
  nel->vec_label[cc] = NI_strdup(lab);
}

// Replaces the whole label set from a comma-separated list. With 3 columns, "a,b" gives a, b and
// an empty label, while surplus names are ignored. A list without names leaves the old labels in
// place.
void NI_labels_from_veclab(NI_element *nel, const char *veclab) {
  if (!is_element(nel) || nel->vec_num <= 0) return;
  NI_str_array *sar = NI_decode_string_list(veclab, ",");
  if (sar == nullptr || sar->num < 1) {
    NI_delete_str_array(sar);
    return;
  }
  if (nel->vec_label != nullptr)
    for (int i = 0; i < nel->vec_num; i++) NI_free(nel->vec_label[i]);
  NI_free(nel->vec_label);
  nel->vec_label = NI_malloc(char *, sizeof(char *) * nel->vec_num);
  for (int i = 0; i < nel->vec_num; i++) nel->vec_label[i] = NI_strdup(i < sar->num ? sar->str[i] : "");
  NI_delete_str_array(sar);
}

void NI_set_veclab_attribute(NI_element *nel, char *const *labs) {
  if (!is_element(nel) || nel->vec_num <= 0) return;
  // Without a list the element's own labels are used. Null entries become empty fields, so
  // positions are preserved: x, null, z gives "x,,z".
  if (labs == nullptr) labs = nel->vec_label;
  if (labs == nullptr) return;
  std::string s;
  for (int i = 0; i < nel->vec_num; i++) {
    if (labs[i]) s += labs[i];
    if (i < nel->vec_num - 1) s += ',';
  }
  NI_set_attribute(nel, "ni_veclab", s.c_str());
}

// Accepts lengths only if their product equals vec_len. For 24 rows, 2 x 3 x 4 is taken, while 2 x
// 3 x 5 reaches 30 and is refused.
void NI_set_axis_lengths(NI_element *nel, int rank, const int *lens) {
  if (!is_element(nel) || rank <= 0 || lens == nullptr) return;
  long long prod = 1;
  for (int i = 0; i < rank; i++) {
    if (lens[i] <= 0) return;
    prod *= lens[i];
    // Stopping here keeps the running product within the int range, so the next 64-bit
    // multiplication cannot overflow.
    if (prod > nel->vec_len) return;
  }
  if (prod != nel->vec_len) return;
  // The rank changes: per-axis arrays of the old rank no longer fit.
  if (rank != nel->vec_rank) {
    NI_FREE(nel->vec_axis_delta);
    NI_FREE(nel->vec_axis_origin);
    if (nel->vec_axis_unit) {
      // The loops use the old rank, which is why vec_rank is updated only at the very end.
      for (int i = 0; i < nel->vec_rank; i++) NI_free(nel->vec_axis_unit[i]);
      NI_FREE(nel->vec_axis_unit);
    }
    if (nel->vec_axis_label) {
      for (int i = 0; i < nel->vec_rank; i++) NI_free(nel->vec_axis_label[i]);
      NI_FREE(nel->vec_axis_label);
    }
  }
  NI_free(nel->vec_axis_len);
  nel->vec_axis_len = NI_malloc(int, sizeof(int) * rank);
  memcpy(nel->vec_axis_len, lens, sizeof(int) * rank);
  nel->vec_rank = rank;
}

// del must hold vec_rank numbers and must not be the element's own delta array, which is freed
// before the copy. The axis lengths have to be set first, since they fix the rank.
void NI_set_axis_deltas(NI_element *nel, const float *del) {
  if (!is_element(nel) || nel->vec_rank <= 0 || del == nullptr) return;
  NI_free(nel->vec_axis_delta);
  nel->vec_axis_delta = NI_malloc(float, sizeof(float) * nel->vec_rank);
  memcpy(nel->vec_axis_delta, del, sizeof(float) * nel->vec_rank);
}

void NI_set_axis_origins(NI_element *nel, const float *org) {
  if (!is_element(nel) || nel->vec_rank <= 0 || org == nullptr) return;
  NI_free(nel->vec_axis_origin);
  nel->vec_axis_origin = NI_malloc(float, sizeof(float) * nel->vec_rank);
  memcpy(nel->vec_axis_origin, org, sizeof(float) * nel->vec_rank);
}

// Shared by units and labels: field is the address of the array to replace. txt needs vec_rank
// entries and must not be that same array, whose texts are freed first.
static void set_axis_texts(NI_element *nel, char ***field, char *const *txt) {
  if (!is_element(nel) || nel->vec_rank <= 0 || txt == nullptr) return;
  if (*field) {
    for (int i = 0; i < nel->vec_rank; i++) NI_free((*field)[i]);
    NI_free(*field);
  }
  *field = NI_malloc(char *, sizeof(char *) * nel->vec_rank);
  for (int i = 0; i < nel->vec_rank; i++) (*field)[i] = NI_strdup(txt[i]);
}

void NI_set_axis_units(NI_element *nel, char *const *units) {
  if (is_element(nel)) set_axis_texts(nel, &nel->vec_axis_unit, units);
}
void NI_set_axis_labels(NI_element *nel, char *const *labs) {
  if (is_element(nel)) set_axis_texts(nel, &nel->vec_axis_label, labs);
}

// Writes one cell; dat points to a value laid out as the column's row type. The element owns its
// copy of any text or array, so the caller keeps and frees its own.
void NI_insert_value(NI_element *nel, int row, int col, const void *dat) {
  if (!is_element(nel) || dat == nullptr || row < 0 || row >= nel->vec_len || col < 0 || col >= nel->vec_num)
    return;
  if (nel->vec == nullptr || nel->vec[col] == nullptr) return;
  NI_rowtype *rt = NI_rowtype_by_code(nel->vec_type[col]);
  if (rt == nullptr) return;
  char *dst = (char *)nel->vec[col] + (size_t)row * rt->size;
  // The new value is copied before the old one is released: a value that
  // shares its text with the cell would otherwise be read after its release.
  std::vector<char> copy((size_t)rt->size);
  memcpy(copy.data(), dat, rt->size);
  deepen_value(rt, copy.data());
  release_value(rt, dst);
  memcpy(dst, copy.data(), rt->size);
}

void NI_insert_string(NI_element *nel, int row, int col, const char *str) {
  if (!is_element(nel) || str == nullptr || row < 0 || row >= nel->vec_len || col < 0 || col >= nel->vec_num)
    return;
  if (nel->vec_type[col] != NI_STRING) return;
  // A String cell holds a char pointer, so the value to pass is the address of that pointer, not
  // the text.
  NI_insert_value(nel, row, col, &str);
}

// Reduces a cell to one float. Bad indices, columns without storage and types without a case, such
// as String, give 0, which cannot be told from a stored 0.
float NI_get_value_float(const NI_element *nel, int row, int col) {
  if (!is_element(nel) || row < 0 || row >= nel->vec_len || col < 0 || col >= nel->vec_num) return 0.0f;
  if (nel->vec == nullptr || nel->vec[col] == nullptr) return 0.0f;
  const char *v = (const char *)nel->vec[col];
  switch (nel->vec_type[col]) {
    case NI_BYTE: return (float)((const unsigned char *)v)[row];
    case NI_SHORT: { short s; memcpy(&s, v + 2 * (size_t)row, 2); return (float)s; }
    case NI_INT: { int s; memcpy(&s, v + 4 * (size_t)row, 4); return (float)s; }
    case NI_FLOAT: { float s; memcpy(&s, v + 4 * (size_t)row, 4); return s; }
    case NI_DOUBLE: { double s; memcpy(&s, v + 8 * (size_t)row, 8); return (float)s; }
    case NI_COMPLEX: {
      float c[2];
      memcpy(c, v + 8 * (size_t)row, 8);
      // A complex value becomes its magnitude: (3, 4) gives 5. The squares are summed in double to
      // avoid overflow in float.
      return (float)sqrt((double)c[0] * c[0] + (double)c[1] * c[1]);
    }
    case NI_RGB: {
      const unsigned char *u = (const unsigned char *)v + 3 * (size_t)row;
      // Weighted brightness with weights that sum to 1, so the result stays within 0 to 255. (100,
      // 200, 50) gives 29.9 + 117.4 + 5.7 = 153.
      return 0.299f * u[0] + 0.587f * u[1] + 0.114f * u[2];
    }
    case NI_RGBA: {
      const unsigned char *u = (const unsigned char *)v + 4 * (size_t)row;
      // The brightness is scaled by opacity: 153 with a fourth byte of 51, which is 0.2 of 255,
      // gives 30.6.
      return (u[3] / 255.0f) * (0.299f * u[0] + 0.587f * u[1] + 0.114f * u[2]);
    }
  }
  return 0.0f;
}

// Formats the parts of one cell in order and joins them. The result is malloc'ed, so it is
// released with free; null means a bad index, no storage or an unknown type.
char *NI_value_to_text(const NI_element *nel, int row, int col) {
  if (!is_element(nel) || row < 0 || row >= nel->vec_len || col < 0 || col >= nel->vec_num) return nullptr;
  if (nel->vec == nullptr || nel->vec[col] == nullptr) return nullptr;
  NI_rowtype *rt = NI_rowtype_by_code(nel->vec_type[col]);
  if (rt == nullptr) return nullptr;
  const char *dat = (const char *)nel->vec[col] + (size_t)row * rt->size;
  std::string out;
  for (int p = 0; p < rt->part_num; p++) {
    NI_rowtype *pt = rt->part_rowtype[p];
    const char *pd = dat + rt->part_off[p];
    if (rt->part_dim[p] < 0) {
      size_t need = 64;
      if (pt->code == NI_STRING) {
        char *s;
        memcpy(&s, pd, sizeof s);
        // Text may grow when it is written out, so six bytes are reserved per character: 10
        // characters get 64 + 60 = 124 bytes.
        need += 6 * (size_t)NI_strlen(s);
      }
      std::string buf(need, '\0');
      NI_append_value_text(pt, pd, buf.data());
      // Appending through c_str stops at the first zero byte, which drops the unused rest of the
      // buffer.
      out += buf.c_str();
    } else {
      int n = NI_rowtype_vdim(rt, dat, p);
      char *arr;
      memcpy(&arr, pd, sizeof arr);
      if (n <= 0 || arr == nullptr) continue;
      // Room for 64 characters per value plus 64 more: 3 values get 256 bytes.
      std::string buf(64 * (size_t)n + 64, '\0');
      NI_append_values_text(pt, n, arr, buf.data());
      out += buf.c_str();
    }
  }
  char *res = (char *)malloc(out.size() + 1);
  if (res) memcpy(res, out.c_str(), out.size() + 1);
  return res;
}

// Copies name, row count and attributes. Columns are deep-copied only when with_data is non-zero;
// otherwise the copy has none.
NI_element *NI_duplicate_element(const void *vel, int with_data) {
  if (NI_element_type(vel) != NI_ELEMENT_TYPE) {
    fprintf(stderr, "Error NI_duplicate_element:\nCan only deal with elements\n");
    return nullptr;
  }
  const NI_element *nel = (const NI_element *)vel;
  NI_element *ndup = NI_new_data_element(nel->name, nel->vec_len);
  if (ndup == nullptr) return nullptr;
  // Attributes come first, so that a copied type attribute is rebuilt as each column is added.
  NI_copy_all_attributes(nel, ndup);
  if (with_data && nel->vec != nullptr) {
    for (int i = 0; i < nel->vec_num; i++) NI_add_column(ndup, nel->vec_type[i], nel->vec[i]);
    if (nel->vec_label != nullptr && ndup->vec_num > 0) NI_set_veclab_attribute(ndup, nel->vec_label);
  }
  return ndup;
}

// Copies nested groups by recursion. A part that fails to copy discards the whole new group,
// whereas a part of another type is reported and skipped, so the copy can have fewer parts than
// the source.
NI_group *NI_duplicate_group(const void *vel, int with_data) {
  if (NI_element_type(vel) != NI_GROUP_TYPE) {
    fprintf(stderr, "Error NI_duplicate_group:\nCan only deal with groups in this function\n");
    return nullptr;
  }
  const NI_group *ngr = (const NI_group *)vel;
  NI_group *gdup = NI_new_group_element();
  NI_rename_group(gdup, ngr->name);
  NI_copy_all_attributes(ngr, gdup);
  for (int i = 0; i < ngr->part_num; i++) {
    int tt = NI_element_type(ngr->part[i]);
    if (tt == NI_ELEMENT_TYPE) {
      NI_element *e = NI_duplicate_element(ngr->part[i], with_data);
      if (e == nullptr) {
        fprintf(stderr, "Error NI_duplicate_element:\nFailed at recursion\n");
        NI_free_element(gdup);
        return nullptr;
      }
      NI_add_to_group(gdup, e);
    } else if (tt == NI_GROUP_TYPE) {
      NI_group *g = NI_duplicate_group(ngr->part[i], with_data);
      if (g == nullptr) {
        fprintf(stderr, "Error NI_duplicate_group:\nFailed at recursion\n");
        NI_free_element(gdup);
        return nullptr;
      }
      NI_add_to_group(gdup, g);
    } else {
      fprintf(stderr, "Error NI_duplicate_group:\nNo duplication implemented for type %d, ignoring.\n", tt);
    }
  }
  return gdup;
}

void *NI_duplicate(const void *vel, int with_data) {
  if (vel == nullptr) return nullptr;
  switch (NI_element_type(vel)) {
    case NI_GROUP_TYPE: return NI_duplicate_group(vel, with_data);
    case NI_ELEMENT_TYPE: return NI_duplicate_element(vel, with_data);
  }
  fprintf(stderr, "Error NI_duplicate:\nCan only deal with elements on group types\n");
  return nullptr;
}

// Builds a new element from the listed columns, in list order. Indices out of range are skipped
// and repeats are allowed: {2, 0, 2} gives three columns, two of them equal.
NI_element *NI_extract_columns(const NI_element *nel, int nc, const int *cols) {
  if (!is_element(nel) || cols == nullptr || nc <= 0) return nullptr;
  NI_element *ne = NI_new_data_element(nel->name, nel->vec_len);
  if (ne == nullptr) return nullptr;
  NI_copy_all_attributes(nel, ne);
  for (int k = 0; k < nc; k++) {
    int c = cols[k];
    if (c < 0 || c >= nel->vec_num) continue;
    // If the add is refused, the count stays the same, and the label must not land on the column
    // added before.
    int before = ne->vec_num;
    NI_add_column(ne, nel->vec_type[c], nel->vec ? nel->vec[c] : nullptr);
    if (ne->vec_num > before && nel->vec_label != nullptr && nel->vec_label[c] != nullptr)
      NI_set_column_label(ne, ne->vec_num - 1, nel->vec_label[c]);
  }
  return ne;
}

// Lays out a title, a header line, a rule and the first rows as padded text, returned in a
// malloc'ed buffer.
char *NI_element_table_text(const NI_element *nel, int nrow, const char *title) {
  if (!is_element(nel) || nel->vec_num <= 0) return nullptr;
  // At least one row is shown if there is one, even for nrow 0, and never more than the element
  // holds.
  int nr = nel->vec_len <= 0 ? 0 : std::min(std::max(nrow, 1), nel->vec_len);
  int nc = nel->vec_num;
  int save_raw = NI_get_raw_strings();
  NI_set_raw_strings(1);
  // Columns are at least 4 wide and grow to the longest label, type name or cell text. Cells are
  // therefore formatted and kept before anything is printed.
  std::vector<int> w(nc, 4);
  std::vector<std::vector<std::string>> cells(nc);
  for (int i = 0; i < nc; i++) {
    if (nel->vec_label && nel->vec_label[i] && (int)strlen(nel->vec_label[i]) > w[i])
      w[i] = (int)strlen(nel->vec_label[i]);
    const char *tn = NI_rowtype_code_to_name(nel->vec_type[i]);
    if (tn && (int)strlen(tn) > w[i]) w[i] = (int)strlen(tn);
    for (int r = 0; r < nr; r++) {
      char *t = NI_value_to_text(nel, r, i);
      cells[i].push_back(t ? t : "");
      free(t);
      if ((int)cells[i].back().size() > w[i]) w[i] = (int)cells[i].back().size();
    }
  }
  int T = 0;
  for (int i = 0; i < nc; i++) T += w[i] + 2;
  const char *ttl = title ? title : nel->title;
  int L = ttl ? (int)strlen(ttl) : 0;
  // The title is centred over the wider of the table and the title plus 2. Columns of 4 and 6 make
  // T = 6 + 8 = 14, so a 4-character title gets (14 - 4) / 2 = 5 leading spaces.
  int M = std::max(L + 2, T);
  std::string out;
  if (L > 0) out += std::string((M - L) / 2, ' ') + ttl + "\n";
  // One cell: a space, the text padded to the column width, a space.
  auto put_cell = [&out](const std::string &s, int wd) {
    out += ' ';
    out += s;
    if ((int)s.size() < wd) out.append(wd - s.size(), ' ');
    out += ' ';
  };
  for (int i = 0; i < nc; i++) {
    if (nel->vec_label && nel->vec_label[i]) {
      put_cell(nel->vec_label[i], w[i]);
    } else {
      std::string lab = "[";
      lab += std::to_string(i);
      lab += ']';
      put_cell(lab, w[i]);
    }
  }
  out += "\n";
  for (int i = 0; i < nc; i++) {
    // The rule is capped at 225 dashes with blanks on its left: a width of 230 gives 5 spaces and
    // 225 dashes, which keeps the columns aligned.
    int nd = std::min(w[i], 225);
    out += ' ';
    out.append(w[i] - nd, ' ');
    out.append(nd, '-');
    out += ' ';
  }
  out += "\n";
  for (int r = 0; r < nr; r++) {
    // Line breaks go between rows, so a table with rows ends without one.
    if (r > 0) out += "\n";
    for (int i = 0; i < nc; i++) put_cell(cells[i][r], w[i]);
  }
  NI_set_raw_strings(0);
  (void)save_raw;
  char *res = (char *)malloc(out.size() + 1);
  if (res) memcpy(res, out.c_str(), out.size() + 1);
  return res;
}
