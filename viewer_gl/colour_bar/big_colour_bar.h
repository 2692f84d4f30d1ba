// The large X11 colour bar: a plain drawing area "pbar" of 20 x 300 pixels
// on which the map of the controller's current colour plane is painted as
// an X image (last colour at the top).  Controllers built for taking
// snapshots of their widgets show it in place of the GL bar, which the
// window system cannot read back there.
#pragma once

#include <X11/Intrinsic.h>

// The colour bars of ado's controller under parent: the GL bar always and,
// when the common fields ask for an X11 bar for snapshots, the big bar too
// (after the warning "Creating X11 cmap for snapshot taking only!"), the
// GL bar then shrunk to 1 x 1.  The GL bar's area, or null as
// PLIV_CreateCmapArea gives it.
Widget PLIV_CreateCmapBars(Widget parent, void *ado);
// A new drawing area "pbar" of 20 x 300 pixels under parent, with the big
// bar's callbacks (client data: the object), stored in the controller's
// PbarWidget; null when the object has no controller.
Widget PLIV_CreatePbarArea(Widget parent, void *ado);

// Expose callback of "pbar", also called directly after a map change (the
// widget and call data are not used): paints the map of ado's current
// plane, or the stored map "byr64" when the plane has none ("Failed to get
// byr64" without either), into the controller's PbarWidget when it is
// managed.  The picture is kept and made again only for another map or
// changed colours.
void PLIV_PBAR_bigexpose_CB(Widget w, XtPointer ado, XtPointer call_data);
// Resize and input callbacks of "pbar": they only check the object and its
// controller ("NULL DO or Cont").
void PLIV_PBAR_bigresize_CB(Widget w, XtPointer ado, XtPointer call_data);
void PLIV_PBAR_biginput_CB(Widget w, XtPointer ado, XtPointer call_data);
