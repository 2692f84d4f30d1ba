// Selector grammar: index lists, generators, labels and value selectors.
#include "dataset/integer_lists.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "image/mri_read_1D.h"
#include "runtime/environ.h"
#include "runtime/messages.h"
#include "runtime/trace.h"

// Atlas-layer services used here.
int *z_rand_order(int bot, int top, long seed);
// Value of a label in the dataset's label tables (atlas layer): 0 when found.
int ORNU_get_dset_label_val(THD_3DIM_DATASET *dset, double *val, char *str);

namespace {

// Process-wide switch read by the index-list parser and by the two short selector wrappers. The
// forms ending in _list take the choice as an argument instead.
int negative_ok_flag = 0;
// -1 means the environment has not been asked yet; read_value asks once and then keeps 0 or 1.
int show_label_to_index = -1;

// A selector may arrive with its closing bracket or a trailing '#' comment still attached, so
// these end a list just as the terminator does.
bool ends_list(char c) { return c == '\0' || c == '#' || c == ']' || c == '}'; }

// Element 0 holds the count and the values follow, so 2, 5, 8 is stored as 3, 2, 5, 8. The block
// comes from malloc and the caller releases it with free. The result is null when memory runs out.
int *make_list(const std::vector<int> &v) {
  int *out = static_cast<int *>(malloc(sizeof(int) * (v.size() + 1)));
  if (out == nullptr) return nullptr;
  out[0] = (int)v.size();
  for (size_t i = 0; i < v.size(); i++) out[i + 1] = v[i];
  return out;
}

// Reads one selector value at s[ipos]: "$", a label, or an integer.
// Returns false after printing a message.
bool read_value(const char *s, size_t &ipos, char **labels, int nvals, int errnum, int &val) {
  // "$" is the last index: with nvals = 10 it gives 9, so "5..$" covers 5 to 9.
  if (s[ipos] == '$') {
    val = nvals - 1;
    ipos++;
  } else {
    int lidx = -1;
    // Labels are tried before numbers, so a label made of digits wins over the index with the same
    // text. A null label table skips straight to the number.
    int llen = (labels != nullptr) ? THD_match_brick_label(s + ipos, labels, nvals, &lidx) : 0;
    if (llen > 0 && lidx >= 0) {
      if (show_label_to_index < 0) show_label_to_index = ORNU_yesenv("ORNU_SHOW_LABEL_TO_INDEX") ? 1 : 0;
      if (show_label_to_index)
        fprintf(stderr, "-- label select: sub-brick %d is from label %s\n", lidx, labels[lidx]);
      val = lidx;
      ipos += (size_t)llen;
    } else {
      char *end = nullptr;
      errno = 0;
      long v = strtol(s + ipos, &end, 10);
      if (end == s + ipos) {
        fprintf(stderr, "** ERROR: selector syntax error %d '%s'\n", errnum, s + ipos);
        return false;
      }
      // Clamped before narrowing to int, so that an oversized number fails the range check below
      // instead of wrapping round to a valid index.
      if (v > 2147483647L) v = 2147483647L;
      if (v < -2147483647L) v = -2147483647L;
      val = (int)v;
      ipos = (size_t)(end - s);
    }
  }
  // Applies to all three forms. The negative switch lifts only the lower limit; the upper one
  // always holds.
  if ((val < 0 && !negative_ok_flag) || val >= nvals) {
    fprintf(stderr, "** ERROR: selector index %d is out of range 0..%d\n", val, nvals - 1);
    return false;
  }
  return true;
}

void skip_blanks(const char *s, size_t &i) {
  while (s[i] != '\0' && isspace((unsigned char)s[i])) i++;
}

}  // namespace

void THD_set_intlist_negative_ok(int flag) { negative_ok_flag = flag; }
int THD_get_intlist_negative_ok(void) { return negative_ok_flag; }

int *THD_intlist_parse_labels(char **labels, int nvals, const char *str) {
  ENTRY("THD_intlist_parse_labels");
  if (nvals <= 0 || str == nullptr || str[0] == '\0') RETURN(nullptr);
  // The generator words are looked for anywhere in the text, before any list parsing, and they get
  // nvals - 1 as the highest index allowed.
  if (strstr(str, "lorvet ") != nullptr) {
    int n;
    RETURN(THD_lorvet_selector_list(str, &n, nvals - 1, negative_ok_flag));
  }
  if (strstr(str, "count ") != nullptr || strstr(str, "count_ornu ") != nullptr) {
    int n;
    RETURN(THD_count_selector_list(str, &n, nvals - 1, negative_ok_flag));
  }
  const size_t slen = strlen(str);
  // One opening character is skipped, so "[0,3]" and "0,3" give the same list.
  size_t ipos = (str[0] == '#' || str[0] == '[' || str[0] == '{') ? 1 : 0;
  if (ipos >= slen) RETURN(nullptr);

  std::vector<int> out;
  while (ipos < slen) {
    if (ends_list(str[ipos])) break;
    skip_blanks(str, ipos);
    // Checked again after the blanks so that a trailing comma, as in "1,2, ]", ends the list
    // without an error.
    if (ends_list(str[ipos])) break;

    int ibot = 0, itop = 0;
    if (!read_value(str, ipos, labels, nvals, 5, ibot)) RETURN(nullptr);
    skip_blanks(str, ipos);
    char c = str[ipos];
    if (c == '\0' || c == '#' || c == ',' || c == ']' || c == '}') {
      out.push_back(ibot);
      if (c == ',') {
        ipos++;
        continue;
      }
      break;
    }
    // A range may be written "2-8", "2:8" or "2..8"; the number before the separator has already
    // been consumed, so this '-' is not taken as a sign.
    if (c == '-' || c == ':') {
      ipos++;
    } else if (c == '.' && str[ipos + 1] == '.') {
      ipos += 2;
    } else {
      fprintf(stderr, "** ERROR: selector selector syntax is bad: '%s'\n", str + ipos);
      RETURN(nullptr);
    }
    if (!read_value(str, ipos, labels, nvals, 6, itop)) RETURN(nullptr);

    // Without an explicit step a range runs in the direction of its ends, so "5..2" gives 5, 4, 3,
    // 2.
    int istep = (ibot <= itop) ? 1 : -1;
    skip_blanks(str, ipos);
    bool nothing = false;
    if (str[ipos] == '(') {
      ipos++;
      char *end = nullptr;
      long st = strtol(str + ipos, &end, 10);
      ipos = (size_t)(end - str);
      // strtol returns 0 when it finds no digits, so "2..8()" is refused here as well as a literal
      // 0, which would make the loops below endless.
      if (st == 0) {
        fprintf(stderr, "** ERROR: selector loop step is 0!\n");
        RETURN(nullptr);
      }
      if (st > 1000000000L) st = 1000000000L;
      if (st < -1000000000L) st = -1000000000L;
      istep = (int)st;
      if (str[ipos] == ')') ipos++;
      // A positive step on a downward range counts down by that step.
      if (ibot > itop && istep > 0) istep = -istep;
      // True when the step leads away from the end, as in "2..8(-3)", where -6 * -3 = 18. Such a
      // range adds nothing and only warns, and the rest of the list is still read.
      if ((long long)(ibot - itop) * istep > 0) {
        fprintf(stderr, "** WARNING: selector count '%d..%d(%d)' means nothing!\n", ibot, itop, istep);
        nothing = true;
      }
    }
    if (!nothing) {
      // For example "2..8(3)" gives 2, 5, 8 and "8..2(3)", its step already turned to -3, gives 8,
      // 5, 2. The long long counter lets the last addition pass the end without overflowing an
      // int.
      if (istep > 0) {
        for (long long v = ibot; v <= itop; v += istep) out.push_back((int)v);
      } else {
        for (long long v = ibot; v >= itop; v += istep) out.push_back((int)v);
      }
    }
    skip_blanks(str, ipos);
    if (str[ipos] == ',') ipos++;
  }
  // An empty selection is reported as null, just like a syntax error, so callers never receive a
  // list with a count of 0 from this path.
  if (out.empty()) RETURN(nullptr);
  RETURN(make_list(out));
}

// With no label table only numbers and "$" are understood.
int *THD_intlist_parse(int nvals, const char *str) { return THD_intlist_parse_labels(nullptr, nvals, str); }

int *THD_intlist_parse_dataset(THD_3DIM_DATASET *dset, const char *str) {
  if (dset == nullptr || dset->dblk == nullptr) return nullptr;
  return THD_intlist_parse_labels(dset->dblk->brick_lab, dset->dblk->nvals, str);
}

int THD_match_brick_label(const char *str, char **labels, int nvals, int *index) {
  if (index != nullptr) *index = -1;
  if (str == nullptr || nvals <= 0 || labels == nullptr) return 0;
  int best = -1;
  size_t blen = 0;
  for (int i = 0; i < nvals; i++) {
    const char *lab = labels[i];
    if (lab == nullptr || lab[0] == '\0') continue;
    size_t ll = strlen(lab);
    // The longest label that starts the text wins, so with labels "Tstat" and "Tstat2" the text
    // "Tstat2..$" picks the second. The strict comparison keeps the first of two equal labels.
    if (ll > blen && strncmp(str, lab, ll) == 0) {
      best = i;
      blen = ll;
    }
  }
  if (best < 0) {
    // Second try, made only when no label matched as written: blanks in a label may be typed as
    // underscores, so "Full_F" finds "Full F". The replacement keeps the length, so the returned
    // count is still the number of selector characters to step over.
    for (int i = 0; i < nvals; i++) {
      const char *lab = labels[i];
      if (lab == nullptr || lab[0] == '\0' || strchr(lab, ' ') == nullptr) continue;
      std::string cp(lab, strnlen(lab, 498));
      for (char &ch : cp)
        if (ch == ' ') ch = '_';
      if (cp.size() > blen && strncmp(str, cp.c_str(), cp.size()) == 0) {
        best = i;
        blen = cp.size();
      }
    }
  }
  if (best < 0) return 0;
  if (index != nullptr) *index = best;
  return (int)blen;
}

// ---------------------------------------------------------------- generators
int *THD_count_selector_list(const char *str, int *nret, int top_allowed, int negative_ok) {
  ENTRY("THD_count_selector_list");
  if (nret != nullptr) *nret = -1;
  // "count_ornu " does not contain "count " because an underscore follows the word, so the two
  // keywords need separate searches.
  const bool has_ornu = str != nullptr && strstr(str, "count_ornu ") != nullptr;
  // The shortest useful text is "count 1 2", 9 characters long; the later test for 13 does the
  // same for the longer keyword.
  if (str == nullptr || (strstr(str, "count ") == nullptr && !has_ornu) || strlen(str) <= 8) {
    fprintf(stderr, "NULL input or string does not have 'count_ornu ' or at least 2 values are not "
                    "present after 'count_ornu '\n");
    RETURN(nullptr);
  }
  if (has_ornu && strlen(str) <= 13) {
    fprintf(stderr, "need at least 2 values after 'count_ornu '\n");
    RETURN(nullptr);
  }
  long seed = 0;
  size_t i = 0;
  const char *sp = strstr(str, "-seed ");
  // With a seed the values are read from just after its number, otherwise from just after the
  // keyword. This means "-seed" has to come before the two ends of the range.
  if (sp != nullptr) {
    char *end = nullptr;
    seed = strtol(sp + 6, &end, 10);
    i = (size_t)(end - str);
  } else {
    const char *kp = has_ornu ? strstr(str, "count_ornu ") : strstr(str, "count ");
    i = (size_t)(kp - str) + (has_ornu ? 11 : 6);
  }
  skip_blanks(str, i);
  if (str[i] == '[') {
    i++;
    skip_blanks(str, i);
  }
  if (ends_list(str[i])) RETURN(nullptr);

  // Reads one integer at i and moves i past it, clamping before the cast. On failure i stays where
  // it was; the number passed in only tells the messages apart.
  auto read_int = [&](int &v, int errnum) -> bool {
    char *end = nullptr;
    long lv = strtol(str + i, &end, 10);
    if (end == str + i) {
      fprintf(stderr, "** ERROR: selector syntax error %d '%s'\n", errnum, str + i);
      return false;
    }
    if (lv > 2147483647L) lv = 2147483647L;
    if (lv < -2147483647L) lv = -2147483647L;
    v = (int)lv;
    i = (size_t)(end - str);
    return true;
  };

  int bot = 0, top = 0;
  if (!read_int(bot, 1)) RETURN(nullptr);
  if (bot < 0 && !negative_ok) {
    fprintf(stderr, "** ERROR: bot selector index %d cannot be < 0\n", bot);
    RETURN(nullptr);
  }
  // A negative top_allowed means no upper limit, which is how thd_get_labeltable_intlist calls
  // this routine.
  if (top_allowed >= 0 && bot > top_allowed) {
    fprintf(stderr, "** ERROR: count selector index %d exceeds max %d\n", bot, top_allowed);
    RETURN(nullptr);
  }
  skip_blanks(str, i);
  if (ends_list(str[i])) RETURN(nullptr);
  if (!read_int(top, 2)) RETURN(nullptr);
  if (top < 0 && !negative_ok) {
    fprintf(stderr, "** ERROR: top selector index %d cannot be < 0\n", top);
    RETURN(nullptr);
  }
  if (top_allowed >= 0 && top > top_allowed) {
    fprintf(stderr, "** ERROR: count top selector index %d exceeds max %d\n", top, top_allowed);
    RETURN(nullptr);
  }
  skip_blanks(str, i);
  int step = 0;
  bool rand = false;
  if (!ends_list(str[i])) {
    // A letter here asks for random order, and the number after it is then a count of values
    // rather than a step: "count 0 9 S5" draws 5 values, while "count 0 9 5" gives 0 and 5.
    if (isalpha((unsigned char)str[i])) {
      if (str[i] != 'S' && str[i] != 's') {
        fprintf(stderr, "** No qualifiers allowed for step, other than 'S'. Have %c.\n", str[i]);
        RETURN(nullptr);
      }
      rand = true;
      i++;
    }
    if (!ends_list(str[i])) {
      char *end = nullptr;
      long lv = strtol(str + i, &end, 10);
      if (lv > 100000000L) lv = 100000000L;  // a count, bounded to keep the list allocatable
      step = (int)lv;
      if (step < 0) {
        fprintf(stderr, "** step must be > 0. Have %d.\n", step);
        RETURN(nullptr);
      }
    }
  }
  const long long m = std::llabs((long long)top - bot) + 1;
  std::vector<int> out;
  if (rand) {
    int *ord = z_rand_order(bot, top, seed);
    if (ord == nullptr) RETURN(nullptr);
    // No count means one full pass over the m values. A larger count repeats the same order: with
    // 0 to 4 and a count of 7, m is 5 and entries 5 and 6 reuse ord[0] and ord[1].
    long long cnt = (step == 0) ? m : step;
    out.reserve((size_t)cnt);
    for (long long k = 0; k < cnt; k++) out.push_back(ord[k % m]);
    free(ord);
  } else {
    int s = (step == 0) ? 1 : step;
    // The step is kept positive and the ends give the direction, so "count 10 2 3" gives 10, 7, 4.
    // Both ends count as part of the range when the step lands on them.
    if (bot <= top) {
      for (long long v = bot; v <= top; v += s) out.push_back((int)v);
    } else {
      for (long long v = bot; v >= top; v -= s) out.push_back((int)v);
    }
  }
  if (nret != nullptr) *nret = (int)out.size();
  RETURN(make_list(out));
}

int *THD_count_selector(const char *str, int *nret, int top_allowed) {
  return THD_count_selector_list(str, nret, top_allowed, negative_ok_flag);
}

int *THD_lorvet_selector_list(const char *str, int *nret, int top_allowed, int negative_ok) {
  ENTRY("THD_lorvet_selector_list");
  if (nret != nullptr) *nret = -1;
  const char *kp = (str != nullptr) ? strstr(str, "lorvet ") : nullptr;
  if (kp == nullptr || strlen(str) < strlen("lorvet ") + 2) {
    fprintf(stderr, "NULL input or string does not have 'lorvet ' or a 1D filename not present after "
                    "'lorvet '\n");
    RETURN(nullptr);
  }
  std::string fname(kp + 7);
  // The file name may carry its own bracketed selector, so only an unmatched ']' ends it: from
  // "[lorvet a.1D[2]]" the name kept is "a.1D[2]".
  int depth = 0;
  for (size_t k = 0; k < fname.size(); k++) {
    if (fname[k] == '[') depth++;
    else if (fname[k] == ']') {
      depth--;
      if (depth < 0) {
        fname.resize(k);
        break;
      }
    }
  }
  size_t b = fname.find_first_not_of(" \t\r\n\f\v");
  size_t e = fname.find_last_not_of(" \t\r\n\f\v");
  fname = (b == std::string::npos) ? std::string() : fname.substr(b, e - b + 1);

  MRI_IMAGE *im = mri_read_1D(fname.c_str());
  if (im == nullptr) {
    ERROR_message("Can't read 1D file '%s'", fname.c_str());
    RETURN(nullptr);
  }
  const float *far = mri_float_ptr(im);
  const int64_t n = (int64_t)im->nx * im->ny;
  std::vector<int> out;
  out.reserve((size_t)n);
  for (int64_t k = 0; k < n; k++) {
    float f = far[k];
    // Converting a float outside the int range is undefined, so such values become -1 first.
    // Fractions are cut toward zero, so 2.7 selects 2. The f == f test in the next condition
    // refuses NaN even where negatives are allowed.
    int v = (f >= -2147483648.0f && f < 2147483648.0f) ? (int)f : -1;
    if ((v < 0 && !negative_ok) || (top_allowed >= 0 && v > top_allowed) || !(f == f)) {
      ERROR_message("Bad lorvet brick selection value in 1D file '%s'\n   value %d is %g (max=%d)\n",
                    fname.c_str(), (int)k, (double)f, top_allowed);
      mri_free(im);
      RETURN(nullptr);
    }
    out.push_back(v);
  }
  mri_free(im);
  if (nret != nullptr) *nret = (int)out.size();
  RETURN(make_list(out));
}

int *THD_lorvet_selector(const char *str, int *nret, int top_allowed) {
  return THD_lorvet_selector_list(str, nret, top_allowed, negative_ok_flag);
}

// ---------------------------------------------------------------- value selectors
namespace {

bool read_float_all(const std::string &s, float &v) {
  std::string t = s;
  size_t b = t.find_first_not_of(" \t");
  size_t e = t.find_last_not_of(" \t");
  if (b == std::string::npos) return false;
  t = t.substr(b, e - b + 1);
  char *end = nullptr;
  double d = strtod(t.c_str(), &end);
  // The whole trimmed text must be a number. Something like "3rd" fails here, which lets the
  // caller try it as a label.
  if (end == t.c_str() || *end != '\0') return false;
  v = (float)d;
  return true;
}

bool label_value(THD_3DIM_DATASET *dset, const std::string &lab, float &v) {
  std::string t = lab;
  size_t b = t.find_first_not_of(" \t");
  size_t e = t.find_last_not_of(" \t");
  if (b == std::string::npos) return false;
  t = t.substr(b, e - b + 1);
  double dv = 0.0;
  // The lookup takes a non-const char pointer, hence data() on a local copy; its 0 return means
  // found.
  if (ORNU_get_dset_label_val(dset, &dv, t.data()) != 0) return false;
  v = (float)dv;
  return true;
}

// a..b or a single item; false on a failed label lookup.
bool parse_range(THD_3DIM_DATASET *dset, const std::string &s, float &bot, float &top) {
  size_t dd = s.find("..");
  if (dd != std::string::npos) {
    std::string a = s.substr(0, dd), b = s.substr(dd + 2);
    float fa, fb;
    // Both ends must be numbers in rising order to be used directly. Any other pair, including a
    // mixed one such as "3..name", has both ends looked up as labels.
    if (read_float_all(a, fa) && read_float_all(b, fb) && fa <= fb) {
      bot = fa;
      top = fb;
      return true;
    }
    if (!label_value(dset, a, fa) || !label_value(dset, b, fb)) return false;
    bot = fa;
    top = fb;
    return true;
  }
  float v;
  if (!read_float_all(s, v) && !label_value(dset, s, v)) return false;
  // A single item is a range of one value, so "4" gives bot = top = 4.
  bot = top = v;
  return true;
}

// Integer keys a label stands for in the dataset's label table.
int label_keys(THD_3DIM_DATASET *dset, const std::string &lab, std::vector<int> &keys) {
  float v;
  if (!label_value(dset, lab, v)) return 0;
  keys.push_back((int)v);
  return 1;
}

std::string angle_body(const char *str) {
  std::string s(str);
  // Drops one leading '<' and everything from the first '>' on, so "<2..5>" and "2..5" parse
  // alike.
  if (!s.empty() && s[0] == '<') s.erase(0, 1);
  size_t gt = s.find('>');
  if (gt != std::string::npos) s.resize(gt);
  return s;
}

void set_value_set(THD_DATABLOCK *db, const std::vector<int> &v) {
  // At least one element is requested, because malloc(0) may return null and would then look like
  // a failure for an empty set.
  int *arr = static_cast<int *>(malloc(sizeof(int) * (v.size() > 0 ? v.size() : 1)));
  if (arr == nullptr) ERROR_exit("out of memory for a value set");
  for (size_t i = 0; i < v.size(); i++) arr[i] = v[i];
  // The value set is freed with the datablock through its kill list.
  THD_kill_add(&db->kill_list, arr);
  db->master_values = arr;
  db->master_value_count = (int)v.size();
}

}  // namespace

int thd_check_angle_selector(THD_3DIM_DATASET *dset, const char *str) {
  ENTRY("thd_check_angle_selector");
  if (dset == nullptr || str == nullptr || dset->dblk == nullptr) {
    fprintf(stderr, "** thd_check_angle_selector: missing inputs\n");
    RETURN(1);
  }
  // bot above top marks "no range"; it stays that way for an empty selector, for a comma list and
  // after an error.
  dset->dblk->master_bot = 1.0f;
  dset->dblk->master_top = 0.0f;
  if (str[0] == '\0') RETURN(0);
  std::string s = angle_body(str);
  size_t dd = s.find("..");
  if (dd != std::string::npos && s.find(',') != std::string::npos) {
    fprintf(stderr, "** TSAR: cannot have both , and .. in <> selector\n");
    RETURN(1);
  }
  if (dd != std::string::npos && s.find("..", dd + 2) != std::string::npos) {
    fprintf(stderr, "** TSAR: cannot handle multiple .. ranges in <>\n");
    RETURN(1);
  }
  // A comma without ".." means separate values, which are stored as the datablock's value set
  // instead of a range.
  if (dd == std::string::npos && s.find(',') != std::string::npos)
    RETURN(thd_get_labeltable_intlist(dset, s.c_str()));
  float bot, top;
  if (!parse_range(dset, s, bot, top)) RETURN(1);
  dset->dblk->master_bot = bot;
  dset->dblk->master_top = top;
  RETURN(0);
}

int KDX_get_angle_range(THD_3DIM_DATASET *dset, const char *str, float *bot, float *top) {
  if (dset == nullptr || str == nullptr || bot == nullptr || top == nullptr) {
    fprintf(stderr, "** KDX_get_angle_range: missing inputs\n");
    return 1;
  }
  *bot = 1.0f;
  *top = 0.0f;
  if (str[0] == '\0') return 0;
  // Uses the same range grammar as thd_check_angle_selector but leaves the dataset's fields
  // untouched and does not handle comma lists. The outputs are filled only after a successful
  // parse, so a failed one leaves them at 1 and 0.
  std::string s = angle_body(str);
  float b, t;
  if (!parse_range(dset, s, b, t)) return 1;
  *bot = b;
  *top = t;
  return 0;
}

int thd_get_labeltable_intlist(THD_3DIM_DATASET *dset, const char *str) {
  ENTRY("thd_get_labeltable_intlist");
  if (dset == nullptr || dset->dblk == nullptr) RETURN(1);
  THD_DATABLOCK *db = dset->dblk;
  // Only the pointer is cleared: an array stored by set_value_set stays on the kill list, which
  // frees it. Every failure below therefore leaves an empty set.
  db->master_values = nullptr;
  db->master_value_count = 0;
  if (str == nullptr || str[0] == '\0') RETURN(0);

  if (strstr(str, "lorvet ") != nullptr || strstr(str, "count ") != nullptr ||
      strstr(str, "count_ornu ") != nullptr) {
    // Generators run with no upper limit and negatives allowed, since these are voxel values and
    // not sub-brick indices.
    int n = 0;
    int *lst = (strstr(str, "lorvet ") != nullptr) ? THD_lorvet_selector_list(str, &n, -1, 1)
                                                   : THD_count_selector_list(str, &n, -1, 1);
    if (lst == nullptr || n < 1) {
      free(lst);
      RETURN(1);
    }
    // Element 0 is the count, so the values start at lst + 1. They are copied, and the generator's
    // own list is freed here.
    set_value_set(db, std::vector<int>(lst + 1, lst + 1 + n));
    free(lst);
    RETURN(0);
  }

  std::string s(str);
  std::vector<int> vals;
  bool failed = false;
  size_t pos = 0;
  bool first = true;
  while (pos <= s.size()) {
    // The first piece ends at "," only; later ones at "," or " ".
    size_t end = first ? s.find(',', pos) : s.find_first_of(", ", pos);
    if (end == std::string::npos) end = s.size();
    std::string piece = s.substr(pos, end - pos);
    size_t poff = pos;
    first = false;
    pos = end + 1;
    size_t b = piece.find_first_not_of(" \t");
    if (b == std::string::npos) {
      if (end >= s.size()) break;
      continue;
    }
    // Keeps the position in the whole text in step with the trimmed piece, for the error message.
    poff += b;
    piece = piece.substr(b);
    size_t e = piece.find_last_not_of(" \t");
    piece.resize(e + 1);
    if (piece[0] == '>') break;
    // The first character decides how a piece is read: a digit makes it a number, a letter a
    // label, and anything else is an error, including a minus sign.
    if (isdigit((unsigned char)piece[0])) {
      long v = strtol(piece.c_str(), nullptr, 10);
      // Zeros are dropped with a warning, so "0,3" stores only 3.
      if (v == 0) {
        WARNING_message("<> select: skipping useless 0");
      } else {
        vals.push_back((int)v);
      }
    } else if (isalpha((unsigned char)piece[0])) {
      // Label keys come from the dataset's label table (atlas layer).
      std::vector<int> keys;
      int nadd = label_keys(dset, piece, keys);
      if (nadd < 1) {
        ERROR_message("<> select: invalid label %s\n", piece.c_str());
        failed = true;
        break;
      }
      vals.insert(vals.end(), keys.begin(), keys.end());
    } else {
      ERROR_message("<> select: unexpected char at posn %d in '%s'", (int)poff, str);
      failed = true;
      break;
    }
    if (end >= s.size()) break;
  }
  // Nothing has been stored yet at this point, so one bad piece rejects the whole selector, not
  // just itself.
  if (failed) {
    ERROR_message("failed to process <> selector, '%s'", str);
    RETURN(1);
  }
  set_value_set(db, vals);
  RETURN(0);
}
