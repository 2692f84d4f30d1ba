/*
 * Takes a dataset apart in a fixed order: files if asked for, time axis, datablock, value labels,
 * owned texts and last the kill list. THD_delete_3dim_dataset hands the bricks and per-volume
 * arrays to THD_delete_datablock, and neither frees the record it was given. The file names are
 * read from the disk record before the datablock that leads to it is torn down.
 */
#include "dataset/disk_delete.h"

#include <cstdio>
#include <cstdlib>

#include <unistd.h>

#include "dataset/compression.h"
#include "dataset/series/entropy.h"
#include "dataset/formats/nifti_read.h"
#include "dataset/formats/nifti_write.h"
#include "dataset/open_dataset.h"
#include "dataset/purge.h"
#include "dataset/records.h"
#include "dataset/template_spaces.h"
#include "dataset/template_spaces.h"
#include "dataset/formats/text_datasets.h"
#include "dataset/formats/time_concatenation.h"
#include "markup/ni_dtable.h"
#include "markup/ni_stat.h"
#include "dataset/disk_internal.h"
#include "dataset/file_system.h"
#include "numeric/floatvec.h"
#include "runtime/trace.h"

void THD_delete_3dim_dataset(THD_3DIM_DATASET *dset, bool kill_files) {
  ENTRY("THD_delete_3dim_dataset");
  if (!ISVALID_DSET(dset)) EXRETURN;
  THD_DISKPTR *dk = dset->dblk->diskptr;
  if (kill_files && ISVALID_DISKPTR(dk)) {
    int m = dk->storage_mode;
    // The range test depends on the order of the storage constants from STORAGE_BY_MINC to
    // STORAGE_BY_NIFTI. Files of these foreign formats stay on disk even with kill_files set.
    bool foreign = (m >= STORAGE_BY_MINC && m <= STORAGE_BY_NIFTI) || m == STORAGE_BY_ZARL ||
                   m == STORAGE_BY_NI_SURF_DSET || m == STORAGE_BY_GIFTI;
    if (!foreign) {
      STATUS("killing files");
      unlink(dk->header_name);
      COMPRESS_unlink(dk->brick_name);
    }
  }
  if (ISVALID_TIMEAXIS(dset->taxis)) {
    STATUS("destroy taxis");
    // The slice offsets are reached through the time axis, so they go first.
    free(dset->taxis->toff_sl);
    free(dset->taxis);
    dset->taxis = nullptr;
  }
  THD_delete_datablock(dset->dblk);
  if (dset->value_labels != nullptr) {
    Dtable_destroy(dset->value_labels);
    dset->value_labels = nullptr;
  }
  // Texts the record owns outright (freed here unless the kill list has them).
  for (void **pp : {reinterpret_cast<void **>(&dset->keywords), reinterpret_cast<void **>(&dset->tcat_list),
                    reinterpret_cast<void **>(&dset->tcat_nvals)}) {
    // A text on the kill list is left to THD_kill_all below; freeing it here as well would free it
    // twice.
    if (*pp != nullptr && !THD_kill_contains(&dset->kill_list, *pp)) free(*pp);
    *pp = nullptr;
  }
  STATUS("KILL_KILL");
  THD_kill_all(&dset->kill_list);
  EXRETURN;
}

void THD_delete_datablock(THD_DATABLOCK *dblk) {
  ENTRY("THD_delete_datablock");
  if (!ISVALID_DATABLOCK(dblk)) EXRETURN;
  dblk->locked = 0;
  if (dblk->brick != nullptr) {
    // The way the data was allocated decides how it is released. The purge works through the
    // datablock, so it runs while the image array is still there.
    int mt = dblk->malloc_type;
    if (mt == DATABLOCK_MEM_MALLOC || mt == DATABLOCK_MEM_MMAP) {
      STATUS("call purge");
      THD_purge_datablock(dblk, DATABLOCK_MEM_ANY);
      STATUS("destroy imarr");
      DESTROY_IMARR(dblk->brick);
    } else if (mt == DATABLOCK_MEM_SHARED) {
      // the shared segment and its images stay as they are
    } else {
      STATUS("count bricks");
      if (THD_count_databricks(dblk) > 0) {
        fprintf(stderr, "** attempt to delete non-NULL unknown type of datablock **\n");
        // Without knowing how the data was allocated, the images are left alone and just the array
        // holding them is let go.
        FREE_IMARR(dblk->brick);
      } else {
        // No brick holds data (a header whose brick file is not there yet):
        // the image records themselves are freed, not left behind.
        DESTROY_IMARR(dblk->brick);
      }
    }
  }
  STATUS("free brick_ stuff");
  free(dblk->brick_fac);
  dblk->brick_fac = nullptr;
  free(dblk->brick_bytes);
  dblk->brick_bytes = nullptr;
  if (dblk->brick_lab != nullptr) {
    // nvals must still be the count these arrays were made with, as it bounds this loop and the
    // ones below.
    for (int i = 0; i < dblk->nvals; i++) free(dblk->brick_lab[i]);
    free(dblk->brick_lab);
    dblk->brick_lab = nullptr;
  }
  if (dblk->brick_keywords != nullptr) {
    for (int i = 0; i < dblk->nvals; i++) free(dblk->brick_keywords[i]);
    free(dblk->brick_keywords);
    dblk->brick_keywords = nullptr;
  }
  free(dblk->brick_statcode);
  dblk->brick_statcode = nullptr;
  if (dblk->brick_stataux != nullptr) {
    for (int i = 0; i < dblk->nvals; i++) free(dblk->brick_stataux[i]);
    free(dblk->brick_stataux);
    dblk->brick_stataux = nullptr;
  }
  for (floatvec ***arr : {&dblk->brick_fdrcurve, &dblk->brick_mdfcurve}) {
    if (*arr == nullptr) continue;
    for (int i = 0; i < dblk->nvals; i++) {
      if ((*arr)[i] != nullptr) {
        free_floatvec((*arr)[i]);
      }
    }
    free(*arr);
    *arr = nullptr;
  }
  if (dblk->master_count > 0 && dblk->master_index != nullptr && dblk->master_bytes != nullptr) {
    free(dblk->master_index);
    free(dblk->master_bytes);
    dblk->master_index = nullptr;
    dblk->master_bytes = nullptr;
  }
  if (dblk->nnodes > 0 && dblk->node_list != nullptr) {
    free(dblk->node_list);
    dblk->node_list = nullptr;
    dblk->nnodes = 0;
  }
  STATUS("KILL_KILL");
  // This runs after the fields freed by name above, so none of those may be on the list.
  THD_kill_all(&dblk->kill_list);
  STATUS("free attributes");
  free(dblk->atr);
  dblk->atr = nullptr;
  // Zero counts keep later loops over the attributes away from the freed array.
  dblk->natr = dblk->natr_alloc = 0;
  EXRETURN;
}
