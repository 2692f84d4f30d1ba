// The help of the draw-ROI window: a help name, hint and help text for each
// of its controls, registered with the controllers' widget-help registry.
#pragma once

#include "viewer/surface_viewer.h"
#include "viewer_gl/controls/widget_help.h"
// X after the viewer records.
#include <X11/Intrinsic.h>

// Registers the help of every control of the window whose shell is given
// (the controls are found by their widget names).
void PLIV_DrawROI_RegisterHelp(Widget shell);
// Registers the help named name on w as an entry of kind (the shell's own
// help is of kind 0): the shell and the controls without a name of their
// own, the untitled save-format and save-extent menus.
void PLIV_DrawROI_RegisterHelpFor(Widget w, const char *name, int kind = PLIV_HELP_WIDGET);
