// Jobs on the print server, through its client library: the job is submitted and watched here,
// so a refused or failed job is told to the user instead of vanishing.

#include "platform/qt/internal/print_job.h"

#include <cups/cups.h>
#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/runtime/error.h"

namespace rt::qt {
namespace {

constexpr int kPollMs = 100;

// The client library is loaded the first time the program prints, not as it starts: it brings
// some twenty libraries of its own (Kerberos, TLS, service discovery) whose loading every start
// would pay for.
struct Client {
    // clang-format off
#define SCRIVELANDER_CUPS_FUNCTIONS(X)                                                         \
    X(cupsCancelJob2) X(cupsDoRequest) X(cupsEncryption) X(cupsFreeDests) X(cupsGetNamedDest) \
    X(cupsGetOption) X(cupsLastErrorString) X(cupsPrintFile2) X(cupsServer) X(cupsUser)       \
    X(httpClose) X(httpConnect2) X(ippAddString) X(ippAddStrings) X(ippDelete)                 \
    X(ippFindAttribute) X(ippGetInteger) X(ippGetStatusCode) X(ippGetString)                   \
    X(ippNewRequest) X(ippPort)
    // clang-format on
#define SCRIVELANDER_CUPS_POINTER(name) decltype(&::name) name = nullptr;
    SCRIVELANDER_CUPS_FUNCTIONS(SCRIVELANDER_CUPS_POINTER)
#undef SCRIVELANDER_CUPS_POINTER
    std::string failure;  // why the library could not be used, empty once it is loaded

    static const Client& get() {
        static const Client client = load();
        return client;
    }

private:
    static Client load() {
        Client c;
        void* library = ::dlopen("libcups.so.2", RTLD_NOW | RTLD_LOCAL);
        if (!library) {
            const char* why = ::dlerror();
            c.failure = std::string("The printing system's library cannot be loaded (") +
                        (why ? why : "libcups.so.2") + ")";
            return c;
        }
#define SCRIVELANDER_CUPS_RESOLVE(name)                                    \
    c.name = reinterpret_cast<decltype(&::name)>(::dlsym(library, #name)); \
    if (!c.name && c.failure.empty()) c.failure = "The printing system's library lacks " #name;
        SCRIVELANDER_CUPS_FUNCTIONS(SCRIVELANDER_CUPS_RESOLVE)
#undef SCRIVELANDER_CUPS_RESOLVE
        // Kept loaded for the rest of the run: the library keeps state between calls.
        return c;
    }
#undef SCRIVELANDER_CUPS_FUNCTIONS
};

const Client& lib() {
    return Client::get();
}

struct JobState {
    bool known = false;  // the server answered
    ipp_jstate_t state = IPP_JSTATE_PENDING;
    std::string why;  // the server's words on the job or its printer, if any
};

std::string lastServerError() {
    const char* text = lib().cupsLastErrorString();
    return text && *text ? std::string(text) : std::string("no answer");
}

JobState jobState(int job) {
    JobState out;
    ipp_t* request = lib().ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    const std::string uri = "ipp://localhost/jobs/" + std::to_string(job);
    lib().ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri.c_str());
    lib().ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
                       lib().cupsUser());
    static const char* const wanted[] = {"job-state", "job-state-message",
                                         "job-printer-state-message"};
    lib().ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                        static_cast<int>(std::size(wanted)), nullptr, wanted);
    ipp_t* response = lib().cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");
    if (!response) return out;
    if (lib().ippGetStatusCode(response) <= IPP_STATUS_OK_EVENTS_COMPLETE) {
        if (ipp_attribute_t* a = lib().ippFindAttribute(response, "job-state", IPP_TAG_ENUM)) {
            out.known = true;
            out.state = static_cast<ipp_jstate_t>(lib().ippGetInteger(a, 0));
        }
        for (const char* name : {"job-printer-state-message", "job-state-message"}) {
            ipp_attribute_t* a = lib().ippFindAttribute(response, name, IPP_TAG_TEXT);
            const char* text = a ? lib().ippGetString(a, 0, nullptr) : nullptr;
            if (text && *text && out.why.empty()) out.why = text;
        }
    }
    lib().ippDelete(response);
    return out;
}

// A printer that has stopped holds its jobs until someone starts it again.
bool printerStopped(const std::string& printer, std::string& why) {
    cups_dest_t* dest = lib().cupsGetNamedDest(CUPS_HTTP_DEFAULT, printer.c_str(), nullptr);
    if (!dest) return false;
    const char* state = lib().cupsGetOption("printer-state", dest->num_options, dest->options);
    const char* message =
        lib().cupsGetOption("printer-state-message", dest->num_options, dest->options);
    const bool stopped = state && std::atoi(state) == IPP_PSTATE_STOPPED;
    if (stopped && message && *message) why = message;
    lib().cupsFreeDests(1, dest);
    return stopped;
}

bool failed(const std::string& printer, int job, const std::string& what) {
    // Nobody is left to wait for the job: it must not come out of the printer later.
    if (job > 0) lib().cupsCancelJob2(CUPS_HTTP_DEFAULT, printer.c_str(), job, 0);
    setFileError(EIO, what);
    return false;
}

std::string withReason(std::string text, const std::string& why) {
    if (!why.empty()) text += " (" + why + ")";
    return text;
}

}  // namespace

PrintServer printServer() {
    PrintServer server;
    // Without the library there is no printing system to talk to.
    if (!lib().failure.empty()) return server;
    const char* name = lib().cupsServer();
    server.name = name ? name : "";
    const char* fromEnvironment = std::getenv("CUPS_SERVER");
    // Without a server of its own the library tries the local one by this name; a machine with
    // no printing system at all ends there too.
    server.configured = (fromEnvironment && *fromEnvironment) || server.name != "localhost";
    http_t* http = lib().httpConnect2(server.name.c_str(), lib().ippPort(), nullptr, AF_UNSPEC,
                                      lib().cupsEncryption(), 1, 5000, nullptr);
    server.answers = http != nullptr;
    if (http) lib().httpClose(http);
    return server;
}

bool printPdf(const std::string& printer, const std::string& pdf, const std::string& title,
              int waitMs) {
    if (!lib().failure.empty()) {
        setFileError(ENOENT, lib().failure);
        return false;
    }
    const int job = lib().cupsPrintFile2(CUPS_HTTP_DEFAULT, printer.c_str(), pdf.c_str(),
                                         title.c_str(), 0, nullptr);
    if (job <= 0)
        return failed(
            printer, 0,
            withReason("The printer " + printer + " did not take the report", lastServerError()));
    for (int waited = 0;; waited += kPollMs) {
        const JobState now = jobState(job);
        if (!now.known)
            return failed(printer, job,
                          withReason("The print server stopped answering while the printer " +
                                         printer + " printed the report",
                                     lastServerError()));
        switch (now.state) {
            case IPP_JSTATE_COMPLETED:
                clearError();
                return true;
            case IPP_JSTATE_STOPPED:
            case IPP_JSTATE_ABORTED:
            case IPP_JSTATE_CANCELED:
                return failed(
                    printer, job,
                    withReason("The printer " + printer + " stopped in the middle of the report",
                               now.why));
            default:
                break;
        }
        std::string why;
        if (printerStopped(printer, why))
            return failed(printer, job, withReason("The printer " + printer + " is stopped", why));
        if (waited >= waitMs) break;
        ::usleep(kPollMs * 1000);
    }
    // Still queued or printing: the server has the job and tells of its own troubles.
    clearError();
    return true;
}

}  // namespace rt::qt
