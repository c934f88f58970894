/*
 * Builds resource paths from the names of drawings purely by cutting and joining text, with no
 * lookup of whether anything exists there. Both public functions share one helper that reduces a
 * name to its bare stem.
 */
#include "resources/resources.h"

#include "resources/pixels.h"

namespace res {
namespace {

// A file name without its folders and without its extension.
std::string_view stem(std::string_view name) {
    // Folders go first: in "pics.old/la" a search for the dot before this cut would leave "pics".
    if (const auto slash = name.find_last_of("/\\"); slash != std::string_view::npos) {
        name.remove_prefix(slash + 1);
    }
    if (const auto dot = name.rfind('.'); dot != std::string_view::npos) name = name.substr(0, dot);
    return name;
}

}  // namespace

std::string imagePath(std::string_view name) {
    while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
    while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
    name = stem(name);
    if (name.empty()) return {};
    std::string path = ":/images/";
    for (const char c : name) {
        path += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    path += ".svg";
    return path;
}

std::string pixelsPath(const std::string& drawingPath, int scale) {
    return ":/pixels/" + std::string(stem(drawingPath)) + "@" + std::to_string(scale) + ".px";
}

}  // namespace res
