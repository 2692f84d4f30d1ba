/*
 * Copies, converts, adds, transposes, fills and reorders typed arrays, and converts them to and
 * from the row-table matrix of the numeric package. Functions that produce a record check the
 * operands, check the recycled record or allocate a new one of the result's shape, then fill the
 * typed view that matches the value type. Checks come before the first write, so a refused
 * recycled record keeps its contents. Arithmetic and reshaping cover double and complex only,
 * while copying works by byte count and takes other types too.
 */
#include "surface/mesh/typed_array_ops.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "surface/log/plain_report.h"

namespace {

// Gate for the loops below that treat anything not double as complex; without it another type
// would reach a complex_data pointer that is not set.
bool double_or_complex(int tp) { return tp == PLIV_double || tp == PLIV_complex; }

int rows_of(const PLIV_MX_VEC *v) { return v->dims[0]; }
int cols_of(const PLIV_MX_VEC *v) { return v->N_dims > 1 ? v->dims[1] : 1; }

}  // namespace

// Compares shape only: type, storage and values are not looked at, so callers that go on to touch
// data test those themselves.
int PLIV_MxVecSameDims(const PLIV_MX_VEC *va, const PLIV_MX_VEC *vb) {
  if (va == nullptr || vb == nullptr || va->N_dims != vb->N_dims) return 0;
  for (int k = 0; k < va->N_dims; ++k)
    if (va->dims[k] != vb->dims[k]) return 0;
  return 1;
}

int PLIV_MxVecSameDims2(int N_dims, const int *dims, const PLIV_MX_VEC *va) {
  if (va == nullptr || dims == nullptr || va->N_dims != N_dims) return 0;
  for (int k = 0; k < N_dims; ++k)
    if (va->dims[k] != dims[k]) return 0;
  return 1;
}

PLIV_MX_VEC *PLIV_MxVecCopy(const PLIV_MX_VEC *va, PLIV_MX_VEC *recycle) {
  static const char FuncName[] = "PLIV_MxVecCopy";
  if (va == nullptr || va->data == nullptr) {
    PLR_Err("NULL input");
    return nullptr;
  }
  PLIV_MX_VEC *out = recycle;
  if (recycle) {
    // The byte count below comes from va alone, so the recycled record must match in type and
    // extents. va itself is refused because memcpy needs ranges that do not overlap.
    if (recycle == va || recycle->tp != va->tp || !PLIV_MxVecSameDims(va, recycle) || recycle->data == nullptr) {
      PLR_Err("Bad recycled MxVec");
      return nullptr;
    }
  } else {
    out = PLIV_NewMxVec(va->tp, va->N_dims, va->dims, 1);
    if (out == nullptr) return nullptr;
  }
  std::memcpy(out->data, va->data, static_cast<size_t>(va->N_vals) * static_cast<size_t>(PLIV_SizeOf(va->tp)));
  return out;
}

// Fills the other typed view element by element. Passing va as recycle cannot succeed: its type
// either differs from tp, or equals tp, and both cases are refused.
PLIV_MX_VEC *PLIV_CoerceMxVec(const PLIV_MX_VEC *va, int tp, int abs, PLIV_MX_VEC *recycle) {
  static const char FuncName[] = "PLIV_CoerceMxVec";
  if (va == nullptr || va->data == nullptr) {
    PLR_Err("NULL input");
    return nullptr;
  }
  if (!double_or_complex(tp) || !double_or_complex(va->tp)) {
    PLR_Err("Only complex and double types allowed.");
    return nullptr;
  }
  PLIV_MX_VEC *out = recycle;
  if (recycle) {
    if (!PLIV_MxVecSameDims(va, recycle) || recycle->data == nullptr) {
      PLR_Err("Bad recycle");
      return nullptr;
    }
    if (recycle->tp != tp) {
      PLR_Err("Mismatch between recycle->tp=%d and tp=%d\n", recycle->tp, tp);
      return nullptr;
    }
  }
  // Known before any output is made, so none has to be released.
  if (tp == va->tp) {
    PLR_Err("Type combo not supported, should not be here");
    return nullptr;
  }
  if (!recycle) {
    out = PLIV_NewMxVec(tp, va->N_dims, va->dims, 1);
    if (out == nullptr) {
      PLR_Err("Failed to allocate");
      return nullptr;
    }
  }
  if (va->tp == PLIV_complex) {
    for (int k = 0; k < va->N_vals; ++k) {
      const PLIV_complex_t c = va->complex_data[k];
      // For 3 + 4i, abs gives s = 25 and the result 5; without abs the result is 3 and the
      // imaginary part is dropped. s is held in float and widened to double for the root.
      if (abs) {
        const float s = c.r * c.r + c.i * c.i;
        out->double_data[k] = std::sqrt(static_cast<double>(s));
      } else {
        out->double_data[k] = c.r;
      }
    }
  } else {
    for (int k = 0; k < va->N_vals; ++k) {
      const double d = va->double_data[k];
      // Narrowing to float can lose digits, so a round trip through complex need not return the
      // same double. With abs, -2.5 becomes 2.5 + 0i.
      out->complex_data[k].r = static_cast<float>(abs ? std::fabs(d) : d);
      out->complex_data[k].i = 0.0f;
    }
  }
  return out;
}

PLIV_MX_VEC *PLIV_MxVecAdd(const PLIV_MX_VEC *va, const PLIV_MX_VEC *vb, int sign, PLIV_MX_VEC *recycle) {
  static const char FuncName[] = "PLIV_MxVecAdd";
  if (va == nullptr || vb == nullptr || va->data == nullptr || vb->data == nullptr) {
    PLR_Err("NULL input");
    return nullptr;
  }
  if (va->N_dims != vb->N_dims) {
    PLR_Err("Mismatch in N_dims");
    return nullptr;
  }
  if (va->N_vals != vb->N_vals) {
    PLR_Err("Mismatch in N_vals");
    return nullptr;
  }
  // Equal counts do not mean equal shapes: 2 x 6 and 3 x 4 both hold 12 values, get past the two
  // tests above and are refused here.
  if (!PLIV_MxVecSameDims(va, vb)) {
    PLR_Err("Mismatch in dims of va and vb\n");
    return nullptr;
  }
  if (!double_or_complex(va->tp) || !double_or_complex(vb->tp)) {
    PLR_Err("Only complex and double allowed.");
    return nullptr;
  }
  // One complex operand makes the result complex, so in a mixed sum only the complex operand can
  // also serve as recycle.
  const int tp = (va->tp == PLIV_complex || vb->tp == PLIV_complex) ? PLIV_complex : PLIV_double;
  PLIV_MX_VEC *out = recycle;
  if (recycle) {
    if (recycle->tp != tp) {
      PLR_Err("Recycled vector of type %d, type %d needed.\n", recycle->tp, tp);
      return nullptr;
    }
    if (recycle->N_vals != va->N_vals) {
      PLR_Err("Recycled vector of N_vals %d, N_vals %d needed.\n", recycle->N_vals, va->N_vals);
      return nullptr;
    }
    if (recycle->N_dims != va->N_dims) {
      PLR_Err("Recycled vector of N_dims %d, N_dims of %d needed.\n", recycle->N_dims, va->N_dims);
      return nullptr;
    }
    for (int k = 0; k < va->N_dims; ++k)
      if (recycle->dims[k] != va->dims[k]) {
        PLR_Err("Recycled vector dims[%d]=%d, dims[%d]=%d needed.\n", k, recycle->dims[k], k, va->dims[k]);
        return nullptr;
      }
    if (recycle->data == nullptr) {
      PLR_Err("NULL recycled data");
      return nullptr;
    }
  } else {
    out = PLIV_NewMxVec(tp, va->N_dims, va->dims, 1);
    if (out == nullptr) return nullptr;
  }
  // A sign of zero subtracts, just as a negative one does.
  const bool add = sign > 0;
  // Elements are read before the output is written, so a recycled record
  // that is one of the operands still gives the element-wise result.
  for (int k = 0; k < va->N_vals; ++k) {
    if (va->tp == PLIV_double && vb->tp == PLIV_double) {
      const double a = va->double_data[k], b = vb->double_data[k];
      out->double_data[k] = add ? a + b : a - b;
    } else if (va->tp == PLIV_complex && vb->tp == PLIV_complex) {
      const PLIV_complex_t a = va->complex_data[k], b = vb->complex_data[k];
      out->complex_data[k].r = add ? a.r + b.r : a.r - b.r;
      out->complex_data[k].i = add ? a.i + b.i : a.i - b.i;
    } else if (va->tp == PLIV_double) {
      // The real operand has no imaginary part, so subtraction negates b's: 5 - (2 + 3i) gives 3 -
      // 3i, while the sum gives 7 + 3i. In the reverse order below, a's imaginary part passes
      // through unchanged.
      const double a = va->double_data[k];
      const PLIV_complex_t b = vb->complex_data[k];
      out->complex_data[k].r = static_cast<float>(add ? a + b.r : a - b.r);
      out->complex_data[k].i = add ? b.i : -b.i;
    } else {
      const PLIV_complex_t a = va->complex_data[k];
      const double b = vb->double_data[k];
      out->complex_data[k].r = static_cast<float>(add ? a.r + b : a.r - b);
      out->complex_data[k].i = a.i;
    }
  }
  return out;
}

PLIV_MX_VEC *PLIV_MxVecTranspose(const PLIV_MX_VEC *va, PLIV_MX_VEC *recycle) {
  static const char FuncName[] = "PLIV_MxVecTranspose";
  if (va == nullptr || va->data == nullptr) {
    PLR_Err("NULL input");
    return nullptr;
  }
  if (va->N_dims > 2) {
    PLR_Err("Bad N_dims (%d)\n", va->N_dims);
    return nullptr;
  }
  if (!double_or_complex(va->tp)) {
    PLR_Err("Lazy did not implement this one.\n");
    return nullptr;
  }
  const int nr = rows_of(va), nc = cols_of(va);
  PLIV_MX_VEC *out = recycle;
  if (recycle) {
    if (recycle->tp != va->tp) {
      PLR_Err("Recycled vector of type %d, type %d needed.\n", recycle->tp, va->tp);
      return nullptr;
    }
    if (recycle->dims[0] != nc) {
      PLR_Err("Recycled vector dims[0]=%d, dims[0]=%d needed.\n", recycle->dims[0], nc);
      return nullptr;
    }
    // Extents past N_dims hold 1, so a one-dimensional record of n values passes these tests as
    // the target for a 1 x n matrix.
    if (recycle->dims[1] != nr) {
      PLR_Err("Recycled vector dims[1]=%d, dims[1]=%d needed.\n", recycle->dims[1], nr);
      return nullptr;
    }
    // Transposing in place would overwrite elements before they are read. The N_vals test also
    // turns away records with further dimensions larger than 1.
    if (recycle == va || recycle->data == nullptr || recycle->N_vals != va->N_vals) {
      PLR_Err("Recycled vector cannot hold the transpose");
      return nullptr;
    }
  } else {
    const int dims[2] = {nc, nr};
    out = PLIV_NewMxVec(va->tp, 2, dims, 1);
    if (out == nullptr) return nullptr;
  }
  // The output is addressed through its own leading extent (nc).
  for (int j = 0; j < nc; ++j)
    for (int i = 0; i < nr; ++i) {
      // For a 2 x 3 input, element (0, 2) is read at 0 + 2*2 = 4 and written as (2, 0) at 2 + 0*3
      // = 2.
      const int src = i + j * nr, dst = j + i * nc;
      if (va->tp == PLIV_double) {
        out->double_data[dst] = va->double_data[src];
      } else {
        out->complex_data[dst].r = va->complex_data[src].r;
        out->complex_data[dst].i = -va->complex_data[src].i;
      }
    }
  return out;
}

PLIV_MX_VEC *PLIV_MxVecIdentity(int tp, int N_dims, const int *dims, PLIV_MX_VEC *recycle) {
  static const char FuncName[] = "PLIV_MxVecIdentity";
  if (N_dims != 2 || dims == nullptr) {
    PLR_Err("Function only for matrices");
    return nullptr;
  }
  if (!double_or_complex(tp)) {
    PLR_Err("Function only for double or complex matrices");
    return nullptr;
  }
  PLIV_MX_VEC *out = recycle;
  if (recycle) {
    if (recycle->tp != tp) {
      PLR_Err("Incompatible type for recycled vector");
      return nullptr;
    }
    if (recycle->N_dims != 2) {
      PLR_Err("Incompatible number of dimensions for recycled vector");
      return nullptr;
    }
    if (recycle->dims[0] != dims[0]) {
      PLR_Err("Incompatible 0th dimensions for recycled vector");
      return nullptr;
    }
    if (recycle->dims[1] != dims[1]) {
      PLR_Err("Incompatible 1st dimensions for recycled vector");
      return nullptr;
    }
    if (recycle->data == nullptr) {
      PLR_Err("NULL recycled data");
      return nullptr;
    }
  } else {
    out = PLIV_NewMxVec(tp, 2, dims, 1);
    if (out == nullptr) return nullptr;
  }
  // A 3 x 2 record gives nj = 2, with ones at positions 0 and 1 + 1*3 = 4 and zeros elsewhere.
  const int nr = dims[0], nj = dims[0] < dims[1] ? dims[0] : dims[1];
  for (int i = 0; i < nr; ++i)
    for (int j = 0; j < nj; ++j) {
      const int p = i + j * nr;
      if (tp == PLIV_double) {
        out->double_data[p] = (i == j) ? 1.0 : 0.0;
      } else {
        out->complex_data[p].r = (i == j) ? 1.0f : 0.0f;
        out->complex_data[p].i = 0.0f;
      }
    }
  return out;
}

PLIV_MX_VEC *PLIV_MxVecSetIdentity(PLIV_MX_VEC *mxv) {
  static const char FuncName[] = "PLIV_MxVecSetIdentity";
  if (mxv == nullptr) {
    PLR_Err("NULL input");
    return nullptr;
  }
  // The record serves as both the wanted shape and the recycled target, so the shape comparisons
  // hold by themselves. What can still be refused is a record that is not two-dimensional, has
  // another type or lacks storage.
  return PLIV_MxVecIdentity(mxv->tp, mxv->N_dims, mxv->dims, mxv);
}

// Fills the elements from rand without seeding it, so the caller's srand decides whether a run can
// be repeated. A double takes one draw and a complex value two, real part first.
PLIV_MX_VEC *PLIV_MxVecRand(int tp, int N_dims, const int *dims, PLIV_MX_VEC *recycle) {
  static const char FuncName[] = "PLIV_MxVecRand";
  // A recycled record without storage is refused too: there is nothing to fill.
  if (recycle && (recycle->tp != tp || !PLIV_MxVecSameDims2(N_dims, dims, recycle) || recycle->data == nullptr)) {
    PLR_Err("Bad recycled MxVec");
    return nullptr;
  }
  // The type is refused before a new record is made, where that record would only be released.
  if (!double_or_complex(tp)) {
    PLR_Err("MxVec Type not supported");
    return nullptr;
  }
  PLIV_MX_VEC *out = recycle;
  if (!recycle) {
    out = PLIV_NewMxVec(tp, N_dims, dims, 1);
    if (out == nullptr) return nullptr;
  }
  for (int k = 0; k < out->N_vals; ++k) {
    if (tp == PLIV_double) {
      // Where RAND_MAX is 2147483647 this spans 0 to 1, both ends included.
      out->double_data[k] = static_cast<double>(std::rand()) / 2147483647.0;
    } else {
      out->complex_data[k].r = static_cast<float>(std::rand()) * 0x1p-31f;
      out->complex_data[k].i = static_cast<float>(std::rand()) * 0x1p-31f;
    }
  }
  return out;
}

int PLIV_MxVecSwapRows(PLIV_MX_VEC *va, int r1, int r2) {
  static const char FuncName[] = "PLIV_MxVecSwapRows";
  if (va == nullptr || va->data == nullptr) {
    PLR_Err("NULL input");
    return 0;
  }
  if (r1 < 0 || r2 < 0 || r1 >= va->dims[0] || r2 >= va->dims[0]) {
    PLR_Err("Rows exceed matrix dimension");
    return 0;
  }
  if (!double_or_complex(va->tp)) {
    PLR_Err("No type support");
    return 0;
  }
  // Tested after the checks, so equal row numbers that are out of range are still refused.
  if (r1 == r2) return 1;
  const int nr = va->dims[0], nc = cols_of(va);
  for (int c = 0; c < nc; ++c) {
    // A row's elements lie nr apart: in a 3 x 2 matrix, swapping rows 0 and 2 exchanges positions
    // 0 with 2 and 3 with 5.
    const int p1 = r1 + c * nr, p2 = r2 + c * nr;
    if (va->tp == PLIV_double) {
      std::swap(va->double_data[p1], va->double_data[p2]);
    } else {
      std::swap(va->complex_data[p1], va->complex_data[p2]);
    }
  }
  return 1;
}

// The view is a snapshot, so later changes to double_data do not reach it. A record that already
// has a view is refused, because replacing the pointer would leak the earlier one.
int PLIV_MxVecBuildMat(PLIV_MX_VEC *mxv) {
  static const char FuncName[] = "PLIV_MxVecBuildMat";
  if (mxv == nullptr) {
    PLR_Err("NULL mxv");
    return 0;
  }
  if (mxv->tp != PLIV_double) {
    PLR_Err("This function is only for double types");
    return 0;
  }
  if (mxv->fdf == 0) {
    PLR_Err("Will not work if fdf != 1");
    return 0;
  }
  if (mxv->N_dims != 1 && mxv->N_dims != 2) {
    PLR_Err("MxVec not in matriceable form!");
    return 0;
  }
  if (mxv->m != nullptr) {
    PLR_Err("m is not null here");
    return 0;
  }
  if (mxv->data == nullptr) {
    PLR_Err("NULL vector pointer");
    return 0;
  }
  // The view is one block of values with a row table into it, the layout
  // of the matrix package, so matrix_destroy releases it whole.
  auto *m = static_cast<matrix *>(std::calloc(1, sizeof(matrix)));
  if (m == nullptr) {
    PLR_Crit("Failed to allocate");
    return 0;
  }
  matrix_initialize(m);
  const int nr = rows_of(mxv), nc = cols_of(mxv);
  m->elts = static_cast<double **>(std::calloc(static_cast<size_t>(nr), sizeof(double *)));
  m->mat = static_cast<double *>(std::calloc(static_cast<size_t>(nr) * static_cast<size_t>(nc), sizeof(double)));
  // Either block may be missing here. matrix_destroy releases what the matrix holds; the struct
  // itself was allocated separately and needs its own free.
  if (m->elts == nullptr || m->mat == nullptr) {
    PLR_Crit(m->elts == nullptr ? "Failed to allocate for elts" : "Failed to allocate for elts[i]");
    matrix_destroy(m);
    std::free(m);
    return 0;
  }
  m->rows = nr;
  m->cols = nc;
  for (int i = 0; i < nr; ++i) {
    // The view is stored row after row, unlike the record. In a 2 x 3 case, element (0, 2) goes
    // from double_data[4] to mat[2], reached as elts[0][2].
    m->elts[i] = m->mat + static_cast<size_t>(i) * nc;
    for (int j = 0; j < nc; ++j) m->elts[i][j] = mxv->double_data[i + j * nr];
  }
  // Attached last, so a failed build leaves the record without a view.
  mxv->m = m;
  return 1;
}

PLIV_MX_VEC *PLIV_matrix2MxVec(matrix *m) {
  static const char FuncName[] = "PLIV_matrix2MxVec";
  if (m == nullptr) {
    PLR_Err("NULL matrix");
    return nullptr;
  }
  const int dims[2] = {m->rows, m->cols};
  // An empty matrix stops here: a product of extents below 1 gives null, and m is left untouched.
  PLIV_MX_VEC *v = PLIV_NewMxNullVec(PLIV_double, 2, dims, 1);
  if (v == nullptr) return nullptr;
  if (!PLIV_NewMxAllocVec(v)) {
    PLR_Crit("Failed to allocate");
    return PLIV_FreeMxVec(v);
  }
  for (int i = 0; i < m->rows; ++i)
    for (int j = 0; j < m->cols; ++j) v->double_data[i + j * m->rows] = m->elts[i][j];
  // Destroyed only once the values are copied. The struct m points to is not freed and stays with
  // the caller.
  matrix_destroy(m);
  return v;
}
