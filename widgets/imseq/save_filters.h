// The image-save filter table of the image-sequence viewer: one filter per
// output format whose converter programs are on the executable search
// path, plus the animation and movie programs.  A filter is a pipeline of
// programs, each an argument vector of the full program path and its
// arguments; the PPM data go to the first program's standard input and the
// last program's standard output goes to the output file, which the saver
// opens itself (or, for a filter that takes the output name as its last
// argument, is appended to its last argument vector).  No filter is ever a
// shell command text.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

struct ISQ_save_filter {
  std::string suffix;                            // "ppm", "jpg", "gif", "tif", "bmp", "png"
  std::vector<std::vector<std::string>> stages;  // argument vectors, connected stdout to stdin
  bool output_is_argument = false;               // the output name ends the last vector
  int bit_value = 0;                             // 4, 8, 16 ... in order found
  int editor_flag = 0;                           // 1: "Open in Gimp?" may be offered
};

struct ISQ_save_table {
  int count = -1;  // -1 until built
  std::vector<ISQ_save_filter> filters;
  // Further pipelines for the saving and animation code; empty when their
  // programs are missing.
  ISQ_save_filter ppm, jpeg, jpeg80, gif, gif_map, png;
  // The colour-map file of gif_map is placed by the saver (in a private
  // directory) after its last vector's "-map".
  std::vector<std::string> agif;  // program and leading arguments; frames and output follow
  bool agif_is_gifsicle = false;
  std::vector<std::string> mpeg;  // ffmpeg and its leading arguments
  std::string editor;             // gimp, or empty
};

// Builds a table from the programs on the current search path, as the
// first viewer does; set-up warnings go to `warn` unless
// ORNU_IMSAVE_WARNINGS begins with N or n (null: standard error).
void ISQ_build_save_filters(ISQ_save_table *table, FILE *warn);
// Builds the process-wide table once (later calls do nothing).
void ISQ_setup_save_filters(void);
// The process-wide table (count -1 before ISQ_setup_save_filters).
const ISQ_save_table *ISQ_save_filters(void);
// The index of the first filter whose suffix is the text or the text after
// its first character (".jpg" and "jpg" alike), or -1.
int ISQ_find_save_filter(const ISQ_save_table *table, const char *suffix);

// True when the name can be used as an output file name: not empty, at
// most 255 characters, not starting with '-', only letters, digits and
// "._+-/,=@" (no blank, quote, shell or control character).
bool ISQ_save_name_ok(const char *name);

// Runs the filter on the data: the programs started with their argument
// vectors (no shell), the data written to the first one's standard input,
// the output written under a temporary name beside the file and renamed
// onto it only when every program succeeded (an existing file is never
// replaced unless ORNU_DECONFLICT is OVERWRITE).  0 when every program
// exited with status 0; -1 after a message naming the file and the problem
// on standard error (bad name, existing file, program not started or
// failed, write error); a failed run leaves no partial output behind and
// an older file as it was.
//
// The words of the pipe failures depend on who saves: the Save button's
// single image, a save routine's single image (ISQ_save_jpeg/png), or a
// frame or numbered image of a range (with the bell when a save routine
// asked for the range).
enum class ISQ_pipe_voice { save_one, save_routine, range_frame, routine_frame };
int ISQ_run_save_filter(const ISQ_save_filter &filter, const char *file_name, const void *data, size_t length,
                        ISQ_pipe_voice voice = ISQ_pipe_voice::save_one);
