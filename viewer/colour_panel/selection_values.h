// The values and the label at the selected datum of an object: the
// intensity, threshold and brightness texts and numbers of a colour
// plane's dataset at a datum, and the label text the cross-hair fields and
// the viewers show.  Needs no display.
#pragma once

#include <array>
#include <string>

#include "surface/colour/overlay_record.h"
#include "surface/datasets/surface_dataset.h"

// The I, T and B texts and values of a dataset at one datum.
struct PLIV_SelectionValues {
  bool ok = false;                                 // the datum has a row in the dataset
  std::array<std::string, 3> text{"X", "X", "X"};  // "X" where a value is not available
  std::array<double, 3> value{-1, -1, -1};         // -1 where a value is not available
};

// The values of columns find, tind and bind (a negative column has none)
// of dset at datum, the datum bounded by the object's largest datum index.
// width above 0 gives compact texts of at most width characters; 0 the
// texts as the dataset stores them.
PLIV_SelectionValues PLIV_FormNodeValFieldStrings(void *ado, PLIV_DSET *dset, int datum, int find, int tind, int bind,
                                                  int width);

// The numbers of columns find, tind and bind of dset at datum into the
// given out-pointers (each may be null); each is -1 where its value is not
// available.  False when the datum has no row in the dataset (or a null
// object or dataset); the out-pointers are then all -1.
bool PLIV_GetNodeValsAtSelection(void *ado, PLIV_DSET *dset, int datum, int find, int tind, int bind, double *I,
                                 double *T, double *B);

// The intensity, threshold and brightness at the object's selection in its
// current plane, into the given out-pointers (each may be null).  With
// from_table they are the numbers the controller's value fields (DataTable
// row 1, columns 1 to 3) show, refreshed first when the node field shows
// another datum; a field of a table that is not numeric gives 0 (an error,
// logged).  Without from_table, or when the controller has no value fields
// or they cannot be refreshed, they are read from the plane's dataset (-1
// where a column is not available).  False, out-pointers untouched, for a
// null object, one without a current plane or controller, or when the
// dataset has no row for the selection ("Failed to get sel values").
bool PLIV_GetValuesAtSelection(void *ado, bool from_table, float *I, float *T, float *B);

// The row of the object's selection that plane (null: the current plane)
// uses; -1 when there is no object, plane or selection.
int PLIV_ADO_ColPlane_SelectedDatum(void *ado, PLIV_OVERLAYS *plane);

// The label text of datum (and, for graph links, of the secondary graph
// node) of the object: on surfaces the colour names of the label datasets
// at the node ("A|B"), then the I, T and B values of its current plane
// (equal texts shown once with the letters they share, as "(I,T,B)lab=v";
// none for RGB datasets) and on surfaces "In cluster N"; a graph link's
// edge ("Gpair a,b") or node ("Gnode a"), a tract's ends and "Pnt, trct,
// bnd" indices, a volume's voxel line or a mask line.  A surface's label
// also goes to the where-am-I window while it is open.  Empty when there is
// nothing to say.
std::string PLIV_GetLabelsAtSelection_ADO(void *ado, int datum, int secondary);
// The same for the kinds that have labels; a graph dataset gets a warning
// and nothing, other kinds nothing.
std::string PLIV_GetLabelsAtSelection(void *ado, int datum, int secondary);

// Three numbers as the cross-hair fields show them: each in at most 7
// characters (compact form), joined by ", " ("1.5, -2, 30.25").
std::string PLIV_CompactTriplet(const float xyz[3]);
