/*
 * Holds the one Startup instance, which begins with its in-class defaults.
 */
#include "shell/startup.h"

StartupRecord Startup;
