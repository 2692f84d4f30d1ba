// GE 4.x image files: one 256 x 256 slice of 16-bit samples after three
// text-tagged header blocks (study, series, image), 145,408 bytes in all.
// The header reader fills the record below, settles the byte order and can
// read the pixel matrix; the display routines print the record.
#pragma once

#include <cstdint>

struct ge4_study_t {
  char title[17];
  char num[6];
  char date[10];
  char time[9];
  char pat_name[33];
  char pat_id[13];
  char age[4];
  char sex;
};

struct ge4_series_t {
  char title[17];
  char series_num[4];
  short plane_type;
  char plane_desc[13];
  short image_mode;
  short pulse_seq;
  float fov;  // field of view in mm
  float center[3];
  short orient;
  short scan_mat_x;
  short scan_mat_y;
  short im_mat;
};

struct ge4_image_t {
  char title[17];
  char im_num[4];
  float im_loc;
  float table_posn;
  float im_thickness;
  float im_spacing;
  float tr;  // ms
  float te;  // ms
  float ti;  // ms
  short num_echoes;
  short echo_num;
  short iNEX;
  float fNEX;
  short flip_angle;
};

struct ge4_info_t {
  ge4_study_t std_h;
  ge4_series_t ser_h;
  ge4_image_t im_h;
  short *image;  // 65,536 samples once read (malloc'ed; the caller frees it), else null
  int im_bytes;  // 131,072 once the pixels are read, else 0
  int swap;      // 1 when header and pixels were byte-reversed
};

// Reads the header of the GE 4.x file name into *info (cleared first) and,
// with read_pixels non-zero, its pixels (into info->image, owned by the
// caller). 0 when it is such a file and was read; 1 when it is not one
// (wrong size, missing tags, invalid header; silent); -1 on an error
// (bad arguments, unreadable file; reported on standard error).
int ge4_read_header(ge4_info_t *info, const char *name, int read_pixels);

// Applies the byte-order rule: 0 when the header is valid as read or after
// byte-reversing every numeric field (then info->swap is 1); -1 when not.
int ge4_check_header(ge4_info_t *info);

// Byte-reverses every numeric field and sets the swap flag; 0, or -1 for
// null (with "** ge4_SAB : no header!").
int ge4_swap_header_bytes(ge4_info_t *info);

// Print one part of the record on standard output after info_text; 0, or
// -1 for a null part.
int r_idisp_ge4_study_t(const char *info_text, const ge4_study_t *st);
int r_idisp_ge4_series_t(const char *info_text, const ge4_series_t *s);
int r_idisp_ge4_image_t(const char *info_text, const ge4_image_t *im);
