/*
 * Turns the time-axis, feature-axis and neighbourhood tables into checked in-memory axes. Each
 * reader opens its file through trdm_read_table, finds its columns by name, checks and copies the
 * rows, then frees the table. The feature axis has to be read before the neighbourhoods, because
 * their feature names are resolved to positions in it. The readers append to the structures they
 * are given, so those must start empty.
 */
#include "programs/Oskern/oskern_axes.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <set>
#include <unordered_set>

#include "programs/Oskern/oskern_support.h"
#include "runtime/messages.h"
#include "runtime/trace.h"

// A name sorts before any longer name it begins: "V1", then "V10", then "V2".
int trdm_compare_string(const std::string &a, const std::string &b) {
  // std::string compares with char_traits<char>, which orders as unsigned char.
  int c = a.compare(b);
  return c < 0 ? -1 : c > 0 ? 1 : 0;
}

int trdm_compare_int(int a, int b) { return a < b ? -1 : a > b ? 1 : 0; }

// The length in bytes is kept, but different names can give one label: "V1.a" and "V1 a" both
// become "V1_a".
std::string trdm_file_label(const std::string &name) {
  std::string out = name;
  for (char &c : out) {
    unsigned char u = (unsigned char)c;
    bool ok = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '-' || u == '_';
    if (!ok) c = '_';
  }
  return out;
}

THD_datatable *trdm_read_table(const char *path, const char *option, const char *what) {
  // The temporary string built for the default name lives until the call returns, so its c_str()
  // stays valid throughout.
  THD_datatable *t = THD_datatable_read_as(path, what != nullptr ? what : (std::string(option) + " file").c_str());
  // The table routine's own message first, then the program's.
  if (t == nullptr && *THD_datatable_error()) ERROR_message("%s", THD_datatable_error());
  if (t == nullptr || t->nrow < 1) ERROR_exit("Oskern: cannot read a nonempty %s '%s'", option, path);
  return t;
}

namespace {

// Cells are stored row by row. The pointer belongs to the table, so text that must outlive
// THD_datatable_free has to be copied.
const char *cell(const THD_datatable *t, int r, int c) { return t->cell[(size_t)r * t->ncol + c]; }

}  // namespace

void trdm_read_time_axis(const char *path, trdm_time_axis &ax) {
  ENTRY("trdm_read_time_axis");
  THD_datatable *t = trdm_read_table(path, "-time_axis");
  int ci = THD_datatable_colindex(t, "time_index");
  int cv = THD_datatable_colindex(t, "time_value");
  int cu = THD_datatable_colindex(t, "time_unit");
  int cl = THD_datatable_colindex(t, "time_label");
  // Four columns in all and four different positions found together rule out both an extra column
  // and one column answering to two names.
  if (t->ncol != 4 || ci < 0 || cv < 0 || cu < 0 || cl < 0 ||
      std::set<int>{ci, cv, cu, cl}.size() != 4)
    ERROR_exit("Oskern: -time_axis '%s' needs exactly time_index time_value time_unit time_label", path);
  ax.source = path;
  ax.n = t->nrow;
  // Row 0 exists because trdm_read_table refuses an empty table; every row's unit is then compared
  // with this one.
  ax.unit = cell(t, 0, cu);
  std::unordered_set<std::string> seen;
  for (int r = 0; r < t->nrow; r++) {
    const char *si = cell(t, r, ci);
    // strtol sets errno on overflow but never clears it, so an old value would look like a failure
    // here.
    errno = 0;
    char *end = nullptr;
    long v = strtol(si, &end, 10);
    // strtol alone would skip leading blanks and take a minus sign. This scan lets "+3" and "03"
    // through but stops " 3", "-0" and an empty cell.
    bool digits_only = si[0] != '\0';
    for (const char *p = si; *p; p++)
      if (!(*p >= '0' && *p <= '9') && !(p == si && *p == '+')) digits_only = false;
    if (!digits_only || errno != 0 || end == si || *end != '\0' || v < 0 || v > 2147483647L)
      ERROR_exit("Oskern: -time_axis '%s' row %d has invalid time_index", path, r + 1);
    if (v != r) ERROR_exit("Oskern: -time_axis '%s' row %d has time_index %ld; need %d", path, r + 1, v, r);
    const char *sv = cell(t, r, cv);
    errno = 0;
    end = nullptr;
    double tv = strtod(sv, &end);
    // Decimal notation only: strtod would also take hexadecimal floats.
    if (end == sv || *end != '\0' || strpbrk(sv, "xX") != nullptr || !std::isfinite(tv))
      ERROR_exit("Oskern: -time_axis '%s' row %d has non-finite/invalid time_value", path, r + 1);
    // Equal neighbours are refused too: 0.1 followed by 0.1 stops the run.
    if (r > 0 && !(tv > ax.value.back())) ERROR_exit("Oskern: -time_axis values must be strictly increasing");
    if (strcmp(cell(t, r, cu), ax.unit.c_str()) != 0)
      ERROR_exit("Oskern: -time_axis mixes units '%s' and '%s'", ax.unit.c_str(), cell(t, r, cu));
    std::string lab = cell(t, r, cl);
    if (!seen.insert(lab).second) ERROR_exit("Oskern: duplicate time_label '%s'", lab.c_str());
    if (lab.size() > 511) ERROR_exit("Oskern: time_label at row %d exceeds 511 characters", r + 1);
    ax.index.push_back(int(v));
    ax.value.push_back(tv);
    ax.label.push_back(lab);
  }
  THD_datatable_free(t);
  EXRETURN;
}

void trdm_read_feature_axis(const char *path, trdm_feature_axis &ax) {
  ENTRY("trdm_read_feature_axis");
  THD_datatable *t = trdm_read_table(path, "-feature_axis");
  int cl = THD_datatable_colindex(t, "feature_label");
  // Unlike the time axis, further columns are allowed and ignored.
  if (cl < 0) ERROR_exit("Oskern: -feature_axis '%s' needs a feature_label column", path);
  std::unordered_set<std::string> seen;
  for (int r = 0; r < t->nrow; r++) {
    std::string lab = cell(t, r, cl);
    if (!seen.insert(lab).second) ERROR_exit("Oskern: duplicate feature_label '%s'", lab.c_str());
    // The row's position becomes the feature index that neighbourhood members refer to.
    ax.label.push_back(lab);
  }
  ax.n = t->nrow;
  ax.source = path;
  THD_datatable_free(t);
  EXRETURN;
}

void trdm_read_neighborhoods(const char *path, const trdm_feature_axis &fx, trdm_neighborhoods &nb) {
  ENTRY("trdm_read_neighborhoods");
  THD_datatable *t = trdm_read_table(path, "-feature_neighborhoods");
  int cn = THD_datatable_colindex(t, "Neighborhood");
  int cf = THD_datatable_colindex(t, "Feature");
  if (t->ncol != 2 || cn < 0 || cf < 0 || cn == cf)
    ERROR_exit("Oskern: -feature_neighborhoods '%s' needs exactly Neighborhood Feature", path);
  std::vector<std::string> names;
  for (int r = 0; r < t->nrow; r++) names.push_back(cell(t, r, cn));
  // Sorting brings repeated names together, as unique needs, and makes the numbering independent
  // of row order: rows B, A, B give A = 0, B = 1.
  std::sort(names.begin(), names.end(),
            [](const std::string &a, const std::string &b) { return trdm_compare_string(a, b) < 0; });
  names.erase(std::unique(names.begin(), names.end()), names.end());
  nb.n = int(names.size());
  nb.name = names;
  nb.members.assign(names.size(), {});
  nb.source = path;
  for (int r = 0; r < t->nrow; r++) {
    const char *nn = cell(t, r, cn), *ff = cell(t, r, cf);
    // The search must use the same ordering as the sort. Every name came from these rows, so the
    // position found is an exact match.
    size_t k = std::lower_bound(names.begin(), names.end(), std::string(nn),
                                [](const std::string &a, const std::string &b) {
                                  return trdm_compare_string(a, b) < 0;
                                }) -
               names.begin();
    int f = -1;
    for (int j = 0; j < fx.n; j++)
      if (fx.label[j] == ff) {
        f = j;
        break;
      }
    if (f < 0) ERROR_exit("Oskern: neighborhood '%s' names unknown Feature '%s'", nn, ff);
    std::vector<int> &m = nb.members[k];
    // Only a repeat within one neighbourhood is refused; neighbourhoods may share features.
    if (std::find(m.begin(), m.end(), f) != m.end())
      ERROR_exit("Oskern: neighborhood '%s' repeats Feature '%s'", nn, ff);
    m.push_back(f);
  }
  for (int k = 0; k < nb.n; k++) {
    std::sort(nb.members[k].begin(), nb.members[k].end(), [](int a, int b) { return trdm_compare_int(a, b) < 0; });
    std::string lk = trdm_file_label(nb.name[k]);
    // Comparing with earlier names only tests each pair once.
    for (int j = 0; j < k; j++)
      if (trdm_file_label(nb.name[j]) == lk)
        ERROR_exit("Oskern: neighborhoods '%s' and '%s' collide in output filenames", nb.name[j].c_str(),
                   nb.name[k].c_str());
  }
  THD_datatable_free(t);
  EXRETURN;
}
