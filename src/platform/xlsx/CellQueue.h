#pragma once
#include <QString>

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace xlsx {

class Sheet;

// One cell on its way to the library: a number, a text or a date, with its style.
struct Cell {
    enum class Kind : unsigned char { Number, Text, Date };
    Sheet* sheet = nullptr;
    Kind kind = Kind::Number;
    bool fitsColumn = true;
    int row = 0;
    int column = 0;
    double number = 0; // the number, or the date's seconds
    int date[5] = {};  // year, month, day, hour, minute
    QString text;
    void* format = nullptr;
    int decimals = -1;
};

// Cells written by a second thread. The library's own work per cell (the cell's XML printed to
// its temporary file) is most of a spreadsheet's cost; the thread that reads the rows hands the
// cells over in batches and goes on reading. At most a few batches wait, so memory stays that of
// some thousands of cells however long the sheet.
class CellQueue {
public:
    CellQueue();
    ~CellQueue(); // lets go of what still waits and joins the thread
    CellQueue(const CellQueue&) = delete;
    CellQueue& operator=(const CellQueue&) = delete;

    // Takes a cell; blocks while the thread is behind. Rethrows the thread's failure, if any.
    void push(Cell&& cell);
    // Returns once every cell pushed is written. Rethrows the thread's failure, if any.
    void drain();

private:
    using Batch = std::vector<Cell>;
    void hand(bool wait);
    void run();

    std::mutex m_mutex;
    std::condition_variable m_work; // a batch waits, or the queue stops
    std::condition_variable m_done; // a batch was written
    std::deque<Batch> m_full;
    std::vector<Batch> m_free;
    Batch m_current;
    bool m_stop = false;
    bool m_busy = false;
    std::exception_ptr m_error;
    std::thread m_thread;
};

} // namespace xlsx
