#pragma once
#include <sys/types.h>

#include <cstddef>

namespace core {

// The system calls of a store write that can fail after the old file was read; tests replace
// them to inject faults. Each returns as its POSIX call does and sets errno.
struct FileOps {
  ssize_t (*Write)(int fd, const void* data, std::size_t size);
  int (*Fsync)(int fd);
  int (*Close)(int fd);
  int (*Rename)(const char* from, const char* to);
  int (*Link)(const char* from, const char* to);
};

// write, fsync, close, rename and link.
const FileOps& PosixFileOps();

}  // namespace core
