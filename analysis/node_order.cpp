/*
 * Matches rows of surface datasets by node index and moves stored values into a shared node order.
 * A list comes from THD_row_nodes, is checked by THD_node_list_problem, and goes to
 * THD_node_order, which turns two lists into a row mapping that THD_reorder_node_rows applies. The
 * check belongs first, because THD_node_order does not look for duplicates itself. Only the last
 * step changes a dataset.
 */
#include "analysis/node_order.h"

#include <cstdlib>
#include <cstring>
#include <unordered_map>

#include "dataset/records.h"
#include "image/mri_image.h"

bool THD_carries_node_list(const THD_3DIM_DATASET *ds) {
  if (ds == nullptr || ds->dblk == nullptr || ds->daxes == nullptr) return false;
  const THD_DATABLOCK *blk = ds->dblk;
  // A list whose length differs from the voxel count is ignored, and THD_row_nodes then numbers
  // the rows from 0.
  return blk->node_list != nullptr && blk->nnodes > 0 && blk->nnodes == DSET_NVOX(ds);
}

std::vector<int> THD_row_nodes(const THD_3DIM_DATASET *ds, bool *carried) {
  std::vector<int> nodes;
  if (carried) *carried = false;
  if (ds == nullptr || ds->dblk == nullptr || ds->daxes == nullptr) return nodes;
  const int64_t rows = DSET_NVOX(ds);
  const THD_DATABLOCK *blk = ds->dblk;
  if (THD_carries_node_list(ds)) {
    nodes.assign(blk->node_list, blk->node_list + blk->nnodes);
    if (carried) *carried = true;
    return nodes;
  }
  nodes.resize(static_cast<size_t>(rows));
  for (int64_t r = 0; r < rows; r++) nodes[static_cast<size_t>(r)] = static_cast<int>(r);
  return nodes;
}

std::string THD_node_list_problem(const std::vector<int> &nodes) {
  std::unordered_map<int, size_t> seen;
  seen.reserve(nodes.size());
  char t[160];
  for (size_t r = 0; r < nodes.size(); r++) {
    if (nodes[r] < 0) {
      snprintf(t, sizeof t, "node index %d at row %zu is negative", nodes[r], r);
      return t;
    }
    // emplace keeps the first row stored for a node, so a repeat can report both rows.
    auto [it, fresh] = seen.emplace(nodes[r], r);
    if (!fresh) {
      snprintf(t, sizeof t, "node %d is listed at rows %zu and %zu", nodes[r], it->second, r);
      return t;
    }
  }
  return "";
}

std::string THD_node_order(const std::vector<int> &ref, const std::vector<int> &nodes, std::vector<int> &rows) {
  char t[160];
  if (ref.size() != nodes.size()) {
    snprintf(t, sizeof t, "%zu nodes instead of %zu", nodes.size(), ref.size());
    return t;
  }
  std::unordered_map<int, int> row_of;
  row_of.reserve(nodes.size());
  for (size_t r = 0; r < nodes.size(); r++) row_of.emplace(nodes[r], static_cast<int>(r));
  rows.resize(ref.size());
  for (size_t i = 0; i < ref.size(); i++) {
    auto it = row_of.find(ref[i]);
    if (it == row_of.end()) {
      snprintf(t, sizeof t, "no value for node %d", ref[i]);
      return t;
    }
    // With ref {5, 7, 9} and nodes {9, 5, 7}, rows becomes {1, 2, 0}: node 5 sits at row 1 of
    // nodes.
    rows[i] = it->second;
  }
  return "";
}

bool THD_reorder_node_rows(THD_3DIM_DATASET *ds, const std::vector<int> &rows, const std::vector<int> &nodes) {
  if (ds == nullptr || ds->dblk == nullptr || ds->daxes == nullptr) return false;
  const size_t n = static_cast<size_t>(DSET_NVOX(ds));
  if (rows.size() != n || nodes.size() != n) return false;
  // Every check, and the allocation below, comes before the first write, so a false return leaves
  // ds as it was.
  for (int k = 0; k < DSET_NVALS(ds); k++)
    if (DSET_ARRAY(ds, k) == nullptr || mri_kind_bytes(DSET_BRICK_TYPE(ds, k)) <= 0) return false;
  for (int r : rows)
    if (r < 0 || static_cast<size_t>(r) >= n) return false;
  int *list = static_cast<int *>(std::malloc(sizeof(int) * n));
  if (list == nullptr) return false;
  std::memcpy(list, nodes.data(), sizeof(int) * n);
  std::vector<unsigned char> moved;
  for (int k = 0; k < DSET_NVALS(ds); k++) {
    const size_t sz = static_cast<size_t>(mri_kind_bytes(DSET_BRICK_TYPE(ds, k)));
    auto *data = static_cast<unsigned char *>(DSET_ARRAY(ds, k));
    // Rows are gathered in a scratch buffer as raw bytes, whatever the value type; permuting in
    // place would overwrite rows still to be read.
    moved.resize(n * sz);
    for (size_t i = 0; i < n; i++) std::memcpy(moved.data() + i * sz, data + static_cast<size_t>(rows[i]) * sz, sz);
    std::memcpy(data, moved.data(), n * sz);
  }
  THD_DATABLOCK *blk = ds->dblk;
  // The datablock takes ownership of the malloc'd list here, replacing the one just freed.
  std::free(blk->node_list);
  blk->node_list = list;
  blk->nnodes = static_cast<int>(n);
  return true;
}
