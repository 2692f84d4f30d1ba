// The image recorder: every viewer can keep a colour copy of each image it
// shows in a growing sequence of its own, shown in a second viewer (the
// recorder viewer, titled "Image Recorder") that pulls the copies through
// the getter below.  Closing the recorder viewer frees the sequence and
// turns recording off.  GUI thread only.
#pragma once

#include <vector>

#include "widgets/imseq/imseq.h"

struct memplot_record;

// The recorded sequence of a viewer.  An erased image leaves a null slot.
struct ISQ_recording {
  std::vector<MRI_IMAGE *> images;
  std::vector<memplot_record *> plots;  // as long as images; null for none
  KDX_imseq *viewer = nullptr;          // the recorder viewer, or null
  KDX_imseq_info status{};              // what the recorder viewer reads
};

// Records what the viewer displays.  Position: an index (clamped to the
// last image), or -1 the recorder's current image, -2 the one before it,
// -3 the one after it.  Method: 0 replace, above 0 insert after, below 0
// insert before.  The first recording always starts a new sequence at
// index 0.  Nothing for a viewer not in service, a recorder viewer, or a
// viewer with nothing displayed.
void ISQ_record_addim(KDX_imseq *seq, int position, int method);
// Opens the recorder viewer on the sequence, showing its last image.
void ISQ_record_open(KDX_imseq *seq);
// Makes the open recorder viewer re-read the sequence and show `index`
// (clamped to the sequence).
void ISQ_record_update(KDX_imseq *seq, int index);
// The recorder viewer's getter (data: the recording viewer): a new rgb copy
// of a recorded image (null for an erased slot), the status record, a copy
// of the slot's plot; null for anything else.  Indices are clamped.
void *ISQ_record_getim(int index, int request, void *recording_viewer);
// The recorder viewer's notify callback: on its destruction frees the
// sequence, turns recording off and deletes the recorder viewer record.
void ISQ_record_send_CB(KDX_imseq *recorder, void *data, KDX_imseq_notice *notice);
// The WHEN and WHERE radio boxes of the recording menu.
void ISQ_record_CB(Widget w, XtPointer seq, XtPointer call_data);
// The recorder viewer's "Kill" button: erases its current image (the slot
// stays, empty, until overwritten).
void ISQ_record_kill_CB(Widget w, XtPointer recorder, XtPointer call_data);
// Closes the recorder viewer of a viewer that is going away.
void ISQ_record_close(KDX_imseq *seq);
