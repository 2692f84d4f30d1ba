// The clipping-plane file: the selected plane, the two steps, the angles
// and offsets of the planes and which planes are on, as one commented
// markup element "Viewer_Visual_Setting" in a file whose name holds
// ".zarl.vvs".
//
//   # <Viewer_Visual_Setting
//   # sel_plane_num  = "0"
//   # tilt_inc  = "1.000000"
//   ...
//   # plane_1_act   = "1"
//   # />
#pragma once

#include <ctime>
#include <string>

#include "viewer/surface_viewer.h"

// Writes the planes of the clipping-plane state to name.  An existing file
// is replaced only when overwrite is set.  False after a message when the
// file exists (and overwrite is clear) or cannot be written completely.
bool PLIV_ClipPlane_WriteFile(const char *name, bool overwrite);
// The answer routine of the W key's file-name prompt (data: the viewer):
// asks before replacing an existing file, then writes it.
void PLIV_ClipPlane_Write(char *name, void *sv);
// Reads a plane file and applies it: the selected plane (into *active),
// the steps, which planes were on and, for those, the saved angles and
// offsets.  A list with fewer numbers than planes leaves the missing planes
// where they are.  False after a message for a missing name, a name
// without ".zarl.vvs", or a file that cannot be opened or parsed.
bool PLIV_ClipPlane_Read(const char *name, int *active);
// The comma-separated values of an attribute into the first six floats of
// params (values that are no number read as 0); the count of values taken
// (at most six), -1 when the element has no such attribute.
int PLIV_ClipPlane_GetParams(void *nel, const char *attr, float params[6]);
// Selects plane k and, when it is on, turns and moves it by the saved
// angles and offset relative to its starting orientation.  True.
bool PLIV_ClipPlane_ApplyParams(int k, const float x[6], const float y[6], const float offsets[6]);
// Angles x, y of plane k made relative to the plane's starting angles
// (plane 1: 0, 0; 2: 90, 0; 3: 0, 90; 4: 180, 0; 5: 270, 0; 6: 180, 270).
void PLIV_ClipPlane_RelativeAngles(int k, float x, float y, float *dx, float *dy);
// A saved offset of plane k minus the plane's coefficient d in the common
// fields.
float PLIV_ClipPlane_OffsetDelta(int k, float offset);
// The x and y angles, in degrees, whose rotation of the starting normal
// gives the normal (a, b, c) of equation eq.
void PLIV_ClipPlane_AnglesFromEquation(const float eq[4], float angles[2]);
// Turns and moves plane k to the equation a, b, c, d (angles from the
// normal, offset d), relative to its starting orientation and the common
// fields' d, through the tilt routine.  False for a plane index outside
// 0..5.
bool PLIV_ClipPlane_ApplyEquation(int k, const float eq[4]);
// Up to four floats separated by "+" from an attribute of the element
// ("1+0+0+-20"); the count read, -1 when the element has no such attribute.
int PLIV_ClipPlane_GetEquation(void *nel, const char *attr, float eq[4]);
// The default name of a plane file written at local time now, in dir:
// "clippingPlane" with year, month, day, "-", hour and minute, each without
// leading zeros, then ".zarl.vvs"; the second form takes the time given.
std::string PLIV_ClipPlane_DefaultName(const char *dir);
std::string PLIV_ClipPlane_DefaultNameAt(const char *dir, const std::tm &tm);
