// Oskern's time axis, feature axis and explicit feature neighbourhoods.
#pragma once

#include <string>
#include <vector>

struct THD_datatable;

struct trdm_time_axis {
  int n = 0;                        // samples, at least 1
  std::vector<int> index;           // equal to the 0-based sample position
  std::vector<double> value;        // finite, strictly increasing
  std::vector<std::string> label;   // unique, at most 511 bytes
  std::string unit;                 // shared by every sample
  std::string source;
};

struct trdm_feature_axis {
  int n = 0;
  std::vector<std::string> label;   // unique, in file row order
  std::string source;
};

struct trdm_neighborhoods {
  int n = 0;
  std::vector<std::string> name;            // unique, ascending byte order
  std::vector<std::vector<int>> members;    // ascending feature indices
  std::string source;
};

// Byte-by-byte comparison of unsigned bytes (negative, 0, positive).
int trdm_compare_string(const std::string &a, const std::string &b);
// Ascending order of feature indices (negative, 0, positive).
int trdm_compare_int(int a, int b);

// Every byte that is not an ASCII letter, digit, '-' or '_' becomes '_'.
std::string trdm_file_label(const std::string &name);

// Readers: every defect is fatal with its message; nothing is returned
// half-checked.
// The table given to option, with one row or more (what names the file in
// the table routine's messages; null: "<option> file").
THD_datatable *trdm_read_table(const char *path, const char *option, const char *what = nullptr);
void trdm_read_time_axis(const char *path, trdm_time_axis &ax);
void trdm_read_feature_axis(const char *path, trdm_feature_axis &ax);
void trdm_read_neighborhoods(const char *path, const trdm_feature_axis &fx, trdm_neighborhoods &nb);
