/*
 * Opens ANALYZE .hdr/.img pairs as datasets and later reads their voxels. Opening checks the
 * header and the size of the data file, works out grid, orientation, origin and view from the
 * header and environment variables, and builds a dataset without reading any voxels. It leaves the
 * data file's name, byte order and storage mode in the disk pointer. The loader relies on those
 * three to find the file, accept the datablock and decide whether to swap bytes. Headers with the
 * NIfTI magic are passed to the NIfTI opener instead.
 */
#include "dataset/formats/analyze_datasets.h"

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "dataset/editing/edit_empty_copy.h"
#include "dataset/editing/edit_items.h"
#include "dataset/formats/nifti_read.h"
#include "dataset/formats/refused_header.h"
#include "dataset/idcodes.h"
#include "dataset/load.h"
#include "dataset/orientation.h"
#include "image/files/analyze_images.h"
#include "image/mri_nonfinite.h"
#include "runtime/environ.h"
#include "runtime/file_system.h"
#include "runtime/messages.h"
#include "runtime/trace.h"

namespace {

// Notice counters, never reset: the four choice notices print once, the
// two origin notices twice.
int orient_notices = 0, autocenter_notices = 0, no_view_notices = 0, bad_view_notices = 0;
int no_origin_notices = 0, ignored_origin_notices = 0;

// The 16-bit originator value at byte offset `at` of the raw header, in the
// file's byte order.
int originator_value(const analyze75_header &h, int at, bool swapped) {
  uint16_t v;
  // Copied bytewise because the offsets used are odd, where a direct 16-bit read could be
  // misaligned.
  std::memcpy(&v, reinterpret_cast<const unsigned char *>(&h) + at, 2);
  if (swapped) v = static_cast<uint16_t>((v >> 8) | (v << 8));
  // The signed cast comes last, so that a negative origin stays negative and fails the later range
  // test.
  return static_cast<int16_t>(v);
}

// The datum of an ANALYZE datatype code, or -1 with the name for the
// refusal message.
int datum_of(int code, const char **name) {
  // The name is set only for refused codes; a caller should read it only after -1.
  switch (code) {
    case 2: return MRI_byte;
    case 4: return MRI_short;
    case 16: return MRI_float;
    case 32: return MRI_complex;
    case 128: return MRI_rgb;
    case 1: *name = "binary"; return -1;
    case 8: *name = "int"; return -1;
    case 64: *name = "double"; return -1;
    default: *name = "unknown"; return -1;
  }
}

// The letter names the side where the axis starts, so R gives right-to-left.
int orient_code(char c) {
  switch (std::toupper(static_cast<unsigned char>(c))) {
    case 'R': return ORI_R2L_TYPE;
    case 'L': return ORI_L2R_TYPE;
    case 'P': return ORI_P2A_TYPE;
    case 'A': return ORI_A2P_TYPE;
    case 'I': return ORI_I2S_TYPE;
    case 'S': return ORI_S2I_TYPE;
    default: return -666;
  }
}

// The three axis codes from ORNU_ANALYZE_ORIENT, or LPI.  False (with the
// letters used in *letters) when the letters pass the group test without
// naming three different axes, as PAP or XRL do: such a grid cannot be made.
bool orientation(THD_ivec3 *codes, std::string *letters) {
  const char *env = std::getenv("ORNU_ANALYZE_ORIENT");
  *letters = "LPI";
  // Only the first three letters count, and a value shorter than that is treated as unset.
  if (env != nullptr && std::strlen(env) > 2) {
    *letters = std::string(env, 3);
  } else if (orient_notices++ == 0) {
    WARNING_message(
        "Assuming ANALYZE orientation is LPI.\n++    To change orientation or silence this message,\n++    Set "
        "ORNU_ANALYZE_ORIENT to the proper orientation\n++    in your .ornurc file.\n++      e.g.: "
        "ORNU_ANALYZE_ORIENT = LPI");
  }
  const std::string &l = *letters;
  THD_ivec3 c{{orient_code(l[0]), orient_code(l[1]), orient_code(l[2])}};
  // Masking with 6 drops the lowest bit, so both directions of an axis count as one group. An
  // unknown letter adds 6, as -666 & 6 is 6, which is how XRL reaches the required sum. A
  // different sum falls back to LPI without a message.
  if ((c.ijk[0] & 6) + (c.ijk[1] & 6) + (c.ijk[2] & 6) != 6) c = THD_ivec3{{ORI_L2R_TYPE, ORI_P2A_TYPE, ORI_I2S_TYPE}};
  *codes = c;
  // A sum of 6 does not prove three different axes: P, A, P adds 2 + 2 + 2. This check catches
  // such cases.
  return THD_orient_codes_distinct(c);
}

// The view from ORNU_ANALYZE_VIEW (orig when unset or unknown, with a notice).
int view_from_environment() {
  const char *env = std::getenv("ORNU_ANALYZE_VIEW");
  if (env == nullptr) {
    if (no_view_notices++ == 0)
      WARNING_message(
          "Assuming view is +orig.\n++    To change view or silence this message,\n++    Set ORNU_ANALYZE_VIEW to the "
          "proper view\n++    in your .ornurc file.\n++      e.g.: ORNU_ANALYZE_VIEW = orig");
    return VIEW_ORIGINAL_TYPE;
  }
  // The match is exact and case-sensitive, so "TLRC" ends in the notice below and the orig view.
  if (std::strcmp(env, "tlrc") == 0) return VIEW_TALAIRACH_TYPE;
  if (std::strcmp(env, "orig") == 0) return VIEW_ORIGINAL_TYPE;
  if (std::strcmp(env, "acpc") == 0) return VIEW_ACPCALIGNED_TYPE;
  if (bad_view_notices++ == 0)
    WARNING_message(
        "Bad value (%s) for environment \n++    variable ORNU_ANALYZE_VIEW. Choose from:\n++      orig or acpc or "
        "tlrc.\n++    Assuming orig view.\n",
        env);
  return VIEW_ORIGINAL_TYPE;
}

}  // namespace

THD_3DIM_DATASET *THD_open_analyze(const char *fname) {
  ENTRY("THD_open_analyze");
  // Done before the suffix test, so a file with the magic is passed on whatever its name ends in.
  if (fname != nullptr && THD_nifti_header_has_magic(fname)) RETURN(THD_open_nifti(fname));
  if (fname == nullptr) RETURN(nullptr);
  const size_t len = std::strlen(fname);
  if (len <= 4 || std::strcmp(fname + len - 4, ".hdr") != 0) RETURN(nullptr);
  // Dropping three characters keeps the dot: "brain.hdr" gives "brain.img".
  const std::string iname = std::string(fname, len - 3) + "img";

  analyze75_header h;
  int swapped = 0, open_failed = 0;
  if (!analyze75_read_header(fname, &h, &swapped, &open_failed)) {
    if (!open_failed) ERROR_message("ANALYZE header %s is shorter than 348 bytes", fname);
    RETURN(nullptr);
  }
  if (h.dim[0] == 0) {
    ERROR_message("ANALYZE file %s has dim[0]=0!\n", fname);
    RETURN(nullptr);
  }
  // A negative count (0xFFFF reads as -1 in either byte order) is no number
  // of dimensions; said as such rather than through the swapped datatype.
  if (h.dim[0] < 0) {
    ERROR_message("ANALYZE file %s has dim[0]=%d!\n", fname, h.dim[0]);
    RETURN(nullptr);
  }
  // The data file is checked now although it is read later, so a missing or short file is refused
  // at opening.
  const int64_t fsize = THD_filesize(iname.c_str());
  if (fsize < 1) {
    ERROR_message("Can't find ANALYZE file %s\n", iname.c_str());
    RETURN(nullptr);
  }
  // A directory or a device has a size too: only a regular file holds data.
  if (!THD_is_file(iname.c_str())) {
    ERROR_message("ANALYZE file %s is not a regular file\n", iname.c_str());
    RETURN(nullptr);
  }

  float fac = 0.0f;
  if (!ORNU_noenv("ORNU_ANALYZE_SCALE")) {
    fac = h.funused1;
    THD_zero_nonfinite_floats(1, &fac);
    // From here on 0 means "no factor". Negative, non-finite and unit values all end up there, and
    // only a positive factor is stored further down.
    if (fac < 0.0f || fac == 1.0f) fac = 0.0f;
  }

  const char *tname = "";
  const int datum = datum_of(h.datatype, &tname);
  if (datum < 0) {
    ERROR_message("File %s: Unsupported ANALYZE datatype=%d (%s)\n", fname, h.datatype, tname);
    RETURN(nullptr);
  }

  const int nx = h.dim[1], ny = h.dim[2];
  // Images need at least two voxels along x and y; smaller ones are refused without a message.
  if (nx < 2 || ny < 2) RETURN(nullptr);
  int nz = 1, nt = 1;
  // dim[0] decides which lengths count, so a 3-D header ignores whatever stands in dim[4].
  switch (h.dim[0]) {
    case 2: break;
    case 3: nz = h.dim[3]; break;
    case 4:
      nz = h.dim[3];
      nt = h.dim[4];
      break;
    default: ERROR_message("ANALYZE file %s has %d dimensions!\n", fname, h.dim[0]); RETURN(nullptr);
  }
  if (nz < 1) nz = 1;
  if (nt < 1) nt = 1;

  const int bpv = mri_kind_bytes(datum);
  const int64_t need = static_cast<int64_t>(bpv) * nx * ny * nz * nt;  // at most 2^62: no overflow
  // Only a file that is too short is refused; extra bytes are accepted. A 64 x 64 x 30 grid of
  // shorts with 100 time points needs 24,576,000 bytes.
  if (fsize < need) {
    ERROR_message(
        "ANALYZE file %s is %lld bytes long but must be %lld bytes long\n**      for nx=%d ny=%d nz=%d nt=%d and %d "
        "bytes/voxel\n",
        iname.c_str(), static_cast<long long>(fsize), static_cast<long long>(need), nx, ny, nz, nt, bpv);
    RETURN(nullptr);
  }

  const int ox = originator_value(h, 253, swapped), oy = originator_value(h, 255, swapped);
  const int oz = originator_value(h, 257, swapped);
  // The origin counts voxels from 1 and must lie strictly inside the grid. An axis with fewer than
  // three voxels cannot meet this, so a single-slice file is treated as having no origin.
  const bool has_origin = ox > 0 && ox < nx - 1 && oy > 0 && oy < ny - 1 && oz > 0 && oz < nz - 1;

  THD_ivec3 orient;
  std::string letters;
  if (!orientation(&orient, &letters)) {
    ERROR_message("File %s: ORNU_ANALYZE_ORIENT=%s does not name three different axes\n", fname, letters.c_str());
    RETURN(nullptr);
  }
  const int n[3] = {nx, ny, nz};
  float d[3], org[3];
  for (int i = 0; i < 3; ++i) {
    // Sizes are kept positive here, and the direction signs come in once the origin has been
    // computed. A zero size becomes 1, while NaN or infinity is refused.
    d[i] = std::abs(h.pixdim[i + 1]);
    if (d[i] == 0.0f) d[i] = 1.0f;
    if (!std::isfinite(d[i])) {
      ERROR_message("ANALYZE file %s has a voxel size that is not a finite number (pixdim[%d]=%g)\n", fname, i + 1,
                    static_cast<double>(h.pixdim[i + 1]));
      RETURN(nullptr);
    }
  }

  // The checks above return before this point, so none of them has a dataset to release.
  THD_3DIM_DATASET *dset = EDIT_empty_copy(nullptr);
  if (dset == nullptr) RETURN(nullptr);
  std::string prefix = THD_trailname(fname, 0);
  if (prefix.size() > 999) prefix.resize(999);
  const bool autocenter = ORNU_yesenv("ORNU_ANALYZE_AUTOCENTER");
  if (autocenter && autocenter_notices++ == 0)
    WARNING_message("Autocentering datasets because ORNU_ANALYZE_AUTOCENTER is set");
  // For 64 voxels of size 3 the first voxel centre lies at -0.5 * 63 * 3 = -94.5 when
  // autocentering, and at 1.5 otherwise.
  for (int i = 0; i < 3; ++i) org[i] = autocenter ? -0.5f * static_cast<float>(n[i] - 1) * d[i] : 0.5f * d[i];

  int view = view_from_environment();
  if (ORNU_yesenv("ORNU_ANALYZE_ORIGINATOR") && has_origin) {
    // Places voxel number ox at coordinate 0, replacing the origin set above. With ox = 33 and
    // size 3, the first voxel lies at (1 - 33) * 3 = -96.
    org[0] = static_cast<float>(1 - ox) * d[0];
    org[1] = static_cast<float>(1 - oy) * d[1];
    org[2] = -static_cast<float>(oz - 1) * d[2];
    // A header origin in use suggests tlrc, but a view variable that is set takes precedence, even
    // if its value was not recognised.
    if (std::getenv("ORNU_ANALYZE_VIEW") == nullptr) view = VIEW_TALAIRACH_TYPE;
  } else if (!has_origin) {
    if (no_origin_notices++ <= 1) WARNING_message("No ANALYZE origin found in file %s\n", fname);
  } else if (ignored_origin_notices++ <= 1) {
    WARNING_message(
        "ANALYZE origin ignored in file %s\n++    If datasets are out of alignment,\n++    Set ORNU_ANALYZE_ORIGINATOR "
        "= YES\n++    in your .ornurc file.\n",
        fname);
  }
  for (int i = 0; i < 3; ++i) {
    const int c = orient.ijk[i];
    // DICOM coordinates grow toward left, posterior and superior, so axes running the other way
    // need a negative step. Step and origin change sign together: 3 and 1.5 become -3 and -1.5.
    // With LPI this affects x and y only.
    if (c == ORI_L2R_TYPE || c == ORI_P2A_TYPE || c == ORI_S2I_TYPE) {
      d[i] = -d[i];
      org[i] = -org[i];
    }
  }

  THD_ivec3 nxyz{{nx, ny, nz}};
  THD_fvec3 del{{d[0], d[1], d[2]}}, origin{{org[0], org[1], org[2]}};
  if (EDIT_dset_items(dset, EKV_prefix, prefix.c_str(), EKV_datum_all, datum, EKV_nxyz, nxyz, EKV_xyzdel, del,
                      EKV_xyzorg, origin, EKV_xyzorient, orient, EKV_malloc_type, DATABLOCK_MEM_MALLOC, EKV_nvals, nt,
                      EKV_type, HEAD_ANAT_TYPE, EKV_view_type, view, EKV_func_type, ANAT_MRAN_TYPE, EKV_none) != 0)
    RETURN(THD_refuse_dataset_header(dset, fname));
  if (nt >= 2) {
    const float dt = std::abs(h.pixdim[4]);
    // The argument list is variadic and converts nothing to the expected type, so the times are
    // passed as doubles. A zero time step is replaced by 1 second.
    if (EDIT_dset_items(dset, EKV_func_type, ANAT_EPI_TYPE, EKV_ntt, nt, EKV_ttorg, 0.0, EKV_ttdel,
                        dt == 0.0f ? 1.0 : static_cast<double>(dt), EKV_ttdur, 0.0, EKV_tunits, UNITS_SEC_TYPE,
                        EKV_none) != 0)
      RETURN(THD_refuse_dataset_header(dset, fname));
  }
  // Any name containing these letters becomes functional, "static.hdr" included. It runs after the
  // time-axis edit, so its function type wins over the EPI type.
  if (prefix.find("stat") != std::string::npos &&
      EDIT_dset_items(dset, EKV_type, HEAD_FUNC_TYPE, EKV_func_type, FUNC_FIM_TYPE, EKV_none) != 0)
    RETURN(THD_refuse_dataset_header(dset, fname));
  if (fac > 0.0f) {
    // One entry per sub-brick, all equal, because the header has a single factor for the whole
    // file.
    std::vector<float> facs(static_cast<size_t>(nt), fac);
    if (EDIT_dset_items(dset, EKV_brick_fac, facs.data(), EKV_none) != 0)
      RETURN(THD_refuse_dataset_header(dset, fname));
  }
  // The identifier code is made from the header's real path (after the
  // renaming above, which draws a fresh one).
  std::memcpy(dset->idcode.str, "ANZ", 3);
  KDX_hash_idcode(fname, dset);

  THD_DISKPTR *dk = dset->dblk->diskptr;
  const int host = mri_short_order();
  // Swapped means that the file has the opposite order to this machine; the loader compares the
  // stored order with the host again.
  dk->byte_order = swapped ? (host == LSB_FIRST ? MSB_FIRST : LSB_FIRST) : host;
  dk->storage_mode = STORAGE_BY_ANALYZE;
  // Must follow the edits above, since setting a prefix can form a brick name of its own.
  THD_strlcpy(dk->brick_name, iname.c_str(), sizeof dk->brick_name);
  RETURN(dset);
}

// Returns nothing: a failure shows only as sub-bricks left without data. Datablocks of another
// storage mode are left untouched.
void THD_load_analyze(THD_DATABLOCK *dblk) {
  ENTRY("THD_load_analyze");
  if (dblk == nullptr || dblk->kind != DATABLOCK_TYPE || dblk->diskptr == nullptr ||
      dblk->diskptr->storage_mode != STORAGE_BY_ANALYZE || dblk->brick == nullptr)
    EXRETURN;
  THD_DISKPTR *dk = dblk->diskptr;
  FILE *fp = std::fopen(dk->brick_name, "rb");
  if (fp == nullptr) EXRETURN;
  dblk->malloc_type = DATABLOCK_MEM_MALLOC;
  if (!THD_alloc_missing_bricks(dblk, "ANALYZE", true)) {
    std::fclose(fp);
    EXRETURN;
  }
  // Read in sequence.  The file was long enough when opened: a short or
  // failed read now (a file cut since, a read error) fails the load rather
  // than keeping zeroed buffers as data.
  for (int k = 0; k < dblk->nvals; ++k) {
    // The sub-bricks lie back to back from the start of the file, so reading them in order needs
    // no seeking.
    const size_t nb = static_cast<size_t>(dblk->brick_bytes[k]);
    if (std::fread(DBLK_BRICK(dblk, k)->data, 1, nb, fp) != nb) {
      ERROR_message("ANALYZE file %s: cannot read sub-brick %d of %d (%s)\n", dk->brick_name, k, dblk->nvals,
                    std::ferror(fp) ? "read error" : "file too short");
      std::fclose(fp);
      // Buffers already filled are dropped too, so a failed load does not look partly loaded.
      // Clearing each pointer keeps the image from referring to freed memory.
      for (int j = 0; j < dblk->nvals; ++j) {
        MRI_IMAGE *im = DBLK_BRICK(dblk, j);
        std::free(im->data);
        mri_set_data_pointer(nullptr, im);
      }
      EXRETURN;
    }
  }
  std::fclose(fp);

  const bool swap = dk->byte_order != mri_short_order();
  int64_t bad = 0;
  for (int k = 0; k < dblk->nvals; ++k) {
    MRI_IMAGE *im = DBLK_BRICK(dblk, k);
    const int64_t nv = im->nvox;
    // The kind decides the unit to swap. Byte and rgb data consist of single bytes and need
    // nothing.
    switch (im->kind) {
      case MRI_short:
        if (swap) mri_swap2(nv, static_cast<short *>(im->data));
        break;
      case MRI_int:
        if (swap) mri_swap4(nv, static_cast<int *>(im->data));
        break;
      case MRI_float:
        if (swap) mri_swap4(nv, static_cast<int *>(im->data));
        // Must follow the swap, because the bits of a float in the wrong byte order say nothing
        // about whether it is finite.
        bad += THD_zero_nonfinite_floats(nv, static_cast<float *>(im->data));
        break;
      case MRI_complex:
        // Each complex voxel holds two floats, so twice the voxel count is swapped and checked.
        if (swap) mri_swap4(2 * nv, static_cast<int *>(im->data));
        bad += THD_zero_nonfinite_floats(2 * nv, static_cast<float *>(im->data));
        break;
      default: break;
    }
  }
  // Reported once for the whole file. The load still succeeds, with the offending values set to 0.
  if (bad > 0)
    ERROR_message("File %s: found %lld float errors -- see program vesquin\n", dk->brick_name,
                  static_cast<long long>(bad));
  EXRETURN;
}
