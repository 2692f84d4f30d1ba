/*
 * Reads text tables of doubles or complex numbers into images. The two 1D readers split a name
 * into file, selectors and a trailing quote, have the matching ascii reader load the file,
 * transpose the result so that a file column is one contiguous run, and then cut out the selected
 * parts. Both ascii readers share one row loop, which takes the line parser as an argument and
 * insists on rows of equal length. The fill value and the zero-text switch live outside these
 * functions, so they must be set before the first line is parsed.
 */
#include "image/files/typed_tables.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "image/files/mri_read_1D.h"
#include "image/floatvec.h"
#include "image/integer_lists.h"
#include "image/mri_transpose.h"
#include "runtime/environ.h"
#include "runtime/messages.h"
#include "runtime/trace.h"

namespace {

constexpr int kLineSize = 5048576;
constexpr int kTokenMax = 63;
// Applies to each counter separately, so a bad first row and bad later rows have eight messages
// each per reader.
constexpr int kMessageLimit = 8;
// A repetition N@V may not take one row past this many values.
constexpr size_t kRowLimit = 100000000;

// Whether the last line the double parser read on this thread failed on text.
thread_local int g_double_text_found = 0;

// The cast matters: the ctype functions are undefined for negative values, which a plain char
// above 127 can have.
inline bool is_blank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }
inline bool is_alpha(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }
inline bool is_digit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

// The float parser's rules with doubles throughout.
bool parse_doubles(char *line, std::vector<double> &vals) {
  // Clearing first means that a null or empty line cannot leave the previous row's values behind.
  vals.clear();
  if (line == nullptr || line[0] == '\0') return false;
  g_double_text_found = 0;
  const double fill = mri_1D_get_fill_value();
  const int zero_text = mri_1D_get_zero_text();
  const size_t len = std::strlen(line);
  // Rewrites the caller's line in place. Commas, colons and an 'i' right after a digit become
  // blanks, so "1,2" gives two values and "3+4i" gives 3 and 4. Runs of two or more letters are
  // stepped over so that an 'i' inside a word stays; a lone letter, as in 1e5, is kept for the
  // number parser.
  for (size_t i = 0; i < len; ++i) {
    if (is_alpha(line[i]) && i + 1 < len && is_alpha(line[i + 1])) {
      while (i < len && is_alpha(line[i])) ++i;
      continue;
    }
    const char c = line[i];
    if (c == ',' || c == ':') {
      line[i] = ' ';
    } else if (c == 'i' && i > 0 && is_digit(line[i - 1])) {
      line[i] = ' ';
    }
  }
  // Lines of plain numbers take the short strtod loop; one letter, '*' or '@' anywhere sends the
  // whole line through the token loop, so "1e5 2" goes that way too.
  bool tokenize = false;
  for (size_t i = 0; i < len && !tokenize; ++i) {
    const char c = line[i];
    tokenize = is_alpha(c) || c == '*' || c == '@';
  }
  if (!tokenize) {
    const char *p = line;
    while (*p != '\0') {
      while (*p != '\0' && is_blank(*p)) ++p;
      if (*p == '\0') break;
      char *end = nullptr;
      const double v = std::strtod(p, &end);
      // strtod made no progress, so going on would loop for ever. The values found before this
      // point are kept.
      if (end == p) break;
      vals.push_back(v);
      p = end;
    }
    return !vals.empty();
  }
  size_t pos = 0;
  char tok[kTokenMax + 1];
  while (pos < len) {
    while (pos < len && is_blank(line[pos])) ++pos;
    if (pos >= len) break;
    const size_t tstart = pos;
    int nt = 0;
    while (pos < len && !is_blank(line[pos]) && nt < kTokenMax) tok[nt++] = line[pos++];
    tok[nt] = '\0';
    // A text token fails the whole line, except that '#' starts a comment and keeps the values
    // before it. With the zero-text switch on, this test is skipped and a word falls through to
    // the fill value below.
    if (!zero_text && mri_1D_char_is_text(line, static_cast<int>(tstart))) {
      if (tok[0] == '#') break;
      g_double_text_found = 1;
      vals.clear();
      return false;
    }
    if (tok[0] == '*' || is_alpha(tok[0])) {
      vals.push_back(fill);
    } else if (std::strchr(tok, '@') != nullptr) {
      char *end = nullptr;
      long count = std::strtol(tok, &end, 10);
      if (count < 1) count = 1;
      // Checked before the insert, so a count such as 2000000000 is refused with a message instead
      // of asking for the memory.
      if (static_cast<size_t>(count) > kRowLimit - vals.size()) {
        ERROR_message("1D table: repetition '%s' makes a row longer than %zu values", tok, kRowLimit);
        vals.clear();
        return false;
      }
      double value = 0.0;
      if (*end != '\0') {
        const char *vp = end + 1;
        value = (*vp == '*') ? fill : std::strtod(vp, nullptr);
      }
      vals.insert(vals.end(), static_cast<size_t>(count), value);
    } else {
      vals.push_back(std::strtod(tok, nullptr));
    }
  }
  return !vals.empty();
}

// Row-parse message counters of one reader.
// Per process, whichever thread reads.
struct MessageCounts {
  // Atomic because readers on different threads count into the same object.
  std::atomic<int> first{0};
  std::atomic<int> later{0};
};

void parse_message(MessageCounts &mc, int row, const char *path, const char *line) {
  std::atomic<int> &count = (row == 0) ? mc.first : mc.later;
  if (count >= kMessageLimit) return;
  std::string shown = line ? line : "";
  // Long lines are cut to 60 characters plus the dots. The text is the line as the parser left it,
  // with separators already blanked.
  if (shown.size() > 64) shown = shown.substr(0, 60) + " ...";
  std::fprintf(stderr,
               "\n** Error: Failed parsing data row %d of 1D file '%.44s'\n"
               "          Check for illegal non-numeric characters in:\n"
               "          '%s'\n",
               row, path, shown.c_str());
  // The hint about zero text comes only while the counter is still 0.
  if (count == 0)
    std::fprintf(stderr,
                 "          You can have text entries set to 0 with -ok_1D_text or by \n"
                 "          setting environment variable ORNU_1D_ZERO_TEXT to YES.\n");
  ++count;
}

MessageCounts g_double_msgs, g_complex_msgs;

// Parsers returning the values of one line as doubles (double or float
// precision); false with text set when the line failed on text.
bool line_as_doubles(char *line, std::vector<double> &vals, bool &text) {
  const bool ok = parse_doubles(line, vals);
  text = !ok && g_double_text_found;
  return ok;
}

// The parser's vector is owned here: its values are copied out and it is freed before returning. A
// vector without values counts as a failure that is not due to text.
bool line_as_floats(char *line, std::vector<float> &vals, bool &text) {
  vals.clear();
  floatvec *fv = mri_1D_parse_floats(line);
  if (fv == nullptr) {
    text = mri_1D_text_found() != 0;
    return false;
  }
  text = false;
  if (fv->values != nullptr) vals.assign(fv->values, fv->values + fv->n);
  free_floatvec(fv);
  return !vals.empty();
}

// Reads every row of fp with parse; rows must all be as long as the first.
// Returns the values row after row (nc per row) or false after a message.
template <typename T, typename Parse>
bool read_rows(FILE *fp, const char *path, const char *who, MessageCounts &mc, Parse parse, std::vector<T> &rows,
               size_t &nc, int &nr, bool &nothing, bool (*first_line_ok)(size_t nc) = nullptr) {
  // About five million characters, so the buffer is on the heap rather than the stack.
  std::vector<char> buf(kLineSize, '\0');
  mri_1D_read_line(nullptr, 0, nullptr);
  std::vector<T> vals;
  bool text = false;
  nothing = false;
  nr = 0;
  char *line = mri_1D_read_line(buf.data(), kLineSize, fp);
  if (line == nullptr) {
    nothing = true;
    return false;
  }
  // The first line is parsed once only to learn the row length. A failure on text is reported; any
  // other failure just means there is no data.
  if (!parse(line, vals, text)) {
    if (text)
      parse_message(mc, 0, path, line);
    else
      nothing = true;
    return false;
  }
  nc = vals.size();
  // Runs before the remaining rows are read, so an unsuitable table is refused after one line.
  if (first_line_ok != nullptr && !first_line_ok(nc)) return false;
  // Goes back so that the loop reads row 0 again and stores it; the stream must therefore support
  // rewinding.
  std::rewind(fp);
  while ((line = mri_1D_read_line(buf.data(), kLineSize, fp)) != nullptr) {
    if (line[0] == '\0') break;
    if (!parse(line, vals, text)) {
      if (text) {
        parse_message(mc, nr, path, line);
        return false;
      }
      // A line that yields no values, without being text, ends the table, and the rows before it
      // are kept. Text, by contrast, fails the whole read.
      break;
    }
    // Equal lengths guarantee that rows holds exactly nc * nr values, which the callers rely on
    // when they copy it into an image in one piece.
    if (vals.size() != nc) {
      ERROR_message("%s: data row %d of file %s has %d values, but row 0 has %d", who, nr, path,
                    static_cast<int>(vals.size()), static_cast<int>(nc));
      return false;
    }
    rows.insert(rows.end(), vals.begin(), vals.end());
    ++nr;
  }
  if (nr == 0) nothing = true;
  return nr > 0;
}

// Takes over im and frees it; the caller must use only the returned image.
MRI_IMAGE *transpose_free(MRI_IMAGE *im) {
  if (im == nullptr) return nullptr;
  MRI_IMAGE *t = mri_transpose(im);
  mri_free(im);
  return t;
}

// The shared selector and naming steps of the double and complex readers.
MRI_IMAGE *read_selected(const char *name, bool complex_kind) {
  const char *who = complex_kind ? "mri_read_complex_1D" : "mri_read_double_1D";
  if (name == nullptr || name[0] == '\0') return nullptr;
  std::string copy = name;
  const char last = copy.back();
  // The quote is removed before the name is split, but remembered in last, because the transpose
  // it asks for must come after the selectors.
  if (last == '\'') copy.pop_back();
  if (copy.compare(0, 3, "1D:") == 0) {
    ERROR_message(complex_kind ? "Somebody was too lazy to allow this option here."
                               : "Somebody nameless was too lazy to allow this option here.");
    return nullptr;
  }
  // A name that starts with a selector has no file part.
  if (name[0] == '[' || name[0] == '{') {
    ERROR_message("Illegal filename in %s('%s')\n", who, name);
    return nullptr;
  }
  const size_t cpos = copy.find('['), rpos = copy.find('{');
  // The file name ends at whichever bracket comes first. npos is the largest size_t, so an absent
  // bracket never wins the minimum, and the two selectors may stand in either order.
  const std::string file = copy.substr(0, std::min({cpos, rpos, copy.size()}));
  MRI_IMAGE *raw = complex_kind ? mri_read_complex_ascii(file.c_str()) : mri_read_double_ascii(file.c_str());
  if (raw == nullptr) return nullptr;
  MRI_IMAGE *im = transpose_free(raw);
  if (im == nullptr) {
    std::fprintf(stderr, "Failed to transpose image\n");
    return nullptr;
  }
  // After the transpose nx is the number of file rows and ny the number of file columns: five
  // lines of three values give 5 x 3. Column selectors are therefore checked against ny and row
  // selectors against nx.
  const int nx = im->nx, ny = im->ny;
  int *clist = nullptr, *rlist = nullptr;
  // A selector that does not parse fails the read: handing back the whole
  // table would give the caller data it did not ask for.
  if (cpos != std::string::npos) {
    clist = THD_intlist_parse(ny, copy.c_str() + cpos);
    if (clist == nullptr) {
      ERROR_message("%s: bad column selector in %s", who, name);
      mri_free(im);
      return nullptr;
    }
  }
  if (rpos != std::string::npos) {
    rlist = THD_intlist_parse(nx, copy.c_str() + rpos);
    if (rlist == nullptr) {
      ERROR_message("%s: bad row selector in %s", who, name);
      std::free(clist);
      mri_free(im);
      return nullptr;
    }
  }
  // Element 0 of a list is its length and the indices follow from element 1. They are checked here
  // because the copies below use them as offsets without another test; with ny = 3, only 0 to 2
  // pass.
  for (int j = 1; clist != nullptr && j <= clist[0]; ++j) {
    if (clist[j] < 0 || clist[j] >= ny) {
      std::fprintf(stderr, "*** Out-of-range subvector [list] in %s: %s\n", who, name);
      std::free(clist);
      std::free(rlist);
      mri_free(im);
      return nullptr;
    }
  }
  for (int i = 1; rlist != nullptr && i <= rlist[0]; ++i) {
    if (rlist[i] < 0 || rlist[i] >= nx) {
      std::fprintf(stderr, "*** Out-of-range subsampling {list} in %s: %s\n", who, name);
      std::free(clist);
      std::free(rlist);
      mri_free(im);
      return nullptr;
    }
  }
  const size_t ps = static_cast<size_t>(im->pixel_size);
  // A column is nx neighbouring pixels, so it is copied in one memcpy. The list sets the order:
  // the indices 2, 0 put file column 2 first. A list of length 0 leaves the image as it is.
  if (clist != nullptr && clist[0] > 0) {
    const int nc = clist[0];
    MRI_IMAGE *sel = mri_new(nx, nc, im->kind);
    auto *src = static_cast<char *>(mri_data_pointer(im));
    auto *dst = static_cast<char *>(mri_data_pointer(sel));
    for (int j = 0; j < nc; ++j)
      std::memcpy(dst + static_cast<size_t>(j) * nx * ps, src + static_cast<size_t>(clist[j + 1]) * nx * ps, ps * nx);
    mri_free(im);
    im = sel;
  }
  if (rlist != nullptr && rlist[0] > 0) {
    // The sizes are taken again from im, since the column step may have replaced it. That step
    // leaves nx alone, so the row indices checked above still hold.
    const int nr = rlist[0], cny = im->ny, cnx = im->nx;
    MRI_IMAGE *sel = mri_new(nr, cny, im->kind);
    auto *src = static_cast<char *>(mri_data_pointer(im));
    auto *dst = static_cast<char *>(mri_data_pointer(sel));
    for (int j = 0; j < cny; ++j)
      for (int i = 0; i < nr; ++i)
        std::memcpy(dst + (static_cast<size_t>(j) * nr + i) * ps,
                    src + (static_cast<size_t>(j) * cnx + rlist[i + 1]) * ps, ps);
    mri_free(im);
    im = sel;
  }
  std::free(clist);
  std::free(rlist);
  // Undoes the first transpose, so that file columns run along x again.
  if (last == '\'') im = transpose_free(im);
  // The image gets the caller's full name, with selectors and quote, not just the path.
  if (im != nullptr) mri_add_name(name, im);
  return im;
}

}  // namespace

void free_doublevec(doublevec *dv) {
  if (dv == nullptr) return;
  std::free(dv->values);
  std::free(dv);
}

// Changes line while parsing. The result comes from malloc and is released with free_doublevec();
// null means that the line gave no values.
doublevec *mri_1D_parse_doubles(char *line) {
  std::vector<double> vals;
  if (!parse_doubles(line, vals)) return nullptr;
  auto *dv = static_cast<doublevec *>(std::malloc(sizeof(doublevec)));
  auto *v = static_cast<double *>(std::malloc(sizeof(double) * vals.size()));
  if (dv == nullptr || v == nullptr) ORNU_fatal_stop("mri_1D_parse_doubles", "malloc error");
  std::memcpy(v, vals.data(), sizeof(double) * vals.size());
  dv->n = static_cast<int>(vals.size());
  dv->values = v;
  return dv;
}

MRI_IMAGE *mri_read_double_ascii(const char *path) {
  ENTRY("mri_read_double_ascii");
  // Set from the environment on each call, so a setting made earlier by other code does not last
  // through this function.
  mri_1D_set_zero_text(ORNU_yesenv("ORNU_1D_ZERO_TEXT"));
  if (path == nullptr || path[0] == '\0') RETURN(nullptr);
  if (std::strncmp(path, "1D:", 3) == 0) {
    std::fprintf(stderr, "Somebody was too lazy to allow this option here.\n");
    RETURN(nullptr);
  }
  // Opened as the other table readers open a file: a pipe is read within the byte limit, never for ever.
  FILE *fp = mri_1D_open_for_reading(path);
  if (fp == nullptr) {
    ERROR_message("mri_read_double_ascii: couldn't open file %s", path);
    RETURN(nullptr);
  }
  // The parsers use this for '*' entries, and for words when zero text is on; resetting it keeps
  // an earlier caller's fill value out of this table.
  mri_1D_set_fill_value(0.0f);
  std::vector<double> rows;
  size_t nc = 0;
  int nr = 0;
  bool nothing = false;
  const bool ok =
      read_rows<double>(fp, path, "mri_read_double_ascii", g_double_msgs, line_as_doubles, rows, nc, nr, nothing);
  std::fclose(fp);
  mri_1D_read_line(nullptr, 0, nullptr);
  if (!ok) RETURN(nullptr);
  // One file line is one image row: five lines of three numbers make a 3 x 5 image.
  MRI_IMAGE *im = mri_new(static_cast<int>(nc), nr, MRI_double);
  std::memcpy(mri_double_ptr(im), rows.data(), rows.size() * sizeof(double));
  mri_add_name(path, im);
  RETURN(im);
}

MRI_IMAGE *mri_read_complex_ascii(const char *path) {
  ENTRY("mri_read_complex_ascii");
  if (path == nullptr || path[0] == '\0') RETURN(nullptr);
  if (std::strncmp(path, "1D:", 3) == 0) {
    std::fprintf(stderr, "Somebody was too lazy to allow this option here.\n");
    RETURN(nullptr);
  }
  FILE *fp = mri_1D_open_for_reading(path);
  if (fp == nullptr) {
    ERROR_message("mri_read_complex_ascii: couldn't open file %s", path);
    RETURN(nullptr);
  }
  mri_1D_set_fill_value(0.0f);
  std::vector<float> rows;
  size_t nc = 0;
  int nr = 0;
  bool nothing = false;
  auto even_columns = [](size_t n) {  // decided on the first line
    if (n % 2 == 0) return true;
    std::fprintf(stderr,
                 "\n*** File does not have even number of columns.\n"
                 "    That is a must for complex 1D files.\n");
    return false;
  };
  const bool ok = read_rows<float>(fp, path, "mri_read_complex_ascii", g_complex_msgs, line_as_floats, rows, nc, nr,
                                   nothing, even_columns);
  std::fclose(fp);
  mri_1D_read_line(nullptr, 0, nullptr);
  if (!ok) RETURN(nullptr);
  // Neighbouring values on a line form one complex pixel, real part first, so "1 2 3 4" becomes
  // (1,2) and (3,4). The floats already lie in that order and are copied as they are.
  MRI_IMAGE *im = mri_new(static_cast<int>(nc / 2), nr, MRI_complex);
  std::memcpy(mri_complex_ptr(im), rows.data(), rows.size() * sizeof(float));
  mri_add_name(path, im);
  RETURN(im);
}

MRI_IMAGE *mri_read_double_1D(const char *name) {
  ENTRY("mri_read_double_1D");
  RETURN(read_selected(name, false));
}

// Column indices count complex pairs, so column 1 is made of the numbers at positions 2 and 3 of
// each line.
MRI_IMAGE *mri_read_complex_1D(const char *name) {
  ENTRY("mri_read_complex_1D");
  RETURN(read_selected(name, true));
}
