/*
 * Recognises Siemens mosaic files, in which many slices are tiled into one picture, and cuts them
 * into single slices. process_siemens_mosaic comes first: it reads the Siemens text from the file,
 * trims it, has get_siemens_extra_info parse slice positions and count, and works out the tile
 * grid. The result travels in one Siemens_extra_info record, whose good field the slice reader and
 * apply_z_orient require to be set. Message level and the choice to read pixels come from the
 * shared dicom_globals.
 */
#include "image/dicom/mri_process_siemens.h"

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "image/dicom/dicom_reader_settings.h"
#include "image/mri_swap.h"
#include "runtime/bounded_search.h"
#include "runtime/messages.h"

// Heap text owned by this variable; mri_imcount_dicom frees and refills it, so a pointer from
// mri_dicom_siemens_text lasts only until the next such call.
char *str_sexinfo = nullptr;

const char *mri_dicom_siemens_text(void) { return str_sexinfo; }

// Gives up to nbytes bytes from offset as a terminated text the caller frees, or null when nothing
// can be read. A short read is kept as far as it went, and the position of fp moves.
char *read_file_bytes_as_text(FILE *fp, long offset, long nbytes) {
  if (nbytes <= 0 || fp == nullptr || offset < 0) return nullptr;
  // never trust the declared length: read at most what the file holds
  if (fseek(fp, 0, SEEK_END) == 0) {
    const long size = ftell(fp);
    if (size >= 0 && offset >= size) return nullptr;
    if (size >= 0 && nbytes > size - offset) nbytes = size - offset;
  }
  char *buf = static_cast<char *>(calloc(static_cast<size_t>(nbytes) + 1, 1));
  if (buf == nullptr) {
    fprintf(stderr, "** EBFF: failed to alloc %lld chars\n", static_cast<long long>(nbytes));
    return nullptr;
  }
  if (fseek(fp, offset, SEEK_SET) != 0) {
    free(buf);
    return nullptr;
  }
  const size_t got = fread(buf, 1, static_cast<size_t>(nbytes), fp);
  if (got == 0) {
    free(buf);
    return nullptr;
  }
  // Null bytes become blanks; otherwise the string searches that follow would stop at the first
  // one.
  for (size_t i = 0; i < got; i++)
    if (buf[i] == '\0') buf[i] = ' ';
  return buf;
}

// Replaces *str by the block between the ASCCONV markers, markers included, and frees the old
// text. Text without both markers stays as it is with result 0; -1 means no memory, and *str is
// then unchanged too.
int dicom_siemens_trim_protocol(char **str, int verb) {
  if (str == nullptr || *str == nullptr) return 0;
  char *text = *str;
  const char *kBegin = "### ASCCONV BEGIN";
  char *start = strstr(text, kBegin);
  if (start == nullptr) return 0;
  char *end = strstr(start, "### ASCCONV END");
  if (end == nullptr) return 0;
  const size_t len = strlen(text);
  char *second = nullptr;
  if (static_cast<size_t>(start - text) + 21 <= len) second = strstr(start + 21, kBegin);
  // the debugging line gives the markers' offsets in the text, not their addresses
  if (verb > 3)
    fprintf(stderr, "sexi_start %d sexi_start2 %d sexi_end %d\n", static_cast<int>(start - text),
            second != nullptr ? static_cast<int>(second - text) : -1, static_cast<int>(end - text));
  // With a second BEGIN ahead of the END, the block starts at the second one.
  if (second != nullptr && second < end) start = second;
  const size_t size = static_cast<size_t>(end - start) + 20;
  // The END marker has 15 characters, so 19 takes it and up to 4 more, cut to what the text holds;
  // size adds one for the terminator. Markers 1000 apart give at most 1019 bytes copied into 1020.
  size_t ncopy = static_cast<size_t>(end - start) + 19;
  const size_t rest = strlen(start);
  if (ncopy > rest) ncopy = rest;
  char *copy = static_cast<char *>(calloc(size, 1));
  if (copy == nullptr) {
    fprintf(stderr, "** failed to alloc %d bytes for Siemens temp str\n", static_cast<int>(size));
    return -1;
  }
  memcpy(copy, start, ncopy);
  free(text);
  *str = copy;
  if (verb > 3) {
    fprintf(stderr, "str_sexinfo now moved to %d\n", static_cast<int>(reinterpret_cast<intptr_t>(copy)));
    fprintf(stderr, "sexi_size %d\n", static_cast<int>(size));
  }
  return 0;
}

// Decides whether a file is a Siemens mosaic and fills in its tile layout. Returns 1 for a usable
// mosaic, 0 when the file is not to be split, and -1 for null arguments or a mosaic with nz of 2
// or more. *str may hold a text after a 0 result too, and the caller then still has to free it.
int process_siemens_mosaic(Siemens_extra_info *mi, char **str, char **posns, const char *fname, int assume_mosaic,
                           int imx, int imy, int nz) {
  static int not_siemens_count = 0, bad_info_count = 0, bad_dims_count = 0, notice_count = 0;
  const int v = dicom_globals.verb;
  if (mi == nullptr || str == nullptr || posns == nullptr) {
    fprintf(stderr, "** process_siemens_mosaic, bad input (%p, %p, %p)\n", static_cast<void *>(mi),
            static_cast<void *>(str), static_cast<void *>(posns));
    return -1;
  }
  const char *manu = posns[25];
  const char *manu_end = manu != nullptr ? strchr(manu, '\n') : nullptr;
  bool siemens = false;
  if (manu != nullptr) {
    const char *hit = strstr(manu, "SIEMENS");
    siemens = hit != nullptr && (manu_end == nullptr || hit < manu_end);
  }
  if (!siemens || posns[28] == nullptr) {
    if (v > 2 || (v == 2 && not_siemens_count < 2)) fprintf(stderr, "-- not a Siemens Mosaic \n");
    not_siemens_count++;
    return 0;
  }
  unsigned group = 0, element = 0;
  int len = 0, loc = 0;
  if (sscanf(posns[28], "%x%x%d [%d", &group, &element, &len, &loc) < 4 || len <= 0 || loc <= 0) {
    if (v >= 2) fprintf(stderr, "-- bad SIEMENS len %d, loc %d\n", len, loc);
    return 0;
  }
  if (v >= 2) fprintf(stderr, "-- SIEMENS len %d, loc %d\n", len, loc);
  FILE *fp = fname != nullptr ? fopen(fname, "rb") : nullptr;
  if (fp == nullptr) {
    if (v >= 1) fprintf(stderr, "-- failed to open %s as Siemens\n", fname != nullptr ? fname : "(null)");
    return 0;
  }
  *str = read_file_bytes_as_text(fp, loc, len);
  fclose(fp);
  // The text is read before this test, so a Siemens file that is no mosaic still hands it to the
  // caller.
  if (!assume_mosaic) {
    const char *type = posns[23];
    const char *type_end = type != nullptr ? strchr(type, '\n') : nullptr;
    const char *hit = type != nullptr ? strstr(type, "MOSAIC") : nullptr;
    if (hit == nullptr || (type_end != nullptr && hit > type_end)) {
      if (v >= 2) fprintf(stderr, "-- file %s, not MOSAIC\n", fname);
      return 0;
    }
  }
  if (*str == nullptr) {
    if (v >= 2) fprintf(stderr, "-- failed to extract Siemens string\n");
    return 0;
  }
  if (dicom_siemens_trim_protocol(str) != 0) return 0;
  mi->good = 0;
  mi->have_data[0] = mi->have_data[1] = mi->have_data[2] = 0;
  (void)get_siemens_extra_info(*str, mi, posns);
  if (!mi->good) {
    if (bad_info_count <= 1) {
      fprintf(stderr, "** DICOM WARNING: indecipherable Siemens Mosaic info in file %s\n", fname);
      if (v >= 2) fprintf(stderr, "  mosaic info = %s\n", elist[28]);
    } else if (bad_info_count == 2) {
      fprintf(stderr, "++ DICOM NOTICE: no more indecipherable messages\n");
    }
    bad_info_count++;
    return 0;
  }
  if (mi->mos_nslice < 2) {
    if (v >= 2) fprintf(stderr, "-- mosaic_num = %d\n", mi->mos_nslice);
    return 0;
  }
  // The tiles form a square grid with the smallest side that holds the slices: 36 slices need 6,
  // and 30 also need 6 because 5 x 5 is 25.
  int ix = 1;
  while (ix * ix < mi->mos_nslice) ix++;
  mi->mos_ix = ix;
  mi->mos_nx = imx / ix;
  mi->mos_ny = imy / ix;
  // The division must be exact: 384 pixels in 6 tiles give 64 each, while 7 tiles give 54 and 7 x
  // 54 = 378, so that layout is refused.
  if (ix * mi->mos_nx != imx || ix * mi->mos_ny != imy) {
    if (bad_dims_count <= 1) {
      fprintf(stderr, "\n** DICOM WARNING: bad Siemens Mosaic dims: nx=%d ny=%d ix=%d iy=%d imx=%d imy=%d\n",
              mi->mos_nx, mi->mos_ny, ix, ix, imx, imy);
      // one more line names the file and what becomes of it (warnings name their file)
      fprintf(stderr, "   (consider the option -use_last_elem)\n   file %s is read as one ordinary image\n", fname);
    } else if (bad_dims_count == 2) {
      fprintf(stderr, "++ NOTICE: no more Mosaic dims messages\n");
    }
    bad_dims_count++;
    return 0;
  }
  if (nz >= 2) {
    if (v >= 1)
      fprintf(stderr, "** DICOM ERROR: %dx%d Mosaic of %dx%d images in file %s, but also have nz=%d\n", ix, ix,
              mi->mos_nx, mi->mos_ny, fname, nz);
    return -1;
  }
  if (v >= 1) {
    if (notice_count <= 1)
      fprintf(stderr, "\n++ DICOM NOTICE: %dx%d Siemens Mosaic of %d %dx%d images in file %s\n", ix, ix, mi->mos_nslice,
              mi->mos_nx, mi->mos_ny, fname);
    notice_count++;
  }
  return 1;
}

namespace {

const char kSlicePrefix[] = "sSliceArray.asSlice[";
// Reads index, key and value, then stores the characters used through %n, which sscanf does not
// count, so a full match returns 3. "sSliceArray.asSlice[2].sPosition.dTra = 12.5" gives 2,
// "sPosition.dTra" and 12.5. The width 1022 leaves room for the terminator in key.
const char kSliceFormat[] = "sSliceArray.asSlice[%d].%1022s =%f%n";

// The 3-D acquisition slice count; 1 when it cannot be read.
int check_for_3D_acquisition(Siemens_extra_info *mi, char **posns, int v) {
  // The count goes into mi->mos_nslice, and only when above 1. The result is a status: 0 also for
  // data that are not 3-D, 1 when the number cannot be read.
  if (posns == nullptr || posns[35] == nullptr) return 0;
  const char *p = bounded_strstr(posns[35], "//", 60);
  if (p == nullptr || strncmp(p + 2, "3D", 2) != 0) return 0;
  if (posns[36] == nullptr) return 0;
  const char *q = bounded_strstr(posns[36], "//", 60);
  if (q == nullptr) return 0;
  int count = 0;
  if (sscanf(q + 2, "%d", &count) < 1) {
    if (v >= 2) ERROR_message("** CF3DM: failed to read DICOM 3D nslices from:\n   '%.60s'\n", posns[36]);
    return 1;
  }
  if (count > 1) {
    if (v >= 2) INFO_message("++ CF3DM: found %d slices in DICOM 3D\n", count);
    mi->mos_nslice = count;
  }
  return 0;
}

}  // namespace

// Fills mi from the Siemens text: slice positions, slice count and the three ImageNumb values.
// Result 0 does not mean that slices were found, so callers must look at mi->good. mos_nslice is
// not reset here; its value on entry stays when no count is found.
int get_siemens_extra_info(char *str, Siemens_extra_info *mi, char **posns) {
  const int v = dicom_globals.verb;
  if (mi == nullptr) {
    fprintf(stderr, "** GSEI: missing SEI %p\n", static_cast<void *>(mi));
    return 1;
  }
  mi->good = 0;
  mi->have_data[0] = mi->have_data[1] = mi->have_data[2] = 0;
  for (auto &row : mi->slice_xyz) row[0] = row[1] = row[2] = -9999.9f;
  mi->ImageNumbSag = mi->ImageNumbTra = mi->ImageNumbCor = 0;
  if (str == nullptr || *str == '\0') {
    if (v >= 2) fprintf(stderr, "-- GSEI: no siemens string\n");
    return 0;
  }
  const char *end = str + strlen(str);
  if (v >= 2) printf("Siemens extra info 1\nnn %d strlen str %d\n", 0, static_cast<int>(end - str));
  std::vector<char> key(1023);
  const char *p = str;
  // Looks for the first entry that can be read. One that cannot is stepped over by the prefix
  // length of 20; after the first good one, the inner loop follows the run of entries and the
  // search ends.
  while (end - p > 20) {
    const char *q = strstr(p, kSlicePrefix);
    if (q == nullptr) {
      if (v >= 2) fprintf(stderr, "-- GSEI: no sSliceArray.asSlice\n");
      return 0;
    }
    int m = -1, used = 0;
    float value = 0.0f;
    int nc = sscanf(q, kSliceFormat, &m, key.data(), &value, &used);
    p = q + 20;
    if (nc < 3) continue;
    int last = -1;
    bool seen0[3] = {false, false, false}, seen1[3] = {false, false, false};
    const char *cur = q;
    // An index outside 0 to 255 ends the run before it can be used on slice_xyz.
    while (m >= 0 && m <= 255) {
      int axis = -1;
      if (strcmp(key.data(), "sPosition.dSag") == 0)
        axis = 0;
      else if (strcmp(key.data(), "sPosition.dCor") == 0)
        axis = 1;
      else if (strcmp(key.data(), "sPosition.dTra") == 0)
        axis = 2;
      if (axis >= 0) {
        mi->slice_xyz[m][axis] = value;
        if (m == 0) seen0[axis] = true;
        if (m == 1) seen1[axis] = true;
        last = m;
      }
      cur += used;
      int blanks = 0;
      while (*cur != '\0' && isspace(static_cast<unsigned char>(*cur))) {
        cur++;
        blanks++;
      }
      if (blanks > 16 || strncmp(cur, kSlicePrefix, 20) != 0) break;
      used = 0;
      if (sscanf(cur, kSliceFormat, &m, key.data(), &value, &used) < 3) break;
    }
    if (last >= 0) {
      mi->good = 1;
      // An axis counts as known only with both slice 0 and slice 1, since apply_z_orient compares
      // these two.
      for (int a = 0; a < 3; a++) mi->have_data[a] = seen0[a] && seen1[a];
      mi->mos_nslice = last + 1;
    }
    break;
  }
  // The 3-D count is a fallback for fewer than two slices; it does not set good.
  if (mi->mos_nslice < 2 && check_for_3D_acquisition(mi, posns, v) != 0) return 1;
  struct {
    const char *key;
    const char *label;
    unsigned int *field;
  } numbs[3] = {{"\nsSliceArray.ucImageNumbSag", "Sag", &mi->ImageNumbSag},
                {"\nsSliceArray.ucImageNumbTra", "Tra", &mi->ImageNumbTra},
                {"\nsSliceArray.ucImageNumbCor", "Cor", &mi->ImageNumbCor}};
  // The newline in each key ties the match to a line start; %1022s then skips it as white space.
  // The value is read as hexadecimal, with or without 0x, and an absent line gives 0.
  for (auto &n : numbs) {
    const char *hit = strstr(str, n.key);
    *n.field = 0;
    if (hit == nullptr) continue;
    unsigned int x = 0;
    if (sscanf(hit, "%1022s = %x", key.data(), &x) == 2) *n.field = x;
    if (v >= 3) printf("ImageNumb%s in header %x\n", n.label, *n.field);
  }
  return 0;
}

// Returns 1 when the slices along axis kor are to be taken in reverse. The absolute value is used
// because apply_z_orient may have made kor negative.
int flip_slices_mosaic(Siemens_extra_info *mi, int kor) {
  if (mi == nullptr) return 0;
  if (dicom_globals.verb >= 2)
    printf("flip_slices_mosaic kor = %d\nImageNumbSag,Cor,Tra= %d,%d,%d\n", kor, mi->ImageNumbSag, mi->ImageNumbCor,
           mi->ImageNumbTra);
  switch (abs(kor)) {
    case 1: return mi->ImageNumbSag == 1;
    case 2: return mi->ImageNumbCor == 1;
    case 3: return mi->ImageNumbTra == 1;
    default: return 0;
  }
}

int read_mosaic_data(FILE *fp, MRI_IMARR *imar, int *flip_slices, Siemens_extra_info *mi, int datum, int bpp, int kor,
                     int swap, float dx, float dy, float dz, float dt) {
  return read_mosaic_data_checked(fp, imar, flip_slices, mi, datum, bpp, kor, swap, dx, dy, dz, dt, -1, "mosaic");
}

// Cuts the mosaic that starts at the current position of fp into slices appended to imar, using
// the layout process_siemens_mosaic left in mi. Result 1 means failure with no slice added, as the
// refusals come before the loop. A negative available turns off the size test, but a short read
// still fails.
int read_mosaic_data_checked(FILE *fp, MRI_IMARR *imar, int *flip_slices, Siemens_extra_info *mi, int datum, int bpp,
                             int kor, int swap, float dx, float dy, float dz, float dt, long long available,
                             const char *fname) {
  const int v = dicom_globals.verb;
  if (mi == nullptr || imar == nullptr || !mi->good) {
    if (v != 0) fprintf(stderr, "** apply_z_orient but not mosaic");
    return 1;
  }
  const int flip = flip_slices_mosaic(mi, kor);
  if (flip_slices != nullptr) *flip_slices = flip;
  const int ix = mi->mos_ix, nx = mi->mos_nx, ny = mi->mos_ny;
  if (v >= 2)
    fprintf(stderr, "-- read_mosaic_data flip_slices %d mos_nx,ny,nz = %d,%d,%d  mos_ix = %d\n", flip, nx, ny, ix * ix,
            ix);
  // Added refusals: a layout from the header that cannot hold its slices, or pixel data longer than
  // the file, would index outside the mosaic or size memory from a bad header.
  if (ix < 1 || nx < 1 || ny < 1 || mi->mos_nslice < 1 || mi->mos_nslice > ix * ix || bpp < 1) {
    ERROR_message("DICOM file %s: impossible mosaic layout (%d slices in %dx%d tiles of %dx%d)", fname, mi->mos_nslice,
                  ix, ix, nx, ny);
    return 1;
  }
  const int64_t npix = static_cast<int64_t>(ix) * ix * nx * ny;
  const int64_t nbytes = npix * bpp;
  std::vector<unsigned char> mosaic;
  // With read_data off, the slices below are still made with their sizes, but no pixels are read
  // or copied.
  if (dicom_globals.read_data) {
    if (available >= 0 && nbytes > available) {
      ERROR_message("DICOM file %s: mosaic needs %lld bytes of pixel data, file has %lld", fname,
                    static_cast<long long>(nbytes), available);
      return 1;
    }
    try {
      mosaic.assign(static_cast<size_t>(nbytes), 0);
    } catch (...) {
      ERROR_message("Could not allocate memory for mosaic volume");
      return 1;
    }
    if (fread(mosaic.data(), 1, static_cast<size_t>(nbytes), fp) != static_cast<size_t>(nbytes)) {
      // A short read fails the file rather than leaving the rest zero: no
      // slice is made of missing pixel data.
      ERROR_message("DICOM file %s: pixel data ends early (mosaic of %lld bytes)", fname,
                    static_cast<long long>(nbytes));
      return 1;
    }
    // Swapped once here, before cutting. Pixels of 8 bytes are swapped as two 4-byte halves, hence
    // twice the count.
    if (swap) {
      if (bpp == 2)
        swap_2byte_array(static_cast<int>(npix), mosaic.data());
      else if (bpp == 4)
        swap_4byte_array(static_cast<int>(npix), mosaic.data());
      else if (bpp == 8)
        swap_4byte_array(static_cast<int>(2 * npix), mosaic.data());
    }
  }
  const size_t row_bytes = static_cast<size_t>(nx) * bpp;
  const size_t mosaic_row = static_cast<size_t>(ix) * row_bytes;
  for (int i = 0; i < mi->mos_nslice; i++) {
    // Reversal runs over the used tiles, not the whole grid: with 30 slices in 36 tiles, the first
    // image comes from tile 29.
    const int s = flip ? mi->mos_nslice - 1 - i : i;
    const int trow = s / ix, tcol = s % ix;
    MRI_IMAGE *im = mri_new_7D_generic(nx, ny, 1, 1, 1, 1, 1, datum, dicom_globals.read_data);
    if (dicom_globals.read_data) {
      unsigned char *out = static_cast<unsigned char *>(mri_data_pointer(im));
      for (int y = 0; y < ny; y++) {
        // Slice 8 in a grid 6 wide lies in tile row 1, column 2. For 64 x 64 tiles of 2 bytes its
        // first row begins at byte 64 x 768 + 2 x 128 = 49408.
        const size_t from = (static_cast<size_t>(trow) * ny + y) * mosaic_row + static_cast<size_t>(tcol) * row_bytes;
        memcpy(out + static_cast<size_t>(y) * row_bytes, mosaic.data() + from, row_bytes);
      }
    }
    if (dx > 0.0f && dy > 0.0f && dz > 0.0f) {
      im->dx = dx;
      im->dy = dy;
      im->dz = dz;
      im->dw = 1.0f;
    }
    if (dt > 0.0f) im->dt = dt;
    if (swap) im->was_swapped = 1;
    ADDTO_IMARR(imar, im);
  }
  if (v >= 2)
    fprintf(stderr, "\nmri_read_dicom Mosaic: mos_nx=%d mos_ny=%d mos_ix=%d mos_iy=%d slices=%d\n", nx, ny, ix, ix,
            imar->num);
  return 0;
}

// Works out the slice direction, its two orientation letters and the offset along z. *kor must
// come in as 1, 2 or 3 and leaves negative when the positions fall from slice 0 to slice 1; a
// negative value passed in again is refused.
int apply_z_orient(Siemens_extra_info *mi, char *orients, int *kor, float *zoff) {
  static int coord_count = 0;
  const int v = dicom_globals.verb;
  if (mi == nullptr || orients == nullptr || kor == nullptr || zoff == nullptr) {
    if (v != 0)
      fprintf(stderr, "** apply_z_orient, bad params (%p,%p,%p,%p)\n", static_cast<void *>(mi),
              static_cast<void *>(orients), static_cast<void *>(kor), static_cast<void *>(zoff));
    return 1;
  }
  if (!mi->good) {
    if (v != 0) fprintf(stderr, "** apply_z_orient but not mosaic");
    return 1;
  }
  const int k = *kor;
  if (k < 1 || k > 3) {
    if (v != 0) fprintf(stderr, "** apply_z_orient, bad kor = %d\n", k);
    return 1;
  }
  float z0 = 0.0f, z1 = 0.0f;
  // slice_xyz is ordered Sag, Cor, Tra, matching kor 1 to 3. Positions of 50 and then 47 on axis 3
  // turn *kor into -3; without positions z0 stays 0 and *kor keeps its sign.
  if (mi->have_data[k - 1]) {
    z0 = mi->slice_xyz[0][k - 1];
    z1 = mi->slice_xyz[1][k - 1];
    if (z0 > z1) *kor = -k;
  } else {
    if (coord_count <= 1)
      fprintf(stderr, "++ DICOM WARNING: Unusable coords in Siemens Mosaic\n");
    else if (coord_count == 2)
      fprintf(stderr, "++ DICOM NOTICE: no more Siemens coord messages\n");
    coord_count++;
  }
  // Letters already present are kept; an empty fifth character means the pair is still to be set.
  if (orients[4] == '\0') {
    const char *pair = "";
    switch (*kor) {
      case 1: pair = "RL"; break;
      case -1: pair = "LR"; break;
      case 2: pair = "AP"; break;
      case -2: pair = "PA"; break;
      case 3: pair = "IS"; break;
      case -3: pair = "SI"; break;
      default: break;
    }
    orients[4] = pair[0];
    orients[5] = pair[0] != '\0' ? pair[1] : '\0';
  }
  // The terminator needs orients to have at least 7 characters. The offset then takes its sign
  // from the direction: z0 = -10 gives 10 for kor 3, and z0 = 50 gives 50 for kor -3.
  orients[6] = '\0';
  *zoff = *kor > 0 ? -z0 : z0;
  if (v >= 2) fprintf(stderr, "-- apply_z_orient: z0,z1=(%f,%f), kor=%d, orients=%s\n", z0, z1, *kor, orients);
  return 0;
}
