/*
 * Places each row of a data table in one cell of the full crossing of its key columns, and refuses
 * a table in which a combination is repeated or absent. The build settles the level list of each
 * key, turns the list sizes into strides, places the rows and looks for empty cells; only then
 * does it allocate the result the caller receives. Row selection copies chosen rows into a new
 * table and leaves the derived fields to THD_datatable_finish. Failure texts go through
 * dt_alloc::fail, and both builders clear the previous one first.
 */
#include "analysis/datatable_index.h"

#include <strings.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "analysis/datatable_alloc.h"
#include "runtime/messages.h"

namespace {

using dt_alloc::alloc_array;
using dt_alloc::dup_str;
using dt_alloc::fail;

// "Key=level, Key=level" of one combination, at most 1,023 characters.
std::string combination_text(const std::vector<std::string> &names,
                             const std::vector<std::string> &vals) {
  char buf[1024];
  buf[0] = '\0';
  size_t used = 0;
  for (size_t k = 0; k < names.size(); k++) {
    if (used >= 1023) break;
    // snprintf returns the length it wanted, not what it stored. With used at 1000, a 50-character
    // piece stores 23 characters and used becomes 1050; the clamp to 1023 ends the loop before
    // sizeof buf - used can wrap.
    int w = snprintf(buf + used, sizeof buf - used, "%s%s=%s", k ? ", " : "", names[k].c_str(),
                     vals[k].c_str());
    if (w < 0) break;
    used += (size_t)w;
    if (used > 1023) used = 1023;
  }
  return std::string(buf);
}

}  // namespace

THD_datatable_index *THD_datatable_index_build(const THD_datatable *dt, int nkey,
                                               const char *const *keys, const int *order,
                                               const char *const *const *levels) {
  dt_alloc::clear_error();
  if (!dt || !keys || nkey < 1) return nullptr;
  const char *src = dt->source ? dt->source : "?";
  std::vector<int> keycol((size_t)nkey);
  std::vector<std::string> keyname((size_t)nkey);
  std::vector<std::vector<std::string>> lev((size_t)nkey);
  int64_t prod = 1;
  for (int k = 0; k < nkey; k++) {
    const char *key = keys[k];
    const int code = order ? order[k] : 0;
    // Codes: -1 sorts the levels found, 0 keeps their order of first appearance (also when order
    // is null), and a positive code is the length of the caller's list.
    if (code < -1)
      return fail("dataTable: invalid level-order code %d for column '%s'", code,
                 key ? key : "(null)");
    // Column names match without case, but level values are compared exactly, so "A" and "a" are
    // two levels.
    int col = key ? THD_datatable_colindex(dt, key) : -1;
    if (col < 0) return fail("dataTable (%s): index column '%s' is missing", src, key ? key : "(null)");
    keycol[(size_t)k] = col;
    keyname[(size_t)k] = dt->colname[col];
    std::vector<std::string> &L = lev[(size_t)k];
    if (code > 0) {
      if (!levels || !levels[k])
        return fail("dataTable: explicit level count for '%s' has no level list", key);
      // An explicit list fixes the order and does not filter: a table value outside it fails below
      // as unexpected, and a listed level that no row has fails as a missing combination.
      for (int i = 0; i < code; i++) {
        const char *v = levels[k][i];
        if (!v || !*v) return fail("dataTable: empty requested level %d for column '%s'", i + 1, key);
        if (std::find(L.begin(), L.end(), std::string(v)) != L.end())
          return fail("dataTable: duplicate requested level '%s' for column '%s'", v, key);
        L.emplace_back(v);
      }
    } else {
      for (int r = 0; r < dt->nrow; r++) {
        const char *v = dt->cell[(size_t)r * dt->ncol + col];
        if (!v || !*v) return fail("dataTable (%s): empty '%s' key in row %d", src, key, r + 1);
        if (std::find(L.begin(), L.end(), std::string(v)) == L.end()) L.emplace_back(v);
      }
      // Numbers sort as text, so "10" comes before "2".
      if (code == -1) std::sort(L.begin(), L.end());  // std::string < is byte-wise
    }
    if (L.empty()) return fail("dataTable: index column '%s' has no levels", key);
    prod *= (int64_t)L.size();
    // Checked after each factor, so the 64-bit product cannot overflow and the cell count fits an
    // int.
    if (prod >= ((int64_t)1 << 31)) return fail("dataTable: requested Cartesian index is too large");
  }

  const int ncell = (int)prod;
  std::vector<int> stride((size_t)nkey);
  // The last key varies fastest. Level counts 2, 3, 4 give strides 12, 4, 1, so level numbers 1,
  // 2, 3 land in cell 12 + 8 + 3 = 23, the last of 24.
  stride[(size_t)nkey - 1] = 1;
  for (int k = nkey - 2; k >= 0; k--)
    stride[(size_t)k] = stride[(size_t)k + 1] * (int)lev[(size_t)k + 1].size();
  std::vector<int> cellrow((size_t)ncell, -1);
  std::vector<int> rowlevel((size_t)dt->nrow * nkey);
  for (int r = 0; r < dt->nrow; r++) {
    int64_t cellno = 0;
    std::vector<std::string> vals((size_t)nkey);
    for (int k = 0; k < nkey; k++) {
      const char *v = dt->cell[(size_t)r * dt->ncol + keycol[(size_t)k]];
      const std::vector<std::string> &L = lev[(size_t)k];
      auto it = std::find(L.begin(), L.end(), std::string(v ? v : ""));
      if (it == L.end())
        return fail("dataTable (%s): unexpected %s '%s' in row %d", src, keyname[(size_t)k].c_str(),
                   v ? v : "", r + 1);
      int li = (int)(it - L.begin());
      rowlevel[(size_t)r * nkey + k] = li;
      vals[(size_t)k] = *it;
      cellno += (int64_t)li * stride[(size_t)k];
    }
    // -1 marks a free cell; otherwise it holds the earlier row, which lets the message name both
    // rows, counted from 1.
    int &slot = cellrow[(size_t)cellno];
    if (slot >= 0)
      return fail("dataTable (%s): duplicate key {%s} in rows %d and %d", src,
                 combination_text(keyname, vals).c_str(), slot + 1, r + 1);
    slot = r;
  }
  // With duplicates already refused, passing this check means exactly one row per cell. The first
  // empty cell is decoded by undoing the strides: with 12, 4, 1, cell 17 gives levels 1, 1, 1.
  for (int c = 0; c < ncell; c++) {
    if (cellrow[(size_t)c] >= 0) continue;
    std::vector<std::string> vals((size_t)nkey);
    int rem = c;
    for (int k = 0; k < nkey; k++) {
      vals[(size_t)k] = lev[(size_t)k][(size_t)(rem / stride[(size_t)k])];
      rem %= stride[(size_t)k];
    }
    return fail("dataTable (%s): incomplete Cartesian table; missing {%s}", src,
               combination_text(keyname, vals).c_str());
  }

  // No failure return follows, and alloc_array stops the program on exhaustion, so a half-built
  // index never needs freeing.
  THD_datatable_index *ix = alloc_array<THD_datatable_index>(1);
  ix->nkey = nkey;
  ix->nrow = dt->nrow;
  ix->ncell = ncell;
  ix->keycol = alloc_array<int>((size_t)nkey);
  ix->nlevel = alloc_array<int>((size_t)nkey);
  ix->stride = alloc_array<int>((size_t)nkey);
  ix->keyname = alloc_array<char *>((size_t)nkey);
  ix->level = alloc_array<char **>((size_t)nkey);
  for (int k = 0; k < nkey; k++) {
    ix->keycol[k] = keycol[(size_t)k];
    ix->nlevel[k] = (int)lev[(size_t)k].size();
    ix->stride[k] = stride[(size_t)k];
    ix->keyname[k] = dup_str(keyname[(size_t)k].c_str());
    ix->level[k] = alloc_array<char *>(lev[(size_t)k].size());
    for (size_t i = 0; i < lev[(size_t)k].size(); i++)
      ix->level[k][i] = dup_str(lev[(size_t)k][i].c_str());
  }
  ix->rowlevel = alloc_array<int>(rowlevel.size());
  std::copy(rowlevel.begin(), rowlevel.end(), ix->rowlevel);
  ix->cellrow = alloc_array<int>((size_t)ncell);
  std::copy(cellrow.begin(), cellrow.end(), ix->cellrow);
  return ix;
}

void THD_datatable_index_free(THD_datatable_index *ix) {
  if (!ix) return;
  for (int k = 0; k < ix->nkey; k++) {
    if (ix->keyname) free(ix->keyname[k]);
    // nlevel bounds this loop, so it must be freed after the level lists.
    if (ix->level && ix->level[k]) {
      for (int i = 0; i < ix->nlevel[k]; i++) free(ix->level[k][i]);
      free(ix->level[k]);
    }
  }
  free(ix->keyname);
  free(ix->level);
  free(ix->keycol);
  free(ix->nlevel);
  free(ix->stride);
  free(ix->rowlevel);
  free(ix->cellrow);
  free(ix);
}

// Rows come out in the order listed, and a row listed twice is copied twice. The source table is
// left unchanged.
THD_datatable *THD_datatable_select_rows(const THD_datatable *dt, const int *rows, int count) {
  dt_alloc::clear_error();
  if (!dt || !rows || count < 1) return nullptr;
  for (int i = 0; i < count; i++)
    if (rows[i] < 0 || rows[i] >= dt->nrow)
      return fail("dataTable: selected row index %d is outside 0..%d", rows[i], dt->nrow - 1);
  THD_datatable *nt = alloc_array<THD_datatable>(1);
  nt->ncol = dt->ncol;
  nt->nrow = count;
  nt->colname = alloc_array<char *>((size_t)dt->ncol);
  for (int c = 0; c < dt->ncol; c++) nt->colname[c] = dup_str(dt->colname[c]);
  nt->cell = alloc_array<char *>((size_t)dt->ncol * count);
  for (int i = 0; i < count; i++)
    for (int c = 0; c < dt->ncol; c++)
      nt->cell[(size_t)i * dt->ncol + c] = dup_str(dt->cell[(size_t)rows[i] * dt->ncol + c]);
  // Set before finishing, because THD_datatable_finish uses this flag and the source to word its
  // InputFile message.
  nt->from_cmdline = dt->from_cmdline;
  char src[1024];
  snprintf(src, sizeof src, "subject rows selected from %s", dt->source ? dt->source : "dataTable");
  nt->source = dup_str(src);
  nt->subj_col = nt->inputfile_col = -1;
  // Numeric columns are judged again on the chosen rows: a column whose only non-number was "NA"
  // in a dropped row becomes numeric here. On failure the message outlives the freed table.
  if (!THD_datatable_finish(nt)) {
    THD_datatable_free(nt);
    return nullptr;
  }
  return nt;
}
