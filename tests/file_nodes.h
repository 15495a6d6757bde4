#pragma once
// Nodes of our own in place of a file, for the tests that hand them to a reader or a
// writer: a directory, a FIFO, a character device with the numbers of /dev/null (only
// where we may make one: as root), or a sparse file of 1 GiB.

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>

namespace zk::test {

enum class Node { Directory, Fifo, Device, HugeSparse };

// Makes the node at path, replacing what was there; false where it cannot be made.
inline bool makeNode(const std::filesystem::path& path, Node node) {
    std::filesystem::remove_all(path);
    switch (node) {
        case Node::Directory:
            return std::filesystem::create_directory(path);
        case Node::Fifo:
            return ::mkfifo(path.c_str(), 0644) == 0;
        case Node::Device:
            return ::mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
        case Node::HugeSparse: {
            const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const bool ok = fd >= 0 && ::ftruncate(fd, off_t{1} << 30) == 0;
            if (fd >= 0) ::close(fd);
            return ok;
        }
    }
    return false;
}

// True while path is still that node, as it was made.
inline bool isNode(const std::filesystem::path& path, Node node) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return false;
    switch (node) {
        case Node::Directory:
            return S_ISDIR(st.st_mode);
        case Node::Fifo:
            return S_ISFIFO(st.st_mode);
        case Node::Device:
            return S_ISCHR(st.st_mode);
        case Node::HugeSparse:
            return S_ISREG(st.st_mode) && st.st_size == (off_t{1} << 30);
    }
    return false;
}

}  // namespace zk::test
