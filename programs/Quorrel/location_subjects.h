// Subjects without data at a location take no part there.  A subject whose
// series (or pattern) at a location holds one value throughout (all zero
// outside its own brain mask, a cropped field of view, a zero-filled
// lesion) has a flat row: its correlation with every other subject is set
// to 0, so inside the group's matrix it would count as a subject with no
// effect and pull every statistic towards 0.  The location's analysis is
// therefore made over the subjects with data: their neural and model
// matrices, the run's relabellings, temporal draws and bootstrap draws read
// on them (analysis/subject_subsets.h), and the location reports how many
// subjects it used.  A location with fewer than the statistic needs has no
// test there (NaN).
#pragma once

#include <vector>

#include "analysis/boot_pairs.h"
#include "analysis/mantel.h"
#include "analysis/perm_sets.h"
#include "analysis/resample_sets.h"
#include "programs/Quorrel/feature_steps.h"
#include "programs/Quorrel/location_inputs.h"

// The smallest group an IS-RSA location is tested with (the items of a
// subject matrix).
constexpr int kRsaLocationMinSubjects = 6;

// What the record of a location with subjects left out owns.
struct rsa_location_subjects {
  std::vector<int> kept;             // the subjects with data here, increasing
  std::vector<int> common;           // the series' columns every kept subject holds (empty: every one)
  std::vector<float> series;         // their rows of the location's series at those columns (nk x nfeat)
  std::vector<unsigned char> valid;  // -zcensor: their rows of the valid flags
  std::vector<THD_rdm *> owned;      // the restricted model and nuisance matrices
  THD_perm_set *set = nullptr;       // the run's relabellings read on them
  THD_shift_set *shift = nullptr;    // the run's time shifts of their series
  THD_boot_set *boot = nullptr, *sup_boot = nullptr;  // bootstrap draws over them
  std::vector<THD_boot_ranks *> ranks;                // rank sources of the annak and nn models over them
  THD_rdm_work *work = nullptr;      // comparison scratch of their size

  rsa_location_subjects() = default;
  rsa_location_subjects(const rsa_location_subjects &) = delete;
  rsa_location_subjects &operator=(const rsa_location_subjects &) = delete;
  ~rsa_location_subjects();
};

// Model m's matrix rdm over the kept subjects (caller frees; null when rdm
// is; fatal without memory): a rank model (annak, nn) ranks them among
// themselves, as a model formed over these subjects would; any other is
// rdm's kept rows and columns.
THD_rdm *rsa_location_kept_model(const rsa_run &run, int m, const THD_rdm *rdm, const std::vector<int> &kept);

// The subjects with data at location l of an IS-RSA run into ls.kept;
// true when some subject has none there, or when some values there hold no
// data (ls.common then names the columns every kept subject holds).  Reads
// the location's series (each subject's row flat or not; where the
// location has values without data, rsa_choose_points decides which
// subjects leave for them) and, for second-order features when triangles
// is set (the whole group's neural matrix was built), the subject
// triangles that building it left in scr (a triangle without spread holds
// no data either).  A subject without seed data, or without data in a
// dataset model's series here while others have some (the model's partial
// map marks the location), is left out too.
bool rsa_location_find_kept(rsa_run &run, int l, const rsa_neural_scratch &scr, bool triangles,
                            rsa_location_subjects &ls);

// The loop record sub of location l over ls.kept (at least
// kRsaLocationMinSubjects) and their series at ls.common: a copy of lp
// whose neural matrix, model and
// nuisance matrices, relabelling set, time shifts and bootstrap draws are
// those of the kept subjects (owned by ls), without the shared Mantel
// cache.  sub.neural (the caller frees it) is null when the kept subjects'
// matrix cannot be formed.  Under -noise_ceiling the location's reliability
// is theirs too.  Fatal when memory runs out.
void rsa_location_kept_loop(rsa_run &run, const rsa_loop &lp, int l, rsa_neural_scratch &scr,
                            rsa_location_subjects &ls, rsa_loop &sub);

// -save_rdm at a location where some values hold no data: the matrix its
// statistics use, the kept subjects' pairs over the columns they all hold
// (neural, null when there is none), in the whole group's n x n file; the
// pairs of a subject left out hold r 0 (distance 0 off the diagonal under
// euclid), as a flat subject's do where the whole group's matrix is
// written.  Nothing without -save_rdm.
void rsa_location_save_kept(const rsa_run &run, int l, const rsa_location_subjects &ls, const THD_rdm *neural);

// The dataset models of sub rebuilt over the kept subjects (owned by ls),
// as rsa_location_dataset_models does for the whole group: one without
// variance there is left null and marked; false when one cannot be built.
bool rsa_location_kept_models(rsa_run &run, int l, rsa_location_subjects &ls, rsa_loop &sub);

// One warning per run where some locations left subjects out: how many
// locations, the range of subjects left out, how many had too few left
// (fewer than need) for a test, and where the account explains it.
void rsa_warn_left_out(const rsa_run &run, int need);

// Where subjects without data left some location fewer than the group, the
// limits there rest on that location's count: with the fewest subjects
// with data of a location with limits (need or more) below the size the
// interval was measured from, one warning quoting the measured row of that
// count and how many such locations rest on fewer than that size.
void rsa_warn_interval_counts(const rsa_run &run, int need, const char *interval);
