// The commands of the viewer command engine: the numbering that the code
// queuing commands and the engine share, and the lookups between a code and
// its name.  The lookups never fail and never print.
#pragma once

// Engine command codes, one list of (name, code) rows in code order: 0 is
// the empty command, 1 to 91 are actions (70 and 71 have no name), and 92
// (SE_BadCode, the code after the last row) is the bad code of a null or
// unknown name.  A new command is a row with the next code at the end.
// A row's name is the command's name as text and, after "SE_", its
// enumerator; the enumeration below and the names of the lookups are both
// made from this list, so a code and its name cannot part.
#define PLIV_ENGINE_COMMANDS(CMD, UNNAMED) \
  CMD(Empty, 0)                          \
  CMD(SetLookAt, 1)                      \
  CMD(SetLookFrom, 2)                    \
  CMD(Redisplay, 3)                      \
  CMD(Home, 4)                           \
  CMD(SetNodeColor, 5)                   \
  CMD(FlipLight0Pos, 6)                  \
  CMD(GetNearestNode, 7)                 \
  CMD(SetLookAtNode, 8)                  \
  CMD(HighlightNodes, 9)                 \
  CMD(SetRotMatrix, 10)                  \
  CMD(SetCrossHair, 11)                  \
  CMD(ToggleCrossHair, 12)               \
  CMD(SetSelectedNode, 13)               \
  CMD(ToggleShowSelectedNode, 14)        \
  CMD(SetSelectedFaceSet, 15)            \
  CMD(ToggleShowSelectedFaceSet, 16)     \
  CMD(ToggleConnected, 17)               \
  CMD(SetOrnuCrossHair, 18)              \
  CMD(SetOrnuSurf, 19)                   \
  CMD(SetOrnuSurfList, 20)               \
  CMD(SetOrnuThisSurf, 21)               \
  CMD(SetOrnuMask, 22)                   \
  CMD(SetForceOrnuSurf, 23)              \
  CMD(BindCrossHair, 24)                 \
  CMD(ToggleForeground, 25)              \
  CMD(ToggleBackground, 26)              \
  CMD(FOVreset, 27)                      \
  CMD(CloseStream4All, 28)               \
  CMD(Redisplay_AllVisible, 29)          \
  CMD(RedisplayNow, 30)                  \
  CMD(ResetOpenGLState, 31)              \
  CMD(LockCrossHair, 32)                 \
  CMD(SetGICORnode, 33)                  \
  CMD(ToggleLockAllCrossHair, 34)        \
  CMD(SetLockAllCrossHair, 35)           \
  CMD(ToggleLockView, 36)                \
  CMD(ToggleLockAllViews, 37)            \
  CMD(Load_Group, 38)                    \
  CMD(Home_AllVisible, 39)               \
  CMD(Help, 40)                          \
  CMD(Help_Cmap, 41)                     \
  CMD(Help_Plot, 42)                     \
  CMD(Help_Xform, 43)                    \
  CMD(Whereami, 44)                      \
  CMD(Log, 45)                           \
  CMD(UpdateLog, 46)                     \
  CMD(SetRenderMode, 47)                 \
  CMD(SetTransMode, 48)                  \
  CMD(OpenDrawROI, 49)                   \
  CMD(RedisplayNow_AllVisible, 50)       \
  CMD(RedisplayNow_AllOtherVisible, 51)  \
  CMD(SetLight0Pos, 52)                  \
  CMD(OpenColFileSelection, 53)          \
  CMD(SaveDrawnROIFileSelection, 54)     \
  CMD(OpenDrawnROIFileSelection, 55)     \
  CMD(SaveXformOptsFileSelection, 56)    \
  CMD(OpenXformOrtFileFileSelection, 57) \
  CMD(SendColorMapToOrnu, 58)            \
  CMD(SaveSOFileSelection, 59)           \
  CMD(SetSOinFocus, 60)                  \
  CMD(StartListening, 61)                \
  CMD(LoadViewFileSelection, 62)         \
  CMD(SaveViewFileSelection, 63)         \
  CMD(LoadSegDO, 64)                     \
  CMD(OpenDsetFileSelection, 65)         \
  CMD(OpenCmapFileSelection, 66)         \
  CMD(SetClip, 67)                       \
  CMD(load_dset, 68)                     \
  CMD(load_col, 69)                      \
  UNNAMED(70)                            \
  UNNAMED(71)                            \
  CMD(surf_cont, 72)                     \
  CMD(object_cont, 73)                   \
  CMD(viewer_cont, 74)                   \
  CMD(recorder_cont, 75)                 \
  CMD(SetDsetViewMode, 76)               \
  CMD(SetDsetFont, 77)                   \
  CMD(SetDsetNodeRad, 78)                \
  CMD(SetDsetThrough, 79)                \
  CMD(SetDsetNodeCol, 80)                \
  CMD(SetDsetEdgeThick, 81)              \
  CMD(SetDsetEdgeStip, 82)               \
  CMD(SetDsetGmatBord, 83)               \
  CMD(SetDsetTxtShad, 84)                \
  CMD(SetTractMask, 85)                  \
  CMD(SetDsetAlphaVal, 86)               \
  CMD(SetTractStyle, 87)                 \
  CMD(SetATransMode, 88)                 \
  CMD(OpenMaskFileSelection, 89)         \
  CMD(SaveMaskFileSelection, 90)         \
  CMD(OpenMaskFile, 91)

#define PLIV_ENGINE_CODE_ENUMERATOR(name, code) SE_##name = code,
#define PLIV_ENGINE_UNNAMED_ENUMERATOR(code) SE_Unnamed##code = code,
typedef enum {
  PLIV_ENGINE_COMMANDS(PLIV_ENGINE_CODE_ENUMERATOR, PLIV_ENGINE_UNNAMED_ENUMERATOR) SE_BadCode,  // 92
} PLIV_ENGINE_CODE;
#undef PLIV_ENGINE_CODE_ENUMERATOR
#undef PLIV_ENGINE_UNNAMED_ENUMERATOR

#define SE_N_COMMANDS (SE_BadCode + 1)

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
