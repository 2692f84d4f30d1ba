// Help files and widget snapshots of the controllers.
#include <cstdio>
#include <string>

#include "runtime/file_extensions.h"
#include "runtime/file_system.h"
#include "runtime/prefilter.h"
#include "runtime/temporary_output_file.h"
#include "surface/datasets/object_type_names.h"
#include "surface/log/printed_reports.h"
#include "viewer_gl/controllers/controller_windows.h"
#include "viewer_gl/controls/widget_help.h"

namespace {

const char *const kModule = "PLIV_display";

// The help-name prefix of a kind of controller; null when it has none.
const char *help_prefix(int kind) {
  switch (kind) {
    case 0: return "PlivCont";
    case SO_type: return "SurfCont";
    case ROIdO_type: return "ROICont";
    case VO_type: return "VolCont";
    case TRACT_type: return "TractCont";
    case GRAPH_LINK_type: return "GraphCont";
    case MASK_type: return "MaskCont";
    default: return nullptr;
  }
}

}  // namespace

int PLIV_WriteCont_Help(int kind, int format, const char *fname) {
  static const char FuncName[] = {"PLIV_WriteCont_Help"};
  const char *prefix = help_prefix(kind);
  // An unknown kind is refused before the file is opened: the file is
  // written beside its name and moved in only when whole, so a refusal
  // neither leaves an empty file nor empties one that was there.
  if (prefix == nullptr) {
    PLIV_S_Err("Nothing for this controller");
    return 0;
  }
  std::string name;
  if (fname != nullptr) {
    name = fname;
  } else if (format == 1 || format == 2 || format == 5) {
    name = "SurfCont_help.txt";
  } else if (format == 3 || format == 4) {
    name = "SurfCont_help.rst";
  } else {
    PLIV_S_Warn("Unknown format of %d. Going with .txt", format);
    name = "SurfCont_help.txt";
  }
  if (THD_name_exists(name.c_str()) && !THD_overwrite_allowed()) {
    PLIV_S_Err("File %s exists, not overwritten", name.c_str());
    return 0;
  }
  // Written beside its name and moved into place once whole.
  PLIV_TemporaryOutput out;
  if (!out.open(name)) {
    PLIV_S_Err("Failed to open help file %s in write mode", name.c_str());
    return 0;
  }
  const std::string text = PLIV_Widget_Help_Text(prefix, format);
  const bool ok = std::fprintf(out.fp(), "%s\n", text.c_str()) >= 0;
  if (!ok || !out.commit(true)) {
    PLIV_S_Err("Failed to write help file %s", name.c_str());
    return 0;
  }
  PLIV_report_printed(MLK_Notice, FuncName, kModule, __LINE__, "Appended controller help to %s", name.c_str());
  return 1;
}

int PLIV_Snap_AllCont(int kind, const char *root) {
  static const char FuncName[] = {"PLIV_Snap_AllCont"};
  const char *r = root != nullptr ? root : "SurfCont";
  if (help_prefix(kind) == nullptr) {
    PLIV_S_Err("Nothing for this controller");
    return 0;
  }
  // The snapshots (and the page turn of a tract or mask controller that
  // serves them) belong to the help and dialog services, not built here;
  // the notice says none was made instead of claiming a save.
  PLIV_report_printed(MLK_Notice, FuncName, kModule, __LINE__,
                      "Widget snapshots are not made in this build (root %s)", r);
  return 1;
}
