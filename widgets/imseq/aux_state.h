// What the viewer keeps for its savers, its image recorder and its three
// graph windows (row graphs, grey map, surface): embedded by value in the
// viewer record and zeroed with it.  The pointers are the viewer's own and
// are released when its window goes away.
#pragma once

struct KDX_imseq;
struct KDX_arrowpad;
struct memplot_window;
struct ISQ_recording;

struct ISQ_aux_state {
  // The interactive saver: the prefix of the save in progress (null outside
  // one), the range asked for (-1 unset) and the enlargement (1..8).
  char *saver_prefix;
  int saver_from, saver_to, saver_blowup;

  // In a recording viewer: the recorded sequence and its recorder viewer
  // (null until the first recording).  In a recorder viewer: the viewer
  // whose sequence it shows.
  ISQ_recording *recording;
  KDX_imseq *parent;

  // Graphs: their windows and settings (which of them need the float copy
  // of the shown image is kept in shown.need_float_copy).
  int rowgraph_count;
  memplot_window *rowgraph_window, *graymap_window;
  int surfgraph_mode;
  memplot_window *surfgraph_window;
  KDX_arrowpad *surfgraph_pad;
  float surfgraph_theta, surfgraph_phi;
  int surfgraph_angles_set;

  int shell_hooked;  // the close handler of these windows is on the shell
};
