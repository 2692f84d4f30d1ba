#include "analysis/datatable.h"

#include <fcntl.h>
#include <poll.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "analysis/datatable_alloc.h"
#include "analysis/failure_text.h"
#include "image/files/mri_read_1D.h"  // the byte limit of pipes
#include "runtime/messages.h"

namespace {

constexpr size_t kLogicalMax = 65534;

char *dup_str(const char *s) { return dt_alloc::dup_str(s, " copying a cell"); }
using dt_alloc::alloc_array;
using dt_alloc::fail;

std::string last_error;

bool is_strip_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

std::vector<std::string> split_words(const std::string &s) {
  std::vector<std::string> w;
  size_t i = 0, n = s.size();
  while (i < n) {
    while (i < n && (s[i] == ' ' || s[i] == '\t' || s[i] == '\r' || s[i] == '\n')) i++;
    size_t j = i;
    while (j < n && !(s[j] == ' ' || s[j] == '\t' || s[j] == '\r' || s[j] == '\n')) j++;
    if (j > i) w.emplace_back(s.substr(i, j - i));
    i = j;
  }
  return w;
}

struct Row {
  std::vector<std::string> words;
  int line;
};

// One physical line of fp, without what follows a "#" and without its
// trailing white space, into text; false at the end of the input.  Text
// before a "#" is read only up to kLogicalMax characters (the row limit:
// the caller then refuses the line), so a line without an end (a device,
// a huge file without newlines) never grows memory; a comment of any
// length is passed over.
// `left` counts down the bytes the input may still give (a pipe's limit):
// below 0, the line ends there.
bool read_physical_line(FILE *fp, std::string &text, long long &left) {
  text.clear();
  std::string blanks;  // trailing white space, kept once more text follows
  bool comment = false, any = false;
  int c;
  while ((c = getc(fp)) != EOF) {
    if (--left < 0) break;
    any = true;
    if (c == '\n') break;
    if (comment) continue;
    if (c == '#') {
      comment = true;
    } else if (is_strip_space(static_cast<char>(c))) {
      if (text.size() + blanks.size() < kLogicalMax) blanks += static_cast<char>(c);
    } else {
      text += blanks;
      blanks.clear();
      text += static_cast<char>(c);
      if (text.size() >= kLogicalMax) break;  // the caller refuses the line
    }
  }
  return any;
}

// What a row of the table costs in memory beyond its text, while it is
// read and in the finished table: the row's records, and each cell's
// string, pointer and allocation.  Short rows cost many times their bytes.
constexpr long long kRowCost = 64, kCellCost = 80;

// Opens table file `path` (described in `st`; `what` names it in the
// messages) without waiting on a named pipe that nobody writes: a FIFO's
// first data, or its writer, is waited for as long as the 1-D readers
// wait, and one that no program has opened by then is refused.  Null after
// fail() on failure.
FILE *open_table(const char *path, const char *what, struct stat &st) {
  const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return fail("can't open %s '%s'", what, path);
  if (fstat(fd, &st) != 0) {
    close(fd);
    return fail("can't open %s '%s'", what, path);
  }
  int kept = EOF;  // a byte that came while the writer was looked for
  if (S_ISFIFO(st.st_mode)) {
    pollfd pf{fd, POLLIN, 0};
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(mri_1D_pipe_grace_ms);
    int r;
    while ((r = poll(&pf, 1, (int)std::max<long long>(0, std::chrono::duration_cast<std::chrono::milliseconds>(
                                                               until - std::chrono::steady_clock::now())
                                                               .count()))) < 0 &&
           errno == EINTR) {
    }
    if (r == 0) {
      // nothing came and no writer has closed it: one with no writer reads
      // as its end, one whose writer is there as no data yet
      unsigned char c;
      const ssize_t n = read(fd, &c, 1);
      if (n == 0) {
        close(fd);
        return fail("named pipe %s is not read: nothing was written to it within %d ms", path, mri_1D_pipe_grace_ms);
      }
      if (n == 1) kept = c;
    }
  }
  // Reads wait for data again once open.
  const int flags = fcntl(fd, F_GETFL);
  FILE *fp = flags >= 0 && fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0 ? fdopen(fd, "r") : nullptr;
  if (fp == nullptr) {
    close(fd);
    return fail("can't open %s '%s'", what, path);
  }
  if (kept != EOF) ungetc(kept, fp);
  return fp;
}

// Builds the record from a header and rows of words.
THD_datatable *make_table(const std::vector<std::string> &header,
                          const std::vector<std::vector<std::string>> &rows, const char *source,
                          int from_cmdline) {
  THD_datatable *dt = alloc_array<THD_datatable>(1);
  dt->ncol = (int)header.size();
  dt->nrow = (int)rows.size();
  dt->colname = alloc_array<char *>(header.size());
  for (size_t c = 0; c < header.size(); c++) dt->colname[c] = dup_str(header[c].c_str());
  dt->cell = alloc_array<char *>(header.size() * rows.size());
  for (size_t r = 0; r < rows.size(); r++)
    for (size_t c = 0; c < header.size(); c++)
      dt->cell[r * header.size() + c] = dup_str(rows[r][c].c_str());
  dt->subj_col = dt->inputfile_col = -1;
  dt->source = dup_str(source);
  dt->from_cmdline = from_cmdline;
  return dt;
}

// The columns, row labels and input names a finished table derives from
// its cells (each pointer is left dangling: the caller resets or frees).
void free_derived(THD_datatable *dt) {
  const int nc = dt->ncol, nr = dt->nrow;
  if (dt->numcol)
    for (int c = 0; c < nc; c++) free(dt->numcol[c]);
  free(dt->numcol);
  free(dt->is_numeric);
  if (dt->rowlabel)
    for (int r = 0; r < nr; r++) free(dt->rowlabel[r]);
  free(dt->rowlabel);
  if (dt->inputfile)
    for (int r = 0; r < nr; r++) free(dt->inputfile[r]);
  free(dt->inputfile);
}

}  // namespace

namespace dt_alloc {

void clear_error() { last_error.clear(); }

std::nullptr_t fail(const char *fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  failure_text_set(last_error, fmt, ap);
  va_end(ap);
  return nullptr;
}

}  // namespace dt_alloc

const char *THD_datatable_error(void) { return last_error.c_str(); }

int THD_datatable_is_number(const char *s, double *val) {
  if (!s || !*s) return 0;
  char *end = nullptr;
  double v = strtod(s, &end);
  if (end == s || *end != '\0') return 0;
  if (val) *val = v;
  return 1;
}

THD_datatable *THD_datatable_read(const char *path) { return THD_datatable_read_as(path, "dataTable file"); }

THD_datatable *THD_datatable_read_as(const char *path, const char *what) {
  return THD_datatable_read_needing(path, what, nullptr, nullptr);
}

THD_datatable *THD_datatable_read_needing(const char *path, const char *what, const char *column,
                                          const char *missing) {
  dt_alloc::clear_error();
  if (!path) return fail("can't open %s '%s'", what, "(null)");
  struct stat st;
  FILE *fp = open_table(path, what, st);
  if (!fp) return nullptr;
  // As the 1-D readers: what is not a regular file (a named pipe, a process
  // substitution, a device) gives at most their byte limit, which a writer
  // that never ends would otherwise pass until the memory is full.  The
  // rows of any table may cost as much memory, no more: a file of short
  // rows costs many times its size.
  const bool regular = S_ISREG(st.st_mode);
  const long long limit = mri_1D_pipe_byte_limit();
  long long left = regular ? LLONG_MAX : limit;
  long long cost = 0;
  std::vector<Row> rows;
  std::string logical;
  bool pending = false;
  int start_line = 0, lineno = 0;
  // Physical lines are read whole (a fixed buffer would cut a long line
  // into two rows); the joined row has a length limit.
  std::string text;

  auto complete = [&]() {
    std::vector<std::string> w = split_words(logical);
    if (!w.empty()) {
      cost += kRowCost + kCellCost * (long long)w.size() + 2 * (long long)logical.size();
      rows.push_back(Row{std::move(w), start_line});
    }
    logical.clear();
    pending = false;
  };
  // The header is judged as soon as it is read, before any data row.
  auto header_lacks_column = [&]() {
    if (column == nullptr || missing == nullptr || rows.size() != 1) return false;
    for (const std::string &h : rows[0].words)
      if (strcasecmp(h.c_str(), column) == 0) return false;
    return true;
  };

  auto too_long = [&]() {
    fclose(fp);
    if (S_ISFIFO(st.st_mode)) return fail("named pipe %s is not read: it holds more than %lld bytes", path, limit);
    return fail("%s is not read: it holds more than %lld bytes", path, limit);
  };
  auto too_costly = [&]() {
    fclose(fp);
    const char *what = S_ISFIFO(st.st_mode) ? "named pipe " : "";
    return fail("%s%s is not read: its rows would take more than %lld bytes of memory", what, path, limit);
  };
  while (read_physical_line(fp, text, left)) {
    if (left < 0) return too_long();
    if (cost > limit) return too_costly();
    lineno++;
    bool cont = false;
    if (!text.empty() && text.back() == '\\') {
      text.pop_back();
      cont = true;
    }
    if (!pending) start_line = lineno;
    if (logical.size() + text.size() >= kLogicalMax) {
      fclose(fp);
      return fail("%s '%s': line %d is absurdly long", what, path, lineno);
    }
    logical += ' ';
    logical += text;
    pending = true;
    if (!cont) complete();
    if (header_lacks_column()) {
      fclose(fp);
      return fail("%s", missing);
    }
  }
  if (left < 0) return too_long();
  // A row continued by a backslash on the last line is still a row: the
  // user wrote it, and dropping it would silently lose data.
  if (pending) complete();
  if (header_lacks_column()) {
    fclose(fp);
    return fail("%s", missing);
  }
  if (cost > limit) return too_costly();
  const bool read_error = ferror(fp) != 0;
  fclose(fp);
  if (read_error) return fail("%s '%s' could not be read to its end", what, path);

  if (rows.empty()) return fail("%s '%s' is empty", what, path);
  if (rows.size() == 1) return fail("%s '%s' has a header but no data rows", what, path);
  const std::vector<std::string> &header = rows[0].words;
  const int ncol = (int)header.size();
  std::vector<std::vector<std::string>> data;
  for (size_t r = 1; r < rows.size(); r++) {
    if ((int)rows[r].words.size() != ncol)
      return fail(
          "%s '%s', line %d: found %d columns, but the header has\n"
          "       %d.  A file name containing a space is the usual cause; a\n"
          "       missing value is the other.",
          what, path, rows[r].line, (int)rows[r].words.size(), ncol);
    data.push_back(std::move(rows[r].words));
  }
  THD_datatable *dt = make_table(header, data, path, 0);
  if (!THD_datatable_finish(dt)) {
    THD_datatable_free(dt);
    return nullptr;
  }
  return dt;
}

THD_datatable *THD_datatable_from_argv(int argc, char **argv, int start, const char **stop_opts,
                                       int *nused) {
  if (nused) *nused = 0;
  dt_alloc::clear_error();
  if (!argv || start < 0 || start >= argc) return fail("dataTable: nothing follows the option");
  if (argv[start] && argv[start][0] == '@') {
    THD_datatable *dt = THD_datatable_read(argv[start] + 1);
    if (nused && dt) *nused = 1;
    return dt;
  }
  int end = start;
  for (; end < argc; end++) {
    const char *w = argv[end];
    if (!w) break;
    if (stop_opts && w[0] == '-') {
      bool stop = false;
      for (const char **o = stop_opts; *o; o++)
        if (strcasecmp(w, *o) == 0) {
          stop = true;
          break;
        }
      if (stop) break;
    }
  }
  THD_datatable *dt =
      THD_datatable_from_words(argv + start, end - start, "given on the command line", 1);
  if (nused && dt) *nused = end - start;
  return dt;
}

THD_datatable *THD_datatable_from_words(char **words, int nword, const char *source,
                                        int from_cmdline) {
  dt_alloc::clear_error();
  const char *src = source ? source : "?";
  int hdr_end = -1;
  for (int i = 0; i < nword && words; i++)
    if (words[i] && strcasecmp(words[i], "InputFile") == 0) {
      hdr_end = i;
      break;
    }
  if (hdr_end < 0)
    return fail(
        "dataTable (%s): no 'InputFile' column found in the header.\n"
        "       When the table is given directly on the command line there is\n"
        "       no line structure to count columns with, so 'InputFile' must be\n"
        "       the last column.  Put the table in a file to lift that rule.",
        src);
  const int ncol = hdr_end + 1;
  const int rest = nword - ncol;
  if (rest <= 0) return fail("dataTable (%s): a header but no data rows", src);
  if (rest % ncol != 0)
    return fail(
        "dataTable (%s): %d values after a %d-column header, which is not a\n"
        "       whole number of rows.  A ragged row, or a file name with a\n"
        "       space in it, is the usual cause.",
        src, rest, ncol);
  std::vector<std::string> header;
  for (int c = 0; c < ncol; c++) header.emplace_back(words[c] ? words[c] : "");
  std::vector<std::vector<std::string>> rows((size_t)(rest / ncol));
  for (int k = 0; k < rest; k++) {
    const char *w = words[ncol + k];
    rows[(size_t)(k / ncol)].emplace_back(w ? w : "");
  }
  THD_datatable *dt = make_table(header, rows, source, from_cmdline);
  if (!THD_datatable_finish(dt)) {
    THD_datatable_free(dt);
    return nullptr;
  }
  return dt;
}

THD_datatable *THD_datatable_from_words_plain(char **words, int nword, const char *source) {
  return THD_datatable_from_words(words, nword, source, 0);
}

int THD_datatable_finish(THD_datatable *dt) {
  if (!dt || dt->ncol < 1 || dt->nrow < 1) return 1;
  const int nc = dt->ncol, nr = dt->nrow;
  // a builder may finish a table twice (row selection); start clean
  free_derived(dt);
  dt->inputfile = nullptr;

  dt->subj_col = dt->inputfile_col = -1;
  for (int c = 0; c < nc; c++) {
    if (strcasecmp(dt->colname[c], "Subj") == 0) dt->subj_col = c;
    if (strcasecmp(dt->colname[c], "InputFile") == 0) dt->inputfile_col = c;
  }
  dt->numcol = alloc_array<float *>((size_t)nc);
  dt->is_numeric = alloc_array<int>((size_t)nc);
  for (int c = 0; c < nc; c++) {
    if (c == dt->subj_col || c == dt->inputfile_col) continue;
    float *v = alloc_array<float>((size_t)nr);
    bool ok = true;
    for (int r = 0; r < nr && ok; r++) {
      double d;
      if (THD_datatable_is_number(dt->cell[(size_t)r * nc + c], &d))
        v[r] = (float)d;
      else
        ok = false;
    }
    if (ok) {
      dt->numcol[c] = v;
      dt->is_numeric[c] = 1;
    } else {
      free(v);
    }
  }
  dt->rowlabel = alloc_array<char *>((size_t)nr);
  for (int r = 0; r < nr; r++) {
    if (dt->subj_col >= 0) {
      dt->rowlabel[r] = dup_str(dt->cell[(size_t)r * nc + dt->subj_col]);
    } else {
      char lab[32];
      snprintf(lab, sizeof lab, "row%03d", r + 1);
      dt->rowlabel[r] = dup_str(lab);
    }
  }
  if (dt->inputfile_col < 0) return 1;
  dt->inputfile = alloc_array<char *>((size_t)nr);
  for (int r = 0; r < nr; r++) dt->inputfile[r] = dup_str(dt->cell[(size_t)r * nc + dt->inputfile_col]);
  for (int r = 0; r < nr; r++) {
    if (THD_datatable_is_number(dt->inputfile[r], nullptr)) {
      fail(
          "dataTable (%s): the InputFile column of row %d holds '%s', which\n"
          "       is a number, not a dataset.  The columns are misaligned.%s",
          dt->source ? dt->source : "?", r + 1, dt->inputfile[r],
          dt->from_cmdline == 1 ? "\n       Given directly on the command line, 'InputFile' must be\n"
                                  "       the LAST column.  Put the table in a file to lift that."
                                : "");
      return 0;
    }
  }
  return 1;
}

int THD_datatable_colindex(const THD_datatable *dt, const char *name) {
  if (!dt || !name || !dt->colname) return -1;
  for (int c = 0; c < dt->ncol; c++)
    if (dt->colname[c] && strcasecmp(dt->colname[c], name) == 0) return c;
  return -1;
}

float *THD_datatable_numeric_col(const THD_datatable *dt, const char *name) {
  int c = THD_datatable_colindex(dt, name);
  if (c < 0 || !dt->is_numeric || !dt->numcol || !dt->is_numeric[c]) return nullptr;
  return dt->numcol[c];
}

void THD_datatable_print(const THD_datatable *dt, FILE *fp) {
  if (!dt) return;
  if (!fp) fp = stdout;
  fprintf(fp, "# dataTable from %s: %d rows x %d columns\n", dt->source ? dt->source : "?",
          dt->nrow, dt->ncol);
  for (int c = 0; c < dt->ncol; c++) fprintf(fp, "%-16s", dt->colname[c]);
  fprintf(fp, "\n");
  for (int r = 0; r < dt->nrow; r++) {
    for (int c = 0; c < dt->ncol; c++) fprintf(fp, "%-16s", dt->cell[(size_t)r * dt->ncol + c]);
    fprintf(fp, "\n");
  }
  fprintf(fp, "# numeric columns:");
  for (int c = 0; c < dt->ncol; c++)
    if (dt->is_numeric && dt->is_numeric[c]) fprintf(fp, " %s", dt->colname[c]);
  fprintf(fp, "\n");
}

void THD_datatable_free(THD_datatable *dt) {
  if (!dt) return;
  const int nc = dt->ncol, nr = dt->nrow;
  if (dt->colname)
    for (int c = 0; c < nc; c++) free(dt->colname[c]);
  free(dt->colname);
  if (dt->cell)
    for (size_t k = 0; k < (size_t)nc * (size_t)nr; k++) free(dt->cell[k]);
  free(dt->cell);
  free_derived(dt);
  free(dt->source);
  free(dt);
}
