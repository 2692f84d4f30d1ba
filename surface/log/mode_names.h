// Names of small surface-library modes and relations: the colour-mixing
// mode, the kinship of two surfaces' domains, and the draw-mask modes of
// the displayable objects.  All return constant text that the caller
// neither modifies nor frees; none prints.
#pragma once

// 0 "ORIG", 1 "MOD1", -1 "BadMode", anything else "VeryBadMode".
const char *PLIV_ColMixModeString(int mode);

// The explanation of a kinship code, -1 to 9 ("Code Error" for -1);
// "Should not see this" for any other value.
const char *PLIV_DomainKinships_String(int code);

// Draw-mask modes: 0 all objects, 1 to 3 the cross-hair node and three, two
// or one layers of neighbours, 4 the node alone, 5 nothing; 6 is the count
// of modes and -1 an error.
typedef enum {
  SW_DrawMask_err = -1,
  SW_DrawMask_All = 0,
  SW_DrawMask_Node3 = 1,
  SW_DrawMask_Node2 = 2,
  SW_DrawMask_Node1 = 3,
  SW_DrawMask_Node = 4,
  SW_DrawMask_Nothing = 5,
  SW_N_DrawMask = 6
} PLIV_DO_DRAW_MASK;

// The long label of a mode ("All DOs", "node + 3 Neighb. Layers", ...) and
// its keyword ("all", "node+3", ...); "errerrerr" outside -1 to 6.
const char *PLIV_DO_DrawMask_Code2Name(int code);
const char *PLIV_DO_DrawMask_Code2Key(int code);
// The mode of a keyword or long label (exact, case-sensitive); -1 for null,
// "err" or anything unknown.
int PLIV_DO_DrawMask_Name2Code(const char *name);
