/*
 * Inverts and multiplies matrices stored column by column, so cell (i, j) of an nr-row matrix sits
 * at i + j*nr. Inversion applies row operations to a working copy and to a second matrix that
 * starts as the identity and ends as the result. Both product engines check the operands, obtain
 * the output record and then fill it through one shared inner product; they differ in reading the
 * first factor with a stride or from its transpose. A record supplied by the caller is not freed
 * on failure.
 */
#include "surface/mesh/matrix_ops.h"

#include <cmath>
#include <initializer_list>

#include "surface/log/plain_report.h"
#include "surface/log/time_strings.h"
#include "surface/mesh/typed_array_ops.h"

namespace {

bool double_or_complex(int tp) { return tp == PLIV_double || tp == PLIV_complex; }

bool shares_storage(const PLIV_MX_VEC *out, const PLIV_MX_VEC *v) {
  return v != nullptr && (out == v || (out->data != nullptr && out->data == v->data));
}

// Checks a recycled output against type tp and extents nr x nc, or makes a
// new one; null after a message.
PLIV_MX_VEC *product_output(const char *FuncName, PLIV_MX_VEC *recycle, int tp, int nr, int nc) {
  // A recycled record must already fit exactly. It is not cleared, because the engines write every
  // cell of the result.
  if (recycle) {
    if (recycle->tp != tp) {
      PLR_Err("Recycled vector of type %d, type %d needed.\n", recycle->tp, tp);
      return nullptr;
    }
    if (recycle->dims[0] != nr) {
      PLR_Err("Recycled vector dims[0]=%d, dims[0]=%d needed.\n", recycle->dims[0], nr);
      return nullptr;
    }
    if (recycle->dims[1] != nc) {
      PLR_Err("Recycled vector dims[1]=%d, dims[1]=%d needed.\n", recycle->dims[1], nc);
      return nullptr;
    }
    if (recycle->data == nullptr || recycle->N_vals != nr * nc) {
      PLR_Err("Recycled vector has no room for the result");
      return nullptr;
    }
    return recycle;
  }
  const int dims[2] = {nr, nc};
  PLIV_MX_VEC *out = PLIV_NewMxVec(tp, 2, dims, 1);
  if (out == nullptr) PLR_Err("Failed to create output vector");
  return out;
}

// One inner product: sum over k of a[ia + k*sa] * b[ib + k] by the datum
// types, accumulated from zero in increasing k; written into out[pos].
void inner_product(const PLIV_MX_VEC *a, long ia, long sa, const PLIV_MX_VEC *b, long ib, int n, PLIV_MX_VEC *out,
                   long pos) {
  // With sa equal to the row count, the first factor is read along a row: in a 2 x 3 matrix, ia =
  // 1 and sa = 2 visit positions 1, 3, 5. Only two double operands are summed in double precision;
  // the other cases use the float sums below.
  if (a->tp == PLIV_double && b->tp == PLIV_double) {
    double s = 0.0;
    for (int k = 0; k < n; ++k) s += a->double_data[ia + k * sa] * b->double_data[ib + k];
    out->double_data[pos] = s;
    return;
  }
  float re = 0.0f, im = 0.0f;
  for (int k = 0; k < n; ++k) {
    if (a->tp == PLIV_complex && b->tp == PLIV_complex) {
      const PLIV_complex_t x = a->complex_data[ia + k * sa], y = b->complex_data[ib + k];
      // Neither factor is conjugated: (1+2i)(3+4i) adds 3-8 = -5 to re and 6+4 = 10 to im.
      re += x.r * y.r - x.i * y.i;
      im += x.i * y.r + x.r * y.i;
    } else if (a->tp == PLIV_complex) {
      const PLIV_complex_t x = a->complex_data[ia + k * sa];
      const double d = b->double_data[ib + k];
      re += static_cast<float>(x.r * d);
      im += static_cast<float>(x.i * d);
    } else {
      const double d = a->double_data[ia + k * sa];
      const PLIV_complex_t y = b->complex_data[ib + k];
      re += static_cast<float>(y.r * d);
      im += static_cast<float>(y.i * d);
    }
  }
  out->complex_data[pos].r = re;
  out->complex_data[pos].i = im;
}

// True when b holds exactly the transpose of a (same type).
bool is_transpose_of(const PLIV_MX_VEC *b, const PLIV_MX_VEC *a) {
  if (b->tp != a->tp || b->N_dims != 2 || b->dims[0] != a->dims[1] || b->dims[1] != a->dims[0]) return false;
  const int nr = a->dims[0], nc = a->dims[1];
  for (int j = 0; j < nc; ++j)
    for (int i = 0; i < nr; ++i) {
      // Cell (i, j) of a must equal cell (j, i) of b: for a 2 x 3 matrix, cell (1, 0) is at pa = 1
      // and pb = 3. The comparison is exact, so a rounding difference or a NaN gives false, and
      // complex values must match without conjugation.
      const long pa = i + static_cast<long>(j) * nr, pb = j + static_cast<long>(i) * nc;
      if (a->tp == PLIV_double) {
        if (a->double_data[pa] != b->double_data[pb]) return false;
      } else if (a->complex_data[pa].r != b->complex_data[pb].r || a->complex_data[pa].i != b->complex_data[pb].i) {
        return false;
      }
    }
  return true;
}

}  // namespace

// The row operations that turn W into the identity turn O into the inverse. For rows (2, 1) and
// (1, 1), step 0 leaves W rows (1, 0.5), (0, 0.5) and O rows (0.5, 0), (-0.5, 1); step 1 leaves O
// rows (1, -1), (-1, 2). A recycled record loses its old contents early, even if null is returned
// later.
PLIV_MX_VEC *PLIV_MxVecInverse(PLIV_MX_VEC *va, PLIV_MX_VEC *recycle) {
  static const char FuncName[] = "PLIV_MxVecInverse";
  if (va == nullptr || va->data == nullptr) {
    PLR_Err("NULL input");
    return nullptr;
  }
  if (va->dims[0] != va->dims[1]) {
    PLR_Err("Cannot invert non square matrix");
    return nullptr;
  }
  const int n = va->dims[0];
  PLIV_MX_VEC *out = nullptr;
  if (recycle) {
    if (recycle->tp != va->tp) {
      PLR_Err("Recycled vector of type %d, type %d needed.\n", recycle->tp, va->tp);
      return nullptr;
    }
    if (recycle->dims[0] != n) {
      PLR_Err("Recycled vector dims[0]=%d, dims[0]=%d needed.\n", recycle->dims[0], n);
      return nullptr;
    }
    if (recycle->dims[1] != n) {
      PLR_Err("Recycled vector dims[1]=%d, dims[1]=%d needed.\n", recycle->dims[1], n);
      return nullptr;
    }
    // Setting the identity in shared storage would wipe the matrix before it is copied.
    if (shares_storage(recycle, va)) {
      PLR_Err("Recycled vector must not be the matrix itself");
      return nullptr;
    }
    if (PLIV_MxVecSetIdentity(recycle) == nullptr) {
      PLR_Err("Failed to set identity");
      return nullptr;
    }
    out = recycle;
  } else {
    out = PLIV_MxVecIdentity(va->tp, 2, va->dims, nullptr);
    if (out == nullptr) return nullptr;
  }
  // Common failure exit: the result is dropped only if it was made here, because a recycled record
  // stays the caller's.
  auto fail = [&](PLIV_MX_VEC *w) -> PLIV_MX_VEC * {
    PLIV_FreeMxVec(w);
    if (out != recycle) PLIV_FreeMxVec(out);
    return nullptr;
  };
  PLIV_MX_VEC *w = PLIV_MxVecCopy(va, nullptr);
  if (w == nullptr) return fail(nullptr);

  if (va->tp == PLIV_double) {
    double *W = w->double_data, *O = out->double_data;
    for (int f = 0; f < n; ++f) {
      // Larger entries are swapped up as they are found, so after the scan row f holds the largest
      // magnitude among rows f to n-1: entries 1, 3, 5 take two swaps. Both matrices must swap, or
      // O would stop matching the operations done on W.
      double p = std::fabs(W[f + f * n]);
      for (int i = f + 1; i < n; ++i) {
        if (std::fabs(W[i + f * n]) > p) {
          PLIV_MxVecSwapRows(w, f, i);
          PLIV_MxVecSwapRows(out, f, i);
          p = std::fabs(W[f + f * n]);
        }
      }
      // The limit is absolute, not relative to the matrix size: the identity scaled by 1e-11 is
      // refused too.
      if (p < 1e-10) {
        PLR_Err("Near singular or badly scaled");
        return fail(w);
      }
      const double s = 1.0 / W[f + f * n];
      for (int l = 0; l < n; ++l) {
        W[f + l * n] *= s;
        O[f + l * n] *= s;
      }
      for (int k = 0; k < n; ++k) {
        // Rows above the pivot are cleared as well, so no back substitution is needed afterwards.
        if (k == f) continue;
        // Saved before the loop because the step l == f zeroes this entry while later columns
        // still need the factor; s above is saved for a like reason.
        const double m = -W[k + f * n];
        for (int l = 0; l < n; ++l) {
          W[k + l * n] = W[f + l * n] * m + W[k + l * n];
          O[k + l * n] = O[f + l * n] * m + O[k + l * n];
        }
      }
    }
  } else if (va->tp == PLIV_complex) {
    PLIV_complex_t *W = w->complex_data, *O = out->complex_data;
    auto mag = [](PLIV_complex_t c) {
      const float s = c.r * c.r + c.i * c.i;
      return std::sqrt(static_cast<double>(s));
    };
    for (int f = 0; f < n; ++f) {
      double p = mag(W[f + f * n]);
      for (int i = f + 1; i < n; ++i) {
        if (mag(W[i + f * n]) > p) {
          PLIV_MxVecSwapRows(w, f, i);
          PLIV_MxVecSwapRows(out, f, i);
          p = mag(W[f + f * n]);
        }
      }
      if (p < 1e-10) {
        PLR_Err("Near singular or badly scaled");
        return fail(w);
      }
      const PLIV_complex_t pv = W[f + f * n];
      const float wsq = pv.r * pv.r + pv.i * pv.i;
      // u + vi is the reciprocal of the pivot, its conjugate over its squared magnitude: 3+4i
      // gives wsq = 25, u = 0.12, v = -0.16, and the pivot times that is 1.
      const float u = pv.r / wsq, v = -pv.i / wsq;
      for (int l = 0; l < n; ++l) {
        for (PLIV_complex_t *M : {W, O}) {
          const PLIV_complex_t e = M[f + l * n];
          M[f + l * n].r = e.r * u - e.i * v;
          M[f + l * n].i = e.i * u + e.r * v;
        }
      }
      for (int k = 0; k < n; ++k) {
        if (k == f) continue;
        const PLIV_complex_t ab = W[k + f * n];
        for (int l = 0; l < n; ++l) {
          for (PLIV_complex_t *M : {W, O}) {
            const PLIV_complex_t xy = M[f + l * n];
            M[k + l * n].r -= ab.r * xy.r - ab.i * xy.i;
            M[k + l * n].i -= ab.i * xy.r + ab.r * xy.i;
          }
        }
      }
    }
  } else {
    // The type is tested only after the working copy and identity exist, so this exit has to
    // release them.
    PLR_Err("Unsupported type");
    return fail(w);
  }
  PLIV_FreeMxVec(w);
  return out;
}

PLIV_MX_VEC *PLIV_MxVecMult(PLIV_MX_VEC *va, PLIV_MX_VEC *vb, PLIV_MX_VEC *recycle, int info) {
  return PLIV_MxVecMult_Engine(va, vb, recycle, nullptr, info);
}

PLIV_MX_VEC *PLIV_MxVecMultRect(PLIV_MX_VEC *va, PLIV_MX_VEC *vb, PLIV_MX_VEC *recycle, int info) {
  return PLIV_MxVecMultRect_Engine(va, vb, recycle, nullptr, info);
}

PLIV_MX_VEC *PLIV_MxVecMult_Engine(PLIV_MX_VEC *va, PLIV_MX_VEC *vb, PLIV_MX_VEC *recycle, PLIV_MX_VEC *vat, int info) {
  static const char FuncName[] = "PLIV_MxVecMult_Engine";
  // Decided before validation, so the other engine makes its own checks; a null va falls through
  // and is refused below. A 10 x 1001 operand has ratio 100.1 and is handed over, a 20 x 1001 one
  // has about 50 and stays. vat matters only on that route.
  if (va && va->N_dims == 2 && va->dims[1] >= 1001 &&
      static_cast<float>(va->dims[1]) / static_cast<float>(va->dims[0]) > 100.0f)
    return PLIV_MxVecMultRect_Engine(va, vb, recycle, vat, info);
  // On this path the bit brings only a note: the whole product is formed and symmetry is not
  // checked.
  if (info & PLIV_MXV_SYMMETRIC_OUTPUT) PLR_Note("No optimization for symmetric output yet!");
  if (va == nullptr || vb == nullptr || va->data == nullptr || vb->data == nullptr) {
    PLR_Err("NULL input");
    return nullptr;
  }
  if ((va->N_dims != 1 && va->N_dims != 2) || (vb->N_dims != 1 && vb->N_dims != 2)) {
    PLR_Err("Bad N_dims");
    return nullptr;
  }
  if (va->fdf != 1 || vb->fdf != 1) {
    PLR_Err("Only first dimension first");
    return nullptr;
  }
  // A one-dimensional operand is a single column: 5 values as vb make 5 x 1, while as va they need
  // a one-row vb. This must precede the extent check, which reads dims[1].
  if (va->N_dims == 1) va->dims[1] = 1;
  if (vb->N_dims == 1) vb->dims[1] = 1;
  if (va->dims[1] != vb->dims[0]) {
    PLR_Err("Incompatible dimensions for matrix multiplications");
    return nullptr;
  }
  if (!double_or_complex(vb->tp) || !double_or_complex(va->tp)) {
    PLR_Err("vectors must either be complex or double");
    return nullptr;
  }
  // Cells are written while operands are still being read, so shared storage would feed results
  // into later sums.
  if (recycle && (shares_storage(recycle, va) || shares_storage(recycle, vb))) {
    PLR_Err("Recycled output must not be an operand");
    return nullptr;
  }
  const int tp = (va->tp == PLIV_complex || vb->tp == PLIV_complex) ? PLIV_complex : PLIV_double;
  PLIV_MX_VEC *out = product_output(FuncName, recycle, tp, va->dims[0], vb->dims[1]);
  if (out == nullptr) return nullptr;
  const int nr = va->dims[0], nc = vb->dims[1], n = va->dims[1];
  for (int i = 0; i < nc; ++i)
    for (int j = 0; j < nr; ++j)
      inner_product(va, j, nr, vb, static_cast<long>(i) * n, n, out, j + static_cast<long>(i) * nr);
  return out;
}

PLIV_MX_VEC *PLIV_MxVecMultRect_Engine(PLIV_MX_VEC *va, PLIV_MX_VEC *vb, PLIV_MX_VEC *recycle, PLIV_MX_VEC *vat,
                                       int info) {
  static const char FuncName[] = "PLIV_MxVecMultRect_Engine";
  if (va == nullptr || vb == nullptr || va->data == nullptr || vb->data == nullptr || va->N_dims != 2 ||
      vb->N_dims != 2) {
    PLR_Err("inappropriate");
    return nullptr;
  }
  PLIV_etime2(FuncName, nullptr, nullptr);  // the engine's named clock starts anew
  const bool sym = (info & PLIV_MXV_SYMMETRIC_OUTPUT) != 0;
  if (va->fdf != 1 || vb->fdf != 1 || (vat && vat->fdf != 1)) {
    PLR_Err("Only first dimension first");
    return nullptr;
  }
  if (va->dims[1] != vb->dims[0]) {
    PLR_Err("Incompatible dimensions for matrix multiplications");
    return nullptr;
  }
  if (!double_or_complex(vb->tp) || !double_or_complex(va->tp)) {
    PLR_Err("vectors must either be complex or double");
    return nullptr;
  }
  if (vat && (vat->data == nullptr || vat->tp != va->tp || vat->N_dims != 2 || vat->dims[0] != va->dims[1] ||
              vat->dims[1] != va->dims[0])) {
    PLR_Err("The transposed operand must have the type and transposed extents of the first operand");
    return nullptr;
  }
  // Operands that would give a wrong product without a word are refused instead.
  if (sym && vb->dims[1] != va->dims[0]) {
    PLR_Err("Symmetric output needs a square product");
    return nullptr;
  }
  // This value-by-value test is what allows vb to stand in for the transpose below.
  if (sym && vat == nullptr && !is_transpose_of(vb, va)) {
    PLR_Err("Symmetric output asked, but the second operand is not the transpose of the first");
    return nullptr;
  }
  if (recycle && (shares_storage(recycle, va) || shares_storage(recycle, vb) || shares_storage(recycle, vat))) {
    PLR_Err("Recycled output must not be an operand");
    return nullptr;
  }
  const int tp = (va->tp == PLIV_complex || vb->tp == PLIV_complex) ? PLIV_complex : PLIV_double;
  PLIV_MX_VEC *made = nullptr;
  // The transpose comes from the caller's vat, else from vb under the symmetric bit, else it is
  // built here. Only a built one is kept in made, so only that one is released.
  PLIV_MX_VEC *at = vat;
  if (at == nullptr) {
    if (sym) {
      at = vb;
    } else {
      made = PLIV_MxVecTranspose(va, nullptr);
      if (made == nullptr) return nullptr;
      // The transpose conjugates complex values; undo that for the product.
      if (made->tp == PLIV_complex)
        for (int k = 0; k < made->N_vals; ++k) made->complex_data[k].i = -made->complex_data[k].i;
      at = made;
    }
  }
  PLIV_MX_VEC *out = product_output(FuncName, recycle, tp, va->dims[0], vb->dims[1]);
  if (out == nullptr) {
    PLIV_FreeMxVec(made);
    return nullptr;
  }
  const int nr = va->dims[0], nc = vb->dims[1], n = va->dims[1];
  // Rows must be the outer loop: the mirror of a cell below the diagonal lies in an earlier row,
  // so it is already computed when it is copied.
  for (int i = 0; i < nr; ++i)
    for (int j = 0; j < nc; ++j) {
      const long pos = i + static_cast<long>(j) * nr;
      if (sym && j < i) {
        // With nr = 3, cell (2, 1) at pos 5 copies cell (1, 2) at mirror 7. Complex values are
        // copied without conjugation, as suits a plain transpose.
        const long mirror = j + static_cast<long>(i) * nr;
        if (tp == PLIV_double)
          out->double_data[pos] = out->double_data[mirror];
        else
          out->complex_data[pos] = out->complex_data[mirror];
      } else {
        inner_product(at, static_cast<long>(i) * n, 1, vb, static_cast<long>(j) * n, n, out, pos);
      }
    }
  PLIV_FreeMxVec(made);
  return out;
}
