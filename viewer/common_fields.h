// The common fields of the surface and viewer libraries: the one global
// record (PLIVg_CF) that holds the process-wide options read from the
// environment, the message log, the loaded surface datasets, the group
// list, the cross-viewer locks, clipping
// planes, named timers and the transform and callback lists.  It does not
// hold the viewers or the displayable-object vector.
//
// The record is made and freed with its lists by common_fields_lifetime.h.
//
// Handles of windows, widgets and GL contexts are opaque pointers that stay
// null until a viewer window exists; nothing here opens a display.
#pragma once

#include <sys/time.h>

#include <cstdio>

#include "markup/ni_stream.h"
#include "runtime/parsed_names.h"
#include "surface/log/lists.h"

// Fixed limits of the record.
#define PLIV_MAX_SURF_VIEWERS 10
#define PLIV_MAX_N_GROUPS 100
#define PLIV_MAX_CLIP_PLANES 6
#define PLIV_MAX_N_TIMERS 50
#define PLIV_MAX_TIMER_NAME 104  // 103 characters and the terminating zero

// Opaque handles of the window system and of modules not built here.
// A widget of the window system (the toolkit's widget record), declared
// here without the toolkit so that the headless viewer needs no X.
struct _WidgetRec;
typedef struct _WidgetRec *PLIV_Widget;
struct PLIV_X_SurfCont;
struct PLIV_ColorMap;
struct PLIV_ColorDatabase;
struct PLIV_TractSetup;
struct PLIV_EventRecord;

// Clipping-plane kinds.
enum PLIV_ClipPlaneType { PLIV_NO_CLIP_TYPE = 0, PLIV_SCREEN_CLIP = 1, PLIV_ALL_OBJECTS_CLIP = 2 };
// Colour patterns of the controllers.
enum PLIV_ColorPatternCode { PLIV_CP_DEFAULT = 0, PLIV_CP_EURO = 1, PLIV_CP_ORNU = 2, PLIV_CP_REDUDEZ = 3, PLIV_CP_PRINT = 4 };
// Colour mixing modes.
enum PLIV_ColorMixingModeCode { PLIV_ORIG_MIX_MODE = 0, PLIV_MOD1_MIX_MODE = 1 };
// Cross-viewer lock kinds.
enum PLIV_ViewerLockKind { PLIV_No_Lock = 0, PLIV_I_Lock = 1, PLIV_XYZ_Lock = 2 };

// One named timer.
typedef struct {
  char name[PLIV_MAX_TIMER_NAME];
  double lastcall;  // seconds of the last stamp; -1 when not running
  struct timeval tt;
} PLIV_Timer;

// The lock radio group of the main controller: N_Groups x N_Buttons
// toggles (row-major by group), one radio box per group, one "all viewers"
// button per column.
typedef struct {
  int N_Groups;
  int N_Buttons;
  PLIV_Widget *ToggleButtons;
  PLIV_Widget *RadioBoxes;
  PLIV_Widget *AllToggles;
} PLIV_LockRadioGroup;

// State of the main controller window.
typedef struct {
  PLIV_Widget AppShell;
  unsigned char QuitAsksFirst;
  PLIV_LockRadioGroup *Lock_rbg;
  PLIV_Widget *ViewLockToggles;  // PLIV_MAX_SURF_VIEWERS entries
  void *PlivInfo_TextShell;      // its information window
  PLIV_Widget AllViewLockToggle; // the "v" of the All row; null until built
} PLIV_X_PlivCont;

// An arrow-and-text field of the draw-ROI window (filled by that window).
typedef struct {
  PLIV_Widget rc, textfield, up, down;
  float value;
} PLIV_ARROW_TEXT_FIELD;

// State of the draw-ROI window.
typedef struct {
  PLIV_Widget AppShell;
  unsigned char DeleteAsksFirst;
  PLIV_ARROW_TEXT_FIELD *ROIValueField;
  PLIV_ARROW_TEXT_FIELD *ROILabelField;
  void *SwitchList;  // the "Switch ROI" scrolled list; made and freed by the window
  int SaveMode;
  int SaveWhat;
  int WhatDist;
} PLIV_X_DrawROI;

// The last GL context made current.
typedef struct {
  void *glxContext;
  void *display;
  long drawable;  // -1 when none
  char label[64];
  char caller[64];
} PLIV_GLX_Current;

// Shared X11 resources and controller handles: the common X record
// (PLIV_CommonX in the controller descriptions).
typedef struct {
  PLIV_X_PlivCont *PlivCont;
  PLIV_X_DrawROI *DrawROI;
  void *AppContext;
  void *ControllerDisplay;
  int ColorPattern;  // a PLIV_ColorPatternCode
  void *HelpWindow, *CmapHelpWindow, *PlotHelpWindow, *WhereamiWindow, *LogWindow;
  void *FileDialog;
  void *ForeSmoothingPrompt, *FinalSmoothingPrompt;
  int NumForeSmoothing;
  int NumFinalSmoothing;
  unsigned char WarnClose;
  void *CmapChooserList;
  void *ClipPlanePrompt;
  void *ExtraPrompt;
  void *TableWidgetRef;
  unsigned char UseSameSurfCont;
  unsigned char SameSurfContOpen;
  PLIV_Widget SharedContShell;
  PLIV_Widget SharedContNotebook;
  int ButtonDown;
  int WinOffsets[2];  // -1, -1: automatic
  PLIV_GLX_Current *GLX_Current;
  PLIV_X_SurfCont *AllMaskCont;
  int MaskChangeCount;
} PLIV_X_Shared;

// The record itself; fields in their fixed order.
typedef struct {
  unsigned char DeveloperMode;
  unsigned char X11CmapForSnapshots;
  unsigned char InOut_Notify;
  unsigned char Echo_KeyPress;
  int PointerSize;
  int OpenViewerCount;
  unsigned char MemTrace;
  // The inter-program links live in the one link table of the surface
  // library (PLIV_link_fields(), surface/link/link_streams.h).
  int ViewerLock[PLIV_MAX_SURF_VIEWERS];
  unsigned char ViewPointLocked[PLIV_MAX_SURF_VIEWERS];  // view lock per viewer slot (ViewLock)
  unsigned char SwapButtons_1_3;
  PLIV_X_Shared *X;
  DList *MessageList;
  unsigned char ROI_DrawMode;
  unsigned char ROI_ContourMode;
  unsigned char ROI_PenMode;
  int ROIFillMode;  // a brush-stroke fill is bounded by 0 every drawn ROI of the surface, 1 its own ROI only
  PLIV_ColorMap *ROI_ColorMap;
  int BrushStrokeMode;
  int ColorMixingMode;
  unsigned char ROI_LinkToOrnu;
  int ROI_DatumType;
  char **GroupList;  // PLIV_MAX_N_GROUPS slots once the first group is registered
  int N_Group;       // -1 before the first registration
  PLIV_ColorDatabase *ColorDatabase;
  DList *DsetList;   // PLIV_DSET records, released with PLIV_FreeDset
  unsigned char AllowDsetReplacement;
  unsigned char HomeAfterPrying;
  int ThresholdScalePower;
  int SnapshotOverSampling;
  unsigned char VolRegApplied;
  unsigned char ColorNameFlag;
  int ClipPlaneCount;
  double ClipPlaneEq[PLIV_MAX_CLIP_PLANES][4];
  int ClipPlaneKind[PLIV_MAX_CLIP_PLANES];
  char ClipPlaneName[PLIV_MAX_CLIP_PLANES][9];
  unsigned char NoDuplicatesInRecorder;
  int TimerCount;
  PLIV_Timer Timer[PLIV_MAX_N_TIMERS];
  char *cwd;
  float ColorMapRotationFraction;
  int TransparencyStep;
  DList *XformList;
  DList *CallbackList;
  unsigned char SuspendClickCallbacks;
  // Set by a selection press or drag with Control (and no Shift): the
  // selection it makes switches the intensity column to the picked node.
  // The engine clears it once a selection used it.
  unsigned char YokeIntToNode;
  int PointerLastInViewer;
  // The group-correlation set-up is kept by its link (PLIV_GAVCOR_set(), in the surface library below): freeing
  // these fields leaves it, so there is no "dset is not being freed" warning here.
  PLIV_TractSetup *VimboTractSetup;
  PLIV_PARSED_NAME *autorecord;
  DList *SaveList;
  unsigned char PointerInputFlag;
  PLIV_EventRecord *LastEvent;
  char **DriverCommands;
  int N_DriverCommands;
  unsigned char ClipPlaneVerbose;
  int ClipPlaneVerbosity;
} PLIV_CommonFields;

// The process's record; null until the program creates it.
extern PLIV_CommonFields *PLIVg_CF;

// Adds a copy of gname to cf's group list (making the list of 100 slots on
// the first call).  True when the name is in the list afterwards (also when
// it was there already); false after an error report for a null name or
// record, or a 101st distinct group ("Exceeding maximum number of groups
// allowed.\n", also logged).
bool PLIV_RegisterGroup(PLIV_CommonFields *cf, const char *gname);
// Index of the group named nm ("ANY" for null), or -1 (no groups, not found;
// a null record is reported and logged).
int PLIV_WhichGroup(PLIV_CommonFields *cf, const char *nm);

// The main controller's state with its 10 x 3 lock radio group and its
// view-lock toggles; null, after a message, when the radio group cannot be
// made.  Released with PLIV_FreePlivContStruct (null accepted).
PLIV_X_PlivCont *PLIV_CreatePlivContStruct(void);
void PLIV_FreePlivContStruct(PLIV_X_PlivCont *PlivCont);
// The draw-ROI window's state with its two zeroed field records; null when
// memory runs out.  Released with PLIV_FreeDrawROIStruct (null accepted).
PLIV_X_DrawROI *PLIV_CreateDrawROIStruct(void);
void PLIV_FreeDrawROIStruct(PLIV_X_DrawROI *DrawROI);
// A lock radio group of zeroed widget arrays; null with "Error
// PLIV_CreateLock_rbg: Failed to allocate.\n" when memory runs out or a
// count is below 1.  Released with PLIV_FreeLock_rbg (null accepted).
PLIV_LockRadioGroup *PLIV_CreateLock_rbg(int N_rb_group, int N_but);
void PLIV_FreeLock_rbg(PLIV_LockRadioGroup *rb);

// "No_type", "Screen_Clip", "All_Objects_Clip" for 0, 1, 2; "Bad value"
// otherwise (a constant text).
const char *PLIV_ClipTypeName(int tp);
// The parsed prefix of automatic recordings: the parse of pref, or of
// "./autorecord" when pref is null or cannot be parsed.  Never null; the
// caller releases it with PLIV_Free_Parsed_Name.
PLIV_PARSED_NAME *PLIV_SetAutoRecord(const char *pref);
