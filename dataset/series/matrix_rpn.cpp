/*
 * Evaluates matrix expressions in reverse Polish notation by feeding tokens one at a time to
 * apply(), which changes a stack or returns the reason it could not. The stack lives for one
 * evaluation and owns its matrices, while the list of named matrices is process-wide and carries
 * over to later expressions. Matrices are copied whenever they cross between the two, and the
 * final top is copied out before the stack is destroyed. The first failing token ends the
 * evaluation, but names saved and files written before it remain.
 */
#include "dataset/series/matrix_rpn.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "dataset/series/matrix.h"
#include "dataset/series/matrix_projections.h"
#include "dataset/series/matrix_sqrt.h"
#include "image/files/affine_transform_table.h"
#include "image/files/mri_read_1D.h"
#include "image/files/mri_write.h"
#include "image/image_tiling.h"
#include "image/mri_to_float.h"
#include "image/mri_transpose.h"
#include "runtime/messages.h"
#include "runtime/ni_lists.h"
#include "runtime/trace.h"

namespace {

// Null until the first store and again after &clear. It is shared without locking, so evaluations
// must not run at the same time in several threads.
MRI_IMARR *named = nullptr;  // saved matrices, each carrying its name

bool is_mark(char c) { return c == '&' || c == '%' || c == '@'; }

void clear_named() {
  if (named != nullptr) mri_imarr_destroy(named);
  named = nullptr;
}

MRI_IMAGE *float_copy(MRI_IMAGE *im) { return im != nullptr ? mri_to_float(im) : nullptr; }

// The stack of one evaluation: its matrices are its own.
struct Stack {
  // A pushed image belongs to the stack from then on, so the pusher must not free it or push the
  // same pointer twice.
  MRI_IMARR *arr = mri_imarr_new();
  ~Stack() { mri_imarr_destroy(arr); }
  int size() const { return arr->num; }
  // Neither top() nor under() checks the size; callers make sure that one or two matrices are
  // present.
  MRI_IMAGE *top() const { return arr->imarr[arr->num - 1]; }
  MRI_IMAGE *under() const { return arr->imarr[arr->num - 2]; }
  void push(MRI_IMAGE *im) { mri_imarr_add(arr, im); }
  void pop() { mri_imarr_truncate(arr, arr->num - 1); }
  // Frees the old top, so the new image must be complete by now and must not be the old one
  // itself.
  void replace_top(MRI_IMAGE *im) {
    mri_free(arr->imarr[arr->num - 1]);
    arr->imarr[arr->num - 1] = im;
  }
  // For [ ... C A B ] this drops B, then frees A and puts the result in its slot, leaving [ ... C
  // AB ].
  void replace_two(MRI_IMAGE *im) {
    pop();
    replace_top(im);
  }
  void purge() { mri_imarr_truncate(arr, 0); }
};

// The file name after "(" up to the first ")"; *name_after gets the name
// after ")=" when one follows (a letter first), else stays empty.
std::string file_argument(const char *t, std::string *name_after) {
  // Without "(" the result is empty, and without ")" it is the rest of the token. For
  // "&read(V.1D)=V" the file is "V.1D" and the name "V".
  const char *open = std::strchr(t, '(');
  const char *start = open != nullptr ? open + 1 : t + std::strlen(t);
  const char *close = std::strchr(start, ')');
  std::string file = close != nullptr ? std::string(start, close) : std::string(start);
  // The name runs to the end of the token. If no letter follows ")=", the suffix is ignored and
  // nothing is saved.
  if (name_after != nullptr && close != nullptr && close[1] == '=' && std::isalpha((unsigned char)close[2]))
    *name_after = close + 2;
  return file;
}

// N of &ident(...); -1 when it cannot be determined.
int identity_size(const char *t, const Stack &stk) {
  const char *p = std::strchr(t, '(');
  p = p != nullptr ? p + 1 : t + std::strlen(t);
  // Read as a float and cut to an integer, so "3.7" gives 3; the closing parenthesis simply ends
  // the number.
  if (std::isdigit((unsigned char)*p)) {
    float f = 0.0f;
    return std::sscanf(p, "%f", &f) == 1 ? (int)f : -1;
  }
  // The R or C needs its own mark, as in "&ident(&R)", and its size comes from the current top,
  // which stays in place.
  if (is_mark(p[0]) && (p[1] == 'R' || p[1] == 'r' || p[1] == 'C' || p[1] == 'c')) {
    const bool rows = p[1] == 'R' || p[1] == 'r';
    if (stk.size() == 0) {
      ERROR_message(rows ? "mri_matrix_evalrpn: bad (&R)" : "mri_matrix_evalrpn: bad (&C)");
      return -1;
    }
    return rows ? stk.top()->nx : stk.top()->ny;
  }
  if (p[0] == '=' && std::isalpha((unsigned char)p[1])) {
    const char *end = std::strchr(p + 1, ')');
    std::string nm = end != nullptr ? std::string(p + 1, end) : std::string(p + 1);
    const int i = mri_matrix_evalrpn_find(nm.c_str());
    if (i < 0) {
      ERROR_message("mri_matrix_evalrpn: bad (=%s)", nm.c_str());
      return -1;
    }
    // The data can be read as float because mri_matrix_evalrpn_store converts what it saves. The
    // first element is cut to an integer, and the caller rejects sizes below 1.
    const MRI_IMAGE *m = named->imarr[i];
    return (int)static_cast<const float *>(m->data)[0];
  }
  return -1;
}

// Writes just the diagonal and relies on mri_new returning zeroed pixels for the rest.
MRI_IMAGE *identity(int n) {
  MRI_IMAGE *im = mri_new(n, n, MRI_float);
  if (im == nullptr) return nullptr;
  auto *v = static_cast<float *>(im->data);
  for (int i = 0; i < n; ++i) v[i + (size_t)i * n] = 1.0f;
  return im;
}

// strtod stops at the first character that does not fit, so trailing text after the digits is
// ignored.
MRI_IMAGE *number(const char *t) {
  MRI_IMAGE *im = mri_new(1, 1, MRI_float);
  if (im != nullptr) static_cast<float *>(im->data)[0] = (float)std::strtod(t, nullptr);
  return im;
}

// Joins two matrices of equal shape on an mx by my grid. The temporary array merely borrows a and
// b, so its container alone is freed; the stack still owns both and releases them when the result
// replaces them.
MRI_IMAGE *glue(int mx, int my, MRI_IMAGE *a, MRI_IMAGE *b) {
  if (a->nx != b->nx || a->ny != b->ny) return nullptr;
  MRI_IMARR *pair = mri_imarr_new();
  mri_imarr_add(pair, a);
  mri_imarr_add(pair, b);
  MRI_IMAGE *r = mri_cat2D(mx, my, 0, nullptr, pair);
  mri_imarr_free_container(pair);
  return r;
}

// One token applied to the stack: an empty text when it worked, else the
// reason of the failure.
std::string apply(const char *t, Stack &stk) {
  // Tests the token by prefix, so where one operator name begins another, the longer one must be
  // tried first.
  auto op = [&](const char *name) { return mri_matrix_evalrpn_isop(t, name); };
  // Runs a one-matrix operation. The result is computed before the stack changes, so a failure
  // leaves the operand on top.
  auto one = [&](auto &&f) -> std::string {
    if (stk.size() < 1) return "no matrix";
    MRI_IMAGE *r = f(stk.top());
    if (r == nullptr) return "can't compute";
    stk.replace_top(r);
    return "";
  };
  // Passes the lower matrix first and the top second, which makes "A B -" mean A - B. Both
  // operands stay on the stack if the operation fails.
  auto two = [&](auto &&f, const char *reason) -> std::string {
    if (stk.size() < 2) return "no matrices";
    MRI_IMAGE *r = f(stk.under(), stk.top());
    if (r == nullptr) return reason;
    stk.replace_two(r);
    return "";
  };
  const char c0 = t[0];
  // A minus sign counts as a number only with a digit right after it: "-5" is pushed, while a lone
  // "-" goes on to the subtraction below. "-.5" is not taken as a number.
  if (std::isdigit((unsigned char)c0) || (c0 == '-' && std::isdigit((unsigned char)t[1]))) {
    stk.push(number(t));
    return "";
  }
  // Saves a copy and leaves the stack as it was, so the matrix can still be used by the next
  // token.
  if (c0 == '=' && std::isalpha((unsigned char)t[1])) {
    if (stk.size() < 1) return "no matrix";
    mri_matrix_evalrpn_store(t + 1, stk.top());
    return "";
  }
  if (op("clear")) {
    clear_named();
    return "";
  }
  if (op("purge")) {
    stk.purge();
    return "";
  }
  // "trans" is a prefix test, so "&transp" and "&transpose" both land here.
  if (std::strcmp(t, "'") == 0 || op("trans") || op("'")) return one([](MRI_IMAGE *a) { return mri_transpose(a); });
  // The "(" in the names keeps the two readers apart, since "read4x4Xform(" does not begin with
  // "read(".
  if (op("read(") || op("read4x4Xform(")) {
    std::string name;
    const std::string file = file_argument(t, &name);
    MRI_IMAGE *m = op("read(") ? mri_read_1D(file.c_str()) : mri_read_4x4AffXfrm_1D(file.c_str());
    if (m == nullptr) return "can't read file '" + file + "'";
    // The stack holds float matrices throughout, so the image read is converted and the original
    // freed. A name after ")=" saves a separate copy, leaving f to the stack.
    MRI_IMAGE *f = float_copy(m);
    mri_free(m);
    stk.push(f);
    if (!name.empty()) mri_matrix_evalrpn_store(name.c_str(), f);
    return "";
  }
  // The matrix stays on top after writing, so an expression can write an intermediate result and
  // carry on with it.
  if (op("write(")) {
    if (stk.size() < 1) return "no matrix";
    (void)mri_write_1D(file_argument(t, nullptr).c_str(), stk.top());
    return "";
  }
  // The size is worked out before the push, so &R and &C refer to the matrix that was on top until
  // now. With a 5 x 3 top, "&ident(&C)" pushes a 3 x 3 identity.
  if (op("ident(")) {
    const int n = identity_size(t, stk);
    if (n < 1) return "illegal dimension";
    stk.push(identity(n));
    return "";
  }
  // Must come before "svprod", whose prefix test would also accept "svprodlog" and return the
  // plain product.
  if (op("svprodlog")) return one([](MRI_IMAGE *a) { return mri_matrix_svprod(a, 1); });
  if (op("svprod")) return one([](MRI_IMAGE *a) { return mri_matrix_svprod(a, 0); });
  if (op("svals")) return one([](MRI_IMAGE *a) { return mri_matrix_svals(a); });
  if (op("Psinv")) return one([](MRI_IMAGE *a) { return mri_matrix_psinv(a, nullptr, 1.e-5f); });
  if (op("Sqrt")) return one([](MRI_IMAGE *a) { return mri_matrix_sqrt(a); });
  if (op("Pproj")) return one([](MRI_IMAGE *a) { return mri_matrix_ortproj(a, 0); });
  if (op("Qproj")) return one([](MRI_IMAGE *a) { return mri_matrix_ortproj(a, 1); });
  if (std::strcmp(t, "*") == 0 || op("mult"))
    return two([](MRI_IMAGE *a, MRI_IMAGE *b) { return mri_matrix_mult(a, b); }, "illegal multiply");
  if (std::strcmp(t, "+") == 0 || op("add"))
    return two([](MRI_IMAGE *a, MRI_IMAGE *b) { return mri_matrix_sadd(a, b, 1.0f, 1.0f); }, "illegal add");
  if (std::strcmp(t, "-") == 0 || op("sub"))
    return two([](MRI_IMAGE *a, MRI_IMAGE *b) { return mri_matrix_sadd(a, b, 1.0f, -1.0f); }, "illegal subtract");
  if (op("Hglue")) return two([](MRI_IMAGE *a, MRI_IMAGE *b) { return glue(2, 1, a, b); }, "illegal Hglue");
  if (op("Vglue")) return two([](MRI_IMAGE *a, MRI_IMAGE *b) { return glue(1, 2, a, b); }, "illegal Vglue");
  // Operators with a word for a name carry a mark, so a token starting with a letter can only be a
  // saved name. A copy is pushed because the stack frees its entries, and the saved matrix has to
  // outlive them.
  if (std::isalpha((unsigned char)c0)) {
    const int i = mri_matrix_evalrpn_find(t);
    if (i < 0) return std::string("can't lookup name '") + t + "'";
    stk.push(float_copy(named->imarr[i]));
    return "";
  }
  // The duplicate must be a real copy: two entries sharing one image would be freed twice.
  if (op("dup")) {
    if (stk.size() < 1) return "no matrix";
    stk.push(float_copy(stk.top()));
    return "";
  }
  if (op("pop")) {
    if (stk.size() < 1) return "no matrix";
    stk.pop();
    return "";
  }
  // Exchanges the pointers alone; no matrix data is copied or freed.
  if (op("swap")) {
    if (stk.size() < 2) return "no matrices";
    std::swap(stk.arr->imarr[stk.size() - 1], stk.arr->imarr[stk.size() - 2]);
    return "";
  }
  return "unknown operation!?";
}

// Lists the stack from the top down, as it stands before the token is applied, and shows the value
// of 1 x 1 matrices.
void trace_stack(const char *t, const Stack &stk) {
  std::fprintf(stderr, " + nstk=%d  cmd='%s'\n", stk.size(), t);
  for (int i = stk.size() - 1; i >= 0; --i) {
    const MRI_IMAGE *m = stk.arr->imarr[i];
    std::fprintf(stderr, "  [%d] %d X %d", i, m->nx, m->ny);
    if (m->nx == 1 && m->ny == 1) std::fprintf(stderr, " = %g", static_cast<const float *>(m->data)[0]);
    std::fputc('\n', stderr);
  }
}

}  // namespace

// Compares only the length of name, so extra text after it is accepted: "%DUPLICATE" matches
// "dup", but "&du" does not. An unmarked token is never an operator here.
bool mri_matrix_evalrpn_isop(const char *token, const char *name) {
  if (token == nullptr || name == nullptr || token[0] == '\0' || name[0] == '\0' || !is_mark(token[0])) return false;
  return strncasecmp(token + 1, name, std::strlen(name)) == 0;
}

// The comparison is case-sensitive, unlike that of operators. An index survives a store, which
// replaces in place or appends, but not &clear.
int mri_matrix_evalrpn_find(const char *name) {
  if (name == nullptr || named == nullptr) return -1;
  for (int i = 0; i < named->num; ++i)
    if (named->imarr[i] != nullptr && named->imarr[i]->name != nullptr && std::strcmp(named->imarr[i]->name, name) == 0)
      return i;
  return -1;
}

void mri_matrix_evalrpn_store(const char *name, MRI_IMAGE *A) {
  if (name == nullptr || name[0] == '\0' || A == nullptr) return;
  if (named == nullptr) named = mri_imarr_new();
  // The copy is made before any old entry is freed, so A may itself be the matrix saved under this
  // name.
  MRI_IMAGE *copy = mri_to_float(A);
  if (copy == nullptr) return;
  mri_add_name(name, copy);
  // The copy is not in the list yet, so a match here is an older matrix. Its slot is reused, which
  // keeps names unique and the other indices unchanged.
  const int i = mri_matrix_evalrpn_find(name);
  if (i >= 0) {
    mri_free(named->imarr[i]);
    named->imarr[i] = copy;
  } else {
    mri_imarr_add(named, copy);
  }
}

// Returns a matrix of the caller's own, independent of both the stack and the saved names.
// Matrices below the top at the end are discarded without a message.
MRI_IMAGE *mri_matrix_evalrpn(const char *expr) {
  ENTRY("mri_matrix_evalrpn");
  if (expr == nullptr || expr[0] == '\0') RETURN(nullptr);
  NI_str_array *tokens = NI_decode_string_list(expr, "~");
  if (tokens == nullptr || tokens->num < 1) {
    NI_delete_str_array(tokens);
    RETURN(nullptr);
  }
  mri_matrix_psinv_force_svd(1);
  const bool verbose = mri_matrix_verbose() != 0;
  if (verbose) std::fprintf(stderr, "++ mri_matrix_evalrpn('%s')\n", expr);
  MRI_IMAGE *result = nullptr;
  {
    // The inner block makes the stack's destructor release what is left on both success and
    // failure, before the tokens are deleted.
    Stack stk;
    bool failed = false;
    for (int k = 0; k < tokens->num && !failed; ++k) {
      const char *t = tokens->str[k];
      if (verbose) trace_stack(t, stk);
      const std::string reason = apply(t, stk);
      if (!reason.empty()) {
        ERROR_message("mri_matrix_evalrpn('%s') at '%s': %s", expr, t, reason.c_str());
        failed = true;
      }
    }
    if (verbose && !failed) std::fprintf(stderr, "++ exit mri_matrix_evalrpn\n");
    // Copied rather than handed over, because the stack still owns its top and frees it at the end
    // of this block.
    if (!failed && stk.size() > 0) result = mri_to_float(stk.top());
  }
  NI_delete_str_array(tokens);
  RETURN(result);
}

// Nothing ties this text to the tests in apply(), so a change to an operator there has to be
// carried over here by hand.
const char *mri_matrix_evalrpn_help(void) {
  return "Evaluate a space delimited RPN matrix-valued expression:\n"
         "\n"
         " * The operations are on a stack, each element of which is a\n"
         "     real-valued matrix.\n"
         "     * N.B.: This is a computer-science stack of separate matrices.\n"
         "             If you want to join two matrices in separate files\n"
         "             into one 'stacked' matrix, use another program.\n"
         " * Matrices can be saved by name with the '=NAME' operation\n"
         "     and recalled later with 'NAME'.\n"
         " * 1D (text) files are read and written with '&read()' and '&write()'.\n"
         " * An example:\n"
         "     &read(V.1D) &read(U.1D) &transp * &write(VUT.1D)\n"
         "   This reads matrices V and U from disk, transposes U,\n"
         "   multiplies V by U' (the transpose) and writes the product to disk.\n"
         " * Calculations are carried out in single precision ('float').\n"
         " * Operations mostly contain characters such as '&' and '*' that\n"
         "   are special to the shell, so the expression usually needs\n"
         "   'single quotes' around it on a command line.\n"
         " * In place of '&', you can use '%' or '@' to mark the operations.\n"
         "\n"
         " STACK OPERATIONS\n"
         " -----------------\n"
         "  number     == push scalar value (1x1 matrix) on stack;\n"
         "                a number starts with a digit or a minus sign\n"
         "  =NAME      == save a copy of the matrix on the top of the stack as 'NAME'\n"
         "  NAME       == push a copy of NAME-ed matrix onto the top of the stack;\n"
         "                names start with an alphabetic character\n"
         "  &clear     == erase all named matrices (to save memory);\n"
         "                does not affect the stack at all\n"
         "  &purge     == erase the stack;\n"
         "                does not affect named matrices\n"
         "  &read(FF)  == read ASCII (.1D) file onto top of stack from file 'FF'\n"
         "  &read4x4Xform(FF)\n"
         "             == read an ASCII (.1D) file of 12 numbers onto the top of the\n"
         "                stack as a 4x4 affine transform: the file holds\n"
         "                  r11 r12 r13 r14 r21 r22 r23 r24 r31 r32 r33 r34\n"
         "                (or 3 rows of 4), and the last row is 0 0 0 1\n"
         "  &write(FF) == write top matrix to ASCII file to file 'FF';\n"
         "                if 'FF' == '-', writes to standard output\n"
         "  &transp    == replace top matrix with its transpose\n"
         "  &ident(N)  == push square identity matrix of order N onto stack\n"
         "                N is an fixed integer, OR\n"
         "                &R to indicate the row dimension of the\n"
         "                   current top matrix, OR\n"
         "                &C to indicate the column dimension of the\n"
         "                   current top matrix, OR\n"
         "                =X to indicate the (1,1) element of the\n"
         "                   matrix named X\n"
         "  &Psinv     == replace top matrix with its pseudo-inverse\n"
         "                [computed via SVD, not via inv(A'*A)*A']\n"
         "  &Sqrt      == replace top matrix with its square root\n"
         "                [computed via Denman & Beavers iteration]\n"
         "                N.B.: not all real matrices have real square\n"
         "                roots, and &Sqrt will attempt to warn you about this.\n"
         "                N.B.: the matrix must be square!\n"
         "  &Pproj     == replace top matrix with the projection onto\n"
         "                its column space; Input=A; Output = A*Psinv(A)\n"
         "                N.B.: result P is symmetric and P*P=P\n"
         "  &Qproj     == replace top matrix with the projection onto\n"
         "                the orthogonal complement of its column space\n"
         "                Input=A; Output=I-Pproj(A)\n"
         "  *          == replace top 2 matrices with their product;\n"
         "                   OR\n"
         "  &mult         stack = [ ... C A B ] (where B = top) goes to\n"
         "                stack = [ ... C AB ]\n"
         "                if either of the top matrices is a 1x1 scalar,\n"
         "                then the result is the scalar multiplication of\n"
         "                the other matrix; otherwise, matrices must conform\n"
         "  + OR &add  == replace top 2 matrices with sum A+B\n"
         "  - OR &sub  == replace top 2 matrices with difference A-B\n"
         "  &dup       == push duplicate of top matrix onto stack\n"
         "  &pop       == discard top matrix\n"
         "  &swap      == swap top two matrices (A <-> B)\n"
         "  &Hglue     == replace the top 2 matrices (same shape) with one that\n"
         "                holds the rows of A followed by the rows of B\n"
         "  &Vglue     == replace the top 2 matrices (same shape) with one that\n"
         "                holds the columns of A followed by the columns of B\n";
}
