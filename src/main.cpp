/*
 * Passes the arguments on without the program's own name in front.
 */
#include "program/program.h"

int main(int argc, char** argv) { return ProgramEntry(argc - 1, argv + 1); }
