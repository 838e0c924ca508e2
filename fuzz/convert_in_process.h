#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// One input of the convert target, converted in this process as a
// command-line run converts an archive (ConvertArchive without questions,
// the ticks of a run, the scripted console: waiting reads get Esc, work polls
// nothing). The first byte picks the archive's name and with it the layout
// (archive_names.h); the rest is the archive, written into work_dir, where
// the conversion runs.
//
// Afterwards the work files are deleted as a command-line run deletes them,
// and the run is held to the finding rules: an ending only through the error
// report (status 1) or Esc (0), every picture well-formed as the strict PCX
// reader sees it, and no file left in work_dir but the archive and its
// pictures. Then everything of the run is released: slots, files (work_dir
// is left empty), the current directory and every program-wide record.
struct InProcessConversion {
  bool ended = false;  // through the program's ending
  int status = 0;
  int pictures = 0;     // pictures written
  std::string finding;  // what broke a rule; empty when nothing did
};

InProcessConversion ConvertInProcess(const std::string& work_dir, const std::uint8_t* data, std::size_t size);
