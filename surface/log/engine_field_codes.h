// The argument fields of an engine command record and the sources of a
// request, as callers of PLIV_RegisterEngineListCommand name them, with the
// lookups between codes and names.  The lookups never fail and never print.
#pragma once

// Engine field codes: 0 no field (the call only places the record), 1 to
// 19 the argument fields of EngineData, 20 the bad code of an unknown name.
typedef enum {
  SEF_Empty = 0,
  SEF_fm = 1,
  SEF_im = 2,
  SEF_fv3 = 3,
  SEF_iv3 = 4,
  SEF_fv15 = 5,
  SEF_iv15 = 6,
  SEF_i = 7,
  SEF_f = 8,
  SEF_s = 9,
  SEF_vp = 10,
  SEF_cp = 11,
  SEF_fp = 12,
  SEF_ip = 13,
  SEF_iv200 = 14,
  SEF_fv200 = 15,
  SEF_ivec = 16,
  SEF_fvec = 17,
  SEF_ngr = 18,
  SEF_nel = 19,
  SEF_BadCode = 20
} PLIV_ENGINE_FIELD_CODE;

// Engine source codes: where a request comes from.
typedef enum {
  SES_Empty = 0,
  SES_Ornu = 1,          // the volume viewer program
  SES_Pliv = 2,          // the surface library and viewer code itself
  SES_PlivWidget = 3,    // a widget callback of the viewer
  SES_PlivFromOrnu = 4,  // acting on data received from the volume viewer
  SES_PlivFromAny = 5,   // acting on a request from any other program
  SES_Unknown = 6
} PLIV_ENGINE_SOURCE;

// The code of a field name (non-null): the empty text gives 0, an exact,
// case-sensitive match 1 to 19, anything else SEF_BadCode (20).
int PLIV_EngineFieldCode(const char *name);
// The name of a field code (constant text); "Unknown" outside 1 to 19.
const char *PLIV_EngineFieldString(int code);

// The code of a source name (non-null): the empty text gives 0, an exact,
// case-sensitive match 1 to 6, anything else SES_Unknown (6).
int PLIV_EngineSourceCode(const char *name);
// Writes the name of a source code into buffer (non-null, at least
// PLIV_SOURCE_NAME_SIZE bytes): "" for 0, the name for 1 to 6,
// "Undetermined flag" otherwise.
#define PLIV_SOURCE_NAME_SIZE 18
void PLIV_EngineSourceString(char *buffer, int code);
