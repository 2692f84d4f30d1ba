// Compressed brick files: compression codes and suffixes, finding the name a
// brick file exists under, and reading/writing through compressor pipes.
// Compressors run as child processes with argument vectors (no shell).
#pragma once
#include <cstdio>

#define COMPRESS_NOFILE (-666)
#define COMPRESS_NONE (-1)
#define COMPRESS_GZIP 0
#define COMPRESS_BZIP2 1
#define COMPRESS_COMPRESS 2
#define COMPRESS_PIGZ 3
#define COMPRESS_VORZIP 4
#define COMPRESS_LASTCODE 4

// Suffix of a code 0-4 (".gz", ".bz2", ".Z", ".gz", ".briz"), or "" otherwise.
const char *COMPRESS_suffix(int code);

int THD_set_write_compression(int code);
int THD_get_write_compression(void);
int THD_init_write_compression(void);

// -666 no such file, -1 plain file, 0-4 the compressed form that exists.
int COMPRESS_filecode(const char *fname);
int COMPRESS_has_suffix(const char *fname, int code);
int COMPRESS_is_file(const char *pathname);
// New copies (caller frees with free()).
char *COMPRESS_add_suffix(const char *fname, int code);
char *COMPRESS_real_filename(const char *fname);

// Streams: a plain file or a pipe to a compressor child. Close with
// COMPRESS_close, which returns 0 only when the file closed cleanly and the
// compressor (if any) exited with status 0.
FILE *COMPRESS_open_reader(const char *fname);
FILE *COMPRESS_open_writer(const char *fname, int code);
int COMPRESS_close(FILE *fp);
int COMPRESS_unlink(const char *fname);

void COMPRESS_setup_programs(void);

// Brick-writer internals: write through code's compressor into an already
// created descriptor (taken over); whether code has a usable compressor.
FILE *COMPRESS_open_writer_on_fd(int fd, int code);
int COMPRESS_writer_is_piped(int code);
