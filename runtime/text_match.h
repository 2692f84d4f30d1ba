// Approximate string matching: one comparison gives seven integer
// distances (STR_DIFF); a weight vector turns them into a score, lower is
// better.  Lists, the lines of texts and of files are ranked by score.
// Every list, score array, record array and text returned is new and
// belongs to the caller; out places for scores and records must hold null
// on entry.
#pragma once

#include "runtime/text_match_types.h"


STR_DIFF LevenshteinStringDistance(const char* s1, const char* s2, unsigned char ci);
float score_str_diff(STR_DIFF* D, STR_DIFF_WEIGHTS* Dw);
STR_DIFF best_word_str_diff(char* str, const char* target, unsigned char ci, STR_DIFF_WEIGHTS* Dw);
float better_str_diff(STR_DIFF* Dout, int* which, STR_DIFF Da, STR_DIFF Db, STR_DIFF_WEIGHTS Dw);
int* sort_str_diffs(STR_DIFF** Di, int N_words, STR_DIFF_WEIGHTS* Dw, float** sorted_score,
                    int direc, unsigned char reorder);
char** approx_str_sort(char** words, int N_words, const char* str, unsigned char ci,
                       float** sorted_score, unsigned char word_split, STR_DIFF_WEIGHTS* Dw,
                       STR_DIFF** Dout);
char** approx_str_sort_text(char* text, int* N_ws, const char* str, unsigned char ci,
                            float** sorted_score, STR_DIFF_WEIGHTS* Dw, STR_DIFF** Dout,
                            char join_breaks);
char** approx_str_sort_tfile(const char* fname, int textgiven, int* N_ws, const char* str,
                             unsigned char ci, float** sorted_score, STR_DIFF_WEIGHTS* Dw,
                             STR_DIFF** Dout, int verb, char join_breaks);
float best_approx_str_match(char** words, int N_words, const char* str, unsigned char ci,
                            STR_DIFF_WEIGHTS* Dw);
char** unique_str(char** words, int N_words, int ci, int noext, int* N_unq, int** isort_out);
STR_DIFF* init_str_diff(STR_DIFF* D);
STR_DIFF_WEIGHTS* init_str_diff_weights(STR_DIFF_WEIGHTS* Dw);
STR_DIFF* copy_str_diff(STR_DIFF* Din, STR_DIFF* Dout);
int swap_str_diff(STR_DIFF* D1, STR_DIFF* D2);
const char* name_str_diff_dim(int i);
char* describe_str_diff(STR_DIFF* D, STR_DIFF_WEIGHTS* Dw);
void test_approx_str_sort(void);

struct THD_STRING_LIST;
// The lines of several files ranked together (records required, so the
// per-file rankings can be merged); each record's source names its file.
THD_STRING_LIST* approx_str_sort_Ntfile(char** fnames, int N_fnames, const char* str, unsigned char ci,
                                        float** sorted_score, STR_DIFF_WEIGHTS* Dw, STR_DIFF** Doutp, int verb,
                                        char join_breaks);
