/*
 * Holds the process-wide DICOM settings and does the text lookups that the summary code builds on.
 * Settings come from the environment into dicom_globals and steer get_posns_from_elist, which
 * turns a list of tags into pointers into a header text. dicom_value_text then moves from such a
 * pointer to the value on the same line, and number readers such as dicom_slice_spacing parse from
 * there. Nothing is copied on that path, so the header text must stay allocated while the pointers
 * are in use. dicom_file_is_possible stands apart and looks at raw file bytes.
 */
#include "image/dicom/dicom_reader_settings.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "runtime/environ.h"

// init starts at 0 so that a user such as hdrinfo can tell the environment has not been read yet;
// until then the defaults are read_data 1 and verb 1.
dicom_globals_t dicom_globals = {0, 1, 1, 0, 0, 0};

// The position in this list is a contract: dicom_summary_from_header asks for posns[10] and means
// "0028 0010". Add new tags at the end, before the null, and raise NUM_ELIST with them. Hex digits
// are matched with case, as in "0019 10a2".
char *elist[NUM_ELIST + 1] = {(char *)"0018 0050", (char *)"0018 0080",
                              (char *)"0018 0088", (char *)"0018 1149",
                              (char *)"0020 0020", (char *)"0020 0032",
                              (char *)"0020 0037", (char *)"0020 1041",
                              (char *)"0028 0002", (char *)"0028 0008",
                              (char *)"0028 0010", (char *)"0028 0011",
                              (char *)"0028 0030", (char *)"0028 0100",
                              (char *)"0028 0101", (char *)"0028 1052",
                              (char *)"0028 1053", (char *)"0028 1054",
                              (char *)"0028 0004", (char *)"0028 0103",
                              (char *)"0028 0102", (char *)"0028 1050",
                              (char *)"0028 1051", (char *)"0008 0008",
                              (char *)"0008 0032", (char *)"0008 0070",
                              (char *)"0018 1310", (char *)"0029 1010",
                              (char *)"0029 1020", (char *)"0002 0010",
                              (char *)"0008 0018", (char *)"0018 0081",
                              (char *)"0018 0086", (char *)"0019 10a2",
                              (char *)"0020 1002", (char *)"0018 0023",
                              (char *)"0019 100a", (char *)"0020 0105",
                              (char *)"0020 0010", (char *)"0020 0011",
                              (char *)"0020 0013", (char *)"0020 0100",
                              (char *)"0020 9128", (char *)"0020 9057",
                              (char *)"0054 1330", nullptr};

int g_is_oblique = 0;
dicom_image_attrs_t g_image_attrs = {0, 0, 0, -1, 0.0f, 0.0f, 0, 0, 0, 0, 0};

void dicom_image_attrs_clear(void) {
  memset(&g_image_attrs, 0, sizeof(g_image_attrs));
  g_image_attrs.image_index = -1;
}

void dicom_globals_from_env(void) {
  // This wipes a verbosity set earlier through dicom_globals_set_verb, which does not set init; to
  // keep a chosen level, set it after this has run.
  memset(&dicom_globals, 0, sizeof(dicom_globals));
  dicom_globals.read_data = 1;
  // The yes test comes before the numeric one: a yes gives 3, any other value that is set is read
  // as a number, and an unset variable leaves 1.
  if (ORNU_yesenv("ORNU_DICOM_VERBOSE"))
    dicom_globals.verb = 3;
  else if (my_getenv("ORNU_DICOM_VERBOSE") != nullptr)
    dicom_globals.verb = static_cast<int>(ORNU_numenv("ORNU_DICOM_VERBOSE"));
  else
    dicom_globals.verb = 1;
  dicom_globals.rescale = ORNU_yesenv("ORNU_DICOM_RESCALE");
  dicom_globals.window = ORNU_yesenv("ORNU_DICOM_WINDOW");
  if (my_getenv("ORNU_DICOM_USE_LAST_ELEMENT") != nullptr)
    dicom_globals.use_last_elem = ORNU_yesenv("ORNU_DICOM_USE_LAST_ELEMENT");
  dicom_globals.init = 1;
  if (dicom_globals.verb >= 2) dicom_globals_print("globals from env :");
}

int dicom_globals_print(const char *label) {
  fprintf(stderr,
          "-- dicom_globals_t : %s\n   init            = %d\n   read_data       = %d\n   verb            = %d\n"
          "   rescale         = %d\n   window          = %d\n   use_last_elem   = %d\n",
          label != nullptr ? label : "", dicom_globals.init, dicom_globals.read_data, dicom_globals.verb,
          dicom_globals.rescale, dicom_globals.window, dicom_globals.use_last_elem);
  return 0;
}

dicom_globals_t *dicom_globals_set_verb(int v) {
  dicom_globals.verb = v;
  return &dicom_globals;
}

// With n of 0 or less posns is left untouched; otherwise each slot is written, with null for a tag
// that is null, empty or not found. The match is a plain, case-sensitive strstr over the text.
void get_posns_from_elist(char **posns, char **tags, const char *text, int n) {
  static int first = 1;
  // Only the first call looks at the variable, and only a set variable changes the record, so the
  // lookup honours it even when dicom_globals_from_env never ran.
  if (first) {
    first = 0;
    if (my_getenv("ORNU_DICOM_USE_LAST_ELEMENT") != nullptr)
      dicom_globals.use_last_elem = ORNU_yesenv("ORNU_DICOM_USE_LAST_ELEMENT");
  }
  const int verb = dicom_globals.verb;
  if (n <= 0) {
    if (verb > 2) fprintf(stderr, "-- get_posns: set 0 of %d fields\n", n);
    return;
  }
  if (posns == nullptr) return;
  int found = 0;
  for (int i = 0; i < n; i++) {
    posns[i] = nullptr;
    if (tags == nullptr || tags[i] == nullptr || text == nullptr) continue;
    char work[128];
    snprintf(work, sizeof(work), "%s", tags[i]);
    // The tests run left to right and stop at a terminator, so work[4] is read only when four
    // characters precede it. "0028,0010" becomes "0028 0010".
    if (work[0] != '\0' && work[1] != '\0' && work[2] != '\0' && work[3] != '\0' && work[4] == ',') work[4] = ' ';
    // strstr finds an empty string at the very start of the text, which would pass for a hit.
    if (work[0] == '\0') continue;
    const char *p = strstr(text, work);
    if (verb > 4) fprintf(stderr, p != nullptr ? "-- DICOM field %s set\n" : "-- DICOM field %s not set\n", tags[i]);
    if (p == nullptr) continue;
    found++;
    if (dicom_globals.use_last_elem) {
      // Each search resumes one character past the previous hit, so with three occurrences p ends
      // on the third.
      for (const char *q = strstr(p + 1, work); q != nullptr; q = strstr(q + 1, work)) {
        p = q;
        if (verb > 4) fprintf(stderr, ".. updating %s...\n", tags[i]);
      }
    }
    posns[i] = const_cast<char *>(p);
  }
  if (verb > 2) fprintf(stderr, "-- get_posns: set %d of %d fields\n", found, n);
}

// The scan ends at the line break, so a tag without a value never borrows the "//" of the next
// line. The result is not cut at the end of the line: for "//256" it points at the 2 and the rest
// of the header follows, so callers must stop by themselves.
const char *dicom_value_text(const char *pos) {
  if (pos == nullptr) return nullptr;
  for (const char *p = pos; *p != '\0' && *p != '\n'; p++)
    if (p[0] == '/' && p[1] == '/') return p + 2;
  return nullptr;
}

namespace {

// Refills buf from the file after keeping `keep` bytes at its front; the
// new fill count.
size_t top_up(FILE *fp, unsigned char *buf, size_t size, size_t keep) {
  // At end of file fread adds nothing and the count stays at keep, which lets the scan below come
  // to an end.
  return keep + fread(buf + keep, 1, size - keep, fp);
}

}  // namespace

int dicom_file_is_possible(const char *fname) {
  if (fname == nullptr || *fname == '\0') return 0;
  FILE *fp = fopen(fname, "rb");
  if (fp == nullptr) return 0;
  const size_t kSize = 4096;
  unsigned char buf[kSize];
  size_t have = fread(buf, 1, kSize, fp);
  int answer = 0;
  if (have >= 256) {
    if (memcmp(buf + 128, "DICM", 4) == 0) {
      answer = 1;
    } else {
      size_t at = 0;
      for (;;) {
        const void *hit = memchr(buf + at, 0xE0, have - at);
        if (hit == nullptr) {
          have = top_up(fp, buf, kSize, 0);
          at = 0;
          if (have < 256) break;
          continue;
        }
        size_t e = static_cast<const unsigned char *>(hit) - buf;
        // The four tag bytes may straddle two reads. A hit at 4094 of 4096 has 2 bytes left: they
        // move to the front, up to 4094 new bytes follow them, and the comparison restarts at 0.
        if (have - e <= 4) {
          const size_t keep = have - e;
          memmove(buf, buf + e, keep);
          have = top_up(fp, buf, kSize, keep);
          e = 0;
          if (have < 256) break;
        }
        if (have - e >= 4 && buf[e + 1] == 0x7F && buf[e + 2] == 0x10 && buf[e + 3] == 0x00) {
          answer = 1;
          break;
        }
        // Going on just one byte after a failed candidate keeps a tag that begins inside it from
        // being missed.
        at = e + 1;
      }
    }
  }
  fclose(fp);
  return answer;
}

namespace {

// strtod skips line breaks, so without the early return an empty value followed by a line starting
// "0018 0080" would read as 18.
float value_or_zero(const char *pos) {
  const char *v = dicom_value_text(pos);
  if (v == nullptr || *v == '\n' || *v == '\r') return 0.0f;
  return static_cast<float>(strtod(v, nullptr));
}

}  // namespace

// posns must hold at least three entries, though entries 0 and 2 may be null and then count as 0.
// Signs are dropped. A setting of Y adds spacing and thickness, N prefers the spacing, and
// anything else leaves the choice to the comparison below.
float dicom_slice_spacing(char **posns) {
  static int counter = 0;
  const float th = std::fabs(value_or_zero(posns[0]));
  const float sp = std::fabs(value_or_zero(posns[2]));
  const char *gap = getenv("ORNU_SLICE_SPACING_IS_GAP");
  // Only the first letter counts, and clearing bit 0x20 makes it upper case, so "yes" and "Y" act
  // alike.
  const char g = gap != nullptr ? static_cast<char>(*gap & ~0x20) : '\0';
  float dz;
  if (g == 'Y') {
    dz = sp + th;
  } else if (g == 'N') {
    dz = sp != 0.0f ? sp : th;
  } else {
    if (sp == 0.0f) {
      dz = th;
    } else {
      // A spacing clearly below the thickness is taken as a gap: thickness 5 and spacing 1 give 6.
      // The one percent margin absorbs rounding: with spacing 4.98, 4.95 is not larger, so the
      // greater value, 5, is used.
      if (0.99f * th > sp) {
        dz = sp + th;
        if (counter < 2) {
          fprintf(stderr, "++ DICOM WARNING: Slice_Spacing=%f smaller than Slice_Thickness=%f\n", sp, th);
          if (counter == 0)
            fprintf(stderr,
                    "\n++  Setting environment variable ORNU_SLICE_SPACING_IS_GAP       ++\n"
                    "++   to YES will make the center-to-center slice distance        ++\n"
                    "++   be set to Slice_Spacing+Slice_Thickness=%6.3f.             ++\n"
                    "++  This is against the DICOM standard [attribute (0018,0088)    ++\n"
                    "++   is defined as the center-to-center spacing between slices,  ++\n"
                    "++   NOT as the edge-to-edge gap between slices], but it seems   ++\n"
                    "++   to be necessary for some GE scanners.                       ++\n"
                    "++                                                               ++\n"
                    "++  This correction has been made on this data: dz=%6.3f.       ++\n"
                    "++                                                               ++\n"
                    "++  Setting ORNU_SLICE_SPACING_IS_GAP to NO means that the       ++\n"
                    "++  DICOM Slice_Spacing variable will be used for dz, replacing  ++\n"
                    "++  the Slice_Thickness variable.  This usage may be required    ++\n"
                    "++  for some pulse sequences on Phillips scanners.               ++\n\n\a",
                    sp + th, dz);
        }
      } else {
        dz = sp > th ? sp : th;
      }
      if (th > sp && counter == 2)
        fprintf(stderr, "++ DICOM WARNING: no more Slice_Spacing messages will be printed\n");
    }
    // This counts the calls that reach the automatic choice, whether they warned or not, so only
    // the first two of them can print the warning.
    counter++;
  }
  if (dz == 0.0f) dz = 1.0f;
  return dz;
}
