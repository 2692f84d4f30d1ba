/*
 * Turns the observation table and the matrix files it names into one trdm_observations record, in
 * two stages that share it. trdm_read_observation_table has to run first: it replaces names by
 * positions in sorted lists, resolves the file paths and fixes the visiting order.
 * trdm_read_observation_matrices then loads one matrix into each observation and checks that the
 * conditions are covered as the metric needs. An index therefore depends on the bytes of the
 * names, not on the row order of the table. A defect found at either stage ends the program
 * through ERROR_exit, so callers get no error code.
 */
#include "programs/Oskern/oskern_obs.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "image/mri_image.h"
#include "image/files/mri_read_1D.h"
#include "programs/Oskern/oskern_support.h"
#include "runtime/messages.h"
#include "runtime/relative_folder.h"
#include "runtime/trace.h"

namespace {

// The sort and the binary search below have to use this same ordering: lower_bound finds a name
// only in a list sorted by the predicate it is given.
bool byte_less(const std::string &a, const std::string &b) { return trdm_compare_string(a, b) < 0; }

std::vector<std::string> sorted_distinct(std::vector<std::string> v) {
  // unique removes only neighbouring duplicates, so the sort has to come first.
  std::sort(v.begin(), v.end(), byte_less);
  v.erase(std::unique(v.begin(), v.end()), v.end());
  return v;
}

// Does not test that s is present: an absent name would give its insertion position, possibly one
// past the end. Callers pass only names from which the list was built.
int index_of(const std::vector<std::string> &sorted, const std::string &s) {
  return int(std::lower_bound(sorted.begin(), sorted.end(), s, byte_less) - sorted.begin());
}

// The directory of the table path: text before its last '/', "/" when that
// slash is the first character, "." without a slash.
std::string table_dir(const std::string &path) {
  size_t k = path.rfind('/');
  if (k == std::string::npos) return ".";
  if (k == 0) return "/";
  return path.substr(0, k);
}

// The ordering of the visiting order: subject, partition, condition,
// observation identifier, input path.
bool visit_before(const trdm_observation &a, const trdm_observation &b) {
  if (a.subject != b.subject) return a.subject < b.subject;
  if (a.partition_index != b.partition_index) return a.partition_index < b.partition_index;
  if (a.condition != b.condition) return a.condition < b.condition;
  int c = trdm_compare_string(a.id, b.id);
  if (c != 0) return c < 0;
  return trdm_compare_string(a.path, b.path) < 0;
}

// The line a size refusal adds when the first InputFile differs from the
// axes and every other one has its shape: then the inputs agree and the
// axis table is the one that differs, so it is named.  "" otherwise (the
// other files are read for their shape only).
std::string axis_table_line(const trdm_time_axis &tx, const trdm_feature_axis &fx, const trdm_observations &ob,
                            int rows, int cols) {
  // Starts at 1 because rows and cols are already the shape of observation 0. A file that cannot
  // be read counts as a different shape and ends the search.
  for (size_t q = 1; q < ob.obs.size(); q++) {
    MRI_IMAGE *im = mri_read_1D(ob.obs[q].path.c_str());
    const bool same = im != nullptr && im->nx == rows && im->ny == cols;
    if (im != nullptr) mri_free(im);
    if (!same) return "";
  }
  std::string tables;
  char t[1200];
  // The caller comes here only after a size mismatch, so at least one of the two tests holds; when
  // both do, the names are joined by "and" and the verb below turns plural.
  if (rows != tx.n) {
    snprintf(t, sizeof t, "-time_axis '%s' (%d rows)", tx.source.c_str(), tx.n);
    tables = t;
  }
  if (cols != fx.n) {
    snprintf(t, sizeof t, "-feature_axis '%s' (%d rows)", fx.source.c_str(), fx.n);
    tables += (tables.empty() ? "" : " and ") + std::string(t);
  }
  snprintf(t, sizeof t, "\n       every InputFile is %d x %d: the table%s that differ%s ", rows, cols,
           rows != tx.n && cols != fx.n ? "s" : "", rows != tx.n && cols != fx.n ? " are" : "s is");
  return t + tables;
}

}  // namespace

void trdm_read_observation_table(const trdm_options &opts, trdm_observations &ob) {
  ENTRY("trdm_read_observation_table");
  const char *path = opts.data_table.c_str();
  THD_datatable *t = trdm_read_table(path, "-dataTable", "dataTable file");
  // A negative index means the column is absent. Four columns are required; Partition is optional
  // except for crossnobis.
  int cs = THD_datatable_colindex(t, "Subj");
  int co = THD_datatable_colindex(t, "Observation");
  int cc = THD_datatable_colindex(t, "Condition");
  int cf = t->inputfile_col;
  if (cs < 0 || co < 0 || cc < 0 || cf < 0)
    ERROR_exit("Oskern: -dataTable '%s' needs Subj Observation Condition InputFile", path);
  int cp = THD_datatable_colindex(t, "Partition");
  if (opts.crossnobis && cp < 0) ERROR_exit("Oskern: crossnobis needs a Partition column in -dataTable");
  // Cells lie row after row, and the cast to size_t keeps the product from overflowing int. The
  // copy into a string lets the table be freed at the end.
  auto cell = [&](int r, int c) { return std::string(t->cell[(size_t)r * t->ncol + c]); };

  std::vector<std::string> s_all, c_all;
  for (int r = 0; r < t->nrow; r++) {
    s_all.push_back(cell(r, cs));
    c_all.push_back(cell(r, cc));
  }
  ob.subjects = sorted_distinct(s_all);
  ob.conditions = sorted_distinct(c_all);
  if (ob.ncond() < 2)
    ERROR_exit("Oskern: observation table defines %d condition; need at least 2", ob.ncond());
  ob.has_partition = cp >= 0;
  ob.source = opts.data_table;
  ob.n = t->nrow;
  ob.obs.resize(t->nrow);
  const std::string dir = table_dir(opts.data_table);
  for (int r = 0; r < t->nrow; r++) {
    trdm_observation &o = ob.obs[r];
    // Rows naming subjects B, A, B give the sorted list A, B and so the indices 1, 0, 1.
    o.subject = index_of(ob.subjects, s_all[r]);
    o.condition = index_of(ob.conditions, c_all[r]);
    o.id = cell(r, co);
    o.partition = cp >= 0 ? cell(r, cp) : "-";
    std::string f = cell(r, cf);
    o.input_cell = f;
    // A relative cell is taken from the table's folder, not from the working directory; an
    // absolute one is used unchanged.
    o.path = !f.empty() && f[0] == '/' ? f : dir + "/" + f;
    // Compares with the earlier rows only, which is enough to meet each pair once. Two different
    // subjects may use the same identifier.
    for (int q = 0; q < r; q++)
      if (ob.obs[q].subject == o.subject && ob.obs[q].id == o.id)
        ERROR_exit("Oskern: subject '%s' repeats Observation '%s'", s_all[r].c_str(), o.id.c_str());
  }
  ob.partitions.assign(ob.nsubj(), {});
  // Partitions are indexed within each subject, so index 0 can be a different label for another
  // subject. Without the column the lists stay empty and partition_index stays -1.
  if (ob.has_partition) {
    std::vector<std::vector<std::string>> labs(ob.nsubj());
    for (const trdm_observation &o : ob.obs) labs[o.subject].push_back(o.partition);
    for (int s = 0; s < ob.nsubj(); s++) ob.partitions[s] = sorted_distinct(labs[s]);
    for (trdm_observation &o : ob.obs) o.partition_index = index_of(ob.partitions[o.subject], o.partition);
  }
  // Stable insertion sort: every floating-point sum over observations runs
  // in this order, which fixes the results.
  ob.order.resize(ob.n);
  // Places row i among the i rows already ordered by shifting later ones up. Subjects 1, 0 in rows
  // 0 and 1 give the order 1, 0, while ob.obs itself keeps the table's row order.
  for (int i = 0; i < ob.n; i++) {
    int j = i;
    while (j > 0 && visit_before(ob.obs[i], ob.obs[ob.order[j - 1]])) {
      ob.order[j] = ob.order[j - 1];
      j--;
    }
    ob.order[j] = i;
  }
  THD_datatable_free(t);
  EXRETURN;
}

void trdm_read_observation_matrices(const trdm_options &opts, const trdm_time_axis &tx,
                                    const trdm_feature_axis &fx, trdm_observations &ob) {
  ENTRY("trdm_read_observation_matrices");
  const std::string dir = table_dir(opts.data_table);
  for (trdm_observation &o : ob.obs) {
    MRI_IMAGE *im = mri_read_1D(o.path.c_str());
    if (im == nullptr)
      ERROR_exit("Oskern: cannot read observation InputFile '%s'%s", o.path.c_str(),
                 THD_relative_folder_line("InputFile", o.input_cell.c_str(), dir.c_str()).c_str());
    if (im->nx != tx.n || im->ny != fx.n) {
      // The shape is copied out because the image is freed before the message is built.
      const int rows = int(im->nx), cols = int(im->ny);
      mri_free(im);
      // Only the first file can lead to this hint: if a later one fails, the first has already
      // matched both axes, so the axis tables are not what differs.
      const std::string axes = &o == &ob.obs.front() ? axis_table_line(tx, fx, ob, rows, cols) : "";
      ERROR_exit("Oskern: InputFile '%s' is %d time rows x %d features; need %d x %d%s", o.path.c_str(), rows, cols,
                 tx.n, fx.n, axes.c_str());
    }
    const float *v = static_cast<const float *>(mri_data_pointer(im));
    o.mat.resize((size_t)tx.n * fx.n);
    for (int t = 0; t < tx.n; t++)
      for (int f = 0; f < fx.n; f++) {
        // The image runs fastest over time and the stored matrix fastest over features, so this
        // transposes. With 3 samples and 2 features, time 1 of feature 1 is read at 1 + 1 * 3 = 4
        // and stored at 1 * 2 + 1 = 3.
        float x = v[t + (size_t)f * tx.n];
        if (!std::isfinite(x))
          ERROR_exit("Oskern: InputFile '%s' has a non-finite cell at time %d feature %d", o.path.c_str(), t, f);
        o.mat[(size_t)t * fx.n + f] = x;
      }
    mri_free(im);
  }
  const int S = ob.nsubj(), C = ob.ncond();
  // Crossnobis needs every condition in every partition of a subject, whereas the other metrics
  // need each condition only once per subject, wherever it occurs.
  if (opts.crossnobis) {
    for (int s = 0; s < S; s++) {
      int R = int(ob.partitions[s].size());
      if (R < 2)
        ERROR_exit("Oskern: subject '%s' has %d partition; crossnobis needs at least 2", ob.subjects[s].c_str(), R);
      // One flag per partition and condition of this subject; repeated observations set the same
      // flag again, so extra ones are accepted.
      std::vector<char> have((size_t)R * C, 0);
      for (const trdm_observation &o : ob.obs)
        if (o.subject == s) have[(size_t)o.partition_index * C + o.condition] = 1;
      for (int r = 0; r < R; r++)
        for (int c = 0; c < C; c++)
          if (!have[(size_t)r * C + c])
            ERROR_exit("Oskern: balanced crossnobis needs subject '%s', partition '%s', condition '%s'",
                       ob.subjects[s].c_str(), ob.partitions[s][r].c_str(), ob.conditions[c].c_str());
    }
  } else {
    std::vector<char> have((size_t)S * C, 0);
    for (const trdm_observation &o : ob.obs) have[(size_t)o.subject * C + o.condition] = 1;
    for (int s = 0; s < S; s++)
      for (int c = 0; c < C; c++)
        if (!have[(size_t)s * C + c])
          ERROR_exit("Oskern: subject '%s' has no observation for condition '%s'", ob.subjects[s].c_str(),
                     ob.conditions[c].c_str());
  }
  EXRETURN;
}
