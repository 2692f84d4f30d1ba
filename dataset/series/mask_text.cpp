/*
 * Converts voxel masks to and from compressed printable text, and builds a mask from a string that
 * may name a dataset, name a file or be the text itself. Encoding packs the bytes into bits,
 * compresses them to Base64 and ends the text with the voxel count. Decoding reads that count
 * first, because it sets how many bits are unpacked. THD_create_mask tries the three readings in
 * that order; a dataset that opens but yields no mask ends the search.
 */
#include "dataset/series/mask_text.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "dataset/disk_delete.h"
#include "dataset/open_one.h"
#include "dataset/series/mask.h"
#include "image/zz_compress.h"
#include "runtime/environ.h"
#include "runtime/file_system.h"
#include "runtime/messages.h"
#include "runtime/trace.h"

namespace {

constexpr size_t kLongestDatasetName = 5095;

// The position of the '=' that precedes the count, or null.
const char *count_marker(const char *text) {
  // In a text of 20 or more characters only the last 16 are searched, enough for "===" and a
  // ten-digit count. A 21-character text ending in "===10" is searched from index 5 and gives
  // index 18. Shorter texts are searched from index 3, so callers first make sure there are at
  // least 7 characters.
  const size_t len = strlen(text);
  const size_t a = (len < 20) ? 4 : len - 15;
  const char *from = text + (a - 1);
  const char *last = nullptr;
  for (const char *p = from; *p != '\0'; p++)
    if (*p == '=') last = p;
  return last;
}

}  // namespace

uint8_t *THD_mask_pack_bits(int n, const uint8_t *mask) {
  if (mask == nullptr || n <= 0) return nullptr;
  const size_t nb = (size_t(n) + 7) / 8;
  uint8_t *bits = static_cast<uint8_t *>(calloc(nb, 1));
  if (bits == nullptr) return nullptr;
  for (int v = 0; v < n; v++)
    if (mask[v]) bits[v / 8] |= uint8_t(1u << (v % 8));
  return bits;
}

uint8_t *THD_mask_unpack_bits(int n, const uint8_t *bits) {
  if (bits == nullptr || n <= 0) return nullptr;
  uint8_t *mask = static_cast<uint8_t *>(calloc(size_t(n), 1));
  if (mask == nullptr) return nullptr;
  for (int v = 0; v < n; v++) mask[v] = (bits[v / 8] >> (v % 8)) & 1u;
  return mask;
}

char *THD_mask_to_text(int n, const uint8_t *mask) {
  uint8_t *bits = THD_mask_pack_bits(n, mask);
  if (bits == nullptr) return nullptr;
  char *b64 = zz_compress_b64(int((size_t(n) + 7) / 8), bits, 72);
  free(bits);
  if (b64 == nullptr) return nullptr;
  const size_t len = strlen(b64);
  // The count is written from position len - 1, which leaves 17 bytes of the enlarged block;
  // "===", ten digits and the terminator need 14.
  char *out = static_cast<char *>(realloc(b64, len + 16));
  if (out == nullptr) {
    free(b64);
    return nullptr;
  }
  // The final line feed becomes "===" and the count.
  snprintf(out + (len > 0 ? len - 1 : 0), 17, "===%d", n);
  return out;
}

int THD_mask_text_voxel_count(const char *text) {
  if (text == nullptr || strlen(text) < 7) return 0;
  const char *eq = count_marker(text);
  if (eq == nullptr) return 0;
  return int(strtol(eq + 1, nullptr, 10));
}

uint8_t *THD_mask_from_text(const char *text, int *nvox) {
  if (text == nullptr || nvox == nullptr || strlen(text) < 7) return nullptr;
  if (count_marker(text) == nullptr) return nullptr;
  const int n = THD_mask_text_voxel_count(text);
  if (n <= 0) return nullptr;
  char *bytes = nullptr;
  const int nb = zz_uncompress_b64(text, &bytes);
  // A text whose data cannot hold its count is corrupt: refused rather than
  // read past the decoded bytes.
  if (nb <= 0 || bytes == nullptr || size_t(nb) < (size_t(n) + 7) / 8) {
    free(bytes);
    return nullptr;
  }
  uint8_t *mask = THD_mask_unpack_bits(n, reinterpret_cast<const uint8_t *>(bytes));
  free(bytes);
  if (mask != nullptr) *nvox = n;
  return mask;
}

THD_byte_mask *THD_create_mask(const char *spec) {
  ENTRY("THD_create_mask");
  if (spec == nullptr || spec[0] == '\0') RETURN(nullptr);
  const size_t L = strlen(spec);
  THD_byte_mask *bm = static_cast<THD_byte_mask *>(calloc(1, sizeof(THD_byte_mask)));
  if (bm == nullptr) RETURN(nullptr);
  if (L <= kLongestDatasetName) {
    THD_3DIM_DATASET *ds = THD_open_one_dataset(spec);
    if (ds != nullptr) {
      bm->nvox = ds->daxes->nxx * ds->daxes->nyy * ds->daxes->nzz;
      // A lower bound of 1 above an upper bound of 0 switches the range test off, so negative
      // values count as well.
      bm->mask = THD_makemask(ds, 0, 1.0f, 0.0f);
      THD_delete_3dim_dataset(ds, false);
      free(ds);
      if (bm->mask == nullptr) {
        ERROR_message("Can't make mask from dataset '%s'", spec);
        free(bm);
        RETURN(nullptr);
      }
      RETURN(bm);
    }
  }
  char *contents = nullptr;
  if (THD_is_file(spec)) {
    contents = ORNU_suck_file(spec);
    // A file that can't be read is treated as an empty text, so its name is not parsed as mask
    // text below and the error branch is reached.
    if (contents == nullptr) contents = static_cast<char *>(calloc(1, 1));
  }
  const char *text = (contents != nullptr) ? contents : spec;
  const bool has_eq = strchr(text, '=') != nullptr;
  if (has_eq) {
    int n = 0;
    uint8_t *m = THD_mask_from_text(text, &n);
    if (m != nullptr) {
      bm->nvox = n;
      bm->mask = m;
      free(contents);
      RETURN(bm);
    }
  }
  if (L <= kLongestDatasetName) {
    if (has_eq)
      ERROR_message("Failed to open mask from '%s'", spec);
    else
      ERROR_message("Failed to open mask '%s'", spec);
  } else if (has_eq) {
    ERROR_message("Can't make mask from string '%.16s' %s", text, strlen(text) < 17 ? " " : "...");
  } else {
    ERROR_message("Don't understand mask string '%.16s'", text);
  }
  free(contents);
  free(bm);
  RETURN(nullptr);
}
