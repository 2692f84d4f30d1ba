// The surface-viewer record: everything one viewer window keeps about
// itself (registered objects and their colour lists, one geometry-view
// record per standard view, view states with their fields of view, lights,
// background, pointer and keyboard state and the window handles).
//
// Viewers live in one array allocated at once with its final length and
// never grown; PLIVg_SVv points to it and PLIVg_N_SVv holds its length (at
// most PLIV_MAX_SURF_VIEWERS).  A viewer's letter is 'A' plus its index.
//
//   PLIV_SurfaceViewer *svv = PLIV_Alloc_SurfaceViewer_Struct(2);
//   ...
//   PLIV_Free_SurfaceViewer_Struct_Vect(svv, 2);
//
// No window exists here: widget, GL and window-code records are opaque
// pointers that stay null.  Records of modules not built in this layer
// (cross hair, prompt dialogs, scrolled lists, pick results, the view-state
// report) are made and released through the hooks of PLIV_ViewerParts;
// with its headless hooks the allocator leaves those fields null.
#pragma once

#include "runtime/upcall_scope.h"
#include "surface/log/lists.h"
#include "surface/objects/axis_objects.h"
#include "viewer/common_fields.h"
#include "viewer/objects/display_objects.h"
#include "viewer/objects/menu_widget.h"
#include "viewer/view/convolution_kernel.h"
#include "viewer/view/geometry_view.h"

#define PLIV_MAX_REGISTERED_DO 1000       // entries of RegistDO and ColList
#define PLIV_MAX_LOADED_TEXTURES 1001     // entries of LoadedTextures
#define PLIV_MAX_OTSEQ 30                 // entries of otseq
#define PLIV_N_VIEWER_PROMPTS 8           // prompt dialogs of a viewer window

// Records of other modules, held by pointer.
struct PLIV_CrossHair;
struct PLIV_ColorListStruct;
struct PLIV_PROMPT_DIALOG_STRUCT;
struct PLIV_SCROLL_LIST;
struct PLIV_PICK_RESULT;

// History record of a view state: made zero-filled with each state and
// released with it; nothing reads its contents.
typedef struct {
  int N_Hist;
} PLIV_ViewState_Hist;

// One view state of a viewer (an element of VSv).
typedef struct {
  char *Name;                 // owned; null only while the state is built
  unsigned char AnatCorrect;  // the state is anatomically correct
  char *Group;                // owned group name, or "ANY"
  PLIV_DO_Ref *MembDO;        // owned, N_MembDO member objects
  int N_MembDO;
  PLIV_ViewState_Hist *Hist;  // owned
} PLIV_ViewState;

// The controller window of a viewer; its first field is the shell.
typedef struct {
  PLIV_Widget TopLevelShell;
  PLIV_Widget Mainform;
  PLIV_Widget ViewerInfo_pb;
  struct PLIV_SCROLL_LIST *SwitchGrouplst;  // released with the record
  struct PLIV_SCROLL_LIST *SwitchStatelst;  // released with the record
  void *ViewerInfo_TextShell;
} PLIV_X_ViewCont;

// The window record of a viewer.  The window code fills what is not set by
// the allocator.  The controller descriptions call this record PLIV_ViewerX
// and its TOPLEVEL shell TopWidget.
typedef struct {
  PLIV_Widget TOPLEVEL;
  PLIV_Widget FORM;
  PLIV_Widget FRAME;
  PLIV_Widget GLXAREA;
  void *XDisplay;         // the X display connection (null until the window opens)
  void *VisualInfo;       // the X visual information
  void *GLXCONTEXT;       // the GL context
  void *CMAP;             // the X colour map
  int DOUBLEBUFFER;       // the window code's integer flag; 1 at allocation
  int WIDTH, HEIGHT;      // drawing-area size; 300, 300 at allocation.  The record's
                          // own description calls this pair aWIDTH, aHEIGHT.
  char *Title;            // owned window title
  PLIV_X_ViewCont *ViewCont;
  PLIV_MENU_WIDGET *FileMenu;   // 7 slots
  PLIV_MENU_WIDGET *ToolsMenu;  // 2 slots
  PLIV_MENU_WIDGET *ViewMenu;   // 8 slots: 6 "Node in Focus", 7 "Selected Faceset"
  PLIV_MENU_WIDGET *HelpMenu;   // 12 slots
  struct PLIV_PROMPT_DIALOG_STRUCT *Prompt[PLIV_N_VIEWER_PROMPTS];
  PLIV_Widget ToggleCrossHair_View_tglbtn;
  void *CursorShape;
} PLIV_X;

// Slots of the View menu that the selection toggles set.
enum { PLIV_VIEW_MENU_SELECTED_NODE = 6, PLIV_VIEW_MENU_SELECTED_FACESET = 7 };

// The OpenGL enabling state recorded for a viewer (by the render code).
typedef struct {
  unsigned char ALPHA_TEST, BLEND, COLOR_MATERIAL, CULL_FACE, DEPTH_TEST;
  unsigned char TEXTURE_2D, TEXTURE_3D, TEXTURE_GEN_S, TEXTURE_GEN_T, TEXTURE_GEN_R;
  unsigned char LIGHTING, LIGHT0, LIGHT1, LIGHT2;
  unsigned char CLIP_PLANE[PLIV_MAX_CLIP_PLANES];
} PLIV_EnablingRecord;

// The record of one viewer; fields in their fixed order.
typedef struct {
  int N_DO;
  PLIV_DO_Ref *RegistDO;        // PLIV_MAX_REGISTERED_DO entries, N_DO used
  unsigned char Record;         // 0 off; 1, 2 the recording kinds
  unsigned char ShowLeft;
  unsigned char ShowRight;
  struct PLIV_ColorListStruct **ColList;  // PLIV_MAX_REGISTERED_DO slots
  int N_ColList;
  int StdView;                  // a PLIV_STANDARD_VIEWS index into GVS
  PLIV_GeomViewStruct *GVS;     // N_GVS records
  int N_GVS;
  PLIV_GeomViewStruct *GVS_PickSave;  // N_GVS records
  short verbose;
  PLIV_X *X;
  DList *SelAdoList;            // pick results, newest at the head
  char *LastSelectedDatum;      // owned
  char *LastSelIdcode;          // owned: id code of the object of the last applied pick, or null
  int ShowSelectedNode;
  int ShowSelectedFaceSet;
  int ShowSelectedDatum;
  int ortho;                    // 1 orthographic, 0 perspective
  int ShowLabelAtXhair;
  float Aspect;
  int WindWidth;
  int WindHeight;
  int DrawAreaHeightOffset;     // -1 until measured
  int DrawAreaWidthOffset;
  float ZoomCompensate;
  float *FOV;                   // one per view state (degrees)
  float *auto_FOV_val;          // one per view state; <= 0 while unknown
  float *FOV_PickSave;          // one per view state
  float FOV_original;           // -1 asks for the automatic one
  float ArrowRotationAngle;     // radians
  float KeyZoomGain;
  float KeyNodeJump;
  unsigned char BF_Cull;
  int PolyMode;
  int TransMode;
  int DO_DrawMask;
  int MouseMode;                // 0 ordinary, 2 acting on one object
  char *MouseMode_ado_idcode_str;  // owned
  float Back_Modfact;
  float ContThick;
  int lit_for;
  float light0_position[4];
  float light1_position[4];
  float light0_color[4];
  float lmodel_ambient[4];
  float clear_color[4];
  unsigned char Open;
  int ShowEyeAxis;
  int ShowMeshAxis;
  int ShowWorldAxis;
  int ShowCrossHair;
  unsigned char ShowForeground;
  unsigned char ShowBackground;
  unsigned char CenterOnPatch;
  int Focus_DO_ID;              // -1 none
  int PickPix[2];
  double Pick0[3];              // selection line of the last pick: near point
  double Pick1[3];              // and far point (world coordinates)
  // The line of sight through the middle of the drawing area and the near
  // point under its lower-left corner, made by each redraw that shows the
  // world or a mesh axis before anything is drawn (the axis drawing
  // orders its edges by them).
  double ScrCenterNear[3];
  double ScrCenterFar[3];
  double ScrCenterDir[3];
  double ScrCornerNear[3];
  struct PLIV_CrossHair *Ch;
  PLIV_Axis *WAx;
  PLIV_ViewState *VSv;          // N_VSv states
  int N_VSv;
  char *State;                  // not owned: the Name of a state of VSv
  int iState;                   // -1 none
  int LastNonMapStateID;
  unsigned char isShaded;       // the window is closed or iconified (WindowUnmapped)
  unsigned char LinkVolumeViewerCrossHair;
  unsigned char ResetGLStateVariables;
  unsigned char NewGeom;
  DList *BS;                    // brush stroke
  char *CurGroupName;           // owned
  int iCurGroup;
  int rdc;
  int Blend_Mode;
  int FreezeZoomXstates;
  PLIV_EnablingRecord SER;
  int DO_PickMode;
  DList *pick_colid_list;
  unsigned char *PickRenderBuffer;  // owned, 4 bytes per pixel
  int LoadedTextures[PLIV_MAX_LOADED_TEXTURES];  // ended by -1
  PLIV_ConvKernel *C_filter;     // 1 x 1 at allocation
  int C_mode;
  int otseq[PLIV_MAX_OTSEQ];    // object kinds in rendering order
  int N_otseq;
  int PryAx;
  float ClipPlaneInc;
  float LightDimFactors[4];     // specular, diffuse, (unused), ambient dimming, each in ]0, 1]
} PLIV_SurfaceViewer;

// The process's viewers; null and 0 until the window code allocates them.
extern PLIV_SurfaceViewer *PLIVg_SVv;
extern int PLIVg_N_SVv;

// Index of the record (by address) in the array, -1 when absent ("Error
// PLIV_WhichSV: NULL SVv or sv.\n" for null arguments).
int PLIV_WhichSV(const PLIV_SurfaceViewer *sv, const PLIV_SurfaceViewer *SVv, int N_SVv);
int PLIV_WhichSVg(const PLIV_SurfaceViewer *sv);
// 'A' plus the index; 0 when absent.
char PLIV_WhichSVc(const PLIV_SurfaceViewer *sv, const PLIV_SurfaceViewer *SVv, int N_SVv);

// Makers and releasers of records owned by viewers whose modules live in
// the window and render code.  The record starts with headless routines:
// a maker then leaves its field null, a releaser, a toggle and the light
// do nothing (the field is null then anyway, or the module that made it
// installed the releaser), and a view state has no report.
typedef struct {
  // Puts a new cross hair in *made (null when there is none to make);
  // false when it could not be made.
  bool (*alloc_crosshair)(struct PLIV_CrossHair **made);
  void (*free_crosshair)(struct PLIV_CrossHair *);
  void (*free_prompt_dialog)(struct PLIV_PROMPT_DIALOG_STRUCT *);
  void (*free_scrolled_list)(struct PLIV_SCROLL_LIST *);
  // The window of a menu record's chooser list goes before the list: it is
  // destroyed and the list's widget fields cleared, the list kept.
  void (*destroy_list_window)(struct PLIV_SCROLL_LIST *);
  void (*free_pick_result)(struct PLIV_PICK_RESULT *);
  void (*destroy_widget)(PLIV_Widget);                        // a menu and its children
  // The menu record is about to be freed: widgets that still refer to it
  // forget it (they may outlive it when their destruction is deferred).
  void (*forget_menu_record)(PLIV_MENU_WIDGET *);
  void (*set_toggle)(PLIV_Widget, unsigned char value, unsigned char notify);
  char *(*view_state_info)(const PLIV_ViewState *vs, int detail);  // new text the caller frees (null: none)
  void (*set_light0_position)(const float position[4]);            // glLightfv(GL_LIGHT0, GL_POSITION)
  void (*set_mask_selection)(void *mask, const char *text, int n);  // a mask's selection text and number
} PLIV_ViewerParts;
// Installs the hooks (copied); a null hook puts its headless routine back.
void PLIV_install_viewer_parts(const PLIV_ViewerParts &parts);
// The hooks in force (none of them null).
const PLIV_ViewerParts &PLIV_viewer_parts(void);
using PLIV_ViewerPartsScope = ORNU_UpcallScope<PLIV_ViewerParts, PLIV_viewer_parts, PLIV_install_viewer_parts>;

// An array of N initialised viewers (defaults, several read from the
// environment: PLIV_ArrowRotAngle, PLIV_KeyZoomGain, PLIV_KeyNodeJump,
// PLIV_ContourThickness, PLIV_FOV_Original, the light and background
// colours, PLIV_ObjectDisplayOrder, ...), each in the group "ANY".  N below
// 1 gives a zeroed array of one record.  Null after a message when memory
// runs out or a part cannot be made (what was made is released).  The
// caller owns the array: PLIV_Free_SurfaceViewer_Struct_Vect.
PLIV_SurfaceViewer *PLIV_Alloc_SurfaceViewer_Struct(int N);
// Releases what one record owns (not the record, storage of its array);
// true.  The record must not be null (false after an error if it is).
bool PLIV_Free_SurfaceViewer_Struct(PLIV_SurfaceViewer *SV);
// Releases the N records of SVv and then the array; a null array releases
// nothing.  True.
bool PLIV_Free_SurfaceViewer_Struct_Vect(PLIV_SurfaceViewer *SVv, int N);
// Releases what a view state owns (Name, Group, MembDO, Hist), each field
// cleared; the state itself is storage of VSv.  True, also for null.
bool PLIV_Free_ViewState(PLIV_ViewState *vs);
// A new zero-filled history record of a view state, or null after "Error
// PLIV_Alloc_ViewState_Hist: Could not allocate for vsh.".
PLIV_ViewState_Hist *PLIV_Alloc_ViewState_Hist(void);
// Frees a history record (null accepted); true.
bool PLIV_Free_ViewState_Hist(PLIV_ViewState_Hist *vsh);
// A new controller record with every field zero or null; null when memory
// runs out.  Released with PLIV_FreeViewContStruct.
PLIV_X_ViewCont *PLIV_CreateViewContStruct(void);
// Releases a controller record (null accepted): warns that a shell still
// set is not freed, releases the two scrolled lists and the record.
// Returns null.
PLIV_X_ViewCont *PLIV_FreeViewContStruct(PLIV_X_ViewCont *ViewCont);

// Element destructor of SelAdoList: one pick-result entry.
typedef struct {
  char *ado_idcode_str;             // owned
  char *primitive;                  // owned
  struct PLIV_PICK_RESULT *PR;      // owned
} PLIV_SEL_ADO_DATUM;
// Frees the two texts, the pick result (through its hook) and the entry;
// null is ignored.
void PLIV_free_PickResultListDatum(void *ddata);

// The selection toggles of the View menu ("Node in Focus", "Selected
// Faceset").  The getters give the flag, 0 without a viewer.  The setters
// store the value and set the menu toggle (when the menu is built and a
// toggle hook is installed) passing notify on; false without a viewer or
// without its window record.
int PLIV_SV_ShowSelectedNode_Get(const PLIV_SurfaceViewer *sv);
bool PLIV_SV_ShowSelectedNode_Set(PLIV_SurfaceViewer *sv, int val, int notify);
int PLIV_SV_ShowSelectedFaceSet_Get(const PLIV_SurfaceViewer *sv);
bool PLIV_SV_ShowSelectedFaceSet_Set(PLIV_SurfaceViewer *sv, int val, int notify);

// The viewer's current group becomes the group named gname (null: "ANY"):
// iCurGroup gets its index in PLIVg_CF's list in any case, CurGroupName a
// copy of the name.  False, CurGroupName left as it was, after "Bad,
// unexpected error.\nGroup was not found" (logged) when the name is not in
// the list, or for a null viewer.
bool PLIV_AdoptGroup(PLIV_SurfaceViewer *sv, const char *gname);
// The same for name, with the list's copy of it when copy_from_list, the
// failure reported under FuncName.
bool PLIV_ViewerTakesGroup(PLIV_SurfaceViewer *sv, const char *name, bool copy_from_list, const char *FuncName);
