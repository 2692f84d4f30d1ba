// Applying the dataset-level header attributes to a dataset record, and
// affine warps from 3x4 matrices.
#include "dataset/open_one.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "dataset/attributes.h"
#include "dataset/auxiliary_data.h"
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
#include "nifti2_io.h"
#include "runtime/trace.h"

namespace {

// The block is zeroed and handed to the dataset's kill list at once, so callers keep only a
// borrowed pointer and must not free it themselves; THD_WarpData_From_Matvec12 drops one through
// THD_kill_one instead. Null means the allocation failed and nothing was registered.
template <typename T> T *new_owned(THD_3DIM_DATASET *dset) {
  T *p = static_cast<T *>(calloc(1, sizeof(T)));
  if (p != nullptr) THD_kill_add(&dset->kill_list, p);
  return p;
}

// Copies at most room-1 bytes of a string attribute (stopping at a NUL).
void copy_atr_text(char *dst, size_t room, const THD_ATR *a) {
  // The count stops at the attribute's end, at room-1 or at the first NUL, whichever comes first.
  // With room 5 and the text "abcdefg", n ends at 4, "abcd" is copied and the NUL goes to dst[4].
  // room must be at least 1, because the terminator is written even for an empty text.
  size_t n = 0;
  while (n < static_cast<size_t>(a->nin) && n + 1 < room && a->ch[n] != '\0') n++;
  memcpy(dst, a->ch, n);
  dst[n] = '\0';
}

// The copy treats the 30 floats behind map_kind as one run, so it depends on THD_lmap being an int
// followed directly by two 3x3 matrices and four 3-vectors (9 + 9 + 4 * 3 = 30). Adding or
// reordering fields there changes what header data mean. v must hold at least 30 floats.
void fill_lmap(THD_lmap *m, const float *v) {
  m->map_kind = 0;
  memcpy(reinterpret_cast<char *>(m) + sizeof(int), v, 30 * sizeof(float));
}

}  // namespace

// Copies each known attribute of the datablock into the matching field of the dataset. The axes
// must be set up beforehand, since marker validity and the slice geometry of the time axis are
// taken from them; without axes or sub-bricks the call changes nothing. Order matters inside too:
// parent id codes are read before parent names, and both before the warp.
void THD_datablock_apply_atr(THD_3DIM_DATASET *dset) {
  ENTRY("THD_datablock_apply_atr");
  if (!ISVALID_DSET(dset) || dset->dblk->nvals < 1 || dset->daxes == nullptr) EXRETURN;
  THD_DATABLOCK *blk = dset->dblk;
  THD_DATAXES *daxes = dset->daxes;
  THD_ATR *a;

  // sub-brick labels, keywords, statistics and curves
  {
    THD_ATR *dk = THD_find_char_atr(blk, "DATASET_KEYWORDS");
    if (dk != nullptr) {
      // The old text is dropped even if the new attribute carries no characters, which leaves
      // keywords null. The new buffer has nin + 1 bytes, so the copy is cut only at an embedded
      // NUL.
      free(dset->keywords);
      dset->keywords = nullptr;
      if (dk->ch != nullptr) {
        dset->keywords = static_cast<char *>(malloc(static_cast<size_t>(dk->nin) + 1));
        if (dset->keywords != nullptr) copy_atr_text(dset->keywords, static_cast<size_t>(dk->nin) + 1, dk);
      }
    }
  }
  // With false, statistic codes come from the numeric BRICK_STATAUX and BRICK_STATSYM is not
  // looked at, unlike the call in THD_datablock_from_atr.
  THD_dblk_apply_subbrick_atr(blk, false);

  // identifier codes and parent names
  if ((a = THD_find_char_atr(blk, "IDCODE_STRING")) != nullptr) copy_atr_text(dset->idcode.str, MAX_IDCODE, a);
  if ((a = THD_find_char_atr(blk, "IDCODE_DATE")) != nullptr) copy_atr_text(dset->idcode.date, MAX_IDDATE, a);
  if ((a = THD_find_char_atr(blk, "IDCODE_ANAT_PARENT")) != nullptr)
    copy_atr_text(dset->anat_parent_idcode.str, MAX_IDCODE, a);
  if ((a = THD_find_char_atr(blk, "IDCODE_WARP_PARENT")) != nullptr)
    copy_atr_text(dset->warp_parent_idcode.str, MAX_IDCODE, a);
  // A parent's name is taken only while its id code is still empty, so the id code has to be read
  // first. The warp parent below follows the same rule.
  if ((a = THD_find_char_atr(blk, "ANATOMY_PARENTNAME")) != nullptr && dset->anat_parent_idcode.str[0] == '\0')
    copy_atr_text(dset->anat_parent_name, THD_MAX_NAME, a);
  if ((a = THD_find_char_atr(blk, "WARP_PARENTNAME")) != nullptr && dset->warp_parent_idcode.str[0] == '\0')
    copy_atr_text(dset->warp_parent_name, THD_MAX_NAME, a);
  if ((a = THD_find_char_atr(blk, "DATASET_NAME")) != nullptr) copy_atr_text(dset->self_name, THD_MAX_NAME, a);

  // markers
  THD_ATR *axyz = THD_find_float_atr(blk, "MARKS_XYZ");
  THD_ATR *alab = THD_find_char_atr(blk, "MARKS_LAB");
  // The two minimums have to cover what the loop reads: three floats and MARKS_MAXLAB characters
  // for each of the MARKS_MAXNUM markers. Changing those constants means changing the numbers
  // here.
  if (axyz != nullptr && alab != nullptr && axyz->nin >= 30 && alab->nin >= 200) {
    // A marker set that already exists is refilled in place, so applying the attributes again does
    // not add a second one to the kill list.
    if (dset->markers == nullptr) dset->markers = new_owned<THD_MARKER_SET>(dset);
    THD_MARKER_SET *mk = dset->markers;
    if (mk != nullptr) {
      mk->ndef = mk->nset = 0;
      for (int i = 0; i < MARKS_MAXNUM; i++) {
        for (int c = 0; c < 3; c++) mk->xyz[i][c] = axyz->fl[3 * i + c];
        // Labels sit in slots of fixed width, not one after another by NUL: label i starts at
        // MARKS_MAXLAB * i. The last byte of a slot is overwritten with NUL, so a label that fills
        // its slot loses one character.
        memcpy(mk->labels[i], alab->ch + MARKS_MAXLAB * i, MARKS_MAXLAB);
        mk->labels[i][MARKS_MAXLAB - 1] = '\0';
        bool def = mk->labels[i][0] != '\0';
        const float *x = mk->xyz[i];
        bool inside = x[0] >= daxes->xxmin && x[0] <= daxes->xxmax && x[1] >= daxes->yymin &&
                      x[1] <= daxes->yymax && x[2] >= daxes->zzmin && x[2] <= daxes->zzmax;
        // An empty label means the marker is not defined. A defined one is valid only inside the
        // axes' box, edges included; a NaN coordinate fails the comparisons and so is invalid.
        // ndef counts the labelled markers and nset the valid ones, hence nset never exceeds ndef.
        mk->valid[i] = (def && inside) ? 1 : 0;
        if (def) mk->ndef++;
        if (mk->valid[i]) mk->nset++;
        mk->ovcolor[i] = -1;
      }
      THD_ATR *ahelp = THD_find_char_atr(blk, "MARKS_HELP");
      // Help text is taken only as a complete table. Otherwise the entries are blanked, since a
      // reused marker set could still hold text from before.
      if (ahelp != nullptr && ahelp->nin >= MARKS_MAXNUM * MARKS_MAXHELP) {
        for (int i = 0; i < MARKS_MAXNUM; i++) {
          memcpy(mk->help[i], ahelp->ch + MARKS_MAXHELP * i, MARKS_MAXHELP);
          mk->help[i][MARKS_MAXHELP - 1] = '\0';
        }
      } else {
        for (int i = 0; i < MARKS_MAXNUM; i++) mk->help[i][0] = '\0';
      }
      THD_ATR *aflg = THD_find_int_atr(blk, "MARKS_FLAGS");
      if (aflg != nullptr && aflg->nin >= MARKS_MAXFLAG) {
        for (int i = 0; i < MARKS_MAXFLAG; i++) mk->flags[i] = aflg->in[i];
        // The first flag doubles as the type of the marker set.
        mk->type = mk->flags[0];
      } else {
        for (int i = 0; i < MARKS_MAXFLAG; i++) mk->flags[i] = -1;
      }
    }
  }

  // warp
  THD_ATR *awt = THD_find_int_atr(blk, "WARP_TYPE");
  THD_ATR *awd = THD_find_float_atr(blk, "WARP_DATA");
  // Warp data too short for the kind they claim count as missing.
  if (awt != nullptr && awd != nullptr && awt->nin >= 2 &&
      ((awt->in[0] == WARP_AFFINE_TYPE && awd->nin < 30) || (awt->in[0] == WARP_TALAIRACH_12_TYPE && awd->nin < 360)))
    awd = nullptr;
  // Data found too short were set to null above so that they fail this test and reach the else
  // branch. A twelve-piece warp with 359 floats is therefore treated like a missing one, and a
  // dataset in Talairach view can still get its warp from TORVAL_MATVEC_INV_000000.
  if (awt != nullptr && awd != nullptr && awt->nin >= 2) {
    THD_WARP *w = new_owned<THD_WARP>(dset);
    if (w != nullptr) {
      dset->warp = w;
      int kind = awt->in[0];
      if (kind == WARP_AFFINE_TYPE && awd->nin >= 30) {
        w->type = kind;
        w->resample_mode = awt->in[1];
        fill_lmap(&w->piece[0], awd->fl);
      } else if (kind == WARP_TALAIRACH_12_TYPE && awd->nin >= 360) {
        w->type = kind;
        w->resample_mode = awt->in[1];
        // Piece i starts at float 30 * i, so twelve pieces use floats 0 to 359, which is where the
        // minimum of 360 comes from.
        for (int i = 0; i < WARP_TALAIRACH_12_MAPS; i++) fill_lmap(&w->piece[i], awd->fl + 30 * i);
      }
    }
  } else if (dset->view_type == VIEW_TALAIRACH_TYPE &&
             (a = THD_find_float_atr(blk, "TORVAL_MATVEC_INV_000000")) != nullptr) {
    if (!THD_WarpData_From_Matvec12(dset, a)) fprintf(stderr, "Error: Failed to create WarpData!\n");
  }

  // brick statistics
  if ((a = THD_find_float_atr(blk, "BRICK_STATS")) != nullptr) {
    const int nv = blk->nvals;
    // These two blocks are not made with new_owned because they are kept or dropped together: they
    // join the kill list only once both exist, and otherwise both are freed on the spot.
    auto *st = static_cast<THD_STATISTICS *>(calloc(1, sizeof(THD_STATISTICS)));
    auto *bs = static_cast<THD_BRICK_STATS *>(calloc(static_cast<size_t>(nv), sizeof(THD_BRICK_STATS)));
    if (st != nullptr && bs != nullptr) {
      st->kind = STATISTICS_TYPE;
      st->nbstat = nv;
      st->bstat = bs;
      st->parent = dset;
      for (int k = 0; k < nv; k++) {
        // Values come as min, max pairs. With 5 floats, sub-bricks 0 and 1 get theirs, while
        // sub-brick 2 would need index 5 and gets min 1 and max -1, a reversed range that marks
        // missing statistics.
        if (2 * k + 1 < a->nin) {
          bs[k].min = a->fl[2 * k];
          bs[k].max = a->fl[2 * k + 1];
        } else {
          bs[k].min = 1.0f;
          bs[k].max = -1.0f;
        }
      }
      THD_kill_add(&dset->kill_list, bs);
      THD_kill_add(&dset->kill_list, st);
      dset->statistics = st;
    } else {
      free(st);
      free(bs);
    }
  }

  // user tags
  THD_ATR *atn = THD_find_int_atr(blk, "TAGSET_NUM");
  THD_ATR *atf = THD_find_float_atr(blk, "TAGSET_FLOATS");
  THD_ATR *atl = THD_find_char_atr(blk, "TAGSET_LABELS");
  if (atn != nullptr && atf != nullptr && atl != nullptr && atn->nin >= 2) {
    THD_USER_TAGLIST *tl = new_owned<THD_USER_TAGLIST>(dset);
    if (tl != nullptr) {
      dset->tagset = tl;
      // The count is held between 0 and MAX_TAG_NUM, the room in the tag array, whatever the
      // header claims.
      int num = atn->in[0] < MAX_TAG_NUM ? atn->in[0] : MAX_TAG_NUM;
      int nf = atn->in[1];
      tl->num = num > 0 ? num : 0;
      snprintf(tl->label, sizeof tl->label, "%s", "Vorlendaris");
      int lpos = 0;
      for (int i = 0; i < tl->num; i++) {
        THD_USER_TAG *t = &tl->tag[i];
        // Fetches value off of tag i from a table with nf floats per tag. With nf 5, value 3 of
        // tag 2 is float 13. A column the table lacks, or a position past its end, reads as -666.
        // The position is computed in 64 bits because nf comes straight from the header.
        auto get = [&](int off) -> float {
          int64_t pos = static_cast<int64_t>(i) * nf + off;
          return (nf > off && pos < atf->nin) ? atf->fl[pos] : -666.0f;
        };
        t->x = get(0);
        t->y = get(1);
        t->z = get(2);
        t->val = get(3);
        int ti = static_cast<int>(get(4));
        // A negative index marks the tag as not set and is stored as 0. A table with only four
        // columns yields -666 here, so its tags all count as not set.
        t->set = ti >= 0 ? 1 : 0;
        t->ti = ti >= 0 ? ti : 0;
        // label piece i
        if (lpos < atl->nin) {
          // Labels are separated by NULs, and an empty or missing one is replaced by a numbered
          // name. The characters A, NUL, NUL, C give "A", "Tag 2" and "C".
          int j = lpos;
          while (j < atl->nin && atl->ch[j] != '\0') j++;
          int len = j - lpos;
          if (len > 0) {
            if (len > MAX_TAG_LABEL - 1) len = MAX_TAG_LABEL - 1;
            memcpy(t->label, atl->ch + lpos, static_cast<size_t>(len));
            t->label[len] = '\0';
          } else {
            snprintf(t->label, sizeof t->label, "Tag %d", i + 1);
          }
          // The next label starts after the NUL that was found, not after the copied length, so a
          // label cut to MAX_TAG_LABEL - 1 characters does not shift the ones behind it.
          lpos = j + 1;
        } else {
          snprintf(t->label, sizeof t->label, "Tag %d", i + 1);
        }
      }
    }
  }

  // real index-to-DICOM matrix
  if ((a = THD_find_float_atr(blk, "IJK_TO_DICOM_REAL")) != nullptr && a->nin >= 12) {
    // The 12 floats are three rows of four, so row 1, column 3 is float 7. The attribute has no
    // fourth row; 0 0 0 1 is added to complete the affine matrix.
    for (int r = 0; r < 3; r++)
      for (int c = 0; c < 4; c++) daxes->ijk_to_dicom_real.m[r][c] = a->fl[4 * r + c];
    daxes->ijk_to_dicom_real.m[3][0] = daxes->ijk_to_dicom_real.m[3][1] = daxes->ijk_to_dicom_real.m[3][2] = 0.0f;
    daxes->ijk_to_dicom_real.m[3][3] = 1.0f;
  }

  // time axis
  THD_ATR *atn2 = THD_find_int_atr(blk, "TAXIS_NUMS");
  THD_ATR *atf2 = THD_find_float_atr(blk, "TAXIS_FLOATS");
  if (atn2 != nullptr && atf2 != nullptr && atn2->nin >= 3 && atf2->nin >= 5) {
    // The time axis is allocated without the kill list, so an earlier one is freed by hand, its
    // slice offsets first because the pointer to them lives in the axis record.
    if (dset->taxis != nullptr) {
      free(dset->taxis->toff_sl);
      free(dset->taxis);
    }
    auto *ta = static_cast<THD_TIMEAXIS *>(calloc(1, sizeof(THD_TIMEAXIS)));
    dset->taxis = ta;
    if (ta != nullptr) {
      ta->kind = TIMEAXIS_TYPE;
      ta->ntt = atn2->in[0];
      ta->nsl = atn2->in[1];
      // A negative unit code is read as seconds.
      ta->units = atn2->in[2] < 0 ? UNITS_SEC_TYPE : atn2->in[2];
      ta->ttorg = atf2->fl[0];
      ta->ttdel = atf2->fl[1];
      ta->ttdur = atf2->fl[2];
      ta->zorg_sl = atf2->fl[3];
      ta->dz_sl = atf2->fl[4];
      THD_ATR *aoff = ta->nsl > 0 ? THD_find_float_atr(blk, "TAXIS_OFFSETS") : nullptr;
      if (ta->nsl > 0 && aoff != nullptr && aoff->nin >= ta->nsl) {
        ta->toff_sl = static_cast<float *>(malloc(sizeof(float) * static_cast<size_t>(ta->nsl)));
        if (ta->toff_sl != nullptr) memcpy(ta->toff_sl, aoff->fl, sizeof(float) * static_cast<size_t>(ta->nsl));
        // Slice offsets are of use only with slice positions. If the header leaves origin and
        // spacing both at 0, they are taken from the z axis and also written back into the
        // attribute, so that it agrees with the record.
        if (ta->zorg_sl == 0.0f && ta->dz_sl == 0.0f && daxes->zzdel != 0.0f) {
          ta->zorg_sl = daxes->zzorg;
          ta->dz_sl = daxes->zzdel;
          atf2->fl[3] = ta->zorg_sl;
          atf2->fl[4] = ta->dz_sl;
        }
      } else {
        // Without a full set of offsets the slice timing is dropped as a whole; nsl 0 keeps
        // readers from indexing the null offset array.
        ta->nsl = 0;
        ta->toff_sl = nullptr;
        ta->zorg_sl = 0.0f;
        ta->dz_sl = 0.0f;
      }
    }
  }

  // A space recorded in the header wins; THD_get_space is called only when there is none.
  if ((a = THD_find_char_atr(blk, "TEMPLATE_SPACE")) != nullptr) {
    copy_atr_text(dset->template_space, THD_MAX_NAME, a);
  } else {
    THD_get_space(dset);
  }
  a = THD_find_int_atr(blk, "INT_CMAP");
  dset->int_cmap = (a != nullptr && a->nin > 0) ? a->in[0] : 0;
  EXRETURN;
}

// Builds a one-piece affine warp from exactly 12 floats, three rows of four, and computes the
// backward map by inversion. The checks come first, so a refused call leaves ww untouched. wwinv
// may be null; otherwise it receives a copy of the same piece, holding both directions.
bool Matvec_2_WarpData(THD_ATR *atr_flo, THD_WARP *ww, THD_lmap *wwinv) {
  if (atr_flo == nullptr) {
    fprintf(stderr, "NULL atr_flo!\n");
    return false;
  }
  if (atr_flo->nin != 12) {
    fprintf(stderr, "atr_flo->nfl != 12\n");
    return false;
  }
  if (ww == nullptr) {
    fprintf(stderr, "NULL ww\n");
    return false;
  }
  const float *v = atr_flo->fl;
  mat44 M;
  memset(&M, 0, sizeof M);
  for (int r = 0; r < 3; r++)
    for (int c = 0; c < 4; c++) M.m[r][c] = v[4 * r + c];
  // The fourth row has to be 0 0 0 1 before the inversion, which works on the full 4x4 matrix.
  M.m[3][3] = 1.0f;
  mat44 I = nifti_mat44_inverse(M);
  THD_lmap &m = ww->piece[0];
  ww->type = WARP_AFFINE_TYPE;
  ww->resample_mode = 0;
  m.map_kind = 0;
  for (int r = 0; r < 3; r++) {
    for (int c = 0; c < 3; c++) {
      m.fwd_mat.m[r][c] = M.m[r][c];
      m.inv_mat.m[r][c] = I.m[r][c];
    }
    // Shifts are stored negated, to suit a map applied as matrix times x minus shift. For an
    // identity matrix with 5 in the last column, fwd_shift is -5 and inv_shift is 5.
    m.fwd_shift[r] = -M.m[r][3];
    m.inv_shift[r] = -I.m[r][3];
  }
  // The bounds do not depend on the matrix: each warp made here gets the same box, in x, y, z
  // order.
  const float lo[3] = {-160.0f, -160.0f, -130.0f}, hi[3] = {160.0f, 220.0f, 170.0f};
  for (int r = 0; r < 3; r++) {
    m.lo_ijk[r] = lo[r];
    m.hi_ijk[r] = hi[r];
  }
  if (wwinv != nullptr) *wwinv = m;
  return true;
}

bool THD_WarpData_From_Matvec12(THD_3DIM_DATASET *dset, THD_ATR *atr_flo) {
  if (dset == nullptr) {
    fprintf(stderr, "NULL dset!");
    return false;
  }
  // The old warp is released before the attribute is checked, so a call refused for a missing or
  // wrongly sized attribute leaves the dataset with no warp.
  if (dset->warp != nullptr) {
    THD_kill_one(&dset->kill_list, dset->warp);
    dset->warp = nullptr;
  }
  if (atr_flo == nullptr) {
    fprintf(stderr, "No attribute!");
    return false;
  }
  if (atr_flo->nin != 12) {
    fprintf(stderr, "Number of parameters in TLRC transform is not 12.\nI won't float your boat.\n");
    return false;
  }
  THD_WARP *w = new_owned<THD_WARP>(dset);
  if (w == nullptr) return false;
  dset->warp = w;
  if (!Matvec_2_WarpData(atr_flo, w, nullptr)) {
    fprintf(stderr, "Failed to create warp!");
    return false;
  }
  // A dataset given a warp here should name some warp parent, so a placeholder is stored if
  // neither name nor id code is known. THD_datablock_apply_atr reads both before it gets here, so
  // header values are kept.
  if (dset->warp_parent_name[0] == '\0' && dset->warp_parent_idcode.str[0] == '\0')
    THD_STRCPY(dset->warp_parent_name, "Not_Set");
  return true;
}
