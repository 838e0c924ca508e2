/*
 * Defines the shared front-end record and resets it to its defaults.
 */
#include "shell/frontend_state.h"

FrontendRecord Frontend;

void ResetFrontendState() { Frontend = FrontendRecord{}; }
