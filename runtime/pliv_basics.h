#pragma once
// Start-up of the surface programs: their resource files, the basic trace
// and alignment options every one of them accepts, the process-wide flags
// those options set, and the help blurbs of the option groups the programs
// share.

// Loads ~/.plivrc and then ~/.ornurc (./.plivrc and ./.ornurc without HOME)
// into the environment and marks the resource files as loaded.  A name set
// in .plivrc wins over the same name in .ornurc.
void PLIV_process_environ(void);

// Scans argv[1..argc-1] for -memdbg/-yesmall, -nomall, -trace/-iodbg,
// -TRACE, -novolreg/-noxform (exact spelling).  Nothing is removed from
// argv.  Returns 0 for a null argv, else 1.
int PLIV_ParseInput_basics_eng(char* argv[], int argc);
// The scanner, then the I/O trace level handed to the debug trace and to
// the viewer's I/O-notify flag (through ORNU_upcalls().io_notify).
void PLIV_ParseInput_basics(char* argv[], int argc);
// The scanner, then the I/O trace level handed to the debug trace only.
void PLIV_ParseInput_basics_trace(char* argv[], int argc);

int PLIV_get_no_plivrc(void);
int PLIV_get_MemTrace(void);
void PLIV_set_MemTrace(int v);
int PLIV_get_IOTrace(void);
void PLIV_set_IOTrace(int v);
int PLIV_get_NoVolReg(void);
void PLIV_set_NoVolReg(int v);

// Help texts of the shared option groups; new texts the caller frees.
char* PLIV_help_basics(void);
char* PLIV_help_talk(void);
char* PLIV_help_dset(void);
char* PLIV_help_cmap(void);
char* PLIV_help_mask(void);

// Lower-cases the ASCII capitals of s in place; returns s.
char* PLIV_to_lower(char* s);
