// Reads surface list files of growing numbers of "StateDef" lines and prints
// the time of each read; the time per line should stay flat as the count
// grows (a reader that copies the whole state list per line does not).
//   bench_surface_state_list [LARGEST_COUNT]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "surface/loading/surface_list_file.h"
#include "surface/loading/surface_list_reader.h"

int main(int argc, char **argv) {
  const long largest = argc > 1 ? std::atol(argv[1]) : 400000;
  char dir[] = "/tmp/ornu_state_list_bench.XXXXXX";
  if (mkdtemp(dir) == nullptr) return 1;
  const std::string surf = std::string(dir) + "/lh.asc", path = std::string(dir) + "/many.spec";
  if (FILE *f = std::fopen(surf.c_str(), "w")) std::fclose(f);
  for (long n = 25000; n <= largest; n *= 2) {
    std::string text;
    for (long i = 0; i < n; ++i) text += "StateDef = state" + std::to_string(i) + "\n";
    text += "NewSurface\nSurfaceType = FreeSurfer\nSurfaceName = lh.asc\nSurfaceState = state0\n";
    FILE *f = std::fopen(path.c_str(), "w");
    if (f == nullptr || std::fwrite(text.data(), 1, text.size(), f) != text.size() || std::fclose(f) != 0) return 1;
    PLIV_SurfSpecFile spec{};
    if (!PLIV_AllocSpecFields(&spec)) return 1;
    const auto t0 = std::chrono::steady_clock::now();
    const bool ok = PLIV_Read_SpecFile(path.c_str(), &spec);
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::printf("StateDef lines=%ld read=%s seconds=%.4f microseconds/line=%.3f\n", n, ok ? "yes" : "no", s,
                1e6 * s / double(n));
    PLIV_FreeSpecFields(&spec);
  }
  std::remove(path.c_str());
  std::remove(surf.c_str());
  rmdir(dir);
  return 0;
}
