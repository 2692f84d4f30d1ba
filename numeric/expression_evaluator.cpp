/*
 * Runs postfix code on a value stack, for one point or for many. Both entry points first call
 * decode, which checks the list and turns it into g_prog, so the loops switch on small integers
 * and need no bounds checks of their own. The scalar run keeps one double per stack place; the
 * vector run keeps a row of kLanes values per place and takes the points block by block. The
 * program and the stacks are shared statics that the next call overwrites.
 */
#include "numeric/expression_evaluator.h"

#include <cstring>

#include "numeric/expression_compiler.h"
#include "numeric/expression_names.h"
#include "numeric/expression_operations.h"

namespace {

// Decoded instructions: an operation code, the operand of a push.
enum Op { OP_SKIP = 0, OP_PUSHSYM, OP_PUSHNUM, OP_ADD, OP_SUB, OP_MUL, OP_DIV, OP_POW, OP_NEG, OP_FN };

struct Instr {
  int op;
  int fn;        // OP_FN: table position; OP_PUSHSYM: variable 0..25
  int nfix;      // OP_FN: fixed operand count, or -1
  double value;  // OP_PUSHNUM: the constant
};

Instr g_prog[PARSER_MAX_CODE];
int g_nprog = 0;

// Decodes the code once per call; false when it is malformed.
bool decode(int num_code, const char (*code)[8]) {
  // Must come first: it establishes that a push is followed by its operand word, that operators
  // find their operands and that the stacks are deep enough.
  int depth = parser_code_stack_depth(num_code, code);
  if (depth < 1 || depth > PARSER_MAX_DEPTH) return false;
  g_nprog = 0;
  for (int i = 0; i < num_code; ++i) {
    const char* w = code[i];
    Instr in{OP_SKIP, 0, 0, 0.0};
    if (std::memcmp(w, "PUSHSYM ", 8) == 0) {
      // The first character of the name selects the variable, A being 0 and Z 25. Another
      // character makes the whole code malformed.
      int v = code[i + 1][0] - 'A';
      if (v < 0 || v > 25) return false;
      in.op = OP_PUSHSYM;
      in.fn = v;
      ++i;
    } else if (std::memcmp(w, "PUSHNUM ", 8) == 0) {
      in.op = OP_PUSHNUM;
      std::memcpy(&in.value, code[i + 1], sizeof in.value);
      ++i;
    } else if (std::memcmp(w, "+       ", 8) == 0) in.op = OP_ADD;
    else if (std::memcmp(w, "-       ", 8) == 0) in.op = OP_SUB;
    else if (std::memcmp(w, "*       ", 8) == 0) in.op = OP_MUL;
    else if (std::memcmp(w, "/       ", 8) == 0) in.op = OP_DIV;
    else if (std::memcmp(w, "**      ", 8) == 0) in.op = OP_POW;
    else if (std::memcmp(w, "--      ", 8) == 0) in.op = OP_NEG;
    else {
      int fn = parser_function_from_word(w);
      if (fn == 0) {  // kept, so the lookahead of a push sees it as it is
        g_prog[g_nprog++] = in;
        continue;
      }
      in.op = OP_FN;
      in.fn = fn;
      in.nfix = parser_function_nargs(fn);
    }
    g_prog[g_nprog++] = in;
  }
  return true;
}

double binop(int op, double a, double b) {
  switch (op) {
    case OP_ADD: return a + b;
    case OP_SUB: return a - b;
    case OP_MUL: return a * b;
    case OP_DIV: return parser_op_divide(a, b);
    default: return parser_op_power(a, b);
  }
}

double g_sstack[PARSER_MAX_DEPTH + 28];

constexpr int kLanes = 64;
// One row per stack place, one column per point of the block.
double g_vstack[PARSER_MAX_DEPTH + 1][kLanes];
double g_scratch[PARSER_MAX_DEPTH + 1];

}  // namespace

double PARSER_exec_scalar(int num_code, const char (*code)[8], const double* values) {
  if (num_code < 1 || code == nullptr || values == nullptr) return 0.0;
  if (!decode(num_code, code)) return 0.0;
  double* s = g_sstack;
  int d = 0;  // values on the stack
  for (int p = 0; p < g_nprog; ++p) {
    const Instr& in = g_prog[p];
    switch (in.op) {
      case OP_PUSHSYM: s[d++] = values[in.fn]; break;
      case OP_PUSHNUM: s[d++] = in.value; break;
      case OP_ADD: case OP_SUB: case OP_MUL: case OP_DIV: case OP_POW:
        // The left operand lies deeper, so 7 2 - gives 7 - 2.
        s[d - 2] = binop(in.op, s[d - 2], s[d - 1]);
        --d;
        break;
      case OP_NEG: s[d - 1] = -s[d - 1]; break;
      case OP_FN: {
        int k = in.nfix;
        if (k < 0) {
          // The count is popped first. With 4, 9, 2 and the count 3 on the stack, d drops to 3,
          // the operands start at s[0], the result replaces the 4 and d ends at 1.
          k = static_cast<int>(s[d - 1]);
          --d;
        }
        s[d - k] = parser_apply_function(in.fn, s + d - k, k);
        d -= k - 1;
        break;
      }
      default: break;
    }
  }
  return s[d - 1];
}

void PARSER_exec_vector(int num_code, const char (*code)[8], const double* const* arrays, int n,
                        double* out) {
  if (num_code < 1 || n < 1 || code == nullptr || arrays == nullptr || out == nullptr) return;
  if (!decode(num_code, code)) {
    for (int i = 0; i < n; ++i) out[i] = 0.0;
    return;
  }
  for (int b = 0; b < n; b += kLanes) {
    // The last block may be short: 150 points run as 64, 64 and 22.
    const int L = (n - b < kLanes) ? n - b : kLanes;
    int d = 0;
    for (int p = 0; p < g_nprog; ++p) {
      const Instr& in = g_prog[p];
      if (in.op == OP_PUSHSYM || in.op == OP_PUSHNUM) {
        // A push directly followed by + - * or / is merged with it and applied to the top row in
        // place, so A*2+B needs a single row. Power is not merged and takes the general path
        // below.
        const int nx = p + 1 < g_nprog ? g_prog[p + 1].op : OP_SKIP;
        const bool fuse = d >= 1 && (nx == OP_ADD || nx == OP_SUB || nx == OP_MUL || nx == OP_DIV);
        double* top = fuse ? g_vstack[d - 1] : g_vstack[d];
        if (in.op == OP_PUSHSYM) {
          const double* v = arrays[in.fn] + b;
          if (!fuse) {
            for (int j = 0; j < L; ++j) top[j] = v[j];
          } else if (nx == OP_ADD) {
            for (int j = 0; j < L; ++j) top[j] += v[j];
          } else if (nx == OP_SUB) {
            for (int j = 0; j < L; ++j) top[j] -= v[j];
          } else if (nx == OP_MUL) {
            for (int j = 0; j < L; ++j) top[j] *= v[j];
          } else {
            // A zero divisor gives 0 for that point instead of an infinity or NaN.
            for (int j = 0; j < L; ++j) top[j] = v[j] == 0.0 ? 0.0 : top[j] / v[j];
          }
        } else {
          const double c = in.value;
          if (!fuse) {
            for (int j = 0; j < L; ++j) top[j] = c;
          } else if (nx == OP_ADD) {
            for (int j = 0; j < L; ++j) top[j] += c;
          } else if (nx == OP_SUB) {
            for (int j = 0; j < L; ++j) top[j] -= c;
          } else if (nx == OP_MUL) {
            for (int j = 0; j < L; ++j) top[j] *= c;
          } else if (c == 0.0) {
            for (int j = 0; j < L; ++j) top[j] = 0.0;
          } else {
            // Zero was dealt with above, so the reciprocal exists. Dividing by 10 becomes
            // multiplying by 0.1.
            const double r = 1.0 / c;
            for (int j = 0; j < L; ++j) top[j] *= r;
          }
        }
        if (fuse) ++p;  // the operator is done
        else ++d;
        continue;
      }
      switch (in.op) {
        case OP_ADD: case OP_SUB: case OP_MUL: case OP_DIV: case OP_POW: {
          double* x = g_vstack[d - 2];
          const double* y = g_vstack[d - 1];
          for (int j = 0; j < L; ++j) x[j] = binop(in.op, x[j], y[j]);
          --d;
          break;
        }
        case OP_NEG: {
          double* x = g_vstack[d - 1];
          for (int j = 0; j < L; ++j) x[j] = -x[j];
          break;
        }
        case OP_FN: {
          int k = in.nfix;
          if (k < 0) {
            // Lane 0 speaks for the whole block: the depth check accepts a count only from a
            // PUSHNUM directly before the function, so the lanes in use hold the same value.
            k = static_cast<int>(g_vstack[d - 1][0]);
            --d;
          }
          for (int j = 0; j < L; ++j) {
            // The operands of one point lie in k different rows and are gathered side by side for
            // the call. The result then overwrites lane j of the lowest row, which has been read
            // by that time.
            for (int i = 0; i < k; ++i) g_scratch[i] = g_vstack[d - k + i][j];
            g_vstack[d - k][j] = parser_apply_function(in.fn, g_scratch, k);
          }
          d -= k - 1;
          break;
        }
        default: break;
      }
    }
    // Written once the block is finished, and later blocks read only later points, so out may be
    // the same array as one of the inputs.
    for (int j = 0; j < L; ++j) out[b + j] = g_vstack[d - 1][j];
  }
}
