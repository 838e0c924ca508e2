#pragma once
#include <string>
#include <vector>

// Archives of one batch whose pictures could take each other's names, put
// together so that one worker converts them in batch order and names them
// exactly as a single process would (a later archive whose name is taken
// switches to its whole base name, which depends on what came before).
// Two archives can only meet when they write into the same directory and a
// picture prefix of one is a prefix of the other followed by digits; every
// other archive is a group of its own.
//
// directories[i] and names[i]: where archive i's pictures go (a number for
// each directory) and its name as listed. Returns for each archive its
// group: the index of the group's first archive.
std::vector<int> GroupArchivesByPictureNames(const std::vector<int>& directories,
                                             const std::vector<std::string>& names);
