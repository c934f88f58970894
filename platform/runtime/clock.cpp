#include "platform/runtime/clock.h"
