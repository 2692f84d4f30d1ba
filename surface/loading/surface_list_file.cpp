/*
 * Allocates, releases and copies the parallel arrays of a surface list record. One table of member
 * pointers drives the three operations, so a text field is treated alike in each of them. N_Surfs
 * doubles as the life-cycle mark: allocation sets it to -1, reading raises it, and release sets it
 * to -2, which a second release then refuses. Arrays that are not rows of text, such as IDcode and
 * EmbedDim, are handled by hand beside the table loops.
 */
#include "surface/loading/surface_list_file.h"

#include <cstdio>
#include <cstdlib>

#include "surface/log/arrays_2d.h"
#include "surface/log/printed_reports.h"
#include "surface/log/report.h"

namespace {

// Every text-array field with its row count and row size, in allocation order.
struct TextField {
  char **PLIV_SurfSpecFile::*field;
  int rows, size;
};

// A field added here is allocated, freed and, if it has PLIV_SPEC_MAX_SURFS rows, copied by slot.
// The row count is what marks a field as per surface, so a table of another kind needs a different
// count. The sizes must agree with slot_size in the reader, which bounds its writes by them.
const TextField kTextFields[] = {
    {&PLIV_SurfSpecFile::Type, PLIV_SPEC_MAX_SURFS, PLIV_SPEC_TEXT_SIZE},
    {&PLIV_SurfSpecFile::Format, PLIV_SPEC_MAX_SURFS, PLIV_SPEC_TEXT_SIZE},
    {&PLIV_SurfSpecFile::TopoFile, PLIV_SPEC_MAX_SURFS, PLIV_SPEC_NAME_SIZE},
    {&PLIV_SurfSpecFile::CoordFile, PLIV_SPEC_MAX_SURFS, PLIV_SPEC_NAME_SIZE},
    {&PLIV_SurfSpecFile::MappingRef, PLIV_SPEC_MAX_SURFS, PLIV_SPEC_NAME_SIZE},
    {&PLIV_SurfSpecFile::SureFitVolParam, PLIV_SPEC_MAX_SURFS, PLIV_SPEC_NAME_SIZE},
    {&PLIV_SurfSpecFile::SurfFileName, PLIV_SPEC_MAX_SURFS, PLIV_SPEC_NAME_SIZE},
    {&PLIV_SurfSpecFile::VolParName, PLIV_SPEC_MAX_SURFS, PLIV_SPEC_NAME_SIZE},
    {&PLIV_SurfSpecFile::State, PLIV_SPEC_MAX_SURFS, PLIV_SPEC_TEXT_SIZE},
    {&PLIV_SurfSpecFile::Group, PLIV_SPEC_MAX_SURFS, PLIV_SPEC_TEXT_SIZE},
    {&PLIV_SurfSpecFile::SurfaceLabel, PLIV_SPEC_MAX_SURFS, PLIV_SPEC_TEXT_SIZE},
    {&PLIV_SurfSpecFile::AnatCorrect, PLIV_SPEC_MAX_SURFS, PLIV_SPEC_TEXT_SIZE},
    {&PLIV_SurfSpecFile::Hemisphere, PLIV_SPEC_MAX_SURFS, PLIV_SPEC_TEXT_SIZE},
    {&PLIV_SurfSpecFile::DomainGrandParentID, PLIV_SPEC_MAX_SURFS, PLIV_SPEC_TEXT_SIZE},
    {&PLIV_SurfSpecFile::OriginatorID, PLIV_SPEC_MAX_SURFS, PLIV_SPEC_TEXT_SIZE},
    {&PLIV_SurfSpecFile::LocalCurvatureParent, PLIV_SPEC_MAX_SURFS, PLIV_SPEC_NAME_SIZE},
    {&PLIV_SurfSpecFile::LocalDomainParent, PLIV_SPEC_MAX_SURFS, PLIV_SPEC_NAME_SIZE},
    {&PLIV_SurfSpecFile::LabelDset, PLIV_SPEC_MAX_SURFS, PLIV_SPEC_NAME_SIZE},
    {&PLIV_SurfSpecFile::NodeMarker, PLIV_SPEC_MAX_SURFS, PLIV_SPEC_NAME_SIZE},
    {&PLIV_SurfSpecFile::ExtraDOName, PLIV_SPEC_MAX_EXTRA_DOS, PLIV_SPEC_NAME_SIZE},
};

}  // namespace

// Clearing the record first leaves null in each pointer not obtained, but it also forgets arrays
// the record held before, so those must be released first.
bool PLIV_AllocSpecFields(PLIV_SurfSpecFile *spec) {
  static const char FuncName[] = {"PLIV_AllocSpecFields"};
  if (spec == nullptr) return false;
  *spec = PLIV_SurfSpecFile{};
  spec->N_Surfs = -1;
  bool ok = true;
  for (const TextField &f : kTextFields) {
    spec->*(f.field) = static_cast<char **>(PLIV_allocate2D(f.rows, f.size, 1));
    if (spec->*(f.field) == nullptr) ok = false;
  }
  spec->IDcode = static_cast<char **>(std::calloc(PLIV_SPEC_MAX_SURFS, sizeof(char *)));
  spec->EmbedDim = static_cast<int *>(std::calloc(PLIV_SPEC_MAX_SURFS, sizeof(int)));
  spec->ExtraDOKind = static_cast<int *>(std::calloc(PLIV_SPEC_MAX_EXTRA_DOS, sizeof(int)));
  // This comes from calloc because the reader and the merge may enlarge it with realloc.
  spec->StateDefList = static_cast<char *>(std::calloc(PLIV_SPEC_STATE_LIST_SIZE, 1));
  spec->SpecFilePath = static_cast<char *>(std::calloc(PLIV_SPEC_PATH_SIZE, 1));
  spec->SpecFileName = static_cast<char *>(std::calloc(PLIV_SPEC_FILENAME_SIZE, 1));
  if (!spec->IDcode || !spec->EmbedDim || !spec->ExtraDOKind || !spec->StateDefList || !spec->SpecFilePath ||
      !spec->SpecFileName)
    ok = false;
  if (!ok) PLIV_S_Err("Failed to allocate");
  return ok;
}

bool PLIV_FreeSpecFields(PLIV_SurfSpecFile *spec) {
  static const char FuncName[] = {"PLIV_FreeSpecFields"};
  if (spec == nullptr) return true;
  // The test comes before any pointer is touched; -1 passes, so a record that was allocated but
  // never read can be released.
  if (spec->N_Surfs < -1 || spec->N_Surfs > PLIV_SPEC_MAX_SURFS) {
    PLIV_S_Err("Suspicious values in Spec->N_Surfs, will not free fields");
    return false;
  }
  for (const TextField &f : kTextFields) {
    PLIV_free2D(spec->*(f.field), f.rows);
    spec->*(f.field) = nullptr;
  }
  std::free(spec->IDcode);
  std::free(spec->EmbedDim);
  std::free(spec->ExtraDOKind);
  std::free(spec->StateDefList);
  std::free(spec->SpecFilePath);
  std::free(spec->SpecFileName);
  spec->IDcode = nullptr;
  spec->EmbedDim = spec->ExtraDOKind = nullptr;
  spec->StateDefList = spec->SpecFilePath = spec->SpecFileName = nullptr;
  spec->N_Surfs = -2;
  spec->N_DefinedStates = spec->N_GroupCount = spec->N_ExtraDOs = 0;
  return true;
}

bool PLIV_CopySpecSurface(const PLIV_SurfSpecFile *from, int from_slot, PLIV_SurfSpecFile *to, int to_slot) {
  if (from == nullptr || to == nullptr || from_slot < 0 || to_slot < 0 || from_slot >= PLIV_SPEC_MAX_SURFS ||
      to_slot >= PLIV_SPEC_MAX_SURFS)
    return false;
  // Copying a slot onto itself would hand snprintf overlapping buffers, which is undefined.
  if (from == to && from_slot == to_slot) return true;
  for (const TextField &f : kTextFields) {
    if (f.rows != PLIV_SPEC_MAX_SURFS) continue;  // the further objects are not per surface
    char **src = from->*(f.field), **dst = to->*(f.field);
    // A false from here can leave the fields earlier in the table already copied.
    if (src == nullptr || dst == nullptr) return false;
    std::snprintf(dst[to_slot], size_t(f.size), "%s", src[from_slot]);
  }
  to->EmbedDim[to_slot] = from->EmbedDim[from_slot];
  to->IDcode[to_slot] = from->IDcode[from_slot];
  return true;
}
