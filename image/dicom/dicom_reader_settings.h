// Shared settings and state of the DICOM image routines: the control record
// read from the environment, the list of tags the reader looks for, the
// lookup of those tags in a header text (mri_dicom_header, short form), the
// quick "may this be DICOM" test, and the slice-spacing rule.
//
// A value is read from the header text after the first "//" on the line of
// its tag; a line without "//" counts as absent (dicom_value_text).
#pragma once

// Control record of the DICOM image routines (one process-wide instance).
typedef struct {
  int init;           // 1 once dicom_globals_from_env has run
  int read_data;      // non-zero: readers read pixel data
  int verb;           // verbosity (default 1)
  int rescale;        // apply Rescale Slope/Intercept
  int window;         // apply Window Center/Width
  int use_last_elem;  // lookup takes the last occurrence of a tag
} dicom_globals_t;

extern dicom_globals_t dicom_globals;

// Number of tags in elist (the list is followed by a null entry).
#define NUM_ELIST 45
// The reader's tags, "gggg eeee"; posns[i] belongs to elist[i].
extern char *elist[NUM_ELIST + 1];

// Facts of the last image read (cleared at every read).
typedef struct {
  int study, series, instance, image_index;
  float acq_time, slice_loc;
  int is_oblique;
  int mosaic, mos_nslice, mos_nx, mos_ny;
} dicom_image_attrs_t;

extern int g_is_oblique;
extern dicom_image_attrs_t g_image_attrs;

// Clears g_image_attrs (all 0, image_index -1).
void dicom_image_attrs_clear(void);

// Resets dicom_globals and fills it from ORNU_DICOM_VERBOSE,
// ORNU_DICOM_RESCALE, ORNU_DICOM_WINDOW and ORNU_DICOM_USE_LAST_ELEMENT;
// sets init to 1 (prints the record when verb ends at 2 or more).
void dicom_globals_from_env(void);

// Prints the record with `label` (null: empty) to standard error; returns 0.
int dicom_globals_print(const char *label);

// Sets verb and returns the process-wide record.
dicom_globals_t *dicom_globals_set_verb(int v);

// Fills posns[0..n-1] with the first (or, with use_last_elem, the last)
// occurrence of tags[i] in text, or null.  "gggg,eeee" finds "gggg eeee".
// The pointers live as long as text.
void get_posns_from_elist(char **posns, char **tags, const char *text, int n);

// The value text of an element whose tag line starts at pos: the character
// after the first "//" on that line, or null when pos is null or the line
// has no "//".  Points into the header text.
const char *dicom_value_text(const char *pos);

// 1 when the file may be DICOM ("DICM" at byte 128, or the pixel-data tag
// E0 7F 10 00 somewhere in it), 0 otherwise (also for files under 256
// bytes or that cannot be opened).
int dicom_file_is_possible(const char *fname);

// Slice-to-slice distance from Slice Thickness [0] and Spacing Between
// Slices [2] of posns, following ORNU_SLICE_SPACING_IS_GAP; never 0 (1.0
// when nothing is known).
float dicom_slice_spacing(char **posns);

// ---- geometry globals of the image-file readers ----
// The orientation letters, axis offsets and repetition time of the last
// images read.  They belong to the general image readers; the DICOM reader
// writes them.  Defined here as weak symbols, so the readers' own
// definition, once it exists, takes their place.
extern char MRILIB_orients[8];
extern float MRILIB_slice_offset;
extern int MRILIB_slice_offset_set;
extern float MRILIB_x_offset;
extern int MRILIB_x_offset_set;
extern float MRILIB_y_offset;
extern int MRILIB_y_offset_set;
extern float MRILIB_rep_time;
