/*
 * Reads a text table into a malloc'd multivector, writes one back as text, and releases it.
 * Reading collects names, kinds and cells in a Building, whose vectors grow row by row; the first
 * error ends the loop and discards it, otherwise finish copies it into plain C blocks. Writing
 * checks the whole table and turns every cell into text before it opens the output, so a rejected
 * table leaves no trace on disk. The column kind decides how a column's untyped pointer is read,
 * written and freed, so the kinds must match the data at all times.
 */
#include "runtime/multivector.h"

#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/file_system.h"
#include "runtime/line_reader.h"
#include "runtime/messages.h"
#include "runtime/number_text.h"
#include "runtime/prefilter.h"
#include "runtime/temporary_output_file.h"
#include "runtime/trace.h"

namespace {

constexpr int kLineSize = 2048;

// Splits at runs of white space, and quotes have no special meaning: "New York" is two words and
// would shift the columns after it. A line can therefore leave out cells only at its end.
std::vector<std::string> line_words(const char* line) {
  std::vector<std::string> w;
  const char* p = line;
  const char* sep = " \t\n\r";
  for (;;) {
    p += std::strspn(p, sep);
    if (*p == '\0') break;
    size_t n = std::strcspn(p, sep);
    w.emplace_back(p, n);
    p += n;
  }
  return w;
}

// Uses malloc because multivector_free releases the copies with free. Null comes back both for a
// null text and when memory runs out.
char* dup_text(const char* s) {
  if (s == nullptr) return nullptr;
  size_t n = std::strlen(s);
  char* c = static_cast<char*>(std::malloc(n + 1));
  if (c != nullptr) std::memcpy(c, s, n + 1);
  return c;
}

// True only when strtod uses up the whole word: "3.5" and "nan" count as numbers, "3.5mm" and an
// empty word do not.
bool reads_completely(const std::string& w) {
  char* end = nullptr;
  std::strtod(w.c_str(), &end);
  return end != w.c_str() && *end == '\0';
}

void read_error(const char* fname, const char* reason) {
  std::fprintf(stderr, "*** multivector_read error; file=%s: %s\n", fname, reason);
}

// The table while it is read: columns in vectors until the end.
struct Building {
  std::string name;
  std::vector<int> type;
  std::vector<std::string> label;
  bool have_type = false, have_label = false;
  // Zero means not yet known; the first of "#TYPE", "#LABEL" or a data row sets it.
  int ndim = 0;
  // Both lists hold ndim columns and each column fills just the one for its kind, so the same
  // column index works in either.
  std::vector<std::vector<float>> fcol;
  std::vector<std::vector<std::string>> scol;
  int nvec = 0;
};

// Checks a "#TYPE" or "#LABEL" line's words; null when fine, else the reason.
const char* header_count_error(const Building& b, size_t nwords, bool second, const char* what_second,
                               const char* what_illegal, const char* what_oversize, const char* what_count) {
  if (second) return what_second;
  // The keyword itself is not in nwords, so a bare "#TYPE" counts as 0. Whichever header comes
  // first sets ndim and the other must match it: three labels after two kinds is a count error.
  if (nwords == 0) return what_illegal;
  if (nwords > size_t(MV_MAXCOL)) return what_oversize;
  if (b.ndim > 0 && int(nwords) != b.ndim) return what_count;
  return nullptr;
}

multivector* finish(Building& b) {
  // Zeroed memory turns every allocation that fails further down into a null pointer, not garbage.
  // Only a failure here gives a null table; a missing type array, vec array or column shows up
  // later, when multivector_write refuses the table, and multivector_free copes with the gaps.
  multivector* mv = static_cast<multivector*>(std::calloc(1, sizeof(multivector)));
  if (mv == nullptr) return nullptr;
  mv->ndim = b.ndim;
  mv->nvec = b.nvec;
  mv->name = dup_text(b.name.c_str());
  mv->type = static_cast<int*>(std::calloc(size_t(b.ndim), sizeof(int)));
  mv->vec = static_cast<void**>(std::calloc(size_t(b.ndim), sizeof(void*)));
  if (b.have_label) {
    mv->label = static_cast<char**>(std::calloc(size_t(b.ndim), sizeof(char*)));
    for (int j = 0; j < b.ndim && mv->label != nullptr; ++j) mv->label[j] = dup_text(b.label[size_t(j)].c_str());
  }
  for (int j = 0; j < b.ndim && mv->type != nullptr && mv->vec != nullptr; ++j) {
    mv->type[j] = b.type[size_t(j)];
    // Asks for at least one item, because calloc of zero items may return null and look like a
    // failure.
    size_t n = size_t(b.nvec > 0 ? b.nvec : 1);
    if (mv->type[j] == MV_FLOAT) {
      float* f = static_cast<float*>(std::calloc(n, sizeof(float)));
      if (f != nullptr) std::memcpy(f, b.fcol[size_t(j)].data(), sizeof(float) * size_t(b.nvec));
      mv->vec[j] = f;
    } else {
      char** s = static_cast<char**>(std::calloc(n, sizeof(char*)));
      for (int i = 0; i < b.nvec && s != nullptr; ++i) s[i] = dup_text(b.scol[size_t(j)][size_t(i)].c_str());
      mv->vec[j] = s;
    }
  }
  return mv;
}

}  // namespace

multivector* multivector_read(const char* fname) {
  ENTRY("multivector_read");
  if (fname == nullptr || fname[0] == '\0') RETURN(nullptr);
  FILE* fp = std::fopen(fname, "r");
  if (fp == nullptr) {
    read_error(fname, "can't open file");
    RETURN(nullptr);
  }
  Building b;
  b.name = fname;
  char buf[kLineSize];
  bool in_rows = false;
  const char* err = nullptr;
  for (;;) {
    if (ornu_fgets(buf, kLineSize, fp) == nullptr) {
      // A line longer than the buffer fails the read with an error rather
      // than ending it quietly with the rows so far: no table is cut silently.
      if (ornu_fgets_overlong()) err = "line too long";
      break;
    }
    std::vector<std::string> w = line_words(buf);
    if (w.empty()) continue;
    if (w[0][0] == '#') {
      // Once rows have begun, a "#" line is a comment even if it holds a header keyword, so the
      // layout cannot change midway. It also means that a row whose first cell starts with "#" is
      // skipped.
      if (in_rows) continue;
      const char* key = w[0].c_str();
      if (strcasecmp(key, "#NAME") == 0) {
        // Only the first word is taken and a later "#NAME" replaces an earlier one; without any,
        // the table keeps the file name set above.
        if (w.size() > 1) b.name = w[1];
      } else if (strcasecmp(key, "#TYPE") == 0) {
        err = header_count_error(b, w.size() - 1, b.have_type, "second #TYPE", "illegal #TYPE", "oversize #TYPE",
                                 "illegal #TYPE count");
        if (err != nullptr) break;
        for (size_t k = 1; k < w.size(); ++k) {
          if (strcasecmp(w[k].c_str(), "FLOAT") == 0)
            b.type.push_back(MV_FLOAT);
          else if (strcasecmp(w[k].c_str(), "STRING") == 0)
            b.type.push_back(MV_STRING);
          else
            err = "illegal #TYPE";
        }
        // The word loop cannot leave the reading loop itself, so a bad kind is acted on here.
        if (err != nullptr) break;
        b.have_type = true;
        b.ndim = int(w.size() - 1);
      } else if (strcasecmp(key, "#LABEL") == 0) {
        err = header_count_error(b, w.size() - 1, b.have_label, "second #LABEL", "illegal #LABEL",
                                 "oversize #LABEL", "illegal #LABEL count");
        if (err != nullptr) break;
        b.label.assign(w.begin() + 1, w.end());
        b.have_label = true;
        b.ndim = int(w.size() - 1);
      }
      continue;
    }
    if (!in_rows) {
      // the first row fixes the column count and, without "#TYPE", the kinds
      if (b.ndim == 0) {
        if (w.size() > size_t(MV_MAXCOL)) {
          err = "too many columns";
          break;
        }
        b.ndim = int(w.size());
      }
      if (!b.have_type) {
        // Columns that the first row does not reach stay FLOAT: with "#LABEL a b c" and a first
        // row "1.5 abc" the kinds are FLOAT, STRING, FLOAT.
        b.type.assign(size_t(b.ndim), MV_FLOAT);
        for (size_t k = 0; k < w.size() && k < size_t(b.ndim); ++k)
          b.type[k] = reads_completely(w[k]) ? MV_FLOAT : MV_STRING;
      }
      b.fcol.assign(size_t(b.ndim), {});
      b.scol.assign(size_t(b.ndim), {});
      in_rows = true;
    }
    // Every column gains one cell per row, which keeps all columns nvec long. With three columns,
    // "2 def" is filled up with 0 or an empty string, and words past the third are dropped. A
    // FLOAT cell takes the number its word begins with, so "3.5mm" gives 3.5 and "abc" gives 0.
    for (int j = 0; j < b.ndim; ++j) {
      bool have = size_t(j) < w.size();
      if (b.type[size_t(j)] == MV_FLOAT)
        b.fcol[size_t(j)].push_back(have ? float(std::strtod(w[size_t(j)].c_str(), nullptr)) : 0.0f);
      else
        b.scol[size_t(j)].push_back(have ? w[size_t(j)] : std::string());
    }
    ++b.nvec;
  }
  std::fclose(fp);
  if (err == nullptr && b.nvec == 0) err = "no data";
  if (err != nullptr) {
    read_error(fname, err);
    RETURN(nullptr);
  }
  RETURN(finish(b));
}

int multivector_write(const char* fname, multivector* mv) {
  ENTRY("multivector_write");
  if (fname == nullptr || mv == nullptr || mv->nvec <= 0 || mv->ndim <= 0 || mv->type == nullptr ||
      mv->vec == nullptr)
    RETURN(0);
  bool to_stdout = std::strcmp(fname, "-") == 0;
  if (!to_stdout && !THD_filename_is_safe(fname)) RETURN(0);
  // Checked before any output is opened, since the loops below follow these pointers and treat
  // every kind other than MV_FLOAT as strings.
  for (int j = 0; j < mv->ndim; ++j) {
    if (mv->vec[j] == nullptr) RETURN(0);
    if (mv->type[j] != MV_FLOAT && mv->type[j] != MV_STRING) RETURN(0);
  }
  // every value as text first, so the column widths are known
  std::vector<std::vector<std::string>> cells(size_t(mv->ndim));
  // Starts at 1 and grows to the longest cell. Cells "1.5" and "2" give width 3, so with the
  // leading separator they are written as " 1.5" and "   2".
  std::vector<int> width(size_t(mv->ndim), 1);
  for (int j = 0; j < mv->ndim; ++j) {
    auto& col = cells[size_t(j)];
    col.reserve(size_t(mv->nvec));
    for (int i = 0; i < mv->nvec; ++i) {
      if (mv->type[j] == MV_FLOAT) {
        char fb[64];
        format_float_compact(fb, static_cast<float*>(mv->vec[j])[i]);
        col.emplace_back(fb);
      } else {
        const char* s = static_cast<char**>(mv->vec[j])[i];
        col.emplace_back(s != nullptr ? s : "");
      }
      if (int(col.back().size()) > width[size_t(j)]) width[size_t(j)] = int(col.back().size());
    }
  }
  // A file is written beside its name and moved into place once whole; a
  // name taken in any form (a dangling link too) is replaced only under
  // the overwrite switch.
  if (!to_stdout && PLIV_TemporaryOutput::taken(fname) && !THD_overwrite_allowed()) {
    ERROR_message("(FAILED) attempt to over-write file %s", fname);
    RETURN(0);
  }
  PLIV_TemporaryOutput out;
  if (!to_stdout && !out.open(fname)) RETURN(0);
  FILE* fp = to_stdout ? stdout : out.fp();
  if (mv->name != nullptr) std::fprintf(fp, "#NAME %s\n", mv->name);
  if (mv->label != nullptr) {
    std::fputs("#LABEL", fp);
    // A missing label still gets a word; otherwise the label count would fall short of the kinds
    // and multivector_read would reject the file.
    for (int j = 0; j < mv->ndim; ++j) std::fprintf(fp, " %s", mv->label[j] != nullptr ? mv->label[j] : "-none-");
    std::fputc('\n', fp);
  }
  // Always written, because without it a string column whose first cell is "12" would be guessed
  // as FLOAT when read back.
  std::fputs("#TYPE", fp);
  for (int j = 0; j < mv->ndim; ++j) std::fputs(mv->type[j] == MV_FLOAT ? " FLOAT" : " STRING", fp);
  std::fputc('\n', fp);
  for (int i = 0; i < mv->nvec; ++i) {
    std::string line;
    for (int j = 0; j < mv->ndim; ++j) {
      const std::string& c = cells[size_t(j)][size_t(i)];
      line += ' ';
      if (int(c.size()) < width[size_t(j)]) line.append(size_t(width[size_t(j)]) - c.size(), ' ');
      line += c;
    }
    line += '\n';
    std::fputs(line.c_str(), fp);
  }
  // For standard output ferror also reports a write that failed before the flush. A file reaches
  // its final name only through commit, so its return value decides success.
  const bool ok = to_stdout ? std::fflush(fp) == 0 && !std::ferror(fp) : out.commit(THD_overwrite_allowed() != 0);
  if (!ok && !to_stdout) ERROR_message("multivector_write: failed writing %s", fname);
  RETURN(ok ? 1 : 0);
}

void multivector_set_name(multivector* mv, const char* nname) {
  ENTRY("multivector_set_name");
  if (mv == nullptr) EXRETURN;
  // The old name is gone before the copy is made, so nname must not point into it.
  std::free(mv->name);
  mv->name = dup_text(nname);
  EXRETURN;
}

void multivector_free(multivector* mv) {
  ENTRY("multivector_free");
  if (mv == nullptr) EXRETURN;
  std::free(mv->name);
  if (mv->vec != nullptr) {
    for (int j = 0; j < mv->ndim; ++j) {
      // Strings are owned one by one and go before their array. This needs the kinds and both
      // counts, so type and the struct itself are released last.
      if (mv->type != nullptr && mv->type[j] == MV_STRING && mv->vec[j] != nullptr) {
        char** s = static_cast<char**>(mv->vec[j]);
        for (int i = 0; i < mv->nvec; ++i) std::free(s[i]);
      }
      std::free(mv->vec[j]);
    }
    std::free(mv->vec);
  }
  if (mv->label != nullptr) {
    for (int j = 0; j < mv->ndim; ++j) std::free(mv->label[j]);
    std::free(mv->label);
  }
  std::free(mv->type);
  std::free(mv);
  EXRETURN;
}
