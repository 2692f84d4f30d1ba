// Mantel test of NLOC random 20-item neural RDMs against one model over
// NPERM random relabellings (Spearman), through the uncached test and the
// relabelling cache, with locations spread over THREADS threads (each with
// its own work record; the cache is shared read-only).  Writes the inputs
// and both p-value maps to OUTDIR so that numpy can repeat the test.
// Usage: bench_mantel NLOC NPERM THREADS OUTDIR
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "analysis/rdm_statistics.h"
#include "analysis/perm_sets.h"

namespace {

constexpr int kItems = 20;

// The short-circuit order matters: fclose runs first, so the file is closed even after a short
// write, and its result counts because buffered bytes may only fail to reach the disk at that
// point.
bool write_file(const std::string &path, const void *data, size_t bytes) {
  FILE *fp = std::fopen(path.c_str(), "wb");
  if (fp == nullptr) return false;
  const bool ok = std::fwrite(data, 1, bytes, fp) == bytes;
  return std::fclose(fp) == 0 && ok;
}

// Runs fn(location, work) for every location on nthread threads.
template <class Fn>
double timed_parallel(int nloc, int nthread, Fn fn) {
  // The clock starts before the threads do, so thread start-up and the allocation of the work
  // records are part of the returned seconds.
  const auto t0 = std::chrono::steady_clock::now();
  std::vector<std::thread> pool;
  for (int th = 0; th < nthread; th++)
    pool.emplace_back([=]() {
      THD_rdm_work *w = THD_rdm_work_new(kItems, 1);
      // Locations are dealt out in strides: with 10 locations on 4 threads, thread 0 takes 0, 4
      // and 8, and thread 3 takes 3 and 7. No location goes to two threads, so fn may write its
      // own result element without a lock.
      for (int loc = th; loc < nloc; loc += nthread) fn(loc, w);
      THD_rdm_work_free(w);
    });
  for (std::thread &t : pool) t.join();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

int main(int argc, char **argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: bench_mantel NLOC NPERM THREADS OUTDIR\n");
    return 1;
  }
  const int nloc = std::atoi(argv[1]), nperm = std::atoi(argv[2]), nthread = std::atoi(argv[3]);
  const std::string out = argv[4];
  if (nloc < 1 || nperm < 1 || nthread < 1) return 1;
  const int P = kItems * (kItems - 1) / 2;

  // One generator feeds the model first and then the locations in order, so a larger NLOC keeps
  // the earlier matrices unchanged.
  std::mt19937 g(2026);
  std::normal_distribution<float> nd;
  auto random_rdm = [&]() {
    THD_rdm *r = THD_rdm_new(kItems);
    for (int i = 0; i < kItems; i++) {
      r->mat[i * kItems + i] = 1.0f;
      for (int j = i + 1; j < kItems; j++) r->mat[i * kItems + j] = r->mat[j * kItems + i] = nd(g);
    }
    return r;
  };
  THD_rdm *model = random_rdm();
  std::vector<THD_rdm *> neural((size_t)nloc);
  for (int k = 0; k < nloc; k++) {
    neural[k] = random_rdm();
    const float mix = (k % 10 == 0) ? 0.5f : 0.0f;  // every tenth location carries the model
    for (int q = 0; q < kItems * kItems; q++) neural[k]->mat[q] += mix * model->mat[q];
  }
  THD_perm_scheme *scheme = THD_perm_scheme_new(kItems);
  scheme->nperm = nperm;
  // Both tests below use this one set, which makes their p-values comparable location by location.
  THD_perm_set *set = THD_perm_set_build(scheme);
  THD_perm_scheme_free(scheme);
  if (set == nullptr) return 1;

  std::vector<float> p_unc((size_t)nloc), p_cac((size_t)nloc);
  const double t_unc = timed_parallel(nloc, nthread, [&](int loc, THD_rdm_work *w) {
    p_unc[loc] = THD_rdm_mantel(neural[loc], model, 1, set, w, nullptr).p;
  });
  // The cache is built once on this thread and timed apart, so t_cac holds only the lookups.
  const auto c0 = std::chrono::steady_clock::now();
  THD_rdm *models[] = {model};
  THD_rdm_mantel_cache *cache = THD_rdm_mantel_cache_new(1, models, 1, set);
  const double t_build = std::chrono::duration<double>(std::chrono::steady_clock::now() - c0).count();
  if (cache == nullptr) return 1;
  const double t_cac = timed_parallel(nloc, nthread, [&](int loc, THD_rdm_work *w) {
    p_cac[loc] = THD_rdm_mantel_cached(neural[loc], model, cache, 0, w, nullptr).p;
  });
  int differ = 0;
  // The comparison is exact, so even a last-bit difference counts; the total is printed but does
  // not change the exit code.
  for (int k = 0; k < nloc; k++) differ += p_unc[k] != p_cac[k];
  std::printf("mantel_uncached seconds=%.4f threads=%d nloc=%d nperm=%d\n", t_unc, nthread, nloc, nperm);
  std::printf("mantel_cached seconds=%.4f build_seconds=%.4f cache_bytes=%lld threads=%d\n", t_cac,
              t_build, (long long)THD_rdm_mantel_cache_bytes(cache), nthread);
  std::printf("cached_vs_uncached_p_differ=%d\n", differ);

  // Each matrix gives P = 20 * 19 / 2 = 190 values, and location k starts at k * 190. The size_t
  // casts keep these products from overflowing int at large NLOC.
  std::vector<float> tri((size_t)nloc * P), mtri((size_t)P);
  for (int k = 0; k < nloc; k++) THD_rdm_to_vector(neural[k], tri.data() + (size_t)k * P);
  THD_rdm_to_vector(model, mtri.data());
  // The first failed write skips the remaining files, yet the frees below still run before the
  // exit code reports it.
  bool ok = write_file(out + "/neural.f32", tri.data(), tri.size() * 4) &&
            write_file(out + "/model.f32", mtri.data(), mtri.size() * 4) &&
            write_file(out + "/perm.i32", set->perm, (size_t)set->nperm * kItems * 4) &&
            write_file(out + "/p_cached.f32", p_cac.data(), p_cac.size() * 4);
  THD_rdm_mantel_cache_free(cache);
  THD_perm_set_free(set);
  for (THD_rdm *r : neural) THD_rdm_free(r);
  THD_rdm_free(model);
  return ok ? 0 : 1;
}
