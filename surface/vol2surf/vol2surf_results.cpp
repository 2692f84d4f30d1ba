// The result record of the volume-to-surface mapping: its allocation for a
// node range, its compaction to the rows in use and its release.
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "surface/vol2surf/vol2surf_engine.h"
#include "surface/vol2surf/vol2surf_engine_internal.h"

using namespace vol2surf_engine_internal;

namespace {

// ---------------------------------------------------------------- allocation
int alloc_ints(int **where, int count, const char *name, int debug) {
  *where = static_cast<int *>(std::calloc(static_cast<size_t>(count > 0 ? count : 1), sizeof(int)));
  // Zeroed memory matters here: rows that the mapping never fills read as 0. A count of 0 still
  // gets one element, so a null pointer means only that the allocation failed.
  if (*where == nullptr) {
    std::fprintf(stderr, "** ai: failed to alloc %d ints for '%s'\n", count, name);
    return 1;
  }
  if (debug > 1) std::fprintf(stderr, "-d ai: alloc'd %d ints for '%s'\n", count, name);
  return 0;
}

int realloc_ints(int **where, int count, const char *name, int debug) {
  // The new address goes to p first: when realloc fails the old block stays valid and *where still
  // points to it, so free_tvk_results can release it later.
  int *p = static_cast<int *>(std::realloc(*where, sizeof(int) * static_cast<size_t>(count > 0 ? count : 1)));
  if (p == nullptr) {
    std::fprintf(stderr, "** ri: failed to alloc %d ints for '%s'\n", count, name);
    return 1;
  }
  *where = p;
  if (debug > 1) std::fprintf(stderr, "-d ri: alloc'd %d ints for '%s'\n", count, name);
  return 0;
}

// Columns start out null, so a failure part way leaves a list that free_tvk_results can walk.
// Nothing is freed here; allocate_output_mem does that through the record.
int alloc_vals_list(float ***where, int rows, int columns, int debug) {
  *where = static_cast<float **>(std::calloc(static_cast<size_t>(columns), sizeof(float *)));
  if (*where == nullptr) {
    std::fprintf(stderr, "** avl: failed to alloc %d floats pointers\n", columns);
    return 1;
  }
  for (int c = 0; c < columns; c++) {
    (*where)[c] = static_cast<float *>(std::calloc(static_cast<size_t>(rows > 0 ? rows : 1), sizeof(float)));
    if ((*where)[c] == nullptr) {
      std::fprintf(stderr, "** avl: failed to alloc %d floats (# %d of %d)\n", rows, c, columns);
      return 1;
    }
  }
  if (debug > 1) std::fprintf(stderr, "-d alloc'd %d x %d floats for surf data\n", columns, rows);
  return 0;
}

int realloc_vals_list(float **vals, int rows, int columns, int debug) {
  for (int c = 0; c < columns; c++) {
    // A null column must stay null, because realloc on a null pointer would allocate a new column
    // of undefined values.
    if (vals[c] == nullptr) continue;
    float *p = static_cast<float *>(std::realloc(vals[c], sizeof(float) * static_cast<size_t>(rows > 0 ? rows : 1)));
    if (p == nullptr) {
      std::fprintf(stderr, "** rvl: fail to realloc %d floats (%d of %d)\n", rows, c, columns);
      return 1;
    }
    vals[c] = p;
  }
  if (debug > 1) std::fprintf(stderr, "-d realloc'd %d x %d floats for surf data\n", columns, rows);
  return 0;
}

int int_columns_kept(int skip) {
  int n = 0;
  // Doubling the bit visits the integer column flags in turn, which relies on them being
  // consecutive single bits.
  for (int bit = TVK_SKIP_NODES; bit <= TVK_SKIP_NVALS; bit <<= 1)
    if (!(skip & bit)) n++;
  return n;
}

// Counts four bytes for each int or float: 2 integer columns, 3 value columns and 100 rows give (8
// + 12) * 100 = 2000. The product is formed in long long and capped at INT_MAX, since the result
// is an int.
int memory_of(int skip, int max_vals, int rows) {
  const long long m = (4LL * int_columns_kept(skip) + 4LL * max_vals) * rows;
  return m > INT_MAX ? INT_MAX : static_cast<int>(m);
}

}  // namespace

namespace vol2surf_engine_internal {

// Returns a record with room for the whole node range, or null after a message with nothing left
// allocated. The clamped first_node and last_node are written back to sopt, so later users of the
// options see the range the rows were sized for.
tvk_results *allocate_output_mem(tvk_opts_t *sopt, const tvk_param_t *p) {
  const int nnodes = p->surf[0].num_ixyz;
  if (sopt->last_node >= 1 && sopt->first_node > sopt->last_node) {
    std::fprintf(stderr, "** error : first_node (%d) > last_node (%d)\n", sopt->first_node, sopt->last_node);
    return nullptr;
  }
  if (nnodes < 1) {
    std::fprintf(stderr, "** surf '%s': no nodes to map\n", surf_label(&p->surf[0]));
    return nullptr;
  }
  tvk_results *r = static_cast<tvk_results *>(std::calloc(1, sizeof(tvk_results)));
  if (r == nullptr) {
    std::fprintf(stderr, "** aom: failed to allocate tvk_results struct\n");
    return nullptr;
  }
  if (sopt->first_node < 0) sopt->first_node = 0;
  if (sopt->first_node >= nnodes) sopt->first_node = nnodes - 1;
  // A last_node below 1 stands for the last node of the surface, which is why the order check
  // above ignores it. With 100 nodes, -5 and 0 become 0 and 99 (nalloc 100), while 150 and 200
  // both become 99 (one row).
  if (sopt->last_node < 1 || sopt->last_node >= nnodes) sopt->last_node = nnodes - 1;
  r->nalloc = sopt->last_node - sopt->first_node + 1;
  r->nused = 0;
  const int skip = sopt->skip_cols;
  if (!p->over_steps) {
    // A chosen sub-brick gives one value column, otherwise each sub-brick of the grid parent gets
    // its own.
    r->max_vals = (sopt->gp_index >= 0) ? 1 : DSET_NVALS(p->gpar);
    if (skip & TVK_SKIP_VALS) r->max_vals = 1;
  } else {
    if (skip & TVK_SKIP_VALS) {
      std::fprintf(stderr, "** if SKIP_VALS, cannot compute results over steps\n");
      std::free(r);
      return nullptr;
    }
    r->max_vals = sopt->f_steps;
  }
  bool failed = false;
  r->labels = static_cast<char **>(std::calloc(static_cast<size_t>(r->max_vals), sizeof(char *)));
  if (r->labels == nullptr) {
    std::fprintf(stderr, "** AOM malloc failure\n");
    failed = true;
  }
  r->nlab = r->max_vals;
  r->memory = memory_of(skip, r->max_vals, r->nalloc);
  if (sopt->debug > 1) std::fprintf(stderr, "+d alloc result mem: %d bytes, max_vals = %d\n", r->memory, r->max_vals);
  struct IntCol {
    int bit;
    int **where;
    const char *name;
  };
  const IntCol cols[] = {{TVK_SKIP_NODES, &r->nodes, "nodes"},
                         {TVK_SKIP_VOLIND, &r->volind, "volind"},
                         {TVK_SKIP_I, &r->i, "i"},
                         {TVK_SKIP_J, &r->j, "j"},
                         {TVK_SKIP_K, &r->k, "k"},
                         {TVK_SKIP_NVALS, &r->nvals, "nvals"}};
  // After a failure the remaining allocations are skipped. Their pointers are still null from
  // calloc, so free_tvk_results can take the partial record.
  for (const IntCol &c : cols)
    if (!failed && !(skip & c.bit) && alloc_ints(c.where, r->nalloc, c.name, sopt->debug) != 0) failed = true;
  if (!failed && alloc_vals_list(&r->vals, r->nalloc, r->max_vals, sopt->debug) != 0) failed = true;
  if (failed) {
    std::fprintf(stderr, "** failed tvk_results allocation\n");
    free_tvk_results(r);
    return nullptr;
  }
  return r;
}

// Shrinks the arrays to the nused rows and leaves the value column count alone. When it returns 1
// the record still belongs to the caller and must be released.
int compact_results(tvk_results *r, int skip, int debug) {
  if (r->nused > r->nalloc) {
    std::fprintf(stderr, "** cr: nused (%d) > nalloc (%d) !!\n", r->nused, r->nalloc);
    return 1;
  }
  if (r->nused == r->nalloc) return 0;
  r->nalloc = r->nused;
  // These are the addresses of the fields, since realloc may move a block and the record needs the
  // new pointer.
  int **ints[] = {&r->nodes, &r->volind, &r->i, &r->j, &r->k, &r->nvals};
  const char *names[] = {"nodes", "volind", "i", "j", "k", "nvals"};
  for (int c = 0; c < 6; c++)
    if (*ints[c] != nullptr && realloc_ints(ints[c], r->nused, names[c], debug) != 0) return 1;
  if (r->vals != nullptr && realloc_vals_list(r->vals, r->nused, r->max_vals, debug) != 0) return 1;
  const int newmem = memory_of(skip, r->max_vals, r->nused);
  if (debug > 1) std::fprintf(stderr, "+d compact results: reallocated %d bytes down to %d\n", r->memory, newmem);
  r->memory = newmem;
  return 0;
}

}  // namespace vol2surf_engine_internal

// max_vals and nlab must still be the counts the two lists were allocated with, because they bound
// the loops below.
void free_tvk_results(tvk_results *r) {
  if (r == nullptr) return;
  std::free(r->nodes);
  std::free(r->volind);
  std::free(r->i);
  std::free(r->j);
  std::free(r->k);
  std::free(r->nvals);
  if (r->vals != nullptr) {
    for (int c = 0; c < r->max_vals; c++) std::free(r->vals[c]);
    std::free(r->vals);
  }
  if (r->labels != nullptr) {
    for (int c = 0; c < r->nlab; c++) std::free(r->labels[c]);
    std::free(r->labels);
  }
  std::free(r);
}
