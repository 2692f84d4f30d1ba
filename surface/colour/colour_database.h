// The colour database of the surface programs: named colours and colour
// maps kept by name.  The database owns every map in CMv; a map handed to
// PLIV_Add_ColorMap belongs to it from then on.  The vectors may move on an
// addition, so each adding routine returns the vector to use from then on.
//
//   db->Cv = PLIV_Add_Color("teal", 0, 0.5f, 0.5f, 1, db->Cv, &db->N_cols);
//   db->CMv = PLIV_Add_ColorMap(cm, db->CMv, &db->N_maps);
//   int i = PLIV_Find_ColorMap("teal_map", db->CMv, db->N_maps, -2);
//
// The process's database lives in one slot (PLIV_ColorDb_Get), built on
// first need by the standard-map lookups and released by
// PLIV_ColorDb_Release.
#pragma once

#include "surface/colour/colour_map_record.h"

#define PLIV_MAX_COLOR_NAME 50

typedef struct {
  float rgba[4];                   // red, green, blue, alpha; rgb all -1: no colour
  char Name[PLIV_MAX_COLOR_NAME];  // compared exactly
} PLIV_NAMED_COLOR;

typedef struct PLIV_ColorDatabase {
  PLIV_COLOR_MAP **CMv;  // N_maps maps (entries may be null), in order of first addition
  int N_maps;
  PLIV_NAMED_COLOR *Cv;  // N_cols named colours, in order of first addition
  int N_cols;
} PLIV_ORNU_COLORS;

// Adds or replaces (same name: values replaced in place) a named colour.
// Returns the vector after the addition; *N_cols is updated.  Refused
// (vector unchanged, message) for components outside 0..1 other than the
// no-colour value rgb -1, or a name of 50 characters or more.
PLIV_NAMED_COLOR *PLIV_Add_Color(const char *Name, float r, float g, float b, float a, PLIV_NAMED_COLOR *Cv,
                                 int *N_cols);

// Index of the first colour named exactly `Name`, or -1 (warning for a
// null vector).
int PLIV_Find_Color(const char *Name, const PLIV_NAMED_COLOR *Cv, int N_cols);

// Adds a map (taking ownership) or replaces, in place, the map of the same
// Name and Sgn (the old one is freed).  Returns the vector after the
// addition; *N_maps is updated.  A null map warns and changes nothing.
PLIV_COLOR_MAP **PLIV_Add_ColorMap(PLIV_COLOR_MAP *CM, PLIV_COLOR_MAP **CMv, int *N_maps);

// Index of the first map named exactly `Name` whose Sgn equals `sgn`
// (-2: any sign), or -1 (warning for a null vector).
int PLIV_Find_ColorMap(const char *Name, PLIV_COLOR_MAP *const *CMv, int N_maps, int sgn);

// Frees every map, both vectors and the record.  Null is ignored.
void PLIV_DestroyOrnuColors(PLIV_ORNU_COLORS *db);

// The process's colour database, or null before it is built.  The slot
// owns it.
PLIV_ORNU_COLORS *PLIV_ColorDb_Get(void);
// Stores `db` in the slot (releasing a different database held there).
void PLIV_ColorDb_Set(PLIV_ORNU_COLORS *db);
// Releases the process's database and empties the slot.
void PLIV_ColorDb_Release(void);
