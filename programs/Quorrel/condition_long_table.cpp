// Condition long table of classic RSA: checks, the Subj x condition index
// and the reduction of the analysis table to one row per subject.
#include "programs/Quorrel/condition_long_table.h"

#include <cstring>

#include "runtime/messages.h"

namespace {

// The one owner of the current layout; callers get plain pointers that they must not delete.
rsa_condition_layout *g_layout = nullptr;

// Releases the layout when the program ends normally.
struct layout_owner {
  ~layout_owner() {
    delete g_layout;
    g_layout = nullptr;
  }
} g_owner;

}  // namespace

// Frees the full table but not the reduced one, which stays with the options.
rsa_condition_layout::~rsa_condition_layout() {
  THD_datatable_index_free(index);
  THD_datatable_free(full);
}

rsa_condition_layout *rsa_condition_layout_get(void) { return g_layout; }

rsa_condition_layout *rsa_condition_table(rsa_opts &o) {
  const bool has_col = o.condition_column != nullptr, has_ord = o.condition_order != nullptr;
  if (has_col != has_ord)
    ERROR_exit("Quorrel: -condition_column and -condition_order must be given together.\n"
               "       -condition_order is the row/column order of -model_mat.");
  // Without the options the analysis table is left as it was.
  if (!has_col) return nullptr;
  if (o.runwise_table != nullptr) ERROR_exit("Quorrel: -condition_column requires -dataTable");
  if (o.run_column != nullptr)
    ERROR_exit("Quorrel: -condition_column is the ordinary classic-RSA long-table\n"
               "       layout; do not combine it with -runwiseTable or -run_column");
  if (o.mode != RSA_MODE_CLASSIC) ERROR_exit("Quorrel: -condition_column currently applies to traditional '-mode RSA'");
  THD_datatable *dt = o.table;
  // The checks build on each other: dt is dereferenced from here on, so the null test has to
  // precede every column lookup.
  if (dt == nullptr || dt->subj_col < 0) ERROR_exit("Quorrel: -condition_column requires an explicit 'Subj' column");
  const int ccol = THD_datatable_colindex(dt, o.condition_column);
  if (ccol < 0) ERROR_exit("Quorrel: -condition_column '%s' is not in the data table", o.condition_column);
  if (ccol == dt->subj_col || ccol == dt->inputfile_col)
    ERROR_exit("Quorrel: -condition_column must name a separate condition-label column");

  // The order text: comma-separated labels, none empty, none repeated.
  const std::string text = o.condition_order;
  // Tested before front() and back(), which are undefined on an empty string.
  if (text.empty()) ERROR_exit("Quorrel: -condition_order needs at least two comma-separated labels");
  if (text.front() == ',' || text.back() == ',' || text.find(",,") != std::string::npos)
    ERROR_exit("Quorrel: empty label in -condition_order '%s'", text.c_str());
  std::vector<std::string> labels;
  // Cuts at each comma: in "face,house" the first label ends at position 4 and the next starts at
  // 5, where no further comma is found and the loop ends after "house". Blanks are not trimmed, so
  // "face, house" gives a second label with a leading space.
  for (size_t start = 0;;) {
    const size_t comma = text.find(',', start);
    std::string lab = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    for (const auto &prev : labels)
      if (prev == lab) ERROR_exit("Quorrel: duplicate condition '%s' in -condition_order", lab.c_str());
    labels.push_back(std::move(lab));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  // Catches a single label without a comma, which passes the checks above.
  if (labels.size() < 2) ERROR_exit("Quorrel: -condition_order needs at least two comma-separated labels");

  auto *lay = new rsa_condition_layout;
  lay->labels = labels;
  lay->ncond = (int)labels.size();
  lay->condcol = ccol;
  const int K = lay->ncond;

  // Subj levels sorted byte-wise; condition levels exactly the listed ones.
  std::vector<const char *> levs;
  // Points into the layout's own strings, not the local list, so lay->labels must not be changed
  // while these pointers are in use.
  for (const auto &s : lay->labels) levs.push_back(s.c_str());
  // Subj is the first key and the condition the second, which gives the cell order s * K + c used
  // for every row lookup below.
  const char *keys[2] = {dt->colname[dt->subj_col], dt->colname[ccol]};
  const int order[2] = {-1, K};
  const char *const *levels[2] = {nullptr, levs.data()};
  lay->index = THD_datatable_index_build(dt, 2, keys, order, levels);
  if (lay->index == nullptr && *THD_datatable_error()) ERROR_exit("%s", THD_datatable_error());
  if (lay->index == nullptr) ERROR_exit("Quorrel: could not index the condition table");
  const int S = lay->index->nlevel[0];
  lay->nsubj = S;
  lay->row.assign(lay->index->cellrow, lay->index->cellrow + (size_t)S * K);

  // Only InputFile and the condition column may vary within a subject.
  const int nc = dt->ncol;
  for (int s = 0; s < S; s++) {
    // Comparing each row with the subject's first condition is enough, since equality carries over
    // between the others. Cells are compared as text, so "1" and "1.0" count as a change.
    const int r0 = lay->row[(size_t)s * K];
    for (int c = 1; c < K; c++) {
      const int r = lay->row[(size_t)s * K + c];
      for (int col = 0; col < nc; col++) {
        if (col == dt->subj_col || col == dt->inputfile_col || col == ccol) continue;
        const char *a = dt->cell[(size_t)r0 * nc + col], *b = dt->cell[(size_t)r * nc + col];
        if (strcmp(a, b) != 0)
          ERROR_exit("Quorrel: column '%s' changes within Subj %s across conditions\n"
                     "       ('%s' vs '%s'). Only InputFile and %s may vary.",
                     dt->colname[col], lay->index->level[0][s], a, b, dt->colname[ccol]);
      }
    }
  }

  std::vector<int> first(S);
  // With K = 4 and three subjects this takes the entries 0, 4 and 8. The reduced table therefore
  // carries the first condition's InputFile and label, while its other columns hold for the whole
  // subject, as checked above.
  for (int s = 0; s < S; s++) first[s] = lay->row[(size_t)s * K];
  THD_datatable *reduced = THD_datatable_select_rows(dt, first.data(), S);
  if (reduced == nullptr && *THD_datatable_error()) ERROR_exit("%s", THD_datatable_error());
  if (reduced == nullptr) ERROR_exit("Quorrel: could not reduce the condition table");
  // From here the layout owns the long table, and o.table is switched to the reduced one so that
  // the two have separate owners. condname points into the long table's header and is valid only
  // as long as the layout lives.
  lay->full = dt;
  lay->condname = dt->colname[ccol];
  o.table = reduced;
  // A repeated call frees the earlier layout with its full table and index, so pointers obtained
  // from it before are no longer valid.
  delete g_layout;
  g_layout = lay;
  return lay;
}
