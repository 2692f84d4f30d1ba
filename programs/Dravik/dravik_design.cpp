/*
 * Turns the data table into the run's design: which row holds each subject and condition, and
 * which group each subject belongs to. Subjects and conditions are settled first, since the output
 * names and the group lookup both read them; groups follow, then the checks that need group
 * counts. Output files that already exist stop the run along the way, unless overwriting is
 * allowed. Errors end the run inside the helpers, so none of them returns a status, and a design
 * handed back has passed the checks.
 */
#include "programs/Dravik/dravik_design.h"

#include <cctype>
#include <cstdio>

#include "analysis/datatable_index.h"
#include "analysis/interval_sizes.h"
#include "programs/Dravik/dravik_output.h"
#include "runtime/file_system.h"
#include "runtime/messages.h"
#include "runtime/prefilter.h"
#include "runtime/trace.h"

// Works byte by byte, so a two-byte UTF-8 letter becomes two underscores. The length cap applies
// after replacement and counts bytes; cutting there can't split a character because the result is
// plain ASCII. The loop variable is unsigned because isalnum is undefined for negative values, and
// the test against 128 keeps the locale from admitting other letters.
std::string isc_sanitize(const std::string &s, size_t maxlen) {
  std::string out;
  for (unsigned char ch : s) {
    const bool keep = ch < 128 && (isalnum(ch) || ch == '-' || ch == '.' || ch == '_');
    out.push_back(keep ? char(ch) : '_');
  }
  if (out.size() > maxlen) out.resize(maxlen);
  return out;
}

namespace {

// The format may use up to three %s and nothing else; arguments it doesn't use are ignored, which
// lets short names share this helper. Text beyond 4095 bytes is cut.
std::string fmt(const char *f, const std::string &a, const std::string &b = "", const std::string &c = "") {
  char buf[4096];
  snprintf(buf, sizeof buf, f, a.c_str(), b.c_str(), c.c_str());
  return buf;
}

// Refuses an existing output (without -overwrite) and enters it in the
// run's output set.
void refuse_existing(const std::string &name, const char *msg) {
  // The message serves as a format string later, so it must hold exactly one %s, for the file
  // name.
  const std::string named = std::string(msg) + "; use -overwrite to replace it";
  // Runs before the overwrite test, so -overwrite doesn't bypass it.
  isc_output_refuse_input(name);
  if (!THD_overwrite_allowed() && THD_is_file(name.c_str())) ERROR_exit(named.c_str(), name.c_str());
  isc_output_add(name, false);
}

// A long table: one row per subject and condition, every other column
// constant within a subject.
void long_condition_design(const dravik_tbl::THD_datatable *t, int cc, isc_design &d) {
  if (t->subj_col < 0) ERROR_exit("Dravik: a long condition table requires Subj");
  if (cc == t->subj_col || cc == t->inputfile_col) ERROR_exit("Dravik: -condition_column must name a separate column");
  // The Cartesian index over (Subj, condition), levels in order of first
  // appearance: every cell held by exactly one row, with the index's own
  // messages for a duplicate, a missing cell or an empty key.
  const char *keys[2] = {t->colname[t->subj_col].c_str(), t->colname[cc].c_str()};
  // Key order matters: with Subj first and the condition second, the cells run subject by subject,
  // which is the s*nc + c layout that cell_row promises.
  THD_datatable_index *ix = THD_datatable_index_build(t->shared, 2, keys, nullptr, nullptr);
  if (ix == nullptr) ERROR_exit("%s", THD_datatable_error());
  // Levels and cells are copied into the design before the index is freed, so nothing in the
  // design points into it.
  d.subj.assign(ix->level[0], ix->level[0] + ix->nlevel[0]);
  d.cond.assign(ix->level[1], ix->level[1] + ix->nlevel[1]);
  d.n = int(d.subj.size());
  d.nc = int(d.cond.size());
  d.cell_row.assign(ix->cellrow, ix->cellrow + ix->ncell);
  THD_datatable_index_free(ix);
  if (d.nc < 2) ERROR_exit("Dravik: condition column '%s' has only one level", t->colname[cc].c_str());
  for (int s = 0; s < d.n; s++) {
    // Condition 0 is the reference row for its subject. With 2 conditions, subject 3 has its rows
    // at cells 6 and 7, and row 7's entry is compared with row 6's. Because the other columns
    // prove constant here, group_design can read a subject's group from condition 0 alone.
    const int r0 = d.cell_row[size_t(s) * d.nc];
    for (int c = 1; c < d.nc; c++) {
      const int r = d.cell_row[size_t(s) * d.nc + c];
      for (int k = 0; k < t->ncol; k++) {
        if (k == t->subj_col || k == t->inputfile_col || k == cc) continue;
        if (t->at(r, k) != t->at(r0, k))
          ERROR_exit("Dravik: column '%s' changes within Subj %s across conditions", t->colname[k].c_str(),
                     d.subj[s].c_str());
      }
    }
  }
}

// Existing text outputs stop the run before any input is read.
void refuse_text_outputs(const isc_config &cfg, const isc_design &d) {
  // Comes ahead of the refusals below, which check each output name against the run's inputs.
  isc_output_inputs(cfg);
  if (!cfg.atlas.empty()) {
    refuse_existing(fmt("%s.roi.1D", cfg.side_prefix), "Dravik: ROI summary '%s' already exists");
    if (!cfg.save_matrix.empty()) refuse_existing(cfg.save_matrix, "Dravik: ROI matrix '%s' already exists");
  }
  if (cfg.edge.edges)
    refuse_existing(fmt("%s.%s.1D", cfg.side_prefix, "edge"), "Dravik: edge output '%s' already exists");
  if (cfg.edge.rss || cfg.edge.events)
    refuse_existing(fmt("%s.%s.1D", cfg.side_prefix, "frames"), "Dravik: edge output '%s' already exists");
  if (cfg.save_pairwise_given) {
    const std::string &P = cfg.save_pairwise;
    const char *msg = "Dravik: Sarvelt table '%s' already exists";
    if (d.nc == 1) {
      refuse_existing(fmt("%s.Sarvelt.txt", P), msg);
    } else {
      refuse_existing(fmt("%s.Sarvelt.all.txt", P), msg);
      // Ordered pairs, including a condition with itself: 2 conditions give 4 tables besides the
      // combined one.
      for (int a = 0; a < d.nc; a++)
        for (int b = 0; b < d.nc; b++)
          refuse_existing(fmt("%s.%s__%s.Sarvelt.txt", P, isc_sanitize(d.cond[a], 63), isc_sanitize(d.cond[b], 63)),
                          msg);
    }
  }
}

// The groups of the group column (one group "All" without), each of at
// least 3 subjects.
void group_design(const isc_config &cfg, const dravik_tbl::THD_datatable *t, isc_design &d) {
  const int gc = dravik_tbl::THD_datatable_colindex(t, cfg.group_column.c_str());
  d.group_col = gc;
  // Code 0 for everyone is already the right answer when there is no group column.
  d.gcode.assign(size_t(d.n), 0);
  if (gc < 0) {
    // A column named and missing is most likely a typing slip: say that the run is one group.
    if (cfg.group_column_given)
      WARNING_message("Dravik: -group_column '%s' is not a column of the data table; the run is one group \"All\"",
                      cfg.group_column.c_str());
    d.ng = 1;
    d.group = {"All"};
  } else {
    for (int s = 0; s < d.n; s++) {
      const std::string &v = t->at(d.cell_row[size_t(s) * d.nc], gc);
      // Codes follow first appearance in subject order: values B, A, B give codes 0, 1, 0 and the
      // groups B, A.
      int g = 0;
      while (g < int(d.group.size()) && d.group[g] != v) g++;
      if (g == int(d.group.size())) d.group.push_back(v);
      d.gcode[s] = g;
    }
    d.ng = int(d.group.size());
  }
  d.gsize.assign(size_t(d.ng), 0);
  for (int s = 0; s < d.n; s++) d.gsize[d.gcode[s]]++;
  for (int g = 0; g < d.ng; g++) {
    if (d.gsize[g] < 3)
      ERROR_exit("Dravik: group '%s' has %d subjects; need at least 3", d.group[g].c_str(), d.gsize[g]);
    if (!cfg.quiet) INFO_message("Dravik: group %d '%s': %d subjects", g + 1, d.group[g].c_str(), d.gsize[g]);
  }
}

// The bootstrap limits a group's size allows: none for a pairwise ISC of 3
// subjects, a warning below the size from which simulated studies held 0.90.
void boot_group_sizes(const isc_config &cfg, const isc_design &d) {
  int least = 0;
  // The smallest group decides, the first one on a tie: sizes 5, 4, 4 select group 1.
  for (int g = 0; g < d.ng; g++)
    if (g == 0 || d.gsize[g] < d.gsize[least]) least = g;
  if (cfg.estimator == 1 && d.gsize[least] < 4)
    ERROR_exit(
        "Dravik: -nboot limits of a pairwise ISC need groups of at least 4 subjects; group '%s' has %d.\n"
        "       A draw of 3 distinct subjects is the group itself and one of 2 has a single pair,\n"
        "       so no draw's studentised value can vary",
        d.group[least].c_str(), d.gsize[least]);
  THD_interval_size_warn("Dravik", isc_boot_interval(cfg), d.gsize[least]);
}

}  // namespace

// Returns string literals, so the caller must not free them. The wording is a lookup key for the
// table of interval sizes, not just display text, and has to stay in step with it.
const char *isc_boot_interval(const isc_config &cfg) {
  return cfg.estimator == 1 ? (cfg.summary == 1 ? "-nboot limits of a pairwise median ISC"
                                                : "-nboot limits of a pairwise fisher_mean ISC")
                            : (cfg.summary == 1 ? "-nboot limits of a leave-one-out median ISC"
                                                : "-nboot limits of a leave-one-out fisher_mean ISC");
}

void isc_build_design(const isc_config &cfg, isc_design &d) {
  ENTRY("isc_build_design");
  const dravik_tbl::THD_datatable *t = cfg.table;
  const int cc = dravik_tbl::THD_datatable_colindex(t, cfg.condition_column.c_str());
  d.cond_col = cc;
  if (cc < 0) {
    // A missing column is fatal only if the user named it; otherwise each table row is taken as
    // one subject under a single condition.
    if (cfg.condition_column_given)
      ERROR_exit("Dravik: -condition_column '%s' is absent", cfg.condition_column.c_str());
    d.nc = 1;
    d.cond = {"All"};
    d.n = t->nrow;
    d.subj = t->rowlabel;
    d.cell_row.resize(size_t(d.n));
    // With one condition, s*nc + c reduces to s, so the identity map keeps the same indexing as a
    // long table.
    for (int s = 0; s < d.n; s++) d.cell_row[s] = s;
    // The long-table branch leaves duplicates to the index; no index is built here, so labels are
    // compared pair by pair. Reported rows count from 1.
    for (int i = 0; i < t->nrow; i++)
      for (int j = i + 1; j < t->nrow; j++)
        if (t->rowlabel[i] == t->rowlabel[j])
          ERROR_exit("Dravik: duplicate Subj '%s' in rows %d and %d", t->rowlabel[i].c_str(), i + 1, j + 1);
  } else {
    long_condition_design(t, cc, d);
  }
  if (d.n < 3) ERROR_exit("Dravik: need at least 3 subjects; found %d", d.n);
  d.nd = d.n * d.nc;
  // Unordered pairs of distinct subjects: 5 subjects give 10.
  d.npairs = d.n * (d.n - 1) / 2;
  if (cfg.contrast) {
    for (int c = 0; c < d.nc; c++) {
      if (d.cond[c] == cfg.c1) d.ci1 = c;
      if (d.cond[c] == cfg.c2) d.ci2 = c;
    }
    // Both indices start at -1, so a name that matched no level is still negative here. Naming the
    // same level twice is refused too.
    if (d.ci1 < 0 || d.ci2 < 0 || d.ci1 == d.ci2)
      ERROR_exit("Dravik: condition contrast '%s' vs '%s' does not name two table levels", cfg.c1.c_str(),
                 cfg.c2.c_str());
  }
  // Needs the condition names, which form part of the pairwise table names.
  refuse_text_outputs(cfg, d);
  group_design(cfg, t, d);
  if (cfg.want_perm && d.ng != 2) ERROR_exit("Dravik: group permutation requires exactly two groups");
  // Kept apart from the other output checks because these names contain group names, known only
  // once group_design has run.
  if (cfg.edge.edges && cfg.edge.matrix) {
    for (int c = 0; c < d.nc; c++)
      for (int g = 0; g < d.ng; g++) {
        std::string name = d.nc > 1 ? fmt("%s_edge_%s_%s.netcc", cfg.side_prefix, isc_sanitize(d.cond[c], 127),
                                          isc_sanitize(d.group[g], 127))
                                    : fmt("%s_edge_%s.netcc", cfg.side_prefix, isc_sanitize(d.group[g], 127));
        refuse_existing(name, "Dravik: edge matrix '%s' already exists");
      }
  }
  d.members.assign(size_t(d.ng), {});
  // Subjects are visited in ascending order, so each member list is sorted by subject index.
  for (int s = 0; s < d.n; s++) d.members[d.gcode[s]].push_back(s);
  if (cfg.want_boot) boot_group_sizes(cfg, d);
  EXRETURN;
}
