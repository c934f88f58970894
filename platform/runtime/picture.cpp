#include "platform/runtime/picture.h"
