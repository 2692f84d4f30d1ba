// Time per normal deviate of the ziggurat fills: k fields of n deviates
// drawn one stream after another (zgaussian2_fill), all k at once
// (zgaussian2_fill_many, as dispatched on this processor) and all k at once
// without processor-specific vectors; beside numpy's standard normal draw.
// Each figure is the best of several repeats.  Prints one line per case:
//   <method> k=<k> n=<n> ns_per_deviate=<t> ms_per_field=<t>
// Usage: bench_ziggurat [N] [REPEATS]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "numeric/ziggurat.h"

namespace {

template <typename F>
double best_seconds(int repeats, F&& run) {
  double best = 1e30;
  for (int r = 0; r < repeats; r++) {
    const auto t0 = std::chrono::steady_clock::now();
    run();
    const double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (t < best) best = t;
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  const size_t n = argc > 1 ? size_t(std::atol(argv[1])) : 163842;
  const int repeats = argc > 2 ? std::atoi(argv[2]) : 20;
  const int ks[] = {1, 2, 3, 4, 8, 10, 12, 16};
  zgaussian2_init(1);
  float checksum = 0;
  for (const int k : ks) {
    std::vector<std::vector<float>> fields(static_cast<size_t>(k), std::vector<float>(n));
    std::vector<float*> outs;
    for (auto& f : fields) outs.push_back(f.data());
    std::vector<uint64_t> states(static_cast<size_t>(k));
    auto reset = [&] {
      for (int j = 0; j < k; j++) states[size_t(j)] = zgaussian2_thread_seed(uint32_t(j));
    };
    struct Method {
      const char* name;
      void (*fill)(uint64_t*, float* const*, int, size_t);
    };
    const Method methods[] = {
        {"one_stream_at_a_time",
         [](uint64_t* s, float* const* o, int kk, size_t nn) {
           for (int j = 0; j < kk; j++) zgaussian2_fill(&s[j], o[j], nn);
         }},
        {"fill_many", zgaussian2_fill_many},
        {"fill_many_portable", zgaussian2_fill_many_portable},
    };
    for (const Method& m : methods) {
      const double t = best_seconds(repeats, [&] {
        reset();
        m.fill(states.data(), outs.data(), k, n);
      });
      checksum += fields[0][n / 2];
      std::printf("%s k=%d n=%zu ns_per_deviate=%.3f ms_per_field=%.4f\n", m.name, k, n,
                  t * 1e9 / (double(k) * double(n)), t * 1e3 / k);
    }
  }
  std::fprintf(stderr, "checksum %g\n", double(checksum));
  return 0;
}
