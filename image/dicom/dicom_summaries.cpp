/*
 * Condenses the header text of a DICOM file into smaller results: a line of selected tag values, a
 * summary record with its printable form, and per-frame indices and positions. The tag line and
 * the summary both find their tags with get_posns_from_elist and read the values through
 * dicom_value_text, while the frame reader walks repeated tags itself, since it needs each
 * occurrence in turn. Results are allocated with malloc or calloc and belong to the caller;
 * strings go to free, records to their matching free function here.
 */
#include "image/dicom/dicom_summaries.h"

#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "image/dicom/dicom_dump.h"
#include "image/dicom/dicom_reader_settings.h"
#include "runtime/messages.h"

namespace {

// The index is the offset from DICOM_MANUFACTURER_BASE, so reordering changes what a code means.
// Entry 0 is the answer for names and codes not in the table. Keep kNumManufacturers equal to the
// number of entries.
const char *const kManufacturers[] = {"UNKNOWN", "Siemens",   "GE",   "Philips", "Toshiba", "Fonar",
                                      "Hitachi", "Magnaserv", "Odin", "ONI",     "Bruker",  "Varian"};
const int kNumManufacturers = 12;

char *dup_text(const std::string &s) {
  char *out = static_cast<char *>(malloc(s.size() + 1));
  if (out != nullptr) memcpy(out, s.c_str(), s.size() + 1);
  return out;
}

// name_pos -1 puts the file name first, 1 puts it last, and other values leave it out unless there
// are no tags, when the name alone is returned. With name_pos -1, separator "," and two tags of
// which the second is missing, the result reads "name,256,null".
char *hdrinfo(char *fname, int ntag, char **tags, int name_pos, char *sep, bool full) {
  if (fname == nullptr || (ntag > 0 && tags == nullptr)) return nullptr;
  // Done only while init is 0, because a second run would reset settings changed since.
  if (!dicom_globals.init) dicom_globals_from_env();
  if (!dicom_file_is_possible(fname)) {
    if (dicom_globals.verb > 1) ERROR_message("file %s is not possibly DICOM", fname);
    return nullptr;
  }
  mri_dicom_decimal_values(1);
  mri_dicom_no_descriptions(1);
  char *text = mri_dicom_header(fname);
  if (text == nullptr) {
    if (dicom_globals.verb > 1) ERROR_message("file %s is not interpretable as DICOM", fname);
    return nullptr;
  }
  std::string out;
  if (name_pos == -1 || ntag <= 0) out = fname;
  if (ntag > 0) {
    std::vector<char *> posns(static_cast<size_t>(ntag));
    get_posns_from_elist(posns.data(), tags, text, ntag);
    const std::string separator = sep != nullptr ? sep : " ";
    for (int i = 0; i < ntag; i++) {
      // A tag that is missing, or whose line has no "//", yields the word "null", so the number
      // and order of the columns stay fixed.
      std::string value = "null";
      const char *v = dicom_value_text(posns[static_cast<size_t>(i)]);
      if (v != nullptr) {
        // For a value of "MR HEAD" the full form keeps the rest of the line, "MR HEAD", while the
        // short form keeps the first word, "MR", cut at 254 characters to fit token.
        if (full) {
          const char *eol = strchr(v, '\n');
          value.assign(v, eol != nullptr ? static_cast<size_t>(eol - v) : strlen(v));
        } else {
          char token[256] = "";
          if (sscanf(v, "%254s", token) == 1)
            value = token;
          else
            value = "";
        }
      }
      if (i > 0 || name_pos == -1) out += separator;
      out += value;
    }
    if (name_pos == 1) {
      // Only the full form uses the caller's separator before a trailing file name; the short form
      // puts a space there.
      out += full ? separator : std::string(" ");
      out += fname;
    }
  }
  // posns points into text, so the text may go only after the values have been copied into out.
  free(text);
  return dup_text(out);
}

// On false *out keeps its old value, so a record cleared by calloc keeps 0 for a field whose line
// has no value.
bool read_float(const char *pos, float *out) {
  const char *v = dicom_value_text(pos);
  if (v == nullptr) return false;
  *out = static_cast<float>(strtod(v, nullptr));
  return true;
}

// strstr runs on past the line, so a hit counts only when it lies before the line break; a
// MONOCHROME further down the header must not vouch for this tag.
bool line_has(const char *pos, const char *word) {
  if (pos == nullptr) return false;
  const char *hit = strstr(pos, word);
  if (hit == nullptr) return false;
  const char *eol = strchr(pos, '\n');
  return eol == nullptr || hit < eol;
}

// An empty value returns early because strtod would skip the line break and parse the tag of the
// next line. Unlike in dicom_slice_spacing, the sign is kept.
float value_or_zero(const char *pos) {
  const char *v = dicom_value_text(pos);
  if (v == nullptr || *v == '\n' || *v == '\r') return 0.0f;
  return static_cast<float>(strtod(v, nullptr));
}

}  // namespace

char *mri_dicom_hdrinfo(char *fname, int ntag, char **tags, int name_pos, char *sep) {
  return hdrinfo(fname, ntag, tags, name_pos, sep, false);
}

char *mri_dicom_hdrinfo_full(char *fname, int ntag, char **tags, int name_pos, char *sep) {
  return hdrinfo(fname, ntag, tags, name_pos, sep, true);
}

const char *dicom_manufacturer_name(int code) {
  const int i = code - DICOM_MANUFACTURER_BASE;
  if (i < 1 || i >= kNumManufacturers) return kManufacturers[0];
  return kManufacturers[i];
}

// The whole name must match, without regard to case: "siemens" gives base + 1, but "GE MEDICAL"
// gives the base code, so callers pass the first word only. The loop skips entry 0, whose code is
// the fallback anyway.
int dicom_manufacturer_code(const char *name) {
  if (name == nullptr || *name == '\0') return DICOM_MANUFACTURER_BASE;
  for (int i = 1; i < kNumManufacturers; i++)
    if (strcasecmp(name, kManufacturers[i]) == 0) return DICOM_MANUFACTURER_BASE + i;
  return DICOM_MANUFACTURER_BASE;
}

// Returns null for a header without rows, columns or bits allocated, and for images that are not
// single-sample monochrome. Fields not filled here, such as the direction and position vectors,
// DataOffset and extra_info, stay zero from calloc. Release the record with dicom_summary_free.
dicom_summary_t *dicom_summary_from_header(const char *text) {
  if (text == nullptr || *text == '\0') return nullptr;
  char *posns[NUM_ELIST];
  get_posns_from_elist(posns, elist, text, NUM_ELIST);
  if (posns[10] == nullptr || posns[11] == nullptr || posns[13] == nullptr) return nullptr;
  const char *v = dicom_value_text(posns[8]);
  // Samples per pixel may be absent and then passes as 1; a colour image with 3 is refused.
  if (posns[8] != nullptr && v != nullptr && strtol(v, nullptr, 10) != 1) return nullptr;
  // The prefix accepts both MONOCHROME1 and MONOCHROME2; a missing photometric line is accepted
  // too.
  if (posns[18] != nullptr && !line_has(posns[18], "MONOCHROME")) return nullptr;
  dicom_summary_t *rec = static_cast<dicom_summary_t *>(calloc(1, sizeof(dicom_summary_t)));
  if (rec == nullptr) return nullptr;
  // The tag was found above, but its line may still lack "//"; the record is given back before
  // returning.
  if ((v = dicom_value_text(posns[13])) == nullptr) {
    free(rec);
    return nullptr;
  }
  rec->NBits = static_cast<int>(strtol(v, nullptr, 10));
  // Intercept and slope are taken only as a pair, so one without the other leaves both at 0. The
  // window centre and width below follow the same rule.
  if (posns[15] != nullptr && posns[16] != nullptr) {
    (void)read_float(posns[15], &rec->RescaleInt);
    (void)read_float(posns[16], &rec->RescaleSlope);
  }
  if (posns[21] != nullptr && posns[22] != nullptr) {
    (void)read_float(posns[21], &rec->WindowCenter);
    (void)read_float(posns[22], &rec->WindowWidth);
  }
  if ((v = dicom_value_text(posns[11])) != nullptr) rec->NX = static_cast<int>(strtol(v, nullptr, 10));
  if ((v = dicom_value_text(posns[10])) != nullptr) rec->NY = static_cast<int>(strtol(v, nullptr, 10));
  rec->NImage = 1;
  // No frame-count tag means one image, whereas a tag without a value gives 0.
  if (posns[9] != nullptr) {
    v = dicom_value_text(posns[9]);
    rec->NImage = v != nullptr ? static_cast<int>(strtol(v, nullptr, 10)) : 0;
  }
  float a = 0.0f, b = 0.0f;
  // The format holds a single backslash, the separator of DICOM multi-values: "0.9\0.8" gives 0.9
  // and 0.8. A lone "0.9" leaves b at 0 and is then used for both directions.
  if ((v = dicom_value_text(posns[12])) != nullptr) (void)sscanf(v, "%f\\%f", &a, &b);
  if (b == 0.0f && a > 0.0f) b = a;
  // Without pixel spacing, the size is worked out from the field of view in posns[3] divided by
  // the matrix: 240 over 256 columns gives 0.9375.
  if (a == 0.0f && posns[3] != nullptr && (v = dicom_value_text(posns[3])) != nullptr) {
    (void)sscanf(v, "%f\\%f", &a, &b);
    if (a > 0.0f) {
      // b must be filled before a is divided, or it would be scaled by both NX and NY. For "240"
      // with NX 256 and NY 128 the results are 0.9375 and 1.875.
      if (b == 0.0f) b = a;
      if (rec->NX > 0) a /= rec->NX;
      if (rec->NY > 0) b /= rec->NY;
    }
  }
  rec->DeltaX = a;
  rec->DeltaY = b;
  // Spacing and thickness are stored as read; the gap rule of dicom_slice_spacing is not applied
  // here.
  rec->SliceSpacing = value_or_zero(posns[2]);
  rec->SliceThickness = value_or_zero(posns[0]);
  float tr = 0.0f;
  // The header gives the repetition time in milliseconds and the record holds seconds: 2000
  // becomes 2.0.
  if (read_float(posns[1], &tr)) rec->TR = tr * 0.001f;
  if (posns[25] != nullptr && (v = dicom_value_text(posns[25])) != nullptr) {
    while (*v == ' ') v++;
    char token[128] = "";
    // Only the first word is looked up, so "GE MEDICAL SYSTEMS" matches the entry "GE". The record
    // then stores the table's spelling, not the header's.
    if (sscanf(v, "%127s", token) != 1) token[0] = '\0';
    rec->manufacturer_code = dicom_manufacturer_code(token);
    snprintf(rec->Manufacturer, sizeof(rec->Manufacturer), "%s", dicom_manufacturer_name(rec->manufacturer_code));
  }
  return rec;
}

// Returns a malloc'd string the caller frees, or null for a null record. The lambdas share the one
// line buffer, which is appended to s before its next use.
char *dicom_summary_text(dicom_summary_t *rec) {
  if (rec == nullptr) return nullptr;
  std::string s = "<DICOM_summary>\n";
  char line[256];
  auto add_i = [&](const char *label, int x) {
    snprintf(line, sizeof(line), " %-16s%d\n", label, x);
    s += line;
  };
  auto add_f = [&](const char *label, float x) {
    snprintf(line, sizeof(line), " %-16s%.3f\n", label, x);
    s += line;
  };
  auto add_u = [&](const char *label, unsigned x) {
    snprintf(line, sizeof(line), " %-16s%u\n", label, x);
    s += line;
  };
  add_i("NX:", rec->NX);
  add_i("NY:", rec->NY);
  add_i("NImage:", rec->NImage);
  add_f("DeltaX:", rec->DeltaX);
  add_f("DeltaY:", rec->DeltaY);
  add_f("SliceSpacing:", rec->SliceSpacing);
  add_f("SliceThickness:", rec->SliceThickness);
  add_f("TR:", rec->TR);
  add_f("X_v1:", rec->X_v[0]);
  add_f("X_v2:", rec->X_v[1]);
  add_f("X_v3:", rec->X_v[2]);
  add_f("Y_v1:", rec->Y_v[0]);
  add_f("Y_v2:", rec->Y_v[1]);
  add_f("Y_v3:", rec->Y_v[2]);
  add_f("Pos_v1:", rec->Pos_v[0]);
  add_f("Pos_v2:", rec->Pos_v[1]);
  add_f("Pos_v3:", rec->Pos_v[2]);
  add_i("NBits:", rec->NBits);
  add_f("RescaleInt:", rec->RescaleInt);
  add_f("RescaleSlope:", rec->RescaleSlope);
  add_f("WindowCenter:", rec->WindowCenter);
  add_f("WindowWidth:", rec->WindowWidth);
  add_u("DataOffset:", rec->DataOffset);
  add_u("DataLength:", rec->DataLength);
  // The blanks are counted by hand to match the 16-character label column of the other lines.
  s += " Manufacturer:   ";
  s += rec->Manufacturer[0] != '\0' ? rec->Manufacturer : "Unknown";
  s += "\n</DICOM_summary>";
  return dup_text(s);
}

void dicom_siemens_extra_free(void *record) {
  if (record == nullptr) return;
  dicom_siemens_extra_t *r = static_cast<dicom_siemens_extra_t *>(record);
  for (void *&b : r->buffers) {
    free(b);
    b = nullptr;
  }
  free(r);
}

void dicom_summary_free(dicom_summary_t *rec) {
  if (rec == nullptr) return;
  free(rec->aux);
  if (rec->extra_info != nullptr) {
    // Any record hung on extra_info must begin with an int type code, as it is read before the
    // real type is known. Only the Siemens layout can be released here; other codes just draw the
    // warning.
    const int code = *static_cast<int *>(rec->extra_info);
    if (code == DICOM_MANUFACTURER_SIEMENS)
      dicom_siemens_extra_free(rec->extra_info);
    else
      WARNING_message("Unknown DICOM extra_info type=%d\n", code);
  }
  free(rec);
}

// The arrays may be null, after a failed allocation or when dicom_frame_info dropped the
// positions; free accepts that.
void dicom_frame_info_free(dicom_frame_info_t *info) {
  if (info == nullptr) return;
  free(info->temporal_index);
  free(info->stack_pos);
  free(info->pos_x);
  free(info->pos_y);
  free(info->pos_z);
  free(info);
}

namespace {

// Reads n positive integers after successive occurrences of tag from
// `from`; false on a missing tag or "//" or a value below 1.
bool read_frame_ints(const char *from, const char *tag, int n, int *out) {
  const char *p = from;
  for (int i = 0; i < n; i++) {
    const char *t = strstr(p, tag);
    if (t == nullptr || strlen(t) < 8) return false;
    const char *s = strstr(t + 8, "//");
    if (s == nullptr) return false;
    const long v = strtol(s + 2, nullptr, 10);
    // The indices count from 1, and strtol returns 0 when it finds no digits, so this one test
    // rejects both a bad index and an empty value.
    if (v <= 0) return false;
    out[i] = static_cast<int>(v);
    // A positive value proves that at least one character follows "//", so s + 3 is still inside
    // the string.
    p = s + 3;
  }
  return true;
}

}  // namespace

// Returns null unless the text announces at least two frames and gives each a stack position and a
// temporal index. The positions are optional: callers must test pos_x, pos_y and pos_z for null.
// Release the result with dicom_frame_info_free.
dicom_frame_info_t *dicom_frame_info(const char *text) {
  if (text == nullptr || *text == '\0') return nullptr;
  const char *t = strstr(text, "0028 0008");
  if (t == nullptr) return nullptr;
  const char *s = strstr(t, "//");
  if (s == nullptr) return nullptr;
  const long n = strtol(s + 2, nullptr, 10);
  // every frame needs its own lines in the text, so n cannot exceed it
  if (n < 2 || n > static_cast<long>(strlen(text))) return nullptr;
  dicom_frame_info_t *info = static_cast<dicom_frame_info_t *>(calloc(1, sizeof(dicom_frame_info_t)));
  if (info == nullptr) return nullptr;
  info->nframes = static_cast<int>(n);
  const size_t cnt = static_cast<size_t>(n);
  info->temporal_index = static_cast<int *>(calloc(cnt, sizeof(int)));
  info->stack_pos = static_cast<int *>(calloc(cnt, sizeof(int)));
  info->pos_x = static_cast<float *>(calloc(cnt, sizeof(float)));
  info->pos_y = static_cast<float *>(calloc(cnt, sizeof(float)));
  info->pos_z = static_cast<float *>(calloc(cnt, sizeof(float)));
  // One test covers all five allocations, since calloc cleared the record and each pointer is by
  // now either valid or null.
  if (info->temporal_index == nullptr || info->stack_pos == nullptr || info->pos_x == nullptr ||
      info->pos_y == nullptr || info->pos_z == nullptr) {
    dicom_frame_info_free(info);
    return nullptr;
  }
  if (!read_frame_ints(text, "0020 9057", info->nframes, info->stack_pos)) {
    dicom_frame_info_free(info);
    return nullptr;
  }
  // The choice is made once for the whole text: a single "0020 9128" rules out "0020 0100" for all
  // frames, so the two kinds of index are never mixed.
  const char *ttag = strstr(text, "0020 9128") != nullptr ? "0020 9128" : "0020 0100";
  const char *first = strstr(text, ttag);
  if (first == nullptr || !read_frame_ints(first, ttag, info->nframes, info->temporal_index)) {
    dicom_frame_info_free(info);
    return nullptr;
  }
  const char *p = text;
  for (int i = 0; i < info->nframes; i++) {
    const char *tp = strstr(p, "0020 0032");
    const char *sp = (tp != nullptr && strlen(tp) >= 8) ? strstr(tp + 8, "//") : nullptr;
    // One frame without a position drops all three arrays, so a caller never sees a partly filled
    // set; the indices remain valid and are returned.
    if (sp == nullptr) {
      free(info->pos_x);
      free(info->pos_y);
      free(info->pos_z);
      info->pos_x = info->pos_y = info->pos_z = nullptr;
      return info;
    }
    char *end = nullptr;
    const char *q = sp + 2;
    info->pos_x[i] = strtof(q, &end);
    // strtof stops at the separator, and one step passes it: from "-120\-110\35.5" the three calls
    // read -120, -110 and 35.5. At the end of the text no step is taken, which keeps q inside the
    // string.
    q = (end != nullptr && *end != '\0') ? end + 1 : end;
    info->pos_y[i] = strtof(q, &end);
    q = (end != nullptr && *end != '\0') ? end + 1 : end;
    info->pos_z[i] = strtof(q, &end);
    // The next search starts after the third number, so each frame takes the following occurrence
    // of the tag.
    p = end;
  }
  return info;
}
