#include "resources/resources.h"

#include "resources/pixels.h"

namespace res {

std::string imagePath(std::string_view name) {
    while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
    while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
    if (const auto slash = name.find_last_of("/\\"); slash != std::string_view::npos) {
        name.remove_prefix(slash + 1);
    }
    if (const auto dot = name.rfind('.'); dot != std::string_view::npos) name = name.substr(0, dot);
    if (name.empty()) return {};
    std::string path = ":/images/";
    for (const char c : name) {
        path += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    path += ".svg";
    return path;
}

std::string pixelsPath(const std::string& drawingPath, int scale) {
    std::string name = drawingPath;
    if (const auto slash = name.rfind('/'); slash != std::string::npos) name.erase(0, slash + 1);
    if (const auto dot = name.rfind('.'); dot != std::string::npos) name.erase(dot);
    return ":/pixels/" + name + "@" + std::to_string(scale) + ".px";
}

}  // namespace res
