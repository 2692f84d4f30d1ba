// Statistic codes and their text form, for example "Ttest(12)".
#pragma once

#define NI_STAT_FIRSTCODE 2
#define NI_STAT_LASTCODE 24

int NI_stat_param_count(int code);
const char *NI_stat_code_name(int code);
// New malloc'ed text: name(p1,...) or "none".
char *NI_stat_encode(int code, float p1, float p2, float p3);
void NI_stat_number_text(float x, char *buf);
void NI_stat_decode(const char *str, int *scode, float *p1, float *p2, float *p3);
