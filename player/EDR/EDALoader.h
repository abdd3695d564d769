// Loading the chosen driving logs and analysing them, away from the
// user-interface thread.
//
// The rows of the drive list are copied on the user-interface thread before
// the load starts (check state and path of each row, in list order). The
// loader fills a database of its own, with a copy of the viewer settings, and
// posts its progress and its end to a receiver (the loading dialog); no
// window sees that database until the load has ended and its owner takes the
// result over (CEDADatabase::TakeLoad) on the user-interface thread.
//
// Threads: CEDALoaderThread is owned by the user-interface thread, which
// starts it and joins it (Join, or the destructor). Between Start and the done
// message the loader thread alone touches Database(); afterwards only the
// owner does.
#pragma once

#include "player/EDR/EDADatabase.h"
#include "player/core/ViewerSettings.h"

#include <QString>

#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace tl {

// One row of the drive list as the loader sees it.
struct EDALoadRow {
    bool checked = false;
    QString path;
};

// The load itself, on whatever thread calls it: the database reset, every
// checked row's log loaded in list order, the accelerations derived, the
// analysis run. progress(i) is told before row i when i is a multiple of 5,
// and progress(n) at the end.
void RunEDALoad(CEDADatabase& db, const std::vector<EDALoadRow>& rows, const std::function<void(int)>& progress);

class CEDALoaderThread {
public:
    CEDALoaderThread() = default;
    ~CEDALoaderThread();
    CEDALoaderThread(const CEDALoaderThread&) = delete;
    CEDALoaderThread& operator=(const CEDALoaderThread&) = delete;

    // Starts the load of the rows with these settings; progress is posted to
    // receiver (which must outlive the thread: join before it goes)
    // as WM_USER_EDA_LOAD_PROGRESS (wParam the rows passed) and the
    // end as WM_USER_EDA_LOAD_DONE. False, with nothing started, when a
    // thread cannot be made or one is running already.
    bool Start(std::vector<EDALoadRow> rows, const ViewerSettingsValues& settings, QObject* receiver);
    // Waits for the loader thread when one was started.
    void Join();
    // Whether a load was started (also after it has been joined).
    bool Started() const { return m_started; }

    // The loaded database: read only after the done message (or Join).
    CEDADatabase& Database() { return *m_db; }

private:
    std::unique_ptr<ViewerSettingsValues> m_settings;
    std::unique_ptr<CEDADatabase> m_db;
    std::thread m_thread;
    bool m_started = false;
};

}  // namespace tl
