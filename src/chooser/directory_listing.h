#pragma once

// Produce the ListingFile ("f1.tmp"): the subdirectories of
// ListingDirectory, one bare name per line, each ended by CR LF, without
// "." and "..".

// Asks the command interpreter's "dir" for the listing and checks it name by
// name; sets ListingFailed when the interpreter cannot run or the listing
// proves wrong.
void ListWithCommand();
// Searches ListingDirectory and keeps the names that are directories, in
// the search's (name) order.
void ListWithSearch();
