// Jobs on the print server, through its client library: the job is submitted and watched here,
// so a refused or failed job is told to the user instead of vanishing.

#include "platform/qt/internal/print_job.h"

#include <cups/cups.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/runtime/error.h"

namespace rt::qt {
namespace {

constexpr int kPollMs = 100;

struct JobState {
    bool known = false;  // the server answered
    ipp_jstate_t state = IPP_JSTATE_PENDING;
    std::string why;  // the server's words on the job or its printer, if any
};

std::string lastServerError() {
    const char* text = cupsLastErrorString();
    return text && *text ? std::string(text) : std::string("no answer");
}

JobState jobState(int job) {
    JobState out;
    ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    const std::string uri = "ipp://localhost/jobs/" + std::to_string(job);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri.c_str());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
                 cupsUser());
    static const char* const wanted[] = {"job-state", "job-state-message",
                                         "job-printer-state-message"};
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                  static_cast<int>(std::size(wanted)), nullptr, wanted);
    ipp_t* response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");
    if (!response) return out;
    if (ippGetStatusCode(response) <= IPP_STATUS_OK_EVENTS_COMPLETE) {
        if (ipp_attribute_t* a = ippFindAttribute(response, "job-state", IPP_TAG_ENUM)) {
            out.known = true;
            out.state = static_cast<ipp_jstate_t>(ippGetInteger(a, 0));
        }
        for (const char* name : {"job-printer-state-message", "job-state-message"}) {
            ipp_attribute_t* a = ippFindAttribute(response, name, IPP_TAG_TEXT);
            const char* text = a ? ippGetString(a, 0, nullptr) : nullptr;
            if (text && *text && out.why.empty()) out.why = text;
        }
    }
    ippDelete(response);
    return out;
}

// A printer that has stopped holds its jobs until someone starts it again.
bool printerStopped(const std::string& printer, std::string& why) {
    cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, printer.c_str(), nullptr);
    if (!dest) return false;
    const char* state = cupsGetOption("printer-state", dest->num_options, dest->options);
    const char* message = cupsGetOption("printer-state-message", dest->num_options, dest->options);
    const bool stopped = state && std::atoi(state) == IPP_PSTATE_STOPPED;
    if (stopped && message && *message) why = message;
    cupsFreeDests(1, dest);
    return stopped;
}

bool failed(const std::string& printer, int job, const std::string& what) {
    // Nobody is left to wait for the job: it must not come out of the printer later.
    if (job > 0) cupsCancelJob2(CUPS_HTTP_DEFAULT, printer.c_str(), job, 0);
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
    const char* name = cupsServer();
    server.name = name ? name : "";
    const char* fromEnvironment = std::getenv("CUPS_SERVER");
    // Without a server of its own the library tries the local one by this name; a machine with
    // no printing system at all ends there too.
    server.configured = (fromEnvironment && *fromEnvironment) || server.name != "localhost";
    http_t* http = httpConnect2(server.name.c_str(), ippPort(), nullptr, AF_UNSPEC,
                                cupsEncryption(), 1, 5000, nullptr);
    server.answers = http != nullptr;
    if (http) httpClose(http);
    return server;
}

bool printPdf(const std::string& printer, const std::string& pdf, const std::string& title,
              int waitMs) {
    const int job =
        cupsPrintFile2(CUPS_HTTP_DEFAULT, printer.c_str(), pdf.c_str(), title.c_str(), 0, nullptr);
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
