#include "output/read_buffer.h"

ReadBufferRecord ReadBuffer;

void ResetReadBuffer() { ReadBuffer.Preloaded = 0; }
