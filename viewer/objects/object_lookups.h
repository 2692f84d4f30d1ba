// Lookups over a displayable-object vector (PLIVg_DOv or any vector a
// caller passes with its count): existence tests, index and pointer
// finders by identifier code, the first object of a kind, all entries of a
// kind, a finder that also searches the loaded datasets, and a one-line
// description for debugging messages.  Identifier codes match as whole
// texts, byte for byte; the lowest index wins.  Objects are returned as
// stored; the caller does not own them.  Nothing here changes the vector.
#pragma once

#include "viewer/objects/display_objects.h"

// True when a Surface (PLIV_existSO), a VO (PLIV_existVO) or an object of
// the kinds 1, 2, 3, 4, 6, 8, 12, 15, 19 (PLIV_existDO) has the code.  A
// null code warns and gives false; PLIV_existDO warns about every entry of
// another kind it passes.
bool PLIV_existSO(const char *idcode, const PLIV_DO *dov, int N_dov);
bool PLIV_existVO(const char *idcode, const PLIV_DO *dov, int N_dov);
bool PLIV_existDO(const char *idcode, const PLIV_DO *dov, int N_dov);

// Index of the first Surface / VO entry with the code, or -1.
int PLIV_findSO_inDOv(const char *idcode, const PLIV_DO *dov, int N_dov);
int PLIV_findVO_inDOv(const char *idcode, const PLIV_DO *dov, int N_dov);
// The object of the first Surface / VO entry with the code, or null (also
// for a null code, silently).
void *PLIV_findSOp_inDOv(const char *idcode, const PLIV_DO *dov, int N_dov);
void *PLIV_findVOp_inDOv(const char *idcode, const PLIV_DO *dov, int N_dov);
// The object PLIV_whichDO finds, or null.
void *PLIV_whichADOg(const char *idcode, const PLIV_DO *dov, int N_dov);

// The object of the first entry of the kind (Surface, VO, TRACT, MASK),
// its index in *dov_id when given (-1 when none); null when none.  The
// wrappers search PLIVg_DOv.
void *PLIV_findanySOp_inDOv(const PLIV_DO *dov, int N_dov, int *dov_id);
void *PLIV_findanyVOp_inDOv(const PLIV_DO *dov, int N_dov, int *dov_id);
void *PLIV_findanyTDOp_inDOv(const PLIV_DO *dov, int N_dov, int *dov_id);
void *PLIV_findanyMDOp_inDOv(const PLIV_DO *dov, int N_dov, int *dov_id);
void *PLIV_findanySOp(int *dov_id);
void *PLIV_findanyVOp(int *dov_id);
void *PLIV_findanyTDOp(int *dov_id);
void *PLIV_findanyMDOp(int *dov_id);

// A new zero-filled array of max(1000, N_dov) indices holding, in vector
// order, every entry of kind DO_Type; *N found.  The caller frees it.  Null
// (with *N 0) when memory runs out.
int *PLIV_GetDO_Type(const PLIV_DO *dov, int N_dov, int DO_Type, int *N);

// The object with the code, of any kind: a dataset of PLIVg_CF's list first
// (*do_type 20, 21 or 22), else a surface, a volume, any entry of
// PLIVg_DOv; null (and *do_type -1) when none.  A null code gives null and
// leaves *do_type alone.
void *PLIV_find_any_object(const char *idcode, int *do_type);

// "id <code>: <label> <kind>" for an object of PLIVg_DOv found by
// PLIV_whichDO, "id <code> not found in global list.", or "NULL idcode
// passed".  One of ten rotating static buffers: valid for ten more calls;
// not to be freed.
const char *PLIV_DO_dbg_info(const char *idcode);
