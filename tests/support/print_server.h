#pragma once
// A print server of the test's own, with no printer: a private cupsd listening on a unix socket in
// a temporary folder, named to the program through CUPS_SERVER for as long as it lives. Whatever
// printers the machine has, the program meets a server that answers and has none.

#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/scoped_env.h"
#include "tests/support/shell.h"
#include "tests/support/temp_dir.h"

namespace testing_support {

class PrintServerWithoutPrinters {
public:
    PrintServerWithoutPrinters() {
        const std::string root = dir_.path();
        for (const char* sub : {"/spool", "/cache", "/state", "/log", "/ppd"})
            std::filesystem::create_directories(root + sub);
        socket_ = root + "/cups.sock";
        std::ofstream(root + "/cupsd.conf") << "Listen " << socket_ << "\n"
                                            << "LogLevel warn\nWebInterface No\nBrowsing No\n"
                                            << "DefaultAuthType None\n"
                                            << "<Location />\n  Order allow,deny\n  Allow all\n"
                                            << "</Location>\n";
        std::ofstream(root + "/cups-files.conf")
            << "ServerRoot " << root << "\nRequestRoot " << root << "/spool\nCacheDir " << root
            << "/cache\nStateDir " << root << "/state\nTempDir " << root << "/spool\nErrorLog "
            << root << "/log/error_log\nAccessLog " << root << "/log/access_log\nPageLog " << root
            << "/log/page_log\nServerBin /usr/lib/cups\nDataDir /usr/share/cups\n";
        pid_ = fork();
        if (pid_ == 0) {
            const std::string conf = root + "/cupsd.conf", files = root + "/cups-files.conf";
            execlp("cupsd", "cupsd", "-f", "-c", conf.c_str(), "-s", files.c_str(),
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        // The server starts at its own pace: it is asked until it answers, or has ended.
        for (int i = 0; i < 300 && !answers_; ++i) {
            if (pid_ <= 0 || waitpid(pid_, nullptr, WNOHANG) != 0) {
                pid_ = -1;
                break;
            }
            answers_ = output("lpstat -h " + testing_support::quoted(socket_) + " -r 2>/dev/null")
                           .find("is running") != std::string::npos;
            if (!answers_) usleep(100000);
        }
        if (answers_) env_ = std::make_unique<ScopedEnv>("CUPS_SERVER", socket_);
    }
    ~PrintServerWithoutPrinters() {
        env_.reset();
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    PrintServerWithoutPrinters(const PrintServerWithoutPrinters&) = delete;
    PrintServerWithoutPrinters& operator=(const PrintServerWithoutPrinters&) = delete;

    // Whether the server started and answers; the log of a server that did not, otherwise.
    bool answers() const { return answers_; }
    std::string log() const {
        return output("cat " + testing_support::quoted(dir_.path() + "/log/error_log"));
    }

private:
    TempDir dir_;
    std::string socket_;
    pid_t pid_ = -1;
    bool answers_ = false;
    std::unique_ptr<ScopedEnv> env_;
};

}  // namespace testing_support
