/*
 * Sets the layers' globals from data up to browse, before main() calls DISPLAYLEDGERQUILL().
 */
#include "app/startup.h"

#include "browse/globals.h"
#include "common/backups.h"
#include "common/request.h"
#include "data/ledgerquill.h"

void initGlobals() {
    initLedgerquillGlobals();
    initRequestGlobals();
    initBackupGlobals();
    initBrowseGlobals();
}
