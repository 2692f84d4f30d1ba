// The commands another program may ask of the viewer over the markup link
// (the "Command" attribute of an "EngineCommand" group), and the lookups
// between their codes and names.  The lookups never fail and never print.
#pragma once

typedef enum {
  SE_niEmpty = 0,
  SE_niSetSurfCont = 1,      // "surf_cont"
  SE_niSetObjectCont = 2,    // "object_cont"
  SE_niSetViewerCont = 3,    // "viewer_cont"
  SE_niSetRecorderCont = 4,  // "recorder_cont"
  SE_niKillPliv = 5,         // "kill_pliv"
  SE_GetLabel = 6,           // "get_label"
  SE_niBadCode = 7
} PLIV_NI_COMMAND_CODE;

// The code of a link command name: exact, case-sensitive.  An empty text or
// "~" gives 0; an unknown text 7; a null name 92 (the bad engine code).
int PLIV_niCommandCode(const char *name);
// The name of a link code (constant text); "Empty" for 0, "BadCode" outside
// 0 to 6.
const char *PLIV_niCommandString(int code);
