/*
 * Reads an OpenDX text file into an array of records, one per object up to a fixed limit. The
 * whole file is held in one string and cut into spans where the text "object" occurs; helpers look
 * up keywords within a span by offset and copy what follows into the record. A first pass fills
 * header, grid and data, a second one attributes and components. A data failure marks the record
 * but does not stop the read. The caller owns the array and releases it through the free routines;
 * the find routines return pointers to its records.
 */
#include "surface/opendx_objects.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "surface/report.h"
#include "surface/surefit_text.h"
#include "surface/value_types.h"

namespace {

using std::string_view;
constexpr size_t npos = string_view::npos;
constexpr size_t kMaxToken = 5000;

bool blank(char c) { return PLIV_SF_is_blank(c); }

// A whole word in s[from, to): after the start of s or a blank, before a
// blank, the end of s or `to`.
size_t find_word(string_view s, size_t from, size_t to, string_view w) {
  if (to > s.size()) to = s.size();
  // Hits inside longer words are passed over: "type" in "datatype" fails the test and the search
  // resumes one character on. A hit exactly at from counts as a word start whatever precedes it.
  for (size_t p = from; p + w.size() <= to; ++p) {
    p = s.find(w, p);
    if (p == npos || p + w.size() > to) return npos;
    const bool before = p == 0 || p == from || blank(s[p - 1]);
    const size_t e = p + w.size();
    const bool after = e >= to || blank(s[e]);
    if (before && after) return p;
  }
  return npos;
}

size_t skip_blanks(string_view s, size_t p, size_t to) {
  while (p < to && blank(s[p])) ++p;
  return p;
}

// The token at p (blanks skipped first; quoted stretches keep their
// blanks); empty when none.  *end receives the position after it.
string_view token(string_view s, size_t p, size_t to, size_t *end) {
  p = skip_blanks(s, p, to);
  size_t e = p;
  char quote = 0;
  // Only the same quote character closes a stretch, and the quotes stay in the token. An unclosed
  // quote runs on to the end of the range.
  while (e < to) {
    const char c = s[e];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (blank(c)) {
      break;
    }
    ++e;
  }
  if (end) *end = e;
  return s.substr(p, e - p);
}

// Adds the NUL that a view lacks. The block comes from malloc because the records release their
// texts with std::free.
char *copy(string_view v) {
  char *c = static_cast<char *>(std::malloc(v.size() + 1));
  if (!c) return nullptr;
  std::memcpy(c, v.data(), v.size());
  c[v.size()] = '\0';
  return c;
}

// Numbers that follow one another from p; *end after the last one.
template <typename T>
std::vector<T> numbers_at(const std::string &s, size_t p, size_t to, size_t *end, bool integers, size_t max_n) {
  std::vector<T> v;
  *end = p;
  while (v.size() < max_n) {
    const size_t q = skip_blanks(s, *end, to);
    if (q >= to) break;
    char *stop = nullptr;
    const char *start = s.c_str() + q;
    double d = integers ? static_cast<double>(std::strtol(start, &stop, 10)) : std::strtod(start, &stop);
    // strtol and strtod know nothing of the range, so a number that runs past its end is rejected
    // here.
    if (stop == start || static_cast<size_t>(stop - s.c_str()) > to) break;
    const char after = *stop;
    if (after != '\0' && !blank(after) && after != ',') break;  // "1x" is not a number
    v.push_back(static_cast<T>(d));
    *end = static_cast<size_t>(stop - s.c_str());
  }
  return v;
}

// One object's place in the file text. The string is held by reference and must outlive this,
// unchanged, for the offsets to stay valid. hend equals e unless the data follow inline.
struct Obj {
  const std::string &s;
  size_t b, e;  // the object's text: s[b, e)
  size_t hend;  // end of the header range
};

// The token after the header keyword, or empty; *end after it.
bool header_token(const Obj &o, const char *key, string_view *tok, size_t *end) {
  const size_t p = find_word(o.s, o.b, o.hend, key);
  if (p == npos) return false;
  const size_t q = skip_blanks(o.s, p + std::strlen(key), o.hend);
  // A keyword with nothing after it counts as absent. The token is a view into o.s, which lets
  // read_grid recover its offset.
  if (q >= o.hend) return false;
  *tok = token(o.s, q, o.hend, end);
  return !tok->empty();
}

char *header_text(const char *FuncName, const Obj &o, const char *key) {
  string_view t;
  size_t end = 0;
  if (!header_token(o, key, &t, &end)) {
    // An object without a class value but with the word field in its header is recorded as class
    // "field".
    if (std::strstr(key, "class") && find_word(o.s, o.b, o.hend, "field") != npos) return copy("field");
    return nullptr;
  }
  if (t.size() > kMaxToken) {
    PLIV_SL_Err("Unexpectedly large field!");
    return nullptr;
  }
  return copy(t);
}

int header_int(const Obj &o, const char *key) {
  string_view t;
  size_t end = 0;
  // A missing keyword gives 0, the same as a written 0.
  if (!header_token(o, key, &t, &end)) return 0;
  return static_cast<int>(std::strtol(std::string(t).c_str(), nullptr, 10));
}

void read_grid(const char *FuncName, const Obj &o, PLIV_OPENDX_STRUCT *dx) {
  string_view t;
  size_t p = 0;
  if (header_token(o, "counts", &t, &p)) {
    // The distance between the two pointers is the token's offset, so the list is read again from
    // its first number.
    const size_t q = static_cast<size_t>(t.data() - o.s.data());
    std::vector<int> c = numbers_at<int>(o.s, q, o.hend, &p, true, 64);
    if (!c.empty()) {
      dx->counts = static_cast<int *>(std::malloc(c.size() * sizeof(int)));
      if (dx->counts) {
        std::memcpy(dx->counts, c.data(), c.size() * sizeof(int));
        dx->n_counts = static_cast<int>(c.size());
      }
    }
  }
  if (header_token(o, "origin", &t, &p)) {
    const size_t q = static_cast<size_t>(t.data() - o.s.data());
    std::vector<float> v = numbers_at<float>(o.s, q, o.hend, &p, false, 64);
    if (!v.empty()) {
      dx->origin = static_cast<float *>(std::malloc(v.size() * sizeof(float)));
      if (dx->origin) {
        std::memcpy(dx->origin, v.data(), v.size() * sizeof(float));
        dx->n_origin = static_cast<int>(v.size());
      }
    }
  }
  // Without counts no delta is read. Each delta line becomes one row of an n by n matrix: with n =
  // 3, the second line fills delta[3] to delta[5].
  const int n = dx->n_counts;
  size_t from = o.b;
  for (int i = 0; i < n; ++i) {
    const size_t d = find_word(o.s, from, o.e, "delta");
    const size_t q = d == npos ? npos : skip_blanks(o.s, d + 5, o.e);
    if (q == npos || q >= o.e) {
      if (i > 0) PLIV_SL_Warn("Expect as many deltas as counts!\nThat was not the case.");
      break;
    }
    size_t end = q;
    // Asks for one value more than needed, so that a surplus can be noticed below.
    std::vector<float> v = numbers_at<float>(o.s, q, o.e, &end, false, static_cast<size_t>(n) + 1);
    from = end > q ? end : q + 1;
    if (static_cast<int>(v.size()) < n) PLIV_SL_Warn("Bad assumption about delta field.\nExpect disasters!");
    if (static_cast<int>(v.size()) > n) {
      PLIV_SL_Err("More values in delta that counts! Limiting to counts.\nExpect tragedy.");
      v.resize(static_cast<size_t>(n));
    }
    if (i == 0) {
      // Zeroed, so values absent from short or missing rows read as 0.
      dx->delta = static_cast<float *>(std::calloc(static_cast<size_t>(n) * n, sizeof(float)));
      if (!dx->delta) break;
      dx->n_delta = n * n;
    }
    for (size_t k = 0; k < v.size(); ++k) dx->delta[static_cast<size_t>(i) * n + k] = v[k];
  }
}

bool read_data(const char *FuncName, const Obj &o, PLIV_OPENDX_STRUCT *dx) {
  const size_t p = find_word(o.s, o.b, o.e, "data");
  // An object without a data keyword is no failure.
  if (p == npos) return true;
  size_t end = 0;
  const string_view t = token(o.s, p + 4, o.e, &end);
  if (t.size() > kMaxToken) PLIV_SL_Warn("Unexpectedly large field!");
  std::free(dx->data);
  dx->data = copy(t);
  if (t.find("follows") != npos) {
    // A shape of 0 means one value per item. Shape 3 with 100 items wants 300 values, multiplied
    // in 64 bits. The type, shape and items of the record must be set before this runs.
    const int per = dx->shape ? dx->shape : 1;
    const long long want = static_cast<long long>(per) * dx->items;
    const int vt = PLIV_CTypeName2VarType(dx->type);
    if (want < 0 || (vt != PLIV_int && vt != PLIV_float && vt != PLIV_byte && vt != PLIV_double)) {
      std::fprintf(stderr, "Error %s: read in %d values, expected %lld \n", FuncName, 0, want);
      return false;
    }
    // No more values than characters are possible, so a false count asks
    // for no more memory than the text holds.
    const size_t cap = static_cast<size_t>(want) < o.e - end ? static_cast<size_t>(want) : o.e - end;
    const bool ints = vt == PLIV_int || vt == PLIV_byte;
    size_t stop = end;
    std::vector<double> v = numbers_at<double>(o.s, end, o.e, &stop, ints, cap);
    const size_t sz = static_cast<size_t>(PLIV_SizeOf(vt));
    // The extra element keeps the size above zero, so null here means that memory ran out, even
    // when no values were read.
    dx->datap = std::calloc(v.size() + 1, sz);
    if (!dx->datap) {
      PLIV_SL_Crit("Failed To Allocate");
      return false;
    }
    for (size_t k = 0; k < v.size(); ++k) {
      switch (vt) {
        case PLIV_int: static_cast<int *>(dx->datap)[k] = static_cast<int>(v[k]); break;
        case PLIV_float: static_cast<float *>(dx->datap)[k] = static_cast<float>(v[k]); break;
        case PLIV_byte: static_cast<unsigned char *>(dx->datap)[k] = static_cast<unsigned char>(v[k]); break;
        default: static_cast<double *>(dx->datap)[k] = v[k]; break;
      }
    }
    // The values that were read stay in datap although the call fails.
    if (static_cast<long long>(v.size()) < want) {
      std::fprintf(stderr, "Error %s: read in %zu values, expected %lld \n", FuncName, v.size(), want);
      return false;
    }
  } else if (t.find("file") != npos) {
    const string_view ref = token(o.s, end, o.e, &end);
    if (!ref.empty()) {
      // The last comma splits off the offset: grid.bin,128 gives data "grid.bin" and data_off
      // "128", and earlier commas stay in the name. The named file is not opened here.
      const size_t comma = ref.rfind(',');
      std::free(dx->data);
      dx->data = copy(comma == npos ? ref : ref.substr(0, comma));
      if (comma != npos) dx->data_off = copy(ref.substr(comma + 1));
    }
    // Later tests override earlier ones: binary alone gives 2, binary with lsb gives 1, and msb
    // wins over lsb.
    dx->data_format = 0;
    if (find_word(o.s, o.b, o.e, "binary") != npos) dx->data_format = 2;
    if (find_word(o.s, o.b, o.e, "msb") != npos) dx->data_format = 2;
    else if (find_word(o.s, o.b, o.e, "lsb") != npos) dx->data_format = 1;
  }
  return true;
}

bool read_pairs(const char *FuncName, const Obj &o, PLIV_OPENDX_STRUCT *dx, bool components) {
  // One loop serves both kinds; the flag picks the keyword and the destination arrays. n refers to
  // the record's own counter, which doubles as the index of the next free slot.
  const char *key = components ? "component" : "attribute";
  char **names = components ? dx->comp_name : dx->attr_name;
  char **values = components ? dx->comp_value : dx->attr_string;
  int &n = components ? dx->n_comp : dx->n_attr;
  size_t from = o.b;
  while (n < PLIV_MAX_OPEN_DX_FIELD_ATTRIBUTES) {
    const size_t p = find_word(o.s, from, o.e, key);
    if (p == npos) break;
    size_t end = 0;
    const string_view name = token(o.s, p + std::strlen(key), o.e, &end);
    if (name.size() > kMaxToken) {
      PLIV_SL_Err("Unexpectedly large field!");
      return false;
    }
    if (!name.empty()) names[n] = copy(name);
    const size_t vk = find_word(o.s, end, o.e, components ? "value" : "string");
    string_view value;
    if (vk != npos) {
      value = token(o.s, vk + std::strlen(components ? "value" : "string"), o.e, &end);
      if (value.empty() && components) PLIV_SL_Err("No value!");
    } else if (components) {
      // A component may give its value without the keyword, whereas an attribute without "string"
      // keeps a null text.
      value = token(o.s, end, o.e, &end);
      if (value.empty()) PLIV_SL_Err("No value at all");
    }
    if (value.size() > kMaxToken) {
      PLIV_SL_Err("Unexpectedly large field!");
      return false;
    }
    if (!value.empty()) values[n] = copy(value);
    // Counted even when the name or value was empty, so an entry can hold null.
    ++n;
    from = end > p ? end : p + 1;
  }
  return true;
}

template <typename Field>
PLIV_OPENDX_STRUCT *find_by(PLIV_OPENDX_STRUCT **dxv, int n, const char *text, int *count, Field field) {
  // Matches by case-sensitive substring. The first match is returned while count receives the
  // number of all matches; null records and null fields are skipped.
  PLIV_OPENDX_STRUCT *first = nullptr;
  int c = 0;
  for (int i = 0; dxv && text && i < n; ++i) {
    const char *v = dxv[i] ? field(dxv[i]) : nullptr;
    if (!v || !std::strstr(v, text)) continue;
    if (!first) first = dxv[i];
    ++c;
  }
  if (count) *count = c;
  return first;
}

}  // namespace

PLIV_OPENDX_STRUCT **PLIV_OpenDX_Read(const char *fname, int *n_obj) {
  static const char FuncName[] = {"PLIV_OpenDX_Read"};
  if (n_obj) *n_obj = 0;
  std::string s;
  if (!fname || !PLIV_SF_read_file(fname, s) || s.empty()) {
    std::fprintf(stderr, "Error %s (%s:%d):\nFailed to read file.\n", FuncName, __FILE__, __LINE__);
    return nullptr;
  }
  std::vector<size_t> starts;
  // A file without this text still succeeds, giving an array of null slots and a count of 0.
  for (size_t p = s.find("object"); p != npos; p = s.find("object", p + 6)) starts.push_back(p);
  if (starts.size() > PLIV_MAX_OPEN_DX_OBJECTS) {
    std::fprintf(stderr, "Warning %s:\n Too many objects, processing first PLIV_MAX_OPEN_DX_OBJECTS only\n",
                 FuncName);
    starts.resize(PLIV_MAX_OPEN_DX_OBJECTS);
  }
  auto **dxv = static_cast<PLIV_OPENDX_STRUCT **>(std::calloc(PLIV_MAX_OPEN_DX_OBJECTS, sizeof(void *)));
  if (!dxv) return nullptr;
  std::vector<Obj> objs;
  for (size_t i = 0; i < starts.size(); ++i) {
    size_t e = i + 1 < starts.size() ? starts[i + 1] : s.size();
    if (e > starts[i]) --e;  // the object's span without its last character
    Obj o{s, starts[i], e, e};
    const string_view body = string_view(s).substr(o.b, o.e - o.b);
    // Ends the header before inline data, so header lookups do not search the number list. The
    // position found is relative to the object, hence the added o.b.
    if (body.find("data") != npos && body.find("follows") != npos) o.hend = o.b + body.find("follows");
    objs.push_back(o);
  }
  int n = 0;
  for (const Obj &o : objs) {
    auto *dx = static_cast<PLIV_OPENDX_STRUCT *>(std::calloc(1, sizeof(PLIV_OPENDX_STRUCT)));
    if (!dx) break;
    // Stored before it is filled, so a partly filled record is still released with the array.
    dxv[n++] = dx;
    // Order matters: read_data relies on the shape, items and type read here.
    dx->rank = header_int(o, "rank");
    dx->shape = header_int(o, "shape");
    dx->items = header_int(o, "items");
    dx->object = header_text(FuncName, o, "object");
    dx->class_ = header_text(FuncName, o, "class");
    dx->type = header_text(FuncName, o, "type");
    read_grid(FuncName, o, dx);
    if (!read_data(FuncName, o, dx)) {
      PLIV_SL_Err("Failed to get data");
      dx->bad_data = 1;
    }
  }
  for (int i = 0; i < n; ++i) {
    if (!read_pairs(FuncName, objs[i], dxv[i], false)) PLIV_SL_Err("Failed in PLIV_OpenDx_Object_Attr");
    if (!read_pairs(FuncName, objs[i], dxv[i], true)) PLIV_SL_Err("Failed in PLIV_OpenDx_Object_Components");
  }
  if (n_obj) *n_obj = n;
  return dxv;
}

PLIV_OPENDX_STRUCT *PLIV_Free_OpenDX_Struct(PLIV_OPENDX_STRUCT *dx) {
  if (!dx) return nullptr;
  for (char *p : {dx->object, dx->class_, dx->data, dx->data_off, dx->type}) std::free(p);
  std::free(dx->datap);
  // Walks the full capacity rather than the counters: read_pairs can store a name and then fail on
  // its value before counting it. Unused slots are null from calloc, which free ignores.
  for (int i = 0; i < PLIV_MAX_OPEN_DX_FIELD_ATTRIBUTES; ++i) {
    std::free(dx->comp_name[i]);
    std::free(dx->comp_value[i]);
    std::free(dx->attr_name[i]);
    std::free(dx->attr_string[i]);
  }
  std::free(dx->origin);
  std::free(dx->delta);
  std::free(dx->counts);
  std::free(dx);
  return nullptr;
}

PLIV_OPENDX_STRUCT **PLIV_Free_OpenDX_StructVec(PLIV_OPENDX_STRUCT **dxv, int n) {
  if (!dxv) return nullptr;
  // Null entries are accepted, but n must not exceed the array's length.
  for (int i = 0; i < n; ++i) PLIV_Free_OpenDX_Struct(dxv[i]);
  std::free(dxv);
  return nullptr;
}

// The result still belongs to the array. Names keep the quotes they had in the file, and the
// substring match finds them from text without quotes.
PLIV_OPENDX_STRUCT *PLIV_Find_OpenDX_Object_Name(PLIV_OPENDX_STRUCT **dxv, int n, const char *text, int *count) {
  return find_by(dxv, n, text, count, [](const PLIV_OPENDX_STRUCT *d) { return d->object; });
}

PLIV_OPENDX_STRUCT *PLIV_Find_OpenDX_Object_Class(PLIV_OPENDX_STRUCT **dxv, int n, const char *text, int *count) {
  return find_by(dxv, n, text, count, [](const PLIV_OPENDX_STRUCT *d) { return d->class_; });
}
