// The object-controller record: the state of the controller panel of one
// displayable object (surface, volume, tract network, graph dataset, mask,
// multi-domain object), made with the object long before any window
// exists.  Its widgets stay null until a controller window is built; its
// table, slice and volume-rendering fields are made by the panel module
// through the field hooks (null without it).  Owners that share one record
// (the global mask controller) hold links counted in N_links.
#pragma once

#include "surface/datasets/linked_records.h"
#include "viewer/common_fields.h"
#include "viewer/menu_widget.h"

#define PLIV_LINKED_SURF_CONT 5   // LinkedPtrType of a controller record
#define PLIV_N_ARROW_FIELDS 8
#define PLIV_N_CONT_TABLES 13
#define PLIV_N_CONT_MODE_MENUS 3
#define PLIV_N_CONT_PANEL_MENUS 16

// The colour-bar rendering state of a panel.
typedef struct {
  float FOV;              // 28.07249 degrees at creation
  float translateVec[3];
  float currentQuat[4];
} PLIV_CmapRender;

// Fields in their fixed order; the first four are the shared-record header.
struct PLIV_X_SurfCont {
  int do_type;            // kind of the owner object
  int LinkedPtrType;      // PLIV_LINKED_SURF_CONT
  int N_links;
  char owner_id[PLIV_OWNER_ID_SIZE];
  void *Nelvost_TextShell;  // information window; null headless
  PLIV_ARROW_TEXT_FIELD *ArrowFields[PLIV_N_ARROW_FIELDS];
  // Table fields, in the order of PLIV_SurfCont_TableNames.
  void *Tables[PLIV_N_CONT_TABLES];
  void *Ax_slc, *Sa_slc, *Co_slc;  // slice fields
  void *VR;                        // volume-rendering field
  PLIV_MENU_WIDGET *PanelMenus[PLIV_N_CONT_PANEL_MENUS];  // option menus of the panel builders
  PLIV_MENU_WIDGET *ModeMenus[PLIV_N_CONT_MODE_MENUS];    // 6, 5 and 4 slots, made with the record
  void *ChooserList;
  unsigned char ShowOneOnly;
  unsigned char GraphHidden;
  void **CurrentObjectSlot;  // the object the panel shows (one slot)
  char *CurrentVariant;      // variant of the graph object shown, or null
  PLIV_CmapRender *CmapRender;
  PLIV_Widget TLS;           // the panel's top-level widget; null headless
  void *curColPlane;         // the colour plane the panel shows (a PLIV_OVERLAYS, not owned); null when none
};

// The names of the thirteen table fields (SetRangeTable, RangeTable,
// MaskTable, ...), indices into Tables.
extern const char *const PLIV_SurfCont_TableNames[PLIV_N_CONT_TABLES];

// Makers and releasers of the panel fields, from the panel module.  A
// maker gets the field's full name ("<controller name>-><field>").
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
} PLIV_SurfContParts;
void PLIV_set_surf_cont_parts(const PLIV_SurfContParts *parts);  // null removes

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
