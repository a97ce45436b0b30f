#pragma once
#include "report/PrinterDevice.h"

#include <QPrinter>
#include <QProcess>
#include <QString>
#include <QStringList>

// The printer the person chooses is a PDF file; pdftotext reads back what was printed.
class PrintCapture {
public:
    explicit PrintCapture(const QString& pdfFile)
    {
        report::PrinterDevice::setDialogRunner([pdfFile](QPrinter& printer, int, bool) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdfFile);
            return true;
        });
    }
    ~PrintCapture() { report::PrinterDevice::setDialogRunner(nullptr); }

    // The printed lines as pdftotext lays them out, blanks collapsed; empty lines dropped.
    static QStringList lines(const QString& pdfFile)
    {
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdfFile, QStringLiteral("-")});
        if (!p.waitForFinished(30000) || p.exitCode() != 0)
            return {QStringLiteral("<pdftotext failed: %1>").arg(QString::fromLocal8Bit(p.readAllStandardError()))};
        QStringList out;
        for (const QString& l : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'))) {
            const QString s = l.simplified();
            if (!s.isEmpty())
                out << s;
        }
        return out;
    }
};
