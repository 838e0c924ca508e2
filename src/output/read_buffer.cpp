#include "output/read_buffer.h"

ReadBufferRecord ReadBuffer;

// The bytes too: no run may see what an earlier one left there.
void ResetReadBuffer() { ReadBuffer = ReadBufferRecord{}; }
