// Small text files of the mapping tools: per-node colour files, the ascii
// surface format of FreeSurfer, the surface lines of a specification file,
// and a column-selecting reader and a writer of numeric 1-D tables.  Like
// the tools they serve, these end the program (status 1) after a message
// when a file cannot be opened, memory cannot be had or a column is missing.
//
//   float *rgb = PLIV_readColor(SO->N_Node, "lh.col");   ... free(rgb);
#pragma once

struct PLIV_SurfaceObject;

typedef struct {
  char SurfaceFormat[100];
  char SurfaceType[100];
  char FreeSurferSurface[500];
  char LocalDomainParent[500];
  char SurfaceState[100];
  char EmbedDimension[100];
} PLIV_SpecSurfEntry;

typedef struct {
  int N_Row;
  int *NodeIndex;  // per row the node-index column, or the row number
  int *IntA;       // info column 1 (0 when not requested)
  int *IntTriple;  // 3 per row: info columns 2, 3, 4
  int *IntB;       // info column 5
  float *Values;   // value column j of row r at j * N_Row + r
} PLIV_1dData;

// Colours (3 floats per node, the caller frees them) from a file of lines
// "index sep r ws g ws b"; line k fills colour k.  Lines past the node
// count are ignored with a warning.
float *PLIV_readColor(int numNodes, const char *colFile);
// Writes "%d\t%f\t%f\t%f\n" per node (index from `index` or the node number).
void PLIV_writeColorFile(const float *array, int numNode, const int *index, const char *fileNm);
// Writes the surface in FreeSurfer's ascii form with first line "#<firstLine>".
void PLIV_writeFSfile(const PLIV_SurfaceObject *SO, const char *firstLine, const char *fileNm);
// Writes the group, state definitions and one NewSurface block per entry.
void PLIV_writeSpecFile(const PLIV_SpecSurfEntry *surfaces, int numSurf, const char *program, const char *group,
                        const char *specFileNm, const char *histnote);

// A new empty record, or null after a message.
PLIV_1dData *PLIV_Create_1dData(void);
// Frees the record and its arrays; null is accepted.  Returns true.
bool PLIV_Free_1dData(PLIV_1dData *data);
// Reads the requested columns (i_colm[0] of them, numbers in i_colm[1..];
// icolm_info[0..5]: node index, IntA, IntTriple x3, IntB; others are value
// columns) of the data rows of fileNm into data (whose arrays it replaces).
// At most 500,000 rows; the rows end at a later "#" line.
void PLIV_read1D(const char *fileNm, const int *i_colm, const int *icolm_info, PLIV_1dData *data);
// Writes size[0] rows of size[1] values ("%10f   " each), row index[r] of
// array after "%10d   " index[r] when index is given (array must hold
// every row an index names); firstLine first.
void PLIV_write1D(const int *size, const float *array, const int *index, const char *firstLine, const char *outFileNm);
