#pragma once
// The print server: whether it answers, and a PDF file sent to one of its printers and watched
// until the printer has printed it or given up.

#include <string>

namespace rt::qt {

struct PrintServer {
    std::string name;         // as the system names it: a host, host:port or a socket's path
    bool answers = false;     // a connection could be made
    bool configured = false;  // named by the user or the system, not only the built-in default
};

PrintServer printServer();

// Sends `pdf` to `printer` as one job titled `title` and follows the job until it is printed,
// for at most `waitMs` milliseconds (a job still queued or printing then is taken as sent).
// False with the error set when the server refuses the job, stops answering, or the printer
// stops or cancels it; a job that failed is cancelled, so it does not print later unbidden.
bool printPdf(const std::string& printer, const std::string& pdf, const std::string& title,
              int waitMs);

}  // namespace rt::qt
