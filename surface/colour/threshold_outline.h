// Outlines and fading of a colour plane's thresholded region: the contour
// lines of the planes shown on a surface, the per-row opacity ramp that
// fades rows below the threshold, the nodes on the threshold boundary, the
// node under a selection segment and the threshold scale of the surface
// controller.
//
//   float *a = alphaOpacitiesForOverlay(nullptr, Sover);   // N_T opacities
//   ... free(a);
//   auto strips = PLIV_ContourLineStrips(SO, Sover->Contours[0]);
//
// Nothing here draws or touches a window by itself: the line strips go to
// PLIV_colour_upcalls().outline.line_strip, installed by the viewer; without it
// drawThresholdOutline computes the strips and draws nothing.
#pragma once

#include <vector>

#include "surface/colour/overlay_record.h"
#include "surface/objects/drawn_rois.h"
#include "surface/objects/surface_object.h"

// What the outline routines need of a viewer (opaque here).  Every member
// may be null.
typedef struct {
  // Line thickness of contours in that viewer (1.0 when missing).
  float (*contour_thickness)(const void *sv);
  // The two end points of the viewer's selection segment; false when none.
  bool (*selection_segment)(const void *sv, double P0[3], double P1[3]);
  // Draws one connected line strip of N vertices (three floats each) in the
  // colour rgba with line width `width`, in the viewer's current context.
  void (*line_strip)(const float rgba[4], float width, const float *xyz, int N);
  // Sets the controller's threshold scale of SO to `value`.
  void (*set_threshold_scale)(PLIV_SurfaceObject *SO, float value);
} PLIV_OutlineViewerHooks;

// The connected line strips of one contour of a surface, each three floats
// per vertex.  Edges that continue from the end of the previous edge extend
// its strip; any break starts a new one.  On a patch (patchNodeMask set)
// only edges with both nodes below N_Node and in the patch are drawn, and a
// flat patch (EmbedDim 2 with normals) lifts every vertex by 3 times the
// normal of the second node of the first edge that touches the patch.
// Edges with a node outside 0..N_Node-1 are never drawn.  Empty for a
// contour without edges.
std::vector<std::vector<float>> PLIV_ContourLineStrips(const PLIV_SurfaceObject *SO, const PLIV_DrawnROI *contour);

// Draws the contours of every plane of SO whose dataset is related to SO
// (in the order of the common dataset list) and that shows contours
// (ShowMode 2 or 3, or BoxOutlineThresh), in each contour's first colour
// with the viewer's contour thickness.  True; false after "Failed to fetch
// existing %s dset's overlay pointer" when a related dataset has no plane
// on SO (datasets after it are not drawn).
bool drawThresholdOutline(PLIV_SurfaceObject *SO, const void *sv);

// New array of N_T opacities of the plane's threshold rows (the caller
// frees it): 1 where |T| reaches the lower threshold (or the threshold is
// 0 or negative), else |T|/threshold, squared when AlphaOpacityMode is 2.
// Null after "Invalid overlay for alpha" for a fall-off plane that is not
// shown (ShowMode 4), and silently for a null plane or an unloaded
// threshold vector.  SO is not read.
float *alphaOpacitiesForOverlay(PLIV_SurfaceObject *SO, PLIV_OVERLAYS *Sover);

// New array of the nodes on the threshold boundary of SO's top shown plane
// (the last with ShowMode not 4), in increasing order, and their number in
// *N: nodes at or above the lower threshold with a neighbour below it, and
// nodes at or below it with a neighbour at or above it.  Only nodes with a
// threshold row (k < N_T) take part.  The caller frees it.  Null after
// "Could not find valid overlay" when no plane is shown, after a message
// when SO has no neighbour lists or the plane no threshold vector, and
// silently for a null surface.
int *boxThresholdOutline(PLIV_SurfaceObject *SO, int *N);

// The first node of the triangle of SO nearest to P0 that the line through
// P0 and P1 crosses; -1 after "Failed to get node index!" when SO has no
// triangles or nothing is hit.
int PLIV_NodeIndexOnSegment(PLIV_SurfaceObject *SO, const double P0[3], const double P1[3]);
// The same for the selection segment of viewer sv; -1 also when no viewer
// or segment is known.
int getNodeIndex(PLIV_SurfaceObject *SO, const void *sv);

// Sets the threshold scale of SO's controller to `value` through the
// viewer hook; nothing without it or for a null surface.
void setThresholdScaleValue(PLIV_SurfaceObject *SO, float value);
