/*
 * Moves typed arrays between memory and text files. Reading takes a flat block from a table loader
 * and hands it to PLIV_VecToMxVec, so the values are not copied here. Writing sends a title,
 * header lines and a column-major matrix through write_record, either straight to standard output
 * or to a temporary file. Only double and complex tables can be read, while six value types can be
 * written.
 */
#include "surface/mesh/typed_array_files.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "surface/datasets/text_dataset_files.h"
#include "surface/log/plain_report.h"
#include "surface/log/report.h"
#include "surface/mesh/matrix_print.h"
#include "surface/mesh/replacing_output.h"

PLIV_MX_VEC *PLIV_Read1DMxVec(int tp, const char *fname, int *dims, int *N_dims) {
  static const char FuncName[] = "PLIV_Read1DMxVec";
  if (fname == nullptr || dims == nullptr || N_dims == nullptr) {
    PLR_Err("NULL input");
    return nullptr;
  }
  // A zero or negative *N_dims asks for the shape from the file, so dims then needs room for two
  // entries. Otherwise dims must already hold *N_dims extents, and {4, 3} expects 12 values.
  const bool from_file = *N_dims <= 0;
  long wanted = 1;
  if (!from_file) {
    if (*N_dims >= PLIV_MX_VEC_MAX_DIMS) {
      PLR_Err("N_dims > 49");
      return nullptr;
    }
    for (int k = 0; k < *N_dims; ++k) wanted *= dims[k];
  }
  // The table loaders give the values column after column, with the
  // table's rows and columns.
  int ncol = 0, nrow = 0;
  void *vals = nullptr;
  if (tp == PLIV_double) {
    vals = PLIV_LoadDouble1D_eng(fname, &ncol, &nrow, 0, 0);
  } else if (tp == PLIV_complex) {
    vals = PLIV_LoadComplex1D_eng(fname, &ncol, &nrow, 0, 0);
  } else {
    PLR_Err("Not ready for this type");
    return nullptr;
  }
  if (vals == nullptr) {
    PLR_Err("Failed to load %s\n", fname);
    return nullptr;
  }
  const long found = static_cast<long>(nrow) * ncol;
  if (from_file) {
    dims[0] = nrow;
    dims[1] = ncol;
    *N_dims = 2;
  } else if (found != wanted) {
    PLR_Err("User wants a total of %ld values, %ld found in file.\n", wanted, found);
    std::free(vals);
    return nullptr;
  }
  // On success the record owns vals and PLIV_FreeMxVec releases it. On failure ownership stays
  // here, so the block must be freed before returning null.
  PLIV_MX_VEC *v = PLIV_VecToMxVec(tp, *N_dims, dims, 1, vals);
  if (v == nullptr) std::free(vals);
  return v;
}

namespace {

// The title, the header lines and the values of mxv on out; 0 after a
// refusal.
int write_record(const PLIV_MX_VEC *mxv, FILE *out, const char *title) {
  static const char FuncName[] = "PLIV_WriteMxVec";
  if (title) std::fprintf(out, "%s%s\n", title[0] == '#' ? "" : "#", title);
  // One row per value unless there are exactly two dimensions. A 2 x 3 x 4 record prints as 24
  // rows, where element (1, 2, 3) is row 1 + 2*2 + 3*6 = 23, counted from 0.
  int nr = mxv->N_vals, nc = 1;
  if (mxv->N_dims == 2) {
    nr = mxv->dims[0];
    nc = mxv->dims[1];
  } else if (mxv->N_dims > 2) {
    std::fprintf(out, "#MxVec is %d dimensional, writing results in column major (first dimension first) array form.\n",
                 mxv->N_dims);
  }
  if (mxv->fdf != 1) {
    PLR_Err("Not ready for vectors that are not first dimension first");
    return 0;
  }
  std::fprintf(out, "#Dimensions are: [");
  for (int k = 0; k < mxv->N_dims; ++k) std::fprintf(out, "%d, ", mxv->dims[k]);
  std::fprintf(out, "]\n");
  switch (mxv->tp) {
    case PLIV_byte: PLIV_disp_vecbytemat(mxv->byte_data, nr, nc, 1, PLIV_COLUMN_MAJOR, out, 0); break;
    case PLIV_short: PLIV_disp_vecshortmat(mxv->short_data, nr, nc, 1, PLIV_COLUMN_MAJOR, out, 0); break;
    case PLIV_int: PLIV_disp_vecdmat(mxv->int_data, nr, nc, 1, PLIV_COLUMN_MAJOR, out, 0); break;
    case PLIV_float: PLIV_disp_vecmat(mxv->float_data, nr, nc, 1, PLIV_COLUMN_MAJOR, out, 0); break;
    case PLIV_double: PLIV_disp_vecdoubmat(mxv->double_data, nr, nc, 1, PLIV_COLUMN_MAJOR, out, 0); break;
    case PLIV_complex: PLIV_disp_veccompmat(mxv->complex_data, nr, nc, 1, PLIV_COLUMN_MAJOR, out, 0); break;
    default: PLIV_SL_Err("Type not supported"); return 0;
  }
  return 1;
}

}  // namespace

int PLIV_WriteMxVec(const PLIV_MX_VEC *mxv, const char *fname, const char *title) {
  static const char FuncName[] = "PLIV_WriteMxVec";
  if (mxv == nullptr || mxv->data == nullptr) {
    PLR_Err("NULL input");
    return 0;
  }
  if (fname == nullptr) return write_record(mxv, stdout, title);
  // Written beside the name and renamed into place; an existing file is replaced only when overwriting is allowed.
  const bool ok = PLIV_write_replacing(fname, "", FuncName, [&](const std::string &tmp) {
    FILE *out = std::fopen(tmp.c_str(), "w");
    if (out == nullptr) {
      PLR_Err("Could not open file for output");
      return false;
    }
    const int written = write_record(mxv, out, title);
    // fclose comes first in the test so the file is closed even after a refusal, and a failed
    // final flush counts as a failed write.
    return std::fclose(out) == 0 && written == 1;
  });
  return ok ? 1 : 0;
}
