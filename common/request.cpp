/*
 * Owns the two call words and resets them to RequestNone together.
 */
#include "common/request.h"

std::int32_t GLOBALREQUEST;
std::int32_t GLOBALRESPONSE;

void initRequestGlobals() {
    GLOBALREQUEST = RequestNone;
    GLOBALRESPONSE = RequestNone;
}
