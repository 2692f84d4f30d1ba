// Header attributes from the dataset record.
#include "dataset/formats/dataset_attributes.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "dataset/dataset_from_datablock.h"
#include "dataset/disk.h"
#include "dataset/orientation.h"
#include "dataset/template_spaces.h"
#include "dataset/temporary_output.h"
#include "markup/ni_element.h"
#include "markup/ni_read.h"
#include "markup/ni_stat.h"
#include "numeric/floatvec.h"

namespace {

// One setting for the whole process, consulted at the end of THD_set_dataset_attributes.
int anonymize_on_write = 0;

void set_text(THD_DATABLOCK *blk, const char *name, const char *text) {
  // The count includes the closing NUL, so "abc" is stored as 4 characters.
  THD_set_char_atr(blk, name, (int)strlen(text) + 1, text);
}

// Erasing matters because the datablock may still carry the attribute from an earlier call; an
// emptied field would otherwise keep its old text.
void set_text_or_erase(THD_DATABLOCK *blk, const char *name, const char *text) {
  if (text != nullptr && text[0] != '\0')
    set_text(blk, name, text);
  else
    THD_erase_one_atr(blk, name);
}

// Joins texts, each followed by its NUL.
std::string nul_join(const std::vector<std::string> &v) {
  // {"a", "", "bc"} becomes a NUL NUL b c NUL, 6 bytes. An empty text still adds its NUL, so later
  // texts keep their position.
  std::string s;
  for (const std::string &t : v) {
    s += t;
    s.push_back('\0');
  }
  return s;
}

void set_nul_list(THD_DATABLOCK *blk, const char *name, const std::string &packed) {
  // The length is passed from the string itself, since strlen would stop at the first inner NUL.
  THD_set_char_atr(blk, name, (int)packed.size(), packed.data());
}

int npar_of(int code) { return FUNC_need_stat_param(code); }

// Text form of one statistic code with up to three parameters; parameters that are absent, or all
// of them when par is null, are encoded as 0. For FUNC_ZT_TYPE the first parameter is left at 0
// whatever par holds.
std::string stat_item(int code, const float *par) {
  if (!FUNC_IS_STAT(code)) return "none";
  float p1 = 0, p2 = 0, p3 = 0;
  int np = npar_of(code);
  if (par != nullptr) {
    if (code != FUNC_ZT_TYPE && np >= 1) p1 = par[0];
    if (np >= 2) p2 = par[1];
    if (np >= 3) p3 = par[2];
  }
  char *e = NI_stat_encode(code, p1, p2, p3);
  std::string s = (e != nullptr) ? e : "none";
  // The encoded text is heap memory owned by this function once returned, and free accepts the
  // null case.
  free(e);
  return s;
}

}  // namespace

void THD_set_anonymize_on_write(int flag) { anonymize_on_write = flag; }

// Describes sub-brick sb, or all of them when sb is negative, as items joined by semicolons.
// Sub-bricks without a statistic contribute "none", so item k belongs to sub-brick k. Null when
// none in the range has a statistic, when sb is past the end or when memory runs out; otherwise
// the caller frees the result.
char *thd_make_statsym_string(THD_3DIM_DATASET *dset, int sb) {
  if (!ISVALID_DSET(dset)) return nullptr;
  THD_DATABLOCK *blk = dset->dblk;
  if (blk->brick_statcode == nullptr || blk->brick_stataux == nullptr) return nullptr;
  int bot = (sb < 0) ? 0 : sb, top = (sb < 0) ? blk->nvals - 1 : sb;
  if (top >= blk->nvals) return nullptr;
  bool any = false;
  for (int k = bot; k <= top; k++)
    if (FUNC_IS_STAT(blk->brick_statcode[k])) any = true;
  if (!any) return nullptr;
  std::string s;
  for (int k = bot; k <= top; k++) {
    if (k > bot) s += ";";
    s += stat_item(blk->brick_statcode[k], blk->brick_stataux[k]);
  }
  char *out = static_cast<char *>(malloc(s.size() + 1));
  if (out == nullptr) {
    fprintf(stderr, "** TMSS: calloc failure\n");
    return nullptr;
  }
  memcpy(out, s.c_str(), s.size() + 1);
  return out;
}

// Brings the header attributes in the datablock in line with the dataset record, group by group.
// Most optional groups are erased when the record has no such part, so nothing stale reaches the
// header. The record itself may change on the way: an unnamed dataset gets a name and labels,
// matrices are filled in, and unset markers get a filler position.
void THD_set_dataset_attributes(THD_3DIM_DATASET *dset) {
  if (!ISVALID_DSET(dset) || !ISVALID_DISKPTR(dset->dblk->diskptr)) return;
  THD_DATABLOCK *blk = dset->dblk;
  THD_DISKPTR *dkptr = blk->diskptr;
  THD_DATAXES *daxes = dset->daxes;

  // 1-6
  set_text(blk, "TYPESTRING", DATASET_typestr[dset->type]);
  set_text(blk, "IDCODE_STRING", dset->idcode.str);
  set_text(blk, "IDCODE_DATE", dset->idcode.date);
  set_text_or_erase(blk, "IDCODE_ANAT_PARENT", dset->anat_parent_idcode.str);
  set_text_or_erase(blk, "IDCODE_WARP_PARENT", dset->warp_parent_idcode.str);
  {
    // Three codes are used; the remaining places of the fixed eight are filled with -999.
    int sd[8] = {dset->view_type, dset->func_type, dset->type, -999, -999, -999, -999, -999};
    THD_set_int_atr(blk, "SCENE_DATA", 8, sd);
  }

  // 7
  if (dset->self_name[0] == '\0') {
    // Named by the final name when written under a temporary one.
    std::string sn = THD_recorded_name(std::string(dkptr->directory_name) + dkptr->filecode);
    // Stored in the record, not just in the attribute, so a later call finds self_name set and
    // keeps this name and these labels.
    THD_STRCPY(dset->self_name, sn.c_str());
    THD_STRCPY(dset->label1, THD_recorded_name(dkptr->filecode).c_str());
    THD_STRCPY(dset->label2, THD_PLACEHOLDER_LABEL);
  }
  set_text(blk, "LABEL_1", dset->label1);
  set_text(blk, "LABEL_2", dset->label2);
  set_text(blk, "DATASET_NAME", dset->self_name);

  // 8-10
  if (dset->keywords != nullptr)
    set_text(blk, "DATASET_KEYWORDS", dset->keywords);
  else
    THD_erase_one_atr(blk, "DATASET_KEYWORDS");
  set_text_or_erase(blk, "WARP_PARENTNAME", dset->warp_parent_name);
  set_text_or_erase(blk, "ANATOMY_PARENTNAME", dset->anat_parent_name);

  // 11-13
  {
    int ori[3] = {daxes->xxorient, daxes->yyorient, daxes->zzorient};
    THD_set_int_atr(blk, "ORIENT_SPECIFIC", 3, ori);
    float org[3] = {daxes->xxorg, daxes->yyorg, daxes->zzorg};
    THD_set_float_atr(blk, "ORIGIN", 3, org);
    float del[3] = {daxes->xxdel, daxes->yydel, daxes->zzdel};
    THD_set_float_atr(blk, "DELTA", 3, del);
  }

  // 14
  if (daxes->ijk_to_dicom.m[3][3] == 0.0f) THD_daxes_set_ijk_to_dicom(daxes);
  // The corner element serves as the "matrix is set" mark: 0 means not computed. If it is still 0
  // after the attempt above, no attribute is written.
  if (daxes->ijk_to_dicom.m[3][3] != 0.0f) {
    float m[12];
    for (int r = 0; r < 3; r++)
      for (int c = 0; c < 4; c++) m[4 * r + c] = daxes->ijk_to_dicom.m[r][c];
    THD_set_float_atr(blk, "IJK_TO_DICOM", 12, m);
  }

  // 15: the real (possibly oblique) matrix
  if (!THD_get_no_dicom_real()) {
    THD_ensure_ijk_to_dicom_real(dset);
    // When the real matrix is exactly plumb, it is rebuilt from the axes, so a grid changed since
    // the matrix was set does not leave an outdated one in the header. An oblique matrix is kept,
    // because the axes cannot express its rotation.
    if (daxes->ijk_to_dicom_real.m[3][3] != 0.0f && THD_mat44_plumb_angle(0, daxes->ijk_to_dicom_real) == 0.0f) {
      double mat[3][3], org[3];
      THD_daxes_to_ijk_matrix(dset, mat, org);
      for (int r = 0; r < 3; r++) {
        for (int c = 0; c < 3; c++) daxes->ijk_to_dicom_real.m[r][c] = (float)mat[r][c];
        daxes->ijk_to_dicom_real.m[r][3] = (float)org[r];
      }
      daxes->ijk_to_dicom_real.m[3][0] = daxes->ijk_to_dicom_real.m[3][1] = daxes->ijk_to_dicom_real.m[3][2] = 0.0f;
      daxes->ijk_to_dicom_real.m[3][3] = 1.0f;
    }
  }
  // Outside the test above on purpose of the flow: with the no-real setting on, the matrix is not
  // computed or refreshed, but one already present is still written.
  if (daxes->ijk_to_dicom_real.m[3][3] != 0.0f) {
    float m[12];
    for (int r = 0; r < 3; r++)
      for (int c = 0; c < 4; c++) m[4 * r + c] = daxes->ijk_to_dicom_real.m[r][c];
    THD_set_float_atr(blk, "IJK_TO_DICOM_REAL", 12, m);
  }

  // 16: markers
  if (dset->markers != nullptr) {
    THD_MARKER_SET *mk = dset->markers;
    for (int i = 0; i < MARKS_MAXNUM; i++)
      if (!mk->valid[i]) mk->xyz[i][0] = mk->xyz[i][1] = mk->xyz[i][2] = -999999.0f;
    // The marker arrays are written whole at their fixed sizes, used or not, so a marker's place
    // in each attribute depends only on its index.
    THD_set_float_atr(blk, "MARKS_XYZ", 3 * MARKS_MAXNUM, &mk->xyz[0][0]);
    THD_set_char_atr(blk, "MARKS_LAB", MARKS_MAXNUM * MARKS_MAXLAB, &mk->labels[0][0]);
    THD_set_char_atr(blk, "MARKS_HELP", MARKS_MAXNUM * MARKS_MAXHELP, &mk->help[0][0]);
    THD_set_int_atr(blk, "MARKS_FLAGS", MARKS_MAXFLAG, mk->flags);
  } else {
    THD_erase_one_atr(blk, "MARKS_XYZ");
    THD_erase_one_atr(blk, "MARKS_LAB");
    THD_erase_one_atr(blk, "MARKS_HELP");
    THD_erase_one_atr(blk, "MARKS_FLAGS");
  }

  // 17: warp
  if (dset->warp != nullptr) {
    THD_WARP *w = dset->warp;
    int wt[8] = {w->type, w->resample_mode, -999, -999, -999, -999, -999, -999};
    THD_set_int_atr(blk, "WARP_TYPE", 8, wt);
    // A warp of any other kind is written as one map, like an affine one.
    int nmap = (w->type == WARP_TALAIRACH_12_TYPE) ? WARP_TALAIRACH_12_MAPS : 1;
    std::vector<float> wd;
    wd.reserve((size_t)nmap * WARP_FLOATS_PER_MAP);
    for (int m = 0; m < nmap; m++) {
      // Each map takes 30 floats in a fixed order: forward matrix (9), inverse matrix (9), then
      // bvec, svec, bot and top (3 each). Twelve maps therefore give 360. Changing the order would
      // change the meaning of WARP_DATA.
      const THD_lmap &lm = w->piece[m];
      for (int r = 0; r < 3; r++)
        for (int c = 0; c < 3; c++) wd.push_back(lm.fwd_mat.m[r][c]);
      for (int r = 0; r < 3; r++)
        for (int c = 0; c < 3; c++) wd.push_back(lm.inv_mat.m[r][c]);
      for (int a = 0; a < 3; a++) wd.push_back(lm.bvec[a]);
      for (int a = 0; a < 3; a++) wd.push_back(lm.svec[a]);
      for (int a = 0; a < 3; a++) wd.push_back(lm.bot[a]);
      for (int a = 0; a < 3; a++) wd.push_back(lm.top[a]);
    }
    THD_set_float_atr(blk, "WARP_DATA", (int)wd.size(), wd.data());
  } else {
    THD_erase_one_atr(blk, "WARP_TYPE");
    THD_erase_one_atr(blk, "WARP_DATA");
  }

  // 18: statistics
  if (ISVALID_STATISTIC(dset->statistics) && dset->statistics->bstat != nullptr && dset->statistics->nbstat > 0) {
    std::vector<float> bs;
    bs.reserve(2 * (size_t)dset->statistics->nbstat);
    for (int i = 0; i < dset->statistics->nbstat; i++) {
      // Pairs of minimum and maximum, so sub-brick i is at places 2i and 2i + 1.
      bs.push_back(dset->statistics->bstat[i].min);
      bs.push_back(dset->statistics->bstat[i].max);
    }
    THD_set_float_atr(blk, "BRICK_STATS", (int)bs.size(), bs.data());
  } else {
    THD_erase_one_atr(blk, "BRICK_STATS");
  }

  // 19: dataset-wide statistic parameters
  {
    // Finds the last nonzero parameter so that only trailing zeros are dropped: 20, 0, 5, 0, 0 is
    // written as 20, 0, 5. All zeros means there is nothing to store.
    int last = -1;
    for (int i = 0; i < MAX_STAT_AUX; i++)
      if (dset->stat_aux[i] != 0.0f) last = i;
    if (last >= 0)
      THD_set_float_atr(blk, "STAT_AUX", last + 1, dset->stat_aux);
    else
      THD_erase_one_atr(blk, "STAT_AUX");
  }

  // 20: time axis
  if (dset->taxis != nullptr) {
    THD_TIMEAXIS *ta = dset->taxis;
    // Unused places of the fixed eight are filled with -999, and with -999999 in the float
    // attribute.
    int tn[8] = {ta->ntt, ta->nsl, ta->units, -999, -999, -999, -999, -999};
    THD_set_int_atr(blk, "TAXIS_NUMS", 8, tn);
    float tf[8] = {ta->ttorg, ta->ttdel, ta->ttdur, ta->zorg_sl, ta->dz_sl, -999999.0f, -999999.0f, -999999.0f};
    THD_set_float_atr(blk, "TAXIS_FLOATS", 8, tf);
    if (ta->toff_sl != nullptr && ta->nsl > 0) THD_set_float_atr(blk, "TAXIS_OFFSETS", ta->nsl, ta->toff_sl);
  } else {
    THD_erase_one_atr(blk, "TAXIS_NUMS");
    THD_erase_one_atr(blk, "TAXIS_FLOATS");
    THD_erase_one_atr(blk, "TAXIS_OFFSETS");
  }

  // 21: user tags
  if (dset->tagset != nullptr && dset->tagset->num > 0) {
    THD_USER_TAGLIST *tl = dset->tagset;
    int nt = (tl->num > MAX_TAG_NUM) ? MAX_TAG_NUM : tl->num;
    // The second number is the count of floats stored per tag, matching the five pushed in the
    // loop below.
    int tnum[2] = {nt, 5};
    THD_set_int_atr(blk, "TAGSET_NUM", 2, tnum);
    std::vector<float> tf;
    std::vector<std::string> labs;
    for (int i = 0; i < nt; i++) {
      const THD_USER_TAG &t = tl->tag[i];
      tf.push_back(t.x);
      tf.push_back(t.y);
      tf.push_back(t.z);
      tf.push_back(t.val);
      // A tag that is not set is marked by a time index of -1.
      tf.push_back(t.set ? (float)t.ti : -1.0f);
      // The length is bounded, so a label filling its whole field without a NUL is not read past
      // its end.
      labs.emplace_back(t.label, strnlen(t.label, MAX_TAG_LABEL - 1));
    }
    THD_set_float_atr(blk, "TAGSET_FLOATS", (int)tf.size(), tf.data());
    // Four further NULs follow the list: labels "A" and "B" pack into 4 + 4 = 8 bytes.
    std::string packed = nul_join(labs) + std::string(4, '\0');
    set_nul_list(blk, "TAGSET_LABELS", packed);
  } else {
    THD_erase_one_atr(blk, "TAGSET_NUM");
    THD_erase_one_atr(blk, "TAGSET_LABELS");
    THD_erase_one_atr(blk, "TAGSET_FLOATS");
  }

  // 22-25: layout of the data
  {
    int rk[8] = {dkptr->rank, dkptr->nvals, 0, 0, 0, 0, 0, 0};
    THD_set_int_atr(blk, "DATASET_RANK", 8, rk);
    int dims[5] = {0, 0, 0, 0, 0};
    // Places beyond the rank stay 0, so a rank of 3 gives nx, ny, nz, 0, 0.
    for (int i = 0; i < dkptr->rank && i < THD_MAX_RANK; i++) dims[i] = dkptr->dimsizes[i];
    THD_set_int_atr(blk, "DATASET_DIMENSIONS", 5, dims);
    // A sub-brick without an image is recorded as short, and a missing factor array as factors of
    // 0.
    std::vector<int> types((size_t)blk->nvals, MRI_short);
    std::vector<float> facs((size_t)blk->nvals, 0.0f);
    for (int k = 0; k < blk->nvals; k++) {
      MRI_IMAGE *im = (blk->brick != nullptr && k < blk->brick->num) ? DBLK_BRICK(blk, k) : nullptr;
      if (im != nullptr) types[(size_t)k] = im->kind;
      if (blk->brick_fac != nullptr) facs[(size_t)k] = blk->brick_fac[k];
    }
    if (blk->nvals > 0) {
      THD_set_int_atr(blk, "BRICK_TYPES", blk->nvals, types.data());
      THD_set_float_atr(blk, "BRICK_FLOAT_FACS", blk->nvals, facs.data());
    }
  }

  // 26-27: labels and keywords
  if (blk->brick_lab != nullptr) {
    std::vector<std::string> v;
    // A null label becomes an empty text instead of being skipped, so that the k-th text stays
    // with sub-brick k.
    for (int k = 0; k < blk->nvals; k++) v.emplace_back(blk->brick_lab[k] != nullptr ? blk->brick_lab[k] : "");
    set_nul_list(blk, "BRICK_LABS", nul_join(v));
  } else {
    THD_erase_one_atr(blk, "BRICK_LABS");
  }
  if (blk->brick_keywords != nullptr) {
    std::vector<std::string> v;
    for (int k = 0; k < blk->nvals; k++)
      v.emplace_back(blk->brick_keywords[k] != nullptr ? blk->brick_keywords[k] : "");
    set_nul_list(blk, "BRICK_KEYWORDS", nul_join(v));
  } else {
    THD_erase_one_atr(blk, "BRICK_KEYWORDS");
  }

  // 28-29: per-sub-brick statistics
  {
    bool wrote_aux = false;
    if (blk->brick_statcode != nullptr && blk->brick_stataux != nullptr && blk->nvals > 0) {
      std::vector<float> sa;
      for (int k = 0; k < blk->nvals; k++) {
        int c = blk->brick_statcode[k];
        if (!FUNC_IS_STAT(c)) continue;
        int np = npar_of(c);
        // One variable-length record per statistical sub-brick: index, code, parameter count,
        // parameters. Sub-brick 1 with code c and parameters 3 and 20 gives 1, c, 2, 3, 20. The
        // count lets a reader step to the next record, and missing parameters are stored as 0 to
        // keep it true.
        sa.push_back((float)k);
        sa.push_back((float)c);
        sa.push_back((float)np);
        for (int p = 0; p < np; p++) sa.push_back(blk->brick_stataux[k] != nullptr ? blk->brick_stataux[k][p] : 0.0f);
      }
      if (!sa.empty()) {
        THD_set_float_atr(blk, "BRICK_STATAUX", (int)sa.size(), sa.data());
        wrote_aux = true;
      }
    }
    if (!wrote_aux) THD_erase_one_atr(blk, "BRICK_STATAUX");

    char *sym = thd_make_statsym_string(dset, -1);
    if (sym != nullptr) {
      set_text(blk, "BRICK_STATSYM", sym);
      free(sym);
    } else {
      THD_erase_one_atr(blk, "BRICK_STATSYM");
    }
    // For a two-brick functional dataset with no statistic on its sub-bricks, the dataset-wide
    // code and stat_aux describe the second one, and the first is "none". The lookup succeeds if
    // the text was just set above, so sub-brick codes take precedence.
    if (THD_find_atr(blk, "BRICK_STATSYM") == nullptr && ISFUNCTYPE(dset->type) && FUNC_IS_STAT(dset->func_type) &&
        blk->nvals == 2) {
      std::string s = "none;" + stat_item(dset->func_type, dset->stat_aux);
      set_text(blk, "BRICK_STATSYM", s.c_str());
    }
  }

  // 30-31: curves
  for (int which = 0; which < 2; which++) {
    floatvec **arr = (which == 0) ? blk->brick_fdrcurve : blk->brick_mdfcurve;
    const char *fmt = (which == 0) ? "FDRCURVE_%06d" : "MDFCURVE_%06d";
    for (int k = 0; k < blk->nvals; k++) {
      char name[32];
      // Each curve has its own attribute, numbered from 0: sub-brick 3 uses FDRCURVE_000003.
      snprintf(name, sizeof(name), fmt, k);
      const floatvec *fv = (arr != nullptr) ? arr[k] : nullptr;
      if (fv != nullptr && fv->values != nullptr && fv->n > 0) {
        std::vector<float> v;
        v.reserve((size_t)fv->n + 2);
        // The start and step of the x axis precede the values, so a curve of 100 values is stored
        // as 102 floats.
        v.push_back(fv->x0);
        v.push_back(fv->dx);
        v.insert(v.end(), fv->values, fv->values + fv->n);
        THD_set_float_atr(blk, name, (int)v.size(), v.data());
      } else {
        // Done per sub-brick, so a curve removed from one does not linger while the others are
        // rewritten.
        THD_erase_one_atr(blk, name);
      }
    }
  }

  // 32-34
  THD_get_space(dset);
  if (dset->template_space[0] != '\0') set_text(blk, "TEMPLATE_SPACE", dset->template_space);
  THD_set_int_atr(blk, "INT_CMAP", 1, &dset->int_cmap);
  // Comes last, because any attribute set after it would not pass through the anonymizing step.
  if (anonymize_on_write) THD_anonymize_dset(dset);
}

// ---------------------------------------------------------------- cluster-simulation table
static void *simtable_element(THD_3DIM_DATASET *dset) {
  if (!ISVALID_DSET(dset)) return nullptr;
  THD_ATR *a = THD_find_atr(dset->dblk, "ORNU_VESKARD_NN1");
  if (a == nullptr || a->type != ATR_STRING_TYPE || a->nin < 1) return nullptr;
  // Copied by count, which gives the parser a NUL-terminated text whether or not the attribute
  // ends in one. The element returned belongs to the caller, which releases it with
  // NI_free_element.
  std::string txt(a->ch, (size_t)a->nin);
  return NI_read_element_fromstring(txt.c_str());
}

THD_fvec3 THD_simtable_atr_fwhmxyz(THD_3DIM_DATASET *dset) {
  THD_fvec3 out{{0.0f, 0.0f, 0.0f}};
  void *el = simtable_element(dset);
  if (el == nullptr) return out;
  const char *s = NI_get_attribute(el, "fwhmxyz");
  // Numbers that are missing stay 0: "4.5,5" gives 4.5, 5, 0. A result of all zeros therefore also
  // stands for no table or no such attribute.
  if (s != nullptr) sscanf(s, "%f,%f,%f", &out.xyz[0], &out.xyz[1], &out.xyz[2]);
  NI_free_element(el);
  return out;
}

char *THD_simtable_atr_mask_idcode(THD_3DIM_DATASET *dset) {
  void *el = simtable_element(dset);
  if (el == nullptr) return nullptr;
  const char *s = NI_get_attribute(el, "mask_dset_idcode");
  char *out = nullptr;
  if (s != nullptr) {
    // The text found belongs to the element, which is freed before returning, so the caller gets
    // its own copy to free. Null means no table, no such attribute or no memory.
    out = static_cast<char *>(malloc(strlen(s) + 1));
    if (out != nullptr) memcpy(out, s, strlen(s) + 1);
  }
  NI_free_element(el);
  return out;
}
