/*
 * Keeps the registry of row types, the layouts of one value in a column, and works on values
 * through them. The registry fills itself on first use with the basic types, and NI_rowtype_define
 * adds composed ones by flattening their components into parts of basic type with offsets. A type
 * is reachable by name through the hash table and by code through the array, so both must be
 * filled together. Sizing, packing, copying, freeing and printing all walk those parts. The
 * type-list functions at the end turn texts such as "3*float,int" into codes and back.
 */
#include "markup/ni_rowtype.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "markup/ni_htable.h"
#include "runtime/ni_memory.h"
#include "markup/ni_strings.h"

namespace {
// Maps names to the records that rowtype_array also holds. A null pointer means the registry has
// not been set up yet.
Htable *rowtype_table = nullptr;
std::vector<NI_rowtype *> rowtype_array;
int typename_mode = 0;
int raw_strings = 0;
int rowtype_debug = 0;
// True only while NI_rowtype_by_name is defining a VECTOR_ type. The definition looks its own name
// up first, and without this flag that lookup would start the same definition again without end.
bool in_vector_define = false;

// The four tables here share one index, the basic type code, so an entry added or moved in one
// must be changed in all. A complex is aligned to 4 because it is a pair of floats, rgb and rgba
// to 1 because they are bytes.
const char *basic_names[9] = {"byte", "short", "int", "float", "double", "complex", "rgb", "rgba", "String"};
const char *alias_names[9] = {"uint8", "int16", "int32", "float32", "float64", "complex64", "rgb8", "rgba8", "CString"};
const int basic_size[9] = {1, 2, 4, 4, 8, 8, 3, 4, 8};
const int basic_algn[9] = {1, 2, 4, 4, 8, 4, 1, 1, 8};

int *int_dup(const std::vector<int> &v) {
  // One int more than needed is requested, so an empty vector still asks for a nonzero size. The
  // extra int is left unset.
  int *p = NI_malloc(int, sizeof(int) * (v.size() + 1));
  if (!v.empty()) memcpy(p, v.data(), sizeof(int) * v.size());
  return p;
}

// Builds a basic type as a type with a single part that is itself, so loops over parts need no
// special case for it. A String takes 8 bytes in the row for its pointer but has psiz 0 and the
// variable-size flag, because the length of its text differs from value to value.
NI_rowtype *make_basic(int code) {
  NI_rowtype *rt = NI_new(NI_rowtype);
  rt->code = code;
  rt->size = basic_size[code];
  rt->psiz = (code == NI_STRING) ? 0 : basic_size[code];
  rt->algn = basic_algn[code];
  rt->flag = (code == NI_STRING) ? ROWTYPE_VARSIZE_MASK : 0;
  rt->name = NI_strdup(basic_names[code]);
  rt->definition = NI_strdup(basic_names[code]);
  rt->comp_num = 1;
  rt->comp_typ = int_dup({code});
  rt->comp_dim = int_dup({-1});
  rt->part_num = 1;
  rt->part_typ = int_dup({code});
  rt->part_off = int_dup({0});
  rt->part_siz = int_dup({rt->size});
  rt->part_dim = int_dup({-1});
  rt->part_rowtype = NI_malloc(NI_rowtype *, sizeof(NI_rowtype *));
  rt->part_rowtype[0] = rt;
  return rt;
}

// Largest number of parts a defined row type may have (as many as the
// largest automatic vector type).
constexpr long long kMaxRowtypeParts = 1000000;

// A repeat count read from the start of text: 0 when it is not a positive
// decimal number, and also when it exceeds kMaxRowtypeParts (so that no
// count wraps around an int).
int repeat_count(const char *text) {
  // Parsing stops at the first character that is not a digit, so "10*float" and the "10]" of
  // "float[10]" both give 10. strtoll returns its largest value on overflow, which the upper limit
  // then turns into 0.
  const long long n = strtoll(text, nullptr, 10);
  return (n < 1 || n > kMaxRowtypeParts) ? 0 : (int)n;
}

// Next multiple of a at or above o: round_up(13, 8) is 13 + (8 - 5) = 16, and round_up(16, 8)
// stays 16. An alignment of 1 or less leaves o alone.
int round_up(int o, int a) { return (a > 1 && o % a != 0) ? o + (a - o % a) : o; }

bool name_char(char c) {
  return isalnum((unsigned char)c) || c == '-' || c == '.' || c == '_' || c == ':';
}

// Returns -1 so that a failing NI_rowtype_define can report and return in one statement.
int define_error(const char *tname, const char *tdef, const char *why) {
  fprintf(stderr, "** NI_rowtype_define('%s','%s'): %s\n", tname ? tname : "(null)", tdef ? tdef : "(null)", why);
  return -1;
}

void print_list(const char *lab, int n, const int *v) {
  fprintf(stderr, "%s", lab);
  for (int i = 0; i < n; i++) fprintf(stderr, "%4d ", v[i]);
  fprintf(stderr, "\n");
}
}  // namespace

// Safe to call repeatedly, since later calls return at once; the lookups rely on that. Basic types
// are pushed in code order, which makes rowtype_array[code] the type itself. Aliases are not put
// in the table; NI_rowtype_by_name compares them separately.
void rowtype_table_init(void) {
  if (rowtype_table != nullptr) return;
  rowtype_table = Htable_new(19);
  for (int code = 0; code <= NI_STRING; code++) {
    NI_rowtype *rt = make_basic(code);
    Htable_add(rt->name, rt, rowtype_table);
    rowtype_array.push_back(rt);
  }
  if (rowtype_debug) Htable_profile("rowtype_table", rowtype_table);
}

// Any mode other than 1 selects the basic names; 1 makes NI_typename give the aliases, such as
// float32 for float.
void NI_set_typename_mode(int nmode) { typename_mode = (nmode == 1) ? 1 : 0; }
void NI_set_raw_strings(int rs) { raw_strings = rs; }
int NI_get_raw_strings(void) { return raw_strings; }
void NI_set_rowtype_debug(int dbg) { rowtype_debug = dbg; }

// Defines tname from a list of components separated by commas or semicolons and returns its code,
// or -1 after a message. A component is "type", "3*type", "type[3]" or "type[#k]", the last being
// an array whose length is held in component k of the same row. Nothing is registered until the
// whole definition has been checked, so a failure leaves no half-made type behind.
int NI_rowtype_define(const char *tname, const char *tdef) {
  rowtype_table_init();
  if (!NI_is_name(tname)) return define_error(tname, tdef, "bad typename");
  if (strlen(tname) >= 256) return define_error(tname, tdef, "overlong typename");
  if (tdef == nullptr || *tdef == '\0') return define_error(tname, tdef, "empty type definition");

  // The lookup also matches aliases and automatic vector names, so those cannot be given another
  // meaning. Definitions are compared as text: "2*int" and "int,int" count as different although
  // they lay out alike. In either case the existing code is returned, so a caller that gets a
  // valid code may hold the earlier layout.
  NI_rowtype *old = NI_rowtype_by_name(tname);
  if (old != nullptr) {
    if (strcmp(old->definition, tdef) != 0)
      fprintf(stderr,
              "++ NI_rowtype_define: illegal attempt to redefine type '%s'\n"
              "++          old definition: %s\n"
              "++ (failed) new definition: %s\n",
              tname, old->definition, tdef);
    return old->code;
  }

  NI_str_array *sar = NI_decode_string_list(tdef, ",;");
  if (sar == nullptr || sar->num < 1) {
    NI_delete_str_array(sar);
    return define_error(tname, tdef, "illegal definition");
  }

  std::vector<int> comp_typ, comp_dim;
  long long nparts = 0;
  bool varsize = false;
  const char *err = nullptr;
  for (int tt = 0; tt < sar->num && err == nullptr; tt++) {
    std::string tok = sar->str[tt];
    if (tok.empty()) {
      err = "empty component name?";
      break;
    }
    size_t star = tok.find('*'), brak = tok.find('[');
    int nrep = 1, kdim = -1;
    std::string tnam;
    if (star != std::string::npos && brak != std::string::npos) {
      err = "two repeat counts?";
      break;
    } else if (star != std::string::npos) {
      nrep = repeat_count(tok.c_str());
      if (nrep < 1) {
        err = "bad repeat number";
        break;
      }
      tnam = tok.substr(star + 1);
    } else if (brak != std::string::npos) {
      tnam = tok.substr(0, brak);
      if (brak + 1 < tok.size() && tok[brak + 1] == '#') {
        int k = (int)strtol(tok.c_str() + brak + 2, nullptr, 10);
        // k counts from 1 and must point backwards. Each earlier token added at least one entry to
        // comp_typ, so k <= tt also keeps k - 1 inside the vectors read next.
        if (k < 1 || k > tt) {
          err = "bad #index";
          break;
        }
        // The length must be a plain int in the row; an int array is refused, because its slot
        // holds a pointer instead of a number.
        if (comp_typ[k - 1] != NI_INT || comp_dim[k - 1] >= 0) {
          err = "non-int #index";
          break;
        }
        kdim = k - 1;
      } else {
        nrep = repeat_count(tok.c_str() + brak + 1);
        if (nrep < 1) {
          err = "bad repeat number";
          break;
        }
      }
    } else {
      tnam = tok;
    }
    if (tnam.empty() || tnam.size() > 255) {
      err = "toolong component name";
      break;
    }
    NI_rowtype *ct = NI_rowtype_by_name(tnam.c_str());
    if (ct == nullptr) {
      err = "bad component type";
      break;
    }
    // The flattened parts are bounded as column lists are: a definition of
    // a few bytes must not ask for gigabytes of part tables.
    nparts += (long long)nrep * (kdim >= 0 ? 1 : ct->part_num);
    // Counts multiply through nesting: "1000000*VECTOR_float_2" would need 2,000,000 parts and is
    // refused here. The sum is a long long and both factors are at most 1000000, so the product
    // cannot overflow before the test.
    if (nparts > kMaxRowtypeParts) {
      err = "more parts than a row type may hold (1000000)";
      break;
    }
    if (kdim >= 0) {
      // An array of variable length holds values of one fixed-size part.
      if (ROWTYPE_is_varsize(ct) || ct->part_num != 1) {
        err = "variable dim array must have fixed dim type";
        break;
      }
      comp_typ.push_back(ct->code);
      comp_dim.push_back(kdim);
      varsize = true;
    } else {
      // A fixed repeat becomes that many separate components, so "3*float" and "float[3]" give the
      // same layout.
      for (int r = 0; r < nrep; r++) {
        comp_typ.push_back(ct->code);
        comp_dim.push_back(-1);
      }
      if (ROWTYPE_is_varsize(ct)) varsize = true;
    }
  }
  // The token list can go before the error is reported, because err points to a string literal and
  // not into the list.
  NI_delete_str_array(sar);
  if (err != nullptr) return define_error(tname, tdef, err);
  if (comp_typ.empty()) return define_error(tname, tdef, "no components?");

  // Natural-alignment layout of the flattened parts.
  std::vector<int> part_typ, part_off, part_siz, part_dim, comp_first_part;
  // For "int,double" the int lies at 0, off becomes 4 and is rounded up to 8 for the double, and
  // the row ends at 16. The size is then 16 with alignment 8, while psiz is 4 + 8 = 12.
  int off = 0, algn = 1;
  for (size_t c = 0; c < comp_typ.size(); c++) {
    NI_rowtype *ct = NI_rowtype_by_code(comp_typ[c]);
    comp_first_part.push_back((int)part_typ.size());
    if (comp_dim[c] < 0) {
      // Each part sits at the component's start plus its own type's offset: laying parts end to end would move a nested type's parts off that type's layout where it has inner tail padding, and its values would be read from the wrong bytes.
      off = round_up(off, ct->algn);
      // The length references of a nested type count from its own first part, so they are shifted
      // by the number of parts already laid down.
      int base = (int)part_typ.size();
      for (int p = 0; p < ct->part_num; p++) {
        part_typ.push_back(ct->part_typ[p]);
        part_off.push_back(off + ct->part_off[p]);
        part_siz.push_back(ct->part_siz[p]);
        part_dim.push_back(ct->part_dim[p] >= 0 ? ct->part_dim[p] + base : -1);
      }
      if (ct->algn > algn) algn = ct->algn;
      off += ct->size;
    } else {
      // A variable array takes an 8-byte pointer slot in the row, whatever its element type. In
      // "int,float[#1]" the int is at 0 and the pointer at 8, giving a size of 16.
      off = round_up(off, 8);
      part_typ.push_back(ct->part_typ[0]);
      part_off.push_back(off);
      part_siz.push_back(8);
      // comp_dim names a component but part_dim must name a part, and the two differ once an
      // earlier component has several parts. comp_first_part translates between them.
      part_dim.push_back(comp_first_part[comp_dim[c]]);
      if (algn < 8) algn = 8;
      off += 8;
    }
  }

  NI_rowtype *rt = NI_new(NI_rowtype);
  // The first defined type finds the nine basic ones in the array and gets 992 + 9 = 1001.
  // NI_rowtype_by_code subtracts the same 992, so the number must change in both places, and the
  // record must be pushed before another type takes a code.
  rt->code = 992 + (int)rowtype_array.size();
  rt->algn = algn;
  // Tail padding makes the size a multiple of the alignment, so that consecutive rows in a column
  // all stay aligned.
  rt->size = round_up(off, algn);
  rt->flag = varsize ? ROWTYPE_VARSIZE_MASK : 0;
  // psiz is the number of data bytes without padding. It stays 0 for variable-size types, and the
  // packing functions use that to tell them apart.
  rt->psiz = 0;
  if (!varsize)
    for (int s : part_siz) rt->psiz += s;
  rt->name = NI_strdup(tname);
  rt->definition = NI_strdup(tdef);
  rt->comp_num = (int)comp_typ.size();
  rt->comp_typ = int_dup(comp_typ);
  rt->comp_dim = int_dup(comp_dim);
  rt->part_num = (int)part_typ.size();
  rt->part_typ = int_dup(part_typ);
  rt->part_off = int_dup(part_off);
  rt->part_siz = int_dup(part_siz);
  rt->part_dim = int_dup(part_dim);
  rt->part_rowtype = NI_malloc(NI_rowtype *, sizeof(NI_rowtype *) * (part_typ.size() + 1));
  // Parts come from flattened types and so carry basic codes, which index rowtype_array directly
  // without the offset used for defined types.
  for (size_t p = 0; p < part_typ.size(); p++) rt->part_rowtype[p] = rowtype_array[part_typ[p]];

  if (rowtype_debug) {
    fprintf(stderr, "\nNI_rowtype_define: '%s' = '%s'\n", tname, tdef);
    fprintf(stderr, "  code     = %d\n  size     = %d\n  psiz     = %d\n", rt->code, rt->size, rt->psiz);
    fprintf(stderr, "  algn     = %d\n  flag     = %d\n  comp_num = %d\n", rt->algn, rt->flag, rt->comp_num);
    print_list("  comp_typ = ", rt->comp_num, rt->comp_typ);
    print_list("  comp_dim = ", rt->comp_num, rt->comp_dim);
    fprintf(stderr, "  part_num = %d\n", rt->part_num);
    print_list("  part_typ = ", rt->part_num, rt->part_typ);
    print_list("  part_off = ", rt->part_num, rt->part_off);
    print_list("  part_siz = ", rt->part_num, rt->part_siz);
    print_list("  part_dim = ", rt->part_num, rt->part_dim);
  }
  Htable_add(rt->name, rt, rowtype_table);
  rowtype_array.push_back(rt);
  return rt->code;
}

// Tries the table, then the aliases, then the VECTOR_ pattern. A lookup can therefore add a type
// to the registry: asking for "VECTOR_float32_3" defines that name as "float[3]", and later
// lookups find it in the table.
NI_rowtype *NI_rowtype_by_name(const char *nn) {
  rowtype_table_init();
  if (nn == nullptr || *nn == '\0') return nullptr;
  NI_rowtype *rt = (NI_rowtype *)Htable_find(nn, rowtype_table);
  if (rt != nullptr) return rt;
  for (int i = 0; i <= NI_STRING; i++)
    if (strcmp(nn, alias_names[i]) == 0) return rowtype_array[i];
  // Automatic vector types: VECTOR_<basic type>_<count>.
  if (in_vector_define || strlen(nn) < 12 || strncmp(nn, "VECTOR_", 7) != 0) return nullptr;
  const char *us = strchr(nn + 7, '_');
  if (us == nullptr || us - (nn + 7) > 25 || us == nn + 7) return nullptr;
  std::string word(nn + 7, us - (nn + 7));
  int bcode = -1;
  for (int i = 0; i <= NI_STRING; i++)
    if (word == basic_names[i] || word == alias_names[i]) bcode = i;
  if (bcode < 0) return nullptr;
  char *end = nullptr;
  // The count must fill the rest of the name, so "VECTOR_int_3x" is no type. Its upper limit
  // matches the number of parts a definition may have.
  long cnt = strtol(us + 1, &end, 10);
  if (end == us + 1 || *end != '\0' || cnt < 1 || cnt > 1000000) return nullptr;
  std::string def = std::string(basic_names[bcode]) + "[" + std::to_string(cnt) + "]";
  in_vector_define = true;
  int code = NI_rowtype_define(nn, def.c_str());
  in_vector_define = false;
  return (code < 0) ? nullptr : NI_rowtype_by_code(code);
}

// Null for negative codes, for codes between the basic and the defined range, and for codes not
// yet given out.
NI_rowtype *NI_rowtype_by_code(int nn) {
  rowtype_table_init();
  if (nn < 0) return nullptr;
  if (nn <= NI_STRING) return rowtype_array[nn];
  if (nn < ROWTYPE_BASE_CODE) return nullptr;
  size_t idx = (size_t)(nn - 992);
  return (idx < rowtype_array.size()) ? rowtype_array[idx] : nullptr;
}

int NI_rowtype_name_to_code(const char *nn) {
  NI_rowtype *rt = NI_rowtype_by_name(nn);
  return rt ? rt->code : -1;
}

int NI_rowtype_name_to_size(const char *nn) {
  NI_rowtype *rt = NI_rowtype_by_name(nn);
  return rt ? rt->size : -1;
}

const char *NI_rowtype_code_to_name(int nn) {
  NI_rowtype *rt = NI_rowtype_by_code(nn);
  return rt ? rt->name : nullptr;
}

const char *NI_rowtype_code_to_alias(int nn) {
  if (nn >= 0 && nn <= NI_STRING) return alias_names[nn];
  NI_rowtype *rt = NI_rowtype_by_code(nn);
  return rt ? rt->name : nullptr;
}

// Remembers the last defined type asked for, which spares the lookup when one code is asked for
// repeatedly. The remembered size stays right because a registered type is not changed afterwards.
int NI_rowtype_code_to_size(int nn) {
  static int last_code = -1, last_size = -1;
  rowtype_table_init();
  if (nn >= 0 && nn <= NI_STRING) return basic_size[nn];
  if (nn == last_code) return last_size;
  NI_rowtype *rt = NI_rowtype_by_code(nn);
  if (rt == nullptr) return -1;
  last_code = nn;
  last_size = rt->size;
  return rt->size;
}

// Looks up the type name that starts at text and stores its length in *wlen. When no letter is
// there the length is 1, so a caller stepping through a text by *wlen still moves on.
int NI_rowtype_name_at(const char *text, int *wlen) {
  if (text == nullptr || !isalpha((unsigned char)text[0])) {
    if (wlen) *wlen = 1;
    return -1;
  }
  int n = 1;
  while (n < 255 && text[n] != '\0' && name_char(text[n])) n++;
  if (wlen) *wlen = n;
  std::string w(text, n);
  return NI_rowtype_name_to_code(w.c_str());
}

const char *NI_typename(int code) {
  return typename_mode == 1 ? NI_rowtype_code_to_alias(code) : NI_rowtype_code_to_name(code);
}

// Nested strings are found too, since the parts are already flattened to basic types.
int NI_rowtype_has_string(const NI_rowtype *rt) {
  if (rt == nullptr) return 0;
  if (rt->code == NI_STRING) return 1;
  for (int p = 0; p < rt->part_num; p++)
    if (rt->part_typ[p] == NI_STRING) return 1;
  return 0;
}

// Number of elements in part ipart of the row at dpt: 1 for an ordinary part, else the int stored
// in the part that part_dim names. That int is returned as it stands, zero or negative included,
// so callers test for n > 0.
int NI_rowtype_vdim(const NI_rowtype *rt, const void *dpt, int ipart) {
  int jd = rt->part_dim[ipart];
  if (jd < 0) return 1;
  int n;
  memcpy(&n, (const char *)dpt + rt->part_off[jd], sizeof(int));
  return n;
}

// Data bytes of one row without padding, counting what its pointers lead to instead of the
// pointers. For "int,float[#1]" with a length of 3 that is 4 + 3 * 4 = 16. A variable-size row
// cannot be measured without its data and gives 0.
int NI_row_byte_size(const NI_rowtype *rt, const void *dpt) {
  if (rt == nullptr) return 0;
  if (!ROWTYPE_is_varsize(rt)) return rt->psiz;
  if (dpt == nullptr) return 0;
  const char *dat = (const char *)dpt;
  int ii = 0;
  for (int p = 0; p < rt->part_num; p++) {
    if (rt->part_typ[p] == NI_STRING) {
      char *s;
      memcpy(&s, dat + rt->part_off[p], sizeof(char *));
      ii += NI_strlen(s);
    } else if (rt->part_dim[p] < 0) {
      ii += rt->part_siz[p];
    } else {
      int n = NI_rowtype_vdim(rt, dpt, p);
      if (n > 0) ii += n * rt->part_rowtype[p]->psiz;
    }
  }
  return ii;
}

int NI_rows_byte_size(const NI_rowtype *rt, int nrow, const void *dpt) {
  if (rt == nullptr || nrow <= 0) return 0;
  if (!ROWTYPE_is_varsize(rt) || dpt == nullptr) return nrow * rt->psiz;
  int tot = 0;
  for (int i = 0; i < nrow; i++) tot += NI_row_byte_size(rt, (const char *)dpt + (size_t)i * rt->size);
  return tot;
}

// Copies one row without its padding and returns the bytes written: an "int,double" row shrinks
// from 16 to 12. Equal size and psiz mean there is no padding, so one memcpy does. Variable-size
// rows are refused with 0, since their slots hold pointers, not data.
int NI_pack_row(const NI_rowtype *rt, const void *src, void *dest) {
  if (rt == nullptr || src == nullptr || dest == nullptr) return 0;
  if (rt->size == rt->psiz) {
    memcpy(dest, src, rt->size);
    return rt->size;
  }
  if (ROWTYPE_is_varsize(rt)) return 0;
  char *d = (char *)dest;
  const char *s = (const char *)src;
  int jj = 0;
  for (int p = 0; p < rt->part_num; p++) {
    memcpy(d + jj, s + rt->part_off[p], rt->part_siz[p]);
    jj += rt->part_siz[p];
  }
  return jj;
}

int NI_pack_rows(const NI_rowtype *rt, int nrow, const void *src, void *dest) {
  if (rt == nullptr || rt->psiz <= 0 || nrow <= 0 || src == nullptr || dest == nullptr) return 0;
  if (rt->size == rt->psiz) {
    memcpy(dest, src, (size_t)nrow * rt->size);
    return nrow * rt->size;
  }
  int jj = 0;
  // Source rows lie rt->size apart, while each packed row begins where the previous one ended.
  for (int i = 0; i < nrow; i++)
    jj += NI_pack_row(rt, (const char *)src + (size_t)i * rt->size, (char *)dest + jj);
  return jj;
}

// Deep copy of a column, to be freed with release_column using the same type and row count. The
// first memcpy leaves the new rows pointing at the old strings and arrays; the loop then gives
// every such slot its own copy, without which releasing both columns would free the same memory
// twice.
void *copy_column(const NI_rowtype *rt, int nrow, const void *cold) {
  if (rt == nullptr || nrow <= 0 || cold == nullptr) return nullptr;
  size_t nb = (size_t)nrow * rt->size;
  char *cnew = NI_malloc(char, nb);
  memcpy(cnew, cold, nb);
  if (!ROWTYPE_is_varsize(rt)) return cnew;
  for (int i = 0; i < nrow; i++) {
    char *row = cnew + (size_t)i * rt->size;
    for (int p = 0; p < rt->part_num; p++) {
      char **pp = (char **)(row + rt->part_off[p]);
      if (rt->part_typ[p] == NI_STRING) {
        char *s;
        memcpy(&s, pp, sizeof s);
        s = NI_strdup(s);
        memcpy(pp, &s, sizeof s);
      } else if (rt->part_dim[p] >= 0) {
        char *a;
        memcpy(&a, pp, sizeof a);
        int n = NI_rowtype_vdim(rt, row, p);
        if (a != nullptr && n > 0) {
          size_t ab = (size_t)n * rt->part_rowtype[p]->size;
          char *na = NI_malloc(char, ab);
          memcpy(na, a, ab);
          a = na;
        } else {
          // An array of no elements becomes null in the copy, whatever pointer the source held.
          a = nullptr;
        }
        memcpy(pp, &a, sizeof a);
      }
    }
  }
  return cnew;
}

// Frees the strings and arrays the rows own, then the block itself. nrow must still cover every
// row that owns storage, because pointers in rows beyond it are not visited.
void release_column(const NI_rowtype *rt, int nrow, void *cpt) {
  if (cpt == nullptr) return;
  // A column whose row count was cut to zero still owns its storage.
  if (rt != nullptr && nrow > 0 && ROWTYPE_is_varsize(rt)) {
    char *dat = (char *)cpt;
    for (int i = 0; i < nrow; i++) {
      char *row = dat + (size_t)i * rt->size;
      for (int p = 0; p < rt->part_num; p++) {
        if (rt->part_typ[p] == NI_STRING || rt->part_dim[p] >= 0) {
          char **pp = (char **)(row + rt->part_off[p]);
          char *s;
          memcpy(&s, pp, sizeof s);
          NI_free(s);
          s = nullptr;
          memcpy(pp, &s, sizeof s);
        }
      }
    }
  }
  NI_free(cpt);
}

namespace {
// The value formatted with fmt, its padding blanks cut off both ends,
// written into buf (at least 64 bytes); returns the start of the text.
const char *trim_g(char *buf, const char *fmt, double v) {
  snprintf(buf, 64, fmt, v);
  char *a = buf;
  while (*a == ' ') a++;
  size_t n = strlen(a);
  while (n > 0 && a[n - 1] == ' ') a[--n] = '\0';
  return a;
}

void append_basic(int code, const char *dat, char *wbuf) {
  // Text is added at the terminating zero, so wbuf must hold a terminated string, if only an empty
  // one, and have room for the addition. Each value brings its own leading blank.
  char *w = wbuf + strlen(wbuf);
  switch (code) {
    case NI_BYTE: sprintf(w, " %u", (unsigned)*(const unsigned char *)dat); break;
    case NI_SHORT: { short v; memcpy(&v, dat, 2); sprintf(w, " %d", (int)v); } break;
    case NI_INT: { int v; memcpy(&v, dat, 4); sprintf(w, " %d", v); } break;
    case NI_FLOAT: { float v; char b[64]; memcpy(&v, dat, 4); sprintf(w, " %s", trim_g(b, "%14.7g", v)); } break;
    case NI_DOUBLE: { double v; char b[64]; memcpy(&v, dat, 8); sprintf(w, " %s", trim_g(b, "%20.14g", v)); } break;
    case NI_COMPLEX: {
      float v[2];
      memcpy(v, dat, 8);
      char b1[64], b2[64];
      sprintf(w, "  %s %s", trim_g(b1, "%14.7g", v[0]), trim_g(b2, "%14.7g", v[1]));
    } break;
    case NI_RGB: {
      const unsigned char *u = (const unsigned char *)dat;
      sprintf(w, "  %u %u %u", u[0], u[1], u[2]);
    } break;
    case NI_RGBA: {
      const unsigned char *u = (const unsigned char *)dat;
      sprintf(w, "  %u %u %u %u", u[0], u[1], u[2], u[3]);
    } break;
    case NI_STRING: {
      char *s;
      memcpy(&s, dat, sizeof s);
      if (raw_strings) {
        sprintf(w, " %s", s ? s : "");
      } else {
        // quote_string returns a new string, which is freed once it has been copied into wbuf. In
        // raw mode the text goes out as it is, and a null pointer as nothing.
        char *q = quote_string(s);
        sprintf(w, " %s", q);
        NI_free(q);
      }
    } break;
    default: break;
  }
}
}  // namespace

void NI_append_value_text(const NI_rowtype *rt, const void *dpt, char *wbuf) {
  if (rt == nullptr || dpt == nullptr || wbuf == nullptr) return;
  const char *dat = (const char *)dpt;
  if (rt->code <= NI_STRING) {
    append_basic(rt->code, dat, wbuf);
    return;
  }
  for (int p = 0; p < rt->part_num; p++) {
    // The int that holds an array's length is an ordinary part and is still printed here.
    if (rt->part_dim[p] >= 0) continue;  // arrays are walked by the callers
    append_basic(rt->part_typ[p], dat + rt->part_off[p], wbuf);
  }
}

void NI_append_values_text(const NI_rowtype *rt, int nv, const void *dpt, char *wbuf) {
  if (rt == nullptr || nv <= 0 || dpt == nullptr || wbuf == nullptr) return;
  for (int i = 0; i < nv; i++) NI_append_value_text(rt, (const char *)dpt + (size_t)i * rt->size, wbuf);
}

namespace {
// The type-list scanner: at a digit a decimal count (one "*" after it is
// stepped over), at a letter the count 1, any other character skipped;
// after a count, a name of letters, digits and "-._:" (at most 255) that
// begins with a letter.  visit(count, name) is called for every such item
// and may stop the scan by returning false.  False also when a count is out
// of range.
template <typename Visit>
bool walk_type_list(const char *tl, Visit visit) {
  size_t len = strlen(tl), id = 0;
  while (id < len) {
    long cnt;
    if (isdigit((unsigned char)tl[id])) {
      char *end;
      cnt = strtol(tl + id, &end, 10);
      // strtol returns LONG_MAX when the digits overflow, so an absurdly long number is refused by
      // the same test.
      if (cnt < 1 || cnt > 1000000000L) return false;
      id = end - tl;
      if (id < len && tl[id] == '*') id++;
    } else if (isalpha((unsigned char)tl[id])) {
      cnt = 1;
    } else {
      id++;
      continue;
    }
    // A count with no name right after it is dropped: "3,int" visits only (1, "int"), whereas
    // "3*int" and "3int" both visit (3, "int").
    if (id < len && isalpha((unsigned char)tl[id])) {
      size_t jd = id;
      while (jd < len && jd - id < 255 && name_char(tl[jd])) jd++;
      const std::string_view nm(tl + id, jd - id);
      id = jd;
      if (!visit(cnt, nm)) return false;
    }
  }
  return true;
}

// The codes of a type list; false when a count is out of range.  The first
// name that is no row type goes to *unknown (when given).
bool scan_type_list(const char *tl, std::vector<int> &codes, std::string *unknown) {
  return walk_type_list(tl, [&](long cnt, std::string_view name) {
    const std::string nm(name);
    // An unknown name adds no code and does not stop the scan, so "int,foo" yields one code while
    // NI_type_list_count gives 2. Callers that need every column to be known use
    // NI_type_list_check.
    int code = NI_rowtype_name_to_code(nm.c_str());
    if (code >= 0) {
      // A count larger than any real column list is refused, not allocated.
      if ((size_t)cnt + codes.size() > 100000000) return false;
      codes.insert(codes.end(), (size_t)cnt, code);
    } else if (unknown != nullptr && unknown->empty()) {
      *unknown = nm;
    }
    return true;
  });
}
}  // namespace

// Number of columns a list declares, found without building the code vector, or -1 when a count or
// the total is out of range. The total may reach 100000000, the same limit scan_type_list keeps.
long long NI_type_list_count(const char *tl) {
  if (tl == nullptr) return 0;
  // Every item counts, known type or not: the names are checked elsewhere.
  long long total = 0;
  const bool ok = walk_type_list(tl, [&](long cnt, std::string_view) {
    total += cnt;
    return total <= 100000000;
  });
  return ok ? total : -1;
}

// Writes runs of equal codes with a count, so {1, 1, 1, 3} becomes "3*short,float". Names follow
// the mode set by NI_set_typename_mode; a code without a type leaves its name empty.
std::string NI_type_list_text(int ncol, const int *codes) {
  std::string s;
  if (codes == nullptr) return s;
  for (int i = 0; i < ncol;) {
    int k = 1;
    while (i + k < ncol && codes[i + k] == codes[i]) k++;
    if (!s.empty()) s += ',';
    if (k > 1) s += std::to_string(k) + "*";
    const char *tn = NI_typename(codes[i]);
    s += tn ? tn : "";
    i += k;
  }
  return s;
}

// Null for an empty list, a count out of range, or a list in which no known type was found.
// Otherwise the array and its ar are newly allocated and belong to the caller.
NI_int_array *NI_decode_type_list(const char *tl) {
  if (tl == nullptr || *tl == '\0') return nullptr;
  rowtype_table_init();
  std::vector<int> codes;
  if (!scan_type_list(tl, codes, nullptr)) return nullptr;
  if (codes.empty()) return nullptr;
  NI_int_array *iar = NI_new(NI_int_array);
  iar->num = (int)codes.size();
  iar->ar = int_dup(codes);
  return iar;
}

// A null or empty list passes, although NI_decode_type_list gives null for it. *why is written
// only on failure.
bool NI_type_list_check(const char *tl, std::string *why) {
  if (tl == nullptr || *tl == '\0') return true;
  rowtype_table_init();
  std::vector<int> codes;
  std::string unknown;
  if (!scan_type_list(tl, codes, &unknown)) {
    if (why) *why = "has a column count out of range";
    return false;
  }
  // Tested before the empty case, so that a list holding just "foo" is reported by its unknown
  // name. At most 64 characters of the name go into the message.
  if (!unknown.empty()) {
    if (why) *why = "names the unknown type '" + unknown.substr(0, 64) + "'";
    return false;
  }
  if (codes.empty()) {
    if (why) *why = "names no type";
    return false;
  }
  return true;
}
