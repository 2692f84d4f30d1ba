// Oskern's model RDM and the permutation inference over a family of cells.
#pragma once

#include <string>
#include <vector>

#include "programs/Oskern/oskern_obs.h"
#include "programs/Oskern/oskern_opts.h"
#include "programs/Oskern/oskern_windows.h"

struct THD_rdm;

// The model matrix realigned to the observation condition order, marked as a
// dissimilarity (owned; release with THD_rdm_free).  Fatal on every defect
// of the condition table or the matrix file.
THD_rdm *trdm_read_model(const trdm_options &opts, const trdm_observations &ob);

struct trdm_inference {
  int K = 0;  // cells
  int R = 0;  // relabelings used
  int exact = 0;
  int null_kind = 1, compare = 1;
  std::vector<float> effect, stat, p, q, pfwe;  // per cell
  std::vector<float> fit, fisher_z;             // subjects x K, subject-major (NaN: no data there)
  int untested = 0;   // cells with too few subjects with data for the null (their results NaN)
  int unreached = 0;  // cells whose fewer subjects' sign flips cannot reach 0.05, left out of the maximum
  std::string model_mat, model_conditions;
};
void trdm_inference_free(trdm_inference *inf);

// Fisher z of a fit, clamped to +-4 near +-1.
float trdm_fisher_z(float fit);

// cells[s][c] is subject s's RDM in cell c.  Returns a new inference record
// (fatal on the checks of too few conditions/subjects or a constant model).
trdm_inference *trdm_temporal_inference(const std::vector<std::vector<THD_rdm *>> &cells, const trdm_observations &ob,
                                        int K, const THD_rdm *model, int compare, int null_kind, int nperm,
                                        int64_t seed, const std::string &model_mat, const std::string &model_conditions,
                                        const char *family, bool quiet);

// The temporal inference of the model over the window RDMs, or with a
// feature graph over the time x neighbourhood RDMs (the family named
// accordingly); the caller frees it with trdm_inference_free.
trdm_inference *trdm_model_inference(const trdm_options &opts, const trdm_observations &ob,
                                     const trdm_neighborhoods *nb, const trdm_windows &win, const trdm_stores &st,
                                     const THD_rdm *model);
