#include "errors/TF_Erro.h"
#include "report/Viewer.h"
#include "reportframe/TF_Preview.h"
#include "reportwindow/TF_REstornoConsumoProprio.h"
#include "search/TF_PesquisaGlobal.h"
#include "search/TF_PesquisaGlobal2.h"
#include "search/TF_PesquisaGlobal5.h"
#include "search/TF_PesquisaGlobal5Report.h"
#include "ui/LongRun.h"
#include "ui/RadioGroup.h"
#include "ui/SpinEdit.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>
#include <functional>
#include <memory>

namespace {

// What a person works with: buttons of every kind, edits, lists, spin boxes, grids, the viewer,
// and anything else that takes the focus.
bool isControl(QWidget* w)
{
    return qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w)
           || qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QAbstractItemView*>(w) || qobject_cast<QPlainTextEdit*>(w)
           || qobject_cast<QTextEdit*>(w) || qobject_cast<report::Viewer*>(w) || w->focusPolicy() != Qt::NoFocus;
}

// A control inside another (a list's own view, a spin box's edit, a grid's header) is read as
// part of the outer one.
bool isPartOfAnother(QWidget* w, QWidget* window)
{
    for (QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget())
        if (isControl(p))
            return true;
    return false;
}

using Factory = std::function<QWidget*()>;

} // namespace

Q_DECLARE_METATYPE(Factory)

// Every control of the report window, the preview and the search dialogs has a name and a
// description a screen reader can say.
class TstAccessibility : public QObject {
    Q_OBJECT

private slots:
    void everyControlIsNamed_data()
    {
        QTest::addColumn<Factory>("open");
        QTest::addColumn<int>("atLeast"); // controls the window is known to have, so the walk finds them
        QTest::newRow("report window") << Factory([] { return new TF_REstornoConsumoProprio(); }) << 12;
        QTest::newRow("preview") << Factory([] { return new TF_Preview(nullptr); }) << 9;
        QTest::newRow("search") << Factory([] { return new TF_PesquisaGlobal(); }) << 9;
        QTest::newRow("word search 2") << Factory([] { return new TF_PesquisaGlobal2(); }) << 11;
        QTest::newRow("word search 5") << Factory([] { return new TF_PesquisaGlobal5(); }) << 11;
        QTest::newRow("search 5 report") << Factory([] { return new TF_PesquisaGlobal5Report(); }) << 16;
        QTest::newRow("error window") << Factory([] { return new TF_Erro(); }) << 2;
    }
    void everyControlIsNamed()
    {
        QFETCH(Factory, open);
        QFETCH(int, atLeast);
        // Built as the module builds them; every control exists from the constructor on, shown
        // or not (showing would read the database).
        const std::unique_ptr<QWidget> window(open());
        QStringList unnamed;
        int controls = 0;
        for (QWidget* w : window->findChildren<QWidget*>()) {
            if (!isControl(w) || isPartOfAnother(w, window.get()))
                continue;
            ++controls;
            if (w->accessibleName().trimmed().isEmpty() || w->accessibleDescription().trimmed().isEmpty())
                unnamed << (w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName());
        }
        QVERIFY2(unnamed.isEmpty(), qPrintable(QStringLiteral("no accessible name or description: ") + unnamed.join(u", ")));
        QVERIFY2(controls >= atLeast, qPrintable(QString::number(controls)));
    }

    // The progress window of a long run, once it shows, names its Cancel.
    void progressWindowIsNamed()
    {
        QWidget owner;
        ui::LongRun run(&owner);
        QTRY_VERIFY_WITH_TIMEOUT((run.stopRequested(), run.window() != nullptr), 5000);
        const QList<QPushButton*> buttons = run.window()->findChildren<QPushButton*>();
        QCOMPARE(buttons.size(), 1);
        QCOMPARE(buttons.first()->accessibleName(), QStringLiteral("Cancelar"));
        QVERIFY(!buttons.first()->accessibleDescription().isEmpty());
    }

    // The name is the caption a person sees, without the Alt letter's ampersand.
    void namesFollowTheCaptions()
    {
        TF_REstornoConsumoProprio w;
        QCOMPARE(w.B_Visualiza->accessibleName(), QStringLiteral("Visualiza"));
        QCOMPARE(w.B_Visualiza->accessibleDescription(), QStringLiteral("Exibe o relatório no vídeo"));
        QCOMPARE(w.SpnEdt_Ano_Calendario->accessibleName(), QStringLiteral("Ano Calendário"));
        QCOMPARE(w.RdG_Tipo->findChild<QAbstractButton*>()->accessibleDescription(),
                 QStringLiteral("Tipo: Estornos Consumo Próprio"));
    }
};

QTEST_MAIN(TstAccessibility)
#include "tst_accessibility.moc"
