// Node masks of a surface: one byte per node, in node order, non-zero for a
// node to keep; a null mask keeps every node.  Masks come from 1-D text
// files (a list of node indices, or one value per node), are combined with
// a mask the caller already has, and convert to and from index lists.
//
//   int n_in = -1;
//   unsigned char *m = PLIV_load_all_command_masks(bfile, nfile, nullptr, SO->N_Node, &n_in);
//   ... m == nullptr && n_in == 0: no mask given; n_in == -1: failure
//   free(m);
//
// Combining: `oper` names how a new mask joins a handed-in one, tested by
// case-sensitive substring: null, "" or any text holding "or" is union,
// else a text holding "and" is intersection, anything else is refused
// ("Bad operator").  A handed-in mask is changed only when the whole call
// succeeds, and is never freed by these routines.
//
// Counts: the optional in-mask count is -1 on entry and, on success, the
// number of non-zero bytes of the returned mask.  Errors print the
// surface-dataset error head naming the routine and give null.
#pragma once

// Index-mask file `fname`: a one-column 1-D file of node indices, each in
// [0, N_Node) (tested on the value, then truncated toward zero); repeats
// are harmless.  Returns a new mask (caller frees) when `mask` is null,
// else `mask` itself, joined in place with the file's nodes by `oper`.
unsigned char *PLIV_load_1D_n_mask(const char *fname, int N_Node, unsigned char *mask, const char *oper, int *N_inmask);

// Binary-mask file `fname`: one column and exactly N_Node rows; row i keeps
// node i when its value truncated toward zero is not 0.  Results as for
// PLIV_load_1D_n_mask.
unsigned char *PLIV_load_1D_b_mask(const char *fname, int N_Node, unsigned char *mask, const char *oper, int *N_inmask);

// Expression mask: the calculator mask of the "-cmask" text (EDT_calcmask,
// dataset/editing/calculator_masks.h) with N_Node as its forced length, which must
// come out N_Node bytes long.  Results as for PLIV_load_1D_n_mask; a
// refused operator leaves a handed-in mask unchanged and its owner's.
unsigned char *PLIV_get_c_mask(const char *expr, int N_Node, unsigned char *mask, const char *oper, int *N_inmask);

// The intersection of whichever masks are given, in the order binary file,
// expression, index file.  N_inmask is required.  Returns a new mask the
// caller frees; null with *N_inmask 0 when none is given; null with
// *N_inmask -1 after "Failed loading mask" (nothing stays allocated).
unsigned char *PLIV_load_all_command_masks(const char *bmaskname, const char *nmaskname, const char *cmask, int N_Node,
                                           int *N_inmask);

// A new byte array of N_mask bytes (caller frees) with 1 at every listed
// index in [0, N_mask).  Entries outside that range are ignored, warned
// about once ("Values in ind_list exceed N_mask!") and counted in a summary
// line.  *N_ok (optional) gets the number of entries taken (repeats count
// each time); null with *N_ok -1 for a null list.
unsigned char *PLIV_indexlist_2_bytemask(const int *ind_list, int N_ind_list, int N_mask, int *N_ok);

// A new byte array with one byte per list entry (caller frees): 1 where the
// node mask `bmask` (N_bmask bytes; null keeps every node) keeps the
// entry's node.  Entries outside [0, N_bmask) get 0 and are reported as
// above.  *N_ok (optional) gets the number of bytes set; null with *N_ok -1
// for a null list.
unsigned char *PLIV_Meshbmask_2_IndexListbmask(const unsigned char *bmask, int N_bmask, const int *ind_list,
                                               int N_ind_list, int *N_ok);
