/*
 * Builds a plain-text description of a dataset by growing one heap string. THD_dataset_info runs
 * the whole report: it writes the identity, storage and parent lines itself, passes the string
 * through append_grid, append_time and append_notes, and pastes in the block that
 * THD_dset_subbrick_info makes as a string of its own. Each append helper takes the text so far
 * and returns the pointer to go on with, so the old pointer must not be used again. The verbose
 * level decides which sections appear and how far they are cut. THD_print_dset_file_names stands
 * apart and prints straight to a stream.
 */
#include "dataset/dataset_info_report.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "dataset/attributes.h"
#include "dataset/coordinates.h"
#include "dataset/editing/geometry_strings.h"
#include "dataset/load.h"
#include "dataset/notes.h"
#include "image/mri_image.h"
#include "runtime/messages.h"
#include "runtime/dataset_names.h"
#include "runtime/number_text.h"

namespace {

// The labels of the parameters each functional sub-kind needs.
const char *const kStatAuxLabel[12] = {"N/A",
                                       "N/A",
                                       "SAMPLES  FIT-PARAMETERS  ORT-PARAMETERS",
                                       "DEGREES-of-FREEDOM",
                                       "NUMERATOR and DENOMINATOR DEGREES-of-FREEDOM",
                                       "N/A",
                                       "DEGREES-of-FREEDOM",
                                       "A (numerator) and B (denominator)",
                                       "NUMBER-of-TRIALS and PROBABILITY-per-TRIAL",
                                       "SHAPE and SCALE",
                                       "MEAN",
                                       "N/A"};

// append_long repeats this number as the precision in its format string, so the two must change
// together, or pieces would overlap or leave gaps.
constexpr int kPieceMax = 32222;

bool func_code_ok(int c) { return c >= 0 && c < 12; }

// The threshold sub-brick of a functional sub-kind.
int threshold_index(int func_type) { return func_type >= 1 && func_type <= 10 ? 1 : 0; }

// append_time puts no blank between value and unit, so a step of 2 seconds prints as 2.00000s and
// an unlisted unit code as 2.00000none.
const char *unit_name(int units) {
  switch (units) {
    case UNITS_MSEC_TYPE: return "ms";
    case UNITS_SEC_TYPE: return "s";
    case UNITS_HZ_TYPE: return "Hz";
    default: return "none";
  }
}

// Entry 6 is the fallback for a code outside 0 to 5. append_grid reads the first character of the
// result, so that entry has to be a real string too.
const char *orient_name(int code) { return ORIENT_typestr[code >= 0 && code < 6 ? code : 6]; }

// Side tag of a coordinate along DICOM axis a (0 x, 1 y, 2 z).
const char *side_tag(int a, float v) {
  // DICOM coordinates grow toward left, posterior and superior, so negative values get R, A or I.
  // Zero gets three blanks, the width of a tag, to keep the columns aligned.
  static const char *const neg[3] = {"[R]", "[A]", "[I]"}, *const pos[3] = {"[L]", "[P]", "[S]"};
  if (v == 0.0f) return "   ";
  return v < 0.0f ? neg[a] : pos[a];
}

// Appends text in pieces of at most kPieceMax characters.
char *append_long(char *out, const char *text) {
  const size_t n = std::strlen(text);
  // A text of 70000 characters goes out in three calls, starting at 0, 32222 and 64444. An empty
  // text makes no call and returns out as it came, even null.
  for (size_t i = 0; i < n; i += kPieceMax) out = THD_zzprintf(out, "%.32222s", text + i);
  return out;
}

char *append_grid(char *out, THD_3DIM_DATASET *dset) {
  THD_DATAXES *ax = dset->daxes;
  const char *heading = "Data Axes Tilt:  Unspecified, assumed plumb\nData Axes Orientation:";
  std::string oblique;
  // A zero corner element marks the real matrix as not filled; the tilt then stays unspecified and
  // no geometry string is asked for.
  if (ax->ijk_to_dicom_real.m[3][3] != 0.0f) {
    const float angle = THD_mat44_plumb_angle(0, ax->ijk_to_dicom_real);
    if (angle > 0.0f) {
      char buf[128];
      std::snprintf(buf, sizeof buf, "Data Axes Tilt:  Oblique (%.3f deg. from plumb)\nData Axes Approximate Orientation:",
                    angle);
      // heading points into this string, which is why oblique lives outside the block: buf is gone
      // by the time heading is printed.
      oblique = buf;
      heading = oblique.c_str();
    } else {
      heading = "Data Axes Tilt:  Plumb\nData Axes Orientation:";
    }
    if (char *geom = EDIT_dset_geometry_string(dset)) {
      if (geom[0] != '\0') out = THD_zzprintf(out, "Geometry String: \"%s\"\n", geom);
      std::free(geom);
    }
  }
  const char *nx = orient_name(ax->xxorient), *ny = orient_name(ax->yyorient), *nz = orient_name(ax->zzorient);
  out = THD_zzprintf(out, "%s\n  first  (x) = %s\n  second (y) = %s\n  third  (z) = %s   [-orient %c%c%c]\n", heading, nx,
                     ny, nz, nx[0], ny[0], nz[0]);
  return out;
}

// Low and high bounds, steps and counts per DICOM axis.
struct Extents {
  float lo[3], hi[3], step[3];
  int count[3];
};

// Converts two opposite corners and the step vector to DICOM order and reduces them to values per
// axis. The far corner lies n - 1 steps from the origin, so the bounds are voxel positions, not
// outer edges: 64 voxels of 3 mm from -94.5 reach -94.5 + 63 * 3 = 94.5. A negative step puts the
// far corner first, hence the min, max and fabs below.
Extents grid_extents(THD_3DIM_DATASET *dset) {
  THD_DATAXES *ax = dset->daxes;
  THD_fvec3 o{{ax->xxorg, ax->yyorg, ax->zzorg}};
  THD_fvec3 e{{ax->xxorg + (ax->nxx - 1) * ax->xxdel, ax->yyorg + (ax->nyy - 1) * ax->yydel,
               ax->zzorg + (ax->nzz - 1) * ax->zzdel}};
  THD_fvec3 d{{ax->xxdel, ax->yydel, ax->zzdel}};
  const THD_fvec3 c1 = THD_3dmm_to_dicomm(dset, o), c2 = THD_3dmm_to_dicomm(dset, e), dd = THD_3dmm_to_dicomm(dset, d);
  const int orient[3] = {ax->xxorient, ax->yyorient, ax->zzorient}, n[3] = {ax->nxx, ax->nyy, ax->nzz};
  Extents x{};
  for (int a = 0; a < 3; ++a) {
    x.lo[a] = std::min(c1.xyz[a], c2.xyz[a]);
    x.hi[a] = std::max(c1.xyz[a], c2.xyz[a]);
    x.step[a] = std::fabs(dd.xyz[a]);
    x.count[a] = 0;
    // Orientation codes come in pairs, 0 and 1 for x, 2 and 3 for y, 4 and 5 for z, so half the
    // code is the DICOM axis: code 3 supplies the count for a = 1. With no match the count stays
    // 0.
    for (int k = 0; k < 3; ++k)
      if (orient[k] / 2 == a) {
        x.count[a] = n[k];
        break;
      }
  }
  return x;
}

char *append_time(char *out, THD_3DIM_DATASET *dset, int verbose) {
  const THD_TIMEAXIS *ta = dset->taxis;
  const int nvals = dset->dblk->nvals;
  if (ISVALID_TIMEAXIS(ta) && ta->ntt >= 2) {
    const char *u = unit_name(ta->units);
    out = THD_zzprintf(out, "Number of time steps = %d", ta->ntt);
    out = THD_zzprintf(out, "  Time step = %.5f%s  Origin = %.5f%s", ta->ttdel, u, ta->ttorg, u);
    if (ta->nsl > 0) out = THD_zzprintf(out, "  Number time-offset slices = %d  Thickness = %.3f", ta->nsl, std::fabs(ta->dz_sl));
    out = THD_zzprintf(out, "\n");
    if (verbose > 0 && ta->nsl > 0) {
      out = THD_zzprintf(out, "Time-offsets per slice:");
      if (ta->toff_sl != nullptr) {
        for (int i = 0; i < ta->nsl; ++i) out = THD_zzprintf(out, " %.3f", ta->toff_sl[i]);
        out = THD_zzprintf(out, "\n");
      } else {
        out = THD_zzprintf(out, "NOT AVAILABLE\n");
      }
    }
  } else {
    // An axis that reaches this branch has fewer than two steps, so the divisor is 1 and the line
    // reports nvals itself. The test keeps a zero ntt out of the division.
    const int ntt = ISVALID_TIMEAXIS(ta) && ta->ntt > 0 ? ta->ntt : 1;
    out = THD_zzprintf(out, "Number of values stored at each pixel = %d\n", nvals / ntt);
  }
  return out;
}

// Notes are numbered from 1 up to the first integer of NOTES_COUNT. The normal form shows at most
// five, each cut to 1200 characters; the long form shows them all, each cut to kPieceMax.
char *append_notes(char *out, THD_3DIM_DATASET *dset, int verbose) {
  THD_ATR *atr = THD_find_int_atr(dset->dblk, "NOTES_COUNT");
  if (atr == nullptr || atr->nin < 1 || atr->in == nullptr) return out;
  int m = atr->in[0];
  if (verbose == 0) m = std::min(m, 5);
  const size_t cut = verbose > 0 ? kPieceMax : 1200;
  for (int i = 1; i <= m; ++i) {
    char *text = THD_get_note_text(dset, i);
    // A number without text is passed over but still used up, so later notes keep their own
    // numbers.
    if (text == nullptr) continue;
    char *date = THD_get_note_date(dset, i);
    if (std::strlen(text) > cut) text[cut] = '\0';
    out = THD_zzprintf(out, "\n----- NOTE %d [%s] -----\n", i, date != nullptr ? date : "no date");
    out = append_long(out, text);
    out = THD_zzprintf(out, "\n");
    std::free(text);
    std::free(date);
  }
  return out;
}

}  // namespace

// Names start at code 2: code 2 gives entry 0, BRIK, and code 10 gives entry 8, NIFTI. A further
// mode needs both a name at the end and a higher upper bound.
const char *THD_storage_mode_label(int code) {
  static const char *const names[] = {"BRIK",  "MINC", "Volume", "ANALYZE", "CTF MRI",      "CTF SAM", "ORNU .1D",
                                      "ORNU .3D", "NIFTI", "MPEG",  "ZARL", "NI_SURF_DSET", "GIFTI",   "NI_TRACT"};
  return code >= 2 && code <= 15 ? names[code - 2] : "Undefined";
}

char *THD_dset_subbrick_info(THD_3DIM_DATASET *dset, int count) {
  if (dset == nullptr || dset->dblk == nullptr || dset->dblk->nvals < 1 || dset->dblk->brick == nullptr) return nullptr;
  THD_DATABLOCK *blk = dset->dblk;
  const int n = count < 1 || count > blk->nvals ? blk->nvals : count;
  const bool stats = ISVALID_STATISTIC(dset->statistics);
  const bool func = ISFUNC(dset) && func_code_ok(dset->func_type);
  char *out = nullptr;
  for (int k = 0; k < n; ++k) {
    // The image array may be shorter than nvals. A sub-brick past its end is still listed, with
    // the kind name for -1.
    const MRI_IMAGE *im = k < blk->brick->num ? blk->brick->imarr[k] : nullptr;
    const char *label = blk->brick_lab != nullptr && blk->brick_lab[k] != nullptr ? blk->brick_lab[k] : "?";
    std::string line;
    {
      char buf[512];
      std::snprintf(buf, sizeof buf, "  -- At sub-brick #%d '%s' datum type is %s", k, label,
                    mri_kind_name(im != nullptr ? im->kind : -1));
      line = buf;
    }
    // Taken before the ranges are appended, because this length sets the indent of the second
    // range line.
    const int L = (int)line.size();
    const float f = blk->brick_fac != nullptr ? blk->brick_fac[k] : 0.0f;
    char buf[512];
    if (stats && k < dset->statistics->nbstat) {
      // The stored range is in scaled units, so dividing by the factor gives the range of the raw
      // values: factor 0.5 with 0 to 10 scaled shows 0 to 20 internal. On the second line the pad
      // takes L - 16 columns and the bracketed factor with its blank 17, so both ranges start L +
      // 1 characters in, just after the colon above.
      const float mn = dset->statistics->bstat[k].min, mx = dset->statistics->bstat[k].max;
      if (f != 0.0f)
        std::snprintf(buf, sizeof buf, ":%13.6g to %13.6g [internal]\n%*s[*%13.6g] %13.6g to %13.6g [scaled]\n", mn / f,
                      mx / f, std::max(L - 16, 1), " ", f, mn, mx);
      else
        std::snprintf(buf, sizeof buf, ":%13.6g to %13.6g\n", mn, mx);
    } else if (f != 0.0f) {
      std::snprintf(buf, sizeof buf, " [*%g]\n", f);
    } else {
      std::snprintf(buf, sizeof buf, "\n");
    }
    line += buf;
    out = THD_zzprintf(out, "%s", line.c_str());

    // Per-brick codes win over the dataset's own kind. Without them, a functional dataset gives
    // its kind to the threshold sub-brick alone: func_type 3 marks sub-brick 1 and leaves the
    // others at -1, which the range test below drops.
    int code = -1;
    bool have_code = true;
    if (blk->brick_statcode != nullptr)
      code = blk->brick_statcode[k];
    else if (func)
      code = k == threshold_index(dset->func_type) ? dset->func_type : -1;
    else
      have_code = false;
    if (have_code && code >= 2 && code <= 10) {
      out = THD_zzprintf(out, "     statcode = %s", FUNC_prefixstr[code]);
      const int np = FUNC_need_stat_param(code);
      if (np > 0) {
        out = THD_zzprintf(out, ";  statpar =");
        for (int p = 0; p < np; ++p) {
          float v = 0.0f;
          // Once brick_stataux exists, a null entry in it prints zeros; the dataset's stat_aux is
          // used only when the whole table is absent.
          if (blk->brick_stataux != nullptr)
            v = blk->brick_stataux[k] != nullptr ? blk->brick_stataux[k][p] : 0.0f;
          else if (func && k == threshold_index(dset->func_type))
            v = dset->stat_aux[p];
          out = THD_zzprintf(out, " %g", v);
        }
      }
      out = THD_zzprintf(out, "\n");
    }
    if (blk->brick_keywords != nullptr && blk->brick_keywords[k] != nullptr && blk->brick_keywords[k][0] != '\0')
      out = THD_zzprintf(out, "     keywords = %.66s\n", blk->brick_keywords[k]);
  }
  return out;
}

// The order of the steps is the order of the report. A negative verbose drops keywords, parents
// and notes and shortens the sub-brick list; a positive one adds the tag count, centers and slice
// offsets.
char *THD_dataset_info(THD_3DIM_DATASET *dset, int verbose, int with_history) {
  if (!ISVALID_DSET(dset) || !ISVALID_DATAXES(dset->daxes)) return nullptr;
  THD_DATABLOCK *blk = dset->dblk;
  THD_DISKPTR *dk = blk->diskptr;
  char *out = nullptr;

  out = THD_zzprintf(out, "Dataset File:    %s\n",
                     dk == nullptr ? "" : dk->storage_mode == STORAGE_BY_BRICK ? dk->filecode : dk->brick_name);
  out = THD_zzprintf(out, "Identifier Code: %s  Creation Date: %s\n", dset->idcode.str, dset->idcode.date);
  out = THD_zzprintf(out, "Template Space:  %s\n", dset->template_space);
  {
    // The same func_type number means different things for anatomical and functional datasets, so
    // type picks the tables and their bound, 13 or 12, before the number is used as an index.
    const int ft = dset->func_type;
    const bool anat = dset->type == HEAD_ANAT_TYPE || dset->type == GEN_ANAT_TYPE;
    const char *lab = "?", *pre = "?";
    if (anat && ft >= 0 && ft < 13) {
      lab = ANAT_typestr[ft];
      pre = ANAT_prefixstr[ft];
    } else if (!anat && func_code_ok(ft)) {
      lab = FUNC_typestr[ft];
      pre = FUNC_prefixstr[ft];
    }
    out = THD_zzprintf(out, "Dataset Type:    %s (-%s)\n", lab, pre);
  }
  {
    std::string line = "Byte Order:      ";
    if (dk != nullptr && dk->byte_order == LSB_FIRST) line += "LSB_FIRST";
    if (dk != nullptr && dk->byte_order == MSB_FIRST) line += "MSB_FIRST";
    // Without this attribute the header did not state an order, so the printed one is flagged as
    // assumed.
    if (THD_find_char_atr(blk, "BYTEORDER_STRING") == nullptr) line += " {assumed}";
    line += std::string(" [this CPU native = ") + (mri_short_order() == LSB_FIRST ? "LSB_FIRST" : "MSB_FIRST") + "]\n";
    out = THD_zzprintf(out, "%s", line.c_str());
  }
  if (dk != nullptr) out = THD_zzprintf(out, "Storage Mode:    %s\n", THD_storage_mode_label(dk->storage_mode));
  if (blk->total_bytes > 0)
    out = THD_zzprintf(out, "Storage Space:   %s (%s) bytes\n", commaized_integer_string(blk->total_bytes),
                       approximate_number_string((double)blk->total_bytes));

  if (verbose >= 0) {
    if (dset->keywords != nullptr && dset->keywords[0] != '\0') {
      if (std::strlen(dset->keywords) <= 98) {
        out = THD_zzprintf(out, "Keywords:        %s\n", dset->keywords);
      } else {
        out = THD_zzprintf(out, "\n----- KEYWORDS -----\n");
        out = append_long(out, dset->keywords);
        out = THD_zzprintf(out, "\n");
      }
    }
    if (dset->anat_parent_idcode.str[0] != '\0')
      out = THD_zzprintf(out, "Anatomy Parent:  %s [%s]\n", dset->anat_parent_name, dset->anat_parent_idcode.str);
    else if (dset->anat_parent_name[0] != '\0')
      out = THD_zzprintf(out, "Anatomy Parent:  %s\n", dset->anat_parent_name);
    if (dset->warp_parent_idcode.str[0] != '\0')
      out = THD_zzprintf(out, "Warp Parent:     %s [%s]\n", dset->warp_parent_name, dset->warp_parent_idcode.str);
    else if (dset->warp_parent_name[0] != '\0')
      out = THD_zzprintf(out, "Warp Parent:     %s\n", dset->warp_parent_name);
    if (verbose > 0 && dset->tagset != nullptr && dset->tagset->num > 0) {
      int nset = 0;
      for (int i = 0; i < dset->tagset->num && i < MAX_TAG_NUM; ++i) nset += dset->tagset->tag[i].set != 0;
      out = THD_zzprintf(out, "Tagset:          %d set [out of %d total]\n", nset, dset->tagset->num);
    }
  }

  out = append_grid(out, dset);
  const Extents x = grid_extents(dset);
  out = THD_zzprintf(out,
                     "R-to-L extent: %9.3f %s -to- %9.3f %s -step- %9.3f mm [%3d voxels]\n"
                     "A-to-P extent: %9.3f %s -to- %9.3f %s -step- %9.3f mm [%3d voxels]\n"
                     "I-to-S extent: %9.3f %s -to- %9.3f %s -step- %9.3f mm [%3d voxels]\n",
                     x.lo[0], side_tag(0, x.lo[0]), x.hi[0], side_tag(0, x.hi[0]), x.step[0], x.count[0], x.lo[1],
                     side_tag(1, x.lo[1]), x.hi[1], side_tag(1, x.hi[1]), x.step[1], x.count[1], x.lo[2],
                     side_tag(2, x.lo[2]), x.hi[2], side_tag(2, x.hi[2]), x.step[2], x.count[2]);
  if (verbose > 0) {
    float c[3];
    for (int a = 0; a < 3; ++a) c[a] = (x.lo[a] + x.hi[a]) * 0.5f;
    out = THD_zzprintf(out, "R-to-L center: %9.3f %s\nA-to-P center: %9.3f %s\nI-to-S center: %9.3f %s\n", c[0],
                       side_tag(0, c[0]), c[1], side_tag(1, c[1]), c[2], side_tag(2, c[2]));
  }
  out = append_time(out, dset, verbose);

  const int nvals = blk->nvals;
  // The short form cuts the list only above 5 sub-bricks: 5 are all shown, while 200 become 3 and
  // the hint below.
  const int n = verbose < 0 && nvals > 5 ? 3 : nvals;
  if (char *sub = THD_dset_subbrick_info(dset, n)) {
    out = THD_zzprintf(out, "%s", sub);
    std::free(sub);
  }
  if (verbose < 0 && n < nvals)
    out = THD_zzprintf(out, "** For info on all %d sub-bricks, use 'pendrel -verb' **\n", nvals);

  // The range test has to come before the lookup, as func_type is the index into
  // FUNC_need_stat_aux.
  if (ISFUNC(dset) && func_code_ok(dset->func_type) && FUNC_need_stat_aux[dset->func_type] > 0) {
    out = THD_zzprintf(out, "Auxiliary functional statistical parameters:\n %s\n", kStatAuxLabel[dset->func_type]);
    for (int i = 0; i < FUNC_need_stat_aux[dset->func_type] && i < MAX_STAT_AUX; ++i)
      out = THD_zzprintf(out, " %g", dset->stat_aux[i]);
    out = THD_zzprintf(out, "\n");
  }
  if (with_history) {
    if (char *hist = THD_get_history(dset)) {
      out = THD_zzprintf(out, "\n----- HISTORY -----\n");
      out = append_long(out, hist);
      out = THD_zzprintf(out, "\n");
      std::free(hist);
    }
  }
  if (verbose >= 0) out = append_notes(out, dset, verbose);
  return out;
}

// Without a datablock or disk pointer the names print as empty strings and the mode as 0, so the
// layout stays the same. The message for a null dataset goes to standard error even when fp is
// given.
void THD_print_dset_file_names(THD_3DIM_DATASET *dset, const char *label, FILE *fp) {
  if (dset == nullptr) {
    std::fputs("NULL dset", stderr);
    return;
  }
  if (fp == nullptr) fp = stderr;
  if (label == nullptr) label = "";
  const THD_DISKPTR *dk = dset->dblk != nullptr ? dset->dblk->diskptr : nullptr;
  const char *prefix = dk != nullptr ? dk->prefix : "";
  const char *filecode = dk != nullptr ? dk->filecode : "", *header = dk != nullptr ? dk->header_name : "",
             *brick = dk != nullptr ? dk->brick_name : "";
  const int mode = dk != nullptr ? dk->storage_mode : 0;
  // This label selects a one-line form that leaves out the label and ends without a newline.
  if (std::strcmp(label, "FOR_PENDREL") == 0)
    std::fprintf(fp, "    filecode: %s    header_name: %s    brick_name: %s    prefix: %s    storage_mode: %d",
                 filecode, header, brick, prefix, mode);
  else
    std::fprintf(fp,
                 "*** FileLove: %s\n    filecode: %s\n    header_name: %s\n    brick_name: %s\n    prefix: %s\n"
                 "    storage_mode: %d\n",
                 label, filecode, header, brick, prefix, mode);
}
