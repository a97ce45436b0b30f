/*
 * Writes spreadsheets through libxlsxwriter. A call such as number() packs its arguments into a
 * Cell, and put() either writes it at once or pushes it on the CellQueue, whose thread calls
 * write(); that is also where each column's widest content is recorded. The methods that freeze,
 * filter or size call sync() first, because the worksheet and the width table have no lock of
 * their own. close() drains the queue before the library writes the file.
 */
#include "Workbook.h"

#include "CellQueue.h"

#include <xlsxwriter.h>

#include <QFile>

#include <algorithm>
#include <cmath>

namespace xlsx {

namespace {

lxw_worksheet* sheetOf(void* p) { return static_cast<lxw_worksheet*>(p); }
lxw_format* formatOf(const void* p) { return static_cast<lxw_format*>(const_cast<void*>(p)); }

// Digits after the point that a number format shows ("#,##0.000" -> 3; none -> 0).
int decimalsOf(const QString& format)
{
    // Only the zeros right after the first point count: "#,##0.0#" gives 1, and "dd/mm/yyyy",
    // which has no point, gives 0.
    const qsizetype point = format.indexOf(QLatin1Char('.'));
    if (point < 0)
        return 0;
    int n = 0;
    for (qsizetype i = point + 1; i < format.size() && format.at(i) == QLatin1Char('0'); ++i)
        ++n;
    return n;
}

// Characters a number takes as its format shows it: digits, thousands separators, sign, point.
int numberWidth(double value, int decimals)
{
    // A general format (-1) fixes no digits, so the width is that of Qt's default text for the
    // number, which has at most six significant digits.
    if (decimals < 0)
        return int(QString::number(value).size());
    const double a = std::abs(value);
    // Under 10 the logarithm would give no digits or a negative count for fractions, and minus
    // infinity for 0, so these count as one digit.
    const int integer = a < 10 ? 1 : int(std::floor(std::log10(a))) + 1;
    // -1234567.5 with 2 decimals: 7 digits, 2 separators, 3 for the point and decimals, 1 for the
    // sign, 13 in all, as in "-1,234,567.50".
    return integer + (integer - 1) / 3 + (decimals > 0 ? decimals + 1 : 0) + (value < 0 ? 1 : 0);
}

int textWidth(const QString& value)
{
    if (!value.contains(QLatin1Char('\n')))
        return int(value.size());
    int widest = 0;
    for (const QStringView line : QStringView(value).split(QLatin1Char('\n')))
        widest = std::max(widest, int(line.size()));
    return widest;
}

} // namespace

void check(int code, const char* what)
{
    if (code != LXW_NO_ERROR)
        throw Error(std::string(what) + ": " + lxw_strerror(static_cast<lxw_error>(code)));
}

void Sheet::widen(int column, int characters)
{
    // Columns may come in any order; those skipped get 0, the mark of a column with nothing
    // measured yet.
    if (column >= int(m_widths.size()))
        m_widths.resize(std::size_t(column) + 1, 0);
    m_widths[std::size_t(column)] = std::max(m_widths[std::size_t(column)], characters);
}

void Sheet::put(Cell&& cell)
{
    // One queue serves all the sheets of a workbook, so the cell carries the sheet whose write()
    // must take it.
    cell.sheet = this;
    if (m_queue)
        m_queue->push(std::move(cell));
    else
        write(cell);
}

void Sheet::sync()
{
    // A failure of the writing thread on an earlier cell can come out here.
    if (m_queue)
        m_queue->drain();
}

void Sheet::write(const Cell& c)
{
    lxw_worksheet* s = sheetOf(m_sheet);
    switch (c.kind) {
    case Cell::Kind::Number:
        check(worksheet_write_number(s, lxw_row_t(c.row), lxw_col_t(c.column), c.number, formatOf(c.format)),
              "não foi possível gravar um número na planilha");
        widen(c.column, numberWidth(c.number, c.decimals));
        break;
    case Cell::Kind::Text: {
        const QByteArray utf8 = c.text.toUtf8();
        check(worksheet_write_string(s, lxw_row_t(c.row), lxw_col_t(c.column), utf8.constData(), formatOf(c.format)),
              "não foi possível gravar um texto na planilha");
        if (c.fitsColumn)
            widen(c.column, textWidth(c.text));
        break;
    }
    case Cell::Kind::Date: {
        // The seconds are the last field and a double, so they carry the milliseconds: 5 s and 250
        // ms are 5.25.
        lxw_datetime when{c.date[0], c.date[1], c.date[2], c.date[3], c.date[4], c.number};
        check(worksheet_write_datetime(s, lxw_row_t(c.row), lxw_col_t(c.column), &when, formatOf(c.format)),
              "não foi possível gravar uma data na planilha");
        widen(c.column, 10);
        break;
    }
    }
}

void Sheet::number(int row, int column, double value, const Style& style)
{
    // Checked before the cell is queued, so the caller gets this error at the call that caused it
    // and not from a later one.
    if (!std::isfinite(value))
        throw Error("número não finito na planilha");
    Cell c;
    c.kind = Cell::Kind::Number;
    c.row = row;
    c.column = column;
    c.number = value;
    c.format = style.m_format;
    c.decimals = style.m_decimals;
    put(std::move(c));
}

void Sheet::text(int row, int column, const QString& value, const Style& style, bool fitsColumn)
{
    Cell c;
    c.kind = Cell::Kind::Text;
    c.row = row;
    c.column = column;
    c.text = value;
    c.format = style.m_format;
    c.fitsColumn = fitsColumn;
    put(std::move(c));
}

void Sheet::date(int row, int column, const QDate& day, const Style& style) { date(row, column, day, QTime(0, 0), style); }

void Sheet::date(int row, int column, const QDateTime& value, const Style& style)
{
    date(row, column, value.date(), value.time(), style);
}

void Sheet::date(int row, int column, const QDate& day, const QTime& time, const Style& style)
{
    Cell c;
    c.kind = Cell::Kind::Date;
    c.row = row;
    c.column = column;
    c.date[0] = day.year();
    c.date[1] = day.month();
    c.date[2] = day.day();
    c.date[3] = time.hour();
    c.date[4] = time.minute();
    c.number = time.second() + time.msec() / 1000.0;
    c.format = style.m_format;
    put(std::move(c));
}

void Sheet::freezeRows(int rows)
{
    sync();
    worksheet_freeze_panes(sheetOf(m_sheet), lxw_row_t(rows), 0);
}

void Sheet::autofilter(int firstRow, int firstColumn, int lastRow, int lastColumn)
{
    sync();
    check(worksheet_autofilter(sheetOf(m_sheet), lxw_row_t(firstRow), lxw_col_t(firstColumn), lxw_row_t(lastRow),
                               lxw_col_t(lastColumn)),
          "não foi possível pôr o filtro na planilha");
}

void Sheet::setWidth(int column, double characters)
{
    sync();
    if (column >= int(m_fixed.size()))
        m_fixed.resize(std::size_t(column) + 1, 0);
    // 0 means no fixed width, so setting 0 gives the column back to the automatic fit. The library
    // hears of the width only when fitColumns() runs.
    m_fixed[std::size_t(column)] = characters;
}

void Sheet::fitColumns(int minimum, int maximum)
{
    sync();
    const std::size_t columns = std::max(m_widths.size(), m_fixed.size());
    for (std::size_t c = 0; c < columns; ++c) {
        const double fixed = c < m_fixed.size() ? m_fixed[c] : 0;
        // A filter's button takes about two characters of the header cell.
        const int widest = c < m_widths.size() ? m_widths[c] + 2 : 0;
        // With the default limits a widest text of 20 gives 22, one of 100 gives 60 and an
        // unmeasured column 6. A fixed width is not clamped. The minimum must not exceed the
        // maximum, as std::clamp requires.
        const double width = fixed > 0 ? fixed : double(std::clamp(widest, minimum, maximum));
        check(worksheet_set_column(sheetOf(m_sheet), lxw_col_t(c), lxw_col_t(c), width, nullptr),
              "não foi possível dar a largura de uma coluna da planilha");
    }
}

Workbook::Workbook(const QString& path, Options options)
{
    const QByteArray name = QFile::encodeName(path);
    lxw_workbook_options o{};
    o.constant_memory = options.constantMemory ? LXW_TRUE : LXW_FALSE;
    o.use_zip64 = LXW_TRUE; // a sheet of a million rows may pass 4 GB before it is compressed
    m_workbook = workbook_new_opt(name.constData(), &o);
    if (!m_workbook)
        throw Error("não foi possível começar a planilha " + path.toStdString());
    // Started only once the library has its workbook, so a constructor that throws above leaves no
    // thread behind.
    if (options.writerThread)
        m_queue = std::make_unique<CellQueue>();
}

Workbook::~Workbook()
{
    // A workbook never closed is freed without a file; what the library wrote aside goes with it.
    m_queue.reset(); // the writing thread first: it may still hold cells of this workbook
    if (m_workbook)
        lxw_workbook_free(static_cast<lxw_workbook*>(m_workbook));
}

Sheet& Workbook::addSheet(const QString& name)
{
    const QByteArray utf8 = name.toUtf8();
    lxw_worksheet* s = workbook_add_worksheet(static_cast<lxw_workbook*>(m_workbook), utf8.constData());
    if (!s)
        throw Error("nome de aba recusado pela planilha: " + name.toStdString());
    // Held by pointer, so the reference returned stays valid when later sheets make the vector
    // grow.
    m_sheets.push_back(std::unique_ptr<Sheet>(new Sheet(s, m_queue.get())));
    return *m_sheets.back();
}

Style Workbook::style(const QString& numberFormat, bool bold)
{
    lxw_format* f = workbook_add_format(static_cast<lxw_workbook*>(m_workbook));
    if (!f)
        throw Error("não foi possível criar um formato da planilha");
    if (!numberFormat.isEmpty())
        format_set_num_format(f, numberFormat.toUtf8().constData());
    if (bold)
        format_set_bold(f);
    return Style(f, numberFormat.isEmpty() ? -1 : decimalsOf(numberFormat));
}

void Workbook::close()
{
    // Writes out the batch still being filled too. If the thread failed, this throws while
    // m_workbook is still set, and the destructor frees it.
    if (m_queue)
        m_queue->drain();
    auto* w = static_cast<lxw_workbook*>(m_workbook);
    // workbook_close() frees the workbook even when it fails, so the pointer is given up before
    // check() can throw; otherwise the destructor would free it a second time.
    m_workbook = nullptr;
    check(workbook_close(w), "não foi possível gravar a planilha");
}

} // namespace xlsx
