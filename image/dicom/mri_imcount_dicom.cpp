/*
 * Counts the 2-D images of a DICOM file from its header text and file size. The header is built
 * first, the pixel location is checked against the file's length, and the frame element or the
 * dimensions and bit depth then give a count. For a Siemens mosaic, the Siemens text is read into
 * str_sexinfo, trimmed and parsed, and its slice count replaces that count. Once the header
 * exists, returns go through give, which frees it.
 */
#include "image/dicom/mri_imcount_dicom.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "image/dicom/dicom_dump.h"
#include "image/dicom/dicom_parser.h"
#include "image/dicom/dicom_reader_settings.h"
#include "image/dicom/mri_process_siemens.h"
#include "runtime/file_system.h"
#include "runtime/messages.h"

namespace {

// True when `word` occurs on the line that starts at pos.
bool line_has(const char *pos, const char *word) {
  if (pos == nullptr) return false;
  const char *hit = strstr(pos, word);
  if (hit == nullptr) return false;
  const char *eol = strchr(pos, '\n');
  // strstr runs on past the line, so a hit counts only when it begins before the line's end.
  return eol == nullptr || hit < eol;
}

bool read_int(const char *pos, int *out) {
  const char *v = dicom_value_text(pos);
  if (v == nullptr) return false;
  *out = static_cast<int>(strtol(v, nullptr, 10));
  return true;
}

}  // namespace

int mri_imcount_dicom(char *fname) {
  static int bad_info_count = 0;
  // Freed before the file is tested, so an early return leaves no Siemens text of the previous
  // file.
  free(str_sexinfo);
  str_sexinfo = nullptr;
  if (!dicom_file_is_possible(fname)) return 0;
  const int verb = dicom_globals.verb;
  mri_dicom_decimal_values(1);
  mri_dicom_no_descriptions(1);
  char *ppp = mri_dicom_header(fname);
  if (ppp == nullptr) return 0;
  auto give = [&](int n) {
    free(ppp);
    return n;
  };
  int64_t poff = 0;
  unsigned int plen = 0;
  mri_dicom_pixel_location(&poff, &plen);
  if (plen == 0 || THD_filesize(fname) < poff + static_cast<int64_t>(plen)) return give(0);
  char *epos[NUM_ELIST];
  get_posns_from_elist(epos, elist, ppp, NUM_ELIST);
  if (epos[10] == nullptr || epos[11] == nullptr || epos[13] == nullptr) return give(0);
  int ival = 0;
  // Elements 8 and 18 are optional: when absent they do not rule the file out.
  if (epos[8] != nullptr && read_int(epos[8], &ival) && ival != 1) return give(0);
  if (epos[18] != nullptr && !line_has(epos[18], "MONOCHROME")) return give(0);
  int bits = 0, rows = 0, cols = 0;
  if (!read_int(epos[13], &bits) || (bits != 8 && bits != 16 && bits != 32)) return give(0);
  if (!read_int(epos[10], &rows) || !read_int(epos[11], &cols) || rows < 2 || cols < 2) return give(0);
  const int64_t bpp = bits / 8;
  // a non-zero Number of Frames is the count, whether or not the pixel data hold them (the count reads no pixels)
  int n = 0;
  // Otherwise the count is what fits: 64x64 pixels of 16 bits take 8192 bytes, so 81920 bytes hold
  // 10 images.
  if (epos[9] == nullptr || !read_int(epos[9], &n) || n == 0)
    n = static_cast<int>(static_cast<int64_t>(plen) / (rows * bpp * cols));

  if (line_has(epos[25], "SIEMENS") && epos[28] != nullptr) {
    unsigned group = 0, element = 0;
    int len = 0, loc = 0;
    // Two hex numbers, a decimal length and, after the bracket, the file offset of the text; all
    // four must be read before the file is opened.
    if (sscanf(epos[28], "%x%x%d [%d", &group, &element, &len, &loc) == 4 && len > 0 && loc > 0) {
      FILE *fp = fopen(fname, "rb");
      if (fp != nullptr) {
        str_sexinfo = read_file_bytes_as_text(fp, loc, len);
        fclose(fp);
      }
    }
    if (verb > 3) {
      fprintf(stderr, "str_sexinfo initially set to %d\n", static_cast<int>(reinterpret_cast<intptr_t>(str_sexinfo)));
      if (str_sexinfo != nullptr) fprintf(stderr, "length %d\n", static_cast<int>(strlen(str_sexinfo)));
    }
  }
  if (line_has(epos[23], "MOSAIC") && str_sexinfo != nullptr) {
    if (dicom_siemens_trim_protocol(&str_sexinfo, verb) != 0) {
      ERROR_message("Could not allocate memory for Siemens info");
      return give(0);
    }
    if (verb > 3) fprintf(stderr, "length %d\n", static_cast<int>(strlen(str_sexinfo)));
    Siemens_extra_info *info = static_cast<Siemens_extra_info *>(calloc(1, sizeof(Siemens_extra_info)));
    if (info == nullptr) {
      ERROR_message("Could not allocate memory for Siemens info");
      return give(0);
    }
    info->mos_nslice = 1;
    (void)get_siemens_extra_info(str_sexinfo, info, epos);
    // Only a good parse replaces n; otherwise the count found above stays and the file is still
    // counted.
    if (info->good) {
      n = info->mos_nslice;
    } else {
      if (bad_info_count <= 1)
        fprintf(stderr, "++ DICOM WARNING: indecipherable SIEMENS MOSAIC info (%s) in file %s\n", elist[28], fname);
      else if (bad_info_count == 2)
        fprintf(stderr, "++ DICOM NOTICE: no more SIEMENS MOSAIC info messages will be printed\n");
      bad_info_count++;
    }
    free(info);
  }
  return give(n);
}
