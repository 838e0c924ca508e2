#pragma once
#include <string>

// -j N: the command-line runs with their archives converted by N worker
// processes. Every argument is run as the ordinary loop runs it, the same
// pictures under the same names, and the console and standard error show
// each archive's lines whole and in the order of the archives. Each worker
// converts a share (archives whose picture names could meet go to one share,
// in order) in a work directory of its own.
//
// The first failure without --keep-going lets the running workers finish,
// starts no archive after it and ends the program with that archive's
// report. Esc and Ctrl-C, SIGTERM and SIGHUP end every worker through its
// own ending first. Returns when every argument has run (or an argument that
// matched nothing ended the runs), as the ordinary loop does.
void RunArgumentsInWorkers(int workers, const std::string& first_directory, const std::string& first_input);
