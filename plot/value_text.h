// Value text of the widget kit's arrow-value fields and option menus,
// built headless here because plots and display code share it: a float as
// at most nine characters (whole numbers without a point, other numbers
// with as many decimals as fit, trailing zeros removed, exponent form for
// very large or small magnitudes).
#pragma once

// Writes the text of x into buf (room for at least 10 characters).
void AV_format_fval(char *buf, float x);
// The text in a process-wide buffer, overwritten by the next call.
const char *AV_fval_text(float x);
// The same in a second buffer, without one leading blank.
const char *AV_fval_text_noblank(float x);
