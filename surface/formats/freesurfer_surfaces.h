// FreeSurfer surfaces: the mesh record the FreeSurfer readers fill, the
// readers of the ASCII surface and patch files and of the big-endian binary
// triangle-surface file, and the writers of the ASCII surface and patch.
//
//   PLIV_FreeSurferMesh *FS = PLIV_New_FreeSurfer();
//   if (PLIV_FreeSurfer_ReadBin_eng("lh.white", FS, 0)) ... use FS->NodeList ...
//   PLIV_Free_FreeSurfer(FS);
//
// Every reader checks the counts, every number and every triangle index
// against the node count, and fails (false, after a message naming the
// file) on anything that does not parse: it never returns a partly filled
// mesh as success.
#pragma once

#include <cstdio>

#define PLIV_FS_MAX_NAME_LENGTH 500
#define PLIV_FS_MAX_COMMENT_LENGTH 1000

struct PLIV_SurfaceObject;

typedef struct {
  char name[PLIV_FS_MAX_NAME_LENGTH];  // the file name read (cut to 499 characters)
  int N_Node;
  int *NodeId;      // N_Node identifiers (the node's index after reading)
  float *NodeList;  // 3 x N_Node coordinates
  int N_FaceSet;
  int *FaceSetList;                          // 3 x N_FaceSet node indices
  char comment[PLIV_FS_MAX_COMMENT_LENGTH];  // the "#" first line with its newline, or empty
  bool isPatch;                              // the comment holds the word "patch"
  int *FaceSetIndexInParent;                 // patches: N_FaceSet parent triangle indices; else null
} PLIV_FreeSurferMesh;

// A new zero-filled record (null when memory runs out); release with
// PLIV_Free_FreeSurfer.
PLIV_FreeSurferMesh *PLIV_New_FreeSurfer(void);
// Releases the record and every array it holds (null accepted); true.
bool PLIV_Free_FreeSurfer(PLIV_FreeSurferMesh *FS);
// A summary of the record on out (standard output when null).
void PLIV_Show_FreeSurfer(const PLIV_FreeSurferMesh *FS, FILE *out);

// Reads an ASCII surface or patch (a patch when the first line is a "#"
// comment holding "patch") into the caller's zero-filled record.  True on
// success; false after a message otherwise, the record keeping what was
// filled (release it with PLIV_Free_FreeSurfer).  A patch's nodes are laid
// out in the parent's numbering: N_Node is one more than the largest node
// index of its triangles and nodes not in the patch are at (0, 0, 0).
bool PLIV_FreeSurfer_Read_eng(const char *f_name, PLIV_FreeSurferMesh *FS, int debug);
// PLIV_FreeSurfer_Read_eng with debug level 1.
bool PLIV_FreeSurfer_Read(const char *f_name, PLIV_FreeSurferMesh *FS);
// Reads a big-endian binary triangle surface into the caller's zero-filled
// record (N_Node, NodeList, N_FaceSet and FaceSetList only).  A file that
// ends early leaves both lists null.
bool PLIV_FreeSurfer_ReadBin_eng(const char *f_name, PLIV_FreeSurferMesh *FS, int debug);

// Writes the surface as an ASCII FreeSurfer surface with the first line
// "#" + firstLine ("#!ascii version of FreeSurfer surface" when null).
// Refuses an existing file unless overwriting is allowed, and surfaces
// whose NodeDim or FaceSetDim is not 3.  True when written.
bool PLIV_FS_Write(const char *fileNm, const PLIV_SurfaceObject *SO, const char *firstLine);
// Writes the patch (its triangles use the parent's node numbering) as an
// ASCII FreeSurfer patch with firstLine as the whole first line (a default
// from the patch's label when null).  The parent must hold its edge list.
// Triangles the parent does not contain are skipped with a warning and are
// not counted in the header.  True when written.
bool PLIV_FreeSurfer_WritePatch(const char *fileNm, PLIV_SurfaceObject *SO, const char *firstLine,
                                const PLIV_SurfaceObject *SOparent);
