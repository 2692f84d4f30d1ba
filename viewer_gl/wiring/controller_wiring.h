// Connects the viewer windows' menus to the controllers: the View menu
// opens the main, object and viewer controllers, the Help menu's structure
// items show their information windows, the main controller's "Viewer"
// opens one more viewer window and its quit ends the application, and the
// viewer controller's group list switches groups.
#pragma once

// Installs the actions above (once per start-up; installing again changes
// nothing).
void PLIV_install_controller_wiring(void);
