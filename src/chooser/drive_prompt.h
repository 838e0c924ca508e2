#pragma once

// The prompt behind the Drives button: a drive letter moves InputDirectory
// to that drive's current directory, "@" names the current drive, any other
// key changes nothing. Always empties HighlightText, so the list that follows
// enters no entry.
void AskForDrive();
