#pragma once
// The request and response words between a caller and the procedure it calls. A called procedure
// consumes GLOBALREQUEST at entry and leaves its outcome in GLOBALRESPONSE.

#include <cstdint>

extern std::int32_t GLOBALREQUEST;   // request for the procedure about to be called
extern std::int32_t GLOBALRESPONSE;  // response of the procedure that returned last

// Values of GLOBALRESPONSE.
enum Response : std::int32_t {
    RequestNone = 0,
    RequestCompleted = 1,
    RequestCancelled = 2,
};

// Both words to 0.
void initRequestGlobals();
