#pragma once

// The meaning of the options of a run, each in a routine of its own, called
// by the option parser as it meets them. Each returns false for a value it
// cannot take, after one line on standard error.

// --format png|pcx: the format of the run's pictures.
bool SetPictureFormat(const char* value);
// -o / --output-dir DIR: where the run's pictures go; taken from the start
// directory when relative. Only remembered here: see PrepareOutputDirectory.
bool SetOutputDirectory(const char* value);
// Makes the directory named with -o, with its parents, and checks that
// pictures can be written there; false (one line on standard error naming
// it) when it cannot be made or written. Before anything else is written.
bool PrepareOutputDirectory();
