/*
 * Computes covariance matrices and draws principal components from them. The report and the 3-D
 * routine both call compute_covariance with mean removal, which changes the caller's data, and
 * then decompose the matrix in place, so the covariance array comes back holding eigenvectors.
 * first_principal_vectors works apart from these, on raw products without removing means.
 * Eigenvalues arrive in ascending order, so the results are read from the end to put the largest
 * first.
 */
#include "numeric/covariance.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "numeric/symeig.h"

// The data holds nvec vectors of nsamp values, one after another. Returns the trace, or -1 for an
// unknown norm, in which case neither data nor cov has been touched.
double compute_covariance(float* data, double* cov, const char* mask, int nsamp, int nvec, int norm,
                          int remove_mean, int quiet) {
  int nsel = nsamp;
  if (mask != nullptr) {
    nsel = 0;
    for (int k = 0; k < nsamp; ++k)
      if (mask[k]) ++nsel;
  }
  // The divisor counts the samples actually used, so a mask does not bias
  // the covariance toward zero.
  double d;
  // With 5 of 8 samples selected, norm 1 divides by 5 and norm 0 by 4; -1 keeps the plain sums.
  if (norm == -1)
    d = 0.0;
  else if (norm == 1)
    d = nsel;
  else if (norm == 0)
    d = nsel - 1;
  else {
    std::fprintf(stderr, "*** norm value of %d is not acceptable.\n", norm);
    return -1.0;
  }
  auto sel = [&](int k) { return mask == nullptr || mask[k] != 0; };
  if (remove_mean == 1 && nvec >= 1) {
    for (int i = 0; i < nvec; ++i) {
      float* v = data + static_cast<size_t>(i) * nsamp;
      double s = 0.0;
      // The mean comes from selected samples and is taken off those alone; masked-out values stay
      // as they were.
      for (int k = 0; k < nsamp; ++k)
        if (sel(k)) s += v[k];
      if (nsel > 0) {
        double mean = s / nsel;
        for (int k = 0; k < nsamp; ++k)
          if (sel(k)) v[k] = static_cast<float>(v[k] - mean);
      }
    }
  }
  for (int i = 0; i < nvec; ++i) {
    const float* vi = data + static_cast<size_t>(i) * nsamp;
    for (int j = i; j < nvec; ++j) {
      const float* vj = data + static_cast<size_t>(j) * nsamp;
      double s = 0.0;
      for (int k = 0; k < nsamp; ++k)
        if (sel(k)) s += static_cast<double>(vi[k] * vj[k]);
      // A divisor of 1 or less leaves the sum as it is, which also avoids dividing by zero for a
      // single sample.
      if (d > 1.0) s /= d;
      cov[i * nvec + j] = cov[j * nvec + i] = s;
    }
    if (quiet == 0) {
      std::printf("+");
      std::fflush(stdout);
    }
  }
  if (quiet == 0) {
    std::printf("\n");
    std::fflush(stdout);
  }
  double trace = 0.0;
  int bad = 0;
  for (int i = 0; i < nvec; ++i) {
    double c = cov[i * nvec + i];
    if (c <= 0.0) {
      std::fprintf(stderr, "*** covariance diagonal (%d,%d) = %g\n", i + 1, i + 1, c);
      ++bad;
    }
    trace += c;
  }
  // Such diagonals are reported, but still count in the returned trace.
  if (bad > 0) std::fprintf(stderr, "*** Warning %d zero or negative covariance on diagonals!\n", bad);
  if (quiet == 0) {
    std::printf("--- covariance trace = %g\n", trace);
    std::fflush(stdout);
  }
  return trace;
}

void covariance_eigen_report(float* data, const char* mask, int nsamp, int nvec, int quiet) {
  if (nvec < 1) return;
  std::vector<double> cov(static_cast<size_t>(nvec) * nvec), e(nvec);
  double t = compute_covariance(data, cov.data(), mask, nsamp, nvec, 0, 1, quiet);
  symeig_double(nvec, cov.data(), e.data());
  std::fprintf(stderr, "deal: Num.  --Eigenvalue--  -Var.Fraction-  -Cumul.Fract.-\n");
  double c = 0.0;
  // The trace equals the sum of the eigenvalues, so it serves as total variance: eigenvalues 1 and
  // 3 print fractions 0.75 and 0.25, cumulating to 1.
  for (int i = 1; i <= nvec; ++i) {
    double lam = e[nvec - i];
    c += lam / t;
    std::fprintf(stderr, "%4d  %14.7g  %14.7g  %14.7g\n", i, lam, lam / t, c);
  }
  for (int j = 0; j < nvec; ++j) {
    // Each printed row is one variable and each column one eigenvector, in the order of the
    // eigenvalues above.
    for (int k = nvec - 1; k >= 0; --k) std::fprintf(stderr, "%3.4f  ", cov[static_cast<size_t>(k) * nvec + j]);
    std::fprintf(stderr, "\n");
  }
}

double pca_xyz_3d(float* xyz, int npts, int quiet, double* axes, double* evals) {
  double cov[9], e[3];
  double t = compute_covariance(xyz, cov, nullptr, npts, 3, 0, 1, quiet);
  symeig_3(cov, e, 1);
  evals[0] = e[2];
  evals[1] = e[1];
  evals[2] = e[0];
  // Column k of axes is the k-th axis: k = 0 reads cov[6..8], the vector of the largest
  // eigenvalue.
  for (int r = 0; r < 3; ++r)
    for (int k = 0; k < 3; ++k) axes[3 * r + k] = cov[3 * (2 - k) + r];
  return t;
}

// Decomposes the smaller of the two product matrices, so 1000 x 3 data needs just a 3 x 3 problem.
// Returns the number of vectors, -666 for unusable arguments or -33333 if the decomposition fails.
int first_principal_vectors(int n, int m, float* xx, int nvec, float* sval, float* uvec) {
  int mm = n < m ? n : m;
  if (mm <= 0 || xx == nullptr || (sval == nullptr && uvec == nullptr)) return -666;
  std::vector<double> g(static_cast<size_t>(mm) * mm);
  auto X = [&](int r, int c) { return xx[r + static_cast<size_t>(c) * n]; };
  if (n <= m) {
    for (int i = 0; i < n; ++i)
      for (int j = 0; j <= i; ++j) {
        double s = 0.0;
        for (int c = 0; c < m; ++c) s += static_cast<double>(X(i, c) * X(j, c));
        g[i + static_cast<size_t>(j) * mm] = g[j + static_cast<size_t>(i) * mm] = s;
      }
  } else {
    for (int i = 0; i < m; ++i)
      for (int j = 0; j <= i; ++j) {
        double s = 0.0;
        for (int r = 0; r < n; ++r) s += static_cast<double>(X(r, i) * X(r, j));
        g[i + static_cast<size_t>(j) * mm] = g[j + static_cast<size_t>(i) * mm] = s;
      }
  }
  int nv = mm < nvec ? mm : nvec;
  std::vector<double> e(mm);
  int rc = symeig_index_range(mm, g.data(), e.data(), mm - nv, mm - 1, uvec == nullptr);
  if (rc != 0) return -33333;
  // Eigenpairs come ascending: entry nv-1-i is the i-th largest.
  if (sval != nullptr)
    for (int i = 0; i < nv; ++i) {
      double lam = e[nv - 1 - i];
      // Rounding can push a zero eigenvalue slightly below zero, so the square root is guarded.
      sval[i] = lam > 0.0 ? static_cast<float>(std::sqrt(lam)) : 0.0f;
    }
  if (uvec != nullptr) {
    for (int i = 0; i < nv; ++i) {
      const double* wv = g.data() + static_cast<size_t>(nv - 1 - i) * mm;
      float* out = uvec + static_cast<size_t>(i) * n;
      // For n <= m the eigenvectors are already the left singular vectors.
      if (n <= m) {
        for (int r = 0; r < n; ++r) out[r] = static_cast<float>(wv[r]);
      } else {
        // Otherwise the eigenvector weights the columns of xx, and the sum is scaled to unit
        // length; a zero sum stays zero.
        std::vector<double> v(n, 0.0);
        double ss = 0.0;
        for (int r = 0; r < n; ++r) {
          double s = 0.0;
          for (int c = 0; c < m; ++c) s += X(r, c) * wv[c];
          v[r] = s;
          ss += s * s;
        }
        float f = ss > 0.0 ? static_cast<float>(1.0 / std::sqrt(ss)) : 1.0f;
        for (int r = 0; r < n; ++r) out[r] = ss > 0.0 ? static_cast<float>(v[r]) * f : static_cast<float>(v[r]);
      }
    }
  }
  return nv;
}
