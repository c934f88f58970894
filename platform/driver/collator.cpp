#include "platform/driver/collator.h"

namespace driver {
namespace {

class Plain final : public Collator {
public:
    std::string name() const override { return "C"; }
    std::string version() const override { return "1"; }
    void appendSortKey(std::string_view utf8, std::string& out) const override {
        for (char c : utf8) out += c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
    }
};

}  // namespace

const Collator& plainCollator() {
    static const Plain plain;
    return plain;
}

}  // namespace driver
