/*
 * Loads chosen driving logs into a database and analyses them, on the caller's thread or on one
 * made for it. Start puts settings and database in place before the thread runs RunEDALoad on
 * them, and the done message follows the analysis, so the result is complete when the receiver
 * handles it.
 */
#include "EDALoader.h"

#include "common/UserMessage.h"
#include "player/core/Log.h"

#include <system_error>

namespace tl {

void RunEDALoad(CEDADatabase& db, const std::vector<EDALoadRow>& rows, const std::function<void(int)>& progress)
{
    db.Reset();
    db.currentSlot = 0;
    const int n = int(rows.size());
    for (int i = 0; i < n; ++i) {
        // With 12 rows the calls are progress(0), (5) and (10), then progress(12) after the
        // analysis.
        if (i % 5 == 0 && progress)
            progress(i);
        const EDALoadRow& row = rows[std::size_t(i)];
        // A log that cannot be read is passed over; the rest still load.
        if (row.checked && !db.LoadDrvFile(row.path))
            TL_WRITE_LOG("driving log not loaded: %s: %s", qPrintable(row.path), qPrintable(db.lastError()));
    }
    // The event rules compare the derived gX with the thresholds, so this must come before the
    // analysis.
    db.DeriveAccel();
    db.Analyze();
    if (progress)
        progress(n);
}

CEDALoaderThread::~CEDALoaderThread()
{
    // Destroying a std::thread that is still joinable ends the program, and the thread works on
    // m_db until it returns.
    Join();
}

bool CEDALoaderThread::Start(std::vector<EDALoadRow> rows, const ViewerSettingsValues& settings, QObject* receiver)
{
    if (m_started)
        return false;
    m_settings = std::make_unique<ViewerSettingsValues>(settings);
    m_db = std::make_unique<CEDADatabase>();
    // The database gets the address of this object's own copy, so later changes to the caller's
    // settings do not reach the load.
    m_db->SetSettings(m_settings.get());
    // The receiver outlives the thread: its owner joins the thread first.
    QObject* target = receiver;
    try {
        m_thread = std::thread([this, rows = std::move(rows), target] {
            RunEDALoad(*m_db, rows, [&](int i) {
                PostUserMessage(target, msg::WM_USER_EDA_LOAD_PROGRESS, std::uintptr_t(i), 0);
            });
            PostUserMessage(target, msg::WM_USER_EDA_LOAD_DONE, 0, 0);
        });
    } catch (const std::system_error& e) {
        TL_WRITE_LOG("driving log loader not started: %s", e.what());
        return false;
    }
    // Join leaves this set, so one object runs one load; after a failed start it is still false
    // and Start may be called again.
    m_started = true;
    return true;
}

void CEDALoaderThread::Join()
{
    if (m_thread.joinable())
        m_thread.join();
}

}  // namespace tl
