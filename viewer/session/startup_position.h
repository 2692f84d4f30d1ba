// Where the first viewer window of a run goes: the value of
// PLIV_Position_Original read as "TopLeft" (no placement), "RightOffset"
// (437, 44) or two or four numbers (x y, or x y width height).
#pragma once

typedef struct {
  int has_position;  // x and y are set
  int has_size;      // width and height are set too
  int x, y, width, height;
} PLIV_StartupPosition;

// The largest place or size a start-up position gives (X's 16-bit limit).
#define PLIV_STARTUP_LIMIT 32767

// The start-up position that value describes (null or exactly "TopLeft":
// none; "RightOffset" in any case: 437, 44; else 2 or 4 numbers, x and y
// truncated and raised to 0 when below 1, width and height truncated; a
// value beyond PLIV_STARTUP_LIMIT, or a size below 1, is brought within
// with a notice; a number that is not finite is ill formatted).  Any
// other text warns on standard error ("Ignored ill formatted env
// 'PLIV_Position_Original=...'") and gives no position.
PLIV_StartupPosition PLIV_parse_startup_position(const char *value);
// The start-up position of the environment (PLIV_Position_Original).
PLIV_StartupPosition PLIV_Position_Original(void);
