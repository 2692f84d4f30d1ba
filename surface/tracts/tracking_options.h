// Settings of the tracking algorithms and the names of their DTI input
// datasets, held as attributes of markup data elements (length 0, no
// columns) and kept in "<name>.zarl.opts" files.
//
//   "TRACK_opts"      Thresh_FA, Thresh_ANG, Thresh_Len (%f); Nseed_X,
//                     Nseed_Y, Nseed_Z (%d)
//   "PROBTRACK_opts"  Thresh_FA (or MinFA), Thresh_ANG (or MaxAng),
//                     Thresh_Len (or MinL), Thresh_Frac (or MinHitFr) (%f);
//                     Nseed_Vox (or Nseed), Nmonte (%d)
//   DTI inputs        dti_V1..V3, dti_FA, dti_MD, dti_L1, dti_RD, dti_XF,
//                     dti_P1..P4
//
// A plain text option file holds the six numbers of one table in order.
// Elements returned belong to the caller (NI_free_element).
#pragma once

#include "markup/ni_element.h"

// Size of a caller buffer of NI_getDTI_inputs (299 characters and a zero).
#define PLIV_DTI_NAME_SIZE 300

// Stores each setting the element carries into the given output (absent
// attributes leave the output as it was; integers are truncated).  0, or 1
// for a null element.
int NI_getTractAlgOpts(NI_element *nel, float *MinFA, float *MaxAngDeg, float *MinL, int *SeedPerV);
// Sets the attribute of every given input on nel (a new "TRACK_opts" when
// null); returns the element.  SeedPerV holds three ints.
NI_element *NI_setTractAlgOpts(NI_element *nel, const float *MinFA, const float *MaxAngDeg, const float *MinL,
                               const int *SeedPerV);
// An option element from a ".zarl.opts" markup file (as read) or from a
// text file of six numbers; null for a missing file (silently) or after a
// message.
NI_element *ReadTractAlgOpts(const char *fname);

int NI_getProbTractAlgOpts(NI_element *nel, float *MinFA, float *MaxAng, float *MinL, float *NmNsFr, int *Nseed,
                           int *Nmonte);
NI_element *NI_setProbTractAlgOpts_M(NI_element *nel, const float *MinFA, const float *MaxAng, const float *MinL,
                                     const float *NmNsFr, const int *Nseed, const int *Nmonte);
NI_element *ReadProbTractAlgOpts(const char *fname);

// Writes the element as text to "<fname>.zarl.opts" (the ending added
// when missing), or to standard output when fname is null.  An existing
// file is replaced only when overwriting is allowed.  0 written, 1 after a
// message.
int WriteTractAlgOpts(const char *fname, NI_element *nel);

// The DTI input element of a ".zarl.opts" file; null for a missing file
// (silently) or after a message.
NI_element *ReadDTI_inputs(const char *fname);
// Copies the DTI input names into the given buffers (PLIV_DTI_NAME_SIZE
// bytes each; plus names required): *extrafile becomes 1 when dti_XF is
// present (else untouched), *pars_N gets 1 + the scalar and plus names
// found.  Missing plus names become "".  0, or 1 for a null element.
int NI_getDTI_inputs(NI_element *nel, char **NameVECT, char *NameXF, char **NameSCAL, char **NamePLUS, int *extrafile,
                     int *pars_N);
