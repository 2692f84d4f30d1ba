/*
 * Holds the help texts of the draw-ROI window in one constant table and hands them to the
 * widget-help registry. One function walks the table and looks up the controls by widget name; the
 * other picks a row by its help name for a widget the caller already holds. The name lookup finds
 * nothing before the controls exist, so it belongs after the window has been built. The two
 * functions share just the table and keep nothing about the widgets they are given.
 */
#include "viewer_gl/masks/draw_roi_help.h"

#include <cstring>

#include "viewer_gl/controls/widget_help.h"

namespace {

// One row of the table. The pointers refer to string literals, so they stay valid for the whole
// run.
struct HelpEntry {
  // A leading * lets XtNameToWidget match at any depth, so rows and frames can be rearranged
  // without touching the table. The rest must equal the name given when the widget was created,
  // not the text it shows now: "Parent: N/A" still finds the label once it reads another surface.
  const char *widget;  // widget name under the shell (null: the caller gives the widget)
  // name is also the key PLIV_DrawROI_RegisterHelpFor compares, so it must stay unique in the
  // table and match the callers' spelling exactly.
  const char *name, *hint, *help;
};

const HelpEntry kHelp[] = {
    {nullptr, "ROICont", "ROI Cont.",
     "The ROI controller is where regions of interest are drawn on surfaces.\n"
     "Open it with ctrl+d in a viewer or with Tools->Draw ROI."},
    {"*Parent: N/A", "ROICont->ROI->Parent", "Label of the ROI's parent surface",
     "The surface the current ROI is drawn on."},
    {"*Draw", "ROICont->ROI->Draw", "Toggles ROI drawing mode",
     "In drawing mode the right mouse button draws on the surface and\n"
     "shift+right button picks a node without drawing.\n"
     "Once this window is open, ctrl+d in a viewer toggles this button."},
    {"*Cont", "ROICont->ROI->Cont.", "Toggles showing ROI contours",
     "Draws a contour around filled ROIs, floating over the other datasets shown."},
    {"*Pen", "ROICont->ROI->Pen", "Toggles Pen drawing mode",
     "In pen mode drawing is done with button 1, the surface is moved with the\n"
     "right button and shift+left button picks a node.\n"
     "Pen mode works only while drawing mode is on."},
    {"*Ornu", "ROICont->ROI->Ornu", "Toggles Link to Ornu",
     "Sends the ROIs drawn to the volume viewer; needs a connection to it."},
    {"*Dist", "ROICont->ROI->Dist", "Report length of drawn segments? (BHelp for more)",
     "----: no report.\n"
     "trace: the length of the last traced segment.\n"
     "all: also the shortest distance on the mesh between the first and the last\n"
     "node of the trace.\n"
     "Reports go to the message log."},
    {"*Label:", "ROICont->ROI->Label", "Label of ROI being drawn",
     "The label of the current ROI, and of the next ROI drawn."},
    {"*Value", "ROICont->ROI->Value", "Integer value associated with ROI",
     "A whole number from 0 to 999 for the current ROI, and for the next ROI drawn."},
    {"*Undo", "ROICont->ROI->Undo", "Undo the last action on the stack", "Undoes the last action on the current ROI."},
    {"*Redo", "ROICont->ROI->Redo", "Redo the last undone action", "Redoes the last action undone."},
    {"*Join", "ROICont->ROI->Join", "Join the first node of the path to the last",
     "Closes an open path: the surface is cut by a plane through the last node, the\n"
     "first node and a point above the last one, and the path follows the cut.\n"
     "A double click at the last node does the same."},
    {"*Finish", "ROICont->ROI->Finish", "Label ROI as finished.",
     "A finished ROI gets its contour; its label and value can no longer be\n"
     "changed unless the finish is undone."},
    {"*Switch ROI", "ROICont->ROI->Switch_ROI", "Switch between ROIs.",
     "Lists every drawn ROI as label:parent surface; the one chosen becomes current.\n"
     "A double click chooses and closes the list."},
    {"*Load", "ROICont->ROI->Load", "Load a Drawn ROI",
     "Reads ROIs from a .zarl.roi or .1D.roi file.  ROIs already loaded are kept\n"
     "unless you agree to replace them; ROIs whose surface is not loaded go to\n"
     "the surface in focus or the largest surface of their side."},
    {"*delete ROI", "ROICont->ROI->delete_ROI", "Click twice in 5 seconds to delete ROI. No Undo for this action.",
     "Deletes the current ROI after a second click within 5 seconds.\n"
     "There is no undo for this action."},
    {"*Save", "ROICont->ROI->Save", "Save the Drawn ROI to disk.",
     "Saves the current ROI, or all ROIs of its surface, in the format chosen.\n"
     "1D: one node index and value per line, without label, parent or tracing order.\n"
     "ZARL: every property of the ROI and its tracing order."},
    {nullptr, "ROICont->ROI->Save->ZARL",
     "Format for saving ROI, use ZARL to preserve tracing order. (BHelp or WHelp for more)",
     "1D: one node index and value per line, without label, parent or tracing order.\n"
     "ZARL: every property of the ROI and its tracing order."},
    {nullptr, "ROICont->ROI->Save->All", "Which ROIs to save?",
     "This: the current ROI.  All: every ROI of the current ROI's surface."},
    {"*BHelp", "ROICont->ROI->BHelp", "Press this button then click on a button/label/menu for more help.",
     "Press this button, then click on a control of the window for its help."},
    {"*WHelp", "ROICont->ROI->WHelp", "Press this button then click on a button/label/menu for online help.",
     "Press this button, then click on a control of the window for its page of the online help."},
    {"*Close", "ROICont->ROI->Close", "Close Draw ROI window",
     "Hides the window and ends drawing mode; the settings stay for the next opening."},
};

}  // namespace

void PLIV_DrawROI_RegisterHelp(Widget shell) {
  if (shell == nullptr) return;
  for (const HelpEntry &e : kHelp) {
    // These rows have nothing to search for: the shell is the root of the search and cannot be
    // found below itself, and the two save menus have an empty title.
    if (e.widget == nullptr) continue;
    Widget w = XtNameToWidget(shell, e.widget);
    // A name that matches no widget is passed over without a message, so a control renamed
    // elsewhere would lose its help silently.
    if (w != nullptr) PLIV_Register_Widget_Help(w, PLIV_HELP_WIDGET, e.name, e.hint, e.help);
  }
}

// Registers the row whose help name equals name; an unknown name registers nothing. For example
// "ROICont->ROI->Save->All" picks the row of the save-extent menu. A null w is ignored, but name
// must not be null.
void PLIV_DrawROI_RegisterHelpFor(Widget w, const char *name, int kind) {
  for (const HelpEntry &e : kHelp)
    if (w != nullptr && std::strcmp(e.name, name) == 0) PLIV_Register_Widget_Help(w, kind, e.name, e.hint, e.help);
}
