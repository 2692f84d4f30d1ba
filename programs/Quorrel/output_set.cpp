/*
 * Keeps the run's single output set together with a list of the names entered in it, so that
 * callers can refer to an output by slot index. Outputs and inputs are entered first, then the set
 * is checked, matrices are written under temporary names, and the commit puts everything in place.
 * The set and the name list are shared by all functions here and grow side by side. A failed
 * check, write or commit ends the run.
 */
#include "programs/Quorrel/output_set.h"

#include <string>
#include <vector>

#include "analysis/matfile.h"
#include "programs/Quorrel/subject_model_series.h"
#include "runtime/messages.h"

namespace {
THD_output_set *g_set = nullptr;
struct slot_name {
  std::string name;
  bool dataset;
};
// Must stay in step with the set: rsa_save_matrix uses a position in this list as the set's slot,
// which holds only while outputs are entered through rsa_outset_plan_view.
std::vector<slot_name> g_names;  // by slot
}  // namespace

THD_output_set *rsa_outset(void) {
  if (g_set == nullptr) g_set = THD_outset_new("Quorrel");
  return g_set;
}

int rsa_outset_plan(const char *name, bool dataset) { return rsa_outset_plan_view(name, dataset, -1); }

int rsa_outset_plan_view(const char *name, bool dataset, int view) {
  g_names.push_back({name, dataset});
  // The view matters for datasets only; a plain file drops it.
  return dataset ? THD_outset_add_dataset(rsa_outset(), name, view) : THD_outset_add_file(rsa_outset(), name);
}

int rsa_outset_entry(const char *name, bool dataset) {
  for (size_t i = 0; i < g_names.size(); i++)
    if (g_names[i].name == name && g_names[i].dataset == dataset) return (int)i;
  return rsa_outset_plan(name, dataset);
}

void rsa_outset_add_inputs(const rsa_opts &o) {
  THD_output_set *os = rsa_outset();
  for (const char *f : {o.mask, o.seed_mask, o.surf, o.datatable_file, o.runwise_table, o.model_series, o.mss_file,
                        o.fit_condfold, o.cond_group})
    THD_outset_add_input(os, f);
  for (const char *f : o.mat_file) THD_outset_add_input(os, f);
  if (o.mss != nullptr)
    for (const std::string &f : o.mss->file) THD_outset_add_input(os, f.c_str());
  const THD_datatable *t = o.table;
  if (t == nullptr) return;
  // A table typed on the command line has no source file of its own, but its cells can still name
  // inputs.
  if (!t->from_cmdline) THD_outset_add_input(os, t->source);
  // Without column types every column counts as text. Cells lie row by row, so with 4 columns row
  // 2, column 1 is cell 9.
  for (int c = 0; c < t->ncol; c++)
    if (t->is_numeric == nullptr || !t->is_numeric[c])
      for (int r = 0; r < t->nrow; r++) THD_outset_add_input(os, t->cell[(size_t)r * t->ncol + c]);
}

void rsa_outset_check_or_exit(void) {
  if (!THD_outset_check(rsa_outset())) ERROR_exit("Quorrel: no output was written");
}

void rsa_save_matrix(const char *name, const THD_rdm *r) {
  // A longer list after the lookup means the name was not planned, so no earlier check has covered
  // it and the whole set is checked before the write. A planned name skips this.
  const size_t before = g_names.size();
  const int k = rsa_outset_entry(name, false);
  if (g_names.size() != before) rsa_outset_check_or_exit();  // a name first seen here
  const char *tmp = THD_outset_temp_name(rsa_outset(), k);
  if (tmp == nullptr || !THD_rdm_write_1D(tmp, r))
    ERROR_exit("Quorrel: cannot write the matrix file '%s'; no output was written", name);
}

void rsa_outset_commit_or_exit(void) {
  if (!THD_outset_commit(rsa_outset())) ERROR_exit("Quorrel: the outputs could not be put in place");
}
