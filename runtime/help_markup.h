#pragma once
// Help-text markup rewriting.  Help texts are written once with a small
// markup (":SPX:", ":DEF:", ":LR:", ":NOF:", ":LIT:", ":ref:`...`",
// ":term:`...`", spacers ":  :", "\|", ":=OBIN:", ":=OFACE:") and rendered in
// the plain form (TFORM 2) or the reference-manual form (TFORM 3 or 4).

#include <cstdio>

typedef int TFORM;

// Rewrites *s for the form; *s is updated when the text is replaced.
// Returns the rewritten text, or null for a null address or text.
char* PLIV_Sphinx_String_Edit(char** s, TFORM targ, int off);
// The file's text rewritten (new heap text), or null.
char* PLIV_Sphinx_File_Edit(const char* fname, TFORM targ, int off);
// Plain-form rewriting of ":ref:", ":term:" or ":LIT:" in place.
char* PLIV_Sphinx_DeRef(char* s, const char* r);
// Rewrites the spacers ":  :" for the form, in place.
char* PLIV_Sphinx_LineSpacer(char* s, TFORM targ);
// Replaces ":=OBIN:" and ":=OFACE:" by their directories.
char* PLIV_Sphinx_SetVars(char** s, TFORM targ);
int PLIV_Is_Special_Directive(const char* s);
int PLIV_Is_Sphinx_Role(const char* s);
// printf, then the markup rewritten for the form; returns the characters
// written, 1 on failure.
int sphinx_offprintf(TFORM targ, int off, FILE* fout, const char* str, ...) __attribute__((format(printf, 4, 5)));
void PLIV_Sphinx_String_Edit_Help(FILE* fout, int forspx);
void PLIV_help_clip_planes(FILE* fout);
