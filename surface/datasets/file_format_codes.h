// File-format codes of surface datasets: the form in which a dataset is
// read or written (markup text or binary, 1-D text flavours, OpenDX,
// GIFTI), and their names.
#pragma once

typedef int PLIV_DSET_FORMAT;
enum {
  PLIV_ERROR_DSET_FORMAT = -1,
  PLIV_NO_DSET_FORMAT = 0,  // not set: worked out from the file name
  PLIV_ASCII_ZARL = 1,      // markup, text encoding
  PLIV_BINARY_ZARL = 2,     // markup, binary encoding
  PLIV_ZARL = 3,            // markup, encoding not specified
  PLIV_1D = 4,              // 1-D text
  PLIV_1D_PURE = 5,         // 1-D text ("1dp"; no name)
  PLIV_ASCII_OPEN_DX_DSET = 6,
  PLIV_1D_PURE_TRANSPOSE = 7,          // "1dpt"
  PLIV_1D_STDOUT = 8,                  // "1d_stdout"
  PLIV_1D_STDERR = 9,                  // "1d_stderr"
  PLIV_ZARL_STDOUT = 10,               // "zarl_stdout"
  PLIV_ZARL_STDERR = 11,               // "zarl_stderr"
  PLIV_1D_PURE_STDOUT = 12,            // "1dp_stdout"
  PLIV_1D_PURE_STDERR = 13,            // "1dp_stderr"
  PLIV_1D_PURE_TRANSPOSE_STDOUT = 14,  // "1dpt_stdout"
  PLIV_1D_PURE_TRANSPOSE_STDERR = 15,  // "1dpt_stderr"
  PLIV_XML_DSET = 16,                  // GIFTI, encoding not specified
  PLIV_XML_ASCII_DSET = 17,            // GIFTI, text data arrays
  PLIV_XML_B64_DSET = 18,              // GIFTI, base64 data arrays
  PLIV_XML_B64GZ_DSET = 19,            // GIFTI, gzip-compressed base64
  PLIV_N_DSET_FORMATS = 20             // one past the last code; never a format
};

// The name of a format code, a constant text; "Cowabonga-gimlauron" for the
// unnamed codes (5, 7 to 15) and for codes outside -1 to 20.
const char *PLIV_Dset_Format_Name(int code);
// The code of a format name (exact, case-sensitive); -1 for any other name
// and for null.  Prints nothing.
int PLIV_Dset_Format(const char *name);
