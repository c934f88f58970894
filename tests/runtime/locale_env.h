#pragma once
// The three variables the C library reads a locale category from (LC_ALL, the category's own,
// LANG), set (or unset, for a null value) for a test's lifetime and given back afterwards.

#include <cstdlib>
#include <optional>
#include <string>

class LocaleEnv {
public:
    LocaleEnv(const char* category, const char* all, const char* ofCategory, const char* lang) {
        set("LC_ALL", all);
        set(category, ofCategory);
        set("LANG", lang);
    }
    ~LocaleEnv() {
        for (const Saved& s : saved_) {
            if (s.value)
                setenv(s.name, s.value->c_str(), 1);
            else
                unsetenv(s.name);
        }
    }
    LocaleEnv(const LocaleEnv&) = delete;
    LocaleEnv& operator=(const LocaleEnv&) = delete;

private:
    struct Saved {
        const char* name;
        std::optional<std::string> value;
    };
    void set(const char* name, const char* value) {
        const char* old = std::getenv(name);
        saved_[count_++] = {name, old ? std::optional<std::string>(old) : std::nullopt};
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    Saved saved_[3];
    int count_ = 0;
};
