// Selector grammar: index lists, the count and lorvet generators, and
// sub-brick label matching.
#include "image/integer_lists.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "image/files/mri_read_1D.h"
#include "image/random_order.h"
#include "runtime/environ.h"
#include "runtime/messages.h"
#include "runtime/text_helpers.h"
#include "runtime/trace.h"

namespace {

// Process-wide: read_value consults it and the generator forms receive it as an argument, so a
// change affects later parses by other callers too until it is set again.
int negative_ok_flag = 0;
// -1 means the environment has not been asked yet. The first label match stores 0 or 1 here, and
// later changes of ORNU_SHOW_LABEL_TO_INDEX go unnoticed.
int show_label_to_index = -1;

bool ends_list(char c) { return c == '\0' || c == '#' || c == ']' || c == '}'; }

// The extra entry holds the count: values 4, 7 become {2, 4, 7}, and an empty vector gives a list
// holding just 0, not null.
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
  if (s[ipos] == '$') {
    val = nvals - 1;
    ipos++;
  } else {
    int lidx = -1;
    // Labels are tried before numbers, so with a label "3" at index 0 the text "3" selects 0. A
    // null labels array leaves the length at 0 and the number is read instead.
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
      // The clamp comes before the cast: where long is wider than int, a huge number becomes
      // 2147483647 and fails the range test below instead of wrapping round to a small index.
      if (v > 2147483647L) v = 2147483647L;
      if (v < -2147483647L) v = -2147483647L;
      val = (int)v;
      ipos = (size_t)(end - s);
    }
  }
  // The flag lifts just the lower bound: with nvals 10 and the flag set, -1 passes while 10 is
  // still refused.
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

namespace {

// The selector grammar (not the generator forms) as runs, in order; false
// after a message where THD_intlist_parse_labels returns null.  An empty
// selection is true with no runs.
bool grammar_runs(char **labels, int nvals, const char *str, std::vector<THD_intlist_run> &runs) {
  const size_t slen = strlen(str);
  size_t ipos = (str[0] == '#' || str[0] == '[' || str[0] == '{') ? 1 : 0;
  // A text of just "[" succeeds with no runs; both callers turn that into their own failure
  // result.
  if (ipos >= slen) return true;
  while (ipos < slen) {
    if (ends_list(str[ipos])) break;
    skip_blanks(str, ipos);
    if (ends_list(str[ipos])) break;

    int ibot = 0, itop = 0;
    if (!read_value(str, ipos, labels, nvals, 5, ibot)) return false;
    skip_blanks(str, ipos);
    char c = str[ipos];
    // A lone value becomes a run with equal ends and step 1. A comma leads to the next item, and
    // the other characters tested here end the selector.
    if (c == '\0' || c == '#' || c == ',' || c == ']' || c == '}') {
      runs.push_back({ibot, ibot, 1});
      if (c == ',') {
        ipos++;
        continue;
      }
      break;
    }
    // With no separator or end after the value, a range operator must follow: "3-7", "3:7" and
    // "3..7" read alike, while "3 7" is refused.
    if (c == '-' || c == ':') {
      ipos++;
    } else if (c == '.' && str[ipos + 1] == '.') {
      ipos += 2;
    } else {
      fprintf(stderr, "** ERROR: selector selector syntax is bad: '%s'\n", str + ipos);
      return false;
    }
    if (!read_value(str, ipos, labels, nvals, 6, itop)) return false;

    int istep = (ibot <= itop) ? 1 : -1;
    skip_blanks(str, ipos);
    bool nothing = false;
    if (str[ipos] == '(') {
      ipos++;
      char *end = nullptr;
      // strtol also yields 0 when no number follows the bracket, so "()" is refused along with a
      // step of 0.
      long st = strtol(str + ipos, &end, 10);
      ipos = (size_t)(end - str);
      if (st == 0) {
        fprintf(stderr, "** ERROR: selector loop step is 0!\n");
        return false;
      }
      // The cap keeps the product of range width and step below within long long, even when the
      // ends lie almost the whole int range apart.
      if (st > 1000000000L) st = 1000000000L;
      if (st < -1000000000L) st = -1000000000L;
      istep = (int)st;
      if (str[ipos] == ')') ipos++;
      // A positive step on a downward range counts down by that step.
      if (ibot > itop && istep > 0) istep = -istep;
      // The product is positive when the step leads away from itop: 2..9(-3) gives (2 - 9) * -3 =
      // 21. That range is dropped and parsing goes on with the next item. Equal ends give 0 and
      // keep their one value.
      if (((long long)ibot - itop) * istep > 0) {
        fprintf(stderr, "** WARNING: selector count '%d..%d(%d)' means nothing!\n", ibot, itop, istep);
        nothing = true;
      }
    }
    if (!nothing) {
      // The run ends at its last value: top itself or the last step before it.
      const long long span = ((long long)itop - ibot) / istep;
      // The division truncates towards zero. 2..9(3) has span 7 / 3 = 2 and ends at 2 + 2 * 3 = 8;
      // 9..2(3) has step -3 by now, span -7 / -3 = 2, and ends at 3.
      runs.push_back({ibot, (int)(ibot + span * istep), istep});
    }
    skip_blanks(str, ipos);
    // The comma after a range is optional: "0..2 5" yields the run 0..2 and then the value 5.
    if (str[ipos] == ',') ipos++;
  }
  return true;
}

// The keyword may stand anywhere in the text, so an opening bracket before it does not matter, but
// the blank after it is required.
bool generator_form(const char *str) {
  return strstr(str, "lorvet ") != nullptr || strstr(str, "count ") != nullptr ||
         strstr(str, "count_ornu ") != nullptr;
}

// lorvet is tested first and wins where both keywords occur. The count in n is dropped because
// entry 0 of the list repeats it.
int *generator_list(int nvals, const char *str) {
  int n;
  if (strstr(str, "lorvet ") != nullptr) return THD_lorvet_selector_list(str, &n, nvals - 1, negative_ok_flag);
  return THD_count_selector_list(str, &n, nvals - 1, negative_ok_flag);
}

}  // namespace

// Order and repeats are kept: "3,1..2,3" gives {4, 3, 1, 2, 3}.
int *THD_intlist_parse_labels(char **labels, int nvals, const char *str) {
  ENTRY("THD_intlist_parse_labels");
  if (nvals <= 0 || str == nullptr || str[0] == '\0') RETURN(nullptr);
  if (generator_form(str)) RETURN(generator_list(nvals, str));
  std::vector<THD_intlist_run> runs;
  if (!grammar_runs(labels, nvals, str, runs)) RETURN(nullptr);
  std::vector<int> out;
  for (const THD_intlist_run &r : runs) {
    if (r.step > 0) {
      // v is wider than int because the last addition may step past the largest int before the
      // loop test ends the walk.
      for (long long v = r.bot; v <= r.top; v += r.step) out.push_back((int)v);
    } else {
      for (long long v = r.bot; v >= r.top; v += r.step) out.push_back((int)v);
    }
  }
  if (out.empty()) RETURN(nullptr);
  RETURN(make_list(out));
}

// Use the runs just after a true result: on false, those read before the error may remain, as the
// first two do for "0,1,x" when x matches no label.
bool THD_intlist_parse_runs(char **labels, int nvals, const char *str, std::vector<THD_intlist_run> *runs) {
  runs->clear();
  if (nvals <= 0 || str == nullptr || str[0] == '\0') return false;
  if (generator_form(str)) {
    int *list = generator_list(nvals, str);
    if (list == nullptr) return false;
    for (int i = 1; i <= list[0]; i++) runs->push_back({list[i], list[i], 1});
    free(list);
    return !runs->empty();
  }
  if (!grammar_runs(labels, nvals, str, *runs)) return false;
  return !runs->empty();
}

int *THD_intlist_parse(int nvals, const char *str) { return THD_intlist_parse_labels(nullptr, nvals, str); }

int THD_match_brick_label(const char *str, char **labels, int nvals, int *index) {
  if (index != nullptr) *index = -1;
  if (str == nullptr || nvals <= 0 || labels == nullptr) return 0;
  int best = -1;
  size_t blen = 0;
  for (int i = 0; i < nvals; i++) {
    const char *lab = labels[i];
    if (lab == nullptr || lab[0] == '\0') continue;
    size_t ll = strlen(lab);
    // The strict comparison lets a longer label win and keeps the first of equal ones: with "Coef"
    // and "Coef#1", the text "Coef#1" picks the second.
    if (ll > blen && strncmp(str, lab, ll) == 0) {
      best = i;
      blen = ll;
    }
  }
  // Tried when no label matches as it stands. Blanks become underscores one for one, so label
  // "Full F" matches the text "Full_F" and the returned length, 6, still counts characters of str.
  if (best < 0) {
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
  // Stays -1 on the error paths below; the real count is stored once the values are complete.
  if (nret != nullptr) *nret = -1;
  const bool has_ornu = str != nullptr && strstr(str, "count_ornu ") != nullptr;
  // The shortest text with two values, "count 0 5", has 9 characters; the count_ornu form needs
  // 14, tested next.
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
  // The bounds are read from right after the seed: "-seed 7 0 9" means seed 7, bounds 0 and 9. The
  // seed matters just for random draws.
  const char *sp = strstr(str, "-seed ");
  if (sp != nullptr) {
    char *end = nullptr;
    seed = strtol(sp + 6, &end, 10);
    i = (size_t)(end - str);
  } else {
    // These are the keyword lengths including the blank. With one bracket in front, as in "[count
    // 0 5]", the offset lands on that blank, which is skipped next.
    i = has_ornu ? 11 : 6;
  }
  skip_blanks(str, i);
  if (str[i] == '[') {
    i++;
    skip_blanks(str, i);
  }
  if (ends_list(str[i])) RETURN(nullptr);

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
  // A negative top_allowed switches the upper limit off, here and for top.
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
  // 0 stands for no number given: a step of 1 in the regular case, one pass over the whole range
  // in the random one.
  int step = 0;
  bool rand = false;
  if (!ends_list(str[i])) {
    if (isalpha((unsigned char)str[i])) {
      if (str[i] != 'S' && str[i] != 's') {
        fprintf(stderr, "** No qualifiers allowed for step, other than 'S'. Have %c.\n", str[i]);
        RETURN(nullptr);
      }
      // After S the number is how many values to draw, not a step: "count 0 9 S5" asks for five
      // values.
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
    long long cnt = (step == 0) ? m : step;
    out.reserve((size_t)cnt);
    // The index wraps, so asking for more values than the range holds repeats the same order: for
    // 3..5 with 7 draws, m is 3 and entries 0, 1, 2, 0, 1, 2, 0 are used.
    for (long long k = 0; k < cnt; k++) out.push_back(ord[k % m]);
    free(ord);
  } else {
    int s = (step == 0) ? 1 : step;
    // The direction follows from the bounds, the step being positive here: "count 9 2 3" gives 9,
    // 6, 3.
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
  int depth = 0;
  // The first unmatched ']' closes the selector itself and ends the name, while a column selector
  // belonging to the file stays: "a.1D[2]]" becomes "a.1D[2]".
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
  std::vector<char> name(fname.begin(), fname.end());
  name.push_back('\0');
  fname = deblank_str(name.data());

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
    // Tested before the cast, since converting an out-of-range float to int is undefined. The
    // upper bound is exclusive because 2147483647 has no exact float form.
    const bool fits = f >= -2147483648.0f && f < 2147483648.0f;  // false for NaN too
    // The cast drops the fraction, so 2.7 selects 2 and -0.5 counts as 0, not as negative.
    int v = fits ? (int)f : -1;
    if (!fits || (v < 0 && !negative_ok) || (top_allowed >= 0 && v > top_allowed)) {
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

