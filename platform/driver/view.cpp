#include "platform/driver/internal/file_impl.h"
#include "platform/driver/internal/schema.h"
#include "platform/runtime/error.h"

#include <cstring>

namespace driver {

View::View(File& file, std::vector<Field> projection) : impl_(std::make_unique<Impl>()) {
    impl_->file = file.impl_.get();
    impl_->projection = std::move(projection);
    impl_->file->views.push_back(impl_.get());
}

View::~View() {
    impl_->closeStatements();
    if (File::Impl* f = impl_->file) std::erase(f->views, impl_.get());
}

void View::setOrder(const std::string& keyName) {
    Impl& v = *impl_;
    if (!v.file) return Status::error(rt::FileNotOpen).report();
    const auto& keys = v.file->decl.keys;
    for (std::size_t i = 0; i < keys.size(); ++i)
        if (keys[i].name == keyName) {
            v.key = static_cast<int>(i);
            return rt::clearError();
        }
    Status::error(rt::EntryNotFound).report();
}

void View::setFilter(const std::string& filter) {
    (filter.find_first_not_of(' ') == std::string::npos ? Status::OK()
                                                        : Status::error(rt::BadValue))
        .report();
}

void View::open() {
    Impl& v = *impl_;
    if (!v.file || !v.file->db) return Status::error(rt::FileNotOpen).report();
    if (v.key < 0) return Status::error(rt::EntryNotFound).report();
    for (const Field& field : v.projection)
        if (field.offset < 0 || field.width <= 0 ||
            field.offset + field.width > v.file->decl.recordSize)
            return Status::error(rt::BadValue).report();
    v.closeStatements();
    sqlite3* db = v.file->db;
    const auto key = static_cast<std::size_t>(v.key);
    int rc = v.first.prepare(db, schema::keyOrderSql(key));
    if (rc == SQLITE_OK) rc = v.resume.prepare(db, schema::keyResumeSql(key));
    if (rc != SQLITE_OK) {
        Status s = schema::fromSqlite(db, rc);
        v.closeStatements();
        return s.report();
    }
    v.open = true;
    v.started = false;
    v.stepping = false;
    rt::clearError();
}

void View::next() {
    Impl& v = *impl_;
    if (!v.open || !v.file || !v.file->db) return Status::error(rt::FileNotOpen).report();
    if (!v.stepping) {
        // Start, or resume after the last record read once a write interrupted the reading.
        if (!v.started) {
            v.active = &v.first;
            v.first.reset();
        } else {
            v.active = &v.resume;
            v.resume.reset();
            v.resume.bindBlob(1, v.lastKey.data(), static_cast<int>(v.lastKey.size()));
            v.resume.bindInt(2, v.lastPos);
        }
        v.stepping = true;
    }
    Statement& st = *v.active;
    const int rc = st.step();
    if (rc != SQLITE_ROW) {
        st.reset();
        v.stepping = false;
        return (rc == SQLITE_DONE ? Status::error(rt::RecordNotAvailable)
                                  : schema::fromSqlite(v.file->db, rc))
            .report();
    }
    const std::string_view data = st.columnBytes(1);
    v.lastPos = st.columnInt(0);
    v.lastKey.assign(st.columnBytes(2));
    v.started = true;
    File::Impl& f = *v.file;
    if (data.size() != static_cast<std::size_t>(f.decl.recordSize))
        return Status::error(rt::InvalidDataFile).report();
    if (v.projection.empty()) std::memcpy(f.record, data.data(), data.size());
    for (const Field& field : v.projection)
        std::memcpy(f.record + field.offset, data.data() + field.offset,
                    static_cast<std::size_t>(field.width));
    f.current = static_cast<std::int32_t>(v.lastPos);
    rt::clearError();
}

void View::close() {
    impl_->closeStatements();
    rt::clearError();
}

}  // namespace driver
