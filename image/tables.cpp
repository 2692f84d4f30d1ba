/*
 * Reads delimited text into an element of String columns, turns that into float columns where the
 * cells allow it, converts elements to and from 2-D float images, and writes them back as text.
 * THD_string_table_read is the base: it opens the file, splits the lines and cleans the cells, and
 * row 0 of its result is the header. read_numeric_table calls it with the column selector left
 * alone, moves the header into the labels, fills missing numbers, and applies the selector last,
 * because a selector may name labels. The tsv and csv entry points are thin wrappers that differ
 * in flags, separator and element name. Elements and images returned here belong to the caller.
 */
#include "image/tables.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "image/image.h"
#include "image/integer_lists.h"
#include "image/files/mri_read_1D.h"
#include "image/files/mri_write.h"
#include "markup/ni_columns.h"
#include "markup/ni_strings.h"
#include "markup/ni_write.h"
#include "runtime/runtime.h"


namespace {

constexpr int kLineBuf = 32766;     // longest line with its end and terminator
constexpr int kMaxSelCols = 6666;   // columns a selector is parsed against
constexpr int kRowChunk = 666;      // rows added to the string table at a time

// End and TooLong are kept apart because the line reader returns null for both, and a caller that
// took an overlong line for the end of the file would return a shortened table as if it were
// whole.
enum class LineStatus { Ok, End, TooLong };

// The next line of fp without its end (LF, CR, CR-LF or LF-CR), read by
// the line reader into a buffer of kLineBuf bytes.
LineStatus next_line(FILE *fp, std::vector<char> &buf, std::string &line) {
  line.clear();
  // The overlong query tells about the read just made, so it has to come before another call of
  // the line reader.
  if (ornu_fgets(buf.data(), kLineBuf, fp) == nullptr)
    return ornu_fgets_overlong() ? LineStatus::TooLong : LineStatus::End;
  // The copy stops at the first NUL byte, so a line with a NUL inside keeps the part before it.
  line = buf.data();
  if (!line.empty() && line.back() == '\n') line.pop_back();
  return LineStatus::Ok;
}

// Splits one line at sep; empty cells are kept; a cell starting with a
// double quote (after blanks) runs to its closing quote.  Leading blanks of
// a cell are skipped, trailing ones kept.  Sets `quoted` per cell.
// Empty cells and quoted separators are kept rather than dropped or split:
// either would move the later cells of the row into the wrong columns.
void split_cells(const std::string &line, char sep, std::vector<std::string> &cells,
                 std::vector<bool> &quoted) {
  // Worked example with a comma: a,,"b,c", gives the four cells a, empty, b,c and empty, with
  // `quoted` set for the third alone. An empty line gives one empty cell. The two output vectors
  // stay the same length, since the caller indexes both by column.
  cells.clear();
  quoted.clear();
  size_t i = 0;
  const size_t n = line.size();
  while (true) {
    while (i < n && line[i] != sep && (line[i] == ' ' || (sep != '\t' && line[i] == '\t'))) ++i;
    std::string cell;
    bool q = false;
    if (i < n && line[i] == '"') {
      q = true;
      ++i;
      while (i < n) {
        // Two quotes in a row stand for one, so "a""b" gives a"b, and a single quote closes the
        // cell. With no closing quote the cell runs to the end of the line, since the splitter
        // sees one line at a time.
        if (line[i] == '"') {
          if (i + 1 < n && line[i + 1] == '"') {
            cell.push_back('"');
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        cell.push_back(line[i++]);
      }
      while (i < n && line[i] != sep) cell.push_back(line[i++]);  // text after the quote
    } else {
      while (i < n && line[i] != sep) cell.push_back(line[i++]);
    }
    cells.push_back(cell);
    quoted.push_back(q);
    if (i >= n) break;
    ++i;  // the separator
    if (i >= n) {
      cells.emplace_back();  // a separator at the end leaves an empty last cell
      quoted.push_back(false);
      break;
    }
  }
}

// Byte cleanup of THD_table_strip_chars without a removal set.
void clean_bytes(std::string &s, const char *strip) {
  std::string out;
  out.reserve(s.size());
  const size_t n = s.size();
  for (size_t i = 0; i < n; ++i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    // 0xC2 is the first byte of the two-byte no-break space C2 A0. Before any other byte it is
    // dropped alone, and the byte after it gets its own pass, where a UTF-8 continuation byte
    // fails the range test below.
    if (c == 0xC2) {
      if (i + 1 < n && static_cast<unsigned char>(s[i + 1]) == 0xA0) {
        out.push_back(' ');
        ++i;
      }
      continue;
    }
    if (c < 0x20 || c > 0x7E) continue;
    // c is at least 0x20 here, so strchr cannot match the terminator of `strip` by accident.
    if (strip != nullptr && std::strchr(strip, static_cast<char>(c)) != nullptr) continue;
    out.push_back(static_cast<char>(c));
  }
  s.swap(out);
}

// The tests ignore case, and NAN and INF are compared as prefixes, so "nan" and "Infinity" both
// count. The prefixes would also catch words such as "Nancy"; the caller therefore asks only after
// it has found the whole column numeric.
bool is_missing(const char *s) {
  if (s == nullptr || s[0] == '\0') return true;
  return strcasecmp(s, "N/A") == 0 || strncasecmp(s, "NAN", 3) == 0 || strncasecmp(s, "INF", 3) == 0;
}

// The length limits let one extra character through, as in "stdin:", while a longer name such as
// "stdin_run1.tsv" remains an ordinary file.
bool names_stdin(const char *name) {
  const size_t n = std::strlen(name);
  if (name[0] == '-' && n < 3) return true;
  if (n <= 6 && std::strncmp(name, "stdin", 5) == 0) return true;
  if (n <= 9 && std::strncmp(name, "/dev/fd0", 8) == 0) return true;
  return false;
}

// The cell text of a String column (or null).
const char *string_cell(const NI_element *nel, int col, int row) {
  // The cast is not checked: the column must be of type NI_STRING, or float data would be read as
  // pointers. The string returned still belongs to the element.
  char **cells = static_cast<char **>(nel->vec[col]);
  return cells ? cells[row] : nullptr;
}

NI_element *read_numeric_table(const char *fname, int flags, const char *elname) {
  NI_element *st = THD_string_table_read(fname, flags);
  if (st == nullptr) return nullptr;
  const int R = st->vec_len;
  const int ncol = st->vec_num;
  if (ncol < 1 && R < 3) {
    NI_free_element(st);
    return nullptr;
  }
  // Row 0 holds the labels, so data row r of the result is row r + 1 of the string table.
  const int N = R - 1;
  std::vector<std::string> labels;
  for (int c = 0; c < ncol; ++c) {
    const char *h = string_cell(st, c, 0);
    labels.emplace_back(h ? h : "");
  }

  NI_element *nel = NI_new_data_element(elname, N);
  if (nel == nullptr) {
    NI_free_element(st);
    return nullptr;
  }
  // With a header and no data rows no column is added, and the selector step further down is
  // skipped as well because vec_num is 0.
  if (N > 0) {
    for (int c = 0; c < ncol; ++c) {
      std::vector<char *> cells(static_cast<size_t>(N));
      // These pointers are borrowed from st, which is why st is freed after the column loop and
      // not sooner.
      for (int r = 0; r < N; ++r) cells[r] = const_cast<char *>(string_cell(st, c, r + 1));
      // An empty cell is a missing value, not text.
      int nnum = 0;
      for (int r = 0; r < N; ++r)
        if (cells[r] == nullptr || cells[r][0] == '\0' || NI_count_numbers(1, &cells[r]) == 1) ++nnum;
      // One cell of real text makes the whole column a String column. A column of nothing but
      // empty cells counts as numeric and comes out as zeros.
      if (nnum == N) {
        std::vector<float> vals(static_cast<size_t>(N), 0.0f);
        std::vector<bool> miss(static_cast<size_t>(N), false);
        for (int r = 0; r < N; ++r) {
          if (is_missing(cells[r])) {
            miss[r] = true;
            continue;
          }
          vals[r] = static_cast<float>(std::strtod(cells[r], nullptr));
          // A number too large for strtod, such as 1e999, becomes infinite and is stored as 0. It
          // is not marked missing, so that 0 takes part in the mean.
          if (!std::isfinite(vals[r])) vals[r] = 0.0f;
        }
        // The mean is taken over the present cells first and put into the gaps afterwards, so
        // filled values do not affect it. Cells 1, empty, 3 give sum 4 over 2 cells, fill 2, and
        // the column 1, 2, 3.
        double sum = 0.0;
        int nhave = 0;
        for (int r = 0; r < N; ++r)
          if (!miss[r]) {
            sum += vals[r];
            ++nhave;
          }
        const float fill = nhave > 0 ? static_cast<float>(sum / nhave) : 0.0f;
        for (int r = 0; r < N; ++r)
          if (miss[r]) vals[r] = fill;
        NI_add_column(nel, NI_FLOAT, vals.data());
      } else {
        NI_add_column(nel, NI_STRING, cells.data());
      }
      // The label is set only if the column just added really is number c; after a failed add it
      // would land on another column.
      if (nel->vec_num == c + 1) NI_set_column_label(nel, c, labels[c].c_str());
    }
  }
  NI_free_element(st);

  const char *sel = std::strchr(fname, '[');
  if (sel != nullptr && nel->vec_num > 0) {
    std::vector<char *> labp;
    for (int c = 0; c < nel->vec_num; ++c)
      labp.push_back(nel->vec_label ? nel->vec_label[c] : const_cast<char *>(""));
    // list[0] is the number of columns chosen and the indices follow it, so {2, 0, 3} picks
    // columns 0 and 3. A null or empty list leaves the table with all its columns.
    int *list = THD_intlist_parse_labels(labp.data(), ncol, sel);
    if (list != nullptr && list[0] > 0) {
      NI_element *ext = NI_extract_columns(nel, list[0], list + 1);
      if (ext != nullptr) {
        NI_free_element(nel);
        // The full table is given up only once the extraction has succeeded; otherwise it is
        // returned as it was.
        nel = ext;
      }
    }
    std::free(list);
  }
  return nel;
}

int write_table(const char *fname, NI_element *nel, char sep) {
  if (fname == nullptr || NI_element_type(nel) != NI_ELEMENT_TYPE) return 0;
  // These checks come before the open, so a bad element does not create or empty the output file.
  if (nel->vec_label == nullptr || nel->vec_num < 1) return 0;
  FILE *fp = fopen_output_or_std(fname);
  if (fp == nullptr) return 0;

  // A cell holding the separator, a quote or a line break is quoted, so that it reads back whole.
  auto put_cell = [&](const char *s) {
    const bool need_quote = std::strchr(s, sep) != nullptr || std::strchr(s, '"') != nullptr ||
                            std::strchr(s, '\n') != nullptr || std::strchr(s, '\r') != nullptr;
    if (!need_quote) {
      std::fputs(s, fp);
      return;
    }
    std::fputc('"', fp);
    for (const char *p = s; *p != '\0'; ++p) {
      // Doubling the quote is the inverse of what split_cells does: with a comma as separator the
      // cell a,"b" is written as "a,""b""".
      if (*p == '"') std::fputc('"', fp);
      std::fputc(*p, fp);
    }
    std::fputc('"', fp);
  };

  for (int c = 0; c < nel->vec_num; ++c) {
    if (c > 0) std::fputc(sep, fp);
    put_cell(nel->vec_label[c] ? nel->vec_label[c] : "");
  }
  std::fputc('\n', fp);
  for (int r = 0; r < nel->vec_len; ++r) {
    bool first = true;
    for (int c = 0; c < nel->vec_num; ++c) {
      const int typ = nel->vec_type[c];
      if (typ != NI_FLOAT && typ != NI_STRING) continue;
      if (!first) std::fputc(sep, fp);
      first = false;
      if (typ == NI_FLOAT) {
        // "%g" keeps six significant digits, so 1234567 is written as 1.23457e+06 and reading the
        // file back gives a rounded value.
        std::fprintf(fp, "%g", static_cast<double>(static_cast<float *>(nel->vec[c])[r]));
      } else {
        const char *s = string_cell(nel, c, r);
        put_cell(s ? s : "(null)");
      }
    }
    std::fputc('\n', fp);
  }
  bool ok = !std::ferror(fp);
  // The close is checked too, because buffered text may reach the disk only then, and a full disk
  // would show up here and not in ferror.
  if (fclose_output_or_std(fp) != 0) ok = false;
  if (!ok) ERROR_message("Table: failed writing file %s", fname);
  return ok ? 1 : 0;
}

NI_element *image_to_element(MRI_IMAGE *imin, char **labels, const char *elname) {
  if (imin == nullptr || imin->nz > 1 || imin->nx < 1 || imin->ny < 1) return nullptr;
  // A float image is used in place and other kinds go through a temporary copy. The free at the
  // end compares the two pointers, so the caller's own image is never released.
  MRI_IMAGE *fim = (imin->kind == MRI_float) ? imin : mri_to_float(imin);
  if (fim == nullptr) return nullptr;
  const int nx = fim->nx, ny = fim->ny;
  NI_element *nel = NI_new_data_element(elname, nx);
  const float *far = mri_float_ptr(fim);
  for (int y = 0; y < ny && nel != nullptr; ++y) {
    // Pixel (x, y) lies at x + y * nx, so image row y is contiguous and can be handed over as one
    // column; with nx = 3, column 2 starts at pixel 6.
    NI_add_column(nel, NI_FLOAT, far + static_cast<size_t>(y) * nx);
    char lab[32];
    std::snprintf(lab, sizeof lab, "Col#%d", y);
    NI_set_column_label(nel, y, (labels && labels[y]) ? labels[y] : lab);
  }
  if (fim != imin) mri_free(fim);
  return nel;
}

void set_labels(NI_element *nel, char **labels) {
  if (NI_element_type(nel) != NI_ELEMENT_TYPE || nel->vec_num < 1 || labels == nullptr) return;
  // `labels` must hold at least vec_num entries, as no count is passed along with it.
  for (int c = 0; c < nel->vec_num; ++c) NI_set_column_label(nel, c, labels[c]);
}

}  // namespace

void THD_table_strip_chars(char *str, const char *strip) {
  // A null or empty `strip` leaves the string untouched, including its non-ASCII bytes.
  if (str == nullptr || str[0] == '\0' || strip == nullptr || strip[0] == '\0') return;
  std::string s(str);
  const size_t before = s.size();
  clean_bytes(s, strip);
  // Cleaning drops bytes or turns two into one, so the result with its terminator always fits in
  // the caller's buffer.
  if (s.size() != before || s != str) std::memcpy(str, s.c_str(), s.size() + 1);
}

NI_element *THD_string_table_read(const char *fname, int flags) {
  ENTRY("THD_string_table_read");
  if (fname == nullptr || fname[0] == '\0') {
    ERROR_message("Table: bad filename");
    RETURN(nullptr);
  }
  if (names_stdin(fname)) {
    ERROR_message("Table: stdin not allowed");
    RETURN(nullptr);
  }
  if (std::strncmp(fname, "1D:", 3) == 0) {
    ERROR_message("Table: 1D: not allowed");
    RETURN(nullptr);
  }
  std::string copy(fname);
  if (copy.back() == '\'') copy.pop_back();
  if (copy.empty() || copy[0] == '[' || copy[0] == '{') {
    ERROR_message("Table: '[{' selector at start of filename");
    RETURN(nullptr);
  }
  const char *cb = std::strchr(fname, '[');
  const char *rb = std::strchr(fname, '{');
  // The path ends at the first of '[' and '{', so a.tsv[1,2]{0..3} opens a.tsv. The offsets are
  // taken in fname but hold for `copy` too, since `copy` is fname less at most its last character.
  size_t cut = copy.size();
  if (cb != nullptr) cut = std::min(cut, static_cast<size_t>(cb - fname));
  if (rb != nullptr) cut = std::min(cut, static_cast<size_t>(rb - fname));
  const std::string path = copy.substr(0, cut);
  const bool dbg = ORNU_yesenv("ORNU_DEBUG_TABLE");
  if (dbg) INFO_message("String Table: processing file %s", path.c_str());

  // Opened as the other table readers open a file: a pipe is read within the byte limit, never for ever.
  FILE *fp = mri_1D_open_for_reading(path.c_str());
  if (fp == nullptr) {
    ERROR_message("Table: can't open file");
    RETURN(nullptr);
  }

  // An empty `select` means all columns. The number of columns is not known before the first row
  // is read, so indices are parsed against kMaxSelCols, and one beyond the row gives "N/A" cells
  // further down.
  std::vector<int> select;
  if (cb != nullptr && !(flags & THD_TABLE_NOSELECT)) {
    if (dbg) ININFO_message("  processing column selector '%s'", cb);
    int *list = THD_intlist_parse(kMaxSelCols, cb);
    if (list != nullptr) {
      if (list[0] < 1)
        WARNING_message("Ignoring selector '%s' for table file '%s'", cb, path.c_str());
      else
        select.assign(list + 1, list + 1 + list[0]);
      std::free(list);
    }
  }

  // tab, comma or the default (semicolons and white space)
  char sep = 0;
  // The combined case has to be tested first, or TABS alone would win. With another extension sep
  // stays 0 and the row is split on semicolons and white space.
  if ((flags & THD_TABLE_TABS) && (flags & THD_TABLE_BYEXT)) {
    if (path.size() >= 4 && strcasecmp(path.c_str() + path.size() - 4, ".tsv") == 0)
      sep = '\t';
    else if (path.size() >= 4 && strcasecmp(path.c_str() + path.size() - 4, ".csv") == 0)
      sep = ',';
  } else if (flags & THD_TABLE_TABS) {
    sep = '\t';
  } else if (flags & THD_TABLE_BYEXT) {
    sep = ',';
  }

  // Until the final trim vec_len is the room allocated and nrow the rows filled; the table grows
  // by kRowChunk when the two meet.
  NI_element *nel = NI_new_data_element("ORNU_table", kRowChunk);
  int nrow = 0, ncol = 0;
  std::string line;
  std::vector<char> linebuf(kLineBuf);
  std::vector<std::string> cells;
  std::vector<bool> quoted;
  int lineno = 0;
  bool failed = false;
  while (true) {
    LineStatus stat = next_line(fp, linebuf, line);
    if (stat == LineStatus::End) break;
    // Comment and blank lines are counted as well, so the number in the message is the line's
    // place in the file.
    ++lineno;
    // A line too long fails the read rather than ending it: the rows after it would be lost unseen.
    if (stat == LineStatus::TooLong) {
      ERROR_message("Table: line %d of file %s is longer than %d bytes", lineno, path.c_str(),
                    kLineBuf - 2);
      failed = true;
      break;
    }
    if (line.empty() || line[0] == '#') continue;
    size_t first = 0;
    while (first < line.size() && std::isspace(static_cast<unsigned char>(line[first]))) ++first;
    if (first >= line.size()) continue;
    const std::string text = line.substr(first);
    if (dbg) ININFO_message("  processing row #%d = '%s'", nrow, text.c_str());

    if (sep != 0) {
      split_cells(text, sep, cells, quoted);
    } else {
      cells.clear();
      quoted.clear();
      NI_str_array *sar = NI_decode_string_list(text.c_str(), ";");
      if (sar != nullptr) {
        for (int k = 0; k < sar->num; ++k) {
          cells.emplace_back(sar->str[k]);
          quoted.push_back(false);
        }
        NI_delete_str_array(sar);
      }
    }

    if (nrow == 0) {
      // The first accepted row fixes the number of columns. Later rows are fitted to it: under a
      // header of three cells the row 1,2 becomes 1, 2, N/A, and a fourth cell is left out.
      ncol = select.empty() ? static_cast<int>(cells.size()) : static_cast<int>(select.size());
      for (int c = 0; c < ncol; ++c) NI_add_column(nel, NI_STRING, nullptr);
    }
    if (nrow >= nel->vec_len) NI_alter_veclen(nel, nel->vec_len + kRowChunk);
    for (int c = 0; c < ncol; ++c) {
      const int raw = select.empty() ? c : select[c];
      std::string cell = "N/A";
      if (raw >= 0 && raw < static_cast<int>(cells.size())) {
        cell = cells[raw];
        // Quotes and apostrophes are removed from an unquoted cell, so it's becomes its, but kept
        // in a quoted one, where they are part of the text.
        clean_bytes(cell, quoted[raw] ? nullptr : "\"'");
      }
      NI_insert_string(nel, nrow, c, cell.c_str());
    }
    ++nrow;
  }
  std::fclose(fp);
  if (failed) {
    NI_free_element(nel);
    RETURN(nullptr);
  }
  if (nrow == 0) {
    NI_free_element(nel);
    ERROR_message("Table: no data in file");
    RETURN(nullptr);
  }
  NI_alter_veclen(nel, nrow);
  if (dbg) {
    INFO_message("Table element follows::");
    NI_write_element_tofile("stdout:", nel, NI_TEXT_MODE);
  }
  RETURN(nel);
}

NI_element *THD_read_tsv(const char *fname) {
  ENTRY("THD_read_tsv");
  RETURN(read_numeric_table(fname, THD_TABLE_TABS | THD_TABLE_NOSELECT, "tsv"));
}

NI_element *THD_read_csv(const char *fname) {
  ENTRY("THD_read_csv");
  // The extension decides here: .csv splits at commas, .tsv at tabs, and any other name falls back
  // to semicolons and white space. THD_read_tsv splits at tabs whatever the name.
  RETURN(read_numeric_table(fname, THD_TABLE_TABS | THD_TABLE_NOSELECT | THD_TABLE_BYEXT, "csv"));
}

MRI_IMAGE *THD_zarl_to_mri(NI_element *nel) {
  ENTRY("THD_zarl_to_mri");
  if (NI_element_type(nel) != NI_ELEMENT_TYPE || nel->vec_num < 1 || nel->vec_len < 1)
    RETURN(nullptr);
  std::vector<int> cols;
  // Type codes 0 to 7 are taken as numeric. `cols` keeps the original column numbers, so that
  // values and labels are picked from the same columns when String columns lie between them.
  for (int c = 0; c < nel->vec_num; ++c)
    if (nel->vec_type[c] >= 0 && nel->vec_type[c] <= 7) cols.push_back(c);
  if (cols.empty()) RETURN(nullptr);
  const int nx = nel->vec_len, ny = static_cast<int>(cols.size());
  MRI_IMAGE *im = mri_new(nx, ny, MRI_float);
  float *far = mri_float_ptr(im);
  for (int y = 0; y < ny; ++y)
    for (int x = 0; x < nx; ++x) far[x + static_cast<size_t>(y) * nx] = NI_get_value_float(nel, x, cols[y]);
  if (nel->vec_label != nullptr) {
    std::string com = "LABELS:";
    for (int c : cols) {
      const char *lab = nel->vec_label[c];
      com += '\t';
      // An empty label gets a placeholder so that the number of labels still equals ny and label y
      // belongs to image row y.
      com += (lab != nullptr && lab[0] != '\0') ? lab : "Fred";
    }
    im->comments = strdup(com.c_str());
  }
  RETURN(im);
}

NI_element *THD_mri_to_tsv_element(MRI_IMAGE *imin, char **labels) {
  ENTRY("THD_mri_to_tsv_element");
  RETURN(image_to_element(imin, labels, "tsv"));
}

NI_element *THD_mri_to_csv_element(MRI_IMAGE *imin, char **labels) {
  ENTRY("THD_mri_to_csv_element");
  RETURN(image_to_element(imin, labels, "csv"));
}

int THD_write_tsv(const char *fname, NI_element *nel) {
  ENTRY("THD_write_tsv");
  RETURN(write_table(fname, nel, '\t'));
}

int THD_write_csv(const char *fname, NI_element *nel) {
  ENTRY("THD_write_csv");
  RETURN(write_table(fname, nel, ','));
}

void THD_set_tsv_column_labels(NI_element *nel, char **labels) {
  ENTRY("THD_set_tsv_column_labels");
  set_labels(nel, labels);
  EXRETURN;
}

void THD_set_csv_column_labels(NI_element *nel, char **labels) {
  ENTRY("THD_set_csv_column_labels");
  set_labels(nel, labels);
  EXRETURN;
}
