/*
 * Converts point lists between spherical and Cartesian form, one triple at a time, into a new
 * array. The two functions are inverses up to rounding and angle wrapping when given the same
 * centre, which one adds last and the other subtracts first.
 */
#include "surface/mesh/spherical_coords.h"

#include <cmath>
#include <cstdlib>

#include "surface/log/report.h"

float *PLIV_Sph2Cart(const double *sph, int nsph, const float *center) {
  static const char FuncName[] = "PLIV_Sph2Cart";
  if (nsph < 1 || sph == nullptr) return nullptr;
  auto *out = static_cast<float *>(std::malloc(3 * static_cast<size_t>(nsph) * sizeof(float)));
  if (out == nullptr) {
    PLIV_SL_Crit("Failed to allocate");
    return nullptr;
  }
  for (long i = 0; i < nsph; ++i) {
    const double r = sph[3 * i], th = sph[3 * i + 1], ph = sph[3 * i + 2];
    // cos(ph) shrinks the radius to its projection on the x-y plane, which th then splits between
    // x and y.
    double x = r * std::cos(ph) * std::cos(th);
    double y = r * std::cos(ph) * std::sin(th);
    double z = r * std::sin(ph);
    if (center) {
      x += static_cast<double>(center[0]);
      y += static_cast<double>(center[1]);
      z += static_cast<double>(center[2]);
    }
    out[3 * i] = static_cast<float>(x);
    out[3 * i + 1] = static_cast<float>(y);
    out[3 * i + 2] = static_cast<float>(z);
  }
  return out;
}

double *PLIV_Cart2Sph(const float *coord, int N_Coord, const float *center) {
  static const char FuncName[] = "PLIV_Cart2Sph";
  if (N_Coord < 1 || coord == nullptr) return nullptr;
  auto *out = static_cast<double *>(std::malloc(3 * static_cast<size_t>(N_Coord) * sizeof(double)));
  if (out == nullptr) {
    PLIV_SL_Crit("Failed to allocate");
    return nullptr;
  }
  for (long i = 0; i < N_Coord; ++i) {
    float dx = coord[3 * i], dy = coord[3 * i + 1], dz = coord[3 * i + 2];
    if (center) {
      dx -= center[0];
      dy -= center[1];
      dz -= center[2];
    }
    const double X = dx, Y = dy, Z = dz;
    out[3 * i] = std::sqrt(Z * Z + (X * X + Y * Y));
    out[3 * i + 1] = std::atan2(Y, X);
    // The second argument is never negative, so phi stays within -pi/2 to pi/2. An offset of (0,
    // 0, -2) gives r = 2, theta = 0 and phi = -pi/2.
    out[3 * i + 2] = std::atan2(Z, std::sqrt(Y * Y + X * X));
  }
  return out;
}
