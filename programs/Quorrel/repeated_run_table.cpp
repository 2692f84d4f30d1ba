// The repeated-run table of Quorrel: option presence rules, the subject by
// run crossing of the long table, run factors and planned run contrasts,
// and the reduction to one analysis row per subject.
#include "programs/Quorrel/repeated_run_table.h"

#include <strings.h>

#include <cstdio>
#include <cstring>

#include "analysis/datatable_index.h"
#include "runtime/messages.h"

namespace {

// Option arguments are matched to column, factor and level names without regard to case, whereas
// table cells are compared with each other byte for byte.
bool same_nocase(const std::string &a, const std::string &b) { return strcasecmp(a.c_str(), b.c_str()) == 0; }

// Cells lie row after row in one flat array, so both indices must already be valid; the cast makes
// the product size_t rather than int.
const char *cell(const THD_datatable *dt, int row, int col) { return dt->cell[(size_t)row * dt->ncol + col]; }

}  // namespace

// Splits at the last colon, so a column name may itself hold colons: "a:b:nn" gives "a:b". An
// argument without a colon comes back whole.
std::string rsa_run_model_column(const char *arg) {
  const char *colon = strrchr(arg, ':');
  return colon != nullptr ? std::string(arg, colon - arg) : std::string(arg);
}

bool rsa_run_model_centered(const rsa_opts &o, const char *arg) {
  const std::string col = rsa_run_model_column(arg);
  for (const char *c : o.run_center)
    if (same_nocase(col, c)) return true;
  return false;
}

// Checks the options against each other without looking at the table, and returns how many model
// effects -run_model asks for. Code after each check relies on ERROR_exit not returning.
int rsa_run_option_rules(const rsa_opts &o) {
  if (!o.run_factor.empty() || !o.run_contrast.empty()) {
    if (o.run_column == nullptr) ERROR_exit("Quorrel: -run_factor/-run_contrast require -run_column");
    if (o.run_factor.empty()) ERROR_exit("Quorrel: -run_contrast requires a declared -run_factor");
    if (o.run_contrast.empty()) ERROR_exit("Quorrel: -run_factor was given without a -run_contrast");
    for (size_t i = 0; i < o.run_factor.size(); i++) {
      for (size_t j = 0; j < i; j++)
        if (strcasecmp(o.run_factor[i], o.run_factor[j]) == 0)
          ERROR_exit("Quorrel: duplicate -run_factor '%s'", o.run_factor[i]);
      // A factor must have one value per run across all subjects, which read_factors enforces,
      // while a -run_model column may differ between subjects, so one column cannot serve as both.
      for (const char *rm : o.run_model)
        if (same_nocase(rsa_run_model_column(rm), o.run_factor[i]))
          ERROR_exit("Quorrel: column '%s' cannot be both -run_factor metadata and a subject-varying -run_model",
                     o.run_factor[i]);
    }
  }
  int effects = 0;
  if (!o.run_model.empty() || !o.run_center.empty()) {
    if (o.run_column == nullptr)
      ERROR_exit("Quorrel: -run_model/-run_center require a repeated long table and -run_column");
    for (size_t i = 0; i < o.run_model.size(); i++) {
      const char *arg = o.run_model[i];
      const char *colon = strrchr(arg, ':');
      // Rejects "score", ":nn" and "score:" before the rule after the colon is read.
      if (colon == nullptr || colon == arg || colon[1] == '\0')
        ERROR_exit("Quorrel: -run_model '%s' must be COLUMN:NN or COLUMN:AnnaK", arg);
      if (strcasecmp(colon + 1, "nn") != 0 && strcasecmp(colon + 1, "annak") != 0)
        ERROR_exit("Quorrel: Stage-3 -run_model rule '%s' is not supported; use NN or AnnaK", colon + 1);
      // A centred column counts as two effects, so two -run_model columns with one of them centred
      // return 3.
      effects += rsa_run_model_centered(o, arg) ? 2 : 1;
      // The whole argument is compared, rule included: "score:nn" beside "SCORE:NN" is a
      // duplicate, but "score:nn" beside "score:annak" is accepted.
      for (size_t j = 0; j < i; j++)
        if (strcasecmp(arg, o.run_model[j]) == 0) ERROR_exit("Quorrel: duplicate -run_model '%s'", arg);
    }
    for (size_t i = 0; i < o.run_center.size(); i++) {
      bool found = false;
      for (const char *rm : o.run_model) found = found || same_nocase(rsa_run_model_column(rm), o.run_center[i]);
      if (!found) ERROR_exit("Quorrel: -run_center column '%s' has no matching -run_model", o.run_center[i]);
      for (size_t j = 0; j < i; j++)
        if (strcasecmp(o.run_center[i], o.run_center[j]) == 0)
          ERROR_exit("Quorrel: duplicate -run_center for '%s'", o.run_center[i]);
    }
  }
  return effects;
}

namespace {

// Turns each factor column into a level index per run. It needs the grid complete, since it reads
// every subject's row for every run without checking for -1.
void read_factors(const rsa_opts &o, rsa_run_design &d) {
  const THD_datatable *dt = d.full;
  for (const char *name : o.run_factor) {
    rsa_run_factor f;
    f.name = name;
    f.col = THD_datatable_colindex(dt, name);
    if (f.col < 0) ERROR_exit("Quorrel: -run_factor column '%s' is not in the data table", name);
    if (f.col == dt->subj_col || f.col == dt->inputfile_col || f.col == d.runcol)
      ERROR_exit("Quorrel: -run_factor '%s' must name run metadata, not Subj/InputFile/the run label", name);
    for (int r = 0; r < d.nrun; r++) {
      // The first subject's cell is the reference for the run; every other subject must hold
      // exactly the same text, so "Easy" against "easy" stops the program.
      const char *v = cell(dt, d.grid[r], f.col);
      for (int s = 1; s < d.nsubj; s++) {
        const char *w = cell(dt, d.grid[(size_t)s * d.nrun + r], f.col);
        if (strcmp(v, w) != 0)
          ERROR_exit("Quorrel: -run_factor %s is not a run-level design: run %s is '%s' for Subj %s but '%s' for Subj %s",
                     name, d.run_label[r].c_str(), v, d.subj_label[0].c_str(), w, d.subj_label[s].c_str());
      }
      // Levels are numbered by first appearance in run order: runs easy, hard, easy give levels
      // {easy, hard} and run_level 0, 1, 0.
      int lev = -1;
      for (size_t k = 0; k < f.levels.size() && lev < 0; k++)
        if (f.levels[k] == v) lev = (int)k;
      if (lev < 0) lev = (int)f.levels.size(), f.levels.emplace_back(v);
      f.run_level.push_back(lev);
    }
    if (f.levels.size() < 2)
      ERROR_exit("Quorrel: -run_factor %s has only one level ('%s')", name, f.levels[0].c_str());
    d.factors.push_back(std::move(f));
  }
}

// Parses NAME=FACTOR:POSITIVE-NEGATIVE and turns it into one weight per run; the factors must have
// been read first. For "diff=task:hard-easy" the name is diff, the factor task, and the levels
// hard and easy.
void read_contrasts(const rsa_opts &o, rsa_run_design &d) {
  for (const char *arg : o.run_contrast) {
    const std::string text(arg);
    const size_t eq = text.find('=');
    if (eq == std::string::npos || eq == 0 || eq + 1 >= text.size())
      ERROR_exit("Quorrel: -run_contrast '%s' must be NAME=FACTOR:POSITIVE-NEGATIVE", arg);
    const std::string rest = text.substr(eq + 1);
    const size_t colon = rest.find(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 >= rest.size())
      ERROR_exit("Quorrel: -run_contrast '%s' needs FACTOR:POSITIVE-NEGATIVE", arg);
    const std::string levels = rest.substr(colon + 1);
    // The first dash separates the levels, so only the negative one can contain a dash: "a-b-c"
    // reads as "a" against "b-c".
    const size_t dash = levels.find('-');
    if (dash == std::string::npos || dash == 0 || dash + 1 >= levels.size())
      ERROR_exit("Quorrel: -run_contrast '%s' needs two levels separated by '-'", arg);
    rsa_run_contrast c;
    // The name is cut to 127 characters here, and the reserved and duplicate checks below work on
    // the cut name.
    snprintf(c.name, sizeof c.name, "%.127s", text.substr(0, eq).c_str());
    const std::string factor = rest.substr(0, colon);
    const std::string pos = levels.substr(0, dash), neg = levels.substr(dash + 1);
    c.factor = -1;
    for (size_t k = 0; k < d.factors.size() && c.factor < 0; k++)
      if (same_nocase(d.factors[k].name, factor)) c.factor = (int)k;
    if (c.factor < 0)
      ERROR_exit("Quorrel: -run_contrast '%s' refers to undeclared -run_factor '%s'", arg, factor.c_str());
    const rsa_run_factor &f = d.factors[c.factor];
    c.pos = c.neg = -1;
    for (size_t k = 0; k < f.levels.size(); k++) {
      if (same_nocase(f.levels[k], pos)) c.pos = (int)k;
      if (same_nocase(f.levels[k], neg)) c.neg = (int)k;
    }
    if (c.pos < 0 || c.neg < 0 || c.pos == c.neg)
      ERROR_exit("Quorrel: -run_contrast '%s': levels '%s' and '%s' must be distinct levels of %s", c.name, pos.c_str(),
                 neg.c_str(), f.name.c_str());
    // Each level was taken from some run, so both counts are at least 1 and the divisions below
    // are defined.
    int npos = 0, nneg = 0;
    for (int r = 0; r < d.nrun; r++) npos += f.run_level[r] == c.pos, nneg += f.run_level[r] == c.neg;
    // The weights give the mean of the positive runs minus the mean of the negative ones. Runs
    // with levels A, A, B, C under A-B get 0.5, 0.5, -1, 0. A run left at zero also places no
    // demand on which subjects enter the contrast at a location.
    c.weight.assign(d.nrun, 0.0f);
    for (int r = 0; r < d.nrun; r++) {
      if (f.run_level[r] == c.pos) c.weight[r] = 1.0f / (float)npos;
      if (f.run_level[r] == c.neg) c.weight[r] = -1.0f / (float)nneg;
    }
    // Run labels and MEAN already name the per-run and mean summaries, so a contrast may not reuse
    // them in any case.
    bool reserved = strcasecmp(c.name, "MEAN") == 0;
    for (const auto &lab : d.run_label) reserved = reserved || strcasecmp(c.name, lab.c_str()) == 0;
    if (reserved) ERROR_exit("Quorrel: -run_contrast name '%s' conflicts with a reserved/run summary label", c.name);
    for (const auto &e : d.contrasts)
      if (strcasecmp(e.name, c.name) == 0) ERROR_exit("Quorrel: duplicate -run_contrast name '%s'", c.name);
    d.contrasts.push_back(std::move(c));
  }
  // Flattened to contrast by run, so contrast c starts at c * nrun, which is how the location
  // analysis indexes the weights.
  for (const auto &c : d.contrasts) d.weights.insert(d.weights.end(), c.weight.begin(), c.weight.end());
}

}  // namespace

// Returns null without -run_column and leaves the options alone. Otherwise it checks that subjects
// and runs are fully crossed, reads factors and contrasts, and replaces o.table with a table of
// one row per subject. The caller releases the result with rsa_run_design_free.
rsa_run_design *rsa_run_table_read(rsa_opts &o) {
  if (o.run_column == nullptr) return nullptr;
  if (o.runwise_table != nullptr) ERROR_exit("Quorrel: -run_column applies to -dataTable, not -runwiseTable");
  THD_datatable *dt = o.table;
  const char *rc = o.run_column;
  if (dt == nullptr || dt->subj_col < 0) ERROR_exit("Quorrel: -run_column requires an explicit 'Subj' column");
  const int runcol = THD_datatable_colindex(dt, rc);
  if (runcol < 0) ERROR_exit("Quorrel: -run_column '%s' is not in the data table", rc);
  if (runcol == dt->subj_col || runcol == dt->inputfile_col)
    ERROR_exit("Quorrel: -run_column must name a separate run-label column");

  auto *d = new rsa_run_design;
  // The design keeps the full table from here on and frees it with itself; o.table is pointed at
  // the reduced one at the end.
  d->full = dt;
  d->runcol = runcol;
  d->nrow = dt->nrow;
  const int sc = dt->subj_col;
  // Subjects in order of first appearance.
  std::vector<int> subj_of_row(dt->nrow, -1);
  // A subject's rows need not be adjacent, because each row is looked up by its exact label.
  for (int r = 0; r < dt->nrow; r++) {
    const char *s = cell(dt, r, sc);
    int k = -1;
    for (size_t q = 0; q < d->subj_label.size() && k < 0; q++)
      if (d->subj_label[q] == s) k = (int)q;
    if (k < 0) k = (int)d->subj_label.size(), d->subj_label.emplace_back(s);
    subj_of_row[r] = k;
  }
  d->nsubj = (int)d->subj_label.size();
  // Two subjects would form a single pair, 2 * 1 / 2 = 1, which is too few to correlate matrices
  // over.
  if (d->nsubj < 3) ERROR_exit("Quorrel: run-wise IS-RSA needs at least 3 subjects; found %d", d->nsubj);
  // Runs: the first subject's run cells in row order.
  for (int r = 0; r < dt->nrow; r++) {
    // The first subject's rows fix the set and order of runs. Others may list theirs in a
    // different order, as they are matched by label below.
    if (subj_of_row[r] != 0) continue;
    const char *lab = cell(dt, r, runcol);
    for (const auto &e : d->run_label)
      if (e == lab) ERROR_exit("Quorrel: duplicate Subj/run row: Subj %s, %s %s", d->subj_label[0].c_str(), rc, lab);
    d->run_label.emplace_back(lab);
  }
  d->nrun = (int)d->run_label.size();
  // Subject by run, holding table row numbers; -1 marks a crossing not seen yet, which both the
  // duplicate and the completeness checks depend on.
  d->grid.assign((size_t)d->nsubj * d->nrun, -1);
  d->first_row.assign(d->nsubj, -1);
  d->row_subj.assign(dt->nrow, 0);
  d->row_run.assign(dt->nrow, 0);
  d->row_input.assign(dt->nrow, "");
  // Lengths and starts are only sized here; reading the table does not set them.
  d->run_len.assign(d->nrun, 0);
  d->run_start.assign(d->nrun, 0);
  for (int r = 0; r < dt->nrow; r++) {
    const int s = subj_of_row[r];
    const char *lab = cell(dt, r, runcol);
    int k = -1;
    for (int q = 0; q < d->nrun && k < 0; q++)
      if (d->run_label[q] == lab) k = q;
    if (k < 0)
      ERROR_exit("Quorrel: Subj %s has unexpected %s label '%s'; all subjects\n"
                 "       must have the same labeled runs as Subj %s",
                 d->subj_label[s].c_str(), rc, lab, d->subj_label[0].c_str());
    // A reference, so the assignment below fills the grid. An entry that is already 0 or more
    // means this subject had the run in an earlier row.
    int &g = d->grid[(size_t)s * d->nrun + k];
    if (g >= 0) ERROR_exit("Quorrel: duplicate Subj/run row: Subj %s, %s %s", d->subj_label[s].c_str(), rc, lab);
    g = r;
    d->row_subj[r] = s;
    d->row_run[r] = k;
    d->row_input[r] = dt->inputfile != nullptr ? dt->inputfile[r] : cell(dt, r, dt->inputfile_col);
    if (d->first_row[s] < 0) d->first_row[s] = r;
  }
  for (int s = 0; s < d->nsubj; s++)
    for (int k = 0; k < d->nrun; k++)
      if (d->grid[(size_t)s * d->nrun + k] < 0)
        ERROR_exit("Quorrel: incomplete repeated-run table: Subj %s is missing %s %s", d->subj_label[s].c_str(), rc,
                   d->run_label[k].c_str());
  // Columns that may vary by run: factors and run-model columns.
  std::vector<char> exempt(dt->ncol, 0);
  // A column named by either option is exempt from the constancy check that follows.
  for (int c = 0; c < dt->ncol; c++) {
    for (const char *f : o.run_factor) exempt[c] |= strcasecmp(dt->colname[c], f) == 0;
    for (const char *m : o.run_model) exempt[c] |= same_nocase(dt->colname[c], rsa_run_model_column(m));
  }
  for (int s = 0; s < d->nsubj; s++)
    for (int k = 0; k < d->nrun; k++) {
      // The reduction keeps only first_row, so any other column that changed within a subject
      // would silently lose values. The text must match exactly: "31" and "31.0" count as a
      // change.
      const int r = d->grid[(size_t)s * d->nrun + k], r0 = d->first_row[s];
      for (int c = 0; c < dt->ncol; c++) {
        if (c == dt->inputfile_col || c == runcol || c == sc || exempt[c]) continue;
        if (strcmp(cell(dt, r, c), cell(dt, r0, c)) != 0)
          ERROR_exit("Quorrel: column '%s' changes within Subj %s (%s %s: '%s' vs '%s').\n"
                     "       With -run_column, only -run_model or -run_factor columns may vary by run.",
                     dt->colname[c], d->subj_label[s].c_str(), rc, d->run_label[k].c_str(), cell(dt, r0, c),
                     cell(dt, r, c));
      }
    }
  // Factors come before contrasts, which look up their levels, and both need the completed grid.
  read_factors(o, *d);
  read_contrasts(o, *d);
  // Rows are passed in subject order, the same order that subj_label and the grid use.
  THD_datatable *reduced = THD_datatable_select_rows(dt, d->first_row.data(), d->nsubj);
  // The table library's own message is preferred; the general one below covers a failure that left
  // no message.
  if (reduced == nullptr && *THD_datatable_error()) ERROR_exit("%s", THD_datatable_error());
  if (reduced == nullptr) ERROR_exit("Quorrel: could not reduce the repeated-run data table");
  o.table = reduced;
  return d;
}

// Frees the full table along with the design, but not the reduced table that o.table points to.
void rsa_run_design_free(rsa_run_design *d) {
  if (d == nullptr) return;
  THD_datatable_free(d->full);
  delete d;
}
