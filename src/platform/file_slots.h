#pragma once
#include <cstdint>
#include <string>

// The three numbered file slots (1, 2, 3). A slot is closed or open in one
// mode; reading needs Read or ReadWrite (or ReadSeek), writing needs Write or
// ReadWrite, positioning needs ReadWrite or ReadSeek. Every routine sets
// ErrorCode: 95 close of a closed slot, 97 write to a slot not open for
// writing, 98 read or positioning not allowed by the mode, 99 fewer bytes read
// than asked for, 254 open or create on an open slot, 255 short write, and the
// DOS-numbered host error otherwise.
//
// Each slot keeps a bounded buffer of its own so that the 8-byte groups and
// single bytes of the algorithms do not each cost a system call; positions,
// sizes, results and error codes are exactly as without it.
enum class SlotMode : int { Closed = 0, Read = 1, Write = 2, ReadWrite = 3, ReadSeek = 4 };

constexpr int kSlotCount = 3;

// Creates the file (an existing one is truncated) and opens it ReadWrite.
void SlotCreate(int slot, const std::string& dos_path);
// Opens an existing file. ReadSeek opens for reading only, with
// positioning allowed: archives are never written, so read-only media work.
void SlotOpen(int slot, const std::string& dos_path, SlotMode mode);
void SlotClose(int slot);
// Returns the number of bytes read; fewer than count sets ErrorCode 99.
std::int32_t SlotRead(int slot, void* buffer, std::int32_t count);
void SlotWrite(int slot, const void* buffer, std::int32_t count);
void SlotSeek(int slot, std::uint32_t position);
void SlotSeekEnd(int slot);
std::uint32_t SlotPosition(int slot);
std::uint32_t SlotSize(int slot);
SlotMode SlotModeOf(int slot);

// Writes out what every slot holds, without reporting (before another
// program runs, so that it sees the files as written).
void SlotsFlushAll();

// Closes every slot without reporting (used at the end of the process and
// between test scenarios).
void SlotsCloseAll();
