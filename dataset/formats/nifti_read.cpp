#include "dataset/formats/nifti_read.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "dataset/dataset.h"
#include "dataset/formats/nifti_header_once.h"
#include "dataset/idcodes.h"
#include "dataset/formats/refused_header.h"
#include "dataset/formats/zarl_datasets.h"
#include "dataset/purge.h"
#include "dataset/template_spaces.h"
#include "nifti2_io.h"
#include "runtime/runtime.h"

namespace {

int g_type_warnings = 0;         // data-type conversion warnings given
bool g_altered_newline = false;  // newline before the first "dimensions altered"
bool g_bignz_warned = false;
THD_nifti_read_options g_read_options = {0, 0};

// Values tested together before any is set to 0: a block without a NaN or
// an infinity costs one branch-free pass, which the compiler vectorises.
constexpr int64_t kScanBlock = 1024;

// True when one of the n 32-bit floats at p is NaN or infinite (all its
// exponent bits set).
bool any_nonfinite(const unsigned char *p, int64_t n) {
  uint32_t bad = 0;
  for (int64_t k = 0; k < n; ++k) {
    uint32_t b;
    std::memcpy(&b, p + 4 * k, sizeof b);
    bad |= static_cast<uint32_t>((b & 0x7f800000u) == 0x7f800000u);
  }
  return bad != 0;
}

// Sets the non-finite values of ar to 0 (unless the keep option is set) and
// returns how many there were (complex: counted by part).
int64_t zero_floats(int64_t n, float *ar) {
  if (g_read_options.keep_nonfinite) return 0;
  int64_t nbad = 0;
  for (int64_t k = 0; k < n; k += kScanBlock) {
    const int64_t m = std::min(kScanBlock, n - k);
    if (any_nonfinite(reinterpret_cast<const unsigned char *>(ar + k), m)) nbad += THD_zero_nonfinite_floats(m, ar + k);
  }
  return nbad;
}
int64_t zero_complex(int64_t n, complex *ar) {
  if (g_read_options.keep_nonfinite) return 0;
  int64_t nbad = 0;
  for (int64_t k = 0; k < n; k += kScanBlock) {
    const int64_t m = std::min(kScanBlock, n - k);
    if (any_nonfinite(reinterpret_cast<const unsigned char *>(ar + k), 2 * m))
      nbad += THD_zero_nonfinite_complex(m, ar + k);
  }
  return nbad;
}

// Checks that the voxel data of nim lie after its header (and its
// extensions) and within its file; false after a message naming the file.
bool data_offset_ok(const THD_nifti_header &stored, const char *name) {
  const nifti_image *nim = stored.nim;
  // nifticlib gives NIfTI-2 files the NIfTI-1 file types: the size of the
  // header comes from the header itself.
  const char *header_file = nim->fname != nullptr ? nim->fname : name;
  const bool single = nim->nifti_type == NIFTI_FTYPE_NIFTI1_1 || nim->nifti_type == NIFTI_FTYPE_NIFTI2_1;
  int64_t need = 0;
  if (single) {
    need = static_cast<int64_t>(stored.version == 2 ? sizeof(nifti_2_header) : sizeof(nifti_1_header));
    if (nim->num_ext > 0) {
      need += 4;
      for (int i = 0; i < nim->num_ext; ++i) need += nim->ext_list[i].esize;
    }
  }
  if (std::isinf(stored.vox_offset)) {
    ERROR_message("NIfTI file %s: vox_offset %g is not a finite number", name, stored.vox_offset);
    return false;
  }
  if (!(stored.vox_offset >= static_cast<double>(need))) {
    ERROR_message("NIfTI file %s: vox_offset %g lies inside its header (the data must start at byte %lld or later)",
                  name, stored.vox_offset, static_cast<long long>(need));
    return false;
  }
  const int64_t off = nim->iname_offset;
  const char *data_file = nim->iname != nullptr ? nim->iname : name;
  if (static_cast<double>(off) + 1.0 < stored.vox_offset) {
    ERROR_message("NIfTI file %s: vox_offset %.17g is too large to be read", name, stored.vox_offset);
    return false;
  }
  if (nifti_is_gzfile(data_file)) return true;  // a short compressed file fails when it is read
  // A file cut short after the offset opens, and fails when it is loaded.
  // A single file's size is known from reading its header.
  const bool same_file = stored.file_size >= 0 && std::strcmp(data_file, header_file) == 0;
  const int64_t have = same_file ? stored.file_size : THD_filesize(data_file);
  // The stored offset is compared as well as the library's: an offset too
  // large for the library's integer comes back from it as a small one.
  if (have >= 0 && (off >= have || stored.vox_offset >= static_cast<double>(have)) && nim->nvox > 0) {
    ERROR_message("NIfTI file %s: vox_offset %.17g lies past the end of %s (%lld bytes)", name, stored.vox_offset,
                  data_file, static_cast<long long>(have));
    return false;
  }
  return true;
}

// Number of dimensions the image really has: the index of its last axis
// longer than 1 (at least 1).
int true_dimensions(const nifti_image *nim) {
  int last = 1;
  for (int k = 1; k <= 7; ++k)
    if (nim->dim[k] > 1) last = k;
  return last;
}

// Float cannot hold every integer above 2^24 in magnitude.
bool float_exact(double v) { return static_cast<double>(static_cast<float>(v)) == v; }

// Signed spacing and origin of one axis from its orientation code, the
// unsigned spacing and the RAS+ matrix (origins from its translation
// column, turned into DICOM order).
void axis_from_code(int code, double d, const nifti_dmat44 &ras, float *del, float *org) {
  const bool positive = (code == ORI_R2L_TYPE || code == ORI_A2P_TYPE || code == ORI_I2S_TYPE);
  *del = static_cast<float>(positive ? d : -d);
  const int row = code / 2;
  const double t = ras.m[row][3];
  *org = static_cast<float>((code == ORI_I2S_TYPE || code == ORI_S2I_TYPE) ? t : -t);
}

double unit_scale(int xyz_units) {
  if (xyz_units == NIFTI_UNITS_METER) return 1000.0;
  if (xyz_units == NIFTI_UNITS_MICRON) return 0.001;
  return 1.0;
}

// The matrix in single precision with rows 0 and 1 negated (RAS+ to DICOM).
mat44 dicom_from_ras(const nifti_dmat44 &ras) {
  mat44 M;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) M.m[r][c] = static_cast<float>(ras.m[r][c]);
  for (int c = 0; c < 4; ++c) {
    M.m[0][c] = -M.m[0][c];
    M.m[1][c] = -M.m[1][c];
  }
  M.m[3][0] = M.m[3][1] = M.m[3][2] = 0.0f;
  M.m[3][3] = 1.0f;
  return M;
}

int map_nifti_orient(int c) {
  switch (c) {
    case NIFTI_L2R: return ORI_L2R_TYPE;
    case NIFTI_R2L: return ORI_R2L_TYPE;
    case NIFTI_P2A: return ORI_P2A_TYPE;
    case NIFTI_A2P: return ORI_A2P_TYPE;
    case NIFTI_I2S: return ORI_I2S_TYPE;
    case NIFTI_S2I: return ORI_S2I_TYPE;
    default: return ORI_GEN_TYPE;
  }
}

void type_warning(int dt, const char *name) {
  if (!ORNU_noenv("ORNU_NIFTI_TYPE_WARN") && (g_type_warnings == 0 || ORNU_yesenv("ORNU_NIFTI_TYPE_WARN"))) {
    std::fprintf(stderr, "** ORNU converts NIFTI_datatype=%d (%s) in file %s to FLOAT32\n", dt,
                 nifti_datatype_string(dt), name);
    if (!ORNU_yesenv("ORNU_NIFTI_TYPE_WARN"))
      std::fprintf(stderr,
                   "     Warnings of this type will be muted for this session.\n"
                   "     Set ORNU_NIFTI_TYPE_WARN to YES to see them all, NO to see none.\n");
  }
  ++g_type_warnings;
}

// Slice offsets in acquisition order for the slice codes 1-6.
void slice_timing(THD_3DIM_DATASET *dset, nifti_image *nim, float zorg, float zdel) {
  const int64_t nz = nim->nz;
  if (nim->slice_dim != 3 || nim->slice_code <= 0 || !(nim->slice_duration > 0.0)) return;
  const int64_t st = nim->slice_start, en = nim->slice_end;
  if (!(st >= 0 && st < nz && st < en && en < nz)) return;
  if (nz > INT_MAX) {
    // After the warning no slice offsets are set: the slice count item holds an int.
    if (!g_bignz_warned) WARNING_message("have NIFTI nz > 2^31, chaos to ensue, enjoy ...");
    g_bignz_warned = true;
    return;
  }
  double dur = nim->slice_duration;
  if (nim->time_units == NIFTI_UNITS_MSEC) dur *= 0.001;
  if (nim->time_units == NIFTI_UNITS_USEC) dur *= 0.000001;
  std::vector<float> toff(static_cast<size_t>(nz), 0.0f);
  double t = 0.0;
  auto put = [&](int64_t s) {
    toff[static_cast<size_t>(s)] = static_cast<float>(t);
    t += dur;
  };
  switch (nim->slice_code) {
    case NIFTI_SLICE_SEQ_INC:
      for (int64_t s = st; s <= en; ++s) put(s);
      break;
    case NIFTI_SLICE_SEQ_DEC:
      for (int64_t s = en; s >= st; --s) put(s);
      break;
    case NIFTI_SLICE_ALT_INC:
      for (int64_t s = st; s <= en; s += 2) put(s);
      for (int64_t s = st + 1; s <= en; s += 2) put(s);
      break;
    case NIFTI_SLICE_ALT_DEC:
      for (int64_t s = en; s >= st; s -= 2) put(s);
      for (int64_t s = en - 1; s >= st; s -= 2) put(s);
      break;
    case NIFTI_SLICE_ALT_INC2:
      for (int64_t s = st + 1; s <= en; s += 2) put(s);
      for (int64_t s = st; s <= en; s += 2) put(s);
      break;
    case NIFTI_SLICE_ALT_DEC2:
      for (int64_t s = en - 1; s >= st; s -= 2) put(s);
      for (int64_t s = en; s >= st; s -= 2) put(s);
      break;
    default: return;
  }
  EDIT_dset_items(dset, EKV_nsl, static_cast<int>(nz), EKV_zorg_sl, static_cast<double>(zorg), EKV_dz_sl,
                  static_cast<double>(zdel), EKV_toff_sl, toff.data(), EKV_none);
}

}  // namespace

THD_nifti_read_options THD_nifti_get_read_options(void) { return g_read_options; }

void THD_nifti_set_read_options(THD_nifti_read_options opts) { g_read_options = opts; }

int THD_nifti_header_has_magic(const char *fname) {
  if (fname == nullptr || fname[0] == '\0') return 0;
  std::string hdr(fname);
  const size_t n = hdr.size();
  if (n > 4 && hdr.compare(n - 4, 4, ".img") == 0)
    hdr.replace(n - 4, 4, ".hdr");
  else if (n > 7 && hdr.compare(n - 7, 7, ".img.gz") == 0)
    hdr.replace(n - 7, 7, ".hdr.gz");
  if (!THD_is_file(hdr.c_str())) return 0;
  // nifticlib tells NIfTI-1 and NIfTI-2 headers (either byte order) by
  // their sizes and magics; 0 is a plain ANALYZE header, -1 an error.
  return is_nifti_file(hdr.c_str()) > 0 ? 1 : 0;
}

int NIFTI_default_view(void) {
  const char *v = my_getenv("ORNU_NIFTI_VIEW");
  if (v == nullptr) return VIEW_ORIGINAL_TYPE;
  if (strcasecmp(v, "TLRC") == 0) return VIEW_TALAIRACH_TYPE;
  if (strcasecmp(v, "ORIG") == 0) return VIEW_ORIGINAL_TYPE;
  if (strcasecmp(v, "ACPC") == 0) return VIEW_ACPCALIGNED_TYPE;
  return VIEW_ORIGINAL_TYPE;
}

int NIFTI_code_to_view(int code, const char *space) {
  switch (code) {
    case NIFTI_XFORM_TALAIRACH:
    case NIFTI_XFORM_MNI_152:
    case 5: return VIEW_TALAIRACH_TYPE;
    case NIFTI_XFORM_UNKNOWN:
    case NIFTI_XFORM_SCANNER_ANAT: return VIEW_ORIGINAL_TYPE;
    case NIFTI_XFORM_ALIGNED_ANAT:
      if (space == nullptr) return NIFTI_default_view();
      if (space[0] == '\0') {
        WARNING_message("Hmm, {s,q}form_code = 2, but no space set??\n-> rollin' the dice here!");
        return NIFTI_default_view();
      }
      if (strcmp(space, "ORIG") == 0) return VIEW_ORIGINAL_TYPE;
      if (strcmp(space, "ACPC") == 0) return VIEW_ACPCALIGNED_TYPE;
      return VIEW_TALAIRACH_TYPE;
    default: WARNING_message("I don't think this sform code '%d' is allowed!", code); return NIFTI_default_view();
  }
}

int64_t *copy_ints_as_int64(const int *ar, int n) {
  if (ar == nullptr || n <= 0) return nullptr;
  int64_t *out = static_cast<int64_t *>(std::malloc(sizeof(int64_t) * static_cast<size_t>(n)));
  if (out == nullptr) {
    std::fprintf(stderr, "** CIA64: failed to alloc %d int64_t's\n", n);
    return nullptr;
  }
  for (int i = 0; i < n; ++i) out[i] = ar[i];
  return out;
}

THD_3DIM_DATASET *THD_open_nifti(const char *fname) {
  ENTRY("THD_open_nifti");
  const char *dbg = my_getenv("ORNU_NIFTI_DEBUG");
  if (dbg != nullptr) nifti_set_debug_level(std::atoi(dbg));
  nifti_set_alter_cifti(1);
  if (fname == nullptr || fname[0] == '\0') RETURN(nullptr);

  std::string given(fname), name(fname);
  bool substituted = false;
  if (!THD_is_file(fname)) {
    if (given.find(".gz") != std::string::npos) RETURN(nullptr);
    name = given + ".gz";
    if (!THD_is_file(name.c_str())) RETURN(nullptr);
    substituted = true;
  }
  bool resolved = false;
  if (!ORNU_yesenv("ORNU_NOREALPATH") && !THD_is_symlink(name.c_str())) {
    char rp[4096];
    if (realpath(name.c_str(), rp) == nullptr) RETURN(nullptr);
    resolved = (name != rp);
    name = rp;
  }

  // nifticlib's header conversion over one open of the file (nifti_image_read opens it twice).
  THD_nifti_header header;
  if (!THD_nifti_read_header(name.c_str(), false, &header)) RETURN(nullptr);
  nifti_image *nim = header.nim;
  if (nim->nifti_type == NIFTI_FTYPE_ANALYZE) RETURN(nullptr);
  if (substituted && !resolved) ININFO_message("reading %s instead of non-existing %s", name.c_str(), fname);
  const char *nm = name.c_str();
  if (!data_offset_ok(header, nm)) RETURN(nullptr);

  // dimensions
  const int ntp = nim->nt >= 2 ? static_cast<int>(nim->nt) : 1;
  const int nup = nim->nu >= 2 ? static_cast<int>(nim->nu) : 1;
  const int nvp = nim->nv >= 2 ? static_cast<int>(nim->nv) : 1;
  const int nwp = nim->nw >= 2 ? static_cast<int>(nim->nw) : 1;
  if (nim->nz < 1) nim->nz = 1;
  if (nim->nt >= 2 && nim->nu >= 2) {
    // The message gives the file's true number of dimensions (6 or 7 as well as 5).
    std::fprintf(stderr, "** ORNU can't deal with %d dimensional NIfTI(%s)\n", true_dimensions(nim), nm);
    RETURN(nullptr);
  }
  const int nvals = std::max(ntp, nup) * nvp * nwp;
  const int ntt = (nim->nt >= 2) ? nvals : 1;
  const int nbuc = (nim->nt < 2) ? nvals : 1;

  // scaling
  bool scale = false;
  if (!std::isfinite(nim->scl_slope) || !std::isfinite(nim->scl_inter)) {
    std::fprintf(stderr, "** bad scl_slope and inter = %f, %f, ignoring...\n", nim->scl_slope, nim->scl_inter);
  } else {
    // An intercept, or a negative slope (which a sub-brick factor cannot
    // hold: factors are positive), is applied to the values on loading.
    scale = (nim->scl_slope != 0.0 && (nim->scl_inter != 0.0 || nim->scl_slope < 0.0));
  }
  const char *sc = std::getenv("ORNU_NIFTI_SCALE");
  if (sc != nullptr && (sc[0] == 'N' || sc[0] == 'n')) scale = false;

  // datum
  int datum = MRI_float;
  bool native = true;
  switch (nim->datatype) {
    case DT_UINT8:
      datum = scale ? MRI_float : MRI_byte;
      native = !scale;
      if (scale) type_warning(nim->datatype, nm);
      break;
    case DT_INT16:
      datum = scale ? MRI_float : MRI_short;
      native = !scale;
      if (scale) type_warning(nim->datatype, nm);
      break;
    case DT_FLOAT32: datum = MRI_float; break;
    case DT_COMPLEX64: datum = MRI_complex; break;
    case DT_RGB24: datum = MRI_rgb; break;
    case DT_INT32:
    case DT_FLOAT64:
    case DT_INT8:
    case DT_UINT16:
    case DT_UINT32:
      datum = MRI_float;
      native = false;
      type_warning(nim->datatype, nm);
      break;
    default:
      std::fprintf(stderr, "** ORNU can't handle NIFTI datatype=%d (%s) in file %s\n", nim->datatype,
                   nifti_datatype_string(nim->datatype), nm);
      RETURN(nullptr);
  }

  // statistic code
  int statcode = 0;
  if (nim->intent_code >= 11 && nim->intent_code <= 24) {
    std::fprintf(stderr, "** ORNU doesn't understand NIFTI statistic type %d (%s) in file %s\n", nim->intent_code,
                 nifti_intent_string(nim->intent_code), nm);
  } else if (nim->intent_code >= 2 && nim->intent_code <= 10) {
    if (nbuc >= 2)
      std::fprintf(stderr, "** ORNU doesn't support NIFTI voxel-dependent statistic parameters in file %s\n", nm);
    else
      statcode = nim->intent_code;
  }

  // which transform wins
  char prio = 'S';
  const char *pe = my_getenv("ORNU_NIFTI_PRIORITY");
  if (pe != nullptr) {
    const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(pe[0])));
    if (c == 'Q' || c == 'S')
      prio = c;
    else
      WARNING_message("Illegal ORNU_NIFTI_PRIORITY='%s'", pe);
  }
  auto det3 = [](const nifti_dmat44 &m) {
    float a[3][3];
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) a[r][c] = static_cast<float>(m.m[r][c]);
    return a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) - a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
           a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
  };
  if (nim->qform_code > 0 && nim->sform_code > 0 && det3(nim->qto_xyz) * det3(nim->sto_xyz) < 0.0f)
    WARNING_message("NIfTI('%s'): Qform/Sform handedness differ; %c wins!", nm, prio);

  // the grid
  const double us = unit_scale(nim->xyz_units);
  int use = 0;  // 1 qform, 2 sform
  int sform_codes[3] = {ORI_GEN_TYPE, ORI_GEN_TYPE, ORI_GEN_TYPE};
  if (nim->sform_code > 0) {
    int ic, jc, kc;
    nifti_dmat44_to_orientation(nim->sto_xyz, &ic, &jc, &kc);
    sform_codes[0] = map_nifti_orient(ic);
    sform_codes[1] = map_nifti_orient(jc);
    sform_codes[2] = map_nifti_orient(kc);
  }
  // An sform whose axes cannot be told apart gives no usable grid: it is
  // treated as absent.
  const bool sform_ok = nim->sform_code > 0 && sform_codes[0] != ORI_GEN_TYPE && sform_codes[1] != ORI_GEN_TYPE &&
                        sform_codes[2] != ORI_GEN_TYPE;
  if (nim->qform_code > 0 && (!sform_ok || prio == 'Q'))
    use = 1;
  else if (sform_ok)
    use = 2;

  THD_ivec3 orient;
  THD_fvec3 del, org;
  mat44 M;
  int xcode = 0;
  if (use == 1) {
    xcode = nim->qform_code;
    M = dicom_from_ras(nim->qto_xyz);
    mat33 R;
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) R.m[r][c] = M.m[r][c];
    orient = THD_mat44_to_orient_codes(R);
    nim->dx *= us;
    nim->dy *= us;
    nim->dz *= us;
    const double d[3] = {nim->dx, nim->dy, nim->dz};
    for (int a = 0; a < 3; ++a) axis_from_code(orient.ijk[a], d[a], nim->qto_xyz, &del.xyz[a], &org.xyz[a]);
  } else if (use == 2) {
    xcode = nim->sform_code;
    M = dicom_from_ras(nim->sto_xyz);
    for (int a = 0; a < 3; ++a) {
      orient.ijk[a] = sform_codes[a];
      const double d =
          std::sqrt(nim->sto_xyz.m[0][a] * nim->sto_xyz.m[0][a] + nim->sto_xyz.m[1][a] * nim->sto_xyz.m[1][a] +
                    nim->sto_xyz.m[2][a] * nim->sto_xyz.m[2][a]) *
          us;
      axis_from_code(orient.ijk[a], d, nim->sto_xyz, &del.xyz[a], &org.xyz[a]);
    }
  } else {
    WARNING_message("NO spatial transform (neither qform nor sform), in NIfTI file '%s'", nm);
    double d[3];
    for (int a = 0; a < 3; ++a) {
      d[a] = nim->pixdim[a + 1] > 0.0 ? nim->pixdim[a + 1] : 1.0;
      d[a] *= us;
    }
    orient.ijk[0] = ORI_L2R_TYPE;
    orient.ijk[1] = ORI_P2A_TYPE;
    orient.ijk[2] = ORI_I2S_TYPE;
    del.xyz[0] = static_cast<float>(-d[0]);
    del.xyz[1] = static_cast<float>(-d[1]);
    del.xyz[2] = static_cast<float>(d[2]);
    org.xyz[0] = org.xyz[1] = org.xyz[2] = 0.0f;
    // Index-to-DICOM matrix of that grid: i runs left to right and j
    // posterior to anterior, both against the DICOM x and y directions.
    std::memset(&M, 0, sizeof M);
    M.m[0][0] = static_cast<float>(-d[0]);
    M.m[1][1] = static_cast<float>(-d[1]);
    M.m[2][2] = static_cast<float>(d[2]);
    M.m[3][3] = 1.0f;
  }

  // the dataset
  // The identifier code is made below, once it is known which one is kept.
  THD_3DIM_DATASET *dset = EDIT_empty_copy_without_idcode(nullptr);
  std::string prefix = THD_trailname(nm, 0);
  if (prefix.size() > 999) prefix.resize(999);
  THD_init_diskptr_names(dset->dblk->diskptr, THD_path_dirpart(nm), nullptr, prefix.c_str(), dset->view_type, 1);

  int view = 0;
  if (use == 1) view = NIFTI_code_to_view(nim->qform_code, nullptr);
  if (use == 2) view = NIFTI_code_to_view(nim->sform_code, nullptr);

  THD_ivec3 nxyz{{static_cast<int>(nim->nx), static_cast<int>(nim->ny), static_cast<int>(nim->nz)}};
  if (EDIT_dset_items(dset, EKV_prefix, prefix.c_str(), EKV_datum_all, datum, EKV_nxyz, nxyz, EKV_xyzdel, del,
                      EKV_xyzorg, org, EKV_view_type, view, EKV_xyzorient, orient, EKV_malloc_type,
                      DATABLOCK_MEM_MALLOC, EKV_type, statcode != 0 ? HEAD_FUNC_TYPE : HEAD_ANAT_TYPE, EKV_none) != 0)
    RETURN(THD_refuse_dataset_header(dset, nm));
  // The identifier code is made from the file's real path (after the renaming above, which draws a
  // fresh one), so every open of one file gives one code; one kept in the extension overrides it.
  std::memcpy(dset->idcode.str, "NII", 3);
  KDX_hash_idcode(nm, dset);
  dset->daxes->ijk_to_dicom_real = M;

  if (ntt == 1) {
    if (EDIT_dset_items(dset, EKV_nvals, nbuc, EKV_datum_all, datum, EKV_func_type, FUNC_BUCK_TYPE, EKV_none) != 0)
      RETURN(THD_refuse_dataset_header(dset, nm));
  } else {
    if (nim->time_units == NIFTI_UNITS_MSEC) {
      nim->dt *= 0.001;
      nim->toffset *= 0.001;
    } else if (nim->time_units == NIFTI_UNITS_USEC) {
      nim->dt *= 0.000001;
      nim->toffset *= 0.000001;
    }
    if (EDIT_dset_items(dset, EKV_nvals, ntt, EKV_ntt, ntt, EKV_datum_all, datum, EKV_ttorg, nim->toffset, EKV_ttdel,
                        nim->dt, EKV_ttdur, 0.0, EKV_tunits, UNITS_SEC_TYPE, EKV_func_type,
                        statcode != 0 ? static_cast<int>(FUNC_FIM_TYPE) : static_cast<int>(ANAT_EPI_TYPE),
                        EKV_none) != 0)
      RETURN(THD_refuse_dataset_header(dset, nm));
    slice_timing(dset, nim, org.xyz[2], del.xyz[2]);
  }

  // a slope alone becomes a sub-brick factor
  const double slope = nim->scl_slope, inter = nim->scl_inter;
  const bool load_rescales =
      (datum == MRI_float || datum == MRI_complex) && std::isfinite(inter) && (inter != 0.0 || slope < 0.0);
  if (native && std::isfinite(slope) && slope != 0.0 && slope != 1.0 && !load_rescales) {
    for (int i = 0; i < DSET_NVALS(dset); ++i) dset->dblk->brick_fac[i] = static_cast<float>(slope);
  }

  if (xcode == NIFTI_XFORM_MNI_152)
    THD_STRCPY(dset->template_space, "MNI");
  else if (xcode == NIFTI_XFORM_TALAIRACH)
    THD_STRCPY(dset->template_space, "TLRC");
  else
    THD_get_space(dset);

  if (statcode != 0) {
    const int npar = FUNC_need_stat_param(statcode);
    for (int i = 0; i < nvals && i < DSET_NVALS(dset); ++i) {
      float aux[6] = {static_cast<float>(statcode),       static_cast<float>(npar),
                      static_cast<float>(nim->intent_p1), static_cast<float>(nim->intent_p2),
                      static_cast<float>(nim->intent_p3), 0.0f};
      EDIT_dset_items(dset, EKV_brick_stataux_one + i, aux, EKV_none);
    }
  }

  THD_DISKPTR *dk = dset->dblk->diskptr;
  dk->storage_mode = STORAGE_BY_NIFTI;
  THD_STRCPY(dk->brick_name, nm);
  dk->byte_order = nim->byteorder;

  THD_nifti_process_ornu_ext(dset, nim, nm, &g_altered_newline);
  // The header's transform is the file's grid: a matrix kept in the
  // extension is stale once another program has moved the image.
  dset->daxes->ijk_to_dicom_real = M;

  if (xcode == NIFTI_XFORM_ALIGNED_ANAT) {
    const char *gs = THD_get_generic_space(dset);
    view = NIFTI_code_to_view(NIFTI_XFORM_ALIGNED_ANAT, gs);
    dset->view_type = view;
    THD_init_diskptr_names(dk, nullptr, nullptr, nullptr, view, 1);
  }
  RETURN(dset);
}

namespace {

// Bytes read from a file at a time: a piece small enough to be swapped and
// scanned while it is still in the cache.  A multiple of every value size.
constexpr int64_t kReadPiece = int64_t(1) << 18;

// The voxel data file of an image, open for reading, closed when the
// record goes.
struct VoxelFile {
  znzFile fp = nullptr;
  VoxelFile() = default;
  VoxelFile(const VoxelFile &) = delete;
  VoxelFile &operator=(const VoxelFile &) = delete;
  ~VoxelFile() {
    if (fp != nullptr) znzclose(fp);
  }
};

// Reports why the voxel data of name (held in data_file) could not be read
// up to byte end of data_file.
void report_short_data(const char *name, const char *data_file, int64_t end) {
  if (nifti_is_gzfile(data_file)) {
    ERROR_message(
        "file %s: the compressed voxel data in %s end early or are damaged (the header needs %lld "
        "uncompressed bytes)",
        name, data_file, static_cast<long long>(end));
    return;
  }
  const int64_t have = THD_filesize(data_file);
  if (have < 0)
    ERROR_message("file %s: can't read the voxel data in %s (the file has gone or is unreadable)", name, data_file);
  else if (have < end)
    ERROR_message("file %s: %s is shorter than its header says (%lld bytes, the voxel data need %lld)", name, data_file,
                  static_cast<long long>(have), static_cast<long long>(end));
  else
    ERROR_message("file %s: read error in the voxel data of %s", name, data_file);
}

// The most bytes deflate makes of one compressed byte (its longest runs).
constexpr int64_t kMostInflation = 1032;

// False after a message when the data file of nim is too short for the
// file bricks read (those of list, ascending, or else the first `top`), of
// bsize bytes each: checked before any brick is allocated, so that a small
// file whose header declares a huge grid costs no memory.  A plain file is
// reported as the readers report it, at the first brick it cannot hold; a
// compressed file is held to the most its bytes can inflate to.
bool data_fits_file(const nifti_image *nim, const char *name, int64_t bsize, const std::vector<int64_t> &list,
                    int64_t top) {
  const char *data_file = nim->iname;
  if (data_file == nullptr || data_file[0] == '\0') return true;  // reported by the readers
  const int64_t have = THD_filesize(data_file), off = nim->iname_offset;
  if (have < 0) return true;  // the readers say why it cannot be opened
  const int64_t end = off + top * bsize;
  if (!nifti_is_gzfile(data_file)) {
    if (have >= end) return true;
    int64_t b = have >= off ? (have - off) / bsize : 0;  // the first brick cut short
    for (int64_t l : list)
      if (off + (l + 1) * bsize > have) {
        b = l;
        break;
      }
    report_short_data(name, data_file, off + (b + 1) * bsize);
    return false;
  }
  if (have <= (INT64_MAX - 4096) / kMostInflation && have * kMostInflation + 4096 < end) {
    ERROR_message("file %s: the compressed file %s (%lld bytes) cannot hold the %lld bytes of voxel data its header "
                  "needs",
                  name, data_file, static_cast<long long>(have), static_cast<long long>(end));
    return false;
  }
  return true;
}

// Reads the float32, complex64 or float64 voxel data of sub-bricks 0..n-1
// of dblk straight from nim's data file: sub-brick i is file brick index[i]
// (or i) at iname_offset + brick * brick bytes.  The bricks are read once,
// in file order (one seek, then consecutive bricks where the file allows;
// a brick asked for twice is copied), byte-swapped to this machine's order,
// float64 turned into float, and their NaNs and infinities set to 0 and
// counted in *nbad unless the keep option is set.  Each brick is attached
// to dblk as it is made.  False after an "** ERROR: " message naming the
// file: the caller purges what was attached.  header_fp, when not null, is
// the header file still open: a single-file dataset's data are read from it.
bool load_float_bricks(THD_DATABLOCK *dblk, const nifti_image *nim, const char *name, const int *index, int n,
                       znzFile header_fp, int64_t *nbad) {
  const bool dbl = nim->datatype == DT_FLOAT64;
  const bool cpx = nim->datatype == DT_COMPLEX64;
  const int64_t nxyz = nim->nx * nim->ny * nim->nz;
  const int64_t bsize = nxyz * nim->nbyper;
  const int64_t total = nim->nt * nim->nu * nim->nv * nim->nw;
  const char *data_file = nim->iname;
  if (data_file == nullptr || data_file[0] == '\0') {
    ERROR_message("file %s: its header names no voxel data file", name);
    return false;
  }
  if (nim->iname_offset < 0 || bsize <= 0) {
    ERROR_message("file %s: no voxel data can be read (data offset %lld, %lld bytes a volume)", name,
                  static_cast<long long>(nim->iname_offset), static_cast<long long>(bsize));
    return false;
  }
  // Sub-bricks by file brick, so that the file is read front to back.
  std::vector<std::pair<int64_t, int>> order(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    const int64_t b = index != nullptr ? index[i] : i;
    if (b < 0 || b >= total) {
      ERROR_message("file %s: there is no sub-brick #%lld (the file has %lld)", name, static_cast<long long>(b),
                    static_cast<long long>(total));
      return false;
    }
    // A float brick holds the file's values as they are; a float64 brick
    // is converted into the dataset's own brick.
    if (!dbl && dblk->brick_bytes[i] != bsize) {
      ERROR_message("file %s: sub-brick #%d does not match the header read when the dataset was opened", name, i);
      return false;
    }
    order[static_cast<size_t>(i)] = {b, i};
  }
  std::sort(order.begin(), order.end());

  VoxelFile vf;
  znzFile fp = header_fp;
  if (fp == nullptr || nim->fname == nullptr || std::strcmp(nim->fname, data_file) != 0) {
    errno = 0;
    fp = vf.fp = znzopen(data_file, "rb", nifti_is_gzfile(data_file));
    if (znz_isnull(vf.fp)) {
      ERROR_message("file %s: can't open %s to read its voxel data%s%s", name, data_file, errno != 0 ? ": " : "",
                    errno != 0 ? std::strerror(errno) : "");
      return false;
    }
    // Reads of a plain file go straight into the bricks, one system call
    // each, without passing through the stream's buffer.
    if (vf.fp->withz == 0 && vf.fp->nzfptr != nullptr) (void)std::setvbuf(vf.fp->nzfptr, nullptr, _IONBF, 0);
  }
  const bool swap = nim->byteorder != nifti_short_order() && nim->swapsize > 1;
  std::vector<unsigned char> scratch(dbl ? static_cast<size_t>(std::min(kReadPiece, bsize)) : 0);
  std::vector<int64_t> bad(static_cast<size_t>(n), 0);
  int64_t pos = -1;  // offset of the next byte the file gives; -1 before the first seek
  int prev = -1;     // the sub-brick made last, and its file brick
  int64_t prev_b = -1;
  for (const auto &[b, i] : order) {
    MRI_IMAGE *im = DBLK_BRICK(dblk, i);
    const int64_t bytes = dbl ? dblk->brick_bytes[i] : bsize;
    void *buf = dbl ? std::calloc(1, static_cast<size_t>(bytes)) : std::malloc(static_cast<size_t>(bytes));
    if (buf == nullptr) {
      ERROR_message("file %s: out of memory for sub-brick #%d (%lld bytes)", name, i, static_cast<long long>(bytes));
      return false;
    }
    if (im->data != nullptr) std::free(im->data);
    mri_set_data_pointer(buf, im);
    if (prev >= 0 && b == prev_b) {
      std::memcpy(buf, DBLK_ARRAY(dblk, prev), static_cast<size_t>(std::min<int64_t>(bytes, dblk->brick_bytes[prev])));
      bad[static_cast<size_t>(i)] = bad[static_cast<size_t>(prev)];
      prev = i;
      continue;
    }
    const int64_t off = nim->iname_offset + b * bsize;
    // A seek on a compressed file returns the new offset, on a plain file
    // 0; both return a negative value on failure.
    if (pos != off && znzseek(fp, static_cast<znz_off_t>(off), SEEK_SET) < 0) {
      report_short_data(name, data_file, off);
      return false;
    }
    pos = off;
    // float64: converted values of this brick (an integer that float cannot
    // hold fails the load under the exact-integer option).
    float *far = dbl ? static_cast<float *>(buf) : nullptr;
    const int64_t nv = dbl ? std::min<int64_t>(nxyz, bytes / static_cast<int64_t>(sizeof(float))) : 0;
    for (int64_t done = 0; done < bsize;) {
      const int64_t piece = std::min(kReadPiece, bsize - done);
      unsigned char *dst = dbl ? scratch.data() : static_cast<unsigned char *>(buf) + done;
      if (znzread(dst, 1, static_cast<size_t>(piece), fp) != static_cast<size_t>(piece)) {
        report_short_data(name, data_file, off + bsize);
        return false;
      }
      if (swap) nifti_swap_Nbytes(piece / nim->swapsize, nim->swapsize, dst);
      int64_t &nb = bad[static_cast<size_t>(i)];
      if (dbl) {
        const int64_t k0 = done / 8, k1 = std::min(nv, (done + piece) / 8);
        for (int64_t k = k0; k < k1; ++k) {
          double v;
          std::memcpy(&v, dst + 8 * (k - k0), sizeof v);
          if (g_read_options.exact_integers && std::isfinite(v) && !float_exact(v) && v == std::floor(v)) {
            ERROR_message(
                "file %s: integer value %.0f cannot be held exactly (integers above 16777216 in magnitude "
                "are not supported as labels)",
                name, v);
            return false;
          }
          far[k] = static_cast<float>(v);
        }
        if (k1 > k0) nb += zero_floats(k1 - k0, far + k0);
      } else if (cpx) {
        nb += zero_complex(piece / 8, reinterpret_cast<complex *>(dst));
      } else {
        nb += zero_floats(piece / 4, reinterpret_cast<float *>(dst));
      }
      done += piece;
      pos += piece;
    }
    prev = i;
    prev_b = b;
  }
  for (int64_t v : bad) *nbad += v;
  return true;
}

// The bricks nifti_image_load_bricks would give (those of list, all when
// count is 0), read from the header file fp already open on a single-file
// dataset: brick b at iname_offset + b * bytes a brick, swapped to this
// machine's order.  False after an "** ERROR: " message naming the file.
bool read_brick_list(znzFile fp, const nifti_image *nim, const char *name, const int64_t *list, int count,
                     nifti_brick_list *nbl) {
  const int64_t total = nim->nt * nim->nu * nim->nv * nim->nw;
  const int64_t n = count > 0 ? count : total;
  if (n <= 0 || (count > 0 && valid_nifti_brick_list(const_cast<nifti_image *>(nim), count, list, 0) == 0)) {
    ERROR_message("file %s: can't read its voxel data", name);
    return false;
  }
  const int64_t bsize = nim->nx * nim->ny * nim->nz * nim->nbyper;
  nbl->bricks = static_cast<void **>(std::calloc(static_cast<size_t>(n), sizeof(void *)));
  if (nbl->bricks == nullptr) {
    ERROR_message("file %s: out of memory for %lld sub-bricks", name, static_cast<long long>(n));
    return false;
  }
  nbl->nbricks = n;
  nbl->bsize = bsize;
  const bool swap = nim->byteorder != nifti_short_order() && nim->swapsize > 1;
  int64_t pos = -1;
  for (int64_t i = 0; i < n; ++i) {
    const int64_t b = count > 0 ? list[i] : i;
    const int64_t off = nim->iname_offset + b * bsize;
    void *buf = std::malloc(static_cast<size_t>(bsize));
    if (buf == nullptr) {
      ERROR_message("file %s: out of memory for sub-brick #%lld (%lld bytes)", name, static_cast<long long>(i),
                    static_cast<long long>(bsize));
      return false;
    }
    nbl->bricks[i] = buf;
    if (pos != off && znzseek(fp, static_cast<znz_off_t>(off), SEEK_SET) < 0) {
      report_short_data(name, nim->iname, off);
      return false;
    }
    if (znzread(buf, 1, static_cast<size_t>(bsize), fp) != static_cast<size_t>(bsize)) {
      report_short_data(name, nim->iname, off + bsize);
      return false;
    }
    pos = off + bsize;
    if (swap) nifti_swap_Nbytes(bsize / nim->swapsize, nim->swapsize, buf);
  }
  return true;
}

// True when the loader changes float32 values with the header's slope and
// intercept (rather than leaving the slope to the sub-brick factors).
bool rescaled_on_load(const nifti_image *nim, bool convert) {
  const double slope = nim->scl_slope, inter = nim->scl_inter;
  return std::isfinite(slope) && std::isfinite(inter) && slope != 0.0 && (inter != 0.0 || convert || slope < 0.0);
}

}  // namespace

int THD_load_nifti(THD_DATABLOCK *dblk) {
  ENTRY("THD_load_nifti");
  if (dblk == nullptr || dblk->kind != DATABLOCK_TYPE || dblk->diskptr == nullptr ||
      dblk->diskptr->storage_mode != STORAGE_BY_NIFTI || dblk->brick == nullptr)
    RETURN(1);
  THD_purge_datablock(dblk, DATABLOCK_MEM_ANY);

  THD_DISKPTR *dk = dblk->diskptr;
  const bool mastered = dblk->master_count > 0 && dblk->master_index != nullptr && dblk->master_bytes != nullptr;
  THD_nifti_header header;
  (void)THD_nifti_read_header(dk->brick_name, true, &header);
  nifti_image *nim = header.nim;
  if (nim == nullptr) {
    ERROR_message("file %s: can't read its NIfTI header", dk->brick_name);
    RETURN(1);
  }

  bool convert = false;
  switch (nim->datatype) {
    case DT_UINT8:
    case DT_INT16: convert = DBLK_BRICK_TYPE(dblk, 0) == MRI_float; break;
    case DT_INT32:
    case DT_FLOAT64:
    case DT_INT8:
    case DT_UINT16:
    case DT_UINT32: convert = true; break;
    default: break;
  }
  const int64_t nxyz = static_cast<int64_t>(dk->dimsizes[0]) * dk->dimsizes[1] * dk->dimsizes[2];
  {
    // The file must hold the bricks read before any is allocated.
    const int64_t last = nim->nt * nim->nu * nim->nv * nim->nw;
    std::vector<int64_t> list;
    if (mastered) {
      for (int i = 0; i < dblk->nvals; ++i) list.push_back(dblk->master_index[i]);
      std::sort(list.begin(), list.end());
    }
    const int64_t top = list.empty() ? last : list.back() + 1;
    const int64_t bsize = nim->nx * nim->ny * nim->nz * nim->nbyper;
    if (nim->iname_offset >= 0 && bsize > 0 && top > 0 && (list.empty() || list.front() >= 0) &&
        top <= INT64_MAX / bsize && top * bsize <= INT64_MAX - nim->iname_offset &&
        !data_fits_file(nim, dk->brick_name, bsize, list, top))
      RETURN(1);
  }
  dblk->malloc_type = DATABLOCK_MEM_MALLOC;

  int64_t nbad = 0;
  int n = 0;
  if (nim->datatype == DT_FLOAT32 || nim->datatype == DT_COMPLEX64 || nim->datatype == DT_FLOAT64) {
    const int64_t nb = mastered ? dblk->nvals : nim->nt * nim->nu * nim->nv * nim->nw;
    n = static_cast<int>(std::min<int64_t>(nb, dk->nvals));
    if (!load_float_bricks(dblk, nim, dk->brick_name, mastered ? dblk->master_index : nullptr, n, header.fp,
                           &nbad)) {
      THD_purge_datablock(dblk, DATABLOCK_MEM_ANY);
      RETURN(1);
    }
  } else {
    int64_t *list = mastered ? copy_ints_as_int64(dblk->master_index, dblk->nvals) : nullptr;
    if (mastered && list == nullptr) RETURN(1);
    nifti_brick_list nbl;
    std::memset(&nbl, 0, sizeof nbl);
    // A single file's data come through the header file still open.
    const bool own = header.fp != nullptr && nim->iname != nullptr && nim->fname != nullptr &&
                     std::strcmp(nim->iname, nim->fname) == 0 && nim->iname_offset >= 0;
    if (own && !read_brick_list(header.fp, nim, dk->brick_name, list, mastered ? dblk->nvals : 0, &nbl)) {
      std::free(list);
      if (nbl.bricks != nullptr) nifti_free_NBL(&nbl);
      RETURN(1);
    }
    const int got = own ? 1 : nifti_image_load_bricks(nim, mastered ? dblk->nvals : 0, list, &nbl);
    std::free(list);
    if (got <= 0 || nbl.nbricks <= 0 || nbl.bricks == nullptr) {
      if (nbl.bricks != nullptr) nifti_free_NBL(&nbl);
      ERROR_message("file %s: can't read its voxel data", dk->brick_name);
      RETURN(1);
    }
    n = static_cast<int>(std::min<int64_t>(nbl.nbricks, dk->nvals));
    if (convert) {
      // Under the exact-integer option an integer that float cannot hold
      // (above 2^24 in magnitude, and not a multiple of the float step
      // there) fails the load rather than merging with a neighbour.
      auto exact = [&](double v) {
        if (!g_read_options.exact_integers || float_exact(v) || v != std::floor(v)) return true;
        ERROR_message(
            "file %s: integer value %.0f cannot be held exactly (integers above 16777216 in magnitude are "
            "not supported as labels)",
            dk->brick_name, v);
        return false;
      };
      bool refused = false;
      for (int i = 0; i < n && !refused; ++i) {
        MRI_IMAGE *im = DBLK_BRICK(dblk, i);
        if (im->data == nullptr) {
          void *buf = std::calloc(1, static_cast<size_t>(dblk->brick_bytes[i]));
          if (buf == nullptr) ERROR_message("malloc fails for NIfTI sub-brick #%d", i);
          mri_set_data_pointer(buf, im);
        }
        if (im->data == nullptr) break;
        float *far = static_cast<float *>(im->data);
        const void *src = nbl.bricks[i];
        const int64_t nv = std::min<int64_t>(nxyz, dblk->brick_bytes[i] / static_cast<int64_t>(sizeof(float)));
        switch (nim->datatype) {
          case DT_UINT8:
            for (int64_t k = 0; k < nv; ++k) far[k] = static_cast<const uint8_t *>(src)[k];
            break;
          case DT_INT16:
            for (int64_t k = 0; k < nv; ++k) far[k] = static_cast<const int16_t *>(src)[k];
            break;
          case DT_INT32:
            for (int64_t k = 0; k < nv && !refused; ++k) {
              const int32_t v = static_cast<const int32_t *>(src)[k];
              refused = !exact(v);
              far[k] = static_cast<float>(v);
            }
            break;
          case DT_UINT16:
            for (int64_t k = 0; k < nv; ++k) far[k] = static_cast<const uint16_t *>(src)[k];
            break;
          case DT_UINT32:
            for (int64_t k = 0; k < nv && !refused; ++k) {
              const uint32_t v = static_cast<const uint32_t *>(src)[k];
              refused = !exact(v);
              far[k] = static_cast<float>(v);
            }
            break;
          case DT_INT8:
            for (int64_t k = 0; k < nv; ++k) far[k] = static_cast<const int8_t *>(src)[k];
            break;
          default: break;
        }
        std::free(nbl.bricks[i]);
        nbl.bricks[i] = nullptr;
      }
      if (refused) {
        nifti_free_NBL(&nbl);
        THD_purge_datablock(dblk, DATABLOCK_MEM_ANY);
        RETURN(1);
      }
    } else {
      // Integer and colour bricks are used as nifticlib read them.
      for (int i = 0; i < n; ++i) {
        MRI_IMAGE *im = DBLK_BRICK(dblk, i);
        if (im->data != nullptr) std::free(im->data);
        mri_set_data_pointer(nbl.bricks[i], im);
        nbl.bricks[i] = nullptr;
      }
    }
    nifti_free_NBL(&nbl);
  }

  const double slope = nim->scl_slope, inter = nim->scl_inter;
  if (std::isfinite(slope)) {
    if (rescaled_on_load(nim, convert)) {
      for (int i = 0; i < n; ++i) {
        MRI_IMAGE *im = DBLK_BRICK(dblk, i);
        if (im->data == nullptr) continue;
        if (im->kind == MRI_float) {
          float *far = static_cast<float *>(im->data);
          const bool keep = g_read_options.keep_nonfinite != 0;
          for (int64_t k = 0; k < im->nvox; ++k) {
            const float v = static_cast<float>(far[k] * slope + inter);
            far[k] = (keep || std::isfinite(v)) ? v : 0.0f;  // not counted: the warning is the read's
          }
        } else if (im->kind == MRI_complex) {
          complex *car = static_cast<complex *>(im->data);
          for (int64_t k = 0; k < im->nvox; ++k) {
            car[k].r = static_cast<float>(car[k].r * slope + inter);
            car[k].i = static_cast<float>(car[k].i * slope + inter);
          }
        }
      }
    } else if (slope != 0.0) {
      for (int i = 0; i < n; ++i) dblk->brick_fac[i] = static_cast<float>(slope);
    }
  }

  if (nbad > 0) WARNING_message("file %s: corrected %lld float errors\n", dk->brick_name, static_cast<long long>(nbad));

  if (mastered &&
      ((dblk->master_top >= dblk->master_bot) || (dblk->master_value_count > 0 && dblk->master_values != nullptr)))
    THD_apply_master_limits(dblk);
  RETURN(0);
}

struct THD_nifti_float_reader {
  THD_nifti_header header;  // a single-file dataset's data are read through its open file
  VoxelFile vf;             // a data file of its own
  znzFile fp = nullptr;     // the file read
  std::string name;         // the dataset's file, as the loader names it
  int64_t bsize = 0;        // bytes a brick
  int next = 0, nvals = 0;
  bool swap = false, failed = false;
  int64_t nbad = 0;
};

THD_nifti_float_reader *THD_nifti_float_reader_open(THD_3DIM_DATASET *dset) {
  if (!ISVALID_DSET(dset) || dset->dblk == nullptr || dset->dblk->brick == nullptr) return nullptr;
  THD_DATABLOCK *dblk = dset->dblk;
  THD_DISKPTR *dk = dblk->diskptr;
  if (dk == nullptr || dk->storage_mode != STORAGE_BY_NIFTI || dblk->master_count > 0 ||
      THD_count_databricks(dblk) != 0 || dblk->nvals < 1)
    return nullptr;
  const int64_t nxyz = static_cast<int64_t>(dk->dimsizes[0]) * dk->dimsizes[1] * dk->dimsizes[2];
  for (int i = 0; i < dblk->nvals; ++i)
    if (DBLK_BRICK_TYPE(dblk, i) != MRI_float || dblk->brick_bytes[i] != nxyz * 4) return nullptr;
  auto *r = new (std::nothrow) THD_nifti_float_reader;
  if (r == nullptr) return nullptr;
  if (!THD_nifti_read_header(dk->brick_name, true, &r->header)) {
    delete r;
    return nullptr;
  }
  const nifti_image *nim = r->header.nim;
  const double slope = nim->scl_slope;
  const bool factor = std::isfinite(slope) && slope != 0.0 && slope != 1.0;
  const int64_t total = nim->nt * nim->nu * nim->nv * nim->nw;
  const bool plain = nim->datatype == DT_FLOAT32 && !rescaled_on_load(nim, false) && !factor && nim->iname != nullptr &&
                     nim->iname[0] != '\0' && nim->iname_offset >= 0 && nim->nx * nim->ny * nim->nz == nxyz &&
                     nim->nbyper == 4 && total >= dk->nvals;
  if (plain) {
    if (r->header.fp != nullptr && nim->fname != nullptr && std::strcmp(nim->fname, nim->iname) == 0) {
      r->fp = r->header.fp;
    } else {
      r->fp = r->vf.fp = znzopen(nim->iname, "rb", nifti_is_gzfile(nim->iname));
      // Reads of a plain file go straight into the bricks.
      if (!znz_isnull(r->fp) && r->fp->withz == 0 && r->fp->nzfptr != nullptr)
        (void)std::setvbuf(r->fp->nzfptr, nullptr, _IONBF, 0);
    }
  }
  if (!plain || znz_isnull(r->fp) || znzseek(r->fp, static_cast<znz_off_t>(nim->iname_offset), SEEK_SET) < 0) {
    delete r;
    return nullptr;
  }
  r->name = dk->brick_name;
  r->bsize = nxyz * 4;
  r->nvals = static_cast<int>(std::min<int64_t>(total, dk->nvals));
  r->swap = nim->byteorder != nifti_short_order() && nim->swapsize > 1;
  return r;
}

int THD_nifti_float_reader_next(THD_nifti_float_reader *r, int count, float *dst) {
  if (r == nullptr || r->failed || count < 1 || dst == nullptr || count > r->nvals - r->next) return 0;
  const nifti_image *nim = r->header.nim;
  unsigned char *out = reinterpret_cast<unsigned char *>(dst);
  for (int j = 0; j < count; ++j, ++r->next) {
    // Brick by brick in pieces, as the loader reads, so that a short file
    // is reported at the same brick with the same message.
    const int64_t off = nim->iname_offset + static_cast<int64_t>(r->next) * r->bsize;
    for (int64_t done = 0; done < r->bsize;) {
      const int64_t piece = std::min(kReadPiece, r->bsize - done);
      unsigned char *p = out + static_cast<size_t>(j) * static_cast<size_t>(r->bsize) + done;
      if (znzread(p, 1, static_cast<size_t>(piece), r->fp) != static_cast<size_t>(piece)) {
        report_short_data(r->name.c_str(), nim->iname, off + r->bsize);
        r->failed = true;
        return 0;
      }
      if (r->swap) nifti_swap_Nbytes(piece / nim->swapsize, nim->swapsize, p);
      r->nbad += zero_floats(piece / 4, reinterpret_cast<float *>(p));
      done += piece;
    }
  }
  return 1;
}

void THD_nifti_float_reader_close(THD_nifti_float_reader *r) {
  if (r == nullptr) return;
  if (!r->failed && r->next == r->nvals && r->nbad > 0)
    WARNING_message("file %s: corrected %lld float errors\n", r->name.c_str(), static_cast<long long>(r->nbad));
  delete r;
}
