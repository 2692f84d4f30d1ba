/*
 * Times typed-array transposes and products on two sets of pseudo-random matrices and shows the
 * results. The first set multiplies a 60 x 40962 matrix by its own transpose, twice through the
 * typed arrays and once through the matrix package; the second compares a direct product with the
 * same product formed from transposed operands. The steps share one named clock, so their order
 * determines what the readings cover. A null from one step makes the steps that depend on it be
 * skipped.
 */
#include "surface/mesh/matrix_timing.h"

#include <cstdio>
#include <cstdlib>

#include "numeric/matrix.h"
#include "surface/log/plain_report.h"
#include "surface/log/time_strings.h"
#include "surface/mesh/matrix_ops.h"
#include "surface/mesh/typed_array_ops.h"

namespace {

const char kName[] = "PLIV_TestMxVecMatOps";

void show(const PLIV_MX_VEC *v, const char *title) {
  if (v) PLIV_ShowMxVec(v, 1, nullptr, title);
}

// Takes ownership of v: it is released even when the transpose fails, and the caller must
// overwrite its pointer with the returned one.
PLIV_MX_VEC *replace_by_transpose(PLIV_MX_VEC *v) {
  PLIV_MX_VEC *t = v ? PLIV_MxVecTranspose(v, nullptr) : nullptr;
  PLIV_FreeMxVec(v);
  return t;
}

}  // namespace

void PLIV_TestMxVecMatOps(void) {
  static const char FuncName[] = "PLIV_TestMxVecMatOps";
  PLR_Note("Testing matrix speed");
  matrix a, b, c;
  matrix_initialize(&a);
  matrix_initialize(&b);
  matrix_initialize(&c);
  // The second creation is not tried if the first fails, so at most a needs releasing here.
  if (!matrix_create(60, 40962, &a) || !matrix_create(40962, 60, &b)) {
    PLR_Err("Failed to make the test matrices");
    matrix_destroy(&a);
    return;
  }
  std::srand(123);
  for (int i = 0; i < 40962; ++i)
    for (int j = 0; j < 60; ++j) {
      // b receives the very same values with indices exchanged. That exact equality is required
      // later, because the symmetric product compares its operands without tolerance.
      a.elts[j][i] = std::rand() / 2147483647.0;
      b.elts[i][j] = a.elts[j][i];
    }
  PLIV_MX_VEC *da = PLIV_matrix2MxVec(&a);
  PLIV_MX_VEC *db = PLIV_matrix2MxVec(&b);
  show(da, "\nInitial da\n");

  PLIV_etime2(kName, nullptr, nullptr);  // restarts the clock
  da = replace_by_transpose(da);
  PLIV_etime2(kName, "Vector Transpose 1(60*40962)", kName);
  da = replace_by_transpose(da);
  PLIV_etime2(kName, "Vector Transpose 2(40962*60)", kName);
  show(da, "\n(da')'\n");

  PLIV_etime2(kName, "Next is multiplication.", kName);
  // 40962 columns over 60 rows is a ratio of about 683, so this call is passed on to the
  // rectangular engine, and the 60 x 60 result has its lower triangle copied from the upper.
  PLIV_MX_VEC *p = (da && db) ? PLIV_MxVecMult(da, db, nullptr, PLIV_MXV_SYMMETRIC_OUTPUT) : nullptr;
  PLIV_etime2(kName, "Vector multiplication test (60*40962 X 40962 * 60)", kName);
  show(p, "\nMult via MxVec\n");
  p = PLIV_FreeMxVec(p);
  p = (da && db) ? PLIV_MxVecMult(da, db, nullptr, PLIV_MXV_SYMMETRIC_OUTPUT) : nullptr;
  PLIV_etime2(kName, "Vector multiplication test (60*40962 X 40962 * 60)", kName);
  show(p, "\nMult via MxVec, mode 2\n");

  PLR_Note("Testing matrix speed with 'matrix' calls");
  // The package needs matrix views of the records; an existing m is used, otherwise one is built
  // first.
  if (da && db && (da->m || PLIV_MxVecBuildMat(da)) && (db->m || PLIV_MxVecBuildMat(db))) {
    if (!matrix_multiply(*da->m, *db->m, &c)) PLR_Err("Failed to multiply with 'matrix' calls");
    PLIV_etime2(kName, "Vector multiplication test 2 (60*40962 X 40962 * 60)", kName);
    PLR_Note("c is (%d x %d)\n", c.rows, c.cols);
  }
  PLIV_FreeMxVec(da);
  PLIV_FreeMxVec(db);
  PLIV_FreeMxVec(p);
  if (c.rows > 0) {
    PLIV_MX_VEC *dc = PLIV_matrix2MxVec(&c);
    show(dc, "\nMult via 'matrix'\n");
    PLIV_FreeMxVec(dc);
  }
  matrix_destroy(&c);

  // a and b are released before being created again with the new extents.
  matrix_destroy(&a);
  matrix_destroy(&b);
  if (!matrix_create(129, 129, &a) || !matrix_create(129, 40962, &b)) {
    PLR_Err("Failed to make the test matrices");
    matrix_destroy(&a);
    return;
  }
  std::srand(123);
  for (int i = 0; i < 129; ++i)
    for (int j = 0; j < 129; ++j) a.elts[i][j] = std::rand() / 2147483647.0;
  for (int i = 0; i < 40962; ++i)
    for (int j = 0; j < 129; ++j) b.elts[j][i] = std::rand() / 2147483647.0;
  da = PLIV_matrix2MxVec(&a);
  db = PLIV_matrix2MxVec(&b);
  PLIV_etime2(kName, nullptr, nullptr);  // restarts the clock
  // With 129 columns the first operand is below the 1001 limit, so this product stays in the plain
  // engine.
  p = (da && db) ? PLIV_MxVecMult(da, db, nullptr, 0) : nullptr;
  PLIV_etime2(kName, "Vector multiplication test 3 (129*129 X 129 * 40962 )", kName);
  show(p, "\nMult via MxVec\n");
  p = PLIV_FreeMxVec(p);
  PLIV_MX_VEC *dbt = db ? PLIV_MxVecTranspose(db, nullptr) : nullptr;
  PLIV_MX_VEC *dat = da ? PLIV_MxVecTranspose(da, nullptr) : nullptr;
  PLIV_etime2(kName, "Vector multiplication test 4 (built transposes)(129*129 X 129 * 40962 )", kName);
  // Uses (AB)' = B'A': 40962 x 129 times 129 x 129 gives 40962 x 129, and transposing that
  // restores the 129 x 40962 layout of the direct product. The transposition falls before the next
  // reading.
  p = (dbt && dat) ? PLIV_MxVecMult(dbt, dat, nullptr, 0) : nullptr;
  PLIV_MX_VEC *pt = p ? PLIV_MxVecTranspose(p, nullptr) : nullptr;
  PLIV_etime2(kName, "Vector multiplication test 4 (129*129 X 129 * 40962 )", kName);
  show(pt, "\nMult via transposed MxVec\n");
  PLIV_FreeMxVec(da);
  PLIV_FreeMxVec(db);
  PLIV_FreeMxVec(pt);
  PLIV_FreeMxVec(dat);
  PLIV_FreeMxVec(dbt);
  PLIV_FreeMxVec(p);
  matrix_destroy(&a);
  matrix_destroy(&b);
}
