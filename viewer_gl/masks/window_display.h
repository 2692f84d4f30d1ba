// The display the windows of this folder open on when no widget is given:
// the controllers' display, else the first viewer's.
#pragma once

// The X display record, declared as Xlib declares it (Xlib's macros clash
// with the viewer records included beside this header).
typedef struct _XDisplay Display;

// Null when there is neither.
Display *PLIV_ControllersDisplay(void);
