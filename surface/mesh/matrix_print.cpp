/*
 * Writes matrices and vectors as text through two shared templates, one for flat arrays and one
 * for single lines. Each public flat-array or vector printer passes a small callback that formats
 * one value and appends the separator it is handed, so layout and number format stay apart. The
 * row-table printers loop on their own, since their rows are reached through pointers and need no
 * storage order.
 */
#include "surface/mesh/matrix_print.h"

#include "surface/datasets/value_types.h"
#include "surface/log/report.h"

namespace {

const char *separator(int SpcOpt) {
  if (SpcOpt == 0) return " ";
  if (SpcOpt == 1) return "\t";
  return " , ";
}

template <typename Put>
void flat_matrix(const char *FuncName, int nr, int nc, int SpcOpt, int d_order, FILE *fout, unsigned char addindex,
                 Put put) {
  const char *spc = separator(SpcOpt);
  FILE *out = fout;
  // The empty line goes out before the order code is checked, so a bad order with a null stream
  // still leaves that line on standard output.
  if (out == nullptr) {
    std::fputc('\n', stdout);
    out = stdout;
  }
  if (d_order != PLIV_ROW_MAJOR && d_order != PLIV_COLUMN_MAJOR) {
    PLIV_SL_Err("Bad order.\n");
    return;
  }
  for (int i = 0; i < nr; ++i) {
    if (addindex) std::fprintf(out, "%d%s", i, spc);
    for (int j = 0; j < nc; ++j) {
      // For 2 rows and 3 columns, cell (1, 0) is at 1*3 + 0 = 3 in row-major order and at 1 + 0*2
      // = 1 in column-major order. The product is formed as long so that it is not limited to the
      // range of int.
      const long pos = d_order == PLIV_ROW_MAJOR ? static_cast<long>(i) * nc + j : i + static_cast<long>(j) * nr;
      put(out, pos, spc);
    }
    std::fputc('\n', out);
  }
}

}  // namespace

void PLIV_disp_vecdoubmat(const double *v, int nr, int nc, int SpcOpt, int d_order, FILE *fout,
                          unsigned char addindex) {
  flat_matrix("PLIV_disp_vecdoubmat", nr, nc, SpcOpt, d_order, fout, addindex,
              [v](FILE *o, long p, const char *s) { std::fprintf(o, "%lf%s", v[p], s); });
}

void PLIV_disp_vecmat(const float *v, int nr, int nc, int SpcOpt, int d_order, FILE *fout, unsigned char addindex) {
  flat_matrix("PLIV_disp_vecmat", nr, nc, SpcOpt, d_order, fout, addindex,
              [v](FILE *o, long p, const char *s) { std::fprintf(o, "%f%s", v[p], s); });
}

void PLIV_disp_veccompmat(const void *v, int nr, int nc, int SpcOpt, int d_order, FILE *fout, unsigned char addindex) {
  // The array is read as PLIV_complex_t records, so pos counts pairs, not floats. The plus flag in
  // the format forces a sign: real 1 and imaginary -2 print as "1.000000 -2.000000i".
  const auto *c = static_cast<const PLIV_complex_t *>(v);
  flat_matrix("PLIV_disp_veccompmat", nr, nc, SpcOpt, d_order, fout, addindex,
              [c](FILE *o, long p, const char *s) { std::fprintf(o, "%f %+fi%s", c[p].r, c[p].i, s); });
}

void PLIV_disp_vecdmat(const int *v, int nr, int nc, int SpcOpt, int d_order, FILE *fout, unsigned char addindex) {
  flat_matrix("PLIV_disp_vecdmat", nr, nc, SpcOpt, d_order, fout, addindex,
              [v](FILE *o, long p, const char *s) { std::fprintf(o, "%d%s", v[p], s); });
}

void PLIV_disp_vecshortmat(const short *v, int nr, int nc, int SpcOpt, int d_order, FILE *fout,
                           unsigned char addindex) {
  // Short and byte values are promoted to int when passed to fprintf, which is why "%d" fits them
  // here and in the byte printers below.
  flat_matrix("PLIV_disp_vecshortmat", nr, nc, SpcOpt, d_order, fout, addindex,
              [v](FILE *o, long p, const char *s) { std::fprintf(o, "%d%s", v[p], s); });
}

void PLIV_disp_vecbytemat(const unsigned char *v, int nr, int nc, int SpcOpt, int d_order, FILE *fout,
                          unsigned char addindex) {
  flat_matrix("PLIV_disp_vecbytemat", nr, nc, SpcOpt, d_order, fout, addindex,
              [v](FILE *o, long p, const char *s) { std::fprintf(o, "%d%s", v[p], s); });
}

void PLIV_disp_vecucmat(const unsigned char *v, int nr, int nc, int SpcOpt, int d_order, FILE *fout,
                        unsigned char addindex) {
  flat_matrix("PLIV_disp_vecucmat", nr, nc, SpcOpt, d_order, fout, addindex,
              [v](FILE *o, long p, const char *s) { std::fprintf(o, "%d%s", v[p], s); });
}

void PLIV_disp_veccmat(const unsigned char *v, int nr, int nc, int SpcOpt, int d_order, FILE *fout,
                       unsigned char addindex) {
  // The cast decides the sign: a stored byte of 200 prints as -56 here, but as 200 through the
  // unsigned printers.
  flat_matrix("PLIV_disp_veccmat", nr, nc, SpcOpt, d_order, fout, addindex,
              [v](FILE *o, long p, const char *s) { std::fprintf(o, "%d%s", static_cast<signed char>(v[p]), s); });
}

void PLIV_disp_dmat(int *const *v, int nr, int nc, int SpcOpt) {
  const char *spc = separator(SpcOpt);
  std::fputc('\n', stdout);
  for (int i = 0; i < nr; ++i) {
    for (int j = 0; j < nc; ++j) std::fprintf(stdout, "%d%s", v[i][j], spc);
    std::fputc('\n', stdout);
  }
}

void PLIV_disp_mat(float *const *v, int nr, int nc, int SpcOpt) {
  // There is no stream or order argument on this route; v must hold nr valid row pointers, each to
  // at least nc values.
  const char *spc = separator(SpcOpt);
  std::fputc('\n', stdout);
  for (int i = 0; i < nr; ++i) {
    for (int j = 0; j < nc; ++j) std::fprintf(stdout, "%4.2f%s", v[i][j], spc);
    std::fputc('\n', stdout);
  }
}

namespace {

template <typename Put>
void vector_line(int l, Put put) {
  std::fputc('\n', stdout);
  // A single value gets its newline from the callback, so returning here avoids a second one. With
  // l of 0 or less the loop does not run and two empty lines are printed.
  if (l == 1) {
    put(0, "\n");
    return;
  }
  for (int k = 0; k < l; ++k) put(k, "\t");
  std::fputc('\n', stdout);
}

}  // namespace

void PLIV_disp_vect(const float *v, int l) {
  vector_line(l, [v](int k, const char *e) { std::fprintf(stdout, "%f%s", v[k], e); });
}

void PLIV_disp_doubvect(const double *v, int l) {
  vector_line(l, [v](int k, const char *e) { std::fprintf(stdout, "%g%s", v[k], e); });
}

void PLIV_disp_dvect(const int *v, int l) {
  vector_line(l, [v](int k, const char *e) { std::fprintf(stdout, "%d%s", v[k], e); });
}
