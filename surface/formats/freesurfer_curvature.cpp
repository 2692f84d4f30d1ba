#include "surface/formats/freesurfer_curvature.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "image/files/mri_read_1D.h"
#include "image/mri_image.h"
#include "runtime/file_extensions.h"
#include "runtime/whole_file_read.h"
#include "surface/formats/mesh_file_reads.h"
#include "surface/log/plain_report.h"
#include "surface/log/report.h"

namespace {

int32_t be_int(const unsigned char *b) {
  return static_cast<int32_t>(uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3]);
}

float be_float(const unsigned char *b) {
  const uint32_t u = uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3];
  float f;
  std::memcpy(&f, &u, sizeof f);
  return f;
}

// Besides the text table, the binary form FreeSurfer writes by default is
// read too (node index and value only), so such a file is not refused.
// True when the file begins with the three 0xFF bytes of the binary form.
// Anything but a regular file goes to the text reader, which says why it
// cannot be read.
bool is_binary_curv(const char *f_name) {
  if (!ORNU_regular_file_problem(f_name).empty()) return false;
  std::FILE *f = std::fopen(f_name, "rb");
  if (f == nullptr) return false;
  unsigned char m[3] = {0, 0, 0};
  const size_t got = std::fread(m, 1, 3, f);
  std::fclose(f);
  return got == 3 && m[0] == 0xFF && m[1] == 0xFF && m[2] == 0xFF;
}

// Element (row i, column k) of a rows x K result.
size_t at(bool rowmajor, int K, int rows, int i, int k) {
  return rowmajor ? static_cast<size_t>(K) * i + k : static_cast<size_t>(k) * rows + i;
}

float *read_binary_curv(const char *f_name, int *nrows, int K, bool rowmajor) {
  static const char FuncName[] = "PLIV_readFScurv";
  if (K != 2) {
    PLIV_SL_Err("Binary curvature file %s holds no node coordinates", f_name);
    return nullptr;
  }
  std::string bytes;
  if (!PLIV_read_mesh_file(FuncName, f_name, bytes)) return nullptr;
  const std::vector<unsigned char> d(bytes.begin(), bytes.end());
  if (d.size() < 15) {
    PLIV_SL_Err("Truncated header in binary curvature file %s", f_name);
    return nullptr;
  }
  const int32_t nv = be_int(d.data() + 3), perv = be_int(d.data() + 11);
  if (nv < 0 || perv != 1) {
    PLIV_SL_Err("Bad header in binary curvature file %s: %d nodes, %d values per node", f_name, nv, perv);
    return nullptr;
  }
  if (nv == 0) {
    PLIV_SL_Err("Empty file\n(%s)", f_name);
    return nullptr;
  }
  if ((d.size() - 15) / 4 < static_cast<size_t>(nv)) {
    PLIV_SL_Err("Binary curvature file %s is truncated: %d values announced, room for %zu", f_name, nv,
                (d.size() - 15) / 4);
    return nullptr;
  }
  auto *v = static_cast<float *>(std::calloc(static_cast<size_t>(nv) * 2, sizeof(float)));
  if (v == nullptr) {
    PLIV_SL_Crit("Failed to allocate for v");
    return nullptr;
  }
  for (int i = 0; i < nv; ++i) {
    v[at(rowmajor, 2, nv, i, 0)] = static_cast<float>(i);
    v[at(rowmajor, 2, nv, i, 1)] = be_float(d.data() + 15 + 4 * static_cast<size_t>(i));
  }
  *nrows = nv;
  return v;
}

}  // namespace

float *PLIV_readFScurv(const char *f_name, int *nrows, int *ncols, bool rowmajor, bool SkipCoords) {
  static const char FuncName[] = "PLIV_readFScurv";
  if (f_name == nullptr || nrows == nullptr || ncols == nullptr || !PLIV_filexists(f_name)) {
    PLR_Err("File %s does not exist or cannot be read.\n", f_name ? f_name : "(null)");
    return nullptr;
  }
  const int K = SkipCoords ? 2 : 5;
  *ncols = K;
  if (is_binary_curv(f_name)) return read_binary_curv(f_name, nrows, K, rowmajor);

  MRI_IMAGE *im = mri_read_1D(f_name);
  if (im == nullptr) {
    PLIV_SL_Err("Failed to read 1D file\n(%s)", f_name);
    return nullptr;
  }
  const int rows = im->nx, cols = im->ny;
  if (rows < 1) {
    PLIV_SL_Err("Empty file\n(%s)", f_name);
    mri_free(im);
    return nullptr;
  }
  if (cols != 5) {
    PLIV_SL_Err("Must have 5 columns in data file.\n(%s)", f_name);
    mri_free(im);
    return nullptr;
  }
  const float *src = static_cast<const float *>(mri_data_pointer(im));
  auto *v = static_cast<float *>(std::calloc(static_cast<size_t>(rows) * K, sizeof(float)));
  if (v == nullptr) {
    PLIV_SL_Crit("Failed to allocate for v");
    mri_free(im);
    return nullptr;
  }
  *nrows = rows;
  static const int pick2[] = {0, 4};
  for (int i = 0; i < rows; ++i)
    for (int k = 0; k < K; ++k) {
      const int col = K == 5 ? k : pick2[k];
      v[at(rowmajor, K, rows, i, k)] = src[static_cast<size_t>(col) * rows + i];
    }
  mri_free(im);
  return v;
}
