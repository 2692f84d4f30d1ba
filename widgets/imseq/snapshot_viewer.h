// The snapshot viewer: one process-wide image-sequence viewer titled
// "Snapshots" that collects colour pictures of other windows (frames of the
// surface viewer, its colour bar, any widget's screen image), and the
// savers of its frames.  It opens with the first snapshot beside the window
// it came from, showing the picture alone with its Done button (from the
// second on, its controls); closing it frees every snapshot.  GUI thread
// only.
#pragma once

#include <X11/Intrinsic.h>

#include "widgets/imseq/imseq.h"

// The duplicate rule: rejected (the default) or accepted.  A rejected
// snapshot is one equal to the last one stored.
void SNAP_reject_duplicates(void);
void SNAP_accept_duplicates(void);

// A new rgb image of width x |height| pixels from 3-byte pixels, rows top
// down (height > 0) or bottom up (height < 0); null for a width or |height|
// below 2 or no pixels.  The 4-byte form drops the fourth byte.
MRI_IMAGE *ISQ_snap_to_mri_image(int width, int height, const unsigned char *pixels);
MRI_IMAGE *ISQ_snap4_to_mri_image(int width, int height, const unsigned char *pixels);
// Stores such a buffer as a snapshot (the widget, which may be null once a
// display context exists, places the viewer).
void ISQ_snapsave(int width, int height, const unsigned char *pixels, Widget w);
// Stores the screen image of a realized, managed widget.
void ISQ_snapshot(Widget w);
// Makes the snapshot display context if there is none (the process's first
// context when one exists); a message for a null widget otherwise.
void SNAP_make_dc(Widget w);
// Stores an rgb image (taken over) and shows it.
void SNAP_store_image(MRI_IMAGE *im, Widget w);
// The snapshot viewer's getter and notify callback.
void *SNAP_imseq_getim(int index, int request, void *data);
void SNAP_imseq_send_CB(KDX_imseq *seq, void *data, KDX_imseq_notice *notice);

// Frees every snapshot (the window, when open, stays and shows none); the
// viewer's end of the application calls it, and the frames still held
// when the program ends are freed then in any case.
void SNAP_release_frames(void);
// The snapshot viewer and the number of snapshots (null and 0 when none).
KDX_imseq *SNAP_viewer(void);
int SNAP_count(void);

// The snapshot frames saved: all of them, or first..last, as an animated
// GIF, an MPEG-1 movie, numbered JPEG or PNG files (ISQ_save_anim modes 1
// to 4).  Nothing without a snapshot viewer.
void ISQ_snap_agif_all(const char *prefix);
void ISQ_snap_mpeg_all(const char *prefix);
void ISQ_snap_jpeg_all(const char *prefix);
void ISQ_snap_png_all(const char *prefix);
void ISQ_snap_agif_rng(const char *prefix, int first, int last);
void ISQ_snap_mpeg_rng(const char *prefix, int first, int last);
void ISQ_snap_jpeg_rng(const char *prefix, int first, int last);
void ISQ_snap_png_rng(const char *prefix, int first, int last);
