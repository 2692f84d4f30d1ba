// Showing a program's help outside the terminal: its cached help file in a
// text editor, or its page of the web help site in a browser.  The editor
// (ORNU_GUI_EDITOR) and the browser (ORNU_WEB_BROWSER) start in the
// background with the file or address as their one argument; no shell is
// involved (see runtime/program_launch.h).
//
// The web help site is ORNU_WEB_HELP_SITE (scheme and host), by default
// https://ornu-imaging.org.
#pragma once

// The site's scheme and host (static text).
const char* web_help_site(void);

// Opens the program's cached help file (written when missing) in the
// editor; reports and does nothing when the program, the editor or the
// help file is missing.
void view_prog_help(const char* prog);

// 1 when the editor was started on the file, else 0 (reported).
int open_text_file_in_editor(const char* fname);

// The address of a program's help page ("ALL": the table of contents) in
// one of 10 rotating static buffers; "" on failure.
char* web_prog_help_link(const char* prog, int style);

// Opens the program's help page in the browser.
void web_prog_help(const char* prog, int style);

// 1 when the browser (the given one, else the default) was started on the
// address, else 0 (reported).
int open_link_in_browser(const char* url, const char* browser);

// Opens the course-material page; prog must be null.
void open_course_page_in_browser(const char* prog);
