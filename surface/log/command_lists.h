// Engine command records and the command lists through which surface and
// viewer code asks the viewer command engine to act.
//
//   DList *list = PLIV_CreateList();
//   EngineData *ed = PLIV_InitializeEngineListData(SE_Redisplay);
//   DListElmt *el = PLIV_RegisterEngineListCommand(list, ed, SEF_Empty, nullptr, SES_Pliv, nullptr, false,
//                                                  SEI_AtTail, nullptr);
//   PLIV_RegisterEngineListCommand(list, ed, SEF_i, &value, SES_Pliv, nullptr, false, SEI_In, el);
//   PLIV_run_engine(&list);   // consumes the list and clears the pointer
//
// A list owns its elements and, through its destructor, their records; a
// record owns its by-value copies.  Pointer fields (Srcp, ip, fp, cp, vp,
// ngr, nel and matrices or vectors passed by pointer) are borrowed.
#pragma once

#include <cstdio>

#include "surface/log/engine_command_codes.h"
#include "surface/log/engine_field_codes.h"
#include "surface/log/lists.h"

// The longest text a record's s holds, with its terminator.
#define PLIV_MAX_STRING_LENGTH 1000

typedef struct {
  int n;
  int *v;
} PLIV_IntVector;

typedef struct {
  int n;
  float *v;
} PLIV_FloatVector;

// One command.  A field's _destination is 0 while it is unset and the
// record's CommandCode once filled (a set field cannot be filled again);
// _source is the Src of the call that filled it; _owned is 1 when the
// record holds a private copy.
typedef struct {
  int CommandCode;
  void *Srcp;
  int Src;

  float fv3[3];
  int fv3_destination, fv3_source;
  int iv3[3];
  int iv3_destination, iv3_source;
  float fv15[15];
  int fv15_destination, fv15_source;
  float fv200[200];
  int fv200_destination, fv200_source;
  int iv15[15];
  int iv15_destination, iv15_source;
  int iv200[200];
  int iv200_destination, iv200_source;
  int i;
  int i_destination, i_source;
  float f;
  int f_destination, f_source;
  char s[PLIV_MAX_STRING_LENGTH];
  int s_destination, s_source;
  int *ip;
  int ip_destination;
  float *fp;
  int fp_destination;
  char *cp;
  int cp_destination;
  float **fm;
  unsigned char fm_owned;
  int fm_destination, fm_source;
  int **im;
  unsigned char im_owned;
  int im_destination, im_source;
  PLIV_IntVector *ivec;
  unsigned char ivec_owned;
  int ivec_destination, ivec_source;
  PLIV_FloatVector *fvec;
  unsigned char fvec_owned;
  int fvec_destination, fvec_source;
  void *vp;
  int vp_destination, vp_source;
  int N_rows, N_cols;  // dimensions of fm and im, set before registering a matrix by value
  void *ngr;           // a markup group
  int ngr_destination;
  void *nel;  // a markup element
  int nel_destination;

  // Rows of the private copies of fm and im, so that they are released in
  // full even when N_rows is changed afterwards.
  int fm_owned_rows, im_owned_rows;
} EngineData;

// Where PLIV_RegisterEngineListCommand places a record.
typedef enum {
  SEI_AtHead = 1,  // before the head; returns the new head
  SEI_AtTail = 2,  // after the tail; returns the new tail
  SEI_BeforeElement = 3,
  SEI_AfterElement = 4,
  SEI_In = 5  // Element already holds the record: only add a field
} PLIV_ENGINE_INSERT_LOCATION;

// A new empty command list (destructor PLIV_FreeEngineListData), or null
// with a message.
DList *PLIV_CreateList(void);

// A new record for command code 1 to 91 with every field unset and s
// "NOTHING", or null with a message (0 and 92 are refused).  Owned by the
// caller until a list holds it.
EngineData *PLIV_InitializeEngineListData(int CommandCode);

// Fills field Fld of ED from FldValp and places ED in the list at
// InsertAt (Element for SEI_BeforeElement, SEI_AfterElement and SEI_In).
// PassByPointer (only SEF_fm, SEF_im, SEF_ivec, SEF_fvec) stores the
// caller's matrix or vector instead of a copy.  Returns the element that
// holds ED, or null with a message on any failure; a record that did not
// get into a list stays the caller's (free it with PLIV_FreeEngineListData).
DListElmt *PLIV_RegisterEngineListCommand(DList *list, EngineData *ED, int Fld, void *FldValp, int Src, void *Srcp,
                                          bool PassByPointer, int InsertAt, DListElmt *Element);

// Unlinks element from the list and frees its record; false with a message
// on failure.
bool PLIV_ReleaseEngineListElement(DList *list, DListElmt *element);
// Frees a record (EngineData *) and the copies it owns, never borrowed
// pointers; the lists' element destructor.  Null warns.
void PLIV_FreeEngineListData(void *ED);

// Frees an empty list and returns null; a list that still holds elements is
// reported and returned unchanged.
DList *PLIV_DestroyList(DList *list);
// Frees any list of the surface library with its elements (through the
// list's destructor) and returns null; null does nothing.
DList *PLIV_EmptyDestroyList(DList *list);

// Prints the command names of the list on stream (standard output when
// null).
void PLIV_ShowList(DList *list, FILE *stream);
// The CommandCode of the head's record, 0 for an empty list; the list is
// not changed.
int PLIV_GetListNextCommand(DList *list);

// Retired: each prints which routine to use instead and returns false.
bool PLIV_RegisterEngineData(void);
bool PLIV_FreeEngineData(void);
bool PLIV_ReleaseEngineData(void);
