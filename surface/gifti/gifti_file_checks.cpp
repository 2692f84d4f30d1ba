/*
 * Measures a GIFTI file with expat before gifticlib is allowed to read it, then compares the
 * library's image with the measurements. gifti_read_checked holds the library lock and runs
 * walk_file, whose expat handlers fill one Walk with an ArrayFacts for each DataArray. The first
 * problem found stops the parse and is reported with the file's name. Data are decoded just to be
 * counted and are not kept, so the library decodes them again. A file with external arrays is read
 * through a temporary copy, which is deleted after the read.
 */
#include "surface/gifti/gifti_file_checks.h"

#include <expat.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cctype>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// What a DataArray declares and what its Data element was found to hold.
struct ArrayFacts {
  int encoding = 0;     // GIFTI_ENCODING_*
  int datatype = 0;     // NIfTI datatype code
  int nbyper = 0;       // bytes per value
  long long nvals = 0;  // product of the dimensions
  std::string ext_name, ext_path;
  long long ext_offset = 0;
  // Still 0 at the end of the DataArray when no Data element came, which on_end refuses.
  int data_elements = 0;
  // Where the DataArray start tag stands in the file, and its attributes.
  long long tag_at = 0;
  int tag_len = 0;
  // Kept in file order so that private_copy can write the start tag again with one value changed.
  std::vector<std::pair<std::string, std::string>> attrs;
  // Measured content of the Data element.
  long long count = 0;       // ASCII values, or decoded (inflated) bytes
  long long compressed = 0;  // decoded bytes before inflating
  bool stream_end = false;   // the compressed stream ended
};

// One open element: its name and how often each single child appeared.
struct Frame {
  std::string name;
  std::vector<std::pair<std::string, int>> children;
  // Returns how often the child has now appeared, this time included, so the first call for a name
  // gives 1.
  int bump(const std::string &child) {
    for (auto &c : children)
      if (c.first == child) return ++c.second;
    children.emplace_back(child, 1);
    return 1;
  }
};

// State of one pass over one file. The token fields serve both Data and MatrixData; they can be
// shared because on_start refuses any element inside either, so the two never overlap, and each
// resets them when it begins.
struct Walk {
  XML_Parser parser = nullptr;
  std::string fname, dir;
  std::string problem;  // set once; stops the walk
  std::vector<Frame> stack;
  std::vector<ArrayFacts> arrays;
  // Stays -1 when the GIFTI element has no NumberOfDataArrays, and the final comparison of counts
  // is then skipped.
  long long declared_arrays = -1;
  // Text being gathered (Data, MatrixData) and its state.
  bool in_data = false, in_matrix = false;
  std::string token;
  long long matrix_values = 0;
  bool bad_token = false;
  std::string out_of_range;  // the first value its DataType cannot hold
  // Base64 state: quad is the number of digits gathered in acc (0 to 3 between characters), pad
  // the number of '=' seen. It lives here because a group of four digits may be split between two
  // text callbacks.
  int quad = 0, pad = 0;
  unsigned acc = 0;
  bool bad_chars = false, gz_error = false;
  z_stream zs{};
  bool zs_open = false;

  ~Walk() {
    // Needed when the walk stops in the middle of a compressed Data element, where end_data does
    // not get to close the stream.
    if (zs_open) inflateEnd(&zs);
  }
  // Keeps the first reason and drops later ones. Expat may still deliver a few callbacks after
  // being stopped, so each handler tests problem before doing anything else.
  void fail(const std::string &why) {
    if (!problem.empty()) return;
    problem = why;
    XML_StopParser(parser, XML_FALSE);
  }
  ArrayFacts *current() { return arrays.empty() ? nullptr : &arrays.back(); }
  std::string array_label() const { return "data array " + std::to_string(arrays.size() - 1); }
};

// Where each element of the format may stand, and whether it may repeat
// there.
struct Placement {
  const char *name, *parent;
  bool repeats;
};
// One row for each allowed pair of child and parent, so MetaData has two. GIFTI itself is absent
// because on_start handles the root before it consults this table.
constexpr Placement kPlacements[] = {
    {"MetaData", "GIFTI", false},
    {"MetaData", "DataArray", false},
    {"MD", "MetaData", true},
    {"Name", "MD", false},
    {"Value", "MD", false},
    {"LabelTable", "GIFTI", false},
    {"Label", "LabelTable", true},
    {"DataArray", "GIFTI", true},
    {"CoordinateSystemTransformMatrix", "DataArray", true},
    {"DataSpace", "CoordinateSystemTransformMatrix", false},
    {"TransformedSpace", "CoordinateSystemTransformMatrix", false},
    {"MatrixData", "CoordinateSystemTransformMatrix", false},
    {"Data", "DataArray", false},
};

// Expat passes attributes as alternating names and values ended by a null, hence the step of two.
const char *attr(const XML_Char **atts, const char *name) {
  for (int i = 0; atts[i]; i += 2)
    if (std::strcmp(atts[i], name) == 0) return atts[i + 1];
  return nullptr;
}

// A whole decimal integer in [lo, hi], or false.
bool whole_number(const char *s, long long lo, long long hi, long long &out) {
  if (!s) return false;
  while (std::isspace(static_cast<unsigned char>(*s))) ++s;
  if (!*s) return false;
  // strtoll reports overflow through errno and does not clear it on success, so a value left by an
  // earlier call would refuse a good number.
  errno = 0;
  char *end = nullptr;
  long long v = std::strtoll(s, &end, 10);
  while (end && std::isspace(static_cast<unsigned char>(*end))) ++end;
  // Everything after the digits and trailing spaces must be used up: "12 " is accepted, while
  // "12a" is refused because end stops at the 'a'. On failure out is left untouched.
  if (errno || !end || *end || v < lo || v > hi) return false;
  out = v;
  return true;
}

bool is_integer_type(int dt) {
  switch (dt) {
    case NIFTI_TYPE_UINT8:
    case NIFTI_TYPE_INT8:
    case NIFTI_TYPE_INT16:
    case NIFTI_TYPE_UINT16:
    case NIFTI_TYPE_INT32:
    case NIFTI_TYPE_UINT32:
    case NIFTI_TYPE_INT64:
    case NIFTI_TYPE_UINT64: return true;
    default: return false;
  }
}

// What a word of ASCII data is for an array of a DataType.
enum class Token { kNumber, kNotNumber, kOutOfRange };

// The range of an integer DataType.
void integer_range(int dt, long long &lo, unsigned long long &hi) {
  // The default branch serves UINT64; number_token calls this only for types that is_integer_type
  // accepts.
  switch (dt) {
    case NIFTI_TYPE_UINT8: lo = 0, hi = UINT8_MAX; break;
    case NIFTI_TYPE_INT8: lo = INT8_MIN, hi = INT8_MAX; break;
    case NIFTI_TYPE_INT16: lo = INT16_MIN, hi = INT16_MAX; break;
    case NIFTI_TYPE_UINT16: lo = 0, hi = UINT16_MAX; break;
    case NIFTI_TYPE_INT32: lo = INT32_MIN, hi = INT32_MAX; break;
    case NIFTI_TYPE_UINT32: lo = 0, hi = UINT32_MAX; break;
    case NIFTI_TYPE_INT64: lo = INT64_MIN, hi = INT64_MAX; break;
    default: lo = 0, hi = UINT64_MAX; break;
  }
}

// Whether the text is one number of the array's kind, and one its
// DataType holds: a wider value would be cut to its low bits (256 read as
// a UINT8 gives 0, 2^32 + 11 as a triangle index gives 11).
Token number_token(const std::string &t, int datatype) {
  // The code that gathers words stops adding at 65 characters, so a longer word arrives here with
  // size 65 and is refused without having been stored whole.
  if (t.empty() || t.size() > 64) return Token::kNotNumber;
  errno = 0;
  char *end = nullptr;
  if (is_integer_type(datatype)) {
    long long lo = 0;
    unsigned long long hi = 0;
    integer_range(datatype, lo, hi);
    bool inside = true;
    // The sign picks the parser. strtoull would accept "-1" and wrap it to a huge value, while
    // strtoll could not hold the upper half of UINT64. For INT8, "-129" is below lo = -128 and
    // "128" is above hi = 127, so both are out of range.
    if (t[0] == '-') {
      const long long v = std::strtoll(t.c_str(), &end, 10);
      inside = v >= lo;
    } else {
      const unsigned long long v = std::strtoull(t.c_str(), &end, 10);
      inside = v <= hi;
    }
    if (!end || *end != '\0') return Token::kNotNumber;
    // A number too long even for 64 bits sets errno and is clamped, so errno must be tested beside
    // the range: for UINT64 the clamped value alone would look valid.
    return errno == 0 && inside ? Token::kNumber : Token::kOutOfRange;
  }
  const double v = std::strtod(t.c_str(), &end);
  if (!end || *end != '\0') return Token::kNotNumber;
  // "1e400" overflows to infinity with ERANGE and is out of range. The word "inf" also gives
  // infinity but leaves errno at 0, so it passes as a number.
  if (errno == ERANGE && std::isinf(v)) return Token::kOutOfRange;
  if (errno != 0) return Token::kNotNumber;
  // A double can hold what a float cannot: 1e39 is finite here but above FLT_MAX, about 3.4e38.
  // Infinities and NaN skip this test.
  if (datatype == NIFTI_TYPE_FLOAT32 && std::isfinite(v) && std::fabs(v) > FLT_MAX) return Token::kOutOfRange;
  return Token::kNumber;
}

// Checks the attributes of a DataArray start tag. The array joins w.arrays only after every check
// has passed, so the later steps can rely on a known encoding, a positive value size and a size
// within the cap.
void begin_array(Walk &w, const XML_Char **atts) {
  ArrayFacts a;
  // The array is not in the list yet, so its index is the current size; array_label, used
  // afterwards, subtracts one to give the same number.
  const std::string label = "data array " + std::to_string(w.arrays.size());
  const char *enc = attr(atts, "Encoding");
  a.encoding = enc ? gifti_str2encoding(enc) : 0;
  if (a.encoding < GIFTI_ENCODING_ASCII || a.encoding > GIFTI_ENCODING_MAX)
    return w.fail(label + " has " + (enc ? "an unknown Encoding '" + std::string(enc) + "'" : "no Encoding"));
  const char *dt = attr(atts, "DataType");
  a.datatype = dt ? gifti_str2datatype(dt) : 0;
  int swap = 0;
  if (!dt || a.datatype <= 0 || gifti_datatype_sizes(a.datatype, &a.nbyper, &swap) != 0 || a.nbyper <= 0)
    return w.fail(label + " has " + (dt ? "an unknown DataType '" + std::string(dt) + "'" : "no DataType"));
  long long ndim = 0;
  if (!whole_number(attr(atts, "Dimensionality"), 1, 6, ndim))
    return w.fail(label + " does not give a Dimensionality of 1 to 6");
  long long nvals = 1;
  for (int d = 0; d < ndim; ++d) {
    long long n = 0;
    const std::string key = "Dim" + std::to_string(d);
    if (!whole_number(attr(atts, key.c_str()), 1, 2147483647LL, n))
      return w.fail(label + " does not give " + key + " as a positive size");
    nvals *= n;
    // Further dimensions could only make the product larger, so multiplying stops once the cap is
    // passed. In the normal case Dim0 = 100 and Dim1 = 3 give 300 values, or 1200 bytes as
    // FLOAT32.
    if (nvals > kGiftiArrayCapBytes) break;
  }
  if (nvals > kGiftiArrayCapBytes || nvals * a.nbyper > kGiftiArrayCapBytes)
    return w.fail(label + " declares more than " + std::to_string(kGiftiArrayCapBytes) + " bytes of data");
  a.nvals = nvals;
  if (a.encoding == GIFTI_ENCODING_EXTBIN) {
    const char *name = attr(atts, "ExternalFileName");
    a.ext_name = name ? name : "";
    const std::string ext = "'" + a.ext_name + "'";
    // Without a slash and with the two dot names excluded, the path built below stays directly in
    // the GIFTI file's own directory.
    if (a.ext_name.empty() || a.ext_name == "." || a.ext_name == ".." ||
        a.ext_name.find('/') != std::string::npos)
      return w.fail(label + " names external data file " + ext +
                    ", which is not a plain file name in the GIFTI file's own directory");
    const char *off = attr(atts, "ExternalFileOffset");
    if (off && *off && !whole_number(off, 0, 9223372036854775807LL, a.ext_offset))
      return w.fail(label + " has an ExternalFileOffset that is not a byte count");
    a.ext_path = w.dir.empty() ? a.ext_name : w.dir + "/" + a.ext_name;
    struct stat st{};
    // lstat looks at the link itself where stat would follow it, so the regular-file test below
    // can refuse symbolic links.
    if (lstat(a.ext_path.c_str(), &st) != 0)
      return w.fail(label + " names external data file '" + a.ext_path + "', which cannot be found");
    if (!S_ISREG(st.st_mode))
      return w.fail(label + " names external data file '" + a.ext_path +
                    "', which is not a regular file (symbolic links and devices are refused)");
    const long long need = nvals * a.nbyper;
    // The offset is compared first and then subtracted. Adding need to it could overflow, since
    // offsets up to the largest 64-bit value are accepted above.
    if (a.ext_offset > static_cast<long long>(st.st_size) || static_cast<long long>(st.st_size) - a.ext_offset < need)
      return w.fail(label + " needs " + std::to_string(need) + " bytes from offset " + std::to_string(a.ext_offset) +
                    " of external data file '" + a.ext_path + "', which holds " +
                    std::to_string(static_cast<long long>(st.st_size)) + " bytes");
  }
  // Expat gives the position and length of the event being handled, so they must be taken inside
  // this callback. private_copy cuts the tag out of the file by them.
  a.tag_at = static_cast<long long>(XML_GetCurrentByteIndex(w.parser));
  a.tag_len = XML_GetCurrentByteCount(w.parser);
  for (int i = 0; atts[i]; i += 2) a.attrs.emplace_back(atts[i], atts[i + 1]);
  w.arrays.push_back(a);
}

void begin_data(Walk &w) {
  ArrayFacts *a = w.current();
  if (++a->data_elements > 1) return w.fail(w.array_label() + " has more than one Data element");
  w.in_data = true;
  w.token.clear();
  w.bad_token = false;
  w.out_of_range.clear();
  w.quad = w.pad = 0;
  w.acc = 0;
  w.bad_chars = w.gz_error = false;
  if (a->encoding == GIFTI_ENCODING_B64GZ) {
    // Each compressed array starts its own stream. A failed start is recorded as a stream error,
    // which end_data turns into a refusal.
    w.zs = z_stream{};
    w.zs_open = inflateInit(&w.zs) == Z_OK;
    if (!w.zs_open) w.gz_error = true;
  }
}

// Decoded bytes of a base64 array: counted, or inflated and counted.
void decoded_bytes(Walk &w, const unsigned char *b, size_t n) {
  ArrayFacts *a = w.current();
  if (a->encoding != GIFTI_ENCODING_B64GZ) {
    a->count += static_cast<long long>(n);
    return;
  }
  // Counted even after a stream error, because end_data compares the declared size with the total
  // of compressed bytes.
  a->compressed += static_cast<long long>(n);
  if (w.gz_error) return;
  unsigned char out[16384];
  w.zs.next_in = const_cast<unsigned char *>(b);
  w.zs.avail_in = static_cast<uInt>(n);
  while (w.zs.avail_in > 0) {
    if (a->stream_end) {  // bytes after the end of the compressed stream
      w.gz_error = true;
      return;
    }
    w.zs.next_out = out;
    w.zs.avail_out = sizeof out;
    int rc = inflate(&w.zs, Z_NO_FLUSH);
    // The inflated bytes are overwritten at the next round; just their number is kept. If inflate
    // leaves 16000 of the 16384 bytes free, count grows by 384.
    a->count += static_cast<long long>(sizeof out - w.zs.avail_out);
    if (rc == Z_STREAM_END) {
      // From here on, any further input byte of this array is an error.
      a->stream_end = true;
    } else if (rc != Z_OK) {
      w.gz_error = true;
      return;
    }
    // No need to inflate beyond what the array declares.
    if (a->count > a->nvals * a->nbyper) return;
  }
}

// Gives 0 to 63 for a base64 digit and -1 for anything else. Spaces and '=' do not reach it, since
// data_text handles them first.
int b64_value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

// Closes the current word, if there is one, so runs of spaces add nothing. Unfit words are counted
// too; their flags make the caller refuse the data later. The counter is the array's count for
// Data and matrix_values for a matrix.
void end_token(Walk &w, int datatype, long long &counter) {
  if (w.token.empty()) return;
  const Token kind = number_token(w.token, datatype);
  if (kind == Token::kNotNumber) w.bad_token = true;
  if (kind == Token::kOutOfRange && w.out_of_range.empty()) w.out_of_range = w.token;
  ++counter;
  w.token.clear();
}

void data_text(Walk &w, const XML_Char *s, int len) {
  // Expat may cut the text anywhere, so nothing here assumes whole words: "12" followed by "3 " in
  // the next call must become the single value 123.
  ArrayFacts *a = w.current();
  if (a->encoding == GIFTI_ENCODING_ASCII) {
    for (int i = 0; i < len; ++i) {
      if (std::isspace(static_cast<unsigned char>(s[i])))
        end_token(w, a->datatype, a->count);
      else if (w.token.size() <= 64)
        w.token += s[i];
    }
    return;
  }
  if (a->encoding == GIFTI_ENCODING_EXTBIN) {
    for (int i = 0; i < len; ++i)
      if (!std::isspace(static_cast<unsigned char>(s[i]))) w.bad_chars = true;
    return;
  }
  for (int i = 0; i < len; ++i) {
    char c = s[i];
    if (std::isspace(static_cast<unsigned char>(c))) continue;
    if (c == '=') {
      ++w.pad;
      continue;
    }
    int v = b64_value(c);
    // A digit after padding means the text went on past its end, so it counts as damage just like
    // a foreign character.
    if (v < 0 || w.pad) {
      w.bad_chars = true;
      continue;
    }
    // Each digit adds six bits and four digits give three bytes. "TWFu" has the digits 19, 22, 5
    // and 46 and yields the bytes 77, 97 and 110.
    w.acc = (w.acc << 6) | static_cast<unsigned>(v);
    if (++w.quad == 4) {
      unsigned char b[3] = {static_cast<unsigned char>(w.acc >> 16), static_cast<unsigned char>(w.acc >> 8),
                            static_cast<unsigned char>(w.acc)};
      decoded_bytes(w, b, 3);
      w.quad = 0;
      w.acc = 0;
    }
  }
}

void end_data(Walk &w) {
  w.in_data = false;
  ArrayFacts *a = w.current();
  const std::string label = w.array_label();
  if (a->encoding == GIFTI_ENCODING_ASCII) {
    // The last word may touch the closing tag with no space after it, so it is still waiting in
    // token.
    end_token(w, a->datatype, a->count);
    if (w.bad_token) return w.fail(label + " has ASCII data that are not all numbers of its DataType");
    if (!w.out_of_range.empty())
      return w.fail(label + " holds the value " + w.out_of_range + ", outside the range of its DataType " +
                    gifti_datatype2str(a->datatype));
    if (a->count != a->nvals)
      return w.fail(label + " holds " + std::to_string(a->count) + " values where its dimensions need " +
                    std::to_string(a->nvals));
    return;
  }
  if (a->encoding == GIFTI_ENCODING_EXTBIN) {
    if (w.bad_chars) w.fail(label + " keeps its data in an external file but has text in its Data element");
    return;
  }
  // Two leftover digits hold one byte and three hold two. The shift moves them to where a full
  // group would have them: "TWE=" leaves three digits, is shifted by 6 and yields 77 and 97. A
  // single digit has just six bits and cannot make a byte.
  if (w.quad == 2 || w.quad == 3) {
    unsigned acc = w.acc << (6 * (4 - w.quad));
    unsigned char b[2] = {static_cast<unsigned char>(acc >> 16), static_cast<unsigned char>(acc >> 8)};
    decoded_bytes(w, b, static_cast<size_t>(w.quad - 1));
  } else if (w.quad == 1) {
    w.bad_chars = true;
  }
  // Closed before any of the refusals below can return; clearing the flag keeps the destructor
  // from closing it twice.
  if (w.zs_open) {
    inflateEnd(&w.zs);
    w.zs_open = false;
  }
  if (w.bad_chars) return w.fail(label + " has base64 data that are damaged or truncated");
  const long long want = a->nvals * a->nbyper;
  if (a->encoding == GIFTI_ENCODING_B64GZ) {
    // The floor lets small arrays through whatever their ratio. Dividing the declared size avoids
    // multiplying the compressed count.
    if (want > kGiftiCompressedFloorBytes && want / kGiftiCompressionRatio > a->compressed)
      return w.fail(label + " declares " + std::to_string(want) + " bytes from " + std::to_string(a->compressed) +
                    " compressed bytes, more than " + std::to_string(kGiftiCompressionRatio) +
                    " times as many (refused as implausible)");
    // An unfinished stream is called truncated only if it gave no more than the declared size.
    // Beyond that, decoded_bytes stopped inflating on purpose, and the next check reports the
    // excess.
    if (w.gz_error || (!a->stream_end && a->count <= want))
      return w.fail(label + " has compressed data that are corrupt or truncated");
  }
  // Inflating stops soon after the declared size is passed, so the true total is unknown; the
  // message then says "more than" the declared number instead of giving count.
  if (a->count != want)
    return w.fail(label + " holds " + (a->count > want ? "more than " : "") + std::to_string(a->count > want ? want : a->count) +
                  " bytes where its dimensions need " + std::to_string(want));
}

void XMLCALL on_start(void *ud, const XML_Char *name, const XML_Char **atts) {
  auto &w = *static_cast<Walk *>(ud);
  if (!w.problem.empty()) return;
  const std::string el = name;
  // An empty stack means the root element, which must be GIFTI and has no parent to look up.
  if (w.stack.empty()) {
    if (el != "GIFTI") return w.fail("has <" + el + "> where the GIFTI element should be");
    if (const char *n = attr(atts, "NumberOfDataArrays")) {
      if (!whole_number(n, 0, 1000000, w.declared_arrays))
        return w.fail("has a NumberOfDataArrays that is not a count");
    }
    w.stack.push_back({el, {}});
    return;
  }
  if (w.in_data || w.in_matrix) return w.fail("has an element <" + el + "> inside " + w.stack.back().name);
  Frame &parent = w.stack.back();
  const Placement *place = nullptr;
  bool known = false;
  // Two failures are told apart: a name in no row is unknown to the format, while a known name
  // without a row for this parent is misplaced. A Label directly inside GIFTI is of the second
  // kind.
  for (const Placement &p : kPlacements) {
    if (el != p.name) continue;
    known = true;
    if (parent.name == p.parent) place = &p;
  }
  if (!known) return w.fail("has an element <" + el + "> that is not part of the GIFTI format");
  if (!place) return w.fail("has <" + el + "> inside <" + parent.name + ">, where the GIFTI format does not put it");
  if (parent.bump(el) > 1 && !place->repeats)
    return w.fail("has more than one <" + el + "> inside <" + parent.name + ">");
  // Growing the vector may move its frames, so the parent reference must not be used after this
  // push.
  w.stack.push_back({el, {}});
  if (el == "DataArray") {
    begin_array(w, atts);
  } else if (el == "Data") {
    begin_data(w);
  } else if (el == "MatrixData") {
    w.in_matrix = true;
    w.token.clear();
    w.bad_token = false;
    w.out_of_range.clear();
    w.matrix_values = 0;
  }
}

// The name needs no comparison with the top of the stack, since expat itself rejects an end tag
// that does not match its start tag.
void XMLCALL on_end(void *ud, const XML_Char *name) {
  auto &w = *static_cast<Walk *>(ud);
  if (!w.problem.empty()) return;
  const std::string el = name;
  if (el == "Data") {
    end_data(w);
  } else if (el == "MatrixData") {
    w.in_matrix = false;
    // Matrix words are checked as FLOAT64 whatever the DataType of the array around them.
    end_token(w, NIFTI_TYPE_FLOAT64, w.matrix_values);
    if (w.bad_token || !w.out_of_range.empty() || w.matrix_values != 16)
      w.fail("has a MatrixData that is not 16 numbers");
  } else if (el == "DataArray") {
    if (w.current() && w.current()->data_elements != 1) w.fail(w.array_label() + " has no Data element");
  }
  if (!w.stack.empty()) w.stack.pop_back();
}

// Text outside Data and MatrixData, such as names and values of metadata, is passed over
// unchecked.
void XMLCALL on_text(void *ud, const XML_Char *s, int len) {
  auto &w = *static_cast<Walk *>(ud);
  if (!w.problem.empty()) return;
  if (w.in_data) return data_text(w, s, len);
  if (w.in_matrix) {
    for (int i = 0; i < len; ++i) {
      if (std::isspace(static_cast<unsigned char>(s[i])))
        end_token(w, NIFTI_TYPE_FLOAT64, w.matrix_values);
      else if (w.token.size() <= 64)
        w.token += s[i];
    }
  }
}

// Walks the file; false after a message naming it.
bool walk_file(const char *fname, Walk &w) {
  auto refuse = [&](const std::string &why) {
    std::fprintf(stderr, "** ERROR: GIFTI file '%s' %s\n", fname, why.c_str());
    return false;
  };
  struct stat st{};
  if (stat(fname, &st) != 0) return refuse("cannot be found");
  if (!S_ISREG(st.st_mode)) return refuse("is not a regular file");
  FILE *fp = std::fopen(fname, "rb");
  if (!fp) return refuse("cannot be opened");
  w.fname = fname;
  const char *slash = std::strrchr(fname, '/');
  // The directory of "sub/a.gii" is "sub" and that of "/a.gii" is "/", for which one character is
  // kept. A name without a slash leaves dir empty, and external files are then looked up by their
  // bare names.
  if (slash) w.dir = std::string(fname, static_cast<size_t>(slash == fname ? 1 : slash - fname));
  w.parser = XML_ParserCreate(nullptr);
  if (!w.parser) {
    std::fclose(fp);
    return refuse("could not be read: no memory for the XML parser");
  }
  XML_SetUserData(w.parser, &w);
  XML_SetElementHandler(w.parser, on_start, on_end);
  XML_SetCharacterDataHandler(w.parser, on_text);
  std::vector<char> buf(1 << 16);
  bool parsed = true;
  size_t n;
  do {
    n = std::fread(buf.data(), 1, buf.size(), fp);
    // The read that returns 0 bytes still makes a call, now marked as final; this is how expat
    // notices a document that ends too early. A stop requested by fail also comes back as an error
    // here.
    if (XML_Parse(w.parser, buf.data(), static_cast<int>(n), n == 0) == XML_STATUS_ERROR) {
      parsed = false;
      break;
    }
  } while (n > 0);
  const bool read_error = std::ferror(fp) != 0;
  std::fclose(fp);
  std::string xml_error;
  // An empty problem shows that expat itself gave up, not a handler. The message is built before
  // XML_ParserFree because line and error code come from the parser.
  if (!parsed && w.problem.empty())
    xml_error = "is not well-formed XML (line " + std::to_string(XML_GetCurrentLineNumber(w.parser)) + ": " +
                XML_ErrorString(XML_GetErrorCode(w.parser)) + ")";
  XML_ParserFree(w.parser);
  w.parser = nullptr;
  // A failed read can also look like unfinished XML, so it is reported before the XML error; a
  // problem found by the handlers comes before both.
  if (!w.problem.empty()) return refuse(w.problem);
  if (read_error) return refuse("could not be read to its end");
  if (!xml_error.empty()) return refuse(xml_error);
  if (w.declared_arrays >= 0 && w.declared_arrays != static_cast<long long>(w.arrays.size()))
    return refuse("declares " + std::to_string(w.declared_arrays) + " data arrays but holds " +
                  std::to_string(w.arrays.size()));
  return true;
}

// Expat hands over attribute values with their entities resolved, so they must be escaped again
// before being written into a tag: a&b becomes a&amp;b.
std::string xml_escaped(const std::string &v) {
  std::string out;
  for (char c : v) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

// gifticlib opens external data files by the name in the file, from the
// current directory.  For a file with external arrays it reads instead a
// private copy in which each such name is the checked path in the GIFTI
// file's own directory.  The copy's directory and name, or "" after a
// message.
std::string private_copy(const char *fname, const Walk &w, std::string &tmpdir) {
  std::string text;
  {
    FILE *fp = std::fopen(fname, "rb");
    if (!fp) return "";
    char buf[1 << 16];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, fp)) > 0) text.append(buf, n);
    std::fclose(fp);
  }
  std::string out;
  size_t at = 0;
  for (const ArrayFacts &a : w.arrays) {
    if (a.encoding != GIFTI_ENCODING_EXTBIN) continue;
    const size_t tag = static_cast<size_t>(a.tag_at);
    // The file is read a second time here, so positions taken in the walk are checked against the
    // text now in hand; tags must also follow one another without overlap.
    if (tag < at || tag + static_cast<size_t>(a.tag_len) > text.size()) return "";
    out.append(text, at, tag - at);
    out += "<DataArray";
    for (const auto &[k, v] : a.attrs)
      out += " " + k + "=\"" + xml_escaped(k == "ExternalFileName" ? a.ext_path : v) + "\"";
    out += ">";
    // Copying resumes after the old tag. With a tag at 200 that is 80 bytes long, the text up to
    // 200 is copied, the new tag is written, and the next piece starts at 280.
    at = tag + static_cast<size_t>(a.tag_len);
  }
  out.append(text, at, std::string::npos);
  const char *base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/ornu-gifti-XXXXXX";
  // mkdtemp writes the chosen name over the X's, so it needs a writable buffer with its own
  // terminating null.
  std::vector<char> tmpl(pattern.begin(), pattern.end());
  tmpl.push_back('\0');
  if (!mkdtemp(tmpl.data())) return "";
  tmpdir = tmpl.data();
  const std::string copy = tmpdir + "/copy.gii";
  // O_EXCL makes the call fail if the name already exists, and mode 0600 gives access to the owner
  // alone.
  int fd = open(copy.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
  bool ok = fd >= 0;
  for (size_t done = 0; ok && done < out.size();) {
    // write may take fewer bytes than offered, so the loop goes on from where it stopped.
    ssize_t k = write(fd, out.data() + done, out.size() - done);
    ok = k > 0;
    if (ok) done += static_cast<size_t>(k);
  }
  // close stands first in the expression so that it runs even after a failed write; an error it
  // reports also spoils the copy.
  if (fd >= 0) ok = close(fd) == 0 && ok;
  if (!ok) {
    unlink(copy.c_str());
    rmdir(tmpdir.c_str());
    tmpdir.clear();
    return "";
  }
  return copy;
}

}  // namespace

// One mutex for the whole process, created at the first call. The lock lasts as long as the
// returned object, so the caller must keep it in a variable.
std::unique_lock<std::recursive_mutex> gifti_library_lock() {
  static std::recursive_mutex lock;
  return std::unique_lock<std::recursive_mutex>(lock);
}

gifti_image *gifti_read_checked(const char *fname, int read_data) {
  if (!fname || !*fname) {
    std::fprintf(stderr, "** ERROR: no GIFTI file name given\n");
    return nullptr;
  }
  auto hold = gifti_library_lock();
  Walk w;
  if (!walk_file(fname, w)) return nullptr;
  bool external = false;
  for (const ArrayFacts &a : w.arrays) external = external || a.encoding == GIFTI_ENCODING_EXTBIN;
  std::string tmpdir, copy;
  if (external) {
    copy = private_copy(fname, w, tmpdir);
    if (copy.empty()) {
      std::fprintf(stderr, "** ERROR: GIFTI file '%s': could not prepare the reading of its external data\n", fname);
      return nullptr;
    }
  }
  // At the library's default verbosity (1) it prints notes on valid files (a
  // coordinate system on a triangle array, as nibabel writes them): such a
  // read runs quiet, and only a failed one is repeated aloud for its reasons.
  const int verb = gifti_get_verb();
  if (verb == 1) gifti_set_verb(0);
  gifti_image *gim = gifti_read_image(external ? copy.c_str() : fname, read_data);
  // The caller's level is restored before the possible second attempt, which therefore prints the
  // library's reasons.
  gifti_set_verb(verb);
  if (!gim && verb == 1) gim = gifti_read_image(external ? copy.c_str() : fname, read_data);
  if (external) {
    // Removed only now, because the second attempt reads the same copy.
    unlink(copy.c_str());
    rmdir(tmpdir.c_str());
  }
  if (!gim) {
    std::fprintf(stderr, "** ERROR: GIFTI file '%s' could not be read\n", fname);
    return nullptr;
  }
  // The library parses the file on its own, so its number of arrays and the size of each must
  // agree with the walk before callers may index the data.
  bool ok = gim->numDA == static_cast<int>(w.arrays.size());
  for (int i = 0; ok && i < gim->numDA; ++i) {
    const giiDataArray *da = gim->darray[i];
    ok = da && da->nvals == w.arrays[static_cast<size_t>(i)].nvals;
  }
  if (!ok) std::fprintf(stderr, "** ERROR: GIFTI file '%s': its data arrays were not read as declared\n", fname);
  for (int i = 0; ok && read_data && i < gim->numDA; ++i) {
    if (!gim->darray[i]->data) {
      std::fprintf(stderr, "** ERROR: GIFTI file '%s': data array %d was not read\n", fname, i);
      ok = false;
    }
  }
  if (!ok) {
    // A partly read image is released here; on success the caller owns the image and frees it with
    // gifti_free_image.
    gifti_free_image(gim);
    return nullptr;
  }
  return gim;
}
