/*
 * Parses OpenDX text into records and turns one record's inline numbers into a surface dataset.
 * PLIV_OpenDX_Read loads the file, cuts it at its "object" tokens and fills one record per piece:
 * the header first, then the data, which needs the type, shape and items just read, and in a
 * second pass the attributes and components. The parsers of an object work on the tokens of
 * tokenize, whose spans lead back to offsets in the text. PLIV_LoadDXDset_eng finds the file,
 * picks a record with complete numbers, has PLIV_OpenDX2dset build the dataset and then frees the
 * records.
 */
#include "surface/datasets/opendx_files.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "runtime/environ.h"
#include "runtime/file_extensions.h"
#include "runtime/ni_uniq.h"
#include "runtime/text_tools.h"
#include "surface/datasets/dataset_load_parent.h"
#include "surface/datasets/surface_dataset_add_columns.h"
#include "surface/datasets/surface_dataset_report.h"
#include "surface/datasets/value_types.h"
#include "surface/datasets/work_log.h"

namespace {

using Tokens = std::vector<std::string>;

// A fixed set of characters: unlike isspace, it does not depend on the locale and accepts negative
// char values.
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// Whole text into tokens: quoted stretches stay inside their token with
// their quotes.
// Keywords inside quoted strings are not keywords: found there they would misread a valid file's header and data.
// '#' outside quotes starts a remark to the end of the line: its
// words read as keywords would misread valid objects ("# data below" loses the
// values, "# shape 1" before "shape 3" puts them in one column).
// spans (when given) receives each token's first and one-past-last offset.
Tokens tokenize(const char *s, size_t n, std::vector<std::pair<size_t, size_t>> *spans = nullptr) {
  Tokens out;
  size_t i = 0;
  while (i < n) {
    while (i < n && is_blank(s[i])) ++i;
    if (i >= n) break;
    // A '#' that ends a token is met here on the next round, so "3#x" gives the token "3" and then
    // a remark.
    if (s[i] == '#') {
      while (i < n && s[i] != '\n') ++i;
      continue;
    }
    std::string tok;
    char quote = 0;
    const size_t first = i;
    // Inside quotes, blanks and '#' belong to the token, and a quote may open in mid-token: a"b
    // c"d is one token. A quote that is never closed runs to the end of the text.
    while (i < n && (quote || (!is_blank(s[i]) && s[i] != '#'))) {
      if (quote) {
        if (s[i] == quote) quote = 0;
      } else if (s[i] == '"' || s[i] == '\'') {
        quote = s[i];
      }
      tok += s[i++];
    }
    out.push_back(std::move(tok));
    // Entry i belongs to token i. For the text " ab c" the spans are (1,3) and (4,5).
    if (spans) spans->emplace_back(first, i);
  }
  return out;
}

// The copy comes from strdup, so it is released with free, as the record's other parts are.
char *dup(const std::string &s) { return ::strdup(s.c_str()); }

// Position of the first token `word` in [b, e), or e.
size_t find_word(const Tokens &t, size_t b, size_t e, const char *word) {
  // A b beyond e is allowed and gives e: callers pass k + 2 without checking that so many tokens
  // are left.
  for (size_t i = b; i < e; ++i)
    if (t[i] == word) return i;
  return e;
}

// The integer written at the token's start (base 10): trailing characters,
// such as the comma of "3,", are ignored. A value beyond the int range is 0.
int int_or_zero(const std::string &s) {
  // strtol reports overflow only through errno, so errno is cleared first. Where long is wider
  // than int, 3000000000 passes strtol and is caught by the range test.
  errno = 0;
  const long v = std::strtol(s.c_str(), nullptr, 10);
  if (errno != 0 || v < INT_MIN || v > INT_MAX) return 0;
  return static_cast<int>(v);
}

// Longest field text an object may hold.
const size_t kMaxField = 5000;

// A text of exactly 5000 characters still passes; 5001 is refused.
bool too_large(const char *FuncName, const std::string &tok) {
  if (tok.size() <= kMaxField) return false;
  PLIV_DSET_ERR("Unexpectedly large field!");
  return true;
}

// An absent shape is stored as 0, and such an object has one value per item.
int per_item(const PLIV_OPENDX_STRUCT *dx) { return dx->shape > 0 ? dx->shape : 1; }

// The data of the object whose text is op (n characters), tokens t with
// their spans; false when inline values are missing.
bool read_data(const char *op, size_t n, const Tokens &t, const std::vector<std::pair<size_t, size_t>> &spans,
               PLIV_OPENDX_STRUCT *dx) {
  static const char FuncName[] = {"PLIV_OpenDx_Object_Data"};
  const size_t e = t.size();
  const size_t dpos = find_word(t, 0, e, "data");
  // No "data" token, or nothing after it, is not an error: a field object, for one, may have only
  // components.
  if (dpos + 1 >= e) return true;
  const std::string &what = t[dpos + 1];
  if (what.size() > kMaxField) PLIV_DSET_WARN("Unexpectedly large field!");  // still used
  dx->data = dup(what);
  if (what.find("follows") != std::string::npos) {
    const int vt = PLIV_CTypeName2VarType(dx->type);
    // Computed in long long because the product may pass the int range. Shape 3 and items 100 want
    // 300 values; without an items keyword 0 are wanted, and the read succeeds with none.
    const long long want = static_cast<long long>(per_item(dx)) * dx->items;
    // Numbers cannot outnumber the tokens that remain, which bounds memory.
    const long long avail = static_cast<long long>(e - (dpos + 2));
    // PLIV_strtol_vec takes its count as an int, so a larger product is refused before the cast.
    if (dx->items < 0 || want > INT_MAX) return false;
    // The object's own text after the data token, so no value is read past the object.
    const size_t from = spans[dpos + 1].second;
    const std::string values(op + from, n - from);
    int got = 0;
    // A short read keeps no array, so no object is ever loaded with zeros in place of its missing values.
    void *arr = PLIV_strtol_vec(values.c_str(), static_cast<int>(std::min(want, avail)), &got, vt, nullptr);
    if (want <= avail)
      dx->datap = arr;
    else
      std::free(arr);
    // With 300 values wanted and 299 read, the array is dropped and the caller gets false. The
    // field must be null again here, or freeing the record would free the array twice.
    if (got < want) {
      std::free(dx->datap);
      dx->datap = nullptr;
      std::fprintf(stderr, "Error %s: read in %d values, expected %lld \n", FuncName, got, want);
      return false;
    }
  } else if (what.find("file") != std::string::npos) {
    if (dpos + 2 < e) {
      std::string ref = t[dpos + 2];
      // The last comma is the cut, so a name may hold commas itself: a,b.bin,64 gives the name
      // a,b.bin and the offset 64.
      const size_t comma = ref.rfind(',');
      if (comma != std::string::npos) {
        dx->data_off = dup(ref.substr(comma + 1));
        ref.resize(comma);
      }
      // Until now data held the word after "data"; the file name replaces it, so the old copy is
      // freed first.
      std::free(dx->data);
      dx->data = dup(ref);
    }
    // The words are looked for in the whole object. "binary" alone gives 2, "lsb" gives 1 with or
    // without "binary", and "msb" wins when both orders appear.
    dx->data_format = 0;
    if (find_word(t, 0, e, "binary") < e) dx->data_format = 2;
    if (find_word(t, 0, e, "msb") < e)
      dx->data_format = 2;
    else if (find_word(t, 0, e, "lsb") < e)
      dx->data_format = 1;
  }
  return true;
}

bool read_attributes(const Tokens &t, size_t b, size_t e, PLIV_OPENDX_STRUCT *dx) {
  static const char FuncName[] = {"PLIV_OpenDx_Object_Attr"};
  for (size_t k = find_word(t, b, e, "attribute"); k < e; k = find_word(t, k + 1, e, "attribute")) {
    if (k + 1 >= e) break;
    // The arrays of the record have a fixed size. Reaching the limit ends the scan but still
    // returns true, with the first 500 attributes kept.
    if (dx->n_attr >= PLIV_MAX_OPEN_DX_FIELD_ATTRIBUTES) {
      PLIV_DSET_ERR("More than %d attributes in object %s, ignoring the rest", PLIV_MAX_OPEN_DX_FIELD_ATTRIBUTES,
                    dx->object ? dx->object : "(no name)");
      break;
    }
    const size_t s = find_word(t, k + 2, e, "string");
    // Both texts are checked before either is copied, so a refusal leaves no half-filled entry;
    // attributes stored earlier stay in the record.
    if (too_large(FuncName, t[k + 1]) || (s + 1 < e && too_large(FuncName, t[s + 1]))) return false;
    dx->attr_name[dx->n_attr] = dup(t[k + 1]);
    if (s + 1 < e) {
      dx->attr_string[dx->n_attr] = dup(t[s + 1]);
      // The next search starts after the value, so a value spelled like the keyword is not read as
      // one. For the tokens attribute, units, string, mm, k moves from 0 to 3 and the search
      // resumes at 4.
      k = s + 1;
    } else {
      k = k + 1;
    }
    // An attribute without a string counts too; its attr_string stays null from the zeroed record,
    // which the report and the freeing code both accept.
    ++dx->n_attr;
  }
  return true;
}

// Works as read_attributes does, except that the word "value" before the value may be left out.
bool read_components(const Tokens &t, size_t b, size_t e, PLIV_OPENDX_STRUCT *dx) {
  static const char FuncName[] = {"PLIV_OpenDx_Object_Components"};
  for (size_t k = find_word(t, b, e, "component"); k < e; k = find_word(t, k + 1, e, "component")) {
    if (k + 1 >= e) break;
    if (dx->n_comp >= PLIV_MAX_OPEN_DX_FIELD_COMPONENTS) {
      PLIV_DSET_ERR("More than %d components in object %s, ignoring the rest", PLIV_MAX_OPEN_DX_FIELD_COMPONENTS,
                    dx->object ? dx->object : "(no name)");
      break;
    }
    const size_t v = find_word(t, k + 2, e, "value");
    // The third test covers the short form, where the value is the token right after the name.
    if (too_large(FuncName, t[k + 1]) || (v + 1 < e && too_large(FuncName, t[v + 1])) ||
        (v >= e && k + 2 < e && too_large(FuncName, t[k + 2])))
      return false;
    dx->comp_name[dx->n_comp] = dup(t[k + 1]);
    size_t at = k + 1;
    // With "value" present, the token after it is the value. With none left in the object,
    // "component positions 1" gives the name positions and the value 1.
    if (v < e) {
      if (v + 1 < e) {
        dx->comp_value[dx->n_comp] = dup(t[v + 1]);
        at = v + 1;
      } else {
        PLIV_DSET_ERR("No value!");
        at = v;
      }
    } else if (k + 2 < e) {
      dx->comp_value[dx->n_comp] = dup(t[k + 2]);
      at = k + 2;
    } else {
      PLIV_DSET_ERR("No value at all");
    }
    ++dx->n_comp;
    // Resumes after the last token used, so a value is not searched for keywords.
    k = at;
  }
  return true;
}

}  // namespace

// The zeroing matters: PLIV_Free_OpenDX_Struct frees the pointers and loops over the counts
// whatever was filled, and the parsers append at n_comp and n_attr.
PLIV_OPENDX_STRUCT *PLIV_Alloc_OpenDX_Struct(void) {
  return static_cast<PLIV_OPENDX_STRUCT *>(std::calloc(1, sizeof(PLIV_OPENDX_STRUCT)));
}

PLIV_OPENDX_STRUCT *PLIV_Free_OpenDX_Struct(PLIV_OPENDX_STRUCT *dx) {
  static const char FuncName[] = {"PLIV_Free_OpenDX_Struct"};
  if (!dx) return nullptr;
  std::free(dx->object);
  std::free(dx->class_);
  std::free(dx->data);
  std::free(dx->data_off);
  // Must come before type is freed, since the type name decides how datap is handled.
  if (dx->datap) {
    const int vt = PLIV_CTypeName2VarType(dx->type);
    if (vt == PLIV_byte || vt == PLIV_int || vt == PLIV_float || vt == PLIV_double)
      std::free(dx->datap);
    else
      PLIV_DSET_WARN("Do not know how to free datap.\nYou now possibly have a leak on your hands.");
  }
  std::free(dx->type);
  for (int i = 0; i < dx->n_comp; ++i) {
    std::free(dx->comp_name[i]);
    std::free(dx->comp_value[i]);
  }
  // The counts bound the loops, so an entry must be counted once its texts are stored or they are
  // not freed.
  for (int i = 0; i < dx->n_attr; ++i) {
    std::free(dx->attr_name[i]);
    std::free(dx->attr_string[i]);
  }
  std::free(dx->origin);
  std::free(dx->delta);
  std::free(dx->counts);
  std::free(dx);
  return nullptr;
}

void *PLIV_OpenDx_Object_Header_Field(const char *op, int nchar, const char *attr, const char **opeofield) {
  static const char FuncName[] = {"PLIV_OpenDx_Object_Header_Field"};
  // Set first, so that each return without a value leaves the caller at op.
  if (opeofield) *opeofield = op;
  if (op == nullptr || attr == nullptr || nchar <= 0) return nullptr;
  std::vector<std::pair<size_t, size_t>> spans;
  const Tokens t = tokenize(op, static_cast<size_t>(nchar), &spans);
  const size_t e = t.size();
  size_t he = e;  // header range: up to "follows" when there is inline data
  const size_t dpos = find_word(t, 0, e, "data");
  // For "object 1 class array type float items 2 data follows 0.5 0.7" the token "data" is number
  // 8 and he becomes 9. Words after "follows", such as those in attributes behind the numbers, are
  // thus not taken for header keywords.
  if (dpos + 1 < e && t[dpos + 1] == "follows") he = dpos + 1;
  const size_t k = find_word(t, 0, he, attr);
  // In this fallback *opeofield stays at op, as no value token was passed.
  if (k >= he) return std::strstr(attr, "class") && find_word(t, 0, he, "field") < he ? dup("field") : nullptr;
  if (k + 1 >= he) return nullptr;
  size_t end = spans[k + 1].second;
  void *value = nullptr;
  if (std::strstr(attr, "rank") || std::strstr(attr, "shape") || std::strstr(attr, "items")) {
    // The int is put on the heap so that each kind of result is a pointer, and null can mean
    // "absent" as distinct from a written 0.
    auto *v = static_cast<int *>(std::malloc(sizeof(int)));
    if (v) *v = int_or_zero(t[k + 1]);
    value = v;
  } else if (std::strstr(attr, "counts") || std::strstr(attr, "origin") || std::strstr(attr, "delta")) {
    // The numbers are read from a NUL-terminated copy, so that no read passes the object's text.
    const std::string text(op, static_cast<size_t>(nchar));
    char *stop = nullptr;
    auto *vec = PLIV_AdvancePastNumbers(text.c_str() + spans[k + 1].first, &stop,
                                        std::strstr(attr, "counts") ? 2 : 3);
    if (vec == nullptr) return nullptr;
    // The copy starts at op, so an offset in it is the same offset in op. A vector may span many
    // tokens, so its end comes from where the number reader stopped, not from the token's span.
    end = static_cast<size_t>(stop - text.c_str());
    value = vec;
  } else {
    if (too_large(FuncName, t[k + 1])) return nullptr;
    value = dup(t[k + 1]);
  }
  if (opeofield) *opeofield = op + end;
  return value;
}

// Uses the type, shape and items already in dx, so the header must have been read into it. Empty
// text counts as success when dx is given.
bool PLIV_OpenDx_Object_Data(const char *op, int nchar, PLIV_OPENDX_STRUCT *dx) {
  if (op == nullptr || dx == nullptr || nchar <= 0) return dx != nullptr;
  std::vector<std::pair<size_t, size_t>> spans;
  const Tokens t = tokenize(op, static_cast<size_t>(nchar), &spans);
  return read_data(op, static_cast<size_t>(nchar), t, spans, dx);
}

// The whole text is searched, beyond inline data too, since attributes may follow the numbers.
bool PLIV_OpenDx_Object_Attr(const char *op, int nchar, PLIV_OPENDX_STRUCT *dx) {
  if (op == nullptr || dx == nullptr || nchar <= 0) return dx != nullptr;
  const Tokens t = tokenize(op, static_cast<size_t>(nchar));
  return read_attributes(t, 0, t.size(), dx);
}

bool PLIV_OpenDx_Object_Components(const char *op, int nchar, PLIV_OPENDX_STRUCT *dx) {
  if (op == nullptr || dx == nullptr || nchar <= 0) return dx != nullptr;
  const Tokens t = tokenize(op, static_cast<size_t>(nchar));
  return read_components(t, 0, t.size(), dx);
}

namespace {

// Takes over a header text, or frees it when the field is set already.
void take_text(char **field, void *v) {
  if (*field == nullptr)
    *field = static_cast<char *>(v);
  else
    std::free(v);
}

// An absent keyword becomes 0; the heap int from the header reader is freed here.
int take_int(void *v) {
  const int i = v ? *static_cast<int *>(v) : 0;
  std::free(v);
  return i;
}

// The header fields and grid deltas of one object's text.
void read_header(const char *op, int n, PLIV_OPENDX_STRUCT *dx) {
  static const char FuncName[] = {"PLIV_OpenDX_Read"};
  dx->rank = take_int(PLIV_OpenDx_Object_Header_Field(op, n, "rank", nullptr));
  dx->shape = take_int(PLIV_OpenDx_Object_Header_Field(op, n, "shape", nullptr));
  dx->items = take_int(PLIV_OpenDx_Object_Header_Field(op, n, "items", nullptr));
  take_text(&dx->object, PLIV_OpenDx_Object_Header_Field(op, n, "object", nullptr));
  take_text(&dx->class_, PLIV_OpenDx_Object_Header_Field(op, n, "class", nullptr));
  take_text(&dx->type, PLIV_OpenDx_Object_Header_Field(op, n, "type", nullptr));
  // The first letter tells the two keywords apart. The number array moves into the record, so only
  // the PLIV_VALUE_VEC around it is freed; an empty vector's array is freed as well.
  for (const char *kw : {"counts", "origin"}) {
    auto *vec = static_cast<PLIV_VALUE_VEC *>(PLIV_OpenDx_Object_Header_Field(op, n, kw, nullptr));
    if (vec == nullptr) continue;
    if (vec->n > 0 && kw[0] == 'c') {
      dx->counts = static_cast<int *>(vec->v);
      dx->n_counts = vec->n;
    } else if (vec->n > 0) {
      dx->origin = static_cast<float *>(vec->v);
      dx->n_origin = vec->n;
    } else {
      std::free(vec->v);
    }
    std::free(vec);
  }
  const int nc = dx->n_counts;
  const char *from = op;
  // One delta is sought per count, so without counts no delta is read.
  for (int i = 0; i < nc; ++i) {
    const char *end = from;
    // Each search begins where the last vector ended, otherwise the first "delta" would be found
    // again; the length shrinks by the distance moved.
    auto *vec = static_cast<PLIV_VALUE_VEC *>(
        PLIV_OpenDx_Object_Header_Field(from, n - static_cast<int>(from - op), "delta", &end));
    if (vec == nullptr) {
      // Having no delta at all is accepted silently. With 3 counts and 2 deltas the warning
      // appears and row 2 keeps its zeros.
      if (i > 0) PLIV_DSET_WARN("Expect as many deltas as counts!\nThat was not the case.");
      break;
    }
    if (vec->n < nc)
      PLIV_DSET_WARN("Bad assumption about delta field.\nExpect disasters!");
    else if (vec->n > nc)
      PLIV_DSET_ERR("More values in delta that counts! Limiting to counts.\nExpect tragedy.");
    if (i == 0) {
      // Allocated at the first vector found, so delta stays null when there is none; the zeros
      // fill in for short or missing rows.
      dx->delta = static_cast<float *>(std::calloc(static_cast<size_t>(nc) * static_cast<size_t>(nc), sizeof(float)));
      if (dx->delta) dx->n_delta = nc * nc;
    }
    // With nc = 3, value 2 of the second vector (i = 1) lands at index 1 * 3 + 2 = 5. Values
    // beyond nc are dropped, as they would run into the next row.
    if (dx->delta)
      for (int j = 0; j < vec->n && j < nc; ++j)
        dx->delta[static_cast<size_t>(i) * nc + j] = static_cast<float *>(vec->v)[j];
    std::free(vec->v);
    std::free(vec);
    if (!dx->delta) break;
    from = end;
  }
}

}  // namespace

bool PLIV_OpenDX_starts_with_object(const char *fname) {
  std::FILE *fp = fname ? std::fopen(fname, "rb") : nullptr;
  if (!fp) return false;
  // Remarks and blanks may come first; a long remark is read past in pieces.
  bool in_remark = false;
  // The word and the remark flag live outside the read loop, so a word or remark split between two
  // reads is still handled as one.
  char buf[4096];
  std::string word;
  size_t n = 0;
  while ((n = std::fread(buf, 1, sizeof buf, fp)) > 0) {
    for (size_t i = 0; i < n; ++i) {
      const char c = buf[i];
      if (in_remark) {
        in_remark = c != '\n';
        continue;
      }
      if (word.empty() && c == '#') {
        in_remark = true;
        continue;
      }
      // '#' ends the word just as it does in tokenize, so this test and the full parse agree on
      // the first token.
      if (is_blank(c) || c == '#') {
        if (word.empty()) continue;
        std::fclose(fp);
        return word == "object";
      }
      word += c;
      // "object" has 6 letters, so a seventh character settles the answer without reading on.
      if (word.size() > 6) {
        std::fclose(fp);
        return false;
      }
    }
  }
  std::fclose(fp);
  // The file may end right after the word, with no blank to close it.
  return word == "object";
}

PLIV_OPENDX_STRUCT **PLIV_OpenDX_Read(const char *fname, int *nobj) {
  static const char FuncName[] = {"PLIV_OpenDX_Read"};
  int dummy = 0;
  if (!nobj) nobj = &dummy;
  *nobj = 0;
  // The file's start tells whether it holds objects before all of it is
  // read: a file of something else has none.
  struct stat st;
  // Such a file gives an empty array, not null, so callers can tell it from a failed read. Empty
  // or missing files skip this branch and reach the error below.
  if (fname && stat(fname, &st) == 0 && st.st_size > 0 && !PLIV_OpenDX_starts_with_object(fname))
    return static_cast<PLIV_OPENDX_STRUCT **>(std::calloc(PLIV_MAX_OPEN_DX_OBJECTS, sizeof(PLIV_OPENDX_STRUCT *)));
  char *text = nullptr;
  const int nread = fname ? PLIV_suck_file(fname, &text) : 0;
  if (nread < 1 || !text) {
    std::free(text);
    PLIV_DSET_ERR("Failed to read file.");
    return nullptr;
  }
  // Objects start only at the word "object" outside quotes and remarks: cut at its
  // letters anywhere, a remark between a header and its data would leave the values
  // in an object of no items, and "# object 3 ..." would add an object 3 that a
  // field's component then finds twice.
  std::vector<std::pair<size_t, size_t>> spans;
  const Tokens t = tokenize(text, static_cast<size_t>(nread), &spans);
  std::vector<size_t> starts;
  for (size_t i = 0; i < t.size(); ++i)
    if (t[i] == "object") starts.push_back(spans[i].first);
  if (starts.size() > PLIV_MAX_OPEN_DX_OBJECTS) {
    PLIV_DSET_WARN("Too many objects, processing first PLIV_MAX_OPEN_DX_OBJECTS only");
    starts.resize(PLIV_MAX_OPEN_DX_OBJECTS);
  }
  // The array has its full size whatever the number of objects, and the slots from *nobj on are
  // null.
  auto **dxv = static_cast<PLIV_OPENDX_STRUCT **>(std::calloc(PLIV_MAX_OPEN_DX_OBJECTS, sizeof(PLIV_OPENDX_STRUCT *)));
  if (!dxv) {
    std::free(text);
    PLIV_DSET_CRIT("Failed To Allocate");
    return nullptr;
  }
  // An object's text keeps its last character: a file with no final line feed would lose its last digit.
  auto span_of = [&](size_t o) {
    // An object runs to the start of the next one, the last to the end of the text. Starts 0 and
    // 120 in 300 characters give lengths 120 and 180.
    const size_t e = o + 1 < starts.size() ? starts[o + 1] : static_cast<size_t>(nread);
    return static_cast<int>(e - starts[o]);
  };
  for (size_t o = 0; o < starts.size(); ++o) {
    PLIV_OPENDX_STRUCT *dx = PLIV_Alloc_OpenDX_Struct();
    if (!dx) {
      PLIV_DSET_CRIT("Failed To Allocate");
      // Stopping, rather than skipping this object, keeps dxv[o] and starts[o] paired, which the
      // second pass relies on.
      break;
    }
    const char *op = text + starts[o];
    // Must precede the data call, which takes the type and the number of values from the record.
    read_header(op, span_of(o), dx);
    if (!PLIV_OpenDx_Object_Data(op, span_of(o), dx)) {
      PLIV_DSET_ERR("Failed to get data");
      // The record is kept with its header; this flag keeps the loader from choosing it.
      dx->bad_data = 1;
    }
    dxv[(*nobj)++] = dx;
  }
  for (int o = 0; o < *nobj; ++o) {
    const char *op = text + starts[static_cast<size_t>(o)];
    // A failure here is only logged and bad_data stays as it was, so an object with complete
    // numbers can still be loaded.
    if (!PLIV_OpenDx_Object_Attr(op, span_of(static_cast<size_t>(o)), dxv[o]))
      PLIV_DSET_ERR("Failed in PLIV_OpenDx_Object_Attr");
    if (!PLIV_OpenDx_Object_Components(op, span_of(static_cast<size_t>(o)), dxv[o]))
      PLIV_DSET_ERR("Failed in PLIV_OpenDx_Object_Components");
  }
  std::free(text);
  return dxv;
}

// The report is gathered in one string and written at the end. Null records and null fields are
// printed as such, so partly filled records can be shown.
void PLIV_Show_OpenDX_Struct(PLIV_OPENDX_STRUCT **dxv, int N_dxv, std::FILE *out) {
  if (!out) out = stdout;
  std::string s;
  auto add = [&s](const char *a, const char *b = nullptr) {
    s += a;
    if (b) s += b;
  };
  auto addi = [&s](const char *fmt, int v) {
    // Only short fixed formats with one int pass through this buffer; texts from the file go
    // through add, which has no length limit.
    char buf[64];
    std::snprintf(buf, sizeof buf, fmt, v);
    s += buf;
  };
  auto some = [&s](const void *arr, int tp, int n, int m) {
    char *t = PLIV_ShowMeSome(arr, tp, n, m, nullptr);
    s += "\t";
    s += t ? t : "";
    s += "\n";
    std::free(t);
  };
  if (!dxv) {
    add("NULL dxv\n");
  } else {
    for (int k = 0; k < N_dxv; ++k) {
      char head[64];
      std::snprintf(head, sizeof head, "Object Struct %d/%d\n", k + 1, N_dxv);
      s += head;
      const PLIV_OPENDX_STRUCT *dx = dxv[k];
      if (!dx) {
        add("NULL dx\n");
        continue;
      }
      add("object: ", dx->object ? dx->object : "NULL");
      add("\nclass: ", dx->class_ ? dx->class_ : "NULL");
      add("\ntype: ", dx->type ? dx->type : "NULL");
      add("\n");
      addi("rank: %d\n", dx->rank);
      addi("shape: %d\n", dx->shape);
      addi("items: %d\n", dx->items);
      if (dx->counts) {
        addi("counts: (%d vals)\n", dx->n_counts);
        some(dx->counts, 2, dx->n_counts, 5);
      } else
        add("counts: NULL\n");
      if (dx->origin) {
        addi("origin: (%d vals)\n", dx->n_origin);
        some(dx->origin, 3, dx->n_origin, 5);
      } else
        add("origin: NULL\n");
      if (dx->delta) {
        addi("delta: (%d vals)\n", dx->n_delta);
        some(dx->delta, 3, dx->n_delta, 9);
      } else
        add("delta: NULL\n");
      if (dx->data) {
        add("data: ", dx->data);
        addi(" (Data load error %d)\n", dx->bad_data);
      } else
        add("data: NULL\n");
      if (dx->data_off) {
        add("data_off: ", dx->data_off);
        add(" \n");
      } else
        add("data_off: NULL\n");
      addi("data_format: %d \n", dx->data_format);
      // The product fits an int, because read_data keeps an array only after checking that.
      if (dx->datap) some(dx->datap, PLIV_CTypeName2VarType(dx->type), per_item(dx) * dx->items, 5);
      addi("components: %d\n", dx->n_comp);
      for (int i = 0; i < dx->n_comp; ++i) {
        add("\tname: ", dx->comp_name[i] ? dx->comp_name[i] : "NULL");
        add("\t\ttype: ", dx->comp_value[i] ? dx->comp_value[i] : "NULL");
        add("\n");
      }
      addi("attributes: %d\n", dx->n_attr);
      for (int i = 0; i < dx->n_attr; ++i) {
        add("\tname: ", dx->attr_name[i] ? dx->attr_name[i] : "NULL");
        add("\t\tstring: ", dx->attr_string[i] ? dx->attr_string[i] : "NULL");
        add("\n");
      }
    }
  }
  std::fputs(s.c_str(), out);
}

PLIV_DSET *PLIV_OpenDX2dset(const char *FullName, const char *dset_id, const char *dom_id, PLIV_OPENDX_STRUCT *dx) {
  static const char FuncName[] = {"PLIV_OpenDX2dset"};
  if (!FullName) {
    PLIV_DSET_ERR("Need a FullName");
    return nullptr;
  }
  if (!dx) {
    PLIV_DSET_ERR("NULL dx");
    return nullptr;
  }
  const int vt = PLIV_CTypeName2VarType(dx->type);
  // Only these four value types become columns; the test also guards the size and column type
  // derived below.
  if (!dx->datap || dx->items < 1 || (vt != PLIV_byte && vt != PLIV_int && vt != PLIV_float && vt != PLIV_double)) {
    PLIV_DSET_ERR("Object %s of %s has no usable data", dx->object ? dx->object : "(no name)", FullName);
    return nullptr;
  }
  PLIV_DSET *dset = PLIV_CreateDsetPointer(FullName, 1, dset_id, dom_id, dx->items);
  if (!dset) return nullptr;
  const int m = per_item(dx);
  const int ctype = PLIV_VarType2ColType(dx->type);
  const int size = PLIV_SizeOf(vt);
  // The values lie item by item, so column c starts c values in and steps by m. With shape 3,
  // column 1 takes values 1, 4, 7 and so on; for 4-byte floats it starts at byte 4.
  for (int c = 0; c < m; ++c) {
    const void *col = static_cast<const char *>(dx->datap) + static_cast<size_t>(c) * size;
    if (!PLIV_AddDsetNelCol(dset, "dx_col", ctype, col, nullptr, m)) {
      PLIV_DSET_CRIT("Failed in PLIV_AddDsetNelCol");
      // The partly built dataset is freed here; dx remains the caller's on every path.
      PLIV_FreeDset(dset);
      return nullptr;
    }
  }
  return dset;
}

PLIV_DSET *PLIV_LoadDXDset_eng(const char *Name, int verb) {
  static const char FuncName[] = {"PLIV_LoadDXDset_eng"};
  if (!Name) {
    PLIV_PushWorkErrLog("SL_Err", "Null Name", FuncName);
    return nullptr;
  }
  std::string full;
  // The name as given is tried first, so an existing file without either extension wins over the
  // extended names.
  for (const char *ext : {static_cast<const char *>(nullptr), ".dx.dset", ".dx"}) {
    char *cand = ext ? PLIV_Extension(Name, ext, 0) : nullptr;
    const char *name = ext ? cand : Name;
    if (name && PLIV_filexists(name)) full = name;
    std::free(cand);
    if (!full.empty()) break;
  }
  if (full.empty()) {
    if (verb) PLIV_PushWorkErrLog("SL_Err", "Failed to find dset file.", FuncName);
    return nullptr;
  }
  int n = 0;
  PLIV_OPENDX_STRUCT **dxv = PLIV_OpenDX_Read(full.c_str(), &n);
  if (!dxv) {
    if (verb) PLIV_PushWorkErrLog("SL_Err", "Failed to read OpenDx File", FuncName);
    return nullptr;
  }
  // Every return after this point must call it, as the array and its records belong to this
  // function.
  auto release = [&]() {
    for (int i = 0; i < n; ++i) PLIV_Free_OpenDX_Struct(dxv[i]);
    std::free(dxv);
  };
  // A file that does not begin with "object" ends up here too, and this message is logged whatever
  // verb says.
  if (n == 0) {
    PLIV_PushWorkErrLog("SL_Err", "no objects in file", FuncName);
    release();
    return nullptr;
  }
  if (n > 1) PLIV_DSET_WARN("More than one object found in file.\nUsing first applicable one.");
  PLIV_OPENDX_STRUCT *pick = nullptr;
  // The items test is needed besides the others: an object that asks for 0 values reads without
  // error but has no rows to offer.
  for (int i = 0; i < n && !pick; ++i)
    if (dxv[i]->datap && dxv[i]->items > 0 && !dxv[i]->bad_data) pick = dxv[i];
  if (!pick) {
    PLIV_PushWorkErrLog("SL_Err", "No appropriate objects found", FuncName);
    // Lists what was found, and so must run before the records are released.
    PLIV_Show_OpenDX_Struct(dxv, n, stdout);
    std::fflush(stdout);
    release();
    return nullptr;
  }
  const char *parent = PLIV_get_dset_load_parent();
  // The parent is put in front of the file name before hashing, so the same file loaded under
  // another parent hashes a different text.
  const std::string src = parent ? std::string(parent) + full : full;
  char *id = UNIQ_hashcode(src.c_str());
  char fresh[50] = {0};
  // A fresh id is made only when hashing gave none, so the dataset is not created without one.
  if (!id) UNIQ_idcode_fill(fresh);
  PLIV_DSET *dset = PLIV_OpenDX2dset(full.c_str(), id ? id : fresh, nullptr, pick);
  std::free(id);
  if (!dset) PLIV_PushWorkErrLog("SLP_Err", "Failed in PLIV_OpenDX2dset\n", FuncName);
  // Comes after the dataset is built, since pick points into these records.
  release();
  return dset;
}

// The log is handled after the load whether or not it succeeded, so entries of a failed load are
// covered too.
PLIV_DSET *PLIV_LoadDXDset_s(const char *Name, int verb) {
  PLIV_DSET *d = PLIV_LoadDXDset_eng(Name, verb);
  WorkErrLog_s();
  return d;
}

PLIV_DSET *PLIV_LoadDXDset_ns(const char *Name, int verb) {
  PLIV_DSET *d = PLIV_LoadDXDset_eng(Name, verb);
  WorkErrLog_ns();
  return d;
}
