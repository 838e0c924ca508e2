#pragma once
#include <string>

// Which entry of a directory differs from a name only in letter case, without
// reading the whole directory at every lookup. The path resolver asks this for
// every name that does not exist in the spelling given (each new work file and
// picture), so in a directory of many pictures a full read each time made a
// batch conversion quadratic.
//
// The names of a few recently used directories are kept (as 8-byte hashes of
// their folded forms, within a fixed budget; a hash that matches sends the
// look-up to the directory itself for the spelling), with the directory's
// modification and change times when they were read. Every name made,
// deleted or renamed in a directory changes those times, and each answer
// first compares them (one stat of the directory), reading the names again
// when they differ; the names this process makes are added as it makes them
// (NoteNameMade), with the times that follow. So an answer is as current as
// a fresh read of the directory, without a watch: a process that had a
// watch waited at its end for the kernel to let go of it (several
// milliseconds, as long as converting a large picture). A directory
// replaced under its path is read afresh; one that cannot be read is
// Unknown and the caller reads it itself.
enum class CaseMatch { Found, None, Unknown };

// parent: an absolute host directory path. On Found, found is the spelling on
// disk: the first in name order (NameLess) of the entries whose name equals
// wanted with A-Z folded to a-z.
CaseMatch FindCaseVariant(const std::string& parent, const std::string& wanted, std::string& found);
// None where parent's names are kept already and none of them is wanted in
// any spelling; Unknown otherwise. Reads no directory.
CaseMatch FindKnownCaseVariant(const std::string& parent, const std::string& wanted, std::string& found);

// Reads parent's names into the cache unless they are kept already (a kept
// directory is not looked at again here).
void KeepNamesOf(const std::string& parent);

// A name this process has just made (host path): its directory's kept names
// take it in at once, without waiting for a report.
void NoteNameMade(const std::string& host_path);

// From here on the names kept are a snapshot: no report is asked for, and
// each directory's names are those read when it was first looked at, with
// the names this process makes (NoteNameMade). For a worker of a batch,
// which starts from its parent's names: the names that the batch's other
// workers make never meet its own, and a watch of its own would have every
// name made in the directory reported to every worker.
void KeepCaseVariantsAsSnapshot();

// Forgets every directory (for tests).
void ForgetCaseVariants();
