/*
 * Reads one DICOM file into a list of images and derives the axis directions and offsets of the
 * series it belongs to. mri_read_dicom turns the header into text, looks up the elements it needs
 * there, checks sizes against the file, works out geometry, then reads the pixels and applies the
 * optional rescale and window steps. Geometry builds up over calls: g_series and the MRILIB_
 * globals keep what the first file gave, and the second file settles the slice direction when the
 * first could not. Files of one series are therefore read one after another in slice order, with
 * mri_dicom_reader_reset called before a new series.
 */
#include "image/dicom/mri_read_dicom.h"

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "image/dicom/dicom_dump.h"
#include "image/dicom/dicom_obliquity.h"
#include "image/dicom/dicom_parser.h"
#include "image/dicom/dicom_reader_settings.h"
#include "image/dicom/mri_process_siemens.h"
#include "image/mri_swap.h"
#include "runtime/file_system.h"
#include "runtime/messages.h"

// Of these globals, g_image_posn, g_axis_codes and g_ushort_negative are set afresh by a read that
// succeeds. The echo, (0019,10a2), UID and images-in-acquisition values change only when the file
// has the element, so otherwise the value of an earlier file stays.
float g_image_posn[3] = {-666.0f, -666.0f, -666.0f};
int g_images_in_acq = -1;
float g_echo_time = -1.0f;
int g_echo_number = -1;
int g_elem_0019_10a2 = -1;
int g_sop_uid_tail[2] = {-1, -1};
int g_axis_codes[3] = {0, 0, 0};
int g_ushort_negative = 0;

namespace {

// Series state kept between files.
struct SeriesState {
  // Counts the files whose slice position was used, and stops at 2: at 0 the next file supplies
  // the reference position, at 1 the next file supplies the direction.
  int nzoff = 0;
  float zoff_first = 0.0f;  // slice-axis coordinate of the first image
  float sloc_first = 0.0f;  // Slice Location of the first image
  // Unit row and column vectors of the first file; their signs fix the axis signs for every later
  // file of the series.
  float row0[3] = {0, 0, 0}, col0[3] = {0, 0, 0};
  bool have_row0 = false, have_col0 = false;
  bool ushort_warned = false;
};
SeriesState g_series;

// Limit repeated messages over the whole run; mri_dicom_reader_reset leaves them alone. The three
// warnings appear twice, then a "no more" line follows, then silence.
int ts_count = 0, bits_stored_count = 0, rescale_count = 0, used_mosaic_count = 0;

// Letters for an axis code: the size 1, 2 or 3 is the x, y or z axis, and the sign is the
// direction along it. Any other code gives null.
const char *axis_pair(int code) {
  switch (code) {
    case 1: return "RL";
    case -1: return "LR";
    case 2: return "AP";
    case -2: return "PA";
    case 3: return "IS";
    case -3: return "SI";
    default: return nullptr;
  }
}

// An unknown code writes two NULs, which the orientation code below reads as "not set yet".
void set_pair(int at, int code) {
  const char *p = axis_pair(code);
  MRILIB_orients[at] = p != nullptr ? p[0] : '\0';
  MRILIB_orients[at + 1] = p != nullptr ? p[1] : '\0';
}

// False, with *out untouched, only when there is no value text. Text that is not a number still
// returns true and gives 0, because strtol does.
bool read_int(const char *pos, int *out) {
  const char *v = dicom_value_text(pos);
  if (v == nullptr) return false;
  *out = static_cast<int>(strtol(v, nullptr, 10));
  return true;
}

bool read_float(const char *pos, float *out) {
  const char *v = dicom_value_text(pos);
  if (v == nullptr) return false;
  *out = static_cast<float>(strtod(v, nullptr));
  return true;
}

// The byte at the lowest address of a 16-bit 1 is 1 only when the low byte is stored first.
bool host_is_little_endian() {
  const uint16_t one = 1;
  unsigned char b;
  memcpy(&b, &one, 1);
  return b == 1;
}

// Value of pixel i of an image of kind byte, short or int.
inline double pixel_get(MRI_IMAGE *im, int64_t i) {
  switch (im->kind) {
    case MRI_byte: return mri_byte_ptr(im)[i];
    case MRI_short: return mri_short_ptr(im)[i];
    default: return mri_int_ptr(im)[i];
  }
}

// Stores an integer into the image's own kind (low bits for byte/short).
inline void pixel_set(MRI_IMAGE *im, int64_t i, int64_t v) {
  // Values out of range wrap instead of being limited: 300 into a byte image becomes 44, and 40000
  // into a short image becomes -25536.
  switch (im->kind) {
    case MRI_byte: mri_byte_ptr(im)[i] = static_cast<uint8_t>(v & 0xFF); break;
    case MRI_short: mri_short_ptr(im)[i] = static_cast<int16_t>(static_cast<uint16_t>(v & 0xFFFF)); break;
    default: mri_int_ptr(im)[i] = static_cast<int32_t>(static_cast<uint32_t>(v & 0xFFFFFFFFLL)); break;
  }
}

// float truncated toward zero, kept within 64-bit range.
inline int64_t trunc64(double x) {
  // Only NaN differs from itself. NaN and huge values are caught first because converting them to
  // an integer is undefined in C++.
  if (!(x == x)) return 0;
  if (x > 9.0e18) return INT64_C(9000000000000000000);
  if (x < -9.0e18) return -INT64_C(9000000000000000000);
  return static_cast<int64_t>(x);
}

}  // namespace

int dicom_cosines_are_oblique(float x1, float x2, float x3, float y1, float y2, float y3) {
  const float c[6] = {x1, x2, x3, y1, y2, y3};
  for (float v : c) {
    const float a = std::fabs(v);
    if (!(a < 0.0001f || std::fabs(a - 1.0f) < 0.0001f)) return 1;
  }
  return 0;
}

// Keeps the last two numbers of a UID. The scan looks at no more than 64 characters, then walks
// back to find two dots: "1.2.840.15.7" has them at 7 and 10 and gives 15 and 7, as strtol stops
// at the dot.
void dicom_parse_sop_uid(const char *text) {
  if (text == nullptr) return;
  int n = 0;
  while (n < 64 && ((text[n] >= '0' && text[n] <= '9') || text[n] == '.')) n++;
  int last_dot = -1, prev_dot = -1;
  for (int i = n - 1; i >= 0; i--) {
    if (text[i] != '.') continue;
    if (last_dot < 0) {
      last_dot = i;
    } else {
      prev_dot = i;
      break;
    }
  }
  // Without two dots, or with the earlier one before index 2 (as in "1.2.3"), the previous values
  // stay.
  if (last_dot < 0 || prev_dot < 2) return;
  g_sop_uid_tail[0] = static_cast<int>(strtol(text + prev_dot + 1, nullptr, 10));
  g_sop_uid_tail[1] = static_cast<int>(strtol(text + last_dot + 1, nullptr, 10));
}

// Forgets the current series so that the next file counts as its first. The orientation letters
// must be cleared along with g_series, since the reader fills the row and column letters from the
// direction cosines only when they are empty.
void mri_dicom_reader_reset(void) {
  g_series = SeriesState();
  memset(MRILIB_orients, 0, sizeof(MRILIB_orients));
  MRILIB_slice_offset = MRILIB_x_offset = MRILIB_y_offset = 0.0f;
  MRILIB_slice_offset_set = MRILIB_x_offset_set = MRILIB_y_offset_set = 0;
  MRILIB_rep_time = 0.0f;
}

// Returns null on failure, with the header text, file handle and partly built list released.
// Global geometry that was already updated is not rolled back, so a file that fails at its pixels
// may still have counted in g_series.
MRI_IMARR *mri_read_dicom(char *fname) {
  // The pointer is cleared at once because process_siemens_mosaic expects a null one, and because
  // the early returns below would otherwise leave it dangling.
  free(str_sexinfo);
  str_sexinfo = nullptr;
  if (!dicom_globals.init) dicom_globals_from_env();
  const int verb = dicom_globals.verb;
  const int read_data = dicom_globals.read_data;

  if (!dicom_file_is_possible(fname)) {
    if (verb > 1) ERROR_message("file %s is not possibly DICOM", fname != nullptr ? fname : "(null)");
    return nullptr;
  }
  Siemens_extra_info *sexinfo = static_cast<Siemens_extra_info *>(calloc(1, sizeof(Siemens_extra_info)));
  if (sexinfo == nullptr) {
    ERROR_message("DICOM file %s: out of memory", fname);
    return nullptr;
  }
  sexinfo->mos_nslice = 1;

  // Set before mri_dicom_header builds the text, since the values are later parsed from it as
  // decimal numbers.
  mri_dicom_decimal_values(1);
  mri_dicom_no_descriptions(1);
  char *ppp = mri_dicom_header(fname);
  if (ppp == nullptr) {
    if (verb > 1) ERROR_message("file %s is not interpretable as DICOM", fname);
    free(sexinfo);
    return nullptr;
  }
  // Entries are null for elements the header lacks. The others point into ppp, so ppp has to live
  // until the last element is read.
  char *epos[NUM_ELIST];
  get_posns_from_elist(epos, elist, ppp, NUM_ELIST);

  MRI_IMARR *imar = nullptr;
  FILE *fp = nullptr;
  // Captures by reference, so it sees fp and imar as they are at the moment of the call and works
  // both before and after the file is opened.
  auto fail = [&]() -> MRI_IMARR * {
    if (fp != nullptr) fclose(fp);
    if (imar != nullptr) mri_imarr_destroy(imar);
    free(ppp);
    free(sexinfo);
    return nullptr;
  };
  const char *val;

  // transfer syntax
  bool data_big = false;
  // Without this element the data is taken as little-endian.
  if ((val = dicom_value_text(epos[29])) != nullptr) {
    char ts[256] = "";
    if (sscanf(val, "%254s", ts) == 1) {
      // This UID is explicit VR big endian; the two accepted below are implicit and explicit VR
      // little endian. Any other syntax only warns, and reading goes on as if the data were
      // uncompressed little-endian.
      if (strcmp(ts, "1.2.840.10008.1.2.2") == 0) {
        data_big = true;
      } else if (strcmp(ts, "1.2.840.10008.1.2") != 0 && strcmp(ts, "1.2.840.10008.1.2.1") != 0) {
        if (ts_count <= 1)
          WARNING_message(
              "DICOM file %s: unsupported Transfer Syntax '%s'\n"
              "***** Reading this data is likely to fail because this format is not understood\n"
              "***** ORNU reads only uncompressed DICOM. Other formats are not supported.",
              fname, ts);
        else if (ts_count == 2)
          WARNING_message("DICOM: no more Transfer Syntax messages  will be printed");
        ts_count++;
      }
    }
  }
  // Swaps when file and host orders differ: big data on a little host compares true with true,
  // little data on a big host false with false, and both give 1.
  const int swap = data_big == host_is_little_endian() ? 1 : 0;

  // pixel data
  int64_t poff = 0;
  unsigned int plen = 0;
  // Takes no file name, so it has to follow the mri_dicom_header call for this file.
  mri_dicom_pixel_location(&poff, &plen);
  if (plen == 0 || poff <= 0) {
    ERROR_message("DICOM file %s: ILLEGAL plen=%d  poff=%u", fname, static_cast<int>(plen),
                  static_cast<unsigned>(poff));
    return fail();
  }
  const long long fsize = THD_filesize(fname);
  // Added in 64 bits, so a large offset plus length cannot wrap. A cut-off file is refused here,
  // before any image is allocated.
  if (fsize < poff + static_cast<long long>(plen)) {
    ERROR_message("DICOM file %s: plen=%u  poff=%u  filesize=%lld", fname, plen, static_cast<unsigned>(poff), fsize);
    return fail();
  }
  if (epos[10] == nullptr || epos[11] == nullptr || epos[13] == nullptr) {
    ERROR_message("DICOM file %s: missing mandatory fields", fname);
    return fail();
  }
  int ival = 0;
  // A missing element counts as one sample per pixel; colour data with 3 is refused.
  if (epos[8] != nullptr && read_int(epos[8], &ival) && ival != 1) {
    ERROR_message("DICOM file %s: %d samples per pixel -- too much!", fname, ival);
    return fail();
  }
  if (epos[18] != nullptr) {
    // The header is one long text, so strstr can run on into later elements. A hit past the end of
    // this line does not belong to this element.
    const char *eol = strchr(epos[18], '\n');
    const char *hit = strstr(epos[18], "MONOCHROME");
    if (hit == nullptr || (eol != nullptr && hit > eol)) {
      ERROR_message("DICOM file %s: not MONOCHROME!", fname);
      return fail();
    }
  }
  int bits = 0;
  if (!read_int(epos[13], &bits)) {
    ERROR_message("DICOM file %s: missing Bits Allocated!", fname);
    return fail();
  }
  int datum;
  switch (bits) {
    case 8: datum = MRI_byte; break;
    case 16: datum = MRI_short; break;
    case 32: datum = MRI_int; break;
    default: ERROR_message("DICOM file %s: unsupported Bits Allocated = %d", fname, bits); return fail();
  }
  if (verb > 2) fprintf(stderr, "-d dicom: datum %d\n", datum);
  const int bpp = bits / 8;

  int bits_stored = 0, high_bit = 0;
  const bool have_bs = read_int(epos[14], &bits_stored), have_hb = read_int(epos[20], &high_bit);
  // For example, 12 stored bits go with high bit 11. A mismatch only warns, and reading goes on.
  if (epos[14] != nullptr && epos[20] != nullptr && have_bs && have_hb && bits_stored != high_bit + 1) {
    if (bits_stored_count <= 1)
      fprintf(stderr, "++ DICOM WARNING: file %s has Bits_Stored=%d and High_Bit=%d\n", fname, bits_stored, high_bit);
    else if (bits_stored_count == 2)
      fprintf(stderr, "++ DICOM WARNING: no more Bits_Stored messages will be printed\n");
    bits_stored_count++;
  }

  // A slope of 0 means "no rescaling": it stays so unless both elements are present and rescaling
  // is switched on.
  float inter = 0.0f, slope = 0.0f;
  if (epos[15] != nullptr && epos[16] != nullptr) {
    if (dicom_globals.rescale) {
      (void)read_float(epos[15], &inter);
      (void)read_float(epos[16], &slope);
    } else {
      if (rescale_count <= 1)
        fprintf(stderr,
                "++ DICOM WARNING: file %s has Rescale tags\n   setenv ORNU_DICOM_RESCALE YES to enforce them\n",
                fname);
      else if (rescale_count == 2)
        fprintf(stderr, "++ DICOM WARNING: no more Rescale tags messages will be printed\n");
      rescale_count++;
    }
  }
  // Likewise, a width of 0 means that no window is applied.
  float wcen = 0.0f, wwid = 0.0f;
  if (epos[21] != nullptr && epos[22] != nullptr && dicom_globals.window) {
    (void)read_float(epos[21], &wcen);
    (void)read_float(epos[22], &wwid);
  }

  int nx = 0, ny = 0;
  if (!read_int(epos[11], &nx) || !read_int(epos[10], &ny) || nx < 2 || ny < 2) return fail();
  // Widened before the multiplication, so large images do not overflow an int.
  const int64_t frame_bytes = static_cast<int64_t>(bpp) * nx * ny;

  int nz = 0;
  if (epos[9] != nullptr) {
    if (!read_int(epos[9], &nz)) nz = 0;
    if (verb > 2) fprintf(stderr, "-- DICOM: num frames = %d\n", nz);
  }
  if (epos[9] == nullptr || nz == 0) {
    if (static_cast<int64_t>(plen) < frame_bytes) {
      ERROR_message("DICOM file %s: not enough data for 1 slice!", fname);
      return fail();
    }
    // Whole frames only, with leftover bytes ignored: 64 x 64 at 16 bits is 8192 bytes, so 20000
    // bytes give 2 frames. The check above guarantees at least 1.
    nz = static_cast<int>(plen / frame_bytes);
  }

  // mosaic
  const int mres = process_siemens_mosaic(sexinfo, &str_sexinfo, epos, fname, 0, nx, ny, nz);
  if (verb > 2 || (verb == 2 && used_mosaic_count < 2)) fprintf(stderr, "-- used process_siemens_mosaic...\n");
  used_mosaic_count++;
  if (mres < 0) return fail();
  const bool mosaic = mres == 1;
  int mos_ix = 0, mos_nx = 0, mos_ny = 0, mos_nslice = 0;
  if (mosaic) {
    mos_ix = sexinfo->mos_ix;
    mos_nx = sexinfo->mos_nx;
    mos_ny = sexinfo->mos_ny;
    mos_nslice = sexinfo->mos_nslice;
    if (verb >= 2)
      fprintf(stderr, "   mos_ix, iy, nx ,ny, nz = (%d, %d, %d, %d, %d)\n", mos_ix, mos_ix, mos_nx, mos_ny,
              mos_ix * mos_ix);
  } else if (nz > 0 && frame_bytes * nz > static_cast<int64_t>(plen)) {
    // never read past the pixel data the file declares
    ERROR_message("DICOM file %s: %d frames of %lld bytes do not fit in %u bytes of pixel data", fname, nz,
                  static_cast<long long>(frame_bytes), plen);
    return fail();
  }

  // spacings and timing
  float dx = 0.0f, dy = 0.0f;
  // DICOM lists the spacing between rows first, hence dy before dx: "0.9\1.2" gives dy 0.9 and dx
  // 1.2.
  if ((val = dicom_value_text(epos[12])) != nullptr) (void)sscanf(val, "%f\\%f", &dy, &dx);
  if (dy == 0.0f && dx > 0.0f) dy = dx;
  if (verb > 2) fprintf(stderr, "-- DICOM PSP dx, dy = %f, %f\n", dx, dy);
  // Fallback when dx is still unknown: a field of view divided by the pixel counts. A lone "240"
  // on a 64 x 64 image gives 240 / 64 = 3.75 both ways.
  if (dx == 0.0f && epos[3] != nullptr && (val = dicom_value_text(epos[3])) != nullptr) {
    (void)sscanf(val, "%f\\%f", &dx, &dy);
    if (dx > 0.0f) {
      if (dy == 0.0f) dy = dx;
      dx /= nx;
      dy /= ny;
    }
    if (verb > 2) fprintf(stderr, "-- DICOM FOV dx, dy = %f, %f\n", dx, dy);
  }
  const float dz = dicom_slice_spacing(epos);
  if (verb > 2) fprintf(stderr, "-- DICOM dxyz = %f, %f, %f\n", dx, dy, dz);
  float dt = 0.0f;
  // The element is in milliseconds and dt in seconds: 2000 becomes 2.
  if (read_float(epos[1], &dt))
    dt *= 0.001f;
  else
    dt = 0.0f;
  if (verb > 2) fprintf(stderr, "-- DICOM REP TIME dt = %f s\n", dt);

  g_ushort_negative = 0;
  int pixrep = -1;
  // Unsigned 16-bit data can overflow the signed storage only if the top bit is in use. With a
  // high bit of 11 the values end at 4095, so no check is needed; an unknown high bit is checked.
  const bool ushort_check =
      bits == 16 && read_int(epos[19], &pixrep) && pixrep == 0 && (epos[20] == nullptr || !have_hb || high_bit >= 15);

  // Cleared before the obliquity test below stores its result here, so nothing carries over from
  // the previous file.
  dicom_image_attrs_clear();
  if ((val = dicom_value_text(epos[38])) != nullptr) (void)sscanf(val, "%d", &g_image_attrs.study);
  if ((val = dicom_value_text(epos[39])) != nullptr) (void)sscanf(val, "%d", &g_image_attrs.series);
  if ((val = dicom_value_text(epos[40])) != nullptr) (void)sscanf(val, "%d", &g_image_attrs.instance);
  if ((val = dicom_value_text(epos[44])) != nullptr) (void)sscanf(val, "%d", &g_image_attrs.image_index);
  if ((val = dicom_value_text(epos[24])) != nullptr) (void)sscanf(val, "%f", &g_image_attrs.acq_time);
  if ((val = dicom_value_text(epos[7])) != nullptr) (void)sscanf(val, "%f", &g_image_attrs.slice_loc);
  if (mosaic) {
    g_image_attrs.mosaic = 1;
    g_image_attrs.mos_nslice = mos_nslice;
    g_image_attrs.mos_nx = mos_nx;
    g_image_attrs.mos_ny = mos_ny;
  }
  // The first positive repetition time of the series is kept.
  if (dt > 0.0f && MRILIB_rep_time <= 0.0f) MRILIB_rep_time = dt;

  // orientation
  int kx = 0, ky = 0, kz = 0;
  // Stays false when no usable axes are found, and then no orientation-based offsets are computed.
  bool ori_known = false;
  if (epos[6] != nullptr) {
    float c[6];
    if ((val = dicom_value_text(epos[6])) != nullptr &&
        sscanf(val, "%f\\%f\\%f\\%f\\%f\\%f", &c[0], &c[1], &c[2], &c[3], &c[4], &c[5]) == 6) {
      const double lx = std::sqrt(static_cast<double>(c[0]) * c[0] + c[1] * c[1] + c[2] * c[2]);
      const double ly = std::sqrt(static_cast<double>(c[3]) * c[3] + c[4] * c[4] + c[5] * c[5]);
      // A zero vector has no direction and could not be normalised.
      if (lx > 0.0 && ly > 0.0) {
        float xr[3], yc[3];
        for (int i = 0; i < 3; i++) {
          xr[i] = static_cast<float>(c[i] / lx);
          yc[i] = static_cast<float>(c[3 + i] / ly);
        }
        if (obl_info_state == 0) {
          g_is_oblique = g_image_attrs.is_oblique = dicom_cosines_are_oblique(xr[0], xr[1], xr[2], yc[0], yc[1], yc[2]);
          if (g_is_oblique) INFO_message("Data detected to be oblique");
        }
        if (!g_series.have_row0) {
          memcpy(g_series.row0, xr, sizeof(xr));
          g_series.have_row0 = true;
        }
        if (!g_series.have_col0) {
          memcpy(g_series.col0, yc, sizeof(yc));
          g_series.have_col0 = true;
        }
        // The axis is the largest component of this file's vector, the lower index winning a tie,
        // but its sign comes from the first file. With both vectors at (0, -0.98, 0.2) the result
        // is -2, "PA".
        auto code = [](const float *v, const float *first) {
          int k = 0;
          for (int i = 1; i < 3; i++)
            if (std::fabs(v[i]) > std::fabs(v[k])) k = i;
          return first[k] < 0.0f ? -(k + 1) : (k + 1);
        };
        kx = code(xr, g_series.row0);
        ky = code(yc, g_series.col0);
        // The axis numbers add up to 6, so this is the one left over: 1 and 2 leave 3. Its sign is
        // still open here. If both vectors fall on the same axis the result may be no axis at all
        // (1 and 1 give 4), hence the range checks below.
        kz = 6 - abs(kx) - abs(ky);
        if (MRILIB_orients[0] == '\0') set_pair(0, kx);
        if (MRILIB_orients[2] == '\0') set_pair(2, ky);
        MRILIB_orients[6] = '\0';
        if (verb > 2) fprintf(stderr, "MRILIB_orients=%s (from IMAGE_ORIENTATION)\n", MRILIB_orients);
        ori_known = true;
      }
    }
  } else if (epos[4] != nullptr && (val = dicom_value_text(epos[4])) != nullptr) {
    char xc = 0, yc = 0;
    if (sscanf(val, "%c\\%c", &xc, &yc) == 2) {
      auto code = [](char ch) {
        // The cast matters because toupper is undefined for negative char values.
        switch (toupper(static_cast<unsigned char>(ch))) {
          case 'R': return 1;
          case 'L': return -1;
          case 'A': return 2;
          case 'P': return -2;
          case 'F': return 3;
          case 'H': return -3;
          default: return 0;
        }
      };
      kx = code(xc);
      ky = code(yc);
      set_pair(0, kx);
      set_pair(2, ky);
      MRILIB_orients[6] = '\0';
      kz = 6 - abs(kx) - abs(ky);
      // Both letters must be known and lie on different axes, or no third axis can be derived.
      ori_known = kx != 0 && ky != 0 && abs(kx) != abs(ky);
    }
  }

  // A mosaic holds all its slices in one file, so the direction can come from its own slice
  // positions. Marking the offset as set keeps a second file from replacing it.
  if (g_series.nzoff == 0 && mosaic && ori_known && sexinfo->good) {
    if (apply_z_orient(sexinfo, MRILIB_orients, &kz, &MRILIB_slice_offset) == 0) MRILIB_slice_offset_set = 1;
  }

  g_image_posn[0] = g_image_posn[1] = g_image_posn[2] = -666.0f;
  // Slot 0 is a filler, so that axis numbers 1 to 3 index the position directly.
  float pos[4] = {0, 0, 0, 0};
  bool have_pos = false;
  if ((val = dicom_value_text(epos[5])) != nullptr && sscanf(val, "%f\\%f\\%f", &pos[1], &pos[2], &pos[3]) == 3) {
    have_pos = true;
    const int ax = abs(kx), ay = abs(ky), az = abs(kz);
    if (ax >= 1 && ax <= 3 && ay >= 1 && ay <= 3 && az >= 1 && az <= 3) {
      g_image_posn[0] = pos[ax];
      g_image_posn[1] = pos[ay];
      g_image_posn[2] = pos[az];
    }
  }

  if ((val = dicom_value_text(epos[31])) != nullptr) g_echo_time = static_cast<float>(strtod(val, nullptr));
  if ((val = dicom_value_text(epos[32])) != nullptr) g_echo_number = static_cast<int>(strtol(val, nullptr, 10));
  if ((val = dicom_value_text(epos[33])) != nullptr) g_elem_0019_10a2 = static_cast<int>(strtol(val, nullptr, 10));
  if ((val = dicom_value_text(epos[30])) != nullptr) dicom_parse_sop_uid(val);
  if ((val = dicom_value_text(epos[34])) != nullptr) g_images_in_acq = static_cast<int>(strtol(val, nullptr, 10));

  // offsets from Image Position or Slice Location
  const bool axes_ok = abs(kx) >= 1 && abs(kx) <= 3 && abs(ky) >= 1 && abs(ky) <= 3 && abs(kz) >= 1 && abs(kz) <= 3;
  if (ori_known && axes_ok && g_series.nzoff < 2 && epos[5] != nullptr) {
    if (have_pos) {
      const float zc = pos[abs(kz)];
      if (verb > 2) fprintf(stderr, "IMAGE_POSITION=%f %f %f  kor=%d\n", pos[1], pos[2], pos[3], kz);
      if (g_series.nzoff == 0) {
        g_series.zoff_first = zc;
        // Provisional letters, since one position cannot show a direction; the second file
        // overwrites them unless the slice offset is already set.
        if (MRILIB_orients[4] == '\0') {
          const char *p = abs(kz) == 1 ? "LR" : abs(kz) == 2 ? "PA" : "IS";
          MRILIB_orients[4] = p[0];
          MRILIB_orients[5] = p[1];
          MRILIB_orients[6] = '\0';
        }
        // A positive code negates the coordinate: -120 with code 1 and 120 with code -1 both give
        // an offset of 120.
        MRILIB_x_offset = kx > 0 ? -pos[abs(kx)] : pos[abs(kx)];
        MRILIB_x_offset_set = 1;
        MRILIB_y_offset = ky > 0 ? -pos[abs(ky)] : pos[abs(ky)];
        MRILIB_y_offset_set = 1;
        if (mosaic) {
          // The position belongs to the corner of the whole mosaic, so the offset moves toward
          // zero by half the extra width. With 64 columns of 3 mm and 6 tiles per side the shift
          // is 0.5 * 3 * 64 * 5 = 480, and 576 becomes 96.
          const double xs = 0.5 * dx * mos_nx * (mos_ix - 1), ys = 0.5 * dy * mos_ny * (mos_ix - 1);
          MRILIB_x_offset = static_cast<float>(MRILIB_x_offset < 0.0f ? MRILIB_x_offset + xs : MRILIB_x_offset - xs);
          MRILIB_y_offset = static_cast<float>(MRILIB_y_offset < 0.0f ? MRILIB_y_offset + ys : MRILIB_y_offset - ys);
        }
      } else if (g_series.nzoff == 1 && !MRILIB_slice_offset_set) {
        // The step from the first to the second file gives the direction. For axis 3, positions 10
        // then 7 give code -3, "SI" and offset 10, while 10 then 13 give 3, "IS" and -10. Equal
        // positions count as increasing.
        const float qoff = zc - g_series.zoff_first;
        if (qoff < 0.0f) kz = -kz;
        if (verb > 2) fprintf(stderr, "  nzoff=1 kor=%d qoff=%f\n", kz, qoff);
        set_pair(4, kz);
        MRILIB_orients[6] = '\0';
        MRILIB_slice_offset = kz > 0 ? -g_series.zoff_first : g_series.zoff_first;
        MRILIB_slice_offset_set = 1;
      }
      // Reached only when a position was parsed, so a file with an unreadable one does not use up
      // a turn.
      g_series.nzoff++;
    }
  } else if (ori_known && axes_ok && g_series.nzoff < 2 && epos[5] == nullptr && !mosaic) {
    // Without an Image Position element, Slice Location plays the same two-file part for the slice
    // axis. The x and y offsets are not set on this path.
    float sloc = 0.0f;
    if ((val = dicom_value_text(epos[7])) != nullptr && sscanf(val, "%f", &sloc) == 1) {
      if (verb > 2) fprintf(stderr, "SLICE_LOCATION = %f\n", sloc);
      if (g_series.nzoff == 0) {
        g_series.sloc_first = sloc;
        if (MRILIB_orients[4] == '\0') {
          const char *p = abs(kz) == 1 ? "LR" : abs(kz) == 2 ? "PA" : "IS";
          MRILIB_orients[4] = p[0];
          MRILIB_orients[5] = p[1];
        }
      } else if (!MRILIB_slice_offset_set) {
        if (sloc < g_series.sloc_first) kz = -kz;
        set_pair(4, kz);
        MRILIB_slice_offset = kz > 0 ? -g_series.sloc_first : g_series.sloc_first;
        MRILIB_slice_offset_set = 1;
      }
      g_series.nzoff++;
    }
  }

  if (obl_info_state == 0 || obl_info_state == 1) Fill_obl_info(epos, sexinfo);

  // pixels
  fp = fopen(fname, "rb");
  if (fp == nullptr) {
    ERROR_message("DICOM file %s: can't open!?", fname);
    return fail();
  }
  // A failed seek or a short frame fails the file with a message, rather than giving images of
  // missing pixel data.
  if (fseeko(fp, static_cast<off_t>(poff), SEEK_SET) != 0) {
    ERROR_message("DICOM file %s: can't seek to pixel data at %lld", fname, static_cast<long long>(poff));
    return fail();
  }
  imar = mri_imarr_new();
  if (mosaic) {
    // The frame-size check above covers plain images only, so the byte count is passed on for the
    // mosaic reader to check against.
    if (read_mosaic_data_checked(fp, imar, &obl_info.flip_slices, sexinfo, datum, bpp, kz, swap, dx, dy, dz, dt,
                                 static_cast<long long>(plen), fname) != 0) {
      ERROR_message("failed to read file %s as DICOM mosaic", fname);
      return fail();
    }
  } else {
    for (int iz = 0; iz < nz; iz++) {
      if (verb > 2) fprintf(stderr, "++ making image (read_data=%d)\n", read_data);
      MRI_IMAGE *im = mri_new_7D_generic(nx, ny, 1, 1, 1, 1, 1, datum, read_data);
      // With read_data off, the images carry sizes and spacings but no pixels, and the value steps
      // further down are skipped as well.
      if (read_data) {
        void *data = mri_data_pointer(im);
        if (fread(data, 1, static_cast<size_t>(frame_bytes), fp) != static_cast<size_t>(frame_bytes)) {
          // The image is not in imar yet, so fail would not free it.
          mri_free(im);
          ERROR_message("DICOM file %s: pixel data ends early in frame %d", fname, iz);
          return fail();
        }
        if (swap) {
          if (bpp == 2)
            swap_2byte_array(nx * ny, data);
          else if (bpp == 4)
            swap_4byte_array(nx * ny, data);
          if (bpp > 1) im->was_swapped = 1;
        }
      }
      if (dx > 0.0f && dy > 0.0f && dz > 0.0f) {
        im->dx = dx;
        im->dy = dy;
        im->dz = dz;
        im->dw = 1.0f;
      }
      if (dt > 0.0f) im->dt = dt;
      ADDTO_IMARR(imar, im);
    }
  }
  fclose(fp);
  fp = nullptr;

  // Values from 32768 up appear as negative shorts. They are counted before rescaling and
  // windowing, which would change the signs. ushort_check implies 16 bits, so the images do hold
  // shorts.
  if (ushort_check && read_data && !g_series.ushort_warned) {
    long long count = 0;
    for (int i = 0; i < imar->num; i++) {
      MRI_IMAGE *im = imar->imarr[i];
      const int16_t *s = mri_short_ptr(im);
      for (int64_t j = 0; j < im->nvox; j++)
        if (s[j] < 0) count++;
    }
    if (count > 0) {
      g_ushort_negative = 1;
      g_series.ushort_warned = true;
      WARNING_message(
          "DICOM file %s:\n  --> unsigned 16-bit; ORNU stores as signed; %d pixels < 0\n"
          "  --> consider 'mekra -ushort2float', if not already being applied",
          fname, static_cast<int>(count));
    }
  }

  // Done before windowing, so that centre and width apply to rescaled values. Fractions are cut
  // toward zero: 3 with slope 0.5 and intercept 0 gives 1.5, stored as 1. Results beyond the pixel
  // type wrap in pixel_set.
  if (slope > 0.0f && read_data) {
    for (int i = 0; i < imar->num; i++) {
      MRI_IMAGE *im = imar->imarr[i];
      for (int64_t j = 0; j < im->nvox; j++) {
        const float v = static_cast<float>(pixel_get(im, j)) * slope + inter;
        pixel_set(im, j, trunc64(v));
      }
    }
  }

  if (wwid >= 1.0f && read_data && imar->num > 0) {
    // The largest output value: 12 stored bits give 4095. The limit of 31 bits keeps it within an
    // int; otherwise the maximum of the pixel type is used.
    int64_t top;
    if (have_bs && bits_stored >= 1 && bits_stored <= 31)
      top = (INT64_C(1) << bits_stored) - 1;
    else
      top = imar->imarr[0]->kind == MRI_byte ? 255 : imar->imarr[0]->kind == MRI_short ? 32767 : 2147483647;
    const float c = wcen - 0.5f;
    for (int i = 0; i < imar->num; i++) {
      MRI_IMAGE *im = imar->imarr[i];
      // Width 1 is a plain threshold; the ramp below would divide by zero.
      if (wwid == 1.0f) {
        for (int64_t j = 0; j < im->nvox; j++) pixel_set(im, j, pixel_get(im, j) <= c ? 0 : top);
      } else {
        // Centre 600, width 401 and top 4095 give a ramp from 399.5 to 799.5 with s = 10.2375. A
        // pixel of 600 becomes 200.5 * 10.2375 + 0.499, about 2053.1, stored as 2053. The 0.499
        // turns truncation into rounding to nearest.
        const double w = wwid - 1.0;
        const float lo = static_cast<float>(c - 0.5 * w), hi = static_cast<float>(c + 0.5 * w);
        const float s = static_cast<float>(top / w);
        for (int64_t j = 0; j < im->nvox; j++) {
          const float v = static_cast<float>(pixel_get(im, j));
          if (v <= lo)
            pixel_set(im, j, 0);
          else if (v > hi)
            pixel_set(im, j, top);
          else
            pixel_set(im, j, trunc64((v - lo) * s + 0.499f));
        }
      }
    }
  }

  // Stored this late because the steps above may have flipped the sign of kz.
  g_axis_codes[0] = kx;
  g_axis_codes[1] = ky;
  g_axis_codes[2] = kz;
  if (verb > 2)
    fprintf(stderr,
            "-- mri_read_dicom return, orients = %s, TR = %.2f\n   MRILIB_offsets %f, %f, %f\n"
            "   g_image_posn %f, %f, %f\n",
            MRILIB_orients, MRILIB_rep_time, MRILIB_x_offset, MRILIB_y_offset, MRILIB_slice_offset, g_image_posn[0],
            g_image_posn[1], g_image_posn[2]);
  for (int i = 0; i < imar->num; i++) mri_add_name(fname, imar->imarr[i]);
  free(ppp);
  free(sexinfo);
  return imar;
}
