#include "CellQueue.h"

#include "Workbook.h"

namespace xlsx {

namespace {
constexpr std::size_t kBatch = 4096; // cells handed over at once
constexpr std::size_t kWaiting = 4;  // batches that may wait before the reader blocks
} // namespace

CellQueue::CellQueue() : m_thread([this] { run(); }) { m_current.reserve(kBatch); }

CellQueue::~CellQueue()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
        m_full.clear();
    }
    m_work.notify_all();
    m_thread.join();
}

void CellQueue::push(Cell&& cell)
{
    m_current.push_back(std::move(cell));
    if (m_current.size() >= kBatch)
        hand(false);
}

void CellQueue::drain() { hand(true); }

// Queues the batch being filled and takes an empty one; with `wait`, until all are written.
void CellQueue::hand(bool wait)
{
    std::unique_lock lock(m_mutex);
    if (!m_current.empty()) {
        m_done.wait(lock, [this] { return m_full.size() < kWaiting || m_error; });
        m_full.push_back(std::move(m_current));
        m_current = Batch();
        if (!m_free.empty()) {
            m_current = std::move(m_free.back());
            m_free.pop_back();
        } else {
            m_current.reserve(kBatch);
        }
        m_work.notify_one();
    }
    if (wait)
        m_done.wait(lock, [this] { return (m_full.empty() && !m_busy) || m_error; });
    if (m_error)
        std::rethrow_exception(m_error); // it stays: the sheet cannot be finished
}

void CellQueue::run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_work.wait(lock, [this] { return m_stop || !m_full.empty(); });
        if (m_stop)
            return;
        Batch batch = std::move(m_full.front());
        m_full.pop_front();
        m_busy = true;
        lock.unlock();
        std::exception_ptr failed;
        try {
            for (const Cell& c : batch)
                c.sheet->write(c);
        } catch (...) {
            failed = std::current_exception();
        }
        batch.clear();
        lock.lock();
        m_busy = false;
        m_free.push_back(std::move(batch));
        if (failed) {
            // The rest would go to a sheet that cannot be finished: let it go.
            m_error = failed;
            m_full.clear();
        }
        m_done.notify_all();
    }
}

} // namespace xlsx
