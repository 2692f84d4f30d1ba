// The colour map of the surface library: an ordered list of colours, row 0
// the colour of the lowest values, with optional row names, pane fractions
// and integer keys (label maps).  A map owns everything it points to.
//
//   PLIV_COLOR_MAP *cm = ...;         // made by a builder or a reader
//   PLIV_Free_ColorMap(cm);
#pragma once

struct PLIV_SurfaceObject;

// Key-to-row look-up of a label map's `idvec` (opaque; owned by the map).
typedef struct PLIV_CmapKeyHash PLIV_CmapKeyHash;

typedef struct PLIV_ColorMap {
  float **M;                          // N_Col rows of N_Comp floats in 0..1 (PLIV_allocate2D)
  char **cname;                       // N_Col owned names, or null
  int N_Col;                          // number of rows
  int N_Comp;                         // components per row (4: red, green, blue, alpha)
  float *frac;                        // N_Col pane fractions, or null
  float top_frac;                     // top pane fraction; 0 when not set
  int Sgn;                            // +1 positive values, -1 both signs, 0 not set
  char *Name;                         // owned name
  struct PLIV_SurfaceObject *bar_SO;  // colour bar surface, or null (owned)
  float M0[4];                        // copy of row 0
  unsigned char flipped;
  int *idvec;             // N_Col keys, or null
  PLIV_CmapKeyHash *chd;  // key hash of idvec, or null
} PLIV_COLOR_MAP;

// Releases the map's key hash and sets `chd` to null.  True, also for a
// null map or one without a hash.
bool PLIV_DestroyCmapHash(PLIV_COLOR_MAP *SM);

// Releases the map and everything it owns.  A null map is ignored.
void PLIV_Free_ColorMap(PLIV_COLOR_MAP *SM);
