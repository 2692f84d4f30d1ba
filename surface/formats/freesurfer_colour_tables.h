// FreeSurfer colour tables: label number, name and colour of each bin of a
// parcellation; the reader of FreeSurfer's colour look-up table text file
// (default $FREESURFER_HOME/FreeSurferColorLUT.txt); and the conversion of a
// table into a colour map keyed by label numbers or annotation values
// (r + 256 g + 65536 b).
//
//   PLIV_FS_ColorTable *ct = nullptr;
//   if (PLIV_readFScolorLUT("MyLUT.txt", &ct)) { ... }
//   PLIV_FreeFS_ColorTable(ct);
#pragma once

#include <cstdio>

#include "surface/colour/colour_map_record.h"

// Characters of a bin's name that are kept.
#define PLIV_FS_CT_NAME_KEEP 48

typedef struct {
  int iLabel;     // label number (bin index for a table of an annotation file)
  int r, g, b;    // 0..255
  int flag;       // fourth value of the bin (transparency), carried only
  char name[52];  // the label's name, NUL-terminated
} PLIV_FS_ColorTableEntry;

// iLabel-to-bin look-up (opaque; owned by the table).
typedef struct PLIV_FS_LabelHash PLIV_FS_LabelHash;

typedef struct {
  char *fname;                    // file the table came from
  int nbins;                      // number of bins
  PLIV_FS_ColorTableEntry *bins;  // nbins bins in file order
  PLIV_FS_LabelHash *labelHash;   // iLabel -> bin index, or null
} PLIV_FS_ColorTable;

// No table: a new table of `nbins` zero-filled bins and an empty fname
// with room for `flen` + 1 characters.  With a table: its bins resized to
// `nbins` (added bins zero-filled), an existing hash released after
// "Wiping out old hash"; fname unchanged.  Null (nothing left allocated;
// a given table is unchanged) after "Failed to allocate for ct" or "Failed
// to allocate for ct fields".
PLIV_FS_ColorTable *PLIV_CreateFS_ColorTable(int nbins, int flen, PLIV_FS_ColorTable *ct);

// Releases the table with its bins, name and hash; null is accepted.
// Returns null.
PLIV_FS_ColorTable *PLIV_FreeFS_ColorTable(PLIV_FS_ColorTable *ct);

// (Re)builds the hash of the table's bins in bin order.  A repeated iLabel
// gives "iLabel %d already in hash table!" and stays out of the hash; the
// result is then false.  With stop_at_first the build ends at the first
// repeat (the table reader's rule); without it every repeat is reported.
bool PLIV_FS_ColorTable_BuildHash(PLIV_FS_ColorTable *ct, bool stop_at_first = false);

// The bin index of label `iLabel` through the hash, or -1.
int PLIV_FS_ColorTable_FindLabel(const PLIV_FS_ColorTable *ct, int iLabel);

// A new listing of the table (the caller frees it): "NULL ct", or
// "FS fname: %s\nnbins: %d\n" then "bin[%d]: %d   %d %d %d %d : %s\n" per
// bin, or "NULL bins\n".
char *PLIV_FS_ColorTable_Info(PLIV_FS_ColorTable *ct);

// Prints the listing and a newline on `out` (standard output when null).
// False after "Failed in PLIV_FS_ColorTable_Info".
bool PLIV_Show_FS_ColorTable(PLIV_FS_ColorTable *ct, FILE *out);

// Reads a colour look-up table file (`fname`, or the default file under
// FREESURFER_HOME when null) into a new table stored in *ctp, which must
// hold null.  Colours written as fractions of 1 (every value below 1.1) are
// scaled to 0..255.  False after a message naming the file; when the file
// was opened but is bad, *ctp still receives what was read (the caller
// frees it), otherwise it stays null.
bool PLIV_readFScolorLUT(const char *fname, PLIV_FS_ColorTable **ctp);

// Reads the look-up table file and converts it (see below); the table is
// released.  Null after "Failed baby, failed." or a failed conversion.
PLIV_COLOR_MAP *PLIV_FScolutToColorMap(const char *fname, int lbl1, int lbl2, int show, int idbase);

// A new colour map (caller frees with PLIV_Free_ColorMap) of labels S..E:
// S the first label (lbl1 < 0: bin 0's label), E the last (lbl2 < 0 or
// not reached: the last bin's label).  Row L - S holds the bin of label L
// (r/255, g/255, b/255, 1), its name and key (iLabel when idbase is not 0,
// else the annotation value), or grey 0.54321 with alpha 0, "undefined",
// key 0.  Name: the file name without directory and extension and
// "-S_E".  Null after "NULL input", "Could not find start" or, for E below
// S, "Last label %d below first label %d".
PLIV_COLOR_MAP *PLIV_FScolutToColorMap_eng(PLIV_FS_ColorTable *ct, int lbl1, int lbl2, int show, int idbase);
