/*
 * Reads and writes INI entries through their table rows; writing ignores the fallback.
 */
#include "common/settings.h"

#include "platform/runtime/ini.h"

std::string readSetting(const Setting& s) {
    return rt::getIni(s.section, s.key, s.fallback, s.file);
}

void writeSetting(const Setting& s, std::string_view value) {
    rt::putIni(s.section, s.key, value, s.file);
}
