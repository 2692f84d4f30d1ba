// Linear-map slicers (see slice_interpolation.h).  One template serves
// every datum kind and fixed axis; the kinds differ only in how a voxel is
// widened for weighting and how an interpolated value is stored.
#include "dataset/slicing/slice_interpolation.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "runtime/messages.h"
#include "runtime/trace.h"

namespace {

// ---- accumulators of the multi-channel kinds
struct Acc2 {
  // Two float channels, used to add up weighted complex voxels. With the operators below, the
  // blend templates can treat this like a plain number.
  float r, i;
};
inline Acc2 operator*(Acc2 a, float w) { return {a.r * w, a.i * w}; }
inline Acc2 operator+(Acc2 a, Acc2 b) { return {a.r + b.r, a.i + b.i}; }
struct Acc3 {
  // Float channels for colour sums. They can hold negative values and values above 255, which
  // cubic weights produce part way through a sum.
  float r, g, b;
};
inline Acc3 operator*(Acc3 a, float w) { return {a.r * w, a.g * w, a.b * w}; }
inline Acc3 operator+(Acc3 a, Acc3 b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }

// Rounds to the nearest integer with halves going away from zero: 2.5 gives 3 and -2.5 gives -3.
// The limits are symmetric, so -32768 is never produced.
inline int16_t store_short(double v) {
  // NaN would pass both limit tests and reach the integer cast, whose result is then undefined.
  if (!(v == v)) return 0;
  if (v <= -32767.0) return -32767;
  if (v >= 32767.0) return 32767;
  // trunc(v + 0.5) alone would turn an exact -5 into -4 (every negative value one too high)
  return static_cast<int16_t>(v < 0.0 ? std::trunc(v - 0.5) : std::trunc(v + 0.5));
}
inline uint8_t store_byte(double v) {
  if (!(v > 0.0)) return 0;  // negative or NaN
  // Values from 255 up are caught before the cast. Just below, 254.6 becomes trunc(255.1) = 255,
  // which still fits.
  if (v >= 255.0) return 255;
  return static_cast<uint8_t>(std::trunc(v + 0.5));
}

// Describes a voxel type to the blend templates: A is the type sums are kept in, load widens a
// voxel, store turns a sum back into a voxel, and scale multiplies a sum. The general form has no
// body, so a type without its own version fails to compile.
template <typename T>
struct Kind;
template <>
struct Kind<uint8_t> {
  using A = float;
  static A load(uint8_t v) { return static_cast<float>(v); }
  static uint8_t store(A v) { return store_byte(v); }
  static A scale(A v, double f) { return static_cast<float>(v * f); }
};
template <>
struct Kind<int16_t> {
  using A = float;
  static A load(int16_t v) { return static_cast<float>(v); }
  static int16_t store(A v) { return store_short(v); }
  static A scale(A v, double f) { return static_cast<float>(v * f); }
};
// Float voxels are stored as computed, with no rounding or limits, so cubic overshoot and NaN pass
// through to the output.
template <>
struct Kind<float> {
  using A = float;
  static A load(float v) { return v; }
  static float store(A v) { return v; }
  static A scale(A v, double f) { return static_cast<float>(v * f); }
};
// Sums stay in double although the weights are float, so wide values are not narrowed on the way.
template <>
struct Kind<double> {
  using A = double;
  static A load(double v) { return v; }
  static double store(A v) { return v; }
  static A scale(A v, double f) { return v * f; }
};
template <>
struct Kind<complex> {
  using A = Acc2;
  static A load(complex v) { return {v.r, v.i}; }
  static complex store(A v) { return {v.r, v.i}; }
  static A scale(A v, double f) { return {static_cast<float>(v.r * f), static_cast<float>(v.i * f)}; }
};
// Here store rounds each channel to nearest. interp_pixel does not use it for colour, since
// blend8_rgb and cubic_rgb truncate instead.
template <>
struct Kind<rgbyte> {
  using A = Acc3;
  static A load(rgbyte v) { return {float(v.r), float(v.g), float(v.b)}; }
  static rgbyte store(A v) { return {store_byte(v.r), store_byte(v.g), store_byte(v.b)}; }
  static A scale(A v, double f) {
    return {static_cast<float>(v.r * f), static_cast<float>(v.g * f), static_cast<float>(v.b * f)};
  }
};

// Shares of the lower and upper neighbour along one axis; linear_w and blocky_w both make them add
// up to 1.
struct Weights {
  float w0, w1;
};
inline Weights linear_w(float f) { return {1.0f - f, f}; }
inline Weights blocky_w(float f) {
  if (f < 0.5f) {
    const float t = f * f;
    const double e = 8.0 * double(t) * double(t);
    return {static_cast<float>(1.0 - e), static_cast<float>(e)};
  }
  const float t = (1.0f - f) * (1.0f - f);
  const double e = 8.0 * double(t) * double(t);
  return {static_cast<float>(e), static_cast<float>(1.0 - e)};
}

// Weights for the voxels at offsets -1, 0, 1 and 2 from the lower neighbour, in that order.
struct Cubic {
  float wm, w0, wp, wq;
};
// Cubic Lagrange weights left multiplied by 6, so they add up to 6 rather than 1. At f = 0 they
// are 0, 6, 0, 0, and at f = 0.5 they are -0.375, 3.375, 3.375, -0.375. Whoever uses them on three
// axes has to divide by 216.
inline Cubic cubic_w(float f) {
  Cubic c;
  c.wm = -f * (f - 1.0f) * (f - 2.0f);
  c.w0 = static_cast<float>(3.0 * double(f + 1.0f) * double(f - 1.0f) * double(f - 2.0f));
  c.wp = static_cast<float>(-3.0 * double(f) * double(f + 1.0f) * double(f - 2.0f));
  c.wq = f * (f + 1.0f) * (f - 1.0f);
  return c;
}

// A view of voxels it does not own, with x running fastest. In a 64 x 64 slice grid, voxel (1, 2,
// 3) is at 1 + 64 * 2 + 4096 * 3 = 12417. The offset is 64-bit, and at checks no bounds, so
// callers must.
template <typename T>
struct Brick {
  const T *v;
  int nx, ny, nz;
  int64_t nxy;
  const T &at(int i, int j, int k) const { return v[i + static_cast<int64_t>(nx) * j + nxy * k]; }
};

// Blends along x four times, then y twice, then z. It reads i + 1, j + 1 and k + 1, so each index
// must be at most its size minus 2, which interp_pixel ensures.
template <typename T>
typename Kind<T>::A blend8(const Brick<T> &b, int i, int j, int k, Weights wx, Weights wy, Weights wz) {
  using K = Kind<T>;
  auto ax = [&](int dj, int dk) {
    return K::load(b.at(i, j + dj, k + dk)) * wx.w0 + K::load(b.at(i + 1, j + dj, k + dk)) * wx.w1;
  };
  return (ax(0, 0) * wy.w0 + ax(1, 0) * wy.w1) * wz.w0 + (ax(0, 1) * wy.w0 + ax(1, 1) * wy.w1) * wz.w1;
}

// RGB in modes 1 and 3 and the linear fallback of cubic: seven one-channel
// blends, each truncated toward zero before it enters the next.
inline int blend_trunc(int a, int b, Weights w) {
  // The dropped fraction is not made up later: 10 and 11 at equal weights give 10.5 and pass on
  // 10. Over three stages a channel can come out nearly 3 levels low.
  const float v = float(a) * w.w0 + float(b) * w.w1;
  return v >= 255.0f ? 255 : (v > 0.0f ? static_cast<int>(v) : 0);  // in range for weights in 0 .. 1
}
rgbyte blend8_rgb(const Brick<rgbyte> &b, int i, int j, int k, Weights wx, Weights wy, Weights wz) {
  // The member pointer picks one colour channel, so a single body serves red, green and blue, and
  // the channels never mix.
  auto channel = [&](uint8_t rgbyte::*c) {
    auto ax = [&](int dj, int dk) { return blend_trunc(b.at(i, j + dj, k + dk).*c, b.at(i + 1, j + dj, k + dk).*c, wx); };
    const int b0 = blend_trunc(ax(0, 0), ax(1, 0), wy), b1 = blend_trunc(ax(0, 1), ax(1, 1), wy);
    return static_cast<uint8_t>(blend_trunc(b0, b1, wz));
  };
  return {channel(&rgbyte::r), channel(&rgbyte::g), channel(&rgbyte::b)};
}

// Reads a 4 x 4 x 4 block from i - 1 to i + 2 on each axis, so an index must lie between 1 and its
// size minus 3. interp_pixel uses the linear blend for the other cells.
template <typename T>
typename Kind<T>::A blend64(const Brick<T> &b, int i, int j, int k, const Cubic &cx, const Cubic &cy, const Cubic &cz) {
  using K = Kind<T>;
  auto ax = [&](int dj, int dk) {
    return K::load(b.at(i - 1, j + dj, k + dk)) * cx.wm + K::load(b.at(i, j + dj, k + dk)) * cx.w0 +
           K::load(b.at(i + 1, j + dj, k + dk)) * cx.wp + K::load(b.at(i + 2, j + dj, k + dk)) * cx.wq;
  };
  auto ay = [&](int dk) { return ax(-1, dk) * cy.wm + ax(0, dk) * cy.w0 + ax(1, dk) * cy.wp + ax(2, dk) * cy.wq; };
  const typename K::A s = ay(-1) * cz.wm + ay(0) * cz.w0 + ay(1) * cz.wp + ay(2) * cz.wq;
  // This is 1 / 216, which removes the factor of 6 that cubic_w leaves on each of the three axes.
  // A constant block of value 5 sums to 1080 and comes back as 5.
  return K::scale(s, 0.00462962963);
}

// RGB cubic: each channel's sum times 1/216 in double, clipped to 0 .. 255
// and truncated toward zero.
rgbyte cubic_rgb(const Brick<rgbyte> &b, int i, int j, int k, const Cubic &cx, const Cubic &cy, const Cubic &cz) {
  auto ax = [&](int dj, int dk) {
    using K = Kind<rgbyte>;
    return K::load(b.at(i - 1, j + dj, k + dk)) * cx.wm + K::load(b.at(i, j + dj, k + dk)) * cx.w0 +
           K::load(b.at(i + 1, j + dj, k + dk)) * cx.wp + K::load(b.at(i + 2, j + dj, k + dk)) * cx.wq;
  };
  auto ay = [&](int dk) { return ax(-1, dk) * cy.wm + ax(0, dk) * cy.w0 + ax(1, dk) * cy.wp + ax(2, dk) * cy.wq; };
  const Acc3 s = ay(-1) * cz.wm + ay(0) * cz.w0 + ay(1) * cz.wp + ay(2) * cz.wq;
  // The clipping is needed because the outer cubic weights are negative, so a sharp edge can push
  // a channel below 0 or above 255.
  auto put = [](float c) {
    const double v = double(c) * 0.00462962963;
    return static_cast<uint8_t>(v >= 255.0 ? 255 : (v > 0.0 ? static_cast<int>(v) : 0));
  };
  return {put(s.r), put(s.g), put(s.b)};
}

// One pixel in modes 1-3 at parent point (x, y, z); the inside test is
// written so that a NaN coordinate fails it.
template <typename T>
T interp_pixel(const Brick<T> &b, int mode, float x, float y, float z, float tx, float ty, float tz) {
  using K = Kind<T>;
  // A point may lie almost half a voxel beyond the outer centres. With 64 voxels the accepted
  // range is -0.49 to 63.49, the upper limit coming from the caller.
  const float lo = -0.49f;
  if (!(x >= lo && x <= tx && y >= lo && y <= ty && z >= lo && z <= tz)) return T{};
  // The cast truncates toward zero, so -0.3 gives index 0 with fraction -0.3. The negative
  // fraction is how the next test recognises a point before the first centre.
  const int i = static_cast<int>(x), j = static_cast<int>(y), k = static_cast<int>(z);
  const float fx = x - float(i), fy = y - float(j), fz = z - float(k);
  // Without an upper neighbour, or before the first centre, the nearest voxel is taken on all
  // three axes. With 64 voxels, 63.3 + 0.5 truncates to 63. An axis one voxel thick always ends
  // here, so the range test above is what keeps the index inside.
  if (i == b.nx - 1 || j == b.ny - 1 || k == b.nz - 1 || fx < 0.0f || fy < 0.0f || fz < 0.0f)
    return b.at(static_cast<int>(double(x) + 0.5), static_cast<int>(double(y) + 0.5),
                static_cast<int>(double(z) + 0.5));
  // Cubic needs one more voxel on both sides. With 64 voxels, cells 1 to 61 qualify; cells 0 and
  // 62 fall through to the linear weights, since the later tests single out only mode 3.
  const bool cubic = mode == 2 && !(i == 0 || j == 0 || k == 0 || i == b.nx - 2 || j == b.ny - 2 || k == b.nz - 2);
  if constexpr (std::is_same_v<T, rgbyte>) {
    if (cubic) return cubic_rgb(b, i, j, k, cubic_w(fx), cubic_w(fy), cubic_w(fz));
    if (mode == 3) return blend8_rgb(b, i, j, k, blocky_w(fx), blocky_w(fy), blocky_w(fz));
    return blend8_rgb(b, i, j, k, linear_w(fx), linear_w(fy), linear_w(fz));
  } else {
    if (cubic) return K::store(blend64(b, i, j, k, cubic_w(fx), cubic_w(fy), cubic_w(fz)));
    if (mode == 3) return K::store(blend8(b, i, j, k, blocky_w(fx), blocky_w(fy), blocky_w(fz)));
    return K::store(blend8(b, i, j, k, linear_w(fx), linear_w(fy), linear_w(fz)));
  }
}

// The nearest-neighbour index table of one datum kind, kept per thread so
// that slicers can run side by side; it only grows.
template <typename T>
struct NNIndexTable {
  int *tab = nullptr;
  // The highest index the table can hold, not its length; -1 stands for no table yet.
  int cap = -1;
  ~NNIndexTable() { std::free(tab); }
};
template <typename T>
NNIndexTable<T> &nn_index_table() {
  // One table per voxel type and thread, freed by the destructor when the thread ends. The
  // reference must not be handed to another thread.
  thread_local NNIndexTable<T> t;
  return t;
}

// 1*[x entry zero] + 2*[y entry zero] + 4*[z entry zero] of one column
inline int column_code(const float c[3]) {
  // A column with only an x entry has zero y and z, giving 2 + 4 = 6; only y gives 5 and only z
  // gives 3. Entries smaller than 0.00001 count as zero.
  return (std::fabs(double(c[0])) < 0.00001 ? 1 : 0) + (std::fabs(double(c[1])) < 0.00001 ? 2 : 0) +
         (std::fabs(double(c[2])) < 0.00001 ? 4 : 0);
}
// Accepts the codes with exactly two zero entries. A column of zeros has code 7 and is turned
// away.
inline bool one_entry(int code) { return code == 3 || code == 5 || code == 6; }

// The negated test sends NaN to 0 together with negative values. The upper limit is compared as a
// float before the cast, so a huge coordinate never reaches the conversion to int.
inline int clamp_index(float v, int n) {
  if (!(v >= 0.0f)) return 0;
  if (v >= float(n - 1)) return n - 1;
  return static_cast<int>(v);
}

// f: fixed child axis; iu: inner (pixel) axis; ov: outer (row) axis.
template <typename T>
void lmap_slice(const THD_lmap *map, int mode, const THD_DATAXES *pax, const T *brick, const THD_DATAXES *cax,
                int fixed, T *out, int f, int iu, int ov) {
  // All public slicers end up here. The child box limits what is written, modes 1 to 3 go through
  // interp_pixel, and any other mode takes the nearest voxel, by an index table if the axes line
  // up and pixel by pixel if not.
  if (map == nullptr || pax == nullptr || cax == nullptr) return;
  // A slice outside the mapped box returns with out untouched, not zeroed, so the caller has to
  // prepare the buffer. The same holds for pixels outside the box in a slice that is computed.
  if (fixed < static_cast<int>(map->lo_ijk[f]) || fixed > static_cast<int>(map->hi_ijk[f])) return;
  if (brick == nullptr || out == nullptr) {
    STATUS("NULL pointers?!");
    return;
  }
  const int cn[3] = {cax->nxx, cax->nyy, cax->nzz};
  if (fixed < 0 || fixed >= cn[f]) return;
  // the box is trusted only as far as the child grid reaches
  const int ilo = std::max(0, static_cast<int>(map->lo_ijk[iu]));
  const int ihi = std::min(cn[iu] - 1, static_cast<int>(map->hi_ijk[iu]));
  const int olo = std::max(0, static_cast<int>(map->lo_ijk[ov]));
  const int ohi = std::min(cn[ov] - 1, static_cast<int>(map->hi_ijk[ov]));
  if (olo > ohi || ilo > ihi) return;
  // Rows are spaced by the full child width, not by the width of the box, so a pixel keeps its
  // place when the box is smaller.
  const int64_t row_stride = cn[iu];

  const Brick<T> b{brick, pax->nxx, pax->nyy, pax->nzz, static_cast<int64_t>(pax->nxx) * pax->nyy};
  if (b.nx < 1 || b.ny < 1 || b.nz < 1) return;
  const mat33 &M = map->inv_mat;
  // Takes a child index to parent voxel coordinates: the inverse matrix times the index, less the
  // inverse shift. f, iu and ov have to be three different axes, or part of c stays unset.
  auto point = [&](int u, int v, float *p) {
    float c[3];
    c[f] = float(fixed), c[iu] = float(u), c[ov] = float(v);
    for (int r = 0; r < 3; r++) p[r] = M.m[r][0] * c[0] + M.m[r][1] * c[1] + M.m[r][2] * c[2] - map->inv_shift[r];
  };
  // The map is linear, so one pixel or one row further adds a fixed column of the matrix. The
  // loops below add these steps rather than multiply for each pixel.
  const float cin[3] = {M.m[0][iu], M.m[1][iu], M.m[2][iu]};
  const float cout[3] = {M.m[0][ov], M.m[1][ov], M.m[2][ov]};
  const int nn[3] = {b.nx, b.ny, b.nz};
  const float top[3] = {static_cast<float>(b.nx - 0.51), static_cast<float>(b.ny - 0.51),
                        static_cast<float>(b.nz - 0.51)};

  auto zero_rect = [&]() {
    for (int v = olo; v <= ohi; v++)
      for (int u = ilo; u <= ihi; u++) out[u + row_stride * v] = T{};
  };

  float S[3];
  // Starts one pixel and one row before the box because the loops add a step before they use the
  // point. The first row adds cout, the first pixel adds cin, and that lands on (ilo, olo).
  point(ilo - 1, olo - 1, S);

  if (mode == 1 || mode == 2 || mode == 3) {
    float row[3] = {S[0], S[1], S[2]};
    for (int v = olo; v <= ohi; v++) {
      for (int a = 0; a < 3; a++) row[a] += cout[a];
      // Each row starts afresh from the row position, so rounding gathered along the pixels does
      // not carry into the next row.
      float p[3] = {row[0], row[1], row[2]};
      T *o = out + row_stride * v;
      for (int u = ilo; u <= ihi; u++) {
        for (int a = 0; a < 3; a++) p[a] += cin[a];
        o[u] = interp_pixel(b, mode, p[0], p[1], p[2], top[0], top[1], top[2]);
      }
    }
    return;
  }

  // nearest neighbour: a rectangle whose corners all lie beyond one face
  // of the brick is cleared without reading
  float cmin[3], cmax[3];
  {
    // Under a linear map each coordinate takes its smallest and largest value at a corner of the
    // rectangle, so four points are enough to bound it.
    const int us[2] = {ilo, ihi}, vs[2] = {olo, ohi};
    bool first = true;
    for (int uu : us)
      for (int vv : vs) {
        float p[3];
        point(uu, vv, p);
        for (int a = 0; a < 3; a++) {
          cmin[a] = first ? p[a] : std::fmin(cmin[a], p[a]);
          cmax[a] = first ? p[a] : std::fmax(cmax[a], p[a]);
        }
        first = false;
      }
  }
  // Stays false when the corners are all inside the brick, which lets the general loop skip its
  // test for each pixel. The negated test below also turns it on for NaN.
  bool guarded = false;
  for (int a = 0; a < 3; a++) {
    if (cmax[a] < -0.49f || cmin[a] > top[a]) {
      zero_rect();
      return;
    }
    if (!(cmin[a] >= -0.49f && cmax[a] <= top[a])) guarded = true;
  }
  // Sets how close to the upper face a guarded coordinate may come after the half-voxel shift.
  // With 64 voxels the limit is 63.9999 for the x slicer and 63.99 for the other two.
  const double eps = f == 0 ? 0.0001 : 0.01;
  const float eps_top[3] = {static_cast<float>(nn[0] - eps), static_cast<float>(nn[1] - eps),
                            static_cast<float>(nn[2] - eps)};
  auto outside = [&](int a, float c) { return !(c >= 0.0f && c <= eps_top[a]); };
  // With the half voxel added, dropping the fraction picks the nearest voxel: 4.6 becomes 5.1 and
  // gives 5, while 4.4 becomes 4.9 and gives 4.
  float row[3] = {S[0] + 0.5f, S[1] + 0.5f, S[2] + 0.5f};
  const int64_t nxyz = b.nxy * b.nz;

  const int icode = column_code(cin), ocode = column_code(cout);
  if (one_entry(icode) && one_entry(ocode)) {  // axis-aligned: the index table
    const int ta = icode == 6 ? 0 : icode == 5 ? 1 : 2;  // the parent axis a row moves along
    // The distance in the brick between neighbours along ta. Table entries are multiples of it,
    // and E is the first offset past the end of that axis.
    const int64_t stride = ta == 0 ? 1 : ta == 1 ? int64_t(b.nx) : b.nxy;
    const int64_t E = stride * nn[ta];
    const int ra = ta == 0 ? 1 : 0, rb = ta == 2 ? 1 : 2;  // the axes of the row offset
    const int64_t rstride[3] = {1, b.nx, b.nxy};
    NNIndexTable<T> &nt = nn_index_table<T>();
    // The old contents need not be copied, because the entries from ilo to ihi are written again
    // on each call. The spare elements leave room for index ihi itself.
    if (nt.cap < ihi) {
      std::free(nt.tab);
      nt.tab = static_cast<int *>(std::malloc(sizeof(int) * (size_t(ihi) + 9)));
      if (nt.tab == nullptr) ORNU_fatal_stop(nullptr, "\nmalloc fails in NN reslice!\n");
      nt.cap = ihi;
    }
    int *tab = nt.tab;
    {
      // The first row serves for the whole slice: when rows and pixels follow different parent
      // axes, the row step has practically no part along ta, so the entries hold for every row.
      float p[3] = {row[0] + cout[0], row[1] + cout[1], row[2] + cout[2]};
      for (int u = ilo; u <= ihi; u++) {
        for (int a = 0; a < 3; a++) p[a] += cin[a];
        // A plain cast would turn -0.3 into 0 and bring in a voxel from outside; floor gives -1,
        // which is marked as off the axis.
        const float fl = std::floor(p[ta]);
        // -1 marks a coordinate off the axis (also one too large for an int)
        tab[u] = (fl >= 0.0f && fl < float(nn[ta])) ? static_cast<int>(static_cast<int64_t>(fl) * stride) : -1;
      }
    }
    for (int v = olo; v <= ohi; v++) {
      for (int a = 0; a < 3; a++) row[a] += cout[a];
      T *o = out + row_stride * v;
      // The other two coordinates are taken as fixed along a row, so a single test decides for the
      // row, and one that misses the brick is cleared at once.
      if (guarded ? (outside(ra, row[ra]) || outside(rb, row[rb]))
                  : !(row[ra] >= 0.0f && row[ra] < float(nn[ra]) && row[rb] >= 0.0f && row[rb] < float(nn[rb]))) {
        for (int u = ilo; u <= ihi; u++) o[u] = T{};
        continue;
      }
      // The row's share of the offset. In a 64 x 64 x 64 brick read along x, a row at y = 2 and z
      // = 3 gives 128 + 12288 = 12416, and a table entry of 1 then reads voxel 12417.
      const int64_t roff = rstride[ra] * clamp_index(row[ra], nn[ra]) + rstride[rb] * clamp_index(row[rb], nn[rb]);
      for (int u = ilo; u <= ihi; u++) {
        const int t = tab[u];
        o[u] = (t < 0 || t >= E || roff + t >= nxyz) ? T{} : brick[roff + t];
      }
    }
    return;
  }
  for (int v = olo; v <= ohi; v++) {
    for (int a = 0; a < 3; a++) row[a] += cout[a];
    float p[3] = {row[0], row[1], row[2]};
    T *o = out + row_stride * v;
    for (int u = ilo; u <= ihi; u++) {
      for (int a = 0; a < 3; a++) p[a] += cin[a];
      if (guarded && (outside(0, p[0]) || outside(1, p[1]) || outside(2, p[2]))) {
        o[u] = T{};
        continue;
      }
      // The clamp is needed even when the corners were inside, because repeated adding of steps
      // can drift a coordinate slightly past a face.
      o[u] = b.at(clamp_index(p[0], nn[0]), clamp_index(p[1], nn[1]), clamp_index(p[2], nn[2]));
    }
  }
}

}  // namespace

// Makes the x, y and z slicers of one voxel type. The last three numbers are the fixed, pixel and
// row axes and go round in a cycle: an x slice has y along its rows, a y slice has z, and a z
// slice has x. Callers must size and read out in that order.
#define ORNU_LMAP_SLICER_DEF(kind, T)                                                                    \
  void ORNU_lmap_to_xslice_##kind(const THD_lmap *map, int mode, const THD_DATAXES *pax, const T *brick, \
                                  const THD_DATAXES *cax, int fixed, T *out) {                           \
    ENTRY("ORNU_lmap_to_xslice_" #kind);                                                                 \
    lmap_slice<T>(map, mode, pax, brick, cax, fixed, out, 0, 1, 2);                                      \
    EXRETURN;                                                                                            \
  }                                                                                                      \
  void ORNU_lmap_to_yslice_##kind(const THD_lmap *map, int mode, const THD_DATAXES *pax, const T *brick, \
                                  const THD_DATAXES *cax, int fixed, T *out) {                           \
    ENTRY("ORNU_lmap_to_yslice_" #kind);                                                                 \
    lmap_slice<T>(map, mode, pax, brick, cax, fixed, out, 1, 2, 0);                                      \
    EXRETURN;                                                                                            \
  }                                                                                                      \
  void ORNU_lmap_to_zslice_##kind(const THD_lmap *map, int mode, const THD_DATAXES *pax, const T *brick, \
                                  const THD_DATAXES *cax, int fixed, T *out) {                           \
    ENTRY("ORNU_lmap_to_zslice_" #kind);                                                                 \
    lmap_slice<T>(map, mode, pax, brick, cax, fixed, out, 2, 0, 1);                                      \
    EXRETURN;                                                                                            \
  }

// The first argument becomes the ending of the function names and the second the voxel type, which
// needs its own Kind. A further type takes one more line here and matching declarations.
ORNU_LMAP_SLICER_DEF(byte, uint8_t)
ORNU_LMAP_SLICER_DEF(short, int16_t)
ORNU_LMAP_SLICER_DEF(float, float)
ORNU_LMAP_SLICER_DEF(complex, complex)
ORNU_LMAP_SLICER_DEF(rgbyte, rgbyte)
