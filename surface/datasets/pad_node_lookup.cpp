/*
 * Opens the named dataset, scans the node-index list of its data block for the largest entry and
 * releases the dataset again; *max_node is written just before the successful return, so a failure
 * leaves it untouched.
 */
#include "surface/datasets/pad_node_lookup.h"

#include <cstdlib>

#include "dataset/disk_delete.h"
#include "dataset/open_dataset.h"
#include "dataset/records.h"

int PLIV_pad_node_lookup(const char *dset_name, int *max_node) {
  if (dset_name == nullptr || max_node == nullptr) return 0;
  THD_3DIM_DATASET *dset = THD_open_dataset(dset_name);
  if (dset == nullptr) return 0;
  int mx = -1;
  const THD_DATABLOCK *blk = dset->dblk;
  if (blk != nullptr && blk->node_list != nullptr)
    for (int i = 0; i < blk->nnodes; ++i)
      if (blk->node_list[i] > mx) mx = blk->node_list[i];
  THD_delete_3dim_dataset(dset, false);
  std::free(dset);
  *max_node = mx;
  return 1;
}
