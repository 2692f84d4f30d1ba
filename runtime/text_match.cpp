/*
 * Ranks texts by how closely they resemble a target. LevenshteinStringDistance measures one pair,
 * score_str_diff folds the record into one number, and sort_str_diffs orders records by it. The
 * entry points stack: the several-files routine calls the single-file one, which passes its text
 * to the line splitter, which hands the lines to approx_str_sort. A dimension that is not measured
 * keeps the large value from init_str_diff, so scores compare only between records made the same
 * way. unique_str stands apart and drops duplicates from a list.
 */
#include "runtime/text_match.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/permutation_sorts.h"
#include "runtime/text_helpers.h"
#include "runtime/environ.h"
#include "runtime/dataset_names.h"
#include "runtime/file_name_lists.h"
#include "runtime/file_system.h"
#include "runtime/messages.h"
#include "runtime/number_text.h"
#include "runtime/trace.h"

namespace {

// In enum order. Unmeasured fields still count: a plain two-text comparison carries 100000 + 10000
// + 10000 = 120000 from its last three dimensions, a fixed offset that leaves the ranking
// unchanged.
const float kDefaultWeights[N_APPROX_STR_DIMS] = {2.0f, 1.0f, 5.0f, 5.0f, 1.0f, 0.1f, 0.1f};

inline char lower_ascii(char c) { return (c >= 'A' && c <= 'Z') ? (char)(c - 'A' + 'a') : c; }

inline bool same_char(char a, char b, unsigned char ci) {
  return ci ? lower_ascii(a) == lower_ascii(b) : a == b;
}

char* dup_or_null(const char* s) {
  if (!s) return nullptr;
  size_t n = std::strlen(s);
  char* d = (char*)std::malloc(n + 1);
  if (d) std::memcpy(d, s, n + 1);
  return d;
}

STR_DIFF_WEIGHTS default_weights() {
  STR_DIFF_WEIGHTS w;
  for (int k = 0; k < N_APPROX_STR_DIMS; ++k) w.w[k] = kDefaultWeights[k];
  return w;
}

// The caller's output slots must be empty (they receive new arrays).
bool output_slots_empty(float** sorted_score, STR_DIFF** Dout) {
  if (sorted_score && *sorted_score) {
    ERROR_message("If sorted_score then *sorted_score should be NULL\n");
    return false;
  }
  if (Dout && *Dout) {
    ERROR_message("If Dout then *Dout should be NULL\n");
    return false;
  }
  return true;
}

}  // namespace

// A null D asks for a new record, which the caller frees. The high start value makes an unmeasured
// record lose: with default weights it scores 100000 * 14.2 = 1420000.
STR_DIFF* init_str_diff(STR_DIFF* D) {
  if (!D) D = (STR_DIFF*)std::calloc(1, sizeof(STR_DIFF));
  if (!D) return nullptr;
  for (int k = 0; k < N_APPROX_STR_DIMS; ++k) D->dist[k] = 100000;
  D->source[0] = '\0';
  return D;
}

STR_DIFF_WEIGHTS* init_str_diff_weights(STR_DIFF_WEIGHTS* Dw) {
  if (!Dw) Dw = (STR_DIFF_WEIGHTS*)std::calloc(1, sizeof(STR_DIFF_WEIGHTS));
  if (!Dw) return nullptr;
  for (int k = 0; k < N_APPROX_STR_DIMS; ++k) Dw->w[k] = kDefaultWeights[k];
  return Dw;
}

STR_DIFF* copy_str_diff(STR_DIFF* Din, STR_DIFF* Dout) {
  if (!Din) return nullptr;
  if (!Dout) Dout = init_str_diff(nullptr);
  if (!Dout) return nullptr;
  std::memcpy(Dout->dist, Din->dist, sizeof(Din->dist));
  std::memcpy(Dout->source, Din->source, sizeof(Din->source));
  return Dout;
}

int swap_str_diff(STR_DIFF* D1, STR_DIFF* D2) {
  if (!D1 || !D2) return 0;
  STR_DIFF t = *D1;
  *D1 = *D2;
  *D2 = t;
  return 1;
}

// The table follows the order of APPROX_STR_DIMS and must change with it; index 7, the count
// itself, also has a name.
const char* name_str_diff_dim(int i) {
  static const char* names[] = {"LEV", "FLD", "FCD", "PMD", "MWI", "MWL", "IWD", "N_DIMS"};
  if (i < 0 || i > 7) return "FOOL, initialize me!";
  return names[i];
}

// Weighted sum; a null Dw means the defaults and a null D gives 0. Ignoring case, "ovnu" against
// "ornu" has LEV 1, FLD 0, FCD 2 and PMD 9: 2 + 0 + 10 + 45 plus the 120000 offset is 120057.
float score_str_diff(STR_DIFF* D, STR_DIFF_WEIGHTS* Dw) {
  STR_DIFF_WEIGHTS dw = Dw ? *Dw : default_weights();
  float s = 0.0f;
  if (!D) return s;
  for (int k = 0; k < N_APPROX_STR_DIMS; ++k) s += (float)D->dist[k] * dw.w[k];
  return s;
}

// Leaves the last three dimensions at their start value, and the whole record when either text is
// null. Argument order matters: FCD looks for the characters of s2, the target, in s1.
STR_DIFF LevenshteinStringDistance(const char* s1, const char* s2, unsigned char ci) {
  ENTRY("LevenshteinStringDistance");
  STR_DIFF D;
  init_str_diff(&D);
  if (!s1 || !s2) RETURN(D);
  const int len1 = (int)std::strlen(s1), len2 = (int)std::strlen(s2);

  // PMD: where the shorter text sits inside the longer one
  D.dist[SD_PMD] = 9;
  {
    const char *hay, *needle;
    if (len1 > len2) {
      hay = s1;
      needle = s2;
    } else {
      hay = s2;
      needle = s1;
    }
    int nshort = len1 < len2 ? len1 : len2;
    // Containment counts from four characters, or from two when both texts start with '-'. A
    // target such as "dib" therefore keeps PMD 9 even inside a longer word.
    if (nshort >= 4 || (nshort >= 2 && s1[0] == '-' && s2[0] == '-')) {
      const char* hit = ci ? ORNU_strcasestr(hay, needle) : std::strstr(hay, needle);
      if (hit) {
        float q = (float)(hit - hay) / (float)std::strlen(hay);
        // Tenths of the longer length, capped at 5 so that a hit beats the 9 of no hit. "dogs" in
        // "lazydogs" starts at 4 of 8 and gives 5.
        int v = (int)((double)q * 10.0);
        D.dist[SD_PMD] = v > 5 ? 5 : v;
      }
    }
  }

  // FCD: characters of s2 found in order in s1 (counted only ignoring case)
  {
    int count = 0;
    if (ci) {
      // i is where the next search in s1 starts; a character not found leaves it alone, so later
      // ones can still match. In "ovnu" only the r of "ornu" is missing: 1 of 4 is 0.25, stored as
      // 2.
      int i = 0;
      for (int j = 0; j < len2 && i < len1; ++j) {
        for (int ii = i; ii < len1; ++ii) {
          if (same_char(s1[ii], s2[j], 1)) {
            ++count;
            i = ii + 1;
            break;
          }
        }
      }
    }
    // An empty s2 gives 0. In a case-sensitive call count is still 0, so a non-empty s2 gets 10,
    // capped to 9, the same for each candidate.
    int v = 0;
    if (len2 > 0) {
      float q = (float)(len2 - count) / (float)len2;
      v = (int)((double)q * 10.0);
    }
    D.dist[SD_FCD] = v > 9 ? 9 : v;
  }

  // LEV: the full edit-distance table
  {
    // Cell (i, j) is the cost of turning the first i characters of s1 into the first j of s2.
    // Memory grows with the product of the lengths.
    std::vector<int> d((size_t)(len1 + 1) * (len2 + 1));
    auto at = [&](int i, int j) -> int& { return d[(size_t)i * (len2 + 1) + j]; };
    for (int i = 0; i <= len1; ++i) at(i, 0) = i;
    for (int j = 0; j <= len2; ++j) at(0, j) = j;
    for (int j = 1; j <= len2; ++j) {
      for (int i = 1; i <= len1; ++i) {
        // The neighbours read here lie in the previous row or column, so both loops must run
        // upward. A match carries the diagonal over without cost.
        if (same_char(s1[i - 1], s2[j - 1], ci)) {
          at(i, j) = at(i - 1, j - 1);
        } else {
          int m = at(i - 1, j);
          if (at(i, j - 1) < m) m = at(i, j - 1);
          if (at(i - 1, j - 1) < m) m = at(i - 1, j - 1);
          at(i, j) = 1 + m;
        }
      }
    }
    int v = at(len1, len2);
    D.dist[SD_LEV] = v > 9 ? 9 : v;
  }

  int fl = len2 > len1 ? len2 - len1 : len1 - len2;
  D.dist[SD_FLD] = fl > 9 ? 9 : fl;
  RETURN(D);
}

// Scores each blank- or tab-separated word and keeps the best record, or the start record when no
// word is left. It writes null bytes into str and trims its words, so pass a scratch copy.
STR_DIFF best_word_str_diff(char* str, const char* target, unsigned char ci, STR_DIFF_WEIGHTS* Dw) {
  STR_DIFF best;
  init_str_diff(&best);
  if (!str || !target) return best;
  float best_score = score_str_diff(&best, Dw);
  int iw = 0;
  char* save = nullptr;
  for (char* w = strtok_r(str, " \t", &save); w; w = strtok_r(nullptr, " \t", &save)) {
    deblank_str(w);
    trim_punct_str(w);
    if (!*w) continue;
    STR_DIFF D = LevenshteinStringDistance(w, target, ci);
    // The word index replaces the 100000, so with default weights each later word costs one point
    // more. Tokens that were only punctuation are not numbered.
    D.dist[SD_MWI] = iw++;
    float s = score_str_diff(&D, Dw);
    if (s < best_score) {
      best = D;
      best_score = s;
    }
  }
  return best;
}

float better_str_diff(STR_DIFF* Dout, int* which, STR_DIFF Da, STR_DIFF Db, STR_DIFF_WEIGHTS Dw) {
  if (!Dout) return -1.0f;
  float sa = score_str_diff(&Da, &Dw), sb = score_str_diff(&Db, &Dw);
  if (sa >= sb) {
    *Dout = Db;
    if (which) *which = 2;
    return sb;
  }
  *Dout = Da;
  if (which) *which = 1;
  return sa;
}

// Entry i of the returned index array is the old position of the record ranked i. With reorder
// set, *Di is freed and replaced, so it must come from malloc and older pointers into it become
// invalid.
int* sort_str_diffs(STR_DIFF** Di, int N_words, STR_DIFF_WEIGHTS* Dw, float** sorted_score,
                    int direc, unsigned char reorder) {
  ENTRY("sort_str_diffs");
  if (sorted_score && *sorted_score) {
    ERROR_message("If sorted_score then *sorted_score should be NULL!\n");
    RETURN((int*)nullptr);
  }
  if (!Di || N_words < 0 || (N_words > 0 && !*Di)) RETURN((int*)nullptr);
  STR_DIFF* D = *Di;
  float* score = (float*)std::malloc(sizeof(float) * (N_words > 0 ? N_words : 1));
  if (!score) RETURN((int*)nullptr);
  for (int i = 0; i < N_words; ++i) score[i] = score_str_diff(D + i, Dw);
  // Negating before and after the sort reverses the order z_iqsort gives; the ranking functions
  // here pass -1 to put the lowest score first.
  bool asc = (direc == -1 && N_words > 0);
  if (asc)
    for (int i = 0; i < N_words; ++i) score[i] = -score[i];
  int* isort = z_iqsort(score, N_words);
  if (asc)
    for (int i = 0; i < N_words; ++i) score[i] = -score[i];
  if (!isort) {
    std::free(score);
    RETURN((int*)nullptr);
  }
  if (sorted_score)
    *sorted_score = score;
  else
    std::free(score);
  if (reorder && N_words > 0) {
    STR_DIFF* Dn = (STR_DIFF*)std::malloc(sizeof(STR_DIFF) * N_words);
    if (Dn) {
      for (int i = 0; i < N_words; ++i) Dn[i] = D[isort[i]];
      std::free(D);
      *Di = Dn;
    }
  }
  RETURN(isort);
}

// Returns new copies in ranked order; words keeps its own order. With word_split an entry counts
// by its best single word and is deblanked in place, so the texts must be writable. Null entries
// keep the start record and come back as null.
char** approx_str_sort(char** words, int N_words, const char* str, unsigned char ci,
                       float** sorted_score, unsigned char word_split, STR_DIFF_WEIGHTS* Dw,
                       STR_DIFF** Dout) {
  ENTRY("approx_str_sort");
  if (!words || !str || N_words == 0 || N_words < 0) RETURN((char**)nullptr);
  if (!output_slots_empty(sorted_score, Dout)) RETURN((char**)nullptr);
  STR_DIFF* D = (STR_DIFF*)std::malloc(sizeof(STR_DIFF) * N_words);
  if (!D) RETURN((char**)nullptr);
  for (int i = 0; i < N_words; ++i) {
    if (!word_split) {
      D[i] = LevenshteinStringDistance(words[i], str, ci);
    } else {
      init_str_diff(D + i);
      if (words[i]) {
        deblank_str(words[i]);
        if (*words[i]) {
          // Tokenizing destroys its argument; the copy keeps the full entry intact for the output
          // list.
          char* cp = dup_or_null(words[i]);
          if (cp) {
            D[i] = best_word_str_diff(cp, str, ci, Dw);
            std::free(cp);
          }
        }
      }
    }
  }
  // Passed by address because reordering swaps in a new array; the code below must use the updated
  // pointer.
  int* isort = sort_str_diffs(&D, N_words, Dw, sorted_score, -1, 1);
  if (!isort) {
    std::free(D);
    RETURN((char**)nullptr);
  }
  char** out = (char**)std::calloc(N_words, sizeof(char*));
  if (out)
    for (int i = 0; i < N_words; ++i) out[i] = dup_or_null(words[isort[i]]);
  std::free(isort);
  if (Dout)
    *Dout = D;
  else
    std::free(D);
  RETURN(out);
}

// Ranks the lines of text by their best word. Runs of line breaks add no entries, but a line of
// white space alone stays as an empty text. A join_breaks of 0 turns joining off.
char** approx_str_sort_text(char* text, int* N_ws, const char* str, unsigned char ci,
                            float** sorted_score, STR_DIFF_WEIGHTS* Dw, STR_DIFF** Dout,
                            char join_breaks) {
  ENTRY("approx_str_sort_text");
  if (N_ws) *N_ws = 0;
  if (!text || !str) RETURN((char**)nullptr);
  if (!output_slots_empty(sorted_score, Dout)) RETURN((char**)nullptr);
  std::vector<std::string> lines;
  const char* p = text;
  while (*p) {
    while (*p == '\n' || *p == '\r') ++p;
    if (!*p) break;
    const char* e = p;
    while (*e && *e != '\n' && *e != '\r') ++e;
    std::string piece(p, (size_t)(e - p));
    p = e;
    // The joining character stays: with '+', "ab+" and "cd" become "ab+cd". The stored line is
    // already trimmed, so blanks after the '+' do not prevent the join.
    if (!lines.empty() && !lines.back().empty() && join_breaks != 0 &&
        lines.back().back() == join_breaks) {
      lines.back() += piece;
    } else {
      lines.push_back(piece);
    }
    // trim the affected line at both ends
    std::string& L = lines.back();
    // The 128 limit keeps bytes of multi-byte characters from being trimmed as white space in some
    // locales.
    size_t b = 0;
    while (b < L.size() && (unsigned char)L[b] < 128 && std::isspace((unsigned char)L[b])) ++b;
    size_t en = L.size();
    while (en > b && (unsigned char)L[en - 1] < 128 && std::isspace((unsigned char)L[en - 1])) --en;
    L = L.substr(b, en - b);
  }
  if (lines.empty()) RETURN((char**)nullptr);
  int n = (int)lines.size();
  char** ws = (char**)std::calloc(n, sizeof(char*));
  if (!ws) RETURN((char**)nullptr);
  for (int i = 0; i < n; ++i) ws[i] = dup_or_null(lines[i].c_str());
  if (N_ws) *N_ws = n;
  char** out = approx_str_sort(ws, n, str, ci, sorted_score, 1, Dw, Dout);
  for (int i = 0; i < n; ++i) std::free(ws[i]);
  std::free(ws);
  RETURN(out);
}

// With textgiven set, fname is the text to rank and not a file name. Source names are written only
// when the caller asked for records, cut to 31 characters to fit the field.
char** approx_str_sort_tfile(const char* fname, int textgiven, int* N_ws, const char* str,
                             unsigned char ci, float** sorted_score, STR_DIFF_WEIGHTS* Dw,
                             STR_DIFF** Dout, int verb, char join_breaks) {
  ENTRY("approx_str_sort_tfile");
  if (N_ws) *N_ws = 0;
  if (!fname || !str) RETURN((char**)nullptr);
  if (!output_slots_empty(sorted_score, Dout)) RETURN((char**)nullptr);
  char* text = nullptr;
  if (textgiven) {
    text = dup_or_null(fname);
  } else {
    text = ORNU_suck_file(fname);
    if (!text) {
      if (verb) ERROR_message("File %s could not be read\n", fname);
      RETURN((char**)nullptr);
    }
  }
  int nl = 0;
  char** out = approx_str_sort_text(text, &nl, str, ci, sorted_score, Dw, Dout, join_breaks);
  std::free(text);
  if (N_ws) *N_ws = nl;
  if (out && Dout && *Dout) {
    const char* src = "NoFnameGiven";
    if (!textgiven) {
      const char* tn = THD_trailname(fname, 0);
      src = tn ? tn : fname;
    }
    for (int i = 0; i < nl; ++i) {
      std::snprintf((*Dout)[i].source, sizeof((*Dout)[i].source), "%.31s", src);
    }
  }
  RETURN(out);
}

// Compares whole entries, unsplit. An empty list returns the sentinel, far above the 1420000 that
// default weights can reach.
float best_approx_str_match(char** words, int N_words, const char* str, unsigned char ci,
                            STR_DIFF_WEIGHTS* Dw) {
  ENTRY("best_approx_str_match");
  float sentinel = 388923784167424.0f;
  if (!words || !str || N_words <= 0) RETURN(sentinel);
  float best = sentinel;
  for (int i = 0; i < N_words; ++i) {
    STR_DIFF D = LevenshteinStringDistance(words[i], str, ci);
    float s = score_str_diff(&D, Dw);
    if (i == 0 || s < best) best = s;
  }
  RETURN(best);
}

// Packs the unique texts at the front of an N_words array and fills the rest with null. The
// results are the comparison keys, so they stay lower-cased or stripped as ci and noext ask.
// isort_out maps them to positions in words; only its first *N_unq entries count.
char** unique_str(char** words, int N_words, int ci, int noext, int* N_unq, int** isort_out) {
  ENTRY("unique_str");
  if (!words || N_words <= 0) RETURN((char**)nullptr);
  if (N_unq) *N_unq = -1;
  if (isort_out && *isort_out) {
    ERROR_message("If you want isort_out, you must pass *isort_out = NULL");
    RETURN((char**)nullptr);
  }
  char** c = (char**)std::calloc(N_words, sizeof(char*));
  if (!c) {
    ERROR_message("Failed to allocate for %d words", N_words);
    RETURN((char**)nullptr);
  }
  int nnn = 0;
  for (int i = 0; i < N_words; ++i) {
    if (!words[i]) continue;
    const char* src = words[i];
    if (noext == 1) src = without_ornu_filename_extension(words[i]);
    else if (noext == 2) src = without_ornu_filename_view_and_extension(words[i]);
    c[i] = dup_or_null(src ? src : words[i]);
    if (c[i] && ci)
      for (char* q = c[i]; *q; ++q) *q = lower_ascii(*q);
    if (c[i]) ++nnn;
  }
  // Sorting puts equal texts side by side, so the loop below compares only with the last one kept.
  int* isort = nnn ? z_istrqsort(c, N_words) : nullptr;
  if (!isort) {
    ERROR_message("All null or Failed to sort input.");
    free_str_array_entries(c, N_words);
    std::free(c);
    RETURN((char**)nullptr);
  }
  int k0 = 0;
  while (k0 < N_words && !c[k0]) ++k0;
  int nk = 0;
  if (k0 < N_words) {
    c[0] = c[k0];
    isort[0] = isort[k0];
    if (k0 != 0) c[k0] = nullptr;
    nk = 1;
    for (int i = k0 + 1; i < N_words; ++i) {
      if (!c[i]) continue;
      if (std::strcmp(c[i], c[nk - 1]) == 0) {
        std::free(c[i]);
        c[i] = nullptr;
      } else {
        char* t = c[i];
        // Cleared before the store because i can equal nk; the other order would erase the text
        // just kept. Sorted "a", "b", "b" ends as "a", "b", null.
        c[i] = nullptr;
        c[nk] = t;
        isort[nk] = isort[i];
        ++nk;
      }
    }
  }
  for (int i = nk; i < N_words; ++i) c[i] = nullptr;
  if (isort_out)
    *isort_out = isort;
  else
    std::free(isort);
  if (N_unq) *N_unq = nk;
  RETURN(c);
}

// The result lives in one of ten shared static buffers: do not free it, and expect the tenth later
// call to overwrite it.
char* describe_str_diff(STR_DIFF* D, STR_DIFF_WEIGHTS* Dw) {
  static char buf[10][512];
  static int icall = -1;
  icall = (icall + 1) % 10;
  char* s = buf[icall];
  s[0] = '\0';
  if (!D) return s;
  STR_DIFF_WEIGHTS dw = Dw ? *Dw : default_weights();
  std::string out;
  {
    char first[64];
    std::snprintf(first, sizeof first, "(%s ", D->source);
    first[31] = '\0';
    out = first;
  }
  for (int k = 0; k < N_APPROX_STR_DIMS; ++k) {
    char piece[96];
    std::snprintf(piece, sizeof piece, "%s %dx%.2f ", name_str_diff_dim(k), D->dist[k], dw.w[k]);
    out += piece;
  }
  out += ")";
  std::snprintf(s, 512, "%s", out.c_str());
  return s;
}

void test_approx_str_sort(void) {
  const char* wl[] = {"Bornu", "ovnu", "orjnu", "ounr", "OrNu"};
  const int N = 5;
  const char* target = "ornu";
  for (int i = 0; i < N; ++i) {
    STR_DIFF D = LevenshteinStringDistance(wl[i], target, 0);
    std::printf("Score %03f: %s v.s. %s\n", score_str_diff(&D, nullptr), wl[i], target);
  }
  for (int i = 0; i < N; ++i) {
    STR_DIFF D = LevenshteinStringDistance(wl[i], target, 1);
    std::printf("CI Score %03f: %s v.s. %s\n", score_str_diff(&D, nullptr), wl[i], target);
  }
  for (int ci = 0; ci < 2; ++ci) {
    std::printf(ci ? "Score   Strings (CI sorted)\n" : "Score   Strings (sorted)\n");
    char* ws[5];
    for (int i = 0; i < N; ++i) ws[i] = dup_or_null(wl[i]);
    float* sc = nullptr;
    char** ss = approx_str_sort(ws, N, target, (unsigned char)ci, &sc, 0, nullptr, nullptr);
    for (int i = 0; ss && i < N; ++i) {
      std::printf("%02f- %s\n", sc[i], ss[i]);
      std::free(ss[i]);
    }
    std::free(ss);
    std::free(sc);
    for (int i = 0; i < N; ++i) std::free(ws[i]);
  }
  // Yields six entries, the last line being empty. "did he?" leads with 2 + 15 + 45 + 20000 =
  // 20062, one point ahead of "He did he did", where the same word has index 1.
  char text[] =
      "The quick brown fox\n Jumped over the lazy dog\n\ndid he?\nHe did he did\n\n I tell you   "
      "\n\n ";
  int nl = 0;
  float* sc = nullptr;
  STR_DIFF* D = nullptr;
  char** ss = approx_str_sort_text(text, &nl, "dib", 1, &sc, nullptr, &D, 0);
  for (int i = 0; ss && i < nl; ++i) {
    std::printf("%02f- %s\n", sc[i], ss[i]);
    std::free(ss[i]);
  }
  std::free(ss);
  std::free(sc);
  std::free(D);
}

// Ranks each file, pools the results and sorts the pool again. Files that fail are skipped; null
// comes back when none yields a record. The list and *Doutp share one order.
THD_STRING_LIST* approx_str_sort_Ntfile(char** fnames, int N_fnames, const char* str, unsigned char ci,
                                        float** sorted_score, STR_DIFF_WEIGHTS* Dw, STR_DIFF** Doutp, int verb,
                                        char join_breaks) {
  ENTRY("approx_str_sort_Ntfile");
  if (!fnames || !str || !Doutp) RETURN((THD_STRING_LIST*)nullptr);
  if (sorted_score && *sorted_score) {
    ERROR_message("If sorted_score then *sorted_score should be NULL.\n");
    RETURN((THD_STRING_LIST*)nullptr);
  }
  if (*Doutp) {
    ERROR_message("If Doutp then *Doutp should be NULL\n");
    RETURN((THD_STRING_LIST*)nullptr);
  }
  std::vector<std::string> lines;
  std::vector<STR_DIFF> recs;
  for (int f = 0; f < N_fnames; ++f) {
    int nl = 0;
    STR_DIFF* D = nullptr;
    char** ws = fnames[f] ? approx_str_sort_tfile(fnames[f], 0, &nl, str, ci, nullptr, Dw, &D, verb, join_breaks)
                          : nullptr;
    if (!ws) {
      if (verb) WARNING_message("Failed to process %s\n", fnames[f] ? fnames[f] : "NULL");
      std::free(D);
      continue;
    }
    for (int i = 0; i < nl; ++i) {
      lines.push_back(ws[i] ? ws[i] : "");
      recs.push_back(D[i]);
      std::free(ws[i]);
    }
    std::free(ws);
    std::free(D);
  }
  if (recs.empty()) RETURN((THD_STRING_LIST*)nullptr);
  // Reordering frees the array it is given, so the sort needs a malloc block and not the vector's
  // storage.
  STR_DIFF* all = (STR_DIFF*)std::malloc(sizeof(STR_DIFF) * recs.size());
  if (!all) RETURN((THD_STRING_LIST*)nullptr);
  std::memcpy(all, recs.data(), sizeof(STR_DIFF) * recs.size());
  int* isort = sort_str_diffs(&all, (int)recs.size(), Dw, sorted_score, -1, 1);
  if (!isort) {
    std::free(all);
    RETURN((THD_STRING_LIST*)nullptr);
  }
  THD_STRING_LIST* out = THD_new_string_list();
  // The records are sorted by now but lines is not, so it is read through isort.
  for (size_t i = 0; i < recs.size(); ++i) THD_add_to_string_list(out, lines[isort[i]].c_str());
  std::free(isort);
  *Doutp = all;
  RETURN(out);
}
