#include "surface/objects/surface_file_codes.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "surface/log/arrays_2d.h"
#include "surface/mesh/word_tests.h"

namespace {

struct TypeSpelling {
  const char *text;
  PLIV_SurfFileType code;
};

const TypeSpelling kTypeSpellings[] = {
    {"NotSpecified", PLIV_TYPE_NOT_SPECIFIED},
    {"FreeSurfer", PLIV_FREE_SURFER},
    {"FS", PLIV_FREE_SURFER},
    {"fs", PLIV_FREE_SURFER},
    {"SureFit", PLIV_SUREFIT},
    {"SF", PLIV_SUREFIT},
    {"sf", PLIV_SUREFIT},
    {"GenericInventor", PLIV_GENERIC_INVENTOR},
    {"INV", PLIV_GENERIC_INVENTOR},
    {"inv", PLIV_GENERIC_INVENTOR},
    {"Ply", PLIV_PLY},
    {"PLY", PLIV_PLY},
    {"ply", PLIV_PLY},
    {"1D", PLIV_VEC},
    {"VEC", PLIV_VEC},
    {"1d", PLIV_VEC},
    {"BrainVoyager", PLIV_BRAIN_VOYAGER},
    {"BV", PLIV_BRAIN_VOYAGER},
    {"bv", PLIV_BRAIN_VOYAGER},
    {"DX", PLIV_OPENDX_MESH},
    {"dx", PLIV_OPENDX_MESH},
    {"OpenDX", PLIV_OPENDX_MESH},
    {"opendx", PLIV_OPENDX_MESH},
    {"BYU", PLIV_BYU},
    {"Byu", PLIV_BYU},
    {"byu", PLIV_BYU},
    {"GIFTI", PLIV_GIFTI},
    {"Gifti", PLIV_GIFTI},
    {"gifti", PLIV_GIFTI},
    {"gii", PLIV_GIFTI},
    {"GII", PLIV_GIFTI},
    {"Mni", PLIV_MNI_OBJ},
    {"MNI", PLIV_MNI_OBJ},
    {"mni", PLIV_MNI_OBJ},
    {"Predefined", PLIV_PREDEFINED},
    {"PREDEFINED", PLIV_PREDEFINED},
    {"pre", PLIV_PREDEFINED},
    {"Pre", PLIV_PREDEFINED},
    {"OBJ", PLIV_OBJ_MESH},
    {"obj", PLIV_OBJ_MESH},
    {"Stl", PLIV_STL},
    {"STL", PLIV_STL},
    {"stl", PLIV_STL},
};

const char *const kFormatNames[] = {"NotSpecified", "ASCII",          "BINARY",       "BINARY_BE",     "BINARY_LE",
                                    "XML_SURF",     "XML_ASCII_SURF", "XML_B64_SURF", "XML_B64GZ_SURF"};

}  // namespace

const char *PLIV_SurfaceTypeString(PLIV_SurfFileType tp) {
  switch (tp) {
    case PLIV_TYPE_NOT_SPECIFIED: return "NotSpecified";
    case PLIV_FREE_SURFER:
    case PLIV_FREE_SURFER_PATCH: return "FreeSurfer";
    case PLIV_SUREFIT: return "SureFit";
    case PLIV_GENERIC_INVENTOR: return "GenericInventor";
    case PLIV_PLY: return "Ply";
    case PLIV_VEC: return "1D";
    case PLIV_BRAIN_VOYAGER: return "BrainVoyager";
    case PLIV_OPENDX_MESH: return "OpenDX";
    case PLIV_BYU: return "BYU";
    case PLIV_GIFTI: return "GIFTI";
    case PLIV_MNI_OBJ: return "MNI";
    case PLIV_PREDEFINED: return "Predefined";
    case PLIV_OBJ_MESH: return "OBJ";
    case PLIV_STL: return "STL";
    default: return "Error";
  }
}

PLIV_SurfFileType PLIV_SurfaceTypeCode(const char *cd) {
  if (!cd) return PLIV_TYPE_ERROR;
  for (const TypeSpelling &s : kTypeSpellings)
    if (strcmp(cd, s.text) == 0) return s.code;
  return PLIV_TYPE_ERROR;
}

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

PLIV_SurfFileType PLIV_guess_surftype_argv(const char *str) {
  if (!str) return PLIV_TYPE_NOT_SPECIFIED;
  struct WordTest {
    const char *words[3];
    PLIV_SurfFileType code;
  };
  static const WordTest tests[] = {
      {{"FreeSurfer", "fs", nullptr}, PLIV_FREE_SURFER},
      {{"SureFit", "sf", "caret"}, PLIV_SUREFIT},
      {{"Inventor", "iv", "inv"}, PLIV_GENERIC_INVENTOR},
      {{"dx", nullptr, nullptr}, PLIV_OPENDX_MESH},
      {{"obj", nullptr, nullptr}, PLIV_OBJ_MESH},
      {{"pre", nullptr, nullptr}, PLIV_PREDEFINED},
      {{"ply", nullptr, nullptr}, PLIV_PLY},
      {{"stl", nullptr, nullptr}, PLIV_STL},
      {{"mni", nullptr, nullptr}, PLIV_MNI_OBJ},
      {{"vec", "1d", nullptr}, PLIV_VEC},
      {{"BrainVoyager", "bv", nullptr}, PLIV_BRAIN_VOYAGER},
      {{"BYU", nullptr, nullptr}, PLIV_BYU},
      {{"GIFTI", "GII", nullptr}, PLIV_GIFTI},
      {{"cmap", nullptr, nullptr}, PLIV_CMAP_SURF},
  };
  for (const WordTest &t : tests)
    for (const char *w : t.words)
      if (w && PLIV_iswordin_ci(str, w) == 1) return t.code;
  return PLIV_TYPE_NOT_SPECIFIED;
}

char *PLIV_SurfaceFileName(const PLIV_SurfaceObject *SO, bool with_path) {
  static const char FuncName[] = {"PLIV_SurfaceFileName"};
  if (SO == nullptr) return nullptr;
  std::string text;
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
