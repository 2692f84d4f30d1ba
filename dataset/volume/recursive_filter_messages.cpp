/*
 * Holds three process-wide message switches in order of rank: setting one also sets those ranked
 * below it to the same state, so the buffer switch moves the line switch but leaves the maxima
 * switch alone.
 */
#include "dataset/volume/recursive_filter_messages.h"

namespace {
int g_maxima = 0, g_buffer = 0, g_line = 0;
}

void EnableGradientMaximaMessages(void) { g_maxima = g_buffer = g_line = 1; }
void DisableGradientMaximaMessages(void) { g_maxima = g_buffer = g_line = 0; }
void EnableBufferFilterMessages(void) { g_buffer = g_line = 1; }
void DisableBufferFilterMessages(void) { g_buffer = g_line = 0; }
void EnableRecursiveFilterMessages(void) { g_line = 1; }
void DisableRecursiveFilterMessages(void) { g_line = 0; }
int GradientMaximaMessagesOn(void) { return g_maxima; }
int BufferFilterMessagesOn(void) { return g_buffer; }
int RecursiveFilterMessagesOn(void) { return g_line; }
