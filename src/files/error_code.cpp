/*
 * Defines the shared status byte, which starts at 0, success.
 */
#include "files/error_code.h"

std::uint8_t ErrorCode = 0;
