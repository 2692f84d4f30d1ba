// Brick-to-slice copies (see brick_slice_copy.h).
#include "dataset/slicing/brick_slice_copy.h"

#include <cstring>

#include "runtime/trace.h"

namespace {

// The five exported routines share this body; T decides only the element size, while the axis
// decides which two coordinates are looped over and which runs fastest.
template <typename T>
void copy_plane(int nx, int ny, int nz, int axis, int fixed, const T *brick, T *slice) {
  if (brick == nullptr || slice == nullptr) return;
  const int64_t nxy = static_cast<int64_t>(nx) * ny;
  switch (axis) {
    case 3:
      // x runs fastest, then y, so a z plane is one contiguous block. With nx=4, ny=3 and fixed=2,
      // 12 values are copied from offset 24. The size test keeps a negative product from turning
      // into a huge size_t.
      if (nx > 0 && ny > 0) memcpy(slice, brick + nxy * fixed, sizeof(T) * static_cast<size_t>(nxy));
      break;
    case 2: {
      int64_t out = 0;
      // z is the inner loop, so rows are nz long: with nx=4, ny=3, nz=2 and fixed=1 the brick
      // offsets read are 4, 16, 5, 17 and so on.
      for (int x = 0; x < nx; x++)
        for (int z = 0; z < nz; z++) slice[out++] = brick[x + static_cast<int64_t>(nx) * fixed + nxy * z];
      break;
    }
    case 1: {
      int64_t out = 0;
      for (int z = 0; z < nz; z++)
        for (int y = 0; y < ny; y++) slice[out++] = brick[fixed + static_cast<int64_t>(nx) * y + nxy * z];
      break;
    }
    default: break;
  }
}

}  // namespace

void ORNU_br2sl_byte(int nx, int ny, int nz, int fa, int fi, const uint8_t *b, uint8_t *s) {
  ENTRY("ORNU_br2sl_byte");
  copy_plane(nx, ny, nz, fa, fi, b, s);
  EXRETURN;
}
void ORNU_br2sl_short(int nx, int ny, int nz, int fa, int fi, const int16_t *b, int16_t *s) {
  ENTRY("ORNU_br2sl_short");
  copy_plane(nx, ny, nz, fa, fi, b, s);
  EXRETURN;
}
void ORNU_br2sl_float(int nx, int ny, int nz, int fa, int fi, const float *b, float *s) {
  ENTRY("ORNU_br2sl_float");
  copy_plane(nx, ny, nz, fa, fi, b, s);
  EXRETURN;
}
void ORNU_br2sl_complex(int nx, int ny, int nz, int fa, int fi, const complex *b, complex *s) {
  ENTRY("ORNU_br2sl_complex");
  copy_plane(nx, ny, nz, fa, fi, b, s);
  EXRETURN;
}
void ORNU_br2sl_rgbyte(int nx, int ny, int nz, int fa, int fi, const rgbyte *b, rgbyte *s) {
  ENTRY("ORNU_br2sl_rgbyte");
  copy_plane(nx, ny, nz, fa, fi, b, s);
  EXRETURN;
}
