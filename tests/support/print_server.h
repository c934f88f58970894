#pragma once
// A print server of the test's own: a private cupsd listening on a unix socket in a temporary
// folder, named to the program through CUPS_SERVER for as long as it lives. Whatever printers the
// machine has, the program meets a server that answers and has only the printers the test adds.

#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <dlfcn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/scoped_env.h"
#include "tests/support/shell.h"
#include "tests/support/temp_dir.h"

namespace testing_support {

// The printing system keeps, for the rest of the process, the first server it was asked about:
// it is named anew (nullptr: back to what the environment says).
inline void renamePrintServer(const char* name) {
    using SetServer = void (*)(const char*);
    void* cups = dlopen("libcups.so.2", RTLD_NOW);
    if (!cups) return;
    if (auto set = reinterpret_cast<SetServer>(dlsym(cups, "cupsSetServer"))) set(name);
    dlclose(cups);
}

class PrivatePrintServer {
public:
    PrivatePrintServer() {
        {
            // The server's folder is none of the program's, whatever TMPDIR the test gave it.
            const ScopedEnv tmp("TMPDIR", "/tmp");
            dir_ = std::make_unique<TempDir>();
        }
        const std::string root = dir_->path();
        for (const char* sub : {"/spool", "/cache", "/state", "/log", "/ppd"})
            std::filesystem::create_directories(root + sub);
        socket_ = root + "/cups.sock";
        std::ofstream(root + "/cupsd.conf") << "Listen " << socket_ << "\n"
                                            << "LogLevel warn\nWebInterface No\nBrowsing No\n"
                                            << "DefaultAuthType None\n"
                                            << "<Location />\n  Order allow,deny\n  Allow all\n"
                                            << "</Location>\n"
                                            << "<Policy default>\n  JobPrivateAccess all\n"
                                            << "  JobPrivateValues none\n  <Limit All>\n"
                                            << "    Order allow,deny\n    Allow all\n"
                                            << "  </Limit>\n</Policy>\n";
        std::ofstream(root + "/cups-files.conf")
            << "ServerRoot " << root << "\nRequestRoot " << root << "/spool\nCacheDir " << root
            << "/cache\nStateDir " << root << "/state\nTempDir " << root << "/spool\nErrorLog "
            << root << "/log/error_log\nAccessLog " << root << "/log/access_log\nPageLog " << root
            << "/log/page_log\nServerBin /usr/lib/cups\nDataDir /usr/share/cups\n"
            << "FileDevice Yes\n";
        // The server's filters run as another user and must reach its spool folder.
        std::filesystem::permissions(
            root, std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                      std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
                      std::filesystem::perms::others_exec);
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
        if (answers_) {
            env_ = std::make_unique<ScopedEnv>("CUPS_SERVER", socket_);
            renamePrintServer(socket_.c_str());
        }
    }
    ~PrivatePrintServer() {
        if (env_) renamePrintServer(nullptr);
        env_.reset();
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    PrivatePrintServer(const PrivatePrintServer&) = delete;
    PrivatePrintServer& operator=(const PrivatePrintServer&) = delete;

    // Adds a printer on the generic PDF driver whose device is the file `device` and makes it
    // the default; false when the server refused it.
    bool addPrinter(const std::string& name, const std::string& device) {
        std::string ppd;
        for (const char* candidate : {"/usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd",
                                      "/usr/share/cups/model/Generic-PDF_Printer-PDF.ppd"})
            if (ppd.empty() && std::filesystem::exists(candidate)) ppd = candidate;
        const std::string lpadmin = "lpadmin -h " + testing_support::quoted(socket_) + " ";
        return !ppd.empty() &&
               std::system((lpadmin + "-p " + name + " -E -v " +
                            testing_support::quoted("file://" + device) + " -P " + ppd)
                               .c_str()) == 0 &&
               std::system((lpadmin + "-d " + name).c_str()) == 0;
    }
    // The jobs of `printer` the server has not finished ("lpstat -W not-completed").
    std::string unfinishedJobs(const std::string& printer) const {
        return output("lpstat -h " + testing_support::quoted(socket_) + " -W not-completed -o " +
                      printer + " 2>/dev/null");
    }

    // Whether the server started and answers; the log of a server that did not, otherwise.
    bool answers() const { return answers_; }
    std::string log() const {
        return output("cat " + testing_support::quoted(dir_->path() + "/log/error_log"));
    }

private:
    std::unique_ptr<TempDir> dir_;
    std::string socket_;
    pid_t pid_ = -1;
    bool answers_ = false;
    std::unique_ptr<ScopedEnv> env_;
};

}  // namespace testing_support
