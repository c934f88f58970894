#include "platform/runtime/ini.h"
