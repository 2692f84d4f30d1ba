/*
 * Moves tracking settings between caller variables, attributes of markup elements and option
 * files. The readers choose the format by the file name's ending: a markup file yields its element
 * as read, while a text file's six numbers go through the same setters callers use, so both end as
 * an element for the getters to unpack. Null pointers mean "not wanted" in getters and setters
 * alike, which lets a caller handle a subset of the settings. Writing takes an element of either
 * kind, since nothing in it depends on the attribute names.
 */
#include "surface/tracts/tracking_options.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "markup/ni_output_file.h"
#include "markup/ni_read.h"
#include "markup/ni_stream.h"
#include "markup/ni_write.h"
#include "runtime/file_system.h"
#include "runtime/messages.h"
#include "runtime/prefilter.h"

namespace {

const char kOptsExt[] = ".zarl.opts";

// The ending has 10 characters, so shorter names are turned away before the pointer arithmetic
// could step in front of the string. A name made of the ending alone is accepted.
bool ends_in_opts(const char *name) {
  const size_t n = std::strlen(name), ne = sizeof kOptsExt - 1;
  return n >= 10 && n >= ne && std::strcmp(name + n - ne, kOptsExt) == 0;
}

// The text form keeps six decimals, so 0.2 is stored as "0.200000" and anything below half a
// millionth becomes zero. The largest float needs 47 characters with sign and decimals, which fits
// the buffer.
void set_f(NI_element *nel, const char *name, const float *v) {
  if (v == nullptr) return;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%f", double(*v));
  NI_set_attribute(nel, name, buf);
}

void set_i(NI_element *nel, const char *name, const int *v) {
  if (v) NI_set_attribute(nel, name, std::to_string(*v).c_str());
}

// The value of the first attribute present (alt may be null), or null.
const char *attr2(NI_element *nel, const char *name, const char *alt) {
  const char *s = NI_get_attribute(nel, name);
  if (s == nullptr && alt) s = NI_get_attribute(nel, alt);
  return s;
}

void get_f(NI_element *nel, const char *name, const char *alt, float *out) {
  const char *s = out ? attr2(nel, name, alt) : nullptr;
  if (s) *out = float(std::strtod(s, nullptr));
}

// Parsing as a floating-point number lets an integer setting be written as "3.0" or "1e3"; "3.7"
// gives 3. Text that is no number gives 0, not the old value.
void get_i(NI_element *nel, const char *name, const char *alt, int *out) {
  const char *s = out ? attr2(nel, name, alt) : nullptr;
  if (s) *out = int(std::strtod(s, nullptr));
}

// One element of a markup option file, or null after a message.
NI_element *read_markup_opts(const char *fname) {
  const std::string sname = std::string("file:") + fname;
  NI_stream ns = NI_stream_open(sname.c_str(), "r");
  if (ns == nullptr) {
    ERROR_message("Failed to open %s\n", sname.c_str());
    return nullptr;
  }
  void *nini = NI_read_element(ns, 2);
  // Closing before the checks below means that every later return leaves no stream open, whatever
  // was read.
  NI_stream_close(ns);
  if (nini == nullptr) {
    ERROR_message("Failed to read element from \n");
    return nullptr;
  }
  // A group handed out as an element would have its element fields read (type confusion, reads out of bounds).
  if (NI_element_type(nini) != NI_ELEMENT_TYPE) {
    ERROR_message("%s holds no option element", fname);
    NI_free_element(nini);
    return nullptr;
  }
  return static_cast<NI_element *>(nini);
}

// The six numbers of a text option file (nfloat floats, then ints), or
// false after a message.
bool read_six(const char *fname, int nfloat, double v[6]) {
  FILE *f = std::fopen(fname, "r");
  if (f == nullptr) {
    std::fprintf(stderr, "Error opening file %s.", fname);
    return false;
  }
  int got = 0;
  // Reading stops at the first field that does not parse, leaving got below 6. An integer field
  // written as 2.5 yields 2, and the next read then fails on ".5". The ints pass through double
  // without loss.
  for (int k = 0; k < 6; ++k) {
    if (k < nfloat) {
      float x;
      if (std::fscanf(f, "%f", &x) != 1) break;
      v[k] = x;
    } else {
      int x;
      if (std::fscanf(f, "%d", &x) != 1) break;
      v[k] = x;
    }
    ++got;
  }
  std::fclose(f);
  if (got < 6) {
    std::fprintf(stderr, "Error reading parameter files.");
    return false;
  }
  return true;
}

// Cuts a longer name to 299 characters and always ends it with a zero, so dst must have the full
// PLIV_DTI_NAME_SIZE bytes.
void copy_name(char *dst, const char *src) { std::snprintf(dst, PLIV_DTI_NAME_SIZE, "%s", src); }

}  // namespace

// Outputs keep their old contents when an attribute is absent, so callers should load their
// defaults first. SeedPerV, if given, must have room for three ints.
int NI_getTractAlgOpts(NI_element *nel, float *MinFA, float *MaxAngDeg, float *MinL, int *SeedPerV) {
  if (nel == nullptr) return 1;
  get_f(nel, "Thresh_FA", nullptr, MinFA);
  get_f(nel, "Thresh_ANG", nullptr, MaxAngDeg);
  get_f(nel, "Thresh_Len", nullptr, MinL);
  if (SeedPerV) {
    get_i(nel, "Nseed_X", nullptr, SeedPerV);
    get_i(nel, "Nseed_Y", nullptr, SeedPerV + 1);
    get_i(nel, "Nseed_Z", nullptr, SeedPerV + 2);
  }
  return 0;
}

NI_element *NI_setTractAlgOpts(NI_element *nel, const float *MinFA, const float *MaxAngDeg, const float *MinL,
                               const int *SeedPerV) {
  if (nel == nullptr) nel = NI_new_data_element("TRACK_opts", 0);
  set_f(nel, "Thresh_FA", MinFA);
  set_f(nel, "Thresh_ANG", MaxAngDeg);
  set_f(nel, "Thresh_Len", MinL);
  if (SeedPerV) {
    set_i(nel, "Nseed_X", SeedPerV);
    set_i(nel, "Nseed_Y", SeedPerV + 1);
    set_i(nel, "Nseed_Z", SeedPerV + 2);
  }
  return nel;
}

// In a text file the order is FA threshold, angle, length, then the three seed counts: "0.2 60 20
// 1 1 2" gives Thresh_FA "0.200000" and Nseed_Z "2". The caller tells a missing file from a bad
// one only by the message, as both give null.
NI_element *ReadTractAlgOpts(const char *fname) {
  if (fname == nullptr || !THD_is_file(fname)) return nullptr;
  if (ends_in_opts(fname)) return read_markup_opts(fname);
  double v[6];
  if (!read_six(fname, 3, v)) return nullptr;
  const float f[3] = {float(v[0]), float(v[1]), float(v[2])};
  const int s[3] = {int(v[3]), int(v[4]), int(v[5])};
  NI_element *nel = NI_setTractAlgOpts(nullptr, f, f + 1, f + 2, s);
  if (nel == nullptr) ERROR_message("Failed to get options");
  return nel;
}

// The second name of each pair is looked up only when the first is absent, so with both Thresh_FA
// and MinFA present the former wins. The setter writes just the first names.
int NI_getProbTractAlgOpts(NI_element *nel, float *MinFA, float *MaxAng, float *MinL, float *NmNsFr, int *Nseed,
                           int *Nmonte) {
  if (nel == nullptr) return 1;
  get_f(nel, "Thresh_FA", "MinFA", MinFA);
  get_f(nel, "Thresh_ANG", "MaxAng", MaxAng);
  get_f(nel, "Thresh_Len", "MinL", MinL);
  get_f(nel, "Thresh_Frac", "MinHitFr", NmNsFr);
  get_i(nel, "Nseed_Vox", "Nseed", Nseed);
  get_i(nel, "Nmonte", nullptr, Nmonte);
  return 0;
}

NI_element *NI_setProbTractAlgOpts_M(NI_element *nel, const float *MinFA, const float *MaxAng, const float *MinL,
                                     const float *NmNsFr, const int *Nseed, const int *Nmonte) {
  if (nel == nullptr) nel = NI_new_data_element("PROBTRACK_opts", 0);
  set_f(nel, "Thresh_FA", MinFA);
  set_f(nel, "Thresh_ANG", MaxAng);
  set_f(nel, "Thresh_Len", MinL);
  set_f(nel, "Thresh_Frac", NmNsFr);
  set_i(nel, "Nseed_Vox", Nseed);
  set_i(nel, "Nmonte", Nmonte);
  return nel;
}

// Differs from the deterministic reader in the split of the six numbers: four floats, then two
// ints. A text file made for the other reader can therefore parse without a message and give the
// wrong settings.
NI_element *ReadProbTractAlgOpts(const char *fname) {
  if (fname == nullptr || !THD_is_file(fname)) return nullptr;
  if (ends_in_opts(fname)) return read_markup_opts(fname);
  double v[6];
  if (!read_six(fname, 4, v)) return nullptr;
  const float f[4] = {float(v[0]), float(v[1]), float(v[2]), float(v[3])};
  const int s[2] = {int(v[4]), int(v[5])};
  NI_element *nel = NI_setProbTractAlgOpts_M(nullptr, f, f + 1, f + 2, f + 3, s, s + 1);
  if (nel == nullptr) ERROR_message("Failed to get options");
  return nel;
}

int WriteTractAlgOpts(const char *fname, NI_element *nel) {
  if (nel == nullptr) {
    std::fprintf(stderr, "NULL nel\n");
    return 1;
  }
  // The names carry a stream prefix. For a file the five characters of "file:" are cut off again
  // before the output object opens it, but they stay in the messages.
  std::string sname = "fd:1";
  if (fname) {
    const std::string path = std::string(fname) + (ends_in_opts(fname) ? "" : kOptsExt);
    // Testing here, before anything is opened, leaves an existing file untouched and reports the
    // refusal by name.
    if (THD_name_exists(path.c_str()) && !THD_overwrite_allowed()) {
      ERROR_message("Output file %s exists, not overwriting", path.c_str());
      return 1;
    }
    sname = "file:" + path;
  }
  // A file is written beside its name and moved into place only when whole.
  NI_OutputFile out;
  NI_stream ns = fname ? out.open(sname.substr(5)) : NI_stream_open(sname.c_str(), "w");
  if (ns == nullptr) {
    ERROR_message("Failed to open %s\n", sname.c_str());
    return 1;
  }
  int nb = NI_write_element(ns, nel, NI_TEXT_MODE);
  // For a file, commit runs only after a successful write, so a failed one never replaces the old
  // file. For standard output the stream is closed even after a failed write, and a failing close
  // counts as a failed write too.
  if (fname ? nb < 0 || !out.commit(THD_overwrite_allowed() != 0) : NI_stream_close(ns) != 0) nb = -1;
  if (nb < 0) {
    ERROR_message("Failed to write options to %s", sname.c_str());
    return 1;
  }
  return 0;
}

NI_element *ReadDTI_inputs(const char *fname) {
  if (fname == nullptr || !THD_is_file(fname)) return nullptr;
  if (!ends_in_opts(fname)) {
    ERROR_message("Failed to get DTI inputs from %s", fname);
    return nullptr;
  }
  return read_markup_opts(fname);
}

// A name is looked for only when its buffer is given, so a null buffer also keeps that name out of
// the count. Missing vector and scalar names leave their buffers as they were, unlike the plus
// names.
int NI_getDTI_inputs(NI_element *nel, char **NameVECT, char *NameXF, char **NameSCAL, char **NamePLUS, int *extrafile,
                     int *pars_N) {
  if (nel == nullptr) return 1;
  static const char *const vect[3] = {"dti_V1", "dti_V2", "dti_V3"};
  static const char *const scal[4] = {"dti_FA", "dti_MD", "dti_L1", "dti_RD"};
  static const char *const plus[4] = {"dti_P1", "dti_P2", "dti_P3", "dti_P4"};
  for (int k = 0; k < 3; ++k) {
    const char *s = NameVECT && NameVECT[k] ? NI_get_attribute(nel, vect[k]) : nullptr;
    if (s) copy_name(NameVECT[k], s);
  }
  // Vector names and dti_XF do not add to this count. An element with dti_FA, dti_MD and dti_P1,
  // all buffers given, ends at 1 + 2 + 1 = 4.
  int count = 1;
  for (int k = 0; k < 4; ++k) {
    const char *s = NameSCAL && NameSCAL[k] ? NI_get_attribute(nel, scal[k]) : nullptr;
    if (s) {
      copy_name(NameSCAL[k], s);
      ++count;
    }
  }
  const char *xf = NameXF ? NI_get_attribute(nel, "dti_XF") : nullptr;
  if (xf) {
    copy_name(NameXF, xf);
    if (extrafile) *extrafile = 1;
  }
  for (int k = 0; k < 4; ++k) {
    const char *s = NI_get_attribute(nel, plus[k]);
    if (NamePLUS == nullptr || NamePLUS[k] == nullptr) continue;
    if (s) {
      copy_name(NamePLUS[k], s);
      ++count;
    } else {
      // Clearing the buffer lets the caller recognise an absent plus name by its empty string.
      NamePLUS[k][0] = '\0';
    }
  }
  if (pars_N) *pars_N = count;
  const char *p4 = NI_get_attribute(nel, "dti_P4");
  // The attribute may be absent, and a null pointer must not reach %s.
  INFO_message(" ct_scal: %d atr:%s ", count, p4 ? p4 : "(null)");
  return 0;
}
