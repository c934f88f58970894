#include "platform/runtime/calendar.h"
