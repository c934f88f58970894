/*
 * Reads a file's records in the order of one of its keys and decodes each into the record buffer
 * of that file. An order must be chosen before open(), which checks the choices and prepares the
 * statements next() depends on. Without ties, next() passes on each row as it is read. With ties,
 * the records sharing one key value are first collected into a run and sorted, then given out one
 * by one. The last key and position read mark the place, so reading can go on after a statement
 * was reset.
 */
#include "platform/driver/internal/file_impl.h"
#include "platform/driver/internal/schema.h"
#include "platform/runtime/error.h"

#include <algorithm>

namespace driver {

// File and view point at each other, and the destructor takes the view out of the file's list
// again. The projection is stored unchecked; open() checks it.
View::View(File& file, std::vector<int> projection) : impl_(std::make_unique<Impl>()) {
    impl_->file = file.impl_.get();
    impl_->projection = std::move(projection);
    impl_->file->views.push_back(impl_.get());
}

View::~View() {
    impl_->closeStatements();
    if (File::Impl* f = impl_->file) std::erase(f->views, impl_.get());
}

// A name that matches no key leaves the earlier choice in place. The statements are built from the
// choice only in open().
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

// Only an empty filter or one of spaces is accepted, and nothing is stored; other text reports
// BadValue.
void View::setFilter(const std::string& filter) {
    (filter.find_first_not_of(' ') == std::string::npos ? Status::OK()
                                                        : Status::error(rt::BadValue))
        .report();
}

// Kept aside until open() checks and copies them, so a run being given out keeps the ties it was
// sorted by.
void View::setTies(std::vector<Tie> ties) {
    impl_->tiesChosen = std::move(ties);
    rt::clearError();
}

void View::open() {
    Impl& v = *impl_;
    if (!v.file || !v.file->db) return Status::error(rt::FileNotOpen).report();
    if (v.key < 0) return Status::error(rt::EntryNotFound).report();
    const auto fieldCount = static_cast<int>(v.file->decl.fields.size());
    const auto outside = [fieldCount](int field) { return field < 0 || field >= fieldCount; };
    for (int field : v.projection)
        if (outside(field)) return Status::error(rt::BadValue).report();
    for (const Tie& tie : v.tiesChosen)
        if (outside(tie.field)) return Status::error(rt::BadValue).report();
    // The checks above come first, so a call they refuse leaves a view that was already open as it
    // was.
    v.closeStatements();
    v.ties = v.tiesChosen;
    sqlite3* db = v.file->db;
    const auto key = static_cast<std::size_t>(v.key);
    int rc = v.first.prepare(db, schema::keyOrderSql(key));
    if (rc == SQLITE_OK) rc = v.resume.prepare(db, schema::keyResumeSql(key));
    if (rc == SQLITE_OK && !v.ties.empty()) rc = v.record.prepare(db, schema::keyRecordSql(key));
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

namespace {

// The most bytes of records a run read ahead holds; a longer run is read again record by record.
constexpr std::size_t kRunBytes = 4u << 20;

}  // namespace

// Both statements give position, record and key in columns 0, 1 and 2. After the end or an error,
// stepping is false, so another call queries afresh instead of stepping a finished statement.
int View::Impl::step() {
    if (!stepping) {
        // Start, or resume after the last record read once a write interrupted the reading.
        if (!started) {
            active = &first;
            first.reset();
        } else {
            active = &resume;
            resume.reset();
            resume.bindBlob(1, lastKey.data(), static_cast<int>(lastKey.size()));
            resume.bindInt(2, lastPos);
        }
        stepping = true;
    }
    Statement& st = *active;
    const int rc = st.step();
    if (rc != SQLITE_ROW) {
        st.reset();
        stepping = false;
        return rc;
    }
    lastPos = st.columnInt(0);
    lastKey.assign(st.columnBytes(2));
    started = true;
    return rc;
}

// The check comes before the decoding, so a damaged record leaves the file's record and current
// position unchanged.
Status View::Impl::give(std::string_view data, sqlite3_int64 pos) {
    File::Impl& f = *file;
    if (Status s = f.form.check(data); !s.ok()) return s;
    f.form.decode(data, f.record, projection);
    f.current = static_cast<std::int32_t>(pos);
    return Status::OK();
}

Status View::Impl::readRun() {
    run.clear();
    given = 0;
    const bool caseInsensitive = file->decl.keys[static_cast<std::size_t>(key)].caseInsensitive;
    std::size_t heldBytes = 0;  // of the records the run holds
    // Reads one record into `held`, or gives SQLite's code (SQLITE_CORRUPT for a record that is
    // not of the stored form: `damage` then says what is wrong).
    Status damage = Status::OK();
    std::string buffer;  // a second-version record in the buffer's layout, for its ties
    const auto readOne = [&](Held& held) {
        const int rc = step();
        if (rc != SQLITE_ROW) return rc;
        const std::string_view data = active->columnBytes(1);
        damage = file->form.check(data);
        if (!damage.ok()) return SQLITE_CORRUPT;
        const unsigned char* record = file->form.keyed(data, buffer);
        held = {file->form.ties(ties, caseInsensitive, record), lastPos, std::string(data)};
        return rc;
    };
    const auto hold = [&](Held&& held) {
        heldBytes += held.data.size();
        // The limit is 4,194,304 bytes: of records of 1,000 bytes, 4,194 fit and the next goes
        // over. A record whose bytes are not held keeps its ties and position, enough to sort it
        // and for next() to read it again.
        if (holding && heldBytes > kRunBytes) dropBytes();
        if (!holding) std::string().swap(held.data);
        run.push_back(std::move(held));
    };
    // A failed read leaves the view before the run, so the next read begins it again.
    const auto failed = [&](int rc) {
        if (!run.empty()) {
            if (active) active->reset();
            stepping = false;
            lastKey = runKey;
            // Resuming reads after this position, so one less brings the first record back: a run
            // begun at position 7 resumes after 6. The run is still unsorted here, so its front is
            // the first record read.
            lastPos = run.front().pos - 1;
        }
        run.clear();
        ahead.reset();
        return rc == SQLITE_CORRUPT && !damage.ok() ? damage : schema::fromSqlite(file->db, rc);
    };
    holding = true;
    Held held;
    if (ahead) {
        held = std::move(*ahead);
        ahead.reset();
        // The record read ahead is the last the statements read, so its key is theirs.
        runKey = lastKey;
    } else {
        const int rc = readOne(held);
        if (rc == SQLITE_DONE) return Status::OK();
        if (rc != SQLITE_ROW) return failed(rc);
        runKey = lastKey;
    }
    hold(std::move(held));
    for (;;) {
        const int rc = readOne(held);
        if (rc == SQLITE_DONE) break;
        if (rc != SQLITE_ROW) return failed(rc);
        // step() has already moved past this record, so it is kept to begin the next run; dropping
        // it would lose it.
        if (lastKey != runKey) {
            ahead = std::move(held);
            break;
        }
        hold(std::move(held));
    }
    // Stable: records equal in every tie stay in position order, as the statements read them.
    std::stable_sort(run.begin(), run.end(),
                     [](const Held& a, const Held& b) { return a.ties < b.ties; });
    return Status::OK();
}

void View::next() {
    Impl& v = *impl_;
    if (!v.open || !v.file || !v.file->db) return Status::error(rt::FileNotOpen).report();
    if (v.ties.empty()) {
        const int rc = v.step();
        if (rc != SQLITE_ROW)
            return (rc == SQLITE_DONE ? Status::error(rt::RecordNotAvailable)
                                      : schema::fromSqlite(v.file->db, rc))
                .report();
        return v.give(v.active->columnBytes(1), v.lastPos).report();
    }
    for (;;) {
        if (v.given == v.run.size()) {
            if (Status s = v.readRun(); !s.ok()) return s.report();
            // An empty run means the end of the view.
            if (v.run.empty()) return Status::error(rt::RecordNotAvailable).report();
        }
        const Impl::Held& held = v.run[v.given++];
        if (v.holding) return v.give(held.data, held.pos).report();
        Statement& st = v.record;
        st.reset();
        st.bindInt(1, held.pos);
        st.bindBlob(2, v.runKey.data(), static_cast<int>(v.runKey.size()));
        const int rc = st.step();
        if (rc == SQLITE_DONE) {
            st.reset();
            continue;  // removed, or moved to another key value, since the run was read
        }
        if (rc != SQLITE_ROW) {
            // Steps back so that the next call tries this record again instead of skipping it.
            --v.given;
            Status s = schema::fromSqlite(v.file->db, rc);
            st.reset();
            return s.report();
        }
        // Decoded before the reset, which ends the life of the column's bytes.
        Status s = v.give(st.columnBytes(0), held.pos);
        st.reset();
        return s.report();
    }
}

void View::close() {
    impl_->closeStatements();
    rt::clearError();
}

}  // namespace driver
