#include "platform/runtime/charset.h"
