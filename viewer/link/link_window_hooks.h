// What the link handlers need from the viewer windows: the bell when a
// crosshair from a linked program cannot be placed, and a redraw at once
// of a viewer that was given a new object.  The record starts with
// headless routines that do what a run without windows does (no bell,
// nothing drawn); the viewer's start-up installs the key window's bell and
// the view commands' redraw (wiring/link_window_wiring.h).
#pragma once

#include "runtime/upcall_scope.h"
#include "viewer/surface_viewer.h"

typedef struct {
  // The bell of the viewer's display.
  void (*bell)(PLIV_SurfaceViewer *sv);
  // Draws sv now.
  void (*redisplay_now)(PLIV_SurfaceViewer *sv);
} PLIV_LinkWindowHooks;

// The record in force (never a null member), and its installer (a null
// member takes its default back).
const PLIV_LinkWindowHooks &PLIV_link_window_hooks(void);
void PLIV_install_link_window_hooks(const PLIV_LinkWindowHooks &hooks);
using PLIV_LinkWindowHooksScope =
    ORNU_UpcallScope<PLIV_LinkWindowHooks, PLIV_link_window_hooks, PLIV_install_link_window_hooks>;
