// Printers of matrices and vectors as text, one matrix row per line.
//
// Spacing option: 0 one blank after every value (the last one too), 1 one
// tab, anything else " , ".  Flat-array printers take the storage order
// (PLIV_ROW_MAJOR: value i*nc + j; PLIV_COLUMN_MAJOR: value i + j*nr) and a
// stream; with a null stream they write an empty line and then the matrix
// to standard output.  With `addindex` set each row starts with its index.
// A bad order code prints and logs "Bad order.\n" and prints nothing more.
#pragma once

#include <cstdio>

#define PLIV_ROW_MAJOR 1
#define PLIV_COLUMN_MAJOR 2

void PLIV_disp_vecdoubmat(const double *v, int nr, int nc, int SpcOpt, int d_order, FILE *fout, unsigned char addindex);
void PLIV_disp_vecmat(const float *v, int nr, int nc, int SpcOpt, int d_order, FILE *fout, unsigned char addindex);
// Complex values: pairs of floats, real part first, printed "%f %+fi".
void PLIV_disp_veccompmat(const void *v, int nr, int nc, int SpcOpt, int d_order, FILE *fout, unsigned char addindex);
void PLIV_disp_vecdmat(const int *v, int nr, int nc, int SpcOpt, int d_order, FILE *fout, unsigned char addindex);
void PLIV_disp_vecshortmat(const short *v, int nr, int nc, int SpcOpt, int d_order, FILE *fout, unsigned char addindex);
void PLIV_disp_vecbytemat(const unsigned char *v, int nr, int nc, int SpcOpt, int d_order, FILE *fout,
                          unsigned char addindex);
void PLIV_disp_vecucmat(const unsigned char *v, int nr, int nc, int SpcOpt, int d_order, FILE *fout,
                        unsigned char addindex);
// Bytes read as signed 8-bit values.
void PLIV_disp_veccmat(const unsigned char *v, int nr, int nc, int SpcOpt, int d_order, FILE *fout,
                       unsigned char addindex);

// Row tables (nr row pointers) to standard output, after an empty line.
void PLIV_disp_dmat(int *const *v, int nr, int nc, int SpcOpt);
void PLIV_disp_mat(float *const *v, int nr, int nc, int SpcOpt);  // "%4.2f"

// Vectors on one line of standard output after an empty line: a single
// value with a newline, several each followed by a tab and then a newline.
void PLIV_disp_vect(const float *v, int l);
void PLIV_disp_doubvect(const double *v, int l);  // "%g"
void PLIV_disp_dvect(const int *v, int l);
