/*
 * Asks the kernel through statfs() which file system holds a path and looks its magic number up in
 * a table of shared and user-space ones.
 */
#include "platform/driver/internal/file_system.h"

#if defined(__linux__)
#include <sys/vfs.h>
#endif

#include <cstdint>

namespace driver {

std::string sharedFileSystemOf(const std::string& path) {
#if defined(__linux__)
    struct statfs fs {};
    if (::statfs(path.c_str(), &fs) != 0) return "";
    // The magic numbers of the system's file systems (linux/magic.h and the file systems' own).
    struct Kind {
        std::uint32_t magic;
        const char* name;
    };
    static constexpr Kind kShared[] = {
        {0x6969, "NFS"},        {0x517B, "SMB"},        {0xFF534D42, "SMB"},  {0xFE534D42, "SMB"},
        {0x01021997, "9p"},     {0x65735546, "FUSE"},   {0x00C36400, "Ceph"}, {0x5346414F, "AFS"},
        {0x6B414653, "AFS"},    {0x73757245, "Coda"},   {0x564C, "NCP"},      {0x47504653, "GPFS"},
        {0x0BD00BD0, "Lustre"}, {0x786F4256, "vboxsf"},
    };
    // f_type is signed and its width varies by platform. Cut to 32 unsigned bits, a sign-extended
    // 0xFF534D42 still equals its table entry.
    const auto magic = static_cast<std::uint32_t>(fs.f_type);
    for (const Kind& k : kShared)
        if (k.magic == magic) return k.name;
#else
    (void)path;
#endif
    return "";
}

}  // namespace driver
