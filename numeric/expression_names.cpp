/*
 * Maps between function codes, names and argument counts through one table whose index is the
 * code. Position 0 is a blank entry, which lets the searches return 0 for no match. Text can be
 * matched either by exact name and length or as a fixed eight-character, space-padded word. Both
 * searches are linear and case-sensitive.
 */
#include "numeric/expression_names.h"

#include <cstring>

namespace {

// An nargs of -1 marks a function that takes a variable number of arguments; other entries hold
// the exact count.
struct NameEntry {
  const char* name;
  int nargs;
};

// Position 0 is unused so that the index is the table position.
const NameEntry kNames[PARSER_FN_COUNT] = {
    {"", 0},
    {"SIN", 1}, {"COS", 1}, {"TAN", 1}, {"ASIN", 1}, {"ACOS", 1}, {"ATAN", 1}, {"ATAN2", 2},
    {"SINH", 1}, {"COSH", 1}, {"TANH", 1}, {"ASINH", 1}, {"ACOSH", 1}, {"ATANH", 1},
    {"EXP", 1}, {"LOG", 1}, {"LOG10", 1}, {"ABS", 1}, {"INT", 1}, {"SQRT", 1}, {"MAX", 2},
    {"MIN", 2}, {"AI", 1}, {"DAI", 1}, {"I0", 1}, {"I1", 1}, {"J0", 1}, {"J1", 1}, {"K0", 1},
    {"K1", 1}, {"Y0", 1}, {"Y1", 1}, {"BI", 1}, {"DBI", 1}, {"ERF", 1}, {"ERFC", 1},
    {"GAMMA", 1}, {"QG", 1}, {"QGINV", 1}, {"BELL2", 1}, {"RECT", 1}, {"STEP", 1}, {"BOOL", 1},
    {"AND", -1}, {"OR", -1}, {"MOFN", -1}, {"ASTEP", 2}, {"SIND", 1}, {"COSD", 1}, {"TAND", 1},
    {"MEDIAN", -1},
    {"FICO_T2P", 4}, {"FICO_P2T", 4}, {"FICO_T2Z", 4},
    {"FITT_T2P", 2}, {"FITT_P2T", 2}, {"FITT_T2Z", 2},
    {"FIFT_T2P", 3}, {"FIFT_P2T", 3}, {"FIFT_T2Z", 3},
    {"FIZT_T2P", 1}, {"FIZT_P2T", 1}, {"FIZT_T2Z", 1},
    {"FICT_T2P", 2}, {"FICT_P2T", 2}, {"FICT_T2Z", 2},
    {"FIBT_T2P", 3}, {"FIBT_P2T", 3}, {"FIBT_T2Z", 3},
    {"FIBN_T2P", 3}, {"FIBN_P2T", 3}, {"FIBN_T2Z", 3},
    {"FIGT_T2P", 3}, {"FIGT_P2T", 3}, {"FIGT_T2Z", 3},
    {"FIPT_T2P", 2}, {"FIPT_P2T", 2}, {"FIPT_T2Z", 2},
    {"ZTONE", 1}, {"LMODE", -1}, {"HMODE", -1}, {"GRAN", 2}, {"URAN", 1}, {"IRAN", 1},
    {"ERAN", 1}, {"LRAN", 1}, {"ORSTAT", -1}, {"TENT", 1}, {"MAD", -1}, {"ARGMAX", -1},
    {"ARGNUM", -1}, {"NOTZERO", 1}, {"ISZERO", 1}, {"EQUALS", 2}, {"ISPOSITIVE", 1},
    {"ISNEGATIVE", 1}, {"MEAN", -1}, {"STDEV", -1}, {"SEM", -1}, {"PLEG", 2},
    {"CDF2STAT", 5}, {"STAT2CDF", 5}, {"PAIRMAX", -1}, {"PAIRMIN", -1}, {"AMONGST", -1},
    {"CBRT", 1}, {"RHDDC2", 3}, {"HRFBK4", 2}, {"HRFBK5", 2}, {"POSVAL", 1}, {"NOT", 1},
    {"MOD", 2}, {"WITHIN", -1}, {"MINABOVE", -1}, {"MAXBELOW", -1}, {"EXTREME", -1},
    {"ABSEXTREME", -1}, {"CHOOSE", -1}, {"IFELSE", 3}, {"LOGCOSH", 1}, {"ACFWXM", 4},
    {"GAMP", 2}, {"GAMQ", 2}, {"ISPRIME", 1},
};

}  // namespace

const char* parser_function_name(int fn) {
  return (fn >= 1 && fn <= PARSER_NUM_FUNCTIONS) ? kNames[fn].name : "";
}

int parser_function_nargs(int fn) {
  return (fn >= 1 && fn <= PARSER_NUM_FUNCTIONS) ? kNames[fn].nargs : 0;
}

int parser_function_min_args(int fn) {
  // Codes outside the table give 0 here, so a caller cannot tell them from a function needing no
  // arguments by this value alone.
  if (fn < 1 || fn > PARSER_NUM_FUNCTIONS) return 0;
  if (fn == PARSER_FN_WITHIN) return 3;
  return kNames[fn].nargs < 0 ? 1 : kNames[fn].nargs;
}

int parser_function_lookup(const char* s, int len) {
  if (s == nullptr || len <= 0) return 0;
  // The longest table name has 10 characters, so a token cut to 32 still matches nothing.
  if (len > 32) len = 32;  // only the first 32 characters take part
  for (int fn = 1; fn <= PARSER_NUM_FUNCTIONS; ++fn) {
    const char* nm = kNames[fn].name;
    // The length test stops a prefix from matching: LOG with length 3 cannot select LOG10. It also
    // means s needs no terminator.
    if (static_cast<int>(std::strlen(nm)) == len && std::strncmp(nm, s, len) == 0) return fn;
  }
  return 0;
}

// w must hold eight readable characters and needs no terminator. Short names are padded, so SIN
// matches only when followed by five spaces, and longer names are compared by their first eight
// characters: ABSEXTREME is found as ABSEXTRE. A new name must therefore differ from the others
// within eight characters.
int parser_function_from_word(const char w[8]) {
  for (int fn = 1; fn <= PARSER_NUM_FUNCTIONS; ++fn) {
    char pad[8];
    std::memset(pad, ' ', 8);
    const char* nm = kNames[fn].name;
    size_t n = std::strlen(nm);
    std::memcpy(pad, nm, n < 8 ? n : 8);
    if (std::memcmp(pad, w, 8) == 0) return fn;
  }
  return 0;
}
