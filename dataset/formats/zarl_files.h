// Settings shared by the markup dataset routines, and reading, classifying
// and writing single markup records of files and streams.
#pragma once

#include <mutex>

#include "dataset/records.h"

// Refreshes the settings from ORNU_ZARL_DEBUG, ORNU_NSD_TO_FLOAT,
// ORNU_ZARL_TEXT_DATA and ORNU_NSD_ADD_NODES; returns 0.
int set_ni_globs_from_env(void);
void set_ni_dset_add_nodes(int v);
int get_ni_dset_add_nodes(void);
void set_ni_dset_debug(int v);
int get_ni_dset_debug(void);
void set_ni_dset_to_float(int v);
int get_ni_dset_to_float(void);
void set_ni_dset_write_mode(int v);
int get_ni_dset_write_mode(void);
// The node index written surface datasets are padded to (-1 none): the
// value last set here, else the "-pad_to_node" start-up option's.
void set_ni_dset_pad_to_node(int v);
int get_ni_dset_pad_to_node(void);

// Markup dataset files are read and turned into datasets on one thread at
// a time: the markup library keeps process-wide state (the open-stream
// list, the row-type table, the reader settings and these settings).  The
// lock is recursive; read_zarl_file takes it itself, and a caller holds it
// across a read and the conversion of what was read.
std::unique_lock<std::recursive_mutex> zarl_read_lock(void);

// The first element or group of a file (headers only when get_data is 0),
// or null.  The caller frees it with NI_free_element.
void *read_zarl_file(const char *fname, int get_data);
// Storage mode of a markup record: 9 (3-D dataset element), 12 (dataset
// group), 13 (surface dataset group), 15 (bundle group) or 0.
int storage_mode_from_zarl(void *nini);
// Writes a record to a file / to any markup stream name: 0 ok, 1 failure.
int write_zarl_file(const char *fname, void *nini);
int write_zarl_stream(const char *ni_stream_name, void *nini);
