// PostScript output of in-memory plots: a one-page Encapsulated PostScript
// writer with an integer coordinate space, lazy path building and a compact
// procedure prologue.  Only one output is open at a time (process-wide
// state, GUI thread only).
//
// Outputs: "-" is standard output; "|" followed by a command is accepted
// only when the command is exactly the user's own ORNU_PSPRINT setting (cut
// to 250 characters), which is split into words at blanks and run without a
// shell with the PostScript on its standard input; any other name is a file,
// which replaces an existing file only when overwriting is allowed.
#pragma once

#include "plot/memplot.h"

// Writes the whole plot as one page.  1 when the page was written and the
// output closed without error; 0 (after a message on standard error) when
// the output could not be opened, a write failed or the print command
// failed; 0 without a message for a null or empty name or plot.
int memplot_to_postscript(const char *name, const memplot_record *mp);

// Opens the output and writes the header; 1 on success, 0 after a message.
// An output still open is closed first.
int ps_openpl(const char *name);
// The name is the first 127 characters of text (at most length, cut at the
// first blank); opens it, then sets the space 0..4096 by 0..4096.
int ps_openpl_counted(const char *text, int length);
void ps_space(int x1, int y1, int x2, int y2);
void ps_line(int x1, int y1, int x2, int y2);
void ps_line_byref(int *x1, int *y1, int *x2, int *y2);
void ps_set_point(int x, int y);
void ps_line_to(int x, int y);
void ps_rect(int x1, int y1, int x2, int y2);
void ps_circle(int x, int y, int r);
void ps_dot(int x, int y);
void ps_arc_points(int xc, int yc, int x1, int y1, int x2, int y2);
void ps_text(const char *text);
int ps_text_font(void);
// "solid", "dotted", "dotdashed", "shortdashed", "longdashed" (by prefix).
void ps_line_style(const char *name);
void ps_setwidth(float width);
void ps_setrgb(float r, float g, float b);
void ps_setrgb_byref(float *r, float *g, float *b);
void ps_stroke_now(void);
void ps_stroke_if_long(void);
void ps_end_page(void);
void ps_end_page2(void);
void ps_end_page3(void);
// Writes the trailer without closing.
void ps_trailer(void);
// Writes the trailer and closes the output: 1 when everything written since
// the opening reached its destination (and a print command exited with 0),
// 0 after a message otherwise (also when nothing was open).
int ps_closepl(void);
int ps_closepl_entry(void);
