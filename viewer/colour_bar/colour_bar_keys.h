// The keys of a controller's colour bar: zoom and pan of the bar, flipping
// and rotating the map, its help, writing the map to a file, the home
// view.  The limits (two bands fill the view at the closest zoom, the
// whole map at the widest, translation within +-280) are computed from the
// map at every key press, so a flipped, rotated or replaced map never
// leaves stale limits.
#pragma once

// Keys of the bar (the window code translates its key symbols).
enum PLIV_ColourBarKey {
  PLIV_CBK_ZOOM_IN,   // 'Z'
  PLIV_CBK_ZOOM_OUT,  // 'z'
  PLIV_CBK_FLIP,      // 'f'
  PLIV_CBK_HELP,      // 'h' (with Control)
  PLIV_CBK_RECORD,    // 'r'
  PLIV_CBK_WRITE,     // 'w'
  PLIV_CBK_HOME,      // Home
  PLIV_CBK_UP,        // Up
  PLIV_CBK_DOWN,      // Down
};

// What the window code does after a key.
enum PLIV_ColourBarAction { PLIV_CBA_NOTHING, PLIV_CBA_REDISPLAY, PLIV_CBA_RECORD };

// The initial (and widest) field of view of the bar, 2 atan(150 / 600).
#define PLIV_CMAP_FOV_INITIAL 28.072490692f

// Acts on a key pressed over ado's colour bar.  Without a map of the
// current plane: "No Cmap" (logged) and nothing.  dir: where 'w' writes
// (null: the working directory).
PLIV_ColourBarAction PLIV_ColourBarKeyPress(void *ado, PLIV_ColourBarKey key, bool shift, bool control,
                                            const char *dir);
// The smallest field of view for a map of n colours on the bar of height
// 300 seen from 600: 2 atan(2 (300 / n) / 1200) in degrees.
float PLIV_ColourBarMinFOV(int n);
