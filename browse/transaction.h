#pragma once
// The transaction on the class file of one step of the main window.

#include "data/ledgerquill.h"
#include "platform/runtime/error.h"

// The transaction of one step: rolled back unless committed. A rollback never clears the error
// that made it necessary: the failed step is what the caller reports.
class Transaction {
public:
    Transaction() {
        LEDGERQUILL.begin();
        ok_ = rt::errorCode() == 0;
    }
    ~Transaction() {
        if (ok_ && !done_) rollBack();
    }
    bool ok() const { return ok_; }
    bool commit() {
        done_ = true;
        LEDGERQUILL.commit();
        if (rt::errorCode() == 0) return true;
        rollBack();
        return false;
    }

private:
    static void rollBack() {
        const rt::ErrorState failure = rt::saveError();
        LEDGERQUILL.rollback();
        if (failure.code != 0) rt::restoreError(failure);
    }

private:
    bool ok_ = false;
    bool done_ = false;
};
