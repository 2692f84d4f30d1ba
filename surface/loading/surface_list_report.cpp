/*
 * Formats a specification record as text for diagnostics. PLIV_ShowSpecStructInfo builds the whole
 * report in a string and hands back a malloc copy; PLIV_ShowSpecStruct prints that copy and frees
 * it. The two treat a fresh record (N_Surfs of -1) differently: the first describes it, the second
 * refuses it.
 */
#include "surface/loading/surface_list_report.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "surface/log/printed_reports.h"
#include "surface/log/report.h"

namespace {

// Writes a null value and an empty text alike as "(empty)". The null case matters for IDcode,
// whose slots are null when no surface is linked: the line is then a tab and "IDcode: (empty)".
void field_line(std::string &s, const char *name, const char *v) {
  s += std::string("\t") + name + ": " + (v && v[0] ? v : "(empty)") + "\n";
}

}  // namespace

char *PLIV_ShowSpecStructInfo(const PLIV_SurfSpecFile *spec, int detail) {
  static const char FuncName[] = {"PLIV_ShowSpecStructInfo"};
  if (detail < 1 || detail > 3) {
    PLIV_SL_Err("Bad value for detail, 0 < detail < 4");
    return nullptr;
  }
  if (spec == nullptr) {
    PLIV_SL_Err("NULL Spec");
    return nullptr;
  }
  std::string s;
  if (spec->N_Surfs == -1) s += "Spec fresh out of PLIV_AllocSpecFields";
  s += std::string("SpecFilePath: ") + (spec->SpecFilePath ? spec->SpecFilePath : "NULL") + "\n";
  s += std::string("SpecFileName: ") + (spec->SpecFileName ? spec->SpecFileName : "NULL") + "\n";
  if (spec->N_Surfs == 0) {
    s += "No surfaces in Spec.\n";
  } else if (spec->N_Surfs > 0) {
    s += std::to_string(spec->N_Surfs) + " surfaces in Spec, " + std::to_string(spec->N_DefinedStates) +
         " defined states, " + std::to_string(spec->N_GroupCount) + " groups\n";
    // The second bound keeps the loop inside the record's slots even if the count is larger than
    // the arrays.
    for (int i = 0; i < spec->N_Surfs && i < PLIV_SPEC_MAX_SURFS; ++i) {
      const char *type = spec->Type[i];
      s += std::to_string(i) + ") ";
      // The type text decides which name field is meaningful: the first group uses a coordinate
      // and a topology file, the second a single surface file. For entry 0 of type "FreeSurfer"
      // with the file "a.asc" the line reads "0) a.asc ". A type in neither group gets its index
      // alone, and detail 2 adds something only for the first group.
      if (std::strstr(type, "SureFit") || std::strstr(type, "1D")) {
        s += std::string(spec->CoordFile[i]) + " ";
        if (detail > 1) s += std::string(spec->TopoFile[i]) + " ";
      } else if (std::strstr(type, "FreeSurfer") || std::strstr(type, "Ply") || std::strstr(type, "GenericInventor") ||
                 std::strstr(type, "OpenDX")) {
        s += std::string(spec->SurfFileName[i]) + " ";
      }
      s += "\n";
      if (detail < 3) continue;
      s += std::string("\tMappingRef: ") + spec->MappingRef[i] + "\n";
      s += std::string("\tType: ") + type + "\n";
      s += std::string("\tFormat: ") + spec->Format[i] + "\n";
      s += "\tEmbedDim: " + std::to_string(spec->EmbedDim[i]) + "\n";
      s += std::string("\tState: ") + spec->State[i] + ", Group " + spec->Group[i] + "\n";
      field_line(s, "SureFitVolParam", spec->SureFitVolParam[i]);
      field_line(s, "VolParName", spec->VolParName[i]);
      field_line(s, "IDcode", spec->IDcode[i]);
      field_line(s, "AnatCorrect", spec->AnatCorrect[i]);
      field_line(s, "Hemisphere", spec->Hemisphere[i]);
      field_line(s, "DomainGrandParentID", spec->DomainGrandParentID[i]);
      field_line(s, "OriginatorID", spec->OriginatorID[i]);
      field_line(s, "LocalCurvatureParent", spec->LocalCurvatureParent[i]);
      field_line(s, "LocalDomainParent", spec->LocalDomainParent[i]);
      field_line(s, "LabelDset", spec->LabelDset[i]);
      field_line(s, "NodeMarker", spec->NodeMarker[i]);
    }
  }
  // Allocated with malloc because the caller releases it with free. The extra byte takes the
  // terminating null, and a failed allocation returns null without a message.
  char *out = static_cast<char *>(std::malloc(s.size() + 1));
  if (out) std::memcpy(out, s.c_str(), s.size() + 1);
  return out;
}

bool PLIV_ShowSpecStruct(const PLIV_SurfSpecFile *spec, FILE *out, int detail) {
  static const char FuncName[] = {"PLIV_ShowSpecStruct"};
  if (spec == nullptr) {
    PLIV_SL_Err("NULL Spec");
    return false;
  }
  // Checked here because PLIV_ShowSpecStructInfo would accept such a record. A bad detail is not
  // tested in this function; it shows up as the null text below.
  if (spec->N_Surfs == -1) {
    PLIV_S_Err("Struct fresh out of PLIV_AllocSpecFields");
    return false;
  }
  char *s = PLIV_ShowSpecStructInfo(spec, detail);
  if (s == nullptr) {
    PLIV_SL_Err("Failed in   PLIV_SpecStructInfo");
    return false;
  }
  std::fputs(s, out ? out : stdout);
  std::free(s);
  return true;
}
