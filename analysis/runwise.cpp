/*
 * Turns a table with one row per subject and run into one heap record holding open datasets, run
 * groupings and condition codes, and also releases and prints that record. The reader works in
 * stages: group rows by subject, open and check each row's files, check trial IDs, renumber the
 * conditions, check runs and condition pairs, then copy everything into the record. Until that
 * last stage, opened datasets belong to a local holder whose destructor closes them, so a failed
 * check can simply return null. The condition codes must be final before the pair check, which
 * counts by code. The caller owns the returned record and gives it back to the free function.
 */
#include "analysis/runwise.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "analysis/datatable.h"
#include "dataset/disk_delete.h"
#include "dataset/grid_match.h"
#include "dataset/open_dataset.h"
#include "runtime/messages.h"
#include "runtime/relative_folder.h"

namespace {

// Releases the dataset's contents first and then the struct itself. Null is accepted, which lets
// both the Work destructor and THD_runwise_table_free walk arrays whose slots were never filled or
// have been handed over.
void delete_dset(THD_3DIM_DATASET *ds) {
  if (!ds) return;
  THD_delete_3dim_dataset(ds, false);
  free(ds);
}

// The copy comes from malloc because THD_runwise_table_free releases every string of the record
// with free. Null when memory runs out.
char *dup_str(const std::string &s) {
  char *d = (char *)malloc(s.size() + 1);
  if (d) memcpy(d, s.c_str(), s.size() + 1);
  return d;
}

// Everything read so far; released as a whole on failure.
struct Work {
  // A slot is null until its row's file is open, and becomes null again once the record takes the
  // dataset, so at any moment each dataset has one owner.
  std::vector<THD_3DIM_DATASET *> input, resid;
  ~Work() {
    for (THD_3DIM_DATASET *d : input) delete_dset(d);
    for (THD_3DIM_DATASET *d : resid) delete_dset(d);
  }
};

// Reads a ConditionFile of one label per line; false after a message.
bool read_condition_file(const char *name, int nbrick, std::vector<std::string> &labels) {
  FILE *fp = fopen(name, "r");
  if (!fp) {
    ERROR_message("runwiseTable: cannot open ConditionFile '%s'", name);
    return false;
  }
  char buf[4096];
  while (fgets(buf, sizeof buf, fp)) {
    char *p = buf;
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\v' || *p == '\f') p++;
    // Blank lines and lines starting with # are skipped before counting, so they do not shift the
    // match between labels and bricks.
    if (*p == '\0' || *p == '#') continue;
    // Cuts a trailing remark: "face # first half" leaves "face ", which is one word and so a valid
    // line.
    if (char *h = strchr(p, '#')) *h = '\0';
    std::vector<std::string> words;
    const char *q = p;
    while (*q) {
      while (*q && isspace((unsigned char)*q)) q++;
      const char *e = q;
      while (*e && !isspace((unsigned char)*e)) e++;
      if (e > q) {
        // a word longer than 511 characters counts as two
        size_t len = (size_t)(e - q);
        // A word of 600 characters becomes pieces of 511 and 89, so the line then has two words
        // and is refused by the one-label check below.
        words.emplace_back(q, len > 511 ? 511 : len);
        if (len > 511) words.emplace_back(q + 511, len - 511);
      }
      q = e;
    }
    if (words.empty()) continue;
    if (words.size() != 1) {
      fclose(fp);
      ERROR_message("runwiseTable: ConditionFile '%s' needs one label per line", name);
      return false;
    }
    // Tested before the label is added, so reading stops at the first surplus label and the list
    // never grows past nbrick. The check after the loop is then left with the case of too few
    // labels.
    if ((int)labels.size() >= nbrick) {
      fclose(fp);
      ERROR_message("runwiseTable: ConditionFile '%s' has more labels than its %d InputFile bricks",
                    name, nbrick);
      return false;
    }
    labels.push_back(words[0]);
  }
  fclose(fp);
  if ((int)labels.size() != nbrick) {
    ERROR_message("runwiseTable: ConditionFile '%s' has %d labels; its InputFile has %d bricks",
                  name, (int)labels.size(), nbrick);
    return false;
  }
  return true;
}

}  // namespace

THD_runwise_table *THD_runwise_table_read(const char *path) {
  if (!path) return nullptr;
  THD_datatable *dt = THD_datatable_read(path);
  if (dt == nullptr) return nullptr;  // the message stays in THD_datatable_error
  // Frees the table on every return path below. This is sound because cell() hands out std::string
  // copies, so nothing kept later points into dt.
  struct DtGuard {
    THD_datatable *d;
    ~DtGuard() { THD_datatable_free(d); }
  } dt_guard{dt};

  // A negative index means the column is absent. Subj, InputFile and Run are required; the other
  // three are optional and switch features on.
  const int c_subj = THD_datatable_colindex(dt, "Subj");
  const int c_input = THD_datatable_colindex(dt, "InputFile");
  const int c_run = THD_datatable_colindex(dt, "Run");
  const int c_resid = THD_datatable_colindex(dt, "ResidFile");
  const int c_cond = THD_datatable_colindex(dt, "ConditionFile");
  const int c_trial = THD_datatable_colindex(dt, "TrialFile");
  if (c_subj < 0 || c_input < 0) {
    ERROR_message("runwiseTable '%s' needs Subj and InputFile columns", path);
    return nullptr;
  }
  if (c_run < 0) {
    ERROR_message("runwiseTable '%s' needs a 'Run' column (one row per subject x run)", path);
    return nullptr;
  }
  if (c_cond >= 0 && c_trial >= 0) {
    ERROR_message(
        "runwiseTable '%s' cannot contain both ConditionFile and TrialFile;\n"
        "       TrialFile already supplies each trial's condition",
        path);
    return nullptr;
  }
  const int nrow = dt->nrow, nc = dt->ncol;
  // Cells are stored row by row, so column c of row r sits at r * nc + c.
  auto cell = [&](int r, int c) { return std::string(dt->cell[(size_t)r * nc + c]); };
  // Without a mapping column, brick k of each InputFile stands for condition k, so all files need
  // the same brick count. With one, the counts may differ from run to run and conditions may
  // repeat within a run.
  const bool has_map = (c_cond >= 0 || c_trial >= 0);
  const bool trial_mode = (c_trial >= 0);
  const bool has_resid = (c_resid >= 0);

  // Subjects are numbered in order of first appearance, and a subject's rows need not be adjacent.
  // Rows with subjects A, B, A give row_subj 0, 1, 0 and run_rows {0, 2} and {1}.
  std::vector<std::string> subj;
  std::vector<int> row_subj((size_t)nrow);
  std::vector<std::vector<int>> run_rows;
  std::vector<std::string> run_label((size_t)nrow);
  for (int r = 0; r < nrow; r++) {
    std::string s = cell(r, c_subj);
    auto it = std::find(subj.begin(), subj.end(), s);
    int si = (int)(it - subj.begin());
    if (it == subj.end()) {
      subj.push_back(s);
      run_rows.emplace_back();
    }
    row_subj[(size_t)r] = si;
    run_rows[(size_t)si].push_back(r);
    run_label[(size_t)r] = cell(r, c_run);
  }

  // Declared before the first file is opened, so that each return from here on closes whatever has
  // been opened.
  Work w;
  w.input.assign((size_t)nrow, nullptr);
  if (has_resid) w.resid.assign((size_t)nrow, nullptr);
  std::vector<int> nbrick((size_t)nrow);
  std::vector<std::vector<int>> brick_cond((size_t)nrow);
  std::vector<std::vector<std::string>> trial_id((size_t)nrow);
  std::vector<std::string> labels;  // provisional condition labels in order seen
  int ncond = 0, grid_nvox = 0, max_bricks = 0, min_resid = 0;

  for (int r = 0; r < nrow; r++) {
    const std::string in = cell(r, c_input);
    THD_3DIM_DATASET *ds = THD_open_dataset(in.c_str());
    if (!ds) {
      ERROR_message("runwiseTable: can't open InputFile '%s' (row %d)%s", in.c_str(), r + 1,
                    THD_relative_folder_line("InputFile", in.c_str(), nullptr).c_str());
      return nullptr;
    }
    // Stored before any check on the dataset, so the error returns below need no explicit delete
    // for it.
    w.input[(size_t)r] = ds;
    const int nb = ds->dblk ? DSET_NVALS(ds) : 0;
    nbrick[(size_t)r] = nb;
    if (nb > max_bricks) max_bricks = nb;
    // The first row sets the reference grid, and later InputFiles and all ResidFiles are compared
    // with it.
    if (r == 0) {
      grid_nvox = ds->daxes ? (int)DSET_NVOX(ds) : 0;
    } else if (!THD_same_grid(w.input[0], ds)) {
      ERROR_message("runwiseTable: '%s' is on a different grid than the first row\n       differs in: %s", in.c_str(),
                    THD_grid_difference(ds, w.input[0]).c_str());
      return nullptr;
    }
    if (!has_map) {
      // With no mapping, the first file's brick count defines the number of conditions and the
      // other rows must agree.
      if (r == 0) {
        ncond = nb;
      } else if (nb != ncond) {
        ERROR_message("runwiseTable: '%s' has %d conditions but the first row has %d", in.c_str(),
                      nb, ncond);
        return nullptr;
      }
    } else {
      if (nb < 1) return nullptr;  // no sub-bricks to map
      std::vector<std::string> row_labels;
      if (trial_mode) {
        const std::string tf = cell(r, c_trial);
        THD_datatable *tt = THD_datatable_read(tf.c_str());
        if (tt == nullptr) return nullptr;  // the message stays in THD_datatable_error
        const int ct = THD_datatable_colindex(tt, "Trial");
        const int cc = THD_datatable_colindex(tt, "Condition");
        if (ct < 0 || cc < 0) {
          THD_datatable_free(tt);
          ERROR_message("runwiseTable: TrialFile '%s' needs Trial and Condition columns",
                        tf.c_str());
          return nullptr;
        }
        // Exactly two columns are required, which is also what makes the fixed stride of 2 in the
        // copy loop below correct. The columns may come in either order, since ct and cc are
        // looked up by name.
        if (tt->ncol != 2) {
          // The count is saved because the message is printed after the table has been freed.
          int n = tt->ncol;
          THD_datatable_free(tt);
          ERROR_message(
              "runwiseTable: TrialFile '%s' has %d columns; the first contract needs\n"
              "       exactly Trial and Condition",
              tf.c_str(), n);
          return nullptr;
        }
        if (tt->nrow != nb) {
          int n = tt->nrow;
          THD_datatable_free(tt);
          ERROR_message("runwiseTable: TrialFile '%s' has %d trial rows; its InputFile has %d bricks",
                        tf.c_str(), n, nb);
          return nullptr;
        }
        // Trial row t describes brick t. Both strings are copied here, before the table is freed.
        for (int t = 0; t < nb; t++) {
          trial_id[(size_t)r].emplace_back(tt->cell[(size_t)t * 2 + ct]);
          row_labels.emplace_back(tt->cell[(size_t)t * 2 + cc]);
        }
        THD_datatable_free(tt);
      } else {
        const std::string cf = cell(r, c_cond);
        if (!read_condition_file(cf.c_str(), nb, row_labels)) return nullptr;
      }
      // Codes given here are provisional: the position of the label in order of first sight across
      // all rows. They are replaced by sorted positions once every row has been read.
      for (const std::string &l : row_labels) {
        auto it = std::find(labels.begin(), labels.end(), l);
        int ci = (int)(it - labels.begin());
        if (it == labels.end()) labels.push_back(l);
        brick_cond[(size_t)r].push_back(ci);
      }
    }
    if (has_resid) {
      const std::string rf = cell(r, c_resid);
      THD_3DIM_DATASET *rd = THD_open_dataset(rf.c_str());
      if (!rd) {
        ERROR_message("runwiseTable: can't open ResidFile '%s' (row %d)", rf.c_str(), r + 1);
        return nullptr;
      }
      // Row 0 can be compared too, because its InputFile was stored earlier in this same pass.
      if (!THD_same_grid(w.input[0], rd)) {
        // The difference text has to be built while rd is still alive. As rd is not yet in the
        // holder, it is deleted by hand on this path.
        const std::string diff = THD_grid_difference(rd, w.input[0]);
        delete_dset(rd);
        ERROR_message("runwiseTable: ResidFile '%s' is on a different grid than InputFile\n       differs in: %s",
                      rf.c_str(), diff.c_str());
        return nullptr;
      }
      w.resid[(size_t)r] = rd;
      const int nr = rd->dblk ? DSET_NVALS(rd) : 0;
      // Keeps the shortest residual series; the first row has to set it, since the starting value
      // 0 would otherwise win every comparison.
      if (r == 0 || nr < min_resid) min_resid = nr;
    }
  }

  if (trial_mode) {
    for (size_t s = 0; s < subj.size(); s++) {
      // The map starts empty for each subject, so different subjects may reuse the same IDs. A
      // repeat inside a single run is caught as well, and the message then names that run twice.
      std::map<std::string, int> seen;  // trial id -> row where first seen
      for (int r : run_rows[s]) {
        for (const std::string &id : trial_id[(size_t)r]) {
          auto it = seen.find(id);
          if (it != seen.end()) {
            ERROR_message(
                "runwiseTable: subject '%s' has duplicate Trial ID '%s' in runs\n"
                "       '%s' and '%s'; trial IDs must be unique within subject",
                subj[s].c_str(), id.c_str(), run_label[(size_t)it->second].c_str(),
                run_label[(size_t)r].c_str());
            return nullptr;
          }
          seen.emplace(id, r);
        }
      }
    }
  }

  std::vector<std::string> cond_sorted;
  std::vector<std::vector<int>> cond_count((size_t)nrow);
  if (has_map) {
    if (labels.size() < 2) {
      ERROR_message("runwiseTable: %s mappings define only %d condition; need at least 2",
                    trial_mode ? "TrialFile" : "ConditionFile", (int)labels.size());
      return nullptr;
    }
    // Sorting makes the final codes depend on the label names alone, not on the order of rows or
    // bricks in the input.
    cond_sorted = labels;
    std::sort(cond_sorted.begin(), cond_sorted.end());
    // Maps each provisional code to its sorted position; the search finds an exact match because
    // labels holds each name once. If "house" was seen before "face", labels is {house, face}, the
    // sorted list is {face, house} and renum is {1, 0}.
    std::vector<int> renum(labels.size());
    for (size_t i = 0; i < labels.size(); i++)
      renum[i] = (int)(std::lower_bound(cond_sorted.begin(), cond_sorted.end(), labels[i]) -
                       cond_sorted.begin());
    ncond = (int)labels.size();
    for (int r = 0; r < nrow; r++) {
      cond_count[(size_t)r].assign((size_t)ncond, 0);
      // Taken by reference so that the code is rewritten in place. Bricks coded 0, 1, 0 with renum
      // {1, 0} become 1, 0, 1, and the row's counts become {1, 2}.
      for (int &c : brick_cond[(size_t)r]) {
        c = renum[(size_t)c];
        cond_count[(size_t)r][(size_t)c]++;
      }
    }
  }

  for (size_t s = 0; s < subj.size(); s++) {
    const std::vector<int> &rr = run_rows[s];
    if (rr.size() < 2) {
      ERROR_message("runwiseTable: subject '%s' has only %d run; cross-validation needs >= 2",
                    subj[s].c_str(), (int)rr.size());
      return nullptr;
    }
    // Labels are compared as exact text, so "1" and "01" count as different runs. The same label
    // may be used by different subjects.
    for (size_t a = 0; a < rr.size(); a++)
      for (size_t b = a + 1; b < rr.size(); b++)
        if (run_label[(size_t)rr[a]] == run_label[(size_t)rr[b]]) {
          ERROR_message(
              "runwiseTable: subject '%s' has two runs labeled '%s'; run labels\n"
              "       must be unique within a subject",
              subj[s].c_str(), run_label[(size_t)rr[a]].c_str());
          return nullptr;
        }
  }
  // For every subject, each pair of conditions must occur together in at least two runs. With runs
  // holding {A, B}, {A, B} and {A, C}, the pair A and B passes with 2, but A and C has only 1 and
  // the table is refused. A condition the subject lacks altogether fails too, with 0.
  if (has_map) {
    for (size_t s = 0; s < subj.size(); s++)
      for (int a = 0; a < ncond; a++)
        for (int b = a + 1; b < ncond; b++) {
          int both = 0;
          for (int r : run_rows[s])
            if (cond_count[(size_t)r][(size_t)a] > 0 && cond_count[(size_t)r][(size_t)b] > 0) both++;
          if (both < 2) {
            ERROR_message(
                "runwiseTable: subject '%s' has only %d run%s containing both conditions\n"
                "       '%s' and '%s'; crossnobis needs at least 2",
                subj[s].c_str(), both, both == 1 ? "" : "s", cond_sorted[(size_t)a].c_str(),
                cond_sorted[(size_t)b].c_str());
            return nullptr;
          }
        }
  }
  // Only a warning, and loading goes on. Equality counts as too short: 10 time points for 10
  // conditions triggers it.
  if (has_resid && min_resid <= ncond)
    WARNING_message(
        "runwiseTable: residual series have %d time points for %d conditions;\n"
        "       covariance whitening may be ill-conditioned",
        min_resid, ncond);

  // Hand everything over to the record.
  THD_runwise_table *rt = (THD_runwise_table *)calloc(1, sizeof(THD_runwise_table));
  // The record comes from calloc, so pointers not yet set are null and THD_runwise_table_free can
  // take it at any stage of filling.
  if (!rt) {
    ERROR_message("runwiseTable: out of memory for '%s'", path);
    return nullptr;
  }
  const int nsubj = (int)subj.size();
  // The counts are set before the arrays are allocated because the free function uses them as loop
  // limits.
  rt->nsubj = nsubj;
  rt->nrow = nrow;
  rt->ncond = ncond;
  rt->max_bricks = max_bricks;
  rt->has_map = has_map;
  rt->trial_mode = trial_mode;
  rt->grid_nvox = grid_nvox;
  rt->has_resid = has_resid;
  rt->min_resid = has_resid ? min_resid : 0;
  rt->source = dup_str(path);
  rt->subj_name = (char **)calloc((size_t)nsubj, sizeof(char *));
  rt->nrun = (int *)calloc((size_t)nsubj, sizeof(int));
  rt->run_rows = (int **)calloc((size_t)nsubj, sizeof(int *));
  rt->row_subj = (int *)calloc((size_t)nrow, sizeof(int));
  rt->run_label = (char **)calloc((size_t)nrow, sizeof(char *));
  rt->input_dset = (THD_3DIM_DATASET **)calloc((size_t)nrow, sizeof(THD_3DIM_DATASET *));
  rt->nbrick = (int *)calloc((size_t)nrow, sizeof(int));
  // On this path the datasets have not moved yet: input_dset holds only nulls, so freeing the
  // record leaves them to the local holder and none is deleted twice.
  if (!rt->source || !rt->subj_name || !rt->nrun || !rt->run_rows || !rt->row_subj ||
      !rt->run_label || !rt->input_dset || !rt->nbrick) {
    THD_runwise_table_free(rt);
    ERROR_message("runwiseTable: out of memory for '%s'", path);
    return nullptr;
  }
  for (int s = 0; s < nsubj; s++) {
    rt->subj_name[s] = dup_str(subj[(size_t)s]);
    rt->nrun[s] = (int)run_rows[(size_t)s].size();
    rt->run_rows[s] = (int *)malloc(run_rows[(size_t)s].size() * sizeof(int));
    if (rt->run_rows[s])
      std::copy(run_rows[(size_t)s].begin(), run_rows[(size_t)s].end(), rt->run_rows[s]);
  }
  for (int r = 0; r < nrow; r++) {
    rt->row_subj[r] = row_subj[(size_t)r];
    rt->run_label[r] = dup_str(run_label[(size_t)r]);
    rt->nbrick[r] = nbrick[(size_t)r];
    // Ownership moves here. Clearing the holder's slot on the next line keeps its destructor from
    // deleting a dataset that the record now owns.
    rt->input_dset[r] = w.input[(size_t)r];
    w.input[(size_t)r] = nullptr;
  }
  if (has_resid) {
    rt->resid_dset = (THD_3DIM_DATASET **)calloc((size_t)nrow, sizeof(THD_3DIM_DATASET *));
    for (int r = 0; r < nrow && rt->resid_dset; r++) {
      rt->resid_dset[r] = w.resid[(size_t)r];
      w.resid[(size_t)r] = nullptr;
    }
  }
  // Without a mapping, the name, code, count and trial arrays stay null and has_map tells readers
  // that brick position is the condition.
  if (has_map) {
    rt->cond_name = (char **)calloc((size_t)ncond, sizeof(char *));
    rt->brick_cond = (int **)calloc((size_t)nrow, sizeof(int *));
    rt->cond_count = (int **)calloc((size_t)nrow, sizeof(int *));
    if (rt->cond_name)
      for (int c = 0; c < ncond; c++) rt->cond_name[c] = dup_str(cond_sorted[(size_t)c]);
    for (int r = 0; r < nrow; r++) {
      if (rt->brick_cond) {
        // The size is at least one element, since mapped rows without bricks were refused while
        // reading.
        rt->brick_cond[r] = (int *)malloc((size_t)nbrick[(size_t)r] * sizeof(int));
        if (rt->brick_cond[r])
          std::copy(brick_cond[(size_t)r].begin(), brick_cond[(size_t)r].end(), rt->brick_cond[r]);
      }
      if (rt->cond_count) {
        rt->cond_count[r] = (int *)malloc((size_t)ncond * sizeof(int));
        if (rt->cond_count[r])
          std::copy(cond_count[(size_t)r].begin(), cond_count[(size_t)r].end(), rt->cond_count[r]);
      }
    }
    if (trial_mode) {
      // Filled for TrialFile tables only; entry [r][t] is the ID of brick t in row r.
      rt->trial_id = (char ***)calloc((size_t)nrow, sizeof(char **));
      for (int r = 0; r < nrow && rt->trial_id; r++) {
        rt->trial_id[r] = (char **)calloc((size_t)nbrick[(size_t)r], sizeof(char *));
        if (!rt->trial_id[r]) continue;
        for (int t = 0; t < nbrick[(size_t)r]; t++)
          rt->trial_id[r][t] = dup_str(trial_id[(size_t)r][(size_t)t]);
      }
    }
  }
  return rt;
}

// Accepts null and partly filled records, which is why the outer arrays are tested before they are
// indexed. Elements go before the arrays that hold them, and nbrick must outlive the row loop
// because it gives the number of trial IDs in each row.
void THD_runwise_table_free(THD_runwise_table *rt) {
  if (!rt) return;
  for (int r = 0; r < rt->nrow; r++) {
    if (rt->input_dset) delete_dset(rt->input_dset[r]);
    if (rt->resid_dset) delete_dset(rt->resid_dset[r]);
    if (rt->run_label) free(rt->run_label[r]);
    if (rt->brick_cond) free(rt->brick_cond[r]);
    if (rt->cond_count) free(rt->cond_count[r]);
    if (rt->trial_id && rt->trial_id[r]) {
      for (int t = 0; t < (rt->nbrick ? rt->nbrick[r] : 0); t++) free(rt->trial_id[r][t]);
      free(rt->trial_id[r]);
    }
  }
  for (int s = 0; s < rt->nsubj; s++) {
    if (rt->subj_name) free(rt->subj_name[s]);
    if (rt->run_rows) free(rt->run_rows[s]);
  }
  if (rt->cond_name)
    for (int c = 0; c < rt->ncond; c++) free(rt->cond_name[c]);
  free(rt->subj_name);
  free(rt->nrun);
  free(rt->run_rows);
  free(rt->row_subj);
  free(rt->run_label);
  free(rt->input_dset);
  free(rt->resid_dset);
  free(rt->cond_name);
  free(rt->nbrick);
  free(rt->brick_cond);
  free(rt->cond_count);
  free(rt->trial_id);
  free(rt->source);
  free(rt);
}

// Writes a summary in which each line starts with #. Null arguments print nothing.
void THD_runwise_table_print(const THD_runwise_table *rt, FILE *fp) {
  if (!rt || !fp) return;
  fprintf(fp, "# runwiseTable: %s\n", rt->source ? rt->source : "?");
  fprintf(fp, "#   subjects   : %d\n", rt->nsubj);
  if (rt->has_map) {
    // Finds the smallest and largest brick count over the rows; the first row sets both, so the
    // starting zeros never show up as a minimum. Runs of 40, 38 and 42 bricks print as 38..42.
    int lo = 0, hi = 0;
    for (int r = 0; r < rt->nrow; r++) {
      if (r == 0 || rt->nbrick[r] < lo) lo = rt->nbrick[r];
      if (r == 0 || rt->nbrick[r] > hi) hi = rt->nbrick[r];
    }
    if (rt->trial_mode)
      fprintf(fp, "#   conditions : %d named (TrialFile; %d..%d trial betas/run; trials averaged)\n",
              rt->ncond, lo, hi);
    else
      fprintf(fp, "#   conditions : %d named (ConditionFile; %d..%d bricks/run; repeats averaged)\n",
              rt->ncond, lo, hi);
    fprintf(fp, "#   cond order :");
    // Names are printed in code order, so the position of a name in this list is its code in
    // brick_cond.
    for (int c = 0; c < rt->ncond; c++) fprintf(fp, " %s", rt->cond_name ? rt->cond_name[c] : "?");
    fprintf(fp, "\n");
  } else {
    fprintf(fp, "#   conditions : %d (sub-bricks per InputFile)\n", rt->ncond);
  }
  fprintf(fp, "#   voxels     : %d\n", rt->grid_nvox);
  if (rt->has_resid)
    fprintf(fp, "#   residuals  : yes (min %d time points)\n", rt->min_resid);
  else
    fprintf(fp, "#   residuals  : no (unwhitened crossnobis)\n");
  for (int s = 0; s < rt->nsubj; s++) {
    fprintf(fp, "#   %-12s %d runs:", rt->subj_name[s], rt->nrun[s]);
    // run_rows gives table rows, and the label is looked up by that row, so runs appear in table
    // order even when a subject's rows are scattered.
    for (int k = 0; k < rt->nrun[s]; k++) fprintf(fp, " %s", rt->run_label[rt->run_rows[s][k]]);
    fprintf(fp, "\n");
  }
}
