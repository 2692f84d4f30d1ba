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

// The row of the object's selection that plane (null: the current plane)
// uses; -1 when there is no object, plane or selection.
int PLIV_ADO_ColPlane_SelectedDatum(void *ado, PLIV_OVERLAYS *plane);

// The label text of datum of the object: the I, T and B values of its
// current plane (equal texts shown once with the letters they share, as
// "(I,T,B)lab=v"), a volume's voxel line or a mask line.  Empty when there
// is nothing to say.
std::string PLIV_GetLabelsAtSelection(void *ado, int datum, int secondary);

// Three numbers as the cross-hair fields show them: each in at most 7
// characters (compact form), joined by ", " ("1.5, -2, 30.25").
std::string PLIV_CompactTriplet(const float xyz[3]);
