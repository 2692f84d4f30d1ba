/*
 * Reads a text table with a header line of column labels into a NIML element whose column 0 holds
 * the row labels and whose other columns hold numbers or strings. Both public readers run the same
 * routine with a different reader_kind, which sets the column typing and the message wording. The
 * routine checks the name, splits off a column selector, decodes the header, chooses the columns
 * and then stores the rows one by one. Lines share one buffer, so a line must be decoded before
 * the next is read. Failures print a message and return null; odd cells and repeated row labels
 * just give warnings.
 */
#include "image/labelled_tables.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "image/integer_lists.h"
#include "image/tables.h"
#include "markup/ni_columns.h"
#include "markup/ni_rowtype.h"
#include "markup/ni_write.h"
#include "runtime/environ.h"
#include "runtime/line_reader.h"
#include "runtime/messages.h"
#include "runtime/ni_lists.h"
#include "runtime/trace.h"

namespace {

constexpr int kLineBuf = 32766;
// Rows are added to the element in blocks of this size, and the surplus is trimmed once the row
// count is known.
constexpr int kRowChunk = 666;

// The two readers differ only in their column typing and in a few message
// words.
struct reader_kind {
  // False makes the value columns float from the start; true lets the first data row decide
  // between float and string.
  bool mixed;
  const char *name;          // "Simple" / "Mixed"
  const char *selector_msg;  // a selector at the start of the name
  // short_line and no_line serve as format strings that take the path, so they must keep exactly
  // one %s; the others are printed as plain text.
  const char *first_line, *decode_line, *short_line, *no_line, *no_data;
};

const reader_kind kSimple = {false,
                             "Simple",
                             "Table: '[ or {' selectors at start of filename",
                             "Table: can't read first line",
                             "Table: can't decode first line",
                             "Short table line (missing label or data?) -- %s",
                             "No valid table line found in file %s",
                             "Table: no data lines found"};
const reader_kind kMixed = {true,
                            "Mixed",
                            "Table: '[{' selector at start of filename",
                            "Table: Can't read first line",
                            "Table: Can't decode first line",
                            "short table line (missing label or data?) -- %s",
                            "no valid table line found in file %s",
                            "Table: no data in file"};

// The length limits leave room for one more character, so "-" and "stdin'" count as standard input
// while "stdin.txt" is an ordinary file name.
bool names_stdin(const char *n) {
  const size_t len = strlen(n);
  return (n[0] == '-' && len <= 2) || (strncmp(n, "stdin", 5) == 0 && len <= 6) ||
         (strncmp(n, "/dev/stdin", 10) == 0);
}

bool blank_only(const char *s) {
  for (; *s; s++)
    if (!isspace(static_cast<unsigned char>(*s))) return false;
  return true;
}

void drop_newline(char *s) {
  const size_t n = strlen(s);
  if (n > 0 && s[n - 1] == '\n') s[n - 1] = '\0';
}

// Owns the decoded list and frees it on each way out of the scope; copying is disabled because two
// owners would delete it twice. at() checks neither null nor range, so callers compare with num()
// first.
struct str_array {
  NI_str_array *a = nullptr;
  explicit str_array(const char *text) : a(NI_decode_string_list(text, ";")) {}
  ~str_array() {
    if (a != nullptr) NI_delete_str_array(a);
  }
  str_array(const str_array &) = delete;
  str_array &operator=(const str_array &) = delete;
  int num() const { return a != nullptr ? a->num : 0; }
  const char *at(int k) const { return a->str[k]; }
};

NI_element *read_table(const char *fname, const reader_kind &kind) {
  if (fname == nullptr || fname[0] == '\0') {
    ERROR_message("Table: bad filename");
    return nullptr;
  }
  if (names_stdin(fname)) {
    ERROR_message("Table: stdin not allowed");
    return nullptr;
  }
  if (strncmp(fname, "1D:", 3) == 0) {
    ERROR_message("Table: 1D: not allowed");
    return nullptr;
  }
  std::string copy(fname);
  if (!copy.empty() && copy.back() == '\'') copy.pop_back();
  if (copy.empty() || copy[0] == '[' || copy[0] == '{') {
    ERROR_message("%s", kind.selector_msg);
    return nullptr;
  }
  const size_t cut = copy.find_first_of("[{");
  const std::string path = copy.substr(0, cut);
  // Points into copy, which must therefore stay unchanged while the selector is in use. The path
  // ends at the first bracket of either kind.
  const char *selector = strchr(copy.c_str(), '[');
  const bool dbg = ORNU_yesenv("ORNU_DEBUG_TABLE");
  if (dbg) INFO_message("%s Table: processing file %s", kind.name, path.c_str());
  FILE *fp = fopen(path.c_str(), "r");
  if (fp == nullptr) {
    ERROR_message("Table: can't open file");
    return nullptr;
  }
  std::vector<char> buf(kLineBuf);
  int line_no = 0;
  // line_no counts lines delivered, including blank and comment lines, so that the overlong
  // message can name the line after the last one delivered.
  auto next = [&]() -> char * {
    char *got = ornu_fgets(buf.data(), kLineBuf, fp);
    if (got != nullptr) line_no++;
    return got;
  };

  // The header line.
  char *hdr = nullptr;
  // Blank lines and a lone '#' are passed over; the first line with other content is the header,
  // with or without a leading '#'.
  while (true) {
    char *l = next();
    if (l == nullptr) {
      fclose(fp);
      ERROR_message("%s", kind.first_line);
      return nullptr;
    }
    if (l[0] == '#') l++;
    if (!blank_only(l)) {
      hdr = l;
      break;
    }
  }
  drop_newline(hdr);
  while (isspace(static_cast<unsigned char>(*hdr))) hdr++;
  if (dbg) ININFO_message("  first line = '%s'", hdr);
  str_array labels(hdr);
  if (labels.a == nullptr) {
    fclose(fp);
    ERROR_message("%s", kind.decode_line);
    return nullptr;
  }
  if (dbg) ININFO_message("  found %d labels in first line", labels.num());
  if (labels.num() < 2) {
    fclose(fp);
    // A table needs a row label column and at least one value column, so one label is as much an
    // error as none.
    ERROR_message(labels.num() == 1 ? kind.short_line : kind.no_line, path.c_str());
    return nullptr;
  }
  const int nlab = labels.num();

  // Value columns: the selector's entries after column 0, else 1 onward.
  std::vector<int> cols;
  if (selector != nullptr) {
    if (dbg) ININFO_message("  processing column selector '%s'", selector);
    int *list = THD_intlist_parse(nlab, selector);
    if (list != nullptr) {
      // The list starts with its count and must name column 0 first: "[0,2,3]" arrives as {3, 0,
      // 2, 3} and leaves columns 2 and 3. A selector that fails this, or does not parse, falls
      // back to all value columns below.
      if (list[0] < 2 || list[1] != 0)
        WARNING_message("Ignoring selector '%s' for table file '%s'", selector, path.c_str());
      else
        cols.assign(list + 2, list + 1 + list[0]);
      free(list);
    }
  }
  if (cols.empty())
    for (int c = 1; c < nlab; c++) cols.push_back(c);

  NI_element *nel = NI_new_data_element("ORNU_table", kRowChunk);
  NI_add_column(nel, NI_STRING, nullptr);
  std::string attr = labels.at(0);
  // Labels follow the chosen order, so entry c + 1 here describes element column c + 1, filled
  // from file column cols[c].
  for (int c : cols) attr += std::string(";") + labels.at(c);
  NI_set_attribute(nel, "Labels", attr.c_str());
  std::vector<bool> numeric(cols.size(), true);
  // The mixed reader adds its value columns later, when the first data row has shown their types.
  if (!kind.mixed)
    for (size_t c = 0; c < cols.size(); c++) NI_add_column(nel, NI_FLOAT, nullptr);

  int nrow = 0;
  std::vector<std::string> row_labels;
  bool failed = false;
  for (char *l; !failed && (l = next()) != nullptr;) {
    if (int(strlen(l)) <= 2 * nlab || l[0] == '#' || blank_only(l)) continue;
    while (isspace(static_cast<unsigned char>(*l))) l++;
    drop_newline(l);
    if (dbg) ININFO_message("  processing row #%d = '%s'", nrow, l);
    str_array cells(l);
    if (cells.a == nullptr || cells.num() == 0) continue;
    if (kind.mixed && nrow == 0) {
      // Required because the typing loop below indexes the cells without a check; selected columns
      // are below nlab. Later rows may be shorter.
      if (cells.num() < nlab) {
        ERROR_message("First row of values in '%s' is too short!", path.c_str());
        failed = true;
        break;
      }
      if (dbg) {
        if (selector != nullptr)
          ININFO_message("  deciding format of %d chosen columns", int(cols.size()));
        else
          ININFO_message("  deciding format of %d columns", nlab - 1);
      }
      for (size_t c = 0; c < cols.size(); c++) {
        const char *cell = cells.at(cols[c]);
        char *end = nullptr;
        strtod(cell, &end);
        // Numeric means strtod used up the whole, non-empty cell: "3.5" is, "3.5mm" is not, and
        // "nan" is.
        numeric[c] = end != cell && *end == '\0';
        if (dbg) ININFO_message("  -- col#%d is %s", cols[c], numeric[c] ? "numeric" : "string");
        NI_add_column(nel, numeric[c] ? NI_FLOAT : NI_STRING, nullptr);
      }
    }
    // Must come before the inserts: row index 666 needs the element grown from 666 to 1332 rows.
    if (nrow >= nel->vec_len) NI_alter_veclen(nel, nel->vec_len + kRowChunk);
    NI_insert_string(nel, nrow, 0, cells.at(0));
    row_labels.emplace_back(cells.at(0));
    for (size_t c = 0; c < cols.size(); c++) {
      const int src = cols[c];
      const bool have = src < cells.num();
      if (numeric[c]) {
        float v = 0.0f;
        if (have) {
          char *end = nullptr;
          // The leading number is kept even when the warning follows: "12abc" stores 12 and "abc"
          // stores 0. A missing cell also stores 0.
          v = float(strtod(cells.at(src), &end));
          if (*end != '\0')
            WARNING_message("value '%s' in table file '%s' row #%d col #%d is non-float", cells.at(src), path.c_str(),
                            nrow + 1, src);
        } else {
          WARNING_message("table file '%s' row #%d col #%d : no value present :-(", path.c_str(), nrow + 1, src);
        }
        NI_insert_value(nel, nrow, int(c) + 1, &v);
      } else {
        // A missing string cell becomes "N/A". The copy gives the quote stripping a writable
        // buffer to edit in place.
        std::string s = have ? cells.at(src) : "N/A";
        std::vector<char> cell(s.begin(), s.end());
        cell.push_back('\0');
        THD_table_strip_chars(cell.data(), "\"'");
        NI_insert_string(nel, nrow, int(c) + 1, cell.data());
      }
    }
    // Skipped lines do not count, so the row numbers in messages are data rows, not file lines.
    nrow++;
  }
  const bool overlong = !failed && ornu_fgets_overlong();
  fclose(fp);
  // Refused: ended there as at the file's end, the rows before it would come back as the whole table, the rest lost and the read a success.
  if (overlong) {
    ERROR_message("Table file '%s': line %d is longer than %d bytes", path.c_str(), line_no + 1, kLineBuf - 2);
    failed = true;
  }
  if (failed) {
    NI_free_element(nel);
    return nullptr;
  }
  if (nrow == 0) {
    NI_free_element(nel);
    ERROR_message("%s", kind.no_data);
    return nullptr;
  }
  NI_alter_veclen(nel, nrow);
  if (dbg) ININFO_message("checking for duplicate labels");
  // Rows with equal labels are all kept. Pairs are compared, so a label used three times gives
  // three warnings.
  for (int i = 0; i < nrow; i++)
    for (int j = i + 1; j < nrow; j++)
      if (row_labels[size_t(i)] == row_labels[size_t(j)])
        WARNING_message("Table file '%s': rows %d & %d have same label %s", path.c_str(), i + 1, j + 1,
                        row_labels[size_t(i)].c_str());
  if (dbg) {
    INFO_message("Table element follows::");
    NI_write_element_tofile("stdout:", nel, NI_TEXT_MODE);
  }
  return nel;
}

}  // namespace

NI_element *THD_simple_table_read(const char *fname) {
  ENTRY("THD_simple_table_read");
  RETURN(read_table(fname, kSimple));
}

NI_element *THD_mixed_table_read(const char *fname) {
  ENTRY("THD_mixed_table_read");
  RETURN(read_table(fname, kMixed));
}
