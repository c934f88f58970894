#pragma once
// A folder mounted a second time through bindfs, a file system in user space: what a class file
// on a share meets (a file system of another program, whose server can stop or be unmounted while
// the file is open). The mount's server is a child process of the test, so the test can stop it.

#include <signal.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "tests/support/shell.h"

namespace testing_support {

// The file system type of a FUSE mount, as statfs gives it.
constexpr unsigned long kFuseMagic = 0x65735546;

// Why no FUSE mount can be made on this machine, or "" when one can. A test that needs a mount
// skips with this reason; bindfs itself is installed by scripts/deps, so its absence is a failure.
inline std::string fuseMissing() {
    if (::access("/dev/fuse", R_OK | W_OK) != 0)
        return "/dev/fuse is missing or closed to this user: no FUSE mount can be made here";
    return "";
}

class FuseMount {
public:
    // Mounts `folder` at `mountPoint` (made when missing). up() says whether it worked.
    FuseMount(const std::string& folder, std::string mountPoint) : point_(std::move(mountPoint)) {
        ::mkdir(point_.c_str(), 0755);
        server_ = ::fork();
        if (server_ == 0) {
            ::execlp("bindfs", "bindfs", "-f", folder.c_str(), point_.c_str(),
                     static_cast<char*>(nullptr));
            ::_exit(127);
        }
        // The server mounts in its own time: look until the mount is there or the server ended.
        for (int i = 0; i < 2000 && server_ > 0 && !up(); ++i) {
            int status = 0;
            if (::waitpid(server_, &status, WNOHANG) == server_) server_ = -1;
            ::usleep(5000);
        }
    }
    ~FuseMount() {
        unmount();
        if (server_ > 0) {
            ::kill(server_, SIGTERM);
            ::waitpid(server_, nullptr, 0);
        }
        ::rmdir(point_.c_str());
    }
    FuseMount(const FuseMount&) = delete;
    FuseMount& operator=(const FuseMount&) = delete;

    bool up() const {
        struct statfs fs {};
        return ::statfs(point_.c_str(), &fs) == 0 &&
               static_cast<unsigned long>(fs.f_type) == kFuseMagic;
    }
    std::string file(const std::string& name) const { return point_ + "/" + name; }

    // The server stops at once, as a file server that goes down: the mount stays in place and
    // every access through it fails with "Transport endpoint is not connected".
    void stopServer() {
        if (server_ <= 0) return;
        ::kill(server_, SIGKILL);
        ::waitpid(server_, nullptr, 0);
        server_ = -1;
    }
    // Takes the mount away from its place while files on it may still be open (a lazy unmount),
    // as a share disconnected under the program.
    void unmount() {
        if (mounted_)
            mounted_ =
                std::system(("fusermount -uz " + testing_support::quoted(point_) + " 2>/dev/null")
                                .c_str()) != 0;
    }

private:
    std::string point_;
    pid_t server_ = -1;
    bool mounted_ = true;
};

// One folder, `root`/share, reached through two mounts whose locks do not see each other, at
// `root`/a and `root`/b, as two computers reach a share. False when either did not come up.
inline bool mountTwice(const std::string& root, std::unique_ptr<FuseMount>& a,
                       std::unique_ptr<FuseMount>& b) {
    const std::string share = root + "/share";
    ::mkdir(share.c_str(), 0755);
    a = std::make_unique<FuseMount>(share, root + "/a");
    b = std::make_unique<FuseMount>(share, root + "/b");
    return a->up() && b->up();
}

}  // namespace testing_support
