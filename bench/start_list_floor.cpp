// The floor of a whole start with a window: a bare toolkit program that makes its application,
// loads the class as the bare load does (open, scan, sort, close), opens a window holding a list
// view of the sorted entries and says "painted" on its standard output once the list has drawn
// its first screen of rows, then ends. Timed from the spawn, as the program's start is.

#include <unistd.h>

#include <QAbstractListModel>
#include <QApplication>
#include <QEvent>
#include <QListView>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/load_floor.h"

namespace {

// More rows than a first screen of the window shows.
constexpr std::size_t kFirstScreen = 100;

// Every entry a row; the text of the first screen's rows, which are all a first paint asks for.
class Entries : public QAbstractListModel {
public:
    Entries(std::size_t count, std::vector<std::string> first)
        : count_(static_cast<int>(count)), first_(std::move(first)) {}
    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : count_; }
    QVariant data(const QModelIndex& index, int role) const override {
        const auto row = static_cast<std::size_t>(index.row());
        if (role != Qt::DisplayRole || row >= first_.size()) return {};
        return QString::fromLatin1(first_[row].data(), static_cast<qsizetype>(first_[row].size()));
    }

private:
    int count_;
    std::vector<std::string> first_;
};

class PaintProbe : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint && !painted_) {
            painted_ = true;
            // Said after the paint itself, once control is back in the event loop.
            QTimer::singleShot(0, [] {
                if (::write(STDOUT_FILENO, "painted\n", 8) < 0) std::_Exit(3);
                std::_Exit(0);
            });
        }
        return false;
    }

private:
    bool painted_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
        return 2;
    }
    QApplication application(argc, argv);
    std::vector<std::string> first;
    const std::size_t records = bench::openScanSortClose(argv[1], &first, kFirstScreen);
    Entries entries(records - 1, std::move(first));
    QListView list;
    list.setUniformItemSizes(true);
    list.setModel(&entries);
    list.resize(640, 480);
    PaintProbe probe;
    list.viewport()->installEventFilter(&probe);
    list.show();
    return application.exec();
}
