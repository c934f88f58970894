#include "platform/driver/file.h"
