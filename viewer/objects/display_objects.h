// The displayable-object vector: every object a viewer can draw, one small
// entry each (object, kind, placement), in the first N slots of a block
// without gaps.  The process keeps one such vector in PLIVg_DOv (count
// PLIVg_N_DOv, 1000 slots); surfaces keep one-entry vectors of attached
// objects.  The vector owns its objects: replacing, removing with release
// and releasing a vector release them by kind.  Indices move when an entry
// is removed (the last entry fills the hole); keepers of indices refresh by
// identifier code.
#pragma once

#include "runtime/upcall_scope.h"
#include "surface/datasets/object_type_names.h"

#define PLIV_MAX_DISPLAYABLE_OBJECTS 1000
// Room for an identifier code in a fixed record, terminating zero included.
#define PLIV_IDCODE_LENGTH 50

// Coordinate types of an entry.
enum PLIV_DO_CoordType { PLIV_SCREEN = 1, PLIV_LOCAL = 2 };

typedef struct PLIV_DO PLIV_DO;

// One entry; a plain value.
struct PLIV_DO {
  void *OP;        // the object; its record starts with its type code
  int ObjectType;  // a displayable-object type code (1..29 when stored)
  int CoordType;   // PLIV_SCREEN: fixed to the screen; PLIV_LOCAL: world
};

#define PLIV_DO_REF_IDCODE_LENGTH 52      // room of a PLIV_DO_Ref code, zero included

// A reference to one displayable object: its index in PLIVg_DOv and its
// identifier code, the durable key from which iDO is recomputed.  Entries
// of a viewer's RegistDO and members of a view state.
typedef struct {
  int iDO;
  char idcode_str[PLIV_DO_REF_IDCODE_LENGTH];
} PLIV_DO_Ref;
// The registry's name for the same record: a PLIV_RegisteredDO's dov_id is
// the iDO field.
typedef PLIV_DO_Ref PLIV_RegisteredDO;

// The process's vector and its used count (null and 0 until the program
// allocates it with PLIV_Alloc_DisplayObject_Struct).  The viewer-state
// code knows the pair as PLIVg_DOv and PLIVg_N_DOv: the same two objects.
extern PLIV_DO *DOv;
extern int N_DOv;
inline PLIV_DO *&PLIVg_DOv = DOv;
inline int &PLIVg_N_DOv = N_DOv;

// Release routine of one kind of object (true when it released it).
typedef bool (*PLIV_DO_releaser)(void *OP);
// The release routines of the kinds of object, one slot per kind.  Every
// kind holds one: by default the surface library's routine for drawn ROIs,
// plain ROIs and tracts, and for any other kind one that leaves the object
// alone (it cannot exist without its module, which installs its routine).
// Surfaces and datasets are freed by the object vector itself; slot 0 is
// no kind and always leaves the object alone.
typedef struct {
  PLIV_DO_releaser by_kind[N_DO_TYPES];
} PLIV_DO_Releasers;
// The record in force (never a null slot), and its installer (a null slot
// takes the kind's default back).  A module installs its kinds' routines
// by taking a copy of the record in force, setting their slots and
// installing the copy; a kind has one owner, and a second, different
// routine for it is reported (runtime/slot_owners.h).
const PLIV_DO_Releasers &PLIV_DO_releasers(void);
void PLIV_install_DO_releasers(const PLIV_DO_Releasers &releasers);
// The routines the kinds hold when nothing is installed for them.
const PLIV_DO_Releasers &PLIV_default_DO_releasers(void);
// Installs the releaser of volume objects (PLIV_FreeVolumeObject, which
// also lets go of the volume's viewer record); the viewer's start-up calls it.
void PLIV_install_volume_object_releaser(void);
// Releasers changed for one scope (the record in force when it began is
// installed again when it ends).
using PLIV_DO_ReleasersScope = ORNU_UpcallScope<PLIV_DO_Releasers, PLIV_DO_releasers, PLIV_install_DO_releasers>;

// A new vector of N uninitialised entries, released with free (or with
// PLIV_Free_Displayable_Object_Vect, which also releases the objects).  Ends
// the program (status 1) when memory runs out.
PLIV_DO *PLIV_Alloc_DisplayObject_Struct(int N);
// Releases the object of one entry by its kind (the entry is left as it
// was: its OP now dangles).  Kinds that cannot be released get their
// message.  Always true.
bool PLIV_Free_Displayable_Object(PLIV_DO *dov);
// Releases the objects of the first N entries in order, then the block
// (null accepted).  Always true.
bool PLIV_Free_Displayable_Object_Vect(PLIV_DO *dov, int N);

// Stores op (kind DO_Type 1..29, coordinate type) in the vector.  A new
// identifier code takes the slot at *N_dov; a stored one is replaced in its
// slot, the old object released (a surface is never replaced this way;
// re-adding the stored object itself only updates its kind and placement).
// False, leaving the vector as it was and the object to the caller, for an
// object without identifier code, a bad kind, a full vector (1000 entries)
// or a surface that exists.
bool PLIV_AddDO(PLIV_DO *dov, int *N_dov, void *op, int DO_Type, int DO_CoordType);
// Removes every entry holding op (releasing it first when Free_op is set),
// the last entry moving into each freed slot, then refreshes the viewers'
// registered-object lists and their view states' member lists (both always
// run).  False when op was not in the vector (nothing else done) or when a
// refresh failed; *removed (when given) tells the two apart: true once op
// left the vector (and was released when Free_op was set).
bool PLIV_RemoveDO(PLIV_DO *dov, int *N_dov, void *op, int Free_op, bool *removed = nullptr);
// Index of the first entry, of any kind, whose object has identifier code
// idcode (exact text); -1 when none or for null arguments.  Untyped
// entries are skipped with the warning "Strange, no type for DO".
int PLIV_FindDOi_byID(const PLIV_DO *dov, int N_dov, const char *idcode);
// Index of the first entry of the kinds that carry their own idcode_str
// (1, 2, 3, 4, 6, 8, 12, 15, 19, 23, 24, 25, 29) whose code is idcode; -1
// when none.  Every entry of another kind is warned about; a null code or
// "~" warns and gives -1.
int PLIV_whichDO(const char *idcode, const PLIV_DO *dov, int N_dov);

// Refreshes a registered-object list against PLIVg_DOv: each entry gets
// the current index of its object (looked up by identifier code among
// objects of every kind); entries whose object is gone are dropped (the
// last entry moves into their place).  False for null arguments.
bool PLIV_RegistDO_Refresh(PLIV_RegisteredDO *RegistDO, int *N_DO);
// Refreshes the registered-object list of every viewer of PLIVg_SVv in
// order (PLIV_SV_RegisteredDO_Refresh); true unless one refresh failed,
// true without viewers.
bool PLIV_AllSV_RegisteredDO_Refresh(void);
