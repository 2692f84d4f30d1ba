// Short texts and small records made from the header text of DICOM files:
// one-line listings of chosen element values, a summary record of what an
// image reader needs with its printable form, scanner manufacturer codes,
// and the per-frame positions and indices of a multi-frame file.
#pragma once

// Manufacturer codes: DICOM_MANUFACTURER_BASE plus the table index.
#define DICOM_MANUFACTURER_BASE 7532000
#define DICOM_MANUFACTURER_SIEMENS 7532001

typedef struct {
  int manufacturer_code;
  float TR;
  float SliceSpacing;
  float SliceThickness;
  float Pos_v[3];
  float X_v[3];
  float Y_v[3];
  float DeltaX, DeltaY;
  int NX, NY;
  int NImage;
  unsigned int DataOffset, DataLength;
  int NBits;
  float RescaleInt, RescaleSlope;
  float WindowCenter, WindowWidth;
  void *aux;         // owned buffer or null
  void *extra_info;  // owned manufacturer record or null (first field: its code)
  char Manufacturer[128];
} dicom_summary_t;

// The Siemens manufacturer record of extra_info.
typedef struct {
  int manufacturer_code;  // DICOM_MANUFACTURER_SIEMENS
  int nbuffers;
  void *buffers[7];  // owned, each may be null
} dicom_siemens_extra_t;

typedef struct {
  int nframes;
  int *temporal_index;
  int *stack_pos;
  float *pos_x, *pos_y, *pos_z;  // all three null when positions are missing
} dicom_frame_info_t;

// One line of the values of the ntag tags in the file's header (first
// token of each value, "null" where absent), joined by sep (null: one
// blank); name_pos -1 puts the file name first, 1 last.  A new text the
// caller frees, or null.
char *mri_dicom_hdrinfo(char *fname, int ntag, char **tags, int name_pos, char *sep);

// As mri_dicom_hdrinfo with whole values (the rest of each line).
char *mri_dicom_hdrinfo_full(char *fname, int ntag, char **tags, int name_pos, char *sep);

// The table name of a code; "UNKNOWN" for codes outside the table.
const char *dicom_manufacturer_name(int code);

// The code of a table name (any case); 7532000 for null, empty or unknown.
int dicom_manufacturer_code(const char *name);

// The summary of a header text (caller frees with dicom_summary_free), or
// null when the text is missing or not a grey image header.
dicom_summary_t *dicom_summary_from_header(const char *text);

// The printable summary (a new text the caller frees), or null.
char *dicom_summary_text(dicom_summary_t *rec);

// Releases a summary with its aux and extra_info; null does nothing.
void dicom_summary_free(dicom_summary_t *rec);

// Releases a Siemens extra_info record and its buffers; null does nothing.
void dicom_siemens_extra_free(void *record);

// The per-frame record of a multi-frame header text (caller frees with
// dicom_frame_info_free), or null.
dicom_frame_info_t *dicom_frame_info(const char *text);

// Releases a frame record and its arrays; null does nothing.
void dicom_frame_info_free(dicom_frame_info_t *info);
