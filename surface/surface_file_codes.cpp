/*
 * Turns surface type and format codes into names and back, and guesses a type from an option word
 * or a file name, by lookup in constant tables. The name tables are indexed by the code itself, so
 * their order has to follow the enum, while the spelling and extension tables are searched from
 * the front and the first match decides. Exact lookups report a miss as -1. The guesses report it
 * as 0, which lets PLIV_GuessSurfFormatFromExtension go on to its fallback name.
 */
#include "surface/surface_file_codes.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

#include "runtime/file_extensions.h"
#include "surface/report.h"
#include "surface/word_tests.h"

namespace {

struct Spelling {
  const char *text;
  int code;
};

// Several spellings share a code. Codes 2 and 7 have none, so PLIV_SurfaceTypeCode never returns
// them: code 2 prints as FreeSurfer, which reads back as 1.
const Spelling kTypeSpellings[] = {
    {"NotSpecified", 0}, {"FreeSurfer", 1}, {"FS", 1},          {"fs", 1},
    {"SureFit", 3},      {"SF", 3},         {"sf", 3},          {"GenericInventor", 4},
    {"INV", 4},          {"inv", 4},        {"Ply", 5},         {"PLY", 5},
    {"ply", 5},          {"1D", 6},         {"VEC", 6},         {"1d", 6},
    {"BrainVoyager", 8}, {"BV", 8},         {"bv", 8},          {"DX", 9},
    {"dx", 9},           {"OpenDX", 9},     {"opendx", 9},      {"BYU", 10},
    {"Byu", 10},         {"byu", 10},       {"GIFTI", 11},      {"Gifti", 11},
    {"gifti", 11},       {"gii", 11},       {"GII", 11},        {"Mni", 12},
    {"MNI", 12},         {"mni", 12},       {"Predefined", 13}, {"PREDEFINED", 13},
    {"pre", 13},         {"Pre", 13},       {"OBJ", 14},        {"obj", 14},
    {"Stl", 15},         {"STL", 15},       {"stl", 15},
};

// Indexed by type code, 0 to 15. Slot 7 holds Error to keep the later names in place; without it
// BrainVoyager would move from 8 to 7.
const char *const kTypeNames[] = {
    "NotSpecified", "FreeSurfer", "FreeSurfer", "SureFit", "GenericInventor", "Ply", "1D", "Error", "BrainVoyager",
    "OpenDX",       "BYU",        "GIFTI",      "MNI",     "Predefined",      "OBJ", "STL"};

// Indexed by format code, 0 to 8, and searched by PLIV_SurfaceFormatCode too, so one entry serves
// both directions.
const char *const kFormatNames[] = {"NotSpecified", "ASCII",          "BINARY",       "BINARY_BE",     "BINARY_LE",
                                    "XML_SURF",     "XML_ASCII_SURF", "XML_B64_SURF", "XML_B64GZ_SURF"};

// A standard-mesh sphere named by its depth: "ld" with 0..1000 or "rd"
// with 0..100, the whole word at most 5 characters.
bool is_sphere_depth_name(const char *name) {
  size_t n = std::strlen(name);
  // The length limit sends a file name such as ld60.gii on to the extension test. The word ld60
  // passes with depth 60, while rd101 fails because 101 is over 100.
  if (n < 2 || n > 5 || (std::strncmp(name, "ld", 2) != 0 && std::strncmp(name, "rd", 2) != 0)) return false;
  int depth = std::atoi(name + 2);
  return name[0] == 'l' ? depth >= 0 && depth <= 1000 : depth >= 0 && depth <= 100;
}

}  // namespace

const char *PLIV_SurfaceTypeString(int tp) {
  if (tp < 0 || tp > PLIV_STL) return "Error";
  return kTypeNames[tp];
}

int PLIV_SurfaceTypeCode(const char *cd) {
  if (cd == nullptr) return PLIV_TYPE_ERROR;
  for (const Spelling &s : kTypeSpellings)
    if (std::strcmp(cd, s.text) == 0) return s.code;
  return PLIV_TYPE_ERROR;
}

const char *PLIV_SurfaceFormatString(int ff) {
  if (ff < 0 || ff > PLIV_XML_B64GZ_SURF) return "Error";
  return kFormatNames[ff];
}

int PLIV_SurfaceFormatCode(const char *cd) {
  if (cd == nullptr) return PLIV_FORMAT_ERROR;
  for (int i = 0; i <= PLIV_XML_B64GZ_SURF; ++i)
    if (std::strcmp(cd, kFormatNames[i]) == 0) return i;
  return PLIV_FORMAT_ERROR;
}

// The order of the tests matters when a text holds several of the words: one with both obj and mni
// gives 14, as obj is tried first. Null slots pad rows with fewer than three words and are
// skipped.
int PLIV_guess_surftype_argv(const char *str) {
  if (str == nullptr) return PLIV_TYPE_NOT_SPECIFIED;
  struct Test {
    const char *words[3];
    int code;
  } tests[] = {
      {{"FreeSurfer", "fs", nullptr}, 1}, {{"SureFit", "sf", "caret"}, 3},      {{"Inventor", "iv", "inv"}, 4},
      {{"dx", nullptr, nullptr}, 9},      {{"obj", nullptr, nullptr}, 14},      {{"pre", nullptr, nullptr}, 13},
      {{"ply", nullptr, nullptr}, 5},     {{"stl", nullptr, nullptr}, 15},      {{"mni", nullptr, nullptr}, 12},
      {{"vec", "1d", nullptr}, 6},        {{"BrainVoyager", "bv", nullptr}, 8}, {{"BYU", nullptr, nullptr}, 10},
      {{"GIFTI", "GII", nullptr}, 11},    {{"cmap", nullptr, nullptr}, 7},
  };
  for (const Test &t : tests)
    for (const char *w : t.words)
      if (w && PLIV_iswordin_ci(str, w) == 1) return t.code;
  return PLIV_TYPE_NOT_SPECIFIED;
}

int PLIV_GuessSurfFormatFromExtension_core(const char *Name, char **specname, char **svname, char **pdsname) {
  static const char FuncName[] = {"PLIV_GuessSurfFormatFromExtension_core"};
  (void)specname;
  (void)svname;
  if (Name == nullptr) return PLIV_TYPE_NOT_SPECIFIED;
  // Checked ahead of the guesses, so an output that is already set gives 0 even for a name with a
  // known extension.
  if (pdsname && *pdsname) {
    PLIV_SL_Err("Bad init for pdsname");
    return PLIV_TYPE_NOT_SPECIFIED;
  }
  if (is_sphere_depth_name(Name)) return PLIV_PREDEFINED;
  // The entry .1D.coord has to stand before .coord, and .1D.topo before .topo. The name a.1D.coord
  // ends in both, and the shorter one would give 3 instead of 6.
  const Spelling ext[] = {{".1D.coord", 6}, {".1D.topo", 6}, {".1D", 6},   {".asc", 1},  {".topo", 3}, {".coord", 3},
                          {".iv", 4},       {".dx", 9},      {".obj", 14}, {".stl", 15}, {".ply", 5},  {".srf", 8},
                          {".gii", 11},     {".byu", 10},    {".g", 10},   {".go", 10},  {".cmap", 7}};
  for (const Spelling &e : ext)
    if (PLIV_isExtension(Name, e.text)) return e.code;
  return PLIV_TYPE_NOT_SPECIFIED;
}

int PLIV_GuessSurfFormatFromExtension(const char *Name, const char *fallbackname) {
  const char *tried = Name ? Name : fallbackname;
  int tp = PLIV_GuessSurfFormatFromExtension_core(tried, nullptr, nullptr, nullptr);
  // A null Name was replaced by the fallback above, so the comparison finds the two equal and
  // skips a second, identical try. For lh.pial with fallback lh.pial.asc the first try gives 0 and
  // the second gives 1.
  if (tp == PLIV_TYPE_NOT_SPECIFIED && fallbackname && (tried == nullptr || std::strcmp(tried, fallbackname) != 0))
    tp = PLIV_GuessSurfFormatFromExtension_core(fallbackname, nullptr, nullptr, nullptr);
  return tp;
}

const char *PLIV_WarpTypeName(int tp) {
  static const char *const names[] = {"No Warp",      "Kambrel Warp",  "Tesmori Warp",        "Pundavi Warp",
                                      "Olmeset Warp", "Brisquel Warp", "Number of Warp Types"};
  if (tp == -1) return "Bad Warp";
  if (tp >= 0 && tp <= 6) return names[tp];
  return "You're a warped type";
}
