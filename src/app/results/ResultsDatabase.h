#pragma once
// The results database as the windows use it: one connection on a thread
// of its own, so no window ever waits for a query. Jobs run in the order
// they are posted; each hands its answer back to the user-interface thread
// itself (see deliver()).
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include "results/ResultsStore.h"

namespace zm::app {

class ResultsDatabase {
public:
    using Opener = std::function<Result<std::unique_ptr<ResultsStore>>()>;
    // A job gets the store, or null and the reason the database could not
    // be opened.
    using Job = std::function<void(ResultsStore* store, const std::string& openError)>;

    // `open` runs on the database's thread at the first job, and again at a
    // later job while the database could not be opened.
    explicit ResultsDatabase(Opener open);
    // Interrupts the query that is running and waits for its job to end;
    // jobs not started are dropped.
    ~ResultsDatabase();
    ResultsDatabase(const ResultsDatabase&) = delete;
    ResultsDatabase& operator=(const ResultsDatabase&) = delete;

    void post(Job job);
    // Runs `job` before every job still waiting: what the screen shows now.
    void postFirst(Job job);

    // Runs `answer` on `receiver`'s thread, unless the receiver is gone by then.
    template <typename F>
    static void deliver(QObject* receiver, F answer) {
        QMetaObject::invokeMethod(receiver, std::move(answer), Qt::QueuedConnection);
    }

private:
    void loop();

    Opener open_;
    // Made and used on the database's thread; the mutex guards the pointer
    // for the interruption from the destructor.
    std::unique_ptr<ResultsStore> store_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;
    bool stopping_ = false;
    std::thread thread_;
};

// The opener of the SQLite database at `path`.
ResultsDatabase::Opener sqliteOpener(const std::string& path);
// The opener of the lab's results server at `address`.
ResultsDatabase::Opener serverOpener(const std::string& address);

}  // namespace zm::app
