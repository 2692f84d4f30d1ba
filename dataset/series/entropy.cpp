/*
 * Measures the Shannon entropy, in bits per word, of data read as 16-bit words. Counts gather in
 * one table and a running total shared by all routines here, so one measurement can be in progress
 * at a time. The order is reset, count any number of buffers, compute, free.
 */
#include "dataset/series/entropy.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "dataset/file_system.h"
#include "dataset/load.h"
#include "dataset/series/mask.h"

namespace {

std::vector<int64_t> *table = nullptr;
int64_t total = 0;

}  // namespace

void ENTROPY_table_reset(void) {
  if (table == nullptr)
    table = new std::vector<int64_t>(65536, 0);
  else
    std::fill(table->begin(), table->end(), 0);
  total = 0;
}

void ENTROPY_table_free(void) {
  delete table;
  table = nullptr;
  total = 0;
}

void ENTROPY_count_words(int64_t nbytes, const void *data) {
  if (nbytes < 2 || data == nullptr) return;
  // Counting without a prior reset starts a fresh table.
  if (table == nullptr) ENTROPY_table_reset();
  const int64_t nw = nbytes / 2;
  const uint8_t *b = static_cast<const uint8_t *>(data);
  std::vector<int64_t> &t = *table;
  for (int64_t i = 0; i < nw; i++) {
    uint16_t w;
    // memcpy reads the word without requiring data to be aligned. An odd last byte is ignored: 5
    // bytes give 2 words.
    memcpy(&w, b + 2 * i, 2);
    t[w]++;
  }
  total += nw;
}

double ENTROPY_bits(void) {
  if (table == nullptr || total <= 0) return 0.0;
  double s = 0.0;
  for (int64_t c : *table)
    if (c > 0) s += (double)c * std::log((double)c);
  const double n = (double)total;
  // Equals log2(n) - sum(c*log2(c))/n. Two words seen twice each give (4 ln 2 - 8 ln 2)/(-4 ln 2)
  // = 1 bit.
  return (s - n * std::log(n)) / (-n * std::log(2.0));
}

double ENTROPY_datablock(THD_DATABLOCK *blk) {
  // Discards any count already under way.
  ENTROPY_table_reset();
  double h = 0.0;
  if (blk != nullptr && blk->nvals > 0 && blk->brick != nullptr) {
    for (int iv = 0; iv < blk->nvals; iv++) {
      MRI_IMAGE *im = DBLK_BRICK(blk, iv);
      const void *arr = mri_data_pointer(im);
      int64_t nb = (blk->brick_bytes != nullptr) ? blk->brick_bytes[iv] : 0;
      // Never read past the pixel array, whatever the byte count says.
      if (im != nullptr && nb > im->nvox * im->pixel_size) nb = im->nvox * im->pixel_size;
      if (arr != nullptr) ENTROPY_count_words(nb, arr);
    }
    h = ENTROPY_bits();
  }
  ENTROPY_table_free();
  return h;
}

double ENTROPY_of_dataset(THD_3DIM_DATASET *dset) {
  if (!THD_mask_dset_ok(dset)) return 0.0;
  THD_load_datablock(dset->dblk);
  if (THD_count_databricks(dset->dblk) != DSET_NVALS(dset)) return 0.0;
  return ENTROPY_datablock(dset->dblk);
}
