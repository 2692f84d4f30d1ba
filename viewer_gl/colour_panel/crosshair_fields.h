// The cross-hair information block of an object controller: the selected
// datum and its position (NodeTable), the I, T and B values of the current
// colour plane there (DataTable) and its label (LabelTable).  A node index
// typed into the node field selects that node.
//
//   PLIV_CreateXhairWidgets(rc, ado);
//   PLIV_UpdateXhairFields(ado);   // after the selection or the plane changed
#pragma once

#include <X11/Intrinsic.h>

// Builds the cross-hair fields of ado's controller in parent (once; later
// calls build nothing new): surfaces Xhr, Node, Tri, Val, Lbl; graph links
// Xhr, Edge, Node, Val, Lbl; tracts and volumes Xhr, Ind beside BTP (IJK),
// Val, Lbl.  Masks and CIFTI domains have none; other kinds are refused
// with a message.  False when nothing was built.
bool PLIV_CreateXhairWidgets(Widget parent, void *ado);
// The builders of one kind each (false, building nothing, for another kind
// or an object without controller; the graph-link builder says so).  Masks
// and CIFTI domains have no fields: a warning or error when they have a
// controller.
bool PLIV_CreateXhairWidgets_SO(Widget parent, void *ado);
bool PLIV_CreateXhairWidgets_VO(Widget parent, void *ado);
bool PLIV_CreateXhairWidgets_TDO(Widget parent, void *ado);
bool PLIV_CreateXhairWidgets_GLDO(Widget parent, void *ado);
bool PLIV_CreateXhairWidgets_MDO(Widget parent, void *ado);
bool PLIV_CreateXhairWidgets_CO(Widget parent, void *ado);

// The selected datum's index (cell 0,1) and, for surfaces, its coordinates
// (cell 0,2); 1 done, 0 when there is no controller, table or selection.
int PLIV_UpdateNodeNodeField(void *ado);
// Volumes and tracts: the voxel's i, j, k or the tract's bundle, tract
// and point in the FaceTable cell (0,1); graph links: the edge's two nodes
// ("-,-" when unknown) in cell (0,2); masks warn "Anything for this?",
// other kinds "No love for %s".
// The cross-hair label field of every shown viewer (not shaded, window
// made) in which ado is registered; the number of such viewers, 0 for a
// null object.
int PLIV_UpdateCrossHairNodeLabelFieldForDO(void *ado);
// The I, T and B values of the current plane at the selection ("Err" and
// -1 where the datum has no row in the dataset); 1 done, 0 when there is no
// plane or table.
int PLIV_UpdateNodeValField(void *ado);
// The label at the selection in the label table, by object kind; 1 done,
// 0 otherwise.
int PLIV_UpdateNodeLblField(void *ado);
// The label field of any kind: the labels at the selection, then "; col="
// and the selection's colour in the current plane ("masked", "hidden color
// overlay", "no data for this node" or "masked by zero value" when it has
// none).
int PLIV_UpdateNodeLblField_ADO(void *ado);
// Index, values and label of ado's selection when ado is (related to) the
// object its controller shows; true also when the controller has no
// window yet.  Refused kinds: false after a message.
bool PLIV_UpdateNodeField(void *ado);
// Fills the cross-hair fields of ado's controller (surfaces: the triangle
// too) and the coordinate field of every open viewer focused on it.
bool PLIV_Init_SurfCont_CrossHair(void *ado);

// The viewer side of the fields is in viewer_gl/colour_panel/viewer_xhair_fields.h.
// The selected triangle of a surface shown by its controller and its three
// nodes ("-1" and "x, x, x" when none); 1 done.
int PLIV_UpdateTriField(void *ado);
// The selected graph point of a graph link shown by its controller and its
// coordinates in the link's variant ("-1" and "x, x, x" when none); true
// also when the controller has no window yet.  Surfaces (error, true),
// graph datasets, other kinds and links without dataset: false after a
// message.
bool PLIV_UpdatePointField(void *ado);
// All of them.
void PLIV_UpdateXhairFields(void *ado);

// New-value callbacks of the input fields (data: the object that built
// the field).  Each acts on the object ado's controller shows ("Failed to
// get curDOp" when it shows none) and asks the open viewers that show it
// to jump:
// - coordinates: three numbers are shown again in compact form and every
//   such viewer whose crosshair is elsewhere moves there; other text rings
//   the bell and empties the cell;
// - a datum index (node, voxel, edge, tract point): refused with a message
//   above the object's largest datum index, the field showing the selected
//   datum again; otherwise each such viewer that has it in focus selects it
//   (masks: a warning, nothing moves);
// - a surface triangle, refused when not below the face-set count (the
//   field then shows the selected triangle);
// - a graph node of a graph link, refused outside the dataset's node-index
//   range (the field then shows the selected graph node);
// - a tract point or voxel written as text, passed on unchanged.
void PLIV_XhairInput(void *ado);
void PLIV_NodeInput(void *ado);
void PLIV_TriInput(void *ado);
void PLIV_GNodeInput(void *ado);
void PLIV_TpointInput(void *ado);
void PLIV_VoxelIJKInput(void *ado);
