#pragma once
// What the screen showed first, as a test reads it: whether a list holding rows had been painted
// by the time the first window without a frame (a splash) was shown. Only tests link it.

#include <memory>

namespace rt {

class PaintWatch {
public:
    PaintWatch();  // watches every window of the process until destroyed
    ~PaintWatch();
    PaintWatch(const PaintWatch&) = delete;
    PaintWatch& operator=(const PaintWatch&) = delete;

    bool framelessWindowShown() const;
    // False as well when no window without a frame has been shown.
    bool rowsPaintedBeforeFramelessWindow() const;

private:
    class Filter;
    std::unique_ptr<Filter> filter_;
};

}  // namespace rt
