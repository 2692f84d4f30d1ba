/*
 * Reads and writes PLY polygon files in ASCII and in both binary byte orders. Values pass between
 * file type and memory type through a small struct holding signed, unsigned and floating forms, so
 * the two types may differ. A reader parses the header into a handle, picks an element and the
 * properties it wants, then fetches items in file order; a writer describes elements, completes
 * the header, then puts items. Both sides share the handle's current element, which must be
 * selected before items move. Properties or whole elements that the caller does not ask for can
 * travel in separately allocated blocks, so they can be written out again.
 */
#include "surface/formats/polygon_files.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Indexed by the PLY_ type codes, in step with kTypeSizes below, so a change to the codes must be
// made in both tables. Slot 0 is the invalid type, with size 0. Some types have two names and two
// codes, such as "float" and "float32".
const char *const kTypeNames[] = {"invalid", "char",   "uint8", "short", "int",     "int32",
                                  "uchar",   "ushort", "uint",  "float", "float32", "double"};
const int kTypeSizes[] = {0, 1, 1, 2, 4, 4, 1, 2, 4, 4, 4, 8};

// The three forms of one value.
struct Value {
  // Signed memory and file types use i, unsigned ones u, floating ones d. An int of -1 is held as
  // i = -1, u = 4294967295 and d = -1.
  int i = 0;
  unsigned int u = 0;
  double d = 0;
};

// Relies on the codes running without a gap from PLY_CHAR to PLY_DOUBLE. It is the bounds check
// for kTypeNames and kTypeSizes, so call it before indexing them.
bool type_ok(int t) { return t >= PLY_CHAR && t <= PLY_DOUBLE; }
bool is_float_type(int t) { return t == PLY_FLOAT || t == PLY_FLOAT32 || t == PLY_DOUBLE; }
bool is_unsigned_type(int t) { return t == PLY_UINT8 || t == PLY_UCHAR || t == PLY_USHORT || t == PLY_UINT; }

Value from_double(double d) {
  Value v;
  v.d = d;
  // Converting a double outside the int range is undefined, so such values are clamped: 3e9 gives
  // 2147483647 and -3e9 gives -2147483648. NaN fails both comparisons and also ends at the upper
  // limit.
  v.i = (std::fabs(d) < 2147483648.0) ? static_cast<int>(d) : (d < 0 ? INT32_MIN : INT32_MAX);
  const double t = std::trunc(d);
  // Going through a 64-bit signed integer lets negative values wrap as they do for ints: -1.5 is
  // cut to -1 and gives 4294967295, while 3e9 stays 3000000000. NaN and magnitudes of 9.2e18 or
  // more give 0.
  v.u = (std::fabs(t) < 9.2e18) ? static_cast<unsigned int>(static_cast<uint64_t>(static_cast<int64_t>(t))) : 0u;
  return v;
}
Value from_signed(int i) {
  Value v;
  v.i = i;
  v.u = static_cast<unsigned int>(i);
  v.d = i;
  return v;
}
Value from_unsigned(unsigned int u) {
  Value v;
  v.u = u;
  // Values above the int range wrap: 4000000000 becomes -294967296. read_element counts on this to
  // see huge list counts as negative.
  v.i = static_cast<int>(u);
  v.d = u;
  return v;
}

// The three forms of the value of memory type t at p (t already checked).
Value decode(const unsigned char *p, int t) {
  Value v;
  (void)get_stored_item(p, t, &v.i, &v.u, &v.d);
  return v;
}

// Value v as memory type t at p (t already checked).
void encode(unsigned char *p, int t, const Value &v) { (void)store_item(p, t, v.i, v.u, v.d); }

// Looks at the first byte in memory of a 16-bit 1, which is 1 on a little-endian host and 0 on a
// big-endian one.
bool host_is_little() {
  const uint16_t one = 1;
  unsigned char b;
  std::memcpy(&b, &one, 1);
  return b == 1;
}

// Reverses the bytes when the file order differs from the host's.
void to_or_from_file_order(unsigned char *p, int size, int file_type) {
  // Whatever is not PLY_BINARY_LE counts as big-endian, so callers use this for the binary formats
  // alone. Reversal is its own inverse, which is why reading and writing share it; one-byte values
  // come out unchanged.
  const bool file_little = file_type == PLY_BINARY_LE;
  if (file_little != host_is_little()) std::reverse(p, p + size);
}

// The copy comes from malloc and is released with free. It is null when memory runs out; s itself
// must not be null.
char *copy_text(const char *s) {
  const size_t n = std::strlen(s) + 1;
  char *c = static_cast<char *>(std::malloc(n));
  if (c) std::memcpy(c, s, n);
  return c;
}

PLY_PROPERTY *copy_property(const PLY_PROPERTY *src) {
  auto *p = static_cast<PLY_PROPERTY *>(std::malloc(sizeof(PLY_PROPERTY)));
  if (!p) return nullptr;
  // This also replaces the shared name pointer with a separate copy, so the result can outlive
  // src. Without a name the copy is given up, because ply_find_property compares names without a
  // null check.
  ply_copy_property(p, src);
  if (!p->name) {
    std::free(p);
    return nullptr;
  }
  return p;
}

void free_property_list(PLY_PROPERTY **props, int nprops) {
  for (int k = 0; k < nprops; ++k) {
    // Null entries are allowed: ply_get_element_description leaves one where a copy failed. A null
    // array is fine too, as long as nprops is 0.
    if (props[k]) std::free(props[k]->name);
    std::free(props[k]);
  }
  std::free(props);
}

void free_element(PLY_ELEMENT *e) {
  if (!e) return;
  free_property_list(e->props, e->nprops);
  std::free(e->store_prop);
  std::free(e->name);
  std::free(e);
}

PLY_ELEMENT *new_element(const char *name) {
  auto *e = static_cast<PLY_ELEMENT *>(std::calloc(1, sizeof(PLY_ELEMENT)));
  if (!e) return nullptr;
  e->name = copy_text(name);
  // Zero is a valid offset, used by ply_get_other_element, so "no pass-through" has to be -1 and
  // the zeroing by calloc is not enough.
  e->other_offset = -1;
  return e;
}

// Grows the property array and its parallel flag array, then adds a copy of prop. Each reallocated
// pointer is stored at once because the old one is no longer valid, and nprops rises last. A
// failure at any step thus leaves the old list intact, at most with a spare slot.
bool append_property(PLY_ELEMENT *e, const PLY_PROPERTY *prop, char store) {
  auto *props = static_cast<PLY_PROPERTY **>(std::realloc(e->props, sizeof(PLY_PROPERTY *) * (e->nprops + 1)));
  if (!props) return false;
  e->props = props;
  auto *store_prop = static_cast<char *>(std::realloc(e->store_prop, e->nprops + 1));
  if (!store_prop) return false;
  e->store_prop = store_prop;
  PLY_PROPERTY *c = copy_property(prop);
  if (!c) return false;
  e->props[e->nprops] = c;
  e->store_prop[e->nprops] = store;
  ++e->nprops;
  return true;
}

// list and count are references to fields of the handle, so growth shows there directly. A failed
// realloc leaves the old list in place and returns false.
bool append_text(char **&list, int &count, const char *text) {
  auto *grown = static_cast<char **>(std::realloc(list, sizeof(char *) * (count + 1)));
  if (!grown) return false;
  list = grown;
  list[count] = copy_text(text);
  ++count;
  return true;
}

PLY_ELEMENT *find_element(PLY_HANDLE *ply, const char *name) { return ply_find_element(ply, name); }

// Gives -1 for an unknown name and also for a null element or name, because ply_find_property sets
// the index before its checks.
int find_property(PLY_ELEMENT *e, const char *name) {
  int k = -1;
  (void)ply_find_property(e, name, &k);
  return k;
}

std::string with_extension(const char *fname) {
  std::string name = fname;
  // The comparison is case-sensitive: "mesh" becomes "mesh.ply", "mesh.ply" stays, and "mesh.PLY"
  // becomes "mesh.PLY.ply".
  if (name.size() < 4 || name.compare(name.size() - 4, 4, ".ply") != 0) name += ".ply";
  return name;
}

// One line of the stream without its line feed; false at the end.
bool read_line(std::FILE *fp, std::string &line) {
  line.clear();
  int c;
  bool any = false;
  while ((c = std::fgetc(fp)) != EOF) {
    // Set before the line feed test, so that an empty line counts as a line and only a stream with
    // no bytes left returns false. A last line without a line feed is still delivered.
    any = true;
    if (c == '\n') break;
    line.push_back(static_cast<char>(c));
  }
  return any;
}

// A carriage return counts as a blank, so lines ending in CR LF split cleanly: "3 0 1 2" followed
// by a carriage return gives four words.
std::vector<std::string> split_words(const std::string &line) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    // Reached after trailing blanks; without it an empty word would be added.
    if (i >= line.size()) break;
    const size_t s = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
    words.push_back(line.substr(s, i - s));
  }
  return words;
}

// The text after the keyword (of length skip) with leading blanks removed.
std::string text_after(const std::string &line, size_t skip) {
  // Takes the keyword's length, not the keyword: with skip 7, "comment  made by hand" gives "made
  // by hand". Tabs inside the text become spaces too, and a line of nothing but the keyword gives
  // an empty string.
  std::string t = line.size() > skip ? line.substr(skip) : std::string();
  for (char &c : t)
    if (c == '\t') c = ' ';
  const size_t s = t.find_first_not_of(' ');
  return s == std::string::npos ? std::string() : t.substr(s);
}

bool whole_integer(const std::string &w, long &v) {
  // strtol sets errno on overflow but does not clear it on success, so an old value would make a
  // good number fail.
  errno = 0;
  char *end = nullptr;
  v = std::strtol(w.c_str(), &end, 10);
  // The end pointer must reach the end of the word, so "12x" is refused instead of being read as
  // 12. v is written even when the result is false.
  return !w.empty() && end == w.c_str() + w.size() && errno != ERANGE;
}

// The three forms of the next value of file type t (already checked), from
// the next of the line's words for the ascii format (words not null) or from
// the stream; false after a message naming the file.
bool read_value(PLY_HANDLE *ply, int t, const std::vector<std::string> *words, size_t *next, Value &v) {
  // read_header accepts a property whose type name is unknown and records it as PLY_INVALID. Such
  // a file is refused here, once an item holding that property is read.
  if (!type_ok(t)) {
    std::fprintf(stderr, "** ERROR: ply_get_element: %s: element '%s' has a property of unsupported type.\n",
                 ply->file_name, ply->which_elem->name);
    return false;
  }
  if (!words) {
    // The test against bytes_left comes first, so a value that cannot fit is refused without
    // touching the stream. Reading a binary value elsewhere would have to lower bytes_left as
    // well, or the bound on list counts would drift.
    if (ply->bytes_left < kTypeSizes[t] || get_binary_item(ply, t, &v.i, &v.u, &v.d) != 0) {
      std::fprintf(stderr, "** ERROR: ply_get_element: %s: the file ends inside element '%s' (truncated).\n",
                   ply->file_name, ply->which_elem->name);
      return false;
    }
    ply->bytes_left -= kTypeSizes[t];
    return true;
  }
  // Too few words is an error, but surplus words on the line are left unread without complaint.
  if (*next >= words->size()) {
    std::fprintf(stderr, "** ERROR: ply_get_element: %s: an item of element '%s' has too few values.\n",
                 ply->file_name, ply->which_elem->name);
    return false;
  }
  const std::string &w = (*words)[(*next)++];
  if (get_ascii_item(w.c_str(), t, &v.i, &v.u, &v.d) != 0) {
    std::fprintf(stderr, "** ERROR: ply_get_element: %s: '%s' in element '%s' is not a number.\n", ply->file_name,
                 w.c_str(), ply->which_elem->name);
    return false;
  }
  return true;
}

// Writes the value in file type t in the handle's storage format; false
// after a message.
bool write_value(PLY_HANDLE *ply, int t, const Value &v) {
  if (ply->file_type == PLY_ASCII) return write_ascii_item(ply->fp, v.i, v.u, v.d, t) == 0;
  return write_binary_item(ply, v.i, v.u, v.d, t) == 0;
}

// Reports a failed allocation at a line of this file.
void allocation_bombed(int line) {
  std::fprintf(stderr, "** ERROR: Memory allocation bombed on line %d in %s\n", line, __FILE__);
}

}  // namespace

// ---------------------------------------------------------------- value conversions

int get_stored_item(const void *ptr, int type, int *int_val, unsigned int *uint_val, double *double_val) {
  // Multi-byte values are copied into a local first, because p may point at any byte of a record
  // or file buffer and a direct read could be misaligned.
  const auto *p = static_cast<const unsigned char *>(ptr);
  Value v;
  switch (type) {
    // Plain char is signed on some platforms and unsigned on others; the explicit cast makes byte
    // 255 read as -1 everywhere, where PLY_UCHAR gives 255.
    case PLY_CHAR: v = from_signed(static_cast<signed char>(p[0])); break;
    case PLY_UINT8:
    case PLY_UCHAR: v = from_unsigned(p[0]); break;
    case PLY_SHORT: {
      int16_t s;
      std::memcpy(&s, p, 2);
      v = from_signed(s);
      break;
    }
    case PLY_USHORT: {
      uint16_t s;
      std::memcpy(&s, p, 2);
      v = from_unsigned(s);
      break;
    }
    case PLY_INT:
    case PLY_INT32: {
      int32_t s;
      std::memcpy(&s, p, 4);
      v = from_signed(s);
      break;
    }
    case PLY_UINT: {
      uint32_t s;
      std::memcpy(&s, p, 4);
      v = from_unsigned(s);
      break;
    }
    case PLY_FLOAT:
    case PLY_FLOAT32: {
      float f;
      std::memcpy(&f, p, 4);
      v = from_double(f);
      break;
    }
    case PLY_DOUBLE: {
      double f;
      std::memcpy(&f, p, 8);
      v = from_double(f);
      break;
    }
    // On a bad type the three outputs are left unwritten, so callers need to check the type or the
    // result before using them.
    default: std::fprintf(stderr, "** ERROR: get_stored_item: bad type = %d\n", type); return -1;
  }
  *int_val = v.i;
  *uint_val = v.u;
  *double_val = v.d;
  return 0;
}

// The inverse of get_stored_item: takes the one form that suits the type and ignores the other
// two. Narrow integer types keep the low bits and do not clamp, so 300 stored as PLY_UCHAR becomes
// 44.
int store_item(void *ptr, int type, int int_val, unsigned int uint_val, double double_val) {
  auto *p = static_cast<unsigned char *>(ptr);
  switch (type) {
    case PLY_CHAR: p[0] = static_cast<unsigned char>(int_val); break;
    case PLY_UINT8:
    case PLY_UCHAR: p[0] = static_cast<unsigned char>(uint_val); break;
    case PLY_SHORT: {
      const int16_t s = static_cast<int16_t>(int_val);
      std::memcpy(p, &s, 2);
      break;
    }
    case PLY_USHORT: {
      const uint16_t s = static_cast<uint16_t>(uint_val);
      std::memcpy(p, &s, 2);
      break;
    }
    case PLY_INT:
    case PLY_INT32: std::memcpy(p, &int_val, 4); break;
    case PLY_UINT: std::memcpy(p, &uint_val, 4); break;
    case PLY_FLOAT:
    case PLY_FLOAT32: {
      const float f = static_cast<float>(double_val);
      std::memcpy(p, &f, 4);
      break;
    }
    case PLY_DOUBLE: std::memcpy(p, &double_val, 8); break;
    default: std::fprintf(stderr, "** ERROR: store_item: bad type = %d\n", type); return -1;
  }
  return 0;
}

int get_ascii_item(const char *word, int type, int *int_val, unsigned int *uint_val, double *double_val) {
  if (!type_ok(type)) {
    std::fprintf(stderr, "** ERROR: get_ascii_item: bad type = %d\n", type);
    return -1;
  }
  // The whole word must be a finite number: a word with letters is refused
  // rather than read as its leading digits (or 0), so a damaged file fails.
  errno = 0;
  char *end = nullptr;
  const double d = std::strtod(word, &end);
  // Result 1 means a bad word, as opposed to -1 for a bad type. "12abc" stops at a letter, "inf"
  // and "nan" fail the finite test, and "1e999" is out of range.
  if (end == word || *end != '\0' || errno == ERANGE || !std::isfinite(d)) return 1;
  Value v;
  // Integer types accept fractions and cut them, so "3.7" gives 3. Limits are those of 32 bits,
  // not of the narrower type: "5000000000" gives 2147483647 as PLY_INT and 4294967295 as PLY_UINT.
  // "-1" as PLY_UINT goes through int and wraps to 4294967295. Clamping before the cast avoids an
  // undefined conversion.
  if (is_float_type(type))
    v = from_double(d);
  else if (type == PLY_UINT)
    v = from_unsigned(d < 0 ? static_cast<unsigned int>(static_cast<int>(std::fmax(d, INT32_MIN)))
                            : static_cast<unsigned int>(std::fmin(d, UINT32_MAX)));
  else
    v = from_signed(static_cast<int>(std::fmax(std::fmin(d, INT32_MAX), INT32_MIN)));
  *int_val = v.i;
  *uint_val = v.u;
  *double_val = v.d;
  return 0;
}

int get_binary_item(PLY_HANDLE *ply, int type, int *int_val, unsigned int *uint_val, double *double_val) {
  if (!type_ok(type)) {
    std::fprintf(stderr, "** ERROR: get_binary_item: bad type = %d\n", type);
    return -1;
  }
  const int size = kTypeSizes[type];
  // Eight bytes hold the largest type, PLY_DOUBLE.
  unsigned char b[8];
  // A short read gives 1, which read_value reports as a truncated file. bytes_left is not changed
  // here; read_value does that after success.
  if (std::fread(b, 1, size, ply->fp) != static_cast<size_t>(size)) return 1;
  to_or_from_file_order(b, size, ply->file_type);
  return get_stored_item(b, type, int_val, uint_val, double_val);
}

int write_ascii_item(std::FILE *fp, int int_val, unsigned int uint_val, double double_val, int type) {
  if (!type_ok(type)) {
    std::fprintf(stderr, "** ERROR: write_ascii_item: bad type = %d\n", type);
    return -1;
  }
  // "%g" keeps six significant digits, so 3.14159265 is written as 3.14159 and an ASCII round trip
  // can lose precision. The space after each value separates it from the next; split_words ignores
  // the one left at the end of a line.
  if (is_float_type(type))
    std::fprintf(fp, "%g ", double_val);
  else if (is_unsigned_type(type))
    std::fprintf(fp, "%u ", uint_val);
  else
    std::fprintf(fp, "%d ", int_val);
  return std::ferror(fp) ? -1 : 0;
}

int write_binary_item(PLY_HANDLE *ply, int int_val, unsigned int uint_val, double double_val, int type) {
  if (!type_ok(type)) {
    std::fprintf(stderr, "** ERROR: write_binary_item: bad type = %d\n", type);
    return -1;
  }
  unsigned char b[8];
  (void)store_item(b, type, int_val, uint_val, double_val);
  // store_item fills the buffer in host order, so the swap has to come between it and the write. A
  // PLY_SHORT of 1 reaches a big-endian file as bytes 0 and 1.
  to_or_from_file_order(b, kTypeSizes[type], ply->file_type);
  return std::fwrite(b, 1, kTypeSizes[type], ply->fp) == static_cast<size_t>(kTypeSizes[type]) ? 0 : -1;
}

double get_item_value(const void *ptr, int type) {
  if (!type_ok(type)) {
    std::fprintf(stderr, "** ERROR: get_item_value: bad type = %d\n", type);
    // A caller cannot tell this from a stored zero except by the message.
    return 0.0;
  }
  Value v = decode(static_cast<const unsigned char *>(ptr), type);
  if (is_float_type(type)) return v.d;
  // A double represents each 32-bit integer exactly, so nothing is lost in this conversion.
  return is_unsigned_type(type) ? static_cast<double>(v.u) : static_cast<double>(v.i);
}

int old_write_ascii_item(std::FILE *fp, const void *ptr, int type) {
  if (!type_ok(type)) {
    std::fprintf(stderr, "** ERROR: old_write_ascii_item: bad type = %d\n", type);
    return -1;
  }
  const Value v = decode(static_cast<const unsigned char *>(ptr), type);
  // The other unsigned types fit in an int, so printing them through v.i gives the same digits;
  // PLY_UINT alone needs the unsigned form.
  if (type == PLY_UINT)
    std::fprintf(fp, "%u ", v.u);
  else if (is_float_type(type))
    std::fprintf(fp, "%g ", v.d);
  else
    std::fprintf(fp, "%d ", v.i);
  return std::ferror(fp) ? -1 : 0;
}

// The 0 for an unknown type matters to layout_other_properties, where it matches none of the size
// passes.
int ply_type_size(int type) { return type_ok(type) ? kTypeSizes[type] : 0; }

// Accepts the exact spellings of kTypeNames and returns the index found. An unknown name gives a
// message and PLY_INVALID, which read_header stores without refusing the file.
int ply_type_code(const char *name) {
  for (int t = PLY_CHAR; t <= PLY_DOUBLE; ++t)
    if (std::strcmp(name, kTypeNames[t]) == 0) return t;
  std::fprintf(stderr, "Type_name %s is not supported\n", name);
  return PLY_INVALID;
}

int ply_equal_strings(const char *a, const char *b) { return std::strcmp(a, b) == 0 ? 1 : 0; }

PLY_ELEMENT *ply_find_element(PLY_HANDLE *ply, const char *name) {
  if (!ply || !name) return nullptr;
  // Names are compared exactly, and with duplicate names the first element wins, so a later one of
  // the same name cannot be reached by name.
  for (int k = 0; k < ply->nelems; ++k)
    if (std::strcmp(ply->elems[k]->name, name) == 0) return ply->elems[k];
  return nullptr;
}

PLY_PROPERTY *ply_find_property(PLY_ELEMENT *elem, const char *name, int *index) {
  // Set before the early return, so that a caller who looks at the index alone still sees "not
  // found".
  if (index) *index = -1;
  if (!elem || !name) return nullptr;
  for (int k = 0; k < elem->nprops; ++k)
    if (std::strcmp(elem->props[k]->name, name) == 0) {
      if (index) *index = k;
      return elem->props[k];
    }
  return nullptr;
}

void ply_copy_property(PLY_PROPERTY *dest, const PLY_PROPERTY *src) {
  *dest = *src;
  // The struct copy above took src's name pointer; this gives dest a copy of its own. The old
  // contents of dest are not released, so it must not own a name on entry. A null name becomes an
  // empty one.
  dest->name = copy_text(src->name ? src->name : "");
}

// On success the stream belongs to the handle and ply_close closes it. On a null return it stays
// open and remains the caller's.
PLY_HANDLE *ply_write_to_stream(std::FILE *fp, int nelems, const char *const *elem_names, int file_type) {
  if (!fp || nelems < 0 || (nelems > 0 && !elem_names)) return nullptr;
  auto *ply = static_cast<PLY_HANDLE *>(std::calloc(1, sizeof(PLY_HANDLE)));
  if (!ply) return nullptr;
  ply->fp = fp;
  ply->file_type = file_type;
  ply->version = 1.0f;
  ply->file_name = copy_text("(polygon-file stream)");
  ply->elems = static_cast<PLY_ELEMENT **>(std::calloc(nelems ? nelems : 1, sizeof(PLY_ELEMENT *)));
  for (int k = 0; ply->elems && k < nelems; ++k) {
    ply->elems[k] = new_element(elem_names[k]);
    if (ply->elems[k]) ++ply->nelems;
  }
  return ply;
}

PLY_HANDLE *ply_open_for_writing(const char *fname, int nelems, const char *const *elem_names, int file_type,
                                 float *version) {
  if (!fname || nelems < 0 || (nelems > 0 && !elem_names)) return nullptr;
  // Checked before fopen, because opening for writing empties an existing file; a wrong type must
  // not cost the caller its old contents.
  if (file_type != PLY_ASCII && file_type != PLY_BINARY_BE && file_type != PLY_BINARY_LE) {
    std::fprintf(stderr, "** ERROR: ply_open_for_writing: bad file type = %d\n", file_type);
    return nullptr;
  }
  const std::string name = with_extension(fname);
  std::FILE *fp = std::fopen(name.c_str(), file_type == PLY_ASCII ? "w" : "wb");
  if (!fp) return nullptr;
  PLY_HANDLE *ply = ply_write_to_stream(fp, nelems, elem_names, file_type);
  if (!ply) {
    std::fclose(fp);
    return nullptr;
  }
  std::free(ply->file_name);
  ply->file_name = copy_text(name.c_str());
  // Reached after success, so a failed open leaves the caller's variable unchanged.
  if (version) *version = ply->version;
  return ply;
}

int ply_element_count(PLY_HANDLE *ply, const char *elem_name, int nelems) {
  PLY_ELEMENT *e = find_element(ply, elem_name);
  if (!e) {
    std::fprintf(stderr, "** ERROR: ply_element_count: can't find element '%s'\n", elem_name);
    return -1;
  }
  e->num = nelems;
  return 0;
}

int ply_describe_property(PLY_HANDLE *ply, const char *elem_name, const PLY_PROPERTY *prop) {
  PLY_ELEMENT *e = find_element(ply, elem_name);
  if (!e) {
    std::fprintf(stderr, "** ERROR: ply_describe_property: can't find element '%s'\n", elem_name);
    return -1;
  }
  // The property is copied, so prop may be reused for the next call. The order of calls is the
  // order of values in each item, and the list must be complete before ply_header_complete, as
  // later additions would make items longer than the header says.
  return append_property(e, prop, 1) ? 0 : -1;
}

int ply_describe_element(PLY_HANDLE *ply, const char *elem_name, int nelems, int nprops,
                         const PLY_PROPERTY *prop_list) {
  PLY_ELEMENT *e = find_element(ply, elem_name);
  if (!e) {
    std::fprintf(stderr, "** ERROR: ply_describe_element: can't find element '%s'\n", elem_name);
    return -1;
  }
  // Tested before anything is released, so bad arguments leave the earlier description as it was.
  if (nprops < 0 || (nprops > 0 && !prop_list)) return -1;
  free_property_list(e->props, e->nprops);
  std::free(e->store_prop);
  e->props = nullptr;
  e->store_prop = nullptr;
  e->nprops = 0;
  e->num = nelems;
  for (int k = 0; k < nprops; ++k)
    if (!append_property(e, prop_list + k, 1)) return -1;
  return 0;
}

void ply_put_comment(PLY_HANDLE *ply, const char *comment) {
  (void)append_text(ply->comments, ply->num_comments, comment);
}

void ply_put_obj_info(PLY_HANDLE *ply, const char *obj_info) {
  (void)append_text(ply->obj_info, ply->num_obj_info, obj_info);
}

int ply_header_complete(PLY_HANDLE *ply) {
  std::FILE *fp = ply->fp;
  if (ply->file_type != PLY_ASCII && ply->file_type != PLY_BINARY_BE && ply->file_type != PLY_BINARY_LE) {
    std::fprintf(stderr, "** ERROR: ply_header_complete: bad file type = %d\n", ply->file_type);
    return -1;
  }
  std::fprintf(fp, "ply\n");
  static const char *const formats[] = {"", "ascii", "binary_big_endian", "binary_little_endian"};
  std::fprintf(fp, "format %s 1.0\n", formats[ply->file_type]);
  // Comments come first, then the obj_info lines, then the elements, in whatever order the caller
  // supplied them.
  for (int k = 0; k < ply->num_comments; ++k) std::fprintf(fp, "comment %s\n", ply->comments[k]);
  for (int k = 0; k < ply->num_obj_info; ++k) std::fprintf(fp, "obj_info %s\n", ply->obj_info[k]);
  for (int k = 0; k < ply->nelems; ++k) {
    const PLY_ELEMENT *e = ply->elems[k];
    std::fprintf(fp, "element %s %d\n", e->name, e->num);
    for (int j = 0; j < e->nprops; ++j) {
      const PLY_PROPERTY *p = e->props[j];
      // Codes from a header with unknown type names arrive here as PLY_INVALID when properties are
      // passed on, and stop the header.
      if ((p->is_list && !type_ok(p->count_external)) || !type_ok(p->external_type)) {
        std::fprintf(stderr, "** ERROR: write_scalar_type: bad data code = %d\n",
                     type_ok(p->external_type) ? p->count_external : p->external_type);
        return -1;
      }
      if (p->is_list)
        std::fprintf(fp, "property list %s %s %s\n", kTypeNames[p->count_external], kTypeNames[p->external_type],
                     p->name);
      else
        std::fprintf(fp, "property %s %s\n", kTypeNames[p->external_type], p->name);
    }
  }
  std::fprintf(fp, "end_header\n");
  return std::ferror(fp) ? -1 : 0;
}

int ply_put_element_setup(PLY_HANDLE *ply, const char *elem_name) {
  PLY_ELEMENT *e = find_element(ply, elem_name);
  if (!e) {
    std::fprintf(stderr, "** ERROR: ply_elements_setup: can't find element '%s'\n", elem_name);
    return -1;
  }
  // The choice holds until another call changes which_elem, so one setup serves a whole run of
  // items. The reading functions set the same field.
  ply->which_elem = e;
  return 0;
}

int ply_put_element(PLY_HANDLE *ply, const void *elem_ptr) {
  const PLY_ELEMENT *e = ply->which_elem;
  if (!e || !elem_ptr) return -1;
  const auto *rec = static_cast<const unsigned char *>(elem_ptr);
  const unsigned char *block = nullptr;
  if (e->other_offset >= 0) std::memcpy(&block, rec + e->other_offset, sizeof block);
  for (int j = 0; j < e->nprops; ++j) {
    const PLY_PROPERTY *p = e->props[j];
    // A null source means a pass-through property whose record carries no block. Requested
    // properties never meet this, because rec is not null here.
    const unsigned char *src = e->store_prop[j] ? rec : block;
    if (!src) {
      std::fprintf(stderr, "** ERROR: ply_put_element: %s: an item of element '%s' has no pass-through data for '%s'\n",
                   ply->file_name, e->name, p->name);
      return -1;
    }
    if (!type_ok(p->internal_type) || (p->is_list && !type_ok(p->count_internal))) {
      std::fprintf(stderr, "** ERROR: get_stored_item: bad type = %d\n", p->internal_type);
      return -1;
    }
    if (!p->is_list) {
      if (!write_value(ply, p->external_type, decode(src + p->offset, p->internal_type))) return -1;
      continue;
    }
    // The count and the items pointer are separate fields of the same source, at count_offset and
    // offset, and each has its own type.
    const Value count = decode(src + p->count_offset, p->count_internal);
    if (!write_value(ply, p->count_external, count)) return -1;
    const int n = static_cast<int>(count.u);
    // The pointer is not looked at for an empty list. It may be null, as read_element leaves it in
    // that case.
    if (n <= 0) continue;
    const unsigned char *items;
    std::memcpy(&items, src + p->offset, sizeof items);
    if (!items) {
      std::fprintf(stderr, "** ERROR: ply_put_element: %s: list '%s' of element '%s' has a count but no items\n",
                   ply->file_name, p->name, e->name);
      return -1;
    }
    // The step through memory is the size of the memory type, not of the file type: short items
    // written as int advance by 2 bytes while 4 go to the file.
    const int size = kTypeSizes[p->internal_type];
    for (int k = 0; k < n; ++k)
      if (!write_value(ply, p->external_type, decode(items + static_cast<size_t>(k) * size, p->internal_type)))
        return -1;
  }
  if (ply->file_type == PLY_ASCII) std::fputc('\n', ply->fp);
  return std::ferror(ply->fp) ? -1 : 0;
}

namespace {

// Parses the header of the open stream fp (named name in messages) into a
// new handle that reads from fp; null when it is not a sound header (the
// stream is then left open, to its owner).
PLY_HANDLE *read_header(std::FILE *fp, const std::string &name, int *nelems, char ***elem_names) {
  auto *ply = static_cast<PLY_HANDLE *>(std::calloc(1, sizeof(PLY_HANDLE)));
  if (!ply) return nullptr;
  ply->fp = fp;
  ply->file_name = copy_text(name.c_str());
  // Shared exit for a refused header. The stream is detached from the handle first, since
  // ply_close would otherwise close it and the owner would then close it again. A null reason
  // prints nothing.
  auto refuse = [&](const char *why) -> PLY_HANDLE * {
    if (why) std::fprintf(stderr, "** ERROR: %s: not a sound polygon-file header: %s.\n", name.c_str(), why);
    ply->fp = nullptr;
    (void)ply_close(ply);
    return nullptr;
  };
  std::string line;
  if (!read_line(fp, line)) return refuse(nullptr);
  std::vector<std::string> words = split_words(line);
  // An empty stream, or one whose first word is not "ply", is refused without a message.
  if (words.empty() || words[0] != "ply") return refuse(nullptr);
  bool have_format = false, ended = false;
  while (read_line(fp, line)) {
    words = split_words(line);
    // Blank lines are skipped here, and a line with an unknown keyword falls through the tests
    // below without effect.
    if (words.empty()) continue;
    const std::string &key = words[0];
    if (key == "format") {
      if (words.size() != 3) return refuse("a format line needs three words");
      if (words[1] == "ascii")
        ply->file_type = PLY_ASCII;
      else if (words[1] == "binary_big_endian")
        ply->file_type = PLY_BINARY_BE;
      else if (words[1] == "binary_little_endian")
        ply->file_type = PLY_BINARY_LE;
      else
        return refuse("unknown storage format");
      ply->version = static_cast<float>(std::atof(words[2].c_str()));
      have_format = true;
    } else if (key == "element") {
      long n = 0;
      // The upper limit matters where long has 64 bits, because the count is stored in an int.
      if (words.size() < 3 || !whole_integer(words[2], n) || n < 0 || n > INT32_MAX)
        return refuse("an element line needs a name and a count of 0 or more");
      auto *elems = static_cast<PLY_ELEMENT **>(std::realloc(ply->elems, sizeof(PLY_ELEMENT *) * (ply->nelems + 1)));
      if (!elems) return refuse("out of memory");
      ply->elems = elems;
      PLY_ELEMENT *e = new_element(words[1].c_str());
      if (!e) return refuse("out of memory");
      e->num = static_cast<int>(n);
      // The count rises only once the element exists, so a refusal before this point lets
      // ply_close free just the finished ones.
      ply->elems[ply->nelems++] = e;
    } else if (key == "property") {
      // A property belongs to the element line most recently read, so there has to be one.
      if (ply->nelems == 0) return refuse("a property line before any element");
      PLY_PROPERTY p{};
      std::string pname;
      // "property list uchar int vertex_indices" sets the count type to PLY_UCHAR, the item type
      // to PLY_INT, and takes the name from the fifth word.
      if (words.size() >= 2 && words[1] == "list") {
        if (words.size() < 5) return refuse("a list property line needs five words");
        p.is_list = 1;
        p.count_external = ply_type_code(words[2].c_str());
        p.external_type = ply_type_code(words[3].c_str());
        pname = words[4];
      } else {
        if (words.size() < 3) return refuse("a property line needs three words");
        p.external_type = ply_type_code(words[1].c_str());
        pname = words[2];
      }
      // Borrowed from the local string; append_property makes its own copy before pname goes out
      // of scope.
      p.name = pname.data();
      // Flag 0 marks the property as not requested. Until ply_get_property changes it, its values
      // are read past or sent to the pass-through block.
      if (!append_property(ply->elems[ply->nelems - 1], &p, 0)) return refuse("out of memory");
    } else if (key == "comment") {
      (void)append_text(ply->comments, ply->num_comments, text_after(line, 7).c_str());
    } else if (key == "obj_info") {
      (void)append_text(ply->obj_info, ply->num_obj_info, text_after(line, 8).c_str());
    } else if (key == "end_header") {
      ended = true;
      // read_line takes one byte at a time and stops after the line feed, so the stream now stands
      // on the first byte of the data, where the position measured below has to be.
      break;
    }
  }
  if (!have_format) return refuse("no format line");
  (void)ended;
  // The bytes after the header bound list counts; a stream that cannot
  // seek (a pipe) has no bound, and its reads stop at the end of the data.
  const long here = std::ftell(fp);
  long end = -1;
  // The end is found by seeking there, so the position must be restored afterwards; otherwise the
  // first item would be read from the end of the file.
  if (here >= 0 && std::fseek(fp, 0, SEEK_END) == 0) {
    end = std::ftell(fp);
    if (std::fseek(fp, here, SEEK_SET) != 0) return refuse("the stream cannot be read after its header");
  }
  // With the header ending at byte 300 of a 1300-byte stream, 1000 bytes are left. LONG_MAX acts
  // as "no bound". ASCII reading does not use the value.
  ply->bytes_left = (here >= 0 && end >= here) ? end - here : LONG_MAX;
  if (nelems) *nelems = ply->nelems;
  if (elem_names) {
    *elem_names = static_cast<char **>(std::calloc(ply->nelems ? ply->nelems : 1, sizeof(char *)));
    // The array and the names in it are copies that belong to the caller, so they stay valid after
    // ply_close.
    for (int k = 0; *elem_names && k < ply->nelems; ++k) (*elem_names)[k] = copy_text(ply->elems[k]->name);
  }
  return ply;
}

}  // namespace

PLY_HANDLE *ply_read_from_stream(std::FILE *fp, int *nelems, char ***elem_names) {
  if (!fp) return nullptr;
  // On a null result the stream is still open and still the caller's; on success ply_close closes
  // it along with the handle.
  return read_header(fp, "(polygon-file stream)", nelems, elem_names);
}

PLY_HANDLE *ply_open_for_reading(const char *fname, int *nelems, char ***elem_names, int *file_type, float *version) {
  if (!fname) return nullptr;
  const std::string name = with_extension(fname);
  // Opened in binary mode even for ASCII data, because the format is known only after the header.
  // Carriage returns that remain are treated as blanks by split_words.
  std::FILE *fp = std::fopen(name.c_str(), "rb");
  if (!fp) return nullptr;
  PLY_HANDLE *ply = read_header(fp, name, nelems, elem_names);
  if (!ply) {
    std::fclose(fp);
    return nullptr;
  }
  if (file_type) *file_type = ply->file_type;
  if (version) *version = ply->version;
  return ply;
}

// Returns copies, which the caller releases with ply_free_properties, passing the count from
// nprops. The outputs are set on success only, and an entry is null if its copy failed.
PLY_PROPERTY **ply_get_element_description(PLY_HANDLE *ply, const char *elem_name, int *nelems, int *nprops) {
  PLY_ELEMENT *e = find_element(ply, elem_name);
  if (!e) return nullptr;
  auto **props = static_cast<PLY_PROPERTY **>(std::calloc(e->nprops ? e->nprops : 1, sizeof(PLY_PROPERTY *)));
  if (!props) return nullptr;
  for (int k = 0; k < e->nprops; ++k) props[k] = copy_property(e->props[k]);
  if (nelems) *nelems = e->num;
  if (nprops) *nprops = e->nprops;
  return props;
}

void ply_free_properties(PLY_PROPERTY **props, int nprops) {
  if (props) free_property_list(props, nprops);
}

int ply_get_property(PLY_HANDLE *ply, const char *elem_name, const PLY_PROPERTY *prop) {
  PLY_ELEMENT *e = find_element(ply, elem_name);
  if (!e) return -1;
  // Selects the element even if the property turns out to be missing, so ply_get_element can still
  // follow.
  ply->which_elem = e;
  const int k = find_property(e, prop->name);
  if (k < 0) {
    std::fprintf(stderr, "Warning:  Can't find property '%s' in element '%s'\n", prop->name, elem_name);
    return -1;
  }
  // Only the memory side is taken from prop: type and offset, plus the same for a list's count.
  // The name, file types and list flag stay as the header gave them.
  e->props[k]->internal_type = prop->internal_type;
  e->props[k]->offset = prop->offset;
  e->props[k]->count_internal = prop->count_internal;
  e->props[k]->count_offset = prop->count_offset;
  // From now on read_element puts this value into the caller's record. Request properties before
  // calling ply_get_other_properties, which lays out whatever is still unflagged as pass-through.
  e->store_prop[k] = 1;
  return 0;
}

int ply_get_element_setup(PLY_HANDLE *ply, const char *elem_name, int nprops, const PLY_PROPERTY *prop_list) {
  PLY_ELEMENT *e = find_element(ply, elem_name);
  if (!e) return -1;
  ply->which_elem = e;
  int rc = 0;
  // A missing property does not stop the loop, so the others are still set up; the -1 reports that
  // at least one was absent.
  for (int k = 0; k < nprops; ++k)
    if (ply_get_property(ply, elem_name, prop_list + k) != 0) rc = -1;
  return rc;
}

namespace {

// Reads one item of the current element into the record, its values taken
// from the line's words (ascii) or from the stream (words null).
int read_element(PLY_HANDLE *ply, void *elem_ptr, const std::vector<std::string> *words) {
  const PLY_ELEMENT *e = ply->which_elem;
  // The record may be null. Values are then read and checked but stored nowhere, which skips the
  // item.
  auto *rec = static_cast<unsigned char *>(elem_ptr);
  size_t next = 0;
  // With pass-through on, the properties not requested go into a new block
  // whose pointer the record holds; on failure the block is released.
  unsigned char *block = nullptr;
  const bool other = rec && e->other_offset >= 0;
  if (other) {
    // Zeroed memory is needed by the cleanup below, which frees list pointers and must find null
    // for lists not yet reached. At least one byte is requested, so null means out of memory.
    block = static_cast<unsigned char *>(std::calloc(1, e->other_size > 0 ? e->other_size : 1));
    if (!block) {
      allocation_bombed(__LINE__);
      return -1;
    }
  }
  // Releases the block and the lists hanging from it. Lists already completed in the caller's
  // record are left there for the caller. The record has not been given the block's address yet,
  // so it holds no pointer to freed memory.
  auto fail = [&]() {
    if (block) {
      for (int j = 0; j < e->nprops; ++j)
        if (!e->store_prop[j] && e->props[j]->is_list) {
          void *items;
          std::memcpy(&items, block + e->props[j]->offset, sizeof items);
          std::free(items);
        }
      std::free(block);
    }
    return -1;
  };
  for (int j = 0; j < e->nprops; ++j) {
    const PLY_PROPERTY *p = e->props[j];
    // Three outcomes: the record for a requested property, the block for a pass-through one, or
    // null when the value is to be dropped.
    unsigned char *dest = e->store_prop[j] ? rec : block;
    const bool store = dest != nullptr;
    // encode ignores errors, so memory types are checked before use. A dropped value needs no
    // memory type, but its file type is still checked when it is read.
    if (store && (!type_ok(p->internal_type) || (p->is_list && !type_ok(p->count_internal)))) {
      if (dest == block)  // pass-through: the memory type is the file's own
        std::fprintf(stderr, "** ERROR: ply_get_element: %s: element '%s' has a property of unsupported type.\n",
                     ply->file_name, e->name);
      else
        std::fprintf(stderr, "** ERROR: store_item: bad type = %d\n", p->internal_type);
      return fail();
    }
    Value v;
    if (!p->is_list) {
      // Runs for dropped values too, because the next property starts where this one ends.
      if (!read_value(ply, p->external_type, words, &next, v)) return fail();
      if (store) encode(dest + p->offset, p->internal_type, v);
      continue;
    }
    if (!read_value(ply, p->count_external, words, &next, v)) return fail();
    // An unsigned count above the int range wraps: 4294967295 becomes -1 and is refused below as
    // negative.
    const int n = v.i;
    // The 1 avoids a division by zero for an invalid item type; read_value then refuses the first
    // item.
    const int item_size = type_ok(p->external_type) ? kTypeSizes[p->external_type] : 1;
    // The largest count the remaining data can satisfy, tested before memory is requested. With
    // 1000 bytes left and 4-byte items the room is 250, so a damaged count of a billion fails at
    // once instead of causing a huge allocation.
    const long room =
        words ? static_cast<long>(words->size() - next) : ply->bytes_left / item_size;
    if (n < 0 || n > room) {
      std::fprintf(stderr, "** ERROR: ply_get_element: %s: element '%s' holds a list count of %d %s.\n", ply->file_name,
                   e->name, n, n < 0 ? "(negative)" : "beyond the values that follow");
      return fail();
    }
    unsigned char *items = nullptr;
    if (store) {
      encode(dest + p->count_offset, p->count_internal, v);
      if (n > 0) {
        // Sized by the memory type, which may be wider than the file type. The product is computed
        // in size_t, since it can exceed an int.
        items = static_cast<unsigned char *>(std::malloc(static_cast<size_t>(n) * kTypeSizes[p->internal_type]));
        if (!items) {
          allocation_bombed(__LINE__);
          return fail();
        }
      }
      // Stored before the items are read, so that the cleanup can find a pass-through list through
      // the block. An empty list stores null, which ply_put_element and ply_free_other_block both
      // accept.
      std::memcpy(dest + p->offset, &items, sizeof items);
    }
    for (int k = 0; k < n; ++k) {
      Value item;
      if (!read_value(ply, p->external_type, words, &next, item)) {
        // A list in the caller's record is freed and its pointer cleared here, because fail does
        // not look at requested properties. A list in the block must not be freed here as well, or
        // fail would free it a second time.
        if (store && dest == rec) {
          std::free(items);
          items = nullptr;
          std::memcpy(rec + p->offset, &items, sizeof items);
        }
        return fail();
      }
      // items is null for a dropped list, whose values are read just to move past them.
      if (items) encode(items + static_cast<size_t>(k) * kTypeSizes[p->internal_type], p->internal_type, item);
    }
  }
  // Hands the block to the record as the last step, when nothing can fail any more. The record's
  // holder then owns it and releases it with ply_free_other_block.
  if (other) std::memcpy(rec + e->other_offset, &block, sizeof block);
  return 0;
}

// An item of an ascii file: the values of the next line.
int ply_get_ascii_element(PLY_HANDLE *ply, void *elem_ptr) {
  std::string line;
  // One line is one item, so a blank line among the data counts as an item without values and
  // fails for an element that has properties.
  if (!read_line(ply->fp, line)) {
    std::fprintf(stderr, "** ERROR: ply_get_element: unexpected end of file (%s)\n", ply->file_name);
    return -1;
  }
  const std::vector<std::string> words = split_words(line);
  return read_element(ply, elem_ptr, &words);
}

// An item of a binary file: the next bytes of the stream.
int ply_get_binary_element(PLY_HANDLE *ply, void *elem_ptr) { return read_element(ply, elem_ptr, nullptr); }

}  // namespace

int ply_get_element(PLY_HANDLE *ply, void *elem_ptr) {
  // An element must be selected first, by ply_get_element_setup, ply_get_property or
  // ply_get_other_properties. Nothing here seeks or counts items, so elements must be read in file
  // order and the caller stops after the announced number.
  if (!ply->which_elem) return -1;
  return ply->file_type == PLY_ASCII ? ply_get_ascii_element(ply, elem_ptr) : ply_get_binary_element(ply, elem_ptr);
}

char **ply_get_comments(PLY_HANDLE *ply, int *num_comments) {
  char **c = ply->comments;
  if (num_comments) *num_comments = ply->num_comments;
  // The list passes to the caller, who frees the strings and the array. Clearing the fields keeps
  // ply_close from freeing them too; a second call returns null with a count of 0.
  ply->comments = nullptr;
  ply->num_comments = 0;
  return c;
}

// Hands the list over in the same way as ply_get_comments, so it can be fetched once.
char **ply_get_obj_info(PLY_HANDLE *ply, int *num_obj_info) {
  char **c = ply->obj_info;
  if (num_obj_info) *num_obj_info = ply->num_obj_info;
  ply->obj_info = nullptr;
  ply->num_obj_info = 0;
  return c;
}

void ply_get_info(PLY_HANDLE *ply, float *version, int *file_type) {
  if (!ply) return;
  if (version) *version = ply->version;
  if (file_type) *file_type = ply->file_type;
}

// Closes the stream and frees what the handle owns. The list in other_elems is not released:
// ply_describe_other_elements may have been given the same list for another handle, so its holder
// frees it with ply_free_other_elements.
int ply_close(PLY_HANDLE *ply) {
  if (!ply) return 0;
  int rc = 0;
  // Buffered output may fail only when it is flushed here, so writers need this result to know the
  // file is complete. The stream is null when read_header refused a header.
  if (ply->fp && std::fclose(ply->fp) != 0) rc = -1;
  for (int k = 0; k < ply->nelems; ++k) free_element(ply->elems[k]);
  std::free(ply->elems);
  for (int k = 0; k < ply->num_comments; ++k) std::free(ply->comments[k]);
  std::free(ply->comments);
  for (int k = 0; k < ply->num_obj_info; ++k) std::free(ply->obj_info[k]);
  std::free(ply->obj_info);
  std::free(ply->file_name);
  std::free(ply);
  return rc;
}

// ---------------------------------------------------------------- pass-through

namespace {

// Lays the unrequested properties of e out in a block, each value aligned
// to its own size (pointers first, then 4-, 2- and 1-byte values); gives the
// block size.
int layout_other_properties(PLY_ELEMENT *e) {
  for (int j = 0; j < e->nprops; ++j)
    if (!e->store_prop[j]) {
      // Pass-through values keep the file's own types in memory, so no conversion changes them.
      // The types are set first because the sizes below depend on them.
      e->props[j]->internal_type = e->props[j]->external_type;
      e->props[j]->count_internal = e->props[j]->count_external;
    }
  int size = 0;
  // Placing the largest sizes first makes each offset a multiple of the value's size without
  // padding. For float a, uchar b and a list c with uchar count: pass 8 puts c's pointer at 0,
  // pass 4 puts a at 8, pass 1 puts b at 12 and c's count at 13, giving 14 bytes.
  for (const int pass : {8, 4, 2, 1})
    for (int j = 0; j < e->nprops; ++j) {
      if (e->store_prop[j]) continue;
      PLY_PROPERTY *p = e->props[j];
      if (p->is_list) {
        if (pass == 8) {
          p->offset = size;
          size += 8;
        }
        // Not an alternative to the pointer case: a list needs a place for its count as well,
        // normally in a later pass.
        if (pass == ply_type_size(p->count_internal)) {
          p->count_offset = size;
          size += pass;
        }
      } else if (pass == ply_type_size(p->internal_type)) {
        p->offset = size;
        size += pass;
      }
    }
  return size;
}

void free_other_element(PLY_OTHER_ELEMENT *o) {
  // The blocks must go before other_props, because ply_free_other_block needs its offsets to find
  // the lists. Entries that were never filled are null and skipped. The struct itself is not
  // freed, as it lies in an array or on the stack.
  if (o->other_data) {
    for (int k = 0; k < o->elem_count; ++k)
      if (o->other_data[k]) {
        ply_free_other_block(o->other_props, o->other_data[k]->other_props);
        std::free(o->other_data[k]);
      }
    std::free(o->other_data);
  }
  ply_free_other_props(o->other_props);
  std::free(o->elem_name);
}

}  // namespace

PLY_OTHER_PROPS *ply_get_other_properties(PLY_HANDLE *ply, const char *elem_name, int offset) {
  PLY_ELEMENT *e = find_element(ply, elem_name);
  if (!e) {
    std::fprintf(stderr, "** ERROR: ply_get_other_properties: Can't find element '%s'\n", elem_name);
    return nullptr;
  }
  auto *other = static_cast<PLY_OTHER_PROPS *>(std::calloc(1, sizeof(PLY_OTHER_PROPS)));
  if (!other) return nullptr;
  other->name = copy_text(elem_name);
  ply->which_elem = e;
  // Tells read_element where in the caller's record to store the block pointer. The offset must
  // leave room for a pointer there.
  e->other_offset = offset;
  e->other_size = layout_other_properties(e);
  other->size = e->other_size;
  int n = 0;
  for (int j = 0; j < e->nprops; ++j) n += e->store_prop[j] ? 0 : 1;
  other->props = static_cast<PLY_PROPERTY **>(std::calloc(n ? n : 1, sizeof(PLY_PROPERTY *)));
  if (!other->name || !other->props) {
    ply_free_other_props(other);
    // Turns pass-through off again, so that later reads do not write a block pointer into a record
    // whose owner got null from this call.
    e->other_offset = -1;
    return nullptr;
  }
  for (int j = 0; j < e->nprops; ++j)
    if (!e->store_prop[j]) {
      other->props[other->nprops] = copy_property(e->props[j]);
      if (!other->props[other->nprops]) {
        ply_free_other_props(other);
        e->other_offset = -1;
        return nullptr;
      }
      // Raised after the copy succeeded, so the cleanup above frees finished entries only.
      ++other->nprops;
    }
  // With nothing left to pass through no block is made, and ply_get_element leaves the pointer
  // field in the record unchanged.
  if (other->nprops == 0) e->other_offset = -1;
  return other;
}

void ply_free_other_props(PLY_OTHER_PROPS *other) {
  if (!other) return;
  if (other->props) free_property_list(other->props, other->nprops);
  std::free(other->name);
  std::free(other);
}

void ply_free_other_block(const PLY_OTHER_PROPS *other, void *block) {
  if (!block) return;
  auto *b = static_cast<unsigned char *>(block);
  // Needs the description that matches the block's layout to find the item arrays. With a null
  // description just the block is freed.
  for (int j = 0; other && j < other->nprops; ++j)
    if (other->props[j]->is_list) {
      void *items;
      std::memcpy(&items, b + other->props[j]->offset, sizeof items);
      std::free(items);
    }
  std::free(block);
}

PLY_OTHER_ELEMENTS *ply_get_other_element(PLY_HANDLE *ply, const char *elem_name, int elem_count) {
  PLY_ELEMENT *e = find_element(ply, elem_name);
  if (!e) {
    std::fprintf(stderr, "** ERROR: ply_get_other_element: can't find element '%s'\n", elem_name);
    return nullptr;
  }
  if (elem_count < 0) {
    std::fprintf(stderr, "** ERROR: ply_get_other_element: %s: negative item count %d for element '%s'\n",
                 ply->file_name, elem_count, elem_name);
    return nullptr;
  }
  PLY_OTHER_ELEMENT o{};
  o.elem_name = copy_text(elem_name);
  // Each item is read into a PLY_OTHER_DATA as its record. Offset 0 puts the block pointer at its
  // start, where the other_props member has to lie.
  o.other_props = ply_get_other_properties(ply, elem_name, 0);
  o.other_data = static_cast<PLY_OTHER_DATA **>(std::calloc(elem_count ? elem_count : 1, sizeof(PLY_OTHER_DATA *)));
  bool ok = o.elem_name && o.other_props && o.other_data;
  // The pointer array was zeroed, so if an item fails to read, the cleanup can walk the full count
  // and pass over the rest.
  if (ok) o.elem_count = elem_count;
  for (int k = 0; ok && k < elem_count; ++k) {
    o.other_data[k] = static_cast<PLY_OTHER_DATA *>(std::calloc(1, sizeof(PLY_OTHER_DATA)));
    ok = o.other_data[k] && ply_get_element(ply, o.other_data[k]) == 0;
  }
  // Remembers whether this call made the list. On failure a list made here is removed, while one
  // holding earlier elements stays valid.
  bool created = false;
  if (ok && !ply->other_elems) {
    ply->other_elems = static_cast<PLY_OTHER_ELEMENTS *>(std::calloc(1, sizeof(PLY_OTHER_ELEMENTS)));
    ok = ply->other_elems != nullptr;
    created = ok;
  }
  if (ok) {
    PLY_OTHER_ELEMENTS *list = ply->other_elems;
    auto *grown = static_cast<PLY_OTHER_ELEMENT *>(
        std::realloc(list->other_list, sizeof(PLY_OTHER_ELEMENT) * (list->num_elems + 1)));
    ok = grown != nullptr;
    if (ok) {
      list->other_list = grown;
      // The struct is copied into the list, which now owns its pointers; returning here skips the
      // cleanup that would free them. The array may have moved, so pointers into it from before
      // the call are no longer valid.
      list->other_list[list->num_elems++] = o;
      return list;
    }
  }
  if (created) {
    std::free(ply->other_elems);
    ply->other_elems = nullptr;
  }
  free_other_element(&o);
  return nullptr;
}

int ply_describe_other_properties(PLY_HANDLE *ply, const PLY_OTHER_PROPS *other, int offset) {
  if (!other) return -1;
  PLY_ELEMENT *e = find_element(ply, other->name);
  if (!e) {
    std::fprintf(stderr, "** ERROR: ply_describe_other_properties: can't find element '%s'\n", other->name);
    return -1;
  }
  // The copies keep the block offsets worked out when reading, and flag 0 sends ply_put_element to
  // the block for them. Values are written in the order of description, so the caller's own
  // properties usually come before this call.
  for (int j = 0; j < other->nprops; ++j)
    if (!append_property(e, other->props[j], 0)) return -1;
  e->other_size = other->size;
  e->other_offset = offset;
  return 0;
}

int ply_describe_other_elements(PLY_HANDLE *ply, PLY_OTHER_ELEMENTS *other_elems) {
  if (!other_elems) return 0;
  // The handle keeps the pointer without copying, so the list must live until
  // ply_put_other_elements has finished. The names in it must be among those given when the handle
  // was made, or the next call fails.
  ply->other_elems = other_elems;
  for (int k = 0; k < other_elems->num_elems; ++k) {
    const PLY_OTHER_ELEMENT *o = other_elems->other_list + k;
    if (ply_element_count(ply, o->elem_name, o->elem_count) != 0) return -1;
    if (ply_describe_other_properties(ply, o->other_props, 0) != 0) return -1;
  }
  return 0;
}

int ply_put_other_elements(PLY_HANDLE *ply) {
  if (!ply->other_elems) return 0;
  // Writes items in list order, while the header follows the handle's element order. The two must
  // agree, and the caller must have put the elements that come before these in the header.
  for (int k = 0; k < ply->other_elems->num_elems; ++k) {
    const PLY_OTHER_ELEMENT *o = ply->other_elems->other_list + k;
    if (ply_put_element_setup(ply, o->elem_name) != 0) return -1;
    for (int j = 0; j < o->elem_count; ++j)
      if (ply_put_element(ply, o->other_data[j]) != 0) return -1;
  }
  return 0;
}

// Releases the list and all it holds (rather than nothing), so that no
// pass-through block is left behind.
void ply_free_other_elements(PLY_OTHER_ELEMENTS *other_elems) {
  if (!other_elems) return;
  // Entries lie by value in one array, so each is emptied first and the array is freed once. A
  // handle may still point to this list and must not use it afterwards.
  for (int k = 0; k < other_elems->num_elems; ++k) free_other_element(other_elems->other_list + k);
  std::free(other_elems->other_list);
  std::free(other_elems);
}
