#include "app/startup.h"

#include "browse/globals.h"
#include "common/request.h"
#include "data/ledgerquill.h"

void initGlobals() {
    initLedgerquillGlobals();
    initRequestGlobals();
    initBrowseGlobals();
}
