/*
 * Passes the arguments on to ProgramEntry without the program's name.
 */
#include "program/program.h"

int main(int argc, char** argv) { ProgramEntry(argc - 1, argv + 1); }
