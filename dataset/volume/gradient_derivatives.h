// Derivative measures of 2-D and 3-D buffers from recursive filters
// (recursive_filter_buffer.h): gradient modulus, Laplacian and the second
// derivative along the gradient direction.  Arguments as for
// RecursiveFilterOnBuffer without the derivative orders; in and out may be
// the same buffer.  1 on success, 0 on failure (messages while the
// buffer-filter flag is on; the output may hold the slices done before).
#pragma once

// sqrt(Ix^2 + Iy^2 (+ Iz^2)) with first-derivative filters.
int GradientModulus(const void *in, int in_type, void *out, int out_type, const int dims[3], const int borders[3],
                    const float coefficients[3], int family);
// Ixx + Iyy of every slice.
int Laplacian_2D(const void *in, int in_type, void *out, int out_type, const int dims[3], const int borders[3],
                 const float coefficients[3], int family);
// Ixx + Iyy + Izz (the 2-D form when dimz is 1).
int Laplacian(const void *in, int in_type, void *out, int out_type, const int dims[3], const int borders[3],
              const float coefficients[3], int family);
// g'Hg / |g|^2 of every slice (the numerator alone where |g|^2 <= 1e-10).
int GradientHessianGradient_2D(const void *in, int in_type, void *out, int out_type, const int dims[3],
                               const int borders[3], const float coefficients[3], int family);
// The same in 3-D (the 2-D form when dimz is 1); prints a slice counter on
// standard error.
int GradientHessianGradient(const void *in, int in_type, void *out, int out_type, const int dims[3],
                            const int borders[3], const float coefficients[3], int family);
