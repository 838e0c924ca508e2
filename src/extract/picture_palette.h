#pragma once

// Appends the 768 palette bytes of the picture being written to the output
// file (its rows written): the base palette (the title palette of
// "title.tlb", else the built-in table), then the archive's own palette
// record, then entry 255 as the transparent colour when transparent. Leaves
// the output file open and the archive open again as the input file. The
// conversion hands it to the picture writer with each finished page.
void AppendArchivePalette(bool transparent);
