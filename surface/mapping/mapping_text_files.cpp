/*
 * Reads and writes text tables of node colours, surfaces, surface lists and numeric columns.
 * Writers go through open_writer and close_writer, which gather the text in memory and put the
 * file in place at the end; readers use open_or_exit and read_line. Failures print a message and
 * end the program with status 1, except that PLIV_Create_1dData returns null. Arrays returned or
 * stored come from malloc or calloc and belong to the caller.
 */
#include "surface/mapping/mapping_text_files.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/prefilter.h"
#include "surface/mesh/index_sort.h"
#include "surface/mesh/text_file_writes.h"
#include "surface/objects/surface_object.h"

namespace {

[[noreturn]] void text_files_fatal() { exit(1); }

// fmt must have two %s when routine is given and one when it is null, since the arguments passed
// depend on that alone.
FILE *open_or_exit(const char *name, const char *mode, const char *fmt, const char *routine) {
  FILE *fp = name ? fopen(name, mode) : nullptr;
  if (!fp) {
    if (routine)
      fprintf(stderr, fmt, routine, name ? name : "(null)");
    else
      fprintf(stderr, fmt, name ? name : "(null)");
    text_files_fatal();
  }
  return fp;
}

// A text output gathered in memory and written beside its final name by
// close_writer, so that a failed run never leaves half a file; an existing
// file is replaced only when overwriting is allowed.
struct TextOutput {
  std::string name;
  FILE *fp = nullptr;
  // open_memstream keeps the addresses of text and len and updates them on flush and close, so the
  // object must stay where it is until close_writer.
  char *text = nullptr;
  size_t len = 0;
};

FILE *open_writer(TextOutput &out, const char *name, const char *fmt, const char *routine) {
  const bool taken = name && PLIV_output_name_taken(name) && !THD_overwrite_allowed();
  if (name && !taken) {
    out.name = name;
    out.fp = open_memstream(&out.text, &out.len);
  }
  if (!out.fp) {
    if (routine)
      fprintf(stderr, fmt, routine, name ? name : "(null)");
    else
      fprintf(stderr, fmt, name ? name : "(null)");
    if (taken) fprintf(stderr, "   (%s exists and overwriting is not allowed)\n", name);
    text_files_fatal();
  }
  return out.fp;
}

void close_writer(TextOutput &out, const char *routine) {
  if (!PLIV_write_memstream_whole(out.fp, &out.text, &out.len, out.name.c_str(), routine)) text_files_fatal();
}

// One line without its end (false at the end of the file).
bool read_line(FILE *fp, std::string &line) {
  line.clear();
  int ch;
  // Tells an empty line from the end of the file: a lone newline returns true with an empty line.
  // A last line without a newline is returned too.
  bool any = false;
  while ((ch = fgetc(fp)) != EOF) {
    any = true;
    if (ch == '\n') break;
    line.push_back(static_cast<char>(ch));
  }
  return any;
}

// The text of p up to the next white-space character; p moves past it.
float colour_value(const char *&p) {
  const char *s = p;
  while (*p && !isspace(static_cast<unsigned char>(*p))) ++p;
  // Cut out first, because strtod on the whole line would skip white space and could take the next
  // column's number for an empty one. Text with no number at its start gives 0.
  const std::string text(s, p);
  return static_cast<float>(strtod(text.c_str(), nullptr));
}

}  // namespace

float *PLIV_readColor(int numNodes, const char *colFile) {
  static const char FuncName[] = {"PLIV_readColor"};
  if (numNodes < 0) numNodes = 0;
  // Nodes without a line in the file keep 0, 0, 0; the extra element makes the request nonzero for
  // 0 nodes.
  auto *col = static_cast<float *>(calloc(3 * static_cast<size_t>(numNodes) + 1, sizeof(float)));
  if (!col) {
    fprintf(stderr, "Error %s: Failed in allocation.\n", FuncName);
    text_files_fatal();
  }
  FILE *fp = open_or_exit(colFile, "r", "Failed in opening %s for reading.\n", nullptr);
  std::string line;
  int k = 0;
  while (read_line(fp, line)) {
    if (k >= numNodes) {
      fprintf(stderr, "Warning %s: %s has more lines than the %d nodes; the rest is ignored.\n", FuncName, colFile,
              numNodes);
      break;
    }
    // Skips the leading node number, which is not used: the line's place in the file decides the
    // node. One character then separates columns, as the tabs of PLIV_writeColorFile do.
    const char *p = line.c_str();
    while (isdigit(static_cast<unsigned char>(*p))) ++p;
    if (*p) ++p;
    col[3 * k] = colour_value(p);
    if (*p) ++p;
    col[3 * k + 1] = colour_value(p);
    if (*p) ++p;
    col[3 * k + 2] = colour_value(p);
    ++k;
  }
  fclose(fp);
  return col;
}

void PLIV_writeColorFile(const float *array, int numNode, const int *index, const char *fileNm) {
  TextOutput out;
  FILE *fp = open_writer(out, fileNm, "Could not open file %s.\n", nullptr);
  // index changes the printed node number alone; the colours are taken from array in the order of
  // k.
  for (int k = 0; k < numNode; ++k)
    fprintf(fp, "%d\t%f\t%f\t%f\n", index ? index[k] : k, array[3 * k], array[3 * k + 1], array[3 * k + 2]);
  close_writer(out, "PLIV_writeColorFile");
}

void PLIV_writeFSfile(const PLIV_SurfaceObject *SO, const char *firstLine, const char *fileNm) {
  static const char FuncName[] = {"PLIV_writeFSfile"};
  TextOutput out;
  FILE *fp = open_writer(out, fileNm, "Error %s: Failed in opening %s for writing.\n", FuncName);
  if (firstLine)
    fprintf(fp, "#%s\n", firstLine);
  else
    fprintf(fp, "#!ascii version of FreeSurfer surface\n");
  fprintf(fp, "%d %d\n", SO->N_Node, SO->N_FaceSet);
  const int dim = SO->NodeDim > 0 ? SO->NodeDim : 3;
  for (int i = 0; i < SO->N_Node; ++i)
    fprintf(fp, "%f  %f  %f  0\n", SO->NodeList[dim * i], SO->NodeList[dim * i + 1], SO->NodeList[dim * i + 2]);
  for (int t = 0; t < SO->N_FaceSet; ++t)
    fprintf(fp, "%d %d %d 0\n", SO->FaceSetList[3 * t], SO->FaceSetList[3 * t + 1], SO->FaceSetList[3 * t + 2]);
  close_writer(out, FuncName);
}

void PLIV_writeSpecFile(const PLIV_SpecSurfEntry *surfaces, int numSurf, const char *program, const char *group,
                        const char *specFileNm, const char *histnote) {
  TextOutput out;
  FILE *fp = open_writer(out, specFileNm, "Failed in opening %s for writing.\n", nullptr);
  fprintf(fp, "# %s spec file for %s\n", program ? program : "", group ? group : "");
  if (histnote)
    fprintf(fp, "#History: %s\n\n", histnote);
  else
    fprintf(fp, "\n");
  fprintf(fp, "#define the group\n\tGroup = %s\n\n", group ? group : "");
  fprintf(fp, "#define various States\n");
  for (int i = 0; i < numSurf; ++i) {
    // Each state is declared once, at its first surface: pial, white, pial gives two StateDef
    // lines.
    bool seen = false;
    for (int j = 0; j < i && !seen; ++j) seen = strcmp(surfaces[j].SurfaceState, surfaces[i].SurfaceState) == 0;
    if (!seen) fprintf(fp, "\tStateDef = %s\n", surfaces[i].SurfaceState);
  }
  for (int i = 0; i < numSurf; ++i) {
    const PLIV_SpecSurfEntry &e = surfaces[i];
    fprintf(fp, "\nNewSurface\n\tSurfaceFormat = %s\n\tSurfaceType = %s\n", e.SurfaceFormat, e.SurfaceType);
    fprintf(fp, "\tFreeSurferSurface = %s\n\tLocalDomainParent = %s\n", e.FreeSurferSurface, e.LocalDomainParent);
    fprintf(fp, "\tSurfaceState = %s\n\tEmbedDimension = %s\n", e.SurfaceState, e.EmbedDimension);
  }
  close_writer(out, "PLIV_writeSpecFile");
}

PLIV_1dData *PLIV_Create_1dData(void) {
  static const char FuncName[] = {"PLIV_Create_1dData"};
  // Zero-filled, so the array pointers start null and both PLIV_Free_1dData and PLIV_read1D may
  // free them.
  auto *d = static_cast<PLIV_1dData *>(calloc(1, sizeof(PLIV_1dData)));
  if (!d) fprintf(stderr, "\nError %s: Failed to allocate for MI.\n", FuncName);
  return d;
}

bool PLIV_Free_1dData(PLIV_1dData *d) {
  if (!d) return true;
  free(d->NodeIndex);
  free(d->IntA);
  free(d->IntTriple);
  free(d->IntB);
  free(d->Values);
  free(d);
  return true;
}

void PLIV_read1D(const char *fileNm, const int *i_colm, const int *icolm_info, PLIV_1dData *data) {
  static const char FuncName[] = {"PLIV_read1D"};
  if (!i_colm || i_colm[0] <= 0) {
    fprintf(stderr, "\nError %s: No column indices given! Exiting.\n", FuncName);
    text_files_fatal();
  }
  const int n = i_colm[0];
  // A copy, because the call below is made for its effect on cols, and the array it returns is
  // freed unused; the caller's list stays as it was.
  std::vector<int> cols(i_colm + 1, i_colm + 1 + n);
  int *order = PLIV_z_dqsort(cols.data(), n);
  if (!order) {
    fprintf(stderr, "Error %s: Failed in allocation.\n", FuncName);
    text_files_fatal();
  }
  free(order);
  // -1 marks a value column; 0 is the node index, 1 IntA, 2 to 4 the places of IntTriple and 5
  // IntB. With cols 0, 3, 4 and an icolm_info of 0 followed by five -1, column 0 has role 0 and
  // columns 3 and 4 are values. A column listed twice in icolm_info takes the first role.
  std::vector<int> role(static_cast<size_t>(n), -1);
  int n_values = 0;
  for (int k = 0; k < n; ++k) {
    for (int r = 0; r < 6 && role[k] < 0; ++r)
      if (icolm_info && icolm_info[r] == cols[k]) role[k] = r;
    if (role[k] < 0) ++n_values;
  }
  const int kMaxRows = 500000;
  std::vector<int> idx, ia, it, ib;
  std::vector<std::vector<float>> vals(static_cast<size_t>(n_values));
  FILE *fp = open_or_exit(fileNm, "r", "Failed in opening %s for reading.\n", nullptr);
  std::string line;
  bool have = read_line(fp, line);
  while (have && !line.empty() && line[0] == '#') have = read_line(fp, line);
  int rows = 0;
  while (have && rows < kMaxRows) {
    // Comment lines are skipped ahead of the data alone; one after the first row ends the reading.
    if (!line.empty() && line[0] == '#') break;
    std::vector<std::string> tok;
    size_t p = 0;
    while (p < line.size()) {
      p = line.find_first_not_of(" \t\n\r", p);
      if (p == std::string::npos) break;
      const size_t q = line.find_first_of(" \t\n\r", p);
      tok.push_back(line.substr(p, q == std::string::npos ? std::string::npos : q - p));
      p = q == std::string::npos ? line.size() : q;
    }
    // Without a node index column the row number serves as index; the other integers default to 0.
    int r_idx = rows, r_a = 0, r_t[3] = {0, 0, 0}, r_b = 0;
    int v = 0;
    for (int k = 0; k < n; ++k) {
      // Each requested column, counted from 0, must exist in each row; a blank line has none and
      // ends the program as well.
      if (cols[k] < 0 || cols[k] >= static_cast<int>(tok.size())) {
        fclose(fp);
        fprintf(stderr, "\nError %s: Indicated column for file not found. Exiting.\n", FuncName);
        text_files_fatal();
      }
      const char *t = tok[cols[k]].c_str();
      switch (role[k]) {
        case -1: {
          float f = 0.0f;
          if (sscanf(t, "%f", &f) != 1) f = 0.0f;
          vals[v++].push_back(f);
          break;
        }
        case 0: r_idx = atoi(t); break;
        case 1: r_a = atoi(t); break;
        case 5: r_b = atoi(t); break;
        default: r_t[role[k] - 2] = atoi(t);
      }
    }
    idx.push_back(r_idx);
    ia.push_back(r_a);
    it.insert(it.end(), r_t, r_t + 3);
    ib.push_back(r_b);
    ++rows;
    have = read_line(fp, line);
  }
  fclose(fp);
  // The old arrays go only now, after the reading has succeeded; their pointers must be null or
  // from malloc.
  free(data->NodeIndex);
  free(data->IntA);
  free(data->IntTriple);
  free(data->IntB);
  free(data->Values);
  const size_t R = static_cast<size_t>(rows);
  data->N_Row = rows;
  data->NodeIndex = static_cast<int *>(malloc((R + 1) * sizeof(int)));
  data->IntA = static_cast<int *>(malloc((R + 1) * sizeof(int)));
  data->IntTriple = static_cast<int *>(malloc((3 * R + 1) * sizeof(int)));
  data->IntB = static_cast<int *>(malloc((R + 1) * sizeof(int)));
  data->Values = static_cast<float *>(malloc((R * n_values + 1) * sizeof(float)));
  if (!data->NodeIndex || !data->IntA || !data->IntTriple || !data->IntB || !data->Values) {
    fprintf(stderr, "Error %s: Failed in allocation.\n", FuncName);
    text_files_fatal();
  }
  if (R) {
    memcpy(data->NodeIndex, idx.data(), R * sizeof(int));
    memcpy(data->IntA, ia.data(), R * sizeof(int));
    memcpy(data->IntTriple, it.data(), 3 * R * sizeof(int));
    memcpy(data->IntB, ib.data(), R * sizeof(int));
    // Values holds whole columns one after the other: with 4 rows, row 2 of column 1 is at 1 * 4 +
    // 2 = 6. PLIV_write1D expects rows one after the other, so several columns must be rearranged
    // before they are passed to it.
    for (int j = 0; j < n_values; ++j) memcpy(data->Values + j * R, vals[j].data(), R * sizeof(float));
  }
}

void PLIV_write1D(const int *size, const float *array, const int *index, const char *firstLine, const char *outFileNm) {
  TextOutput out;
  FILE *fp = open_writer(out, outFileNm, "Failed in opening %s for writing.\n", nullptr);
  // Written as given, without a # of its own; PLIV_read1D skips it as a heading only if it begins
  // with one.
  if (firstLine) fprintf(fp, "%s\n", firstLine);
  for (int r = 0; r < size[0]; ++r) {
    int row = r;
    if (index) {
      if (index[r] < 0) {
        // The stream is closed before its buffer is freed, since fclose still updates it; nothing
        // has been written under the final name yet.
        fclose(fp);
        free(out.text);
        fprintf(stderr, "Error PLIV_write1D: negative index %d in row %d.\n", index[r], r);
        text_files_fatal();
      }
      fprintf(fp, "%10d   ", index[r]);
      // index selects the row as well as labelling it: 5, 2 prints rows 5 and 2 of array, which
      // must reach the largest index.
      row = index[r];
    }
    for (int c = 0; c < size[1]; ++c) fprintf(fp, "%10f   ", array[static_cast<size_t>(row) * size[1] + c]);
    fprintf(fp, "\n");
  }
  close_writer(out, "PLIV_write1D");
}
