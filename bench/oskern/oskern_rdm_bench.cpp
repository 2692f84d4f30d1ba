// Times Oskern's subject x window store of correlation RDMs on an in-memory
// study read from a raw float32 file (subjects x conditions x time x
// features, one observation per subject and condition), and writes the RDMs
// of subject 0 for the comparison with numpy.
//   bench_oskern_rdm DATA.f32 S C T F OUT.f32
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "analysis/rdm.h"
#include "programs/Oskern/oskern_obs.h"
#include "programs/Oskern/oskern_windows.h"

int main(int argc, char **argv) {
  if (argc != 7) {
    fprintf(stderr, "usage: %s DATA.f32 S C T F OUT.f32\n", argv[0]);
    return 1;
  }
  const int S = atoi(argv[2]), C = atoi(argv[3]), T = atoi(argv[4]), F = atoi(argv[5]);
  FILE *fp = fopen(argv[1], "rb");
  if (!fp) return 1;
  trdm_observations ob;
  for (int s = 0; s < S; s++) ob.subjects.push_back("s" + std::to_string(1000 + s));
  for (int c = 0; c < C; c++) ob.conditions.push_back("c" + std::to_string(1000 + c));
  ob.partitions.assign(S, {});
  for (int s = 0; s < S; s++)
    for (int c = 0; c < C; c++) {
      trdm_observation o;
      o.subject = s;
      o.condition = c;
      o.id = "o" + std::to_string(c);
      o.mat.resize((size_t)T * F);
      if (fread(o.mat.data(), sizeof(float), o.mat.size(), fp) != o.mat.size()) return 1;
      ob.obs.push_back(std::move(o));
      ob.order.push_back(int(ob.obs.size()) - 1);
    }
  fclose(fp);
  ob.n = int(ob.obs.size());
  trdm_options opts;
  opts.metric = TRDM_CORR;
  opts.ordinary = true;
  trdm_time_axis tx;
  tx.n = T;
  for (int t = 0; t < T; t++) {
    tx.value.push_back(t);
    tx.label.push_back("t" + std::to_string(t));
  }
  trdm_feature_axis fx;
  fx.n = F;
  trdm_windows win;
  trdm_make_windows(opts, tx, win);
  trdm_stores st;
  auto t0 = std::chrono::steady_clock::now();
  trdm_build_subject_store(opts, ob, fx, win, st);
  double sec = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  printf("Oskern stage code: %d subjects x %d windows of %dx%d corr RDMs over %d features: %.3f s (1 thread)\n", S,
         win.n, C, C, F, sec);
  FILE *out = fopen(argv[6], "wb");
  for (int w = 0; w < win.n; w++) fwrite(st.sw[0][w]->mat, sizeof(float), (size_t)C * C, out);
  fclose(out);
  trdm_free_stores(st);
  return 0;
}
