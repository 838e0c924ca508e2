#pragma once
#include <cstdint>
#include <string>

// What went wrong, in plain words, with the system's code, for the line a
// script reads on standard error: "the archive ends inside image 2 (error
// 99)", "no space left on the disk (error 255)". The file the last short
// read was of tells an archive that ends too soon from a work file that
// does; the running stage and the image being read tell where in the
// archive.
std::string FailureWords(std::uint8_t code);
