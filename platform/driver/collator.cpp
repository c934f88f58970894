/*
 * Turns text into sort keys, either by upper-casing ASCII letters or by asking the runtime's
 * desktop collation at each call; both collators are stateless single instances.
 */
#include "platform/driver/collator.h"

#include "platform/runtime/collation.h"

namespace driver {
namespace {

class Plain final : public Collator {
public:
    std::string name() const override { return "C"; }
    std::string version() const override { return "1"; }
    void appendSortKey(std::string_view utf8, std::string& out) const override {
        // Bytes of multi-byte characters lie outside a to z and pass unchanged: "aé" gives 41 C3
        // A9.
        for (char c : utf8) out += c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
    }
};

class Desktop final : public Collator {
public:
    std::string name() const override { return rt::Collation::desktop().locale(); }
    std::string version() const override { return rt::Collation::desktop().version(); }
    void appendSortKey(std::string_view utf8, std::string& out) const override {
        rt::Collation::desktop().appendSortKey(utf8, out);
        out.pop_back();  // the runtime's key ends with a 0x00 and holds no other
    }
};

}  // namespace

const Collator& plainCollator() {
    // Static, so a File can keep its address after the call.
    static const Plain plain;
    return plain;
}

const Collator& desktopCollator() {
    static const Desktop desktop;
    return desktop;
}

}  // namespace driver
