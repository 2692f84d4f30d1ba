/*
 * Cuts text into words and builds argument lists from them. Words are first held as strings, then
 * pointers to them are gathered, together with the old arguments where there are any, and
 * make_list copies everything into malloc'd memory. The args_ functions all go through build and
 * differ in where the text comes from and where the words go. append_string_copies works
 * differently: it grows the caller's own list in place.
 */
#include "runtime/arg_lists.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/trace.h"

namespace {

constexpr const char* kBlanks = " \t\n\r\f\v";

// Runs of blanks give no empty words: "  a  bc " yields "a" and "bc". Quotes have no special
// meaning, so a quoted phrase is split as well.
std::vector<std::string> split_words(const char* text) {
  std::vector<std::string> words;
  if (text == nullptr) return words;
  const char* p = text;
  for (;;) {
    p += std::strspn(p, kBlanks);
    if (*p == '\0') break;
    size_t n = std::strcspn(p, kBlanks);
    words.emplace_back(p, n);
    p += n;
  }
  return words;
}

char* dup_text(const char* s) {
  if (s == nullptr) s = "";
  size_t n = std::strlen(s);
  char* c = static_cast<char*>(std::malloc(n + 1));
  if (c != nullptr) std::memcpy(c, s, n + 1);
  return c;
}

// A malloc'd list of copies of the given texts.
char** make_list(const std::vector<const char*>& texts) {
  // One entry more than needed, zeroed by calloc, so the list ends with a null pointer as argv
  // does.
  char** list = static_cast<char**>(std::calloc(texts.size() + 1, sizeof(char*)));
  if (list == nullptr) return nullptr;
  for (size_t i = 0; i < texts.size(); ++i) list[i] = dup_text(texts[i]);
  return list;
}

void build(const char* text, int n, char** argv, int* new_count, char*** new_list, bool insert) {
  if (new_count == nullptr || new_list == nullptr) return;
  *new_list = nullptr;
  std::vector<std::string> words = split_words(text);
  if (words.empty()) return;
  if (argv == nullptr || n < 0) n = 0;
  std::vector<const char*> all;
  all.reserve(size_t(n) + words.size());
  // From prog a b and the words x y, inserting gives prog x y a b and appending gives prog a b x
  // y. With fewer than two arguments both orders are the same.
  if (insert && n >= 2) {
    all.push_back(argv[0]);
    for (auto& w : words) all.push_back(w.c_str());
    for (int i = 1; i < n; ++i) all.push_back(argv[i]);
  } else {
    for (int i = 0; i < n; ++i) all.push_back(argv[i]);
    for (auto& w : words) all.push_back(w.c_str());
  }
  *new_list = make_list(all);
  if (*new_list != nullptr) *new_count = int(all.size());
}

}  // namespace

void tokenize_blank_list(char* text, int* nwords, char*** list) {
  ENTRY("tokenize_blank_list");
  if (nwords == nullptr || list == nullptr) EXRETURN;
  *nwords = 0;
  *list = nullptr;
  std::vector<std::string> words = split_words(text);
  if (words.empty()) EXRETURN;
  std::vector<const char*> ptrs;
  // These pointers lead into words, which must stay unchanged until make_list has copied the
  // texts.
  for (auto& w : words) ptrs.push_back(w.c_str());
  *list = make_list(ptrs);
  if (*list != nullptr) *nwords = int(words.size());
  EXRETURN;
}

void append_string_copies(int* count, char*** list, int n, char** texts) {
  ENTRY("append_string_copies");
  if (count == nullptr || list == nullptr || n <= 0 || texts == nullptr) EXRETURN;
  // A null list counts as empty whatever *count says, and a negative count is taken as 0.
  int old = *list != nullptr ? (*count > 0 ? *count : 0) : 0;
  // The list may move, so it must come from malloc and cannot be the argv of main. On failure the
  // old list and count stay as they were.
  char** grown = static_cast<char**>(std::realloc(*list, sizeof(char*) * size_t(old + n + 1)));
  if (grown == nullptr) EXRETURN;
  for (int i = 0; i < n; ++i) grown[old + i] = dup_text(texts[i]);
  grown[old + n] = nullptr;
  *list = grown;
  *count = old + n;
  EXRETURN;
}

void args_append_tokens(const char* text, int n, char** argv, int* new_count, char*** new_list) {
  ENTRY("args_append_tokens");
  build(text, n, argv, new_count, new_list, false);
  EXRETURN;
}

void args_insert_tokens(const char* text, int n, char** argv, int* new_count, char*** new_list) {
  ENTRY("args_insert_tokens");
  build(text, n, argv, new_count, new_list, true);
  EXRETURN;
}

void args_from_stdin(int argc, char** argv, int* new_count, char*** new_list) {
  ENTRY("args_from_stdin");
  if (new_count == nullptr || new_list == nullptr) EXRETURN;
  *new_list = nullptr;
  if (argv == nullptr || argc < 1 || argv[argc - 1] == nullptr || std::strcmp(argv[argc - 1], "-@") != 0)
    EXRETURN;
  // The whole of standard input is read, with no limit on the line length:
  // words are split at every kind of line end, so no line reader is needed
  // and a long line loses nothing.
  std::string text;
  char buf[40960];
  size_t got;
  while ((got = std::fread(buf, 1, sizeof buf, stdin)) > 0) text.append(buf, got);
  if (text.empty()) EXRETURN;
  // argc - 1 leaves out the closing "-@".
  build(text.c_str(), argc - 1, argv, new_count, new_list, false);
  EXRETURN;
}

// n must be the count that came with the list, as the loop does not look for the null at its end.
void free_arg_list(int n, char** list) {
  if (list == nullptr) return;
  for (int i = 0; i < n; ++i) std::free(list[i]);
  std::free(list);
}
