// The commands of the viewer command engine: the numbering that the code
// queuing commands and the engine share, and the lookups between a code and
// its name.  The lookups never fail and never print.
#pragma once

// Engine command codes.  0 is the empty command, 1 to 91 are actions (70
// and 71 have no name), 92 is the bad code of a null or unknown name.
typedef enum {
  SE_Empty = 0,
  SE_SetLookAt = 1,
  SE_SetLookFrom = 2,
  SE_Redisplay = 3,
  SE_Home = 4,
  SE_SetNodeColor = 5,
  SE_FlipLight0Pos = 6,
  SE_GetNearestNode = 7,
  SE_SetLookAtNode = 8,
  SE_HighlightNodes = 9,
  SE_SetRotMatrix = 10,
  SE_SetCrossHair = 11,
  SE_ToggleCrossHair = 12,
  SE_SetSelectedNode = 13,
  SE_ToggleShowSelectedNode = 14,
  SE_SetSelectedFaceSet = 15,
  SE_ToggleShowSelectedFaceSet = 16,
  SE_ToggleConnected = 17,
  SE_SetOrnuCrossHair = 18,
  SE_SetOrnuSurf = 19,
  SE_SetOrnuSurfList = 20,
  SE_SetOrnuThisSurf = 21,
  SE_SetOrnuMask = 22,
  SE_SetForceOrnuSurf = 23,
  SE_BindCrossHair = 24,
  SE_ToggleForeground = 25,
  SE_ToggleBackground = 26,
  SE_FOVreset = 27,
  SE_CloseStream4All = 28,
  SE_Redisplay_AllVisible = 29,
  SE_RedisplayNow = 30,
  SE_ResetOpenGLState = 31,
  SE_LockCrossHair = 32,
  SE_SetGICORnode = 33,
  SE_ToggleLockAllCrossHair = 34,
  SE_SetLockAllCrossHair = 35,
  SE_ToggleLockView = 36,
  SE_ToggleLockAllViews = 37,
  SE_Load_Group = 38,
  SE_Home_AllVisible = 39,
  SE_Help = 40,
  SE_Help_Cmap = 41,
  SE_Help_Plot = 42,
  SE_Help_Xform = 43,
  SE_Whereami = 44,
  SE_Log = 45,
  SE_UpdateLog = 46,
  SE_SetRenderMode = 47,
  SE_SetTransMode = 48,
  SE_OpenDrawROI = 49,
  SE_RedisplayNow_AllVisible = 50,
  SE_RedisplayNow_AllOtherVisible = 51,
  SE_SetLight0Pos = 52,
  SE_OpenColFileSelection = 53,
  SE_SaveDrawnROIFileSelection = 54,
  SE_OpenDrawnROIFileSelection = 55,
  SE_SaveXformOptsFileSelection = 56,
  SE_OpenXformOrtFileFileSelection = 57,
  SE_SendColorMapToOrnu = 58,
  SE_SaveSOFileSelection = 59,
  SE_SetSOinFocus = 60,
  SE_StartListening = 61,
  SE_LoadViewFileSelection = 62,
  SE_SaveViewFileSelection = 63,
  SE_LoadSegDO = 64,
  SE_OpenDsetFileSelection = 65,
  SE_OpenCmapFileSelection = 66,
  SE_SetClip = 67,
  SE_load_dset = 68,
  SE_load_col = 69,
  SE_Unnamed70 = 70,
  SE_Unnamed71 = 71,
  SE_surf_cont = 72,
  SE_object_cont = 73,
  SE_viewer_cont = 74,
  SE_recorder_cont = 75,
  SE_SetDsetViewMode = 76,
  SE_SetDsetFont = 77,
  SE_SetDsetNodeRad = 78,
  SE_SetDsetThrough = 79,
  SE_SetDsetNodeCol = 80,
  SE_SetDsetEdgeThick = 81,
  SE_SetDsetEdgeStip = 82,
  SE_SetDsetGmatBord = 83,
  SE_SetDsetTxtShad = 84,
  SE_SetTractMask = 85,
  SE_SetDsetAlphaVal = 86,
  SE_SetTractStyle = 87,
  SE_SetATransMode = 88,
  SE_OpenMaskFileSelection = 89,
  SE_SaveMaskFileSelection = 90,
  SE_OpenMaskFile = 91,
  SE_BadCode = 92,
} PLIV_ENGINE_CODE;

#define SE_N_COMMANDS 93

// The code of a command name: exact, whole, case-sensitive comparison.  An
// empty text or "~" gives SE_Empty (0); null, "Empty", "BadCode" and any
// unknown text give SE_BadCode (92).
int PLIV_CommandCode(const char *name);
// The name of a code (constant text, neither modified nor freed by the
// caller); "BadCode" for 70, 71, 92 and any value outside 0 to 91.
const char *PLIV_CommandString(int code);

// Retired: commands are queued and read only through command lists (see
// PLIV_GetListNextCommand).  Each prints one error line and returns false.
bool PLIV_GetNextCommand(void);
bool PLIV_RegisterCommand(void);
