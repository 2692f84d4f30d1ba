// Mask objects: one or more boxes or balls of one type placed in the
// viewer's space, each a centre and three half-dimensions, drawn through a
// surface built from the shapes with a dimmed colour and a transparency
// mode.  Every mask carries a one-letter variable name for mask
// expressions (surface/objects/mask_object_parameters.h).
//
//   PLIV_MaskDO *mdo = PLIV_Alloc_MaskDO(1, "msk0", "msk0", NULL, 1);
//   ... fill mtype, cen, hdim, init_col ..., PLIV_AddMaskSaux(mdo);
//   PLIV_AccessorizeMDO(mdo);  // builds mdo->SO
//   PLIV_free_MaskDO(mdo);
//
// The box and ball surfaces come from their builders, which a module above
// installs in PLIV_object_upcalls().mask_surfaces; so do the mask controller and the
// pick result of the auxiliary record and the emptying of its update list
// (PLIV_object_upcalls().mask_saux).  Without them no surface, controller or pick
// result is made and the update list is left (nothing opens a display).
#pragma once

#include "surface/log/lists.h"
#include "surface/objects/surface_object.h"

#define PLIV_MASK_TYPE_LENGTH 64

struct PLIV_MaskDO {
  int do_type;  // 25 (MASK)
  char *idcode_str;
  char *Label;  // may be null
  void *Saux;   // PLIV_MASK_SAUX once PLIV_AddMaskSaux ran
  void (*FreeSaux)(void *Saux);
  char *Parent_idcode_str;            // object the mask is attached to, or null
  int Parent_datum_index;             // node of the parent where it was placed; -1 none
  char mtype[PLIV_MASK_TYPE_LENGTH];  // "cube", "box", "ball", "sphere", ...
  int N_obj;
  float *cen;              // 3 per shape
  float *hdim;             // 3 per shape
  float *init_cen;         // 3 per shape
  float *init_hdim;        // 3 per shape
  PLIV_SurfaceObject *SO;  // the drawing surface, owned; may be null
  float *init_col;         // 4 per shape (r, g, b, a), or null
  float dim;               // dimming of r, g, b
  float *dcolv;            // 4 per shape: init_col r, g, b times dim, a; or null
  char varname[2];         // 'a'..'z' or empty
  int trans;               // transparency mode 0..17
  float drop_xyz[3];
  int has_drop_xyz;
};
typedef struct PLIV_MaskDO PLIV_MaskDO;

// The viewer's auxiliary record of a mask.
#define PLIV_MASK_SAUX_OVERLAYS 50
typedef struct {
  DList *DisplayUpdates;     // elements released with free
  void *DOCont;              // the mask controller, or null
  void *PR;                  // the pick result, or null
  PLIV_OVERLAYS **Overlays;  // PLIV_MASK_SAUX_OVERLAYS slots
  int N_Overlays;
} PLIV_MASK_SAUX;

// Builders of the drawing surfaces: (half-dimensions, centres, colours or
// null, number of shapes) -> new surface or null.  By default the box and
// ball surfaces of surface/objects/box_ball_surfaces.h; null entries: none.
typedef struct {
  PLIV_SurfaceObject *(*box)(float *hdim, float *cen, float *col, int n);
  PLIV_SurfaceObject *(*ball)(float *hdim, float *cen, float *col, int n);
} PLIV_MaskSurfaceBuilders;
// The default builders: the box and ball surfaces of box_ball_surfaces.h.
PLIV_SurfaceObject *PLIV_mask_box_builder(float *hdim, float *cen, float *col, int n);
PLIV_SurfaceObject *PLIV_mask_ball_builder(float *hdim, float *cen, float *col, int n);

// Makers and releasers of the viewer parts of the auxiliary record.  The
// controller maker gets the mask's identifier code.  Null entries: the
// part is not made (or, for a releaser, a present part is left).
// empty_update_list empties a display-update list (el null: every
// element), as the viewer's drawing does; without it the list is left.
typedef struct {
  void *(*new_controller)(const char *idcode);
  void (*free_controller)(void *DOCont);
  void *(*new_pick_result)(void);
  void (*free_pick_result)(void *PR);
  bool (*empty_update_list)(DList *dl, DListElmt *el);
} PLIV_MaskSauxParts;

// A new mask of N_obj shapes: do_type 25, dim 0.5, trans 9, no parent
// datum, zeroed geometry arrays (when N_obj >= 1) and colour arrays (when
// also with_colour).  Identifier code: the hash of hash_name (else label,
// else "NULL_") followed by "_" and the parent code, or by "NULL" without
// one.  Label and parent code are copied.  Null (with "Error %s: Failed to
// allocate for MDO") when memory runs out.  Released with PLIV_free_MaskDO.
PLIV_MaskDO *PLIV_Alloc_MaskDO(int N_obj, const char *label, const char *hash_name, const char *parent_idcode,
                               int with_colour);
// Releases the mask, its arrays and texts, its surface and its auxiliary
// record (through FreeSaux).  Null is ignored.
void PLIV_free_MaskDO(PLIV_MaskDO *mdo);
// PLIV_free_MaskDO in the form the object vector's release table takes
// (its routine for kind 25); always true.
bool PLIV_free_MaskDO_object(void *OP);
// Gives the mask its auxiliary record (or completes an existing one).
// False, with "NULL input", for null.
bool PLIV_AddMaskSaux(PLIV_MaskDO *mdo);
// Releases a PLIV_MASK_SAUX (the FreeSaux of masks).  Null is ignored.
void PLIV_Free_Saux(void *saux);

// Rebuilds mdo->SO from the shapes ("box"/"cube" or "ball"/"sphere",
// letter case ignored) and gives it the mask's transparency mode.  False
// after a message: null mask, a type not drawable (old surface kept) or a
// failed build (the mask has no surface then).
bool PLIV_AccessorizeMDO(PLIV_MaskDO *mdo);

// Field setters; none rebuilds the surface or prints anything.
// col null: every shape takes shape 0's colour; dim_fac >= 0 is stored in
// dim first.  False for null, for no colour and a negative factor, or a
// mask without colour arrays (nothing changed).
bool PLIV_Set_MaskDO_Color(PLIV_MaskDO *mdo, const float *col, float dim_fac);
// Alpha of every shape in init_col and dcolv; false without colour arrays.
bool PLIV_Set_MaskDO_Alpha(PLIV_MaskDO *mdo, float alpha);
// trans and the surface's TransMode; false (trans kept) without surface.
bool PLIV_Set_MaskDO_Trans(PLIV_MaskDO *mdo, int trans);
// hdim / init_hdim / cen of every shape from three floats.
bool PLIV_Set_MaskDO_Dim(PLIV_MaskDO *mdo, const float *hdim);
bool PLIV_Set_MaskDO_InitDim(PLIV_MaskDO *mdo, const float *hdim);
bool PLIV_Set_MaskDO_Cen(PLIV_MaskDO *mdo, const float *cen);
// Label replaced by a copy; mtype by the text cut to 62 characters.
bool PLIV_Set_MaskDO_Label(PLIV_MaskDO *mdo, const char *label);
bool PLIV_Set_MaskDO_Type(PLIV_MaskDO *mdo, const char *mtype);

// Parent code (copied) and datum; a null code clears both (datum -1).
// False for a null mask.
bool PLIV_MDO_SetParent(PLIV_MaskDO *mdo, const char *parent_idcode, int datum_index);
// Point where the mask was dropped; null clears it.  False for null mask.
bool PLIV_MDO_SetDropXYZ(PLIV_MaskDO *mdo, const float *xyz);

// Mean centre of the shapes into out (3 floats), or into the next of ten
// result buffers when out is null; 0, 0, 0 for a null mask, not a number
// for a mask of no shapes.
float *PLIV_MDO_Center(const PLIV_MaskDO *mdo, float *out);
// Bounds min x, max x, min y, max y, min z, max z into out or the next of
// ten result buffers: -20..20 on each axis for a null mask; from the shapes
// for types beginning with 'b' or 'c', from the surface for 's'; the empty
// range (1e24, -1e24) after an error otherwise.
float *PLIV_MDO_XYZ_Range(const PLIV_MaskDO *mdo, float *out);
