#pragma once
// Compiler of the calculator-expression language: expressions over the 26
// variables A..Z with + - * / ^ (or **), unary signs, brackets ( ) or [ ],
// numbers, PI and the built-in functions of numeric/expression_names.h.
// The text is compiled to postfix code: a flat list of 8-character words
// ("PUSHNUM" + 8 raw bytes of a double, "PUSHSYM" + the symbol's first 8
// characters, "+", "-", "*", "/", "**", "--" for unary minus, or a function
// word).  A function with any number of arguments is preceded by
// "PUSHNUM" with its argument count.
//
// The compiler keeps its working storage in fixed shared areas: one
// compilation at a time.

#define PARSER_MAX_CODE 9999        // code words of a compiled expression
#define PARSER_MAX_TEXT 9999        // characters of an expression
#define PARSER_MAX_PARSE_STACK 2048 // pending grammar entries
#define PARSER_MAX_CALLS 20         // function calls open at once
#define PARSER_MAX_DEPTH 100        // values the evaluators may hold at once

// A compiled expression; words 0..num_code-1 of code are in use (0 words
// after a failed compilation).  Released by its holder with free().
typedef struct PARSER_codeblock {
  int num_code;
  char code[PARSER_MAX_CODE][8];
} PARSER_codeblock;

// Token kinds of the language.
enum PARSER_token_kind {
  TOKEN_END = 0, TOKEN_ADDOP, TOKEN_MULOP, TOKEN_POWER, TOKEN_OPEN, TOKEN_CLOSE,
  TOKEN_COMMA, TOKEN_NUMBER, TOKEN_FUNCTION, TOKEN_SYMBOL, TOKEN_BAD
};

// One token: kind, length in characters, and the value (1 or 2 for the
// plus/minus or times/divide operators, the table position of a function,
// the number, or the blank-padded first 8 characters of a symbol).
typedef struct PARSER_token {
  int kind;
  int length;
  int ival;
  double number;
  char symbol[8];
} PARSER_token;

// Compiles the first `length` characters of text (trailing blanks and NULs
// ignored) into code, which has room for PARSER_MAX_CODE words.  Returns the
// number of words, or 0 when the text is empty, too long, or does not
// compile.  When print_flag is not zero a compile error is reported on
// standard output as three lines:
//   " PARSER error%4d: <message padded to 30>", the normalised text after a
//   blank, and a marker line of dots and '#' under the offending token.
// Error 16 "Expression too complex" refuses an expression that would
// overrun the parse stack, the open-call stack, the code array or the
// evaluators' value stacks.
int parser_compile(const char* text, int length, int print_flag, char (*code)[8]);

// The token at the start of the normalised text s, of which nleft
// characters remain.
PARSER_token parser_next_token(const char* s, int nleft);

// True when a "PUSHSYM" in the code names a symbol beginning with the
// (upper-case) letter.
int parser_code_uses_symbol(char letter, int num_code, const char (*code)[8]);

// The number, message, position (1-based, in the normalised text) and
// token length of the last compile error (number 0 after a success).
int parser_last_error(const char** message, int* position, int* token_length);

// The most values a code list holds on the stack while it runs, or -1 when
// it is malformed: it would pop more values than it pushed, leave none, end
// inside a push, or call a function of any number of arguments without a
// "PUSHNUM" count (1..9999) directly before it.
int parser_code_stack_depth(int num_code, const char (*code)[8]);
