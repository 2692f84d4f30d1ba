/*
 * Reads number tables from open streams and picks header text out of 1D files. Standard input can
 * be consumed only once, so mri_read_1D_stream keeps a copy of the first table read from it and
 * answers later requests from that copy, until mri_1D_stdin_forget drops it. The stdin helpers all
 * rest on this cache. The two header readers work apart from it: one returns the leading comment
 * lines as text, the other splits the first line with content into words.
 */
#include "image/files/mri_1D_pipe.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "image/files/mri_read_1D.h"
#include "image/image.h"
#include "image/integer_lists.h"
#include "runtime/file_name_lists.h"
#include "runtime/messages.h"
#include "runtime/runtime.h"
#include "runtime/trace.h"

namespace {

constexpr int kStreamLine = 131072;  // line buffer of the stream reader
constexpr int kStreamCols = 10000;   // most values of one stream row
constexpr int kHeaderLine = 32222;   // line buffer of the header readers

// Owned here; callers get copies, so they may change or free theirs freely.
MRI_IMAGE *g_stdin_table = nullptr;  // the cached standard-input table

bool skip_line(const char *line) {
  while (*line != '\0' && std::isspace(static_cast<unsigned char>(*line))) ++line;
  return *line == '\0' || *line == '#';
}

// Reads up to maxv numbers from line (each optionally followed by one
// comma) into out; returns the count.
int read_row(const char *line, float *out, int maxv) {
  int n = 0;
  const char *p = line;
  // Stops at the first text that is no number. "1, 2,3 x 4" gives 3 values, and "1,,2" gives 1,
  // because only one comma is passed over after a number.
  while (n < maxv) {
    char *end = nullptr;
    double v = std::strtod(p, &end);
    if (end == p) break;
    out[n++] = static_cast<float>(v);
    p = end;
    if (*p == ',') ++p;
    if (*p == '\0') break;
  }
  return n;
}

// Leaves room for one character after each name: "stdin'" matches, while "stdin.1D" is an ordinary
// file.
bool names_stdin(const char *name) {
  const size_t n = std::strlen(name);
  if (name[0] == '-' && n <= 2) return true;
  if (n <= 6 && std::strncmp(name, "stdin", 5) == 0) return true;
  if (n <= 9 && std::strncmp(name, "/dev/fd0", 8) == 0) return true;
  return false;
}

}  // namespace

MRI_IMAGE *mri_read_1D_pipe(FILE *fp) {
  return mri_read_1D_stream(fp, fp == stdin ? "standard input" : "the input stream");
}

MRI_IMAGE *mri_read_1D_stream(FILE *fp, const char *name) {
  ENTRY("mri_read_1D_pipe");
  if (fp == nullptr) RETURN(nullptr);
  if (fp == stdin && g_stdin_table != nullptr) {
    ININFO_message("copying im_stdin");
    RETURN(mri_copy(g_stdin_table));
  }

  std::vector<char> lbuf(kStreamLine);
  std::vector<float> row(kStreamCols);
  std::vector<float> all;
  int nc = 0, nr = 0;
  // A writer that never ends would fill the memory: the stream is read up
  // to the byte limit, and its table (rows filled out to nc values) is
  // kept within as many floats as those bytes hold.
  const long long max_bytes = mri_1D_pipe_byte_limit();
  long long bytes = 0;
  while (ornu_fgets(lbuf.data(), kStreamLine, fp) != nullptr) {
    // Comment and blank lines count towards the limit too, so a stream of nothing else also comes
    // to an end.
    bytes += static_cast<long long>(std::strlen(lbuf.data()));
    if (bytes > max_bytes) {
      ERROR_message("mri_read_1D_pipe: %s is not read: it holds more than %lld bytes", name, max_bytes);
      RETURN(nullptr);
    }
    if (skip_line(lbuf.data())) continue;
    // The byte count alone does not bound the table: after a first row of 1000 values, a line
    // holding just "1" still adds 1000 floats.
    if (static_cast<long long>(all.size() + static_cast<size_t>(nc)) * static_cast<long long>(sizeof(float)) >
        max_bytes) {
      ERROR_message("mri_read_1D_pipe: %s is not read: its table holds more than %lld values", name,
                    max_bytes / static_cast<long long>(sizeof(float)));
      RETURN(nullptr);
    }
    if (nr == 0) {
      // The first row with content fixes nc for the whole table. Later rows lose any values beyond
      // it.
      nc = read_row(lbuf.data(), row.data(), kStreamCols);
      if (nc == 0) RETURN(nullptr);
    } else {
      // row is reused, so without the zeros a short line would keep values of the line before.
      std::fill(row.begin(), row.begin() + nc, 0.0f);
      read_row(lbuf.data(), row.data(), nc);
    }
    all.insert(all.end(), row.begin(), row.begin() + nc);
    ++nr;
  }
  if (nr == 0) RETURN(nullptr);

  MRI_IMAGE *im = mri_new(nc, nr, MRI_float);
  std::memcpy(mri_float_ptr(im), all.data(), all.size() * sizeof(float));
  // The data was gathered line by line, with nx = nc. Transposing makes each text column a run
  // along x: three lines of two numbers end as nx = 3, ny = 2. A single line stays as it is, one
  // run of nc values.
  if (nr > 1) {
    MRI_IMAGE *t = mri_transpose(im);
    mri_free(im);
    im = t;
  }
  if (im != nullptr && fp == stdin) {
    mri_add_name("stdin", im);
    // A second copy is stored because im itself goes to the caller.
    g_stdin_table = mri_copy(im);
  }
  RETURN(im);
}

MRI_IMAGE *mri_1D_pipe_stdin(void) { return mri_read_1D_pipe(stdin); }

MRI_IMAGE *mri_1D_stdin_copy(void) {
  if (g_stdin_table == nullptr) {
    // This read is made for its side effect of filling the cache; its own result is freed and a
    // copy handed out below.
    MRI_IMAGE *im = mri_read_1D_pipe(stdin);
    if (im == nullptr) return nullptr;
    mri_free(im);
  }
  return mri_copy(g_stdin_table);
}

// The next request reads from the stream itself again, wherever it then stands.
void mri_1D_stdin_forget(void) {
  mri_free(g_stdin_table);
  g_stdin_table = nullptr;
}

// Returns a new image and leaves im alone. Rows a b c and d e f transpose to a d, b e, c f and
// come out as one row a d b e c f. Only the dimensions are rewritten, and nxy must follow them.
MRI_IMAGE *mri_1D_flatten_transposed(MRI_IMAGE *im) {
  MRI_IMAGE *t = mri_transpose(im);
  if (t == nullptr) return nullptr;
  t->nx = t->nx * t->ny;
  t->ny = 1;
  t->nxy = t->nx;
  return t;
}

char *mri_read_1D_headerlines(const char *name) {
  ENTRY("mri_read_1D_headerlines");
  if (name == nullptr || name[0] == '\0' || std::strncmp(name, "1D:", 3) == 0) RETURN(nullptr);
  FILE *fp = nullptr;
  const bool from_stdin = names_stdin(name);
  if (from_stdin) {
    fp = stdin;
  } else {
    fp = std::fopen(name, "r");
    if (fp == nullptr) {
      ERROR_message("mri_read_1D_headerlines: couldn't open file %s", name);
      RETURN(nullptr);
    }
  }
  std::vector<char> lbuf(kHeaderLine);
  std::string text;
  bool any = false;
  while (ornu_fgets(lbuf.data(), kHeaderLine, fp) != nullptr) {
    // Only the unbroken run of '#' lines at the top counts; even a blank line ends it.
    if (lbuf[0] != '#') break;
    text += lbuf.data();
    any = true;
  }
  // Standard input belongs to the whole process and stays open.
  if (!from_stdin) std::fclose(fp);
  if (!any) RETURN(nullptr);
  char *out = static_cast<char *>(std::malloc(text.size() + 1));
  if (out != nullptr) std::memcpy(out, text.c_str(), text.size() + 1);
  RETURN(out);
}

THD_STRING_LIST *mri_read_1D_headerline(const char *name, int allow_sel) {
  ENTRY("mri_read_1D_headerline");
  if (name == nullptr || name[0] == '\0' || names_stdin(name) || std::strncmp(name, "1D:", 3) == 0) RETURN(nullptr);
  std::string copy(name);
  // A closing quote mark is not part of the file name, so it goes before the name is cut at its
  // selectors.
  if (copy.back() == '\'') copy.pop_back();
  if (copy.empty() || copy[0] == '[' || copy[0] == '{') RETURN(nullptr);
  const size_t cpos = copy.find('[');
  // npos is the largest size_t, so the minimum is the first bracket of either kind, or the whole
  // name when there is none: "a.1D{0..3}[1]" gives "a.1D".
  std::string file = copy.substr(0, std::min(cpos, copy.find('{')));

  FILE *fp = std::fopen(file.c_str(), "r");
  if (fp == nullptr) {
    ERROR_message("mri_read_1D_headerline: couldn't open file %s", file.c_str());
    RETURN(nullptr);
  }
  std::vector<char> lbuf(kHeaderLine);
  const char *text = nullptr;
  while (ornu_fgets(lbuf.data(), kHeaderLine, fp) != nullptr) {
    const char *p = lbuf.data();
    if (*p == '#') ++p;
    while (*p != '\0' && std::isspace(static_cast<unsigned char>(*p))) ++p;
    if (*p != '\0') {
      // Points into lbuf, which must therefore stay unchanged until the words are split off.
      text = p;
      break;
    }
  }
  std::fclose(fp);
  if (text == nullptr) RETURN(nullptr);

  std::vector<std::string> words;
  {
    const char *p = text;
    while (*p != '\0') {
      while (*p != '\0' && std::isspace(static_cast<unsigned char>(*p))) ++p;
      const char *q = p;
      while (*q != '\0' && !std::isspace(static_cast<unsigned char>(*q))) ++q;
      if (q > p) words.emplace_back(p, q);
      p = q;
    }
  }
  if (words.empty()) RETURN(nullptr);

  std::vector<int> pick;
  if (allow_sel && cpos != std::string::npos) {
    int *list = THD_intlist_parse(static_cast<int>(words.size()), copy.c_str() + cpos);
    if (list != nullptr && list[0] > 0) {
      // list[0] is the number of entries, which start at list[1]. With the words t x y, the list
      // 2, 2, 0 picks y and then t. Positions outside the words are dropped.
      for (int i = 1; i <= list[0]; ++i)
        if (list[i] >= 0 && list[i] < static_cast<int>(words.size())) pick.push_back(list[i]);
    }
    std::free(list);
  }
  THD_STRING_LIST *sar = THD_new_string_list();
  // When no valid position was picked, the result falls back to all words instead of an empty
  // list.
  if (cpos != std::string::npos && !pick.empty()) {
    for (int i : pick) THD_add_to_string_list(sar, words[i].c_str());
  } else {
    for (const std::string &w : words) THD_add_to_string_list(sar, w.c_str());
  }
  RETURN(sar);
}
