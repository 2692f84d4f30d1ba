// The object-controller record: the state of the controller panel of one
// displayable object (surface, volume, tract network, graph dataset, mask,
// multi-domain object), made with the object long before any window
// exists.  Its widgets stay null until a controller window is built; its
// table, slice and volume-rendering fields are made by the panel module
// through the field hooks (none with their headless defaults).  Owners that share one record
// (the global mask controller) hold links counted in N_links.
#pragma once

#include "runtime/upcall_scope.h"
#include "surface/datasets/linked_records.h"
#include "viewer/common_fields.h"
#include "viewer/objects/menu_widget.h"

#define PLIV_LINKED_SURF_CONT 5  // LinkedPtrType of a controller record
#define PLIV_N_ARROW_FIELDS 8
#define PLIV_N_CONT_TABLES 13
#define PLIV_N_CONT_MODE_MENUS 3
#define PLIV_N_CONT_PANEL_MENUS 16

// The colour-bar rendering state of a panel.
typedef struct {
  float FOV;  // 28.07249 degrees at creation
  float translateVec[3];
  float currentQuat[4];
  PLIV_Widget CmapWidget;  // the bar's GL drawing area; null headless
  void *CmapContext;       // its GLX context (owned by the drawing library)
} PLIV_CmapRender;

// Fields in their fixed order; the first four are the shared-record header.
struct PLIV_X_SurfCont {
  int do_type;        // kind of the owner object
  int LinkedPtrType;  // PLIV_LINKED_SURF_CONT
  int N_links;
  char owner_id[PLIV_OWNER_ID_SIZE];
  void *Nelvost_TextShell;  // information window; null headless
  PLIV_ARROW_TEXT_FIELD *ArrowFields[PLIV_N_ARROW_FIELDS];
  // Table fields, in the order of PLIV_SurfCont_TableNames.
  void *Tables[PLIV_N_CONT_TABLES];
  void *Ax_slc, *Sa_slc, *Co_slc;                         // slice fields
  void *VR;                                               // volume-rendering field
  PLIV_MENU_WIDGET *PanelMenus[PLIV_N_CONT_PANEL_MENUS];  // option menus of the panel builders
  PLIV_MENU_WIDGET *ModeMenus[PLIV_N_CONT_MODE_MENUS];    // 6, 5 and 4 slots, made with the record
  void *ChooserList;
  unsigned char ShowOneOnly;
  unsigned char GraphHidden;
  void **CurrentObjectSlot;  // the object the panel shows (one slot)
  char *CurrentVariant;      // variant of the graph object shown, or null
  PLIV_CmapRender *CmapRender;
  PLIV_Widget TLS;    // the panel's top-level widget; null headless
  void *curColPlane;  // the colour plane the panel shows (a PLIV_OVERLAYS, not owned); null when none
  // The controller window (viewer_gl/controllers), all null headless.
  // TopLevelShell is TLS, ShowCurForeOnly is ShowOneOnly, SwitchDsetList is
  // ChooserList; the arrow fields and option menus are slots of ArrowFields,
  // ModeMenus and PanelMenus (PLIV_CONT_ARROW_* and PLIV_CONT_MENU_*).
  int IsOpen;                // 1 while the controller is marked open
  PLIV_Widget PlaceRef;      // viewer window the controller was last placed against
  PLIV_Widget NotebookPage;  // its page of the shared notebook
  PLIV_Widget MainForm;
  PLIV_Widget MoreButton;
  PLIV_Widget SummaryLabel;
  PLIV_Widget PropertiesFrame, XhairFrame, DsetMapFrame, ColPlaneFrame, DispFrame, SliceFrame, VRFrame;
  PLIV_Widget SwitchObjLabel;
  PLIV_Widget TractMaskButton, SliceAtXYZToggle, ShowOneForeToggle, ShowBundlesToggle, ShowUnconToggle;
  // The mask controller's window (viewer_gl/masks): the "Masks" frame, the
  // column of its rows and the "v" toggles of the expression and
  // tract-length rows; null while the window is not built.
  PLIV_Widget MasksFrame, MasksBox, MaskEvalToggle, MaskLenToggle;
  // The mask controller's settings (viewer/masks): the expression switch,
  // the tract-length limits and the two-press delete of a mask row.
  unsigned char UseMaskEval;       // evaluate the mask expression
  unsigned char UseMaskLen;        // keep tracts within MaskLenMin..MaskLenMax
  float MaskLenMin, MaskLenMax;    // 0 and -1 at creation
  int DeleteMask_first;            // 1: the next press arms; 0 while armed
  int DeleteMask_row;              // row of the armed deletion, -1 none
  unsigned long DeleteMask_timer;  // pending time-out of the armed deletion, 0 none
  // Colour-map and column selectors (item i+1 is column i; the map menu has
  // one button per map, each named after its map), released with the
  // record; the I, T and B "v" toggles and the colour bar's drawing areas.
  PLIV_MENU_WIDGET *SwitchCmapMenu, *SwitchIntMenu, *SwitchThrMenu, *SwitchBrtMenu;
  PLIV_Widget IntToggle, ThrToggle, BrtToggle;
  PLIV_Widget CmapArea;
  PLIV_Widget PbarWidget;  // the X11 colour bar of snapshot controllers; null otherwise
  // The mapping panel's option toggles: |T|, symmetric range, show zero,
  // variable opacity, threshold box outline.
  PLIV_Widget AbsThreshToggle, SymIrangeToggle, ShowZeroToggle, AlphaOpacityFalloffToggle, BoxOutlineThreshToggle;
};

// Slots of ArrowFields, with the field names other descriptions give them.
enum {
  PLIV_CONT_ARROW_SWITCH_PAGE = 0,   // "Switch"
  PLIV_CONT_ARROW_ORDER = 1,         // "Ord", ColPlaneOrder
  PLIV_CONT_ARROW_OPACITY = 2,       // "Opa", ColPlaneOpacity
  PLIV_CONT_ARROW_DIM = 3,           // "Dim", ColPlaneDimFact (DimField)
  PLIV_CONT_ARROW_ALPHA_THRESH = 4,  // "Ath", ColPlaneAlphaThresh (AlphaThreshField)
  PLIV_CONT_ARROW_TRACT_GRAY = 5,    // "Gry", TractGray
  PLIV_CONT_ARROW_NODE_RAD_GAIN = 6,
  PLIV_CONT_ARROW_EDGE_THICK_GAIN = 7
};
// Slots of PanelMenus (ModeMenus 0 and 1 are the "Drw" and "Dsp" menus).
enum {
  PLIV_CONT_MENU_TRANS = 0,         // "Trn" of surfaces
  PLIV_CONT_MENU_ATRANS = 1,        // "Trn" of volume slices
  PLIV_CONT_MENU_FONT = 2,          // graph "Fo"
  PLIV_CONT_MENU_NODE_COL = 3,      // "Cl"
  PLIV_CONT_MENU_TXT_SHAD = 4,      // "Sh"
  PLIV_CONT_MENU_GMAT_BORD = 5,     // "Br"
  PLIV_CONT_MENU_NODE_RAD = 6,      // "Rd"
  PLIV_CONT_MENU_THROUGH = 7,       // "CN"
  PLIV_CONT_MENU_EDGE_THICK = 8,    // "Th"
  PLIV_CONT_MENU_EDGE_STIP = 9,     // "St"
  PLIV_CONT_MENU_TRACT_STYLE = 10,  // "Ln"
  PLIV_CONT_MENU_ALPHA_VAL = 11,    // "Avl"
  PLIV_CONT_MENU_TRACT_MASK = 12
};
enum { PLIV_CONT_MODE_RENDER = 0, PLIV_CONT_MODE_DSET_VIEW = 1 };

// The names of the thirteen table fields (SetRangeTable, RangeTable,
// MaskTable, ...), indices into Tables.
extern const char *const PLIV_SurfCont_TableNames[PLIV_N_CONT_TABLES];

// The table field of c named name (one of PLIV_SurfCont_TableNames); null
// for a null controller, an unknown name or a field not made.
struct PLIV_TABLE_FIELD *PLIV_SurfCont_Table(PLIV_X_SurfCont *c, const char *name);

// Makers and releasers of the panel fields, from the panel module.  A
// maker gets the field's full name ("<controller name>-><field>").  The
// headless defaults make no field and release nothing, find no graph link
// and no dataset, remix nothing and show no plane-switch list.
typedef struct {
  void *(*alloc_table)(const char *name);
  void *(*alloc_slice)(const char *name);
  void *(*alloc_vr)(const char *name);
  void (*free_table)(void *);
  void (*free_slice)(void *);
  void (*free_vr)(void *);
  void (*free_list)(void *);
  // The graph link that shows dataset in variant, and the dataset a graph
  // link shows; null when none.
  void *(*graph_link_of)(void *dset, const char *variant);
  void *(*dataset_of)(void *gldo);
  // Marks object ado for a remix in every viewer that shows it and
  // redisplays them (PLIV_Remixedisplay); false when either failed.
  // Headless default: true, no viewer to remix.
  bool (*remix_redisplay)(void *ado);
  // True when the controller of ado has a plane-switch list whose window
  // has been made and is shown (PLIV_DsetList_shown).
  bool (*dset_list_shown)(void *ado);
} PLIV_SurfContParts;
// The record in force (never a null member), and its installer (a null
// member takes its default back).
const PLIV_SurfContParts &PLIV_surf_cont_parts(void);
void PLIV_install_surf_cont_parts(const PLIV_SurfContParts &parts);
using PLIV_SurfContPartsScope =
    ORNU_UpcallScope<PLIV_SurfContParts, PLIV_surf_cont_parts, PLIV_install_surf_cont_parts>;

// A new record for an object of kind do_type with identifier owner (null:
// empty); ShowOneOnly and GraphHidden on unless PLIV_ShowOneOnly /
// PLIV_GraphHidden is set to anything but "yes" (any case).  Null after a
// message when memory runs out.  Released with PLIV_FreeSurfContStruct.
PLIV_X_SurfCont *PLIV_CreateSurfContStruct(const char *owner, int do_type);
// Releases one reference: a linked record only loses a link; otherwise
// everything it owns and the record (a live information window is warned
// about and left).  Null accepted; returns null.
PLIV_X_SurfCont *PLIV_FreeSurfContStruct(PLIV_X_SurfCont *SurfCont);
// The global mask controller of PLIVg_CF, made on first use, with one more
// link for the caller; null after "Error PLIV_GlobalMaskContStruct: Failed
// to create global mask controller struct" (also without common fields).
PLIV_X_SurfCont *PLIV_GlobalMaskContStruct(const char *owner);
// The object the panel shows (a graph dataset comes back as the graph
// link that shows it); null when none or after an error.
void *PLIV_SurfCont_GetcurDOp(const PLIV_X_SurfCont *SurfCont);
// Sets the object shown: surfaces, volumes, tracts, masks and domains as
// they are, a graph link as its dataset and its variant.  False (slot
// unchanged) for null arguments, a graph dataset (ambiguous) or another
// kind.
bool PLIV_SurfCont_SetcurDOp(PLIV_X_SurfCont *SurfCont, void *DOp);
// The panel label of the object's kind: "Surface", "Volume", "Network",
// "Graph", "Mask", "Not set" for others, "NULL" for null.  Constant text.
const char *PLIV_ObjectKind_Label(const void *ado);
// The controller name of a kind used in field names ("SurfCont",
// "VolCont", "TractCont", "GraphCont", "MaskCont", "CIFTICont", "Cont").
const char *PLIV_do_type_2_contwname(int do_type);
