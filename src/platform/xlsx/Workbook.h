#pragma once
#include <QDateTime>
#include <QString>

#include <memory>
#include <stdexcept>
#include <vector>

namespace xlsx {

// A failure of the spreadsheet library, with its own message.
class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Workbook;
class CellQueue;
struct Cell;

// How a cell looks: its number format ("#,##0.00", "dd/mm/yyyy"; empty for the general one) and
// whether it is bold. Made by Workbook::style, valid while its workbook lives.
class Style {
public:
    Style() = default;

private:
    friend class Sheet;
    friend class Workbook;
    explicit Style(void* format, int decimals) : m_format(format), m_decimals(decimals) {}
    void* m_format = nullptr;
    int m_decimals = -1; // digits after the point the format shows, for the column's width
};

// One sheet. Rows are written top down (in constant-memory mode a row cannot be written again
// once a later one was begun); each column remembers the widest text written into it, and
// fitColumns() sizes the columns by it.
class Sheet {
public:
    void number(int row, int column, double value, const Style& style = {});
    // `fitsColumn` false: a text that runs over the empty cells to its right (a title) and does
    // not widen its column.
    void text(int row, int column, const QString& value, const Style& style = {}, bool fitsColumn = true);
    void date(int row, int column, const QDateTime& value, const Style& style);
    // A day without its time (no time zone is consulted: a million rows would ask it a million times).
    void date(int row, int column, const QDate& day, const Style& style);
    // Rows above `rows` stay in view while the rest scrolls.
    void freezeRows(int rows);
    void autofilter(int firstRow, int firstColumn, int lastRow, int lastColumn);
    // Every column as wide as its widest cell, between a floor and a ceiling of characters.
    void fitColumns(int minimum = 6, int maximum = 60);
    // Marks a column's width as not following one cell (a title that runs over several columns).
    void setWidth(int column, double characters);

private:
    friend class Workbook;
    friend class CellQueue;
    Sheet(void* worksheet, CellQueue* queue) : m_sheet(worksheet), m_queue(queue) {}
    void put(Cell&& cell);
    void date(int row, int column, const QDate& day, const QTime& time, const Style& style);
    void write(const Cell& cell); // on the writing thread when there is one
    void sync();                  // every cell written before the sheet is touched otherwise
    void widen(int column, int characters);
    void* m_sheet;
    CellQueue* m_queue;
    std::vector<int> m_widths;
    std::vector<double> m_fixed;
};

// A workbook written to a file by name. In constant-memory mode each row goes to a temporary file
// as soon as the next one begins, so a sheet of a million rows takes the memory of one row; the
// rows must then come in order. Nothing is complete until close(), which writes the file.
class Workbook {
public:
    struct Options {
        bool constantMemory = false;
        // The cells are written by a second thread while the caller reads on (see CellQueue);
        // errors then come from a later call or from close().
        bool writerThread = false;
    };
    // Throws Error when the file cannot be begun.
    Workbook(const QString& path, Options options);
    ~Workbook();
    Workbook(const Workbook&) = delete;
    Workbook& operator=(const Workbook&) = delete;

    Sheet& addSheet(const QString& name);
    Style style(const QString& numberFormat = {}, bool bold = false);
    // Writes the file; throws Error with the library's message when it cannot.
    void close();

private:
    void* m_workbook = nullptr;
    std::unique_ptr<CellQueue> m_queue;
    std::vector<std::unique_ptr<Sheet>> m_sheets;
};

// Throws Error with the library's message when `code` is a failure; `what` says what was done.
void check(int code, const char* what);

} // namespace xlsx
