#include "surface/objects/surface_file_codes.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "surface/log/arrays_2d.h"

namespace {

const char *const kFormatNames[] = {"NotSpecified", "ASCII",          "BINARY",       "BINARY_BE",     "BINARY_LE",
                                    "XML_SURF",     "XML_ASCII_SURF", "XML_B64_SURF", "XML_B64GZ_SURF"};

}  // namespace

const char *PLIV_SurfaceFormatString(PLIV_SurfFileFormat ff) {
  if (ff < PLIV_FORMAT_NOT_SPECIFIED || ff > PLIV_XML_B64GZ_SURF) return "Error";
  return kFormatNames[ff];
}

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
  // This part lies below the file type table, so the two-file types and the
  // unnamed colour-map type are told by their codes here; the file type
  // test holds this naming to every row of the table.
  if (SO->FileType == PLIV_SUREFIT || SO->FileType == PLIV_VEC) {
    const PLIV_FileName &c = SO->Name_coord, &t = SO->Name_topo;
    if (!c.Path || !c.FileName || !t.Path || !t.FileName) return nullptr;
    text = with_path ? std::string(c.Path) + c.FileName + "__" + t.Path + t.FileName
                     : std::string(c.FileName) + "__" + t.FileName;
  } else if (SO->FileType == PLIV_CMAP_SURF || SO->FileType > 15) {
    PLIV_error_message(FuncName, "SO_FileType not supported", 0);
    return nullptr;
  } else {
    if (!SO->Name.Path || !SO->Name.FileName) return nullptr;
    text = with_path ? std::string(SO->Name.Path) + SO->Name.FileName : std::string(SO->Name.FileName);
  }
  char *out = static_cast<char *>(std::calloc(text.size() + 5, 1));
  if (out == nullptr) {
    std::fprintf(stderr, "Error %s: Could not allocate for Name.\n", FuncName);
    return nullptr;
  }
  std::memcpy(out, text.c_str(), text.size());
  return out;
}
