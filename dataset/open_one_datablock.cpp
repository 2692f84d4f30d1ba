// Building a datablock and its disk pointer from header attributes.
#include "dataset/open_one.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "dataset/editing/edit_empty_copy.h"
#include "dataset/attributes.h"
#include "dataset/auxiliary_data.h"
#include "dataset/compression.h"
#include "dataset/disk_delete.h"
#include "dataset/disk_internal.h"
#include "dataset/series/entropy.h"
#include "dataset/formats/nifti_read.h"
#include "dataset/formats/nifti_write.h"
#include "dataset/open_dataset.h"
#include "dataset/purge.h"
#include "dataset/records.h"
#include "dataset/template_spaces.h"
#include "dataset/formats/text_datasets.h"
#include "dataset/formats/time_concatenation.h"
#include "markup/ni_dtable.h"
#include "markup/ni_stat.h"
#include "dataset/file_names.h"
#include "dataset/load.h"
#include "runtime/ni_lists.h"
#include "numeric/floatvec.h"
#include "runtime/environ.h"
#include "runtime/messages.h"
#include "runtime/trace.h"

namespace {

// Settings as last read by THD_init_one_datablock; both count as yes
// until the first read of the process.
int host_order = -1;
// While this is true, THD_datablock_from_atr picks malloc for by-brick datasets of whatever size.
// A direct call of that function uses the value left by the last THD_init_one_datablock.
bool no_mmap = true;
// While this is true, a header without a byte order is accepted without a message.
bool no_order_warn = true;
// Kept for the whole process, so the general advice appears once while the line naming the dataset
// is printed for each one.
bool advice_printed = false;

// Largest believable header: sub-brick and voxel counts that could drive
// an allocation are refused beyond these.
constexpr int64_t kMaxSubBricks = 1000000;

// Splits a string attribute into NUL-terminated pieces (the last may end
// at the attribute's end); returns the number of pieces handed to fn.
template <typename F> void for_each_piece(const THD_ATR *a, int maxpieces, F fn) {
  int k = 0, i = 0;
  // Empty pieces are handed on and counted, which keeps piece k matched to sub-brick k: the
  // characters a, NUL, NUL, c give "a", "" and "c". A NUL at the very end adds no further piece.
  while (i < a->nin && k < maxpieces) {
    int j = i;
    while (j < a->nin && a->ch[j] != '\0') j++;
    fn(k, std::string(a->ch + i, a->ch + j));
    k++;
    i = j + 1;
  }
}

// A new image record equal to im, which must own nothing (no pixels,
// name, file name or comments): a further sub-brick of the same shape and
// kind, made without repeating the checks of the image constructor.
MRI_IMAGE *copy_bare_image(const MRI_IMAGE *im) {
  MRI_IMAGE *out = static_cast<MRI_IMAGE *>(malloc(sizeof(MRI_IMAGE)));
  if (out == nullptr) ORNU_fatal_stop(__func__, "out of memory for a sub-brick image");
  // This is a shallow copy: anything im owned would be shared by two records, and destroying both
  // would free it twice.
  memcpy(out, im, sizeof(MRI_IMAGE));  // padding included, as zeroed by the constructor
  return out;
}

// True when the float's truncation toward zero is an int.
bool int_sized(float f) { return f > -2147483904.0f && f < 2147483648.0f; }

}  // namespace

// Runs at two stages, from THD_datablock_from_atr and later from THD_datablock_apply_atr, so it
// must cope with fields that are already filled. Labels and keywords get their defaults only if
// the arrays are missing, and are then overwritten where the header has text. dblk->nvals must be
// set, since it bounds the sub-brick indexes used here.
void THD_dblk_apply_subbrick_atr(THD_DATABLOCK *dblk, bool use_statsym) {
  const int nv = dblk->nvals;
  if (dblk->brick_lab == nullptr) THD_init_brick_labels(dblk);
  THD_ATR *a = THD_find_char_atr(dblk, "BRICK_LABS");
  if (a != nullptr && a->ch != nullptr) {
    for_each_piece(a, nv, [&](int k, const std::string &s) {
      // An empty piece leaves the present label alone; longer ones are cut to 64 characters.
      if (!s.empty()) THD_store_brick_label(dblk, k, s.substr(0, 64).c_str());
    });
  }
  if (dblk->brick_keywords == nullptr) THD_init_brick_keywords(dblk);
  a = THD_find_char_atr(dblk, "BRICK_KEYWORDS");
  if (a != nullptr && a->ch != nullptr) {
    for_each_piece(a, nv, [&](int k, const std::string &s) {
      if (!s.empty()) THD_store_brick_keywords(dblk, k, s.c_str());
    });
  }
  a = use_statsym ? THD_find_char_atr(dblk, "BRICK_STATSYM") : nullptr;
  // A BRICK_STATSYM with any content replaces BRICK_STATAUX completely: the numeric form is not
  // consulted even for entries that fail to decode.
  if (a != nullptr && a->nin > 0) {
    NI_str_array *sar = NI_decode_string_list(a->ch, ";");
    if (sar != nullptr) {
      // Entries beyond the number of sub-bricks are ignored, and a code outside the known range
      // stores nothing for its sub-brick.
      for (int k = 0; k < sar->num && k < nv; k++) {
        int code = 0;
        float p[3] = {0, 0, 0};
        NI_stat_decode(sar->str[k], &code, &p[0], &p[1], &p[2]);
        if (code >= FIRST_STAT_TYPE && code <= LAST_STAT_TYPE)
          THD_store_brick_stataux(dblk, k, code, NI_stat_param_count(code), p);
      }
      NI_delete_str_array(sar);
    }
  } else {
    a = THD_find_float_atr(dblk, "BRICK_STATAUX");
    // The attribute is a run of records, each with sub-brick index, statistic code, parameter
    // count and then that many parameters. The floats 2, 3, 1, 40, 5, 2, 0 hold two records:
    // sub-brick 2 with code 3 and parameter 40, then sub-brick 5 with code 2 and none.
    if (a != nullptr && a->nin >= 3) {
      int ipos = 0;
      while (a->nin - ipos >= 3) {
        // Each value is range-checked before it is truncated: casting 1e10
        // or a NaN to int is undefined.  A record whose index or code is no
        // int is skipped as one naming no sub-brick; a count beyond the
        // values left uses what is left.
        const float fiv = a->fl[ipos], fcode = a->fl[ipos + 1], fnp = a->fl[ipos + 2];
        const int left = a->nin - ipos - 3;
        int np = 0;
        // With 2 values left, a count of 5 becomes 2. A negative or NaN count fails both tests and
        // stays 0.
        if (fnp >= static_cast<float>(left))
          np = left;
        else if (fnp > 0.0f)
          np = static_cast<int>(fnp);
        if (int_sized(fiv) && int_sized(fcode)) {
          const int iv = static_cast<int>(fiv);
          if (iv >= 0 && iv < nv) THD_store_brick_stataux(dblk, iv, static_cast<int>(fcode), np, a->fl + ipos + 3);
        }
        // Skipped records are stepped over as well, so the next one is read from its proper start.
        // The step is at least 3, which guarantees that the loop ends.
        ipos += np + 3;
      }
    }
  }
  // FDR and MDF curves
  for (int kind = 0; kind < 2; kind++) {
    floatvec ***arr = kind == 0 ? &dblk->brick_fdrcurve : &dblk->brick_mdfcurve;
    const char *fmt = kind == 0 ? "FDRCURVE_%06d" : "MDFCURVE_%06d";
    for (int k = 0; k < nv; k++) {
      char nm[32];
      snprintf(nm, sizeof nm, fmt, k);
      THD_ATR *c = THD_find_float_atr(dblk, nm);
      // A curve is stored as start, step and then samples, so 102 floats give 100 samples. Fewer
      // than 4 floats would leave less than two samples and are passed over.
      if (c == nullptr || c->nin < 4) continue;
      // The pointer array is made when the first curve turns up, so a datablock without curves
      // keeps a null array, and in an array that exists a null entry means no curve for that
      // sub-brick.
      if (*arr == nullptr) *arr = static_cast<floatvec **>(calloc(static_cast<size_t>(nv), sizeof(floatvec *)));
      if (*arr == nullptr) return;
      floatvec *fv = MAKE_floatvec(c->nin - 2);
      if (fv == nullptr || fv->values == nullptr) {
        if (fv != nullptr) free_floatvec(fv);
        continue;  // MAKE_floatvec has printed its error
      }
      fv->x0 = c->fl[0];
      fv->dx = c->fl[1];
      memcpy(fv->values, c->fl + 2, sizeof(float) * static_cast<size_t>(c->nin - 2));
      // A second pass over the same datablock finds the curve of the first one here and has to
      // free it before replacing it.
      if ((*arr)[k] != nullptr) free_floatvec((*arr)[k]);
      (*arr)[k] = fv;
    }
  }
}

// Tests the file name before anything is read, then loads the attributes and has
// THD_datablock_from_atr build the datablock from them. The last path component must contain one
// of the three view names, with something in front of its last '+'.
THD_DATABLOCK *THD_init_one_datablock(const char *dirname, const char *headname) {
  ENTRY("THD_init_one_datablock");
  if (dirname == nullptr || *dirname == '\0' || headname == nullptr || *headname == '\0') RETURN(nullptr);
  const char *last = strrchr(headname, '/');
  last = last ? last + 1 : headname;
  if (strstr(last, "+orig") == nullptr && strstr(last, "+acpc") == nullptr && strstr(last, "+tlrc") == nullptr)
    RETURN(nullptr);
  const char *plus = strrchr(last, '+');
  if (plus == last) RETURN(nullptr);  // empty prefix
  if (strstr(headname, "HEAD") == nullptr) RETURN(nullptr);

  // The host's byte order cannot change, so it is determined once; the two environment settings
  // are read again on each call.
  if (host_order < 0) host_order = mri_short_order();
  no_mmap = ORNU_yesenv("ORNU_NOMMAP");
  no_order_warn = ORNU_yesenv("ORNU_NO_BYTEORDER_WARNING");

  THD_DATABLOCK *dblk = EDIT_empty_datablock();
  // The attributes must be loaded first, because THD_datablock_from_atr refuses a datablock that
  // has none.
  THD_read_all_atr(headname, dblk);
  if (!THD_datablock_from_atr(dblk, dirname, headname)) {
    // The record itself is freed separately from its contents, so both calls are needed.
    THD_delete_datablock(dblk);
    free(dblk);
    RETURN(nullptr);
  }
  RETURN(dblk);
}

// Fills a datablock whose attributes are already loaded. The refusals come before the first change
// to dblk or its disk pointer, so a false result leaves both as they were. After that the order is
// fixed: file names decide the storage mode, the brick array supplies the sizes for choosing the
// memory type, and sub-brick attributes come last. headname may be null.
bool THD_datablock_from_atr(THD_DATABLOCK *dblk, const char *dirname, const char *headname) {
  ENTRY("THD_datablock_from_atr");
  if (dblk == nullptr || dblk->natr <= 0) RETURN(false);
  THD_DISKPTR *dkptr = dblk->diskptr;
  THD_ATR *atr_rank = THD_find_int_atr(dblk, "DATASET_RANK");
  THD_ATR *atr_dimen = THD_find_int_atr(dblk, "DATASET_DIMENSIONS");
  THD_ATR *atr_scene = THD_find_int_atr(dblk, "SCENE_DATA");
  if (atr_rank == nullptr || atr_dimen == nullptr || atr_scene == nullptr) RETURN(false);
  if (atr_rank->nin < 2 || atr_dimen->nin < 3 || atr_scene->nin < 1) RETURN(false);
  const char *hn = headname != nullptr ? headname : "UNKNOWN";

  int view_type = atr_scene->in[0];
  int rank = atr_rank->in[0];
  int nvals = atr_rank->in[1];
  int dims[3] = {atr_dimen->in[0], atr_dimen->in[1], atr_dimen->in[2]};
  if (rank != 3 || nvals < 1 || dims[0] < 1 || dims[1] < 1 || dims[2] < 1) RETURN(false);
  // Sizes that would drive allocations must be believable.
  const int64_t nvox = static_cast<int64_t>(dims[0]) * dims[1] * dims[2];
  if (nvox > MRI_MAX_NVOX || nvals > kMaxSubBricks) {
    ERROR_message("header %s: grid %d x %d x %d with %d sub-bricks is too large to be a dataset", hn, dims[0],
                  dims[1], dims[2], nvals);
    RETURN(false);
  }
  THD_ATR *atr_type = THD_find_int_atr(dblk, "BRICK_TYPES");
  if (atr_type != nullptr) {
    // The kinds are checked here because THD_init_datablock_brick passes them on to the image
    // constructor unchecked.
    for (int i = 0; i < atr_type->nin; i++) {
      int k = atr_type->in[i];
      if (k < 0 || k > MRI_rgba) {
        ERROR_message("header %s: BRICK_TYPES holds the unknown datum kind %d", hn, k);
        RETURN(false);
      }
    }
  }
  dkptr->rank = rank;
  dkptr->nvals = dblk->nvals = nvals;
  for (int i = 0; i < 3; i++) dkptr->dimsizes[i] = dims[i];

  // prefix for the file names
  std::string prefix;
  if (headname == nullptr) {
    prefix = "Unknown";
  } else if (strchr(headname, '+') == nullptr) {
    // A name without any '+' serves as the prefix as it stands, cut to THD_MAX_NAME - 1
    // characters.
    prefix.assign(headname, strnlen(headname, THD_MAX_NAME - 1));
  } else {
    const char *last = strrchr(headname, '/');
    last = last ? last + 1 : headname;
    if (strstr(last, "+orig") || strstr(last, "+acpc") || strstr(last, "+tlrc")) {
      const char *plus = strrchr(last, '+');
      // The prefix is what precedes the last '+' of the file name: "/data/anat+orig.HEAD" gives
      // "anat".
      prefix.assign(last, static_cast<size_t>(plus - last));
    }
  }
  THD_init_diskptr_names(dkptr, dirname, nullptr, prefix.c_str(), view_type, 1);

  // This looks up the brick file by name, so the names must have been set just before. A storage
  // mode that is already set is kept; otherwise an existing brick file takes precedence over a
  // VOLUME_FILENAMES attribute, and with neither the mode stays undefined.
  int code = COMPRESS_filecode(dkptr->brick_name);
  if (dkptr->storage_mode == STORAGE_UNDEFINED && code != COMPRESS_NOFILE) {
    dkptr->storage_mode = STORAGE_BY_BRICK;
  } else if (dkptr->storage_mode == STORAGE_UNDEFINED && headname != nullptr &&
             THD_find_char_atr(dblk, "VOLUME_FILENAMES") != nullptr) {
    dkptr->storage_mode = STORAGE_BY_VOLUMES;
    dblk->malloc_type = DATABLOCK_MEM_MALLOC;
  }

  // scale factors (set before the bricks so the template path keeps them)
  free(dblk->brick_fac);
  // The zeros matter: a sub-brick without a factor in the header keeps 0, which THD_dset_is_scaled
  // counts as unscaled. With 5 sub-bricks and 3 factors, the last two stay 0.
  dblk->brick_fac = static_cast<float *>(calloc(static_cast<size_t>(nvals), sizeof(float)));
  THD_ATR *atr_flt = THD_find_float_atr(dblk, "BRICK_FLOAT_FACS");
  if (atr_flt != nullptr && !ORNU_yesenv("ORNU_IGNORE_BRICK_FLTFAC")) {
    int n = nvals < atr_flt->nin ? nvals : atr_flt->nin;
    for (int i = 0; i < n; i++) dblk->brick_fac[i] = atr_flt->fl[i];
  }

  // Without BRICK_TYPES the sub-bricks are taken as shorts. The images must exist before the code
  // below, which asks for their kinds and for total_bytes.
  if (atr_type == nullptr)
    THD_init_datablock_brick(dblk, MRI_short, nullptr);
  else
    THD_init_datablock_brick(dblk, atr_type->nin, atr_type->in);
  if (!THD_bricks_same_type(dblk)) fprintf(stderr, "\n** WARNING: File %s has mixed-type sub-bricks. ", hn);

  THD_ATR *atr_bo = THD_find_char_atr(dblk, "BYTEORDER_STRING");
  // A recorded byte order replaces the one in the disk pointer; an unknown word leaves that one in
  // force. If none is recorded, the message is limited to brick files whose first sub-brick is not
  // of bytes, since single bytes have no order.
  if (atr_bo != nullptr && atr_bo->nin > 0) {
    if (strncmp(atr_bo->ch, "LSB_FIRST", 9) == 0) dkptr->byte_order = LSB_FIRST;
    else if (strncmp(atr_bo->ch, "MSB_FIRST", 9) == 0) dkptr->byte_order = MSB_FIRST;
    else fprintf(stderr, "*** Unknown %s found in dataset %s\n", "BYTEORDER_STRING", hn);
  } else if (!no_order_warn && DBLK_BRICK_TYPE(dblk, 0) != MRI_byte &&
             dkptr->storage_mode == STORAGE_BY_BRICK) {
    if (!advice_printed) {
      fprintf(stderr, "\n*** The header-editing program can record the byte order in a header that lacks it.\n");
      advice_printed = true;
    }
    const char *on = dkptr->byte_order == LSB_FIRST ? "LSB_FIRST"
                     : dkptr->byte_order == MSB_FIRST ? "MSB_FIRST" : "Illegal Value";
    fprintf(stderr, " ** Dataset %s: assuming byteorder %s\n", hn, on);
  }

  if (dkptr->storage_mode == STORAGE_BY_BRICK) {
    // Mapping is meant for big files: four sub-bricks of 64 x 64 x 30 shorts make 983040 bytes and
    // are malloced, a fifth brings 1228800 and allows mapping. Mapped bytes must be usable as they
    // lie on disk, so a compressed file, a byte order that differs from the host's or an unknown
    // host order forces malloc again.
    dblk->malloc_type = dblk->total_bytes >= 1000000 ? DATABLOCK_MEM_MMAP : DATABLOCK_MEM_MALLOC;
    if (code >= 0 || (host_order > 0 && dkptr->byte_order != host_order) || host_order < 0 || no_mmap)
      dblk->malloc_type = DATABLOCK_MEM_MALLOC;
  }

  // Defaults are set first, so that sub-bricks for which the header has no text still have an
  // entry.
  THD_init_brick_labels(dblk);
  THD_init_brick_keywords(dblk);
  THD_dblk_apply_subbrick_atr(dblk, true);
  RETURN(true);
}

// Builds one image record without pixels for each sub-brick and adds up the byte counts. nvals and
// the grid in the disk pointer must be set before. Arguments are checked first, so a refused call
// leaves an existing brick array alone.
void THD_init_datablock_brick(THD_DATABLOCK *dblk, int ntype, void *btype) {
  ENTRY("THD_init_datablock_brick");
  if (!ISVALID_DATABLOCK(dblk)) EXRETURN;
  THD_DATABLOCK *pblk = nullptr;
  const int *itype = nullptr;
  if (ntype < 0) {
    if (btype == nullptr) EXRETURN;
    pblk = static_cast<THD_DATABLOCK *>(btype);
    if (!ISVALID_DATABLOCK(pblk)) EXRETURN;
  } else if (btype != nullptr) {
    if (ntype == 0) EXRETURN;
    itype = static_cast<const int *>(btype);
  }
  const int nvals = dblk->nvals;
  if (nvals < 1) EXRETURN;
  const int nx = dblk->diskptr->dimsizes[0], ny = dblk->diskptr->dimsizes[1], nz = dblk->diskptr->dimsizes[2];

  // An array that is already there is reused without a size check, so it must have room for nvals
  // entries.
  if (dblk->brick_bytes == nullptr)
    dblk->brick_bytes = static_cast<int64_t *>(calloc(static_cast<size_t>(nvals), sizeof(int64_t)));
  // Existing factors are kept, which is how those read by THD_datablock_from_atr survive. A
  // template's factors are copied only into a new array, and sub-bricks beyond the template's
  // count get 0.
  if (dblk->brick_fac == nullptr) {
    dblk->brick_fac = static_cast<float *>(calloc(static_cast<size_t>(nvals), sizeof(float)));
    if (pblk != nullptr && pblk->brick_fac != nullptr)
      for (int i = 0; i < nvals && i < pblk->nvals; i++) dblk->brick_fac[i] = pblk->brick_fac[i];
  }
  dblk->total_bytes = 0;
  if (dblk->brick != nullptr) DESTROY_IMARR(dblk->brick);
  INIT_IMARR(dblk->brick);
  MRI_IMAGE *prev = nullptr;
  for (int k = 0; k < nvals; k++) {
    // A list shorter than the number of sub-bricks repeats its last kind: kinds 0, 1 over four
    // sub-bricks give 0, 1, 1, 1. A template datablock is extended the same way.
    int kind;
    if (pblk != nullptr) kind = (k < pblk->nvals) ? DBLK_BRICK_TYPE(pblk, k) : DBLK_BRICK_TYPE(pblk, pblk->nvals - 1);
    else if (itype != nullptr) kind = itype[k < ntype ? k : ntype - 1];
    else kind = ntype;
    // A brick of the same kind as the one before is a copy of that record.
    MRI_IMAGE *qim =
        (prev != nullptr && prev->kind == kind) ? copy_bare_image(prev) : mri_new_3D_nodata(nx, ny, nz, kind);
    // Only the direct predecessor is compared, so the kinds 0, 1, 0 call the constructor three
    // times, while a uniform dataset calls it once.
    prev = qim;
    ADDTO_IMARR(dblk->brick, qim);
    // The cast comes before the product so that it is computed in 64 bits: 600 million voxels of 4
    // bytes are 2.4 billion bytes, more than an int holds.
    dblk->brick_bytes[k] = static_cast<int64_t>(qim->pixel_size) * qim->nvox;
    dblk->total_bytes += dblk->brick_bytes[k];
  }
  EXRETURN;
}

// Factors of 0 and 1 both mean that the stored values are used as they are. The first other
// factor, NaN included, gives 1: for 0, 1, 0.5 the loop stops at the third. An invalid dataset or
// one without factors counts as unscaled.
int THD_dset_is_scaled(THD_3DIM_DATASET *dset) {
  if (!ISVALID_DSET(dset) || dset->dblk->brick_fac == nullptr) return 0;
  for (int i = 0; i < dset->dblk->nvals; i++) {
    float f = dset->dblk->brick_fac[i];
    if (std::isnan(f) || (f != 0.0f && f != 1.0f)) return 1;
  }
  return 0;
}
