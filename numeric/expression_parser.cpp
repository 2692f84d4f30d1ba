/*
 * Compiles expression text into a heap record and runs that record through the evaluator's scalar
 * or vector executor. Callers either keep a record and pass it to the symbol queries and
 * evaluators, or use the series, transform and string calls, which compile, evaluate and free
 * within one call. Both routes compile through PARSER_generate_code, where the generator is seeded
 * once per process. The print and seeding flags are plain shared state without a lock.
 */
#include "numeric/expression_parser.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "numeric/expression_evaluator.h"
#include "numeric/expression_random.h"

namespace {

int g_print = 0;
bool g_seeded = false;

}  // namespace

PARSER_codeblock* PARSER_generate_code(const char* expression) {
  // Seeding comes before the text is checked, so even a null expression triggers it. An earlier
  // PARSER_reseed_random has already set the flag, and the first compilation then leaves the
  // sequence alone.
  if (!g_seeded) {
    parser_random_seed();
    g_seeded = true;
  }
  if (expression == nullptr || expression[0] == '\0') return nullptr;
  std::string text;
  for (const char* p = expression; *p; ++p) {
    unsigned char c = static_cast<unsigned char>(*p);
    // The byte is tested as unsigned, so values above 127 reach the compiler instead of looking
    // negative and being dropped. Blanks vanish inside numbers too: "1 2" compiles as "12".
    if (c <= 32 || c == 127) continue;
    text.push_back(static_cast<char>(c));
  }
  if (text.empty()) return nullptr;
  auto* pc = static_cast<PARSER_codeblock*>(std::malloc(sizeof(PARSER_codeblock)));
  if (pc == nullptr) return nullptr;
  int n = parser_compile(text.c_str(), static_cast<int>(text.size()), g_print != 0, pc->code);
  if (n < 1) {
    std::free(pc);
    return nullptr;
  }
  pc->num_code = n;
  return pc;
}

void PARSER_set_error_printing(int flag) { g_print = flag; }

void PARSER_reseed_random(void) {
  parser_random_seed();
  g_seeded = true;
}

int PARSER_has_symbol(const char* symbol, const PARSER_codeblock* code) {
  if (symbol == nullptr || code == nullptr) return 0;
  unsigned char c = static_cast<unsigned char>(symbol[0]);
  if (!std::isalpha(c)) return 0;
  return parser_code_uses_symbol(static_cast<char>(std::toupper(c)), code->num_code, code->code);
}

void PARSER_flag_used_symbols(const PARSER_codeblock* code, int* used) {
  if (code == nullptr || used == nullptr) return;
  for (int i = 0; i < 26; ++i)
    used[i] = parser_code_uses_symbol(static_cast<char>('A' + i), code->num_code, code->code);
}

double PARSER_evaluate_one(const PARSER_codeblock* code, const double* values) {
  if (code == nullptr || code->num_code < 1) return 0.0;
  double zeros[26] = {0};
  return PARSER_exec_scalar(code->num_code, code->code, values ? values : zeros);
}

void PARSER_evaluate_vector(const PARSER_codeblock* code, const double* const* arrays, int n, double* out) {
  if (code == nullptr || code->num_code < 1 || n < 1 || out == nullptr) return;
  const double* use[26];
  std::vector<double> zeros;  // one shared array for every missing variable
  for (int i = 0; i < 26; ++i) {
    use[i] = arrays ? arrays[i] : nullptr;
    if (use[i] == nullptr) {
      // Filled at most once, as n is at least 1 here; the vector is not resized again, so the
      // pointers kept in use[] stay valid.
      if (zeros.empty()) zeros.assign(static_cast<size_t>(n), 0.0);
      use[i] = zeros.data();
    }
  }
  PARSER_exec_vector(code->num_code, code->code, use, n, out);
}

int PARSER_evaluate_series(const char* expression, int n, float* out, float start, float step) {
  if (expression == nullptr || out == nullptr || n < 1) return 0;
  PARSER_codeblock* pc = PARSER_generate_code(expression);
  if (pc == nullptr) return 0;
  int var = -1;
  // Stops at the first letter found: with A and T both used, A is stepped and T stays 0.
  for (int i = 0; i < 26 && var < 0; ++i)
    if (parser_code_uses_symbol(static_cast<char>('A' + i), pc->num_code, pc->code)) var = i;
  double values[26] = {0};
  if (var >= 0) {
    for (int j = 0; j < n; ++j) {
      // Computed from j instead of by repeated addition, so rounding errors do not build up along
      // the series.
      float t = start + static_cast<float>(j) * step;
      values[var] = static_cast<double>(t);
      out[j] = static_cast<float>(PARSER_exec_scalar(pc->num_code, pc->code, values));
    }
  } else {
    // One evaluation fills the whole output, so a random function in an expression without
    // variables gives the same deviate at every point.
    float v = static_cast<float>(PARSER_exec_scalar(pc->num_code, pc->code, values));
    for (int j = 0; j < n; ++j) out[j] = v;
  }
  std::free(pc);
  return 1;
}

int PARSER_transform_array(const char* expression, int n, float* values) {
  if (expression == nullptr || values == nullptr || n < 1) return 0;
  PARSER_codeblock* pc = PARSER_generate_code(expression);
  if (pc == nullptr) return 0;
  static const char kOrder[] = "ABCDEFGHJKLMNOPQRSTUVWXYZI";
  int var = -1;
  for (int i = 0; i < 26 && var < 0; ++i)
    if (parser_code_uses_symbol(kOrder[i], pc->num_code, pc->code)) var = kOrder[i] - 'A';
  if (var < 0) {
    std::free(pc);
    return 0;
  }
  double v[26] = {0};
  const int index_var = 'I' - 'A';
  for (int j = 0; j < n; ++j) {
    v[var] = static_cast<double>(values[j]);
    if (var != index_var) v[index_var] = static_cast<double>(j);
    values[j] = static_cast<float>(PARSER_exec_scalar(pc->num_code, pc->code, v));
  }
  std::free(pc);
  return 1;
}

double PARSER_evaluate_string(const char* expression) {
  if (expression == nullptr || expression[0] == '\0') return 0.0;
  PARSER_codeblock* pc = PARSER_generate_code(expression);
  if (pc == nullptr) return 0.0;
  double values[26] = {0};
  double v = PARSER_exec_scalar(pc->num_code, pc->code, values);
  std::free(pc);
  return v;
}
