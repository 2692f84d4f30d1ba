// File-system helpers: existence and type tests, sizes and times, path pieces,
// per-user directories and file-name safety.
#pragma once
#include <cstdint>

// Existence and type tests: 0 for a null or empty name; links are followed.
int THD_path_exists(const char *name);
int THD_is_file(const char *name);
int THD_is_directory(const char *name);
int THD_is_fifo(const char *name);
int THD_is_symlink(const char *name);
int THD_is_executable(const char *name);
// 1 when a directory entry of that name exists in any form, links not
// followed (a dangling symbolic link exists): the test for an output name
// that may be replaced only when overwriting is allowed.
int THD_name_exists(const char *name);
// 1 same device and inode, 0 both exist and differ, -1 either missing/null.
int THD_same_file(const char *a, const char *b);
int THD_name_is_empty(const char *s);
int THD_has_slash(const char *s);

int64_t THD_filesize(const char *name);
int64_t THD_file_mtime(const char *name);
// Modification time as "YYYY_MM_DD-hh_mm_ss" (rotating static buffer).
const char *THD_filetime_string(const char *name);
int THD_file_date_compare(const char *name, int year, int month, int day);
int THD_disk_free_mb(const char *name);

// Directory part with trailing '/', or "./" (rotating static buffers).
char *THD_path_dirpart(const char *path);
// Pointer into path at the last component plus `levels` directories.
const char *THD_trailname(const char *path, int levels);
int THD_chdir(const char *dir);
int THD_mkdir_path(const char *path);

char *THD_homedir(int withslash);
char *THD_ornurc_path(void);
char *THD_supp_atlas_dir(int withslash);
char *THD_make_supp_atlas_dir(int withslash);
// The same directory under the name the atlas registry uses.
char *THD_custom_atlas_dir(int withslash);
char *THD_helpdir_name(int withslash);
char *THD_helpdir(int withslash);
char *THD_datadir(int withslash);
char *THD_make_datadir(int withslash);
char *THD_helplog_path(int createdir);

int THD_filename_char_ok(char c);
int THD_filename_is_safe(const char *name);
int THD_filename_fix(char *name);
int THD_filename_pure(const char *name);
