#include "surface/mesh/typed_array_files.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "surface/log/plain_report.h"
#include "surface/log/report.h"
#include "surface/mesh/matrix_print.h"

namespace {

// One table read from text: rows of values, every row as long as the first.
struct Table {
  int rows = 0;
  int cols = 0;
  std::vector<PLIV_complex_t> complex_vals;  // row after row
  std::vector<double> real_vals;
};

// Parses one line into (real, imaginary) values; false on a token that is
// not a number.  "re imi" pairs are one complex value.
bool parse_line(const std::string &line, bool want_complex, std::vector<double> &re, std::vector<double> &im) {
  std::string s = line;
  for (char &c : s)
    if (c == ',' || c == '\t') c = ' ';
  std::istringstream in(s);
  std::string tok;
  while (in >> tok) {
    const char *p = tok.c_str();
    char *end = nullptr;
    errno = 0;
    const double v = std::strtod(p, &end);
    if (end == p) return false;
    if (*end == 'i' && end[1] == '\0' && want_complex) {
      if (re.empty() || !std::isnan(im.back())) return false;  // an imaginary part needs its real part
      im.back() = v;
      continue;
    }
    if (*end != '\0') return false;
    if (!re.empty() && std::isnan(im.back())) im.back() = 0.0;
    re.push_back(v);
    im.push_back(want_complex ? std::nan("") : 0.0);
  }
  if (!im.empty() && std::isnan(im.back())) im.back() = 0.0;
  return true;
}

bool load_table(const char *fname, bool want_complex, Table &t) {
  std::ifstream f(fname);
  if (!f) return false;
  std::string line;
  std::vector<std::vector<double>> re_rows, im_rows;
  while (std::getline(f, line)) {
    const size_t first = line.find_first_not_of(" \t\r");
    if (first == std::string::npos || line[first] == '#') continue;
    std::vector<double> re, im;
    if (!parse_line(line, want_complex, re, im)) return false;
    if (!re_rows.empty() && re.size() != re_rows.front().size()) return false;
    re_rows.push_back(std::move(re));
    im_rows.push_back(std::move(im));
  }
  if (re_rows.empty() || re_rows.front().empty()) return false;
  t.rows = static_cast<int>(re_rows.size());
  t.cols = static_cast<int>(re_rows.front().size());
  for (size_t r = 0; r < re_rows.size(); ++r)
    for (size_t c = 0; c < re_rows[r].size(); ++c) {
      t.real_vals.push_back(re_rows[r][c]);
      t.complex_vals.push_back({static_cast<float>(re_rows[r][c]), static_cast<float>(im_rows[r][c])});
    }
  return true;
}

}  // namespace

PLIV_MX_VEC *PLIV_Read1DMxVec(int tp, const char *fname, int *dims, int *N_dims) {
  static const char FuncName[] = "PLIV_Read1DMxVec";
  if (fname == nullptr || dims == nullptr || N_dims == nullptr) {
    PLR_Err("NULL input");
    return nullptr;
  }
  if (tp != PLIV_double && tp != PLIV_complex) {
    PLR_Err("Not ready for this type");
    return nullptr;
  }
  const bool from_file = *N_dims <= 0;
  long wanted = 1;
  if (!from_file) {
    if (*N_dims >= PLIV_MX_VEC_MAX_DIMS) {
      PLR_Err("N_dims > 49");
      return nullptr;
    }
    for (int k = 0; k < *N_dims; ++k) wanted *= dims[k];
  }
  Table t;
  if (!load_table(fname, tp == PLIV_complex, t)) {
    PLR_Err("Failed to load %s\n", fname);
    return nullptr;
  }
  const long found = static_cast<long>(t.rows) * t.cols;
  if (from_file) {
    dims[0] = t.rows;
    dims[1] = t.cols;
    *N_dims = 2;
  } else if (found != wanted) {
    PLR_Err("User wants a total of %ld values, %ld found in file.\n", wanted, found);
    return nullptr;
  }
  // Values column after column, as the table loaders give them.
  const size_t size = static_cast<size_t>(PLIV_SizeOf(tp));
  void *vals = std::malloc(static_cast<size_t>(found) * size);
  if (vals == nullptr) {
    PLR_Crit("Failed to allocate");
    return nullptr;
  }
  for (int c = 0; c < t.cols; ++c)
    for (int r = 0; r < t.rows; ++r) {
      const size_t src = static_cast<size_t>(r) * t.cols + c, dst = static_cast<size_t>(c) * t.rows + r;
      if (tp == PLIV_double)
        static_cast<double *>(vals)[dst] = t.real_vals[src];
      else
        static_cast<PLIV_complex_t *>(vals)[dst] = t.complex_vals[src];
    }
  PLIV_MX_VEC *v = PLIV_VecToMxVec(tp, *N_dims, dims, 1, vals);
  if (v == nullptr) std::free(vals);
  return v;
}

int PLIV_WriteMxVec(const PLIV_MX_VEC *mxv, const char *fname, const char *title) {
  static const char FuncName[] = "PLIV_WriteMxVec";
  if (mxv == nullptr || mxv->data == nullptr) {
    PLR_Err("NULL input");
    return 0;
  }
  FILE *out = stdout;
  if (fname) {
    out = std::fopen(fname, "w");
    if (out == nullptr) {
      PLR_Err("Could not open file for output");
      return 0;
    }
  }
  auto finish = [&](int result) {
    if (fname) std::fclose(out);
    return result;
  };
  if (title) std::fprintf(out, "%s%s\n", title[0] == '#' ? "" : "#", title);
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
    return finish(0);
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
    default: PLIV_SL_Err("Type not supported"); return finish(0);
  }
  return finish(1);
}
