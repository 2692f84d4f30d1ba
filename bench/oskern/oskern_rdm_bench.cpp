// Times Oskern's subject x window store of correlation RDMs on an in-memory
// study read from a raw float32 file (subjects x conditions x time x
// features, one observation per subject and condition), and writes every
// subject's RDMs (subject-major) for the comparisons.
//   bench_oskern_rdm DATA.f32 S C T F OUT.f32 [JOBS]
// JOBS is Oskern's -jobs (default 1).  Prints the seconds taken.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "analysis/rdm.h"
#include "programs/Oskern/oskern_obs.h"
#include "programs/Oskern/oskern_windows.h"

int main(int argc, char **argv) {
  if (argc != 7 && argc != 8) {
    fprintf(stderr, "usage: %s DATA.f32 S C T F OUT.f32 [JOBS]\n", argv[0]);
    return 1;
  }
  const int S = atoi(argv[2]), C = atoi(argv[3]), T = atoi(argv[4]), F = atoi(argv[5]);
  FILE *fp = fopen(argv[1], "rb");
  if (!fp) return 1;
  trdm_observations ob;
  char name[32];
  for (int s = 0; s < S; s++) {
    snprintf(name, sizeof name, "s%d", 1000 + s);
    ob.subjects.push_back(name);
  }
  for (int c = 0; c < C; c++) {
    snprintf(name, sizeof name, "c%d", 1000 + c);
    ob.conditions.push_back(name);
  }
  ob.partitions.assign(S, {});
  for (int s = 0; s < S; s++)
    for (int c = 0; c < C; c++) {
      trdm_observation o;
      o.subject = s;
      o.condition = c;
      snprintf(name, sizeof name, "o%d", c);
      o.id = name;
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
  opts.jobs = argc == 8 ? atoi(argv[7]) : 1;
  trdm_time_axis tx;
  tx.n = T;
  for (int t = 0; t < T; t++) {
    tx.value.push_back(t);
    snprintf(name, sizeof name, "t%d", t);
    tx.label.push_back(name);
  }
  trdm_feature_axis fx;
  fx.n = F;
  trdm_windows win;
  trdm_make_windows(opts, tx, win);
  trdm_stores st;
  auto t0 = std::chrono::steady_clock::now();
  trdm_build_subject_store(opts, ob, fx, win, st);
  double sec = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  printf("Oskern stage code: %d subjects x %d windows of %dx%d corr RDMs over %d features: %.3f s (%d thread%s)\n",
         S, win.n, C, C, F, sec, opts.jobs, opts.jobs == 1 ? "" : "s");
  FILE *out = fopen(argv[6], "wb");
  if (!out) return 1;
  for (int s = 0; s < S; s++)
    for (int w = 0; w < win.n; w++) fwrite(st.sw[s][w]->mat, sizeof(float), (size_t)C * C, out);
  if (fclose(out) != 0) return 1;
  trdm_free_stores(st);
  return 0;
}
