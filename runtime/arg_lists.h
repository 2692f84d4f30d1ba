#pragma once
// Argument lists built from text: splitting a text into blank-separated
// words, appending those words to (or inserting them into) a copy of an
// argument list, and reading further arguments from standard input for a
// command line that ends with "-@".
//
// Every list made here is new: an array of malloc'd copies with its own
// count.  The caller owns the list and each of its strings (free each, then
// the array).  The list passed in is never changed or freed.

// Splits text (which is changed) at blanks, tabs, newlines, carriage
// returns, form feeds and vertical tabs.  *nwords gets the number of words
// and *list a new list of copies (null when there is no word).
void tokenize_blank_list(char* text, int* nwords, char*** list);

// Appends copies of the n texts to *list (created when null) and adds n to
// *count.  Null entries are copied as empty texts.
void append_string_copies(int* count, char*** list, int n, char** texts);

// The new list holds copies of the first n arguments of argv (none when n is
// not positive or argv is null) followed by the words of text.  With no word
// in text, *new_list is null and *new_count is left as it was.
void args_append_tokens(const char* text, int n, char** argv, int* new_count, char*** new_list);

// As args_append_tokens, but for n of 2 or more the words come right after
// argument 0: argv[0], the words, then argv[1..n-1].
void args_insert_tokens(const char* text, int n, char** argv, int* new_count, char*** new_list);

// When the last argument is exactly "-@", reads standard input to its end
// and gives the arguments before "-@" followed by the words read.  Otherwise
// (or when standard input holds no word) *new_list is null.  Nothing is done
// when either out-parameter is null.
void args_from_stdin(int argc, char** argv, int* new_count, char*** new_list);

// Releases a list made by these routines (n entries); null is ignored.
void free_arg_list(int n, char** list);
