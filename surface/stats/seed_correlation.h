// Seed correlation of node time series: for every node of a surface
// dataset whose columns are the samples of a series, the dot product of
// the node's series with a seed series, as a one-column dataset on the
// same nodes.  With normalisation on, both sides are first detrended,
// band-passed, freed of baseline and extra regressors and scaled to unit
// length, so the result is the Pearson correlation.
//
//   NI_element *opts = PLIV_set_dotopts(nullptr, n_samples, 1, 1, 2, nullptr, 0.1f, 0.01f);
//   float seed[n] = ...;  double *s = PLIV_DotPreProcessTimeSeries(seed, n, opts, TR);
//   PLIV_DSET *out = nullptr;
//   if (PLIV_dot_product(in, s, &out, opts)) ...   // out: new, caller frees
//
// The options element "dotopts" (attributes "filter_above", "filter_below",
// "polort", "prec", "normalize_dset", "numeric_precision", "ortname",
// "num_ort_parameters", "pending"; columns: the regressors, float) is owned
// by the caller (NI_free_element).  Preprocessed copies of input datasets
// live in the common dataset list (PLIV_CommonDsetList) under the
// identifier made from "dot.preprocess." and the input's identifier.
#pragma once

#include "markup/ni_element.h"
#include "surface/datasets/surface_dataset.h"

// Creates the element when opts is null (ts_len rows; defaults:
// filter_above 99999999.9, filter_below 0, polort -1, prec 1, pending ""),
// applies each setting that is given (normalize 0 or 1, numeric_precision
// > 0, polort >= -1, ortname non-null, filter_above > 0, filter_below >=
// 0), rebuilds the regressors and empties the pending list.  Returns the
// element (unchanged after "bad ts_len of %d" for ts_len <= 1, which also
// leaves null as null; after "Failed to make orts" with the settings
// applied).
NI_element *PLIV_set_dotopts(NI_element *opts, int ts_len, int normalize, int numeric_precision, int polort,
                             const char *ortname, float filter_above, float filter_below);
// Replaces the element's columns by polort + 1 Legendre baseline columns
// of ts_len samples and the columns of the 1-D file ortname (or none), and
// sets "num_ort_parameters" to "-1".  False (columns unchanged) after
// "Could not load orts", "mismatch between polort length and time series
// length" or "Number of baseline regressors(%d) is too high ...".
bool PLIV_DotXform_MakeOrts(NI_element *opts, int ts_len, int polort, const char *ortname);
// True when id occurs in the pending list.
bool PLIV_DotXform_GetRecomputeForDset(const NI_element *opts, const char *id);
// add != 0: appends id and ";" unless id is listed; add 0: removes id and
// the ";" after it, or with a null id empties the list.  A list that would
// pass 511 characters is refused ("Pending list full") and left as it was.
void PLIV_DotXform_SetPending(NI_element *opts, int add, const char *id);

// A new dataset (caller frees) holding the node series of dset band-passed
// (detrend code, regressors ort[0..nort-1] of the dataset's column count,
// filter_below .. filter_above Hz, sampling step the dataset's time step or
// 0) and scaled to unit length; *num_ort_parameters (or null) receives the
// degrees of freedom removed.  Null for missing input or no regressors,
// and after "Failed to copy surface dset", "Bad bandpass call, going to
// hell now." or "Misery".
PLIV_DSET *PLIV_DotDetrendDset(PLIV_DSET *dset, float **ort, int nort, int detrend, int *num_ort_parameters,
                               float filter_below, float filter_above);
// The preprocessed copy of dset: the listed one when dset is not pending,
// else rebuilt with the element's regressors (linear detrend), given its
// identifiers and put in the common dataset list (replacing an older
// copy), then shown through the show_dot_preprocessed upcall when one is installed; dset
// leaves the pending list.  The list owns the copy.  Null after "Nothing
// to do here!", "No dataset list", "Failed to insert pointer" or a failed
// preprocessing.
PLIV_DSET *PLIV_GetDotPreprocessedDset(PLIV_DSET *dset, NI_element *opts);

// The seed series ts (n values, changed in place): with "normalize_dset"
// starting with y or Y, band-passed with mean removal and the element's
// regressors at step TR; always scaled to unit length.  A new array of n
// doubles (caller frees), or null for missing input and after "bad
// dotopts->vec_len" or "Bad bandpass call".
double *PLIV_DotPreProcessTimeSeries(float *ts, int n, const NI_element *opts, float TR);

// out[j] = sum over samples i of value(j, i) * ts[i] for every row j of
// dset (ts: one double per column of dset).  *out_dset null: a new
// "Node_Bucket" dataset "dot.<filename>" on dset's domain, with dset's node
// indices and one column ("dotproduct" Generic_Float, "XcorrCoef"
// Cross_Corr_Coeff with normalisation, "dotproduct" Generic_Double with
// numeric_precision 2) is stored there (caller frees).  An existing output
// is cleared and refilled in its own precision.  With normalisation on the
// input's preprocessed copy is used and the column's statistic becomes the
// correlation with (samples, 1, removed degrees of freedom).  False after
// "NULL input", "Input dataset is either not all numeric \nor has
// inconsistent types", "Failed to add col", "Failed to get preprocessed
// dset", "No support for complex type here", "What kind of numeric type is
// this?" or "Failed to calculate range".  A failed node-index column of a
// new output is fatal (exit 1).
bool PLIV_dot_product(PLIV_DSET *dset, const double *ts, PLIV_DSET **out_dset, NI_element *opts);
