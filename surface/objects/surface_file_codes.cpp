/*
 * Answers questions about surface file codes from two constant tables, and builds the file name a
 * surface is known by. The name builder looks up the facts of the surface's type first, and these
 * decide whether it joins two names, refuses, or uses the single name.
 */
#include "surface/objects/surface_file_codes.h"

#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "surface/log/arrays_2d.h"

namespace {

// Indexed by format code, so the order must follow the format enum from 0 to 8.
const char *const kFormatNames[] = {"NotSpecified", "ASCII",          "BINARY",       "BINARY_BE",     "BINARY_LE",
                                    "XML_SURF",     "XML_ASCII_SURF", "XML_B64_SURF", "XML_B64GZ_SURF"};

// The codes given facts; every other code has none.
constexpr auto kFacts = [] {
  std::array<PLIV_SurfaceFileFacts, PLIV_N_SO_FILE_TYPE> f{};
  f[PLIV_SUREFIT] = {.two_files = true, .convexity_turned = true};
  f[PLIV_VEC] = {.two_files = true};
  f[PLIV_CMAP_SURF] = {.nameless = true};
  return f;
}();

}  // namespace

const PLIV_SurfaceFileFacts &PLIV_surface_file_facts(PLIV_SurfFileType code) {
  static constexpr PLIV_SurfaceFileFacts kNone{}, kNoType{.nameless = true};
  // Negative codes must be caught before the table is indexed. They count as ordinary single-file
  // types, so such a surface can still have a name.
  if (code < 0) return kNone;
  return code < PLIV_N_SO_FILE_TYPE ? kFacts[code] : kNoType;
}

const char *PLIV_SurfaceFormatString(PLIV_SurfFileFormat ff) {
  if (ff < PLIV_FORMAT_NOT_SPECIFIED || ff > PLIV_XML_B64GZ_SURF) return "Error";
  return kFormatNames[ff];
}

// The text "Error" is not in the table, so it gives -1 like any unknown name.
PLIV_SurfFileFormat PLIV_SurfaceFormatCode(const char *cd) {
  if (!cd) return PLIV_FORMAT_ERROR;
  for (int i = PLIV_FORMAT_NOT_SPECIFIED; i <= PLIV_XML_B64GZ_SURF; ++i)
    if (strcmp(cd, kFormatNames[i]) == 0) return i;
  return PLIV_FORMAT_ERROR;
}

char *PLIV_SurfaceFileName(const PLIV_SurfaceObject *SO, bool with_path) {
  static const char FuncName[] = {"PLIV_SurfaceFileName"};
  if (SO == nullptr) return nullptr;
  std::string text;
  const PLIV_SurfaceFileFacts &facts = PLIV_surface_file_facts(SO->FileType);
  if (facts.two_files) {
    const PLIV_FileName &c = SO->Name_coord, &t = SO->Name_topo;
    // Paths are required even when with_path is false, so a missing path gives null in both forms.
    if (!c.Path || !c.FileName || !t.Path || !t.FileName) return nullptr;
    // Coordinate file "a.coord" and topology file "a.topo", both with path "./", give
    // "./a.coord__./a.topo", or "a.coord__a.topo" without paths.
    text = with_path ? std::string(c.Path) + c.FileName + "__" + t.Path + t.FileName
                     : std::string(c.FileName) + "__" + t.FileName;
  } else if (facts.nameless) {
    PLIV_error_message(FuncName, "SO_FileType not supported", 0);
    return nullptr;
  } else {
    if (!SO->Name.Path || !SO->Name.FileName) return nullptr;
    text = with_path ? std::string(SO->Name.Path) + SO->Name.FileName : std::string(SO->Name.FileName);
  }
  // The zeroed memory supplies the terminator, since the copy below leaves it out. The buffer
  // comes from calloc, so the caller releases it with free.
  char *out = static_cast<char *>(std::calloc(text.size() + 5, 1));
  if (out == nullptr) {
    std::fprintf(stderr, "Error %s: Could not allocate for Name.\n", FuncName);
    return nullptr;
  }
  std::memcpy(out, text.c_str(), text.size());
  return out;
}
