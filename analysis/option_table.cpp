/*
 * Turns argv into calls of per-option setters, driven by a table of rows, and builds usage text
 * and a name list from the same rows. The parser looks up each word, works out how many following
 * words belong to it, checks and converts them by kind, and then hands one value record to the
 * row's setter. Failures end the program at the first problem, so setters of earlier options have
 * already run by then. The table is only read; what was seen so far lives in the parse call.
 */
#include "analysis/option_table.h"

#include <strings.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "runtime/messages.h"
#include "runtime/program_options.h"

namespace {

bool same_word(const ORNU_option_table &t, const char *a, const char *b, size_t blen) {
  // b is a slice of a longer list and has no terminator at blen, so the lengths are compared
  // first; without this "-prefix" would match the alternative "-pre".
  if (strlen(a) != blen) return false;
  return t.ignore_case ? strncasecmp(a, b, blen) == 0 : strncmp(a, b, blen) == 0;
}

// Index of word among the '|'-separated alternatives of list, or -1.
int alternative(const ORNU_option_table &t, const char *list, const char *word) {
  // A row without names matches no word. For "mean|concat" and "concat", the first slice is 4
  // characters long and fails, and the second gives 1.
  if (list == nullptr) return -1;
  int k = 0;
  for (const char *p = list;; k++) {
    const char *bar = strchr(p, '|');
    size_t len = bar ? size_t(bar - p) : strlen(p);
    if (same_word(t, word, p, len)) return k;
    if (bar == nullptr) return -1;
    p = bar + 1;
  }
}

[[noreturn]] void fail(const char *templ, const char *fallback, const char *opt, const char *value) {
  ERROR_exit("%s", ORNU_option_message(templ != nullptr ? templ : fallback, opt, value).c_str());
}

constexpr const char *kMissing = "need an argument after {opt}";
constexpr const char *kBad = "bad value after {opt}: '{value}'";

bool whole_integer(const char *s, long long lo, long long hi, long long *out) {
  if (s == nullptr || *s == '\0') return false;
  errno = 0;
  char *end = nullptr;
  long long v = strtoll(s, &end, 10);
  // On overflow strtoll returns a clamped limit that could still lie within lo..hi, so errno must
  // be tested too. "12abc" fails because end stops at 'a'; out is untouched on failure.
  if (errno != 0 || end == s || *end != '\0' || v < lo || v > hi) return false;
  *out = v;
  return true;
}

// A word that reads whole as a number (such as -0.5 or -1e3): never an option.
bool number_word(const char *s) {
  char *end = nullptr;
  (void)strtod(s, &end);
  // strtod also reads words such as "-inf", so they count as numbers here although whole_real
  // refuses them as values.
  return end != s && *end == '\0';
}

bool whole_real(const char *s, double *out) {
  if (s == nullptr || *s == '\0') return false;
  errno = 0;
  char *end = nullptr;
  double v = strtod(s, &end);
  if (end == s || *end != '\0' || errno == ERANGE || !std::isfinite(v)) return false;
  *out = v;
  return true;
}

}  // namespace

bool ORNU_option_word_is_option(const char *word) {
  return word != nullptr && word[0] == '-' && word[1] != '\0' && !number_word(word);
}

std::string ORNU_option_message(const char *templ, const char *opt, const char *value) {
  std::string out;
  if (templ == nullptr) return out;
  // One pass over the template: inserted text is not scanned again, so a value that itself
  // contains "{opt}" appears literally.
  for (const char *p = templ; *p != '\0';) {
    if (strncmp(p, "{opt}", 5) == 0) {
      out += opt ? opt : "";
      p += 5;
    } else if (strncmp(p, "{value}", 7) == 0) {
      out += value ? value : "";
      p += 7;
    } else {
      out += *p++;
    }
  }
  return out;
}

const ORNU_option_row *ORNU_option_find(const ORNU_option_table &table, const char *word) {
  for (size_t r = 0; r < table.nrows; r++) {
    const ORNU_option_row &row = table.rows[r];
    // Usage-only rows are skipped, so their names count as unknown here. If two rows share a name,
    // the first one wins.
    if (row.set != nullptr && alternative(table, row.names, word) >= 0) return &row;
  }
  return nullptr;
}

void ORNU_option_parse(const ORNU_option_table &table, void *ctx, int argc, char **argv) {
  std::vector<char> seen(table.nrows, 0);
  for (int i = 1; i < argc; i++) {
    const char *a = argv[i];
    if (a[0] != '-' && table.stray != nullptr) fail(table.stray, nullptr, a, a);
    const ORNU_option_row *row = ORNU_option_find(table, a);
    if (row == nullptr) {
      const char *unknown = table.unknown != nullptr ? table.unknown : "unknown option {opt}";
      if (!table.suggest) fail(unknown, nullptr, a, a);
      ERROR_message("%s", ORNU_option_message(unknown, a, a).c_str());
      suggest_best_prog_option(argv[0], a);
      exit(1);
    }
    // Runs before the missing-value and repeat tests, so a check that ends the program takes
    // precedence over their messages.
    if (row->check != nullptr) row->check(ctx, a);
    ORNU_option_value v{};
    v.row = row;
    v.name = a;
    v.argc = argc;
    v.argv = argv;
    v.words = argv + i + 1;
    const int left = argc - i - 1;
    int take = 0;
    switch (row->kind) {
      case ORNU_OPT_FLAG:
        break;
      case ORNU_OPT_INT:
      case ORNU_OPT_FLOAT:
      case ORNU_OPT_KEYWORD:
        take = 1;
        break;
      case ORNU_OPT_STRING:
        take = row->count > 0 ? row->count : 1;
        break;
      // Unlike the name_words rule, a negative number ends the list too: "3 -0.5" yields only "3".
      case ORNU_OPT_LIST:
        while (take < left && argv[i + 1 + take][0] != '-') take++;
        if (take == 0 && row->missing != nullptr) fail(row->missing, kMissing, a, nullptr);
        break;
      case ORNU_OPT_CUSTOM:
        take = left;
        if (left == 0 && row->missing != nullptr) fail(row->missing, kMissing, a, nullptr);
        break;
    }
    // Past this point the fixed-count kinds have all their words within argv, which the indexing
    // and the non-null word below rely on.
    if (row->kind != ORNU_OPT_LIST && row->kind != ORNU_OPT_CUSTOM && take > left)
      fail(row->missing, kMissing, a, nullptr);
    // A label or file name left out would take the next option as its word.
    if (row->kind == ORNU_OPT_STRING && row->name_words)
      for (int j = 0; j < take; j++)
        if (ORNU_option_word_is_option(v.words[j])) fail(row->missing, kMissing, a, nullptr);
    // The index is per row, not per name, so "-help" and "-h" of one row count as the same option.
    const size_t index = size_t(row - table.rows);
    if (row->once && seen[index]) fail(row->repeated, "{opt} was given twice", a, nullptr);
    seen[index] = 1;
    v.nwords = take;
    const char *word = take > 0 ? v.words[0] : nullptr;
    if (row->kind == ORNU_OPT_INT && !whole_integer(word, row->int_lo, row->int_hi, &v.number))
      fail(row->bad, kBad, a, word);
    if (row->kind == ORNU_OPT_FLOAT && !whole_real(word, &v.real)) fail(row->bad, kBad, a, word);
    if (row->kind == ORNU_OPT_KEYWORD && (v.keyword = alternative(table, row->keywords, word)) < 0)
      fail(row->bad, kBad, a, word);
    row->set(ctx, v);
    // The loop's own i++ steps over the option: with i = 2 and take = 3, parsing resumes at
    // argv[6]. For CUSTOM, used starts at 0, so a setter that leaves it unset has its words parsed
    // as options.
    i += row->kind == ORNU_OPT_CUSTOM ? v.used : take;
  }
}

std::string ORNU_option_usage(const ORNU_option_table &table) {
  std::string out;
  const std::string indent(size_t(2 + table.help_column), ' ');
  for (size_t r = 0; r < table.nrows; r++) {
    const ORNU_option_row &row = table.rows[r];
    if (row.head == nullptr) continue;
    std::string head = row.head;
    out += "  ";
    bool next_line = !head.empty() && head.back() == '\n';
    if (next_line) head.pop_back();
    out += head;
    const char *help = row.help;
    if (help == nullptr || *help == '\0') {
      out += '\n';
      continue;
    }
    if (next_line) {
      out += '\n';
      out += indent;
    } else if (int(head.size()) < table.help_column) {
      // "-prefix PREFIX" has 14 characters, so a help_column of 20 adds 6 blanks. A head of 20 or
      // more gets one blank, and only its first help line shifts right.
      out.append(size_t(table.help_column) - head.size(), ' ');
    } else {
      out += ' ';
    }
    for (const char *p = help; *p != '\0'; p++) {
      out += *p;
      if (*p == '\n') out += indent;
    }
    out += '\n';
  }
  return out;
}

std::vector<std::string> ORNU_option_names(const ORNU_option_table &table) {
  std::vector<std::string> names;
  for (size_t r = 0; r < table.nrows; r++) {
    const ORNU_option_row &row = table.rows[r];
    if (row.set == nullptr || row.names == nullptr) continue;
    for (const char *p = row.names;;) {
      const char *bar = strchr(p, '|');
      names.emplace_back(p, bar ? size_t(bar - p) : strlen(p));
      if (bar == nullptr) break;
      p = bar + 1;
    }
  }
  return names;
}
