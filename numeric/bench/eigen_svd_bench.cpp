// Times the symmetric eigen-decomposition (symeig_double) and the checked
// SVD (svd_double) against LAPACK's dsyev and dgesvd on the same random
// matrices for n = 50, 200, 500 and prints the time ratios.  A benchmark,
// not a test: build the numeric_bench target and run it by hand.
#include <chrono>
#include <cstdio>
#include <random>
#include <vector>

#include "numeric/svd_check.h"
#include "numeric/symeig.h"

extern "C" {
// Fortran entry points: arguments go by pointer and matrices are stored by columns.
void dsyev_(const char* jobz, const char* uplo, const int* n, double* a, const int* lda, double* w, double* work,
            const int* lwork, int* info);
void dgesvd_(const char* jobu, const char* jobvt, const int* m, const int* n, double* a, const int* lda, double* s,
             double* u, const int* ldu, double* vt, const int* ldvt, double* work, const int* lwork, int* info);
}

namespace {

// Mean wall-clock time of one call to f, including any copying f does itself.
template <typename F>
double seconds(F&& f, int reps) {
  auto t0 = std::chrono::steady_clock::now();
  for (int r = 0; r < reps; ++r) f();
  auto t1 = std::chrono::steady_clock::now();
  return std::chrono::duration<double>(t1 - t0).count() / reps;
}

}  // namespace

int main() {
  // The fixed seed gives the same sequence of draws on each run of a given build.
  std::mt19937 rng(20261221);
  std::normal_distribution<double> g;
  std::printf("%6s  %12s %12s %7s   %12s %12s %7s\n", "n", "symeig[s]", "dsyev[s]", "ratio", "svd[s]", "dgesvd[s]",
              "ratio");
  for (int n : {50, 200, 500}) {
    // The work grows roughly with the cube of n, so larger sizes get fewer repetitions.
    int reps = n <= 50 ? 20 : (n <= 200 ? 3 : 1);
    std::vector<double> sym(static_cast<size_t>(n) * n), gen(static_cast<size_t>(n) * n);
    // Each draw is written to both mirrored positions, which makes the matrix exactly symmetric.
    for (int i = 0; i < n; ++i)
      for (int j = 0; j <= i; ++j) sym[i * n + j] = sym[j * n + i] = g(rng);
    for (auto& x : gen) x = g(rng);
    std::vector<double> a, e(n), s(n), u(static_cast<size_t>(n) * n), v(static_cast<size_t>(n) * n);
    // The solver overwrites its input, so each repetition starts from a fresh copy; the LAPACK
    // timing does the same and bears the same cost.
    double t_ours = seconds([&] { a = sym; symeig_double(n, a.data(), e.data()); }, reps);
    int lwork = -1, info = 0;
    double q;
    // With lwork = -1 LAPACK computes nothing but the best workspace size and returns it in q, so
    // the allocation stays outside the timed part.
    dsyev_("V", "U", &n, a.data(), &n, e.data(), &q, &lwork, &info);
    lwork = static_cast<int>(q);
    std::vector<double> work(lwork);
    double t_lapack = seconds([&] {
      a = sym;
      dsyev_("V", "U", &n, a.data(), &n, e.data(), work.data(), &lwork, &info);
    }, reps);
    double t_svd = seconds([&] { a = gen; svd_double(n, n, a.data(), s.data(), u.data(), v.data()); }, reps);
    int lw2 = -1;
    // Another size query. For a square matrix, "S" yields all n left and right vectors.
    dgesvd_("S", "S", &n, &n, a.data(), &n, s.data(), u.data(), &n, v.data(), &n, &q, &lw2, &info);
    lw2 = static_cast<int>(q);
    std::vector<double> work2(lw2);
    double t_gesvd = seconds([&] {
      a = gen;
      dgesvd_("S", "S", &n, &n, a.data(), &n, s.data(), u.data(), &n, v.data(), &n, work2.data(), &lw2, &info);
    }, reps);
    // A ratio above 1 means that LAPACK was faster.
    std::printf("%6d  %12.5f %12.5f %7.2f   %12.5f %12.5f %7.2f\n", n, t_ours, t_lapack, t_ours / t_lapack, t_svd,
                t_gesvd, t_svd / t_gesvd);
  }
  return 0;
}
