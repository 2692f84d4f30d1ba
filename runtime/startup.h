#pragma once
// Start-up initialisation of the analysis programs (random seed, quiet flag,
// line-reader choice, label prefix), machine queries and the pickers of the
// outside programs (browser, editor, downloader, viewers).

#include <cstdint>

// Runs once: seeds the generator from ORNU_RANDOM_SEEDVAL, records
// ORNU_QUIET_STARTUP, applies ORNU_USE_FGETS and ORNU_INDEX_PREFIX.
void ORNU_startup_init(void);
int ORNU_quiet_startup(void);
// Seeds the 48-bit generator once; seed 0 asks for a time-based seed.
void ORNU_seed_rand48(unsigned long seed);
// The seed the generator was given (seeding it first as start-up does, from
// ORNU_RANDOM_SEEDVAL); routines with a private generator state start from it.
unsigned long ORNU_process_seed(void);
void ORNU_null_write(void);
int ORNU_get_ncpu(void);
int64_t ORNU_get_memsize(void);
int machine_is_mac_quirk(void);

// Each picker honours its environment variable, else takes the first
// candidate found on the search path; null (or "open") when none fits.
// The texts are never freed by the caller.
char* GetOrnuWebBrowser(void);
char* GetOrnuTextEditor(void);
char* GetOrnuWebDownloader(void);
char* GetOrnuPDFViewer(void);
char* GetOrnuSpreadsheetViewer(void);
char* GetOrnuImageViewer(void);
