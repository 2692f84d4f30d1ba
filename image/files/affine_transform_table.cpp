/*
 * Loads a small numeric table, from a file or standard input, and turns it into a checked 4x4
 * float matrix image. The table's shape decides how its numbers fill the local array M. The fourth
 * row is then checked, M is transposed if the name asked for it, and the result is written out
 * column by column.
 */
#include "image/files/affine_transform_table.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "image/files/mri_1D_pipe.h"
#include "image/files/mri_read_1D.h"

namespace {

// The size limits leave room for one character after the bare name, so a trailing quote still
// matches: "-'" and "stdin'" count as standard input. n must not be empty, since n[0] is read.
bool is_stdin_name(const std::string &n) {
  return (n.size() <= 2 && n[0] == '-') || (n.size() <= 6 && n.rfind("stdin", 0) == 0) ||
         (n.size() <= 9 && n.rfind("/dev/fd0", 0) == 0);
}

// The name without its selectors ([...] and {...}), for messages.
std::string bare_name(const std::string &n) {
  const size_t cut = n.find_first_of("[{");
  return cut == std::string::npos ? n : n.substr(0, cut);
}

}  // namespace

MRI_IMAGE *mri_read_4x4AffXfrm_1D(const char *name) {
  if (name == nullptr || name[0] == '\0') return nullptr;
  std::string nm = name;
  bool transpose = false;
  if (nm.size() > 1 && nm.back() == '\'') {
    transpose = true;
    nm.pop_back();
  }
  const bool from_stdin = is_stdin_name(std::string(name));
  MRI_IMAGE *tab = from_stdin ? mri_read_1D_pipe(stdin) : mri_read_1D(nm.c_str());
  if (tab == nullptr) return nullptr;
  const std::string shown = from_stdin ? std::string(name) : bare_name(nm);
  const int nx = tab->nx, ny = tab->ny;
  const bool flat12 = (nx == 1 && ny == 12) || (nx == 12 && ny == 1);
  const bool flat16 = (nx == 1 && ny == 16) || (nx == 16 && ny == 1);
  const bool rows3 = nx == 3 && ny == 4, rows4 = nx == 4 && ny == 4;
  if (!(flat12 || flat16 || rows3 || rows4)) {
    std::fprintf(stderr,
                 "*** Bad dimensions of %dx%d in mri_read_4x4AffXfmr_1D: %s\n"
                 "    Allowed dimensions are 12x1, 1x12, 16x1, 1x16, 3x4, and 4x4\n",
                 nx, ny, shown.c_str());
    mri_free(tab);
    return nullptr;
  }
  const float *t = mri_float_ptr(tab);
  // The preset last row 0 0 0 1 stays in place for tables of 12 numbers, so they pass the
  // fourth-row check below.
  float M[4][4] = {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 1}};
  if (flat12 || flat16) {
    // Flat tables are taken row by row: q = 7 lands in M[1][3].
    for (int q = 0; q < (flat12 ? 12 : 16); ++q) M[q / 4][q % 4] = t[q];
  } else {
    // Here the table is stored with its first index running fastest, so element (r, c) is at r + c
    // * nx.
    for (int r = 0; r < nx; ++r)
      for (int c = 0; c < 4; ++c) M[r][c] = t[r + c * nx];
  }
  mri_free(tab);
  // This check must come before the transpose, which moves the fourth row into the last column.
  if (!(M[3][0] == 0.0f && M[3][1] == 0.0f && M[3][2] == 0.0f && M[3][3] == 1.0f)) {
    std::fprintf(stderr, "*** Bad 4th row values in %s.\nExpecting 0.0 0.0 0.0 1.0, \ngot %f  %f  %f  %f\n",
                 shown.c_str(), M[3][0], M[3][1], M[3][2], M[3][3]);
    return nullptr;
  }
  if (transpose) {
    std::fprintf(stderr, "Transposing xform!\n");
    for (int r = 0; r < 4; ++r)
      for (int c = r + 1; c < 4; ++c) std::swap(M[r][c], M[c][r]);
  }
  MRI_IMAGE *out = mri_new(4, 4, MRI_float);
  float *o = mri_float_ptr(out);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) o[r + 4 * c] = M[r][c];
  mri_add_name(name, out);
  return out;
}
