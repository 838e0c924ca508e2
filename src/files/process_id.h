#pragma once
#include <sys/types.h>

// The id of this process, looked up once and again only in a child made by
// fork: the platform asks "is this still the process that made it" before
// most file calls, and each of those asks would otherwise be a system call.
pid_t ProcessId();
