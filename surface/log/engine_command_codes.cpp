#include "surface/log/engine_command_codes.h"

#include <cstdio>
#include <cstring>

namespace {

// Indexed by code, 0 to 91; the unnamed codes hold null.
const char *const command_names[SE_BadCode] = {
    "Empty",
    "SetLookAt",
    "SetLookFrom",
    "Redisplay",
    "Home",
    "SetNodeColor",
    "FlipLight0Pos",
    "GetNearestNode",
    "SetLookAtNode",
    "HighlightNodes",
    "SetRotMatrix",
    "SetCrossHair",
    "ToggleCrossHair",
    "SetSelectedNode",
    "ToggleShowSelectedNode",
    "SetSelectedFaceSet",
    "ToggleShowSelectedFaceSet",
    "ToggleConnected",
    "SetOrnuCrossHair",
    "SetOrnuSurf",
    "SetOrnuSurfList",
    "SetOrnuThisSurf",
    "SetOrnuMask",
    "SetForceOrnuSurf",
    "BindCrossHair",
    "ToggleForeground",
    "ToggleBackground",
    "FOVreset",
    "CloseStream4All",
    "Redisplay_AllVisible",
    "RedisplayNow",
    "ResetOpenGLState",
    "LockCrossHair",
    "SetGICORnode",
    "ToggleLockAllCrossHair",
    "SetLockAllCrossHair",
    "ToggleLockView",
    "ToggleLockAllViews",
    "Load_Group",
    "Home_AllVisible",
    "Help",
    "Help_Cmap",
    "Help_Plot",
    "Help_Xform",
    "Whereami",
    "Log",
    "UpdateLog",
    "SetRenderMode",
    "SetTransMode",
    "OpenDrawROI",
    "RedisplayNow_AllVisible",
    "RedisplayNow_AllOtherVisible",
    "SetLight0Pos",
    "OpenColFileSelection",
    "SaveDrawnROIFileSelection",
    "OpenDrawnROIFileSelection",
    "SaveXformOptsFileSelection",
    "OpenXformOrtFileFileSelection",
    "SendColorMapToOrnu",
    "SaveSOFileSelection",
    "SetSOinFocus",
    "StartListening",
    "LoadViewFileSelection",
    "SaveViewFileSelection",
    "LoadSegDO",
    "OpenDsetFileSelection",
    "OpenCmapFileSelection",
    "SetClip",
    "load_dset",
    "load_col",
    nullptr,  // unnamed
    nullptr,  // unnamed
    "surf_cont",
    "object_cont",
    "viewer_cont",
    "recorder_cont",
    "SetDsetViewMode",
    "SetDsetFont",
    "SetDsetNodeRad",
    "SetDsetThrough",
    "SetDsetNodeCol",
    "SetDsetEdgeThick",
    "SetDsetEdgeStip",
    "SetDsetGmatBord",
    "SetDsetTxtShad",
    "SetTractMask",
    "SetDsetAlphaVal",
    "SetTractStyle",
    "SetATransMode",
    "OpenMaskFileSelection",
    "SaveMaskFileSelection",
    "OpenMaskFile",
};

}  // namespace

int PLIV_CommandCode(const char *name) {
  if (name == nullptr) return SE_BadCode;
  if (name[0] == '\0' || std::strcmp(name, "~") == 0) return SE_Empty;
  for (int code = 1; code < SE_BadCode; ++code)
    if (command_names[code] != nullptr && std::strcmp(name, command_names[code]) == 0) return code;
  return SE_BadCode;
}

const char *PLIV_CommandString(int code) {
  if (code < 0 || code >= SE_BadCode || command_names[code] == nullptr) return "BadCode";
  return command_names[code];
}

bool PLIV_GetNextCommand(void) {
  static const char FuncName[] = "PLIV_GetNextCommand";
  std::fprintf(stderr, "Error %s: This function is now obsolete. Must use PLIV_GetListNextCommand instead.\n",
               FuncName);
  return false;
}

bool PLIV_RegisterCommand(void) {
  static const char FuncName[] = "PLIV_RegisterCommand";
  std::fprintf(stderr, "Error %s: This function is now obsolete.\n", FuncName);
  return false;
}
