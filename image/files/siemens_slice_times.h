// The slice acquisition times kept from the last Siemens DICOM header the
// DICOM reader scanned: copied in, checked against a TR, printed.
#pragma once

// The kept times: count (0 when empty) and that many floats (owned here).
struct siemens_times_t {
  int nused;
  float *times;
};
extern siemens_times_t g_siemens_times;

// Replaces the kept times by the DICOM reader's, scaled by 0.001 for the
// time-unit code 77002 (seconds) and kept as they are for 77001
// (milliseconds; other codes are reported and treated so). 0 on success,
// 1 on failure (the kept list is then empty).
int populate_g_siemens_times(int tunits);

// 1 when the kept times number nslices and lie in [0, TR] (or lie outside
// with fail_on_range 0), else 0; verb controls the report.
int test_g_siemens_times(int nslices, float TR, int fail_on_range, int verb);

// Fetches the times in milliseconds and prints them (or "-- no Siemens
// timing found") on standard output; 0 on success, 1 on failure.
int get_and_display_siemens_times(void);
