#include "surface/loading/surface_list_writer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/file_extensions.h"
#include "runtime/parsed_names.h"
#include "runtime/file_system.h"
#include "runtime/prefilter.h"
#include "surface/log/printed_reports.h"
#include "surface/log/report.h"
#include "surface/mesh/text_file_writes.h"

namespace {

// The path with ".", ".." and repeated "/" resolved lexically; absolute in,
// absolute out.
std::string normalized(const std::string &abs) {
  std::vector<std::string> parts;
  size_t b = 0;
  while (b <= abs.size()) {
    size_t e = abs.find('/', b);
    if (e == std::string::npos) e = abs.size();
    std::string p = abs.substr(b, e - b);
    if (p == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!p.empty() && p != ".") {
      parts.push_back(p);
    }
    b = e + 1;
  }
  std::string out;
  for (const std::string &p : parts) {
    out.push_back('/');
    out.append(p);
  }
  return out.empty() ? "/" : out;
}

std::string absolute(const std::string &name, const std::string &cwd) {
  if (!name.empty() && name[0] == '/') return normalized(name);
  std::string joined = cwd;
  joined.push_back('/');
  joined.append(name);
  return normalized(joined);
}

// A stored file name (absolute, or relative to the working directory) as
// the reader of a surface list file in out_dir must see it.
std::string relative_to(const char *stored, const std::string &out_dir, const std::string &cwd) {
  std::string abs = absolute(stored, cwd);
  std::string dir = out_dir;
  if (dir != "/") dir.push_back('/');
  if (abs.compare(0, dir.size(), dir) == 0 && abs.size() > dir.size()) return abs.substr(dir.size());
  return abs;
}

void appendf(std::string &s, const char *fmt, const char *a, const char *b = nullptr) {
  char small[64];
  int n = b ? std::snprintf(small, sizeof small, fmt, a, b) : std::snprintf(small, sizeof small, fmt, a);
  if (n < 0) return;
  std::vector<char> buf(size_t(n) + 1);
  if (b)
    std::snprintf(buf.data(), buf.size(), fmt, a, b);
  else
    std::snprintf(buf.data(), buf.size(), fmt, a);
  s += buf.data();
}

}  // namespace

bool PLIV_Write_SpecFile(const PLIV_SurfSpecFile *spec, const char *fname, const char *prog_name,
                         const char *histnote) {
  static const char FuncName[] = {"PLIV_Write_SpecFile"};
  // Not only a null record: a released one (-2) has null arrays read at
  // Group[0] below, and a fresh one (-1) would give a file without surfaces
  // that the reader refuses.
  if (spec == nullptr || spec->N_Surfs < 0) return false;
  std::string out;
  if (fname && fname[0]) {
    char *e = PLIV_Extension(fname, ".spec", 0);
    out = e ? e : "";
    std::free(e);
  } else {
    if (spec->SpecFileName == nullptr || spec->SpecFileName[0] == '\0') return false;
    char *e = PLIV_Extension(spec->SpecFileName, ".spec", 0);
    out = std::string(spec->SpecFilePath ? spec->SpecFilePath : "") + "/" + (e ? e : "");
    std::free(e);
  }
  if (out.empty()) return false;
  // A name that exists in any form, a dangling link included, is replaced only when overwriting is allowed.
  if (PLIV_output_name_taken(out.c_str()) && !THD_overwrite_allowed()) {
    PLIV_S_Err("Spec file %s exists, will not overwrite\n", out.c_str());
    return false;
  }
  // The groups are checked before anything is written, so a refused record leaves no partial file.
  for (int i = 0; i < spec->N_Surfs; ++i)
    if (spec->Group[i][0] && spec->Group[0][0] && std::strcmp(spec->Group[i], spec->Group[0]) != 0) {
      PLIV_S_Err(
          "PLIV does not read specfile with\nsurfaces from multiple groups yet\nNo point in trying to write that "
          "one.\nGroup[%d]=%s and Group[0]=%s\n",
          i, spec->Group[i], spec->Group[0]);
      return false;
    }

  char *cwd_c = PLIV_getcwd();
  std::string cwd = cwd_c ? cwd_c : ".";
  std::free(cwd_c);
  std::string out_abs = absolute(out, cwd);
  size_t last_slash = out_abs.rfind('/');
  std::string out_dir =
      last_slash == 0 || last_slash == std::string::npos ? std::string(1, '/') : out_abs.substr(0, last_slash);
  // File names are written relative to the new list's directory, so that reading it back finds the same files.
  auto rel = [&](const char *v) { return relative_to(v, out_dir, cwd); };

  std::string t;
  if (prog_name && prog_name[0]) appendf(t, "# %s generated spec file\n", prog_name);
  if (histnote)
    appendf(t, "#History: %s\n\n", histnote);
  else
    t += "\n";
  appendf(t, "#define the group\n\tGroup = %s\n\n", spec->Group[0]);
  t += "#define various States\n";
  for (int i = 0; i < spec->N_Surfs; ++i) {
    bool seen = false;
    for (int j = 0; j < i && !seen; ++j) seen = std::strcmp(spec->State[j], spec->State[i]) == 0;
    if (!seen) appendf(t, "\tStateDef = %s\n", spec->State[i]);
  }
  for (int i = 0; i < spec->N_Surfs; ++i) {
    appendf(t, "\nNewSurface\n\tSurfaceFormat = %s\n\tSurfaceType = %s\n", spec->Format[i], spec->Type[i]);
    if (spec->SurfFileName[i][0]) {
      appendf(t, "\tSurfaceName = %s\n", rel(spec->SurfFileName[i]).c_str());
    } else {
      appendf(t, "\tCoordFile = %s\n", spec->CoordFile[i][0] ? rel(spec->CoordFile[i]).c_str() : "");
      appendf(t, "\tTopoFile = %s\n", spec->TopoFile[i][0] ? rel(spec->TopoFile[i]).c_str() : "");
    }
    if (spec->SureFitVolParam[i][0]) appendf(t, "\tSureFitVolParam = %s\n", rel(spec->SureFitVolParam[i]).c_str());
    if (spec->LocalDomainParent[i][0])
      appendf(t, "\tLocalDomainParent = %s\n", rel(spec->LocalDomainParent[i]).c_str());
    else
      t += "\tLocalDomainParent = SAME\n";
    if (spec->LabelDset[i][0]) appendf(t, "\tLabelDset = %s\n", rel(spec->LabelDset[i]).c_str());
    if (spec->NodeMarker[i][0]) appendf(t, "\tNodeMarker = %s\n", rel(spec->NodeMarker[i]).c_str());
    appendf(t, "\tSurfaceState = %s\n", spec->State[i]);
    t += "\tEmbedDimension = " + std::to_string(spec->EmbedDim[i]) + "\n";
    if (spec->VolParName[i][0]) appendf(t, "\tSurfaceVolume = %s\n", spec->VolParName[i]);
    if (spec->SurfaceLabel[i][0]) appendf(t, "\tSurfaceLabel = %s\n", spec->SurfaceLabel[i]);
    if (spec->AnatCorrect[i][0]) appendf(t, "\tAnatomical = %s\n", spec->AnatCorrect[i]);
    if (spec->Hemisphere[i][0]) appendf(t, "\tHemisphere = %s\n", spec->Hemisphere[i]);
    if (spec->DomainGrandParentID[i][0]) appendf(t, "\tDomainGrandParentID = %s\n", spec->DomainGrandParentID[i]);
    if (spec->OriginatorID[i][0]) appendf(t, "\tOriginatorID = %s\n", spec->OriginatorID[i]);
    if (spec->LocalCurvatureParent[i][0])
      appendf(t, "\tLocalCurvatureParent = %s\n", rel(spec->LocalCurvatureParent[i]).c_str());
  }

  // Written beside the final name and renamed into place; a file that cannot be written fails the call
  // instead of ending the program.  Its open failure is printed bare, "Failed in opening %s for writing.".
  return PLIV_write_text_file_whole(out.c_str(), t, FuncName, false);
}
