/*
 * Turns the text of an expression into a postfix list of 8-character words, and checks such lists.
 * parser_compile copies the text into g_text, upper-cased and without blanks, and
 * parser_next_token cuts it into tokens one at a time. An explicit stack of grammar entries,
 * g_stack, stands in for recursion: its top decides what a token means, and operator words wait on
 * it until their operands have been emitted. parser_code_stack_depth then replays the finished
 * list to bound its stack use. The text, the stacks and the error record are shared statics, so a
 * new compilation overwrites what parser_last_error reports.
 */
#include "numeric/expression_compiler.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "numeric/expression_names.h"

namespace {

// Entries of the parse stack.
enum Entry {
  // The entries for sum, product and power stand for an optional continuation at that precedence
  // and may be dropped without taking a token, while STATE_OPERAND must be filled. EMIT_WORD holds
  // an operator or function word back until the entries above it are worked off.
  STATE_END, STATE_SUM, STATE_PRODUCT, STATE_POWER, STATE_OPERAND, STATE_ARGS,
  EXPECT_OPEN, EXPECT_CLOSE, EMIT_WORD
};

struct StackEntry {
  int kind;
  char word[8];
};

// Working storage, reused by every compilation.
char g_text[PARSER_MAX_TEXT + 2];
StackEntry g_stack[PARSER_MAX_PARSE_STACK];
// Two ints per open call: the function's table position and the commas seen so far.
int g_fstack[2 * PARSER_MAX_CALLS];
int g_errnum = 0;
char g_errmsg[32] = "";
int g_errpos = 0;
int g_errlen = 0;

// Pads with blanks and adds no NUL, so words are compared with memcmp over 8 characters.
void make_word(char w[8], const char* s) {
  std::memset(w, ' ', 8);
  size_t n = std::strlen(s);
  std::memcpy(w, s, n < 8 ? n : 8);
}

bool is_ident_char(char c) {
  return std::isalpha(static_cast<unsigned char>(c)) || std::isdigit(static_cast<unsigned char>(c)) ||
         c == '_' || c == '$';
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

// Keeps no state; the caller advances by the returned length. A blank or NUL gives TOKEN_END with
// length 0, which is how the blank that parser_compile appends ends the text. PI and the exponent
// letters are matched in upper case.
PARSER_token parser_next_token(const char* s, int nleft) {
  PARSER_token t;
  t.kind = TOKEN_END;
  t.length = 0;
  t.ival = 0;
  t.number = 0.0;
  std::memset(t.symbol, ' ', 8);
  if (s == nullptr || nleft <= 0 || s[0] == ' ' || s[0] == '\0') return t;
  char c = s[0];
  t.length = 1;
  switch (c) {
    case '+': t.kind = TOKEN_ADDOP; t.ival = 1; return t;
    case '-': t.kind = TOKEN_ADDOP; t.ival = 2; return t;
    case '*':
      if (nleft > 1 && s[1] == '*') {
        t.kind = TOKEN_POWER;
        t.length = 2;
      } else {
        t.kind = TOKEN_MULOP;
        t.ival = 1;
      }
      return t;
    case '/': t.kind = TOKEN_MULOP; t.ival = 2; return t;
    case '^': t.kind = TOKEN_POWER; return t;
    // Both bracket shapes give the same token, so a ( may be closed by a ].
    case '(': case '[': t.kind = TOKEN_OPEN; return t;
    case ')': case ']': t.kind = TOKEN_CLOSE; return t;
    case ',': t.kind = TOKEN_COMMA; return t;
    default: break;
  }
  if (std::isalpha(static_cast<unsigned char>(c))) {
    int n = 1;
    while (n < nleft && is_ident_char(s[n])) ++n;
    t.length = n;
    // The function table is asked first, so a name found there cannot serve as a symbol. PI comes
    // next and becomes a plain number.
    int fn = parser_function_lookup(s, n);
    if (fn > 0) {
      t.kind = TOKEN_FUNCTION;
      t.ival = fn;
    } else if (n == 2 && s[0] == 'P' && s[1] == 'I') {
      t.kind = TOKEN_NUMBER;
      t.number = 3.141592653589793;
    } else {
      t.kind = TOKEN_SYMBOL;
      // Longer names are cut to 8 characters, but length still covers the whole name so that the
      // caller skips all of it.
      std::memcpy(t.symbol, s, n < 8 ? n : 8);
    }
    return t;
  }
  if (is_digit(c) || c == '.') {
    int n = 1;
    bool digits = is_digit(c);
    while (n < nleft && is_digit(s[n])) { ++n; digits = true; }
    if (c != '.' && n < nleft && s[n] == '.') {
      ++n;
      while (n < nleft && is_digit(s[n])) { ++n; digits = true; }
    }
    // The trial index m takes the exponent only when a digit follows. In 2E+3 the token runs to
    // the end; in 2E+A it stays 2, and E is read next as a name.
    if (n < nleft && (s[n] == 'E' || s[n] == 'D')) {
      int m = n + 1;
      if (m < nleft && (s[m] == '+' || s[m] == '-')) ++m;
      if (m < nleft && is_digit(s[m])) {
        while (m < nleft && is_digit(s[m])) ++m;
        n = m;
      }
    }
    t.length = n;
    if (n >= 100 || !digits) {  // too long, or no digit at all (a lone ".")
      t.kind = TOKEN_BAD;
      return t;
    }
    // Room for the 99 characters admitted above and the NUL that strtod needs.
    char buf[100];
    std::memcpy(buf, s, n);
    buf[n] = '\0';
    // strtod does not take D as an exponent letter, so 1D3 is handed over as 1E3.
    for (int i = 0; i < n; ++i)
      if (buf[i] == 'D') buf[i] = 'E';
    char* end = nullptr;
    double v = std::strtod(buf, &end);
    // A partial conversion is refused, as it would pass for a different number.
    if (end != buf + n) {
      t.kind = TOKEN_BAD;
      return t;
    }
    t.kind = TOKEN_NUMBER;
    t.number = v;
    return t;
  }
  t.kind = TOKEN_BAD;
  return t;
}

// Steps over the word after each push, because the raw bytes of a number could look like an
// instruction. Symbols are compared by their first character, so a symbol ABC counts as a use of
// A.
int parser_code_uses_symbol(char letter, int num_code, const char (*code)[8]) {
  if (code == nullptr) return 0;
  for (int i = 0; i + 1 < num_code; ++i) {
    if (std::memcmp(code[i], "PUSHSYM ", 8) == 0) {
      if (code[i + 1][0] == letter) return 1;
      ++i;
    } else if (std::memcmp(code[i], "PUSHNUM ", 8) == 0) {
      ++i;
    }
  }
  return 0;
}

// A null pointer skips that value. The message points into g_errmsg and changes with the next
// compilation. Empty or overlong text also leaves number 0, so success must be read from the
// result of parser_compile.
int parser_last_error(const char** message, int* position, int* token_length) {
  if (message) *message = g_errmsg;
  if (position) *position = g_errpos;
  if (token_length) *token_length = g_errlen;
  return g_errnum;
}

// Runs the code with a counter in place of values. For A+B*C the three pushes reach 3, then * and
// + bring the counter down to 1, and the answer is 3.
int parser_code_stack_depth(int num_code, const char (*code)[8]) {
  if (code == nullptr || num_code < 1) return -1;
  int depth = 0, maxd = 0;
  double last_num = 0.0;
  bool after_num = false;  // the previous instruction was a "PUSHNUM"
  for (int i = 0; i < num_code; ++i) {
    const char* w = code[i];
    int pops;  // values consumed by the word; it leaves one
    // The flag lives for one instruction, so a count must stand directly before its function.
    bool was_num = after_num;
    after_num = false;
    if (std::memcmp(w, "PUSHSYM ", 8) == 0 || std::memcmp(w, "PUSHNUM ", 8) == 0) {
      if (i + 1 >= num_code) return -1;
      if (w[4] == 'N') {
        std::memcpy(&last_num, code[i + 1], sizeof last_num);
        after_num = true;
      }
      ++i;
      pops = 0;
    } else if (std::memcmp(w, "+       ", 8) == 0 || std::memcmp(w, "-       ", 8) == 0 ||
               std::memcmp(w, "*       ", 8) == 0 || std::memcmp(w, "/       ", 8) == 0 ||
               std::memcmp(w, "**      ", 8) == 0) {
      pops = 2;
    } else if (std::memcmp(w, "--      ", 8) == 0) {
      pops = 1;
    } else {
      int fn = parser_function_from_word(w);
      if (fn == 0) continue;  // an unknown word does nothing
      int k = parser_function_nargs(fn);
      if (k < 0) {
        // The count that the previous "PUSHNUM" pushed, plus that count itself.
        if (!was_num || !(last_num >= 1.0 && last_num <= PARSER_MAX_CODE)) return -1;
        // Three operands and the count 3 make four values to pop. The negated range test above
        // also refuses a NaN.
        k = static_cast<int>(last_num) + 1;
      }
      pops = k;
    }
    if (depth < pops) return -1;
    depth = depth - pops + 1;
    if (depth > maxd) maxd = depth;
  }
  return depth >= 1 ? maxd : -1;
}

// The top of g_stack either takes the current token or is popped, so that the entry below can
// judge the same token. For A+B*C the + waits on the stack while * is placed above it, and the
// output is A B C * +. After a failure code may hold partial output.
int parser_compile(const char* text, int length, int print_flag, char (*code)[8]) {
  g_errnum = 0;
  g_errmsg[0] = '\0';
  g_errpos = g_errlen = 0;
  if (text == nullptr || code == nullptr) return 0;
  int n = length;
  while (n > 0 && (text[n - 1] == ' ' || text[n - 1] == '\0')) --n;
  if (n <= 0 || n > PARSER_MAX_TEXT) return 0;

  int nt = 0;
  for (int i = 0; i < n; ++i) {
    char c = text[i];
    // Blanks vanish inside names and numbers too, so 1 2 is read as 12, and error positions count
    // characters of g_text.
    if (c == ' ') continue;
    g_text[nt++] = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  }
  g_text[nt++] = ' ';
  g_text[nt] = '\0';

  int ncode = 0, sp = 0, nf = 0;
  int pos = 0;  // 0-based position in g_text
  PARSER_token tok = parser_next_token(g_text, nt);
  int err = 0;

  auto push = [&](int kind, const char* w = nullptr) -> bool {
    if (sp >= PARSER_MAX_PARSE_STACK) return false;
    g_stack[sp].kind = kind;
    if (w) std::memcpy(g_stack[sp].word, w, 8);
    ++sp;
    return true;
  };
  auto emit = [&](const char* w) -> bool {
    if (ncode >= PARSER_MAX_CODE) return false;
    std::memcpy(code[ncode++], w, 8);
    return true;
  };
  auto emit_number = [&](double v) -> bool {
    char w[8];
    make_word(w, "PUSHNUM");
    // A constant takes two words, the marker and the bytes of the double, so room is needed for
    // both.
    if (!emit(w) || ncode >= PARSER_MAX_CODE) return false;
    std::memcpy(code[ncode++], &v, sizeof v);
    return true;
  };
  // The rest entries and an operand: sum, product, power, operand.
  auto push_term = [&]() -> bool {
    // The last entry pushed is met first: the operand, then the tightest binding operator, then
    // the looser ones.
    return push(STATE_SUM) && push(STATE_PRODUCT) && push(STATE_POWER) && push(STATE_OPERAND);
  };

  push(STATE_END);
  push_term();
  bool done = false;
  while (!done && err == 0) {
    if (tok.kind == TOKEN_BAD) { err = 1; break; }
    bool consumed = false;
    while (!consumed && err == 0 && !done) {
      if (sp <= 0) { err = 3; break; }
      StackEntry top = g_stack[sp - 1];
      // The operands of a word are complete once it reaches the top, so it is emitted before the
      // token is looked at.
      if (top.kind == EMIT_WORD) {
        if (!emit(top.word)) { err = 16; break; }
        --sp;
        continue;
      }
      if (top.kind == EXPECT_OPEN || top.kind == EXPECT_CLOSE) {
        int want = top.kind == EXPECT_OPEN ? TOKEN_OPEN : TOKEN_CLOSE;
        // On a mismatch the entry stays on the stack, where the error message reads which bracket
        // was wanted.
        if (tok.kind != want) { err = 2; break; }
        --sp;
        consumed = true;
        continue;
      }
      // Optional entries fall away until STATE_END is reached. In A+ an operand is still awaited,
      // which is error 4.
      if (tok.kind == TOKEN_END) {
        if (top.kind == STATE_END) done = true;
        else if (top.kind == STATE_SUM || top.kind == STATE_PRODUCT || top.kind == STATE_POWER) --sp;
        else err = 4;
        continue;
      }
      if (top.kind == STATE_END) { err = 15; break; }
      char w[8];
      switch (top.kind) {
        case STATE_SUM:
        case STATE_PRODUCT:
        case STATE_POWER:
          switch (tok.kind) {
            case TOKEN_CLOSE: case TOKEN_COMMA: --sp; break;
            case TOKEN_ADDOP:
              if (top.kind != STATE_SUM) { --sp; break; }
              --sp;
              make_word(w, tok.ival == 1 ? "+" : "-");
              // STATE_SUM goes back below the operator word, which groups from the left: A-B-C
              // gives A B - C -.
              if (!(push(STATE_SUM) && push(EMIT_WORD, w) && push(STATE_PRODUCT) && push(STATE_POWER) &&
                    push(STATE_OPERAND))) err = 16;
              consumed = true;
              break;
            case TOKEN_MULOP:
              if (top.kind == STATE_SUM) { err = 8; break; }
              if (top.kind == STATE_POWER) { --sp; break; }
              --sp;
              make_word(w, tok.ival == 1 ? "*" : "/");
              if (!(push(STATE_PRODUCT) && push(EMIT_WORD, w) && push(STATE_POWER) && push(STATE_OPERAND)))
                err = 16;
              consumed = true;
              break;
            case TOKEN_POWER:
              if (top.kind != STATE_POWER) { err = 9; break; }
              --sp;
              make_word(w, "**");
              // The word goes below a new STATE_POWER, so powers group from the right: A^B^C gives
              // A B C ** **.
              if (!(push(EMIT_WORD, w) && push(STATE_POWER) && push(STATE_OPERAND))) err = 16;
              consumed = true;
              break;
            case TOKEN_NUMBER: case TOKEN_SYMBOL: err = 5; break;
            case TOKEN_FUNCTION: err = 6; break;
            case TOKEN_OPEN: err = 11; break;
            default: err = 14; break;
          }
          break;
        case STATE_OPERAND:
          switch (tok.kind) {
            case TOKEN_NUMBER:
              --sp;
              if (!emit_number(tok.number)) err = 16;
              consumed = true;
              break;
            case TOKEN_SYMBOL:
              --sp;
              make_word(w, "PUSHSYM");
              if (!emit(w) || !emit(tok.symbol)) err = 16;
              consumed = true;
              break;
            case TOKEN_ADDOP:
              // The minus waits below a power entry, so -A^2 gives A 2 ** -- and negates the
              // square. A plus is dropped and the operand is still awaited.
              if (tok.ival == 2) {
                --sp;
                make_word(w, "--");
                if (!(push(EMIT_WORD, w) && push(STATE_POWER) && push(STATE_OPERAND))) err = 16;
              }
              consumed = true;
              break;
            case TOKEN_OPEN:
              --sp;
              if (!(push(EXPECT_CLOSE) && push_term())) err = 16;
              consumed = true;
              break;
            case TOKEN_FUNCTION:
              --sp;
              if (nf >= PARSER_MAX_CALLS) { err = 16; break; }
              make_word(w, parser_function_name(tok.ival));
              if (!(push(EMIT_WORD, w) && push(EXPECT_CLOSE) && push(STATE_ARGS) && push_term() &&
                    push(EXPECT_OPEN))) {
                err = 16;
                break;
              }
              g_fstack[2 * nf] = tok.ival;
              g_fstack[2 * nf + 1] = 0;
              ++nf;
              consumed = true;
              break;
            case TOKEN_MULOP: err = 8; break;
            case TOKEN_POWER: err = 9; break;
            case TOKEN_COMMA: err = 10; break;
            case TOKEN_CLOSE: err = 13; break;
            default: err = 14; break;
          }
          break;
        case STATE_ARGS:
          switch (tok.kind) {
            case TOKEN_COMMA: {
              if (nf <= 0) { err = 3; break; }
              int fn = g_fstack[2 * nf - 2];
              int k = ++g_fstack[2 * nf - 1];
              int want = parser_function_nargs(fn);
              // k commas announce k + 1 arguments, so a function of two fails at its second comma.
              if (want >= 0 && k >= want) { err = 12; break; }
              if (!push_term()) { err = 16; break; }
              consumed = true;
              break;
            }
            case TOKEN_CLOSE: {
              if (nf <= 0) { err = 3; break; }
              int fn = g_fstack[2 * nf - 2];
              int nargs = g_fstack[2 * nf - 1] + 1;
              --nf;
              int want = parser_function_nargs(fn);
              if (want < 0) {
                if (nargs < parser_function_min_args(fn)) { err = 12; break; }
                // Emitted after the arguments and just before the function word, where
                // parser_code_stack_depth requires the count.
                if (!emit_number(static_cast<double>(nargs))) { err = 16; break; }
              } else if (nargs != want) {
                err = 12;
                break;
              }
              // The bracket is not consumed here; the EXPECT_CLOSE below this entry takes it.
              --sp;
              break;
            }
            case TOKEN_ADDOP: err = 7; break;
            case TOKEN_MULOP: err = 8; break;
            case TOKEN_POWER: err = 9; break;
            case TOKEN_NUMBER: case TOKEN_SYMBOL: err = 5; break;
            case TOKEN_FUNCTION: err = 6; break;
            case TOKEN_OPEN: err = 11; break;
            default: err = 14; break;
          }
          break;
        default:
          err = 3;
          break;
      }
    }
    if (err || done) break;
    pos += tok.length;
    tok = parser_next_token(g_text + pos, nt - pos);
  }

  // The evaluators hold at most PARSER_MAX_DEPTH values at once.
  if (err == 0) {
    // The depth is known only from the finished code. A plain sum stays at 2, but a power chain
    // pushes its operands first, so 101 of them need 101 places and are refused.
    int depth = parser_code_stack_depth(ncode, code);
    if (depth < 1) err = 3;
    else if (depth > PARSER_MAX_DEPTH) err = 16;
  }
  if (err == 0) return ncode;

  // Indexed by err. Entry 2 is empty because that message is built with the awaited bracket.
  static const char* const kMessages[] = {
      "",                         "Can't interpret symbol",   "",
      "Internal parser error",    "Unexpected end of input",  "Expected an operator",
      "Expected an operator",     "Illegal arithmetic syntax", "Illegal arithmetic syntax",
      "Illegal arithmetic syntax", "Expected an expression",   "Expected an operator",
      "Wrong number of arguments", "Expected an expression",   "Internal parser error",
      "Expected end of input",    "Expression too complex"};
  g_errnum = err;
  if (err == 2)
    std::snprintf(g_errmsg, sizeof g_errmsg, "Expected a \"%c\"",
                  (sp > 0 && g_stack[sp - 1].kind == EXPECT_OPEN) ? '(' : ')');
  else
    std::snprintf(g_errmsg, sizeof g_errmsg, "%s", kMessages[err]);
  g_errpos = pos + 1;
  g_errlen = tok.length;
  if (print_flag) {
    std::printf(" PARSER error%4d: %-30s\n", err, g_errmsg);
    std::printf(" %s\n", g_text);
    // The text is printed after one blank, so this many dots end just before the token. The empty
    // token at the end of the text still gets one mark.
    for (int i = 0; i < g_errpos; ++i) std::putchar('.');
    int marks = g_errlen > 0 ? g_errlen : 1;
    for (int i = 0; i < marks; ++i) std::putchar('#');
    std::putchar('\n');
    std::fflush(stdout);
  }
  return 0;
}
