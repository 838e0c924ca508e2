/*
 * Defines the one status byte the platform routines share, initially success.
 */
#include "platform/error_code.h"

std::uint8_t ErrorCode = 0;
