// Heat-kernel smoothing and FWHM estimation on a 163,842-node icosphere:
// PASSES passes of FIELDS noise fields through the dataset smoother, then
// the FWHM of every smoothed field (edges counted once).  Writes the mesh,
// the weight table (compressed rows), the input fields and both results to
// DIR for the numpy/scipy version (smoothing_bench.py), and prints the
// times.
//   bench_surface_smoothing DIR [DEPTH] [FIELDS] [PASSES]
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "surface/log/arrays_2d.h"
#include "surface/mesh/edge_list.h"
#include "surface/objects/icosahedron.h"
#include "surface/smoothing/heat_kernel_smoothing.h"
#include "surface/smoothing/heat_kernel_weights.h"
#include "surface/datasets/surface_dataset.h"
#include "surface/datasets/surface_dataset_add_columns.h"
#include "surface/datasets/surface_dataset_column_types.h"
#include "surface/datasets/surface_dataset_types.h"
#include "surface/smoothing/surface_fwhm.h"

namespace {

double seconds_since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Writes n raw values in the machine's byte order. The result is true only if every value was
// written and the close also succeeded; fclose comes first in the return so that the file is
// closed even after a short write, and because buffered data may fail only when it is flushed
// there.
template <typename T>
bool dump(const std::string &path, const T *v, size_t n) {
  FILE *f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  const bool ok = std::fwrite(v, sizeof(T), n, f) == n;
  return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: bench_surface_smoothing DIR [DEPTH] [FIELDS] [PASSES]\n");
    return 1;
  }
  const std::string dir = argv[1];
  const int depth = argc > 2 ? std::atoi(argv[2]) : 7;
  const int fields = argc > 3 ? std::atoi(argv[3]) : 10;
  // Not const, because the smoother takes its address; the count printed at the end is read from
  // it after that call.
  int passes = argc > 4 ? std::atoi(argv[4]) : 100;
  PLIV_SurfaceObject *SO = PLIV_Bexalite(100.0f, depth, nullptr, "y", 1);
  if (SO == nullptr || SO->FN == nullptr || SO->EL == nullptr) {
    std::fprintf(stderr, "** ERROR: no icosphere\n");
    return 1;
  }
  const int N = SO->N_Node;
  // The builder measures the edges before it moves the nodes onto the
  // sphere; measure them again on the sphere.
  double total = 0.0;
  // The mean runs over all N_EL rows, so an edge held in two rows counts twice in it. The sum is
  // kept in double because many small float lengths are added.
  for (int r = 0; r < SO->EL->N_EL; ++r) {
    const float *a = SO->NodeList + 3 * SO->EL->EL[r][0], *b = SO->NodeList + 3 * SO->EL->EL[r][1];
    const float dx = b[0] - a[0], dy = b[1] - a[1], dz = b[2] - a[2];
    SO->EL->Le[r] = std::sqrt(dx * dx + dy * dy + dz * dz);
    total += SO->EL->Le[r];
  }
  SO->EL->AvgLe = static_cast<float>(total / SO->EL->N_EL);
  // The weights depend on AvgLe, so the lengths above must be final before this call. The table
  // has one row per node and is needed until it has been written out below.
  double **w = PLIV_Chung_Smooth_Weights_07(SO, SO->EL->AvgLe);
  if (w == nullptr) return 1;

  std::mt19937 gen(1234);
  std::normal_distribution<float> g(0.0f, 1.0f);
  // Field c fills the N values from c * N on. The fixed seed gives the same noise in each run with
  // the same standard library.
  std::vector<float> input(static_cast<size_t>(N) * fields);
  for (auto &x : input) x = g(gen);
  std::vector<int> nodes(N);
  for (int i = 0; i < N; ++i) nodes[i] = i;
  PLIV_DSET *d = PLIV_CreateDsetPointer(nullptr, PLIV_NODE_BUCKET, nullptr, "BENCH", N);
  // The noise columns go in before the node index, so they are columns 0 to fields - 1. Both the
  // FWHM column list and the copy of the results rely on that numbering.
  for (int c = 0; c < fields; ++c)
    if (PLIV_AddDsetNelCol(d, "noise", PLIV_NODE_FLOAT, input.data() + static_cast<size_t>(c) * N, nullptr, 1) != 1)
      return 1;
  if (PLIV_AddDsetNelIndexCol(d, "node", PLIV_NODE_INDEX, nodes.data(), nullptr, 1) != 1) return 1;

  // The clock starts only now, so building the mesh, weights and dataset is not part of the
  // smoothing time.
  auto t0 = std::chrono::steady_clock::now();
  double fwhm_target = -1.0;
  if (!PLIV_Chung_Smooth_07_dset(SO, w, &passes, &fwhm_target, d, nullptr, nullptr, 0)) return 1;
  const double t_smooth = seconds_since(t0);

  std::vector<int> cols(fields);
  for (int c = 0; c < fields; ++c) cols[c] = c;
  t0 = std::chrono::steady_clock::now();
  // Reads the columns the smoother has just filled, so it must follow the smoothing. It returns
  // one value per entry of cols, in an array freed with std::free below.
  float *fwhm = PLIV_estimate_dset_FWHM_1dif(SO, d, cols.data(), fields, nullptr, 1);
  const double t_fwhm = seconds_since(t0);
  if (fwhm == nullptr) return 1;

  // The results are gathered after both timings, in the same field-by-field layout as the input,
  // so the two files can be compared value by value.
  std::vector<float> smoothed(static_cast<size_t>(N) * fields);
  for (int c = 0; c < fields; ++c) {
    const float *v = static_cast<const float *>(d->dnel->vec[c]);
    std::copy(v, v + N, smoothed.begin() + static_cast<size_t>(c) * N);
  }
  // The table as compressed rows: the node itself first, then its ring.
  std::vector<long long> indptr(1, 0);
  // Row n occupies entries indptr[n] to indptr[n + 1] - 1 of indices and data. If node 0 has 5
  // neighbours, its row is entries 0 to 5 and indptr[1] is 6.
  std::vector<int> indices;
  std::vector<double> data;
  for (int n = 0; n < N; ++n) {
    indices.push_back(n);
    data.push_back(w[n][0]);
    for (int j = 0; j < SO->FN->N_Neighb[n]; ++j) {
      indices.push_back(SO->FN->FirstNeighb[n][j]);
      // Slot 0 of a weight row belongs to the node itself, so neighbour j is found at j + 1.
      data.push_back(w[n][j + 1]);
    }
    indptr.push_back(static_cast<long long>(indices.size()));
  }
  // The chain stops at the first file that fails. The timings are still printed, but the exit code
  // is then 1.
  const bool ok = dump(dir + "/nodes.f32", SO->NodeList, 3 * static_cast<size_t>(N)) &&
                  dump(dir + "/faces.i32", SO->FaceSetList, 3 * static_cast<size_t>(SO->N_FaceSet)) &&
                  dump(dir + "/indptr.i64", indptr.data(), indptr.size()) &&
                  dump(dir + "/indices.i32", indices.data(), indices.size()) &&
                  dump(dir + "/weights.f64", data.data(), data.size()) &&
                  dump(dir + "/input.f32", input.data(), input.size()) &&
                  dump(dir + "/smoothed.f32", smoothed.data(), smoothed.size()) &&
                  dump(dir + "/fwhm.f32", fwhm, static_cast<size_t>(fields));
  std::printf("ornu nodes=%d fields=%d passes=%d mean_edge_length=%.6f\n", N, fields, passes, SO->EL->AvgLe);
  std::printf("ornu smoothing seconds=%.4f\nornu fwhm seconds=%.4f\n", t_smooth, t_fwhm);
  std::free(fwhm);
  PLIV_FreeDset(d);
  PLIV_free2D(w, N);
  PLIV_Free_Surface_Object(SO);
  return ok ? 0 : 1;
}
